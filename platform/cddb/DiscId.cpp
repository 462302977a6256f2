/*
 * Derives the CDDB disc id and the shown times from a table of contents, and every frame address
 * is cut to whole seconds first. The id packs three parts: the sum of the digit sums modulo 255 in
 * the top byte, the seconds from the first track to the lead-out in the next 16 bits, and the
 * track count ORed into the low bits.
 */
#include "platform/cddb/DiscId.h"

namespace platform {

namespace {

int digitSum(quint32 n)
{
    int sum = 0;
    for (; n > 0; n /= 10)
        sum += int(n % 10);
    return sum;
}

quint32 wholeSeconds(quint32 frame) { return frame / CdToc::FramesPerSecond; }

} // namespace

quint32 cddbDiscId(const CdToc &toc)
{
    if (!toc.isValid())
        return 0;
    int sum = 0;
    for (quint32 start : toc.starts)
        sum += digitSum(wholeSeconds(start));
    const quint32 length = wholeSeconds(toc.leadOut) - wholeSeconds(toc.starts.first());
    // Example: starts at 2 s and 185 s give digit sums 2 + 14 = 16, so 0x10 goes on top. A 3000 s
    // length puts 0x0bb8 above the count.
    return (quint32(sum % 0xff) << 24) | ((length & 0xffff) << 8) | quint32(toc.trackCount());
}

QString cddbDiscIdText(const CdToc &toc)
{
    if (!toc.isValid())
        return {};
    return QStringLiteral("%1").arg(cddbDiscId(toc), 8, 16, QLatin1Char('0'));
}

int cddbDiscSeconds(const CdToc &toc) { return int(wholeSeconds(toc.leadOut)); }

QString cdTimeText(int seconds)
{
    if (seconds < 0)
        seconds = 0;
    return QString::asprintf("%02d:%02d", seconds / 60, seconds % 60);
}

QStringList cdTrackLengths(const CdToc &toc)
{
    QStringList out;
    if (!toc.isValid())
        return out;
    for (int i = 0; i < toc.trackCount(); ++i) {
        const quint32 end = i + 1 < toc.trackCount() ? toc.starts[i + 1] : toc.leadOut;
        out.append(cdTimeText(int(wholeSeconds(end)) - int(wholeSeconds(toc.starts[i]))));
    }
    return out;
}

QString cdTotalTime(const CdToc &toc)
{
    if (!toc.isValid())
        return {};
    return cdTimeText(int(wholeSeconds(toc.leadOut)) - int(wholeSeconds(toc.starts.first())));
}

} // namespace platform
