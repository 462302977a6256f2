/*
 * Builds the modal song-and-track editor opened from the disc editor. A private table on SONGS.DB,
 * in the disc session and located on G().EditSongID, feeds the name, time, year and text fields,
 * while number and side edit the module's current track row and the two grids edit the module's
 * band and album links. G().FromLists, set by the caller, hides number and side, and side shows
 * only for a two-sided medium. Saving posts song and track, copies a changed song time onto the
 * track, then reopens the track list on the same disc and song. G().PosFormOpen is true while the
 * editor is open and cleared on every way out.
 */
#include "cd/UEditPos.h"

#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "kit/editors/EditRules.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/notes/NoteEditor.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/UiService.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace disc {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

// True only for a disc row whose TypeID has a Sides value reading "2" in tblSTypes; no row, a null
// type or any other text gives false.
bool twoSidedDisc(TCDDM *dm)
{
    if (!dm->tblDisc->Active() || dm->tblDisc->IsEmpty())
        return false;
    const QVariant type = dm->tblDisc->FieldValue(QStringLiteral("TypeID"));
    return !type.isNull() &&
           dm->tblSTypes->Lookup(QStringLiteral("TypeID"), type, QStringLiteral("Sides")).toString() == QLatin1String("2");
}

// Only a set in edit or insert is posted; a closed or browsing set is left as it is.
void postIfEditing(TDataSet *ds)
{
    if (ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert))
        ds->Post();
}

} // namespace

TEdPosForm::TEdPosForm(QWidget *owner) : QDialog(owner)
{
    TDiscGlobals &g = G();
    TCDDM *dm = g.CDDM;
    build();
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));
    g.PosFormOpen = true;
    // The album grid repaints when the band link row moves; the destructor clears this, since it
    // captures the form.
    dm->OnCrBandsScroll = [this] { grdAlbums->viewport()->update(); };
    tblCont->Open();
    tblCont->Locate(QStringLiteral("SongID"), g.EditSongID);
    // The time before any edit, compared with the saved time in cmdSaveClick; empty when the table
    // has no rows.
    m_songTime = tblCont->IsEmpty() ? QString() : tblCont->FieldValue(QStringLiteral("Time")).toString();
    const bool onDisc = !g.FromLists;
    // The track number is shown only when a track of the disc is edited.
    for (QWidget *w : {static_cast<QWidget *>(lblNumber), static_cast<QWidget *>(eNumber)})
        w->setVisible(onDisc);
    // Only a two-sided medium has a side to choose.
    const bool side = onDisc && twoSidedDisc(dm);
    lblSide->setVisible(side);
    eSide->setVisible(side);
}

TEdPosForm::~TEdPosForm()
{
    TDiscGlobals &g = G();
    g.PosFormOpen = false;
    if (g.CDDM)
        g.CDDM->OnCrBandsScroll = nullptr;
    // tblCont has no Qt parent and is deleted here; dsCont is detached first, since it lives until
    // Qt deletes the form's children.
    dsCont->SetDataSet(nullptr);
    delete tblCont;
}

