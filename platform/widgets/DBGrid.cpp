#include "platform/widgets/DBGrid.h"

#include "platform/core/UiService.h"
#include "platform/db/RowEncoding.h"
#include "platform/widgets/BoxRefusal.h"
#include "platform/widgets/TypedText.h"
#include "platform/widgets/WidgetTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>

#include <array>
#include <charconv>
#include <utility>

using namespace platform::db;

namespace platform::widgets {

namespace {
constexpr int kSearchPauseMs = 2000;

// The row of a lookup list whose shown text is text (case ignored); -1 when none.
int listRowOf(TDataSet *list, TField *shown, const QString &text)
{
    for (int r = 0; r < list->RecordCount(); ++r)
        if (shown->formatDisplay(list->valueAt(r, shown)).compare(text, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

bool isEnterKey(const QKeyEvent *e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier);
}

// Whether the layout a view was asked for follows only rows added below the rows it shows (a
// slice of a list's rest): then the scroll bars alone change, and the rows shown are not painted
// again. unseenRows is the row count such a slice left, taken here.
bool onlyUnseenRowsAdded(int &unseenRows, const QAbstractItemModel *model)
{
    const int rows = std::exchange(unseenRows, -1);
    return rows >= 0 && model && rows == model->rowCount();
}

// The view of the first column laid over the grid's left edge.
class FrozenColumn : public QTableView {
public:
    using QTableView::QTableView;
    int unseenRows = -1;
    void doItemsLayout() override
    {
        if (onlyUnseenRowsAdded(unseenRows, model()))
            updateGeometries();
        else
            QTableView::doItemsLayout();
    }
};
} // namespace

void BringPageForward(QWidget *widget)
{
    for (QWidget *child = widget, *p = widget->parentWidget(); p && !child->isWindow(); child = p, p = p->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(p);
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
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

// ---------------------------------------------------------------------------------------------

class TDBGrid::Link : public TDataLink {
public:
    explicit Link(TDBGrid *g) : grid(g) {}
    TDBGrid *grid;

protected:
    void ActiveChanged() override
    {
        // A reopened dataset may put other records under the old bookmarks.
        grid->ClearSelection();
        grid->ResetSearch();
    }
    void StateChanged() override
    {
        // A row a window inserts itself is its own: only a row the grid added and nobody typed
        // into is dropped when it is left.
        if (DataSet() && DataSet()->State() == dsInsert)
            grid->m_rowTouched = true;
    }
};

// Boolean fields as check boxes; everything else as the dataset model gives it.
class TDBGrid::Model : public TDatasetModel {
public:
    explicit Model(TDBGrid *g) : TDatasetModel(g), grid(g) {}
    TDBGrid *grid;

    bool isCheck(const QModelIndex &idx) const
    {
        TField *f = fieldAt(idx.column());
        if (!f || f->DataType() != ftBoolean)
            return false;
        auto it = grid->m_columns.constFind(f->FieldName().toLower());
        return it == grid->m_columns.constEnd() || it->CheckBoxes;
    }

    QVariant data(const QModelIndex &idx, int role) const override
    {
        if (isCheck(idx)) {
            if (role == Qt::CheckStateRole) {
                const QVariant v = TDatasetModel::data(idx, Qt::EditRole);
                return (!v.isNull() && v.toBool()) ? Qt::Checked : Qt::Unchecked;
            }
            if (role == Qt::DisplayRole)
                return QVariant();
        }
        if (role == Qt::ToolTipRole)
            return QVariant();
        return TDatasetModel::data(idx, role);
    }

    QString text(int row, int column) const
    {
        return TDatasetModel::data(index(row, column), Qt::DisplayRole).toString();
    }

    bool setData(const QModelIndex &idx, const QVariant &value, int role) override
    {
        grid->m_rowTouched = true;
        if (role == Qt::CheckStateRole && isCheck(idx))
            return TDatasetModel::setData(idx, value.toInt() == Qt::Checked, Qt::EditRole);
        return TDatasetModel::setData(idx, value, role);
    }

    Qt::ItemFlags flags(const QModelIndex &idx) const override
    {
        Qt::ItemFlags f = TDatasetModel::flags(idx);
        if (grid->m_readOnly)
            f &= ~Qt::ItemIsEditable;
        else if (isCheck(idx) && (f & Qt::ItemIsEditable))
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
};

// Draws the selection, the current cell, the callback's colours, key pictures; edits pick lists
// and lookup fields in a combo box.
class TDBGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TDBGrid *g) : QStyledItemDelegate(g), grid(g) {}
    TDBGrid *grid;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &idx) const override
    {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, idx);
        TCellParams cp;
        cp.row = idx.row();
        cp.field = grid->ColumnField(idx.column());
        const bool currentRow = grid->currentIndex().row() == idx.row();
        // A read-only grid is a list: its current row shows as a selected one, also to the colour
        // callback, so that a click marks the row the same way a key move does.
        cp.selected = grid->IsRowSelected(idx.row()) || (grid->m_readOnly && currentRow);
        cp.current = currentRow && grid->currentIndex().column() == idx.column();
        QColor base = o.palette.color(QPalette::Base);
        if (grid->OddRowColor.isValid() && idx.row() % 2 == 1)
            base = grid->OddRowColor;
        const bool lit = cp.selected || (cp.current && grid->hasFocus());
        cp.background = lit ? o.palette.color(QPalette::Highlight) : base;
        cp.foreground = lit ? o.palette.color(QPalette::HighlightedText) : o.palette.color(QPalette::Text);
        cp.font = o.font;
        grid->paintCellParams(cp);

        o.state &= ~QStyle::State_Selected;
        o.state &= ~QStyle::State_HasFocus;
        o.backgroundBrush = cp.background;
        o.palette.setColor(QPalette::Text, cp.foreground);
        o.font = cp.font;
        p->fillRect(o.rect, cp.background);

        if (cp.field) {
            auto it = grid->m_columns.constFind(cp.field->FieldName().toLower());
            if (it != grid->m_columns.constEnd() && !it->KeyList.isEmpty() && !it->Images.isEmpty()) {
                const QString key = grid->m_model->text(idx.row(), idx.column());
                const int k = int(it->KeyList.indexOf(key));
                if (k >= 0 && k < it->Images.size()) {
                    // A picture wider or taller than its cell is shrunk to fit, never drawn over the next one.
                    QPixmap pm = it->Images[k];
                    const QSize room = o.rect.size() - QSize(4, 2);
                    if (room.isValid() && (pm.width() > room.width() || pm.height() > room.height()))
                        pm = pm.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    const QPoint at(o.rect.left() + 2, o.rect.top() + (o.rect.height() - pm.height()) / 2);
                    p->save();
                    p->setClipRect(o.rect);
                    p->drawPixmap(at, pm);
                    p->restore();
                }
                drawFocus(p, o, cp);
                return;
            }
        }
        QStyledItemDelegate::paint(p, o, idx);
        drawFocus(p, o, cp);
    }

    void drawFocus(QPainter *p, const QStyleOptionViewItem &o, const TCellParams &cp) const
    {
        if (!cp.current)
            return;
        p->save();
        QPen pen(o.palette.color(QPalette::Text));
        pen.setStyle(Qt::DotLine);
        p->setPen(pen);
        p->drawRect(o.rect.adjusted(0, 0, -1, -1));
        p->restore();
    }

    QStringList choices(TField *f) const
    {
        if (f->Lookup() && f->LookupDataSet && f->LookupDataSet->OpenIfWaiting()) {
            QStringList out;
            TDataSet *list = f->LookupDataSet;
            TField *res = list->FindField(f->LookupResultField);
            if (res)
                for (int r = 0; r < list->RecordCount(); ++r)
                    out << res->formatDisplay(list->valueAt(r, res));
            return out;
        }
        auto it = grid->m_columns.constFind(f->FieldName().toLower());
        return it == grid->m_columns.constEnd() ? QStringList() : it->PickList;
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &idx) const override
    {
        TField *f = grid->ColumnField(idx.column());
        QWidget *editor = nullptr;
        if (f && (f->Lookup() || !choices(f).isEmpty())) {
            auto *cb = new QComboBox(parent);
            cb->setEditable(true);
            cb->setInsertPolicy(QComboBox::NoInsert);
            cb->addItems(choices(f));
            editor = cb;
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, idx);
        }
        grid->m_cellEditor = editor;
        grid->m_cellIndex = idx;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &idx) const override
    {
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            cb->setCurrentText(grid->m_model->text(idx.row(), idx.column()));
            // What is typed replaces the cell's text, as in a plain cell.
            if (cb->lineEdit())
                cb->lineEdit()->selectAll();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, idx);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &idx) const override
    {
        grid->m_rowTouched = true;
        TField *f = grid->ColumnField(idx.column());
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            if (f && f->Lookup())
                grid->lookupCellText(f, cb->currentText());
            else
                model->setData(idx, cb->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, idx);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A combo cell hands Enter to its line, whose completion of a name only accepts the
        // completion and keeps the key: one Enter takes the name shown and posts the row.
        if (event->type() == QEvent::KeyPress && qobject_cast<QComboBox *>(watched) && watched == grid->m_cellEditor
            && isEnterKey(static_cast<QKeyEvent *>(event))) {
            event->accept();
            grid->enterInCell();
            return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }
};

// Titles with sort markers: a triangle pointing up for ascending order and down for
// descending, as the desktop's own lists show it, and, with several marked columns, the place
// in the marking order.
class TDBGrid::Header : public QHeaderView {
public:
    explicit Header(TDBGrid *g) : QHeaderView(Qt::Horizontal, g), grid(g)
    {
        setSectionsClickable(true);
        setSectionsMovable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    TDBGrid *grid;

protected:
    void paintSection(QPainter *p, const QRect &rect, int logical) const override
    {
        p->save();
        QHeaderView::paintSection(p, rect, logical);
        p->restore();
        if (grid->FixedColor.isValid()) {
            // Titles keep the style's look; the colour is a thin band along the bottom.
            p->fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2), grid->FixedColor);
        }
        const QString name = grid->titleFieldAt(logical);
        const TSortMarker m = grid->m_marking.markerOf(name);
        if (m == TSortMarker::None)
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const int s = 4;
        const QPoint c(rect.right() - 8, rect.center().y());
        QPolygon tri;
        if (m == TSortMarker::Down) // ascending
            tri << QPoint(c.x() - s, c.y() + s / 2) << QPoint(c.x() + s, c.y() + s / 2) << QPoint(c.x(), c.y() - s / 2 - 1);
        else
            tri << QPoint(c.x() - s, c.y() - s / 2) << QPoint(c.x() + s, c.y() - s / 2) << QPoint(c.x(), c.y() + s / 2 + 1);
        p->setBrush(palette().color(QPalette::WindowText));
        p->setPen(Qt::NoPen);
        p->drawPolygon(tri);
        if (grid->m_marking.count() > 1) {
            QFont f = p->font();
            f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.75));
            p->setFont(f);
            p->setPen(palette().color(QPalette::WindowText));
            p->drawText(QRect(rect.right() - 24, rect.top(), 12, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                        QString::number(grid->m_marking.orderOf(name)));
        }
        p->restore();
    }

    QSize sectionSizeFromContents(int logical) const override
    {
        QSize s = QHeaderView::sectionSizeFromContents(logical);
        s.rwidth() += 16;
        return s;
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QHeaderView::mouseReleaseEvent(e);
        if (grid->m_pendingResize)
            grid->commitResize();
    }
};

