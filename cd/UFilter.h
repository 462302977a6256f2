#pragma once
// The modeless filter window of the disc list: the kit's filter window over the audio filter
// table. It opens on "all"; Clear keeps the "not" boxes for the next condition.
#include "cd/CdLogic.h"
#include "kit/filter/FilterWindow.h"

namespace disc {

class TfrmFilter : public kit::TFilterWindowOf<TCdFltRec> {
    Q_OBJECT
public:
    // The list takes Record when it is applied.
    TfrmFilter(QWidget *owner, const TCdFltRec &record);
    ~TfrmFilter() override;

protected:
    void FillLists() override;
};

} // namespace disc
