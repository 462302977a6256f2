// Selection states of the selectable tree: spreading down, following up, menu commands.
#include "tests/trees/TreeShape.h"
#include "trees/SelectableTree.h"
#include "trees/autotree.h"

#include <QtTest>

using namespace trees;

namespace {

// Fiction(Fantasy(Elves,Dwarves),SF), Poetry
struct Genres {
    // Each test builds its own Genres, so selection states and recorded events never carry over
    // from one test to another.
    TSelectableTree tree;
    // Raw pointers to nodes that the tree owns; they stay valid as long as the Genres object
    // lives.
    TSelectableNode *fiction, *fantasy, *elves, *dwarves, *sf, *poetry;
    // Records every node handed to OnChangeSelection, in order; the tests count these to see how
    // many changes were reported.
    QList<QTreeWidgetItem *> events;
    Genres()
    {
        // Multi-select is switched on before any node exists; stateImageIndexFollowsState shows
        // that without it nodes carry no state index and no check state.
        tree.SetMultiSelect(true);
        fiction = tree.AddNode(nullptr, QStringLiteral("Fiction"));
        fantasy = tree.AddNode(fiction, QStringLiteral("Fantasy"));
        elves = tree.AddNode(fantasy, QStringLiteral("Elves"));
        dwarves = tree.AddNode(fantasy, QStringLiteral("Dwarves"));
        sf = tree.AddNode(fiction, QStringLiteral("SF"));
        poetry = tree.AddNode(nullptr, QStringLiteral("Poetry"));
        // The callback is installed after the nodes are added, so only changes made by a test end
        // up in events.
        tree.OnChangeSelection = [this](QTreeWidgetItem *n) { events << n; };
    }
    // States in tree order, e.g. "Fiction1 Fantasy2 ...".
    QString states()
    {
        QStringList out;
        // AllNodes yields depth-first tree order, so the string reads Fiction Fantasy Elves
        // Dwarves SF Poetry; a state of 0 means none, 1 partly and 2 fully selected.
        for (QTreeWidgetItem *n : AllNodes(&tree))
            out << n->text(0) + QString::number(tree.GetNodeSelection(n));
        return out.join(QLatin1Char(' '));
    }
    // Finds a node by its text; the static_cast relies on every node of this tree having been made
    // through TSelectableNode.
    TSelectableNode *byName(const QString &name) { return static_cast<TSelectableNode *>(treetest::node(tree, name)); }
};

} // namespace

class TestSelectable : public QObject {
    Q_OBJECT
private slots:
    void setSelection_data()
    {
        // Steps run in order; eventCount is the total for all steps, and each row shows one event
        // per call that changes something, not one per node changed.
        QTest::addColumn<QStringList>("steps"); // "Node=state"
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("eventCount");
        // Fantasy has one of its two leaves selected, so it gets 1, and Fiction gets 1 through
        // Fantasy.
        QTest::newRow("leaf: parent partly selected")
            << QStringList{"Elves=2"} << "Fiction1 Fantasy1 Elves2 Dwarves0 SF0 Poetry0" << 1;
        QTest::newRow("all leaves: parent fully selected")
            << QStringList{"Elves=2", "Dwarves=2"} << "Fiction1 Fantasy2 Elves2 Dwarves2 SF0 Poetry0" << 2;
        QTest::newRow("parent spreads to subtree")
            << QStringList{"Fiction=2"} << "Fiction2 Fantasy2 Elves2 Dwarves2 SF2 Poetry0" << 1;
        // Fiction=2 sets its whole subtree to 2; Fantasy=0 then clears Elves and Dwarves, and
        // Fiction falls to 1 because SF is still 2; two calls give two events.
        QTest::newRow("clearing a parent clears its subtree, grandparent follows")
            << QStringList{"Fiction=2", "Fantasy=0"} << "Fiction1 Fantasy0 Elves0 Dwarves0 SF2 Poetry0" << 2;
        QTest::newRow("state 1 on a leaf selects it fully")
            << QStringList{"SF=1"} << "Fiction1 Fantasy0 Elves0 Dwarves0 SF2 Poetry0" << 1;
        // Fantasy=1 leaves every node at 0 but still counts as one event.
        QTest::newRow("state 1 on a parent changes nothing below but raises the event")
            << QStringList{"Fantasy=1"} << "Fiction0 Fantasy0 Elves0 Dwarves0 SF0 Poetry0" << 1;
        // The second Poetry=2 repeats the current state, so the count stays at 1.
        QTest::newRow("same state again raises no event")
            << QStringList{"Poetry=2", "Poetry=2"} << "Fiction0 Fantasy0 Elves0 Dwarves0 SF0 Poetry2" << 1;
    }

