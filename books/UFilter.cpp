#include "books/UFilter.h"

#include "books/BooksLogic.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "books/RatingPictures.h"
#include "kit/controls/TableCombo.h"
#include "platform/core/Help.h"
#include "trees/LookupTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace leaf {

using namespace platform::db;

TfrmFilterB::TfrmFilterB(QWidget *owner, const TBookFltRec &record)
    : kit::TFilterWindow(owner, [] {
          kit::TFilterWindowSetup s{QStringLiteral("frmFilterB"), QStringLiteral("BookFilter"), LanguageFile(),
                                    QStringLiteral("BFilter"), QStringLiteral("Н е  с о д е р ж и т"), G().FltrAllText,
                                    [](const QFont &f) { return UserFont(f); }, false,
                                    kit::TFilterWindowSetup::TClear::Apply, true};
          s.FindText = QStringLiteral("Применить");
          s.ClearText = QStringLiteral("Очистить");
          return s;
      }()),
      Record(record)
{
    platform::setHelpContext(this, 2090);
    build();
    Finish();
}

TfrmFilterB::~TfrmFilterB() = default;

QList<QComboBox *> TfrmFilterB::EditableCombos() const
{
    return {cmbAuthors, cmbSeries, cmbLSeries, cmbPublish, cmbState, cmbMoreParam, cmbTrans, cmbPlace};
}

void TfrmFilterB::build()
{
    kit::TFilterRows &rows = Rows();
    auto mkRow = [&](const QString &chkName, QCheckBox *&chk, const QString &lblName, const QString &text, QWidget *field,
                     QWidget *extra = nullptr) { chk = rows.add(chkName, lblName, text, field, extra); };
    auto mkCombo = [&](const QString &name, bool editable) { return rows.combo(name, editable); };
    cmbAuthors = mkCombo(QStringLiteral("cmbAuthors"), true);
    mkRow(QStringLiteral("chkAuthor"), chkAuthor, QStringLiteral("lblAuthor"), QStringLiteral("Автор"), cmbAuthors);
    cmbSeries = mkCombo(QStringLiteral("cmbSeries"), true);
    mkRow(QStringLiteral("chkSeries"), chkSeries, QStringLiteral("lblSeries"), QStringLiteral("Серия"), cmbSeries);
    cmbLSeries = mkCombo(QStringLiteral("cmbLSeries"), true);
    mkRow(QStringLiteral("chkLSeries"), chkLSeries, QStringLiteral("lblLSeries"), QStringLiteral("Цикл"), cmbLSeries);
    cmbTrans = mkCombo(QStringLiteral("cmbTrans"), true);
    mkRow(QStringLiteral("chkTrans"), chkTrans, QStringLiteral("lblTrans"), QStringLiteral("Переводчик"), cmbTrans);
    cmbPublish = mkCombo(QStringLiteral("cmbPublish"), true);
    mkRow(QStringLiteral("chkPublish"), chkPublish, QStringLiteral("lblPublish"), QStringLiteral("Издательство"), cmbPublish);
    cmbGenre = new trees::TLookUpTreeView(this);
    cmbGenre->setObjectName(QStringLiteral("cmbGenre"));
    cmbGenre->SetListSource(G().BDM->dsGenre);
    cmbGenre->KeyField = QStringLiteral("ID");
    cmbGenre->ListField = QStringLiteral("Name");
    cmbGenre->DisplayField = QStringLiteral("Name");
    cmbGenre->ParentField = QStringLiteral("ParentID");
    cmbGenre->TextStyle = trees::tvtsShort;
    cmbGenre->CanSelectParents = true;
    cmbGenre->DropDownRows = 12;
    cmbGenre->OnCloseUp = [this](QObject *, bool accept) {
        if (accept)
            cmbGenreCloseUp();
    };
    mkRow(QStringLiteral("chkGenre"), chkGenre, QStringLiteral("lblGenre"), QStringLiteral("Жанр"), cmbGenre);
    cmbState = mkCombo(QStringLiteral("cmbState"), true);
    mkRow(QStringLiteral("chkState"), chkState, QStringLiteral("lblState"), QStringLiteral("Состояние"), cmbState);
    cmbPlace = mkCombo(QStringLiteral("cmbPlace"), false);
    ePlace = new QLineEdit(this);
    ePlace->setObjectName(QStringLiteral("ePlace"));
    ePlace->setEnabled(false);
    ePlace->setToolTip(QStringLiteral("Позиция (№)"));
    mkRow(QStringLiteral("chkPlace"), chkPlace, QStringLiteral("lblPlace"), QStringLiteral("Место"), cmbPlace, ePlace);
    cmbMoreParam = mkCombo(QStringLiteral("cmbMoreParam"), false);
    cmbMoreValue = mkCombo(QStringLiteral("cmbMoreValue"), true);
    cmbMoreValue->setMinimumWidth(100);
    cmbMoreValue->setEnabled(false);
    mkRow(QStringLiteral("chkMore"), chkMore, QStringLiteral("lblMore"), QStringLiteral("Параметр"), cmbMoreParam, cmbMoreValue);
    cmbRating = mkCombo(QStringLiteral("cmbRating"), false);
    {
        const QList<QPixmap> pics = RatingPictures();
        cmbRating->setIconSize(QSize(80, 16));
        for (int r = 0; r <= 5; ++r)
            cmbRating->addItem(QIcon(pics[r]), QString::number(r));
        cmbRating->setPlaceholderText(G().FltrAllText);
        cmbRating->setCurrentIndex(-1);
    }
    mkRow(QStringLiteral("chkRating"), chkRating, QStringLiteral("lblRating"), QStringLiteral("Рейтинг"), cmbRating);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    mkRow(QStringLiteral("chkName"), chkName, QStringLiteral("lblName"), QStringLiteral("Название"), Edit1);
    connect(cmbPlace, qOverload<int>(&QComboBox::activated), this, [this] { cmbPlaceClick(); });
    connect(cmbMoreParam, qOverload<int>(&QComboBox::activated), this, [this] { cmbMoreParamClick(); });
}

