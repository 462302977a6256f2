// The books data module on a catalogue built from the shipped schema: opening, entry points,
// cascades, the filter's WHERE clause against real rows, and the lending history.
#include "books/USpr.h"
#include "fixtures/BooksFixture.h"

#include "books/BooksLogic.h"
#include "books/UBooks.h"
#include "books/UState.h"
#include "fixtures/PluginModule.h"

#include <QLibrary>
#include <QProgressBar>
#include <QTabWidget>

using namespace leaf;
using namespace bookstest;

namespace {

// Reads every row of an open query from first to last and returns the ID column sorted ascending,
// so tests compare sets of books and not the list's own order.
QList<qint64> openIds(TQuery *q)
{
    QList<qint64> ids;
    for (q->First(); !q->Eof(); q->Next())
        ids << q->FieldValue(QStringLiteral("ID")).toLongLong();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Runs the book list with the WHERE clause the filter record yields, on the data module's own list
// query, and returns the IDs found; "(all)" is the same no-choice marker ResetFilter is given in
// the tests.
QList<qint64> filtered(TBDM *dm, const TBookFltRec &rec)
{
    const TSqlPart w = BuildBookWhere(rec, QStringLiteral("(all)"));
    TQuery *q = dm->BookQuery;
    // Closed before the statement is replaced, so Open runs the new WHERE clause; the query is
    // left open on the filtered rows.
    q->Close();
    BookListStatement().Put(*q, w);
    q->Open();
    return openIds(q);
}

// Turns an expected list such as "1,6" into {1, 6}; an empty string gives an empty list because
// empty parts are skipped, which is how rows expecting no books are written.
QList<qint64> idList(const QString &s)
{
    QList<qint64> out;
    for (const QString &p : s.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << p.toLongLong();
    return out;
}

} // namespace

// Tests of the data module, each slot on its own Catalogue, so rows written in one never reach
// another.
class TestBooksCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Each test must start with no data module, since RunForm reuses one that is already there.
    void init() { QVERIFY(!G().BDM); }
    // Destroys the window and module even when a test failed before reaching its own DestroyForm.
    void cleanup() { leaf::DestroyForm(); }

    void openingProgress()
    {
        Catalogue c;
        QProgressBar bar;
        bar.setRange(0, 100);
        QList<int> seen;
        connect(&bar, &QProgressBar::valueChanged, this, [&](int v) { seen << v; });
        leaf::RunForm(2, &bar, nullptr); // no window: only the data module
        TBDM *dm = G().BDM;
        QVERIFY(dm && dm->Opened());
        QVERIFY(!G().BooksForm);
        // Progress only rises while the module opens and ends at 0.
        QVERIFY2(seen.size() > 10, qPrintable(QString::number(seen.size())));
        QCOMPARE(seen.last(), 0);
        // Starts at 1 and stops before the last value: every step up to the one before last must
        // be higher than its predecessor, while the last is the reset to 0 checked above. For
        // example 5, 12, 40, 0 passes and 5, 5, 40, 0 fails at step 1.
        for (qsizetype i = 1; i + 1 < seen.size(); ++i)
            QVERIFY2(seen[i] > seen[i - 1], qPrintable(QStringLiteral("step %1: %2 after %3").arg(i).arg(seen[i]).arg(seen[i - 1])));
        // Every dataset a data source shows is open, except the whole link tables, which
        // nothing shows, and the works, which open when first asked for.
        const QList<TDataSet *> later{dm->tblCrAuthors, dm->tblCrCont, dm->tblContent};
        int datasets = 0;
        for (QObject *o : dm->Components())
            if (auto *s = qobject_cast<TDataSource *>(o))
                if (TDataSet *ds = s->DataSet()) {
                    // Active exactly when the dataset is not one of the three opened later, so an
                    // open later one fails as surely as a closed other one.
                    QVERIFY2(ds->Active() != later.contains(ds), qPrintable(ds->objectName()));
                    ++datasets;
                }
        // Keeps the loop from passing because it found few or no data sources.
        QVERIFY(datasets > 30);
        // In mode 2 the book list query stays closed and the works page is not active.
        QVERIFY(!dm->BookQuery->Active());
        QVERIFY(!dm->ContentsActive);
        // The first call to Works() opens the dataset it returns.
        QVERIFY(dm->Works()->Active());
        // Translated after opening (english.lng).
        QCOMPARE(dm->tblState->FieldByName(QStringLiteral("Name"))->DisplayLabel(), QStringLiteral("Addressee/State"));
    }

    // Mode 1 shows the books window and mode 3 the reference lists, both on one shared data
    // module; a plugin list gains a reference while the module holds it and loses it when replaced
    // or destroyed.
    void runFormModesAndDestroy()
    {
        Catalogue c;
        c.seed();
        platform::plugin::UtilityPluginInfo info;
        info.name = QStringLiteral(".txt");
        info.description = QStringLiteral("Text converter");
        info.path = QStringLiteral("/nowhere/conv.so");
        info.kind = kPlugKindBookExport;
        // first holds one export entry and second two copies of it; only their reference counts
        // are checked below.
        platform::plugin::PlugList first({info}), second({info, info});
        // The 1 is the test's own reference.
        QCOMPARE(TAPlugs_RefCount(first.data()), 1);

        leaf::RunForm(1, nullptr, first.data());
        TBDM *dm = G().BDM;
        TBooksForm *form = G().BooksForm;
        QVERIFY(form && form->isVisible());
        QCOMPARE(dm->MainWindow, form);
        // Running the form took one more reference on the list.
        QCOMPARE(TAPlugs_RefCount(first.data()), 2);
        // One export plugin gives one action in the export menu.
        QCOMPARE(form->miExport->actions().size(), 1);

        // Running mode 1 again reuses the window and the module but swaps the plugin list: the old
        // list drops back to the test's reference and the new one gains one.
        leaf::RunForm(1, nullptr, second.data());
        QCOMPARE(G().BooksForm, form);
        QCOMPARE(G().BDM, dm);
        QCOMPARE(TAPlugs_RefCount(first.data()), 1);
        QCOMPARE(TAPlugs_RefCount(second.data()), 2);

        c.ui.requests.clear();
        leaf::RunForm(3, nullptr, second.data()); // the reference lists, on the same data module
        QCOMPARE(G().BDM, dm);
        QVERIFY(G().SprForm && G().SprForm->isVisible());
        // Showing the reference lists put no question or message to the user.
        QCOMPARE(c.ui.requests.size(), 0);
        // Mode 3 took no further reference on the list the module already holds.
        QCOMPARE(TAPlugs_RefCount(second.data()), 2);

        QPointer<TBooksForm> watch(form);
        QPointer<TBDM> watchDm(dm);
        // DestroyForm deletes the window and the module, which the QPointers see, and clears every
        // global pointer and flag that held them.
        leaf::DestroyForm();
        QVERIFY(!watch);
        QVERIFY(!watchDm);
        QVERIFY(!G().BDM && !G().BooksForm && !G().BooksFormCreated && !G().SprForm);
        QCOMPARE(TAPlugs_RefCount(second.data()), 1);
        // Again after a destroy: fresh objects.
        leaf::RunForm(1, nullptr, nullptr);
        // After a destroy RunForm builds a new module and window, and a null plugin list is
        // accepted.
        QVERIFY(G().BooksForm && G().BDM);
        leaf::DestroyForm();
        leaf::DestroyForm(); // twice is harmless
    }

    // Loads the built plugin library and drives it through its exported entry points as a host
    // would: type and name, run, destroy, then unload.
    void moduleEntryPoints()
    {
        Catalogue c;
        cataloguetest::PluginModule module(QStringLiteral("pln_leaf.so"));
        const QString error = module.load();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(module.typeText(), QStringLiteral("1"));
        QCOMPARE(module.nameText(), QStringLiteral("mDLL1"));
        QProgressBar bar;
        bar.setRange(0, 100);
        int moves = 0;
        connect(&bar, &QProgressBar::valueChanged, this, [&] { ++moves; });
        // 0x102 has 2 in its low byte, so the module runs in the data-module-only mode and the bar
        // moves as in openingProgress.
        module.run(nullptr, nullptr, nullptr, 0x100 | 2, &bar, nullptr); // only the low byte is the mode
        QVERIFY(moves > 10);
        QCOMPARE(bar.value(), 0);
        module.destroy();
        // unload() returning true shows the library could be released after destroy().
        QVERIFY(module.lib.unload());
    }

    // With the alias gone the module is still created, but it is not opened.
    void missingCatalogueIsReported()
    {
        Catalogue c;
        // Removes the alias the base class made, so opening finds no catalogue.
        deleteAlias(kAlias);
        leaf::RunForm(1, nullptr, nullptr);
        QVERIFY(G().BDM && !G().BDM->Opened());
        // One message naming the file, and no window over a catalogue that is not there.
        QCOMPARE(c.ui.messages().size(), 1);
        QVERIFY(!G().BooksForm);
        leaf::DestroyForm();
        QVERIFY(!G().BDM);
    }

    // Deleting author 10 asks first; on OK it removes the author, each work that only this author
    // wrote, each book whose only book author it is, their links, its pictures and its URLs of
    // type 'a'. Worked: unit 10 (author 10 alone) goes and unit 11 (authors 10 and 11) stays; book
    // 10 goes although it also holds unit 11, and its Cr_Content row to unit 11 stays.
    void authorCascade()
    {
        Catalogue c;
        c.exec({
            "insert into Authors(ID, ShortName) values (10, 'Solo'), (11, 'Partner')",
            "insert into Cont_Unit(ID, Name) values (10, 'Solo work'), (11, 'Joint work')",
            "insert into Cr_Authors(ID, AuthorID, Type, Main) values (10, 10, '2', 1), (11, 10, '2', 1), (11, 11, '2', 1),"
            " (10, 10, '1', 1), (11, 10, '1', 1), (11, 11, '1', 1)",
            "insert into Books(ID, Title, InfoID) values (10, 'Solo book', 0), (11, 'Joint book', 0)",
            "insert into Cr_Content(BookID, UnitID) values (10, 10), (10, 11), (11, 11)",
            "insert into Cr_Genre(BookID, GenreID) values (10, 1)",
            "insert into AuthImg(AuthorID, NPP) values (10, 1), (11, 1)",
            "insert into URLS(Type, ParentID, Name) values ('a', 10, 'x'), ('a', 11, 'y'), ('b', 10, 'z')",
        });
        leaf::RunForm(2, nullptr, nullptr);
        TBDM *dm = G().BDM;
        QVERIFY(dm->tblAuthor->Locate(QStringLiteral("ID"), 10));
        // Queues the answer to the next question; Cancel makes DeleteAuthor return false and
        // change nothing.
        c.ui.pushButton(platform::BtnCancel);
        QVERIFY(!dm->DeleteAuthor());
        QCOMPARE(c.value("select count(*) from Authors").toInt(), 2);
        QCOMPARE(c.ui.requests.last().text, dm->Msg(QStringLiteral("DELBPos")));

        c.ui.pushButton(platform::BtnOk);
        QVERIFY(dm->DeleteAuthor());
        QCOMPARE(c.column("select ID from Authors"), QStringList{"11"});
        QCOMPARE(c.column("select ID from Cont_Unit"), QStringList{"11"});
        QCOMPARE(c.column("select BookID || '/' || UnitID from Cr_Content order by 1"), (QStringList{"10/11", "11/11"}));
        QCOMPARE(c.column("select ID from Books"), QStringList{"11"});
        QCOMPARE(c.column("select count(*) from Cr_Genre"), QStringList{"1"}); // links of the book stay
        QCOMPARE(c.column("select AuthorID from AuthImg"), QStringList{"11"});
        // Only author 10's URL of type 'a' went; 'z' also belongs to author 10 but has type 'b'.
        QCOMPARE(c.column("select Name from URLS order by 1"), (QStringList{"y", "z"}));
        QCOMPARE(c.column("select count(*) from Cr_Authors where AuthorID = 10"), QStringList{"0"});
        // Author 11 keeps its two links, to unit 11 and to book 11, one of each type.
        QCOMPARE(c.column("select count(*) from Cr_Authors where AuthorID = 11"), QStringList{"2"});
    }

    // The cascade runs in one transaction: when a statement fails the error comes out, the
    // transaction is ended and each earlier delete is undone.
    void authorCascadeRollsBack()
    {
        Catalogue c;
        c.exec({
            "insert into Authors(ID, ShortName) values (10, 'Solo')",
            "insert into Cont_Unit(ID, Name) values (10, 'Solo work')",
            "insert into Cr_Authors(ID, AuthorID, Type, Main) values (10, 10, '2', 1), (10, 10, '1', 1)",
            "insert into Books(ID, Title) values (10, 'Solo book')",
            "insert into Cr_Content(BookID, UnitID) values (10, 10)",
        });
        leaf::RunForm(2, nullptr, nullptr);
        TBDM *dm = G().BDM;
        dm->Sess_book->ExecSQL(QStringLiteral("drop table AuthImg")); // the fourth statement fails
        QVERIFY(dm->tblAuthor->Locate(QStringLiteral("ID"), 10));
        // The failure comes out as an EDatabaseError, not as a false return.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->DeleteAuthor());
        QVERIFY(!dm->Sess_book->InTransaction());
        QCOMPARE(c.column("select count(*) from Authors"), QStringList{"1"});
        QCOMPARE(c.column("select count(*) from Cont_Unit"), QStringList{"1"});
        QCOMPARE(c.column("select count(*) from Books"), QStringList{"1"});
        QCOMPARE(c.column("select count(*) from Cr_Content"), QStringList{"1"});
        QCOMPARE(c.column("select count(*) from Cr_Authors"), QStringList{"2"});
        // The open author table still holds the author, matching the rolled-back database.
        QCOMPARE(dm->tblAuthor->RecordCount(), 1);
        // The session still commits what comes next.
        dm->tblAuthor->Append();
        dm->tblAuthor->FieldByName(QStringLiteral("ShortName"))->AsString = QStringLiteral("New");
        dm->tblAuthor->Post();
        QCOMPARE(c.column("select count(*) from Authors"), QStringList{"2"});
    }

    // DeleteParam removes the parameter with its values and every book's setting of it. DeleteBook
    // removes the current book with its work links, genres, book-author links and Info row, but
    // leaves work-author links, places and the work itself.
    void paramAndBookCascades()
    {
        Catalogue c;
        c.seed();
        c.exec({"insert into Info(ID, Info) values (7, 'note')", "update Books set InfoID = 7 where ID = 1"});
        leaf::RunForm(2, nullptr, nullptr);
        TBDM *dm = G().BDM;
        QVERIFY(dm->tblParams->Locate(QStringLiteral("ID"), 1));
        QVERIFY(dm->DeleteParam());
        QCOMPARE(c.column("select count(*) from Parameters"), QStringList{"0"});
        QCOMPARE(c.column("select count(*) from ParamsValue"), QStringList{"0"});
        QCOMPARE(c.column("select count(*) from CrossParam"), QStringList{"0"});

        // Binding dsQuery to the list query makes tblBooks follow the list's current record, which
        // is the book DeleteBook removes.
        dm->dsQuery->SetDataSet(dm->BookQuery);
        dm->BookQuery->Open();
        QVERIFY(dm->BookQuery->Locate(QStringLiteral("ID"), 1));
        QCOMPARE(dm->tblBooks->FieldValue(QStringLiteral("ID")).toInt(), 1);
        dm->DeleteBook();
        QCOMPARE(c.column("select count(*) from Books where ID = 1"), QStringList{"0"});
        QCOMPARE(c.column("select count(*) from Cr_Content where BookID = 1"), QStringList{"0"});
        QCOMPARE(c.column("select count(*) from Cr_Genre where BookID = 1"), QStringList{"0"});
        QCOMPARE(c.column("select count(*) from Cr_Authors where ID = 1 and Type = '1'"), QStringList{"0"});
        // The Cr_Authors row of Type '2' and ID 1 belongs to work 1, not book 1, so it stays.
        QCOMPARE(c.column("select count(*) from Cr_Authors where ID = 1 and Type = '2'"), QStringList{"1"});
        // Info 7 was referred to by book 1 alone and goes with it.
        QCOMPARE(c.column("select count(*) from Info"), QStringList{"0"});
        QCOMPARE(c.column("select count(*) from Places where BookID = 1"), QStringList{"1"});
        QCOMPARE(c.column("select count(*) from Cont_Unit where ID = 1"), QStringList{"1"});
    }

    // Every master-detail link of the data module: the detail, its master source, the detail's
    // link fields and the master's, the dataset moved to step the master through its records, the
    // table read directly and the detail's own filter on it.
    void masterDetailLinks_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("detailField");
        QTest::addColumn<QString>("masterField");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("condition");
        auto row = [](const char *detail, const char *master, const char *df, const char *mf, const char *driver,
                      const char *table, const char *cond = "") {
            QTest::newRow(detail) << QString(detail) << QString(master) << QString(df) << QString(mf) << QString(driver)
                                  << QString(table) << QString(cond);
        };
        row("tblBooks", "dsQuery", "ID", "ID", "BookQuery", "Books");
        row("tblInfo", "dsBook", "ID", "InfoID", "BookQuery", "Info");
        row("tblBAName", "dsBook", "ID", "ID", "BookQuery", "Cr_Authors", " and Type = '1'");
        row("tblCAName", "dsCont", "ID", "ID", "tblContent", "Cr_Authors", " and Type = '2'");
        row("tblCrTrans", "dsCont", "UnitID", "ID", "tblContent", "Cr_Trans");
        row("tblPlaces", "dsBook", "BookID", "ID", "BookQuery", "Places");
        row("tblParamValue", "dsParams", "TypeID", "ID", "tblParams", "ParamsValue");
        row("tblCrParams", "dsBook", "BookID", "ID", "BookQuery", "CrossParam");
        row("tblPaths", "dsBook", "BookID", "ID", "BookQuery", "Path_Bk");
        row("tblAuthorURL", "dsAuthor", "ParentID", "ID", "tblAuthor", "URLS", " and Type = 'a'");
        row("tblCrContest", "dsCont", "UnitID", "ID", "tblContent", "Cr_Contest");
    }