// ---------------------------------------------------------------------------------------------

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

int TDBGrid::ColumnOf(const QString &fieldName) const
{
    for (int c = 0; c < ColumnCount(); ++c)
        if (ColumnField(c)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

TGridColumn &TDBGrid::Column(const QString &fieldName)
{
    const QString key = fieldName.toLower();
    auto it = m_columns.find(key);
    if (it == m_columns.end()) {
        TGridColumn c;
        c.FieldName = fieldName;
        it = m_columns.insert(key, c);
    }
    return *it;
}

int TDBGrid::charsToPixels(int chars) const
{
    return chars * fontMetrics().horizontalAdvance(u'0') + 8;
}

int TDBGrid::pixelsToChars(int pixels) const
{
    const int w = std::max(1, fontMetrics().horizontalAdvance(u'0'));
    return std::max(1, (pixels - 8 + w / 2) / w);
}

void TDBGrid::ApplyColumnWidths()
{
    m_applying = true;
    for (int c = 0; c < ColumnCount(); ++c) {
        TField *f = ColumnField(c);
        int w = charsToPixels(f->displayWidthChars());
        // A column of pictures is never narrower than its widest picture.
        auto it = m_columns.constFind(f->FieldName().toLower());
        if (it != m_columns.constEnd() && !it->KeyList.isEmpty())
            for (const QPixmap &pm : it->Images)
                w = std::max(w, pm.width() + 6);
        setColumnWidth(c, w);
    }
    m_applying = false;
    if (m_autoFit)
        fitColumns();
    updateFrozen();
}

void TDBGrid::fitColumns()
{
    const int n = ColumnCount();
    if (n == 0)
        return;
    QList<int> natural;
    int total = 0;
    for (int c = 0; c < n; ++c) {
        natural << charsToPixels(ColumnField(c)->displayWidthChars());
        total += natural.last();
    }
    const int avail = viewport()->width();
    if (total <= 0 || avail <= 0)
        return;
    m_applying = true;
    int used = 0;
    for (int c = 0; c < n; ++c) {
        const int w = c + 1 == n ? std::max(8, avail - used) : std::max(8, natural[c] * avail / total);
        setColumnWidth(c, w);
        used += w;
    }
    m_applying = false;
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    viewport()->update();
}

void TDBGrid::SetAutoFitColWidths(bool on)
{
    m_autoFit = on;
    ApplyColumnWidths();
}

int TDBGrid::RowHeight() const
{
    return m_rowHeight > 0 ? m_rowHeight : verticalHeader()->defaultSectionSize();
}

void TDBGrid::SetRowHeight(int pixels)
{
    m_rowHeight = std::max(8, pixels);
    applyRowHeight();
}

void TDBGrid::applyRowHeight()
{
    // A height chosen for a small font would cut a larger one: the rows grow with the font.
    const int needed = fontMetrics().height() + 4;
    const int h = std::max(m_rowHeight > 0 ? m_rowHeight : verticalHeader()->defaultSectionSize(), needed);
    if (h == verticalHeader()->defaultSectionSize())
        return;
    // The header tells its view of every row's new height, one signal a row: over a long list
    // that costs more than reading the list. All rows share the height, so each view is laid out
    // once instead.
    for (QTableView *view : {static_cast<QTableView *>(this), m_frozenView}) {
        if (!view)
            continue;
        {
            const QSignalBlocker quiet(view->verticalHeader());
            view->verticalHeader()->setDefaultSectionSize(h);
        }
        view->doItemsLayout();
    }
    if (m_frozenView)
        updateFrozen();
}

void TDBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyRowHeight();
}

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
    // The rows a list left for after its first screen are read once that screen stands painted,
    // a slice at a time between the window's events.
    TDataSet *ds = DataSet();
    if (ds && (ds->ReadingRows() || ds->ReadRefused()) && !m_restQueued) {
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
    const int rows = m_model->rowCount();
    const int lastShown = rowAt(viewport()->height() - 1);
    try {
        // Also tells a refusal met while something else needed the rows.
        const bool more = ds->ReadSlice();
        // Rows added below the last row shown change only the scroll bars.
        const int now = m_model->rowCount();
        const int unseen = lastShown >= 0 && lastShown < rows - 1 && now > rows ? now : -1;
        m_unseenRows = unseen;
        if (m_frozenView)
            static_cast<FrozenColumn *>(m_frozenView)->unseenRows = unseen;
        if (more && !m_restQueued) {
            m_restQueued = true;
            QTimer::singleShot(0, this, &TDBGrid::readRest);
        }
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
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

// --- row editing -----------------------------------------------------------------------------

bool TDBGrid::canChangeRows() const
{
    TDataSet *ds = DataSet();
    return !m_readOnly && ds && ds->Active() && ds->CanModify();
}

bool TDBGrid::InsertRow(bool append)
{
    if (!canChangeRows() || !AllowInsert)
        return false;
    TDataSet *ds = DataSet();
    try {
        if (ds->State() == dsInsert && !m_rowTouched)
            ds->Cancel();
        if (append)
            ds->Append();
        else
            ds->Insert();
        m_rowTouched = false;
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
        return false;
    }
    syncCurrentFromDataset(m_model->currentRow());
    return ds->State() == dsInsert;
}

bool TDBGrid::DeleteRow()
{
    if (!canChangeRows() || !AllowDelete)
        return false;
    TDataSet *ds = DataSet();
    if (ds->State() == dsInsert) {
        // A row not stored yet is only dropped.
        CancelRow();
        return true;
    }
    if (ds->IsEmpty())
        return false;
    if (ConfirmDelete
        && !platform::ui().yesNo(this, widgetText(QStringLiteral("NavDeleteQ"), QStringLiteral("Delete record?"))))
        return false;
    try {
        ds->Delete();
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
        return false;
    }
    syncCurrentFromDataset(m_model->currentRow());
    return true;
}

void TDBGrid::CancelRow()
{
    m_pendingField.clear(); // a dropped row takes no name
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || (ds->State() != dsEdit && ds->State() != dsInsert))
        return;
    try {
        ds->Cancel();
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
    syncCurrentFromDataset(m_model->currentRow());
}

bool TDBGrid::PostRow()
{
    // A cell still open ends first; one whose text its field cannot hold stops the post.
    const QString problem = cellProblem();
    if (!problem.isEmpty()) {
        refuseCell(problem);
        return false;
    }
    const QString failure = postQuietly();
    if (!failure.isEmpty()) {
        platform::ui().error(this, failure);
        return false;
    }
    return true;
}

void TDBGrid::enterInCell()
{
    try {
        if (PostOnEnter) {
            PostRow();
        } else if (const QString problem = cellProblem(); !problem.isEmpty()) {
            refuseCell(problem);
        } else if (QWidget *editor = m_cellEditor) {
            commitData(editor);
            endEditor(editor, QAbstractItemDelegate::NoHint);
            addPendingName();
        }
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

QString TDBGrid::postQuietly()
{
    if (cellEditorOpen() && state() == EditingState) {
        QWidget *editor = m_cellEditor;
        commitData(editor);
        endEditor(editor, QAbstractItemDelegate::NoHint);
    }
    if (!addPendingName())
        return QString(); // the row's edit was dropped: nothing to post
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || (ds->State() != dsEdit && ds->State() != dsInsert))
        return QString();
    try {
        // A new row the user left empty is dropped, whatever defaults it got.
        if (ds->State() == dsInsert && !m_rowTouched)
            ds->Cancel();
        else
            ds->CheckBrowseMode();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    syncCurrentFromDataset(m_model->currentRow());
    return QString();
}

void TDBGrid::endEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter reaches the grid before the delegate's queued commit and close of the same editor:
    // those find it ended. A commit that changed the rows (a lookup refused, its row dropped)
    // has taken the editor from the view already.
    if (cellEditorOpen())
        closeEditor(editor, hint);
    else if (editor == m_cellEditor)
        m_cellEditor = nullptr;
    if (editor != m_cellEditor)
        m_endedEditor = editor;
}

bool TDBGrid::cellEditorOpen() const
{
    // A reset of the rows takes the view's editors away without closing them through the grid.
    return m_cellEditor && m_cellIndex.isValid() && indexWidget(m_cellIndex) == m_cellEditor;
}

bool TDBGrid::RowPending() const
{
    TDataSet *ds = DataSet();
    return !m_readOnly
           && (cellEditorOpen() || !m_pendingField.isEmpty()
               || (ds && ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert)));
}

bool TDBGrid::LeaveRow()
{
    if (m_readOnly || !RowPending())
        return true;
    QString problem = cellProblem();
    if (problem.isEmpty())
        problem = postQuietly();
    if (problem.isEmpty())
        return true;
    m_untold.clear(); // the question says why
    const QString question = problem + QStringLiteral("\n\n")
                             + widgetText(QStringLiteral("RowNotSavedQ"),
                                          QStringLiteral("This row cannot be saved. Drop what was typed in it? "
                                                         "No goes back to it."));
    if (platform::ui().message(this, question, platform::MsgIcon::Question, platform::BtnYes | platform::BtnNo)
        == platform::BtnYes) {
        DropRow();
        return true;
    }
    BackToRow();
    return false;
}

void TDBGrid::DropRow()
{
    if (QWidget *editor = cellEditorOpen() ? m_cellEditor.data() : nullptr) {
        m_refusedEditor = nullptr;
        endEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    CancelRow();
}

void TDBGrid::BackToRow()
{
    BringPageForward(this);
    QWidget *w = window();
    if (w->isMinimized())
        w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
    auto focusRow = [this] {
        if (cellEditorOpen())
            m_cellEditor->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    };
    focusRow();
    // A window coming back to the front gives the focus to the grid itself when it is active
    // again; the open cell takes it back.
    QTimer::singleShot(0, this, focusRow);
}

void TDBGrid::hideEvent(QHideEvent *event)
{
    QTableView::hideEvent(event);
    // Put away with its page while its window stays: the row is saved, or the user says
    // whether to drop it or go back to it. A window that closes has asked already.
    if (m_readOnly || !RowPending())
        return;
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() && window()->isVisible() && RowPending())
            LeaveRow();
    });
}

QString TDBGrid::cellProblem() const
{
    if (!cellEditorOpen())
        return QString();
    TField *f = ColumnField(m_cellIndex.column());
    if (!f || f->Lookup())
        return QString();
    QString text;
    if (auto *cb = qobject_cast<QComboBox *>(m_cellEditor.data()))
        text = cb->currentText();
    else if (auto *le = qobject_cast<QLineEdit *>(m_cellEditor.data()))
        text = le->text();
    else
        return QString();
    return typedTextProblem(f, text);
}

void TDBGrid::refuseCell(const QString &problem)
{
    // The cell keeps its editor and the typed text. The reason is told once for what the user
    // did, though one key may ask to commit twice (the view takes the focus, then moves) and the
    // message box itself takes the focus from the editor. A grid put away with its page is
    // asked about when it is hidden, not told here; nor is a cell left for another window,
    // where it waits for the user (a close there asks about the row).
    m_refusedEditor = m_cellEditor;
    if (m_telling || !isVisible() || QApplication::activeWindow() != window())
        return;
    m_telling = true;
    m_untold = problem;
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // A click elsewhere in the window (its Exit button) goes through first; the reason is
        // told after it, unless the click closed the window or asked about the row.
        qApp->installEventFilter(this);
        return;
    }
    tellRefusal();
}

