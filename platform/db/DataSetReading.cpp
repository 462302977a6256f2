// A dataset's rows read from its statement: the first part at opening, the rest whole or a slice
// at a time, and read again.
#include "platform/db/DataSet.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/PausedReading.h"
#include "platform/db/RowEncoding.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <sqlite3.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::db {

using namespace rowcode;

namespace {

// Old-engine names of result columns: an unnamed aggregate over one column is "COUNT OF X".
QString engineColumnName(const QString &name)
{
    static const QRegularExpression agg(
        QStringLiteral("^\\s*(COUNT|SUM|MIN|MAX|AVG)\\s*\\(\\s*(?:DISTINCT\\s+)?(?:[\\w\"]+\\.)?\"?([^\"().\\s]+)\"?\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = agg.match(name);
    if (m.hasMatch())
        return m.captured(1).toUpper() + QStringLiteral(" OF ") + m.captured(2);
    return name;
}

// Lists are read and dropped again and again (each opening, sort and filter reads its list
// anew). What a closed list leaves is kept for the next reading instead of being given back to
// the system, which would hand it out afresh a page at a time, each page costing far more the
// first time it is written than the row written into it. The row blocks come from the heap for
// that (a block of its own mapping would be given back as soon as it is freed); what is larger
// than a list's worth of free memory is still given back.
void keepFreedMemory()
{
#if defined(__GLIBC__)
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
        return true;
    }();
    Q_UNUSED(kept);
#endif
}

// One row of the statement encoded straight into the blocks, value by value.
char *encodeStatementRow(sqlite3_stmt *stmt, int first, int n, RowBlocks &blocks)
{
    char *out = blocks.start();
    // A column is read through the statement's own value of it: one call into SQLite a column
    // instead of two or three. The value is this thread's alone, as the statement is: it is
    // stepped and read here only.
    for (int c = first; c < n; ++c) {
        sqlite3_value *value = sqlite3_column_value(stmt, c);
        switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            out = blocks.room(out, 1);
            *out++ = tagNull;
            break;
        case SQLITE_INTEGER:
            out = writeInt(blocks.room(out, kMaxIntSize), sqlite3_value_int64(value));
            break;
        case SQLITE_FLOAT:
            out = writeDouble(blocks.room(out, 1 + qsizetype(sizeof(double))), sqlite3_value_double(value));
            break;
        default: {
            const bool text = sqlite3_value_type(value) == SQLITE_TEXT;
            const auto *p = text ? reinterpret_cast<const char *>(sqlite3_value_text(value))
                                 : static_cast<const char *>(sqlite3_value_blob(value));
            const int bytes = sqlite3_value_bytes(value);
            if (!p && bytes > 0)
                throw EDatabaseError(QStringLiteral("Out of memory reading a row"), SQLITE_NOMEM);
            out = writeBytes(blocks.room(out, 1 + kMaxVarintSize + bytes), text ? tagText : tagBlob, p, bytes);
            break;
        }
        }
    }
    return out;
}

// Whether the file can be read this moment, asked without waiting for a program that holds it.
bool readableNow(sqlite3 *h)
{
    sqlite3_busy_timeout(h, 0);
    const int rc = sqlite3_exec(h, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(h, kBusyTimeoutMs);
    return rc == SQLITE_OK;
}

// A connection of the session's, given back when it goes.
struct ReaderLease {
    TSession *session = nullptr;
    sqlite3 *h = nullptr;
    ReaderLease() = default;
    ReaderLease(const ReaderLease &) = delete;
    ReaderLease &operator=(const ReaderLease &) = delete;
    ~ReaderLease() { giveBack(); }
    void giveBack()
    {
        if (h)
            session->giveBackReader(std::exchange(h, nullptr));
    }
};

} // namespace

// Full row pages kept on their way while the rest of a list is read on its thread, from its
// first full page on: a short list sets none on their way.
constexpr size_t kPagesAhead = 4;

// A slice of the rest of a list reads for this long: the events waiting meanwhile are handled
// well within a twentieth of a second, even with what the window does after each slice.
constexpr qint64 kSliceNs = 10'000'000;

// The rest of a list read on a thread of its own, on a connection of its own, into pages laid
// out as the list lays out its rows: the list takes each page over whole as it comes, so every
// row is written once where it stays. Rows up to where the list's next page begins are the
// exception: the list moves those few into its last page.
class RestThread {
public:
    using Row = TDataSet::Row;
    using Rows = PagedList<Row>;

