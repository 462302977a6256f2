/*
 * Implements TSortGrid, a QTableView over a TSortGridModel whose row 0 is the header and whose
 * rows 1 and up are data. TSortGridAdapter exposes the data rows to Qt with a one-row offset.
 * TSortGridHeader paints row 0 and turns clicks into sorting. TSortGridDelegate paints the cells
 * and creates TMyInplaceEdit editors that write each keystroke straight into the model. The grid
 * is the model's listener and mirrors the model's current cell into Qt's current index. Key, mouse
 * and wheel input goes to the model first and reaches the base view only when the model leaves it.
 * A child QListWidget serves as the drop-down list of combo cells.
 */
#include "kit/grid/SortGrid.h"

#include "kit/controls/colorbtn.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace kit {

// ---------------------------------------------------------------------------------------------
// Artwork

void DrawCheckImage(QPainter &p, const QRect &r, bool checked)
{
    // save/restore hands the pen, brush and render hints back to the caller unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(ColorToQColor(clBtnShadow));
    p.setBrush(ColorToQColor(clWindow));
    // A 1-pixel unantialiased outline covers the right and bottom edges one pixel further out, so
    // the rect is shrunk by one to stay inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (checked) {
        QPen pen(ColorToQColor(clWindowText));
        pen.setWidth(2);
        p.setPen(pen);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The tick is two strokes through points placed at fractions of the box. For a 10×10 box
        // at the origin they fall at (2,5), (4.2,7.5) and (8.2,2.2).
        const QPointF a(r.left() + r.width() * 0.2, r.top() + r.height() * 0.5);
        const QPointF b(r.left() + r.width() * 0.42, r.top() + r.height() * 0.75);
        const QPointF c(r.left() + r.width() * 0.82, r.top() + r.height() * 0.22);
        p.drawLine(a, b);
        p.drawLine(b, c);
    }
    p.restore();
}

static void drawButtonFace(QPainter &p, const QRect &r)
{
    // Light top and left edges with dark bottom and right edges give the button a raised look.
    p.fillRect(r, ColorToQColor(clBtnFace));
    p.setPen(ColorToQColor(clBtnHighlight));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(ColorToQColor(clBtnShadow));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void DrawComboImage(QPainter &p, const QRect &r)
{
    p.save();
    drawButtonFace(p, r);
    const QPoint c = r.center();
    QPolygon tri;
    // A point-down triangle 7 px wide and 3 px high, centred on the button.
    tri << QPoint(c.x() - 3, c.y() - 1) << QPoint(c.x() + 3, c.y() - 1) << QPoint(c.x(), c.y() + 2);
    p.setPen(ColorToQColor(clBtnText));
    p.setBrush(ColorToQColor(clBtnText));
    p.drawPolygon(tri);
    p.restore();
}

void DrawEllipsisImage(QPainter &p, const QRect &r)
{
    p.save();
    drawButtonFace(p, r);
    const QPoint c = r.center();
    // Three 2×2 dots, 4 px apart, just below the centre line.
    for (int dx : {-4, 0, 4})
        p.fillRect(QRect(c.x() + dx - 1, c.y() + 1, 2, 2), ColorToQColor(clBtnText));
    p.restore();
}

void DrawSortArrow(QPainter &p, const QRect &r, bool ascending)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPolygonF tri;
    const double l = r.left(), t = r.top(), w = r.width(), h = r.height();
    // Ascending points up and descending points down; both triangles span the whole rect.
    if (ascending)
        tri << QPointF(l + w / 2.0, t) << QPointF(l + w, t + h) << QPointF(l, t + h);
    else
        tri << QPointF(l, t) << QPointF(l + w, t) << QPointF(l + w / 2.0, t + h);
    p.setPen(Qt::NoPen);
    p.setBrush(ColorToQColor(clBtnShadow).darker(160));
    p.drawPolygon(tri);
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Adapter: data rows 1.. of the model as rows 0.. of a Qt model; row 0 is the header.

class TSortGridAdapter : public QAbstractTableModel {
public:
    explicit TSortGridAdapter(TSortGridModel &m, QObject *parent) : QAbstractTableModel(parent), m_m(m) {}
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The header row is not a Qt row, so a model with RowCount 1 shows no data rows.
        return parent.isValid() ? 0 : m_m.RowCount() - 1;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_m.ColCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Qt row r reads model row r+1. Display and edit roles return the same cell text.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_m.Cells(index.column(), index.row() + 1);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_m.Cells(section, 0);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Cells are editable only under goEditing, and never check-box or combo cells; those
        // change through cellAction instead.
        if (m_m.Options & goEditing) {
            const TCellKind k = m_m.CellKind(index.column(), index.row() + 1);
            if (!k.CheckBox && !k.Combobox)
                f |= Qt::ItemIsEditable;
        }
        return f;
    }
    // Same counts: only the texts changed, and a reset would lose the column widths.
    void reset()
    {
        // m_rows and m_cols start at -1, so the first call always does a full reset.
        if (m_rows == rowCount() && m_cols == columnCount()) {
            if (m_rows > 0 && m_cols > 0)
                emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
            // With no columns, the header range collapses to 0..0 rather than going negative.
            emit headerDataChanged(Qt::Horizontal, 0, std::max(0, m_cols - 1));
            return;
        }
        beginResetModel();
        m_rows = rowCount();
        m_cols = columnCount();
        endResetModel();
    }
    void cell(int col, int row)
    {
        // Only data rows arrive here, because cellChanged repaints the header itself for row 0.
        const QModelIndex i = index(row - 1, col);
        emit dataChanged(i, i);
    }

private:
    TSortGridModel &m_m;
    int m_rows = -1, m_cols = -1;
};

