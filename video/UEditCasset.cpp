/*
 * A modal editor for the current cassette, whose fields are bound to dm->dsCassette. Under the
 * header fields and the cover picture are two tabs. The first holds the contents grid with buttons
 * for films, notes, reference lists and the label. The second holds the places grid and the
 * parameter grid. Films are edited by setting G().EditFilmID and then opening TEdFilmForm. The
 * parameter grid's pick list depends on the current parameter's TypeID. It is rebuilt through
 * dsCrParams->OnDataChange and the grid watch, and both hooks are undone in the destructor.
 * finishEditing posts the pending edits and reopens the main list on this cassette.
 */
#include "video/UEditCasset.h"

#include "kit/listwindow/ListReopen.h"
#include "kit/catalogue/RowsGone.h"
#include "kit/editors/DetailEdit.h"
#include "kit/controls/FormTexts.h"
#include "kit/editors/PostEdits.h"
#include "kit/reflists/RefListParts.h"
#include "kit/editors/EditRules.h"
#include "kit/controls/Language.h"
#include "kit/lending/Lending.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/reflists/UAddName.h"
#include "kit/editors/PictureBox.h"
#include "kit/notes/UPreview.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"
#include "video/DataModule.h"
#include "video/Guard.h"
#include "video/EditLogic.h"
#include "video/UFilms.h"
#include "video/UMyVar.h"
#include "video/UNewUnit.h"
#include "video/UPPreview.h"
#include "video/USpr.h"
#include "video/UVideo.h"
#include "video/VideoLogic.h"

#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reel {

using namespace platform::db;
using platform::widgets::TDBGrid;
using platform::widgets::TDBLookupComboBox;

template <class F> void TEdCassetForm::guarded(F &&f) { Guarded(this, std::forward<F>(f)); }

// This is the cassette editor that the launcher installs for the main form; it runs modally and is
// freed on return.
void EditCassette(QWidget *owner)
{
    TEdCassetForm f(owner);
    f.exec();
}

// Translate runs after build, so m_caption keeps the translated title. ShowRecordCaption adds the
// record's name to that title. Init needs DBPLace, so it runs after build.
TEdCassetForm::TEdCassetForm(QWidget *owner) : kit::TEditorDialog(owner)
{
    build();
    PageControl1->setCurrentIndex(0);
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    m_caption = windowTitle();
    setFont(UserFont(font()));
    Init();
    connect(&G().VDM->RowsDeleted, &kit::TDeleteNotice::Deleted, this, [this] { guarded([&] { rowsDeleted(); }); });
}

// The OnDataChange hook captures this form, so it is cleared here; otherwise a later data change
// on dsCrParams would reach a destroyed form. ParamGridActive is reset because the grid that set
// it is going away.
TEdCassetForm::~TEdCassetForm()
{
    if (TVDM *dm = G().VDM) {
        dm->ParamGridActive = false;
        dm->dsCrParams->OnDataChange = nullptr;
    }
    // The preview is deleted only when it is still set.
    if (Preview)
        delete Preview.data();
}

