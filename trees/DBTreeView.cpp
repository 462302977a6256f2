/*
 * Builds a tree widget from a dataset and keeps the two in step. Each record becomes a node placed
 * under the node whose key equals the record's parent field, and the sorted entry store maps keys
 * and nodes both ways. Dataset notices come through TDataLinkTreeView: activation or a filter
 * change rebuilds everything, other changes re-read records and drop the entries not seen, edits
 * update a node's text, images or parent, and scrolling selects the current record's node. In the
 * other direction, selecting a node locates its record, label edits post the list field, and nodes
 * added, moved, copied or deleted are written as records. m_busy marks the tree's own changes, so
 * the notices they cause are ignored.
 */
#include "trees/DBTreeView.h"

#include "platform/db/Filter.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"

#include <QDoubleValidator>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <stdexcept>

using namespace platform::db;

namespace trees {

namespace {

// Text of the node as the tree set it last; a different text was set by someone else.
constexpr int ShownTextRole = Qt::UserRole + 110;

// Only these integer and float types can hold an image or state index; a field of any other type
// is left unresolved and sets no image.
bool isIndexFieldType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftAutoInc || t == ftLargeint;
}

} // namespace

// Sets a flag for a scope and restores the former value.
struct TDBTreeView::Guard {
    // The old value comes back in the destructor, so nested guards and exceptions leave the flag
    // as they found it.
    Guard(bool &flag, bool value) : m_flag(flag), m_old(flag) { flag = value; }
    ~Guard() { m_flag = m_old; }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;
    bool &m_flag;
    bool m_old;
};

