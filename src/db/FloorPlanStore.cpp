/*
 * Reads and writes room pictures in the FloorPlan table, opening a new connection to path_ for
 * each read or write. Reads go through OpenToRead, which begins a transaction and tells whether
 * the table exists; writes hand a lambda to InWriteTransaction, which commits when it returns true
 * and rolls back otherwise. Both paths ask HasTable first, because SQLite cannot prepare a
 * statement on a table that is missing. A failure returns false with a reason built from the
 * connection's last error, so Why has to run before anything else uses that connection.
 */
#include "db/FloorPlanStore.h"

#include <sqlite3.h>

#include <vector>

#include "db/AddressNumber.h"
#include "db/SqliteConnection.h"
#include "db/SqliteStatement.h"

namespace varna {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS FloorPlan(IP INTEGER PRIMARY KEY, Picture BLOB NOT NULL)";
constexpr const char* kHasTable =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'FloorPlan'";
constexpr const char* kSelectAll = "SELECT IP, Picture FROM FloorPlan";
constexpr const char* kSelectOne = "SELECT Picture FROM FloorPlan WHERE IP = ?1";
constexpr const char* kSelectAddresses = "SELECT IP FROM FloorPlan";
// Compared inside SQLite: an unchanged picture is read, never written again.
constexpr const char* kIsStored = "SELECT count(*) FROM FloorPlan WHERE IP = ?1 AND Picture = ?2";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO FloorPlan(IP, Picture) VALUES (?1, ?2)";
constexpr const char* kDelete = "DELETE FROM FloorPlan WHERE IP = ?1";

std::string Why(const SqliteConnection& connection) {
    return sqlite3_errstr(connection.LastErrorCode());
}

// False when the query fails; `exists` says whether the table is there.
bool HasTable(SqliteConnection& connection, bool& exists) {
    // A count yields one row even when nothing matches, so any other result is an error and not a
    // missing table.
    SqliteStatement query(connection, kHasTable);
    if (query.Step() != StepResult::Row) return false;
    exists = query.ColumnInt(0) == 1;
    return true;
}

bool OpenToRead(SqliteConnection& connection, const std::string& path, bool& exists,
                std::string& reason) {
    if (!connection.OpenReadOnly(path)) {
        reason = "cannot open " + path + ": " + Why(connection);
        return false;
    }
    // Keeps the table check and the caller's later query on one state of the file, so the table
    // cannot vanish between them.
    connection.Exec("BEGIN");
    if (!HasTable(connection, exists)) {
        reason = "cannot read " + path + ": " + Why(connection);
        return false;
    }
    return true;
}

bool Run(SqliteStatement& statement, std::uint32_t ip, const std::string_view* bytes) {
    // Replace runs one statement for many rows, and SQLite refuses new bindings on a stepped
    // statement until it is reset. A null `bytes` is for kDelete, which has no ?2.
    statement.Reset();
    return statement.BindInt64(1, AddressToNumber(ip)) &&
           (bytes == nullptr || statement.BindBlob(2, *bytes)) &&
           statement.Step() == StepResult::Done;
}

// Runs `writes` between BEGIN IMMEDIATE and COMMIT; rolls back on failure.
template <typename Writes>
bool InWriteTransaction(const std::string& path, std::string& reason, Writes&& writes) {
    SqliteConnection connection;
    // IMMEDIATE takes the write lock before `writes` looks at the table, so what it finds there
    // holds until COMMIT.
    if (!connection.Open(path) || !connection.Exec("BEGIN IMMEDIATE")) {
        reason = "cannot write " + path + ": " + Why(connection);
        return false;
    }
    if (!writes(connection) || !connection.Exec("COMMIT")) {
        reason = "cannot write the floor plans to " + path + ": " + Why(connection);
        // SQLite may already have rolled back by itself. The reason is built before this, since
        // another statement would replace the last error.
        if (connection.InTransaction()) connection.Exec("ROLLBACK");
        return false;
    }
    return true;
}

}  // namespace

FloorPlanStore::FloorPlanStore(std::string path) : path_(std::move(path)) {}

