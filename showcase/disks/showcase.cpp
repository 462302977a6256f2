// Shows the disk windows over 50 disks with stored trees (main window with categories, scan
// window while scanning and after, editor with a stored tree, search results, reference lists,
// lending dialog) and saves a picture of each.
#include "showcase/ShowcaseFolder.h"
#include "disks/DataModule.h"
#include "disks/DiskInfo.h"
#include "disks/UData.h"
#include "disks/UEditDisk.h"
#include "disks/UFind.h"
#include "disks/UMyType.h"
#include "disks/UMyVar.h"
#include "disks/UScan.h"
#include "disks/USpr.h"
#include "disks/UState.h"
#include "platform/core/DosDateTime.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/db/Db.h"
#include "platform/system/Volumes.h"
#include "trees/DBTreeView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace platform::db;

namespace {

// extra: a file put at the root (a part of an archive spread over a set), none when empty.
QByteArray tree(const QString &rootName, int seed, const QString &extra = QString())
{
    // Folder f on disk `seed` is named folders[(f + seed) % 6], so the order shifts from disk to
    // disk.
    static const QStringList folders{"Документы", "Photos 2023", "Music", "Проекты", "Backup_old", "Games"};
    static const QStringList files{"отчёт.doc", "readme.txt", "IMG_%1.JPG", "track %1.mp3", "setup.exe", "50% sale_%1.pdf",
                                   "O'Brien letter.doc", "Смета_%1.xls"};
    drive::TFileUnit root;
    root.Name = rootName;
    root.Attr = drive::faDirectory;
    // One timestamp for every entry of the tree, moving five days for each seed and stored in DOS
    // form.
    const quint32 time = platform::dosDateTimeFromLocal(QDateTime(QDate(2023, 3, 1).addDays(seed * 5), QTime(9, 30)));
    for (int f = 0; f < folders.size(); ++f) {
        auto *folder = new drive::TFileUnit;
        folder->Name = folders[(f + seed) % folders.size()];
        folder->Attr = drive::faDirectory;
        folder->Time = time;
        root.AddChild(folder);
        for (int i = 0; i < 6; ++i) {
            auto *file = new drive::TFileUnit;
            // replace swaps only a literal "%1", so names without it stay as they are. For seed 9
            // and i = 0 the number is 109.
            file->Name = QString(files[(i + f + seed) % files.size()]).replace(QStringLiteral("%1"), QString::number(100 + i * 7 + seed));
            file->Attr = drive::faArchive;
            file->Time = time;
            // Sizes stay between 1000 and 9000999 bytes. For seed 1, i = 0 gives 8919 and i = 1
            // gives 113648.
            file->Size = qint64(1000 + (seed * 7919 + i * 104729) % 9000000);
            file->Files = 1;
            folder->AddChild(file);
            folder->Size += file->Size;
            folder->Files += 1;
        }
        // Without an extra file the root ends with 6 folders and 36 files, its size being the sum
        // of the folders.
        root.Size += folder->Size;
        root.Files += folder->Files;
        root.Folders += 1;
    }
    // The extra file sits at the root with 650 << 20 bytes. It adds to the root's size and file
    // count but not to its folders.
    if (!extra.isEmpty()) {
        auto *file = new drive::TFileUnit;
        file->Name = extra;
        file->Attr = drive::faArchive;
        file->Time = time;
        file->Size = qint64(650) << 20;
        file->Files = 1;
        root.AddChild(file);
        root.Size += file->Size;
        root.Files += 1;
    }
    return drive::PackTree(root);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    showcase::ShowcaseFolder folder;
    const QString alias = QLatin1String(drive::kDiskAlias);
    if (!folder.openCatalogue(alias, QStringLiteral("datadb.ini")))
        return 1;
    {
        TSession s;
        s.OpenAlias(alias);
        s.ExecSQL(QStringLiteral("insert into T_CATEGORY(F_CATEGORYID, F_CATEGORYNAME, F_CATIMAGEID, F_PARENTCATID) values "
                                 "(1, 'Software', 0, 0), (2, 'Operating systems', 0, 1), (3, 'Linux', 0, 2), (4, 'Games', 0, 1), "
                                 "(5, 'Photos', 0, 0), (6, 'Фильмы', 0, 0), (7, 'Backups', 0, 0)"));
        s.ExecSQL(QStringLiteral("insert into STATES(ID, NAME, LineColor) values (1, 'Home', 16777215), (2, 'John', 12648384), "
                                 "(3, 'Мария', 16761024)"));
        s.ExecSQL(QStringLiteral("insert into T_PLACE(F_PLACEID, F_PLACENAME) values (1, 'Shelf 2'), (2, 'Box \"CD\"')"));
        s.ExecSQL(QStringLiteral("insert into PARAMETERS(ID, Name) values (1, 'Quality'), (2, 'Burned with')"));
        s.ExecSQL(QStringLiteral("insert into PARAMSVALUE(TypeID, ParamValue) values (1, 'good'), (1, 'scratched'), (2, 'Nero')"));
        const QStringList names{"Debian 12 install", "Фото: отпуск 2023", "Backup 100% full", "Doom_II collection",
                                "Музыка (MP3)", "O'Reilly books", "Work archive", "Фильмы 4K",
                                "Резервная копия домашнего архива фотографий, писем и документов за 2019–2023 годы (том первый)"};
        for (int i = 1; i <= 50; ++i) {
            // The state and return date follow the same rule as disc showcases elsewhere:
            // multiples of 7 are state 2 and other multiples of 11 are state 3.
            const int state = i % 7 == 0 ? 2 : i % 11 == 0 ? 3 : 1;
            const QVariant due = state == 1 ? QVariant() : QVariant(QDate::currentDate().addDays(i % 2 ? -5 : 20).toString(Qt::ISODate));
            // Every ninth disk is the first of a set of three (an archive spread over them).
            const int count = i % 9 == 0 ? 3 : 1;
            // Titles past disk 8 get " #i", so disk 9 is the long name with " #9". Free space is i
            // × 1000, and every head disk stores its set size in F_DISKCOUNT.
            s.ExecSQL(QStringLiteral("insert into T_DISKS(F_DISKID, F_DISKNUM, F_DISKNAME, F_CATEGORYID, F_STATEID, F_PLACEID, "
                                     "F_DISKCOUNT, F_DISKNOM, F_DATERETURN, F_DISKSERIE, F_LABEL, F_DISKSIZE, F_DISKFREE, F_DISKTYPE, F_DISKFS) "
                                     "values (?, ?, ?, ?, ?, 1, ?, 1, ?, ?, ?, ?, ?, 5, 'CDFS')"),
                      {i, QString::number(i), names[(i - 1) % names.size()] + (i > 8 ? QStringLiteral(" #%1").arg(i) : QString()),
                       1 + i % 7, state, count, due, QStringLiteral("%1-026F").arg(1000 + i), QStringLiteral("DISK_%1").arg(i),
                       qint64(700) * 1024, qint64(i) * 1000});
            // A set head (disks 9, 18, 27, 36 and 45) gets part 1 of its archive at the root.
            // Other disks get no extra file.
            s.ExecSQL(QStringLiteral("insert into T_STRUCTURE(F_DISKID, F_DISKSTRU) values (?, ?)"),
                      {i, tree(QStringLiteral("/media/cdrom%1").arg(i % 2), i,
                               count > 1 ? QStringLiteral("Архив %1.part1.rar").arg(i) : QString())});
            for (int member = 2; member <= count; ++member) {
                // Member ids are 1000 + i × 10 + member, so disk 9's members are 1092 and 1093,
                // well clear of ids 1 to 50. They point back to their head through F_MAINDISKID
                // and have no category or state.
                const int id = 1000 + i * 10 + member;
                s.ExecSQL(QStringLiteral("insert into T_DISKS(F_DISKID, F_MAINDISKID, F_DISKNOM, F_DISKNAME, F_DISKSERIE, "
                                         "F_LABEL, F_DISKSIZE, F_DISKFREE, F_DISKTYPE, F_DISKFS) values (?, ?, ?, ?, ?, ?, ?, 0, 5, 'CDFS')"),
                          {id, i, member, QStringLiteral("%1 (%2)").arg(names[(i - 1) % names.size()]).arg(member),
                           QStringLiteral("%1-%2").arg(2000 + i).arg(member), QStringLiteral("DISK_%1_%2").arg(i).arg(member),
                           qint64(700) * 1024});
                s.ExecSQL(QStringLiteral("insert into T_STRUCTURE(F_DISKID, F_DISKSTRU) values (?, ?)"),
                          {id, tree(QStringLiteral("/media/cdrom%1").arg(member % 2), i + member,
                                    QStringLiteral("Архив %1.part%2.rar").arg(i).arg(member))});
            }
        }
        s.Close();
    }
    drive::RunForm(10, nullptr);
    drive::TDataForm *form = drive::G().DataForm;
    if (!form)
        return 1;
    form->resize(1000, 700);
    form->move(10, 10);
    form->DBTreeView1->expandAll();
    // The Software category is made current when it is found; otherwise the tree keeps its
    // selection.
    const auto soft = form->DBTreeView1->findItems(QStringLiteral("Software"), Qt::MatchExactly | Qt::MatchRecursive);
    if (!soft.isEmpty())
        form->DBTreeView1->setCurrentItem(soft.first());
    // The check box is set only for the main picture and cleared again right after.
    form->CheckBox1->setChecked(true);
    drive::G().DDM->MainQuery->Locate(QStringLiteral("F_DISKID"), 8);
    app.processEvents();
    form->grab().save(QDir(out).filePath(QStringLiteral("main.png")));
    form->CheckBox1->setChecked(false);
    // The information of a disk with a long title.
    drive::G().DDM->MainQuery->Locate(QStringLiteral("F_DISKID"), 9);
    form->PageControl1->setCurrentWidget(form->tsInfo);
    app.processEvents();
    form->grab().save(QDir(out).filePath(QStringLiteral("details.png")));

    // Disk 9 is a set head, so the editor shows a tree with part 1 of the archive at its root.
    drive::G().DDM->MainQuery->Locate(QStringLiteral("F_DISKID"), 9);
    {
        drive::TfrmEditDisk editor(form);
        editor.show();
        editor.TreeView1->topLevelItem(0)->child(0)->setExpanded(true);
        // The second file of the root's first folder is selected.
        editor.TreeView1->setCurrentItem(editor.TreeView1->topLevelItem(0)->child(0)->child(1));
        app.processEvents();
        editor.grab().save(QDir(out).filePath(QStringLiteral("editor.png")));

        // The scan window on a system folder, with the volume data of a USB stick.
        const QString folder = QStringLiteral("/usr/share");
        // Both sources are replaced for the rest of the run. Only the folder gets made-up volume
        // data, 15 GiB with 6 GiB free; every other path still goes through readVolumeData.
        drive::TDiskInfo::DriveSource() = [folder] { return QStringList{QStringLiteral("/"), folder}; };
        drive::TDiskInfo::VolumeSource() = [folder](const QString &d) {
            if (d != folder)
                return platform::readVolumeData(d);
            platform::VolumeData v;
            v.found = true;
            v.mountPoint = d;
            v.fileSystem = QStringLiteral("FAT32");
            v.label = QStringLiteral("LABEL");
            v.serial = 0x11DD026F;
            v.kind = platform::DriveKind::Removable;
            v.total = qint64(15) << 30;
            v.free = qint64(6) << 30;
            return v;
        };
        // The folder is stored as the scan setting and LoadSettings runs before the scan window is
        // built.
        platform::Settings().WriteString(QStringLiteral("ScanDisc"), folder);
        drive::LoadSettings();
        drive::TfrmScan scan(&editor);
        scan.show();
        bool shot = false;
        QTimer timer;
        // cmdScanClick runs on this thread, so the timer can fire only while the scan processes
        // events. `shot` keeps only the first frame taken while Scanning() is true, and if the
        // scan never yields, no running picture is saved.
        QObject::connect(&timer, &QTimer::timeout, &scan, [&] {
            if (!shot && scan.Scanning()) {
                shot = true;
                scan.grab().save(QDir(out).filePath(QStringLiteral("scan-running.png")));
            }
        });
        timer.start(150);
        scan.cmdScanClick();
        // The timer is stopped once cmdScanClick has returned, before the final picture.
        timer.stop();
        app.processEvents();
        scan.grab().save(QDir(out).filePath(QStringLiteral("scan-done.png")));
        scan.close();
    }
    {
        drive::TfrmFind find(form);
        find.show();
        find.FindStr->setText(QStringLiteral("doc"));
        find.Button1Click();
        app.processEvents();
        find.grab().save(QDir(out).filePath(QStringLiteral("search.png")));
        // The parts of the archives spread over the sets: each hit says which disk of its set.
        find.FindStr->setText(QStringLiteral("part"));
        find.Button1Click();
        app.processEvents();
        find.grab().save(QDir(out).filePath(QStringLiteral("search-sets.png")));
    }
    {
        drive::TStateForm state(form);
        state.show();
        app.processEvents();
        state.grab().save(QDir(out).filePath(QStringLiteral("state.png")));
    }
    drive::RunForm(12, nullptr);
    if (drive::TSprFormData *spr = drive::G().SprForm) {
        spr->DBTreeView1->expandAll();
        app.processEvents();
        spr->grab().save(QDir(out).filePath(QStringLiteral("lists.png")));
        spr->PageControl1->setCurrentWidget(spr->tsStates);
        // The count is refreshed after switching to the states page and before the picture is
        // taken.
        spr->RefreshCount();
        app.processEvents();
        spr->grab().save(QDir(out).filePath(QStringLiteral("lists-states.png")));
    }
    drive::DestroyForm();
    return 0;
}
