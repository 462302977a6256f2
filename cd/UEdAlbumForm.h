#pragma once
// The album editor: name, year, time and cover of the current album, its songs with their
// numbers on it, adding songs through the picker and taking them off.
#include <QDialog>

namespace disc {

class TEdAlbumForm : public QDialog {
    Q_OBJECT
public:
    // Edits the current row of the album table.
    explicit TEdAlbumForm(QWidget *owner = nullptr);
    ~TEdAlbumForm() override;

    int exec() override;
};

} // namespace disc
