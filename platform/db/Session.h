#pragma once
// Sessions: one SQLite connection per catalogue, its transactions and one-off statements.
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

struct sqlite3;

namespace platform::db {

class TDataSet;

// One connection per catalogue: opened on an alias (its folder's database file) or on a file.
// Datasets created on a session use its connection; closing the session closes them all.
class TSession : public QObject {
    Q_OBJECT
public:
    explicit TSession(QObject *parent = nullptr);
    ~TSession() override;

    QString SessionName;

    // Opens the database of an alias; a missing alias or file is an error (create: the table
    // builder makes a missing file).
    void OpenAlias(const QString &alias, bool create = false);
    // Opens a database file.
    void OpenFile(const QString &file, bool create = false);
    // Closes every dataset of the session, then the connection.
    void Close();
    bool Active() const { return m_handle != nullptr; }
    QString AliasName() const { return m_alias; }
    QString DatabaseFile() const { return m_file; }

    // The Qt connection (for code that wants QSqlQuery) and the raw handle.
    QSqlDatabase database() const;
    sqlite3 *handle() const { return m_handle; }

    // Transactions: one at a time; every post outside one is committed at once.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs one statement with bound values (":name" or "?" placeholders in order); returns the
    // number of rows changed. Throws EDatabaseError.
    int ExecSQL(const QString &sql, const QVariantList &params = {});
    // Reads the rest of every list still reading: nothing writes while a statement reads.
    void finishReads();
    // Runs one INSERT with bound values and returns the rowid that statement gave its row.
    qint64 InsertSQL(const QString &sql, const QVariantList &params = {});
    // Runs a query and returns the first column of the first row (null when none).
    QVariant SelectValue(const QString &sql, const QVariantList &params = {});
    // Runs a query and returns every row, each a list of its columns (null as an invalid value);
    // columnNames, when given, gets the result's column names (as named by "As").
    QList<QVariantList> SelectRows(const QString &sql, const QVariantList &params = {}, QStringList *columnNames = nullptr);
    // Names of the tables of the database.
    QStringList TableNames() const;
    // The real name of a table given without case and with or without ".db"; empty when missing.
    QString resolveTableName(const QString &name) const;

    QList<TDataSet *> DataSets() const { return m_dataSets; }
    // True while Close() is closing the datasets.
    bool closing() const { return m_closing; }
    TDataSet *FindDataSet(const QString &objectName) const;

    // A connection of its own to the session's file, for a list that reads the rest of its rows
    // on a thread of its own while this one goes on; null when there is none to be had (no file,
    // a transaction open: what it has written is not for others to see). Kept for the next
    // reading when given back, closed with the session.
    sqlite3 *takeReader();
    void giveBackReader(sqlite3 *reader);

private:
    friend class TDataSet;
    friend class TTransaction;
    void attach(TDataSet *ds);
    void detach(TDataSet *ds);
    QString m_alias;
    QString m_file;
    QString m_connectionName;
    sqlite3 *m_handle = nullptr;
    std::vector<sqlite3 *> m_readers; // connections given back, free for the next reading
    QList<TDataSet *> m_dataSets;
    int m_savepoints = 0;
    bool m_closing = false;
};

// TSession::SelectRows on a Qt connection that no session holds (a folder opened for a moment).
QList<QVariantList> SelectRows(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {});

// A transaction for a change that takes several statements: committed by Commit(), rolled
// back by the destructor otherwise. Inside another open transaction it is a savepoint, so
// helpers can nest guards.
class TTransaction {
public:
    explicit TTransaction(TSession &session);
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;
    void Commit();
    void Rollback();

private:
    TSession &m_session;
    QString m_savepoint; // empty: the outermost transaction
    bool m_done = false;
};

} // namespace platform::db
