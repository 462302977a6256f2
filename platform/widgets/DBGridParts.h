#pragma once
// The parts a data grid is made of: its link to the data source, its model, the delegate that
// paints and edits its cells, and its titles with sort markers.
#include "platform/widgets/DBGrid.h"

#include "platform/db/DataSource.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace platform::widgets {

using namespace platform::db;

// Enter or keypad Enter without other modifiers.
inline bool isEnterKey(const QKeyEvent *e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier);
}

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
    // Rows of the rest on their way into the model.
    void RowsAdded(int first) override { grid->rowsReadOn(first); }
    // Told by the next paint, as a refusal met while something else needed the rows is.
    void RestRefused() override { grid->viewport()->update(); }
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

// Whether the layout a view was asked for follows only rows added below the rows it shows (a
// slice of a list's rest): then the scroll bars alone change, and the rows shown are not painted
// again. unseenRows is the row count such a slice left, taken here.
inline bool onlyUnseenRowsAdded(int &unseenRows, const QAbstractItemModel *model)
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

} // namespace platform::widgets
