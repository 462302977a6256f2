/*
 * Tests TMainForm over a temporary program folder that makeProgram fills with copied catalogue
 * libraries, optional utility plug-ins and language files. HOME points at a temporary folder, and
 * a scripted UI service records every message and question and answers from preset buttons or a
 * handler. Each test starts a form through FormCreate and checks the enabled actions, aliases,
 * settings, plug-in logs, splash frames and UI requests. init resets the settings, aliases, the
 * desktop entry and the two static hooks for the database engine check and the options dialog.
 * cleanup clears the splash pointer and the program folder, so each test starts alike.
 */
#include "host/artwork/Splash.h"
#include "host/shell/UMain.h"
#include "host/options/UOption.h"
#include "platform/core/Paths.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/db/Aliases.h"
#include "catalogs/Catalogues.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QLabel>
#include <QDir>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "fixtures/HeldFile.h"
#include "tests/host/fakes/FakeLog.h"

#include <algorithm>
#include <memory>

using namespace host;

using fakes::isLoaded;
using fakes::takeLog;

namespace {

bool copyInto(const QString &from, const QString &toDir)
{
    // The copy keeps the file name. QFile::copy does not overwrite an existing target, so callers
    // check the result.
    return QFile::copy(from, QDir(toDir).filePath(QFileInfo(from).fileName()));
}

// How many indexes a catalogue file holds (-1 when it cannot be read).
int indexCount(const QString &file)
{
    // The -1 stays when the file cannot be opened or the query fails.
    int n = -1;
    {
        // The inner block ends the database and query objects before removeDatabase, which must
        // not run while a connection object is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-indexes"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            // sql IS NOT NULL leaves out the automatic indexes that SQLite makes for UNIQUE and
            // PRIMARY KEY constraints, which cannot be dropped.
            if (q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))
                && q.next())
                n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-indexes"));
    return n;
}

// Drops the first index of a catalogue file, as a damaged or older file may lack one.
bool dropAnIndex(const QString &file)
{
    bool dropped = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-drop"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")) && q.next()) {
                const QString name = q.value(0).toString();
                // finish ends the pending SELECT first, because SQLite refuses to drop an index
                // while a statement is still reading the schema.
                q.finish();
                dropped = q.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-drop"));
    return dropped;
}

} // namespace

// The main window over a program folder of stand-in plug-ins.
class TestMainForm : public QObject {
    Q_OBJECT

    platform::ScriptedUiService ui;
    // initTestCase points HOME here, so the desktop folder and shortcut tests work under this
    // folder.
    QTemporaryDir home;
    // Each makeProgram replaces this folder, and the previous folder is deleted along with its
    // QTemporaryDir.
    std::unique_ptr<QTemporaryDir> prog;

    // A program folder with the given catalogue libraries and, optionally, the utility plug-ins.
    void makeProgram(const QStringList &catalogues, bool utilities)
    {
        prog = std::make_unique<QTemporaryDir>();
        for (const QString &c : catalogues)
            QVERIFY(copyInto(QStringLiteral(FAKE_ROOT "/prog/") + c, prog->path()));
        if (utilities) {
            QDir(prog->path()).mkdir(QStringLiteral("plugins"));
            const QDir src(QStringLiteral(FAKE_ROOT "/prog/plugins"));
            for (const QString &f : src.entryList({QStringLiteral("*.so")}, QDir::Files))
                QVERIFY(copyInto(src.filePath(f), prog->filePath(QStringLiteral("plugins"))));
        }
        // The form reads its action texts from this language file at start-up.
        QVERIFY(copyInto(QStringLiteral(CATALOG_SOURCE_DIR "/data/english.lng"), prog->path()));
        // This points the program's lookups at the temporary folder; cleanup sets it back to an
        // empty string.
        platform::setProgramDir(prog->path());
    }

    std::unique_ptr<TMainForm> started()
    {
        auto form = std::make_unique<TMainForm>();
        // A failed FormCreate gives null, so callers can QVERIFY the result.
        if (!form->FormCreate())
            return nullptr;
        return form;
    }

