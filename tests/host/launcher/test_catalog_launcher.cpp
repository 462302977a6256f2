/*
 * Tests TCatalogSlots and the plug-in contract helpers against catalogue libraries built under
 * FAKE_ROOT. The tests cover mapping menu codes to slots, catalogue numbers, length-prefixed
 * strings, discovery, launch, close and reload, and progress positions. The libraries report what
 * they did through the application's "fakeLog" property, which init empties before each test.
 * runCount and isLoaded ask the dynamic loader about a library without mapping it.
 */
#include "host/shell/CatalogSlots.h"
#include "catalogs/Catalogues.h"
#include "platform/core/PluginContract.h"
#include "platform/core/UtilityPlugins.h"

#include <QApplication>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/host/fakes/FakeLog.h"

#include <dlfcn.h>

using namespace host;
using namespace platform::plugin;
using namespace catalogs;

using fakes::isLoaded;
using fakes::takeLog;

namespace {

QString fakeDir(const char *name)
{
    // FAKE_ROOT is a string literal, so the root and the slash are joined at compile time.
    return QStringLiteral(FAKE_ROOT "/") + QLatin1String(name);
}

// Calls of RunForm that the library's current load has seen (-1: not loaded).
int runCount(const QString &path)
{
    // With RTLD_NOLOAD, dlopen returns a handle only if the library is already mapped, and it
    // raises the reference count, so the dlclose below gives that back and leaves the library as
    // it was.
    void *h = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!h)
        return -1;
    auto count = reinterpret_cast<int (*)()>(dlsym(h, "FakeRunCount"));
    // -2 tells a loaded library without FakeRunCount apart from one that is not loaded at all
    // (-1).
    const int n = count ? count() : -2;
    dlclose(h);
    return n;
}

QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

} // namespace

class TestCatalogLauncher : public QObject {
    Q_OBJECT
private slots:
    // Emptying the log before each test function keeps one test's entries out of the next.
    void init() { takeLog(); }

