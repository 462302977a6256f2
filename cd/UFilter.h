#pragma once
// The modeless filter window of the disc list.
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

namespace disc {

class TfrmFilter : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFilter(QWidget *owner);
    ~TfrmFilter() override;

    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;
    QComboBox *cmbBands = nullptr, *cmbAlbum = nullptr, *cmbPublish = nullptr, *cmbGenre = nullptr,
              *cmbState = nullptr, *cmbPlace = nullptr, *cmbMoreParam = nullptr, *cmbMoreValue = nullptr;
    QLineEdit *Edit1 = nullptr, *ePlace = nullptr;
    QCheckBox *chkBands = nullptr, *chkAlbum = nullptr, *chkPublish = nullptr, *chkGenre = nullptr,
              *chkState = nullptr, *chkPlace = nullptr, *chkMoreInfo = nullptr, *chkName = nullptr;
    QPushButton *cmdFind = nullptr, *cmdCancel = nullptr, *cmdRestore = nullptr;

    kit::TParamLists Params;

    void cmdFindClick();
    void cmdRestoreClick();
    void cmbBandsExit(QComboBox *box);
    void cmbPlaceClick();
    void cmbMoreParamClick();
    // A key of the window as the form sees it before its controls; true when handled.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    // The letter tabs' band condition.
    void ShowBand(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fillLists();
    QList<QComboBox *> editableCombos() const;
    template <class F> void guarded(F &&f);
};

} // namespace disc