// ---------------------------------------------------------------------------------------------
// Header: row 0 of the model, cut to fit, with the sort arrow.

class TSortGridHeader : public QHeaderView {
public:
    explicit TSortGridHeader(TSortGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        // Clickable sections let the press and release handlers below turn a click into a call to
        // headerClicked.
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter *p, const QRect &rect, int col) const override
    {
        const TSortGridModel &m = m_grid->m_model;
        p->save();
        TGridDrawState st;
        st.Fixed = true;
        TFormatOptions base;
        base.Brush = ColorToQColor(clBtnFace);
        base.Font = m_grid->font();
        base.FontColor = ColorToQColor(clBtnText);
        // CellFormat may override the base brush, font, colour and alignment for the header cell;
        // no cell kind is asked for.
        const TFormatOptions f = m.CellFormat(col, 0, st, nullptr, base);
        p->fillRect(rect, f.Brush);
        p->setPen(ColorToQColor(clBtnHighlight));
        p->drawLine(rect.topLeft(), rect.bottomLeft());
        p->drawLine(rect.topLeft(), rect.topRight());
        p->setPen(ColorToQColor(clBtnShadow));
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());

        const bool sorted = m.SortOptions.CanSort && m.SortOptions.SortCol == col;
        const QFontMetrics fm(f.Font);
        // A sorted column keeps 12 px free for the arrow; other columns keep 1 px.
        const int available = rect.width() - (sorted ? 12 : 1);
        const QString text = TruncateHeaderText(m.Cells(col, 0), available,
                                                [&fm](const QString &s) { return fm.horizontalAdvance(s); });
        const int tw = fm.horizontalAdvance(text), th = fm.height();
        // x and y are offsets inside the section. For a 100 px section and 40 px of text:
        // right-aligned gives 58, centred 30, left-aligned 2.
        int x = f.AlignmentHorz == taRightJustify ? rect.width() - tw - 2
                : f.AlignmentHorz == taCenter     ? (rect.width() - tw) / 2
                                                  : 2;
        int y = f.AlignmentVert == taBottomJustify ? rect.height() - th - 3
                : f.AlignmentVert == taMiddle      ? (rect.height() - th) / 2
                                                   : 2;
        if (sorted) {
            // The text moves 11 px right to clear the arrow. The arrow starts 3 px in and is 8 px
            // wide, or narrower when the section is 10 px or less.
            x += 11;
            const int aw = rect.width() <= 10 ? rect.width() - 3 : 8;
            DrawSortArrow(*p, QRect(rect.left() + 3, rect.top() + rect.height() / 2 - 4, aw, 7),
                          m.SortOptions.SortDirection == sdAscending);
        }
        if (!f.SuppressText) {
            // The clip stops inside the 1 px bevel, so long text cannot paint over the edges.
            p->setClipRect(rect.adjusted(1, 1, -1, -1));
            p->setFont(f.Font);
            p->setPen(f.FontColor.isValid() ? f.FontColor : ColorToQColor(clBtnText));
            p->drawText(QRect(rect.left() + x, rect.top() + y, rect.width(), th), Qt::AlignLeft | Qt::AlignTop, text);
        }
        p->restore();
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        m_downSection = logicalIndexAt(e->position().toPoint());
        QHeaderView::mousePressEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QHeaderView::mouseReleaseEvent(e);
        const QPoint pos = e->position().toPoint();
        const int col = logicalIndexAt(pos);
        // A click counts only when press and release are over the same section and are not part of
        // a double click. The double-click flag is cleared on the release that follows it.
        if (col < 0 || col != m_downSection || m_doubleClicked) {
            m_doubleClicked = false;
            return;
        }
        const int left = sectionViewportPosition(col);
        const int right = left + sectionSize(col);
        // Releases within 5 px of either edge are left to resizing and do not sort.
        if (pos.x() - left <= 5 || right - pos.x() <= 5)
            return;
        m_grid->headerClicked(col, e->button());
    }

    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        m_doubleClicked = true;
        if (e->button() == Qt::LeftButton) {
            const int x = e->position().toPoint().x();
            // The walk goes in visual order. A double click within 3 px of a section's right edge
            // autosizes only the first section that matches.
            for (int v = 0; v < count(); ++v) {
                const int col = logicalIndex(v);
                const int right = sectionViewportPosition(col) + sectionSize(col);
                if (std::abs(right - x) <= 3) {
                    m_grid->AutoSizeColumn(col, true);
                    break;
                }
            }
            // OnDblClick fires for every left double click on the header, whether or not it was on
            // an edge.
            if (m_grid->OnDblClick)
                m_grid->OnDblClick();
        }
        e->accept();
    }

