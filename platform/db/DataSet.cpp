/*
 * Implements the dataset's life cycle and cursor. Opening runs the subclass's statement, reads
 * rows into m_rows and builds m_view, the indexes of the rows that pass the filter; m_cur indexes
 * m_view. Each move first goes through checkActive, which may open a dataset that waits for its
 * first use, and then through CheckBrowseMode. Each move fires BeforeScroll and AfterScroll around
 * the change, and the links hear of scrolls through sendEvent. Whatever needs rows beyond those
 * read so far calls readRestQuietly first, and the base class refuses every write.
 */
#include "platform/db/DataSet.h"

#include "platform/db/DataSource.h"
#include "platform/db/PausedReading.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

#include <QTimer>

#include <sqlite3.h>

#include <algorithm>

namespace platform::db {

// fireBefore catches EAbort, so a Before handler that calls Abort() cancels the operation without
// an error reaching the caller.
void Abort() { throw EAbort(); }

QString TDataSet::dataSetName(const QObject *o)
{
    // An unnamed dataset is called "Dataset", the prefix of every error message it throws.
    return o->objectName().isEmpty() ? QStringLiteral("Dataset") : o->objectName();
}

TDataSet::TDataSet(TSession *session, QObject *parent)
    : QObject(parent), Filter(QString()), Filtered(false), FilterOptions(0u)
{
    // The text is parsed again before filterChanged, so the new expression is the one applied.
    Filter.setOnChange([this] {
        m_textFilter = TFilterExpr::parse(Filter());
        filterChanged();
    });
    Filtered.setOnChange([this] { filterChanged(); });
    // Options alone change nothing while no filter applies, so the view is rebuilt only while
    // Filtered.
    FilterOptions.setOnChange([this] {
        if (Filtered())
            filterChanged();
    });
    // Fields without a name, or named automatically before, take the dataset's name followed by
    // the field name ("Orders" and "Id" give "OrdersId"). The autoName mark lets later renames
    // follow, while a name set by hand stays.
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
    // A copy is iterated, so the loop is unaffected by whatever SetDataSet does to m_sources.
    const auto sources = m_sources;
    for (TDataSource *s : sources)
        s->SetDataSet(nullptr);
    if (m_session)
        m_session->detach(this);
}

void TDataSet::SetSession(TSession *session)
{
    // The read-ahead statement and the open rows belong to the old session's database, so they are
    // dropped before detaching.
    if (session == m_session)
        return;
    m_ahead.reset();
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
    // When already open, not waiting, or the session's database is closed, nothing happens, and a
    // waiting dataset keeps waiting.
    if (Active() || !m_openOnFirstUse || !m_session || !m_session->Active())
        return Active(); // without an open database it keeps waiting
    // Cleared before Open, so calls back into this method during the opening do not open it a
    // second time.
    m_openOnFirstUse = false; // also keeps the opening from opening it again
    // The failure is kept and logged instead of thrown; checkActive rethrows it at the next
    // operation that needs the dataset open.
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
    // The caller gets the real reason the first-use opening failed rather than the generic
    // closed-dataset message.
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
    // The message is prefixed with the dataset's name; the code and the bare text travel
    // separately in the exception.
    throw EDatabaseError(QStringLiteral("%1: %2").arg(dataSetName(this), what), code, what);
}

// Null gives SQL NULL, every integer type an int64, a bool 0 or 1, dates and times text in the
// layouts below, and anything else its string as UTF-8. SQLITE_TRANSIENT makes SQLite copy the
// bytes, since the QByteArray temporaries die at the end of each statement.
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

// The session's pending reads are finished before the statement runs, as any write does. Only one
// step is taken: a statement that returns rows counts as done after its first row.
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

void TDataSet::fire(const TDataSetNotify &event)
{
    if (event)
        event(*this);
}

// No handler means go on; any exception other than EAbort reaches the caller.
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

// Crossing into or out of dsInactive sends evActive, any other change evState: dsBrowse to dsEdit
// sends evState, dsInactive to dsBrowse evActive.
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

// dbError never returns, so these writes need no return value.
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

void TDataSet::Open()
{
    if (Active())
        return;
    if (!m_session || !m_session->Active())
        dbError(QStringLiteral("the database is not open"));
    // An aborted BeforeOpen leaves the dataset closed, without an error.
    if (!fireBefore(BeforeOpen))
        return;
    prepareOpen();
    // On a failure the rows and any paused reading are dropped and doClose runs before rethrowing,
    // so the dataset stays inactive.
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
    // The cursor starts on the first row with Bof set; Eof is set only when no row is visible.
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
    // Waiting for first use ends, and its error is forgotten, even when the dataset is already
    // closed.
    m_openOnFirstUse = false;
    m_firstUseError = nullptr;
    if (!Active())
        return;
    if (!fireBefore(BeforeClose))
        return;
    closeQuiet();
    fire(AfterClose);
}

// Closes without Before or After events. The generation is raised so that nothing built from the
// old rows passes as current.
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
    // readingEnded(false) is emitted only when rows were still to be read, and after the state is
    // inactive.
    if (reading)
        emit readingEnded(false);
}

int TDataSet::RecordCount() const
{
    if (!OpenIfWaiting())
        return 0;
    // The rest is read so that the count covers every row, not only those read so far.
    readRestQuietly();
    return int(m_view.size());
}

// While inserting into an empty view, the new record makes the dataset count as not empty.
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
    // The rest is read only when the position lies past the rows read so far.
    if (recNo > int(m_view.size()))
        readRestQuietly();
    if (m_view.empty())
        return;
    fire(BeforeScroll);
    // Out-of-range positions are clamped: with 10 rows, 0 gives the first record and 99 the tenth.
    moveTo(std::clamp(recNo - 1, 0, int(m_view.size()) - 1), true);
}

void TDataSet::scrolled(int distance)
{
    // The cached calculated values belong to the old record, so they are dropped.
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
    // BeforeScroll and AfterScroll fire even when the cursor was already on the first record;
    // links hear of a scroll only when it moved.
    if (old != m_cur)
        scrolled(m_cur - old);
    fire(AfterScroll);
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    // Every row is read first, so the record reached is truly the last.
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
    // Computed in qint64 so that a huge distance cannot overflow. The rest is read only when the
    // move reaches past the rows read.
    if (distance > 0 && qint64(m_cur) + distance >= qint64(m_view.size()))
        readRestQuietly();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        fire(AfterScroll);
        return 0;
    }
    // A move past either end stops on the last or first row and sets Eof or Bof: with 5 rows and
    // the cursor on index 3, MoveBy(4) targets 7, stops on 4 with Eof set and returns 1. MoveBy(0)
    // leaves both flags as they were.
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
    // A bookmark keeps the row's id, not its position. It is invalid when closed, with no current
    // record, or while inserting.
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
    // Only when rows are still to be read is the rest read, and only the newly read rows are
    // searched.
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
    // A bookmark whose record is gone or filtered out throws before any scroll event fires.
    if (row < 0)
        dbError(QStringLiteral("Record not found"));
    fire(BeforeScroll);
    moveTo(row, true);
}

} // namespace platform::db
