#pragma once
// A query: its SQL lines, named parameters, results and statements, and the update statements of
// a live query.
#include "platform/db/DataSet.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace platform::db {

class TDataSource;
class TSession;

// SQL text as a list of lines; changing it closes its query.
class TStrings {
public:
    class Line {
    public:
        Line(TStrings *s, int i) : m_s(s), m_i(i) {}
        Line &operator=(const QString &text)
        {
            m_s->SetStrings(m_i, text);
            return *this;
        }
        operator QString() const { return m_s->Strings(m_i); }
        QString operator()() const { return m_s->Strings(m_i); }

    private:
        TStrings *m_s;
        int m_i;
    };

    explicit TStrings(std::function<void()> onChange = {}) : m_onChange(std::move(onChange)) {}
    int Count() const { return int(m_lines.size()); }
    QString Strings(int i) const; // throws EDatabaseError when out of range
    void SetStrings(int i, const QString &text);
    Line operator[](int i) { return Line(this, i); }
    QString operator[](int i) const { return Strings(i); }
    void Add(const QString &line);
    void Clear();
    void Insert(int i, const QString &line);
    void Delete(int i);
    QString Text() const; // lines joined by "\n"
    void SetText(const QString &text);
    QStringList lines() const { return m_lines; }
    void Assign(const QStringList &lines);

private:
    void changed()
    {
        if (m_onChange)
            m_onChange();
    }
    QStringList m_lines;
    std::function<void()> m_onChange;
};

// A named parameter of a query or an update statement.
struct TParam {
    QString Name;
    QVariant Value;
    bool Bound = false; // a value was set (else it comes from the DataSource)
    void SetValue(const QVariant &v)
    {
        Value = v;
        Bound = true;
    }
    void Clear()
    {
        Value = QVariant();
        Bound = true;
    }
};

class TUpdateSQL;

// A query: SQL lines, named parameters (":name"), Open for results and ExecSQL for statements.
// Result column names follow the old engine: duplicates get "_1", "_2"; an unnamed aggregate
// over one column is called "COUNT OF Band". Quoted table names written with ".db" are
// understood ("Cassette.DB" -> Cassette).
class TQuery : public TDataSet {
    Q_OBJECT
public:
    explicit TQuery(TSession *session, QObject *parent = nullptr);
    ~TQuery() override;

    TStrings SQL;
    QList<TParam> &Params();
    TParam *FindParam(const QString &name);
    TParam &ParamByName(const QString &name); // throws EDatabaseError when missing
    int ParamCount();
    // Unbound parameters take the value of the same-named field of this source's dataset;
    // the query re-runs when that dataset scrolls.
    TDataSource *DataSource() const { return m_paramSource; }
    void SetDataSource(TDataSource *source);

    // Runs a statement that returns no rows; returns the number of rows changed.
    int ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }

    // Live editing through an update object: with CachedUpdates the changes are kept until
    // ApplyUpdates; without, each post runs the update statements at once.
    bool CachedUpdates = false;
    TUpdateSQL *UpdateObject = nullptr;
    bool UpdatesPending() const;
    void ApplyUpdates(); // one transaction; on error nothing is applied and the cache stays
    void CancelUpdates();
    void CommitUpdates(); // forgets applied changes

    // The SQL as it is run (after the ".db" names are rewritten), for tests and messages.
    QString effectiveSql() const;

protected:
    QString selectSql() override;
    void bindSelect(sqlite3_stmt *stmt) override;
    void prepareOpen() override;
    qint64 writeInsert(const QVariantList &values, const std::vector<bool> &assigned) override;
    void writeUpdate(qint64 id, const QVariantList &oldValues, const QVariantList &values,
                     const std::vector<bool> &changed) override;
    void writeDelete(qint64 id, const QVariantList &values) override;
    bool canModifyData() const override { return UpdateObject != nullptr; }
    void doClose() override;

private:
    class ParamLink;
    friend class ParamLink;
    friend class TUpdateSQL;
    void sqlChanged();
    void parseParams();
    void bindParams(sqlite3_stmt *stmt);
    QVariant paramValue(const TParam &p) const;
    enum ChangeKind { ckModified, ckInserted, ckDeleted };
    struct Change {
        ChangeKind kind;
        QVariantList oldValues;
        QVariantList newValues;
    };
    void runUpdate(ChangeKind kind, const QVariantList &oldValues, const QVariantList &newValues);
    void refreshParams(bool always);
    QVariantList sourceParamValues() const;
    QVariantList m_lastParamValues;

    QList<TParam> m_params;
    bool m_paramsDirty = true;
    TDataSource *m_paramSource = nullptr;
    std::unique_ptr<ParamLink> m_paramLink;
    int m_rowsAffected = 0;
    std::vector<std::pair<qint64, Change>> m_changes; // in order of change, per row id
};

// The statements a live query runs for its changes. Parameters ":FIELD" take the new value,
// ":OLD_FIELD" the value the row had when it was read.
class TUpdateSQL : public QObject {
    Q_OBJECT
public:
    explicit TUpdateSQL(QObject *parent = nullptr) : QObject(parent) {}
    TStrings ModifySQL;
    TStrings InsertSQL;
    TStrings DeleteSQL;
};

} // namespace platform::db
