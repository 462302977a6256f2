#pragma once
// What the user waits for in a catalogue's window, beside its floor:
// - the first click of a session: a fresh process loads the plug-in and launches the window as
//   the launch button does, until its list has been painted with rows;
// - a re-opening: the window closed and launched again in the same process;
// - a sort: a click on a title of the list, until the list has been painted again.
// Each of them also until the window is idle (the "_idle" lines): every row of the list read and
// no event left waiting, which is what the user's next click waits for; and the longest stretch
// the GUI thread spent without handling events between the first paint and idle (the
// "_window_blocked" line).
// The floor is every statement of 1,000 rows or more that the window ran, each stepped once in
// this process by the same SQLite library, with the connection's functions and collations, every
// column of every row read. The work and its floor are timed in alternated rounds; the ratio is
// the median of the rounds' ratios.
#include "bench/CoreSpeeds.h"
#include "bench/ProcStatus.h"
#include "bench/ShellCompare.h"
#include "host/shell/CatalogSlots.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QHash>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sqlite3.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name)
#define RUNNING_ON_VALGRIND 0
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace bench {

constexpr qint64 kFloorRows = 1000;
constexpr int kRounds = 5;

inline double residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 : 0.0;
}

// Every statement a connection of this process starts while recording, each text once, in the
// order first run. A plug-in has its own copy of the dataset layer but shares the SQLite library,
// so every connection is watched from its opening.
struct StatementLog {
    std::atomic<bool> recording{false};
    QStringList statements;
    QHash<QString, int> runs; // how often each text ran
    void start()
    {
        statements.clear();
        runs.clear();
        recording = true;
    }
};

inline StatementLog &statementLog()
{
    static StatementLog log;
    return log;
}

inline int logStatement(unsigned type, void *, void *p, void *)
{
    // A list's statement may start on a thread of its own.
    static std::mutex one;
    const std::lock_guard lock(one);
    StatementLog &log = statementLog();
    if (type != SQLITE_TRACE_STMT || !log.recording)
        return 0;
    char *text = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(p));
    const QString sql = QString::fromUtf8(text ? text : sqlite3_sql(static_cast<sqlite3_stmt *>(p)));
    sqlite3_free(text);
    if (log.runs[sql]++ == 0)
        log.statements << sql;
    return 0;
}

inline int watchConnection(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, logStatement, nullptr);
    return SQLITE_OK;
}

// Connections opened from now on are watched.
inline void watchEveryConnection()
{
    static const bool installed = [] {
        sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(watchConnection));
        return true;
    }();
    Q_UNUSED(installed);
}

// One statement stepped to its end on h, every column of every row read; the rows.
inline qint64 stepAll(sqlite3 *h, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return 0;
    }
    qint64 rows = 0, sink = 0;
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
    return rows + (sink == -1 ? 1 : 0);
}

// The floor: statements stepped on a connection of their own, opened as the dataset layer opens
// its own (no mutex: one thread uses it) but read-only (a statement that would write is no
// floor), timed without the connection's opening. rows receives each one's rows.
inline double stepStatements(const QString &file, const QStringList &statements, QList<qint64> *rows = nullptr)
{
    StatementLog &log = statementLog();
    const bool recording = log.recording;
    log.recording = false;
    sqlite3 *h = nullptr;
    double took = 0;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK) {
        platform::db::registerFunctions(h);
        QElapsedTimer t;
        t.start();
        for (const QString &sql : statements) {
            const qint64 n = stepAll(h, sql);
            if (rows)
                *rows << n;
        }
        took = double(t.nsecsElapsed()) / 1e9;
    }
    sqlite3_close(h);
    log.recording = recording;
    return took;
}

// The statements of 1,000 rows or more among those run.
inline QStringList floorStatements(const QString &file, const QStringList &statements)
{
    QList<qint64> rows;
    stepStatements(file, statements, &rows);
    QStringList out;
    for (int i = 0; i < statements.size(); ++i)
        if (rows.value(i) >= kFloorRows)
            out << statements[i];
    return out;
}

