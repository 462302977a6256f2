/*
 * Helpers for the detail grids of a record editor. They load parameter value lists and place pick
 * lists from their tables, refuse a parameter value that has no parameter, watch a grid's focus to
 * run enter and leave callbacks, and optionally post the edited row on Enter. Another helper opens
 * the note editor for a record. Callbacks run through Guarded with the parent window. The focus
 * watcher is a child of the grid, so it lives exactly as long as the grid.
 */
#include "kit/editors/DetailEdit.h"

#include "kit/controls/Guard.h"
#include "kit/notes/NoteRow.h"
#include "kit/editors/PostEdits.h"
#include "kit/notes/UNote.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>

namespace kit {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

template <class F> void forEachRow(TSession &session, const QString &sql, F &&f)
{
    for (const QVariantList &row : session.SelectRows(sql))
        f(row);
}

} // namespace

void LoadParamValueLists(TSession &session, QStringList &ids, QList<QStringList> &values)
{
    ids.clear();
    values.clear();
    // Maps each numeric parameter ID to its position, so ids and values stay index-aligned.
    // Example: IDs 3 and 7 give ids ["3","7"], and a value row with TypeID 7 lands in values[1].
    QHash<qint64, int> at;
    forEachRow(session, QStringLiteral("Select ID From Parameters Order By ID"), [&](const QVariantList &row) {
        at.insert(row.value(0).toLongLong(), int(ids.size()));
        ids << row.value(0).toString();
        values << QStringList();
    });
    forEachRow(session, QStringLiteral("Select TypeID, ParamValue From ParamsValue Order By ParamID"),
               [&](const QVariantList &row) {
                   const int k = at.value(row.value(0).toLongLong(), -1);
                   // Value rows whose TypeID names no parameter are dropped.
                   if (k >= 0)
                       values[k] << row.value(1).toString();
               });
}

QStringList ParamPickList(const QStringList &ids, const QList<QStringList> &values, const QVariant &typeId)
{
    if (ids.isEmpty() || typeId.isNull())
        return {};
    // The id is matched as trimmed text, so a typeId of "7 " finds "7"; an unknown or null id
    // gives an empty list.
    const int k = int(ids.indexOf(typeId.toString().trimmed()));
    return k >= 0 ? values.value(k) : QStringList();
}

void LoadPlacePickLists(TSession &session, TDBGrid &grid)
{
    QStringList places, positions;
    // Rows are taken in table order. Type "1" feeds the Place column and "2" the Position column;
    // other types are skipped.
    forEachRow(session, QStringLiteral("Select Value, \"Type\" From PlaceValue Order By rowid"), [&](const QVariantList &row) {
        const QString type = row.value(1).toString();
        if (type == QLatin1String("1"))
            places << row.value(0).toString();
        else if (type == QLatin1String("2"))
            positions << row.value(0).toString();
    });
    grid.Column(QStringLiteral("Place")).PickList = places;
    grid.Column(QStringLiteral("Position")).PickList = positions;
}

namespace {

class DetailGridWatch : public QObject {
public:
    DetailGridWatch(TDBGrid *grid, QWidget *parent, std::function<void()> onEnter, std::function<void()> onLeave)
        : QObject(grid), m_grid(grid), m_parent(parent), m_onEnter(std::move(onEnter)), m_onLeave(std::move(onLeave))
    {
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter always returns false, so the grid still receives every event.
        if (watched != m_grid)
            return false;
        if (event->type() == QEvent::FocusIn) {
            if (m_onEnter)
                Guarded(m_parent, m_onEnter);
        } else if (event->type() == QEvent::FocusOut) {
            // The grid posts its row itself when it is left for another control of its window.
            if (LeftForItsWindow(m_grid, event) && m_onLeave)
                Guarded(m_parent, m_onLeave);
        }
        return false;
    }

private:
    TDBGrid *m_grid;
    QWidget *m_parent;
    std::function<void()> m_onEnter, m_onLeave;
};

} // namespace

void RefuseValueWithoutParameter(TDataSet *params, std::function<QString(const QString &id)> msg)
{
    params->BeforePost = [msg = std::move(msg)](TDataSet &ds) {
        const QString value = ds.FieldByName(QStringLiteral("ParamValue"))->AsString().trimmed();
        // A blank or whitespace-only value, or one with its TypeID set, is accepted; only a value
        // without a TypeID is refused.
        if (value.isEmpty() || !ds.FieldByName(QStringLiteral("TypeID"))->IsNull())
            return;
        // A message that is empty or equals the id itself, as a missing text by id would, falls
        // back to the built-in English text; %1 takes the value.
        const QString fmt = msg ? msg(QStringLiteral("ParamMissing")) : QString();
        throw EDatabaseError((fmt.isEmpty() || fmt == QLatin1String("ParamMissing")
                                  ? QStringLiteral("The value \"%1\" has no parameter: choose the parameter or clear the value.")
                                  : fmt)
                                 .arg(value));
    };
}

void WatchDetailGrid(TDBGrid *grid, QWidget *parent, std::function<void()> onEnter, std::function<void()> onLeave,
                     bool postOnEnterKey)
{
    // The watcher is owned by the grid through its QObject parent, so the pointer need not be
    // kept.
    new DetailGridWatch(grid, parent, std::move(onEnter), std::move(onLeave));
    if (postOnEnterKey)
        grid->OnKeyDown = [parent](TDBGrid &g, QKeyEvent *e) {
            if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
                return false;
            Guarded(parent, [&] { PostIfEditing(g.DataSet()); });
            return true;
        };
}

void EditRecordNote(QWidget *owner, TDataSet *record, TTable *info, TDataSource *infoSource, const QString &languageFile)
{
    // The note row is made sure of before the editor is bound to infoSource; the form lives only
    // until the modal exec() returns.
    EnsureNoteRow(record, info);
    TNoteForm note(owner, languageFile);
    note.setFont(owner->font());
    note.Editor->setFont(owner->font());
    note.Editor->SetDataSource(infoSource);
    note.exec();
}

} // namespace kit
