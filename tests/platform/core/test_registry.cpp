#include <QtTest>
class Stub_test_registry : public QObject { Q_OBJECT private slots: void nothing() {} };
QTEST_MAIN(Stub_test_registry)
#include "test_registry.moc"