namespace {

// Disables a dataset's controls unless they already are; enables them again at the end with the
// tree marked busy, so that the tree ignores the change notice that follows.
class ControlsOff {
public:
    // m_mine is set only when this instance disabled the controls, so with nesting only the
    // outermost instance enables them again.
    ControlsOff(TDataSet *ds, bool &busy) : m_ds(ds), m_busy(busy)
    {
        m_mine = ds && !ds->ControlsDisabled();
        if (m_mine)
            ds->DisableControls();
    }
    ~ControlsOff()
    {
        if (!m_mine)
            return;
        // Enabling the controls sends a change notice; m_busy is true only for that call, so the
        // tree's own rebuild is not triggered by it.
        const bool old = m_busy;
        m_busy = true;
        m_ds->EnableControls();
        m_busy = old;
    }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    TDataSet *m_ds;
    bool &m_busy;
    bool m_mine = false;
};

// Returns the dataset to a saved record at the end.
class KeepPosition {
public:
    // An invalid bookmark is saved when there is no dataset, and the destructor then does nothing.
    explicit KeepPosition(TDataSet *ds) : m_ds(ds) { m_bm = ds ? ds->GetBookmark() : TBookmark(); }
    ~KeepPosition()
    {
        if (!m_ds || !m_bm.valid || !m_ds->Active())
            return;
        try {
            // The position is restored only in browse state and to a still-valid bookmark, so a
            // record being edited or inserted is left as it is.
            if (m_ds->State() == dsBrowse && m_ds->BookmarkValid(m_bm))
                m_ds->GotoBookmark(m_bm);
        } catch (...) {
            // The record is gone: the dataset stays where it is.
        }
    }
    KeepPosition(const KeepPosition &) = delete;
    KeepPosition &operator=(const KeepPosition &) = delete;

private:
    TDataSet *m_ds;
    TBookmark m_bm;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TDataLinkTreeView

void TDataLinkTreeView::ActiveChanged() { m_tree->activeChanged(); }
void TDataLinkTreeView::DataSetChanged() { m_tree->dataSetChanged(); }
void TDataLinkTreeView::DataSetScrolled(int) { m_tree->syncSelection(); }

// Field changes update an existing node in edit state and create or select the new record's node
// in insert state; other states are ignored.
void TDataLinkTreeView::RecordChanged(TField *field)
{
    TDataSet *ds = DataSet();
    if (!field || !ds)
        return;
    if (ds->State() == dsEdit)
        m_tree->editFieldChanged(field);
    else if (ds->State() == dsInsert)
        m_tree->insertFieldChanged(field);
}

// ---------------------------------------------------------------------------------------------
// TDBTreeView

TDBTreeView::TDBTreeView(QWidget *parent)
    : TCustomAutoTreeView(parent), SeparatedSt(QStringLiteral(" - ")), m_link(this), m_nodes(this)
{
    // Changing any field name rebuilds the tree, but only while the link is active. The separator
    // matters only when display fields are in use.
    auto rebuild = [this] {
        if (m_link.Active())
            FullRebuild();
    };
    KeyField.setOnChange(rebuild);
    ListField.setOnChange(rebuild);
    ParentField.setOnChange(rebuild);
    DisplayField.setOnChange(rebuild);
    ImageIndexField.setOnChange(rebuild);
    StateIndexField.setOnChange(rebuild);
    SeparatedSt.setOnChange([this] {
        if (!m_displayFields.isEmpty())
            FullRebuild();
    });
    // By default the tree may delete and asks first; SetOptions recomputes this from the trDB
    // flags.
    DeleteOptions = doAllowDelete | doAskDelete;
    connect(this, &QTreeWidget::itemChanged, this, &TDBTreeView::onItemChanged);
    connect(this, &QTreeWidget::itemExpanded, this, &TDBTreeView::onItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &TDBTreeView::onItemCollapsed);
}

TDBTreeView::~TDBTreeView()
{
    // m_destroying is set first, so the notices raised while unlinking and clearing return at
    // once.
    m_destroying = true;
    blockSignals(true); // the window listening may be half gone
    disconnect(this, nullptr, this, nullptr);
    // The dataset is unlinked before the nodes go, so no dataset notice reaches the tree while it
    // is being cleared.
    m_link.SetDataSource(nullptr);
    ClearNodes();
    m_nodes.Clear();
}

TDataSource *TDBTreeView::DataSource() const { return m_link.DataSource(); }

void TDBTreeView::SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }

TDataSet *TDBTreeView::DataSet() const { return m_link.DataSet(); }

void TDBTreeView::SetOptions(TDBTreeViewOptions options)
{
    m_options = options;
    // Example: trDBCanDelete without trDBConfirmDelete gives doAllowDelete alone, so deletes go
    // ahead without a question.
    DeleteOptions = ((options & trDBCanDelete) ? doAllowDelete : 0u) | ((options & trDBConfirmDelete) ? doAskDelete : 0u);
    if (m_link.Active())
        FullRebuild();
}

QString TDBTreeView::RootValue() const { return KeyIsNull(m_rootValue) ? QString() : m_rootValue.toString(); }

// An empty string makes the root Null.
void TDBTreeView::SetRootValue(const QString &value)
{
    QVariant v;
    if (!value.isEmpty()) {
        v = value;
        // When the old root was a number, the new text is converted to the same type, so "5" after
        // 0 becomes the integer 5. A failed conversion keeps the text. FullRebuild converts it
        // again by the key field's type.
        if (!KeyIsNull(m_rootValue) && isNumericValue(m_rootValue)) {
            QVariant c = value;
            if (c.convert(m_rootValue.metaType()))
                v = c;
        }
    }
    m_rootValue = v;
    // Only smartBuild picks top-level records by the root value, so a rebuild is needed only with
    // smart loading.
    if ((m_options & trSmartRecordLoad) && m_link.Active())
        FullRebuild();
}

// Fields ---------------------------------------------------------------------------------------

void TDBTreeView::forgetFields()
{
    m_keyField = m_listField = m_parentField = m_imageField = m_stateField = nullptr;
    m_displayFields.clear();
}

void TDBTreeView::resolveFields()
{
    forgetFields();
    TDataSet *ds = DataSet();
    if (!m_link.Active() || !ds)
        return;
    m_keyField = ds->FieldByName(KeyField());
    m_listField = ds->FieldByName(ListField());
    m_parentField = ds->FieldByName(ParentField());
    // Image and state fields use FindField, so a missing name, or a field of a non-index type,
    // only leaves images unset.
    if (TField *f = ds->FindField(ImageIndexField()); f && isIndexFieldType(f->DataType()))
        m_imageField = f;
    if (TField *f = ds->FindField(StateIndexField()); f && isIndexFieldType(f->DataType()))
        m_stateField = f;
    // Display fields are a ';' list with blanks skipped; "Name; Code" gives two fields.
    for (const QString &name : DisplayField().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            m_displayFields.append(ds->FieldByName(name.trimmed()));
}

// Display fields are joined by SeparatedSt, so "Ann" and "12" with " - " give "Ann - 12". Without
// display fields the list field's text is used. OnSetDisplayItemText may rewrite the result either
// way.
QString TDBTreeView::displayText() const
{
    QString text;
    if (!m_displayFields.isEmpty()) {
        QStringList parts;
        for (TField *f : m_displayFields)
            parts << f->Text();
        text = parts.join(SeparatedSt());
    } else if (m_listField) {
        text = m_listField->Text();
    }
    if (OnSetDisplayItemText)
        OnSetDisplayItemText(const_cast<TDBTreeView *>(this), text);
    return text;
}

// Ties a node whose record was just stored to its entry in the node list.
void TDBTreeView::bindStoredNode(TTreeNode *node, const QVariant &key, const QVariant &parentValue)
{
    // An entry for the key may already exist; it is reused, and otherwise one is added.
    TDBTreeNode *entry = m_nodes.FindByKey(key);
    if (!entry)
        entry = m_nodes.Add(key, parentValue);
    entry->ParentKey = parentValue;
    m_nodes.SetTreeNode(entry, node);
    // With trUseNodeData the node also carries a raw pointer to its entry, valid until the entry
    // is removed.
    if (m_options & trUseNodeData)
        node->setData(0, NodeDataRole, QVariant::fromValue(static_cast<void *>(entry)));
    entry->Seen = true;
    // A record the filter hides is not the current one: its node keeps the text it was given
    // and leaves at the next refresh.
    TDataSet *ds = DataSet();
    if (ds && ds->State() == dsBrowse && KeyEquals(m_keyField->Value(), key)) {
        entry->ListText = m_listField->Text();
        setNodeText(node, displayText());
    } else {
        entry->ListText = node->text(0);
    }
    if (OnAddNewItem) {
        TDBTreeNode *e = entry;
        OnAddNewItem(nullptr, e);
    }
}

void TDBTreeView::setNodeText(TTreeNode *node, const QString &text)
{
    // m_settingText makes onItemChanged ignore this change. ShownTextRole records the text, so a
    // text later set by other code can be told apart.
    Guard g(m_settingText, true);
    if (node->text(0) != text)
        node->setText(0, text);
    if (node->data(0, ShownTextRole).toString() != text)
        node->setData(0, ShownTextRole, text);
}

// A null parent returns false, so callers then place the node at the top level. Example: when B is
// A's child and the data names B as A's parent, A goes to the top level instead.
bool TDBTreeView::canPlaceUnder(TTreeNode *node, TTreeNode *parent)
{
    // Never under itself or one of its own descendants (a parent cycle in the data).
    return parent && parent != node && !IsNodeBelow(parent, node);
}

void TDBTreeView::moveNodeUnder(TTreeNode *node, TTreeNode *parent)
{
    // Detaching and re-adding raise removal and insertion notices; m_busy makes NodesRemoved and
    // NodesInserted ignore them.
    Guard g(m_busy, true);
    // Detaching loses the expanded and current state, so both are saved first.
    const bool expanded = node->isExpanded();
    const bool wasCurrent = currentItem() == node;
    detachNode(node);
    if (parent) {
        // The parent is marked as having children before the child is added.
        SetNodeHasChildren(parent, true);
        parent->addChild(node);
    } else {
        addTopLevelItem(node);
    }
    node->setExpanded(expanded);
    if (wasCurrent)
        setCurrentItem(node);
}

bool TDBTreeView::locateKey(const QVariant &key)
{
    TDataSet *ds = DataSet();
    if (!ds || !m_keyField || KeyIsNull(key))
        return false;
    try {
        // Already on the record in browse state needs no Locate. Any exception from Locate counts
        // as not found.
        if (KeyEquals(m_keyField->Value(), key) && ds->State() == dsBrowse)
            return true;
        return ds->Locate(m_keyField->FieldName(), key);
    } catch (const std::exception &) {
        return false;
    }
}

TDBTreeNode *TDBTreeView::FindCurrentNode() const
{
    if (!m_keyField || !m_link.Active())
        return nullptr;
    const QVariant key = m_keyField->Value();
    return KeyIsNull(key) ? nullptr : m_nodes.FindByKey(key);
}

// Building -------------------------------------------------------------------------------------

void TDBTreeView::FullRebuild()
{
    if (m_destroying)
        return;
    forgetFields();
    resolveFields();
    // The root value is converted to the key field's type, so KeyEquals and KeyText match it.
    // Example: " 7 " for an integer key becomes 7; text that does not parse becomes 0.
    if (m_keyField && !KeyIsNull(m_rootValue)) {
        QVariant v = m_rootValue;
        switch (m_keyField->DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint: v = v.toString().trimmed().toLongLong(); break;
        case ftFloat:
        case ftCurrency: v = v.toString().trimmed().toDouble(); break;
        default: v = v.toString(); break;
        }
        m_rootValue = v;
    }
    {
        // The old nodes are cleared under m_busy, so their removal is not taken as a delete of
        // their records.
        Guard g(m_busy, true);
        ClearNodes();
    }
    m_nodes.Clear();
    buildTree();
}

void TDBTreeView::buildTree()
{
    // Without resolved fields there is nothing to read keys and parents from.
    if (!fieldsResolved())
        return;
    TDataSet *ds = DataSet();
    {
        Guard busy(m_busy, true);
        // Sorting is off while nodes are added and restored afterwards in the header's current
        // order.
        const bool sorted = isSortingEnabled();
        setSortingEnabled(false);
        // Every entry starts unseen; reading a record marks its entry seen, and removeUnseen drops
        // the rest.
        for (int i = 0; i < m_nodes.Count(); ++i)
            m_nodes.Items(i)->Seen = false;
        {
            // The inner scope restores the dataset's position and enables its controls before
            // fixParents, removeUnseen and the selection sync.
            ControlsOff off(ds, m_busy);
            KeepPosition keep(ds);
            if (m_options & trSmartRecordLoad) {
                smartBuild();
            } else {
                // Without smart loading, every record is read in the dataset's order.
                ds->First();
                while (!ds->Eof()) {
                    syncRecordNode();
                    ds->Next();
                }
            }
        }
        // A record read before its parent got a top-level node; fixParents moves it under the
        // parent once the parent's node exists.
        fixParents();
        removeUnseen();
        if (sorted) {
            setSortingEnabled(true);
            sortItems(0, header()->sortIndicatorOrder());
        }
    }
    // The selection is synced after m_busy is released, so selecting the current record's node is
    // not ignored.
    syncSelection();
}

void TDBTreeView::smartBuild()
{
    // The parent-to-rows index lasts for this pass only. Drop resets it even on an exception, so
    // hasChildRecords later scans the dataset instead of reading a stale index.
    TDataSet *ds = DataSet();
    buildChildRows();
    struct Drop {
        std::optional<QHash<QString, QList<int>>> &index;
        ~Drop() { index.reset(); }
    } drop{m_childRows};
    // Records already shown keep their nodes: each one is read again in key order.
    for (int i = 0; i < m_nodes.Count(); ++i) {
        TDBTreeNode *e = m_nodes.Items(i);
        const QVariant key = e->Key();
        if (locateKey(key))
            syncRecordNode();
        // syncRecordNode can add entries before this one and shift positions, so the loop
        // continues from the entry's new position.
        e = m_nodes.FindByKey(key);
        if (e)
            i = e->Position();
    }
    // The top level: records whose parent value is the root value (or, without one, none or
    // their own key).
    const int count = ds->RecordCount();
    for (int row = 0; row < count; ++row) {
        const QVariant parent = ds->valueAt(row, m_parentField);
        bool top;
        // Example: with a Null root, a record whose parent is Null or its own key is top level;
        // with root 0, only records whose parent is 0 are.
        if (KeyIsNull(m_rootValue))
            top = KeyIsNull(parent) || KeyEquals(parent, ds->valueAt(row, m_keyField));
        else
            top = KeyEquals(parent, m_rootValue);
        if (!top)
            continue;
        // SetRecNo counts from 1.
        ds->SetRecNo(row + 1);
        syncRecordNode();
    }
}

// Rows are grouped by KeyText of the parent, so parents 5 and "5" share a bucket. Example: rows 0
// and 2 with parent 5 give {"5": [0, 2]}.
void TDBTreeView::buildChildRows()
{
    TDataSet *ds = DataSet();
    QHash<QString, QList<int>> rows;
    const int count = ds->RecordCount();
    for (int row = 0; row < count; ++row) {
        const QVariant parent = ds->valueAt(row, m_parentField);
        // A record that names itself as parent is nobody's child.
        if (!KeyIsNull(parent) && !KeyEquals(parent, ds->valueAt(row, m_keyField)))
            rows[KeyText(parent)].append(row);
    }
    m_childRows = std::move(rows);
}

// Without the pass's index the whole dataset is scanned; a record naming itself is not its own
// child.
bool TDBTreeView::hasChildRecords(const QVariant &key) const
{
    if (m_childRows)
        return m_childRows->contains(KeyText(key));
    TDataSet *ds = DataSet();
    const int count = ds->RecordCount();
    for (int row = 0; row < count; ++row)
        if (KeyEquals(ds->valueAt(row, m_parentField), key) && !KeyEquals(ds->valueAt(row, m_keyField), key))
            return true;
    return false;
}

QList<int> TDBTreeView::rowsWithParent(const QVariant &parentValue) const
{
    if (m_childRows)
        return m_childRows->value(KeyText(parentValue));
    QList<int> rows;
    TDataSet *ds = DataSet();
    const int count = ds->RecordCount();
    for (int row = 0; row < count; ++row)
        if (KeyEquals(ds->valueAt(row, m_parentField), parentValue)
            && !KeyEquals(ds->valueAt(row, m_keyField), parentValue))
            rows.append(row);
    return rows;
}

// Works on the dataset's current record: it finds or adds the record's entry, creates or moves its
// node under the parent's node, and refreshes the text, images and Seen flag.
void TDBTreeView::syncRecordNode()
{
    // m_syncing makes NodesInserted and NodesRemoved ignore the node changes made here.
    Guard syncing(m_syncing, true);
    const QVariant key = m_keyField->Value();
    if (KeyIsNull(key))
        return;
    TDBTreeNode *entry = m_nodes.FindByKey(key);
    const QVariant parentValue = m_parentField->Value();
    // The parent's node is looked up before any entry is added, so a new record naming itself as
    // parent finds no node and goes to the top level.
    TTreeNode *parentNode = m_nodes.TreeNodeOfKey(parentValue);
    if (!entry)
        entry = m_nodes.Add(key, parentValue);
    if (!KeyEquals(entry->Key(), key))
        m_nodes.ReKey(entry, key);
    if (!KeyEquals(entry->ParentKey, parentValue))
        entry->ParentKey = parentValue;
    if (TTreeNode *node = entry->TreeNode) {
        // Only a node that already has a parent is moved here; a top-level node is left for
        // fixParents. A parent that is not shown, or that would form a cycle, sends the node to
        // the top level.
        if (node->parent() && node->parent() != parentNode && node != parentNode)
            moveNodeUnder(node, canPlaceUnder(node, parentNode) ? parentNode : nullptr);
        const QString text = displayText();
        if (node->text(0) != text)
            setNodeText(node, text);
    } else {
        auto *created = new TTreeNode;
        // The text is set before the node joins the tree.
        setNodeText(created, displayText());
        m_nodes.SetTreeNode(entry, created);
        if (parentNode) {
            SetNodeHasChildren(parentNode, true);
            parentNode->addChild(created);
        } else {
            addTopLevelItem(created);
        }
        if (OnAddNewItem) {
            TDBTreeNode *e = entry;
            OnAddNewItem(nullptr, e);
        }
    }
    // With smart loading every node gets an expand mark. With trCheckHasChildren it is given only
    // where child rows exist; otherwise LoadChildren corrects it on expansion.
    if ((m_options & trSmartRecordLoad) && entry->TreeNode)
        SetNodeHasChildren(entry->TreeNode, (m_options & trCheckHasChildren) ? hasChildRecords(key) : true);
    entry->ListText = m_listField->Text();
    if (TTreeNode *node = entry->TreeNode) {
        // A Null index gives -1.
        if (m_imageField)
            SetNodeImageIndex(node, m_imageField->IsNull() ? -1 : m_imageField->AsInteger());
        if (m_stateField)
            SetNodeStateIndex(node, m_stateField->IsNull() ? -1 : m_stateField->AsInteger());
        if (m_options & trUseNodeData)
            node->setData(0, NodeDataRole, QVariant::fromValue(static_cast<void *>(entry)));
    }
    entry->Seen = true;
    entry->Deleted = false;
    const int count = m_nodes.Count();
    // Examples: 40 entries with BufferCount 10 gives 40; 40 entries with BufferCount 50 gives 100;
    // 150 entries gives 100.
    m_link.BufferCount = (count < 100 && count > m_link.BufferCount) ? count : 100;
}

void TDBTreeView::fixParents()
{
    Guard busy(m_busy, true);
    for (int i = 0; i < m_nodes.Count(); ++i) {
        TDBTreeNode *e = m_nodes.Items(i);
        // Only seen nodes still at the top level are placed again; a parent without a node, or one
        // that would form a cycle, leaves them where they are.
        if (!e->Seen || !e->TreeNode || e->TreeNode->parent())
            continue;
        TTreeNode *parent = m_nodes.TreeNodeOfKey(e->ParentKey);
        if (canPlaceUnder(e->TreeNode, parent))
            moveNodeUnder(e->TreeNode, parent);
    }
}

void TDBTreeView::removeUnseen()
{
    // Keys are collected first, because removing entries shifts the indexes.
    QVariantList gone;
    for (int i = 0; i < m_nodes.Count(); ++i)
        if (!m_nodes.Items(i)->Seen)
            gone << m_nodes.Items(i)->Key();
    Guard busy(m_busy, true);
    for (const QVariant &key : std::as_const(gone)) {
        TDBTreeNode *e = m_nodes.FindByKey(key);
        if (!e)
            continue;
        if (TTreeNode *node = e->TreeNode) {
            // Only the vanished record's node goes; children whose records still exist move to
            // the top level and find their place again at the next build.
            while (node->childCount() > 0)
                moveNodeUnder(node->child(0), nullptr);
            // DeleteNode runs under m_busy, so NodesRemoved touches no record.
            DeleteNode(node);
        }
        // The entry may already have been removed by the node-freeing callbacks, so it is looked
        // up again by key.
        if ((e = m_nodes.FindByKey(key)))
            m_nodes.Remove(e);
    }
}

// Following the dataset ------------------------------------------------------------------------

void TDBTreeView::activeChanged()
{
    if (m_destroying)
        return;
    TDataSet *ds = DataSet();
    // The filter is remembered, so dataSetChanged can tell a filter change from other changes.
    m_link.LastFilter = ds ? ds->Filter() : QString();
    m_link.LastFiltered = ds ? ds->Filtered() : false;
    FullRebuild();
}

void TDBTreeView::dataSetChanged()
{
    if (m_destroying)
        return;
    TDataSet *ds = DataSet();
    // A changed filter or filtered flag rebuilds from scratch; any other change refreshes and
    // keeps the existing nodes.
    if (ds && (ds->Filter() != m_link.LastFilter || ds->Filtered() != m_link.LastFiltered)) {
        m_link.LastFilter = ds->Filter();
        m_link.LastFiltered = ds->Filtered();
        FullRebuild();
        return;
    }
    RefreshTree();
}

void TDBTreeView::RefreshTree()
{
    TDataSet *ds = DataSet();
    // Skipped while an edit or insert is open, because buildTree walks the dataset from First and
    // would leave the open record.
    if (m_busy || !ds || !m_link.Active() || ds->State() == dsEdit || ds->State() == dsInsert)
        return;
    // The label editor is closed first, because the refresh may rename or remove its node.
    CancelLabelEdit();
    resolveFields();
    buildTree();
}

void TDBTreeView::syncSelection()
{
    // Selection follows the dataset only with trCanDBNavigate.
    if (m_destroying || !(m_options & trCanDBNavigate) || !m_keyField || !m_link.Active())
        return;
    SelectByKey(m_keyField->Value());
}

void TDBTreeView::SelectByKey(const QVariant &key)
{
    if (KeyIsNull(key) || !fieldsResolved())
        return;
    TTreeNode *node = m_nodes.TreeNodeOfKey(key);
    if (!node && (m_options & trSmartRecordLoad) && !m_busy) {
        // Load the path from the nearest shown ancestor down to the record.
        TDataSet *ds = DataSet();
        {
            Guard busy(m_busy, true);
            ControlsOff off(ds, m_busy);
            KeepPosition keep(ds);
            QVariantList path; // ancestors' keys, nearest first
            // visited stops a parent cycle: in A → B → A the walk ends at the second A.
            QSet<QString> visited{KeyText(key)};
            if (locateKey(key)) {
                for (;;) {
                    const QVariant parent = m_parentField->Value();
                    // The walk stops at a Null parent or a record that names itself.
                    if (KeyIsNull(parent) || KeyEquals(parent, m_keyField->Value()) || visited.contains(KeyText(parent)))
                        break;
                    visited.insert(KeyText(parent));
                    path << parent;
                    // The walk stops at the first ancestor that already has a node, or at one that
                    // cannot be located.
                    if (m_nodes.TreeNodeOfKey(parent) || !locateKey(parent))
                        break;
                }
                // Children are loaded from the farthest ancestor down, each load creating the next
                // ancestor's node. Example: record 9 with parents 5 then 2, where 2 is shown: the
                // path is [5, 2]; loading 2's children creates 5, and loading 5's creates 9.
                for (qsizetype i = path.size() - 1; i >= 0; --i) {
                    TDBTreeNode *e = m_nodes.FindByKey(path[i]);
                    if (!e && locateKey(path[i])) {
                        syncRecordNode();
                        e = m_nodes.FindByKey(path[i]);
                    }
                    if (e && e->TreeNode) {
                        Guard b(m_busy, false);
                        LoadChildren(e, false);
                    }
                }
                // When the chain of ancestors did not reach the record, the record itself gets a
                // node at its place.
                if (!m_nodes.TreeNodeOfKey(key) && locateKey(key))
                    syncRecordNode();
            }
        }
        node = m_nodes.TreeNodeOfKey(key);
    }
    if (!node)
        return;
    scrollToItem(node);
    if (currentItem() != node)
        setCurrentItem(node);
}

void TDBTreeView::editFieldChanged(TField *field)
{
    if (m_busy || !m_keyField)
        return;
    // The entry is found by the old key value, so a record whose key field is being edited still
    // finds its node.
    TDBTreeNode *entry = m_nodes.FindByKey(m_keyField->OldValue());
    if (!entry)
        entry = FindCurrentNode();
    TTreeNode *node = entry ? entry->TreeNode : nullptr;
    if (!node)
        return;
    if (field == m_listField || m_displayFields.contains(field)) {
        const QString text = displayText();
        if (node->text(0) != text)
            setNodeText(node, text);
    }
    if (field == m_imageField)
        SetNodeImageIndex(node, field->IsNull() ? -1 : field->AsInteger());
    if (field == m_stateField)
        SetNodeStateIndex(node, field->IsNull() ? -1 : field->AsInteger());
    if (field == m_parentField) {
        const QVariant value = field->Value();
        // The node is moved only between two different non-Null parent values.
        if (!KeyIsNull(entry->ParentKey) && !KeyIsNull(value) && !KeyEquals(entry->ParentKey, value))
            reparentNode(entry, value);
    }
}

// Records the new parent value and moves the node under the parent's node, or to the top level
// when there is none or it would form a cycle.
void TDBTreeView::reparentNode(TDBTreeNode *entry, const QVariant &parentValue)
{
    entry->ParentKey = parentValue;
    TTreeNode *node = entry->TreeNode;
    if (!node)
        return;
    TTreeNode *parent = m_nodes.TreeNodeOfKey(parentValue);
    moveNodeUnder(node, canPlaceUnder(node, parent) ? parent : nullptr);
    viewport()->update();
}

void TDBTreeView::insertFieldChanged(TField *)
{
    if (!m_keyField || KeyIsNull(m_keyField->Value()))
        return;
    // While busy, the tree's own append binds its node after posting, so no node is made here.
    if (!m_busy)
        syncRecordNode();
    TDBTreeNode *entry = FindCurrentNode();
    if (!entry || !entry->TreeNode)
        return;
    {
        // The node is selected under m_busy, so Change does not locate a record during the insert.
        Guard busy(m_busy, true);
        scrollToItem(entry->TreeNode);
        setCurrentItem(entry->TreeNode);
    }
    // OnAddNewItem runs only once the new record's parent is known.
    if (!KeyIsNull(entry->ParentKey) && OnAddNewItem)
        OnAddNewItem(nullptr, entry);
}

void TDBTreeView::Change(TTreeNode *node)
{
    TCustomAutoTreeView::Change(node);
    // Skipped while the tree moves or copies nodes, or while it is busy, so only a user's
    // selection moves the dataset.
    if (m_busy || Moving() || Copying() || !node || !m_keyField)
        return;
    // Locating under m_busy keeps the resulting scroll notice from selecting a node back.
    Guard busy(m_busy, true);
    TDataSet *ds = DataSet();
    const QVariant key = m_nodes.GetNodeKey(node);
    // Locating during an insert would leave the new record, so the dataset stays where it is.
    if (KeyIsNull(key) || key.toString().isEmpty() || !ds || ds->State() == dsInsert || ds->IsEmpty())
        return;
    if (KeyEquals(key, m_keyField->Value()))
        return;
    try {
        ds->Locate(m_keyField->FieldName(), key);
    } catch (...) {
        // A record that cannot be reached leaves the dataset where it is.
    }
}

// Drawing --------------------------------------------------------------------------------------

bool TDBTreeView::IsCustomDraw() const { return bool(OnCustomDraw) || m_nodes.StyledCount > 0; }

// OnCustomDraw, when set, replaces the entry's own style completely.
void TDBTreeView::DoCustomDraw(TTreeNode *node, QFont &font, QColor &color, QColor &bkColor)
{
    if (OnCustomDraw) {
        OnCustomDraw(this, node, font, color, bkColor);
        return;
    }
    TDBTreeNode *e = m_nodes.DBNodeOf(node);
    // An entry's style applies only with UseOwnStyle; an invalid colour or empty font name leaves
    // the default.
    if (!e || !e->UseOwnStyle)
        return;
    font.setBold(e->NodeFontStyle & fsBold);
    font.setItalic(e->NodeFontStyle & fsItalic);
    font.setUnderline(e->NodeFontStyle & fsUnderline);
    font.setStrikeOut(e->NodeFontStyle & fsStrikeOut);
    if (!e->NodeFontName.isEmpty())
        font.setFamily(e->NodeFontName);
    if (e->NodeFontColor.isValid())
        color = e->NodeFontColor;
    if (e->BkColor.isValid())
        bkColor = e->BkColor;
}

void TDBTreeView::paintEvent(QPaintEvent *event)
{
    TCustomAutoTreeView::paintEvent(event);
    // Without the focus the selected node keeps a thin frame, so the user still sees it.
    TTreeNode *node = currentItem();
    if (hasFocus() || !node || IsEditingLabel())
        return;
    const QRect r = visualItemRect(node);
    if (r.isEmpty())
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Text));
    // The rectangle is shrunk by one pixel, so the frame fits inside the item's area.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// Editing the data -----------------------------------------------------------------------------

void TDBTreeView::GetNodeCopyText(TTreeNode *node, QString &text)
{
    if (!node)
        return;
    TDBTreeNode *e = m_nodes.DBNodeOf(node);
    // With display fields the node shows a joined text, so a copy takes the list field's own text
    // from ListText.
    text = (!m_displayFields.isEmpty() && e) ? e->ListText : node->text(0);
}

void TDBTreeView::GetNodeWithChildren(TTreeNode *node, QList<TTreeNode *> &list)
{
    // With smart loading a copied or deleted subtree must be complete.
    if ((m_options & trSmartRecordLoad) && !Deleting() && !m_busy && node && m_link.Active())
        if (TDBTreeNode *e = m_nodes.DBNodeOf(node))
            LoadChildren(e, true);
    TCustomAutoTreeView::GetNodeWithChildren(node, list);
}

// The entries follow the node list's order, which deleteRecords walks from the end.
void TDBTreeView::DeleteNodesData(const QList<TTreeNode *> &nodes)
{
    QList<TDBTreeNode *> entries;
    for (TTreeNode *n : nodes)
        if (TDBTreeNode *e = m_nodes.DBNodeOf(n))
            entries.append(e);
    deleteRecords(entries, {});
}

// Deletes the entries' records (the last first, so children go before their parents) and then
// the records of moreKeys, in one transaction; with an error nothing is deleted.
void TDBTreeView::deleteRecords(const QList<TDBTreeNode *> &entries, const QVariantList &moreKeys)
{
    TDataSet *ds = DataSet();
    if (!m_link.Active() || !ds || !m_keyField)
        return;
    // While busy, no record is deleted, but the entries are still marked Deleted.
    const bool writeRecords = !m_busy;
    std::optional<TTransaction> tx;
    // A transaction is used only with an active session; without one, each delete stands on its
    // own.
    if (writeRecords && ds->Session() && ds->Session()->Active())
        tx.emplace(*ds->Session());
    auto deleteKey = [&](const QVariant &key) {
        // The key is located and checked before Delete, so a key that cannot be reached deletes
        // nothing rather than the current record.
        if (writeRecords && !ds->IsEmpty() && locateKey(key) && KeyEquals(m_keyField->Value(), key))
            ds->Delete();
    };
    try {
        ControlsOff off(ds, m_busy);
        // The unloaded descendants go first, the last one first, before the loaded entries.
        for (qsizetype i = moreKeys.size() - 1; i >= 0; --i)
            deleteKey(moreKeys[i]);
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            deleteKey(entries[i]->Key());
            entries[i]->Deleted = true;
        }
        if (tx)
            tx->Commit();
    } catch (...) {
        // On error the Deleted flags are reset, and the dataset is refreshed under m_busy, so the
        // refresh notice does not rebuild the tree. The error is then rethrown.
        for (TDBTreeNode *e : entries)
            e->Deleted = false;
        tx.reset(); // rolls back every record of the subtree
        Guard busy(m_busy, true);
        try {
            ds->Refresh();
        } catch (...) {
        }
        throw;
    }
}

