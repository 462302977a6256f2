#pragma once
// A tree view over a self-referencing dataset: each record has a key and a parent value holding
// its parent's key, and becomes one node under its parent's node. The tree follows the dataset
// and writes the user's changes (delete, rename, add, move, copy) back into it.
#include "platform/db/DataSet.h"
#include "platform/db/Prop.h"
#include "trees/DBTreeNodes.h"
#include "trees/autotree.h"

#include <QHash>
#include <QVariant>

#include <optional>
#include <vector>

namespace trees {

enum TDBTreeViewOption : unsigned {
    trDBCanDelete = 0x1,
    trDBConfirmDelete = 0x2,
    trCanDBNavigate = 0x4,
    trSmartRecordLoad = 0x8,
    trSmartRecordCopy = 0x10,
    trCheckHasChildren = 0x20,
    trUseNodeData = 0x40,
};
using TDBTreeViewOptions = unsigned;
inline constexpr TDBTreeViewOptions kDefaultDBTreeOptions =
    trDBCanDelete | trDBConfirmDelete | trCanDBNavigate | trSmartRecordCopy | trCheckHasChildren;

class TDataLinkTreeView : public platform::db::TDataLink {
public:
    explicit TDataLinkTreeView(TDBTreeView *tree) : m_tree(tree) {}
    QString LastFilter;
    bool LastFiltered = false;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(platform::db::TField *field) override;

private:
    TDBTreeView *m_tree;
};

class TDBTreeView : public TCustomAutoTreeView {
    Q_OBJECT
public:
    explicit TDBTreeView(QWidget *parent = nullptr);
    ~TDBTreeView() override;

    platform::db::TDataSource *DataSource() const;
    void SetDataSource(platform::db::TDataSource *source);
    platform::db::TDataSet *DataSet() const;

    platform::db::TProp<QString> KeyField;
    platform::db::TProp<QString> ListField;
    platform::db::TProp<QString> ParentField;
    platform::db::TProp<QString> DisplayField; // field names separated by ";"
    platform::db::TProp<QString> ImageIndexField;
    platform::db::TProp<QString> StateIndexField;
    platform::db::TProp<QString> SeparatedSt;
    TDBTreeViewOptions Options() const { return m_options; }
    void SetOptions(TDBTreeViewOptions options);
    // Parent value of the top-level records: empty text while Null.
    QString RootValue() const;
    void SetRootValue(const QString &value);
    QVariant RootVariant() const { return m_rootValue; }

    // Events; OnAddNewItem and OnCreateNewKeyValue come with a nil sender.
    std::function<void(QObject *sender, TDBTreeNode *&node)> OnAddNewItem;
    std::function<void(QObject *sender, QVariant &newKeyValue)> OnCreateNewKeyValue;
    std::function<void(QObject *sender, QString &displayText)> OnSetDisplayItemText;

    TDBTreeNodes &Nodes() { return m_nodes; }
    const TDBTreeNodes &Nodes() const { return m_nodes; }
    QVariant GetNodeKey(const TTreeNode *node) const { return m_nodes.GetNodeKey(node); }
    // The entry of the dataset's current record (nullptr when none).
    TDBTreeNode *FindCurrentNode() const;
    void SelectByKey(const QVariant &key);
    bool Busy() const { return m_busy; }

    void FullRebuild();
    void RefreshTree();
    // Smart loading.
    void LoadChildren(TDBTreeNode *entry, bool recursive);
    void UnloadChildren(TDBTreeNode *entry);
    void SetChildrenLoaded(TDBTreeNode *entry, bool loaded);

    void ProcessPending() override;
    // The key a record appended by the tree receives (previous: the key given just before in
    // the same operation, Null for the first).
    QVariant NewKeyValue(const QVariant &previous);

