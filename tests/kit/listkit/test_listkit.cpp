// The pieces every catalogue's list, filter and lending windows share, as tables of cases.
#include "kit/filter/FilterForm.h"
#include "kit/filter/FilterWhere.h"
#include "kit/lending/Lending.h"
#include "kit/listwindow/ListOrder.h"
#include "kit/listwindow/ListWindow.h"
#include "platform/core/UiService.h"
#include "platform/db/Connection.h"
#include "platform/db/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

// Table-driven checks of the shared kit helpers. Each _data slot lists cases and its twin slot
// runs one helper on every row. The letter-tab cases run against a database file in a
// QTemporaryDir that goes away with the test.
class TestListKit : public QObject {
    Q_OBJECT
private slots:
    void whereBuilder_data()
    {
        QTest::addColumn<QStringList>("clauses"); // "+" positive, "-" negated
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("params");
        // The expected text is " Where ", then the base, then each clause joined by " And ". The
        // clause's own leading blank gives the double spaces, and each "?" becomes a numbered :fN
        // parameter.
        QTest::newRow("nothing") << QStringList{} << QString() << QString() << 0;
        QTest::newRow("nothing, base") << QStringList{} << QStringLiteral("B") << QStringLiteral(" Where B") << 0;
        QTest::newRow("one") << QStringList{"+"} << QString() << QStringLiteral(" Where  A = :f1") << 1;
        // The second clause is negated, so its NotOf text is used, and its placeholder is numbered
        // :f2 after the first clause's :f1.
        QTest::newRow("two, negated") << QStringList{"+", "-"} << QString()
                                      << QStringLiteral(" Where  A = :f1 And  Not (A = :f2)") << 2;
        QTest::newRow("with base") << QStringList{"-"} << QStringLiteral("B") << QStringLiteral(" Where B And  Not (A = :f1)")
                                   << 1;
    }
    void whereBuilder()
    {
        QFETCH(QStringList, clauses);
        QFETCH(QString, base);
        QFETCH(QString, sql);
        QFETCH(int, params);
        kit::TWhereBuilder w;
        for (const QString &c : clauses) {
            // A "-" row sets Negate so the builder must pick the NotOf text; the condition text
            // "x" never appears in the expected SQL.
            kit::TFltCond cond{c == QLatin1String("-"), QStringLiteral("x")};
            // The bound value holds a quote and a percent sign yet never shows in the expected
            // SQL: values travel only as parameters, one per added clause.
            w.add(cond, QStringLiteral(" A = ?"), kit::NotOf(QStringLiteral(" A = ?")), {QStringLiteral("it's 100%")});
        }
        const kit::TSqlPart part = w.where(base);
        QCOMPARE(part.Sql, sql);
        QCOMPARE(part.Params.size(), params);
        // any() reports whether at least one clause was added, whatever the base is.
        QCOMPARE(w.any(), !clauses.isEmpty());
    }

