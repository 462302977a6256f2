/*
 * Implements a tree whose nodes carry a three-level mark (0 none, 1 partial, 2 full), shown as a
 * check indicator only in multi-select mode. SetNodeSelection pushes a full or empty mark down the
 * whole subtree and then recomputes every ancestor from its children. Clicks on the indicator and
 * the default context menu's select-all, clear-all and invert actions all go through it. Nodes
 * refresh their indicator when they are added to the tree, when the mode changes and whenever
 * their mark is set.
 */
#include "trees/SelectableTree.h"

#include "kit/controls/Language.h"
#include "trees/autotree.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace trees {

TSelectableNode::TSelectableNode(const QStringList &texts) : QTreeWidgetItem(texts)
{
    // The tree handles clicks on the state image itself.
    setFlags(flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate));
    UpdateStateImage();
}

void TSelectableNode::UpdateStateImage()
{
    auto *tree = qobject_cast<TCustomSelectableTree *>(treeWidget());
    // In multi-select mode SelectState 0, 1, 2 map to indices 1, 2, 3; otherwise the index is -1,
    // as it also is for a node that is not yet in a tree.
    const int index = tree && tree->MultiSelect() ? SelectState + 1 : -1;
    // Skips the update when the index is unchanged, except that an index of -1 with a check state
    // still present goes on and clears that state.
    if (index == m_stateIndex && (index != -1 || !data(0, Qt::CheckStateRole).isValid()))
        return;
    m_stateIndex = index;
    switch (index) {
    case 1: setData(0, Qt::CheckStateRole, Qt::Unchecked); break;
    case 2: setData(0, Qt::CheckStateRole, Qt::PartiallyChecked); break;
    case 3: setData(0, Qt::CheckStateRole, Qt::Checked); break;
    default: setData(0, Qt::CheckStateRole, QVariant()); break;
    }
}

TCustomSelectableTree::TCustomSelectableTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("DefaultMenu"));
    m_selectAll = m_menu->addAction(QStringLiteral("Отметить все"));
    m_selectAll->setObjectName(QStringLiteral("SelectAllMenuItem"));
    m_unSelectAll = m_menu->addAction(QStringLiteral("Снять все пометки"));
    m_unSelectAll->setObjectName(QStringLiteral("UnSelectAllMenuItem"));
    m_menu->addSeparator();
    m_invert = m_menu->addAction(QStringLiteral("Инверсия выделения"));
    m_invert->setObjectName(QStringLiteral("InvertSelectionMenuItem"));
    connect(m_selectAll, &QAction::triggered, this, [this] { SelectAll(); });
    connect(m_unSelectAll, &QAction::triggered, this, [this] { UnSelectAll(); });
    connect(m_invert, &QAction::triggered, this, [this] { InvertSelection(); });
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        TranslateMenu();
        UpdateMenuState();
    });
    // Nodes added later pick up the tree's state image, with everything below them: a subtree
    // attached in one go is reported by its top node only.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        // Walks the inserted rows and all their descendants with an explicit list, so a deep
        // subtree needs no recursion.
        QList<QTreeWidgetItem *> pending;
        for (int row = first; row <= last; ++row)
            if (QTreeWidgetItem *item = itemFromIndex(model()->index(row, 0, parent)))
                pending << item;
        while (!pending.isEmpty()) {
            QTreeWidgetItem *item = pending.takeLast();
            if (TSelectableNode *n = sel(item))
                n->UpdateStateImage();
            for (int i = 0; i < item->childCount(); ++i)
                pending << item->child(i);
        }
    });
}

// Disconnects the model's signals from this tree, so the handler connected in the constructor no
// longer runs during destruction.
TCustomSelectableTree::~TCustomSelectableTree() { disconnect(model(), nullptr, this, nullptr); }

// Returns null for plain QTreeWidgetItem nodes, which every routine here skips.
TSelectableNode *TCustomSelectableTree::sel(QTreeWidgetItem *node) { return dynamic_cast<TSelectableNode *>(node); }

TSelectableNode *TCustomSelectableTree::AddNode(QTreeWidgetItem *parent, const QString &text)
{
    auto *node = new TSelectableNode(QStringList{text});
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    return node;
}

void TCustomSelectableTree::SetMultiSelect(bool on)
{
    if (m_multiSelect == on)
        return;
    m_multiSelect = on;
    // Repaints are held off while every node's indicator is redone.
    setUpdatesEnabled(false);
    for (QTreeWidgetItem *n : AllNodes(this))
        if (TSelectableNode *s = sel(n))
            s->UpdateStateImage();
    setUpdatesEnabled(true);
}

void TCustomSelectableTree::SetDefaultPopup(bool on)
{
    m_defaultPopup = on;
}

void TCustomSelectableTree::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_defaultPopup) {
        QTreeWidget::contextMenuEvent(event);
        return;
    }
    m_menu->popup(event->globalPos());
    event->accept();
}

