#pragma once
// Pieces of the item editors that keep extra parameters, storage places and a note beside the
// item (cassettes, audio discs): the values offered for each parameter, the place grid's pick
// lists, detail grids that post their row when left, and the note button.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace platform::db {
class TDataSet;
class TDataSource;
class TSession;
class TTable;
} // namespace platform::db
namespace platform::widgets {
class TDBGrid;
} // namespace platform::widgets

namespace kit {

// The id of every parameter of the Parameters table (decimal text, table order) and, at the
// same index, the values ParamsValue proposes for it.
void LoadParamValueLists(platform::db::TSession &session, QStringList &ids, QList<QStringList> &values);
// The values offered for a parameter id; empty for an id the lists do not hold (a parameter
// added after they were loaded) and for a null id.
QStringList ParamPickList(const QStringList &ids, const QList<QStringList> &values, const QVariant &typeId);
// A parameter row (TypeID, ParamValue) typed with a value and no parameter is refused when it is
// posted: the reason is msg("ParamMissing") with the value, and the row stays for mending.
void RefuseValueWithoutParameter(platform::db::TDataSet *params, std::function<QString(const QString &id)> msg);
// The place grid's pick lists: column "Place" gets every PlaceValue of type "1", column
// "Position" every one of type "2", in table order.
void LoadPlacePickLists(platform::db::TSession &session, platform::widgets::TDBGrid &grid);

// Watches a detail grid of an editor: onEnter runs when the grid takes the focus; when the
// focus leaves the grid (not for its own cell editor or a popup) onLeave runs, and the grid
// posts a row in edit or insert state itself. With postOnEnterKey the Enter key posts the row
// as well.
// Errors are shown over parent.
void WatchDetailGrid(platform::widgets::TDBGrid *grid, QWidget *parent, std::function<void()> onEnter,
                     std::function<void()> onLeave, bool postOnEnterKey);

// The note button: makes sure the record has its row in the info table (EnsureNoteRow), then
// edits it in the note editor, in the owner's font, modally. languageFile: empty = the user's.
void EditRecordNote(QWidget *owner, platform::db::TDataSet *record, platform::db::TTable *info,
                    platform::db::TDataSource *infoSource, const QString &languageFile = QString());

} // namespace kit
