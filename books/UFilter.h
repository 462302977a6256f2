#pragma once
// The modeless filter window of the books list: the kit's filter window over the books filter
// table, with the genre tree and the rating picker of its own.
#include "books/BooksLogic.h"
#include "kit/filter/FilterWindow.h"

#include <QList>

class QComboBox;

namespace trees {
class TLookUpTreeView;
}

namespace leaf {

class TfrmFilterB : public kit::TFilterWindowOf<TBookFltRec> {
    Q_OBJECT
public:
    // Shows record; the list takes Record when it is applied.
    TfrmFilterB(QWidget *owner, const TBookFltRec &record);
    ~TfrmFilterB() override;

    trees::TLookUpTreeView *cmbGenre = nullptr; // the genre tree
    QComboBox *cmbRating = nullptr;
    // The id list of the genre chosen last (set when the genre list closes on a choice).
    QString GenreIds;
    // The genre rows as the list holds them (for the id lists).
    QList<TGenreNode> Genres;

    void cmbGenreCloseUp();

protected:
    void FillLists() override;
    QWidget *MakeOwn(const kit::TCondView &view) override;
    void ShowOwn(kit::TCondRow &row) override;
    void TakeOwn(kit::TCondRow &row) override;
    void ClearOwn(kit::TCondRow &row) override;
};

} // namespace leaf
