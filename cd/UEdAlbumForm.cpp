/*
 * An editor for the current row of the data module's album table: its fields, its cover and a
 * read-only grid of the album's songs. The grid reads a query whose AlbumID parameter is set from
 * that row. Adding songs goes through the new-unit picker in album mode; removing and renumbering
 * go through RemoveAlbumSong and NumberAlbumSong on the session. Each of these ends by reopening
 * the query on the song it stood on. Closing posts any pending album edit once, in saveState. When
 * the post fails, the dialog stays open. Column widths are saved and restored in pixels under
 * AlbumCol followed by the column index.
 */
#include "cd/UEdAlbumForm.h"

#include "cd/CdLogic.h"
#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "cd/UNewUnit.h"
#include "kit/editors/EditRules.h"
#include "kit/editors/PictureBox.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/reflists/RefListParts.h"
#include "platform/core/Settings.h"
#include "platform/core/WindowPlacement.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace disc {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

const QString kColumnKey = QStringLiteral("AlbumCol");

// A closed dataset never counts as editing, whatever state it reports.
bool editing(TDataSet *ds) { return ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert); }

// A track number as typed: a whole number the column holds, nothing else.
std::optional<int> trackNumber(const QString &text)
{
    // " 12 " gives 12. "-1", "40000", "x" or empty text give nothing. The top, 32767, is the
    // largest smallint, which is the type of the Number field.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 32767)
        return std::nullopt;
    return n;
}

} // namespace

// kit::Guarded catches what the call throws. done() relies on this, because it checks ok after a
// rethrow.
template <class F> void TEdAlbumForm::guarded(F &&f) { kit::Guarded(this, std::forward<F>(f)); }

TEdAlbumForm::TEdAlbumForm(QWidget *owner) : QDialog(owner)
{
    // build() must run first, because it creates Language and the grid.
    build();
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));
    ReopenSongs();
    platform::Settings s;
    for (int c = 0; c < DBGrid1->ColumnCount(); ++c) {
        // The stored width is in pixels and defaults to the column's current width. It is turned
        // into characters for DisplayWidth, and all the columns are then applied at once.
        const int px = s.ReadInteger(kColumnKey + QString::number(c), DBGrid1->columnWidth(c));
        DBGrid1->ColumnField(c)->DisplayWidth = DBGrid1->pixelsToChars(px);
    }
    DBGrid1->ApplyColumnWidths();
}

TEdAlbumForm::~TEdAlbumForm()
{
    try {
        // On a normal close, done() has already run saveState. m_saved makes this second call
        // return at once.
        saveState();
    } catch (...) {
        // Shown when the window closed; a destructor throws nothing.
    }
    // The data source lets go of the query here. Qt deletes the children afterwards in the order
    // they were made, and the query was made before its data source.
    dsAlbumSong->SetDataSet(nullptr);
}

