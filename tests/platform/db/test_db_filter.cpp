// Filters: the text parser, options, structured conditions, filtered navigation.
#include "tests/platform/db/DbFixture.h"

using namespace platform::db;
using namespace dbtest;

namespace {

// Builds the Tracks table with six rows whose IDs run 1 to 6 in insertion order. The songs mix
// case and include a literal asterisk and Cyrillic text. Row 3 has a NULL Len, row 5 a NULL Side,
// and row 6 a NULL DiscID, Song and Live, so each case below also shows which NULLs drop out.
QStringList tracksDdl()
{
    return {
        QStringLiteral("CREATE TABLE Tracks (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"DiscID\" INTEGER, "
                       "\"Side\" VARCHAR(1), \"Song\" VARCHAR(50), \"Live\" BOOLEAN, \"Len\" FLOAT)"),
        QStringLiteral("INSERT INTO Tracks (DiscID, Side, Song, Live, Len) VALUES (12, '1', 'Abba', 0, 3.5)"),
        QStringLiteral("INSERT INTO Tracks (DiscID, Side, Song, Live, Len) VALUES (12, '2', 'abcde', 1, 4)"),
        QStringLiteral("INSERT INTO Tracks (DiscID, Side, Song, Live, Len) VALUES (12, '2', 'Zebra', 0, NULL)"),
        QStringLiteral("INSERT INTO Tracks (DiscID, Side, Song, Live, Len) VALUES (7, '1', 'ab*', 1, 2)"),
        QStringLiteral("INSERT INTO Tracks (DiscID, Side, Song, Live, Len) VALUES (120, NULL, 'Ёлка', 0, 5)"),
        QStringLiteral("INSERT INTO Tracks (DiscID, Side, Song, Live, Len) VALUES (NULL, '1', NULL, NULL, 1)"),
    };
}

} // namespace

