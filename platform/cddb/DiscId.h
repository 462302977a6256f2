#pragma once
// The CDDB disc id, disc length and track times of a table of contents.
#include "platform/system/CdDrive.h"

#include <QString>
#include <QStringList>

namespace platform {

// The CDDB disc id of a table of contents: the digit sum of every track's start second, the
// playing time from the first track to the lead-out in seconds, and the track count, packed
// into 32 bits. 0 for an invalid table.
quint32 cddbDiscId(const CdToc &toc);
// The id as the protocol and the entries write it: eight lower-case hex digits; empty for an
// invalid table.
QString cddbDiscIdText(const CdToc &toc);
// The disc length the query sends: the lead-out address in whole seconds.
int cddbDiscSeconds(const CdToc &toc);

// Times as the scan window shows them, "mm:ss" (minutes may pass 99). Each start is taken in
// whole seconds (frames are dropped), and a track runs to the next start, the last one to the
// lead-out.
QString cdTimeText(int seconds);
QStringList cdTrackLengths(const CdToc &toc);
// From the first track's start to the lead-out.
QString cdTotalTime(const CdToc &toc);

} // namespace platform
