#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <thread>

#include "db/RoomDatabase.h"
#include "platform/Gbk.h"
#include "platform/MessageSink.h"

namespace varna {

// Readable failure output (names shown in UTF-8).
void PrintTo(const StoredUnit& unit, std::ostream* os) {
    *os << "{" << gbk::ToUtf8(unit.name) << " id " << unit.id << " at " << unit.x << "," << unit.y
        << " type " << unit.type << "}";
}
// GoogleTest finds these printers through the namespace of the argument, so they have to stay
// beside the stored types and cannot move into the unnamed namespace below.
void PrintTo(const StoredRoom& room, std::ostream* os) {
    *os << "{" << gbk::ToUtf8(room.name) << " ip " << room.ip << " units [";
    for (const StoredUnit& unit : room.units) PrintTo(unit, os);
    *os << "]}";
}

namespace {

// The result is in network byte order, the form StoredRoom keeps. A text that does not parse fails
// the running test and yields 0, because the structure starts out zeroed.
std::uint32_t Ip(const char* text) {
    in_addr address{};
    EXPECT_EQ(inet_pton(AF_INET, text, &address), 1) << text;
    return address.s_addr;
}

// Tests write names in UTF-8, but stored units hold GBK, so the name is converted here and
// expected values can be compared directly with loaded ones.
StoredUnit Unit(const char* utf8Name, int id, int x, int y, int type) {
    return {gbk::FromUtf8(utf8Name), id, x, y, type};
}

StoredRoom Room(const char* utf8Name, const char* address, std::vector<StoredUnit> units = {}) {
    return {gbk::FromUtf8(utf8Name), Ip(address), std::move(units)};
}

// The defaulted comparison lets EXPECT_EQ compare whole lists of messages, their number and order
// included.
struct Message {
    std::string text;
    std::string caption;
    bool operator==(const Message&) const = default;
};

class RecordingSink : public MessageSink {
  public:
    void ShowMessage(std::string_view text, std::string_view caption) override {
        // The views are copied into strings because the text behind them need not outlive the
        // call.
        messages.push_back({std::string(text), std::string(caption)});
    }
    std::vector<Message> messages;
};

// Binary mode keeps the bytes as they are for the before and after comparisons. A file that cannot
// be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& content) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // another program or SQLite opens the file.
    std::ofstream(path, std::ios::binary) << content;
}

// Runs SQL through the sqlite3 command-line program, a client other than
// ours, and returns what it printed (one row per line, columns split by '|').
std::string Sqlite3Cli(const std::string& dbPath, const std::string& sql) {
    // The SQL goes through a file because it is full of quotes that the shell would otherwise
    // interpret.
    const std::string script = dbPath + ".sql";
    WriteFile(script, sql);
    // Error output is merged into the normal output, so an SQL error shows up in the returned
    // text. The paths stand in single quotes and therefore must not contain one.
    const std::string command = "sqlite3 -batch '" + dbPath + "' < '" + script + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run sqlite3";
        return output;
    }
    char buffer[512];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // popen succeeds even if the shell then finds no such program, so that failure is noticed only
    // here, in the exit status. The pipe has been read to its end by now, so the program cannot be
    // stuck writing.
    EXPECT_EQ(pclose(pipe), 0) << output;
    return output;
}

// Neither table has a key or a unique constraint, so a file can hold two hosts with one address,
// repeated unit IDs and units without a host. Several tests below rely on that.
constexpr const char* kSchema =
    "create table host(name text,IP integer NOT NULL);\n"
    "create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,"
    "type integer);\n";

class RoomDatabaseTest : public testing::Test {
  protected:
    void SetUp() override {
        path_ = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".db";
        for (char& c : path_) {
            // A slash would be read as a directory. For example,
            // LeavesPreviousContent/delete_fails becomes LeavesPreviousContent_delete_fails.db.
            if (c == '/') c = '_';  // parameterised names
        }
        // Files are removed before a test and not after it, so a failed test leaves its database
        // for inspection. Removing a file that does not exist is no error.
        std::filesystem::remove(path_);
    }

    // Collects the rooms in the order the callback receives them and checks the return value on
    // the way, so a caller that expects a failure has to say so.
    std::vector<StoredRoom> Load(bool expectedResult = true) {
        std::vector<StoredRoom> rooms;
        RoomDatabase db(sink_, path_);
        EXPECT_EQ(db.Load([&rooms](StoredRoom&& room) { rooms.push_back(std::move(room)); }),
                  expectedResult);
        return rooms;
    }

