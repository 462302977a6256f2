// The string grid's rules, driven on the model: header cutting, check cells, key search,
// column sizing, validation, row and column commands, the multi-selection protocol and the
// update bracket.
#include "kit/grid/SortGrid.h"
#include "kit/grid/SortGridModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

using namespace kit;

namespace {

// Every character is 5 pixels wide, "." 2.
int fakeWidth(const QString &s)
{
    int w = 0;
    for (QChar c : s)
        w += c == QLatin1Char('.') ? 2 : 5;
    return w;
}

// A grid of one column with the given data rows.
void fill(TSortGridModel &m, const QStringList &col0, const QStringList &col1 = {})
{
    // There are two columns only when a second list is given; col1.value(i) gives an empty text
    // where that list is shorter. Cell (0, 0) gets the header "Name" and the row count is set
    // anew, so fill can refill a model already in use, as deleteRowRules does.
    m.SetColCount(col1.isEmpty() ? 1 : 2);
    m.SetRowCount(int(col0.size()) + 1);
    m.SetCells(0, 0, QStringLiteral("Name"));
    for (int i = 0; i < col0.size(); ++i) {
        m.SetCells(0, i + 1, col0[i]);
        if (!col1.isEmpty())
            m.SetCells(1, i + 1, col1.value(i));
    }
}

// Reads the data rows of one column, row 1 to the end.
QStringList column(const TSortGridModel &m, int col)
{
    QStringList r;
    for (int i = 1; i < m.RowCount(); ++i)
        r << m.Cells(col, i);
    return r;
}

} // namespace