private:
    TSortGrid *m_grid;
    int m_downSection = -1;
    bool m_doubleClicked = false;
};

// ---------------------------------------------------------------------------------------------
// Cells

class TSortGridDelegate : public QStyledItemDelegate {
public:
    explicit TSortGridDelegate(TSortGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TSortGridModel &m = m_grid->m_model;
        const int col = index.column(), row = index.row() + 1;
        const QRect r = option.rect;
        p->save();
        TFormatOptions base;
        base.Brush = ColorToQColor(clWindow);
        base.Font = m_grid->font();
        base.FontColor = ColorToQColor(clWindowText);
        // While the model is updating or its rows are hidden, every data cell is painted as a
        // blank window-coloured box.
        if (m.NowUpdating() || m.HideRows) {
            p->fillRect(r, base.Brush);
            p->restore();
            return;
        }
        TGridDrawState st;
        // Focus is judged by the model's current cell, not by Qt's current index.
        st.Focused = m.Col() == col && m.Row() == row;
        st.Selected = m.IsRowSelected(row);
        TCellKind kind;
        TFormatOptions f = m.CellFormat(col, row, st, &kind, base);
        QColor brush = f.Brush, pen = f.FontColor.isValid() ? f.FontColor : base.FontColor;
        // Range selection, or multi-selection outside editing, replaces the format's colours with
        // the highlight colours.
        if (((m.Options & goRangeSelect) && m.InSelectedRect(row))
            || (m.MultiSelect() && !m.Editing && m.IsRowSelected(row))) {
            brush = ColorToQColor(clHighlight);
            pen = ColorToQColor(clHighlightText);
        }
        p->fillRect(r, brush);
        // The clip keeps text, check box and buttons inside the cell.
        p->setClipRect(r);

        if (!kind.CheckBox && !f.SuppressText) {
            const QString text = m.Cells(col, row);
            const QFontMetrics fm(f.Font);
            const int tw = fm.horizontalAdvance(text), th = fm.height();
            const int x = f.AlignmentHorz == taRightJustify ? r.width() - tw - 2
                          : f.AlignmentHorz == taCenter     ? (r.width() - tw) / 2
                                                            : 2;
            const int y = f.AlignmentVert == taBottomJustify ? r.height() - th - 3
                          : f.AlignmentVert == taMiddle      ? (r.height() - th) / 2
                                                             : 2;
            p->setFont(f.Font);
            p->setPen(pen);
            // The text rect is at least as wide as the text; the clip set above still cuts it at
            // the cell edge.
            p->drawText(QRect(r.left() + x, r.top() + y, std::max(tw, r.width()), th), Qt::AlignLeft | Qt::AlignTop,
                        text);
        }
        if (kind.CheckBox) {
            // The check box is 10×10 and centred, and narrower when the cell is 10 px wide or
            // less.
            const int w = r.width() <= 10 ? r.width() - 1 : 10;
            const QRect box(r.left() + (r.width() - w) / 2, r.top() + r.height() / 2 - 5, w, 10);
            // Only a cell text of exactly "true" draws as checked.
            DrawCheckImage(*p, box, m.Cells(col, row) == QLatin1String("true"));
        }
        const bool currentRow = m.Row() == row;
        // Buttons take the rightmost 16 px, or the whole cell when it is narrower.
        const int bw = std::min(16, r.width());
        const QRect button(r.right() - bw + 1, r.top(), bw, r.height());
        // The combo button shows on the current row, in the current column or in every combo cell
        // of that row while editing. The ellipsis button shows on the current row everywhere
        // except the current column.
        if (kind.Combobox && currentRow && (m.Col() == col || m.Editing))
            DrawComboImage(*p, button);
        if (kind.Ellipsis && currentRow && m.Col() != col)
            DrawEllipsisImage(*p, button);
        if (f.BevelStyle != cbNone) {
            if (m.Options & goFixedVertLine) {
                p->setPen(f.BevelShadowColor);
                p->drawLine(r.right(), r.top(), r.right(), r.bottom());
                p->setPen(f.BevelLightColor);
                p->drawLine(r.left(), r.top(), r.left(), r.bottom());
            }
            if (m.Options & goFixedHorzLine) {
                p->setPen(f.BevelShadowColor);
                p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
                p->setPen(f.BevelLightColor);
                p->drawLine(r.left(), r.top(), r.right(), r.top());
            }
        }
        // The dotted focus frame is drawn only when the grid has focus and is in single-select
        // mode.
        if (st.Focused && m_grid->hasFocus() && !m.MultiSelect()) {
            QPen dot(ColorToQColor(clWindowText));
            dot.setStyle(Qt::DotLine);
            p->setPen(dot);
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(1, 1, -2, -2));
        }
        p->restore();
        // OnDrawCell runs after restore(), so it starts from the painter state the delegate
        // received.
        if (m_grid->OnDrawCell)
            m_grid->OnDrawCell(*p, col, row, r);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *e = new TMyInplaceEdit(parent);
        e->setFrame(false);
        const int col = index.column(), row = index.row() + 1;
        TSortGrid *grid = m_grid;
        // Every edit goes into the model as it is typed, which is why setModelData does nothing.
        QObject::connect(e, &QLineEdit::textEdited, grid,
                         [grid, col, row](const QString &t) { grid->m_model.SetEditText(col, row, t); });
        // For a key meant for the grid, the editor commits and closes, and then a copy of the key
        // is sent to the grid. The grid then moves as if no editor had been open. The copy carries
        // only the key and modifiers, not the text.
        QObject::connect(e, &TMyInplaceEdit::keyForGrid, grid, [grid, e](QKeyEvent *ev) {
            const int key = ev->key();
            const auto mods = ev->modifiers();
            emit grid->itemDelegate()->commitData(e);
            emit grid->itemDelegate()->closeEditor(e, QAbstractItemDelegate::NoHint);
            QKeyEvent copy(QEvent::KeyPress, key, mods);
            QApplication::sendEvent(grid, &copy);
        });
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The editor opens holding the cell's current text.
        static_cast<QLineEdit *>(editor)->setText(m_grid->m_model.Cells(index.column(), index.row() + 1));
    }
    // The text reaches the cells while it is typed; nothing is left to write back.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

