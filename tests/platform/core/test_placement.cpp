/*
 * Tests the window placement helpers, which store a window's Left, Top, Width and Height as
 * integers under a section name in the ini file at placementFilePath. initTestCase points that
 * path into a temporary folder through an environment variable before any test runs, and init
 * deletes the file, so each test starts with nothing stored. Tests either write entries with
 * IniFile and check what a restored widget gets, or show real windows and check both their
 * geometry and the stored numbers.
 */
#include "platform/core/IniFile.h"
#include "platform/core/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

class TestPlacement : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;

    // The primary screen's available area, without the parts the platform reserves. Every restored
    // or moved window is checked against it.
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    // Never the user's own catalog.ini, also when run by hand outside CTest.
    void initTestCase() { qputenv("CATALOG_CONFIG_DIR", QFile::encodeName(m_config.path())); }

    // Each test starts with no stored placements.
    void init() { QFile::remove(placementFilePath()); }

    void fileIsInTheUserFolder()
    {
        QVERIFY(placementFilePath().endsWith(QStringLiteral("/catalog.ini")));
        // The path follows CATALOG_CONFIG_DIR, which initTestCase sets.
        QCOMPARE(placementFilePath(), m_config.filePath(QStringLiteral("catalog.ini")));
    }

    // With no entries for VMain, the widget keeps the geometry it already has.
    void nothingStoredLeavesTheWindow()
    {
        QWidget w;
        w.setGeometry(40, 50, 300, 200);
        restorePlacement(&w, QStringLiteral("VMain"));
        QCOMPARE(w.geometry(), QRect(40, 50, 300, 200));
    }

    // Width 320 is read back as a plain integer, so the stored format is checked, not only the
    // round trip. Asking for vmain in lower case finds the same entries.
    void saveAndRestore()
    {
        QWidget first;
        first.setGeometry(60, 70, 320, 240);
        QVERIFY(savePlacement(&first, QStringLiteral("VMain")));
        const IniFile ini(placementFilePath());
        QCOMPARE(ini.readInteger(QStringLiteral("VMain"), QStringLiteral("Width"), 0), 320);
        // Another window of the same section (another plug-in's form) shares the entries.
        QWidget second;
        second.resize(100, 100);
        restorePlacement(&second, QStringLiteral("vmain"));
        QCOMPARE(second.geometry(), QRect(60, 70, 320, 240));
    }

    // The frame is kept inside the available area: a title bar stored above the top comes back
    // on the screen; a frame wider than the area is narrowed.
    void frameClampedToTheArea_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        const QRect area(0, 0, 1280, 1000);
        QTest::newRow("inside") << QRect(100, 100, 400, 300) << QRect(100, 100, 400, 300);
        QTest::newRow("above the top") << QRect(700, -20, 400, 300) << QRect(700, 0, 400, 300);
        QTest::newRow("left of the screen") << QRect(-35, 50, 400, 300) << QRect(0, 50, 400, 300);
        // The right edge is 1100 + 400 = 1500, past 1280, so x becomes 1280 - 400 = 880. The
        // bottom is 900 + 300 = 1200, past 1000, so y becomes 700. The size stays the same.
        QTest::newRow("past the bottom right") << QRect(1100, 900, 400, 300) << QRect(880, 700, 400, 300);
        // The width of 2000 is more than the area's 1280, so it is cut to 1280 and x moves from
        // -10 to 0.
        QTest::newRow("too wide") << QRect(-10, 10, 2000, 300) << QRect(0, 10, 1280, 300);
    }
    void frameClampedToTheArea()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        QCOMPARE(clampToArea(frame, QRect(0, 0, 1280, 1000)), expected);
    }

    // Stored and restored again and again, a window does not creep.
    void reopeningKeepsThePosition_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("position and size") << int(PlacementKind::PositionAndSize);
        QTest::newRow("position only") << int(PlacementKind::PositionOnly);
    }
    // Five rounds of create, show and close. Only round 0 moves the window; later rounds get their
    // place from the store alone. Each shown frame must sit exactly where the previous one sat,
    // and after all rounds the stored Left and Top must still equal the starting frame corner. A
    // frame offset added on save or restore would therefore fail.
    void reopeningKeepsThePosition()
    {
        QFETCH(int, kind);
        const QPoint start(screenArea().left() + 70, screenArea().top() + 45);
        QPoint last = start;
        for (int round = 0; round < 5; ++round) {
            QWidget w;
            w.resize(260, 180);
            if (round == 0)
                w.move(start);
            attachPlacement(&w, QStringLiteral("Creep"), PlacementKind(kind));
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Runs queued events, so that placement changes posted while showing take effect
            // before the frame position is read.
            QCoreApplication::processEvents();
            QCOMPARE(w.frameGeometry().topLeft(), last);
            last = w.frameGeometry().topLeft();
            w.close();
        }
        IniFile ini(placementFilePath());
        QCOMPARE(QPoint(ini.readInteger(QStringLiteral("Creep"), QStringLiteral("Left"), 0),
                        ini.readInteger(QStringLiteral("Creep"), QStringLiteral("Top"), 0)),
                 start);
    }

    // Stored positions far outside any screen, and one that hangs over the right edge, must come
    // back fully inside the area at the stored 200x150 size.
    void offScreenIsPulledBack_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("far right and down") << 50000 << 50000;
        QTest::newRow("far left and up") << -50000 << -50000;
        // Calls screenArea inside a data function, which works because QTEST_MAIN creates the
        // QApplication before any test runs.
        QTest::newRow("half off the right edge") << screenArea().right() - 50 << 10;
    }
    void offScreenIsPulledBack()
    {
        QFETCH(int, left);
        QFETCH(int, top);
        IniFile ini(placementFilePath());
        ini.writeInteger(QStringLiteral("DMain"), QStringLiteral("Left"), left);
        ini.writeInteger(QStringLiteral("DMain"), QStringLiteral("Top"), top);
        ini.writeInteger(QStringLiteral("DMain"), QStringLiteral("Width"), 200);
        ini.writeInteger(QStringLiteral("DMain"), QStringLiteral("Height"), 150);
        QWidget w;
        restorePlacement(&w, QStringLiteral("DMain"));
        QVERIFY2(screenArea().contains(w.geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())));
        QCOMPARE(w.size(), QSize(200, 150));
    }

    // A stored width of 100000 is cut to the area's width, while the stored height of 10 is raised
    // to the widget's minimum of 200.
    void tooLargeIsShrunkAndLimitsKept()
    {
        IniFile ini(placementFilePath());
        ini.writeInteger(QStringLiteral("BMain"), QStringLiteral("Left"), 0);
        ini.writeInteger(QStringLiteral("BMain"), QStringLiteral("Top"), 0);
        ini.writeInteger(QStringLiteral("BMain"), QStringLiteral("Width"), 100000);
        ini.writeInteger(QStringLiteral("BMain"), QStringLiteral("Height"), 10);
        QWidget w;
        w.setMinimumSize(300, 200);
        restorePlacement(&w, QStringLiteral("BMain"));
        QVERIFY(w.width() <= screenArea().width());
        QCOMPARE(w.height(), 200);
    }

    // A window that opens past the screen's edge (no place stored, or a layout that grew after
    // its place was set), or that grows past it later (a larger font), is pulled wholly onto the
    // screen, and shrunk when larger.
    void windowsOpenWhollyOnTheScreen_data()
    {
        QTest::addColumn<QRect>("opened");
        QTest::addColumn<QSize>("grown"); // then resized to this; empty: not
        const QRect a = screenArea();
        QTest::newRow("over the bottom") << QRect(a.left() + 20, a.bottom() - 100, 300, 400) << QSize();
        QTest::newRow("over the right") << QRect(a.right() - 50, a.top() + 10, 300, 200) << QSize();
        QTest::newRow("taller than the screen") << QRect(a.left(), a.top(), 300, a.height() + 200) << QSize();
        QTest::newRow("grows over the bottom") << QRect(a.left() + 10, a.bottom() - 250, 300, 200) << QSize(300, 400);
    }
    // keepWindowsOnScreen is called on every row, and the test expects it to act on the QDialog
    // shown afterwards. QTRY_VERIFY2 retries until the frame fits inside the area or its timeout
    // ends, because moves can arrive after show returns.
    void windowsOpenWhollyOnTheScreen()
    {
        QFETCH(QRect, opened);
        QFETCH(QSize, grown);
        keepWindowsOnScreen();
        QDialog w;
        w.setGeometry(opened);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // An invalid QSize in the row means the window is not resized after it is shown.
        if (grown.isValid())
            w.resize(grown);
        QTRY_VERIFY2(screenArea().contains(w.frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())));
    }

    // Left holds text, so restoring is dropped as a whole: even the valid Top is not applied.
    void damagedEntriesAreIgnored()
    {
        IniFile ini(placementFilePath());
        ini.writeString(QStringLiteral("VFilter"), QStringLiteral("Left"), QStringLiteral("left"));
        ini.writeInteger(QStringLiteral("VFilter"), QStringLiteral("Top"), 10);
        QWidget w;
        w.setGeometry(40, 50, 300, 200);
        restorePlacement(&w, QStringLiteral("VFilter"));
        QCOMPARE(w.geometry(), QRect(40, 50, 300, 200));
    }

    // PositionOnly saves just Left and Top, and restoring moves the widget without touching its
    // 120x90 size.
    void positionOnly()
    {
        QWidget first;
        first.setGeometry(30, 40, 250, 250);
        QVERIFY(savePlacement(&first, QStringLiteral("VPreview"), PlacementKind::PositionOnly));
        const IniFile ini(placementFilePath());
        QCOMPARE(ini.readSectionKeys(QStringLiteral("VPreview")), (QStringList{"Left", "Top"}));
        QWidget second;
        second.resize(120, 90);
        restorePlacement(&second, QStringLiteral("VPreview"), PlacementKind::PositionOnly);
        QCOMPARE(second.pos(), first.pos());
        QCOMPARE(second.size(), QSize(120, 90));
    }

    // reject only hides the dialog. Finding Width 340 afterwards shows that saving happens on hide
    // and picks up the geometry set after show. A second dialog gets that geometry on its first
    // show.
    void attachedWindowRestoresOnShowAndSavesOnHide()
    {
        {
            QDialog d;
            attachPlacement(&d, QStringLiteral("Options"));
            d.setGeometry(80, 90, 330, 220);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            d.setGeometry(85, 95, 340, 230);
            d.reject(); // hides without a close event
        }
        const IniFile ini(placementFilePath());
        QCOMPARE(ini.readInteger(QStringLiteral("Options"), QStringLiteral("Width"), 0), 340);
        QDialog again;
        attachPlacement(&again, QStringLiteral("Options"));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.geometry(), QRect(85, 95, 340, 230));
    }

    // A window destroyed while still visible is saved when it is deleted. Left holds the frame's
    // x, while Height holds the client height of 160 set through setGeometry.
    void windowDeletedWhileShownIsSaved()
    {
        auto *w = new QWidget;
        attachPlacement(w, QStringLiteral("Note"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->setGeometry(33, 44, 210, 160);
        const QPoint frame = w->frameGeometry().topLeft(); // what is stored: the frame's position
        delete w;
        const IniFile ini(placementFilePath());
        QCOMPARE(ini.readInteger(QStringLiteral("Note"), QStringLiteral("Left"), 0), frame.x());
        QCOMPARE(ini.readInteger(QStringLiteral("Note"), QStringLiteral("Height"), 0), 160);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets and dialogs in these tests need.
QTEST_MAIN(TestPlacement)
#include "test_placement.moc"
