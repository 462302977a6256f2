/*
 * Links a control to one field of its dataset's current record. The link looks up the field on
 * each call, reports whether it can be edited, and switches the dataset into edit state. It
 * redisplays the control when a record change touches its field.
 */
#include "platform/widgets/FieldDataLink.h"

#include "platform/core/UiService.h"

using namespace platform::db;

namespace platform::widgets {

void showError(QWidget *w, const std::exception &e)
{
    // e.what() is read as UTF-8 and shown through the UI service.
    platform::ui().error(w, QString::fromUtf8(e.what()));
}

// --- link ------------------------------------------------------------------------------------

TField *TFieldDataLink::Field() const
{
    TDataSet *ds = DataSet();
    // The field is looked up again on every call, so a reopened dataset or a renamed field is
    // picked up with no cached pointer.
    if (!ds || !ds->Active() || FieldName.isEmpty())
        return nullptr;
    return ds->FindField(FieldName);
}

bool TFieldDataLink::CanModify() const
{
    TField *f = Field();
    // Only a data field that is not read-only, in a dataset that can itself be modified, is
    // editable.
    return f && !f->ReadOnly && f->FieldKind() == fkData && DataSet()->CanModify();
}

bool TFieldDataLink::Edit()
{
    TDataSet *ds = DataSet();
    if (!ds || !CanModify())
        return false;
    // Edit is called only from browse state. A dataset already in edit or insert state counts as
    // editable as it is.
    if (ds->State() == dsBrowse)
        ds->Edit();
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

void TFieldDataLink::RecordChanged(TField *field)
{
    // A null field means the whole record changed. Otherwise only a change to this link's field,
    // compared without case, redisplays.
    if (!field || field->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
        show();
}

} // namespace platform::widgets
