// bench_tree [FOLDER [TEXT]]: the scan against find, the memory of the scanned tree, and the
// search in the stored tree against zcat | grep over the gzipped find listing, on one warm tree.
#include "disks/SPacker.h"
#include "disks/TreeScanner.h"
#include "disks/TreeSearch.h"
#include "disks/UMyType.h"
#include "platform/system/DirLister.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <functional>

namespace {

double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

void runShell(const QString &script, const QStringList &args, bool quiet = true)
{
    QProcess p;
    if (quiet)
        p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + args);
    p.waitForFinished(-1);
}

qint64 heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

void line(const char *name, double ours, double ref)
{
    std::printf("bench %s: ours %.3f s, reference %.3f s, ratio %.2f\n", name, ours, ref, ours / ref);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QFile::decodeName(argv[1]) : QStringLiteral("/usr");
    const QString text = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("python");
    const QString findScript = QStringLiteral("find \"$1\" -xdev -printf '%s %T@ %p\\n'");
    drive::TFileMask mask;
    mask.Parse(QStringLiteral("*"));
    const int attrs = drive::ScanAttrMask(true, true, true);

    runShell(findScript, {folder}); // warm the caches
    const double findTime = bestOf(3, [&] { runShell(findScript, {folder}); });
    platform::PosixDirLister lister;
    qint64 entries = 0;
    const double scanTime = bestOf(3, [&] {
        drive::TFileUnit root;
        drive::TTreeScanner scanner(lister);
        scanner.ScanDrive(root, folder, mask, attrs);
        entries = drive::CountNodes(root) - 1;
    });
    line("tree_scan", scanTime, findTime);

    // Memory of the scanned tree and of the same tree read back from its blob.
    QByteArray blob;
    {
        const qint64 before = heapInUse();
        auto *root = new drive::TFileUnit;
        drive::TTreeScanner scanner(lister);
        scanner.ScanDrive(*root, folder, mask, attrs);
        const qint64 after = heapInUse();
        std::printf("memory tree_scan: %.0f per entry\n", double(after - before) / double(entries + 1));
        blob = drive::PackTree(*root);
        delete root;
    }
    {
        const qint64 before = heapInUse();
        auto *root = new drive::TFileUnit;
        drive::UnpackTree(blob, *root);
        const qint64 after = heapInUse();
        std::printf("memory tree_load: %.0f per entry\n", double(after - before) / double(entries + 1));
        delete root;
    }

    QTemporaryDir tmp;
    const QString listing = tmp.filePath(QStringLiteral("listing.gz"));
    runShell(findScript + QStringLiteral(" | gzip > \"$2\""), {folder, listing});
    const QString grepScript = QStringLiteral("zcat \"$1\" | grep -F -c -- \"$2\"");
    const double grepTime = bestOf(3, [&] { runShell(grepScript, {listing, text}); });
    qint64 hits = 0;
    const double searchTime = bestOf(3, [&] {
        drive::TFileUnit root;
        drive::UnpackTree(blob, root);
        hits = drive::SearchTree(root, text, drive::sfInName, {});
    });
    line("tree_search", searchTime, grepTime);
    std::fprintf(stderr, "%s: %lld entries, blob %lld bytes, listing %lld bytes, %lld names hold \"%s\"\n",
                 qPrintable(folder), static_cast<long long>(entries), static_cast<long long>(blob.size()),
                 static_cast<long long>(QFile(listing).size()), static_cast<long long>(hits), qPrintable(text));
    return 0;
}
