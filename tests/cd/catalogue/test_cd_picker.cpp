// The song picker and the album editor on a small catalogue: adding bands, songs and albums,
// choosing songs and albums for a disc or an album, the disc's name, the typed filter, band
// names with quotes, and the song list put back under the track list on every way out.
#include "fixtures/CdFixture.h"

#include "cd/CdLogic.h"
#include "cd/UCD.h"
#include "cd/UEdAlbumForm.h"
#include "cd/UNewUnit.h"
#include "kit/editors/PictureBox.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

using namespace disc;
using namespace cdtest;

namespace {

// The main window open and the disc editor's view of one disc: the disc current, its tracks
// listed.
TCDForm *openOnDisc(Catalogue &c, qint64 disc)
{
    openOn(c, disc);
    // The add-name question is a window of its own: the cases that want it answer it.
    G().Settings.AddQuery = false;
    // The form is the parent each picker and album editor in this file is built on.
    return G().CDForm;
}

// Fails with the name if no list entry matches it exactly. Otherwise the entry is made current and
// the click handler is run directly, as a user's click would run it.
void chooseBand(TNewUnitForm &p, const QString &name)
{
    const auto found = p.lstAuthors->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    p.lstAuthors->setCurrentItem(found.first());
    // The handler is what loads the chosen band's titles and sets CurBandID.
    p.lstAuthorsClick();
}

// Reads the Name of every row by index, so the picker's cursor is not moved.
QStringList titles(TNewUnitForm &p)
{
    QStringList out;
    for (int r = 0; r < p.TMPQuery->RecordCount(); ++r)
        out << p.TMPQuery->valueAt(r, p.TMPQuery->FieldByName(QStringLiteral("Name"))).toString();
    return out;
}

// Sends one key press, with its text, straight to the widget, as typing into the grid would.
void keyText(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &e);
}

bool songsFollowTracks()
{
    TCDDM *dm = G().CDDM;
    // The song table is driven by the track list only while its master is dsCont; the picker takes
    // it off while open.
    return dm->tblSongs->MasterSource() == dm->dsCont;
}

// Fails on any Cyrillic in the window title, labels, buttons, tab captions, tooltips or grid
// headers. Line edits and lists are skipped because they show catalogue data, which holds Cyrillic
// names.
void checkEnglish(QWidget *top)
{
    QVERIFY2(!hasCyrillic(top->windowTitle()), qPrintable(top->windowTitle()));
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QListWidget *>(w))
            continue; // data
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                text += t->tabText(i);
        text += w->toolTip();
        QVERIFY2(!hasCyrillic(text), qPrintable(w->objectName() + QStringLiteral(": ") + text));
    }
    // Grid headers are read from the model, since they are not child widgets.
    for (auto *g : top->findChildren<platform::widgets::TDBGrid *>())
        for (int col = 0; col < g->ColumnCount(); ++col)
            QVERIFY(!hasCyrillic(g->model()->headerData(col, Qt::Horizontal).toString()));
}

} // namespace

class TestCdPicker : public QObject {
    Q_OBJECT
private slots:
    // Opening the picker takes the song table off the track list. It chooses the band given in
    // PickerBandID, lists bands in dictionary order, and shows songs in entry order on one tab and
    // albums on the other.
    void opensOnBandAndTabs()
    {
        Catalogue c;
        TCDForm *f = openOnDisc(c, 1);
        c.exec({"insert into Bands(BandID, Band) values (10, 'Ёлка'), (11, 'Жуки'), (12, 'ежи')"});
        // Band 2 is Beatles, the band expected to be chosen and stored in CurBandID.
        G().PickerBandID = 2;
        TNewUnitForm p(f);
        QVERIFY(!songsFollowTracks());
        // In dictionary order: case ignored, Ё beside Е.
        QStringList bands;
        for (int i = 0; i < p.lstAuthors->count(); ++i)
            bands << p.lstAuthors->item(i)->text();
        // Latin names come first. Ё sorts as Е, so "ежи" (е, ж) comes before "Ёлка" (е, л), and
        // the lowercase "ежи" sits among capitals.
        QCOMPARE(bands, (QStringList{"Beatles", "O'Brien; 50%_x", "Аквариум", "ежи", "Ёлка", "Жуки", "Кино"}));
        QCOMPARE(p.lstAuthors->currentItem()->text(), QStringLiteral("Beatles"));
        QCOMPARE(G().CurBandID, 2);
        // Songs in the order they were entered.
        QCOMPARE(titles(p), (QStringList{"Yesterday", "Let It Be"}));
        // Tab 1 lists the band's albums.
        p.TabControl1->setCurrentIndex(1);
        QCOMPARE(titles(p), QStringList{"Let It Be"});
        // A band no longer there: none chosen, the first one's list shows.
        G().PickerBandID = 99;
        TNewUnitForm q(f);
        QCOMPARE(q.lstAuthors->currentRow(), 0);
        QVERIFY(q.TypedFilter().isEmpty());
        QCOMPARE(q.Label3->text(), QString());
        checkEnglish(&q);
    }

