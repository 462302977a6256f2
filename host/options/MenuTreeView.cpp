/*
 * Mirrors a menu bar or menu as a tree whose nodes each hold their QAction under MenuItemRole, and
 * triggers that action when its node is double-clicked. The view installs itself as event filter
 * on the menu and on every submenu it walks; any action added, removed or changed there rebuilds
 * the whole tree. An options object, owned by the view, decides whether a menu bar is hidden while
 * the tree shows it and whether each rebuild expands every node.
 */
#include "host/options/MenuTreeView.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>

namespace host {

namespace {
constexpr int MenuItemRole = Qt::UserRole + 1;
} // namespace

void TMenuTreeViewOptions::SetHideMenu(bool on)
{
    // OnChange is emitted only when the value actually changes.
    if (m_hideMenu == on)
        return;
    m_hideMenu = on;
    emit OnChange();
}

void TMenuTreeViewOptions::SetAutoFullExpand(bool on)
{
    if (m_autoFullExpand == on)
        return;
    m_autoFullExpand = on;
    emit OnChange();
}

TMenuTreeView::TMenuTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    SetMenuTreeViewOptions(new TMenuTreeViewOptions(this));
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) { NodeDblClick(node); });
}

TMenuTreeView::~TMenuTreeView()
{
    unwatchAll();
}

QString TMenuTreeView::RemoveChar(const QString &text, QChar c)
{
    QString out = text;
    // Every occurrence is removed: "&Open" becomes "Open".
    out.remove(c);
    return out;
}

void TMenuTreeView::SetMenuTreeViewOptions(TMenuTreeViewOptions *options)
{
    // Null or the options already held are ignored. The previous options are deleted only if the
    // view owns them; otherwise their owner keeps them. The new ones are reparented to the view.
    if (!options || options == m_options)
        return;
    if (m_options) {
        disconnect(m_options, nullptr, this, nullptr);
        if (m_options->parent() == this)
            delete m_options;
    }
    m_options = options;
    m_options->setParent(this);
    connect(m_options, &TMenuTreeViewOptions::OnChange, this, &TMenuTreeView::OptionsChanged);
}

void TMenuTreeView::SetMenu(QWidget *menu)
{
    if (menu == m_menu)
        return;
    unwatchAll();
    if (!menu) {
        clear();
        // The window gets its menu bar back.
        if (auto *bar = qobject_cast<QMenuBar *>(m_menu.data()))
            bar->setVisible(true);
        m_menu = nullptr;
        return;
    }
    m_menu = menu;
    RebuildTree();
}

QAction *TMenuTreeView::MenuItem(const QTreeWidgetItem *node) const
{
    if (!node)
        return nullptr;
    return qobject_cast<QAction *>(node->data(0, MenuItemRole).value<QObject *>());
}

QTreeWidgetItem *TMenuTreeView::NodeOf(const QAction *item) const
{
    // A linear walk over every node that returns the first one holding item, or null if none does.
    for (QTreeWidgetItemIterator it(const_cast<TMenuTreeView *>(this)); *it; ++it)
        if (MenuItem(*it) == item)
            return *it;
    return nullptr;
}

void TMenuTreeView::applyMenuVisibility()
{
    if (auto *bar = qobject_cast<QMenuBar *>(m_menu.data()))
        bar->setVisible(!m_options->HideMenu());
}

QTreeWidgetItem *TMenuTreeView::makeNode(QAction *item)
{
    auto *node = new QTreeWidgetItem;
    node->setText(0, RemoveChar(item->text(), QLatin1Char('&')));
    node->setIcon(0, item->icon());
    node->setData(0, MenuItemRole, QVariant::fromValue<QObject *>(item));
    return node;
}

void TMenuTreeView::addChildren(QTreeWidgetItem *parentNode, QAction *item)
{
    QMenu *sub = item->menu();
    if (!sub)
        return;
    watch(sub);
    for (QAction *child : sub->actions()) {
        // Submenu entries that are hidden, separators or captioned "-" get no node.
        if (!child->isVisible() || child->isSeparator() || child->text() == QLatin1String("-"))
            continue;
        QTreeWidgetItem *node = makeNode(child);
        parentNode->addChild(node);
        addChildren(node, child);
    }
}

void TMenuTreeView::RebuildTree()
{
    // Stops a change reported during a build from starting a nested rebuild.
    if (m_rebuilding)
        return;
    m_rebuilding = true;
    clear();
    // Filters come off before the walk so that m_watched holds only the menus of the current tree,
    // each watched once.
    unwatchAll();
    if (m_menu) {
        applyMenuVisibility();
        watch(m_menu);
        // Top-level items get a node whatever their caption.
        for (QAction *item : m_menu->actions()) {
            if (!item->isVisible() || item->isSeparator())
                continue;
            QTreeWidgetItem *node = makeNode(item);
            addTopLevelItem(node);
            addChildren(node, item);
        }
        if (m_options->AutoFullExpand()) {
            // Once fully expanded, nodes can no longer be collapsed by the user.
            setItemsExpandable(false);
            expandAll();
        }
    }
    m_rebuilding = false;
}

void TMenuTreeView::MenuChanged()
{
    RebuildTree();
}

void TMenuTreeView::OptionsChanged()
{
    // Changing the expansion alone does not rebuild.
    applyMenuVisibility();
}

void TMenuTreeView::NodeDblClick(QTreeWidgetItem *node)
{
    QAction *item = MenuItem(node);
    // Only an enabled action is triggered; NodeDoubleClicked is emitted in any case, even for a
    // node with no action.
    if (node && item && item->isEnabled())
        item->trigger();
    emit NodeDoubleClicked(node);
}

void TMenuTreeView::watch(QWidget *menu)
{
    menu->installEventFilter(this);
    m_watched.append(menu);
}

void TMenuTreeView::unwatchAll()
{
    // Entries whose menu has since been destroyed read as null and are skipped.
    for (const QPointer<QWidget> &w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
}

bool TMenuTreeView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved:
    case QEvent::ActionChanged:
        MenuChanged();
        break;
    default:
        break;
    }
    // Events are never consumed, so the menus still receive them.
    return QTreeWidget::eventFilter(watched, event);
}

} // namespace host
