/*
 * Builds and runs the audio catalogue's reference-lists window, keeping at most one instance in
 * g_spr. A kit frame makes the pages, the bar, the key handling and list-row deletion from a setup
 * record. This file adds the bands page with its songs and albums queries, the publishers page,
 * single grids for genres and states, and the grouped grids of the other page. The data module's
 * band-scroll callback is set in the constructor and cleared in the destructor; bandScrolled
 * refilters both queries on the band. Song and album actions open other editors while global flags
 * are set, restore those flags even when an exception escapes, then reopen the queries on the same
 * key.
 */
#include "cd/USpr.h"

#include "cd/CdLogic.h"
#include "cd/DataModule.h"
#include "cd/UEdAlbumForm.h"
#include "cd/UEditPos.h"
#include "cd/UMyVar.h"
#include "cd/UNewUnit.h"
#include "kit/editors/EditRules.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/reflists/RefListFrame.h"
#include "kit/editors/PictureBox.h"
#include "kit/editors/PostEdits.h"
#include "kit/reflists/RefListParts.h"
#include "kit/notes/UPreview.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"
#include "platform/widgets/DBImageFile.h"
#include "platform/widgets/WidgetTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace disc {

using namespace platform::db;
using kit::Guarded;
using kit::IsEditing;
using kit::PostIfEditing;
using platform::widgets::TDBGrid;

namespace {

// A QPointer, so it turns null by itself once the window is deleted; SprForm and FreeSpr then see
// null.
QPointer<TSprFormCD> g_spr;

// Factory handed to the kit show helpers: it makes an ownerless window and records in the globals
// that one exists.
TSprFormCD *create()
{
    auto *made = new TSprFormCD(nullptr);
    G().SprFormCreated = true;
    return made;
}

} // namespace

TSprFormCD *SprForm() { return g_spr; }

void ShowSprModeless() { kit::ShowListsWindow(g_spr, create); }

void ShowSprModal() { kit::ShowListsWindowModal(g_spr, create); }

// g_spr.data() is null when no window exists; the flag is cleared in either case.
void FreeSpr()
{
    kit::CloseAndDelete(g_spr.data());
    G().SprFormCreated = false;
}

// build must come first, because it creates the frame, the grids and the queries used below. The
// queries open with the "BandID = -1" filter set in buildQueries, so they stay empty until a band
// scroll replaces it.
TSprFormCD::TSprFormCD(QWidget *owner) : QDialog(owner)
{
    TCDDM *dm = G().CDDM;
    build();
    Frame->Translate(UserFont(font()));
    dm->BandsPageActive = true;
    dm->OnBandScroll = [this](qint64 id) { bandScrolled(id); };
    qSongs->Open();
    qAlbum->Open();
    {
        // The pages are set up once they are shown.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(pgBands);
    }
    PageControl2->setCurrentIndex(lpSongs);
    // Connected only after lpSongs is chosen, so that initial choice does not run
    // PageControl2Change before the window is shown.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { Guarded(this, [this] { PageControl2Change(); }); });
}

// The data module may already be gone, hence the check. Clearing OnBandScroll keeps it from
// calling into a deleted window. Deleting a null preview does nothing.
TSprFormCD::~TSprFormCD()
{
    if (TCDDM *dm = G().CDDM) {
        dm->OnBandScroll = nullptr;
        dm->BandsPageActive = false;
    }
    delete Preview.data();
}

// The frame asks each page for its list through this. pgNone and any other index give nullptr.
TDBGrid *TSprFormCD::PageList(int page) const
{
    switch (page) {
    case pgBands: return DBGrid4;
    case pgPublishers: return DBGrid1;
    case pgGenres: return DBGrid2;
    case pgStates: return DBGrid3;
    case pgOther: return DBGrid11;
    default: return nullptr;
    }
}

