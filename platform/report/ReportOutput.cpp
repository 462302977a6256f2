/*
 * Turns the prepared pages into output. rowsOf groups each page's text items into reading-order
 * rows, and the text, CSV, HTML and RTF exports walk those rows. PDF and printing instead paint
 * every page through PaintPage on a paged device sized for that page. Each export calls
 * ensurePrepared first and ends in writeFile, which stores the file whole or not at all and puts a
 * failure text into m_error. ShowPreview prepares afresh, shows any warnings, lets the preview
 * dialog repaint through Print, and adds a save action that picks an export by the file extension.
 */
#include "platform/report/Report.h"

#include "platform/core/UiService.h"
#include "platform/rtf/Rtf.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>

#include <algorithm>

namespace platform::report {

namespace {

// The texts of a page in reading order: one row per line of items that share their top.
QList<QList<const PlacedItem *>> rowsOf(const PreparedPage &page)
{
    // Only text items with visible content take part; pictures, lines, frames and blank texts are
    // left out of every text-based export.
    QList<const PlacedItem *> texts;
    for (const PlacedItem &it : page.items)
        if (it.kind == TemplateObject::Text && !it.text.trimmed().isEmpty())
            texts << &it;
    // Tops within 1 mm of each other count as the same line, so the order falls back to the left
    // edge there; stable_sort keeps template order for exact ties.
    std::stable_sort(texts.begin(), texts.end(), [](const PlacedItem *a, const PlacedItem *b) {
        if (std::abs(a->rect.top() - b->rect.top()) > 1.0)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QList<QList<const PlacedItem *>> rows;
    double rowTop = -1e9;
    for (const PlacedItem *it : texts) {
        // A row is keyed by the top of its first item: with tops 10.0, 10.6 and 11.4 the first two
        // share a row (0.6 apart), and 11.4 starts a new one (1.4 from 10.0).
        if (rows.isEmpty() || std::abs(it->rect.top() - rowTop) > 1.0) {
            rows.append(QList<const PlacedItem *>());
            rowTop = it->rect.top();
        }
        rows.last() << it;
    }
    // Re-sorting by the left edge makes each row read left to right, which the tolerant first sort
    // alone does not guarantee.
    for (auto &row : rows)
        std::sort(row.begin(), row.end(), [](const PlacedItem *a, const PlacedItem *b) { return a->rect.left() < b->rect.left(); });
    return rows;
}

// Flattens a text to one line so that a cell cannot break a text line, a CSV record or an RTF tab
// row.
QString oneLine(const QString &s)
{
    QString t = s;
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QChar::LineSeparator, QLatin1Char(' '));
    return t.trimmed();
}

// Quotes a field only when it holds the separator or a quote, doubling the inner quotes: a"b
// becomes "a""b". Line breaks are already gone through oneLine.
QString csvField(const QString &s)
{
    const QString t = oneLine(s);
    if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')))
        return QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return t;
}

} // namespace

QString TReport::PlainText() const
{
    QStringList pages;
    for (const PreparedPage &page : m_pages) {
        QStringList lines;
        for (const auto &row : rowsOf(page)) {
            QString line;
            for (const PlacedItem *it : row) {
                // Roughly one character per 2 mm keeps the columns of a list under each other.
                const int col = qRound(it->rect.left() / 2.0);
                if (!line.isEmpty())
                    line += QLatin1Char(' ');
                // Pads to the column after the separating space. "Name" followed by an item at 20
                // mm (column 10) gets one space and then five more, so the item starts at
                // character 10. When the line is already longer, the text simply follows the
                // space.
                if (line.size() < col)
                    line += QString(col - line.size(), QLatin1Char(' '));
                line += oneLine(it->text);
            }
            lines << line;
        }
        pages << lines.join(QLatin1Char('\n'));
    }
    // Pages are separated by a newline and a form feed, which printers and pagers treat as a page
    // break.
    return pages.join(QStringLiteral("\n\f"));
}

bool TReport::writeFile(const QString &path, const QByteArray &data)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        m_error = texts.saveFailed.arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool TReport::ExportText(const QString &path)
{
    if (!ensurePrepared())
        return false;
    // A trailing newline ends the last line; the text is written as UTF-8.
    return writeFile(path, (PlainText() + QLatin1Char('\n')).toUtf8());
}

bool TReport::ExportCsv(const QString &path)
{
    if (!ensurePrepared())
        return false;
    QString out;
    for (const PreparedPage &page : m_pages)
        for (const auto &row : rowsOf(page)) {
            QStringList cells;
            for (const PlacedItem *it : row)
                cells << csvField(it->text);
            // Semicolons separate the cells and CRLF ends each record; the rows of all pages
            // follow each other with no page marker.
            out += cells.join(QLatin1Char(';')) + QStringLiteral("\r\n");
        }
    return writeFile(path, out.toUtf8());
}

bool TReport::ExportHtml(const QString &path)
{
    if (!ensurePrepared())
        return false;
    // The title is the template file's base name, escaped so that a name containing < or & stays
    // text.
    QString out = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>\n")
                      .arg(QFileInfo(m_template.fileName).completeBaseName().toHtmlEscaped());
    for (const PreparedPage &page : m_pages) {
        out += QStringLiteral("<table>\n");
        for (const auto &row : rowsOf(page)) {
            out += QStringLiteral("<tr>");
            for (const PlacedItem *it : row) {
                // Escaping before adding <br> keeps those tags while any markup in the data is
                // shown literally.
                QString cell = it->text.toHtmlEscaped();
                cell.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
                if (it->font.bold())
                    cell = QStringLiteral("<b>") + cell + QStringLiteral("</b>");
                // Italic wraps outside bold, so a bold italic cell becomes <i><b>text</b></i>.
                if (it->font.italic())
                    cell = QStringLiteral("<i>") + cell + QStringLiteral("</i>");
                out += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
            }
            out += QStringLiteral("</tr>\n");
        }
        // Each page is its own table, closed by a horizontal rule.
        out += QStringLiteral("</table>\n<hr>\n");
    }
    out += QStringLiteral("</body></html>\n");
    return writeFile(path, out.toUtf8());
}

bool TReport::ExportRtf(const QString &path)
{
    if (!ensurePrepared())
        return false;
    QTextDocument doc;
    QTextCursor c(&doc);
    bool firstBlock = true;
    for (const PreparedPage &page : m_pages)
        for (const auto &row : rowsOf(page)) {
            // The document starts with one empty block, so the first row writes into it and each
            // later row opens a new block.
            if (!firstBlock)
                c.insertBlock(QTextBlockFormat(), QTextCharFormat());
            firstBlock = false;
            bool firstCell = true;
            for (const PlacedItem *it : row) {
                // Each item gets its own character format from its font, so family, size, weight,
                // slant and underline carry over into the RTF.
                QTextCharFormat f;
                f.setFontFamilies({it->font.family()});
                f.setFontPointSize(it->font.pointSizeF());
                f.setFontWeight(it->font.bold() ? QFont::Bold : QFont::Normal);
                f.setFontItalic(it->font.italic());
                f.setFontUnderline(it->font.underline());
                // The cells of a row are separated by a tab.
                if (!firstCell)
                    c.insertText(QStringLiteral("\t"), f);
                firstCell = false;
                c.insertText(oneLine(it->text), f);
            }
        }
    return writeFile(path, platform::rtf::writeRtf(&doc));
}

namespace {

void setLayoutFor(QPagedPaintDevice &dev, const PreparedPage &page)
{
    // The prepared size already has the orientation applied, so the layout stays Portrait. Zero
    // margins make painter coordinates start at the paper's corner, where the items' millimetres
    // are measured.
    dev.setPageLayout(QPageLayout(QPageSize(page.size, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                  QPageLayout::Millimeter));
}

} // namespace

bool TReport::ExportPdf(const QString &path)
{
    if (!ensurePrepared())
        return false;
    QPdfWriter writer(path);
    // At 300 dpi, PaintPage gets 300 / 25.4, about 11.81 device dots per millimetre.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("catalog"));
    writer.setTitle(QFileInfo(m_template.fileName).completeBaseName());
    // The first page's layout is set before begin, because the painter opens the first page with
    // the layout in force at that moment.
    setLayoutFor(writer, m_pages.first());
    QPainter p;
    if (!p.begin(&writer)) {
        m_error = texts.saveFailed.arg(QDir::toNativeSeparators(path));
        return false;
    }
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i > 0) {
            // Each later page sets its own layout before newPage, so pages of different sizes in
            // one report come out at their own size.
            setLayoutFor(writer, m_pages.at(i));
            writer.newPage();
        }
        PaintPage(p, i, writer.resolution() / 25.4);
    }
    // end() reports whether the PDF could be finished; a failure gives the same save message as a
    // failed begin.
    if (!p.end()) {
        m_error = texts.saveFailed.arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool TReport::Print(QPrinter *printer)
{
    if (!printer || !ensurePrepared())
        return false;
    // Full-page mode puts the painter origin at the paper's corner instead of the printable area,
    // matching the zero margins of setLayoutFor.
    printer->setFullPage(true);
    setLayoutFor(*printer, m_pages.first());
    QPainter p;
    // A printer that cannot start only returns false here, with no text put into m_error.
    if (!p.begin(printer))
        return false;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i > 0) {
            setLayoutFor(*printer, m_pages.at(i));
            printer->newPage();
        }
        PaintPage(p, i, printer->resolution() / 25.4);
    }
    return p.end();
}

bool TReport::ExportByExtension(const QString &path)
{
    // The match ignores case; any other or missing extension, e.g. "out.doc" or "out", is written
    // as plain text.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        return ExportPdf(path);
    if (ext == QLatin1String("csv"))
        return ExportCsv(path);
    if (ext == QLatin1String("htm") || ext == QLatin1String("html"))
        return ExportHtml(path);
    if (ext == QLatin1String("rtf"))
        return ExportRtf(path);
    return ExportText(path);
}

bool TReport::ShowPreview(QWidget *parent, const QString &title)
{
    // PrepareReport runs every time, so the preview shows the data as it stands now; the error
    // text comes from the failed load or preparation.
    if (!m_loaded || !PrepareReport()) {
        platform::ui().error(parent, m_error);
        return false;
    }
    if (!m_warnings.isEmpty())
        platform::ui().warning(parent, m_warnings.join(QLatin1Char('\n')));
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dlg(&printer, parent);
    if (!title.isEmpty())
        dlg.setWindowTitle(title);
    // The dialog asks for this on the first paint and on every refresh, and each request prints
    // the already prepared pages onto its preview printer.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [this](QPrinter *pr) { Print(pr); });
    // The save action goes on the dialog's first toolbar; without a toolbar the preview opens with
    // no save action.
    if (QToolBar *bar = dlg.findChild<QToolBar *>()) {
        QAction *save = bar->addAction(texts.saveAction);
        save->setObjectName(QStringLiteral("actSaveReport"));
        QObject::connect(save, &QAction::triggered, &dlg, [this, &dlg] {
            // Exceptions are caught inside the slot so that none leaves through Qt's event
            // handling; they are shown as errors instead.
            try {
                QString filter;
                QString path = platform::ui().saveFile(&dlg, texts.saveTitle, QString(), texts.saveFilter, &filter);
                if (path.isEmpty())
                    return;
                if (QFileInfo(path).suffix().isEmpty()) {
                    // The extension of the chosen filter, as the old save dialogs added it.
                    const qsizetype star = filter.indexOf(QStringLiteral("*."));
                    // With the filter "PDF file (*.pdf)", the text from after the star up to the
                    // closing parenthesis, ".pdf", is appended, so "report" becomes "report.pdf".
                    if (star >= 0)
                        path += filter.mid(star + 1, filter.indexOf(QLatin1Char(')'), star) - star - 1);
                }
                if (!ExportByExtension(path))
                    platform::ui().error(&dlg, m_error);
            } catch (const std::exception &e) {
                platform::ui().error(&dlg, QString::fromLocal8Bit(e.what()));
            }
        });
    }
    dlg.exec();
    // True means the preview was shown, whatever the user did in it.
    return true;
}

} // namespace platform::report
