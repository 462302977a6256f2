/*
 * Reads an open dataset row by row for the report engine, and builds detail sources that run a
 * fresh query for each master row. TDataSetRowSource holds only a row index, and Eof checks the
 * dataset every time, so a null or closed dataset reads as empty. SelectDetail checks the SQL
 * once. Its factory then makes a query for each master row, fills the parameters, opens the query
 * and hands it to a TQueryRowSource that owns it.
 */
#include "platform/report/DataSetRowSource.h"

#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include <QRegularExpression>

namespace platform::report {

void TDataSetRowSource::Next()
{
    // At the end m_row stays at RecordCount, so further calls keep Eof true.
    if (!Eof())
        ++m_row;
}

bool TDataSetRowSource::Eof() const
{
    return !m_ds || !m_ds->Active() || m_row >= m_ds->RecordCount();
}

QVariant TDataSetRowSource::Value(const QString &field) const
{
    if (Eof())
        return {};
    const platform::db::TField *f = m_ds->FindField(field);
    if (!f)
        return {};
    return f->fromStored(m_ds->valueAt(m_row, f));
}

bool TDataSetRowSource::HasField(const QString &field) const
{
    return m_ds && m_ds->FindField(field);
}

namespace {

// Owns the query it walks.
class TQueryRowSource : public TDataSetRowSource {
public:
    // The base is built first, so q.get() is read before q is moved into m_query.
    explicit TQueryRowSource(std::unique_ptr<platform::db::TQuery> q) : TDataSetRowSource(q.get()), m_query(std::move(q)) {}

private:
    std::unique_ptr<platform::db::TQuery> m_query;
};

bool isSingleSelect(const QString &sql)
{
    QString t = sql.trimmed();
    // Trailing semicolons are dropped first, so "select 1;;" still counts as one statement.
    while (t.endsWith(QLatin1Char(';')))
        t.chop(1);
    static const QRegularExpression select(QStringLiteral("^(select|with)\\b"), QRegularExpression::CaseInsensitiveOption);
    // A semicolon outside quotes would start a second statement.
    bool quoted = false;
    QChar q;
    for (const QChar c : t) {
        if (quoted) {
            // A quote closes only on the same character. "select ';'" passes, while "select 1;
            // delete from t" is refused.
            if (c == q)
                quoted = false;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quoted = true;
            q = c;
        } else if (c == QLatin1Char(';')) {
            return false;
        }
    }
    // The \b keeps words such as "selection" from matching.
    return select.match(t).hasMatch();
}

} // namespace

TReport::DetailFactory SelectDetail(platform::db::TSession *session, const QString &selectSql)
{
    if (!isSingleSelect(selectSql))
        throw platform::db::EDatabaseError(QStringLiteral("A report query must be a single SELECT."));
    return [session, selectSql](const TRowSource &master) -> std::unique_ptr<TRowSource> {
        auto q = std::make_unique<platform::db::TQuery>(session);
        q->SQL.Add(selectSql);
        // Each ":Name" takes whatever the master returns for that field name.
        for (platform::db::TParam &p : q->Params())
            p.SetValue(master.Value(p.Name));
        q->Open();
        return std::make_unique<TQueryRowSource>(std::move(q));
    };
}

} // namespace platform::report