// Keys of the records below the entries that have no entry of their own (not loaded yet).
QVariantList TDBTreeView::descendantKeys(const QList<TDBTreeNode *> &entries) const
{
    QVariantList keys;
    TDataSet *ds = DataSet();
    // Only smart loading leaves records without nodes, so otherwise there is nothing to collect.
    if (!(m_options & trSmartRecordLoad) || !ds || !fieldsResolved())
        return keys;
    // seen holds the starting keys, so the walk neither repeats a record nor loops on a cycle.
    QSet<QString> seen;
    QVariantList queue;
    for (TDBTreeNode *e : entries) {
        seen.insert(KeyText(e->Key()));
        queue << e->Key();
    }
    // The walk is breadth first over the growing queue. Example: entry 1 with child rows 4 and 5,
    // and 4 with child 7, gives keys [4, 5, 7].
    for (qsizetype i = 0; i < queue.size(); ++i) {
        for (int row : rowsWithParent(queue[i])) {
            const QVariant key = ds->valueAt(row, m_keyField);
            if (seen.contains(KeyText(key)))
                continue;
            seen.insert(KeyText(key));
            queue << key;
            keys << key;
        }
    }
    return keys;
}

// Pending work holding the freed node is dropped, so ProcessPending never uses a freed pointer.
void TDBTreeView::NodeFreeing(TTreeNode *node)
{
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [node](const PendingNode &p) { return p.node == node; }),
                    m_pending.end());
    if (TDBTreeNode *e = m_nodes.DBNodeOf(node))
        m_nodes.Remove(e);
}

