/*
 * Builds the program's main window and runs its start-up. The constructor makes the exit,
 * catalogue and reference-list actions, which the menus and tool bar share, and leaves the
 * catalogue ones disabled. FormCreate then works in a fixed order: settings, translation, Init
 * (settings values, desktop launcher, plug-in discovery whose found hook starts each catalogue's
 * file check), reporting those checks in catalogue order, utility plug-ins, and the upgrade
 * script. An action launches a catalogue through TCatalogSlots by the Tag it carries. FormClose
 * runs once, from closeEvent or the destructor; it unloads the catalogues and writes
 * LastStartVersion.
 */
#include "host/shell/UMain.h"

#include "catalogs/SettingsCatalogue.h"
#include "catalogs/Catalogues.h"
#include "host/schema/DatabaseCheck.h"
#include "host/artwork/Splash.h"
#include "host/options/UOption.h"
#include "host/schema/UpdateVersion.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/FormFont.h"
#include "kit/controls/Language.h"
#include "kit/controls/mx_formcaption.h"
#include "kit/editors/PostEdits.h"
#include "platform/core/Help.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/db/Aliases.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QTimer>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include "host/artwork/Artwork.h"

namespace host {

namespace {

// The main window's topic in the help file.
constexpr int kHelpContext = 1015;

// The wait cursor for the length of a scope, also when it is left by an exception.
struct WaitCursor {
    // Each constructor pushes one override cursor and each destructor pops one, so nested waits
    // restore in order.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString reason(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Desktop entry strings escape "\" themselves; inside a quoted Exec argument '"', '`', '$' and
// '\' take one more backslash.
QString execArgument(const QString &arg)
{
    // The first level follows the quoting rules of the Exec key. Example: a$b%c becomes a\$b%%c
    // here.
    QString quoted;
    for (QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%'))
            quoted += c; // "%" starts a field code
    }
    // The second level doubles every backslash for the entry string, including the ones just
    // added, so a\$b%%c ends as "a\\$b%%c" with its quotes.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString entryString(const QString &value)
{
    // Path is not quoted, so only backslash and newline are escaped; a raw newline would end the
    // entry line.
    QString s = value;
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return s;
}

} // namespace

QString desktopEntryText(const QString &program, const QString &workingDir)
{
    // The two-argument arg fills %1 and %2 in one pass, so a "%1" inside the program path is not
    // replaced a second time.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Catalog\n"
                          "Exec=%1\n"
                          "Path=%2\n"
                          "Terminal=false\n")
        .arg(execArgument(program), entryString(workingDir));
}

QString desktopFolder()
{
    // Empty when the platform has no desktop location, when that location is the home directory
    // itself, or when it is no directory; createDesktopShortcut then makes no launcher.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (dir.isEmpty() || QDir(dir) == QDir::home() || !QFileInfo(dir).isDir())
        return {};
    return dir;
}

// Returns the launcher's path, or empty when the folder is unusable or writing fails. An existing
// Catalog.desktop is kept as it is, even when its program path no longer matches.
QString createDesktopShortcut(const QString &folder, const QString &program, const QString &workingDir)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("Catalog.desktop"));
    if (QFileInfo::exists(path))
        return path;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no half-written launcher.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(desktopEntryText(program, workingDir).toUtf8());
    if (!file.commit())
        return {};
    // Desktops start only launchers that are marked executable.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    return path;
}

// This is static and replaceable; FormCreate treats an empty function as no engine.
std::function<bool()> TMainForm::databaseEngineAvailable = [] {
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
};

