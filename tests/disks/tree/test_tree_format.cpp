/*
 * Checks the compressed directory-tree format from both sides: it builds the expected stored bytes
 * by hand with Bytes, then reads them through the packer and tree reader (loadRaw, UnpackTree,
 * LoadTree) and compares the result with what the writer produces (inflatedForm, PackTree).
 * Helpers compress generated input in chunks, so blobs that inflate to hundreds of megabytes stay
 * small in memory. Peak memory is reset through /proc before each hostile blob so that growth can
 * be bounded. consistent and compareTrees walk trees with an explicit stack, so deep chains never
 * recurse. The tests cover byte layout, child order, name encodings, length and depth limits,
 * truncation, damage, decompression bombs, search, editor ordering and FreeTree.
 */
#include "disks/DiskSearch.h"
#include "disks/SPacker.h"
#include "disks/TreeSearch.h"
#include "disks/UEditDisk.h"
#include "disks/UMyType.h"
#include "platform/db/Db.h"
#include "fixtures/PeakMemory.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

#include <functional>

using namespace drive;

namespace {

// Hand-made stored bytes, written independently of the program's writer.
struct Bytes {
    // Accumulated bytes; every builder method appends to it and returns *this so fields can be
    // chained in stored order.
    QByteArray b;
    // Integers are stored little-endian; qToLittleEndian writes into a local buffer, so the result
    // does not depend on the host's byte order.
    Bytes &i32(qint32 v) { char r[4]; qToLittleEndian(v, r); b.append(r, 4); return *this; }
    Bytes &i64(qint64 v) { char r[8]; qToLittleEndian(v, r); b.append(r, 8); return *this; }
    Bytes &u8(int v) { b.append(char(v)); return *this; }
    Bytes &raw(const QByteArray &s) { b.append(s); return *this; }
    // A string field: an i32 counting the length byte plus the characters, then a one-byte length,
    // then the characters. "abc" becomes 4, 3, 'a', 'b', 'c'.
    Bytes &str(const QByteArray &s) { return i32(qint32(s.size() + 1)).u8(int(s.size())).raw(s); }
    // The same shape as str("Version 0.4"): 4 + 1 + 11 = 16 bytes, which is the offset
    // descriptionStoredEmpty uses.
    Bytes &header() { return i32(12).u8(11).raw("Version 0.4"); }
    Bytes &node(const QByteArray &name, qint64 size, qint32 attr, qint32 time, qint32 files,
                qint32 folders, bool isDir, qint32 count)
    {
        // Node layout: name field, i64 size, i32 attr, time, files and folders, an i32 of 0, then
        // an empty description field (i32 1 and length byte 0), a one-byte IsDir flag and the i32
        // child count. Children follow their parent directly.
        return str(name).i64(size).i32(attr).i32(time).i32(files).i32(folders).i32(0).i32(1).u8(0)
            .u8(isDir ? 1 : 0).i32(count);
    }
};

QByteArray deflateBytes(const QByteArray &raw)
{
    // compressBound gives the worst-case output size, so compress2 cannot run out of room; it then
    // writes the real length back into len.
    uLongf len = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(len), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(raw.constData()),
              uLong(raw.size()), 9);
    // Trims the buffer to the length compress2 reported, leaving a complete zlib stream at level
    // 9.
    out.resize(qsizetype(len));
    return out;
}

// Builds a child without touching the parent's Size, Files or Folders, so tests that need totals
// set them by hand (sizesAbove4GiB, freeTreeKeepsOwnFields).
TFileUnit *addNode(TFileUnit &parent, const QString &name, qint64 size, quint32 attr)
{
    auto *n = new TFileUnit;
    n->Name = name;
    n->Size = size;
    n->Attr = attr;
    // A file counts itself once; a folder starts at 0 because it has no files of its own yet.
    n->Files = (attr & faDirectory) ? 0 : 1;
    parent.AddChild(n);
    return n;
}

// Parent links and counts agree everywhere; the checks freeing relies on.
bool consistent(const TFileUnit &root)
{
    // An explicit stack instead of recursion, so a chain kMaxTreeDepth deep is checked without
    // deep calls.
    std::vector<const TFileUnit *> pending{&root};
    while (!pending.empty()) {
        const TFileUnit *n = pending.back();
        pending.pop_back();
        // A positive Count with a null Children array would be indexed below, so this is checked
        // before the loop.
        if (n->Count < 0 || (n->Count > 0 && !n->Children))
            return false;
        for (int i = 0; i < n->Count; ++i) {
            if (!n->Children[i] || n->Children[i]->Parent != n)
                return false;
            pending.push_back(n->Children[i]);
        }
    }
    return true;
}

void compareTrees(const TFileUnit &a, const TFileUnit &b)
{
    // Nodes are walked in pairs; x comes from the expected tree, y from the tree read back.
    std::vector<std::pair<const TFileUnit *, const TFileUnit *>> pending{{&a, &b}};
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        // QCOMPARE returns only from this helper when it fails, so callers test
        // QTest::currentTestFailed afterwards.
        QCOMPARE(y->Name, x->Name);
        QCOMPARE(y->Size, x->Size);
        QCOMPARE(y->Attr, x->Attr);
        QCOMPARE(y->Time, x->Time);
        QCOMPARE(y->Files, x->Files);
        QCOMPARE(y->Folders, x->Folders);
        QCOMPARE(y->IsDir, x->IsDir);
        // Count is compared before children are pushed, so a failure returns before y->Children is
        // indexed past its end.
        QCOMPARE(y->Count, x->Count);
        for (int i = 0; i < x->Count; ++i)
            pending.push_back({x->Children[i], y->Children[i]});
    }
}

