// Writes arbitrary rows into the two tables of a scratch database file, with
// any storage class in any column (as another program or a hand edit may have
// left them), then loads the file as the window does. Nothing may crash, and
// rooms that each have an address of their own must come back unchanged after
// a save and a second load: what the tool writes, it reads back as written.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "db/RoomDatabase.h"
#include "platform/MessageSink.h"

namespace {

using namespace varna;

struct NoMessages : MessageSink {
    void ShowMessage(std::string_view, std::string_view) override {}
};

// Takes typed values off the front of the input; zeros once it runs out.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return size_ == 0; }
    std::uint8_t Byte() {
        if (size_ == 0) return 0;
        --size_;
        return *data_++;
    }
    std::uint64_t Bits(int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | Byte();
        return value;
    }
    std::string Bytes() {
        const std::size_t length = std::min<std::size_t>(Byte(), size_);
        std::string out(reinterpret_cast<const char*>(data_), length);
        data_ += length;
        size_ -= length;
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Binds one value whose storage class the input chooses. Small numbers are
// the likeliest to make a unit row name a stored room's address.
void BindValue(sqlite3_stmt* insert, int column, Input& in) {
    switch (in.Byte() % 7) {
        case 0:
            sqlite3_bind_null(insert, column);
            break;
        case 1:
            sqlite3_bind_int64(insert, column, static_cast<std::int8_t>(in.Byte()));
            break;
        case 2:
            sqlite3_bind_int64(insert, column, static_cast<std::int32_t>(in.Bits(4)));
            break;
        case 3:
            sqlite3_bind_int64(insert, column, static_cast<std::int64_t>(in.Bits(8)));
            break;
        case 4: {
            const std::uint64_t bits = in.Bits(8);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            sqlite3_bind_double(insert, column, value);
            break;
        }
        case 5: {
            // Text need not be valid UTF-8: SQLite stores whatever it is given.
            const std::string text = in.Bytes();
            sqlite3_bind_text(insert, column, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
            break;
        }
        default: {
            const std::string blob = in.Bytes();
            sqlite3_bind_blob(insert, column, blob.data(), static_cast<int>(blob.size()),
                              SQLITE_TRANSIENT);
            break;
        }
    }
}

// The file as the tool creates it, holding the input's rows. Rows a NOT NULL
// column refuses are left out, as they would be for any writer.
bool WriteRows(const std::string& path, Input& in) {
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok = sqlite3_exec(db,
                           "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                           "create table host(name text,IP integer NOT NULL);"
                           "create table Unit(IP integer NOT NULL,name text,ID integer NOT "
                           "NULL,x integer,y integer,type integer);"
                           "BEGIN",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* host = nullptr;
    sqlite3_stmt* unit = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO host VALUES (?1, ?2)", -1, &host, nullptr) ==
                   SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Unit VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &unit,
                                  nullptr) == SQLITE_OK;
    while (ok && !in.Empty()) {
        sqlite3_stmt* row = in.Byte() % 2 == 0 ? host : unit;
        const int columns = sqlite3_bind_parameter_count(row);
        for (int column = 1; column <= columns; ++column) BindValue(row, column, in);
        sqlite3_step(row);
        sqlite3_reset(row);
        sqlite3_clear_bindings(row);
    }
    sqlite3_finalize(host);
    sqlite3_finalize(unit);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

std::vector<StoredRoom> Load(RoomDatabase& database) {
    std::vector<StoredRoom> rooms;
    if (!database.Load([&](StoredRoom&& room) { rooms.push_back(std::move(room)); })) {
        __builtin_trap();  // the file was just written: it must open
    }
    return rooms;
}

bool AddressesOwn(const std::vector<StoredRoom>& rooms) {
    std::unordered_set<std::uint32_t> seen;
    for (const StoredRoom& room : rooms) {
        if (!seen.insert(room.ip).second) return false;
    }
    return true;
}

// One scratch file per fuzzing process, in memory where the system has it.
std::string ScratchPath() {
    const std::filesystem::path dir = std::filesystem::is_directory("/dev/shm")
                                          ? "/dev/shm"
                                          : std::filesystem::temp_directory_path();
    return (dir / ("varna-fuzz-rows-" + std::to_string(getpid()) + ".db")).string();
}

// Kept until after the exit handler that removes the file has run.
const std::string& Path() {
    static const std::string* const path = [] {
        const auto* p = new std::string(ScratchPath());
        std::atexit([] { std::filesystem::remove(Path()); });
        return p;
    }();
    return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    if (!WriteRows(Path(), in)) return 0;
    NoMessages messages;
    RoomDatabase database(messages, Path());
    const std::vector<StoredRoom> first = Load(database);
    // Rooms sharing an address are merged by the room list before any save;
    // the file alone cannot be expected to round-trip them.
    if (!AddressesOwn(first)) return 0;
    if (!database.Save(first)) __builtin_trap();
    if (Load(database) != first) __builtin_trap();
    return 0;
}
