#pragma once

#include <functional>
#include <memory>
#include <string>

#include "RoomSession.h"
#include "registry/RoomRegistry.h"

namespace varna::ctl {

// "backups/<address>-<date-time>.json" beside the database; the date and time
// are UTC ("127.0.0.2-20261216T142005Z.json").
std::string BackupPath(const std::string& databasePath, const std::string& address);

// Saves a snapshot of one room before something destructive is written to
// it: links the room on a short-lived link of its own (the room's own link
// and its state stay untouched), reads every value for at most waitMs and
// writes the file, missing values listed. Runs on the caller's reactor and
// never blocks; done gets the file's path, or false and the reason.
//
// The backup link ends with "sys-s-reqsync-0", so the room stops reporting
// to it. A second backup of the same room within the same second gets its
// own file ("...Z-2.json"); drafts that a killed writer left behind
// ("*.json.new" older than kStaleDraftAgeS) are removed before writing.
//
// The window calls it once the password was accepted and sends the
// destructive lines from done, asking first when the file is not complete:
//   backup.Start(room, "demodb.db", 5000, [&](bool ok, const std::string& where) {
//       if (ok && backup.LastComplete() || AskGoOn()) host.Send(cmd::FactoryReset());
//   });
class BackupTaker {
  public:
    using Done = std::function<void(bool ok, const std::string& pathOrError)>;
    static constexpr int kRoundMs = 300;
    static constexpr int kStaleDraftAgeS = 60;

    BackupTaker(Reactor& reactor, MessageSink& messages) : reactor_(reactor), messages_(messages) {}
    ~BackupTaker() { reactor_.StopTimers(this); }
    BackupTaker(const BackupTaker&) = delete;
    BackupTaker& operator=(const BackupTaker&) = delete;

    // False (done is not called) when a backup is already running or the
    // link cannot be opened.
    bool Start(const StoredRoom& room, const std::string& databasePath, int waitMs, Done done);
    bool Running() const { return session_ != nullptr; }
    // Whether the last finished backup wrote a file holding every value: the
    // room answered (its version is in the file) and no key is missing.
    // Already set when done runs; false before the first and after a failure.
    bool LastComplete() const { return lastComplete_; }

  private:
    enum Timer { kRoundTimer = 1 };
    void OnRound();
    void Finish();

    Reactor& reactor_;
    MessageSink& messages_;
    // The backup's own link: a registry of one room, made for each backup.
    std::unique_ptr<RoomRegistry> room_;
    std::unique_ptr<RoomSession> session_;
    std::string databasePath_;
    std::int64_t deadlineMs_ = 0;
    Done done_;
    bool lastComplete_ = false;
};

}  // namespace varna::ctl
