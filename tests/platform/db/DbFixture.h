#pragma once
// Small SQLite fixtures for the dataset tests.
#include "platform/db/Db.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

namespace dbtest {

using namespace platform::db;

// A database file in a temporary folder with a session open on it.
struct Fixture {
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<TSession> session;

    explicit Fixture(const QStringList &ddl = {})
    {
        file = dir.filePath(QStringLiteral("catalog.db"));
        session = std::make_unique<TSession>();
        session->OpenFile(file, true);
        for (const QString &s : ddl)
            session->ExecSQL(s);
    }
    void exec(const QString &sql, const QVariantList &params = {}) { session->ExecSQL(sql, params); }
    QVariant value(const QString &sql, const QVariantList &params = {}) { return session->SelectValue(sql, params); }
};

// The SQL function slow(x) on the session's connection: x, after a pause of two milliseconds. A
// list that reads it takes several slices to read a few dozen rows, since a slice ends after
// fewer than ten of them.
inline void addSlowFunction(TSession &session)
{
    sqlite3_create_function_v2(
        session.handle(), "slow", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context *c, int, sqlite3_value **v) {
            QThread::usleep(2000);
            sqlite3_result_value(c, v[0]);
        },
        nullptr, nullptr, nullptr);
}

// Counts the notifications a link receives.
class CountingLink : public TDataLink {
public:
    int active = 0, changed = 0, scrolled = 0, record = 0, editing = 0, state = 0, layout = 0;
    QStringList recordFields;

protected:
    void ActiveChanged() override { ++active; }
    void DataSetChanged() override { ++changed; }
    void DataSetScrolled(int) override { ++scrolled; }
    void RecordChanged(TField *f) override
    {
        ++record;
        recordFields << (f ? f->FieldName() : QString());
    }
    void EditingChanged() override { ++editing; }
    void StateChanged() override { ++state; }
    void LayoutChanged() override { ++layout; }
};

// A table with a data source and a counting link on it (not yet open).
struct Watched {
    TTable table;
    TDataSource source;
    CountingLink link;
    Watched(TSession *session, const QString &tableName) : table(session)
    {
        table.TableName = tableName;
        source.SetDataSet(&table);
        link.SetDataSource(&source);
    }
};

// The values of one field over every visible record, from the first.
inline QStringList column(TDataSet &ds, const QString &field)
{
    QStringList out;
    ds.DisableControls();
    const TBookmark bm = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(field)->getAsString();
    if (bm.valid && ds.BookmarkValid(bm))
        ds.GotoBookmark(bm);
    ds.EnableControls();
    return out;
}

} // namespace dbtest
