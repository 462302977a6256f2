/*
 * The reference-lists window: a kit::TRefListFrame with one page per list (authors, publishers,
 * genres, series, literary series, types, states, translators, other values, editions, contests),
 * configured here with the targets for added names, cascades and delete checks. The window adds
 * datasets of its own: TMPQuery for the current author's works, QSeries for a literary series and
 * every series below it, and tblAuthorImage for the author's photos. Activation binds the history
 * table and the preview, and deactivation unbinds them. Work editors run with G().FromLists set,
 * and G().BDM->AuthorsPageActive tracks the authors page for the dialogs opened from here.
 */
#include "books/USpr.h"

#include "books/AuthorMerge.h"
#include "books/BookReports.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "books/SprLogic.h"
#include "books/UEditPos.h"
#include "books/UNewUnit.h"
#include "books/UUniSpr.h"
#include "kit/editors/EditRules.h"
#include "kit/controls/Guard.h"
#include "kit/controls/colorbtn.h"
#include "kit/controls/Language.h"
#include "kit/reflists/RefListFrame.h"
#include "kit/editors/PostEdits.h"
#include "kit/reflists/RefListParts.h"
#include "kit/notes/NoteEditor.h"
#include "kit/notes/UNote.h"
#include "kit/notes/UPreview.h"
#include "platform/core/Help.h"
#include "platform/core/RegularFile.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/db/Db.h"
#include "platform/report/Report.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"
#include "platform/widgets/DBImageFile.h"
#include "trees/DBTreeView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace leaf {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

// Sets a widget's object name and returns the widget, so it can be created, named and stored in
// one expression.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

using kit::PostIfEditing;

// The edition lists of the last page, in the order of the chooser's entries.
const char *const kEditionSources[] = {"dsLanguages", "dsFormats", "dsBinding", "dsCondition", "dsPubPlace", "dsPubOrg"};

// The index follows the order of kEditionSources and of the chooser's entries. Any index outside
// 0..5, such as -1 for a chooser with no current entry, gives null.
TDataSource *editionSource(int index)
{
    TBDM *dm = G().BDM;
    TDataSource *const sources[] = {dm->dsLanguages, dm->dsFormats, dm->dsBinding,
                                    dm->dsCondition, dm->dsPubPlace, dm->dsPubOrg};
    return index >= 0 && index < 6 ? sources[index] : nullptr;
}

} // namespace

// Returns kit::Guarded's result; the constructor reads false as a failed step.
template <class F> bool TfrmSpr::guarded(F &&f) { return kit::Guarded(this, std::forward<F>(f)); }

QString TfrmSpr::Msg(const QString &id) const { return Language->GetMessageText(id); }

// buildDatasets must come before build, because the grids and the photo widget are bound to dsTMP,
// dsQSeries and dsAuthorImage. The window is centred on its screen first, and the stored placement
// is restored at the first Show.
TfrmSpr::TfrmSpr(QWidget *owner) : QDialog(owner)
{
    buildDatasets();
    build();
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    Frame->Translate(UserFont(font()));
    platform::setHelpContext(this, 2020);
    platform::setHelpContext(TabSheets[pgAuthors], 2030);
    platform::setHelpContext(TabSheets[pgStates], 2040);
    platform::setHelpContext(TabSheets[pgOther], 2050);
    resize(900, 620);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    platform::preparePlacement(this, QStringLiteral("BookSpr"));
    guarded([&] { TMPQuery->Open(); });
    {
        // The page is set up once, below: a failure there is shown once.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(pgAuthors);
    }
    // The chooser is already at entry 0 here, so setting it emits no change; the edition grid is
    // therefore bound by the direct call that follows.
    cbPubSpr->setCurrentIndex(0);
    cbPubSprChange();
    // If setting up the first page fails, m_failureShown is set, so the first activation closes
    // the window instead of trying again and showing a second message.
    m_failureShown = !guarded([&] { PageControl1Change(); });
    LoadSerieColumns();
    // The short language code is narrower than its column title.
    if (TField *f = G().BDM->tblLanguages->FindField(QStringLiteral("ShortName")))
        f->DisplayWidth = std::max(f->DisplayWidth(), 12);
    // Raised for the window's lifetime; the destructor lowers it again.
    G().SprFormCreated = true;
}

// Undoes everything this window hooked into the data module, which lives longer than the window.
// G().SprForm is cleared only if it still points here.
TfrmSpr::~TfrmSpr()
{
    if (TBDM *dm = G().BDM) {
        dm->AuthorsPageActive = false;
        dm->tblHistory->SetMasterSource(nullptr);
        // The data module outlives this window: nothing of it may call back here.
        dm->dsAuthorURL->OnDataChange = nullptr;
    }
    if (G().SprForm == this)
        G().SprForm = nullptr;
    delete m_preview;
    // The grids and trees let go of the datasets before those go.
    for (TDBGrid *g : findChildren<TDBGrid *>())
        g->SetDataSource(nullptr);
    for (trees::TDBTreeView *t : findChildren<trees::TDBTreeView *>())
        t->SetDataSource(nullptr);
    // Deleted after the grids and trees have let go of them. Deleting a child removes it from this
    // window's children, so the child teardown of QObject does not delete it a second time.
    delete tblAuthorImage;
    delete TMPQuery;
    delete QSeries;
    G().SprFormCreated = false;
}

