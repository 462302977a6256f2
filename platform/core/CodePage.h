#pragma once
// Text in Windows character sets and code pages to and from Unicode.
#include <QByteArray>
#include <QString>

namespace platform {

// Windows character-set number (as language files and fonts carry it) to its code page name,
// e.g. 204 -> "windows-1251". Unknown numbers fall back to "windows-1252".
QByteArray codePageName(int charset);

// Text in the given Windows character set to and from Unicode.
QString decodeAnsi(const QByteArray &bytes, int charset);
QByteArray encodeAnsi(const QString &text, int charset);
// The same by code page name ("windows-1251").
QString decodeCodePage(const QByteArray &bytes, const QByteArray &codePage);
QByteArray encodeCodePage(const QString &text, const QByteArray &codePage);

} // namespace platform
