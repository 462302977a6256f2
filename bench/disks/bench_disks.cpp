// The search over stored trees: a catalogue of 1,000 disks with trees of 2,000 entries each
// (2 million names) searched for a substring, beside zcat of the same listings (one path a line,
// one gzipped file per disk) piped into grep -F -c. The search runs in a process of its own, so
// that its peak memory can be read: the trees are unpacked one at a time.
#include "disks/DiskSearch.h"
#include "disks/SPacker.h"
#include "disks/TreeSearch.h"
#include "disks/UMyType.h"
#include "host/DatabaseCheck.h"
#include "platform/core/DosDateTime.h"
#include "platform/core/Paths.h"
#include "platform/db/Db.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>

using namespace platform::db;

namespace {

constexpr int kDisks = 1000;
constexpr int kEntries = 2000; // per disk, the root not counted
const QString kAlias = QStringLiteral("BenchDataDB");

qint64 statusValue(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(key))
            return l.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

const char *const kWords[] = {"report", "Фото", "track", "backup", "notes", "Документ", "setup", "image",
                              "letter", "archive", "music", "Отчёт", "video", "readme", "draft", "data"};
const char *const kExts[] = {".doc", ".jpg", ".mp3", ".zip", ".txt", ".pdf", ".exe", ".avi"};

// 40 folders of 49 files each (40 + 1960 = 2000 entries).
void buildTree(int disk, drive::TFileUnit &root, QByteArray &listing)
{
    root.Name = QStringLiteral("/media/disk%1").arg(disk);
    root.Attr = drive::faDirectory;
    const quint32 time = platform::dosDateTimeFromLocal(QDateTime(QDate(2020, 1, 1).addDays(disk % 900), QTime(12, 0)));
    int n = disk * 7919;
    for (int f = 0; f < 40; ++f) {
        auto *folder = new drive::TFileUnit;
        folder->Name = QStringLiteral("%1 %2").arg(QString::fromUtf8(kWords[(n++) % 16])).arg(f);
        folder->Attr = drive::faDirectory;
        folder->Time = time;
        root.AddChild(folder);
        const QByteArray folderPath = (root.Name + QLatin1Char('/') + folder->Name).toUtf8();
        listing += folderPath + '\n';
        for (int i = 0; i < 49; ++i) {
            auto *file = new drive::TFileUnit;
            file->Name = QStringLiteral("%1_%2%3")
                             .arg(QString::fromUtf8(kWords[(n * 31 + i) % 16]))
                             .arg((n * 131 + i * 17) % 100000, 5, 10, QLatin1Char('0'))
                             .arg(QString::fromUtf8(kExts[(n + i) % 8]));
            ++n;
            file->Size = 1000 + (n % 500000);
            file->Attr = drive::faArchive;
            file->Time = time;
            file->Files = 1;
            folder->AddChild(file);
            folder->Size += file->Size;
            folder->Files += 1;
            listing += folderPath + '/' + file->Name.toUtf8() + '\n';
        }
        root.Size += folder->Size;
        root.Files += folder->Files;
        root.Folders += 1;
    }
}

int runSearch(const QString &folder, const QString &text)
{
    platform::db::setAliasFolder(kAlias, folder);
    TSession s;
    s.OpenAlias(kAlias);
    QList<drive::TSearchDisk> disks;
    for (int d = 1; d <= kDisks; ++d)
        disks << drive::TSearchDisk{d, QStringLiteral("Disk %1").arg(d)};
    // Where the time goes: reading the blobs, then reading and unpacking them.
    if (qEnvironmentVariableIsSet("BENCH_DISKS_PHASES")) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(s.database());
        q.setForwardOnly(true);
        qint64 bytes = 0;
        q.prepare(QStringLiteral("Select F_DISKSTRU From T_STRUCTURE Where F_DISKID = ?"));
        for (const auto &d : disks) {
            q.bindValue(0, d.Id);
            q.exec();
            while (q.next())
                bytes += q.value(0).toByteArray().size();
        }
        const double read = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        qint64 raw = 0;
        drive::TStreamPacker packer;
        for (const auto &d : disks) {
            q.bindValue(0, d.Id);
            q.exec();
            while (q.next()) {
                packer.Action = drive::TStreamAction::aDecompress;
                packer.InStream.Assign(q.value(0).toByteArray());
                packer.Process();
                raw += packer.OutStream.Size();
            }
        }
        std::fprintf(stderr, "read and inflate %.3f s (%lld bytes)\n", double(t.nsecsElapsed()) / 1e9, raw);
        t.restart();
        for (const auto &d : disks) {
            q.bindValue(0, d.Id);
            q.exec();
            while (q.next()) {
                drive::TFileUnit root;
                drive::UnpackTree(q.value(0).toByteArray(), root);
            }
        }
        std::fprintf(stderr, "read %.3f s (%lld bytes), read and unpack %.3f s\n", read, bytes, double(t.nsecsElapsed()) / 1e9);
    }
    const qint64 base = statusValue("VmRSS:");
    drive::TStoredTreeSearch search(s);
    qint64 hits = 0;
    search.OnHit = [&](const drive::TFileUnit &, bool, const QString &) { ++hits; };
    QElapsedTimer t;
    t.start();
    search.Run(disks, text, drive::sfInName | drive::sfMatchCase);
    const double took = double(t.nsecsElapsed()) / 1e9;
    std::printf("%lld %.6f %lld %lld %lld\n", hits, took, qint64(statusValue("VmHWM:") - base), search.PeakNodes,
                search.TreesRead);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--search") == 0)
        return runSearch(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]));

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("db"));
    const QString lists = dir.filePath(QStringLiteral("lists"));
    QDir().mkpath(lists);
    platform::db::setAliasFolder(kAlias, db);
    if (!host::CheckDatabase(QStringLiteral(CATALOG_SOURCE_DIR "/data/datadb.ini"), kAlias, false, false)) {
        std::fprintf(stderr, "bench_disks: schema not found\n");
        return 1;
    }
    {
        TSession s;
        s.OpenAlias(kAlias);
        TTransaction t(s);
        for (int d = 1; d <= kDisks; ++d) {
            drive::TFileUnit root;
            QByteArray listing;
            buildTree(d, root, listing);
            s.ExecSQL(QStringLiteral("Insert Into T_DISKS(F_DISKID, F_DISKNUM, F_DISKNAME, F_DISKNOM, F_DISKCOUNT) "
                                     "Values(?, ?, ?, 1, 1)"),
                      {d, QString::number(d), QStringLiteral("Disk %1").arg(d)});
            s.ExecSQL(QStringLiteral("Insert Into T_STRUCTURE(F_DISKID, F_DISKSTRU) Values(?, ?)"), {d, drive::PackTree(root)});
            const QByteArray name = QFile::encodeName(lists + QStringLiteral("/disk%1.gz").arg(d, 4, 10, QLatin1Char('0')));
            gzFile gz = gzopen(name.constData(), "wb9");
            gzwrite(gz, listing.constData(), unsigned(listing.size()));
            gzclose(gz);
        }
        t.Commit();
        s.Close();
    }
    const QString text = QStringLiteral("report_1");
    double ours = 1e9, ref = 1e9;
    qint64 ourHits = -1, refHits = -1, peak = 0, nodes = 0;
    for (int i = 0; i < 3; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--search"), db, text});
        p.waitForFinished(-1);
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 5) {
            std::fprintf(stderr, "bench_disks: the search failed\n");
            return 1;
        }
        ourHits = f[0].toLongLong();
        ours = std::min(ours, f[1].toDouble());
        peak = std::max(peak, f[2].toLongLong());
        nodes = f[3].toLongLong();

        QProcess sh;
        QElapsedTimer t;
        t.start();
        sh.setWorkingDirectory(lists);
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("zcat disk*.gz | grep -F -c -- \"$0\""), text});
        sh.waitForFinished(-1);
        ref = std::min(ref, double(t.nsecsElapsed()) / 1e9);
        refHits = sh.readAllStandardOutput().trimmed().toLongLong();
    }
    std::printf("bench disks_search: ours %.4f s, reference %.4f s, ratio %.2f\n", ours, ref, ours / ref);
    std::printf("memory disks_search: %lld bytes per search\n", peak);
    std::printf("held: at most %lld nodes of %d at a time (memory above: the peak growth of the search)\n", nodes,
                kDisks * (kEntries + 1));
    std::printf("hits: ours %lld, reference %lld\n", ourHits, refHits);
    return ourHits == refHits ? 0 : 1;
}
