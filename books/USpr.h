#pragma once
// The books reference lists: one window with a page for every list of the catalogue (authors
// with their works, photos, links and note; publishers; the genre tree; series; the literary
// series tree with the works of every level; work types; states; translators; parameters,
// places and positions; the edition lists; contests). Created once per launch cycle and shown
// modeless, or modal from the book editor.
#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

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
class TDBEdit;
class TDBGrid;
class TDBJPEGImage;
class TDBLookupComboBox;
class TDBRichView;
} // namespace platform::widgets
namespace trees {
class TDBTreeView;
}

namespace leaf {

class TfrmSpr : public QDialog {
    Q_OBJECT
public:
    enum Page { pgAuthors, pgPublishers, pgGenres, pgSeries, pgLSeries, pgTypes, pgStates, pgTrans, pgOther,
                pgEditions, pgContests, kPageCount };

    explicit TfrmSpr(QWidget *owner = nullptr);
    ~TfrmSpr() override;

    kit::TRefListFrame *Frame = nullptr; // the pages, the bar, the keys, deleting a list's row
    kit::TLanguage *Language = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheets[kPageCount] = {};

    // Authors.
    platform::widgets::TDBGrid *DBGrid1 = nullptr, *DBGrid7 = nullptr;
    platform::widgets::TDBEdit *DBEdit1 = nullptr, *DBEdit2 = nullptr, *DBEdit3 = nullptr, *eAuthorEmail = nullptr;
    platform::widgets::TDBLookupComboBox *DBLookupComboboxEh1 = nullptr;
    platform::widgets::TDBRichView *RxDBRichEdit1 = nullptr;
    QLineEdit *eAuthorURL = nullptr;
    QToolButton *eAuthorURLOpen = nullptr, *eAuthorURLList = nullptr, *eAuthorEmailOpen = nullptr;
    platform::widgets::TDBJPEGImage *JPGImage = nullptr;
    QLabel *DBStatusLabel1 = nullptr, *ContStat = nullptr;
    QPushButton *cmdPrint = nullptr, *cmdNote = nullptr, *BitBtn4 = nullptr, *cmdFindImage = nullptr, *cmdClear = nullptr,
                *bPriorAImg = nullptr, *bNextAImg = nullptr, *cmdView = nullptr, *SpeedButton1 = nullptr,
                *SpeedButton2 = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;
    // Publishers, series, types, translators.
    platform::widgets::TDBGrid *DBGrid2 = nullptr, *DBGrid4 = nullptr, *DBGrid5 = nullptr, *DBGrid10 = nullptr;
    // Trees.
    trees::TDBTreeView *GenreTree = nullptr, *treeLSerieTree = nullptr;
    platform::widgets::TDBEdit *DBEditEh1 = nullptr;
    QPushButton *bSeriePrint = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr;
    platform::widgets::TDBGrid *DBGridEh1 = nullptr;
    QMenu *TreePopup = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N4 = nullptr, *N6 = nullptr;
    trees::TDBTreeView *PopupTree = nullptr;
    // States.
    platform::widgets::TDBGrid *DBGrid6 = nullptr, *DBGridEh3 = nullptr;
    platform::widgets::TDBEdit *DBEditEh2 = nullptr, *DBEditEh3 = nullptr;
    platform::widgets::TDBCheckBox *DBCheckBoxEh1 = nullptr;
    // Other: parameters with values, places, positions.
    platform::widgets::TDBGrid *DBGrid11 = nullptr, *DBGrid12 = nullptr, *DBGrid13 = nullptr, *DBGrid14 = nullptr;
    // Edition lists and contests.
    QComboBox *cbPubSpr = nullptr;
    platform::widgets::TDBGrid *DBGridEh2 = nullptr, *DBGridEh4 = nullptr, *DBGridEh5 = nullptr;
    // Bottom bar.
    QLineEdit *eName = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdExit = nullptr;
    QLabel *dbStat = nullptr;

    // Own datasets.
    platform::db::TQuery *TMPQuery = nullptr, *QSeries = nullptr;
    platform::db::TDataSource *dsTMP = nullptr, *dsQSeries = nullptr, *dsAuthorImage = nullptr;
    platform::db::TTable *tblAuthorImage = nullptr;

    // The grid of a page (nullptr for the tree pages) and its list dataset.
    platform::widgets::TDBGrid *PageGrid(int page) const;

    void PageControl1Change();
    void eNameChange();
    void cmdAddClick();
    void RefreshStat();
    void cbPubSprChange();
    // Works of the author.
    void RefreshWorks(const QVariant &workId = QVariant());
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    // Photos.
    void BitBtn4Click();
    void cmdFindImageClick();
    void cmdClearClick();
    void bPriorAImgClick();
    void bNextAImgClick();
    void cmdViewClick();
    void SpeedButton1Click();
    // Links, note, merge, reports.
    void eAuthorURLButtonClick();
    void eAuthorURLPlusClick();
    void eAuthorEmailButtonClick();
    void cmdNoteClick();
    void SpeedButton2Click();
    void cmdPrintClick();
    void bSeriePrintClick();
    // Literary series.
    void treeLSerieTreeClick();
    void SpeedButton3Click();
    void DBGridEh1DblClick();
    void LoadSerieColumns();
    void SaveSerieColumns();
    // Tree popup on PopupTree.
    void N1Click();
    void N2Click();
    void N4Click();
    void N6Click();
    // States: the colour column.
    void StateColorClick();

    QString Msg(const QString &id) const;

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void build();
    void buildDatasets();
    void buildAuthorsPage();
    void buildLSeriesPage();
    void buildStatesPage();
    void buildOtherPage();
    void buildEditionsPage();
    void buildTrees();
    void pageShown(); // what the window does when a page is shown, before the count
    bool workKey(int key); // Ctrl+N, Ctrl+E, Ctrl+D on the authors' page
    platform::widgets::TDBGrid *listGrid(const char *name, platform::db::TDataSource *source, QWidget *parent);
    void activated();
    void deactivated();
    void updatePhotoButtons();
    void treeContextMenu(trees::TDBTreeView *tree, const QPoint &pos);
    bool confirmDelete(const QString &name);
    void runWorkEditor(platform::db::TQuery *query, int workId, const std::function<void()> &afterwards);
    void openAddress(const QString &address);
    template <class F> bool guarded(F &&f);

    QPointer<kit::TfrmPreview> m_preview;
    bool m_active = false;
    bool m_placed = false;
    // A failure has been shown while the window is up: the next activation does not repeat it
    // (closing the message box activates the window again).
    bool m_failureShown = false;
    bool m_activating = false;
    bool m_retry = false;
};

// Shows the reference lists modally (from the book editor): the window of the launch cycle,
// shown modeless again afterwards when it was open before.
void RunSprModal(QWidget *owner);

} // namespace leaf
