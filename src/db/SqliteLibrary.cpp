/*
 * Opens the SQLite shared library at run time and fills a set of function pointers from it, once
 * per process. Get builds the one instance on its first call; the constructor opens the library,
 * resolves the names and sets loaded_ last. A caller has to see Loaded() return true before it
 * calls through a pointer, while ErrorText works in either state.
 */
#include "db/SqliteLibrary.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/LibrarySymbol.h"

namespace varna {
namespace {

// The run-time name of the library the package depends on.
constexpr const char* kLibraryName = "libsqlite3.so.0";

}  // namespace

// C++ builds the local static once, even when several threads arrive together. A failed load is
// not tried again: later calls get the same object with Loaded() still false.
const SqliteLibrary& SqliteLibrary::Get() {
    static const SqliteLibrary library;
    return library;
}

SqliteLibrary::SqliteLibrary() {
    // Never closed: a connection closed while the process exits may still
    // call into it.
    void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the library's own references during dlopen, so a broken installation ends
    // here with a null handle instead of failing at some later call.
    if (handle == nullptr) {
        std::fprintf(stderr, "varna: cannot load %s: %s\n", kLibraryName, ::dlerror());
        return;
    }
    // The chain stops at the first name that fails, and the pointers after it stay null: without
    // sqlite3_value_dup, value_free, bind_value and db_config are not even looked up.
    const bool complete = ResolveSymbol(handle, "sqlite3_open_v2", open_v2) &&
                          ResolveSymbol(handle, "sqlite3_close_v2", close_v2) &&
                          ResolveSymbol(handle, "sqlite3_exec", exec) &&
                          ResolveSymbol(handle, "sqlite3_errcode", errcode) &&
                          ResolveSymbol(handle, "sqlite3_errstr", errstr) &&
                          ResolveSymbol(handle, "sqlite3_get_autocommit", get_autocommit) &&
                          ResolveSymbol(handle, "sqlite3_prepare_v2", prepare_v2) &&
                          ResolveSymbol(handle, "sqlite3_finalize", finalize) &&
                          ResolveSymbol(handle, "sqlite3_bind_int64", bind_int64) &&
                          ResolveSymbol(handle, "sqlite3_bind_text64", bind_text64) &&
                          ResolveSymbol(handle, "sqlite3_step", step) &&
                          ResolveSymbol(handle, "sqlite3_reset", reset) &&
                          ResolveSymbol(handle, "sqlite3_clear_bindings", clear_bindings) &&
                          ResolveSymbol(handle, "sqlite3_column_int64", column_int64) &&
                          ResolveSymbol(handle, "sqlite3_column_int", column_int) &&
                          ResolveSymbol(handle, "sqlite3_column_type", column_type) &&
                          ResolveSymbol(handle, "sqlite3_column_text", column_text) &&
                          ResolveSymbol(handle, "sqlite3_column_bytes", column_bytes) &&
                          ResolveSymbol(handle, "sqlite3_busy_timeout", busy_timeout) &&
                          ResolveSymbol(handle, "sqlite3_column_value", column_value) &&
                          ResolveSymbol(handle, "sqlite3_value_dup", value_dup) &&
                          ResolveSymbol(handle, "sqlite3_value_free", value_free) &&
                          ResolveSymbol(handle, "sqlite3_bind_value", bind_value) &&
                          ResolveSymbol(handle, "sqlite3_db_config", db_config);
    // An older library than the one built against: the tool goes on without
    // its rooms file, as it would with the library missing.
    if (!complete) {
        std::fprintf(stderr, "varna: %s lacks a function the tool uses\n", kLibraryName);
        return;
    }
    // Both early returns leave this false, even if some pointers were already filled.
    loaded_ = true;
}

// errstr may be null until loaded_ is set, so the fixed text stands in and the code is ignored.
const char* SqliteLibrary::ErrorText(int code) const {
    return loaded_ ? errstr(code) : "the SQLite library (libsqlite3.so.0) could not be loaded";
}

}  // namespace varna
