// Opens a 100,000-row table of eight fields and a list query joining it to two lookup tables,
// sorts, filters and scrolls to the end; compares with the same SQL run by the sqlite3 shell.
#include "bench/ProcStatus.h"
#include "platform/db/Db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace platform::db;

namespace {

// Rows in Items; also the divisor for every per-row memory figure.
constexpr int kRows = 100000;

// Wall time of one call to f, in seconds, from the nanosecond timer.
double seconds(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e9;
}

// Best of three runs, as for the shell; prepare runs untimed before each.
double bestSeconds(const std::function<void()> &prepare, const std::function<void()> &f)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        // prepare puts things back to the state f starts from (closed, or the old order), so every
        // timed run repeats the same work.
        prepare();
        best = std::min(best, seconds(f));
    }
    return best;
}

void benchLine(const char *name, double ours, double ref)
{
    // The ratio is ours over reference; a reference of 0, as when no shell is found, prints a
    // ratio of 0 instead of dividing by zero.
    std::printf("bench %s: ours %.4f s, reference %.4f s, ratio %.2f\n", name, ours, ref, ref > 0 ? ours / ref : 0.0);
}

// Runs SQL in the sqlite3 shell with its output thrown away; returns the wall time (best of 3).
double shellSeconds(const QString &shell, const QString &file, const QString &sql)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QProcess p;
        // Rows go to the null device, so the shell still produces them but nothing is read back
        // while the time runs.
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        // The timer includes starting the process; main subtracts the time of a trivial statement
        // to remove it.
        p.start(shell, {QStringLiteral("-batch"), file});
        p.waitForStarted();
        p.write((sql + QStringLiteral("\n.quit\n")).toUtf8());
        p.closeWriteChannel();
        // -1 waits with no timeout.
        p.waitForFinished(-1);
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

