#include <QtTest>
class Stub_test_inifile : public QObject { Q_OBJECT private slots: void nothing() {} };
QTEST_MAIN(Stub_test_inifile)
#include "test_inifile.moc"
