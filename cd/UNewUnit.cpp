/*
 * Runs the song picker on the kit's picker form. The band list on the left picks G().CurBandID,
 * which every titles query and every added title uses; the titles grid shows that band's songs or
 * albums by tab. Select puts the pick on the editor's disc, or in AlbumMode on the current album,
 * and then accepts the window. While the window is open the songs table is cut loose from its
 * master; done and the destructor both put it back, and a flag makes only the first of them act.
 */
#include "cd/UNewUnit.h"

#include "cd/CdLogic.h"
#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "kit/editors/EditRules.h"
#include "kit/controls/Language.h"
#include "kit/reflists/UAddName.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

namespace disc {

using namespace platform::db;

namespace {

// TypedFilter and TypedColumn point into the globals, so the picker writes its typed filter there
// and not into the form.
kit::TPickerLayout pickerLayout()
{
    TDiscGlobals &g = G();
    kit::TPickerLayout l;
    l.Section = QStringLiteral("CDNewPos");
    l.Separator = QStringLiteral(",");
    l.Caption = QStringLiteral("Новое произведение");
    l.ListLabelName = QStringLiteral("Label1");
    l.ListLabel = QStringLiteral("Исполнитель");
    l.Tabs = QStringList{QStringLiteral("Произведения"), QStringLiteral("Альбомы")};
    l.FilterLabelName = QStringLiteral("Label4");
    l.FilterLabel = QStringLiteral("Фильтр");
    l.TypedFilter = &g.TypedFilter;
    l.TypedColumn = &g.TypedColumn;
    return l;
}

// Only an open dataset in browse state is refreshed, so a record being edited or inserted is left
// alone; a null pointer does nothing.
void refreshIfBrowsing(TDataSet *ds)
{
    if (ds && ds->Active() && ds->State() == dsBrowse)
        ds->Refresh();
}

// Close followed by Open re-runs the query with its current SQL and parameters.
void reopen(TDataSet *ds)
{
    ds->Close();
    ds->Open();
}

// True while the current record is being edited or inserted.
bool editing(TDataSet *ds) { return ds->State() == dsEdit || ds->State() == dsInsert; }

} // namespace

TNewUnitForm::TNewUnitForm(QWidget *owner) : kit::TPickerForm(G().CDDM->Sess_cd, pickerLayout(), owner)
{
    TDiscGlobals &g = G();
    TCDDM *dm = g.CDDM;
    // The album editor sets AlbumMode after construction; until then Select works on the disc.
    AlbumMode = false;
    // Opened from the reference lists (FromLists), the picker only adds, so Select stays disabled
    // and cmdSelectClick returns at its guard.
    cmdSelect->setEnabled(!g.FromLists);
    // Nothing refers to the band of an earlier opening until lstAuthorsClick sets it from the
    // list.
    g.CurBandID = 0;
    AskAddName = [this] {
        return kit::TfrmAddName::Ask({QStringLiteral("lblCDWork"), QStringLiteral("Добавить выбранное произведение в название ?")},
                                     kit::TAddNameOption::StoresChoice, G().Settings.AddQuery, this,
                                     LanguageFile());
    };
    TMPQuery->SQL.Add(PickerNoTitlesSql());
    // ID is the key that reopenTitles locates by and cmdSelectClick reads; Name is the shown
    // title.
    AddTitleField(QStringLiteral("ID"), ftInteger, 0, false, 0, QString());
    AddTitleField(QStringLiteral("Name"), ftString, kSongSize, true, 80, QStringLiteral("Название"));
    FillList(PickerBandsSql());
    // The band the caller put in PickerBandID is preselected when the list has it; otherwise
    // lstAuthorsClick falls back to the first row.
    if (QListWidgetItem *item = FindKey(g.PickerBandID))
        lstAuthors->setCurrentItem(item);
    // The picker adds songs the track list must not restrict.
    dm->tblSongs->SetMasterSource(nullptr);
    // Marks the detach so that reattachSongs restores the master once.
    m_songsDetached = true;
    // A list that cannot be read is reported; the window still opens, and its way out puts
    // the song list back.
    if (lstAuthors->count() > 0)
        guarded([&] { lstAuthorsClick(); });
    Translate(LanguageFile(), UserFont(font()));
}

TNewUnitForm::~TNewUnitForm()
{
    try {
        // The flag is cleared by whichever of done and the destructor runs first, so the second
        // call returns at once.
        reattachSongs();
    } catch (...) {
        // The data module reports its own errors; a destructor throws nothing.
    }
}

void TNewUnitForm::reattachSongs()
{
    TCDDM *dm = G().CDDM;
    // Nothing is done when the songs were never detached or the data module is already gone.
    if (!m_songsDetached || !dm)
        return;
    m_songsDetached = false;
    dm->tblSongs->SetMasterSource(dm->dsCont);
}

void TNewUnitForm::done(int r)
{
    // Runs under guarded, so an error while reattaching or clearing the typed filter does not keep
    // the dialog from closing.
    guarded([&] {
        reattachSongs();
        ClearTypedFilter();
    });
    kit::TPickerForm::done(r);
}

void TNewUnitForm::RemoveAlbumsTab()
{
    // The songs tab is made current before tab 1 is removed, so the grid is not left on a tab that
    // no longer exists. A second call finds one tab and does nothing.
    if (TabControl1->count() > 1) {
        TabControl1->setCurrentIndex(0);
        TabControl1->removeTab(1);
    }
}

// Always false once RemoveAlbumsTab has run, because only one tab is left.
bool TNewUnitForm::AlbumsTab() const { return TabControl1->count() > 1 && TabControl1->currentIndex() == 1; }

void TNewUnitForm::lstAuthorsClick()
{
    // With rows but no current item, the first row is taken, so CurBandID never comes from an
    // empty selection.
    if (!lstAuthors->currentItem() && lstAuthors->count() > 0)
        lstAuthors->setCurrentRow(0);
    // The band is known by the list's key, never looked up by its name.
    G().CurBandID = CurrentKey().toLongLong();
    TabControl1Change();
}

void TNewUnitForm::TabControl1Change() { reopenTitles(); }

void TNewUnitForm::reopenTitles(const QVariant &locateId)
{
    ReopenTitles(PickerTitlesSql(AlbumsTab()), {{QStringLiteral("band"), G().CurBandID}}, QStringLiteral("ID"), locateId);
}

void TNewUnitForm::cmdAddAuthorClick()
{
    const QString name = kit::NameToAdd(this, Language, eName->text(), G().CDDM->tblBands->FindField(QStringLiteral("Band")));
    // An empty name means there is nothing to add.
    if (name.isEmpty())
        return;
    // A band already listed is chosen rather than added twice (as titles are).
    for (int i = 0; i < lstAuthors->count(); ++i)
        if (lstAuthors->item(i)->text().compare(name.left(kBandSize), Qt::CaseInsensitive) == 0) {
            lstAuthors->setCurrentRow(i);
            lstAuthorsClick();
            eName->clear();
            return;
        }
    TTable *bands = G().CDDM->tblBands;
    bands->Append();
    bands->FieldByName(QStringLiteral("Band"))->SetValue(name);
    bands->Post();
    // The row as written (the name cut to its column): the cursor may stand elsewhere when a
    // filter hides it.
    AddListItem(bands->PostedValue(bands->FieldByName(QStringLiteral("Band"))).toString(),
                bands->PostedValue(bands->FieldByName(QStringLiteral("BandID"))));
    eName->clear();
}

void TNewUnitForm::cmdAddTitleClick()
{
    if (!lstAuthors->currentItem())
        return;
    const bool albums = AlbumsTab();
    // The length limit follows the tab: album titles are checked against kAlbumSize and songs
    // against kSongSize.
    const QString name = kit::NameToAdd(this, Language, eName->text(), albums ? kAlbumSize : kSongSize);
    if (name.isEmpty())
        return;
    // A title already in the grid is not added again; only the name box is cleared.
    if (!TitleListed(QStringLiteral("Name"), name)) {
        TCDDM *dm = G().CDDM;
        // The title and its band link go in together or not at all.
        const qint64 id = AddBandTitle(*dm->Sess_cd, G().CurBandID, name, albums);
        // After an album add, the band-albums query is re-run when open and the album tables are
        // refreshed; after a song add, the song tables are refreshed.
        if (albums) {
            if (dm->qBAlbums->Active())
                reopen(dm->qBAlbums);
            refreshIfBrowsing(dm->tblAlbums);
            refreshIfBrowsing(dm->tblCrABands);
        } else {
            refreshIfBrowsing(dm->tblSongs);
            refreshIfBrowsing(dm->tblCrBands);
        }
        // The grid is reopened on the new row's ID and takes the focus, so Select can follow at
        // once.
        reopenTitles(id);
        dbTitles->setFocus();
    }
    eName->clear();
}

void TNewUnitForm::cmdSelectClick()
{
    // There is no pick without a band, an open non-empty titles query and an enabled Select.
    if (!lstAuthors->currentItem() || !TMPQuery->Active() || TMPQuery->IsEmpty() || !cmdSelect->isEnabled())
        return;
    const qint64 id = TMPQuery->FieldValue(QStringLiteral("ID")).toLongLong();
    const QString name = TMPQuery->FieldValue(QStringLiteral("Name")).toString();
    if (AlbumMode) {
        // An album row cannot go onto an album, so the window stays open.
        if (AlbumsTab())
            return;
        selectForAlbum(id);
    } else {
        selectForDisc(id, name);
    }
    // The window closes after any pick that got past the guards, also when the add was refused
    // with a message or returned early.
    accept();
}

void TNewUnitForm::selectForAlbum(qint64 song)
{
    TCDDM *dm = G().CDDM;
    // Without a current album nothing is added, but the window still closes.
    if (!dm->tblAlbums->Active() || dm->tblAlbums->IsEmpty())
        return;
    const QVariant album = dm->tblAlbums->FieldValue(QStringLiteral("AlbumID"));
    // A refused add shows a message and leaves the song-album table unrefreshed.
    if (!AddSongToAlbum(*dm->Sess_cd, song, album, G().CurBandID)) {
        platform::ui().message(this, Language->GetMessageText(QStringLiteral("CAMAdd")), platform::MsgIcon::Information,
                               platform::BtnOk, Language->GetMessageText(QStringLiteral("CFAdd")));
        return;
    }
    refreshIfBrowsing(dm->tblCrAlbums);
}

void TNewUnitForm::applyDiscName(const QString &title)
{
    TTable *cd = G().CDDM->tblDisc;
    // Edit is called only when the disc is not already in edit or insert state, so an edit in
    // progress is not restarted.
    if (!editing(cd))
        cd->Edit();
    // What the editor's name box holds counts, posted or not.
    cd->UpdateRecord();
    TField *name = cd->FieldByName(QStringLiteral("Name"));
    TCdSettings &st = G().Settings;
    // NameAfterAdd gets the column size, so any new name fits. An empty result leaves the name as
    // it is.
    if (const auto changed =
            kit::NameAfterAdd(this, Language, name->Text(), title, name->Size(), st.AddEmpty, st.AddQuery, AskAddName))
        name->SetValue(*changed);
    // The disc is posted only when it is still in edit or insert state.
    if (editing(cd))
        cd->Post();
}

void TNewUnitForm::selectForDisc(qint64 id, const QString &title)
{
    TCDDM *dm = G().CDDM;
    TTable *cd = dm->tblDisc;
    // An empty disc table passes only while a new disc is being inserted.
    if (!cd->Active() || (cd->IsEmpty() && !editing(cd)))
        return;
    // A song already on the disc is refused before anything changes, the disc's name too.
    const bool onDisc = !AlbumsTab() && !cd->FieldValue(QStringLiteral("DiscID")).isNull()
                        && SongOnDisc(*dm->Sess_cd, cd->FieldValue(QStringLiteral("DiscID")), id);
    if (!onDisc)
        applyDiscName(title);
    // DiscID is read after applyDiscName has posted, so a disc inserted in the editor is stored
    // first. When it still has no key, nothing is added.
    const QVariant disc = cd->FieldValue(QStringLiteral("DiscID"));
    if (disc.isNull())
        return;
    QVariant current;
    if (!AlbumsTab()) {
        // The same message covers a song already on the disc and an add that failed.
        if (onDisc || !AddSongToDisc(*dm->Sess_cd, disc, id))
            platform::ui().message(this, Language->GetMessageText(QStringLiteral("CMAdd")), platform::MsgIcon::Information,
                                   platform::BtnOk, Language->GetMessageText(QStringLiteral("CFAdd")));
        // The caller goes on with the song chosen, also when it was there already.
        current = id;
    } else {
        // On the albums tab, the result of the album add becomes the chosen song. It may be null,
        // in which case the track list is reopened without locating.
        current = AddAlbumToDisc(*dm->Sess_cd, disc, id);
    }
    m_chosenSong = current;
    // The track list is re-run so that the new tracks show, and the cursor is put on the chosen
    // pair of DiscID and SongID.
    reopen(dm->qContents);
    if (!current.isNull())
        dm->qContents->Locate(QStringLiteral("DiscID;SongID"), QVariantList{disc, current});
}

} // namespace disc