    // For each link, steps the driver through all its records and checks that the detail holds
    // exactly the rows of its table whose link field equals the master's field, as counted
    // straight from the database with the same extra condition.
    void masterDetailLinks()
    {
        QFETCH(QString, detail);
        QFETCH(QString, master);
        QFETCH(QString, detailField);
        QFETCH(QString, masterField);
        QFETCH(QString, driver);
        QFETCH(QString, table);
        QFETCH(QString, condition);
        Catalogue c;
        c.seed();
        c.exec({
            "insert into Info(ID, Info) values (1, 'Note of Война и мир'), (2, 'Note of Foundation'), (3, 'Note 3')",
            "update Books set InfoID = 1 where ID = 1",
            "update Books set InfoID = 2 where ID = 3",
            "update Books set InfoID = 3 where ID = 4",
            "insert into Path_Bk(BookID, Path) values (1, 'war.fb2'), (3, 'foundation.epub'), (3, 'foundation.pdf')",
            "insert into URLS(\"Order\", Name, Type, ParentID) values (1, 'wiki', 'a', 1), (2, 'site', 'a', 1),"
            " (1, 'other', 'b', 1), (1, 'home', 'a', 3)",
            "insert into Contests(ContestID, ContestName) values (1, 'Hugo')",
            "insert into Cr_Contest(UnitID, Year, ContestID, Place) values (2, 1966, 1, 1), (3, 1970, 1, 2)",
            "insert into Parameters(ID, Name) values (2, 'Cover')",
            "insert into ParamsValue(TypeID, ParamValue) values (2, 'Hard')",
        });
        leaf::RunForm(2, nullptr, nullptr);
        TBDM *dm = G().BDM;
        QVERIFY(dm && dm->Opened());
        // Mode 2 leaves the list query closed and unbound, so the test binds and opens it for the
        // links that hang off the book.
        dm->dsQuery->SetDataSet(dm->BookQuery);
        dm->BookQuery->Open();
        dm->Works(); // the works table opens when first asked for

        auto *t = dm->findChild<TTable *>(detail);
        QVERIFY(t);
        QVERIFY(t->MasterSource());
        QCOMPARE(t->MasterSource()->objectName(), master);
        QCOMPARE(t->MasterFields().trimmed(), masterField);
        QCOMPARE(t->IndexFields().value(0), detailField);

        // The driver is stepped and the master read apart from it: for tblInfo the driver is the
        // list query while the key comes from dsBook's dataset, which follows the list through its
        // own link.
        auto *mover = dm->findChild<TDataSet *>(driver);
        QVERIFY(mover && mover->Active());
        TDataSet *m = t->MasterSource()->DataSet();
        int records = 0, withDetails = 0;
        for (mover->First(); !mover->Eof(); mover->Next()) {
            ++records;
            const QVariant key = m->FieldValue(masterField);
            QStringList seen;
            for (t->First(); !t->Eof(); t->Next()) {
                QCOMPARE(t->FieldValue(detailField).toLongLong(), key.toLongLong());
                seen << QString::number(t->FieldValue(detailField).toLongLong());
            }
            // Worked: tblAuthorURL at author 1 expects 2 rows, 'wiki' and 'site', since 'other'
            // fails Type = 'a'. A null master key, such as book 2 with no InfoID, expects 0
            // without a query.
            const int expected =
                key.isNull() ? 0
                             : c.value(QStringLiteral("select count(*) from %1 where %2 = ?%3").arg(table, detailField, condition),
                                       {key})
                                   .toInt();
            QVERIFY2(t->RecordCount() == expected, qPrintable(QStringLiteral("%1 at master %2: %3 rows, %4 expected")
                                                                  .arg(detail, key.toString())
                                                                  .arg(t->RecordCount())
                                                                  .arg(expected)));
            if (expected > 0)
                ++withDetails;
        }
        // Both checks keep a link from passing vacuously: the driver must have several records and
        // at least one must have details.
        QVERIFY(records > 1);
        QVERIFY2(withDetails > 0, qPrintable(detail));
    }

