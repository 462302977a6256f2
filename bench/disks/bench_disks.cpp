// The disks window over 100,000 disks: its first click, its re-opening and a sort by name beside
// their floors; and the Search window
// over a catalogue of 1,000 disks with trees of 2,000 entries each (2 million names), case
// ignored as the window ignores it, with its rows added to its list, beside zcat of the same
// listings (one path a line, one gzipped file per disk) piped into grep -F -i -c. The search
// runs in a process of its own, so that its peak memory can be read. Settings, language files
// and catalogues live in a temporary folder.
#include "bench/BenchCatalogue.h"
#include "bench/CatalogueFill.h"
#include "bench/WindowOpen.h"
#include "catalogs/Catalogues.h"
#include "disks/DataModule.h"
#include "disks/DiskLogic.h"
#include "disks/DiskSearch.h"
#include "disks/SPacker.h"
#include "disks/TreeSearch.h"
#include "disks/UFind.h"
#include "disks/UMyType.h"
#include "disks/UMyVar.h"
#include "host/schema/DatabaseCheck.h"
#include "platform/core/DosDateTime.h"
#include "platform/core/Paths.h"
#include "platform/db/Db.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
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

// The search catalogue holds 1,000 disks; the disks window's list uses kListDisks instead.
constexpr int kDisks = 1000;
using bench::fill::kListDisks;
const QString kAlias = catalogs::catalogueAlias(catalogs::kDisks);

// Finds the line of /proc/self/status that starts with key and takes its first number, which is in
// kB, as bytes. For example "VmRSS:   2048 kB" gives 2048 × 1024 = 2,097,152. Returns 0 when the
// file cannot be read or the key is absent.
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

// Some words are Cyrillic, so the names and listings include non-ASCII UTF-8 text.
const char *const kWords[] = {"report", "Фото", "track", "backup", "notes", "Документ", "setup", "image",
                              "letter", "archive", "music", "Отчёт", "video", "readme", "draft", "data"};
const char *const kExts[] = {".doc", ".jpg", ".mp3", ".zip", ".txt", ".pdf", ".exe", ".avi"};

// 40 folders of 49 files each (40 + 1960 = 2000 entries).
void buildTree(int disk, drive::TFileUnit &root, QByteArray &listing)
{
    root.Name = QStringLiteral("/media/disk%1").arg(disk);
    root.Attr = drive::faDirectory;
    // Every entry of a disk gets the same time: noon on 2020-01-01 plus disk % 900 days.
    const quint32 time = platform::dosDateTimeFromLocal(QDateTime(QDate(2020, 1, 1).addDays(disk % 900), QTime(12, 0)));
    // n starts from the disk number and moves on once per file. Each disk therefore gets its own
    // yet repeatable names; for disk 1, n = 7919 and the first folder is kWords[7919 % 16] =
    // "data", named "data 0".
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
            // A file name is a word, a five-digit zero-padded number and an extension, such as
            // "report_01234.doc".
            file->Name = QStringLiteral("%1_%2%3")
                             .arg(QString::fromUtf8(kWords[(n * 31 + i) % 16]))
                             .arg((n * 131 + i * 17) % 100000, 5, 10, QLatin1Char('0'))
                             .arg(QString::fromUtf8(kExts[(n + i) % 8]));
            ++n;
            // n has already advanced here, so the size uses the next value, not the one the name
            // used.
            file->Size = 1000 + (n % 500000);
            file->Attr = drive::faArchive;
            file->Time = time;
            file->Files = 1;
            folder->AddChild(file);
            folder->Size += file->Size;
            folder->Files += 1;
            // The listing gets one full path per line for every folder and file, which is what
            // grep counts against the window's hits.
            listing += folderPath + '/' + file->Name.toUtf8() + '\n';
        }
        root.Size += folder->Size;
        root.Files += folder->Files;
        root.Folders += 1;
    }
}

