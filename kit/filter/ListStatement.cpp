/*
 * Holds a list statement's lines and the positions of its {where} and {order} lines, which the
 * constructor finds once (-1 when a line is missing). Put checks whether a query already holds the
 * statement by comparing every other line. If it does not, Put writes the whole statement first.
 * Put then replaces the place lines and binds the :fN values.
 */
#include "kit/filter/ListStatement.h"

#include "platform/db/Db.h"

#include <utility>

namespace kit {

using platform::db::TQuery;

TListStatement::TListStatement(QStringList lines, QString base, QString order)
    : m_lines(std::move(lines)), m_base(std::move(base)), m_order(std::move(order)),
      m_whereAt(int(m_lines.indexOf(WherePlace()))), m_orderAt(int(m_lines.indexOf(OrderPlace())))
{
}

// An empty builder yields " Where " + base, or an empty text when base is empty.
TSqlPart TListStatement::BaseWhere() const { return TWhereBuilder().where(m_base); }

QStringList TListStatement::Filled(const TSqlPart &where, const QString &order) const
{
    QStringList lines = m_lines;
    if (m_whereAt >= 0)
        lines[m_whereAt] = where.Sql;
    if (m_orderAt >= 0)
        lines[m_orderAt] = order;
    return lines;
}

bool TListStatement::holds(const TQuery &list) const
{
    // Every line but the two places is the statement's own.
    const QStringList now = list.SQL.lines();
    // A different line count means another statement, even if the shared lines match.
    if (now.size() != m_lines.size())
        return false;
    for (int i = 0; i < now.size(); ++i)
        if (i != m_whereAt && i != m_orderAt && now[i] != m_lines[i])
            return false;
    return true;
}

void TListStatement::Put(TQuery &list, const TSqlPart &where, const QString *order) const
{
    if (!holds(list))
        list.SQL.Assign(FirstLines());
    // A place line is written only when its text differs, and the order line only when an order is
    // passed.
    if (m_whereAt >= 0 && list.SQL[m_whereAt]() != where.Sql)
        list.SQL[m_whereAt] = where.Sql;
    if (order && m_orderAt >= 0 && list.SQL[m_orderAt]() != *order)
        list.SQL[m_orderAt] = *order;
    // Values are bound on every Put, even when no line changed.
    BindWhere(list, where);
}

QString TListStatement::Where(const TQuery &list) const
{
    return m_whereAt >= 0 && holds(list) ? list.SQL[m_whereAt] : QString();
}

QString TListStatement::Order(const TQuery &list) const
{
    // This reads the live place line, so after a Put with no order it returns the order the query
    // already held.
    return m_orderAt >= 0 && holds(list) ? list.SQL[m_orderAt] : QString();
}

} // namespace kit
