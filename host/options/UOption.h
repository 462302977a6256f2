#pragma once
// The settings dialog, with a page per group of settings and per catalogue.
#include "platform/core/UtilityPlugins.h"

#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QVariant>

#include <array>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace kit {
class TColorBtn;
class TLanguage;
class TMX_FormCaption;
}
namespace platform {
class Settings;
}

namespace host {

class TCheckGroupBox;
class TMenuTreeView;
class TPlugGrid;

// What the settings dialog shares with the main window: the start-up flags and the language
// are the main window's own variables, changed at once by the dialog; which catalogue plug-ins
// were found and the utility plug-in list are read only.
struct TOptionShared {
    QString *CurLanguage = nullptr;
    bool *CheckOnLoad = nullptr; // four
    bool *PackOnCheck = nullptr; // four
    std::array<bool, 4> Found{};
    platform::plugin::PlugList Plugs;
};

// The state look-up of a catalogue page: shows the names of the catalogue's states and holds
// the chosen state's ID. It reads the table when connected and keeps no connection open.
class TStateLookup : public QComboBox {
    Q_OBJECT
public:
    explicit TStateLookup(const QString &shownField, QWidget *parent = nullptr);
    // Reads the states of the catalogue database in folder. Throws std::runtime_error.
    void Connect(const QString &folder);
    void Disconnect();
    bool Connected() const { return m_connected; }
    // The chosen ID; invalid when nothing is chosen.
    QVariant Value() const;
    void SetValue(int id);

private:
    QString m_field;
    bool m_connected = false;
};

// The directory of an alias (no trailing "/"); empty when the alias is unknown.
QString GetAliasDir(const QString &alias);
// Points the alias at directory. An empty, relative or uncreatable directory is refused
// (false, nothing written) with the reason in problem; a missing alias is added.
bool SetAliasDir(const QString &alias, const QString &directory, QString *problem = nullptr);

// The settings dialog.
class TOptionForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionForm(TOptionShared &shared, QWidget *parent = nullptr);
    ~TOptionForm() override;

protected:
    void changeEvent(QEvent *event) override;

public:

    void LoadOptions();
    void SaveOptions();
    // The value held for a settings name (what OK writes).
    QVariant Value(const QString &name) const { return m_values.value(name); }
    // Shows a page by its index (the Tag of its menu entry).
    void ShowPage(int index);
    int CurrentPage() const;

    kit::TLanguage *Language1 = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;
    QMenu *OptionMenu = nullptr;
    QAction *mTab1 = nullptr, *mTabBooks = nullptr, *mTabExlib = nullptr, *mTabVideo = nullptr,
            *mTabCD = nullptr, *mTabData = nullptr, *mPlugins = nullptr, *mDonate = nullptr;
    TMenuTreeView *MenuTreeView1 = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    QWidget *Tab1 = nullptr, *TabBooks = nullptr, *TabExlib = nullptr, *TabVideo = nullptr, *TabCD = nullptr,
            *TabData = nullptr, *TabSheet1 = nullptr, *TabPlugins = nullptr;
    QPushButton *cmdOk = nullptr, *cmdClose = nullptr;

    // General page.
    QLineEdit *BookDir = nullptr, *VideoDir = nullptr, *CDDir = nullptr, *DataDir = nullptr;
    QPushButton *SBookDir = nullptr, *SVideoDir = nullptr, *SCDDir = nullptr, *SDataDir = nullptr;
    QLabel *lblBook = nullptr, *lblVideo = nullptr, *lblCD = nullptr, *lblData = nullptr;
    QCheckBox *chkAddSpr = nullptr, *chkAddQuery = nullptr, *chkAddEmpty = nullptr, *chkOutFirst = nullptr,
              *chkShortcut = nullptr;
    QComboBox *LangBox = nullptr;
    QPushButton *bFont = nullptr;
    QLabel *lFont = nullptr;

    // Books page.
    TCheckGroupBox *ChkGrpInfo = nullptr;
    QCheckBox *ChkInfo = nullptr, *ChkContent = nullptr, *ChkNote = nullptr, *chkPlace = nullptr;
    QCheckBox *chkOnLoadBook = nullptr, *chkBPack = nullptr;
    QPushButton *cmdBCheck = nullptr, *cmdBPack = nullptr;
    TStateLookup *cmbBState = nullptr;
    kit::TColorBtn *ColorBtn = nullptr;
    QGroupBox *rgBookAuthors = nullptr;
    QRadioButton *rbAuthors[3] = {};
    QLineEdit *Edit1 = nullptr;
    QComboBox *cmbFormats = nullptr, *cmbBinding = nullptr, *cmbCondition = nullptr, *cmbPubPlace = nullptr,
              *cmbPubOrg = nullptr, *cmbLanguages = nullptr;
    QLineEdit *eBReportPath = nullptr, *eBookFilesPath = nullptr, *eBookReader = nullptr;
    QPushButton *cmdBRepoPath = nullptr, *cmdBookFiles = nullptr, *bReaderPath = nullptr;

