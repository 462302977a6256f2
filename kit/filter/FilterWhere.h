#pragma once
// The filter record of a catalogue list turned into a WHERE clause with bound values: each set
// condition adds one conjunct, its positive or its negated form.
#include <QString>
#include <QVariant>

namespace platform::db {
class TQuery;
}

namespace kit {

// One condition of a filter record: not set while its text is the "all" marker (or empty).
// A condition's text is kept as a short string: at most this many characters.
constexpr int kCondTextWidth = 255;

struct TFltCond {
    bool Negate = false;
    QString CondText;
    // The text is matched as it is (a letter tab): % and _ are plain characters.
    bool Literal = false;
};

// Set: a text that is neither blank nor the "all" marker.
bool CondIsSet(const TFltCond &c, const QString &fltrAllText);

// A statement piece with its bound values: Params[i] belongs to the placeholder ":f<i+1>".
struct TSqlPart {
    QString Sql;
    QVariantList Params;
};

// LIKE patterns of a typed value.
QString LikeContains(const QString &v); // "%v%"
QString LikeStarts(const QString &v);   // "v%"
// The pattern "text%" ("%text%" when contains) of a condition, for a test written with a
// backslash as its escape ("Like ? Escape"): a typed backslash is a plain character, and so
// are % and _ of a literal condition.
QString LikeStartsEscaped(const TFltCond &c, const QString &text, bool contains = false);
// " Not (" + the positive test + ")": the negation of a whole test.
QString NotOf(const QString &plain);

// Collects the conjuncts; each "?" in a clause takes the next bound value, a value that is a
// list one "?" per item.
class TWhereBuilder {
public:
    // Appends " And " (after the first) and the positive or negated form.
    void add(const TFltCond &c, const QString &plain, const QString &negated, const QVariantList &params);
    // Appends a conjunct that is always positive.
    void addPlain(const QString &clause, const QVariantList &params);
    bool any() const { return !m_clauses.isEmpty(); }
    // The clauses with named placeholders :f1, :f2, ... (they hold no literal "?"). With a base
    // condition, " Where " + base + " And ..." for each clause; without, " Where " + the clauses
    // or an empty text when nothing is set.
    TSqlPart where(const QString &baseCondition = QString()) const;

private:
    QString m_clauses; // each starting with " And "
    QVariantList m_params;
};

// One condition of a catalogue's filter as a row of its WHERE table: whether it takes part, its
// test, the test when negated (empty: the negation of the whole test, NotOf), and the values of
// its "?"s in order.
struct TWhereRow {
    const TFltCond *Cond;
    bool Set;
    QString Plain, Negated;
    QVariantList Params;
};

// The WHERE clause of a filter table: one conjunct per row that takes part, in the table's order,
// after the base condition when there is one (see TWhereBuilder::where). anySet tells whether a
// row took part.
TSqlPart WhereOf(const QList<TWhereRow> &rows, const QString &baseCondition = QString(), bool *anySet = nullptr);

// Binds ":f1".. of the query from the part's values.
void BindWhere(platform::db::TQuery &query, const TSqlPart &where);

} // namespace kit
