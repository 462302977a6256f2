#include "disks/UState.h"

#include "disks/DataModule.h"
#include "disks/UData.h"
#include "disks/UMyVar.h"
#include "kit/Guard.h"
#include "kit/Language.h"
#include "kit/Lending.h"
#include "platform/core/UiService.h"
#include "platform/widgets/DBControls.h"

#include <QPushButton>

namespace drive {

using namespace platform::db;

TStateForm::TStateForm(QWidget *owner) : QDialog(owner)
{
    TDDM *dm = G().DDM;
    setObjectName(QStringLiteral("StateForm"));
    setWindowTitle(QStringLiteral("Состояние"));
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("DiskState"));
    kit::TLendingSetup setup;
    setup.States = dm->dsStates;
    setup.StateField = QStringLiteral("NAME");
    setup.Item = dm->dsDisk;
    setup.StateIdField = QStringLiteral("F_STATEID");
    setup.DateField = QStringLiteral("F_DATERETURN");
    setup.StateLabel = QStringLiteral("Состояние");
    setup.DateLabel = QStringLiteral("Дата возврата");
    setup.AskBeforeAdd = [] { return G().Settings.AddQuery; };
    setup.AddQuestion = [this](const QString &text) { return Language->GetMessageText(QStringLiteral("AddSQ")).arg(text); };
    static_cast<kit::TLendingControls &>(*this) = kit::BuildLendingControls(this, setup);
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));

    TTable *disk = dm->tblDisk;
    if (disk->Active() && !disk->IsEmpty() && disk->State() == dsBrowse)
        disk->Edit();
    auto guarded = [this](auto f) { kit::Guarded(this, f); };
    DBLookupComboBox1->OnChange = [this, guarded](platform::widgets::TDBLookupComboBox &) {
        guarded([this] { DBLookupComboBox1Click(); });
    };
    connect(cmdXState, &QPushButton::clicked, this, [this, guarded] { guarded([this] { cmdXStateClick(); }); });
    connect(cmdOk, &QPushButton::clicked, this, &TStateForm::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TStateForm::cmdCancelClick);
}

TStateForm::~TStateForm()
{
    if (TDDM *dm = G().DDM) {
        try {
            if (dm->tblDisk->State() == dsEdit)
                dm->tblDisk->Cancel();
        } catch (...) {
        }
    }
}

void TStateForm::DBLookupComboBox1Click()
{
    kit::ApplyStateRule(*G().DDM->tblDisk, DBLookupComboBox1->KeyValue(), G().Settings.DefaultDataState,
                        QDate::currentDate(), QStringLiteral("F_DATERETURN"));
}

void TStateForm::cmdXStateClick() { kit::ClearReturnDate(*G().DDM->tblDisk, QStringLiteral("F_DATERETURN")); }

void TStateForm::cmdOkClick()
{
    TDDM *dm = G().DDM;
    try {
        TTable *disk = dm->tblDisk;
        if (disk->State() == dsEdit) {
            disk->UpdateRecord();
            disk->Post();
        }
        dm->ReopenMain();
        if (dm->MainWindow)
            dm->MainWindow->RefreshCount();
        accept();
    } catch (const EDatabaseError &e) {
        platform::ui().error(this, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

void TStateForm::cmdCancelClick() { reject(); }

void TStateForm::reject()
{
    try {
        TTable *disk = G().DDM->tblDisk;
        if (disk->State() == dsEdit)
            disk->Cancel();
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
    QDialog::reject();
}

} // namespace drive
