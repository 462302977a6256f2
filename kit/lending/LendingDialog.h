#pragma once
// The lending dialog of a catalogue whose items keep only their current state: the state box
// over the states list, the return date with its reset button, Save (posts the item and
// reopens the list on it) and Cancel (also Esc and the close box, which never post).
#include "kit/lending/LendingForm.h"

#include <QDialog>
#include <QFont>

#include <functional>

namespace platform::db {
class TTable;
}

namespace kit {

class TLanguage;
class TMX_FormCaption;

struct TLendingDialogSetup : TLendingSetup {
    QString Section;                           // the dialog's language section
    QString LanguageFile;
    std::function<QFont(const QFont &)> Font;  // the user font on a base font
    platform::db::TTable *ItemTable = nullptr; // the table of Item
    std::function<int()> DefaultState;
    // After the post: the list reopened and standing on the item again.
    std::function<void()> AfterSave;
};

class TLendingDialog : public QDialog, public TLendingControls {
    Q_OBJECT
public:
    TLendingDialog(QWidget *owner, const TLendingDialogSetup &setup);
    ~TLendingDialog() override;

    TLanguage *Language = nullptr;
    TMX_FormCaption *FormCaption1 = nullptr;

    // A state chosen: the default one empties the return date, another one sets it to today.
    void DBLookupComboBox1Click();
    void cmdXStateClick();
    // Saves and closes; errors are shown and the dialog stays open.
    void cmdOkClick();
    void cmdCancelClick();

protected:
    // Esc and the close box cancel too.
    void reject() override;

private:
    TLendingDialogSetup m_setup;
};

} // namespace kit
