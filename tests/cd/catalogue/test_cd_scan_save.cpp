// Storing a scanned disc into a catalogue built from the shipped schema: a new band, a band's
// song found again, an album name another band already has, a failure half-way rolled back,
// saving twice and long titles.
#include "fixtures/CdFixture.h"

#include "cd/CdScanSave.h"

using namespace disc;
using namespace cdtest;

namespace {

const QStringList kTables{"Bands", "Genres", "Albums", "Songs", "CD", "Cr_CD", "Cr_Bands", "Cr_Albums", "Cr_ABands"};

QStringList snapshot(Catalogue &c)
{
    QStringList all;
    for (const QString &t : kTables)
        all << t + QLatin1Char(':') + c.rows(QStringLiteral("select * from ") + t + QStringLiteral(" order by 1, 2")).join(QLatin1Char('|'));
    return all;
}

void save(const TScanDisc &d)
{
    TSession s;
    s.OpenAlias(kAlias);
    SaveScannedDisc(s, d);
    s.Close();
}

TScanDisc disc4(const QString &band, const QString &album, const QStringList &titles)
{
    TScanDisc d;
    d.DiscID = 4;
    d.BandText = band;
    d.GenreText = QStringLiteral("  Art rock 70s  ");
    d.AlbumText = album;
    d.CddbID = QStringLiteral("940aac0d");
    d.Title = QStringLiteral("Диск «1»");
    d.Year = QStringLiteral("1987");
    d.Time = QStringLiteral("56:35");
    int n = 0;
    for (const QString &t : titles) {
        ++n;
        d.Tracks << TScanTrack{QString::number(n), t, QStringLiteral("03:2%1").arg(n)};
    }
    return d;
}

// The disc's tracks as "number/song/band list".
QStringList tracks(Catalogue &c, int discId)
{
    return c.rows(QStringLiteral("select t.Number, s.Song, t.\"Time\", (select group_concat(b.Band, ',') from Cr_Bands l "
                                 "join Bands b on b.BandID = l.BandID where l.SongID = s.SongID) from Cr_CD t "
                                 "join Songs s on s.SongID = t.SongID where t.DiscID = %1 order by t.Number")
                      .arg(discId));
}

// Songs on no disc, of no band and on no album: nothing shows them.
int unlinkedSongs(Catalogue &c)
{
    return c.value("select count(*) from Songs where SongID not in (select SongID from Cr_CD) and SongID not in "
                   "(select SongID from Cr_Bands) and SongID not in (select SongID from Cr_Albums)")
        .toInt();
}

} // namespace

class TestCdScanSave : public QObject {
    Q_OBJECT
private slots:
    // The scan window's band and genre lists: named rows only, in dictionary order (letter case
    // aside, Ё beside Е), each with its key.
    void scanLists()
    {
        Catalogue c;
        c.seed();
        c.exec({"insert into Bands(BandID, Band) values (5, 'ёлка'), (6, 'аукцыон'), (7, null)",
                "insert into Genres(GenreID, Name) values (4, null), (5, 'jazz-rock')"});
        auto named = [](const QList<QVariantList> &rows) {
            QStringList out;
            for (const QVariantList &r : rows)
                out << r.value(1).toString() + QLatin1Char('=') + r.value(0).toString();
            return out;
        };
        c.withSession([&](TSession &s) {
            QCOMPARE(named(ScanBands(s)), (QStringList{"Beatles=2", "O'Brien; 50%_x=3", "Аквариум=4", "аукцыон=6",
                                                       "ёлка=5", "Кино=1"}));
            QCOMPARE(named(ScanGenres(s)), (QStringList{"Hip_Hop 100%=3", "Jazz=2", "jazz-rock=5", "Рок=1"}));
        });
    }

    void newBand()
    {
        Catalogue c;
        c.seed();
        const int songs = c.count(QStringLiteral("Songs"));
        save(disc4(QStringLiteral("  O'Hara 100%_x  "), QStringLiteral("Первый"), {"Один", "Два"}));
        QCOMPARE(c.rows("select Band from Bands where BandID > 4"), QStringList{"O'Hara 100%_x"});
        QCOMPARE(c.rows("select Name from Genres where GenreID > 3"), QStringList{"Art rock 70s"});
        QCOMPARE(c.count(QStringLiteral("Songs")), songs + 2);
        QCOMPARE(tracks(c, 4), (QStringList{"1/Один/03:21/O'Hara 100%_x", "2/Два/03:22/O'Hara 100%_x"}));
        QCOMPARE(c.rows("select d.Name, d.\"Year\", d.\"Time\", d.CDDBSN, g.Name from CD d join Genres g on g.GenreID = d.GenreID "
                        "where d.DiscID = 4"),
                 QStringList{"Диск «1»/1987/56:35/940aac0d/Art rock 70s"});
        QCOMPARE(c.rows("select a.Album, b.Band from Albums a join Cr_ABands l on l.AlbumID = a.AlbumID "
                        "join Bands b on b.BandID = l.BandID where a.AlbumID > 4"),
                 QStringList{"Первый/O'Hara 100%_x"});
        QCOMPARE(c.rows("select Number, \"Time\" from Cr_Albums where AlbumID > 4 order by Number"),
                 (QStringList{"1/03:21", "2/03:22"}));
        QCOMPARE(c.orphans(), 0);
    }