void TfrmFilterB::FillLists()
{
    TLeafGlobals &g = G();
    TBDM *dm = g.BDM;
    const QString all = g.FltrAllText;
    const QSqlDatabase db = dm->Sess_book->database();
    auto fill = [&](const char *table, const char *fields, const char *where, QComboBox *combo) {
        kit::FillComboFromTable(db, QLatin1String(table), QLatin1String(fields), QLatin1String(where), all, combo);
    };
    fill("Authors", "ID, ShortName", "", cmbAuthors);
    fill("Series", "ID, SeriesName", "WHERE Coalesce(Literary, 0) = 0", cmbSeries);
    fill("Series", "ID, SeriesName", "WHERE Literary = 1", cmbLSeries);
    fill("Trans", "ID, Name", "", cmbTrans);
    fill("Publisher", "ID, Name", "", cmbPublish);
    fill("States", "ID, Name", "", cmbState);
    fill("Places", "Place, Place", "WHERE Place IS NOT NULL GROUP BY Place", cmbPlace);
    fill("Parameters", "ID, Name", "", cmbMoreParam);

    Params.Load(*dm->tblParams, *dm->tblParamValue);

    // The genre rows for the id lists of the genre tree.
    Genres.clear();
    TTable *tg = dm->tblGenre;
    for (tg->First(); !tg->Eof(); tg->Next())
        Genres << TGenreNode{tg->FieldValue(QStringLiteral("ID")).toLongLong(),
                             tg->FieldValue(QStringLiteral("ParentID")).toLongLong(),
                             tg->FieldValue(QStringLiteral("Name")).toString()};
}

void TfrmFilterB::ShowRecord()
{
    const TBookFltRec &r = Record;
    chkAuthor->setChecked(r.Author.Negate);
    chkSeries->setChecked(r.Series.Negate);
    chkLSeries->setChecked(r.LSeries.Negate);
    chkTrans->setChecked(r.Trans.Negate);
    chkPublish->setChecked(r.Publisher.Negate);
    chkGenre->setChecked(r.Genre.Negate);
    chkState->setChecked(r.State.Negate);
    chkPlace->setChecked(r.Place.Negate);
    chkMore->setChecked(r.Param.Negate);
    chkName->setChecked(r.Title.Negate);
    chkRating->setChecked(false);
    cmbAuthors->setEditText(r.Author.CondText);
    cmbSeries->setEditText(r.Series.CondText);
    cmbLSeries->setEditText(r.LSeries.CondText);
    cmbTrans->setEditText(r.Trans.CondText);
    cmbPublish->setEditText(r.Publisher.CondText);
    cmbState->setEditText(r.State.CondText);
    const int place = cmbPlace->findText(r.Place.CondText);
    cmbPlace->setCurrentIndex(std::max(place, 0));
    ePlace->setText(r.Position);
    cmbPlaceClick();
    cmbMoreParam->setCurrentIndex(0);
    const QString paramName = Params.NameOf(r.Param.CondText);
    if (!paramName.isEmpty() && cmbMoreParam->findText(paramName) > 0)
        cmbMoreParam->setCurrentIndex(cmbMoreParam->findText(paramName));
    cmbMoreParamClick();
    cmbMoreValue->setEditText(r.ParamValueText);
    Edit1->setText(r.Title.CondText);
    cmbGenre->SetKeyValue(QVariant());
    cmbGenre->SetText(G().FltrAllText);
    GenreIds.clear();
    cmbRating->setCurrentIndex(-1);
}

