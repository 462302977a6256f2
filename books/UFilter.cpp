/*
 * A book filter window on the shared filter base, with two condition controls built here: a rating
 * picker and a genre tree. FillLists loads the parameter lists and a flat copy of the genre table.
 * Accepting a genre in the tree turns it into GenreIds, and TakeOwn writes either the rating index
 * or GenreIds, together with the "not" box, into the condition.
 */
#include "books/UFilter.h"

#include "books/DataModule.h"
#include "books/Globals.h"
#include "books/RatingPictures.h"
#include "platform/core/Help.h"
#include "trees/LookupTree.h"

#include <QCheckBox>
#include <QComboBox>

namespace leaf {

using namespace platform::db;

TfrmFilterB::TfrmFilterB(QWidget *owner, const TBookFltRec &record)
    : kit::TFilterWindowOf<TBookFltRec>(owner, [] {
          kit::TFilterWindowSetup s{QStringLiteral("frmFilterB"), QStringLiteral("BookFilter"), LanguageFile(),
                                    QStringLiteral("BFilter"), QStringLiteral("Н е  с о д е р ж и т"), G().FltrAllText,
                                    [](const QFont &f) { return UserFont(f); }, false,
                                    kit::TFilterWindowSetup::TClear::Apply, true};
          s.FindText = QStringLiteral("Применить");
          s.ClearText = QStringLiteral("Очистить");
          s.Lists = G().BDM->Sess_book->database();
          return s;
      }(), BookFilterTable(), record)
{
    // Finish is called from this constructor body, after the base is built, so any virtual calls
    // it makes reach this class's overrides.
    platform::setHelpContext(this, 2090);
    Finish();
}

TfrmFilterB::~TfrmFilterB() = default;

QWidget *TfrmFilterB::MakeOwn(const kit::TCondView &view)
{
    // The view named cmbRating gets a combo of ratings 0 to 5 with their pictures; any other own
    // view gets the genre tree.
    if (view.Field == QLatin1String("cmbRating")) {
        cmbRating = new QComboBox(this);
        cmbRating->setObjectName(view.Field);
        cmbRating->setMinimumWidth(220);
        cmbRating->setMaxVisibleItems(20);
        const QList<QPixmap> pics = RatingPictures();
        cmbRating->setIconSize(QSize(80, 16));
        for (int r = 0; r <= 5; ++r)
            cmbRating->addItem(QIcon(pics[r]), QString::number(r));
        cmbRating->setPlaceholderText(G().FltrAllText);
        // Index -1 shows the placeholder, which here means no rating chosen.
        cmbRating->setCurrentIndex(-1);
        return cmbRating;
    }
    cmbGenre = new trees::TLookUpTreeView(this);
    cmbGenre->setObjectName(view.Field);
    cmbGenre->SetListSource(G().BDM->dsGenre);
    cmbGenre->KeyField = QStringLiteral("ID");
    cmbGenre->ListField = QStringLiteral("Name");
    cmbGenre->DisplayField = QStringLiteral("Name");
    cmbGenre->ParentField = QStringLiteral("ParentID");
    cmbGenre->TextStyle = trees::tvtsShort;
    cmbGenre->CanSelectParents = true;
    cmbGenre->DropDownRows = 12;
    // Only a close-up that accepts a choice recomputes GenreIds; a cancelled drop-down keeps the
    // previous list.
    cmbGenre->OnCloseUp = [this](QObject *, bool accept) {
        if (accept)
            cmbGenreCloseUp();
    };
    return cmbGenre;
}

void TfrmFilterB::FillLists()
{
    kit::TFilterWindow::FillLists();
    TBDM *dm = G().BDM;
    Params.Load(*dm->tblParams, *dm->tblParamValue);

    // The genre rows for the id lists of the genre tree.
    Genres.clear();
    // Genres is cleared first so repeated loads add no duplicates; the walk leaves tblGenre at its
    // end.
    TTable *tg = dm->tblGenre;
    for (tg->First(); !tg->Eof(); tg->Next())
        Genres << TGenreNode{tg->FieldValue(QStringLiteral("ID")).toLongLong(),
                             tg->FieldValue(QStringLiteral("ParentID")).toLongLong(),
                             tg->FieldValue(QStringLiteral("Name")).toString()};
}

// Both pickers start empty; the rating's "not" box too.
void TfrmFilterB::ShowOwn(kit::TCondRow &row)
{
    ClearOwn(row);
    if (row.Field == cmbRating)
        row.Not->setChecked(false);
}

void TfrmFilterB::ClearOwn(kit::TCondRow &row)
{
    if (row.Field == cmbRating) {
        cmbRating->setCurrentIndex(-1);
        return;
    }
    cmbGenre->SetKeyValue(QVariant());
    cmbGenre->SetText(AllText());
    GenreIds.clear();
}

void TfrmFilterB::TakeOwn(kit::TCondRow &row)
{
    TFltCond &c = *row.Cond;
    // A genre counts as chosen only with shown text and a non-empty id list; when nothing is
    // chosen, CondText is emptied and Negate is left as it was.
    const bool chosen = row.Field == cmbRating ? cmbRating->currentIndex() >= 0
                                               : !cmbGenre->Text().isEmpty() && !GenreIds.isEmpty();
    if (!chosen) {
        c.CondText.clear();
        return;
    }
    c.Negate = row.Not->isChecked();
    // Items were added in rating order, so the index is the rating itself, e.g. index 3 is stored
    // as "3".
    c.CondText = row.Field == cmbRating ? QString::number(cmbRating->currentIndex()) : GenreIds;
}

void TfrmFilterB::cmbGenreCloseUp()
{
    const QVariant key = cmbGenre->KeyValue();
    // A null or invalid key gives an empty GenreIds, which TakeOwn treats as no genre chosen.
    GenreIds = key.isNull() || !key.isValid() ? QString() : GenreIdList(Genres, key.toLongLong());
}

} // namespace leaf
