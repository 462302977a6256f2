/*
 * Exercises TReport end to end. A template is loaded from a .frf file or from XML bytes. Row
 * sources are bound to its dataset names with SetDataSet, or supplied per master row with
 * SetDetailSource, and variables come from OnGetValue. PrepareReport then lays out pages, which
 * are checked through Pages, PlainText, Warnings or an export. PDF output is read back with the
 * poppler tools pdftotext and pdfimages, and the other formats are read as UTF-8 files.
 * initTestCase installs a scripted UI service that records messages, and skips the whole suite
 * when pdftotext is missing.
 */
#include "platform/core/UiService.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/report/DataSetRowSource.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform::report;

namespace {

// CATALOG_SOURCE_DIR is a string macro pasted in front of the path, so the sample template is read
// from the source tree.
const QString kSample = QStringLiteral(CATALOG_SOURCE_DIR "/data/reports/sample.frf");

// Books in the list's current order: the titles carry their position so order is visible.
TListRowSource books(int count)
{
    // Row i holds ID i, a title padded to three digits and an author letter from 'A' + i % 26. For
    // example, i = 7 gives "Book 007" and "Author H", and i = 26 wraps to "Author A".
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{i, QStringLiteral("Book %1").arg(i, 3, 10, QLatin1Char('0')),
                             QStringLiteral("Author %1").arg(char('A' + i % 26))};
    return TListRowSource({QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("Author")}, rows);
}

QVariant captions(const QString &name)
{
    // Supplies the template's caption variables by name. Any other name gives a null QVariant.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("repoTitle"), QStringLiteral("List of books")},
        {QStringLiteral("bookTitle"), QStringLiteral("Title")},
        {QStringLiteral("bookAuthor"), QStringLiteral("Author")},
        {QStringLiteral("repoPages"), QStringLiteral("Page")},
        {QStringLiteral("repoTotal"), QStringLiteral("Books in the list:")}};
    auto it = texts.find(name);
    return it == texts.end() ? QVariant() : QVariant(*it);
}

// With layout set, pdftotext keeps the columns of a line together, which the row regexes depend
// on. The "-" argument sends the text to standard output, and pages are separated by form feeds.
QString pdfText(const QString &pdf, bool layout = true)
{
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << pdf << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    // The wait is capped at 30 seconds. Whatever reached stdout is returned, which is empty if the
    // tool failed.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An unreadable file gives an empty string, so the content checks fail instead of crashing.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pdfRowsInOrderWithVariablesAndPageNumbers();
    void detailBandsAndCounts();
    void pictureObject();
    void missingTemplate();
    void missingPictureFile();
    void badTemplates_data();
    void badTemplates();
    void exports_data();
    void exports();
    void hiddenPageAndStretch();
    void growingTextPushesWhatIsBelow();
    void datasetInItsOrderAndFilter();

private:
    // The scripted UI service collects message requests so tests can inspect them; initTestCase
    // registers it.
    platform::ScriptedUiService m_ui;
    // One temporary folder holds every exported file and is removed with the test object.
    QTemporaryDir m_dir;
};

