#pragma once
// A data grid printed over pages.
#include "platform/widgets/ExportTable.h"

#include <QList>
#include <QObject>
#include <QString>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace platform::widgets {

class TDBGrid;

// Printing of a data grid: its columns at their widths (scaled down to the page when wider),
// titles repeated on every page, a title above the first page and a footer on each page: a
// single rule and a text at the left.
class TPrintDBGrid : public QObject {
    Q_OBJECT
public:
    explicit TPrintDBGrid(QObject *parent = nullptr);

    TDBGrid *DBGrid = nullptr;
    QString Title;
    QString PageFooterText;
    bool FooterItalic = true;
    bool FooterRule = true;
    bool SelectionOnly = false; // default: every row of the list
    double MarginMm = 10.0;

    // The print preview; printing from it goes to the printer chosen there, or to a PDF file when
    // the machine has no printer.
    void Preview(QWidget *parent = nullptr);
    // Writes the pages to a PDF file; returns the number of pages. Throws std::runtime_error.
    int PrintToPdf(const QString &fileName);
    // Paints every page on the printer; returns the number of pages.
    int Print(QPrinter &printer);

    // The same for a table with column widths in pixels (pure drawing, used by the above).
    static int paintTable(QPagedPaintDevice &device, const ExportTable &table, const QList<int> &widths,
                          const QString &title, const QString &footer, bool footerItalic, bool footerRule);

private:
    ExportTable data(QList<int> *widths) const;
};

} // namespace platform::widgets
