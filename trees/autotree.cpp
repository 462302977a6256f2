/*
 * Provides a single-column tree view whose nodes keep image indexes in item data roles, draw an
 * optional state image left of the label, can be renamed in place and can be moved or copied as
 * whole subtrees by dragging, within one tree or between trees. TAutoTreeDelegate reads a node's
 * roles and the view's custom-draw hook each time a row is styled, and routes the start, commit
 * and cancel of a label edit to the view's hooks. The view listens to its own model's insert,
 * remove and reset signals to call its node hooks and to drop stored pointers into deleted
 * subtrees. A drag is shared across all tree instances through two file-scope variables: startDrag
 * sets them, and the drag events of whichever tree is under the pointer read them.
 */
#include "trees/autotree.h"

#include "kit/controls/Language.h"
#include "platform/core/UiService.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>

namespace trees {

namespace {

// Marks a drag as a tree-node drag; the payload stays empty because the node itself travels
// through g_draggedNode.
const char *const kDragMime = "application/x-catalog-tree-node";

// One drag at a time across all trees: the node being dragged.
QPointer<TCustomAutoTreeView> g_dragSource;
// A plain pointer, so the code that deletes or clears nodes resets it whenever it points into the
// nodes being freed.
TTreeNode *g_draggedNode = nullptr;

// Reads an int stored in column 0 under the given role; a null node or a role with no data yields
// def, so a fresh node reports image index -1.
int intRole(const TTreeNode *node, int role, int def)
{
    const QVariant v = node ? node->data(0, role) : QVariant();
    return v.isValid() ? v.toInt() : def;
}

} // namespace

int NodeImageIndex(const TTreeNode *node) { return intRole(node, ImageIndexRole, -1); }
void SetNodeImageIndex(TTreeNode *node, int index)
{
    // Writes only when the value differs, which avoids a needless setData call and the model
    // notification that may follow it.
    if (node && NodeImageIndex(node) != index)
        node->setData(0, ImageIndexRole, index);
}
int NodeSelectedIndex(const TTreeNode *node) { return intRole(node, SelectedIndexRole, -1); }
void SetNodeSelectedIndex(TTreeNode *node, int index)
{
    if (node && NodeSelectedIndex(node) != index)
        node->setData(0, SelectedIndexRole, index);
}
int NodeStateIndex(const TTreeNode *node) { return intRole(node, StateIndexRole, -1); }
void SetNodeStateIndex(TTreeNode *node, int index)
{
    if (node && NodeStateIndex(node) != index)
        node->setData(0, StateIndexRole, index);
}

// True for real children, and also for an empty node that is set to show the expand indicator
// anyway.
bool NodeHasChildren(const TTreeNode *node)
{
    return node && (node->childCount() > 0 || node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
}

// With false, the indicator appears only once real children exist.
void SetNodeHasChildren(TTreeNode *node, bool hasChildren)
{
    if (!node)
        return;
    const auto policy = hasChildren ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless;
    if (node->childIndicatorPolicy() != policy)
        node->setChildIndicatorPolicy(policy);
}

// Strict descendant test: a node is never below itself, and only the parent chain is walked.
bool IsNodeBelow(const TTreeNode *node, const TTreeNode *ancestor)
{
    if (!node || !ancestor)
        return false;
    for (const TTreeNode *p = node->parent(); p; p = p->parent())
        if (p == ancestor)
            return true;
    return false;
}

// Pre-order, depth first: top-level nodes in order, each followed by its subtree; A with children
// B(D) and C gives A, B, D, C.
QList<TTreeNode *> AllNodes(const QTreeWidget *tree)
{
    QList<TTreeNode *> out;
    std::function<void(TTreeNode *)> walk = [&](TTreeNode *n) {
        out.append(n);
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    return out;
}

// Climbs from the widget through its ancestors, looking for a TLanguage among each level's direct
// children. Levels whose language has no file are skipped. The first language that has a file
// decides: its text when that is non-empty and differs from the id, otherwise the fallback.
QString TreeMessageText(const QWidget *widget, const QString &id, const QString &fallback)
{
    for (const QObject *o = widget; o; o = o->parent()) {
        const auto *lang = o->findChild<kit::TLanguage *>(QString(), Qt::FindDirectChildrenOnly);
        if (!lang || lang->LanguageFile().isEmpty())
            continue;
        const QString text = lang->GetMessageText(id);
        if (!text.isEmpty() && text != id)
            return text;
        break;
    }
    return fallback;
}

// ---------------------------------------------------------------------------------------------
// TAutoTreeDelegate

TAutoTreeDelegate::TAutoTreeDelegate(TCustomAutoTreeView *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

// Picks the row's icon from Images, marks the drop target as selected and applies the custom-draw
// hook, all before Qt paints the row.
void TAutoTreeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    TTreeNode *node = m_tree->itemFromIndex(index);
    if (!node)
        return;
    // Read before the drop target gains State_Selected, so a drop target keeps its normal image
    // rather than switching to its selected image.
    const bool selected = option->state & QStyle::State_Selected;
    const bool dropTarget = node == m_tree->DropTarget();
    if (dropTarget)
        option->state |= QStyle::State_Selected;
    int image = NodeImageIndex(node);
    if (selected && NodeSelectedIndex(node) >= 0)
        image = NodeSelectedIndex(node);
    // An out-of-range index shows no icon; with 3 images, index 3 is ignored.
    if (image >= 0 && image < m_tree->Images.size()) {
        option->icon = m_tree->Images.at(image);
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
    if (!m_tree->IsCustomDraw())
        return;
    QFont font = option->font;
    QColor color = option->palette.color(QPalette::Text);
    QColor bk = option->palette.color(QPalette::Base);
    // The hook may change font and colours, but they are applied only when the row has none of the
    // states checked below.
    m_tree->DoCustomDraw(node, font, color, bk);
    // The selection, a checked node and the drop target keep the standard look.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    if (selected || dropTarget || checked)
        return;
    option->font = font;
    option->fontMetrics = QFontMetrics(font);
    option->palette.setColor(QPalette::Text, color);
    option->backgroundBrush = QBrush(bk);
}

// When the node has a valid state index, paints that image in a square as tall as the row at its
// left edge, then paints the standard row to the right of it. A row at x=20 with height 18 gets
// the image over 20..37 and the label from 38.
void TAutoTreeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    TTreeNode *node = m_tree->itemFromIndex(index);
    const int state = NodeStateIndex(node);
    if (state >= 0 && state < m_tree->StateImages.size()) {
        const int side = option.rect.height();
        const QRect box(option.rect.left(), option.rect.top(), side, side);
        m_tree->StateImages.at(state).paint(painter, box);
        QStyleOptionViewItem rest(option);
        rest.rect.setLeft(option.rect.left() + side);
        QStyledItemDelegate::paint(painter, rest, index);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

// Adds one row height of width to match the square that paint reserves for the state image.
QSize TAutoTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    TTreeNode *node = m_tree->itemFromIndex(index);
    const int state = NodeStateIndex(node);
    if (state >= 0 && state < m_tree->StateImages.size())
        s.rwidth() += s.height();
    return s;
}

QWidget *TAutoTreeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    // Recorded so CancelLabelEdit can close this editor; destroyEditor clears it again.
    m_tree->m_labelEditor = editor;
    return editor;
}

void TAutoTreeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    TTreeNode *node = m_tree->itemFromIndex(index);
    if (!line || !node)
        return;
    // Called once when the editor opens.
    if (line->property("started").toBool())
        return;
    line->setProperty("started", true);
    line->setText(node->text(0));
    try {
        // Exceptions from the hook are reported to the user and do not propagate into Qt's event
        // handling.
        m_tree->LabelEditStarted(node, line);
    } catch (const std::exception &e) {
        m_tree->reportError(QString::fromUtf8(e.what()));
    }
}

void TAutoTreeDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    TTreeNode *node = m_tree->itemFromIndex(index);
    if (!line || !node)
        return;
    // Set before the hook runs, so destroyEditor does not report a cancel even when
    // LabelEditFinished throws.
    line->setProperty("committed", true);
    try {
        m_tree->LabelEditFinished(node, line->text());
    } catch (const std::exception &e) {
        m_tree->reportError(QString::fromUtf8(e.what()));
    }
}

// An editor closed without setModelData (Escape, or CancelLabelEdit reverting) reaches here
// uncommitted and fires LabelEditCancelled.
void TAutoTreeDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    const bool committed = editor->property("committed").toBool();
    // Cleared before the cancel hook so the hook sees no open editor.
    if (m_tree->m_labelEditor == editor)
        m_tree->m_labelEditor = nullptr;
    TTreeNode *node = m_tree->itemFromIndex(index);
    if (!committed && node) {
        try {
            m_tree->LabelEditCancelled(node);
        } catch (const std::exception &e) {
            m_tree->reportError(QString::fromUtf8(e.what()));
        }
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

// ---------------------------------------------------------------------------------------------
// TCustomAutoTreeView

TCustomAutoTreeView::TCustomAutoTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // No line indicator: the drop target is shown by highlighting its row in the delegate.
    setDropIndicatorShown(false);
    setAutoScroll(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Dragging stays off until SetDragMode(dmAutomatic).
    setDragEnabled(false);
    setDefaultDropAction(Qt::MoveAction);
    m_delegate = new TAutoTreeDelegate(this);
    setItemDelegate(m_delegate);
    updateEditTriggers();
    // These model signals drive the node hooks; rowsAboutToBeRemoved is needed because the subtree
    // must be collected while its items still exist.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &TCustomAutoTreeView::onRowsInserted);
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, &TCustomAutoTreeView::onRowsAboutToBeRemoved);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &TCustomAutoTreeView::onRowsRemoved);
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, &TCustomAutoTreeView::onModelAboutToBeReset);
    connect(this, &QTreeWidget::currentItemChanged, this, &TCustomAutoTreeView::onCurrentItemChanged);
}

