// The lending rule every catalogue shares, as a table of cases.
#include "kit/lending/Lending.h"

#include <QDate>
#include <QVariant>
#include <QtTest>

// Checks ReturnDateForState: the return date is cleared when the state equals the default, with a
// null state counting as 0; any other state keeps the due date.
class TestLendingKit : public QObject {
    Q_OBJECT
private slots:
    void stateRule_data()
    {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<int>("defaultState");
        QTest::addColumn<bool>("cleared");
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
        // Only a kept date is compared, because a cleared one is a null QVariant whose toDate() is
        // not the due date.
        if (!cleared)
            QCOMPARE(d.toDate(), due);
    }
};

QTEST_MAIN(TestLendingKit)
#include "test_lending.moc"