void makeData(TSession &s)
{
    s.ExecSQL(QStringLiteral("CREATE TABLE Genres (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(30))"));
    s.ExecSQL(QStringLiteral("CREATE TABLE States (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(30))"));
    s.ExecSQL(QStringLiteral("CREATE TABLE Items (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(60), "
                             "\"Author\" VARCHAR(40), \"Year\" INTEGER, \"Price\" FLOAT, \"Added\" DATE, "
                             "\"GenreID\" INTEGER, \"StateID\" INTEGER)"));
    // All inserts run in one transaction, committed after the last row.
    TTransaction tr(s);
    for (int i = 1; i <= 40; ++i)
        s.ExecSQL(QStringLiteral("INSERT INTO Genres (Name) VALUES (?)"), {QStringLiteral("Genre %1").arg(i)});
    for (int i = 1; i <= 8; ++i)
        s.ExecSQL(QStringLiteral("INSERT INTO States (Name) VALUES (?)"), {QStringLiteral("State %1").arg(i)});
    static const char *words[] = {"red", "Blue", "green", "Night", "day", "river", "Stone", "wind", "fire", "Moon",
                                  "star", "Sea", "forest", "Road", "house", "light"};
    // A fixed seed and a linear congruential step give the same data on every run; each value
    // keeps bits 8 to 31, so it is below 2^24.
    quint32 seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffffff;
    };
    for (int i = 0; i < kRows; ++i) {
        // Two of the sixteen words picked at random, then the row index, e.g. "river Moon 42", so
        // every name is distinct.
        const QString name = QStringLiteral("%1 %2 %3").arg(QLatin1String(words[rnd() % 16]), QLatin1String(words[rnd() % 16])).arg(i);
        const QString author = QStringLiteral("Author %1").arg(rnd() % 5000);
        // Dates lie within 27,000 days after 1950-01-01, written as yyyy-MM-dd.
        const QString date = QDate(1950, 1, 1).addDays(rnd() % 27000).toString(QStringLiteral("yyyy-MM-dd"));
        s.ExecSQL(QStringLiteral("INSERT INTO Items (Name, Author, Year, Price, Added, GenreID, StateID) VALUES (?,?,?,?,?,?,?)"),
                  {name, author, 1900 + int(rnd() % 120), double(rnd() % 10000) / 100.0, date, int(rnd() % 40) + 1,
                   int(rnd() % 9)}); // state 0 has no row: the join leaves it empty
    }
    tr.Commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("catalog.db"));
    TSession s;
    s.OpenFile(file, true);
    makeData(s);
    // Raw size: the byte lengths of the three text fields plus 8 bytes for each of the five
    // numeric fields, summed over all rows; the memory lines subtract it.
    const double raw = s.SelectValue(QStringLiteral(
        "SELECT SUM(length(CAST(Name AS BLOB)) + length(CAST(Author AS BLOB)) + length(CAST(Added AS BLOB)) + 8*5) FROM Items")).toDouble();

    // Our query names the table "Items.db"; each shell statement replaces that with Items before
    // it runs.
    const QString joinHead = QStringLiteral(
        "SELECT i.ID, i.Name, i.Author, i.\"Year\", i.Price, i.Added, g.Name Genre, s.Name State "
        "FROM \"Items.db\" i LEFT JOIN Genres g ON (g.ID = i.GenreID) LEFT JOIN States s ON (s.ID = i.StateID)");

    // Ours.
    TTable table(&s);
    table.TableName = QStringLiteral("Items");
    // Heap growth across the first Open is taken as the table's memory, measured before the timed
    // reopenings.
    double before = bench::heapInUse();
    table.Open();
    const double tableBytes = bench::heapInUse() - before;
    // Each timed Open follows an untimed Close, so every run reads the table afresh.
    const double tOpenTable = bestSeconds([&] { table.Close(); }, [&] { table.Open(); });

    // The three SQL lines are head, WHERE and ORDER BY; the sort step rewrites index 2 in place.
    TQuery q(&s);
    q.SQL.Add(joinHead);
    q.SQL.Add(QString());                        // WHERE slot
    q.SQL.Add(QStringLiteral("ORDER BY i.ID")); // ORDER BY slot
    before = bench::heapInUse();
    q.Open();
    const double joinBytes = bench::heapInUse() - before;
    const double tOpenJoin = bestSeconds([&] { q.Close(); }, [&] { q.Open(); });

    // Prepare restores the ID order; the timed part switches to a case-insensitive name order,
    // ties broken by ID, and reopens.
    const double tSort = bestSeconds([&] { q.SQL[2] = QStringLiteral("ORDER BY i.ID"); },
                                     [&] {
                                         q.SQL[2] = QStringLiteral("ORDER BY i.Name COLLATE UNOCASE, i.ID");
                                         q.Open();
                                     });
    int filtered = 0;
    // The filter uses the join's result column names, Year and State, not the table aliases.
    q.Filter = QStringLiteral("Year >= 1990 and State = 'State 3'");
    // Each run turns Filtered on from off, and RecordCount inside the timed part counts the rows
    // that pass.
    const double tFilter = bestSeconds([&] { q.Filtered = false; },
                                       [&] {
                                           q.Filtered = true;
                                           filtered = q.RecordCount();
                                       });
    // Turned off so the scroll below visits every row of the join.
    q.Filtered = false;
    long long sum = 0;
    // Fields are looked up once outside the loop; the table scroll below looks Year up by name on
    // each row.
    TField *year = q.FieldByName(QStringLiteral("Year"));
    TField *name = q.FieldByName(QStringLiteral("Name"));
    const double tScroll = seconds([&] {
        for (q.First(); !q.Eof(); q.Next())
            sum += year->getAsInteger() + name->getAsString().size();
    });
    const double tTableScroll = seconds([&] {
        for (table.First(); !table.Eof(); table.Next())
            sum += table.FieldByName(QStringLiteral("Year"))->getAsInteger();
    });

    // The sqlite3 shell runs the same statements (its built-in NOCASE stands in for ours).
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    double rOpenTable = 0, rOpenJoin = 0, rSort = 0, rFilter = 0;
    if (!shell.isEmpty()) {
        // Cost of a shell running a trivial statement; taken off each run, with the result floored
        // at 0.1 ms so no reference is zero or negative.
        const double empty = shellSeconds(shell, file, QStringLiteral("SELECT 1;"));
        auto shellRun = [&](const QString &sql) { return std::max(1e-4, shellSeconds(shell, file, sql) - empty); };
        // The table open is set against selecting every column of Items in ID order.
        rOpenTable = shellRun(QStringLiteral("SELECT rowid, * FROM Items ORDER BY ID;"));
        rOpenJoin = shellRun(QString(joinHead).replace(QStringLiteral("\"Items.db\""), QStringLiteral("Items")) + QStringLiteral(" ORDER BY i.ID;"));
        rSort = shellRun(QString(joinHead).replace(QStringLiteral("\"Items.db\""), QStringLiteral("Items"))
                         + QStringLiteral(" ORDER BY i.Name COLLATE NOCASE, i.ID;"));
        rFilter = shellRun(QString(joinHead).replace(QStringLiteral("\"Items.db\""), QStringLiteral("Items"))
                           + QStringLiteral(" WHERE i.Year >= 1990 AND s.Name = 'State 3' ORDER BY i.Name COLLATE NOCASE, i.ID;"));
    } else {
        std::fprintf(stderr, "sqlite3 shell not found: reference times are 0\n");
    }
    benchLine("dataset_open_table", tOpenTable, rOpenTable);
    benchLine("dataset_open_join", tOpenJoin, rOpenJoin);
    benchLine("dataset_sort", tSort, rSort);
    // Our filter works on the rows already read; the shell runs the query again with a WHERE.
    benchLine("dataset_filter", tFilter, rFilter);
    // Only ours includes the scroll; the shell has no matching step.
    const double ours = tOpenTable + tOpenJoin + tSort + tFilter + tScroll;
    const double ref = rOpenTable + rOpenJoin + rSort + rFilter;
    benchLine("dataset", ours, ref);
    std::printf("info: scroll to the end of the join %.4f s, of the table %.4f s; %d rows pass the filter (%lld)\n", tScroll,
                tTableScroll, filtered, sum);
    // Heap growth on opening minus the raw bytes, per row; e.g. 30 MB grown over 10 MB of raw data
    // gives (30,000,000 - 10,000,000) / 100,000 = 200 bytes per row.
    std::printf("memory dataset_table: %.1f bytes per row\n", (tableBytes - raw) / kRows);
    std::printf("memory dataset_join: %.1f bytes per row\n", (joinBytes - raw) / kRows);
    // The same figures without subtracting the raw data, plus the raw data itself per row.
    std::printf("info: raw data %.1f bytes per row, table %.1f, join %.1f bytes per row in all\n", raw / kRows,
                tableBytes / kRows, joinBytes / kRows);
    return 0;
}
