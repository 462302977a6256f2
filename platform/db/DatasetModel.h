#pragma once
// A Qt table model over a dataset.
#include "platform/db/DataSet.h"

#include <QAbstractTableModel>

namespace platform::db {

// A table model over a dataset for QTableView: one column per visible field in field order,
// one row per visible record (plus the pending one while inserting). Editing a cell moves the
// dataset to the row, puts it in edit mode and sets the field; the record is posted when the
// dataset moves on or Post() is called (read-only and calculated fields are not editable).
// Roles: DisplayRole gives the field's display text, EditRole its typed value, TextAlignmentRole
// its alignment, Qt::UserRole the TField*, headers the DisplayName.
class TDatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDatasetModel(QObject *parent = nullptr);
    ~TDatasetModel() override;

    void setDataSource(TDataSource *source);
    TDataSource *dataSource() const;
    TDataSet *dataSet() const;

    // The field shown in a column (nullptr when out of range) and the column of a field (-1).
    TField *fieldAt(int column) const;
    int columnOf(const TField *field) const;
    // The visible row of the dataset's current record (-1 when none).
    int currentRow() const;
    // Moves the dataset to a row (posting a pending edit).
    void setCurrentRow(int row);
    // Re-reads the field list and row count.
    void reset();
    // The stored value of a cell as the roles below read it (the pending edit for the row being
    // edited); null when there is none.
    QVariant storedAt(int row, int column) const;

    // When true the model edits through the dataset on setData (default true).
    bool editable = true;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The dataset moved to another record (row -1: none).
    void currentRowChanged(int row);
    // An edit through setData failed; the message is readable.
    void editFailed(const QString &message);

private:
    class Link;
    std::unique_ptr<Link> m_link;
    QList<TField *> m_columns;
    int m_rows = 0;
    int m_adding = -1; // while rows are added: how many there were
    void rowsAdded(int first);
    void rebuild();
};

} // namespace platform::db
