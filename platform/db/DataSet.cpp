#include "platform/db/DataSet.h"

#include "platform/db/RowEncoding.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

#include <sqlite3.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::db {

using namespace rowcode;

void Abort() { throw EAbort(); }

namespace {

QString dataSetName(const QObject *o)
{
    return o->objectName().isEmpty() ? QStringLiteral("Dataset") : o->objectName();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TDataSet

class TDataSet::RowSource : public TFilterSource {
public:
    explicit RowSource(TDataSet *ds) : m_ds(ds) {}
    QVariant filterValue(const QString &field, TFieldType *type) override
    {
        auto it = m_cache.constFind(field);
        TField *f;
        if (it == m_cache.constEnd()) {
            f = m_ds->FieldByName(field);
            m_cache.insert(field, f);
        } else {
            f = it.value();
        }
        if (type)
            *type = f->DataType();
        return m_ds->fieldValue(f);
    }
    TDataSet *filterDataSet() override { return m_ds; }

private:
    TDataSet *m_ds;
    QHash<QString, TField *> m_cache;
};

TDataSet::TDataSet(TSession *session, QObject *parent)
    : QObject(parent), Filter(QString()), Filtered(false), FilterOptions(0u)
{
    Filter.setOnChange([this] {
        m_textFilter = TFilterExpr::parse(Filter());
        filterChanged();
    });
    Filtered.setOnChange([this] { filterChanged(); });
    FilterOptions.setOnChange([this] {
        if (Filtered())
            filterChanged();
    });
    connect(this, &QObject::objectNameChanged, this, [this](const QString &) {
        for (TField *f : std::as_const(m_fields))
            if (f->objectName().isEmpty() || f->property("autoName").toBool()) {
                f->setObjectName(objectName() + f->FieldName());
                f->setProperty("autoName", true);
            }
    });
    SetSession(session);
}

TDataSet::~TDataSet()
{
    const auto sources = m_sources;
    for (TDataSource *s : sources)
        s->SetDataSet(nullptr);
    if (m_session)
        m_session->detach(this);
}

void TDataSet::SetSession(TSession *session)
{
    if (session == m_session)
        return;
    Close();
    if (m_session)
        m_session->detach(this);
    m_session = session;
    if (m_session)
        m_session->attach(this);
}

sqlite3 *TDataSet::handle() const
{
    if (!m_session || !m_session->handle())
        throw EDatabaseError(QStringLiteral("%1: the database is not open").arg(dataSetName(this)));
    return m_session->handle();
}

bool TDataSet::OpenIfWaiting() const
{
    if (Active() || !m_openOnFirstUse || !m_session || !m_session->Active())
        return Active(); // without an open database it keeps waiting
    m_openOnFirstUse = false; // also keeps the opening from opening it again
    try {
        const_cast<TDataSet *>(this)->Open();
    } catch (const std::exception &e) {
        m_firstUseError = std::current_exception();
        qWarning("%s", e.what());
    }
    return Active();
}

void TDataSet::checkActive() const
{
    if (Active() || OpenIfWaiting())
        return;
    if (m_firstUseError)
        std::rethrow_exception(m_firstUseError);
    throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(dataSetName(this)));
}

void TDataSet::checkInactive() const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(dataSetName(this)));
}

void TDataSet::dbError(const QString &what, int code) const
{
    throw EDatabaseError(QStringLiteral("%1: %2").arg(dataSetName(this), what), code, what);
}

void TDataSet::bindValue(sqlite3_stmt *stmt, int index, const QVariant &v) const
{
    if (isNullValue(v)) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        return;
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate:
        sqlite3_bind_text(stmt, index, v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        return;
    case QMetaType::QTime:
        sqlite3_bind_text(stmt, index, v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        return;
    case QMetaType::QDateTime:
        sqlite3_bind_text(stmt, index, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(), -1,
                          SQLITE_TRANSIENT);
        return;
    default: {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    }
}

void TDataSet::execSql(const QString &sql, const QVariantList &params) const
{
    sqlite3 *h = handle();
    m_session->finishReads();
    Statement stmt;
    if (stmt.prepare(h, sql.toUtf8()) != SQLITE_OK)
        dbError(QString::fromUtf8(sqlite3_errmsg(h)), sqlite3_extended_errcode(h));
    for (int i = 0; i < params.size(); ++i)
        bindValue(stmt.get(), i + 1, params[i]);
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        dbError(QString::fromUtf8(sqlite3_errmsg(h)), sqlite3_extended_errcode(h));
}

void TDataSet::sendEvent(TDataSource::Event e, TField *field, int distance)
{
    if (m_disableCount > 0) {
        if (e == TDataSource::evLayout)
            m_pendingLayout = true;
        return;
    }
    const auto sources = m_sources;
    for (TDataSource *s : sources)
        if (m_sources.contains(s))
            s->notify(e, field, distance);
}

void TDataSet::fire(const TDataSetNotify &event)
{
    if (event)
        event(*this);
}

bool TDataSet::fireBefore(const TDataSetNotify &event)
{
    if (!event)
        return true;
    try {
        event(*this);
    } catch (const EAbort &) {
        return false;
    }
    return true;
}

void TDataSet::setState(TDataSetState s)
{
    const TDataSetState old = m_state;
    if (old == s)
        return;
    m_state = s;
    if ((old == dsInactive) != (s == dsInactive))
        sendEvent(TDataSource::evActive);
    else
        sendEvent(TDataSource::evState);
}

void TDataSet::bindSelect(sqlite3_stmt *) {}

qint64 TDataSet::writeInsert(const QVariantList &, const std::vector<bool> &)
{
    dbError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::writeUpdate(qint64, const QVariantList &, const QVariantList &, const std::vector<bool> &)
{
    dbError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::writeDelete(qint64, const QVariantList &)
{
    dbError(QStringLiteral("Cannot modify a read-only dataset"));
}

int TDataSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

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

// Full-size row blocks made ready ahead of a reading, on a thread of its own: the first write
// into a page the system has just handed out costs far more than the rows written into it, and
// another core can pay for that while this one reads. The blocks are allocated and freed by the
// reading's thread; this one only writes into each page of those it was handed, then hands them
// back.
class PageToucher {
public:
    static constexpr size_t kPage = 4096;

    explicit PageToucher(size_t blockSize) : m_blockSize(blockSize), m_thread([this] { run(); }) {}
    ~PageToucher()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    PageToucher(const PageToucher &) = delete;
    PageToucher &operator=(const PageToucher &) = delete;

    // A block whose pages are in, or null when none is ready yet. Keeps `ahead` blocks on their
    // way.
    std::unique_ptr<char[]> take(size_t ahead)
    {
        std::unique_ptr<char[]> block;
        size_t more = 0;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_ready.empty()) {
                block = std::move(m_ready.back());
                m_ready.pop_back();
            }
            const size_t onTheirWay = m_ready.size() + m_todo.size() + (m_touching ? 1 : 0);
            more = ahead > onTheirWay ? ahead - onTheirWay : 0;
        }
        if (more > 0) {
            std::vector<std::unique_ptr<char[]>> fresh;
            for (size_t i = 0; i < more; ++i)
                fresh.push_back(std::make_unique_for_overwrite<char[]>(m_blockSize));
            {
                const std::lock_guard lock(m_mutex);
                for (auto &b : fresh)
                    m_todo.push_back(std::move(b));
            }
            m_wake.notify_one();
        }
        return block;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_todo.empty(); });
            if (m_stop)
                return;
            std::unique_ptr<char[]> block = std::move(m_todo.back());
            m_todo.pop_back();
            m_touching = true;
            lock.unlock();
            volatile char *p = block.get();
            for (size_t i = 0; i < m_blockSize; i += kPage)
                p[i] = 0;
            lock.lock();
            m_touching = false;
            m_ready.push_back(std::move(block));
        }
    }

    const size_t m_blockSize;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::unique_ptr<char[]>> m_todo;
    std::vector<std::unique_ptr<char[]>> m_ready;
    bool m_touching = false;
    bool m_stop = false;
    std::thread m_thread; // last: started once the rest is made
};

