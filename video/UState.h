#pragma once
// The lending dialog of the video catalogue: the state of the current cassette and the date by
// which it should come back.
#include "kit/lending/LendingDialog.h"

namespace reel {

class TStateForm : public kit::TLendingDialog {
    Q_OBJECT
public:
    explicit TStateForm(QWidget *owner);
};

} // namespace reel
