#pragma once
// What the list benchmarks share: the best of three runs, the same statement timed in the
// sqlite3 shell (its start-up taken off), the result line, the list statement with its condition
// and order and the shell's parameters, and a list reopened as its main window does it.
#include "kit/filter/ListStatement.h"
#include "kit/listwindow/ListReopen.h"
#include "platform/db/Connection.h"
#include "platform/db/Db.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

inline double bestOf3(const std::function<void()> &f)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

// The shell's own wall time for the script (best of three), without its start-up: an empty
// run on the same file is timed the same way and taken off, so the ratio compares work with work.
inline double shellRun(const QString &program, const QString &file, const QString &script)
{
    return bestOf3([&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, {QStringLiteral("-batch"), file});
        p.waitForStarted();
        p.write((QStringLiteral(".output /dev/null\n") + script + QStringLiteral("\n.quit\n")).toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(-1);
    });
}

inline double shell(const QString &program, const QString &file, const QString &script)
{
    const double empty = shellRun(program, file, QStringLiteral("SELECT 1;"));
    return std::max(1e-4, shellRun(program, file, script) - empty);
}

inline void line(const char *name, double ours, double ref)
{
    std::printf("bench %s: ours %.4f s, reference %.4f s, ratio %.2f\n", name, ours, ref, ref > 0 ? ours / ref : 0.0);
    std::fflush(stdout);
}

// The shell has no dictionary collation and no dictionary list: its built-in NOCASE and
// group_concat(DISTINCT) stand in for ours.
inline QString shellCollation(QString sql)
{
    sql.replace(QLatin1String(platform::db::kDictionaryListFunction) + QLatin1Char('('),
                QStringLiteral("group_concat(DISTINCT "));
    return sql.replace(QStringLiteral("COLLATE ") + QLatin1String(platform::db::kNoCaseCollation),
                       QStringLiteral("COLLATE NOCASE"));
}

// The shell's parameters and the whole statement.
inline QString shellScript(const kit::TListStatement &statement, const kit::TSqlPart &where, const QString &order)
{
    QString script;
    for (int i = 0; i < where.Params.size(); ++i)
        script += QStringLiteral(".parameter set :f%1 '%2'\n").arg(i + 1).arg(where.Params[i].toString());
    return script + shellCollation(statement.Filled(where, order).join(QLatin1Char('\n'))) + QStringLiteral(";");
}

// A catalogue's list query, reopened as the main window reopens it and timed beside the shell.
struct ListBench {
    QString program;                                                     // the sqlite3 shell
    QString file;                                                        // the catalogue's database
    platform::db::TQuery *query;
    kit::TListStatement statement;
    platform::db::TDataSource *source; // the list's data source, parked while it reopens
    QString key;                       // the field its details follow

    void reopen(const kit::TSqlPart &where, const QString &order)
    {
        kit::ReopenParked(*source, *query, key, [&] {
            query->Close();
            statement.Put(*query, where, &order);
            query->Open();
        });
        query->Last();
    }
    // Prints the result line; returns the rows listed.
    int measure(const char *name, const kit::TSqlPart &where, const QString &order)
    {
        int rows = 0;
        const double ours = bestOf3([&] {
            reopen(where, order);
            rows = query->RecordCount();
        });
        line(name, ours, shell(program, file, shellScript(statement, where, order)));
        return rows;
    }
};

} // namespace bench