    // The history follows a state only once the lending page binds it; the data module leaves it
    // without a master source.
    void historyLinkIsLeftToItsPage()
    {
        Catalogue c;
        leaf::RunForm(2, nullptr, nullptr);
        TBDM *dm = G().BDM;
        QVERIFY(!dm->tblHistory->MasterSource());
        // The link fields are already set, with no master source to use them.
        QCOMPARE(dm->tblHistory->MasterFields(), QStringLiteral("ID"));
        QCOMPARE(dm->tblHistory->IndexFields(), QStringList{"StateID"});
    }

    // Posting runs rules in the data module: the literary series table stores Literary as 1 and
    // the series table stores 0 whatever was written, a new state gets the LineColor value checked
    // below, and a new tblVPos row gets Type 2 in PlaceValue.
    void beforePostRules()
    {
        Catalogue c;
        leaf::RunForm(2, nullptr, nullptr);
        TBDM *dm = G().BDM;
        dm->tblLSeries->Append();
        dm->tblLSeries->FieldByName(QStringLiteral("SeriesName"))->AsString = QStringLiteral("Cycle");
        dm->tblLSeries->FieldByName(QStringLiteral("Literary"))->AsBoolean = false;
        dm->tblLSeries->Post();
        dm->tblSeries->Append();
        dm->tblSeries->FieldByName(QStringLiteral("SeriesName"))->AsString = QStringLiteral("Pub");
        dm->tblSeries->FieldByName(QStringLiteral("Literary"))->AsBoolean = true;
        dm->tblSeries->Post();
        // 'Cycle' came through tblLSeries and was stored 1 although false was written; 'Pub' came
        // through tblSeries and was stored 0.
        QCOMPARE(c.column("select SeriesName || '=' || Literary from Series order by 1"),
                 (QStringList{"Cycle=1", "Pub=0"}));
        dm->tblState->Append();
        dm->tblState->FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("Friend");
        dm->tblState->Post();
        QCOMPARE(c.column("select LineColor from States"), QStringList{"16777215"});
        dm->tblVPos->Append();
        dm->tblVPos->FieldByName(QStringLiteral("Value"))->AsString = QStringLiteral("12");
        dm->tblVPos->Post();
        QCOMPARE(c.column("select Type from PlaceValue"), QStringList{"2"});
    }

