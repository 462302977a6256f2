#include "platform/db/Collation.h"

#include <QChar>
#include <QList>

#include <cstring>

namespace platform::db {

namespace {

constexpr char32_t kEnd = 0xFFFFFFFF;

// The primary letters of one code point: at most two, none for a combining mark.
struct Fold {
    char32_t first = 0;
    char32_t second = 0;
    bool none = false;
};

bool isCombiningMark(char32_t c)
{
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

Fold fromText(const QString &s)
{
    Fold f;
    const QList<uint> units = s.toUcs4();
    f.first = units.value(0);
    f.second = units.value(1);
    f.none = units.isEmpty();
    return f;
}

// Latin letters: their base letter, folded; a few letters without a decomposition by hand.
Fold latinFold(char32_t c)
{
    switch (QChar::toLower(c)) {
    case 0x00DF: // ß
    case 0x1E9E: return {U's', U's'};
    case 0x00E6: return {U'a', U'e'}; // æ
    case 0x0153: return {U'o', U'e'}; // œ
    case 0x00FE: return {U't', U'h'}; // þ
    case 0x00F8: return {U'o', 0};    // ø
    case 0x0111:                      // đ
    case 0x00F0: return {U'd', 0};    // ð
    case 0x0142: return {U'l', 0};    // ł
    case 0x0127: return {U'h', 0};    // ħ
    case 0x0131: return {U'i', 0};    // ı
    case 0x0167: return {U't', 0};    // ŧ
    default: break;
    }
    QString base;
    for (const uint u : QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D).toUcs4()) {
        const char32_t unit = u;
        if (!isCombiningMark(unit))
            base += QString::fromUcs4(&unit, 1);
    }
    return fromText(base.toCaseFolded());
}

bool isLatin(char32_t c) { return (c >= 0x00C0 && c < 0x0250) || (c >= 0x1E00 && c < 0x1F00); }

Fold computeFold(char32_t c)
{
    if (isCombiningMark(c))
        return {0, 0, true};
    if (isLatin(c))
        return latinFold(c);
    // Russian dictionaries file Ё under Е; Й and the other letters stay letters of their own.
    if (c == 0x0401 || c == 0x0451)
        return {0x0435, 0};
    return {QChar::toCaseFolded(c), 0};
}

// Folds of the code points that come up most, worked out once.
struct FoldTable {
    static constexpr char32_t kLow = 0x0500;
    Fold low[kLow];
    Fold latinAdditional[0x100]; // U+1E00..U+1EFF
    FoldTable()
    {
        for (char32_t c = 0; c < kLow; ++c)
            low[c] = computeFold(c);
        for (char32_t c = 0; c < 0x100; ++c)
            latinAdditional[c] = computeFold(0x1E00 + c);
    }
};

const FoldTable &foldTable()
{
    static const FoldTable table;
    return table;
}

Fold foldOf(char32_t c, const FoldTable &t)
{
    if (c < FoldTable::kLow)
        return t.low[c];
    if (c >= 0x1E00 && c < 0x1F00)
        return t.latinAdditional[c - 0x1E00];
    return computeFold(c);
}

// One code point from UTF-8; a byte that starts no valid sequence stands for itself (above
// every letter), so damaged text still orders stably.
char32_t decode(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char b = *p;
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
        ++p;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        ++p;
        return 0x110000 + b;
    }
    if (end - p <= extra) {
        ++p;
        return 0x110000 + b;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return 0x110000 + b;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    p += extra + 1;
    return c;
}

// The primary letters of a text one by one.
class Letters {
public:
    Letters(const unsigned char *p, const unsigned char *end, const FoldTable &t) : m_p(p), m_end(end), m_t(t) {}
    char32_t next()
    {
        if (m_pending) {
            const char32_t c = m_pending;
            m_pending = 0;
            return c;
        }
        while (m_p < m_end) {
            const Fold f = foldOf(decode(m_p, m_end), m_t);
            if (f.none)
                continue;
            m_pending = f.second;
            return f.first;
        }
        return kEnd;
    }

private:
    const unsigned char *m_p;
    const unsigned char *m_end;
    const FoldTable &m_t;
    char32_t m_pending = 0;
};

int bytesCompare(const unsigned char *a, int na, const unsigned char *b, int nb)
{
    const int r = std::memcmp(a, b, size_t(std::min(na, nb)));
    if (r != 0)
        return r < 0 ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

int lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

} // namespace

int dictionaryCompare(const char *pa, int na, const char *pb, int nb)
{
    const auto *a = reinterpret_cast<const unsigned char *>(pa);
    const auto *b = reinterpret_cast<const unsigned char *>(pb);
    // The same bytes are the same letters: only what follows the common start decides, from the
    // start of the character the first difference falls in (a sort meets long common starts).
    const int n = std::min(na, nb);
    int k = 0;
    while (k < n && a[k] == b[k])
        ++k;
    if (k == na && k == nb)
        return 0;
    while (k > 0 && k < na && (a[k] & 0xC0) == 0x80)
        --k;
    // Plain ASCII goes letter by letter; the first other byte hands the rest to the full rule
    // (every ASCII character is exactly one letter, so both texts are at the same place).
    int i = k;
    for (; i < n; ++i) {
        const unsigned char ca = a[i];
        const unsigned char cb = b[i];
        if ((ca | cb) & 0x80)
            break;
        const int la = lowerAscii(ca);
        const int lb = lowerAscii(cb);
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    const FoldTable &t = foldTable();
    Letters x(a + i, a + na, t);
    Letters y(b + i, b + nb, t);
    for (;;) {
        const char32_t cx = x.next();
        const char32_t cy = y.next();
        if (cx != cy) {
            if (cx == kEnd)
                return -1;
            if (cy == kEnd)
                return 1;
            return cx < cy ? -1 : 1;
        }
        if (cx == kEnd)
            break;
    }
    // The same letters: an accented or other letter after the plain one (Е before Ё, o before
    // ô), then the bytes (capitals first).
    if (i < na || i < nb) {
        const QString fx = QString::fromUtf8(pa + i, na - i).toCaseFolded();
        const QString fy = QString::fromUtf8(pb + i, nb - i).toCaseFolded();
        const int r = fx.compare(fy);
        if (r != 0)
            return r < 0 ? -1 : 1;
    }
    return bytesCompare(a + k, na - k, b + k, nb - k);
}

int dictionaryCompare(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return dictionaryCompare(x.constData(), int(x.size()), y.constData(), int(y.size()));
}

QString dictionaryOrder(const QString &expression)
{
    return expression + QStringLiteral(" COLLATE ") + QLatin1String(kNoCaseCollation);
}

} // namespace platform::db