// Rows read are packed into blocks, many rows each, so that reading a list makes no heap
// allocation per row; each row is encoded straight into its block, value by value. Blocks grow
// from small (a lookup table of a few rows stays small) to 1 MB; a row too long for a block gets
// a block of its own. The rest of a list read in parts takes its full-size blocks ready from a
// page toucher.
class RowBlocks {
public:
    static constexpr qsizetype kMaxBlock = qsizetype(1) << 20;
    // Full-size blocks kept on their way while the rest of a list is read.
    static constexpr size_t kAhead = 4;

    // Where the next value of the row being written goes, with room for n bytes: out, or the
    // same place in a new block the row so far has been moved to.
    char *room(char *out, qsizetype n) { return n <= m_end - out ? out : moved(out, n); }

    // Where a row begins.
    char *start() const { return m_row; }

    // The row written from start() up to end; the next one begins there.
    QByteArray keep(char *end)
    {
        const qsizetype n = end - m_row;
        if (n == 0)
            return QByteArray("", 0); // empty, not null
        const QByteArray view = QByteArray::fromRawData(m_row, n);
        m_row = end;
        return view;
    }

    // From now on full-size blocks come ready from a thread of their own, the first ones made
    // ready at once. Without a thread to spare the blocks are made as they are needed.
    void touchAhead()
    {
        try {
            m_toucher = std::make_unique<PageToucher>(size_t(kMaxBlock));
            m_toucher->take(kAhead);
        } catch (const std::system_error &) {
            m_toucher.reset();
        }
    }

    std::vector<std::unique_ptr<char[]>> blocks;

private:
    Q_NEVER_INLINE char *moved(char *out, qsizetype n)
    {
        const qsizetype written = out - m_row;
        m_size = std::min<qsizetype>(m_size * 2, kMaxBlock);
        const qsizetype size = std::max(written + n, m_size);
        std::unique_ptr<char[]> ready;
        if (m_toucher && size == kMaxBlock)
            ready = m_toucher->take(kAhead);
        blocks.push_back(ready ? std::move(ready) : std::make_unique_for_overwrite<char[]>(size_t(size)));
        char *block = blocks.back().get();
        if (written > 0)
            memcpy(block, m_row, size_t(written));
        m_row = block;
        m_end = block + size;
        return block + written;
    }

    qsizetype m_size = 2048;
    char *m_row = nullptr;
    char *m_end = nullptr;
    std::unique_ptr<PageToucher> m_toucher;
};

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

} // namespace

// A list no window has painted reads its rest from this long after opening.
constexpr int kRestUnpaintedMs = 1000;
// A slice of the rest of a list reads for this long: the events waiting meanwhile are handled
// well within a twentieth of a second, even with what the window does after each slice.
constexpr qint64 kSliceNs = 10'000'000;
// The clock is read once every so many rows of a slice.
constexpr int kRowsBetweenClocks = 8;

// A reading paused after its first part: the statement where it stopped and the blocks its rows
// are in.
struct TDataSet::Reading {
    Statement stmt;
    RowBlocks blocks;
    int first = 0;
    int n = 0;
};

bool TDataSet::filtering() const
{
    return Filtered() && (!m_textFilter.isEmpty() || !m_filterExpr.isEmpty() || OnFilterRecord);
}

