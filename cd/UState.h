#pragma once
// The lending dialog of the audio catalogue: the state of the current disc and the date by
// which it should come back.
#include "kit/LendingForm.h"

#include <QDialog>

namespace kit {
class TLanguage;
class TMX_FormCaption;
} // namespace kit

namespace disc {

class TStateForm : public QDialog, public kit::TLendingControls {
    Q_OBJECT
public:
    explicit TStateForm(QWidget *owner);
    ~TStateForm() override;

    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;

    void DBLookupComboBox1Click();
    void cmdXStateClick();
    // Saves and closes; errors are shown and the dialog stays open.
    void cmdOkClick();
    void cmdCancelClick();

protected:
    // Esc and the close box cancel too.
    void reject() override;
};

} // namespace disc
