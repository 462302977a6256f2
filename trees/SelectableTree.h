#pragma once
// A tree whose nodes carry a selection state of their own (not selected, partly selected, fully
// selected), apart from the current node. A state spreads to all descendants; every ancestor's
// state follows from its children.
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

namespace kit {
class TLanguage;
}

namespace trees {

class TCustomSelectableTree;

class TSelectableNode : public QTreeWidgetItem {
public:
    explicit TSelectableNode(const QStringList &texts = {});
    // 0 not selected, 1 partly selected, 2 fully selected.
    int SelectState = 0;
    // State image index: SelectState + 1 with MultiSelect on, else -1 (shown as a check mark).
    int StateIndex() const { return m_stateIndex; }
    virtual void UpdateStateImage();

private:
    int m_stateIndex = -1;
};

class TCustomSelectableTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TCustomSelectableTree(QWidget *parent = nullptr);
    ~TCustomSelectableTree() override;

    // Nodes of this tree must be made here (or be TSelectableNode).
    TSelectableNode *AddNode(QTreeWidgetItem *parent, const QString &text);

    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on);
    bool DefaultPopup() const { return m_defaultPopup; }
    void SetDefaultPopup(bool on);
    QPointer<kit::TLanguage> Language; // unset: found among the ancestors' children

    std::function<void(QTreeWidgetItem *node)> OnChangeSelection;

    int GetNodeSelection(QTreeWidgetItem *node) const;
    void SetNodeSelection(QTreeWidgetItem *node, int state);
    void SelectAll();
    void UnSelectAll();
    void InvertSelection();

    QMenu *DefaultMenu() const { return m_menu; }
    QAction *SelectAllMenuItem() const { return m_selectAll; }
    QAction *UnSelectAllMenuItem() const { return m_unSelectAll; }
    QAction *InvertSelectionMenuItem() const { return m_invert; }
    // Enables the menu entries for the current states (done before the menu opens).
    void UpdateMenuState();
    // Texts of the menu from the language file in use.
    void TranslateMenu();
    // The rectangle of a node's state image in viewport coordinates (empty when none).
    QRect StateImageRect(QTreeWidgetItem *node) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateAncestors(QTreeWidgetItem *node);
    static TSelectableNode *sel(QTreeWidgetItem *node);

    bool m_multiSelect = false;
    bool m_defaultPopup = false;
    QMenu *m_menu = nullptr;
    QAction *m_selectAll = nullptr;
    QAction *m_unSelectAll = nullptr;
    QAction *m_invert = nullptr;
};

class TSelectableTree : public TCustomSelectableTree {
    Q_OBJECT
public:
    using TCustomSelectableTree::TCustomSelectableTree;
};

} // namespace trees