private:
    TSortGrid *m_grid;
};

// ---------------------------------------------------------------------------------------------
// Grid

TSortGrid::TSortGrid(QWidget *parent) : TMyCustomGrid(parent)
{
    // The model reports its changes to this grid, which it calls through the listener methods
    // below.
    m_model.SetListener(this);
    m_adapter = new TSortGridAdapter(m_model, this);
    setModel(m_adapter);
    m_header = new TSortGridHeader(this);
    setHorizontalHeader(m_header);
    setItemDelegate(new TSortGridDelegate(this));
    // There is no row header. Rows have a fixed 20 px height, matching the header.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setFixedHeight(20);
    horizontalHeader()->setDefaultSectionSize(64);
    // Selection lives in the model and is painted by the delegate; Qt tracks only the current
    // index.
    setSelectionMode(QAbstractItemView::NoSelection);
    // With per-item scrolling the scroll-bar value is the top data row minus one, which TopRow,
    // ScrollToCell and wheelEvent rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);

    // The combo list is a plain child widget, not a popup, placed over the cell. eventFilter
    // watches its keys and focus.
    m_combo = new QListWidget(this);
    m_combo->setFocusPolicy(Qt::ClickFocus);
    m_combo->setWindowFlags(Qt::Widget);
    m_combo->hide();
    m_combo->installEventFilter(this);
    connect(m_combo, &QListWidget::itemClicked, this, [this] { pickCombo(); });

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (OnColumnWidthsChanged)
            OnColumnWidthsChanged();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (OnRowHeightsChanged)
            OnRowHeightsChanged();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int oldVisual, int newVisual) {
        // Cells move in the model; the header goes back to its plain order.
        QHeaderView *h = horizontalHeader();
        // Blocking the header's signals stops the move-back from re-entering this lambda and stops
        // the resizes from firing OnColumnWidthsChanged.
        const QSignalBlocker block(h);
        const int movedWidth = h->sectionSize(h->logicalIndex(newVisual));
        h->moveSection(newVisual, oldVisual);
        std::vector<int> widths;
        for (int c = 0; c < m_model.ColCount(); ++c)
            widths.push_back(h->sectionSize(c));
        widths.erase(widths.begin() + oldVisual);
        widths.insert(widths.begin() + newVisual, movedWidth);
        m_model.MoveColumn(oldVisual, newVisual);
        for (int c = 0; c < int(widths.size()); ++c)
            h->resizeSection(c, widths[size_t(c)]);
    });
    // Qt's current index starts out on the model's current cell.
    syncCurrent();
}

TSortGrid::~TSortGrid()
{
    // The window listening may be half gone: nothing of the teardown reaches it.
    blockSignals(true);
    OnGetComboBox = nullptr;
    OnSetComboBox = nullptr;
    OnSetEllipsis = nullptr;
    OnColumnWidthsChanged = nullptr;
    OnRowHeightsChanged = nullptr;
    OnDblClick = nullptr;
    OnDrawCell = nullptr;
    // The adapter reads m_model, which goes before the base classes delete their children.
    m_model.SetListener(nullptr);
    // The view is detached from the adapter before the adapter is deleted.
    setModel(nullptr);
    delete m_adapter;
}

