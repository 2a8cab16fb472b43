#include "db/SqliteConnection.h"

#include <sqlite3.h>

namespace varna {
namespace {

// How long a statement waits for another client's lock (a backup program,
// the sqlite3 shell, a second tool on a share) before it fails as busy.
constexpr int kBusyTimeoutMs = 3000;

}  // namespace

SqliteConnection::~SqliteConnection() {
    Close();
}

bool SqliteConnection::Open(const std::string& path) {
    return OpenWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool SqliteConnection::OpenReadOnly(const std::string& path) {
    return OpenWith(path, SQLITE_OPEN_READONLY);
}

bool SqliteConnection::OpenWith(const std::string& path, int flags) {
    Close();
    // sqlite3_open_v2 may hand out a handle even when it fails; it is closed
    // by Close() like any other.
    openCode_ = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (openCode_ != SQLITE_OK) return false;
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return true;
}

void SqliteConnection::Close() {
    // The v2 close puts off the release until outstanding statements are finalized.
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteConnection::Exec(const char* sql) {
    if (db_ == nullptr) return false;
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int SqliteConnection::LastErrorCode() const {
    if (openCode_ != SQLITE_OK || db_ == nullptr) return openCode_;
    // Keeps the low byte: an extended code such as 517 becomes 5, SQLITE_BUSY.
    return sqlite3_errcode(db_) & 0xFF;
}

bool SqliteConnection::InTransaction() const {
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

}  // namespace varna