    void bandNamesWithQuotes_data()
    {
        QTest::addColumn<QString>("band");
        QTest::newRow("apostrophe, %, _") << QStringLiteral("It's 100%_ok");
        QTest::newRow("double quotes") << QStringLiteral("The \"Band\"");
        QTest::newRow("Cyrillic with Ё") << QStringLiteral("Ёлка \"Ё\" 'н'");
        // A name that is only '%' must not match every band when the new band is chosen.
        QTest::newRow("a LIKE pattern") << QStringLiteral("%");
    }
    void bandNamesWithQuotes()
    {
        QFETCH(QString, band);
        Catalogue c;
        TCDForm *f = openOnDisc(c, 4);
        TNewUnitForm p(f);
        p.eName->setText(band);
        QVERIFY(p.cmdAddAuthor->isEnabled());
        // After adding, the name field is cleared and the band gets an id past the four seeded
        // bands.
        p.cmdAddAuthor->click();
        QVERIFY(p.eName->text().isEmpty());
        const qint64 id = c.value("select BandID from Bands where Band = ?", {band}).toLongLong();
        QVERIFY(id > 4);
        // Added to the list, not chosen.
        QCOMPARE(p.lstAuthors->currentItem()->text(), QStringLiteral("Beatles"));
        chooseBand(p, band);
        QCOMPARE(G().CurBandID, id);
        QVERIFY(titles(p).isEmpty());
        p.eName->setText(QStringLiteral("Песня 'one' \"two\" 50%_"));
        p.cmdAddTitle->click();
        QCOMPARE(titles(p), QStringList{QStringLiteral("Песня 'one' \"two\" 50%_")});
        QCOMPARE(c.value("select count(*) from Cr_Bands where BandID = ?", {id}).toInt(), 1);
        // The existing band with a quote and a pattern lists its own song only.
        chooseBand(p, QStringLiteral("O'Brien; 50%_x"));
        QCOMPARE(titles(p), QStringList{QStringLiteral("100% O'Brien_song")});
        QVERIFY(c.ui.messages().isEmpty());
    }

    // The new band's list entry is the row written, whatever record the band table's cursor
    // stands on afterwards. A name longer than the band's field is refused, not cut.
    void addedBandIsTheRowWritten()
    {
        // The band table is filtered to band 2, so its cursor cannot stand on a new row. The list
        // entry must then come from the row written, not from that cursor.
        Catalogue c;
        TCDForm *f = openOnDisc(c, 4);
        TTable *bands = G().CDDM->tblBands;
        bands->Filter = QStringLiteral("BandID = 2");
        bands->Filtered = true;
        TNewUnitForm p(f);
        const QString name = QStringLiteral("Очень длинное название группы 'с кавычками' и 50%_ знаков подряд");
        // Checks that the full name is longer than 50 characters, the band field's limit that the
        // message names.
        QVERIFY(name.size() > 50);
        const int before = c.count(QStringLiteral("Bands"));
        p.eName->setText(name);
        // The long name adds no band and shows one message naming 50, and the text stays in the
        // field so it can be shortened.
        p.cmdAddAuthor->click();
        QCOMPARE(c.count(QStringLiteral("Bands")), before);
        QCOMPARE(c.ui.messages().size(), 1);
        QVERIFY2(c.ui.messages().first().contains(QStringLiteral("50")), qPrintable(c.ui.messages().first()));
        QCOMPARE(p.eName->text(), name);
        // Requests are cleared so the final check counts only messages raised from here on.
        c.ui.requests.clear();
        p.eName->setText(name.left(50));
        p.cmdAddAuthor->click();
        // The table filter is lifted so later steps see every band; the new id is read by SQL as
        // the largest BandID.
        bands->Filtered = false;
        const QVariant id = c.value("select max(BandID) from Bands");
        QCOMPARE(c.value("select Band from Bands where BandID = ?", {id}).toString(), name.left(50));
        // Exactly one entry carries the name, so the add did not list it twice.
        const auto found = p.lstAuthors->findItems(name.left(50), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // The same name again (in other letters' case) chooses that band, nothing is added.
        const int bandCount = c.count(QStringLiteral("Bands"));
        // The same name in upper case matches the existing band regardless of letter case: no row
        // is added, that entry becomes current, and the field is cleared.
        p.eName->setText(name.left(50).toUpper());
        p.cmdAddAuthor->click();
        QCOMPARE(c.count(QStringLiteral("Bands")), bandCount);
        QCOMPARE(p.lstAuthors->currentItem(), found.first());
        QVERIFY(p.eName->text().isEmpty());
        chooseBand(p, name.left(50));
        QCOMPARE(G().CurBandID, id.toLongLong());
        QVERIFY(titles(p).isEmpty());
        QVERIFY(c.ui.messages().isEmpty());
    }

    // Tab 0 adds songs and tab 1 adds albums. A title differing only in letter case from one of
    // the chosen band's titles is not added.
    void addTitle_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("added");
        QTest::newRow("song in another letter case") << 0 << QStringLiteral("YESTERDAY") << false;
        QTest::newRow("album in another letter case") << 1 << QStringLiteral("let it be") << false;
        QTest::newRow("new song") << 0 << QStringLiteral("Help!") << true;
        QTest::newRow("new album") << 1 << QStringLiteral("Help!") << true;
        // "Группа крови" belongs to another band, so Beatles gets its own song of that name.
        QTest::newRow("another band's song") << 0 << QStringLiteral("Группа крови") << true;
    }
    // Whether or not a title was added, the field is cleared. Songs plus albums and the two link
    // tables rise together by one only when it was.
    void addTitle()
    {
        QFETCH(int, tab);
        QFETCH(QString, text);
        QFETCH(bool, added);
        Catalogue c;
        TCDForm *f = openOnDisc(c, 4);
        G().PickerBandID = 2;
        TNewUnitForm p(f);
        p.TabControl1->setCurrentIndex(tab);
        // Sums over both kinds let one assertion cover either tab.
        const int songs = c.count("Songs"), albums = c.count("Albums"), links = c.count("Cr_Bands") + c.count("Cr_ABands");
        const int listed = p.TMPQuery->RecordCount();
        p.eName->setText(text);
        p.cmdAddTitleClick();
        QVERIFY(p.eName->text().isEmpty());
        QCOMPARE(c.count("Songs") + c.count("Albums"), songs + albums + (added ? 1 : 0));
        QCOMPARE(c.count("Cr_Bands") + c.count("Cr_ABands"), links + (added ? 1 : 0));
        QCOMPARE(p.TMPQuery->RecordCount(), listed + (added ? 1 : 0));
        if (added) {
            // The list stands on the new title, linked to the band.
            QCOMPARE(p.TMPQuery->FieldValue(QStringLiteral("Name")).toString(), text);
            const QVariant id = p.TMPQuery->FieldValue(QStringLiteral("ID"));
            // The band link is in Cr_Bands for a song and in Cr_ABands for an album.
            const QString link = tab == 0 ? QStringLiteral("select BandID from Cr_Bands where SongID = ?")
                                          : QStringLiteral("select BandID from Cr_ABands where AlbumID = ?");
            QCOMPARE(c.value(link, {id}).toInt(), 2);
        }
        QCOMPARE(c.orphans(), 0);
    }