    struct Taken {
        std::vector<Row> fill;
        std::vector<std::pair<Row *, size_t>> pages; // a page and how many of its rows are used
        bool done = false;
        QString refused;
        int code = 0;
        Taken() = default;
        Taken(const Taken &) = delete;
        Taken &operator=(const Taken &) = delete;
        ~Taken()
        {
            for (const auto &[page, used] : pages)
                if (page)
                    Rows::dropPage(page, used);
        }
    };

    // Starts reading the rest of stmt (prepared on reader, which goes back to the session at the
    // end) from list row `start` on, with ids from seq on where rows have no rowid. Without a
    // thread to spare, the rest is read here and now.
    RestThread(TDataSet *owner, ReaderLease &reader, Statement stmt, RowBlocks blocks, int first, int n,
               qint64 seq, size_t start)
        : m_owner(owner), m_session(reader.session), m_reader(std::exchange(reader.h, nullptr)),
          m_stmt(std::move(stmt)), m_blocks(std::move(blocks)), m_first(first), m_n(n),
          m_idIsRowId(owner->m_idIsRowId), m_seq(seq), m_start(start)
    {
        try {
            m_pages = std::make_unique<PageToucher>(
                Rows::kFullPage * sizeof(Row), [](size_t) -> void * { return Rows::newFullPage(); },
                [](void *p, size_t) noexcept { Rows::freeUnused(static_cast<Row *>(p)); });
        } catch (const std::system_error &) {
            m_pages.reset();
        }
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error &) {
            run();
        }
    }

    ~RestThread()
    {
        m_stop.store(true, std::memory_order_relaxed);
        // A step waiting for a file another program holds gives up at once.
        sqlite3_interrupt(m_reader);
        if (m_thread.joinable())
            m_thread.join();
        // Finalized before the connection serves another reading.
        m_stmt = Statement();
        m_session->giveBackReader(m_reader);
    }

    // What was read since the last call, waiting up to waitNs for something (to the end when
    // negative).
    void take(Taken &out, qint64 waitNs)
    {
        std::unique_lock lock(m_mutex);
        if (waitNs < 0)
            m_arrived.wait(lock, [this] { return m_ready.done; });
        else if (waitNs > 0)
            m_arrived.wait_for(lock, std::chrono::nanoseconds(waitNs),
                               [this] { return m_ready.done || !m_ready.fill.empty() || !m_ready.pages.empty(); });
        m_notified = false;
        out.fill = std::move(m_ready.fill);
        m_ready.fill.clear();
        out.pages = std::move(m_ready.pages);
        m_ready.pages.clear();
        out.done = m_ready.done;
        out.refused = m_ready.refused;
        out.code = m_ready.code;
    }

