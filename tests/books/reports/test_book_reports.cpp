// The books catalogue's reports: the list print in the list's filter and order, the caption
// variables from the language file, the ex-libris picture and a missing template.
#include "fixtures/BooksFixture.h"

#include "books/BookReports.h"
#include "books/FileLaunch.h"
#include "books/UBooks.h"
#include "kit/controls/Language.h"
#include "platform/report/Report.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

using namespace leaf;
using namespace bookstest;

namespace {

// Gives the report's text as laid out on the page, or empty text if the PDF cannot be written.
QString pdfText(platform::report::TReport &report, const QString &pdf)
{
    if (!report.ExportPdf(pdf))
        return QString();
    // For looking at the pages: CATALOG_SHOT_DIR keeps a copy of every PDF.
    const QString keep = qEnvironmentVariable("CATALOG_SHOT_DIR");
    if (!keep.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so an older copy is removed first.
        QFile::remove(keep + QLatin1Char('/') + QFileInfo(pdf).fileName());
        QFile::copy(pdf, keep + QLatin1Char('/') + QFileInfo(pdf).fileName());
    }
    QProcess p;
    // pdftotext with "-" writes to standard output. If the program is missing, the result is empty
    // and every text check below fails.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // -1 waits with no time limit.
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The catalogue's main window with the list filtered to one publisher and sorted by title, newest
// first, standing on the middle book.
struct ListWindow {
    // One catalogue per window. Its folder also holds the PDFs written by the tests.
    Catalogue c;
    ListWindow()
    {
        c.seed();
        // Book 7 is added next to the seeded books so that the publisher filter leaves three rows.
        c.exec({"insert into Books(ID, Title, MainAuthor, PublisherID, StateID, Volume) values"
                " (7, 'Анна Каренина', 'Толстой Л.Н.', 1, 2, '2')",
                "insert into Cr_Authors(ID, AuthorID, Type, Main) values (7, 1, '1', 1)"});
        leaf::RunForm(1, nullptr, nullptr);
        // The report templates come from the source tree.
        G().BReportPath = QStringLiteral(CATALOG_SOURCE_DIR "/data/reports/books");
        // The filter is set on the form before ReopenList, which reads it together with the given
        // ORDER BY.
        G().BooksForm->Filter.Publisher.CondText = QStringLiteral("Нау");
        const QString order = QStringLiteral("ORDER BY \"Title\" DESC");
        G().BooksForm->ReopenList(&order);
        // The tests below check that printing leaves the cursor on book 7.
        G().BDM->BookQuery->Locate(QStringLiteral("ID"), 7);
    }
};

} // namespace

class TestBookReports : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so each ListWindow starts from a new form.
    void cleanup() { leaf::DestroyForm(); }

