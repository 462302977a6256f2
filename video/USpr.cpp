/*
 * Runs the reference-list window of the video catalogue. It is a TRefListFrame built from a setup
 * of nine pages: people, companies, genres, series, states, publishers, specialties, cassette
 * types, and a page of places and parameters. The window is held in g_spr, which the show
 * functions pass to the frame's helpers and which DestroyReferenceLists closes. The companies page
 * lists a company's films through TMPQuery, which the window registers on the data module together
 * with a count callback. New, edit and delete of those films go through TNewUnitForm and
 * TEdFilmForm, with FilmOnlyMode set for the call. The destructor and closeEvent undo the
 * registration and clear the companies-page flag.
 */
#include "video/USpr.h"

#include "kit/editors/EditRules.h"
#include "kit/controls/Language.h"
#include "kit/reflists/RefListFrame.h"
#include "kit/editors/PictureBox.h"
#include "kit/editors/PostEdits.h"
#include "kit/reflists/RefListParts.h"
#include "kit/notes/UPreview.h"
#include "kit/controls/colorbtn.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"
#include "platform/widgets/DBImageFile.h"
#include "platform/widgets/WidgetTexts.h"
#include "video/DataModule.h"
#include "video/Guard.h"
#include "video/UFilms.h"
#include "video/UMyVar.h"
#include "video/UNewUnit.h"
#include "video/UVideo.h"
#include "video/VideoLogic.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reel {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

// Guarded pointer to the window; it becomes null once the window is deleted.
QPointer<TSprFormV> g_spr;

} // namespace

template <class F> void TSprFormV::guarded(F &&f) { Guarded(this, std::forward<F>(f)); }

void ShowReferenceLists()
{
    // The factory parents the window to the main video form's parent when that form exists, or
    // makes it top-level otherwise, and sets SprFormCreated.
    kit::ShowListsWindow(g_spr, [] {
        auto *made = new TSprFormV(G().VideoForm ? G().VideoForm->parentWidget() : nullptr);
        G().SprFormCreated = true;
        return made;
    });
}

void ShowReferenceListsModal(QWidget *owner)
{
    // Same as the modeless factory, but the window is owned by the caller's widget.
    kit::ShowListsWindowModal(g_spr, [owner] {
        auto *made = new TSprFormV(owner);
        G().SprFormCreated = true;
        return made;
    });
}

void DestroyReferenceLists()
{
    // data() is null when no window exists; the flag is cleared either way.
    kit::CloseAndDelete(g_spr.data());
    G().SprFormCreated = false;
}

TSprFormV::TSprFormV(QWidget *owner) : QDialog(owner)
{
    // build creates the queries and widgets first. TMPQuery's AfterOpen handler enables cmdEdit
    // and cmdDel, so the query is opened only after buildCompaniesPage has made those buttons.
    build();
    Frame->Translate(UserFont(font()));
    TMPQuery->Open();
    // qPeopleFilm is tied to the people source in buildQueries, so it opens on the films of the
    // current person.
    qPeopleFilm->Open();
    PageControl1->setCurrentIndex(0);
}

TSprFormV::~TSprFormV()
{
    // The film-list hook is cleared only while the data module still points at this window's
    // query, so a registration made by another owner stays in place.
    if (TVDM *dm = G().VDM) {
        if (dm->CompanyFilms == TMPQuery) {
            dm->CompanyFilms = nullptr;
            dm->OnCompanyFilmsCount = nullptr;
        }
        dm->CompaniesPageActive = false;
    }
    // The picture preview is deleted only if it still exists; the QPointer is null once it is
    // gone.
    if (Preview)
        delete Preview.data();
}

TDBGrid *TSprFormV::PageList(int index) const
{
    // Maps a page index to the grid that page uses. A nullptr entry, or an index outside 0–8,
    // gives no grid.
    const TDBGrid *lists[] = {DBGrid1, DBGrid2, DBGrid3, nullptr, DBGrid6, DBGrid4, DBGrid5, DBGrid7, nullptr};
    return index >= 0 && index < 9 ? const_cast<TDBGrid *>(lists[index]) : nullptr;
}

