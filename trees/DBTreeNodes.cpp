/*
 * Keeps the data-aware tree's record entries in a vector sorted by key, searched by binary search,
 * plus a hash from each shown tree node back to its entry. Keys compare as numbers when either
 * side is a number (a text side is parsed after trimming), otherwise as case-sensitive text. A
 * Null key or unparsable text never compares equal or greater. Add, ReKey and Remove renumber
 * positions from the first index they change, so each entry's position matches its index.
 * SetTreeNode and Remove keep the hash in step with the TreeNode fields.
 */
#include "trees/DBTreeNodes.h"

#include "platform/db/Filter.h"

#include <algorithm>
#include <optional>

using namespace platform::db;

namespace trees {

namespace {

// -1, 0, 1, or nullopt when the two cannot be compared.
std::optional<int> compareKeys(const QVariant &a, const QVariant &b)
{
    if (KeyIsNull(a) || KeyIsNull(b))
        return std::nullopt;
    // Example: 2 against "10" compares 2 < 10 as numbers, while "2" against "10", both text, gives
    // "10" first.
    if (isNumericValue(a) || isNumericValue(b)) {
        bool okA = true, okB = true;
        const double x = isNumericValue(a) ? a.toDouble() : a.toString().trimmed().toDouble(&okA);
        const double y = isNumericValue(b) ? b.toDouble() : b.toString().trimmed().toDouble(&okB);
        if (!okA || !okB)
            return std::nullopt;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Both sides are text here, so "a" and "A" are different keys.
    const int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

// Normal form of a key for hashing (1, 1.0 and "1" alike).
QString KeyText(const QVariant &v)
{
    // Seventeen significant digits keep distinct doubles distinct; 1, 1.0 and " 1 " all give "1".
    // Text that does not parse is returned unchanged.
    if (isNumericValue(v))
        return QString::number(v.toDouble(), 'g', 17);
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? QString::number(d, 'g', 17) : v.toString();
}

bool KeyIsNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

bool KeyEquals(const QVariant &a, const QVariant &b)
{
    // An incomparable pair (nullopt) counts as not equal.
    const auto c = compareKeys(a, b);
    return c && *c == 0;
}

bool KeyGreater(const QVariant &a, const QVariant &b)
{
    const auto c = compareKeys(a, b);
    return c && *c > 0;
}

bool KeyGreaterOrEqual(const QVariant &a, const QVariant &b)
{
    const auto c = compareKeys(a, b);
    return c && *c >= 0;
}

// ---------------------------------------------------------------------------------------------
// TDBTreeNodes

bool TDBTreeNodes::FindKey(const QVariant &key, int &index) const
{
    index = -1;
    // A Null key, an empty store or a key below the first entry gives -1 and not found.
    if (m_items.empty() || KeyIsNull(key) || KeyGreater(m_items.front()->m_key, key))
        return false;
    // A key above the last entry belongs at Count(), the append place.
    if (KeyGreater(key, MaxKey())) {
        index = Count();
        return false;
    }
    // "Entry below key" is written as KeyGreater(key, entry), so lower_bound returns the first
    // entry not below the key. Example: with keys 1, 3, 5, key 4 gives index 2 (not found) and key
    // 3 gives index 1 (found).
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), key,
                                     [](const std::unique_ptr<TDBTreeNode> &n, const QVariant &k) {
                                         return KeyGreater(k, n->m_key);
                                     });
    index = int(it - m_items.begin());
    // lower_bound may stop on a greater entry, so equality is checked.
    return index < Count() && KeyEquals(m_items[size_t(index)]->m_key, key);
}

TDBTreeNode *TDBTreeNodes::FindByKey(const QVariant &key) const
{
    int i = -1;
    return FindKey(key, i) ? m_items[size_t(i)].get() : nullptr;
}

TTreeNode *TDBTreeNodes::TreeNodeOfKey(const QVariant &key) const
{
    TDBTreeNode *n = FindByKey(key);
    return n ? n->TreeNode : nullptr;
}

TDBTreeNode *TDBTreeNodes::DBNodeOf(const TTreeNode *node) const
{
    // A null node, or one with no entry, gives null.
    return node ? m_byTreeNode.value(node, nullptr) : nullptr;
}

QVariant TDBTreeNodes::GetNodeKey(const TTreeNode *node) const
{
    TDBTreeNode *n = DBNodeOf(node);
    return n ? n->m_key : QVariant();
}

QVariant TDBTreeNodes::GetParentKey(const TTreeNode *node) const
{
    TDBTreeNode *n = DBNodeOf(node);
    return n ? n->ParentKey : QVariant();
}

// The entries are sorted, so the last one holds the largest key; an empty store gives an invalid
// QVariant.
QVariant TDBTreeNodes::MaxKey() const { return m_items.empty() ? QVariant() : m_items.back()->m_key; }

TDBTreeNode *TDBTreeNodes::Items(int i) const
{
    return i >= 0 && i < Count() ? m_items[size_t(i)].get() : nullptr;
}

void TDBTreeNodes::renumber(int from)
{
    // from is clamped at 0, so a -1 place still renumbers from the start.
    for (int i = std::max(0, from); i < Count(); ++i)
        m_items[size_t(i)]->m_position = i;
}

TDBTreeNode *TDBTreeNodes::Add(const QVariant &key, const QVariant &parentKey)
{
    int index = -1;
    // The found flag is ignored and only the place is used. Clamping turns -1 into 0. A duplicate
    // key lands before the existing entry, so FindByKey then returns the new one.
    FindKey(key, index);
    index = std::clamp(index, 0, Count());
    auto node = std::make_unique<TDBTreeNode>();
    node->m_owner = this;
    node->m_key = key;
    node->ParentKey = parentKey;
    TDBTreeNode *raw = node.get();
    // Inserting shifts every later entry, so positions are renumbered from the new index on.
    m_items.insert(m_items.begin() + index, std::move(node));
    renumber(index);
    return raw;
}

// node must be an entry of this store, because its position is used as the index.
void TDBTreeNodes::ReKey(TDBTreeNode *node, const QVariant &key)
{
    if (!node || KeyEquals(node->m_key, key))
        return;
    const int from = node->m_position;
    // The entry is taken out, given its new key and put back at the key's place. Example: keys 1,
    // 3, 5 with 1 changed to 4: erasing gives 3, 5, FindKey(4) gives 1, inserting gives 3, 4, 5,
    // and renumbering starts at min(0, 1) = 0.
    std::unique_ptr<TDBTreeNode> owned = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    owned->m_key = key;
    int index = -1;
    FindKey(key, index);
    index = std::clamp(index, 0, Count());
    m_items.insert(m_items.begin() + index, std::move(owned));
    renumber(std::min(from, index));
}

// node must not be null.
void TDBTreeNodes::SetTreeNode(TDBTreeNode *node, TTreeNode *treeNode)
{
    // The old tree node's mapping is dropped first, so the hash never points from a stale node to
    // this entry.
    if (node->TreeNode)
        m_byTreeNode.remove(node->TreeNode);
    node->TreeNode = treeNode;
    if (treeNode)
        m_byTreeNode.insert(treeNode, node);
}

void TDBTreeNodes::Remove(TDBTreeNode *node)
{
    // A null entry or one owned by another store is ignored.
    if (!node || node->m_owner != this)
        return;
    if (node->TreeNode)
        m_byTreeNode.remove(node->TreeNode);
    const int at = node->m_position;
    // Erasing destroys the entry, so any pointer to it held elsewhere is invalid afterwards.
    m_items.erase(m_items.begin() + at);
    renumber(at);
}

void TDBTreeNodes::Clear()
{
    // Destroys every entry; DBNodeOf returns null for any node afterwards.
    m_items.clear();
    m_byTreeNode.clear();
}

} // namespace trees
