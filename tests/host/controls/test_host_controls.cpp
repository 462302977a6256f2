/*
 * Tests the two option-page widgets through what a user or a caller can see. TCheckGroupBox has a
 * caption check box that enables or disables the controls in its Contents() area; it fires its
 * events for clicks and for SetChecked, refuses a caption too wide for its maximum width, and
 * mirrors the check box for right alignment. TMenuTreeView copies a QMenu or menu bar into a tree
 * of nodes without the '&' marks. It rebuilds the tree whenever an action is hidden, renamed,
 * added or removed, can hide the window's menu bar, and runs enabled actions on a double click.
 * treeTexts flattens a tree into indented strings so that a whole tree can be compared at once.
 */
#include "host/options/CheckGroupBox.h"
#include "host/options/MenuTreeView.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace host;

namespace {

// The node texts of a tree, children indented by two spaces.
QStringList treeTexts(const QTreeWidget &tree)
{
    QStringList out;
    // The lambda is held in a std::function so that it can call itself for the children. It walks
    // the tree depth-first, parents before children, adding two spaces per level.
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *node, int depth) {
        out << QString(depth * 2, QLatin1Char(' ')) + node->text(0);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i), 0);
    return out;
}

} // namespace

class TestHostControls : public QObject {
    Q_OBJECT

private slots:
    // The caption box switches the contents; a control disabled on its own stays disabled.
    void checkGroupBoxSwitchesContents()
    {
        TCheckGroupBox box;
        box.SetCaption(QStringLiteral("Details"));
        // The layout is parented to Contents(), so the controls added to it belong to the box's
        // contents area and are freed with the box.
        auto *layout = new QVBoxLayout(box.Contents());
        auto *free = new QLineEdit;
        auto *own = new QLineEdit;
        auto *inner = new QPushButton;
        layout->addWidget(free);
        layout->addWidget(own);
        layout->addWidget(inner);
        // This control is disabled on its own before the box ever switches anything.
        own->setEnabled(false);
        box.resize(300, 150);
        box.show();

        QSignalSpy clicked(&box, &QGroupBox::clicked);
        QSignalSpy after(&box, &TCheckCustomGroupBox::OnCheckBoxClick);
        // A new box starts checked.
        QVERIFY(box.Checked());

        // A click on the caption box, as the user makes it.
        QTest::mouseClick(box.CaptionBox(), Qt::LeftButton, {}, QPoint(8, box.CaptionBox()->height() / 2));
        QVERIFY(!box.Checked());
        QVERIFY(!free->isEnabled());
        QVERIFY(!inner->isEnabled());
        QVERIFY(!own->isEnabled());
        // The caption box stays enabled, so the box can be checked again.
        QVERIFY(box.CaptionBox()->isEnabled());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(after.size(), 1);
        // OnCheckBoxClick passes the box that fired it.
        QCOMPARE(after.at(0).at(0).value<TCheckCustomGroupBox *>(), &box);

        // A control enabled while the box is unchecked stays unusable until the box is checked.
        inner->setEnabled(true);
        // In Qt a widget counts as enabled only while all its ancestors are enabled, so enabling a
        // child of the disabled contents has no visible effect yet.
        QVERIFY(!inner->isEnabled());

        // Checked from code fires both events just like the click.
        box.SetChecked(true);
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(after.size(), 2);
        QVERIFY(free->isEnabled());
        QVERIFY(inner->isEnabled());
        // Qt keeps a control disabled on its own when its ancestors are enabled again.
        QVERIFY(!own->isEnabled()); // disabled for a reason of its own
        QVERIFY(box.CaptionBox()->isChecked());

        // Disabling the whole box takes the caption too; enabling gives the unchecked state back.
        box.SetChecked(false);
        box.setEnabled(false);
        QVERIFY(!box.CaptionBox()->isEnabled());
        box.setEnabled(true);
        QVERIFY(box.CaptionBox()->isEnabled());
        // Re-enabling the box restores the caption, but the contents stay off because the box is
        // still unchecked.
        QVERIFY(!free->isEnabled());
    }

