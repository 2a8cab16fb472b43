#include "db/RoomDatabase.h"

#include <sqlite3.h>

#include <cstdio>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "db/AddressNumber.h"
#include "db/RoomNameOrder.h"
#include "db/SqliteConnection.h"
#include "db/SqliteStatement.h"
#include "platform/Gbk.h"
#include "platform/MessageSink.h"

namespace varna {
namespace {

// The file format is shared with existing installations: these statements
// and column names are fixed.
constexpr const char* kCreateHostTable =
    "create table if not exists host(name text,IP integer NOT NULL)";
constexpr const char* kCreateUnitTable =
    "create table if not exists Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x "
    "integer,y integer,type integer)";
constexpr const char* kHasTables =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('host', 'Unit')";
constexpr const char* kSelectHosts = "SELECT name, IP FROM host";
constexpr const char* kSelectUnitsOfHost =
    "SELECT IP, name ,ID ,x ,y ,type FROM Unit WHERE IP = ?1";
constexpr const char* kCountOrphanUnits =
    "SELECT count(*) FROM Unit WHERE IP NOT IN (SELECT IP FROM host)";

constexpr const char* kLoadCaption = "数据库加载";
constexpr const char* kCannotOpenText = "can't open db!";
constexpr const char* kCannotCreateTablesText = "创建列表失败";
// The window keeps a file it could not read: saving its empty list would
// throw the rooms away.
constexpr const char* kNotReplacedHint =
    "关闭窗口时不会改写这个文件，除非您更改了房间列表并确认用它替换文件。";

// Columns of kSelectUnitsOfHost (column 0, the address, is not needed).
enum UnitColumn { kUnitName = 1, kUnitId = 2, kUnitX = 3, kUnitY = 4, kUnitType = 5 };
constexpr int kTypeMask = 0xFF;

bool CreateTables(SqliteConnection& connection) {
    return connection.Exec(kCreateHostTable) && connection.Exec(kCreateUnitTable);
}

// What the next save would write differently from what the file holds:
// numbers out of range as 0 or their low bits, units of no stored room are
// dropped, a second unit with an ID in one room is dropped and a second room
// with an address merges into the first. Names are not among them: a save
// writes back the stored value of every name that was not changed.
struct LoadDamage {
    int numbers = 0;
    int orphanUnits = 0;
    int repeatedUnits = 0;
    int sharedAddresses = 0;
};

// The name of a row in GBK ("?" for what is no valid text or lacks a GBK
// character). Names are C strings everywhere past the load, so one holding
// NUL is cut there now instead of later.
std::string ReadName(const SqliteStatement& row, int column) {
    std::string utf8 = row.ColumnText(column);
    if (const std::size_t nul = utf8.find('\0'); nul != std::string::npos) utf8.resize(nul);
    return gbk::FromUtf8(utf8);
}

void CheckNumber(const SqliteStatement& row, int column, std::int64_t low, std::int64_t high,
                 LoadDamage& damage) {
    const std::int64_t value = row.ColumnInt64(column);
    if (row.ColumnType(column) != SQLITE_INTEGER || value < low || value > high) ++damage.numbers;
}

// Appends the units stored for `room` in row order; false when the query
// cannot run at all or fails part way (a damaged file, an I/O error).
bool ReadUnits(SqliteStatement& query, StoredRoom& room, LoadDamage& damage) {
    query.Reset();
    if (!query.BindInt64(1, AddressToNumber(room.ip))) return false;
    constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
    constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
    std::unordered_set<int> ids;
    StepResult step;
    while ((step = query.Step()) == StepResult::Row) {
        StoredUnit unit;
        unit.id = query.ColumnInt(kUnitId);
        // A room's map holds one unit per ID: the first row wins.
        if (!ids.insert(unit.id).second) {
            ++damage.repeatedUnits;
            continue;
        }
        unit.name = ReadName(query, kUnitName);
        unit.x = query.ColumnInt(kUnitX);
        unit.y = query.ColumnInt(kUnitY);
        unit.type = static_cast<int>(query.ColumnInt64(kUnitType) & kTypeMask);
        for (int column : {kUnitId, kUnitX, kUnitY}) {
            CheckNumber(query, column, kIntMin, kIntMax, damage);
        }
        CheckNumber(query, kUnitType, 0, kTypeMask, damage);
        room.units.push_back(std::move(unit));
    }
    return step == StepResult::Done;
}

// One standard error line, before anything is rewritten.
void WarnOnce(const std::string& path, const LoadDamage& damage) {
    std::string parts;
    const auto add = [&parts](int count, const char* what) {
        if (count == 0) return;
        if (!parts.empty()) parts += ", ";
        parts += std::to_string(count) + " " + what;
    };
    add(damage.numbers, "number(s) out of range (saved as 0 or their low bits)");
    add(damage.orphanUnits, "unit row(s) of no stored room (dropped)");
    add(damage.repeatedUnits, "unit row(s) repeating an ID of their room (dropped)");
    add(damage.sharedAddresses, "room row(s) sharing another room's address (merged into it)");
    if (parts.empty()) return;
    std::fprintf(stderr, "%s: the next save rewrites rows this tool cannot keep as they are: %s\n",
                 path.c_str(), parts.c_str());
}

// The columns a save writes, the name first: the file's tables may hold
// others, added by other tools, which a save keeps.
struct TableShape {
    const char* table;
    std::span<const char* const> columns;
    // Rows are matched by address and ID (units) or by address alone (rooms).
    bool matchById;
};
constexpr const char* kHostColumns[] = {"name", "IP"};
constexpr const char* kUnitColumns[] = {"name", "IP", "ID", "x", "y", "type"};
constexpr TableShape kHostShape{"host", kHostColumns, false};
constexpr TableShape kUnitShape{"Unit", kUnitColumns, true};

// Column names come from the file: quoted, they cannot end the identifier.
std::string QuoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + '"';
}

// SQLite compares identifiers folding ASCII letters only.
bool SameIdentifier(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// The table's columns a save does not write, quoted, in table order.
bool ReadExtraColumns(SqliteConnection& connection, const TableShape& shape,
                      std::vector<std::string>& extras) {
    constexpr int kColumnName = 1;
    SqliteStatement info(connection,
                         (std::string("PRAGMA table_info(") + shape.table + ")").c_str());
    StepResult step = StepResult::Invalid;
    while ((step = info.Step()) == StepResult::Row) {
        const std::string name = info.ColumnText(kColumnName);
        bool known = false;
        for (const char* column : shape.columns) known = known || SameIdentifier(name, column);
        if (!known) extras.push_back(QuoteIdentifier(name));
    }
    return step == StepResult::Done;
}

std::uint64_t RowKey(std::uint32_t ip, int id) {
    return (std::uint64_t{ip} << 32) | static_cast<std::uint32_t>(id);
}

// A row as the file held it before a save: its name as a load reads it, and
// the stored name and extra columns to write back.
struct OldRow {
    std::string name;
    SqliteValue storedName;
    std::vector<SqliteValue> extras;
    std::size_t nextOfKey = kNoRow;  // the next row of its key, in file order

    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
};

// One table's rows as a save found them, in the order a load reads them.
class OldRows {
  public:
    bool Read(SqliteConnection& connection, const TableShape& shape) {
        if (!ReadExtraColumns(connection, shape, extras_)) return false;
        // name, IP and (units) ID, then the extra columns.
        const int keyColumns = shape.matchById ? 3 : 2;
        std::string sql = "SELECT ";
        for (int i = 0; i < keyColumns; ++i) sql += QuoteIdentifier(shape.columns[i]) + ", ";
        for (const std::string& extra : extras_) sql += extra + ", ";
        sql.resize(sql.size() - 2);
        sql += std::string(" FROM ") + shape.table;
        SqliteStatement query(connection, sql.c_str());
        StepResult step = StepResult::Invalid;
        while ((step = query.Step()) == StepResult::Row) {
            if (!ReadRow(query, keyColumns, shape.matchById)) return false;
        }
        return step == StepResult::Done;
    }

    const std::vector<std::string>& ExtraColumns() const { return extras_; }

    // The first row of `key` whose name reads as `name`, else the first row
    // of `key`; null when the file had none.
    const OldRow* Match(std::uint64_t key, const std::string& name) const {
        const auto found = keys_.find(key);
        if (found == keys_.end()) return nullptr;
        for (std::size_t index = found->second.first; index != OldRow::kNoRow;
             index = rows_[index].nextOfKey) {
            if (rows_[index].name == name) return &rows_[index];
        }
        return &rows_[found->second.first];
    }

  private:
    bool ReadRow(const SqliteStatement& query, int keyColumns, bool matchById) {
        constexpr int kName = 0;
        constexpr int kAddress = 1;
        constexpr int kId = 2;
        OldRow row;
        // The stored values are copied before anything reads them as text or
        // numbers, which may convert them.
        row.storedName = query.ColumnValue(kName);
        if (row.storedName == nullptr) return false;
        for (std::size_t i = 0; i < extras_.size(); ++i) {
            row.extras.push_back(query.ColumnValue(keyColumns + static_cast<int>(i)));
            if (row.extras.back() == nullptr) return false;
        }
        row.name = ReadName(query, kName);
        const std::uint64_t key = RowKey(AddressFromNumber(query.ColumnInt64(kAddress)),
                                         matchById ? query.ColumnInt(kId) : 0);
        // Rows of one key are chained in file order, without a list each.
        const std::size_t index = rows_.size();
        const auto [ends, added] = keys_.try_emplace(key, KeyRows{index, index});
        if (!added) {
            rows_[ends->second.last].nextOfKey = index;
            ends->second.last = index;
        }
        rows_.push_back(std::move(row));
        return true;
    }

    std::vector<std::string> extras_;
    std::vector<OldRow> rows_;
    struct KeyRows {
        std::size_t first;
        std::size_t last;
    };
    std::unordered_map<std::uint64_t, KeyRows> keys_;
};

// "INSERT INTO table(columns..., extras...) VALUES (?1, ...)".
std::string InsertSql(const TableShape& shape, const std::vector<std::string>& extras) {
    std::string columns;
    for (const char* column : shape.columns) columns += QuoteIdentifier(column) + ", ";
    for (const std::string& extra : extras) columns += extra + ", ";
    columns.resize(columns.size() - 2);
    std::string values;
    const std::size_t count = shape.columns.size() + extras.size();
    for (std::size_t i = 1; i <= count; ++i) {
        values.append("?").append(std::to_string(i)).append(i < count ? ", " : "");
    }
    return std::string("INSERT INTO ") + shape.table + "(" + columns + ") VALUES (" + values + ")";
}

// Inserts the rows of one table. A row matching an old row gets that row's
// stored name back while its name is unchanged, so names that are no valid
// text keep their bytes, and the old row's extra columns. Other rows get the
// extra columns' defaults.
class RowWriter {
  public:
    RowWriter(SqliteConnection& connection, const TableShape& shape, const OldRows& old)
        : old_(old), plain_(connection, InsertSql(shape, {}).c_str()) {
        if (!old.ExtraColumns().empty()) {
            withExtras_ = std::make_unique<SqliteStatement>(
                connection, InsertSql(shape, old.ExtraColumns()).c_str());
        }
    }

    bool IsValid() const {
        return plain_.IsValid() && (withExtras_ == nullptr || withExtras_->IsValid());
    }

    // `numbers` are the columns after the name, in TableShape order.
    bool Write(std::uint64_t key, const std::string& name,
               std::initializer_list<std::int64_t> numbers) {
        const OldRow* old = old_.Match(key, name);
        const bool keepExtras = old != nullptr && withExtras_ != nullptr;
        SqliteStatement& insert = keepExtras ? *withExtras_ : plain_;
        insert.Reset();
        int index = 1;
        bool bound = old != nullptr && old->name == name
                         ? insert.BindValue(index, old->storedName)
                         : insert.BindText(index, gbk::ToUtf8(name));
        for (const std::int64_t number : numbers) {
            bound = bound && insert.BindInt64(++index, number);
        }
        if (keepExtras) {
            for (const SqliteValue& value : old->extras) {
                bound = bound && insert.BindValue(++index, value);
            }
        }
        return bound && insert.Step() == StepResult::Done;
    }

  private:
    const OldRows& old_;
    SqliteStatement plain_;
    std::unique_ptr<SqliteStatement> withExtras_;
};

bool InsertRoom(RowWriter& hosts, RowWriter& units, const StoredRoom& room) {
    const std::int64_t address = AddressToNumber(room.ip);
    if (!hosts.Write(RowKey(room.ip, 0), room.name, {address})) return false;
    for (const StoredUnit& unit : room.units) {
        if (!units.Write(RowKey(room.ip, unit.id), unit.name,
                         {address, unit.id, unit.x, unit.y, unit.type})) {
            return false;
        }
    }
    return true;
}

// Everything between BEGIN and COMMIT of a save.
bool RewriteTables(SqliteConnection& connection, const std::vector<StoredRoom>& rooms) {
    if (!CreateTables(connection)) return false;
    OldRows oldHosts;
    OldRows oldUnits;
    if (!oldHosts.Read(connection, kHostShape) || !oldUnits.Read(connection, kUnitShape) ||
        !connection.Exec("DELETE FROM host") || !connection.Exec("DELETE FROM Unit")) {
        return false;
    }
    RowWriter hosts(connection, kHostShape, oldHosts);
    RowWriter units(connection, kUnitShape, oldUnits);
    if (!hosts.IsValid() || !units.IsValid()) return false;
    for (const StoredRoom& room : rooms) {
        // A row that cannot be written fails the whole save rather than
        // silently dropping a room or unit from the file.
        if (!InsertRoom(hosts, units, room)) return false;
    }
    return true;
}

// The stored rooms in name order with their units. False when a read
// failed part way: a list missing some rooms must not pass for the file's.
bool ReadRooms(SqliteConnection& connection, LoadDamage& damage, std::vector<StoredRoom>& out) {
    std::vector<StoredRoom> rooms;
    SqliteStatement hosts(connection, kSelectHosts);
    if (!hosts.IsValid()) return true;
    std::unordered_set<std::uint32_t> addresses;
    StepResult step;
    while ((step = hosts.Step()) == StepResult::Row) {
        StoredRoom room;
        room.name = ReadName(hosts, 0);
        room.ip = AddressFromNumber(hosts.ColumnInt64(1));
        CheckNumber(hosts, 1, 0, std::numeric_limits<std::uint32_t>::max(), damage);
        if (!addresses.insert(room.ip).second) ++damage.sharedAddresses;
        rooms.push_back(std::move(room));
    }
    if (step != StepResult::Done) return false;
    // The user's collation is loaded only when there is something to order.
    if (rooms.size() > 1) SortRoomsByName(rooms, UserCollationLocale());

    // One statement, bound per room; a room whose units cannot be queried is
    // not created. A room sharing an address is read for its name only: its
    // units were counted with the first room of that address.
    SqliteStatement units(connection, kSelectUnitsOfHost);
    std::unordered_set<std::uint32_t> read;
    for (StoredRoom& room : rooms) {
        if (!units.IsValid()) break;
        LoadDamage ignored;
        if (!ReadUnits(units, room, read.insert(room.ip).second ? damage : ignored)) return false;
        out.push_back(std::move(room));
    }
    SqliteStatement orphans(connection, kCountOrphanUnits);
    if (orphans.Step() == StepResult::Row) damage.orphanUnits = orphans.ColumnInt(0);
    return true;
}

// Why a load or save failed, in words an operator can act on: in Chinese for the
// window, in English for the command line.
struct SaveReason {
    std::string text;
    std::string english;
};

SaveReason SaveFailureReason(int code) {
    switch (code) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {"文件正被另一个程序使用（已锁定）",
                    "the file is in use by another program (locked)"};
        case SQLITE_READONLY:
            return {"文件或它所在的文件夹是只读的", "the file or its folder is read-only"};
        case SQLITE_CANTOPEN:
            return {"无法打开文件（文件夹不存在或没有访问权限）",
                    "the file cannot be opened (its folder is missing or not accessible)"};
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return {"没有写入这个文件的权限", "no permission to write the file"};
        case SQLITE_FULL:
            return {"磁盘已满", "the disk is full"};
        case SQLITE_IOERR:
            return {"读写文件时出错", "reading or writing the file failed"};
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return {"文件已损坏，或不是数据库文件", "the file is damaged or is no database"};
        default: {
            const std::string text = sqlite3_errstr(code);
            return {"数据库错误：" + text, "database error: " + text};
        }
    }
}

// Why a reader could not read the file past opening it.
std::string ReadFailureReason(int code) {
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        return "it is locked by another program (try again when that is done)";
    }
    return "it is not a database (" + std::string(sqlite3_errstr(code)) + ")";
}

