#pragma once
// Opening a catalogue's window as the user waits for it (the data module, the window and its
// list, until the list has been painted), beside the floor: the window's own list statement,
// as it ran, stepped by the same SQLite library in this process, every column of every row read.
#include "bench/ShellCompare.h"
#include "platform/db/Connection.h"
#include "platform/db/StatementWatch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace bench {

inline double residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 : 0.0;
}

// The statement run in this process with the connection's functions and collations; every
// column of every row read. Best of three.
inline double inProcessFloor(const QString &file, const QString &sql, qint64 *rowsOut = nullptr)
{
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return 0;
    }
    platform::db::registerFunctions(h);
    const QByteArray text = sql.toUtf8();
    qint64 rows = 0, sink = 0;
    const double t = bestOf3([&] {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(h, text.constData(), int(text.size()), &stmt, nullptr);
        rows = 0;
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER: sink += sqlite3_column_int64(stmt, i); break;
                case SQLITE_FLOAT: sink += qint64(sqlite3_column_double(stmt, i)); break;
                case SQLITE_NULL: break;
                default:
                    sink += sqlite3_column_bytes(stmt, i);
                    sink += *static_cast<const char *>(sqlite3_column_blob(stmt, i));
                    break;
                }
            }
        }
        sqlite3_finalize(stmt);
    });
    sqlite3_close(h);
    if (rowsOut)
        *rowsOut = rows + (sink == -1 ? 1 : 0);
    return t;
}

// Notes the first paint of a list.
class ListPainted : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->parent() && qobject_cast<QAbstractItemView *>(o->parent()))
            painted = true;
        return false;
    }
};

struct WindowOpenResult {
    double seconds = 1e9;   // best of three unwatched openings
    double grownBytes = 0;  // the most the resident memory grew in one opening
    int listRuns = 0;       // how often the list statement ran in one opening
    QString listSql;        // the list statement as it ran, parameters filled in
};

// Opens and closes the window four times, the first one watched; listMarker is a piece of text only the list
// statement holds.
inline WindowOpenResult timeWindowOpen(const std::function<void()> &open, const std::function<void()> &close,
                                       const QString &listMarker)
{
    WindowOpenResult r;
    QStringList statements;
    platform::db::StatementWatch w;
    w.statement = [&](sqlite3_stmt *, const QString &sql) {
        if (sql.contains(listMarker, Qt::CaseInsensitive))
            statements << sql;
    };
    for (int i = 0; i < 4; ++i) {
        ListPainted painted;
        qApp->installEventFilter(&painted);
        statements.clear();
        // Watching costs a call per statement: on for the first opening only.
        platform::db::setStatementWatch(i == 0 ? w : platform::db::StatementWatch());
        const double before = residentBytes();
        QElapsedTimer t;
        t.start();
        open();
        while (!painted.painted && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double took = double(t.nsecsElapsed()) / 1e9;
        qApp->removeEventFilter(&painted);
        r.grownBytes = std::max(r.grownBytes, residentBytes() - before);
        if (i == 0) {
            r.listRuns = int(statements.size());
            r.listSql = statements.value(0);
        } else {
            r.seconds = std::min(r.seconds, took);
        }
        close();
        QApplication::processEvents();
    }
    platform::db::setStatementWatch({});
    return r;
}

// Prints the opening beside the floor of its list statement, the list runs and the memory.
inline void reportWindowOpen(const char *name, const WindowOpenResult &r, const QString &file, int records)
{
    qint64 rows = 0;
    const double floor = r.listSql.isEmpty() ? 0 : inProcessFloor(file, r.listSql, &rows);
    line(name, r.seconds, floor);
    std::printf("runs %s: the list statement ran %d time(s) in one opening, %lld rows\n", name, r.listRuns, rows);
    std::printf("memory %s: %.0f bytes per record\n", name, r.grownBytes / records);
    std::fflush(stdout);
}

} // namespace bench
