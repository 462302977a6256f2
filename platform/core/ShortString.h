#pragma once
// The short strings that cross between the program and its plug-ins: byte 0 holds the length,
// bytes 1..length the characters (UTF-8 here).
#include <QString>

enum { kShortStringSize = 256 };

namespace platform::plugin {

// At most 255 bytes; a longer text is cut at a character boundary, as the buffer holds no more.
void writeShortString(unsigned char *buffer, const QString &text);
QString readShortString(const unsigned char *buffer);

} // namespace platform::plugin
