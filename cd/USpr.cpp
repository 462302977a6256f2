#include "cd/USpr.h"

#include "cd/DataModule.h"
#include "cd/UEdAlbumForm.h"
#include "cd/UEditPos.h"
#include "cd/UMyVar.h"
#include "cd/UNewUnit.h"
#include "kit/editors/EditRules.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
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
#include <QTabWidget>
#include <QVBoxLayout>

namespace disc {

using namespace platform::db;
using kit::Guarded;
using kit::IsEditing;
using kit::PostIfEditing;
using platform::widgets::TDBGrid;

namespace {

QPointer<TSprFormCD> g_spr;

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

void FreeSpr()
{
    kit::CloseAndDelete(g_spr.data());
    G().SprFormCreated = false;
}

TSprFormCD::TSprFormCD(QWidget *owner) : QDialog(owner)
{
    TCDDM *dm = G().CDDM;
    build();
    kit::TranslateForm(this, Language, UserFont(font()));
    dm->BandsPageActive = true;
    dm->OnBandScroll = [this](qint64 id) { bandScrolled(id); };
    qSongs->Open();
    qAlbum->Open();
    PageControl1->setCurrentIndex(pgBands);
    PageControl2->setCurrentIndex(lpSongs);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { Guarded(this, [this] { PageControl1Change(); }); });
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { Guarded(this, [this] { PageControl2Change(); }); });
    // The window sees its keys before the control with the focus does.
    qApp->installEventFilter(this);
    // A band's or publisher's notes and picture typed into their boxes are kept on close.
    kit::PostEditsOnClose(this, [] {
        TCDDM *dm = G().CDDM;
        return dm ? QList<TDataSet *>{dm->tblBands, dm->tblPublisher} : QList<TDataSet *>();
    });
}

TSprFormCD::~TSprFormCD()
{
    qApp->removeEventFilter(this);
    if (TCDDM *dm = G().CDDM) {
        dm->OnBandScroll = nullptr;
        dm->BandsPageActive = false;
    }
    delete Preview.data();
}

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

