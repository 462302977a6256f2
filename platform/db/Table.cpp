/*
 * Presents one SQLite table as a dataset. Opening looks up the table's real name and reads its
 * columns, primary key and AUTOINCREMENT column from the schema. selectSql then builds the query:
 * rowid first, an optional master-detail filter and an ORDER BY taken from the chosen index. Edits
 * go back as INSERT, UPDATE and DELETE statements keyed on rowid. A private link to the master's
 * data source calls followMaster whenever the master opens, changes or scrolls, and the details
 * are read again only when their link values differ.
 */
#include "platform/db/Table.h"

#include "platform/core/UiService.h"
#include "platform/db/CallerTells.h"
#include "platform/db/Collation.h"
#include "platform/db/Connection.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

#include <QScopeGuard>

#include <utility>

#include <sqlite3.h>

namespace platform::db {

// Forwards master events to the table. Activity and data changes always lead to a reread (scrolled
// = false); a scroll passes true, so masterChanged can skip the reread when the link values are
// the same.
class TTable::MasterLink : public TDataLink {
public:
    explicit MasterLink(TTable *t) : m_t(t) {}

protected:
    void ActiveChanged() override { m_t->followMaster(false); }
    void DataSetChanged() override { m_t->followMaster(false); }
    void DataSetScrolled(int) override { m_t->followMaster(true); }

private:
    TTable *m_t;
};

// Changing TableName closes the table, while changing the index or the master fields rereads an
// open one. m_idIsRowId marks records as identified by rowid, which selectSql puts in the first
// column.
TTable::TTable(TSession *session, QObject *parent)
    : TDataSet(session, parent), TableName(QString()), IndexName(QString()), IndexFieldNames(QString()),
      ReadOnly(false), MasterFields(QString()), m_masterLink(std::make_unique<MasterLink>(this))
{
    TableName.setOnChange([this] { Close(); });
    IndexName.setOnChange([this] { optionsChanged(); });
    IndexFieldNames.setOnChange([this] { optionsChanged(); });
    MasterFields.setOnChange([this] { masterChanged(false); });
    m_idIsRowId = true;
}

TTable::~TTable()
{
    // Leaving the master posts a row still being edited; a table going away never throws.
    try {
        m_masterLink->SetDataSource(nullptr);
    } catch (...) {
    }
}

// While SetDataSource fires its own link events, m_relinking makes followMaster ignore them; the
// single followMaster afterwards does the work. The scope guard clears the flag even when
// SetDataSource throws.
void TTable::SetMasterSource(TDataSource *source)
{
    if (source == m_masterSource)
        return;
    m_masterSource = source;
    {
        m_relinking = true;
        const auto relinked = qScopeGuard([this] { m_relinking = false; });
        m_masterLink->SetDataSource(source);
    }
    followMaster(false);
}

bool TTable::Exists() const { return m_session && !m_session->resolveTableName(TableName()).isEmpty(); }

// Fills m_tableColumns, m_pkColumns and m_autoIncColumn for the open. Any error is raised through
// dbError, before a query is built.
void TTable::prepareOpen()
{
    if (!m_session || !m_session->Active())
        dbError(QStringLiteral("the database is not open"));
    m_realName = m_session->resolveTableName(TableName());
    if (m_realName.isEmpty())
        dbError(QStringLiteral("Table does not exist: %1").arg(TableName()));
    sqlite3 *h = handle();
    m_tableColumns.clear();
    m_pkColumns.clear();
    m_autoIncColumn.clear();
    {
        Statement st;
        const QByteArray sql = (QStringLiteral("PRAGMA table_info(") + quoteIdent(m_realName) + QLatin1Char(')')).toUtf8();
        if (st.prepare(h, sql) != SQLITE_OK)
            dbError(QString::fromUtf8(sqlite3_errmsg(h)), sqlite3_extended_errcode(h));
        QList<QPair<int, QString>> pk;
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            TableColumn c;
            c.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1)));
            // A column declared with no type yields null here, which is read as an empty declared
            // type.
            const char *decl = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 2));
            c.type = fieldTypeFromDeclared(QString::fromUtf8(decl ? decl : ""));
            // table_info's sixth column is the column's 1-based place in the primary key, or 0
            // when it is not part of the key.
            const int pkPos = sqlite3_column_int(st.get(), 5);
            if (pkPos > 0)
                pk.append({pkPos, c.name});
            m_tableColumns.push_back(c);
        }
        // Sorting by that place gives the key's declared order, not the column order. Example:
        // columns a, b with PRIMARY KEY(b, a) give pk pairs (2,a),(1,b), so m_pkColumns becomes b,
        // a.
        std::sort(pk.begin(), pk.end());
        for (const auto &p : pk)
            m_pkColumns << p.second;
    }
    // Only a single-column key is checked. The check searches the table's CREATE text for the word
    // AUTOINCREMENT, ignoring case.
    if (m_pkColumns.size() == 1) {
        Statement st;
        if (st.prepare(h, QByteArrayLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?")) == SQLITE_OK) {
            const QByteArray n = m_realName.toUtf8();
            sqlite3_bind_text(st.get(), 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st.get()) == SQLITE_ROW) {
                const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
                if (sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
                    m_autoIncColumn = m_pkColumns.first();
            }
        }
    }
}