void TfrmSpr::buildDatasets()
{
    TBDM *dm = G().BDM;
    // The works of the current author (its ID comes from the authors' data source).
    TMPQuery = kit::NewListQuery(dm->Sess_book, this, "TMPQuery", AuthorWorksLines());
    TMPQuery->FilterOptions = foCaseInsensitive;
    // Adds a result field named after its dataset and field; a width of 0 keeps the field's
    // default display width.
    auto field = [](TDataSet *ds, const QString &name, TFieldType t, int size, bool visible, int width = 0) {
        TField *f = ds->AddField(name, t, size);
        f->setObjectName(ds->objectName() + name);
        f->Visible = visible;
        if (width)
            f->DisplayWidth = width;
        return f;
    };
    field(TMPQuery, QStringLiteral("ID"), ftInteger, 0, false);
    field(TMPQuery, QStringLiteral("Name"), ftString, 170, true, 30);
    field(TMPQuery, QStringLiteral("OriginName"), ftString, 170, true, 30);
    field(TMPQuery, QStringLiteral("TypeID"), ftInteger, 0, false);
    field(TMPQuery, QStringLiteral("Year"), ftString, 20, true, 8);
    field(TMPQuery, QStringLiteral("AuthorID"), ftInteger, 0, false);
    field(TMPQuery, QStringLiteral("LiterarySerie"), ftInteger, 0, false);
    field(TMPQuery, QStringLiteral("SeriePos"), ftInteger, 0, false);
    field(TMPQuery, QStringLiteral("SeriesName"), ftString, 50, false);
    field(TMPQuery, QStringLiteral("sParentName"), ftString, 50, false);
    field(TMPQuery, QStringLiteral("FSerie"), ftString, 100, false);
    {
        // Resolves TypeID through tblTypes (ID to TypeName) for display.
        TField *f = TMPQuery->AddLookupField(QStringLiteral("TypeName"), ftString, 30, QStringLiteral("TypeID"), dm->tblTypes,
                                             QStringLiteral("ID"), QStringLiteral("TypeName"));
        f->setObjectName(QStringLiteral("TMPQueryTypeName"));
        f->DisplayWidth = 20;
    }
    TMPQuery->SetDataSource(dm->dsAuthor);
    // Each time the query opens, the works count and the edit/delete buttons are brought up to
    // date.
    TMPQuery->AfterOpen = [this](TDataSet &) { RefreshWorks(); };
    dsTMP = named(new TDataSource(this), "dsTMP");
    dsTMP->SetDataSet(TMPQuery);

    // The works of a literary series and of every series below it, at any depth.
    QSeries = kit::NewListQuery(dm->Sess_book, this, "QSeries", SeriesWorksLines());
    field(QSeries, QStringLiteral("ID"), ftInteger, 0, false);
    field(QSeries, QStringLiteral("LiterarySerie"), ftInteger, 0, false);
    field(QSeries, QStringLiteral("AuthorID"), ftInteger, 0, false);
    field(QSeries, QStringLiteral("TypeID"), ftInteger, 0, false);
    // The series query reads its series through an ID parameter, which treeLSerieTreeClick sets
    // before opening it.
    field(QSeries, QStringLiteral("SeriePos"), ftInteger, 0, true, 5);
    field(QSeries, QStringLiteral("Name"), ftString, 170, true, 30);
    field(QSeries, QStringLiteral("OriginName"), ftString, 170, true, 30);
    field(QSeries, QStringLiteral("Year"), ftString, 20, true, 8);
    {
        TField *t = QSeries->AddLookupField(QStringLiteral("Type"), ftString, 30, QStringLiteral("TypeID"), dm->tblTypes,
                                            QStringLiteral("ID"), QStringLiteral("TypeName"));
        t->setObjectName(QStringLiteral("QSeriesType"));
        t->Visible = false;
        // Shows the series each work belongs to; treeLSerieTreeClick makes it visible only when
        // series below the chosen one exist.
        TField *s = QSeries->AddLookupField(QStringLiteral("SerieName"), ftString, 50, QStringLiteral("LiterarySerie"),
                                            dm->tblLSeries, QStringLiteral("ID"), QStringLiteral("SeriesName"));
        s->setObjectName(QStringLiteral("QSeriesSerieName"));
        s->DisplayWidth = 20;
    }
    dsQSeries = named(new TDataSource(this), "dsQSeries");
    dsQSeries->SetDataSet(QSeries);

    // The author's photos: AUTHIMG.DB, linked on its AuthorID index to the current author's ID.
    // NPP numbers the photos within one author.
    tblAuthorImage = new TTable(dm->Sess_book, this);
    tblAuthorImage->setObjectName(QStringLiteral("tblAuthorImage"));
    tblAuthorImage->TableName = QStringLiteral("AUTHIMG.DB");
    tblAuthorImage->IndexFieldNames = QStringLiteral("AuthorID");
    tblAuthorImage->SetMasterSource(dm->dsAuthor);
    tblAuthorImage->MasterFields = QStringLiteral("ID");
    field(tblAuthorImage, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblAuthorImage, QStringLiteral("AuthorID"), ftInteger, 0, false);
    field(tblAuthorImage, QStringLiteral("NPP"), ftInteger, 0, true, 5)->DisplayLabel = QStringLiteral("#");
    field(tblAuthorImage, QStringLiteral("Image"), ftGraphic, 0, false);
    field(tblAuthorImage, QStringLiteral("Description"), ftString, 100, true, 40);
    // The photo counter and buttons follow every move and every open of the table.
    tblAuthorImage->AfterScroll = [this](TDataSet &) { updatePhotoButtons(); };
    tblAuthorImage->AfterOpen = [this](TDataSet &) { updatePhotoButtons(); };
    dsAuthorImage = named(new TDataSource(this), "dsAuthorImage");
    dsAuthorImage->SetDataSet(tblAuthorImage);
}

TDBGrid *TfrmSpr::listGrid(const char *name, TDataSource *source, QWidget *parent)
{
    return Frame->ListGrid(parent, name, source);
}

namespace {

// Returns a callable that reads the table from G().BDM each time it runs, not when the setup is
// built.
std::function<TDataSet *()> tableOf(TTable *TBDM::*member)
{
    return [member]() -> TDataSet * { return G().BDM->*member; };
}

} // namespace

void TfrmSpr::build()
{
    kit::TRefListSetup setup;
    setup.ObjectName = "SprFormB";
    setup.Section = QStringLiteral("BookSpr");
    setup.LanguageFile = LanguageFile();
    // The list of a page: the rows counted and found in (its first column), and where a typed
    // name goes; the trees have no list, the grids of the other pages add their own rows.
    static const char *const sheetNames[] = {"tsAuthors", "tsPublishers", "tsGenres", "tsSeries", "tsLSeries", "tsTypes",
                                             "tsStates", "tsTrans", "tsOther", "tsEditions", "tsContests"};
    // Indexed by page number: the loop reads targets[i] for every page up to pgTrans, so these
    // entries must stay in the order of sheetNames.
    const std::pair<TTable *TBDM::*, const char *> targets[] = {
        {&TBDM::tblAuthor, "ShortName"},    {&TBDM::tblPublisher, "Name"}, {&TBDM::tblGenre, "Name"},
        {&TBDM::tblSeries, "SeriesName"},   {&TBDM::tblLSeries, "SeriesName"}, {&TBDM::tblTypes, "TypeName"},
        {&TBDM::tblState, "Name"},          {&TBDM::tblTrans, "Name"}};
    for (int i = 0; i < kPageCount; ++i) {
        kit::TRefListPage page = kit::GridPage(sheetNames[i], QString(), [this, i] { return PageGrid(i); });
        if (i <= pgTrans)
            kit::AddsInto(page, tableOf(targets[i].first), QLatin1String(targets[i].second));
        else if (i == pgEditions)
            kit::AddsInto(page, [this] { return DBGridEh2->DataSet(); }, QStringLiteral("Name"));
        setup.Pages << page;
    }
    setup.Bar = {kit::TRefListBarItem::NameBox, kit::TRefListBarItem::Add, kit::TRefListBarItem::Count,
                 kit::TRefListBarItem::Exit};
    setup.CountText = QStringLiteral("??");
    setup.CountWithoutRows = QStringLiteral("??");
    setup.AddText = setup.ExitText = QString();
    setup.ButtonTips = false;
    setup.ExitActivates = true;
    setup.SamePageRunsAgain = false;
    setup.FindInMemory = false;
    // The question names the row by the display text of the grid's first column, or by an empty
    // name when the grid has no columns.
    setup.AskDelete = [this](QWidget *, TDBGrid &grid) {
        TField *shown = grid.ColumnCount() > 0 ? grid.ColumnField(0) : nullptr;
        return confirmDelete(shown ? shown->DisplayText() : QString());
    };
    // The author and the parameter carry their dependent rows away (the author asks itself).
    setup.Cascades = {{tableOf(&TBDM::tblAuthor), [] { return G().BDM->DeleteAuthor(); }, true},
                      {tableOf(&TBDM::tblParams), [] { return G().BDM->DeleteParam(); }, false}};
    // A state still given to books stays: the list shows only books in a state it knows.
    setup.InUse = {kit::UsedBy(tableOf(&TBDM::tblState), [] { return G().BDM->Sess_book; }, QStringLiteral("ID"),
                               QStringLiteral("Books"), QStringLiteral("StateID"), QStringLiteral("BStateUsed"))};
    // After the frame deletes rows, the data module announces it to whoever listens.
    setup.RowsDeleted = [] { G().BDM->RowsDeleted.Announce(); };
    setup.OwnKeys = [this](int key) { return workKey(key); };
    setup.PageChanged = [this] { pageShown(); };
    // An author's data, a literary series or a state typed into their boxes is kept on close.
    setup.PostedOnClose = [] {
        TBDM *dm = G().BDM;
        return dm ? QList<TDataSet *>{dm->tblAuthor, dm->tblLSeries, dm->tblState} : QList<TDataSet *>();
    };
    // The frame builds the tab pages and the bar; the aliases below keep the old member names
    // pointing at its widgets.
    Frame = new kit::TRefListFrame(this, std::move(setup));
    Language = Frame->Language;
    PageControl1 = Frame->PageControl;
    for (int i = 0; i < kPageCount; ++i)
        TabSheets[i] = Frame->Pages[i];
    eName = Frame->NameBox;
    cmdAdd = Frame->AddButton;
    dbStat = Frame->Count;
    cmdExit = Frame->ExitButton;
    Frame->Root->setContentsMargins(4, 4, 4, 4);
    dbStat->setMinimumWidth(60);
    dbStat->setAlignment(Qt::AlignCenter);
    dbStat->setFrameShape(QFrame::StyledPanel);

    TBDM *dm = G().BDM;
    // Moves one widget into a page and makes it fill the page.
    auto single = [&](int page, QWidget *content) {
        auto *l = new QVBoxLayout(TabSheets[page]);
        l->setContentsMargins(2, 2, 2, 2);
        content->setParent(TabSheets[page]);
        l->addWidget(content);
    };
    buildAuthorsPage();
    DBGrid2 = listGrid("DBGrid2", dm->dsPublisher, TabSheets[pgPublishers]);
    single(pgPublishers, DBGrid2);
    GenreTree = named(new trees::TDBTreeView(TabSheets[pgGenres]), "GenreTree");
    single(pgGenres, GenreTree);
    DBGrid4 = listGrid("DBGrid4", dm->dsSeries, TabSheets[pgSeries]);
    single(pgSeries, DBGrid4);
    buildLSeriesPage();
    DBGrid5 = listGrid("DBGrid5", dm->dsTypes, TabSheets[pgTypes]);
    single(pgTypes, DBGrid5);
    buildStatesPage();
    DBGrid10 = listGrid("DBGrid10", dm->dsTrans, TabSheets[pgTrans]);
    single(pgTrans, DBGrid10);
    buildOtherPage();
    buildEditionsPage();
    {
        // The contests page shows contests and nominations side by side, at equal widths.
        auto *l = new QHBoxLayout(TabSheets[pgContests]);
        l->setContentsMargins(2, 2, 2, 2);
        DBGridEh4 = listGrid("DBGridEh4", dm->dsContest, TabSheets[pgContests]);
        DBGridEh5 = listGrid("DBGridEh5", dm->dsNomination, TabSheets[pgContests]);
        l->addWidget(DBGridEh4, 1);
        l->addWidget(DBGridEh5, 1);
    }
    // Runs last, because both trees are created by the page builders above.
    buildTrees();
}

