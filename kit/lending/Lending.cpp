/*
 * Implements the lending state rule on a data set row. The return date follows the chosen state,
 * can be emptied on request, and a new item's state is checked against the States table before it
 * is used.
 */
#include "kit/lending/Lending.h"

#include "platform/db/Db.h"

namespace kit {

using namespace platform::db;

QVariant ReturnDateForState(const QVariant &state, int defaultState, const QDate &today)
{
    // Example: with defaultState 2, a null state gives s = 0, so the row gets the date; state 2
    // gives a null result and no date.
    const int s = state.isNull() ? 0 : state.toInt();
    if (s == defaultState)
        return QVariant();
    return today;
}

void ApplyStateRule(TDataSet &row, const QVariant &stateId, int defaultState, const QDate &dueDate,
                    const QString &dateField)
{
    // Only a row in edit mode takes the rule; a row being inserted or browsed is left unchanged.
    if (row.State() != dsEdit)
        return;
    const QVariant date = ReturnDateForState(stateId, defaultState, dueDate);
    TField *f = row.FieldByName(dateField);
    if (date.isNull())
        f->Clear();
    else
        f->AsDate = date.toDate();
}

void ClearReturnDate(TDataSet &row, const QString &dateField)
{
    // An inserted row is not switched to edit, so its pending values stay.
    if (row.State() != dsEdit && row.State() != dsInsert)
        row.Edit();
    row.FieldByName(dateField)->Clear();
}

QVariant NewItemState(platform::db::TSession &session, int defaultState)
{
    // A negative default skips the lookup entirely.
    if (defaultState < 0)
        return QVariant();
    const QVariant found = session.SelectValue(QStringLiteral("SELECT ID FROM States WHERE ID = ?"), {defaultState});
    return found.isNull() ? QVariant() : QVariant(defaultState);
}

} // namespace kit