void TDBGrid::tellRefusal()
{
    qApp->removeEventFilter(this);
    const QString problem = std::exchange(m_untold, QString());
    if (!problem.isEmpty() && m_refusedEditor && isVisible())
        platform::ui().error(this, problem);
    QTimer::singleShot(0, this, [this] {
        m_telling = false;
        if (m_refusedEditor && isVisible())
            m_refusedEditor->setFocus(Qt::OtherFocusReason);
    });
}

bool TDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_frozenView && m_frozen && watched == viewport() && type == QEvent::Paint)
        m_frozenView->viewport()->update();
    if (!m_untold.isEmpty() && (type == QEvent::MouseButtonRelease || type == QEvent::KeyPress)) {
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { tellRefusal(); });
    } else if (watched == m_watchedWindow && type == QEvent::Close && !cellProblem().isEmpty()) {
        // A window closed over a cell it cannot store asks about the row before it does
        // anything of its own with it.
        if (!LeaveRow()) {
            event->ignore();
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TDBGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    QWidget *w = window();
    if (w != this && w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
}

void TDBGrid::commitData(QWidget *editor)
{
    if (editor && editor == m_endedEditor)
        return; // the delegate's own late commit of a cell the grid ended already
    if (editor == m_cellEditor) {
        const QString problem = cellProblem();
        if (!problem.isEmpty()) {
            refuseCell(problem);
            return;
        }
    }
    m_refusedEditor = nullptr;
    QTableView::commitData(editor);
}

void TDBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor && editor == m_endedEditor)
        return;
    // A refused text stays in its open cell until it is mended or dropped with Esc. Esc drops
    // the cell's text only; a second Esc, on the row, drops the row's edit.
    if (editor == m_refusedEditor && hint != QAbstractItemDelegate::RevertModelCache)
        return;
    if (editor == m_refusedEditor)
        m_refusedEditor = nullptr;
    if (editor == m_cellEditor)
        m_cellEditor = nullptr;
    QTableView::closeEditor(editor, hint);
}

