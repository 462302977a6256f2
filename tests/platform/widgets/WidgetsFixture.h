/*
 * Builds a temporary SQLite-style catalogue for the data-aware control tests. It has a books table
 * with five fixed rows and a states lookup with two rows. Both tables are opened through one
 * session and each is wired to its own data source. Members are destroyed in reverse order of
 * declaration: the data sources go first, then the tables, then the session, and the temporary
 * directory holding the file is removed last. installUi resets a scripted UI service so each test
 * starts with no queued answers or recorded requests.
 */
#pragma once
// A small catalogue for the data-aware control tests: books with a state lookup.
#include "platform/core/UiService.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QTemporaryDir>

#include <memory>

namespace wtest {

using namespace platform::db;

struct Books {
    // Declared first, so the database file's directory exists before the session opens it and is
    // removed only after everything else is destroyed.
    QTemporaryDir dir;
    std::unique_ptr<TSession> session;
    std::unique_ptr<TTable> books;
    std::unique_ptr<TTable> states;
    TDataSource dsBooks;
    TDataSource dsStates;

    Books()
    {
        session = std::make_unique<TSession>();
        session->OpenFile(dir.filePath(QStringLiteral("catalog.db")), true);
        session->ExecSQL(QStringLiteral(
            "CREATE TABLE books (ID INTEGER PRIMARY KEY AUTOINCREMENT, Title VARCHAR(40), "
            "Author VARCHAR(30), PubYear INTEGER, DateReturn DATE, LColor INTEGER, Lent BOOLEAN, "
            "StateID INTEGER, Done VARCHAR(5), Image GRAPHIC)"));
        session->ExecSQL(QStringLiteral(
            "CREATE TABLE states (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(30))"));
        const QDate today = QDate::currentDate();
        // The values follow the INSERT column order: Title, Author, PubYear, DateReturn, LColor,
        // Lent, StateID. Done and Image are left null in every row. The due dates are set relative
        // to today, so row 2 is always overdue by one day and row 3 is due tomorrow.
        const QVariantList rows[] = {
            {QStringLiteral("Война и мир"), QStringLiteral("Толстой"), 1869, QVariant(), QVariant(), 0, 1},
            {QStringLiteral("Анна Каренина"), QStringLiteral("Толстой"), 1877,
             today.addDays(-1).toString(Qt::ISODate), 0x00FF00, 1, 2},
            {QStringLiteral("Вишнёвый сад"), QStringLiteral("Чехов"), 1904,
             today.addDays(1).toString(Qt::ISODate), 0xFFFF00, 1, 2},
            {QStringLiteral("Бесы"), QStringLiteral("Достоевский"), 1872, QVariant(), 0x0000FF, 0, 1},
            {QStringLiteral("воскресение"), QStringLiteral("Толстой"), 1899, QVariant(), QVariant(), 0, 1},
        };
        for (const QVariantList &r : rows)
            session->ExecSQL(QStringLiteral("INSERT INTO books (Title, Author, PubYear, DateReturn, LColor, "
                                            "Lent, StateID) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             r);
        // The states get IDs 1 and 2 in insertion order, and the books' StateID values rely on
        // that order.
        session->ExecSQL(QStringLiteral("INSERT INTO states (Name) VALUES (?)"), {QStringLiteral("Дома")});
        session->ExecSQL(QStringLiteral("INSERT INTO states (Name) VALUES (?)"), {QStringLiteral("Выдана")});

        states = std::make_unique<TTable>(session.get());
        states->TableName = QStringLiteral("states");
        states->Open();
        dsStates.SetDataSet(states.get());

        books = std::make_unique<TTable>(session.get());
        books->TableName = QStringLiteral("books");
        books->Open();
        dsBooks.SetDataSet(books.get());
    }

    // Reads straight through the session, bypassing the datasets' buffers, so tests see what was
    // actually written to the table.
    QVariant stored(const QString &sql, const QVariantList &params = {})
    {
        return session->SelectValue(sql, params);
    }
};

// Installs a fresh scripted UI service for one test function.
inline void installUi(platform::ScriptedUiService &ui)
{
    // The answers and the handler are cleared after installation, so nothing queued by an earlier
    // test function can answer a question in this one.
    platform::setUi(&ui);
    ui.requests.clear();
    ui.answers.clear();
    ui.handler = nullptr;
}

} // namespace wtest
