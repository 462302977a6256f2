#pragma once
// Watches the statements of every connection opened after it is set (tests and benchmarks count
// what a window runs): statement is called when a statement starts, with its text and parameters
// filled in, on the thread that starts it, one call at a time. An empty function switches
// watching off for connections opened later.
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct sqlite3_stmt;

namespace platform::db {

struct StatementWatch {
    std::function<void(sqlite3_stmt *stmt, const QString &sql)> statement;
};
void setStatementWatch(const StatementWatch &watch);

// Rows the connection has inserted, updated or deleted since it was opened: a window that
// changed nothing need not read anything again.
qint64 rowsChanged(const QSqlDatabase &db);

} // namespace platform::db