int TSortGrid::ColWidths(int col) const { return horizontalHeader()->sectionSize(col); }
// Negative widths become 0.
void TSortGrid::SetColWidths(int col, int width) { horizontalHeader()->resizeSection(col, std::max(0, width)); }
int TSortGrid::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void TSortGrid::SetDefaultRowHeight(int h)
{
    // The minimum section size is lowered to 1 so small heights are honoured. The header row
    // follows the data-row height.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(std::max(1, h));
    horizontalHeader()->setFixedHeight(std::max(1, h));
}

// The scroll value counts data rows from 0, while model rows count from 1.
int TSortGrid::TopRow() const { return verticalScrollBar()->value() + 1; }

int TSortGrid::VisibleRowCount() const
{
    // Counts whole rows that fit, never fewer than 1, and guards the divisor against zero. A 205
    // px viewport with 20 px rows gives 10.
    return std::max(1, viewport()->height() / std::max(1, DefaultRowHeight()));
}

QRect TSortGrid::CellRect(int col, int row) const
{
    // The header row is measured in header coordinates from its section position and height. Data
    // rows come from visualRect in viewport coordinates.
    if (row == 0)
        return QRect(horizontalHeader()->sectionViewportPosition(col), 0, ColWidths(col),
                     horizontalHeader()->height());
    return visualRect(m_adapter->index(row - 1, col));
}

// --- listener ---

void TSortGrid::gridReset()
{
    if (m_editing)
        return; // the editor keeps its cell; the grid catches up when it closes
    QHeaderView *h = horizontalHeader();
    std::vector<int> widths;
    // Widths are saved first because a reset with changed counts resets the header's section
    // sizes.
    for (int c = 0; c < h->count(); ++c)
        widths.push_back(h->sectionSize(c));
    m_adapter->reset();
    // A changed row or column count resets the header; columns keep their widths by index.
    for (int c = 0; c < h->count() && c < int(widths.size()); ++c)
        if (h->sectionSize(c) != widths[size_t(c)])
            h->resizeSection(c, widths[size_t(c)]);
    // Column dragging follows goColMoving again on every reset.
    h->setSectionsMovable(m_model.Options & goColMoving);
    syncCurrent();
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void TSortGrid::cellChanged(int col, int row)
{
    if (row == 0)
        horizontalHeader()->viewport()->update();
    else
        m_adapter->cell(col, row);
}

void TSortGrid::rowRepaint(int row)
{
    // Rows have a fixed size, so a strip of DefaultRowHeight at the row's position covers the
    // whole row.
    if (row >= 1)
        viewport()->update(QRect(0, rowViewportPosition(row - 1), viewport()->width(), DefaultRowHeight()));
}

void TSortGrid::currentChanged() { syncCurrent(); }

void TSortGrid::updateBracket(bool begin)
{
    if (begin)
        TMyCustomGrid::BeginUpdate();
    else
        TMyCustomGrid::EndUpdate();
}

void TSortGrid::syncCurrent()
{
    const QModelIndex i = m_adapter->index(m_model.Row() - 1, m_model.Col());
    // This is skipped while editing, so an open editor is not closed by a move of the current
    // index. m_syncing tells currentChanged that the move came from the model.
    if (currentIndex() != i && !m_editing) {
        m_syncing = true;
        setCurrentIndex(i);
        m_syncing = false;
    }
}

// --- editing ---

bool TSortGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Without goEditing, no trigger opens an editor.
    if (!(m_model.Options & goEditing))
        return false;
    const bool started = QTableView::edit(index, trigger, event);
    // Only the first real start is recorded. It saves the original text for an Escape revert and
    // lets the model remember the cell.
    if (started && !m_editing && state() == EditingState) {
        m_editing = true;
        m_model.Editing = true;
        m_editOriginal = m_model.Cells(index.column(), index.row() + 1);
        m_model.RememberCell();
    }
    return started;
}

void TSortGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    try {
        if (m_editing) {
            // RevertModelCache, sent on Escape, writes the original text back to the model's
            // current cell. Any other hint validates that cell.
            if (hint == QAbstractItemDelegate::RevertModelCache)
                m_model.SetCells(m_model.Col(), m_model.Row(), m_editOriginal);
            else
                m_model.ValidateCell();
        }
    } catch (...) {
        // A validation handler's failure must not leave the editor half closed.
    }
    // The flags are cleared whatever happened above. gridReset then catches up on the resets it
    // skipped while the editor was open.
    m_editing = false;
    m_model.Editing = false;
    QTableView::closeEditor(editor, hint);
    gridReset();
}

void TSortGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid())
        return;
    // Shift extends the selection only when goRangeSelect is set.
    const bool extend = (QApplication::keyboardModifiers() & Qt::ShiftModifier) && (m_model.Options & goRangeSelect);
    const int col = current.column(), row = current.row() + 1;
    if (m_editing) {
        const TCellKind k = m_model.CellKind(col, row);
        // Moving onto a combo cell while editing opens its list.
        if (k.Combobox)
            ShowComboList(col, row);
    }
    // When the model refuses the move, Qt's current index is put back on the model's cell.
    if (!m_model.SelectCell(col, row, extend))
        syncCurrent();
}

