#include "db/SqliteStatement.h"

#include "db/SqliteConnection.h"
#include "db/SqliteLibrary.h"

namespace varna {

void SqliteValueFree::operator()(sqlite3_value* value) const {
    SqliteLibrary::Get().value_free(value);
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, const char* sql) {
    if (connection.Handle() == nullptr) return;
    if (SqliteLibrary::Get().prepare_v2(connection.Handle(), sql, -1, &stmt_, nullptr) !=
        SQLITE_OK) {
        SqliteLibrary::Get().finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    if (stmt_ != nullptr) SqliteLibrary::Get().finalize(stmt_);
}

bool SqliteStatement::BindInt64(int index, std::int64_t value) {
    return stmt_ != nullptr && SqliteLibrary::Get().bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool SqliteStatement::BindText(int index, std::string_view text) {
    return stmt_ != nullptr &&
           SqliteLibrary::Get().bind_text64(stmt_, index, text.data(), text.size(),
                                            SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool SqliteStatement::BindValue(int index, const SqliteValue& value) {
    return stmt_ != nullptr && value != nullptr &&
           SqliteLibrary::Get().bind_value(stmt_, index, value.get()) == SQLITE_OK;
}

StepResult SqliteStatement::Step() {
    if (stmt_ == nullptr) return StepResult::Invalid;
    switch (SqliteLibrary::Get().step(stmt_)) {
        case SQLITE_ROW:
            return StepResult::Row;
        case SQLITE_DONE:
            return StepResult::Done;
        default:
            return StepResult::Error;
    }
}

void SqliteStatement::Reset() {
    if (stmt_ == nullptr) return;
    SqliteLibrary::Get().reset(stmt_);
    SqliteLibrary::Get().clear_bindings(stmt_);
}

std::int64_t SqliteStatement::ColumnInt64(int column) const {
    return SqliteLibrary::Get().column_int64(stmt_, column);
}

int SqliteStatement::ColumnInt(int column) const {
    return SqliteLibrary::Get().column_int(stmt_, column);
}

int SqliteStatement::ColumnType(int column) const {
    return SqliteLibrary::Get().column_type(stmt_, column);
}

std::string SqliteStatement::ColumnText(int column) const {
    const unsigned char* text = SqliteLibrary::Get().column_text(stmt_, column);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       SqliteLibrary::Get().column_bytes(stmt_, column));
}

SqliteValue SqliteStatement::ColumnValue(int column) const {
    const SqliteLibrary& sqlite = SqliteLibrary::Get();
    return SqliteValue(sqlite.value_dup(sqlite.column_value(stmt_, column)));
}

}  // namespace varna