    bool Save(const std::vector<StoredRoom>& rooms) {
        return RoomDatabase(sink_, path_).Save(rooms);
    }

    std::string Cli(const std::string& sql) { return Sqlite3Cli(path_, sql); }

    // Load, Save and Cli all read this path when called, so a test that assigns it redirects all
    // three at once.
    std::string path_;
    RecordingSink sink_;
};

TEST_F(RoomDatabaseTest, MissingDefaultFileIsCreatedWithBothTablesAndNoRooms) {
    // The path is set as well, although the database object below uses its own default, so that
    // Cli looks into the same file.
    path_ = RoomDatabase::kDefaultPath;
    std::filesystem::remove(path_);
    RoomDatabase db(sink_);  // default name, in the working directory
    int rooms = 0;
    EXPECT_TRUE(db.Load([&rooms](StoredRoom&&) { ++rooms; }));
    EXPECT_EQ(rooms, 0);
    EXPECT_TRUE(sink_.messages.empty());
    // Plain byte order puts the capital U before the small h.
    EXPECT_EQ(Cli("select name from sqlite_master where type='table' order by name;"),
              "Unit\nhost\n");
    // The columns other installations rely on.
    EXPECT_EQ(Cli("insert into host(name,IP) values('r',1);"
                  "insert into Unit(IP,name,ID,x,y,type) values(1,'u',10001,2,3,4);"
                  "select count(*) from host join Unit using(IP);"),
              "1\n");
}

// Written by the sqlite3 program, not by us: rows out of name and ID order,
// an address stored signed, a type above 255 and a unit row with no host.
constexpr const char* kForeignFixture =
    "insert into host values('beta', 16777343);\n"      // 127.0.0.1
    "insert into host values('会议室', 3355443210);\n"  // 10.0.0.200
    "insert into host values('Alpha', 33554559);\n"     // 127.0.0.2
    "insert into host values('gamma', -922746870);\n"   // 10.0.0.201, written signed
    "insert into Unit values(16777343, 'Mic 3', 10003, 200, 10, 1);\n"
    "insert into Unit values(3355443210, 'O''Brien', 10002, 5, 6, 2);\n"
    "insert into Unit values(16777343, '主席', 10001, 10, 10, 257);\n"
    "insert into Unit values(99999, 'orphan', 10009, 0, 0, 0);\n";

