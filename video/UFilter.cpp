#include "video/UFilter.h"

#include "kit/FormTexts.h"
#include "kit/CatalogueData.h"
#include "kit/Guard.h"
#include "kit/Language.h"
#include "kit/TableCombo.h"
#include "kit/mx_formcaption.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "video/DataModule.h"
#include "video/UMyVar.h"
#include "video/UVideo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace reel {

using namespace platform::db;

template <class F> void TfrmFilterV::guarded(F &&f) { kit::Guarded(this, std::forward<F>(f)); }

TfrmFilterV::TfrmFilterV(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    kit::TranslateForm(this, Language, UserFont(font()));
    guarded([&] { fillLists(); });
    showRecord();
    platform::attachPlacement(this, QStringLiteral("VFilter"), platform::PlacementKind::PositionOnly);
}

TfrmFilterV::~TfrmFilterV() = default;

QList<QComboBox *> TfrmFilterV::editableCombos() const
{
    return {cmbPeople, cmbPublish, cmbGenre, cmbState, cmbCompany, cmbSystem, cmbTrans, cmbSound, cmbSpeed, cmbType};
}

void TfrmFilterV::build()
{
    setObjectName(QStringLiteral("frmFilterV"));
    setWindowTitle(QStringLiteral("Фильтр"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("VideoFilter"), LanguageFile(), QStringLiteral(","), true});
    Language = texts.Language;
    FormCaption1 = texts.Caption;

    auto *v = new QVBoxLayout(this);
    auto *grid = new QGridLayout();
    kit::TFilterRows rows(this, grid, QStringLiteral("Н е   с о д е р ж и т"));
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
    v->addLayout(grid);

    const kit::TFilterButtons buttons = kit::AddFilterButtons(
        this, v, QStringLiteral("Применть"), QStringLiteral("Убрать"), QStringLiteral("Закрыть"),
        [this] { guarded([&] { cmdFindClick(); }); }, [this] { guarded([&] { cmdRestoreClick(); }); });
    cmdFind = buttons.Find;
    cmdRestore = buttons.Restore;
    cmdCancel = buttons.Cancel;

    connect(cmbPlace, qOverload<int>(&QComboBox::activated), this, [this] { cmbPlaceClick(); });
    connect(cmbMoreParam, qOverload<int>(&QComboBox::activated), this, [this] { cmbMoreParamClick(); });
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TfrmFilterV::fillLists()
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

void TfrmFilterV::showRecord()
{
    const TVideoFltRec &r = G().Filter;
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

void TfrmFilterV::cmbPeopleExit(QComboBox *box) { kit::ComboExitRule(box, G().FltrAllText); }

void TfrmFilterV::cmbPlaceClick() { kit::PlaceClick(cmbPlace, ePlace); }

void TfrmFilterV::cmbMoreParamClick() { kit::ParamClick(cmbMoreParam, cmbMoreValue, Params); }

void TfrmFilterV::cmdFindClick()
{
    TReelGlobals &g = G();
    TVideoFltRec &r = g.Filter;
    const QString all = g.FltrAllText;
    for (QComboBox *c : editableCombos())
        cmbPeopleExit(c);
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
    if (TVideoForm *main = g.VDM->MainWindow)
        main->ApplyFilter();
}

void TfrmFilterV::cmdRestoreClick()
{
    TReelGlobals &g = G();
    Edit1->clear();
    for (QComboBox *c : editableCombos())
        c->setCurrentIndex(0);
    cmbPlace->setCurrentIndex(0);
    cmbMoreParam->setCurrentIndex(0);
    cmbPlaceClick();
    cmbMoreParamClick();
    for (QCheckBox *c : findChildren<QCheckBox *>())
        c->setChecked(false);
    ResetVideoFilter(g.Filter, g.FltrAllText, true);
    if (TVideoForm *main = g.VDM->MainWindow)
        main->ApplyFilter();
    close();
}

bool TfrmFilterV::HandleKey(int key, Qt::KeyboardModifiers mods)
{
    return kit::RunFilterKey(
        key, mods, [this] { guarded([&] { cmdFindClick(); }); }, [this] { close(); },
        [this] { guarded([&] { cmdRestoreClick(); }); });
}

bool TfrmFilterV::eventFilter(QObject *watched, QEvent *event)
{
    const auto key = [this](int k, Qt::KeyboardModifiers mods) { return HandleKey(k, mods); };
    const auto left = [this](QComboBox *c) {
        if (editableCombos().contains(c))
            cmbPeopleExit(c);
    };
    return kit::FilterWindowEvent(watched, event, key, left) || QWidget::eventFilter(watched, event);
}

void TfrmFilterV::closeEvent(QCloseEvent *event)
{
    TReelGlobals &g = G();
    g.FilterShown = false;
    if (g.VideoForm && g.VideoForm->cmdFilter)
        g.VideoForm->cmdFilter->setText(g.VideoForm->Msg(QStringLiteral("CFltOff")));
    event->accept();
}

} // namespace reel
