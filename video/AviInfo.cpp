#include "video/AviInfo.h"
#include "platform/core/RegularFile.h"

#include <QFile>

#include <stdexcept>

namespace reel {

namespace {

quint32 le32(const QByteArray &b, qint64 at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// The header area read at most: an AVI's header list is small, and a hostile size must not
// make us read a whole file.
constexpr qint64 kHeaderLimit = 1 << 20;

} // namespace

QString AviSizeText(qint64 bytes)
{
    // asprintf ignores the locale: the separator is always a point.
    return QString::asprintf("%8.2f", double(bytes) / 1024.0 / 1024.0);
}

QString AviCodecName(const QByteArray &fourcc)
{
    static const struct {
        const char *tag;
        const char *name;
    } names[] = {{"div2", "MS MPEG4 v2"},      {"DIV2", "MS MPEG4 v2"},      {"div3", "DivX;-) MPEG4 v3"},
                 {"DIV3", "DivX;-) MPEG4 v3"}, {"div4", "DivX;-) MPEG4 v4"}, {"DIV4", "DivX;-) MPEG4 v4"},
                 {"div5", "DivX;-) MPEG4 v5"}, {"DIV5", "DivX;-) MPEG4 v5"}, {"divx", "DivX 4"},
                 {"mp43", "Microcrap MPEG4 v3"}};
    for (const auto &n : names)
        if (fourcc == n.tag)
            return QString::fromLatin1(n.name);
    // A handler left empty is written as zero bytes, which no text field should hold.
    return QString::fromLatin1(fourcc).remove(QChar(0));
}

QString AviNotVideoText(const QString &path, const QString &format)
{
    const QString f = format.isEmpty() ? QStringLiteral("Could not open %1 because it is not a valid video file") : format;
    return f.contains(QLatin1String("%1")) ? f.arg(path) : f;
}

TAviRead ReadAviHeader(const QString &path, TAviInfo &info)
{
    QFile f;
    QString error;
    switch (platform::openRegularFile(f, path, &error)) {
    case platform::TRegularOpen::Opened:
        break;
    case platform::TRegularOpen::NotRegular: // a pipe or a device would never give a header
        return TAviRead::NotVideo;
    case platform::TRegularOpen::Failed:
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, error).toStdString());
    }
    const qint64 size = f.size();
    if (size < 0)
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, f.errorString()).toStdString());
    const QByteArray h = f.read(std::min(size, kHeaderLimit));
    f.close();
    return ParseAviHeader(h, size, info);
}

TAviRead ParseAviHeader(const QByteArray &h, qint64 size, TAviInfo &info)
{
    const qint64 n = h.size();
    // RIFF "AVI ", then the header list with the main header chunk (whose size is S).
    if (n < 72 || !h.startsWith("RIFF") || h.mid(8, 4) != "AVI ")
        return TAviRead::NotVideo;
    const qint64 s = le32(h, 28);
    const quint32 width = le32(h, 64), height = le32(h, 68);
    if (h.mid(12, 4) != "LIST" || h.mid(20, 4) != "hdrl" || h.mid(24, 4) != "avih" || s < 40)
        return TAviRead::NotVideo;
    // The stream lists follow the main header inside the header list.
    const qint64 listEnd = std::min<qint64>(n, 20 + qint64(le32(h, 16)));
    QByteArray handler;
    for (qint64 at = 32 + s + (s & 1); at + 12 <= listEnd;) {
        const qint64 chunk = le32(h, at + 4);
        if (h.mid(at, 4) == "LIST" && h.mid(at + 8, 4) == "strl" && at + 28 <= listEnd && h.mid(at + 12, 4) == "strh"
            && h.mid(at + 20, 4) == "vids") {
            handler = h.mid(at + 24, 4);
            break;
        }
        at += 8 + chunk + (chunk & 1);
    }
    if (handler.size() != 4)
        return TAviRead::NotVideo;
    info.FileSize = AviSizeText(size);
    info.ScrSize = QStringLiteral("%1x%2").arg(width).arg(height);
    info.Codec = AviCodecName(handler);
    return TAviRead::Ok;
}

} // namespace reel