void TfrmSpr::buildEditionsPage()
{
    QWidget *w = TabSheets[pgEditions];
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(2, 2, 2, 2);
    cbPubSpr = named(new QComboBox(w), "cbPubSpr");
    // Each entry holds the same key as its text and its data.
    for (const char *key : kEditionSources)
        cbPubSpr->addItem(QLatin1String(key), QLatin1String(key));
    l->addWidget(cbPubSpr);
    DBGridEh2 = listGrid("DBGridEh2", nullptr, w);
    l->addWidget(DBGridEh2, 1);
    // Connected only after the entries are added, so adding them does not run cbPubSprChange; the
    // constructor runs it once itself.
    connect(cbPubSpr, &QComboBox::currentIndexChanged, this, [this] { guarded([&] { cbPubSprChange(); }); });
}

void TfrmSpr::buildTrees()
{
    TBDM *dm = G().BDM;
    // Both trees share the ID/ParentID hierarchy, the options, ascending sorting on the first
    // column and the context menu.
    for (trees::TDBTreeView *t : {GenreTree, treeLSerieTree}) {
        t->KeyField = QStringLiteral("ID");
        t->ParentField = QStringLiteral("ParentID");
        t->SeparatedSt = QStringLiteral(" - ");
        t->SetOptions(trees::trDBCanDelete | trees::trDBConfirmDelete | trees::trCanDBNavigate |
                      trees::trSmartRecordCopy | trees::trCheckHasChildren);
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        t->setSortingEnabled(true);
        t->sortByColumn(0, Qt::AscendingOrder);
        connect(t, &QWidget::customContextMenuRequested, this,
                [this, t](const QPoint &pos) { guarded([&] { treeContextMenu(t, pos); }); });
    }
    GenreTree->ListField = QStringLiteral("Name");
    GenreTree->SetDataSource(dm->dsGenre);
    treeLSerieTree->ListField = QStringLiteral("SeriesName");
    treeLSerieTree->DisplayField = QStringLiteral("SeriesName");
    treeLSerieTree->SetDataSource(dm->dsLSeries);
    // Clicking a series reads the works of that series and the series below it into the right-hand
    // grid.
    connect(treeLSerieTree, &QTreeWidget::itemClicked, this, [this] { guarded([&] { treeLSerieTreeClick(); }); });

    TreePopup = named(new QMenu(this), "TreePopup");
    N1 = TreePopup->addAction(QString(), this, [this] { guarded([&] { N1Click(); }); });
    N1->setObjectName(QStringLiteral("N1"));
    N2 = TreePopup->addAction(QString(), this, [this] { guarded([&] { N2Click(); }); });
    N2->setObjectName(QStringLiteral("N2"));
    N4 = TreePopup->addAction(QString(), this, [this] { guarded([&] { N4Click(); }); });
    N4->setObjectName(QStringLiteral("N4"));
    TreePopup->addSeparator();
    N6 = TreePopup->addAction(QString(), this, [this] { guarded([&] { N6Click(); }); });
    N6->setObjectName(QStringLiteral("N6"));
}

