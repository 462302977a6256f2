// The audio windows on a small catalogue: list, band tabs, sorting, row colours, the filter
// window, new numbers, deleting, the lending dialog, the song editor and the texts of
// english.lng.
#include "fixtures/CdFixture.h"
#include "fixtures/StatementCount.h"

#include "cd/CdLogic.h"
#include "cd/UCD.h"
#include "cd/UEditCD.h"
#include "cd/UEditPos.h"
#include "cd/UNewUnit.h"
#include "cd/UFilter.h"
#include "cd/UState.h"
#include "kit/grid/GridLayout.h"
#include "kit/reflists/UAddName.h"
#include "kit/notes/UPreview.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace disc;
using namespace cdtest;

namespace {

// A control of a filter window by its object name.
template <class T = QComboBox>
T *in(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// Gives the disc ids of the list query's rows in the order the list holds them. Tests that check a
// sort compare this order directly, and tests that check a filter pass it through sorted so that
// only the set of ids counts.
QList<qint64> listIds() { return cataloguetest::listIds(*G().CDDM->MainQuery, kDiscKey); }

using cataloguetest::sorted;

// Seeds the catalogue unless seed is false, opens the audio window through RunForm and returns the
// window that G() keeps. Tests that insert their own rows after seeding, or that write a setting
// first, pass false so the rows are not seeded twice.
TCDForm *openWindow(Catalogue &c, bool seed = true)
{
    if (seed)
        c.seed();
    disc::RunForm(7, nullptr);
    return G().CDForm;
}

// Searches the tabs one by one and returns the index of the first tab with exactly this text, or
// -1 when there is none. The letter-tab tests rely on -1 to show that a letter has no tab.
int tabOf(QTabBar *tabs, const QString &text)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == text)
            return i;
    return -1;
}

} // namespace