void TDataSet::readRows(int firstPart)
{
    keepFreedMemory();
    sqlite3 *h = handle();
    const QString sql = selectSql();
    Statement guard;
    if (guard.prepare(h, sql.toUtf8()) != SQLITE_OK)
        dbError(QString::fromUtf8(sqlite3_errmsg(h)) + QStringLiteral("\n") + sql, sqlite3_extended_errcode(h));
    sqlite3_stmt *stmt = guard.get();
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
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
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
        rest->stmt = std::move(guard);
        rest->blocks = std::move(blocks);
        rest->blocks.touchAhead();
        rest->first = first;
        rest->n = n;
    }
    m_rows = std::move(rows);
    // The blocks and the paused reading before go after the rows that viewed them.
    m_rowBlocks = paused ? std::vector<std::unique_ptr<char[]>>() : std::move(blocks.blocks);
    m_reading = std::move(rest);
    m_readError = nullptr;
    if (m_reading) {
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
    if (!more) {
        for (auto &block : r.blocks.blocks)
            m_rowBlocks.push_back(std::move(block));
        m_reading.reset();
    }
    if (m_rows.size() > before) {
        ++m_generation;
        m_calcRow = -1;
        sendEvent(TDataSource::evRowsAdded, nullptr, int(before));
    }
    if (more) {
        // Whoever asked for this slice may not ask for the next: the list reads on by itself.
        m_restTimer->start(kRestUnpaintedMs);
        return true;
    }
    emit readingEnded(true);
    if (!refused.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: the rest of the rows could not be read: %2").arg(dataSetName(this), refused),
                             code);
    return false;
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

void TDataSet::bindFields()
{
    if (m_declaredFields) {
        for (TField *f : std::as_const(m_fields)) {
            if (f->m_kind != fkData)
                continue;
            const int col = columnIndex(f->m_fieldName);
            if (col < 0)
                dbError(QStringLiteral("Field '%1' not found").arg(f->m_fieldName));
            f->m_col = col;
            const Column &c = m_columns[size_t(col)];
            if (f->m_type == ftUnknown || (c.autoInc && isIntegerType(f->m_type))) {
                f->m_type = c.autoInc ? ftAutoInc : c.type;
                if (f->m_type == ftAutoInc)
                    f->ReadOnly = true;
            }
            if (f->m_size == 0 && (f->m_type == ftString || f->m_type == ftBytes))
                f->m_size = c.size;
        }
        return;
    }
    // Fields made from the result: keep the objects whose name and type still fit.
    QList<TField *> old = m_fields;
    QList<TField *> fresh;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const Column &c = m_columns[size_t(i)];
        const TFieldType t = c.autoInc ? ftAutoInc : c.type;
        TField *f = nullptr;
        for (TField *o : old)
            if (o->m_kind == fkData && o->m_fieldName == c.name && o->m_type == t && o->m_size == c.size) {
                f = o;
                break;
            }
        if (f) {
            old.removeAll(f);
        } else {
            f = new TField(this, c.name, t, c.size, fkData);
            f->setObjectName(objectName() + c.name);
            f->setProperty("autoName", true);
        }
        f->m_col = i;
        fresh << f;
    }
    for (TField *o : old) {
        if (o->m_kind == fkData)
            delete o;
        else
            fresh << o; // lookup and calculated fields stay
    }
    m_fields = fresh;
    m_fieldByName.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->Index.setSilently(i);
        m_fieldByName.insert(m_fields[i]->m_fieldName.toLower(), m_fields[i]);
    }
}

TField *TDataSet::declareField(const QString &fieldName, TFieldType type, int size, TFieldKind kind)
{
    checkInactive();
    if (FindField(fieldName))
        dbError(QStringLiteral("Duplicate field name '%1'").arg(fieldName));
    auto *f = new TField(this, fieldName, type, size, kind);
    f->m_declared = true;
    f->setObjectName(objectName() + fieldName);
    f->setProperty("autoName", true);
    f->Index.setSilently(int(m_fields.size()));
    m_fields << f;
    m_fieldByName.insert(fieldName.toLower(), f);
    return f;
}

TField *TDataSet::AddField(const QString &fieldName, TFieldType type, int size)
{
    checkInactive();
    if (FindField(fieldName))
        dbError(QStringLiteral("Duplicate field name '%1'").arg(fieldName));
    if (!m_declaredFields) {
        // Data fields made from an earlier result give way to declarations; declared lookup and
        // calculated fields stay in their places.
        QList<TField *> keep;
        for (TField *f : std::as_const(m_fields)) {
            if (f->m_kind == fkData)
                delete f;
            else
                keep << f;
        }
        m_fields = keep;
        m_fieldByName.clear();
        for (int i = 0; i < m_fields.size(); ++i) {
            m_fields[i]->Index.setSilently(i);
            m_fieldByName.insert(m_fields[i]->m_fieldName.toLower(), m_fields[i]);
        }
        m_declaredFields = true;
    }
    return declareField(fieldName, type, size, fkData);
}

TField *TDataSet::AddLookupField(const QString &fieldName, TFieldType type, int size, const QString &keyFields,
                                 TDataSet *lookupDataSet, const QString &lookupKeyFields,
                                 const QString &lookupResultField)
{
    TField *f = declareField(fieldName, type, size, fkLookup);
    f->KeyFields = keyFields;
    f->LookupDataSet = lookupDataSet;
    f->LookupKeyFields = lookupKeyFields;
    f->LookupResultField = lookupResultField;
    return f;
}

TField *TDataSet::AddCalcField(const QString &fieldName, TFieldType type, int size)
{
    TField *f = declareField(fieldName, type, size, fkCalculated);
    f->m_calcSlot = m_calcCount++;
    return f;
}

void TDataSet::ClearFields()
{
    checkInactive();
    for (TField *f : std::as_const(m_fields))
        delete f;
    m_fields.clear();
    m_fieldByName.clear();
    m_calcCount = 0;
    m_declaredFields = false;
}

