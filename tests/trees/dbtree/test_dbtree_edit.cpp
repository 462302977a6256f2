// What the data-aware tree writes into its dataset: deletions, new nodes, moves, copies, renames.
#include "platform/core/UiService.h"
#include "tests/trees/TreeShape.h"
#include "tests/trees/dbtree/GenreDb.h"
#include "trees/DBTreeView.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>
#include <vector>

using namespace trees;
using namespace treetest;

namespace {

// A GenreDb already bound to a tree; autoInc lets the database hand out keys, and standard=false
// leaves the table empty.
struct Bound {
    GenreDb db;
    TDBTreeView tree;
    explicit Bound(bool autoInc = false, bool standard = true) : db(autoInc)
    {
        if (standard)
            db.standard();
        db.table->Open();
        tree.KeyField = QStringLiteral("ID");
        tree.ParentField = QStringLiteral("ParentID");
        tree.ListField = QStringLiteral("Name");
        tree.SetDataSource(&db.source);
    }
    QTreeWidgetItem *node(int key) { return tree.Nodes().TreeNodeOfKey(key); }
};

} // namespace

class TestDBTreeEdit : public QObject {
    Q_OBJECT
    platform::ScriptedUiService m_ui;

private slots:
    void init()
    {
        // A fresh scripted service per test; unless a button is pushed first, questions are
        // answered with OK.
        m_ui = platform::ScriptedUiService();
        platform::setUi(&m_ui);
    }

    void deleteNodeWithTwoLevelsBelow()
    {
        Bound b;
        b.db.add(6, 3, QStringLiteral("High elves"));
        b.db.table->Refresh();
        b.tree.setCurrentItem(b.node(1));
        // Fiction, the three levels below it and SF are all deleted; the refresh that follows does
        // not bring any of them back.
        b.tree.DeleteSelected(); // the question is answered with OK
        QCOMPARE(m_ui.messages(), QStringList{QStringLiteral("Do you want to delete the item \"Fiction\"")});
        QCOMPARE(b.db.rows(), QStringLiteral("5:5:Poetry"));
        QCOMPARE(shape(b.tree), QStringLiteral("Poetry"));
        QCOMPARE(b.tree.Nodes().Count(), 1);
        b.db.table->Refresh();
        QCOMPARE(shape(b.tree), QStringLiteral("Poetry"));
    }

    void smartLoadedDeleteTakesUnloadedDescendants()
    {
        GenreDb db;
        db.standard();
        db.table->Open();
        TDBTreeView tree;
        tree.SetOptions(tree.Options() | trSmartRecordLoad);
        // doAllowDelete is set; Fantasy, Elves and SF have no nodes under smart loading, yet their
        // records are deleted with Fiction.
        tree.DeleteOptions = doAllowDelete;
        tree.KeyField = QStringLiteral("ID");
        tree.ParentField = QStringLiteral("ParentID");
        tree.ListField = QStringLiteral("Name");
        tree.SetDataSource(&db.source);
        QCOMPARE(shape(tree), QStringLiteral("Fiction,Poetry"));
        tree.setCurrentItem(tree.Nodes().TreeNodeOfKey(1));
        tree.DeleteSelected();
        QCOMPARE(db.rows(), QStringLiteral("5:5:Poetry"));
        QCOMPARE(shape(tree), QStringLiteral("Poetry"));
    }

    void cancelledLabelEditLeavesRecordAlone()
    {
        Bound b;
        QTreeWidgetItem *sf = b.node(4);
        b.tree.setCurrentItem(sf);
        QLineEdit editor;
        // Starting a label edit puts the dataset into edit state; cancelling returns it to browse
        // with the text unchanged.
        b.tree.LabelEditStarted(sf, &editor);
        QCOMPARE(b.db.table->State(), dsEdit);
        b.tree.LabelEditCancelled(sf);
        QCOMPARE(b.db.table->State(), dsBrowse);
        QCOMPARE(sf->text(0), QStringLiteral("SF"));
    }

