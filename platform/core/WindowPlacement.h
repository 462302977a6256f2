#pragma once
// Window positions and sizes kept in catalog.ini, and windows kept on the screen.
#include <QRect>
#include <QString>

class QWidget;

namespace platform {

// Window positions live in "catalog.ini" of the per-user folder, one section per window.
// Windows that use the same section name (in different plug-ins) share their entries.
enum class PlacementKind { PositionAndSize, PositionOnly };

// configDir()/"catalog.ini".
QString placementFilePath();

// The section holds the frame's position (title bar included, as move() takes it) and the size
// of the client area.
// Moves (and for PositionAndSize resizes) the window to what the section holds; a maximized
// window is maximized again. The frame is kept inside the available area of the screen it
// overlaps most (shrunk when larger). Nothing stored: the window stays as it is.
// Errors reading the file are ignored (the window keeps its design placement).
void restorePlacement(QWidget *window, const QString &section,
                      PlacementKind kind = PlacementKind::PositionAndSize);
// Stores the window's normal (not maximized) geometry and whether it is maximized. Returns
// false when the file could not be written.
bool savePlacement(QWidget *window, const QString &section,
                   PlacementKind kind = PlacementKind::PositionAndSize);

// Only the position, clamped as above with the frame as it is now.
void restorePosition(QWidget *window, const QString &section, PlacementKind kind);

// A rectangle moved (and shrunk) into the area / into the screens' available area.
QRect clampToArea(QRect r, const QRect &area);
QRect clampToScreens(QRect r);

// From now on every window of the application that opens (or grows, as a font change makes it)
// past the edge of the screen is pulled back, and shrunk when larger, so that it opens wholly on
// the screen. Called once at start-up.
void keepWindowsOnScreen();

// A fixed-size window: title bar and close button, no maximise button.
void fixedWindowFrame(QWidget *window);

// Restores on the window's first show, and saves whenever it is hidden or closed (a dialog's
// accept/reject hides it), so a form only needs this one call in its constructor.
// Called in the window's constructor, before its native window exists.
void attachPlacement(QWidget *window, const QString &section,
                     PlacementKind kind = PlacementKind::PositionAndSize);

// For a window that restores its placement itself on show: called in its constructor, it puts
// the window at the stored frame position while a position still means the frame's (once the
// native window exists, move() before the first show places the client area, and the window
// would reopen a title bar higher each time). attachPlacement() does this itself.
void preparePlacement(QWidget *window, const QString &section);

} // namespace platform