// A subtree taken out by code keeps its records; a destroyed subtree deletes its records and those
// below it, unless the tree is busy or copying.
void TDBTreeView::NodesRemoved(const QList<TTreeNode *> &subtree, bool destroyed)
{
    if (m_destroying)
        return;
    QList<TDBTreeNode *> entries;
    for (TTreeNode *n : subtree) {
        m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                       [n](const PendingNode &p) { return p.node == n; }),
                        m_pending.end());
        if (destroyed)
            m_taken.remove(n);
        if (TDBTreeNode *e = m_nodes.DBNodeOf(n))
            entries.append(e);
    }
    if (entries.isEmpty())
        return;
    // A taken-out node is remembered in m_taken by key and unbound from its entry. NodesInserted
    // binds it again if it returns; otherwise ProcessPending drops the entry.
    if (!destroyed) {
        // The tree's own moves put the node back at once.
        if (m_busy || m_syncing || Moving())
            return;
        for (TDBTreeNode *e : std::as_const(entries)) {
            m_taken.insert(e->TreeNode, e->Key());
            m_nodes.SetTreeNode(e, nullptr);
            e->ChildrenLoaded = false;
        }
        schedulePending();
        return;
    }
    // Deleted by code: its records go as with the tree's own delete, then its entries.
    QVariantList keys;
    for (TDBTreeNode *e : std::as_const(entries))
        keys << e->Key();
    // Entries are looked up by key, because deleteRecords may already have removed some of them.
    auto forget = [&] {
        for (const QVariant &key : std::as_const(keys))
            if (TDBTreeNode *e = m_nodes.FindByKey(key))
                m_nodes.Remove(e);
    };
    try {
        // The entries are forgotten even when deleting the records fails, and the error is then
        // rethrown.
        if (!m_busy && !Copying())
            deleteRecords(entries, descendantKeys(entries));
    } catch (...) {
        forget();
        throw;
    }
    forget();
}

