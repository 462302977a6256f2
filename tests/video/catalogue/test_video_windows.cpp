// The video windows on a small catalogue: list, letter tabs, sorting, filter window, deleting,
// new numbers, the lending dialog and the texts of english.lng.
#include "fixtures/StatementCount.h"
#include "fixtures/VideoFixture.h"

#include "kit/grid/GridLayout.h"
#include "platform/core/Settings.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "video/UFilter.h"
#include "video/UState.h"
#include "video/UVideo.h"
#include "video/VideoLogic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using namespace reel;
using namespace videotest;

namespace {

// A control of a filter window by its object name.
template <class T = QComboBox>
T *in(QWidget *window, const char *name)
{
    // Uses findChild, which searches every descendant and not only direct children. A control that
    // is missing, or not of type T, gives null, and the test then crashes on the call that
    // follows.
    return window->findChild<T *>(QLatin1String(name));
}

using cataloguetest::hasCyrillic;
using cataloguetest::sorted;

// Returns the ids the list query holds now. Tests wrap it in sorted() where only the set matters,
// and use mid(0, 2) where the order itself is under test.
QList<qint64> listIds() { return cataloguetest::listIds(*G().VDM->VideoQuery); }

// Seeds before RunForm so the window opens on the catalogue's rows. The global G().VideoForm can
// be null if opening failed, which is why several tests check the pointer first.
TVideoForm *openWindow(Catalogue &c)
{
    c.seed();
    reel::RunForm(4, nullptr);
    return G().VideoForm;
}

} // namespace

