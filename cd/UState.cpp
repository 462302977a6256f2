/*
 * Builds the lending-dialog setup for the audio catalogue from the data module's state and disc
 * datasets and hands it to the kit dialog when the form is made. Labels, the settings section,
 * font and default state come from the module's globals, and after each save the list is reopened
 * holding its DiscID.
 */
#include "cd/UState.h"

#include "cd/DataModule.h"
#include "kit/listwindow/ListReopen.h"
#include "kit/catalogue/CatalogueData.h"
#include "cd/UMyVar.h"

namespace disc {

namespace {

kit::TLendingDialogSetup stateSetup()
{
    TCDDM *dm = G().CDDM;
    kit::TLendingDialogSetup s;
    s.States = dm->dsState;
    s.StateField = QStringLiteral("Name");
    s.Item = dm->dsDisc;
    s.ItemTable = dm->tblDisc;
    s.StateLabel = QStringLiteral("Состояние");
    s.DateLabel = QStringLiteral("Дата возврата");
    // This is a function, not a value: the setting is read when the dialog calls it, not when the
    // setup is built.
    s.AskBeforeAdd = [] { return G().Settings.AddSprQuery; };
    s.Section = QStringLiteral("CDState");
    s.LanguageFile = LanguageFile();
    s.Font = [](const QFont &base) { return UserFont(base); };
    s.DefaultState = [] { return G().Settings.DefaultCDState; };
    // The track list does not follow the list while it is reopened.
    s.AfterSave = [dm] {
        kit::ReopenListHolding(*dm->dsCD, *dm->MainQuery, QStringLiteral("DiscID"), &dm->ContentsActive);
    };
    return s;
}

} // namespace

TStateForm::TStateForm(QWidget *owner) : kit::TLendingDialog(owner, stateSetup()) {}

} // namespace disc
