#pragma once
// Catalogue tables made, converted and packed from their schema.
#include "host/schema/SchemaFile.h"

#include <platform/db/FieldTypes.h>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>
#include <vector>

namespace host {

class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A statement met a damaged file (or no database at all).
class DamagedError : public BuildError {
public:
    using BuildError::BuildError;
};

// The disk holding the file is full: the statement wrote nothing.
class DiskFullError : public BuildError {
public:
    using BuildError::BuildError;
};

// A statement found the file held by another connection or program: the file is sound and the
// same work can be done once it is let go.
class InUseError : public BuildError {
public:
    using BuildError::BuildError;
};

// The dataset layer's field type of a schema type (ftUnknown for SchemaType::Other).
platform::db::TFieldType fieldTypeOf(SchemaType type);

// The column definition of a schema field: "\"Name\" VARCHAR(30)"; an AutoInc field is
// "\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT". A type the schema format does not know is written
// as it stands.
QString columnDefinition(const FieldDescription &field, const QString &tableName);

// A stored value converted for a field of another type. NULL stays NULL; an empty text becomes
// NULL. String to a shorter string is cut (whole characters); a number becomes decimal text,
// a Boolean "True" or "False"; text becomes a number, date or time only when it reads as one.
// Returns false, with the reason in error, when the value cannot be converted (a number that does
// not fit, text that is no number, bytes into text...).
bool convertValue(const QVariant &value, platform::db::TFieldType from,
                  platform::db::TFieldType to, int size, QVariant &out, QString &error);

// One existing column as the builder compares it.
struct ExistingColumn {
    QString name;
    QString declaredType;
    int pk = 0; // position in the primary key, 0 = none
    platform::db::TFieldType type = platform::db::ftUnknown;
    int size = 0;
};

// Creates, alters and indexes the tables of one schema on an open SQLite connection.
// Every change of one table runs in one transaction (a savepoint inside a transaction the caller
// began); on failure it is rolled back and a BuildError tells what went wrong, a DamagedError
// when the file is damaged.
class TableBuilder {
public:
    explicit TableBuilder(QSqlDatabase db) : m_db(std::move(db)) {}

    // The table's name as the database spells it, or empty when it does not exist.
    QString existingTableName(const QString &sqlName) const;
    QList<ExistingColumn> existingColumns(const QString &tableName) const;

    // Pass 1: sets Added and Changed of every field and the table's state. A table whose
    // primary key differs from the key fields of the schema is altered as well.
    void examine(SchemaTable &table) const;

    // Pass 2 for one table: create, alter (keeping data) or leave it, then rebuild its named
    // indexes. Uses the state set by examine().
    void apply(const SchemaTable &table, int number);

    // SQLite's quick integrity check of the whole file; it reads and never writes. False with
    // what it found in problem when the file is damaged or no database at all; InUseError when
    // another program holds the file. It reads every page, so it is for work that rewrites
    // stored rows.
    bool quickCheck(QString *problem = nullptr) const;
    // The cheap part: the file is a database whose table list can be read. Throws InUseError
    // when another program holds the file.
    bool schemaReadable(QString *problem = nullptr) const;
    // True when the connection cannot write (a read-only file or medium).
    bool readOnly() const;
    // How many tables of its schema the file held after its last check, kept in the file itself
    // (its user version); 0 for a new file or one checked before the count was kept.
    int recordedTables() const;
    void recordTables(int count);
    // True when applying the examined table would cut or convert values it holds: a changed
    // field that already exists, in a table with at least one row.
    bool changesStoredValues(const SchemaTable &table) const;
    // Copies the whole database into a new file (never over an existing one). Returns false
    // with the reason in error.
    bool backupTo(const QString &file, QString *error = nullptr) const;

    // REINDEX of one table. Returns 0 or the database's error code (message in error).
    int reindex(const QString &sqlName, QString *error = nullptr);
    // VACUUM of the whole file. Returns 0 or the database's error code.
    int vacuum(QString *error = nullptr);

    // A transaction around several apply() calls: all of them stay, or none.
    void begin();
    void commit();
    void rollback() noexcept;

private:
    void createTable(const SchemaTable &table);
    // Alters a table by copying it into a new one: the steps in their order.
    void rebuildTable(const SchemaTable &table, const QString &existingName, int number);
    struct NewColumn;
    static QList<NewColumn> newColumns(const SchemaTable &table, const QList<ExistingColumn> &oldCols);
    qint64 autoIncSequence(const QString &tableName) const;
    QStringList dependentStatements(const QString &tableName, const QString &context) const;
    int rowidColumn(const QString &tableName) const;
    void copyRows(const QString &from, const QString &to, const QList<ExistingColumn> &oldCols,
                  const QList<NewColumn> &cols, int rowidCol, const QString &context);
    void keepSequence(const SchemaTable &table, const QString &tableName, qint64 sequence, const QString &context);
    void rebuildIndexes(const SchemaTable &table, const QString &tableName);

    void exec(const QString &sql, const QString &context);

    QSqlDatabase m_db;
    std::vector<bool> m_savepoints; // per open begin(): a savepoint inside the caller's transaction
};

} // namespace host