QByteArray inflatedForm(const TFileUnit &root)
{
    // Header and tree go into a memory stream without compression; these are the bytes that the
    // hand-built Bytes values must match exactly.
    TMemoryStream s;
    WriteTreeHeader(s);
    WriteTree(s, root);
    return s.Bytes();
}

// Loads raw (uncompressed) stored bytes through the packer as the windows do.
void loadRaw(const QByteArray &raw, TFileUnit &root, qint64 maxOutput = kMaxInflatedTree)
{
    TStreamPacker p;
    // Only the inflate side is exercised; MaxOutput caps how many bytes the packer may produce
    // before it refuses.
    p.Action = TStreamAction::aDecompress;
    p.MaxOutput = maxOutput;
    p.InStream.Assign(deflateBytes(raw));
    p.Process();
    // The reader expects the stream to be positioned at the root node, so the header has to be
    // skipped first.
    SkipTreeHeader(p.OutStream);
    LoadTree(p, root);
}

// Raw bytes deflated as they are made, so that a blob of many megabytes never exists inflated.
QByteArray deflateStream(const std::function<bool(QByteArray &chunk)> &next, int level = 1)
{
    // The stream is zero-initialised, which leaves zalloc, zfree and opaque null so zlib uses its
    // default allocator.
    z_stream z{};
    deflateInit(&z, level);
    QByteArray out;
    QByteArray chunk;
    char buf[1 << 16];
    bool more = true;
    while (more) {
        chunk.clear();
        // The chunk returned with false is still compressed; false only means no chunk follows it.
        more = next(chunk);
        z.next_in = reinterpret_cast<Bytef *>(chunk.data());
        z.avail_in = uInt(chunk.size());
        do {
            z.next_out = reinterpret_cast<Bytef *>(buf);
            z.avail_out = sizeof buf;
            // Z_FINISH is sent with the last chunk only, so the output is one complete stream
            // however many chunks there are.
            deflate(&z, more ? Z_NO_FLUSH : Z_FINISH);
            out.append(buf, qsizetype(sizeof buf - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// Compressed zeros: a megabyte that would inflate to a gigabyte.
QByteArray zeroBomb(qint64 inflated)
{
    // One shared megabyte of zeros is fed repeatedly; at level 9 the whole blob stays around a
    // megabyte.
    const QByteArray zeros(1 << 20, '\0');
    qint64 left = inflated;
    return deflateStream([&](QByteArray &chunk) {
        chunk = zeros;
        left -= zeros.size();
        // Stops once inflated bytes have been produced: for 1 << 30, the 1024th chunk brings left
        // to 0 and is the last.
        return left > 0;
    }, 9);
}

// A tree's first bytes, then zeros up to inflated bytes in all: trailing zeros cost the blob
// almost nothing.
QByteArray headThenZeros(const QByteArray &head, qint64 inflated)
{
    const QByteArray zeros(1 << 20, '\0');
    // The head counts toward the total, so the zeros only make up the rest.
    qint64 left = inflated - head.size();
    bool first = true;
    return deflateStream([&](QByteArray &chunk) {
        if (first) {
            chunk = head;
            first = false;
            return true;
        }
        // The last chunk is shortened so the total is exact: with 4 << 20 in all and a 40-byte
        // head, three full megabytes follow, then 1,048,536 bytes.
        chunk = zeros.left(qsizetype(std::min<qint64>(left, zeros.size())));
        left -= chunk.size();
        return left > 0;
    }, 9);
}

// A root folder holding the file "a.txt".
QByteArray folderOfOneFile()
{
    // Root "C:" with size 1, attribute 16, one file and Count 1, then a single file node with no
    // children: the smallest tree that contains a child.
    return Bytes().header().node("C:", 1, 16, 0, 1, 0, true, 1).node("a.txt", 1, 0, 0, 1, 0, false, 0).b;
}

// The peak memory is measured from here (VmHWM set back to the present use).
void resetPeakMemory()
{
    // On Linux, writing 5 to this file resets VmHWM; if it cannot be opened, the baseline stays at
    // whatever peak the process had already reached.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A valid tree of a root folder holding files folders of perFolder one-letter files each (all in
// the root when folders is 0).
QByteArray manyNodes(qint32 folders, qint32 perFolder)
{
    // Node bytes are built once and repeated, so two million entries cost only their compressed
    // size.
    const QByteArray file = Bytes().node("f", 1, 0, 0, 1, 0, false, 0).b;
    // Each folder claims perFolder children, so the file nodes that follow it in its chunk become
    // its children.
    const QByteArray folder = Bytes().node("d", 0, 16, 0, 0, 0, true, perFolder).b;
    qint32 done = -1; // -1: the header and root still to come
    return deflateStream([&](QByteArray &chunk) {
        if (done < 0) {
            // The root's count is the number of folders, or the number of files when they sit
            // directly in the root.
            chunk = Bytes().header().node("C:", 0, 16, 0, 0, 0, true, folders ? folders : perFolder).b;
            done = 0;
            return true;
        }
        // Each later chunk is one folder node followed by its files; with folders 0 a single chunk
        // holds only the files.
        if (folders)
            chunk = folder;
        chunk += file.repeated(perFolder);
        // With folders 0 the first call returns 1 < 1, which is false, so exactly one chunk of
        // files is produced; with 1001 folders, 1001 chunks are produced.
        return ++done < (folders ? folders : 1);
    });
}

} // namespace

class TestTreeFormat : public QObject {
    Q_OBJECT
private slots:
    // The root has Attr faDirectory but IsDir unset, and it is stored with an IsDir byte of 0: the
    // folder attribute and the IsDir flag are independent.
    void emptyRootBytes()
    {
        TFileUnit root;
        root.Name = QStringLiteral("C:");
        root.Attr = faDirectory;
        const QByteArray expected = Bytes().header().node("C:", 0, 16, 0, 0, 0, false, 0).b;
        QCOMPARE(inflatedForm(root), expected);

        TFileUnit back;
        UnpackTree(PackTree(root), back);
        QCOMPARE(back.Name, QStringLiteral("C:"));
        QCOMPARE(back.Count, 0);
        QVERIFY(!back.IsDir);
        // A root with no parent has a path equal to its own name.
        QCOMPARE(back.Path(), QStringLiteral("C:"));
    }

    // A scanned drive: stored last child first, read back into the scan order.
    void exampleTreeAndChildOrder()
    {
        // The root's children are stored in reverse: slot 1 (boot.ini) comes before slot 0
        // (Windows), which is followed at once by its own child win.ini.
        const QByteArray raw = Bytes().header()
            .node("C:", 3000, 16, 0, 2, 1, true, 2)
            .node("boot.ini", 1000, 32, 0x2f6b5c21, 1, 0, false, 0)     // slot 1, stored first
            .node("Windows", 2000, 16, 0x2f6b5c20, 1, 0, true, 1)      // slot 0
            .node("win.ini", 2000, 33, 0x2f6b5c1f, 1, 0, false, 0)
            .b;
        TFileUnit root;
        loadRaw(raw, root);
        QCOMPARE(root.Count, 2);
        // The reader fills slots from the end, so the node stored first lands in the last slot.
        QCOMPARE(root.Child(0)->Name, QStringLiteral("Windows"));
        QCOMPARE(root.Child(1)->Name, QStringLiteral("boot.ini"));
        QCOMPARE(root.Child(0)->Child(0)->Path(), QStringLiteral("C:/Windows/win.ini"));
        QCOMPARE(root.Child(1)->Time, 0x2f6b5c21u);
        QCOMPARE(root.Child(0)->Child(0)->Attr, 33u);
        QVERIFY(consistent(root));
        // The writer produces the very same bytes.
        QCOMPARE(inflatedForm(root), raw);
    }

    // The length byte can hold at most 255, so longer names are cut to 255 characters when
    // written.
    void nameLengths_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("stored");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("255") << 255 << 255;
        QTest::newRow("256 cut") << 256 << 255;
        QTest::newRow("257 cut") << 257 << 255;
    }
    void nameLengths()
    {
        QFETCH(int, length);
        QFETCH(int, stored);
        TFileUnit root;
        root.Name = QStringLiteral("r");
        TFileUnit *c = addNode(root, QString(length, u'x'), 1, 0);
        Q_UNUSED(c);
        // Writer and reader are chained, so a cut made on write is seen here as the shorter name
        // read back.
        const QByteArray raw = inflatedForm(root);
        TFileUnit back;
        loadRaw(raw, back);
        QCOMPARE(back.Child(0)->Name, QString(stored, u'x'));
    }

    void badLengthFields_data()
    {
        QTest::addColumn<QByteArray>("raw");
        // Everything after the name field of a node with no children: size, five i32 fields, an
        // empty description, IsDir 0 and count 0.
        const QByteArray tail = Bytes().i64(0).i32(0).i32(0).i32(0).i32(0).i32(0).str("").u8(0).i32(0).b;
        // An n of 0 cannot even hold the length byte; 257 claims a field one byte larger than 256.
        QTest::newRow("name n=0") << Bytes().header().i32(0).raw(tail).b;
        QTest::newRow("name n=257") << Bytes().header().i32(257).u8(255).raw(QByteArray(256, 'a')).raw(tail).b;
        QTest::newRow("name n negative") << Bytes().header().i32(-5).raw(tail).b;
        QTest::newRow("descr m=0")
            << Bytes().header().str("a").i64(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).u8(0).i32(0).b;
        // The header's own length is 0 or 300 instead of 12, so the rows check the header before
        // any node is read.
        QTest::newRow("header 0") << Bytes().i32(0).node("a", 0, 0, 0, 0, 0, false, 0).b;
        QTest::newRow("header 300") << Bytes().i32(300).raw(QByteArray(300, 'v')).node("a", 0, 0, 0, 0, 0, false, 0).b;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only") << Bytes().header().b;
        // Negative count, a count far beyond the data, and a count on a node whose IsDir byte is 0
        // are each refused.
        QTest::newRow("negative count") << Bytes().header().node("a", 0, 16, 0, 0, 0, true, -1).b;
        QTest::newRow("count beyond data")
            << Bytes().header().node("a", 0, 16, 0, 0, 0, true, 1000000).node("b", 0, 0, 0, 1, 0, false, 0).b;
        QTest::newRow("count under a file")
            << Bytes().header().node("a", 0, 16, 0, 0, 0, false, 1).node("b", 0, 0, 0, 1, 0, false, 0).b;
    }
    void badLengthFields()
    {
        QFETCH(QByteArray, raw);
        TFileUnit root;
        // Every row must raise ETreeFormat, and a failed load must leave the root empty and
        // freeable.
        QVERIFY_THROWS_EXCEPTION(ETreeFormat, loadRaw(raw, root));
        QVERIFY(consistent(root));
        QCOMPARE(root.Count, 0);
    }

    // The disk search walks the stored bytes itself: it refuses each of them for the same reason
    // the reader gives, and goes on with the next disk.
    void searchRefusesAsTheReader_data() { badLengthFields_data(); }
    void searchRefusesAsTheReader()
    {
        QFETCH(QByteArray, raw);
        QString reason;
        // The reader's message is captured first, so the search's error text can be compared with
        // it word for word.
        try {
            TFileUnit root;
            loadRaw(raw, root);
        } catch (const ETreeFormat &e) {
            reason = QString::fromUtf8(e.what());
        }
        QVERIFY(!reason.isEmpty());

        QTemporaryDir dir;
        platform::db::TSession s;
        s.OpenFile(dir.filePath(QStringLiteral("trees.db")), true);
        // Tables are created with only the columns the stored-tree search reads; both disks share
        // F_DISKNOM 1 and have no main disk.
        s.ExecSQL(QStringLiteral("create table T_DISKS(F_DISKID integer primary key, F_DISKNOM integer, F_MAINDISKID integer)"));
        s.ExecSQL(QStringLiteral("create table T_STRUCTURE(F_DISKID integer, F_DISKSTRU blob)"));
        s.ExecSQL(QStringLiteral("insert into T_DISKS values (1, 1, null), (2, 1, null)"));
        s.ExecSQL(QStringLiteral("insert into T_STRUCTURE values (1, ?)"), {deflateBytes(raw)});
        TFileUnit good;
        good.Name = QStringLiteral("a");
        addNode(good, QStringLiteral("a.txt"), 1, 0);
        // The second disk is written by the real packer, so its hits show the search carried on
        // after the bad disk.
        s.ExecSQL(QStringLiteral("insert into T_STRUCTURE values (2, ?)"), {PackTree(good)});
        QStringList errors, hits;
        TStoredTreeSearch search(s);
        search.OnError = [&](const TSearchDisk &disk, int, const QString &why) { errors << disk.Name + QStringLiteral(": ") + why; };
        search.OnHit = [&](const TSearchHit &h) { hits << h.Disk.Name + QStringLiteral(": ") + h.Node.Name; };
        QVERIFY(search.Run({{1, QStringLiteral("Bad")}, {2, QStringLiteral("Good")}}, QStringLiteral("a"), sfInName));
        // Only disk 1 reports an error, prefixed with its name, and the reason matches the
        // reader's exactly.
        QCOMPARE(errors, QStringList{QStringLiteral("Bad: ") + reason});
        // With sfInName and the text "a", both the root "a" and "a.txt" match, root first.
        QCOMPARE(hits, (QStringList{QStringLiteral("Good: a"), QStringLiteral("Good: a.txt")}));
    }

    // The length byte may claim more than the field holds: the characters present form the name.
    void lengthByteLargerThanField()
    {
        // n is 4, so the field holds three characters while the length byte claims 200; the reader
        // keeps "abc" and stays aligned, reading size 5 next.
        const QByteArray raw = Bytes().header().i32(4).u8(200).raw("abc").i64(5).i32(0).i32(0).i32(1)
                                   .i32(0).i32(0).i32(1).u8(0).u8(0).i32(0).b;
        TFileUnit root;
        loadRaw(raw, root);
        QCOMPARE(root.Name, QStringLiteral("abc"));
        QCOMPARE(root.Size, 5);
    }

    void nestingLimit()
    {
        Bytes b;
        b.header();
        // Five levels past the limit, each folder holding the next, with a file at the bottom.
        const int depth = kMaxTreeDepth + 5;
        for (int i = 0; i < depth; ++i)
            b.node("d", 0, 16, 0, 0, 0, true, 1);
        b.node("f", 0, 0, 0, 1, 0, false, 0);
        TFileUnit root;
        QVERIFY_THROWS_EXCEPTION(ETreeFormat, loadRaw(b.b, root));
        // After the refusal no partly built chain is left attached to the root.
        QVERIFY(consistent(root));
        QCOMPARE(root.Count, 0);

        // Just within the limit it loads, and freeing such a chain needs no deep recursion.
        Bytes ok;
        ok.header();
        // kMaxTreeDepth - 1 folders (the root among them) plus the file make exactly kMaxTreeDepth
        // nodes, the count CountNodes must return.
        for (int i = 0; i < kMaxTreeDepth - 1; ++i)
            ok.node("d", 0, 16, 0, 0, 0, true, 1);
        ok.node("f", 0, 0, 0, 1, 0, false, 0);
        // The same root is reused after the failed load; it is empty again, so loading into it is
        // allowed.
        loadRaw(ok.b, root);
        QCOMPARE(CountNodes(root), qint64(kMaxTreeDepth));
        FreeTree(root);
        QCOMPARE(root.Count, 0);
    }

    void decompressionBomb()
    {
        Bytes b;
        b.header().node("r", 0, 16, 0, 0, 0, true, 0);
        // The tree ends before the zeros, so they only push the inflated size to just over 4 MiB.
        b.raw(QByteArray(4 << 20, '\0')); // trailing zeros compress to almost nothing
        TFileUnit root;
        // The 1 MiB cap is exceeded while inflating, before the tree itself is in question.
        QVERIFY_THROWS_EXCEPTION(ETreeFormat, loadRaw(b.b, root, 1 << 20));
        loadRaw(b.b, root, 8 << 20); // the same data under a larger limit is fine
        QCOMPARE(root.Name, QStringLiteral("r"));
    }

    // Every cut of the inflated bytes is an error and leaves a tree that is safe to use and free.
    void truncatedEverywhere()
    {
        // Three folders of three files each, so every cut point can be checked against a known
        // shape.
        TFileUnit root;
        root.Name = QStringLiteral("/");
        for (int i = 0; i < 3; ++i) {
            TFileUnit *d = addNode(root, QStringLiteral("dir%1").arg(i), 0, faDirectory);
            for (int k = 0; k < 3; ++k)
                addNode(*d, QStringLiteral("f%1").arg(k), k, 0);
        }
        const QByteArray raw = inflatedForm(root);
        qint64 lastCount = -1;
        // Cut 0 through size - 1: every proper prefix, including the empty one, must fail.
        for (int cut = 0; cut < raw.size(); ++cut) {
            TFileUnit back;
            QVERIFY_THROWS_EXCEPTION(ETreeFormat, loadRaw(raw.left(cut), back));
            QVERIFY2(consistent(back), qPrintable(QString::number(cut)));
            // Completed top-level folders survive; their order is the scan order's tail.
            for (int i = 0; i < back.Count; ++i) {
                QCOMPARE(back.Child(i)->Count, 3);
                // dir2 is stored first, so one surviving folder is dir2 in slot 0, and two are
                // dir1 and dir2: the formula 3 - Count + i gives those names.
                QCOMPARE(back.Child(i)->Name, QStringLiteral("dir%1").arg(3 - back.Count + i));
            }
            // A longer prefix can complete more folders, never fewer, so the count of surviving
            // folders never decreases.
            QVERIFY(back.Count >= lastCount || lastCount == -1);
            lastCount = back.Count;
        }
        TFileUnit whole;
        loadRaw(raw, whole);
        compareTrees(root, whole);
        if (QTest::currentTestFailed())
            return;
    }

    // Stored bytes that are no tree, or a tree larger than any drive's: refused with a reason,
    // after inflating and building no more than it takes to know.
    void hostileBlobs_data()
    {
        QTest::addColumn<QByteArray>("blob");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("mostMiB"); // the most the peak memory may grow by
        // A blob of zeros with no tree at all fails at the header length, without inflating the
        // whole gigabyte.
        QTest::newRow("a gigabyte of compressed zeros") << zeroBomb(qint64(1) << 30) << "Bad header length" << 384;
        // Both rows exceed the 1,000,000-entry cap: two million files directly, or 1001 +
        // 1,001,000 nodes in folders.
        QTest::newRow("two million files in the root") << manyNodes(0, 2000000) << "more than 1000000 entries" << 384;
        QTest::newRow("a thousand and one folders of a thousand files")
            << manyNodes(1001, 1000) << "more than 1000000 entries" << 384;
        // Deflate stands for at most 1,032 bytes by one stored byte: a claim beyond that is false.
        QTest::newRow("a few kilobytes whose root claims 900,000 children")
            << headThenZeros(Bytes().header().node("C:", 0, 16, 0, 900000, 0, true, 900000).b, 4 << 20)
            << "Child count beyond the end of the stored tree" << 32;
        QTest::newRow("a few kilobytes whose root counts 900,000 files below it")
            << headThenZeros(Bytes().header().node("C:", 0, 16, 0, 900000, 0, true, 1).node("a", 1, 0, 0, 1, 0, false, 0).b,
                             4 << 20)
            << "claims more entries than its compressed data can hold" << 32;
        QTest::newRow("a folder, then a gigabyte of zeros")
            << headThenZeros(folderOfOneFile(), qint64(1) << 30) << "Stored tree too large" << 32;
    }
    void hostileBlobs()
    {
        QFETCH(QByteArray, blob);
        QFETCH(QString, reason);
        QFETCH(int, mostMiB);
        // The blob itself stays under 2 MiB, so any growth in peak memory comes from inflating or
        // building.
        QVERIFY(blob.size() < 2 << 20);
        resetPeakMemory();
        const qint64 before = fixtures::peakMemory();
        TFileUnit root;
        try {
            // UnpackTree takes the compressed blob directly, with its own limits instead of
            // loadRaw's MaxOutput.
            UnpackTree(blob, root);
            QFAIL("the tree was accepted");
        } catch (const ETreeFormat &e) {
            // Only part of the message is matched, so the reader may add details around the
            // reason.
            QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
        }
        QVERIFY(consistent(root));
        // Freeing a tree left by a failed load must also work, and it counts toward the peak
        // measured next.
        FreeTree(root);
        const qint64 grew = fixtures::peakMemory() - before;
        QVERIFY2(grew < qint64(mostMiB) << 20, qPrintable(QString::number(grew >> 20) + " MiB"));
    }

    // What follows a complete tree is inflated only to check the stream, never kept: the memory
    // stays near the tree's own size (a stream larger than any tree is refused, hostileBlobs).
    void bytesAfterTheTree()
    {
        // 200 MiB of zeros after a valid tree, compressed to under 2 MiB.
        const QByteArray blob = headThenZeros(folderOfOneFile(), qint64(200) << 20);
        QVERIFY(blob.size() < 2 << 20);
        resetPeakMemory();
        const qint64 before = fixtures::peakMemory();
        TFileUnit root;
        UnpackTree(blob, root);
        // The trailing zeros do not change the tree: the root still has one child, a.txt.
        QCOMPARE(root.Count, 1);
        QCOMPARE(root.Child(0)->Name, QStringLiteral("a.txt"));
        const qint64 grew = fixtures::peakMemory() - before;
        QVERIFY2(grew < 32 << 20, qPrintable(QString::number(grew >> 20) + " MiB"));
    }

    // The disk editor lists folders first, then names in the order of their UTF-8 bytes.
    void editorOrder()
    {
        // The list covers a space, upper against lower case, Cyrillic, private-use and replacement
        // characters, a character outside the BMP and the empty name.
        const QStringList names{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a b"), QStringLiteral("ab"),
                                QStringLiteral("é"), QStringLiteral("z"), QStringLiteral("Отчёт"),
                                QString(QChar(0xe000)), QString(QChar(0xfffd)), QStringLiteral("\U0001F600"),
                                QStringLiteral("\U0001F600a"), QString()};
        // Each name appears twice, once as a file (Attr 0) and once as a folder (Attr faDirectory,
        // printed as 16).
        std::vector<TFileUnit> units(size_t(names.size()) * 2);
        std::vector<const TFileUnit *> sorted;
        for (qsizetype i = 0; i < names.size(); ++i) {
            units[size_t(i)].Name = names[i];
            units[size_t(i + names.size())].Name = names[i];
            units[size_t(i + names.size())].Attr = faDirectory;
        }
        for (const TFileUnit &u : units)
            sorted.push_back(&u);
        std::stable_sort(sorted.begin(), sorted.end(), TfrmEditDisk::CompareNodes);
        QStringList bytesOrder = names;
        // Sorting by UTF-8 bytes differs from QString's UTF-16 order: a surrogate pair such as
        // U+1F600 sorts before U+E000 in UTF-16 but after U+FFFD in UTF-8.
        std::sort(bytesOrder.begin(), bytesOrder.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
        QStringList got;
        for (const TFileUnit *u : sorted)
            got << QString::number(u->Attr) + QLatin1Char(':') + u->Name;
        QStringList expected;
        for (const QString &n : bytesOrder)
            expected << QStringLiteral("16:") + n;
        for (const QString &n : bytesOrder)
            expected << QStringLiteral("0:") + n;
        QCOMPARE(got, expected);
    }

    // Only the bytes asked for are inflated, whatever follows.
    void inflateStart()
    {
        const QByteArray bomb = zeroBomb(qint64(256) << 20);
        // 256 MiB of zeros, yet only 260 bytes are produced.
        QCOMPARE(InflateStart(bomb, 260), QByteArray(260, '\0'));
        const QByteArray small = deflateBytes("abc");
        // Asking for more than the stream holds returns only what is there, with no error.
        QCOMPARE(InflateStart(small, 260), QByteArray("abc"));
        // The stream loses two bytes of its trailing checksum, which does not stop the first two
        // bytes from being inflated.
        QCOMPARE(InflateStart(small.left(small.size() - 2), 2), QByteArray("ab"));
        // Input that is not a zlib stream throws instead of returning an empty result.
        QVERIFY_THROWS_EXCEPTION(ETreeFormat, InflateStart(QByteArray("not compressed at all"), 4));
    }

    void damagedCompressedData()
    {
        TFileUnit root;
        root.Name = QStringLiteral("C:");
        addNode(root, QStringLiteral("a.txt"), 10, 0);
        const QByteArray blob = PackTree(root);
        for (int i = 0; i < blob.size(); ++i) {
            QByteArray bad = blob;
            // XOR with 0x55 changes every bit pattern of the byte; the load may or may not
            // succeed, but the tree must stay consistent.
            bad[i] = char(bad[i] ^ 0x55);
            TFileUnit back;
            try {
                UnpackTree(bad, back);
            } catch (const ETreeFormat &) {
            }
            QVERIFY(consistent(back));
        }
        // Cuts start at 1: every nonempty proper prefix of the compressed blob must be refused.
        for (int cut = 1; cut < blob.size(); ++cut) {
            TFileUnit back;
            QVERIFY_THROWS_EXCEPTION(ETreeFormat, UnpackTree(blob.left(cut), back));
        }
    }

    void emptyInputInflatesToNothing()
    {
        TStreamPacker p;
        p.Action = TStreamAction::aDecompress;
        // Inflating empty input counts as success, produces no bytes and reports progress 100.
        QVERIFY(p.Process());
        QCOMPARE(p.OutStream.Size(), 0);
        QCOMPARE(p.Progress, 100);
        TFileUnit root;
        QVERIFY_THROWS_EXCEPTION(ETreeFormat, SkipTreeHeader(p.OutStream));
        // The empty output then fails at the header and at the tree, so the error comes from the
        // tree code, not the packer.
        QVERIFY_THROWS_EXCEPTION(ETreeFormat, LoadTree(p, root));
    }

    void compressionLevelsAndProgress()
    {
        TStreamPacker p;
        QByteArray data;
        for (int i = 0; i < 300000; ++i)
            data += QByteArray::number(i % 977);
        QList<int> steps;
        p.OnChangeProgress = [&](TStreamPacker &s) { steps << s.Progress; };
        p.Method = TCompressionLevel::clMax;
        p.InStream.Assign(data);
        QVERIFY(p.Process());
        // Process consumes its input, leaving InStream empty.
        QCOMPARE(p.InStream.Size(), 0);
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.last(), 100);
        // Progress values reported during compression never go down and end at 100.
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));
        const QByteArray best = p.OutStream.Bytes();
        uLongf len = uLongf(data.size());
        QByteArray check(data.size(), '\0');
        // The packer's output is a plain zlib stream: zlib's uncompress, given a buffer of exactly
        // data.size() bytes, restores the input.
        QCOMPARE(uncompress(reinterpret_cast<Bytef *>(check.data()), &len,
                            reinterpret_cast<const Bytef *>(best.constData()), uLong(best.size())), Z_OK);
        QCOMPARE(check, data);

        p.Method = TCompressionLevel::clNone;
        p.InStream.Assign(data);
        p.Process();
        // With clNone, stored blocks and stream framing make the output larger than the input.
        QVERIFY(p.OutStream.Size() > data.size());

        p.Action = TStreamAction::aDecompress;
        p.InStream.Assign(best);
        steps.clear();
        p.Process();
        QCOMPARE(p.OutStream.Bytes(), data);
        // Decompression progress never goes above 100, even though the output is far larger than
        // the input.
        for (int s : steps)
            QVERIFY(s <= 100);
    }

    void sizesAbove4GiB()
    {
        TFileUnit root;
        root.Name = QStringLiteral("/");
        // 3 GiB and 5 GiB + 7 do not fit in 32 bits; the i64 size field keeps them whole.
        addNode(root, QStringLiteral("big.img"), 3LL << 30, 0);
        addNode(root, QStringLiteral("huge.img"), (5LL << 30) + 7, 0);
        root.Size = (8LL << 30) + 7;
        TFileUnit back;
        UnpackTree(PackTree(root), back);
        QCOMPARE(back.Size, (8LL << 30) + 7);
        // Child(1) is huge.img, the second child added, because children read back in scan order.
        QCOMPARE(back.Child(1)->Size, (5LL << 30) + 7);
    }

    // Names are stored as UTF-8 whatever the language: every name a Linux folder can hold
    // comes back as it was, and a name over 255 bytes is cut between characters.
    void storedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("back");
        QTest::newRow("cyrillic") << QStringLiteral(u"Документы") << QStringLiteral(u"Документы").toUtf8()
                                  << QStringLiteral(u"Документы");
        QTest::newRow("western") << QStringLiteral(u"café") << QByteArray("caf\xc3\xa9") << QStringLiteral(u"café");
        QTest::newRow("greek") << QStringLiteral(u"Αθήνα") << QStringLiteral(u"Αθήνα").toUtf8()
                               << QStringLiteral(u"Αθήνα");
        QTest::newRow("japanese") << QStringLiteral(u"写真フォルダ") << QStringLiteral(u"写真フォルダ").toUtf8()
                                  << QStringLiteral(u"写真フォルダ");
        QTest::newRow("outside the basic plane") << QStringLiteral(u"a😀b") << QByteArray("a\xf0\x9f\x98\x80" "b")
                                                 << QStringLiteral(u"a😀b");
        QTest::newRow("leading blanks") << QStringLiteral("  x") << QByteArray("  x") << QStringLiteral("  x");
        // U+0436 takes two bytes in UTF-8; 127 letters use 254 bytes, and a 128th would make 256,
        // so the cut falls between characters.
        const QString longCyr = QString(200, QChar(0x436)); // 400 bytes: 127 letters fit in 255
        QTest::newRow("cut between characters") << longCyr << longCyr.left(127).toUtf8() << longCyr.left(127);
        const QString longAscii = QString(300, QLatin1Char('n'));
        QTest::newRow("cut at 255") << longAscii << longAscii.left(255).toLatin1() << longAscii.left(255);
    }
    void storedNames()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, back);
        // Each name is loaded with both charset values; valid UTF-8 must read the same whichever
        // one is given.
        for (const int charset : {204, 0}) {
            TFileUnit root;
            root.Name = name;
            root.SetDescr(name);
            TMemoryStream s;
            // No header is written, so the name's length byte sits at offset 4, after its i32 n,
            // and its bytes start at 5.
            WriteTree(s, root);
            QCOMPARE(quint8(s.Bytes().at(4)), quint8(bytes.size()));
            QCOMPARE(s.Bytes().mid(5, bytes.size()), bytes);
            TStreamPacker p;
            p.OutStream.Assign(s.Bytes());
            TFileUnit loaded;
            LoadTree(p, loaded, charset);
            QCOMPARE(loaded.Name, back);
            QCOMPARE(loaded.Descr(), back);
        }
    }

    // Trees written before kept names in a Windows code page: bytes that are not UTF-8 are read
    // in the given one.
    void oldCodePageNames_data()
    {
        QTest::addColumn<int>("charset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("cyrillic") << 204 << QByteArray("\xc4\xee\xea\xf3\xec\xe5\xed\xf2\xfb") << QStringLiteral(u"Документы");
        QTest::newRow("yo") << 204 << QByteArray("\xa8\xeb\xea\xe0") << QStringLiteral(u"Ёлка");
        QTest::newRow("western") << 0 << QByteArray("caf\xe9") << QStringLiteral(u"café");
        QTest::newRow("overlong form is not UTF-8") << 0 << QByteArray("\xc0\xaf") << QStringLiteral(u"À¯");
        QTest::newRow("cut sequence is not UTF-8") << 204 << QByteArray("\xd0") << QStringLiteral(u"Р");
        QTest::newRow("ascii") << 204 << QByteArray("plain.txt") << QStringLiteral("plain.txt");
    }
    void oldCodePageNames()
    {
        QFETCH(int, charset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        TFileUnit root;
        // A placeholder of 'x' characters with the same byte count gives a length byte and field
        // size that already fit the bytes spliced in next.
        root.Name = QString(bytes.size(), QLatin1Char('x'));
        TMemoryStream s;
        WriteTree(s, root);
        QByteArray stored = s.Bytes();
        // Only the name's bytes are overwritten; every later field stays where the writer put it.
        stored.replace(5, bytes.size(), bytes);
        TStreamPacker p;
        p.OutStream.Assign(stored);
        TFileUnit loaded;
        LoadTree(p, loaded, charset);
        QCOMPARE(loaded.Name, name);
    }

    void roundTripProperty()
    {
        // A fixed seed makes every failure reproducible.
        QRandomGenerator rng(20261213);
        for (int round = 0; round < 40; ++round) {
            TFileUnit root;
            root.Name = QStringLiteral("/mnt/r%1").arg(round);
            root.Attr = faDirectory;
            std::vector<TFileUnit *> folders{&root};
            const int nodes = int(rng.bounded(1, 400));
            for (int i = 0; i < nodes; ++i) {
                TFileUnit *parent = folders[rng.bounded(int(folders.size()))];
                const bool dir = rng.bounded(4) == 0;
                QString name;
                const int len = int(rng.bounded(0, 40));
                for (int k = 0; k < len; ++k)
                    name += QChar(rng.bounded(3) == 0 ? char16_t(0x410 + rng.bounded(64)) : char16_t(' ' + rng.bounded(95)));
                // Shifting generate64 right by one keeps sizes non-negative as a qint64; files get
                // random attributes with the folder bit cleared.
                TFileUnit *n = addNode(*parent, name, qint64(rng.generate64() >> 1), dir ? faDirectory : quint32(rng.bounded(64)) & ~faDirectory);
                n->Time = rng.generate();
                n->Files = int(rng.bounded(1000));
                n->Folders = int(rng.bounded(1000));
                if (dir)
                    folders.push_back(n);
            }
            // Some folders received a child and then lost it: IsDir stays with Count 0.
            if (rng.bounded(2))
                root.IsDir = true;
            TFileUnit back;
            UnpackTree(PackTree(root), back);
            compareTrees(root, back);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(consistent(back));
            // Writing the tree read back gives the same blob, so the writer's output depends only
            // on the tree.
            QCOMPARE(PackTree(back), PackTree(root));
        }
    }

    void freeTreeKeepsOwnFields()
    {
        TFileUnit root;
        root.Name = QStringLiteral("C:");
        root.Attr = faDirectory;
        root.Time = 1234;
        root.SetDescr(QStringLiteral("note"));
        TFileUnit *d = addNode(root, QStringLiteral("d"), 0, faDirectory);
        addNode(*d, QStringLiteral("f"), 10, 0);
        root.Size = 10;
        root.Files = 1;
        root.Folders = 1;
        // FreeTree drops the children and clears the counts and size derived from them, but keeps
        // the node's own fields.
        FreeTree(root);
        QCOMPARE(root.Count, 0);
        QCOMPARE(root.Size, 0);
        QCOMPARE(root.Files, 0);
        QCOMPARE(root.Folders, 0);
        QVERIFY(root.Children == nullptr);
        QCOMPARE(root.Name, QStringLiteral("C:"));
        QCOMPARE(root.Attr, quint32(faDirectory));
        QCOMPARE(root.Time, 1234u);
        // IsDir was set when children were added, and freeing them does not clear it.
        QVERIFY(root.IsDir);
        QCOMPARE(root.Descr(), QStringLiteral("note"));
        // A root emptied this way is stored with IsDir set and no children, and reads back so.
        TFileUnit back;
        UnpackTree(PackTree(root), back);
        QVERIFY(back.IsDir);
        QCOMPARE(back.Count, 0);
        QCOMPARE(back.Descr(), QStringLiteral("note"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("hits");
        const int name = sfInName;
        QTest::newRow("case ignored") << "DOC" << name << QStringList{"Doc files", "readme.doc", "OLD.DOC"};
        QTest::newRow("case kept") << "DOC" << (name | sfMatchCase) << QStringList{"OLD.DOC"};
        QTest::newRow("cyrillic ignored") << QString::fromUtf8("ОТЧЁТ") << name << QStringList{QString::fromUtf8("отчёт.txt")};
        QTest::newRow("empty text") << "" << name << QStringList{};
        QTest::newRow("descriptions only") << "DOC" << int(sfInDescr) << QStringList{"notes"};
        QTest::newRow("nowhere") << "DOC" << 0 << QStringList{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(QStringList, hits);
        TFileUnit root;
        root.Name = QStringLiteral("C:");
        TFileUnit *docs = addNode(root, QStringLiteral("Doc files"), 0, faDirectory);
        addNode(*docs, QStringLiteral("readme.doc"), 1, 0);
        // The name is assigned a second time with the same value, so the node's fields are
        // unchanged.
        addNode(*docs, QStringLiteral("OLD.DOC"), 1, 0)->Name = QStringLiteral("OLD.DOC");
        addNode(root, QString::fromUtf8("отчёт.txt"), 1, 0);
        // "notes" matches only through its description "see the doc", so it is found only with
        // sfInDescr.
        addNode(root, QStringLiteral("notes"), 1, 0)->SetDescr(QStringLiteral("see the doc"));
        QStringList found;
        const qint64 n = SearchTree(root, text, flags, [&](const TFileUnit &u) { found << u.Name; });
        QCOMPARE(n, qint64(found.size()));
        // Only the case-ignored DOC row is checked for order; the other rows are compared after
        // sorting.
        if (!(flags & sfMatchCase) && text == QLatin1String("DOC") && (flags & sfInName))
            QCOMPARE(found, hits); // parents before their children, children in scan order
        found.sort();
        hits.sort();
        QCOMPARE(found, hits);

        // A stop after the first node ends the walk.
        int visited = 0;
        // The stop callback returns false on its first call; the test expects exactly one call in
        // every row, including rows with no hits.
        SearchTree(root, text, flags, {}, [&] { return ++visited < 1; });
        QCOMPARE(visited, 1);
    }

    void descriptionStoredEmpty()
    {
        TFileUnit root;
        const QByteArray raw = inflatedForm(root);
        // header, n=1, len 0, size, attr, time, files, folders, reserved, then m=1 and one zero byte
        QCOMPARE(raw.mid(16 + 5 + 8 + 20, 5), QByteArray("\x01\x00\x00\x00\x00", 5));
    }
};

// The test runs without creating a GUI application; the moc include below is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestTreeFormat)
#include "test_tree_format.moc"
