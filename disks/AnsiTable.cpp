/*
 * Converts name bytes to text and back. Each Windows character set is decoded once into a
 * 256-entry table, cached per code-page name, so decoding is one lookup per byte. Stored names are
 * read as Latin-1 when all ASCII, as UTF-8 when strictly valid, otherwise through the table.
 * File-system names keep each byte outside a valid UTF-8 sequence as a lone surrogate, so
 * encodeName writes those same bytes back.
 */
#include "disks/AnsiTable.h"

#include "platform/core/CodePage.h"

#include <map>
#include <memory>
#include <mutex>

namespace drive {

TAnsiTable::TAnsiTable(int charset)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = platform::decodeAnsi(all, charset);
    // When the code page yields fewer than 256 characters, the positions past the end become
    // U+FFFD.
    for (int i = 0; i < 256; ++i)
        toUnicode_[i] = i < text.size() ? char16_t(text.at(i).unicode()) : char16_t(0xfffd);
}

const TAnsiTable &TAnsiTable::forCharset(int charset)
{
    static std::mutex lock;
    // Keyed by code-page name, so charset numbers with one code page share a table; tables live
    // until exit, so the returned reference stays valid.
    static std::map<QByteArray, std::unique_ptr<TAnsiTable>> tables;
    const QByteArray name = platform::codePageName(charset);
    std::lock_guard<std::mutex> guard(lock);
    auto &slot = tables[name];
    if (!slot)
        slot.reset(new TAnsiTable(charset));
    return *slot;
}

QString TAnsiTable::decode(const char *bytes, int length) const
{
    // Each byte gives exactly one UTF-16 unit, so the buffer is sized to the byte count and filled
    // directly.
    QString s(length, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(s.data());
    for (int i = 0; i < length; ++i)
        d[i] = toUnicode_[static_cast<unsigned char>(bytes[i])];
    return s;
}

namespace {

// Length of the strict UTF-8 sequence at p[i] (no overlong forms, no surrogates, nothing above
// U+10FFFF); 0 when the bytes there are not one.
int utf8SequenceAt(const unsigned char *p, int i, int n)
{
    const unsigned char c = p[i];
    if (c < 0x80)
        return 1;
    int more;
    unsigned lo = 0x80, hi = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
        more = 1;
    } else if (c >= 0xe0 && c <= 0xef) {
        more = 2;
        if (c == 0xe0)
            lo = 0xa0;
        else if (c == 0xed)
            hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        more = 3;
        if (c == 0xf0)
            lo = 0x90;
        else if (c == 0xf4)
            hi = 0x8f;
    } else {
        return 0;
    }
    // The continuation bytes must lie inside the buffer: 0xE2 at n - i = 2 (more = 2) gives 0.
    if (n - i <= more)
        return 0;
    // The narrowed second-byte range rejects overlong forms (E0 needs A0..BF), surrogates (ED
    // stops at 9F) and code points past U+10FFFF (F4 stops at 8F).
    if (p[i + 1] < lo || p[i + 1] > hi)
        return 0;
    for (int k = 2; k <= more; ++k)
        if ((p[i + k] & 0xc0) != 0x80)
            return 0;
    return more + 1;
}

bool isValidUtf8(const unsigned char *p, int n)
{
    for (int i = 0; i < n;) {
        const int step = utf8SequenceAt(p, i, n);
        if (step == 0)
            return false;
        i += step;
    }
    return true;
}

constexpr char16_t kKeptByte = 0xdc00;

bool isKeptByte(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    // A U+DC80..U+DCFF unit that follows a high surrogate is the second half of a real pair, not a
    // kept byte.
    return c >= kKeptByte + 0x80 && c <= kKeptByte + 0xff && (i == 0 || !text[i - 1].isHighSurrogate());
}

} // namespace

QString TAnsiTable::decodeName(const char *bytes, int length) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = p[i] < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes, length);
    if (isValidUtf8(p, length))
        return QString::fromUtf8(bytes, length);
    return decode(bytes, length);
}

QString TAnsiTable::fileSystemName(const char *bytes, int length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    if (isValidUtf8(p, length))
        return QString::fromUtf8(bytes, length);
    QString s;
    s.reserve(length);
    for (int i = 0; i < length;) {
        const int step = utf8SequenceAt(p, i, length);
        if (step == 0) {
            // Bytes below 0x80 are always valid sequences, so only 0x80..0xFF reach here, giving
            // U+DC80..U+DCFF.
            s += QChar(char16_t(kKeptByte + p[i]));
            ++i;
        } else {
            s += QString::fromUtf8(bytes + i, step);
            i += step;
        }
    }
    return s;
}

void TAnsiTable::encodeName(QStringView text, QByteArray &out, int maxBytes)
{
    bool kept = false;
    for (qsizetype i = 0; i < text.size() && !kept; ++i)
        kept = isKeptByte(text, i);
    if (kept) {
        // Character by character, so that a kept byte is never taken for part of a character.
        QByteArray bytes;
        for (qsizetype i = 0; i < text.size();) {
            QByteArray one;
            qsizetype step = 1;
            if (isKeptByte(text, i)) {
                one = QByteArray(1, char(text[i].unicode() - kKeptByte));
            } else {
                if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                    step = 2;
                one = text.mid(i, step).toUtf8();
            }
            // Stops at the first piece that would overflow, so no character is split and maxBytes
            // is not exceeded.
            if (bytes.size() + one.size() > maxBytes)
                break;
            bytes += one;
            i += step;
        }
        out.append(bytes);
        return;
    }
    QByteArray utf8 = text.toUtf8();
    // For example, "aé" with maxBytes 2 is 61 C3 A9; byte 2 (A9) is a continuation, so cut backs
    // to 1 and only 61 is kept.
    if (utf8.size() > maxBytes) {
        qsizetype cut = maxBytes;
        // Back up to the first byte of the character that does not fit whole.
        while (cut > 0 && (static_cast<unsigned char>(utf8.at(cut)) & 0xc0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    out.append(utf8);
}

QString VisibleName(QString name)
{
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r')
            c = QChar(u'\u21b5'); // the return arrow: in far more fonts than the control pictures
        else if (u < 0x20)
            c = QChar(char16_t(0x2400 + u));
        else if (u == 0x7f)
            c = QChar(char16_t(0x2421));
    }
    return name;
}

} // namespace drive
