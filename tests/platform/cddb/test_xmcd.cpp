/*
 * Checks parseXmcd, which turns xmcd bytes into an XmcdEntry, and buildXmcd, which writes an entry
 * back as text. Table rows cover the fields read from keyword lines: splitting DTITLE, joining
 * repeated keywords, escapes, and the UTF-8 or Latin-1 decoding. Other slots check what comes from
 * the "#" header lines, comma lists of disc ids, and hand-made entries built without comments. The
 * round-trip slots require parse, build, parse to give an equal entry, with every built line at
 * most 256 characters. They also require a second build to give the same text, first on fixed
 * inputs and then on 3000 generated ones.
 */
#include "platform/cddb/Xmcd.h"

#include <QRandomGenerator>
#include <QtTest>

using platform::XmcdEntry;

namespace {

// This entry has twelve "#" lines, and the offsets, disc length and revision read from them are
// checked in commentsOfTheStandardEntry.
const char *const Standard =
    "# xmcd\n"
    "#\n"
    "# Track frame offsets:\n"
    "#\t150\n"
    "#\t15239\n"
    "#\t29625\n"
    "#\n"
    "# Disc length: 2734 seconds\n"
    "#\n"
    "# Revision: 3\n"
    "# Submitted via: Zelbrin 1.4\n"
    "#\n"
    "DISCID=940aac0d\n"
    "DTITLE=Night Ferry / Harbour Lights\n"
    "DYEAR=1998\n"
    "DGENRE=Folk Rock\n"
    "TTITLE0=Low Tide\n"
    "TTITLE1=Salt & Rope\n"
    "TTITLE2=100% \"Sure\"_Thing\n"
    "EXTD=Recorded live.\\nSecond line\n"
    "EXTT0=\n"
    "EXTT1=with strings\n"
    "EXTT2=\n"
    "PLAYORDER=\n";

} // namespace