namespace {

// A list of the window: the data module's table through its source.
std::function<TDataSet *()> tableOf(TTable *TVDM::*member)
{
    // The member is read through G().VDM each time the lambda is called, not when it is built.
    return [member]() -> TDataSet * { return G().VDM->*member; };
}

} // namespace

void TSprFormV::build()
{
    kit::TRefListSetup setup;
    setup.ObjectName = "SprFormV";
    setup.Title = QStringLiteral("Справочники каталога видеокассет");
    setup.Section = QStringLiteral("VideoSpr");
    setup.LanguageFile = LanguageFile();
    setup.MinimumSize = {640, 430};
    setup.Size = {1000, 600};
    setup.Maximizable = true;
    // The list of a page: the rows counted and found in (its first column), and where a typed
    // name goes; the "other" page adds nothing.
    const QStringList captions{QStringLiteral("1. Люди"), QStringLiteral("2. Кинокомпании"), QStringLiteral("3. Жанры"),
                               QStringLiteral("4. Серии"), QStringLiteral("5. Адресаты/Состояния"), QStringLiteral("6. Издатели"),
                               QStringLiteral("7. Специальности"), QStringLiteral("8. Типы кассет"), QStringLiteral("9. Прочее")};
    // There are eight targets for nine captions. Page i adds typed names into field
    // targets[i].second of table targets[i].first, and the ninth page gets none because of the i <
    // 8 test below.
    const std::pair<TTable *TVDM::*, const char *> targets[] = {
        {&TVDM::tblPeople, "Name"},   {&TVDM::tblComCreator, "Name"}, {&TVDM::tblGenres, "Genre"}, {&TVDM::tblSeries, "SerieName"},
        {&TVDM::tblStates, "State"},  {&TVDM::tblComPublish, "Name"}, {&TVDM::tblSpec, "Specialty"}, {&TVDM::tblTypes, "Type"}};
    static const char *const pageNames[] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5",
                                            "TabSheet6", "TabSheet7", "TabSheet8", "TabSheet9"};
    for (int i = 0; i < 9; ++i) {
        // i is captured by value, so each page's lambda keeps its own index.
        kit::TRefListPage page = kit::GridPage(pageNames[i], captions[i], [this, i] { return PageList(i); });
        if (i < 8)
            kit::AddsInto(page, tableOf(targets[i].first), QLatin1String(targets[i].second));
        setup.Pages << page;
    }
    setup.Bar = {kit::TRefListBarItem::CountCaption, kit::TRefListBarItem::Count, kit::TRefListBarItem::NameBox,
                 kit::TRefListBarItem::Add, kit::TRefListBarItem::Exit};
    setup.CountCaptionName = "lblRecords";
    setup.EscapeCloses = true;
    setup.DropsInsertedRow = false;
    // A company asks its own question (its films go with it); a parameter's offered values and
    // cassette values go with it.
    setup.Cascades = {{tableOf(&TVDM::tblComCreator), [] { return G().VDM->DeleteCompany(); }, true},
                      {tableOf(&TVDM::tblParams), [] { return G().VDM->DeleteParam(); }, false}};
    // A state still given to cassettes stays, as in every catalogue.
    setup.InUse = {kit::UsedBy(tableOf(&TVDM::tblStates), [] { return G().VDM->Sess_video; }, QStringLiteral("ID"),
                               QStringLiteral("Cassette"), QStringLiteral("StateID"), QStringLiteral("VStateUsed"))};
    // Deletions are announced through the data module's RowsDeleted.
    setup.RowsDeleted = [] { G().VDM->RowsDeleted.Announce(); };
    // pageShown keeps the data module's companies-page flag in step with the visible page.
    setup.PageChanged = [this] { pageShown(); };
    // A person's notes or picture and a company's data typed into their boxes are kept on close.
    setup.PostedOnClose = [] {
        TVDM *dm = G().VDM;
        // Without a data module there is nothing to post.
        return dm ? QList<TDataSet *>{dm->tblPeople, dm->tblComCreator} : QList<TDataSet *>();
    };
    setup.PlacementKey = QStringLiteral("VSpr");
    Frame = new kit::TRefListFrame(this, std::move(setup));
    // The frame creates these widgets; the form keeps its own pointers so that the handlers below
    // reach them directly.
    Language = Frame->Language;
    PageControl1 = Frame->PageControl;
    Pages = Frame->Pages;
    dbStat = Frame->Count;
    eName = Frame->NameBox;
    cmdAdd = Frame->AddButton;
    cmdExit = Frame->ExitButton;

    // The queries come before the pages. The people page's films grid uses dsPeopleFilm and the
    // companies page's films grid uses dsTMP, and both are created in buildQueries.
    buildQueries();
    buildPeoplePage();
    buildCompaniesPage();
    TVDM *dm = G().VDM;
    DBGrid3 = single(2, "DBGrid3", dm->dsGenres);
    DBGridEh2 = single(3, "DBGridEh2", dm->dsSeries);
    DBGrid6 = single(4, "DBGrid6", dm->dsStates);
    // The states grid gets a color column bound to the states table.
    Frame->ColorColumn(*DBGrid6, tableOf(&TVDM::tblStates));
    DBGrid4 = single(5, "DBGrid4", dm->dsPublisher);
    DBGrid5 = single(6, "DBGrid5", dm->dsSpec);
    buildTypesPage();
    buildOtherPage();
}