TField *TDataSet::FindField(const QString &name) const
{
    return m_fieldByName.value(name.trimmed().toLower(), nullptr);
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        dbError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

QStringList TDataSet::GetFieldNames() const
{
    QStringList out;
    for (TField *f : m_fields)
        out << f->FieldName();
    return out;
}

void TDataSet::reindexFields(TField *moved)
{
    const int to = std::clamp(moved->Index(), 0, std::max(0, int(m_fields.size()) - 1));
    m_fields.removeAll(moved);
    m_fields.insert(to, moved);
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->Index.setSilently(i);
    layoutChanged();
}

void TDataSet::layoutChanged() { sendEvent(TDataSource::evLayout); }

void TDataSet::buildView()
{
    if (filtering())
        finishReading();
    ++m_generation;
    m_view.clear();
    m_calcRow = -1;
    if (!filtering()) {
        m_view.resize(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_view[i] = int(i);
        return;
    }
    const TDataSetState saved = m_state;
    m_state = dsFilter;
    RowSource src(this);
    const int savedCtx = m_ctxRow;
    try {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            m_ctxRow = int(i);
            bool ok = m_textFilter.evaluate(src, FilterOptions()) && m_filterExpr.evaluate(src, FilterOptions());
            if (ok && OnFilterRecord)
                ok = OnFilterRecord(*this);
            if (ok)
                m_view.push_back(int(i));
        }
    } catch (...) {
        m_ctxRow = savedCtx;
        m_state = saved;
        m_view.clear();
        throw;
    }
    m_ctxRow = savedCtx;
    m_state = saved;
    m_calcRow = -1;
}

void TDataSet::filterChanged()
{
    if (!Active())
        return;
    Refilter();
}

void TDataSet::SetFilterExpr(const TFilterExpr &expr)
{
    m_filterExpr = expr;
    filterChanged();
}

void TDataSet::Refilter()
{
    checkActive();
    CheckBrowseMode();
    buildView();
    m_cur = m_view.empty() ? -1 : 0;
    sendEvent(TDataSource::evChanged);
    First();
}

void TDataSet::Open()
{
    if (Active())
        return;
    if (!m_session || !m_session->Active())
        dbError(QStringLiteral("the database is not open"));
    if (!fireBefore(BeforeOpen))
        return;
    prepareOpen();
    try {
        readRows(m_firstRead);
        bindFields();
        buildView();
    } catch (...) {
        m_rows.clear();
        m_rowBlocks.clear();
        m_reading.reset();
        m_view.clear();
        doClose();
        throw;
    }
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    m_modified = false;
    setState(dsBrowse);
    fire(AfterOpen);
    if (!IsEmpty())
        fire(AfterScroll);
}

void TDataSet::Close()
{
    m_openOnFirstUse = false;
    m_firstUseError = nullptr;
    if (!Active())
        return;
    if (!fireBefore(BeforeClose))
        return;
    closeQuiet();
    fire(AfterClose);
}

void TDataSet::closeQuiet()
{
    m_postedValues.clear();
    m_editValues.clear();
    m_editOld.clear();
    m_editChanged.clear();
    m_modified = false;
    m_rows.clear();
    m_rowBlocks.clear();
    const bool reading = m_reading != nullptr;
    m_reading.reset();
    if (m_restTimer)
        m_restTimer->stop();
    m_readError = nullptr;
    m_view.clear();
    ++m_generation;
    m_indexes.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_calcRow = -1;
    doClose();
    setState(dsInactive);
    if (reading)
        emit readingEnded(false);
}

int TDataSet::RecordCount() const
{
    if (!OpenIfWaiting())
        return 0;
    readRestQuietly();
    return int(m_view.size());
}

bool TDataSet::IsEmpty() const { return !OpenIfWaiting() || (m_view.empty() && m_state != dsInsert); }

int TDataSet::RecNo() const
{
    if (!OpenIfWaiting())
        return 0;
    if (m_state == dsInsert)
        return m_insertAt + 1;
    return m_cur < 0 ? 0 : m_cur + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    if (recNo > int(m_view.size()))
        readRestQuietly();
    if (m_view.empty())
        return;
    fire(BeforeScroll);
    moveTo(std::clamp(recNo - 1, 0, int(m_view.size()) - 1), true);
}

void TDataSet::scrolled(int distance)
{
    m_calcRow = -1;
    sendEvent(TDataSource::evScrolled, nullptr, distance);
}

void TDataSet::moveTo(int viewIndex, bool fireScroll)
{
    const int old = m_cur;
    m_cur = viewIndex;
    m_bof = m_eof = false;
    if (old != m_cur)
        scrolled(m_cur - old);
    if (fireScroll)
        fire(AfterScroll);
}

void TDataSet::First()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    const int old = m_cur;
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    if (old != m_cur)
        scrolled(m_cur - old);
    fire(AfterScroll);
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    readRestQuietly();
    fire(BeforeScroll);
    const int old = m_cur;
    m_cur = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
    if (old != m_cur)
        scrolled(m_cur - old);
    fire(AfterScroll);
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    const int old = m_cur;
    if (distance > 0 && qint64(m_cur) + distance >= qint64(m_view.size()))
        readRestQuietly();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        fire(AfterScroll);
        return 0;
    }
    if (distance != 0) {
        const qint64 target = qint64(m_cur) + distance;
        if (target >= qint64(m_view.size())) {
            m_cur = int(m_view.size()) - 1;
            m_eof = true;
            m_bof = false;
        } else if (target < 0) {
            m_cur = 0;
            m_bof = true;
            m_eof = false;
        } else {
            m_cur = int(target);
            m_bof = m_eof = false;
        }
    }
    if (old != m_cur)
        scrolled(m_cur - old);
    fire(AfterScroll);
    return m_cur - old;
}

TBookmark TDataSet::GetBookmark() const
{
    TBookmark b;
    if (Active() && m_cur >= 0 && m_state != dsInsert) {
        b.id = m_rows[size_t(m_view[size_t(m_cur)])].id;
        b.valid = true;
    }
    return b;
}

int TDataSet::rowOf(const TBookmark &bm) const
{
    if (!bm.valid || !Active())
        return -1;
    // Fast path: the current record.
    if (m_cur >= 0 && m_rows[size_t(m_view[size_t(m_cur)])].id == bm.id)
        return m_cur;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_rows[size_t(m_view[i])].id == bm.id)
            return int(i);
    if (!m_reading)
        return -1;
    const size_t read = m_view.size();
    readRestQuietly();
    for (size_t i = read; i < m_view.size(); ++i)
        if (m_rows[size_t(m_view[i])].id == bm.id)
            return int(i);
    return -1;
}