// The statement in this process, best of three (the list benchmarks' floor of one statement).
inline double inProcessFloor(const QString &file, const QString &sql, qint64 *rowsOut = nullptr)
{
    QList<qint64> rows;
    const double t = bestOf3([&] {
        rows.clear();
        stepStatements(file, {sql}, &rows);
    });
    if (rowsOut)
        *rowsOut = rows.value(0);
    return t;
}

// Alternated rounds of the work and its floor; prints the medians and the median of the ratios,
// and, where some rounds began or ended on cores of unequal speed, the median of the others.
struct Rounds {
    std::vector<double> ours, floor;
    std::vector<bool> even; // the cores ran at one speed before and after the round
    void add(double o, double f, bool evenCores = true)
    {
        ours.push_back(o);
        floor.push_back(f);
        even.push_back(evenCores);
    }
    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t m = v.size() / 2;
        return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
    }
    void print(const char *name) const
    {
        std::vector<double> ratios, evenRatios;
        for (size_t i = 0; i < ours.size(); ++i) {
            ratios.push_back(floor[i] > 0 ? ours[i] / floor[i] : 0.0);
            if (even[i])
                evenRatios.push_back(ratios.back());
        }
        std::printf("bench %s: ours %.4f s, floor %.4f s, ratio %.2f (median of %zu alternated rounds)", name,
                    median(ours), median(floor), median(ratios), ours.size());
        if (evenRatios.empty())
            std::printf(" - every round on cores of unequal speed");
        else if (evenRatios.size() < ratios.size())
            std::printf(" - %zu on cores of unequal speed; the others %.2f", ratios.size() - evenRatios.size(),
                        median(evenRatios));
        std::printf("\n");
        // BENCH_EACH: each round as well (a core that ran slow shows as a round apart).
        if (qEnvironmentVariableIsSet("BENCH_EACH"))
            for (size_t i = 0; i < ours.size(); ++i)
                std::printf("  round %zu: ours %.4f floor %.4f ratio %.2f%s\n", i, ours[i], floor[i], ratios[i],
                            even[i] ? "" : " (cores unequal)");
        std::fflush(stdout);
    }
};

// What ran: each statement once, in the order first run, and how often.
struct Ran {
    QStringList statements;
    QHash<QString, int> runs;
    static Ran fromLog() { return {statementLog().statements, statementLog().runs}; }
    int total() const
    {
        int n = 0;
        for (int r : runs)
            n += r;
        return n;
    }
};

inline void printStatements(const char *name, const QString &file, const QStringList &statements,
                            const Ran *ran = nullptr)
{
    QList<qint64> rows;
    stepStatements(file, statements, &rows);
    for (int i = 0; i < statements.size(); ++i)
        std::printf("floor %s: %lld rows, run %d time(s): %s\n", name, rows[i], ran ? ran->runs.value(statements[i]) : 1,
                    qPrintable(statements[i].simplified().left(160)));
    std::fflush(stdout);
}

// The statements a line's floor is made of, and all that ran when BENCH_STATEMENTS is set.
inline void printRuns(const QByteArray &name, const QString &file, const Ran &ran, const QStringList &floor)
{
    std::printf("runs %s: %lld statements run %d times, %lld of %lld rows or more\n", name.constData(),
                qint64(ran.statements.size()), ran.total(), qint64(floor.size()), kFloorRows);
    if (qEnvironmentVariableIsSet("BENCH_STATEMENTS"))
        printStatements((name + " ran").constData(), file, ran.statements, &ran);
    else
        printStatements(name.constData(), file, floor, &ran);
}

