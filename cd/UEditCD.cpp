/*
 * Builds and runs the modal disc editor over the data module's disc table and its detail sets. The
 * constructor builds every widget bound to the module's data sources, applies the language file
 * and loads the parameter and place pick lists. Button handlers open the song picker, the track
 * editor, the scanner, the reference lists and the note editor, and most of them recount the
 * tracks afterwards. The side combo writes the shared G().SideFilter and re-runs the module's disc
 * scroll handler. Closing passes through done, which lets finish post pending rows, reset the
 * filter and module flags and put the main disc list back on the same disc.
 */
#include "cd/UEditCD.h"

#include "cd/CdLogic.h"
#include "cd/DataModule.h"
#include "cd/UEditPos.h"
#include "cd/UMyVar.h"
#include "cd/UNewUnit.h"
#include "cd/UScan.h"
#include "cd/USpr.h"
#include "kit/listwindow/ListReopen.h"
#include "kit/catalogue/RowsGone.h"
#include "kit/editors/DetailEdit.h"
#include "kit/editors/PictureBox.h"
#include "kit/editors/PostEdits.h"
#include "kit/reflists/RefListParts.h"
#include "kit/editors/EditRules.h"
#include "kit/controls/Guard.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Language.h"
#include "kit/lending/Lending.h"
#include "kit/listwindow/ListWidgets.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace disc {

using namespace platform::db;
using platform::widgets::TDBGrid;
using platform::widgets::TDBLookupComboBox;

namespace {

// True only for an open set holding at least one row; the reads of a current row's field below are
// guarded by it.
bool hasRows(TDataSet *ds) { return ds->Active() && !ds->IsEmpty(); }

// Sets the object name and hands the same widget back, so creating, naming and placing fit in one
// expression.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel *label(const char *name, const char *text, QWidget *parent)
{
    return named(new QLabel(QString::fromUtf8(text), parent), name);
}

// The edit writes straight into the module's current disc row through dsDisc; nothing is copied to
// the form.
platform::widgets::TDBEdit *discEdit(const char *name, const char *field, QWidget *parent)
{
    auto *e = named(new platform::widgets::TDBEdit(parent), name);
    e->SetDataSource(G().CDDM->dsDisc);
    e->SetDataField(QLatin1String(field));
    return e;
}

// One row selected at a time, and no sort markers in the titles.
TDBGrid *detailGrid(const char *name, TDataSource *src, QWidget *parent)
{
    auto *gr = named(new TDBGrid(parent), name);
    gr->SetDataSource(src);
    gr->MultiSelect = false;
    gr->TitleSortMarking = false;
    return gr;
}

} // namespace

// The form lives on the stack, so its destructor runs as soon as exec returns.
void EditDisc(QWidget *owner)
{
    TEdCDForm f(owner);
    f.exec();
}

// build must come first: the language file, the first tab, the track count and the side choice all
// act on the widgets it creates, and Init needs DBPlace to exist.
TEdCDForm::TEdCDForm(QWidget *owner) : QDialog(owner)
{
    build();
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    // Saved after Translate, so the fallback caption is the translated one.
    m_caption = windowTitle();
    setFont(UserFont(font()));
    PageControl1->setCurrentIndex(0);
    RefreshTrackCount();
    // Index 0 is the all-sides item; setCurrentIndex does not emit activated, so G().SideFilter is
    // not touched here.
    cmbSideView->setCurrentIndex(0);
    // Songs and bands deleted in the lists opened from here leave the track list.
    connect(&G().CDDM->RowsDeleted, &kit::TDeleteNotice::Deleted, this, [this] {
        kit::Guarded(this, [&] {
            // The track query is reopened keyed on SongID, then recounted, so the removed rows
            // leave the grid.
            kit::ReopenKeeping(*G().CDDM->qContents, QStringLiteral("SongID"));
            RefreshTrackCount();
        });
    });
    Init();
}

