#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3_stmt;
struct sqlite3_value;

namespace varna {

class SqliteConnection;

struct SqliteValueFree {
    void operator()(sqlite3_value* value) const;
};
// A copy of one stored value, its bytes and storage class as they were,
// owned past the row it came from.
using SqliteValue = std::unique_ptr<sqlite3_value, SqliteValueFree>;

enum class StepResult { Invalid = 0, Row, Done, Error };

// Owns one prepared statement; finalizes it when destroyed. Parameter
// indexes start at 1, column indexes at 0, as in SQLite.
class SqliteStatement {
  public:
    SqliteStatement(SqliteConnection& connection, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool IsValid() const { return stmt_ != nullptr; }

    bool BindInt64(int index, std::int64_t value);
    bool BindText(int index, std::string_view text);
    // The bytes as a BLOB (an empty one for empty bytes, never NULL).
    bool BindBlob(int index, std::string_view bytes);
    // Binds the value as it was stored; false for a null pointer.
    bool BindValue(int index, const SqliteValue& value);
    StepResult Step();
    // Ready to run again with new bindings.
    void Reset();

    std::int64_t ColumnInt64(int column) const;
    int ColumnInt(int column) const;
    std::string ColumnText(int column) const;  // empty for NULL
    // The column's bytes as stored (a BLOB, or text without conversion).
    std::string ColumnBlob(int column) const;
    // SQLite's storage class of the column's value (SQLITE_INTEGER, ...).
    int ColumnType(int column) const;
    // The column's value as stored, before any conversion: take it before
    // ColumnText or ColumnInt64 read the column. Null when out of memory.
    SqliteValue ColumnValue(int column) const;

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace varna
