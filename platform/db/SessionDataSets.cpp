// A session's life and the datasets on it: made and deleted with its module, closing its
// datasets with its connection, reading their rows to the end before a write, finding one by name.
#include "platform/db/Session.h"

#include "platform/db/DataSet.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <sqlite3.h>

#include <algorithm>

namespace platform::db {

namespace {

// The sessions of this module. The library is linked into the program and into each plug-in
// module; a session a module leaves behind when it is unloaded could never be deleted after (its
// code is gone), and its connection would stay in Qt's process-wide list with nobody to close it:
// both go with the module. Sessions are always made with new.
struct LiveSessions {
    QList<TSession *> sessions;
    ~LiveSessions()
    {
        // At the end of the process Qt's own list may be gone already; only a module unloaded
        // while the program runs has anything left to remove.
        if (!QCoreApplication::instance())
            return;
        while (!sessions.isEmpty())
            delete sessions.takeLast();
    }
};

LiveSessions &liveSessions()
{
    static LiveSessions live;
    return live;
}

} // namespace

TSession::TSession(QObject *parent) : QObject(parent) { liveSessions().sessions.append(this); }

TSession::~TSession()
{
    liveSessions().sessions.removeAll(this);
    Close();
    const auto sets = m_dataSets;
    for (TDataSet *ds : sets)
        ds->m_session = nullptr;
}

void TSession::attach(TDataSet *ds)
{
    if (!m_dataSets.contains(ds))
        m_dataSets.append(ds);
}

void TSession::detach(TDataSet *ds) { m_dataSets.removeAll(ds); }

void TSession::Close()
{
    m_closing = true;
    const auto sets = m_dataSets;
    for (TDataSet *ds : sets)
        if (m_dataSets.contains(ds)) {
            ds->m_ahead.reset();
            if (ds->Active())
                ds->closeQuiet();
        }
    m_closing = false;
    if (m_handle && !sqlite3_get_autocommit(m_handle))
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    m_handle = nullptr;
    for (sqlite3 *reader : m_readers)
        sqlite3_close(reader);
    m_readers.clear();
    m_savepoints = 0;
    if (!m_connectionName.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
    }
}

void TSession::finishReads()
{
    // Every write asks: most find no list reading, and copy nothing.
    if (std::none_of(m_dataSets.cbegin(), m_dataSets.cend(),
                     [](const TDataSet *ds) { return ds->ReadingRows() || ds->m_ahead; }))
        return;
    const auto sets = m_dataSets;
    for (TDataSet *ds : sets)
        if (m_dataSets.contains(ds)) {
            ds->m_ahead.reset(); // its opening reads after the write
            ds->readRestQuietly();
        }
}

TDataSet *TSession::FindDataSet(const QString &objectName) const
{
    for (TDataSet *ds : m_dataSets)
        if (ds->objectName().compare(objectName, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

} // namespace platform::db
