#pragma once
#include "platform/system/CdDrive.h"

#include <QStringList>

// "LEADOUT OFFSET..." from the command line into a table of contents; false when a number is bad.
inline bool tocFromArgs(const QStringList &args, platform::CdToc &toc)
{
    if (args.size() < 2)
        return false;
    QList<quint32> starts;
    bool ok = false;
    const quint32 leadOut = args.first().toUInt(&ok);
    if (!ok)
        return false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        starts.append(args[i].toUInt(&ok));
        if (!ok)
            return false;
    }
    toc = platform::CdToc::fromFrames(starts, leadOut);
    return toc.isValid();
}