void TDBTreeView::NodesClearing()
{
    // Only the nodes go; the records stay and come back with the next refresh.
    m_pending.clear();
    // The pending and taken lists hold node pointers that are about to become invalid.
    m_taken.clear();
    m_nodes.Clear();
}

// Entries of a subtree taken out by code and put back now: bound to their records again.
void TDBTreeView::rebindTakenNodes(TTreeNode *node)
{
    // Each taken node found in the reinserted subtree is bound again by key, but only to an entry
    // that has no node.
    if (m_taken.isEmpty())
        return;
    QList<TTreeNode *> subtree;
    // The base class's GetNodeWithChildren is called directly, so no smart loading happens here.
    TCustomAutoTreeView::GetNodeWithChildren(node, subtree);
    for (TTreeNode *n : std::as_const(subtree)) {
        const auto it = m_taken.constFind(n);
        if (it == m_taken.constEnd())
            continue;
        TDBTreeNode *e = m_nodes.FindByKey(it.value());
        if (e && !e->TreeNode)
            m_nodes.SetTreeNode(e, n);
        m_taken.erase(it);
    }
}

void TDBTreeView::forgetTakenNodes()
{
    // Whatever was taken out and not put back is no longer the tree's: its records stay.
    for (auto it = m_taken.constBegin(); it != m_taken.constEnd(); ++it)
        if (TDBTreeNode *e = m_nodes.FindByKey(it.value()); e && !e->TreeNode)
            m_nodes.Remove(e);
    m_taken.clear();
}