TBookmark TDataSet::bookmarkAt(int row) const
{
    TBookmark b;
    if (Active() && row >= 0 && row < int(m_view.size())) {
        b.id = m_rows[size_t(m_view[size_t(row)])].id;
        b.valid = true;
    }
    return b;
}

bool TDataSet::BookmarkValid(const TBookmark &bm) const { return rowOf(bm) >= 0; }

void TDataSet::GotoBookmark(const TBookmark &bm)
{
    checkActive();
    CheckBrowseMode();
    const int row = rowOf(bm);
    if (row < 0)
        dbError(QStringLiteral("Record not found"));
    fire(BeforeScroll);
    moveTo(row, true);
}

QVariant TDataSet::storedAt(int rowIndex, int col) const
{
    return decodeColumn(m_rows[size_t(rowIndex)].data, col);
}

QVariant TDataSet::rowFieldValue(int rowIndex, const TField *f) const
{
    const int saved = m_ctxRow;
    m_ctxRow = rowIndex;
    QVariant v;
    try {
        v = fieldValue(f);
    } catch (...) {
        m_ctxRow = saved;
        throw;
    }
    m_ctxRow = saved;
    return v;
}

int TDataSet::findRow(const QStringList &fields, const QVariantList &values, TLocateOptions options) const
{
    if (!Active())
        return -1;
    if (fields.size() != values.size())
        dbError(QStringLiteral("The number of search values does not match the fields"));
    std::vector<TField *> fs;
    QVariantList targets;
    for (int i = 0; i < fields.size(); ++i) {
        TField *f = FieldByName(fields[i]);
        fs.push_back(f);
        QVariant t;
        try {
            t = (options & loPartialKey) && isStringType(f->DataType()) ? QVariant(values[i].toString())
                                                                        : f->toStored(values[i]);
        } catch (const EDatabaseError &) {
            return -1; // a value the field cannot hold matches nothing
        }
        targets << t;
    }
    if (fs.size() == 1 && options == 0 && fs[0]->m_kind == fkData && m_view.size() > 32 && !isNullValue(targets[0])
        && indexWanted(fs[0])) {
        readRestQuietly();
        return findRowIndexed(fs[0], targets[0]);
    }
    // The rows read first, then (the first match not among them) the rest.
    size_t from = 0;
    for (;;) {
        const size_t read = m_view.size();
        const int found = findRowFrom(fs, targets, options, from);
        if (found >= 0 || !m_reading)
            return found;
        readRestQuietly();
        from = read;
    }
}

int TDataSet::findRowFrom(const std::vector<TField *> &fs, const QVariantList &targets, TLocateOptions options,
                          size_t from) const
{
    const bool ci = options & loCaseInsensitive;
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t r = from; r < m_view.size(); ++r) {
        bool match = true;
        for (size_t k = 0; k < fs.size() && match; ++k) {
            const QVariant v = fs[k]->m_kind == fkData ? storedAt(m_view[r], fs[k]->m_col)
                                                       : rowFieldValue(m_view[r], fs[k]);
            const QVariant &t = targets[int(k)];
            if (isNullValue(t) || isNullValue(v)) {
                match = isNullValue(t) && isNullValue(v);
            } else if ((options & loPartialKey) && isStringType(fs[k]->DataType())) {
                match = v.toString().startsWith(t.toString(), cs);
            } else {
                match = compareValues(v, t, ci) == 0;
            }
        }
        if (match)
            return int(r);
    }
    return -1;
}

namespace {

// Hash key of a stored value, equal exactly when compareValues() says equal (case kept).
QString indexKey(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QLatin1Char('n') + QString::number(v.toLongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return QLatin1Char('n') + QString::number(qint64(d));
        return QLatin1Char('n') + QString::number(d, 'g', 17);
    }
    case QMetaType::QByteArray: return QLatin1Char('b') + QString::fromLatin1(v.toByteArray().toHex());
    default: return QLatin1Char('s') + v.toString();
    }
}

} // namespace

bool TDataSet::indexWanted(const TField *f) const
{
    if (m_indexGeneration != m_generation) {
        m_indexes.clear();
        m_searchedOnce.clear();
        m_indexGeneration = m_generation;
    }
    // One search (a reopened list finding its record again) costs less by looking through the
    // rows than by hashing every one of them; a field searched again is worth its index.
    if (m_indexes.contains(f) || m_searchedOnce.contains(f))
        return true;
    m_searchedOnce.insert(f);
    return false;
}

int TDataSet::findRowIndexed(const TField *f, const QVariant &target) const
{
    auto it = m_indexes.find(f);
    if (it == m_indexes.end()) {
        QHash<QString, int> index;
        index.reserve(qsizetype(m_view.size()));
        // Backwards, so that the first visible match is the one kept.
        for (size_t r = m_view.size(); r-- > 0;) {
            const QVariant v = storedAt(m_view[r], f->m_col);
            if (!isNullValue(v))
                index.insert(indexKey(v), int(r));
        }
        it = m_indexes.insert(f, index);
    }
    return it->value(indexKey(target), -1);
}

bool TDataSet::Locate(const QString &fields, const QVariant &values, TLocateOptions options)
{
    const QStringList names = splitFieldNames(fields);
    QVariantList vals;
    if (names.size() > 1 && values.typeId() == QMetaType::QVariantList)
        vals = values.toList();
    else
        vals << values;
    return Locate(fields, vals, options);
}

