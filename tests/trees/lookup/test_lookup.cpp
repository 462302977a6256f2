// The drop-down lookup tree: placement at the screen edges, texts, choosing and cancelling.
#include "platform/core/UiService.h"
#include "tests/trees/TreeShape.h"
#include "tests/trees/dbtree/GenreDb.h"
#include "trees/LookupTree.h"

#include <QtTest>

using namespace trees;
using namespace treetest;

// Each test builds its own Fixture, so the database, the lookup and the counters start fresh; only
// the UI service lives on, and init replaces it.
class TestLookup : public QObject {
    Q_OBJECT
    platform::ScriptedUiService m_ui;

    // Binds one lookup to the genre tree: ID is the key, ParentID links a row to its parent, and
    // Name is both listed and shown.
    struct Fixture {
        GenreDb db;
        TLookUpTreeView lookup;
        QVariantList accepted; // key read in OnCloseUp on acceptance
        // Counts every close, accepted or cancelled, so one Return and one Escape give 2 while
        // accepted holds a single key.
        int closeUps = 0;
        Fixture()
        {
            db.standard();
            db.table->Open();
            lookup.SetListSource(&db.source);
            lookup.KeyField = QStringLiteral("ID");
            lookup.ParentField = QStringLiteral("ParentID");
            lookup.ListField = QStringLiteral("Name");
            lookup.DisplayField = QStringLiteral("Name");
            lookup.DBTree()->SetReadOnly(true);
            lookup.OnCloseUp = [this](QObject *, bool accept) {
                ++closeUps;
                if (!accept)
                    return;
                // The owner reads the choice while the tree still holds its nodes.
                TDBTreeNode *n = lookup.DBTree()->FindCurrentNode();
                // On failure QVERIFY returns only from this handler; the test is marked failed and
                // the caller carries on.
                QVERIFY(n && n->TreeNode);
                accepted << n->Key();
            };
        }
        // Drops the list first, because the tree holds no nodes until a drop-down fills it. It
        // then makes the key's node current without accepting it, so Return or Escape decides.
        void choose(int key)
        {
            lookup.DropDown();
            lookup.DBTree()->setCurrentItem(lookup.DBTree()->Nodes().TreeNodeOfKey(key));
        }
        void press(Qt::Key key) { QTest::keyClick(lookup.DBTree(), key); }
    };

private slots:
    void init()
    {
        m_ui = platform::ScriptedUiService();
        platform::setUi(&m_ui);
    }

