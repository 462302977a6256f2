/*
 * Tests RegistryStore, which keeps registry-style keys holding string, dword and binary values in
 * a text file that starts with REGEDIT4. Tests write through one store and read through a fresh
 * one. They also hand-write or damage the file's bytes and check what is parsed, refused or set
 * aside. Other tests run several stores in threads and in child processes on one file and check
 * that no write is lost. A custom main lets the same binary act as such a child writer, and one
 * test reads this process's I/O counters to see whether an unchanged file is read again.
 */
#include "platform/core/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QHash>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/platform/core/TestFiles.h"

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

using namespace platform;

namespace {
// Key path shared by the tests and given without a root; namesAndKeysWithoutCase shows that the
// file stores it under HKEY_CURRENT_USER.
const QString Key = QStringLiteral("Software\\Varnel\\Catalog");

// Deterministic bytes: byte i is (i * 7 + 3) & 0xff, so i = 0 gives 3, i = 1 gives 10 and i = 36
// gives 255. Because 7 is odd, any 256 or more bytes contain every value from 0 to 255.
QByteArray pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + 3) & 0xff);
    return b;
}
} // namespace

class TestRegistry : public QObject {
    Q_OBJECT
    enum Change { None, InPlace, InPlaceKeepTime, Replace, OtherStore, ThisStore, Remove };

    // Bytes this process has read from files so far.
    static qint64 bytesRead()
    {
        // Linux only: rchar in /proc/self/io counts the bytes this process received through read
        // calls from any source. The function returns 0 when the file cannot be opened or has no
        // rchar line.
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : io.readAll().split('\n'))
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        return 0;
    }

    QTemporaryDir m_dir;
    QString m_path;