TCustomAutoTreeView::~TCustomAutoTreeView()
{
    // A drag started by this tree must not keep pointing at a node that is about to be freed.
    if (g_dragSource == this)
        g_draggedNode = nullptr;
    // The items go with the base class; nothing of ours, nor the window, may hear of it.
    blockSignals(true);
    OnChanging = nullptr;
    OnChange = nullptr;
    disconnect(model(), nullptr, this, nullptr);
    disconnect(this, nullptr, this, nullptr);
}

void TCustomAutoTreeView::CancelLabelEdit()
{
    // RevertModelCache skips setModelData, so destroyEditor treats the close as a cancel.
    if (m_labelEditor)
        closeEditor(m_labelEditor, QAbstractItemDelegate::RevertModelCache);
}

// Applies to every existing node; nodes added later receive it in onRowsInserted, unless it is -1.
void TCustomAutoTreeView::SetSelectedIndex(int index)
{
    m_selectedIndex = index;
    for (TTreeNode *n : AllNodes(this))
        SetNodeSelectedIndex(n, index);
}

void TCustomAutoTreeView::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateEditTriggers();
}

// Only dmAutomatic lets Qt call startDrag.
void TCustomAutoTreeView::SetDragMode(TDragMode mode)
{
    m_dragMode = mode;
    setDragEnabled(mode == dmAutomatic);
}