// Slots that touch the database each build a fresh Fixture from tracksDdl, so no case sees rows
// changed by another.
class TestDbFilter : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a filter string and TFilterOptions bits with the IDs expected in table order.
    // NULL never satisfies a comparison, so row 6 drops out of "Live = false" and "DiscID > 0",
    // and "Song <> 'ab*'" keeps 1, 3 and 5 but not 6.
    void filterText_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("options");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("number") << "DiscID = 12" << 0 << QList<int>{1, 2, 3};
        // 12and must split into the number 12 and the keyword and, giving rows 2 and 3, where
        // DiscID is 12 and Side is '2'.
        QTest::newRow("number glued to and") << "DiscID = 12and Side='2'" << 0 << QList<int>{2, 3};
        QTest::newRow("number glued to or") << "DiscID=7or DiscID=120" << 0 << QList<int>{4, 5};
        QTest::newRow("not equal") << "DiscID <> 12" << 0 << QList<int>{4, 5};
        // Row 3's NULL Len fails both sides; rows 4 (2) and 6 (1) are below 3, and row 5 (5) is at
        // least 5.
        QTest::newRow("less, greater") << "Len < 3 or Len >= 5" << 0 << QList<int>{4, 5, 6};
        // Row 6 has Len 1, which fails the strict > 1, so only rows 1 (3.5) and 4 (2) remain.
        QTest::newRow("le, gt") << "Len <= 3.5 and Len > 1" << 0 << QList<int>{1, 4};
        // A trailing asterisk is a prefix match: 'abcde' and the literal 'ab*' match, 'Abba'
        // matches only once case is ignored, and foNoPartialCompare takes the asterisk literally,
        // leaving row 4.
        QTest::newRow("prefix") << "Song = 'ab*'" << 0 << QList<int>{2, 4};
        QTest::newRow("prefix case-insensitive") << "Song = 'ab*'" << int(foCaseInsensitive) << QList<int>{1, 2, 4};
        QTest::newRow("no partial compare") << "Song = 'ab*'" << int(foNoPartialCompare) << QList<int>{4};
        QTest::newRow("prefix negated") << "Song <> 'ab*'" << 0 << QList<int>{1, 3, 5};
        QTest::newRow("case-sensitive equal") << "Song = 'abba'" << 0 << QList<int>{};
        QTest::newRow("case-insensitive equal") << "Song = 'abba'" << int(foCaseInsensitive) << QList<int>{1};
        QTest::newRow("cyrillic case-insensitive") << QString::fromUtf8("Song = 'ёлка'") << int(foCaseInsensitive)
                                                   << QList<int>{5};
        QTest::newRow("is null") << "Side is null" << 0 << QList<int>{5};
        QTest::newRow("is not null") << "Song is not null and Len is null" << 0 << QList<int>{3};
        QTest::newRow("not and parentheses") << "not (DiscID = 12 or DiscID = 7) and DiscID > 0" << 0 << QList<int>{5};
        QTest::newRow("boolean true") << "Live = True" << 0 << QList<int>{2, 4};
        QTest::newRow("boolean false") << "Live = false" << 0 << QList<int>{1, 3, 5};
        QTest::newRow("bracketed name") << "[Song] = 'Zebra'" << 0 << QList<int>{3};
        QTest::newRow("double quotes") << "Song = \"Zebra\"" << 0 << QList<int>{3};
        QTest::newRow("quote inside") << "Song = 'it''s'" << 0 << QList<int>{};
        // A bare number compared with the VARCHAR Side still matches the text '2'.
        QTest::newRow("text field with number") << "Side = 2" << 0 << QList<int>{2, 3};
        // Rows 1 and 3 are the DiscID 12 rows whose Live is not true.
        QTest::newRow("keywords any case") << "DiscID = 12 AND NOT Live = TRUE" << 0 << QList<int>{1, 3};
        // Whitespace alone counts as no filter, so all six rows pass.
        QTest::newRow("blank filter") << "   " << 0 << QList<int>{1, 2, 3, 4, 5, 6};
        // 400 levels of brackets here, and a 300-term chain below, must still parse; badFilterText
        // shows that 20000 of either is refused.
        QTest::newRow("deep brackets within the limit")
            << QString(400, QLatin1Char('(')) + QStringLiteral("DiscID = 7") + QString(400, QLatin1Char(')')) << 0
            << QList<int>{4};
        QTest::newRow("long chain within the limit")
            << QStringList(300, QStringLiteral("DiscID = 7")).join(QStringLiteral(" or ")) << 0 << QList<int>{4};
    }
    // Filter, FilterOptions and Filtered are set before Open, so the view is filtered from the
    // first read. RecordCount and IsEmpty are checked too, since they must count only the rows the
    // filter lets through.
    void filterText()
    {
        QFETCH(QString, filter);
        QFETCH(int, options);
        QFETCH(QList<int>, ids);
        Fixture fx(tracksDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("Tracks");
        t.Filter = filter;
        t.FilterOptions = TFilterOptions(options);
        t.Filtered = true;
        t.Open();
        QList<int> got;
        for (t.First(); !t.Eof(); t.Next())
            got << t.FieldByName(QStringLiteral("ID"))->getAsInteger();
        QCOMPARE(got, ids);
        QCOMPARE(t.RecordCount(), ids.size());
        QCOMPARE(t.IsEmpty(), ids.isEmpty());
    }

    void badFilterText_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("missing value") << "DiscID = ";
        QTest::newRow("unterminated string") << "Song = 'abc";
        QTest::newRow("missing paren") << "(DiscID = 1";
        QTest::newRow("no operator") << "DiscID 12";
        QTest::newRow("trailing junk") << "DiscID = 12 12";
        QTest::newRow("bad character") << "DiscID = 12; drop";
        // Nesting without limit would exhaust the stack: it is a format error instead.
        QTest::newRow("20000 brackets") << QString(20000, QLatin1Char('(')) + QStringLiteral("DiscID = 1")
                                               + QString(20000, QLatin1Char(')'));
        QTest::newRow("20000 brackets unclosed") << QString(20000, QLatin1Char('('));
        QTest::newRow("20000 nots") << QStringList(20000, QStringLiteral("not")).join(QLatin1Char(' '))
                                           + QStringLiteral(" DiscID = 1");
        // A flat chain of 20000 terms is refused as well, although 300 pass in filterText.
        QTest::newRow("20000 ands") << QStringList(20000, QStringLiteral("DiscID = 1")).join(QStringLiteral(" and "));
    }
    // The parser is called directly, without a table, so these errors come from the text alone and
    // not from field lookup. Each must be an EDatabaseError whose message says incorrectly
    // formatted.
    void badFilterText()
    {
        QFETCH(QString, filter);
        try {
            TFilterExpr::parse(filter);
            QFAIL("no error");
        } catch (const EDatabaseError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("incorrectly formatted")), e.what());
        }
    }

    void unknownFieldInFilter()
    {
        Fixture fx(tracksDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("Tracks");
        t.Open();
        t.Filter = QStringLiteral("Nope = 1");
        // With the table already open, turning Filtered on is where the unknown field name is
        // reported.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Filtered = true);
    }

    void structuredFilter()
    {
        Fixture fx(tracksDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("Tracks");
        t.Open();
        // User text goes in as a value, never as filter text.
        const QString typed = QStringLiteral("x' or Song <> '");
        t.SetFilterExpr(TFilterExpr::equals(QStringLiteral("Song"), typed));
        t.Filtered = true;
        // The quote-laden text is compared whole against Song, so no row matches.
        QCOMPARE(t.RecordCount(), 0);
        // Rows 2 and 4 start with 'ab' but both are Live, so nothing passes. Once
        // foCaseInsensitive is set, 'Abba' (row 1, not Live) also starts with 'ab', and the view
        // refilters at once.
        t.SetFilterExpr(TFilterExpr::startsWith(QStringLiteral("Song"), QStringLiteral("ab"))
                        && !TFilterExpr::equals(QStringLiteral("Live"), true));
        QCOMPARE(column(t, QStringLiteral("ID")), QStringList{});
        t.FilterOptions = foCaseInsensitive;
        QCOMPARE(column(t, QStringLiteral("ID")), QStringList{"1"});
        // DiscID 7 and 120 give rows 4 and 5. 'Zebra' contains 'EBR' because foCaseInsensitive is
        // still set, which adds row 3.
        t.SetFilterExpr(TFilterExpr::in(QStringLiteral("DiscID"), {7, 120})
                        || TFilterExpr::contains(QStringLiteral("Song"), QStringLiteral("EBR")));
        QCOMPARE(column(t, QStringLiteral("ID")), (QStringList{"3", "4", "5"}));
        // Only rows 1 (3.5), 2 (4) and 5 (5) have a Len above 3.
        t.SetFilterExpr(TFilterExpr::predicate([](TDataSet &ds) { return ds.FieldByName(QStringLiteral("Len"))->getAsFloat() > 3; }));
        QCOMPARE(column(t, QStringLiteral("ID")), (QStringList{"1", "2", "5"}));
        // Text filter and structured filter both apply.
        t.Filter = QStringLiteral("DiscID = 12");
        // With DiscID = 12 applied as well, only rows 1 and 2 of those three are left.
        QCOMPARE(column(t, QStringLiteral("ID")), (QStringList{"1", "2"}));
        t.OnFilterRecord = [](TDataSet &ds) { return ds.FieldByName(QStringLiteral("Side"))->getAsString() == QLatin1String("2"); };
        // Refilter is called after OnFilterRecord is assigned; the handler then keeps only Side
        // '2', leaving row 2.
        t.Refilter();
        QCOMPARE(column(t, QStringLiteral("ID")), QStringList{"2"});
        t.Filtered = false;
        // Turning Filtered off drops the text, structured and handler filters together and shows
        // all six rows.
        QCOMPARE(t.RecordCount(), 6);
    }

    void filteredNavigationAndEditing()
    {
        Fixture fx(tracksDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("Tracks");
        t.Filter = QStringLiteral("DiscID = 12");
        t.Filtered = true;
        int scrolls = 0;
        t.AfterScroll = [&](TDataSet &) { ++scrolls; };
        t.Open();
        // Opening moves to the first filtered row, and that counts as one scroll.
        QCOMPARE(scrolls, 1);
        t.Last();
        QCOMPARE(t.FieldByName(QStringLiteral("ID"))->getAsInteger(), 3);
        // RecNo counts within the filtered view: ID 3 is the third of rows 1 to 3.
        QCOMPARE(t.RecNo(), 3);
        QVERIFY(!t.Locate(QStringLiteral("ID"), 4)); // hidden by the filter
        // Lookup also searches only the filtered rows, so it gives null for ID 4.
        QVERIFY(t.Lookup(QStringLiteral("ID"), 4, QStringLiteral("Song")).isNull());
        // Changing the filter goes to the first record and says so.
        scrolls = 0;
        t.Filter = QStringLiteral("DiscID = 7");
        QCOMPARE(scrolls, 1);
        QCOMPARE(t.FieldByName(QStringLiteral("ID"))->getAsInteger(), 4);
        // A record edited out of the filter leaves the view after the post.
        t.Filter = QStringLiteral("DiscID = 12");
        // The filter change above moved to ID 1, so that is the record edited here.
        t.Edit();
        t.FieldByName(QStringLiteral("DiscID"))->AsInteger = 99;
        t.Post();
        // RecordCount falls from 3 to 2, while the database row keeps its new DiscID of 99.
        QCOMPARE(t.RecordCount(), 2);
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Tracks WHERE DiscID=99")).toInt(), 1);
    }

    void compareValuesRules()
    {
        // compareValues is checked directly. NULL equals NULL and sorts before any value, and int
        // 5 equals double 5.0. 9 sorting before 10 shows that numbers are compared as numbers, not
        // as text.
        QCOMPARE(compareValues(QVariant(), QVariant(), false), 0);
        QVERIFY(compareValues(QVariant(), 1, false) < 0);
        QCOMPARE(compareValues(5, 5.0, false), 0);
        QVERIFY(compareValues(9, 10, false) < 0);
        // With the third argument true, case is ignored for Cyrillic as well. 'a' also sorts
        // before 'B', which plain code-point order would reverse.
        QCOMPARE(compareValues(QStringLiteral("Ёж"), QStringLiteral("ёЖ"), true), 0);
        QVERIFY(compareValues(QStringLiteral("a"), QStringLiteral("B"), true) < 0);
    }
};

QTEST_GUILESS_MAIN(TestDbFilter)
#include "test_db_filter.moc"
