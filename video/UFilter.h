#pragma once
// The modeless filter window of the cassette list: its conditions on the kit's filter window.
#include "video/VideoLogic.h"
#include "kit/filter/FilterWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace reel {

class TfrmFilterV : public kit::TFilterWindow {
    Q_OBJECT
public:
    // Shows record; the list takes Record when it is applied.
    TfrmFilterV(QWidget *owner, const TVideoFltRec &record);
    ~TfrmFilterV() override;

    // The conditions as the window shows and takes them.
    TVideoFltRec Record;

    QComboBox *cmbPeople = nullptr, *cmbPublish = nullptr, *cmbGenre = nullptr, *cmbState = nullptr,
              *cmbCompany = nullptr, *cmbSystem = nullptr, *cmbTrans = nullptr, *cmbSound = nullptr,
              *cmbSpeed = nullptr, *cmbPlace = nullptr, *cmbMoreParam = nullptr, *cmbMoreValue = nullptr,
              *cmbType = nullptr;
    QLineEdit *Edit1 = nullptr, *ePlace = nullptr;
    QCheckBox *chkPeople = nullptr, *chkPublish = nullptr, *chkGenre = nullptr, *chkState = nullptr,
              *chkCompany = nullptr, *chkSystem = nullptr, *chkTrans = nullptr, *chkSound = nullptr,
              *chkSpeed = nullptr, *chkName = nullptr, *chkBegining = nullptr, *chkPlace = nullptr,
              *chkMore = nullptr, *chkType = nullptr;

    void cmbPlaceClick();
    void cmbMoreParamClick();
    // The letter tabs' name condition.
    void ShowName(const QString &text, bool beginsWith);

protected:
    QList<QComboBox *> EditableCombos() const override;
    void FillLists() override;
    void ShowRecord() override;
    void TakeConditions() override;
    void ClearConditions() override;

private:
    void build();
};

} // namespace reel
