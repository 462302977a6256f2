#pragma once
// A memory figure of this process from /proc/self/status ("VmRSS:", "VmHWM:"), in bytes.
#include <QByteArray>
#include <QFile>

namespace bench {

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

} // namespace bench