// The file's own triggers are not the tool's: its rows go in as given,
// whatever another tool set up to rewrite, block or delete them.
bool DisableTriggers(SqliteConnection& connection) {
    int enabled = 1;
    return sqlite3_db_config(connection.Handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &enabled) ==
               SQLITE_OK &&
           enabled == 0;
}

}  // namespace

RoomDatabase::RoomDatabase(MessageSink& messages, std::string path)
    : messages_(messages), path_(std::move(path)) {}

bool RoomDatabase::Load(const RoomReceiver& receiver) {
    std::vector<StoredRoom> rooms;
    {
        SqliteConnection connection;
        if (!connection.Open(path_)) {
            std::fputs("can't open db!\n", stderr);
            ShowLoadFailure(kCannotOpenText, connection.LastErrorCode());
            return false;
        }
        // One transaction: the file is locked and checked once, not once per
        // statement.
        const bool inTransaction = connection.Exec("BEGIN");
        LoadDamage damage;
        if (!CreateTables(connection) || !ReadRooms(connection, damage, rooms) ||
            (inTransaction && !connection.Exec("COMMIT"))) {
            const int code = connection.LastErrorCode();
            connection.Close();
            ShowLoadFailure(kCannotCreateTablesText, code);
            return false;
        }
        WarnOnce(path_, damage);
    }
    // The file is closed before the rooms go out: creating them opens links.
    for (StoredRoom& room : rooms) receiver(std::move(room));
    return true;
}