TEdCDForm::~TEdCDForm()
{
    // The module may already be gone; clearing OnDataChange drops the lambda that captures this
    // form, which would otherwise be called after it is destroyed.
    if (TCDDM *dm = G().CDDM) {
        dm->ParamGridActive = false;
        dm->dsCrParams->OnDataChange = nullptr;
    }
}

// Texts from the language file by id, such as the delete question and the JPEG filter.
QString TEdCDForm::Msg(const QString &id) const { return Language->GetMessageText(id); }

QPushButton *TEdCDForm::sheetButton(const char *name, const char *text, QWidget *parent, void (TEdCDForm::*handler)())
{
    auto *b = named(new QPushButton(QString::fromUtf8(text), parent), name);
    // Each sheet button runs its member handler inside kit::Guarded for this form.
    connect(b, &QPushButton::clicked, this, [this, handler] { kit::Guarded(this, [&] { (this->*handler)(); }); });
    return b;
}

// The combo shows the list's Name field keyed on key and stores that key in the disc row's field;
// the AddSprQuery setting is passed as a function, not read here.
TDBLookupComboBox *TEdCDForm::discLookup(const char *name, const char *field, TDataSource *list, const char *key)
{
    auto *c = named(new TDBLookupComboBox(this), name);
    c->SetListSource(list);
    c->SetListFields(QLatin1String(key), QStringLiteral("Name"));
    c->SetDataSource(G().CDDM->dsDisc);
    c->SetDataField(QLatin1String(field));
    c->OnNotInList = kit::AddToListBox([] { return G().Settings.AddSprQuery; }, Language);
    return c;
}

// Order of building: the top row with fields and cover, the tab pages, then the bottom row.
void TEdCDForm::build()
{
    setObjectName(QStringLiteral("EdCDForm"));
    setWindowTitle(QStringLiteral("Диск"));
    setMinimumSize(600, 350);
    resize(820, 640);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("EditCD"));
    Language->setSeparator(QStringLiteral(","));

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout();
    buildCardFields(top);
    buildCoverBox(top);
    root->addLayout(top);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
    TabSheet2 = named(new QWidget(PageControl1), "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("Содержание"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Дополнительно"));
    root->addWidget(PageControl1, 1);
    buildTracksPage();
    buildMorePage();

    buildBottomRow(root);
    kit::NoDefaultButtons(this);
}

// The disc's own fields beside the cover.
void TEdCDForm::buildCardFields(QHBoxLayout *top)
{
    TCDDM *dm = G().CDDM;
    auto *g = new QGridLayout();
    int row = 0;
    bName = discEdit("bName", "Name", this);
    // The caption follows the name while it is typed.
    bName->OnChange = [this](platform::widgets::TDBEdit &) { showCaption(); };
    g->addWidget(label("lblName", "Описание/Название", this), row, 0);
    g->addWidget(bName, row++, 1, 1, 3);
    DBEdit1 = discEdit("DBEdit1", "DiscNum", this);
    bYear = discEdit("bYear", "Year", this);
    g->addWidget(label("lblNumber", "№ ", this), row, 0);
    g->addWidget(DBEdit1, row, 1);
    g->addWidget(label("lblYear", "Год издания", this), row, 2);
    g->addWidget(bYear, row++, 3);
    bTime = discEdit("bTime", "Time", this);
    bCDDB = discEdit("bCDDB", "CDDBSN", this);
    g->addWidget(label("lblTime", "Время звучания", this), row, 0);
    g->addWidget(bTime, row, 1);
    g->addWidget(label("lblCDDB", "CDDB", this), row, 2);
    g->addWidget(bCDDB, row++, 3);
    // The five lookups differ only in field, list and key; genre and type are keyed on GenreID and
    // TypeID, the others on ID.
    cmbDPublish = discLookup("cmbDPublish", "PublisherID", dm->dsPublisher, "ID");
    g->addWidget(label("lblPublish", "Издатель", this), row, 0);
    g->addWidget(cmbDPublish, row++, 1, 1, 3);
    cmdState = discLookup("cmdState", "StateID", dm->dsState, "ID");
    // A new state goes through cmdStateClick, which applies the state rule to the disc.
    cmdState->OnChange = [this](TDBLookupComboBox &) { kit::Guarded(this, [&] { cmdStateClick(); }); };
    g->addWidget(label("lblState", "Состояние", this), row, 0);
    g->addWidget(cmdState, row++, 1, 1, 3);
    DBLookupComboBox1 = discLookup("DBLookupComboBox1", "GenreID", dm->dsGenres, "GenreID");
    g->addWidget(label("lblGenre", "Стиль", this), row, 0);
    g->addWidget(DBLookupComboBox1, row++, 1, 1, 3);
    DBLookupComboBox2 = discLookup("DBLookupComboBox2", "TypeID", dm->dsSTypes, "TypeID");
    DBLookupComboboxEh1 = discLookup("DBLookupComboboxEh1", "FormatID", dm->dsFormats, "ID");
    g->addWidget(label("lblType", "Носитель", this), row, 0);
    g->addWidget(DBLookupComboBox2, row, 1);
    g->addWidget(label("lblFormat", "Формат", this), row, 2);
    g->addWidget(DBLookupComboboxEh1, row++, 3);
    // Columns 1 and 3 hold the editors and share the spare width; the stretch row under the last
    // field keeps the fields at the top.
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 2);
    g->setRowStretch(row, 1);
    // The fields take three parts of the top row's width, the cover box two.
    top->addLayout(g, 3);
}

