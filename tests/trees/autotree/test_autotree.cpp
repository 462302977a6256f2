// Drag-and-drop logic, the deletion path and node attributes of the auto tree.
#include "platform/core/UiService.h"
#include "tests/trees/TreeShape.h"
#include "trees/autotree.h"

#include <QKeyEvent>
#include <QtTest>

using namespace trees;
using treetest::node;
using treetest::shape;

namespace {

// Records what the hooks were called with.
class HookTree : public TCustomAutoTreeView {
public:
    QStringList deletedData; // texts given to DeleteNodesData, in order
    QStringList freed;       // nodes freed, in order
    QStringList inserted;    // "source>new" pairs given to InsertNodesData
    // Called with the whole set of nodes whose data is going away, so the order recorded here is
    // the order the tree passes them in.
    void DeleteNodesData(const QList<TTreeNode *> &nodes) override
    {
        for (TTreeNode *n : nodes)
            deletedData << n->text(0);
    }
    // These tests expect copy to be true on every call, even for a move between trees where
    // DropNode was given copy false. QVERIFY inside this hook records a failure and returns early.
    void InsertNodesData(const QList<TTreeNode *> &src, const QList<TTreeNode *> &dst, bool copy) override
    {
        QVERIFY(copy);
        QCOMPARE(src.size(), dst.size());
        for (int i = 0; i < src.size(); ++i)
            inserted << src[i]->text(0) + QLatin1Char('>') + dst[i]->text(0);
    }

protected:
    // Records the order in which nodes are freed, which the deletion test compares against the
    // order of the data hook.
    void NodeFreeing(TTreeNode *n) override { freed << n->text(0); }
};

// Builds the shared starting tree "Fiction(Fantasy(Elves),SF),Poetry", so every expected shape
// below starts from it.
void fill(TCustomAutoTreeView &t)
{
    TTreeNode *fiction = t.AddNode(nullptr, QStringLiteral("Fiction"));
    TTreeNode *fantasy = t.AddNode(fiction, QStringLiteral("Fantasy"));
    t.AddNode(fantasy, QStringLiteral("Elves"));
    t.AddNode(fiction, QStringLiteral("SF"));
    t.AddNode(nullptr, QStringLiteral("Poetry"));
}

} // namespace

class TestAutoTree : public QObject {
    Q_OBJECT
    platform::ScriptedUiService m_ui;

private slots:
    void init()
    {
        // Assigning a fresh service drops any answers queued and messages recorded by the previous
        // test before it is installed again.
        m_ui = platform::ScriptedUiService();
        platform::setUi(&m_ui);
    }