void TSprFormCD::build()
{
    TCDDM *dm = G().CDDM;
    setObjectName(QStringLiteral("SprFormCD"));
    setWindowTitle(QStringLiteral("Справочники каталога CD"));
    setMinimumSize(640, 480);
    resize(940, 620);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    Language = kit::AttachFormTexts(this, {QStringLiteral("SprCD"), LanguageFile(), QString()}).Language;

    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto grid = [&](const char *name, TDataSource *src, QWidget *parent, bool editable = true) {
        auto *g = kit::NewListGrid(parent, name, src, editable);
        if (editable)
            g->OnKeyDown = [this](TDBGrid &gr, QKeyEvent *e) {
                const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
                if (e->key() != Qt::Key_Delete || mods != Qt::ControlModifier)
                    return false;
                Guarded(this, [&] { DeleteGridRow(&gr); });
                return true;
            };
        return g;
    };
    auto field = [&](TQuery *q, const char *n, TFieldType t, int size, bool visible, int width, const QString &label) {
        kit::AddQueryField(*q, n, t, size, visible, width, label);
    };
    auto picture = [&](const char *name, TDataSource *src, const char *fieldName, QWidget *parent) {
        auto *p = named(new platform::widgets::TDBJPEGImage(parent), name);
        p->SetDataSource(src);
        p->SetDataField(QLatin1String(fieldName));
        p->Stretch = true;
        p->setFixedSize(130, 130);
        p->setFrameShape(QFrame::StyledPanel);
        return p;
    };
    auto memo = [&](const char *name, TDataSource *src, const char *fieldName, QWidget *parent) {
        auto *m = named(new platform::widgets::TDBMemo(parent), name);
        m->SetDataSource(src);
        m->SetDataField(QLatin1String(fieldName));
        return m;
    };

    // The band's songs: every song with its bands; the band filter picks the current band's.
    qSongs = new TQuery(dm->Sess_cd, this);
    qSongs->setObjectName(QStringLiteral("qSongs"));
    qSongs->SQL.Assign({QStringLiteral("SELECT Cr_bands.BandID, Songs.SongID, Songs.Song, Songs.\"Time\", Songs.Comment, Songs.\"Year\""),
                        QStringLiteral("FROM \"CR_BANDS.DB\" Cr_bands"), QStringLiteral("   FULL OUTER JOIN \"SONGS.DB\" Songs"),
                        QStringLiteral("   ON  (Cr_bands.SongID = Songs.SongID)  "),
                        QStringLiteral("ORDER BY Cr_bands.BandID, ") + dictionaryOrder(QStringLiteral("Songs.Song"))});
    field(qSongs, "Song", ftString, 50, true, 40, QStringLiteral("Название"));
    field(qSongs, "Time", ftString, 5, true, 0, QStringLiteral("Время"));
    field(qSongs, "Year", ftSmallint, 0, true, 5, QString());
    field(qSongs, "Comment", ftString, 255, false, 0, QString());
    field(qSongs, "BandID", ftInteger, 0, false, 0, QString());
    field(qSongs, "SongID", ftInteger, 0, false, 0, QString());
    qAlbum = new TQuery(dm->Sess_cd, this);
    qAlbum->setObjectName(QStringLiteral("qAlbum"));
    qAlbum->SQL.Assign({QStringLiteral("SELECT Albums.AlbumID, Albums.Album, Albums.\"Year\", Albums.\"Time\", Cr_abands.BandID"),
                        QStringLiteral("FROM \"ALBUMS.DB\" Albums"), QStringLiteral("   INNER JOIN \"CR_ABANDS.DB\" Cr_abands"),
                        QStringLiteral("   ON  (Albums.AlbumID = Cr_abands.AlbumID)  "),
                        QStringLiteral("GROUP BY Albums.AlbumID, Albums.Album, Albums.\"Year\", Albums.\"Time\", Cr_abands.BandID")});
    field(qAlbum, "Year", ftSmallint, 0, true, 5, QStringLiteral("Год"));
    field(qAlbum, "Album", ftString, 50, true, 35, QStringLiteral("Название"));
    field(qAlbum, "Time", ftString, 5, true, 0, QStringLiteral("Время"));
    field(qAlbum, "AlbumID", ftInteger, 0, false, 0, QString());
    field(qAlbum, "BandID", ftInteger, 0, false, 0, QString());
    // Nothing shows until a band is current.
    for (TQuery *q : {qSongs, qAlbum}) {
        q->Filter = QStringLiteral("BandID = -1");
        q->Filtered = true;
    }
    dsSongs = new TDataSource(this);
    dsSongs->setObjectName(QStringLiteral("dsSongs"));
    dsSongs->SetDataSet(qSongs);
    dsAlbum = new TDataSource(this);
    dsAlbum->setObjectName(QStringLiteral("dsAlbum"));
    dsAlbum->SetDataSet(qAlbum);

    auto *root = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->setTabPosition(QTabWidget::South);
    auto page = [&](const char *name, const QString &caption) {
        QWidget *p = named(new QWidget(PageControl1), name);
        PageControl1->addTab(p, caption);
        return p;
    };
    TabSheet1 = page("TabSheet1", QStringLiteral("1. Исполнители"));
    TabSheet2 = page("TabSheet2", QStringLiteral("2. Издатели"));
    TabSheet3 = page("TabSheet3", QStringLiteral("3. Стили"));
    TabSheet4 = page("TabSheet4", QStringLiteral("4. Состояния"));
    TabSheet5 = page("TabSheet5", QStringLiteral("5. Прочее"));
    tsNone = page("tsNone", QString());
    PageControl1->setTabVisible(pgNone, false);
    root->addWidget(PageControl1, 1);

    {   // Bands: the list, the band's songs and albums, its picture and comment.
        auto *h = new QHBoxLayout(TabSheet1);
        DBGrid4 = grid("DBGrid4", dm->dsBands, TabSheet1);
        h->addWidget(DBGrid4, 2);
        auto *v = new QVBoxLayout();
        PageControl2 = named(new QTabWidget(TabSheet1), "PageControl2");
        PageControl2->setDocumentMode(true);
        tsSongs = named(new QWidget(PageControl2), "tsSongs");
        tsAlbums = named(new QWidget(PageControl2), "tsAlbums");
        PageControl2->addTab(tsSongs, QStringLiteral("Произведения"));
        PageControl2->addTab(tsAlbums, QStringLiteral("Альбомы"));
        DBGrid5 = grid("DBGrid5", dsSongs, tsSongs, false);
        DBGrid6 = grid("DBGrid6", dsAlbum, tsAlbums, false);
        for (auto [p, g] : {std::pair{tsSongs, DBGrid5}, std::pair{tsAlbums, DBGrid6}}) {
            auto *l = new QVBoxLayout(p);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(g);
        }
        v->addWidget(PageControl2, 1);
        auto *b = new QHBoxLayout();
        lblPos = named(new QLabel(QStringLiteral("Записей"), TabSheet1), "lblPos");
        dbPos = named(new QLabel(QStringLiteral("0"), TabSheet1), "dbPos");
        b->addWidget(lblPos);
        b->addWidget(dbPos);
        b->addStretch();
        cmdNew = kit::NewListButton(TabSheet1, "cmdNew", QStringLiteral("Добавить"), [this] { cmdNewClick(); });
        cmdEdit = kit::NewListButton(TabSheet1, "cmdEdit", QStringLiteral("Редактировать"), [this] { cmdEditClick(); });
        cmdDelete = kit::NewListButton(TabSheet1, "cmdDelete", QStringLiteral("Удалить"), [this] { cmdDeleteClick(); });
        cmdNew->setToolTip(QStringLiteral("Ctrl+N"));
        cmdEdit->setToolTip(QStringLiteral("Ctrl+E"));
        cmdDelete->setToolTip(QStringLiteral("Ctrl+D"));
        for (QPushButton *x : {cmdNew, cmdEdit, cmdDelete})
            b->addWidget(x);
        v->addLayout(b);
        auto *bottom = new QHBoxLayout();
        DBJPEGImage2 = picture("DBJPEGImage2", dm->dsBands, "Image", TabSheet1);
        bottom->addWidget(DBJPEGImage2, 0, Qt::AlignTop);
        auto *pb = new QVBoxLayout();
        BitBtn4 = kit::NewListButton(TabSheet1, "BitBtn4", QStringLiteral("Загрузить"), [this] { BitBtn4Click(); });
        BitBtn5 = kit::NewListButton(TabSheet1, "BitBtn5", QStringLiteral("Очистить"), [this] { BitBtn5Click(); });
        BitBtn6 = kit::NewListButton(TabSheet1, "BitBtn6", QStringLiteral("Посмотреть"), [this] { BitBtn6Click(); });
        for (QPushButton *x : {BitBtn4, BitBtn5, BitBtn6})
            pb->addWidget(x);
        pb->addStretch();
        bottom->addLayout(pb);
        DBMemo1 = memo("DBMemo1", dm->dsBands, "Comment", TabSheet1);
        DBMemo1->setMaximumHeight(130);
        bottom->addWidget(DBMemo1, 1);
        v->addLayout(bottom);
        h->addLayout(v, 3);
    }
    {   // Publishers: the list, the label picture and the note.
        auto *h = new QHBoxLayout(TabSheet2);
        DBGrid1 = grid("DBGrid1", dm->dsPublisher, TabSheet2);
        h->addWidget(DBGrid1, 2);
        auto *v = new QVBoxLayout();
        auto *top = new QHBoxLayout();
        DBJPEGImage1 = picture("DBJPEGImage1", dm->dsPublisher, "ImgLabel", TabSheet2);
        top->addWidget(DBJPEGImage1);
        auto *pb = new QVBoxLayout();
        BitBtn1 = kit::NewListButton(TabSheet2, "BitBtn1", QStringLiteral("Загрузить"), [this] { BitBtn1Click(); });
        BitBtn2 = kit::NewListButton(TabSheet2, "BitBtn2", QStringLiteral("Очистить"), [this] { BitBtn2Click(); });
        BitBtn3 = kit::NewListButton(TabSheet2, "BitBtn3", QStringLiteral("Посмотреть"), [this] { BitBtn3Click(); });
        for (QPushButton *x : {BitBtn1, BitBtn2, BitBtn3})
            pb->addWidget(x);
        pb->addStretch();
        top->addLayout(pb);
        top->addStretch();
        v->addLayout(top);
        DBMemo2 = memo("DBMemo2", dm->dsPublisher, "Note", TabSheet2);
        v->addWidget(DBMemo2, 1);
        h->addLayout(v, 3);
    }
    auto single = [&](QWidget *p, TDBGrid *g) {
        auto *h = new QHBoxLayout(p);
        h->addWidget(g, 1);
    };
    DBGrid2 = grid("DBGrid2", dm->dsGenres, TabSheet3);
    single(TabSheet3, DBGrid2);
    DBGrid3 = grid("DBGrid3", dm->dsState, TabSheet4);
    kit::PaintColorColumn(*DBGrid3);
    DBGrid3->OnCellClick = [this](TDBGrid &, const QModelIndex &i) { Guarded(this, [&] { DBGrid3CellClick(i); }); };
    single(TabSheet4, DBGrid3);
    {   // Other: parameters with their values, places and positions, media types, formats.
        auto *g = new QGridLayout(TabSheet5);
        auto box = [&](const char *name, const QString &caption) {
            auto *b = named(new QGroupBox(caption, TabSheet5), name);
            new QHBoxLayout(b);
            return b;
        };
        gbParams = box("gbParams", QStringLiteral("Дополнителные параметры"));
        DBGrid11 = grid("DBGrid11", dm->dsParams, gbParams);
        DBGrid12 = grid("DBGrid12", dm->dsPValue, gbParams);
        gbPlaces = box("gbPlaces", QStringLiteral("Местоположение"));
        DBGrid7 = grid("DBGrid7", dm->dsVPlace, gbPlaces);
        DBGrid8 = grid("DBGrid8", dm->dsVPos, gbPlaces);
        gbTypes = box("gbTypes", QStringLiteral("Виды носителей"));
        DBGrid9 = grid("DBGrid9", dm->dsSTypes, gbTypes);
        DBGrid9->SetAutoFitColWidths(true);
        gbFormats = box("gbFormats", QStringLiteral("Форматы"));
        DBGridEh1 = grid("DBGridEh1", dm->dsFormats, gbFormats);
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

    auto *bottom = new QHBoxLayout();
    cmdExit = kit::NewListButton(this, "cmdExit", QStringLiteral("Выход "), [this] { cmdExitClick(); });
    cmdExit->setToolTip(QStringLiteral("Ctrl+Q"));
    lblStat = named(new QLabel(QStringLiteral("Записей"), this), "lblStat");
    dbStat = named(new QLabel(QStringLiteral("0"), this), "dbStat");
    dbStat->setMinimumWidth(50);
    eName = named(new QLineEdit(this), "eName");
    connect(eName, &QLineEdit::textChanged, this, [this] { Guarded(this, [this] { eNameChange(); }); });
    kit::AddOnEnter(eName, [this] {
        if (cmdAdd->isEnabled())
            Guarded(this, [this] { cmdAddClick(); });
    });
    cmdAdd = kit::NewListButton(this, "cmdAdd", QStringLiteral("Добавить"), [this] { cmdAddClick(); });
    cmdAdd->setToolTip(QStringLiteral("Ctrl+Enter"));
    cmdAdd->setEnabled(false);
    bottom->addWidget(cmdExit);
    bottom->addWidget(lblStat);
    bottom->addWidget(dbStat);
    bottom->addWidget(eName, 1);
    bottom->addWidget(cmdAdd);
    root->addLayout(bottom);
}

void TSprFormCD::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Guarded(this, [this] {
        PageControl1Change();
        bindPreview();
    });
}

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

