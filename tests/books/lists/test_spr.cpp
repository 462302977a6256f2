// The books reference lists on a small catalogue: the volume count, the works of a literary
// series at every level, the tree popup, deleting a work with everything that points at it, the
// name box's search and adding, the window keys and the universal list.
#include "fixtures/BooksFixture.h"

#include "books/SprLogic.h"
#include "books/USpr.h"
#include "books/UUniSpr.h"
#include "kit/notes/NoteEditor.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "trees/DBTreeView.h"
#include "trees/autotree.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace bookstest;

namespace {

// The catalogue with a literary series three levels deep and a work with every kind of row.
struct Lists {
    // The seeded catalogue plus the rows added in the constructor; the tests read it back through
    // column, value and count, apart from the window's own datasets.
    Catalogue c;
    // The reference lists window that RunForm(3, ...) registers in G().SprForm. It is null when
    // the constructor gets false, so a test can change the catalogue (add publishers, add
    // triggers, drop a table, damage the file) before any window reads it.
    leaf::TfrmSpr *f = nullptr;
    // The inserts come after seed and before RunForm, so the window opens on them.
    explicit Lists(bool open = true)
    {
        c.seed();
        // Series 10, 11 and 12 form one literary chain, 12 below 11 below 10. The chain has one
        // work at each upper level and two at the lowest (22 and 23, positions 1 and 2). The
        // contest row gives the seeded work 2 an award, so deleting that work has a CR_CONTEST row
        // to take along.
        c.exec({"insert into Series(ID, SeriesName, Literary, ParentID, Volumes) values (10, 'Saga', 1, null, null),"
                " (11, 'Saga part', 1, 10, null), (12, 'Saga sub-part', 1, 11, null)",
                "insert into Cont_Unit(ID, Name, LiterarySerie, SeriePos) values (20, 'Top work', 10, 1),"
                " (21, 'Middle work', 11, 1), (22, 'Deep work', 12, 1), (23, 'Deep work two', 12, 2)",
                "insert into Contests(ContestID, ContestName) values (1, 'Hugo')",
                "insert into Nomination(NominationID, Name) values (1, 'Novel')",
                "insert into CR_CONTEST(UnitID, \"Year\", ContestID, NominationID, Place) values (2, 1966, 1, 1, 1)"});
        // Opening last lets the window's datasets see every row inserted above.
        if (open) {
            leaf::RunForm(3, nullptr, nullptr);
            f = leaf::G().SprForm;
        }
    }
    // Read through G() on each call, so it follows whatever data module is current rather than one
    // taken at construction.
    leaf::TBDM *dm() const { return leaf::G().BDM; }
    // Takes the first value of the result as an int; meant for the "select count(*) ..." checks.
    int count(const char *sql) { return c.value(QLatin1String(sql)).toInt(); }
};

// Walks the grid's dataset from row 0 up to RecordCount and turns the field of each row into text,
// so the list keeps the grid's order; an empty dataset gives an empty list.
QStringList gridColumn(platform::widgets::TDBGrid *g, const QString &field)
{
    QStringList out;
    for (int r = 0; r < g->DataSet()->RecordCount(); ++r)
        out << g->RowValue(r, field).toString();
    return out;
}

} // namespace

