/*
 * Runs a query's SQL against SQLite. The text is scanned into strings, quoted names, comments and
 * code. Quoted names ending in ".db" are rewritten to the bare table name, and the ":name"
 * parameters found in code parts become the query's parameter list. Changing SQL closes the query
 * and marks that list to be rebuilt on next use, keeping the values of parameters whose names
 * remain. Each SQLite parameter is bound from its set value or from the same-named field of the
 * linked source dataset. Edits run the update object's statements, either at once or cached per
 * row until ApplyUpdates runs them in one transaction.
 */
#include "platform/db/Query.h"

#include "platform/db/Session.h"
#include "platform/db/Statement.h"

#include <sqlite3.h>

namespace platform::db {

namespace {

// The parts of an SQL text. Every reader of a statement goes through scanSql, so they all agree
// on where a string, a quoted name or a comment starts and ends.
enum class SqlPart { Code, String, Name, Comment };

// Calls part(kind, from, to) for each part of sql in order: 'strings' and "names" (a doubled
// quote stays inside), -- comments to the end of the line, /* comments */, and the code between
// them. A part left open runs to the end of the text.
template <typename Part>
void scanSql(const QString &sql, Part part)
{
    const qsizetype n = sql.size();
    const auto opensComment = [&](qsizetype i) {
        return i + 1 < n && ((sql[i] == QLatin1Char('-') && sql[i + 1] == QLatin1Char('-'))
                             || (sql[i] == QLatin1Char('/') && sql[i + 1] == QLatin1Char('*')));
    };
    qsizetype i = 0;
    while (i < n) {
        const qsizetype from = i;
        const QChar c = sql[i];
        // A quote opens a string or name that closes at the first quote of its kind that is not
        // doubled, so 'it''s' is one String part ending after its last quote.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (sql[i++] != c)
                    continue;
                if (i < n && sql[i] == c)
                    ++i; // a doubled quote
                else
                    break;
            }
            part(c == QLatin1Char('\'') ? SqlPart::String : SqlPart::Name, from, i);
        } else if (opensComment(i)) {
            const qsizetype close = c == QLatin1Char('-') ? sql.indexOf(QLatin1Char('\n'), i + 2)
                                                          : sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : (c == QLatin1Char('-') ? close : close + 2);
            part(SqlPart::Comment, from, i);
        } else {
            // Code runs up to the next quote or comment opener, so every character of the text
            // lands in exactly one part.
            while (i < n && sql[i] != QLatin1Char('\'') && sql[i] != QLatin1Char('"') && !opensComment(i))
                ++i;
            part(SqlPart::Code, from, i);
        }
    }
}

// Quoted table names written with the old file extension ("Cassette.DB") name the table itself.
QString rewriteSql(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    scanSql(sql, [&](SqlPart kind, qsizetype from, qsizetype to) {
        const QStringView text = QStringView(sql).sliced(from, to - from);
        const bool closed = text.size() >= 2 && text.endsWith(QLatin1Char('"'));
        // Only a closed Name part ending in .db before its closing quote is rewritten: sliced(1,
        // size - 5) drops the opening quote, ".db" and the closing quote, so "Cassette.DB" (13
        // chars) gives Cassette, and doubled quotes are undone before quoteIdent quotes it again.
        if (kind == SqlPart::Name && closed && text.chopped(1).endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) {
            QString name = text.sliced(1, text.size() - 5).toString();
            name.replace(QLatin1String("\"\""), QLatin1String("\""));
            out += quoteIdent(name);
        } else {
            out += text;
        }
    });
    return out;
}

// Names of the ":name" parameters in order of first use, each once whatever its case; "::" is
// no parameter.
QStringList paramNames(const QString &sql)
{
    QStringList out;
    scanSql(sql, [&](SqlPart kind, qsizetype from, qsizetype to) {
        if (kind != SqlPart::Code)
            return;
        for (qsizetype i = from; i < to; ++i) {
            // A colon starts a parameter only when a letter or underscore follows inside the same
            // code part and no colon precedes it, so in "a::b" neither colon counts, and colons in
            // strings or comments are never seen.
            if (sql[i] != QLatin1Char(':') || i + 1 >= to || !(sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))
                || (i > 0 && sql[i - 1] == QLatin1Char(':')))
                continue;
            qsizetype j = i + 1;
            while (j < to && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            // Names compare without case and the first spelling is kept: ":Id = :ID" yields the
            // one name Id.
            if (!out.contains(name, Qt::CaseInsensitive))
                out << name;
            // The loop's ++i then lands just past the name.
            i = j - 1;
        }
    });
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TStrings

QString TStrings::Strings(int i) const
{
    if (i < 0 || i >= m_lines.size())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(i));
    return m_lines[i];
}

