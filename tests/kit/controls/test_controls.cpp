// Small controls and dialogs: caption geometry, colour values, the typed tree search, the colour
// button, the caption painter's state, the add-name question's setting and a combo filled from a
// table.
#include "kit/controls/STreeView.h"
#include "kit/controls/TableCombo.h"
#include "kit/reflists/UAddName.h"
#include "kit/controls/colorbtn.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPalette>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace kit;

// Each slot named with a _data suffix fills a QtTest table, and QtTest runs the slot of the same
// name once for each row, reading that row's columns with QFETCH.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a border style, the four icon flags in the same order as the TBorderIcons
    // initializer below, and the number of caption buttons expected when the third argument is
    // false.
    void captionButtons_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("sysMenu");
        QTest::addColumn<bool>("minimize");
        QTest::addColumn<bool>("maximize");
        QTest::addColumn<bool>("help");
        QTest::addColumn<int>("buttons");
        QTest::newRow("dialog without menu") << int(bsDialog) << false << false << false << false << 0;
        QTest::newRow("dialog") << int(bsDialog) << true << false << false << false << 1;
        QTest::newRow("dialog with help") << int(bsDialog) << true << false << false << true << 2;
        QTest::newRow("sizeable all") << int(bsSizeable) << true << true << true << false << 3;
        QTest::newRow("sizeable close only") << int(bsSizeable) << true << false << false << false << 1;
        QTest::newRow("single help min max") << int(bsSingle) << true << true << true << true << 3;
        QTest::newRow("single help min") << int(bsSingle) << true << true << false << true << 2;
        QTest::newRow("single no menu") << int(bsSingle) << false << true << true << false << 0;
        QTest::newRow("tool window") << int(bsToolWindow) << true << false << false << false << 1;
        QTest::newRow("tool window no menu") << int(bsToolWindow) << false << false << false << false << 0;
    }
    void captionButtons()
    {
        QFETCH(int, style);
        QFETCH(bool, sysMenu);
        QFETCH(bool, minimize);
        QFETCH(bool, maximize);
        QFETCH(bool, help);
        QFETCH(int, buttons);
        QCOMPARE(CaptionButtonCount(TFormBorderStyle(style), {sysMenu, minimize, maximize, help}, false), buttons);
        // With the third argument true, the count is 3 for every row, whatever the style and icon
        // flags.
        QCOMPARE(CaptionButtonCount(TFormBorderStyle(style), {sysMenu, minimize, maximize, help}, true), 3);
    }

    // The expected text rectangle is checked through its left, exclusive right and top edges, and
    // the clip rectangle is checked as a whole.
    void captionGeometry_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("top");
        // The clip rectangles are built from two inclusive corners, so QRect(QPoint(24, 6),
        // QPoint(240, 18)) is 240-24+1 = 217 wide and 18-6+1 = 13 high, the same height as the
        // text.
        QTest::addColumn<QRect>("clip");
        // Metrics: sizing frame 4/4, dialog frame 3/3, border 1, buttons 18 (small 12),
        // caption 18 (small 15); window 300 wide, text 13 high, shifts 0.
        // sizeable: left 4+18+1+0+1 = 24; right 300-(4+3*18+1) = 241; top 4+1-1+(18-13)/2 = 6
        QTest::newRow("sizeable") << int(bsSizeable) << 24 << 241 << 6 << QRect(QPoint(24, 6), QPoint(240, 18));
        // dialog: left 3+0+1+1 = 5; right 300-(3+18+1) = 278; top 3+1-1+2 = 5
        QTest::newRow("dialog") << int(bsDialog) << 5 << 278 << 5 << QRect(QPoint(5, 5), QPoint(277, 17));
        // single: menu button counted; dialog frame
        QTest::newRow("single") << int(bsSingle) << 23 << 242 << 5 << QRect(QPoint(23, 5), QPoint(241, 17));
        // tool window: small buttons and caption: top 3+1-1+(15-13)/2 = 4
        QTest::newRow("tool window") << int(bsToolWindow) << 5 << 284 << 4 << QRect(QPoint(5, 4), QPoint(283, 16));
        // sizeable tool window: sizing frame
        QTest::newRow("sizeable tool") << int(bsSizeToolWin) << 6 << 283 << 5 << QRect(QPoint(6, 5), QPoint(282, 17));
    }
    void captionGeometry()
    {
        QFETCH(int, style);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, top);
        QFETCH(QRect, clip);
        // The order is system menu, minimize, maximize, help, so every geometry row has the three
        // usual buttons on and help off.
        const TBorderIcons icons{true, true, true, false};
        // The width is 300 and the text height is 13, with both shifts zero, which matches the
        // metrics listed in the data comments.
        const TCaptionGeometry g = CaptionGeometry(TFormBorderStyle(style), icons, false, TCaptionMetrics(), 300, 13, 0, 0);
        QVERIFY(g.Painted);
        QCOMPARE(g.Text.left(), left);
        // QRect::right() is left + width - 1, so adding 1 gives the exclusive edge in the data,
        // for example 240 + 1 = 241 for the sizeable row.
        QCOMPARE(g.Text.right() + 1, right);
        QCOMPARE(g.Text.top(), top);
        QCOMPARE(g.Text.height(), 13);
        QCOMPARE(g.Clip, clip);
    }

    // Shifts move only the text, and the clip's top is compared with the fixed dialog frame of 3
    // from the metrics.
    void captionShiftsAndNoBorder()
    {
        const TBorderIcons icons;
        const TCaptionGeometry plain = CaptionGeometry(bsDialog, icons, false, TCaptionMetrics(), 300, 13, 0, 0);
        // Shifting by 7 and -2 moves the text 7 pixels right and 2 pixels up from the unshifted
        // result.
        const TCaptionGeometry shifted = CaptionGeometry(bsDialog, icons, false, TCaptionMetrics(), 300, 13, 7, -2);
        QCOMPARE(shifted.Text.left(), plain.Text.left() + 7);
        QCOMPARE(shifted.Text.top(), plain.Text.top() - 2);
        QCOMPARE(shifted.Clip.top(), 3); // never above the frame
        // A form without a border paints no caption at all.
        QVERIFY(!CaptionGeometry(bsNone, icons, false, TCaptionMetrics(), 300, 13, 0, 0).Painted);
    }

    // The painter takes its starting caption from the form's window title, and SetCaption writes
    // back to that title.
    void captionPainterState()
    {
        QWidget form;
        form.setWindowTitle(QStringLiteral("Design title"));
        {
            TMX_FormCaption cap(&form);
            QCOMPARE(cap.Caption(), QStringLiteral("Design title"));
            cap.SetCaption(QStringLiteral("Painted"));
            QCOMPARE(form.windowTitle(), QStringLiteral("Painted"));
            QCOMPARE(cap.CurrentTextColor(), clWhite);
            // The form is never shown or activated, so after an ActivationChange event the painter
            // is expected to switch from white to the inactive caption text colour.
            QEvent deactivate(QEvent::ActivationChange);
            QApplication::sendEvent(&form, &deactivate); // form is not active
            QCOMPARE(cap.CurrentTextColor(), clInactiveCaptionText);
            cap.SetColored(false);
            cap.SetFontColor(clRed);
            QCOMPARE(cap.FontColor(), clRed);
        }
        // The title set through the painter stays on the form after the painter is destroyed at
        // the end of the inner scope.
        QCOMPARE(form.windowTitle(), QStringLiteral("Painted"));
    }

    // Colour values keep red in the low byte, so 0x123456 is red 0x56, green 0x34, blue 0x12, and
    // each row must convert both ways unchanged.
    void colours_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QColor>("color");
        QTest::newRow("red is 255") << 0x0000FF << QColor(255, 0, 0);
        QTest::newRow("blue") << 0xFF0000 << QColor(0, 0, 255);
        QTest::newRow("mixed") << 0x123456 << QColor(0x56, 0x34, 0x12);
        QTest::newRow("white") << 0xFFFFFF << QColor(255, 255, 255);
        QTest::newRow("black") << 0 << QColor(0, 0, 0);
    }
    void colours()
    {
        QFETCH(int, value);
        QFETCH(QColor, color);
        QCOMPARE(ColorToQColor(value), color);
        QCOMPARE(QColorToColor(color), value);
        // None of these plain RGB values has the high bit set, so none counts as a system colour.
        QVERIFY(!IsSystemColor(value));
    }

    void systemColours()
    {
        const QPalette pal = QApplication::palette();
        QVERIFY(IsSystemColor(clBtnFace));
        // 0x8000000F read as a signed 32-bit number is -2147483648 + 15 = -2147483633, the form
        // used in the last check of this slot.
        QCOMPARE(int(clBtnFace), int(0x8000000F));
        // System colours are resolved through the current application palette, so the expected
        // values come from QApplication::palette() and not from fixed numbers.
        QCOMPARE(ColorToQColor(clBtnFace), pal.color(QPalette::Button));
        QCOMPARE(ColorToQColor(clWindow), pal.color(QPalette::Base));
        QCOMPARE(ColorToQColor(clHighlight), pal.color(QPalette::Active, QPalette::Highlight));
        // clNone maps to an invalid QColor, not to black.
        QVERIFY(!ColorToQColor(clNone).isValid());
        // A system colour stored in the settings as a signed DWORD converts the same way.
        QCOMPARE(ColorToQColor(TColor(-2147483633)), pal.color(QPalette::Button));
    }

    // A new button shows the button face colour and is 21 pixels high, so the later resize keeps
    // only that height.
    void colourButtonShowsColour()
    {
        TColorBtn b;
        QCOMPARE(b.ButtonColor(), clBtnFace);
        QCOMPARE(b.height(), 21);
        b.resize(60, 21);
        b.SetButtonColor(0x00FF00);
        QCOMPARE(b.ButtonColor(), TColor(0x00FF00));
        const QImage img = b.grab().toImage();
        // The pixel at (30, 10) is the middle of a 60 by 21 button, so the chosen colour must fill
        // the face there.
        QCOMPARE(img.pixelColor(30, 10), QColor(0, 255, 0));
        // A disabled button with text must still render into a non-null image.
        b.setEnabled(false);
        b.setText(QStringLiteral("Ab"));
        QVERIFY(!b.grab().toImage().isNull());
    }

    // Each row types a string one character at a time and gives the expected selected index, the
    // search text left over, and whether the search starts from the top.
    void typedSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("dirSearch");
        const QStringList names{"Ivan", "Peter", "Sam"};
        QTest::newRow("two letters") << "pe" << 1 << "pe" << false;
        // After "pe" selects Peter, the 'x' matches nothing, and the expected result is an empty
        // search text with index 0 selected.
        QTest::newRow("retry then clear, first node selected") << "pex" << 0 << "" << false;
        QTest::newRow("retry finds the rest") << "xs" << 2 << "s" << false;
        // A carriage return or an ampersand empties the search text but keeps the selection made
        // by the earlier 'p'.
        QTest::newRow("enter clears") << "p\r" << 1 << "" << false;
        QTest::newRow("ampersand clears") << "p&" << 1 << "" << false;
        QTest::newRow("from the top") << "s" << 2 << "s" << true;
    }
    void typedSearch()
    {
        QFETCH(QString, typed);
        QFETCH(int, selected);
        QFETCH(QString, left);
        QFETCH(bool, dirSearch);
        const QStringList names{"Ivan", "Peter", "Sam"};
        TTypedSearch s;
        // -1 stands for no selection, and a negative result from KeyPress leaves the current index
        // unchanged.
        int current = -1;
        for (QChar c : typed) {
            const int found = s.KeyPress(c, names, current, dirSearch);
            if (found >= 0)
                current = found;
        }
        QCOMPARE(current, selected);
        QCOMPARE(s.Text, left);
    }

    // Without the from-the-top flag, the search tests the selected item first, so 'P' keeps index
    // 2 ("Pc"); with the flag, it returns the first match, 0.
    void typedSearchStartsAtSelection()
    {
        const QStringList names{"Pa", "Pb", "Pc"};
        TTypedSearch s;
        QCOMPARE(s.KeyPress(QLatin1Char('P'), names, 2, false), 2);
        // Clearing between the two presses makes the second 'P' a fresh one-letter search and not
        // "PP".
        s.Clear();
        QCOMPARE(s.KeyPress(QLatin1Char('P'), names, 2, true), 0);
    }

    // Here the same typed search runs through real key events on the tree widget, starting from
    // the root item.
    void treeViewTyping()
    {
        TSTreeView tree;
        auto *root = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Root")});
        for (const char *n : {"Ivan", "Peter", "Sam"})
            new QTreeWidgetItem(root, QStringList{QString::fromLatin1(n)});
        tree.expandAll();
        tree.setCurrentItem(root);
        QTest::keyClicks(&tree, QStringLiteral("pe"));
        QCOMPARE(tree.currentItem()->text(0), QStringLiteral("Peter"));
        QCOMPARE(tree.SearchText(), QStringLiteral("pe"));
        QTest::keyClick(&tree, Qt::Key_Escape);
        // Escape empties the search text.
        QCOMPARE(tree.SearchText(), QString());
    }

    // The do-not-ask box writes AddQuery through the store for the video and CD questions and
    // only the variable for the books one.
    // The list comes in dictionary order after the first item; values of the condition are bound;
    // names are quoted, and anything but a plain name is refused before the query runs.
    void comboFromTable_data()
    {
        // The test calls FillComboFromTable with "*" as the first item. The list shows the second
        // field of the field list, so "Name,Order" lists the Order numbers 1 to 5.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<int>("chosenBefore");
        // For a refused row the call must throw std::invalid_argument.
        QTest::addColumn<QStringList>("items"); // empty: refused
        QTest::addColumn<int>("chosenAfter");
        const QStringList all{"*", "O'Neil \"%_\"", "алмаз", "Берёза", "вишня", "Ёлка"};
        // The combo starts with five items. An index still in range after the refill is kept (2
        // stays 2), while -1 becomes 0.
        QTest::newRow("whole table") << "Genre" << "ID,Name" << "" << QVariantList() << -1 << all << 0;
        QTest::newRow("file name of the table") << "Genre.DB" << "ID, Name" << "" << QVariantList() << 2 << all << 2;
        // Order > 2 keeps the rows with Order 3, 4 and 5 (алмаз, Ёлка and the O'Neil name), giving
        // four items with "*". The earlier index 4 is out of range, so selection falls back to 0.
        QTest::newRow("bound condition") << "Genre" << "ID,Name" << "WHERE \"Order\" > ?" << QVariantList{2} << 4
                                         << QStringList{"*", "O'Neil \"%_\"", "алмаз", "Ёлка"} << 0;
        QTest::newRow("quoted keyword field") << "Genre" << "Name,Order" << "" << QVariantList() << 0
                                              << QStringList{"*", "1", "2", "3", "4", "5"} << 0;
        QTest::newRow("field with SQL") << "Genre" << "ID,Name from Genre;--" << "" << QVariantList() << 0
                                        << QStringList() << 0;
        QTest::newRow("table with SQL") << "Genre; DROP TABLE Genre" << "ID,Name" << "" << QVariantList() << 0
                                        << QStringList() << 0;
        // A field list with only one field is refused.
        QTest::newRow("one field") << "Genre" << "Name" << "" << QVariantList() << 0 << QStringList() << 0;
    }
    void comboFromTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, fields);
        QFETCH(QString, where);
        QFETCH(QVariantList, params);
        QFETCH(int, chosenBefore);
        QFETCH(QStringList, items);
        QFETCH(int, chosenAfter);
        // Each row gets a new temporary database file, so rows cannot see one another's data.
        QTemporaryDir dir;
        const QString name = QStringLiteral("combo");
        {
            QSqlDatabase db = platform::db::openConnection(dir.filePath(QStringLiteral("c.db")), name, true);
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE Genre (ID INTEGER PRIMARY KEY, Name TEXT, \"Order\" INTEGER)")));
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO Genre (Name, \"Order\") VALUES (?, ?)")));
            // The names get Order values 1 to 5 in this insert order, so вишня is 1 and the O'Neil
            // name is 5.
            const QStringList names{"вишня", "Берёза", "алмаз", "Ёлка", "O'Neil \"%_\""};
            for (int i = 0; i < names.size(); ++i) {
                q.addBindValue(names[i]);
                q.addBindValue(i + 1);
                QVERIFY(q.exec());
            }
            QComboBox box;
            box.addItems({"old 1", "old 2", "old 3", "old 4", "old 5"});
            box.setCurrentIndex(chosenBefore);
            if (items.isEmpty()) {
                QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                         FillComboFromTable(db, table, fields, where, QStringLiteral("*"), &box, params));
                // A refused call must leave all five old items in place.
                QCOMPARE(box.count(), 5); // untouched
                // The Genre table still holds five rows, so the DROP TABLE inside the table name
                // never ran.
                QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM Genre")) && q.next());
                QCOMPARE(q.value(0).toInt(), 5);
            } else {
                FillComboFromTable(db, table, fields, where, QStringLiteral("*"), &box, params);
                QStringList got;
                for (int i = 0; i < box.count(); ++i)
                    got << box.itemText(i);
                QCOMPARE(got, items);
                QCOMPARE(box.currentIndex(), chosenAfter);
            }
        }
        // removeDatabase is called only after the inner scope has destroyed the query and the
        // database handle, so no handle still uses the connection when it is removed.
        QSqlDatabase::removeDatabase(name);
    }

    // The StoresChoice bit decides whether the answer reaches the store. The PaintedCaption bit
    // must not change that.
    void addNameSetting_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << int(TAddNameOption::StoresChoice) << true;
        QTest::newRow("stored, painted caption") << int(TAddNameOption::StoresChoice | TAddNameOption::PaintedCaption) << true;
        QTest::newRow("until reloaded, painted caption") << int(TAddNameOption::PaintedCaption) << false;
    }
    void addNameSetting()
    {
        QFETCH(int, options);
        QFETCH(bool, stored);
        const TAddNameQuestion question{QStringLiteral("lblFilm"), QStringLiteral("?")};
        QTemporaryDir dir;
        platform::RegistryStore store(dir.filePath(QStringLiteral("registry.reg")));
        // The dialog changes this flag directly, so the test reads it right after each click,
        // before the dialog closes.
        bool addQuery = true;
        {
            TfrmAddName dlg(question, TAddNameOptions(options), addQuery, nullptr, &store, QStringLiteral("/nonexistent.lng"));
            // Ticking the box sets addQuery to false at once, before OK is pressed.
            dlg.CheckBox1->click();
            QCOMPARE(addQuery, false);
            dlg.cmdOk->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // A fresh store object on the same file: what a restart would read.
        platform::RegistryStore reopened(store.path());
        // Reading through a second store object on the same file shows what was written to the
        // file, not just what is held in memory.
        platform::Settings settings(&reopened);
        QCOMPARE(settings.ValueExists(QStringLiteral("AddQuery")), stored);
        if (stored) {
            QCOMPARE(settings.ReadBool(QStringLiteral("AddQuery"), true), false);
            // The stored value is the string "0", not a typed boolean.
            QCOMPARE(reopened.readString(settings.key(), QStringLiteral("AddQuery")), QStringLiteral("0"));
        }
        // Unticking before answering restores the question.
        TfrmAddName again(question, TAddNameOptions(options), addQuery, nullptr, &store, QStringLiteral("/nonexistent.lng"));
        // The box is ticked first, so the click below unticks it and must turn addQuery back to
        // true, and, when stored, the setting too.
        again.CheckBox1->setChecked(true);
        again.CheckBox1->click();
        QCOMPARE(addQuery, true);
        if (stored)
            QCOMPARE(settings.ReadBool(QStringLiteral("AddQuery"), false), true);
    }

    // When addQuery is already false, Ask returns false and no dialog is needed.
    void addNameNotAskedWhenSwitchedOff()
    {
        bool addQuery = false;
        QVERIFY(!TfrmAddName::Ask({QStringLiteral("lblFilm"), QString()}, TAddNameOption::StoresChoice, addQuery, nullptr));
    }
};

// QTEST_MAIN creates the QApplication that the widgets, grab() and the palette checks need.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
