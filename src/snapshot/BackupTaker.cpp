#include "BackupTaker.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "ValueCatalog.h"

namespace varna::ctl {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDraftSuffix = ".json.new";

// A writer renames its draft over the file at once; a draft this old was
// left by a writer that was killed, and nothing else would ever remove it.
void RemoveStaleDrafts(const std::string& dir) {
    std::error_code ec;
    const auto oldest =
        fs::file_time_type::clock::now() - std::chrono::seconds(BackupTaker::kStaleDraftAgeS);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= kDraftSuffix.size() ||
            name.compare(name.size() - kDraftSuffix.size(), kDraftSuffix.size(), kDraftSuffix) !=
                0) {
            continue;
        }
        std::error_code entryEc;
        if (!it->is_regular_file(entryEc)) continue;
        const auto written = it->last_write_time(entryEc);
        if (!entryEc && written < oldest) fs::remove(it->path(), entryEc);
    }
}

// Two backups of one room within a second would share a name; the second
// must not replace the first, which may be the only copy from before a reset.
std::string UnusedPath(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return path;
    const std::string stem = path.substr(0, path.size() - std::string_view(".json").size());
    for (int n = 2;; ++n) {
        std::string candidate = stem + "-" + std::to_string(n) + ".json";
        if (!fs::exists(candidate, ec)) return candidate;
    }
}

}  // namespace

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

bool BackupTaker::Start(const StoredRoom& room, const std::string& databasePath, int waitMs,
                        Done done) {
    if (session_) return false;
    lastComplete_ = false;
    room_ = std::make_unique<RoomRegistry>(reactor_, messages_, nullptr);
    session_ = StartSession(*room_, room);
    if (!session_->Linked()) {
        session_.reset();
        room_.reset();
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
    if (complete || reactor_.NowMs() >= deadlineMs_) Finish();
}

void BackupTaker::Finish() {
    reactor_.StopTimer(this, kRoundTimer);
    // An offline room still gets its file: the placed units and every other
    // key listed as missing say what was there to save.
    Snapshot snapshot = session_->TakeSnapshot(UtcTimestamp());
    // The picture as the database holds it; a file without one still backs
    // up everything else.
    std::string floorPlanError;
    AddStoredFloorPlan(databasePath_, session_->Room().ip, snapshot, floorPlanError);
    // The room reports to every subscribed link; this one is done listening.
    session_->Disconnect();
    session_.reset();
    room_.reset();
    const std::string path = UnusedPath(BackupPath(databasePath_, snapshot.address));
    const std::string dir = path.substr(0, path.rfind('/'));
    std::string error;
    Done done = std::move(done_);
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        done(false, "cannot create " + dir);
        return;
    }
    RemoveStaleDrafts(dir);
    if (!WriteSnapshotFile(path, snapshot, error)) {
        done(false, error);
        return;
    }
    lastComplete_ = snapshot.missing.empty() && snapshot.values.count(std::string(keys::kVersion));
    done(true, path);
}

}  // namespace varna::ctl