// --- combo list ---

bool TSortGrid::ShowComboList(int col, int row)
{
    QStringList items;
    // A w or h of 0 means the default size. The list is sorted unless the handler clears the flag.
    int w = 0, h = 0;
    bool sorted = true;
    if (OnGetComboBox)
        OnGetComboBox(col, row, items, w, h, sorted);
    // With no OnGetComboBox handler, or no items, no list appears and false is returned.
    if (items.isEmpty())
        return false;
    m_combo->clear();
    m_combo->setSortingEnabled(sorted);
    m_combo->addItems(items);
    if (sorted)
        m_combo->sortItems();
    const QList<QListWidgetItem *> found = m_combo->findItems(m_model.Cells(col, row), Qt::MatchExactly);
    // The item equal to the cell text is preselected, or the first item when none matches.
    m_combo->setCurrentItem(found.isEmpty() ? m_combo->item(0) : found.first());
    const QRect cell = CellRect(col, row);
    const QPoint topLeft = viewport()->mapTo(this, cell.topLeft());
    const int itemHeight = std::max(1, m_combo->sizeHintForRow(0));
    const int shown = std::min(int(items.size()), 10);
    // By default the list is one pixel wider than the cell and tall enough for up to 10 items plus
    // 5 px. For example, 4 items of 16 px give 69 px.
    m_combo->setGeometry(topLeft.x() + 2, topLeft.y() + 1, w > 0 ? w : cell.width() + 1,
                         h > 0 ? h : shown * itemHeight + 5);
    m_comboCol = col;
    m_comboRow = row;
    m_combo->show();
    m_combo->raise();
    m_combo->setFocus();
    return true;
}

bool TSortGrid::ComboListVisible() const { return m_combo->isVisible(); }

void TSortGrid::HideComboList()
{
    m_combo->hide();
}

void TSortGrid::pickCombo()
{
    if (!m_combo->isVisible())
        return;
    QListWidgetItem *item = m_combo->currentItem();
    m_combo->hide();
    // Row 0 is the header and never receives a pick.
    if (!item || m_comboRow < 1)
        return;
    const QString text = item->text();
    m_model.SetCells(m_comboCol, m_comboRow, text);
    viewport()->update();
    setFocus();
    // OnSetComboBox runs after the cell already holds the new text.
    if (OnSetComboBox)
        OnSetComboBox(m_comboCol, m_comboRow, text);
}

bool TSortGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_combo) {
        try {
            if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent *>(event)->key();
                // Return, Enter and Space pick the current item, and Escape closes the list
                // without a change. Losing focus also picks, so clicking elsewhere commits the
                // highlighted item.
                if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                    pickCombo();
                    return true;
                }
                if (key == Qt::Key_Escape) {
                    m_combo->hide();
                    setFocus();
                    return true;
                }
            } else if (event->type() == QEvent::FocusOut) {
                pickCombo();
            }
        } catch (const std::exception &) {
        }
    }
    // Events not consumed above, and events for every other watched object, go on to the base
    // filter.
    return TMyCustomGrid::eventFilter(watched, event);
}

// --- cell actions ---

void TSortGrid::cellAction(int col, int row, bool byKey, int x)
{
    const TCellKind k = m_model.CellKind(col, row);
    if (k.Combobox) {
        const QRect r = CellRect(col, row);
        // A click on the drawn button opens the list too: the button would be dead otherwise.
        if (byKey || (x >= r.right() - 16 && m_model.Row() == row))
            ShowComboList(col, row);
        else
            HideComboList();
    } else if (k.CheckBox) {
        // Any click in a check-box cell toggles it.
        m_model.ToggleChecked(col, row);
    } else if (k.Ellipsis && OnSetEllipsis) {
        const QRect r = CellRect(col, row);
        // The ellipsis handler fires on a key, or on a click in the right 16 px, and on any row,
        // not just the current one.
        if (byKey || x >= r.right() - 16)
            OnSetEllipsis(col, row);
    }
}

void TSortGrid::headerClicked(int col, Qt::MouseButton button)
{
    try {
        TSortOptions &o = m_model.SortOptions;
        // The next direction depends on the current one, on whether the same column was clicked
        // again, and on whether the right button was used.
        o.SortDirection = NextSortDirection(o.SortDirection, o.SortCol == col, button == Qt::RightButton);
        m_model.SortByColumn(col);
        horizontalHeader()->viewport()->update();
    } catch (const std::exception &) {
        // The sort leaves the rows as they were; the header stays usable.
    }
}

