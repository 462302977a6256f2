#pragma once
// A grid saved as text, CSV, HTML, RTF or XLS.
#include "platform/widgets/ExportTable.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace platform::widgets {

// The five formats of the grids' "save as", numbered as the save dialog's filter index.
enum class ExportFormat { Text = 1, Csv = 2, Html = 3, Rtf = 4, Xls = 5 };

// Writers. Text: tab-separated lines, UTF-8. CSV: RFC 4180 (comma, CRLF, quotes doubled), UTF-8.
// HTML: a well-formed UTF-8 page with one table. RTF: a table, non-ASCII as \u escapes.
// XLS: see XlsWriter.h.
QByteArray exportText(const ExportTable &table);
QByteArray exportCsv(const ExportTable &table);
QByteArray exportHtml(const ExportTable &table);
QByteArray exportRtf(const ExportTable &table);
QByteArray exportBytes(const ExportTable &table, ExportFormat format);

// The title and columns of layout and the rows, written to device as they are read (its rows are
// not used). Throws std::runtime_error when writing fails.
void writeExport(const ExportTable &layout, const ExportRows &rows, ExportFormat format, QIODevice &device);

// Writes atomically: the file is replaced only when the whole export succeeded.
// Throws std::runtime_error with a readable message.
void exportToFile(const ExportTable &layout, const ExportRows &rows, ExportFormat format, const QString &fileName);
void exportToFile(const ExportTable &table, ExportFormat format, const QString &fileName);

// Save-dialog rules of the grids.
QString exportExtension(ExportFormat format);       // "txt", "csv", "htm", "rtf", "xls"
QStringList exportFilterNames();                      // the five filter entries, in index order
QString exportDialogFilter();                         // the same joined for a file dialog (";;")
// The format of a filter chosen in the dialog (its text, or a 1-based index); Text when unknown.
ExportFormat exportFormatForFilter(const QString &selectedFilter);
ExportFormat exportFormatForIndex(int filterIndex);
// Appends "." + extension unless the name's last three characters already are the extension
// (ignoring case), exactly as the grids always did: "list.TXT" and "listtxt" stay as they are.
QString withExportExtension(const QString &fileName, ExportFormat format);

} // namespace platform::widgets
