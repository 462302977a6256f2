#pragma once
// The file mask that picks which files a scan records.
#include <QString>
#include <QStringView>

#include <vector>

namespace drive {

// The file mask of a scan: "*" any run of characters, "?" one character, "[...]" one character
// of a set (ranges with "-", a leading "!" negates); anything else matches itself. A name
// without a dot also matches what it matches with a dot added: "*.*" and "*" take every name,
// "*." the names without an extension, "*.txt" the names ending ".txt". Case is ignored for all
// letters, Cyrillic included.
class TFileMask {
public:
    TFileMask() = default;
    // False when the text is no valid mask (empty, an unclosed or empty set, a reversed range);
    // the mask is then unchanged.
    bool Parse(const QString &text, QString *problem = nullptr);
    bool Matches(QStringView name) const;
    bool MatchesEverything() const { return everything_; }
    QString Text() const { return text_; }

private:
    struct Range { char16_t lo, hi; };
    struct Token {
        enum Kind { Char, One, Star, Set } kind;
        char16_t c = 0;
        bool negate = false;
        int first = 0, count = 0; // ranges of a set
    };
    bool setMatches(const Token &t, char16_t c) const;
    bool matchName(QStringView name, bool trailingDot) const;
    std::vector<Token> tokens_;
    std::vector<Range> ranges_;
    QString text_;
    bool everything_ = false;
};

} // namespace drive
