#include "cd/UFilter.h"

#include "cd/DataModule.h"
#include "cd/UCD.h"
#include "cd/UMyVar.h"
#include "kit/Guard.h"
#include "kit/Language.h"
#include "kit/TableCombo.h"
#include "kit/mx_formcaption.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace disc {

using namespace platform::db;

template <class F> void TfrmFilter::guarded(F &&f) { kit::Guarded(this, std::forward<F>(f)); }

TfrmFilter::TfrmFilter(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // Closed is gone: the next filter button press makes a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));
    guarded([&] { fillLists(); });
    platform::attachPlacement(this, QStringLiteral("BFilter"), platform::PlacementKind::PositionOnly);
}

TfrmFilter::~TfrmFilter() = default;

QList<QComboBox *> TfrmFilter::editableCombos() const
{
    return {cmbBands, cmbAlbum, cmbPublish, cmbGenre, cmbState, cmbMoreParam, cmbPlace};
}

void TfrmFilter::build()
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Фильтр"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("CDFilter"));
    FormCaption1 = new kit::TMX_FormCaption(this);
    FormCaption1->setObjectName(QStringLiteral("FormCaption1"));

    auto *v = new QVBoxLayout(this);
    auto *grid = new QGridLayout();
    kit::TFilterRows rows(this, grid, QStringLiteral("Н е   с о д е р ж и т"));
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

void TfrmFilter::fillLists()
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

void TfrmFilter::cmbBandsExit(QComboBox *box) { kit::ComboExitRule(box, G().FltrAllText); }

void TfrmFilter::cmbPlaceClick() { kit::PlaceClick(cmbPlace, ePlace); }

void TfrmFilter::cmbMoreParamClick() { kit::ParamClick(cmbMoreParam, cmbMoreValue, Params); }

void TfrmFilter::cmdFindClick()
{
    TDiscGlobals &g = G();
    TCdFltRec &r = g.Filter;
    const QString all = g.FltrAllText;
    for (QComboBox *c : editableCombos())
        cmbBandsExit(c);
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
    if (TCDForm *main = g.CDDM->MainWindow)
        main->ApplyFilter();
}

void TfrmFilter::cmdRestoreClick()
{
    Edit1->clear();
    ePlace->clear();
    for (QComboBox *c : {cmbBands, cmbAlbum, cmbPublish, cmbGenre, cmbState, cmbMoreParam, cmbPlace})
        c->setCurrentIndex(0);
    cmbBandsExit(cmbMoreParam);
    cmbPlaceClick();
    cmbMoreParamClick();
    // The "not" boxes keep their state for the next condition.
    cmdFindClick();
}

bool TfrmFilter::HandleKey(int key, Qt::KeyboardModifiers mods)
{
    return kit::RunFilterKey(
        key, mods, [this] { guarded([&] { cmdFindClick(); }); }, [this] { close(); },
        [this] { guarded([&] { cmdRestoreClick(); }); });
}

bool TfrmFilter::eventFilter(QObject *watched, QEvent *event)
{
    const auto key = [this](int k, Qt::KeyboardModifiers mods) { return HandleKey(k, mods); };
    const auto left = [this](QComboBox *c) {
        if (editableCombos().contains(c))
            cmbBandsExit(c);
    };
    return kit::FilterWindowEvent(watched, event, key, left) || QWidget::eventFilter(watched, event);
}

void TfrmFilter::closeEvent(QCloseEvent *event)
{
    TDiscGlobals &g = G();
    g.FilterShown = false;
    if (g.CDForm && g.CDForm->cmdFilter)
        g.CDForm->cmdFilter->setText(g.CDForm->Msg(QStringLiteral("CFltOff")));
    event->accept();
}

} // namespace disc
