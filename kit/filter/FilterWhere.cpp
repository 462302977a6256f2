#include "kit/filter/FilterWhere.h"

#include "platform/db/Db.h"

namespace kit {

bool CondIsSet(const TFltCond &c, const QString &fltrAll)
{
    return !c.CondText.trimmed().isEmpty() && c.CondText != fltrAll;
}

QString LikeContains(const QString &v) { return QLatin1Char('%') + v + QLatin1Char('%'); }

QString LikeStarts(const QString &v) { return v + QLatin1Char('%'); }

QString NotOf(const QString &plain) { return QStringLiteral(" Not (") + plain.trimmed() + QLatin1Char(')'); }

void TWhereBuilder::add(const TFltCond &c, const QString &plain, const QString &negated, const QVariantList &params)
{
    addPlain(c.Negate ? negated : plain, params);
}

void TWhereBuilder::addPlain(const QString &clause, const QVariantList &params)
{
    m_clauses += QStringLiteral(" And ") + clause;
    m_params += params;
}

TSqlPart TWhereBuilder::where(const QString &base) const
{
    QString named;
    int k = 0;
    for (const QChar c : m_clauses) {
        if (c == QLatin1Char('?'))
            named += QStringLiteral(":f%1").arg(++k);
        else
            named += c;
    }
    TSqlPart out;
    out.Params = m_params;
    if (!base.isEmpty())
        out.Sql = QStringLiteral(" Where ") + base + named;
    else if (!named.isEmpty())
        out.Sql = QStringLiteral(" Where ") + named.mid(5); // without the first " And "
    return out;
}

void BindWhere(platform::db::TQuery &q, const TSqlPart &where)
{
    for (int i = 0; i < where.Params.size(); ++i)
        q.ParamByName(QStringLiteral("f%1").arg(i + 1)).SetValue(where.Params[i]);
}

} // namespace kit