    // The blocks the rows are in; the list's own once the reading is done.
    std::vector<Block> &blocks() { return m_blocks.blocks; }

private:
    void run()
    {
        sqlite3_stmt *stmt = m_stmt.get();
        size_t index = m_start;
        const size_t fillRoom = Rows::beginsPage(index) ? 0 : Rows::roomFrom(index);
        bool filling = fillRoom > 0;
        std::vector<Row> fill;
        Row *page = nullptr;
        size_t room = 0, used = 0;
        QString refused;
        int code = 0;
        try {
            fill.reserve(fillRoom);
            int rc = SQLITE_DONE;
            while (!m_stop.load(std::memory_order_relaxed) && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                // A row that could not be read whole is not added.
                char *end = encodeStatementRow(stmt, m_first, m_n, m_blocks);
                const qint64 id = m_idIsRowId ? sqlite3_column_int64(stmt, 0) : m_seq++;
                if (filling) {
                    fill.push_back(Row{m_blocks.keep(end), id});
                    ++index;
                    if (fill.size() == fillRoom) {
                        filling = false;
                        publish(&fill, nullptr, 0);
                    }
                    continue;
                }
                if (!page) {
                    room = Rows::roomFrom(index);
                    if (m_pages && room == Rows::kFullPage)
                        page = static_cast<Row *>(m_pages->take(kPagesAhead));
                    if (!page)
                        page = Rows::newPage(index);
                    used = 0;
                }
                new (page + used) Row{m_blocks.keep(end), id};
                ++used;
                ++index;
                if (used == room) {
                    publish(nullptr, page, used);
                    page = nullptr;
                }
            }
            if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
                refused = QString::fromUtf8(sqlite3_errmsg(m_reader));
                code = sqlite3_extended_errcode(m_reader);
            }
        } catch (const std::exception &e) {
            refused = QString::fromUtf8(e.what());
            code = SQLITE_NOMEM;
        }
        // The file is let go of at once, whenever the list takes what is left.
        sqlite3_reset(stmt);
        publish(filling ? &fill : nullptr, page, used, true, refused, code);
    }

    void publish(std::vector<Row> *fill, Row *page, size_t used, bool done = false, const QString &refused = {},
                 int code = 0)
    {
        bool tell = false;
        {
            const std::lock_guard lock(m_mutex);
            if (fill && !fill->empty())
                m_ready.fill = std::move(*fill);
            if (page)
                m_ready.pages.emplace_back(page, used);
            if (done) {
                m_ready.done = true;
                m_ready.refused = refused;
                m_ready.code = code;
            }
            // The list is told of rows at most once a slice's time, and of the end at once: each
            // telling costs the window a layout.
            tell = !m_notified && !m_stop.load(std::memory_order_relaxed)
                   && (done || !m_told.isValid() || m_told.nsecsElapsed() >= kSliceNs);
            if (tell) {
                m_notified = true;
                m_told.start();
            }
        }
        m_arrived.notify_all();
        if (tell) {
            TDataSet *owner = m_owner;
            QMetaObject::invokeMethod(owner, [owner] { owner->restArrived(); }, Qt::QueuedConnection);
        }
    }

    TDataSet *const m_owner;
    TSession *const m_session;
    sqlite3 *const m_reader;
    Statement m_stmt;
    RowBlocks m_blocks;
    const int m_first;
    const int m_n;
    const bool m_idIsRowId;
    qint64 m_seq;
    const size_t m_start;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    Taken m_ready;              // read and not taken yet
    bool m_notified = false;    // the list has been told of rows it has not taken yet
    QElapsedTimer m_told;       // since the list was last told
    std::atomic<bool> m_stop{false};
    std::unique_ptr<PageToucher> m_pages; // full row pages made ready ahead
    std::thread m_thread; // last: started once the rest is made
};

// A list's statement started before the list opens: its first step (for an ordered list, the
// whole sort) runs on a thread of its own while the window is still being built.
class TReadAhead {
public:
    TReadAhead(ReaderLease &reader, Statement stmt, QByteArray text)
        : m_session(reader.session), m_reader(std::exchange(reader.h, nullptr)), m_stmt(std::move(stmt)),
          m_text(std::move(text))
    {
    }
    TReadAhead(const TReadAhead &) = delete;
    TReadAhead &operator=(const TReadAhead &) = delete;

    ~TReadAhead()
    {
        if (m_thread.joinable()) {
            // A sort nobody waits for any more stops at once.
            sqlite3_interrupt(m_reader);
            m_thread.join();
        }
        m_stmt = Statement();
        if (m_reader)
            m_session->giveBackReader(m_reader);
    }

