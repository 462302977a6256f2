/*
 * Fills the setup of the kit's lending dialog for video cassettes: the states list and its field,
 * the current cassette and its table, the labels, and callbacks for the settings. The callbacks
 * read the settings each time they are called, so a changed setting takes effect without
 * rebuilding the dialog.
 */
#include "video/UState.h"

#include "video/DataModule.h"
#include "kit/listwindow/ListReopen.h"
#include "kit/catalogue/CatalogueData.h"
#include "video/UMyVar.h"

namespace reel {

namespace {

kit::TLendingDialogSetup stateSetup()
{
    TVDM *dm = G().VDM;
    kit::TLendingDialogSetup s;
    s.States = dm->dsStates;
    s.StateField = QStringLiteral("State");
    s.Item = dm->dsCassette;
    s.ItemTable = dm->tblCassette;
    s.StateLabel = QStringLiteral("Состояние");
    s.DateLabel = QStringLiteral("Дата возврата");
    s.AskBeforeAdd = [] { return G().Settings.AddSprQuery; };
    s.Section = QStringLiteral("VideoState");
    s.LanguageFile = LanguageFile();
    s.Font = [](const QFont &base) { return UserFont(base); };
    s.DefaultState = [] { return G().Settings.DefaultVideoState; };
    // The contents list does not follow the list while it is reopened.
    s.AfterSave = [dm] {
        // The list is reopened on its ID field, and the data module's ContentsActive flag is
        // passed in so the contents can be held while this happens.
        kit::ReopenListHolding(*dm->dsQuery, *dm->VideoQuery, QStringLiteral("ID"), &dm->ContentsActive);
    };
    return s;
}

} // namespace

TStateForm::TStateForm(QWidget *owner) : kit::TLendingDialog(owner, stateSetup()) {}

} // namespace reel
