#pragma once
// The XLS writer of grid exports: a BIFF8 workbook, one sheet per 65,535 rows.
#include "platform/widgets/ExportTable.h"

#include <QByteArray>
#include <QString>

namespace platform::widgets {

// The old binary spreadsheet format: a BIFF8 workbook inside an OLE2 compound file. Texts go to
// the shared string table as UTF-16, so any script survives; numbers, dates and Booleans keep
// their type (dates before March 1900, which the format cannot hold, are written as text). The
// header row is bold.
// A sheet of this format holds at most 65,536 rows and 256 columns: a list longer than 65,535
// rows goes on in further sheets ("Sheet1 (2)", ...), each under its own header row.
inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxColumns = 256;

// Throws std::runtime_error, before any work, when the columns do not fit the format.
QByteArray writeXls(const ExportTable &layout, const ExportRows &rows, const QString &sheetName = QStringLiteral("Sheet1"));
QByteArray writeXls(const ExportTable &table, const QString &sheetName = QStringLiteral("Sheet1"));

// The BIFF8 record stream alone (the "Workbook" stream).
QByteArray biffWorkbookStream(const ExportTable &layout, const ExportRows &rows, const QString &sheetName);
QByteArray biffWorkbookStream(const ExportTable &table, const QString &sheetName);

// Wraps one stream named "Workbook" into a compound file (512-byte sectors, no mini stream:
// the stream is padded to 4096 bytes when shorter).
QByteArray compoundFile(const QByteArray &workbookStream);

// Excel's day number (1900 date system) of a date-time, as the cells store it.
double excelSerial(const QDateTime &dt);

} // namespace platform::widgets