// Slots that touch the catalogue build a fresh Lists or Catalogue of their own; each _data slot
// feeds the slot of the same name through QFETCH.
class TestSpr : public QObject {
    Q_OBJECT
private slots:
    // VolumeCount keeps a stored number larger than the work count and otherwise takes the work
    // count. An empty value gives the work count, and blanks around a number are ignored. Text
    // that is no number gives no result, written here as -1. Example: "2" with 3 works gives 3,
    // and " 7 " with 2 gives 7.
    void volumeRule_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("works");
        QTest::addColumn<int>("expected"); // -1: left as it is
        QTest::newRow("stored larger stays") << "5" << 3 << 5;
        QTest::newRow("works larger") << "2" << 3 << 3;
        QTest::newRow("empty, no works") << "" << 0 << 0;
        QTest::newRow("empty, works") << "" << 4 << 4;
        QTest::newRow("blanks around") << " 7 " << 2 << 7;
        QTest::newRow("not a number") << "abc" << 3 << -1;
    }
    void volumeRule()
    {
        QFETCH(QString, stored);
        QFETCH(int, works);
        QFETCH(int, expected);
        const std::optional<int> n = leaf::VolumeCount(stored, works);
        // value_or(-1) turns an empty optional into the -1 of the "not a number" row, so one
        // column covers both outcomes.
        QCOMPARE(n.value_or(-1), expected);
    }

    // Series 12 holds works 22 and 23, so the count compared with is 2: "5" stays, "1" and an
    // empty value become 2, and "x" is left as it was.
    void countVolumesStores_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("5 kept over 2 works") << QVariant(QStringLiteral("5")) << "5";
        QTest::newRow("1 raised to 2 works") << QVariant(QStringLiteral("1")) << "2";
        QTest::newRow("empty") << QVariant() << "2";
        QTest::newRow("text left alone") << QVariant(QStringLiteral("x")) << "x";
    }
    void countVolumesStores()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        Lists l;
        // Writes null for an invalid QVariant and a quoted literal otherwise; the values in the
        // table carry no quote, so nothing is escaped.
        l.c.exec({QStringLiteral("update Series set Volumes = %1 where ID = 12")
                      .arg(stored.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + stored.toString() + QLatin1Char('\''))});
        // Refresh makes the open table read the changed Volumes before it is located.
        l.dm()->tblLSeries->Refresh();
        QVERIFY(l.dm()->tblLSeries->Locate(QStringLiteral("ID"), 12));
        // The count must land in the database and in the open table's current row alike, hence the
        // two checks that follow.
        l.f->SpeedButton3Click();
        QCOMPARE(l.c.value("select Volumes from Series where ID = 12").toString(), expected);
        QCOMPARE(l.dm()->tblLSeries->FieldValue(QStringLiteral("Volumes")).toString(), expected);
    }

    void literarySeriesEveryLevel()
    {
        Lists l;
        l.f->PageControl1->setCurrentIndex(leaf::TfrmSpr::pgLSeries);
        // Series 10 heads the chain: the grid lists the works of every level below it, in the
        // order shown, with the series column visible to tell the levels apart.
        QVERIFY(l.dm()->tblLSeries->Locate(QStringLiteral("ID"), 10));
        l.f->treeLSerieTreeClick();
        QCOMPARE(gridColumn(l.f->DBGridEh1, QStringLiteral("Name")),
                 (QStringList{"Top work", "Middle work", "Deep work", "Deep work two"}));
        QVERIFY(l.f->QSeries->FieldByName(QStringLiteral("SerieName"))->Visible());
        QCOMPARE(gridColumn(l.f->DBGridEh1, QStringLiteral("SerieName")),
                 (QStringList{"Saga", "Saga part", "Saga sub-part", "Saga sub-part"}));
        // The lowest level alone: no series column.
        QVERIFY(l.dm()->tblLSeries->Locate(QStringLiteral("ID"), 12));
        // On series 12, which has nothing below it, only its own two works appear and the series
        // column is hidden.
        l.f->treeLSerieTreeClick();
        QCOMPARE(gridColumn(l.f->DBGridEh1, QStringLiteral("Name")), (QStringList{"Deep work", "Deep work two"}));
        QVERIFY(!l.f->QSeries->FieldByName(QStringLiteral("SerieName"))->Visible());
    }

    void genrePopup()
    {
        Lists l;
        l.f->PageControl1->setCurrentIndex(leaf::TfrmSpr::pgGenres);
        // PopupTree tells the popup handlers which tree they act on; N1Click and the rest read it,
        // not the current page.
        l.f->PopupTree = l.f->GenreTree;
        TTable *g = l.dm()->tblGenre;
        // New entries are named by the "NewGLvl" message, so the checks compare against it.
        const QString fresh = l.f->Msg(QStringLiteral("NewGLvl"));
        QCOMPARE(fresh, QStringLiteral("New entry"));
        // At this level, on a nested genre: a top-level entry.
        QVERIFY(g->Locate(QStringLiteral("ID"), 3));
        // The new row gets the next free ID, 5, hence the "ID > 4" filter; coalesce lets a null
        // parent and a 0 parent both read as 0.
        l.f->N1Click();
        QCOMPARE(l.c.column("select Name, coalesce(ParentID, 0) from Genre where ID > 4"), (QStringList{fresh + "|0"}));
        // Below: a child of the current genre.
        QVERIFY(g->Locate(QStringLiteral("ID"), 2));
        // N2 adds below the current genre, here 2, as ID 6.
        l.f->N2Click();
        QCOMPARE(l.c.column("select Name, ParentID from Genre where ID > 5"), (QStringList{fresh + "|2"}));
        // To the top level.
        QVERIFY(g->Locate(QStringLiteral("ID"), 3));
        // N4 lifts genre 3 to the top level; the check accepts null or 0 as no parent.
        l.f->N4Click();
        QCOMPARE(l.c.value("select coalesce(ParentID, 0) from Genre where ID = 3").toInt(), 0);
        // Delete with the genres below it and the books' marks of all of them.
        l.c.exec({"update Genre set ParentID = 2 where ID = 3"});
        g->Refresh();
        QVERIFY(g->Locate(QStringLiteral("ID"), 1));
        // Queues the OK answer for the question N6Click asks before deleting.
        l.c.ui.pushButton(platform::BtnOk);
        l.f->N6Click();
        // Only 4 and the new top-level 5 remain, and only the marks on genre 4 survive.
        QCOMPARE(l.c.column("select ID from Genre order by ID"), (QStringList{"4", "5"}));
        QCOMPARE(l.count("select count(*) from Cr_Genre where GenreID not in (select ID from Genre)"), 0);
        QCOMPARE(l.c.column("select BookID, GenreID from Cr_Genre order by BookID, GenreID"),
                 (QStringList{"1|4", "6|4"}));
        // A declined question changes nothing.
        QVERIFY(g->Locate(QStringLiteral("ID"), 4));
        // With Cancel queued, genre 4 stays and the count remains 2.
        l.c.ui.pushButton(platform::BtnCancel);
        l.f->N6Click();
        QCOMPARE(l.count("select count(*) from Genre"), 2);
    }

    // Every way of deleting a genre or a literary series takes the entries below it and leaves
    // nothing pointing at what went: the tree's Delete key and the popup's Delete alike.
    void treeDeleteLeavesNoOrphans_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<QString>("rowsSql");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("linksSql");
        QTest::addColumn<QStringList>("links");
        // Each query lists what remains or what pointed at it. The ':' joins the two ends of a
        // link into one string per row, and '-' stands for a work without a series.
        const QString genres = QStringLiteral("select ID from Genre order by ID");
        const QString marks = QStringLiteral("select BookID || ':' || GenreID from Cr_Genre order by BookID, GenreID");
        const QString series = QStringLiteral("select ID from Series where Literary = 1 order by ID");
        const QString works = QStringLiteral("select ID || ':' || coalesce(LiterarySerie, '-') from Cont_Unit "
                                             "where ID >= 20 order by ID");
        // Every case is added once per way of deleting, so the Delete key and the popup must leave
        // identical rows.
        for (bool popup : {false, true}) {
            const char *how = popup ? "popup" : "Delete key";
            // Genre 2 takes sub-genre 3 along: 1 and 4 are left, and every mark on 2 or 3 is gone.
            QTest::addRow("genre with a sub-genre, %s", how)
                << int(leaf::TfrmSpr::pgGenres) << 2 << popup << genres << QStringList{"1", "4"} << marks
                << QStringList{"1:4", "2:1", "6:1", "6:4"};
            QTest::addRow("leaf genre, %s", how) << int(leaf::TfrmSpr::pgGenres) << 4 << popup << genres
                                                 << QStringList{"1", "2", "3"} << marks
                                                 << QStringList{"2:1", "3:3", "4:2", "6:1"};
            // Series 11 takes sub-series 12. Works 21 to 23 stay but lose their series, while 20
            // keeps series 10. Series 2 is a literary series from the seed and is untouched.
            QTest::addRow("literary series with sub-series, %s", how)
                << int(leaf::TfrmSpr::pgLSeries) << 11 << popup << series << QStringList{"2", "10"} << works
                << QStringList{"20:10", "21:-", "22:-", "23:-"};
            // The top series takes the whole chain, and every work in it is left without a series.
            QTest::addRow("top literary series, %s", how)
                << int(leaf::TfrmSpr::pgLSeries) << 10 << popup << series << QStringList{"2"} << works
                << QStringList{"20:-", "21:-", "22:-", "23:-"};
        }
    }
    void treeDeleteLeavesNoOrphans()
    {
        QFETCH(int, page);
        QFETCH(int, id);
        QFETCH(bool, popup);
        QFETCH(QString, rowsSql);
        QFETCH(QStringList, rows);
        QFETCH(QString, linksSql);
        QFETCH(QStringList, links);
        Lists l;
        // Shown so that the tree can take focus and receive the key press.
        l.f->show();
        l.f->PageControl1->setCurrentIndex(page);
        trees::TDBTreeView *tree = page == leaf::TfrmSpr::pgGenres ? l.f->GenreTree : l.f->treeLSerieTree;
        TDataSet *ds = tree->DataSet();
        QVERIFY(ds->Locate(QStringLiteral("ID"), id));
        QVERIFY(tree->currentItem());
        l.c.ui.pushButton(platform::BtnOk);
        if (popup) {
            l.f->PopupTree = tree;
            // trigger fires the action behind N6, the popup's Delete item.
            l.f->N6->trigger();
        } else {
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_Delete);
        }
        // An unused answer means no question was asked, so the delete never went through the
        // confirming path.
        QVERIFY2(l.c.ui.answers.empty(), "the delete was not asked for");
        QCOMPARE(l.c.column(rowsSql), rows);
        QCOMPARE(l.c.column(linksSql), links);
        // All four orphan checks run in every case, so a genre delete must not break series links
        // either, and the other way round.
        QCOMPARE(l.count("select count(*) from Cr_Genre where GenreID not in (select ID from Genre)"), 0);
        QCOMPARE(l.count("select count(*) from Cont_Unit where LiterarySerie not in (select ID from Series)"), 0);
        QCOMPARE(l.count("select count(*) from Genre where coalesce(ParentID, 0) <> 0 "
                         "and ParentID not in (select ID from Genre)"), 0);
        QCOMPARE(l.count("select count(*) from Series where coalesce(ParentID, 0) <> 0 "
                         "and ParentID not in (select ID from Series)"), 0);
        // The tree shows what is stored.
        QCOMPARE(trees::AllNodes(tree).size(), ds->RecordCount());
    }

    void treeDeleteKeyRollsBack()
    {
        Lists l;
        l.f->show();
        l.f->PageControl1->setCurrentIndex(leaf::TfrmSpr::pgGenres);
        // The parent's own row is refused after its sub-genre and the marks went: all of it stays.
        l.c.exec({"create trigger NoFiction before delete on Genre when old.ID = 2 begin select raise(abort, 'refused'); end"});
        // Whole rows are kept, so a change to any remaining column would show as well.
        const QStringList genres = l.c.column("select * from Genre order by ID");
        const QStringList marks = l.c.column("select * from Cr_Genre order by rowid");
        QVERIFY(l.dm()->tblGenre->Locate(QStringLiteral("ID"), 2));
        l.c.ui.pushButton(platform::BtnOk);
        l.f->GenreTree->setFocus();
        QTest::keyClick(l.f->GenreTree, Qt::Key_Delete);
        QCOMPARE(l.c.column("select * from Genre order by ID"), genres);
        QCOMPARE(l.c.column("select * from Cr_Genre order by rowid"), marks);
        // The refused delete must end its transaction, not leave it open on the session.
        QVERIFY(!l.dm()->Sess_book->InTransaction());
        // Afterwards a delete goes through as usual.
        l.c.exec({"drop trigger NoFiction"});
        QVERIFY(l.dm()->tblGenre->Locate(QStringLiteral("ID"), 4));
        l.c.ui.pushButton(platform::BtnOk);
        // The tree still has focus from the first press; leaf genre 4 goes with its marks.
        QTest::keyClick(l.f->GenreTree, Qt::Key_Delete);
        QCOMPARE(l.c.column("select ID from Genre order by ID"), (QStringList{"1", "2", "3"}));
        QCOMPARE(l.count("select count(*) from Cr_Genre where GenreID = 4"), 0);
    }

    // Every genre delete is refused here. Called directly, N6Click lets the EDatabaseError out to
    // its caller, and the counts show the seeded 4 genres and 6 marks untouched.
    void genreBranchRollsBack()
    {
        Lists l;
        l.c.exec({"create trigger NoGenreDelete before delete on Genre begin select raise(abort, 'refused'); end"});
        QVERIFY(l.dm()->tblGenre->Locate(QStringLiteral("ID"), 1));
        l.f->PopupTree = l.f->GenreTree;
        l.c.ui.pushButton(platform::BtnOk);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, l.f->N6Click());
        QVERIFY(!l.dm()->Sess_book->InTransaction());
        QCOMPARE(l.count("select count(*) from Genre"), 4);
        QCOMPARE(l.count("select count(*) from Cr_Genre"), 6); // the marks stay with their genres
    }

    void deleteWorkLeavesNoOrphans()
    {
        Lists l;
        // Asimov (3) wrote Foundation (2): in book 3, translated, with an award.
        QVERIFY(l.dm()->tblAuthor->Locate(QStringLiteral("ID"), 3));
        l.f->PageControl1->setCurrentIndex(leaf::TfrmSpr::pgAuthors);
        // With author 3 current, TMPQuery holds that author's works; work 2 is made current there,
        // and BitBtn3, the work delete, must be enabled.
        QVERIFY(l.f->TMPQuery->Locate(QStringLiteral("ID"), 2));
        QVERIFY(l.f->BitBtn3->isEnabled());
        l.c.ui.pushButton(platform::BtnOk);
        l.f->BitBtn3Click();
        // The question says the work leaves the book that contains it.
        QCOMPARE(l.c.ui.requests.back().text,
                 QStringLiteral("Delete the work 'Foundation'? It leaves every book that contains it (1)."));
        // After the delete, no link table keeps a row for the work that went: contents, work
        // authors of type '2', translations and contests.
        QCOMPARE(l.count("select count(*) from Cont_Unit where ID = 2"), 0);
        QCOMPARE(l.count("select count(*) from Cr_Content where UnitID not in (select ID from Cont_Unit)"), 0);
        QCOMPARE(l.count("select count(*) from Cr_Authors where Type = '2' and ID not in (select ID from Cont_Unit)"), 0);
        QCOMPARE(l.count("select count(*) from Cr_Trans where UnitID not in (select ID from Cont_Unit)"), 0);
        QCOMPARE(l.count("select count(*) from CR_CONTEST where UnitID not in (select ID from Cont_Unit)"), 0);
        // The book and the other works stay; the shared work of Tolstoy and Asimov too.
        QCOMPARE(l.count("select count(*) from Books where ID = 3"), 1);
        // Work 1 and the shared work 3 stay; the ID filter leaves out the works from 20 up.
        QCOMPARE(l.c.column("select ID from Cont_Unit where ID < 10 order by ID"), (QStringList{"1", "3"}));
        // The author's works grid and its counter are refreshed to the one work left.
        QCOMPARE(gridColumn(l.f->DBGrid7, QStringLiteral("Name")), (QStringList{"Рассказ"}));
        QCOMPARE(l.f->ContStat->text(), QStringLiteral("Works: 1"));
    }

    void deleteWorkAllOrNothing()
    {
        // No window: the test opens a session of its own and calls DeleteWork on work 2 directly.
        Lists l(false);
        // The work row itself is refused, so DeleteWork fails as a whole; each link table must
        // still hold its row for work 2.
        l.c.exec({"create trigger NoWorkDelete before delete on Cont_Unit begin select raise(abort, 'refused'); end"});
        TSession s;
        s.OpenAlias(kAlias);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, leaf::DeleteWork(s, 2));
        s.Close();
        QCOMPARE(l.count("select count(*) from Cr_Content where UnitID = 2"), 1);
        QCOMPARE(l.count("select count(*) from Cr_Authors where ID = 2 and Type = '2'"), 1);
        QCOMPARE(l.count("select count(*) from Cr_Trans where UnitID = 2"), 1);
        QCOMPARE(l.count("select count(*) from CR_CONTEST where UnitID = 2"), 1);
    }

    void declinedWorkDelete()
    {
        Lists l;
        QVERIFY(l.dm()->tblAuthor->Locate(QStringLiteral("ID"), 3));
        l.c.ui.pushButton(platform::BtnCancel);
        l.f->BitBtn3Click();
        // Cancel leaves all seven works: three from the seed and 20 to 23.
        QCOMPARE(l.count("select count(*) from Cont_Unit"), 7);
    }

    void nameBoxSearch_data()
    {
        QTest::addColumn<QString>("typed");
        // Typed text is matched literally. A quote, a percent sign or an underscore match only
        // themselves, a lone '%' or '_' finds nothing, and letters keep their case.
        QTest::addColumn<QString>("found"); // empty: no such publisher, the row stays
        QTest::newRow("cyrillic") << "Нау" << "Наука";
        QTest::newRow("quote") << "O'B" << "O'Brien Press";
        QTest::newRow("percent") << "50%" << "50% Press";
        // "A_" must land on 'A_B Books' and not on 'AXB Books', which '_' as a wildcard would also
        // match.
        QTest::newRow("underscore") << "A_" << "A_B Books";
        QTest::newRow("percent is no wildcard") << "%" << "";
        QTest::newRow("underscore is no wildcard") << "_" << "";
        QTest::newRow("case as typed") << "penguin" << "";
    }
    void nameBoxSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        Lists l(false);
        l.c.exec({"insert into Publisher(ID, Name) values (4, '50% Press'), (5, 'A_B Books'), (6, 'AXB Books')"});
        leaf::RunForm(3, nullptr, nullptr);
        leaf::TfrmSpr *f = leaf::G().SprForm;
        f->PageControl1->setCurrentIndex(leaf::TfrmSpr::pgPublishers);
        TTable *p = leaf::G().BDM->tblPublisher;
        // Publisher 6 is current first, so a search that finds nothing shows as the table still on
        // 'AXB Books'.
        p->Locate(QStringLiteral("ID"), 6);
        // setText alone starts the search, with no key press.
        f->eName->setText(typed);
        // Add is enabled whether or not a publisher was found.
        QVERIFY(f->cmdAdd->isEnabled());
        QCOMPARE(p->FieldValue(QStringLiteral("Name")).toString(), found.isEmpty() ? QStringLiteral("AXB Books") : found);
    }

    void nameBoxAdds_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("check"); // a query over what was added
        QTest::addColumn<QString>("expected");
        // The name holds a quote, a percent sign and an underscore, so every page must store it as
        // literal text. Each check selects only rows above the IDs already present.
        QTest::newRow("author") << int(leaf::TfrmSpr::pgAuthors) << "select ShortName from Authors where ID > 4"
                                << "O'Hara 100%_";
        QTest::newRow("publisher") << int(leaf::TfrmSpr::pgPublishers) << "select Name from Publisher where ID > 3"
                                   << "O'Hara 100%_";
        QTest::newRow("genre, top level") << int(leaf::TfrmSpr::pgGenres)
                                          << "select Name || '|' || coalesce(ParentID, 0) from Genre where ID > 4"
                                          << "O'Hara 100%_|0";
        // Series and literary series share the Series table and differ in the Literary flag; ">
        // 12" skips the rows inserted by Lists.
        QTest::newRow("series") << int(leaf::TfrmSpr::pgSeries)
                                << "select SeriesName || '|' || Literary from Series where ID > 12" << "O'Hara 100%_|0";
        QTest::newRow("literary series") << int(leaf::TfrmSpr::pgLSeries)
                                         << "select SeriesName || '|' || Literary from Series where ID > 12"
                                         << "O'Hara 100%_|1";
        QTest::newRow("work type") << int(leaf::TfrmSpr::pgTypes) << "select TypeName from Types" << "O'Hara 100%_";
        QTest::newRow("state") << int(leaf::TfrmSpr::pgStates) << "select Name from States where ID > 4" << "O'Hara 100%_";
        QTest::newRow("translator") << int(leaf::TfrmSpr::pgTrans) << "select Name from Trans where ID > 1"
                                    << "O'Hara 100%_";
        QTest::newRow("edition list") << int(leaf::TfrmSpr::pgEditions) << "select Name from Languages" << "O'Hara 100%_";
    }
    void nameBoxAdds()
    {
        QFETCH(int, page);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        Lists l;
        l.f->PageControl1->setCurrentIndex(page);
        l.f->eName->setText(QStringLiteral("O'Hara 100%_"));
        l.f->cmdAddClick();
        // Exactly one new row, with the name unchanged.
        QCOMPARE(l.c.column(check), QStringList{expected});
        // After a successful add the box is emptied and Add is disabled again.
        QVERIFY(l.f->eName->text().isEmpty());
        QVERIFY(!l.f->cmdAdd->isEnabled());
    }

    void blankNameRefused()
    {
        Lists l;
        l.f->PageControl1->setCurrentIndex(leaf::TfrmSpr::pgPublishers);
        // A name of blanks only is refused with one message, and the three seeded publishers stay.
        l.f->eName->setText(QStringLiteral("   "));
        l.f->cmdAddClick();
        QCOMPARE(l.count("select count(*) from Publisher"), 3);
        QCOMPARE(l.c.ui.messages().size(), 1);
    }

    void windowKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("page");
        // Ctrl with a digit picks a page: digits 1 to 9 give pages 0 to 8, and 0 gives page 9.
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << 0;
        QTest::newRow("Ctrl+5") << int(Qt::Key_5) << 4;
        QTest::newRow("Ctrl+9") << int(Qt::Key_9) << 8;
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << 9;
    }
    void windowKeys()
    {
        QFETCH(int, key);
        QFETCH(int, page);
        Lists l;
        l.f->show();
        // The keys go to the name box, so they must work while it holds the keyboard.
        QTest::keyClick(l.f->eName, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(l.f->PageControl1->currentIndex(), page);
        // AuthorsPageActive is true only when page 0 is chosen.
        QCOMPARE(l.dm()->AuthorsPageActive, page == 0);
    }

    void ctrlEnterAddsAndCtrlQCloses()
    {
        Lists l;
        l.f->show();
        l.f->PageControl1->setCurrentIndex(leaf::TfrmSpr::pgTrans);
        QTest::keyClick(l.f->eName, Qt::Key_Return, Qt::ControlModifier); // nothing typed: nothing added
        // One translator, from the seed: the empty box added nothing.
        QCOMPARE(l.count("select count(*) from Trans"), 1);
        l.f->eName->setText(QStringLiteral("Чуковский К."));
        QTest::keyClick(l.f->eName, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(l.c.column("select Name from Trans order by ID"), (QStringList{"Райт Р.", "Чуковский К."}));
        // dbStat shows the row count of the current page's table.
        QCOMPARE(l.f->dbStat->text(), QStringLiteral("2"));
        QTest::keyClick(l.f->eName, Qt::Key_Q, Qt::ControlModifier);
        // Ctrl+Q hides the window without destroying it, as the next request shows.
        QVERIFY(!l.f->isVisible());
        // Shown again on the next request: the same window.
        leaf::RunForm(3, nullptr, nullptr);
        // RunForm returns the same object and shows it again.
        QCOMPARE(leaf::G().SprForm, l.f);
        QVERIFY(l.f->isVisible());
    }

    void recordCount_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("count");
        QTest::newRow("authors") << 0 << "4";
        QTest::newRow("publishers") << 1 << "3";
        QTest::newRow("genres") << 2 << "??";
        QTest::newRow("series") << 3 << "1";
        QTest::newRow("literary series") << 4 << "??";
        QTest::newRow("states") << 6 << "4";
        QTest::newRow("parameters") << 8 << "1";
    }
    void recordCount()
    {
        QFETCH(int, page);
        QFETCH(QString, count);
        Lists l;
        l.f->PageControl1->setCurrentIndex(page);
        QCOMPARE(l.f->dbStat->text(), count);
    }

    void editionListChooser()
    {
        Lists l;
        l.f->PageControl1->setCurrentIndex(leaf::TfrmSpr::pgEditions);
        // Six lists to choose from, with item 5 the publishing organisations.
        QCOMPARE(l.f->cbPubSpr->count(), 6);
        QCOMPARE(l.f->cbPubSpr->itemText(5), QStringLiteral("Publishing organisations"));
        l.f->cbPubSpr->setCurrentIndex(5);
        // Choosing an item rebinds the one grid to that list's data source.
        QCOMPARE(l.f->DBGridEh2->DataSource(), l.dm()->dsPubOrg);
        l.f->cbPubSpr->setCurrentIndex(0);
        QCOMPARE(l.f->DBGridEh2->DataSource(), l.dm()->dsLanguages);
    }

    void safeLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        // SafeLinkAddress accepts the http, https, ftp and mailto rows whatever the case of the
        // scheme. It refuses file, javascript, text without a scheme and an empty string.
        QTest::newRow("https") << "https://example.org/a?b=1" << true;
        QTest::newRow("http") << "http://example.org" << true;
        QTest::newRow("ftp") << "ftp://example.org/file" << true;
        QTest::newRow("mailto") << "mailto:leo@example.org" << true;
        QTest::newRow("capital scheme") << "HTTPS://example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("command") << "xterm -e rm" << false;
        QTest::newRow("empty") << "" << false;
    }
    void safeLinks()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        // The rule is checked directly first, then through the link button of the authors page.
        QCOMPARE(leaf::SafeLinkAddress(address), opened);
        Lists l;
        QList<QUrl> asked;
        // The opener is swapped for one that records the address. Restoring it before the checks
        // keeps the stub from outliving a failing QCOMPARE.
        const auto kept = kit::TDBRichEdit::OpenUrl;
        kit::TDBRichEdit::OpenUrl = [&](const QUrl &u) {
            asked << u;
            return true;
        };
        l.c.exec({QStringLiteral("insert into URLS(Name, URL, Type, ParentID) values ('Site', '%1', 'a', 1)")
                      .arg(QString(address).replace(QLatin1Char('\''), QStringLiteral("''")))});
        QVERIFY(l.dm()->tblAuthor->Locate(QStringLiteral("ID"), 1));
        // Refreshed after the insert so the link edit shows the new row's Name.
        l.dm()->tblAuthorURL->Refresh();
        QCOMPARE(l.f->eAuthorURL->text(), QStringLiteral("Site"));
        l.f->eAuthorURLButtonClick();
        kit::TDBRichEdit::OpenUrl = kept;
        // A refused address reaches no opener and gives one message instead.
        QCOMPARE(asked.size(), opened ? 1 : 0);
        QCOMPARE(l.c.ui.messages().size(), opened ? 0 : 1);
    }

    void mailOpensMailto()
    {
        Lists l;
        QList<QUrl> asked;
        const auto kept = kit::TDBRichEdit::OpenUrl;
        kit::TDBRichEdit::OpenUrl = [&](const QUrl &u) {
            asked << u;
            return true;
        };
        l.c.exec({"update Authors set Email = 'leo@example.org' where ID = 1"});
        l.dm()->tblAuthor->Refresh();
        QVERIFY(l.dm()->tblAuthor->Locate(QStringLiteral("ID"), 1));
        l.f->eAuthorEmailButtonClick();
        kit::TDBRichEdit::OpenUrl = kept;
        // The e-mail field is opened as a mailto: address with its text unchanged.
        QCOMPARE(asked, (QList<QUrl>{QUrl(QStringLiteral("mailto:leo@example.org"))}));
    }

    void photos()
    {
        Lists l;
        l.f->PageControl1->setCurrentIndex(leaf::TfrmSpr::pgAuthors);
        // Author 2 starts with no photos, so the two adds get NPP 1 and 2.
        QVERIFY(l.dm()->tblAuthor->Locate(QStringLiteral("ID"), 2));
        QVERIFY(l.f->tblAuthorImage->Active());
        l.f->BitBtn4Click();
        l.f->BitBtn4Click();
        QCOMPARE(l.c.column("select AuthorID, NPP from AuthImg order by ID"), (QStringList{"2|1", "2|2"}));
        // The status reads current position over total; after the adds the last photo is current.
        QCOMPARE(l.f->DBStatusLabel1->text(), QStringLiteral("2 / 2"));
        // Prior is enabled away from the first photo and Next away from the last.
        QVERIFY(l.f->bPriorAImg->isEnabled());
        QVERIFY(!l.f->bNextAImg->isEnabled());
        l.f->bPriorAImgClick();
        QVERIFY(!l.f->bPriorAImg->isEnabled());
        QVERIFY(l.f->bNextAImg->isEnabled());
        // A file that is no picture is refused, the row keeps no bytes.
        QTemporaryDir d;
        const QString bad = d.filePath(QStringLiteral("not a picture.jpg"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text");
        file.close();
        // Queues the path as the answer to the file question that cmdFindImage asks.
        l.c.ui.pushText(bad);
        l.f->cmdFindImage->click();
        // The text file is refused: no row gets Image bytes, and one message is shown.
        QCOMPARE(l.count("select count(*) from AuthImg where Image is not null"), 0);
        QCOMPARE(l.c.ui.messages().size(), 1);
        // Another page: the photos are not read.
        l.f->PageControl1->setCurrentIndex(leaf::TfrmSpr::pgPublishers);
        // Leaving the authors page closes the photo table, so photos are read only there.
        QVERIFY(!l.f->tblAuthorImage->Active());
    }

    void universalList()
    {
        Lists l;
        l.c.exec({"insert into URLS(Name, URL, Type, ParentID) values ('Wiki', 'https://example.org', 'a', 1)"});
        QVERIFY(l.dm()->tblAuthor->Locate(QStringLiteral("ID"), 1));
        l.dm()->tblAuthorURL->Refresh();
        leaf::TfrmUniSpr u(l.f);
        // The universal list is given the author links' data source; the check below expects its
        // navigator and grid to share it.
        u.SetDataSource(l.dm()->dsAuthorURL);
        // Hints are checked by position: 0 is First, 9 is Refresh.
        QCOMPARE(u.DBNavigator1->Hints().value(0), QStringLiteral("First"));
        QCOMPARE(u.DBNavigator1->Hints().value(9), QStringLiteral("Refresh"));
        QCOMPARE(u.SpeedButton1->text(), QStringLiteral("Close"));
        QCOMPARE(gridColumn(u.DBGridEh1, QStringLiteral("URL")), (QStringList{"https://example.org"}));
        QCOMPARE(u.DBGridEh1->DataSource(), u.DBNavigator1->DataSource());
    }

    void englishEverywhere()
    {
        Lists l;
        l.f->show();
        for (int page = 0; page < leaf::TfrmSpr::kPageCount; ++page) {
            l.f->PageControl1->setCurrentIndex(page);
            // Each of the kPageCount tabs must have a title.
            QVERIFY2(!l.f->PageControl1->tabText(page).isEmpty(), qPrintable(QString::number(page)));
        }
        // The Unicode Cyrillic block; any letter from it in a caption fails the test.
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        for (QAbstractButton *b : l.f->findChildren<QAbstractButton *>())
            QVERIFY2(!b->text().contains(cyrillic), qPrintable(b->objectName()));
        for (QLabel *lb : l.f->findChildren<QLabel *>())
            if (lb != l.f->dbStat && lb != l.f->DBStatusLabel1)
                QVERIFY2(!lb->text().contains(cyrillic), qPrintable(lb->objectName()));
        for (QAction *a : l.f->TreePopup->actions())
            QVERIFY(!a->text().contains(cyrillic));
        QVERIFY(!l.f->windowTitle().contains(cyrillic));
        // Column titles come from the fields' display names and are checked for every column of
        // every grid.
        for (platform::widgets::TDBGrid *g : l.f->findChildren<platform::widgets::TDBGrid *>())
            for (int c = 0; c < g->ColumnCount(); ++c)
                QVERIFY2(!g->ColumnField(c)->DisplayName().contains(cyrillic),
                         qPrintable(g->objectName() + QLatin1Char(' ') + g->ColumnField(c)->FieldName()));
    }

    void windowGoesBeforeDataModule()
    {
        Lists l;
        delete l.f;
        // Deleting the window directly must clear both its pointer and its created flag in G().
        QVERIFY(!leaf::G().SprForm);
        QVERIFY(!leaf::G().SprFormCreated);
        // The data module goes on without calling into the window.
        QVERIFY(l.dm()->tblAuthor->Locate(QStringLiteral("ID"), 1));
        l.dm()->tblAuthorURL->Refresh();
        l.dm()->tblAuthor->Next();
        // The author links' data-change handler is cleared, so moving the author no longer calls
        // into the deleted window.
        QVERIFY(!l.dm()->dsAuthorURL->OnDataChange);
        // A new request builds a new window.
        leaf::RunForm(3, nullptr, nullptr);
        // A new request builds a fresh window.
        QVERIFY(leaf::G().SprForm);
    }

    // A catalogue whose lists cannot be opened: one message each time the window is asked for,
    // however often the window is activated again (closing the message box activates it).
    void damagedCatalogueShowsOneMessage()
    {
        Lists l(false);
        // No window yet; the dropped AUTHIMG table makes the lists fail to open.
        l.c.exec({"drop table AUTHIMG"});
        leaf::TfrmSpr *window = nullptr;
        int reactivations = 0;
        // Each message request sends the window another activation, as closing a message box
        // would. The counter stops after 20, so a message per activation ends instead of looping.
        l.c.ui.handler = [&](const platform::UiRequest &) {
            if (window && reactivations++ < 20) {
                QEvent activate(QEvent::WindowActivate);
                QApplication::sendEvent(window, &activate);
            }
            return platform::UiAnswer{};
        };
        const auto errors = [&] { return l.c.ui.messages().size(); };
        leaf::RunForm(3, nullptr, nullptr);
        window = leaf::G().SprForm;
        // The window object exists even though opening failed, so activations can be sent to it.
        QVERIFY(window);
        for (int i = 0; i < 5; ++i) {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(window, &activate);
        }
        // After all the activations there is still one message, and it names the table.
        QVERIFY2(errors() == 1, qPrintable(l.c.ui.messages().join(QLatin1Char('\n'))));
        QVERIFY(l.c.ui.messages().first().contains(QStringLiteral("AUTHIMG"), Qt::CaseInsensitive));
        QVERIFY(!window->isVisible());

        // Asked for again: tried again, one more message, and the window goes again.
        leaf::RunForm(3, nullptr, nullptr);
        for (int i = 0; i < 5; ++i) {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(window, &activate);
        }
        // Asked for again, the window tries again and shows exactly one more message.
        QCOMPARE(errors(), 2);
        QVERIFY(!window->isVisible());
    }

    // A file that is no catalogue: one message in the user's language naming the file, no
    // window, and the same again when the lists are asked for again.
    void damagedFileShowsOneMessage()
    {
        Lists l(false);
        const QString file = platform::db::aliasDatabaseFile(l.c.alias);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file becomes 8192 bytes of 'x', which is no database.
            f.write(QByteArray(8192, 'x'));
        }
        for (int ask = 1; ask <= 2; ++ask) {
            leaf::RunForm(3, nullptr, nullptr);
            QCOMPARE(l.c.ui.messages().size(), ask);
            const QString shown = l.c.ui.messages().last();
            // Each ask adds exactly one message, which names the file with native separators and
            // never says "database"; no window is left.
            QVERIFY2(shown.contains(QDir::toNativeSeparators(file)), qPrintable(shown));
            QVERIFY2(!shown.contains(QLatin1String("database"), Qt::CaseInsensitive), qPrintable(shown));
            QVERIFY(!leaf::G().SprForm);
        }
    }

    void destroyFormFreesWindow()
    {
        Lists l;
        QPointer<leaf::TfrmSpr> f = l.f;
        QVERIFY(leaf::G().SprFormCreated);
        leaf::DestroyForm();
        // The QPointer turns null once the window is deleted, so DestroyForm must delete it and
        // clear SprFormCreated.
        QVERIFY(f.isNull());
        QVERIFY(!leaf::G().SprFormCreated);
    }
};

// QTEST_MAIN supplies main, which runs each private slot in turn, each _data slot before its test.
QTEST_MAIN(TestSpr)
#include "test_spr.moc"
