#pragma once
// What a grid export writes, as plain data: column titles and kinds, rows of cells.
#include <QList>
#include <QString>
#include <QVariant>

namespace platform::widgets {

// What a grid export writes: column titles and kinds, then rows of cells. Each cell has the
// value (used where a format keeps types, as XLS does) and the text the grid shows (used by the
// text formats). Pure data, so every writer can be tested without a grid.
enum class ColumnKind { Text, Number, Date, DateTime, Boolean };

struct ExportColumn {
    QString title;
    ColumnKind kind = ColumnKind::Text;
    int widthChars = 0; // display width in characters; 0 = let the writer choose
    bool alignRight = false;
};

struct ExportCell {
    QVariant value;  // null/invalid = empty cell
    QString text;    // shown text; when empty and the value is not null, derived from the value
};

struct ExportTable {
    QString title; // document title where a format has one (HTML)
    QList<ExportColumn> columns;
    QList<QList<ExportCell>> rows;

    void addColumn(const QString &title, ColumnKind kind = ColumnKind::Text, int widthChars = 0);
    // Appends a row of values; the shown text is derived from each value.
    void addRow(const QList<QVariant> &values);
};

// The text of a cell: its own text, or the value written the way the grid would show it
// (numbers without grouping, dates as yyyy-MM-dd, Booleans as True/False).
QString cellText(const ExportCell &cell, ColumnKind kind);

} // namespace platform::widgets