TEST_F(RoomDatabaseTest, LoadsForeignFileInNameOrderWithUnitsInRowOrder) {
    Cli(std::string(kSchema) + kForeignFixture);
    // Case is ignored, so Alpha comes before beta although beta was inserted first, while the
    // units of beta keep their row order, 10003 before 10001. Type 257 loads as 1, its low byte.
    // The signed address -922746870 plus 2^32 is 3372220426, which is 10 + 201 * 2^24, hence
    // 10.0.0.201.
    const std::vector<StoredRoom> expected = {
        Room("Alpha", "127.0.0.2"),
        Room("beta", "127.0.0.1",
             {Unit("Mic 3", 10003, 200, 10, 1), Unit("主席", 10001, 10, 10, 1)}),
        Room("gamma", "10.0.0.201"),
        Room("会议室", "10.0.0.200", {Unit("O'Brien", 10002, 5, 6, 2)}),
    };
    EXPECT_EQ(Load(), expected);
    EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(RoomDatabaseTest, UnitRowWithoutHostDisappearsAtNextSave) {
    Cli(std::string(kSchema) + kForeignFixture);
    // The load hands units on only as part of a room, so the orphan never reaches the save, and
    // the save replaces the old rows with what it is given.
    ASSERT_TRUE(Save(Load()));
    EXPECT_EQ(Cli("select count(*) from Unit where IP = 99999;"), "0\n");
    EXPECT_EQ(Cli("select IP, name, ID from Unit;"),
              "16777343|Mic 3|10003\n16777343|主席|10001\n3355443210|O'Brien|10002\n");
}

// Rooms are joined to units by address only, so two host rows with one
// address both come with that address's units. They arrive in name order;
// the room list creates the room from the first and only renames it for the
// second, ignoring its units. Stand in for that rule and save the result.
TEST_F(RoomDatabaseTest, SecondHostRowWithSameAddressComesLaterInNameOrder) {
    Cli(std::string(kSchema) +
        "insert into host values('Zed', 16777343);\n"
        "insert into host values('Abe', 16777343);\n"
        "insert into Unit values(16777343, 'one', 10001, 0, 0, 0);\n"
        "insert into Unit values(16777343, 'two', 10002, 90, 0, 0);\n");
    const std::vector<StoredUnit> units = {Unit("one", 10001, 0, 0, 0),
                                           Unit("two", 10002, 90, 0, 0)};
    const std::vector<StoredRoom> loaded = Load();
    ASSERT_EQ(loaded, (std::vector<StoredRoom>{Room("Abe", "127.0.0.1", units),
                                               Room("Zed", "127.0.0.1", units)}));

    std::vector<StoredRoom> roomList;
    for (const StoredRoom& room : loaded) {
        // Abe is added with both units. Zed then finds the same address and changes only the name,
        // so one room called Zed with two units goes to the save.
        auto same = std::find_if(roomList.begin(), roomList.end(),
                                 [&room](const StoredRoom& r) { return r.ip == room.ip; });
        if (same == roomList.end()) {
            roomList.push_back(room);
        } else {
            same->name = room.name;
        }
    }
    ASSERT_TRUE(Save(roomList));
    EXPECT_EQ(Cli("select name, IP from host;"), "Zed|16777343\n");
    EXPECT_EQ(Cli("select name from Unit;"), "one\ntwo\n");  // not doubled
}

TEST_F(RoomDatabaseTest, SavedRoomsReadBackUnchanged) {
    // The rooms are listed in name order because a load returns them sorted. They cover quotes, an
    // empty name, a negative coordinate, the highest type that fits a byte and the lowest and
    // highest address.
    const std::vector<StoredRoom> rooms = {
        Room("O'Neil's room", "192.168.0.1",
             {Unit("Bob's mic", 10001, 10, 10, 0), Unit("'", 14254, -20, 30000, 4)}),
        Room("Zone 9", "255.255.255.255", {Unit("", 10100, 0, 0, 255)}),
        Room("一号会议室", "10.0.0.200", {Unit("主席机", 10002, 100, 10, 1)}),
        Room("空", "0.0.0.0"),
    };
    ASSERT_TRUE(Save(rooms));
    EXPECT_EQ(Load(), rooms);

    // What another client sees: UTF-8 text and positive address numbers.
    const struct {
        const char* sql;
        const char* expected;
    } stored[] = {
        {"select IP from host where name = '一号会议室';", "3355443210\n"},
        {"select name from Unit where ID = 10001;", "Bob's mic\n"},
        {"select IP from host where name = 'Zone 9';", "4294967295\n"},
        {"select count(*) from host where IP < 0;", "0\n"},
    };
    for (const auto& s : stored) EXPECT_EQ(Cli(s.sql), s.expected) << s.sql;
}

TEST_F(RoomDatabaseTest, SaveReplacesEverythingInRoomListOrder) {
    ASSERT_TRUE(Save({Room("old", "127.0.0.9", {Unit("gone", 10001, 0, 0, 0)})}));
    ASSERT_TRUE(
        Save({Room("b", "127.0.0.3"), Room("a", "127.0.0.2", {Unit("u", 10005, 1, 2, 3)})}));
    // Without an order clause the rows come back as they were inserted, so b before a shows that
    // the save does not sort. The old room and its unit are gone.
    EXPECT_EQ(Cli("select name from host; select name from Unit;"), "b\na\nu\n");
}

// A save that fails anywhere after it started leaves the file byte for byte
// as it was, and says nothing.
struct SaveFailure {
    const char* what;
    const char* schema;  // the file's tables, each with one room
};
void PrintTo(const SaveFailure& failure, std::ostream* os) {
    *os << failure.what;
}

class RoomDatabaseSaveFailure : public RoomDatabaseTest,
                                public testing::WithParamInterface<SaveFailure> {};

TEST_P(RoomDatabaseSaveFailure, LeavesPreviousContent) {
    Cli(std::string(GetParam().schema) +
        "insert into host values('previous', 16777343);\n"
        "insert into Unit values(16777343, 'kept', 10001, 1, 2, 0);\n");
    const std::string before = ReadFile(path_);

    // The third unit is the first to repeat an x.
    const std::vector<StoredRoom> rooms = {
        Room("one", "127.0.0.2", {Unit("a", 10001, 1, 0, 0), Unit("b", 10002, 2, 0, 0)}),
        Room("two", "127.0.0.3", {Unit("c", 10003, 1, 0, 0), Unit("d", 10004, 3, 0, 0)}),
        Room("three", "127.0.0.4", {Unit("e", 10005, 4, 0, 0)}),
    };
    EXPECT_FALSE(Save(rooms));
    EXPECT_TRUE(ReadFile(path_) == before) << "the file changed";
    EXPECT_TRUE(sink_.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(path_ + "-journal"));
}

// Constraints another tool added to the file make the save fail at
// different steps (the file's triggers do not run on a save). The rollback
// case also catches a save that carries on in autocommit mode after SQLite
// dropped the transaction.
const SaveFailure kSaveFailures[] = {
    {"third unit insert breaks a unique index",
     "create table host(name text,IP integer NOT NULL);\n"
     "create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,"
     "type integer);\n"
     "create unique index refuse on Unit(x);\n"},
    {"third unit insert rolls the transaction back",
     "create table host(name text,IP integer NOT NULL);\n"
     "create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,"
     "type integer, unique(x) on conflict rollback);\n"},
    {"second host insert breaks a unique index",
     "create table host(name text,IP integer NOT NULL);\n"
     "create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,"
     "type integer);\n"
     "create unique index refuse on host(typeof(IP));\n"},
};

// GoogleTest allows only letters, digits and underscores in these names, and they have to differ
// from each other. Thus "delete fails" becomes delete_fails.
std::string CaseName(const testing::TestParamInfo<SaveFailure>& info) {
    std::string name = info.param.what;
    for (char& c : name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Constraints, RoomDatabaseSaveFailure, testing::ValuesIn(kSaveFailures),
                         CaseName);

TEST_F(RoomDatabaseTest, SaveOverAFileThatIsNoDatabaseFailsAndKeepsIt) {
    WriteFile(path_, std::string(4096, 'x'));
    EXPECT_FALSE(Save({Room("r", "127.0.0.2")}));
    EXPECT_EQ(ReadFile(path_), std::string(4096, 'x'));
    // The second attempt shows that the first failure left nothing behind that would let a save
    // succeed.
    EXPECT_FALSE(Save({Room("r", "127.0.0.2")}));
    // Even a save of no rooms fails if the file cannot be opened. Unlike a load, a save shows no
    // message for this; the caller learns of it from the return value.
    EXPECT_FALSE(RoomDatabase(sink_, "no-such-dir/demodb.db").Save({}));
    EXPECT_TRUE(sink_.messages.empty());
}

// A second connection holds a lock: with the write lock our save cannot
// begin; with a read lock it cannot commit. Either way nothing changes, and
// once the lock is gone a save goes through.
TEST_F(RoomDatabaseTest, SaveWhileAnotherClientHoldsALockFailsCleanly) {
    // BEGIN alone takes no lock in SQLite. The read lock starts with the SELECT and lasts until
    // the transaction ends, so the second entry needs both statements.
    const char* locks[] = {"BEGIN IMMEDIATE", "BEGIN; SELECT count(*) FROM host;"};
    ASSERT_TRUE(Save({Room("previous", "127.0.0.1", {Unit("kept", 10001, 0, 0, 0)})}));
    for (const char* lock : locks) {
        SCOPED_TRACE(lock);
        // The file is read before the other connection opens it and again only after that one is
        // closed. On POSIX systems, closing any descriptor of a file drops the locks this process
        // holds on it, so reading in between would release the lock under test.
        const std::string before = ReadFile(path_);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, lock, nullptr, nullptr, nullptr), SQLITE_OK);

        EXPECT_FALSE(Save({Room("new", "127.0.0.2")}));

        ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        EXPECT_EQ(ReadFile(path_), before);
    }
    const std::vector<StoredRoom> after = {Room("new", "127.0.0.2")};
    ASSERT_TRUE(Save(after));
    EXPECT_EQ(Load(), after);
}

