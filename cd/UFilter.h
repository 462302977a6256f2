#pragma once
// The modeless filter window of the disc list: its conditions on the kit's filter window.
#include "cd/CdLogic.h"
#include "kit/filter/FilterWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace disc {

class TfrmFilter : public kit::TFilterWindow {
    Q_OBJECT
public:
    // Shows record; the list takes Record when it is applied.
    TfrmFilter(QWidget *owner, const TCdFltRec &record);
    ~TfrmFilter() override;

    // The conditions as the window shows and takes them.
    TCdFltRec Record;

    QComboBox *cmbBands = nullptr, *cmbAlbum = nullptr, *cmbPublish = nullptr, *cmbGenre = nullptr,
              *cmbState = nullptr, *cmbPlace = nullptr, *cmbMoreParam = nullptr, *cmbMoreValue = nullptr;
    QLineEdit *Edit1 = nullptr, *ePlace = nullptr;
    QCheckBox *chkBands = nullptr, *chkAlbum = nullptr, *chkPublish = nullptr, *chkGenre = nullptr,
              *chkState = nullptr, *chkPlace = nullptr, *chkMoreInfo = nullptr, *chkName = nullptr;

    void cmbPlaceClick();
    void cmbMoreParamClick();
    // The letter tabs' band condition.
    void ShowBand(const QString &text);

protected:
    QList<QComboBox *> EditableCombos() const override;
    void FillLists() override;
    void TakeConditions() override;
    // The "not" boxes keep their state for the next condition.
    void ClearConditions() override;

private:
    void build();
};

} // namespace disc
