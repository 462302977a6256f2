#pragma once
// The program's pictures, drawn in code so that they scale and need no files.
#include <QIcon>
#include <QPixmap>

namespace host::artwork {

inline constexpr int kSplashSize = 376;
inline constexpr int kProgressFrames = 21; // 0 (nothing done) .. 20 (done)
inline constexpr int kIconFrames = 7;      // 0 (idle, grey) .. 6 (found, full colour)

// The ring with the program's name, transparent outside the outer and inside the inner circle.
QPixmap splashRing();
// The progress ring around the hole, 111 by 111: `frame` of 20 segments lit.
QPixmap progressFrame(int frame);
// Catalogue n's icon (1 books, 2 video, 3 audio CD, 4 disks) at `size` pixels, animation `frame`.
QPixmap catalogueIcon(int catalogue, int size, int frame = kIconFrames - 1);
// Tool bar icons: a catalogue's window, its reference lists, the settings and the exit.
QIcon catalogueWindowIcon(int catalogue);
QIcon referenceListIcon(int catalogue);
QIcon settingsIcon();
QIcon exitIcon();

} // namespace host::artwork