TDBGrid *TSprFormV::single(int page, const char *name, TDataSource *source)
{
    // Each single page gets a QHBoxLayout holding one stretched grid. buildTypesPage relies on
    // this layout when it adds its group box.
    TDBGrid *g = Frame->ListGrid(Pages[page], name, source);
    auto *h = new QHBoxLayout(Pages[page]);
    h->addWidget(g, 1);
    return g;
}

void TSprFormV::buildQueries()
{
    TVDM *dm = G().VDM;
    TMPQuery = kit::NewListQuery(dm->Sess_video, this, "TMPQuery", CompanyFilmsLines());
    kit::AddQueryField(*TMPQuery, "Name", ftString, 80, true, 28, QStringLiteral("Название"));
    kit::AddQueryField(*TMPQuery, "OriginalName", ftString, 80, true, 20, QStringLiteral("Название (оригинал)"));
    kit::AddQueryField(*TMPQuery, "Year", ftInteger, 0, true, 0, QStringLiteral("Год"));
    kit::AddQueryField(*TMPQuery, "FilmLength", ftString, 10, true, 0, QString());
    kit::AddQueryField(*TMPQuery, "ID", ftInteger, 0, false, 0, QString());
    kit::AddQueryField(*TMPQuery, "FilmID", ftInteger, 0, false, 0, QString());
    kit::AddQueryField(*TMPQuery, "CompanyID", ftInteger, 0, false, 0, QString());
    kit::AddQueryField(*TMPQuery, "Name_1", ftString, 50, false, 0, QString());
    TMPQuery->Filter = QStringLiteral("companyID = -1");
    TMPQuery->Filtered = true;
    // Both scrolling and opening update the Edit and Delete buttons, so a company without films
    // leaves them disabled.
    TMPQuery->AfterScroll = [this](TDataSet &) { TMPQueryAfterScroll(); };
    TMPQuery->AfterOpen = [this](TDataSet &) { TMPQueryAfterScroll(); };
    dsTMP = new TDataSource(this);
    dsTMP->setObjectName(QStringLiteral("dsTMP"));
    dsTMP->SetDataSet(TMPQuery);

    qPeopleFilm = kit::NewListQuery(dm->Sess_video, this, "qPeopleFilm", PersonFilmsLines());
    kit::AddQueryField(*qPeopleFilm, "Name", ftString, 80, true, 28, QStringLiteral("Название"));
    kit::AddQueryField(*qPeopleFilm, "OriginalName", ftString, 80, true, 20, QStringLiteral("Название (оригинал)"));
    kit::AddQueryField(*qPeopleFilm, "Year", ftInteger, 0, true, 0, QStringLiteral("Год"));
    kit::AddQueryField(*qPeopleFilm, "FilmLength", ftString, 10, true, 0, QString());
    kit::AddQueryField(*qPeopleFilm, "ID", ftInteger, 0, false, 0, QString());
    qPeopleFilm->SetDataSource(dm->dsPeople);
    dsPeopleFilm = new TDataSource(this);
    dsPeopleFilm->setObjectName(QStringLiteral("dsPeopleFilm"));
    dsPeopleFilm->SetDataSet(qPeopleFilm);
    // Registers the query with the data module; the destructor removes the registration.
    dm->CompanyFilms = TMPQuery;
    // lblCnt is checked because it is created later, in buildCompaniesPage. The callback also
    // updates the Edit and Delete buttons.
    dm->OnCompanyFilmsCount = [this](int n) {
        if (lblCnt)
            lblCnt->setText(QString::number(n));
        TMPQueryAfterScroll();
    };
}