bool TDataSet::Locate(const QString &fields, const QVariantList &values, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const int row = findRow(splitFieldNames(fields), values, options);
    if (row < 0)
        return false;
    fire(BeforeScroll);
    moveTo(row, true);
    return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    const QStringList names = splitFieldNames(keyFields);
    QVariantList vals;
    if (names.size() > 1 && keyValues.typeId() == QMetaType::QVariantList)
        vals = keyValues.toList();
    else
        vals << keyValues;
    return Lookup(keyFields, vals, resultFields);
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultFields)
{
    if (!Active())
        return QVariant();
    const int row = findRow(splitFieldNames(keyFields), keyValues, 0);
    if (row < 0)
        return QVariant();
    const QStringList results = splitFieldNames(resultFields);
    QVariantList out;
    for (const QString &r : results) {
        TField *f = FieldByName(r);
        out << f->fromStored(rowFieldValue(m_view[size_t(row)], f));
    }
    return out.size() == 1 ? out.first() : QVariant(out);
}

QVariant TDataSet::lookupValue(const TField *f, int) const
{
    TDataSet *lds = f->LookupDataSet;
    if (!lds || !lds->OpenIfWaiting())
        return QVariant();
    const QStringList keys = splitFieldNames(f->KeyFields);
    const QStringList lkeys = splitFieldNames(f->LookupKeyFields);
    if (keys.isEmpty() || keys.size() != lkeys.size())
        return QVariant();
    QVariantList vals;
    for (const QString &k : keys) {
        TField *kf = FieldByName(k);
        const QVariant v = fieldValue(kf);
        if (isNullValue(v))
            return QVariant();
        vals << kf->fromStored(v);
    }
    QVariant direct;
    if (lds->lookupByKey(lkeys, vals, f->LookupResultField, direct))
        return direct;
    const int row = lds->findRow(lkeys, vals, 0);
    if (row < 0)
        return QVariant();
    TField *rf = lds->FieldByName(f->LookupResultField);
    return lds->rowFieldValue(lds->m_view[size_t(row)], rf);
}

