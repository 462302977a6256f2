#include "platform/core/CodePage.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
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

    // The real file dialogs open in the user's home, or in the folder of the file last chosen,
    // never in the folder the program runs in, whatever start the caller gives: none, a bare
    // file name (kept as the offered name), a relative path.
    void fileDialogsStartAtHomeOrLastFolder()
    {
        QTemporaryDir home, program, chosen;
        const QByteArray oldHome = qgetenv("HOME");
        const QString oldCurrent = QDir::currentPath();
        qputenv("HOME", QFile::encodeName(home.path()));
        QDir::setCurrent(program.path());
        QtUiService ui;
        // Each dialog, once shown: its folder and offered name noted, then the file picked or none.
        QStringList seen;
        auto answer = [&seen](const QString &pick) {
            auto *poll = new QTimer(qApp);
            QObject::connect(poll, &QTimer::timeout, poll, [poll, pick, &seen] {
                auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!d || !d->isVisible())
                    return;
                poll->deleteLater();
                poll->stop();
                const QStringList selected = d->selectedFiles();
                seen << QFileInfo(d->directory().absolutePath()).canonicalFilePath() + QLatin1Char('|')
                            + (selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName());
                if (pick.isEmpty()) {
                    d->reject();
                    return;
                }
                d->selectFile(pick);
                QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
            });
            poll->start(20);
        };
        answer(QString());
        QVERIFY(ui.openFile(nullptr, {}, {}, QStringLiteral("All (*)")).isEmpty());
        answer(QString());
        QVERIFY(ui.saveFile(nullptr, {}, QStringLiteral("list.csv"), QStringLiteral("All (*)")).isEmpty());
        answer(QString());
        QVERIFY(ui.openFile(nullptr, {}, QStringLiteral(".."), QStringLiteral("All (*)")).isEmpty());
        const QString picked = QDir(chosen.path()).filePath(QStringLiteral("list.csv"));
        answer(picked);
        QCOMPARE(ui.saveFile(nullptr, {}, QStringLiteral("list.csv"), QStringLiteral("All (*)")), picked);
        answer(QString());
        QVERIFY(ui.saveFile(nullptr, {}, QStringLiteral("card.pdf"), QStringLiteral("All (*)")).isEmpty());
        // A folder the caller names itself is kept.
        answer(QString());
        QVERIFY(ui.openFile(nullptr, {}, home.path(), QStringLiteral("All (*)")).isEmpty());
        const QString h = QFileInfo(home.path()).canonicalFilePath(), c = QFileInfo(chosen.path()).canonicalFilePath();
        QCOMPARE(seen, (QStringList{h + "|", h + "|list.csv", h + "|", h + "|list.csv", c + "|card.pdf", h + "|"}));
        QDir::setCurrent(oldCurrent);
        qputenv("HOME", oldHome);
    }

    // The font dialog of the settings offers fonts for text only: no symbol or picture fonts,
    // none without the Western alphabet; the chosen font comes back with a size from the list.
    void fontDialogOffersTextFonts()
    {
        QtUiService ui;
        QStringList offered;
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &offered] {
            QWidget *d = QApplication::activeModalWidget();
            auto *family = d ? d->findChild<QComboBox *>(QStringLiteral("family")) : nullptr;
            if (!family || !d->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            for (int i = 0; i < family->count(); ++i)
                offered << family->itemText(i);
            family->setCurrentIndex(family->count() - 1);
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        });
        poll->start(20);
        QFont f(QStringLiteral("Sans Serif"), 10);
        QVERIFY(ui.font(nullptr, f, QString(), {8, 9, 10, 11, 12}));
        QVERIFY(!offered.isEmpty());
        QCOMPARE(f.family(), offered.last());
        QCOMPARE(f.pointSize(), 10);
        for (const QString &family : offered) {
            const QList<QFontDatabase::WritingSystem> ws = QFontDatabase::writingSystems(family);
            QVERIFY2(ws.contains(QFontDatabase::Latin) && !ws.contains(QFontDatabase::Symbol), qPrintable(family));
        }
        // Every such font is offered.
        for (const QString &family : QFontDatabase::families(QFontDatabase::Latin))
            if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol) && !QFontDatabase::isPrivateFamily(family))
                QVERIFY2(offered.contains(family), qPrintable(family));
    }

    // Every question opens centred on the window it is asked from, also when that window is
    // hidden already (the program closing its windows): then on a window that is shown, on the
    // screen without one. Its buttons speak the language the program hands in.
    void questionPlacedOnItsWindow_data()
    {
        QTest::addColumn<QString>("asker"); // shown, hidden, none
        QTest::newRow("asked from a shown window") << "shown";
        QTest::newRow("asked from a hidden window") << "hidden";
        QTest::newRow("asked without a window") << "none";
    }
    void questionPlacedOnItsWindow()
    {
        QFETCH(QString, asker);
        QtUiService ui;
        QWidget main;
        main.setGeometry(150, 200, 500, 360); // on the screen, away from its centre
        QWidget closing;
        closing.setGeometry(20, 20, 200, 100);
        if (asker != "none")
            main.show();
        QRect seen;
        QStringList buttons;
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, &buttons] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            seen = box->geometry();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            buttons.sort();
            box->button(QMessageBox::No)->click();
        });
        poll->start(20);
        setButtonTextProvider([](unsigned b) { return b == BtnYes ? QStringLiteral("Да") : b == BtnNo ? QStringLiteral("Нет") : QString(); });
        QWidget *parent = asker == "shown" ? &main : &closing;
        QVERIFY(!ui.yesNo(asker == "none" ? nullptr : parent, QStringLiteral("Leave the program?")));
        setButtonTextProvider(nullptr);
        QVERIFY(seen.isValid());
        const QRect over = asker == "none" ? QGuiApplication::primaryScreen()->availableGeometry() : main.frameGeometry();
        QVERIFY2(std::abs(seen.center().x() - over.center().x()) <= 3 && std::abs(seen.center().y() - over.center().y()) <= 3,
                 qPrintable(QStringLiteral("%1,%2 not on %3,%4").arg(seen.center().x()).arg(seen.center().y())
                                .arg(over.center().x()).arg(over.center().y())));
        QCOMPARE(buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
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