    void captionsAnsweredByName_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption"); // empty: left to the report
        const int list = int(TBookReportKind::List), card = int(TBookReportKind::Card),
                  author = int(TBookReportKind::Author);
        QTest::newRow("list title") << list << "repoTitle" << "List of books";
        QTest::newRow("list pages") << list << "repoPages" << "Page";
        // Names are matched with exact case, so "repotitle" is left to the report.
        QTest::newRow("list: other letter case") << list << "repotitle" << "";
        // A name is only answered for its own kind of report.
        QTest::newRow("list: card's name") << list << "bookSerie" << "";
        QTest::newRow("list: picture") << list << "Picture1" << "";
        QTest::newRow("card label") << card << "Label" << "Book card";
        QTest::newRow("card: list's title") << card << "repoTitle" << "";
        QTest::newRow("author born") << author << "autBD" << "Born";
        QTest::newRow("author kind") << author << "bookType" << "Kind";
        QTest::newRow("author: field") << author << "Name" << "";
    }
    void captionsAnsweredByName()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        Catalogue c;
        kit::TLanguage lang(nullptr);
        lang.setLanguageFile(QStringLiteral(CATALOG_SOURCE_DIR "/data/english.lng"));
        const QVariant v = BookReportCaption(TBookReportKind(kind), name, lang);
        // An invalid QVariant means the report keeps its own text. A valid one must equal the
        // caption from english.lng.
        QCOMPARE(v.isValid(), !caption.isEmpty());
        if (v.isValid())
            QCOMPARE(v.toString(), caption);
    }

    void listInFilterAndOrder()
    {
        ListWindow w;
        TBDM *dm = G().BDM;
        QString text;
        bool detached = false;
        PrintBookList(G().BooksForm, *G().BooksForm->Language, [&](platform::report::TReport &report) {
            // While the report walks the list, tblBooks is cut off from its master, so moving the
            // list cursor does not drag the book table along.
            detached = dm->tblBooks->MasterSource() == nullptr;
            // Walking the rows for the report leaves the list where it was.
            text = pdfText(report, w.c.dir.filePath(QStringLiteral("list.pdf")));
            // The report has already walked every row here, and the cursor is back on book 7.
            QCOMPARE(dm->BookQuery->FieldValue(QStringLiteral("ID")).toInt(), 7);
        });
        QVERIFY(detached);
        // Printing asks the user nothing.
        QVERIFY(w.c.ui.requests.isEmpty());
        for (const char *s : {"List of books", "Author", "Title", "Volume", "State", "Page 1 / 1"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + "\n" + text));
        // The rows appear in the list's order, title descending: "Война и мир", then "Анна
        // Каренина", then "Anthology".
        const qsizetype war = text.indexOf(QStringLiteral("Война и мир")), anna = text.indexOf(QStringLiteral("Анна Каренина")),
                        anth = text.indexOf(QStringLiteral("Anthology"));
        QVERIFY2(war >= 0 && anna > war && anth > anna, qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Иванов"))); // the state of the second row
        // Books from other publishers, and the secret book, do not pass the list's filter.
        for (const char *s : {"Foundation", "Солярис", "At Swim-Two-Birds", "Secret book"})
            QVERIFY2(!text.contains(QString::fromUtf8(s)), s);
        // Afterwards: the same book, the book table following the list again.
        QCOMPARE(dm->BookQuery->FieldValue(QStringLiteral("ID")).toInt(), 7);
        // The master link is restored to dsQuery, and tblBooks follows book 7 again.
        QCOMPARE(dm->tblBooks->MasterSource(), dm->dsQuery);
        QCOMPARE(dm->tblBooks->FieldValue(QStringLiteral("ID")).toInt(), 7);
    }

    void exlibPicture_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("file"); // written into the program folder; empty: none
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("warned");
        // The setting is the file extension. With none set, no picture is loaded even though the
        // file exists.
        QTest::newRow("none set") << "" << "exlib.bmp" << false << false;
        QTest::newRow("bitmap, lower case") << ".bmp" << "exlib.bmp" << true << false;
        QTest::newRow("other kind still loaded") << ".png" << "exlib.png" << true << false;
        // A setting whose file is not there leads to a warning message and no picture.
        QTest::newRow("file missing") << ".bmp" << "" << false << true;
    }
    void exlibPicture()
    {
        QFETCH(QString, setting);
        QFETCH(QString, file);
        QFETCH(bool, picture);
        QFETCH(bool, warned);
        ListWindow w;
        if (!file.isEmpty()) {
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(Qt::red);
            // The picture is read from the program folder, as "exlib" plus the extension.
            QVERIFY(img.save(platform::joinPath(platform::programDir(), file)));
        }
        G().Settings.ExlibImageType = setting;
        bool found = false;
        PrintBookList(G().BooksForm, *G().BooksForm->Language, [&](platform::report::TReport &report) {
            // The picture is only searched for after PrepareReport has built the pages.
            QVERIFY(report.PrepareReport());
            for (const auto &item : report.Pages().first().items)
                if (item.kind == platform::report::TemplateObject::Picture && !item.image.isNull())
                    found = true;
        });
        QCOMPARE(found, picture);
        QCOMPARE(!w.c.ui.messages().isEmpty(), warned);
    }

    void authorAndSerieReports()
    {
        ListWindow w;
        // A literary series three levels deep, a work on every level, one in an unrelated series.
        w.c.exec({"insert into Series(ID, SeriesName, Literary, ParentID) values (10, 'Saga', 1, null),"
                  " (11, 'Saga second', 1, 10), (12, 'Saga third', 1, 11), (13, 'Other', 1, null)",
                  "insert into Cont_Unit(ID, Name, LiterarySerie, SeriePos, \"Year\", TypeID) values"
                  " (10, 'Top work', 10, 1, '1950', null), (11, 'Middle work', 11, 1, '1951', null),"
                  " (12, 'Deep work', 12, 2, '1952', null), (13, 'Unrelated work', 13, 1, '1953', null)",
                  "insert into Cr_Authors(ID, AuthorID, Type, Main) values (10, 3, '2', 1), (12, 3, '2', 1)"});
        kit::TLanguage &lang = *G().BooksForm->Language;
        {
            platform::report::TReport report;
            // Report 10 sits at the top of the chain 10 > 11 > 12. Its works are gathered from
            // every level below it, and series 13 is left out.
            const TReportRows rows = PrepareSerieReport(report, 10, lang, nullptr);
            QCOMPARE(rows.size(), size_t(2));
            const QString text = pdfText(report, w.c.dir.filePath(QStringLiteral("serie.pdf")));
            for (const char *s : {"Series", "Saga", "Top work", "Middle work", "Deep work", "Asimov I.", "Works: 3", "Page 1"})
                QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + "\n" + text));
            QVERIFY(!text.contains(QStringLiteral("Unrelated")));
            // The footer counts works ("Works: 3"), not books.
            QVERIFY2(!text.contains(QStringLiteral("Books:")), qPrintable(text)); // it counts works
            // From the middle level only what lies below.
            QCOMPARE(w.c.column(QString(LiterarySerieWorksSql()).replace(QLatin1Char('?'), QStringLiteral("11"))).size(), 2);
        }
        {
            platform::report::TReport report;
            QImage photo(10, 12, QImage::Format_RGB32);
            photo.fill(Qt::blue);
            // Author 3 is linked to works 10 and 12 only, so "Middle work" must not appear. The
            // photo must end up as a picture on the first page.
            const TReportRows rows = PrepareAuthorReport(report, 3, photo, lang, nullptr);
            QCOMPARE(rows.size(), size_t(2));
            const QString text = pdfText(report, w.c.dir.filePath(QStringLiteral("author.pdf")));
            for (const char *s : {"Author:", "Isaac Asimov", "Bibliography", "Born", "Title", "Kind", "Year", "Books",
                                  "Foundation", "Top work", "Deep work", "Saga third"})
                QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + "\n" + text));
            QVERIFY(!text.contains(QStringLiteral("Middle work")));
            bool picture = false;
            for (const auto &item : report.Pages().first().items)
                picture = picture || (item.kind == platform::report::TemplateObject::Picture && !item.image.isNull());
            QVERIFY(picture);
        }
        // Authors that have only a short name (made from a name box or by a converter) are named by it.
        w.c.exec({"insert into Authors(ID, ShortName, FullName) values (5, 'Новиков Д.', null), (6, 'Орлов В.', '  ')",
                  "insert into Cr_Authors(ID, AuthorID, Type, Main) values (11, 5, '2', 1), (11, 6, '2', 1)"});
        // Author 5 has no full name and author 6 has only blanks. Both must be named by their
        // short name, and both are linked to work 11.
        for (const auto &[id, name] : {std::pair{5, "Новиков Д."}, std::pair{6, "Орлов В."}}) {
            platform::report::TReport report;
            const TReportRows rows = PrepareAuthorReport(report, id, QImage(), lang, nullptr);
            QCOMPARE(rows.size(), size_t(2));
            const QString text = pdfText(report, w.c.dir.filePath(QStringLiteral("short%1.pdf").arg(id)));
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Author:\\s+") + QString::fromUtf8(name))),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Middle work")), qPrintable(text));
        }
        // Missing templates are reported by name.
        G().BReportPath = w.c.dir.filePath(QStringLiteral("nowhere"));
        platform::report::TReport a, b;
        // Without a template a report gives no rows. A form is passed here as the parent for the
        // message.
        QVERIFY(PrepareAuthorReport(a, 3, QImage(), lang, G().BooksForm).empty());
        QVERIFY(PrepareSerieReport(b, 10, lang, G().BooksForm).empty());
        const QStringList msgs = w.c.ui.messages();
        // Exactly one message for each missing template, in call order, so the earlier reports
        // produced none.
        QCOMPARE(msgs.size(), 2);
        QVERIFY(msgs[0].contains(QStringLiteral("author.frf")) && msgs[1].contains(QStringLiteral("litserie.frf")));
    }

    void missingTemplateSaysSo()
    {
        ListWindow w;
        G().BReportPath = w.c.dir.filePath(QStringLiteral("nowhere"));
        bool shown = false;
        // The callback that shows the report is never reached when the list template is missing.
        PrintBookList(G().BooksForm, *G().BooksForm->Language, [&](platform::report::TReport &) { shown = true; });
        QVERIFY(!shown);
        const QStringList msgs = w.c.ui.messages();
        QCOMPARE(msgs.size(), 1);
        // The message names the template and says it was not found.
        QVERIFY2(msgs.first().contains(QStringLiteral("pln_leaf.frf")) && msgs.first().contains(QStringLiteral("not found")),
                 qPrintable(msgs.first()));
        // Even after the failure the cursor stays on book 7, and tblBooks is linked to the list
        // again.
        QCOMPARE(G().BDM->BookQuery->FieldValue(QStringLiteral("ID")).toInt(), 7);
        QCOMPARE(G().BDM->tblBooks->MasterSource(), G().BDM->dsQuery);
    }
};

QTEST_MAIN(TestBookReports)
#include "test_book_reports.moc"