// The author card: the list on the left, the edit fields, links and info on the right, the photo
// column and the works grid of TMPQuery.
void TfrmSpr::buildAuthorsPage()
{
    TBDM *dm = G().BDM;
    QWidget *page = TabSheets[pgAuthors];
    auto *h = new QHBoxLayout(page);
    h->setContentsMargins(2, 2, 2, 2);
    auto *split = new QSplitter(Qt::Horizontal, page);
    h->addWidget(split);
    DBGrid1 = listGrid("DBGrid1", dm->dsAuthor, split);
    split->addWidget(DBGrid1);

    auto *right = new QWidget(split);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({240, 640});
    auto *rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);

    auto *top = new QHBoxLayout;
    auto *form = new QGridLayout;
    auto label = [&](const char *name, int row, QWidget *buddy) {
        auto *l = named(new QLabel(right), name);
        l->setBuddy(buddy);
        form->addWidget(l, row, 0);
        return l;
    };
    DBEdit1 = named(new platform::widgets::TDBEdit(right), "DBEdit1");
    DBEdit1->SetDataSource(dm->dsAuthor);
    DBEdit1->SetDataField(QStringLiteral("FullName"));
    DBEdit2 = named(new platform::widgets::TDBEdit(right), "DBEdit2");
    DBEdit2->SetDataSource(dm->dsAuthor);
    DBEdit2->SetDataField(QStringLiteral("BirthDay"));
    DBEdit3 = named(new platform::widgets::TDBEdit(right), "DBEdit3");
    DBEdit3->SetDataSource(dm->dsAuthor);
    DBEdit3->SetDataField(QStringLiteral("DeadDay"));
    // The language choice is written as LangID into the author row; the list shows the names from
    // dsLanguages.
    DBLookupComboboxEh1 = named(new platform::widgets::TDBLookupComboBox(right), "DBLookupComboboxEh1");
    DBLookupComboboxEh1->SetListSource(dm->dsLanguages);
    DBLookupComboboxEh1->SetListFields(QStringLiteral("ID"), QStringLiteral("Name"));
    DBLookupComboboxEh1->SetDataSource(dm->dsAuthor);
    DBLookupComboboxEh1->SetDataField(QStringLiteral("LangID"));
    label("lblFullName", 0, DBEdit1);
    form->addWidget(DBEdit1, 0, 1, 1, 3);
    label("lblBirth", 1, DBEdit2);
    form->addWidget(DBEdit2, 1, 1);
    auto *lDead = named(new QLabel(right), "lblDeath");
    form->addWidget(lDead, 1, 2);
    form->addWidget(DBEdit3, 1, 3);
    label("lblLanguage", 2, DBLookupComboboxEh1);
    form->addWidget(DBLookupComboboxEh1, 2, 1, 1, 3);

    auto tool = [&](const char *name) {
        auto *b = named(new QToolButton(right), name);
        b->setAutoRaise(true);
        return b;
    };
    eAuthorURL = named(new QLineEdit(right), "eAuthorURL");
    // Read-only: the box only shows the current link's name, and links are edited through the "+"
    // list.
    eAuthorURL->setReadOnly(true);
    eAuthorURLOpen = tool("eAuthorURLOpen");
    eAuthorURLOpen->setText(QStringLiteral("..."));
    eAuthorURLList = tool("eAuthorURLList");
    eAuthorURLList->setText(QStringLiteral("+"));
    label("lblURL", 3, eAuthorURL);
    {
        auto *row = new QHBoxLayout;
        row->addWidget(eAuthorURL, 1);
        row->addWidget(eAuthorURLOpen);
        row->addWidget(eAuthorURLList);
        form->addLayout(row, 3, 1, 1, 3);
    }
    eAuthorEmail = named(new platform::widgets::TDBEdit(right), "eAuthorEmail");
    eAuthorEmail->SetDataSource(dm->dsAuthor);
    eAuthorEmail->SetDataField(QStringLiteral("Email"));
    eAuthorEmailOpen = tool("eAuthorEmailOpen");
    eAuthorEmailOpen->setText(QStringLiteral("..."));
    label("lblEmail", 4, eAuthorEmail);
    {
        auto *row = new QHBoxLayout;
        row->addWidget(eAuthorEmail, 1);
        row->addWidget(eAuthorEmailOpen);
        form->addLayout(row, 4, 1, 1, 3);
    }
    RxDBRichEdit1 = named(new platform::widgets::TDBRichView(right), "RxDBRichEdit1");
    RxDBRichEdit1->SetDataSource(dm->dsAuthor);
    RxDBRichEdit1->SetDataField(QStringLiteral("Info"));
    RxDBRichEdit1->setMinimumHeight(60);
    RxDBRichEdit1->setMaximumHeight(140); // the works below get the room
    form->addWidget(RxDBRichEdit1, 5, 0, 1, 4);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    top->addLayout(form, 1);

    // The photos: any number per author.
    auto *photo = new QVBoxLayout;
    JPGImage = named(new platform::widgets::TDBJPEGImage(right), "JPGImage");
    JPGImage->SetDataSource(dsAuthorImage);
    JPGImage->SetDataField(QStringLiteral("Image"));
    JPGImage->Stretch = true;
    JPGImage->setFixedSize(150, 170);
    JPGImage->setFrameShape(QFrame::StyledPanel);
    photo->addWidget(JPGImage, 0, Qt::AlignHCenter);
    auto button = [&](const char *name, QWidget *parent = nullptr) {
        return named(new QPushButton(parent ? parent : right), name);
    };
    DBStatusLabel1 = named(new QLabel(right), "DBStatusLabel1");
    DBStatusLabel1->setAlignment(Qt::AlignCenter);
    bPriorAImg = button("bPriorAImg");
    bPriorAImg->setText(QStringLiteral("<"));
    bNextAImg = button("bNextAImg");
    bNextAImg->setText(QStringLiteral(">"));
    for (QPushButton *b : {bPriorAImg, bNextAImg})
        b->setFixedWidth(30);
    {
        auto *row = new QHBoxLayout;
        row->addWidget(bPriorAImg);
        row->addWidget(DBStatusLabel1, 1);
        row->addWidget(bNextAImg);
        photo->addLayout(row);
    }
    BitBtn4 = button("BitBtn4");
    cmdFindImage = button("cmdFindImage");
    cmdClear = button("cmdClear");
    cmdView = button("cmdView");
    SpeedButton1 = button("SpeedButton1");
    {
        auto *grid = new QGridLayout;
        grid->addWidget(BitBtn4, 0, 0);
        grid->addWidget(cmdFindImage, 0, 1);
        grid->addWidget(cmdClear, 1, 0);
        grid->addWidget(cmdView, 1, 1);
        grid->addWidget(SpeedButton1, 2, 0, 1, 2);
        photo->addLayout(grid);
    }
    photo->addStretch(1);
    top->addLayout(photo);
    rv->addLayout(top);

    auto *tools = new QHBoxLayout;
    cmdNote = button("cmdNote");
    cmdPrint = button("cmdPrint");
    SpeedButton2 = button("SpeedButton2");
    tools->addWidget(cmdNote);
    tools->addWidget(cmdPrint);
    tools->addWidget(SpeedButton2);
    tools->addStretch(1);
    rv->addLayout(tools);

    auto *works = named(new QGroupBox(right), "gbWorks");
    auto *wv = new QVBoxLayout(works);
    DBGrid7 = named(new TDBGrid(works), "DBGrid7");
    DBGrid7->SetReadOnly(true);
    DBGrid7->MultiSelect = false;
    DBGrid7->SetDataSource(dsTMP);
    wv->addWidget(DBGrid7, 1);
    auto *wb = new QHBoxLayout;
    ContStat = named(new QLabel(works), "ContStat");
    BitBtn1 = button("BitBtn1", works);
    BitBtn2 = button("BitBtn2", works);
    BitBtn3 = button("BitBtn3", works);
    wb->addWidget(ContStat, 1);
    wb->addWidget(BitBtn1);
    wb->addWidget(BitBtn2);
    wb->addWidget(BitBtn3);
    wv->addLayout(wb);
    rv->addWidget(works, 1);

    auto click = [this](QAbstractButton *b, void (TfrmSpr::*f)()) {
        connect(b, &QAbstractButton::clicked, this, [this, f] { guarded([&] { (this->*f)(); }); });
    };
    click(BitBtn1, &TfrmSpr::BitBtn1Click);
    click(BitBtn2, &TfrmSpr::BitBtn2Click);
    click(BitBtn3, &TfrmSpr::BitBtn3Click);
    click(BitBtn4, &TfrmSpr::BitBtn4Click);
    click(cmdFindImage, &TfrmSpr::cmdFindImageClick);
    click(cmdClear, &TfrmSpr::cmdClearClick);
    click(bPriorAImg, &TfrmSpr::bPriorAImgClick);
    click(bNextAImg, &TfrmSpr::bNextAImgClick);
    click(cmdView, &TfrmSpr::cmdViewClick);
    click(SpeedButton1, &TfrmSpr::SpeedButton1Click);
    click(SpeedButton2, &TfrmSpr::SpeedButton2Click);
    click(cmdNote, &TfrmSpr::cmdNoteClick);
    click(cmdPrint, &TfrmSpr::cmdPrintClick);
    click(eAuthorURLOpen, &TfrmSpr::eAuthorURLButtonClick);
    click(eAuthorURLList, &TfrmSpr::eAuthorURLPlusClick);
    click(eAuthorEmailOpen, &TfrmSpr::eAuthorEmailButtonClick);
    // A double-click on a work opens it in the work editor, just like the edit button.
    DBGrid7->OnDblClick = [this](TDBGrid &) { guarded([&] { BitBtn2Click(); }); };
    connect(JPGImage, &platform::widgets::TDBJPEGImage::DblClick, this, [this] { guarded([&] { cmdViewClick(); }); });

    // The link box shows the current link's name.
    dm->dsAuthorURL->OnDataChange = [this](TDataSource &s, TField *) {
        TDataSet *ds = s.DataSet();
        eAuthorURL->setText(ds && ds->Active() && !ds->IsEmpty() ? ds->FieldValue(QStringLiteral("Name")).toString()
                                                                 : QString());
    };
}

