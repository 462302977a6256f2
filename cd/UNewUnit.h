#pragma once
// The song picker: the songs or albums of one band; adds the chosen song, or every song of the
// chosen album, to the disc being edited, or the chosen song to the album being edited. From the
// reference lists it only adds bands, songs and albums.
#include <QDialog>

namespace disc {

class TNewUnitForm : public QDialog {
    Q_OBJECT
public:
    explicit TNewUnitForm(QWidget *owner = nullptr);
    ~TNewUnitForm() override;

    // Set by the album editor: Select puts the song on the current album.
    bool AlbumMode = false;
    // The album editor's picker offers songs only.
    void RemoveAlbumsTab();

    int exec() override;
};

} // namespace disc