    // A program folder of the four catalogues with their schema files, each checked at start-up,
    // started once so that their files exist.
    void startFourCheckedCatalogues()
    {
        makeProgram({QStringLiteral("pln_fbooks.so"), QStringLiteral("pln_fvideo.so"), QStringLiteral("pln_fcd.so"),
                     QStringLiteral("pln_fdisks.so")},
                    false);
        // Stops here when a check inside makeProgram failed.
        if (QTest::currentTestFailed())
            return;
        // For every catalogue in kCatalogues, its schema file is copied beside the libraries and
        // its start-up check is switched on.
        for (const catalogs::CatalogueInfo &c : catalogs::kCatalogues) {
            QVERIFY(copyInto(QStringLiteral(CATALOG_SOURCE_DIR "/data/") + QLatin1String(c.schemaFile), prog->path()));
            platform::Settings().WriteBool(QLatin1String(c.checkOnLoad), true);
        }
        // This first start creates the catalogue files. No messages means they start out sound,
        // ready for the tests to damage or hold.
        QVERIFY(started());
        QCOMPARE(ui.messages(), QStringList());
    }

    static QStringList menuTexts(QMenu *menu)
    {
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        return texts;
    }

private slots:
    void initTestCase()
    {
        // Every message and question goes to the scripted service instead of a real dialog.
        platform::setUi(&ui);
        // The desktop folder is looked up under HOME: keep it away from the real one.
        qputenv("HOME", QFile::encodeName(home.path()));
    }

    void init()
    {
        ui.requests.clear();
        ui.answers.clear();
        takeLog();
        // Removing the alias file and the desktop entry makes each test start with no aliases and
        // no shortcut.
        QFile::remove(platform::db::aliasFilePath());
        QFile::remove(QDir(home.path()).filePath(QStringLiteral("Desktop/Catalog.desktop")));
        platform::Settings settings;
        // All four start-up checks are switched off, so only the tests that switch one on see a
        // catalogue being checked.
        for (const char *name : {"CheckOnLoadBook", "CheckOnLoadVideo", "CheckOnLoadCD", "CheckOnLoadComp"})
            settings.WriteBool(QLatin1String(name), false);
        settings.WriteBool(QStringLiteral("CreateDesktopShortcut"), false);
        // By default the database engine check passes; missingDatabaseEngineStopsStartUp replaces
        // this hook.
        TMainForm::databaseEngineAvailable = [] { return true; };
        // The settings dialog is closed at once instead of waiting for a user.
        TMainForm::execOptions = [](TOptionForm &dialog) {
            // After reject, result returns QDialog::Rejected, the value a user cancelling the
            // dialog would give.
            dialog.reject();
            return dialog.result();
        };
    }

    void cleanup()
    {
        // Tests point SplashForm at a TSplashForm on their own stack, so it must not outlive the
        // test.
        SplashForm = nullptr;
        platform::setProgramDir(QString());
    }

    void missingDatabaseEngineStopsStartUp()
    {
        makeProgram({QStringLiteral("pln_fbooks.so")}, false);
        if (QTest::currentTestFailed())
            return;
        // With the engine check failing, FormCreate must stop before any action is enabled or any
        // alias is written.
        TMainForm::databaseEngineAvailable = [] { return false; };
        TMainForm form;
        QVERIFY(!form.FormCreate());
        QCOMPARE(ui.messages(), QStringList{"BDE not installed!"});
        QVERIFY(!form.acDLL[0]->isEnabled());
        QVERIFY(!platform::db::aliasExists(QStringLiteral("BooksDB")));
    }

