/*
 * Builds, parses, evaluates and prints record filters held as immutable trees of Node. Expressions
 * come either from the builder functions and the &&, || and ! operators, or from parse() of filter
 * text such as "Sides='1' or Name is null". evaluate() walks the tree against a TFilterSource,
 * which supplies the current record's value and declared type for each named field. An expression
 * without a node means "no condition" and matches every record; the operators keep that meaning.
 * compareValues and isNumericValue set the ordering rules that the comparisons use, and parsed
 * text is limited to kMaxFilterDepth levels so the recursive walks stay bounded.
 */
#include "platform/db/Filter.h"

#include "platform/db/DataSetTypes.h"

#include <algorithm>
#include <cmath>

namespace platform::db {

// kind decides which members matter: field, op and value for Compare; values for In; a and b for
// And/Or, with only a for Not; and test for Predicate. Children are const shared pointers, so
// combining expressions shares subtrees instead of copying them.
struct TFilterExpr::Node {
    enum Kind { Compare, IsNull, NotNull, StartsWith, Contains, In, And, Or, Not, Predicate, False };
    Kind kind = Compare;
    QString field;
    TCompareOp op = TCompareOp::Eq;
    QVariant value;
    QVariantList values;
    bool literalText = false; // value came from a quoted string of a filter text
    std::shared_ptr<const Node> a, b;
    std::function<bool(TDataSet &)> test;
    int depth = 1; // levels below and including this node, for the parser's limit
};

namespace {

using NodeP = std::shared_ptr<const TFilterExpr::Node>;

bool isNumber(const QVariant &v) { return isNumericValue(v); }

// Numeric variants, Bool included, convert directly. A string counts only if its trimmed text
// parses completely as a double, so " 12 " gives 12 and "12a" fails, and the caller then compares
// as text.
bool toNumber(const QVariant &v, double &out)
{
    if (isNumber(v)) {
        out = v.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    return false;
}

// Bytes are decoded as UTF-8 and booleans become True/False, the same words the filter syntax
// accepts; everything else goes through QVariant::toString.
QString textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

} // namespace

bool isNumericValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
    // Bool counts as numeric, so true compares as 1 and false as 0.
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Returns -1, 0 or 1. Nulls sort before every value and equal each other. If either side is
// numeric and both convert, the numbers decide: 10 against "9" gives 1, where text would give -1.
// Two byte arrays compare bytewise; anything else compares as text.
int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const bool an = isNullValue(a);
    const bool bn = isNullValue(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    double da = 0, db = 0;
    if ((isNumber(a) || isNumber(b)) && toNumber(a, da) && toNumber(b, db))
        return da < db ? -1 : (da > db ? 1 : 0);
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray) {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int r = textOf(a).compare(textOf(b), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

namespace {

// A leaf tests a single field and keeps the default depth of 1; callers set op or values
// afterwards.
std::shared_ptr<TFilterExpr::Node> leaf(TFilterExpr::Node::Kind kind, const QString &field, const QVariant &value = QVariant())
{
    auto n = std::make_shared<TFilterExpr::Node>();
    n->kind = kind;
    n->field = field;
    n->value = value;
    return n;
}

} // namespace

TFilterExpr TFilterExpr::compare(const QString &field, TCompareOp op, const QVariant &value)
{
    auto n = leaf(Node::Compare, field, value);
    n->op = op;
    return TFilterExpr(n);
}

TFilterExpr TFilterExpr::isNull(const QString &field) { return TFilterExpr(leaf(Node::IsNull, field)); }
TFilterExpr TFilterExpr::notNull(const QString &field) { return TFilterExpr(leaf(Node::NotNull, field)); }

TFilterExpr TFilterExpr::startsWith(const QString &field, const QString &prefix)
{
    return TFilterExpr(leaf(Node::StartsWith, field, prefix));
}

TFilterExpr TFilterExpr::contains(const QString &field, const QString &text)
{
    return TFilterExpr(leaf(Node::Contains, field, text));
}

TFilterExpr TFilterExpr::in(const QString &field, const QVariantList &values)
{
    auto n = leaf(Node::In, field);
    n->values = values;
    return TFilterExpr(n);
}

TFilterExpr TFilterExpr::predicate(std::function<bool(TDataSet &)> test)
{
    auto n = std::make_shared<Node>();
    n->kind = Node::Predicate;
    n->test = std::move(test);
    return TFilterExpr(n);
}

TFilterExpr TFilterExpr::alwaysFalse()
{
    auto n = std::make_shared<Node>();
    n->kind = Node::False;
    return TFilterExpr(n);
}

TFilterExpr TFilterExpr::operator&&(const TFilterExpr &other) const
{
    // An empty expression is no condition, so it drops out of an and: empty && x is x.
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    auto n = std::make_shared<Node>();
    n->kind = Node::And;
    n->a = m_node;
    n->b = other.m_node;
    return TFilterExpr(n);
}

TFilterExpr TFilterExpr::operator||(const TFilterExpr &other) const
{
    // Empty matches everything, so an or with it also matches everything, and the result is the
    // empty expression again.
    if (isEmpty() || other.isEmpty())
        return TFilterExpr();
    auto n = std::make_shared<Node>();
    n->kind = Node::Or;
    n->a = m_node;
    n->b = other.m_node;
    return TFilterExpr(n);
}

TFilterExpr TFilterExpr::operator!() const
{
    // The negation of match-everything is match-nothing, hence alwaysFalse rather than an empty
    // expression.
    if (isEmpty())
        return alwaysFalse();
    auto n = std::make_shared<Node>();
    n->kind = Node::Not;
    n->a = m_node;
    return TFilterExpr(n);
}

namespace {

// Logical kinds are handled first and short-circuit, so once the left side of an and is false, a
// predicate or field on its right is not evaluated. Only then is the field's value fetched, once,
// together with its declared type, which later decides how the comparison is done.
bool evalNode(const TFilterExpr::Node &n, TFilterSource &src, TFilterOptions opt)
{
    using N = TFilterExpr::Node;
    const bool ci = opt & foCaseInsensitive;
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    switch (n.kind) {
    case N::And: return evalNode(*n.a, src, opt) && evalNode(*n.b, src, opt);
    case N::Or: return evalNode(*n.a, src, opt) || evalNode(*n.b, src, opt);
    case N::Not: return !evalNode(*n.a, src, opt);
    case N::False: return false;
    // A predicate built without a function passes every record.
    case N::Predicate: return n.test ? n.test(*src.filterDataSet()) : true;
    default: break;
    }
    TFieldType type = ftUnknown;
    const QVariant v = src.filterValue(n.field, &type);
    const bool valueNull = isNullValue(v);
    switch (n.kind) {
    case N::IsNull: return valueNull;
    case N::NotNull: return !valueNull;
    // A null field never starts with or contains anything, not even an empty text.
    case N::StartsWith: return !valueNull && textOf(v).startsWith(n.value.toString(), cs);
    case N::Contains: return !valueNull && textOf(v).contains(n.value.toString(), cs);
    case N::In:
        // A value in the list matches when compareValues gives 0; a null field matches nothing,
        // even a null in the list.
        for (const QVariant &x : n.values)
            if (!valueNull && compareValues(v, x, ci) == 0)
                return true;
        return false;
    default: break;
    }
    // Comparison.
    QVariant target = n.value;
    const bool targetNull = isNullValue(target);
    if (valueNull || targetNull) {
        // As in SQL, a null field matches no comparison with a value; "= null" and "<> null"
        // ask whether the field is null.
        if (n.op == TCompareOp::Eq)
            return valueNull && targetNull;
        if (n.op == TCompareOp::Ne)
            return targetNull && !valueNull;
        return false;
    }
    // On Boolean fields the words true/false in any case become 1/0 to match the stored 0/1; a
    // bool target becomes 1/0 for any field type.
    if (type == ftBoolean && target.typeId() == QMetaType::QString) {
        const QString t = target.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            target = 1;
        else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            target = 0;
    } else if (target.typeId() == QMetaType::Bool) {
        target = target.toBool() ? 1 : 0;
    }
    // Unless foNoPartialCompare is set, quoted text ending in '*' with = or <> is a prefix test:
    // Name = 'Ab*' matches "Abc" and "Ab", and Name <> 'Ab*' matches every other non-null name.
    // compare() never sets literalText, so its values are taken literally.
    if (n.literalText && target.typeId() == QMetaType::QString && (n.op == TCompareOp::Eq || n.op == TCompareOp::Ne)
        && !(opt & foNoPartialCompare)) {
        const QString t = target.toString();
        if (t.endsWith(QLatin1Char('*'))) {
            const bool match = textOf(v).startsWith(t.left(t.size() - 1), cs);
            return n.op == TCompareOp::Eq ? match : !match;
        }
    }
    int r;
    // Numeric and Boolean fields, and any non-string field holding a numeric value, go through
    // compareValues, so 9 < 10 holds there instead of comparing as text.
    if (isStringType(type) || (!isIntegerType(type) && !isFloatType(type) && type != ftBoolean
                               && !isNumber(v))) {
        // Text fields compare as text even with a number typed ('12' = 12).
        r = textOf(v).compare(textOf(target), cs);
        r = r < 0 ? -1 : (r > 0 ? 1 : 0);
    } else {
        r = compareValues(v, target, ci);
    }
    switch (n.op) {
    case TCompareOp::Eq: return r == 0;
    case TCompareOp::Ne: return r != 0;
    case TCompareOp::Lt: return r < 0;
    case TCompareOp::Gt: return r > 0;
    case TCompareOp::Le: return r <= 0;
    case TCompareOp::Ge: return r >= 0;
    }
    return false;
}

// Filter text parser.
struct Token {
    // Ident covers field names and keywords alike. number holds a Number token's value and, on an
    // Ident, marks a bracketed name.
    enum Kind { End, Ident, String, Number, Op, LParen, RParen } kind = End;
    QString text;
    QVariant number;
    // Offset of the token's first character; fail() reports it counting from 1.
    int pos = 0;
};

// Evaluation, printing and freeing walk the tree recursively: a text nested deeper than this
// (brackets, "not", long "and"/"or" chains) is refused as badly formatted instead of
// exhausting the stack.
constexpr int kMaxFilterDepth = 512;

// A recursive-descent parser that binds or loosest, then and, then not, then a primary, so "a=1 or
// b=2 and c=3" groups as a=1 or (b=2 and c=3). It keeps one token of lookahead in m_tok, first
// read by the constructor. Each parse function starts on its first token and leaves m_tok on the
// token after what it consumed.
class Parser {
public:
    explicit Parser(const QString &s) : m_s(s) { next(); }

    NodeP parseAll()
    {
        NodeP n = parseOr();
        // Text left after a complete expression, such as a stray ")", is an error rather than
        // being ignored.
        if (m_tok.kind != Token::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        return n;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw EDatabaseError(QStringLiteral("Filter expression incorrectly formatted at position %1: %2 (%3)")
                                 .arg(m_tok.pos + 1)
                                 .arg(what, m_s));
    }

    bool isKeyword(const char *kw) const
    {
        // Keywords match in any case; callers that must not take a bracketed name as a keyword
        // also check number.
        return m_tok.kind == Token::Ident && m_tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    void next()
    {
        const QString &s = m_s;
        while (m_i < s.size() && s[m_i].isSpace())
            ++m_i;
        m_tok = Token();
        m_tok.pos = int(m_i);
        if (m_i >= s.size())
            return;
        const QChar c = s[m_i];
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            m_tok.kind = c == QLatin1Char('(') ? Token::LParen : Token::RParen;
            m_tok.text = c;
            ++m_i;
            return;
        }
        // Single and double quotes both delimit text, and the same quote doubled inside stands for
        // one, so 'O''Brien' reads as O'Brien.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString out;
            ++m_i;
            for (;;) {
                if (m_i >= s.size())
                    fail(QStringLiteral("unterminated string"));
                if (s[m_i] == c) {
                    if (m_i + 1 < s.size() && s[m_i + 1] == c) {
                        out += c;
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                out += s[m_i++];
            }
            m_tok.kind = Token::String;
            m_tok.text = out;
            return;
        }
        // Brackets allow names with spaces or names that are keywords: [Order Date] is one trimmed
        // identifier.
        if (c == QLatin1Char('[')) {
            const qsizetype end = s.indexOf(QLatin1Char(']'), m_i + 1);
            if (end < 0)
                fail(QStringLiteral("missing \"]\""));
            m_tok.kind = Token::Ident;
            m_tok.text = s.mid(m_i + 1, end - m_i - 1).trimmed();
            m_tok.number = 1; // bracketed: never a keyword
            m_i = end + 1;
            return;
        }
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
            QString op = c;
            ++m_i;
            // <=, >= and <> are taken as one token. "=" followed by "=" forms "==", which
            // parsePrimary rejects as an unknown operator.
            if (m_i < s.size() && (s[m_i] == QLatin1Char('=') || (c == QLatin1Char('<') && s[m_i] == QLatin1Char('>')))) {
                op += s[m_i];
                ++m_i;
            }
            m_tok.kind = Token::Op;
            m_tok.text = op;
            return;
        }
        // A number starts with a digit, or with '-' or '.' right before a digit, and takes at most
        // one dot, so "1.5.2" stops after 1.5. With a dot it becomes a double, otherwise a qint64:
        // "-3" gives -3 and ".5" gives 0.5.
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && m_i + 1 < s.size() && s[m_i + 1].isDigit())) {
            qsizetype j = m_i + 1;
            bool dot = c == QLatin1Char('.');
            while (j < s.size() && (s[j].isDigit() || (s[j] == QLatin1Char('.') && !dot))) {
                dot = dot || s[j] == QLatin1Char('.');
                ++j;
            }
            const QString num = s.mid(m_i, j - m_i);
            m_tok.kind = Token::Number;
            m_tok.text = num;
            if (dot)
                m_tok.number = num.toDouble();
            else
                m_tok.number = num.toLongLong();
            m_i = j;
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = m_i + 1;
            // Dots may occur inside a name, so T.Name is one identifier.
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('.')))
                ++j;
            m_tok.kind = Token::Ident;
            m_tok.text = s.mid(m_i, j - m_i);
            m_i = j;
            return;
        }
        // Any other character, such as '!' or '%', stops the parse.
        fail(QStringLiteral("unexpected character \"%1\"").arg(c));
    }

    // Counts the nesting the parser itself is in, so that its own recursion stays bounded.
    struct Nesting {
        // Each bracket or not adds one level for the lifetime of its guard; going past
        // kMaxFilterDepth fails.
        explicit Nesting(Parser &p) : m_p(p)
        {
            if (++m_p.m_nesting > kMaxFilterDepth)
                m_p.fail(QStringLiteral("nested too deeply"));
        }
        ~Nesting() { --m_p.m_nesting; }
        Parser &m_p;
    };

    // Depth is one more than the deeper child. Chains of and/or are built left-deep, so "a=1 and
    // b=2 and ..." gains one level per term, and the limit therefore also caps chain length, not
    // only brackets.
    NodeP joined(TFilterExpr::Node::Kind kind, NodeP a, NodeP b)
    {
        auto n = std::make_shared<TFilterExpr::Node>();
        n->kind = kind;
        n->depth = 1 + std::max(a->depth, b ? b->depth : 0);
        if (n->depth > kMaxFilterDepth)
            fail(QStringLiteral("nested too deeply"));
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    NodeP parseOr()
    {
        NodeP left = parseAnd();
        // A bracketed [or] is a field name, not the operator; the same check guards "and" and
        // "not" below.
        while (isKeyword("or") && !m_tok.number.isValid()) {
            next();
            NodeP right = parseAnd();
            left = joined(TFilterExpr::Node::Or, left, right);
        }
        return left;
    }

    NodeP parseAnd()
    {
        NodeP left = parseNot();
        while (isKeyword("and") && !m_tok.number.isValid()) {
            next();
            NodeP right = parseNot();
            left = joined(TFilterExpr::Node::And, left, right);
        }
        return left;
    }

    NodeP parseNot()
    {
        // not binds tighter than and, so "not a=1 and b=2" is (not a=1) and b=2; repeated nots
        // recurse, each one guarded.
        if (isKeyword("not") && !m_tok.number.isValid()) {
            Nesting guard(*this);
            next();
            return joined(TFilterExpr::Node::Not, parseNot(), nullptr);
        }
        return parsePrimary();
    }

    // Reads the right side of a comparison: a quoted text, flagged as literal for the '*' rule; a
    // number; or the words true, false or null, where null gives an empty QVariant.
    QVariant parseValue(bool *literalText)
    {
        *literalText = false;
        QVariant v;
        if (m_tok.kind == Token::String) {
            v = m_tok.text;
            *literalText = true;
        } else if (m_tok.kind == Token::Number) {
            v = m_tok.number;
        } else if (isKeyword("true")) {
            v = true;
        } else if (isKeyword("false")) {
            v = false;
        } else if (isKeyword("null")) {
            v = QVariant();
        } else {
            fail(QStringLiteral("a value was expected"));
        }
        next();
        return v;
    }

    NodeP parsePrimary()
    {
        if (m_tok.kind == Token::LParen) {
            Nesting guard(*this);
            next();
            NodeP n = parseOr();
            if (m_tok.kind != Token::RParen)
                fail(QStringLiteral("missing \")\""));
            next();
            return n;
        }
        if (m_tok.kind != Token::Ident)
            fail(QStringLiteral("a field name was expected"));
        const QString field = m_tok.text;
        next();
        auto n = std::make_shared<TFilterExpr::Node>();
        n->field = field;
        // After a field name only "is null", "is not null" or a comparison operator followed by a
        // value is accepted.
        if (isKeyword("is")) {
            next();
            bool negate = false;
            if (isKeyword("not")) {
                negate = true;
                next();
            }
            if (!isKeyword("null"))
                fail(QStringLiteral("\"null\" was expected"));
            next();
            n->kind = negate ? TFilterExpr::Node::NotNull : TFilterExpr::Node::IsNull;
            return n;
        }
        if (m_tok.kind != Token::Op)
            fail(QStringLiteral("a comparison was expected"));
        const QString op = m_tok.text;
        if (op == u"=")
            n->op = TCompareOp::Eq;
        else if (op == u"<>")
            n->op = TCompareOp::Ne;
        else if (op == u"<")
            n->op = TCompareOp::Lt;
        else if (op == u">")
            n->op = TCompareOp::Gt;
        else if (op == u"<=")
            n->op = TCompareOp::Le;
        else if (op == u">=")
            n->op = TCompareOp::Ge;
        else
            fail(QStringLiteral("unknown operator"));
        next();
        n->kind = TFilterExpr::Node::Compare;
        bool lit = false;
        n->value = parseValue(&lit);
        n->literalText = lit;
        return n;
    }

    QString m_s;
    qsizetype m_i = 0;
    Token m_tok;
    int m_nesting = 0;
};

// Prints a tree as text. and/or are always bracketed so their grouping survives, as in (a = 1 or b
// = 2); strings are quoted, and a predicate prints as a placeholder because its function has no
// text.
QString nodeText(const TFilterExpr::Node &n)
{
    using N = TFilterExpr::Node;
    auto val = [](const QVariant &v) {
        if (isNullValue(v))
            return QStringLiteral("null");
        if (v.typeId() == QMetaType::QString)
            return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
        return textOf(v);
    };
    switch (n.kind) {
    case N::And: return QLatin1Char('(') + nodeText(*n.a) + QStringLiteral(" and ") + nodeText(*n.b) + QLatin1Char(')');
    case N::Or: return QLatin1Char('(') + nodeText(*n.a) + QStringLiteral(" or ") + nodeText(*n.b) + QLatin1Char(')');
    case N::Not: return QStringLiteral("not ") + nodeText(*n.a);
    case N::False: return QStringLiteral("false");
    case N::Predicate: return QStringLiteral("<predicate>");
    case N::IsNull: return n.field + QStringLiteral(" is null");
    case N::NotNull: return n.field + QStringLiteral(" is not null");
    case N::StartsWith: return n.field + QStringLiteral(" starts ") + val(n.value);
    case N::Contains: return n.field + QStringLiteral(" contains ") + val(n.value);
    case N::In: {
        QStringList parts;
        for (const auto &v : n.values)
            parts << val(v);
        return n.field + QStringLiteral(" in (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    case N::Compare: {
        // Indexed by the operator's enum value, so this table has to follow TCompareOp's order.
        static const char *ops[] = {"=", "<>", "<", ">", "<=", ">="};
        return n.field + QLatin1Char(' ') + QLatin1String(ops[int(n.op)]) + QLatin1Char(' ') + val(n.value);
    }
    }
    return QString();
}

} // namespace

TFilterExpr TFilterExpr::parse(const QString &text)
{
    // Blank text gives the empty expression, which matches every record; otherwise the first error
    // throws EDatabaseError.
    if (text.trimmed().isEmpty())
        return TFilterExpr();
    Parser p(text);
    return TFilterExpr(p.parseAll());
}

bool TFilterExpr::evaluate(TFilterSource &source, TFilterOptions options) const
{
    // Without a node every record passes.
    return !m_node || evalNode(*m_node, source, options);
}

QString TFilterExpr::toString() const { return m_node ? nodeText(*m_node) : QString(); }

} // namespace platform::db