void TCustomAutoTreeView::updateEditTriggers()
{
    // Editing starts from the edit key or a click on an already selected row; a read-only tree
    // gets no triggers.
    setEditTriggers(m_readOnly ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

bool TCustomAutoTreeView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Also refuses edits opened from code, which call edit() without going through the triggers.
    if (m_readOnly)
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

// For each inserted top row, sets the tree's selected index and the editable flag on the row and
// everything below it, then passes only the top rows to NodesInserted.
void TCustomAutoTreeView::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    QList<TTreeNode *> nodes;
    for (int row = first; row <= last; ++row) {
        TTreeNode *node = itemFromIndex(model()->index(row, 0, parent));
        if (!node)
            continue;
        nodes.append(node);
        // Every new node (and what it brings along) gets the tree's selected image and can be
        // renamed in place.
        QList<TTreeNode *> all;
        TCustomAutoTreeView::GetNodeWithChildren(node, all);
        for (TTreeNode *n : std::as_const(all)) {
            if (m_selectedIndex != -1)
                SetNodeSelectedIndex(n, m_selectedIndex);
            if (!(n->flags() & Qt::ItemIsEditable))
                n->setFlags(n->flags() | Qt::ItemIsEditable);
        }
    }
    if (!nodes.isEmpty())
        NodesInserted(nodes);
}

// Pushes the collected subtree; onRowsRemoved pops the most recent one, pairing each removal with
// its announcement.
void TCustomAutoTreeView::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    // The whole subtree is collected now: a deleted item frees its children without a signal.
    QList<TTreeNode *> subtree;
    for (int row = first; row <= last; ++row)
        TCustomAutoTreeView::GetNodeWithChildren(itemFromIndex(model()->index(row, 0, parent)), subtree);
    m_leaving.append(subtree);
}

