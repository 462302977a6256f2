#pragma once
// The modeless filter window of the cassette list.
#include "kit/FilterForm.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kit {
class TLanguage;
class TMX_FormCaption;
} // namespace kit

namespace reel {

class TfrmFilterV : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFilterV(QWidget *owner);
    ~TfrmFilterV() override;

    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;
    QComboBox *cmbPeople = nullptr, *cmbPublish = nullptr, *cmbGenre = nullptr, *cmbState = nullptr,
              *cmbCompany = nullptr, *cmbSystem = nullptr, *cmbTrans = nullptr, *cmbSound = nullptr,
              *cmbSpeed = nullptr, *cmbPlace = nullptr, *cmbMoreParam = nullptr, *cmbMoreValue = nullptr,
              *cmbType = nullptr;
    QLineEdit *Edit1 = nullptr, *ePlace = nullptr;
    QCheckBox *chkPeople = nullptr, *chkPublish = nullptr, *chkGenre = nullptr, *chkState = nullptr,
              *chkCompany = nullptr, *chkSystem = nullptr, *chkTrans = nullptr, *chkSound = nullptr,
              *chkSpeed = nullptr, *chkName = nullptr, *chkBegining = nullptr, *chkPlace = nullptr,
              *chkMore = nullptr, *chkType = nullptr;
    QPushButton *cmdFind = nullptr, *cmdCancel = nullptr, *cmdRestore = nullptr;

    kit::TParamLists Params;

    void cmdFindClick();
    void cmdRestoreClick();
    void cmbPeopleExit(QComboBox *box);
    void cmbPlaceClick();
    void cmbMoreParamClick();
    // A key of the window as the form sees it before its controls; true when handled.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    // The letter tabs' name condition.
    void ShowName(const QString &text, bool beginsWith);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fillLists();
    void showRecord();
    QList<QComboBox *> editableCombos() const;
    template <class F> void guarded(F &&f);
};

} // namespace reel