    // Throws std::system_error when no thread can be started.
    void start()
    {
        // A file another program holds is not waited for here (the wait would not stop when the
        // statement is let go of): the opening runs the statement again and waits there.
        m_thread = std::thread([this] {
            sqlite3_busy_timeout(m_reader, 0);
            m_rc = sqlite3_step(m_stmt.get());
            sqlite3_busy_timeout(m_reader, kBusyTimeoutMs);
        });
    }

    const QByteArray &text() const { return m_text; }

    // Runs out when the statement has waited too long for its opening.
    QTimer &unused() { return m_unused; }

    // The first step's result, once it is taken.
    int stepped()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_rc;
    }

    // The connection and the statement, handed over after the first step.
    void handOver(ReaderLease &reader, Statement &stmt)
    {
        stepped();
        reader.session = m_session;
        reader.h = std::exchange(m_reader, nullptr);
        stmt = std::move(m_stmt);
    }

private:
    TSession *const m_session;
    sqlite3 *m_reader;
    Statement m_stmt;
    const QByteArray m_text;
    int m_rc = SQLITE_OK;
    QTimer m_unused;
    std::thread m_thread;
};

void TDataSet::AheadGone::operator()(TReadAhead *ahead) const noexcept { delete ahead; }

// A statement started ahead and not opened by then is let go of: it holds the database.
constexpr int kAheadUnusedMs = 1000;

void TDataSet::ReadAhead()
{
    m_ahead.reset();
    if (Active() || m_firstRead <= 0 || !m_session || !m_session->Active())
        return;
    // Not while another program holds the file: the opening waits for it, and says so.
    if (!readableNow(handle()))
        return;
    keepFreedMemory();
    try {
        prepareOpen();
        const QByteArray text = selectSql().toUtf8();
        ReaderLease reader;
        reader.session = m_session;
        reader.h = m_session->takeReader();
        if (!reader.h)
            return;
        Statement stmt;
        if (stmt.prepare(reader.h, text) != SQLITE_OK || sqlite3_bind_parameter_count(stmt.get()) != 0)
            return;
        std::unique_ptr<TReadAhead, AheadGone> ahead(new TReadAhead(reader, std::move(stmt), text));
        ahead->start();
        m_ahead = std::move(ahead);
    } catch (const std::exception &) {
        // Read at the opening as any other list, which tells what is wrong.
        return;
    }
    // The timer goes with the statement; the drop is queued, as the timer is the statement's own.
    QTimer &unused = m_ahead->unused();
    unused.setSingleShot(true);
    connect(
        &unused, &QTimer::timeout, this,
        [this, started = m_ahead.get()] {
            if (m_ahead.get() == started)
                m_ahead.reset();
        },
        Qt::QueuedConnection);
    unused.start(kAheadUnusedMs);
}

TPausedReading::TPausedReading() = default;
TPausedReading::~TPausedReading() = default;

bool TDataSet::ReadingAlone() const { return m_reading && m_reading->thread; }

// A list no window has painted reads its rest from this long after opening.
constexpr int kRestUnpaintedMs = 1000;
// The clock is read once every so many rows of a slice.
constexpr int kRowsBetweenClocks = 8;

