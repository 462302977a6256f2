#pragma once
// Ending what a window edits: the row being edited posted when the user leaves its list for
// another control of the window, a window's grids and datasets posted when it closes (what
// cannot be posted is told and keeps it open), and a window closed as by its close box.
#include <QList>

#include <functional>

class QEvent;
class QWidget;

namespace platform::db {
class TDataSet;
}

namespace kit {

bool IsEditing(const platform::db::TDataSet *ds);
// Whether a focus-out of the list means the user left it for another control of its window:
// not its own cell editor, not a pop-up, not a message box or another window coming up (a
// message about the row must not post the row a second time).
bool LeftForItsWindow(const QWidget *list, const QEvent *focusOut);
// Posts the row being edited or inserted; nothing otherwise.
void PostIfEditing(platform::db::TDataSet *ds);

// Ends what a window still edits, as leaving it does: the row of each editable grid (its open
// cell first), then each of datasets being edited; a box whose text cannot be stored stops it
// first (StoppingBox). A grid row that cannot be saved asks whether to drop it or go back to it;
// going back, or a dataset that cannot be posted (told), stops it with everything typed left in
// place: false.
bool PostWindowEdits(QWidget *window, const QList<platform::db::TDataSet *> &datasets = {});
// A reference-list window posts what it still edits when it closes (close box, exit button,
// the program closing): its grids' rows and datasets() (the rows of its other controls). What
// cannot be posted is told and keeps the window open.
void PostEditsOnClose(QWidget *window, std::function<QList<platform::db::TDataSet *>()> datasets = {});
// The program closing: the edited rows of the grids of every open window saved, or dropped
// or gone back to as the user says (false: the program stays); and whether there are any.
bool LeaveEditedRows();
bool EditedRowsPending();
// The program closing: the window closes as by its close box, so it posts what it edits (or
// says why it cannot), and goes.
void CloseAndDelete(QWidget *window);

} // namespace kit
