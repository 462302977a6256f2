#pragma once
// The modeless filter window of the books list: its conditions on the kit's filter window.
#include "books/BooksLogic.h"
#include "kit/filter/FilterWindow.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace trees {
class TLookUpTreeView;
}

namespace leaf {

class TfrmFilterB : public kit::TFilterWindow {
    Q_OBJECT
public:
    // Shows record; the list takes Record when it is applied.
    TfrmFilterB(QWidget *owner, const TBookFltRec &record);
    ~TfrmFilterB() override;

    // The conditions as the window shows and takes them.
    TBookFltRec Record;

    QComboBox *cmbAuthors = nullptr, *cmbSeries = nullptr, *cmbLSeries = nullptr, *cmbTrans = nullptr,
              *cmbPublish = nullptr, *cmbState = nullptr, *cmbPlace = nullptr,
              *cmbMoreParam = nullptr, *cmbMoreValue = nullptr, *cmbRating = nullptr;
    trees::TLookUpTreeView *cmbGenre = nullptr; // the genre tree
    QLineEdit *ePlace = nullptr, *Edit1 = nullptr;
    QCheckBox *chkAuthor = nullptr, *chkSeries = nullptr, *chkLSeries = nullptr, *chkTrans = nullptr,
              *chkPublish = nullptr, *chkGenre = nullptr, *chkState = nullptr, *chkPlace = nullptr, *chkMore = nullptr,
              *chkRating = nullptr, *chkName = nullptr;

    // The id list of the genre chosen last (set when the genre list closes on a choice).
    QString GenreIds;
    // The genre rows as the list holds them (for the id lists).
    QList<TGenreNode> Genres;

    void cmbPlaceClick();
    void cmbMoreParamClick();
    void cmbGenreCloseUp();
    // The letter tabs' author text.
    void ShowAuthor(const QString &text);

protected:
    QList<QComboBox *> EditableCombos() const override;
    void FillLists() override;
    void ShowRecord() override;
    void TakeConditions() override;
    // The "not" boxes too, and the filter record.
    void ClearConditions() override;

private:
    void build();
};

} // namespace leaf