void TSortGrid::AutoSizeColumn(int col, bool force)
{
    // The model measures text with the given font metrics and returns a negative width to leave
    // the column as it is.
    const int w = m_model.AutoSizeColumn(col, force, ColWidths(col), [](const QFont &f, const QString &s) {
        return QFontMetrics(f).horizontalAdvance(s);
    });
    if (w >= 0)
        SetColWidths(col, w);
}

void TSortGrid::GotoCell(int col, int row, bool scroll)
{
    // The cell is clamped into the data area: columns 0..ColCount-1 and rows 1..RowCount-1. A
    // refused selection changes nothing.
    col = std::clamp(col, 0, m_model.ColCount() - 1);
    row = std::clamp(row, 1, m_model.RowCount() - 1);
    if (!m_model.SelectCell(col, row))
        return;
    // The selection collapses to the single target row.
    m_model.ClearSelection();
    m_model.SelectOnly(row);
    syncCurrent();
    viewport()->update();
    if (scroll)
        ScrollToCell(col, row);
}

void TSortGrid::ScrollToCell(int col, int row)
{
    col = std::clamp(col, 0, m_model.ColCount() - 1);
    row = std::clamp(row, 1, m_model.RowCount() - 1);
    scrollTo(m_adapter->index(row - 1, col));
    // The top row is row-1, kept between 1 and RowCount minus the visible rows. With 100 data rows
    // (RowCount 101) and 10 visible, row 50 gives top 49 and row 100 gives top 91.
    const int top = std::max(1, std::min(std::max(1, m_model.RowCount() - VisibleRowCount()), row - 1));
    verticalScrollBar()->setValue(top - 1);
}

// --- keys ---

TSortGridModel::Key TSortGrid::mapKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: return TSortGridModel::kShift;
    case Qt::Key_Control: return TSortGridModel::kCtrl;
    case Qt::Key_Home: return TSortGridModel::kHome;
    case Qt::Key_End: return TSortGridModel::kEnd;
    case Qt::Key_PageUp: return TSortGridModel::kPageUp;
    case Qt::Key_PageDown: return TSortGridModel::kPageDown;
    case Qt::Key_Up: return TSortGridModel::kUp;
    case Qt::Key_Down: return TSortGridModel::kDown;
    case Qt::Key_Left: return TSortGridModel::kLeft;
    case Qt::Key_Right: return TSortGridModel::kRight;
    case Qt::Key_Space: return TSortGridModel::kSpace;
    case Qt::Key_Insert: return TSortGridModel::kInsert;
    case Qt::Key_Delete: return TSortGridModel::kDelete;
    case Qt::Key_Return:
    case Qt::Key_Enter: return TSortGridModel::kEnter;
    case Qt::Key_Tab: return TSortGridModel::kTab;
    case Qt::Key_Escape: return TSortGridModel::kEscape;
    // Keys the model does not know map to kOther.
    default: return TSortGridModel::kOther;
    }
}

void TSortGrid::keyPressEvent(QKeyEvent *event)
{
    try {
        const auto mods = event->modifiers();
        const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
        const TSortGridModel::Key key = mapKey(event->key());
        // In multi-select mode the model sees every key press first; ExtendedKey may then consume
        // it.
        if (m_model.MultiSelect())
            m_model.MultiKeyDown(key, shift);
        if (m_model.ExtendedKey(key, ctrl, shift)) {
            event->accept();
            return;
        }
        // Space is consumed on press and acted on at release, where auto-repeats are ignored, so
        // holding it does not toggle over and over.
        if (key == TSortGridModel::kSpace && !m_editing) {
            event->accept(); // acted on when released
            return;
        }
        const QString text = event->text();
        // Incremental search runs only in a grid that cannot be edited, on a single printable
        // non-space character without Ctrl or Alt. It jumps to the row found in the sort column.
        // The key is consumed even when no row matches.
        if (!m_editing && !(m_model.Options & goEditing) && !ctrl && !(mods & Qt::AltModifier) && text.size() == 1
            && text[0].isPrint() && !text[0].isSpace()) {
            const int row = m_model.SearchKey(text[0]);
            if (row > 0)
                GotoCell(m_model.SortOptions.SortCol, row, true);
            event->accept();
            return;
        }
        // All other keys reach QTableView for navigation and edit triggers.
        TMyCustomGrid::keyPressEvent(event);
    } catch (const std::exception &) {
        // A failing model handler costs only this key press.
        event->accept();
    }
}

void TSortGrid::keyReleaseEvent(QKeyEvent *event)
{
    try {
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const TSortGridModel::Key key = mapKey(event->key());
        if (key == TSortGridModel::kSpace && !m_editing && !event->isAutoRepeat())
            cellAction(m_model.Col(), m_model.Row(), true, 0);
        if (m_model.MultiSelect())
            m_model.MultiKeyUp(key, shift);
    } catch (const std::exception &) {
    }
    TMyCustomGrid::keyReleaseEvent(event);
}

// --- mouse ---

