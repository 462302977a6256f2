#include "cd/UState.h"

#include "cd/DataModule.h"
#include "cd/UMyVar.h"

namespace disc {

using platform::db::TQuery;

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
            TQuery *list = dm->MainQuery;
            const QVariant id = list->Active() && !list->IsEmpty() ? list->FieldValue(QStringLiteral("DiscID")) : QVariant();
            kit::ReopenListOn(*list, [dm](const std::function<void()> &change) { dm->ReopenMainQuery(change); },
                              QStringLiteral("DiscID"), id);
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