    void checkGroupBoxCaptionFits_data()
    {
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("taken");
        // SetCaption returns whether it took the caption. It refuses a caption wider than the
        // box's maximum width and keeps the old one. An empty caption is always taken, and
        // QWIDGETSIZE_MAX sets no limit.
        QTest::newRow("fits") << 400 << QStringLiteral(" Show details ") << true;
        QTest::newRow("too wide") << 60 << QStringLiteral(" Show every detail of the record ") << false;
        QTest::newRow("empty") << 60 << QString() << true;
        QTest::newRow("no limit") << QWIDGETSIZE_MAX << QString(200, QLatin1Char('W')) << true;
    }

    void checkGroupBoxCaptionFits()
    {
        QFETCH(int, maxWidth);
        QFETCH(QString, caption);
        QFETCH(bool, taken);
        TCheckGroupBox box;
        QVERIFY(box.SetCaption(QStringLiteral("Old")));
        box.setMaximumWidth(maxWidth);
        QCOMPARE(box.SetCaption(caption), taken);
        QCOMPARE(box.Caption(), taken ? caption : QStringLiteral("Old"));
        // The language component reaches the caption through its property.
        if (taken)
            QVERIFY(box.CaptionBox()->width() >= box.CaptionBox()->fontMetrics().horizontalAdvance(caption));
    }

    void checkGroupBoxAlignment()
    {
        TCheckGroupBox box;
        QCOMPARE(box.BoxAlignment(), kit::taLeftJustify);
        box.SetBoxAlignment(kit::taRightJustify);
        QCOMPARE(box.BoxAlignment(), kit::taRightJustify);
        // Right alignment gives the caption box a right-to-left layout, which puts the check box
        // on the other side of its text.
        QCOMPARE(box.CaptionBox()->layoutDirection(), Qt::RightToLeft);
    }