void TEdCDForm::buildCoverBox(QHBoxLayout *top)
{
    TCDDM *dm = G().CDDM;
    grpImage = named(new QGroupBox(QStringLiteral(" Изображение "), this), "grpImage");
    auto *pv = new QVBoxLayout(grpImage);
    // The filter is a function, so Msg is not called while build runs, before the language file is
    // set.
    Cover = new kit::TPictureBox({.Source = dm->dsDisc, .Field = QStringLiteral("Cover"), .LoadText = QStringLiteral("Выбрать"),
                                  .ClearText = QStringLiteral("Очистить"), .Hint = QStringLiteral("Картинка должна быть в формате JPEG"),
                                  .Filter = [this] { return Msg(QStringLiteral("JPGFilter")); }},
                                 grpImage);
    Cover->Image->setMinimumSize(140, 140);
    Cover->Image->setMaximumHeight(170); // the track list takes the height
    pv->addWidget(Cover);
    top->addWidget(grpImage, 2);
}

// The track list with its buttons.
void TEdCDForm::buildTracksPage()
{
    TCDDM *dm = G().CDDM;
    auto *h = new QHBoxLayout(TabSheet1);
    // Double-clicking a track edits it just as the Edit button does.
    DBContent = detailGrid("DBContent", dm->dsCont, TabSheet1);
    DBContent->OnDblClick = [this](TDBGrid &) { kit::Guarded(this, [&] { cmdEditClick(); }); };
    h->addWidget(DBContent, 1);
    auto *side = new QVBoxLayout();
    cmbSideView = named(new QComboBox(TabSheet1), "cmbSideView");
    // Item indexes 0 to 2 are the values cmbSideViewChange stores as the side filter.
    cmbSideView->addItems({QStringLiteral("все"), QStringLiteral("1 сторона"), QStringLiteral("2 сторона")});
    // activated fires only for a choice made by the user, so index changes set in code do not
    // refilter.
    connect(cmbSideView, &QComboBox::activated, this, [this] { kit::Guarded(this, [&] { cmbSideViewChange(); }); });
    side->addWidget(cmbSideView);
    cmdAdd = sheetButton("cmdAdd", "Добавить ", TabSheet1, &TEdCDForm::cmdAddClick);
    cmdEdit = sheetButton("cmdEdit", "Изменить", TabSheet1, &TEdCDForm::cmdEditClick);
    cmdDelete = sheetButton("cmdDelete", "Удалить   ", TabSheet1, &TEdCDForm::cmdDeleteClick);
    cmdScanCD = sheetButton("cmdScanCD", "Сканировать", TabSheet1, &TEdCDForm::cmdScanCDClick);
    cmdNote = sheetButton("cmdNote", "Примечания", TabSheet1, &TEdCDForm::cmdNoteClick);
    cmdSpr = sheetButton("cmdSpr", "Справочники", TabSheet1, &TEdCDForm::cmdSprClick);
    // Add, Edit and Delete, then a 10-pixel gap before Scan, Notes and Lists.
    for (QPushButton *b : {cmdAdd, cmdEdit, cmdDelete, cmdScanCD, cmdNote, cmdSpr}) {
        b->setMinimumWidth(120);
        side->addWidget(b);
        if (b == cmdDelete)
            side->addSpacing(10);
    }
    side->addStretch();
    h->addLayout(side);
}

