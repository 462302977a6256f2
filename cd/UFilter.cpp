#include "cd/UFilter.h"

#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "kit/controls/TableCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace disc {

using namespace platform::db;

TfrmFilter::TfrmFilter(QWidget *owner, const TCdFltRec &record)
    : kit::TFilterWindow(owner, {QStringLiteral("frmFilter"), QStringLiteral("CDFilter"), LanguageFile(),
                                 QStringLiteral("BFilter"), QStringLiteral("Н е   с о д е р ж и т"), G().FltrAllText,
                                 [](const QFont &f) { return UserFont(f); }}),
      Record(record)
{
    build();
    Finish();
}

TfrmFilter::~TfrmFilter() = default;

QList<QComboBox *> TfrmFilter::EditableCombos() const
{
    return {cmbBands, cmbAlbum, cmbPublish, cmbGenre, cmbState, cmbMoreParam, cmbPlace};
}

void TfrmFilter::build()
{
    kit::TFilterRows &rows = Rows();
    auto row = [&](QComboBox *&box, const char *name, QCheckBox *&chk, const char *chkName, const char *lbl,
                   const char *text) {
        box = rows.combo(QLatin1String(name), true);
        chk = rows.add(QLatin1String(chkName), QLatin1String(lbl), QString::fromUtf8(text), box);
    };
    row(cmbBands, "cmbBands", chkBands, "chkBands", "lblBands", "Исполнитель");
    row(cmbAlbum, "cmbAlbum", chkAlbum, "chkAlbum", "lblAlbum", "Альбом");
    row(cmbPublish, "cmbPublish", chkPublish, "chkPublish", "lblPublish", "Издатель");
    row(cmbGenre, "cmbGenre", chkGenre, "chkGenre", "lblGenre", "Стиль");
    row(cmbState, "cmbState", chkState, "chkState", "lblState", "Состояние");
    cmbPlace = rows.combo(QStringLiteral("cmbPlace"), false);
    ePlace = new QLineEdit(this);
    ePlace->setObjectName(QStringLiteral("ePlace"));
    ePlace->setEnabled(false);
    chkPlace = rows.add(QStringLiteral("chkPlace"), QStringLiteral("lblPlace"), QStringLiteral("Местоположение"), cmbPlace,
                        ePlace);
    cmbMoreParam = rows.combo(QStringLiteral("cmbMoreParam"), false);
    cmbMoreValue = rows.combo(QStringLiteral("cmbMoreValue"), true);
    cmbMoreValue->setMinimumWidth(100);
    cmbMoreValue->setEnabled(false);
    chkMoreInfo = rows.add(QStringLiteral("chkMoreInfo"), QStringLiteral("lblMore"),
                           QStringLiteral("Дополнителные параметры"), cmbMoreParam, cmbMoreValue);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    chkName = rows.add(QStringLiteral("chkName"), QStringLiteral("lblName"), QStringLiteral("Название (Диск/Композиция)"),
                       Edit1);
    connect(cmbPlace, qOverload<int>(&QComboBox::activated), this, [this] { cmbPlaceClick(); });
    connect(cmbMoreParam, qOverload<int>(&QComboBox::activated), this, [this] { cmbMoreParamClick(); });
}

void TfrmFilter::FillLists()
{
    TDiscGlobals &g = G();
    TCDDM *dm = g.CDDM;
    const QString all = g.FltrAllText;
    const QSqlDatabase db = dm->Sess_cd->database();
    auto fill = [&](const char *table, const char *fields, const char *where, QComboBox *combo) {
        kit::FillComboFromTable(db, QLatin1String(table), QLatin1String(fields), QLatin1String(where), all, combo);
    };
    fill("Bands", "BandID, Band", "", cmbBands);
    fill("Albums", "AlbumID, Album", "", cmbAlbum);
    fill("Publisher", "ID, Name", "", cmbPublish);
    fill("Genres", "GenreID, Name", "", cmbGenre);
    fill("States", "ID, Name", "", cmbState);
    fill("Places", "Place, Place", "WHERE Place IS NOT NULL GROUP BY Place", cmbPlace);
    fill("Parameters", "ID, Name", "", cmbMoreParam);
    Params.Load(*dm->tblParams, *dm->tblPValue);
    if (cmbMoreParam->currentText().isEmpty())
        cmbMoreParam->setCurrentIndex(0);
}

void TfrmFilter::ShowBand(const QString &text)
{
    const int at = cmbBands->findText(text);
    if (at >= 0)
        cmbBands->setCurrentIndex(at);
    else
        cmbBands->setEditText(text);
    chkBands->setChecked(false);
}

void TfrmFilter::cmbPlaceClick() { kit::PlaceClick(cmbPlace, ePlace); }

void TfrmFilter::cmbMoreParamClick() { kit::ParamClick(cmbMoreParam, cmbMoreValue, Params); }

void TfrmFilter::TakeConditions()
{
    TCdFltRec &r = Record;
    const QString all = AllText();
    kit::TakeComboCondition(cmbBands, chkBands, r.Band, all);
    kit::TakeComboCondition(cmbAlbum, chkAlbum, r.Album, all);
    kit::TakeComboCondition(cmbPublish, chkPublish, r.Publisher, all);
    kit::TakeComboCondition(cmbGenre, chkGenre, r.Genre, all);
    kit::TakeComboCondition(cmbState, chkState, r.State, all);
    if (kit::TakeComboCondition(cmbPlace, chkPlace, r.Place, all))
        r.Position = ePlace->text().trimmed().left(255);
    else
        r.Position.clear();
    const QString paramId = Params.IdOf(cmbMoreParam->currentText().trimmed());
    if (cmbMoreParam->currentIndex() <= 0 || paramId.isEmpty()) {
        r.Param.CondText = all;
        r.ParamValue.clear();
    } else {
        r.Param.CondText = paramId;
        r.Param.Negate = chkMoreInfo->isChecked();
        r.ParamValue = cmbMoreValue->currentText().left(255);
    }
    if (!Edit1->text().isEmpty()) {
        r.Name.CondText = Edit1->text().trimmed().left(255);
        r.Name.Negate = chkName->isChecked();
    } else {
        r.Name.CondText.clear();
    }
}

void TfrmFilter::ClearConditions()
{
    Edit1->clear();
    ePlace->clear();
    for (QComboBox *c : {cmbBands, cmbAlbum, cmbPublish, cmbGenre, cmbState, cmbMoreParam, cmbPlace})
        c->setCurrentIndex(0);
    kit::ComboExitRule(cmbMoreParam, AllText());
    cmbPlaceClick();
    cmbMoreParamClick();
}

} // namespace disc
