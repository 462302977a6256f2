#pragma once
// A catalogue list's statement with two named places, each a line of its own: the condition
// that the filter builds over the list's base condition, and the order that the columns give.
// The catalogue writes it once; the list frame fills the places and binds the condition's
// values.
#include "kit/filter/FilterWhere.h"

#include <QString>
#include <QStringList>

namespace platform::db {
class TQuery;
}

namespace kit {

class TListStatement {
public:
    // The line that takes the condition (" Where ..." or nothing) and the one that takes the
    // ORDER BY.
    static QString WherePlace() { return QStringLiteral("{where}"); }
    static QString OrderPlace() { return QStringLiteral("{order}"); }

    TListStatement() = default;
    // lines: the statement with each place alone on a line (the order's may be left out: the
    // list is not sorted); base: the condition every filter keeps (empty: none); order: the
    // ORDER BY the list opens with before a layout gives one.
    TListStatement(QStringList lines, QString base, QString order);

    // The condition every filter keeps, and its WHERE alone.
    const QString &Base() const { return m_base; }
    TSqlPart BaseWhere() const;
    // The statement's lines with a condition and an order in their places.
    QStringList Filled(const TSqlPart &where, const QString &order) const;
    // The statement as it first runs: the base condition and the first order in their places.
    QStringList FirstLines() const { return Filled(BaseWhere(), m_order); }
    const QString &FirstOrder() const { return m_order; }
    // The first line (the select list).
    QString Select() const { return m_lines.value(0); }

    // The condition put in its place with its values bound, and the order too when given; a
    // query that does not hold this statement yet gets it whole first.
    void Put(platform::db::TQuery &list, const TSqlPart &where, const QString *order = nullptr) const;
    // The condition and the order the query holds now (empty when it holds another statement).
    QString Where(const platform::db::TQuery &list) const;
    QString Order(const platform::db::TQuery &list) const;

private:
    bool holds(const platform::db::TQuery &list) const;
    QStringList m_lines;
    QString m_base, m_order;
    int m_whereAt = -1, m_orderAt = -1;
};

} // namespace kit
