#pragma once
// The state rule of the catalogues' lending dialogs on the item's row: an item put back into
// the default state is at home (no return date, ReturnDateForState); any other state lends it
// until the given date.
#include "kit/editors/EditRules.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace platform::db {
class TDataSet;
class TSession;
} // namespace platform::db

namespace kit {

// The return date a record gets when its state becomes state: none (null) for the default state
// (the item is at home), today's date for any other state. A null state counts as 0.
QVariant ReturnDateForState(const QVariant &state, int defaultState, const QDate &today);

// Applies the rule to the row's "DateReturn" while the row is being edited (else nothing).
void ApplyStateRule(platform::db::TDataSet &row, const QVariant &stateId, int defaultState, const QDate &dueDate,
                    const QString &dateField = QStringLiteral("DateReturn"));
// The state a new item is given: the default state of the settings when the catalogue's
// "States" table holds it, none otherwise. A default that names no state yet would make the
// items lent to whichever addressee is entered first and takes that number.
QVariant NewItemState(platform::db::TSession &session, int defaultState);
// Empties the row's return date, putting the row into edit mode first.
void ClearReturnDate(platform::db::TDataSet &row, const QString &dateField = QStringLiteral("DateReturn"));

} // namespace kit