    // Hooks of the base class.
    void DoCustomDraw(TTreeNode *node, QFont &font, QColor &color, QColor &bkColor) override;
    void GetNodeCopyText(TTreeNode *node, QString &text) override;
    void DeleteNodesData(const QList<TTreeNode *> &nodes) override;
    void InsertNodesData(const QList<TTreeNode *> &sourceNodes, const QList<TTreeNode *> &newNodes, bool copy) override;
    void GetNodeWithChildren(TTreeNode *node, QList<TTreeNode *> &list) override;
    bool IsCustomDraw() const override;
    void LabelEditStarted(TTreeNode *node, QLineEdit *editor) override;
    void LabelEditFinished(TTreeNode *node, const QString &text) override;
    void LabelEditCancelled(TTreeNode *node) override;

protected:
    void NodeFreeing(TTreeNode *node) override;
    void NodesInserted(const QList<TTreeNode *> &nodes) override;
    void NodesRemoved(const QList<TTreeNode *> &subtree, bool destroyed) override;
    void NodesClearing() override;
    void Change(TTreeNode *node) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TDataLinkTreeView;
    struct Guard;
    void activeChanged();
    void dataSetChanged();
    void editFieldChanged(platform::db::TField *field);
    void insertFieldChanged(platform::db::TField *field);
    void syncSelection();
    void resolveFields();
    void forgetFields();
    bool fieldsResolved() const { return m_keyField && m_listField && m_parentField; }
    void buildTree();
    void smartBuild();
    void syncRecordNode();
    void fixParents();
    void removeUnseen();
    void reparentNode(TDBTreeNode *entry, const QVariant &parentValue);
    QString displayText() const;
    bool locateKey(const QVariant &key);
    QList<int> rowsWithParent(const QVariant &parentValue) const;
    bool hasChildRecords(const QVariant &key) const;
    bool keyWritable() const;
    QVariant topLevelParent(const QVariant &ownKey, bool moved, bool copied) const;
    void appendNewNode(TTreeNode *node);
    void bindStoredNode(TTreeNode *node, const QVariant &key, const QVariant &parentValue);
    void storeMovedNode(TTreeNode *node, TTreeNode *parent);
    void onItemChanged(TTreeNode *node, int column);
    void onItemExpanded(TTreeNode *node);
    void onItemCollapsed(TTreeNode *node);
    void setNodeText(TTreeNode *node, const QString &text);
    static bool canPlaceUnder(TTreeNode *node, TTreeNode *parent);
    void moveNodeUnder(TTreeNode *node, TTreeNode *parent);
    void schedulePending();
    void deleteRecords(const QList<TDBTreeNode *> &entries, const QVariantList &moreKeys);
    QVariantList descendantKeys(const QList<TDBTreeNode *> &entries) const;
    void rebindTakenNodes(TTreeNode *node);
    void forgetTakenNodes();

    TDataLinkTreeView m_link;
    TDBTreeNodes m_nodes;
    TDBTreeViewOptions m_options = kDefaultDBTreeOptions;
    QVariant m_rootValue;
    platform::db::TField *m_keyField = nullptr;
    platform::db::TField *m_listField = nullptr;
    platform::db::TField *m_parentField = nullptr;
    platform::db::TField *m_imageField = nullptr;
    platform::db::TField *m_stateField = nullptr;
    QList<platform::db::TField *> m_displayFields;
    bool m_busy = false;
    bool m_syncing = false;
    bool m_settingText = false;
    bool m_pendingScheduled = false;
    bool m_destroying = false;
    bool m_labelEditStartedEdit = false;
    // Nodes added or moved by code, waiting to be stored, in order.
    struct PendingNode {
        TTreeNode *node;
        bool moved; // a record's node under another parent; otherwise a new node
    };
    std::vector<PendingNode> m_pending;
    // Nodes taken out by a plain Qt call with the keys of their records, until they are put
    // back (a move by code) or the event loop runs (then they are only forgotten).
    QHash<const TTreeNode *, QVariant> m_taken;
    // Rows by parent value, built for one smart-loading step (reads only, so rows stay put).
    std::optional<QHash<QString, QList<int>>> m_childRows;
    void buildChildRows();
};

} // namespace trees
