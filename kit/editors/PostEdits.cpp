/*
 * Posts what a window still edits, in a fixed order that stops at the first failure: the
 * stopping-box check, then each grid's LeaveRow, then each dataset in edit or insert state.
 * PostsOnClose runs that sequence on a window's close event and refuses the close when it fails.
 * askOpenGrids asks the grids of every visible top-level window through their meta-objects for the
 * program-wide checks. The remaining helpers test edit state, judge a list's focus loss, and close
 * a window before deleting it.
 */
#include "kit/editors/PostEdits.h"

#include "kit/controls/Guard.h"
#include "kit/editors/EditRules.h"
#include "platform/core/UiService.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QFocusEvent>

namespace kit {

using namespace platform::db;
using platform::widgets::TDBGrid;

bool PostWindowEdits(QWidget *window, const QList<TDataSet *> &datasets)
{
    // A box holding what its field cannot take stops it all, named, before anything is posted.
    if (const QString stop = StoppingBox(window); !stop.isEmpty()) {
        platform::ui().error(window, stop);
        return false;
    }
    // Every grid row is left before any dataset is posted; the first grid that refuses leaves the
    // later grids and all datasets untouched.
    for (TDBGrid *grid : window->findChildren<TDBGrid *>())
        if (!grid->LeaveRow())
            return false;
    for (TDataSet *ds : datasets) {
        if (!IsEditing(ds))
            continue;
        // Turns true only when Post returns inside Guarded, so a failing Post ends the loop with
        // false and later datasets unposted.
        bool posted = false;
        Guarded(window, [&] {
            ds->Post();
            posted = true;
        });
        if (!posted)
            return false;
    }
    return true;
}

namespace {

class PostsOnClose : public QObject {
public:
    // Parented to the window, so the filter is deleted with it; each call installs another filter.
    PostsOnClose(QWidget *window, std::function<QList<TDataSet *>()> datasets)
        : QObject(window), m_window(window), m_datasets(std::move(datasets))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Close)
            return false;
        // The callback is read at each close; without one only the window's grids are posted.
        if (PostWindowEdits(m_window, m_datasets ? m_datasets() : QList<TDataSet *>()))
            return false;
        // Ignoring the event and returning true keeps the window open.
        event->ignore();
        return true;
    }

private:
    QWidget *m_window;
    std::function<QList<TDataSet *>()> m_datasets;
};

} // namespace

void PostEditsOnClose(QWidget *window, std::function<QList<TDataSet *>()> datasets)
{
    new PostsOnClose(window, std::move(datasets));
}

namespace {

// The grids of every open window, whichever module made them: each plug-in carries its own copy
// of the grid class, so they are found by class name and asked through their meta-object.
bool askOpenGrids(const char *method, bool stopOn)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->inherits("platform::widgets::TDBGrid"))
                continue;
            // Starts at the answer that means "go on", so a grid on which invokeMethod fails
            // leaves it unchanged and is skipped.
            bool answer = !stopOn;
            QMetaObject::invokeMethod(w, method, Qt::DirectConnection, Q_RETURN_ARG(bool, answer));
            // RowPending (stopOn true) ends at the first grid answering true; LeaveRow (stopOn
            // false) ends at the first grid refusing.
            if (answer == stopOn)
                return stopOn;
        }
    }
    return !stopOn;
}

} // namespace

bool EditedRowsPending() { return askOpenGrids("RowPending", true); }

bool LeaveEditedRows() { return askOpenGrids("LeaveRow", false); }

void CloseAndDelete(QWidget *window)
{
    if (!window)
        return;
    // close runs the close event and any PostEditsOnClose filter; the window is deleted even if
    // the close was refused.
    window->close();
    delete window;
}

bool IsEditing(const TDataSet *ds) { return ds && ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert); }

bool LeftForItsWindow(const QWidget *list, const QEvent *focusOut)
{
    if (focusOut->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason why = static_cast<const QFocusEvent *>(focusOut)->reason();
    if (why == Qt::PopupFocusReason || why == Qt::ActiveWindowFocusReason)
        return false;
    const QWidget *to = QApplication::focusWidget();
    if (to && (to == list || list->isAncestorOf(to)))
        return false;
    // No focus widget, or focus in another control of the same window, counts as leaving; focus in
    // another window does not.
    return !to || to->window() == list->window();
}

void PostIfEditing(TDataSet *ds)
{
    if (IsEditing(ds))
        ds->Post();
}

} // namespace kit
