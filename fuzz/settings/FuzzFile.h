#pragma once
// The stores under test read files, so each input is written to one scratch file per process.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <unistd.h>

inline QString fuzzScratchFile(const char *name)
{
    static const QString dir = [] {
        const QString d = QDir::temp().filePath(QStringLiteral("catalog-fuzz-%1").arg(getpid()));
        QDir().mkpath(d);
        return d;
    }();
    return QDir(dir).filePath(QString::fromLatin1(name));
}

inline void writeScratch(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        abort(); // the harness itself failed, not the code under test
}
