/*
 * Runs SQL for the volumes. A Statement compiles its SQL when constructed, takes its values
 * through chained binds and hands out rows as step is called, with the columns read between steps.
 * A failure to prepare or step throws nothing: it stays in result_, which callers can turn into a
 * platform error with ErrorOf.
 */
#include "platform/cedb/sqlite.h"

#include <cstring>

namespace device::cedb {

Statement::Statement(sqlite3* connection, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    result_ = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    statement_.reset(statement);
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_.get(), index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so a temporary such as
    // ToUtf8(info.name) may be gone before step runs.
    sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, std::u16string_view text) {
    // An empty text must stay a text (a blob), never become NULL.
    static const char16_t kEmpty = 0;
    sqlite3_bind_blob(statement_.get(), index, text.empty() ? &kEmpty : text.data(),
                      static_cast<int>(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(statement_.get(), index);
    return *this;
}

bool Statement::step() {
    // Without a handle the prepare failed, and result_ still holds its error for the caller.
    if (!statement_) return false;
    result_ = sqlite3_step(statement_.get());
    return result_ == SQLITE_ROW;
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

std::string Statement::text(int column) const {
    const auto* text = sqlite3_column_text(statement_.get(), column);
    return text ? std::string(
                      reinterpret_cast<const char*>(text),
                      static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column)))
                : std::string();
}

std::u16string Statement::text16(int column) const {
    const void* blob = sqlite3_column_blob(statement_.get(), column);
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column));
    // Whole units only: 5 bytes give 2 units. NULL and an empty blob both read as empty text;
    // isNull tells them apart.
    std::u16string text(bytes / sizeof(char16_t), u'\0');
    if (blob && !text.empty()) std::memcpy(text.data(), blob, text.size() * sizeof(char16_t));
    return text;
}

int Execute(sqlite3* connection, const char* sql) {
    // Takes several statements in one string, as kSchema needs, and stops at the first that fails.
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
}

DWORD ErrorOf(int result) {
    // The low byte is the primary code: 526 (SQLITE_CANTOPEN_ISDIR) & 0xFF is 14, SQLITE_CANTOPEN.
    switch (result & 0xFF) {
        case SQLITE_FULL:
            return ERROR_DISK_FULL;
        case SQLITE_NOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return ERROR_INVALID_DATA;
        case SQLITE_CANTOPEN:
            return ERROR_PATH_NOT_FOUND;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

}  // namespace device::cedb