// The series tree on the left, with the volume count, recount, reload and print buttons and the
// works grid on the right.
void TfrmSpr::buildLSeriesPage()
{
    TBDM *dm = G().BDM;
    QWidget *page = TabSheets[pgLSeries];
    auto *h = new QHBoxLayout(page);
    h->setContentsMargins(2, 2, 2, 2);
    auto *split = new QSplitter(Qt::Horizontal, page);
    h->addWidget(split);
    treeLSerieTree = named(new trees::TDBTreeView(split), "treeLSerieTree");
    split->addWidget(treeLSerieTree);
    auto *right = new QWidget(split);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    auto *rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *lVol = named(new QLabel(right), "lblVolumes");
    DBEditEh1 = named(new platform::widgets::TDBEdit(right), "DBEditEh1");
    DBEditEh1->SetDataSource(dm->dsLSeries);
    DBEditEh1->SetDataField(QStringLiteral("Volumes"));
    DBEditEh1->setMaximumWidth(60);
    lVol->setBuddy(DBEditEh1);
    SpeedButton3 = named(new QPushButton(right), "SpeedButton3");
    SpeedButton4 = named(new QPushButton(right), "SpeedButton4");
    bSeriePrint = named(new QPushButton(right), "bSeriePrint");
    row->addWidget(lVol);
    row->addWidget(DBEditEh1);
    row->addWidget(SpeedButton3);
    row->addStretch(1);
    row->addWidget(SpeedButton4);
    row->addWidget(bSeriePrint);
    rv->addLayout(row);
    DBGridEh1 = named(new TDBGrid(right), "DBGridEh1");
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->MultiSelect = false;
    DBGridEh1->SetDataSource(dsQSeries);
    rv->addWidget(DBGridEh1, 1);
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { guarded([&] { SpeedButton3Click(); }); });
    // This button reloads the works of the current series.
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { guarded([&] { treeLSerieTreeClick(); }); });
    connect(bSeriePrint, &QPushButton::clicked, this, [this] { guarded([&] { bSeriePrintClick(); }); });
    DBGridEh1->OnDblClick = [this](TDBGrid &) { guarded([&] { DBGridEh1DblClick(); }); };
    // Widths are saved only while the window is shown and active, so resizing done in code or
    // while hidden does not overwrite the stored widths.
    DBGridEh1->OnColWidthsChanged = [this](TDBGrid &) {
        if (isVisible() && isActiveWindow())
            SaveSerieColumns();
    };
}

// The states grid with the address, phone and hidden flag of the current state, and its history
// grid below.
void TfrmSpr::buildStatesPage()
{
    TBDM *dm = G().BDM;
    QWidget *page = TabSheets[pgStates];
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    DBGrid6 = listGrid("DBGrid6", dm->dsState, page);
    top->addWidget(DBGrid6, 2);
    auto *form = new QFormLayout;
    DBEditEh2 = named(new platform::widgets::TDBEdit(page), "DBEditEh2");
    DBEditEh2->SetDataSource(dm->dsState);
    DBEditEh2->SetDataField(QStringLiteral("Address"));
    DBEditEh3 = named(new platform::widgets::TDBEdit(page), "DBEditEh3");
    DBEditEh3->SetDataSource(dm->dsState);
    DBEditEh3->SetDataField(QStringLiteral("Phone"));
    DBCheckBoxEh1 = named(new platform::widgets::TDBCheckBox(page), "DBCheckBoxEh1");
    DBCheckBoxEh1->SetDataSource(dm->dsState);
    DBCheckBoxEh1->SetDataField(QStringLiteral("NotVisible"));
    form->addRow(named(new QLabel(page), "lblAddress"), DBEditEh2);
    form->addRow(named(new QLabel(page), "lblPhone"), DBEditEh3);
    form->addRow(DBCheckBoxEh1);
    top->addLayout(form, 1);
    v->addLayout(top, 1);
    v->addWidget(named(new QLabel(page), "lblHistory"));
    DBGridEh3 = named(new TDBGrid(page), "DBGridEh3");
    DBGridEh3->SetReadOnly(false);
    DBGridEh3->MultiSelect = false;
    DBGridEh3->SetDataSource(dm->dsHistory);
    // Down on the last record is blocked as well, since it would start a new row; Ctrl+Delete
    // deletes through the frame, which applies its usual delete rules.
    DBGridEh3->OnKeyDown = [this](TDBGrid &grid, QKeyEvent *e) {
        // Rows of the history are changed and deleted here, never added.
        if (e->key() == Qt::Key_Insert || (e->key() == Qt::Key_Down && grid.DataSet() &&
                                           grid.DataSet()->RecNo() == grid.DataSet()->RecordCount()))
            return true;
        if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
            guarded([&] { Frame->DeleteRow(grid); });
            return true;
        }
        return false;
    };
    v->addWidget(DBGridEh3, 1);
    // The colour column is painted in the state's colour; a click on it chooses the colour.
    kit::PaintColorColumn(*DBGrid6);
    // Only a click on the colour cell opens the colour choice; clicks on the other cells do
    // nothing here.
    DBGrid6->OnCellClick = [this](TDBGrid &g, const QModelIndex &index) {
        if (kit::IsColorCell(g, index))
            guarded([&] { StateColorClick(); });
    };
}

// Parameters and their values on top, places and positions below, in a 2×2 grid.
void TfrmSpr::buildOtherPage()
{
    TBDM *dm = G().BDM;
    QWidget *page = TabSheets[pgOther];
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(2, 2, 2, 2);
    DBGrid11 = listGrid("DBGrid11", dm->dsParams, page);
    DBGrid12 = listGrid("DBGrid12", dm->dsParamValue, page);
    DBGrid13 = listGrid("DBGrid13", dm->dsVPlace, page);
    DBGrid14 = listGrid("DBGrid14", dm->dsVPos, page);
    grid->addWidget(named(new QLabel(page), "lblParams"), 0, 0);
    grid->addWidget(named(new QLabel(page), "lblParamValues"), 0, 1);
    grid->addWidget(DBGrid11, 1, 0);
    grid->addWidget(DBGrid12, 1, 1);
    grid->addWidget(named(new QLabel(page), "lblPlaces"), 2, 0);
    grid->addWidget(named(new QLabel(page), "lblPositions"), 2, 1);
    grid->addWidget(DBGrid13, 3, 0);
    grid->addWidget(DBGrid14, 3, 1);
}

// The list grid of a page, used by the frame for counting, finding and adding. The genre and
// literary-series pages have only trees and get null, as does any unknown page.
TDBGrid *TfrmSpr::PageGrid(int page) const
{
    switch (page) {
    case pgAuthors: return DBGrid1;
    case pgPublishers: return DBGrid2;
    case pgSeries: return DBGrid4;
    case pgTypes: return DBGrid5;
    case pgStates: return DBGrid6;
    case pgTrans: return DBGrid10;
    case pgOther: return DBGrid11;
    case pgEditions: return DBGridEh2;
    case pgContests: return DBGridEh4;
    default: return nullptr;
    }
}

// --- activation, pages, name box -------------------------------------------------------------

