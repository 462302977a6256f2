#pragma once
#include <QString>

class QWidget;

namespace platform {

// Window positions live in "catalog.ini" of the per-user folder, one section per window.
// Windows that use the same section name (in different plug-ins) share their entries.
enum class PlacementKind { PositionAndSize, PositionOnly };

// configDir()/"catalog.ini".
QString placementFilePath();

// Moves (and for PositionAndSize resizes) the window to what the section holds; a maximized
// window is maximized again. A position that would leave the window off every screen is
// pulled back onto the nearest one. Nothing stored: the window stays as it is.
// Errors reading the file are ignored (the window keeps its design placement).
void restorePlacement(QWidget *window, const QString &section,
                      PlacementKind kind = PlacementKind::PositionAndSize);
// Stores the window's normal (not maximized) geometry and whether it is maximized. Returns
// false when the file could not be written.
bool savePlacement(QWidget *window, const QString &section,
                   PlacementKind kind = PlacementKind::PositionAndSize);

// Restores on the window's first show and saves whenever it is hidden or closed (a dialog's
// accept/reject hides it), so a form only needs this one call in its constructor.
void attachPlacement(QWidget *window, const QString &section,
                     PlacementKind kind = PlacementKind::PositionAndSize);

} // namespace platform
