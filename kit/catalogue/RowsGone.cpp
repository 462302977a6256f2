/*
 * Keeps a catalogue's windows in step after rows are deleted elsewhere. A helper holds work back
 * until no modal dialog other than a given one is open, and checks again each time such a dialog
 * ends. FollowDeletes uses it to reopen a window's list after a TDeleteNotice. TEditedRecord uses
 * it to ask the database whether its record still exists. GuardWrites wraps a dataset's
 * BeforeInsert and BeforeEdit handlers and keeps the previous ones in Guard entries, which the
 * destructor puts back.
 */
#include "kit/catalogue/RowsGone.h"

#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/db/Statement.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace kit {

using platform::db::TDataSet;

namespace {

// Calls run() when no modal dialog other than except is open: now, or when the one open
// closes (again for the next one, if any). Connections live on context.
void WhenModalsClosed(QObject *context, QWidget *except, std::function<void()> run)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == except) {
        run();
        return;
    }
    // A QDialog can both emit finished and later be destroyed, and both are connected below; the
    // shared flag lets only the first of them check again, so run() is never scheduled twice for
    // one dialog.
    auto once = std::make_shared<bool>(false);
    auto next = [context, except, run, once] {
        if (*once)
            return;
        *once = true;
        // After one dialog ends, another modal (for example the one that opened it) may still be
        // active, so the check starts over instead of running at once.
        WhenModalsClosed(context, except, run);
    };
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        QObject::connect(dialog, &QDialog::finished, context, next);
    // Both connections use context as receiver, so Qt drops them when context is destroyed and
    // run() never fires on a dead window.
    QObject::connect(modal, &QObject::destroyed, context, next);
}

} // namespace

void FollowDeletes(TDeleteNotice &notice, QWidget *window, std::function<void()> reopen)
{
    // Shared by every notice: several deletes announced while a modal is open collapse into one
    // pending reopen, and the flag is cleared just before reopen() so the next notice schedules
    // again.
    auto waiting = std::make_shared<bool>(false);
    QObject::connect(&notice, &TDeleteNotice::Deleted, window, [window, reopen, waiting] {
        if (*waiting)
            return;
        *waiting = true;
        // With no exception, any open modal dialog, including an editor, delays the reopen.
        WhenModalsClosed(window, nullptr, [reopen, waiting] {
            *waiting = false;
            reopen();
        });
    });
}

void ReopenKeeping(TDataSet &ds, const QString &keyField)
{
    if (!ds.Active())
        return;
    // The key is read before Close; an empty dataset gives a null key, so no Locate is tried after
    // reopening.
    const QVariant key = ds.IsEmpty() ? QVariant() : ds.FieldValue(keyField);
    ds.Close();
    ds.Open();
    if (!key.isNull())
        ds.Locate(keyField, key);
}

struct TEditedRecord::Guard {
    QPointer<TDataSet> ds;
    TDataSet::TDataSetNotify beforeInsert, beforeEdit;
};

TEditedRecord::TEditedRecord(QDialog *editor, TDeleteNotice *notice, Setup setup)
    : QObject(editor), m_editor(editor), m_setup(std::move(setup))
{
    // The key is read once here; only Rekey() reads it again.
    m_key = m_setup.key ? m_setup.key() : QVariant();
    if (notice)
        connect(notice, &TDeleteNotice::Deleted, this, &TEditedRecord::noticed);
}

TEditedRecord::~TEditedRecord()
{
    for (Guard *g : std::as_const(m_guards)) {
        // The installed handlers capture this, so the previous ones are put back while the dataset
        // still exists; the QPointer is null once the dataset has been destroyed.
        if (g->ds) {
            g->ds->BeforeInsert = g->beforeInsert;
            g->ds->BeforeEdit = g->beforeEdit;
        }
        delete g;
    }
}

void TEditedRecord::Rekey()
{
    const QVariant key = m_setup.key ? m_setup.key() : QVariant();
    if (!key.isNull())
        m_key = key;
}

bool TEditedRecord::stored() const
{
    // With nothing to look up by, the record counts as still stored, so CheckGone never closes a
    // new or unconnected editor.
    if (m_key.isNull() || !m_setup.session || !m_setup.session->Active())
        return true; // a record not stored yet has nothing to lose
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                            .arg(platform::db::quoteIdent(m_setup.table), platform::db::quoteIdent(m_setup.keyField));
    // Identifiers are quoted and the key is bound as a parameter; a null result is taken to mean
    // that no row has that key.
    return !m_setup.session->SelectValue(sql, {m_key}).isNull();
}

bool TEditedRecord::CheckGone()
{
    if (m_gone)
        return true;
    if (stored())
        return false;
    // Set before the pending changes are cancelled and the editor is rejected, so the editor's
    // closing code sees Gone() as true and a notice arriving meanwhile is ignored.
    m_gone = true;
    for (TDataSet *ds : std::as_const(m_setup.edited))
        if (ds && ds->Active() && (ds->State() == platform::db::dsEdit || ds->State() == platform::db::dsInsert))
            ds->Cancel();
    platform::ui().warning(m_editor, m_setup.goneText);
    // m_editor is a QPointer and may already be null.
    if (m_editor)
        m_editor->reject();
    return true;
}

void TEditedRecord::noticed()
{
    // Looked at once the dialogs above the editor (the lists opened from it) have closed.
    if (m_waiting || m_gone)
        return;
    m_waiting = true;
    // The editor is itself modal and is passed as the exception, so only dialogs opened above it
    // delay the check.
    WhenModalsClosed(this, m_editor, [this] {
        m_waiting = false;
        // The lookup can throw, and nothing must escape into the signal that ran this.
        try {
            CheckGone();
        } catch (const std::exception &e) {
            platform::ui().error(m_editor, QString::fromUtf8(e.what()));
        }
    });
}

void TEditedRecord::GuardWrites(TDataSet &ds, const QString &keyField)
{
    // The previous handlers are kept both in the Guard, for the destructor, and in each lambda,
    // which runs them after its own check.
    auto *g = new Guard{&ds, ds.BeforeInsert, ds.BeforeEdit};
    m_guards << g;
    ds.BeforeInsert = [this, before = g->beforeInsert](TDataSet &d) {
        if (CheckGone())
            platform::db::Abort();
        if (before)
            before(d);
    };
    ds.BeforeEdit = [this, keyField, before = g->beforeEdit](TDataSet &d) {
        if (CheckGone())
            platform::db::Abort();
        // Skipped when no keyField was given or no key is known; otherwise editing any row whose
        // key differs from m_key is aborted before the previous handler runs.
        if (!keyField.isEmpty() && !m_key.isNull() && d.FieldValue(keyField) != m_key)
            platform::db::Abort();
        if (before)
            before(d);
    };
}

} // namespace kit