bool TfrmSpr::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) {
        // The lists cannot be shown: one message, then the window goes until it is asked for again.
        // While it is being tried (and its message shown), or once it is closed, activations are
        // not tried again.
        if (!m_activating && isVisible()) {
            m_activating = true;
            const bool ok = !m_failureShown && guarded([&] { activated(); });
            m_activating = false;
            // While m_failureShown stays set, any later activation of this showing closes the
            // window at once, without another message.
            if (!ok) {
                m_failureShown = true;
                close();
            }
        }
        return QDialog::event(e);
    }
    // A real hide (the window is no longer visible) arms a retry for the next showing.
    if (e->type() == QEvent::Hide && !isVisible()) {
        m_retry = true; // shown again, it tries again
    } else if (e->type() == QEvent::WindowDeactivate) {
        deactivated();
    } else if (e->type() == QEvent::Show) {
        // A showing that follows a hide clears the failure, so activation is tried once more; the
        // placement is restored only at the first Show.
        if (m_retry)
            m_failureShown = false;
        m_retry = false;
        if (!m_placed) {
            m_placed = true;
            platform::restorePlacement(this, QStringLiteral("BookSpr"));
        }
    }
    return QDialog::event(e);
}

// If the page change throws, the preview and the history link are not rebound, and event() closes
// the window.
void TfrmSpr::activated()
{
    m_active = true;
    TBDM *dm = G().BDM;
    PageControl1Change();
    if (m_preview)
        m_preview->Bind(dsAuthorImage);
    dm->tblHistory->SetMasterSource(dm->dsState);
}

// Clearing AuthorsPageActive makes dialogs opened elsewhere stop treating the authors page as
// their source; the history stops following dsState.
void TfrmSpr::deactivated()
{
    m_active = false;
    if (TBDM *dm = G().BDM) {
        dm->AuthorsPageActive = false;
        dm->tblHistory->SetMasterSource(nullptr);
    }
}

// Saves the placement and the series column widths, closes the preview and unbinds as on
// deactivation.
void TfrmSpr::closeEvent(QCloseEvent *e)
{
    platform::savePlacement(this, QStringLiteral("BookSpr"));
    if (m_preview)
        m_preview->close();
    deactivated();
    SaveSerieColumns();
    QDialog::closeEvent(e);
}

void TfrmSpr::PageControl1Change() { Frame->PageChange(); }

// AuthorsPageActive follows the page. The photo table is open only on the authors page; when
// leaving that page, a pending photo edit is resolved by CheckBrowseMode before the table closes.
// The literary-series page reads its works on arrival.
void TfrmSpr::pageShown()
{
    TBDM *dm = G().BDM;
    const int page = PageControl1->currentIndex();
    dm->AuthorsPageActive = page == pgAuthors;
    if (page == pgAuthors) {
        if (!tblAuthorImage->Active())
            tblAuthorImage->Open();
    } else if (tblAuthorImage->Active()) {
        tblAuthorImage->CheckBrowseMode();
        tblAuthorImage->Close();
    }
    if (page == pgLSeries)
        treeLSerieTreeClick();
}

void TfrmSpr::RefreshStat() { Frame->RefreshCount(); }

// An out-of-range chooser index leaves the edition grid unbound; the count is refreshed only while
// the editions page is shown.
void TfrmSpr::cbPubSprChange()
{
    TDataSource *s = editionSource(cbPubSpr->currentIndex());
    DBGridEh2->SetDataSource(s);
    if (PageControl1->currentIndex() == pgEditions)
        RefreshStat();
}

void TfrmSpr::eNameChange() { Frame->NameChanged(); }

void TfrmSpr::cmdAddClick() { Frame->Add(); }

// True only when the user answers OK.
bool TfrmSpr::confirmDelete(const QString &name)
{
    return platform::ui().message(this, Msg(QStringLiteral("SprDel1")) + QStringLiteral(" '") + name + QStringLiteral("' ") +
                                            Msg(QStringLiteral("SprDel3")),
                                  platform::MsgIcon::Question, platform::BtnOk | platform::BtnCancel,
                                  Msg(QStringLiteral("SprDel2"))) == platform::BtnOk;
}

// --- keys ------------------------------------------------------------------------------------

bool TfrmSpr::workKey(int key)
{
    // N, E and D act only on the authors page. E and D are consumed even while their buttons are
    // disabled, so the frame never receives them there.
    if (PageControl1->currentIndex() != pgAuthors)
        return false;
    if (key == Qt::Key_N) {
        guarded([&] { BitBtn1Click(); });
        return true;
    }
    if (key == Qt::Key_E) {
        if (BitBtn2->isEnabled())
            guarded([&] { BitBtn2Click(); });
        return true;
    }
    if (key == Qt::Key_D) {
        if (BitBtn3->isEnabled())
            guarded([&] { BitBtn3Click(); });
        return true;
    }
    return false;
}

// --- works of the author ---------------------------------------------------------------------

void TfrmSpr::RefreshWorks(const QVariant &workId)
{
    // With a work id given, the cursor returns to that work. A closed query counts as 0 works, and
    // 0 works disables edit and delete.
    if (!workId.isNull() && TMPQuery->Active())
        TMPQuery->Locate(QStringLiteral("ID"), workId);
    const int n = TMPQuery->Active() ? TMPQuery->RecordCount() : 0;
    ContStat->setText(Msg(QStringLiteral("CCntPos")) + QLatin1Char(' ') + QString::number(n));
    BitBtn2->setEnabled(n > 0);
    BitBtn3->setEnabled(n > 0);
}

// FromLists stays set for the editor's whole run; the guard's destructor clears it even if the
// editor throws. Series works get this window as parent, other works get this window's parent when
// there is one. The editor is destroyed before the afterwards step runs.
void TfrmSpr::runWorkEditor(TQuery *query, int workId, const std::function<void()> &afterwards)
{
    TLeafGlobals &g = G();
    g.FromLists = true;
    struct Reset {
        ~Reset() { G().FromLists = false; }
    } reset;
    {
        TEdPosForm editor(workId, query == QSeries ? static_cast<QWidget *>(this) : parentWidget() ? parentWidget() : this);
        editor.setFont(font());
        editor.exec();
    }
    afterwards();
}

// With FromLists set, the adder disables Select and its book tab, so here it only adds authors and
// works. Afterwards the works are read again and the work that was current is located.
void TfrmSpr::BitBtn1Click()
{
    TBDM *dm = G().BDM;
    TLeafGlobals &g = G();
    g.FromLists = true;
    struct Reset {
        ~Reset() { G().FromLists = false; }
    } reset;
    PostIfEditing(dm->tblAuthor);
    QVariant keep;
    if (TMPQuery->Active() && !TMPQuery->IsEmpty())
        keep = TMPQuery->FieldValue(QStringLiteral("ID")).toInt();
    {
        // The adder opens on the current author (the authors page is active).
        TNewUnitForm adder(this);
        adder.setFont(font());
        adder.exec();
    }
    TMPQuery->Close();
    TMPQuery->Open();
    RefreshWorks(keep);
}

// Edits the current work; afterwards the works are read again and the cursor returns to the same
// work.
void TfrmSpr::BitBtn2Click()
{
    if (!TMPQuery->Active() || TMPQuery->IsEmpty())
        return;
    TBDM *dm = G().BDM;
    PostIfEditing(dm->tblAuthor);
    const int workId = TMPQuery->FieldValue(QStringLiteral("ID")).toInt();
    runWorkEditor(TMPQuery, workId, [this, workId] {
        const QVariant keep = workId;
        TMPQuery->Close();
        TMPQuery->Open();
        RefreshWorks(keep);
    });
}

