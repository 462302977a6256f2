/*
 * Maps Windows character-set numbers to code page names and converts bytes to and from Unicode
 * through Qt's string codecs. Latin-1 is the fallback whenever Qt has no codec for the name.
 */
#include "platform/core/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

QByteArray codePageName(int charset)
{
    switch (charset) {
    case 204: return "windows-1251";
    case 238: return "windows-1250";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 163: return "windows-1258";
    case 222: return "windows-874";
    // Every number not listed above lands here, including 0.
    default: return "windows-1252";
    }
}

QString decodeCodePage(const QByteArray &bytes, const QByteArray &codePage)
{
    QStringDecoder dec(codePage.constData());
    // Qt has no codec by this name, so each byte is read as the code point of the same value.
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

QByteArray encodeCodePage(const QString &text, const QByteArray &codePage)
{
    QStringEncoder enc(codePage.constData());
    if (!enc.isValid())
        return text.toLatin1();
    return enc.encode(text);
}

QString decodeAnsi(const QByteArray &bytes, int charset)
{
    return decodeCodePage(bytes, codePageName(charset));
}

QByteArray encodeAnsi(const QString &text, int charset)
{
    return encodeCodePage(text, codePageName(charset));
}

} // namespace platform