void TDBTreeView::NodesInserted(const QList<TTreeNode *> &nodes)
{
    // Taken nodes are bound again even during the tree's own work, before any early return.
    for (TTreeNode *node : nodes)
        rebindTakenNodes(node);
    if (m_syncing || m_busy || Moving() || Copying() || m_destroying || nodes.isEmpty())
        return;
    // Every node waits for the event loop (or ProcessPending), stored in the order it came.
    for (TTreeNode *node : nodes) {
        // A node already queued is not queued twice.
        const bool queued = std::any_of(m_pending.begin(), m_pending.end(),
                                        [node](const PendingNode &p) { return p.node == node; });
        if (TDBTreeNode *e = m_nodes.DBNodeOf(node)) {
            // A record's node put back by code under another parent: a move.
            if (!queued && m_nodes.TreeNodeOfKey(e->ParentKey) != node->parent())
                m_pending.push_back({node, true});
        } else if (!queued) {
            m_pending.push_back({node, false});
        }
    }
    if (!m_pending.empty())
        schedulePending();
}

void TDBTreeView::schedulePending()
{
    if (m_pendingScheduled)
        return;
    m_pendingScheduled = true;
    // One zero-delay timer serves a whole batch. ProcessPending clears the flag, so if it is
    // called directly first, the timer finds the flag false and does nothing.
    QTimer::singleShot(0, this, [this] {
        if (m_pendingScheduled)
            ProcessPending();
    });
}