// Applies the schema facts to the columns of the result set; matching is by name, ignoring case.
void TTable::columnsRead()
{
    for (Column &c : m_columns) {
        c.primaryKey = m_pkColumns.contains(c.name, Qt::CaseInsensitive);
        c.autoInc = !m_autoIncColumn.isEmpty() && c.name.compare(m_autoIncColumn, Qt::CaseInsensitive) == 0;
        if (c.autoInc)
            c.type = ftAutoInc;
    }
}

// Returns the column name as the table spells it, or empty when there is no such column; callers
// turn empty into a "not found" error.
QString TTable::realColumn(const QString &name) const
{
    for (const TableColumn &c : m_tableColumns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c.name;
    return QString();
}

bool TTable::textColumn(const QString &name) const
{
    for (const TableColumn &c : m_tableColumns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return isStringType(c.type);
    return false;
}

// Order of precedence: IndexFieldNames first, then the named index, then the primary key. Entries
// may end in " DESC".
QStringList TTable::IndexFields() const
{
    const QStringList named = splitFieldNames(IndexFieldNames());
    if (!named.isEmpty())
        return named;
    if (!IndexName().trimmed().isEmpty()) {
        QStringList out;
        if (!m_session || !m_session->Active())
            return out;
        const QString table = m_realName.isEmpty() ? m_session->resolveTableName(TableName()) : m_realName;
        sqlite3 *h = m_session->handle();
        QString found;
        {
            Statement st;
            const QByteArray sql = (QStringLiteral("PRAGMA index_list(") + quoteIdent(table) + QLatin1Char(')')).toUtf8();
            if (st.prepare(h, sql) != SQLITE_OK)
                return out;
            const QString want1 = qualifiedIndexName(table, IndexName().trimmed());
            const QString want2 = IndexName().trimmed();
            while (sqlite3_step(st.get()) == SQLITE_ROW) {
                const QString n = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1)));
                // A match on the table-qualified index name always wins. A plain-name match is
                // kept only while nothing has been found, so the qualified name takes priority
                // whichever row comes first.
                if (n.compare(want1, Qt::CaseInsensitive) == 0 || (found.isEmpty() && n.compare(want2, Qt::CaseInsensitive) == 0))
                    found = n;
            }
        }
        if (found.isEmpty())
            dbError(QStringLiteral("Index '%1' not found").arg(IndexName()));
        Statement st;
        const QByteArray sql = (QStringLiteral("PRAGMA index_xinfo(") + quoteIdent(found) + QLatin1Char(')')).toUtf8();
        if (st.prepare(h, sql) != SQLITE_OK)
            return out;
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            // index_xinfo gives the name in column 2, the descending flag in column 3 and the key
            // flag in column 5. Expression columns have a null name.
            if (sqlite3_column_int(st.get(), 5) == 0 || sqlite3_column_type(st.get(), 2) == SQLITE_NULL)
                continue; // auxiliary columns
            QString col = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 2)));
            if (sqlite3_column_int(st.get(), 3))
                col += QStringLiteral(" DESC");
            out << col;
        }
        return out;
    }
    return m_pkColumns;
}

QStringList TTable::orderFields() const { return IndexFields(); }

// The detail columns are the first MasterFields-count index fields, without DESC. Example: index
// "Cust;Date DESC" with MasterFields "Cust" gives "Cust". When no index is named and the primary
// key is too short, the master field names are used as the detail columns.
QStringList TTable::detailFields() const
{
    const QStringList master = splitFieldNames(MasterFields());
    QStringList idx = IndexFields();
    for (QString &f : idx)
        if (f.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive))
            f.chop(5);
    if (idx.size() >= master.size())
        return idx.mid(0, master.size());
    if (IndexFieldNames().trimmed().isEmpty() && IndexName().trimmed().isEmpty())
        return master;
    dbError(QStringLiteral("The index has fewer fields than MasterFields"));
}

// Reads the master's current values in MasterFields order; the list is empty when the source has
// no dataset.
QVariantList TTable::masterValues() const
{
    QVariantList out;
    TDataSet *m = m_masterSource ? m_masterSource->DataSet() : nullptr;
    if (!m)
        return out;
    for (const QString &f : splitFieldNames(MasterFields()))
        out << m->fieldValue(m->FieldByName(f));
    return out;
}