    void modeToSlot_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("referenceList");
        QTest::addColumn<int>("slot");
        // Catalogue n owns the codes 3n-2 to 3n. The first opens its main window and the third its
        // reference lists, while the middle one maps to no slot. For video (slot 2), 4 is the
        // window, 6 the lists and 5 nothing.
        QTest::newRow("books window") << 1 << false << 1;
        QTest::newRow("video window") << 4 << false << 2;
        QTest::newRow("cd window") << 7 << false << 3;
        QTest::newRow("disks window") << 10 << false << 4;
        QTest::newRow("books lists") << 3 << true << 1;
        QTest::newRow("video lists") << 6 << true << 2;
        QTest::newRow("cd lists") << 9 << true << 3;
        QTest::newRow("disks lists") << 12 << true << 4;
        // A code that fits a slot only in the other column, or that lies outside 1 to 12, gives 0.
        QTest::newRow("middle code as window") << 2 << false << 0;
        QTest::newRow("middle code as lists") << 5 << true << 0;
        QTest::newRow("list code as window") << 3 << false << 0;
        QTest::newRow("beyond the table") << 13 << false << 0;
        QTest::newRow("lists beyond the table") << 15 << true << 0;
        QTest::newRow("zero") << 0 << false << 0;
        QTest::newRow("negative") << -2 << false << 0;
    }
    void modeToSlot()
    {
        QFETCH(int, tag);
        QFETCH(bool, referenceList);
        QFETCH(int, slot);
        QCOMPARE(TCatalogSlots::slotOfAction(tag, referenceList), slot);
        // For a valid code, catalogueOfMode and the mode functions must invert slotOfAction. For
        // example, slot 2 with referenceList true gives referenceListMode(2) == 6.
        if (slot) {
            QCOMPARE(catalogueOfMode(tag), slot);
            QCOMPARE(referenceList ? referenceListMode(slot) : mainWindowMode(slot), tag);
        }
    }

    void catalogueNumbers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("number");
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("4") << "4" << 4;
        QTest::newRow("0") << "0" << 0;
        // Only 1 to 4 count as catalogue numbers. Any other value, including text, empty input and
        // a number too large for int, yields 0.
        QTest::newRow("5") << "5" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("text") << "x" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("huge") << "99999999999" << 0;
    }
    void catalogueNumbers()
    {
        QFETCH(QString, answer);
        QFETCH(int, number);
        QCOMPARE(catalogueNumber(answer), number);
    }

    void shortStrings()
    {
        unsigned char buffer[kShortStringSize] = {};
        writeShortString(buffer, QStringLiteral("mDLL3"));
        QCOMPARE(int(buffer[0]), 5);
        QCOMPARE(readShortString(buffer), QStringLiteral("mDLL3"));
        // 200 two-byte letters: cut at 255 bytes without splitting a letter.
        writeShortString(buffer, QString(200, QChar(0x0416)));
        // 127 letters of two bytes make 254 bytes, and a 128th would make 256, which is over 255.
        // So the length byte reads 254 and the last byte stays unused.
        QCOMPARE(int(buffer[0]), 254);
        QCOMPARE(readShortString(buffer), QString(127, QChar(0x0416)));
    }

    void discovery()
    {
        TCatalogSlots cat;
        QList<int> found;
        QStringList skipped;
        int beforeEach = 0, afterEach = 0;
        // Each hook is counted on its own, so the test can check that every candidate file is
        // announced before and after, whether it was found or skipped.
        TCatalogSlots::DiscoveryHooks hooks;
        hooks.beforeEach = [&] { ++beforeEach; };
        hooks.found = [&](int n) { found << n; };
        hooks.skipped = [&](const QString &file, const QString &) { skipped << file; };
        hooks.afterEach = [&] { ++afterEach; };
        const int files = cat.discover(fakeDir("discovery"), hooks);

        QCOMPARE(files, 9); // other.so is no "pln_*.so"
        QCOMPARE(beforeEach, 9);
        QCOMPARE(afterEach, 9); // every file advances the progress, whatever it gave
        // Of the nine files, five report the catalogue numbers 1, 2, 3, 4, 1 in scan order and
        // four are skipped. The second library reporting 1 replaces the first in slot 1.
        QCOMPARE(found, (QList<int>{1, 2, 3, 4, 1}));
        QCOMPARE(skipped, (QStringList{"pln_f.so", "pln_g.so", "pln_h.so", "pln_i.so"}));
        // The later library with the same number holds the slot.
        QCOMPARE(cat.slot(1).FileName, QStringLiteral("pln_e.so"));
        QCOMPARE(cat.slot(2).FileName, QStringLiteral("pln_b.so"));
        QCOMPARE(cat.slot(3).FileName, QStringLiteral("pln_c.so"));
        QCOMPARE(cat.slot(4).FileName, QStringLiteral("pln_d.so"));
        // Discovery only records file names: Handle stays -1 and Loaded false until a launch.
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(cat.slot(n).Handle, -1);
            QVERIFY(!cat.slot(n).Loaded);
        }
        // Discovery leaves nothing loaded and created nothing.
        for (const char *f : {"pln_a.so", "pln_b.so", "pln_e.so", "pln_f.so", "pln_h.so"})
            QVERIFY2(!isLoaded(fakeDir("discovery") + QLatin1Char('/') + QLatin1String(f)), f);
        // An empty log shows that discovery reached none of the exports that write to it, such as
        // RunForm and DestroyForm.
        QVERIFY(takeLog().isEmpty());
    }

    void discoveryOfAnEmptyFolder()
    {
        QTemporaryDir dir;
        TCatalogSlots cat;
        QCOMPARE(cat.discover(dir.path()), 0);
        for (int n = 1; n <= 4; ++n)
            QVERIFY(!cat.isFound(n));
        // With no slot found, launch throws std::runtime_error instead of loading anything.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, cat.launch(1, 1, nullptr, nullptr));
    }

    void launchCloseRelaunch()
    {
        TCatalogSlots cat;
        cat.discover(fakeDir("prog"));
        const QString books = fakeDir("prog/pln_fbooks.so");
        QVERIFY(!isLoaded(books));

        cat.launch(1, mainWindowMode(1), nullptr, nullptr);
        // After the launch the slot holds Handle 1 and Loaded true. CloseCatalogs(true) later
        // resets Handle to -1 but keeps Loaded.
        QCOMPARE(cat.slot(1).Handle, 1);
        QVERIFY(cat.slot(1).Loaded);
        QVERIFY(cat.anyLaunched());
        QVERIFY(topLevel(QStringLiteral("FakeMain1")));
        // A second launch reuses the loaded library and its window.
        cat.launch(1, mainWindowMode(1), nullptr, nullptr);
        // runCount reads the plug-in's own counter, so 2 proves that both launches reached the
        // same load of the library.
        QCOMPARE(runCount(books), 2);
        QStringList log = takeLog();
        // The plug-in keeps its window and data module in globals, so the second RunForm reuses
        // them and logs neither creation again.
        QCOMPARE(log.filter(QStringLiteral("create FakeMain1")).size(), 1);
        QCOMPARE(log.filter(QStringLiteral("data module")).size(), 1);

        cat.CloseCatalogs(true);
        QCOMPARE(takeLog(), QStringList{"destroy"});
        QVERIFY(!topLevel(QStringLiteral("FakeMain1")));
        QVERIFY(!isLoaded(books)); // really unloaded: DestroyForm came first and left nothing
        QCOMPARE(cat.slot(1).Handle, -1);
        QVERIFY(cat.slot(1).Loaded); // the question before the settings dialog stays

        // A reload starts from fresh globals: a new data module and window, the count from 1.
        cat.launch(1, referenceListMode(1), nullptr, nullptr);
        // Mapping the library again reinitialises its globals, so the counter restarts at 1 and
        // RunForm builds a new data module.
        QCOMPARE(runCount(books), 1);
        log = takeLog();
        QVERIFY(log.contains(QStringLiteral("data module")));
        QVERIFY(log.contains(QStringLiteral("create FakeList1")));
        QVERIFY(topLevel(QStringLiteral("FakeList1")));
        cat.CloseCatalogs(true);
        QVERIFY(!isLoaded(books));
    }

    void foreignModeOpensNoWindow()
    {
        TCatalogSlots cat;
        cat.discover(fakeDir("prog"));
        // Mode 5 is slot 2's middle code: RunForm builds the data module, but the mode matches
        // neither mainWindowMode(2) nor referenceListMode(2), so no window is created.
        cat.launch(2, 5, nullptr, nullptr); // video's middle code
        const QStringList log = takeLog();
        QVERIFY(log.contains(QStringLiteral("data module")));
        QVERIFY(log.filter(QStringLiteral("create")).isEmpty());
        cat.CloseCatalogs(true);
    }

    void closeWithoutUnloadKeepsTheLibrary()
    {
        TCatalogSlots cat;
        cat.discover(fakeDir("prog"));
        cat.launch(3, mainWindowMode(3), nullptr, nullptr);
        // CloseCatalogs(false) runs DestroyForm but keeps the library mapped with Handle 1. Only
        // the later CloseCatalogs(true) unmaps it.
        cat.CloseCatalogs(false);
        QCOMPARE(cat.slot(3).Handle, 1);
        QVERIFY(isLoaded(fakeDir("prog/pln_fcd.so")));
        QVERIFY(takeLog().contains(QStringLiteral("destroy")));
        cat.CloseCatalogs(true);
        QVERIFY(!isLoaded(fakeDir("prog/pln_fcd.so")));
    }

    void launchFailures()
    {
        // A library without RunForm is refused at launch and not left loaded.
        TCatalogSlots noRun;
        noRun.discover(fakeDir("norun"));
        QVERIFY(noRun.isFound(2));
        // Mode 4 is slot 2's main-window code. Launch still throws because RunForm is missing, and
        // it unmaps the library again.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, noRun.launch(2, 4, nullptr, nullptr));
        QCOMPARE(noRun.slot(2).Handle, -1);
        QVERIFY(!isLoaded(fakeDir("norun/pln_norun.so")));

        // A library that went away after start-up.
        QTemporaryDir dir;
        // The copy under a new name still reports catalogue 4 at discovery. Removing the file
        // afterwards makes the later load fail.
        QVERIFY(QFile::copy(fakeDir("prog/pln_fdisks.so"), dir.filePath(QStringLiteral("pln_x.so"))));
        TCatalogSlots gone;
        gone.discover(dir.path());
        QVERIFY(gone.isFound(4));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("pln_x.so"))));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, gone.launch(4, 10, nullptr, nullptr));
        QCOMPARE(gone.slot(4).Handle, -1);
    }

    void progressPositions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        // The rows fit index*100/(count-1) rounded down, with a single component giving 100 at
        // once. For example, 2 of 7 is 200/6 = 33.
        QTest::newRow("first of five") << 0 << 5 << 0;
        QTest::newRow("second of five") << 1 << 5 << 25;
        QTest::newRow("last of five") << 4 << 5 << 100;
        QTest::newRow("rounded down") << 2 << 7 << 33;
        QTest::newRow("one component") << 0 << 1 << 100;
    }
    void progressPositions()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(int, position);
        QCOMPARE(progressPosition(index, count), position);
    }

    void progressOfAFakeDataModule_data()
    {
        QTest::addColumn<int>("catalogue");
        QTest::addColumn<QList<int>>("positions");
        // The row names give each catalogue library's component count as set at build time. Each
        // launch steps through the progressPosition values and then emits a final 0.
        QTest::newRow("five components") << 1 << QList<int>{0, 25, 50, 75, 100, 0};
        QTest::newRow("one component") << 2 << QList<int>{100, 0};
        QTest::newRow("three components") << 3 << QList<int>{0, 50, 100, 0};
    }
    void progressOfAFakeDataModule()
    {
        QFETCH(int, catalogue);
        QFETCH(QList<int>, positions);
        QProgressBar bar;
        bar.setRange(0, 100);
        // reset puts the value at minimum - 1, which is -1, so the protocol's first setValue(0) is
        // a change and emits valueChanged.
        bar.reset(); // below the range, so that a first 0 is seen too
        QList<int> seen;
        connect(&bar, &QProgressBar::valueChanged, this, [&](int v) { seen << v; });
        TCatalogSlots cat;
        cat.discover(fakeDir("prog"));
        cat.launch(catalogue, mainWindowMode(catalogue), &bar, nullptr);
        QCOMPARE(seen, positions);
        // A second launch finds its data module and leaves the bar alone.
        seen.clear();
        cat.launch(catalogue, mainWindowMode(catalogue), &bar, nullptr);
        // The data module still exists in the plug-in's globals, so RunForm skips
        // runProgressProtocol and the bar emits nothing.
        QVERIFY(seen.isEmpty());
        cat.CloseCatalogs(true);
    }

    void progressProtocolResetsOnFailure()
    {
        QProgressBar bar;
        bar.setRange(0, 100);
        // The callback throws at the third component. The exception leaves runProgressProtocol,
        // yet the bar is back at 0 afterwards.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runProgressProtocol(&bar, 4, [&](int i) {
                                     if (i == 2)
                                         throw std::runtime_error("table missing");
                                 }));
        QCOMPARE(bar.value(), 0);
    }

    void pluginListReferenceEndsAtDestroyForm()
    {
        UtilityPluginInfo info;
        info.name = QStringLiteral("x");
        info.path = QStringLiteral("/nowhere/x.so");
        // The list starts with one reference, the test's own, and holds two entries.
        PlugList plugs({info, info});
        QCOMPARE(TAPlugs_RefCount(plugs.data()), 1);
        TCatalogSlots cat;
        cat.discover(fakeDir("prog"));
        cat.launch(1, mainWindowMode(1), nullptr, plugs.data());
        // This reads as mode 1, the first run of this load, and two entries seen through
        // TAPlugs_Count.
        QVERIFY(takeLog().contains(QStringLiteral("run 1 #1 plugs 2")));
        QCOMPARE(TAPlugs_RefCount(plugs.data()), 2); // the books plug-in keeps it for its converters
        cat.launch(1, referenceListMode(1), nullptr, plugs.data());
        // The plug-in takes a reference only while it holds none, so the second run leaves the
        // count at 2.
        QCOMPARE(TAPlugs_RefCount(plugs.data()), 2);
        cat.CloseCatalogs(true);
        // DestroyForm releases the plug-in's reference and clears its pointer, so the count falls
        // back to the test's 1.
        QCOMPARE(TAPlugs_RefCount(plugs.data()), 1);
        QCOMPARE(plugs.count(), 2); // still the program's list
    }
};

// Creates the QApplication that the widgets and the plug-ins' log property need, then runs each
// private slot as a test.
QTEST_MAIN(TestCatalogLauncher)
#include "test_catalog_launcher.moc"