namespace {

// The returned getter reads G().CDDM each time it is called, so the table is taken when the frame
// needs it, not when build runs.
std::function<TDataSet *()> tableOf(TTable *TCDDM::*member)
{
    return [member]() -> TDataSet * { return G().CDDM->*member; };
}

// Sets the object name and returns the same pointer, so creation and naming fit in one expression.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A memo bound to one field of the given source.
platform::widgets::TDBMemo *memo(const char *name, TDataSource *src, const char *fieldName, QWidget *parent)
{
    auto *m = named(new platform::widgets::TDBMemo(parent), name);
    m->SetDataSource(src);
    m->SetDataField(QLatin1String(fieldName));
    return m;
}

} // namespace

// Fills the setup record, makes the frame, then copies the frame's widgets into this form's
// fields. buildQueries must run before buildBandsPage, because the songs and albums grids bind
// dsSongs and dsAlbum.
void TSprFormCD::build()
{
    TCDDM *dm = G().CDDM;
    kit::TRefListSetup setup;
    setup.ObjectName = "SprFormCD";
    setup.Title = QStringLiteral("Справочники каталога CD");
    setup.Section = QStringLiteral("SprCD");
    setup.Separator = QString();
    setup.LanguageFile = LanguageFile();
    setup.MinimumSize = {640, 480};
    setup.Size = {940, 620};
    setup.Maximizable = true;
    // The list of a page: the rows counted and found in (its first column), and where a typed
    // name goes; the other pages add nothing.
    const std::pair<const char *, QString> pages[] = {
        {"TabSheet1", QStringLiteral("1. Исполнители")}, {"TabSheet2", QStringLiteral("2. Издатели")},
        {"TabSheet3", QStringLiteral("3. Стили")},       {"TabSheet4", QStringLiteral("4. Состояния")},
        {"TabSheet5", QStringLiteral("5. Прочее")},      {"tsNone", QString()}};
    // Indexed by page number and read only for i <= pgStates, so its four entries line up with
    // bands, publishers, genres and states. Bands add into "Band", the other three into "Name".
    const std::pair<TTable *TCDDM::*, const char *> targets[] = {{&TCDDM::tblBands, "Band"},
                                                                  {&TCDDM::tblPublisher, "Name"},
                                                                  {&TCDDM::tblGenres, "Name"},
                                                                  {&TCDDM::tblState, "Name"}};
    // Runs for i = 0 to pgNone inclusive, which is the six entries of pages. Each page's lambda
    // captures its own i, so PageList is asked on every call rather than once.
    for (int i = 0; i <= pgNone; ++i) {
        kit::TRefListPage page = kit::GridPage(pages[i].first, pages[i].second, [this, i] { return PageList(i); });
        if (i <= pgStates)
            kit::AddsInto(page, tableOf(targets[i].first), QLatin1String(targets[i].second));
        setup.Pages << page;
    }
    setup.LastPageHidden = true;
    setup.Bar = {kit::TRefListBarItem::Exit, kit::TRefListBarItem::CountCaption, kit::TRefListBarItem::Count,
                 kit::TRefListBarItem::NameBox, kit::TRefListBarItem::Add};
    setup.ExitText = QStringLiteral("Выход ");
    // The band and the parameter take their dependent rows along (the band asks once more).
    setup.Cascades = {{tableOf(&TCDDM::tblBands),
                       [] {
                           TCDDM *dm = G().CDDM;
                           // When DeleteBand returns false, the cascade reports failure and
                           // nothing is refreshed. On success, the songs table is refreshed and
                           // the scroll handler runs, so the lists follow the band that is now
                           // current.
                           if (!dm->DeleteBand())
                               return false;
                           dm->tblSongs->Refresh();
                           dm->tblBandsAfterScroll();
                           return true;
                       },
                       false},
                      {tableOf(&TCDDM::tblParams), [] { return G().CDDM->DeleteParam(); }, false}};
    // A state still given to discs stays, as in every catalogue.
    setup.InUse = {kit::UsedBy(tableOf(&TCDDM::tblState), [] { return G().CDDM->Sess_cd; }, QStringLiteral("ID"),
                               QStringLiteral("CD"), QStringLiteral("StateID"), QStringLiteral("CStateUsed"))};
    setup.RowsDeleted = [] { G().CDDM->RowsDeleted.Announce(); };
    // Keys the frame passes on go to bandKey, which acts only on the bands page.
    setup.OwnKeys = [this](int key) { return bandKey(key); };
    setup.PageChanged = [this] { pageShown(); };
    // A band's or publisher's notes and picture typed into their boxes are kept on close.
    setup.PostedOnClose = [] {
        TCDDM *dm = G().CDDM;
        return dm ? QList<TDataSet *>{dm->tblBands, dm->tblPublisher} : QList<TDataSet *>();
    };
    // setup is moved into the frame and not touched afterwards.
    Frame = new kit::TRefListFrame(this, std::move(setup));
    Language = Frame->Language;
    PageControl1 = Frame->PageControl;
    TabSheet1 = Frame->Pages[pgBands];
    TabSheet2 = Frame->Pages[pgPublishers];
    TabSheet3 = Frame->Pages[pgGenres];
    TabSheet4 = Frame->Pages[pgStates];
    TabSheet5 = Frame->Pages[pgOther];
    tsNone = Frame->Pages[pgNone];
    cmdExit = Frame->ExitButton;
    lblStat = Frame->CountCaption;
    dbStat = Frame->Count;
    eName = Frame->NameBox;
    cmdAdd = Frame->AddButton;

    buildQueries();
    buildBandsPage();
    buildPublishersPage();
    // One grid filling a whole page through a horizontal layout with stretch 1.
    auto single = [&](QWidget *p, const char *name, TDataSource *source) {
        TDBGrid *g = Frame->ListGrid(p, name, source);
        auto *h = new QHBoxLayout(p);
        h->addWidget(g, 1);
        return g;
    };
    DBGrid2 = single(TabSheet3, "DBGrid2", dm->dsGenres);
    DBGrid3 = single(TabSheet4, "DBGrid3", dm->dsState);
    // The states list gets a colour column; DBGrid3CellClick passes clicks on it to the frame with
    // the same table.
    Frame->ColorColumn(*DBGrid3, tableOf(&TCDDM::tblState));
    buildOtherPage();
}