// When this is empty, mOptionsClick builds the dialog but does not run it.
std::function<int(TOptionForm &)> TMainForm::execOptions = [](TOptionForm &form) { return form.exec(); };

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Zelbrin"));
    setWindowIcon(artwork::catalogueWindowIcon(1));

    // The language file follows the language chosen (TranslateForm).
    const kit::TFormTexts texts =
        kit::AttachFormTexts(this, {QStringLiteral("MainForm"), QString(), QString(), true, QStringLiteral("Language1")});
    // Caption and Language come from here; TranslateForm and message both go through Language.
    FormCaption1 = texts.Caption;
    Language = texts.Language;
    FormCaption1->SetCaption(QStringLiteral("Zelbrin"));
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setBold(true);
    FormCaption1->SetFont(captionFont);

    auto makeAction = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(caption);
        a->setStatusTip(caption);
        return a;
    };

    // The action list, in this order: exit, the four catalogues, their four reference lists.
    acExit = makeAction("acExit", QString::fromUtf8("Выход"));
    acExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    acExit->setIcon(artwork::exitIcon());
    connect(acExit, &QAction::triggered, this, &TMainForm::acExitExecute);

    // Index i serves catalogue n = i + 1. The Tag set below is what launch turns back into the
    // slot through slotOfAction. Only the main-window actions get shortcuts.
    const char *dllNames[] = {"acDLL1", "acDLL2", "acDLL3", "acDLL4"};
    const char *sprNames[] = {"acSpr1", "acSpr2", "acSpr3", "acSpr4"};
    const char *dllCaptions[] = {"Каталог книг", "Каталог видео-кассет", "Каталог CD", "Каталог комп. носителей"};
    const char *sprCaptions[] = {"Справочники книг", "Справочники видео", "Справочники CD",
                                 "Справочники комп. носителей"};
    const QKeySequence shortcuts[] = {QKeySequence(Qt::CTRL | Qt::Key_B), QKeySequence(Qt::CTRL | Qt::Key_V),
                                      QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::Key_D)};
    for (int i = 0; i < catalogs::kCatalogueCount; ++i) {
        const int n = i + 1;
        acDLL[i] = makeAction(dllNames[i], QString::fromUtf8(dllCaptions[i]));
        acDLL[i]->setProperty("Tag", catalogs::mainWindowMode(n));
        acDLL[i]->setShortcut(shortcuts[i]);
        acDLL[i]->setIcon(artwork::catalogueWindowIcon(n));
        // Left disabled; Init's found hook enables a catalogue's pair once its plug-in answers.
        acDLL[i]->setEnabled(false);
        connect(acDLL[i], &QAction::triggered, this, &TMainForm::acDLLExecute);
    }
    for (int i = 0; i < catalogs::kCatalogueCount; ++i) {
        const int n = i + 1;
        acSpr[i] = makeAction(sprNames[i], QString::fromUtf8(sprCaptions[i]));
        acSpr[i]->setProperty("Tag", catalogs::referenceListMode(n));
        acSpr[i]->setIcon(artwork::referenceListIcon(n));
        acSpr[i]->setEnabled(false);
        connect(acSpr[i], &QAction::triggered, this, &TMainForm::acSprExecute);
    }
    tbOptions = makeAction("tbOptions", QString::fromUtf8("Настройки"));
    tbOptions->setIcon(artwork::settingsIcon());
    connect(tbOptions, &QAction::triggered, this, &TMainForm::mOptionsClick);

    // Menus.
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    mFile = bar->addMenu(QString::fromUtf8("Разделы"));
    mFile->setObjectName(QStringLiteral("mFile"));
    // The same QAction objects go into both the menu and the tool bar, so one setEnabled call
    // covers both.
    for (QAction *a : acDLL)
        mFile->addAction(a);
    mFile->addSeparator();
    mFile->addAction(acExit);
    mSpr = bar->addMenu(QString::fromUtf8("&Справочники"));
    mSpr->setObjectName(QStringLiteral("mSpr"));
    for (QAction *a : acSpr)
        mSpr->addAction(a);
    mOptions = bar->addAction(QString::fromUtf8("&Настройки"));
    mOptions->setObjectName(QStringLiteral("mOptions"));
    connect(mOptions, &QAction::triggered, this, &TMainForm::mOptionsClick);
    mPlugs = bar->addMenu(QString::fromUtf8("Внешние модули"));
    mPlugs->setObjectName(QStringLiteral("mPlugs"));
    mPlugs->setToolTipsVisible(true);
    mAbout = bar->addAction(QString::fromUtf8("&О программе"));
    mAbout->setObjectName(QStringLiteral("mAbout"));
    connect(mAbout, &QAction::triggered, this, &TMainForm::mAboutClick);

    // Tool bar: the catalogues, the reference lists, the settings and the exit.
    MainToolBar = new QToolBar(this);
    MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
    MainToolBar->setMovable(false);
    MainToolBar->setFloatable(false);
    MainToolBar->setIconSize(QSize(32, 32));
    MainToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    MainToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (QAction *a : acDLL)
        MainToolBar->addAction(a);
    MainToolBar->addSeparator();
    for (QAction *a : acSpr)
        MainToolBar->addAction(a);
    MainToolBar->addSeparator();
    MainToolBar->addAction(tbOptions);
    MainToolBar->addAction(acExit);
    addToolBar(Qt::TopToolBarArea, MainToolBar);
    setContextMenuPolicy(Qt::NoContextMenu);

    // The progress bar is the central widget and is handed to each catalogue's RunForm.
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    setCentralWidget(ProgressBar1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    platform::setHelpContext(this, kHelpContext);
    platform::installHelpKey();
    auto *help = new QAction(this);
    help->setObjectName(QStringLiteral("acHelp"));
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this, &TMainForm::HelpClick);
    addAction(help);

    // Width 457; the height is whatever the bars and the progress bar need.
    resize(457, sizeHint().height());
}