class TestSortGrid : public QObject {
    Q_OBJECT
private slots:
    // Widths come from fakeWidth: five per character and two per dot, so ".." costs 4. A text that
    // fits, even exactly ("ABCD" is 20 of 20), is shown whole. Otherwise characters go from the
    // end and ".." is added: "Pub.." takes 3*5+4 = 19 of 20, where "Publ.." would take 24. However
    // small the room, a long text keeps three characters ("P.."), a two-character text becomes
    // "..", and a single character is left as it is.
    void headerTruncation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("available");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "Title" << 25 << "Title";
        QTest::newRow("one too wide") << "Titles" << 29 << "Titl..";    // 4*5+4 = 24
        QTest::newRow("much too wide") << "Publisher" << 20 << "Pub..";  // 3*5+4
        QTest::newRow("never below three") << "Publisher" << 3 << "P..";
        QTest::newRow("two characters") << "AB" << 4 << "..";
        QTest::newRow("one character left alone") << "W" << 1 << "W";
        QTest::newRow("exact fit") << "ABCD" << 20 << "ABCD";
    }
    void headerTruncation()
    {
        QFETCH(QString, text);
        QFETCH(int, available);
        QFETCH(QString, shown);
        QCOMPARE(TruncateHeaderText(text, available, fakeWidth), shown);
    }

    // Check cells are those for which OnGetCellFormat sets check: here column 0, rows 1 and 2 but
    // not 3. Only the exact text "true" reads as checked, so "TRUE" does not. Toggling writes
    // "true" or an empty text and reports (column, row, new state) to OnSetChecked.
    void checkCells()
    {
        TSortGridModel m;
        fill(m, {QStringLiteral("true"), QStringLiteral("TRUE"), QString()});
        QList<std::tuple<int, int, bool>> fired;
        m.OnGetCellFormat = [](int col, int row, const TGridDrawState &, TFormatOptions &, bool &check, bool &,
                               bool &) { check = col == 0 && row != 3; };
        m.OnSetChecked = [&](int c, int r, bool s) { fired.append({c, r, s}); };
        QVERIFY(m.GetCellChecked(0, 1));
        QVERIFY2(!m.GetCellChecked(0, 2), "only lower-case true counts");
        m.ToggleChecked(0, 2);
        QCOMPARE(m.Cells(0, 2), QStringLiteral("true"));
        m.ToggleChecked(0, 1);
        QCOMPARE(m.Cells(0, 1), QString());
        QCOMPARE(fired.size(), 2);
        // The second toggle unchecked row 1, so its event carries false.
        QCOMPARE(fired[1], std::make_tuple(0, 1, false));
        // Not a check cell: left alone.
        m.SetCellChecked(0, 3, true);
        QCOMPARE(m.Cells(0, 3), QString());
        QCOMPARE(fired.size(), 2);
    }

    // The search starts on the row below the current one, wraps to the top and reaches the current
    // row last; it returns -1 when nothing matches. A Latin key matches either case: "A" and "a"
    // both reach "avocado", and "b" reaches "Banana". A Cyrillic key is matched as typed: "Я"
    // finds row 4 and "я" finds row 5.
    void keySearch_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("found");
        // Rows: 1 apple, 2 Banana, 3 avocado, 4 Яблоко, 5 яблоко, 6 berry
        QTest::newRow("latin lower finds next below") << 1 << "a" << 3;
        QTest::newRow("latin upper too") << 1 << "A" << 3;
        QTest::newRow("wraps to the top") << 3 << "a" << 1;
        QTest::newRow("other case of the text") << 1 << "b" << 2;
        QTest::newRow("from the current row on") << 2 << "b" << 6;
        QTest::newRow("cyrillic capital as typed") << 1 << "Я" << 4;
        QTest::newRow("cyrillic small as typed") << 1 << "я" << 5;
        QTest::newRow("current row itself last") << 5 << "я" << 5;
        QTest::newRow("no match") << 1 << "z" << -1;
    }
    void keySearch()
    {
        QFETCH(int, current);
        QFETCH(QString, key);
        QFETCH(int, found);
        TSortGridModel m;
        fill(m, {QStringLiteral("apple"), QStringLiteral("Banana"), QStringLiteral("avocado"),
                 QString::fromUtf8("Яблоко"), QString::fromUtf8("яблоко"), QStringLiteral("berry")});
        m.SetCurrent(0, current);
        // Only the first character of the key is passed.
        QCOMPARE(m.SearchKey(key[0]), found);
    }

    // AutoSizeWidth takes the header width, the data width, the sorted flag and two numbers, here
    // 5 and 10. The wider of the two widths gets 5 more: 40 + 5 = 45 and 50 + 5 = 55. A sorted
    // header is counted 12 wider: 35 + 12 = 47 beats 40, giving 52. When both widths are 0 the
    // result is 10.
    void autoSizeFormula_data()
    {
        QTest::addColumn<int>("header");
        QTest::addColumn<int>("data");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<int>("width");
        QTest::newRow("data wider") << 20 << 40 << false << 45;
        QTest::newRow("header wider") << 50 << 40 << false << 55;
        QTest::newRow("sorted header gets room for the arrow") << 35 << 40 << true << 52;
        QTest::newRow("nothing measured") << 0 << 0 << false << 10;
    }
    void autoSizeFormula()
    {
        QFETCH(int, header);
        QFETCH(int, data);
        QFETCH(bool, sorted);
        QFETCH(int, width);
        QCOMPARE(AutoSizeWidth(header, data, sorted, 5, 10), width);
    }

    // The measure gives 20 per character for a 40-point font and 5 otherwise, and OnGetCellFormat
    // gives row 1 that font. SortCol 0 makes the header count as sorted, so it gets the 12 added,
    // as in autoSizeFormula.
    void autoSizeColumnUsesCellFonts()
    {
        TSortGridModel m;
        fill(m, {QStringLiteral("ab"), QStringLiteral("abcdef")});
        m.SortOptions.SortCol = 0;
        QFont big;
        big.setPointSize(40);
        m.OnGetCellFormat = [&](int, int row, const TGridDrawState &, TFormatOptions &f, bool &, bool &, bool &) {
            if (row == 1)
                f.Font = big;
        };
        const TMeasureFunc measure = [&](const QFont &f, const QString &s) {
            return int(s.size()) * (f.pointSize() == 40 ? 20 : 5);
        };
        // Row 1 "ab" in the big font (40) beats "abcdef" (30) and the header "Name" + 12 (32).
        QCOMPARE(m.AutoSizeColumn(0, false, 64, measure), 40 + 20);
        // With -1 as the third argument the call returns -1 unless the second argument is true;
        // then it measures as before and returns 60.
        QCOMPARE(m.AutoSizeColumn(0, false, -1, measure), -1);
        QCOMPARE(m.AutoSizeColumn(0, true, -1, measure), 60);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("handler"); // 0 accept, 1 refuse, 2 refuse with own text, 3 accept changed
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("calls");
        // The handler is called once per changed text and sees the remembered "old" as oldValue.
        // When it refuses, the cell gets back the remembered text or the text the handler put into
        // newValue. A change to newValue on acceptance is stored as well, so "x" becomes "X!". A
        // typed text equal to the remembered one calls no handler.
        QTest::newRow("accepted") << "new" << 0 << "new" << true << 1;
        QTest::newRow("refused restores") << "bad" << 1 << "old" << false << 1;
        QTest::newRow("refused with a correction") << "bad" << 2 << "fixed" << false << 1;
        QTest::newRow("accepted with a change") << "x" << 3 << "X!" << true << 1;
        QTest::newRow("unchanged text asks nobody") << "old" << 0 << "old" << true << 0;
    }
    void validation()
    {
        QFETCH(QString, typed);
        QFETCH(int, handler);
        QFETCH(QString, result);
        QFETCH(bool, modified);
        QFETCH(int, calls);
        TSortGridModel m;
        fill(m, {QStringLiteral("old")});
        int n = 0;
        QString seenOld;
        m.OnCellValidate = [&](int, int, const QString &oldValue, QString &newValue, bool &valid) {
            ++n;
            seenOld = oldValue;
            if (handler == 1)
                valid = false;
            if (handler == 2) {
                valid = false;
                newValue = QStringLiteral("fixed");
            }
            if (handler == 3)
                newValue = newValue.toUpper() + QLatin1Char('!');
        };
        // ValidateCell works against the text that RememberCell stored while Editing was true;
        // SetEditText then puts the typed text into cell (0, 1).
        m.Editing = true;
        m.RememberCell();
        m.SetEditText(0, 1, typed);
        m.ValidateCell();
        QCOMPARE(n, calls);
        if (calls)
            QCOMPARE(seenOld, QStringLiteral("old"));
        QCOMPARE(m.Cells(0, 1), result);
        QCOMPARE(m.Modified(), modified);
    }

    // RememberCell with Editing false stores nothing, so ValidateCell has nothing to compare and a
    // change made by code is not put to the handler.
    void validationNeedsEditing()
    {
        TSortGridModel m;
        fill(m, {QStringLiteral("old")});
        int n = 0;
        m.OnCellValidate = [&](int, int, const QString &, QString &, bool &) { ++n; };
        m.RememberCell(); // not editing: nothing remembered
        m.SetCells(0, 1, QStringLiteral("changed by code"));
        m.ValidateCell();
        QCOMPARE(n, 0);
    }

    // Inserting at row 2 pushes "b" and "c" down. At the last data row the new row goes after it,
    // to row 4, not before. The new row becomes current and the only selected row, and its number
    // goes to OnRowInsert.
    void insertRow_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("newRow");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("in the middle") << 2 << 2 << QStringList{"a", "", "b", "c"};
        QTest::newRow("at the first row") << 1 << 1 << QStringList{"", "a", "b", "c"};
        QTest::newRow("at the last row appends") << 3 << 4 << QStringList{"a", "b", "c", ""};
    }
    void insertRow()
    {
        QFETCH(int, at);
        QFETCH(int, newRow);
        QFETCH(QStringList, after);
        TSortGridModel m;
        fill(m, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        int fired = -1;
        m.OnRowInsert = [&](int r) { fired = r; };
        m.InsertRow(at);
        QCOMPARE(column(m, 0), after);
        QCOMPARE(m.Row(), newRow);
        QCOMPARE(m.SelectedRows(), QList<int>{newRow});
        QCOMPARE(fired, newRow);
    }

    // ExtendedKey(kDelete, true, false) works on rows. It returns true even when it changes
    // nothing, as with the single data row here.
    void deleteRowRules()
    {
        TSortGridModel m;
        fill(m, {QStringLiteral("only")});
        m.ExtendedKeys = true;
        int deleted = 0;
        m.OnRowDelete = [&](int) { ++deleted; };
        // Ctrl+Delete on a grid of header and one data row does nothing.
        QVERIFY(m.ExtendedKey(TSortGridModel::kDelete, true, false));
        QCOMPARE(m.RowCount(), 2);
        QCOMPARE(m.Cells(0, 1), QStringLiteral("only"));
        QCOMPARE(deleted, 0);
        // Deleting the only data row by code clears it.
        m.DeleteRow(1);
        QCOMPARE(m.RowCount(), 2);
        QCOMPARE(m.Cells(0, 1), QString());
        // DeleteRow on the only data row keeps RowCount at 2, empties the row's cells, sets
        // Modified and still fires OnRowDelete.
        QVERIFY(m.Modified());
        QCOMPARE(deleted, 1);
        // With more rows the row goes.
        fill(m, {QStringLiteral("a"), QStringLiteral("b")});
        m.SetCurrent(0, 1);
        // Row 1 ("a") is current, so it goes and "b" moves up.
        QVERIFY(m.ExtendedKey(TSortGridModel::kDelete, true, false));
        QCOMPARE(column(m, 0), QStringList{"b"});
        // Without ExtendedKeys or while editing the keys are not ours.
        m.ExtendedKeys = false;
        // A false result tells the caller the key was not handled.
        QVERIFY(!m.ExtendedKey(TSortGridModel::kInsert, true, false));
        m.ExtendedKeys = true;
        m.Editing = true;
        QVERIFY(!m.ExtendedKey(TSortGridModel::kInsert, true, false));
    }

    // With the third argument true the keys work on columns. Insert at current column 1 adds an
    // empty column there, pushing "b" to column 2, and the current column stays 1. Deleting column
    // 0 then leaves "" and "b". With one column left, Delete is still taken but the count stays 1.
    void columnCommands()
    {
        TSortGridModel m;
        fill(m, {QStringLiteral("a")}, {QStringLiteral("b")});
        m.ExtendedKeys = true;
        m.SetCurrent(1, 1);
        QVERIFY(m.ExtendedKey(TSortGridModel::kInsert, true, true));
        QCOMPARE(m.ColCount(), 3);
        QCOMPARE(m.Rows(1), (QStringList{"a", "", "b"}));
        QCOMPARE(m.Col(), 1);
        m.SetCurrent(0, 1);
        QVERIFY(m.ExtendedKey(TSortGridModel::kDelete, true, true));
        QCOMPARE(m.Rows(1), (QStringList{"", "b"}));
        m.SetColCount(1);
        QVERIFY(m.ExtendedKey(TSortGridModel::kDelete, true, true));
        QCOMPARE(m.ColCount(), 1);
    }

    // The grid has five columns whose row-1 cells hold their own numbers, and the sort column is
    // 2. Moving column 2 itself takes the sort column along, from 2 to 0. Moving 3 to 1 shifts
    // columns 1 and 2 right, so the sort column becomes 3. Moving 0 to 3 shifts columns 1 to 3
    // left, so it becomes 1. Moving 3 to 4 does not pass column 2.
    void columnMoveKeepsSortColumn_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("sortCol");
        QTest::newRow("the sort column itself") << 2 << 0 << 0;
        QTest::newRow("one from the right to the left") << 3 << 1 << 3;
        QTest::newRow("one from the left to the right") << 0 << 3 << 1;
        QTest::newRow("elsewhere") << 3 << 4 << 2;
    }
    void columnMoveKeepsSortColumn()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, sortCol);
        TSortGridModel m;
        m.SetColCount(5);
        for (int c = 0; c < 5; ++c)
            m.SetCells(c, 1, QString::number(c));
        m.SortOptions.SortCol = 2;
        m.MoveColumn(from, to);
        QCOMPARE(m.SortOptions.SortCol, sortCol);
        // The cell text "2" under the new sort column shows that the data moved with it; each of
        // these moves sets Modified.
        QCOMPARE(m.Cells(sortCol, 1), QStringLiteral("2"));
        QVERIFY(m.Modified());
    }

    // The multi-selection protocol as the keyboard and the mouse drive it.
    void multiSelect()
    {
        TSortGridModel m;
        fill(m, {"r1", "r2", "r3", "r4", "r5", "r6"});
        m.SetMultiSelect(true);
        // Switching on multi-selection also turns on row selection.
        QVERIFY(m.Options & goRowSelect);
        int fired = 0;
        m.OnRowSelected = [&] { ++fired; };

        // Plain click on row 2.
        QVERIFY(!m.MouseDown(2, true, false, false));
        m.MouseUp(2, true, false, false);
        QCOMPARE(m.SelectedRows(), QList<int>{2});
        QCOMPARE(m.Row(), 2);

        // Ctrl+click adds row 4 and makes it current; Ctrl+click on 2 removes it.
        m.MouseDown(4, true, false, true);
        m.MouseUp(4, true, false, true);
        QCOMPARE(m.SelectedRows(), (QList<int>{2, 4}));
        QCOMPARE(m.Row(), 4);
        m.MouseDown(2, true, false, true);
        m.MouseUp(2, true, false, true);
        QCOMPARE(m.SelectedRows(), QList<int>{4});
        QCOMPARE(m.Row(), 4);
        // The last selected row cannot be removed by Ctrl+click.
        m.MouseUp(4, true, false, true);
        QCOMPARE(m.SelectedRows(), QList<int>{4});

        // Shift held, two steps down, Shift released: rows 4..6.
        m.MultiKeyDown(TSortGridModel::kShift, true);
        QVERIFY(m.Options & goRangeSelect);
        QVERIFY(m.SelectedRows().isEmpty());
        m.MultiKeyDown(TSortGridModel::kDown, true);
        m.SelectCell(0, 5, true);
        m.MultiKeyDown(TSortGridModel::kDown, true);
        m.SelectCell(0, 6, true);
        m.MultiKeyUp(TSortGridModel::kShift, false);
        QCOMPARE(m.SelectedRows(), (QList<int>{4, 5, 6}));
        QVERIFY(m.InSelectedRect(5));

        // A plain arrow key collapses to one row and leaves range selection.
        m.MultiKeyDown(TSortGridModel::kUp, false);
        // SelectCell without its third argument moves the current row to 5.
        m.SelectCell(0, 5);
        m.MultiKeyUp(TSortGridModel::kUp, false);
        QCOMPARE(m.SelectedRows(), QList<int>{5});
        QVERIFY(!(m.Options & goRangeSelect));

        // Shift+click extends from the current row.
        m.MultiKeyDown(TSortGridModel::kShift, true);
        QVERIFY(m.MouseDown(2, true, true, false)); // the ordinary press extends the range
        m.SelectCell(0, 2, true);
        m.MouseUp(2, true, true, false);
        QCOMPARE(m.SelectedRows(), (QList<int>{2, 3, 4, 5}));
        m.MultiKeyUp(TSortGridModel::kShift, false); // something is selected: stays
        QCOMPARE(m.SelectedRows(), (QList<int>{2, 3, 4, 5}));

        // A plain press on an unselected row starts over at once.
        m.MouseDown(6, true, false, false);
        QCOMPARE(m.SelectedRows(), QList<int>{6});
        // Only a lower bound on the OnRowSelected calls across all the steps is checked.
        QVERIFY(fired >= 8);
    }

    // The guard opens the update bracket and turns UpdateOnSizeChange off while it lasts. Leaving
    // the scope by an exception still closes the bracket, restores the option and fires
    // OnEndUpdate once.
    void updateGuardEndsOnException()
    {
        TSortGridModel m;
        m.SortOptions.UpdateOnSizeChange = true;
        int ends = 0;
        m.OnEndUpdate = [&] { ++ends; };
        try {
            TUpdateGuard guard(m);
            QVERIFY(m.NowUpdating());
            QVERIFY(!m.SortOptions.UpdateOnSizeChange);
            throw std::runtime_error("handler failed");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!m.NowUpdating());
        QVERIFY(m.SortOptions.UpdateOnSizeChange);
        QCOMPARE(ends, 1);
        // A guard inside a running bracket leaves it to its owner.
        m.BeginUpdate();
        {
            TUpdateGuard inner(m);
            QVERIFY(!inner.owns());
        }
        // The inner guard's end leaves the bracket open; the owner's EndUpdate closes it.
        QVERIFY(m.NowUpdating());
        m.EndUpdate();
    }

    // An exception from OnGetSortStyle passes out of SortByColumn, yet the grid is out of the
    // update state afterwards.
    void sortThrowingHandlerUnlocksGrid()
    {
        TSortGridModel m;
        fill(m, {"b", "a"});
        m.OnGetSortStyle = [](int, TSortStyle &) { throw std::runtime_error("style lookup failed"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m.SortByColumn(0));
        QVERIFY(!m.NowUpdating());
    }

    // WheelTopRow(5, 100, 10, true) gives 6 and WheelTopRow(5, 100, 10, false) gives 2.
    // WheelTopRow(90, 100, 10, true) stays at 90, where 90 + 10 reaches the row count. Going back
    // from 2 stops at 1, and with 5 rows and 10 shown the top stays 1. For FillLastColumnWidth,
    // 400 less the 250 taken by the two other columns leaves 150, and the result is 144; at 200
    // the others already overflow and it gives 0.
    void wheelAndFill()
    {
        QCOMPARE(WheelTopRow(5, 100, 10, true), 6);
        QCOMPARE(WheelTopRow(90, 100, 10, true), 90);
        QCOMPARE(WheelTopRow(5, 100, 10, false), 2);
        QCOMPARE(WheelTopRow(2, 100, 10, false), 1);
        QCOMPARE(WheelTopRow(1, 5, 10, true), 1);
        QCOMPARE(FillLastColumnWidth(400, {100, 150}, 3), 144);
        QCOMPARE(FillLastColumnWidth(200, {100, 150}, 3), 0);
    }

    // InplaceEditorKey decides whether a key stays with the in-place editor, goes to the grid or
    // is dropped. Tab, Escape, Page Down and Up go to the grid, while Left, Home, letters and
    // Alt+Tab stay. A read-only cell drops Shift+Insert and Delete, while an editable cell keeps
    // Shift+Insert. Plain Insert goes to the grid either way, and Ctrl+Delete stays in the editor.
    void editorKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("canModify");
        QTest::addColumn<int>("where");
        const int editor = int(TEditorKey::Editor), grid = int(TEditorKey::Grid), drop = int(TEditorKey::Drop);
        QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << true << grid;
        QTest::newRow("alt+tab stays") << int(Qt::Key_Tab) << int(Qt::AltModifier) << true << editor;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << true << grid;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << true << grid;
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << true << grid;
        QTest::newRow("left stays") << int(Qt::Key_Left) << 0 << true << editor;
        QTest::newRow("home stays") << int(Qt::Key_Home) << 0 << true << editor;
        QTest::newRow("insert") << int(Qt::Key_Insert) << 0 << false << grid;
        QTest::newRow("shift+insert read-only") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << false << drop;
        QTest::newRow("shift+insert editable") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << true << editor;
        QTest::newRow("delete read-only") << int(Qt::Key_Delete) << 0 << false << drop;
        QTest::newRow("ctrl+delete never to the grid") << int(Qt::Key_Delete) << int(Qt::ControlModifier) << true
                                                       << editor;
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << true << editor;
    }
    void editorKeys()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, canModify);
        QFETCH(int, where);
        QCOMPARE(int(InplaceEditorKey(key, Qt::KeyboardModifiers(mods), canModify)), where);
    }

    // With neither flag the direction is kept, with the second flag it flips both ways, and with
    // the third flag ascending turns into descending.
    void headerClickDirection()
    {
        QCOMPARE(NextSortDirection(sdAscending, false, false), sdAscending);
        QCOMPARE(NextSortDirection(sdAscending, true, false), sdDescending);
        QCOMPARE(NextSortDirection(sdDescending, true, false), sdAscending);
        QCOMPARE(NextSortDirection(sdAscending, false, true), sdDescending);
    }

    // The view passes Space and clicks to the model's cell rules.
    void viewTogglesCheckCells()
    {
        TSortGrid g;
        TSortGridModel &m = g.Model();
        // Row 1 is empty and row 2 holds "true", and OnGetCellFormat makes every data row a check
        // cell. Space toggles the current cell, so row 1 becomes "true"; a click in the middle of
        // row 2 clears it.
        fill(m, {QString(), QStringLiteral("true")});
        m.OnGetCellFormat = [](int, int row, const TGridDrawState &, TFormatOptions &, bool &check, bool &,
                               bool &) { check = row > 0; };
        g.resize(300, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.GotoCell(0, 1, true);
        QTest::keyClick(&g, Qt::Key_Space);
        QCOMPARE(m.Cells(0, 1), QStringLiteral("true"));
        const QRect r = g.CellRect(0, 2);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(m.Cells(0, 2), QString());
        // Typing a letter jumps by the sort column.
        m.OnGetCellFormat = nullptr;
        m.SetCells(0, 1, QStringLiteral("kiwi"));
        m.SetCells(0, 2, QStringLiteral("lemon"));
        // From "kiwi" on row 1, the key L finds "lemon" on row 2.
        g.GotoCell(0, 1, true);
        QTest::keyClick(&g, Qt::Key_L);
        QCOMPARE(m.Row(), 2);
    }

    void viewHeaderClicksSort()
    {
        TSortGrid g;
        TSortGridModel &m = g.Model();
        fill(m, {"b", "c", "a"}, {"2", "1", "3"});
        g.resize(300, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QHeaderView *h = g.horizontalHeader();
        const auto middle = [h](int col) {
            return QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        };
        // The widths 77 and 55 are set before any sort. A left click on header 1 sorts by it
        // ascending, a second click flips the order, and a right click on header 0 sorts by column
        // 0 descending. The width of column 0 survives sorting and InsertRow. After DeleteRow the
        // grid is out of the update state and enabled again.
        g.SetColWidths(0, 77);
        g.SetColWidths(1, 55);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, middle(1));
        QCOMPARE(m.SortOptions.SortCol, 1);
        QCOMPARE(g.ColWidths(0), 77); // sorting keeps the widths
        QCOMPARE(m.SortOptions.SortDirection, sdAscending);
        QCOMPARE(column(m, 1), (QStringList{"1", "2", "3"}));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, middle(1));
        QCOMPARE(column(m, 1), (QStringList{"3", "2", "1"}));
        QTest::mouseClick(h->viewport(), Qt::RightButton, {}, middle(0));
        QCOMPARE(m.SortOptions.SortDirection, sdDescending);
        QCOMPARE(column(m, 0), (QStringList{"c", "b", "a"}));
        m.InsertRow(1);
        QCOMPARE(g.ColWidths(0), 77); // so does a new row
        m.DeleteRow(1);
        QVERIFY(!m.NowUpdating());
        QVERIFY(g.isEnabled());
        // Near a column edge a click does not sort.
        const int edge = h->sectionViewportPosition(0) + h->sectionSize(0) - 2;
        // A click two pixels inside column 0's right edge leaves column 0 as c, b, a.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(edge, h->height() / 2));
        QCOMPARE(column(m, 0), (QStringList{"c", "b", "a"}));
    }

    // Typing in place goes through the cell rules: Enter validates, Escape restores.
    void viewEditsInPlace()
    {
        TSortGrid g;
        TSortGridModel &m = g.Model();
        fill(m, {"one", "two"});
        // goEditing lets F2 open a QLineEdit on the current cell.
        m.Options |= goEditing;
        QStringList asked;
        m.OnCellValidate = [&](int, int, const QString &oldValue, QString &newValue, bool &valid) {
            asked << oldValue + QLatin1String("->") + newValue;
            valid = newValue != QLatin1String("bad");
        };
        g.resize(300, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.setFocus();
        g.GotoCell(0, 1, false);
        QTest::keyClick(&g, Qt::Key_F2);
        QLineEdit *editor = g.findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("uno"));
        QCOMPARE(m.Cells(0, 1), QStringLiteral("uno")); // the cell follows the typing
        QTest::keyClick(editor, Qt::Key_Return); // the editor closes from the event loop
        QTRY_COMPARE(asked, QStringList{"one->uno"});
        QVERIFY(m.Modified());

        // Modified is cleared so the refused edit can be shown not to set it. The handler refuses
        // "bad", the editor closes and row 2 gets "two" back.
        m.SetModified(false);
        g.GotoCell(0, 2, false);
        QTest::keyClick(&g, Qt::Key_F2);
        editor = g.findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("bad"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(asked.size(), 2);
        QTRY_VERIFY(!g.findChild<QLineEdit *>());
        QCOMPARE(m.Cells(0, 2), QStringLiteral("two"));
        QVERIFY(!m.Modified());

        // Row 2 is still current. Escape closes the editor and restores "two" without calling the
        // handler, so asked keeps its two entries.
        QTest::keyClick(&g, Qt::Key_F2);
        editor = g.findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("xyz"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!g.findChild<QLineEdit *>());
        QCOMPARE(m.Cells(0, 2), QStringLiteral("two"));
        QCOMPARE(asked.size(), 2);
    }

    void viewComboList()
    {
        TSortGrid g;
        TSortGridModel &m = g.Model();
        fill(m, {"Drama", "War"});
        // Every data row is a combo cell. ShowComboList returns false while no OnGetComboBox
        // handler supplies items.
        m.OnGetCellFormat = [](int, int row, const TGridDrawState &, TFormatOptions &, bool &, bool &combo, bool &) {
            combo = row > 0;
        };
        QStringList picked;
        g.OnSetComboBox = [&](int, int row, const QString &text) { picked << QString::number(row) + text; };
        g.resize(300, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // No items: no list.
        QVERIFY(!g.ShowComboList(0, 1));
        // Setting sorted to true makes the list show its items sorted: Drama, History, War. Space
        // on a combo cell opens the list with the cell's text "War" current. Up moves to
        // "History", and Return closes the list, writes that item into the cell and reports row
        // and text to OnSetComboBox.
        g.OnGetComboBox = [](int, int, QStringList &items, int &, int &, bool &sorted) {
            items << "War" << "Drama" << "History";
            sorted = true;
        };
        g.GotoCell(0, 2, false);
        QTest::keyClick(&g, Qt::Key_Space);
        QVERIFY(g.ComboListVisible());
        QListWidget *list = g.findChild<QListWidget *>();
        QVERIFY(list);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Drama")); // sorted
        QCOMPARE(list->currentItem()->text(), QStringLiteral("War")); // the cell's text
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!g.ComboListVisible());
        QCOMPARE(m.Cells(0, 2), QStringLiteral("History"));
        QCOMPARE(picked, QStringList{"2History"});
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSortGrid)
#include "test_sortgrid.moc"
