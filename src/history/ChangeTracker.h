#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "history/ChangeHistory.h"
#include "snapshot/ReportLog.h"

namespace varna {

class CHost;
class Reactor;

// Records what is sent to rooms in the change history before it leaves, and
// settles each entry from what the room reports afterwards: confirmed when
// the key comes back with the value sent, different when it comes back with
// another, not confirmed when the offline time passes without it. It also
// builds the lines that take a recorded change back, or put it again.
class ChangeTracker {
  public:
    // A room that reports nothing for this long is offline; so is a change
    // it did not confirm by then.
    static constexpr int kSettleAfterMs = 6500;
    static constexpr int kCheckEveryMs = 500;
    using WallClock = std::function<std::int64_t()>;  // ms since the epoch

    ChangeTracker(ChangeHistory& history, Reactor& reactor, WallClock wallMs = {});
    ~ChangeTracker();
    ChangeTracker(const ChangeTracker&) = delete;
    ChangeTracker& operator=(const ChangeTracker&) = delete;

    // Every datagram the room accepted, before its lines are handled.
    void Received(const CHost& room, std::string_view datagram);
    // After they were handled: entries whose key came back are settled.
    void ReportsHandled(const CHost& room);
    // The room leaves the list or its link is closed: its entries still
    // pending stay pending in the file.
    void Forget(const CHost& room);
    // A command that ends before the offline time: what the room has not
    // confirmed by now is settled as if the time had passed.
    void SettleAll();

    // Before text leaves for the room: one entry per catalogue value it
    // writes and one per guarded act (a factory reset, a network restore, ID
    // writes), all in one batch. Returns the batch, 0 when the text changes
    // nothing (queries, microphones) or could not be recorded.
    std::int64_t Sending(const CHost& room, std::string_view text,
                         ChangeOrigin origin = ChangeOrigin::Window, std::int64_t takesBack = 0);
    // Whether Sending would record the text for a room with no unit
    // registered: it writes a catalogue value or is a guarded act.
    static bool Changes(std::string_view text);
    // The backup made before the room's next guarded act, kept in its entry.
    void BackupMade(const CHost& room, const std::string& path);
    // A change that sends nothing (the seat plan, the room list): recorded
    // as done, with before and after as JSON text.
    std::int64_t Action(const std::string& roomName, const std::string& roomAddress,
                        const std::string& what, const std::string& before,
                        const std::string& after, ChangeOrigin origin = ChangeOrigin::Window,
                        std::int64_t takesBack = 0);

    // The lines that write the batch's values before (back) or sent
    // (!back) to the room, checked as varna-ctl checks them; false with the
    // reason when it cannot be taken back from here (a guarded act: its
    // backup; a value never read; a value out of range).
    bool LinesFor(const CHost& room, const std::vector<ChangeEntry>& batch, bool back,
                  std::string& lines, std::string& whyNot) const;

    // A guarded act (it has a backup, or writes network or ID values): never
    // taken back by a keystroke.
    static bool IsGuarded(const ChangeEntry& entry);

    // Whether the value of the key is known from the room's own reports.
    bool Known(const CHost& room, const std::string& key) const;
    // What the room reported to this window, or null before its first datagram.
    const ctl::ReportLog* LogOf(const CHost& room) const {
        const auto it = rooms_.find(&room);
        return it == rooms_.end() ? nullptr : &it->second.log;
    }

  private:
    struct Pending {
        std::int64_t id = 0;
        const CHost* room = nullptr;
        std::string key;
        std::string sent;      // JSON text
        std::string reported;  // JSON text of the last other value seen
        std::uint64_t sequence = 0;
        std::int64_t deadlineMs = 0;
    };
    struct Room {
        ctl::ReportLog log;
        std::string backup;
    };

    bool Read(const CHost& room, const std::string& key, std::string& jsonText) const;
    void Settle(std::int64_t nowMs);
    void StartChecking();

    ChangeHistory& history_;
    Reactor& reactor_;
    WallClock wallMs_;
    std::map<const CHost*, Room> rooms_;
    std::vector<Pending> pending_;
};

}  // namespace varna
