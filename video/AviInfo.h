#pragma once
// The header of an AVI file: its size in MiB, its picture size and the name of its video codec,
// as the film editor's digital page shows them.
#include <QByteArray>
#include <QString>

namespace reel {

struct TAviInfo {
    QString FileSize; // "%8.2f" MiB with a point, e.g. "   10.00"
    QString ScrSize;  // width "x" height, e.g. "640x480"
    QString Codec;    // the codec's name, or the handler's four characters
};

enum class TAviRead { Ok, NotVideo };

// Reads the header of the file at path without writing it. All three values are read before
// any is given out: a file that is not a RIFF AVI file, that is shorter than the places read,
// whose header sizes point outside it, or that has no video stream gives NotVideo and leaves
// info unchanged; so does a name that is no regular file (a named pipe is never waited on).
// The handler is that of the first video stream (an audio stream may come first).
// A file that cannot be opened or measured throws std::runtime_error with the system's text.
TAviRead ReadAviHeader(const QString &path, TAviInfo &info);
// The same rules over a file's first bytes (head) and its size, without the file.
TAviRead ParseAviHeader(const QByteArray &head, qint64 size, TAviInfo &info);

// The size of a file of bytes bytes as the size box shows it.
QString AviSizeText(qint64 bytes);
// The name shown for a handler FourCC (exact case); unknown ones are shown as they are.
QString AviCodecName(const QByteArray &fourcc);
// The message for a file that is not a valid video file, from a format with one "%1" for the path.
QString AviNotVideoText(const QString &path, const QString &format = QString());

} // namespace reel
