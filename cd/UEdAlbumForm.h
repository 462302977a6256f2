#pragma once
// The album editor: name, year, time and cover of the current album, its songs with their
// numbers on it, adding songs through the picker and taking them off.
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace kit {
class TLanguage;
class TPictureBox;
} // namespace kit
namespace platform::db {
class TDataSource;
class TQuery;
} // namespace platform::db
namespace platform::widgets {
class TDBEdit;
class TDBGrid;
class TDBNumberEdit;
} // namespace platform::widgets

namespace disc {

class TNewUnitForm;

class TEdAlbumForm : public QDialog {
    Q_OBJECT
public:
    // Edits the current row of the album table.
    explicit TEdAlbumForm(QWidget *owner = nullptr);
    ~TEdAlbumForm() override;

    kit::TLanguage *Language = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    platform::widgets::TDBEdit *DBEdit1 = nullptr, *DBEdit3 = nullptr;
    platform::widgets::TDBNumberEdit *DBEdit2 = nullptr;
    kit::TPictureBox *Cover = nullptr;
    platform::db::TQuery *qAlbumSong = nullptr;
    platform::db::TDataSource *dsAlbumSong = nullptr;
    platform::widgets::TDBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr;

    // Songs through the picker (songs only), on the album under the chosen band.
    void BitBtn1Click();
    // Takes the grid's song off the album after the question; the song stays.
    void BitBtn2Click();
    // The grid's track number through an input box; a text that is no whole number is refused.
    void DBGrid1DblClick();
    void ReopenSongs();
    // Shows the picker (modal); tests put their own run here.
    std::function<void(TNewUnitForm &)> RunPicker;

public slots:
    void done(int r) override;

private:
    void build();
    void saveState();
    template <class F> void guarded(F &&f);
    bool m_saved = false;
};

} // namespace disc