void TStrings::SetStrings(int i, const QString &text)
{
    if (i < 0 || i >= m_lines.size())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(i));
    // Setting a line to its current text calls no change handler, so the query stays open.
    if (m_lines[i] == text)
        return;
    m_lines[i] = text;
    changed();
}

void TStrings::Add(const QString &line)
{
    m_lines << line;
    changed();
}

void TStrings::Clear()
{
    // Clearing an empty list reports no change either.
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    changed();
}

void TStrings::Insert(int i, const QString &line)
{
    // Insert accepts i equal to Count, which appends.
    if (i < 0 || i > m_lines.size())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(i));
    m_lines.insert(i, line);
    changed();
}

void TStrings::Delete(int i)
{
    if (i < 0 || i >= m_lines.size())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(i));
    m_lines.removeAt(i);
    changed();
}

QString TStrings::Text() const { return m_lines.join(QLatin1Char('\n')); }

void TStrings::SetText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // A text ending in a newline gives no trailing empty line: "a\r\nb\n" becomes two lines, while
    // "" stays one empty line.
    if (!lines.isEmpty() && lines.last().isEmpty() && t.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    Assign(lines);
}

void TStrings::Assign(const QStringList &lines)
{
    // Assign always reports a change, even when the lines are equal.
    m_lines = lines;
    changed();
}

// ---------------------------------------------------------------------------------------------
// TQuery

class TQuery::ParamLink : public TDataLink {
public:
    explicit ParamLink(TQuery *q) : m_q(q) {}

protected:
    // A change of the source's activity or dataset always reopens the query; a scroll reopens it
    // only when the unbound parameters' values differ from those of the last open.
    void ActiveChanged() override { m_q->refreshParams(true); }
    void DataSetChanged() override { m_q->refreshParams(true); }
    void DataSetScrolled(int) override { m_q->refreshParams(false); }

private:
    TQuery *m_q;
};

// SQL's change handler is sqlChanged, so any edit of the text closes the query.
TQuery::TQuery(TSession *session, QObject *parent)
    : TDataSet(session, parent), SQL([this] { sqlChanged(); }), m_paramLink(std::make_unique<ParamLink>(this))
{
}

TQuery::~TQuery() { m_paramLink->SetDataSource(nullptr); }

void TQuery::sqlChanged()
{
    // The parameters are only marked here; parseParams rebuilds them on their next use.
    Close();
    m_paramsDirty = true;
}

QString TQuery::effectiveSql() const { return rewriteSql(SQL.Text()); }

void TQuery::parseParams()
{
    if (!m_paramsDirty)
        return;
    const QStringList names = paramNames(effectiveSql());
    QList<TParam> fresh;
    for (const QString &n : names) {
        TParam p;
        p.Name = n;
        // A parameter still named in the SQL keeps its value and Bound flag from the old list but
        // takes the new spelling of its name; parameters no longer named are dropped.
        for (const TParam &o : std::as_const(m_params))
            if (o.Name.compare(n, Qt::CaseInsensitive) == 0) {
                p = o;
                p.Name = n;
            }
        fresh << p;
    }
    m_params = fresh;
    m_paramsDirty = false;
}

QList<TParam> &TQuery::Params()
{
    parseParams();
    return m_params;
}

int TQuery::ParamCount() { return int(Params().size()); }