void TDBGrid::focusMoved(QWidget *from, QWidget *to)
{
    // Leaving the grid for another control of its window posts the row; a dialog or a pop-up
    // over it does not.
    // A grid whose page was put away leaves its row when it is hidden (hideEvent).
    if (!from || !to || !isVisible() || to->window() != window())
        return;
    if (m_refusedEditor)
        return; // the refused cell takes the focus back; the row waits for it
    const bool wasIn = from == this || isAncestorOf(from);
    const bool isIn = to == this || isAncestorOf(to);
    if (!wasIn || isIn)
        return;
    auto post = [this] {
        if (!PostRow())
            QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    };
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        post();
        return;
    }
    // A click elsewhere goes through first: the window's Exit asks about the row itself.
    afterClick(this, [this, post] {
        QWidget *now = QApplication::focusWidget();
        if (isVisible() && RowPending() && now && now->window() == window() && now != this && !isAncestorOf(now))
            post();
    });
}

bool TDBGrid::rowKey(QKeyEvent *event)
{
    if (!canChangeRows() || state() == EditingState)
        return false;
    TDataSet *ds = DataSet();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_Insert && mods == Qt::NoModifier) {
        InsertRow(false);
        return true;
    }
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier) {
        DeleteRow();
        return true;
    }
    if (key == Qt::Key_Escape && mods == Qt::NoModifier && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        CancelRow();
        return true;
    }
    if (key == Qt::Key_Down && mods == Qt::NoModifier && AllowInsert) {
        const int rows = m_model->rowCount();
        if (rows > 0 && currentIndex().row() < rows - 1)
            return false;
        // A new row the user has not typed into is not followed by another.
        if (ds->State() == dsInsert && !m_rowTouched)
            return true;
        InsertRow(true);
        return true;
    }
    // Typing into an empty grid starts a new row.
    const QString text = event->text();
    if (m_model->rowCount() == 0 && AllowInsert && !text.isEmpty() && text[0].isPrint()
        && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        if (InsertRow(true) && currentIndex().isValid())
            edit(currentIndex(), AnyKeyPressed, event);
        return true;
    }
    return false;
}

