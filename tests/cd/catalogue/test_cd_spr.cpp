// The audio reference lists window: the name box's search and quick add, the page keys, the
// band's songs and albums with their counter, deleting songs and bands, the media types' sides,
// state colours in the main list, pictures, and when the window is made anew.
#include "fixtures/CdFixture.h"

#include "cd/UCD.h"
#include "cd/UEdAlbumForm.h"
#include "cd/UEditCD.h"
#include "cd/UEditPos.h"
#include "cd/UNewUnit.h"
#include "cd/USpr.h"
#include "kit/notes/UPreview.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace disc;
using namespace cdtest;

namespace {

// Tests that insert their own rows before the window opens call c.seed() themselves and pass seed
// = false, so the window reads those rows when RunForm builds it. The result is whatever SprForm()
// points at once RunForm(9, nullptr) returns.
TSprFormCD *openLists(Catalogue &c, bool seed = true)
{
    if (seed)
        c.seed();
    disc::RunForm(9, nullptr);
    return SprForm();
}

// sendEvent delivers the press and the release at once, so the widget has handled the key before
// key() returns and the test can check the result on the next line. The default modifier is Ctrl,
// so a bare key(w, k) is a Ctrl shortcut; pass Qt::NoModifier for a plain key.
void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::ControlModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods);
    QApplication::sendEvent(w, &release);
}

// Reads the field from the data set's current record only, as text; other rows need column().
QString current(TDataSet *ds, const char *field) { return ds->FieldValue(QLatin1String(field)).toString(); }

// Reads every row by index through valueAt, from 0 up to RecordCount() - 1. An empty data set
// gives an empty list, which the tests compare against on bands with no songs or albums.
QStringList column(TDataSet *ds, const char *field)
{
    QStringList out;
    for (int r = 0; r < ds->RecordCount(); ++r)
        out << ds->valueAt(r, ds->FieldByName(QLatin1String(field))).toString();
    return out;
}

// Runs check on the modal window of type W once it shows, then closes it. The windows still
// to come only say so through the UI service: check runs there as well.
template <class W> void onModal(Catalogue &c, QObject *context, std::function<void(W *)> check)
{
    // A zero-delay single shot runs only once the modal window's own event loop is turning, so
    // activeModalWidget() is the window by then. If another type is modal, the cast gives null and
    // the timer does nothing.
    QTimer::singleShot(0, context, [check] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            check(w);
            // reject() ends the modal loop, so the call that opened the window returns to the
            // test.
            w->reject();
        }
    });
    // The handler replaces any earlier one and stays in place after the modal closes, so tests
    // reset c.ui.handler when they are done; check must therefore accept a null window, and every
    // request gets a default answer.
    c.ui.handler = [check](const platform::UiRequest &) {
        check(nullptr);
        return platform::UiAnswer{};
    };
}

} // namespace

