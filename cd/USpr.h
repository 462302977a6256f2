#pragma once
// The audio catalogue's reference lists: bands with their songs and albums, publishers,
// genres, states, and parameters, places, media types and formats. The grids edit the data
// module's tables in place; songs and albums go through their own editors; the name box finds
// in and adds to the list of the page shown.
#include <QDialog>
#include <QPointer>

class QGroupBox;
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
} // namespace platform::db
namespace platform::widgets {
class TDBGrid;
class TDBJPEGImage;
class TDBMemo;
} // namespace platform::widgets

namespace disc {

class TSprFormCD : public QDialog {
    Q_OBJECT
public:
    explicit TSprFormCD(QWidget *owner = nullptr);
    ~TSprFormCD() override;

    // Pages of PageControl1; the last one has no tab and stands for "no page chosen".
    enum { pgBands, pgPublishers, pgGenres, pgStates, pgOther, pgNone };
    // Pages of the band's lower page control.
    enum { lpSongs, lpAlbums };

    kit::TRefListFrame *Frame = nullptr; // the pages, the bar, the keys, deleting a list's row
    kit::TLanguage *Language = nullptr;
    QTabWidget *PageControl1 = nullptr, *PageControl2 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr, *TabSheet5 = nullptr,
            *tsNone = nullptr, *tsSongs = nullptr, *tsAlbums = nullptr;
    // Bands, their songs and albums; publishers; genres; states; parameters and their values;
    // places and positions; media types; formats.
    platform::widgets::TDBGrid *DBGrid4 = nullptr, *DBGrid5 = nullptr, *DBGrid6 = nullptr, *DBGrid1 = nullptr,
                               *DBGrid2 = nullptr, *DBGrid3 = nullptr, *DBGrid11 = nullptr, *DBGrid12 = nullptr,
                               *DBGrid7 = nullptr, *DBGrid8 = nullptr, *DBGrid9 = nullptr, *DBGridEh1 = nullptr;
    QPushButton *cmdNew = nullptr, *cmdEdit = nullptr, *cmdDelete = nullptr;
    QLabel *lblPos = nullptr, *dbPos = nullptr, *lblStat = nullptr, *dbStat = nullptr;
    platform::widgets::TDBJPEGImage *DBJPEGImage1 = nullptr, *DBJPEGImage2 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn4 = nullptr, *BitBtn5 = nullptr,
                *BitBtn6 = nullptr;
    platform::widgets::TDBMemo *DBMemo1 = nullptr, *DBMemo2 = nullptr;
    QGroupBox *gbParams = nullptr, *gbPlaces = nullptr, *gbTypes = nullptr, *gbFormats = nullptr;
    QPushButton *cmdExit = nullptr, *cmdAdd = nullptr;
    QLineEdit *eName = nullptr;
    // The current band's songs and albums (filtered on the band by the bands' scroll handler).
    platform::db::TQuery *qSongs = nullptr, *qAlbum = nullptr;
    platform::db::TDataSource *dsSongs = nullptr, *dsAlbum = nullptr;
    QPointer<kit::TfrmPreview> Preview;

    // The list of a page (nullptr for the page without a tab).
    platform::widgets::TDBGrid *PageList(int page) const;
    void ShowRecordCount();
    void PageControl1Change();
    void PageControl2Change();
    void eNameChange();
    void cmdAddClick();
    void cmdExitClick();
    void cmdNewClick();
    void cmdEditClick();
    void cmdDeleteClick();
    void DBGrid3CellClick(const QModelIndex &index);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    // The window's keys (Ctrl with no other modifier); true when the key was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Ctrl+Del in an editable list: the grid's question, then the row with its cascade.
    void DeleteGridRow(platform::widgets::TDBGrid *grid);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void build();
    void buildQueries();
    void buildBandsPage();
    void buildPublishersPage();
    void buildOtherPage();
    void pageShown(); // what the window does when a page is shown, before the count
    bool bandKey(int key); // Ctrl+N, Ctrl+E, Ctrl+D on the bands' page
    void bandScrolled(qint64 bandId);
    void reopen(platform::db::TQuery *q, const QString &keyField);
    void viewPicture(platform::db::TDataSource *source, const QString &field);
    void bindPreview();
};

// Opened from the program: modeless, one window per load of the catalogue.
void ShowSprModeless();
// Opened from the disc editor: modal; a window the program shows is replaced, a hidden one reused.
void ShowSprModal();
// Frees the window (the catalogue is unloaded).
void FreeSpr();
// The one window while it exists.
TSprFormCD *SprForm();

} // namespace disc