void TDataSet::computeCalc(int rowIndex) const
{
    auto *self = const_cast<TDataSet *>(this);
    m_calcValues.assign(size_t(m_calcCount), QVariant());
    m_calcRow = rowIndex;
    if (!OnCalcFields)
        return;
    const int savedCtx = m_ctxRow;
    const TDataSetState savedState = m_state;
    const bool savedIn = m_inCalc;
    const bool savedEdit = m_calcFromEdit;
    m_calcFromEdit = rowIndex == -2 && (m_state == dsEdit || m_state == dsInsert);
    m_ctxRow = rowIndex;
    m_inCalc = true;
    self->m_state = dsCalcFields;
    auto restore = [&] {
        m_ctxRow = savedCtx;
        self->m_state = savedState;
        m_inCalc = savedIn;
        m_calcFromEdit = savedEdit;
    };
    try {
        self->OnCalcFields(*self);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

QVariant TDataSet::fieldValue(const TField *f) const
{
    if (f->m_dataSet != this)
        return f->m_dataSet->fieldValue(f);
    const bool current = m_ctxRow == -2;
    const bool editing = current && (m_state == dsEdit || m_state == dsInsert || (m_inCalc && m_calcFromEdit));
    int row = -1;
    if (!current)
        row = m_ctxRow;
    else if (m_cur >= 0 && m_state != dsInactive)
        row = m_view[size_t(m_cur)];
    switch (f->m_kind) {
    case fkData:
        if (f->m_col < 0)
            return QVariant();
        if (editing)
            return m_editValues.value(f->m_col);
        if (row < 0)
            return QVariant();
        return storedAt(row, f->m_col);
    case fkLookup:
        if (!editing && row < 0)
            return QVariant();
        return lookupValue(f, row);
    case fkCalculated:
        if (m_inCalc)
            return m_calcValues.size() > size_t(f->m_calcSlot) ? m_calcValues[size_t(f->m_calcSlot)] : QVariant();
        if (editing) {
            // Recomputed from the edit buffer each time.
            computeCalc(-2);
            QVariant v = m_calcValues.size() > size_t(f->m_calcSlot) ? m_calcValues[size_t(f->m_calcSlot)] : QVariant();
            m_calcRow = -1;
            return v;
        }
        if (row < 0)
            return QVariant();
        if (m_calcRow != row)
            computeCalc(row);
        return m_calcValues.size() > size_t(f->m_calcSlot) ? m_calcValues[size_t(f->m_calcSlot)] : QVariant();
    }
    return QVariant();
}

QVariant TDataSet::oldFieldValue(const TField *f) const
{
    if (f->m_kind != fkData || f->m_col < 0)
        return fieldValue(f);
    if (m_state == dsEdit)
        return m_editOld.value(f->m_col);
    if (m_state == dsInsert)
        return QVariant();
    return fieldValue(f);
}

void TDataSet::setFieldValue(TField *f, const QVariant &value)
{
    if (f->m_dataSet != this) {
        f->m_dataSet->setFieldValue(f, value);
        return;
    }
    if (f->m_kind == fkCalculated) {
        if (!m_inCalc)
            dbError(QStringLiteral("Field '%1' cannot be modified").arg(f->m_fieldName));
        if (m_calcValues.size() <= size_t(f->m_calcSlot))
            m_calcValues.resize(size_t(f->m_calcSlot) + 1);
        m_calcValues[size_t(f->m_calcSlot)] = f->toStored(value);
        return;
    }
    if (m_state != dsEdit && m_state != dsInsert)
        dbError(QStringLiteral("Dataset not in edit or insert mode"));
    if (f->ReadOnly)
        dbError(QStringLiteral("Field '%1' cannot be modified").arg(f->m_fieldName));
    if (f->m_kind == fkLookup) {
        // Picking a lookup value sets the key field(s) to the matching lookup record's keys.
        TDataSet *lds = f->LookupDataSet;
        const QStringList keys = splitFieldNames(f->KeyFields);
        const QStringList lkeys = splitFieldNames(f->LookupKeyFields);
        if (!lds || !lds->OpenIfWaiting() || keys.size() != lkeys.size())
            dbError(QStringLiteral("Field '%1' cannot be modified").arg(f->m_fieldName));
        QVariantList newKeys;
        if (isNullValue(value)) {
            for (int i = 0; i < keys.size(); ++i)
                newKeys << QVariant();
        } else {
            const int row = lds->findRow(QStringList{f->LookupResultField}, QVariantList{value}, 0);
            if (row < 0)
                dbError(QStringLiteral("'%1' is not in the list of field '%2'").arg(value.toString(), f->m_fieldName));
            for (const QString &lk : lkeys)
                newKeys << lds->FieldByName(lk)->fromStored(lds->rowFieldValue(lds->m_view[size_t(row)], lds->FieldByName(lk)));
        }
        for (int i = 0; i < keys.size(); ++i)
            setFieldValue(FieldByName(keys[i]), newKeys[i]);
        return;
    }
    if (f->m_col < 0)
        return;
    const QVariant stored = f->toStored(value);
    if (f->OnValidate) {
        const QVariant saved = m_editValues[f->m_col];
        m_editValues[f->m_col] = stored;
        try {
            f->OnValidate(*f);
        } catch (...) {
            m_editValues[f->m_col] = saved;
            throw;
        }
    }
    m_editValues[f->m_col] = stored;
    m_editChanged[size_t(f->m_col)] = true;
    m_modified = true;
    m_calcRow = -1;
    if (f->OnChange)
        f->OnChange(*f);
    sendEvent(TDataSource::evRecord, f);
}

QVariantList TDataSet::currentStoredValues() const
{
    if (m_cur < 0)
        return QVariantList();
    return decodeRow(m_rows[size_t(m_view[size_t(m_cur)])].data, int(m_columns.size()));
}

void TDataSet::startEditBuffer(bool inserting)
{
    const int n = int(m_columns.size());
    if (inserting) {
        m_editValues = QVariantList();
        m_editValues.reserve(n);
        for (int i = 0; i < n; ++i)
            m_editValues << QVariant();
        m_editOld = m_editValues;
    } else {
        m_editValues = currentStoredValues();
        m_editOld = m_editValues;
    }
    m_editChanged.assign(size_t(n), false);
    m_modified = false;
    m_calcRow = -1;
}

bool TDataSet::CanModify() const { return Active() && canModifyData(); }

void TDataSet::Edit()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    m_session->finishReads();
    if (m_view.empty()) {
        Insert();
        return;
    }
    if (!canModifyData())
        dbError(QStringLiteral("Cannot modify a read-only dataset"));
    if (!fireBefore(BeforeEdit))
        return;
    startEditBuffer(false);
    setState(dsEdit);
    fire(AfterEdit);
}

void TDataSet::applyDefaults()
{
    for (TField *f : std::as_const(m_fields)) {
        if (f->m_kind != fkData || f->m_col < 0 || f->DefaultExpression.trimmed().isEmpty())
            continue;
        QString e = f->DefaultExpression.trimmed();
        QVariant v;
        if (e.size() >= 2 && (e.startsWith(QLatin1Char('\'')) || e.startsWith(QLatin1Char('"'))) && e.endsWith(e[0]))
            v = e.mid(1, e.size() - 2);
        else if (e.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            v = true;
        else if (e.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            v = false;
        else
            v = e;
        try {
            m_editValues[f->m_col] = f->toStored(v);
            m_editChanged[size_t(f->m_col)] = true;
        } catch (const EDatabaseError &) {
            // A default that does not fit the field is left out.
        }
    }
}

void TDataSet::insertRecord(bool append)
{
    checkActive();
    CheckBrowseMode();
    m_session->finishReads();
    if (!canModifyData())
        dbError(QStringLiteral("Cannot modify a read-only dataset"));
    if (!fireBefore(BeforeInsert))
        return;
    fire(BeforeScroll);
    m_insertAt = append ? int(m_view.size()) : (m_cur < 0 ? 0 : m_cur);
    startEditBuffer(true);
    m_state = dsInsert; // links hear of it below, after the record is initialised
    try {
        applyDefaults();
        initNewRecord();
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        m_state = dsBrowse;
        m_editValues.clear();
        throw;
    }
    m_state = dsBrowse;
    setState(dsInsert);
    m_modified = false;
    if (append)
        m_eof = true;
    sendEvent(TDataSource::evChanged);
    fire(AfterInsert);
    fire(AfterScroll);
}

void TDataSet::Insert() { insertRecord(false); }
void TDataSet::Append() { insertRecord(true); }

void TDataSet::UpdateRecord()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Sent even while controls are disabled: a pending edit must not be lost.
    const auto sources = m_sources;
    for (TDataSource *s : sources)
        if (m_sources.contains(s))
            s->notify(TDataSource::evUpdate);
}

void TDataSet::Post()
{
    checkActive();
    UpdateRecord();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (!fireBefore(BeforePost))
        return;
    for (TField *f : std::as_const(m_fields)) {
        if (f->m_kind != fkData || f->m_col < 0)
            continue;
        const bool isNull = isNullValue(m_editValues[f->m_col]);
        if (f->Required && isNull && f->DataType() != ftAutoInc)
            dbError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
        if (!isNull && !f->CustomConstraint.trimmed().isEmpty()) {
            RowSource src(this);
            if (!TFilterExpr::parse(f->CustomConstraint).evaluate(src, foCaseInsensitive))
                throw EDatabaseError(f->ConstraintErrorMessage.isEmpty()
                                         ? QStringLiteral("Field '%1': the value breaks the rule %2").arg(f->DisplayName(), f->CustomConstraint)
                                         : f->ConstraintErrorMessage);
        }
    }
    const bool inserting = m_state == dsInsert;
    m_session->finishReads();
    qint64 id = 0;
    if (inserting) {
        id = writeInsert(m_editValues, m_editChanged);
    } else {
        id = m_rows[size_t(m_view[size_t(m_cur)])].id;
        bool any = false;
        for (bool c : m_editChanged)
            any = any || c;
        if (any)
            writeUpdate(id, m_editOld, m_editValues, m_editChanged);
    }
    if (rereadAfterPost()) {
        const QVariantList written = m_editValues;
        m_state = dsBrowse;
        m_editValues.clear();
        m_modified = false;
        readRows();
        buildView();
        m_cur = -1;
        for (size_t i = 0; i < m_view.size(); ++i)
            if (m_rows[size_t(m_view[i])].id == id) {
                m_cur = int(i);
                break;
            }
        // The record as stored, also when the filter hides it.
        m_postedId = id;
        m_postedValues.clear();
        if (m_cur >= 0 && m_rows[size_t(m_view[size_t(m_cur)])].id == id) {
            m_postedValues = decodeRow(m_rows[size_t(m_view[size_t(m_cur)])].data, int(m_columns.size()));
        } else {
            for (const Row &row : m_rows)
                if (row.id == id) {
                    m_postedValues = decodeRow(row.data, int(m_columns.size()));
                    break;
                }
        }
        if (m_postedValues.isEmpty()) {
            // Outside what the dataset reads at all: the values as written, and a number the
            // database handed out is the row's identity.
            m_postedValues = written;
            for (size_t c = 0; c < m_columns.size() && c < size_t(m_postedValues.size()); ++c)
                if (m_columns[c].autoInc && isNullValue(m_postedValues[int(c)]))
                    m_postedValues[int(c)] = id;
        }
        if (m_cur < 0 && !m_view.empty())
            m_cur = std::clamp(inserting ? m_insertAt : m_cur, 0, int(m_view.size()) - 1);
        m_bof = m_eof = false;
        if (m_view.empty())
            m_bof = m_eof = true;
        m_state = inserting ? dsInsert : dsEdit;
    } else {
        m_postedId = id;
        m_postedValues = m_editValues;
        Row r;
        r.data = encodeRow(m_editValues);
        if (inserting) {
            r.id = id;
            m_rows.push_back(std::move(r));
            const int at = std::clamp(m_insertAt, 0, int(m_view.size()));
            m_view.insert(size_t(at), int(m_rows.size()) - 1);
            m_cur = at;
        } else {
            m_rows[size_t(m_view[size_t(m_cur)])].data = r.data;
        }
        m_bof = m_eof = false;
    }
    m_editValues.clear();
    m_editOld.clear();
    m_modified = false;
    m_calcRow = -1;
    ++m_generation;
    setState(dsBrowse);
    sendEvent(TDataSource::evChanged);
    fire(AfterPost);
}

QVariant TDataSet::PostedValue(const TField *field) const
{
    if (!field || field->m_dataSet != this || field->m_kind != fkData || field->m_col < 0
        || field->m_col >= m_postedValues.size())
        return QVariant();
    return field->fromStored(m_postedValues[field->m_col]);
}

void TDataSet::SetPostedValue(TField *field, const QVariant &value)
{
    checkActive();
    if (m_state != dsBrowse)
        dbError(QStringLiteral("Dataset not in browse mode"));
    if (!field || field->m_dataSet != this || field->m_kind != fkData || field->m_col < 0
        || field->m_col >= m_postedValues.size())
        dbError(QStringLiteral("No posted record to write"));
    if (!canModifyData())
        dbError(QStringLiteral("Cannot modify a read-only dataset"));
    QVariantList values = m_postedValues;
    values[field->m_col] = field->toStored(value);
    std::vector<bool> changed(m_columns.size(), false);
    changed[size_t(field->m_col)] = true;
    writeUpdate(m_postedId, m_postedValues, values, changed);
    m_postedValues = values;
    for (Row &row : m_rows)
        if (row.id == m_postedId) {
            row.data = encodeRow(values);
            break;
        }
    m_calcRow = -1;
    ++m_generation;
    sendEvent(TDataSource::evChanged);
}

void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (!fireBefore(BeforeCancel))
        return;
    m_editValues.clear();
    m_editOld.clear();
    m_modified = false;
    m_calcRow = -1;
    setState(dsBrowse);
    sendEvent(TDataSource::evChanged);
    fire(AfterCancel);
}

void TDataSet::CheckBrowseMode()
{
    if (!Active())
        return;
    if (m_state == dsEdit || m_state == dsInsert) {
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Delete()
{
    checkActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    m_session->finishReads();
    if (m_view.empty() || m_cur < 0)
        dbError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!canModifyData())
        dbError(QStringLiteral("Cannot modify a read-only dataset"));
    if (m_state == dsEdit) {
        m_editValues.clear();
        m_modified = false;
        setState(dsBrowse);
    }
    if (!fireBefore(BeforeDelete))
        return;
    fire(BeforeScroll);
    const int rowIndex = m_view[size_t(m_cur)];
    writeDelete(m_rows[size_t(rowIndex)].id, decodeRow(m_rows[size_t(rowIndex)].data, int(m_columns.size())));
    m_rows.erase(size_t(rowIndex));
    m_view.erase(size_t(m_cur));
    for (int &v : m_view)
        if (v > rowIndex)
            --v;
    if (m_cur >= int(m_view.size()))
        m_cur = int(m_view.size()) - 1;
    m_bof = m_eof = m_view.empty();
    m_calcRow = -1;
    ++m_generation;
    sendEvent(TDataSource::evChanged);
    fire(AfterDelete);
    fire(AfterScroll);
}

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

void TDataSet::DisableControls() { ++m_disableCount; }

void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    const bool layout = m_pendingLayout;
    m_pendingLayout = false;
    const auto sources = m_sources;
    for (TDataSource *s : sources) {
        if (!m_sources.contains(s))
            continue;
        s->notify(TDataSource::evActive);
        if (layout)
            s->notify(TDataSource::evLayout);
        s->notify(TDataSource::evChanged);
    }
}

QVariant TDataSet::valueAt(int row, const TField *field)
{
    if (!Active() || row < 0 || row >= int(m_view.size()) || !field)
        return QVariant();
    if (field->m_kind == fkData)
        return field->m_col < 0 ? QVariant() : storedAt(m_view[size_t(row)], field->m_col);
    return rowFieldValue(m_view[size_t(row)], field);
}

} // namespace platform::db
