// Settings reads at start-up: the same reads on a settings file of about 1 MB (many grid
// layouts and plug-in keys) and on a small one. While the file is unchanged its size must not
// matter, so the ratio stays near 1.
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

void writeFile(const QString &path, int fillerKeys)
{
    QByteArray text = "REGEDIT4\n";
    for (int i = 0; i < fillerKeys; ++i)
        text += "\n[HKEY_CURRENT_USER\\Software\\Varnel\\Filler\\K" + QByteArray::number(i) + "]\n\"v\"=\""
            + QByteArray(150, 'x') + "\"\n";
    text += "\n[HKEY_CURRENT_USER\\Software\\Varnel\\Catalog]\n";
    for (int i = 0; i < 60; ++i)
        text += "\"Value" + QByteArray::number(i) + "\"=\"" + QByteArray::number(i) + "\"\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Seconds for `rounds` passes over every value of the section, as start-up reads them.
double readAll(const QString &path, int rounds)
{
    platform::RegistryStore store(path);
    platform::Settings settings(&store);
    settings.ReadString(QStringLiteral("Value0"), QString()); // parsed once outside the timing
    QThread::msleep(300); // the file is older than a clock tick, as at a real start
    settings.ReadString(QStringLiteral("Value0"), QString());
    QElapsedTimer t;
    t.start();
    qint64 sum = 0;
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < 60; ++i)
            sum += settings.ReadInteger(QStringLiteral("Value%1").arg(i), 0);
    if (sum != qint64(rounds) * 59 * 60 / 2)
        qFatal("wrong values read");
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString large = dir.filePath(QStringLiteral("large.reg"));
    const QString small = dir.filePath(QStringLiteral("small.reg"));
    writeFile(large, 6000);
    writeFile(small, 0);
    const int rounds = 50; // 3000 reads, more than a start-up does
    const double ours = readAll(large, rounds);
    const double reference = readAll(small, rounds);
    printf("bench settings_reads_1mb_file: ours %.4f s, reference %.4f s, ratio %.2f\n", ours, reference,
           ours / reference);
    printf("(the large file holds %lld bytes; reference: the same reads on a small file)\n",
           QFile(large).size());
    return 0;
}
