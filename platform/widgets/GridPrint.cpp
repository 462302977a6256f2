/*
 * Prints a grid's export data as a paged table on a printer, into a PDF file or through a print
 * preview. data takes the grid's export table and its columns' screen widths. paintTable scales
 * those widths to the device, splits the rows into pages, and paints the title, a repeated header
 * row, the cells and a footer on each page. Print, PrintToPdf and the preview's paint request all
 * end in paintTable. Print and PrintToPdf let errors reach their caller, while Preview shows them.
 */
#include "platform/widgets/GridPrint.h"

#include "platform/core/UiService.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/WidgetTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <stdexcept>

namespace platform::widgets {

TPrintDBGrid::TPrintDBGrid(QObject *parent) : QObject(parent) {}

ExportTable TPrintDBGrid::data(QList<int> *widths) const
{
    // The exception reaches Print's caller, or the message shown by Preview.
    if (!DBGrid)
        throw std::runtime_error("No grid to print.");
    ExportTable t = DBGrid->ExportData(!SelectionOnly);
    // widths must point to a list. It is cleared, then gets one width in screen pixels per grid
    // column, which paintTable scales.
    widths->clear();
    for (int c = 0; c < DBGrid->ColumnCount(); ++c)
        *widths << DBGrid->columnWidth(c);
    return t;
}

int TPrintDBGrid::paintTable(QPagedPaintDevice &device, const ExportTable &t, const QList<int> &widthsPx,
                             const QString &title, const QString &footer, bool footerItalic, bool footerRule)
{
    QPainter p;
    if (!p.begin(&device))
        throw std::runtime_error("Cannot start printing.");
    const QRect page = p.viewport();
    const int dpi = device.logicalDpiY();
    // At 1200 dpi the scale is 12.5, so an 80-pixel column is 1000 device units wide and the
    // 4-pixel row padding is 50.
    const double scale = dpi / 96.0; // screen pixels to device units
    QFont base(QStringLiteral("Sans Serif"), 9);
    p.setFont(base);
    const QFontMetrics fm = p.fontMetrics();
    const int rowH = fm.height() + int(4 * scale);
    const int pad = int(3 * scale);

    // Column widths in device units, shrunk to the page when the grid is wider.
    QList<int> widths;
    double total = 0;
    for (int c = 0; c < t.columns.size(); ++c) {
        // A missing or non-positive width falls back to 80 pixels.
        const int w = c < widthsPx.size() && widthsPx[c] > 0 ? widthsPx[c] : 80;
        widths << int(w * scale);
        total += widths.last();
    }
    // Columns shrink in proportion: two of 1500 units on a 2000-unit page become 1000 each.
    // Rounding down can leave a few units unused.
    if (total > page.width())
        for (int &w : widths)
            w = int(w * page.width() / total);

    QFont titleFont = base;
    titleFont.setPointSize(13);
    titleFont.setBold(true);
    QFont headFont = base;
    headFont.setBold(true);
    QFont footFont = base;
    footFont.setItalic(footerItalic);
    // The title takes its own line height plus half a row of space, and no height at all when it
    // is empty.
    const int titleH = title.isEmpty() ? 0 : QFontMetrics(titleFont, &device).height() + rowH / 2;
    const int footH = rowH + int(4 * scale);

    // Rows per page are the height left after title and footer divided by the row height, minus
    // one for the header row on every page. At least one row fits however small the page.
    const int firstRows = std::max(1, (page.height() - titleH - footH) / rowH - 1);
    const int otherRows = std::max(1, (page.height() - footH) / rowH - 1);
    const int n = int(t.rows.size());
    // The page count rounds up: 100 rows, 40 on the first page and 45 on the others, give 1 + (60
    // + 44) / 45 = 3 pages. With no rows there is one page with the header alone.
    const int pages = n <= firstRows ? 1 : 1 + (n - firstRows + otherRows - 1) / otherRows;

    int row = 0;
    for (int pg = 1; pg <= pages; ++pg) {
        if (pg > 1)
            device.newPage();
        int y = page.top();
        if (pg == 1 && !title.isEmpty()) {
            p.setFont(titleFont);
            p.drawText(QRect(page.left(), y, page.width(), titleH), Qt::AlignLeft | Qt::AlignTop, title);
            y += titleH;
        }
        // drawRow shares y by reference and moves it down one row. Each cell gets a grey border,
        // and its text is cut with an ellipsis to the width inside the padding.
        auto drawRow = [&](const QStringList &cells, bool header, const QList<bool> &right) {
            int x = page.left();
            p.setFont(header ? headFont : base);
            for (int c = 0; c < widths.size(); ++c) {
                const QRect cell(x, y, widths[c], rowH);
                if (header)
                    p.fillRect(cell, QColor(224, 224, 224));
                p.setPen(QColor(128, 128, 128));
                p.drawRect(cell);
                p.setPen(Qt::black);
                const QRect inner = cell.adjusted(pad, 0, -pad, 0);
                const QString text = p.fontMetrics().elidedText(cells.value(c), Qt::ElideRight, inner.width());
                p.drawText(inner, Qt::AlignVCenter | (right.value(c) ? Qt::AlignRight : Qt::AlignLeft), text);
                x += widths[c];
            }
            y += rowH;
        };
        QStringList heads;
        QList<bool> right;
        for (const ExportColumn &c : t.columns) {
            heads << c.title;
            right << c.alignRight;
        }
        // The header passes no alignments, so right.value gives false and every title is
        // left-aligned.
        drawRow(heads, true, {});
        const int count = pg == 1 ? firstRows : otherRows;
        for (int k = 0; k < count && row < n; ++k, ++row) {
            QStringList cells;
            for (int c = 0; c < t.columns.size(); ++c) {
                QString s = c < t.rows[row].size() ? cellText(t.rows[row][c], t.columns[c].kind) : QString();
                // Line breaks become spaces, so each cell prints on its one line.
                s.replace(u'\n', u' ').remove(u'\r');
                cells << s;
            }
            drawRow(cells, false, right);
        }
        // Footer.
        const int fy = page.bottom() - footH;
        if (footerRule) {
            // The rule is at least one device unit thick and grows with resolution.
            p.setPen(QPen(Qt::black, std::max(1.0, scale)));
            p.drawLine(page.left(), fy, page.right(), fy);
        }
        p.setFont(footFont);
        p.setPen(Qt::black);
        const QRect fr(page.left(), fy + int(2 * scale), page.width(), rowH);
        p.drawText(fr, Qt::AlignLeft | Qt::AlignVCenter, footer);
    }
    p.end();
    return pages;
}

int TPrintDBGrid::Print(QPrinter &printer)
{
    QList<int> widths;
    const ExportTable t = data(&widths);
    // The margins are set on each call, including for the preview's printer.
    printer.setPageMargins(QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
    return paintTable(printer, t, widths, Title, PageFooterText, FooterItalic, FooterRule);
}

int TPrintDBGrid::PrintToPdf(const QString &fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setDocName(Title);
    return Print(printer);
}

void TPrintDBGrid::Preview(QWidget *parent)
{
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(Title);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            // No printer here: printing from the preview writes a PDF file.
            printer.setOutputFormat(QPrinter::PdfFormat);
            // The PDF is named after the title, or "list" without one, in the home folder.
            const QString name = Title.isEmpty() ? QStringLiteral("list") : Title;
            printer.setOutputFileName(QDir::home().filePath(name + QStringLiteral(".pdf")));
        }
        QPrintPreviewDialog dlg(&printer, parent);
        dlg.setWindowTitle(widgetText(QStringLiteral("PrintPreview"), QStringLiteral("Print preview")));
        // The preview asks for painting when it renders and when it prints. An error there is
        // shown and the dialog stays open.
        connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [this, parent](QPrinter *pr) {
            try {
                Print(*pr);
            } catch (const std::exception &e) {
                platform::ui().error(parent, QString::fromUtf8(e.what()));
            }
        });
        dlg.resize(900, 700);
        dlg.exec();
    } catch (const std::exception &e) {
        // Catches failures in setting up the printer or the dialog.
        platform::ui().error(parent, QString::fromUtf8(e.what()));
    }
}

} // namespace platform::widgets
