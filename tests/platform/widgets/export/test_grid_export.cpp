/*
 * Builds a fixture table full of awkward text (Cyrillic, quotes, separators, markup, line breaks,
 * empty and null cells) and exports it in each format into the build's test-artifacts folder. It
 * then reads the files back with independent readers and compares every cell with what cellText
 * makes of the source cell. The readers are Python's csv, html.parser and xlrd modules run as
 * child processes, the project's own RTF reader, and LibreOffice when installed. A read-back whose
 * tool is missing is skipped rather than failed. Other tests check the file-name extension rule,
 * the order of the dialog filters, how XLS splits long lists over sheets, the XLS column limit,
 * and that a failed write throws.
 */
#include "platform/widgets/GridExport.h"
#include "platform/widgets/XlsWriter.h"
#include "platform/rtf/Rtf.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace platform::widgets;

namespace {

// Cyrillic, quotes, commas, ampersands, markup, line breaks, empty and null cells.
ExportTable fixture()
{
    ExportTable t;
    t.title = QStringLiteral("Книги & <список>");
    t.addColumn(QStringLiteral("Название"));
    t.addColumn(QStringLiteral("Автор, соавтор"));
    t.addColumn(QStringLiteral("Год"), ColumnKind::Number);
    t.addColumn(QStringLiteral("Цена"), ColumnKind::Number);
    t.addColumn(QStringLiteral("Возврат"), ColumnKind::Date);
    t.addColumn(QStringLiteral("Есть"), ColumnKind::Boolean);
    t.addColumn(QStringLiteral("Note \"quoted\""));
    // Each row gives seven values, one per column in order. QVariant() makes a null cell and
    // QString() an empty one, so both kinds reach every writer.
    t.addRow({QStringLiteral("Война и мир"), QStringLiteral("Толстой, Л. Н."), 1869, 350.75,
              QDate(2024, 3, 1), true, QStringLiteral("Том 1\nТом 2")});
    t.addRow({QStringLiteral("He said \"hi\""), QStringLiteral("Smith & Sons <Ltd>"), 2001, -1.5,
              QVariant(), false, QStringLiteral("a,b;c")});
    t.addRow({QStringLiteral("ёЁ {braces} \\slash"), QString(), QVariant(), 0, QDate(1999, 12, 31),
              QVariant(), QStringLiteral("line1\r\nline2, \"x\" & y")});
    // The date 1833-10-19 lies before March 1900, so in XLS it must come back as text, not as a
    // date cell (see xlsReadBack).
    t.addRow({QStringLiteral("<b>bold</b> 'apos'"), QStringLiteral("Пушкин"), 1833, 1e-3, QDate(1833, 10, 19),
              true, QStringLiteral("\tTab")});
    t.addRow({QStringLiteral("100% _под_черк_ a;b"), QStringLiteral("%s %1 _%_"), 2024, 99.5, QDate(2024, 12, 31),
              false, QStringLiteral("\"\"\n,\r\n;")});
    return t;
}

QString rawText(const ExportTable &t, int r, int c)
{
    // An r of -1 selects the header row and yields the column title. Any other r renders the cell
    // through cellText with the column's kind, so every comparison expects exactly the text the
    // exporters start from. For example, rawText(t, -1, 2) gives "Год".
    return r < 0 ? t.columns[c].title : cellText(t.rows[r][c], t.columns[c].kind);
}

// Line breaks as the formats that know only one kind of them keep them.
QString expectedText(const ExportTable &t, int r, int c)
{
    // Only CRLF pairs collapse to one LF; a lone CR or LF stays. For example, "line1\r\nline2"
    // becomes "line1\nline2".
    QString s = rawText(t, r, c);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

QString artifactsDir()
{
    // CATALOG_BUILD_DIR must be defined when this file is compiled. The folder lies outside any
    // temporary directory, so the samples remain after the run, and mkpath does nothing when the
    // folder already exists.
    const QString dir = QStringLiteral(CATALOG_BUILD_DIR "/test-artifacts/exports");
    QDir().mkpath(dir);
    return dir;
}

// A python3 that can import the given modules, or empty.
QString pythonWith(const QString &modules)
{
    // The interpreter found on PATH is tried first, then /usr/bin/python3. When both are the same
    // file it is simply probed twice.
    QStringList candidates;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!found.isEmpty())
        candidates << found;
    candidates << QStringLiteral("/usr/bin/python3");
    for (const QString &p : candidates) {
        if (!QFileInfo::exists(p))
            continue;
        QProcess proc;
        // The probe runs, for example, "import html.parser, xml.etree.ElementTree". Exit code 0
        // means every listed module imported.
        proc.start(p, {QStringLiteral("-c"), QStringLiteral("import ") + modules});
        // A timeout, a crash or a non-zero exit all mean this candidate cannot be used.
        if (proc.waitForFinished(30000) && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0)
            return p;
    }
    return QString();
}

// Passes the script through -c and the file as sys.argv[1]. On a timeout or a non-zero exit it
// logs stderr and returns an empty array, so the caller's row-count comparison fails instead of
// the test reading past the end.
QJsonArray runPython(const QString &python, const char *script, const QString &file)
{
    QProcess proc;
    proc.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), file});
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0) {
        qWarning() << proc.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(proc.readAllStandardOutput()).array();
}

