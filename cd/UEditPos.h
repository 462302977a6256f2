#pragma once
// The song editor: title, playing time, year and lyrics of one song, its bands and albums,
// and, opened for a track of a disc, its number and side on that disc.
#include <QDialog>

class QLabel;
class QPushButton;

namespace kit {
class TDBRichEdit;
class TLanguage;
class TMX_FormCaption;
} // namespace kit
namespace platform::db {
class TDataSource;
class TTable;
} // namespace platform::db
namespace platform::widgets {
class TDBEdit;
class TDBGrid;
class TDBNumberEdit;
} // namespace platform::widgets

namespace disc {

class TEdPosForm : public QDialog {
    Q_OBJECT
public:
    // Edits the song EditSongID; FromLists hides the disc fields.
    explicit TEdPosForm(QWidget *owner);
    ~TEdPosForm() override;

    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;
    platform::db::TTable *tblCont = nullptr;
    platform::db::TDataSource *dsCont = nullptr;
    QLabel *lblSong = nullptr, *lblTime = nullptr, *lblYear = nullptr, *lblText = nullptr, *lblBands = nullptr,
           *lblAlbums = nullptr, *lblNumber = nullptr, *lblSide = nullptr;
    platform::widgets::TDBEdit *eSong = nullptr, *eTime = nullptr, *eSide = nullptr;
    platform::widgets::TDBNumberEdit *eYear = nullptr, *eNumber = nullptr;
    kit::TDBRichEdit *reText = nullptr;
    platform::widgets::TDBGrid *grdBands = nullptr, *grdAlbums = nullptr;
    QPushButton *cmdSave = nullptr;

    // Posts the song and the track, re-reads the track list on the same track and closes.
    void cmdSaveClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int r) override;

private:
    void build();
    QString m_songTime; // the song's time when the window opened
};

} // namespace disc
