// A grid's rows copied to the clipboard and exported to files.
#include "platform/widgets/DBGrid.h"

#include "platform/core/UiService.h"
#include "platform/db/RowEncoding.h"
#include "platform/widgets/DBGridParts.h"

#include <QClipboard>
#include <QGuiApplication>

#include <array>
#include <charconv>

using namespace platform::db;

namespace platform::widgets {

namespace {

QString withoutLeadingBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

} // namespace

QVariant TDBGrid::RowValue(int row, const QString &fieldName) const
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return QVariant();
    TField *f = ds->FindField(fieldName);
    if (!f)
        return QVariant();
    const QVariant v = ds->valueAt(row, f);
    return f->FieldKind() == fkData ? f->fromStored(v) : v;
}

QString TDBGrid::SelectionText() const
{
    QList<int> rows = SelectedVisibleRows();
    if (rows.isEmpty() && m_model->currentRow() >= 0)
        rows << m_model->currentRow();
    QStringList lines;
    for (int r : rows) {
        QStringList cells;
        for (int c = 0; c < ColumnCount(); ++c) {
            QString t = m_model->text(r, c);
            t.replace(u'\t', u' ').replace(u'\n', u' ').remove(u'\r');
            cells << t;
        }
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n');
}

void TDBGrid::CopyToClipboard() const
{
    QGuiApplication::clipboard()->setText(SelectionText());
}

// The grid's rows as an export reads them, one at a time: each cell's stored value read once,
// then its typed value (only where the format keeps types, or for a Boolean) and the text the
// grid shows. A writer that takes each row before it asks for the next (views) gets plain texts
// and whole numbers as stored, without a copy.
class TDBGrid::ExportSource : public ExportRows {
public:
    ExportSource(const TDBGrid &grid, bool allRows, bool values, bool views)
        : m_grid(grid), m_values(values), m_views(views)
    {
        for (int c = 0; c < grid.ColumnCount(); ++c)
            m_fields << grid.ColumnField(c);
        m_digits.resize(size_t(m_fields.size()));
        TDataSet *ds = grid.DataSet();
        if (!ds || !ds->Active())
            return;
        if (!allRows)
            m_rows = grid.SelectedVisibleRows();
        m_count = m_rows.isEmpty() ? grid.m_model->rowCount() : int(m_rows.size());
    }

    int count() const override { return m_count; }

    void cells(int r, QList<ExportCell> &out) const override
    {
        const int row = m_rows.isEmpty() ? r : m_rows[r];
        out.resize(m_fields.size());
        TDataSet *ds = m_grid.DataSet();
        // A record being edited shows its pending values: only a browsed list is read as stored.
        // A plain text or whole number is the same as its text or its value, so a format that
        // keeps types takes it so too.
        const bool asStored = m_views && ds && ds->State() == dsBrowse;
        for (int c = 0; c < m_fields.size(); ++c) {
            TField *f = m_fields[c];
            ExportCell &cell = out[c];
            if (asStored && storedText(ds, row, c, cell))
                continue;
            cell.utf8 = QByteArrayView();
            const QVariant stored = m_grid.m_model->storedAt(row, c);
            const bool data = f->FieldKind() == fkData;
            cell.text.clear();
            if (f->DataType() == ftBoolean) {
                cell.value = data ? f->fromStored(stored) : stored;
                if (!cell.value.isNull())
                    cell.value = cell.value.toBool();
                continue;
            }
            if (m_values) {
                cell.value = data ? f->fromStored(stored) : stored;
                cell.text = data ? f->formatValue(cell.value) : f->formatDisplay(stored);
            } else {
                cell.value.clear();
                cell.text = f->formatDisplay(stored);
            }
            // Leading blanks that right-align stored numbers for their order ("     V-001")
            // are no part of what is exported.
            if (f->DataType() == ftString) {
                if (cell.text.startsWith(QLatin1Char(' ')))
                    cell.text = withoutLeadingBlanks(cell.text);
                if (m_values && !cell.value.isNull())
                    cell.value = withoutLeadingBlanks(cell.value.toString());
            }
        }
    }

private:
    // The shown text of a plain text or whole number straight from the stored row, as UTF-8,
    // without a QVariant or QString per cell (a long list is mostly these); false for any other.
    bool storedText(TDataSet *ds, int row, int c, ExportCell &cell) const
    {
        TField *f = m_fields[c];
        const TFieldType type = f->DataType();
        const bool text = type == ftString;
        const bool whole = isIntegerType(type);
        TDataSet::StoredView v;
        if ((!text && !whole) || !ds->storedViewAt(row, f, v))
            return false;
        switch (v.tag) {
        case rowcode::tagNull:
            cell.utf8 = QByteArrayView();
            break;
        case rowcode::tagInt: { // shown as its digits in either kind of column
            std::array<char, 24> &digits = m_digits[size_t(c)];
            const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), v.integer).ptr;
            cell.utf8 = QByteArrayView(digits.data(), end - digits.data());
            break;
        }
        case rowcode::tagText: { // in a text column, without the leading blanks that order stored numbers
            if (!text || !v.text.isValidUtf8())
                return false;
            qsizetype i = 0;
            while (i < v.text.size() && v.text[i] == ' ')
                ++i;
            cell.utf8 = v.text.sliced(i);
            break;
        }
        default: return false;
        }
        if (cell.value.isValid())
            cell.value.clear();
        if (!cell.text.isNull())
            cell.text.clear();
        return true;
    }

    const TDBGrid &m_grid;
    const bool m_values;
    const bool m_views;
    QList<TField *> m_fields;
    mutable std::vector<std::array<char, 24>> m_digits; // each column's last number written out
    QList<int> m_rows; // the selected rows; empty: every row
    int m_count = 0;
};

ExportTable TDBGrid::exportLayout() const
{
    ExportTable t;
    t.title = window() ? window()->windowTitle() : QString();
    for (int c = 0; c < ColumnCount(); ++c) {
        TField *f = ColumnField(c);
        t.addColumn(f->DisplayName(), exportKindOf(f->DataType()), f->displayWidthChars());
    }
    return t;
}

ExportTable TDBGrid::ExportData(bool allRows) const
{
    ExportTable t = exportLayout();
    const ExportSource rows(*this, allRows, true, false);
    t.rows.resize(rows.count());
    for (int r = 0; r < rows.count(); ++r)
        rows.cells(r, t.rows[r]);
    return t;
}

void TDBGrid::ExportToFile(ExportFormat format, const QString &fileName, bool allRows) const
{
    // Only XLS keeps typed values; the other formats write the texts.
    exportToFile(exportLayout(), ExportSource(*this, allRows, format == ExportFormat::Xls, true), format, fileName);
}

bool TDBGrid::SaveAsDialog(const QString &defaultName, const QString &title)
{
    try {
        QString filter;
        QString file = platform::ui().saveFile(this, title, defaultName, exportDialogFilter(), &filter);
        if (file.isEmpty())
            return false;
        const ExportFormat format = exportFormatForFilter(filter);
        file = withExportExtension(file, format);
        ExportToFile(format, file);
        return true;
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
        return false;
    }
}

ColumnKind exportKindOf(TFieldType type)
{
    if (isIntegerType(type) || isFloatType(type))
        return ColumnKind::Number;
    switch (type) {
    case ftBoolean: return ColumnKind::Boolean;
    case ftDate: return ColumnKind::Date;
    case ftDateTime: return ColumnKind::DateTime;
    default: return ColumnKind::Text;
    }
}

} // namespace platform::widgets