TMainForm::~TMainForm()
{
    // FormClose does its work only once, so this does nothing after a close has already run it.
    FormClose();
}

QString TMainForm::message(const char *id) const
{
    // Returns the text for an id from the current language file.
    return Language->GetMessageText(QLatin1String(id));
}

void TMainForm::showStatus(const QString &text)
{
    // Only while the splash window exists; repaint draws at once instead of waiting for the next
    // event-loop pass.
    if (SplashForm) {
        SplashForm->lblInit->setText(text);
        SplashForm->lblInit->repaint();
    }
}

bool TMainForm::FormCreate()
{
    // Returns false before any settings, discovery or checks when the QSQLITE driver is missing.
    if (!databaseEngineAvailable || !databaseEngineAvailable()) {
        platform::ui().error(nullptr, QStringLiteral("BDE not installed!"));
        return false;
    }
    WaitCursor wait;

    // The table check of start-up reports to the splash window.
    SetSplashSink(SplashWindowSink());

    // A settings file that cannot be read is kept aside and the defaults are used: the
    // catalogues must still be found and opened.
    QString damagedAside, damagedWhy;
    try {
        // This must run before Settings is made, so that the Settings object opens the defaults
        // instead of the damaged file. The path and the reason are reported after translation,
        // with the RegDamaged text.
        damagedAside = platform::RegistryStore().setAsideIfDamaged(&damagedWhy);
    } catch (const std::exception &e) {
        platform::ui().error(nullptr, reason(e));
    }
    try {
        m_settings = std::make_unique<platform::Settings>();
        CurLanguage = catalogs::readString(*m_settings, QStringLiteral("CurLanguage"));
        // Stored at the first start, so that every catalogue reads the language shown here.
        if (!m_settings->ValueExists(QStringLiteral("CurLanguage")))
            m_settings->WriteString(QStringLiteral("CurLanguage"), CurLanguage);
    } catch (const std::exception &e) {
        platform::ui().error(nullptr, reason(e));
    }

    // The height is fixed to the size hint and the width is at least 100, so only the width can be
    // resized.
    move(0, 0);
    setMinimumWidth(100);
    setFixedHeight(sizeHint().height());
    platform::attachPlacement(this, QStringLiteral("MainForm"));

    // Every later step is shown and skipped on failure, so one broken catalogue does not keep the
    // others, the plug-ins or the upgrade from starting.
    auto step = [](const std::function<void()> &work) {
        try {
            work();
        } catch (const std::exception &e) {
            platform::ui().error(nullptr, reason(e));
        }
    };
    step([this] { TranslateForm(); });
    if (!damagedAside.isEmpty())
        platform::ui().warning(nullptr, message("RegDamaged").arg(platform::RegistryStore::defaultPath(),
                                                                  damagedAside, damagedWhy));
    // Each catalogue's file is checked on a thread of its own from the moment its plug-in is
    // found, while the other plug-ins are still looked at; what each check says is shown
    // afterwards, in catalogue order.
    m_checks = std::make_unique<SideBySideCheck>();
    // m_checks has to exist before Init, because startCheck returns at once while it is null and
    // discovery could then start no check. Clearing m_startUpChecks resets every tried flag.
    m_startUpChecks = {};
    step([this] { Init(); });
    for (int n = 1; n <= catalogs::kCatalogueCount; ++n) {
        if (!Slots.isFound(n))
            continue;
        // Calling startCheck again for a found slot does nothing when discovery already tried it.
        // finishCheck then hands the job to finish or reports the stored failure.
        step([this, n] {
            startCheck(n);
            finishCheck(n);
        });
    }
    // Dropped once every check is finished; any later startCheck call returns at once.
    m_checks.reset();
    step([this] { CheckPlugin(); });
    repaint();
    // Runs after discovery, because the script only upgrades catalogues whose plug-in was found.
    step([this] { CheckVersion(); });
    // Back to a SplashSink() made with no arguments; the splash window sink was set at the start
    // of FormCreate for the table checks.
    SetSplashSink(SplashSink());
    return true;
}

