#pragma once

#include <sqlite3.h>

namespace varna {

// libsqlite3, opened at the first use of a database rather than linked: the
// window's first frame reads no database, and loading the library binds its
// 1,600 relocations at once, a third of a millisecond of every start. The
// functions are SQLite's own, called through the pointers.
class SqliteLibrary {
  public:
    // The process's one copy, opened at the first call. Loaded() is false
    // when the library could not be opened; the pointers are not to be used
    // then.
    static const SqliteLibrary& Get();
    bool Loaded() const { return loaded_; }
    // SQLite's text for a result code; says the library is missing without it.
    const char* ErrorText(int code) const;

    decltype(&::sqlite3_open_v2) open_v2 = nullptr;
    decltype(&::sqlite3_close_v2) close_v2 = nullptr;
    decltype(&::sqlite3_exec) exec = nullptr;
    decltype(&::sqlite3_errcode) errcode = nullptr;
    decltype(&::sqlite3_errstr) errstr = nullptr;
    decltype(&::sqlite3_get_autocommit) get_autocommit = nullptr;
    decltype(&::sqlite3_prepare_v2) prepare_v2 = nullptr;
    decltype(&::sqlite3_finalize) finalize = nullptr;
    decltype(&::sqlite3_bind_int64) bind_int64 = nullptr;
    decltype(&::sqlite3_bind_text64) bind_text64 = nullptr;
    decltype(&::sqlite3_step) step = nullptr;
    decltype(&::sqlite3_reset) reset = nullptr;
    decltype(&::sqlite3_clear_bindings) clear_bindings = nullptr;
    decltype(&::sqlite3_column_int64) column_int64 = nullptr;
    decltype(&::sqlite3_column_int) column_int = nullptr;
    decltype(&::sqlite3_column_type) column_type = nullptr;
    decltype(&::sqlite3_column_text) column_text = nullptr;
    decltype(&::sqlite3_column_bytes) column_bytes = nullptr;
    decltype(&::sqlite3_busy_timeout) busy_timeout = nullptr;
    decltype(&::sqlite3_column_value) column_value = nullptr;
    decltype(&::sqlite3_value_dup) value_dup = nullptr;
    decltype(&::sqlite3_value_free) value_free = nullptr;
    decltype(&::sqlite3_bind_value) bind_value = nullptr;
    decltype(&::sqlite3_db_config) db_config = nullptr;

  private:
    SqliteLibrary();
    SqliteLibrary(const SqliteLibrary&) = delete;
    SqliteLibrary& operator=(const SqliteLibrary&) = delete;

    bool loaded_ = false;
};

}  // namespace varna