    // Each row sets one condition on the seeded books and lists the IDs expected, ascending. Book
    // 5 never appears, its state being hidden. Negated publisher, series, state and rating
    // conditions drop books with no value, while negated translator, place and parameter
    // conditions keep them.
    void filterTable_data()
    {
        QTest::addColumn<QString>("cond");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("negate");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, const char *cond, const char *text, const char *extra, bool neg, const char *ids) {
            QTest::newRow(name) << QString::fromUtf8(cond) << QString::fromUtf8(text) << QString::fromUtf8(extra) << neg
                                << QString::fromLatin1(ids);
        };
        row("nothing set: hidden state out, null state visible", "", "", "", false, "1,2,3,4,6");
        row("author cyrillic lower case", "author", "толстой", "", false, "1,6");
        row("author negated: no such author on any level", "author", "толстой", "", true, "2,3,4");
        // 'Isaac' is matched against the full name; book 6 comes in through its work, unit 3,
        // which has author 3 among its authors.
        row("author by full name", "author", "Isaac", "", false, "3,6");
        row("author with apostrophe", "author", "o'brien", "", false, "2");
        row("author with apostrophe negated", "author", "O'Brien", "", true, "1,3,4,6");
        // Book 5 has the same main author as book 3 but is hidden.
        row("author by work only", "author", "asimov", "", false, "3,6");
        row("author by work negated", "author", "asimov", "", true, "1,2,4");
        row("publisher apostrophe", "publisher", "o'brien", "", false, "2");
        // Book 4 has no publisher, so the negated condition does not keep it.
        row("publisher negated drops books without one", "publisher", "O'Brien", "", true, "1,3,6");
        row("publisher cyrillic", "publisher", "НАУКА", "", false, "1,6");
        row("series", "series", "библ", "", false, "1");
        // Only book 1 has a series, so negating the condition leaves nothing.
        row("series negated", "series", "библ", "", true, "");
        // Only unit 2, the work of book 3, is in a literary series.
        row("literary series", "lseries", "found", "", false, "3");
        row("literary series negated", "lseries", "found", "", true, "1,2,4,6");
        row("translator", "trans", "райт", "", false, "3");
        row("translator negated", "trans", "райт", "", true, "1,2,4,6");
        // The list holds genre 1 with the two genres below it; book 1 has only genre 4 and is left
        // out.
        row("genre with two levels below", "genre", "1,2,3", "", false, "2,3,4,6");
        // Book 6 has genre 1 besides 4, so it is not kept.
        row("genre negated: no genre of the list", "genre", "1,2,3", "", true, "1");
        row("genre leaf", "genre", "4", "", false, "1,6");
        row("genre leaf negated", "genre", "4", "", true, "2,3,4");
        row("state", "state", "иван", "", false, "2");
        // Only book 4 has a state other than 2: book 1's null state and the -1 of books 3 and 6
        // drop out.
        row("state negated keeps books with another state", "state", "Иван", "", true, "4");
        row("state of hidden books never shows", "state", "hid", "", false, "");
        row("place, any position", "place", "shelf", "", false, "4");
        row("place and position", "place", "Shelf", "3", false, "4");
        row("place, other position", "place", "Shelf", "9", false, "");
        // The 'Box' row has no position, and an empty position matches it.
        row("place without position row", "place", "box", "", false, "1");
        row("place negated", "place", "shelf", "", true, "1,2,3,6");
        // The text is the parameter ID and extra the value, matched without regard to case: 'a5'
        // finds 'A5'.
        row("parameter value", "param", "1", "a5", false, "3");
        row("parameter any value", "param", "1", "", false, "1,3");
        row("parameter negated", "param", "1", "A5", true, "1,2,4,6");
        row("rating", "rating", "5", "", false, "1");
        // Book 4, rated 0, is excluded, and book 6, with no rating, drops out as well.
        row("rating 0 negated: no rating drops out", "rating", "0", "", true, "1,2,3");
        row("rating 0", "rating", "0", "", false, "4");
        row("title contains", "title", "мир", "", false, "1");
        row("title negated: neither title nor work", "title", "мир", "", true, "2,3,4,6");
        // Book 6's title does not match; its work's name and original name do.
        row("title by work name", "title", "рассказ", "", false, "6");
        row("title by original name", "title", "story", "", false, "6");
        row("title with apostrophe", "title", "Swim-Two", "", false, "2");
        // No title contains this text, so the quote in it must still give a statement that runs
        // and finds nothing.
        row("title apostrophe, no match", "title", "O'B", "", false, "");
        // Book 3 drops out both by its title and by its work's name.
        row("title negated, title and work name", "title", "Found", "", true, "1,2,4,6");
    }
    // Starts from a reset filter and sets only the condition the row names; place and param also
    // take the row's extra text as position or value.
    void filterTable()
    {
        QFETCH(QString, cond);
        QFETCH(QString, text);
        QFETCH(QString, extra);
        QFETCH(bool, negate);
        QFETCH(QString, expected);
        Catalogue c;
        c.seed();
        leaf::RunForm(2, nullptr, nullptr);
        TBookFltRec r;
        ResetFilter(r, QStringLiteral("(all)"));
        // One negate flag and text, copied into whichever field the row names; a name matching no
        // branch leaves the filter reset.
        const TFltCond set{negate, text};
        if (cond == QLatin1String("author"))
            r.Author = set;
        else if (cond == QLatin1String("publisher"))
            r.Publisher = set;
        else if (cond == QLatin1String("series"))
            r.Series = set;
        else if (cond == QLatin1String("lseries"))
            r.LSeries = set;
        else if (cond == QLatin1String("trans"))
            r.Trans = set;
        else if (cond == QLatin1String("genre"))
            r.Genre = set;
        else if (cond == QLatin1String("state"))
            r.State = set;
        else if (cond == QLatin1String("place")) {
            r.Place = set;
            r.Position = extra;
        } else if (cond == QLatin1String("param")) {
            r.Param = set;
            r.ParamValueText = extra;
        } else if (cond == QLatin1String("rating"))
            r.Rating = set;
        else if (cond == QLatin1String("title"))
            r.Title = set;
        QCOMPARE(filtered(G().BDM, r), idList(expected));
    }

    // Conditions join with AND: the publisher gives books 1 and 6, genre 4 gives 1 and 6, and the
    // negated title drops book 1, leaving 6.
    void filterConditionsCombine()
    {
        Catalogue c;
        c.seed();
        leaf::RunForm(2, nullptr, nullptr);
        TBookFltRec r;
        ResetFilter(r, QStringLiteral("(all)"));
        r.Publisher = {false, QStringLiteral("наука")};
        r.Genre = {false, QStringLiteral("4")};
        r.Title = {true, QStringLiteral("мир")};
        QCOMPARE(filtered(G().BDM, r), QList<qint64>{6});
    }

    // Each row is one change of a book's state and due date, with the History rows expected
    // afterwards; a dash marks a column with no value.
    void lendingHistory_data()
    {
        QTest::addColumn<int>("oldState");
        QTest::addColumn<QString>("oldDue");
        QTest::addColumn<int>("newState");
        QTest::addColumn<QString>("newDue");
        QTest::addColumn<QStringList>("history"); // StateID|DTF|DTTPlan|DTTFact after the change
        // Today's date, with which the change opens or closes loans, so expected rows match
        // whatever day the test runs.
        const QString t = QDate::currentDate().toString(Qt::ISODate);
        // An open loan of book 2 to state 2 exists before every change.
        const QString open = QStringLiteral("2|2026-01-01|2026-02-01|-");
        // Lending a book with no state opens a new loan from today to the due date and leaves the
        // other loan alone.
        QTest::newRow("lent") << -1 << "" << 4 << "2026-03-01" << QStringList{open, "4|" + t + "|2026-03-01|-"};
        // Without a due date no loan row is written.
        QTest::newRow("lent, no date: nothing") << -1 << "" << 4 << "" << QStringList{open};
        // Going to state -1 closes the open loan of the old state with today as its actual return.
        QTest::newRow("returned") << 2 << "2026-02-01" << -1 << "" << QStringList{"2|2026-01-01|2026-02-01|" + t};
        // Same state, new due date: the open loan's plan date changes and nothing opens or closes.
        QTest::newRow("due moved") << 2 << "2026-02-01" << 2 << "2026-02-15" << QStringList{"2|2026-01-01|2026-02-15|-"};
        QTest::newRow("passed on") << 2 << "2026-02-01" << 4 << "2026-04-01"
                                   << QStringList{"2|2026-01-01|2026-02-01|" + t, "4|" + t + "|2026-04-01|-"};
        // An unchanged due date does not make it a plain due change: the state changed, so the old
        // loan closes and a new one opens.
        QTest::newRow("passed on, same due date") << 2 << "2026-02-01" << 4 << "2026-02-01"
                                                  << QStringList{"2|2026-01-01|2026-02-01|" + t, "4|" + t + "|2026-02-01|-"};
        // There is no open loan of state 4, so returning from it changes nothing; the state 2 loan
        // is a different one.
        QTest::newRow("returned, old loan unknown") << 4 << "2026-05-05" << -1 << "" << QStringList{open};
        // An old state of 0 gives the same rows as lending a book with no state.
        QTest::newRow("empty state lent: passed on") << 0 << "" << 4 << "2026-03-01"
                                                     << QStringList{open, "4|" + t + "|2026-03-01|-"};
    }
    // Writes the history through its own session, without the data module, then reads the table
    // back.
    void lendingHistory()
    {
        QFETCH(int, oldState);
        QFETCH(QString, oldDue);
        QFETCH(int, newState);
        QFETCH(QString, newDue);
        QFETCH(QStringList, history);
        Catalogue c;
        c.seed();
        c.exec({"insert into History(StateID, BookID, DTF, DTTPlan) values (2, 2, '2026-01-01', '2026-02-01')"});
        TSession s;
        s.OpenAlias(kAlias);
        WriteLoanHistory(s, -1, 2, oldState, QDate::fromString(oldDue, Qt::ISODate), newState,
                         QDate::fromString(newDue, Qt::ISODate), QDate::currentDate());
        s.Close();
        // Ordered by DTF then StateID, so the older loan comes before the one opened today.
        QCOMPARE(c.column("select StateID, DTF, DTTPlan, DTTFact from History order by DTF, StateID"), history);
    }
};

QTEST_MAIN(TestBooksCatalogue)
#include "test_books_catalogue.moc"