// Each test builds its own Catalogue and window. The cleanup slot tears the form down so the next
// RunForm starts without a leftover window.
class TestVideoWindows : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls cleanup after every test function, and once per data row for the data-driven
    // ones.
    void cleanup() { reel::DestroyForm(); }

    // Opening the window runs the list statement once and reads no child table whole (each is
    // read for the current record only), nor the list of names with their pictures it does not show.
    void openingReadsTheListOnce()
    {
        Catalogue c;
        c.seed();
        // Created after seeding and before RunForm, so it counts only the statements the window
        // runs while opening.
        cataloguetest::StatementCount run;
        reel::RunForm(4, nullptr);
        QVERIFY(G().VideoForm);
        // openingFault returns an empty string when the opening kept to the rule; otherwise it
        // returns a message, which QVERIFY2 prints.
        const QString fault = run.openingFault(VideoListStatement().Select(), {"Cr_Films", "Cr_Genre", "Cr_People", "Films", "Cr_Creator", "CrossParam", "Peoples"});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void listOpensWithOverdueFirst()
    {
        Catalogue c;
        TVideoForm *f = openWindow(c);
        QVERIFY(f);
        TQuery *q = G().VDM->VideoQuery;
        // The opening order sorts on DateReturn, descending. With the seeded rows this puts ids 3
        // and 2 at the top.
        QCOMPARE(VideoListStatement().Order(*q), QStringLiteral("ORDER BY \"DateReturn\" COLLATE UNOCASE DESC"));
        QCOMPARE(listIds().mid(0, 2), (QList<qint64>{3, 2}));
        // All five seeded cassettes are counted because no filter is set yet.
        QCOMPARE(f->lblCount->text(), QStringLiteral("5"));
        QCOMPARE(f->Panel5->text(), QStringLiteral("Filter off"));
        QStringList tabs;
        for (int i = 0; i < f->TabControl1->count(); ++i)
            tabs << f->TabControl1->tabText(i);
        // The "*" tab comes first; later tests select index 0 to show every name again.
        QCOMPARE(tabs.first(), QStringLiteral("*"));
        QVERIFY(tabs.contains(QStringLiteral("К")) && tabs.contains(QStringLiteral("L")) && tabs.contains(QStringLiteral("1")));
        // Overdue: the overdue colour even when selected; a state colour only when not selected.
        const int overdue = int(listIds().indexOf(2)), home = int(listIds().indexOf(1));
        // A fresh TCellParams is not selected. paintCellParams fills in background for the given
        // row and selection.
        platform::widgets::TCellParams p;
        p.row = overdue;
        p.selected = true;
        f->DBGrid1->paintCellParams(p);
        QCOMPARE(p.background, QColor(Qt::red));
        platform::widgets::TCellParams h;
        h.row = home;
        f->DBGrid1->paintCellParams(h);
        QCOMPARE(h.background, QColor(Qt::white));
        platform::widgets::TCellParams hs;
        hs.row = home;
        hs.selected = true;
        f->DBGrid1->paintCellParams(hs);
        // An invalid colour means paintCellParams set no background for a selected row that is not
        // overdue.
        QVERIFY(!hs.background.isValid());
    }

    void sortMarkersQualifiedAndSaved_data()
    {
        // Each row gives the field of the clicked column and the ORDER BY it must produce. Name is
        // qualified with the Cassette table, while State and Number are not.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("order");
        QTest::newRow("name") << "Name" << "ORDER BY \"Cassette\".\"Name\" COLLATE UNOCASE";
        QTest::newRow("state") << "State" << "ORDER BY \"State\" COLLATE UNOCASE";
        QTest::newRow("number") << "Number" << "ORDER BY \"Number\" COLLATE UNOCASE";
    }
    void sortMarkersQualifiedAndSaved()
    {
        QFETCH(QString, field);
        QFETCH(QString, order);
        Catalogue c;
        TVideoForm *f = openWindow(c);
        const int col = f->DBGrid1->ColumnOf(field);
        QVERIFY(col >= 0);
        // One click on a title replaces the opening DateReturn order with this column alone.
        f->DBGrid1->ClickTitle(col, false);
        TQuery *q = G().VDM->VideoQuery;
        QCOMPARE(VideoListStatement().Order(*q), order);
        QVERIFY(q->Active());
        // The query is reopened with the new order and still holds all five rows.
        QCOMPARE(q->RecordCount(), 5);
        // Closing the window writes the grid layout to the settings, which are then read back
        // here.
        f->close();
        platform::Settings st;
        const kit::TGridLayout saved = kit::LoadLayout(st.store(), reel::VideoLayoutNames(), QString(), QStringLiteral(","), {});
        // The saved layout has seven records, and only the clicked field carries a sort rank,
        // which is 1.
        QCOMPARE(saved.Records.size(), 7);
        for (const kit::TGridFldRec &r : saved.Records)
            QCOMPARE(int(r.SortRank), r.FieldName() == field ? 1 : 0);
    }

    void outFirstOnStoredRanks()
    {
        Catalogue c;
        TVideoForm *f = openWindow(c);
        // Ranks 1 to 4 go to Name, Number, DateReturn and State; every other field gets 0.
        for (kit::TGridFldRec &r : f->Layout.Records)
            r.SortRank = r.FieldName() == QLatin1String("Name") ? 1
                         : r.FieldName() == QLatin1String("Number") ? 2
                         : r.FieldName() == QLatin1String("DateReturn") ? 3
                         : r.FieldName() == QLatin1String("State") ? 4 : 0;
        // Closing stores these ranks. DestroyForm and RunForm then build a fresh window that loads
        // them.
        f->close();
        reel::DestroyForm();
        reel::RunForm(4, nullptr);
        // DateReturn, ranked 3, is moved ahead of the rest and sorted descending. The other fields
        // keep their rank order: 1, 2, then 4.
        QCOMPARE(VideoListStatement().Order(*G().VDM->VideoQuery),
                 QStringLiteral("ORDER BY \"DateReturn\" COLLATE UNOCASE DESC, \"Cassette\".\"Name\" COLLATE UNOCASE, \"Number\" COLLATE UNOCASE, \"State\" COLLATE UNOCASE"));
        // Without the setting the stored order stays.
        reel::DestroyForm();
        // Written while no form exists, so the next RunForm reads the value when it opens. The
        // expected order below is the same as the one above.
        platform::Settings().WriteBool(QStringLiteral("OutFirst"), false);
        reel::RunForm(4, nullptr);
        QCOMPARE(VideoListStatement().Order(*G().VDM->VideoQuery),
                 QStringLiteral("ORDER BY \"DateReturn\" COLLATE UNOCASE DESC, \"Cassette\".\"Name\" COLLATE UNOCASE, \"Number\" COLLATE UNOCASE, \"State\" COLLATE UNOCASE"));
    }

    void filterWindowAndTabs()
    {
        Catalogue c;
        TVideoForm *f = openWindow(c);
        // Opens the filter window; the button's text switches to the hide label.
        f->cmdFilterClick();
        TfrmFilterV *w = f->FilterForm;
        QVERIFY(w && G().FilterShown);
        QCOMPARE(f->cmdFilter->text(), QStringLiteral("Hide filter"));
        QCOMPARE(in(w, "cmbPeople")->itemText(0), QStringLiteral("(all)"));
        QCOMPARE(in(w, "cmbSystem")->itemText(0), QStringLiteral("(all)"));
        // findText > 0 puts the name after index 0, the "(all)" slot. The name's apostrophe and
        // semicolon survive into the list item.
        QVERIFY(in(w, "cmbCompany")->findText(QStringLiteral("O'Hara; Films")) > 0);
        QCOMPARE(in(w, "cmbPublish")->findText(QStringLiteral("Мосфильм")), -1);
        // A typed value that is not in the list is the condition.
        in(w, "cmbGenre")->setEditText(QStringLiteral("comed"));
        // Replaces the edit text set just before, so only "Комед" is kept as the genre condition.
        in(w, "cmbGenre")->setEditText(QStringLiteral("Комед"));
        in(w, "cmbState")->setEditText(QStringLiteral("Иванов"));
        // With the state box checked, the typed state becomes a negated condition. With the seeded
        // rows, only cassette 1 passes both conditions.
        in<QCheckBox>(w, "chkState")->setChecked(true);
        // Copies the window's controls into f->Filter and reruns the list.
        w->cmdFindClick();
        QCOMPARE(f->Filter.Genre.CondText, QStringLiteral("Комед"));
        QVERIFY(f->Filter.State.Negate);
        QCOMPARE(sorted(listIds()), (QList<qint64>{1}));
        QCOMPARE(f->Panel5->text(), QStringLiteral("Filter on"));
        QCOMPARE(f->lblCount->text(), QStringLiteral("1"));
        // A letter tab sets only the name; the filter window shows it.
        const int tabK = [&] {
            for (int i = 0; i < f->TabControl1->count(); ++i)
                if (f->TabControl1->tabText(i) == QStringLiteral("L"))
                    return i;
            return -1;
        }();
        // Resets the genre and state conditions first, so afterwards the letter tab's name
        // condition is the only one left.
        in(w, "cmbGenre")->setCurrentIndex(0);
        in<QCheckBox>(w, "chkState")->setChecked(false);
        in(w, "cmbState")->setCurrentIndex(0);
        w->cmdFindClick();
        // Selecting the tab writes "L" into Edit1 and checks "begins with", which leaves only
        // cassette 2.
        f->TabControl1->setCurrentIndex(tabK);
        QCOMPARE(in<QLineEdit>(w, "Edit1")->text(), QStringLiteral("L"));
        QVERIFY(in<QCheckBox>(w, "chkBegining")->isChecked());
        QCOMPARE(sorted(listIds()), (QList<qint64>{2}));
        // The parameter with an empty value: every cassette that has it.
        f->TabControl1->setCurrentIndex(0);
        QCOMPARE(listIds().size(), 5);
        in<QLineEdit>(w, "Edit1")->clear();
        in(w, "cmbMoreParam")->setCurrentIndex(in(w, "cmbMoreParam")->findText(QStringLiteral("Качество")));
        // The value box becomes enabled once a parameter is chosen, and it then lists two values
        // for that parameter.
        QVERIFY(in(w, "cmbMoreValue")->isEnabled());
        QCOMPARE(in(w, "cmbMoreValue")->count(), 2);
        // An empty value means having the parameter is enough; cassettes 1, 2 and 3 have it.
        in(w, "cmbMoreValue")->setEditText(QString());
        w->cmdFindClick();
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 2, 3}));
        // Ctrl+R removes everything and closes the window.
        QPointer<TfrmFilterV> watch(w);
        // HandleKey returns true when it handled the key.
        QVERIFY(w->HandleKey(Qt::Key_R, Qt::ControlModifier));
        // The window is deleted with a deferred delete; delivering those events lets the QPointer
        // see the deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watch);
        QVERIFY(!G().FilterShown);
        QCOMPARE(f->cmdFilter->text(), QStringLiteral("Filter..."));
        QCOMPARE(listIds().size(), 5);
        QCOMPARE(f->TabControl1->currentIndex(), 0);
        // After Ctrl+R, "begins with" is set again and the "*" tab is current.
        QVERIFY(f->Filter.BeginsWith);
    }

    void newCassetteAndDelete()
    {
        Catalogue c;
        TVideoForm *f = openWindow(c);
        // The new cassette opens in the editor (answered here without a window).
        qint64 edited = 0;
        // Replaces the editor hook so that acNewExecute calls this lambda instead of showing a
        // window. The lambda records the ID of tblCassette's current record at that moment.
        TVideoForm::CassetteEditor() = [&](QWidget *) { edited = G().VDM->tblCassette->FieldValue(QStringLiteral("ID")).toLongLong(); };
        f->acNewExecute();
        // Resets the hook so it does not keep a lambda that captures this test's locals.
        TVideoForm::CassetteEditor() = nullptr;
        QCOMPARE(edited, 6);
        // The new row is id 6, after the five seeded ones. It is stored with Number 11, padded
        // with leading spaces, and StateID 1.
        QCOMPARE(c.rows("select Number, StateID from Cassette where ID = 6"), QStringList{"        11|1"});
        // The list query is positioned on the new cassette, and the count rises to 6.
        QCOMPARE(G().VDM->VideoQuery->FieldValue(QStringLiteral("ID")).toInt(), 6);
        QCOMPARE(f->lblCount->text(), QStringLiteral("6"));
        // Delete asks; Cancel keeps the cassette.
        QVERIFY(G().VDM->VideoQuery->Locate(QStringLiteral("ID"), 1));
        // pushButton queues the answer to the next question. requests records the text of each
        // question asked.
        c.ui.pushButton(platform::BtnCancel);
        f->cmdDeleteClick();
        QCOMPARE(c.ui.requests.last().text, QStringLiteral("Delete the cassette 'Комедии Гайдая'?"));
        QCOMPARE(c.count(QStringLiteral("Cassette")), 6);
        c.ui.pushButton(platform::BtnOk);
        f->cmdDeleteClick();
        QCOMPARE(c.count(QStringLiteral("Cassette")), 5);
        // Deleting the cassette also removes the Places row with ID 1.
        QCOMPARE(c.value("select count(*) from Places where ID = 1").toInt(), 0);
        QCOMPARE(f->lblCount->text(), QStringLiteral("5"));
    }

    void lendingStateRule()
    {
        Catalogue c;
        TVideoForm *f = openWindow(c);
        TVDM *dm = G().VDM;
        QVERIFY(dm->VideoQuery->Locate(QStringLiteral("ID"), 1));
        {
            // Constructing the dialog puts tblCassette into edit mode on the current record.
            TStateForm dlg(f);
            QCOMPARE(dm->tblCassette->State(), platform::db::dsEdit);
            dlg.DBLookupComboBox1->SetKeyValue(2);
            dlg.DBLookupComboBox1Click();
            // Choosing state 2 sets DateReturn to today.
            QCOMPARE(dm->tblCassette->FieldByName(QStringLiteral("DateReturn"))->AsDate(), QDate::currentDate());
            // OK writes the edit and accepts. The list stays on cassette 1 and shows the name of
            // state 2.
            dlg.cmdOkClick();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(c.rows("select StateID, DateReturn from Cassette where ID = 1"),
                 QStringList{"2|" + QDate::currentDate().toString(Qt::ISODate)});
        QCOMPARE(dm->VideoQuery->FieldValue(QStringLiteral("ID")).toInt(), 1);
        QCOMPARE(dm->VideoQuery->FieldValue(QStringLiteral("State")).toString(), QStringLiteral("Иванов"));
        // "X" empties the date and keeps the state; back to the default state clears it too.
        {
            TStateForm dlg(f);
            // The "X" button nulls DateReturn and leaves StateID at 2.
            dlg.cmdXStateClick();
            QVERIFY(dm->tblCassette->FieldByName(QStringLiteral("DateReturn"))->IsNull());
            QCOMPARE(dm->tblCassette->FieldValue(QStringLiteral("StateID")).toInt(), 2);
            dlg.DBLookupComboBox1->SetKeyValue(1);
            dlg.DBLookupComboBox1Click();
            QVERIFY(dm->tblCassette->FieldByName(QStringLiteral("DateReturn"))->IsNull());
            dlg.cmdOkClick();
        }
        // The row helper shows the null date as "-".
        QCOMPARE(c.rows("select StateID, DateReturn from Cassette where ID = 1"), QStringList{"1|-"});
    }

    void lendingCancelLeavesTheCassette_data()
    {
        QTest::addColumn<int>("how"); // 0 Cancel button, 1 close box, 2 Esc in the state box
        QTest::newRow("cancel button") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("Esc in the state box") << 2;
    }
    void lendingCancelLeavesTheCassette()
    {
        QFETCH(int, how);
        Catalogue c;
        TVideoForm *f = openWindow(c);
        TVDM *dm = G().VDM;
        QVERIFY(dm->VideoQuery->Locate(QStringLiteral("ID"), 2));
        // A full snapshot of every column of every row, compared at the end to prove nothing was
        // written.
        const QStringList before = c.rows("select * from Cassette order by ID");
        {
            TStateForm dlg(f);
            // These changes exist only in tblCassette's edit buffer until OK.
            dlg.DBLookupComboBox1->SetKeyValue(3);
            dlg.DBLookupComboBox1Click();
            dlg.DBDateEdit1->SetDate(QDate(2031, 5, 6));
            if (how == 0)
                dlg.cmdCancelClick();
            else if (how == 1) {
                dlg.show();
                // Closing a visible QDialog rejects it, just like Cancel.
                dlg.close();
            } else {
                dlg.show();
                // One Esc cancels the dialog, also with a text typed in the state box.
                dlg.DBLookupComboBox1->setEditText(QStringLiteral("Сосе"));
                QTest::keyClick(dlg.DBLookupComboBox1, Qt::Key_Escape);
                QVERIFY(!dlg.isVisible());
            }
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            // Back in browse mode, meaning the buffered state and date were cancelled rather than
            // posted.
            QCOMPARE(dm->tblCassette->State(), platform::db::dsBrowse);
        }
        QCOMPARE(c.rows("select * from Cassette order by ID"), before);
    }

    void lendingAddsTypedState()
    {
        Catalogue c;
        TVideoForm *f = openWindow(c);
        QVERIFY(G().VDM->VideoQuery->Locate(QStringLiteral("ID"), 1));
        TStateForm dlg(f);
        // The queued No answers the question that commitText asks about the typed state.
        // commitText then returns false, and States still has its three rows.
        c.ui.pushButton(platform::BtnNo);
        dlg.DBLookupComboBox1->setEditText(QStringLiteral("Сосед 'Петя'"));
        QVERIFY(!dlg.DBLookupComboBox1->commitText());
        // The question wraps the typed text in double quotes and keeps its single quotes as typed.
        QCOMPARE(c.ui.requests.last().text, QStringLiteral("Add \"Сосед 'Петя'\" to the list?"));
        QCOMPARE(c.value("select count(*) from States").toInt(), 3);
        c.ui.pushButton(platform::BtnYes);
        dlg.DBLookupComboBox1->setEditText(QStringLiteral("Сосед 'Петя'"));
        QVERIFY(dlg.DBLookupComboBox1->commitText());
        // The value is passed as a bound parameter, so its quotes need no escaping; Yes adds
        // exactly one matching row.
        QCOMPARE(c.value("select count(*) from States where State = ?", {QStringLiteral("Сосед 'Петя'")}).toInt(), 1);
    }

    void englishTextsEverywhere()
    {
        Catalogue c;
        TVideoForm *f = openWindow(c);
        // Opens the filter window so its controls are checked along with the others.
        f->cmdFilterClick();
        QVERIFY(G().VDM->VideoQuery->Locate(QStringLiteral("ID"), 3));
        TStateForm dlg(f);
        for (QWidget *top : {static_cast<QWidget *>(f), static_cast<QWidget *>(f->FilterForm.data()),
                             static_cast<QWidget *>(&dlg)}) {
            QVERIFY2(!hasCyrillic(top->windowTitle()), qPrintable(top->windowTitle()));
            for (QWidget *w : top->findChildren<QWidget *>()) {
                // TDBText shows record data, which may be Cyrillic.
                if (qobject_cast<platform::widgets::TDBText *>(w))
                    continue; // data
                QString text;
                if (auto *l = qobject_cast<QLabel *>(w))
                    text = l->text();
                else if (auto *b = qobject_cast<QAbstractButton *>(w))
                    text = b->text();
                else if (auto *cb = qobject_cast<QComboBox *>(w); cb && !cb->isEditable() && cb->count() && cb->objectName() != QLatin1String("cmbPlace") && cb->objectName() != QLatin1String("cmbMoreParam") && cb->objectName() != QLatin1String("DBLookupComboBox1"))
                    text = cb->itemText(0);
                // Tooltips are checked on every control, including ones whose own text was
                // skipped.
                text += w->toolTip();
                QVERIFY2(!hasCyrillic(text), qPrintable(w->objectName() + QStringLiteral(": ") + text));
            }
        }
        auto *fw = f->FilterForm.data();
        // These four combos are checked item by item, not only on their first entry.
        for (QComboBox *fixed : {in(fw, "cmbSystem"), in(fw, "cmbTrans"), in(fw, "cmbSound"), in(fw, "cmbSpeed")})
            for (int i = 0; i < fixed->count(); ++i)
                QVERIFY2(!hasCyrillic(fixed->itemText(i)), qPrintable(fixed->itemText(i)));
        for (int i = 0; i < f->PageControl1->count(); ++i)
            QVERIFY(!hasCyrillic(f->PageControl1->tabText(i)));
        for (QAction *a : f->popMain->actions())
            QVERIFY2(!hasCyrillic(a->text()), qPrintable(a->text()));
        for (int col = 0; col < f->DBGrid1->ColumnCount(); ++col)
            QVERIFY(!hasCyrillic(f->DBGrid1->model()->headerData(col, Qt::Horizontal).toString()));
        f->PageControl1->setCurrentWidget(f->TabSheet2);
        // The content grid's headers are read after its page is made current.
        for (int col = 0; col < f->DBContent->ColumnCount(); ++col)
            QVERIFY(!hasCyrillic(f->DBContent->model()->headerData(col, Qt::Horizontal).toString()));
    }
};

// Creates the application object and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestVideoWindows)
#include "test_video_windows.moc"