void TCustomAutoTreeView::onRowsRemoved()
{
    if (m_leaving.isEmpty())
        return;
    const QList<TTreeNode *> subtree = m_leaving.takeLast();
    if (subtree.isEmpty())
        return;
    // A taken item has left its tree by now; an item being deleted still names it (Qt clears it
    // only after the removal is announced).
    const bool destroyed = subtree.first()->treeWidget() != nullptr;
    // Only deleted nodes need pointers cleared; taken nodes are still alive and may be reattached.
    if (destroyed)
        forgetPointersInto(subtree);
    try {
        NodesRemoved(subtree, destroyed);
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
    }
}

void TCustomAutoTreeView::onModelAboutToBeReset()
{
    // A reset (for example through clear()) frees every node, so all stored node pointers are
    // cleared before NodesClearing runs.
    m_dropTarget = nullptr;
    MovedNode = MovedParent = nullptr;
    if (g_dragSource == this)
        g_draggedNode = nullptr;
    NodesClearing();
}

// Compares addresses only and never dereferences the nodes, which may already be half freed.
void TCustomAutoTreeView::forgetPointersInto(const QList<TTreeNode *> &subtree)
{
    for (TTreeNode *n : subtree) {
        if (n == m_dropTarget)
            m_dropTarget = nullptr;
        if (n == g_draggedNode)
            g_draggedNode = nullptr;
        if (n == MovedNode)
            MovedNode = nullptr;
        if (n == MovedParent)
            MovedParent = nullptr;
    }
}

void TCustomAutoTreeView::onCurrentItemChanged(TTreeNode *current, TTreeNode *previous)
{
    // Set while restoring the previous node, so the currentItemChanged caused by the restore fires
    // neither OnChanging nor Change.
    if (m_revertingChange)
        return;
    try {
        // Moving to no current node cannot be vetoed.
        if (current && OnChanging) {
            bool allow = true;
            OnChanging(this, current, allow);
            if (!allow) {
                m_revertingChange = true;
                setCurrentItem(previous);
                m_revertingChange = false;
                return;
            }
        }
        Change(current);
    } catch (const std::exception &e) {
        // Cleared in case the exception escaped while the restore was running.
        m_revertingChange = false;
        reportError(QString::fromUtf8(e.what()));
    }
}

void TCustomAutoTreeView::Change(TTreeNode *node)
{
    if (OnChange)
        OnChange(this, node);
}

void TCustomAutoTreeView::reportError(const QString &text) { platform::ui().error(this, text); }

QString TCustomAutoTreeView::MessageText(const QString &id, const QString &fallback) const
{
    // The tree's own Language wins; otherwise the ancestors' languages are searched.
    if (Language && !Language->LanguageFile().isEmpty()) {
        const QString text = Language->GetMessageText(id);
        if (!text.isEmpty() && text != id)
            return text;
    }
    return TreeMessageText(this, id, fallback);
}

// Hooks -----------------------------------------------------------------------------------------

void TCustomAutoTreeView::DoCustomDraw(TTreeNode *node, QFont &font, QColor &color, QColor &bkColor)
{
    if (OnCustomDraw)
        OnCustomDraw(this, node, font, color, bkColor);
}

void TCustomAutoTreeView::GetNodeCopyText(TTreeNode *node, QString &text)
{
    // Copies made by MoveOrCopyNode take their label from this text.
    if (node)
        text = node->text(0);
}

void TCustomAutoTreeView::DeleteNodesData(const QList<TTreeNode *> &) {}

void TCustomAutoTreeView::InsertNodesData(const QList<TTreeNode *> &, const QList<TTreeNode *> &, bool) {}

void TCustomAutoTreeView::DoDragDropTreeNode(TTreeNode *destination, TTreeNode *source, bool &accept)
{
    if (OnDragDropTreeNode)
        OnDragDropTreeNode(destination, source, accept);
}

// Same pre-order as AllNodes, so each parent comes before its children; a null node adds nothing.
void TCustomAutoTreeView::GetNodeWithChildren(TTreeNode *node, QList<TTreeNode *> &list)
{
    if (!node)
        return;
    list.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        TCustomAutoTreeView::GetNodeWithChildren(node->child(i), list);
}

bool TCustomAutoTreeView::IsCustomDraw() const { return bool(OnCustomDraw); }

void TCustomAutoTreeView::LabelEditStarted(TTreeNode *, QLineEdit *) {}

