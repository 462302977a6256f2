#pragma once
// The controls of a catalogue's lending dialog: the state box over the states list (a typed
// state not in the list is added after the question), the return date with its reset button,
// and Save and Cancel.
#include "kit/editors/EditRules.h"

#include <QString>

#include <functional>

class QDialog;
class QLabel;
class QPushButton;

namespace platform::db {
class TDataSource;
}
namespace platform::widgets {
class TDBDateEdit;
class TDBLookupComboBox;
} // namespace platform::widgets

namespace kit {

struct TLendingControls {
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    platform::widgets::TDBLookupComboBox *DBLookupComboBox1 = nullptr;
    platform::widgets::TDBDateEdit *DBDateEdit1 = nullptr;
    QPushButton *cmdXState = nullptr, *cmdOk = nullptr, *cmdCancel = nullptr;
};

struct TLendingSetup {
    platform::db::TDataSource *States = nullptr; // the states list
    QString StateField;                          // its shown field
    platform::db::TDataSource *Item = nullptr;   // the lent item's row
    QString StateIdField = QStringLiteral("StateID"), DateField = QStringLiteral("DateReturn");
    QString StateLabel, DateLabel;               // the form's own texts
    std::function<bool()> AskBeforeAdd;          // the setting that asks before adding a state
    std::function<QString(const QString &typed)> AddQuestion;
    const TLanguage *Language = nullptr;         // the texts of refusals (a name of blanks only)
    // The dialog's handlers: a state chosen, the date reset (errors of these two are shown),
    // Save and Cancel.
    std::function<void()> StateChosen, ResetDate, Save, Cancel;
};

// The question and handlers of a lending dialog that names them as the catalogues do
// (Language, DBLookupComboBox1Click, cmdXStateClick, cmdOkClick, cmdCancelClick).
template <class Form>
void TakeLendingHandlers(TLendingSetup &setup, Form *form)
{
    setup.AddQuestion = [form](const QString &text) { return AddQuestion(form->Language, text); };
    setup.Language = form->Language;
    setup.StateChosen = [form] { form->DBLookupComboBox1Click(); };
    setup.ResetDate = [form] { form->cmdXStateClick(); };
    setup.Save = [form] { form->cmdOkClick(); };
    setup.Cancel = [form] { form->cmdCancelClick(); };
}

// Lays the controls out on the dialog (fixed size) and connects the handlers.
TLendingControls BuildLendingControls(QDialog *dialog, const TLendingSetup &setup);

} // namespace kit