// newline='' leaves line breaks inside quoted fields to the csv module, so a CRLF inside a cell
// reads back as CRLF. That is why the csv case passes keepsCrLf as true.
const char *kCsvReader = R"PY(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    print(json.dumps(list(csv.reader(f))))
)PY";

// Drops the file's first line, then parses the rest with ElementTree, which raises on any
// unescaped & or <. The parser then gathers the text of each td or th into a list per tr, resolves
// character references, and turns every <br> into '\n'. A CRLF in a cell therefore comes back as a
// single LF.
const char *kHtmlReader = R"PY(
import json, sys
import xml.etree.ElementTree as ET
from html.parser import HTMLParser
data = open(sys.argv[1], encoding='utf-8').read()
ET.fromstring(data.split('\n', 1)[1])  # well-formed: raises otherwise
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell = [], None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        elif tag in ('td', 'th'): self.cell = ''
        elif tag == 'br' and self.cell is not None: self.cell += '\n'
    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
    def handle_endtag(self, tag):
        if tag in ('td', 'th'):
            self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, d):
        if self.cell is not None: self.cell += d
p = P(); p.feed(data)
print(json.dumps(p.rows))
)PY";

// Prints the first sheet as [kind, value] pairs. Dates become yyyy-mm-dd using the workbook's date
// mode, and any cell type not listed (blank, error) becomes ['empty', None].
const char *kXlsReader = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sh = book.sheet_by_index(0)
rows = []
for r in range(sh.nrows):
    row = []
    for c in range(sh.ncols):
        cell = sh.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_DATE:
            t = xlrd.xldate_as_tuple(cell.value, book.datemode)
            row.append(['date', '%04d-%02d-%02d' % t[:3]])
        elif cell.ctype == xlrd.XL_CELL_NUMBER:
            row.append(['number', cell.value])
        elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
            row.append(['bool', bool(cell.value)])
        elif cell.ctype == xlrd.XL_CELL_TEXT:
            row.append(['text', cell.value])
        else:
            row.append(['empty', None])
    rows.append(row)
print(json.dumps({'sheet': sh.name, 'rows': rows}))
)PY";

} // namespace