    void condIsSet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("set");
        QTest::newRow("all") << "(all)" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("text") << "abc" << true;
        // The all text is matched exactly: a trailing blank makes it ordinary text, whereas a
        // blank-only string counts as unset.
        QTest::newRow("all with a blank") << "(all) " << true;
    }
    void condIsSet()
    {
        QFETCH(QString, text);
        QFETCH(bool, set);
        QCOMPARE(kit::CondIsSet(kit::TFltCond{false, text}, QStringLiteral("(all)")), set);
    }

    void orderFieldsQualify_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expression");
        // Field names match whatever their case. A name with a Qualified entry takes that
        // table-qualified form, other known names are only quoted, and both get COLLATE UNOCASE.
        QTest::newRow("qualified") << "name" << "\"T\".\"Name\" COLLATE UNOCASE";
        QTest::newRow("plain") << "NUMBER" << "\"Number\" COLLATE UNOCASE";
        // An unknown name gives an empty canonical name, so no expression is built for it.
        QTest::newRow("unknown") << "Drop" << "";
    }
    void orderFieldsQualify()
    {
        QFETCH(QString, field);
        QFETCH(QString, expression);
        kit::TOrderFields f(QStringList{"Name", "Number"});
        // The key is lower case, yet the "qualified" row shows it is still found for the field
        // whose canonical spelling is "Name".
        f.Qualified.insert(QStringLiteral("name"), QStringLiteral("\"T\".\"Name\""));
        const QString c = f.canonical(field);
        // expression() is called only for known fields; an unknown one is compared as an empty
        // string.
        QCOMPARE(c.isEmpty() ? QString() : f.expression(c), expression);
    }

    // Select items "T.Col" and "T.Col Alias" qualify their field; expressions and bare names do not.
    void orderFieldsFromSelect_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expression");
        QTest::newRow("column") << "Title" << "\"Books\".\"Title\" COLLATE UNOCASE";
        // The alias is matched ignoring case and maps to the column written before it,
        // Books.MainAuthor.
        QTest::newRow("alias") << "shortname" << "\"Books\".\"MainAuthor\" COLLATE UNOCASE";
        // The extra blank before this item in the select text does not stop it being parsed.
        QTest::newRow("joined") << "SName" << "\"States\".\"Name\" COLLATE UNOCASE";
        QTest::newRow("bare item") << "Rating" << "\"Rating\" COLLATE UNOCASE";
        // Name appears in the select only as the column behind SName, and it is not in the field
        // list, so it is not a field.
        QTest::newRow("not a field") << "Name" << "";
    }
    void orderFieldsFromSelect()
    {
        QFETCH(QString, field);
        QFETCH(QString, expression);
        const kit::TOrderFields f = kit::TOrderFields::fromSelect(
            {"Title", "ShortName", "SName", "Rating"},
            QStringLiteral("SELECT Books.Title, Books.MainAuthor ShortName,  States.Name SName, Rating"));
        const QString c = f.canonical(field);
        QCOMPARE(c.isEmpty() ? QString() : f.expression(c), expression);
    }

    // Rank +3 on DateReturn with +1 and +2 before it: -1, +2, +3; a fourth at +4 stays.
    void putOverdueFirst_data()
    {
        QTest::addColumn<QList<int>>("before"); // ranks of DateReturn, A, B, C
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("third") << QList<int>{3, 1, 2, 4} << QList<int>{-1, 2, 3, 4};
        // With DateReturn unranked, every ranked field moves back one place and keeps its sign (1
        // becomes 2, -2 becomes -3). Unranked fields stay 0.
        QTest::newRow("unranked") << QList<int>{0, 1, -2, 0} << QList<int>{-1, 2, -3, 0};
        QTest::newRow("already first") << QList<int>{-1, 2, 3, 0} << QList<int>{-1, 2, 3, 0};
        // An ascending first sort is turned descending; nothing else moves because no field was
        // ahead of it.
        QTest::newRow("first ascending") << QList<int>{1, 2, 3, 0} << QList<int>{-1, 2, 3, 0};
        // kSortRankNone on DateReturn is handled like an unranked field: the rank-1 field moves to
        // 2.
        QTest::newRow("empty sort cell") << QList<int>{kit::kSortRankNone, 1, 0, 0} << QList<int>{-1, 2, 0, 0};
    }
    void putOverdueFirst()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        const QStringList names{"DateReturn", "A", "B", "C"};
        QVector<kit::TGridFldRec> recs;
        for (int i = 0; i < names.size(); ++i) {
            kit::TGridFldRec r;
            // Each title is the field name followed by "=x", and the DateReturn entry is still
            // recognised in that form.
            r.FieldTitle = names[i] + QStringLiteral("=x");
            // SortRank is a qint8, so the table values are narrowed here and widened back to int
            // when read.
            r.SortRank = qint8(before[i]);
            recs << r;
        }
        kit::PutOverdueFirst(recs);
        QList<int> got;
        for (const kit::TGridFldRec &r : recs)
            got << r.SortRank;
        QCOMPARE(got, after);
    }

    void stateRule_data()
    {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<int>("defaultState");
        QTest::addColumn<bool>("cleared");
        // A state equal to the default clears the return date; any other state keeps the due date.
        // A missing state is compared as 0, so it clears only when the default is 0.
        QTest::newRow("default") << QVariant(1) << 1 << true;
        QTest::newRow("other") << QVariant(2) << 1 << false;
        QTest::newRow("null counts as 0") << QVariant() << 0 << true;
        QTest::newRow("null, default 1") << QVariant() << 1 << false;
    }
    void stateRule()
    {
        QFETCH(QVariant, state);
        QFETCH(int, defaultState);
        QFETCH(bool, cleared);
        const QDate due(2026, 3, 4);
        const QVariant d = kit::ReturnDateForState(state, defaultState, due);
        QCOMPARE(d.isNull(), cleared);
        // Only a kept date is checked against the due date, since a cleared one is a null
        // QVariant.
        if (!cleared)
            QCOMPARE(d.toDate(), due);
    }

    void comboConditions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("negate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("negated");
        // The first item stands for all: the condition text is "(all)" and Negate stays false even
        // with the box checked.
        QTest::newRow("first item") << 0 << QString() << true << "(all)" << false;
        // A chosen item is taken together with the negation box as it stands.
        QTest::newRow("chosen") << 2 << QString() << true << "Bee" << true;
        // Typed text not in the list is taken as it stands, quote and percent sign included, with
        // the box unchecked.
        QTest::newRow("typed, not listed") << -1 << "Bxx'%" << false << "Bxx'%" << false;
        QTest::newRow("typed all") << -1 << "(all)" << true << "(all)" << false;
        // Blank typed text becomes "(all)" and drops the negation, just like typing "(all)"
        // itself.
        QTest::newRow("typed blank") << -1 << "  " << true << "(all)" << false;
    }
    void comboConditions()
    {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(bool, negate);
        QFETCH(QString, text);
        QFETCH(bool, negated);
        QComboBox box;
        // The box is editable so that rows with index -1 can type text the list does not hold.
        box.setEditable(true);
        box.addItems({"(all)", "Ant", "Bee"});
        if (index >= 0)
            box.setCurrentIndex(index);
        else
            box.setEditText(typed);
        QCheckBox no;
        no.setChecked(negate);
        kit::TFltCond c;
        // TakeComboCondition returns true exactly when the condition ends up other than "(all)".
        QCOMPARE(kit::TakeComboCondition(&box, &no, c, QStringLiteral("(all)")), text != QLatin1String("(all)"));
        QCOMPARE(c.CondText, text);
        QCOMPARE(c.Negate, negated);
        // After ComboExitRule the box shows "(all)" just when the taken condition was "(all)", so
        // blank typed text is put back to the all item.
        kit::ComboExitRule(&box, QStringLiteral("(all)"));
        QCOMPARE(box.currentText() == QLatin1String("(all)"), text == QLatin1String("(all)"));
    }

    // The letter tabs: each first letter once, in dictionary order (code points would put
    // "B" and "Z" before "a", and Ё before Е).
    void letterTabsInDictionaryOrder()
    {
        QTemporaryDir dir;
        {
            // The connection and query live in an inner scope so both are destroyed before
            // removeDatabase. Qt warns when a connection is removed while a handle to it is still
            // held.
            QSqlDatabase db = platform::db::openConnection(dir.filePath(QStringLiteral("t.db")), QStringLiteral("tabs"), true);
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE \"Authors\" (\"ShortName\" TEXT)")));
            // Two names start with B and must give one tab; Ёж and Елена check that Е sorts before
            // Ё.
            for (const char *name : {"Zelazny", "Ёж", "Boris", "Čapek", "Елена", "alex", "Bach", "Capra"}) {
                q.prepare(QStringLiteral("INSERT INTO \"Authors\" VALUES (?)"));
                q.addBindValue(QString::fromUtf8(name));
                QVERIFY(q.exec());
            }
            // Only the query runs here. It yields each first letter once, as stored, so the only
            // a-name gives a lower-case "a".
            QVERIFY(q.exec(kit::LetterTabsSql(QStringLiteral("Authors"), QStringLiteral("ShortName"))));
            QStringList letters;
            while (q.next())
                letters << q.value(0).toString();
            QCOMPARE(letters, QString::fromUtf8("a B C Č Z Е Ё").split(QLatin1Char(' ')));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tabs"));
    }

    // A tab stands for a letter whatever its case: "A" and "a" are one tab (the tab's filter
    // matches both, LIKE ignoring case), shown in capitals, in dictionary order.
    void letterTabsFoldCase_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("tabs");
        // Five names give three tabs: the two A-names and the two B-names each share one.
        QTest::newRow("latin") << QStringList{"alex", "Anna", "bob", "Bach", "zed"} << QStringList{"A", "B", "Z"};
        QTest::newRow("only lower case") << QStringList{"emma", "ernst"} << QStringList{"E"};
        QTest::newRow("cyrillic") << QString::fromUtf8("ёжик Ёлка бриллиант Бах ель Ель").split(QLatin1Char(' '))
                                  << QString::fromUtf8("Б Е Ё").split(QLatin1Char(' '));
        QTest::newRow("accented") << QString::fromUtf8("čapek Čapek capra").split(QLatin1Char(' '))
                                  << QString::fromUtf8("C Č").split(QLatin1Char(' '));
        // Signs and digits get tabs too. "1984" and "1Q84" share the "1" tab, and "%" and "_" fall
        // before and after it.
        QTest::newRow("digits and signs") << QStringList{"1984", "%off", "_x", "1Q84"} << QStringList{"%", "1", "_"};
    }

    void letterTabsFoldCase()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, tabs);
        QTemporaryDir dir;
        platform::db::TSession session;
        session.OpenFile(dir.filePath(QStringLiteral("t.db")), true);
        session.ExecSQL(QStringLiteral("CREATE TABLE \"Bands\" (\"Band\" TEXT)"));
        for (const QString &name : names)
            session.ExecSQL(QStringLiteral("INSERT INTO \"Bands\" VALUES (?)"), {name});
        QTabBar bar;
        // Tab 0 is the all tab. RefillLetterTabs keeps it and puts the letters after it, so they
        // are read from index 1.
        bar.addTab(QStringLiteral("(all)"));
        kit::RefillLetterTabs(&bar, session, kit::LetterTabsSql(QStringLiteral("Bands"), QStringLiteral("Band")));
        QStringList shown;
        for (int i = 1; i < bar.count(); ++i)
            shown << bar.tabText(i);
        QCOMPARE(shown, tabs);
        // The tab of a letter stays chosen when the list is filled again (also from a lower case
        // letter: the filter window may set it).
        kit::ShowLetterTab(&bar, tabs.last().toLower());
        // The last letter sits at index tabs.size() because the all tab occupies index 0.
        QCOMPARE(bar.currentIndex(), int(tabs.size()));
        kit::RefillLetterTabs(&bar, session, kit::LetterTabsSql(QStringLiteral("Bands"), QStringLiteral("Band")));
        // The check is by the tab's text, in capitals, although the letter was chosen in lower
        // case.
        QCOMPARE(bar.tabText(bar.currentIndex()), tabs.last());
    }

    void paramLists()
    {
        kit::TParamLists l;
        // Each name is written "name=id". In "a=b=7" the id is the part after the last "=", so the
        // name is "a=b".
        l.ParamNames = QStringList{"Format=1", "a=b=7"};
        l.ParamValues = {{"A4", "A5"}, {"x"}};
        QCOMPARE(l.IdOf(QStringLiteral("a=b")), QStringLiteral("7"));
        // NameOf works the other way, from the id "1" back to "Format".
        QCOMPARE(l.NameOf(QStringLiteral("1")), QStringLiteral("Format"));
        // An unknown name gives an empty id.
        QCOMPARE(l.IdOf(QStringLiteral("none")), QString());
        QComboBox param, value;
        param.addItems({"(all)", "Format"});
        value.setEditable(true);
        param.setCurrentIndex(1);
        // With Format chosen, the value box is enabled and filled with Format's two values.
        kit::ParamClick(&param, &value, l);
        QVERIFY(value.isEnabled());
        QCOMPARE(value.count(), 2);
        param.setCurrentIndex(0);
        // Choosing "(all)" disables the value box again.
        kit::ParamClick(&param, &value, l);
        QVERIFY(!value.isEnabled());
        QComboBox place;
        place.addItems({"(all)", "Shelf"});
        QLineEdit pos;
        // The position edit stays disabled while the place box shows "(all)" and is enabled once a
        // real place is chosen.
        kit::PlaceClick(&place, &pos);
        QVERIFY(!pos.isEnabled());
        place.setCurrentIndex(1);
        kit::PlaceClick(&place, &pos);
        QVERIFY(pos.isEnabled());
    }

    void filterKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("action");
        // Ctrl with Return, or Ctrl+Shift with keypad Enter, applies the filter; Return alone does
        // nothing.
        QTest::newRow("ctrl+enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << int(kit::TFilterKey::Apply);
        QTest::newRow("ctrl+shift+enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                          << int(kit::TFilterKey::Apply);
        QTest::newRow("enter") << int(Qt::Key_Return) << 0 << int(kit::TFilterKey::None);
        // Ctrl+Q closes, but adding Shift turns it into no action at all.
        QTest::newRow("ctrl+q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << int(kit::TFilterKey::Close);
        QTest::newRow("ctrl+shift+q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << int(kit::TFilterKey::None);
        // The keypad modifier does not stop Ctrl+R from meaning Remove.
        QTest::newRow("ctrl+r") << int(Qt::Key_R) << int(Qt::ControlModifier | Qt::KeypadModifier)
                                << int(kit::TFilterKey::Remove);
    }
    void filterKeys()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, action);
        // The action is compared as int because the table column holds ints.
        QCOMPARE(int(kit::FilterKey(key, Qt::KeyboardModifiers(mods))), action);
    }

    // The editor runs with the contents loaded (loaded only when they were not), the flag goes
    // back to what the window asks for, also when the editor throws; no editor says "not yet".
    void editWithContents_data()
    {
        QTest::addColumn<bool>("activeBefore");
        QTest::addColumn<bool>("restoreTo");
        QTest::addColumn<bool>("hasEditor");
        QTest::addColumn<bool>("editorThrows");
        QTest::newRow("inactive, editor") << false << false << true << false;
        QTest::newRow("active, editor") << true << true << true << false;
        // Here restoreTo differs from the old flag, so the check proves the flag is set to
        // restoreTo rather than put back to its earlier value.
        QTest::newRow("new item restores the old flag") << false << true << true << false;
        // The exception still leaves EditWithContents and is caught in the test, after the flag
        // has been set to restoreTo.
        QTest::newRow("editor throws") << false << false << true << true;
        // Without an editor the contents are still loaded once, because loads counts 1 whenever
        // the flag started false.
        QTest::newRow("no editor") << false << false << false << false;
    }
    void editWithContents()
    {
        QFETCH(bool, activeBefore);
        QFETCH(bool, restoreTo);
        QFETCH(bool, hasEditor);
        QFETCH(bool, editorThrows);
        platform::ScriptedUiService ui;
        // The scripted UI records messages instead of showing them, so the "not yet" text can be
        // compared afterwards.
        platform::setUi(&ui);
        QWidget owner;
        bool active = activeBefore;
        int loads = 0;
        bool activeInEditor = false;
        std::function<void(QWidget *)> editor;
        if (hasEditor)
            editor = [&](QWidget *w) {
                QCOMPARE(w, &owner);
                // This records the flag as the editor sees it; it must be true whenever the editor
                // runs.
                activeInEditor = active;
                if (editorThrows)
                    throw std::runtime_error("editor failed");
            };
        bool thrown = false;
        try {
            // The loader lambda only counts calls; it must run once when the flag was false and
            // not at all when it was true.
            kit::EditWithContents(&owner, editor, active, restoreTo, [&] { ++loads; }, QStringLiteral("not yet"));
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        // The global UI is cleared before any QCOMPARE. A failing QCOMPARE returns at once and
        // would leave the global pointing at the destroyed local.
        platform::setUi(nullptr);
        QCOMPARE(thrown, editorThrows);
        QCOMPARE(active, restoreTo);
        QCOMPARE(loads, activeBefore ? 0 : 1);
        QCOMPARE(activeInEditor, hasEditor);
        QCOMPARE(ui.messages(), hasEditor ? QStringList() : QStringList{QStringLiteral("not yet")});
    }

    // Each press of the filter button shows a new filter window or removes the shown one.
    void toggleFilterWindow()
    {
        QWidget owner;
        QPushButton button;
        bool shown = false;
        // A QPointer, so the check after the second press sees null once the window is gone
        // instead of a dangling pointer.
        QPointer<QWidget> window;
        const QString on = QStringLiteral("on"), off = QStringLiteral("off");
        // First press: a window is made as a child of owner, the flag turns true, and the button
        // shows the on text.
        kit::ToggleFilterWindow(&button, shown, window, &owner, on, off);
        QVERIFY(shown);
        QVERIFY(window);
        QCOMPARE(window->parentWidget(), &owner);
        QCOMPARE(button.text(), on);
        // The second press, on the same flag and pointer, removes that window and sets the off
        // text.
        kit::ToggleFilterWindow(&button, shown, window, &owner, on, off);
        QVERIFY(!shown);
        QVERIFY(!window);
        QCOMPARE(button.text(), off);
    }
};

QTEST_MAIN(TestListKit)
#include "test_listkit.moc"