void TDataSet::readRows(int firstPart)
{
    keepFreedMemory();
    sqlite3 *h = handle();
    const QString sql = selectSql();
    const QByteArray text = sql.toUtf8();
    ReaderLease reader; // before the statement, which is finalized first
    Statement guard;
    int stepped = -1; // the first step's result, when it was taken ahead
    if (m_ahead) {
        const std::unique_ptr<TReadAhead, AheadGone> ahead = std::move(m_ahead);
        // Taken over while the statement is the same; one the database refused ahead (a file
        // busy then, a value it could not read) runs again now.
        const int rc = firstPart > 0 && ahead->text() == text ? ahead->stepped() : -1;
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            stepped = rc;
            ahead->handOver(reader, guard);
            h = reader.h;
        }
    }
    // A list read in parts reads on a connection of its own, so that its rest can be read on a
    // thread while this one goes on. What only the session's own connection knows (a function
    // or table of its own) is read there.
    if (firstPart > 0 && stepped < 0) {
        reader.session = m_session;
        reader.h = m_session->takeReader();
        if (reader.h && guard.prepare(reader.h, text) != SQLITE_OK) {
            if ((sqlite3_errcode(reader.h) & 0xff) != SQLITE_ERROR)
                dbError(QString::fromUtf8(sqlite3_errmsg(reader.h)) + QStringLiteral("\n") + sql,
                        sqlite3_extended_errcode(reader.h));
            reader.giveBack();
        }
        if (reader.h)
            h = reader.h;
    }
    if (!guard && guard.prepare(h, text) != SQLITE_OK)
        dbError(QString::fromUtf8(sqlite3_errmsg(h)) + QStringLiteral("\n") + sql, sqlite3_extended_errcode(h));
    sqlite3_stmt *stmt = guard.get();
    if (stepped < 0)
        bindSelect(stmt);

    const int n = sqlite3_column_count(stmt);
    const int first = m_idIsRowId ? 1 : 0;
    std::vector<Column> cols;
    cols.reserve(size_t(std::max(0, n - first)));
    for (int i = first; i < n; ++i) {
        Column c;
        c.origName = QString::fromUtf8(sqlite3_column_name(stmt, i));
        QString base = engineColumnName(c.origName);
        QString name = base;
        for (int k = 1;; ++k) {
            bool dup = false;
            for (const Column &o : cols)
                dup = dup || o.name.compare(name, Qt::CaseInsensitive) == 0;
            if (!dup)
                break;
            name = base + QLatin1Char('_') + QString::number(k);
        }
        c.name = name;
        const char *decl = sqlite3_column_decltype(stmt, i);
        if (decl) {
            c.declType = QString::fromUtf8(decl);
            c.type = fieldTypeFromDeclared(c.declType, &c.size);
        }
        cols.push_back(std::move(c));
    }
    m_columns = std::move(cols);
    columnsRead();

    PagedList<Row> rows;
    RowBlocks blocks;
    const int ncols = n - first;
    // Columns without a declared type take the type of their first value that is not null.
    std::vector<int> seenType(size_t(ncols), SQLITE_NULL);
    int typesWanted = 0;
    for (int i = 0; i < ncols; ++i)
        if (m_columns[size_t(i)].type == ftUnknown)
            ++typesWanted;
    int rc;
    bool paused = false;
    while ((rc = stepped >= 0 ? std::exchange(stepped, -1) : sqlite3_step(stmt)) == SQLITE_ROW) {
        Row r;
        r.id = m_idIsRowId ? sqlite3_column_int64(stmt, 0) : m_nextSeq++;
        r.data = blocks.keep(encodeStatementRow(stmt, first, n, blocks));
        rows.push_back(std::move(r));
        for (int i = 0; typesWanted > 0 && i < ncols; ++i) {
            if (m_columns[size_t(i)].type != ftUnknown || seenType[size_t(i)] != SQLITE_NULL)
                continue;
            seenType[size_t(i)] = sqlite3_column_type(stmt, i + first);
            if (seenType[size_t(i)] != SQLITE_NULL)
                --typesWanted;
        }
        // The rest waits only once every column's type is known.
        if (firstPart > 0 && rows.size() >= size_t(firstPart) && typesWanted == 0) {
            paused = true;
            break;
        }
    }
    if (!paused && rc != SQLITE_DONE)
        dbError(QString::fromUtf8(sqlite3_errmsg(h)), sqlite3_extended_errcode(h));
    // Columns without a declared type (expressions) take the type of their values.
    for (int i = 0; i < ncols; ++i) {
        Column &c = m_columns[size_t(i)];
        if (c.type != ftUnknown)
            continue;
        switch (seenType[size_t(i)]) {
        case SQLITE_INTEGER: c.type = ftInteger; break;
        case SQLITE_FLOAT: c.type = ftFloat; break;
        case SQLITE_BLOB: c.type = ftBlob; break;
        default: c.type = ftString; break;
        }
    }
    std::unique_ptr<Reading> rest;
    if (paused) {
        rest = std::make_unique<Reading>();
        blocks.touchAhead();
        rest->first = first;
        rest->n = n;
        if (reader.h) {
            rest->thread = std::make_unique<RestThread>(this, reader, std::move(guard), std::move(blocks), first, n,
                                                        m_nextSeq, rows.size());
        } else {
            rest->stmt = std::move(guard);
            rest->blocks = std::move(blocks);
        }
    }
    m_rows = std::move(rows);
    // The blocks and the paused reading before go after the rows that viewed them.
    m_rowBlocks = paused ? std::vector<Block>() : std::move(blocks.blocks);
    m_reading = std::move(rest);
    m_readError = nullptr;
    if (m_reading && !m_reading->thread) {
        if (!m_restTimer) {
            m_restTimer = new QTimer(this);
            m_restTimer->setSingleShot(true);
            connect(m_restTimer, &QTimer::timeout, this, [this] {
                try {
                    if (readOn(kSliceNs))
                        m_restTimer->start(0);
                } catch (const std::exception &e) {
                    m_readError = std::current_exception();
                    qWarning("%s", e.what());
                }
            });
        }
        m_restTimer->start(kRestUnpaintedMs);
    }
    m_calcRow = -1;
    afterRowsRead();
}

