#include "platform/db/Session.h"

#include "platform/db/Aliases.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetTypes.h"
#include "platform/db/Filter.h"
#include "platform/db/PreparedSelect.h"
#include "platform/db/Statement.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>

namespace platform::db {

namespace {

// Helper threads a statement on the session's own connection may sort on: a list of many rows
// read there whole is sorted in parts while its rows are still being read.
constexpr int kSortThreads = 2;

Statement prepared(sqlite3 *h, const QString &sql)
{
    Statement s;
    if (s.prepare(h, sql.toUtf8()) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(h)) + QStringLiteral("\n") + sql, sqlite3_extended_errcode(h));
    return s;
}

void bindAll(sqlite3_stmt *s, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        if (isNullValue(v)) {
            sqlite3_bind_null(s, i + 1);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            sqlite3_bind_int64(s, i + 1, v.toLongLong());
            break;
        case QMetaType::Bool:
            sqlite3_bind_int64(s, i + 1, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Double:
            sqlite3_bind_double(s, i + 1, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob64(s, i + 1, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            sqlite3_bind_text(s, i + 1, v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        default: {
            const QByteArray b = v.toString().toUtf8();
            sqlite3_bind_text64(s, i + 1, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
}

// One column of the current row, as its stored type: integer, real, text, blob or null.
QVariant columnValue(sqlite3_stmt *s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT: return sqlite3_column_double(s, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)), sqlite3_column_bytes(s, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(s, column)), sqlite3_column_bytes(s, column));
    default: return QVariant();
    }
}

QList<QVariantList> selectRows(sqlite3 *h, const QString &sql, const QVariantList &params, QStringList *columnNames)
{
    const Statement s = prepared(h, sql);
    bindAll(s.get(), params);
    const int columns = sqlite3_column_count(s.get());
    if (columnNames) {
        columnNames->clear();
        for (int i = 0; i < columns; ++i)
            *columnNames << QString::fromUtf8(sqlite3_column_name(s.get(), i));
    }
    QList<QVariantList> rows;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << columnValue(s.get(), i);
        rows << row;
    }
    if (rc != SQLITE_DONE)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(h)), sqlite3_extended_errcode(h));
    return rows;
}

} // namespace

void TSession::OpenAlias(const QString &alias, bool create)
{
    QString file;
    try {
        file = aliasDatabaseFile(alias);
    } catch (const AliasError &e) {
        throw EDatabaseError(QString::fromUtf8(e.what()));
    }
    if (file.isEmpty())
        throw EDatabaseError(QStringLiteral("Unknown database alias: %1").arg(alias));
    OpenFile(file, create);
    m_alias = alias;
}

void TSession::OpenFile(const QString &file, bool create)
{
    Close();
    const QString name = uniqueConnectionName(QStringLiteral("platform-db-session-"));
    try {
        QSqlDatabase db = openConnection(file, name, create);
        m_handle = sqliteHandle(db);
        sqlite3_limit(m_handle, SQLITE_LIMIT_WORKER_THREADS, kSortThreads);
    } catch (const std::runtime_error &e) {
        throw EDatabaseError(QString::fromUtf8(e.what()));
    }
    m_connectionName = name;
    m_file = file;
    m_alias.clear();
}

sqlite3 *TSession::takeReader()
{
    // An in-memory or temporary database is this connection's alone.
    if (!m_handle || !sqlite3_get_autocommit(m_handle) || m_file.isEmpty() || m_file.startsWith(QLatin1Char(':')))
        return nullptr;
    if (!m_readers.empty()) {
        sqlite3 *h = m_readers.back();
        m_readers.pop_back();
        return h;
    }
    sqlite3 *h = nullptr;
    // Used by one thread at a time, as the session's own connection is.
    if (sqlite3_open_v2(m_file.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        sqlite3_close(h);
        return nullptr;
    }
    registerFunctions(h);
    // A list read here sorts on this thread alone: helpers started afresh in a new process
    // made a window's first opening slower and far less even (their memory comes new too),
    // and the rest of the list is read beside the window on a thread of its own anyway.
    sqlite3_limit(h, SQLITE_LIMIT_WORKER_THREADS, 0);
    // A list is read here in one pass, so a small cache loses nothing, and a sort keeps its
    // runs in memory at their smallest: less fresh memory for a new process to fault in.
    sqlite3_exec(h, "PRAGMA cache_size=-512", nullptr, nullptr, nullptr);
    return h;
}

void TSession::giveBackReader(sqlite3 *reader)
{
    if (!reader)
        return;
    // What it kept of the file is dropped: the next list reads it from the system's cache as
    // fast, and a connection waiting in the pool holds no memory meanwhile.
    sqlite3_db_release_memory(reader);
    if (m_handle)
        m_readers.push_back(reader);
    else
        sqlite3_close(reader);
}

QSqlDatabase TSession::database() const
{
    return m_connectionName.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(m_connectionName, false);
}

void TSession::StartTransaction()
{
    if (!m_handle)
        throw EDatabaseError(QStringLiteral("The database is not open"));
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("A transaction is already active"));
    ExecSQL(QStringLiteral("BEGIN IMMEDIATE"));
}

void TSession::Commit()
{
    if (!InTransaction())
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    ExecSQL(QStringLiteral("COMMIT"));
}

void TSession::Rollback()
{
    if (!InTransaction())
        return;
    ExecSQL(QStringLiteral("ROLLBACK"));
}

bool TSession::InTransaction() const { return m_handle && !sqlite3_get_autocommit(m_handle); }

int TSession::ExecSQL(const QString &sql, const QVariantList &params)
{
    if (!m_handle)
        throw EDatabaseError(QStringLiteral("The database is not open"));
    finishReads();
    const Statement s = prepared(m_handle, sql);
    bindAll(s.get(), params);
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(m_handle)), sqlite3_extended_errcode(m_handle));
    return sqlite3_changes(m_handle);
}

