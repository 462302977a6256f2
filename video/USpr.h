#pragma once
// The video reference lists: people (with photo, note and films), film companies (with country
// and films), genres, series, states, publishers, specialties, cassette types (with the fields
// the film editor shows), offered places and positions, and the extra parameters with their
// values. Grids edit the data module's tables in place; the name box adds to the active list.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kit {
class TLanguage;
class TfrmPreview;
class TRefListFrame;
} // namespace kit
namespace platform::db {
class TDataSet;
class TDataSource;
class TQuery;
class TTable;
} // namespace platform::db
namespace platform::widgets {
class TDBCheckBox;
class TDBGrid;
class TDBJPEGImage;
class TDBLookupComboBox;
class TDBMemo;
} // namespace platform::widgets

namespace reel {

class TSprFormV : public QDialog {
    Q_OBJECT
public:
    explicit TSprFormV(QWidget *owner = nullptr);
    ~TSprFormV() override;

    kit::TRefListFrame *Frame = nullptr; // the pages, the bar, the keys, deleting a list's row
    kit::TLanguage *Language = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QList<QWidget *> Pages;
    // The main list of each page (nullptr for the series and "other" pages, which have none).
    platform::widgets::TDBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr, *DBGrid3 = nullptr, *DBGridEh2 = nullptr,
                               *DBGrid6 = nullptr, *DBGrid4 = nullptr, *DBGrid5 = nullptr, *DBGrid7 = nullptr;
    platform::widgets::TDBGrid *DBGridEh1 = nullptr, *DBGrid8 = nullptr, *DBGrid9 = nullptr, *DBGrid10 = nullptr,
                               *DBGrid11 = nullptr, *DBGrid12 = nullptr;
    platform::widgets::TDBJPEGImage *DBJPEGImage1 = nullptr;
    platform::widgets::TDBMemo *DBMemo1 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;
    QPushButton *cmdNew = nullptr, *cmdEdit = nullptr, *cmdDel = nullptr;
    QLabel *lblCnt = nullptr, *dbStat = nullptr;
    platform::widgets::TDBLookupComboBox *DBLookupComboboxEh1 = nullptr;
    platform::widgets::TDBCheckBox *chkLabel = nullptr, *chkSpeed = nullptr, *chkMainTab = nullptr, *chkDigitalTab = nullptr,
                                   *chkNoteTab = nullptr;
    QPushButton *cmdExit = nullptr, *cmdAdd = nullptr;
    QLineEdit *eName = nullptr;
    platform::db::TQuery *TMPQuery = nullptr, *qPeopleFilm = nullptr;
    platform::db::TDataSource *dsTMP = nullptr, *dsPeopleFilm = nullptr;
    QPointer<kit::TfrmPreview> Preview;

    // The list of a page (Tag = page index + 1 in the old numbering); nullptr when it has none.
    platform::widgets::TDBGrid *PageList(int index) const;
    void PageControl1Change();
    void eNameChange();
    void cmdAddClick();
    void cmdExitClick();
    void TMPQueryAfterScroll();
    void cmdNewClick();
    void cmdEditClick();
    void cmdDelClick();
    void DBGrid6CellClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    // The keys of a list (Ctrl+Del asks and deletes); true when the key was used.
    bool DBGridKeyDown(platform::widgets::TDBGrid *grid, QKeyEvent *e);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void build();
    void buildQueries();
    void buildPeoplePage();
    void buildCompaniesPage();
    void buildTypesPage();
    void buildOtherPage();
    // A page holding only its list.
    platform::widgets::TDBGrid *single(int page, const char *name, platform::db::TDataSource *source);
    void pageShown(); // what the window does when a page is shown, before the count
    void reopenFilms(const QVariant &locateId = QVariant());
    void refreshStat();
    template <class F> void guarded(F &&f);
};

// The plug-in's one reference-lists window: shown modeless (from the host's menu) ...
void ShowReferenceLists();
// ... or modally from the cassette editor (a visible modeless one is made anew first).
void ShowReferenceListsModal(QWidget *owner);
// Frees the window (the plug-in is closing).
void DestroyReferenceLists();

} // namespace reel
