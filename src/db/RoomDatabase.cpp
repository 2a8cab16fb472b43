#include "db/RoomDatabase.h"

#include "db/SqliteLibrary.h"

#include <cstdio>
#include <limits>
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
constexpr const char* kInsertHost = "INSERT INTO host(name, IP) VALUES (?1, ?2)";
constexpr const char* kInsertUnit =
    "INSERT INTO Unit(IP, name, ID, x, y, type) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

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
// names that are no valid text (or hold characters GBK lacks) come back as
// "?", names holding NUL end there, numbers out of range as 0 or their low
// bits, units of no stored room are dropped, a second unit with an ID in one
// room is dropped and a second room with an address merges into the first.
struct LoadDamage {
    int names = 0;
    int cutNames = 0;
    int numbers = 0;
    int orphanUnits = 0;
    int repeatedUnits = 0;
    int sharedAddresses = 0;
};

// The name of a row in GBK. Names are C strings everywhere past the load,
// so one holding NUL is cut there now, and counted, instead of later.
std::string ReadName(const SqliteStatement& row, int column, LoadDamage& damage) {
    std::string utf8 = row.ColumnText(column);
    if (const std::size_t nul = utf8.find('\0'); nul != std::string::npos) {
        utf8.resize(nul);
        ++damage.cutNames;
    } else if (row.ColumnType(column) == SQLITE_NULL) {
        ++damage.names;
        return {};
    }
    std::string gbkName = gbk::FromUtf8(utf8);
    if (gbk::ToUtf8(gbkName) != utf8) ++damage.names;
    return gbkName;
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
        unit.name = ReadName(query, kUnitName, damage);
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
    add(damage.names, "name(s) that are no valid text (saved as \"?\")");
    add(damage.cutNames, "name(s) holding NUL (saved up to it)");
    add(damage.numbers, "number(s) out of range (saved as 0 or their low bits)");
    add(damage.orphanUnits, "unit row(s) of no stored room (dropped)");
    add(damage.repeatedUnits, "unit row(s) repeating an ID of their room (dropped)");
    add(damage.sharedAddresses, "room row(s) sharing another room's address (merged into it)");
    if (parts.empty()) return;
    std::fprintf(stderr, "%s: the next save rewrites rows this tool cannot keep as they are: %s\n",
                 path.c_str(), parts.c_str());
}

bool InsertRoom(SqliteStatement& insertHost, SqliteStatement& insertUnit, const StoredRoom& room) {
    const std::int64_t address = AddressToNumber(room.ip);
    insertHost.Reset();
    if (!insertHost.BindText(1, gbk::ToUtf8(room.name)) || !insertHost.BindInt64(2, address) ||
        insertHost.Step() != StepResult::Done) {
        return false;
    }
    for (const StoredUnit& unit : room.units) {
        insertUnit.Reset();
        if (!insertUnit.BindInt64(1, address) || !insertUnit.BindText(2, gbk::ToUtf8(unit.name)) ||
            !insertUnit.BindInt64(3, unit.id) || !insertUnit.BindInt64(4, unit.x) ||
            !insertUnit.BindInt64(5, unit.y) || !insertUnit.BindInt64(6, unit.type) ||
            insertUnit.Step() != StepResult::Done) {
            return false;
        }
    }
    return true;
}

// Everything between BEGIN and COMMIT of a save.
bool RewriteTables(SqliteConnection& connection, const std::vector<StoredRoom>& rooms) {
    if (!CreateTables(connection) || !connection.Exec("DELETE FROM host") ||
        !connection.Exec("DELETE FROM Unit")) {
        return false;
    }
    SqliteStatement insertHost(connection, kInsertHost);
    SqliteStatement insertUnit(connection, kInsertUnit);
    if (!insertHost.IsValid() || !insertUnit.IsValid()) return false;
    for (const StoredRoom& room : rooms) {
        // A row that cannot be written fails the whole save rather than
        // silently dropping a room or unit from the file.
        if (!InsertRoom(insertHost, insertUnit, room)) return false;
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
        room.name = ReadName(hosts, 0, damage);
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

// Why a load or save failed, in words an operator can act on.
std::string SaveFailureReason(int code) {
    if (!SqliteLibrary::Get().Loaded()) return "无法加载 SQLite 库（libsqlite3.so.0）";
    switch (code) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "文件正被另一个程序使用（已锁定）";
        case SQLITE_READONLY:
            return "文件或它所在的文件夹是只读的";
        case SQLITE_CANTOPEN:
            return "无法打开文件（文件夹不存在或没有访问权限）";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "没有写入这个文件的权限";
        case SQLITE_FULL:
            return "磁盘已满";
        case SQLITE_IOERR:
            return "读写文件时出错";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "文件已损坏，或不是数据库文件";
        default:
            return std::string("数据库错误：") + SqliteLibrary::Get().ErrorText(code);
    }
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
                              SaveFailureReason(code) + "。\n" + kNotReplacedHint,
                          kLoadCaption);
}

bool RoomDatabase::LoadReadOnly(const RoomReceiver& receiver, std::string& reason) {
    constexpr int kTableCount = 2;
    std::vector<StoredRoom> rooms;
    {
        SqliteConnection connection;
        if (!connection.OpenReadOnly(path_)) {
            reason = std::string("cannot open it: ") +
                     SqliteLibrary::Get().ErrorText(connection.LastErrorCode());
            return false;
        }
        // A file that is no database fails here, at its first read.
        SqliteStatement tables(connection, kHasTables);
        if (!tables.IsValid() || tables.Step() != StepResult::Row) {
            reason = "it is not a database (" +
                     std::string(SqliteLibrary::Get().ErrorText(connection.LastErrorCode())) + ")";
            return false;
        }
        if (tables.ColumnInt(0) != kTableCount) {
            reason = "it holds no rooms table (host and Unit)";
            return false;
        }
        LoadDamage damage;
        if (!ReadRooms(connection, damage, rooms)) {
            reason = std::string("cannot read it: ") +
                     SqliteLibrary::Get().ErrorText(connection.LastErrorCode());
            return false;
        }
        WarnOnce(path_, damage);
    }
    for (StoredRoom& room : rooms) receiver(std::move(room));
    return true;
}

bool RoomDatabase::Save(const std::vector<StoredRoom>& rooms, std::string* reason) {
    SqliteConnection connection;
    const auto fail = [&] {
        if (reason != nullptr) *reason = SaveFailureReason(connection.LastErrorCode());
        return false;
    };
    if (!connection.Open(path_)) return fail();
    // IMMEDIATE takes the write lock up front, so a busy file fails the save
    // before anything has changed.
    if (!connection.Exec("BEGIN IMMEDIATE")) return fail();
    if (!RewriteTables(connection, rooms) || !connection.Exec("COMMIT")) {
        const bool failed = fail();
        // SQLite may already have rolled back on its own (I/O errors,
        // RAISE(ROLLBACK)); then there is nothing left to undo.
        if (connection.InTransaction()) connection.Exec("ROLLBACK");
        return failed;
    }
    return true;
}

}  // namespace varna
