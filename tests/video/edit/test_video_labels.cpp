// Cassette labels: the row font rule of the long label and the line filling of the short one
// through a measuring stand-in, the label data of a cassette, and the printed page checked with
// pdftotext -bbox against the labels' inch positions.
#include "fixtures/VideoFixture.h"

#include "video/EditLogic.h"
#include "video/LabelLayout.h"
#include "video/UPPreview.h"
#include "video/UVideo.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace reel;
using namespace videotest;

namespace {

// Every character is 0.01 inch per point wide; a line is 1.2 points high per point.
class TFakeMeasure : public TLabelMeasure {
public:
    QSizeF TextSize(const QFont &font, const QString &text) const override
    {
        const double pt = font.pointSizeF();
        return {text.size() * pt * 0.01, pt * 1.2 / 72.0};
    }
};

TLabelFilm film(const QString &name, const QString &year = QString(), const QString &genres = QString())
{
    TLabelFilm f;
    f.Name = name;
    f.Year = year;
    f.Genres = genres;
    f.LabelPos = QStringLiteral("01:30:00");
    f.FilmLength = QStringLiteral("01:35");
    return f;
}

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax; // inches
};

QList<Word> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(-1);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Word{m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")), m.captured(1).toDouble() / 72,
                    m.captured(2).toDouble() / 72, m.captured(3).toDouble() / 72, m.captured(4).toDouble() / 72};
    }
    return out;
}

// The word on the long label (the top inch) or on the short one (below it).
const Word *find(const QList<Word> &words, const QString &text, bool longLabel)
{
    for (const Word &w : words)
        if (w.text == text && (w.yMax <= 0.9) == longLabel)
            return &w;
    return nullptr;
}

} // namespace