QString TEdCassetForm::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TEdCassetForm::build()
{
    TVDM *dm = G().VDM;
    setObjectName(QStringLiteral("EdCassetForm"));
    setWindowTitle(QStringLiteral("Кассета"));
    setMinimumSize(600, 350);
    resize(760, 560);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("CassetEdit"));

    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    // Each helper names its widget so that the language file can find it.
    auto label = [&](const char *name, const QString &text, QWidget *parent) { return named(new QLabel(text, parent), name); };
    auto button = [&](const char *name, const QString &text, QWidget *parent, std::function<void()> f) {
        auto *b = named(new QPushButton(text, parent), name);
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(f); });
        return b;
    };
    auto edit = [&](const char *name, const QString &field, QWidget *parent) {
        auto *e = named(new platform::widgets::TDBEdit(parent), name);
        e->SetDataSource(dm->dsCassette);
        e->SetDataField(field);
        return e;
    };
    // The combo box stores the list's ID in the cassette field and shows listField. A text not in
    // the list is added, with the AddSprQuery setting read when that happens.
    auto lookup = [&](const char *name, const QString &field, TDataSource *list, const QString &listField, QWidget *parent) {
        auto *c = named(new TDBLookupComboBox(parent), name);
        c->SetListSource(list);
        c->SetListFields(QStringLiteral("ID"), listField);
        c->SetDataSource(dm->dsCassette);
        c->SetDataField(field);
        c->OnNotInList = kit::AddToListBox([] { return G().Settings.AddSprQuery; }, Language);
        return c;
    };

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout();
    auto *g = new QGridLayout();
    int row = 0;
    bName = edit("bName", QStringLiteral("Name"), this);
    // The caption follows the description as it is typed.
    bName->OnChange = [this](platform::widgets::TDBEdit &) { kit::ShowRecordCaption(this, bName->text(), m_caption); };
    g->addWidget(label("lblName", QStringLiteral("Описание"), this), row, 0);
    g->addWidget(bName, row++, 1, 1, 3);
    DBEdit1 = edit("DBEdit1", QStringLiteral("Number"), this);
    // The number is padded when the field is left, not on every keystroke.
    DBEdit1->OnExit = [this](platform::widgets::TDBEdit &) { DBEdit1Exit(); };
    bYear = edit("bYear", QStringLiteral("Year"), this);
    g->addWidget(label("lblNumber", QStringLiteral("№ кассеты"), this), row, 0);
    g->addWidget(DBEdit1, row, 1);
    g->addWidget(label("lblYear", QStringLiteral("Год издания"), this), row, 2);
    g->addWidget(bYear, row++, 3);
    cmbDPublish = lookup("cmbDPublish", QStringLiteral("PublishID"), dm->dsPublisher, QStringLiteral("Name"), this);
    g->addWidget(label("lblPublish", QStringLiteral("Издатель"), this), row, 0);
    g->addWidget(cmbDPublish, row++, 1, 1, 3);
    cmdState = lookup("cmdState", QStringLiteral("StateID"), dm->dsStates, QStringLiteral("State"), this);
    cmdState->OnChange = [this](TDBLookupComboBox &) { guarded([&] { cmdStateClick(); }); };
    g->addWidget(label("lblState", QStringLiteral("Состояние"), this), row, 0);
    g->addWidget(cmdState, row++, 1, 1, 3);
    DBLookupComboBox1 = lookup("DBLookupComboBox1", QStringLiteral("TypeID"), dm->dsTypes, QStringLiteral("Type"), this);
    g->addWidget(label("lblType", QStringLiteral("Тип"), this), row, 0);
    g->addWidget(DBLookupComboBox1, row++, 1, 1, 3);
    cmbSerie = lookup("cmbSerie", QStringLiteral("SerieID"), dm->dsSeries, QStringLiteral("SerieName"), this);
    g->addWidget(label("lblSerie", QStringLiteral("Серия"), this), row, 0);
    g->addWidget(cmbSerie, row++, 1, 1, 3);
    // Columns 1 and 3 take the extra width in a 2:1 ratio. The stretch row below the last field
    // keeps the fields at the top.
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 1);
    g->setRowStretch(row, 1);
    top->addLayout(g, 3);

    grpImage = named(new QGroupBox(QStringLiteral(" Изображение "), this), "grpImage");
    auto *pv = new QVBoxLayout(grpImage);
    // The filter is a function, so the translated message is fetched only when a file is chosen.
    // Preview is shared so that finishEditing and the destructor can close it.
    Cover = new kit::TPictureBox({.Source = dm->dsCassette, .Field = QStringLiteral("Image"), .LoadText = QStringLiteral("Выбрать"),
                                  .ClearText = QStringLiteral("Очистить"), .ViewText = QStringLiteral("Посмотреть"),
                                  .Filter = [this] { return Msg(QStringLiteral("JPGFilter")); }, .Preview = &Preview,
                                  .PreviewOptions = kit::TPreviewOption::OnPanel | kit::TPreviewOption::KeepsPosition},
                                 grpImage);
    Cover->Image->setMinimumSize(130, 130);
    pv->addWidget(Cover);
    top->addWidget(grpImage, 2);
    root->addLayout(top);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
    TabSheet2 = named(new QWidget(PageControl1), "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("Содержание"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Прочее"));
    root->addWidget(PageControl1, 1);
    {
        auto *h = new QHBoxLayout(TabSheet1);
        DBContent = named(new TDBGrid(TabSheet1), "DBContent");
        DBContent->SetDataSource(dm->dsContent);
        DBContent->MultiSelect = false;
        DBContent->TitleSortMarking = false;
        // A double-click on a content row does what the Edit button does.
        DBContent->OnDblClick = [this](TDBGrid &) { guarded([&] { cmdEditClick(); }); };
        h->addWidget(DBContent, 1);
        auto *side = new QVBoxLayout();
        cmdAdd = button("cmdAdd", QStringLiteral("Добавить"), TabSheet1, [this] { cmdAddClick(); });
        cmdEdit = button("cmdEdit", QStringLiteral("Изменить"), TabSheet1, [this] { cmdEditClick(); });
        cmdDelete = button("cmdDelete", QStringLiteral("Удалить"), TabSheet1, [this] { cmdDeleteClick(); });
        cmdNote = button("cmdNote", QStringLiteral("Примечания"), TabSheet1, [this] { cmdNoteClick(); });
        cmdSpr = button("cmdSpr", QStringLiteral("Справочники"), TabSheet1, [this] { cmdSprClick(); });
        cmdPrint = button("cmdPrint", QStringLiteral("Наклейка"), TabSheet1, [this] { cmdPrintClick(); });
        for (QPushButton *b : {cmdAdd, cmdEdit, cmdDelete, cmdNote, cmdSpr, cmdPrint}) {
            b->setMinimumWidth(110);
            side->addWidget(b);
        }
        side->addStretch();
        h->addLayout(side);
    }
    {
        auto *h = new QHBoxLayout(TabSheet2);
        DBPLace = named(new TDBGrid(TabSheet2), "DBPLace");
        DBPLace->SetDataSource(dm->dsPlaces);
        DBPLace->SetReadOnly(false);
        DBPLace->MultiSelect = false;
        DBPLace->TitleSortMarking = false;
        grdMoreInfo = named(new TDBGrid(TabSheet2), "grdMoreInfo");
        grdMoreInfo->SetAutoFitColWidths(true); // parameter and value in view without scrolling
        grdMoreInfo->SetDataSource(dm->dsCrParams);
        grdMoreInfo->SetReadOnly(false);
        grdMoreInfo->MultiSelect = false;
        grdMoreInfo->TitleSortMarking = false;
        grdMoreInfo->OnCellClick = [this](TDBGrid &, const QModelIndex &) { grdMoreInfoPickList(); };
        // With no field, as when the current row changes, the pick list is rebuilt for the new
        // row's type. Changes to single fields leave it as it is.
        dm->dsCrParams->OnDataChange = [this](TDataSource &, TField *field) {
            if (!field)
                grdMoreInfoPickList();
        };
        // While the parameter grid is the active detail, ParamGridActive is true and the pick list
        // is rebuilt; the second callback clears the flag.
        kit::WatchDetailGrid(
            grdMoreInfo, this,
            [this] {
                G().VDM->ParamGridActive = true;
                grdMoreInfoPickList();
            },
            [] { G().VDM->ParamGridActive = false; }, false);
        kit::WatchDetailGrid(DBPLace, this, {}, {}, false);
        h->addWidget(DBPLace, 1);
        h->addWidget(grdMoreInfo, 1);
    }
    auto *bottom = new QHBoxLayout();
    bottom->addStretch();
    cmdExit = button("cmdExit", QStringLiteral("Выход"), this, [this] { close(); });
    cmdExit->setAutoDefault(false);
    bottom->addWidget(cmdExit);
    root->addLayout(bottom);
    // No button of this window acts as the default, so Enter in a field or grid does not close it.
    kit::NoDefaultButtons(this);
}