    // Each row drops one node onto another. endDragMode, when it is not -1, is the attach mode
    // forced by the end-drag handler. done says whether DropNode should return the new node.
    void drop_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<int>("endDragMode"); // -1: no handler
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("done");
        const QString start = QStringLiteral("Fiction(Fantasy(Elves),SF),Poetry");
        // Dropping a node onto itself or onto its own descendant is refused and leaves the tree
        // unchanged.
        QTest::newRow("onto itself") << "Fantasy" << "Fantasy" << true << -1 << start << false;
        QTest::newRow("onto its descendant") << "Fiction" << "Elves" << true << -1 << start << false;
        // A plain move onto the current parent does nothing, since the node is already there. Ctrl
        // (copy) or an end-drag handler makes it a real drop.
        QTest::newRow("onto its parent") << "Fantasy" << "Fiction" << false << -1 << start << false;
        QTest::newRow("onto its parent with Ctrl")
            << "Fantasy" << "Fiction" << true << -1 << "Fiction(Fantasy(Elves),SF,Fantasy(Elves)),Poetry" << true;
        QTest::newRow("onto its parent with end-drag handler")
            << "Fantasy" << "Fiction" << false << int(naAddChild) << "Fiction(SF,Fantasy(Elves)),Poetry" << true;
        QTest::newRow("move to another parent")
            << "Fantasy" << "Poetry" << false << -1 << "Fiction(SF),Poetry(Fantasy(Elves))" << true;
        QTest::newRow("copy to another parent")
            << "Fantasy" << "Poetry" << true << -1 << "Fiction(Fantasy(Elves),SF),Poetry(Fantasy(Elves))" << true;
        QTest::newRow("copy inserted before the target")
            << "Fantasy" << "Poetry" << true << int(naInsert) << "Fiction(Fantasy(Elves),SF),Fantasy(Elves),Poetry" << true;
        QTest::newRow("move as first child")
            << "SF" << "Poetry" << false << int(naAddChildFirst) << "Fiction(Fantasy(Elves)),Poetry(SF)" << true;
        QTest::newRow("move after the target's last sibling")
            << "Elves" << "Fiction" << false << int(naAdd) << "Fiction(Fantasy,SF),Poetry,Elves" << true;
    }

    void drop()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, copy);
        QFETCH(int, endDragMode);
        QFETCH(QString, expected);
        QFETCH(bool, done);
        HookTree t;
        fill(t);
        // Only rows with a mode install the handler. It overwrites the attach mode that DropNode
        // would otherwise use.
        if (endDragMode >= 0)
            t.OnEndDragTreeNode = [&](TTreeNode *, TTreeNode *, TNodeAttachMode &m) { m = TNodeAttachMode(endDragMode); };
        TTreeNode *result = t.DropNode(node(t, target), node(t, dragged), copy);
        QCOMPARE(shape(t), expected);
        QCOMPARE(result != nullptr, done);
        // On success the dropped node becomes the current item.
        if (result)
            QCOMPARE(t.currentItem(), result);
        // Moves and copies inside one tree never remove node data, so DeleteNodesData must not
        // have been called.
        QVERIFY(t.deletedData.isEmpty());
        // The copying and moving flags are only set during the drop and must be cleared again
        // afterwards.
        QVERIFY(!t.Copying() && !t.Moving());
    }

    void copyGivesHookPairsInPreOrder()
    {
        HookTree t;
        fill(t);
        t.DropNode(node(t, QStringLiteral("Poetry")), node(t, QStringLiteral("Fiction")), true);
        // Each pair is source>new. The copied subtree reaches the hook in pre-order: parent first,
        // then each child with its own descendants before the next sibling.
        QCOMPARE(t.inserted, (QStringList{"Fiction>Fiction", "Fantasy>Fantasy", "Elves>Elves", "SF>SF"}));
    }

    void moveInsideTreeLeavesMovedNodeForDescendant()
    {
        HookTree t;
        fill(t);
        TTreeNode *sf = node(t, QStringLiteral("SF"));
        TTreeNode *poetry = node(t, QStringLiteral("Poetry"));
        // Drops SF onto Poetry as a move. After the drop the tree still holds MovedNode and
        // MovedParent, and Poetry now has a child.
        t.DropNode(poetry, sf, false);
        QCOMPARE(t.MovedNode, sf);
        QCOMPARE(t.MovedParent, poetry);
        QVERIFY(NodeHasChildren(poetry));
    }

    void vetoStopsTheDrop()
    {
        HookTree t;
        fill(t);
        // The drag-drop handler vetoes every drop, so DropNode returns null before changing
        // anything.
        t.OnDragDropTreeNode = [](TTreeNode *, TTreeNode *, bool &accept) { accept = false; };
        QVERIFY(!t.DropNode(node(t, QStringLiteral("Poetry")), node(t, QStringLiteral("SF")), false));
        QCOMPARE(shape(t), QStringLiteral("Fiction(Fantasy(Elves),SF),Poetry"));
    }

    // Moving to another tree removes the subtree from the source, except when the source is
    // read-only or Ctrl asks for a copy. In both of those cases the source keeps its nodes.
    void betweenTrees_data()
    {
        QTest::addColumn<bool>("sourceReadOnly");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("sourceAfter");
        QTest::newRow("move") << false << false << "Fiction(SF),Poetry";
        QTest::newRow("read-only source") << true << false << "Fiction(Fantasy(Elves),SF),Poetry";
        QTest::newRow("copy with Ctrl") << false << true << "Fiction(Fantasy(Elves),SF),Poetry";
    }

    void betweenTrees()
    {
        QFETCH(bool, sourceReadOnly);
        QFETCH(bool, copy);
        QFETCH(QString, sourceAfter);
        HookTree source, target;
        fill(source);
        source.SetReadOnly(sourceReadOnly);
        target.AddNode(nullptr, QStringLiteral("Inbox"));
        TTreeNode *result = target.DropNode(node(target, QStringLiteral("Inbox")), node(source, QStringLiteral("Fantasy")), copy);
        QVERIFY(result);
        QCOMPARE(shape(target), QStringLiteral("Inbox(Fantasy(Elves))"));
        QCOMPARE(shape(source), sourceAfter);
        // The target tree always builds the new nodes through InsertNodesData, whether the source
        // is copied or moved.
        QCOMPARE(target.inserted, (QStringList{"Fantasy>Fantasy", "Elves>Elves"}));
        if (!sourceReadOnly && !copy)
            QCOMPARE(source.deletedData, (QStringList{"Fantasy", "Elves"}));
        else
            QVERIFY(source.deletedData.isEmpty());
    }

    void deletionRunsHookOnceThenFreesLastFirst()
    {
        HookTree t;
        fill(t);
        // Deleting Fiction calls the data hook with the whole subtree in pre-order, then frees the
        // nodes in reverse of that order. SF is freed first and Fiction last, so children go
        // before their parents.
        t.DeleteNode(node(t, QStringLiteral("Fiction")));
        QCOMPARE(t.deletedData, (QStringList{"Fiction", "Fantasy", "Elves", "SF"}));
        QCOMPARE(t.freed, (QStringList{"SF", "Elves", "Fantasy", "Fiction"}));
        QCOMPARE(shape(t), QStringLiteral("Poetry"));
    }

    void deleteKey_data()
    {
        QTest::addColumn<unsigned>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("OK") << unsigned(platform::BtnOk) << true;
        QTest::newRow("Cancel") << unsigned(platform::BtnCancel) << false;
    }

    // The Delete key asks for confirmation through the UI service. The answer queued with
    // pushButton decides whether the current node is removed.
    void deleteKey()
    {
        QFETCH(unsigned, answer);
        QFETCH(bool, deleted);
        HookTree t;
        fill(t);
        t.setCurrentItem(node(t, QStringLiteral("Fiction")));
        m_ui.pushButton(answer);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(&t, &key);
        // The question is asked exactly once and names the current node's text.
        QCOMPARE(m_ui.messages(), QStringList{QStringLiteral("Do you want to delete the item \"Fiction\"")});
        QCOMPARE(node(t, QStringLiteral("Fiction")) == nullptr, deleted);
    }

    // Each row breaks one precondition of deletion: a read-only tree, no current item, or no
    // doAllowDelete in the options.
    void deleteKeyDoesNothing_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("select");
        QTest::addColumn<unsigned>("options");
        QTest::newRow("read-only") << true << true << unsigned(doAllowDelete | doAskDelete);
        QTest::newRow("no selection") << false << false << unsigned(doAllowDelete | doAskDelete);
        QTest::newRow("deleting not allowed") << false << true << unsigned(doAskDelete);
    }

    void deleteKeyDoesNothing()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, select);
        QFETCH(unsigned, options);
        HookTree t;
        fill(t);
        t.SetReadOnly(readOnly);
        t.DeleteOptions = options;
        if (select)
            t.setCurrentItem(node(t, QStringLiteral("Poetry")));
        else
            t.setCurrentItem(nullptr);
        t.DeleteSelected();
        // An empty request list means no question was asked, because the guards stop the delete
        // before the prompt.
        QVERIFY(m_ui.requests.isEmpty());
        QCOMPARE(shape(t), QStringLiteral("Fiction(Fantasy(Elves),SF),Poetry"));
    }

    void deleteWithoutQuestion()
    {
        HookTree t;
        fill(t);
        // Without doAskDelete, DeleteSelected removes the current node at once and asks no
        // question.
        t.DeleteOptions = doAllowDelete;
        t.setCurrentItem(node(t, QStringLiteral("Poetry")));
        t.DeleteSelected();
        QVERIFY(m_ui.requests.isEmpty());
        QCOMPARE(shape(t), QStringLiteral("Fiction(Fantasy(Elves),SF)"));
    }

    void selectedIndexReachesEveryNode()
    {
        HookTree t;
        fill(t);
        // SetSelectedIndex sets the index on every existing node and on nodes added later. After
        // it is set to -1, a new node reports -1.
        t.SetSelectedIndex(3);
        for (TTreeNode *n : AllNodes(&t))
            QCOMPARE(NodeSelectedIndex(n), 3);
        QCOMPARE(NodeSelectedIndex(t.AddNode(nullptr, QStringLiteral("Later"))), 3);
        t.SetSelectedIndex(-1);
        QCOMPARE(NodeSelectedIndex(t.AddNode(nullptr, QStringLiteral("Unchanged"))), -1);
    }

    void customDrawColoursNodesButNotTheSelection()
    {
        HookTree t;
        fill(t);
        QStringList asked;
        // The draw handler is called for each node that is drawn and can change its font, text
        // colour and background.
        t.OnCustomDraw = [&](QObject *sender, TTreeNode *n, QFont &font, QColor &color, QColor &bk) {
            QCOMPARE(sender, &t);
            asked << n->text(0);
            font.setBold(true);
            color = Qt::red;
            bk = Qt::yellow;
        };
        QVERIFY(t.IsCustomDraw());
        t.setCurrentItem(node(t, QStringLiteral("Poetry")));
        // Probe exposes the delegate's protected initStyleOption. The selected state is set before
        // the call, so the delegate sees it the way a real paint would.
        struct Probe : TAutoTreeDelegate {
            using TAutoTreeDelegate::TAutoTreeDelegate;
            QStyleOptionViewItem option(const QModelIndex &index, bool selected) const
            {
                QStyleOptionViewItem o;
                if (selected)
                    o.state |= QStyle::State_Selected;
                initStyleOption(&o, index);
                return o;
            }
        } probe(&t);
        const QStyleOptionViewItem plain = probe.option(t.indexFromItem(node(t, QStringLiteral("SF"))), false);
        QCOMPARE(plain.palette.color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(plain.backgroundBrush.color(), QColor(Qt::yellow));
        QVERIFY(plain.font.bold());
        const QStyleOptionViewItem selected = probe.option(t.indexFromItem(node(t, QStringLiteral("Poetry"))), true);
        // The handler still runs for the selected node (see asked), but its text colour is not
        // applied over the selection.
        QVERIFY(selected.palette.color(QPalette::Text) != QColor(Qt::red));
        QCOMPARE(asked, (QStringList{"SF", "Poetry"}));
    }

    void refusedChangeKeepsCurrentNode()
    {
        HookTree t;
        fill(t);
        t.setCurrentItem(node(t, QStringLiteral("Poetry")));
        // The changing handler refuses SF as the new current node, so the attempt below leaves
        // Poetry current.
        t.OnChanging = [](QObject *, TTreeNode *n, bool &allow) { allow = n->text(0) != QLatin1String("SF"); };
        t.setCurrentItem(node(t, QStringLiteral("SF")));
        QCOMPARE(t.currentItem()->text(0), QStringLiteral("Poetry"));
    }
};

QTEST_MAIN(TestAutoTree)
#include "test_autotree.moc"