    void startUpEnablesFoundCatalogues()
    {
        // Only the books and cd libraries are copied, plus the utility plug-ins, so the expected
        // arrays mark slots 1 and 3.
        makeProgram({QStringLiteral("pln_fbooks.so"), QStringLiteral("pln_fcd.so")}, true);
        if (QTest::currentTestFailed())
            return;
        TSplashForm splash;
        SplashForm = &splash;
        auto form = started();
        QVERIFY(form);
        QVERIFY(ui.messages().isEmpty());
        const bool expected[4] = {true, false, true, false};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(form->acDLL[i]->isEnabled(), expected[i]);
            QCOMPARE(form->acSpr[i]->isEnabled(), expected[i]);
            // Only the icons of found catalogues were animated.
            QCOMPARE(splash.iconFrame(i + 1), expected[i] ? 6 : 0);
        }
        QVERIFY(form->acExit->isEnabled());
        // 20 is the splash's last progress frame: in splashRingShape, setProgressFrame(25) reads
        // back as 20.
        QCOMPARE(splash.progressFrame(), 20);
        // Aliases only for the catalogues found, on folders of their own.
        QVERIFY(platform::db::aliasExists(QStringLiteral("BooksDB")));
        QVERIFY(platform::db::aliasExists(QStringLiteral("CDDB")));
        QVERIFY(!platform::db::aliasExists(QStringLiteral("VideoDB")));
        QVERIFY(platform::db::aliasFolder(QStringLiteral("BooksDB")).endsWith(QStringLiteral("/BookDB")));
        // New catalogues live in the per-user data folder, never in the program folder.
        QVERIFY(platform::db::aliasFolder(QStringLiteral("BooksDB")).startsWith(platform::writableDataDir()));
        QVERIFY(!platform::db::aliasFolder(QStringLiteral("BooksDB")).startsWith(prog->path()));
        // Menu of the utility plug-ins of kind 0, in scan order.
        QCOMPARE(menuTexts(form->mPlugs), (QStringList{"u1_menu", "u5_setup", "u6_noexec"}));
        // The second entry's Tag (3) differs from its menu position (1), so menu entries are not
        // numbered by menu order.
        QCOMPARE(form->mPlugs->actions().at(1)->property("Tag").toInt(), 3);
        // The status tip is GetName's text for a nonzero index, the name followed by "
        // description".
        QCOMPARE(form->mPlugs->actions().at(0)->statusTip(), QStringLiteral("u1_menu description"));
        QCOMPARE(form->Plugs.count(), 5);
        // Texts come from the language file.
        QCOMPARE(form->acDLL[0]->text(), QStringLiteral("Book catalogue"));
    }

    // The first start stores the language it chose, so that every catalogue reads the same one
    // as the settings dialog shows.
    void firstStartStoresTheLanguage()
    {
        makeProgram({QStringLiteral("pln_fcd.so")}, false);
        if (QTest::currentTestFailed())
            return;
        // With no stored language, the first start must pick english.lng, the only language file
        // that makeProgram copies.
        platform::Settings().DeleteValue(QStringLiteral("CurLanguage"));
        auto form = started();
        QVERIFY(form);
        platform::Settings settings;
        QVERIFY(settings.ValueExists(QStringLiteral("CurLanguage")));
        QCOMPARE(settings.ReadString(QStringLiteral("CurLanguage"), QString()), QStringLiteral("english.lng"));
        // A language chosen before is left as it is.
        settings.WriteString(QStringLiteral("CurLanguage"), QStringLiteral("russian.lng"));
        // The first form is destroyed before the second starts, so only one TMainForm exists at a
        // time.
        form.reset();
        form = started();
        QCOMPARE(platform::Settings().ReadString(QStringLiteral("CurLanguage"), QString()), QStringLiteral("russian.lng"));
        form.reset();
        // The settings persist into later test functions, so the language they expect is put back.
        platform::Settings().WriteString(QStringLiteral("CurLanguage"), QStringLiteral("english.lng"));
    }

    void existingAliasIsKept()
    {
        makeProgram({QStringLiteral("pln_fvideo.so")}, false);
        if (QTest::currentTestFailed())
            return;
        QTemporaryDir elsewhere;
        // The alias set before start-up points outside the data folder, and start-up must leave it
        // unchanged.
        platform::db::setAliasFolder(QStringLiteral("VideoDB"), elsewhere.path());
        auto form = started();
        QVERIFY(form);
        QCOMPARE(platform::db::aliasFolder(QStringLiteral("VideoDB")), elsewhere.path());
    }

    void emptyProgramFolder()
    {
        makeProgram({}, false);
        if (QTest::currentTestFailed())
            return;
        TSplashForm splash;
        SplashForm = &splash;
        auto form = started();
        QVERIFY(form);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!form->acDLL[i]->isEnabled());
            QVERIFY(!form->acSpr[i]->isEnabled());
        }
        // With no libraries found, no alias is written and the utility menu is empty.
        QVERIFY(platform::db::aliasNames().isEmpty());
        QVERIFY(form->mPlugs->actions().isEmpty());
        QCOMPARE(form->Plugs.count(), 0);
        // Discovery finishes the progress only when it found files.
        splash.setProgressFrame(3);
        form->Init();
        QCOMPARE(splash.progressFrame(), 3);
    }

    void launchAndTheSettingsQuestion()
    {
        makeProgram({QStringLiteral("pln_fbooks.so"), QStringLiteral("pln_fvideo.so")}, false);
        if (QTest::currentTestFailed())
            return;
        auto form = started();
        QVERIFY(form);

        // Nothing launched yet: no question.
        form->mOptionsClick();
        QVERIFY(ui.requests.isEmpty());

        // acDLL[0] opens the books main window (mode 1) and acSpr[1] the video reference lists
        // (mode 6). Neither passes a plug-in list, so both log "plugs 0".
        form->acDLL[0]->trigger();
        form->acSpr[1]->trigger();
        QStringList log = takeLog();
        QVERIFY(log.contains(QStringLiteral("run 1 #1 plugs 0")));
        QVERIFY(log.contains(QStringLiteral("run 6 #1 plugs 0")));
        QVERIFY(log.contains(QStringLiteral("create FakeList2")));

        // Cancel keeps the catalogues open.
        ui.pushButton(platform::BtnCancel);
        form->mOptionsClick();
        // Exactly one OK/Cancel question is asked. After Cancel no DestroyForm ran and the books
        // slot keeps Handle 1.
        QCOMPARE(ui.requests.size(), 1);
        QCOMPARE(ui.requests[0].buttons, unsigned(platform::BtnOk | platform::BtnCancel));
        QCOMPARE(ui.requests[0].text, QStringLiteral("All open catalogues will be closed. Continue?"));
        QVERIFY(takeLog().isEmpty());
        QCOMPARE(form->Slots.slot(1).Handle, 1);

        // OK closes them.
        ui.pushButton(platform::BtnOk);
        form->mOptionsClick();
        // OK runs DestroyForm in both launched libraries and resets the books handle to -1.
        QCOMPARE(takeLog(), (QStringList{"destroy", "destroy"}));
        QCOMPARE(form->Slots.slot(1).Handle, -1);

        // Asked again although every catalogue is closed now.
        ui.requests.clear();
        ui.pushButton(platform::BtnCancel);
        form->mOptionsClick();
        // Closing keeps each slot's Loaded flag true, so the question is asked again.
        QCOMPARE(ui.requests.size(), 1);
    }

    void settingsTranslateTheWindowAgain()
    {
        makeProgram({QStringLiteral("pln_fbooks.so")}, false);
        if (QTest::currentTestFailed())
            return;
        // The second language file is copied beside english.lng, so the dialog's list can offer
        // it.
        QVERIFY(copyInto(QStringLiteral(CATALOG_SOURCE_DIR "/data/russian.lng"), prog->path()));
        auto form = started();
        QVERIFY(form);
        QCOMPARE(form->acDLL[0]->text(), QStringLiteral("Book catalogue"));
        // The dialog's language list changes the window's language, also when it is closed.
        TMainForm::execOptions = [](TOptionForm &dialog) {
            // If the box or the entry is missing, index stays -1 and nothing changes, so the
            // comparisons below fail instead of the code crashing.
            auto *box = dialog.findChild<QComboBox *>(QStringLiteral("LangBox"));
            const int index = box ? box->findText(QStringLiteral("russian.lng")) : -1;
            if (index >= 0) {
                box->setCurrentIndex(index);
                // setCurrentIndex does not emit activated, which Qt emits only for user choices,
                // so the test emits it as a user would.
                emit box->activated(index);
            }
            dialog.reject();
            return dialog.result();
        };
        form->mOptionsClick();
        // The language change holds even though the dialog was rejected afterwards.
        QCOMPARE(form->CurLanguage, QStringLiteral("russian.lng"));
        QCOMPARE(form->acDLL[0]->text(), QString::fromUtf8("Каталог книг"));
        QCOMPARE(form->mPlugs->title(), QString::fromUtf8("Внешние модули"));
    }

    void closingDestroysAndRecordsTheVersion()
    {
        makeProgram({QStringLiteral("pln_fdisks.so")}, false);
        if (QTest::currentTestFailed())
            return;
        // Deleting the value first proves that closing the window writes it.
        platform::Settings().DeleteValue(QStringLiteral("LastStartVersion"));
        auto form = started();
        QVERIFY(form);
        // The disks catalogue is launched, so closing has exactly one library to destroy.
        form->acDLL[3]->trigger();
        takeLog();
        form->close();
        QCOMPARE(takeLog(), QStringList{"destroy"});
        QCOMPARE(platform::Settings().ReadString(QStringLiteral("LastStartVersion"), QString()), QStringLiteral("1.4.5"));
    }

    void utilityMenuCommands()
    {
        makeProgram({}, true);
        if (QTest::currentTestFailed())
            return;
        auto form = started();
        QVERIFY(form);
        // Execute receives the program's list of all five utility plug-ins, hence "of 5".
        form->mPlugs->actions().at(0)->trigger();
        QCOMPARE(takeLog(), QStringList{"execute u1_menu of 5"});
        QVERIFY(ui.requests.isEmpty());
        // The one without Execute is reported, not called.
        form->mPlugs->actions().at(2)->trigger();
        // u6_noexec has no Execute export, so the menu command shows one request and logs nothing.
        QCOMPARE(ui.requests.size(), 1);
        QVERIFY(ui.requests[0].text.contains(QStringLiteral("no Execute")));
        QVERIFY(takeLog().isEmpty());
    }

    void launchFailureIsShown()
    {
        makeProgram({QStringLiteral("pln_fcd.so")}, false);
        if (QTest::currentTestFailed())
            return;
        auto form = started();
        QVERIFY(form);
        // The library is removed after discovery, so the launch throws and the form turns the
        // exception into one error message.
        QVERIFY(QFile::remove(prog->filePath(QStringLiteral("pln_fcd.so"))));
        form->acDLL[2]->trigger();
        QCOMPARE(ui.requests.size(), 1);
        QCOMPARE(ui.requests[0].icon, platform::MsgIcon::Error);
    }

    void missingSchemaFileIsReported()
    {
        makeProgram({QStringLiteral("pln_fbooks.so")}, false);
        if (QTest::currentTestFailed())
            return;
        // Checking books at start-up without a copied bookdb.ini gives one File Not Found message,
        // yet books stays enabled.
        platform::Settings().WriteBool(QStringLiteral("CheckOnLoadBook"), true);
        auto form = started();
        QVERIFY(form);
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY(ui.messages()[0].startsWith(QStringLiteral("File Not Found - ")));
        QVERIFY(ui.messages()[0].endsWith(QStringLiteral("bookdb.ini")));
        QVERIFY(form->acDLL[0]->isEnabled());
    }

    // A settings file that cannot be read: start-up goes on with the defaults, the file is kept
    // beside under another name, one message names both files, and the catalogues are found.
    void damagedSettingsFileDoesNotStopStartUp_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Each row damages the settings file differently: no header, a value that cannot be
        // parsed, bytes that are not text, and a file cut off mid-line.
        QTest::newRow("no header") << QByteArray("[HKEY_CURRENT_USER\\Software\\Varnel]\n\"a\"=\"1\"\n");
        QTest::newRow("broken value") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Varnel\\Catalog]\n"
                                                    "\"CheckOnLoadBook\"=dword:zz\n");
        QTest::newRow("not text") << QByteArray("REGEDIT4\n\xff\xfe\x00\x01garbage");
        QTest::newRow("cut off") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Var");
    }
    void damagedSettingsFileDoesNotStopStartUp()
    {
        QFETCH(QByteArray, content);
        makeProgram({QStringLiteral("pln_fbooks.so"), QStringLiteral("pln_fcd.so")}, false);
        if (QTest::currentTestFailed())
            return;
        // The settings store's own file is overwritten before start-up, so FormCreate reads the
        // damaged content.
        const QString path = platform::RegistryStore::defaultPath();
        const QString aside = path + QStringLiteral(".damaged");
        // Removing a leftover .damaged file from an earlier row makes sure that any copy found
        // later was written by this start.
        QFile::remove(aside);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        auto form = started();
        QVERIFY(form);
        QVERIFY(form->acDLL[0]->isEnabled());
        QVERIFY(form->acSpr[0]->isEnabled());
        QVERIFY(form->acDLL[2]->isEnabled());
        // The video library was not copied, so its action stays off: discovery ran as usual after
        // the settings fell back to their defaults.
        QVERIFY(!form->acDLL[1]->isEnabled());

        // Other messages may appear too; only those that name registry.reg are counted.
        QStringList aboutSettings;
        for (const QString &m : ui.messages())
            if (m.contains(QStringLiteral("registry.reg")))
                aboutSettings << m;
        QCOMPARE(aboutSettings.size(), 1);
        QVERIFY2(aboutSettings[0].contains(path) && aboutSettings[0].contains(aside), qPrintable(aboutSettings[0]));
        QVERIFY(aboutSettings[0].contains(QStringLiteral("default")));
        // The damaged file is kept as it was.
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        kept.close();
        QFile::remove(aside);
    }

    // An alias folder that is no full path is refused by name, once, and nothing is created
    // under the current folder; launching that catalogue says the same once more and loads
    // nothing.
    void relativeAliasFolderIsRefusedOnce_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("check");
        // The rows use a relative folder with and without the start-up check, and one starting
        // with "./" and containing non-ASCII letters.
        QTest::newRow("checked at start") << QStringLiteral("rel/books") << true;
        QTest::newRow("not checked at start") << QStringLiteral("books") << false;
        QTest::newRow("dot") << QStringLiteral("./Книги") << true;
    }
    void relativeAliasFolderIsRefusedOnce()
    {
        QFETCH(QString, folder);
        QFETCH(bool, check);
        makeProgram({QStringLiteral("pln_fbooks.so")}, false);
        if (QTest::currentTestFailed())
            return;
        platform::Settings().WriteBool(QStringLiteral("CheckOnLoadBook"), check);
        {
            QFile f(platform::db::aliasFilePath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The alias file is written directly, with a folder that is not an absolute path.
            f.write(QStringLiteral("[Aliases]\nBooksDB=%1\n").arg(folder).toUtf8());
        }
        const QString cwd = QDir::currentPath();
        QTemporaryDir work;
        // A fresh current folder means anything created relative to it shows up in the check at
        // the end.
        QDir::setCurrent(work.path());
        auto form = started();
        QVERIFY(form);
        // One message at start-up names both the folder and the alias, whether or not books is
        // checked.
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY2(ui.messages()[0].contains(folder) && ui.messages()[0].contains(QStringLiteral("BooksDB")),
                 qPrintable(ui.messages()[0]));
        QVERIFY(form->acDLL[0]->isEnabled());
        takeLog();
        // The launch is refused again: a second message, no RunForm log, and the library never
        // mapped.
        form->acDLL[0]->trigger();
        QCOMPARE(ui.messages().size(), 2);
        QVERIFY(ui.messages()[1].contains(folder));
        QVERIFY(takeLog().isEmpty());
        QVERIFY(!isLoaded(prog->filePath(QStringLiteral("pln_fbooks.so"))));
        // The current folder is restored before the temporary one is listed and, at scope end,
        // deleted.
        QDir::setCurrent(cwd);
        QVERIFY(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    // A catalogue file held by another program at start-up: its check says that the file is in
    // use, never that it is damaged, and offers to try again. Retry, once the other program has
    // let go, checks it (the index dropped meanwhile is there again); Cancel leaves the file as
    // it was. Either way the other catalogues are checked and start-up ends.
    void catalogueInUseAtStartUp_data()
    {
        QTest::addColumn<int>("catalogue");
        QTest::addColumn<bool>("retry");
        QTest::newRow("books, retry") << 1 << true;
        QTest::newRow("video, retry") << 2 << true;
        QTest::newRow("cd, retry") << 3 << true;
        QTest::newRow("disks, retry") << 4 << true;
        QTest::newRow("disks, cancel") << 4 << false;
    }
    void catalogueInUseAtStartUp()
    {
        QFETCH(int, catalogue);
        QFETCH(bool, retry);
        startFourCheckedCatalogues();
        if (QTest::currentTestFailed())
            return;

        // The database file is found through the catalogue's alias.
        const QString file = platform::db::aliasDatabaseFile(catalogs::catalogueAlias(catalogue));
        const int indexes = indexCount(file);
        QVERIFY(indexes > 0);
        // With one index gone, a check that completes is visible because it puts the index back.
        QVERIFY(dropAnIndex(file));
        QCOMPARE(indexCount(file), indexes - 1);

        // other holds the file until release is called; held() confirms that it took hold.
        testfixture::HeldFile other(file);
        QVERIFY(other.held());
        ui.requests.clear();
        // The handler answers the in-use question: for retry it first lets the file go, so the
        // second attempt succeeds; otherwise it cancels.
        ui.handler = [&](const platform::UiRequest &) {
            platform::UiAnswer a;
            a.button = platform::BtnCancel;
            if (retry) {
                other.release();
                a.button = platform::BtnRetry;
            }
            return a;
        };
        auto form = started();
        // The handler is cleared at once, because it captures locals of this test.
        ui.handler = nullptr;
        QVERIFY(form);
        QCOMPARE(ui.messages().size(), 1);
        const QString text = ui.messages().first();
        QVERIFY2(text.contains(QDir::toNativeSeparators(file)) && text.contains(QStringLiteral("in use by another program"))
                     && !text.contains(QStringLiteral("damaged")),
                 qPrintable(text));
        QCOMPARE(ui.requests.first().buttons, unsigned(platform::BtnRetry | platform::BtnCancel));
        for (int n = 0; n < catalogs::kCatalogueCount; ++n)
            QVERIFY(form->acDLL[n]->isEnabled());
        other.release();
        // Retry lets the check restore the missing index; Cancel leaves the file one index short.
        QCOMPARE(indexCount(file), retry ? indexes : indexes - 1);
    }

    // The catalogues are checked side by side: while one file is held by another program (its
    // check waits for the lock), the splash stays alive and the others are checked. Each still
    // says what it says alone, in catalogue order: the file in use asks to try again and, on
    // Cancel, is left as it was; the damaged file is named as damaged and not written to; the
    // sound ones get their indexes back.
    void lockedAndDamagedFilesSideBySide()
    {
        startFourCheckedCatalogues();
        if (QTest::currentTestFailed())
            return;

        QStringList files;
        QList<int> indexes;
        for (int n = 1; n <= catalogs::kCatalogueCount; ++n) {
            files << platform::db::aliasDatabaseFile(catalogs::catalogueAlias(n));
            indexes << indexCount(files.last());
            QVERIFY(indexes.last() > 0);
            QVERIFY(dropAnIndex(files.last()));
        }
        // These are positions in files: books (0) is held and cd (2) damaged, while video (1) and
        // disks (3) stay sound.
        const int held = 0, damaged = 2;
        // The next start makes that catalogue anew.
        const auto removeDamaged = qScopeGuard([&] { QFile::remove(files[damaged]); });
        QFile bad(files[damaged]);
        QVERIFY(bad.open(QIODevice::ReadWrite));
        QByteArray bytes = bad.readAll();
        // The first 16 bytes are SQLite's header string, so after this the file no longer opens as
        // a database; the rest stays as it was.
        bytes.replace(0, 16, QByteArray("not a database!!"));
        QVERIFY(bad.seek(0));
        QCOMPARE(bad.write(bytes), qint64(bytes.size()));
        bad.close();

        testfixture::HeldFile other(files[held]);
        QVERIFY(other.held());
        ui.requests.clear();
        // Every question is cancelled, so start-up never waits for the held file to be released.
        ui.handler = [](const platform::UiRequest &) {
            platform::UiAnswer a;
            a.button = platform::BtnCancel;
            return a;
        };
        // Window messages are processed all along: no gap as long as the wait for the lock.
        QElapsedTimer clock;
        qint64 last = 0, longestGap = 0;
        QTimer tick;
        tick.setInterval(20);
        // Ticks fire only while events are processed, so the longest gap between them bounds any
        // stretch where start-up blocked the event loop.
        connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        tick.start();
        auto form = started();
        tick.stop();
        ui.handler = nullptr;
        QVERIFY(form);
        QVERIFY2(longestGap < 2500, qPrintable(QStringLiteral("no window message for %1 ms").arg(longestGap)));

        const QStringList said = ui.messages();
        // The two messages come in catalogue order, the held books file first and the damaged cd
        // file second; the sound files give none.
        QCOMPARE(said.size(), 2);
        QVERIFY2(said[0].contains(QDir::toNativeSeparators(files[held])) && said[0].contains(QStringLiteral("in use by another program"))
                     && !said[0].contains(QStringLiteral("damaged")),
                 qPrintable(said[0]));
        QCOMPARE(ui.requests.first().buttons, unsigned(platform::BtnRetry | platform::BtnCancel));
        QVERIFY2(said[1].contains(QDir::toNativeSeparators(files[damaged])) && said[1].contains(QStringLiteral("damaged")),
                 qPrintable(said[1]));
        other.release();
        // The damaged file still holds exactly the bytes written above, and the absence of an
        // SQLite journal beside it shows that no write began.
        QVERIFY(bad.open(QIODevice::ReadOnly));
        QCOMPARE(bad.readAll(), bytes);
        bad.close();
        QVERIFY(!QFileInfo::exists(files[damaged] + QStringLiteral("-journal")));
        // The held file, cancelled, still lacks its index, while video and disks have theirs back.
        QCOMPARE(indexCount(files[held]), indexes[held] - 1);
        for (int i : {1, 3})
            QCOMPARE(indexCount(files[i]), indexes[i]);
        for (int n = 0; n < catalogs::kCatalogueCount; ++n)
            QVERIFY(form->acDLL[n]->isEnabled());
    }

    void desktopShortcut()
    {
        makeProgram({}, false);
        if (QTest::currentTestFailed())
            return;
        platform::Settings().WriteBool(QStringLiteral("CreateDesktopShortcut"), true);
        const QString desktop = QDir(home.path()).filePath(QStringLiteral("Desktop"));
        // Starts with no Desktop folder under the temporary HOME.
        QDir(desktop).removeRecursively();
        // No desktop folder: nothing is written.
        QVERIFY(started());
        QVERIFY(!QFileInfo::exists(desktop));

        QVERIFY(QDir().mkpath(desktop));
        QVERIFY(started());
        const QString entry = QDir(desktop).filePath(QStringLiteral("Catalog.desktop"));
        QVERIFY(QFileInfo::exists(entry));
        // The written entry gets the executable bit.
        QVERIFY(QFileInfo(entry).isExecutable());
        // An existing one is left alone.
        QFile f(entry);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine\n");
        f.close();
        // A third start finds the file present and must not overwrite it.
        QVERIFY(started());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("mine\n"));
    }

    void desktopEntry_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/cat/catalog" << "Exec=\"/opt/cat/catalog\"";
        QTest::newRow("blank") << "/opt/my cat/catalog" << "Exec=\"/opt/my cat/catalog\"";
        // In the Desktop Entry Specification a quoted Exec argument escapes $ and " with a
        // backslash, and that backslash is escaped once more as part of the string value. So the
        // line holds \\$ and \\", here written with C escapes.
        QTest::newRow("dollar and quote") << "/o/$x\"y" << "Exec=\"/o/\\\\$x\\\\\"y\"";
        // A literal % in Exec is written as %%, since % starts a field code.
        QTest::newRow("percent") << "/o/100%/catalog" << "Exec=\"/o/100%%/catalog\"";
    }
    void desktopEntry()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        // Splitting into lines makes the Exec row match a whole line exactly.
        const QStringList lines = desktopEntryText(program, QStringLiteral("/opt")).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(exec), qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    }

    void helpFileMissing()
    {
        makeProgram({}, false);
        if (QTest::currentTestFailed())
            return;
        TMainForm form;
        // makeProgram copies no help file, so HelpClick reports one File Not Found message.
        form.HelpClick();
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY(ui.messages()[0].startsWith(QStringLiteral("File Not Found - ")));
    }

    void splashRingShape()
    {
        const QRegion ring = splashRegion();
        QVERIFY(ring.contains(QPoint(188, 10)));   // on the ring
        QVERIFY(!ring.contains(QPoint(190, 190))); // the hole
        QVERIFY(!ring.contains(QPoint(5, 5)));     // outside the circle
        QVERIFY(ring.contains(QPoint(150, 188)));  // just outside the hole
        TSplashForm splash;
        // The widget is as large as the ring's bounding square.
        QCOMPARE(splash.size(), QSize(376, 376));
        QCOMPARE(splash.Label2->text(), QStringLiteral("Ver. 1.4.5"));
        splash.AnimateModuleIcon(7); // no such icon: ignored
        splash.AnimateModuleIcon(3);
        QCOMPARE(splash.iconFrame(3), 6);
        QCOMPARE(splash.iconFrame(2), 0);
        // Frames beyond the last one, 20, are clamped to it.
        splash.setProgressFrame(25);
        QCOMPARE(splash.progressFrame(), 20);
    }

    // Every status the splash shows while the program starts (loading, checking and packing each
    // catalogue), in both languages, fits its line, and the line lies wholly on the ring.
    void splashStatusShownWhole_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *lng : {"english.lng", "russian.lng"}) {
            QFile f(QStringLiteral(CATALOG_SOURCE_DIR "/data/") + QLatin1String(lng));
            QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
            // Only lines whose key is one of these ids become rows, one per language and key,
            // holding the text after '='.
            const QStringList ids{"MF1", "MF2", "MF3", "MF4", "MF5", "MFP2", "MFP3", "MFP4", "MFP5"};
            for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                // eq > 0 skips lines with no '=' and lines that start with one.
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq > 0 && ids.contains(line.left(eq)))
                    QTest::addRow("%s %s", lng, qPrintable(line.left(eq))) << line.mid(eq + 1).trimmed();
            }
        }
    }
    void splashStatusShownWhole()
    {
        QFETCH(QString, text);
        TSplashForm splash;
        const QRect line = splash.lblInit->geometry();
        const QRegion ring = splashRegion();
        // Every corner of the status label must lie on the ring, so no part of the line falls into
        // the hole or outside the circle.
        for (const QPoint &corner : {line.topLeft(), line.topRight(), line.bottomLeft(), line.bottomRight()})
            QVERIFY2(ring.contains(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        splash.lblInit->setText(text);
        // horizontalAdvance gives the text's width in the label's font, which must fit the width
        // inside the label's margins.
        QVERIFY2(splash.lblInit->fontMetrics().horizontalAdvance(text) <= splash.lblInit->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 px on a line of %2")
                                .arg(splash.lblInit->fontMetrics().horizontalAdvance(text))
                                .arg(splash.lblInit->contentsRect().width())));
    }
};

// Creates the QApplication that the widgets need and runs each private slot as a test, with its
// data rows.
QTEST_MAIN(TestMainForm)
#include "test_main_form.moc"