// The default commit writes the edited text into column 0.
void TCustomAutoTreeView::LabelEditFinished(TTreeNode *node, const QString &text) { node->setText(0, text); }

void TCustomAutoTreeView::LabelEditCancelled(TTreeNode *) {}

// Placing nodes --------------------------------------------------------------------------------

void TCustomAutoTreeView::detachNode(TTreeNode *node)
{
    // Removing or taking does not free the node, so it can be attached elsewhere; a node in no
    // tree is left as is.
    if (TTreeNode *p = node->parent()) {
        p->removeChild(node);
    } else if (QTreeWidget *t = node->treeWidget()) {
        const int i = t->indexOfTopLevelItem(node);
        if (i >= 0)
            t->takeTopLevelItem(i);
    }
}

void TCustomAutoTreeView::attachNode(TTreeNode *node, TTreeNode *destination, TNodeAttachMode mode)
{
    // With no destination the node goes to the top level, first for the "First" modes and last
    // otherwise.
    if (!destination) {
        if (mode == naAddFirst || mode == naAddChildFirst)
            insertTopLevelItem(0, node);
        else
            addTopLevelItem(node);
        return;
    }
    TTreeNode *parent = destination->parent();
    switch (mode) {
    case naAddChild: destination->addChild(node); break;
    case naAddChildFirst: destination->insertChild(0, node); break;
    case naAdd:
        if (parent)
            parent->addChild(node);
        else
            addTopLevelItem(node);
        break;
    case naAddFirst:
        if (parent)
            parent->insertChild(0, node);
        else
            insertTopLevelItem(0, node);
        break;
    case naInsert:
        if (parent)
            parent->insertChild(parent->indexOfChild(destination), node);
        else
            insertTopLevelItem(indexOfTopLevelItem(destination), node);
        break;
    }
}

// With a null destination and naAdd the node is appended at the top level.
TTreeNode *TCustomAutoTreeView::AddNode(TTreeNode *destination, const QString &text, TNodeAttachMode mode)
{
    auto *node = new TTreeNode(QStringList{text});
    attachNode(node, destination, mode);
    return node;
}

// Moving and copying ---------------------------------------------------------------------------

TTreeNode *TCustomAutoTreeView::MoveOrCopyNode(TTreeNode *source, TTreeNode *destination, bool copy)
{
    // Copies when asked to, or when the source lives in another widget; otherwise moves the source
    // subtree within this tree.
    if (!source)
        return nullptr;
    // Null when the source's tree is not one of these views; the static collector and plain label
    // text are then used.
    auto *sourceTree = qobject_cast<TCustomAutoTreeView *>(source->treeWidget());
    const bool fromOther = sourceTree != this;
    m_copying = copy;
    QList<TTreeNode *> list;
    if (sourceTree)
        sourceTree->GetNodeWithChildren(source, list);
    else
        TCustomAutoTreeView::GetNodeWithChildren(source, list);
    TNodeAttachMode mode = naAddChild;
    // The hook may replace the default naAddChild mode.
    if (OnEndDragTreeNode)
        OnEndDragTreeNode(destination, source, mode);
    // The destination shows an expander for the node it is about to receive.
    if ((mode == naAddChild || mode == naAddChildFirst) && destination)
        SetNodeHasChildren(destination, true);

    TTreeNode *result = nullptr;
    if (copy || fromOther) {
        m_copying = true;
        QList<TTreeNode *> newNodes;
        QHash<TTreeNode *, TTreeNode *> copies;
        try {
            for (TTreeNode *entry : std::as_const(list)) {
                QString text;
                if (sourceTree)
                    sourceTree->GetNodeCopyText(entry, text);
                else
                    text = entry->text(0);
                auto *node = new TTreeNode(QStringList{text});
                // The pre-order list puts a parent before its children, so the first entry (the
                // source root) goes to the destination and each later entry goes under the copy of
                // its parent, made earlier in the loop.
                if (newNodes.isEmpty())
                    attachNode(node, destination, mode);
                else
                    copies.value(entry->parent())->addChild(node);
                copies.insert(entry, node);
                newNodes.append(node);
            }
            // The old and new lists line up index by index.
            InsertNodesData(list, newNodes, true);
        } catch (...) {
            // The flag is reset before rethrowing; copies attached so far remain in the tree.
            m_copying = false;
            throw;
        }
        m_copying = false;
        result = newNodes.value(0);
    } else {
        m_moving = true;
        // The expanded state is saved and set again after the node is reattached.
        const bool wasExpanded = source->isExpanded();
        detachNode(source);
        attachNode(source, destination, mode);
        source->setExpanded(wasExpanded);
        // The new parent: the destination for child modes, otherwise the destination's parent
        // (null at the top level).
        MovedParent = (mode == naAddChild || mode == naAddChildFirst) ? destination
                                                                      : (destination ? destination->parent() : nullptr);
        MovedNode = source;
        m_moving = false;
        result = source;
    }
    m_copying = false;
    // A move between trees is a copy followed by a deletion in the source tree.
    if (fromOther && !copy && sourceTree && !sourceTree->ReadOnly())
        sourceTree->DeleteNode(source);
    return result;
}