void TMainForm::startCheck(int n)
{
    StartUpCheck &check = m_startUpChecks[n - 1];
    // tried means each catalogue starts at most one check per FormCreate, whether discovery or
    // FormCreate's own loop gets there first.
    if (!m_checks || check.tried)
        return;
    check.tried = true;
    try {
        const catalogs::CatalogueInfo &c = catalogs::catalogueInfo(n);
        const QString alias = QLatin1String(c.alias);
        // A missing alias is made under the writable data directory, in the catalogue's own
        // folder.
        if (!platform::db::aliasExists(alias))
            platform::db::AddStandardAlias(alias, platform::joinPath(platform::writableDataDir(), QLatin1String(c.folder)));
        // A folder that is no full path would make a new catalogue wherever the program was
        // started: refused (once, when the check is finished), and the catalogue's later steps
        // are left out.
        const QString folder = platform::db::checkedAliasFolder(alias);
        // With CheckOnLoad off, the alias is still made and its folder still validated, but no job
        // starts.
        if (!CheckOnLoad[n - 1])
            return;
        if (!folder.isEmpty() && !QFileInfo::exists(folder))
            QDir().mkpath(folder);
        // The job gets the schema file, the alias, the pack flag and the catalogue's status text.
        check.job = m_checks->start({QLatin1String(c.schemaFile), alias, PackOnCheck[n - 1], message(c.statusId)});
    } catch (...) {
        // Every exception is kept rather than shown, so that finishCheck can report them in
        // catalogue order.
        check.failed = std::current_exception();
    }
}

void TMainForm::finishCheck(int n)
{
    const StartUpCheck &check = m_startUpChecks[n - 1];
    if (check.failed) {
        try {
            // Only AliasError is handled here, with the AliasNotFull text; any other stored
            // exception leaves finishCheck and reaches the step that called it.
            std::rethrow_exception(check.failed);
        } catch (const platform::db::AliasError &e) {
            platform::ui().error(nullptr, message("AliasNotFull").arg(e.alias(), e.folder()));
            return;
        }
    }
    // There is no job when the check was off, failed, or was never tried.
    if (m_checks && check.job)
        m_checks->finish(*check.job);
}

void TMainForm::applyUserFont(const QFont &font)
{
    setFont(font);
    menuBar()->setFont(font);
}

void TMainForm::TranslateForm()
{
    // Only the file name of CurLanguage counts: a stored dir/name.ext is read as name.ext in the
    // program directory.
    Language->setLanguageFile(platform::joinPath(platform::programDir(), QFileInfo(CurLanguage).fileName()));
    Language->Translate();
}