// Parameters, places and the record's matrices and dates.
void TEdCDForm::buildMorePage()
{
    TCDDM *dm = G().CDDM;
    auto *h = new QHBoxLayout(TabSheet2);
    grdMoreInfo = detailGrid("grdMoreInfo", dm->dsCrParams, TabSheet2);
    grdMoreInfo->SetAutoFitColWidths(true); // parameter and value in view without scrolling
    grdMoreInfo->SetReadOnly(false);
    grdMoreInfo->OnCellClick = [this](TDBGrid &, const QModelIndex &) { grdMoreInfoPickList(); };
    // The two callbacks set and clear ParamGridActive, which grdMoreInfoPickList reads before
    // moving tblParams; the first also rebuilds the pick list.
    kit::WatchDetailGrid(
        grdMoreInfo, this,
        [this] {
            G().CDDM->ParamGridActive = true;
            grdMoreInfoPickList();
        },
        [] { G().CDDM->ParamGridActive = false; }, true);
    // The value column follows the parameter of the row the grid stands on.
    dm->dsCrParams->OnDataChange = [this](TDataSource &, TField *field) {
        // Only calls with no field rebuild the pick list; a call for a single field leaves it
        // unchanged.
        if (!field)
            grdMoreInfoPickList();
    };
    DBPlace = detailGrid("DBPlace", dm->dsPlaces, TabSheet2);
    DBPlace->SetAutoFitColWidths(true);
    DBPlace->SetReadOnly(false);
    // The place grid is watched with no callbacks of its own.
    kit::WatchDetailGrid(DBPlace, this, {}, {}, true);
    h->addWidget(grdMoreInfo, 3);
    h->addWidget(DBPlace, 3);

    grpRecord = named(new QGroupBox(QStringLiteral("Пластинки"), TabSheet2), "grpRecord");
    auto *f = new QFormLayout(grpRecord);
    f->addRow(label("lblMatrix", "Матрицы:", grpRecord));
    ePatternSide1 = discEdit("ePatternSide1", "PatternSide1", grpRecord);
    ePatternSide2 = discEdit("ePatternSide2", "PatternSide2", grpRecord);
    f->addRow(label("lblSide1", "сторона 1", grpRecord), ePatternSide1);
    f->addRow(label("lblSide2", "сторона 2", grpRecord), ePatternSide2);
    // The date edits are bound to the disc row like discEdit's, only with a date widget.
    auto date = [&](const char *name, const char *field) {
        auto *d = named(new platform::widgets::TDBDateEdit(grpRecord), name);
        d->SetDataSource(dm->dsDisc);
        d->SetDataField(QLatin1String(field));
        return d;
    };
    DateRecord = date("DateRecord", "DateRecord");
    DateOut = date("DateOut", "DateOut");
    f->addRow(label("lblDateRecord", "Дата записи", grpRecord), DateRecord);
    f->addRow(label("lblDateOut", "Дата выпуска", grpRecord), DateOut);
    h->addWidget(grpRecord, 2);
}

