/*
 * Runs a catalogue's lending dialog over an item table. The constructor builds the controls from a
 * copy of the setup, wired to this dialog's own handlers, translates the form and puts the item's
 * row into edit mode. The state box and the reset button then change the date field in that row in
 * place. Save posts the row; Cancel, Esc, the close box and destruction each cancel an edit still
 * pending.
 */
#include "kit/lending/LendingDialog.h"

#include "kit/editors/EditRules.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/lending/Lending.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"

namespace kit {

using namespace platform::db;

namespace {

// Runs f through Guarded with this dialog as the widget, so an exception from Save or from the
// cancel in reject goes to Guarded instead of leaving the slot.
template <class F> void shown(QWidget *w, F &&f) { Guarded(w, std::forward<F>(f)); }

} // namespace

TLendingDialog::TLendingDialog(QWidget *owner, const TLendingDialogSetup &setup) : QDialog(owner), m_setup(setup)
{
    setObjectName(QStringLiteral("StateForm"));
    setWindowTitle(QStringLiteral("Состояние"));
    const TFormTexts texts = AttachFormTexts(this, {setup.Section, setup.LanguageFile, QString(), true});
    Language = texts.Language;
    FormCaption1 = texts.Caption;
    // The copy gets the dialog's handlers; an AddQuestion already given by the caller is kept.
    TLendingSetup controls = setup;
    if (!controls.AddQuestion)
        controls.AddQuestion = [this](const QString &text) { return AddQuestion(Language, text); };
    controls.StateChosen = [this] { DBLookupComboBox1Click(); };
    controls.ResetDate = [this] { cmdXStateClick(); };
    controls.Save = [this] { cmdOkClick(); };
    controls.Cancel = [this] { cmdCancelClick(); };
    // Only the control pointers of the TLendingControls base are replaced by the built ones.
    static_cast<TLendingControls &>(*this) = BuildLendingControls(this, controls);
    if (setup.Font)
        TranslateForm(this, Language, setup.Font(font()));
    else
        TranslateForm(this, Language);

    // The state rule works on the item's row being edited.
    TTable *item = m_setup.ItemTable;
    // Only an open, non-empty table that is browsing is put into edit, so an edit already in
    // progress is kept.
    if (item->Active() && !item->IsEmpty() && item->State() == dsBrowse)
        item->Edit();
}

TLendingDialog::~TLendingDialog()
{
    // Whatever closed the dialog, the item is not left in edit mode.
    try {
        // Errors are swallowed because an exception leaving a destructor would end the program.
        if (m_setup.ItemTable->State() == dsEdit)
            m_setup.ItemTable->Cancel();
    } catch (...) {
    }
}

void TLendingDialog::DBLookupComboBox1Click()
{
    ApplyStateRule(*m_setup.ItemTable, DBLookupComboBox1->KeyValue(), m_setup.DefaultState(), QDate::currentDate(),
                   m_setup.DateField);
}

void TLendingDialog::cmdXStateClick() { ClearReturnDate(*m_setup.ItemTable, m_setup.DateField); }

void TLendingDialog::cmdOkClick()
{
    shown(this, [this] {
        TTable *item = m_setup.ItemTable;
        // Only a row still in edit is posted; AfterSave and accept run in either case.
        if (item->State() == dsEdit) {
            item->UpdateRecord();
            item->Post();
        }
        if (m_setup.AfterSave)
            m_setup.AfterSave();
        // accept comes last, so a failing post or AfterSave throws before it and the dialog stays
        // open.
        accept();
    });
}

void TLendingDialog::cmdCancelClick() { reject(); }

void TLendingDialog::reject()
{
    shown(this, [this] {
        if (m_setup.ItemTable->State() == dsEdit)
            m_setup.ItemTable->Cancel();
    });
    // The base reject runs outside the guard, so the dialog closes even when the cancel failed.
    QDialog::reject();
}

} // namespace kit
