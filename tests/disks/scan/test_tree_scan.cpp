/*
 * Checks the file mask parser and matcher, the tree scanner that walks a folder through a
 * directory lister into a TFileUnit tree, the packed form of that tree and the volume info
 * helpers. Each scan test builds files under a QTemporaryDir and runs TTreeScanner::ScanDrive with
 * a mask and a ScanAttrMask. It then checks names, sizes, per-folder sums and attributes, and
 * often packs and unpacks the result to compare it. Lister subclasses stand in for refused folders
 * and mount points. IScanHost subclasses count status calls and request a stop, which the scanner
 * polls while it walks.
 */
#include "disks/DiskInfo.h"
#include "disks/FileMask.h"
#include "disks/SPacker.h"
#include "disks/TreeScanner.h"
#include "disks/UMyType.h"
#include "platform/core/DosDateTime.h"
#include "platform/system/DirLister.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace drive;

namespace {

// Writes data, one byte by default, to a new file. A failed open only ends this helper, so callers
// check currentTestFailed before going on.
void makeFile(const QString &path, const QByteArray &data = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Returns the direct child of node with exactly this name, or nullptr; deeper levels are not
// searched.
const TFileUnit *find(const TFileUnit &node, const QString &name)
{
    for (int i = 0; i < node.Count; ++i)
        if (node.Child(i)->Name == name)
            return node.Child(i);
    return nullptr;
}

// The names are sorted so that comparisons do not depend on the order in which the lister returned
// entries.
QStringList names(const TFileUnit &node)
{
    QStringList r;
    for (int i = 0; i < node.Count; ++i)
        r << node.Child(i)->Name;
    r.sort();
    return r;
}

// Sums of every folder equal what its children hold.
bool sumsAgree(const TFileUnit &n)
{
    // A node without children has nothing to add up and always agrees.
    if (n.Count == 0)
        return true;
    qint64 size = 0, files = 0, folders = 0;
    for (int i = 0; i < n.Count; ++i) {
        const TFileUnit *c = n.Child(i);
        // Each child's Parent must point back to this node, and the check recurses before adding
        // the child's figures.
        if (c->Parent != &n || !sumsAgree(*c))
            return false;
        size += c->Size;
        files += c->Files;
        // A folder child adds itself plus the folders below it: sub holding deeper contributes 1 +
        // 1 = 2 to its parent.
        folders += (c->Attr & faDirectory) ? c->Folders + 1 : 0;
    }
    return size == n.Size && files == n.Files && folders == n.Folders;
}

TFileMask mask(const QString &text)
{
    // Builds a parsed mask in one expression, so that ScanDrive calls can take it inline.
    TFileMask m;
    m.Parse(text);
    return m;
}

// Refuses to open folders of a given name, as a folder without read permission would.
class RefusingLister : public platform::PosixDirLister {
public:
    // Compared with each name the scanner opens; a match returns -1, as a failed open would.
    QByteArray refuse;
    int openChild(int parent, const char *name) override
    {
        if (refuse == name)
            return -1;
        return PosixDirLister::openChild(parent, name);
    }
};

// Reports folders of a given name as lying on another file system, as mount points do.
class MountingLister : public platform::PosixDirLister {
public:
    QByteArray mounted;
    int opened = 0;
    bool next(int dir, platform::DirEntry &out) override
    {
        if (!PosixDirLister::next(dir, out))
            return false;
        // The scanner takes a changed device number as a mount point: the entry is still listed
        // but not entered.
        if (mounted == out.name)
            out.device += 1;
        return true;
    }
    // opened counts only openChild calls, so the root passed to ScanDrive is not included.
    int openChild(int parent, const char *name) override
    {
        ++opened;
        return PosixDirLister::openChild(parent, name);
    }
};

class TimerStopHost : public IScanHost {
public:
    bool stop = false;
    int statuses = 0;
    // Only counts calls; the stop and throttling tests use the count as the number of entries
    // reported.
    void ScanStatus(const QString &) override { ++statuses; }
    // processEvents lets a zero-delay QTimer fire while the scan runs, which is how stopFromTimer
    // sets stop in the middle of the walk.
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    bool StopRequested() override { return stop; }
};

} // namespace

class TestTreeScan : public QObject {
    Q_OBJECT
private slots:
    void maskTable_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("match");
        QTest::newRow("star all") << "*" << "noext" << true;
        // Every name against the masks a user types most: a name without a dot counts as
        // ending in one.
        const QStringList names{QStringLiteral("copyright"), QStringLiteral("a.txt"), QStringLiteral(".hidden"),
                                QStringLiteral("a.b.c")};
        const struct {
            const char *mask;
            bool match[4];
        } common[] = {{"*.*", {true, true, true, true}},
                      {"*", {true, true, true, true}},
                      {"*.txt", {false, true, false, false}},
                      {"*.", {true, false, false, false}}};
        // Each mask in common is crossed with all four names, and match[i] is the expected result
        // for names[i].
        for (const auto &c : common)
            for (int i = 0; i < names.size(); ++i)
                QTest::addRow("%s on %s", c.mask, qPrintable(names[i])) << QString::fromLatin1(c.mask) << names[i] << c.match[i];
        QTest::newRow("question marks fill a name without a dot") << "???" << "abc" << true;
        // A dotted name has a real extension, so a mask ending in a bare dot rejects it.
        QTest::newRow("dot mask against a dotted name") << "a*." << "a.b" << false;
        QTest::newRow("star dot star") << "*.*" << "a.b" << true;
        QTest::newRow("trailing dot") << "*.*" << "name." << true;
        // Matching ignores case, so the upper-case extension still matches "*.txt".
        QTest::newRow("extension any case") << "*.txt" << "README.TXT" << true;
        QTest::newRow("extension other") << "*.txt" << "a.txt.bak" << false;
        QTest::newRow("question one") << "a?c" << "abc" << true;
        QTest::newRow("question not zero") << "a?c" << "ac" << false;
        QTest::newRow("set") << "[abc]*" << "Beta" << true;
        QTest::newRow("set miss") << "[abc]*" << "delta" << false;
        QTest::newRow("range") << "file[0-9].dat" << "file7.dat" << true;
        QTest::newRow("range miss") << "file[0-9].dat" << "fileX.dat" << false;
        QTest::newRow("negated set") << "[!a]*" << "apple" << false;
        QTest::newRow("negated set hit") << "[!a]*" << "pear" << true;
        // Case is ignored for Cyrillic letters too. Ё lies outside the а-я code range, so Ёлка
        // misses, while Дом, folded to lower case, falls inside it.
        QTest::newRow("cyrillic case") << QString::fromUtf8("*документ*") << QString::fromUtf8("МОИ ДОКУМЕНТЫ.doc") << true;
        QTest::newRow("cyrillic range") << QString::fromUtf8("[а-я]*") << QString::fromUtf8("Ёлка") << false;
        QTest::newRow("cyrillic range hit") << QString::fromUtf8("[а-я]*") << QString::fromUtf8("Дом") << true;
        // "*a*b" must backtrack past the first a to reach the final b; with a trailing c there is
        // no b at the end.
        QTest::newRow("backtracking") << "*a*b" << "xaxxaxb" << true;
        QTest::newRow("backtracking miss") << "*a*b" << "xaxxaxbc" << false;
        // A ']' right after '[' is taken as a literal member, not as the end of the set.
        QTest::newRow("literal bracket in set") << "[]]" << "]" << true;
    }
    void maskTable()
    {
        QFETCH(QString, mask);
        QFETCH(QString, name);
        QFETCH(bool, match);
        TFileMask m;
        QVERIFY(m.Parse(mask));
        QCOMPARE(m.Matches(name), match);
    }