    void cancelledDeleteKeepsRecords()
    {
        Bound b;
        b.tree.setCurrentItem(b.node(2));
        // The queued Cancel answers the delete question, so no record is removed.
        m_ui.pushButton(platform::BtnCancel);
        b.tree.DeleteSelected();
        QCOMPARE(b.db.count(), 5);
        QCOMPARE(shape(b.tree), QStringLiteral("Fiction(Fantasy(Elves),SF),Poetry"));
    }

    void failedDeleteRollsBackTheSubtree()
    {
        Bound b;
        // The database refuses to delete Fantasy (after Elves went).
        b.db.session->ExecSQL(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON \"Genre\" WHEN OLD.\"ID\"=2 "
                                             "BEGIN SELECT RAISE(ABORT, 'Fantasy is needed'); END"));
        b.tree.setCurrentItem(b.node(2));
        b.tree.DeleteOptions = doAllowDelete;
        // The trigger refuses Fantasy after Elves was deleted; the exception passes to the caller,
        // Elves' deletion is undone too (still 5 records), and the tree keeps both nodes.
        QVERIFY_THROWS_EXCEPTION(std::exception, b.tree.DeleteSelected());
        QCOMPARE(b.db.count(), 5);
        QCOMPARE(shape(b.tree), QStringLiteral("Fiction(Fantasy(Elves),SF),Poetry"));
    }

    void addNode_data()
    {
        QTest::addColumn<bool>("autoInc");
        QTest::addColumn<int>("parentKey"); // 0: top level
        QTest::addColumn<QString>("expectedRow");
        // The new key is the largest key plus one, 5 + 1 = 6; at the top level the record's parent
        // is its own key, giving 6:6.
        QTest::newRow("writable key, child") << false << 3 << "6:3:Drama";
        QTest::newRow("writable key, top level") << false << 0 << "6:6:Drama";
        QTest::newRow("autoincrement, child") << true << 3 << "6:3:Drama";
        QTest::newRow("autoincrement, top level") << true << 0 << "6:6:Drama";
    }

    void addNode()
    {
        QFETCH(bool, autoInc);
        QFETCH(int, parentKey);
        QFETCH(QString, expectedRow);
        Bound b(autoInc);
        if (autoInc) // the database never hands out a number twice
            QVERIFY(b.db.table->FieldByName(QStringLiteral("ID"))->ReadOnly);
        QTreeWidgetItem *n = b.tree.AddNode(parentKey ? b.node(parentKey) : nullptr, QStringLiteral("Drama"));
        // Stores the pending new node now instead of waiting for the event loop.
        b.tree.ProcessPending();
        QVERIFY(m_ui.requests.isEmpty());
        QVERIFY(b.db.rows().endsWith(expectedRow));
        QCOMPARE(b.tree.GetNodeKey(n).toInt(), 6);
        // The new node becomes current and the dataset sits on its record, key 6.
        QCOMPARE(b.tree.currentItem(), n);
        QCOMPARE(b.db.table->FieldByName(QStringLiteral("ID"))->AsInteger(), 6);
    }

    void addNodeOnEmptyTableStartsAtZero()
    {
        Bound b(false, false);
        b.tree.AddNode(nullptr, QStringLiteral("First"));
        // On an empty table the first key is 0, and at the top level its parent is 0 too.
        QTest::qWait(0); // the new node is stored from the event loop too
        QCoreApplication::processEvents();
        QCOMPARE(b.db.rows(), QStringLiteral("0:0:First"));
    }

    void newKeyIsTakenOverTheWholeTable()
    {
        Bound b;
        b.db.add(40, 40, QStringLiteral("Hidden"), QVariant(), false);
        b.db.table->Refresh();
        b.db.table->Filter = QStringLiteral("Literary = 1");
        b.db.table->Filtered = true;
        // The node list sees 5 as the largest key, but the new record gets 41, one above the
        // hidden record 40.
        QCOMPARE(b.tree.Nodes().MaxKey().toInt(), 5);
        b.tree.AddNode(b.node(1), QStringLiteral("Drama"));
        b.tree.ProcessPending();
        QVERIFY(m_ui.requests.isEmpty());
        QCOMPARE(b.db.value(QStringLiteral("SELECT \"ID\" FROM \"Genre\" WHERE \"Name\"='Drama'")).toInt(), 41);
    }

    // A new record the filter hides: the post leaves another record current, which must be
    // neither read for the new key nor written.
    void addNodeOnFilteredTable_data()
    {
        QTest::addColumn<bool>("autoInc");
        QTest::addColumn<int>("parentKey"); // 0: top level
        QTest::addColumn<int>("currentKey");
        QTest::addColumn<QString>("newRow");
        // currentKey is made current before the add; in every row Drama gets 41 because the hidden
        // record 40 counts, and the full rows string shows no other record changed.
        QTest::newRow("writable key, child") << false << 3 << 5 << "41:3:Drama";
        QTest::newRow("writable key, top level") << false << 0 << 5 << "41:41:Drama";
        QTest::newRow("autoincrement, child") << true << 3 << 5 << "41:3:Drama";
        QTest::newRow("autoincrement, top level") << true << 0 << 5 << "41:41:Drama";
        QTest::newRow("autoincrement, top level, first record current") << true << 0 << 1 << "41:41:Drama";
        QTest::newRow("autoincrement, child of the current record") << true << 4 << 4 << "41:4:Drama";
    }
    void addNodeOnFilteredTable()
    {
        QFETCH(bool, autoInc);
        QFETCH(int, parentKey);
        QFETCH(int, currentKey);
        QFETCH(QString, newRow);
        Bound b(autoInc);
        b.db.add(40, 40, QStringLiteral("Hidden"), QVariant(), false);
        b.db.table->Refresh();
        b.db.table->Filter = QStringLiteral("Literary = 1");
        b.db.table->Filtered = true;
        const QString before = b.db.rows();
        const QString shapeBefore = shape(b.tree);
        b.tree.setCurrentItem(b.node(currentKey));
        QTreeWidgetItem *n = b.tree.AddNode(parentKey ? b.node(parentKey) : nullptr, QStringLiteral("Drama"));
        b.tree.ProcessPending();
        QVERIFY2(m_ui.requests.isEmpty(), qPrintable(m_ui.messages().join(QLatin1Char('\n'))));
        // Every other record as it was, the new one complete.
        QCOMPARE(b.db.rows(), before + QLatin1Char(' ') + newRow);
        QCOMPARE(b.tree.GetNodeKey(n).toInt(), 41);
        QCOMPARE(n->text(0), QStringLiteral("Drama"));
        // The records shown keep their nodes; the hidden one leaves with the next refresh.
        b.db.table->Refresh();
        QCOMPARE(shape(b.tree), shapeBefore);
        for (int key : {1, 2, 3, 4, 5})
            QCOMPARE(b.tree.GetNodeKey(b.node(key)).toInt(), key);
        QCOMPARE(b.db.rows(), before + QLatin1Char(' ') + newRow);
    }

    void failedAppendRemovesTheNode()
    {
        Bound b;
        b.db.session->ExecSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"Genre\" WHEN NEW.\"Name\"='Bad' "
                                             "BEGIN SELECT RAISE(ABORT, 'no bad names'); END"));
        b.tree.AddNode(b.node(1), QStringLiteral("Bad"));
        // The trigger aborts the insert: one message carrying the database text, the node removed,
        // still 5 records, and the dataset back in browse state.
        b.tree.ProcessPending();
        QCOMPARE(m_ui.requests.size(), 1);
        QVERIFY(m_ui.requests[0].text.contains(QStringLiteral("no bad names")));
        QCOMPARE(shape(b.tree), QStringLiteral("Fiction(Fantasy(Elves),SF),Poetry"));
        QCOMPARE(b.db.count(), 5);
        QCOMPARE(b.db.table->State(), dsBrowse);
    }

    void moveWritesParent_data()
    {
        QTest::addColumn<int>("mode"); // -1: no end-drag handler
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("expectedRow");
        // With no handler, dropping SF on Fantasy makes it a child (parent 2); with naAdd on a
        // top-level node it becomes a top-level sibling, so its parent is its own key 4.
        QTest::newRow("under another node") << -1 << 2 << "4:2:SF";
        QTest::newRow("beside a top-level node") << int(naAdd) << 5 << "4:4:SF";
    }

    void moveWritesParent()
    {
        QFETCH(int, mode);
        QFETCH(int, target);
        QFETCH(QString, expectedRow);
        Bound b;
        if (mode >= 0)
            b.tree.OnEndDragTreeNode = [&](TTreeNode *, TTreeNode *, TNodeAttachMode &m) { m = TNodeAttachMode(mode); };
        QVERIFY(b.tree.DropNode(b.node(target), b.node(4), false));
        QVERIFY(b.db.rows().contains(expectedRow));
        // The moved-node marker is cleared once the drop is written.
        QVERIFY(!b.tree.MovedNode);
        QCOMPARE(b.db.count(), 5);
        // A rebuild from the data puts the node in the same place.
        QTreeWidgetItem *parentBefore = b.node(4)->parent();
        const QVariant parentKey = b.tree.GetNodeKey(parentBefore);
        b.tree.FullRebuild();
        QCOMPARE(b.node(4)->parent() == nullptr, parentBefore == nullptr);
        if (parentBefore)
            QCOMPARE(b.tree.GetNodeKey(b.node(4)->parent()), parentKey);
    }

    void moveByCodeWritesParent()
    {
        Bound b;
        QTreeWidgetItem *sf = b.node(4);
        // A move done with plain Qt calls is written once ProcessPending runs.
        b.node(1)->removeChild(sf);
        b.node(5)->addChild(sf);
        b.tree.ProcessPending();
        QVERIFY(b.db.rows().contains(QStringLiteral("4:5:SF")));
    }

    // Several nodes added or moved by code before the event loop runs: each is stored, in order.
    void severalPendingNodes_data()
    {
        QTest::addColumn<bool>("autoInc");
        QTest::addColumn<QString>("steps"); // "add <parent key, 0 top> <text>" or "move <key> <new parent key>"
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("shape");
        const QString std5 = QStringLiteral("1:1:Fiction 2:1:Fantasy 3:2:Elves 4:1:SF 5:5:Poetry");
        // Adds take keys in call order: Drama 6, Opera 7, and Opera at the top level gets parent
        // 7.
        QTest::newRow("two adds") << false << "add 3 Drama;add 0 Opera" << std5 + " 6:3:Drama 7:7:Opera"
                                  << "Fiction(Fantasy(Elves(Drama)),SF),Poetry,Opera";
        QTest::newRow("two adds, autoincrement") << true << "add 3 Drama;add 0 Opera" << std5 + " 6:3:Drama 7:7:Opera"
                                                 << "Fiction(Fantasy(Elves(Drama)),SF),Poetry,Opera";
        QTest::newRow("three adds under one parent") << false << "add 5 A;add 5 B;add 5 C"
                                                     << std5 + " 6:5:A 7:5:B 8:5:C" << "Fiction(Fantasy(Elves),SF),Poetry(A,B,C)";
        QTest::newRow("two moves") << false << "move 4 5;move 3 5"
                                   << "1:1:Fiction 2:1:Fantasy 3:5:Elves 4:5:SF 5:5:Poetry"
                                   << "Fiction(Fantasy),Poetry(Elves,SF)";
        // A node moved twice ends with only its last parent, 2, in the table.
        QTest::newRow("one node moved twice") << false << "move 4 5;move 4 2"
                                              << "1:1:Fiction 2:1:Fantasy 3:2:Elves 4:2:SF 5:5:Poetry"
                                              << "Fiction(Fantasy(Elves,SF)),Poetry";
        // Drama gets key 6 under Poetry; SF then moves in after it, so Poetry shows Drama before
        // SF.
        QTest::newRow("add, then move") << true << "add 5 Drama;move 4 5" << "1:1:Fiction 2:1:Fantasy 3:2:Elves 4:5:SF 5:5:Poetry 6:5:Drama"
                                        << "Fiction(Fantasy(Elves)),Poetry(Drama,SF)";
    }
    void severalPendingNodes()
    {
        QFETCH(bool, autoInc);
        QFETCH(QString, steps);
        QFETCH(QString, rows);
        QFETCH(QString, shape);
        Bound b(autoInc);
        QList<QTreeWidgetItem *> added;
        for (const QString &step : steps.split(QLatin1Char(';'))) {
            const QStringList w = step.split(QLatin1Char(' '));
            QTreeWidgetItem *parent = b.node(w[1].toInt());
            if (w[0] == QLatin1String("add")) {
                added << b.tree.AddNode(w[1].toInt() ? parent : nullptr, w[2]);
            } else {
                QTreeWidgetItem *n = b.node(w[1].toInt());
                QTreeWidgetItem *to = b.node(w[2].toInt());
                n->parent()->removeChild(n);
                to->addChild(n);
            }
        }
        // Nothing is stored until the event loop runs the pending work.
        QTest::qWait(0); // stored from the event loop
        QCoreApplication::processEvents();
        QVERIFY2(m_ui.requests.isEmpty(), qPrintable(m_ui.messages().join(QLatin1Char('\n'))));
        QCOMPARE(b.db.rows(), rows);
        for (QTreeWidgetItem *n : std::as_const(added))
            QVERIFY(!KeyIsNull(b.tree.GetNodeKey(n)));
        // The rebuild reads only the table, so a matching shape shows every add and move was
        // written.
        b.tree.FullRebuild(); // nothing snaps back
        QCOMPARE(treetest::shape(b.tree), shape);
    }

    void dragCopy_data()
    {
        QTest::addColumn<int>("step"); // OnCreateNewKeyValue adds this; 0: not assigned
        QTest::addColumn<bool>("carry"); // trSmartRecordCopy
        QTest::addColumn<QString>("expected");
        // Copying Fantasy with Elves and Dragons: the largest key is 6, so the copies get 7, 8 and
        // 9, and the children's parent is 7.
        QTest::newRow("max + 1") << 0 << true << "7:5:Fantasy 8:7:Elves 9:7:Dragons";
        // The event receives the last key handed out, starting from the maximum 6, and its result
        // is used: 6 becomes 16, 16 becomes 26, 26 becomes 36.
        QTest::newRow("event adds 10") << 10 << true << "16:5:Fantasy 26:16:Elves 36:16:Dragons";
        QTest::newRow("without field copy") << 0 << false << "7:5:Fantasy 8:7:Elves 9:7:Dragons";
    }

    void dragCopy()
    {
        QFETCH(int, step);
        QFETCH(bool, carry);
        QFETCH(QString, expected);
        Bound b;
        b.db.add(6, 2, QStringLiteral("Dragons"));
        // The explicit length keeps the bytes after the embedded zero, which a plain C string
        // would cut off.
        const QByteArray picture("\xff\xd8\xff\xe0 not really a jpeg \x00\x01\x02", 25);
        b.db.session->ExecSQL(QStringLiteral("UPDATE \"Genre\" SET \"Note\"=?, \"Pic\"=?, \"Code\"='FA' WHERE \"ID\"=2"),
                              {QStringLiteral("Long note\nwith lines"), picture});
        b.db.table->Refresh();
        // Without trSmartRecordCopy, Note, Pic and Code stay empty in the copy; with it they match
        // Fantasy's record.
        if (!carry)
            b.tree.SetOptions(b.tree.Options() & ~trSmartRecordCopy);
        QVariantList received;
        if (step)
            b.tree.OnCreateNewKeyValue = [&](QObject *sender, QVariant &key) {
                QVERIFY(sender == nullptr);
                received << key;
                key = key.toInt() + step;
            };
        QTreeWidgetItem *copy = b.tree.DropNode(b.node(5), b.node(2), true);
        QVERIFY(copy);
        QVERIFY(m_ui.requests.isEmpty());
        QCOMPARE(shape(b.tree), QStringLiteral("Fiction(Fantasy(Elves,Dragons),SF),Poetry(Fantasy(Elves,Dragons))"));
        QVERIFY2(b.db.rows().endsWith(expected), qPrintable(b.db.rows()));
        if (step)
            QCOMPARE(received, (QVariantList{6, 16, 26}));
        const int newKey = b.tree.GetNodeKey(copy).toInt();
        QCOMPARE(b.db.value(QStringLiteral("SELECT \"Note\" FROM \"Genre\" WHERE \"ID\"=?"), {newKey}).toString(),
                 carry ? QStringLiteral("Long note\nwith lines") : QString());
        QCOMPARE(b.db.value(QStringLiteral("SELECT \"Pic\" FROM \"Genre\" WHERE \"ID\"=?"), {newKey}).toByteArray(),
                 carry ? picture : QByteArray());
        QCOMPARE(b.db.value(QStringLiteral("SELECT \"Code\" FROM \"Genre\" WHERE \"ID\"=?"), {newKey}).toString(),
                 carry ? QStringLiteral("FA") : QString());
        // The copy is a normal part of the tree afterwards.
        b.tree.FullRebuild();
        QCOMPARE(shape(b.tree), QStringLiteral("Fiction(Fantasy(Elves,Dragons),SF),Poetry(Fantasy(Elves,Dragons))"));
    }

    void dragCopyWithAutoIncrementKeys()
    {
        Bound b(true);
        QTreeWidgetItem *copy = b.tree.DropNode(b.node(5), b.node(2), true);
        QVERIFY(copy);
        QVERIFY(m_ui.requests.isEmpty());
        // The database hands out 6 and 7 to the copies of Fantasy and Elves, and Elves' copy
        // points to 6.
        QCOMPARE(b.db.rows(), QStringLiteral("1:1:Fiction 2:1:Fantasy 3:2:Elves 4:1:SF 5:5:Poetry 6:5:Fantasy 7:6:Elves"));
        QCOMPARE(b.tree.GetNodeKey(copy).toInt(), 6);
    }

    void moveBetweenTrees()
    {
        // The target table is empty except for Inbox 100, so the moved records get 101 and 102.
        Bound from, to(false, false);
        to.db.add(100, 100, QStringLiteral("Inbox"));
        to.db.table->Refresh();
        const QByteArray picture("picture bytes");
        from.db.session->ExecSQL(QStringLiteral("UPDATE \"Genre\" SET \"Pic\"=? WHERE \"ID\"=3"), {picture});
        from.db.table->Refresh();
        QVERIFY(from.db.table->Locate(QStringLiteral("ID"), 4));
        QVERIFY(to.tree.DropNode(to.node(100), from.node(2), false));
        QVERIFY(m_ui.requests.isEmpty());
        QCOMPARE(to.db.rows(), QStringLiteral("100:100:Inbox 101:100:Fantasy 102:101:Elves"));
        // Elves' picture is carried into its new record in the other table.
        QCOMPARE(to.db.value(QStringLiteral("SELECT \"Pic\" FROM \"Genre\" WHERE \"ID\"=102")).toByteArray(), picture);
        // Moved: gone from the source, whose dataset returned to its record.
        QCOMPARE(from.db.rows(), QStringLiteral("1:1:Fiction 4:1:SF 5:5:Poetry"));
        QCOMPARE(shape(from.tree), QStringLiteral("Fiction(SF),Poetry"));
    }

    void labelEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expectedRow");
        QTest::newRow("changed text is posted") << "Science fiction" << "4:1:Science fiction";
        QTest::newRow("same text changes nothing") << "SF" << "4:1:SF";
        // The field is VARCHAR(40) and the length counts characters, so 40 Cyrillic letters fit;
        // 41 throw, the record and text stay SF, and the dataset still returns to browse.
        QTest::newRow("as long as the field") << QString(40, QChar(u'Ж')) << "4:1:" + QString(40, QChar(u'Ж'));
        // Longer than the field: refused whole, the entry keeps its name.
        QTest::newRow("longer than the field") << QString(41, QChar(u'Ж')) << "4:1:SF";
    }

    void labelEdit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expectedRow);
        Bound b;
        QTreeWidgetItem *sf = b.node(4);
        b.tree.setCurrentItem(sf);
        QLineEdit editor;
        b.tree.LabelEditStarted(sf, &editor);
        QCOMPARE(editor.text(), QStringLiteral("SF"));
        // The box takes whatever is typed or pasted; a name too long is refused when it ends.
        QCOMPARE(editor.maxLength(), QLineEdit().maxLength());
        QVERIFY(!editor.isReadOnly());
        QCOMPARE(b.db.table->State(), dsEdit);
        const bool refused = typed.size() > 40;
        if (refused)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, b.tree.LabelEditFinished(sf, typed));
        else
            b.tree.LabelEditFinished(sf, typed);
        QCOMPARE(b.db.table->State(), dsBrowse);
        QVERIFY(b.db.rows().contains(expectedRow));
        QCOMPARE(sf->text(0), refused ? QStringLiteral("SF") : typed);
    }

    void labelEditOnReadOnlyFieldRefusesTyping()
    {
        Bound b;
        b.db.table->FieldByName(QStringLiteral("Name"))->ReadOnly = true;
        QTreeWidgetItem *sf = b.node(4);
        b.tree.setCurrentItem(sf);
        QLineEdit editor;
        // A read-only Name field makes the editor read-only and leaves the dataset in browse; the
        // finished text is ignored.
        b.tree.LabelEditStarted(sf, &editor);
        QVERIFY(editor.isReadOnly());
        QCOMPARE(b.db.table->State(), dsBrowse);
        b.tree.LabelEditFinished(sf, QStringLiteral("Other"));
        QCOMPARE(sf->text(0), QStringLiteral("SF"));
        QVERIFY(b.db.rows().contains(QStringLiteral("4:1:SF")));
    }

    void labelEditThroughTheView()
    {
        Bound b;
        b.tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.tree));
        QTreeWidgetItem *sf = b.node(4);
        b.tree.setCurrentItem(sf);
        // A real edit through the view: Return commits it, and QTRY waits until the editor has
        // closed.
        b.tree.editItem(sf);
        auto *editor = b.tree.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("Sci-fi"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!b.tree.IsEditingLabel());
        QVERIFY(b.db.rows().contains(QStringLiteral("4:1:Sci-fi")));
        QCOMPARE(b.db.table->State(), dsBrowse);
    }

    // Nodes that leave through plain Qt calls: a deleted one takes its records (and its
    // subtree's) with it, a taken one or a cleared tree only loses its nodes; either way the
    // node list follows and the next refresh or add works on what is really there.
    void nodesRemovedByPlainQtCalls_data()
    {
        QTest::addColumn<bool>("smart");
        // "delete <key>", "take <key>" (from its parent or the top level), "clear", "refresh",
        // "add <parent key, 0 top> <text>", "events"
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("shape");
        const QString all = QStringLiteral("1:1:Fiction 2:1:Fantasy 3:2:Elves 4:1:SF 5:5:Poetry");
        QTest::newRow("delete a subtree") << false << "delete 2;refresh"
                                          << "1:1:Fiction 4:1:SF 5:5:Poetry" << "Fiction(SF),Poetry";
        // Deleting Fiction removes records 1 to 4; Opera then gets 6 and, at the top level, parent
        // 6.
        QTest::newRow("delete a top node, then add") << false << "delete 1;add 0 Opera;events;refresh"
                                                     << "5:5:Poetry 6:6:Opera" << "Poetry,Opera";
        QTest::newRow("delete a leaf, then add under its parent") << false << "delete 3;add 2 Dwarves;events;refresh"
                                                                  << "1:1:Fiction 2:1:Fantasy 4:1:SF 5:5:Poetry 6:2:Dwarves"
                                                                  << "Fiction(Fantasy(Dwarves),SF),Poetry";
        QTest::newRow("delete with unloaded children") << true << "delete 1;refresh" << "5:5:Poetry" << "Poetry";
        // Taking a node removes only the node; the refresh puts Fantasy(Elves) back under Fiction,
        // after SF.
        QTest::newRow("take a subtree") << false << "take 2;events;refresh" << all << "Fiction(SF,Fantasy(Elves)),Poetry";
        QTest::newRow("take a top node, refresh at once") << false << "take 5;refresh" << all
                                                          << "Fiction(Fantasy(Elves),SF),Poetry";
        QTest::newRow("take, then add") << false << "take 4;events;add 1 Drama;events;refresh"
                                        << all + " 6:1:Drama" << "Fiction(Fantasy(Elves),Drama,SF),Poetry";
        QTest::newRow("clear, then refresh") << false << "clear;refresh" << all << "Fiction(Fantasy(Elves),SF),Poetry";
        // After clear the records remain; Opera is added as 6, and after the refresh it comes
        // first.
        QTest::newRow("clear, then add") << false << "clear;add 0 Opera;events;refresh" << all + " 6:6:Opera"
                                         << "Opera,Fiction(Fantasy(Elves),SF),Poetry";
        QTest::newRow("clear a smart tree") << true << "clear;refresh" << all << "Fiction,Poetry";
    }
    void nodesRemovedByPlainQtCalls()
    {
        QFETCH(bool, smart);
        QFETCH(QString, steps);
        QFETCH(QString, rows);
        QFETCH(QString, shape);
        Bound b;
        if (smart) {
            b.tree.SetOptions(b.tree.Options() | trSmartRecordLoad);
            b.tree.SetRootValue(QString()); // rebuilt with smart loading
        }
        // Taken items are owned here so they outlive the checks and are deleted only at the end.
        std::vector<std::unique_ptr<QTreeWidgetItem>> taken;
        for (const QString &step : steps.split(QLatin1Char(';'))) {
            const QStringList w = step.split(QLatin1Char(' '));
            if (w[0] == QLatin1String("delete")) {
                // Deleting the item removes it from the tree and, as the rows show, deletes its
                // records and those of its subtree.
                delete b.node(w[1].toInt());
            } else if (w[0] == QLatin1String("take")) {
                QTreeWidgetItem *n = b.node(w[1].toInt());
                if (QTreeWidgetItem *p = n->parent())
                    taken.emplace_back(p->takeChild(p->indexOfChild(n)));
                else
                    taken.emplace_back(b.tree.takeTopLevelItem(b.tree.indexOfTopLevelItem(n)));
            } else if (w[0] == QLatin1String("clear")) {
                b.tree.clear();
            } else if (w[0] == QLatin1String("refresh")) {
                b.db.table->Refresh();
                // The dataset is refreshed first, then the tree is brought in line with it.
                b.tree.RefreshTree();
            } else if (w[0] == QLatin1String("add")) {
                b.tree.AddNode(w[1].toInt() ? b.node(w[1].toInt()) : nullptr, w[2]);
            } else {
                QTest::qWait(0);
                QCoreApplication::processEvents();
            }
            // Every entry of the node list stands for a node of this tree.
            for (int i = 0; i < b.tree.Nodes().Count(); ++i) {
                const QTreeWidgetItem *n = b.tree.Nodes().Items(i)->TreeNode;
                QVERIFY2(!n || n->treeWidget() == &b.tree, qPrintable(step));
            }
        }
        QVERIFY2(m_ui.requests.isEmpty(), qPrintable(m_ui.messages().join(QLatin1Char('\n'))));
        QCOMPARE(b.db.rows(), rows);
        QCOMPARE(treetest::shape(b.tree), shape);
        taken.clear(); // deleting what was taken touches neither the tree nor the table
        // Rebuilding after the taken items were deleted leaves the table rows as they were.
        b.tree.FullRebuild();
        QCOMPARE(b.db.rows(), rows);
    }

    void textSetByCodeIsWritten()
    {
        Bound b;
        b.tree.setCurrentItem(b.node(5));
        // Text set by code is written at once, without ProcessPending, and the dataset stays on
        // record 5.
        b.node(3)->setText(0, QStringLiteral("Wood elves"));
        QVERIFY(b.db.rows().contains(QStringLiteral("3:2:Wood elves")));
        // The dataset stays on the record it was on.
        QCOMPARE(b.db.table->FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
        // Not on a read-only tree.
        b.tree.SetReadOnly(true);
        b.node(3)->setText(0, QStringLiteral("Sea elves"));
        QVERIFY(b.db.rows().contains(QStringLiteral("3:2:Wood elves")));
    }
};

QTEST_MAIN(TestDBTreeEdit)
#include "test_dbtree_edit.moc"