bool TDataSet::readOn(qint64 sliceNs)
{
    if (!m_reading)
        return false;
    if (m_reading->thread)
        return takeRest(sliceNs > 0 ? sliceNs : -1);
    m_restTimer->stop();
    sqlite3 *h = handle();
    Reading &r = *m_reading;
    sqlite3_stmt *stmt = r.stmt.get();
    const size_t before = m_rows.size();
    QElapsedTimer clock;
    clock.start();
    int rc = SQLITE_OK;
    QString refused;
    // Each row goes once into its place in the row list (which never moves what it holds), its
    // bytes into the reading's blocks; while reading, every row read is shown (a filter reads
    // the rest first), so the view grows with it.
    try {
        int sinceClock = 0;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // A row that could not be read whole is not added.
            char *end = encodeStatementRow(stmt, r.first, r.n, r.blocks);
            Row &row = m_rows.emplace_back();
            row.id = m_idIsRowId ? sqlite3_column_int64(stmt, 0) : m_nextSeq++;
            row.data = r.blocks.keep(end);
            m_view.push_back(int(m_rows.size()) - 1);
            if (sliceNs > 0 && ++sinceClock == kRowsBetweenClocks) {
                sinceClock = 0;
                if (clock.nsecsElapsed() >= sliceNs)
                    break;
            }
        }
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            refused = QString::fromUtf8(sqlite3_errmsg(h));
    } catch (const std::exception &e) {
        refused = QString::fromUtf8(e.what());
        rc = SQLITE_NOMEM;
    }
    const bool more = rc == SQLITE_ROW;
    const int code = rc == SQLITE_DONE || more ? 0 : sqlite3_extended_errcode(h);
    // Whoever asked for this slice may not ask for the next: the list reads on by itself.
    if (more)
        m_restTimer->start(kRestUnpaintedMs);
    return restTaken(before, r.blocks.blocks, more, refused, code);
}

bool TDataSet::restTaken(size_t before, std::vector<Block> &blocks, bool more, const QString &refused,
                         int code)
{
    if (!more) {
        m_rowBlocks.reserve(m_rowBlocks.size() + blocks.size());
        for (auto &block : blocks)
            m_rowBlocks.push_back(std::move(block));
        m_reading.reset(); // the blocks' owner, emptied above
    }
    if (m_rows.size() > before) {
        ++m_generation;
        m_calcRow = -1;
        sendEvent(TDataSource::evRowsAdded, nullptr, int(before));
    }
    if (more)
        return true;
    emit readingEnded(true);
    if (!refused.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: the rest of the rows could not be read: %2").arg(dataSetName(this), refused),
                             code);
    return false;
}

