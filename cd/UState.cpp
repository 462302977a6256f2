#include "cd/UState.h"

#include "kit/EditRules.h"
#include "kit/Language.h"
#include "kit/Lending.h"
#include "kit/mx_formcaption.h"
#include "platform/core/UiService.h"
#include "platform/widgets/DBControls.h"
#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "cd/UCD.h"

#include <QPushButton>

namespace disc {

using namespace platform::db;

TStateForm::TStateForm(QWidget *owner) : QDialog(owner)
{
    TCDDM *dm = G().CDDM;
    setObjectName(QStringLiteral("StateForm"));
    setWindowTitle(QStringLiteral("Состояние"));
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("CDState"));
    FormCaption1 = new kit::TMX_FormCaption(this);
    FormCaption1->setObjectName(QStringLiteral("FormCaption1"));
    kit::TLendingSetup setup;
    setup.States = dm->dsState;
    setup.StateField = QStringLiteral("Name");
    setup.Item = dm->dsDisc;
    setup.StateLabel = QStringLiteral("Состояние");
    setup.DateLabel = QStringLiteral("Дата возврата");
    setup.AskBeforeAdd = [] { return G().Settings.AddSprQuery; };
    setup.AddQuestion = [this](const QString &text) { return kit::AddQuestion(Language, text); };
    setup.StateChosen = [this] { DBLookupComboBox1Click(); };
    setup.ResetDate = [this] { cmdXStateClick(); };
    setup.Save = [this] { cmdOkClick(); };
    setup.Cancel = [this] { cmdCancelClick(); };
    static_cast<kit::TLendingControls &>(*this) = kit::BuildLendingControls(this, setup);
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));

    // The state rule works on the disc row being edited.
    TTable *row = dm->tblDisc;
    if (row->Active() && !row->IsEmpty() && row->State() == dsBrowse)
        row->Edit();
}

TStateForm::~TStateForm()
{
    // Whatever closed the dialog, the disc is not left in edit mode.
    if (TCDDM *dm = G().CDDM) {
        try {
            if (dm->tblDisc->State() == dsEdit)
                dm->tblDisc->Cancel();
        } catch (...) {
        }
    }
}

void TStateForm::DBLookupComboBox1Click()
{
    kit::ApplyStateRule(*G().CDDM->tblDisc, DBLookupComboBox1->KeyValue(), G().Settings.DefaultCDState,
                        QDate::currentDate());
}

void TStateForm::cmdXStateClick() { kit::ClearReturnDate(*G().CDDM->tblDisc); }

void TStateForm::cmdOkClick()
{
    TCDDM *dm = G().CDDM;
    const bool contents = dm->ContentsActive;
    try {
        TQuery *list = dm->MainQuery;
        const QVariant id = list->Active() && !list->IsEmpty() ? list->FieldValue(QStringLiteral("DiscID")) : QVariant();
        dm->ContentsActive = false;
        TTable *row = dm->tblDisc;
        if (row->State() == dsEdit) {
            row->UpdateRecord();
            row->Post();
        }
        if (TCDForm *main = dm->MainWindow) {
            main->ReopenList();
            main->RefreshCount();
        } else {
            dm->ReopenMainQuery([&] {
                list->Close();
                list->Open();
            });
        }
        if (!id.isNull() && !list->IsEmpty())
            list->Locate(QStringLiteral("DiscID"), id);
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
        TTable *row = G().CDDM->tblDisc;
        if (row->State() == dsEdit)
            row->Cancel();
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
    QDialog::reject();
}

} // namespace disc
