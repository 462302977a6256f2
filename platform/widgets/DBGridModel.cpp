// A grid over its data source: made with its parts, its model following the dataset, and the rows
// read after the first paint.
#include "platform/widgets/DBGrid.h"

#include "platform/core/UiService.h"
#include "platform/widgets/DBGridParts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

using namespace platform::db;

namespace platform::widgets {

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent), m_link(std::make_unique<Link>(this))
{
    m_model = new Model(this);
    m_model->editable = true;
    m_header = new Header(this);
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new Delegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    // Selection is kept by the grid itself; rows as the unit also stop the view from making the
    // top visible row current when a title is pressed (to sort or to drag the column).
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(m_model, &QAbstractItemModel::modelReset, this, &TDBGrid::modelWasReset);
    connect(m_model, &TDatasetModel::currentRowChanged, this, &TDBGrid::syncCurrentFromDataset);
    connect(m_model, &TDatasetModel::editFailed, this, [this](const QString &msg) {
        platform::ui().error(this, msg);
    });
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!TitleSortMarking)
            return;
        const bool multi = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
        ClickTitle(logical, multi);
    });
    connect(m_header, &QHeaderView::sectionMoved, this, &TDBGrid::sectionMoved);
    connect(m_header, &QHeaderView::sectionResized, this, &TDBGrid::sectionResized);
    connect(qApp, &QApplication::focusChanged, this, &TDBGrid::focusMoved);
}

TDBGrid::~TDBGrid()
{
    // Whoever listens to the grid or its model (the window it sits in) may be half gone by now:
    // nothing of the detach reaches them.
    blockSignals(true);
    m_model->blockSignals(true);
    OnSortMarkingChanged = nullptr;
    OnColumnMoved = nullptr;
    OnColWidthsChanged = nullptr;
    OnGetCellParams = nullptr;
    OnSelectionChanged = nullptr;
    OnDblClick = nullptr;
    OnKeyDown = nullptr;
    OnCellClick = nullptr;
    OnMouseUp = nullptr;
    disconnect(m_model, nullptr, this, nullptr);
    // The focus leaves this grid while QWidget's destructor runs, when it is a grid no more.
    disconnect(qApp, &QApplication::focusChanged, this, &TDBGrid::focusMoved);
    m_link->SetDataSource(nullptr);
    m_model->setDataSource(nullptr);
}

TDataSource *TDBGrid::DataSource() const
{
    return m_model->dataSource();
}

void TDBGrid::SetDataSource(TDataSource *source)
{
    ClearSelection();
    m_link->SetDataSource(source);
    m_model->setDataSource(source);
    modelWasReset();
}

TDatasetModel *TDBGrid::datasetModel() const
{
    return m_model;
}

TDataSet *TDBGrid::DataSet() const
{
    return m_model->dataSet();
}

int TDBGrid::ColumnCount() const
{
    return m_model->columnCount();
}

TField *TDBGrid::ColumnField(int column) const
{
    return m_model->fieldAt(column);
}

QString TDBGrid::titleFieldAt(int column) const
{
    TField *f = ColumnField(column);
    return f ? f->FieldName() : QString();
}

void TDBGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!m_frozenView || !m_frozen || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // The frozen column is always in sight: a cell of it scrolls the rows only, and a cell of
    // another column is never left under it.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (index.column() == 0) {
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    const int hidden = columnWidth(0) - columnViewportPosition(index.column());
    if (hidden > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}

void TDBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (m_frozenView && m_frozen)
        m_frozenView->viewport()->update();
}

void TDBGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // The rows a list left for after its first screen, where the list does not read them on a
    // thread of its own, are read once that screen stands painted, a slice at a time between
    // the window's events; a refusal met meanwhile is told from here.
    TDataSet *ds = DataSet();
    if (ds && ((ds->ReadingRows() && !ds->ReadingAlone()) || ds->ReadRefused()) && !m_restQueued) {
        m_restQueued = true;
        QTimer::singleShot(0, this, &TDBGrid::readRest);
    }
}