class TestXmcd : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QStringList>("tracks");
        QTest::addColumn<QString>("extd");

        QTest::newRow("standard") << QByteArray(Standard) << "Night Ferry" << "Harbour Lights" << "1998"
                                  << "Folk Rock" << QStringList{"Low Tide", "Salt & Rope", "100% \"Sure\"_Thing"}
                                  << "Recorded live.\nSecond line";
        QByteArray crlf(Standard);
        crlf.replace("\n", "\r\n");
        QTest::newRow("CRLF lines") << crlf << "Night Ferry" << "Harbour Lights" << "1998" << "Folk Rock"
                                    << QStringList{"Low Tide", "Salt & Rope", "100% \"Sure\"_Thing"}
                                    << "Recorded live.\nSecond line";
        // A repeated keyword appends its value with no separator: "A Very Long Band Na" + "me /
        // And Its Al" + "bum" gives the DTITLE that is then split. EXTD shows that escapes are
        // decoded only after joining: "a\" + "nb" becomes a newline escape.
        QTest::newRow("continuation lines")
            << QByteArray("DISCID=01020304\nDTITLE=A Very Long Band Na\nDTITLE=me / And Its Al\nDTITLE=bum\n"
                          "TTITLE0=Part \nTTITLE0=one\nTTITLE1=Two\nEXTD=a\\\nEXTD=nb\n")
            << "A Very Long Band Name" << "And Its Album" << "" << "" << QStringList{"Part one", "Two"}
            << "a\nb";
        QTest::newRow("only the first \" / \" splits")
            << QByteArray("DTITLE=AC / DC / Live / Tour\nTTITLE0=Guest / Song\n") << "AC" << "DC / Live / Tour"
            << "" << "" << QStringList{"Guest / Song"} << "";
        QTest::newRow("no separator: artist and title alike")
            << QByteArray("DTITLE=Self Titled\nTTITLE0=x\n") << "Self Titled" << "Self Titled" << "" << ""
            << QStringList{"x"} << "";
        QTest::newRow("a slash without blanks does not split")
            << QByteArray("DTITLE=AC/DC / Back in Black\n") << "AC/DC" << "Back in Black" << "" << ""
            << QStringList{} << "";
        // Only TTITLE2 is given, so the list still has three titles, and the first two are empty.
        QTest::newRow("missing fields and a gap in the tracks")
            << QByteArray("# xmcd\nDISCID=0200b401\nTTITLE2=Third\n") << "" << "" << "" << ""
            << QStringList{"", "", "Third"} << "";
        QTest::newRow("UTF-8") << QByteArray("DTITLE=Кино / Группа крови\nDGENRE=Рок\nTTITLE0=Звезда по имени Солнце\n")
                               << "Кино" << "Группа крови" << "" << "Рок" << QStringList{"Звезда по имени Солнце"} << "";
        QTest::newRow("Latin-1 entry")
            << QByteArray("DTITLE=Bj\xf6rk / D\xe9" "but\nTTITLE0=Human Behaviour\nTTITLE1=Cr\xe8" "me\n")
            << "Björk" << "Début" << "" << "" << QStringList{"Human Behaviour", "Crème"} << "";
        // Each byte sequence is valid UTF-8 alone except the one in "naïve". Its presence makes
        // the decoder read the whole entry as Latin-1, so the UTF-8 "é" in the title comes out as
        // two characters.
        QTest::newRow("one bad byte makes the whole entry Latin-1")
            << QByteArray("DTITLE=Caf\xc3\xa9 / X\nTTITLE0=na\xefve\n") << "CafÃ©" << "X" << "" << ""
            << QStringList{"naïve"} << "";
        QTest::newRow("escapes") << QByteArray("DTITLE=Tab\\tBand / Back\\\\slash\nTTITLE0=line\\nbreak\n")
                                 << "Tab\tBand" << "Back\\slash" << "" << "" << QStringList{"line\nbreak"} << "";
        // Keywords match in any case, lines without "=" are skipped, and the year value loses its
        // surrounding blanks. Neither TTITLEX nor TTITLE100 yields a track.
        QTest::newRow("keywords in other case, blank lines and junk")
            << QByteArray("\n\ndtitle=A / B\ngarbage line\nDYEAR= 2001 \nTTITLEX=ignored\nTTITLE100=ignored\n")
            << "A" << "B" << "2001" << "" << QStringList{} << "";
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        const XmcdEntry e = platform::parseXmcd(bytes);
        QTEST(e.artist, "artist");
        QTEST(e.title, "title");
        QTEST(e.year, "year");
        QTEST(e.genre, "genre");
        QTEST(e.trackTitles, "tracks");
        QTEST(e.extd, "extd");
        // Every row expects one EXTT slot per track title, even where the input has no EXTT lines.
        QCOMPARE(e.extt.size(), e.trackTitles.size());
    }

    void commentsOfTheStandardEntry()
    {
        const XmcdEntry e = platform::parseXmcd(QByteArray(Standard));
        QCOMPARE(e.offsets, (QList<quint32>{150, 15239, 29625}));
        QCOMPARE(e.discLength, 2734);
        QCOMPARE(e.revision, 3);
        QCOMPARE(e.discId, QStringLiteral("940aac0d"));
        QCOMPARE(e.extt, (QStringList{"", "with strings", ""}));
        QCOMPARE(e.comments.first(), QStringLiteral(" xmcd"));
        // Comment text is kept without its leading "#", and all twelve "#" lines of Standard are
        // stored.
        QCOMPARE(e.comments.size(), 12);
    }

    void severalDiscIds()
    {
        // Ids from all DISCID lines are concatenated before splitting at commas, and the empty
        // item left by the leading comma is dropped.
        const XmcdEntry e = platform::parseXmcd(QByteArray("DISCID=940aac0d,940aac0e\nDISCID=,0200b401\n"));
        QCOMPARE(e.discIds(), (QStringList{"940aac0d", "940aac0e", "0200b401"}));
    }

    // parse -> build -> parse gives the same entry, and a built entry keeps lines short.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("standard") << QByteArray(Standard);
        QTest::newRow("no comments") << QByteArray("DISCID=0200b401\nDTITLE=Solo\nTTITLE0=Only\n");
        QTest::newRow("artist only") << QByteArray("DTITLE=Band / \nTTITLE0=a\n");
        QTest::newRow("unknown keywords kept") << QByteArray("DTITLE=A / B\nDNOTE=x\nDNOTE=y\n");
        // Long values force the builder to split them into continuation lines. Escape sequences
        // and multi-byte letters placed across the split point must not be cut apart.
        QByteArray longOne = "DTITLE=" + QByteArray(300, 'a') + " / " + QByteArray(300, 'b') + "\nTTITLE0=";
        for (int i = 0; i < 200; ++i)
            longOne += "\\\\\\n\xd0\x96";  // escapes and two-byte letters across the line limit
        longOne += "\nEXTD=" + QByteArray(1000, 'e') + "\n";
        QTest::newRow("long values") << longOne;
        QTest::newRow("Latin-1") << QByteArray("DTITLE=Bj\xf6rk / D\xe9" "but\nTTITLE0=Cr\xe8" "me\n");
        QByteArray astral = "DTITLE=A / B\nTTITLE0=";
        for (int i = 0; i < 150; ++i)
            astral += "\xf0\x9f\x8e\xb5"; // a letter outside the basic plane, near every line end
        QTest::newRow("surrogate pairs") << astral + "\n";
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        const XmcdEntry first = platform::parseXmcd(bytes);
        const QString built = platform::buildXmcd(first);
        for (const QString &line : built.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 256, qPrintable(line.left(40)));
        XmcdEntry second = platform::parseXmcd(built.toUtf8());
        // A parsed built text always has a comment, because buildXmcd starts with "# xmcd". When
        // the input had none, the comments are cleared before the entries are compared.
        QVERIFY(!second.comments.isEmpty()); // an entry always starts with its "# xmcd" line
        if (first.comments.isEmpty())
            second.comments.clear();
        // The single fields are compared first so that a failure names the field; the whole ==
        // check then also covers the rest.
        QCOMPARE(second.artist, first.artist);
        QCOMPARE(second.title, first.title);
        QCOMPARE(second.trackTitles, first.trackTitles);
        QCOMPARE(second.extd, first.extd);
        QVERIFY(second == first);
        // Building again from the reparsed entry must give the same text, so a second round trip
        // changes nothing.
        QCOMPARE(platform::buildXmcd(second), built);
    }

    // Entries put together from the pieces that trouble a parser keep the round trip too.
    void roundTripOfGeneratedEntries()
    {
        static const QList<QByteArray> pieces{
            "DTITLE=", "TTITLE0=", "TTITLE7=", "EXTD=", "EXTT1=", "DYEAR=", "DGENRE=", "DISCID=", "X=",
            "PLAYORDER=", "# ", "#\t150", "# Track frame offsets:", "# Disc length: 99 seconds", " / ", "/",
            "\\", "\\n", "\\t", "\\", "\r", "\n", "\r\n", "=", " ", "a", "Zz", "\xc3\xa9", "\xe9",
            "\xd0\x96", "\xf0\x9f\x8e\xb5", QByteArray(120, 'w')};
        // The fixed seed gives the same 3000 inputs on every run, so a failure can be reproduced.
        QRandomGenerator rng(1998);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes;
            // bounded excludes its upper end, so each input has between 1 and 59 pieces.
            const int n = int(rng.bounded(1, 60));
            for (int i = 0; i < n; ++i)
                bytes += pieces.at(int(rng.bounded(int(pieces.size()))));
            const XmcdEntry first = platform::parseXmcd(bytes);
            const QString built = platform::buildXmcd(first);
            XmcdEntry second = platform::parseXmcd(built.toUtf8());
            if (first.comments.isEmpty())
                second.comments.clear();
            if (!(second == first))
                qDebug() << first.artist << second.artist << first.title << second.title << first.trackTitles
                         << second.trackTitles << first.extd << second.extd << first.extt << second.extt
                         << first.other << second.other << first.discId << second.discId << first.year << second.year
                         << first.genre << second.genre << first.offsets << second.offsets << first.playOrder << second.playOrder;
            // The failure message carries the input percent-encoded, so that "\r" and raw bytes
            // stay visible.
            QVERIFY2(second == first, bytes.toPercentEncoding().constData());
            QCOMPARE(platform::buildXmcd(second), built);
        }
    }

    void builtHeaderWithoutComments()
    {
        XmcdEntry e;
        e.offsets = {150, 20000};
        e.discLength = 400;
        e.revision = 0;
        e.discId = QStringLiteral("12345602");
        e.artist = QStringLiteral("A");
        e.title = QStringLiteral("B");
        e.trackTitles = {QStringLiteral("one"), QStringLiteral("two")};
        const QString text = platform::buildXmcd(e);
        QVERIFY(text.startsWith(QLatin1String("# xmcd\n")));
        QVERIFY(text.contains(QLatin1String("DTITLE=A / B\n")));
        // The builder writes EXTD and one EXTT line per track even when they are empty, after the
        // track titles.
        QVERIFY(text.contains(QLatin1String("TTITLE1=two\nEXTD=\nEXTT0=\nEXTT1=\n")));
        // The entry has no comments, so its offsets, length and revision can only come back
        // through a header that buildXmcd writes itself.
        const XmcdEntry back = platform::parseXmcd(text.toUtf8());
        QCOMPARE(back.offsets, e.offsets);
        QCOMPARE(back.discLength, 400);
        QCOMPARE(back.revision, 0);
        QCOMPARE(back.trackTitles, e.trackTitles);
    }
};

QTEST_GUILESS_MAIN(TestXmcd)
#include "test_xmcd.moc"
