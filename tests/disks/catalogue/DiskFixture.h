/*
 * Builds a seeded disk catalogue for tests, and the helpers that check it. makeTree turns a list
 * of paths into one packed folder tree, summing folder totals from the bottom up. Catalogue writes
 * the category, state, place, parameter, disk, picture and tree rows through its session.
 * FakeDrives points TDiskInfo's drive and volume sources at an in-memory map for as long as it
 * lives. childNames and treeNames flatten a widget tree or a stored tree into name lists that
 * tests compare. seed expects the empty schema that the Catalogue constructor prepares, and
 * storeTree accepts any bytes, including ones that are no tree.
 */
#pragma once
// A disk catalogue built from the shipped schema in a temporary folder: a category tree
// S > (A > B > C, D) and X, states, and disk sets with stored folder trees (Cyrillic names,
// quotes, %, _), one set of three members.
#include "disks/DataModule.h"
#include "disks/DiskInfo.h"
#include "disks/UMyType.h"
#include "disks/UMyVar.h"
#include "platform/core/DosDateTime.h"
#include "tests/fixtures/CatalogueFolder.h"
#include "platform/system/Volumes.h"

#include <QTreeWidget>
#include <QtTest>

#include <initializer_list>

namespace disktest {

using namespace platform::db;

// Connection alias handed to CatalogueFolder together with the ini file name.
inline const QString kAlias = QStringLiteral("DataDB");

// One entry of a fixture tree: a path below the root ("Doc files/readme.doc"); a trailing "/"
// makes a folder.
struct Entry {
    const char *path;
    // Used only when the last path part is a file; a folder's size is recomputed from its
    // children.
    qint64 size = 0;
};

// A stored tree named root, built from the entries (folders created on the way).
inline QByteArray makeTree(const QString &rootName, std::initializer_list<Entry> entries,
                           quint32 time = platform::dosDateTimeFromLocal(QDateTime(QDate(2024, 5, 17), QTime(10, 0))))
{
    drive::TFileUnit root;
    root.Name = rootName;
    // The root is always a folder, so the summing pass descends into it.
    root.Attr = drive::faDirectory;
    for (const Entry &e : entries) {
        const QString path = QString::fromUtf8(e.path);
        const bool folder = path.endsWith(QLatin1Char('/'));
        // Empty parts are skipped, so "Doc files/" gives one part, and the trailing slash is
        // recorded separately in folder.
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        drive::TFileUnit *node = &root;
        for (int i = 0; i < parts.size(); ++i) {
            const bool last = i == parts.size() - 1;
            drive::TFileUnit *child = nullptr;
            // A linear, case-sensitive lookup that does not stop at the first match, so "Doc
            // files/" and "Doc files/readme.doc" share one node, and "photos" is shared by both
            // photo entries.
            for (int c = 0; c < node->Count; ++c)
                if (node->Child(c)->Name == parts[i])
                    child = node->Child(c);
            // Only new nodes are set up; a repeated file entry keeps the size it got first.
            if (!child) {
                child = new drive::TFileUnit;
                child->Name = parts[i];
                child->Time = time;
                // Every part before the last is a folder, whatever the entry's trailing slash
                // says.
                child->Attr = (!last || folder) ? drive::faDirectory : drive::faArchive;
                node->AddChild(child);
                if (last && !folder) {
                    child->Size = e.size;
                    child->Files = 1;
                    child->IsDir = false;
                }
            }
            node = child;
        }
    }
    // Folder sums.
    std::function<void(drive::TFileUnit &)> sum = [&](drive::TFileUnit &n) {
        // Files keep the Size and Files set when they were created.
        if (!(n.Attr & drive::faDirectory))
            return;
        n.Size = 0;
        n.Files = 0;
        n.Folders = 0;
        for (int c = 0; c < n.Count; ++c) {
            drive::TFileUnit &ch = *n.Child(c);
            sum(ch);
            n.Size += ch.Size;
            n.Files += ch.Files;
            if (ch.Attr & drive::faDirectory)
                n.Folders += ch.Folders + 1;
        }
    };
    sum(root);
    return drive::PackTree(root);
}

// Creates any missing parent folders first, then writes data to path; QFile's WriteOnly mode
// replaces what an existing file held.
inline void makeFile(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

// Drives for the scan window: folders with volume data given here.
struct FakeDrives {
    QMap<QString, platform::VolumeData> volumes;
    // Both lambdas hold this, so the object has to stay where it was built while they are
    // installed; the drive list is the map's keys in key order, and an unknown drive gets a
    // default-constructed VolumeData.
    FakeDrives()
    {
        drive::TDiskInfo::DriveSource() = [this] { return volumes.keys(); };
        drive::TDiskInfo::VolumeSource() = [this](const QString &d) { return volumes.value(d); };
    }
    // Clears both sources, so later code no longer reaches the map.
    ~FakeDrives()
    {
        drive::TDiskInfo::DriveSource() = nullptr;
        drive::TDiskInfo::VolumeSource() = nullptr;
    }
    // The folder is both the key and the mount point, and every volume is Removable; adding the
    // same folder again replaces its data.
    void add(const QString &folder, const QString &fs, const QString &label, quint32 serial, qint64 total, qint64 free)
    {
        platform::VolumeData v;
        v.found = true;
        v.mountPoint = folder;
        v.fileSystem = fs;
        v.label = label;
        v.serial = serial;
        v.kind = platform::DriveKind::Removable;
        v.total = total;
        v.free = free;
        volumes.insert(folder, v);
    }
};

// Column-0 texts of the direct children only, in widget order.
inline QStringList childNames(const QTreeWidgetItem *item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

// Recursive: each child's name, then that child's descendants prefixed with "name/". The list is
// sorted at every level, so the result is a sorted set of relative paths.
inline QStringList treeNames(const drive::TFileUnit &node)
{
    QStringList names;
    for (int i = 0; i < node.Count; ++i) {
        names << node.Child(i)->Name;
        for (const QString &n : treeNames(*node.Child(i)))
            names << node.Child(i)->Name + QLatin1Char('/') + n;
    }
    names.sort();
    return names;
}

struct Catalogue : cataloguetest::CatalogueFolder {
    Catalogue() : CatalogueFolder(kAlias, QStringLiteral("datadb.ini")) {}
    // Runs before the CatalogueFolder base destructor, so the window and the data module go away
    // while the catalogue still exists.
    ~Catalogue() { drive::DestroyForm(); }

    // Always inserts a row, so a disk can end up with several trees; tests that replace a tree
    // delete the old row first.
    void storeTree(qint64 diskId, const QByteArray &blob)
    {
        withSession([&](TSession &s) {
            s.ExecSQL(QStringLiteral("insert into T_STRUCTURE(F_DISKID, F_DISKSTRU) values (?, ?)"), {diskId, blob});
        });
    }

    // Categories S(1) > A(2) > B(4) > C(5), S > D(3), X(6); disks 1..7.
    void seed()
    {
        // Disks 4 and 5 are members 2 and 3 of set 3, with no category or state of their own.
        // Disks 1, 2, 3, 6 and 7 are the main disks. Quotes, % and _ in the names exercise
        // escaping.
        exec({
            "insert into T_CATEGORY(F_CATEGORYID, F_CATEGORYNAME, F_CATIMAGEID, F_PARENTCATID) values"
            " (1, 'S', 0, 0), (2, 'A', 0, 1), (3, 'D', 0, 1), (4, 'B', 0, 2), (5, 'C', 0, 4), (6, 'Фильмы', 0, 0)",
            "insert into STATES(ID, NAME, LineColor) values (1, 'Дома', 16777215), (2, 'O''Neil 50%_', 65280)",
            "insert into T_PLACE(F_PLACEID, F_PLACENAME) values (1, 'Полка')",
            "insert into PARAMETERS(ID, Name) values (1, 'Качество')",
            "insert into PARAMSVALUE(TypeID, ParamValue) values (1, 'хорошее'), (1, 'плохое')",
            "insert into T_DISKS(F_DISKID, F_DISKNUM, F_DISKNAME, F_CATEGORYID, F_STATEID, F_DISKCOUNT, F_DISKNOM,"
            " F_MAINDISKID, F_DATERETURN) values"
            " (1, '1', 'Архив 2024', 1, 1, 1, 1, null, null),"
            " (2, '2', 'Docs ''quoted'' 100%_x', 2, 2, 1, 1, null, '2020-01-01'),"
            " (3, '3', 'Set of three', 4, 1, 3, 1, null, null),"
            " (4, null, 'Set member 2', null, null, null, 2, 3, null),"
            " (5, null, 'Set member 3', null, null, null, 3, 3, null),"
            " (6, '10', 'Фильмы', 6, null, 1, 1, null, null),"
            " (7, 'abc', 'D disk', 3, null, 1, 1, null, null)",
            "insert into T_IMAGE(F_DISKID, F_IMAGE) values (3, x'FFD8FF'), (1, x'FFD8FF')",
            "insert into CROSSPARAM(ParamValue, TypeID, DiskID) values ('хорошее', 1, 3), ('плохое', 1, 1)",
        });
        storeTree(1, makeTree(QStringLiteral("/media/archive"),
                              {{"Doc files/", 0}, {"Doc files/readme.doc", 3000}, {"photos/Отпуск.jpg", 2048},
                               {"photos/ОТПУСК_2.JPG", 5000}, {"50% off_sale.txt", 10}}));
        storeTree(2, makeTree(QStringLiteral("/media/docs"), {{"DOC/", 0}, {"DOC/letter O'Neil.DOC", 4096}, {"x.doc", 1}}));
        storeTree(3, makeTree(QStringLiteral("/media/set1"), {{"part1/first.bin", 100}}));
        storeTree(4, makeTree(QStringLiteral("/media/set2"), {{"part2/second.doc", 200}}));
        storeTree(5, makeTree(QStringLiteral("/media/set3"), {{"part3/third.bin", 300}}));
        // Shifts give sizes of 3 GiB and 2 GiB, which are beyond the 32-bit range.
        storeTree(6, makeTree(QStringLiteral("/media/films"), {{"Кино/Солярис.avi", qint64(3) << 30}, {"Кино/Сталкер.avi", qint64(2) << 30}}));
        // Bytes that are no packed tree; searches see disk 7 as one whose tree cannot be read.
        storeTree(7, QByteArray("not a tree"));
    }
};

} // namespace disktest
