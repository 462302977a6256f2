#pragma once
// The audio catalogue's reference lists: bands with their songs and albums, publishers,
// genres, states, and parameters, places, media types and formats.
#include <QDialog>

namespace disc {

class TSprFormCD : public QDialog {
    Q_OBJECT
public:
    explicit TSprFormCD(QWidget *owner = nullptr);
    ~TSprFormCD() override;
};

// Opened from the program: modeless, one window per load of the catalogue.
void ShowSprModeless();
// Opened from the disc editor: modal; a window the program shows is replaced, a hidden one reused.
void ShowSprModal();
// Frees the window (the catalogue is unloaded).
void FreeSpr();

} // namespace disc
