#include "video/UState.h"

#include "video/DataModule.h"
#include "video/UMyVar.h"

namespace reel {

using platform::db::TQuery;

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
    s.AfterSave = [dm] {
        const bool contents = dm->ContentsActive;
        dm->ContentsActive = false;
        try {
            TQuery *list = dm->VideoQuery;
            const QVariant id = list->Active() && !list->IsEmpty() ? list->FieldValue(QStringLiteral("ID")) : QVariant();
            kit::ReopenListOn(*list, [dm](const std::function<void()> &change) { dm->ReopenVideoQuery(change); },
                              QStringLiteral("ID"), id);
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

} // namespace reel