void TSprFormV::buildPeoplePage()
{
    TVDM *dm = G().VDM;
    QWidget *page = Pages[0];
    auto *h = new QHBoxLayout(page);
    DBGrid1 = Frame->ListGrid(page, "DBGrid1", dm->dsPeople);
    // The list takes two parts of the width, and the picture, note and films column take three.
    h->addWidget(DBGrid1, 2);
    auto *v = new QVBoxLayout();
    auto *top = new QHBoxLayout();
    // Shows the current person's Image field, sized 120 by 150.
    DBJPEGImage1 = kit::NewListPicture(page, "DBJPEGImage1", dm->dsPeople, QStringLiteral("Image"), {120, 150});
    top->addWidget(DBJPEGImage1);
    // The load, clear and view buttons call BitBtn1Click, BitBtn2Click and BitBtn3Click.
    const kit::TPictureButtons picture = kit::AddPictureButtons(
        page, top, {"BitBtn1", "BitBtn2", "BitBtn3"}, [this] { BitBtn1Click(); }, [this] { BitBtn2Click(); },
        [this] { BitBtn3Click(); });
    BitBtn1 = picture.Load, BitBtn2 = picture.Clear, BitBtn3 = picture.View;
    DBMemo1 = new platform::widgets::TDBMemo(page);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->SetDataSource(dm->dsPeople);
    DBMemo1->SetDataField(QStringLiteral("Note"));
    top->addWidget(DBMemo1, 1);
    v->addLayout(top);
    // Lists the films of the current person from qPeopleFilm.
    DBGridEh1 = Frame->ListGrid(page, "DBGridEh1", dsPeopleFilm, false);
    v->addWidget(DBGridEh1, 1);
    h->addLayout(v, 3);
}