void TestReport::initTestCase()
{
    // Registered before any test runs, so preview errors reach m_ui rather than a real dialog.
    platform::setUi(&m_ui);
    QVERIFY(m_dir.isValid());
    // QSKIP in initTestCase skips every test in the class, not only this one.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

void TestReport::pdfRowsInOrderWithVariablesAndPageNumbers()
{
    TReport report;
    QVERIFY2(report.LoadFromFile(kSample), qPrintable(report.ErrorString()));
    TListRowSource rows = books(100);
    // "frDBDataSet1" is the data band's dataset name in the sample template. The row source must
    // stay alive until export has finished.
    report.SetDataSet(QStringLiteral("frDBDataSet1"), &rows);
    // The template's title, header and summary captions come from this function.
    report.OnGetValue = captions;
    QVERIFY(report.PrepareReport());
    const int pages = int(report.Pages().size());
    // A hundred rows must need at least three pages, otherwise the page header and page number
    // checks would be trivial.
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

    const QString pdf = m_dir.filePath(QStringLiteral("list.pdf"));
    QVERIFY2(report.ExportPdf(pdf), qPrintable(report.ErrorString()));
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("List of books")));
    QCOMPARE(text.count(QStringLiteral("List of books")), 1); // the title only on the first page
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("Title\\s+Author"))), pages); // header on every page
    // The summary prints the total row count.
    QVERIFY(text.contains(QStringLiteral("Books in the list: 100")));
    // Each page footer must read "Page p / total", for example "Page 2 / 3".
    for (int p = 1; p <= pages; ++p)
        QVERIFY2(text.contains(QStringLiteral("Page %1 / %2").arg(p).arg(pages)), qPrintable(QString::number(p)));
    // Every row once, in the source's order, each with its line number.
    qsizetype last = -1;
    // Each row must appear as its line number, padded title and author on one line; for example, i
    // = 7 matches "7 Book 007 Author". The \b stops 7 from matching inside 17, and each match must
    // start after the previous one, which proves the order.
    for (int i = 1; i <= 100; ++i) {
        const QRegularExpression row(QStringLiteral("\\b%1\\s+Book %2\\s+Author").arg(i).arg(i, 3, 10, QLatin1Char('0')));
        const QRegularExpressionMatch m = row.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(QString::number(i)));
        QVERIFY2(m.capturedStart() > last, qPrintable(QString::number(i)));
        last = m.capturedStart();
    }
    // Page numbers follow the rows: the last row is on the last page.
    const QStringList byPage = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // SkipEmptyParts drops the empty piece after the final form feed, so there is at least one
    // piece per page.
    QVERIFY(byPage.size() >= pages);
    // "Book 100" must be on the last page and not on the first.
    QVERIFY(byPage.at(pages - 1).contains(QStringLiteral("Book 100")));
    QVERIFY(!byPage.at(0).contains(QStringLiteral("Book 100")));
}

void TestReport::detailBandsAndCounts()
{
    // [list."Number"] and [list.Number] both name a master field. [Name] resolves in each band's
    // own dataset, [FilmGenres] comes from OnGetValue, and "[[" prints a literal bracket.
    const QByteArray xml = R"(<report><page>
      <band type="masterdata" name="Cassettes" dataset="list" height="6">
        <text x="0" y="0" width="100" height="5">Cassette [list."Number"] [Name]</text>
      </band>
      <band type="detaildata" name="Films" dataset="films" height="5">
        <text x="10" y="0" width="100" height="5">film [Name] of [list.Number] ([FilmGenres])</text>
      </band>
      <band type="summary" height="6"><text x="0" y="0" width="100" height="5">[COUNT(Cassettes)] cassettes, [COUNT(Films)] films [[ok]</text></band>
    </page></report>)";
    TReport report;
    QVERIFY2(report.LoadFromData(xml), qPrintable(report.ErrorString()));
    TListRowSource list({QStringLiteral("Number"), QStringLiteral("Name")},
                        {{1, QStringLiteral("First")}, {2, QStringLiteral("Second")}, {3, QStringLiteral("Empty")}});
    report.SetDataSet(QStringLiteral("list"), &list);
    int calls = 0;
    // The factory is called once per master row with that row's values. Row n gets n films, except
    // 3, which gets none, giving 1 + 2 + 0 = 3 films.
    report.SetDetailSource(QStringLiteral("films"), [&calls](const TRowSource &master) {
        ++calls;
        const int n = master.Value(QStringLiteral("Number")).toInt();
        QList<QVariantList> rows;
        for (int i = 0; i < (n == 3 ? 0 : n); ++i)
            rows << QVariantList{QStringLiteral("F%1.%2").arg(n).arg(i + 1)};
        return std::make_unique<TListRowSource>(QStringList{QStringLiteral("Name")}, rows);
    });
    // Only FilmGenres is known; every other name gives a null QVariant.
    report.OnGetValue = [](const QString &name) -> QVariant {
        return name == QLatin1String("FilmGenres") ? QVariant(QStringLiteral("drama")) : QVariant();
    };
    QVERIFY(report.PrepareReport());
    // One call for each of the three cassettes, including the one without films.
    QCOMPARE(calls, 3);
    const QStringList lines = report.PlainText().split(QLatin1Char('\n'));
    QStringList trimmed;
    for (const QString &l : lines)
        trimmed << l.simplified();
    // "Cassette 3 Empty" prints even with no detail rows, and the counts cover all bands: 3
    // cassettes and 3 films.
    QCOMPARE(trimmed, (QStringList{QStringLiteral("Cassette 1 First"), QStringLiteral("film F1.1 of 1 (drama)"),
                                   QStringLiteral("Cassette 2 Second"), QStringLiteral("film F2.1 of 2 (drama)"),
                                   QStringLiteral("film F2.2 of 2 (drama)"), QStringLiteral("Cassette 3 Empty"),
                                   QStringLiteral("3 cassettes, 3 films [ok]")}));
}