private slots:
    // m_dir persists across tests and rows, and only the store file is removed. Copies made by
    // damagedFileIsSetAside therefore stay until that test cleans them up.
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("registry.reg"));
        QFile::remove(m_path);
    }

    // On a missing file, reads give defaults or empty results and deleteValue reports that nothing
    // was deleted. None of these calls creates the file.
    void missingFileGivesDefaults()
    {
        RegistryStore r(m_path);
        QCOMPARE(r.valueType(Key, QStringLiteral("x")), RegType::None);
        QCOMPARE(r.readString(Key, QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(r.readDword(Key, QStringLiteral("x"), 5u), 5u);
        QVERIFY(!r.keyExists(Key));
        QVERIFY(r.valueNames(Key).isEmpty());
        QVERIFY(!r.deleteValue(Key, QStringLiteral("x")));
        QVERIFY(!QFile::exists(m_path));
    }

    void strings_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "english.lng";
        QTest::newRow("empty") << "";
        QTest::newRow("quotes and backslashes") << "\"C:\\Program Files\\reader.exe\" %1";
        QTest::newRow("line breaks") << "one\ntwo\r\nthree\n";
        QTest::newRow("escape-looking text") << "\\n is not a line break";
        QTest::newRow("unicode") << QString::fromUtf8("Фильтр — λ 😀");
        QTest::newRow("blanks") << "  padded  ";
    }
    // The write goes through r but the read goes through a new store on the same path. The value
    // must therefore reach the file in a form that parses back exactly, quotes, backslashes and
    // line breaks included.
    void strings()
    {
        QFETCH(QString, value);
        RegistryStore r(m_path);
        r.writeString(Key, QStringLiteral("V"), value);
        QCOMPARE(r.valueType(Key, QStringLiteral("V")), RegType::String);
        QCOMPARE(RegistryStore(m_path).readString(Key, QStringLiteral("V")), value);
    }

    void dwords_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::newRow("zero") << 0u;
        QTest::newRow("255") << 255u;
        QTest::newRow("high bit") << 0x8000000Fu;
        // 0x8000000F and 0xFFFFFFFF check that the high bit survives as part of an unsigned 32-bit
        // value.
        QTest::newRow("all ones") << 0xFFFFFFFFu;
    }
    void dwords()
    {
        QFETCH(quint32, value);
        RegistryStore r(m_path);
        r.writeDword(Key, QStringLiteral("N"), value);
        QCOMPARE(r.valueType(Key, QStringLiteral("N")), RegType::Dword);
        QCOMPARE(RegistryStore(m_path).readDword(Key, QStringLiteral("N")), value);
    }

    void binaries_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("grid column record") << 260;
        QTest::newRow("several lines") << 1000;
    }
    // The limit passed to readBinary is 1000, the size of the largest row, so every size fits
    // inside it.
    void binaries()
    {
        QFETCH(int, size);
        const QByteArray data = pattern(size);
        RegistryStore r(m_path);
        r.writeBinary(Key, QStringLiteral("BGridFld0"), data);
        QCOMPARE(r.valueType(Key, QStringLiteral("BGridFld0")), RegType::Binary);
        QCOMPARE(RegistryStore(m_path).readBinary(Key, QStringLiteral("BGridFld0"), 1000), data);
    }

    // Reading through the wrong typed call throws instead of converting. A missing name throws for
    // readBinary, which takes no default. A binary longer than the given limit throws instead of
    // being cut: 261 stored bytes fail against a limit of 260 and succeed against 261.
    void wrongTypeOrSizeIsAnError()
    {
        RegistryStore r(m_path);
        r.writeString(Key, QStringLiteral("S"), QStringLiteral("text"));
        r.writeDword(Key, QStringLiteral("D"), 1);
        r.writeBinary(Key, QStringLiteral("B"), pattern(261));
        QVERIFY_THROWS_EXCEPTION(RegistryError, r.readBinary(Key, QStringLiteral("S")));
        QVERIFY_THROWS_EXCEPTION(RegistryError, r.readBinary(Key, QStringLiteral("D")));
        QVERIFY_THROWS_EXCEPTION(RegistryError, r.readBinary(Key, QStringLiteral("B"), 260));
        QVERIFY_THROWS_EXCEPTION(RegistryError, r.readBinary(Key, QStringLiteral("missing")));
        QVERIFY_THROWS_EXCEPTION(RegistryError, r.readString(Key, QStringLiteral("D")));
        QVERIFY_THROWS_EXCEPTION(RegistryError, r.readDword(Key, QStringLiteral("S")));
        QCOMPARE(r.readBinary(Key, QStringLiteral("B"), 261).size(), 261);
    }

    // Key paths and value names match without case, with or without the HKEY_CURRENT_USER root and
    // a trailing backslash.
    void namesAndKeysWithoutCase()
    {
        RegistryStore r(m_path);
        r.writeString(Key, QStringLiteral("BookInfo"), QStringLiteral("1"));
        const QString shouted = QStringLiteral("SOFTWARE\\VARNEL\\CATALOG");
        QCOMPARE(r.readString(shouted, QStringLiteral("bookinfo")), QStringLiteral("1"));
        QCOMPARE(r.readString(QStringLiteral("HKEY_CURRENT_USER\\software\\varnel\\catalog\\"), QStringLiteral("BOOKINFO")),
                 QStringLiteral("1"));
        // Another spelling replaces the value, keeping the first spelling of key and name.
        r.writeDword(shouted, QStringLiteral("BOOKINFO"), 0);
        QCOMPARE(r.valueNames(Key), QStringList{QStringLiteral("BookInfo")});
        QCOMPARE(r.valueType(Key, QStringLiteral("bookInfo")), RegType::Dword);
        const QByteArray text = readBytes(m_path);
        QVERIFY(text.contains("[HKEY_CURRENT_USER\\Software\\Varnel\\Catalog]"));
        QVERIFY(text.contains("\"BookInfo\"=dword:00000000"));
        QVERIFY(!text.contains("CATALOG"));
    }

    // valueNames lists names in write order, with the default value, whose name is empty, listed
    // as an empty string. keyExists matches whole path parts, so a prefix of a key's last part is
    // not a key. deleteKey removes the key together with every key below it, here Key and Key\Sub.
    void keysValuesAndDeletion()
    {
        RegistryStore r(m_path);
        r.writeString(Key, QStringLiteral("b"), QStringLiteral("2"));
        r.writeString(Key, QStringLiteral("a"), QStringLiteral("1"));
        r.writeString(Key, QString(), QStringLiteral("default"));
        r.writeString(Key + QStringLiteral("\\Sub"), QStringLiteral("x"), QStringLiteral("3"));
        QCOMPARE(r.valueNames(Key), (QStringList{"b", "a", ""}));
        QCOMPARE(r.readString(Key, QString()), QStringLiteral("default"));
        QVERIFY(r.keyExists(QStringLiteral("software\\varnel")));
        QVERIFY(!r.keyExists(QStringLiteral("Software\\Varn")));
        QCOMPARE(r.subKeys(QStringLiteral("Software\\Varnel")), QStringList{QStringLiteral("Catalog")});
        QVERIFY(r.deleteValue(Key, QStringLiteral("B")));
        QVERIFY(!r.valueExists(Key, QStringLiteral("b")));
        QVERIFY(r.deleteKey(QStringLiteral("software\\varnel")));
        QVERIFY(!r.keyExists(Key));
        QVERIFY(!r.keyExists(Key + QStringLiteral("\\Sub")));
    }

    // Covers what a hand-written file may hold: CRLF line ends, a blank line, a ';' comment,
    // blanks around '=', an unpadded hex dword (A gives 10), @ for the default value, and a hex
    // list continued over lines that end in a backslash.
    void readsHandWrittenFile()
    {
        writeBytes(m_path,
                   "REGEDIT4\r\n\r\n; written by hand\r\n[HKEY_CURRENT_USER\\Software\\Varnel\\Catalog]\r\n"
                   "\"CurLanguage\"=\"russian.lng\"\r\n"
                   "\"FontSize\" = dword:A\r\n"
                   "@=\"root\"\r\n"
                   "\"Grid\"=hex:01,02,\\\r\n  ff,\\\r\n  00\r\n");
        if (QTest::currentTestFailed())
            return;
        RegistryStore r(m_path);
        QCOMPARE(r.readString(Key, QStringLiteral("curlanguage")), QStringLiteral("russian.lng"));
        QCOMPARE(r.readDword(Key, QStringLiteral("FontSize")), 10u);
        QCOMPARE(r.readString(Key, QString()), QStringLiteral("root"));
        QCOMPARE(r.readBinary(Key, QStringLiteral("Grid")), QByteArray("\x01\x02\xff\x00", 4));
        // A write keeps every other value.
        r.writeDword(Key, QStringLiteral("FontStyle"), 1);
        RegistryStore again(m_path);
        // Values keep their file order and the new one is added last. The rewritten file starts
        // with REGEDIT4 followed by LF.
        QCOMPARE(again.valueNames(Key), (QStringList{"CurLanguage", "FontSize", "", "Grid", "FontStyle"}));
        QCOMPARE(again.readBinary(Key, QStringLiteral("Grid")), QByteArray("\x01\x02\xff\x00", 4));
        QVERIFY(readBytes(m_path).startsWith("REGEDIT4\n"));
    }

    void interleavedWritersLoseNothing()
    {
        // Two objects on one file, as the host and a plug-in hold them.
        RegistryStore host(m_path), plugin(m_path);
        // 20 + 20 + 4 * 25 = 140 distinct names must all exist at the end, so no write may
        // overwrite a value that another store added in the meantime.
        for (int i = 0; i < 20; ++i) {
            host.writeDword(Key, QStringLiteral("h%1").arg(i), quint32(i));
            plugin.writeString(Key, QStringLiteral("p%1").arg(i), QString::number(i));
        }
        // And writers on several threads at once, each with its own object.
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Each thread builds its own store. m_path is reached through this, which outlives the
            // threads because they are joined below.
            threads.emplace_back([this, t] {
                RegistryStore own(m_path);
                for (int i = 0; i < 25; ++i)
                    own.writeDword(Key, QStringLiteral("t%1_%2").arg(t).arg(i), quint32(i));
            });
        }
        for (auto &th : threads)
            th.join();
        RegistryStore check(m_path);
        QCOMPARE(check.valueNames(Key).size(), 20 + 20 + 4 * 25);
        for (int t = 0; t < 4; ++t)
            for (int i = 0; i < 25; ++i)
                QCOMPARE(check.readDword(Key, QStringLiteral("t%1_%2").arg(t).arg(i)), quint32(i));
    }

    void writersInOtherProcessesLoseNothing()
    {
        // The host and a helper program may write at the same moment.
        QList<QProcess *> writers;
        // Three children rerun this binary in --writer mode (see main), each writing 30 strings,
        // while this process writes 30 dwords; 4 * 30 = 120 names must be present.
        for (int w = 0; w < 3; ++w) {
            // Parented to the test object, so each QProcess is deleted with it.
            auto *p = new QProcess(this);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--writer"), m_path, QStringLiteral("w%1_").arg(w), QStringLiteral("30")});
            writers << p;
        }
        RegistryStore own(m_path);
        for (int i = 0; i < 30; ++i)
            own.writeDword(Key, QStringLiteral("own_%1").arg(i), quint32(i));
        for (QProcess *p : writers) {
            // Up to 60 seconds per child; a nonzero exit code means the child failed.
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
        }
        QCOMPARE(RegistryStore(m_path).valueNames(Key).size(), 4 * 30);
    }

    void corruptFileIsReportedAndKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no header") << QByteArray("[HKEY_CURRENT_USER\\Software]\n\"a\"=\"1\"\n");
        QTest::newRow("bad dword") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:zz\n");
        // Nine hex digits are more than the eight that a 32-bit dword holds.
        QTest::newRow("dword too long") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:123456789\n");
        QTest::newRow("bad byte") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"a\"=hex:01,0g\n");
        QTest::newRow("unterminated text") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"a\"=\"abc\n");
        QTest::newRow("value outside a key") << QByteArray("REGEDIT4\n\"a\"=\"1\"\n");
        QTest::newRow("unknown type") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"a\"=hex(2):41,00\n");
        QTest::newRow("truncated key line") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software\n");
        QTest::newRow("not utf-8") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"a\"=\"\xff\"\n");
    }
    // Every access to a damaged file throws RegistryError, and the error message names the file's
    // path. After the refused write and delete, the bytes on disk must still be exactly the
    // damaged content.
    void corruptFileIsReportedAndKept()
    {
        QFETCH(QByteArray, content);
        writeBytes(m_path, content);
        if (QTest::currentTestFailed())
            return;
        RegistryStore r(m_path);
        QVERIFY_THROWS_EXCEPTION(RegistryError, r.valueType(QStringLiteral("Software"), QStringLiteral("a")));
        QVERIFY_THROWS_EXCEPTION(RegistryError, r.writeString(Key, QStringLiteral("b"), QStringLiteral("2")));
        QVERIFY_THROWS_EXCEPTION(RegistryError, r.deleteKey(QStringLiteral("Software")));
        QCOMPARE(readBytes(m_path), content);
        try {
            r.keyExists(Key);
            QFAIL("no error");
        } catch (const RegistryError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(m_path), e.what());
        }
    }

    void randomValuesRoundTrip()
    {
        // Names and texts made of the characters the file format has to escape.
        const QStringList alphabet = QString::fromUtf8("a|b|\\|\"|=|@|[|]|;| |\n|\r|\t|Ж|😀|,|:").split(QLatin1Char('|'));
        // The fixed seed makes the names, types and values the same on every run.
        QRandomGenerator rng(20261213);
        auto randomText = [&](int max) {
            QString t;
            const int n = int(rng.bounded(max + 1));
            for (int i = 0; i < n; ++i)
                t += alphabet.at(int(rng.bounded(alphabet.size())));
            return t;
        };
        struct Expect { RegType type; QString text; quint32 dword; QByteArray binary; };
        QHash<QString, Expect> expected;
        QStringList order;
        RegistryStore r(m_path);
        // 60 values of random type. Each name has a numbered prefix, and the alphabet has no
        // digits and no upper and lower pair, so names stay distinct even when compared without
        // case. Read back through a fresh store, the names must keep write order and each value
        // must keep its type and content.
        for (int i = 0; i < 60; ++i) {
            const QString name = QStringLiteral("v%1").arg(i) + randomText(6);
            Expect e{RegType::String, {}, 0, {}};
            switch (rng.bounded(3)) {
            case 0: e.text = randomText(40); r.writeString(Key, name, e.text); break;
            // generate() gives the full 32-bit range, high bit included.
            case 1: e.type = RegType::Dword; e.dword = rng.generate(); r.writeDword(Key, name, e.dword); break;
            default:
                e.type = RegType::Binary;
                // 0 to 299 random bytes.
                e.binary.resize(int(rng.bounded(300)));
                for (char &c : e.binary)
                    c = char(rng.bounded(256));
                r.writeBinary(Key, name, e.binary);
                break;
            }
            expected.insert(name, e);
            order << name;
        }
        RegistryStore again(m_path);
        QCOMPARE(again.valueNames(Key), order);
        for (const QString &name : order) {
            const Expect &e = expected[name];
            QCOMPARE(again.valueType(Key, name), e.type);
            if (e.type == RegType::String)
                QCOMPARE(again.readString(Key, name), e.text);
            else if (e.type == RegType::Dword)
                QCOMPARE(again.readDword(Key, name), e.dword);
            else
                QCOMPARE(again.readBinary(Key, name), e.binary);
        }
    }

    // 300 rounds each apply 1 to 4 random edits to a valid file: overwrite a byte, delete 1 to 8
    // bytes, or insert one byte. Each damaged copy must either parse or throw RegistryError
    // without changing the file. Both outcomes must occur at least once, so the edits must reach
    // both paths.
    void damagedBytesNeverCrash()
    {
        RegistryStore r(m_path);
        r.writeString(Key, QStringLiteral("text"), QStringLiteral("a \"quoted\" \\ value"));
        r.writeDword(Key, QStringLiteral("n"), 42);
        r.writeBinary(Key, QStringLiteral("b"), pattern(120));
        const QByteArray good = readBytes(m_path);
        QRandomGenerator rng(7);
        int parsed = 0, refused = 0;
        for (int round = 0; round < 300; ++round) {
            QByteArray bad = good;
            const int edits = 1 + int(rng.bounded(4));
            for (int e = 0; e < edits; ++e) {
                const int at = int(rng.bounded(bad.size()));
                switch (rng.bounded(3)) {
                case 0: bad[at] = char(rng.bounded(256)); break;
                case 1: bad.remove(at, 1 + int(rng.bounded(8))); break;
                // bounded(6) gives indexes 0 to 5 of the five-character literal, so index 5
                // inserts its terminating zero byte.
                default: bad.insert(at, "\"=\\\n["[rng.bounded(6)]); break;
                }
            }
            writeBytes(m_path, bad);
            if (QTest::currentTestFailed())
                return;
            try {
                RegistryStore(m_path).valueNames(Key);
                ++parsed;
            } catch (const RegistryError &) {
                ++refused;
                QCOMPARE(readBytes(m_path), bad);
            }
        }
        QVERIFY(parsed > 0 && refused > 0);
    }

    // A damaged file moves aside under a name that replaces nothing; the store starts empty.
    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("earlierCopies");
        QTest::addColumn<QString>("expectedSuffix");
        QTest::newRow("no header") << QByteArray("[HKEY_CURRENT_USER\\Software]\n") << 0 << ".damaged";
        // One earlier copy already holds .damaged, so the next free name is .damaged-2.
        QTest::newRow("not utf-8, one copy before") << QByteArray("REGEDIT4\n\"\xff\"=\"1\"\n") << 1
                                                    << ".damaged-2";
        QTest::newRow("bad byte, two copies before") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:zz\n")
                                                     << 2 << ".damaged-3";
        QTest::newRow("sound") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=dword:00000001\n") << 1
                               << "";
        // An empty file does not count as damaged.
        QTest::newRow("empty") << QByteArray() << 0 << "";
    }
    void damagedFileIsSetAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, earlierCopies);
        QFETCH(QString, expectedSuffix);
        // Removes copies left by earlier rows first, because init deletes only the store file.
        for (const QString &old : QDir(m_dir.path()).entryList({QStringLiteral("*.damaged*")}))
            QFile::remove(m_dir.filePath(old));
        QStringList copies;
        for (int n = 1; n <= earlierCopies; ++n) {
            // Earlier copies are named .damaged, .damaged-2, .damaged-3, the same scheme the
            // expected suffix continues.
            copies << m_path + QStringLiteral(".damaged") + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
            writeBytes(copies.back(), "earlier " + QByteArray::number(n));
            if (QTest::currentTestFailed())
                return;
        }
        writeBytes(m_path, content);
        if (QTest::currentTestFailed())
            return;
        RegistryStore r(m_path);
        QString why;
        // setAsideIfDamaged returns the new path, or an empty string when the file parsed, and
        // fills why with a message that names the file.
        const QString aside = r.setAsideIfDamaged(&why);
        for (int n = 1; n <= earlierCopies; ++n)
            QCOMPARE(readBytes(copies[n - 1]), "earlier " + QByteArray::number(n));
        if (expectedSuffix.isEmpty()) {
            QVERIFY(aside.isEmpty());
            QCOMPARE(readBytes(m_path), content);
            return;
        }
        // After the move, the store acts empty and a new write creates a fresh file, while the
        // copy set aside stays byte for byte the same.
        QCOMPARE(aside, m_path + expectedSuffix);
        QVERIFY(why.contains(m_path));
        QCOMPARE(readBytes(aside), content);
        QVERIFY(!QFileInfo::exists(m_path));
        QVERIFY(!r.keyExists(Key));
        r.writeString(Key, QStringLiteral("a"), QStringLiteral("1"));
        QCOMPARE(RegistryStore(m_path).readString(Key, QStringLiteral("a")), QStringLiteral("1"));
        QCOMPARE(readBytes(aside), content);
    }

    // A large file is not read again while it is unchanged, and any change is seen at once:
    // in place or by replacement, by this process or another, within the same second, with
    // its modification time put back.
    void changesAreSeenWithoutRereadingAnUnchangedFile_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("settled"); // the file is old when it is changed
        QTest::addColumn<QString>("expected");
        QTest::newRow("unchanged") << int(None) << true << "AAA";
        QTest::newRow("rewritten in place") << int(InPlace) << true << "BBB";
        QTest::newRow("rewritten in place, time put back") << int(InPlaceKeepTime) << true << "BBB";
        QTest::newRow("rewritten in place at once, time put back") << int(InPlaceKeepTime) << false << "BBB";
        QTest::newRow("replaced by another writer") << int(Replace) << true << "BBB";
        QTest::newRow("replaced by another writer at once") << int(Replace) << false << "BBB";
        QTest::newRow("written through another store") << int(OtherStore) << false << "BBB";
        QTest::newRow("written through this store") << int(ThisStore) << false << "BBB";
        QTest::newRow("removed") << int(Remove) << true << "none";
    }
    void changesAreSeenWithoutRereadingAnUnchangedFile()
    {
        QFETCH(int, change);
        QFETCH(bool, settled);
        QFETCH(QString, expected);
        // The text comes to about 1.2 MB: 6000 filler keys of roughly 200 bytes each, with the
        // probe last. Reading the whole file again therefore adds more than one file size to
        // rchar.
        auto fileWith = [](const char *value) {
            QByteArray text = "REGEDIT4\n";
            for (int i = 0; i < 6000; ++i)
                text += "\n[HKEY_CURRENT_USER\\Software\\Filler\\K" + QByteArray::number(i)
                    + "]\n\"v\"=\"" + QByteArray(150, 'x') + "\"\n";
            text += "\n[HKEY_CURRENT_USER\\Software\\Varnel\\Catalog]\n\"probe\"=\"" + QByteArray(value) + "\"\n";
            return text;
        };
        // AAA and BBB have the same length, so no change here alters the file size.
        const QString probe = QStringLiteral("probe");
        writeBytes(m_path, fileWith("AAA"));
        if (QTest::currentTestFailed())
            return;
        RegistryStore r(m_path);
        QCOMPARE(r.readString(Key, probe, QStringLiteral("none")), QStringLiteral("AAA"));
        // Settled rows wait, read once outside the measured span, then do 50 reads that together
        // must read fewer bytes than one file size. This shows that none of them read the whole
        // file again.
        if (settled) {
            QTest::qSleep(300); // older than any clock tick of a file system
            QCOMPARE(r.readString(Key, probe), QStringLiteral("AAA"));
            const qint64 before = bytesRead();
            for (int i = 0; i < 50; ++i)
                QCOMPARE(r.readString(Key, probe), QStringLiteral("AAA"));
            QVERIFY2(bytesRead() - before < QFileInfo(m_path).size(),
                     "an unchanged file was read again");
        }
        // Times are taken before the change so that InPlaceKeepTime can put them back.
        struct stat old {};
        QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &old), 0);
        switch (change) {
        case InPlace:
            writeBytes(m_path, fileWith("BBB"));
            if (QTest::currentTestFailed())
                return;
            break;
        case InPlaceKeepTime: {
            writeBytes(m_path, fileWith("BBB"));
            if (QTest::currentTestFailed())
                return;
            // Restores the old access and modification times. With the size also unchanged, size
            // and time reveal nothing, yet the new value must still be read.
            const timespec times[2] = {old.st_atim, old.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), times, 0), 0);
            break;
        }
        // QSaveFile writes a temporary file and renames it over m_path on commit, so the path then
        // names a different file.
        case Replace: {
            QSaveFile f(m_path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(fileWith("BBB"));
            QVERIFY(f.commit());
            break;
        }
        case OtherStore:
            RegistryStore(m_path).writeString(Key, probe, QStringLiteral("BBB"));
            break;
        case ThisStore:
            r.writeString(Key, probe, QStringLiteral("BBB"));
            break;
        case Remove:
            QVERIFY(QFile::remove(m_path));
            break;
        default:
            break;
        }
        // Both the long-lived store and a new one must see the change; after Remove, both return
        // the given default.
        QCOMPARE(r.readString(Key, probe, QStringLiteral("none")), expected);
        QCOMPARE(RegistryStore(m_path).readString(Key, probe, QStringLiteral("none")), expected);
    }

    // A zero-byte file, unlike one whose header is missing, reads as an empty store and accepts
    // writes.
    void emptyFileIsAnEmptyStore()
    {
        writeBytes(m_path, "");
        if (QTest::currentTestFailed())
            return;
        RegistryStore r(m_path);
        QVERIFY(!r.keyExists(Key));
        r.writeString(Key, QStringLiteral("a"), QStringLiteral("1"));
        QCOMPARE(r.readString(Key, QStringLiteral("a")), QStringLiteral("1"));
    }
};

// A custom main replaces QTEST_MAIN. With exactly the four --writer arguments, the binary runs as
// a child writer and exits before QCoreApplication or QTest start.
int main(int argc, char **argv)
{
    // "--writer FILE PREFIX COUNT": the other process of writersInOtherProcessesLoseNothing.
    if (argc == 5 && qstrcmp(argv[1], "--writer") == 0) {
        RegistryStore r(QString::fromLocal8Bit(argv[2]));
        const QString prefix = QString::fromLocal8Bit(argv[3]);
        // atoi turns COUNT into the number of strings written, each named PREFIX followed by its
        // index.
        for (int i = 0; i < atoi(argv[4]); ++i)
            r.writeString(Key, prefix + QString::number(i), QString::number(i));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestRegistry test;
    // qExec runs every private slot of TestRegistry with the command-line options Qt Test
    // understands.
    return QTest::qExec(&test, argc, argv);
}
#include "test_registry.moc"