// Each private slot is one test run by QtTest; a slot ending in _data supplies the rows for the
// slot of the same name, which runs once per row.
class TestCdSpr : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, so the next openLists starts with no lists
    // window left; oneModelessWindowPerLoad shows DestroyForm clearing SprForm().
    void cleanup() { disc::DestroyForm(); }

    // Every test first puts the grid on BandID 1, so the rows where nothing matches expect that
    // band's name, Кино.
    void nameBoxFindsBandsByPrefix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("band");
        QTest::newRow("latin") << "Bea" << "Beatles";
        QTest::newRow("cyrillic") << "Акв" << "Аквариум";
        // An apostrophe in the typed text must reach the search as text and still find the band.
        QTest::newRow("quote") << "O'B" << "O'Brien; 50%_x";
        // Percent and underscore are matched as the characters themselves: the whole prefix
        // "O'Brien; 50%_" finds "O'Brien; 50%_x".
        QTest::newRow("percent and underscore as typed") << "O'Brien; 50%_" << "O'Brien; 50%_x";
        // No band begins so: the grid stays where it was.
        QTest::newRow("% matches nothing") << "%" << "Кино";
        QTest::newRow("_ matches nothing") << "_" << "Кино";
        // The search is case-sensitive: lower-case "bea" does not reach Beatles.
        QTest::newRow("case as typed") << "bea" << "Кино";
    }
    // Besides the search, the Add button follows the box: it is enabled while the box holds text,
    // even when a band was found, and disabled once the box is empty.
    void nameBoxFindsBandsByPrefix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, band);
        Catalogue c;
        TSprFormCD *f = openLists(c);
        QVERIFY(f && f->isVisible());
        TTable *bands = G().CDDM->tblBands;
        QVERIFY(bands->Locate(QStringLiteral("BandID"), 1));
        f->eName->setText(typed);
        QCOMPARE(current(bands, "Band"), band);
        QVERIFY(f->cmdAdd->isEnabled());
        f->eName->clear();
        QVERIFY(!f->cmdAdd->isEnabled());
    }

    void ctrlEnterAddsToThePageShown()
    {
        Catalogue c;
        TSprFormCD *f = openLists(c);
        // The seed holds four bands; dbStat counts the rows of the page shown.
        QCOMPARE(f->dbStat->text(), QStringLiteral("4"));
        // Quotes, percent and underscore together check that the new name is stored exactly as
        // typed.
        f->eName->setText(QStringLiteral("Ария \"Live\" 100%_"));
        // key() sends Ctrl by default, so this is Ctrl+Return.
        key(f->eName, Qt::Key_Return);
        QCOMPARE(c.count(QStringLiteral("Bands where Band = 'Ария \"Live\" 100%_'")), 1);
        QVERIFY(f->eName->text().isEmpty());
        QVERIFY(!f->cmdAdd->isEnabled());
        QCOMPARE(f->dbStat->text(), QStringLiteral("5"));
        QCOMPARE(current(G().CDDM->tblBands, "Band"), QStringLiteral("Ария \"Live\" 100%_"));
        // The new band has no songs or albums yet.
        QCOMPARE(f->qSongs->RecordCount(), 0);
        // Ctrl+Enter with an empty box adds nothing.
        key(f->eName, Qt::Key_Return);
        // Still five bands after the empty Ctrl+Return.
        QCOMPARE(c.count(QStringLiteral("Bands")), 5);
        // Ctrl+2, Ctrl+3 and Ctrl+4 switch pages. Ctrl+Enter on the keypad key then adds the same
        // text to that page's table, and the counter moves with it.
        const struct {
            int key;
            const char *table;
        } pages[] = {{Qt::Key_2, "Publisher"}, {Qt::Key_3, "Genres"}, {Qt::Key_4, "States"}};
        for (const auto &p : pages) {
            key(f, p.key);
            const int before = c.count(QLatin1String(p.table));
            f->eName->setText(QStringLiteral("Новое_%"));
            key(f->eName, Qt::Key_Enter);
            QCOMPARE(c.count(QLatin1String(p.table)), before + 1);
            QCOMPARE(f->dbStat->text(), QString::number(before + 1));
        }
        // The other page adds nothing.
        key(f, Qt::Key_5);
        // Both tables behind the fifth page are counted, so an insert into either would show.
        const int places = c.count(QStringLiteral("PlaceValue")), params = c.count(QStringLiteral("Parameters"));
        f->eName->setText(QStringLiteral("x"));
        key(f->eName, Qt::Key_Return);
        QCOMPARE(c.count(QStringLiteral("PlaceValue")), places);
        QCOMPARE(c.count(QStringLiteral("Parameters")), params);
        // Typing on that page neither adds nor asks anything.
        QVERIFY(c.ui.messages().isEmpty());
    }

    void pageKeys()
    {
        Catalogue c;
        TSprFormCD *f = openLists(c);
        TCDDM *dm = G().CDDM;
        QCOMPARE(f->PageControl1->currentIndex(), int(TSprFormCD::pgBands));
        QVERIFY(dm->BandsPageActive);
        // The page keys work from a grid and from the name box alike. Ctrl+3 leaves the bands
        // page, so BandsPageActive drops.
        key(f->DBGrid4, Qt::Key_3);
        QCOMPARE(f->PageControl1->currentIndex(), int(TSprFormCD::pgGenres));
        QCOMPARE(f->dbStat->text(), QStringLiteral("3"));
        QVERIFY(!dm->BandsPageActive);
        key(f->eName, Qt::Key_5);
        // With the seed, the fifth page counts two rows.
        QCOMPARE(f->dbStat->text(), QStringLiteral("2")); // parameters
        // Beyond the fifth page none is chosen: no tab stands for it.
        for (int k : {Qt::Key_7, Qt::Key_0}) {
            key(f, k);
            QCOMPARE(f->PageControl1->currentIndex(), int(TSprFormCD::pgNone));
            QVERIFY(!f->PageControl1->isTabVisible(TSprFormCD::pgNone));
            QVERIFY(!dm->BandsPageActive);
        }
        // Alt or Shift with Ctrl is not a page key.
        key(f, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
        // Ctrl+Shift+1 leaves the page chosen by Ctrl+0 as it was.
        QCOMPARE(f->PageControl1->currentIndex(), int(TSprFormCD::pgNone));
        key(f, Qt::Key_1);
        QCOMPARE(f->PageControl1->currentIndex(), int(TSprFormCD::pgBands));
        QVERIFY(dm->BandsPageActive);
        QCOMPARE(f->dbStat->text(), QStringLiteral("4"));
        // Ctrl+Q closes (hides) the window.
        key(f->DBGrid4, Qt::Key_Q);
        QVERIFY(!f->isVisible());
        // Hiding keeps the object: SprForm() still returns the same window.
        QCOMPARE(SprForm(), f);
    }

    void songsAndAlbumsFollowTheBand()
    {
        Catalogue c;
        c.seed();
        // A band with no songs or albums, inserted before the window reads the tables; hence seed
        // = false below.
        c.exec({"insert into Bands(BandID, Band) values (5, 'Без песен')"});
        TSprFormCD *f = openLists(c, false);
        TTable *bands = G().CDDM->tblBands;
        QVERIFY(bands->Locate(QStringLiteral("BandID"), 1));
        QCOMPARE(column(f->qSongs, "Song"), (QStringList{QStringLiteral("Группа крови"), QStringLiteral("Общая песня")}));
        // On the songs page dbPos shows how many songs the current band has.
        QCOMPARE(f->dbPos->text(), QStringLiteral("2"));
        QVERIFY(bands->Locate(QStringLiteral("BandID"), 2));
        // Band 2 also has two songs, so the counter stays at 2.
        QCOMPARE(f->dbPos->text(), QStringLiteral("2"));
        f->PageControl2->setCurrentIndex(TSprFormCD::lpAlbums);
        QCOMPARE(column(f->qAlbum, "Album"), QStringList{QStringLiteral("Let It Be")});
        QCOMPARE(f->dbPos->text(), QStringLiteral("1"));
        // On the albums page the counter follows the albums.
        QVERIFY(bands->Locate(QStringLiteral("BandID"), 1));
        QCOMPARE(f->dbPos->text(), QStringLiteral("2"));
        QVERIFY(bands->Locate(QStringLiteral("BandID"), 5));
        // The band without albums gives 0, and switching back to its empty song list keeps 0.
        QCOMPARE(f->dbPos->text(), QStringLiteral("0"));
        f->PageControl2->setCurrentIndex(TSprFormCD::lpSongs);
        QCOMPARE(f->qSongs->RecordCount(), 0);
        QCOMPARE(f->dbPos->text(), QStringLiteral("0"));
        // Nothing to edit or delete in an empty list.
        key(f, Qt::Key_D);
        key(f, Qt::Key_E);
        // Neither Ctrl+D nor Ctrl+E put a question to the user.
        QVERIFY(c.ui.requests.isEmpty());
    }

    void deletingASongTakesItFromEveryDiscAndAlbum()
    {
        Catalogue c;
        TSprFormCD *f = openLists(c);
        disc::RunForm(7, nullptr); // the main window's track list shows the song too
        TCDDM *dm = G().CDDM;
        // The list stands on the disc whose bands the song brings.
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), 1));
        QVERIFY(current(dm->MainQuery, "Band").contains(QStringLiteral("Аквариум")));
        QVERIFY(dm->tblBands->Locate(QStringLiteral("BandID"), 1));
        QVERIFY(f->qSongs->Locate(QStringLiteral("SongID"), 4));
        // The answer queued here goes to the next question, so the delete below is refused.
        c.ui.pushButton(platform::BtnCancel);
        key(f->DBGrid5, Qt::Key_D);
        QCOMPARE(c.count(QStringLiteral("Songs where SongID = 4")), 1);
        // The question says what goes with the song: its track on one disc.
        QCOMPARE(c.ui.messages().last(), QStringLiteral("Delete the song 'Общая песня' and its 1 tracks on 1 discs?"));
        // Two more tracks of song 4, one with a null Side. Together with the first one, the
        // question counts 3 tracks on 3 discs.
        c.exec({"insert into Cr_CD(SongID, DiscID, Number, Side) values (4, 2, 4, '2'), (4, 3, 2, null)"});
        c.ui.pushButton(platform::BtnCancel);
        key(f->DBGrid5, Qt::Key_D);
        QCOMPARE(c.ui.messages().last(), QStringLiteral("Delete the song 'Общая песня' and its 3 tracks on 3 discs?"));
        c.ui.pushButton(platform::BtnOk);
        key(f->DBGrid5, Qt::Key_D);
        // After OK no row of song 4 is left in the song table or in any of the three link tables.
        for (const char *t : {"Songs", "Cr_CD", "Cr_Bands", "Cr_Albums"})
            QCOMPARE(c.count(QStringLiteral("%1 where SongID = 4").arg(QLatin1String(t))), 0);
        QCOMPARE(c.orphans(), 0);
        QCOMPARE(column(f->qSongs, "Song"), QStringList{QStringLiteral("Группа крови")});
        // The counter drops from 2 to 1 with the list.
        QCOMPARE(f->dbPos->text(), QStringLiteral("1"));
        // Other bands and albums keep their songs; the albums themselves stay.
        QCOMPARE(c.count(QStringLiteral("Cr_Bands where BandID = 4")), 1);
        QCOMPARE(c.count(QStringLiteral("Albums")), 4);
        // The contents query is checked only when it is open.
        if (dm->qContents->Active())
            QVERIFY(!column(dm->qContents, "SongID").contains(QStringLiteral("4")));
        // The main list shows the disc's bands without the song's at once, still on that disc.
        QCOMPARE(current(dm->MainQuery, "DiscID"), QStringLiteral("1"));
        // Disc 1 showed Аквариум only through song 4, so after the delete its band text is Кино
        // alone.
        QCOMPARE(current(dm->MainQuery, "Band"), QStringLiteral("Кино"));
    }

    void deletingAnAlbum()
    {
        Catalogue c;
        TSprFormCD *f = openLists(c);
        TCDDM *dm = G().CDDM;
        // Band 4 has one album, Сборник.
        QVERIFY(dm->tblBands->Locate(QStringLiteral("BandID"), 4));
        f->PageControl2->setCurrentIndex(TSprFormCD::lpAlbums);
        QCOMPARE(column(f->qAlbum, "Album"), QStringList{QStringLiteral("Сборник")});
        // OK is queued before the key, so the question is answered as it comes.
        c.ui.pushButton(platform::BtnOk);
        key(f->DBGrid6, Qt::Key_D);
        // The question says what goes with the album: its song on no other album, on one disc.
        QCOMPARE(c.ui.messages().last(), QStringLiteral("Delete the album 'Сборник' with 1 songs and their tracks on 1 discs?"));
        // The album row itself goes.
        QCOMPARE(c.count(QStringLiteral("Albums where AlbumID = 3")), 0);
        // Its song found on no other album goes; the shared one stays.
        QCOMPARE(c.count(QStringLiteral("Songs where SongID = 5")), 0);
        QCOMPARE(c.count(QStringLiteral("Songs where SongID = 4")), 1);
        QCOMPARE(c.orphans(), 0);
        QCOMPARE(f->qAlbum->RecordCount(), 0);
        // Band 4 is left with no albums, so the counter reads 0.
        QCOMPARE(f->dbPos->text(), QStringLiteral("0"));
    }

    // Deleting a band asks two questions, in order: one from the grid, then a warning. The band
    // goes only when both get OK.
    void deletingABandAsksTwice_data()
    {
        QTest::addColumn<unsigned>("gridAnswer");
        QTest::addColumn<unsigned>("warningAnswer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("grid question refused") << unsigned(platform::BtnCancel) << unsigned(platform::BtnOk) << false;
        QTest::newRow("warning refused") << unsigned(platform::BtnOk) << unsigned(platform::BtnCancel) << false;
        QTest::newRow("both accepted") << unsigned(platform::BtnOk) << unsigned(platform::BtnOk) << true;
    }
    void deletingABandAsksTwice()
    {
        QFETCH(unsigned, gridAnswer);
        QFETCH(unsigned, warningAnswer);
        QFETCH(bool, deleted);
        Catalogue c;
        TSprFormCD *f = openLists(c);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->tblBands->Locate(QStringLiteral("BandID"), 2));
        // Answers are used in the order queued. When the grid question is refused, the second
        // answer is never asked for, and only one message is recorded.
        c.ui.pushButton(gridAnswer);
        c.ui.pushButton(warningAnswer);
        key(f->DBGrid4, Qt::Key_Delete);
        QCOMPARE(c.count(QStringLiteral("Bands where BandID = 2")), deleted ? 0 : 1);
        // Songs 2 and 3 belong to band 2 and go with it.
        QCOMPARE(c.count(QStringLiteral("Songs where SongID in (2, 3)")), deleted ? 0 : 2);
        QCOMPARE(c.ui.messages().size(), gridAnswer == platform::BtnOk ? 2 : 1);
        QCOMPARE(c.orphans(), 0);
        // Four bands become three when the delete goes through.
        QCOMPARE(f->dbStat->text(), deleted ? QStringLiteral("3") : QStringLiteral("4"));
        // The lists follow the band now current.
        const qint64 now = dm->tblBands->FieldValue(QStringLiteral("BandID")).toLongLong();
        for (const QString &id : column(f->qSongs, "BandID"))
            QCOMPARE(id.toLongLong(), now);
    }

    // The main list open beside the lists follows a band delete: disc 2 lost its Beatles songs
    // and shows the band left on it.
    void bandDeleteReachesTheMainList()
    {
        Catalogue c;
        c.seed();
        // The main window is opened before the lists so that its query is already showing when the
        // band goes.
        disc::RunForm(7, nullptr);
        TSprFormCD *f = openLists(c, false);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), 2));
        QCOMPARE(current(dm->MainQuery, "Band"), QStringLiteral("Beatles, Аквариум")); // a compilation shows every band
        QVERIFY(dm->tblBands->Locate(QStringLiteral("BandID"), 2));
        c.ui.handler = [](const platform::UiRequest &) { return platform::UiAnswer{}; }; // OK to both questions
        key(f->DBGrid4, Qt::Key_Delete);
        QCOMPARE(c.count(QStringLiteral("Bands where BandID = 2")), 0);
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), 2));
        // Disc 2 is still found after the delete, and its band text has lost Beatles.
        QCOMPARE(current(dm->MainQuery, "Band"), QStringLiteral("Аквариум"));
    }

    void leavingAListPostsItsRow()
    {
        Catalogue c;
        TSprFormCD *f = openLists(c);
        key(f, Qt::Key_3);
        TTable *genres = G().CDDM->tblGenres;
        // Focus events are delivered only in the active window, so the test waits for it before
        // moving the focus.
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->DBGrid2->setFocus();
        QVERIFY(genres->Locate(QStringLiteral("GenreID"), 2));
        // An edit left pending, with an underscore, a percent sign and quotes in the value.
        genres->Edit();
        genres->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Jazz_5% 'cool'"));
        f->eName->setFocus(); // the focus goes to another control of the window
        // dsBrowse means the pending edit was posted on leaving the grid, and the database holds
        // the exact text.
        QCOMPARE(genres->State(), dsBrowse);
        QCOMPARE(c.value(QStringLiteral("select Name from Genres where GenreID = 2")).toString(), QStringLiteral("Jazz_5% 'cool'"));
        // The read-only song list posts nothing of its own.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        // The FocusOut is sent straight to the song grid; no message may follow.
        QApplication::sendEvent(f->DBGrid5, &out);
        QVERIFY(c.ui.messages().isEmpty());
    }

    void deletingFromAList_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("goneToo"); // rows that go with it
        // Each row gives the Ctrl page key, the table, its key field, the row to delete and the
        // rows that must go with it.
        QTest::newRow("style") << int(Qt::Key_3) << "Genres" << "GenreID" << 3 << QStringList();
        QTest::newRow("publisher") << int(Qt::Key_2) << "Publisher" << "ID" << 2 << QStringList();
        // Deleting a parameter takes its values and cross rows with it.
        QTest::newRow("parameter and its values") << int(Qt::Key_5) << "Parameters" << "ID" << 1
                                                  << QStringList{"ParamsValue where TypeID = 1", "CrossParam where TypeID = 1"};
    }
    void deletingFromAList()
    {
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(int, id);
        QFETCH(QStringList, goneToo);
        Catalogue c;
        TSprFormCD *f = openLists(c);
        ::key(f, page);
        // PageList gives the grid of the page now shown.
        platform::widgets::TDBGrid *g = f->PageList(f->PageControl1->currentIndex());
        QVERIFY(g->DataSet()->Locate(key, id));
        // For the first row this builds "Genres where GenreID = 3".
        const QString row = QStringLiteral("%1 where %2 = %3").arg(table, key).arg(id);
        // The first Delete is refused and must leave the row; the second gets OK.
        c.ui.pushButton(platform::BtnCancel);
        ::key(g, Qt::Key_Delete);
        QCOMPARE(c.count(row), 1);
        c.ui.pushButton(platform::BtnOk);
        ::key(g, Qt::Key_Delete);
        QCOMPARE(c.count(row), 0);
        for (const QString &t : goneToo)
            QCOMPARE(c.count(t), 0);
        // The counter matches the rows left in the grid.
        QCOMPARE(f->dbStat->text(), QString::number(g->DataSet()->RecordCount()));
        // Discs that used it stay.
        QCOMPARE(c.count(QStringLiteral("CD")), 5);
    }

    // Only 1 or 2 sides are accepted; 3, 0 and an empty value are refused and the row is not
    // saved.
    void mediaTypeSides_data()
    {
        QTest::addColumn<QString>("sides");
        QTest::addColumn<bool>("kept");
        QTest::newRow("one") << "1" << true;
        QTest::newRow("two") << "2" << true;
        QTest::newRow("three") << "3" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty") << "" << false;
    }
    void mediaTypeSides()
    {
        QFETCH(QString, sides);
        QFETCH(bool, kept);
        Catalogue c;
        TSprFormCD *f = openLists(c);
        // Ctrl+5 opens the page whose media-type grid is DBGrid9.
        key(f, Qt::Key_5);
        TTable *types = G().CDDM->tblSTypes;
        // The row is appended on the table itself, as typing a new row into the grid would.
        types->Append();
        types->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Cassette"));
        types->FieldByName(QStringLiteral("Sides"))->SetValue(sides);
        // A plain Return in the grid posts the row.
        key(f->DBGrid9, Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(c.count(QStringLiteral("STypes where Name = 'Cassette'")), kept ? 1 : 0);
        if (kept) {
            QVERIFY(c.ui.messages().isEmpty());
        } else {
            QCOMPARE(c.ui.messages(), QStringList{QStringLiteral("Can be 1 or 2")});
            // Closing asks whether to drop the row that cannot be saved: No keeps the window
            // open on it; cancelling the row lets it go.
            c.ui.requests.clear();
            c.ui.pushButton(platform::BtnNo);
            f->close();
            // The BtnNo answer keeps the window shown.
            QVERIFY(f->isVisible());
            QCOMPARE(c.ui.messages().size(), 1);
            QVERIFY(c.ui.messages().first().contains(QStringLiteral("This row cannot be saved")));
            // Once the row is cancelled nothing is pending, so close() hides the window without
            // asking.
            types->Cancel();
            f->close();
            QVERIFY(!f->isVisible());
        }
    }

    // A wrong Sides value is told once, whether Enter or leaving the list posted it: the message
    // box taking the focus from the list does not post the row a second time.
    void wrongSidesToldOnce_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("Enter") << true;
        QTest::newRow("leaving the list") << false;
    }
    void wrongSidesToldOnce()
    {
        QFETCH(bool, byEnter);
        Catalogue c;
        TSprFormCD *f = openLists(c);
        // The window must be active, with the grid focused, for focus leaving the grid to post the
        // row.
        f->activateWindow();
        QApplication::setActiveWindow(f);
        key(f, Qt::Key_5);
        f->DBGrid9->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), f->DBGrid9);
        // Like a real message box: it comes up over the window and takes the focus.
        c.ui.handler = [](const platform::UiRequest &) {
            // The box lives only while the handler runs. Showing it and focusing its button takes
            // the focus from the grid during the message.
            QWidget box;
            auto *ok = new QPushButton(QStringLiteral("OK"), &box);
            box.show();
            QApplication::setActiveWindow(&box);
            ok->setFocus(Qt::ActiveWindowFocusReason);
            return platform::UiAnswer{};
        };
        TTable *types = G().CDDM->tblSTypes;
        types->Append();
        types->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Cassette"));
        types->FieldByName(QStringLiteral("Sides"))->SetValue(QStringLiteral("3"));
        if (byEnter)
            QTest::keyClick(f->DBGrid9, Qt::Key_Return);
        else
            f->eName->setFocus(Qt::TabFocusReason);
        // Exactly one message: the box's focus change did not post the row a second time.
        QCOMPARE(c.ui.messages(), QStringList{QStringLiteral("Can be 1 or 2")});
        QCOMPARE(c.count(QStringLiteral("STypes where Name = 'Cassette'")), 0);
        // The handler is reset so that requests after this test do not open boxes; the refused row
        // is dropped.
        c.ui.handler = nullptr;
        types->Cancel();
    }

    void stateColourShowsInTheMainList()
    {
        Catalogue c;
        c.seed();
        disc::RunForm(7, nullptr);
        TSprFormCD *f = openLists(c, false);
        // Ctrl+4 shows the states page and its grid, DBGrid3.
        key(f, Qt::Key_4);
        TTable *states = G().CDDM->tblState;
        QVERIFY(states->Locate(QStringLiteral("ID"), 3));
        // ColumnOf gives a negative value when the grid has no LineColor column.
        const int col = f->DBGrid3->ColumnOf(QStringLiteral("LineColor"));
        QVERIFY(col >= 0);
        // A click on the name does not ask; Cancel leaves the colour.
        f->DBGrid3CellClick(f->DBGrid3->model()->index(states->RecNo() - 1, 0));
        QVERIFY(c.ui.requests.isEmpty());
        c.ui.pushCancel();
        f->DBGrid3CellClick(f->DBGrid3->model()->index(states->RecNo() - 1, col));
        // After the cancelled colour choice the table stays in browse: no edit was started.
        QCOMPARE(states->State(), dsBrowse);
        platform::UiAnswer a;
        a.color = QColor(10, 20, 200);
        c.ui.push(a);
        f->DBGrid3CellClick(f->DBGrid3->model()->index(states->RecNo() - 1, col));
        key(f->DBGrid3, Qt::Key_Return, Qt::NoModifier); // Enter posts
        // The colour is stored with red in the low byte: 200 << 16 | 20 << 8 | 10 = 13107200 +
        // 5120 + 10 = 13112330.
        QCOMPARE(c.value(QStringLiteral("select LineColor from States where ID = 3")).toInt(), 200 << 16 | 20 << 8 | 10);
        platform::widgets::TCellParams p;
        p.field = states->FieldByName(QStringLiteral("LineColor"));
        p.row = states->RecNo() - 1;
        // Paint parameters for the LineColor cell on the state's row: both background and
        // foreground come out in the chosen colour.
        f->DBGrid3->paintCellParams(p);
        QCOMPARE(p.background, QColor(10, 20, 200));
        QCOMPARE(p.foreground, QColor(10, 20, 200));
        // The discs in that state show it once the list is read again.
        TCDForm *main = G().CDForm;
        main->ReopenList();
        TQuery *q = G().CDDM->MainQuery;
        // Finds the index of disc 3's row, the disc in that state.
        int row = -1;
        for (int r = 0; r < q->RecordCount(); ++r)
            if (q->valueAt(r, q->FieldByName(QStringLiteral("DiscID"))).toInt() == 3)
                row = r;
        QVERIFY(row >= 0);
        QVERIFY(q->Locate(QStringLiteral("DiscID"), 1)); // another row is current
        platform::widgets::TCellParams m;
        m.row = row;
        main->DBGrid1->paintCellParams(m);
        // Disc 3's row is painted in its state's colour even though disc 1 is current.
        QCOMPARE(m.background, QColor(10, 20, 200));
    }

    void picturesLoadAndClear()
    {
        Catalogue c;
        TSprFormCD *f = openLists(c);
        TCDDM *dm = G().CDDM;
        // A small green image saved as JPEG in the fixture's folder serves as a real picture file.
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        const QString file = c.dir.filePath(QStringLiteral("band.jpg"));
        QVERIFY(img.save(file, "JPG"));
        QVERIFY(dm->tblBands->Locate(QStringLiteral("BandID"), 3));
        // The queued text answers the file question asked by the load button.
        c.ui.pushText(file);
        f->BitBtn4->click();
        QCOMPARE(c.count(QStringLiteral("Bands where BandID = 3 and Image is not null")), 1);
        QVERIFY(f->DBJPEGImage2->HasPicture());
        // A file that is no picture is refused and changes nothing.
        const QString bad = c.dir.filePath(QStringLiteral("bad.jpg"));
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("not a picture");
        out.close();
        c.ui.pushText(bad);
        f->BitBtn4->click();
        // The refused file gives one message, and the band is left in browse with its earlier
        // picture.
        QCOMPARE(c.ui.messages().size(), 1);
        QCOMPARE(dm->tblBands->State(), dsBrowse);
        QCOMPARE(c.count(QStringLiteral("Bands where BandID = 3 and Image is not null")), 1);
        // BitBtn6 opens the preview window.
        f->BitBtn6->click();
        QVERIFY(f->Preview && f->Preview->isVisible());
        f->BitBtn5->click();
        // BitBtn5 clears band 3's picture; no band keeps one.
        QCOMPARE(c.count(QStringLiteral("Bands where Image is not null")), 0);
        // The publisher's label picture.
        key(f, Qt::Key_2);
        QVERIFY(dm->tblPublisher->Locate(QStringLiteral("ID"), 2));
        c.ui.pushText(file);
        // The same load and clear on the publisher page, through BitBtn1 and BitBtn2, stored in
        // ImgLabel.
        f->BitBtn1->click();
        QCOMPARE(c.count(QStringLiteral("Publisher where ID = 2 and ImgLabel is not null")), 1);
        f->BitBtn2->click();
        QCOMPARE(c.count(QStringLiteral("Publisher where ImgLabel is not null")), 0);
        // Closing the window closes its preview.
        f->close();
        QVERIFY(!f->Preview);
    }

    void newAndEditHandOverTheBandAndSong()
    {
        Catalogue c;
        TSprFormCD *f = openLists(c);
        TDiscGlobals &g = G();
        QVERIFY(g.CDDM->tblBands->Locate(QStringLiteral("BandID"), 2));
        bool seen = false;
        // Inside the new-unit window the band picked in the lists must be handed over, with
        // FromLists set.
        onModal<TNewUnitForm>(c, f, [&](TNewUnitForm *) {
            seen = true;
            QVERIFY(g.FromLists);
            QCOMPARE(g.PickerBandID, qint64(2));
        });
        key(f->DBGrid4, Qt::Key_N);
        QVERIFY(seen);
        // Once that window closes, FromLists is false and PickerBandID is 0 again.
        QVERIFY(!g.FromLists);
        QCOMPARE(g.PickerBandID, 0);

        // The song editor stands on the chosen song, also one that no disc holds.
        c.exec({"delete from Cr_CD where SongID = 3"});
        QVERIFY(f->qSongs->Locate(QStringLiteral("SongID"), 3));
        seen = false;
        onModal<TEdPosForm>(c, f, [&](TEdPosForm *) {
            seen = true;
            QVERIFY(g.FromLists);
            QCOMPARE(g.EditSongID, qint64(3));
            QCOMPARE(g.CDDM->tblSongs->FieldValue(QStringLiteral("Song")).toString(), QStringLiteral("Let It Be"));
        });
        key(f, Qt::Key_E);
        QVERIFY(seen);
        QVERIFY(!g.FromLists);
        // After the song editor, tblSongs is linked back to dsCont as its master.
        QCOMPARE(g.CDDM->tblSongs->MasterSource(), g.CDDM->dsCont);

        // The album editor sees the chosen album alone.
        f->PageControl2->setCurrentIndex(TSprFormCD::lpAlbums);
        seen = false;
        onModal<TEdAlbumForm>(c, f, [&](TEdAlbumForm *) {
            seen = true;
            // While the album editor runs, tblAlbums holds only album 2, the album chosen in the
            // list.
            QCOMPARE(g.CDDM->tblAlbums->RecordCount(), 1);
            QCOMPARE(g.CDDM->tblAlbums->FieldValue(QStringLiteral("AlbumID")).toInt(), 2);
        });
        f->cmdEditClick();
        QVERIFY(seen);
        // Afterwards the filter is off and all four albums are back.
        QVERIFY(!g.CDDM->tblAlbums->Filtered);
        QCOMPARE(g.CDDM->tblAlbums->RecordCount(), 4);
        // onModal left its handler in place; it is reset here.
        c.ui.handler = nullptr;
        // N, E and D work on the bands page only.
        key(f, Qt::Key_3);
        const int asked = int(c.ui.requests.size());
        key(f, Qt::Key_D);
        // Ctrl+D on the genres page puts no question to the user.
        QCOMPARE(int(c.ui.requests.size()), asked);
    }

    void oneModelessWindowPerLoad()
    {
        Catalogue c;
        TSprFormCD *f = openLists(c);
        // SprFormCreated is set once the window is made.
        QVERIFY(G().SprFormCreated);
        f->close();
        // Running the form again after close() shows the same object.
        disc::RunForm(9, nullptr);
        QCOMPARE(SprForm(), f);
        QVERIFY(f->isVisible());
        int windows = 0;
        // Counts every top-level window of this type: there must be exactly one.
        for (QWidget *w : QApplication::topLevelWidgets())
            windows += qobject_cast<TSprFormCD *>(w) != nullptr;
        QCOMPARE(windows, 1);
        // DestroyForm clears both the pointer and the flag.
        disc::DestroyForm();
        QVERIFY(!SprForm());
        QVERIFY(!G().SprFormCreated);
    }

    // The modal window opened from the disc editor is a new one when none existed or when the
    // existing one was shown, and it is the old one when that was hidden.
    void modalFromTheDiscEditor_data()
    {
        QTest::addColumn<QString>("before"); // none, shown or hidden
        QTest::addColumn<bool>("same");
        QTest::newRow("never made") << "none" << false;
        QTest::newRow("shown: made anew") << "shown" << false;
        QTest::newRow("hidden: reused") << "hidden" << true;
    }
    void modalFromTheDiscEditor()
    {
        QFETCH(QString, before);
        QFETCH(bool, same);
        Catalogue c;
        c.seed();
        disc::RunForm(7, nullptr);
        QPointer<TSprFormCD> old;
        // Sets up the starting state: no lists window, a shown one, or one made and then hidden.
        if (before != QLatin1String("none")) {
            ShowSprModeless();
            old = SprForm();
            if (before == QLatin1String("hidden"))
                old->close();
        }
        QPointer<TSprFormCD> shown;
        bool modal = false;
        // Runs once the modal loop has started. It records which window is modal, then closes it
        // so ShowSprModal returns.
        QTimer::singleShot(0, this, [&] {
            shown = qobject_cast<TSprFormCD *>(QApplication::activeModalWidget());
            modal = shown && shown->isModal();
            if (shown)
                shown->close();
        });
        ShowSprModal();
        QVERIFY(modal);
        QCOMPARE(SprForm(), shown.data());
        QVERIFY(!shown->isVisible());
        // A shown window is replaced, and the QPointer shows the old one was deleted; a hidden one
        // is reused.
        QCOMPARE(shown == old, same);
        if (before == QLatin1String("shown"))
            QVERIFY(old.isNull());
        // Shown again from the program afterwards, it is modeless.
        ShowSprModeless();
        QCOMPARE(SprForm(), shown.data());
        QVERIFY(!shown->isModal());
    }

    void editorsButtonReplacesTheShownWindow()
    {
        Catalogue c;
        c.seed();
        disc::RunForm(7, nullptr);
        // Disc 2 is made current before the disc editor opens.
        QVERIFY(G().CDDM->MainQuery->Locate(QStringLiteral("DiscID"), 2));
        ShowSprModeless();
        QPointer<TSprFormCD> old = SprForm();
        // The editor is made with the main form as its parent and shown.
        TEdCDForm editor(G().CDForm);
        editor.show();
        QPointer<TSprFormCD> shown;
        QTimer::singleShot(0, this, [&] {
            shown = qobject_cast<TSprFormCD *>(QApplication::activeModalWidget());
            if (shown)
                shown->close();
        });
        // Clicking the editor's lists button opens the lists modally. The modeless window shown
        // before is deleted and replaced, and no message comes up.
        editor.cmdSpr->click();
        QVERIFY(shown);
        QVERIFY(old.isNull());
        QCOMPARE(SprForm(), shown.data());
        QVERIFY(c.ui.messages().isEmpty());
        // Closes the editor, which lives on the stack of this test.
        editor.reject();
    }

    void englishTextsOnly()
    {
        Catalogue c;
        TSprFormCD *f = openLists(c);
        QCOMPARE(f->windowTitle(), QStringLiteral("Reference lists of the CD catalogue"));
        QStringList texts;
        // pgNone follows the last real page, so the loop reads every visible top tab.
        for (int i = 0; i < TSprFormCD::pgNone; ++i)
            texts << f->PageControl1->tabText(i);
        // The lower tab widget has two pages, songs and albums.
        for (int i = 0; i < 2; ++i)
            texts << f->PageControl2->tabText(i);
        for (QLabel *l : f->findChildren<QLabel *>())
            texts << l->text();
        for (QAbstractButton *b : f->findChildren<QAbstractButton *>())
            texts << b->text() << b->toolTip();
        for (QGroupBox *b : f->findChildren<QGroupBox *>())
            texts << b->title();
        // Only the grids' column titles are checked, not the data, which holds Cyrillic names.
        for (platform::widgets::TDBGrid *g : f->findChildren<platform::widgets::TDBGrid *>())
            for (int col = 0; col < g->ColumnCount(); ++col)
                texts << g->ColumnField(col)->DisplayName();
        // Any character in the Unicode Cyrillic block U+0400 to U+04FF fails the test, and the
        // text holding it is shown.
        for (const QString &t : texts)
            for (QChar ch : t)
                QVERIFY2(ch.unicode() < 0x400 || ch.unicode() > 0x4FF, qPrintable(t));
        // The first tab's label begins with the number of its Ctrl page key.
        QCOMPARE(f->PageControl1->tabText(0), QStringLiteral("1. Bands"));
    }
};

// QTEST_MAIN makes the QApplication the tests need and runs every private slot of the class in
// order.
QTEST_MAIN(TestCdSpr)
#include "test_cd_spr.moc"