void TSprFormCD::buildQueries()
{
    TCDDM *dm = G().CDDM;
    // The band's songs: every song with its bands; the band filter picks the current band's.
    qSongs = kit::NewListQuery(dm->Sess_cd, this, "qSongs", BandSongsLines());
    kit::AddQueryField(*qSongs, "Song", ftString, 50, true, 40, QStringLiteral("Название"));
    kit::AddQueryField(*qSongs, "Time", ftString, 5, true, 0, QStringLiteral("Время"));
    kit::AddQueryField(*qSongs, "Year", ftSmallint, 0, true, 5, QString());
    kit::AddQueryField(*qSongs, "Comment", ftString, 255, false, 0, QString());
    kit::AddQueryField(*qSongs, "BandID", ftInteger, 0, false, 0, QString());
    kit::AddQueryField(*qSongs, "SongID", ftInteger, 0, false, 0, QString());
    qAlbum = kit::NewListQuery(dm->Sess_cd, this, "qAlbum", BandAlbumsLines());
    kit::AddQueryField(*qAlbum, "Year", ftSmallint, 0, true, 5, QStringLiteral("Год"));
    kit::AddQueryField(*qAlbum, "Album", ftString, 50, true, 35, QStringLiteral("Название"));
    kit::AddQueryField(*qAlbum, "Time", ftString, 5, true, 0, QStringLiteral("Время"));
    kit::AddQueryField(*qAlbum, "AlbumID", ftInteger, 0, false, 0, QString());
    kit::AddQueryField(*qAlbum, "BandID", ftInteger, 0, false, 0, QString());
    // Nothing shows until a band is current.
    for (TQuery *q : {qSongs, qAlbum}) {
        // bandScrolled replaces this filter; for example, band 7 gives "BandID = 7" on both
        // queries.
        q->Filter = QStringLiteral("BandID = -1");
        q->Filtered = true;
    }
    // Each source is bound to its query here, before the bands page builds the grids that use it.
    dsSongs = new TDataSource(this);
    dsSongs->setObjectName(QStringLiteral("dsSongs"));
    dsSongs->SetDataSet(qSongs);
    dsAlbum = new TDataSource(this);
    dsAlbum->setObjectName(QStringLiteral("dsAlbum"));
    dsAlbum->SetDataSet(qAlbum);
}