void TMainForm::Init()
{
    // Emptied here; CheckPlugin fills it after discovery.
    Plugs = platform::plugin::PlugList();
    QFont userFont = font();
    // A settings file that cannot be read leaves the defaults; the catalogues are looked for
    // all the same.
    try {
        if (m_settings) {
            for (int i = 0; i < catalogs::kCatalogueCount; ++i) {
                // Defaults: check on load is on, pack on check is off, and the desktop launcher is
                // on.
                CheckOnLoad[i] = m_settings->ReadBool(QLatin1String(catalogs::kCatalogues[i].checkOnLoad), true);
                PackOnCheck[i] = m_settings->ReadBool(QLatin1String(catalogs::kCatalogues[i].packOnCheck), false);
            }
            CreateShortcut = m_settings->ReadBool(QStringLiteral("CreateDesktopShortcut"), true);
            userFont = kit::UserFont(*m_settings, userFont);
            // A start with no record takes the program's own version as the last one.
            LastStartVersion = m_settings->ReadString(QStringLiteral("LastStartVersion"),
                                                      QLatin1String(kProgramVersion));
        }
    } catch (const std::exception &e) {
        platform::ui().error(nullptr, reason(e));
    }
    // Applied after the try, so a settings failure still leaves the window's current font in
    // place.
    applyUserFont(userFont);

    showStatus(message("MF1"));
    if (SplashForm)
        SplashForm->setProgressVisible(true);

    if (CreateShortcut)
        createDesktopShortcut(desktopFolder(), QCoreApplication::applicationFilePath(), platform::programDir());

    // Everything is disabled first, and only a found plug-in enables its pair again.
    for (QAction *a : acDLL)
        a->setEnabled(false);
    for (QAction *a : acSpr)
        a->setEnabled(false);
    TCatalogSlots::DiscoveryHooks hooks;
    hooks.beforeEach = [] { ProcessMessages(); };
    hooks.found = [this](int n) {
        // The check runs on while the icon plays.
        startCheck(n);
        if (SplashForm)
            SplashForm->AnimateModuleIcon(n);
        acDLL[n - 1]->setEnabled(true);
        acSpr[n - 1]->setEnabled(true);
    };
    hooks.skipped = [](const QString &file, const QString &why) {
        qWarning("%s is no catalogue plug-in: %s", qPrintable(file), qPrintable(why));
    };
    // Each file looked at advances the splash by five frames; when at least one file was looked
    // at, the bar then jumps to the last frame.
    hooks.afterEach = [] {
        if (SplashForm)
            SplashForm->setProgressFrame(SplashForm->progressFrame() + 5);
    };
    if (Slots.discover(platform::programDir(), hooks) > 0 && SplashForm)
        SplashForm->setProgressFrame(artwork::kProgressFrames - 1);
}

void TMainForm::CheckPlugin()
{
    showStatus(QStringLiteral("Check plug-ins"));
    // Items from an earlier call are removed and deleted, so calling again does not double the
    // menu.
    for (QAction *a : mPlugs->actions()) {
        mPlugs->removeAction(a);
        delete a;
    }
    const auto found = platform::plugin::scanUtilityPlugins(
        platform::joinPath(platform::programDir(), QStringLiteral("plugins")), [] { ProcessMessages(); });
    Plugs = platform::plugin::PlugList(found);
    // Index i counts every plug-in, not only the menu ones. The Tag keeps i so that runPlugin
    // finds the same record, which is also why object names may skip numbers.
    for (int i = 0; i < Plugs.count(); ++i) {
        const TPlugRec &rec = Plugs.at(i);
        if (rec.Kind != kPlugKindMenu)
            continue;
        auto *item = new QAction(platform::plugin::plugName(rec), this);
        item->setObjectName(QStringLiteral("mPlug%1").arg(i));
        item->setToolTip(platform::plugin::plugDescription(rec));
        item->setStatusTip(platform::plugin::plugDescription(rec));
        item->setProperty("Tag", i);
        connect(item, &QAction::triggered, this, &TMainForm::PlugClick);
        mPlugs->addAction(item);
    }
}

void TMainForm::CheckVersion()
{
    // No settings, no upgrade: the versions are read and written through them.
    if (!m_settings)
        return;
    std::array<bool, catalogs::kCatalogueCount> found{};
    for (int n = 1; n <= catalogs::kCatalogueCount; ++n)
        found[size_t(n - 1)] = Slots.isFound(n);
    // LastStartVersion is updated by reference; FormClose writes it to the settings at the end.
    host::CheckVersion(found, LastStartVersion, *m_settings);
}

void TMainForm::CloseCatalogs(bool unload)
{
    Slots.CloseCatalogs(unload);
}