QString TTable::selectSql()
{
    QString sql = QStringLiteral("SELECT rowid, * FROM ") + quoteIdent(m_realName);
    // A lookup table reads no rows here; its values are fetched one at a time by lookupByKey.
    if (LookupSource) {
        m_masterRestricted = m_masterLive = false;
        return sql + QStringLiteral(" WHERE 0");
    }
    TDataSet *m = m_masterSource ? m_masterSource->DataSet() : nullptr;
    // A detail follows its master's current record; while the master is closed, or its source has
    // no dataset yet, there is no current record and so nothing to read.
    m_masterRestricted = m_masterSource && !splitFieldNames(MasterFields()).isEmpty();
    m_masterLive = m_masterRestricted && m && m->Active();
    m_lastMaster.clear();
    if (m_masterRestricted && !m_masterLive) {
        sql += QStringLiteral(" WHERE 0");
    } else if (m_masterRestricted) {
        m_lastMaster = masterValues();
        const QStringList det = detailFields();
        QStringList conds;
        bool anyNull = false;
        for (int i = 0; i < det.size(); ++i) {
            const QString col = realColumn(det[i]);
            if (col.isEmpty())
                dbError(QStringLiteral("Field '%1' not found").arg(det[i]));
            conds << quoteIdent(col) + QStringLiteral(" = ?");
            // m_lastMaster.value(i) yields an invalid value past the end, which counts as null.
            anyNull = anyNull || isNullValue(m_lastMaster.value(i));
        }
        // A master record without link values has no details.
        sql += QStringLiteral(" WHERE ") + (anyNull ? QStringLiteral("0") : conds.join(QStringLiteral(" AND ")));
    }
    QStringList order;
    for (QString f : orderFields()) {
        bool desc = false;
        if (f.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
            f.chop(5);
            desc = true;
        }
        const QString col = realColumn(f.trimmed());
        if (col.isEmpty())
            dbError(QStringLiteral("Field '%1' not found").arg(f));
        QString term = quoteIdent(col);
        // Text columns are sorted in dictionary order, not by raw bytes.
        if (textColumn(col))
            term = dictionaryOrder(term);
        if (desc)
            term += QStringLiteral(" DESC");
        order << term;
    }
    // Ending with rowid gives rows with equal keys a fixed order.
    order << QStringLiteral("rowid");
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return sql;
}

// Binds the link values to the "?" marks in the order selectSql wrote them. A query with "WHERE 0"
// has no parameters, so the parameter count stops the loop there.
void TTable::bindSelect(sqlite3_stmt *stmt)
{
    if (!m_masterLive)
        return;
    for (int i = 0; i < m_lastMaster.size() && i < sqlite3_bind_parameter_count(stmt); ++i)
        bindValue(stmt, i + 1, m_lastMaster[i]);
}

void TTable::masterChanged(bool scrolled)
{
    if (!Active() || (m_session && m_session->closing()))
        return;
    TDataSet *m = m_masterSource ? m_masterSource->DataSet() : nullptr;
    const bool restricted = m_masterSource && !splitFieldNames(MasterFields()).isEmpty();
    const bool live = restricted && m && m->Active();
    // A scroll that leaves the link values unchanged needs no reread. Example: the master moves
    // between two records with the same customer number.
    if (scrolled && restricted == m_masterRestricted && live == m_masterLive
        && (!live || masterValues() == m_lastMaster))
        return;
    // Closed before and closed now: still nothing to read.
    if (restricted && !live && m_masterRestricted && !m_masterLive)
        return;
    // Any edit in progress is dealt with before the rows are replaced.
    CheckBrowseMode();
    reread(false, true);
}

// The details read again when their master moves, changes or goes. Under a handler that tells
// errors itself the failure goes to it, so the user hears of it once, named as that handler names
// it; outside one (a list window losing the focus lets go of its details) it is told here, unless
// the last try already failed (and was told), the details keep the rows they showed, and whoever
// moved the master goes on.
void TTable::followMaster(bool scrolled)
{
    if (m_relinking)
        return;
    try {
        masterChanged(scrolled);
        m_followFailed = false;
    } catch (const EAbort &) {
        if (TCallerTells::Active())
            throw;
    } catch (const EDatabaseError &e) {
        // std::exchange returns the old flag, so only the first failure in a row is shown; a later
        // success clears the flag.
        const bool toldBefore = std::exchange(m_followFailed, true);
        if (TCallerTells::Active())
            throw;
        if (!toldBefore)
            platform::ui().error(nullptr, e.message());
    }
}

void TTable::optionsChanged()
{
    if (!Active())
        return;
    CheckBrowseMode();
    reread(true, false);
}