void TSprFormCD::buildBandsPage()
{
    TCDDM *dm = G().CDDM;
    // Bands: the list, the band's songs and albums, its picture and comment.
    auto *h = new QHBoxLayout(TabSheet1);
    // The band list takes two parts of the width and the right-hand column three.
    DBGrid4 = Frame->ListGrid(TabSheet1, "DBGrid4", dm->dsBands);
    h->addWidget(DBGrid4, 2);
    auto *v = new QVBoxLayout();
    PageControl2 = named(new QTabWidget(TabSheet1), "PageControl2");
    PageControl2->setDocumentMode(true);
    tsSongs = named(new QWidget(PageControl2), "tsSongs");
    tsAlbums = named(new QWidget(PageControl2), "tsAlbums");
    PageControl2->addTab(tsSongs, QStringLiteral("Произведения"));
    PageControl2->addTab(tsAlbums, QStringLiteral("Альбомы"));
    DBGrid5 = Frame->ListGrid(tsSongs, "DBGrid5", dsSongs, false);
    DBGrid6 = Frame->ListGrid(tsAlbums, "DBGrid6", dsAlbum, false);
    // Each lower tab gets a zero-margin layout holding only its grid.
    for (auto [p, g] : {std::pair{tsSongs, DBGrid5}, std::pair{tsAlbums, DBGrid6}}) {
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(g);
    }
    v->addWidget(PageControl2, 1);
    auto *b = new QHBoxLayout();
    lblPos = named(new QLabel(QStringLiteral("Записей"), TabSheet1), "lblPos");
    // Starts at "0"; PageControl2Change writes the row count of the lower tab shown.
    dbPos = named(new QLabel(QStringLiteral("0"), TabSheet1), "dbPos");
    b->addWidget(lblPos);
    b->addWidget(dbPos);
    b->addStretch();
    // New, Edit and Delete run the same handlers as Ctrl+N, Ctrl+E and Ctrl+D in bandKey.
    const kit::TRowButtons titles = kit::AddRowButtons(TabSheet1, b, {"cmdNew", "cmdEdit", "cmdDelete"},
                                                       [this] { cmdNewClick(); }, [this] { cmdEditClick(); },
                                                       [this] { cmdDeleteClick(); });
    cmdNew = titles.New, cmdEdit = titles.Edit, cmdDelete = titles.Delete;
    v->addLayout(b);
    auto *bottom = new QHBoxLayout();
    // The band's picture comes from the Image field of the current band, in a 130 by 130 box.
    DBJPEGImage2 = kit::NewListPicture(TabSheet1, "DBJPEGImage2", dm->dsBands, QStringLiteral("Image"), {130, 130});
    bottom->addWidget(DBJPEGImage2, 0, Qt::AlignTop);
    const kit::TPictureButtons bandPicture = kit::AddPictureButtons(
        TabSheet1, bottom, {"BitBtn4", "BitBtn5", "BitBtn6"}, [this] { BitBtn4Click(); }, [this] { BitBtn5Click(); },
        [this] { BitBtn6Click(); });
    // The three buttons are load, clear and view, in that order.
    BitBtn4 = bandPicture.Load, BitBtn5 = bandPicture.Clear, BitBtn6 = bandPicture.View;
    DBMemo1 = memo("DBMemo1", dm->dsBands, "Comment", TabSheet1);
    // Capped at the picture's 130 height so the bottom row stays level.
    DBMemo1->setMaximumHeight(130);
    bottom->addWidget(DBMemo1, 1);
    v->addLayout(bottom);
    h->addLayout(v, 3);
}