void TSprFormCD::ShowRecordCount()
{
    TDBGrid *g = PageList(PageControl1->currentIndex());
    if (g && g->DataSet() && g->DataSet()->Active())
        dbStat->setText(QString::number(g->DataSet()->RecordCount()));
}

void TSprFormCD::PageControl1Change()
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
    ShowRecordCount();
}

void TSprFormCD::PageControl2Change()
{
    TQuery *q = PageControl2->currentIndex() == lpAlbums ? qAlbum : qSongs;
    dbPos->setText(QString::number(q->Active() ? q->RecordCount() : 0));
}

void TSprFormCD::bandScrolled(qint64 bandId)
{
    const QString filter = QStringLiteral("BandID = %1").arg(bandId);
    for (TQuery *q : {qSongs, qAlbum}) {
        q->Filter = filter;
        q->Filtered = true;
    }
    PageControl2Change();
}

void TSprFormCD::eNameChange()
{
    const QString t = eName->text();
    cmdAdd->setEnabled(!t.isEmpty());
    TDBGrid *g = PageList(PageControl1->currentIndex());
    if (!t.isEmpty() && g && g->ColumnCount() > 0)
        kit::LocatePrefix(g->DataSet(), g->ColumnField(0), t);
}

void TSprFormCD::cmdAddClick()
{
    TCDDM *dm = G().CDDM;
    const QString text = kit::NameToAdd(this, Language, eName->text());
    if (text.isEmpty())
        return;
    std::pair<TDataSet *, const char *> target{nullptr, nullptr};
    switch (PageControl1->currentIndex()) {
    case pgBands: target = {dm->tblBands, "Band"}; break;
    case pgPublishers: target = {dm->tblPublisher, "Name"}; break;
    case pgGenres: target = {dm->tblGenres, "Name"}; break;
    case pgStates: target = {dm->tblState, "Name"}; break;
    default: break; // nothing to add on the other pages
    }
    if (target.first && !text.isEmpty()) {
        PostIfEditing(target.first);
        kit::AppendText(*target.first, QLatin1String(target.second), text);
        eName->clear();
    }
    ShowRecordCount();
}