void TEdPosForm::build()
{
    TCDDM *dm = G().CDDM;
    setObjectName(QStringLiteral("EdPosForm"));
    setWindowTitle(QStringLiteral("Редактирование"));
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("EditPosCD"));
    FormCaption1 = new kit::TMX_FormCaption(this);
    FormCaption1->setObjectName(QStringLiteral("FormCaption1"));

    tblCont = new TTable(dm->Sess_cd, nullptr);
    tblCont->setObjectName(QStringLiteral("tblCont"));
    tblCont->TableName = QStringLiteral("SONGS.DB");
    dsCont = new TDataSource(this);
    dsCont->setObjectName(QStringLiteral("dsCont"));
    dsCont->SetDataSet(tblCont);

    auto mkLabel = [&](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto mkEdit = [&](const char *name, TDataSource *src, const char *fieldName) {
        auto *e = new platform::widgets::TDBEdit(this);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(src);
        e->SetDataField(QLatin1String(fieldName));
        return e;
    };
    auto mkNumber = [&](const char *name, TDataSource *src, const char *fieldName) {
        auto *e = new platform::widgets::TDBNumberEdit(this);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(src);
        e->SetDataField(QLatin1String(fieldName));
        e->setMaximumWidth(80);
        return e;
    };
    auto mkGrid = [&](const char *name, TDataSource *src) {
        auto *gr = new TDBGrid(this);
        gr->setObjectName(QLatin1String(name));
        gr->TitleSortMarking = false;
        gr->SetDataSource(src);
        gr->SetReadOnly(false); // links are added, changed and removed here
        gr->setMinimumHeight(90);
        return gr;
    };

    auto *v = new QVBoxLayout(this);
    auto *top = new QGridLayout();
    lblSong = mkLabel("lblSong", "Название");
    eSong = mkEdit("eSong", dsCont, "Song");
    eSong->setMinimumWidth(360);
    lblTime = mkLabel("lblTime", "Время звучания");
    eTime = mkEdit("eTime", dsCont, "Time");
    eTime->setMaximumWidth(80);
    lblYear = mkLabel("lblYear", "Год");
    eYear = mkNumber("eYear", dsCont, "Year");
    lblNumber = mkLabel("lblNumber", "№ на диске");
    // Number and side edit the module's track row through dsCrCD, not the song.
    eNumber = mkNumber("eNumber", dm->dsCrCD, "Number");
    lblSide = mkLabel("lblSide", "Сторона");
    eSide = mkEdit("eSide", dm->dsCrCD, "Side");
    eSide->setMaximumWidth(40);
    top->addWidget(lblSong, 0, 0);
    top->addWidget(eSong, 0, 1, 1, 5);
    top->addWidget(lblTime, 1, 0);
    top->addWidget(eTime, 1, 1);
    top->addWidget(lblYear, 1, 2);
    top->addWidget(eYear, 1, 3);
    top->addWidget(lblNumber, 2, 0);
    top->addWidget(eNumber, 2, 1);
    top->addWidget(lblSide, 2, 2);
    top->addWidget(eSide, 2, 3);
    top->setColumnStretch(5, 1);
    v->addLayout(top);

    auto *lists = new QGridLayout();
    lblBands = mkLabel("lblBands", "Исполнители");
    lblAlbums = mkLabel("lblAlbums", "Альбомы");
    grdBands = mkGrid("grdBands", dm->dsCrBands);
    grdAlbums = mkGrid("grdAlbums", dm->dsCrAlbums);
    lists->addWidget(lblBands, 0, 0);
    lists->addWidget(lblAlbums, 0, 1);
    lists->addWidget(grdBands, 1, 0);
    lists->addWidget(grdAlbums, 1, 1);
    v->addLayout(lists);
    lblText = mkLabel("lblText", "Текст");
    v->addWidget(lblText);
    reText = new kit::TDBRichEdit(this);
    reText->setObjectName(QStringLiteral("reText"));
    reText->DataField = QStringLiteral("Text");
    reText->SetDataSource(dsCont);
    reText->setMinimumHeight(140);
    v->addWidget(reText, 1);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    cmdSave = new QPushButton(QStringLiteral("Сохранить и выйти"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    // The default button answers Enter in the fields; Enter in the link grids is handled in their
    // key handler below.
    cmdSave->setDefault(true);
    buttons->addWidget(cmdSave);
    v->addLayout(buttons);
    resize(620, 520);

    connect(cmdSave, &QPushButton::clicked, this, [this] { kit::Guarded(this, [this] { cmdSaveClick(); }); });
    // Enter in a link grid posts its row.
    for (TDBGrid *gr : {grdBands, grdAlbums})
        gr->OnKeyDown = [this](TDBGrid &grid, QKeyEvent *e) {
            // Other keys return false, left to the grid; Enter posts the grid's row and returns
            // true as handled.
            if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
                return false;
            kit::Guarded(this, [&] { postIfEditing(grid.DataSet()); });
            return true;
        };
}

void TEdPosForm::cmdSaveClick()
{
    TCDDM *dm = G().CDDM;
    // A non-empty stop text throws before anything is posted or the dialog accepted.
    if (const QString stop = kit::StoppingBox(this, Language); !stop.isEmpty())
        throw EDatabaseError(stop);
    // The rich text is put into its field before UpdateRecord reads the record.
    reText->UpdateBinding();
    // The disc's track list shows the track's own time: a time typed for the song of a track
    // becomes that track's time as well.
    tblCont->UpdateRecord();
    const QString songTime = tblCont->IsEmpty() ? QString() : tblCont->FieldValue(QStringLiteral("Time")).toString();
    TTable *track = dm->tblCrCD;
    // Only for a track of this same song and a changed time: with m_songTime 3:20 and 3:25 typed,
    // the track's Time becomes 3:25; a cleared time sets it to null.
    if (!G().FromLists && songTime != m_songTime && track->Active() && !track->IsEmpty()
        && track->FieldValue(QStringLiteral("SongID")).toLongLong() == tblCont->FieldValue(QStringLiteral("SongID")).toLongLong()) {
        if (track->State() != dsEdit && track->State() != dsInsert)
            track->Edit();
        track->FieldByName(QStringLiteral("Time"))->SetValue(songTime.isEmpty() ? QVariant() : QVariant(songTime));
    }
    // The song is posted before the track.
    postIfEditing(tblCont);
    postIfEditing(dm->tblCrCD);
    TQuery *tracks = dm->qContents;
    // The position is taken before the reopen so the list can be put back on the same disc and
    // song.
    const QVariant songId = tracks->Active() && !tracks->IsEmpty() ? tracks->FieldValue(QStringLiteral("SongID")) : QVariant();
    const QVariant discId = dm->tblDisc->Active() && !dm->tblDisc->IsEmpty() ? dm->tblDisc->FieldValue(QStringLiteral("DiscID"))
                                                                              : QVariant();
    dm->tblSongs->Refresh();
    tracks->Close();
    tracks->Open();
    if (!songId.isNull() && !discId.isNull())
        tracks->Locate(QStringLiteral("DiscID;SongID"), QVariantList{discId, songId});
    // accept goes through done, which clears PosFormOpen.
    accept();
}

void TEdPosForm::done(int r)
{
    // Reached by accept and reject alike, so the flag falls on every close.
    G().PosFormOpen = false;
    QDialog::done(r);
}

void TEdPosForm::closeEvent(QCloseEvent *event)
{
    G().PosFormOpen = false;
    QDialog::closeEvent(event);
}

} // namespace disc
