// Building the data-aware tree and following the dataset.
#include "platform/core/UiService.h"
#include "tests/trees/TreeShape.h"
#include "tests/trees/dbtree/GenreDb.h"
#include "trees/DBTreeView.h"

#include <QtTest>

using namespace trees;
using namespace treetest;

class TestDBTree : public QObject {
    Q_OBJECT
    platform::ScriptedUiService m_ui;

    // Field names have to be set before SetDataSource; missingFieldIsAnError shows the fields are
    // checked at that call.
    static void bind(TDBTreeView &t, GenreDb &db)
    {
        t.KeyField = QStringLiteral("ID");
        t.ParentField = QStringLiteral("ParentID");
        t.ListField = QStringLiteral("Name");
        t.SetDataSource(&db.source);
    }

private slots:
    void init()
    {
        // A fresh scripted service for each test, so the requests and messages of earlier tests do
        // not show up in later checks.
        m_ui = platform::ScriptedUiService();
        platform::setUi(&m_ui);
    }

    void findKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("index");
        // Keys are kept sorted as 1,3,5,7; a key that is missing reports the slot of the first
        // larger key (4 gives 2, the slot of 5; 8 gives 4, past the end), except a key below the
        // first, which gives -1, not 0.
        QTest::newRow("4 between") << 4 << false << 2;
        QTest::newRow("6 between") << 6 << false << 3;
        QTest::newRow("8 above the last") << 8 << false << 4;
        QTest::newRow("0 below the first") << 0 << false << -1;
        QTest::newRow("1 first") << 1 << true << 0;
        QTest::newRow("5 found") << 5 << true << 2;
        QTest::newRow("7 last") << 7 << true << 3;
    }

    void findKey()
    {
        QFETCH(int, key);
        QFETCH(bool, found);
        QFETCH(int, index);
        TDBTreeNodes nodes;
        // Added out of order; the loop at the end of the test checks that Add keeps them
        // ascending.
        for (int k : {5, 1, 7, 3})
            nodes.Add(k, QVariant());
        // Preset to -99 so the check shows that FindKey always writes the index.
        int at = -99;
        QCOMPARE(nodes.FindKey(key, at), found);
        QCOMPARE(at, index);
        QCOMPARE(nodes.MaxKey().toInt(), 7);
        // A new key goes where FindKey says (a key below the first goes to 0).
        if (!found) {
            TDBTreeNode *n = nodes.Add(key, QVariant());
            // A new key lands at the slot FindKey reported, clamped to 0: key 0 reported -1 and
            // goes to position 0.
            QCOMPARE(n->Position(), std::max(index, 0));
            for (int i = 1; i < nodes.Count(); ++i)
                QVERIFY(KeyGreater(nodes.Items(i)->Key(), nodes.Items(i - 1)->Key()));
        }
    }

    void emptyListAndNullKeys()
    {
        TDBTreeNodes nodes;
        // On an empty list MaxKey is null, FindKey reports -1, and Items(0) returns nullptr;
        // GetNodeKey gives null both for nullptr and for an item the list does not hold.
        QVERIFY(KeyIsNull(nodes.MaxKey()));
        int at = 0;
        QVERIFY(!nodes.FindKey(QVariant(), at));
        QCOMPARE(at, -1);
        QVERIFY(KeyIsNull(nodes.GetNodeKey(nullptr)));
        QTreeWidgetItem stray;
        QVERIFY(KeyIsNull(nodes.GetNodeKey(&stray)));
        QVERIFY(nodes.Items(0) == nullptr);
    }

    void keyComparisons()
    {
        // Keys compare across types (int with qint64, "2" with 2); a failed conversion such as "x"
        // against 2 is false for both equality and ordering, and two nulls are never equal.
        QVERIFY(KeyEquals(1, QVariant(qint64(1))));
        QVERIFY(KeyEquals(QStringLiteral("2"), 2));
        QVERIFY(!KeyEquals(QStringLiteral("x"), 2)); // an error counts as not equal
        QVERIFY(!KeyGreater(QStringLiteral("x"), 2));
        QVERIFY(!KeyEquals(QVariant(), QVariant()));
        QVERIFY(KeyGreater(10, 9));
        QVERIFY(KeyGreater(QStringLiteral("b"), QStringLiteral("a")));
    }

    void buildsTheTree_data()
    {
        // Each record is id:parent:name; a parent equal to the record's own id marks a top-level
        // record.
        QTest::addColumn<QString>("records"); // id:parent:name;...  ("-" parent: Null)
        QTest::addColumn<QString>("expected");
        QTest::newRow("parents first") << "1:1:Fiction;2:1:Fantasy;3:2:Elves;4:4:Poetry" << "Fiction(Fantasy(Elves)),Poetry";
        // Children listed before their parents still end up nested once all records are read.
        QTest::newRow("children before parents") << "1:3:Elves;2:2:Fiction;3:2:Fantasy" << "Fiction(Fantasy(Elves))";
        // A parent key with no record puts the child at the top level.
        QTest::newRow("parent names no record") << "1:99:Orphan;2:2:Fiction" << "Orphan,Fiction";
        QTest::newRow("null parent") << "1:-:Top;2:1:Child" << "Top(Child)";
        // In both cycles A, the first record, ends up on top and the others hang below it as
        // shown.
        QTest::newRow("parent cycle") << "1:2:A;2:1:B;3:1:C" << "A(B,C)";
        QTest::newRow("three-record cycle") << "1:3:A;2:1:B;3:2:C" << "A(B(C))";
    }

    void buildsTheTree()
    {
        QFETCH(QString, records);
        QFETCH(QString, expected);
        GenreDb db;
        for (const QString &r : records.split(QLatin1Char(';'))) {
            const QStringList p = r.split(QLatin1Char(':'));
            db.add(p[0].toInt(), p[1] == QLatin1String("-") ? QVariant() : QVariant(p[1].toInt()), p[2]);
        }
        db.table->Open();
        TDBTreeView t;
        bind(t, db);
        QCOMPARE(shape(t), expected);
        // One node per record: the number of ';' separators plus one.
        QCOMPARE(t.Nodes().Count(), records.count(QLatin1Char(';')) + 1);
    }

    void nullKeyGetsNoNode()
    {
        GenreDb db;
        db.session->ExecSQL(QStringLiteral("CREATE TABLE \"Loose\" (\"ID\" INTEGER, \"ParentID\" INTEGER, \"Name\" VARCHAR(20))"));
        db.session->ExecSQL(QStringLiteral("INSERT INTO \"Loose\" VALUES (NULL, NULL, 'Nobody'), (1, 1, 'One')"));
        TTable loose(db.session.get());
        loose.TableName = QStringLiteral("Loose");
        TDataSource src;
        src.SetDataSet(&loose);
        loose.Open();
        TDBTreeView t;
        t.KeyField = QStringLiteral("ID");
        t.ParentField = QStringLiteral("ParentID");
        t.ListField = QStringLiteral("Name");
        t.SetDataSource(&src);
        // The record with a null ID gets no node, so only One is shown.
        QCOMPARE(shape(t), QStringLiteral("One"));
    }

    void missingFieldIsAnError()
    {
        GenreDb db;
        db.standard();
        db.table->Open();
        TDBTreeView t;
        t.KeyField = QStringLiteral("ID");
        t.ParentField = QStringLiteral("ParentID");
        t.ListField = QStringLiteral("Nope");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.SetDataSource(&db.source));
    }

    void filterRebuildsOtherChangesApplyOneByOne()
    {
        GenreDb db;
        db.standard();
        db.table->Open();
        TDBTreeView t;
        int added = 0;
        // Counts nodes created through the tree's add hook; the initial build of five records
        // raises it five times, with a null sender.
        t.OnAddNewItem = [&](QObject *sender, TDBTreeNode *&) {
            QVERIFY(sender == nullptr);
            ++added;
        };
        bind(t, db);
        QCOMPARE(added, 5);
        QTreeWidgetItem *fiction = t.Nodes().TreeNodeOfKey(1);

        // A record added elsewhere gains its node; the others keep theirs.
        added = 0;
        db.add(6, 2, QStringLiteral("Dragons"));
        // After the refresh only Dragons gets a new node (added is 1), and Fiction keeps the same
        // item pointer.
        db.table->Refresh();
        QCOMPARE(shape(t), QStringLiteral("Fiction(Fantasy(Elves,Dragons),SF),Poetry"));
        QCOMPARE(added, 1);
        QCOMPARE(t.Nodes().TreeNodeOfKey(1), fiction);

        // Changed text and parent are applied.
        db.session->ExecSQL(QStringLiteral("UPDATE \"Genre\" SET \"Name\"='Science fiction', \"ParentID\"=5 WHERE \"ID\"=4"));
        db.table->Refresh();
        // Renaming SF and moving it under Poetry creates no node; added stays at 1.
        QCOMPARE(shape(t), QStringLiteral("Fiction(Fantasy(Elves,Dragons)),Poetry(Science fiction)"));
        QCOMPARE(added, 1);

        // A filter change rebuilds from scratch.
        db.table->Filter = QStringLiteral("ID <> 3");
        added = 0;
        db.table->Filtered = true;
        QCOMPARE(shape(t), QStringLiteral("Fiction(Fantasy(Dragons)),Poetry(Science fiction)"));
        QCOMPARE(added, 5);
    }

    void vanishedRecordTakesOnlyItsNode()
    {
        GenreDb db;
        db.standard();
        db.table->Open();
        TDBTreeView t;
        bind(t, db);
        db.session->ExecSQL(QStringLiteral("DELETE FROM \"Genre\" WHERE \"ID\"=2"));
        db.table->Refresh();
        // Elves' record survives and shows at the top level.
        QCOMPARE(shape(t), QStringLiteral("Fiction(SF),Poetry,Elves"));
        QCOMPARE(db.rows(), QStringLiteral("1:1:Fiction 3:2:Elves 4:1:SF 5:5:Poetry"));
        QVERIFY(m_ui.requests.isEmpty());
    }

    void displayFields_data()
    {
        QTest::addColumn<QString>("displayField");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        // DisplayField lists fields separated by ';', and their values are joined with
        // SeparatedSt; an empty DisplayField falls back to ListField.
        QTest::newRow("one field") << "Name" << " - " << "Fiction";
        QTest::newRow("two fields") << "Name;Code" << " - " << "Fiction - F";
        QTest::newRow("other separator") << "Code;Name" << " / " << "F / Fiction";
        QTest::newRow("none: list field") << "" << " - " << "Fiction";
    }

    void displayFields()
    {
        QFETCH(QString, displayField);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        GenreDb db;
        db.add(1, 1, QStringLiteral("Fiction"));
        db.session->ExecSQL(QStringLiteral("UPDATE \"Genre\" SET \"Code\"='F'"));
        db.table->Open();
        TDBTreeView t;
        t.SeparatedSt = separator;
        t.DisplayField = displayField;
        bind(t, db);
        QCOMPARE(shape(t), expected);
        // Installed after bind, so it only takes effect on the FullRebuild below; the sender is
        // the tree itself.
        t.OnSetDisplayItemText = [&](QObject *sender, QString &text) {
            QCOMPARE(sender, &t);
            text += QLatin1Char('!');
        };
        t.FullRebuild();
        QCOMPARE(shape(t), expected + QLatin1Char('!'));
    }

    void imageAndStateIndex_data()
    {
        QTest::addColumn<QString>("imageField");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        // The same field feeds both image and state index: an integer value is used as is, while a
        // null value or a string column (Code, even with "7") gives -1.
        QTest::newRow("value") << "Img" << QVariant(4) << 4;
        QTest::newRow("null") << "Img" << QVariant() << -1;
        QTest::newRow("string field ignored") << "Code" << QVariant(QStringLiteral("7")) << -1;
        QTest::newRow("integer state field") << "St" << QVariant(2) << 2;
    }

    void imageAndStateIndex()
    {
        QFETCH(QString, imageField);
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        GenreDb db;
        db.add(1, 1, QStringLiteral("Fiction"));
        db.session->ExecSQL(QStringLiteral("UPDATE \"Genre\" SET \"%1\"=?").arg(imageField), {value});
        db.table->Open();
        TDBTreeView t;
        t.ImageIndexField = imageField;
        t.StateIndexField = imageField;
        bind(t, db);
        QTreeWidgetItem *n = t.Nodes().TreeNodeOfKey(1);
        QCOMPARE(NodeImageIndex(n), expected);
        QCOMPARE(NodeStateIndex(n), expected);
    }

    void editingTheRecordUpdatesItsNode()
    {
        GenreDb db;
        db.standard();
        db.table->Open();
        TDBTreeView t;
        t.ImageIndexField = QStringLiteral("Img");
        bind(t, db);
        QVERIFY(db.table->Locate(QStringLiteral("ID"), 4));
        db.table->Edit();
        db.table->FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("Sci-fi");
        db.table->FieldByName(QStringLiteral("Img"))->AsInteger = 2;
        // All three fields change while the record is still in edit state; the checks below show
        // the node already moved and renamed before Post.
        db.table->FieldByName(QStringLiteral("ParentID"))->AsInteger = 5;
        // The node follows while the record is still being edited.
        QCOMPARE(shape(t), QStringLiteral("Fiction(Fantasy(Elves)),Poetry(Sci-fi)"));
        QCOMPARE(NodeImageIndex(t.Nodes().TreeNodeOfKey(4)), 2);
        db.table->Post();
        QCOMPARE(shape(t), QStringLiteral("Fiction(Fantasy(Elves)),Poetry(Sci-fi)"));
        // A parent change that would put a node under its own descendant leaves it on top.
        QVERIFY(db.table->Locate(QStringLiteral("ID"), 1));
        db.table->Edit();
        // Parent 3 is Elves, a descendant of Fiction, so Fiction stays at the top level but now
        // comes after Poetry; Cancel leaves the table unchanged.
        db.table->FieldByName(QStringLiteral("ParentID"))->AsInteger = 3;
        QCOMPARE(shape(t), QStringLiteral("Poetry(Sci-fi),Fiction(Fantasy(Elves))"));
        db.table->Cancel();
    }

    void navigationBothWays()
    {
        GenreDb db;
        db.standard();
        db.table->Open();
        TDBTreeView t;
        bind(t, db);
        // The dataset moves: the tree follows.
        QVERIFY(db.table->Locate(QStringLiteral("ID"), 3));
        QCOMPARE(t.currentItem(), t.Nodes().TreeNodeOfKey(3));
        QCOMPARE(t.FindCurrentNode()->Key().toInt(), 3);
        // The user selects: the dataset follows.
        t.setCurrentItem(t.Nodes().TreeNodeOfKey(5));
        // Making node 5 current moves the dataset to record 5.
        QCOMPARE(db.table->FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
        // Without trCanDBNavigate the tree stays.
        t.SetOptions(t.Options() & ~trCanDBNavigate);
        t.setCurrentItem(t.Nodes().TreeNodeOfKey(5));
        QVERIFY(db.table->Locate(QStringLiteral("ID"), 2));
        QCOMPARE(t.currentItem(), t.Nodes().TreeNodeOfKey(5));
    }

    void selectingWhileInsertingDoesNotMove()
    {
        GenreDb db;
        db.standard();
        db.table->Open();
        TDBTreeView t;
        bind(t, db);
        db.table->Append();
        t.setCurrentItem(t.Nodes().TreeNodeOfKey(2));
        // Selecting a node while a record is being appended does not move the dataset off the new
        // record.
        QCOMPARE(db.table->State(), dsInsert);
        db.table->Cancel();
    }

    void insertedRecordGetsNodeAsKeyIsSet()
    {
        GenreDb db;
        db.standard();
        db.table->Open();
        TDBTreeView t;
        bind(t, db);
        db.table->Append();
        db.table->FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("Drama");
        db.table->FieldByName(QStringLiteral("ParentID"))->AsInteger = 5;
        // ID is set last; the node appears and becomes current as soon as the key is assigned,
        // before Post.
        db.table->FieldByName(QStringLiteral("ID"))->AsInteger = 9;
        QVERIFY(t.Nodes().TreeNodeOfKey(9));
        QCOMPARE(t.currentItem(), t.Nodes().TreeNodeOfKey(9));
        db.table->Post();
        QCOMPARE(shape(t), QStringLiteral("Fiction(Fantasy(Elves),SF),Poetry(Drama)"));
    }

    void smartLoadingLoadsOnDemand()
    {
        GenreDb db;
        db.standard();
        db.add(6, 3, QStringLiteral("High elves"));
        db.table->Open();
        TDBTreeView t;
        t.SetOptions(t.Options() | trSmartRecordLoad);
        t.SetOptions(t.Options() & ~trCanDBNavigate);
        bind(t, db);
        // With smart loading only top-level records get nodes; Fiction reports children that are
        // not loaded yet, Poetry has none.
        QCOMPARE(shape(t), QStringLiteral("Fiction,Poetry"));
        QVERIFY(NodeHasChildren(t.Nodes().TreeNodeOfKey(1)));
        QVERIFY(!NodeHasChildren(t.Nodes().TreeNodeOfKey(5)));
        t.Nodes().TreeNodeOfKey(1)->setExpanded(true);
        // Expanding loads exactly one level (Fantasy and SF, not Elves); collapsing drops those
        // nodes again, leaving two in the list.
        QCOMPARE(shape(t), QStringLiteral("Fiction(Fantasy,SF),Poetry"));
        t.Nodes().TreeNodeOfKey(1)->setExpanded(false);
        QCOMPARE(shape(t), QStringLiteral("Fiction,Poetry"));
        QCOMPARE(t.Nodes().Count(), 2);
        // Selecting a deep record loads the path to it.
        t.SelectByKey(6);
        QCOMPARE(shape(t), QStringLiteral("Fiction(Fantasy(Elves(High elves)),SF),Poetry"));
        QCOMPARE(t.currentItem(), t.Nodes().TreeNodeOfKey(6));
    }

    void smartLoadingWithRootValue()
    {
        GenreDb db;
        // Top-level records here have parent 0 rather than their own key.
        db.add(1, 0, QStringLiteral("Fiction"));
        db.add(2, 1, QStringLiteral("Fantasy"));
        db.add(3, 0, QStringLiteral("Poetry"));
        db.table->Open();
        TDBTreeView t;
        t.SetOptions(t.Options() | trSmartRecordLoad);
        // With root value "0", records whose parent is 0 form the top level.
        t.SetRootValue(QStringLiteral("0"));
        bind(t, db);
        QCOMPARE(shape(t), QStringLiteral("Fiction,Poetry"));
        QCOMPARE(t.RootValue(), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestDBTree)
#include "test_dbtree.moc"