void TSprFormCD::buildPublishersPage()
{
    TCDDM *dm = G().CDDM;
    // Publishers: the list, the label picture and the note.
    auto *h = new QHBoxLayout(TabSheet2);
    DBGrid1 = Frame->ListGrid(TabSheet2, "DBGrid1", dm->dsPublisher);
    h->addWidget(DBGrid1, 2);
    auto *v = new QVBoxLayout();
    auto *top = new QHBoxLayout();
    // The publisher's label picture comes from the ImgLabel field.
    DBJPEGImage1 = kit::NewListPicture(TabSheet2, "DBJPEGImage1", dm->dsPublisher, QStringLiteral("ImgLabel"), {130, 130});
    top->addWidget(DBJPEGImage1);
    const kit::TPictureButtons labelPicture = kit::AddPictureButtons(
        TabSheet2, top, {"BitBtn1", "BitBtn2", "BitBtn3"}, [this] { BitBtn1Click(); }, [this] { BitBtn2Click(); },
        [this] { BitBtn3Click(); });
    BitBtn1 = labelPicture.Load, BitBtn2 = labelPicture.Clear, BitBtn3 = labelPicture.View;
    top->addStretch();
    v->addLayout(top);
    DBMemo2 = memo("DBMemo2", dm->dsPublisher, "Note", TabSheet2);
    v->addWidget(DBMemo2, 1);
    h->addLayout(v, 3);
}

void TSprFormCD::buildOtherPage()
{
    TCDDM *dm = G().CDDM;
    // Other: parameters with their values, places and positions, media types, formats.
    auto *g = new QGridLayout(TabSheet5);
    // Each group box gets a horizontal layout, so the grids the loop below adds sit side by side
    // in it.
    auto box = [&](const char *name, const QString &caption) {
        auto *b = named(new QGroupBox(caption, TabSheet5), name);
        new QHBoxLayout(b);
        return b;
    };
    gbParams = box("gbParams", QStringLiteral("Дополнителные параметры"));
    DBGrid11 = Frame->ListGrid(gbParams, "DBGrid11", dm->dsParams);
    DBGrid12 = Frame->ListGrid(gbParams, "DBGrid12", dm->dsPValue);
    gbPlaces = box("gbPlaces", QStringLiteral("Местоположение"));
    DBGrid7 = Frame->ListGrid(gbPlaces, "DBGrid7", dm->dsVPlace);
    DBGrid8 = Frame->ListGrid(gbPlaces, "DBGrid8", dm->dsVPos);
    gbTypes = box("gbTypes", QStringLiteral("Виды носителей"));
    DBGrid9 = Frame->ListGrid(gbTypes, "DBGrid9", dm->dsSTypes);
    DBGrid9->SetAutoFitColWidths(true);
    gbFormats = box("gbFormats", QStringLiteral("Форматы"));
    DBGridEh1 = Frame->ListGrid(gbFormats, "DBGridEh1", dm->dsFormats);
    // Parameters sit beside their values and places beside their positions; types and formats hold
    // one grid each.
    for (auto [b, grids] : {std::pair{gbParams, QList<TDBGrid *>{DBGrid11, DBGrid12}},
                            std::pair{gbPlaces, QList<TDBGrid *>{DBGrid7, DBGrid8}},
                            std::pair{gbTypes, QList<TDBGrid *>{DBGrid9}}, std::pair{gbFormats, QList<TDBGrid *>{DBGridEh1}}})
        for (TDBGrid *x : grids)
            b->layout()->addWidget(x);
    g->addWidget(gbParams, 0, 0);
    g->addWidget(gbPlaces, 0, 1);
    g->addWidget(gbTypes, 1, 0);
    g->addWidget(gbFormats, 1, 1);
}

