// Sorting and filtering of the string grid: styles, stability, secondary keys, the kept
// selection, the extended comparison and the filter's hidden rows.
#include "kit/grid/SortGridModel.h"

#include <QtTest>

#include <random>

using namespace kit;

namespace {

// Each fixture model keeps row 0 for the header and holds the given rows from row 1 on. Its Locale
// is set to QLocale::c(), so number, date and time parsing does not follow the machine's settings.
struct Fixture {
    TSortGridModel m;
    explicit Fixture(const QList<QStringList> &rows)
    {
        m.Locale = QLocale::c();
        // The column count comes from the first row alone, so every row is expected to be that
        // wide; an empty list still gets one column.
        m.SetColCount(rows.isEmpty() ? 1 : int(rows.first().size()));
        // There is one row more than the data: row 0 is the header, so data row r lands at model
        // row r + 1.
        m.SetRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r)
            m.SetRows(r + 1, rows[r]);
    }
    // Reads column c from row 1 to the last row, leaving the header out, so tests compare data
    // only.
    QStringList col(int c) const
    {
        QStringList out;
        for (int r = 1; r < m.RowCount(); ++r)
            out << m.Cells(c, r);
        return out;
    }
};

QList<QStringList> oneColumn(const QStringList &values)
{
    QList<QStringList> rows;
    for (const QString &v : values)
        rows << QStringList{v};
    return rows;
}

} // namespace

class TestGridSort : public QObject {
    Q_OBJECT
private slots:
    // With ssAutomatic the column is probed first. "10", "9" and "100" all parse as numbers, so
    // they sort by value (9, 10, 100) instead of by characters, and the probed style is written
    // back into SortOptions.
    void numericDetectedAndSticky()
    {
        Fixture f({{"10", "ten"}, {"9", "nine"}, {"100", "hundred"}});
        f.m.SortOptions.SortStyle = ssAutomatic;
        f.m.SortByColumn(0);
        QCOMPARE(f.col(0), (QStringList{"9", "10", "100"}));
        QCOMPARE(f.m.SortOptions.SortStyle, ssNumeric);
        // The style stays numeric for a text column; texts then compare as text.
        f.m.SortByColumn(1);
        QCOMPARE(f.m.SortOptions.SortStyle, ssNumeric);
        QCOMPARE(f.col(1), (QStringList{"hundred", "nine", "ten"}));
    }

