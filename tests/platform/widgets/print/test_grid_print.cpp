/*
 * Checks that TPrintDBGrid turns a data-bound TDBGrid into a PDF file, using the Books fixture as
 * the data source. PrintToPdf returns the number of pages it wrote, and the test uses that count
 * to check that the footer and the column header repeat on every page. The SelectionOnly flag
 * limits the output to the rows selected in the grid. The page text is read back with pdftotext
 * when that tool is found on the PATH, and otherwise that part is skipped.
 */
#include "tests/platform/widgets/WidgetsFixture.h"

#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridPrint.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace platform::widgets;

class TestGridPrint : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so every test starts with a freshly installed scripted UI
    // service.
    void init() { wtest::installUi(ui); }

    // Without a printer the grid prints to PDF: title, footer and Cyrillic cells on the pages.
    void printToPdf()
    {
        wtest::Books db;
        // 150 extra rows force the output onto several pages, and the Cyrillic text and the
        // ampersand test how cell text is encoded in the PDF.
        for (int i = 0; i < 150; ++i)
            db.session->ExecSQL(QStringLiteral("INSERT INTO books (Title, Author) VALUES (?, ?)"),
                                {QStringLiteral("Книга %1").arg(i), QStringLiteral("Автор & сын")});
        // Without a refresh the dataset would not show the rows just inserted through the session.
        db.books->Refresh();
        TDBGrid grid;
        grid.SetDataSource(&db.dsBooks);
        TPrintDBGrid print;
        print.DBGrid = &grid;
        print.Title = QStringLiteral("Список книг");
        print.PageFooterText = QStringLiteral("Каталог");
        const QString dir = QStringLiteral(CATALOG_BUILD_DIR "/test-artifacts/print");
        QDir().mkpath(dir);
        const QString file = dir + QStringLiteral("/books.pdf");
        const int pages = print.PrintToPdf(file);
        // The page count is only checked loosely, because the exact number depends on the page
        // size and row height.
        QVERIFY(pages >= 3);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A valid PDF file starts with the "%PDF-" header.
        QVERIFY(f.read(5) == "%PDF-");

        // Only the selection.
        grid.SelectRow(0);
        grid.SelectRow(2);
        // Rows 0 and 2 fit on one page, so a selection-only print must give exactly one page.
        print.SelectionOnly = true;
        QCOMPARE(print.PrintToPdf(dir + QStringLiteral("/selection.pdf")), 1);

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // QSKIP ends the test here as skipped, not failed, so the PDF checks above still count.
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed: the text of the pages is not checked");
        QProcess proc;
        proc.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
        // Waits up to 60 seconds for the external process to finish.
        QVERIFY(proc.waitForFinished(60000));
        const QString text = QString::fromUtf8(proc.readAllStandardOutput());
        QVERIFY(text.contains(QStringLiteral("Список книг")));
        // The footer must appear once per page, so its count equals the page count returned by
        // PrintToPdf.
        QCOMPARE(text.count(QStringLiteral("Каталог")), pages);
        // This row comes from the fixture's own data, not from the rows inserted above.
        QVERIFY(text.contains(QStringLiteral("Война и мир")));
        QVERIFY(text.contains(QStringLiteral("Книга 149")));
        QCOMPARE(text.count(QStringLiteral("Title")), pages); // titles on every page
    }

    void noGridIsAnError()
    {
        TPrintDBGrid print;
        QTemporaryDir dir;
        // Printing with no DBGrid set must throw std::runtime_error rather than write an empty
        // file.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, print.PrintToPdf(dir.filePath(QStringLiteral("x.pdf"))));
    }

private:
    platform::ScriptedUiService ui;
};

// QTEST_MAIN creates the application object that the widgets need, then runs every private slot as
// a test.
QTEST_MAIN(TestGridPrint)
#include "test_grid_print.moc"