void TDBGrid::readRest()
{
    m_restQueued = false;
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    try {
        // Also tells a refusal met while something else needed the rows.
        const bool more = ds->ReadSlice() && !ds->ReadingAlone();
        if (more && !m_restQueued) {
            m_restQueued = true;
            QTimer::singleShot(0, this, &TDBGrid::readRest);
        }
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

void TDBGrid::rowsReadOn(int first)
{
    // Rows added below the last row shown change only the scroll bars.
    const TDataSet *ds = DataSet();
    const int lastShown = rowAt(viewport()->height() - 1);
    const int now = ds ? ds->RowsRead() : -1;
    const int unseen = lastShown >= 0 && lastShown < first - 1 && now > first ? now : -1;
    m_unseenRows = unseen;
    if (m_frozenView)
        static_cast<FrozenColumn *>(m_frozenView)->unseenRows = unseen;
}

void TDBGrid::doItemsLayout()
{
    if (onlyUnseenRowsAdded(m_unseenRows, m_model))
        updateGeometries();
    else
        QTableView::doItemsLayout();
}

void TDBGrid::modelWasReset()
{
    m_unseenRows = -1;
    if (m_frozenView)
        static_cast<FrozenColumn *>(m_frozenView)->unseenRows = -1;
    ApplyColumnWidths();
    // Drop bookmarks of records that are gone.
    if (TDataSet *ds = DataSet()) {
        QList<TBookmark> keep;
        for (const TBookmark &bm : m_selected)
            if (ds->Active() && ds->rowOf(bm) >= 0)
                keep << bm;
        if (keep.size() != m_selected.size()) {
            m_selected = keep;
            m_selectedIds.clear();
            for (const TBookmark &bm : keep)
                m_selectedIds.insert(bm.id);
            selectionChangedNow();
        }
    }
    syncCurrentFromDataset(m_model->currentRow());
    m_header->viewport()->update();
    // The scroll bars are shown or hidden after the reset has been handled (a queued call), so
    // the current record was scrolled to on the viewport's old height: it may sit under the
    // horizontal scroll bar. It is brought into sight again once they have settled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (currentIndex().isValid())
                scrollTo(currentIndex());
        },
        Qt::QueuedConnection);
}

void TDBGrid::syncCurrentFromDataset(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (row >= 0 && ColumnCount() > 0) {
        // A reset of the rows (a new row, a delete) keeps the column the user was in.
        const int col = std::clamp(currentIndex().isValid() ? currentIndex().column() : m_column, 0, ColumnCount() - 1);
        setCurrentIndex(m_model->index(row, col));
    } else {
        setCurrentIndex(QModelIndex());
    }
    m_syncing = false;
    viewport()->update();
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Moving away from a cell whose typed text its field cannot hold stays in the cell.
    if (m_cellEditor && previous.isValid() && previous == m_cellIndex && current != previous) {
        const QString problem = cellProblem();
        if (!problem.isEmpty()) {
            refuseCell(problem);
            selectionModel()->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
            return;
        }
    }
    QTableView::currentChanged(current, previous);
    // A name the left cell offers to add is asked about now, with its editor closed and before
    // a move to another row posts the row.
    if (!m_pendingField.isEmpty() && !addPendingName()) {
        // The row's edit was dropped and the rows read again: the view follows the dataset.
        QTimer::singleShot(0, this, [this] { syncCurrentFromDataset(m_model->currentRow()); });
        return;
    }
    if (current.isValid())
        m_column = current.column();
    if (!m_syncing && current.isValid() && current.row() != m_model->currentRow()) {
        m_syncing = true;
        bool failed = false;
        try {
            TDataSet *ds = DataSet();
            if (ds && ds->State() == dsInsert && !m_rowTouched)
                ds->Cancel(); // a new row left empty is dropped
            m_model->setCurrentRow(current.row());
        } catch (const std::exception &e) {
            failed = true;
            platform::ui().error(this, QString::fromUtf8(e.what()));
        }
        m_syncing = false;
        // A record that could not be posted keeps the dataset where it was; so does the view.
        // A posted new row re-reads the rows, which takes the view's current cell away.
        if (failed || m_model->currentRow() != current.row() || !currentIndex().isValid())
            QTimer::singleShot(0, this, [this] { syncCurrentFromDataset(m_model->currentRow()); });
    }
    if (previous.row() != current.row())
        viewport()->update();
}

bool TDBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (m_readOnly)
        return false;
    return QTableView::edit(index, trigger, event);
}

} // namespace platform::widgets