void TestReport::pictureObject()
{
    // A plain red 64 by 32 image, so both size and pixel colour can be checked after layout.
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    const QString png = m_dir.filePath(QStringLiteral("exlib.png"));
    QVERIFY(img.save(png));

    TReport report;
    QVERIFY(report.LoadFromFile(kSample));
    // Object names are matched regardless of case.
    QVERIFY(report.HasObject(QStringLiteral("Picture1")));
    QVERIFY(report.HasObject(QStringLiteral("PICTURE1")));
    QVERIFY(!report.SetPicture(QStringLiteral("Picture2"), img)); // no such object
    // QVERIFY2 shows ErrorString if the file cannot be loaded.
    QVERIFY2(report.SetPictureFile(QStringLiteral("Picture1"), png), qPrintable(report.ErrorString()));
    TListRowSource rows = books(3);
    report.SetDataSet(QStringLiteral("frDBDataSet1"), &rows);
    QVERIFY(report.PrepareReport());
    // Keeps the last Picture item placed on the first page.
    const PlacedItem *pic = nullptr;
    for (const PlacedItem &it : report.Pages().first().items)
        if (it.kind == TemplateObject::Picture)
            pic = &it;
    QVERIFY(pic);
    // The placed image keeps its own pixel size and colour.
    QCOMPARE(pic->image.size(), QSize(64, 32));
    QCOMPARE(pic->image.pixelColor(5, 5), QColor(200, 30, 30));

    const QString pdf = m_dir.filePath(QStringLiteral("picture.pdf"));
    QVERIFY(report.ExportPdf(pdf));
    QProcess p;
    // pdfimages -list prints one line per embedded image with its width and height, so "64 32"
    // shows the picture reached the PDF.
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY(p.waitForFinished(30000));
    const QString list = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(list.contains(QRegularExpression(QStringLiteral("\\b64\\s+32\\b"))), qPrintable(list));

    // A picture kept in a blob field of the band's dataset.
    const QByteArray xml = R"(<report><page><band type="masterdata" dataset="people" height="30">
        <picture name="Photo" x="0" y="0" width="20" height="20" field="Image"/></band></page></report>)";
    // The image is encoded as PNG into a byte array, giving the blob field's content.
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    TReport blob;
    QVERIFY(blob.LoadFromData(xml));
    // One row carries the PNG bytes and one a null value.
    TListRowSource people({QStringLiteral("Image")}, {{bytes}, {QVariant()}});
    blob.SetDataSet(QStringLiteral("people"), &people);
    QVERIFY(blob.PrepareReport());
    const auto &items = blob.Pages().first().items;
    // One picture per row. The null blob still gives a placed item, but its image is null.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).image.size(), QSize(64, 32));
    QVERIFY(items.at(1).image.isNull());
}