void TSprFormCD::cmdExitClick() { close(); }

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
    if (PageControl2->currentIndex() == lpSongs) {
        if (!qSongs->Active() || qSongs->IsEmpty() || qSongs->FieldValue(QStringLiteral("SongID")).isNull())
            return;
        const qint64 id = qSongs->FieldValue(QStringLiteral("SongID")).toLongLong();
        g.FromLists = true;
        // The song table leaves the track list for the editor's time, so that it can stand on
        // a song no disc holds.
        dm->tblSongs->SetMasterSource(nullptr);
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
    if (!songs) {
        // The album's songs that are on no other album go with it, and their tracks with them.
        const QVariantList id{q->FieldValue(key)};
        const QString own = QStringLiteral("Select SongID From Cr_Albums Where AlbumID = ?1 And Not SongID in "
                                           "(Select SongID From Cr_Albums Where AlbumID <> ?1)");
        const int songCount = dm->Sess_cd->SelectValue(QStringLiteral("Select Count(Distinct SongID) From (%1)").arg(own), id).toInt();
        const int discCount =
            dm->Sess_cd->SelectValue(QStringLiteral("Select Count(Distinct DiscID) From Cr_CD Where SongID in (%1)").arg(own), id)
                .toInt();
        if (songCount > 0)
            text = Language->GetMessageText(QStringLiteral("CDDelAlbumSongs")).arg(name).arg(songCount).arg(discCount);
    }
    if (!(platform::ui().message(this, text, platform::MsgIcon::Question, platform::BtnOk | platform::BtnCancel) &
          platform::BtnOk))
        return;
    const qint64 id = q->FieldValue(key).toLongLong();
    if (songs) {
        dm->DeleteSong(id);
    } else {
        if (!dm->tblAlbums->Locate(QStringLiteral("AlbumID"), id))
            return;
        dm->DeleteAlbum();
        dm->tblCrAlbums->Refresh();
    }
    // The song table, its links and the track list shown elsewhere lose the rows as well.
    dm->tblSongs->Refresh();
    if (dm->qContents->Active()) {
        dm->qContents->Close();
        dm->qContents->Open();
    }
    reopen(qSongs, QStringLiteral("SongID"));
    reopen(qAlbum, QStringLiteral("AlbumID"));
    PageControl2Change();
}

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
    if (kit::IsColorCell(*DBGrid3, index))
        kit::ChooseRowColor(this, *G().CDDM->tblState);
}