// --- sort markers ----------------------------------------------------------------------------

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

// --- columns moved and resized ---------------------------------------------------------------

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

void TDBGrid::sectionResized(int logical, int oldSize, int newSize)
{
    Q_UNUSED(logical);
    Q_UNUSED(oldSize);
    Q_UNUSED(newSize);
    if (m_applying)
        return;
    m_pendingResize = true;
    if (logical == 0)
        updateFrozen();
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        commitResize();
}

void TDBGrid::commitResize()
{
    m_pendingResize = false;
    if (m_autoFit)
        return;
    m_applying = true;
    for (int c = 0; c < ColumnCount(); ++c) {
        TField *f = ColumnField(c);
        const int chars = pixelsToChars(columnWidth(c));
        if (f->displayWidthChars() != chars)
            f->DisplayWidth = chars;
    }
    m_applying = false;
    if (OnColWidthsChanged)
        OnColWidthsChanged(*this);
}

void TDBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (m_autoFit)
        fitColumns();
    updateFrozen();
}

// --- selection -------------------------------------------------------------------------------

bool TDBGrid::IsRowSelected(int row) const
{
    if (m_selectedIds.isEmpty() || !DataSet())
        return false;
    const TBookmark bm = DataSet()->bookmarkAt(row);
    return bm.valid && m_selectedIds.contains(bm.id);
}