void TfrmFilterB::ShowAuthor(const QString &text) { cmbAuthors->setEditText(text); }

void TfrmFilterB::cmbPlaceClick() { kit::PlaceClick(cmbPlace, ePlace); }

void TfrmFilterB::cmbMoreParamClick() { kit::ParamClick(cmbMoreParam, cmbMoreValue, Params); }

void TfrmFilterB::cmbGenreCloseUp()
{
    const QVariant key = cmbGenre->KeyValue();
    GenreIds = key.isNull() || !key.isValid() ? QString() : GenreIdList(Genres, key.toLongLong());
}

void TfrmFilterB::TakeConditions()
{
    TBookFltRec &r = Record;
    const QString all = AllText();
    if (cmbMoreValue->isEnabled() && cmbMoreValue->currentText().isEmpty() && cmbMoreValue->count() > 0)
        cmbMoreValue->setCurrentIndex(0);

    auto take = [&](QComboBox *box, QCheckBox *chk, TFltCond &c) { return kit::TakeComboCondition(box, chk, c, all); };
    take(cmbAuthors, chkAuthor, r.Author);
    take(cmbSeries, chkSeries, r.Series);
    take(cmbLSeries, chkLSeries, r.LSeries);
    take(cmbTrans, chkTrans, r.Trans);
    take(cmbPublish, chkPublish, r.Publisher);
    take(cmbState, chkState, r.State);
    if (!cmbGenre->Text().isEmpty() && !GenreIds.isEmpty()) {
        r.Genre.Negate = chkGenre->isChecked();
        r.Genre.CondText = GenreIds;
    } else {
        r.Genre.CondText.clear();
    }
    if (cmbPlace->currentIndex() <= 0) {
        r.Place.CondText = all;
        r.Position.clear();
    } else {
        r.Place.Negate = chkPlace->isChecked();
        r.Place.CondText = cmbPlace->currentText().trimmed();
        r.Position = ePlace->text().trimmed().left(255);
    }
    if (cmbMoreParam->currentIndex() <= 0) {
        r.Param.CondText = all;
        r.ParamValueText.clear();
    } else {
        r.Param.Negate = chkMore->isChecked();
        const QString id = Params.IdOf(cmbMoreParam->currentText().trimmed());
        r.Param.CondText = id.isEmpty() ? all : id;
        r.ParamValueText = cmbMoreValue->currentText().left(255);
    }
    if (cmbRating->currentIndex() < 0) {
        r.Rating.CondText.clear();
    } else {
        r.Rating.Negate = chkRating->isChecked();
        r.Rating.CondText = QString::number(cmbRating->currentIndex());
    }
    if (!Edit1->text().isEmpty()) {
        r.Title.CondText = Edit1->text().trimmed().left(255);
        r.Title.Negate = chkName->isChecked();
    } else {
        r.Title.CondText.clear();
    }
}

void TfrmFilterB::ClearConditions()
{
    TLeafGlobals &g = G();
    Edit1->clear();
    cmbAuthors->setEditText(g.FltrAllText);
    for (QComboBox *c : {cmbSeries, cmbLSeries, cmbPublish, cmbState, cmbTrans, cmbPlace, cmbMoreParam})
        c->setCurrentIndex(0);
    cmbPlaceClick();
    cmbMoreParamClick();
    cmbGenre->SetKeyValue(QVariant());
    cmbGenre->SetText(G().FltrAllText);
    GenreIds.clear();
    cmbRating->setCurrentIndex(-1);
    for (QCheckBox *c : {chkAuthor, chkSeries, chkLSeries, chkTrans, chkPublish, chkGenre, chkState, chkPlace, chkMore,
                         chkRating, chkName})
        c->setChecked(false);
    Record = TBookFltRec();
    ResetFilter(Record, g.FltrAllText);
    Record.Rating = TFltCond();
}

} // namespace leaf
