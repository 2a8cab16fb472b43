#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/Canvas.h"
#include "settings/RoomOperations.h"
#include "snapshot/BackupTaker.h"

namespace varna {

class CHost;
class CVARNADlg;
class MessageSink;
class Reactor;
class WindowPort;

// The destructive writes the operator confirmed, each waiting for a backup of
// its room under backups/ beside the database, and the line the title band
// shows about them. One backup at a time, in the order the writes were
// confirmed; a write goes once its file is complete, or when the operator
// chooses to go on without one.
class BackupQueue {
  public:
    // What the backups are doing (UTF-8): the full line and the short form
    // drawn when the full one does not fit; empty while there is nothing to say.
    struct StatusLine {
        std::string text;
        std::string shortText;
        Rgb colour{};
    };
    // How long the line stays after the last backup ended.
    static constexpr int kStatusMs = 10000;

    BackupQueue(CVARNADlg& owner, Reactor& reactor, MessageSink& messages, WindowPort& window);
    ~BackupQueue();
    BackupQueue(const BackupQueue&) = delete;
    BackupQueue& operator=(const BackupQueue&) = delete;

    // Queues proceed behind a backup of room; starts that backup when none runs.
    void Add(CHost& room, DestructiveAction action, std::function<void()> proceed);
    bool Pending(const CHost& room, DestructiveAction action) const;
    const StatusLine& Status() const { return status_; }

  private:
    void RunNext();
    void EndPendingWrite(bool written, const std::string& pathOrError);
    bool RoomInList(const CHost* room) const;
    void ShowStatus(std::string text, std::string shortText, Rgb colour);
    void ClearStatus();

    CVARNADlg& owner_;
    Reactor& reactor_;
    WindowPort& window_;

    // Destructive writes confirmed and waiting for their backups, in order;
    // the first one's backup runs.
    struct PendingWrite {
        CHost* room = nullptr;  // only compared once the room may be gone
        std::string address;
        DestructiveAction action = DestructiveAction::Invalid;
        std::function<void()> proceed;
    };
    std::deque<PendingWrite> pendingWrites_;
    StatusLine status_;
    // Last: its short-lived link leaves before the queue's state does.
    ctl::BackupTaker backup_;
};

}  // namespace varna