// Fills a new detail record's link columns from the master, converted by the field when there is
// one. It marks them as changed so that writeInsert includes them. Null master values are left
// unset.
void TTable::initNewRecord()
{
    if (!m_masterLive)
        return;
    const QVariantList vals = masterValues();
    const QStringList det = detailFields();
    for (int i = 0; i < det.size() && i < vals.size(); ++i) {
        TField *f = FindField(det[i]);
        const int col = f && f->FieldKind() == fkData ? columnIndex(f->FieldName()) : columnIndex(det[i]);
        if (col < 0 || vals[i].isNull())
            continue;
        m_editValues[col] = f ? f->toStored(vals[i]) : vals[i];
        m_editChanged[size_t(col)] = true;
    }
}

// Unassigned or null columns are left out, so the table's defaults apply. With none left, DEFAULT
// VALUES is used. The rowid of the new row is returned.
qint64 TTable::writeInsert(const QVariantList &values, const std::vector<bool> &assigned)
{
    QStringList cols, marks;
    QVariantList params;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const QVariant &v = values[i];
        if (!assigned[size_t(i)] || isNullValue(v))
            continue;
        cols << quoteIdent(m_columns[size_t(i)].origName);
        marks << QStringLiteral("?");
        params << v;
    }
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdent(m_realName);
    if (cols.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + cols.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    execSql(sql, params);
    return sqlite3_last_insert_rowid(handle());
}

// Only changed columns are written, and no statement runs when none changed. When no row matches
// the rowid, nothing was updated, which is reported as a record deleted elsewhere.
void TTable::writeUpdate(qint64 id, const QVariantList &, const QVariantList &values, const std::vector<bool> &changed)
{
    QStringList sets;
    QVariantList params;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        if (!changed[size_t(i)])
            continue;
        sets << quoteIdent(m_columns[size_t(i)].origName) + QStringLiteral(" = ?");
        params << values[i];
    }
    if (sets.isEmpty())
        return;
    params << id;
    execSql(QStringLiteral("UPDATE ") + quoteIdent(m_realName) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                + QStringLiteral(" WHERE rowid = ?"),
            params);
    if (sqlite3_changes(handle()) == 0)
        dbError(QStringLiteral("The record was deleted by another user"));
}

void TTable::writeDelete(qint64 id, const QVariantList &)
{
    execSql(QStringLiteral("DELETE FROM ") + quoteIdent(m_realName) + QStringLiteral(" WHERE rowid = ?"), QVariantList{id});
}

// Matches key values to the leading index fields. Example: index "Name;Date DESC" with keys
// {"Smith"} calls Locate("Name", {"Smith"}, 0). An empty key list, or more values than fields, is
// an error.
bool TTable::FindKey(const QVariantList &keyValues)
{
    QStringList fields = IndexFields();
    for (QString &f : fields)
        if (f.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive))
            f.chop(5);
    if (keyValues.isEmpty() || fields.size() < keyValues.size())
        dbError(QStringLiteral("The index has fewer fields than the key values"));
    return Locate(fields.mid(0, keyValues.size()).join(QLatin1Char(';')), keyValues, 0);
}

void TTable::FlushBuffers()
{
    CheckBrowseMode();
}

// Any pending edit is cancelled first. The name is resolved even when the table is closed, every
// row is deleted, and an open table is read again.
void TTable::EmptyTable()
{
    if (ReadOnly())
        dbError(QStringLiteral("Cannot modify a read-only dataset"));
    if (Active())
        Cancel();
    const QString name = m_realName.isEmpty() && m_session ? m_session->resolveTableName(TableName()) : m_realName;
    if (name.isEmpty())
        dbError(QStringLiteral("Table does not exist: %1").arg(TableName()));
    execSql(QStringLiteral("DELETE FROM ") + quoteIdent(name), {});
    if (Active())
        reread(false, true);
}

void TTable::doClose() {}

// Returns false when the table is not a lookup source or the database is closed. Otherwise out
// receives the result column of the first matching row, or a null value when no row matches.
bool TTable::lookupByKey(const QStringList &keyFields, const QVariantList &values, const QString &resultField,
                         QVariant &out) const
{
    if (!LookupSource || !m_session || !m_session->Active())
        return false;
    const QString result = realColumn(resultField);
    if (result.isEmpty())
        dbError(QStringLiteral("Field '%1' not found").arg(resultField));
    QStringList conds;
    for (const QString &k : keyFields) {
        const QString col = realColumn(k);
        if (col.isEmpty())
            dbError(QStringLiteral("Field '%1' not found").arg(k));
        conds << quoteIdent(col) + QStringLiteral(" = ?");
    }
    out = m_session->SelectValue(QStringLiteral("SELECT ") + quoteIdent(result) + QStringLiteral(" FROM ")
                                     + quoteIdent(m_realName) + QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "))
                                     + QStringLiteral(" LIMIT 1"),
                                 values);
    return true;
}

} // namespace platform::db