qint64 TSession::InsertSQL(const QString &sql, const QVariantList &params)
{
    ExecSQL(sql, params);
    return sqlite3_last_insert_rowid(m_handle);
}

QVariant TSession::SelectValue(const QString &sql, const QVariantList &params)
{
    if (!m_handle)
        throw EDatabaseError(QStringLiteral("The database is not open"));
    const Statement s = prepared(m_handle, sql);
    bindAll(s.get(), params);
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE)
        return QVariant();
    if (rc != SQLITE_ROW)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(m_handle)), sqlite3_extended_errcode(m_handle));
    return columnValue(s.get(), 0);
}

QList<QVariantList> TSession::SelectRows(const QString &sql, const QVariantList &params, QStringList *columnNames)
{
    if (!m_handle)
        throw EDatabaseError(QStringLiteral("The database is not open"));
    return selectRows(m_handle, sql, params, columnNames);
}

QList<QVariantList> SelectRows(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    sqlite3 *h = db.isOpen() ? sqliteHandle(db) : nullptr;
    if (!h)
        throw EDatabaseError(QStringLiteral("The database is not open"));
    return selectRows(h, sql, params, nullptr);
}

QStringList TSession::TableNames() const
{
    QStringList out;
    if (!m_handle)
        return out;
    const Statement s = prepared(m_handle, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (sqlite3_step(s.get()) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0)));
    return out;
}

QString TSession::resolveTableName(const QString &name) const
{
    if (!m_handle)
        return QString();
    QString n = name.trimmed();
    static const QRegularExpression ext(QStringLiteral("\\.db$"), QRegularExpression::CaseInsensitiveOption);
    n.remove(ext);
    const QString lower = n.toLower();
    const Statement s = prepared(m_handle, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view')"));
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        const QString t = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0)));
        if (t.toLower() == lower)
            return t;
    }
    return QString();
}

TTransaction::TTransaction(TSession &session) : m_session(session)
{
    if (session.InTransaction()) {
        m_savepoint = QStringLiteral("sp%1").arg(++session.m_savepoints);
        session.ExecSQL(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        session.ExecSQL(QStringLiteral("BEGIN IMMEDIATE"));
    }
}

TTransaction::~TTransaction()
{
    if (m_done)
        return;
    try {
        Rollback();
    } catch (...) {
        // A failed rollback in a destructor has nowhere to go; SQLite undoes the rest on close.
    }
}

void TTransaction::Commit()
{
    if (m_done)
        return;
    if (m_savepoint.isEmpty())
        m_session.ExecSQL(QStringLiteral("COMMIT"));
    else
        m_session.ExecSQL(QStringLiteral("RELEASE ") + m_savepoint);
    m_done = true;
}

void TTransaction::Rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_session.Active())
        return;
    if (m_savepoint.isEmpty()) {
        if (m_session.InTransaction())
            m_session.ExecSQL(QStringLiteral("ROLLBACK"));
    } else {
        m_session.ExecSQL(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        m_session.ExecSQL(QStringLiteral("RELEASE ") + m_savepoint);
    }
}

// --- a select run many times (beside SelectRows: the same preparing and binding) -----------

TPreparedSelect::TPreparedSelect(TSession &session, const QString &sql) : m_session(session), m_handle(session.handle())
{
    if (!m_handle)
        throw EDatabaseError(QStringLiteral("The database is not open"));
    m_statement = prepared(m_handle, sql);
}

void TPreparedSelect::Run(const QVariantList &params, const std::function<void()> &onRow)
{
    // The session may have closed (or opened another file) since.
    if (m_session.handle() != m_handle || !m_handle)
        throw EDatabaseError(QStringLiteral("The database is not open"));
    sqlite3_stmt *s = m_statement.get();
    // The statement lets go of what it read (and its read lock) on every way out.
    struct Reset {
        sqlite3_stmt *s;
        ~Reset()
        {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    } reset{s};
    bindAll(s, params);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        onRow();
    if (rc != SQLITE_DONE)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(m_handle)), sqlite3_extended_errcode(m_handle));
}

bool TPreparedSelect::IsNull(int column) const
{
    return sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL;
}

qint64 TPreparedSelect::Int(int column) const
{
    return sqlite3_column_int64(m_statement.get(), column);
}

QByteArrayView TPreparedSelect::Bytes(int column) const
{
    const void *p = sqlite3_column_blob(m_statement.get(), column);
    return QByteArrayView(static_cast<const char *>(p), sqlite3_column_bytes(m_statement.get(), column));
}

} // namespace platform::db