void TSortGrid::mousePressEvent(QMouseEvent *event)
{
    try {
        HideComboList();
        const QPoint pos = event->position().toPoint();
        QModelIndex idx = indexAt(pos);
        // A press below the last row counts as the last row. A press outside every column counts
        // as the current column.
        int row = idx.isValid() ? idx.row() + 1 : m_model.RowCount() - 1;
        int col = idx.isValid() ? idx.column() : columnAt(pos.x());
        if (col < 0)
            col = m_model.Col();
        m_downCol = col;
        m_downRow = row;
        const auto mods = event->modifiers();
        const bool left = event->button() == Qt::LeftButton;
        bool ordinary = true;
        if (m_model.MultiSelect() && !m_editing) {
            const bool wasSelected = m_model.IsRowSelected(row);
            // The model returns false when it has handled the click itself, and then the base view
            // does not move the current index. A left press on a row that was already selected
            // arms a drag.
            ordinary = m_model.MouseDown(row, left, mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
            if (wasSelected && left) {
                m_dragStart = pos;
                m_dragArmed = true;
            }
            syncCurrent();
        }
        if (ordinary)
            TMyCustomGrid::mousePressEvent(event);
        else
            event->accept();
    } catch (const std::exception &) {
        event->accept();
    }
}

void TSortGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragArmed && (event->buttons() & Qt::LeftButton)) {
        const QPoint d = event->position().toPoint() - m_dragStart;
        // The drag starts after 10 px of movement on either axis. Each selected row becomes one
        // tab-separated line, and exec blocks until the drop ends.
        if (std::abs(d.x()) > 10 || std::abs(d.y()) > 10) {
            m_dragArmed = false;
            auto *drag = new QDrag(this);
            auto *mime = new QMimeData;
            QStringList lines;
            for (int r : m_model.SelectedRows())
                lines << m_model.Rows(r).join(QLatin1Char('\t'));
            mime->setText(lines.join(QLatin1Char('\n')));
            drag->setMimeData(mime);
            drag->exec(Qt::CopyAction);
            return;
        }
    }
    TMyCustomGrid::mouseMoveEvent(event);
}

void TSortGrid::mouseReleaseEvent(QMouseEvent *event)
{
    try {
        m_dragArmed = false;
        // The grid takes focus back, for example from the combo list.
        setFocus();
        TMyCustomGrid::mouseReleaseEvent(event);
        const QPoint pos = event->position().toPoint();
        const QModelIndex idx = indexAt(pos);
        if (!idx.isValid())
            return;
        const int col = idx.column(), row = idx.row() + 1;
        const auto mods = event->modifiers();
        // The right button opens PopupMenu at the cursor and skips both the cell action and the
        // multi-select handling.
        if (event->button() == Qt::RightButton && PopupMenu) {
            PopupMenu->popup(QCursor::pos());
            return;
        }
        // The cell action runs only for a left click released on the same cell it was pressed on.
        if (event->button() == Qt::LeftButton && col == m_downCol && row == m_downRow)
            cellAction(col, row, false, pos.x());
        if (m_model.MultiSelect() && !m_editing) {
            m_model.MouseUp(row, event->button() == Qt::LeftButton, mods & Qt::ShiftModifier,
                            mods & Qt::ControlModifier);
            syncCurrent();
            viewport()->update();
        }
    } catch (const std::exception &) {
    }
}

void TSortGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class may open an editor here, because DoubleClicked is an edit trigger.
    TMyCustomGrid::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick();
}

void TSortGrid::wheelEvent(QWheelEvent *event)
{
    const int dy = event->angleDelta().y();
    if (dy != 0) {
        // The base wheel handling is bypassed. WheelTopRow picks the new top row, and a negative
        // delta scrolls down.
        const int top = WheelTopRow(TopRow(), m_model.RowCount(), VisibleRowCount(), dy < 0);
        verticalScrollBar()->setValue(top - 1);
    }
    event->accept();
}

void TSortGrid::resizeEvent(QResizeEvent *event)
{
    TMyCustomGrid::resizeEvent(event);
    fillLastColumn();
}

void TSortGrid::fillLastColumn()
{
    const int last = m_model.ColCount() - 1;
    // Starts from the leftmost visible column and sums the widths of the columns before the last.
    const int leftCol = std::max(0, columnAt(0));
    std::vector<int> widths;
    for (int c = leftCol; c < last; ++c)
        widths.push_back(ColWidths(c));
    int sum = 0;
    for (int w : widths)
        sum += w;
    if (sum >= viewport()->width())
        return; // the last column is not in view
    // The width is computed from the viewport width and those widths; only a positive result is
    // applied.
    const int w = FillLastColumnWidth(viewport()->width(), widths, 0);
    if (w > 0)
        SetColWidths(last, w);
}

void TSortGrid::focusOutEvent(QFocusEvent *event)
{
    TMyCustomGrid::focusOutEvent(event);
    // The repaint removes the dotted focus frame, which is drawn only while the grid has focus.
    viewport()->update();
}

} // namespace kit