void RoomDatabase::ShowLoadFailure(const char* text, int code) const {
    messages_.ShowMessage(std::string(text) + "\n\n文件“" + path_ + "”：" +
                              SaveFailureReason(code).text + "。\n" + kNotReplacedHint,
                          kLoadCaption);
}

bool RoomDatabase::LoadReadOnly(const RoomReceiver& receiver, std::string& reason) {
    constexpr int kTableCount = 2;
    std::vector<StoredRoom> rooms;
    {
        SqliteConnection connection;
        if (!connection.OpenReadOnly(path_)) {
            reason = std::string("cannot open it: ") + sqlite3_errstr(connection.LastErrorCode());
            return false;
        }
        // One read transaction: a writer cannot change the file between the
        // queries. A file that is no database, or that another program
        // holds, fails here, at its first read.
        connection.Exec("BEGIN");
        SqliteStatement tables(connection, kHasTables);
        if (!tables.IsValid() || tables.Step() != StepResult::Row) {
            reason = ReadFailureReason(connection.LastErrorCode());
            return false;
        }
        if (tables.ColumnInt(0) != kTableCount) {
            reason = "it holds no rooms table (host and Unit)";
            return false;
        }
        LoadDamage damage;
        if (!ReadRooms(connection, damage, rooms)) {
            reason = std::string("cannot read it: ") + sqlite3_errstr(connection.LastErrorCode());
            return false;
        }
        WarnOnce(path_, damage);
    }
    for (StoredRoom& room : rooms) receiver(std::move(room));
    return true;
}

bool RoomDatabase::Save(const std::vector<StoredRoom>& rooms, std::string* reason,
                        std::string* englishReason) {
    SqliteConnection connection;
    const auto failWith = [&](int code) {
        SaveReason why = SaveFailureReason(code);
        if (reason != nullptr) *reason = std::move(why.text);
        if (englishReason != nullptr) *englishReason = std::move(why.english);
        return false;
    };
    const auto fail = [&] { return failWith(connection.LastErrorCode()); };
    if (!connection.Open(path_)) return fail();
    if (!DisableTriggers(connection)) return failWith(SQLITE_ERROR);
    // IMMEDIATE takes the write lock up front, so a busy file fails the save
    // before anything has changed.
    if (!connection.Exec("BEGIN IMMEDIATE")) return fail();
    if (!RewriteTables(connection, rooms) || !connection.Exec("COMMIT")) {
        const bool failed = fail();
        // SQLite may already have rolled back on its own (I/O errors, a
        // constraint of the file's that says ON CONFLICT ROLLBACK); then
        // there is nothing left to undo.
        if (connection.InTransaction()) connection.Exec("ROLLBACK");
        return failed;
    }
    return true;
}

}  // namespace varna