    // Ex-libris page.
    QLabel *Image1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    // Video page.
    TCheckGroupBox *ChkGrpVInfo = nullptr;
    QCheckBox *chkVInfo = nullptr, *chkVContent = nullptr, *chkVNote = nullptr, *chkVPlace = nullptr;
    QCheckBox *chkOnLoadVideo = nullptr, *chkVPack = nullptr;
    QPushButton *cmdVCheck = nullptr, *cmdVPack = nullptr;
    TStateLookup *cmbVState = nullptr;
    kit::TColorBtn *ColorBtn1 = nullptr;
    QLineEdit *eVReportPath = nullptr;
    QPushButton *cmdVRepoPath = nullptr;

    // Audio CD page.
    QCheckBox *chkOnLoadCD = nullptr, *chkCDPack = nullptr;
    QPushButton *cmdCDCheck = nullptr, *cmdCDPack = nullptr;
    TCheckGroupBox *chkGrpCDInfo = nullptr;
    QCheckBox *chkCDInfo = nullptr, *chkCDContent = nullptr, *chkCDNote = nullptr;
    TStateLookup *cmbCDState = nullptr;
    kit::TColorBtn *ColorBtn2 = nullptr;
    QComboBox *cbCDDBServer = nullptr;
    QRadioButton *rbProtCDDB = nullptr, *rbProtHTTP = nullptr;
    QLineEdit *eCDDBPort = nullptr, *eHTTPPort = nullptr, *eHTTPCGIPath = nullptr;
    TCheckGroupBox *chkUseProxy = nullptr;
    QLineEdit *eProxyServer = nullptr, *eProxyPort = nullptr, *eProxyUser = nullptr, *eProxyPass = nullptr;
    QCheckBox *chkProxyAut = nullptr;

    // Disks page.
    QCheckBox *chkOnLoadComp = nullptr, *chkCompPack = nullptr;
    QPushButton *cmdDataCheck = nullptr, *cmdDataPack = nullptr;
    kit::TColorBtn *ColorBtn3 = nullptr;
    TStateLookup *cmbDataState = nullptr;

    QPlainTextEdit *Memo1 = nullptr;
    TPlugGrid *PlugGrid = nullptr;

public slots:
    void cmdOkClick();
    void PageControl1Change();
    void MenuTreeView1Click();
    void mTab1Click();
    void mPluginsClick();
    void ButtonClick();
    void bReaderPathClick();
    void bFontClick();
    void LangBoxChange();
    void Button1Click();
    void Button2Click();
    void ColorBtnClick();
    void rgBookAuthorsClick();
    void rbProtHTTPClick();
    void chkProxyAutClick();
    void cmdCheckClick();
    void cmdPackClick();

private:
    void FormCreate();
    void buildPages();
    // The parts of buildPages(): one per page, then the value wiring and the frame.
    void buildGeneralPage();
    void buildBooksPage();
    void buildExlibrisPage();
    void buildVideoPage();
    void buildAudioPage();
    void buildDisksPage();
    void buildThanksPage();
    void buildPluginsPage();
    void connectValues();
    void buildFrame();
    void translate();
    void fitTree();
    void showFont(const QFont &font);
    void takeLookups();
    void disconnectLookups();
    void connectPageLookup();
    bool connectLookup(int n, TStateLookup *lookup, const QString &folder);
    void fillBookCombos();
    void hideCatalogue(int n);
    void checkOrPack(int n, bool packOnly);
    void setExlibPicture(const QImage &image);
    bool validate();
    QString message(const char *id) const;
    // Runs a handler body; a failure is shown, never thrown out of a slot.
    void guarded(const std::function<void()> &work);

    TOptionShared &m_shared;
    std::unique_ptr<platform::Settings> m_settings;
    QHash<QString, QVariant> m_values;
    QByteArray m_exlibBytes;    // a picture chosen in this showing, written on OK
    bool m_exlibChanged = false;
    bool m_bookCombosFilled = false;
    QLineEdit *m_dirEdits[4] = {};
    QPushButton *m_dirButtons[4] = {};
    QLabel *m_dirLabels[4] = {};
    TStateLookup *m_lookups[4] = {};
    QCheckBox *m_onLoad[4] = {};
    QCheckBox *m_pack[4] = {};
    QPushButton *m_checkButtons[4] = {};
    QPushButton *m_packButtons[4] = {};
    kit::TColorBtn *m_colors[4] = {};
};

} // namespace host