    // A title added while a typed filter hides it: the filter goes, the new title is current
    // and Select puts that one on the disc.
    void addTitleUnderTypedFilter()
    {
        // Typing "L" narrows band 2's list to Let It Be.
        Catalogue c;
        TCDForm *f = openOnDisc(c, 1);
        G().PickerBandID = 2;
        TNewUnitForm p(f);
        p.dbTitles->setCurrentIndex(p.dbTitles->model()->index(0, 0));
        keyText(p.dbTitles, Qt::Key_L, QStringLiteral("L"));
        QCOMPARE(titles(p), QStringList{"Let It Be"});
        p.eName->setText(QStringLiteral("Michelle 'live' 100%_"));
        // "Michelle…" does not start with "L", so adding it drops the typed filter and leaves the
        // cursor on the new song.
        p.cmdAddTitleClick();
        QCOMPARE(p.Label3->text(), QString()); // no filter typed
        QVERIFY(p.TypedFilter().isEmpty());
        QCOMPARE(p.TMPQuery->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Michelle 'live' 100%_"));
        const QVariant id = c.value("select SongID from Songs where Song = ?", {QStringLiteral("Michelle 'live' 100%_")});
        p.cmdSelectClick();
        QCOMPARE(p.result(), int(QDialog::Accepted));
        QCOMPARE(c.value("select count(*) from Cr_CD where DiscID = 1 and SongID = ?", {id}).toInt(), 1);
        QCOMPARE(p.ChosenSongID().toLongLong(), id.toLongLong());
        // A title the filter still shows keeps the filter.
        TNewUnitForm q(f);
        q.dbTitles->setCurrentIndex(q.dbTitles->model()->index(0, 0));
        keyText(q.dbTitles, Qt::Key_M, QStringLiteral("M"));
        q.eName->setText(QStringLiteral("Maggie Mae"));
        // "Maggie Mae" starts with the typed "M", so the filter stays and its label still reads
        // "<M>".
        q.cmdAddTitleClick();
        QCOMPARE(q.Label3->text(), QStringLiteral("<M>"));
        QCOMPARE(q.TMPQuery->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Maggie Mae"));
    }

    // The trigger refuses the band link. The song written first must be undone with it, and the
    // user sees one request carrying the database's message.
    void addTitleRollsBackWhole()
    {
        Catalogue c;
        TCDForm *f = openOnDisc(c, 4);
        G().PickerBandID = 2;
        TNewUnitForm p(f);
        // The band link cannot be written: the song must not stay behind alone.
        c.exec({"create trigger no_link before insert on Cr_Bands begin select raise(abort, 'link refused'); end"});
        const int songs = c.count("Songs");
        p.eName->setText(QStringLiteral("Half"));
        p.cmdAddTitle->click();
        QCOMPARE(c.count("Songs"), songs);
        QCOMPARE(c.ui.requests.size(), 1);
        QVERIFY(c.ui.requests.first().text.contains(QStringLiteral("link refused")));
    }

    // Selecting a song either adds a track without number, side or time, or, when the disc already
    // has the song, shows the message and adds nothing.
    void selectSong_data()
    {
        QTest::addColumn<qint64>("disc");
        QTest::addColumn<qint64>("song");
        QTest::addColumn<bool>("added");
        QTest::newRow("new on the disc") << qint64(1) << qint64(3) << true;
        QTest::newRow("already on the disc") << qint64(2) << qint64(3) << false;
    }
    void selectSong()
    {
        QFETCH(qint64, disc);
        QFETCH(qint64, song);
        QFETCH(bool, added);
        Catalogue c;
        TCDForm *f = openOnDisc(c, disc);
        TCDDM *dm = G().CDDM;
        G().PickerBandID = 2;
        const int tracks = c.count("Cr_CD");
        TNewUnitForm p(f);
        // The picker's list holds band 2's songs; song 3 is picked by id.
        QVERIFY(p.TMPQuery->Locate(QStringLiteral("ID"), song));
        p.cmdSelectClick();
        QCOMPARE(p.result(), int(QDialog::Accepted));
        QCOMPARE(c.count("Cr_CD"), tracks + (added ? 1 : 0));
        if (added) {
            // Each of Number, Side and Time comes back as '-', so none was filled in.
            QCOMPARE(c.rows(QStringLiteral("select Number, Side, \"Time\" from Cr_CD where DiscID = %1 and SongID = %2").arg(disc).arg(song)),
                     QStringList{"-/-/-"});
            QVERIFY(c.ui.messages().isEmpty());
        } else {
            QCOMPARE(c.ui.requests.size(), 1);
            QCOMPARE(c.ui.requests.first().text, QStringLiteral("The disc already holds this song."));
            QCOMPARE(c.ui.requests.first().title, QStringLiteral("Adding a song"));
        }
        // The track list stands on the song chosen, for the song editor that follows.
        QCOMPARE(dm->qContents->FieldValue(QStringLiteral("SongID")).toLongLong(), song);
        QCOMPARE(dm->qContents->FieldValue(QStringLiteral("DiscID")).toLongLong(), disc);
        QVERIFY(songsFollowTracks());
    }

    // Album 5 holds song 2 (number 1), song 8 (number 2), song 3 (number 3) and song 7 (no
    // number). Disc 2 already has songs 2, 3 and 5.
    void selectAlbumAddsMissingSongsInAlbumOrder()
    {
        Catalogue c;
        TCDForm *f = openOnDisc(c, 2);
        TCDDM *dm = G().CDDM;
        c.exec({"insert into Songs(SongID, Song) values (7, 'Come Together'), (8, 'Something')",
                "insert into Cr_Bands(SongID, BandID) values (7, 2), (8, 2)",
                "insert into Albums(AlbumID, Album) values (5, 'Mix')",
                "insert into Cr_ABands(BandID, AlbumID) values (2, 5)",
                "insert into Cr_Albums(SongID, AlbumID, BandID, Number) values (8, 5, 2, 2), (7, 5, 2, null),"
                " (2, 5, 2, 1), (3, 5, 2, 3)"});
        G().PickerBandID = 2;
        TNewUnitForm p(f);
        p.TabControl1->setCurrentIndex(1);
        QVERIFY(p.TMPQuery->Locate(QStringLiteral("ID"), 5));
        p.cmdSelectClick();
        QCOMPARE(p.result(), int(QDialog::Accepted));
        // Songs 2 and 3 were there; 8 (number 2) comes before 7 (no number); no numbers given.
        QCOMPARE(c.rows("select SongID, Number from Cr_CD where DiscID = 2 order by rowid"),
                 (QStringList{"2/1", "3/2", "5/3", "8/-", "7/-"}));
        // The track list goes to song 7, the last song added.
        QCOMPARE(dm->qContents->FieldValue(QStringLiteral("SongID")).toInt(), 7);
        QVERIFY(c.ui.messages().isEmpty());
        // Again: nothing more.
        TNewUnitForm q(f);
        q.TabControl1->setCurrentIndex(1);
        QVERIFY(q.TMPQuery->Locate(QStringLiteral("ID"), 5));
        q.cmdSelectClick();
        // The count is given a where clause along with the table name.
        QCOMPARE(c.count("Cr_CD where DiscID = 2"), 5);
    }

    // An album put on a disc: the songs the disc lacks, each once, in the album's order, all or
    // none; the album's last song is the one the track list goes to.
    void albumOnDisc_data()
    {
        // 'last' is the song the call returns; a null value means none.
        QTest::addColumn<qint64>("album");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QStringList>("tracks");
        QTest::addColumn<QVariant>("last");
        // Song 4 is linked to album 3 under two bands but still goes on the disc once, before song
        // 5, and song 5 is returned.
        QTest::newRow("song listed under two bands") << qint64(3) << false << QStringList{"4", "5"} << QVariant(5);
        // An album with no songs adds nothing and returns null.
        QTest::newRow("album without songs") << qint64(6) << false << QStringList{} << QVariant();
        // Song 5's insert fails, so song 4's track, written before it, is undone as well.
        QTest::newRow("second insert refused") << qint64(3) << true << QStringList{} << QVariant();
    }
    void albumOnDisc()
    {
        QFETCH(qint64, album);
        QFETCH(bool, refuse);
        QFETCH(QStringList, tracks);
        QFETCH(QVariant, last);
        Catalogue c;
        c.seed();
        // The seed is extended with the empty album 6 and a second band link of song 4 on album 3.
        c.exec({"insert into Albums(AlbumID, Album) values (6, 'Пусто')",
                "insert into Cr_Albums(SongID, AlbumID, BandID, Number) values (4, 3, 4, 1)"});
        if (refuse)
            c.exec({"create trigger no_five before insert on Cr_CD when new.SongID = 5 "
                    "begin select raise(abort, 'refused'); end"});
        QVariant got;
        // AddAlbumToDisc is called directly on a session, without the picker.
        c.withSession([&](TSession &s) {
            if (refuse)
                QVERIFY_THROWS_EXCEPTION(EDatabaseError, disc::AddAlbumToDisc(s, 4, album));
            else
                got = disc::AddAlbumToDisc(s, 4, album);
        });
        QCOMPARE(c.rows("select SongID from Cr_CD where DiscID = 4 order by rowid"), tracks);
        QCOMPARE(got.isNull(), last.isNull());
        if (!last.isNull())
            QCOMPARE(got.toLongLong(), last.toLongLong());
    }

    // Picking song 2, Yesterday, for a disc. An empty name is replaced by the song name at once
    // when AddEmpty is set; otherwise the user is asked first. A name that is set gets "/" plus
    // the song name appended after a yes, unless AddQuery is off.
    void discName_data()
    {
        QTest::addColumn<qint64>("disc");
        QTest::addColumn<bool>("addEmpty");
        QTest::addColumn<bool>("addQuery");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");   // the disc's name before; empty: the made-up one
        QTest::addColumn<QString>("message"); // what the user is told; empty: nothing
        // 90 + 1 + 9 = 100 characters fit; with one more letter the total is 101.
        const QString long90 = QString(90, QChar(u'Ж'));
        QTest::newRow("empty, AddEmpty") << qint64(5) << true << true << false << 0 << "Yesterday" << "" << "";
        QTest::newRow("empty, no AddEmpty, yes") << qint64(5) << false << true << true << 1 << "Yesterday" << "" << "";
        QTest::newRow("named, yes") << qint64(4) << true << true << true << 1 << "Пустой/Yesterday" << "" << "";
        QTest::newRow("named, no") << qint64(4) << true << true << false << 1 << "Пустой" << "" << "";
        // With AddQuery off, nothing is asked and the name stays as it was, whatever the answer
        // would be.
        QTest::newRow("named, never ask") << qint64(4) << true << false << true << 0 << "Пустой" << "" << "";
        // 90 + "/" + 9 fits the 100 characters of the name; 91 + 1 + 9 does not: nothing is
        // asked, the name stays whole and the user is told.
        QTest::newRow("just fits") << qint64(4) << true << true << true << 1 << long90 + "/Yesterday" << long90 << "";
        QTest::newRow("would not fit") << qint64(4) << true << true << true << 0 << long90 + "Ж" << long90 + "Ж"
                                       << "The name with \"Yesterday\" added would be 101 characters long; it holds 100. "
                                          "It is left as it was.";
        // A song the disc has already is refused before the name changes.
        QTest::newRow("song on the disc already") << qint64(2) << true << true << true << 0 << "Abbey Road" << ""
                                                  << "The disc already holds this song.";
    }
    // The name question is replaced by a counter that returns the row's answer, so no dialog opens
    // and the number of times it was asked can be checked.
    void discName()
    {
        QFETCH(qint64, disc);
        QFETCH(bool, addEmpty);
        QFETCH(bool, addQuery);
        QFETCH(bool, answer);
        QFETCH(int, asked);
        QFETCH(QString, name);
        QFETCH(QString, start);
        QFETCH(QString, message);
        Catalogue c;
        TCDForm *f = openOnDisc(c, disc);
        if (!start.isEmpty()) {
            // The start name is written by SQL and the disc table refreshed, so the picker sees
            // it.
            c.exec({QStringLiteral("update CD set Name = '%1' where DiscID = %2").arg(start).arg(disc)});
            G().CDDM->tblDisc->Refresh();
        }
        G().Settings.AddEmpty = addEmpty;
        G().Settings.AddQuery = addQuery;
        G().PickerBandID = 2;
        TNewUnitForm p(f);
        int questions = 0;
        // Counts each time the picker asks about the name.
        p.AskAddName = [&] {
            ++questions;
            return answer;
        };
        const int tracks = c.count(QStringLiteral("Cr_CD"));
        c.ui.requests.clear();
        // Song 2 is Yesterday, the title every row expects.
        QVERIFY(p.TMPQuery->Locate(QStringLiteral("ID"), 2));
        p.cmdSelectClick();
        QCOMPARE(questions, asked);
        QCOMPARE(c.value("select Name from CD where DiscID = ?", {disc}).toString(), name);
        // The disc table is back in browse state, whether the name was changed or left alone.
        QCOMPARE(G().CDDM->tblDisc->State(), platform::db::dsBrowse);
        QCOMPARE(c.ui.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // The song goes on the disc unless it is there already.
        QCOMPARE(c.count(QStringLiteral("Cr_CD")), disc == 2 ? tracks : tracks + 1);
    }

    void typedFilter()
    {
        Catalogue c;
        TCDForm *f = openOnDisc(c, 4);
        // Band 4 gets six more songs; with the two it had, the list holds 8 rows.
        c.exec({"insert into Songs(SongID, Song) values (20, 'ab''c'), (21, 'ab%d'), (22, 'a_b'), (23, 'abx'), (24, 'Abz'),"
                " (25, 'axb')",
                "insert into Cr_Bands(SongID, BandID) values (20, 4), (21, 4), (22, 4), (23, 4), (24, 4), (25, 4)"});
        G().PickerBandID = 4;
        TNewUnitForm p(f);
        QCOMPARE(p.TMPQuery->RecordCount(), 8);
        p.dbTitles->setCurrentIndex(p.dbTitles->model()->index(0, 0));
        // Typing "a" and then "b" keeps titles starting with "ab" in any letter case: "a_b" and
        // "axb" drop out.
        keyText(p.dbTitles, Qt::Key_A, QStringLiteral("a"));
        keyText(p.dbTitles, Qt::Key_B, QStringLiteral("b"));
        // Letter case does not matter.
        QCOMPARE(titles(p), (QStringList{"ab'c", "ab%d", "abx", "Abz"}));
        QCOMPARE(p.Label3->text(), QStringLiteral("<ab>"));
        QCOMPARE(G().TypedFilter, QStringLiteral("ab"));
        // Quotes, % and _ are plain characters.
        keyText(p.dbTitles, Qt::Key_Percent, QStringLiteral("%"));
        QCOMPARE(titles(p), QStringList{"ab%d"});
        // Backspace takes back one character, giving "ab", then the quote narrows it to "ab'c".
        keyText(p.dbTitles, Qt::Key_Backspace);
        keyText(p.dbTitles, Qt::Key_Apostrophe, QStringLiteral("'"));
        QCOMPARE(titles(p), QStringList{"ab'c"});
        // Delete clears the whole filter at once: all 8 rows return.
        keyText(p.dbTitles, Qt::Key_Delete);
        QCOMPARE(p.Label3->text(), QString()); // no filter typed
        QCOMPARE(p.TMPQuery->RecordCount(), 8);
        keyText(p.dbTitles, Qt::Key_A, QStringLiteral("a"));
        keyText(p.dbTitles, Qt::Key_Underscore, QStringLiteral("_"));
        QCOMPARE(titles(p), QStringList{"a_b"});
        // Two backspaces empty "a_", which is the same as no filter.
        keyText(p.dbTitles, Qt::Key_Backspace);
        keyText(p.dbTitles, Qt::Key_Backspace);
        QCOMPARE(p.Label3->text(), QString()); // no filter typed
        QCOMPARE(p.TMPQuery->RecordCount(), 8);
        // A filter typed in another column is dropped when typing starts here.
        keyText(p.dbTitles, Qt::Key_X, QStringLiteral("x"));
        // Marking the filter "x" as typed in another column makes the next key start a new filter,
        // "a", instead of extending it to "xa".
        G().TypedColumn = 1;
        keyText(p.dbTitles, Qt::Key_A, QStringLiteral("a"));
        keyText(p.dbTitles, Qt::Key_X, QStringLiteral("x"));
        QCOMPARE(p.Label3->text(), QStringLiteral("<ax>"));
        QCOMPARE(titles(p), QStringList{"axb"});
        // A new picker starts without it.
        p.reject();
        QVERIFY(G().TypedFilter.isEmpty());
        TNewUnitForm q(f);
        QCOMPARE(q.TMPQuery->RecordCount(), 8);
    }

    void everyWayOutReattaches_data()
    {
        QTest::addColumn<QString>("way");
        // One row for each way the picker can close, plus "freed", where it is only destroyed.
        for (const char *w : {"select", "double click", "exit", "close box", "escape", "freed"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void everyWayOutReattaches()
    {
        QFETCH(QString, way);
        Catalogue c;
        TCDForm *f = openOnDisc(c, 1);
        TCDDM *dm = G().CDDM;
        QVERIFY(songsFollowTracks());
        G().PickerBandID = 2;
        {
            // The inner block makes the picker's destructor the last way out for the "freed" row.
            TNewUnitForm p(f);
            p.show();
            QVERIFY(!songsFollowTracks());
            keyText(p.dbTitles, Qt::Key_Y, QStringLiteral("Y"));
            QCOMPARE(p.TMPQuery->RecordCount(), 1);
            if (way == QLatin1String("select"))
                p.cmdSelect->click();
            else if (way == QLatin1String("double click"))
                p.dbTitles->OnDblClick(*p.dbTitles);
            else if (way == QLatin1String("exit"))
                p.cmdExit->click();
            else if (way == QLatin1String("close box"))
                p.close();
            else if (way == QLatin1String("escape"))
                QTest::keyClick(&p, Qt::Key_Escape);
            // Each way hides the picker, puts the song table back on the track list and clears the
            // typed filter.
            if (way != QLatin1String("freed")) {
                QVERIFY(p.isHidden());
                QVERIFY(songsFollowTracks());
                QVERIFY(p.TypedFilter().isEmpty());
                QCOMPARE(p.Label3->text(), QString()); // no filter typed
            }
        }
        // The link also holds after the picker is destroyed: moving the track list to song 4 makes
        // the song table show that song.
        QVERIFY(songsFollowTracks());
        // The song table follows the track list again.
        QVERIFY(dm->qContents->Locate(QStringLiteral("SongID"), 4));
        QCOMPARE(dm->tblSongs->FieldValue(QStringLiteral("Song")).toString(), QStringLiteral("Общая песня"));
        QVERIFY(c.ui.messages().isEmpty());
    }

    void fromListsOnlyAdds()
    {
        Catalogue c;
        TCDForm *f = openOnDisc(c, 1);
        // FromLists is read when the picker is built; clearing it right after leaves Select
        // disabled.
        G().FromLists = true;
        G().PickerBandID = 2;
        TNewUnitForm p(f);
        G().FromLists = false;
        QVERIFY(!p.cmdSelect->isEnabled());
        const int tracks = c.count("Cr_CD");
        // Neither the Select handler nor a double click accepts the picker or adds a track.
        p.cmdSelectClick();
        p.dbTitles->OnDblClick(*p.dbTitles);
        QCOMPARE(p.result(), 0);
        QCOMPARE(c.count("Cr_CD"), tracks);
        p.eName->setText(QStringLiteral("New one"));
        // Adding titles still works in this mode.
        p.cmdAddTitleClick();
        QCOMPARE(c.count("Songs where Song = 'New one'"), 1);
    }

    void albumEditorAddsThroughPicker()
    {
        Catalogue c;
        TCDForm *f = openOnDisc(c, 1);
        TCDDM *dm = G().CDDM;
        // Band 2 and album 4 are made current before the editor opens on that album.
        QVERIFY(dm->tblBands->Locate(QStringLiteral("BandID"), 2));
        QVERIFY(dm->tblAlbums->Locate(QStringLiteral("AlbumID"), 4));
        TEdAlbumForm e(f);
        QCOMPARE(e.DBEdit1->text(), QStringLiteral("Solo_%"));
        QCOMPARE(e.qAlbumSong->RecordCount(), 1);
        int runs = 0;
        // The hook stands in for running the picker. It checks that the picker is in album mode,
        // with one tab and Beatles chosen, then picks song 3.
        e.RunPicker = [&](TNewUnitForm &p) {
            ++runs;
            QVERIFY(p.AlbumMode);
            QCOMPARE(p.TabControl1->count(), 1);
            QCOMPARE(p.lstAuthors->currentItem()->text(), QStringLiteral("Beatles"));
            QVERIFY(p.TMPQuery->Locate(QStringLiteral("ID"), 3));
            p.cmdSelectClick();
            QCOMPARE(p.result(), int(QDialog::Accepted));
        };
        // Song 3 joins album 4 under band 2 with no number or time; song 6's existing link stays
        // numbered 1.
        e.BitBtn1Click();
        QCOMPARE(c.rows("select SongID, BandID, Number, \"Time\" from Cr_Albums where AlbumID = 4 order by SongID"),
                 (QStringList{"3/2/-/-", "6/3/1/-"}));
        QCOMPARE(e.qAlbumSong->RecordCount(), 2);
        // The same song again: the message, nothing added; no disc is touched.
        e.BitBtn1Click();
        QCOMPARE(runs, 2);
        QCOMPARE(c.ui.messages(), QStringList{"The album already holds this song."});
        QCOMPARE(c.count("Cr_Albums where AlbumID = 4"), 2);
        QCOMPARE(c.rows("select Name from CD where DiscID = 1"), QStringList{"Группа крови"});
        QVERIFY(songsFollowTracks());
        checkEnglish(&e);
    }

    void albumEditorRemovesAndNumbers()
    {
        Catalogue c;
        TCDForm *f = openOnDisc(c, 1);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->tblAlbums->Locate(QStringLiteral("AlbumID"), 2));
        TEdAlbumForm e(f);
        QCOMPARE(e.qAlbumSong->FieldValue(QStringLiteral("Song")).toString(), QStringLiteral("Yesterday"));
        // Cancelled: stays.
        c.ui.pushButton(platform::BtnCancel);
        e.BitBtn2Click();
        QCOMPARE(c.ui.requests.last().text, QStringLiteral("Remove from the album the song 'Yesterday' ?"));
        QCOMPARE(c.count("Cr_Albums where AlbumID = 2"), 2);
        // The number: a whole number is kept, anything else refused with a message.
        QVERIFY(e.qAlbumSong->Locate(QStringLiteral("SongID"), 3));
        // " 7 " is stored as 7.
        c.ui.pushText(QStringLiteral(" 7 "));
        e.DBGrid1DblClick();
        QCOMPARE(c.ui.requests.last().title, QStringLiteral("Let It Be"));
        QCOMPARE(c.value("select Number from Cr_Albums where SongID = 3 and AlbumID = 2").toInt(), 7);
        // Text with letters, a fraction, an empty text or "99999" each bring a message, and the
        // number stays 7.
        for (const char *bad : {"x7", "7.5", "", "99999"}) {
            c.ui.pushText(QString::fromLatin1(bad));
            e.DBGrid1DblClick();
            QVERIFY2(c.ui.requests.last().kind == platform::UiRequest::Message, bad);
            QCOMPARE(c.value("select Number from Cr_Albums where SongID = 3 and AlbumID = 2").toInt(), 7);
        }
        // Cancelling the number dialog changes nothing.
        c.ui.pushCancel();
        e.DBGrid1DblClick();
        QCOMPARE(c.value("select Number from Cr_Albums where SongID = 3 and AlbumID = 2").toInt(), 7);
        // Removed: the link goes, the song stays.
        QVERIFY(e.qAlbumSong->Locate(QStringLiteral("SongID"), 2));
        c.ui.pushButton(platform::BtnOk);
        e.BitBtn2Click();
        QCOMPARE(c.rows("select SongID from Cr_Albums where AlbumID = 2"), QStringList{"3"});
        QCOMPARE(c.count("Songs where SongID = 2"), 1);
        QCOMPARE(e.qAlbumSong->RecordCount(), 1);
        QCOMPARE(c.orphans(), 0);
    }

    void albumEditorCoverAndWidths()
    {
        Catalogue c;
        TCDForm *f = openOnDisc(c, 1);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->tblAlbums->Locate(QStringLiteral("AlbumID"), 1));
        // A 40×40 JPEG is saved in the catalogue's folder, to be picked as the cover.
        const QString jpeg = c.dir.filePath(QStringLiteral("cover.jpg"));
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(jpeg, "JPG"));
        {
            TEdAlbumForm e(f);
            e.show();
            // The queued text answers the file dialog that Load opens.
            c.ui.pushText(jpeg);
            QTest::mouseClick(e.Cover->Load, Qt::LeftButton);
            QCOMPARE(c.ui.requests.last().title, QStringLiteral("Choose the cover"));
            QVERIFY(e.Cover->Image->HasPicture());
            // The end of the album name is typed into, so the name gets " (1988)".
            e.DBEdit1->setFocus();
            e.DBEdit1->end(false);
            QTest::keyClicks(e.DBEdit1, QStringLiteral(" (1988)"));
            e.DBGrid1->setColumnWidth(1, 333);
            // Button1 hides the editor and writes the name, the cover and the column width.
            e.Button1->click();
            QVERIFY(e.isHidden());
        }
        QCOMPARE(c.rows("select Album, Cover is not null from Albums where AlbumID = 1"), QStringList{"Группа крови (1988)/1"});
        // The grid keeps widths in whole characters.
        const int stored = platform::Settings().ReadInteger(QStringLiteral("AlbumCol1"), 0);
        QVERIFY2(std::abs(stored - 333) < 20, qPrintable(QString::number(stored)));
        {
            TEdAlbumForm e(f);
            QVERIFY(std::abs(e.DBGrid1->columnWidth(1) - stored) < 20);
            QTest::mouseClick(e.Cover->Clear, Qt::LeftButton);
            QVERIFY(!e.Cover->Image->HasPicture());
        }
        QCOMPARE(c.rows("select Cover is null from Albums where AlbumID = 1"), QStringList{"1"});
    }
};

// Builds the test runner's main function for this class.
QTEST_MAIN(TestCdPicker)
#include "test_cd_picker.moc"
