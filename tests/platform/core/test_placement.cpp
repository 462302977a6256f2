#include <QtTest>
class Stub_test_placement : public QObject { Q_OBJECT private slots: void nothing() {} };
QTEST_MAIN(Stub_test_placement)
#include "test_placement.moc"
