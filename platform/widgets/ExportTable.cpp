/*
 * Builds an export table's columns and rows, and gives each cell the text the grid would show.
 */
#include "platform/widgets/ExportTable.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace platform::widgets {

void ExportTable::addColumn(const QString &t, ColumnKind kind, int widthChars)
{
    ExportColumn c;
    c.title = t;
    c.kind = kind;
    c.widthChars = widthChars;
    // Only Number columns are right-aligned.
    c.alignRight = kind == ColumnKind::Number;
    columns.append(c);
}

void ExportTable::addRow(const QList<QVariant> &values)
{
    QList<ExportCell> row;
    row.reserve(values.size());
    // Each row keeps only the values, with empty text, so cellText later derives the shown text
    // from the value.
    for (const QVariant &v : values)
        row.append(ExportCell{v, QString(), {}});
    rows.append(row);
}

QString cellText(const ExportCell &cell, ColumnKind kind)
{
    // Order of precedence: a source's UTF-8, then the cell's own text, then the value formatted by
    // column kind. A cell with empty text and a null or invalid value yields an empty string.
    if (!cell.utf8.isEmpty())
        return QString::fromUtf8(cell.utf8);
    if (!cell.text.isEmpty() || cell.value.isNull() || !cell.value.isValid())
        return cell.text;
    const QVariant &v = cell.value;
    switch (kind) {
    case ColumnKind::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ColumnKind::Date:
        if (v.canConvert<QDate>() && v.toDate().isValid())
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case ColumnKind::DateTime:
        if (v.canConvert<QDateTime>() && v.toDateTime().isValid())
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        break;
    case ColumnKind::Number: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok)
            return QString::number(d, 'g', 15);
        break;
    }
    case ColumnKind::Text:
        break;
    }
    // A Text column, or a date or number that does not convert, falls back to the value's own
    // string form.
    return v.toString();
}

QList<int> exportColumnChars(const ExportTable &layout, const ExportRows &rows)
{
    QList<int> chars;
    bool sample = false;
    for (const ExportColumn &col : layout.columns) {
        chars << (col.widthChars > 0 ? col.widthChars : int(col.title.size()));
        sample = sample || col.widthChars <= 0;
    }
    // When every column has its own width, no rows are read at all.
    if (!sample)
        return chars;
    QList<ExportCell> cells;
    // At most 200 rows are sampled. A column titled "Name" whose longest sampled text is 12
    // characters ends up 12 wide.
    for (int r = 0, n = std::min(rows.count(), 200); r < n; ++r) {
        rows.cells(r, cells);
        for (int c = 0; c < layout.columns.size() && c < cells.size(); ++c)
            if (layout.columns[c].widthChars <= 0)
                chars[c] = std::max(chars[c], int(cellText(cells[c], layout.columns[c].kind).size()));
    }
    return chars;
}

} // namespace platform::widgets
