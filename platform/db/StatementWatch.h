#pragma once
// Watches the statements of every connection opened after it is set (tests and benchmarks count
// what a window runs): statement is called when a statement starts, with its text and parameters
// filled in; row for every row it returns. Empty functions switch watching off for connections
// opened later.
#include <QString>

#include <functional>

struct sqlite3_stmt;

namespace platform::db {

struct StatementWatch {
    std::function<void(sqlite3_stmt *stmt, const QString &sql)> statement;
    std::function<void(sqlite3_stmt *stmt)> row;
};
void setStatementWatch(const StatementWatch &watch);

} // namespace platform::db