const std::string kNotReplaced =
    "关闭窗口时不会改写这个文件，除非您更改了房间列表并确认用它替换文件。";

struct LoadFailure {
    const char* what;
    const char* path;
    bool result;
    std::vector<Message> messages;
    const char* standardError;
};

TEST_F(RoomDatabaseTest, LoadFailuresGiveNoRooms) {
    const LoadFailure cases[] = {
        {"cannot open",
         "no-such-dir/demodb.db",
         false,
         {{"can't open "
           "db!\n\n文件“no-such-dir/demodb.db”：无法打开文件（文件夹不存在或没有访问权限）。\n" +
               kNotReplaced,
           "数据库加载"}},
         "can't open db!\n"},
        {"not a database",
         "garbage.db",
         false,
         {{"创建列表失败\n\n文件“garbage.db”：文件已损坏，或不是数据库文件。\n" + kNotReplaced,
           "数据库加载"}},
         ""},
        {"host table without address column", "oldhost.db", true, {}, ""},
        {"unit table without ID column", "oldunit.db", true, {}, ""},
    };
    // Files written before by something else; none has a unit query we can run.
    WriteFile("garbage.db", std::string(4096, 'x'));
    std::filesystem::remove("oldhost.db");
    Sqlite3Cli("oldhost.db", "create table host(name text); insert into host values('r');");
    std::filesystem::remove("oldunit.db");
    Sqlite3Cli("oldunit.db",
               "create table host(name text,IP integer NOT NULL);"
               "create table Unit(IP integer NOT NULL,name text);"
               "insert into host values('r', 16777343); insert into Unit values(16777343, 'u');");

    for (const LoadFailure& c : cases) {
        SCOPED_TRACE(c.what);
        sink_.messages.clear();
        path_ = c.path;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(Load(c.result).empty());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.standardError);
        EXPECT_EQ(sink_.messages, c.messages);
    }
}