// The constructor blocked the page signal, so the first page setup and the preview binding happen
// here, after the base show, inside Guarded.
void TSprFormCD::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Guarded(this, [this] {
        PageControl1Change();
        bindPreview();
    });
}

// Does nothing while no preview exists. The bands page binds the band's Image; every other page
// binds the publisher's ImgLabel.
void TSprFormCD::bindPreview()
{
    if (!Preview)
        return;
    TCDDM *dm = G().CDDM;
    if (PageControl1->currentIndex() == pgBands)
        Preview->Bind(dm->dsBands, QStringLiteral("Image"));
    else
        Preview->Bind(dm->dsPublisher, QStringLiteral("ImgLabel"));
}

void TSprFormCD::ShowRecordCount() { Frame->RefreshCount(); }

void TSprFormCD::PageControl1Change() { Frame->PageChange(); }

// On the bands page, moving to the first band and calling the scroll handler refilters songs and
// albums on that band. Any other page clears BandsPageActive.
void TSprFormCD::pageShown()
{
    TCDDM *dm = G().CDDM;
    if (PageControl1->currentIndex() == pgBands) {
        dm->BandsPageActive = true;
        // Its scroll handler filters the songs and albums.
        dm->tblBands->First();
        dm->tblBandsAfterScroll();
    } else {
        dm->BandsPageActive = false;
    }
}

// Counts the rows of the query on the lower tab shown; a closed query counts 0.
void TSprFormCD::PageControl2Change()
{
    TQuery *q = PageControl2->currentIndex() == lpAlbums ? qAlbum : qSongs;
    dbPos->setText(QString::number(q->Active() ? q->RecordCount() : 0));
}

// For example, band 12 sets "BandID = 12" on both queries, and the count of the lower tab shown is
// then refreshed.
void TSprFormCD::bandScrolled(qint64 bandId)
{
    const QString filter = QStringLiteral("BandID = %1").arg(bandId);
    for (TQuery *q : {qSongs, qAlbum}) {
        q->Filter = filter;
        q->Filtered = true;
    }
    PageControl2Change();
}

void TSprFormCD::eNameChange() { Frame->NameChanged(); }

void TSprFormCD::cmdAddClick() { Frame->Add(); }

void TSprFormCD::cmdExitClick() { close(); }