void TestReport::missingTemplate()
{
    // The file is in the temporary folder but was never written.
    const QString path = m_dir.filePath(QStringLiteral("reports/books/pln_leaf.frf"));
    TReport report;
    QVERIFY(!report.LoadFromFile(path));
    QVERIFY(report.ErrorString().contains(QStringLiteral("pln_leaf.frf")));
    // A failed load leaves nothing loaded, so PrepareReport fails and there are no pages.
    QVERIFY(!report.IsLoaded());
    QVERIFY(!report.PrepareReport());
    QVERIFY(report.Pages().isEmpty());

    // The preview shows the message instead of an empty window.
    m_ui.requests.clear();
    // The %1 in the message text is replaced by the template path, as the prefix check shows.
    report.texts.templateMissing = QStringLiteral("No template: %1");
    QVERIFY(!report.LoadFromFile(path));
    // With no template, ShowPreview returns false and reports one error message through the UI
    // service.
    QVERIFY(!report.ShowPreview(nullptr));
    QCOMPARE(m_ui.messages().size(), 1);
    QVERIFY(m_ui.messages().first().startsWith(QStringLiteral("No template: ")));
    QCOMPARE(m_ui.requests.first().icon, platform::MsgIcon::Error);

    // A loaded template, then a failed load: nothing of the old one is left.
    QVERIFY(report.LoadFromFile(kSample));
    // The failed load after a good one clears the old template, so PrepareReport fails again.
    QVERIFY(!report.LoadFromFile(path));
    QVERIFY(!report.PrepareReport());
}

void TestReport::missingPictureFile()
{
    TReport report;
    QVERIFY(report.LoadFromFile(kSample));
    // A missing picture file fails at once, and the error names the file.
    QVERIFY(!report.SetPictureFile(QStringLiteral("Picture1"), m_dir.filePath(QStringLiteral("exlib.bmp"))));
    QVERIFY(report.ErrorString().contains(QStringLiteral("exlib.bmp")));

    // A template picture whose file is gone: a warning, and the pages are still there.
    const QByteArray xml = R"(<report><page><band type="title" height="30">
        <picture name="Logo" x="0" y="0" width="20" height="20" file="logo.png"/>
        <text x="0" y="22" width="50" height="5">Still printed</text></band></page></report>)";
    // The second argument gives the template's own path, so the relative file "logo.png" is looked
    // for next to t.frf, where it does not exist.
    QVERIFY(report.LoadFromData(xml, m_dir.filePath(QStringLiteral("t.frf"))));
    QVERIFY(report.PrepareReport());
    // The missing file gives exactly one warning rather than an error, and the rest of the band
    // still prints.
    QCOMPARE(report.Warnings().size(), 1);
    QVERIFY(report.Warnings().first().contains(QStringLiteral("logo.png")));
    QVERIFY(report.PlainText().contains(QStringLiteral("Still printed")));
}

void TestReport::badTemplates_data()
{
    // Each row is template bytes and a fragment the error must contain. "line" marks XML parse
    // errors, which report a position.
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error");
    QTest::newRow("not xml") << QByteArray("[Report]\nVersion=2\n") << QStringLiteral("line");
    QTest::newRow("old binary template") << QByteArray("\x17\x00\x01\x02frf", 7) << QStringLiteral("line");
    QTest::newRow("other root") << QByteArray("<html><page/></html>") << QStringLiteral("not a report template");
    QTest::newRow("no page") << QByteArray("<report></report>") << QStringLiteral("no page");
    // Unsupported band types and elements are named in the error.
    QTest::newRow("band type") << QByteArray("<report><page><band type=\"script\"/></page></report>") << QStringLiteral("script");
    QTest::newRow("data band without dataset") << QByteArray("<report><page><band type=\"masterdata\"/></page></report>") << QStringLiteral("dataset");
    QTest::newRow("unknown element") << QByteArray("<report><page><band type=\"title\"><query sql=\"delete from x\"/></band></page></report>") << QStringLiteral("query");
    // An unclosed element is a parse error too.
    QTest::newRow("truncated") << QByteArray("<report><page><band type=\"title\">") << QStringLiteral("line");
}

void TestReport::badTemplates()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    TReport report;
    // The name passed with the data must appear in the error message.
    QVERIFY(!report.LoadFromData(xml, QStringLiteral("bad.frf")));
    QVERIFY2(report.ErrorString().contains(error), qPrintable(report.ErrorString()));
    QVERIFY(report.ErrorString().contains(QStringLiteral("bad.frf")));
    QVERIFY(!report.PrepareReport());
}