// The question depends on use: a work found in books names the work and the number of books that
// hold it, and any other work gets the plain delete question. After the delete, listeners are
// told, the open content lists refresh and the works are read again.
void TfrmSpr::BitBtn3Click()
{
    if (!TMPQuery->Active() || TMPQuery->IsEmpty())
        return;
    TBDM *dm = G().BDM;
    const qint64 work = TMPQuery->FieldValue(QStringLiteral("ID")).toLongLong();
    const QString name = TMPQuery->FieldValue(QStringLiteral("Name")).toString();
    // A work in books leaves them: the question says how many.
    const qint64 books =
        dm->Sess_book->SelectValue(QStringLiteral("Select Count(Distinct BookID) From Cr_Content Where UnitID = ?"), {work})
            .toLongLong();
    if (books > 0 ? platform::ui().message(this, Msg(QStringLiteral("SprDelWork")).arg(name).arg(books),
                                           platform::MsgIcon::Question, platform::BtnOk | platform::BtnCancel,
                                           Msg(QStringLiteral("SprDel2"))) != platform::BtnOk
                  : !confirmDelete(name))
        return;
    // The work goes with every row that points at it, all or nothing.
    DeleteWork(*dm->Sess_book, work);
    dm->RowsDeleted.Announce();
    for (TDataSet *ds : std::initializer_list<TDataSet *>{dm->ContQuery, dm->tblContent})
        if (ds->Active())
            ds->Refresh();
    TMPQuery->Close();
    TMPQuery->Open();
    RefreshWorks();
}

// --- photos ----------------------------------------------------------------------------------

void TfrmSpr::updatePhotoButtons()
{
    // Example: 3 photos with the cursor on the 2nd shows "2 / 3" and enables both arrows; on the
    // 3rd, Next goes off. A closed table shows nothing and disables every button.
    const bool open = tblAuthorImage->Active();
    const int n = open ? tblAuthorImage->RecordCount() : 0;
    const int at = open ? tblAuthorImage->RecNo() : 0;
    DBStatusLabel1->setText(n > 0 ? QStringLiteral("%1 / %2").arg(at).arg(n) : QString());
    bPriorAImg->setEnabled(at > 1);
    bNextAImg->setEnabled(at > 0 && at < n);
    cmdFindImage->setEnabled(n > 0);
    cmdClear->setEnabled(n > 0);
    cmdView->setEnabled(n > 0);
    JPGImage->setToolTip(n > 0 ? tblAuthorImage->FieldValue(QStringLiteral("Description")).toString() : QString());
}

// Needs a current author. Adds a photo row with no image, numbered one past the author's highest,
// after posting any pending author or photo edit.
void TfrmSpr::BitBtn4Click()
{
    TBDM *dm = G().BDM;
    if (!dm->tblAuthor->Active() || dm->tblAuthor->IsEmpty())
        return;
    PostIfEditing(dm->tblAuthor);
    if (!tblAuthorImage->Active())
        tblAuthorImage->Open();
    PostIfEditing(tblAuthorImage);
    const int next = NextAuthorPhotoNumber(*dm->Sess_book, dm->tblAuthor->FieldValue(QStringLiteral("ID")));
    tblAuthorImage->Append();
    tblAuthorImage->FieldByName(QStringLiteral("AuthorID"))->SetValue(dm->tblAuthor->FieldValue(QStringLiteral("ID")));
    tblAuthorImage->FieldByName(QStringLiteral("NPP"))->AsInteger = next;
    tblAuthorImage->Post();
    updatePhotoButtons();
}

void TfrmSpr::cmdFindImageClick()
{
    if (!tblAuthorImage->Active() || tblAuthorImage->IsEmpty())
        return;
    platform::Settings s;
    // The file dialog starts in the folder last used, which is stored again only after a
    // successful load.
    const QString dir = s.ReadString(QStringLiteral("LastPathImage"), QString());
    const QString file = platform::ui().openFile(this, QString(), dir, Msg(QStringLiteral("JPGFilter")));
    if (file.isEmpty())
        return;
    // Only a JPEG that decodes is stored, as on the book card: an empty or other file is refused
    // and the photo stays.
    try {
        platform::widgets::loadJpegFile(*JPGImage, file);
        tblAuthorImage->Post();
    } catch (...) {
        if (kit::IsEditing(tblAuthorImage))
            tblAuthorImage->Cancel();
        throw;
    }
    s.WriteString(QStringLiteral("LastPathImage"), QFileInfo(file).absolutePath());
}

void TfrmSpr::cmdClearClick()
{
    if (!tblAuthorImage->Active() || tblAuthorImage->IsEmpty())
        return;
    // Enters edit mode only when the row is not already being edited, so a pending edit is cleared
    // along with the image.
    if (!kit::IsEditing(tblAuthorImage))
        tblAuthorImage->Edit();
    tblAuthorImage->FieldByName(QStringLiteral("Image"))->Clear();
    tblAuthorImage->Post();
}

void TfrmSpr::bPriorAImgClick()
{
    if (!tblAuthorImage->Active())
        return;
    tblAuthorImage->Prior();
    updatePhotoButtons();
}

void TfrmSpr::bNextAImgClick()
{
    if (!tblAuthorImage->Active())
        return;
    tblAuthorImage->Next();
    updatePhotoButtons();
}

void TfrmSpr::cmdViewClick()
{
    // The preview window is kept in m_preview, so later views and activations rebind that same
    // window.
    kit::TfrmPreview::ShowPicture(m_preview, kit::TPreviewOptions(), this, dsAuthorImage);
}

// The photo list is opened through the generic list window; the buttons are updated afterwards,
// since rows may have changed there.
void TfrmSpr::SpeedButton1Click()
{
    if (!tblAuthorImage->Active())
        tblAuthorImage->Open();
    TfrmUniSpr::ShowList(this, Msg(QStringLiteral("SprPhotos")), dsAuthorImage);
    updatePhotoButtons();
}

// --- links, note, merge, reports --------------------------------------------------------------

void TfrmSpr::openAddress(const QString &address)
{
    // An address refused by SafeLinkAddress is not opened; a warning shows it instead.
    if (!SafeLinkAddress(address)) {
        platform::ui().warning(this, Msg(QStringLiteral("SprBadLink")).arg(address));
        return;
    }
    kit::TDBRichEdit::OpenUrl(QUrl(address.trimmed()));
}

void TfrmSpr::eAuthorURLButtonClick()
{
    TTable *urls = G().BDM->tblAuthorURL;
    if (eAuthorURL->text().isEmpty() || !urls->Active() || urls->IsEmpty())
        return;
    openAddress(urls->FieldValue(QStringLiteral("URL")).toString().trimmed());
}

// Any pending author edit is posted first, so the links list belongs to a stored author.
void TfrmSpr::eAuthorURLPlusClick()
{
    TBDM *dm = G().BDM;
    if (!dm->tblAuthor->Active() || dm->tblAuthor->IsEmpty())
        return;
    PostIfEditing(dm->tblAuthor);
    TfrmUniSpr::ShowList(this, Msg(QStringLiteral("SprLinks")), dm->dsAuthorURL);
}

// An empty address opens nothing; otherwise the mail address is opened as a mailto link.
void TfrmSpr::eAuthorEmailButtonClick()
{
    const QString mail = eAuthorEmail->text().trimmed();
    if (mail.isEmpty())
        return;
    openAddress(QStringLiteral("mailto:") + mail);
}

// The note editor edits the author's row directly; whatever it leaves in edit mode is posted after
// it closes.
void TfrmSpr::cmdNoteClick()
{
    TBDM *dm = G().BDM;
    if (!dm->tblAuthor->Active() || dm->tblAuthor->IsEmpty())
        return;
    {
        kit::TNoteForm note(this);
        note.setFont(font());
        note.Editor->setFont(font());
        note.Editor->SetDataSource(dm->dsAuthor);
        note.exec();
    }
    PostIfEditing(dm->tblAuthor);
}

// A merge can move works and remove authors, so the works are read again and the count is
// refreshed.
void TfrmSpr::SpeedButton2Click()
{
    TBDM *dm = G().BDM;
    PostIfEditing(dm->tblAuthor);
    {
        TfrmAuthorMerge merge(this);
        merge.exec();
    }
    TMPQuery->Close();
    TMPQuery->Open();
    RefreshStat();
}

