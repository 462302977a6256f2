/*
 * Tests how utility plug-ins are found, listed, run and set up, using the fake libraries under the
 * FAKE_ROOT plug-in folder. A scan opens each library only long enough to read it, then gives a
 * list of records. PlugList wraps those records in a shared, reference-counted TPlugRec array, and
 * execution, the options file, the setup dialog and the settings grid all work from that list. One
 * scripted UI service is installed for the whole run and cleared before each case, together with
 * the fake log. Because of that, a case sees only its own questions, messages and plug-in calls.
 */
#include "host/options/UPlugGrid.h"
#include "host/options/UPlugSetup.h"
#include "platform/core/IniFile.h"
#include "platform/core/PluginContract.h"
#include "platform/core/UiService.h"
#include "platform/core/UtilityPlugins.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/host/fakes/FakeLog.h"

#include <dlfcn.h>

using namespace platform::plugin;

using fakes::isLoaded;
using fakes::takeLog;

namespace {

// The folder holds seven .so files, as scanListsEveryUsableLibrary counts them, and five of them
// are usable.
const QString kPlugins = QStringLiteral(FAKE_ROOT "/prog/plugins");

QString plugin(const char *name)
{
    return kPlugins + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".so");
}

// Set by direct, so that directCallSkipsTheLibrary can check that the procedure got the list's own
// array.
TPlugRec *g_directList = nullptr;
void direct(TPlugRec *plugs)
{
    g_directList = plugs;
}

// QVERIFY here returns from this helper only, not from the calling case. That is why every caller
// checks QTest::currentTestFailed() before going on.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestUtilityPlugins : public QObject {
    Q_OBJECT

    platform::ScriptedUiService ui;

