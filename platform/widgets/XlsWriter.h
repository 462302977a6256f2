#pragma once
// The XLS writer of grid exports: a BIFF8 workbook, one sheet per 65,535 rows.
#include "platform/widgets/ExportTable.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace platform::widgets {

// The old binary spreadsheet format: a BIFF8 workbook inside an OLE2 compound file. Texts keep
// every character of any script; numbers, dates and Booleans keep their type (dates before
// March 1900, which the format cannot hold, are written as text). The header row is bold.
// A sheet of this format holds at most 65,536 rows and 256 columns: a list longer than 65,535
// rows goes on in further sheets ("Sheet1 (2)", ...), each under its own header row.
inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxColumns = 256;

// Writes the workbook to out as the rows are read: the sheets and the long texts wait in
// scratch files, so that memory stays the same however long the list is. Texts of up to 255
// characters are kept in their cells (one byte a character where each fits in one), longer ones
// in the shared string table. Throws std::runtime_error, before any work, when the columns do not
// fit the format, and when writing fails.
void writeXls(const ExportTable &layout, const ExportRows &rows, QIODevice &out,
              const QString &sheetName = QStringLiteral("Sheet1"));
QByteArray writeXls(const ExportTable &layout, const ExportRows &rows, const QString &sheetName = QStringLiteral("Sheet1"));
QByteArray writeXls(const ExportTable &table, const QString &sheetName = QStringLiteral("Sheet1"));

// Excel's day number (1900 date system) of a date-time, as the cells store it.
double excelSerial(const QDateTime &dt);

} // namespace platform::widgets
