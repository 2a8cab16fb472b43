#pragma once

#include <string>

struct sqlite3;

namespace varna {

// Owns one open SQLite handle; closes it when destroyed.
class SqliteConnection {
  public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Both opens wait a few seconds for another client's lock before a
    // statement fails as busy.
    // Opens the file for reading and writing, creating it when missing.
    bool Open(const std::string& path);
    // Opens an existing file for reading only: nothing is created or written.
    bool OpenReadOnly(const std::string& path);
    void Close();
    // Runs SQL that returns no rows.
    bool Exec(const char* sql);
    // True between BEGIN and COMMIT/ROLLBACK, also false after SQLite rolled
    // a transaction back on its own (an error or RAISE(ROLLBACK)).
    bool InTransaction() const;
    // SQLite's result code of the last failed call on this handle (the
    // primary code: SQLITE_BUSY, SQLITE_READONLY, ...); the open's own code
    // when the handle could not be opened.
    int LastErrorCode() const;

    sqlite3* Handle() const { return db_; }

  private:
    bool OpenWith(const std::string& path, int flags);

    sqlite3* db_ = nullptr;
    int openCode_ = 0;
};

}  // namespace varna
