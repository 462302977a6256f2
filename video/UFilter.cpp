#include "video/UFilter.h"

#include "kit/controls/TableCombo.h"
#include "video/DataModule.h"
#include "video/UMyVar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace reel {

using namespace platform::db;

TfrmFilterV::TfrmFilterV(QWidget *owner, const TVideoFltRec &record)
    : kit::TFilterWindow(owner, {QStringLiteral("frmFilterV"), QStringLiteral("VideoFilter"), LanguageFile(),
                                 QStringLiteral("VFilter"), QStringLiteral("Н е   с о д е р ж и т"), G().FltrAllText,
                                 [](const QFont &f) { return UserFont(f); }, true,
                                 kit::TFilterWindowSetup::TClear::ApplyAndClose}),
      Record(record)
{
    build();
    Finish();
}

TfrmFilterV::~TfrmFilterV() = default;

QList<QComboBox *> TfrmFilterV::EditableCombos() const
{
    return {cmbPeople, cmbPublish, cmbGenre, cmbState, cmbCompany, cmbSystem, cmbTrans, cmbSound, cmbSpeed, cmbType};
}

void TfrmFilterV::build()
{
    kit::TFilterRows &rows = Rows();
    auto row = [&](QComboBox *&box, const char *name, bool editable, QCheckBox *&chk, const char *chkName,
                   const char *lbl, const char *text) {
        box = rows.combo(QLatin1String(name), editable);
        chk = rows.add(QLatin1String(chkName), QLatin1String(lbl), QString::fromUtf8(text), box);
    };
    row(cmbPeople, "cmbPeople", true, chkPeople, "chkPeople", "lblPeople", "Актер/Режиссер/...");
    row(cmbPublish, "cmbPublish", true, chkPublish, "chkPublish", "lblPublish", "Издатель");
    row(cmbGenre, "cmbGenre", true, chkGenre, "chkGenre", "lblGenre", "Жанр");
    row(cmbState, "cmbState", true, chkState, "chkState", "lblState", "Состояние");
    row(cmbCompany, "cmbCompany", true, chkCompany, "chkCompany", "lblCompany", "Кинокомпания");
    row(cmbSystem, "cmbSystem", true, chkSystem, "chkSystem", "lblSystem", "Система цветности");
    row(cmbTrans, "cmbTrans", true, chkTrans, "chkTrans", "lblTrans", "Тип перевода");
    row(cmbSound, "cmbSound", true, chkSound, "chkSound", "lblSound", "Звук");
    row(cmbSpeed, "cmbSpeed", true, chkSpeed, "chkSpeed", "lblSpeed", "Скорость");
    cmbSystem->addItems({QStringLiteral("(все)"), QStringLiteral("PAL"), QStringLiteral("SECAM"), QStringLiteral("NTSC")});
    cmbTrans->addItems({QStringLiteral("(все)"), QStringLiteral("синхронный перевод"), QStringLiteral("закадровый дубляж"),
                        QStringLiteral("дубляж"), QStringLiteral("язык оригинала"), QStringLiteral("субтитры")});
    cmbSound->addItems({QStringLiteral("(все)"), QStringLiteral("MONO"), QStringLiteral("STEREO"), QStringLiteral("DOLBY")});
    cmbSpeed->addItems({QStringLiteral("(все)"), QStringLiteral("SP"), QStringLiteral("LP"), QStringLiteral("EP")});
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    chkBegining = new QCheckBox(QStringLiteral("начинается"), this);
    chkBegining->setObjectName(QStringLiteral("chkBegining"));
    chkName = rows.add(QStringLiteral("chkName"), QStringLiteral("lblName"), QStringLiteral("Название"), Edit1, chkBegining);
    cmbPlace = rows.combo(QStringLiteral("cmbPlace"), false);
    ePlace = new QLineEdit(this);
    ePlace->setObjectName(QStringLiteral("ePlace"));
    ePlace->setEnabled(false);
    chkPlace = rows.add(QStringLiteral("chkPlace"), QStringLiteral("lblPlace"), QStringLiteral("Местоположение"), cmbPlace, ePlace);
    cmbMoreParam = rows.combo(QStringLiteral("cmbMoreParam"), false);
    cmbMoreValue = rows.combo(QStringLiteral("cmbMoreValue"), true);
    cmbMoreValue->setMinimumWidth(100);
    cmbMoreValue->setEnabled(false);
    chkMore = rows.add(QStringLiteral("chkMore"), QStringLiteral("lblMore"), QStringLiteral("Дополнителные параметры"),
                       cmbMoreParam, cmbMoreValue);
    row(cmbType, "cmbType", true, chkType, "chkType", "lblType", "Носитель");
    connect(cmbPlace, qOverload<int>(&QComboBox::activated), this, [this] { cmbPlaceClick(); });
    connect(cmbMoreParam, qOverload<int>(&QComboBox::activated), this, [this] { cmbMoreParamClick(); });
}

void TfrmFilterV::FillLists()
{
    TReelGlobals &g = G();
    TVDM *dm = g.VDM;
    const QString all = g.FltrAllText;
    const QSqlDatabase db = dm->Sess_video->database();
    auto fill = [&](const char *table, const char *fields, const char *where, QComboBox *combo) {
        kit::FillComboFromTable(db, QLatin1String(table), QLatin1String(fields), QLatin1String(where), all, combo);
    };
    fill("Peoples", "ID, Name", "", cmbPeople);
    fill("Company", "ID, Name", "WHERE Type = 'p'", cmbPublish);
    fill("Company", "ID, Name", "WHERE Type = 'c'", cmbCompany);
    fill("Genres", "ID, Genre", "", cmbGenre);
    fill("States", "ID, State", "", cmbState);
    fill("Places", "Place, Place", "WHERE Place IS NOT NULL GROUP BY Place", cmbPlace);
    fill("CTypes", "ID, Type", "", cmbType);
    fill("Parameters", "ID, Name", "", cmbMoreParam);
    // The fixed lists start with the language's "all" text.
    for (QComboBox *c : {cmbSystem, cmbTrans, cmbSound, cmbSpeed})
        c->setItemText(0, all);
    Params.Load(*dm->tblParams, *dm->tblParamValue);
}

