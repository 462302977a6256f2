// F1 and the help file: the context found from the focused widget, the anchor opened, a missing
// file, and an anchor in the shipped help for every context the code uses.
#include "platform/core/Help.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"

#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

// Runs F1 and showHelp against a scripted UI and a recording opener, so that no dialog or browser
// opens. The last test reads the real help file and sources.
class TestHelp : public QObject {
    Q_OBJECT
    ScriptedUiService m_ui;
    // The temporary folder becomes the program folder for the whole run.
    QTemporaryDir m_prog;
    // Records each URL the help opener was given. The opener reports success, so showHelp goes no
    // further than the call.
    QList<QUrl> m_opened;

private slots:
    void initTestCase()
    {
        setUi(&m_ui);
        setProgramDir(m_prog.path());
        setHelpOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        installHelpKey();
        // f1OpensTheNearestContext expects exactly one opened URL per F1 press, so a key handler
        // installed twice would make it fail.
        installHelpKey(); // once is enough: a second call adds nothing
    }
    void init()
    {
        m_ui.requests.clear();
        m_opened.clear();
        // The help file is written again before each test because missingFileIsReported removes
        // it.
        QFile f(helpFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }

    // A window with a context, a page of it with its own, and a page without one.
    void f1OpensTheNearestContext_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("page with its own context") << "ownPageEdit" << "hc2030";
        QTest::newRow("page without one") << "plainPageEdit" << "hc2020";
        QTest::newRow("window itself") << "windowEdit" << "hc2020";
        // A widget outside any context still opens the help file, with an empty fragment.
        QTest::newRow("window without context") << "loneEdit" << "";
    }
    void f1OpensTheNearestContext()
    {
        QFETCH(QString, focus);
        QFETCH(QString, fragment);
        QWidget window;
        setHelpContext(&window, 2020);
        // addTab reparents both pages under the tab widget, so the nearest context is found by
        // walking up from the focused edit.
        auto *tabs = new QTabWidget(&window);
        auto *own = new QWidget;
        setHelpContext(own, 2030);
        auto *plain = new QWidget;
        tabs->addTab(own, QStringLiteral("own"));
        tabs->addTab(plain, QStringLiteral("plain"));
        (new QLineEdit(own))->setObjectName(QStringLiteral("ownPageEdit"));
        (new QLineEdit(plain))->setObjectName(QStringLiteral("plainPageEdit"));
        (new QLineEdit(&window))->setObjectName(QStringLiteral("windowEdit"));
        QWidget lone;
        (new QLineEdit(&lone))->setObjectName(QStringLiteral("loneEdit"));

        QWidget *target = window.findChild<QWidget *>(focus);
        if (!target)
            target = lone.findChild<QWidget *>(focus);
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key_F1);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened[0].toLocalFile(), helpFilePath());
        QCOMPARE(m_opened[0].fragment(), fragment);
        QVERIFY(m_ui.requests.isEmpty());
        // Other keys are left to the widget.
        QTest::keyClick(target, Qt::Key_F2);
        QTest::keyClick(target, Qt::Key_F1, Qt::ShiftModifier);
        // F2 and Shift+F1 must not open help, so the count stays at one.
        QCOMPARE(m_opened.size(), 1);
    }

    void missingFileIsReported()
    {
        QFile::remove(helpFilePath());
        QWidget window;
        setHelpContext(&window, 2060);
        // When the file is absent, showHelp returns false and reports the path through the UI
        // service instead of calling the opener.
        QVERIFY(!showHelp(&window, helpContextOf(&window)));
        QCOMPARE(m_ui.messages(), QStringList{QStringLiteral("File Not Found - ") + helpFilePath()});
        QVERIFY(m_opened.isEmpty());
    }

    // Every help context named in the code has its anchor in the shipped help, and the build
    // puts the help beside the program.
    void shippedHelpHasEveryContext()
    {
        QFile help(QStringLiteral(CATALOG_SOURCE_DIR "/data/Catalog.html"));
        QVERIFY(help.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(help.readAll());
        QVERIFY(QFileInfo::exists(QStringLiteral(CATALOG_BIN_DIR "/Catalog.html")));

        // The first argument of setHelpContext may not contain commas or parentheses, so only
        // calls whose context number is the second argument are counted.
        static const QRegularExpression use(
            QStringLiteral(R"((?:setHelpContext\([^,()]+,\s*|kHelpContext\s*=\s*)(\d+))"));
        QSet<int> contexts;
        for (const char *dir : {"host", "books", "video", "cd", "disks", "kit", "trees"}) {
            QDirIterator it(QStringLiteral(CATALOG_SOURCE_DIR "/") + QLatin1String(dir),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                QVERIFY(f.open(QIODevice::ReadOnly));
                auto m = use.globalMatch(QString::fromUtf8(f.readAll()));
                while (m.hasNext())
                    contexts.insert(m.next().captured(1).toInt());
            }
        }
        // Two known contexts must be among the matches. Without this check, a pattern that matched
        // nothing would leave the anchor loop empty and the test would pass.
        QVERIFY2(contexts.contains(1015) && contexts.contains(2060), "no help context found in the code");
        for (int c : contexts)
            QVERIFY2(html.contains(QStringLiteral("id=\"hc%1\"").arg(c)),
                     qPrintable(QStringLiteral("no anchor for help context %1").arg(c)));
        // Every link inside the help leads somewhere.
        static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
        auto m = link.globalMatch(html);
        while (m.hasNext()) {
            const QString id = m.next().captured(1);
            QVERIFY2(html.contains(QStringLiteral("id=\"%1\"").arg(id)), qPrintable(id));
        }
    }
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
