#pragma once
// A table of the session's database: its rows in the order of an index, a detail of a master's
// current record, and the writes of its rows.
#include "platform/db/DataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace platform::db {

class TDataSource;
class TSession;

// A table of the session's database, by name without case and without ".db".
class TTable : public TDataSet {
    Q_OBJECT
public:
    explicit TTable(TSession *session, QObject *parent = nullptr);
    ~TTable() override;

    TProp<QString> TableName;
    TProp<QString> IndexName;       // a named index of the table
    TProp<QString> IndexFieldNames; // "A;B": order (and master link fields)
    TProp<bool> ReadOnly;
    // Only a lookup source: opening reads no rows, and lookup fields that name this table find
    // each value by its key in the database, so a large table costs nothing until a value is
    // shown. Set before opening.
    bool LookupSource = false;
    // Master-detail: the rows whose index fields equal MasterFields of the master's current
    // record. Without index fields the detail fields have the master fields' names. While the
    // master source has no open dataset the detail has no rows.
    TDataSource *MasterSource() const { return m_masterSource; }
    void SetMasterSource(TDataSource *source);
    TProp<QString> MasterFields;

    // The table's real name in the database.
    QString resolvedTableName() const { return m_realName; }
    // Fields of the current order: IndexFieldNames, else the named index, else the key.
    QStringList IndexFields() const;
    // Exact search on the index fields (one value per index field, or fewer: the first ones).
    bool FindKey(const QVariantList &keyValues);
    // Posts a pending edit; every post is committed unless a session transaction is open.
    void FlushBuffers();
    // Deletes every row of the table.
    void EmptyTable();
    bool Exists() const;

protected:
    QString selectSql() override;
    void bindSelect(sqlite3_stmt *stmt) override;
    void prepareOpen() override;
    qint64 writeInsert(const QVariantList &values, const std::vector<bool> &assigned) override;
    void writeUpdate(qint64 id, const QVariantList &oldValues, const QVariantList &values,
                     const std::vector<bool> &changed) override;
    void writeDelete(qint64 id, const QVariantList &values) override;
    bool canModifyData() const override { return !ReadOnly(); }
    bool rereadAfterPost() const override { return true; }
    void initNewRecord() override;
    void doClose() override;
    bool lookupByKey(const QStringList &keyFields, const QVariantList &values, const QString &resultField,
                     QVariant &out) const override;

private:
    class MasterLink;
    friend class MasterLink;
    void masterChanged(bool scrolled);
    void followMaster(bool scrolled);
    QStringList detailFields() const;
    QStringList orderFields() const;
    void optionsChanged();
    QVariantList masterValues() const;

    void columnsRead() override;
    QString realColumn(const QString &name) const;
    bool textColumn(const QString &name) const;

    TDataSource *m_masterSource = nullptr;
    std::unique_ptr<MasterLink> m_masterLink;
    QString m_realName;
    QStringList m_pkColumns;
    QString m_autoIncColumn;
    struct TableColumn {
        QString name;
        TFieldType type = ftUnknown;
    };
    std::vector<TableColumn> m_tableColumns;
    QVariantList m_lastMaster;
    bool m_masterRestricted = false; // linked to a master source through link fields
    bool m_masterLive = false;       // ... whose dataset is open
    bool m_relinking = false;        // in SetMasterSource: the link's own notices wait for its one read
    bool m_followFailed = false;     // the last read after the master failed
};

} // namespace platform::db
