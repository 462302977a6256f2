// The books windows on a small catalogue: list, sorting, filter window, lending dialog.
#include "fixtures/BooksFixture.h"
#include "fixtures/StatementCount.h"

#include "books/BooksLogic.h"
#include "books/FileLaunch.h"
#include "books/UBooks.h"
#include "books/UFilter.h"
#include "books/UState.h"
#include "trees/LookupTree.h"
#include "kit/editors/EditRules.h"
#include "kit/lending/Lending.h"
#include "kit/grid/GridLayout.h"
#include "platform/core/Settings.h"
#include "platform/core/UtilityPlugins.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace leaf;
using namespace bookstest;
using platform::widgets::TDBGrid;

namespace {

// A control of a filter window by its object name.
template <class T = QComboBox>
T *in(QWidget *window, const char *name)
{
    // Searches all descendants by object name, so a renamed control makes the test fail on a null
    // pointer.
    return window->findChild<T *>(QLatin1String(name));
}

using cataloguetest::hasCyrillic;
using cataloguetest::sorted;

// The list query's IDs in display order; sorted() is applied where only the set matters.
QList<qint64> listIds() { return cataloguetest::listIds(*G().BDM->BookQuery); }

} // namespace

// Tests that drive the books window and its dialogs by mouse, keys and direct calls, each on its
// own seeded catalogue.
class TestBooksWindows : public QObject {
    Q_OBJECT
private slots:
    // Closes the window and module even after a failed test, so the next RunForm builds fresh
    // ones.
    void cleanup() { leaf::DestroyForm(); }

    // Opening the window runs the list statement once and reads no child table whole: each
    // is read for the current record only.
    void openingReadsTheListOnce()
    {
        Catalogue c;
        c.seed();
        // Counts statements from here on, so only those run while opening the window are judged.
        cataloguetest::StatementCount run;
        leaf::RunForm(1, nullptr, nullptr);
        QVERIFY(G().BooksForm);
        // An empty fault text is the pass: the list select ran once and none of the three named
        // tables was read whole.
        const QString fault = run.openingFault(BookListStatement().Select(), {"Cr_Authors", "Cont_Unit", "Cr_Content"});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A new catalogue's default state is its at-home state, the first state entered: a new
    // book is at home, and choosing that state again sets no return date.
    void newCatalogueStartsAtHome()
    {
        Catalogue c;
        // No seed here, so the first state has ID 1 and becomes the default.
        c.exec({"insert into States(ID, Name) values (1, 'On the shelf'), (2, 'Иванов')"});
        leaf::RunForm(1, nullptr, nullptr);
        QCOMPARE(G().Settings.DefaultBookState, 1);
        // cmdNew opens a modal book card; the zero-delay timer fires inside that dialog's event
        // loop and closes it, so the click returns.
        QTimer::singleShot(0, this, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        QTest::mouseClick(G().BooksForm->cmdNew, Qt::LeftButton);
        // The new book was stored with the default state and no return date.
        QCOMPARE(c.rows(QStringLiteral("select StateID, DateReturn from Books")), QStringList{"1|-"});
        // Choosing the default state gives no return date; any other state gives one.
        QVERIFY(kit::ReturnDateForState(1, G().Settings.DefaultBookState, QDate(2026, 1, 1)).isNull());
        QVERIFY(!kit::ReturnDateForState(2, G().Settings.DefaultBookState, QDate(2026, 1, 1)).isNull());
    }

    // The data page shows a title as long as the field takes whole, on as many lines as it
    // needs, inside the page at the window's usual size.
    void longTitleShownWhole()
    {
        Catalogue c;
        c.seed();
        const QString title = QStringLiteral(
            "Война и мир. Роман в четырёх томах с эпилогом: полное издание в первоначальной редакции, "
            "с черновыми вариантами, комментариями, указателем имён и иллюстрациями художника");
        // The title holds no apostrophe, so it goes into the statement as is.
        c.exec({QStringLiteral("insert into Books(ID, Title, StateID) values (99, '%1', 1)").arg(title)});
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        // The usual window size; the page must hold the whole title at it.
        f->resize(1000, 640);
        f->show();
        QVERIFY(G().BDM->BookQuery->Locate(QStringLiteral("ID"), 99));
        f->PageControl2->setCurrentWidget(f->TabSheet1);
        // Lets layout run so contentsRect and the label's position are final.
        QApplication::processEvents();
        auto *shown = f->TabSheet1->findChild<platform::widgets::TDBText *>(QStringLiteral("dbTitle"));
        QVERIFY(shown);
        QCOMPARE(shown->text(), title);
        const QRect room = shown->contentsRect();
        // The height of 100000 leaves only the width as a limit; with word wrap on, the text
        // breaks at the label's width and the height gives the lines it needs.
        const QRect needed = shown->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                               shown->wordWrap() ? int(Qt::TextWordWrap) : 0, title);
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(QStringLiteral("needs %1x%2, has %3x%4").arg(needed.width()).arg(needed.height())
                                .arg(room.width()).arg(room.height())));
        // The label's rectangle in page coordinates must lie inside the page, so the page edge
        // does not clip the title.
        const QRect onPage(shown->mapTo(f->TabSheet1, QPoint(0, 0)), shown->size());
        QVERIFY(f->TabSheet1->rect().contains(onPage));
    }