void TestReport::exports_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Each row gives a file name, whose suffix picks the format, and a fragment of the second row
    // as that format writes it. For example, the CSV separator ';' forces quotes around "Author;
    // C".
    QTest::newRow("text") << QStringLiteral("list.txt") << QStringLiteral("Book 002");
    QTest::newRow("csv") << QStringLiteral("list.csv") << QStringLiteral("2;Book 002;\"Author; C\"");
    QTest::newRow("html") << QStringLiteral("list.htm") << QStringLiteral("<td>Book 002</td><td>Author; C &amp; co</td>");
    QTest::newRow("rtf") << QStringLiteral("list.rtf") << QStringLiteral("Book 002\\tab Author; C}");
}

void TestReport::exports()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    TReport report;
    QVERIFY(report.LoadFromFile(kSample));
    // Only the HTML row gets "& co", to check that & is written as &amp;.
    TListRowSource rows({QStringLiteral("Title"), QStringLiteral("Author")},
                        {{QStringLiteral("Book 001"), QStringLiteral("Author B")},
                         {QStringLiteral("Book 002"), name.endsWith(QLatin1String(".htm")) ? QStringLiteral("Author; C & co") : QStringLiteral("Author; C")},
                         {QStringLiteral("Книга 003"), QStringLiteral("Автор")}});
    report.SetDataSet(QStringLiteral("frDBDataSet1"), &rows);
    report.OnGetValue = captions;
    const QString path = m_dir.filePath(name);
    // ExportByExtension chooses the writer from the suffix of the path.
    QVERIFY2(report.ExportByExtension(path), qPrintable(report.ErrorString()));
    QString text = fileText(path);
    if (name.endsWith(QLatin1String(".rtf"))) {
        QVERIFY(text.startsWith(QStringLiteral("{\\rtf1")));
        QVERIFY(text.contains(QStringLiteral("\\u1050?"))); // Cyrillic kept as Unicode
    } else {
        QVERIFY(text.contains(QStringLiteral("Книга 003")));
    }
    QVERIFY2(text.contains(expected), qPrintable(text));
    // Rows are written in the source's order.
    QVERIFY(text.indexOf(QStringLiteral("Book 001")) < text.indexOf(QStringLiteral("Book 002")));
    // The title caption from captions appears in every format.
    QVERIFY(text.contains(QStringLiteral("List of books")));

    // A folder that cannot be written gives an error, not a success.
    QVERIFY(!report.ExportByExtension(m_dir.filePath(QStringLiteral("no/such/folder/") + name)));
    // The failed export leaves an error message.
    QVERIFY(!report.ErrorString().isEmpty());
}

void TestReport::hiddenPageAndStretch()
{
    // Two pages. The second is A5 landscape with a stretching data band whose 30-wide text wraps.
    const QByteArray xml = R"(<report>
      <page name="WithCovers"><band type="title" height="5"><text x="0" y="0" width="80" height="5">first form</text></band></page>
      <page name="WithoutCovers" size="A5" orientation="landscape">
        <band type="masterdata" dataset="d" height="5" stretch="1">
          <text x="0" y="0" width="30" height="5" wrap="1">[Text]</text>
        </band>
      </page></report>)";
    TReport report;
    QVERIFY(report.LoadFromData(xml));
    QCOMPARE(report.PageNames(), (QStringList{QStringLiteral("WithCovers"), QStringLiteral("WithoutCovers")}));
    TListRowSource d({QStringLiteral("Text")}, {{QStringLiteral("short")},
                                                 {QStringLiteral("a much longer text that has to wrap over several lines of the narrow box")},
                                                 {QStringLiteral("after")}});
    report.SetDataSet(QStringLiteral("d"), &d);
    // Pages are hidden by name regardless of case; only WithoutCovers is prepared.
    report.SetPageVisible(QStringLiteral("withcovers"), false);
    QVERIFY(report.PrepareReport());
    // Three rows fit on the one prepared page, one text item each.
    QCOMPARE(report.Pages().size(), 1);
    const PreparedPage &page = report.Pages().first();
    QVERIFY(page.size.width() > page.size.height()); // landscape A5
    QCOMPARE(page.items.size(), 3);
    QVERIFY(!report.PlainText().contains(QStringLiteral("first form")));
    // Items 1 and 2 are the long text and the row after it.
    const double longTop = page.items.at(1).rect.top();
    const double afterTop = page.items.at(2).rect.top();
    QVERIFY2(afterTop - longTop > 10, qPrintable(QString::number(afterTop - longTop))); // the band grew
    QVERIFY(page.items.at(0).rect.height() < 6); // one line stays about its design height
}

