// The filter window's pieces every catalogue shares: the WHERE builder, the conditions taken
// from the combos, the parameter lists, the window's keys and its button, as tables of cases.
#include "kit/filter/FilterForm.h"
#include "kit/filter/FilterWhere.h"
#include "kit/filter/FilterWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

class TestFilterKit : public QObject {
    Q_OBJECT
private slots:
    void whereBuilder_data()
    {
        QTest::addColumn<QStringList>("clauses"); // "+" positive, "-" negated
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("params");
        QTest::newRow("nothing") << QStringList{} << QString() << QString() << 0;
        QTest::newRow("nothing, base") << QStringList{} << QStringLiteral("B") << QStringLiteral(" Where B") << 0;
        QTest::newRow("one") << QStringList{"+"} << QString() << QStringLiteral(" Where  A = :f1") << 1;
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
            kit::TFltCond cond{c == QLatin1String("-"), QStringLiteral("x")};
            w.add(cond, QStringLiteral(" A = ?"), kit::NotOf(QStringLiteral(" A = ?")), {QStringLiteral("it's 100%")});
        }
        const kit::TSqlPart part = w.where(base);
        QCOMPARE(part.Sql, sql);
        QCOMPARE(part.Params.size(), params);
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
        QTest::newRow("all with a blank") << "(all) " << true;
    }
    void condIsSet()
    {
        QFETCH(QString, text);
        QFETCH(bool, set);
        QCOMPARE(kit::CondIsSet(kit::TFltCond{false, text}, QStringLiteral("(all)")), set);
    }

    void comboConditions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("negate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("negated");
        QTest::newRow("first item") << 0 << QString() << true << "(all)" << false;
        QTest::newRow("chosen") << 2 << QString() << true << "Bee" << true;
        QTest::newRow("typed, not listed") << -1 << "Bxx'%" << false << "Bxx'%" << false;
        QTest::newRow("typed all") << -1 << "(all)" << true << "(all)" << false;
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
        box.setEditable(true);
        box.addItems({"(all)", "Ant", "Bee"});
        if (index >= 0)
            box.setCurrentIndex(index);
        else
            box.setEditText(typed);
        QCheckBox no;
        no.setChecked(negate);
        kit::TFltCond c;
        QCOMPARE(kit::TakeComboCondition(&box, &no, c, QStringLiteral("(all)")), text != QLatin1String("(all)"));
        QCOMPARE(c.CondText, text);
        QCOMPARE(c.Negate, negated);
        kit::ComboExitRule(&box, QStringLiteral("(all)"));
        QCOMPARE(box.currentText() == QLatin1String("(all)"), text == QLatin1String("(all)"));
    }

    void paramLists()
    {
        kit::TParamLists l;
        l.ParamNames = QStringList{"Format=1", "a=b=7"};
        l.ParamValues = {{"A4", "A5"}, {"x"}};
        QCOMPARE(l.IdOf(QStringLiteral("a=b")), QStringLiteral("7"));
        QCOMPARE(l.NameOf(QStringLiteral("1")), QStringLiteral("Format"));
        QCOMPARE(l.IdOf(QStringLiteral("none")), QString());
        QComboBox param, value;
        param.addItems({"(all)", "Format"});
        value.setEditable(true);
        param.setCurrentIndex(1);
        kit::ParamClick(&param, &value, l);
        QVERIFY(value.isEnabled());
        QCOMPARE(value.count(), 2);
        param.setCurrentIndex(0);
        kit::ParamClick(&param, &value, l);
        QVERIFY(!value.isEnabled());
        QComboBox place;
        place.addItems({"(all)", "Shelf"});
        QLineEdit pos;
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
        QTest::newRow("ctrl+enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << int(kit::TFilterKey::Apply);
        QTest::newRow("ctrl+shift+enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                          << int(kit::TFilterKey::Apply);
        QTest::newRow("enter") << int(Qt::Key_Return) << 0 << int(kit::TFilterKey::None);
        QTest::newRow("ctrl+q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << int(kit::TFilterKey::Close);
        QTest::newRow("ctrl+shift+q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << int(kit::TFilterKey::None);
        QTest::newRow("ctrl+r") << int(Qt::Key_R) << int(Qt::ControlModifier | Qt::KeypadModifier)
                                << int(kit::TFilterKey::Remove);
    }
    void filterKeys()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, action);
        QCOMPARE(int(kit::FilterKey(key, Qt::KeyboardModifiers(mods))), action);
    }

    // Each press of the filter button shows a new filter window or removes the shown one.
    void toggleFilterWindow()
    {
        QWidget owner;
        QPushButton button;
        bool shown = false;
        QPointer<QWidget> window;
        const QString on = QStringLiteral("on"), off = QStringLiteral("off");
        kit::ToggleFilterWindow(&button, shown, window, &owner, on, off);
        QVERIFY(shown);
        QVERIFY(window);
        QCOMPARE(window->parentWidget(), &owner);
        QCOMPARE(button.text(), on);
        kit::ToggleFilterWindow(&button, shown, window, &owner, on, off);
        QVERIFY(!shown);
        QVERIFY(!window);
        QCOMPARE(button.text(), off);
    }
};

QTEST_MAIN(TestFilterKit)
#include "test_filter.moc"
