#pragma once
// The modeless filter window of the cassette list: the kit's filter window over the video
// filter table.
#include "kit/filter/FilterWindow.h"
#include "video/VideoLogic.h"

namespace reel {

class TfrmFilterV : public kit::TFilterWindowOf<TVideoFltRec> {
    Q_OBJECT
public:
    // Shows record; the list takes Record when it is applied.
    TfrmFilterV(QWidget *owner, const TVideoFltRec &record);
    ~TfrmFilterV() override;

protected:
    void FillLists() override;
};

} // namespace reel