// A wrapped text that grows moves what starts below it (the genre line under a long title, and
// a caption beside that line), and the band grows with it; what is beside the text stays.
void TestReport::growingTextPushesWhatIsBelow()
{
    // Title and year share the top line. The caption and genres sit on the line below, with the
    // caption left of the title's columns and the genres under them.
    const QByteArray xml = R"(<report><page name="P">
        <band type="masterdata" dataset="d" height="10" stretch="1">
          <text x="20" y="0" width="30" height="5" wrap="1">[Text]</text>
          <text x="60" y="0" width="20" height="5">year</text>
          <text x="0" y="5" width="18" height="5">caption</text>
          <text x="20" y="5" width="80" height="5">genres</text>
        </band>
      </page></report>)";
    TReport report;
    QVERIFY(report.LoadFromData(xml));
    TListRowSource d({QStringLiteral("Text")}, {{QStringLiteral("a much longer text that has to wrap over several lines of the box")},
                                                 {QStringLiteral("short")}});
    report.SetDataSet(QStringLiteral("d"), &d);
    QVERIFY(report.PrepareReport());
    const QList<PlacedItem> &items = report.Pages().first().items;
    // Two rows of four texts give eight items, in template order row by row: items 0 to 3 for the
    // long title, items 4 to 7 for the short one.
    QCOMPARE(items.size(), 8);
    const QRectF title = items.at(0).rect, year = items.at(1).rect, caption = items.at(2).rect, genres = items.at(3).rect;
    // The year is beside the title, not below it, so it stays at the top.
    QCOMPARE(year.top(), title.top());
    // The genres start under the title's columns, so the title's extra lines push them down by
    // more than 10.
    QVERIFY2(genres.top() - title.top() > 10, qPrintable(QString::number(genres.top() - title.top())));
    // The caption is not under the title but shares the genre line, so it moves with it.
    QCOMPARE(caption.top(), genres.top());
    // The title's lines end above the genre line.
    QVERIFY(genres.top() >= title.top() + 5);
    // The next row starts below the moved genre line; a short title moves nothing.
    const QRectF next = items.at(4).rect, nextGenres = items.at(7).rect;
    // The second row starts below the moved genre line, with 1e-6 allowed for floating rounding.
    QVERIFY(next.top() >= genres.bottom() - 1e-6);
    // With a short title, the genres keep their designed offset of 5.
    QCOMPARE(nextGenres.top() - next.top(), 5.0);
}

