#pragma once
// Names of stored trees written in an old single-byte code page, read through lookup tables.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace drive {

// Stored trees keep names in the system's code page: UTF-8 here. Trees written before kept
// them in a single-byte Windows code page, so a name that is not valid UTF-8 is read in that
// code page. Converting millions of short names one by one through a full text codec is
// slow, so each code page is turned into a lookup table once.
class TAnsiTable {
public:
    // Windows character-set number as a language file gives it (204 Cyrillic, 0 Western).
    static const TAnsiTable &forCharset(int charset);

    // The bytes as this table's code page.
    QString decode(const char *bytes, int length) const;
    // A stored name: UTF-8 when the bytes are valid UTF-8, otherwise this code page.
    QString decodeName(const char *bytes, int length) const;
    // A name as the file system gives it: UTF-8 where the bytes are UTF-8; every other byte is
    // kept as a lone surrogate (U+DC80 to U+DCFF), so that encodeName writes the same bytes back.
    static QString fileSystemName(const char *bytes, int length);
    // Appends the text as UTF-8 (kept bytes of fileSystemName as themselves), at most maxBytes
    // bytes, never cutting a character in two.
    static void encodeName(QStringView text, QByteArray &out, int maxBytes);

private:
    explicit TAnsiTable(int charset);
    char16_t toUnicode_[256];
};

// A name as a list or a status line shows it: a line break is shown as a return arrow, any
// other control character as its visible symbol (U+2400 onwards), so that the line is neither
// broken nor cut there.
QString VisibleName(QString name);

// Character set of names in trees written before names were UTF-8 (the Russian language
// file's).
constexpr int kDefaultTreeCharset = 204;

} // namespace drive