    // A text longer than its column is not cut: the save is refused before anything is
    // written, and every such text is named with its length and width.
    void longTextRefusedWhole()
    {
        Catalogue c;
        c.seed();
        TScanDisc d = disc4(QStringLiteral("Band"), QStringLiteral("Album"), {"Один", QString(151, QChar(u'Д'))});
        d.GenreText = QStringLiteral("  Progressive rock 70s  ");
        d.Year = QStringLiteral("19x7");
        const QList<TScanTooLong> found = ScanTextsTooLong(d);
        QStringList named;
        for (const TScanTooLong &p : found)
            named << QStringLiteral("%1%2 %3/%4").arg(p.Box).arg(p.Track).arg(p.Length).arg(p.Width);
        QCOMPARE(named, (QStringList{"lblGenre0 20/15", "lblYear0 4/0", "2 151/150"}));
        const QStringList before = c.rows("select * from CD where DiscID = 4");
        const int bands = c.count(QStringLiteral("Bands")), genres = c.count(QStringLiteral("Genres"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, save(d));
        QCOMPARE(c.rows("select * from CD where DiscID = 4"), before);
        QCOMPARE(c.count(QStringLiteral("Bands")), bands);
        QCOMPARE(c.count(QStringLiteral("Genres")), genres);
        QCOMPARE(c.count(QStringLiteral("Cr_CD where DiscID = 4")), 0);
    }

    void bandSongReusedAndAlbumOfAnotherBand()
    {
        Catalogue c;
        c.seed();
        const int songs = c.count(QStringLiteral("Songs"));
        // "Yesterday" is the Beatles' song: found; "Группа крови" belongs to another band: new.
        // "Сборник" is an album of two other bands: the Beatles get one of their own.
        save(disc4(QStringLiteral("Beatles"), QStringLiteral(" Сборник "), {"Yesterday", "Группа крови"}));
        QCOMPARE(c.count(QStringLiteral("Bands")), 4);
        QCOMPARE(c.count(QStringLiteral("Songs")), songs + 1);
        QCOMPARE(c.value("select SongID from Cr_CD where DiscID = 4 and Number = 1").toInt(), 2);
        QCOMPARE(tracks(c, 4), (QStringList{"1/Yesterday/03:21/Beatles", "2/Группа крови/03:22/Beatles"}));
        QCOMPARE(c.rows("select a.AlbumID, b.Band from Albums a join Cr_ABands l on l.AlbumID = a.AlbumID "
                        "join Bands b on b.BandID = l.BandID where a.Album = 'Сборник' order by 1, 2"),
                 (QStringList{"3/Аквариум", "3/Кино", "5/Beatles"}));
        // Saved again: the Beatles' own album is found, the tracks are replaced, nothing doubles.
        const QStringList once = snapshot(c);
        save(disc4(QStringLiteral("Beatles"), QStringLiteral("Сборник"), {"Yesterday", "Группа крови"}));
        QCOMPARE(snapshot(c), once);
        QCOMPARE(c.orphans(), 0);
    }

    void saveTwiceReplacesTracks_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("short") << QStringLiteral("Песня");
        // A longer one is refused whole (longTextRefusedWhole).
        QTest::newRow("as long as the column") << QString(150, QChar(u'Ж'));
        QTest::newRow("blanks around") << QStringLiteral("   Let's go 50%_   ");
    }
    void saveTwiceReplacesTracks()
    {
        QFETCH(QString, title);
        Catalogue c;
        c.seed();
        save(disc4(QStringLiteral("Кино"), QString(), {title, "Второй"}));
        const QStringList once = snapshot(c);
        QCOMPARE(c.value("select count(*) from Cr_CD where DiscID = 4").toInt(), 2);
        QCOMPARE(c.value("select Song from Songs s join Cr_CD t on t.SongID = s.SongID where t.DiscID = 4 and t.Number = 1")
                     .toString(),
                 title.trimmed());
        save(disc4(QStringLiteral("Кино"), QString(), {title, "Второй"}));
        QCOMPARE(snapshot(c), once);
        // Fewer tracks the second time: the old rows all go.
        save(disc4(QStringLiteral("Кино"), QString(), {title}));
        QCOMPARE(c.value("select count(*) from Cr_CD where DiscID = 4").toInt(), 1);
        // Other discs keep their tracks.
        QCOMPARE(c.value("select count(*) from Cr_CD where DiscID = 1").toInt(), 2);
    }