bool TDataSet::takeRest(qint64 waitNs)
{
    RestThread &thread = *m_reading->thread;
    RestThread::Taken got;
    thread.take(got, waitNs);
    const size_t before = m_rows.size();
    try {
        for (Row &row : got.fill) {
            m_rows.emplace_back(std::move(row));
            m_view.push_back(int(m_rows.size()) - 1);
        }
        got.fill.clear();
        for (auto &[page, used] : got.pages) {
            const size_t from = m_rows.size();
            m_rows.adoptPage(page, used);
            page = nullptr;
            for (size_t i = from; i < m_rows.size(); ++i)
                m_view.push_back(int(i));
        }
    } catch (const std::exception &e) {
        // What could not be taken goes with the reading.
        got.done = true;
        got.refused = QString::fromUtf8(e.what());
        got.code = SQLITE_NOMEM;
    }
    if (!m_idIsRowId && m_rows.size() > before)
        m_nextSeq = m_rows.back().id + 1;
    return restTaken(before, thread.blocks(), !got.done, got.refused, got.code);
}

void TDataSet::restArrived()
{
    if (!m_reading || !m_reading->thread)
        return;
    try {
        takeRest(0);
    } catch (const std::exception &e) {
        m_readError = std::current_exception();
        qWarning("%s", e.what());
        sendEvent(TDataSource::evRestRefused);
    }
}

void TDataSet::ReadRest()
{
    if (m_readError)
        std::rethrow_exception(std::exchange(m_readError, nullptr));
    finishReading();
}

bool TDataSet::ReadSlice()
{
    if (m_readError)
        std::rethrow_exception(std::exchange(m_readError, nullptr));
    return readOn(kSliceNs);
}

void TDataSet::readRestQuietly() const
{
    if (!m_reading)
        return;
    try {
        const_cast<TDataSet *>(this)->finishReading();
    } catch (const std::exception &e) {
        m_readError = std::current_exception();
        qWarning("%s", e.what());
    }
}

int TDataSet::RowsRead() const { return OpenIfWaiting() ? int(m_view.size()) : 0; }

void TDataSet::reread(bool keepPosition, bool fireScroll)
{
    readRestQuietly(); // a reading left half done ends before the rows are read anew
    const TBookmark bm = GetBookmark();
    const int oldCur = m_cur;
    // A copy of its own: the row's bytes go with the blocks the reading below replaces.
    QByteArray oldData;
    if (m_cur >= 0) {
        const QByteArray &data = m_rows[size_t(m_view[size_t(m_cur)])].data;
        oldData = QByteArray(data.constData(), data.size());
    }
    readRows();
    buildView();
    m_cur = -1;
    if (keepPosition) {
        m_cur = rowOf(bm);
        if (m_cur < 0 && !m_idIsRowId && !oldData.isNull()) {
            // Query rows have no lasting identity: find the same values, nearest the old place.
            int best = -1;
            for (size_t i = 0; i < m_view.size(); ++i)
                if (m_rows[size_t(m_view[i])].data == oldData
                    && (best < 0 || std::abs(int(i) - oldCur) < std::abs(best - oldCur)))
                    best = int(i);
            m_cur = best;
        }
        if (m_cur < 0 && !m_view.empty())
            m_cur = std::clamp(oldCur, 0, int(m_view.size()) - 1);
    } else if (!m_view.empty()) {
        m_cur = 0;
    }
    m_bof = keepPosition ? m_view.empty() : true;
    m_eof = m_view.empty();
    sendEvent(TDataSource::evChanged);
    if (fireScroll)
        fire(AfterScroll);
}

void TDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    if (!fireBefore(BeforeRefresh))
        return;
    reread(true, false);
    fire(AfterRefresh);
}

} // namespace platform::db
