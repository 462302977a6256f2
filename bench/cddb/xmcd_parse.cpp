// The CDDB entry parser over an entry of 255 KiB (the most a look-up reads): 100 tracks with
// titles and extended data over many continuation lines, escapes and the comment header,
// beside the floor of any line parser, the same bytes decoded and split into lines.
#include "platform/cddb/Xmcd.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double bestOf(int runs, const std::function<void()> &f)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

QByteArray bigEntry()
{
    QByteArray out = "# xmcd\n#\n# Track frame offsets:\n";
    for (int i = 0; i < 100; ++i)
        out += "#\t" + QByteArray::number(150 + i * 13000) + "\n";
    out += "#\n# Disc length: 17400 seconds\n#\n# Revision: 7\n# Submitted via: bench 1.0\n#\n";
    out += "DISCID=940aac0d\nDTITLE=Ночной паром / Песни \\\"берега\\\" 100%\nDYEAR=1999\nDGENRE=Folk\n";
    const QByteArray words = "Река_течёт 50% \\t в даль\\n и \\\\ обратно, ";
    int track = 0;
    while (out.size() < 255 * 1024 - 512) {
        const int t = track % 100;
        const QByteArray key = (track / 100) % 2 ? "EXTT" : "TTITLE";
        // Several continuation lines per keyword, each at most 256 characters.
        for (int part = 0; part < 3 && out.size() < 255 * 1024 - 512; ++part)
            out += key + QByteArray::number(t) + "=" + words.repeated(4).left(200) + "\n";
        ++track;
    }
    out += "EXTD=" + words.repeated(3) + "\nPLAYORDER=\n";
    return out;
}

// The same size in short lines: comments, and keywords of one character.
QByteArray shortLines()
{
    QByteArray out = "# xmcd\n";
    for (int i = 0; out.size() < 255 * 1024 - 64; ++i)
        out += i % 2 ? "# Revision: " + QByteArray::number(i) + "\n" : "TTITLE" + QByteArray::number(i % 100) + "=x\n";
    return out;
}

} // namespace

int main()
{
    qsizetype sink = 0;
    for (const auto &[name, entry] : {std::pair{"xmcd_parse_long_lines", bigEntry()}, std::pair{"xmcd_parse_short_lines", shortLines()}}) {
        const double ours = bestOf(10, [&] { sink += platform::parseXmcd(entry).trackTitles.size(); });
        const double ref = bestOf(10, [&] { sink += platform::decodeXmcd(entry).split(QLatin1Char('\n')).size(); });
        std::printf("bench %s: ours %.4f s, reference %.4f s, ratio %.2f\n", name, ours, ref, ref > 0 ? ours / ref : 0.0);
        std::printf("entry: %lld bytes, %.1f MB/s\n", qint64(entry.size()), entry.size() / ours / 1e6);
    }
    return sink < 0;
}
