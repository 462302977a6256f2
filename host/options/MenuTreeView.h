#pragma once
// A tree view that mirrors a menu (a QMenu or a window's QMenuBar), so that the menu serves as
// a navigation tree. Each node stands for a visible menu item; the tree is built again whenever
// the menu's items change (added, removed, hidden, renamed).
#include <QObject>
#include <QPointer>
#include <QTreeWidget>

class QAction;

namespace host {

class TMenuTreeViewOptions : public QObject {
    Q_OBJECT
public:
    explicit TMenuTreeViewOptions(QObject *parent = nullptr) : QObject(parent) {}

    // A menu bar that is mirrored is hidden from its window.
    bool HideMenu() const { return m_hideMenu; }
    void SetHideMenu(bool on);
    // Every node is expanded after each rebuild.
    bool AutoFullExpand() const { return m_autoFullExpand; }
    void SetAutoFullExpand(bool on);

signals:
    void OnChange();

private:
    bool m_hideMenu = true;
    bool m_autoFullExpand = true;
};

class TMenuTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TMenuTreeView(QWidget *parent = nullptr);
    ~TMenuTreeView() override;

    QWidget *Menu() const { return m_menu; }
    // A QMenu or QMenuBar (not owned); nullptr empties the tree and shows a hidden bar again.
    void SetMenu(QWidget *menu);
    TMenuTreeViewOptions *MenuTreeViewOptions() const { return m_options; }
    // Takes over the given options object (its parent becomes the tree).
    void SetMenuTreeViewOptions(TMenuTreeViewOptions *options);

    void RebuildTree();
    // The menu item a node stands for (nullptr for none).
    QAction *MenuItem(const QTreeWidgetItem *node) const;
    // The node of a menu item (nullptr when it has none).
    QTreeWidgetItem *NodeOf(const QAction *item) const;

    static QString RemoveChar(const QString &text, QChar c);

signals:
    // After a double click ran the node's menu item (or found none to run).
    void NodeDoubleClicked(QTreeWidgetItem *node);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void MenuChanged();
    void OptionsChanged();
    void NodeDblClick(QTreeWidgetItem *node);
    void addChildren(QTreeWidgetItem *parentNode, QAction *item);
    QTreeWidgetItem *makeNode(QAction *item);
    void watch(QWidget *menu);
    void unwatchAll();
    void applyMenuVisibility();

    QPointer<QWidget> m_menu;
    TMenuTreeViewOptions *m_options = nullptr;
    QList<QPointer<QWidget>> m_watched;
    bool m_rebuilding = false;
};

} // namespace host