// Notes the first paint of the viewport of the list named grid while it holds rows (the paint of
// a title row or of an empty list does not count), and when that paint was done: what runs after
// it (the rest of the rows read) is no longer waited for.
class ListPainted : public QObject {
public:
    explicit ListPainted(const QString &grid) : m_grid(grid) { qApp->installEventFilter(this); }
    ~ListPainted() override { qApp->removeEventFilter(this); }
    bool painted = false;
    double seconds = 0; // from the clock's start until the paint was done
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Paint || m_delivering || painted)
            return false;
        auto *view = qobject_cast<QAbstractItemView *>(o->parent());
        if (!view || o != view->viewport() || view->objectName() != m_grid || !view->model()
            || view->model()->rowCount() == 0)
            return false;
        // The paint is delivered here, inside the paint the window started, to read the clock
        // once it is done.
        m_delivering = true;
        QCoreApplication::sendEvent(o, e);
        m_delivering = false;
        painted = true;
        if (m_clock)
            seconds = double(m_clock->nsecsElapsed()) / 1e9;
        return true;
    }
    // Runs events until the paint has been done; false after a minute without it. The wait
    // sleeps between events as a user's event loop does: a loop that spun would take a core from
    // whatever the window does on threads of its own.
    bool wait(const QElapsedTimer &t)
    {
        m_clock = &t;
        QTimer look; // wakes the wait to look at the clock
        look.start(5);
        while (!painted && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m_clock = nullptr;
        return painted;
    }

private:
    QString m_grid;
    const QElapsedTimer *m_clock = nullptr;
    bool m_delivering = false;
};

inline QWidget *findList(const QString &grid)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == grid && qobject_cast<QAbstractItemView *>(w) && w->isVisible())
            return w;
    return nullptr;
}

// From a list's first paint until the window is idle: the seconds on clock when it was, and the
// longest the GUI thread went meanwhile without handling events (the longest gap between two
// beats of a timer due every millisecond; between them the loop sleeps, as a user's does, and
// leaves the cores to the window's own threads).
struct Idle {
    double seconds = -1;
    double longestMs = 0;
};

