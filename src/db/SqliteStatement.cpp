/*
 * Wraps one prepared SQLite statement: bind parameters, step through rows, read columns, then
 * reset for the next run. A statement that failed to prepare is held as a null pointer, which
 * turns binds into false, Step into Invalid and Reset into a no-op. The column readers have no
 * such check and need a Step that has just returned Row.
 */
#include "db/SqliteStatement.h"

#include <sqlite3.h>

#include "db/SqliteConnection.h"

namespace varna {

void SqliteValueFree::operator()(sqlite3_value* value) const {
    sqlite3_value_free(value);
}

// Failure is not reported from here: the caller asks IsValid, and the reason stays on the
// connection. Only the first statement in sql is compiled, because the tail pointer is not
// requested.
SqliteStatement::SqliteStatement(SqliteConnection& connection, const char* sql) {
    if (connection.Handle() == nullptr) return;
    if (sqlite3_prepare_v2(connection.Handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
}

bool SqliteStatement::BindInt64(int index, std::int64_t value) {
    return stmt_ != nullptr && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so the view need not
// outlive it.
bool SqliteStatement::BindText(int index, std::string_view text) {
    return stmt_ != nullptr && sqlite3_bind_text64(stmt_, index, text.data(), text.size(),
                                                   SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool SqliteStatement::BindBlob(int index, std::string_view bytes) {
    // A null pointer would bind NULL: an empty picture is still a BLOB.
    static const char kNothing = 0;
    const char* data = bytes.empty() ? &kNothing : bytes.data();
    return stmt_ != nullptr &&
           sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqliteStatement::BindValue(int index, const SqliteValue& value) {
    return stmt_ != nullptr && value != nullptr &&
           sqlite3_bind_value(stmt_, index, value.get()) == SQLITE_OK;
}

// A busy lock also ends up as Error; the connection's LastErrorCode tells the causes apart.
StepResult SqliteStatement::Step() {
    if (stmt_ == nullptr) return StepResult::Invalid;
    switch (sqlite3_step(stmt_)) {
        case SQLITE_ROW:
            return StepResult::Row;
        case SQLITE_DONE:
            return StepResult::Done;
        default:
            return StepResult::Error;
    }
}

// The reset must come first, since SQLite refuses new bindings on a statement still in progress.
// It keeps the old values, so they are cleared separately and a parameter not bound again is NULL.
void SqliteStatement::Reset() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::int64_t SqliteStatement::ColumnInt64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

// Keeps only the low 32 bits of a larger integer: 4294967297 reads as 1.
int SqliteStatement::ColumnInt(int column) const {
    return sqlite3_column_int(stmt_, column);
}

int SqliteStatement::ColumnType(int column) const {
    return sqlite3_column_type(stmt_, column);
}

// The text is fetched before its length because fetching may convert the value, and the count must
// be that of the converted bytes. Using the count also keeps embedded zero bytes.
std::string SqliteStatement::ColumnText(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column));
}

// SQLite returns a null pointer for an empty BLOB as well as for NULL, so both give an empty
// string; ColumnType tells them apart.
std::string SqliteStatement::ColumnBlob(int column) const {
    const void* bytes = sqlite3_column_blob(stmt_, column);
    if (bytes == nullptr) return {};
    return std::string(static_cast<const char*>(bytes),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

// The value SQLite lends belongs to the current row and is gone after the next step, hence the
// duplicate, which the caller owns.
SqliteValue SqliteStatement::ColumnValue(int column) const {
    return SqliteValue(sqlite3_value_dup(sqlite3_column_value(stmt_, column)));
}

}  // namespace varna
