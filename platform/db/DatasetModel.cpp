/*
 * Shows a dataset's visible fields as columns and its read rows as table rows for Qt views, and
 * reads and writes cells through the dataset. The nested Link receives the data source's
 * notifications and turns them into a full reset, a row insertion or dataChanged signals.
 * rebuild() refreshes the column list and the cached row count m_rows; rowsAdded() and
 * StateChanged compare against m_rows to choose between inserting rows and resetting. While new
 * rows are being announced, m_adding makes rowCount() report the count from before them.
 */
#include "platform/db/DatasetModel.h"

namespace platform::db {

class TDatasetModel::Link : public TDataLink {
public:
    explicit Link(TDatasetModel *m) : m_m(m) {}

protected:
    void ActiveChanged() override { m_m->rebuild(); }
    void DataSetChanged() override { m_m->rebuild(); }
    void LayoutChanged() override { m_m->rebuild(); }
    // Other state changes, such as entering edit, leave the row count alone and so skip the reset,
    // which keeps the view's selection and scroll position.
    void StateChanged() override
    {
        // Entering or leaving insert adds or removes the pending row.
        const int rows = m_m->rowCount();
        if (rows != m_m->m_rows)
            m_m->rebuild();
    }
    void DataSetScrolled(int) override { emit m_m->currentRowChanged(m_m->currentRow()); }
    void RowsAdded(int first) override { m_m->rowsAdded(first); }
    // A field that has no column, or nullptr for the whole record, refreshes every cell of the
    // current row. With no columns, nothing is emitted.
    void RecordChanged(TField *field) override
    {
        const int row = m_m->currentRow();
        if (row < 0)
            return;
        const int col = field ? m_m->columnOf(field) : -1;
        if (col >= 0)
            emit m_m->dataChanged(m_m->index(row, col), m_m->index(row, col));
        else if (!m_m->m_columns.isEmpty())
            emit m_m->dataChanged(m_m->index(row, 0), m_m->index(row, int(m_m->m_columns.size()) - 1));
    }

private:
    TDatasetModel *m_m;
};

// The link is created here but is connected to nothing until setDataSource().
TDatasetModel::TDatasetModel(QObject *parent) : QAbstractTableModel(parent), m_link(std::make_unique<Link>(this)) {}

TDatasetModel::~TDatasetModel()
{
    blockSignals(true); // its listeners may be half gone
    // Detaches the link, so the source stops notifying a model that is being destroyed.
    m_link->SetDataSource(nullptr);
}

void TDatasetModel::setDataSource(TDataSource *source)
{
    m_link->SetDataSource(source);
    // Rebuilt even when the source has no dataset, so the model drops the old columns and rows.
    rebuild();
}

TDataSource *TDatasetModel::dataSource() const { return m_link->DataSource(); }
TDataSet *TDatasetModel::dataSet() const { return m_link->DataSet(); }

void TDatasetModel::reset() { rebuild(); }

void TDatasetModel::rebuild()
{
    beginResetModel();
    m_columns.clear();
    TDataSet *ds = dataSet();
    if (ds) {
        for (TField *f : ds->Fields())
            if (f->Visible())
                m_columns << f;
    }
    m_rows = 0;
    m_rows = rowCount();
    endResetModel();
    // Views learn the current row again after every reset.
    emit currentRowChanged(currentRow());
}

TField *TDatasetModel::fieldAt(int column) const { return m_columns.value(column, nullptr); }

int TDatasetModel::columnOf(const TField *field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == field)
            return i;
    return -1;
}

int TDatasetModel::currentRow() const
{
    TDataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return -1;
    const int rec = ds->RecNo();
    // RecNo is one-based, and 0 or less means no record: RecNo 1 gives row 0.
    return rec > 0 ? rec - 1 : -1;
}

void TDatasetModel::setCurrentRow(int row)
{
    TDataSet *ds = dataSet();
    if (!ds || !ds->Active() || row == currentRow())
        return;
    // A pending insert must leave insert state first. If CheckBrowseMode() leaves the dataset
    // still inserting, for example because a handler aborted the post, the move is dropped.
    if (ds->State() == dsInsert) {
        ds->CheckBrowseMode();
        if (ds->State() == dsInsert)
            return;
    }
    ds->SetRecNo(row + 1);
}

int TDatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    TDataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return 0;
    if (m_adding >= 0)
        return m_adding; // the rows before those being added
    // While inserting, the pending record counts as one more row than those read.
    return ds->RowsRead() + (ds->State() == dsInsert ? 1 : 0);
}

void TDatasetModel::rowsAdded(int first)
{
    const int now = rowCount();
    // The new rows must start exactly where the model's rows ended and add at least one; otherwise
    // the model resets. For example, with m_rows 100, first 100 and now 150, rows 100 to 149 are
    // inserted.
    if (first != m_rows || now <= first) {
        rebuild();
        return;
    }
    // beginInsertRows() needs rowCount() to still report the old count, so m_adding holds that
    // count until the call returns.
    m_adding = first;
    beginInsertRows(QModelIndex(), first, now - 1);
    m_adding = -1;
    m_rows = now;
    endInsertRows();
}

int TDatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDatasetModel::data(const QModelIndex &index, int role) const
{
    TDataSet *ds = dataSet();
    TField *f = fieldAt(index.column());
    if (!ds || !f || !ds->Active() || !index.isValid())
        return QVariant();
    if (role == Qt::UserRole)
        return QVariant::fromValue(static_cast<QObject *>(f));
    if (role == Qt::TextAlignmentRole)
        return int(f->Alignment | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // A value that cannot be read or converted shows as an empty cell instead of throwing into the
    // view.
    try {
        const QVariant stored = storedAt(index.row(), index.column());
        return role == Qt::DisplayRole ? QVariant(f->formatDisplay(stored)) : f->fromStored(stored);
    } catch (const std::exception &) {
        return QVariant();
    }
}

QVariant TDatasetModel::storedAt(int row, int column) const
{
    TDataSet *ds = dataSet();
    TField *f = fieldAt(column);
    if (!ds || !f || !ds->Active())
        return QVariant();
    try {
        const int cur = currentRow();
        // The row being edited or inserted shows the record buffer, not the stored row.
        if ((ds->State() == dsEdit || ds->State() == dsInsert) && row == cur)
            return ds->fieldValue(f);
        int viewRow = row;
        // A pending insert sits at the current position and pushes later view rows down by one.
        // With cur 3, model row 5 reads view row 4.
        if (ds->State() == dsInsert && cur >= 0 && row > cur)
            --viewRow;
        return ds->valueAt(viewRow, f);
    } catch (const std::exception &) {
        return QVariant();
    }
}

bool TDatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !editable)
        return false;
    TDataSet *ds = dataSet();
    TField *f = fieldAt(index.column());
    if (!ds || !f || !ds->Active())
        return false;
    try {
        // Moving first may post a pending edit. If the post or the move is refused, the row stays
        // where it was and setData returns false.
        setCurrentRow(index.row());
        if (currentRow() != index.row())
            return false;
        // A cell left as it was does not start an edit of its row.
        if (ds->State() == dsBrowse && data(index, Qt::EditRole) == value)
            return true;
        // The record stays in edit until the dataset moves on or is posted.
        ds->Edit();
        f->setAsVariant(value);
        return true;
    } catch (const std::exception &e) {
        emit editFailed(QString::fromUtf8(e.what()));
        return false;
    }
}

QVariant TDatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        TField *f = fieldAt(section);
        if (!f)
            return QVariant();
        if (role == Qt::DisplayRole)
            return f->DisplayName();
        if (role == Qt::UserRole)
            return QVariant::fromValue(static_cast<QObject *>(f));
        return QVariant();
    }
    // Vertical headers number the rows from 1.
    if (role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

Qt::ItemFlags TDatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    TDataSet *ds = dataSet();
    TField *f = fieldAt(index.column());
    // Lookup fields are not excluded here; only read-only and calculated fields are.
    if (editable && ds && f && ds->CanModify() && !f->ReadOnly && f->FieldKind() != fkCalculated)
        fl |= Qt::ItemIsEditable;
    return fl;
}

} // namespace platform::db