void TfrmFilterV::ShowRecord()
{
    const TVideoFltRec &r = Record;
    const std::pair<QComboBox *, const TFltCond *> combos[] = {
        {cmbPeople, &r.People}, {cmbPublish, &r.Publisher}, {cmbGenre, &r.Genre},   {cmbState, &r.State},
        {cmbCompany, &r.Company}, {cmbSystem, &r.System},   {cmbTrans, &r.Trans},   {cmbSound, &r.Sound},
        {cmbSpeed, &r.Speed},   {cmbType, &r.CType}};
    const std::pair<QCheckBox *, const TFltCond *> boxes[] = {
        {chkPeople, &r.People}, {chkPublish, &r.Publisher}, {chkGenre, &r.Genre}, {chkState, &r.State},
        {chkCompany, &r.Company}, {chkSystem, &r.System},   {chkTrans, &r.Trans}, {chkSound, &r.Sound},
        {chkSpeed, &r.Speed},   {chkType, &r.CType},        {chkName, &r.Name},   {chkPlace, &r.Place},
        {chkMore, &r.Param}};
    for (const auto &[box, c] : boxes)
        box->setChecked(c->Negate);
    for (const auto &[box, c] : combos) {
        const int at = box->findText(c->CondText);
        if (at >= 0)
            box->setCurrentIndex(at);
        else
            box->setEditText(c->CondText);
    }
    chkBegining->setChecked(r.BeginsWith);
    Edit1->setText(r.Name.CondText);
    cmbPlace->setCurrentIndex(std::max(cmbPlace->findText(r.Place.CondText), 0));
    ePlace->setText(r.Position);
    cmbPlaceClick();
    const QString paramName = Params.NameOf(r.Param.CondText);
    if (!paramName.isEmpty() && cmbMoreParam->findText(paramName) > 0)
        cmbMoreParam->setCurrentIndex(cmbMoreParam->findText(paramName));
    cmbMoreParamClick();
    cmbMoreValue->setEditText(r.ParamValueText);
}

void TfrmFilterV::ShowName(const QString &text, bool beginsWith)
{
    Edit1->setText(text);
    chkName->setChecked(false);
    chkBegining->setChecked(beginsWith);
}

void TfrmFilterV::cmbPlaceClick() { kit::PlaceClick(cmbPlace, ePlace); }

void TfrmFilterV::cmbMoreParamClick() { kit::ParamClick(cmbMoreParam, cmbMoreValue, Params); }

void TfrmFilterV::TakeConditions()
{
    TVideoFltRec &r = Record;
    const QString all = AllText();
    kit::TakeComboCondition(cmbPeople, chkPeople, r.People, all);
    kit::TakeComboCondition(cmbCompany, chkCompany, r.Company, all);
    kit::TakeComboCondition(cmbPublish, chkPublish, r.Publisher, all);
    kit::TakeComboCondition(cmbGenre, chkGenre, r.Genre, all);
    kit::TakeComboCondition(cmbState, chkState, r.State, all);
    if (!Edit1->text().isEmpty()) {
        r.Name.CondText = Edit1->text().left(255);
        r.Name.Negate = chkName->isChecked();
        r.BeginsWith = chkBegining->isChecked();
    } else {
        r.Name.CondText.clear();
    }
    kit::TakeComboCondition(cmbTrans, chkTrans, r.Trans, all);
    kit::TakeComboCondition(cmbSystem, chkSystem, r.System, all);
    kit::TakeComboCondition(cmbSound, chkSound, r.Sound, all);
    kit::TakeComboCondition(cmbSpeed, chkSpeed, r.Speed, all);
    kit::TakeComboCondition(cmbType, chkType, r.CType, all);
    if (cmbPlace->currentIndex() <= 0) {
        r.Place.CondText = all;
        r.Position.clear();
    } else {
        r.Place.CondText = cmbPlace->currentText().trimmed();
        r.Position = ePlace->text().trimmed().left(255);
        r.Place.Negate = chkPlace->isChecked();
    }
    const QString paramId = Params.IdOf(cmbMoreParam->currentText().trimmed());
    if (cmbMoreParam->currentIndex() <= 0 || paramId.isEmpty()) {
        r.Param.CondText = all;
        r.ParamValueText.clear();
    } else {
        r.Param.CondText = paramId;
        r.ParamValueText = cmbMoreValue->currentText().trimmed().left(255);
        r.Param.Negate = chkMore->isChecked();
    }
}

void TfrmFilterV::ClearConditions()
{
    Edit1->clear();
    for (QComboBox *c : EditableCombos())
        c->setCurrentIndex(0);
    cmbPlace->setCurrentIndex(0);
    cmbMoreParam->setCurrentIndex(0);
    cmbPlaceClick();
    cmbMoreParamClick();
    for (QCheckBox *c : findChildren<QCheckBox *>())
        c->setChecked(false);
    ResetVideoFilter(Record, AllText(), true);
}

} // namespace reel