    // A scan saved without a band (the usual case when nothing was looked up) keeps the disc's own
    // songs: saved again they are found again, a band typed later adopts them, and a song the disc
    // no longer has is not left behind unlinked. No band with an empty name is made up.
    void emptyBandKeepsDiscSongs_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("album");
        QTest::newRow("no band, no album") << QString() << QString();
        QTest::newRow("blank band") << QStringLiteral("   ") << QString();
        QTest::newRow("no band, an album") << QString() << QStringLiteral("Без группы");
    }
    void emptyBandKeepsDiscSongs()
    {
        QFETCH(QString, band);
        QFETCH(QString, album);
        Catalogue c;
        c.seed();
        const int songs = c.count(QStringLiteral("Songs"));
        const int bands = c.count(QStringLiteral("Bands"));
        const int albums = c.count(QStringLiteral("Albums"));
        const QStringList titles{"Track 1", "Track 2", "Track 3"};
        save(disc4(band, album, titles));
        QCOMPARE(c.count(QStringLiteral("Songs")), songs + 3);
        const QStringList once = snapshot(c);
        save(disc4(band, album, titles));
        QCOMPARE(snapshot(c), once);
        QCOMPARE(c.count(QStringLiteral("Bands")), bands);
        QCOMPARE(c.count(QStringLiteral("Albums")), albums + (album.isEmpty() ? 0 : 1));
        QCOMPARE(tracks(c, 4), (QStringList{"1/Track 1/03:21/-", "2/Track 2/03:22/-", "3/Track 3/03:23/-"}));

        // A title changed before the next save: that track gets a new song, the old one goes.
        save(disc4(band, album, {"Track 1", "Вторая", "Track 3"}));
        QCOMPARE(c.count(QStringLiteral("Songs")), songs + 3);
        QCOMPARE(unlinkedSongs(c), 0);

        // The band typed later: the disc's songs become the band's, none is added.
        save(disc4(QStringLiteral("Кино"), album, {"Track 1", "Вторая", "Track 3"}));
        QCOMPARE(c.count(QStringLiteral("Songs")), songs + 3);
        QCOMPARE(tracks(c, 4), (QStringList{"1/Track 1/03:21/Кино", "2/Вторая/03:22/Кино", "3/Track 3/03:23/Кино"}));
        QCOMPARE(unlinkedSongs(c), 0);
        QCOMPARE(c.orphans(), 0);
    }

    // Two tracks of the same title on a disc without a band stay two songs.
    void emptyBandSameTitleTwice()
    {
        Catalogue c;
        c.seed();
        const int songs = c.count(QStringLiteral("Songs"));
        save(disc4(QString(), QString(), {"Intro", "Intro"}));
        save(disc4(QString(), QString(), {"Intro", "Intro"}));
        QCOMPARE(c.count(QStringLiteral("Songs")), songs + 2);
        QCOMPARE(c.value("select count(distinct SongID) from Cr_CD where DiscID = 4").toInt(), 2);
        QCOMPARE(unlinkedSongs(c), 0);
    }

    void chosenKeysWin()
    {
        Catalogue c;
        c.seed();
        TScanDisc d = disc4(QStringLiteral("ignored"), QString(), {"Общая песня"});
        d.BandID = 4;
        d.GenreID = 2;
        save(d);
        QCOMPARE(c.count(QStringLiteral("Bands")), 4);
        QCOMPARE(c.count(QStringLiteral("Genres")), 3);
        QCOMPARE(c.value("select GenreID from CD where DiscID = 4").toInt(), 2);
        QCOMPARE(c.value("select SongID from Cr_CD where DiscID = 4").toInt(), 4);
    }

    void failureRollsBack_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("third track") << QStringLiteral(
            "create trigger fail before insert on Cr_CD when new.Number = 3 begin select raise(abort, 'forced'); end");
        QTest::newRow("link row") << QStringLiteral(
            "create trigger fail before insert on Cr_Bands begin select raise(abort, 'forced'); end");
        QTest::newRow("disc row") << QStringLiteral(
            "create trigger fail before update on CD begin select raise(abort, 'forced'); end");
    }
    void failureRollsBack()
    {
        QFETCH(QString, trigger);
        Catalogue c;
        c.seed();
        save(disc4(QStringLiteral("Аквариум"), QStringLiteral("Старый"), {"А", "Б"}));
        const QStringList before = snapshot(c);
        c.exec({trigger});
        bool thrown = false;
        try {
            save(disc4(QStringLiteral("New band"), QStringLiteral("New album"), {"X", "Y", "Z"}));
        } catch (const EDatabaseError &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(snapshot(c), before);
    }
};

QTEST_MAIN(TestCdScanSave)
#include "test_cd_scan_save.moc"