void TSprFormCD::DeleteGridRow(TDBGrid *grid)
{
    TDataSet *ds = grid->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    if (ds->State() == dsInsert) {
        ds->Cancel();
        ShowRecordCount();
        return;
    }
    if (!platform::ui().confirm(this, platform::widgets::widgetText(QStringLiteral("NavDeleteQ"), QStringLiteral("Delete record?"))))
        return;
    TCDDM *dm = G().CDDM;
    // The band and the parameter take their dependent rows along (the band asks once more).
    if (ds == dm->tblBands) {
        if (dm->DeleteBand()) {
            dm->tblSongs->Refresh();
            dm->tblBandsAfterScroll();
        }
    } else if (ds == dm->tblParams) {
        dm->DeleteParam();
    } else {
        ds->Delete();
    }
    ShowRecordCount();
    dm->RowsDeleted.Announce();
}

void TSprFormCD::viewPicture(TDataSource *source, const QString &field)
{
    kit::TfrmPreview::ShowPicture(Preview, kit::TPreviewOption::OnPanel, this, source, field, LanguageFile());
}

void TSprFormCD::BitBtn1Click() { kit::LoadPictureFile(this, *DBJPEGImage1, Language->GetMessageText(QStringLiteral("JPGFilter"))); }
void TSprFormCD::BitBtn2Click() { kit::ClearPicture(*G().CDDM->tblPublisher, QStringLiteral("ImgLabel")); }
void TSprFormCD::BitBtn3Click() { viewPicture(G().CDDM->dsPublisher, QStringLiteral("ImgLabel")); }
void TSprFormCD::BitBtn4Click() { kit::LoadPictureFile(this, *DBJPEGImage2, Language->GetMessageText(QStringLiteral("JPGFilter"))); }
void TSprFormCD::BitBtn5Click() { kit::ClearPicture(*G().CDDM->tblBands, QStringLiteral("Image")); }
void TSprFormCD::BitBtn6Click() { viewPicture(G().CDDM->dsBands, QStringLiteral("Image")); }

