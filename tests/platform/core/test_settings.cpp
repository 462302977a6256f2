#include <QtTest>
class Stub_test_settings : public QObject { Q_OBJECT private slots: void nothing() {} };
QTEST_MAIN(Stub_test_settings)
#include "test_settings.moc"
