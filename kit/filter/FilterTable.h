#pragma once
// A catalogue's filter conditions as one table: per condition its row in the filter window
// (label, control, list source), its place in the filter record, and its SQL with the values it
// binds. The filter window, the record's reset and the WHERE clause are all read from it.
#include "kit/filter/FilterWhere.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kit {

// The control a condition is chosen in.
enum class TCondKind {
    Combo, // a combo (typed text or a drop-down list) of a table's names or of fixed items
    Place, // a drop-down list of places with the position edit beside it
    Param, // a drop-down list of parameters with the value box beside it
    Text,  // a free-text edit, with the "begins" box beside it when the record has that flag
    Own,   // a control the catalogue's window makes, shows, takes and clears itself
};

// A condition's row in the filter window.
struct TCondView {
    QString Check{}, Label{}, Field{}; // object names of the "not" box, the label and the control
    QString Text{};                    // the label
    TCondKind Kind = TCondKind::Combo;
    bool Editable = true;         // a combo that takes typed text
    QString Table{}, Fields{}, Where{}; // its list: the "key, name" fields of a table under a condition
    QStringList Items{};                // or fixed items after the "all" item
    QString Extra{}, ExtraText{};       // the control beside it: object name, and its hint or text
    bool Trim = true;             // typed text (free text, a parameter value) is taken trimmed
    bool EmptyTakesFirst = false; // a parameter value left empty takes the first value offered
};

// The row of a combo that lists the names of a table: the "key, name" fields under a condition.
inline TCondView NamesOf(const char *check, const char *label, const char *field, const char *text, const char *table,
                         const char *fields, const char *where = "")
{
    return {.Check = QLatin1String(check), .Label = QLatin1String(label), .Field = QLatin1String(field),
            .Text = QString::fromUtf8(text), .Table = QLatin1String(table), .Fields = QLatin1String(fields),
            .Where = QLatin1String(where)};
}

// What a condition holds while it is not set.
enum class TUnset { AllText, Empty };

// One condition of a filter record Rec.
template <class Rec>
struct TFilterCond {
    TCondView View{};
    TFltCond Rec::*Cond = nullptr;
    TUnset Unset = TUnset::AllText;
    // The test, and the test when negated (empty: the negation of the whole test, NotOf). A "?"
    // takes the next value of Bind; a value that is a list takes one "?" per item.
    QString Plain{}, Negated{};
    std::function<QVariantList(const Rec &, const TFltCond &)> Bind{};
    // The second text of the condition (a place's position, a parameter's value) and the
    // cassette-name flag "begins with".
    QString Rec::*Second = nullptr;
    bool Rec::*Begins = nullptr;
    // Put for "%1" in the tests when the second text is not empty (else nothing).
    QString SecondTest{};
    // Whether a condition holding a value takes part; empty: it takes part when set.
    std::function<bool(const Rec &, const TFltCond &)> Valid{};
};

template <class Rec>
using TFilterTable = QList<TFilterCond<Rec>>;

// Set: an "all"-marked condition whose text is neither blank nor the "all" text; an
// empty-marked condition whose text is not empty.
inline bool CondIsSet(const TFltCond &c, TUnset unset, const QString &fltrAllText)
{
    return unset == TUnset::AllText ? CondIsSet(c, fltrAllText) : !c.CondText.isEmpty();
}

// A condition whose text is a whole number (an id).
inline constexpr auto IdIsNumber = [](const auto &, const TFltCond &c) {
    bool ok = false;
    c.CondText.trimmed().toLongLong(&ok);
    return ok;
};
// A condition whose text is not blank.
inline constexpr auto NotBlank = [](const auto &, const TFltCond &c) { return !c.CondText.trimmed().isEmpty(); };

// The values a condition binds, as the table's rows use them.
inline constexpr auto BindStarts = [](const auto &, const TFltCond &c) -> QVariantList {
    return {LikeStarts(c.CondText.trimmed())};
};
inline constexpr auto BindContains = [](const auto &, const TFltCond &c) -> QVariantList {
    return {LikeContains(c.CondText)};
};

// Every condition back to "not set": not negated, its unset text, the second texts empty, the
// "begins" flag as given.
template <class Rec>
void ResetRecord(const TFilterTable<Rec> &table, Rec &rec, const QString &fltrAllText, bool beginsWith = false)
{
    for (const TFilterCond<Rec> &t : table) {
        rec.*t.Cond = TFltCond{false, t.Unset == TUnset::AllText ? fltrAllText : QString()};
        if (t.Second)
            (rec.*t.Second).clear();
        if (t.Begins)
            rec.*t.Begins = beginsWith;
    }
}

// The WHERE clause of a filter record: one conjunct per set condition, in the table's order,
// after the base condition when there is one. anySet tells whether a condition took part.
template <class Rec>
TSqlPart WhereOf(const TFilterTable<Rec> &table, const Rec &rec, const QString &fltrAllText,
                 const QString &baseCondition = QString(), bool *anySet = nullptr)
{
    QList<TWhereRow> rows;
    for (const TFilterCond<Rec> &t : table) {
        const TFltCond &c = rec.*t.Cond;
        const bool set = CondIsSet(c, t.Unset, fltrAllText) && (!t.Valid || t.Valid(rec, c));
        const QString second = t.Second && !(rec.*t.Second).isEmpty() ? t.SecondTest : QString();
        auto fill = [&](const QString &sql) { return sql.contains(QLatin1String("%1")) ? sql.arg(second) : sql; };
        rows << TWhereRow{&c, set, fill(t.Plain), fill(t.Negated), set ? t.Bind(rec, c) : QVariantList()};
    }
    return WhereOf(rows, baseCondition, anySet);
}

// The filter a list window applies: its catalogue's filter table over the record the filter
// window fills, which the list window keeps. Without a table the list keeps its base condition
// alone.
class TListFilter {
public:
    TListFilter() = default;
    template <class Rec>
    TListFilter(const TFilterTable<Rec> &table, const Rec &record, const QString &fltrAllText)
        : m_where([&table, &record, &fltrAllText](const QString &base, bool *anySet) {
              return WhereOf(table, record, fltrAllText, base, anySet);
          })
    {
    }
    // The WHERE clause over the base condition; anySet tells whether a condition took part.
    TSqlPart Where(const QString &baseCondition, bool *anySet = nullptr) const
    {
        if (m_where)
            return m_where(baseCondition, anySet);
        if (anySet)
            *anySet = false;
        return TWhereBuilder().where(baseCondition);
    }

private:
    std::function<TSqlPart(const QString &, bool *)> m_where;
};

} // namespace kit