// Another client (a backup program, the sqlite3 shell) holds the file in an
// exclusive transaction while the rooms are read. A short hold is waited
// out; a long one fails the load with a message naming the file and the lock,
// and hands out no rooms.
TEST_F(RoomDatabaseTest, LoadWaitsOutABriefLockAndNamesALongOne) {
    const std::vector<StoredRoom> stored = {Room("a", "127.0.0.2"), Room("b", "127.0.0.3")};
    ASSERT_TRUE(Save(stored));
    for (const bool brief : {true, false}) {
        SCOPED_TRACE(brief ? "brief" : "long");
        sink_.messages.clear();
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        std::vector<StoredRoom> rooms;
        bool loaded = false;
        std::thread loader([&] {
            loaded = RoomDatabase(sink_, path_).Load([&rooms](StoredRoom&& room) {
                rooms.push_back(std::move(room));
            });
        });
        if (brief) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        }
        loader.join();
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        if (brief) {
            EXPECT_TRUE(loaded);
            EXPECT_EQ(rooms, stored);
            EXPECT_TRUE(sink_.messages.empty());
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(rooms.empty());
            ASSERT_EQ(sink_.messages.size(), 1u);
            EXPECT_EQ(sink_.messages[0].text, "创建列表失败\n\n文件“" + path_ +
                                                  "”：文件正被另一个程序使用（已锁定）。\n" +
                                                  kNotReplaced);
        }
    }
}

}  // namespace
}  // namespace varna