void TfrmSpr::cmdPrintClick()
{
    TBDM *dm = G().BDM;
    if (!dm->tblAuthor->Active() || dm->tblAuthor->IsEmpty())
        return;
    PostIfEditing(dm->tblAuthor);
    platform::report::TReport report;
    // The report uses the photo being shown, if any; a report with no rows is not previewed.
    const QImage photo = JPGImage->HasPicture() ? JPGImage->Picture().toImage() : QImage();
    const TReportRows rows =
        PrepareAuthorReport(report, dm->tblAuthor->FieldValue(QStringLiteral("ID")).toLongLong(), photo, *Language, this);
    if (rows.empty())
        return;
    report.ShowPreview(this, Language->GetSectionText(QStringLiteral("BookReport"), QStringLiteral("autBibl")));
}

void TfrmSpr::bSeriePrintClick()
{
    TBDM *dm = G().BDM;
    if (!dm->tblLSeries->Active() || dm->tblLSeries->IsEmpty())
        return;
    platform::report::TReport report;
    const TReportRows rows =
        PrepareSerieReport(report, dm->tblLSeries->FieldValue(QStringLiteral("ID")).toLongLong(), *Language, this);
    if (rows.empty())
        return;
    report.ShowPreview(this, Language->GetSectionText(QStringLiteral("BookReport"), QStringLiteral("bookSerie")));
}

// --- literary series -------------------------------------------------------------------------

void TfrmSpr::treeLSerieTreeClick()
{
    // With no tree items or no current series the works grid is emptied. Otherwise the works are
    // read for the current series and the column widths are restored, since reopening rebuilds the
    // columns.
    TBDM *dm = G().BDM;
    if (treeLSerieTree->topLevelItemCount() == 0 || !dm->tblLSeries->Active() || dm->tblLSeries->IsEmpty()) {
        QSeries->Close();
        return;
    }
    const QVariant id = dm->tblLSeries->FieldValue(QStringLiteral("ID"));
    // The series name column only helps when series below this one bring works of their own.
    const bool below = HasSubSeries(*dm->Sess_book, id);
    QSeries->Close();
    QSeries->ParamByName(QStringLiteral("ID")).SetValue(id);
    QSeries->Open();
    QSeries->FieldByName(QStringLiteral("SerieName"))->Visible = below;
    LoadSerieColumns();
}

void TfrmSpr::SpeedButton3Click()
{
    TBDM *dm = G().BDM;
    if (!dm->tblLSeries->Active() || dm->tblLSeries->IsEmpty())
        return;
    PostIfEditing(dm->tblLSeries);
    // The series row is read again only when CountVolumes reports a change.
    if (CountVolumes(*dm->Sess_book, dm->tblLSeries->FieldValue(QStringLiteral("ID")).toLongLong()))
        dm->tblLSeries->Refresh();
}

void TfrmSpr::DBGridEh1DblClick()
{
    TBDM *dm = G().BDM;
    if (!QSeries->Active() || QSeries->IsEmpty())
        return;
    const int workId = QSeries->FieldValue(QStringLiteral("ID")).toInt();
    // The grid does not follow the dataset while the editor runs; the guard turns following back
    // on on every way out.
    QSeries->DisableControls();
    struct Enable {
        TQuery *q;
        ~Enable() { q->EnableControls(); }
    } enable{QSeries};
    runWorkEditor(QSeries, workId, [this, workId] {
        const QVariant keep = workId;
        QSeries->Close();
        QSeries->Open();
        QSeries->Locate(QStringLiteral("ID"), keep);
    });
    LoadSerieColumns();
    dm->tblLSeries->Refresh();
}

void TfrmSpr::LoadSerieColumns()
{
    // Column events are detached, so setting widths here does not trigger the save handler. A
    // stored width of 0 or less is ignored, and a missing one defaults to the current width.
    platform::widgets::ColumnEventsDetached detached(*DBGridEh1);
    platform::Settings st;
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i) {
        const int w = st.ReadInteger(QStringLiteral("SprSerieCol%1").arg(i), DBGridEh1->columnWidth(i));
        if (w > 0)
            DBGridEh1->setColumnWidth(i, w);
    }
}

void TfrmSpr::SaveSerieColumns()
{
    platform::Settings st;
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i)
        st.WriteInteger(QStringLiteral("SprSerieCol%1").arg(i), DBGridEh1->columnWidth(i));
}

// --- tree popup ------------------------------------------------------------------------------

void TfrmSpr::treeContextMenu(trees::TDBTreeView *tree, const QPoint &pos)
{
    // A right-click on an item makes it current, so the menu acts on it; PopupTree remembers which
    // tree asked.
    if (QTreeWidgetItem *item = tree->itemAt(pos))
        tree->setCurrentItem(item);
    PopupTree = tree;
    if (tree == treeLSerieTree)
        treeLSerieTreeClick();
    TreePopup->popup(tree->viewport()->mapToGlobal(pos));
}

namespace {
QString listFieldOf(trees::TDBTreeView *t) { return t->ListField(); }
} // namespace

// Appends a top-level entry (null parent) with the default new-level name, then reads the series
// works again.
void TfrmSpr::N1Click()
{
    if (!PopupTree || !PopupTree->DataSet())
        return;
    AppendTreeEntry(*PopupTree->DataSet(), listFieldOf(PopupTree), PopupTree->ParentField(), Msg(QStringLiteral("NewGLvl")),
                    QVariant());
    treeLSerieTreeClick();
}

// Appends a child of the current entry, using its key as the parent.
void TfrmSpr::N2Click()
{
    if (!PopupTree || !PopupTree->DataSet())
        return;
    TDataSet *ds = PopupTree->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    const QVariant parent = ds->FieldValue(PopupTree->KeyField()).toLongLong();
    AppendTreeEntry(*ds, listFieldOf(PopupTree), PopupTree->ParentField(), Msg(QStringLiteral("NewGLvl")), parent);
    treeLSerieTreeClick();
}

// Clearing the parent moves the current entry, with everything below it, to the top level.
void TfrmSpr::N4Click()
{
    if (!PopupTree || !PopupTree->DataSet())
        return;
    TDataSet *ds = PopupTree->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    if (!kit::IsEditing(ds))
        ds->Edit();
    ds->FieldByName(PopupTree->ParentField())->Clear();
    ds->Post();
}

void TfrmSpr::N6Click()
{
    if (!PopupTree || !PopupTree->DataSet())
        return;
    TBDM *dm = G().BDM;
    TDataSet *ds = PopupTree->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    // Only deleted after the user agrees; the genre link table is refreshed and listeners are told
    // afterwards.
    if (!confirmDelete(ds->FieldValue(listFieldOf(PopupTree)).toString()))
        return;
    // The entry goes with the entries below it, as with the tree's own delete.
    if (ds == dm->tblGenre || ds == dm->tblLSeries)
        dm->DeleteTreeEntry(*ds);
    else
        ds->Delete();
    if (dm->tblCrGenre->Active())
        dm->tblCrGenre->Refresh();
    dm->RowsDeleted.Announce();
    treeLSerieTreeClick();
}

// Runs the shared window modally, then makes it modeless again and shows it once more if it was
// shown before.
void RunSprModal(QWidget *owner)
{
    Q_UNUSED(owner);
    TfrmSpr *f = SprForm();
    const bool wasShown = f->isVisible();
    f->hide();
    f->exec();
    f->setWindowModality(Qt::NonModal);
    if (wasShown)
        f->show();
}

// --- states ----------------------------------------------------------------------------------

void TfrmSpr::StateColorClick()
{
    TTable *t = G().BDM->tblState;
    // The row is posted only when a colour was chosen.
    if (kit::ChooseRowColor(this, *t, Msg(QStringLiteral("ColorTitle"))))
        t->Post();
}

} // namespace leaf