    // placement uses a 1024x768 screen. The form opens 2 pixels left of the client, at the
    // client's QRect bottom, so (100,100,145,20) gives (98,119).
    void placement_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QSize>("form");
        QTest::addColumn<QPoint>("expected");
        const QSize form(145, 100);
        QTest::newRow("room below and right") << QRect(100, 100, 145, 20) << form << QPoint(98, 119);
        // Too far right: x is pulled in to 1024 - 145 - 2 = 877, which keeps a 2-pixel margin.
        QTest::newRow("right edge") << QRect(900, 100, 145, 20) << form << QPoint(1024 - 145 - 2, 119);
        // No room below, so the form goes above: 700 - 100 - 2 = 598.
        QTest::newRow("bottom edge") << QRect(100, 700, 145, 20) << form << QPoint(98, 700 - 100 - 2);
        QTest::newRow("bottom right corner") << QRect(950, 740, 70, 20) << form << QPoint(877, 638);
        QTest::newRow("left edge") << QRect(1, 100, 145, 20) << form << QPoint(0, 119);
        // Bottom 666 plus height 100 plus the 2-pixel margin is exactly 768, so the form stays
        // below. A client one pixel lower reaches 769 and flips above, to 648 - 100 - 2 = 546.
        QTest::newRow("exactly fits below") << QRect(100, 647, 145, 20) << form << QPoint(98, 666);
        QTest::newRow("one pixel short below") << QRect(100, 648, 145, 20) << form << QPoint(98, 546);
        // A form wider than the screen cannot keep the margin, so x clamps to 0.
        QTest::newRow("wider than the screen") << QRect(10, 10, 145, 20) << QSize(2000, 100) << QPoint(0, 29);
    }

    void placement()
    {
        QFETCH(QRect, client);
        QFETCH(QSize, form);
        QFETCH(QPoint, expected);
        QCOMPARE(DropDownPlacement(client, form, QSize(1024, 768)), expected);
    }

    // Empty names are skipped, so no doubled or trailing dot appears.
    void pathText_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two levels") << QStringList{"Fiction", "Fantasy"} << "Fiction.Fantasy";
        QTest::newRow("top level") << QStringList{"Fiction"} << "Fiction";
        QTest::newRow("empty middle") << QStringList{"Fiction", "", "Elves"} << "Fiction.Elves";
        QTest::newRow("empty leaf") << QStringList{"Fiction", ""} << "Fiction";
    }

    void pathText()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, expected);
        // The stack root owns every child added under it, so the items made with new are deleted
        // along with it.
        QTreeWidgetItem root(QStringList{path.first()});
        QTreeWidgetItem *n = &root;
        for (int i = 1; i < path.size(); ++i) {
            auto *c = new QTreeWidgetItem(QStringList{path[i]});
            n->addChild(c);
            n = c;
        }
        QCOMPARE(NodePathText(n, QStringLiteral(".")), expected);
    }

    void acceptShowsTextAndKeepsKey_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << int(tvtsShort) << "Fantasy";
        QTest::newRow("full") << int(tvtsFull) << "Fiction.Fantasy";
    }

    // Key 2 is Fantasy under Fiction. The short style shows only the node name; the full style
    // shows the whole path, joined with the dot divider.
    void acceptShowsTextAndKeepsKey()
    {
        QFETCH(int, style);
        QFETCH(QString, text);
        Fixture f;
        f.lookup.TextStyle = TTVTextStyle(style);
        f.choose(2);
        QVERIFY(f.lookup.DroppedDown());
        f.press(Qt::Key_Return);
        QVERIFY(!f.lookup.DroppedDown());
        QCOMPARE(f.lookup.Text(), text);
        QCOMPARE(f.lookup.KeyValue().toInt(), 2);
        QCOMPARE(f.accepted, QVariantList{2});
        // The tree is empty until the next drop-down, which selects the accepted node.
        QCOMPARE(f.lookup.DBTree()->topLevelItemCount(), 0);
        f.lookup.DropDown();
        QCOMPARE(f.lookup.DBTree()->currentItem(), f.lookup.DBTree()->Nodes().TreeNodeOfKey(2));
        // This close only shuts the list the test reopened; without acceptance, text and key stay.
        f.lookup.CloseUp(false);
    }

    // The second drop-down moves to key 4, but Escape cancels it. Text and key keep the first
    // choice; both closes are counted, and only one key is recorded.
    void escapeKeepsTextAndKey()
    {
        Fixture f;
        f.choose(2);
        f.press(Qt::Key_Return);
        f.choose(4);
        f.press(Qt::Key_Escape);
        QVERIFY(!f.lookup.DroppedDown());
        QCOMPARE(f.lookup.Text(), QStringLiteral("Fantasy"));
        QCOMPARE(f.lookup.KeyValue().toInt(), 2);
        QCOMPARE(f.closeUps, 2);
        QCOMPARE(f.accepted.size(), 1);
    }

    // With parents forbidden, making a node with children current is refused; the leaf stays
    // current, and LastChangeAllowed reports the refusal.
    void parentsCannotBeChosenWhenForbidden()
    {
        Fixture f;
        f.lookup.CanSelectParents = false;
        f.lookup.DropDown();
        TDBTreeView *tree = f.lookup.DBTree();
        tree->setCurrentItem(tree->Nodes().TreeNodeOfKey(3)); // a leaf
        tree->setCurrentItem(tree->Nodes().TreeNodeOfKey(1)); // has children: refused
        QVERIFY(!LastChangeAllowed());
        QCOMPARE(tree->currentItem(), tree->Nodes().TreeNodeOfKey(3));
        f.press(Qt::Key_Return);
        QCOMPARE(f.lookup.Text(), QStringLiteral("Elves"));
    }

    void clickWhileOpenClosesWithoutChange()
    {
        Fixture f;
        f.lookup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.lookup));
        QTest::mouseClick(&f.lookup, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(f.lookup.DroppedDown());
        f.lookup.DBTree()->setCurrentItem(f.lookup.DBTree()->Nodes().TreeNodeOfKey(4));
        // Nothing was ever accepted, so a cancelled close leaves an empty text and a null key.
        f.lookup.CloseUp(false);
        QVERIFY(!f.lookup.DroppedDown());
        QCOMPARE(f.lookup.Text(), QString());
        QVERIFY(f.lookup.KeyValue().isNull());
    }

    // A larger font makes the lookup taller while its width stays 145.
    void heightFollowsFont()
    {
        TLookUpTreeView lookup;
        const int before = lookup.height();
        QFont big = lookup.font();
        big.setPointSize(big.pointSize() * 3);
        lookup.setFont(big);
        QVERIFY(lookup.height() > before);
        QCOMPARE(lookup.width(), 145);
        QCOMPARE(lookup.DropDownRows, 7);
        QCOMPARE(lookup.DividedChar(), QLatin1Char('.'));
    }
};

QTEST_MAIN(TestLookup)
#include "test_lookup.moc"
