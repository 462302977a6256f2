#include "platform/core/CodePage.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

class TestCoreBasics : public QObject {
    Q_OBJECT
private slots:
    // New catalogues go to the per-user data folder, never into the program folder, even when
    // that one is writable (a rebuild would delete them).
    void writableDataNeverInTheProgramFolder()
    {
        QTemporaryDir prog, xdg;
        const QByteArray oldData = qgetenv("CATALOG_DATA_DIR"), oldXdg = qgetenv("XDG_DATA_HOME");
        platform::setProgramDir(prog.path());
        qunsetenv("CATALOG_DATA_DIR");
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.path()));
        const QString chosen = platform::writableDataDir();
        QCOMPARE(chosen, xdg.path() + QStringLiteral("/Varnel"));
        QVERIFY(QDir(chosen).exists());
        QVERIFY(!chosen.startsWith(prog.path()));
        // The variable for tests and moved collections comes first.
        qputenv("CATALOG_DATA_DIR", QFile::encodeName(xdg.filePath(QStringLiteral("moved"))));
        QCOMPARE(platform::writableDataDir(), xdg.filePath(QStringLiteral("moved")));
        qputenv("CATALOG_DATA_DIR", oldData);
        qputenv("XDG_DATA_HOME", oldXdg);
        platform::setProgramDir(QString());
    }

    void codePages_data()
    {
        QTest::addColumn<int>("charset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("cyrillic") << 204 << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << QString::fromUtf8("Привет");
        QTest::newRow("ansi") << 0 << QByteArray("caf\xe9") << QString::fromUtf8("café");
        QTest::newRow("central") << 238 << QByteArray("\x9a") << QString::fromUtf8("š");
        QTest::newRow("greek") << 161 << QByteArray("\xe1") << QString::fromUtf8("α");
        QTest::newRow("unknown falls back") << 99 << QByteArray("\xe9") << QString::fromUtf8("é");
    }
    void codePages()
    {
        QFETCH(int, charset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeAnsi(bytes, charset), text);
        QCOMPARE(encodeAnsi(text, charset), bytes);
    }

    void scriptedAnswers()
    {
        ScriptedUiService s;
        // Nothing queued: OK/Yes for messages, cancel for dialogs.
        QVERIFY(s.confirm(nullptr, QStringLiteral("Sure?")));
        QVERIFY(s.openFile(nullptr, {}, {}, {}).isEmpty());
        s.pushButton(BtnNo);
        QVERIFY(!s.yesNo(nullptr, QStringLiteral("Delete?")));
        s.pushText(QStringLiteral("/tmp/x.csv"), QStringLiteral("CSV (*.csv)"));
        QString filter;
        QCOMPARE(s.saveFile(nullptr, {}, {}, {}, &filter), QStringLiteral("/tmp/x.csv"));
        QCOMPARE(filter, QStringLiteral("CSV (*.csv)"));
        s.pushCancel();
        QCOMPARE(s.message(nullptr, QStringLiteral("m"), MsgIcon::Question, BtnYes | BtnNo), unsigned(BtnNo));
        QCOMPARE(s.messages(), (QStringList{"Sure?", "Delete?", "m"}));
    }
};

QTEST_MAIN(TestCoreBasics)
#include "test_core_basics.moc"