void TCustomSelectableTree::TranslateMenu()
{
    const QWidget *w = this;
    // Looks each caption up first in Language, where a reply equal to the id itself counts as
    // missing, then through TreeMessageText, and falls back to the built-in text.
    auto text = [&](const char *id, const char *fallback) {
        QString t;
        if (Language) {
            t = Language->GetMessageText(QString::fromLatin1(id));
            if (t == QLatin1String(id))
                t.clear();
        }
        if (t.isEmpty())
            t = TreeMessageText(w, QString::fromLatin1(id), QString());
        return t.isEmpty() ? QString::fromUtf8(fallback) : t;
    };
    m_selectAll->setText(text("TreeSelAll", "Отметить все"));
    m_unSelectAll->setText(text("TreeUnSelAll", "Снять все пометки"));
    m_invert->setText(text("TreeInvSel", "Инверсия выделения"));
}

int TCustomSelectableTree::GetNodeSelection(QTreeWidgetItem *node) const
{
    TSelectableNode *s = sel(node);
    if (!s)
        return 0;
    // A leaf has no partial mark: any nonzero state reads as full.
    if (s->childCount() == 0 && s->SelectState != 0)
        return 2;
    return s->SelectState;
}

void TCustomSelectableTree::SetNodeSelection(QTreeWidgetItem *node, int state)
{
    TSelectableNode *s = sel(node);
    if (!s)
        return;
    // Out-of-range states are clamped to 0..2, and a nonzero state on a leaf becomes 2, so asking
    // for 1 on a leaf marks it fully.
    state = std::clamp(state, 0, 2);
    if (s->childCount() == 0 && state != 0)
        state = 2;
    // Returns before anything else, so OnChangeSelection fires only on a real change.
    if (state == GetNodeSelection(s))
        return;
    // A full or empty mark is copied onto the node and every descendant.
    if (state == 0 || state == 2) {
        std::function<void(QTreeWidgetItem *)> spread = [&](QTreeWidgetItem *n) {
            if (TSelectableNode *x = sel(n)) {
                x->SelectState = state;
                x->UpdateStateImage();
            }
            for (int i = 0; i < n->childCount(); ++i)
                spread(n->child(i));
        };
        spread(s);
    }
    // Ancestors are recomputed from the bottom up, and only when the node has a parent.
    if (s->parent())
        updateAncestors(s);
    if (OnChangeSelection)
        OnChangeSelection(s);
}

void TCustomSelectableTree::updateAncestors(QTreeWidgetItem *node)
{
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent()) {
        TSelectableNode *s = sel(p);
        if (!s)
            continue;
        // Each ancestor becomes 2 when all its children are full, 0 when all are empty, and 1
        // otherwise: children at 2, 2, 0 give 1. Ancestors that are not selectable nodes are
        // skipped, but the walk goes on above them.
        int full = 0, none = 0;
        for (int i = 0; i < p->childCount(); ++i) {
            const int st = GetNodeSelection(p->child(i));
            full += st == 2;
            none += st == 0;
        }
        s->SelectState = full == p->childCount() ? 2 : (none == p->childCount() ? 0 : 1);
        s->UpdateStateImage();
    }
}

void TCustomSelectableTree::SelectAll()
{
    // A full mark on each top-level node spreads to the whole tree.
    for (int i = 0; i < topLevelItemCount(); ++i)
        SetNodeSelection(topLevelItem(i), 2);
}

void TCustomSelectableTree::UnSelectAll()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        SetNodeSelection(topLevelItem(i), 0);
}

void TCustomSelectableTree::InvertSelection()
{
    for (QTreeWidgetItem *n : AllNodes(this)) {
        // Only leaves flip; their parents follow through updateAncestors, and a leaf always reads
        // 0 or 2.
        if (n->childCount() > 0)
            continue;
        const int st = GetNodeSelection(n);
        if (st == 0)
            SetNodeSelection(n, 2);
        else if (st == 2)
            SetNodeSelection(n, 0);
    }
}

void TCustomSelectableTree::UpdateMenuState()
{
    bool canSelect = false, canClear = false;
    // Select-all is enabled when some top-level node is not full, clear-all when some top-level
    // node is not empty; invert is always enabled.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const int st = GetNodeSelection(topLevelItem(i));
        canSelect = canSelect || st != 2;
        canClear = canClear || st != 0;
    }
    m_selectAll->setEnabled(canSelect);
    m_unSelectAll->setEnabled(canClear);
    m_invert->setEnabled(true);
}

QRect TCustomSelectableTree::StateImageRect(QTreeWidgetItem *node) const
{
    // Returns an empty rectangle when the node shows no indicator, as in single-select mode, so
    // clicks there change nothing.
    if (!node || !node->data(0, Qt::CheckStateRole).isValid())
        return QRect();
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    const QModelIndex index = indexFromItem(node);
    opt.rect = visualRect(index);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    opt.checkState = Qt::CheckState(node->data(0, Qt::CheckStateRole).toInt());
    opt.text = node->text(0);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
}

void TCustomSelectableTree::mousePressEvent(QMouseEvent *event)
{
    // The base handling runs first; then a press inside the indicator toggles the mark, so full
    // becomes empty and empty or partial becomes full.
    QTreeWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem *node = itemAt(pos);
    if (!node || !StateImageRect(node).contains(pos))
        return;
    SetNodeSelection(node, GetNodeSelection(node) == 2 ? 0 : 2);
}

} // namespace trees
