// Rules of the book card and work editors: the main-author text, the ISBN checks (against an
// independent checker), the stored e-book path, a series' volume count, the return date of a state.
#include "books/BookEditLogic.h"
#include "books/BooksLogic.h"
#include "kit/editors/EditRules.h"
#include "kit/lending/Lending.h"

#include <QProcess>
#include <QtTest>

using namespace leaf;

namespace {

QString repeat(QChar c, int n) { return QString(n, c); }

// Independent answers: python3-stdnum's isbn.is_valid for each number, one per line.
QList<bool> stdnumValid(const QStringList &numbers, QString *error)
{
    // Runs a Python script that reads one number per line and prints 1 or 0 for each. The input
    // ends with a newline, so the script's `split('\n')[:-1]` drops only the empty piece after it.
    // waitForFinished(-1) waits with no time limit.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys\nfrom stdnum import isbn\n"
                                                  "for line in sys.stdin.read().split('\\n')[:-1]:\n"
                                                  "    print(1 if isbn.is_valid(line) else 0)\n")});
    // If Python cannot start or exits non-zero, error gets the reason and the list is empty. The
    // caller's size check then fails and shows that text.
    if (!p.waitForStarted()) {
        *error = QStringLiteral("/usr/bin/python3 does not start");
        return {};
    }
    p.write((numbers.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QList<bool> out;
    // Blank output lines are skipped, and only a trimmed "1" counts as valid, so each answer lines
    // up with the input line of the same position.
    for (const QByteArray &l : p.readAllStandardOutput().split('\n'))
        if (!l.isEmpty())
            out << (l.trimmed() == "1");
    return out;
}

} // namespace