    void invalidMasks_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::newRow("empty") << "";
        QTest::newRow("unclosed set") << "*[abc";
        QTest::newRow("empty set") << "[]";
        QTest::newRow("reversed range") << "[z-a]";
    }
    void invalidMasks()
    {
        QFETCH(QString, mask);
        TFileMask m;
        // A valid mask is parsed first, so the failed Parse can be seen to keep it: Text stays
        // "*.txt" and why explains the refusal.
        QVERIFY(m.Parse(QStringLiteral("*.txt")));
        QString why;
        QVERIFY(!m.Parse(mask, &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(m.Text(), QStringLiteral("*.txt")); // unchanged
    }

    void scanFolder()
    {
        QTemporaryDir tmp;
        const QString r = tmp.path();
        makeFile(r + "/a.txt", "12345");
        makeFile(r + "/noext", "1");
        makeFile(r + "/.hidden.txt", "123");
        if (QTest::currentTestFailed())
            return;
        QDir(r).mkpath("sub/deeper");
        makeFile(r + "/sub/b.TXT", "1234567");
        makeFile(r + "/sub/deeper/c.txt", "12");
        if (QTest::currentTestFailed())
            return;
        QDir(r).mkdir("empty");
        QDir(r).mkdir("nomatch");
        makeFile(r + "/nomatch/x.dat", "1");
        makeFile(r + "/ro.txt", "1");
        if (QTest::currentTestFailed())
            return;
        // Removing write permission is what makes the scanner set faReadOnly on ro.txt.
        QFile::setPermissions(r + "/ro.txt", QFile::ReadOwner | QFile::ReadGroup);
        // linkdir.txt points to sub and matches *.txt, and pipe.txt is a FIFO, so the scan meets
        // both a link and a special file.
        QVERIFY(QFile::link(r + "/sub", r + "/linkdir.txt"));
        ::mkfifo(QFile::encodeName(r + "/pipe.txt").constData(), 0644);
        // A fixed Unix time on a.txt lets the stored DOS date-time be compared exactly.
        const qint64 mtime = 1700000000;
        struct timespec ts[2] = {{mtime, 0}, {mtime, 0}};
        utimensat(AT_FDCWD, QFile::encodeName(r + "/a.txt").constData(), ts, 0);

        platform::PosixDirLister lister;
        TTreeScanner scanner(lister);
        TFileUnit root;
        // With ScanAttrMask(false, false, true), .hidden.txt and pipe.txt are left out and noext
        // fails *.txt. Folders are kept whether or not anything in them matches.
        QVERIFY(scanner.ScanDrive(root, r, mask("*.txt"), ScanAttrMask(false, false, true)));
        QCOMPARE(names(root), QStringList({"a.txt", "empty", "linkdir.txt", "nomatch", "ro.txt", "sub"}));
        QCOMPARE(root.Path(), r);
        QCOMPARE(root.Attr, quint32(faDirectory));
        const TFileUnit *a = find(root, "a.txt");
        QCOMPARE(a->Size, 5);
        QCOMPARE(a->Files, 1);
        QCOMPARE(a->Time, platform::dosDateTimeFromUnix(mtime));
        QCOMPARE(a->Path(), r + "/a.txt");
        QVERIFY(find(root, "ro.txt")->Attr & faReadOnly);
        QVERIFY(!(a->Attr & faReadOnly));
        const TFileUnit *empty = find(root, "empty");
        // A folder left with no entries has IsDir false, while Attr still carries faDirectory.
        QVERIFY(!empty->IsDir);
        QCOMPARE(empty->Count, 0);
        QCOMPARE(empty->Size, 0); // never the 4096 a folder reports
        QVERIFY(empty->Attr & faDirectory);
        QVERIFY(!find(root, "nomatch")->IsDir);
        // The link is recorded as what it is and never followed.
        QVERIFY(!(find(root, "linkdir.txt")->Attr & faDirectory));
        QCOMPARE(find(root, "linkdir.txt")->Count, 0);
        const TFileUnit *sub = find(root, "sub");
        // sub holds b.TXT (7 bytes, the case of the extension ignored) and deeper/c.txt (2 bytes):
        // Files 2, Size 9, Folders 1. The root's 4 folders are empty, nomatch, sub and deeper.
        QCOMPARE(sub->Files, 2);
        QCOMPARE(sub->Folders, 1);
        QCOMPARE(sub->Size, 9);
        QCOMPARE(root.Folders, 4);
        QVERIFY(sumsAgree(root));

        // Hidden and system entries come with their boxes ticked.
        QVERIFY(scanner.ScanDrive(root, r, mask("*.txt"), ScanAttrMask(true, true, true)));
        QVERIFY(find(root, ".hidden.txt")->Attr & faHidden);
        QVERIFY(find(root, "pipe.txt")->Attr & faSysFile);
        QVERIFY(sumsAgree(root));

        // "*.*" takes names without a dot too; "*." only those, and never leaves out folders.
        QVERIFY(scanner.ScanDrive(root, r, mask("*.*"), ScanAttrMask(false, false, true)));
        QVERIFY(find(root, "noext"));
        QVERIFY(find(root, "empty"));
        // "*." keeps dotless names such as noext and drops pipe.txt, yet the empty folder remains.
        QVERIFY(scanner.ScanDrive(root, r, mask("*."), ScanAttrMask(false, false, true)));
        QVERIFY(find(root, "noext"));
        QVERIFY(!find(root, "pipe.txt"));
        QVERIFY(find(root, "empty"));

        // The stored form of the scan reads back the same.
        TStreamPacker packer;
        SaveNode(packer, root);
        TFileUnit back;
        UnpackTree(packer.OutStream.Bytes(), back);
        QCOMPARE(CountNodes(back), CountNodes(root));
        QCOMPARE(back.Files, root.Files);
        QCOMPARE(back.Size, root.Size);
    }

    // Names as the file system gives them: bytes that are not UTF-8 are stored unchanged and read
    // back as readable as they can be; valid names keep their characters.
    void namesAsTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not UTF-8") << QByteArray("bad_\xff\xfe_name.txt") << QStringLiteral("bad_яю_name.txt");
        QTest::newRow("Windows Cyrillic") << QByteArray("\xce\xf2\xf7\xe5\xf2.txt") << QStringLiteral("Отчет.txt");
        QTest::newRow("UTF-8 then a stray byte") << QByteArray("\xd0\x9f\xd0\xb0\x80.txt") << QStringLiteral("РџР°Ђ.txt");
        QTest::newRow("UTF-8 Cyrillic") << QByteArray("Отчёт.txt") << QStringLiteral("Отчёт.txt");
        QTest::newRow("cut UTF-8 at the end") << QByteArray("a\xd0.txt") << QStringLiteral("aР.txt");
        QTest::newRow("255 bytes") << QByteArray(251, '\xe9') + ".txt" << QString(251, QChar(0x439)) + ".txt";
    }
    void namesAsTheirBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QTemporaryDir tmp;
        // The name is built from raw bytes and created with open(), so it reaches the disk exactly
        // as given, without passing through QString.
        const QByteArray path = QFile::encodeName(tmp.path()) + '/' + bytes;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "12345", 5), 5);
        ::close(fd);

        platform::PosixDirLister lister;
        TTreeScanner scanner(lister);
        TFileUnit root;
        const bool scanned = scanner.ScanDrive(root, tmp.path(), mask("*.txt"), ScanAttrMask(false, false, true));
        ::unlink(path.constData()); // the temporary folder cannot remove a name it cannot decode
        QVERIFY(scanned);
        QCOMPARE(root.Count, 1);
        TStreamPacker packer;
        SaveNode(packer, root);
        const QByteArray blob = packer.OutStream.Bytes();
        // The inflated tree holds the name's own bytes behind its length byte.
        packer.InStream.Clear();
        packer.InStream.Write(blob.constData(), blob.size());
        packer.InStream.SetPosition(0);
        packer.Action = TStreamAction::aDecompress;
        packer.Process();
        // The name is stored as its length byte followed by the same bytes. In the 255-byte row,
        // 251 + 4 = 255 still fits in that one byte.
        QVERIFY(packer.OutStream.Bytes().contains(char(bytes.size()) + bytes));
        TFileUnit back;
        UnpackTree(blob, back);
        QCOMPARE(back.Count, 1);
        QCOMPARE(back.Child(0)->Name, shown);
        QCOMPARE(back.Child(0)->Size, 5);
    }

    void sparseFileAbove4GiB()
    {
        QTemporaryDir tmp;
        QDir(tmp.path()).mkdir("d");
        for (const char *n : {"/d/big1.img", "/d/big2.img"}) {
            QFile f(tmp.path() + n);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize makes 3 GiB files without writing data. Two of them give 6 GiB, more than 32
            // bits hold, and the total must survive both the scan and the packed form.
            QVERIFY(f.resize(3LL << 30));
        }
        platform::PosixDirLister lister;
        TTreeScanner scanner(lister);
        TFileUnit root;
        scanner.ScanDrive(root, tmp.path(), mask("*"), ScanAttrMask(true, true, true));
        QCOMPARE(find(*find(root, "d"), "big1.img")->Size, 3LL << 30);
        QCOMPARE(root.Size, 6LL << 30);
        TFileUnit back;
        UnpackTree(PackTree(root), back);
        QCOMPARE(back.Size, 6LL << 30);
    }

    void symlinkLoop()
    {
        QTemporaryDir tmp;
        QDir(tmp.path()).mkdir("a");
        // up points back at the root and self at itself. Since links are recorded and not
        // followed, the walk ends.
        QVERIFY(QFile::link(tmp.path(), tmp.path() + "/a/up"));
        QVERIFY(QFile::link(tmp.path() + "/a/self", tmp.path() + "/a/self"));
        platform::PosixDirLister lister;
        TTreeScanner scanner(lister);
        TFileUnit root;
        QVERIFY(scanner.ScanDrive(root, tmp.path(), mask("*"), ScanAttrMask(true, true, true)));
        // The four nodes are root, a, up and self, and the two links count as files.
        QCOMPARE(CountNodes(root), qint64(4));
        QCOMPARE(root.Files, 2);
    }

    void unreadableFolder()
    {
        QTemporaryDir tmp;
        QDir(tmp.path()).mkpath("locked/inner");
        makeFile(tmp.path() + "/locked/inner/f.txt");
        makeFile(tmp.path() + "/ok.txt");
        if (QTest::currentTestFailed())
            return;
        RefusingLister lister;
        // The refusing lister makes locked fail to open for any user, root included.
        lister.refuse = "locked";
        TTreeScanner scanner(lister);
        TFileUnit root;
        // The scan still succeeds. locked is kept as an empty folder counted in Folders, inner is
        // never seen, ok.txt is the only file, and one unreadable folder is counted.
        QVERIFY(scanner.ScanDrive(root, tmp.path(), mask("*"), ScanAttrMask(true, true, true)));
        const TFileUnit *locked = find(root, "locked");
        QVERIFY(locked);
        QCOMPARE(locked->Count, 0);
        QCOMPARE(root.Files, 1);
        QCOMPARE(root.Folders, 1);
        QCOMPARE(scanner.Stats.UnreadableFolders, 1);

        // root can read folders without permission, so the pass with real permissions is skipped
        // there.
        if (geteuid() == 0)
            QSKIP("running as root: permissions cannot lock a folder; the refusing lister covered it");
        QFile::setPermissions(tmp.path() + "/locked", QFile::Permissions());
        platform::PosixDirLister real;
        TTreeScanner scanner2(real);
        QVERIFY(scanner2.ScanDrive(root, tmp.path(), mask("*"), ScanAttrMask(true, true, true)));
        // Permissions are restored so that QTemporaryDir can remove the folder.
        QFile::setPermissions(tmp.path() + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(find(root, "locked")->Count, 0);
    }

    void staysOnItsFileSystem()
    {
        QTemporaryDir tmp;
        QDir(tmp.path()).mkpath("mnt/data");
        makeFile(tmp.path() + "/mnt/data/f.txt");
        if (QTest::currentTestFailed())
            return;
        QDir(tmp.path()).mkpath("home");
        MountingLister lister;
        lister.mounted = "mnt";
        TTreeScanner scanner(lister);
        TFileUnit root;
        QVERIFY(scanner.ScanDrive(root, tmp.path(), mask("*"), ScanAttrMask(true, true, true)));
        QCOMPARE(names(root), QStringList({"home", "mnt"}));
        QCOMPARE(find(root, "mnt")->Count, 0); // recorded, not entered
        // mnt reports another device, so it is listed but never opened.
        QCOMPARE(lister.opened, 1);            // only "home" was opened
        QCOMPARE(root.Folders, 2);
        QCOMPARE(scanner.Stats.UnreadableFolders, 0);
    }

    void stopFromTimer()
    {
        QTemporaryDir tmp;
        for (int d = 0; d < 20; ++d) {
            QDir(tmp.path()).mkpath(QString("d%1/e").arg(d));
            for (int f = 0; f < 50; ++f)
                makeFile(tmp.path() + QString("/d%1/e/f%2.txt").arg(d).arg(f));
            if (QTest::currentTestFailed())
                return;
        }
        platform::PosixDirLister lister;
        TimerStopHost host;
        TTreeScanner scanner(lister, &host);
        // An interval of 0 reports every entry, so the host is asked often enough to see the stop.
        scanner.StatusIntervalMs = 0;
        // Fires on the first processEvents inside the walk.
        QTimer::singleShot(0, [&] { host.stop = true; });
        TFileUnit root;
        // A stopped scan returns false and sets Stats.Stopped. Fewer than all 1000 files are
        // found, yet the partial tree keeps its sums and survives a pack round trip.
        QVERIFY(!scanner.ScanDrive(root, tmp.path(), mask("*"), ScanAttrMask(true, true, true)));
        QVERIFY(scanner.Stats.Stopped);
        QVERIFY(host.statuses > 0);
        QVERIFY(root.Files < 1000);
        QVERIFY(sumsAgree(root));
        // What was found can be saved and read back.
        TFileUnit back;
        UnpackTree(PackTree(root), back);
        QCOMPARE(CountNodes(back), CountNodes(root));
    }

    // A scan stopped in the middle marks the folders it was still walking, from the root down
    // to the one it stopped in; the folders it finished are whole and unmarked. The marks are
    // stored with the tree.
    void stoppedScanMarksTheOpenFolders()
    {
        QTemporaryDir tmp;
        for (int d = 0; d < 6; ++d) {
            QDir(tmp.path()).mkpath(QString("d%1/e").arg(d));
            for (int f = 0; f < 20; ++f)
                makeFile(tmp.path() + QString("/d%1/e/f%2.txt").arg(d).arg(f));
            if (QTest::currentTestFailed())
                return;
        }
        platform::PosixDirLister lister;
        // Each dN holds 22 entries: stopped at the last file of the third one walked.
        struct StopAtHost : TimerStopHost {
            bool StopRequested() override { return stop && statuses >= 66; }
        } host;
        host.stop = true;
        TTreeScanner scanner(lister, &host);
        scanner.StatusIntervalMs = 0;
        TFileUnit root;
        QVERIFY(!scanner.ScanDrive(root, tmp.path(), mask("*"), ScanAttrMask(true, true, true)));
        QVERIFY(sumsAgree(root));
        TFileUnit back;
        UnpackTree(PackTree(root), back);
        // The live tree and the unpacked one are both checked, so the Incomplete marks must
        // survive packing.
        for (const TFileUnit *tree : {&root, &back}) {
            QVERIFY(tree->Incomplete);
            int markedFolders = 0, wholeFolders = 0;
            for (int d = 0; d < tree->Count; ++d) {
                const TFileUnit *dir = tree->Child(d);
                const TFileUnit *e = find(*dir, QStringLiteral("e"));
                if (dir->Incomplete) {
                    ++markedFolders;
                    // In the folder the walk stopped in, e is either missing or marked and short
                    // of files.
                    QVERIFY(!e || e->Incomplete);
                    QVERIFY(!e || e->Count < 20);
                } else {
                    ++wholeFolders;
                    QVERIFY(e && !e->Incomplete);
                    QCOMPARE(e->Count, 20);
                }
            }
            QCOMPARE(markedFolders, 1);
            QCOMPARE(wholeFolders, 2);
        }
        // Two whole folders of 20 files plus the 19 files of the one stopped in: 59.
        QCOMPARE(root.Files, 2 * 20 + 19);
        // Scanned again to its end: no mark is left.
        host.stop = false;
        QVERIFY(scanner.ScanDrive(root, tmp.path(), mask("*"), ScanAttrMask(true, true, true)));
        QVERIFY(!root.Incomplete);
        QCOMPARE(root.Files, 120);
    }

    void statusIsThrottled()
    {
        QTemporaryDir tmp;
        for (int f = 0; f < 2000; ++f)
            makeFile(tmp.path() + QString("/f%1").arg(f));
        if (QTest::currentTestFailed())
            return;
        platform::PosixDirLister lister;
        TimerStopHost host;
        TTreeScanner scanner(lister, &host);
        // A 60-second interval lets only the first entry's status through in a scan of 2000 files.
        scanner.StatusIntervalMs = 60000;
        TFileUnit root;
        QVERIFY(scanner.ScanDrive(root, tmp.path(), mask("*"), ScanAttrMask(true, true, true)));
        QCOMPARE(root.Count, 2000);
        QCOMPARE(host.statuses, 1); // the first entry only
    }

    void serialNumberStr_data()
    {
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<QString>("text");
        // The high 16 bits, a dash, then the low 16 bits, each as four upper-case hex digits
        // padded with zeros.
        QTest::newRow("example") << 0x11DD026Fu << "11DD-026F";
        QTest::newRow("zero") << 0u << "0000-0000";
        QTest::newRow("leading zeros") << 0x000A00B0u << "000A-00B0";
        QTest::newRow("all ones") << 0xFFFFFFFFu << "FFFF-FFFF";
    }
    void serialNumberStr()
    {
        QFETCH(quint32, serial);
        QFETCH(QString, text);
        QCOMPARE(TDiskInfo::FormatSerial(serial), text);
    }

    void diskInfoOfRoot()
    {
        TDiskInfo info;
        // A default TDiskInfo describes the root mount, which is also the first entry of Drives().
        QCOMPARE(info.Disk(), QStringLiteral("/"));
        QCOMPARE(TDiskInfo::Drives().value(0), QStringLiteral("/"));
        QVERIFY(info.DiskSize() > 0);
        QVERIFY(info.DiskFree() >= 0 && info.DiskFree() <= info.DiskSize());
        QVERIFY(!info.FileSystem().isEmpty());
        QVERIFY(info.DriveType() > dtNoDrive);
        const QString before = info.Disk();
        // SetDisk with a path that is no mount point is ignored and keeps the previous disk.
        info.SetDisk(QStringLiteral("/no/such/mount/point"));
        QCOMPARE(info.Disk(), before);
    }
};

// The main function needs no GUI: the scanner tests use only a core application for the event
// loop.
QTEST_GUILESS_MAIN(TestTreeScan)
#include "test_tree_scan.moc"