class TestVideoLabels : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { reel::DestroyForm(); }

    void rowFontSize_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<bool>>("drawn");
        // One or two films: rows up to 0.34 inch high, i.e. up to 20 points; width decides.
        QTest::newRow("short name: 16") << QStringList{QString(20, 'a')} << 16 << QList<bool>{true};
        QTest::newRow("30 characters: 13") << QStringList{QString(30, 'a')} << 13 << QList<bool>{true};
        QTest::newRow("the smallest of the rows") << QStringList{QString(20, 'a'), QString(50, 'b')} << 7
                                                  << QList<bool>{true, true};
        QTest::newRow("79 characters: 5") << QStringList{QString(79, 'a')} << 5 << QList<bool>{true};
        // Three films: rows under 0.22 inch, so at most 13 points.
        QTest::newRow("three films: height") << QStringList{"a", "b", "c"} << 13 << QList<bool>{true, true, true};
        // A row that fits at no size leaves its row empty and does not count.
        QTest::newRow("too long at 5 points") << QStringList{QString(20, 'a'), QString(80, 'x')} << 16
                                              << QList<bool>{true, false};
        QTest::newRow("nothing fits") << QStringList{QString(90, 'x')} << 5 << QList<bool>{false};
        QTest::newRow("fourth film not measured") << QStringList{"a", "b", "c", QString(300, 'x')} << 13
                                                  << QList<bool>{true, true, true};
    }
    void rowFontSize()
    {
        QFETCH(QStringList, names);
        QFETCH(int, size);
        QFETCH(QList<bool>, drawn);
        QList<TLabelFilm> films;
        for (const QString &n : names)
            films << film(n);
        TLabelOptions o;
        TFakeMeasure m;
        QCOMPARE(LongRowFontSize(films, o, m), size);
        for (int i = 0; i < drawn.size(); ++i)
            QCOMPARE(LongRowFits(LongRowText(films[i], o), size, m), drawn[i]);
    }

    void rowText()
    {
        TLabelOptions o;
        QCOMPARE(LongRowText(film(QStringLiteral("Солярис")), o), QStringLiteral("Солярис"));
        o.Time = true;
        o.Length = true;
        QCOMPARE(LongRowText(film(QStringLiteral("Солярис")), o), QStringLiteral("01:30:00 Солярис 01:35"));
        QCOMPARE(LongPitch(1), 0.35);
        QCOMPARE(LongPitch(2), 0.35);
        QCOMPARE(LongPitch(3), 0.23);
        QCOMPARE(LongPitch(4), 0.23);
    }

    void shortText()
    {
        QList<TLabelFilm> films{film(QStringLiteral("Alien"), QStringLiteral("1979"), QStringLiteral("Horror,Sci-Fi")),
                                film(QStringLiteral("Сталкер"))};
        films[1].People = QStringLiteral(", реж. - Тарковский А., Кайдановский А.");
        TLabelOptions o;
        QCOMPARE(ShortLabelText(films, o), QStringLiteral("1) Alien [1979]Horror,Sci-Fi; 2) Сталкер"));
        o.Time = true;
        o.Length = true;
        o.Genre = false;
        o.Year = false;
        o.People = true;
        QCOMPARE(ShortLabelText(films, o),
                 QStringLiteral("1)01:30:00 Alien 01:35; 2)01:30:00 Сталкер 01:35, реж. - Тарковский А., Кайдановский А."));
        QCOMPARE(ShortLabelText({}, o), QString());
    }

    void shortLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // At 10 points a character is 0.1 inch: line 1 takes under 21 characters, the others under 28.
        QTest::newRow("fits at once") << "1) Alien [1979]" << QStringList{"1) Alien [1979]"};
        QTest::newRow("broken at blanks, delimiter kept")
            << "1) The Good, the Bad and the Ugly [1966]Western; 2) Alien"
            << QStringList{"1) The Good, the ", "Bad and the Ugly ", "[1966]Western; 2) Alien"};
        QTest::newRow("other delimiters") << "aaaaaaaaaa/bbbbbbbbbb-cccccccccc.dddddddddd\\eeeeeeeeee"
                                          << QStringList{"aaaaaaaaaa/", "bbbbbbbbbb-cccccccccc.", "dddddddddd\\eeeeeeeeee"};
        QTest::newRow("no candidate on line 1: next line") << QString(25, 'x') + " y"
                                                           << QStringList{"", QString(25, 'x') + " y"};
        QTest::newRow("nothing fits anywhere") << QString(40, 'z') << QStringList{};
    }
    void shortLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        TFakeMeasure m;
        const QStringList got = ShortLabelLines(text, m);
        QCOMPARE(got.size(), kShortLines);
        QStringList shown = got;
        while (!shown.isEmpty() && shown.last().isEmpty())
            shown.removeLast();
        QCOMPARE(shown, lines);
    }

    void textAfterLineNineDropped()
    {
        TFakeMeasure m;
        QStringList words;
        for (int i = 0; i < 60; ++i)
            words << QStringLiteral("word%1").arg(i, 2, 10, QLatin1Char('0'));
        const QStringList got = ShortLabelLines(words.join(QLatin1Char(' ')), m);
        QCOMPARE(got.size(), 9);
        QVERIFY(!got.last().isEmpty());
        QVERIFY(!got.join(QString()).contains(QLatin1String("word59")));
        QVERIFY(got.first().startsWith(QLatin1String("word00 word01 ")));
    }

    void labelFonts()
    {
        // The metric-compatible families when installed.
        QVERIFY2(LabelSerifFamily() == QLatin1String("Liberation Serif"), qPrintable(LabelSerifFamily()));
        QVERIFY2(LabelSansFamily() == QLatin1String("Liberation Sans"), qPrintable(LabelSansFamily()));
        QCOMPARE(QFontInfo(LabelFont(true, 10)).family(), QStringLiteral("Liberation Serif"));
    }

    void cassetteData()
    {
        Catalogue c;
        c.seed();
        reel::RunForm(4, nullptr);
        TVDM *dm = G().VDM;
        QVERIFY(dm->VideoQuery->Locate(QStringLiteral("ID"), 1));
        dm->ContentsActive = true;
        dm->tblCassetteAfterScroll();
        const TLabelData d = CurrentLabelData(QStringLiteral("more"));
        QCOMPARE(d.Number, QStringLiteral("         1"));
        QCOMPARE(d.Films.size(), 2);
        QCOMPARE(d.Films[0].Name, QStringLiteral("Бриллиантовая рука"));
        QCOMPARE(d.Films[0].LabelPos, QStringLiteral("00:00:00"));
        QCOMPARE(d.Films[0].Year, QStringLiteral("1968"));
        QCOMPARE(d.Films[0].Genres, QStringLiteral("Комедия"));
        QCOMPARE(d.Films[0].People, QStringLiteral(", реж. - Гайдай Л."));
        QCOMPARE(d.Films[1].Name, QStringLiteral("Кавказская пленница"));
        QCOMPARE(d.Films[1].People, QStringLiteral(", реж. - Гайдай Л., акт. - Никулин Ю."));
        // The window draws its preview from the same data.
        TfrmPrint w(G().VideoForm);
        QVERIFY(!w.PreviewBox1->pixmap().isNull());
        QCOMPARE(w.cmdPrint->text(), QStringLiteral("Print"));
        // The frame is as thin as on the page (10 of the page's pixels), not 10 screen pixels
        // that would cover the first row: a line or two across the top edge above the first row.
        const QImage preview = w.PreviewBox1->pixmap().toImage();
        int inked = 0;
        for (int y = 0; y < int(0.11 * 96); ++y)
            inked += qGray(preview.pixel(3 * 96, y)) < 250 ? 1 : 0;
        QVERIFY2(inked >= 1 && inked <= 2, qPrintable(QString::number(inked)));
        w.rbBoth->setChecked(true);
        QVERIFY(w.PreviewBox1->pixmap().height() > 2 * 96);
    }

    // A film's genres and people as the label prints them: genres by name, people by
    // specialty, the short specialty left out where it has none; a film without any: empty.
    void labelGenresAndPeople_data()
    {
        QTest::addColumn<int>("film");
        QTest::addColumn<QString>("genres");
        QTest::addColumn<QString>("people");
        QTest::newRow("one of each") << 1 << "Комедия" << ", реж. - Гайдай Л.";
        QTest::newRow("two specialties") << 3 << "Комедия" << ", реж. - Гайдай Л., акт. - Никулин Ю.";
        QTest::newRow("quote in a name") << 2 << "Drama" << ", акт. - O'Toole P.";
        QTest::newRow("two genres, no short specialty") << 5 << "Drama,Комедия" << ", Никулин Ю.";
        QTest::newRow("% and _ in the genre, nobody") << 4 << "Sci_Fi 100%" << "";
        QTest::newRow("no such film") << 99 << "" << "";
    }
    void labelGenresAndPeople()
    {
        QFETCH(int, film);
        QFETCH(QString, genres);
        QFETCH(QString, people);
        Catalogue c;
        c.seed();
        c.exec({"insert into Specialty(ID, Specialty, ShortSpec) values (3, 'Оператор', null)",
                "insert into Cr_People(ID, SpecialtyID, PeopleID) values (5, 3, 3)",
                "insert into Cr_Genre(ID, GenreID) values (5, 1)"});
        c.withSession([&](TSession &s) {
            QCOMPARE(LabelGenres(s, film), genres);
            QCOMPARE(LabelPeople(s, film), people);
        });
    }

    void pdfPositions_data()
    {
        QTest::addColumn<int>("films");
        QTest::newRow("one film") << 1;
        QTest::newRow("three films") << 3;
        QTest::newRow("four films") << 4;
    }
    void pdfPositions()
    {
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty());
        QFETCH(int, films);
        TLabelData d;
        d.Number = QStringLiteral("       123");
        d.More = QStringLiteral("more");
        const QStringList names{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"), QStringLiteral("Delta")};
        for (int i = 0; i < films; ++i)
            d.Films << film(names[i], QStringLiteral("19%1").arg(70 + i), QStringLiteral("Drama"));
        TLabelOptions o;
        o.Kind = TLabelKind::Both;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("label.pdf"));
        PrintLabelsToPdf(pdf, d, o);
        const QList<Word> words = pdfWords(pdf);
        QVERIFY2(!words.isEmpty(), "no text in the PDF");
        if (qEnvironmentVariableIsSet("LABEL_WORDS"))
            for (const Word &w : words)
                qDebug() << w.text << w.xMin << w.yMin << w.xMax << w.yMax;
        const double tol = 0.02;
        auto near = [&](double got, double want) { return std::abs(got - want) <= tol; };
        // Long label: rows at x 0.5, y = (i - 1) * pitch + 0.11; the rotated number reads up from (0.21, 0.75).
        const double pitch = LongPitch(films);
        for (int i = 1; i <= std::min(films, 3); ++i) {
            const Word *w = find(words, names[i - 1], true);
            QVERIFY2(w, qPrintable(names[i - 1]));
            QVERIFY2(near(w->xMin, 0.5) && near(w->yMin, (i - 1) * pitch + 0.11),
                     qPrintable(QStringLiteral("%1 at %2, %3").arg(w->text).arg(w->xMin).arg(w->yMin)));
            // Its year reads up from x 5.41, y = i * pitch (+ 0.08 with three films or more).
            const Word *y = find(words, QStringLiteral("19%1").arg(69 + i), true);
            QVERIFY(y);
            QVERIFY2(near(y->xMin, 5.41) && near(y->yMax, i * pitch + (films >= 3 ? 0.08 : 0)),
                     qPrintable(QStringLiteral("%1 %2").arg(y->xMin).arg(y->yMax)));
        }
        QVERIFY(!find(words, QStringLiteral("Delta"), true)); // three rows at the most
        const Word *sign = find(words, QStringLiteral("№"), true);
        QVERIFY(sign);
        QVERIFY2(near(sign->xMin, 0.21) && near(sign->yMax, 0.75), qPrintable(QStringLiteral("%1 %2").arg(sign->xMin).arg(sign->yMax)));
        const Word *number = find(words, QStringLiteral("000123"), true);
        QVERIFY(number);
        QVERIFY(near(number->xMin, 0.21) && number->yMax < sign->yMin + tol);
        // The "more" box only with four films, its text reading up from (5.55, 0.75).
        const Word *more = find(words, QStringLiteral("more"), true);
        if (films > 3) {
            QVERIFY(more);
            QVERIFY2(near(more->xMin, 5.55) && near(more->yMax, 0.75), qPrintable(QStringLiteral("%1 %2").arg(more->xMin).arg(more->yMax)));
        } else {
            QVERIFY(!more);
        }
        // Short label, 1 inch lower: the number at (0.205, 0.13), the text from x 0.85 on line 1
        // and from x 0.2 on the lines below, 0.2 inch apart.
        const Word *sign2 = find(words, QStringLiteral("№"), false);
        QVERIFY(sign2);
        QVERIFY2(near(sign2->xMin, 0.205) && near(sign2->yMin, 1.13), qPrintable(QStringLiteral("%1 %2").arg(sign2->xMin).arg(sign2->yMin)));
        QVERIFY(find(words, QStringLiteral("000123"), false));
        const Word *first = find(words, QStringLiteral("1)"), false);
        QVERIFY(first);
        QVERIFY2(near(first->xMin, 0.85) && near(first->yMin, 1.13), qPrintable(QStringLiteral("%1 %2").arg(first->xMin).arg(first->yMin)));
        if (films >= 3) {
            const Word *second = nullptr;
            for (const Word &w : words)
                if (w.yMin > 1.2 && w.yMin < 1.5 && near(w.xMin, 0.2))
                    second = &w;
            QVERIFY(second);
            QVERIFY(near(second->yMin, 1.33));
        }
        for (int i = 0; i < films; ++i)
            QVERIFY2(find(words, names[i], false), qPrintable(names[i])); // every film on the short label
    }
};

QTEST_MAIN(TestVideoLabels)
#include "test_video_labels.moc"