    // Each row gives a style, the column as typed and the order expected after an ascending sort.
    // Under ssNormal "10" < "100" < "9", because the texts are compared character by character and
    // '1' comes before '9'. Under ssNumericExtended the digits inside "Disk 9" and "Disk 10"
    // compare by value, and empty texts go before any other.
    void styles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("normal is ordinal") << int(ssNormal) << QStringList{"9", "10", "100"}
                                           << QStringList{"10", "100", "9"};
        QTest::newRow("numeric") << int(ssNumeric) << QStringList{"2.5", "-1", "10"} << QStringList{"-1", "2.5", "10"};
        QTest::newRow("date-time") << int(ssDateTime) << QStringList{"2024-03-01", "2023-12-31", "2024-01-15"}
                                   << QStringList{"2023-12-31", "2024-01-15", "2024-03-01"};
        QTest::newRow("time") << int(ssTime) << QStringList{"12:30:00", "09:05:00", "23:59:59"}
                              << QStringList{"09:05:00", "12:30:00", "23:59:59"};
        QTest::newRow("extended") << int(ssNumericExtended) << QStringList{"Disk 10", "Disk 9", "Disk 100"}
                                  << QStringList{"Disk 9", "Disk 10", "Disk 100"};
        QTest::newRow("extended puts empty texts first") << int(ssNumericExtended)
                                                         << QStringList{"x2", "", "x10", ""}
                                                         << QStringList{"", "", "x2", "x10"};
    }
    void styles()
    {
        QFETCH(int, style);
        QFETCH(QStringList, input);
        QFETCH(QStringList, sorted);
        Fixture f(oneColumn(input));
        f.m.SortOptions.SortStyle = TSortStyle(style);
        f.m.SortByColumn(0);
        QCOMPARE(f.col(0), sorted);
    }

    // A style is expected only when every value parses as it; one empty text, or one word such as
    // "x" beside a number, leaves the column at ssNormal.
    void detect_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("style");
        QTest::newRow("numbers") << QStringList{"1", "2.5", "-3"} << int(ssNumeric);
        QTest::newRow("dates") << QStringList{"2024-01-05", "1999-12-31"} << int(ssDateTime);
        QTest::newRow("times") << QStringList{"12:30:00", "08:00:00"} << int(ssTime);
        QTest::newRow("an empty text is no number") << QStringList{"1", ""} << int(ssNormal);
        QTest::newRow("text") << QStringList{"1", "x"} << int(ssNormal);
    }
    void detect()
    {
        QFETCH(QStringList, values);
        QFETCH(int, style);
        Fixture f(oneColumn(values));
        // DetectSortStyle is called on the unsorted model, so only the probe is checked here.
        QCOMPARE(int(f.m.DetectSortStyle(0)), style);
    }

    // Keys b, a, b, a carry ids 1 to 4 in column 1. Ascending gives the a rows (2, 4) then the b
    // rows (1, 3). Descending gives 1, 3 then 2, 4, not the reversed ascending order 3, 1, 4, 2.
    // Rows with equal keys keep their input order in both directions.
    void stableBothWays_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("ascending") << int(sdAscending) << QStringList{"2", "4", "1", "3"};
        QTest::newRow("descending") << int(sdDescending) << QStringList{"1", "3", "2", "4"};
    }
    void stableBothWays()
    {
        QFETCH(int, direction);
        QFETCH(QStringList, ids);
        Fixture f({{"b", "1"}, {"a", "2"}, {"b", "3"}, {"a", "4"}});
        f.m.SortOptions.SortDirection = TSortDirection(direction);
        f.m.SortByColumn(0);
        QCOMPARE(f.col(1), ids);
    }

    // SecondaryIndex is a text list of column numbers separated by commas. Column 1 ties "x2a" and
    // "x1a" on "k"; column 2 then puts "1" before "2", so "x1a" comes first. An entry that is no
    // number, such as "abc", is passed over, and " 2" with its space still counts as column 2.
    // When the only entry names a column the grid lacks, the tie stays in input order.
    void secondaryKeys_data()
    {
        QTest::addColumn<QString>("secondary");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("by column 1 then 2") << "2" << QStringList{"x1a", "x2a", "y1b"};
        QTest::newRow("primary removed from the list") << "0,2" << QStringList{"x1a", "x2a", "y1b"};
        QTest::newRow("non-number skipped") << "abc, 2" << QStringList{"x1a", "x2a", "y1b"};
        QTest::newRow("no such column skipped") << "7" << QStringList{"x2a", "x1a", "y1b"}; // ties keep their order
    }
    void secondaryKeys()
    {
        QFETCH(QString, secondary);
        QFETCH(QStringList, order);
        // Column 0 is an id; the sort is by column 1 with column 2 second.
        Fixture f({{"x2a", "k", "2"}, {"y1b", "m", "1"}, {"x1a", "k", "1"}});
        f.m.SortOptions.SecondaryIndex = secondary;
        f.m.SortByColumn(1);
        QCOMPARE(f.col(0), order);
    }

    // Row 1 ("d") is clicked and row 3 ("c") is added with a Ctrl-click. After the sort "c" sits
    // on row 3 and "d" on row 4, so the selection moves with the data to rows 3 and 4. The current
    // row, last clicked on "c", becomes 3.
    void selectionKept()
    {
        Fixture f(oneColumn({"d", "a", "c", "b"}));
        f.m.SetMultiSelect(true);
        f.m.MouseUp(1, true, false, false);  // d
        f.m.MouseUp(3, true, false, true);   // + c
        QCOMPARE(f.m.SelectedRows(), (QList<int>{1, 3}));
        f.m.SortByColumn(0);
        QCOMPARE(f.col(0), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(f.m.SelectedRows(), (QList<int>{3, 4}));
        QCOMPARE(f.m.Row(), 3);
    }

    // By default case is ignored, so "a" goes before "B". With SortCaseSensitive set, "B" goes
    // before "a", in line with code-unit order (0x42 before 0x61).
    void caseSensitivity()
    {
        Fixture f(oneColumn({"B", "a"}));
        f.m.SortByColumn(0);
        QCOMPARE(f.col(0), (QStringList{"a", "B"}));
        f.m.SortOptions.SortCaseSensitive = true;
        f.m.SortByColumn(0);
        QCOMPARE(f.col(0), (QStringList{"B", "a"}));
    }

    // The handler returns b's length less a's, so longer texts come first: "ccc", "bb", "a". After
    // the sort CompareFunc is empty again, so a second custom sort needs a new handler.
    void customCompareClearedAfterSort()
    {
        Fixture f(oneColumn({"ccc", "a", "bb"}));
        f.m.SortOptions.SortStyle = ssCustom;
        f.m.SortOptions.CompareFunc = [](const QString &a, const QString &b) { return int(b.size() - a.size()); };
        f.m.SortByColumn(0);
        QCOMPARE(f.col(0), (QStringList{"ccc", "bb", "a"}));
        QVERIFY(!f.m.SortOptions.CompareFunc);
    }

    // With CanSort off, SortByColumn leaves the rows as they were.
    void noSortWithoutCanSort()
    {
        Fixture f(oneColumn({"b", "a"}));
        f.m.SortOptions.CanSort = false;
        f.m.SortByColumn(0);
        QCOMPARE(f.col(0), (QStringList{"b", "a"}));
    }

    // A comparison that is no order at all still gives back every row once.
    void inconsistentComparisonIsSafe()
    {
        // The handler answers -1, 0 or 1 at random from a fixed seed, so runs repeat. Both lists
        // are sorted before the compare, so only the absence of lost or doubled rows is checked,
        // not any order.
        QStringList values;
        for (int i = 0; i < 500; ++i)
            values << QString::number(i);
        Fixture f(oneColumn(values));
        std::mt19937 rng(7);
        f.m.SortOptions.SortStyle = ssCustom;
        f.m.SortOptions.CompareFunc = [&rng](const QString &, const QString &) { return int(rng() % 3) - 1; };
        f.m.SortByColumn(0);
        QStringList after = f.col(0);
        std::sort(after.begin(), after.end());
        std::sort(values.begin(), values.end());
        QCOMPARE(after, values);
    }

    // CompareExtended returns -1, 0 or 1. "a10b" against "a9b" gives 1 because 10 > 9, where a
    // comparison of characters would give -1 ('1' < '9'). An empty text is below any other, and
    // two empties are equal.
    void extendedComparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        QTest::newRow("number in text") << "Disk 9" << "Disk 10" << -1;
        QTest::newRow("number inside") << "a10b" << "a9b" << 1;
        QTest::newRow("same") << "abc" << "abc" << 0;
        QTest::newRow("text part") << "abc" << "abd" << -1;
        QTest::newRow("empty first") << "" << "a" << -1;
        QTest::newRow("empty first, other order") << "a" << "" << 1;
        QTest::newRow("two empties equal") << "" << "" << 0;
    }
    void extendedComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        QCOMPARE(CompareExtended(a, b), result);
    }

    // A filter that refuses every row leaves the header and one empty row (RowCount 2), while
    // HiddenCount counts the three hidden rows. Modified is cleared first, so the checks show that
    // neither filtering nor restoring marks the grid changed. When the filter goes off, the rows
    // come back sorted by the sort column (a, b, c) although they were put in as c, a, b.
    void filterRejectAllAndRestore()
    {
        Fixture f(oneColumn({"c", "a", "b"}));
        f.m.SetModified(false);
        f.m.OnSetFilter = [](const QStringList &, bool &accept) { accept = false; };
        f.m.SetFiltered(true);
        QCOMPARE(f.m.RowCount(), 2);
        QVERIFY(f.m.RowEmpty(1));
        QCOMPARE(f.m.HiddenCount(), 3);
        QVERIFY(!f.m.Modified());
        f.m.SetFiltered(false);
        QCOMPARE(f.m.HiddenCount(), 0);
        QCOMPARE(f.col(0), (QStringList{"a", "b", "c"})); // sorted by the sort column again
        QVERIFY(!f.m.Modified());
    }

    void filterKeepsAcceptedInOrder()
    {
        Fixture f(oneColumn({"pear", "apple", "plum", "fig"}));
        // CanSort is off, so nothing is re-sorted and the kept rows "pear" and "plum" stay in
        // input order; the current row moves to 1. Modified is set beforehand to show that
        // filtering does not clear it.
        f.m.SortOptions.CanSort = false;
        f.m.SetModified(true);
        f.m.OnSetFilter = [](const QStringList &row, bool &accept) { accept = row[0].startsWith(QLatin1Char('p')); };
        f.m.SetFiltered(true);
        QCOMPARE(f.col(0), (QStringList{"pear", "plum"}));
        QCOMPARE(f.m.Row(), 1);
        QVERIFY(f.m.Modified());
        // A second pass runs over the visible rows only; switching off brings back all of them.
        QStringList seen;
        // The handler records each row it is shown, which proves that the hidden "apple" and "fig"
        // are not offered again.
        f.m.OnSetFilter = [&seen](const QStringList &row, bool &accept) {
            seen << row[0];
            accept = row[0] == QLatin1String("plum");
        };
        f.m.SetFiltered(true);
        QCOMPARE(seen, (QStringList{"pear", "plum"}));
        QCOMPARE(f.col(0), QStringList{"plum"});
        // All four rows come back, in an order the test leaves open, hence the sort before the
        // compare.
        f.m.SetFiltered(false);
        QCOMPARE(f.m.RowCount(), 5);
        QStringList all = f.col(0);
        all.sort();
        QCOMPARE(all, (QStringList{"apple", "fig", "pear", "plum"}));
    }

    void filterKeepsAnEmptyDataRow()
    {
        // An empty row of data that the filter lets through is no stand-in row: it stays.
        Fixture f(oneColumn({"x", "", "y"}));
        // CanSort off keeps the input order, so the empty row stays ahead of "y".
        f.m.SortOptions.CanSort = false;
        f.m.OnSetFilter = [](const QStringList &row, bool &accept) { accept = row[0] != QLatin1String("x"); };
        f.m.SetFiltered(true);
        QCOMPARE(f.col(0), (QStringList{"", "y"}));
        f.m.SetFiltered(false);
        // The header plus the three data rows are back.
        QCOMPARE(f.m.RowCount(), 4);
    }

    void filterIgnoredOnEmptyFirstRow()
    {
        // With row 1 empty, SetFiltered calls no handler and all three rows stay.
        Fixture f(oneColumn({"", "a"}));
        int calls = 0;
        f.m.OnSetFilter = [&](const QStringList &, bool &) { ++calls; };
        f.m.SetFiltered(true);
        QCOMPARE(calls, 0);
        QCOMPARE(f.m.RowCount(), 3);
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestGridSort)
#include "test_gridsort.moc"