    // With no stored layout the list sorts by return date, descending, then author, title and
    // volume.
    void listOpensSortedWithOverdueFirst()
    {
        Catalogue c;
        c.seed();
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        QVERIFY(f);
        TQuery *q = G().BDM->BookQuery;
        QCOMPARE(BookListStatement().Order(*q), QStringLiteral("ORDER BY \"Books\".\"DateReturn\" COLLATE UNOCASE DESC, \"Books\".\"MainAuthor\" COLLATE UNOCASE, "
                                                    "\"Books\".\"Title\" COLLATE UNOCASE, \"Books\".\"Volume\" COLLATE UNOCASE"));
        // Book 2 is the only seeded book with a return date, so the descending first key puts it
        // on top.
        QCOMPARE(listIds().first(), 2); // the only lent book
        // Book 5 stays out because its state is hidden.
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 2, 3, 4, 6}));
        QVERIFY(f->lblCount->text().contains(QLatin1String("5")));
        // Tabs: "*" and the first letters of the authors.
        QStringList tabs;
        for (int i = 0; i < f->TabControl1->count(); ++i)
            tabs << f->TabControl1->tabText(i);
        QCOMPARE(tabs.first(), QStringLiteral("*"));
        // 'Т' comes from the Cyrillic main author of books 1 and 6, 'O' from the one with the
        // apostrophe.
        QVERIFY(tabs.contains(QStringLiteral("Т")) && tabs.contains(QStringLiteral("O")));
        // Overdue row drawn in the overdue colour even when selected.
        platform::widgets::TCellParams p;
        p.row = 0;
        p.selected = true;
        // Row 0 is book 2, whose return date has passed; its cell gets the overdue background
        // although the row is painted as selected.
        f->DBBooks->paintCellParams(p);
        QCOMPARE(p.background, QColor(Qt::red));
    }

    void sortMarkersAndLayoutSaved()
    {
        Catalogue c;
        c.seed();
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        const int col = f->DBBooks->ColumnOf(QStringLiteral("Title"));
        QVERIFY(col >= 0);
        // A plain title click replaces the whole order with the title alone, dropping the
        // return-date key.
        f->DBBooks->ClickTitle(col, false);
        TQuery *q = G().BDM->BookQuery;
        QCOMPARE(BookListStatement().Order(*q), QStringLiteral("ORDER BY \"Books\".\"Title\" COLLATE UNOCASE"));
        // Latin titles sort before Cyrillic ones: Anthology, At Swim-Two-Birds, Foundation, then
        // books 1 and 4.
        QCOMPARE(listIds(), (QList<qint64>{6, 2, 3, 1, 4}));
        // Closing the window saves the grid layout that LoadLayout reads back below.
        f->close();
        platform::Settings st;
        kit::TGridLayout saved = kit::LoadLayout(st.store(), leaf::BookLayoutNames(), QString(), QStringLiteral(","), {});
        for (const kit::TGridFldRec &r : saved.Records)
            QCOMPARE(int(r.SortRank), r.FieldName() == QLatin1String("Title") ? 1 : 0);
    }

    // Sorting by a title press and moving a column keep the book the user chose current, also
    // when it is not the top visible row.
    void titlePressKeepsTheChosenBook_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::newRow("sort by title") << false;
        QTest::newRow("move column") << true;
    }
    // Picks book 3 by clicking its row, then sorts or moves a column; the list query, tblBooks and
    // the grid's current row must all still be on book 3.
    void titlePressKeepsTheChosenBook()
    {
        QFETCH(bool, drag);
        Catalogue c;
        c.seed();
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        TDBGrid *g = f->DBBooks;
        TQuery *q = G().BDM->BookQuery;
        const int row = int(listIds().indexOf(3));
        // Row 0 would pass even if the grid went back to the top.
        QVERIFY(row > 0);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                          g->visualRect(g->datasetModel()->index(row, 0)).center());
        QCOMPARE(q->FieldValue(QStringLiteral("ID")).toLongLong(), 3);
        QHeaderView *h = g->horizontalHeader();
        const int title = g->ColumnOf(QStringLiteral("Title"));
        const QPoint at(h->sectionViewportPosition(title) + 6, h->height() / 2);
        if (drag) {
            QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            // The section moves between press and release, so the header takes it as a drag and
            // not as a click on the title.
            h->moveSection(h->visualIndex(title), 0);
            QTest::mouseRelease(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QCoreApplication::processEvents();
            QCOMPARE(g->ColumnOf(QStringLiteral("Title")), 0);
        } else {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QCOMPARE(BookListStatement().Order(*q), QStringLiteral("ORDER BY \"Books\".\"Title\" COLLATE UNOCASE"));
        }
        QCOMPARE(q->FieldValue(QStringLiteral("ID")).toLongLong(), 3);
        QCOMPARE(G().BDM->tblBooks->FieldValue(QStringLiteral("ID")).toLongLong(), 3);
        // Compared with book 3's row in the new order, not its old one.
        QCOMPARE(g->currentIndex().row(), int(listIds().indexOf(3)));
    }

    // Ranks are edited in the window's layout and saved by closing it; on the next run the
    // return-date field, stored third, comes first and descending, while title, author and volume
    // keep their stored order.
    void outFirstMovesStoredRanks()
    {
        Catalogue c;
        c.seed();
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        for (kit::TGridFldRec &r : f->Layout.Records)
            r.SortRank = r.FieldName() == QLatin1String("Title") ? 1
                         : r.FieldName() == QLatin1String("ShortName") ? 2
                         : r.FieldName() == QLatin1String("DateReturn") ? 3
                         : r.FieldName() == QLatin1String("Volume") ? 4 : 0;
        // close() saves Layout, and DestroyForm makes the next RunForm read it afresh.
        f->close();
        leaf::DestroyForm();
        leaf::RunForm(1, nullptr, nullptr);
        QCOMPARE(BookListStatement().Order(*G().BDM->BookQuery),
                 QStringLiteral("ORDER BY \"Books\".\"DateReturn\" COLLATE UNOCASE DESC, \"Books\".\"Title\" COLLATE UNOCASE, \"Books\".\"MainAuthor\" COLLATE UNOCASE, "
                                "\"Books\".\"Volume\" COLLATE UNOCASE"));
    }

    // A stored layout record may name any field of the list, also one that several joined tables
    // have ("ID"): the list opens sorted by the book's own column, without a message.
    void storedOrderOnEveryListField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("term");
        for (const char *f : {"ID", "SerieID", "PublisherID", "StateID", "InfoID", "Title", "Volume", "PublishYear",
                              "Rating"})
            QTest::newRow(f) << QString(f) << QStringLiteral("\"Books\".\"%1\"").arg(QLatin1String(f));
        QTest::newRow("ShortName") << "ShortName" << "\"Books\".\"MainAuthor\"";
        QTest::newRow("SName") << "SName" << "\"States\".\"Name\"";
        QTest::newRow("PubName") << "PubName" << "\"Publisher\".\"Name\"";
        QTest::newRow("SeriesName") << "SeriesName" << "\"Series\".\"SeriesName\"";
    }
    // Record 8 carries the field under test at rank -2 and record 0 carries DateReturn at rank -1;
    // both sort descending and -1 comes first, so the order is DateReturn DESC, then the field's
    // qualified column DESC.
    void storedOrderOnEveryListField()
    {
        QFETCH(QString, field);
        QFETCH(QString, term);
        Catalogue c;
        c.seed();
        {
            // The block ends before RunForm, so this Settings object is gone before the form reads
            // the layout.
            platform::Settings st;
            kit::TGridLayout layout = kit::LoadLayout(st.store(), leaf::BookLayoutNames(), QString(), QStringLiteral(","), {});
            // Ranks cleared first, so only the two records set below sort.
            for (kit::TGridFldRec &r : layout.Records)
                r.SortRank = 0;
            // The field name goes before '=' in FieldTitle, as for DateReturn below.
            layout.Records[8].FieldTitle = field + QStringLiteral("=Sorted");
            layout.Records[8].SortRank = -2;
            layout.Records[0].FieldTitle = QStringLiteral("DateReturn=Return by");
            layout.Records[0].SortRank = -1;
            kit::SaveLayout(st.store(), leaf::BookLayoutNames(), layout);
        }
        leaf::RunForm(1, nullptr, nullptr);
        TQuery *q = G().BDM->BookQuery;
        // No message comes for any field, ID included, which several joined tables have.
        QVERIFY2(c.ui.messages().isEmpty(), qPrintable(c.ui.messages().join(QLatin1Char('\n'))));
        QVERIFY(q->Active());
        QCOMPARE(BookListStatement().Order(*q), QStringLiteral("ORDER BY \"Books\".\"DateReturn\" COLLATE UNOCASE DESC, %1 COLLATE UNOCASE DESC").arg(term));
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 2, 3, 4, 6}));
        // Both sorted columns carry a marker.
        QCOMPARE(G().BooksForm->DBBooks->SortMarking().count(), 2);
    }

    // An order the list cannot run leaves it open, unsorted, and says so.
    void unrunnableOrderOpensUnsorted()
    {
        // With an order that fails, ReopenList returns false, reopens the list without an ORDER
        // BY, keeps the current book and shows one message starting with the BSortFailed text.
        Catalogue c;
        c.seed();
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        TQuery *q = G().BDM->BookQuery;
        QVERIFY(q->Locate(QStringLiteral("ID"), 3));
        const QString bad = QStringLiteral("ORDER BY \"ID\""); // several joined tables have one
        QVERIFY(!f->ReopenList(&bad));
        QVERIFY(q->Active());
        QCOMPARE(BookListStatement().Order(*q), QString());
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 2, 3, 4, 6}));
        // Book 3, current before the failed reopen, is current again.
        QCOMPARE(q->FieldValue(QStringLiteral("ID")).toLongLong(), 3);
        QCOMPARE(f->DBBooks->SortMarking().count(), 0);
        QCOMPARE(c.ui.messages().size(), 1);
        QVERIFY(c.ui.messages().first().startsWith(f->Msg(QStringLiteral("BSortFailed"))));
    }

    // Walks the filter window through a negated publisher, genres picked in the tree, a parameter
    // value, closing and reopening, clearing, and the author letter tabs kept in step with it.
    void filterWindowAndTabs()
    {
        Catalogue c;
        c.seed();
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        f->cmdFilterClick();
        QVERIFY(G().FilterShown);
        TfrmFilterB *w = f->FilterForm;
        QVERIFY(w);
        QCOMPARE(in(w, "cmbAuthors")->currentText(), QStringLiteral("(all)"));
        QVERIFY(in(w, "cmbPublish")->findText(QStringLiteral("O'Brien Press")) > 0);
        QCOMPARE(w->Params.ParamNames, QStringList{"Format=1"});
        QCOMPARE(w->Params.ParamValues.value(0).size(), 2);

        in(w, "cmbPublish")->setEditText(QStringLiteral("o'brien"));
        in<QCheckBox>(w, "chkPublish")->setChecked(true);
        // Ctrl+Shift+Return is taken by the window and applies the filter; with the negate box
        // ticked, 'o'brien' leaves books 1, 3 and 6, book 4 having no publisher.
        QVERIFY(w->HandleKey(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier));
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 3, 6}));
        QCOMPARE(f->Panel6->text(), QStringLiteral("Filter on"));

        // Genre with its sub-genres.
        // Chosen in the drop-down tree: the genre and every genre below it.
        w->cmbGenre->DropDown();
        QTreeWidgetItem *sf = nullptr, *fiction = nullptr;
        for (QTreeWidgetItem *n : trees::AllNodes(w->cmbGenre->DBTree())) {
            if (n->text(0) == QLatin1String("Science fiction"))
                sf = n;
            if (n->text(0) == QLatin1String("Fiction"))
                fiction = n;
        }
        QVERIFY(sf && fiction);
        // Selecting a node and closing the tree with true takes it as the choice.
        w->cmbGenre->DBTree()->setCurrentItem(sf);
        w->cmbGenre->CloseUp(true);
        // Science fiction's ID with the one below it; picking Fiction next gives 1, 2 and 3.
        QCOMPARE(w->GenreIds, QStringLiteral("2,3"));
        QCOMPARE(w->cmbGenre->Text(), QStringLiteral("Science fiction"));
        w->cmbGenre->DropDown();
        for (QTreeWidgetItem *n : trees::AllNodes(w->cmbGenre->DBTree()))
            if (n->text(0) == QLatin1String("Fiction"))
                w->cmbGenre->DBTree()->setCurrentItem(n);
        w->cmbGenre->CloseUp(true);
        QCOMPARE(w->GenreIds, QStringLiteral("1,2,3"));
        // The publisher condition is switched off and set back to its first entry, so only the
        // genre list limits the next search.
        in<QCheckBox>(w, "chkPublish")->setChecked(false);
        in(w, "cmbPublish")->setCurrentIndex(0);
        w->cmdFindClick();
        // Genres 1, 2 or 3 keep books 2, 3, 4 and 6; book 1 has only genre 4.
        QCOMPARE(sorted(listIds()), (QList<qint64>{2, 3, 4, 6}));

        // Parameter chosen: value list follows; reopening shows it again.
        const int fmt = in(w, "cmbMoreParam")->findText(QStringLiteral("Format"));
        in(w, "cmbMoreParam")->setCurrentIndex(fmt);
        // Choosing a parameter enables the value box and fills it with that parameter's two
        // values.
        QVERIFY(in(w, "cmbMoreValue")->isEnabled());
        QCOMPARE(in(w, "cmbMoreValue")->count(), 2);
        in(w, "cmbMoreValue")->setEditText(QStringLiteral("A5"));
        w->cmdFindClick();
        // A5 is set only on book 3, which also falls within the genre list still in force.
        QCOMPARE(sorted(listIds()), (QList<qint64>{3}));
        // Ctrl+Shift+Q is not a key the window takes; Ctrl+Q closes it and clears the shown flag.
        QVERIFY(!w->HandleKey(Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier));
        QVERIFY(w->HandleKey(Qt::Key_Q, Qt::ControlModifier));
        QVERIFY(!G().FilterShown);
        QCOMPARE(f->cmdFilter->text(), QStringLiteral("Filter..."));
        f->cmdFilterClick();
        w = f->FilterForm;
        QCOMPARE(in(w, "cmbMoreParam")->currentText(), QStringLiteral("Format"));
        QCOMPARE(in(w, "cmbMoreValue")->currentText(), QStringLiteral("A5"));
        QCOMPARE(w->cmbGenre->Text(), QStringLiteral("(all)")); // unset shows the all marker
        w->cmdFindClick(); // genre dropped, parameter kept
        QCOMPARE(sorted(listIds()), (QList<qint64>{3}));

        // Ctrl+R clears everything.
        QVERIFY(w->HandleKey(Qt::Key_R, Qt::ControlModifier));
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 2, 3, 4, 6}));
        QCOMPARE(f->Panel6->text(), QStringLiteral("Filter off"));

        // A letter tab filters by author and the filter window follows.
        int tab = -1;
        for (int i = 0; i < f->TabControl1->count(); ++i)
            if (f->TabControl1->tabText(i) == QStringLiteral("Т"))
                tab = i;
        f->TabControl1->setCurrentIndex(tab);
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 6}));
        // The filter window's author box shows the letter the tab set.
        QCOMPARE(in(w, "cmbAuthors")->currentText(), QStringLiteral("Т"));
        // Tab 0, '*', removes the letter condition.
        f->TabControl1->setCurrentIndex(0);
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 2, 3, 4, 6}));
        QCOMPARE(f->TabControl1->currentIndex(), 0);
    }

    // A letter tab's author is not negated, whatever the author's "not" box said before: applying
    // the window again keeps the tab's books. Clear empties the position too.
    void filterLetterTabAndClear()
    {
        Catalogue c;
        c.seed();
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        f->cmdFilterClick();
        TfrmFilterB *w = f->FilterForm;
        // Ticks the author negate box before the tab is chosen.
        in<QCheckBox>(w, "chkAuthor")->setChecked(true);
        for (int i = 0; i < f->TabControl1->count(); ++i)
            if (f->TabControl1->tabText(i) == QStringLiteral("Т"))
                f->TabControl1->setCurrentIndex(i);
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 6}));
        // The tab set the author without negation and unticked the box.
        QVERIFY(!in<QCheckBox>(w, "chkAuthor")->isChecked());
        // Ctrl+Return on a control of the window applies it again, and books 1 and 6 remain, so
        // the unticked box is what counts.
        QTest::keyClick(in(w, "cmbAuthors"), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 6}));

        // Only book 4 is on Shelf A at position 3; the author goes back to the first entry.
        in(w, "cmbPlace")->setCurrentIndex(in(w, "cmbPlace")->findText(QStringLiteral("Shelf A")));
        in<QLineEdit>(w, "ePlace")->setText(QStringLiteral("3"));
        in(w, "cmbAuthors")->setCurrentIndex(0);
        QTest::keyClick(in(w, "cmbAuthors"), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(sorted(listIds()), (QList<qint64>{4}));
        QTest::keyClick(in(w, "cmbAuthors"), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 2, 3, 4, 6}));
        // Ctrl+R also empties the position field and disables it.
        QCOMPARE(in<QLineEdit>(w, "ePlace")->text(), QString());
        QVERIFY(!in<QLineEdit>(w, "ePlace")->isEnabled());
    }

    // Changes book 3's state through the dialog three times, lending it, bringing it home and
    // cancelling a change, and checks Books and History after each.
    void lendingDialogSingleBook()
    {
        Catalogue c;
        c.seed();
        // State 1 is made the default, the at-home state that ends a loan.
        platform::Settings().WriteInteger(QStringLiteral("DefaultBookState"), 1);
        leaf::RunForm(1, nullptr, nullptr);
        TBDM *dm = G().BDM;
        QVERIFY(dm->BookQuery->Locate(QStringLiteral("ID"), 3));
        {
            TStateForm dlg(G().BooksForm);
            // Opening the dialog puts the current book into edit.
            QCOMPARE(dm->tblBooks->State(), platform::db::dsEdit);
            dlg.DBLookupComboBox1->SetKeyValue(2);
            dlg.DBLookupComboBox1Click();
            // A state other than the default sets the return date 30 days from today.
            QCOMPARE(dm->tblBooks->FieldByName(QStringLiteral("DateReturn"))->AsDate(), QDate::currentDate().addDays(30));
            dlg.cmdOkClick();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        const QString t = QDate::currentDate().toString(Qt::ISODate);
        const QString due = QDate::currentDate().addDays(30).toString(Qt::ISODate);
        // OK posted state and date and opened a loan in History from today to that date.
        QCOMPARE(c.column("select StateID, DateReturn from Books where ID = 3"), QStringList{"2|" + due});
        QCOMPARE(c.column("select StateID, BookID, DTF, DTTPlan, DTTFact from History"), QStringList{"2|3|" + t + "|" + due + "|-"});
        // The list stays on book 3 after the save.
        QCOMPARE(dm->BookQuery->FieldValue(QStringLiteral("ID")).toInt(), 3);
        // Back home: the loan closes.
        {
            TStateForm dlg(G().BooksForm);
            dlg.DBLookupComboBox1->SetKeyValue(1);
            dlg.DBLookupComboBox1Click();
            // Choosing the default state clears the return date.
            QVERIFY(dm->tblBooks->FieldByName(QStringLiteral("DateReturn"))->IsNull());
            dlg.cmdOkClick();
        }
        // The loan opened above is closed with today as its actual return.
        QCOMPARE(c.column("select DTTFact from History"), QStringList{t});
        // Cancel leaves the book as it was.
        {
            TStateForm dlg(G().BooksForm);
            dlg.DBLookupComboBox1->SetKeyValue(4);
            // Cancel after choosing state 4 writes nothing: the book keeps state 1 and no loan is
            // added.
            dlg.cmdCancelClick();
        }
        QCOMPARE(c.column("select StateID from Books where ID = 3"), QStringList{"1"});
        QCOMPARE(c.column("select count(*) from History"), QStringList{"1"});
    }

    // A typed state missing from the list brings a question: No leaves States unchanged and
    // commitText false, Yes adds the state with the LineColor value new states get.
    void lendingDialogAddsTypedState()
    {
        Catalogue c;
        c.seed();
        leaf::RunForm(1, nullptr, nullptr);
        QVERIFY(G().BDM->BookQuery->Locate(QStringLiteral("ID"), 3));
        TStateForm dlg(G().BooksForm);
        c.ui.pushButton(platform::BtnNo);
        dlg.DBLookupComboBox1->setEditText(QStringLiteral("Neighbour"));
        QVERIFY(!dlg.DBLookupComboBox1->commitText());
        QCOMPARE(c.ui.requests.last().text, QStringLiteral("Add \"Neighbour\" to the list?"));
        QCOMPARE(c.column("select count(*) from States where Name = 'Neighbour'"), QStringList{"0"});
        c.ui.pushButton(platform::BtnYes);
        dlg.DBLookupComboBox1->setEditText(QStringLiteral("Neighbour"));
        QVERIFY(dlg.DBLookupComboBox1->commitText());
        QCOMPARE(c.column("select LineColor from States where Name = 'Neighbour'"), QStringList{"16777215"});
    }

    void worksAuthorColumnHiddenForOneAuthor()
    {
        Catalogue c;
        c.seed();
        // A second book author for book 6, not marked main, so book 6 has two authors while book 3
        // keeps one.
        c.exec({"insert into Cr_Authors(ID, AuthorID, Type, Main) values (6, 3, '1', 0)"});
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        // The works page must be current for the works list to follow the book.
        f->PageControl2->setCurrentWidget(f->TabSheet2);
        const int col = f->DBContent->ColumnOf(QStringLiteral("ShortName"));
        QVERIFY(col >= 0);
        QVERIFY(G().BDM->BookQuery->Locate(QStringLiteral("ID"), 3)); // one author
        // With one author the works' author column is hidden; with two it shows with a width above
        // zero.
        QVERIFY(f->DBContent->isColumnHidden(col));
        QVERIFY(G().BDM->BookQuery->Locate(QStringLiteral("ID"), 6)); // two authors
        QVERIFY(!f->DBContent->isColumnHidden(col));
        QVERIFY(f->DBContent->columnWidth(col) > 0);
    }

    // A zero width stored for the works' author column (left by a hidden column) never shows as
    // an empty stub column: the column is hidden for one author and has a real width otherwise.
    void worksAuthorColumnNeverAStub_data()
    {
        QTest::addColumn<qint64>("book");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("one author") << qint64(3) << true;
        QTest::newRow("two authors") << qint64(6) << false;
    }
    // Same check with a stored width of 0: the column is hidden for book 3 and at least two
    // characters wide for book 6.
    void worksAuthorColumnNeverAStub()
    {
        QFETCH(qint64, book);
        QFETCH(bool, hidden);
        Catalogue c;
        c.seed();
        c.exec({"insert into Cr_Authors(ID, AuthorID, Type, Main) values (6, 3, '1', 0)"});
        // Written before RunForm, so the window starts with this zero width.
        platform::Settings().WriteInteger(QStringLiteral("DBContentCol1"), 0);
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        f->PageControl2->setCurrentWidget(f->TabSheet2);
        QVERIFY(G().BDM->BookQuery->Locate(QStringLiteral("ID"), book));
        const int col = f->DBContent->ColumnOf(QStringLiteral("ShortName"));
        QVERIFY(col >= 0);
        QCOMPARE(f->DBContent->isColumnHidden(col), hidden);
        if (!hidden)
            QVERIFY(f->DBContent->columnWidth(col) >= f->DBContent->charsToPixels(2));
    }

    // The dialog opened by cmdState works on the selected rows, not the current book: books 1, 3
    // and 6 change state and gain a loan each, while book 4 stays as it was.
    void lendingDialogSelectedRows()
    {
        Catalogue c;
        c.seed();
        leaf::RunForm(1, nullptr, nullptr);
        TBDM *dm = G().BDM;
        TBooksForm *f = G().BooksForm;
        // Taken once before any selection, so each row index points at the wanted book.
        const QList<qint64> ids = listIds();
        // Select books 1, 3 and 6 (two at home, one without a state).
        for (qint64 id : {1, 3, 6})
            f->DBBooks->SelectRow(int(ids.indexOf(id)));
        QVERIFY(dm->BookQuery->Locate(QStringLiteral("ID"), 4)); // the current book is not selected
        // Opened as the user does: the main window hands its selection to the dialog.
        bool seen = false;
        // The dialog is modal; the timer runs inside its event loop and answers it, and seen shows
        // it did open.
        QTimer::singleShot(0, f, [&] {
            auto *dlg = qobject_cast<TStateForm *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            seen = true;
            dlg->DBLookupComboBox1->SetKeyValue(2);
            dlg->DBLookupComboBox1Click();
            dlg->cmdOkClick();
        });
        QTest::mouseClick(f->cmdState, Qt::LeftButton);
        QVERIFY(seen);
        const QString due = QDate::currentDate().addDays(30).toString(Qt::ISODate);
        // Book 4, current but not selected, keeps state 4 and no return date.
        QCOMPARE(c.column("select ID, StateID, DateReturn from Books where ID in (1, 3, 4, 6) order by ID"),
                 (QStringList{"1|2|" + due, "3|2|" + due, "4|4|-", "6|2|" + due}));
        QCOMPARE(c.column("select BookID from History order by BookID"), (QStringList{"1", "3", "6"}));
        // The list ends on book 6, the last book selected.
        QCOMPARE(dm->BookQuery->FieldValue(QStringLiteral("ID")).toInt(), 6);
        // The list was read again: it shows the new state.
        QCOMPARE(dm->BookQuery->FieldValue(QStringLiteral("StateID")).toInt(), 2);
    }

    // The reader command comes from settings: %bookfiles% in the stored path is replaced with the
    // BookFiles folder, %1 in BookReader with the file, and the quoted path becomes the program.
    // Deleting asks first, and only OK removes the book.
    void deleteAskAndReader()
    {
        Catalogue c;
        c.seed();
        // The path starts with the folder marker and holds a space, which must stay within one
        // argument.
        c.exec({"insert into PATH_BK(BookID, Path) values (4, '%bookfiles%/solaris file.djvu')"});
        platform::Settings st;
        st.WriteString(QStringLiteral("BookFiles"), QStringLiteral("/data/books"));
        st.WriteString(QStringLiteral("BookReader"), QStringLiteral("\"/usr/bin/reader\" -f %1"));
        leaf::RunForm(1, nullptr, nullptr);
        TBDM *dm = G().BDM;
        TBooksForm *f = G().BooksForm;
        QVERIFY(dm->BookQuery->Locate(QStringLiteral("ID"), 4));
        QString program;
        QStringList args;
        // The launcher is replaced so program and arguments are captured and nothing starts.
        SetLauncher([&](const QString &p, const QStringList &a, const QString &) {
            program = p;
            args = a;
        });
        f->cmdReadClick();
        // Restored before any check can end the test early.
        SetLauncher({});
        QCOMPARE(program, QStringLiteral("/usr/bin/reader"));
        QCOMPARE(args, QStringList{"/data/books/solaris file.djvu"});

        // Cancel to the question keeps book 4.
        c.ui.pushButton(platform::BtnCancel);
        f->acDelExecute();
        QCOMPARE(c.ui.requests.last().title, QStringLiteral("Delete book"));
        QCOMPARE(c.ui.requests.last().text, QStringLiteral("Delete the book 'Солярис'?"));
        QCOMPARE(c.column("select count(*) from Books where ID = 4"), QStringList{"1"});
        c.ui.pushButton(platform::BtnOk);
        f->acDelExecute();
        QCOMPARE(c.column("select count(*) from Books where ID = 4"), QStringList{"0"});
        // The list is read again without book 4.
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 2, 3, 6}));
    }

    // The authors panel of the data page looks after the book card closes as it did before it
    // opened: the card fitting its own authors grid does not narrow the panel's author column
    // (which brought the main-author mark into view).
    void authorsPanelKeepsItsColumnsAfterTheCard()
    {
        Catalogue c;
        c.seed();
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QVERIFY(G().BDM->BookQuery->Locate(QStringLiteral("ID"), 6));
        f->PageControl2->setCurrentWidget(f->TabSheet1);
        auto *authors = f->TabSheet1->findChild<TDBGrid *>(QStringLiteral("DBAuthors"));
        QVERIFY(authors);
        // Header text and width of each visible column, compared before and after the card.
        auto shown = [authors] {
            QStringList titles;
            for (int col = 0; col < authors->model()->columnCount(); ++col)
                if (!authors->isColumnHidden(col))
                    titles << authors->model()->headerData(col, Qt::Horizontal).toString() + QLatin1Char(' ')
                                  + QString::number(authors->columnWidth(col));
            return titles;
        };
        const QStringList before = shown();
        QVERIFY(!before.isEmpty());
        bool opened = false;
        // The card is modal; the timer finds it once its loop runs and closes it with Escape.
        QTimer::singleShot(0, f, [&] {
            QWidget *card = QApplication::activeModalWidget();
            QVERIFY(card);
            opened = true;
            QTest::keyClick(card, Qt::Key_Escape);
        });
        QTest::mouseClick(f->cmdEdit, Qt::LeftButton);
        QVERIFY(opened);
        QApplication::processEvents();
        QCOMPARE(shown(), before);
    }

    // The works query follows the current book only while the works page is current:
    // ContentsActive turns on with the page and off when another page is shown.
    void worksPageFollowsTheBook()
    {
        Catalogue c;
        c.seed();
        leaf::RunForm(1, nullptr, nullptr);
        TBDM *dm = G().BDM;
        TBooksForm *f = G().BooksForm;
        QVERIFY(!dm->ContentsActive);
        QVERIFY(dm->BookQuery->Locate(QStringLiteral("ID"), 6));
        f->PageControl2->setCurrentWidget(f->TabSheet2);
        QVERIFY(dm->ContentsActive);
        // Book 6 has one work, unit 3.
        QCOMPARE(dm->ContQuery->RecordCount(), 1);
        QCOMPARE(dm->ContQuery->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Рассказ"));
        QCOMPARE(dm->ContQuery->FieldValue(QStringLiteral("ShortName")).toString(), QStringLiteral("Asimov I."));
        QVERIFY(dm->BookQuery->Locate(QStringLiteral("ID"), 3));
        QCOMPARE(dm->ContQuery->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Foundation"));
        f->PageControl2->setCurrentWidget(f->TabSheet1);
        QVERIFY(!dm->ContentsActive);
        QVERIFY(dm->BookQuery->Locate(QStringLiteral("ID"), 6));
        // Off the works page, moving to book 6 leaves the works query on book 3's work.
        QCOMPARE(dm->ContQuery->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Foundation"));
    }

    // The export menu is enabled only when a plugin list is given and holds actions only for
    // export plugins; the export-all item is off with one row selected and on with two. Save as
    // writes only the selected rows and adds the chosen format's extension.
    void exportMenusAndSaveAs()
    {
        Catalogue c;
        c.seed();
        platform::plugin::UtilityPluginInfo other;
        other.name = QStringLiteral("x");
        // Kind 0 is not the book export kind, so this plugin adds no export action.
        other.kind = 0;
        platform::plugin::PlugList plugs({other});
        leaf::RunForm(1, nullptr, plugs.data());
        TBooksForm *f = G().BooksForm;
        QVERIFY(f->miExport->isEnabled());
        QVERIFY(f->miExport->actions().isEmpty());
        QVERIFY(!f->miExportAll->isEnabled());
        f->DBBooks->SelectRow(0);
        f->ShowPopup(QPoint(10, 10), true);
        QVERIFY(!f->miExportAll->isEnabled());
        f->DBBooks->SelectRow(1);
        f->ShowPopup(QPoint(10, 10), true);
        QVERIFY(f->miExportAll->isEnabled());
        f->BookPopup->hide();
        leaf::DestroyForm();
        leaf::RunForm(1, nullptr, nullptr);
        f = G().BooksForm;
        // Without a plugin list the export menu is disabled.
        QVERIFY(!f->miExport->isEnabled());

        // Save as: the selection only, the extension of the chosen format added.
        const QString file = c.dir.filePath(QStringLiteral("list"));
        f->DBBooks->ClearSelection();
        f->DBBooks->SelectRow(0);
        f->DBBooks->SelectRow(2);
        // Queues the file name and the second export filter as the save dialog's answers.
        c.ui.pushText(file, platform::widgets::exportFilterNames().value(1));
        f->DBBooks->setFocus();
        f->mSaveAsClick();
        // The file is written with .csv added to the chosen name.
        QFile out(file + QStringLiteral(".csv"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = out.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 3); // titles and two rows
    }

    // Checks the books window, the filter window and the lending dialog for Cyrillic in titles,
    // labels, button texts, tooltips, page tabs, popup actions and list headers; data controls are
    // skipped since they show catalogue values.
    void englishTextsEverywhere()
    {
        Catalogue c;
        c.seed();
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        f->cmdFilterClick();
        QVERIFY(G().BDM->BookQuery->Locate(QStringLiteral("ID"), 3));
        TStateForm dlg(f);
        for (QWidget *top : {static_cast<QWidget *>(f), static_cast<QWidget *>(f->FilterForm.data()),
                             static_cast<QWidget *>(&dlg)}) {
            QVERIFY2(!hasCyrillic(top->windowTitle()), qPrintable(top->windowTitle()));
            for (QWidget *w : top->findChildren<QWidget *>()) {
                if (qobject_cast<platform::widgets::TDBText *>(w) || qobject_cast<QComboBox *>(w))
                    continue; // data
                QString text;
                if (auto *l = qobject_cast<QLabel *>(w))
                    text = l->text();
                else if (auto *b = qobject_cast<QAbstractButton *>(w))
                    text = b->text();
                // Tooltips are checked on every widget, including those with no text of their own.
                text += w->toolTip();
                QVERIFY2(!hasCyrillic(text), qPrintable(w->objectName() + QStringLiteral(": ") + text));
            }
        }
        for (int i = 0; i < f->PageControl2->count(); ++i)
            QVERIFY(!hasCyrillic(f->PageControl2->tabText(i)));
        for (QAction *a : f->BookPopup->actions())
            QVERIFY2(!hasCyrillic(a->text()), qPrintable(a->text()));
        for (int col = 0; col < f->DBBooks->ColumnCount(); ++col)
            QVERIFY(!hasCyrillic(f->DBBooks->model()->headerData(col, Qt::Horizontal).toString()));
    }
};

QTEST_MAIN(TestBooksWindows)
#include "test_books_windows.moc"
