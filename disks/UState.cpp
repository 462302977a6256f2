/*
 * Fills the settings of the shared lending dialog from the disk data module and hands them to its
 * base constructor. The dialog edits one disk's state and return date. It uses the states dataset
 * for the choices, and the disk dataset and table for the record.
 */
#include "disks/UState.h"

#include "kit/listwindow/ListReopen.h"
#include "disks/DataModule.h"
#include "disks/UMyVar.h"
#include "platform/core/Help.h"

namespace drive {

namespace {

kit::TLendingDialogSetup stateSetup()
{
    // AfterSave captures this pointer, so the data module must outlive the dialog.
    TDDM *dm = G().DDM;
    kit::TLendingDialogSetup s;
    s.States = dm->dsStates;
    s.StateField = QStringLiteral("NAME");
    s.Item = dm->dsDisk;
    s.ItemTable = dm->tblDisk;
    s.StateIdField = QStringLiteral("F_STATEID");
    s.DateField = QStringLiteral("F_DATERETURN");
    s.StateLabel = QStringLiteral("Состояние");
    s.DateLabel = QStringLiteral("Дата возврата");
    // Read on every call, so a setting changed after the dialog was built still applies.
    s.AskBeforeAdd = [] { return G().Settings.AddQuery; };
    s.Section = QStringLiteral("DiskState");
    s.LanguageFile = LanguageFile();
    s.Font = [](const QFont &base) { return UserFont(base); };
    s.DefaultState = [] { return G().Settings.DefaultDataState; };
    // The list window that opened the dialog counts its rows again itself.
    s.AfterSave = [dm] { kit::ReopenListHolding(*dm->dsMain, *dm->MainQuery, QStringLiteral("F_DISKID")); };
    return s;
}

} // namespace

TStateForm::TStateForm(QWidget *owner) : kit::TLendingDialog(owner, stateSetup())
{
    platform::setHelpContext(this, 2087);
}

} // namespace drive
