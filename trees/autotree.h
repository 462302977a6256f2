#pragma once
// A tree view that moves and copies subtrees by drag and drop (also between trees), deletes the
// selected node with the Delete key and paints nodes through an event. Descendants keep their own
// data in step through the virtual hooks below.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>

class QLineEdit;

namespace kit {
class TLanguage;
}

namespace trees {

using TTreeNode = QTreeWidgetItem;

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };

// Whether the user can start dragging a node (dropping onto the tree is always possible unless
// it is read-only).
enum TDragMode { dmManual, dmAutomatic };

// DeleteOptions flags.
enum TDeleteOption : unsigned { doAllowDelete = 0x1, doAskDelete = 0x2 };

// Item data roles of the node attributes.
enum TNodeRole {
    ImageIndexRole = Qt::UserRole + 100,
    SelectedIndexRole,
    StateIndexRole,
    DropTargetRole,
    NodeDataRole, // a pointer a descendant keeps with the node
};

// Node attributes the platform tree kept with each node.
int NodeImageIndex(const TTreeNode *node);
void SetNodeImageIndex(TTreeNode *node, int index);
int NodeSelectedIndex(const TTreeNode *node);
void SetNodeSelectedIndex(TTreeNode *node, int index);
int NodeStateIndex(const TTreeNode *node);
void SetNodeStateIndex(TTreeNode *node, int index);
// The expand button shown even before children exist (loaded on demand).
bool NodeHasChildren(const TTreeNode *node);
void SetNodeHasChildren(TTreeNode *node, bool hasChildren);
// True when node lies below ancestor (not equal to it).
bool IsNodeBelow(const TTreeNode *node, const TTreeNode *ancestor);
// Every node of the tree in tree order (pre-order).
QList<TTreeNode *> AllNodes(const QTreeWidget *tree);

// A text of the [Messages] section of the language file of the form that holds widget: the
// nearest ancestor's TLanguage child answers; without one (or without the id) the fallback.
QString TreeMessageText(const QWidget *widget, const QString &id, const QString &fallback);

class TCustomAutoTreeView;

// Paints the node images and the colours of the custom-draw event, and runs label editing
// through the tree's hooks.
class TAutoTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TAutoTreeDelegate(TCustomAutoTreeView *tree);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    TCustomAutoTreeView *m_tree;
};

class TCustomAutoTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TCustomAutoTreeView(QWidget *parent = nullptr);
    ~TCustomAutoTreeView() override;

    unsigned DeleteOptions = doAllowDelete | doAskDelete;
    bool ShowNodeHint = true;
    QList<QIcon> Images;      // node images by image index
    QList<QIcon> StateImages; // state images by state index
    // The form's language component for the texts the tree shows; unset: found among the
    // ancestors' children.
    QPointer<kit::TLanguage> Language;

    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    TDragMode DragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode mode);

    // Events (no sender argument where the platform had none).
    std::function<void(TTreeNode *destination, TTreeNode *source, bool &accept)> OnDragDropTreeNode;
    std::function<void(TTreeNode *destination, TTreeNode *source, TNodeAttachMode &attachMode)> OnEndDragTreeNode;
    std::function<void(QObject *sender, TTreeNode *node, QFont &font, QColor &color, QColor &bkColor)> OnCustomDraw;
    // May refuse a new current node (the platform's changing event).
    std::function<void(QObject *sender, TTreeNode *node, bool &allowChange)> OnChanging;
    // After the current node changed.
    std::function<void(QObject *sender, TTreeNode *node)> OnChange;

    bool Copying() const { return m_copying; }
    bool Moving() const { return m_moving; }
    TTreeNode *MovedNode = nullptr;   // moved inside the tree, waiting for its new parent to be stored
    TTreeNode *MovedParent = nullptr; // its new parent (nullptr: top level)

    // Performs a drop of source onto destination (source may belong to another tree): copies the
    // subtree (copy, or another tree) or moves it; returns the node that stands for the result.
    TTreeNode *MoveOrCopyNode(TTreeNode *source, TTreeNode *destination, bool copy);
    // Whether a drop of dragged onto target would do anything (the drag-over test).
    bool CanDropNode(TTreeNode *target, TTreeNode *dragged, bool copy) const;
    // The drop step of a drag released on target (also used without a real drag). Returns the
    // new or moved node, nullptr when nothing happened.
    TTreeNode *DropNode(TTreeNode *target, TTreeNode *dragged, bool copy);
    // The one way nodes leave the tree: the data hook runs for the node and its descendants,
    // then the descendants are freed last first, then the node.
    void DeleteNode(TTreeNode *node);
    // What the Delete key does: with a confirmation when DeleteOptions asks for one.
    void DeleteSelected();
    // Removes every node without touching the descendants' data (a rebuild).
    void ClearNodes();
    // Adds a node by attach mode relative to destination (nullptr: top level).
    TTreeNode *AddNode(TTreeNode *destination, const QString &text, TNodeAttachMode mode = naAddChild);
    bool IsEditingLabel() const { return m_labelEditor != nullptr; }
    // Ends a running label edit without taking its text.
    void CancelLabelEdit();
    TTreeNode *DropTarget() const { return m_dropTarget; }
    // The descendant's deferred reactions (new or moved nodes); runs from the event loop too.
    virtual void ProcessPending() {}

    // The hooks, in their historical order.
    virtual void DoCustomDraw(TTreeNode *node, QFont &font, QColor &color, QColor &bkColor);
    virtual void GetNodeCopyText(TTreeNode *node, QString &text);
    virtual void DeleteNodesData(const QList<TTreeNode *> &nodes);
    virtual void InsertNodesData(const QList<TTreeNode *> &sourceNodes, const QList<TTreeNode *> &newNodes, bool copy);
    virtual void DoDragDropTreeNode(TTreeNode *destination, TTreeNode *source, bool &accept);
    virtual void GetNodeWithChildren(TTreeNode *node, QList<TTreeNode *> &list);
    virtual bool IsCustomDraw() const;

    // Label editing hooks (the delegate calls them).
    virtual void LabelEditStarted(TTreeNode *node, QLineEdit *editor);
    virtual void LabelEditFinished(TTreeNode *node, const QString &text);
    virtual void LabelEditCancelled(TTreeNode *node);

    // Message text by id with an English fallback.
    QString MessageText(const QString &id, const QString &fallback) const;

protected:
    // Called for each node right before it is freed by DeleteNode or ClearNodes.
    virtual void NodeFreeing(TTreeNode *node) { (void)node; }
    // Items inserted into the control (by anyone).
    virtual void NodesInserted(const QList<TTreeNode *> &nodes) { (void)nodes; }
    // A subtree left the control through a plain Qt call (delete, takeChild, removeChild), not
    // through DeleteNode. destroyed: it is being deleted, so its pointers must not be followed;
    // otherwise it was taken out and may be put back.
    virtual void NodesRemoved(const QList<TTreeNode *> &subtree, bool destroyed)
    {
        (void)subtree;
        (void)destroyed;
    }
    // Every node is about to go at once (QTreeWidget::clear() and ClearNodes).
    virtual void NodesClearing() {}
    // The current node changed (not while a change is refused).
    virtual void Change(TTreeNode *node);
    bool Deleting() const { return m_deletingSubtree; }
    void setDeletingGuard(bool on) { m_deletingSubtree = on; }
    // Places node by attach mode relative to destination.
    void attachNode(TTreeNode *node, TTreeNode *destination, TNodeAttachMode mode);
    static void detachNode(TTreeNode *node);
    void reportError(const QString &text);

    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    friend class TAutoTreeDelegate;
    void setDropTarget(TTreeNode *node);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onRowsRemoved();
    void onModelAboutToBeReset();
    void forgetPointersInto(const QList<TTreeNode *> &subtree);
    void onCurrentItemChanged(TTreeNode *current, TTreeNode *previous);
    void updateEditTriggers();

    int m_selectedIndex = -1;
    bool m_readOnly = false;
    TDragMode m_dragMode = dmManual;
    bool m_copying = false;
    bool m_moving = false;
    bool m_deletingSubtree = false;
    bool m_revertingChange = false;
    TTreeNode *m_dropTarget = nullptr;
    mutable QLineEdit *m_labelEditor = nullptr;
    TAutoTreeDelegate *m_delegate = nullptr;
    // Subtrees announced by rowsAboutToBeRemoved, waiting for rowsRemoved (which may nest).
    QList<QList<TTreeNode *>> m_leaving;
};

} // namespace trees