// Runs events until every row of the list named grid is read and nothing is left waiting: a call
// posted after that has been delivered, and a timer it starts has fired after every timer due
// before it.
inline Idle waitIdle(const QString &grid, const QElapsedTimer &clock)
{
    Idle idle;
    QElapsedTimer beat;
    beat.start();
    qint64 last = 0, longest = 0;
    QTimer heart;
    heart.setTimerType(Qt::PreciseTimer);
    heart.setInterval(1);
    QObject::connect(&heart, &QTimer::timeout, [&] {
        const qint64 now = beat.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    heart.start();
    // A first click's plug-in has a copy of its own of the grid's class, which qobject_cast does
    // not take for the benchmark's: the class is known by its name, and both copies are built
    // from the same sources.
    QWidget *view = findList(grid);
    auto *list = view && view->inherits("platform::widgets::TDBGrid") ? static_cast<platform::widgets::TDBGrid *>(view)
                                                                       : nullptr;
    if (!list)
        std::fprintf(stderr, "no list %s to wait for\n", qPrintable(grid));
    auto reading = [&] { return list && list->DataSet() && list->DataSet()->ReadingRows(); };
    bool done = false;
    while (!done && clock.elapsed() < 120000) {
        while (reading() && clock.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto settled = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            qApp, [settled] { QTimer::singleShot(0, qApp, [settled] { *settled = true; }); }, Qt::QueuedConnection);
        while (!*settled && clock.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        done = *settled && !reading();
    }
    const qint64 now = beat.nsecsElapsed();
    heart.stop();
    idle.seconds = double(clock.nsecsElapsed()) / 1e9;
    idle.longestMs = double(std::max(longest, now - last)) / 1e6;
    return idle;
}

// --- the first click: a process of its own ------------------------------------------------------

// What a catalogue's benchmark measures of its window.
struct WindowBench {
    const char *name;   // the catalogue's name in the result lines
    int catalogue;      // its number (the launch button's slot)
    int mainMode;       // RunForm's mode for the main window
    QString grid;       // the object name of its list
    QString file;       // the catalogue's database
    double records;     // for the memory per record
    std::function<void()> open;  // the window launched in this process
    std::function<void()> close; // and closed with its data module
};

// The first-click process (argv: --first <settings folder> <catalogue> <mode> <grid> <file>):
// the plug-ins are found as at start-up, then the launch is timed until the list has been
// painted, and on until the window is idle. Prints the seconds until the paint, until idle, the
// longest stretch without events between them (ms) and how many statements had run at the paint,
// then each statement run until idle: how often, and its text in base64. Under callgrind the
// launch, what follows the paint until idle and the floor are profiled into parts of their own
// (2, 3 and 5).
inline int firstClickProcess(int argc, char **argv)
{
    if (argc < 7)
        return 2;
    qputenv("CATALOG_CONFIG_DIR", argv[2]);
    watchEveryConnection();
    host::TCatalogSlots plugins;
    if (!plugins.discover(QStringLiteral(CATALOG_BIN_DIR)) || !plugins.isFound(atoi(argv[3]))) {
        std::fprintf(stderr, "no catalogue plug-in %s in %s\n", argv[3], CATALOG_BIN_DIR);
        return 1;
    }
    // The program's main window stands painted when its launch button is clicked (the fonts and
    // the style already loaded): a window with a tree and a text stands in for it.
    QWidget main;
    auto *layout = new QVBoxLayout(&main);
    auto *tree = new QTreeWidget(&main);
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Каталоги")}));
    layout->addWidget(tree);
    layout->addWidget(new QLabel(QStringLiteral("Catalogue"), &main));
    main.show();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 200)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ListPainted painted(QString::fromLocal8Bit(argv[5]));
    statementLog().start();
    QElapsedTimer t;
    CALLGRIND_DUMP_STATS_AT("before the click");
    t.start();
    plugins.launch(atoi(argv[3]), atoi(argv[4]), nullptr, nullptr);
    if (!painted.wait(t))
        return 1;
    const double took = painted.seconds;
    CALLGRIND_DUMP_STATS_AT("first click");
    const qsizetype atPaint = statementLog().statements.size();
    const Idle idle = waitIdle(QString::fromLocal8Bit(argv[5]), t);
    CALLGRIND_DUMP_STATS_AT("idle");
    statementLog().recording = false;
    if (RUNNING_ON_VALGRIND) {
        const QString file = QString::fromLocal8Bit(argv[6]);
        const QStringList floor = floorStatements(file, statementLog().statements);
        CALLGRIND_DUMP_STATS_AT("floor statements chosen");
        stepStatements(file, floor);
        CALLGRIND_DUMP_STATS_AT("floor");
    }
    std::printf("%.6f %.6f %.3f %lld\n", took, idle.seconds, idle.longestMs, qint64(atPaint));
    for (const QString &sql : statementLog().statements)
        std::printf("%d %s\n", statementLog().runs.value(sql), sql.toUtf8().toBase64().constData());
    std::fflush(stdout);
    plugins.CloseCatalogs(true);
    return 0;
}

// One first click in a fresh process, started under wrapper when given (a profiler's command
// line); ran receives what it ran until the paint, ranIdle until idle, idle the rest of its
// figures. Negative when it failed.
inline double firstClick(const WindowBench &w, Ran *ran, const QString &wrapper = QString(), Idle *idle = nullptr,
                         Ran *ranIdle = nullptr)
{
    QStringList command = QProcess::splitCommand(wrapper);
    command << QCoreApplication::applicationFilePath() << QStringLiteral("--first")
            << QString::fromLocal8Bit(qgetenv("CATALOG_CONFIG_DIR")) << QString::number(w.catalogue)
            << QString::number(w.mainMode) << w.grid << w.file;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(command.takeFirst(), command);
    p.waitForFinished(-1);
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    if (p.exitCode() != 0 || lines.isEmpty())
        return -1;
    const QList<QByteArray> first = lines[0].split(' ');
    if (first.size() < 4)
        return -1;
    if (idle) {
        idle->seconds = first[1].toDouble();
        idle->longestMs = first[2].toDouble();
    }
    const qsizetype atPaint = first[3].toLongLong();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        if (f.size() != 2)
            continue;
        const QString sql = QString::fromUtf8(QByteArray::fromBase64(f[1]));
        for (Ran *r : {i <= atPaint ? ran : nullptr, ranIdle})
            if (r) {
                r->statements << sql;
                r->runs[sql] = f[0].toInt();
            }
    }
    return first[0].toDouble();
}

// The floor of a line until idle: the same as until the paint when the same statements ran.
inline double stepIdleFloor(const QString &file, const QStringList &floor, const QStringList &floorIdle,
                            double floorSeconds)
{
    return floorIdle == floor ? floorSeconds : stepStatements(file, floorIdle);
}

// The longest stretch without events, the most over the rounds of each line.
struct Blocked {
    double firstClick = 0;
    double reopening = 0;
    double sort = 0;
    void print(const char *name) const
    {
        std::printf("bench %s_window_blocked: longest %.0f ms (the most of %d rounds from the first paint until "
                    "idle: first click %.0f ms, re-opening %.0f ms, sort %.0f ms)\n",
                    name, std::max({firstClick, reopening, sort}), kRounds, firstClick, reopening, sort);
        std::fflush(stdout);
    }
};

inline bool reportFirstClick(const WindowBench &w, Blocked &blocked)
{
    Ran ran, ranIdle;
    if (firstClick(w, &ran, QString(), nullptr, &ranIdle) < 0) {
        std::fprintf(stderr, "%s: the first click failed\n", w.name);
        return false;
    }
    const QStringList floor = floorStatements(w.file, ran.statements);
    const QStringList floorIdle = floorStatements(w.file, ranIdle.statements);
    Rounds r, rIdle;
    for (int i = 0; i < kRounds; ++i) {
        const bool evenBefore = coresEven();
        Idle idle;
        const double ours = firstClick(w, nullptr, QString(), &idle);
        const double f = stepStatements(w.file, floor);
        const double fIdle = stepIdleFloor(w.file, floor, floorIdle, f);
        const bool even = evenBefore && coresEven();
        r.add(ours, f, even);
        rIdle.add(idle.seconds, fIdle, even);
        blocked.firstClick = std::max(blocked.firstClick, idle.longestMs);
    }
    const QByteArray name = QByteArray(w.name) + "_window_first";
    r.print(name.constData());
    printRuns(name, w.file, ran, floor);
    rIdle.print((name + "_idle").constData());
    if (floorIdle != floor)
        printRuns(name + "_idle", w.file, ranIdle, floorIdle);
    // BENCH_PROFILE: one more first click under a profiler, untimed, e.g.
    // "valgrind --tool=callgrind --callgrind-out-file=first.out".
    const QString profiler = QString::fromLocal8Bit(qgetenv("BENCH_PROFILE"));
    if (!profiler.isEmpty() && firstClick(w, nullptr, profiler) < 0)
        std::fprintf(stderr, "%s: the profiled first click failed\n", w.name);
    return true;
}

// --- a re-opening, in this process ------------------------------------------------------------

// One opening until the list is painted; ran receives what it ran until then, ranIdle until the
// window was idle, idle when that was; grown the most memory an opening took (resident), inUse
// the most it took of the heap.
inline double openOnce(const WindowBench &w, Ran *ran, double *grown, double *inUse = nullptr, Idle *idle = nullptr,
                       Ran *ranIdle = nullptr)
{
    ListPainted painted(w.grid);
    statementLog().start();
    const double before = residentBytes();
    const double heapBefore = heapInUse();
    QElapsedTimer t;
    t.start();
    w.open();
    if (!painted.wait(t))
        return -1;
    const double took = painted.seconds;
    const Ran atPaint = Ran::fromLog();
    const Idle until = waitIdle(w.grid, t); // the memory of every row
    statementLog().recording = false;
    if (idle)
        *idle = until;
    if (ranIdle)
        *ranIdle = Ran::fromLog();
    if (grown)
        *grown = std::max(*grown, residentBytes() - before);
    if (inUse)
        *inUse = std::max(*inUse, heapInUse() - heapBefore);
    if (ran)
        *ran = atPaint;
    return took;
}

inline bool reportReopening(const WindowBench &w, Blocked &blocked)
{
    watchEveryConnection();
    Ran ran, ranIdle;
    double grown = 0, inUse = 0;
    // The first opening in this process makes what lives as long as the process: not a re-opening.
    if (openOnce(w, &ran, nullptr, nullptr, nullptr, &ranIdle) < 0)
        return false;
    w.close();
    QApplication::processEvents();
    const QStringList floor = floorStatements(w.file, ran.statements);
    const QStringList floorIdle = floorStatements(w.file, ranIdle.statements);
    Rounds r, rIdle;
    for (int i = 0; i < kRounds; ++i) {
        const bool evenBefore = coresEven();
        Idle idle;
        const double ours = openOnce(w, nullptr, &grown, &inUse, &idle);
        w.close();
        QApplication::processEvents();
        const double f = stepStatements(w.file, floor);
        const double fIdle = stepIdleFloor(w.file, floor, floorIdle, f);
        const bool even = evenBefore && coresEven();
        r.add(ours, f, even);
        rIdle.add(idle.seconds, fIdle, even);
        blocked.reopening = std::max(blocked.reopening, idle.longestMs);
    }
    const QByteArray name = QByteArray(w.name) + "_window_open";
    r.print(name.constData());
    printRuns(name, w.file, ran, floor);
    rIdle.print((name + "_idle").constData());
    if (floorIdle != floor)
        printRuns(name + "_idle", w.file, ranIdle, floorIdle);
    std::printf("memory %s: %.0f bytes per record\n", name.constData(), grown / w.records);
    std::printf("memory %s in use: %.0f bytes per record\n", name.constData(), inUse / w.records);
    std::fflush(stdout);
    return true;
}

// --- a sort by a click on a title ---------------------------------------------------------------

// Clicks the title of field's column and waits for the list to be painted again, then for the
// window to be idle; ran receives what the sort ran.
inline double clickTitle(const WindowBench &w, const QString &field, Ran *ran, Idle *idle)
{
    auto *grid = qobject_cast<platform::widgets::TDBGrid *>(findList(w.grid));
    const int column = grid ? grid->ColumnOf(field) : -1;
    if (column < 0)
        return -1;
    QHeaderView *header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QApplication::processEvents();
    ListPainted painted(w.grid);
    statementLog().start();
    QElapsedTimer t;
    t.start();
    // Under valgrind --tool=callgrind --instr-atstart=no only the sorts are profiled.
    CALLGRIND_START_INSTRUMENTATION;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    const bool done = painted.wait(t);
    CALLGRIND_STOP_INSTRUMENTATION;
    if (!done)
        return -1;
    const double took = painted.seconds;
    statementLog().recording = false;
    *ran = Ran::fromLog();
    *idle = waitIdle(w.grid, t);
    return took;
}

// Sorts by field's column, ascending and descending in turn, in the window opened here.
inline bool reportSort(const WindowBench &w, const QString &field, const char *suffix, Blocked &blocked)
{
    watchEveryConnection();
    w.open();
    QElapsedTimer t;
    t.start();
    ListPainted(w.grid).wait(t);
    waitIdle(w.grid, t);
    Rounds r, rIdle;
    Ran ran;
    QStringList floor;
    for (int i = 0; i < kRounds; ++i) {
        const bool evenBefore = coresEven();
        Idle idle;
        const double ours = clickTitle(w, field, &ran, &idle);
        if (ours < 0) {
            std::fprintf(stderr, "%s: no sort by %s\n", w.name, qPrintable(field));
            w.close();
            return false;
        }
        // The sort's statements are read whole by the paint or after it: one floor for both lines.
        floor = floorStatements(w.file, ran.statements);
        const double f = stepStatements(w.file, floor);
        const bool even = evenBefore && coresEven();
        r.add(ours, f, even);
        rIdle.add(idle.seconds, f, even);
        blocked.sort = std::max(blocked.sort, idle.longestMs);
    }
    w.close();
    QApplication::processEvents();
    const QByteArray name = QByteArray(w.name) + "_list_sort_" + suffix;
    r.print(name.constData());
    printRuns(name, w.file, ran, floor);
    rIdle.print((name + "_idle").constData());
    return true;
}

// The window lines of a catalogue, between the speeds of the cores they ran on.
inline bool reportWindow(const WindowBench &w, const QString &sortField, const char *sortSuffix)
{
    printCoreSpeeds("before the window lines");
    Blocked blocked;
    if (!reportFirstClick(w, blocked) || !reportReopening(w, blocked) || !reportSort(w, sortField, sortSuffix, blocked))
        return false;
    blocked.print(w.name);
    printCoreSpeeds("after the window lines");
    return true;
}

} // namespace bench