void TDBGrid::SelectRow(int row, bool selected)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || row < 0 || row >= m_model->rowCount())
        return;
    const TBookmark bm = ds->bookmarkAt(row);
    if (!bm.valid)
        return;
    if (selected && !m_selectedIds.contains(bm.id)) {
        m_selectedIds.insert(bm.id);
        m_selected.append(bm);
    } else if (!selected && m_selectedIds.remove(bm.id)) {
        m_selected.removeIf([&](const TBookmark &b) { return b.id == bm.id; });
    } else {
        return;
    }
    selectionChangedNow();
}

void TDBGrid::ToggleRow(int row)
{
    SelectRow(row, !IsRowSelected(row));
}

void TDBGrid::SelectRange(int fromRow, int toRow)
{
    if (fromRow > toRow)
        std::swap(fromRow, toRow);
    for (int r = std::max(0, fromRow); r <= toRow && r < m_model->rowCount(); ++r)
        SelectRow(r, true);
}

void TDBGrid::SelectAll()
{
    if (!MultiSelect)
        return;
    SelectRange(0, m_model->rowCount() - 1);
}

void TDBGrid::ClearSelection()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    m_selectedIds.clear();
    selectionChangedNow();
}

QList<int> TDBGrid::SelectedVisibleRows() const
{
    QList<int> rows;
    if (!DataSet() || !DataSet()->Active())
        return rows;
    for (const TBookmark &bm : m_selected) {
        const int r = DataSet()->rowOf(bm);
        if (r >= 0)
            rows << r;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TDBGrid::selectionChangedNow()
{
    viewport()->update();
    if (m_frozenView)
        m_frozenView->viewport()->update();
    emit SelectionChanged();
    if (OnSelectionChanged)
        OnSelectionChanged(*this);
}

// --- mouse and keys --------------------------------------------------------------------------

void TDBGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex idx = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    if (idx.isValid())
        cellPressed(idx, event->button(), event->modifiers());
}

void TDBGrid::cellPressed(const QModelIndex &idx, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    ResetSearch();
    if (button == Qt::LeftButton && MultiSelect) {
        if (mods & Qt::ControlModifier) {
            ToggleRow(idx.row());
            m_anchorRow = idx.row();
        } else if ((mods & Qt::ShiftModifier) && m_anchorRow >= 0) {
            ClearSelection();
            SelectRange(m_anchorRow, idx.row());
        } else {
            ClearSelection();
            m_anchorRow = idx.row();
        }
    }
    if (OnCellClick)
        OnCellClick(*this, idx);
}

void TDBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    try {
        if (OnMouseUp)
            OnMouseUp(*this, event);
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (idx.isValid() && OnDblClick && (m_readOnly || !(m_model->flags(idx) & Qt::ItemIsEditable))) {
        try {
            OnDblClick(*this);
        } catch (const std::exception &e) {
            platform::ui().error(this, QString::fromUtf8(e.what()));
        }
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    try {
        // Enter in a cell's editor comes here too, before the editor's text is in the field:
        // the cell's text is taken and the row posted at once (a refused text keeps the cell
        // open with its reason).
        if (state() == EditingState && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            event->accept();
            enterInCell();
            return;
        }
        TDataSet *keyDs = DataSet();
        const bool wasEditing = keyDs && (keyDs->State() == dsEdit || keyDs->State() == dsInsert);
        if (OnKeyDown && OnKeyDown(*this, event))
            return;
        if (rowKey(event))
            return;
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && state() != EditingState) {
            // Enter on a row being edited posts it (a window's own key handler may have done
            // so already); it opens no editor.
            TDataSet *ds = DataSet();
            if (PostOnEnter && wasEditing) {
                if (ds && (ds->State() == dsEdit || ds->State() == dsInsert))
                    ds->Post();
                return;
            }
            if (!m_readOnly && currentIndex().isValid()) {
                edit(currentIndex(), EditKeyPressed, event);
                return;
            }
        }
        if (event->matches(QKeySequence::Copy)) {
            CopyToClipboard();
            return;
        }
        if (event->matches(QKeySequence::SelectAll)) {
            SelectAll();
            return;
        }
        if (MultiSelect && (mods & Qt::ShiftModifier) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            const int from = currentIndex().row();
            SelectRow(from, true);
            QTableView::keyPressEvent(event);
            SelectRow(currentIndex().row(), true);
            return;
        }
        if (IncrementalSearch && m_readOnly && state() != EditingState) {
            if (key == Qt::Key_Backspace && !m_searchText.isEmpty()) {
                m_searchText.chop(1);
                m_searchClock.restart();
                if (!m_searchText.isEmpty()) {
                    const QString t = m_searchText;
                    m_searchText.clear();
                    SearchType(t);
                }
                return;
            }
            const QString text = event->text();
            if (!text.isEmpty() && text[0].isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
                SearchType(text);
                return;
            }
        }
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt)
            ResetSearch();
        QTableView::keyPressEvent(event);
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

// --- search and find -------------------------------------------------------------------------

bool TDBGrid::SearchType(const QString &typed)
{
    if (!m_searchClock.isValid() || m_searchClock.elapsed() > kSearchPauseMs)
        m_searchText.clear();
    m_searchClock.restart();
    TDataSet *ds = DataSet();
    // The column the user is in.
    const int col = std::clamp(currentIndex().column(), 0, std::max(0, ColumnCount() - 1));
    TField *f = ColumnField(col);
    if (!ds || !ds->Active() || !f)
        return false;
    const QString wanted = m_searchText + typed;
    // Compare with the shown text, so numbers and dates are found as they read.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->text(r, col).startsWith(wanted, Qt::CaseInsensitive)) {
            m_searchText = wanted;
            m_model->setCurrentRow(r);
            return true;
        }
    }
    // Not found: the typed character is not added, so the next one tries again.
    QApplication::beep();
    return false;
}