// ParamIDs and ParamValueLists are loaded together and are later read as a pair by
// grdMoreInfoPickList.
void TEdCassetForm::Init()
{
    TSession &s = *G().VDM->Sess_video;
    kit::LoadParamValueLists(s, ParamIDs, ParamValueLists);
    kit::LoadPlacePickLists(s, *DBPLace);
}

// The window is centred in the screen's available area. With a 1920×1040 area its centre is (959,
// 519). For a 760×560 window the rect centre is (379, 279), so the window moves to (580, 240).
void TEdCassetForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    kit::ShowRecordCaption(this, bName->text(), m_caption);
    if (QScreen *sc = screen())
        move(sc->availableGeometry().center() - rect().center());
}

// The field is written, and the row put into edit mode if needed, only when the padded number
// differs from the stored text or from what is shown. Leaving an unchanged number therefore does
// not start an edit.
void TEdCassetForm::DBEdit1Exit()
{
    TField *f = DBEdit1->Field();
    if (!f)
        return;
    const QString padded = PadCassetteNumber(DBEdit1->text());
    if (padded != f->Text() || DBEdit1->text() != padded) {
        if (!kit::IsEditing(f->DataSet()))
            f->DataSet()->Edit();
        f->SetText(padded);
    }
}

// The state rule applies only while the cassette is being edited. It gets the chosen StateID, the
// default video state and today's date.
void TEdCassetForm::cmdStateClick()
{
    TTable *c = G().VDM->tblCassette;
    if (!kit::IsEditing(c))
        return;
    kit::ApplyStateRule(*c, c->FieldValue(QStringLiteral("StateID")), G().Settings.DefaultVideoState, QDate::currentDate());
}