// The Search window on the catalogue in folder: the text typed, Search pressed, until done.
int runSearch(const QString &folder, const QString &text)
{
    bench::BenchCatalogue cat; // settings and language files of its own
    platform::db::setAliasFolder(kAlias, folder);
    drive::RunForm(0, nullptr); // the data module and its list of disks
    // Fails before printing, so the parent finds fewer than four fields.
    if (!drive::G().DDM || !drive::G().DDM->Opened())
        return 1;
    qint64 hits = 0, listed = 0;
    double took = 0;
    // The printed memory is the process's peak resident size minus this resident size, taken
    // before the window is made.
    const qint64 base = statusValue("VmRSS:");
    {
        drive::TfrmFind find;
        find.FindStr->setText(text);
        QElapsedTimer t;
        t.start();
        // Only the click is timed, so the search is expected to finish within it.
        find.Button1->click();
        took = double(t.nsecsElapsed()) / 1e9;
        // Both counts are read while the window still exists; it is destroyed at the end of the
        // block.
        hits = find.Found();
        listed = find.ListView1->topLevelItemCount();
    }
    // Four space-separated fields: hits, seconds, bytes and listed rows, parsed by the parent's
    // loop below.
    std::printf("%lld %.6f %lld %lld\n", hits, took, qint64(statusValue("VmHWM:") - base), listed);
    drive::DestroyForm();
    return 0;
}


} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Child modes come first. "--first" goes to the window's first-click process, and "--search"
    // needs exactly a folder and a text.
    if (argc > 1 && qstrcmp(argv[1], "--first") == 0)
        return bench::firstClickProcess(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--search") == 0)
        return runSearch(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]));

    bench::BenchCatalogue cat; // settings of its own, inherited by the search processes
    if (!cat.open(kAlias, QStringLiteral("datadb.ini"), bench::fill::disks, argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString()))
        return 1;
    const bench::WindowBench window{"disks", catalogs::kDisks, catalogs::mainWindowMode(catalogs::kDisks),
                                    QStringLiteral("gDiskList"), cat.file, double(kListDisks),
                                    [] { drive::RunForm(catalogs::mainWindowMode(catalogs::kDisks), nullptr); },
                                    [] { drive::DestroyForm(); }};
    // Reports the disks window with a sort on F_DISKNAME.
    if (!bench::reportWindow(window, QStringLiteral("F_DISKNAME"), "name"))
        return 1;

    const QString db = cat.dir.filePath(QStringLiteral("search"));
    const QString lists = cat.dir.filePath(QStringLiteral("lists"));
    QDir().mkpath(lists);
    // The alias now points at the separate "search" folder, so the schema check below builds the
    // 1,000-disk catalogue there.
    platform::db::setAliasFolder(kAlias, db);
    if (!host::CheckDatabase(QStringLiteral(CATALOG_SOURCE_DIR "/data/datadb.ini"), kAlias, false, false)) {
        std::fprintf(stderr, "bench_disks: schema not found\n");
        return 1;
    }
    {
        TSession s;
        s.OpenAlias(kAlias);
        // One transaction covers all 1,000 disks.
        TTransaction t(s);
        for (int d = 1; d <= kDisks; ++d) {
            drive::TFileUnit root;
            QByteArray listing;
            buildTree(d, root, listing);
            s.ExecSQL(QStringLiteral("Insert Into T_DISKS(F_DISKID, F_DISKNUM, F_DISKNAME, F_DISKNOM, F_DISKCOUNT) "
                                     "Values(?, ?, ?, 1, 1)"),
                      {d, QString::number(d), QStringLiteral("Disk %1").arg(d)});
            s.ExecSQL(QStringLiteral("Insert Into T_STRUCTURE(F_DISKID, F_DISKSTRU) Values(?, ?)"), {d, drive::PackTree(root)});
            // Names are zero-padded to four digits, so disk 7 writes "disk0007.gz". "wb9" is
            // gzip's highest compression level.
            const QByteArray name = QFile::encodeName(lists + QStringLiteral("/disk%1.gz").arg(d, 4, 10, QLatin1Char('0')));
            gzFile gz = gzopen(name.constData(), "wb9");
            gzwrite(gz, listing.constData(), unsigned(listing.size()));
            gzclose(gz);
        }
        t.Commit();
        s.Close();
    }
    const QString text = QStringLiteral("report_1");
    // Times keep the best of three runs, memory keeps the highest, and the hit counts keep the
    // last.
    double ours = 1e9, ref = 1e9;
    qint64 ourHits = -1, refHits = -1, peak = 0, listed = 0;
    for (int i = 0; i < 3; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The search runs in a fresh copy of this program, so its VmHWM holds only that process's
        // own peak.
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--search"), db, text});
        p.waitForFinished(-1);
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 4) {
            std::fprintf(stderr, "bench_disks: the search failed\n");
            return 1;
        }
        ourHits = f[0].toLongLong();
        ours = std::min(ours, f[1].toDouble());
        peak = std::max(peak, f[2].toLongLong());
        listed = f[3].toLongLong();

        QProcess sh;
        QElapsedTimer t;
        t.start();
        sh.setWorkingDirectory(lists);
        // The text goes in as $0 of sh -c, so it reaches grep as one argument without the shell
        // parsing it. -- ends grep's options, -F matches it literally, -i ignores case and -c
        // counts matching lines.
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("zcat disk*.gz | grep -F -i -c -- \"$0\""), text});
        sh.waitForFinished(-1);
        // The reference time includes starting the shell, zcat and grep.
        ref = std::min(ref, double(t.nsecsElapsed()) / 1e9);
        refHits = sh.readAllStandardOutput().trimmed().toLongLong();
    }
    bench::line("disks_search", ours, ref);
    std::printf("memory disks_search: %lld bytes per search\n", peak);
    std::printf("hits: ours %lld (%lld listed), reference %lld\n", ourHits, listed, refHits);
    // The exit status is 0 only when the window's hits equal grep's line count.
    return ourHits == refHits ? 0 : 1;
}