void TDBTreeView::ProcessPending()
{
    m_pendingScheduled = false;
    // Taken-out nodes that were not put back by now are no longer the tree's.
    forgetTakenNodes();
    try {
        // A drop inside the tree (stored right away by the drop).
        if (MovedNode && !m_busy) {
            TTreeNode *node = MovedNode;
            TTreeNode *parent = MovedParent;
            // MovedNode is cleared before storing, so an error does not repeat the move on the
            // next call.
            MovedNode = MovedParent = nullptr;
            storeMovedNode(node, parent);
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
    // While copying or busy, the queue waits for a later call.
    if (Copying() || m_busy || !m_link.Active())
        return;
    // Nodes added or moved by code: each one in turn, an error ends only its own.
    while (!m_pending.empty()) {
        // Each node leaves the queue before it is stored, so one that throws is not retried and
        // does not block the rest.
        const PendingNode p = m_pending.front();
        m_pending.erase(m_pending.begin());
        try {
            if (p.moved)
                storeMovedNode(p.node, p.node->parent());
            else
                appendNewNode(p.node);
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            reportError(QString::fromUtf8(e.what()));
        }
    }
}

// An autoincrement or read-only key is left to the database and is known only after the post.
bool TDBTreeView::keyWritable() const
{
    return m_keyField && m_keyField->DataType() != ftAutoInc && !m_keyField->ReadOnly;
}

// Parent value of a new top-level record. Examples: a plain add with a Null root uses its own key,
// and with root 0 uses 0. A copy with smart loading and a Null root gets the Null root. A move
// with smart loading and a Null root uses its own key.
QVariant TDBTreeView::topLevelParent(const QVariant &ownKey, bool moved, bool copied) const
{
    const bool smart = m_options & trSmartRecordLoad;
    const bool rootNull = KeyIsNull(m_rootValue);
    bool own;
    if (moved)
        own = !smart || rootNull;
    else if (copied)
        own = rootNull && !smart;
    else
        own = rootNull;
    return own ? ownKey : m_rootValue;
}

QVariant TDBTreeView::NewKeyValue(const QVariant &previous)
{
    // The largest key among the loaded entries, raised below to the table's largest.
    QVariant max = m_nodes.MaxKey();
    // The largest key of the whole table, not only of the records shown.
    TDataSet *ds = DataSet();
    if (ds && m_keyField) {
        QVariant tableMax;
        auto *table = qobject_cast<TTable *>(ds);
        if (table && ds->Session() && ds->Session()->Active() && !table->resolvedTableName().isEmpty()) {
            // With a named table and an active session, the database's MAX is used; otherwise the
            // dataset's rows are scanned.
            tableMax = ds->Session()->SelectValue(QStringLiteral("SELECT MAX(%1) FROM %2")
                                                      .arg(quoteIdent(m_keyField->FieldName()),
                                                           quoteIdent(table->resolvedTableName())));
        } else {
            const int count = ds->RecordCount();
            for (int row = 0; row < count; ++row) {
                const QVariant v = ds->valueAt(row, m_keyField);
                if (KeyIsNull(tableMax) || KeyGreater(v, tableMax))
                    tableMax = v;
            }
        }
        if (!KeyIsNull(tableMax) && (KeyIsNull(max) || KeyGreater(tableMax, max)))
            max = tableMax;
    }
    // OnCreateNewKeyValue gets the previous key of a batch, or else the maximum, and may change
    // it.
    if (OnCreateNewKeyValue) {
        QVariant key = KeyIsNull(previous) ? max : previous;
        OnCreateNewKeyValue(nullptr, key);
        return key;
    }
    // Defaults: no key anywhere gives 0, a number 41 gives 42, text "41" gives 42, and text that
    // does not parse is returned unchanged.
    if (KeyIsNull(max))
        return QVariant(0);
    if (isNumericValue(max))
        return QVariant(max.toLongLong() + 1);
    bool ok = false;
    const qlonglong n = max.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(n + 1) : max;
}

void TDBTreeView::appendNewNode(TTreeNode *node)
{
    TDataSet *ds = DataSet();
    if (!ds || !fieldsResolved())
        return;
    Guard busy(m_busy, true);
    ControlsOff off(ds, m_busy);
    TTreeNode *parentNode = node->parent();
    TDBTreeNode *parentEntry = m_nodes.DBNodeOf(parentNode);
    // With smart loading the parent's other children are loaded first, and its entry is looked up
    // again afterwards.
    if (parentEntry && (m_options & trSmartRecordLoad) && !parentEntry->ChildrenLoaded) {
        Guard b(m_busy, false);
        LoadChildren(parentEntry, false);
        parentEntry = m_nodes.DBNodeOf(parentNode);
    }
    const bool writable = keyWritable();
    // A Null key means the database assigns it; it is read back after Post.
    QVariant key = writable ? NewKeyValue(QVariant()) : QVariant();
    // Without a parent entry, topLevelParent decides the parent value.
    QVariant parentValue = parentEntry ? parentEntry->Key() : topLevelParent(key, false, false);
    const QString text = node->text(0);
    try {
        std::optional<TTransaction> tx;
        if (ds->Session() && ds->Session()->Active())
            tx.emplace(*ds->Session());
        ds->Append();
        if (!KeyIsNull(parentValue))
            m_parentField->SetValue(parentValue);
        // The text goes to the list field only when that field is neither the key nor the parent,
        // so it cannot overwrite them.
        if (m_listField != m_keyField && m_listField != m_parentField)
            m_listField->AsString = text;
        // The new key is set only if the appended record has none, so a default value is kept.
        if (writable && m_keyField->IsNull())
            m_keyField->SetValue(key);
        ds->Post();
        // The posted record's own key: a filter that hides it leaves another record current.
        key = ds->PostedValue(m_keyField);
        // A key the database hands out is known only now; a top-level record points to itself.
        if (!parentEntry && KeyIsNull(parentValue) && KeyIsNull(m_rootValue)) {
            // The key the database assigned is known only now, so a top-level record with a Null
            // root is made to name itself as parent.
            parentValue = key;
            ds->SetPostedValue(m_parentField, parentValue);
        }
        if (tx)
            tx->Commit();
    } catch (...) {
        // On error an open edit is cancelled and the dataset refreshed before the node goes.
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Cancel();
        try {
            ds->Refresh();
        } catch (...) {
        }
        DeleteNode(node); // busy: no record is touched
        throw;
    }
    // The node is bound to its record only after a successful commit.
    bindStoredNode(node, key, parentValue);
    setCurrentItem(node);
}

void TDBTreeView::storeMovedNode(TTreeNode *node, TTreeNode *parent)
{
    // Writes the node's new parent into its record. If the record cannot be located, nothing is
    // written and ParentKey stays as it was.
    TDBTreeNode *entry = m_nodes.DBNodeOf(node);
    TDataSet *ds = DataSet();
    if (!entry || !ds || !fieldsResolved())
        return;
    TDBTreeNode *parentEntry = m_nodes.DBNodeOf(parent);
    const QVariant parentValue = parentEntry ? parentEntry->Key() : topLevelParent(entry->Key(), true, false);
    Guard busy(m_busy, true);
    ControlsOff off(ds, m_busy);
    // The current record is remembered and returned to afterwards, unless it was the moved one.
    const QVariant current = m_keyField->Value();
    try {
        if (locateKey(entry->Key())) {
            ds->Edit();
            m_parentField->SetValue(parentValue);
            ds->Post();
            entry->ParentKey = parentValue;
        }
    } catch (...) {
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Cancel();
        throw;
    }
    if (!KeyEquals(current, entry->Key()))
        locateKey(current);
}

// Creates one record for each copied node, pairing newNodes[i] with sourceNodes[i], inside one
// transaction. The source nodes may come from this tree or another TDBTreeView.
void TDBTreeView::InsertNodesData(const QList<TTreeNode *> &sourceNodes, const QList<TTreeNode *> &newNodes, bool)
{
    TDataSet *ds = DataSet();
    if (newNodes.isEmpty() || !ds || !m_link.Active() || !fieldsResolved())
        return;
    Guard busy(m_busy, true);
    ControlsOff off(ds, m_busy);
    TDBTreeNode *firstParent = m_nodes.DBNodeOf(newNodes.first()->parent());
    // With smart loading the first target parent's existing children are loaded first.
    if ((m_options & trSmartRecordLoad) && firstParent && !firstParent->ChildrenLoaded) {
        Guard b(m_busy, false);
        LoadChildren(firstParent, false);
        SetNodeHasChildren(firstParent->TreeNode, true);
    }
    auto *sourceTree = qobject_cast<TDBTreeView *>(sourceNodes.first()->treeWidget());
    TDataSet *sourceDs = sourceTree ? sourceTree->DataSet() : nullptr;
    // Field values carried along with a copy: every common field but the key and the parent.
    QStringList carried;
    // Fields are carried only with trSmartRecordCopy; key and parent names are matched without
    // regard to case; only writable, non-autoincrement data fields qualify.
    if ((m_options & trSmartRecordCopy) && sourceDs && sourceTree->m_keyField) {
        for (TField *f : sourceDs->Fields()) {
            if (f->FieldKind() != fkData)
                continue;
            const QString name = f->FieldName();
            if (name.compare(KeyField(), Qt::CaseInsensitive) == 0 || name.compare(ParentField(), Qt::CaseInsensitive) == 0)
                continue;
            TField *mine = ds->FindField(name);
            if (mine && mine->FieldKind() == fkData && !mine->ReadOnly && mine->DataType() != ftAutoInc)
                carried << name;
        }
    }
    // Locating source records moves another dataset, so its position is saved here and restored at
    // the end.
    const TBookmark sourceBm = (sourceDs && sourceDs != ds) ? sourceDs->GetBookmark() : TBookmark();
    const bool writable = keyWritable();
    std::optional<TTransaction> tx;
    if (ds->Session() && ds->Session()->Active())
        tx.emplace(*ds->Session());
    QVariant previous;
    try {
        for (qsizetype i = 0; i < newNodes.size(); ++i) {
            TTreeNode *node = newNodes[i];
            TDBTreeNode *sourceEntry = sourceTree ? sourceTree->m_nodes.DBNodeOf(sourceNodes.value(i)) : nullptr;
            // previous chains the new keys, so a batch asks NewKeyValue with the last key it made.
            QVariant key = writable ? NewKeyValue(previous) : QVariant();
            TDBTreeNode *parentEntry = m_nodes.DBNodeOf(node->parent());
            QVariant parentValue = parentEntry ? parentEntry->Key() : topLevelParent(key, false, true);
            QString text = node->text(0);
            // Within this tree, with display fields, the joined node text is replaced by the
            // source's own list text.
            if (!m_displayFields.isEmpty() && sourceTree == this && sourceEntry)
                text = sourceEntry->ListText;
            QList<QPair<QString, QVariant>> values;
            if (!carried.isEmpty() && sourceEntry) {
                // The source tree is marked busy, so locating its record does not make it react.
                Guard sourceBusy(sourceTree->m_busy, true);
                if (sourceTree->locateKey(sourceEntry->Key())) {
                    for (const QString &name : std::as_const(carried)) {
                        try {
                            const QVariant v = sourceDs->FieldByName(name)->Value();
                            if (!KeyIsNull(v))
                                values.append({name, v});
                        } catch (const std::exception &) {
                            // A value that cannot be read is left out.
                        }
                    }
                }
            }
            ds->Append();
            if (!KeyIsNull(parentValue))
                m_parentField->SetValue(parentValue);
            if (m_listField != m_keyField && m_listField != m_parentField)
                m_listField->AsString = text;
            if (writable)
                m_keyField->SetValue(key);
            for (const auto &[name, value] : std::as_const(values)) {
                try {
                    ds->FieldByName(name)->SetValue(value);
                } catch (const std::exception &) {
                    // A value the field does not take is left out.
                }
            }
            ds->Post();
            key = ds->PostedValue(m_keyField);
            // A top-level copy with a Null root and no smart loading names itself as parent once
            // its key is known.
            if (!parentEntry && KeyIsNull(parentValue) && KeyIsNull(m_rootValue)
                && !(m_options & trSmartRecordLoad)) {
                parentValue = key;
                ds->SetPostedValue(m_parentField, parentValue);
            }
            bindStoredNode(node, key, parentValue);
            // On any failure the whole batch is rolled back, because the transaction spans every
            // node.
            previous = key;
        }
        if (tx)
            tx->Commit();
    } catch (...) {
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Cancel();
        tx.reset();
        try {
            ds->Refresh();
        } catch (...) {
        }
        // The deleting guard is set around DeleteNode for the copied nodes, and the error is then
        // rethrown.
        setDeletingGuard(true);
        DeleteNode(newNodes.first());
        setDeletingGuard(false);
        throw;
    }
    // The dataset is left on the first target parent's record.
    if (firstParent)
        locateKey(firstParent->Key());
    if (sourceDs && sourceDs != ds && sourceBm.valid) {
        Guard sourceBusy(sourceTree->m_busy, true);
        try {
            sourceDs->GotoBookmark(sourceBm);
        } catch (...) {
        }
    }
}

// Label editing and texts set by code -----------------------------------------------------------

void TDBTreeView::LabelEditStarted(TTreeNode *node, QLineEdit *editor)
{
    // Moves to the node's record and shows the list field's own text, not the display text, in the
    // node and the editor. It opens an edit if one is allowed and remembers that it did.
    m_labelEditStartedEdit = false;
    TDataSet *ds = DataSet();
    if (!m_listField || !ds)
        return;
    TDBTreeNode *entry = m_nodes.DBNodeOf(node);
    if (entry && !KeyEquals(m_keyField->Value(), entry->Key())) {
        Guard busy(m_busy, true);
        locateKey(entry->Key());
    }
    setNodeText(node, m_listField->Text());
    editor->setText(m_listField->Text());
    // The editor is read-only when the dataset, the field or the tree cannot be written.
    const bool canWrite = ds->CanModify() && !m_listField->ReadOnly && !ReadOnly();
    if (canWrite && ds->State() == dsBrowse) {
        Guard busy(m_busy, true);
        ds->Edit();
        m_labelEditStartedEdit = true;
    }
    if (!canWrite) {
        editor->setReadOnly(true);
    } else if (isIntegerType(m_listField->DataType())) {
        // The integer pattern accepts "-12" and "" but not "1.5".
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), editor));
    } else if (isFloatType(m_listField->DataType())) {
        editor->setValidator(new QDoubleValidator(editor));
    }
}