void TEdAlbumForm::build()
{
    TCDDM *dm = G().CDDM;
    setObjectName(QStringLiteral("EdAlbumForm"));
    setWindowTitle(QStringLiteral("Редактирование альбома"));
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("EdAlbum"));

    auto mkLabel = [&](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // Each button runs its member function under guarded, so a database error is caught instead of
    // leaving the slot. Auto-default is off, so Enter goes to Button1.
    auto mkButton = [&](const char *name, const char *text, void (TEdAlbumForm::*f)()) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, f] { guarded([&] { (this->*f)(); }); });
        return b;
    };
    DBEdit1 = new platform::widgets::TDBEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataSource(dm->dsAlbums);
    DBEdit1->SetDataField(QStringLiteral("Album"));
    DBEdit2 = new platform::widgets::TDBNumberEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->SetDataSource(dm->dsAlbums);
    DBEdit2->SetDataField(QStringLiteral("Year"));
    DBEdit2->setMaximumWidth(80);
    DBEdit3 = new platform::widgets::TDBEdit(this);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->SetDataSource(dm->dsAlbums);
    DBEdit3->SetDataField(QStringLiteral("Time"));
    DBEdit3->setMaximumWidth(80);
    Cover = new kit::TPictureBox({.Source = dm->dsAlbums, .Field = QStringLiteral("Cover"), .LoadText = QStringLiteral("Загрузить"),
                                  .ClearText = QStringLiteral("Очистить"),
                                  .Filter = [] { return G().CDDM->Msg(QStringLiteral("JPGFilter")); },
                                  .Title = [] { return G().CDDM->Msg(QStringLiteral("CCoverTitle")); }},
                                 this);
    Cover->Image->setFixedSize(150, 150);
    Cover->Image->setFrameShape(QFrame::StyledPanel);

    // The query runs on the catalogue session and belongs to this dialog. Its AlbumID parameter is
    // set in ReopenSongs.
    qAlbumSong = new TQuery(dm->Sess_cd, this);
    qAlbumSong->setObjectName(QStringLiteral("qAlbumSong"));
    qAlbumSong->SQL.Assign(AlbumSongsLines());
    // The arguments are name, type, size, visible, width in characters and caption. The hidden
    // SongID, AlbumID and BandID are read when a song is removed or renumbered.
    auto field = [&](const char *n, TFieldType t, int size, bool visible, int width, const char *label) {
        kit::AddQueryField(*qAlbumSong, n, t, size, visible, width, QString::fromUtf8(label));
    };
    field("SongID", ftInteger, 0, false, 0, nullptr);
    field("Number", ftSmallint, 0, true, 3, "#");
    field("Song", ftString, 150, true, 40, "Название");
    field("Time", ftString, 5, true, 6, "Время");
    field("Year", ftSmallint, 0, true, 5, "Год");
    field("Comment", ftString, 255, false, 0, nullptr);
    field("Text", ftMemo, 0, false, 0, nullptr);
    field("BandID", ftInteger, 0, false, 0, nullptr);
    field("AlbumID", ftInteger, 0, false, 0, nullptr);
    dsAlbumSong = new TDataSource(this);
    dsAlbumSong->setObjectName(QStringLiteral("dsAlbumSong"));
    dsAlbumSong->SetDataSet(qAlbumSong);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(dsAlbumSong);
    DBGrid1->SetReadOnly(true);
    DBGrid1->TitleSortMarking = false;
    DBGrid1->MultiSelect = false;
    DBGrid1->OnDblClick = [this](TDBGrid &) { guarded([&] { DBGrid1DblClick(); }); };

    Label1 = mkLabel("Label1", "Название");
    Label2 = mkLabel("Label2", "Год");
    Label3 = mkLabel("Label3", "Время");
    Label4 = mkLabel("Label4", "Обложка");
    Button1 = new QPushButton(QStringLiteral("Сохранить"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    // Save only closes the dialog. QDialog turns the close into reject(), that is done(), where
    // saveState posts the album. When done declines, the dialog stays visible and the close is
    // ignored.
    connect(Button1, &QPushButton::clicked, this, [this] { close(); });
    BitBtn1 = mkButton("BitBtn1", "Добавить", &TEdAlbumForm::BitBtn1Click);
    BitBtn2 = mkButton("BitBtn2", "Удалить", &TEdAlbumForm::BitBtn2Click);

    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout();
    auto *fields = new QGridLayout();
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(DBEdit1, 0, 1, 1, 4);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(DBEdit2, 1, 1);
    fields->addWidget(Label3, 1, 2);
    fields->addWidget(DBEdit3, 1, 3);
    fields->setColumnStretch(4, 1);
    fields->setRowStretch(2, 1);
    top->addLayout(fields, 1);
    auto *cover = new QVBoxLayout();
    cover->addWidget(Label4);
    cover->addWidget(Cover);
    top->addLayout(cover);
    v->addLayout(top);
    v->addWidget(DBGrid1, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(Button1);
    v->addLayout(buttons);
    resize(600, 520);
    platform::attachPlacement(this, QStringLiteral("TEdAlbumForm"));
}

void TEdAlbumForm::ReopenSongs()
{
    TTable *albums = G().CDDM->tblAlbums;
    // The album is null when the table is closed or empty. The current song is remembered so the
    // cursor can return to it after the reopen.
    const QVariant album = albums->Active() && !albums->IsEmpty() ? albums->FieldValue(QStringLiteral("AlbumID")) : QVariant();
    const QVariant song = qAlbumSong->Active() && !qAlbumSong->IsEmpty() ? qAlbumSong->FieldValue(QStringLiteral("SongID")) : QVariant();
    qAlbumSong->Close();
    qAlbumSong->ParamByName(QStringLiteral("AlbumID")).SetValue(album);
    qAlbumSong->Open();
    if (!song.isNull())
        qAlbumSong->Locate(QStringLiteral("SongID"), song);
}

void TEdAlbumForm::saveState()
{
    // The save runs once. done() resets m_saved after a failure, so a later close tries again.
    if (m_saved)
        return;
    m_saved = true;
    platform::Settings s;
    // The column widths are written before the checks below, so they are kept even when the post
    // fails.
    for (int c = 0; c < DBGrid1->ColumnCount(); ++c)
        s.WriteInteger(kColumnKey + QString::number(c), DBGrid1->columnWidth(c));
    TTable *albums = G().CDDM ? G().CDDM->tblAlbums : nullptr;
    // A non-empty text from StoppingBox stops the save. It is thrown as EDatabaseError, and
    // guarded in done() catches it.
    if (const QString stop = kit::StoppingBox(this, Language); !stop.isEmpty())
        throw EDatabaseError(stop);
    if (albums && editing(albums)) {
        albums->UpdateRecord();
        albums->Post();
    }
}

void TEdAlbumForm::done(int r)
{
    // ok stays true unless saveState throws. The rethrow is caught inside guarded, so
    // QDialog::done is skipped and the dialog stays open to be put right.
    bool ok = true;
    guarded([&] {
        try {
            saveState();
        } catch (...) {
            // An album that does not post stays open to be put right.
            m_saved = false;
            ok = false;
            throw;
        }
    });
    if (ok)
        QDialog::done(r);
}

void TEdAlbumForm::BitBtn1Click()
{
    TDiscGlobals &g = G();
    TTable *bands = g.CDDM->tblBands;
    // The current band is handed to the picker through PickerBandID. When the band table is empty,
    // the previous value stays.
    if (bands->OpenIfWaiting() && !bands->IsEmpty())
        g.PickerBandID = bands->FieldValue(QStringLiteral("BandID")).toLongLong();
    TTable *albums = g.CDDM->tblAlbums;
    if (editing(albums))
        albums->Post();
    {
        TNewUnitForm picker(this);
        picker.AlbumMode = true;
        picker.RemoveAlbumsTab();
        // When RunPicker is set, it shows the picker instead of the modal exec.
        if (RunPicker)
            RunPicker(picker);
        else
            picker.exec();
    }
    // Reopened so the grid lists the songs the picker added.
    ReopenSongs();
}

void TEdAlbumForm::BitBtn2Click()
{
    if (!qAlbumSong->Active() || qAlbumSong->IsEmpty())
        return;
    TCDDM *dm = G().CDDM;
    const QString song = qAlbumSong->FieldValue(QStringLiteral("Song")).toString();
    // The question is the CAlbDel text, then the song's name in quotes and " ?". When it is
    // declined, nothing changes.
    if (!platform::ui().confirm(this, dm->Msg(QStringLiteral("CAlbDel")) + QStringLiteral(" '") + song + QStringLiteral("' ?")))
        return;
    // The link is removed by the song, album and band ids together.
    RemoveAlbumSong(*dm->Sess_cd, qAlbumSong->FieldValue(QStringLiteral("SongID")),
                    qAlbumSong->FieldValue(QStringLiteral("AlbumID")), qAlbumSong->FieldValue(QStringLiteral("BandID")));
    // The song editor's album list is refreshed so it drops the link, but only while it is
    // browsing; a row being edited there is left alone.
    if (dm->tblCrAlbums->Active() && dm->tblCrAlbums->State() == dsBrowse)
        dm->tblCrAlbums->Refresh();
    ReopenSongs();
}

void TEdAlbumForm::DBGrid1DblClick()
{
    if (!qAlbumSong->Active() || qAlbumSong->IsEmpty())
        return;
    TCDDM *dm = G().CDDM;
    const QVariant number = qAlbumSong->FieldValue(QStringLiteral("Number"));
    // A song with no number opens the input empty.
    QString text = number.isNull() ? QString() : number.toString();
    if (platform::ui().text(this, qAlbumSong->FieldValue(QStringLiteral("Song")).toString(), QStringLiteral("#"), text)) {
        if (const auto n = trackNumber(text)) {
            NumberAlbumSong(*dm->Sess_cd, qAlbumSong->FieldValue(QStringLiteral("SongID")),
                            qAlbumSong->FieldValue(QStringLiteral("AlbumID")), qAlbumSong->FieldValue(QStringLiteral("BandID")), *n);
            if (dm->tblCrAlbums->Active() && dm->tblCrAlbums->State() == dsBrowse)
                dm->tblCrAlbums->Refresh();
        } else {
            // CNumBad's %1 gets the trimmed text; nothing is stored.
            platform::ui().warning(this, dm->Msg(QStringLiteral("CNumBad")).arg(text.trimmed()));
        }
    }
    // The query is reopened even after a cancel or a bad number, keeping the cursor on the same
    // song.
    ReopenSongs();
}

} // namespace disc