void TestReport::datasetInItsOrderAndFilter()
{
    platform::db::TSession session;
    // True lets OpenFile create the new database file in the temporary folder.
    session.OpenFile(m_dir.filePath(QStringLiteral("books.db")), true);
    session.ExecSQL(QStringLiteral("CREATE TABLE \"Books\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Title\" TEXT, \"Year\" INTEGER, \"Author\" TEXT)"));
    const QStringList titles = {"Anna", "Borodino", "Cossacks", "Dubrovsky", "Eugene", "Fathers"};
    // Years run from 1830 for Anna up to 1880 for Fathers in steps of 10. IDs start at 1, so
    // Dubrovsky is 4 and Fathers is 6.
    for (int i = 0; i < titles.size(); ++i)
        session.ExecSQL(QStringLiteral("INSERT INTO \"Books\" (\"Title\", \"Year\", \"Author\") VALUES (?, ?, ?)"),
                        {titles.at(i), 1830 + i * 10, QStringLiteral("Writer %1").arg(i)});
    platform::db::TQuery query(&session);
    query.SQL.Add(QStringLiteral("SELECT * FROM \"Books\" ORDER BY \"Year\" DESC"));
    query.Open();
    // The filter keeps 1850 to 1880, which in DESC order is Fathers, Eugene, Dubrovsky, Cossacks.
    query.Filter = QStringLiteral("Year >= 1850");
    query.Filtered = true;
    query.Locate(QStringLiteral("Title"), QStringLiteral("Dubrovsky"));
    // The position before the report runs, so it can be compared afterwards.
    const int recNo = query.RecNo();

    TReport report;
    QVERIFY(report.LoadFromFile(kSample));
    // The row source walks the query with its current sort and filter.
    TDataSetRowSource rows(&query);
    report.SetDataSet(QStringLiteral("frDBDataSet1"), &rows);
    report.OnGetValue = captions;
    QVERIFY(report.PrepareReport());
    const QString pdf = m_dir.filePath(QStringLiteral("query.pdf"));
    QVERIFY(report.ExportPdf(pdf));
    const QString text = pdfText(pdf);
    // Line numbers 1 to 4 follow the filtered order; "Writer 5" is Fathers' author.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("1\\s+Fathers\\s+Writer 5.*\\n.*2\\s+Eugene.*\\n.*3\\s+Dubrovsky.*\\n.*4\\s+Cossacks"))), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Borodino")));
    QVERIFY(!text.contains(QStringLiteral("Anna")));
    QVERIFY(text.contains(QStringLiteral("Books in the list: 4")));
    // The list itself did not move.
    QCOMPARE(query.RecNo(), recNo);
    // The current record is still Dubrovsky after the report has walked the query.
    QCOMPARE(query.FieldByName(QStringLiteral("Title"))->getAsString(), QStringLiteral("Dubrovsky"));

    // Details from a SELECT the program names, run per master row with its parameters.
    session.ExecSQL(QStringLiteral("CREATE TABLE \"Works\" (\"BookID\" INTEGER, \"Name\" TEXT)"));
    // Rows for book 4 (Dubrovsky) and book 6 (Fathers); the other books get none.
    session.ExecSQL(QStringLiteral("INSERT INTO \"Works\" VALUES (4, 'Chapter A'), (4, 'Chapter B'), (6, 'Epilogue')"));
    const QByteArray xml = R"(<report><page>
      <band type="masterdata" dataset="list" height="6"><text x="0" y="0" width="80" height="5">[list.Title]</text></band>
      <band type="detaildata" dataset="works" height="5"><text x="10" y="0" width="80" height="5">- [Name]</text></band>
      </page></report>)";
    TReport withWorks;
    QVERIFY(withWorks.LoadFromData(xml));
    withWorks.SetDataSet(QStringLiteral("list"), &rows);
    // SelectDetail runs the SELECT once per master row, binding :ID from that row's ID field.
    withWorks.SetDetailSource(QStringLiteral("works"),
                              SelectDetail(&session, QStringLiteral("SELECT \"Name\" FROM \"Works\" WHERE \"BookID\" = :ID ORDER BY \"Name\"")));
    QVERIFY(withWorks.PrepareReport());
    QStringList lines;
    for (const QString &l : withWorks.PlainText().split(QLatin1Char('\n')))
        lines << l.simplified();
    // Details follow their master row in Name order, and books without works print no detail
    // lines.
    QCOMPARE(lines, (QStringList{"Fathers", "- Epilogue", "Eugene", "Dubrovsky", "- Chapter A", "- Chapter B", "Cossacks"}));
    // SelectDetail throws when it is created for anything but a single SELECT, including a second
    // statement after a semicolon.
    QVERIFY_THROWS_EXCEPTION(platform::db::EDatabaseError, SelectDetail(&session, QStringLiteral("DELETE FROM \"Works\"")));
    QVERIFY_THROWS_EXCEPTION(platform::db::EDatabaseError,
                             SelectDetail(&session, QStringLiteral("SELECT 1; DROP TABLE \"Works\"")));
    SelectDetail(&session, QStringLiteral("SELECT ';' AS \"x\";")); // a quoted semicolon is text
}

// QTEST_MAIN creates a QApplication, which the image and PDF code runs under.
QTEST_MAIN(TestReport)
#include "test_report.moc"