bool TCustomAutoTreeView::CanDropNode(TTreeNode *target, TTreeNode *dragged, bool copy) const
{
    // Rejects a missing node, a drop onto itself and a target outside this tree.
    if (!dragged || !target || target == dragged || target->treeWidget() != this)
        return false;
    // A node cannot go into its own subtree.
    if (dragged->treeWidget() == this && IsNodeBelow(target, dragged))
        return false;
    // Dropping onto the current parent is refused unless copying or the hook may choose a mode
    // other than naAddChild.
    return target != dragged->parent() || copy || bool(OnEndDragTreeNode);
}

TTreeNode *TCustomAutoTreeView::DropNode(TTreeNode *target, TTreeNode *dragged, bool copy)
{
    if (!CanDropNode(target, dragged, copy))
        return nullptr;
    bool accept = true;
    DoDragDropTreeNode(target, dragged, accept);
    if (!accept)
        return nullptr;
    TTreeNode *node = MoveOrCopyNode(dragged, target, copy);
    ProcessPending();
    // The new node is scrolled into view and made current only when it is in this tree.
    if (node && node->treeWidget() == this) {
        scrollToItem(node);
        setCurrentItem(node);
    }
    return node;
}

// Deleting -------------------------------------------------------------------------------------

void TCustomAutoTreeView::DeleteNode(TTreeNode *node)
{
    // Only nodes of this tree are deleted here.
    if (!node || node->treeWidget() != this)
        return;
    if (node == m_dropTarget)
        m_dropTarget = nullptr;
    QList<TTreeNode *> list;
    GetNodeWithChildren(node, list);
    // Set during an outer deletion, so a DeleteNode call made from its hooks frees nodes directly,
    // without DeleteNodesData.
    if (m_deletingSubtree) {
        // Part of a running subtree deletion: no data hook.
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            if (list[i] == g_draggedNode)
                g_draggedNode = nullptr;
            NodeFreeing(list[i]);
            delete list[i];
        }
        return;
    }
    m_deletingSubtree = true;
    try {
        // Skipped while copying.
        if (!m_copying)
            DeleteNodesData(list);
    } catch (...) {
        m_deletingSubtree = false;
        throw;
    }
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list[i] == g_draggedNode)
            g_draggedNode = nullptr;
        if (list[i] == MovedNode)
            MovedNode = nullptr;
        if (list[i] == MovedParent)
            MovedParent = nullptr;
        NodeFreeing(list[i]);
        delete list[i];
    }
    m_deletingSubtree = false;
}

void TCustomAutoTreeView::ClearNodes()
{
    m_dropTarget = nullptr;
    MovedNode = MovedParent = nullptr;
    if (g_dragSource == this)
        g_draggedNode = nullptr;
    // Each node is announced to NodeFreeing; clear() then resets the model, which runs
    // onModelAboutToBeReset and NodesClearing.
    for (TTreeNode *n : AllNodes(this))
        NodeFreeing(n);
    clear();
}

void TCustomAutoTreeView::DeleteSelected()
{
    TTreeNode *node = currentItem();
    // Needs delete permission, a writable tree, a current node and no open label editor.
    if (!(DeleteOptions & doAllowDelete) || m_readOnly || !node || IsEditingLabel())
        return;
    if (DeleteOptions & doAskDelete) {
        const QString text = MessageText(QStringLiteral("TreeDelQ"), QStringLiteral("Do you want to delete the item"))
                             + QStringLiteral(" \"") + node->text(0) + QLatin1Char('"');
        const unsigned answer = platform::ui().message(this, text, platform::MsgIcon::Question,
                                                       platform::BtnOk | platform::BtnCancel);
        // Any answer other than Cancel goes on to delete.
        if (answer == platform::BtnCancel)
            return;
    }
    DeleteNode(node);
}

