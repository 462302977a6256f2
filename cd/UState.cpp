#include "cd/UState.h"

#include "cd/DataModule.h"
#include "cd/UCD.h"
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
    s.AskBeforeAdd = [] { return G().Settings.AddSprQuery; };
    s.Section = QStringLiteral("CDState");
    s.LanguageFile = LanguageFile();
    s.Font = [](const QFont &base) { return UserFont(base); };
    s.DefaultState = [] { return G().Settings.DefaultCDState; };
    s.AfterSave = [dm] {
        // The track list does not follow the list while it is reopened.
        const bool contents = dm->ContentsActive;
        dm->ContentsActive = false;
        try {
            if (TCDForm *main = dm->MainWindow) {
                main->ReopenList();
                main->RefreshCount();
            } else {
                dm->ReopenMainQuery([dm] {
                    dm->MainQuery->Close();
                    dm->MainQuery->Open();
                });
            }
        } catch (...) {
            dm->ContentsActive = contents;
            throw;
        }
        dm->ContentsActive = contents;
    };
    return s;
}

} // namespace

TStateForm::TStateForm(QWidget *owner) : kit::TLendingDialog(owner, stateSetup()) {}

} // namespace disc
