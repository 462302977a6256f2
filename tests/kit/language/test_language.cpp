/*
 * Stub test with one empty slot, so the target builds and runs.
 */
#include <QtTest>
class Stub_test_language : public QObject { Q_OBJECT private slots: void nothing() {} };
QTEST_MAIN(Stub_test_language)
#include "test_language.moc"