void TSprFormV::buildCompaniesPage()
{
    TVDM *dm = G().VDM;
    QWidget *page = Pages[1];
    auto label = [page](const char *name, const QString &text) {
        auto *l = new QLabel(text, page);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto *h = new QHBoxLayout(page);
    auto *left = new QVBoxLayout();
    DBGrid2 = Frame->ListGrid(page, "DBGrid2", dm->dsCreator);
    left->addWidget(DBGrid2, 1);
    auto *c = new QHBoxLayout();
    c->addWidget(label("lblCountry", QStringLiteral("Страна")));
    DBLookupComboboxEh1 = new platform::widgets::TDBLookupComboBox(page);
    DBLookupComboboxEh1->setObjectName(QStringLiteral("DBLookupComboboxEh1"));
    // The country box lists countries by Name and stores the chosen ID in the company's CountryID.
    DBLookupComboboxEh1->SetListSource(dm->dsCountry);
    DBLookupComboboxEh1->SetListFields(QStringLiteral("ID"), QStringLiteral("Name"));
    DBLookupComboboxEh1->SetDataSource(dm->dsCreator);
    DBLookupComboboxEh1->SetDataField(QStringLiteral("CountryID"));
    // The AddSprQuery setting is read at each not-in-list event, so a changed setting applies at
    // once.
    DBLookupComboboxEh1->OnNotInList = kit::AddToListBox([] { return G().Settings.AddSprQuery; }, Language);
    c->addWidget(DBLookupComboboxEh1, 1);
    left->addLayout(c);
    h->addLayout(left, 2);
    auto *right = new QVBoxLayout();
    DBGrid8 = Frame->ListGrid(page, "DBGrid8", dsTMP, false);
    // Double-clicking a film edits it, like the Edit button.
    DBGrid8->OnDblClick = [this](TDBGrid &) { guarded([&] { cmdEditClick(); }); };
    right->addWidget(DBGrid8, 1);
    auto *b = new QHBoxLayout();
    b->addWidget(label("lblFilms", QStringLiteral("Фильмов")));
    // Filled by the data module's count callback set in buildQueries.
    lblCnt = label("lblCnt", QStringLiteral("0"));
    b->addWidget(lblCnt);
    b->addStretch();
    const kit::TRowButtons films = kit::AddRowButtons(page, b, {"cmdNew", "cmdEdit", "cmdDel"}, [this] { cmdNewClick(); },
                                                      [this] { cmdEditClick(); }, [this] { cmdDelClick(); });
    cmdNew = films.New, cmdEdit = films.Edit, cmdDel = films.Delete;
    right->addLayout(b);
    h->addLayout(right, 3);
}

void TSprFormV::buildTypesPage()
{
    TVDM *dm = G().VDM;
    DBGrid7 = single(7, "DBGrid7", dm->dsTypes);
    // single installed a QHBoxLayout on the types page, so the cast holds, and the group box goes
    // beside the grid.
    auto *h = static_cast<QHBoxLayout *>(Pages[7]->layout());
    auto check = [&](const char *name, const QString &text, const QString &field, QWidget *parent) {
        auto *c = new platform::widgets::TDBCheckBox(parent);
        c->setObjectName(QLatin1String(name));
        c->setText(text);
        c->SetDataSource(dm->dsTypes);
        c->SetDataField(field);
        return c;
    };
    auto *g = new QGroupBox(QStringLiteral("Отображать поля1"), Pages[7]);
    g->setObjectName(QStringLiteral("grpFields"));
    auto *v = new QVBoxLayout(g);
    // Each check box edits a Show field of the current cassette type through dsTypes.
    chkLabel = check("chkLabel", QStringLiteral("Метка1"), QStringLiteral("ShowLabel"), g);
    chkSpeed = check("chkSpeed", QStringLiteral("Скорость1"), QStringLiteral("ShowSpeed"), g);
    v->addWidget(chkLabel);
    v->addWidget(chkSpeed);
    auto *tabs = new QGroupBox(QStringLiteral(" Закладки 1"), g);
    tabs->setObjectName(QStringLiteral("grpTabs"));
    auto *tv = new QVBoxLayout(tabs);
    chkMainTab = check("chkMainTab", QStringLiteral("Общие1"), QStringLiteral("ShowMainT"), tabs);
    chkDigitalTab = check("chkDigitalTab", QStringLiteral("Digital1"), QStringLiteral("ShowDigiT"), tabs);
    chkNoteTab = check("chkNoteTab", QStringLiteral("Примечания1"), QStringLiteral("ShowNoteT"), tabs);
    for (auto *c : {chkMainTab, chkDigitalTab, chkNoteTab})
        tv->addWidget(c);
    v->addWidget(tabs);
    v->addStretch();
    h->addWidget(g);
}

void TSprFormV::buildOtherPage()
{
    // Places, positions, parameters and their values.
    TVDM *dm = G().VDM;
    QWidget *page = Pages[8];
    auto label = [page](const char *name, const QString &text) {
        auto *l = new QLabel(text, page);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // Two rows: the captions on top each span two columns, with places and positions under the
    // first caption and parameters and their values under the second.
    auto *g = new QGridLayout(page);
    g->addWidget(label("lblPlaces", QStringLiteral("Местоположения")), 0, 0, 1, 2);
    g->addWidget(label("lblParams", QStringLiteral("Дополнительные параметры")), 0, 2, 1, 2);
    DBGrid9 = Frame->ListGrid(page, "DBGrid9", dm->dsVPlace);
    DBGrid10 = Frame->ListGrid(page, "DBGrid10", dm->dsVPos);
    DBGrid11 = Frame->ListGrid(page, "DBGrid11", dm->dsParams);
    DBGrid12 = Frame->ListGrid(page, "DBGrid12", dm->dsParamValue);
    g->addWidget(DBGrid9, 1, 0);
    g->addWidget(DBGrid10, 1, 1);
    g->addWidget(DBGrid11, 1, 2);
    g->addWidget(DBGrid12, 1, 3);
}

void TSprFormV::showEvent(QShowEvent *e)
{
    // The base handler runs first. The frame's page change then runs on every show, so the frame
    // and the companies flag match the visible page.
    QDialog::showEvent(e);
    guarded([&] { PageControl1Change(); });
}

void TSprFormV::refreshStat() { Frame->RefreshCount(); }

void TSprFormV::PageControl1Change() { Frame->PageChange(); }

void TSprFormV::pageShown()
{
    TVDM *dm = G().VDM;
    // Index 1 is the companies page. Entering it sets the flag and re-runs the company table's
    // after-scroll handler for the current company.
    if (PageControl1->currentIndex() == 1) {
        dm->CompaniesPageActive = true;
        dm->tblComCreatorAfterScroll();
    } else {
        dm->CompaniesPageActive = false;
    }
}

void TSprFormV::eNameChange() { Frame->NameChanged(); }

void TSprFormV::cmdAddClick() { Frame->Add(); }

void TSprFormV::cmdExitClick() { close(); }

// Forwards to the grid's own key handler when one is set, and returns false when there is none.
bool TSprFormV::DBGridKeyDown(TDBGrid *grid, QKeyEvent *e) { return grid->OnKeyDown && grid->OnKeyDown(*grid, e); }

void TSprFormV::TMPQueryAfterScroll()
{
    // Edit and Delete need a current film.
    const bool rows = TMPQuery->Active() && !TMPQuery->IsEmpty();
    cmdEdit->setEnabled(rows);
    cmdDel->setEnabled(rows);
}

void TSprFormV::reopenFilms(const QVariant &locateId)
{
    // After the films are reread, the company table's after-scroll handler runs again for the
    // current company, before the locate.
    TMPQuery->Close();
    TMPQuery->Open();
    G().VDM->tblComCreatorAfterScroll();
    if (!locateId.isNull())
        TMPQuery->Locate(QStringLiteral("ID"), locateId);
    TMPQueryAfterScroll();
}

void TSprFormV::cmdNewClick()
{
    TReelGlobals &g = G();
    // Film-only mode disables Select in TNewUnitForm, so the dialog only creates companies and
    // films. The flag is also cleared when exec throws.
    g.FilmOnlyMode = true;
    try {
        TNewUnitForm adder(this);
        adder.exec();
    } catch (...) {
        g.FilmOnlyMode = false;
        throw;
    }
    g.FilmOnlyMode = false;
    reopenFilms();
}

void TSprFormV::cmdEditClick()
{
    if (!TMPQuery->Active() || TMPQuery->IsEmpty())
        return;
    TReelGlobals &g = G();
    TVDM *dm = g.VDM;
    g.FilmOnlyMode = true;
    // The film table follows the chosen film of this list while its editor is open.
    dm->tblFilms->SetMasterSource(dsTMP);
    dm->tblFilms->MasterFields = QStringLiteral("FilmID");
    // The edited film's ID is kept in the globals before the editor opens; afterwards, reopenFilms
    // locates it.
    g.EditFilmID = TMPQuery->FieldValue(QStringLiteral("ID")).toLongLong();
    // restore puts the film table back under dsCrFilms and the company link table under dsFilms,
    // and leaves film-only mode. It runs on the normal path and before a rethrow.
    auto restore = [&] {
        dm->tblFilms->SetMasterSource(dm->dsCrFilms);
        dm->tblFilms->MasterFields = QStringLiteral("FilmID");
        dm->tblCrCreator->SetMasterSource(dm->dsFilms);
        dm->tblCrCreator->MasterFields = QStringLiteral("ID");
        g.FilmOnlyMode = false;
    };
    try {
        TEdFilmForm editor(this);
        editor.exec();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    reopenFilms(g.EditFilmID);
}

void TSprFormV::cmdDelClick()
{
    if (!TMPQuery->Active() || TMPQuery->IsEmpty())
        return;
    // The question puts the film's name in single quotes between two language texts.
    const QString text = Language->GetMessageText(QStringLiteral("VDEL4")) + QStringLiteral(" '")
                         + TMPQuery->FieldValue(QStringLiteral("Name")).toString() + QStringLiteral("' ")
                         + Language->GetMessageText(QStringLiteral("VMAddFilm"));
    // message returns the pressed buttons as flags; any answer without BtnOk cancels.
    if (!(platform::ui().message(this, text, platform::MsgIcon::Warning, platform::BtnOk | platform::BtnCancel,
                                 Language->GetMessageText(QStringLiteral("VFDel2")))
          & platform::BtnOk))
        return;
    TVDM *dm = G().VDM;
    dm->DeleteFilm(TMPQuery->FieldValue(QStringLiteral("ID")).toLongLong());
    // The contents query is reopened only if it is open, so the cassette's contents drop the
    // deleted film.
    if (dm->ContQuery->Active()) {
        dm->ContQuery->Close();
        dm->ContQuery->Open();
    }
    reopenFilms();
    // The deletion is announced last, after this window's lists are reread.
    dm->RowsDeleted.Announce();
}

void TSprFormV::DBGrid6CellClick()
{
    // Passes a click in the states grid to the frame's color handling for the clicked cell.
    Frame->ColorCellClicked(*DBGrid6, *G().VDM->tblStates, DBGrid6->currentIndex());
}

void TSprFormV::BitBtn1Click()
{
    kit::LoadPictureFile(this, *DBJPEGImage1, Language->GetMessageText(QStringLiteral("JPGFilter")));
}

// Clears the Image field of the current person.
void TSprFormV::BitBtn2Click() { kit::ClearPicture(*G().VDM->tblPeople, QStringLiteral("Image")); }

void TSprFormV::BitBtn3Click()
{
    // Shows the people source's picture in Preview on a panel, keeping its position.
    kit::TfrmPreview::ShowPicture(Preview, kit::TPreviewOption::OnPanel | kit::TPreviewOption::KeepsPosition, this,
                                  G().VDM->dsPeople);
}

void TSprFormV::closeEvent(QCloseEvent *e)
{
    // The preview closes with the window, and the companies page counts as inactive once the
    // window closes.
    kit::TfrmPreview::CloseWith(Preview, this);
    G().VDM->CompaniesPageActive = false;
    QDialog::closeEvent(e);
}

} // namespace reel