TParam *TQuery::FindParam(const QString &name)
{
    parseParams();
    // The name asked for is trimmed and compared without case.
    for (TParam &p : m_params)
        if (p.Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TParam &TQuery::ParamByName(const QString &name)
{
    TParam *p = FindParam(name);
    if (!p)
        dbError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

void TQuery::SetDataSource(TDataSource *source)
{
    if (source == m_paramSource)
        return;
    m_paramSource = source;
    m_paramLink->SetDataSource(source);
}

QVariant TQuery::paramValue(const TParam &p) const
{
    // A set value wins; an unbound parameter takes the same-named field of the source dataset
    // while that dataset is active, and otherwise its own Value.
    if (p.Bound)
        return p.Value;
    TDataSet *m = m_paramSource ? m_paramSource->DataSet() : nullptr;
    if (m && m->Active()) {
        if (TField *f = m->FindField(p.Name))
            return m->fieldValue(f);
    }
    return p.Value;
}

QVariantList TQuery::sourceParamValues() const
{
    QVariantList out;
    // Only unbound parameters depend on the source, so only their values form the snapshot
    // compared on a scroll.
    for (const TParam &p : m_params)
        if (!p.Bound)
            out << paramValue(p);
    return out;
}

void TQuery::bindParams(sqlite3_stmt *stmt)
{
    const int n = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= n; ++i) {
        // SQLite reports a parameter's name with its prefix character, dropped below; a "?"
        // parameter has no name and is refused.
        const char *raw = sqlite3_bind_parameter_name(stmt, i);
        if (!raw)
            dbError(QStringLiteral("Unnamed parameters are not supported"));
        const QString name = QString::fromUtf8(raw + 1);
        // Each SQLite parameter is looked up without case, so :Id and :ID both take the one
        // TParam.
        TParam *p = FindParam(name);
        if (!p)
            dbError(QStringLiteral("Parameter '%1' not found").arg(name));
        bindValue(stmt, i, paramValue(*p));
    }
}

void TQuery::prepareOpen()
{
    parseParams();
    m_idIsRowId = false;
}

QString TQuery::selectSql()
{
    const QString sql = effectiveSql();
    if (sql.trimmed().isEmpty())
        dbError(QStringLiteral("No SQL statement available"));
    // Records the source values this open uses, which refreshParams compares against on a scroll.
    m_lastParamValues = sourceParamValues();
    return sql;
}

void TQuery::bindSelect(sqlite3_stmt *stmt) { bindParams(stmt); }

void TQuery::refreshParams(bool always)
{
    // Nothing is refreshed while the query is closed, its session is closing, or the source has no
    // active dataset.
    if (!Active() || (m_session && m_session->closing()))
        return;
    TDataSet *m = m_paramSource ? m_paramSource->DataSet() : nullptr;
    if (!m || !m->Active())
        return;
    if (!always && sourceParamValues() == m_lastParamValues)
        return;
    // Controls stay disabled across the reopen and are re-enabled on both the normal and the
    // exception path before rethrowing.
    DisableControls();
    try {
        CheckBrowseMode();
        Close();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

int TQuery::ExecSQL()
{
    parseParams();
    sqlite3 *h = handle();
    m_session->finishReads();
    const QByteArray text = effectiveSql().toUtf8();
    if (text.trimmed().isEmpty())
        dbError(QStringLiteral("No SQL statement available"));
    const char *tail = text.constData();
    const char *end = text.constData() + text.size();
    int total = 0;
    // The text may hold several statements; each prepare returns in next where the following one
    // starts, and they run in order, so a failure leaves the earlier ones already run and
    // m_rowsAffected unchanged.
    while (tail < end) {
        Statement stmt;
        const char *next = nullptr;
        if (stmt.prepare(h, tail, int(end - tail), &next) != SQLITE_OK)
            dbError(QString::fromUtf8(sqlite3_errmsg(h)), sqlite3_extended_errcode(h));
        tail = next;
        if (!stmt)
            continue; // blank or comment
        bindParams(stmt.get());
        int rc;
        // Rows a statement returns are stepped through and discarded.
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        const bool readOnly = sqlite3_stmt_readonly(stmt.get());
        if (rc != SQLITE_DONE)
            dbError(QString::fromUtf8(sqlite3_errmsg(h)), sqlite3_extended_errcode(h));
        // sqlite3_changes reports the last insert, update or delete, which a read-only statement
        // does not reset; counting only writers keeps "UPDATE (3 rows); SELECT" at 3, not 6.
        if (!readOnly)
            total += sqlite3_changes(h);
    }
    m_rowsAffected = total;
    return total;
}

void TQuery::runUpdate(ChangeKind kind, const QVariantList &oldValues, const QVariantList &newValues)
{
    if (!UpdateObject)
        dbError(QStringLiteral("Cannot modify a read-only dataset"));
    // The change kind picks the update object's statement, rewritten like the query's own SQL.
    const TStrings &s = kind == ckModified ? UpdateObject->ModifySQL
                        : kind == ckInserted ? UpdateObject->InsertSQL
                                             : UpdateObject->DeleteSQL;
    const QString sql = rewriteSql(s.Text());
    if (sql.trimmed().isEmpty())
        dbError(QStringLiteral("No SQL statement available for this change"));
    sqlite3 *h = handle();
    Statement stmt;
    if (stmt.prepare(h, sql.toUtf8()) != SQLITE_OK)
        dbError(QString::fromUtf8(sqlite3_errmsg(h)), sqlite3_extended_errcode(h));
    const int n = sqlite3_bind_parameter_count(stmt.get());
    for (int i = 1; i <= n; ++i) {
        const char *raw = sqlite3_bind_parameter_name(stmt.get(), i);
        QString name = raw ? QString::fromUtf8(raw + 1) : QString();
        const QVariantList *src = &newValues;
        // A parameter named OLD_X binds column X of the old values, any other the new values; for
        // an insert the old values are empty, so QList::value gives a null for every OLD_
        // parameter.
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            name = name.mid(4);
            src = &oldValues;
        }
        const int col = columnIndex(name);
        if (col < 0)
            dbError(QStringLiteral("Parameter '%1' has no matching field").arg(name));
        bindValue(stmt.get(), i, src->value(col));
    }
    // The statement is stepped once; a statement that returns a row still counts as success.
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        dbError(QString::fromUtf8(sqlite3_errmsg(h)), sqlite3_extended_errcode(h));
}

qint64 TQuery::writeInsert(const QVariantList &values, const std::vector<bool> &)
{
    // Ids come from a running sequence, so later updates and deletes can find a cached insert
    // again.
    const qint64 id = m_nextSeq++;
    if (CachedUpdates)
        m_changes.push_back({id, Change{ckInserted, QVariantList(), values}});
    else
        runUpdate(ckInserted, QVariantList(), values);
    return id;
}

void TQuery::writeUpdate(qint64 id, const QVariantList &oldValues, const QVariantList &values, const std::vector<bool> &)
{
    if (!CachedUpdates) {
        runUpdate(ckModified, oldValues, values);
        return;
    }
    // A row already in the cache keeps its kind and the old values of its first change; only the
    // new values are replaced.
    for (auto &c : m_changes)
        if (c.first == id) {
            c.second.newValues = values; // an inserted row stays an insert
            return;
        }
    m_changes.push_back({id, Change{ckModified, oldValues, values}});
}

void TQuery::writeDelete(qint64 id, const QVariantList &values)
{
    if (!CachedUpdates) {
        // Without a cache the row's values serve as both old and new, so :FIELD and :OLD_FIELD
        // bind the same value.
        runUpdate(ckDeleted, values, values);
        return;
    }
    for (size_t i = 0; i < m_changes.size(); ++i)
        if (m_changes[i].first == id) {
            // Deleting a cached insert drops it, so the row never reaches the database; a cached
            // modification becomes a delete that keeps its first old values.
            if (m_changes[i].second.kind == ckInserted) {
                m_changes.erase(m_changes.begin() + qsizetype(i));
            } else {
                m_changes[i].second.kind = ckDeleted;
            }
            return;
        }
    m_changes.push_back({id, Change{ckDeleted, values, values}});
}

bool TQuery::UpdatesPending() const { return !m_changes.empty(); }

void TQuery::ApplyUpdates()
{
    if (Active())
        CheckBrowseMode();
    if (m_changes.empty())
        return;
    if (!m_session)
        dbError(QStringLiteral("the database is not open"));
    // Changes run in the order they were first made, and the cache is cleared only after the
    // commit, so an error in any statement leaves every change listed.
    TTransaction tr(*m_session);
    for (const auto &c : m_changes)
        runUpdate(c.second.kind, c.second.oldValues, c.second.newValues);
    tr.Commit();
    m_changes.clear();
}

void TQuery::CancelUpdates()
{
    // Any edit in progress is cancelled before the cache is dropped, and an active query then
    // calls reread.
    if (Active())
        Cancel();
    m_changes.clear();
    if (Active())
        reread(true, false);
}

void TQuery::CommitUpdates() { m_changes.clear(); }

// Closing drops every unapplied cached change.
void TQuery::doClose() { m_changes.clear(); }

} // namespace platform::db
