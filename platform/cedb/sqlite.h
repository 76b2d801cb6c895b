// A thin RAII layer over SQLite for the volumes.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace device::cedb {

struct CloseConnection {
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

// One prepared statement; binds count from 1 and columns from 0.
class Statement {
public:
    Statement(sqlite3* connection, const char* sql);
    bool prepared() const { return statement_ != nullptr; }
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::u16string_view text);  // as a blob of UTF-16 units
    Statement& bindNull(int index);
    // True while a row is there; then result() is SQLITE_ROW, else the outcome.
    bool step();
    int result() const { return result_; }
    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::u16string text16(int column) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
    int result_ = SQLITE_OK;
};

// Runs statements without results; answers SQLite's result code.
int Execute(sqlite3* connection, const char* sql);

// The platform's error for a SQLite result.
DWORD ErrorOf(int result);

}  // namespace device::cedb