// While the picker runs, FromLists is set and PickerBandID holds the current band's id, or 0 with
// no band or a closed table. Both are reset on the normal path and before an exception is
// rethrown. Afterwards both queries reopen on their current keys.
void TSprFormCD::cmdNewClick()
{
    TDiscGlobals &g = G();
    TCDDM *dm = g.CDDM;
    g.FromLists = true;
    g.PickerBandID = dm->tblBands->Active() && !dm->tblBands->IsEmpty()
                         ? dm->tblBands->FieldValue(QStringLiteral("BandID")).toLongLong()
                         : 0;
    auto restore = [&g] {
        g.FromLists = false;
        g.PickerBandID = 0;
    };
    try {
        TNewUnitForm picker(this);
        picker.exec();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    reopen(qSongs, QStringLiteral("SongID"));
    reopen(qAlbum, QStringLiteral("AlbumID"));
    PageControl2Change();
    ShowRecordCount(); // the picker may have added bands
    dm->RowsDeleted.Announce();
}

void TSprFormCD::cmdEditClick()
{
    TDiscGlobals &g = G();
    TCDDM *dm = g.CDDM;
    // A song needs an open, non-empty list and a non-null SongID; otherwise nothing opens.
    if (PageControl2->currentIndex() == lpSongs) {
        if (!qSongs->Active() || qSongs->IsEmpty() || qSongs->FieldValue(QStringLiteral("SongID")).isNull())
            return;
        const qint64 id = qSongs->FieldValue(QStringLiteral("SongID")).toLongLong();
        g.FromLists = true;
        // The song table leaves the track list for the editor's time, so that it can stand on
        // a song no disc holds.
        dm->tblSongs->SetMasterSource(nullptr);
        // Puts the track-list master back and clears FromLists, both after the editor and before
        // an exception is rethrown.
        auto restore = [&] {
            dm->tblSongs->SetMasterSource(dm->dsCont);
            g.FromLists = false;
        };
        try {
            dm->tblSongs->Locate(QStringLiteral("SongID"), id);
            g.EditSongID = id;
            TEdPosForm editor(this);
            editor.exec();
        } catch (...) {
            restore();
            throw;
        }
        restore();
        reopen(qSongs, QStringLiteral("SongID"));
    } else {
        // The albums table is filtered to the chosen AlbumID for the editor's time, then
        // unfiltered on both paths.
        if (!qAlbum->Active() || qAlbum->IsEmpty())
            return;
        TTable *albums = dm->tblAlbums;
        albums->Filter = QStringLiteral("AlbumID = %1").arg(qAlbum->FieldValue(QStringLiteral("AlbumID")).toLongLong());
        albums->Filtered = true;
        try {
            TEdAlbumForm editor(this);
            editor.exec();
        } catch (...) {
            albums->Filtered = false;
            throw;
        }
        albums->Filtered = false;
        reopen(qAlbum, QStringLiteral("AlbumID"));
    }
    PageControl2Change();
}

// Works on the lower tab shown. The question starts as the plain message plus " 'name' ?". When
// the song has tracks, or the album has songs on no other album, it is replaced by a fuller text.
// For example, a song with 3 tracks on 2 discs fills the template with the name, 3 and 2.
void TSprFormCD::cmdDeleteClick()
{
    TCDDM *dm = G().CDDM;
    const bool songs = PageControl2->currentIndex() == lpSongs;
    TQuery *q = songs ? qSongs : qAlbum;
    const QString key = songs ? QStringLiteral("SongID") : QStringLiteral("AlbumID");
    if (!q->Active() || q->IsEmpty() || q->FieldValue(key).isNull())
        return;
    const QString name = q->FieldValue(songs ? QStringLiteral("Song") : QStringLiteral("Album")).toString();
    QString text = Language->GetMessageText(songs ? QStringLiteral("CDDelSong") : QStringLiteral("CDDelAlbum")) +
                   QStringLiteral(" '") + name + QStringLiteral("' ?");
    if (songs) {
        // The song's tracks go with it, from every disc that has them.
        const TSongTracks tracks = SongTracks(*dm->Sess_cd, q->FieldValue(key).toLongLong());
        if (tracks.Tracks > 0)
            text = Language->GetMessageText(QStringLiteral("CDDelSongTracks")).arg(name).arg(tracks.Tracks).arg(tracks.Discs);
    } else {
        // The album's songs that are on no other album go with it, and their tracks with them.
        const TAlbumOwnSongs own = AlbumOwnSongs(*dm->Sess_cd, q->FieldValue(key).toLongLong());
        if (own.Songs > 0)
            text = Language->GetMessageText(QStringLiteral("CDDelAlbumSongs")).arg(name).arg(own.Songs).arg(own.Discs);
    }
    // Only an answer that includes BtnOk goes on; Cancel or closing the box ends here with nothing
    // deleted.
    if (!(platform::ui().message(this, text, platform::MsgIcon::Question, platform::BtnOk | platform::BtnCancel) &
          platform::BtnOk))
        return;
    const qint64 id = q->FieldValue(key).toLongLong();
    if (songs) {
        dm->DeleteSong(id);
    } else {
        // DeleteAlbum works on the albums table's current row, so the album is located first. If
        // it is not found, nothing is deleted and nothing refreshed.
        if (!dm->tblAlbums->Locate(QStringLiteral("AlbumID"), id))
            return;
        dm->DeleteAlbum();
        dm->tblCrAlbums->Refresh();
    }
    // The song table, its links, the track list shown elsewhere and the discs' bands in the
    // main list lose the rows as well.
    dm->tblSongs->Refresh();
    // The contents query is reopened only if it was open, so a closed one stays closed.
    if (dm->qContents->Active()) {
        dm->qContents->Close();
        dm->qContents->Open();
    }
    dm->RefreshList();
    reopen(qSongs, QStringLiteral("SongID"));
    reopen(qAlbum, QStringLiteral("AlbumID"));
    PageControl2Change();
}

// Keeps the current key across a close and reopen. For example, with song 42 current, the cursor
// goes back to 42 if it still exists. From an empty or closed query, the cursor stays where Open
// puts it.
void TSprFormCD::reopen(TQuery *q, const QString &keyField)
{
    const QVariant at = q->Active() && !q->IsEmpty() ? q->FieldValue(keyField) : QVariant();
    q->Close();
    q->Open();
    if (!at.isNull())
        q->Locate(keyField, at);
}

void TSprFormCD::DBGrid3CellClick(const QModelIndex &index)
{
    Frame->ColorCellClicked(*DBGrid3, *G().CDDM->tblState, index);
}

void TSprFormCD::DeleteGridRow(TDBGrid *grid) { Frame->DeleteRow(*grid); }

// The preview opens on the panel option and is tied to this window and its language file.
void TSprFormCD::viewPicture(TDataSource *source, const QString &field)
{
    kit::TfrmPreview::ShowPicture(Preview, kit::TPreviewOption::OnPanel, this, source, field, LanguageFile());
}

// Loading goes through the picture widget; clearing, on the next line, empties the publisher's
// field directly.
void TSprFormCD::BitBtn1Click() { kit::LoadPictureFile(this, *DBJPEGImage1, Language->GetMessageText(QStringLiteral("JPGFilter"))); }
void TSprFormCD::BitBtn2Click() { kit::ClearPicture(*G().CDDM->tblPublisher, QStringLiteral("ImgLabel")); }
void TSprFormCD::BitBtn3Click() { viewPicture(G().CDDM->dsPublisher, QStringLiteral("ImgLabel")); }
// Same as buttons 1 to 3, for the band's Image field.
void TSprFormCD::BitBtn4Click() { kit::LoadPictureFile(this, *DBJPEGImage2, Language->GetMessageText(QStringLiteral("JPGFilter"))); }
void TSprFormCD::BitBtn5Click() { kit::ClearPicture(*G().CDDM->tblBands, QStringLiteral("Image")); }
void TSprFormCD::BitBtn6Click() { viewPicture(G().CDDM->dsBands, QStringLiteral("Image")); }

// Every key goes to the frame, which passes the ones it does not handle to bandKey through
// OwnKeys.
bool TSprFormCD::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) { return Frame->HandleKey(key, modifiers); }

// Maps N, E and D to new, edit and delete through a table of member pointers. Each action runs
// under Guarded, and any other key, or any page but bands, returns false.
bool TSprFormCD::bandKey(int key)
{
    if (PageControl1->currentIndex() != pgBands)
        return false;
    const std::pair<int, void (TSprFormCD::*)()> actions[] = {
        {Qt::Key_N, &TSprFormCD::cmdNewClick}, {Qt::Key_E, &TSprFormCD::cmdEditClick}, {Qt::Key_D, &TSprFormCD::cmdDeleteClick}};
    for (const auto &[k, f] : actions)
        if (key == k) {
            // f is copied in explicitly because a structured binding cannot be captured by name in
            // C++17.
            Guarded(this, [this, f = f] { (this->*f)(); });
            return true;
        }
    return false;
}

// The preview is closed together with the window before the base close runs.
void TSprFormCD::closeEvent(QCloseEvent *e)
{
    kit::TfrmPreview::CloseWith(Preview, this);
    QDialog::closeEvent(e);
}

} // namespace disc
