#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace drive {

// Stored trees keep names in a single-byte Windows code page. Converting millions of short
// names one by one through a full text codec is slow, so each code page is turned into a
// pair of lookup tables once.
class TAnsiTable {
public:
    // Windows character-set number as a language file gives it (204 Cyrillic, 0 Western).
    static const TAnsiTable &forCharset(int charset);

    QString decode(const char *bytes, int length) const;
    // Characters the code page lacks become '?'. Appends at most maxBytes bytes.
    void encode(QStringView text, QByteArray &out, int maxBytes) const;

private:
    explicit TAnsiTable(int charset);
    char16_t toUnicode_[256];
    unsigned char fromUnicode_[65536];
};

// Default character set of stored names (the Russian language file's).
constexpr int kDefaultTreeCharset = 204;

} // namespace drive