bool FloorPlanStore::ReadAll(Pictures& out, std::string& reason) const {
    SqliteConnection connection;
    bool exists = false;
    if (!OpenToRead(connection, path_, exists, reason)) return false;
    if (!exists) return true;
    SqliteStatement query(connection, kSelectAll);
    StepResult step = StepResult::Invalid;
    // Adds to `out` without clearing it; after a failure part way, the rows read so far remain
    // there.
    while ((step = query.Step()) == StepResult::Row) {
        out[AddressFromNumber(query.ColumnInt64(0))] = query.ColumnBlob(1);
    }
    if (step != StepResult::Done) {
        reason = "cannot read the floor plans of " + path_ + ": " + Why(connection);
        return false;
    }
    return true;
}

bool FloorPlanStore::Read(std::uint32_t ip, std::string& bytes, bool& found,
                          std::string& reason) const {
    found = false;
    SqliteConnection connection;
    bool exists = false;
    if (!OpenToRead(connection, path_, exists, reason)) return false;
    if (!exists) return true;
    SqliteStatement query(connection, kSelectOne);
    if (!query.BindInt64(1, AddressToNumber(ip))) {
        reason = "cannot read the floor plans of " + path_ + ": " + Why(connection);
        return false;
    }
    // IP is the primary key, so one step decides: Row is the picture, Done means the room has
    // none.
    const StepResult step = query.Step();
    if (step == StepResult::Row) {
        bytes = query.ColumnBlob(0);
        found = true;
        return true;
    }
    if (step == StepResult::Done) return true;
    reason = "cannot read the floor plans of " + path_ + ": " + Why(connection);
    return false;
}

bool FloorPlanStore::Put(std::uint32_t ip, std::string_view bytes, std::string& reason) {
    return InWriteTransaction(path_, reason, [&](SqliteConnection& connection) {
        bool exists = false;
        if (!HasTable(connection, exists)) return false;
        if (bytes.empty()) {
            // With no table there is nothing to erase, and none is created for it.
            if (!exists) return true;
            SqliteStatement erase(connection, kDelete);
            return Run(erase, ip, nullptr);
        }
        // Must come before the upsert is prepared, which needs the table.
        if (!exists && !connection.Exec(kCreateTable)) return false;
        SqliteStatement upsert(connection, kUpsert);
        return Run(upsert, ip, &bytes);
    });
}

bool FloorPlanStore::Replace(const std::map<std::uint32_t, const std::string*>& pictures,
                             std::string& reason) {
    return InWriteTransaction(path_, reason, [&](SqliteConnection& connection) {
        bool exists = false;
        if (!HasTable(connection, exists)) return false;
        if (!exists) {
            if (pictures.empty()) return true;
            if (!connection.Exec(kCreateTable)) return false;
        }
        // Addresses are collected first and erased after the block, so the SELECT is not walking a
        // table that is losing rows. With A, B and C stored and B, C and D given, only A lands
        // here.
        std::vector<std::uint32_t> gone;
        {
            SqliteStatement stored(connection, kSelectAddresses);
            StepResult step = StepResult::Invalid;
            while ((step = stored.Step()) == StepResult::Row) {
                const std::uint32_t ip = AddressFromNumber(stored.ColumnInt64(0));
                if (!pictures.contains(ip)) gone.push_back(ip);
            }
            if (step != StepResult::Done) return false;
        }
        SqliteStatement erase(connection, kDelete);
        for (const std::uint32_t ip : gone) {
            if (!Run(erase, ip, nullptr)) return false;
        }
        SqliteStatement same(connection, kIsStored);
        SqliteStatement upsert(connection, kUpsert);
        for (const auto& [ip, bytes] : pictures) {
            // The map's pointers must not be null.
            const std::string_view picture = *bytes;
            same.Reset();
            if (!same.BindInt64(1, AddressToNumber(ip)) || !same.BindBlob(2, picture) ||
                same.Step() != StepResult::Row) {
                return false;
            }
            // The count is 1 only for the same address with the same bytes; 0 covers both a new
            // room and a changed picture, and the upsert handles either.
            if (same.ColumnInt(0) == 1) continue;
            if (!Run(upsert, ip, &picture)) return false;
        }
        return true;
    });
}

}  // namespace varna