namespace varna {
namespace {

// Rows the next save would write differently are announced by one standard
// error line at load; a file the tool can keep as it is gives none.
struct DamageCase {
    const char* name;
    const char* rows;
    const char* expectedLine;  // "" for no line
};

TEST_F(RoomDatabaseTest, LoadWarnsOnceAboutRowsTheNextSaveRewrites) {
    const DamageCase cases[] = {
        {"clean file",
         "insert into host values('主席台', 16777343);\n"
         "insert into Unit values(16777343, 'D''1', 10001, -5, 70, 255);\n",
         ""},
        {"numbers, and names that are no text, which a save keeps",
         "insert into host values(CAST(X'FF41' AS TEXT), 16777343);\n"
         "insert into host values('ok', 4294967296);\n"
         "insert into Unit values(16777343, '😀', 10001, 1.5, 3000000000, 256);\n"
         "insert into Unit values(16777343, NULL, 10002, NULL, 0, 0);\n",
         "5 number(s) out of range (saved as 0 or their low bits)"},
        {"orphan units and a shared address",
         "insert into host values('A', 16777343);\n"
         "insert into host values('B', 16777343);\n"
         "insert into Unit values(16777343, 'u', 10001, 0, 0, 0);\n"
         "insert into Unit values(99, 'x', 10002, 0, 0, 0);\n"
         "insert into Unit values(98, 'y', 10003, 0, 0, 0);\n",
         "2 unit row(s) of no stored room (dropped), "
         "1 room row(s) sharing another room's address (merged into it)"},
        {"a repeated unit ID and names holding NUL, which a save keeps",
         "insert into host values(CAST(X'410042' AS TEXT), 16777343);\n"
         "insert into Unit values(16777343, 'u', 10001, 0, 0, 0);\n"
         "insert into Unit values(16777343, 'v', 10001, 5, 5, 0);\n"
         "insert into Unit values(16777343, CAST(X'7500' AS TEXT), 10002, 0, 0, 0);\n",
         "1 unit row(s) repeating an ID of their room (dropped)"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path_);
        Cli(std::string(kSchema) + c.rows);
        testing::internal::CaptureStderr();
        Load();
        const std::string err = testing::internal::GetCapturedStderr();
        if (*c.expectedLine == '\0') {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(err, path_ +
                               ": the next save rewrites rows this tool cannot keep as they "
                               "are: " +
                               c.expectedLine + "\n");
        }
        EXPECT_TRUE(sink_.messages.empty());
    }
}

// What the warning counts is what the load hands on: the first unit of an ID
// and names up to their NUL.
TEST_F(RoomDatabaseTest, RepeatedUnitIdKeepsTheFirstRowAndNamesEndAtNul) {
    // The bytes 41 00 42 end at the NUL and give A, and 75 00 7A gives u. Of the two rows with ID
    // 10001 the first one wins, so its position 1,2 is kept and 3,4 is dropped.
    Cli(std::string(kSchema) +
        "insert into host values(CAST(X'410042' AS TEXT), 16777343);\n"
        "insert into Unit values(16777343, 'first', 10001, 1, 2, 0);\n"
        "insert into Unit values(16777343, 'second', 10001, 3, 4, 0);\n"
        "insert into Unit values(16777343, CAST(X'75007A' AS TEXT), 10002, 5, 6, 1);\n");
    // The warning is captured only to keep it out of the test output; its text is checked by the
    // test above.
    testing::internal::CaptureStderr();
    const std::vector<StoredRoom> rooms = Load();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rooms,
              (std::vector<StoredRoom>{Room(
                  "A", "127.0.0.1", {Unit("first", 10001, 1, 2, 0), Unit("u", 10002, 5, 6, 1)})}));
}

}  // namespace
}  // namespace varna

