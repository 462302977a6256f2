#pragma once
// Memory figures of this process, in bytes.
#include "platform/db/LargeBlocks.h"

#include <QByteArray>
#include <QFile>

#include <malloc.h>

namespace bench {

// A figure from /proc/self/status ("VmRSS:", "VmHWM:").
inline qint64 statusValue(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(key))
            return l.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The heap's bytes in use and the row blocks mapped outside it: unlike the resident size, it
// does not depend on how much of what the last closing freed the allocator gave back.
inline double heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd + platform::db::mappedBlockBytes());
}

} // namespace bench