bool TDBGrid::FindNext(const QString &text, int column, bool wholeField, bool fromStart)
{
    if (text.isEmpty() || !DataSet() || !DataSet()->Active())
        return false;
    const int rows = m_model->rowCount();
    const int start = fromStart ? 0 : m_model->currentRow() + 1;
    for (int r = std::max(0, start); r < rows; ++r) {
        for (int c = 0; c < ColumnCount(); ++c) {
            if (column >= 0 && c != column)
                continue;
            const QString cell = m_model->text(r, c);
            const bool hit = wholeField ? cell.compare(text, Qt::CaseInsensitive) == 0
                                        : cell.contains(text, Qt::CaseInsensitive);
            if (hit) {
                m_model->setCurrentRow(r);
                setCurrentIndex(m_model->index(r, c));
                return true;
            }
        }
    }
    return false;
}

void TDBGrid::ShowFindDialog()
{
    auto *dlg = new QDialog(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setObjectName(QStringLiteral("GridFindDialog"));
    dlg->setWindowTitle(widgetText(QStringLiteral("FindCaption"), QStringLiteral("Find")));
    auto *form = new QFormLayout(dlg);
    auto *edit = new QLineEdit(dlg);
    auto *where = new QComboBox(dlg);
    where->addItem(widgetText(QStringLiteral("FindAllColumns"), QStringLiteral("All columns")));
    for (int c = 0; c < ColumnCount(); ++c)
        where->addItem(ColumnField(c)->DisplayName());
    where->setCurrentIndex(0);
    auto *whole = new QCheckBox(widgetText(QStringLiteral("FindWhole"), QStringLiteral("Whole field")), dlg);
    form->addRow(widgetText(QStringLiteral("FindText"), QStringLiteral("Text:")), edit);
    form->addRow(widgetText(QStringLiteral("FindIn"), QStringLiteral("In:")), where);
    form->addRow(QString(), whole);
    auto *buttons = new QDialogButtonBox(dlg);
    auto *next = buttons->addButton(widgetText(QStringLiteral("FindNext"), QStringLiteral("Find next")),
                                    QDialogButtonBox::AcceptRole);
    buttons->addButton(widgetText(QStringLiteral("FindClose"), QStringLiteral("Close")), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    next->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::close);
    connect(next, &QPushButton::clicked, this, [this, edit, where, whole] {
        try {
            if (!FindNext(edit->text(), where->currentIndex() - 1, whole->isChecked()))
                platform::ui().info(this, widgetText(QStringLiteral("FindNotFound"), QStringLiteral("\"%1\" was not found."))
                                              .arg(edit->text()));
        } catch (const std::exception &e) {
            platform::ui().error(this, QString::fromUtf8(e.what()));
        }
    });
    dlg->show();
}

// --- clipboard and exports -------------------------------------------------------------------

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

namespace {

QString withoutLeadingBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

} // namespace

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

// --- lookup columns --------------------------------------------------------------------------

bool TDBGrid::lookupCommit(TField *field, const QString &text)
{
    TDataSet *ds = DataSet();
    TDataSet *list = field->LookupDataSet;
    if (!ds || !list || !list->OpenIfWaiting())
        return false;
    TField *res = list->FindField(field->LookupResultField);
    TField *listKey = list->FindField(field->LookupKeyFields);
    TField *key = ds->FindField(field->KeyFields);
    if (!res || !listKey || !key)
        return false;
    auto find = [&] { return listRowOf(list, res, text); };
    try {
        int r = find();
        if (r < 0) {
            TGridColumn &col = Column(field->FieldName());
            bool recheck = false;
            if (col.OnNotInList)
                col.OnNotInList(*this, col, text, recheck);
            if (!recheck)
                return false;
            r = find();
            if (r < 0)
                return false;
        }
        const QVariant value = list->valueAt(r, listKey);
        if (ds->State() == dsBrowse)
            ds->Edit();
        key->SetValue(value);
        return true;
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
        return false;
    }
}

void TDBGrid::lookupCellText(TField *field, const QString &text)
{
    // A cell closed as it was shown (an empty cell passed on the way to the next) changes
    // nothing and asks nothing.
    if (text == field->getAsString())
        return;
    TDataSet *list = field->LookupDataSet;
    TField *res = list && list->OpenIfWaiting() ? list->FindField(field->LookupResultField) : nullptr;
    auto column = m_columns.constFind(field->FieldName().toLower());
    const bool offersToAdd = column != m_columns.constEnd() && column->OnNotInList;
    if (!res || !offersToAdd || listRowOf(list, res, text) >= 0) {
        lookupCommit(field, text);
        return;
    }
    // The question runs an event loop of its own, in which the cell's editor may end: the
    // name waits until the editor is closed. Whatever closes the cell asks about it at once;
    // a cell closed by the window losing the focus asks when the event loop turns.
    m_pendingField = field->FieldName();
    m_pendingName = text;
    QTimer::singleShot(0, this, [this] {
        if (!m_pendingField.isEmpty() && !cellEditorOpen())
            addPendingName();
    });
}

bool TDBGrid::addPendingName()
{
    if (m_pendingField.isEmpty())
        return true;
    const QString fieldName = std::exchange(m_pendingField, QString());
    const QString name = std::exchange(m_pendingName, QString());
    TDataSet *ds = DataSet();
    TField *field = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
    if (!field)
        return false;
    // Yes adds the name and the row takes it; any other answer, or a name refused, drops the
    // row's edit: no row is stored without the name typed into it.
    if (lookupCommit(field, name))
        return true;
    CancelRow();
    return false;
}

// ---------------------------------------------------------------------------------------------

ColumnEventsDetached::ColumnEventsDetached(TDBGrid &grid)
    : m_grid(grid), m_moved(std::move(grid.OnColumnMoved)), m_widths(std::move(grid.OnColWidthsChanged))
{
    grid.OnColumnMoved = nullptr;
    grid.OnColWidthsChanged = nullptr;
}

ColumnEventsDetached::~ColumnEventsDetached()
{
    m_grid.OnColumnMoved = std::move(m_moved);
    m_grid.OnColWidthsChanged = std::move(m_widths);
}

} // namespace platform::widgets