void TDBTreeView::LabelEditFinished(TTreeNode *node, const QString &text)
{
    TDataSet *ds = DataSet();
    if (!m_listField || !ds) {
        node->setText(0, text);
        return;
    }
    Guard busy(m_busy, true);
    // A post is attempted only when an edit is open on this node's record.
    const bool editing = ds->State() == dsEdit || ds->State() == dsInsert;
    TDBTreeNode *entry = m_nodes.DBNodeOf(node);
    if (!ReadOnly() && currentItem() == node && editing && !m_listField->ReadOnly) {
        // Only string fields have a width here. Example: Size 20 with a 25-character name is
        // refused with that message.
        const int width = m_listField->DataType() == ftString ? m_listField->Size() : 0;
        if (width > 0 && text.size() > width) {
            // A longer name is refused whole, never cut: the entry keeps the name it had.
            if (m_labelEditStartedEdit)
                ds->Cancel();
            m_labelEditStartedEdit = false;
            setNodeText(node, displayText());
            throw std::runtime_error(
                MessageText(QStringLiteral("TreeTooLong"),
                            QStringLiteral("The name is %1 characters long; this list holds at most %2. Shorten it."))
                    .arg(text.size())
                    .arg(width)
                    .toStdString());
        }
        // A changed text is posted. On failure the edit is cancelled, the node shows its display
        // text again, and the error is rethrown.
        if (m_listField->Text() != text) {
            try {
                m_listField->SetText(text);
                ds->Post();
            } catch (...) {
                ds->Cancel();
                m_labelEditStartedEdit = false;
                setNodeText(node, displayText());
                throw;
            }
        } else if (m_labelEditStartedEdit && !ds->Modified()) {
            // An unchanged text cancels an edit opened by LabelEditStarted.
            ds->Cancel();
        }
    } else if (m_labelEditStartedEdit && ds->State() == dsEdit && !ds->Modified()) {
        ds->Cancel();
    }
    // The node shows the display text again, even after the list field was posted.
    m_labelEditStartedEdit = false;
    if (entry)
        entry->ListText = m_listField->Text();
    setNodeText(node, displayText());
}

void TDBTreeView::LabelEditCancelled(TTreeNode *node)
{
    TDataSet *ds = DataSet();
    // Only an unmodified edit that LabelEditStarted opened is cancelled.
    if (ds && m_labelEditStartedEdit && ds->State() == dsEdit && !ds->Modified()) {
        Guard busy(m_busy, true);
        ds->Cancel();
    }
    m_labelEditStartedEdit = false;
    if (m_listField && m_nodes.DBNodeOf(node))
        setNodeText(node, displayText());
}

// Writes a text that other code set on a node into the record's list field. Display fields are
// skipped, because their node text is a joined string.
void TDBTreeView::onItemChanged(TTreeNode *node, int column)
{
    if (column != 0 || m_settingText || m_busy || m_syncing || Copying() || Moving() || IsEditingLabel()
        || ReadOnly() || !m_listField || !m_displayFields.isEmpty())
        return;
    TDataSet *ds = DataSet();
    TDBTreeNode *entry = m_nodes.DBNodeOf(node);
    const QString text = node->text(0);
    // A text equal to ShownTextRole is one the tree set itself.
    if (!ds || !entry || !ds->CanModify() || m_listField->ReadOnly || text == node->data(0, ShownTextRole).toString())
        return;
    try {
        // The dataset's current record is restored afterwards, unless it was this one.
        Guard busy(m_busy, true);
        ControlsOff off(ds, m_busy);
        const QVariant current = m_keyField->Value();
        if (locateKey(entry->Key()) && m_listField->Text() != text) {
            try {
                ds->Edit();
                m_listField->SetText(text);
                ds->Post();
            } catch (...) {
                ds->Cancel();
                // On failure the node shows its last stored list text again.
                setNodeText(node, entry->ListText);
                throw;
            }
        }
        entry->ListText = m_listField->Text();
        setNodeText(node, text);
        if (!KeyEquals(current, entry->Key()))
            locateKey(current);
    } catch (const std::exception &e) {
        // This runs from a signal, so errors are reported rather than thrown.
        reportError(QString::fromUtf8(e.what()));
    }
}

// Smart loading --------------------------------------------------------------------------------

void TDBTreeView::LoadChildren(TDBTreeNode *entry, bool recursive)
{
    // Loads the entry's child records as nodes, and with recursive every level below them.
    TDataSet *ds = DataSet();
    if (!entry || !ds || !fieldsResolved())
        return;
    Guard busy(m_busy, true);
    ControlsOff off(ds, m_busy);
    KeepPosition keep(ds);
    // If smartBuild already built the index it is reused; Drop resets it only when this call built
    // it.
    const bool ownIndex = !m_childRows;
    if (ownIndex)
        buildChildRows();
    struct Drop {
        std::optional<QHash<QString, QList<int>>> &index;
        bool own;
        ~Drop()
        {
            if (own)
                index.reset();
        }
    } drop{m_childRows, ownIndex};
    // visited stops a parent cycle from recursing forever.
    QSet<QString> visited;
    std::function<void(TDBTreeNode *)> load = [&](TDBTreeNode *e) {
        const QVariant key = e->Key();
        visited.insert(KeyText(key));
        const QList<int> rows = rowsWithParent(key);
        // The expand mark is set from the rows actually found, so a node without children loses
        // it.
        SetNodeHasChildren(e->TreeNode, !rows.isEmpty());
        QVariantList children;
        for (int row : rows) {
            ds->SetRecNo(row + 1);
            syncRecordNode();
            // Child keys are collected rather than entry pointers, because syncRecordNode may
            // shift the entries.
            children << m_keyField->Value();
        }
        // The entry is looked up again by key, because the syncs above can move it.
        if (TDBTreeNode *again = m_nodes.FindByKey(key))
            again->ChildrenLoaded = true;
        if (!recursive)
            return;
        for (const QVariant &child : std::as_const(children))
            if (!visited.contains(KeyText(child)))
                if (TDBTreeNode *c = m_nodes.FindByKey(child))
                    load(c);
    };
    load(entry);
}

void TDBTreeView::UnloadChildren(TDBTreeNode *entry)
{
    if (m_busy || !entry || !entry->TreeNode)
        return;
    Guard busy(m_busy, true);
    TTreeNode *node = entry->TreeNode;
    // Child nodes are deleted from the last one under m_busy and the deleting guard, so their
    // records stay.
    const bool guard = Deleting();
    setDeletingGuard(true);
    while (node->childCount() > 0)
        DeleteNode(node->child(node->childCount() - 1));
    setDeletingGuard(guard);
    // The node keeps its expand mark, so it can load its children again.
    SetNodeHasChildren(node, true);
    entry->ChildrenLoaded = false;
}

// Does nothing when the entry already has the wanted state.
void TDBTreeView::SetChildrenLoaded(TDBTreeNode *entry, bool loaded)
{
    if (!entry || entry->ChildrenLoaded == loaded)
        return;
    if (loaded) {
        LoadChildren(entry, false);
        entry->ChildrenLoaded = true;
    } else {
        UnloadChildren(entry);
    }
}

// Expanding loads one level of children, and collapsing drops the child nodes but keeps their
// records. Errors are reported instead of thrown.
void TDBTreeView::onItemExpanded(TTreeNode *node)
{
    if (!(m_options & trSmartRecordLoad) || m_busy)
        return;
    try {
        SetChildrenLoaded(m_nodes.DBNodeOf(node), true);
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
}

void TDBTreeView::onItemCollapsed(TTreeNode *node)
{
    if (!(m_options & trSmartRecordLoad) || m_busy)
        return;
    try {
        SetChildrenLoaded(m_nodes.DBNodeOf(node), false);
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
}

} // namespace trees