void TEdCDForm::buildBottomRow(QVBoxLayout *root)
{
    auto *bottom = new QHBoxLayout();
    lblTracks = label("lblTracks", "На диске дорожек", this);
    // RefreshTrackCount replaces this text.
    lblCntTracks = label("lblCntTracks", "0", this);
    bottom->addWidget(lblTracks);
    bottom->addWidget(lblCntTracks);
    bottom->addStretch();
    cmdExit = named(new QPushButton(QStringLiteral("Выход"), this), "cmdExit");
    // close reaches done through the dialog's reject, so finish runs and can keep the window open.
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(cmdExit);
    root->addLayout(bottom);
}

void TEdCDForm::Init()
{
    TSession &s = *G().CDDM->Sess_cd;
    // Fills ParamIDs and ParamValueLists from the disc session, which grdMoreInfoPickList later
    // reads.
    kit::LoadParamValueLists(s, ParamIDs, ParamValueLists);
    kit::LoadPlacePickLists(s, *DBPlace);
}

void TEdCDForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    showCaption();
    // rect() is in the window's own coordinates, so the window's middle lands on the screen's; an
    // available centre of (960,520) and an 820x640 window with rect centre (409,319) give
    // move(551,201).
    if (QScreen *sc = screen())
        move(sc->availableGeometry().center() - rect().center());
}

void TEdCDForm::RefreshTrackCount()
{
    TQuery *q = G().CDDM->qContents;
    // A closed query counts as 0 tracks.
    lblCntTracks->setText(QString::number(q->Active() ? q->RecordCount() : 0));
}

void TEdCDForm::cmbSideViewChange()
{
    // Clamped to 0..2, so a combo with no current item (index -1) gives 0, all sides.
    G().SideFilter = qBound(0, cmbSideView->currentIndex(), 2);
    // Re-runs the module's disc scroll handler so the track list is fetched again under the new
    // filter.
    G().CDDM->tblDiscAfterScroll();
}

void TEdCDForm::cmdStateClick()
{
    // The rule gets the chosen state key, the default CD state setting and today's date.
    kit::ApplyStateRule(*G().CDDM->tblDisc, cmdState->KeyValue(), G().Settings.DefaultCDState, QDate::currentDate());
}

void TEdCDForm::cmdAddClick()
{
    TDiscGlobals &g = G();
    TCDDM *dm = g.CDDM;
    QVariant chosen;
    {
        // The picker lives in its own block, so it is destroyed before the editor opens; a cancel
        // returns without a recount.
        TNewUnitForm picker(this);
        if (picker.exec() != QDialog::Accepted)
            return;
        chosen = picker.ChosenSongID();
    }
    if (!chosen.isNull()) {
        // The picker leaves the track list on the new track, unless the side shown hides it
        // (a new track has no side yet): then only the song is edited, not another track.
        const bool onTrack = hasRows(dm->qContents) && dm->qContents->FieldValue(QStringLiteral("SongID")) == chosen;
        // TEdPosForm's constructor reads these globals: FromLists hides the number and side
        // fields.
        g.EditSongID = chosen.toLongLong();
        g.FromLists = !onTrack;
        // Resets FromLists when the block ends, also when the editor throws.
        struct Reset {
            ~Reset() { G().FromLists = false; }
        } reset;
        TEdPosForm editor(this);
        editor.exec();
    }
    // Runs also when the picker was accepted with no song chosen.
    RefreshTrackCount();
}

void TEdCDForm::cmdEditClick()
{
    TDiscGlobals &g = G();
    TCDDM *dm = g.CDDM;
    if (!hasRows(dm->qContents))
        return;
    g.FromLists = false;
    // FromLists is cleared so the editor shows the track's number and side.
    g.EditSongID = dm->qContents->FieldValue(QStringLiteral("SongID")).toLongLong();
    TEdPosForm editor(this);
    // The playing time edited here is the track's, not the song's.
    editor.eTime->SetDataSource(dm->dsCrCD);
    editor.eTime->SetDataField(QStringLiteral("Time"));
    editor.exec();
    // A track row still in edit after the editor closes is posted here.
    kit::PostIfEditing(dm->tblCrCD);
    RefreshTrackCount();
}

