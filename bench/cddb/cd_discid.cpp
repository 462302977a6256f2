// cd_discid LEADOUT OFFSET...: the disc id and the times the scan window shows.
#include "bench/cddb/TocArgs.h"
#include "platform/cddb/DiscId.h"

#include <QCoreApplication>
#include <QTextStream>

// Arguments after the program name are the lead-out frame, then each track's start frame; a
// non-numeric value, fewer than two numbers or a table of contents that fails validation ends with
// exit code 2.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    platform::CdToc toc;
    if (!tocFromArgs(app.arguments().mid(1), toc)) {
        err << "usage: cd_discid LEADOUT OFFSET... (frame addresses, rising, lead-out last)\n";
        return 2;
    }
    out << platform::cddbDiscIdText(toc) << '\n';
    const QStringList lengths = platform::cdTrackLengths(toc);
    // One TRACKn line per length returned, numbered from 1.
    for (int i = 0; i < lengths.size(); ++i)
        out << "TRACK" << (i + 1) << '=' << lengths[i] << '\n';
    out << "TOTAL=" << platform::cdTotalTime(toc) << '\n';
    return 0;
}