namespace varna {
namespace {

// Rows as another tool wrote them, read back after our save of one
// client's view of the file.
std::string Rows(const std::string& path, const char* table, const char* columns) {
    return Sqlite3Cli(
        path, std::string("select ") + columns + " from " + table + " order by " + columns + ";");
}

// Names in GBK bytes (as text and as a blob), NULL, holding NUL, or holding
// a character GBK lacks: the tool shows them with "?" or cut, and a save of
// them unchanged writes back what the file held, byte for byte and of the
// same storage class.
constexpr const char* kNamesNoText =
    "insert into host values(CAST(X'BBE1D2E9CAD2' AS TEXT), 16777343);\n"
    "insert into host values(X'BBE1D2E9CAD2', 33554559);\n"
    "insert into host values(NULL, 50331775);\n"
    "insert into host values(CAST(X'410042' AS TEXT), 67108991);\n"
    "insert into host values('😀', 83886207);\n"
    "insert into host values('plain', 100663423);\n"
    "insert into Unit values(16777343, CAST(X'D6F7CFAF' AS TEXT), 10001, 1, 2, 0);\n"
    "insert into Unit values(16777343, X'D6F7CFAF', 10002, 3, 4, 1);\n"
    "insert into Unit values(16777343, NULL, 10003, 5, 6, 2);\n"
    "insert into Unit values(33554559, CAST(X'7500' AS TEXT), 10001, 7, 8, 3);\n"
    "insert into Unit values(83886207, '🎤', 10004, 9, 10, 4);\n";
constexpr const char* kHostNames = "IP, typeof(name), hex(name)";
constexpr const char* kUnitNames = "IP, ID, typeof(name), hex(name)";

TEST_F(RoomDatabaseTest, NamesThatAreNoTextKeepTheirBytesAtASave) {
    Cli(std::string(kSchema) + kNamesNoText);
    const std::string hosts = Rows(path_, "host", kHostNames);
    const std::string units = Rows(path_, "Unit", kUnitNames);
    ASSERT_TRUE(Save(Load()));
    EXPECT_EQ(Rows(path_, "host", kHostNames), hosts);
    EXPECT_EQ(Rows(path_, "Unit", kUnitNames), units);
    // A second round trip changes nothing either.
    ASSERT_TRUE(Save(Load()));
    EXPECT_EQ(Rows(path_, "host", kHostNames), hosts);
    EXPECT_EQ(Rows(path_, "Unit", kUnitNames), units);
}

TEST_F(RoomDatabaseTest, RenamedRoomsAndUnitsGetTheirNewNames) {
    Cli(std::string(kSchema) + kNamesNoText);
    std::vector<StoredRoom> rooms = Load();
    const std::uint32_t renamedRoom = Ip("127.0.0.2");  // the blob
    for (StoredRoom& room : rooms) {
        if (room.ip == renamedRoom) room.name = gbk::FromUtf8("会议室");
        if (room.ip != Ip("127.0.0.1")) continue;
        for (StoredUnit& unit : room.units) {
            if (unit.id == 10002) unit.name = gbk::FromUtf8("主席");
        }
    }
    ASSERT_TRUE(Save(rooms));
    EXPECT_EQ(Cli("select typeof(name), name from host where IP = 33554559;"), "text|会议室\n");
    EXPECT_EQ(Cli("select typeof(name), name from Unit where ID = 10002;"), "text|主席\n");
    // Their neighbours, unchanged, keep what they held.
    EXPECT_EQ(Cli("select typeof(name), hex(name) from host where IP = 16777343;"),
              "text|BBE1D2E9CAD2\n");
    EXPECT_EQ(Cli("select typeof(name), hex(name) from Unit where ID = 10001 and IP = 16777343;"),
              "text|D6F7CFAF\n");
}

// Columns another tool added keep their values in the rows a save matches to
// the old ones (rooms by address, units by address and ID, the first row
// when several match); new rows get the columns' defaults.
TEST_F(RoomDatabaseTest, ExtraColumnsKeepTheirValuesAtASave) {
    Cli("create table host(name text,IP integer NOT NULL, note text,"
        " \"odd \"\"q\"\" col\" integer default 7);\n"
        "create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,"
        "type integer, color default 'none');\n"
        "insert into host values('A', 16777343, 'first note', 1);\n"
        "insert into host values('B', 33554559, X'00FF', NULL);\n"
        "insert into Unit values(16777343, 'u', 10001, 0, 0, 0, 'red');\n"
        "insert into Unit values(16777343, 'v', 10001, 5, 5, 0, 'blue');\n"
        "insert into Unit values(33554559, 'w', 10002, 0, 0, 0, X'00FF');\n");
    testing::internal::CaptureStderr();  // the repeated ID is announced
    std::vector<StoredRoom> rooms = Load();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(rooms.size(), 2u);
    rooms[1].name = gbk::FromUtf8("B renamed");
    rooms[1].units[0].x = 40;
    rooms.push_back(Room("C", "127.0.0.3", {Unit("new", 10003, 0, 0, 0)}));
    ASSERT_TRUE(Save(rooms));
    EXPECT_EQ(Cli("select name, quote(note), quote(\"odd \"\"q\"\" col\") from host;"),
              "A|'first note'|1\nB renamed|X'00FF'|NULL\nC|NULL|7\n");
    EXPECT_EQ(Cli("select name, x, quote(color) from Unit;"),
              "u|0|'red'\nw|40|X'00FF'\nnew|0|'none'\n");
}

// The file's triggers are not the tool's: none of them changes what a save
// writes or makes it fail, and they stay in the file.
TEST_F(RoomDatabaseTest, TriggersInTheFileDoNotRunOnASave) {
    const struct {
        const char* what;
        const char* trigger;
    } cases[] = {
        {"a host insert deletes the other hosts",
         "create trigger t after insert on host begin delete from host where IP <> new.IP; end;"},
        {"host inserts are ignored",
         "create trigger t before insert on host begin select raise(ignore); end;"},
        {"unit inserts are ignored",
         "create trigger t before insert on Unit begin select raise(ignore); end;"},
        {"a unit insert renames it",
         "create trigger t after insert on Unit begin"
         " update Unit set name = 'x' where rowid = new.rowid; end;"},
        {"the third unit insert aborts",
         "create trigger t before insert on Unit when (select count(*) from Unit) >= 2"
         " begin select raise(abort, 'refused'); end;"},
        {"the third unit insert rolls back",
         "create trigger t before insert on Unit when (select count(*) from Unit) >= 2"
         " begin select raise(rollback, 'refused'); end;"},
        {"the second host insert aborts",
         "create trigger t before insert on host when (select count(*) from host) >= 1"
         " begin select raise(abort, 'refused'); end;"},
        {"the delete fails",
         "create trigger t before delete on Unit begin select raise(fail, 'refused'); end;"},
    };
    const std::vector<StoredRoom> rooms = {
        Room("one", "127.0.0.2", {Unit("a", 10001, 0, 0, 0), Unit("b", 10002, 0, 0, 0)}),
        Room("two", "127.0.0.3", {Unit("c", 10003, 0, 0, 0)}),
        Room("three", "127.0.0.4"),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path_);
        Cli(std::string(kSchema) +
            "insert into host values('previous', 16777343);\n"
            "insert into Unit values(16777343, 'kept', 10001, 1, 2, 0);\n" +
            c.trigger);
        EXPECT_TRUE(Save(rooms));
        EXPECT_EQ(Cli("select name, IP from host; select IP, name, ID from Unit;"),
                  "one|33554559\ntwo|50331775\nthree|67108991\n"
                  "33554559|a|10001\n33554559|b|10002\n50331775|c|10003\n");
        EXPECT_EQ(Cli("select name from sqlite_master where type = 'trigger';"), "t\n");
    }
}

// Readers name a file another program holds as such, not as damaged.
TEST_F(RoomDatabaseTest, ReadOnlyLoadOfALockedFileSaysItIsLocked) {
    ASSERT_TRUE(Save({Room("r", "127.0.0.1")}));
    const auto loadReadOnly = [this](std::string& reason) {
        int rooms = 0;
        const bool loaded =
            RoomDatabase(sink_, path_).LoadReadOnly([&rooms](StoredRoom&&) { ++rooms; }, reason);
        return loaded ? rooms : -1;
    };
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::string reason;
    EXPECT_EQ(loadReadOnly(reason), -1);
    EXPECT_EQ(reason, "it is locked by another program (try again when that is done)");
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(loadReadOnly(reason), 1);

    WriteFile(path_, std::string(4096, 'x'));
    EXPECT_EQ(loadReadOnly(reason), -1);
    EXPECT_EQ(reason, "it is not a database (file is not a database)");
    EXPECT_TRUE(sink_.messages.empty());
}

// A failed save says why in Chinese for the window and in English for the
// command line.
TEST_F(RoomDatabaseTest, FailedSaveGivesItsReasonInBothLanguages) {
    const struct {
        const char* what;
        const char* path;
        const char* text;
        const char* english;
    } cases[] = {
        {"locked", "locked.db", "文件正被另一个程序使用（已锁定）",
         "the file is in use by another program (locked)"},
        {"no database", "garbage.db", "文件已损坏，或不是数据库文件",
         "the file is damaged or is no database"},
        {"no folder", "no-such-dir/demodb.db", "无法打开文件（文件夹不存在或没有访问权限）",
         "the file cannot be opened (its folder is missing or not accessible)"},
    };
    std::filesystem::remove("locked.db");
    ASSERT_TRUE(RoomDatabase(sink_, "locked.db").Save({}));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open("locked.db", &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    WriteFile("garbage.db", std::string(4096, 'x'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        std::string english;
        EXPECT_FALSE(RoomDatabase(sink_, c.path).Save({Room("r", "127.0.0.1")}, &text, &english));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(english, c.english);
        // The English reason is optional.
        text.clear();
        EXPECT_FALSE(RoomDatabase(sink_, c.path).Save({Room("r", "127.0.0.1")}, &text));
        EXPECT_EQ(text, c.text);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(sink_.messages.empty());
}

}  // namespace
}  // namespace varna