void TEdCDForm::cmdDeleteClick()
{
    TCDDM *dm = G().CDDM;
    TQuery *q = dm->qContents;
    if (!hasRows(q))
        return;
    // For a song titled Intro the question reads the CTrackDel1 text followed by 'Intro' ?, with
    // CTrackDel2 as its title.
    const QString text = Msg(QStringLiteral("CTrackDel1")) + QStringLiteral(" '")
                         + q->FieldValue(QStringLiteral("Song")).toString() + QStringLiteral("' ?");
    if (platform::ui().message(this, text, platform::MsgIcon::Question, platform::BtnOk | platform::BtnCancel,
                               Msg(QStringLiteral("CTrackDel2")))
        != platform::BtnOk)
        return;
    // Only the track goes; the song stays in the reference lists.
    RemoveTrack(*dm->Sess_cd, q->FieldValue(QStringLiteral("SongID")), q->FieldValue(QStringLiteral("DiscID")));
    // Close and Open rebuild the query so the removed track leaves the grid before the recount.
    q->Close();
    q->Open();
    RefreshTrackCount();
}

void TEdCDForm::cmdScanCDClick()
{
    {
        // The scanner is destroyed at the end of the block, before the recount.
        TfrmScan scan(this);
        scan.exec();
    }
    RefreshTrackCount();
    showCaption(); // a save names the disc
}

void TEdCDForm::showCaption()
{
    // The typed name, with m_caption when it is empty.
    kit::ShowRecordCaption(this, bName->text(), m_caption);
}

void TEdCDForm::cmdSprClick() { ShowSprModal(); }

void TEdCDForm::cmdNoteClick()
{
    TCDDM *dm = G().CDDM;
    kit::EditRecordNote(this, dm->tblDisc, dm->tblInfo, dm->dsInfo, LanguageFile());
}

void TEdCDForm::grdMoreInfoPickList()
{
    TCDDM *dm = G().CDDM;
    TTable *cr = dm->tblCrParams;
    // Without a parameter row the type is null, and ParamPickList receives it as such.
    const QVariant type = hasRows(cr) ? cr->FieldValue(QStringLiteral("TypeID")) : QVariant();
    grdMoreInfo->Column(QStringLiteral("ParamValue")).PickList = kit::ParamPickList(ParamIDs, ParamValueLists, type);
    // The parameter's proposed values follow it.
    if (dm->ParamGridActive && !type.isNull() && dm->tblParams->Active())
        dm->tblParams->Locate(QStringLiteral("ID"), type);
}

bool TEdCDForm::finish()
{
    // After the first success every later call returns true at once, so the cleanup runs only
    // once.
    if (m_closed)
        return true;
    TCDDM *dm = G().CDDM;
    // A row that does not post keeps the window open in its edit state, the error shown, so
    // nothing typed is lost.
    if (!kit::PostWindowEdits(this, {dm->tblPlaces, dm->tblCrParams, dm->tblDisc}))
        return false;
    m_closed = true;
    // Cleared before the scroll handler runs, so it rebuilds the tracks for all sides.
    G().SideFilter = 0;
    // The track list shows every side again, also where the main window shows it.
    kit::Guarded(this, [&] { dm->tblDiscAfterScroll(); });
    dm->ContentsActive = false;
    dm->ParamGridActive = false;
    // Taken before any reopen; null when the disc table has no row.
    const QVariant id = hasRows(dm->tblDisc) ? dm->tblDisc->FieldValue(QStringLiteral("DiscID")) : QVariant();
    kit::Guarded(this, [&] {
        // An inactive main list is not opened here; an active one is reopened and put on the same
        // DiscID.
        if (dm->MainQuery->Active())
            kit::ReopenListOn(*dm->dsCD, *dm->MainQuery, QStringLiteral("DiscID"), id);
    });
    return true;
}

void TEdCDForm::done(int r)
{
    // A refusal from finish leaves the dialog shown; otherwise QDialog::done hides it and ends
    // exec.
    if (!finish())
        return;
    QDialog::done(r);
}

} // namespace disc