// Each test opens its own window and catalogue. The window, its filter window and flags such as
// G().FilterShown live in the global G(), so cleanup, which Qt Test calls after every test
// function, destroys the form before the next test opens one.
class TestCdWindows : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { disc::DestroyForm(); }

    // Opening the window runs the list statement once and reads no child table whole (each is
    // read for the current record only), nor the list of names with their pictures it does not show.
    void openingReadsTheListOnce()
    {
        // The statement counter is created before RunForm, so it counts only the statements that
        // opening the window runs.
        Catalogue c;
        c.seed();
        cataloguetest::StatementCount run;
        disc::RunForm(7, nullptr);
        QVERIFY(G().CDForm);
        // openingFault checks the counted statements against the list's own select and these child
        // table names, and returns an empty text when nothing is wrong.
        const QString fault = run.openingFault(CdListStatement().Select(), {"CR_CD", "Cr_Bands", "Songs", "CrossParam", "CR_ABANDS"});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The band names of the list and its letter tabs come with their statements; the table of
        // bands (with their pictures) and the albums with their bands wait for a window that
        // shows them.
        QVERIFY2(run.count(QStringLiteral("SELECT rowid, \\* FROM \"BANDS\"")) == 0, qPrintable(run.dump(QStringLiteral("BANDS"))));
    }

    // The seed holds five discs. The default order descends on DateReturn, so the disc with the
    // latest due date (3) comes before 2, and discs with no date come after them.
    void listOpensWithOverdueFirstAndColours()
    {
        Catalogue c;
        TCDForm *f = openWindow(c);
        QVERIFY(f && f->isVisible());
        QVERIFY2(c.ui.messages().isEmpty(), qPrintable(c.ui.messages().join(QLatin1Char('|'))));
        TQuery *q = G().CDDM->MainQuery;
        QCOMPARE(CdListStatement().Order(*q), QStringLiteral("ORDER BY \"Cd\".\"DateReturn\" COLLATE UNOCASE DESC"));
        QCOMPARE(listIds().mid(0, 2), (QList<qint64>{3, 2}));
        QCOMPARE(f->lblCount->text(), QStringLiteral("5"));
        QCOMPARE(f->Panel5->text(), QStringLiteral("Filter off"));
        QStringList tabs;
        for (int i = 0; i < f->TabControl1->count(); ++i)
            tabs << f->TabControl1->tabText(i);
        // The first tab, "*", applies no band condition. The other tabs are the first letters of
        // band names, Cyrillic as well as Latin.
        QCOMPARE(tabs.first(), QStringLiteral("*"));
        for (const char *t : {"К", "B", "O", "А"})
            QVERIFY2(tabs.contains(QString::fromUtf8(t)), t);
        // Overdue: the overdue colour even when selected; a state colour only when not selected.
        const int overdue = int(listIds().indexOf(2)), home = int(listIds().indexOf(1)), none = int(listIds().indexOf(4));
        // paintCellParams fills in the background the grid would paint for the given row and
        // selection state. Disc 2 is overdue and stays red even while selected.
        platform::widgets::TCellParams p;
        p.row = overdue;
        p.selected = true;
        f->DBGrid1->paintCellParams(p);
        QCOMPARE(p.background, QColor(Qt::red));
        // Here selected keeps its default value. Disc 1's state gives a white background.
        platform::widgets::TCellParams h;
        h.row = home;
        f->DBGrid1->paintCellParams(h);
        QCOMPARE(h.background, QColor(Qt::white));
        platform::widgets::TCellParams n;
        n.row = none;
        f->DBGrid1->paintCellParams(n);
        // Disc 4 has no state, so no colour is set and the grid keeps its usual background.
        QVERIFY(!n.background.isValid());
        // The due date of today is not overdue.
        c.exec({QStringLiteral("update CD set DateReturn = '%1' where DiscID = 2").arg(QDate::currentDate().toString(Qt::ISODate))});
        f->ReopenList();
        p = {};
        p.row = int(listIds().indexOf(2));
        f->DBGrid1->paintCellParams(p);
        // The colour number is split into bytes, with red in the low byte and green in the next
        // one: 65280 & 0xff is 0 and (65280 >> 8) & 0xff is 255, which gives QColor(0, 255, 0).
        QCOMPARE(p.background, QColor(65280 & 0xff, (65280 >> 8) & 0xff, 0));
    }

    // Each row names a list column and the ORDER BY that a single click on its title should
    // produce. Columns of the Cd table are written with the table's name in front; Name_1 and Band
    // are written bare.
    void sortMarkersQualifiedAndSaved_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("order");
        QTest::newRow("name") << "Name" << "ORDER BY \"Cd\".\"Name\" COLLATE UNOCASE";
        QTest::newRow("genre") << "Name_1" << "ORDER BY \"Name_1\" COLLATE UNOCASE";
        QTest::newRow("band") << "Band" << "ORDER BY \"Band\" COLLATE UNOCASE";
        QTest::newRow("year") << "Year" << "ORDER BY \"Cd\".\"Year\" COLLATE UNOCASE";
    }
    void sortMarkersQualifiedAndSaved()
    {
        QFETCH(QString, field);
        QFETCH(QString, order);
        Catalogue c;
        TCDForm *f = openWindow(c);
        // ColumnOf finds the grid column by field name; a negative result means the column is
        // missing.
        const int col = f->DBGrid1->ColumnOf(field);
        QVERIFY(col >= 0);
        // One click on a title replaces the default date order with this column alone, as the
        // expected ORDER BY shows.
        f->DBGrid1->ClickTitle(col, false);
        TQuery *q = G().CDDM->MainQuery;
        QCOMPARE(CdListStatement().Order(*q), order);
        // After sorting, the query is open again and still holds all five discs.
        QVERIFY(q->Active());
        QCOMPARE(q->RecordCount(), 5);
        // Closing the window stores the grid layout in the settings. LoadLayout reads it back: ten
        // column records, where only the clicked field has sort rank 1 and every other field has
        // 0.
        f->close();
        platform::Settings st;
        const kit::TGridLayout saved = kit::LoadLayout(st.store(), CdLayoutNames(), QString(), QStringLiteral(","), {});
        QCOMPARE(saved.Records.size(), 10);
        for (const kit::TGridFldRec &r : saved.Records)
            QCOMPARE(int(r.SortRank), r.FieldName() == field ? 1 : 0);
    }

    // A disc whose songs are by several bands shows each band once, in dictionary order (not
    // in the order of its tracks: disc 1 starts with a song of Кино); sorting by the column
    // follows what it shows.
    void compilationShowsEveryBand()
    {
        Catalogue c;
        // A band whose name holds the separator, on a disc of its own and beside another band.
        c.seed();
        // Band 5's name contains a comma, the same separator the list puts between band names.
        // Disc 6 holds only its song; disc 7 also holds song 6, so that its cell joins two bands.
        c.exec({"insert into Bands(BandID, Band) values (5, 'Crosby, Stills & Nash')",
                "insert into Songs(SongID, Song) values (7, 'Wooden Ships')",
                "insert into Cr_Bands(SongID, BandID) values (7, 5)",
                "insert into CD(DiscID, DiscNum, Name) values (6, '6', 'CSN'), (7, '7', 'Вместе')",
                "insert into Cr_CD(SongID, DiscID, Number) values (7, 6, 1), (6, 7, 1), (7, 7, 2)"});
        // The catalogue was seeded above, before the inserts, so the window opens without seeding
        // again.
        TCDForm *f = openWindow(c, false);
        const int col = f->DBGrid1->ColumnOf(QStringLiteral("Band"));
        QVERIFY(col >= 0);
        // Reads the displayed text of the Band column for every row through the grid's model, in
        // display order.
        auto shown = [&] {
            QStringList out;
            QAbstractItemModel *m = f->DBGrid1->model();
            for (int row = 0; row < m->rowCount(); ++row)
                out << m->index(row, col).data().toString();
            return out;
        };
        f->DBGrid1->ClickTitle(col, false);
        // Two discs with no band show an empty cell and sort first. Inside a cell the bands are in
        // dictionary order, for example Аквариум before Кино. Between cells, Latin names sort
        // ahead of Cyrillic ones.
        const QStringList ascending{"", "", "Beatles, Аквариум", "Crosby, Stills & Nash",
                                    "Crosby, Stills & Nash, O'Brien; 50%_x", "O'Brien; 50%_x", "Аквариум, Кино"};
        QCOMPARE(shown(), ascending);
        // A second click on the same title reverses the order, so the empty cells move to the end.
        f->DBGrid1->ClickTitle(col, false);
        QStringList descending(ascending.rbegin(), ascending.rend());
        QCOMPARE(shown(), descending);
    }

    void outFirstOnStoredRanks()
    {
        Catalogue c;
        TCDForm *f = openWindow(c);
        // The ranks are set only on the window's layout in memory. Closing the window saves them,
        // and the new window created after DestroyForm builds its order from the stored ranks.
        for (kit::TGridFldRec &r : f->Layout.Records)
            r.SortRank = r.FieldName() == QLatin1String("Band")         ? 1
                         : r.FieldName() == QLatin1String("Name")       ? 2
                         : r.FieldName() == QLatin1String("DateReturn") ? 3
                                                                        : 0;
        f->close();
        disc::DestroyForm();
        disc::RunForm(7, nullptr);
        // DateReturn has rank 3 but comes first, descending; Band (rank 1) and Name (rank 2)
        // follow in rank order.
        QCOMPARE(CdListStatement().Order(*G().CDDM->MainQuery),
                 QStringLiteral("ORDER BY \"Cd\".\"DateReturn\" COLLATE UNOCASE DESC, \"Band\" COLLATE UNOCASE, \"Cd\".\"Name\" COLLATE UNOCASE"));
    }

    void tabsAndFilterWindow()
    {
        Catalogue c;
        TCDForm *f = openWindow(c);
        // Opening the filter window sets FilterShown and changes the button's caption to the hide
        // action.
        f->cmdFilterClick();
        TfrmFilter *w = f->FilterForm;
        QVERIFY(w && G().FilterShown);
        QCOMPARE(f->cmdFilter->text(), QStringLiteral("Hide filter"));
        // The band list starts with "(all)", followed by the band names, including the one with a
        // quote, a semicolon, a percent sign and an underscore.
        QCOMPARE(in(w, "cmbBands")->itemText(0), QStringLiteral("(all)"));
        QVERIFY(in(w, "cmbBands")->findText(QStringLiteral("O'Brien; 50%_x")) > 0);
        QVERIFY(in(w, "cmbPlace")->findText(QStringLiteral("Полка")) > 0);
        // A letter tab sets the band condition; the filter window shows it.
        f->TabControl1->setCurrentIndex(tabOf(f->TabControl1, QStringLiteral("А")));
        QCOMPARE(in(w, "cmbBands")->currentText(), QStringLiteral("А"));
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 2}));
        QCOMPARE(f->Panel5->text(), QStringLiteral("Filter on"));
        f->TabControl1->setCurrentIndex(0);
        QCOMPARE(listIds().size(), 5);
        QCOMPARE(f->Panel5->text(), QStringLiteral("Filter off"));
        // Conditions from the window, one negated.
        in(w, "cmbGenre")->setEditText(QStringLiteral("Рок"));
        in<QCheckBox>(w, "chkGenre")->setChecked(true);
        w->cmdFindClick();
        QVERIFY(f->Filter.Genre.Negate);
        QCOMPARE(sorted(listIds()), (QList<qint64>{2, 3}));
        QCOMPARE(f->lblCount->text(), QStringLiteral("2"));
        // The parameter with an empty value: discs that have a value of it.
        in(w, "cmbGenre")->setCurrentIndex(0);
        in(w, "cmbMoreParam")->setCurrentIndex(in(w, "cmbMoreParam")->findText(QStringLiteral("Качество")));
        QVERIFY(in(w, "cmbMoreValue")->isEnabled());
        QCOMPARE(in(w, "cmbMoreValue")->count(), 2);
        w->cmdFindClick();
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 2}));
        // Clear keeps the "not" boxes ticked and shows everything.
        in<QCheckBox>(w, "chkName")->setChecked(true);
        // Restore clears the conditions, not the tick boxes, so both "not" boxes stay ticked.
        w->cmdRestoreClick();
        QVERIFY(in<QCheckBox>(w, "chkName")->isChecked() && in<QCheckBox>(w, "chkGenre")->isChecked());
        QCOMPARE(listIds().size(), 5);
        // The next condition uses the ticked box.
        in<QLineEdit>(w, "Edit1")->setText(QStringLiteral("крови"));
        w->cmdFindClick();
        QCOMPARE(sorted(listIds()), (QList<qint64>{2, 3, 4, 5}));
        // Ctrl+Q closes: the button says so, the next press makes a fresh window.
        QPointer<TfrmFilter> watch(w);
        // HandleKey returns true when it handles the key. The window is removed by a deferred
        // delete, so the posted deferred-delete events have to be processed before the QPointer
        // reads null.
        QVERIFY(w->HandleKey(Qt::Key_Q, Qt::ControlModifier));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watch && !G().FilterShown);
        QCOMPARE(f->cmdFilter->text(), QStringLiteral("Filter..."));
        // Pressing the button again builds a new window, so the text typed into Edit1 earlier is
        // gone.
        f->cmdFilterClick();
        QVERIFY(f->FilterForm && G().FilterShown);
        QCOMPARE(in<QLineEdit>(f->FilterForm, "Edit1")->text(), QString());
    }

    // The letter tab follows the band condition whoever changes it, and the tabs follow the
    // bands there are.
    void letterTabsFollowFilterAndBands()
    {
        Catalogue c;
        TCDForm *f = openWindow(c);
        f->cmdFilterClick();
        TfrmFilter *w = f->FilterForm;
        f->TabControl1->setCurrentIndex(tabOf(f->TabControl1, QStringLiteral("А")));
        QCOMPARE(f->TabControl1->tabText(f->TabControl1->currentIndex()), QStringLiteral("А"));
        // Clear in the filter window: the band condition goes, so does the tab's mark.
        w->cmdRestoreClick();
        QCOMPARE(f->TabControl1->currentIndex(), 0);
        QCOMPARE(listIds().size(), 5);
        // A band chosen in the filter window is no letter: the first tab.
        f->TabControl1->setCurrentIndex(tabOf(f->TabControl1, QStringLiteral("B")));
        QVERIFY(f->TabControl1->currentIndex() > 0);
        in(w, "cmbBands")->setEditText(QStringLiteral("Кино"));
        w->cmdFindClick();
        QCOMPARE(f->TabControl1->currentIndex(), 0);
        // A band added or deleted in the reference lists adds or takes away its letter.
        QCOMPARE(tabOf(f->TabControl1, QStringLiteral("Щ")), -1);
        TTable *bands = G().CDDM->tblBands;
        // Posting a new band to the bands table adds its first letter as a tab straight away,
        // without reopening the window.
        bands->Append();
        bands->FieldByName(QStringLiteral("Band"))->SetValue(QStringLiteral("Щука"));
        bands->Post();
        QVERIFY(tabOf(f->TabControl1, QStringLiteral("Щ")) > 0);
        // DeleteBand takes no argument, so Locate first makes the new band the current record.
        QVERIFY(bands->Locate(QStringLiteral("Band"), QStringLiteral("Щука")));
        // The OK answer is queued for the question that DeleteBand asks. Once the band is deleted,
        // its letter tab disappears.
        c.ui.pushButton(platform::BtnOk);
        QVERIFY(G().CDDM->DeleteBand());
        QCOMPARE(tabOf(f->TabControl1, QStringLiteral("Щ")), -1);
    }

    void newDiscNumbers()
    {
        Catalogue c;
        // The window opens on an empty catalogue, so the first disc shows how numbering starts.
        TCDForm *f = openWindow(c, false);
        QCOMPARE(f->lblCount->text(), QStringLiteral("0"));
        // The disc editor opens on each new disc; it is closed as soon as it shows.
        auto closeEditor = [this] {
            QTimer::singleShot(0, this, [] {
                if (QWidget *w = QApplication::activeModalWidget())
                    w->close();
            });
        };
        closeEditor();
        f->cmdAddClick();
        // No state 1 exists yet: the new disc has no state rather than one entered later.
        QCOMPARE(c.rows("select DiscNum, StateID from CD"), QStringList{"1/-"});
        QCOMPARE(f->lblCount->text(), QStringLiteral("1"));
        // With the numbers 1, 2, 10 and x9 stored, the next number is 11: the numbers are compared
        // as numbers, since as text "2" and "x9" sort after "10", and x9 is not counted.
        c.exec({"insert into CD(DiscNum) values ('2'), ('10'), ('x9')"});
        closeEditor();
        f->cmdAddClick();
        QCOMPARE(c.value("select DiscNum from CD order by DiscID desc").toString(), QStringLiteral("11"));
        // After the add, the list stands on the new disc.
        QCOMPARE(G().CDDM->MainQuery->FieldValue(QStringLiteral("DiscNum")).toString(), QStringLiteral("11"));
    }

    void deleteAsks()
    {
        Catalogue c;
        TCDForm *f = openWindow(c);
        QVERIFY(G().CDDM->MainQuery->Locate(QStringLiteral("DiscID"), 1));
        // Each queued answer is given to the next question. Cancel leaves all five discs in place,
        // and the question quotes the disc's name.
        c.ui.pushButton(platform::BtnCancel);
        f->cmdDeleteClick();
        QCOMPARE(c.ui.requests.last().text, QStringLiteral("Delete the disc 'Группа крови'?"));
        QCOMPARE(c.count(QStringLiteral("CD")), 5);
        c.ui.pushButton(platform::BtnOk);
        f->cmdDeleteClick();
        QCOMPARE(c.count(QStringLiteral("CD")), 4);
        // After the delete, four discs remain, orphans() reports 0, and the counter label follows
        // the new total.
        QCOMPARE(c.orphans(), 0);
        QCOMPARE(f->lblCount->text(), QStringLiteral("4"));
    }

    void lendingStateRule()
    {
        Catalogue c;
        TCDForm *f = openWindow(c);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), 1));
        {
            // Each dialog lives in its own block, so it is destroyed before the table is checked.
            TStateForm dlg(f);
            // Choosing state 2 fills DateReturn with today's date. Going back to state 1 clears
            // the date.
            dlg.DBLookupComboBox1->SetKeyValue(2);
            dlg.DBLookupComboBox1Click();
            QCOMPARE(dm->tblDisc->FieldByName(QStringLiteral("DateReturn"))->AsDate(), QDate::currentDate());
            // Back to the default before saving: no date.
            dlg.DBLookupComboBox1->SetKeyValue(1);
            dlg.DBLookupComboBox1Click();
            QVERIFY(dm->tblDisc->FieldByName(QStringLiteral("DateReturn"))->IsNull());
            dlg.DBLookupComboBox1->SetKeyValue(2);
            dlg.DBLookupComboBox1Click();
            dlg.cmdOkClick();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // OK stores state 2 with today's date. The list stays on disc 1 and shows the new state's
        // name.
        QCOMPARE(c.rows("select StateID, DateReturn from CD where DiscID = 1"),
                 QStringList{"2/" + QDate::currentDate().toString(Qt::ISODate)});
        QCOMPARE(dm->MainQuery->FieldValue(QStringLiteral("DiscID")).toInt(), 1);
        QCOMPARE(dm->MainQuery->FieldValue(QStringLiteral("State")).toString(), QStringLiteral("Иванов"));
        {
            TStateForm dlg(f);
            // cmdXStateClick clears only the return date. The state stays 2, and OK saves the disc
            // with no date.
            dlg.cmdXStateClick();
            QVERIFY(dm->tblDisc->FieldByName(QStringLiteral("DateReturn"))->IsNull());
            QCOMPARE(dm->tblDisc->FieldValue(QStringLiteral("StateID")).toInt(), 2);
            dlg.cmdOkClick();
        }
        QCOMPARE(c.rows("select StateID, DateReturn from CD where DiscID = 1"), QStringList{"2/-"});
    }

    void lendingCancelAndCloseBox_data()
    {
        // Both ways of leaving the dialog are run, after a state and a date have been chosen.
        QTest::addColumn<int>("how"); // 0 Cancel button, 1 close box
        QTest::newRow("cancel button") << 0;
        QTest::newRow("close box") << 1;
    }
    void lendingCancelAndCloseBox()
    {
        QFETCH(int, how);
        Catalogue c;
        TCDForm *f = openWindow(c);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), 2));
        const QStringList before = c.rows("select DiscID, StateID, DateReturn from CD order by 1");
        {
            TStateForm dlg(f);
            dlg.DBLookupComboBox1->SetKeyValue(3);
            dlg.DBLookupComboBox1Click();
            // Changes to both the state and the date have to be thrown away.
            dlg.DBDateEdit1->SetDate(QDate(2031, 5, 6));
            if (how == 0) {
                dlg.cmdCancelClick();
            } else {
                dlg.show();
                dlg.close();
            }
            // Whichever way the dialog is left, it reports Rejected and the disc table goes back
            // to browsing, so the stored rows stay exactly as they were before.
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QCOMPARE(dm->tblDisc->State(), platform::db::dsBrowse);
        }
        QCOMPARE(c.rows("select DiscID, StateID, DateReturn from CD order by 1"), before);
    }

    void lendingTypedState()
    {
        Catalogue c;
        TCDForm *f = openWindow(c);
        QVERIFY(G().CDDM->MainQuery->Locate(QStringLiteral("DiscID"), 1));
        TStateForm dlg(f);
        // Blanks are refused with the reason, without a question.
        c.ui.requests.clear();
        // A name of blanks only is refused with a message; no question is asked.
        dlg.DBLookupComboBox1->setEditText(QStringLiteral("   "));
        QVERIFY(!dlg.DBLookupComboBox1->commitText());
        QCOMPARE(c.ui.messages(), QStringList{QStringLiteral("A name cannot consist of blanks only.")});
        c.ui.requests.clear();
        // Answering No leaves commitText false and the States table still at three rows.
        c.ui.pushButton(platform::BtnNo);
        dlg.DBLookupComboBox1->setEditText(QStringLiteral("Сосед 'Петя'"));
        QVERIFY(!dlg.DBLookupComboBox1->commitText());
        QCOMPARE(c.ui.requests.last().text, QStringLiteral("Add \"Сосед 'Петя'\" to the list?"));
        QCOMPARE(c.count(QStringLiteral("States")), 3);
        // Answering Yes adds the typed name with its quotes as written. The count query binds the
        // name as a parameter and finds it exactly once.
        c.ui.pushButton(platform::BtnYes);
        dlg.DBLookupComboBox1->setEditText(QStringLiteral("Сосед 'Петя'"));
        QVERIFY(dlg.DBLookupComboBox1->commitText());
        QCOMPARE(c.value("select count(*) from States where Name = ?", {QStringLiteral("Сосед 'Петя'")}).toInt(), 1);
    }

    void songEditorSideField_data()
    {
        QTest::addColumn<qint64>("disc");
        QTest::addColumn<bool>("fromLists");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("side");
        // The number field shows unless the editor is opened from the lists. The side field shows
        // only for disc 2, the two-sided record.
        QTest::newRow("two-sided record") << qint64(2) << false << true << true;
        QTest::newRow("one-sided CD") << qint64(1) << false << true << false;
        QTest::newRow("no medium") << qint64(3) << false << true << false;
        QTest::newRow("from the lists") << qint64(2) << true << false << false;
    }
    void songEditorSideField()
    {
        QFETCH(qint64, disc);
        QFETCH(bool, fromLists);
        QFETCH(bool, number);
        QFETCH(bool, side);
        Catalogue c;
        TCDForm *f = openWindow(c);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), disc));
        // The track list is read for the current disc only. ContentsActive together with
        // tblDiscAfterScroll loads it for the located disc before its first track is taken.
        dm->ContentsActive = true;
        dm->tblDiscAfterScroll();
        G().EditSongID = dm->qContents->FieldValue(QStringLiteral("SongID")).toLongLong();
        // FromLists is global; the test sets it back to false at the end so that the next test
        // starts clean.
        G().FromLists = fromLists;
        TEdPosForm dlg(f);
        // Constructing the editor sets PosFormOpen, and closing it clears the flag.
        QVERIFY(G().PosFormOpen);
        dlg.show();
        QCOMPARE(dlg.eNumber->isVisible(), number);
        QCOMPARE(dlg.eSide->isVisible(), side);
        QCOMPARE(dlg.eSong->text(), dm->qContents->FieldValue(QStringLiteral("Song")).toString());
        QCOMPARE(dlg.grdBands->DataSet()->RecordCount() > 0, true);
        dlg.close();
        QVERIFY(!G().PosFormOpen);
        G().FromLists = false;
    }

    void songEditorSaves()
    {
        Catalogue c;
        TCDForm *f = openWindow(c);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), 2));
        dm->ContentsActive = true;
        dm->tblDiscAfterScroll();
        QVERIFY(dm->qContents->Locate(QStringLiteral("SongID"), 3));
        G().EditSongID = 3;
        TEdPosForm dlg(f);
        dlg.show();
        // selectAll makes the typed keys replace the field's text instead of adding to it.
        dlg.eSong->selectAll();
        QTest::keyClicks(dlg.eSong, QStringLiteral("Let It Be (remaster) 'x' 100%"));
        dlg.eSide->selectAll();
        QTest::keyClicks(dlg.eSide, QStringLiteral("1"));
        dlg.eNumber->setText(QStringLiteral("7"));
        // commit accepts the number 7 before saving.
        QVERIFY(dlg.eNumber->commit());
        // Saving writes the title to Songs and the number and side to the disc's Cr_CD row. The
        // track list is read again and stays on song 3, showing the new title.
        dlg.cmdSaveClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(c.rows("select Song from Songs where SongID = 3"), QStringList{"Let It Be (remaster) 'x' 100%"});
        QCOMPARE(c.rows("select Number, Side from Cr_CD where SongID = 3"), QStringList{"7/1"});
        QCOMPARE(dm->qContents->FieldValue(QStringLiteral("SongID")).toInt(), 3);
        QCOMPARE(dm->qContents->FieldValue(QStringLiteral("Song")).toString(), QStringLiteral("Let It Be (remaster) 'x' 100%"));
    }

    // A playing time typed for the song of a track shows in the disc's track list.
    void songTimeShowsInTheTrackList()
    {
        Catalogue c;
        TCDForm *f = openWindow(c);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), 2));
        dm->ContentsActive = true;
        dm->tblDiscAfterScroll();
        QVERIFY(dm->qContents->Locate(QStringLiteral("SongID"), 3));
        G().EditSongID = 3;
        G().FromLists = false;
        TEdPosForm dlg(f);
        dlg.show();
        dlg.eTime->setFocus();
        dlg.eTime->selectAll();
        // The click goes through the Save button itself. The time is stored on the song and shows
        // again when the track list is read.
        QTest::keyClicks(dlg.eTime, QStringLiteral("5:17"));
        QTest::mouseClick(dlg.cmdSave, Qt::LeftButton);
        QCOMPARE(c.rows("select Time from Songs where SongID = 3"), QStringList{"5:17"});
        QVERIFY(dm->qContents->Locate(QStringLiteral("SongID"), 3));
        QCOMPARE(dm->qContents->FieldValue(QStringLiteral("Time")).toString(), QStringLiteral("5:17"));
        // Only this disc's track took it.
        QCOMPARE(c.rows("select DiscID from Cr_CD where Time = '5:17'"), QStringList{"2"});
    }

    // Before the program has stored a language the catalogue runs in the program's default one,
    // the one the settings dialog shows.
    void unstoredLanguageIsTheProgramDefault()
    {
        Catalogue c;
        c.seed();
        // The stored language is removed before the window opens, so the catalogue has to fall
        // back to english.lng.
        platform::Settings().DeleteValue(QStringLiteral("CurLanguage"));
        TCDForm *f = openWindow(c, false);
        QCOMPARE(G().CurLanguage, QStringLiteral("english.lng"));
        QVERIFY(!cataloguetest::hasCyrillic(f->cmdFilter->text()));
    }

    // The delete question is whole in Russian too: its text, the disc's name and the mark.
    void deleteAsksInRussian()
    {
        Catalogue c;
        c.seed();
        // The language is stored before openWindow, which reads it when the window is created.
        platform::Settings().WriteString(QStringLiteral("CurLanguage"), QStringLiteral("russian.lng"));
        TCDForm *f = openWindow(c, false);
        QVERIFY(G().CDDM->MainQuery->Locate(QStringLiteral("DiscID"), 1));
        c.ui.pushButton(platform::BtnCancel);
        f->cmdDeleteClick();
        QCOMPARE(c.ui.requests.last().text, QStringLiteral("Удалить диск 'Группа крови'?"));
        QCOMPARE(c.count(QStringLiteral("CD")), 5);
    }

    // The shared windows the catalogue opens (preview, add-name question, note editor) follow
    // the catalogue's language. The cover preview shows the disc's cover field.
    void sharedWindowsFollowTheCatalogueLanguage()
    {
        Catalogue c;
        c.seed();
        platform::Settings().WriteString(QStringLiteral("CurLanguage"), QStringLiteral("russian.lng"));
        TCDForm *f = openWindow(c, false);
        QCOMPARE(G().CurLanguage, QStringLiteral("russian.lng"));

        // Double-clicking the cover opens the preview, bound to the disc's Cover field.
        f->DBJPEGImage1DblClick();
        QVERIFY(f->Preview);
        QCOMPARE(f->Preview->windowTitle(), QStringLiteral("Просмотр"));
        QCOMPARE(f->Preview->DBJPEGImage1->DataField(), QStringLiteral("Cover"));

        // Arms a zero timer that runs inside the next modal loop. It records the active dialog's
        // title, or, when label is set and the dialog is the add-name question, the question's
        // Label1 text, then rejects the dialog so that the modal call returns.
        auto modalTitle = [this](QString &title, bool label) {
            QTimer::singleShot(0, this, [&title, label] {
                auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(d);
                auto *question = qobject_cast<kit::TfrmAddName *>(d);
                title = label && question ? question->Label1->text() : d->windowTitle();
                d->reject();
            });
        };
        QString text;
        {
            TNewUnitForm picker(f);
            modalTitle(text, true);
            // Rejecting the add-name question makes AskAddName return false.
            QVERIFY(!picker.AskAddName());
        }
        QCOMPARE(text, QStringLiteral("Добавить выбранное произведение в название ?"));

        TEdCDForm editor(f);
        editor.show();
        modalTitle(text, false);
        // The note editor is modal; its title is read while it is open.
        editor.cmdNoteClick();
        QCOMPARE(text, QStringLiteral("Примечание"));
        editor.close();
    }

    void englishTextsEverywhere()
    {
        Catalogue c;
        TCDForm *f = openWindow(c);
        f->cmdFilterClick();
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), 2));
        dm->ContentsActive = true;
        dm->tblDiscAfterScroll();
        // The song editor is constructed with song 2 of disc 2 as the song to edit.
        G().EditSongID = 2;
        TStateForm dlg(f);
        TEdPosForm song(f);
        // The main window, the filter window, the lending dialog and the song editor are each
        // checked for their title, their labels and buttons, and every tooltip.
        for (QWidget *top : {static_cast<QWidget *>(f), static_cast<QWidget *>(f->FilterForm.data()),
                             static_cast<QWidget *>(&dlg), static_cast<QWidget *>(&song)}) {
            QVERIFY2(!hasCyrillic(top->windowTitle()), qPrintable(top->windowTitle()));
            for (QWidget *w : top->findChildren<QWidget *>()) {
                // Line edits and data texts show catalogue data, which is in Russian, so they are
                // skipped.
                if (qobject_cast<platform::widgets::TDBText *>(w) || qobject_cast<QLineEdit *>(w))
                    continue; // data
                QString text;
                if (auto *l = qobject_cast<QLabel *>(w))
                    text = l->text();
                else if (auto *b = qobject_cast<QAbstractButton *>(w))
                    text = b->text();
                text += w->toolTip();
                QVERIFY2(!hasCyrillic(text), qPrintable(w->objectName() + QStringLiteral(": ") + text));
            }
        }
        // Page tabs, menu items and every grid column header must also be in English.
        for (int i = 0; i < f->PageControl1->count(); ++i)
            QVERIFY(!hasCyrillic(f->PageControl1->tabText(i)));
        for (QAction *a : f->PopupMenu1->actions())
            QVERIFY2(!hasCyrillic(a->text()), qPrintable(a->text()));
        for (platform::widgets::TDBGrid *g : {f->DBGrid1, f->DBGrid2, song.grdBands, song.grdAlbums})
            for (int col = 0; col < g->ColumnCount(); ++col)
                QVERIFY2(!hasCyrillic(g->model()->headerData(col, Qt::Horizontal).toString()),
                         qPrintable(g->objectName() + QStringLiteral(": ") + g->model()->headerData(col, Qt::Horizontal).toString()));
        // The report's value for cdBand is the English caption. A name the report does not know
        // gives a null value.
        QCOMPARE(f->frReport1GetValue(QStringLiteral("cdBand")).toString(), QStringLiteral("Band"));
        QVERIFY(f->frReport1GetValue(QStringLiteral("other")).isNull());
    }
};

QTEST_MAIN(TestCdWindows)
#include "test_cd_windows.moc"
