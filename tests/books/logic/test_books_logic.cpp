// Rules of the books catalogue that need no database: ORDER BY texts, overdue-first ranks,
// row colours, lending rules, the reader command and genre id lists.
#include "books/BooksLogic.h"

#include <QtTest>

using namespace leaf;
using kit::TGridFldRec;

namespace {

const QStringList kFields{QStringLiteral("ShortName"), QStringLiteral("Title"),  QStringLiteral("Volume"),
                          QStringLiteral("SName"),     QStringLiteral("PubName"), QStringLiteral("SeriesName"),
                          QStringLiteral("DateReturn"), QStringLiteral("PublishYear"), QStringLiteral("Rating"),
                          QStringLiteral("ID")};

// "Name:rank" items, e.g. "DateReturn:-1 Title:2".
QVector<TGridFldRec> records(const QString &layout)
{
    // Each "Name:rank" item becomes one record, in layout order, and the order matters because
    // several tests depend on which record comes first.
    QVector<TGridFldRec> out;
    for (const QString &item : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        TGridFldRec r;
        // FieldTitle is stored as "Name=x". ranks() reads the name back through FieldName(), and
        // the round trips below expect only the part before the "=" to come back.
        r.FieldTitle = item.section(QLatin1Char(':'), 0, 0) + QStringLiteral("=x");
        // The sign of the rank is the direction (negative means DESC) and its size is the place.
        // -127 is the no-sort marker, and 0 means unranked.
        r.SortRank = qint8(item.section(QLatin1Char(':'), 1, 1).toInt());
        out << r;
    }
    return out;
}

QString ranks(const QVector<TGridFldRec> &recs)
{
    // Rebuilds the "Name:rank" form in record order, so a test can compare the whole rank set
    // after a call in one string.
    QStringList parts;
    for (const TGridFldRec &r : recs)
        parts << r.FieldName() + QLatin1Char(':') + QString::number(r.SortRank);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestBooksLogic : public QObject {
    Q_OBJECT
private slots:
    void orderByFromRanks_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("expected");
        // Places run by absolute value: DateReturn (place 1, negative so DESC), ShortName (2),
        // Title (3), Volume (4). ShortName is sorted through the MainAuthor column.
        QTest::newRow("defaults") << "ShortName:2 Title:3 Volume:4 DateReturn:-1"
                                  << "ORDER BY \"Books\".\"DateReturn\" COLLATE UNOCASE DESC, \"Books\".\"MainAuthor\" COLLATE UNOCASE, \"Books\".\"Title\" COLLATE UNOCASE, \"Books\".\"Volume\" COLLATE UNOCASE";
        // With no positive place there is no clause at all, not an empty "ORDER BY".
        QTest::newRow("none ranked") << "ShortName:0 Title:-127" << "";
        // Places 2 and 5 still sort as first and second. The gap does not stop the walk, and -2
        // gives ShortName DESC.
        QTest::newRow("gap in places") << "Title:5 ShortName:-2" << "ORDER BY \"Books\".\"MainAuthor\" COLLATE UNOCASE DESC, \"Books\".\"Title\" COLLATE UNOCASE";
        // Two records claim place 1. Only the earlier one, Title, is used, and Volume is dropped
        // rather than pushed to place 2.
        QTest::newRow("first record of a place wins") << "Title:1 Volume:1" << "ORDER BY \"Books\".\"Title\" COLLATE UNOCASE";
        // The name is matched against kFields without regard to case, and the SQL uses the kFields
        // spelling.
        QTest::newRow("case of the stored name") << "dateRETURN:-1" << "ORDER BY \"Books\".\"DateReturn\" COLLATE UNOCASE DESC";
        // A name that is not in kFields is skipped, so its text never reaches the clause. The
        // fields on both sides of it still appear.
        QTest::newRow("not a list field") << "Title:1 Evil\";drop:2 Volume:3" << "ORDER BY \"Books\".\"Title\" COLLATE UNOCASE, \"Books\".\"Volume\" COLLATE UNOCASE";
        // Only places 1 to 9 are read. Place 10 is ignored, which leaves Volume alone.
        QTest::newRow("places past nine ignored") << "Title:10 Volume:9" << "ORDER BY \"Books\".\"Volume\" COLLATE UNOCASE";
        // -127 would be place 127 with DESC if read as a rank. It must be treated as no sort at
        // all.
        QTest::newRow("no-sort marker is not a rank") << "Title:-127 Volume:1" << "ORDER BY \"Books\".\"Volume\" COLLATE UNOCASE";
    }
    void orderByFromRanks()
    {
        QFETCH(QString, layout);
        QFETCH(QString, expected);
        // The record list is passed by value here. Only OrderByFromMarks below is checked for
        // rewriting ranks.
        QCOMPARE(OrderByFromRanks(records(layout), kFields), expected);
    }

    void orderByFromMarks_data()
    {
        QTest::addColumn<QString>("marks"); // "Field" or "-Field" (descending)
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("ranksAfter");
        // Every test starts from ShortName:2 Title:3 DateReturn:-1. A marked field takes the
        // mark's position as its place, and every record that is not marked drops to 0.
        QTest::newRow("one column") << "Title" << "ORDER BY \"Books\".\"Title\" COLLATE UNOCASE" << "ShortName:0 Title:1 DateReturn:0";
        QTest::newRow("descending") << "-Title" << "ORDER BY \"Books\".\"Title\" COLLATE UNOCASE DESC" << "ShortName:0 Title:-1 DateReturn:0";
        QTest::newRow("two") << "ShortName -DateReturn" << "ORDER BY \"Books\".\"MainAuthor\" COLLATE UNOCASE, \"Books\".\"DateReturn\" COLLATE UNOCASE DESC"
                             << "ShortName:1 Title:0 DateReturn:-2";
        QTest::newRow("none") << "" << "" << "ShortName:0 Title:0 DateReturn:0";
        // Rating is in kFields but has no record. It still sorts, and no rank changes, because
        // there is nothing to store it in.
        QTest::newRow("field without a record") << "Rating" << "ORDER BY \"Books\".\"Rating\" COLLATE UNOCASE" << "ShortName:0 Title:0 DateReturn:0";
        // A name that is not known gives no SQL but still uses up place 1, so Title becomes 2, not
        // 1.
        QTest::newRow("unknown name skipped") << "Bogus Title" << "ORDER BY \"Books\".\"Title\" COLLATE UNOCASE" << "ShortName:0 Title:2 DateReturn:0";
    }
    void orderByFromMarks()
    {
        QFETCH(QString, marks);
        QFETCH(QString, expected);
        QFETCH(QString, ranksAfter);
        QList<platform::widgets::TSortMark> list;
        // A leading '-' means descending, and the field name is what follows it.
        for (QString m : marks.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool desc = m.startsWith(QLatin1Char('-'));
            list << platform::widgets::TSortMark{desc ? m.mid(1) : m, desc};
        }
        QVector<TGridFldRec> recs = records(QStringLiteral("ShortName:2 Title:3 DateReturn:-1"));
        QCOMPARE(OrderByFromMarks(list, recs, kFields), expected);
        QCOMPARE(ranks(recs), ranksAfter);
    }

    void putOverdueFirst_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("already first") << "DateReturn:-1 Title:2" << "DateReturn:-1 Title:2";
        // DateReturn is unranked, so it takes place 1 and every ranked record moves one place down
        // with its sign kept: Title 1 becomes 2, and ShortName -2 becomes -3.
        QTest::newRow("unranked: all move down") << "Title:1 DateReturn:0 ShortName:-2"
                                                 << "Title:2 DateReturn:-1 ShortName:-3";
        // DateReturn was at place 3, so only places 1 and 2 move down. Place 4 is already behind
        // it and stays.
        QTest::newRow("third: places 1 and 2 move, 4 stays") << "Title:1 ShortName:2 DateReturn:3 Volume:4"
                                                             << "Title:2 ShortName:3 DateReturn:-1 Volume:4";
        // DateReturn ends as -1 even when it was first and ascending: overdue-first always means
        // DESC.
        QTest::newRow("first ascending") << "DateReturn:1 Title:2" << "DateReturn:-1 Title:2";
        QTest::newRow("no-sort marker not shifted") << "Title:-127 DateReturn:0 Volume:1"
                                                    << "Title:-127 DateReturn:-1 Volume:2";
        // Without a DateReturn record nothing is changed.
        QTest::newRow("no DateReturn record") << "Title:1 Volume:2" << "Title:1 Volume:2";
        // The shift works on the absolute place: -1 becomes -2, so Title stays descending.
        QTest::newRow("descending second") << "Title:-1 DateReturn:-2" << "Title:-2 DateReturn:-1";
    }
    void putOverdueFirst()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QVector<TGridFldRec> recs = records(before);
        PutOverdueFirst(recs);
        QCOMPARE(ranks(recs), after);
    }

    void rowColor_data()
    {
        QTest::addColumn<QVariant>("lineColor");
        QTest::addColumn<QVariant>("dateReturn");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("expected"); // colour name or "none"
        const QDate today(2026, 5, 10);
        Q_UNUSED(today);
        QTest::newRow("plain") << QVariant() << QVariant() << false << "none";
        // A state colour alone shows. The integer 0x0000FF is expected as "#ff0000".
        QTest::newRow("state colour") << QVariant(0x0000FF) << QVariant() << false << "#ff0000";
        // Selection hides the state colour, so the list's selection highlight is left alone.
        QTest::newRow("state colour, selected") << QVariant(0x0000FF) << QVariant() << true << "none";
        // The return date may come as ISO text. 2026-05-09 is before the fixed today, 2026-05-10,
        // so the overdue colour passed below (0x00FF00, "#00ff00") wins.
        QTest::newRow("overdue") << QVariant() << QVariant(QStringLiteral("2026-05-09")) << false << "#00ff00";
        // Being overdue is shown even on a selected row, and it overrides the state colour.
        QTest::newRow("overdue, selected") << QVariant(0x0000FF) << QVariant(QDate(2026, 5, 1)) << true << "#00ff00";
        // Due today is not yet overdue, so the state colour shows: 0xFF0000 is expected as
        // "#0000ff".
        QTest::newRow("due today") << QVariant(0xFF0000) << QVariant(QStringLiteral("2026-05-10")) << false << "#0000ff";
        QTest::newRow("due later") << QVariant() << QVariant(QStringLiteral("2026-06-01")) << false << "none";
    }
    void rowColor()
    {
        QFETCH(QVariant, lineColor);
        QFETCH(QVariant, dateReturn);
        QFETCH(bool, selected);
        QFETCH(QString, expected);
        // The day is passed in, not read from the clock, so the dates above stay fixed.
        const auto c = kit::ListRowColor(lineColor, dateReturn, QDate(2026, 5, 10), selected, 0x00FF00);
        QCOMPARE(c ? c->name() : QStringLiteral("none"), expected);
    }

    void loanRule_data()
    {
        QTest::addColumn<int>("def");
        QTest::addColumn<int>("oldState");
        QTest::addColumn<QDate>("oldDue");
        QTest::addColumn<int>("newState");
        QTest::addColumn<QDate>("newDue");
        QTest::addColumn<int>("rule");
        const QDate d1(2026, 6, 1), d2(2026, 7, 1);
        // def is the state that means "at home". Going from def to another state with a due date
        // is a loan.
        QTest::newRow("lent") << -1 << -1 << QDate() << 5 << d1 << int(TLoanRule::Lent);
        // A new holder without a due date gives no rule.
        QTest::newRow("lent without date") << -1 << -1 << QDate() << 5 << QDate() << int(TLoanRule::None);
        // Going back to def is a return, whatever the dates.
        QTest::newRow("returned") << -1 << 5 << d1 << -1 << QDate() << int(TLoanRule::Returned);
        // Same holder with a new date is a due-date move.
        QTest::newRow("due moved") << -1 << 5 << d1 << 5 << d2 << int(TLoanRule::DueMoved);
        // A book at home has no loan whose date could move.
        QTest::newRow("due moved at home") << -1 << -1 << QDate() << -1 << d2 << int(TLoanRule::None);
        // A new holder that is not def counts as passing the book on, with or without a new date,
        // as the next row shows.
        QTest::newRow("passed on") << -1 << 5 << d1 << 6 << d2 << int(TLoanRule::PassedOn);
        QTest::newRow("passed on, same due date") << -1 << 5 << d1 << 6 << d1 << int(TLoanRule::PassedOn);
        QTest::newRow("nothing changed") << -1 << 5 << d1 << 5 << d1 << int(TLoanRule::None);
        // The old state 0 is compared to def (-1), not treated as empty. So 0 counts as a holder,
        // and the change to 5 is a pass-on.
        QTest::newRow("empty state is 0, not the default") << -1 << 0 << QDate() << 5 << d1 << int(TLoanRule::PassedOn);
        // When def is 0, the same change is a loan.
        QTest::newRow("default 0") << 0 << 0 << QDate() << 5 << d1 << int(TLoanRule::Lent);
    }
    void loanRule()
    {
        QFETCH(int, def);
        QFETCH(int, oldState);
        QFETCH(QDate, oldDue);
        QFETCH(int, newState);
        QFETCH(QDate, newDue);
        QFETCH(int, rule);
        QCOMPARE(int(DecideLoanRule(def, oldState, oldDue, newState, newDue)), rule);
    }

    void readerCommand_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        // The program must be in double quotes. Words before %1 are dropped, %1 becomes the path
        // as one argument, and words after it are kept.
        QTest::newRow("with %1") << "\"/usr/bin/my reader\" --page 1 %1 --full" << "/books/a b.pdf" << true
                                 << "/usr/bin/my reader" << QStringList{"/books/a b.pdf", "--full"};
        // Without %1 the path is added as the only argument. Its shell characters stay inside that
        // single argument.
        QTest::newRow("without %1") << "\"/usr/bin/okular\"" << "/books/x;rm -rf ~.pdf" << true << "/usr/bin/okular"
                                    << QStringList{"/books/x;rm -rf ~.pdf"};
        // Quotes around %1 are removed, and the path still comes through verbatim.
        QTest::newRow("quoted %1") << "\"/bin/r\" \"%1\"" << "/b/$(x).djvu" << true << "/bin/r" << QStringList{"/b/$(x).djvu"};
        // A program that is not quoted is refused, so Ok is false.
        QTest::newRow("no quotes") << "/usr/bin/okular %1" << "/b.pdf" << false << "" << QStringList{};
        // Empty quotes are refused too.
        QTest::newRow("empty program") << "\"\" %1" << "/b.pdf" << false << "" << QStringList{};
    }
    void readerCommand()
    {
        QFETCH(QString, reader);
        QFETCH(QString, path);
        QFETCH(bool, ok);
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        const TReaderCommand c = SplitReaderCommand(reader, path);
        QCOMPARE(c.Ok, ok);
        // Program and Arguments are only checked when Ok is true.
        if (ok) {
            QCOMPARE(c.Program, program);
            QCOMPARE(c.Arguments, args);
        }
    }

    void bookFiles()
    {
        // The lower-case marker at the start is replaced by the folder. The later upper-case one
        // is left as it is.
        QCOMPARE(ExpandBookPath(QStringLiteral("%bookfiles%/a/%BOOKFILES%.pdf"), QStringLiteral("/data")),
                 QStringLiteral("/data/a/%BOOKFILES%.pdf"));
        // A path without the marker comes back unchanged.
        QCOMPARE(ExpandBookPath(QStringLiteral("/x.pdf"), QStringLiteral("/data")), QStringLiteral("/x.pdf"));
    }

    void genreIdList()
    {
        // 1 > 2 > 3, 1 > 5, 4 alone; 6 points at itself.
        const QList<TGenreNode> g{{1, 0, "A"}, {2, 1, "B"}, {4, 0, "D"}, {5, 1, "E"}, {3, 2, "C"}, {6, 6, "F"}};
        // The list holds the genre and all genres below it, depth first and in list order: 1, then
        // 2 and its child 3, then 5.
        QCOMPARE(GenreIdList(g, 1), QStringLiteral("1,2,3,5"));
        QCOMPARE(GenreIdList(g, 2), QStringLiteral("2,3"));
        QCOMPARE(GenreIdList(g, 4), QStringLiteral("4"));
        // Genre 6 is its own parent. It gives only itself, so the walk does not loop.
        QCOMPARE(GenreIdList(g, 6), QStringLiteral("6"));
        QStringList order;
        // GenreTreeOrder yields each node with its depth in the same depth-first order. 6 is
        // placed as a root at depth 0.
        for (const auto &[node, depth] : GenreTreeOrder(g))
            order << QString::number(node.Id) + QLatin1Char('/') + QString::number(depth);
        QCOMPARE(order, (QStringList{"1/0", "2/1", "3/2", "5/1", "4/0", "6/0"}));
        // A long list is never cut.
        QList<TGenreNode> many{{1, 0, "root"}};
        // Genre 1 plus 198 children, 199 ids in all. Every one must survive GenreIdList and
        // ParseIdList.
        for (int i = 2; i < 200; ++i)
            many << TGenreNode{i, 1, "g"};
        QCOMPARE(ParseIdList(GenreIdList(many, 1)).size(), 199);
    }

    void filterWhereBindsValues()
    {
        TBookFltRec r;
        // Resetting with "(all)" empties every condition.
        ResetFilter(r, QStringLiteral("(all)"));
        bool any = true;
        TSqlPart w = BuildBookWhere(r, QStringLiteral("(all)"), &any);
        QVERIFY(!any);
        // With no filter the clause is only the base condition, with nothing bound.
        QCOMPARE(w.Sql, QStringLiteral(" Where ") + BooksBaseCondition());
        QVERIFY(w.Params.isEmpty());
        // The publisher text is bound as a value and never spliced into the SQL.
        r.Publisher.CondText = QStringLiteral("O'Brien');drop table books;--");
        // The genre list is split on commas. Only the numeric items, 1 and 3, are kept and bound.
        r.Genre.CondText = QStringLiteral("1,2);drop table x;--,3");
        // The parameter id must be a number. This text is not one, so it adds no condition and no
        // value.
        r.Param.CondText = QStringLiteral("1 or 1=1");
        w = BuildBookWhere(r, QStringLiteral("(all)"), &any);
        QVERIFY(any);
        QVERIFY(!w.Sql.contains(QLatin1String("O'Brien")));
        QVERIFY(!w.Sql.contains(QLatin1String("drop")));
        QCOMPARE(w.Params.size(), 3); // publisher, genres 1 and 3; the parameter id is no number
        // The publisher value gets a trailing '%', so it matches by prefix.
        QCOMPARE(w.Params[0].toString(), QStringLiteral("O'Brien');drop table books;--%"));
        // Genre ids are bound as 64-bit integers, not as text.
        QCOMPARE(w.Params[1].typeId(), QMetaType::LongLong);
        // Values are bound through named placeholders.
        QVERIFY(w.Sql.contains(QLatin1String(":f3")));
        // The rating is kept across a reset.
        r.Rating.CondText = QStringLiteral("4");
        // A reset keeps the rating, puts the "(all)" text back into the publisher and clears the
        // genre.
        ResetFilter(r, QStringLiteral("(all)"));
        QCOMPARE(r.Rating.CondText, QStringLiteral("4"));
        QCOMPARE(r.Publisher.CondText, QStringLiteral("(all)"));
        QVERIFY(r.Genre.CondText.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBooksLogic)
#include "test_books_logic.moc"
