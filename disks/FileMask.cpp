/*
 * Compiles a file mask into tokens and set ranges once, then matches names against those tokens
 * with a single-backtrack scan. Char tokens are stored already folded, so matching only folds the
 * name's characters. Parse also records when the mask takes every name, which lets Matches answer
 * without scanning. Matches tries a name as it stands and, for a name without a dot, again with a
 * dot added at the end.
 */
#include "disks/FileMask.h"

namespace drive {

namespace {

// ASCII letters are lowered directly. Every other UTF-16 unit goes through QChar's case folding,
// which covers Cyrillic and other scripts.
inline char16_t fold(char16_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

} // namespace

bool TFileMask::Parse(const QString &text, QString *problem)
{
    // problem is written only when a pointer is given. Every failure returns before tokens_ is
    // assigned, so a failed Parse leaves the previous mask in place.
    auto fail = [&](const char *why) {
        if (problem)
            *problem = QString::fromLatin1(why);
        return false;
    };
    if (text.isEmpty())
        return fail("empty mask");
    std::vector<Token> tokens;
    std::vector<Range> ranges;
    bool onlyStars = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        Token t{Token::Char};
        if (c == '*') {
            onlyStars = onlyStars && true;
            // A run of stars collapses to one token: "**a" becomes Star, Char 'a'.
            if (!tokens.empty() && tokens.back().kind == Token::Star)
                continue;
            t.kind = Token::Star;
        } else if (c == '?') {
            onlyStars = false;
            t.kind = Token::One;
        } else if (c == '[') {
            onlyStars = false;
            t.kind = Token::Set;
            // A '!' right after '[' negates the set. A ']' closes the set only after at least one
            // member, so in "[]]" the first ']' is a member.
            qsizetype j = i + 1;
            if (j < text.size() && text.at(j) == u'!') {
                t.negate = true;
                ++j;
            }
            t.first = int(ranges.size());
            bool closed = false;
            while (j < text.size()) {
                const char16_t a = text.at(j).unicode();
                if (a == ']' && t.count > 0) {
                    closed = true;
                    break;
                }
                char16_t b = a;
                // A '-' forms a range only when something other than ']' follows it. "[a-]"
                // therefore holds 'a' and '-' as single members.
                if (j + 2 < text.size() && text.at(j + 1) == u'-' && text.at(j + 2) != u']') {
                    b = text.at(j + 2).unicode();
                    j += 2;
                    if (b < a)
                        return fail("reversed range in mask");
                }
                ranges.push_back({a, b});
                ++t.count;
                ++j;
            }
            if (!closed)
                return fail("unclosed set in mask");
            // i is left on the closing ']', and the loop's ++i moves past it.
            i = j;
        } else {
            onlyStars = false;
            t.c = fold(c);
        }
        tokens.push_back(t);
    }
    tokens_ = std::move(tokens);
    ranges_ = std::move(ranges);
    text_ = text;
    // "*.*" takes every name too (see Matches), so the default mask costs nothing per file.
    const bool starDotStar = tokens_.size() == 3 && tokens_[0].kind == Token::Star && tokens_[1].kind == Token::Char
                             && tokens_[1].c == u'.' && tokens_[2].kind == Token::Star;
    everything_ = onlyStars || starDotStar;
    return true;
}

bool TFileMask::setMatches(const Token &t, char16_t c) const
{
    // A character is tested both raw and folded against the folded bounds. With "[A-Z]", 'q' fails
    // raw but fold('q') = 'q' lies between 'a' and 'z'.
    const char16_t f = fold(c);
    bool in = false;
    for (int k = t.first; k < t.first + t.count && !in; ++k) {
        const Range &r = ranges_[size_t(k)];
        in = (c >= r.lo && c <= r.hi) || (f >= fold(r.lo) && f <= fold(r.hi));
    }
    // XOR with negate: in a "[!...]" set, a character found in the ranges fails the match.
    return in != t.negate;
}

bool TFileMask::Matches(QStringView name) const
{
    if (everything_)
        return true;
    if (matchName(name, false))
        return true;
    // A name without a dot is matched as if it ended in one, as the masks were always read:
    // "*.*" takes "README", and "*." takes exactly the names without an extension.
    return !name.contains(u'.') && matchName(name, true);
}

bool TFileMask::matchName(QStringView name, bool trailingDot) const
{
    // Greedy match with one backtrack point: the last star seen.
    size_t ti = 0;
    qsizetype ni = 0;
    size_t starT = size_t(-1);
    qsizetype starN = 0;
    // With trailingDot, the name is one character longer and reads '.' at index name.size().
    const qsizetype n = name.size() + (trailingDot ? 1 : 0);
    const size_t tn = tokens_.size();
    while (ni < n) {
        if (ti < tn) {
            const Token &t = tokens_[ti];
            const char16_t c = ni < name.size() ? name.at(ni).unicode() : u'.';
            if (t.kind == Token::Star) {
                starT = ti++;
                starN = ni;
                continue;
            }
            bool ok = false;
            switch (t.kind) {
            case Token::Char: ok = fold(c) == t.c; break;
            case Token::One: ok = true; break;
            case Token::Set: ok = setMatches(t, c); break;
            case Token::Star: break;
            }
            if (ok) {
                ++ti;
                ++ni;
                continue;
            }
        }
        if (starT == size_t(-1))
            return false;
        ti = starT + 1;
        ni = ++starN;
    }
    // Trailing stars match an empty rest, so "abc*" takes "abc". Any other leftover token means
    // the name ran out first.
    while (ti < tn && tokens_[ti].kind == Token::Star)
        ++ti;
    return ti == tn;
}

} // namespace drive