    void removeChar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accelerator") << QStringLiteral("&Справочники") << QStringLiteral("Справочники");
        // Every '&' is removed, doubled ones included, so "&A&&B&" becomes "AB".
        QTest::newRow("several") << QStringLiteral("&A&&B&") << QStringLiteral("AB");
        QTest::newRow("none") << QStringLiteral("Plain") << QStringLiteral("Plain");
        QTest::newRow("empty") << QString() << QString();
    }

    void removeChar()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TMenuTreeView::RemoveChar(text, QLatin1Char('&')), expected);
    }

    // The tree mirrors the menu and follows every change of it.
    void menuTreeFollowsTheMenu()
    {
        QWidget form;
        QMenu menu(&form);
        QAction *general = menu.addAction(QStringLiteral("&General"));
        QAction *books = menu.addAction(QStringLiteral("Books"));
        auto *booksSub = new QMenu(&menu);
        books->setMenu(booksSub);
        QAction *exlib = booksSub->addAction(QStringLiteral("Ex-libris"));
        booksSub->addAction(QStringLiteral("-"));
        booksSub->addSeparator();
        // Inside a sub-menu, "-" captions and separators get no node, but a top-level "-" does, as
        // the expected list shows.
        menu.addAction(QStringLiteral("-")); // a top-level item gets a node whatever its caption

        TMenuTreeView tree(&form);
        tree.SetMenu(&menu);
        QCOMPARE(treeTexts(tree), (QStringList{"General", "Books", "  Ex-libris", "-"}));
        // MenuItem maps a node to its action, and NodeOf maps an action back to its node.
        QCOMPARE(tree.MenuItem(tree.topLevelItem(0)), general);
        QCOMPARE(tree.NodeOf(exlib)->parent(), tree.topLevelItem(1));
        // Nodes with children are expanded by default.
        QVERIFY(tree.topLevelItem(1)->isExpanded());

        // Hidden, renamed, added, removed: each rebuilds the tree.
        books->setVisible(false);
        // Hiding an action drops its node along with every node beneath it.
        QCOMPARE(treeTexts(tree), (QStringList{"General", "-"}));
        books->setVisible(true);
        // A rename shows up with its '&' stripped.
        exlib->setText(QStringLiteral("&Picture"));
        QCOMPARE(treeTexts(tree), (QStringList{"General", "Books", "  Picture", "-"}));
        QAction *video = menu.addAction(QStringLiteral("Video"));
        QCOMPARE(treeTexts(tree).last(), QStringLiteral("Video"));
        // The action is taken out of the menu before it is deleted.
        menu.removeAction(video);
        delete video;
        exlib->setVisible(false);
        QCOMPARE(treeTexts(tree), (QStringList{"General", "Books", "-"}));

        // Without a menu the tree is empty and changes no longer reach it.
        tree.SetMenu(nullptr);
        // SetMenu(nullptr) clears the tree and stops listening to the old menu, so later renames
        // do not rebuild it.
        QCOMPARE(tree.topLevelItemCount(), 0);
        general->setText(QStringLiteral("Other"));
        QCOMPARE(tree.topLevelItemCount(), 0);
    }

    void menuTreeExpansionOption()
    {
        QMenu menu;
        QAction *top = menu.addAction(QStringLiteral("Top"));
        auto *sub = new QMenu(&menu);
        top->setMenu(sub);
        sub->addAction(QStringLiteral("Child"));
        TMenuTreeView tree;
        // The option is set before SetMenu because a change of this option alone does not rebuild
        // an existing tree; RebuildTree applies it.
        tree.MenuTreeViewOptions()->SetAutoFullExpand(false);
        tree.SetMenu(&menu);
        QVERIFY(!tree.topLevelItem(0)->isExpanded());
        // Changing the option alone does not rebuild.
        tree.MenuTreeViewOptions()->SetAutoFullExpand(true);
        QVERIFY(!tree.topLevelItem(0)->isExpanded());
        tree.RebuildTree();
        QVERIFY(tree.topLevelItem(0)->isExpanded());
    }

    // A window's menu bar is taken off the window while the option says so.
    void menuTreeHidesTheMenuBar()
    {
        QMainWindow window;
        QMenuBar *bar = window.menuBar();
        bar->addAction(QStringLiteral("One"));
        window.show();
        TMenuTreeView tree(&window);
        tree.SetMenu(bar);
        // By default, attaching a window's menu bar hides it. The hide option takes effect as soon
        // as it is changed, and detaching the menu shows the bar again.
        QVERIFY(bar->isHidden());
        tree.MenuTreeViewOptions()->SetHideMenu(false);
        QVERIFY(!bar->isHidden());
        tree.MenuTreeViewOptions()->SetHideMenu(true);
        QVERIFY(bar->isHidden());
        tree.SetMenu(nullptr);
        QVERIFY(!bar->isHidden());
    }

    void menuTreeDoubleClickRunsEnabledItems_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("runs");
        QTest::newRow("enabled") << true << 1;
        QTest::newRow("disabled") << false << 0;
    }

    void menuTreeDoubleClickRunsEnabledItems()
    {
        QFETCH(bool, enabled);
        QFETCH(int, runs);
        QMenu menu;
        QAction *item = menu.addAction(QStringLiteral("Item"));
        item->setEnabled(enabled);
        QSignalSpy triggered(item, &QAction::triggered);
        TMenuTreeView tree;
        tree.SetMenu(&menu);
        QSignalSpy after(&tree, &TMenuTreeView::NodeDoubleClicked);
        tree.resize(200, 200);
        tree.show();
        // The window must be exposed before the viewport has real geometry, so that visualItemRect
        // and the mouse events hit the node.
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        const QRect r = tree.visualItemRect(tree.topLevelItem(0));
        // The single click first makes the node current, then the double click acts on it.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(triggered.size(), runs);
        QCOMPARE(after.size(), 1); // the tree's own double-click handling runs in every case
    }
};

// The tests build widgets, so a full QApplication is needed.
QTEST_MAIN(TestHostControls)
#include "test_host_controls.moc"