private slots:
    void initTestCase() { platform::setUi(&ui); }
    // Drops scripted answers, recorded requests and the fake log left by the previous case.
    void init()
    {
        ui.requests.clear();
        ui.answers.clear();
        takeLog();
    }

    // The callback fires once per .so file, seven times, but only five are listed: the library
    // without GetName and the one that cannot be loaded are dropped. The list follows file-name
    // order, so u5_setup lands at index 3 and u6_noexec at index 4.
    void scanListsEveryUsableLibrary()
    {
        int calls = 0;
        const auto found = scanUtilityPlugins(kPlugins, [&] { ++calls; });
        QCOMPARE(calls, 7); // every .so, the broken one and the nameless one included
        QStringList names;
        for (const auto &p : found)
            names << p.name;
        // No GetName: not listed; not a library: not listed.
        QCOMPARE(names, (QStringList{"u1_menu", "u2_kind5", "u3_notype", "u5_setup", "u6_noexec"}));
        QCOMPARE(found[0].kind, 0);
        QCOMPARE(found[1].kind, 5);
        QCOMPARE(found[2].kind, 255); // no GetType
        QCOMPARE(found[0].description, QStringLiteral("u1_menu description"));
        QCOMPARE(found[0].path, plugin("u1_menu"));
        QVERIFY(!found[0].hasSetup);
        QVERIFY(found[3].hasSetup);
        // The scan must not leave any library loaded.
        for (const auto &p : found)
            QVERIFY2(!isLoaded(p.path), qPrintable(p.path));
    }

    void scanOfAMissingFolder()
    {
        QVERIFY(scanUtilityPlugins(QStringLiteral(FAKE_ROOT "/no-such-folder")).empty());
        QVERIFY(scanUtilityPlugins(QString()).empty());
    }

    void listLayout()
    {
        const auto found = scanUtilityPlugins(kPlugins);
        PlugList plugs(found);
        TPlugRec *raw = plugs.data();
        QCOMPARE(TAPlugs_Count(raw), intptr_t(found.size()));
        QCOMPARE(TAPlugs_RefCount(raw), 1);
        for (int i = 0; i < plugs.count(); ++i) {
            QCOMPARE(plugName(raw[i]), found[size_t(i)].name);
            QCOMPARE(plugDescription(raw[i]), found[size_t(i)].description);
            QCOMPARE(QString::fromUtf8(raw[i].Path), found[size_t(i)].path);
            QCOMPARE(int(raw[i].Kind), found[size_t(i)].kind);
            QVERIFY(raw[i].Handle == nullptr);
            QCOMPARE(raw[i].DirectCall, uint8_t(0));
        }
        {
            PlugList copy = plugs;
            QCOMPARE(copy.data(), raw);
            QCOMPARE(TAPlugs_RefCount(raw), 2);
        }
        QCOMPARE(TAPlugs_RefCount(raw), 1);
        QCOMPARE(PlugList().count(), 0);
        QCOMPARE(TAPlugs_Count(nullptr), 0);
    }

    // The name is cut to 255 characters. The description of 300 two-byte characters keeps 127 of
    // them, which is 254 bytes, while 128 would take 256. So the limit behaves as 255 bytes that
    // never split a character.
    void longNamesAreCut()
    {
        UtilityPluginInfo info;
        info.name = QString(300, QLatin1Char('n'));
        info.description = QString(300, QChar(0x0434)); // two bytes each
        info.path = QStringLiteral("/p/") + QString(400, QLatin1Char('x'));
        PlugList plugs({info});
        QCOMPARE(plugName(plugs.at(0)).size(), 255);
        QCOMPARE(plugDescription(plugs.at(0)), QString(127, QChar(0x0434)));
        QCOMPARE(plugPath(plugs.at(0)), info.path); // the path is never cut
    }

    // Running index 0 loads u1_menu, calls it once and unloads it again, clearing the record's
    // Handle.
    void executeRunsAndUnloads()
    {
        PlugList plugs(scanUtilityPlugins(kPlugins));
        QString error;
        QVERIFY(executeUtilityPlugin(plugs, 0, &error));
        QCOMPARE(takeLog(), QStringList{"execute u1_menu of 5"});
        QVERIFY(plugs.at(0).Handle == nullptr);
        QVERIFY(!isLoaded(plugin("u1_menu")));
    }

    // Index 4 is u6_noexec, which lacks Execute. Index 9 lies past the five records. Neither case
    // may call a plug-in or leave u6_noexec loaded.
    void executeFailuresAreReported_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no Execute") << 4 << "no Execute";
        QTest::newRow("no such entry") << 9 << "No plug-in";
    }
    void executeFailuresAreReported()
    {
        QFETCH(int, index);
        QFETCH(QString, reason);
        PlugList plugs(scanUtilityPlugins(kPlugins));
        QString error;
        QVERIFY(!executeUtilityPlugin(plugs, index, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(takeLog().isEmpty());
        QVERIFY(!isLoaded(plugin("u6_noexec")));
    }

    // The record outlives its file: execution fails, and the error starts with the library's file
    // name.
    void executeOfAVanishedLibrary()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(plugin("u1_menu"), dir.filePath(QStringLiteral("gone.so"))));
        PlugList plugs(scanUtilityPlugins(dir.path()));
        QCOMPARE(plugs.count(), 1);
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("gone.so"))));
        QString error;
        QVERIFY(!executeUtilityPlugin(plugs, 0, &error));
        QVERIFY(error.startsWith(QStringLiteral("gone.so")));
    }

    // Index 4 has no Execute, so success here shows that DirectProc was called with the list's
    // array instead of the library.
    void directCallSkipsTheLibrary()
    {
        PlugList plugs(scanUtilityPlugins(kPlugins));
        plugs.at(4).DirectCall = 1; // the one without Execute
        plugs.at(4).DirectProc = &direct;
        QString error;
        QVERIFY(executeUtilityPlugin(plugs, 4, &error));
        QCOMPARE(g_directList, plugs.data());
    }

    // The options file is the library path plus ".ini", and only when the library exports Setup. A
    // library without Setup, or one that will not load, gives an empty path and an error text.
    // Asking must not leave u5_setup loaded.
    void optionsFileOfSetup()
    {
        QString error;
        QCOMPARE(utilityPluginOptionsFile(plugin("u5_setup"), &error), plugin("u5_setup") + QStringLiteral(".ini"));
        QVERIFY(!isLoaded(plugin("u5_setup")));
        QVERIFY(utilityPluginOptionsFile(plugin("u1_menu"), &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("no Setup")));
        QVERIFY(utilityPluginOptionsFile(plugin("u7_broken"), &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    // Only "false" in any letter case flips to "true". Anything else flips to "false", including
    // "false " with its trailing blank, which shows the value is not trimmed.
    void toggledLogical_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        QTest::newRow("false") << "false" << "true";
        QTest::newRow("FALSE") << "FALSE" << "true";
        QTest::newRow("true") << "true" << "false";
        QTest::newRow("empty") << "" << "false";
        QTest::newRow("other") << "no" << "false";
        QTest::newRow("false with blank") << "false " << "false";
    }
    void toggledLogical()
    {
        QFETCH(QString, value);
        QFETCH(QString, result);
        QCOMPARE(host::PlugOptions::toggled(value), result);
    }

    // Rows are counted from 1, and row 0 is the header. The [OptType] lines go to options by
    // position, not by key: x=Dir gives Target a directory button and y=l gives Verbose a logical
    // one. Title has no type line, so it has no button. Two edits of row 2 go FALSE→true→false.
    // Saving writes each cell as it stands, blanks kept, leaves [OptType] untouched and accepts
    // the dialog.
    void setupDialogEditsByPosition()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("opts.ini"));
        // Types belong to options by position; the third option has no type line.
        writeFile(file, "[options]\nTarget=/old\nVerbose=FALSE\nTitle=abc\n[OptType]\nx=Dir\ny=l\n");
        if (QTest::currentTestFailed())
            return;
        host::TfrmPlugSetup form;
        form.LoadPluginOptions(file);
        QCOMPARE(form.optionCount(), 3);
        QCOMPARE(form.cellText(1, 0), QStringLiteral("Target"));
        QCOMPARE(form.cellText(3, 1), QStringLiteral("abc"));
        QVERIFY(form.hasCellButton(1));
        QVERIFY(form.hasCellButton(2));
        QVERIFY(!form.hasCellButton(3));
        QVERIFY(!form.hasCellButton(0)); // the header row

        form.grOptionsDoCellEdit(2);
        QCOMPARE(form.cellText(2, 1), QStringLiteral("true"));
        form.grOptionsDoCellEdit(2);
        QCOMPARE(form.cellText(2, 1), QStringLiteral("false"));

        // The scripted cancel answers the directory request, which starts at the cell's value
        // "/old", so the cell keeps that value. The scripted text after it replaces the value.
        ui.pushCancel();
        form.grOptionsDoCellEdit(1);
        QCOMPARE(form.cellText(1, 1), QStringLiteral("/old"));
        QCOMPARE(ui.requests.last().kind, platform::UiRequest::Directory);
        QCOMPARE(ui.requests.last().title, QStringLiteral("Select path"));
        QCOMPARE(ui.requests.last().dir, QStringLiteral("/old"));
        ui.pushText(QStringLiteral("/new place"));
        form.grOptionsDoCellEdit(1);
        QCOMPARE(form.cellText(1, 1), QStringLiteral("/new place"));

        form.grOptionsDoCellEdit(3); // no button: nothing happens
        QCOMPARE(form.cellText(3, 1), QStringLiteral("abc"));
        form.setCellText(3, 1, QStringLiteral("  spaced  "));

        form.Button1Click();
        const platform::IniFile ini(file);
        QCOMPARE(ini.readString(QStringLiteral("options"), QStringLiteral("Target")), QStringLiteral("/new place"));
        QCOMPARE(ini.readString(QStringLiteral("options"), QStringLiteral("Verbose")), QStringLiteral("false"));
        QCOMPARE(ini.readString(QStringLiteral("options"), QStringLiteral("Title")), QStringLiteral("  spaced  "));
        QCOMPARE(ini.readSectionLines(QStringLiteral("OptType")), (QStringList{"x=Dir", "y=l"}));
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    // Flag is toggled in the grid, but Button2 rejects the dialog, so the file keeps "true".
    void setupDialogCancelDiscards()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("opts.ini"));
        writeFile(file, "[options]\nFlag=true\n[OptType]\nFlag=L\n");
        if (QTest::currentTestFailed())
            return;
        host::TfrmPlugSetup form;
        form.LoadPluginOptions(file);
        form.grOptionsDoCellEdit(1);
        form.Button2->click();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(platform::IniFile(file).readString(QStringLiteral("options"), QStringLiteral("Flag")),
                 QStringLiteral("true"));
    }

    // Grid rows are counted from 0 for items and cell widgets, but PlugGridBeforeCellSelect counts
    // from 1. So u5_setup, the fourth record, is row 4 there and row 3 for cellWidget. Rows past
    // the list, up to 6, never allow a button.
    void settingsGrid()
    {
        host::TPlugGrid grid;
        grid.mPluginsClick(PlugList(scanUtilityPlugins(kPlugins)), nullptr);
        QCOMPARE(grid.rowCount(), 5);
        QCOMPARE(grid.horizontalHeaderItem(0)->text(), QStringLiteral("sPlugGrid1"));
        QCOMPARE(grid.item(0, 0)->text(), QStringLiteral("u1_menu.so"));
        QCOMPARE(grid.item(2, 1)->text(), QStringLiteral("u3_notype description"));
        // Only the plug-in with Setup (row 4) has a button, and only in the third column.
        for (int row = 0; row <= 6; ++row)
            for (int column = 0; column < 3; ++column)
                QCOMPARE(grid.PlugGridBeforeCellSelect(column, row), row == 4 && column == 2);
        QVERIFY(grid.cellWidget(3, 2));
        QVERIFY(!grid.cellWidget(0, 2));
    }

    // An empty list still leaves one blank row without items, and editing it neither asks nor
    // tells the user anything.
    void settingsGridOfAnEmptyList()
    {
        host::TPlugGrid grid;
        grid.mPluginsClick(PlugList(), nullptr);
        QCOMPARE(grid.rowCount(), 1);
        QVERIFY(!grid.item(0, 0));
        QCOMPARE(grid.horizontalHeaderItem(2)->text(), QStringLiteral("sPlugGrid3"));
        QVERIFY(!grid.PlugGridBeforeCellSelect(2, 1));
        grid.PlugGridDoCellEdit(1); // nothing to do
        QVERIFY(ui.requests.isEmpty());
    }

    // The copied folder lists u1_menu first and u5_setup second, so PlugGridDoCellEdit(2) opens
    // u5_setup. showDialog is replaced so no modal window runs, and the form is read from
    // "u5_setup.so.ini". Row 1, u1_menu, has no Setup and only gives the "NoPlugSetup" message.
    void settingsGridOpensTheOptions()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(plugin("u5_setup"), dir.filePath(QStringLiteral("u5_setup.so"))));
        QVERIFY(QFile::copy(plugin("u1_menu"), dir.filePath(QStringLiteral("u1_menu.so"))));
        writeFile(dir.filePath(QStringLiteral("u5_setup.so.ini")), "[options]\nA=1\nB=2\n");
        if (QTest::currentTestFailed())
            return;
        host::TPlugGrid grid;
        grid.mPluginsClick(PlugList(scanUtilityPlugins(dir.path())), nullptr);
        QStringList shown;
        grid.showDialog = [&](host::TfrmPlugSetup &form) {
            for (int row = 1; row <= form.optionCount(); ++row)
                shown << form.cellText(row, 0) + QLatin1Char('=') + form.cellText(row, 1);
        };
        grid.PlugGridDoCellEdit(2);
        QCOMPARE(shown, (QStringList{"A=1", "B=2"}));
        QVERIFY(!isLoaded(dir.filePath(QStringLiteral("u5_setup.so"))));
        QVERIFY(ui.requests.isEmpty());

        // A library without Setup says so.
        shown.clear();
        grid.PlugGridDoCellEdit(1);
        QVERIFY(shown.isEmpty());
        QCOMPARE(ui.messages(), QStringList{"NoPlugSetup"});
    }

    // A missing options file gives no rows at all, unlike the settings grid's blank row.
    void setupDialogOfAMissingFile()
    {
        host::TfrmPlugSetup form;
        form.LoadPluginOptions(QStringLiteral("/no/such/options.ini"));
        QCOMPARE(form.optionCount(), 0);
        QCOMPARE(form.grOptions->rowCount(), 0);
    }
};

QTEST_MAIN(TestUtilityPlugins)
#include "test_utility_plugins.moc"
