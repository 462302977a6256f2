#pragma once
// The program's main window: the catalogues' launch buttons, the menus and the start-up.
#include "catalogs/Catalogues.h"
#include "host/schema/DatabaseCheck.h"
#include "host/shell/CatalogSlots.h"
#include "platform/core/UtilityPlugins.h"

#include <QMainWindow>

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QProgressBar;
class QStatusBar;
class QToolBar;

namespace kit {
class TLanguage;
class TMX_FormCaption;
}
namespace platform {
class Settings;
}

namespace host {

class TOptionForm;

// The text of a desktop entry that starts `program` in `workingDir`.
QString desktopEntryText(const QString &program, const QString &workingDir);
// The user's desktop folder; empty when it is unknown or does not exist.
QString desktopFolder();
// Writes "Catalog.desktop" into `folder` unless it exists; returns its path, empty when the
// folder is empty or missing or the file cannot be written.
QString createDesktopShortcut(const QString &folder, const QString &program, const QString &workingDir);

// The main window: one launch button per catalogue and per catalogue's reference lists, the
// menus, and the progress bar that the catalogue plug-ins drive while they open their tables.
// FormCreate() runs the whole start-up while the splash window is visible.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Start-up. False when the program cannot run ("BDE not installed!" has been shown).
    bool FormCreate();
    void Init();
    void CheckPlugin();
    void CheckVersion();
    void CloseCatalogs(bool unload);
    // Restores, raises and activates the window (asked for by a second start of the program).
    void BringToFront();
    // Applies the language file of CurLanguage to the window again.
    void TranslateForm();

    // Replaceable for tests: whether the database engine (Qt's SQLite driver) is there.
    static std::function<bool()> databaseEngineAvailable;
    // Replaceable for tests: shows the settings dialog modally and returns its result.
    static std::function<int(TOptionForm &)> execOptions;

    // Start-up settings held in memory.
    bool CheckOnLoad[catalogs::kCatalogueCount] = {true, true, true, true};
    bool PackOnCheck[catalogs::kCatalogueCount] = {false, false, false, false};
    bool CreateShortcut = true;
    QString CurLanguage = QStringLiteral("english.lng");
    QString LastStartVersion = QStringLiteral("1.4.5");

    TCatalogSlots Slots;
    platform::plugin::PlugList Plugs;

    QToolBar *MainToolBar = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QMenu *mFile = nullptr;
    QMenu *mSpr = nullptr;
    QMenu *mPlugs = nullptr;
    QAction *mOptions = nullptr;
    QAction *mAbout = nullptr;
    QAction *tbOptions = nullptr;
    QAction *acExit = nullptr;
    QAction *acDLL[catalogs::kCatalogueCount] = {};
    QAction *acSpr[catalogs::kCatalogueCount] = {};
    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;

public slots:
    void acDLLExecute();
    void acSprExecute();
    void mOptionsClick();
    void mAboutClick();
    void acExitExecute();
    void PlugClick();
    void HelpClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormClose();
    void launch(QAction *action, bool referenceList);
    void runPlugin(int index);
    void applyUserFont(const QFont &font);
    void showStatus(const QString &text);
    QString message(const char *id) const;
    // The start-up check of catalogue n: started on a thread of its own as soon as its plug-in is
    // found, finished (what it says shown) after the discovery, in catalogue order.
    void startCheck(int n);
    void finishCheck(int n);

    std::unique_ptr<platform::Settings> m_settings;
    struct StartUpCheck {
        bool tried = false;
        std::optional<std::size_t> job; // in m_checks
        std::exception_ptr failed;      // the catalogue's folder could not be set up
    };
    std::unique_ptr<SideBySideCheck> m_checks; // only while FormCreate runs
    std::array<StartUpCheck, catalogs::kCatalogueCount> m_startUpChecks;
    bool m_closed = false;
};

} // namespace host