    void setSelection()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        QFETCH(int, eventCount);
        Genres g;
        for (const QString &step : steps) {
            const QStringList parts = step.split(QLatin1Char('='));
            g.tree.SetNodeSelection(g.byName(parts[0]), parts[1].toInt());
        }
        QCOMPARE(g.states(), expected);
        QCOMPARE(g.events.size(), eventCount);
    }

    void stateImageIndexFollowsState()
    {
        Genres g;
        g.tree.SetNodeSelection(g.elves, 2);
        // StateIndex is the state plus one: Elves 2 gives 3, Fantasy 1 gives 2, untouched SF 0
        // gives 1.
        QCOMPARE(g.elves->StateIndex(), 3);
        QCOMPARE(g.fantasy->StateIndex(), 2);
        QCOMPARE(g.sf->StateIndex(), 1);
        QCOMPARE(g.elves->data(0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Turning multi-select off removes the state index (-1) and the check role from every
        // node, but keeps the states, so turning it back on gives Elves index 3 again.
        g.tree.SetMultiSelect(false);
        for (QTreeWidgetItem *n : AllNodes(&g.tree)) {
            QCOMPARE(static_cast<TSelectableNode *>(n)->StateIndex(), -1);
            QVERIFY(!n->data(0, Qt::CheckStateRole).isValid());
        }
        QCOMPARE(g.tree.GetNodeSelection(g.elves), 2); // the states stay
        g.tree.SetMultiSelect(true);
        QCOMPARE(g.elves->StateIndex(), 3);
    }

    // However nodes arrive, each one can be marked.
    void attachedNodesGetStateImages_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("subtree under a node") << "child";
        QTest::newRow("subtree at the top level") << "top";
        QTest::newRow("several subtrees at once") << "several";
        QTest::newRow("subtree taken and put back") << "move";
    }
    void attachedNodesGetStateImages()
    {
        QFETCH(QString, how);
        Genres g;
        // Built apart from the tree, then attached in one call.
        auto subtree = [](const QString &name) {
            // Four plain TSelectableNode objects linked to each other before any of them belongs
            // to the tree.
            auto *top = new TSelectableNode(QStringList{name});
            auto *mid = new TSelectableNode(QStringList{name + QStringLiteral(" 1")});
            top->addChild(mid);
            mid->addChild(new TSelectableNode(QStringList{name + QStringLiteral(" 1.1")}));
            top->addChild(new TSelectableNode(QStringList{name + QStringLiteral(" 2")}));
            return top;
        };
        if (how == QLatin1String("child")) {
            g.sf->addChild(subtree(QStringLiteral("Space")));
        } else if (how == QLatin1String("top")) {
            g.tree.addTopLevelItem(subtree(QStringLiteral("Drama")));
        } else if (how == QLatin1String("several")) {
            g.poetry->addChildren({subtree(QStringLiteral("Odes")), subtree(QStringLiteral("Sonnets"))});
        } else {
            // Taken out while the tree had no marks: it comes back without state images.
            g.tree.SetMultiSelect(false);
            g.fiction->removeChild(g.fantasy);
            g.tree.SetMultiSelect(true);
            g.poetry->addChild(g.fantasy);
        }
        // Every node, old or newly attached, must show state 0 as index 1 and Unchecked.
        for (QTreeWidgetItem *n : AllNodes(&g.tree)) {
            QCOMPARE(static_cast<TSelectableNode *>(n)->StateIndex(), 1);
            QCOMPARE(n->data(0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        }
    }

    void invertSwapsLeaves()
    {
        Genres g;
        g.tree.SetNodeSelection(g.elves, 2);
        g.tree.SetNodeSelection(g.sf, 2);
        // Only leaves flip (Elves 2 to 0, Dwarves 0 to 2, SF 2 to 0, Poetry 0 to 2); Fantasy and
        // Fiction are recomputed from their leaves and both end at 1.
        g.tree.InvertSelection();
        QCOMPARE(g.states(), QStringLiteral("Fiction1 Fantasy1 Elves0 Dwarves2 SF0 Poetry2"));
    }

    void selectAllAndClear()
    {
        Genres g;
        g.tree.SelectAll();
        QCOMPARE(g.states(), QStringLiteral("Fiction2 Fantasy2 Elves2 Dwarves2 SF2 Poetry2"));
        g.tree.UnSelectAll();
        QCOMPARE(g.states(), QStringLiteral("Fiction0 Fantasy0 Elves0 Dwarves0 SF0 Poetry0"));
    }

    void menuState_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<bool>("clearAll");
        // Nothing selected disables only UnSelectAll; Fiction and Poetry at 2 cover every node,
        // because Fiction spreads down, and disable only SelectAll.
        QTest::newRow("nothing selected") << QStringList{} << true << false;
        QTest::newRow("everything selected") << QStringList{"Fiction", "Poetry"} << false << true;
        QTest::newRow("some selected") << QStringList{"Elves"} << true << true;
    }

    void menuState()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, selectAll);
        QFETCH(bool, clearAll);
        Genres g;
        for (const QString &name : selected)
            g.tree.SetNodeSelection(g.byName(name), 2);
        // Called explicitly so the menu items reflect the states set above before they are read.
        g.tree.UpdateMenuState();
        QCOMPARE(g.tree.SelectAllMenuItem()->isEnabled(), selectAll);
        QCOMPARE(g.tree.UnSelectAllMenuItem()->isEnabled(), clearAll);
        // Invert stays enabled in all three rows.
        QVERIFY(g.tree.InvertSelectionMenuItem()->isEnabled());
    }

    void clickOnStateImageToggles()
    {
        Genres g;
        // The tree has to be shown, expanded and exposed before StateImageRect returns a non-empty
        // area and clicks reach the viewport.
        g.tree.resize(300, 300);
        g.tree.show();
        g.tree.expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(&g.tree));
        const QRect r = g.tree.StateImageRect(g.fantasy);
        QVERIFY(!r.isEmpty());
        // The first click on Fantasy's image raises it from 0 to 2, which spreads to both leaves
        // and leaves Fiction at 1; the second click clears them all back to 0.
        QTest::mouseClick(g.tree.viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(g.states(), QStringLiteral("Fiction1 Fantasy2 Elves2 Dwarves2 SF0 Poetry0"));
        QTest::mouseClick(g.tree.viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(g.states(), QStringLiteral("Fiction0 Fantasy0 Elves0 Dwarves0 SF0 Poetry0"));
        // A click on the text selects the node but not its state.
        QTest::mouseClick(g.tree.viewport(), Qt::LeftButton, {}, g.tree.visualItemRect(g.sf).center() + QPoint(20, 0));
        QCOMPARE(g.tree.GetNodeSelection(g.sf), 0);
    }
};

QTEST_MAIN(TestSelectable)
#include "test_selectable.moc"
