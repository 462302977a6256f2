/*
 * Builds the WHERE part of a list statement from filter conditions. Each set condition adds a
 * conjunct prefixed with " And ". A "?" whose value is a list is expanded into one "?" per item.
 * All "?" marks are then renumbered as :f1, :f2, ... in clause order, and BindWhere binds the
 * collected values under those names. WhereOf feeds a table of rows through TWhereBuilder, using a
 * row's own negated text or else wrapping its plain test in Not (...).
 */
#include "kit/filter/FilterWhere.h"

#include "platform/db/Db.h"

#include <QStringList>

namespace kit {

bool CondIsSet(const TFltCond &c, const QString &fltrAll)
{
    // Blankness is judged on the trimmed text, but the comparison with the all marker uses the
    // text as stored.
    return !c.CondText.trimmed().isEmpty() && c.CondText != fltrAll;
}

QString LikeContains(const QString &v) { return QLatin1Char('%') + v + QLatin1Char('%'); }

QString LikeStarts(const QString &v) { return v + QLatin1Char('%'); }

QString LikeStartsEscaped(const TFltCond &c, const QString &text, bool contains)
{
    QString escaped;
    for (QChar ch : text) {
        // Example: a literal "50%_a\" becomes "50\%\_a\\"; without Literal only the backslash is
        // doubled, so % and _ stay wildcards.
        if (ch == u'\\' || (c.Literal && (ch == u'%' || ch == u'_')))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    return contains ? LikeContains(escaped) : LikeStarts(escaped);
}

QString NotOf(const QString &plain) { return QStringLiteral(" Not (") + plain.trimmed() + QLatin1Char(')'); }

void TWhereBuilder::add(const TFltCond &c, const QString &plain, const QString &negated, const QVariantList &params)
{
    addPlain(c.Negate ? negated : plain, params);
}

void TWhereBuilder::addPlain(const QString &clause, const QVariantList &params)
{
    // A list value takes one "?" per item.
    QString sql;
    // Example: clause "a In (?) And b = ?" with params [[1,2,3], 5] becomes "a In (?,?,?) And b =
    // ?" with values 1, 2, 3, 5.
    int k = 0;
    for (const QChar c : clause) {
        if (c != QLatin1Char('?') || k >= params.size() || params[k].typeId() != QMetaType::QVariantList) {
            sql += c;
            if (c == QLatin1Char('?') && k < params.size())
                m_params << params[k++];
            continue;
        }
        const QVariantList items = params[k++].toList();
        sql += QStringList(items.size(), QStringLiteral("?")).join(QLatin1Char(','));
        m_params += items;
    }
    // Values left over after the clause's last "?" are still appended, in order.
    m_params += params.mid(k);
    m_clauses += QStringLiteral(" And ") + sql;
}

TSqlPart TWhereBuilder::where(const QString &base) const
{
    QString named;
    int k = 0;
    for (const QChar c : m_clauses) {
        // The count runs across all clauses, so :fN always names m_params[N-1].
        if (c == QLatin1Char('?'))
            named += QStringLiteral(":f%1").arg(++k);
        else
            named += c;
    }
    TSqlPart out;
    out.Params = m_params;
    // Without a base, mid(5) drops the five characters of the first " And ".
    if (!base.isEmpty())
        out.Sql = QStringLiteral(" Where ") + base + named;
    else if (!named.isEmpty())
        out.Sql = QStringLiteral(" Where ") + named.mid(5); // without the first " And "
    return out;
}

TSqlPart WhereOf(const QList<TWhereRow> &rows, const QString &base, bool *anySet)
{
    TWhereBuilder w;
    for (const TWhereRow &r : rows)
        if (r.Set)
            w.add(*r.Cond, r.Plain, r.Negated.isEmpty() ? NotOf(r.Plain) : r.Negated, r.Params);
    if (anySet)
        *anySet = w.any();
    return w.where(base);
}

void BindWhere(platform::db::TQuery &q, const TSqlPart &where)
{
    for (int i = 0; i < where.Params.size(); ++i)
        q.ParamByName(QStringLiteral("f%1").arg(i + 1)).SetValue(where.Params[i]);
}

} // namespace kit
