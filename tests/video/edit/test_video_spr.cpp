// The video reference lists window: pages and keys, the record counter, the name box, adding,
// the company's films (new, edit, delete), the states' colours and deleting entries.
#include "fixtures/VideoFixture.h"

#include "platform/widgets/DBGrid.h"
#include "video/USpr.h"
#include "video/UVideo.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace reel;
using namespace videotest;

namespace {

// Fills the catalogue's tables before RunForm, so the window opens onto the seeded rows.
// everyDeleteAsks calls the two steps itself, because it needs extra rows between them.
void openCatalogue(Catalogue &c)
{
    c.seed();
    reel::RunForm(4, nullptr);
}

// Delivers a Ctrl-modified key press through sendEvent, which returns only after the form's
// handler has run, so the next line can check the result at once. The tests use Ctrl+digit to
// switch pages and Ctrl+Return or Ctrl+Delete for commands.
void ctrlKey(QWidget *w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

class TestVideoSpr : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so each test starts from the global state that RunForm sets
    // up, never from the one a previous test left.
    void cleanup() { reel::DestroyForm(); }

    // Ctrl+N selects page N-1 (Ctrl+5 gives index 4, Ctrl+4 gives index 3), and dbStat shows the
    // record count of that page's list.
    void pagesKeysAndCounter()
    {
        Catalogue c;
        openCatalogue(c);
        TSprFormV f;
        f.show();
        // The window has nine pages with the tabs along the bottom; tab index 4 is the fifth page.
        QCOMPARE(f.PageControl1->count(), 9);
        QCOMPARE(f.PageControl1->tabText(4), QStringLiteral("5. Addressees/States"));
        QCOMPARE(f.PageControl1->tabPosition(), QTabWidget::South);
        QCOMPARE(f.dbStat->text(), QStringLiteral("3")); // people
        ctrlKey(&f, Qt::Key_5);
        QCOMPARE(f.PageControl1->currentIndex(), 4);
        QCOMPARE(f.dbStat->text(), QStringLiteral("3")); // states
        ctrlKey(&f, Qt::Key_3);
        QCOMPARE(f.dbStat->text(), QStringLiteral("3")); // genres
        // Two series rows are inserted after the window opened. If the series page had its own
        // counter, dbStat would read 2 after Ctrl+4, but it keeps the genres value of 3.
        c.exec({"insert into Series(SerieName) values ('a'), ('b')"});
        ctrlKey(&f, Qt::Key_4); // series: no counter of its own
        QCOMPARE(f.PageControl1->currentIndex(), 3);
        QCOMPARE(f.dbStat->text(), QStringLiteral("3"));
        // Ctrl+8 shows the cassette types, and the seed has two of them.
        ctrlKey(&f, Qt::Key_8);
        QCOMPARE(f.dbStat->text(), QStringLiteral("2")); // cassette types
        f.close();
    }

    // Typing in eName enables Add and moves the genres table to the first name that starts with
    // the text. Ctrl+Return adds the typed name, empties the box and raises the counter from 3 to
    // 4.
    void nameBoxFindsAndAdds()
    {
        Catalogue c;
        openCatalogue(c);
        TSprFormV f;
        f.show();
        ctrlKey(&f, Qt::Key_3);
        // With the box empty there is nothing to add, so Add stays disabled.
        QVERIFY(!f.cmdAdd->isEnabled());
        f.eName->setText(QStringLiteral("Sci"));
        QVERIFY(f.cmdAdd->isEnabled());
        // The prefix "Sci" locates the seeded genre whose name begins with it, without any key
        // press.
        QCOMPARE(G().VDM->tblGenres->FieldValue(QStringLiteral("Genre")).toString(), QStringLiteral("Sci_Fi 100%"));
        f.eName->setText(QStringLiteral("Сказка"));
        // Ctrl+Return acts like the Add button.
        ctrlKey(&f, Qt::Key_Return);
        QCOMPARE(c.count(QStringLiteral("Genres where Genre = 'Сказка'")), 1);
        QVERIFY(f.eName->text().isEmpty());
        QCOMPARE(f.dbStat->text(), QStringLiteral("4"));
        // Companies and publishers get their kind.
        ctrlKey(&f, Qt::Key_2);
        f.eName->setText(QStringLiteral("Ленфильм"));
        f.cmdAddClick();
        ctrlKey(&f, Qt::Key_6);
        f.eName->setText(QStringLiteral("Союз_Видео 50%"));
        f.cmdAddClick();
        // The companies page (Ctrl+2) stores type 'c' and the publishers page (Ctrl+6) stores type
        // 'p'. Ordered by type, the two new rows read c then p.
        QCOMPARE(c.rows(QStringLiteral("select \"Type\" from Company where Name in ('Ленфильм', 'Союз_Видео 50%') order by 1")),
                 (QStringList{QStringLiteral("c"), QStringLiteral("p")}));
        // The "other" page adds nothing.
        ctrlKey(&f, Qt::Key_9);
        // The count is taken before the click, so an unchanged count shows that Add on this page
        // inserted no PlaceValue row.
        const int places = c.count(QStringLiteral("PlaceValue"));
        f.eName->setText(QStringLiteral("x"));
        f.cmdAddClick();
        QCOMPARE(c.count(QStringLiteral("PlaceValue")), places);
        f.close();
    }

    // The film list TMPQuery follows the current company only while the companies page is active,
    // and Delete removes a film only after confirmation.
    void companyFilms()
    {
        Catalogue c;
        // Company 6 has no films, so the list can be checked when it is empty.
        c.exec({"insert into Company(ID, \"Type\", Name) values (6, 'c', 'Без фильмов')"});
        openCatalogue(c);
        TSprFormV f;
        f.show();
        TVDM *dm = G().VDM;
        ctrlKey(&f, Qt::Key_2);
        // In the seed, company 3 has two films, and lblCnt shows the same count as text.
        QVERIFY(dm->tblComCreator->Locate(QStringLiteral("ID"), 3));
        QCOMPARE(f.TMPQuery->RecordCount(), 2);
        QCOMPARE(f.lblCnt->text(), QStringLiteral("2"));
        // Edit and Delete are enabled only while the film list has a current row.
        QVERIFY(f.cmdEdit->isEnabled() && f.cmdDel->isEnabled());
        // A company without films lists none.
        QVERIFY(dm->tblComCreator->Locate(QStringLiteral("ID"), 6));
        QCOMPARE(f.TMPQuery->RecordCount(), 0);
        QVERIFY(!f.cmdEdit->isEnabled() && !f.cmdDel->isEnabled());
        // On another page the film list does not follow.
        ctrlKey(&f, Qt::Key_1);
        // Leaving the page clears CompaniesPageActive, so locating company 3 leaves the list at 0
        // rows. Ctrl+2 then reloads it to 2.
        QVERIFY(!dm->CompaniesPageActive);
        QVERIFY(dm->tblComCreator->Locate(QStringLiteral("ID"), 3));
        QCOMPARE(f.TMPQuery->RecordCount(), 0);
        ctrlKey(&f, Qt::Key_2);
        QCOMPARE(f.TMPQuery->RecordCount(), 2);
        // Deleting a film takes its cassette and company links; Cancel keeps it.
        QVERIFY(f.TMPQuery->Locate(QStringLiteral("ID"), 3));
        // The queued answer is used by the next confirmation request; Cancel leaves film 3 in
        // Films.
        c.ui.pushButton(platform::BtnCancel);
        f.cmdDelClick();
        QCOMPARE(c.count(QStringLiteral("Films where ID = 3")), 1);
        c.ui.pushButton(platform::BtnOk);
        f.cmdDelClick();
        // The confirmation text quotes the film's title in single quotes.
        QVERIFY(c.ui.messages().last().contains(QStringLiteral("'Кавказская пленница'")));
        QCOMPARE(c.count(QStringLiteral("Films where ID = 3")), 0);
        // After OK, the film's links in Cr_Films and Cr_Creator are gone too, and the list drops
        // from 2 to 1.
        QCOMPARE(c.count(QStringLiteral("Cr_Films where FilmID = 3")), 0);
        QCOMPARE(c.count(QStringLiteral("Cr_Creator where FilmID = 3")), 0);
        QCOMPARE(f.TMPQuery->RecordCount(), 1);
        f.close();
    }

    // Clicking the LineColor cell of DBGrid6 asks for a colour, and Post stores it in States.
    void statesColour()
    {
        Catalogue c;
        openCatalogue(c);
        TSprFormV f;
        f.show();
        ctrlKey(&f, Qt::Key_5);
        TTable *states = G().VDM->tblStates;
        QVERIFY(states->Locate(QStringLiteral("ID"), 3));
        const int col = f.DBGrid6->ColumnOf(QStringLiteral("LineColor"));
        QVERIFY(col >= 0);
        // RecNo counts from 1 and model rows count from 0, hence the -1.
        f.DBGrid6->setCurrentIndex(f.DBGrid6->model()->index(states->RecNo() - 1, col));
        platform::UiAnswer a;
        a.color = QColor(0, 0, 255);
        // The colour answer is queued before the click that asks for it.
        c.ui.push(a);
        f.DBGrid6CellClick();
        // The click only edits the record; Post writes it, so the select below can see it.
        states->Post();
        // The stored integer has red in the low byte and blue in the third byte, so pure blue
        // reads back as 0xFF0000.
        QCOMPARE(c.value(QStringLiteral("select LineColor from States where ID = 3")).toInt(), 0xFF0000);
        // The cell shows only the colour.
        // Each cell shows only its row's colour.
        platform::widgets::TCellParams p;
        // paintCellParams fills both colours for the given row. Equal background and foreground
        // leave no readable text, only the colour.
        p.field = states->FieldByName(QStringLiteral("LineColor"));
        p.row = states->RecNo() - 1;
        f.DBGrid6->paintCellParams(p);
        QCOMPARE(p.background, QColor(0, 0, 255));
        QCOMPARE(p.foreground, QColor(0, 0, 255));
        // The current record moves to ID 2 before the row of ID 3 is painted, so a painter that
        // read the current record would give state 2's colour.
        QVERIFY(states->Locate(QStringLiteral("ID"), 2));
        platform::widgets::TCellParams q;
        q.field = p.field;
        q.row = 0;
        // The row of ID 3 is looked up in the dataset's order rather than assumed.
        for (int r = 0; r < states->RecordCount(); ++r)
            if (states->valueAt(r, states->FieldByName(QStringLiteral("ID"))).toInt() == 3)
                q.row = r;
        f.DBGrid6->paintCellParams(q);
        QCOMPARE(q.background, QColor(0, 0, 255)); // not the current row's colour
        f.close();
    }

    // DBGridKeyDown returns true when it handled Ctrl+Delete. Cancel keeps all 3 genres, OK leaves
    // 2, and the counter follows.
    void deleteWithConfirmation()
    {
        Catalogue c;
        openCatalogue(c);
        TSprFormV f;
        f.show();
        ctrlKey(&f, Qt::Key_3);
        QVERIFY(G().VDM->tblGenres->Locate(QStringLiteral("ID"), 3));
        // One Ctrl+Delete event is built once and sent twice, once for each answer.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        c.ui.pushButton(platform::BtnCancel);
        QVERIFY(f.DBGridKeyDown(f.DBGrid3, &del));
        QCOMPARE(c.count(QStringLiteral("Genres")), 3);
        c.ui.pushButton(platform::BtnOk);
        QVERIFY(f.DBGridKeyDown(f.DBGrid3, &del));
        QCOMPARE(c.count(QStringLiteral("Genres")), 2);
        // The genre's film links stay.
        QCOMPARE(c.count(QStringLiteral("Cr_Genre where GenreID = 3")), 1);
        QCOMPARE(f.dbStat->text(), QStringLiteral("2"));
        f.close();
    }

    // Ctrl+Delete in every list of the window asks first: Cancel keeps the row (and whatever
    // would go with it), OK deletes it.
    void everyDeleteAsks_data()
    {
        // Each row gives the grid's object name, the page to show, and an SQL count that must fall
        // when the grid's first row is deleted.
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("count"); // what a delete of the first row takes away
        QTest::newRow("people") << "DBGrid1" << 0 << "select count(*) from Peoples";
        QTest::newRow("companies") << "DBGrid2" << 1 << "select count(*) from Company where Type = 'c'";
        QTest::newRow("genres") << "DBGrid3" << 2 << "select count(*) from Genres";
        QTest::newRow("series") << "DBGridEh2" << 3 << "select count(*) from Series";
        QTest::newRow("states") << "DBGrid6" << 4 << "select count(*) from States";
        QTest::newRow("publishers") << "DBGrid4" << 5 << "select count(*) from Company where Type = 'p'";
        QTest::newRow("specialties") << "DBGrid5" << 6 << "select count(*) from Specialty";
        QTest::newRow("cassette types") << "DBGrid7" << 7 << "select count(*) from CTypes";
        // Places and positions share page 8 and the PlaceValue table, told apart by Type '1' and
        // '2'.
        QTest::newRow("places") << "DBGrid9" << 8 << "select count(*) from PlaceValue where Type = '1'";
        QTest::newRow("positions") << "DBGrid10" << 8 << "select count(*) from PlaceValue where Type = '2'";
        // The count adds Parameters and CrossParam rows, so deleting either a parameter or its
        // cross links lowers it.
        QTest::newRow("parameters") << "DBGrid11" << 8
                                    << "select (select count(*) from Parameters) + (select count(*) from CrossParam)";
        QTest::newRow("parameter values") << "DBGrid12" << 8 << "select count(*) from ParamsValue";
    }
    // One data row is run per grid: Cancel must keep the count, OK must lower it, and each key
    // press must make exactly one confirmation request.
    void everyDeleteAsks()
    {
        QFETCH(QString, grid);
        QFETCH(int, page);
        QFETCH(QString, count);
        Catalogue c;
        c.seed();
        // The first state is one no cassette has (a state in use is not deleted at all).
        c.exec({"insert into Series(ID, SerieName) values (2, 'Second_%')",
                "insert into PlaceValue(Type, Value) values ('1', 'Полка'), ('1', 'Box'), ('2', '1'), ('2', '2')",
                "insert into States(ID, State, LineColor) values (9, 'Aaa free', 255)"});
        // RunForm is called directly here, because the extra rows must exist before the window
        // reads its tables.
        reel::RunForm(4, nullptr);
        TSprFormV f;
        f.show();
        f.PageControl1->setCurrentIndex(page);
        // The grid is looked up by its object name, so a renamed grid fails here and not later.
        auto *g = f.findChild<platform::widgets::TDBGrid *>(grid);
        QVERIFY(g);
        QVERIFY(g->DataSet()->RecordCount() > 0);
        const int before = c.value(count).toInt();
        // The number of requests before the first key press, so that each press can be checked to
        // add exactly one.
        const qsizetype asked = c.ui.requests.size();
        c.ui.pushButton(platform::BtnCancel);
        // keyClick goes through the grid's own key handling, unlike the direct DBGridKeyDown call
        // in deleteWithConfirmation.
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(c.ui.requests.size(), asked + 1);
        QCOMPARE(c.value(count).toInt(), before);
        c.ui.pushButton(platform::BtnOk);
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(c.ui.requests.size(), asked + 2);
        // Only a drop is checked, because a delete may remove more than one counted row, as with
        // parameters and their cross links.
        QVERIFY(c.value(count).toInt() < before);
        // Every queued answer was used, so no confirmation was skipped.
        QVERIFY(c.ui.answers.empty());
        f.close();
    }

    // ShowReferenceLists sets SprFormCreated and DestroyReferenceLists clears it; RunForm with 6
    // sets it again.
    void oneWindowPerPlugin()
    {
        Catalogue c;
        openCatalogue(c);
        ShowReferenceLists();
        QVERIFY(G().SprFormCreated);
        DestroyReferenceLists();
        QVERIFY(!G().SprFormCreated);
        reel::RunForm(6, nullptr);
        QVERIFY(G().SprFormCreated);
    }
};

// QTEST_MAIN builds the application object and runs each private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestVideoSpr)
#include "test_video_spr.moc"
