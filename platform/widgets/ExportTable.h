#pragma once
// What a grid export writes, as plain data: column titles and kinds, rows of cells.
#include <QByteArrayView>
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
    // The shown text as UTF-8, where a source hands it over so (text and value are then empty);
    // it stays valid until the source's next row.
    QByteArrayView utf8 = {};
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

// The rows of an export, handed to a writer one at a time: a long list is written without a
// copy of it in memory.
class ExportRows {
public:
    virtual ~ExportRows() = default;
    virtual int count() const = 0;
    // The cells of row r (0 <= r < count()), one per column.
    virtual void cells(int r, QList<ExportCell> &out) const = 0;
};

// The width of each column in characters: its own, or the widest of its title and the first
// 200 rows' texts.
QList<int> exportColumnChars(const ExportTable &layout, const ExportRows &rows);

// The rows an ExportTable holds.
class ExportTableRows : public ExportRows {
public:
    explicit ExportTableRows(const ExportTable &table) : m_table(table) {}
    int count() const override { return int(m_table.rows.size()); }
    void cells(int r, QList<ExportCell> &out) const override { out = m_table.rows[r]; }

private:
    const ExportTable &m_table;
};

} // namespace platform::widgets
