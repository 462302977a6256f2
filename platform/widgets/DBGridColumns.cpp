// A grid's columns: the frozen first column, the sort markers of the titles, and columns moved.
#include "platform/widgets/DBGrid.h"

#include "platform/core/UiService.h"
#include "platform/widgets/DBGridParts.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

using namespace platform::db;

namespace platform::widgets {

void TDBGrid::SetFrozenCols(int count)
{
    m_frozen = std::clamp(count, 0, 1);
    if (m_frozen && !m_frozenView) {
        // A view of the same rows laid over the left edge: it shows the first column whatever
        // the grid's sideways scrolling, drawn by the grid's own delegate and titles.
        m_frozenView = new FrozenColumn(this);
        m_frozenView->setObjectName(QStringLiteral("frozenColumn"));
        auto *titles = new Header(this);
        titles->setSectionsMovable(false);
        m_frozenView->setHorizontalHeader(titles);
        // The rows' height before the rows: set afterwards it is set row by row.
        m_frozenView->verticalHeader()->setMinimumSectionSize(verticalHeader()->minimumSectionSize());
        m_frozenView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozenView->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        m_frozenView->setModel(m_model);
        m_frozenView->setItemDelegate(itemDelegate());
        m_frozenView->setFocusPolicy(Qt::NoFocus);
        m_frozenView->setFrameShape(QFrame::NoFrame);
        m_frozenView->setWordWrap(false);
        m_frozenView->setShowGrid(showGrid());
        m_frozenView->setGridStyle(gridStyle());
        m_frozenView->verticalHeader()->hide();
        m_frozenView->setSelectionMode(QAbstractItemView::NoSelection);
        m_frozenView->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_frozenView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_frozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozenView->setVerticalScrollMode(verticalScrollMode());
        viewport()->stackUnder(m_frozenView);
        // Whatever repaints the grid's rows (current row, selection, colours) repaints these.
        viewport()->installEventFilter(this);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozenView->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(m_frozenView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(titles, &QHeaderView::sectionClicked, m_header, &QHeaderView::sectionClicked);
        connect(titles, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (logical == 0 && columnWidth(0) != size)
                setColumnWidth(0, size);
        });
        // A press in it is a press on the grid's row: the record, and Ctrl or Shift select rows.
        connect(m_frozenView, &QAbstractItemView::pressed, this, [this](const QModelIndex &idx) {
            setCurrentIndex(idx);
            cellPressed(idx, QGuiApplication::mouseButtons() & Qt::LeftButton ? Qt::LeftButton : Qt::NoButton,
                        QGuiApplication::keyboardModifiers());
        });
        connect(m_frozenView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
            if (OnDblClick)
                OnDblClick(*this);
        });
    }
    if (m_frozenView)
        m_frozenView->setVisible(m_frozen > 0);
    updateFrozen();
}

void TDBGrid::updateFrozen()
{
    if (!m_frozenView || !m_frozen)
        return;
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_frozenView->setColumnHidden(c, c != 0);
    const int width = m_model->columnCount() ? columnWidth(0) : 0;
    if (m_model->columnCount() > 0 && m_frozenView->columnWidth(0) != width)
        m_frozenView->setColumnWidth(0, width);
    m_frozenView->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozenView->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                              viewport()->height() + horizontalHeader()->height());
    m_frozenView->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TDBGrid::SetSortMarks(const QList<TSortMark> &marks)
{
    m_marking.setMarks(marks);
    m_header->viewport()->update();
}

void TDBGrid::ClickTitle(int column, bool multi)
{
    const QString name = titleFieldAt(column);
    if (name.isEmpty() || !m_marking.click(name, multi))
        return;
    m_header->viewport()->update();
    if (OnSortMarkingChanged) {
        try {
            OnSortMarkingChanged(*this);
        } catch (const std::exception &e) {
            platform::ui().error(this, QString::fromUtf8(e.what()));
        }
    }
}

void TDBGrid::sectionMoved(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(logical);
    if (m_applying)
        return;
    // The fields' order is the column order: undo the header's own move and move the field.
    QTimer::singleShot(0, this, [this, oldVisual, newVisual] {
        m_applying = true;
        m_header->moveSection(newVisual, oldVisual);
        m_applying = false;
        MoveColumn(oldVisual, newVisual);
    });
}

void TDBGrid::MoveColumn(int from, int to)
{
    TField *f = ColumnField(from);
    TField *target = ColumnField(to);
    if (!f || !target || from == to)
        return;
    try {
        f->Index = target->Index();
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
        return;
    }
    m_model->reset();
    if (OnColumnMoved)
        OnColumnMoved(*this, from, to);
}

} // namespace platform::widgets
