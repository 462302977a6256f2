#pragma once
// The lending dialog of the disk catalogue: the state of the current disk set and the date by
// which it should come back.
#include "kit/lending/LendingDialog.h"

namespace drive {

class TStateForm : public kit::TLendingDialog {
    Q_OBJECT
public:
    explicit TStateForm(QWidget *owner);
};

} // namespace drive
