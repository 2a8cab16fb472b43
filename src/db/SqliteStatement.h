#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace varna {

class SqliteConnection;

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
    StepResult Step();
    // Ready to run again with new bindings.
    void Reset();

    std::int64_t ColumnInt64(int column) const;
    int ColumnInt(int column) const;
    std::string ColumnText(int column) const;  // empty for NULL
    // SQLite's storage class of the column's value (SQLITE_INTEGER, ...).
    int ColumnType(int column) const;

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace varna
