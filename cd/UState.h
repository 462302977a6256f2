#pragma once
// The lending dialog of the audio catalogue: the state of the current disc and the date by
// which it should come back.
#include "kit/lending/LendingDialog.h"

namespace disc {

class TStateForm : public kit::TLendingDialog {
    Q_OBJECT
public:
    explicit TStateForm(QWidget *owner);
};

} // namespace disc
