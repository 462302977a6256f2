#pragma once
// Dataset filters: a filter text parsed once and tested on each record.
#include "platform/db/FieldTypes.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace platform::db {

class TDataSet;

enum TFilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
using TFilterOptions = unsigned;

enum class TCompareOp { Eq, Ne, Lt, Gt, Le, Ge };

// What a filter needs from a dataset while it tests one record.
class TFilterSource {
public:
    virtual ~TFilterSource() = default;
    // The stored value of the named field in the record being tested; throws EDatabaseError
    // for an unknown field.
    virtual QVariant filterValue(const QString &field, TFieldType *type) = 0;
    virtual TDataSet *filterDataSet() = 0;
};

// A record condition: built from code (values are never parsed as text) or parsed from a
// filter text. Copies share one immutable tree.
//
// Filter text: comparisons (= <> < > <= >=) of a field with a quoted string ('..' or ".."),
// a number or True/False; "and", "or", "not", parentheses; "Field is null", "Field is not null".
// A field name is a plain word or written in [brackets]. A string ending in "*" compared with
// "=" is a prefix match ('ab*') unless foNoPartialCompare is set. Words are split from numbers
// ("12and" is 12 followed by "and").
class TFilterExpr {
public:
    TFilterExpr() = default;

    static TFilterExpr compare(const QString &field, TCompareOp op, const QVariant &value);
    static TFilterExpr equals(const QString &field, const QVariant &value)
    {
        return compare(field, TCompareOp::Eq, value);
    }
    static TFilterExpr isNull(const QString &field);
    static TFilterExpr notNull(const QString &field);
    // Prefix match of the field's text (case as the filter options say).
    static TFilterExpr startsWith(const QString &field, const QString &prefix);
    // Substring match of the field's text (case as the filter options say).
    static TFilterExpr contains(const QString &field, const QString &text);
    // The field's value equals one of the values.
    static TFilterExpr in(const QString &field, const QVariantList &values);
    // Any test written in code; the dataset stands on the record being tested.
    static TFilterExpr predicate(std::function<bool(TDataSet &)> test);
    static TFilterExpr alwaysFalse();

    // Parses a filter text; throws EDatabaseError with the position on a syntax error.
    // An empty or blank text gives an empty expression (every record passes).
    static TFilterExpr parse(const QString &text);

    TFilterExpr operator&&(const TFilterExpr &other) const;
    TFilterExpr operator||(const TFilterExpr &other) const;
    TFilterExpr operator!() const;

    bool isEmpty() const { return !m_node; }
    bool evaluate(TFilterSource &source, TFilterOptions options) const;
    // A readable form, for messages and tests.
    QString toString() const;

    struct Node;

private:
    explicit TFilterExpr(std::shared_ptr<const Node> n) : m_node(std::move(n)) {}
    std::shared_ptr<const Node> m_node;
};

// Compares two stored values of a field the way filters, Locate and Lookup do: numbers as
// numbers, text with or without case; null equals only null. Returns <0, 0, >0.
int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive);

// True for an invalid or null variant: a field without a value.
inline bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

// True for the integer, floating point and Boolean variant types.
bool isNumericValue(const QVariant &v);

} // namespace platform::db
