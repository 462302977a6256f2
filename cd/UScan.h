#pragma once
// The disc scan window: reads the table of contents of an audio CD, looks the disc up on a CDDB
// server and stores band, album, titles and tracks for the disc the disc editor shows.
#include "platform/system/CdDrive.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QWidget;

namespace kit {
class TLanguage;
}
namespace platform {
class CddbClient;
struct CddbMatch;
} // namespace platform

namespace disc {

class TMatchForm;
struct TScanDisc;

class TfrmScan : public QDialog {
    Q_OBJECT
public:
    // Opens on the disc the data module's disc table stands on, with that disc's title, style
    // and year, and scans the first drive.
    explicit TfrmScan(QWidget *owner = nullptr);
    ~TfrmScan() override;

    // Lines the look-up log keeps; older ones drop out as new ones come.
    static constexpr int LogLines = 2000;

    kit::TLanguage *Language = nullptr;
    QLabel *lblDrv = nullptr, *lblCDDB = nullptr, *lblBands = nullptr, *lblDisc = nullptr, *lblAlbum = nullptr,
           *lblGenre = nullptr, *lblYear = nullptr, *lblTime = nullptr;
    QComboBox *drv = nullptr;
    QPushButton *cmdOk = nullptr, *Button2 = nullptr, *cmdCDDB = nullptr, *cmdClose = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QLineEdit *eCDDB = nullptr, *Disc = nullptr, *Album = nullptr, *dYear = nullptr, *eTime = nullptr;
    QComboBox *Bands = nullptr, *Genre = nullptr; // a list to choose from, or any text typed
    QPlainTextEdit *Memo1 = nullptr;
    QLabel *lblStatus = nullptr; // the latest status, where the eye is
    QTableWidget *grdTracks = nullptr;
    platform::CddbClient *Cddb = nullptr;
    TMatchForm *Match = nullptr;

    // The disc whose tracks a save replaces (null: none, saving does nothing).
    QVariant DiscID;

    void drvChange();
    void Button2Click(); // scan
    void cmdCDDBClick(); // look-up
    void cmdOkClick();   // save
    // The key of the list entry the box shows; null when the text is not an entry's.
    static QVariant ChosenKey(const QComboBox *box);
    // What a save would store.
    TScanDisc ScannedDisc() const;

protected:
    void done(int r) override;

private:
    void build();
    void fillLists();
    void clearTracks();
    void appendLog(const QString &text);
    void showStatus(const QString &text); // logged and shown in the status line
    void onMatches(const QList<platform::CddbMatch> &matches);
    void onEntryRead();
    void refreshEditor();

    platform::CdToc m_toc;
    QString m_proxyPassword; // of the look-up running, kept out of the log
    bool m_closing = false;
    bool m_starting = false; // reading the server settings of a look-up
};

} // namespace disc