void TCustomAutoTreeView::keyPressEvent(QKeyEvent *event)
{
    // Only Delete without modifiers deletes; the key still goes to the base class.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        try {
            DeleteSelected();
        } catch (const std::exception &e) {
            reportError(QString::fromUtf8(e.what()));
        }
    }
    QTreeWidget::keyPressEvent(event);
}

// Dragging -------------------------------------------------------------------------------------

void TCustomAutoTreeView::startDrag(Qt::DropActions)
{
    g_dragSource = this;
    // Nothing is dragged unless the tree has focus and a current node.
    g_draggedNode = hasFocus() ? currentItem() : nullptr;
    if (!g_draggedNode)
        return;
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kDragMime), QByteArray());
    drag->setMimeData(mime);
    const QRect r = visualItemRect(g_draggedNode);
    if (!r.isEmpty())
        drag->setPixmap(viewport()->grab(r));
    // Blocks until the drop or the cancel; the result is not used, since the target tree does all
    // the work in its dropEvent.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // A cancelled drag leaves everything as it was; the drop target's own handler did the work.
    g_draggedNode = nullptr;
    g_dragSource = nullptr;
}

void TCustomAutoTreeView::setDropTarget(TTreeNode *node)
{
    if (node == m_dropTarget)
        return;
    TTreeNode *old = m_dropTarget;
    m_dropTarget = node;
    // Both rows are repainted so the delegate's highlight moves with the target.
    if (old)
        update(indexFromItem(old));
    if (node)
        update(indexFromItem(node));
}

void TCustomAutoTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    // A read-only tree takes no nodes.
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kDragMime)) || !g_draggedNode || m_readOnly) {
        event->ignore();
        return;
    }
    // Each drag entering this tree starts without a target.
    m_dropTarget = nullptr;
    event->acceptProposedAction();
}

void TCustomAutoTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    // The base class scrolls while the pointer rests near the top or bottom edge.
    QTreeWidget::dragMoveEvent(event);
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kDragMime)) || !g_draggedNode || m_readOnly) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    TTreeNode *item = itemAt(pos);
    // Only the node's label and images count; empty space keeps the last target.
    if (item && visualItemRect(item).contains(pos))
        setDropTarget(item);
    // Ctrl makes a copy.
    const bool copy = event->modifiers() & Qt::ControlModifier;
    // The target must exist, must not be the dragged node and, within one tree, must not lie below
    // it; the hook may still refuse.
    bool accept = m_dropTarget && !(g_draggedNode->treeWidget() == this && IsNodeBelow(m_dropTarget, g_draggedNode))
                  && m_dropTarget != g_draggedNode;
    if (accept)
        DoDragDropTreeNode(m_dropTarget, g_draggedNode, accept);
    if (accept) {
        event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TCustomAutoTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropTarget(nullptr);
    QTreeWidget::dragLeaveEvent(event);
}

void TCustomAutoTreeView::dropEvent(QDropEvent *event)
{
    // Taken before the highlight is cleared, since setDropTarget(nullptr) resets m_dropTarget.
    TTreeNode *target = m_dropTarget;
    setDropTarget(nullptr);
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kDragMime)) || !g_draggedNode || !target || m_readOnly) {
        event->ignore();
        return;
    }
    const bool copy = event->modifiers() & Qt::ControlModifier;
    try {
        DropNode(target, g_draggedNode, copy);
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
    // The source must not remove anything on its side: the move was done here.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    viewport()->update();
}

bool TCustomAutoTreeView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        TTreeNode *item = itemAt(help->pos());
        // The tooltip event is consumed even when no hint is shown.
        if (!ShowNodeHint || !item) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // Truncated node texts show in full.
        const QRect r = visualItemRect(item);
        const int textWidth = QFontMetrics(font()).horizontalAdvance(item->text(0));
        // Shows the full text when the row's label runs past the viewport's right edge: viewport
        // width 200, row left 150, text 80 wide gives 230, so the hint appears.
        if (r.right() > viewport()->width() || r.left() + textWidth > viewport()->width())
            QToolTip::showText(help->globalPos(), item->text(0), viewport(), r);
        else
            QToolTip::hideText();
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

} // namespace trees
