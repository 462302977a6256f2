// The disk editor opened on a disk whose stored tree holds a million entries (999 folders of
// 1,000 files), as the user waits for it: the window shown with its tree, beside the floor of
// inflating the same blob (zlib alone). Its memory: the peak while it opens and what stays
// held once it is closed, per entry of the tree. The editor runs in a process of its own, so
// that its peak can be read. Settings, language files and the catalogue live in a temporary
// folder.
#include "bench/ProcStatus.h"
#include "bench/BenchCatalogue.h"
#include "catalogs/Catalogues.h"
#include "disks/DataModule.h"
#include "disks/UEditDisk.h"
#include "disks/UMyType.h"
#include "disks/UMyVar.h"
#include "host/schema/DatabaseCheck.h"
#include "platform/db/Db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTreeWidget>

#include <zlib.h>

#include <cstdio>

using namespace platform::db;

namespace {

const QString kAlias = catalogs::catalogueAlias(catalogs::kDisks);
constexpr qint64 kEntries = 1000000;

const char *const kWords[] = {"report", "Фото", "track", "backup", "notes", "Документ", "setup", "image"};
const char *const kExts[] = {".doc", ".jpg", ".mp3", ".zip", ".txt", ".pdf", ".exe", ".avi"};

// A million entries: folders of perFolder files each, or (perFolder 0) every file in the root.
QByteArray bigTree(int perFolder)
{
    drive::TFileUnit root;
    root.Name = QStringLiteral("/media/archive");
    root.Attr = drive::faDirectory;
    const int folders = perFolder ? int((kEntries - 1) / (perFolder + 1)) : 0;
    const qint64 files = perFolder ? qint64(folders) * perFolder : kEntries - 1;
    drive::TFileUnit *folder = &root;
    for (qint64 i = 0; i < files; ++i) {
        if (perFolder && i % perFolder == 0) {
            folder = new drive::TFileUnit;
            folder->Name = QStringLiteral("%1 %2").arg(QString::fromUtf8(kWords[(i / perFolder) % 8])).arg(i / perFolder);
            folder->Attr = drive::faDirectory;
            root.AddChild(folder);
            root.Folders += 1;
        }
        auto *file = new drive::TFileUnit;
        file->Name = QStringLiteral("%1_%2%3").arg(QString::fromUtf8(kWords[i % 7])).arg(i, 7, 10, QLatin1Char('0')).arg(QString::fromUtf8(kExts[i % 8]));
        file->Size = 1000 + i % 5000;
        file->Attr = drive::faArchive;
        file->Files = 1;
        folder->AddChild(file);
        folder->Size += file->Size;
        folder->Files += 1;
        if (folder != &root) {
            root.Size += file->Size;
            root.Files += 1;
        }
    }
    return drive::PackTree(root);
}

// The editor on the one disk of the catalogue in folder: opened until its tree is shown,
// then closed. Prints seconds, peak growth, growth still held after closing.
int runEditor(const QString &folder)
{
    bench::BenchCatalogue cat; // settings and language files of its own
    platform::db::setAliasFolder(kAlias, folder);
    drive::RunForm(0, nullptr);
    if (!drive::G().DDM || !drive::G().DDM->Opened())
        return 1;
    QCoreApplication::processEvents();
    const qint64 base = bench::statusValue("VmRSS:");
    double took = 0;
    int shown = 0;
    {
        QElapsedTimer t;
        t.start();
        drive::TfrmEditDisk editor;
        editor.show();
        QCoreApplication::processEvents();
        took = double(t.nsecsElapsed()) / 1e9;
        shown = editor.TreeView1->topLevelItemCount() == 1 ? editor.TreeView1->topLevelItem(0)->childCount() : 0;
        editor.close();
    }
    QCoreApplication::processEvents();
    const qint64 peak = bench::statusValue("VmHWM:") - base;
    const qint64 held = bench::statusValue("VmRSS:") - base;
    drive::DestroyForm();
    std::printf("%.6f %lld %lld %d\n", took, peak, held, shown);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--editor") == 0)
        return runEditor(QString::fromLocal8Bit(argv[2]));

    bench::BenchCatalogue cat; // settings of its own, inherited by the editor's process
    int failed = 0;
    for (const auto &[name, perFolder] : {std::pair{"folders", 1000}, std::pair{"flat", 0}}) {
        const QString db = cat.dir.filePath(QString::fromLatin1(name));
        platform::db::setAliasFolder(kAlias, db);
        if (!host::CheckDatabase(QStringLiteral(CATALOG_SOURCE_DIR "/data/datadb.ini"), kAlias, false, false)) {
            std::fprintf(stderr, "editor_tree: schema not found\n");
            return 1;
        }
        const QByteArray blob = bigTree(perFolder);
        {
            TSession s;
            s.OpenAlias(kAlias);
            TTransaction t(s);
            s.ExecSQL(QStringLiteral("Insert Into T_DISKS(F_DISKID, F_DISKNUM, F_DISKNAME, F_DISKNOM, F_DISKCOUNT) "
                                     "Values(1, '1', 'Archive', 1, 1)"));
            s.ExecSQL(QStringLiteral("Insert Into T_STRUCTURE(F_DISKID, F_DISKSTRU) Values(1, ?)"), {blob});
            t.Commit();
            s.Close();
        }
        // The floor: the blob inflated by zlib alone, into a buffer of the right size.
        double ref = 1e9;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            z_stream z{};
            inflateInit(&z);
            QByteArray out(256 << 20, Qt::Uninitialized);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(blob.constData()));
            z.avail_in = uInt(blob.size());
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
            ref = std::min(ref, double(t.nsecsElapsed()) / 1e9);
        }
        double ours = 1e9;
        qint64 peak = 0, held = 0;
        int shown = 0;
        for (int i = 0; i < 3; ++i) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--editor"), db});
            p.waitForFinished(-1);
            const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
            if (f.size() != 4) {
                std::fprintf(stderr, "editor_tree: the editor failed\n");
                return 1;
            }
            ours = std::min(ours, f[0].toDouble());
            peak = std::max(peak, f[1].toLongLong());
            held = std::max(held, f[2].toLongLong());
            shown = f[3].toInt();
        }
        std::printf("bench disk_editor_open_%s: ours %.4f s, reference %.4f s, ratio %.2f\n", name, ours, ref, ours / ref);
        std::printf("memory disk_editor_open_%s: %lld bytes per entry\n", name, peak / kEntries);
        std::printf("memory disk_editor_closed_%s: %lld bytes per entry\n", name, held / kEntries);
        std::printf("%s: %lld entries, %lld bytes stored; peak %lld MB, held after Close %lld MB; %d rows under the root\n",
                    name, kEntries, qint64(blob.size()), peak >> 20, held >> 20, shown);
        failed |= shown == 0;
    }
    return failed;
}
