#include "video/UState.h"

#include "kit/FormTexts.h"
#include "kit/Language.h"
#include "kit/Lending.h"
#include "kit/mx_formcaption.h"
#include "platform/core/UiService.h"
#include "platform/widgets/DBControls.h"
#include "video/DataModule.h"
#include "video/UMyVar.h"
#include "video/UVideo.h"

#include <QPushButton>

namespace reel {

using namespace platform::db;

TStateForm::TStateForm(QWidget *owner) : QDialog(owner)
{
    TVDM *dm = G().VDM;
    setObjectName(QStringLiteral("StateForm"));
    setWindowTitle(QStringLiteral("Состояние"));
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("VideoState"), LanguageFile(), QString(), true});
    Language = texts.Language;
    FormCaption1 = texts.Caption;
    kit::TLendingSetup setup;
    setup.States = dm->dsStates;
    setup.StateField = QStringLiteral("State");
    setup.Item = dm->dsCassette;
    setup.StateLabel = QStringLiteral("Состояние");
    setup.DateLabel = QStringLiteral("Дата возврата");
    setup.AskBeforeAdd = [] { return G().Settings.AddSprQuery; };
    setup.AddQuestion = [this](const QString &text) { return kit::AddQuestion(Language, text); };
    setup.StateChosen = [this] { DBLookupComboBox1Click(); };
    setup.ResetDate = [this] { cmdXStateClick(); };
    setup.Save = [this] { cmdOkClick(); };
    setup.Cancel = [this] { cmdCancelClick(); };
    static_cast<kit::TLendingControls &>(*this) = kit::BuildLendingControls(this, setup);
    kit::TranslateForm(this, Language, UserFont(font()));

    // The state rule works on the cassette row being edited.
    TTable *cassette = dm->tblCassette;
    if (cassette->Active() && !cassette->IsEmpty() && cassette->State() == dsBrowse)
        cassette->Edit();
}

TStateForm::~TStateForm()
{
    // Whatever closed the dialog, the cassette is not left in edit mode.
    if (TVDM *dm = G().VDM) {
        try {
            if (dm->tblCassette->State() == dsEdit)
                dm->tblCassette->Cancel();
        } catch (...) {
        }
    }
}

void TStateForm::DBLookupComboBox1Click()
{
    kit::ApplyStateRule(*G().VDM->tblCassette, DBLookupComboBox1->KeyValue(), G().Settings.DefaultVideoState,
                        QDate::currentDate());
}

void TStateForm::cmdXStateClick() { kit::ClearReturnDate(*G().VDM->tblCassette); }

void TStateForm::cmdOkClick()
{
    TVDM *dm = G().VDM;
    const bool contents = dm->ContentsActive;
    try {
        TQuery *list = dm->VideoQuery;
        const QVariant id = list->Active() && !list->IsEmpty() ? list->FieldValue(QStringLiteral("ID")) : QVariant();
        dm->ContentsActive = false;
        TTable *cassette = dm->tblCassette;
        if (cassette->State() == dsEdit) {
            cassette->UpdateRecord();
            cassette->Post();
        }
        if (TVideoForm *main = dm->MainWindow) {
            main->ReopenList();
            main->RefreshCount();
        } else {
            dm->ReopenVideoQuery([&] {
                list->Close();
                list->Open();
            });
        }
        if (!id.isNull() && !list->IsEmpty())
            list->Locate(QStringLiteral("ID"), id);
        dm->ContentsActive = contents;
        accept();
    } catch (const EDatabaseError &e) {
        dm->ContentsActive = contents;
        platform::ui().error(this, e.message());
    } catch (const std::exception &e) {
        dm->ContentsActive = contents;
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

void TStateForm::cmdCancelClick() { reject(); }

void TStateForm::reject()
{
    try {
        TTable *cassette = G().VDM->tblCassette;
        if (cassette->State() == dsEdit)
            cassette->Cancel();
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
    QDialog::reject();
}

} // namespace reel