// The adder lives in its own scope, so it is gone before the film editor opens. A cancel returns
// before the cassette is touched.
void TEdCassetForm::cmdAddClick()
{
    TVDM *dm = G().VDM;
    bool added = false;
    {
        TNewUnitForm adder(this);
        if (adder.exec() != QDialog::Accepted)
            return;
        added = adder.Added();
    }
    TTable *c = dm->tblCassette;
    if (!kit::IsEditing(c))
        c->Edit();
    // The film's name and id come from ContQuery's current row.
    const QString film = dm->ContQuery->FieldValue(QStringLiteral("Name")).toString();
    TReelGlobals &g = G();
    // A film that was on the cassette already leaves the name as it is.
    std::optional<QString> name;
    if (added)
        name = kit::NameAfterAdd(this, Language, bName->text(), film, c->FieldByName(QStringLiteral("Name"))->Size(),
                                 g.Settings.AddEmpty, g.Settings.AddQuery, [&] {
                                     return kit::TfrmAddName::Ask({QStringLiteral("lblFilm"),
                                                                   QStringLiteral("Добавить выбраный фильм в название кассеты ?")},
                                                                  kit::TAddNameOption::StoresChoice, g.Settings.AddQuery, this);
                                 });
    if (name)
        c->FieldByName(QStringLiteral("Name"))->SetValue(*name);
    kit::ShowRecordCaption(this, bName->text(), m_caption);
    // EditFilmID must be set before TEdFilmForm is built, since that editor works on the film in
    // the globals.
    g.EditFilmID = dm->ContQuery->FieldValue(QStringLiteral("FilmID")).toLongLong();
    TEdFilmForm editor(this);
    editor.exec();
}

void TEdCassetForm::cmdEditClick()
{
    TVDM *dm = G().VDM;
    // Nothing happens when the contents query is closed or empty.
    if (!dm->ContQuery->Active() || dm->ContQuery->IsEmpty())
        return;
    G().EditFilmID = dm->ContQuery->FieldValue(QStringLiteral("FilmID")).toLongLong();
    TEdFilmForm editor(this);
    editor.exec();
}

