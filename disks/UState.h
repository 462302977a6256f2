#pragma once
// The lending dialog of the disk catalogue: the state of the current disk set and the date by
// which it should come back.
#include "kit/LendingForm.h"

#include <QDialog>

namespace kit {
class TLanguage;
}

namespace drive {

class TStateForm : public QDialog, public kit::TLendingControls {
    Q_OBJECT
public:
    explicit TStateForm(QWidget *owner);
    ~TStateForm() override;

    kit::TLanguage *Language = nullptr;

    void DBLookupComboBox1Click();
    void cmdXStateClick();
    // Saves and closes; errors are shown and the dialog stays open.
    void cmdOkClick();
    void cmdCancelClick();

protected:
    void reject() override;
};

} // namespace drive
