/*
 * Backs up one room without blocking the caller: Start connects a session and arms a timer, each
 * tick asks for the values still unreported, and once the round is complete or the deadline has
 * passed the snapshot goes to a JSON file and the callback gets the result. The session doubles as
 * the busy flag, so one backup runs at a time.
 */
#include "BackupTaker.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

namespace varna::ctl {

// "data/rooms.db" gives a file in "data/backups/"; a bare "rooms.db" has no slash, so "backups/"
// is then relative to the working directory.
std::string BackupPath(const std::string& databasePath, const std::string& address) {
    const std::size_t slash = databasePath.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : databasePath.substr(0, slash + 1);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return dir + "backups/" + address + "-" + stamp + ".json";
}

// When this returns false, done is never called.
bool BackupTaker::Start(const StoredRoom& room, const std::string& databasePath, int waitMs,
                        Done done) {
    if (session_) return false;
    session_ = std::make_unique<RoomSession>(reactor_, messages_, room);
    if (!session_->Connect()) {
        session_.reset();
        return false;
    }
    databasePath_ = databasePath;
    deadlineMs_ = reactor_.NowMs() + waitMs;
    done_ = std::move(done);
    reactor_.StartTimer(this, kRoundTimer, kRoundMs, [this] { OnRound(); });
    return true;
}

void BackupTaker::OnRound() {
    const bool complete = session_->RequestUnreported(0);
    // Tested after the request, so even a waitMs of 0 sends one round.
    if (complete || reactor_.NowMs() >= deadlineMs_) Finish();
}

void BackupTaker::Finish() {
    // OnRound uses session_, so the timer has to stop before the session is reset.
    reactor_.StopTimer(this, kRoundTimer);
    // An offline room still gets its file: the placed units and every other
    // key listed as missing say what was there to save.
    const Snapshot snapshot = session_->TakeSnapshot(UtcTimestamp());
    session_->LeaveQuietly();
    session_.reset();
    const std::string path = BackupPath(databasePath_, snapshot.address);
    const std::string dir = path.substr(0, path.rfind('/'));
    std::string error;
    // With done_ and session_ both emptied before the call, a Start made from inside done is not
    // refused as busy.
    Done done = std::move(done_);
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        done(false, "cannot create " + dir);
        return;
    }
    if (!WriteSnapshotFile(path, snapshot, error)) {
        done(false, error);
        return;
    }
    done(true, path);
}

}  // namespace varna::ctl