void TEdCassetForm::cmdDeleteClick()
{
    TVDM *dm = G().VDM;
    TQuery *q = dm->ContQuery;
    if (!q->Active() || q->IsEmpty())
        return;
    const QString text = Msg(QStringLiteral("VFDel1")) + QLatin1Char('\'') + q->FieldValue(QStringLiteral("Name")).toString()
                         + QLatin1Char('\'');
    // The message's result is a set of button flags, and only a result containing OK goes on.
    if (!(platform::ui().message(this, text, platform::MsgIcon::Warning, platform::BtnOk | platform::BtnCancel,
                                 Msg(QStringLiteral("VFDel2")))
          & platform::BtnOk))
        return;
    // The link is removed by the film's id and the content row's id. The query is then closed and
    // opened again, so the grid shows the change.
    RemoveFilmFromCassette(*dm->Sess_video, q->FieldValue(QStringLiteral("FilmID")), q->FieldValue(QStringLiteral("ID")));
    q->Close();
    q->Open();
}

void TEdCassetForm::cmdNoteClick()
{
    TVDM *dm = G().VDM;
    kit::EditRecordNote(this, dm->tblCassette, dm->tblInfo, dm->dsInfo);
}

void TEdCassetForm::cmdSprClick() { ShowReferenceListsModal(this); }

// This runs when the data module reports deleted rows; FilmID is passed to the reopen as the key
// column.
void TEdCassetForm::rowsDeleted()
{
    // Films go with a company deleted in the lists: the contents page shows only what is left.
    kit::ReopenKeeping(*G().VDM->ContQuery, QStringLiteral("FilmID"));
}

void TEdCassetForm::cmdPrintClick()
{
    // The label dialog's parent is the main video form when one exists, otherwise this editor.
    TfrmPrint print(G().VideoForm ? static_cast<QWidget *>(G().VideoForm) : this);
    print.exec();
}

void TEdCassetForm::grdMoreInfoPickList()
{
    TTable *cr = G().VDM->tblCrParam;
    // When the parameter table is closed or empty the type is null, and the pick list is built for
    // no type.
    const QVariant type = cr->Active() && !cr->IsEmpty() ? cr->FieldValue(QStringLiteral("TypeID")) : QVariant();
    grdMoreInfo->Column(QStringLiteral("ParamValue")).PickList = kit::ParamPickList(ParamIDs, ParamValueLists, type);
}

void TEdCassetForm::keyPressEvent(QKeyEvent *e)
{
    // Only Shift, Ctrl and Alt are compared, so Ctrl+Q closes but Ctrl+Shift+Q is passed on.
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (mods == Qt::ControlModifier && e->key() == Qt::Key_Q) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

// After the first successful run, m_closed makes later calls return true at once. The pending
// edits are posted in order: places, parameters, then the cassette itself.
bool TEdCassetForm::finishEditing()
{
    if (m_closed)
        return true;
    TVDM *dm = G().VDM;
    // A row that does not post keeps the window open on what was typed, the error shown.
    if (!kit::PostWindowEdits(this, {dm->tblPlaces, dm->tblCrParam, dm->tblCassette}))
        return false;
    m_closed = true;
    dm->ContentsActive = false;
    // The id is null when the cassette table is closed or empty. The list is then reopened without
    // a row to return to.
    const QVariant id = dm->tblCassette->Active() && !dm->tblCassette->IsEmpty()
                            ? dm->tblCassette->FieldValue(QStringLiteral("ID"))
                            : QVariant();
    // The list is reopened only when it is already open. The call goes through guarded, and the
    // preview is closed and true returned after it.
    guarded([&] {
        if (dm->VideoQuery->Active())
            kit::ReopenListOn(*dm->dsQuery, *dm->VideoQuery, QStringLiteral("ID"), id);
    });
    if (Preview)
        Preview->close();
    return true;
}

} // namespace reel
