#pragma once
// The start-up window, which is also the About box.
#include "host/schema/DatabaseCheck.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace host {

// The ring-shaped start-up window. It shows what start-up is doing, the progress of the current
// step and the icons of the catalogues found; with its Ok button shown it is the About box.
class TSplashForm : public QDialog {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget *parent = nullptr);

    // Progress of the current step, frame 0 (nothing done) to 20 (done).
    void setProgressFrame(int frame);
    int progressFrame() const { return m_progressFrame; }
    void setProgressVisible(bool visible);

    // Plays frames 0..6 of catalogue n's icon (1..4), painting each at once. Other numbers are ignored.
    void AnimateModuleIcon(int n);
    int iconFrame(int n) const;

    // The About box: Ok shown, progress at 0, both status lines empty, shown modally.
    void showAbout();

    QLabel *Image1 = nullptr;
    QLabel *Progress = nullptr;
    QLabel *lib[4] = {};
    QLabel *lblInit = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblTable = nullptr;
    QPushButton *Button1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setIconFrame(int n, int frame);
    int m_progressFrame = 0;
    int m_iconFrames[4] = {};
};

// The one splash window of the program (null while none exists).
extern TSplashForm *SplashForm;

// The table check's output on the splash window: progress, table and status lines (nothing
// while there is no splash window).
SplashSink SplashWindowSink();

// The ring between the outer circle (0,0)-(376,376) and the hole (157,157)-(225,225).
QRegion splashRegion();

} // namespace host