class TestBookEditRules : public QObject {
    Q_OBJECT
private slots:
    // Rows show the 50-character main-author rule. Main rows are joined with ", ". Joined text of
    // 51 that ends on the last row is cut to 50. Text of 52 or more becomes 47 characters plus
    // "..." (e.g. a24 + ", " + b26 is 52). With no main rows, collect 0, 1 and 2 pick title,
    // series and collection text, while 7 leaves the text unchanged. A single non-main row gives
    // its own name.
    void mainAuthor_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("main");
        QTest::addColumn<int>("collect");
        QTest::addColumn<QString>("expected"); // "<unchanged>" for no change
        const QString a24 = repeat(QLatin1Char('a'), 24), b24 = repeat(QLatin1Char('b'), 24);
        const QString a30 = repeat(QLatin1Char('a'), 30), b30 = repeat(QLatin1Char('b'), 30);
        const QString b25 = repeat(QLatin1Char('b'), 25), b26 = repeat(QLatin1Char('b'), 26);
        QTest::newRow("two main, joined 50: whole") << QStringList{a24, b24} << QList<bool>{true, true} << 2
                                                    << a24 + ", " + b24;
        QTest::newRow("joined longer, rows follow: 47 + ...")
            << QStringList{a30, b30, QStringLiteral("c")} << QList<bool>{true, true, false} << 2
            << (a30 + ", " + b30).left(47) + "...";
        QTest::newRow("joined 51 on the last row: cut to 50") << QStringList{a24, b25} << QList<bool>{true, true} << 2
                                                              << (a24 + ", " + b25).left(50);
        QTest::newRow("joined 52 on the last row: 47 + ...") << QStringList{a24, b26} << QList<bool>{true, true} << 2
                                                             << (a24 + ", " + b26).left(47) + "...";
        QTest::newRow("only main rows count") << QStringList{QStringLiteral("Лем С."), QStringLiteral("O'Brien F."),
                                                             QStringLiteral("Asimov I.")}
                                              << QList<bool>{false, true, true} << 2
                                              << QStringLiteral("O'Brien F., Asimov I.");
        QTest::newRow("one long main author: cut") << QStringList{repeat(QChar(0x0416), 60)} << QList<bool>{true} << 2
                                                   << repeat(QChar(0x0416), 47) + "...";
        QTest::newRow("no main, two rows, collect 2") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                                                      << QList<bool>{false, false} << 2 << QStringLiteral("Collection");
        QTest::newRow("no main, two rows, collect 0") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                                                      << QList<bool>{false, false} << 0 << QStringLiteral("The title");
        QTest::newRow("no main, two rows, collect 1") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                                                      << QList<bool>{false, false} << 1 << QStringLiteral("The series");
        QTest::newRow("no main, two rows, collect 7") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                                                      << QList<bool>{false, false} << 7 << QStringLiteral("<unchanged>");
        QTest::newRow("no rows, collect 2") << QStringList{} << QList<bool>{} << 2 << QStringLiteral("Collection");
        QTest::newRow("no rows, collect 0") << QStringList{} << QList<bool>{} << 0 << QStringLiteral("The title");
        QTest::newRow("one row not main") << QStringList{QStringLiteral("Толстой Л.Н.")} << QList<bool>{false} << 0
                                          << QStringLiteral("Толстой Л.Н.");
    }
    // Builds rows from the name and main lists, which must be the same length. A nullopt result is
    // shown as "<unchanged>", and any text given is checked to fit kMainAuthorSize.
    void mainAuthor()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, main);
        QFETCH(int, collect);
        QFETCH(QString, expected);
        QList<TBookAuthorRow> rows;
        for (int i = 0; i < names.size(); ++i)
            rows.append({names[i], main[i]});
        const auto got = MainAuthorText(rows, collect, QStringLiteral("The title"), QStringLiteral("The series"),
                                        QStringLiteral("Collection"));
        QCOMPARE(got.has_value() ? *got : QStringLiteral("<unchanged>"), expected);
        QVERIFY(!got || got->size() <= kMainAuthorSize);
    }

    // Each number is checked three ways: against the external checker, against its expected flag,
    // and for ISBNAcceptable agreeing with ISBN-10-or-13 validity. The cases include blanks, a
    // trailing space, a lowercase x, a letter O for a zero and an X outside the check place.
    void isbnAgainstStdnum()
    {
        struct Case {
            const char *number;
            bool valid;
        };
        const Case cases[] = {
            {"0-306-40615-2", true}, {"0306406152", true}, {"0 306 40615 2", true}, {"0-306-40615-2 ", true},
            {"0-8044-2957-X", true}, {"080442957X", true}, {"080442957x", true}, {"0-9752298-0-X", true},
            {"3-598-21507-X", true}, {"3-598-21508-8", true}, {"5-02-013850-9", true}, {"2-7654-1005-4", true},
            {"0-19-853453-1", true}, {"1-56619-909-3", true}, {"978-0-306-40615-7", true}, {"9780306406157", true},
            {"978 0 306 40615 7", true}, {"978-3-16-148410-0", true}, {"978-1-86197-876-9", true},
            {"979-10-90636-07-1", true}, {"9791090636071", true},
            {"0-306-40615-3", false}, {"0306406153", false}, {"0-8044-2957-1", false}, {"3-598-21508-X", false},
            {"978-0-306-40615-8", false}, {"9780306406158", false}, {"978-0-306-40615-X", false},
            {"978030640615X", false}, {"978-3-16-148410-1", false}, {"12345678901", false}, {"1234567890", false},
            {"97803064061570", false}, {"0-306-4O615-2", false}, {"X-306-40615-2", false}, {"03064061X2", false},
            {"978-1-86197-876-0", false},
        };
        QStringList numbers;
        for (const Case &c : cases)
            numbers << QString::fromLatin1(c.number);
        QString error;
        const QList<bool> reference = stdnumValid(numbers, &error);
        QVERIFY2(reference.size() == numbers.size(),
                 qPrintable(QStringLiteral("python3-stdnum is needed: ") + error));
        for (int i = 0; i < numbers.size(); ++i) {
            const QString &n = numbers[i];
            const bool ours = IsValidISBN10(n) || IsValidISBN13(n);
            QVERIFY2(ours == reference[i], qPrintable(n));
            QVERIFY2(ours == cases[i].valid, qPrintable(n));
            QVERIFY2(ISBNAcceptable(n) == ours, qPrintable(n));
        }
    }

    // Rows give the expected ISBN-10 and ISBN-13 results. A Cyrillic Ha, in either case, counts as
    // X only in the last place of a ten-digit number. Unicode dashes, non-breaking or zero-width
    // blanks and the soft hyphen separate digits as hyphens do. A dot does not, and Arabic-Indic
    // digits are not digits.
    void isbnKinds_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("ten");
        QTest::addColumn<bool>("thirteen");
        QTest::newRow("Cyrillic Ha as ten") << QStringLiteral("0-8044-2957-\u0425") << true << false;
        QTest::newRow("small Cyrillic ha as ten") << QStringLiteral("080442957\u0445") << true << false;
        QTest::newRow("Cyrillic Ha ends thirteen") << QStringLiteral("978-0-306-40615-\u0425") << false << false;
        QTest::newRow("X inside ten") << QStringLiteral("0-8044-X957-0") << false << false;
        QTest::newRow("ten is not thirteen") << QStringLiteral("0-306-40615-2") << true << false;
        QTest::newRow("thirteen is not ten") << QStringLiteral("978-0-306-40615-7") << false << true;
        // The checker above reads nine digits as an old SBN; the card wants ISBNs only.
        QTest::newRow("nine digits") << QStringLiteral("123456789") << false << false;
        QTest::newRow("Arabic-Indic digits are no digits") << QStringLiteral("\u0660306406152") << false << false;
        // Copied from a web page: other dashes and blanks separate as hyphens do.
        QTest::newRow("en dashes") << QStringLiteral("978\u20130\u2013306\u201340615\u20137") << false << true;
        QTest::newRow("em dash and minus sign") << QStringLiteral("0\u2014306\u221240615\u20142") << true << false;
        QTest::newRow("non-breaking hyphens") << QStringLiteral("0\u20118044\u20112957\u2011X") << true << false;
        QTest::newRow("non-breaking blanks") << QStringLiteral("978\u00a00\u00a0306\u202f40615\u20077") << false << true;
        QTest::newRow("soft hyphen and zero-width space")
            << QStringLiteral("978\u00ad0306\u200b406157") << false << true;
        QTest::newRow("dashes keep a wrong number wrong") << QStringLiteral("0\u2013306\u201340615\u20133") << false << false;
        QTest::newRow("a dot is no dash") << QStringLiteral("0.306.40615.2") << false << false;
    }
    void isbnKinds()
    {
        QFETCH(QString, number);
        QFETCH(bool, ten);
        QFETCH(bool, thirteen);
        QCOMPARE(IsValidISBN10(number), ten);
        QCOMPARE(IsValidISBN13(number), thirteen);
    }
    // A blank or empty ISBN is acceptable to the card even though it is no valid ISBN-10.
    void isbnEmptyIsAcceptable()
    {
        QVERIFY(ISBNAcceptable(QString()));
        QVERIFY(ISBNAcceptable(QStringLiteral("   ")));
        QVERIFY(!IsValidISBN10(QString()));
    }

    // The folder's exact text is replaced by %BookFiles% only when it leads the path. With a
    // trailing slash the separator goes with it, so "/home/u/books/a.pdf" becomes
    // "%BookFiles%a.pdf". A longer folder name, a difference in case, a match in the middle or an
    // empty folder leaves the path as chosen.
    void bookPath_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("stored");
        QTest::newRow("under the folder") << "/home/u/Книги/war.fb2" << "/home/u/Книги" << "%BookFiles%/war.fb2";
        QTest::newRow("folder with slash") << "/home/u/books/a.pdf" << "/home/u/books/" << "%BookFiles%a.pdf";
        QTest::newRow("elsewhere") << "/mnt/e/a.pdf" << "/home/u/books" << "/mnt/e/a.pdf";
        QTest::newRow("folder in the middle") << "/mnt/home/u/books/a.pdf" << "/home/u/books" << "/mnt/home/u/books/a.pdf";
        QTest::newRow("longer folder name") << "/home/u/books2/a.pdf" << "/home/u/books" << "/home/u/books2/a.pdf";
        QTest::newRow("case differs") << "/home/u/Books/a.pdf" << "/home/u/books" << "/home/u/Books/a.pdf";
        QTest::newRow("no folder set") << "/home/u/books/a.pdf" << "" << "/home/u/books/a.pdf";
    }
    void bookPath()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(QString, stored);
        QCOMPARE(StoredBookPath(file, folder), stored);
        // Opening the stored path gives the chosen file back.
        QCOMPARE(ExpandBookPath(StoredBookPath(file, folder), folder), file);
    }

    // Rows show the larger of the typed count and the stored volumes winning: 12 over "8", and "8"
    // over 3. Null volumes fall back to the works count, so 5 over 3. Blank or non-numeric text
    // gives the typed count.
    void seriesVolumes_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("works");
        QTest::addColumn<QVariant>("volumes");
        QTest::addColumn<int>("expected");
        QTest::newRow("typed above all") << 12 << 5 << QVariant(QStringLiteral("8")) << 12;
        QTest::newRow("former value kept") << 3 << 5 << QVariant(QStringLiteral("8")) << 8;
        QTest::newRow("empty volumes: works count") << 3 << 5 << QVariant() << 5;
        QTest::newRow("blank volumes text") << 3 << 2 << QVariant(QStringLiteral(" ")) << 3;
        QTest::newRow("volumes not a number") << 4 << 1 << QVariant(QStringLiteral("x")) << 4;
    }
    void seriesVolumes()
    {
        QFETCH(int, typed);
        QFETCH(int, works);
        QFETCH(QVariant, volumes);
        QFETCH(int, expected);
        QCOMPARE(SeriesVolumes(typed, works, volumes), expected);
    }

    // A null state counts as 0. Only a state equal to the default leaves the return date null.
    // Otherwise, e.g. null with default -1, the date is today.
    void returnDate_data()
    {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<int>("defaultState");
        QTest::addColumn<bool>("dated");
        QTest::newRow("default state: at home") << QVariant(1) << 1 << false;
        QTest::newRow("other state: lent today") << QVariant(2) << 1 << true;
        QTest::newRow("null counts as 0, default 0") << QVariant() << 0 << false;
        QTest::newRow("null counts as 0, default -1") << QVariant() << -1 << true;
    }
    void returnDate()
    {
        QFETCH(QVariant, state);
        QFETCH(int, defaultState);
        QFETCH(bool, dated);
        // A fixed date makes the returned value comparable without depending on the day the test
        // runs.
        const QDate today(2024, 3, 5);
        const QVariant v = kit::ReturnDateForState(state, defaultState, today);
        QCOMPARE(!v.isNull(), dated);
        if (dated)
            QCOMPARE(v.toDate(), today);
    }
};

QTEST_GUILESS_MAIN(TestBookEditRules)
#include "test_book_edit_rules.moc"