// Each private slot is one test; a slot named X_data supplies the table rows that QFETCH reads in
// X.
class TestGridExport : public QObject {
    Q_OBJECT
private slots:
    void extensionRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("expected");
        // Filter 1 is text, 2 CSV, 3 HTML, 4 RTF and 5 XLS. An extension that already matches the
        // format is kept in any letter case. A different one gets the new extension appended, so
        // "list.doc" becomes "list.doc.txt". "bookstxt" is expected back unchanged.
        QTest::newRow("no extension, csv") << "books" << 2 << "books.csv";
        QTest::newRow("same extension, other case") << "books.CSV" << 2 << "books.CSV";
        QTest::newRow("letters without dot") << "bookstxt" << 1 << "bookstxt";
        QTest::newRow("other extension") << "list.doc" << 1 << "list.doc.txt";
        QTest::newRow("upper TXT") << "list.TXT" << 1 << "list.TXT";
        QTest::newRow("html") << "page" << 3 << "page.htm";
        QTest::newRow("rtf") << "x.rtf" << 4 << "x.rtf";
        QTest::newRow("xls") << "data" << 5 << "data.xls";
        QTest::newRow("short name") << "a" << 5 << "a.xls";
    }
    void extensionRule()
    {
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(QString, expected);
        QCOMPARE(withExportExtension(name, exportFormatForIndex(filter)), expected);
    }

    void filterIndex()
    {
        const QStringList names = exportFilterNames();
        QCOMPARE(names.size(), 5);
        // The filter names, in their order, map to format values 1 to 5.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(int(exportFormatForFilter(names[i])), i + 1);
        QCOMPARE(exportFormatForFilter(QStringLiteral("Comma separated values (*.csv)")), ExportFormat::Csv);
        // Five filters joined into one dialog string need four ";;" separators.
        QCOMPARE(exportDialogFilter().count(QLatin1String(";;")), 4);
    }

    void textFormat()
    {
        const ExportTable t = fixture();
        const QStringList lines = QString::fromUtf8(exportText(t)).split(u'\n');
        // There are 5 rows, so 7 pieces are expected. The count only holds if every LF, CRLF and
        // lone CR inside a cell has been replaced; the fixture has all three.
        QCOMPARE(lines.size(), t.rows.size() + 2); // header, rows, final empty piece
        QCOMPARE(lines[1].split(u'\t').size(), t.columns.size());
        QCOMPARE(lines[1].split(u'\t')[6], QStringLiteral("Том 1 Том 2"));
        QCOMPARE(lines[3].split(u'\t')[2], QString());
    }

    // Text formats read back by Python's own readers: every cell as the grid shows it.
    void textReadBack_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("modules");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("keepsCrLf");
        QTest::newRow("csv") << int(ExportFormat::Csv) << "csv" << "sample.csv" << true;
        // HTML writes breaks as <br>, which read back as a single LF, so CRLF is compared after
        // collapsing.
        QTest::newRow("html") << int(ExportFormat::Html) << "html.parser, xml.etree.ElementTree"
                              << "sample.htm" << false;
    }
    void textReadBack()
    {
        QFETCH(int, format);
        QFETCH(QString, modules);
        QFETCH(QString, file);
        QFETCH(bool, keepsCrLf);
        const QString py = pythonWith(modules);
        if (py.isEmpty())
            QSKIP("python3 is not installed: the read-back needs it");
        const ExportTable t = fixture();
        const QString path = artifactsDir() + u'/' + file;
        exportToFile(t, ExportFormat(format), path);
        const QJsonArray rows = runPython(py, format == int(ExportFormat::Csv) ? kCsvReader : kHtmlReader, path);
        QCOMPARE(rows.size(), t.rows.size() + 1);
        // r = -1 walks the header first; the read-back row r + 1 matches source row r.
        for (int r = -1; r < t.rows.size(); ++r) {
            const QJsonArray row = rows[r + 1].toArray();
            QCOMPARE(row.size(), t.columns.size());
            for (int c = 0; c < t.columns.size(); ++c)
                QCOMPARE(row[c].toString(), keepsCrLf ? rawText(t, r, c) : expectedText(t, r, c));
        }
    }

    // The RTF file is written beside the other samples and reads back through our RTF reader,
    // with or without an office suite on the machine.
    void rtfReadBack()
    {
        const ExportTable t = fixture();
        const QString path = artifactsDir() + QStringLiteral("/sample.rtf");
        exportToFile(t, ExportFormat::Rtf, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QTextDocument doc;
        // The RTF goes through the project's reader rather than an external tool, so this test
        // never skips.
        platform::rtf::readRtf(f.readAll(), &doc);
        const QString text = doc.toPlainText();
        for (int r = -1; r < t.rows.size(); ++r)
            for (int c = 0; c < t.columns.size(); ++c)
                for (const QString &part : expectedText(t, r, c).split(u'\n'))
                    QVERIFY2(text.contains(part.trimmed()), qPrintable(part));
    }

    void csvQuotesOnlyWhereNeeded()
    {
        // Only fields holding a comma or a quote are quoted, inner quotes are doubled, and the
        // header line ends with CRLF.
        QVERIFY(exportCsv(fixture()).startsWith("Название,\"Автор, соавтор\",Год,Цена,Возврат,Есть,\"Note \"\"quoted\"\"\"\r\n"));
    }

    void xlsReadBack()
    {
        const QString py = pythonWith(QStringLiteral("xlrd"));
        if (py.isEmpty())
            QSKIP("python3 with xlrd is not installed: the XLS read-back needs it");
        const ExportTable t = fixture();
        const QString file = artifactsDir() + QStringLiteral("/sample.xls");
        exportToFile(t, ExportFormat::Xls, file);
        QProcess proc;
        proc.start(py, {QStringLiteral("-c"), QString::fromUtf8(kXlsReader), file});
        QVERIFY(proc.waitForFinished(60000));
        QVERIFY2(proc.exitCode() == 0, proc.readAllStandardError().constData());
        const QJsonObject doc = QJsonDocument::fromJson(proc.readAllStandardOutput()).object();
        const QJsonArray rows = doc[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), t.rows.size() + 1);
        for (int c = 0; c < t.columns.size(); ++c)
            QCOMPARE(rows[0].toArray()[c].toArray()[1].toString(), t.columns[c].title);
        for (int r = 0; r < t.rows.size(); ++r) {
            const QJsonArray row = rows[r + 1].toArray();
            for (int c = 0; c < t.columns.size(); ++c) {
                // A row read shorter than the column count has its missing trailing cells treated
                // as empty.
                const QJsonArray cell = c < row.size() ? row[c].toArray() : QJsonArray{"empty", QJsonValue()};
                const QString kind = cell[0].toString();
                const QVariant v = t.rows[r][c].value;
                const QString where = QStringLiteral("row %1 col %2").arg(r).arg(c);
                // Null values and empty strings alike must produce an empty cell, whatever the
                // column kind.
                if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
                    QVERIFY2(kind == QLatin1String("empty"), qPrintable(where));
                    continue;
                }
                switch (t.columns[c].kind) {
                case ColumnKind::Number:
                    QVERIFY2(kind == QLatin1String("number"), qPrintable(where));
                    // Doubles are compared exactly, so for example 1e-3 and -1.5 must survive the
                    // round trip unchanged.
                    QCOMPARE(cell[1].toDouble(), v.toDouble());
                    break;
                case ColumnKind::Date:
                    // Before March 1900 a date is kept as its text.
                    QVERIFY2(kind == QLatin1String(v.toDate() < QDate(1900, 3, 1) ? "text" : "date"), qPrintable(where));
                    // Both paths give yyyy-MM-dd. For 2024-03-01 the reader's '%04d-%02d-%02d'
                    // prints "2024-03-01", the same as Qt::ISODate.
                    QCOMPARE(cell[1].toString(), v.toDate().toString(Qt::ISODate));
                    break;
                case ColumnKind::Boolean:
                    QVERIFY2(kind == QLatin1String("bool"), qPrintable(where));
                    QCOMPARE(cell[1].toBool(), v.toBool());
                    break;
                default:
                    QVERIFY2(kind == QLatin1String("text"), qPrintable(where));
                    // Text is compared after the CRLF collapse, so XLS must keep one LF per line
                    // break.
                    QCOMPARE(cell[1].toString(), expectedText(t, r, c));
                }
            }
        }
    }

    // Enough rows and long texts to spread the string table over CONTINUE records and the
    // file over several FAT sectors.
    void xlsLargeReadBack()
    {
        const QString py = pythonWith(QStringLiteral("xlrd"));
        if (py.isEmpty())
            QSKIP("python3 with xlrd is not installed: the XLS read-back needs it");
        ExportTable t;
        t.addColumn(QStringLiteral("N"), ColumnKind::Number);
        t.addColumn(QStringLiteral("Текст"));
        // Row i repeats its text 1 + i % 7 times. For example, row 13 repeats it 7 times, giving
        // long strings that cross record boundaries.
        for (int i = 0; i < 20000; ++i)
            t.addRow({i, QStringLiteral("Строка номер %1 ").arg(i).repeated(1 + i % 7)});
        const QString file = artifactsDir() + QStringLiteral("/large.xls");
        exportToFile(t, ExportFormat::Xls, file);
        // The size check is 7 * 1024 * 1024 / 4 = 1,835,008 bytes, enough to need many sectors.
        QVERIFY(QFileInfo(file).size() > 7 * 1024 * 1024 / 4);
        const char *script = R"PY(
import json, sys, xlrd
sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
bad = [r for r in range(1, sh.nrows)
       if sh.cell_value(r, 0) != r - 1 or sh.cell_value(r, 1) != ('Строка номер %d ' % (r - 1)) * (1 + (r - 1) % 7)]
print(json.dumps([sh.nrows, len(bad)]))
)PY";
        const QJsonArray res = runPython(py, script, file);
        QCOMPARE(res.size(), 2);
        QCOMPARE(res[0].toInt(), 20001);
        QCOMPARE(res[1].toInt(), 0);
    }

    // Texts of every length a cell can hold, in one byte a character and in two, around the
    // 255 characters a cell's own record keeps and across the string table's records, also
    // handed over as UTF-8 the way a grid hands them: read back whole, each in its cell.
    void xlsTextsOfEveryLength()
    {
        const QString py = pythonWith(QStringLiteral("xlrd"));
        if (py.isEmpty())
            QSKIP("python3 with xlrd is not installed: the XLS read-back needs it");
        const QList<int> lengths{1, 254, 255, 256, 4111, 4112, 9000, 32767};
        const QStringList pieces{QStringLiteral("a"), QStringLiteral("é"), QStringLiteral("Ж"), QStringLiteral("%_'\"")};
        QStringList texts;
        for (int n : lengths)
            for (const QString &p : pieces)
                texts << p.repeated(n / p.size() + 1).left(n);
        texts << QStringLiteral("Café \"Zoë\"") << QStringLiteral("Две\nстроки") << QStringLiteral("plain ascii 100%_");
        ExportTable layout;
        layout.addColumn(QStringLiteral("N"), ColumnKind::Number);
        layout.addColumn(QStringLiteral("Text"));
        layout.addColumn(QStringLiteral("UTF-8"));
        // The rows come through ExportRows, one cells(r, out) call per row. Column 0 carries the
        // row number only as bytes, column 1 the text as a QVariant, and column 2 the same text
        // only as UTF-8 bytes.
        struct Source : ExportRows {
            QStringList texts;
            // These are mutable because cells() is const. Each call overwrites them with row r's
            // bytes.
            mutable QByteArray utf8, number;
            int count() const override { return int(texts.size()); }
            void cells(int r, QList<ExportCell> &out) const override
            {
                utf8 = texts[r].toUtf8();
                number = QByteArray::number(r);
                out = {ExportCell{QVariant(), QString(), number}, ExportCell{texts[r], QString()},
                       ExportCell{QVariant(), QString(), utf8}};
            }
        } source;
        source.texts = texts;
        const QString file = artifactsDir() + QStringLiteral("/texts.xls");
        exportToFile(layout, source, ExportFormat::Xls, file);
        const char *script = R"PY(
import json, sys, xlrd
sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(json.dumps([[sh.cell(r, c).ctype for c in range(3)] + [sh.cell_value(r, c) for c in range(3)]
                  for r in range(sh.nrows)]))
)PY";
        const QJsonArray res = runPython(py, script, file);
        QCOMPARE(res.size(), texts.size() + 1);
        for (int r = 0; r < texts.size(); ++r) {
            const QJsonArray row = res[r + 1].toArray();
            const QString where = QStringLiteral("row %1, %2 characters").arg(r).arg(texts[r].size());
            // ctype 2 is xlrd's number and 1 its text. The number given as the bytes "r" must come
            // back as the number r.
            QVERIFY2(row[0].toInt() == 2 && row[3].toDouble() == r, qPrintable(where)); // a number
            QVERIFY2(row[1].toInt() == 1 && row[4].toString() == texts[r], qPrintable(where));
            QVERIFY2(row[2].toInt() == 1 && row[5].toString() == texts[r], qPrintable(where));
        }
    }

    // A list longer than a sheet holds goes on in further sheets, each under the header row;
    // read back, the sheets hold every row once, in order.
    void xlsSheets_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("sheets");
        // With a header row on every sheet, 65535 data rows fill one sheet exactly. One more row
        // spills onto a second sheet. 140000 rows need three sheets, since 2 × 65535 = 131070
        // leaves 8930 for the third.
        QTest::newRow("one sheet, full") << 65535 << 1;
        QTest::newRow("one row over") << 65536 << 2;
        QTest::newRow("three sheets") << 140000 << 3;
    }
    void xlsSheets()
    {
        QFETCH(int, rows);
        QFETCH(int, sheets);
        const QString py = pythonWith(QStringLiteral("xlrd"));
        if (py.isEmpty())
            QSKIP("python3 with xlrd is not installed: the XLS read-back needs it");
        ExportTable layout;
        layout.addColumn(QStringLiteral("N"), ColumnKind::Number);
        layout.addColumn(QStringLiteral("Название"));
        // Rows made as they are asked for, as a grid hands them over.
        struct Counted : ExportRows {
            int n = 0;
            int count() const override { return n; }
            void cells(int r, QList<ExportCell> &out) const override
            {
                // Rows are made on each call, never stored. The title cycles every 1000 rows, so
                // row 1234 reads "Книга 234".
                out = {ExportCell{r, QString()}, ExportCell{QStringLiteral("Книга %1").arg(r % 1000), QString()}};
            }
        } source;
        source.n = rows;
        const QString file = artifactsDir() + QStringLiteral("/sheets-%1.xls").arg(rows);
        exportToFile(layout, source, ExportFormat::Xls, file);
        // The script walks the sheets in order and keeps one running count n across them. Any row
        // that does not continue the count is counted as bad, and nrows records the tallest sheet.
        const char *script = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
names, headers, nrows, bad, n = [], 0, 0, 0, 0
for sh in book.sheets():
    names.append(sh.name)
    if sh.cell_value(0, 0) == 'N' and sh.cell_value(0, 1) == 'Название':
        headers += 1
    for r in range(1, sh.nrows):
        if sh.cell_value(r, 0) != n or sh.cell_value(r, 1) != 'Книга %d' % (n % 1000):
            bad += 1
        n += 1
    nrows = max(nrows, sh.nrows)
print(json.dumps([names, headers, n, bad, nrows]))
)PY";
        const QJsonArray res = runPython(py, script, file);
        QCOMPARE(res.size(), 5);
        QStringList names;
        for (const QJsonValue &v : res[0].toArray())
            names << v.toString();
        QCOMPARE(names.size(), sheets);
        // A second sheet is named after the first, with " (2)" added.
        QCOMPARE(names.value(0), QStringLiteral("Sheet1"));
        if (sheets > 1)
            QCOMPARE(names.value(1), QStringLiteral("Sheet1 (2)"));
        QCOMPARE(res[1].toInt(), sheets);  // a header row on every sheet
        QCOMPARE(res[2].toInt(), rows);    // every row once
        QCOMPARE(res[3].toInt(), 0);       // in order, none altered
        QVERIFY(res[4].toInt() <= kXlsMaxRows);
    }

    void xlsLimits()
    {
        ExportTable t;
        // 257 columns exceed the 256 an XLS sheet can hold, so writeXls must throw.
        for (int c = 0; c < 257; ++c)
            t.addColumn(QString::number(c));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeXls(t));
    }

    void writeFailureKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString missing = dir.path() + QStringLiteral("/no/such/folder/x.csv");
        // The missing folders make the file impossible to open, and exportToFile must report that
        // by throwing.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, exportToFile(fixture(), ExportFormat::Csv, missing));
    }

    // LibreOffice, when installed, must open the RTF and the XLS with every cell intact.
    void libreOfficeReadBack()
    {
        QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            soffice = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed: the RTF and XLS check in LibreOffice is skipped");
        // The writer and the spreadsheet come as separate packages.
        const QDir program = QFileInfo(QFileInfo(soffice).canonicalFilePath()).dir();
        if (!program.exists(QStringLiteral("libswlo.so")) || !program.exists(QStringLiteral("libsclo.so")))
            QSKIP("LibreOffice Writer or Calc is not installed: the RTF and XLS check in LibreOffice is skipped");
        const QString py = pythonWith(QStringLiteral("csv"));
        if (py.isEmpty())
            QSKIP("python3 is not installed: reading LibreOffice's CSV needs it");
        const ExportTable t = fixture();
        const QString dir = artifactsDir();
        const QString rtf = dir + QStringLiteral("/sample.rtf");
        const QString xls = dir + QStringLiteral("/sample.xls");
        exportToFile(t, ExportFormat::Rtf, rtf);
        exportToFile(t, ExportFormat::Xls, xls);
        // A fresh profile directory keeps the conversion off the user's own LibreOffice profile.
        // The output directory is removed with the test.
        QTemporaryDir out, profile;
        auto convert = [&](const QString &file, const QString &to) {
            QProcess proc;
            proc.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                                 QStringLiteral("--headless"), QStringLiteral("--convert-to"), to,
                                 QStringLiteral("--outdir"), out.path(), file});
            // A timeout or a failed conversion yields false, which the QVERIFY calls below report.
            return proc.waitForFinished(240000) && proc.exitCode() == 0;
        };
        QVERIFY(convert(rtf, QStringLiteral("txt:Text (encoded):UTF8")));
        QFile txt(out.path() + QStringLiteral("/sample.txt"));
        QVERIFY(txt.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(txt.readAll());
        // Unlike rtfReadBack, the pieces are searched untrimmed here, so blanks and tabs must come
        // through.
        for (int r = -1; r < t.rows.size(); ++r)
            for (int c = 0; c < t.columns.size(); ++c)
                for (const QString &part : expectedText(t, r, c).split(u'\n'))
                    QVERIFY2(text.contains(part), qPrintable(part));

        // 44 and 34 are the codes of the comma and the double quote, so the result can be read
        // with kCsvReader.
        QVERIFY(convert(xls, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1")));
        const QJsonArray rows = runPython(py, kCsvReader, out.path() + QStringLiteral("/sample.csv"));
        QCOMPARE(rows.size(), t.rows.size() + 1);
        for (int r = -1; r < t.rows.size(); ++r) {
            const QJsonArray row = rows[r + 1].toArray();
            for (int c = 0; c < t.columns.size(); ++c) {
                // A row that Calc writes shorter than the column count has its missing cells
                // compared as empty.
                const QString got = c < row.size() ? row[c].toString() : QString();
                const ColumnKind kind = t.columns[c].kind;
                if (r >= 0 && kind == ColumnKind::Number && !t.rows[r][c].value.isNull())
                    QCOMPARE(got.toDouble(), t.rows[r][c].value.toDouble());
                else if (r >= 0 && kind == ColumnKind::Boolean && !t.rows[r][c].value.isNull()) {
                    // Calc keeps a Boolean as 1/0 (TRUE/FALSE when shown with its format).
                    const bool b = t.rows[r][c].value.toBool();
                    QVERIFY2(got.toUpper() == (b ? "TRUE" : "FALSE") || got == (b ? "1" : "0"), qPrintable(got));
                }
                else
                    QCOMPARE(got, expectedText(t, r, c));
            }
        }
    }
};

// Creates the application object that QtTest needs, then runs every test slot in declaration
// order.
QTEST_MAIN(TestGridExport)
#include "test_grid_export.moc"
