#pragma once
// The node store of the data-aware tree: one entry per record, in ascending key order, with the
// tree node that shows it.
#include "trees/autotree.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace trees {

// Key comparisons: numbers as numbers, everything else as text; Null or a value that cannot be
// compared counts as not equal (and not greater).
bool KeyEquals(const QVariant &a, const QVariant &b);
bool KeyGreater(const QVariant &a, const QVariant &b);
bool KeyGreaterOrEqual(const QVariant &a, const QVariant &b);
bool KeyIsNull(const QVariant &v);
// Normal form of a key for hashing (1, 1.0 and "1" alike).
QString KeyText(const QVariant &v);

class TDBTreeNodes;
class TDBTreeView;

// Font style flags of a node's own style.
enum TNodeFontStyle : unsigned { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };

// One record's node.
class TDBTreeNode {
public:
    TDBTreeNodes *Owner() const { return m_owner; }
    QVariant Key() const { return m_key; }
    QVariant ParentKey;
    TTreeNode *TreeNode = nullptr;
    bool ChildrenLoaded = false;
    bool Seen = false;
    bool Deleted = false;
    int Position() const { return m_position; }
    QString ListText;
    QColor BkColor;
    QColor NodeFontColor;
    unsigned NodeFontStyle = 0;
    QString NodeFontName;
    bool UseOwnStyle = false;

private:
    friend class TDBTreeNodes;
    TDBTreeNodes *m_owner = nullptr;
    QVariant m_key;
    int m_position = 0;
};

// The record nodes in ascending key order.
class TDBTreeNodes {
public:
    explicit TDBTreeNodes(TDBTreeView *tree = nullptr) : m_tree(tree) {}
    TDBTreeNodes(const TDBTreeNodes &) = delete;
    TDBTreeNodes &operator=(const TDBTreeNodes &) = delete;

    TDBTreeView *Tree() const { return m_tree; }
    // Binary search: true when found; index is the entry or the place where key belongs
    // (-1 for a Null key or one below the first key, Count() above the last).
    bool FindKey(const QVariant &key, int &index) const;
    TDBTreeNode *FindByKey(const QVariant &key) const;
    TTreeNode *TreeNodeOfKey(const QVariant &key) const;
    TDBTreeNode *DBNodeOf(const TTreeNode *node) const;
    QVariant GetNodeKey(const TTreeNode *node) const;
    QVariant GetParentKey(const TTreeNode *node) const;
    QVariant MaxKey() const;
    TDBTreeNode *Items(int i) const;
    int Count() const { return int(m_items.size()); }

    // A new entry at its key's place.
    TDBTreeNode *Add(const QVariant &key, const QVariant &parentKey);
    void ReKey(TDBTreeNode *node, const QVariant &key);
    void SetTreeNode(TDBTreeNode *node, TTreeNode *treeNode);
    void Remove(TDBTreeNode *node);
    void Clear();
    int StyledCount = 0;

private:
    void renumber(int from);
    TDBTreeView *m_tree;
    std::vector<std::unique_ptr<TDBTreeNode>> m_items;
    QHash<const TTreeNode *, TDBTreeNode *> m_byTreeNode;
};

} // namespace trees
