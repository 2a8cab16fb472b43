/*
 * Stores change entries in a SQLite table and reads them back by room or by batch. Open must
 * succeed first; until then the calls that write report failure and the queries return empty
 * lists. Writing goes through RecordBatch, which inserts the entries, gives them a common batch
 * number and trims the oldest rows inside one transaction. SetOutcome later fills in what became
 * of an entry, by the id that recording gave it.
 */
#include "history/ChangeHistory.h"

#include <sqlite3.h>

#include "db/SqliteStatement.h"

namespace varna {
namespace {

constexpr const char* kFileName = "history.db";
// Longer than the rooms file's wait: a restore writing many entries in a
// row must not make the window's entry fail, nor the other way round.
constexpr int kWriterWaitMs = 15000;

// Each statement does nothing when its object exists, so the schema can run at every Open.
// AUTOINCREMENT is what keeps ids from being reused; DropOldest and the batch numbers rest on
// that. The index on address and id lets ForRoom walk one room's rows in id order without sorting.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS Change("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Time INTEGER NOT NULL,"
    " RoomName TEXT NOT NULL,"
    " RoomAddress TEXT NOT NULL,"
    " What TEXT NOT NULL,"
    " Before TEXT NOT NULL,"
    " Sent TEXT NOT NULL,"
    " Origin INTEGER NOT NULL,"
    " BackupFile TEXT NOT NULL,"
    " Outcome INTEGER NOT NULL,"
    " Reported TEXT NOT NULL,"
    " TakesBack INTEGER NOT NULL,"
    " Batch INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS ChangeByRoom ON Change(RoomAddress, Id);"
    "CREATE INDEX IF NOT EXISTS ChangeByBatch ON Change(Batch);";

// ReadEntry picks columns by position, 0 for Id up to 12 for Batch, so a change of order here must
// be made there too.
constexpr const char* kColumns =
    "Id, Time, RoomName, RoomAddress, What, Before, Sent, Origin, BackupFile, Outcome, Reported, "
    "TakesBack, Batch";

ChangeEntry ReadEntry(const SqliteStatement& row) {
    ChangeEntry entry;
    entry.id = row.ColumnInt64(0);
    entry.timeMs = row.ColumnInt64(1);
    entry.roomName = row.ColumnText(2);
    entry.roomAddress = row.ColumnText(3);
    entry.what = row.ColumnText(4);
    entry.before = row.ColumnText(5);
    entry.sent = row.ColumnText(6);
    // Origin and outcome are stored as the enum's numbers. Reordering either enum would change the
    // meaning of rows already in the file; new values belong at the end.
    entry.origin = static_cast<ChangeOrigin>(row.ColumnInt(7));
    entry.backupFile = row.ColumnText(8);
    entry.outcome = static_cast<ChangeOutcome>(row.ColumnInt(9));
    entry.reported = row.ColumnText(10);
    entry.takesBack = row.ColumnInt64(11);
    entry.batch = row.ColumnInt64(12);
    return entry;
}

// Without a handle there is no connection to ask for a message, so the text is derived from the
// last error code instead.
std::string SqliteReason(const SqliteConnection& connection) {
    if (connection.Handle() == nullptr) return sqlite3_errstr(connection.LastErrorCode());
    return sqlite3_errmsg(connection.Handle());
}

}  // namespace

// "/data/rooms.db" gives "/data/history.db"; a path without a slash gives the bare file name,
// relative to the working directory.
std::string ChangeHistory::PathBeside(const std::string& roomsPath) {
    const auto slash = roomsPath.rfind('/');
    if (slash == std::string::npos) return kFileName;
    return roomsPath.substr(0, slash + 1) + kFileName;
}

bool ChangeHistory::Open(const std::string& path, std::string* reason) {
    if (!connection_.Open(path) || !CreateSchema()) {
        // The reason is read before Close, because SQLite's message belongs to the open handle.
        if (reason != nullptr) *reason = SqliteReason(connection_);
        connection_.Close();
        return false;
    }
    return true;
}

bool ChangeHistory::CreateSchema() {
    // The write-ahead log lets the window read while varna-ctl writes. With
    // it, a commit is in the file once Record returns, so a killed process
    // loses nothing recorded; only a power cut may take the last entries,
    // which a sync per commit would keep at the price of holding the write
    // lock through every sync while another writer waits.
    sqlite3_busy_timeout(connection_.Handle(), kWriterWaitMs);
    // The timeout above comes first so that it is already in force for these statements. The chain
    // stops at the first that fails, and Open then reports that one's error.
    return connection_.Exec("PRAGMA journal_mode=WAL;") &&
           connection_.Exec("PRAGMA synchronous=NORMAL;") && connection_.Exec(kSchema);
}

// Works on a copy, so the caller's entry keeps its old id and batch; the new id is only in the
// return value.
std::int64_t ChangeHistory::Record(const ChangeEntry& entry) {
    std::vector<ChangeEntry> one = {entry};
    return RecordBatch(one) ? one.front().id : 0;
}

// All or nothing: one failed insert rolls back the entries before it. After false, ids already
// written into the vector refer to no stored row and must not be used.
bool ChangeHistory::RecordBatch(std::vector<ChangeEntry>& entries) {
    if (!IsOpen() || entries.empty()) return false;
    // IMMEDIATE takes the write lock at once, so two writers queue on the
    // busy timeout instead of one failing at its commit.
    if (!connection_.Exec("BEGIN IMMEDIATE;")) return false;
    std::int64_t batch = 0;
    for (ChangeEntry& entry : entries) {
        // The first round passes batch 0, which makes Insert use the new id as the batch. If the
        // next free id is 41, three entries get ids 41, 42 and 43, all with batch 41.
        entry.id = Insert(entry, batch);
        if (entry.id == 0) {
            connection_.Exec("ROLLBACK;");
            return false;
        }
        if (batch == 0) batch = entry.id;
        entry.batch = batch;
    }
    DropOldest();
    if (!connection_.Exec("COMMIT;")) {
        // A commit that fails can leave the transaction open, and the next BEGIN on this
        // connection would then fail as well.
        connection_.Exec("ROLLBACK;");
        return false;
    }
    return true;
}

// The first entry of a batch names it; its own batch is its id, which it
// learns once inserted.
std::int64_t ChangeHistory::Insert(const ChangeEntry& entry, std::int64_t batch) {
    SqliteStatement insert(connection_,
                           "INSERT INTO Change(Time, RoomName, RoomAddress, What, Before, Sent, "
                           "Origin, BackupFile, Outcome, Reported, TakesBack, Batch) "
                           "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12);");
    // The numbers follow the column list above, with Id left out so that SQLite assigns it. Zero
    // can stand for failure because assigned ids start at 1.
    const bool bound = insert.BindInt64(1, entry.timeMs) && insert.BindText(2, entry.roomName) &&
                       insert.BindText(3, entry.roomAddress) && insert.BindText(4, entry.what) &&
                       insert.BindText(5, entry.before) && insert.BindText(6, entry.sent) &&
                       insert.BindInt64(7, static_cast<int>(entry.origin)) &&
                       insert.BindText(8, entry.backupFile) &&
                       insert.BindInt64(9, static_cast<int>(entry.outcome)) &&
                       insert.BindText(10, entry.reported) &&
                       insert.BindInt64(11, entry.takesBack) && insert.BindInt64(12, batch);
    if (!bound || insert.Step() != StepResult::Done) return 0;
    const std::int64_t id = sqlite3_last_insert_rowid(connection_.Handle());
    if (batch != 0) return id;
    // The row went in with batch 0 and gets its real batch here. RecordBatch's transaction hides
    // the step between from other connections.
    SqliteStatement own(connection_, "UPDATE Change SET Batch = ?1 WHERE Id = ?1;");
    return own.BindInt64(1, id) && own.Step() == StepResult::Done ? id : 0;
}

// With a newest id of 1,000,250 and a limit of 1,000,000, ids up to 250 go. With a newest id of 40
// the bound is negative and nothing goes. The cut looks at ids alone, so a batch that straddles it
// loses its first entries and keeps the rest.
void ChangeHistory::DropOldest() {
    // Ids are handed out in order and never reused, so the newest id less
    // the limit bounds the file without counting its rows.
    SqliteStatement drop(connection_,
                         "DELETE FROM Change WHERE Id <= (SELECT max(Id) FROM Change) - ?1;");
    drop.BindInt64(1, limit_);
    drop.Step();
}

bool ChangeHistory::SetOutcome(std::int64_t id, ChangeOutcome outcome,
                               const std::string& reported) {
    if (!IsOpen()) return false;
    SqliteStatement update(connection_,
                           "UPDATE Change SET Outcome = ?1, Reported = ?2 WHERE Id = ?3;");
    // A statement that matches no row still ends in Done, so the count of changed rows is what
    // tells that the id exists; an entry already dropped gives false.
    return update.BindInt64(1, static_cast<int>(outcome)) && update.BindText(2, reported) &&
           update.BindInt64(3, id) && update.Step() == StepResult::Done &&
           sqlite3_changes(connection_.Handle()) == 1;
}

// Time only filters; the order comes from the id, so entries stay in the order they were recorded
// even if the wall clock was set back between them. A closed history and a room without entries
// both give an empty list.
std::vector<ChangeEntry> ChangeHistory::ForRoom(const std::string& roomAddress,
                                                std::int64_t sinceMs, std::size_t limit) {
    std::vector<ChangeEntry> entries;
    if (!IsOpen()) return entries;
    const std::string sql = std::string("SELECT ") + kColumns +
                            " FROM Change WHERE RoomAddress = ?1 AND Time >= ?2"
                            " ORDER BY Id DESC LIMIT ?3;";
    SqliteStatement select(connection_, sql.c_str());
    select.BindText(1, roomAddress);
    select.BindInt64(2, sinceMs);
    select.BindInt64(3, static_cast<std::int64_t>(limit));
    while (select.Step() == StepResult::Row) entries.push_back(ReadEntry(select));
    return entries;
}

std::vector<ChangeEntry> ChangeHistory::Batch(std::int64_t batch) {
    std::vector<ChangeEntry> entries;
    if (!IsOpen()) return entries;
    const std::string sql =
        std::string("SELECT ") + kColumns + " FROM Change WHERE Batch = ?1 ORDER BY Id;";
    SqliteStatement select(connection_, sql.c_str());
    select.BindInt64(1, batch);
    while (select.Step() == StepResult::Row) entries.push_back(ReadEntry(select));
    return entries;
}

// Only the address changes; the room name in each entry stays as it was recorded. Unlike
// SetOutcome, this is also true when no row had the old address.
bool ChangeHistory::MoveRoom(const std::string& fromAddress, const std::string& toAddress) {
    if (!IsOpen()) return false;
    SqliteStatement update(connection_,
                           "UPDATE Change SET RoomAddress = ?1 WHERE RoomAddress = ?2;");
    return update.BindText(1, toAddress) && update.BindText(2, fromAddress) &&
           update.Step() == StepResult::Done;
}

const char* OriginWord(ChangeOrigin origin) {
    switch (origin) {
        case ChangeOrigin::Window:
            return "window";
        case ChangeOrigin::Restore:
            return "restore";
        case ChangeOrigin::Send:
            return "send";
        case ChangeOrigin::Undo:
            return "undo";
        case ChangeOrigin::Redo:
            return "redo";
    }
    // Reached when the number read from the file matches no enumerator, since ReadEntry casts
    // without checking.
    return "window";
}

const char* OutcomeWord(ChangeOutcome outcome) {
    switch (outcome) {
        case ChangeOutcome::Pending:
            return "pending";
        case ChangeOutcome::Confirmed:
            return "confirmed";
        case ChangeOutcome::NotConfirmed:
            return "not confirmed";
        case ChangeOutcome::Different:
            return "different";
        case ChangeOutcome::Sent:
            return "sent";
    }
    return "pending";
}

}  // namespace varna
