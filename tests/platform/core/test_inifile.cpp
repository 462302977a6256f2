/*
 * Tests IniFile and parseInt32 with Qt Test. Each test writes exact bytes to a temporary t.ini
 * through writeBytes, drives IniFile's read, write and erase calls, then compares the returned
 * values or the file's raw bytes through readBytes. Data-driven slots pair a _data function, which
 * adds columns and named rows, with a body that fetches one row per run. Every IniFile is built
 * from a path alone, and several tests rewrite the file under a live object, so they also pin down
 * that each call sees the file as it is at that moment.
 */
#include "platform/core/IniFile.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/platform/core/TestFiles.h"

using namespace platform;

namespace {
// Default passed to readString. No row expects it as real content, so getting it back means the
// key was not found. readString uses this to derive the expected valueExists result.
const QString Missing = QStringLiteral("<default>");
} // namespace

// The QTemporaryDir lives as long as the test object, so all slots and data rows share one folder;
// only the t.ini inside it is reset between them.
class TestIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    // Runs before every test function and every data row, so each one starts without t.ini, even
    // when the previous one failed midway.
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("t.ini"));
        QFile::remove(m_path);
    }

    void readString_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << QByteArray("[S]\nk=v\n") << "S" << "k" << "v";
        QTest::newRow("section and key without case") << QByteArray("[MainForm]\nCmdExit=v\n") << "mainFORM" << "cmdexit" << "v";
        QTest::newRow("blanks around key and value") << QByteArray("[S]\n  k \t=   two words  \n") << "S" << "k" << "two words";
        QTest::newRow("blanks around section name") << QByteArray("[ S ]\nk=v\n") << "S" << "k" << "v";
        QTest::newRow("split at the first =") << QByteArray("[S]\nk=a=b\n") << "S" << "k" << "a=b";
        QTest::newRow("double quotes stripped, inside kept") << QByteArray("[S]\nk=\"  x  \"\n") << "S" << "k" << "  x  ";
        QTest::newRow("single quotes stripped") << QByteArray("[S]\nk='x'\n") << "S" << "k" << "x";
        // Only the outermost matching pair goes: from ""x"" one quote is stripped from each side,
        // which leaves "x".
        QTest::newRow("only one pair of quotes") << QByteArray("[S]\nk=\"\"x\"\"\n") << "S" << "k" << "\"x\"";
        // Stripping needs the same quote character at both ends, so a double quote closed by a
        // single quote stays as written.
        QTest::newRow("mismatched quotes kept") << QByteArray("[S]\nk=\"x'\n") << "S" << "k" << "\"x'";
        QTest::newRow("a lone quote kept") << QByteArray("[S]\nk=\"\n") << "S" << "k" << "\"";
        QTest::newRow("inner quotes kept") << QByteArray("[S]\nk=a \"b\" c\n") << "S" << "k" << "a \"b\" c";
        // Keys match without case, so K repeats k and is ignored, and the first line's 1 is
        // returned.
        QTest::newRow("first duplicate key wins") << QByteArray("[S]\nk=1\nK=2\n") << "S" << "k" << "1";
        // [s] repeats [S] without case. Lookups use only the first [S] block, so its later k=2 is
        // not seen, and neither is j=3 in the next row, although it exists nowhere else.
        QTest::newRow("first duplicate section wins") << QByteArray("[S]\nk=1\n[T]\n[s]\nk=2\nj=3\n") << "S" << "k" << "1";
        QTest::newRow("key only in a repeated section") << QByteArray("[S]\nk=1\n[s]\nj=3\n") << "S" << "j" << Missing;
        QTest::newRow("empty value is not missing") << QByteArray("[S]\nk=\n") << "S" << "k" << "";
        QTest::newRow("missing key") << QByteArray("[S]\nk=v\n") << "S" << "x" << Missing;
        QTest::newRow("missing section") << QByteArray("[S]\nk=v\n") << "T" << "k" << Missing;
        // A key belongs only to the lines between its section header and the next header; here k
        // sits under [T].
        QTest::newRow("key of the next section") << QByteArray("[S]\n[T]\nk=v\n") << "S" << "k" << Missing;
        QTest::newRow("comment line") << QByteArray("[S]\n;k=v\n") << "S" << "k" << Missing;
        // Lines above the first header belong to no section and are never found.
        QTest::newRow("lines before any section") << QByteArray("k=v\n[S]\n") << "S" << "k" << Missing;
        QTest::newRow("crlf") << QByteArray("[S]\r\nk=v\r\n") << "S" << "k" << "v";
        QTest::newRow("no final line break") << QByteArray("[S]\nk=v") << "S" << "k" << "v";
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[S]\nk=v\n") << "S" << "k" << "v";
        QTest::newRow("utf-8 text") << QByteArray("[S]\nk=Привет\n") << "S" << "k" << QString::fromUtf8("Привет");
        // When the bytes are not valid UTF-8, the code page named by Charset in [General] decodes
        // the file; the row gives the expected text as UTF-8.
        QTest::newRow("not utf-8: code page of Charset")
            << QByteArray("[General]\nCharset=204\n[S]\nk=\xcf\xf0\xe8\xe2\xe5\xf2\n") << "S" << "k" << QString::fromUtf8("Привет");
        QTest::newRow("not utf-8, no Charset: windows-1252")
            << QByteArray("[S]\nk=caf\xe9\n") << "S" << "k" << QString::fromUtf8("café");
        // Where Charset is looked for: as any value is read, in the first [General] only.
        QTest::newRow("not utf-8: Charset case and blanks")
            << QByteArray("[S]\nk=\xcf\xf0\xe8\xe2\xe5\xf2\n[ general ]\n charset = '204' \n") << "S" << "k" << QString::fromUtf8("Привет");
        QTest::newRow("not utf-8: Charset of a repeated [General] ignored")
            << QByteArray("[General]\n[S]\nk=caf\xe9\n[General]\nCharset=204\n") << "S" << "k" << QString::fromUtf8("café");
        // A bare Charset line without '=' is already the first Charset entry, so the later
        // Charset=204 is ignored and the windows-1252 fallback decodes the value.
        QTest::newRow("not utf-8: the first Charset line counts")
            << QByteArray("[General]\nCharset\nCharset=204\n[S]\nk=caf\xe9\n") << "S" << "k" << QString::fromUtf8("café");
        QTest::newRow("not utf-8: Charset of another section ignored")
            << QByteArray("[S]\nCharset=204\nk=caf\xe9\n") << "S" << "k" << QString::fromUtf8("café");
    }
    // Two fresh IniFile objects read the same bytes. valueExists must agree with the lookup behind
    // readString: it is true exactly when the row expects a real value.
    void readString()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // writeBytes comes from TestFiles.h and records a test failure when it cannot write.
        // Returning right away keeps the test from asserting against a file that was never
        // written.
        writeBytes(m_path, content);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(IniFile(m_path).readString(section, key, Missing), expected);
        QCOMPARE(IniFile(m_path).valueExists(section, key), expected != Missing);
    }

    // On a path that was never created, every read falls back: readString and readInteger return
    // the given default, readSectionKeys returns an empty list and sectionExists returns false.
    void missingFile()
    {
        IniFile ini(m_dir.filePath(QStringLiteral("nothing.ini")));
        QVERIFY(!ini.fileExists());
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k"), Missing), Missing);
        QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("k"), 7), 7);
        QVERIFY(ini.readSectionKeys(QStringLiteral("S")).isEmpty());
        QVERIFY(!ini.sectionExists(QStringLiteral("S")));
    }

    // A 3000-character value comes back as its first 2047 characters, while exactly 2047
    // characters come back whole, so 2047 is the longest length returned.
    void valueCutAt2047()
    {
        const QByteArray longValue(3000, 'x');
        writeBytes(m_path, "[S]\nlong=" + longValue + "\nshort=" + QByteArray(2047, 'y') + "\n");
        if (QTest::currentTestFailed())
            return;
        const IniFile ini(m_path);
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("long")), QString(2047, QLatin1Char('x')));
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("short")).size(), 2047);
        // Quotes go before the cut: a quoted 2047-character value keeps all of it.
        writeBytes(m_path, "[S]\nq=\"" + QByteArray(2047, 'z') + "\"\n");
        if (QTest::currentTestFailed())
            return;
        // The same const object reads the rewritten file, so nothing from the first content is
        // held over.
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("q")), QString(2047, QLatin1Char('z')));
    }

    // Every row is read with default 99, so 99 in the expected column marks a rejected value:
    // anything other than optional blanks, an optional sign and decimal digits, or a number
    // outside the 32-bit int range.
    void readInteger_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << QByteArray("12") << 12;
        QTest::newRow("blanks and sign") << QByteArray("  -7 ") << -7;
        QTest::newRow("plus sign") << QByteArray("+3") << 3;
        QTest::newRow("quoted") << QByteArray("\"204\"") << 204;
        QTest::newRow("not a number") << QByteArray("abc") << 99;
        QTest::newRow("trailing garbage") << QByteArray("12abc") << 99;
        QTest::newRow("empty") << QByteArray("") << 99;
        QTest::newRow("sign only") << QByteArray("-") << 99;
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
        // Written as -2147483647 - 1 so the expression stays inside int, because 2147483648 alone
        // does not fit in an int.
        QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1);
        // One past the largest int falls back to the default instead of wrapping around.
        QTest::newRow("too large") << QByteArray("2147483648") << 99;
        QTest::newRow("far too large") << QByteArray("99999999999999999999") << 99;
    }
    void readInteger()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        writeBytes(m_path, "[S]\nn=" + value + "\n");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(IniFile(m_path).readInteger(QStringLiteral("S"), QStringLiteral("n"), 99), expected);
    }

    // The expected order follows the file. Comments and blank lines are skipped, blanks around a
    // key are trimmed, a line without '=' still names a key, and ALPHA repeats Alpha without case,
    // so only the first spelling is listed. Asking for s finds [S].
    void sectionKeysInFileOrder()
    {
        writeBytes(m_path, "[S]\nzeta=1\n; note=x\nAlpha=2\n\n  mid = 3\nALPHA=4\nbare\n[T]\nother=5\n");
        if (QTest::currentTestFailed())
            return;
        const IniFile ini(m_path);
        QCOMPARE(ini.readSectionKeys(QStringLiteral("s")),
                 (QStringList{"zeta", "Alpha", "mid", "bare"}));
        // Sections are listed in file order, in the spelling they were written with.
        QCOMPARE(ini.readSections(), (QStringList{"S", "T"}));
        QVERIFY(ini.sectionExists(QStringLiteral("t")));
    }

    // readSectionLines returns each entry line trimmed only at its ends, so it keeps the blank
    // after '=' in the first q and keeps both duplicate q lines; comment and blank lines are
    // dropped. readSectionPairs splits the same lines and trims each value.
    void sectionLinesKeepDuplicates()
    {
        writeBytes(m_path, "[Main]\nVersion=1.4.5\n[BooksDB]\nq= update A set x=1 \n;c\nq=update B set y='2'\n\n[VideoDB]\nq=x\n");
        if (QTest::currentTestFailed())
            return;
        const IniFile ini(m_path);
        QCOMPARE(ini.readSectionLines(QStringLiteral("booksdb")),
                 (QStringList{"q= update A set x=1", "q=update B set y='2'"}));
        const auto pairs = ini.readSectionPairs(QStringLiteral("BooksDB"));
        QCOMPARE(pairs.size(), 2);
        QCOMPARE(pairs[0].second, QStringLiteral("update A set x=1"));
        QCOMPARE(pairs[1].second, QStringLiteral("update B set y='2'"));
    }

    // The object is built before the file exists, then reads it around two rewrites and a removal.
    // 'one' and 'two' have the same length, so the file size alone does not show the rewrite.
    void fileChangedBetweenCalls()
    {
        const IniFile ini(m_path);
        writeBytes(m_path, "[S]\nk=one\n");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("one"));
        // Same size, written at once: must still be seen.
        writeBytes(m_path, "[S]\nk=two\n");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("two"));
        QFile::remove(m_path);
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k"), Missing), Missing);
    }

    // Writing y replaces Y in place. The file keeps the spelling Y, loses the blanks around '=',
    // and both comments stay. A new key goes right after the section's last entry, before the
    // blank line. A new section [C] is added at the end, after a blank line.
    void writeInPlace()
    {
        writeBytes(m_path, "; top comment\n[A]\nx=1\n; keep me\nY = 2\n\n[B]\nz=3\n");
        if (QTest::currentTestFailed())
            return;
        IniFile ini(m_path);
        ini.writeString(QStringLiteral("a"), QStringLiteral("y"), QStringLiteral("20"));
        QCOMPARE(readBytes(m_path), QByteArray("; top comment\n[A]\nx=1\n; keep me\nY=20\n\n[B]\nz=3\n"));
        ini.writeString(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("n"));
        QCOMPARE(readBytes(m_path), QByteArray("; top comment\n[A]\nx=1\n; keep me\nY=20\nnew=n\n\n[B]\nz=3\n"));
        ini.writeInteger(QStringLiteral("C"), QStringLiteral("w"), -5);
        QCOMPARE(readBytes(m_path), QByteArray("; top comment\n[A]\nx=1\n; keep me\nY=20\nnew=n\n\n[B]\nz=3\n\n[C]\nw=-5\n"));
        QCOMPARE(ini.readInteger(QStringLiteral("c"), QStringLiteral("W"), 0), -5);
    }

    // A file created by writeString uses LF line ends. Writing into a file that already uses CRLF
    // ends the added line with CRLF as well, even through the object that created the LF file.
    void writeKeepsCrlfAndCreatesFile()
    {
        IniFile fresh(m_path);
        fresh.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        QCOMPARE(readBytes(m_path), QByteArray("[S]\nk=v\n"));
        writeBytes(m_path, "[S]\r\nk=v\r\n");
        if (QTest::currentTestFailed())
            return;
        fresh.writeString(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("w"));
        QCOMPARE(readBytes(m_path), QByteArray("[S]\r\nk=v\r\nj=w\r\n"));
    }

    // Each value meets something readString changes: blanks at the ends, an outer pair of quotes,
    // a lone quote. Each row passes only if writeString stores the value in a form that the read
    // gives back unchanged.
    void writtenValuesReadBack_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "plain";
        QTest::newRow("blanks at the ends") << "  padded  ";
        QTest::newRow("enclosed in quotes") << "\"quoted\"";
        QTest::newRow("enclosed in single quotes") << "'single'";
        QTest::newRow("one quote") << "\"";
        QTest::newRow("equals signs") << "a=b=c";
        QTest::newRow("cyrillic") << QString::fromUtf8("Выход");
        // Empty must read back as an empty string, not as the Missing default.
        QTest::newRow("empty") << "";
    }
    void writtenValuesReadBack()
    {
        QFETCH(QString, value);
        IniFile ini(m_path);
        ini.writeString(QStringLiteral("S"), QStringLiteral("k"), value);
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k"), Missing), value);
    }

    // 80 writes land on 4 sections with 30 possible keys each, so many keys are written more than
    // once. The hash keeps only the last value, which is the one that must be read back. The
    // alphabet mixes blanks, quotes, '=', ';', brackets, a backslash, a Cyrillic letter and an
    // emoji.
    void randomValuesReadBack()
    {
        const QStringList alphabet = QString::fromUtf8("a|b| |\t|\"|'|=|;|[|]|Ж|😀|\\").split(QLatin1Char('|'));
        // The fixed seed gives the same sequence on every run, so a failure can be repeated.
        QRandomGenerator rng(42);
        auto randomText = [&](int max) {
            QString t;
            // Length runs from 0 to max alphabet entries, because bounded(max + 1) includes max.
            const int n = int(rng.bounded(max + 1));
            for (int i = 0; i < n; ++i)
                t += alphabet.at(int(rng.bounded(alphabet.size())));
            return t;
        };
        IniFile ini(m_path);
        QHash<QString, QString> expected;
        for (int i = 0; i < 80; ++i) {
            const QString section = QStringLiteral("S%1").arg(rng.bounded(4));
            const QString key = QStringLiteral("k%1").arg(rng.bounded(30));
            const QString value = randomText(12);
            ini.writeString(section, key, value);
            // Neither the section nor the key contains '/', so splitting the joined string gives
            // both back unchanged.
            expected.insert(section + QLatin1Char('/') + key, value);
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QStringList parts = it.key().split(QLatin1Char('/'));
            QCOMPARE(ini.readString(parts[0], parts[1], Missing), it.value());
        }
    }

    // A file decoded through Charset is written back in that code page: the new value is expected
    // as one byte per letter, next to the untouched old bytes.
    void codePageFileStaysInItsCodePage()
    {
        writeBytes(m_path, "[General]\nCharset=204\n[S]\nk=\xcf\xf0\xe8\xe2\xe5\xf2\n");
        if (QTest::currentTestFailed())
            return;
        IniFile ini(m_path);
        ini.writeString(QStringLiteral("S"), QStringLiteral("j"), QString::fromUtf8("Мир"));
        QCOMPARE(readBytes(m_path), QByteArray("[General]\nCharset=204\n[S]\nk=\xcf\xf0\xe8\xe2\xe5\xf2\nj=\xcc\xe8\xf0\n"));
        // A text the code page cannot hold turns the whole file into UTF-8, nothing lost.
        ini.writeString(QStringLiteral("S"), QStringLiteral("g"), QString::fromUtf8("λ"));
        // After the switch to UTF-8, the old and new values all read back as the same text.
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QString::fromUtf8("Привет"));
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("j")), QString::fromUtf8("Мир"));
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("g")), QString::fromUtf8("λ"));
    }

    // Names match without case, and a second erase of the same key or section returns false.
    // Erasing [B] removes its header, its entry and the blank line after it, so one blank line is
    // left between [A] and [C].
    void erase()
    {
        writeBytes(m_path, "[A]\nx=1\ny=2\n\n[B]\nz=3\n\n[C]\nw=4\n");
        if (QTest::currentTestFailed())
            return;
        IniFile ini(m_path);
        QVERIFY(ini.eraseKey(QStringLiteral("a"), QStringLiteral("X")));
        QVERIFY(!ini.eraseKey(QStringLiteral("A"), QStringLiteral("x")));
        QVERIFY(ini.eraseSection(QStringLiteral("b")));
        QVERIFY(!ini.eraseSection(QStringLiteral("B")));
        QCOMPARE(readBytes(m_path), QByteArray("[A]\ny=2\n\n[C]\nw=4\n"));
    }

    // Names that could not be read back are refused with IniError: a key containing '=', a section
    // containing ']', and a blank key. None of the three creates the file. A path inside a missing
    // folder also fails with IniError.
    void badNamesAndFailedWrites()
    {
        IniFile ini(m_path);
        QVERIFY_THROWS_EXCEPTION(IniError, ini.writeString(QStringLiteral("S"), QStringLiteral("a=b"), QStringLiteral("v")));
        QVERIFY_THROWS_EXCEPTION(IniError, ini.writeString(QStringLiteral("S]"), QStringLiteral("k"), QStringLiteral("v")));
        QVERIFY_THROWS_EXCEPTION(IniError, ini.writeString(QStringLiteral("S"), QStringLiteral(" "), QStringLiteral("v")));
        QVERIFY(!QFile::exists(m_path));
        IniFile nowhere(m_dir.filePath(QStringLiteral("no/such/folder/t.ini")));
        QVERIFY_THROWS_EXCEPTION(IniError, nowhere.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
        // A line break would split the value into a key of its own.
        ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("a\nb=c"));
        // The check goes through readSectionKeys, so a stray b entry would show up as a second
        // key.
        QCOMPARE(ini.readSectionKeys(QStringLiteral("S")), QStringList{QStringLiteral("k")});
    }

    // parseInt32 accepts blanks only around the number. Blanks inside it, a 0x prefix and a
    // decimal point are refused, and n is checked only after a success.
    void parseInt32Rules()
    {
        int n = 0;
        QVERIFY(parseInt32(QStringLiteral(" 42 "), n) && n == 42);
        QVERIFY(!parseInt32(QStringLiteral("4 2"), n));
        QVERIFY(!parseInt32(QStringLiteral("0x10"), n));
        QVERIFY(!parseInt32(QStringLiteral("1.5"), n));
    }
};

// QTEST_GUILESS_MAIN builds only a QCoreApplication, which is enough because no widget is used
// here.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
