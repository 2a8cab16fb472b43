#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/SqliteConnection.h"

namespace varna {

// Who made a change.
enum class ChangeOrigin { Window = 0, Restore, Send, Undo, Redo };

// What the room said afterwards. Pending until its report came back or the
// offline time passed; Sent for an act the room answers with no value (a
// factory reset) and for what changes only the tool's own data.
enum class ChangeOutcome { Pending = 0, Confirmed, NotConfirmed, Different, Sent };

struct ChangeEntry {
    std::int64_t id = 0;      // given by Record
    std::int64_t timeMs = 0;  // wall clock, ms since the epoch
    std::string roomName;     // the room's name bytes as stored (GBK)
    std::string roomAddress;  // dotted decimal
    std::string what;         // a catalogue key, or a seat-plan/room-list action
    std::string before;       // as the tool held it; empty when unknown
    std::string sent;         // the value sent or the action's argument
    ChangeOrigin origin = ChangeOrigin::Window;
    std::string backupFile;  // the backup made before a guarded act
    ChangeOutcome outcome = ChangeOutcome::Pending;
    std::string reported;        // the value the room reported, when Different
    std::int64_t takesBack = 0;  // the batch an undo or redo reverses
    std::int64_t batch = 0;      // the first id of the entries that left together
};

// The change history beside the rooms file. Each entry is its own
// transaction in a write-ahead log, so a kill loses no entry whose Record
// returned, readers never wait for the window, and the window and
// varna-ctl can write at once (SQLite serialises them; the busy timeout
// covers the wait).
class ChangeHistory {
  public:
    // Past this many entries the oldest are dropped. A heavy month (a
    // change every 5 s, 10 h a day, in every room at once for 20 rooms) is
    // about 450,000 entries.
    static constexpr std::int64_t kMaxEntries = 1'000'000;

    // history.db in the folder of the rooms file.
    static std::string PathBeside(const std::string& roomsPath);

    // Opens or creates the file; false with a reason when it cannot.
    bool Open(const std::string& path, std::string* reason);
    bool IsOpen() const { return connection_.Handle() != nullptr; }

    // Stores the entry and returns its id, or 0 when it could not be kept.
    std::int64_t Record(const ChangeEntry& entry);
    // Stores entries that leave in one datagram together, in one
    // transaction, as one batch; fills in their ids and batch. False (nothing
    // kept) when they could not be stored.
    bool RecordBatch(std::vector<ChangeEntry>& entries);
    bool SetOutcome(std::int64_t id, ChangeOutcome outcome, const std::string& reported);

    // The room's entries at or after sinceMs, newest first, at most limit.
    std::vector<ChangeEntry> ForRoom(const std::string& roomAddress, std::int64_t sinceMs = 0,
                                     std::size_t limit = 1000);
    // The entries of one batch, in the order they were recorded.
    std::vector<ChangeEntry> Batch(std::int64_t batch);
    // Follows a re-keyed room: its older entries are kept under the new address.
    bool MoveRoom(const std::string& fromAddress, const std::string& toAddress);

    // The limit is a parameter so that the dropping can be tested small.
    void SetLimitForTest(std::int64_t limit) { limit_ = limit; }

  private:
    bool CreateSchema();
    std::int64_t Insert(const ChangeEntry& entry, std::int64_t batch);
    void DropOldest();

    SqliteConnection connection_;
    std::int64_t limit_ = kMaxEntries;
};

const char* OriginWord(ChangeOrigin origin);
const char* OutcomeWord(ChangeOutcome outcome);

}  // namespace varna
