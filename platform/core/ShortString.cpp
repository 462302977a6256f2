/*
 * Packs a text into the length-prefixed buffer shared with plug-ins and reads it back; the buffer
 * must hold kShortStringSize bytes.
 */
#include "platform/core/ShortString.h"

#include <QByteArray>

#include <cstring>

namespace platform::plugin {

void writeShortString(unsigned char *buffer, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > 255) {
        // Example: a 3-byte character in bytes 254..256 makes bytes[255] a continuation byte, so
        // the cut moves back to 254.
        int cut = 255;
        // Step back over continuation bytes so that no character is split.
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    buffer[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(buffer + 1, bytes.constData(), size_t(bytes.size()));
}

QString readShortString(const unsigned char *buffer)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(buffer + 1), buffer[0]);
}

} // namespace platform::plugin