void TMainForm::BringToFront()
{
    // A minimized window is restored before it is raised and activated.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TMainForm::launch(QAction *action, bool referenceList)
{
    try {
        WaitCursor wait;
        const int tag = action->property("Tag").toInt();
        // The tag is also the mode that RunForm receives. Example: tag 7 from a main-window action
        // gives 7 % 3 == 1, so slot (7+2)/3 = 3.
        const int n = TCatalogSlots::slotOfAction(tag, referenceList);
        // One clear message for an alias that cannot be used, instead of the catalogue's own
        // failures one after another.
        if (catalogs::isCatalogue(n)) {
            try {
                platform::db::checkedAliasFolder(catalogs::catalogueAlias(n));
            } catch (const platform::db::AliasError &e) {
                platform::ui().error(this, message("AliasNotFull").arg(e.alias(), e.folder()));
                return;
            }
        }
        // When n is 0, this throws because isFound(0) is false, and the catch below shows the
        // error with the CatRunErr text.
        Slots.launch(n, tag, ProgressBar1, Plugs.data());
    } catch (const std::exception &e) {
        platform::ui().error(this, message("CatRunErr") + QLatin1Char('\n') + reason(e));
    }
}

void TMainForm::acDLLExecute()
{
    // sender() is the triggering action; a call that does not come through a signal does nothing.
    if (auto *a = qobject_cast<QAction *>(sender()))
        launch(a, false);
}

void TMainForm::acSprExecute()
{
    if (auto *a = qobject_cast<QAction *>(sender()))
        launch(a, true);
}

void TMainForm::mOptionsClick()
{
    try {
        // Asks only when a catalogue was launched since start; any answer but OK leaves everything
        // as it was.
        if (Slots.anyLaunched() &&
            platform::ui().message(this, message("MF6"), platform::MsgIcon::Question,
                                   platform::BtnOk | platform::BtnCancel, message("MF7")) != platform::BtnOk)
            return;
        // Reached without a question when nothing was launched; every held library is closed and
        // unloaded before the dialog opens.
        CloseCatalogs(true);
        // The dialog changes the start-up flags and the language of this window at once.
        TOptionShared shared;
        shared.CurLanguage = &CurLanguage;
        shared.CheckOnLoad = CheckOnLoad;
        shared.PackOnCheck = PackOnCheck;
        for (int n = 1; n <= 4; ++n)
            shared.Found[size_t(n - 1)] = Slots.isFound(n);
        shared.Plugs = Plugs;
        {
            // The dialog is destroyed at the closing brace, before TranslateForm reads
            // CurLanguage.
            TOptionForm form(shared, this);
            if (execOptions)
                execOptions(form);
        }
        // Whether the dialog ended with OK or not: its language stays.
        TranslateForm();
    } catch (const std::exception &e) {
        platform::ui().error(this, reason(e));
    }
}

void TMainForm::mAboutClick()
{
    try {
        if (SplashForm)
            SplashForm->showAbout();
    } catch (const std::exception &e) {
        platform::ui().error(this, reason(e));
    }
}

void TMainForm::acExitExecute()
{
    close();
}

void TMainForm::PlugClick()
{
    if (auto *a = qobject_cast<QAction *>(sender()))
        runPlugin(a->property("Tag").toInt());
}

void TMainForm::runPlugin(int index)
{
    try {
        QString error;
        // A false result with an error text means the plug-in could not be run; exceptions are
        // shown separately.
        if (!platform::plugin::executeUtilityPlugin(Plugs, index, &error))
            platform::ui().error(this, message("PlugRunErr") + QLatin1Char('\n') + error);
    } catch (const std::exception &e) {
        platform::ui().error(this, reason(e));
    }
}

void TMainForm::HelpClick()
{
    try {
        // Uses the context the constructor set with kHelpContext.
        platform::showHelp(this, platform::helpContextOf(this));
    } catch (const std::exception &e) {
        platform::ui().error(this, reason(e));
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A row being typed in a catalogue's window is saved, dropped or gone back to first. The
    // question is asked outside the close: a window closing while it waits would count as
    // gone, and the program would end under the answer.
    if (!m_closed && kit::EditedRowsPending()) {
        // The close is ignored while edited rows wait; once FormClose has run (m_closed), it goes
        // through without asking.
        event->ignore();
        // Queued with zero delay, so it runs after this ignored close event has returned. When
        // LeaveEditedRows agrees, close() comes back here and the pending check runs again;
        // otherwise the window stays open.
        QTimer::singleShot(0, this, [this] {
            if (kit::LeaveEditedRows())
                close();
        });
        return;
    }
    // FormClose runs before the base handler, so the catalogues are unloaded and the version
    // written while the window still exists.
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMainForm::FormClose()
{
    // Runs once, whether it is reached from closeEvent or from the destructor.
    if (m_closed)
        return;
    m_closed = true;
    try {
        CloseCatalogs(true);
        // Writes the version CheckVersion raised, or the one read at start.
        if (m_settings)
            m_settings->WriteString(QStringLiteral("LastStartVersion"), LastStartVersion);
    } catch (...) {
        // Closing never stops on a failure.
    }
    // Reset even after a failure; from here on m_settings is null, so CheckVersion would return at
    // once.
    m_settings.reset();
}

} // namespace host