bool TSprFormCD::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier)) != Qt::ControlModifier)
        return false;
    if (const int page = kit::DigitPage(key); page >= 0) {
        // A page beyond the last one leaves none chosen.
        const int target = page < pgNone ? page : int(pgNone);
        if (PageControl1->currentIndex() == target)
            Guarded(this, [this] { PageControl1Change(); });
        else
            PageControl1->setCurrentIndex(target);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (cmdAdd->isEnabled())
            Guarded(this, [this] { cmdAddClick(); });
        return true;
    }
    if (key == Qt::Key_Q) {
        cmdExitClick();
        return true;
    }
    if (PageControl1->currentIndex() == pgBands) {
        const std::pair<int, void (TSprFormCD::*)()> actions[] = {
            {Qt::Key_N, &TSprFormCD::cmdNewClick}, {Qt::Key_E, &TSprFormCD::cmdEditClick}, {Qt::Key_D, &TSprFormCD::cmdDeleteClick}};
        for (const auto &[k, f] : actions)
            if (key == k) {
                Guarded(this, [this, f = f] { (this->*f)(); });
                return true;
            }
    }
    return false;
}

void TSprFormCD::keyPressEvent(QKeyEvent *e)
{
    if (FormKeyDown(e->key(), e->modifiers()))
        return;
    // Escape does not close the window by accident: Exit, Ctrl+Q and the close box do.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

bool TSprFormCD::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    const bool mine = w && w != this && w->window() == this;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (mine) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (FormKeyDown(k->key(), k->modifiers()))
                return true;
        }
        break;
    case QEvent::KeyRelease:
        // Every key in a list shows the count again.
        if (mine && qobject_cast<TDBGrid *>(watched))
            Guarded(this, [this] { ShowRecordCount(); });
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TSprFormCD::closeEvent(QCloseEvent *e)
{
    kit::TfrmPreview::CloseWith(Preview, this);
    QDialog::closeEvent(e);
}

} // namespace disc
