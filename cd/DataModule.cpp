/*
 * Builds and opens the disc catalogue's data module: one session, the list query, the tables with
 * their fields, master-detail links and lookup fields, the dataset event rules and the cascading
 * deletes. The constructor runs build(), then DataModuleCreate, which reads settings, loads the
 * language file and opens the catalogue alias and every registered data source. A delete on bands,
 * song-band links, parameters or albums queues SQL in m_cascade from BeforeDelete, and the
 * matching AfterDelete commits it. Scrolling tblDisc re-filters qContents and shows or hides its
 * Side column; scrolling tblBands reports the band to OnBandScroll.
 */
#include "cd/DataModule.h"

#include "catalogs/SettingsCatalogue.h"
#include "cd/CdLogic.h"
#include "cd/UMyVar.h"
#include "kit/listwindow/ListReopen.h"
#include "kit/editors/DetailEdit.h"
#include "kit/controls/Language.h"
#include "platform/core/Paths.h"
#include "platform/core/PluginContract.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"

#include <QApplication>
#include <QProgressBar>

namespace disc {

using namespace platform::db;

namespace {

// Link rows whose song, band or album is gone (none remain after a cascade).
const QStringList &orphanSweep()
{
    // Built once and appended after each band or album cascade. It removes link rows that point at
    // a song, band or album deleted by the statements before it, so it must run last.
    static const QStringList s{
        QStringLiteral("Delete From Cr_CD Where Not SongID in (Select SongID From Songs)"),
        QStringLiteral("Delete From Cr_Bands Where Not SongID in (Select SongID From Songs) "
                       "or Not BandID in (Select BandID From Bands)"),
        QStringLiteral("Delete From Cr_Albums Where Not SongID in (Select SongID From Songs) "
                       "or Not AlbumID in (Select AlbumID From Albums)"),
        QStringLiteral("Delete From Cr_ABands Where Not AlbumID in (Select AlbumID From Albums) "
                       "or Not BandID in (Select BandID From Bands)"),
    };
    return s;
}

} // namespace

// build() must come first: DataModuleCreate uses Language, Sess_cd and m_components, which build()
// creates.
TCDDM::TCDDM(QProgressBar *progress, QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("CDDM"));
    build();
    DataModuleCreate(progress);
}

TCDDM::~TCDDM()
{
    // Closing goes through the cascade, the registered components and the session together.
    kit::CloseDataModule(m_cascade, m_components, Sess_cd);
}

void TCDDM::build()
{
    // The session gets no QObject parent and is named "CD".
    Sess_cd = new TSession(nullptr);
    Sess_cd->setObjectName(QStringLiteral("Sess_cd"));
    Sess_cd->SessionName = QStringLiteral("CD");
    // The components are bound to the session before any dataset below is built.
    m_components.SetSession(Sess_cd);

    // The order is required. tblDisc follows dsCD from buildDiscList. The tblCrBands lookup reads
    // tblBands from buildReferenceTables. buildTracksAndAlbums sets masters for tblSongs and
    // tblCrCD from buildDiscTables. buildParamsAndPlaces needs dsDisc and tblParams.
    // buildMediaTypes adds a lookup to tblDisc.
    buildDiscList();
    buildReferenceTables();
    buildDiscTables();
    buildTracksAndAlbums();
    buildParamsAndPlaces();
    // Language is created after buildParamsAndPlaces, which is why the message lambda registered
    // there checks it for null.
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("CDDM"));
    m_components.add(Language);
    buildMediaTypes();
    buildDatasetRules();
    buildCascades();
}

void TCDDM::buildDiscList()
{
    // The list query comes first: the disc table follows it.
    dsCD = m_components.source(QStringLiteral("dsCD"), nullptr);
    MainQuery = m_components.query(QStringLiteral("MainQuery"));
    MainQuery->SQL.Assign(CdListStatement().FirstLines());
    {
        // Each call passes name, type, size, visibility, width and label. A null label becomes an
        // empty QString, so that field gets no display label.
        auto f = [&](const char *n, TFieldType t, int size, bool vis, int width, const char *label) {
            m_components.field(MainQuery, QLatin1String(n), t, size, vis, width, label ? QString::fromUtf8(label) : QString());
        };
        f("DiscNum", ftString, 10, true, 5, "Номер");
        f("Band", ftString, 50, true, 0, "Исполнитель");
        f("Name", ftString, 100, true, 40, "Название");
        f("Year", ftSmallint, 0, true, 0, "Год");
        f("Name_1", ftString, 15, true, 10, "Стиль");
        f("Time", ftString, 5, true, 0, "Время");
        f("DateReturn", ftDate, 0, true, 0, "Дата возврата");
        f("CDDBSN", ftString, 10, true, 0, nullptr);
        f("InfoID", ftInteger, 0, false, 0, nullptr);
        f("COUNT OF Band", ftInteger, 0, false, 0, nullptr);
        f("StateID", ftInteger, 0, false, 0, nullptr);
        f("PublisherID", ftInteger, 0, false, 0, nullptr);
        f("GenreID", ftInteger, 0, false, 0, nullptr);
        f("LColor", ftInteger, 0, false, 0, nullptr);
        f("DiscID", ftInteger, 0, false, 0, nullptr);
        f("State", ftString, 30, true, 0, "Состояние");
        f("Publisher", ftString, 100, true, 0, "Издатель");
    }
    // dsCD is bound only after every field is defined. MainQuery is not opened now but registered
    // to open later, and the session joins the components after the list.
    dsCD->SetDataSet(MainQuery);
    m_components.OpenLater(MainQuery);
    m_components.add(Sess_cd);
}

void TCDDM::buildReferenceTables()
{
    // Each reference table is indexed on its name so that rows come out in name order. Only
    // tblBands is registered to open on first use.
    tblBands = m_components.table(QStringLiteral("tblBands"), QStringLiteral("BANDS.DB"));
    tblBands->IndexName = QStringLiteral("BandName");
    m_components.field(tblBands, QStringLiteral("BandID"), ftAutoInc, 0, false);
    m_components.field(tblBands, QStringLiteral("Band"), ftString, 50, true, 0, QStringLiteral("Исполнитель"));
    m_components.field(tblBands, QStringLiteral("Comment"), ftString, 255, false);
    m_components.field(tblBands, QStringLiteral("Image"), ftGraphic, 0, false);
    dsBands = m_components.source(QStringLiteral("dsBands"), tblBands);
    m_components.OpenOnFirstUse(tblBands);
    tblGenres = m_components.table(QStringLiteral("tblGenres"), QStringLiteral("GENRES.DB"));
    tblGenres->IndexName = QStringLiteral("Name");
    m_components.field(tblGenres, QStringLiteral("GenreID"), ftAutoInc, 0, false);
    m_components.field(tblGenres, QStringLiteral("Name"), ftString, 15, true, 0, QStringLiteral("Стиль"));
    dsGenres = m_components.source(QStringLiteral("dsGenres"), tblGenres);
    tblPublisher = m_components.table(QStringLiteral("tblPublisher"), QStringLiteral("PUBLISHER.DB"));
    tblPublisher->IndexName = QStringLiteral("PubName");
    m_components.field(tblPublisher, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblPublisher, QStringLiteral("Name"), ftString, 100, true, 0, QStringLiteral("Издатель"));
    m_components.field(tblPublisher, QStringLiteral("ImgLabel"), ftGraphic, 0, false);
    m_components.field(tblPublisher, QStringLiteral("Note"), ftMemo, 0, false);
    dsPublisher = m_components.source(QStringLiteral("dsPublisher"), tblPublisher);
    tblState = m_components.table(QStringLiteral("tblState"), QStringLiteral("STATES.DB"));
    tblState->IndexName = QStringLiteral("Name");
    m_components.field(tblState, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblState, QStringLiteral("Name"), ftString, 30, true, 0, QStringLiteral("Адресат/состояние"));
    m_components.field(tblState, QStringLiteral("LineColor"), ftInteger, 0, true, 0, QStringLiteral("Цвет"));
    dsState = m_components.source(QStringLiteral("dsState"), tblState);
    tblParams = m_components.table(QStringLiteral("tblParams"), QStringLiteral("PARAMETERS.DB"));
    m_components.field(tblParams, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblParams, QStringLiteral("Name"), ftString, 30, true, 0, QStringLiteral("Параметр"));
    dsParams = m_components.source(QStringLiteral("dsParams"), tblParams);
    tblPValue = m_components.table(QStringLiteral("tblPValue"), QStringLiteral("PARAMSVALUE.DB"));
    tblPValue->IndexName = QStringLiteral("Type");
    // tblPValue is a detail of dsParams: it shows only the rows whose TypeID equals the current
    // parameter's ID.
    tblPValue->SetMasterSource(dsParams);
    tblPValue->MasterFields = QStringLiteral("ID");
    tblPValue->IndexFieldNames = QStringLiteral("TypeID");
    m_components.field(tblPValue, QStringLiteral("ParamID"), ftAutoInc, 0, false);
    m_components.field(tblPValue, QStringLiteral("TypeID"), ftInteger, 0, false);
    m_components.field(tblPValue, QStringLiteral("ParamValue"), ftString, 15, true, 0, QStringLiteral("Значения"));
    dsPValue = m_components.source(QStringLiteral("dsPValue"), tblPValue);
}

void TCDDM::buildDiscTables()
{
    tblDisc = m_components.table(QStringLiteral("tblDisc"), QStringLiteral("CD.DB"));
    // tblDisc holds the CD.DB row whose DiscID matches the list's current row. tblInfo below
    // follows it by InfoID through INFO.DB's ID.
    tblDisc->IndexFieldNames = QStringLiteral("DiscID");
    tblDisc->SetMasterSource(dsCD);
    tblDisc->MasterFields = QStringLiteral("DiscID");
    dsDisc = m_components.source(QStringLiteral("dsDisc"), tblDisc);
    tblAlbums = m_components.table(QStringLiteral("tblAlbums"), QStringLiteral("ALBUMS.DB"));
    dsAlbums = m_components.source(QStringLiteral("dsAlbums"), tblAlbums);
    dsInfo = m_components.source(QStringLiteral("dsInfo"), nullptr);
    tblInfo = m_components.table(QStringLiteral("tblInfo"), QStringLiteral("INFO.DB"));
    tblInfo->IndexFieldNames = QStringLiteral("ID");
    tblInfo->SetMasterSource(dsDisc);
    tblInfo->MasterFields = QStringLiteral("InfoID");
    dsInfo->SetDataSet(tblInfo);
    // tblSongs and tblCrCD get no master here; buildTracksAndAlbums later ties them to the current
    // track in dsCont.
    dsSongs = m_components.source(QStringLiteral("dsSongs"), nullptr);
    tblSongs = m_components.table(QStringLiteral("tblSongs"), QStringLiteral("SONGS.DB"));
    dsSongs->SetDataSet(tblSongs);
    dsCrCD = m_components.source(QStringLiteral("dsCrCD"), nullptr);
    tblCrCD = m_components.table(QStringLiteral("tblCrCD"), QStringLiteral("CR_CD.DB"));
    dsCrCD->SetDataSet(tblCrCD);
    dsCrBands = m_components.source(QStringLiteral("dsCrBands"), nullptr);
    tblCrBands = m_components.table(QStringLiteral("tblCrBands"), QStringLiteral("CR_BANDS.DB"));
    tblCrBands->IndexName = QStringLiteral("Songs");
    // The bands of the current song. The Band lookup shows the band name from tblBands by BandID.
    tblCrBands->SetMasterSource(dsSongs);
    tblCrBands->MasterFields = QStringLiteral("SongID");
    tblCrBands->IndexFieldNames = QStringLiteral("SongID");
    m_components.field(tblCrBands, QStringLiteral("SongID"), ftInteger, 0, false);
    m_components.field(tblCrBands, QStringLiteral("BandID"), ftInteger, 0, false);
    m_components.lookup(tblCrBands, QStringLiteral("Band"), ftString, 30, QStringLiteral("BandID"), tblBands, QStringLiteral("BandID"), QStringLiteral("Band"))
        ->DisplayLabel = QStringLiteral("Исполнители");
    dsCrBands->SetDataSet(tblCrBands);
}

void TCDDM::buildTracksAndAlbums()
{
    TMPQuery = m_components.query(QStringLiteral("TMPQuery"));
    // TMPQuery is the scratch query that RunScratch works through. dsTMP exposes it.
    TMPQuery->SQL.Add(QStringLiteral("select * from states"));
    dsTMP = m_components.source(QStringLiteral("dsTMP"), TMPQuery);
    tblCrABands = m_components.table(QStringLiteral("tblCrABands"), QStringLiteral("CR_ABANDS.DB"));
    dsCrABands = m_components.source(QStringLiteral("dsCrABands"), tblCrABands);
    m_components.OpenOnFirstUse(tblCrABands); // refreshed after edits, shown by no window

    qContents = m_components.query(QStringLiteral("qContents"));
    // The disc's track list. The field widths and labels are what the track grid shows.
    qContents->SQL.Assign(ContentsLines());
    m_components.field(qContents, QStringLiteral("Side"), ftString, 1, true, 2, QStringLiteral("С"));
    m_components.field(qContents, QStringLiteral("Number"), ftSmallint, 0, true, 3, QStringLiteral("#"));
    m_components.field(qContents, QStringLiteral("Song"), ftString, 150, true, 50, QStringLiteral("Название"));
    m_components.field(qContents, QStringLiteral("Time"), ftString, 6, true, 6, QStringLiteral("Время"));
    m_components.field(qContents, QStringLiteral("Year"), ftSmallint, 0, true, 5, QStringLiteral("Год"));
    m_components.field(qContents, QStringLiteral("SongID"), ftInteger, 0, false);
    m_components.field(qContents, QStringLiteral("DiscID"), ftInteger, 0, false);
    // Nothing shows until a disc is current.
    qContents->SetFilterExpr(TrackFilter(QVariant(), 0));
    qContents->Filtered = true;
    dsCont = m_components.source(QStringLiteral("dsCont"), qContents);
    // A song row follows the current track by SongID, and its disc link row follows it by the
    // SongID and DiscID pair.
    tblSongs->IndexFieldNames = QStringLiteral("SongID");
    tblSongs->SetMasterSource(dsCont);
    tblSongs->MasterFields = QStringLiteral("SongID");
    tblCrCD->IndexFieldNames = QStringLiteral("SongID;DiscID");
    tblCrCD->SetMasterSource(dsCont);
    tblCrCD->MasterFields = QStringLiteral("SongID;DiscID");

    qBAlbums = m_components.query(QStringLiteral("qBAlbums"));
    // One row for each album-band pair, joined through CR_ABANDS.
    qBAlbums->SQL.Assign(QStringList{
        QStringLiteral("SELECT Albums.AlbumID, Albums.Album, Bands.Band, Bands.BandID"),
        QStringLiteral("FROM CR_ABANDS Cr_abands"), QStringLiteral("   INNER JOIN ALBUMS Albums"),
        QStringLiteral("   ON  (Cr_abands.AlbumID = Albums.AlbumID)  "), QStringLiteral("   INNER JOIN BANDS Bands"),
        QStringLiteral("   ON  (Cr_abands.BandID = Bands.BandID)  ")});
    dsBAlbums = m_components.source(QStringLiteral("dsBAlbums"), qBAlbums);
    m_components.OpenOnFirstUse(qBAlbums); // every album with its bands: read for a song's albums
    tblCrAlbums = m_components.table(QStringLiteral("tblCrAlbums"), QStringLiteral("CR_ALBUMS.DB"));
    tblCrAlbums->IndexName = QStringLiteral("Songs");
    // tblCrAlbums follows the current song-band row, so it lists the albums on which that song
    // appears with that band.
    tblCrAlbums->SetMasterSource(dsCrBands);
    tblCrAlbums->MasterFields = QStringLiteral("SongID;BandID");
    tblCrAlbums->IndexFieldNames = QStringLiteral("SongID;BandID");
    m_components.field(tblCrAlbums, QStringLiteral("SongID"), ftInteger, 0, false);
    m_components.field(tblCrAlbums, QStringLiteral("AlbumID"), ftInteger, 0, false);
    m_components.field(tblCrAlbums, QStringLiteral("BandID"), ftInteger, 0, false);
    m_components.field(tblCrAlbums, QStringLiteral("Number"), ftSmallint, 0, true, 3, QStringLiteral("#"));
    m_components.field(tblCrAlbums, QStringLiteral("Time"), ftString, 5, false);
    // The Album lookup reads qBAlbums by AlbumID, which is why qBAlbums is opened on first use.
    m_components.lookup(tblCrAlbums, QStringLiteral("Album"), ftString, 60, QStringLiteral("AlbumID"), qBAlbums, QStringLiteral("AlbumID"), QStringLiteral("Album"))
        ->DisplayLabel = QStringLiteral("Альбомы");
    dsCrAlbums = m_components.source(QStringLiteral("dsCrAlbums"), tblCrAlbums);
}

void TCDDM::buildParamsAndPlaces()
{
    tblCrParams = m_components.table(QStringLiteral("tblCrParams"), QStringLiteral("CROSSPARAM.DB"));
    // The disc's parameters. ParamName is looked up in tblParams by TypeID.
    tblCrParams->IndexFieldNames = QStringLiteral("DiscID");
    tblCrParams->SetMasterSource(dsDisc);
    tblCrParams->MasterFields = QStringLiteral("DiscID");
    m_components.field(tblCrParams, QStringLiteral("TypeID"), ftInteger, 0, false);
    m_components.lookup(tblCrParams, QStringLiteral("ParamName"), ftString, 30, QStringLiteral("TypeID"), tblParams, QStringLiteral("ID"), QStringLiteral("Name"))
        ->DisplayLabel = QStringLiteral("Параметр");
    m_components.field(tblCrParams, QStringLiteral("ParamValue"), ftString, 15, true, 0, QStringLiteral("Значение"));
    m_components.field(tblCrParams, QStringLiteral("DiscID"), ftInteger, 0, false);
    dsCrParams = m_components.source(QStringLiteral("dsCrParams"), tblCrParams);
    // The message function returns an empty string while Language does not exist yet.
    kit::RefuseValueWithoutParameter(tblCrParams, [this](const QString &id) { return Language ? Msg(id) : QString(); });
    tblPlaces = m_components.table(QStringLiteral("tblPlaces"), QStringLiteral("PLACES.DB"));
    tblPlaces->IndexFieldNames = QStringLiteral("DiscID");
    tblPlaces->SetMasterSource(dsDisc);
    tblPlaces->MasterFields = QStringLiteral("DiscID");
    m_components.field(tblPlaces, QStringLiteral("DiscID"), ftInteger, 0, false);
    m_components.field(tblPlaces, QStringLiteral("Place"), ftString, 15, true, 20, QStringLiteral("Место"));
    m_components.field(tblPlaces, QStringLiteral("Position"), ftString, 15, true, 20, QStringLiteral("Позиция"));
    // Both value lists share PLACEVALUE.DB and differ only by Type. tblVPlace uses "1" and tblVPos
    // uses "2". BeforePost stamps the list's type on each row, so a new value posted in tblVPos
    // gets Type "2" and stays inside that list's filter.
    auto placeValues = [&](const QString &name, const QString &type, const QString &label) {
        TTable *t = m_components.table(name, QStringLiteral("PLACEVALUE.DB"));
        t->Filter = QStringLiteral("Type='%1'").arg(type);
        t->Filtered = true;
        m_components.field(t, QStringLiteral("Value"), ftString, 15, true, 0, label);
        m_components.field(t, QStringLiteral("Type"), ftString, 1, false);
        // type is captured by value because the handler outlives this call.
        t->BeforePost = [type](TDataSet &ds) { ds.FieldByName(QStringLiteral("Type"))->SetValue(type); };
        return t;
    };
    tblVPlace = placeValues(QStringLiteral("tblVPlace"), QStringLiteral("1"), QStringLiteral("Место"));
    dsPlaces = m_components.source(QStringLiteral("dsPlaces"), tblPlaces);
    dsVPlace = m_components.source(QStringLiteral("dsVPlace"), tblVPlace);
    tblVPos = placeValues(QStringLiteral("tblVPos"), QStringLiteral("2"), QStringLiteral("Позиция"));
    dsVPos = m_components.source(QStringLiteral("dsVPos"), tblVPos);
}

void TCDDM::buildMediaTypes()
{
    tblSTypes = m_components.table(QStringLiteral("tblSTypes"), QStringLiteral("STYPES.DB"));
    tblSTypes->IndexName = QStringLiteral("Name");
    m_components.field(tblSTypes, QStringLiteral("TypeID"), ftAutoInc, 0, false);
    m_components.field(tblSTypes, QStringLiteral("Name"), ftString, 15, true, 0, QStringLiteral("Тип носителя"));
    m_components.field(tblSTypes, QStringLiteral("Sides"), ftString, 1, true, 16, QStringLiteral("Сторон (1 или 2)"));
    // A new media type starts with one side. A post with any Sides other than exactly "1" or "2",
    // such as "3" or empty, throws EDatabaseError with the CDSides message.
    tblSTypes->OnNewRecord = [](TDataSet &ds) { ds.FieldByName(QStringLiteral("Sides"))->SetValue(QStringLiteral("1")); };
    tblSTypes->BeforePost = [this](TDataSet &ds) {
        const QString sides = ds.FieldValue(QStringLiteral("Sides")).toString();
        if (sides != QLatin1String("1") && sides != QLatin1String("2"))
            throw EDatabaseError(Msg(QStringLiteral("CDSides")));
    };
    dsSTypes = m_components.source(QStringLiteral("dsSTypes"), tblSTypes);
    // The disc's SType shows the media type name found by TypeID. tblDiscAfterScroll reads Sides
    // from the same table.
    m_components.lookup(tblDisc, QStringLiteral("SType"), ftString, 15, QStringLiteral("TypeID"), tblSTypes, QStringLiteral("TypeID"), QStringLiteral("Name"));
    tblFormats = m_components.table(QStringLiteral("tblFormats"), QStringLiteral("FORMATS.DB"));
    tblFormats->IndexName = QStringLiteral("Name");
    m_components.field(tblFormats, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblFormats, QStringLiteral("Name"), ftString, 30);
    dsFormats = m_components.source(QStringLiteral("dsFormats"), tblFormats);
}

void TCDDM::buildDatasetRules()
{
    // Dataset rules.
    tblDisc->AfterScroll = [this](TDataSet &) { tblDiscAfterScroll(); };
    // A disc whose state is the default state keeps no return date: the date is cleared on every
    // post in that state.
    tblDisc->BeforePost = [](TDataSet &ds) {
        if (ds.FieldValue(QStringLiteral("StateID")).toInt() == G().Settings.DefaultCDState)
            ds.FieldByName(QStringLiteral("DateReturn"))->SetValue(QVariant());
    };
    tblBands->AfterScroll = [this](TDataSet &) { tblBandsAfterScroll(); };
    // BandInserting is set only while the bands page is active. It keeps tblBandsAfterScroll quiet
    // until the post or cancel below clears it.
    tblBands->AfterInsert = [this](TDataSet &) {
        if (BandsPageActive)
            BandInserting = true;
    };
    // The flag is cleared first so that the scroll handler reports the band just posted. Listeners
    // then learn that the band list changed.
    tblBands->AfterPost = [this](TDataSet &) {
        BandInserting = false;
        tblBandsAfterScroll();
        BandsChanged();
    };
    tblBands->AfterCancel = [this](TDataSet &) { BandInserting = false; };
    // The callback fires only while the positions form is open, the link table is not inserting,
    // and a callback is set.
    tblCrBands->AfterScroll = [this](TDataSet &) {
        if (G().PosFormOpen && tblCrBands->State() != dsInsert && OnCrBandsScroll)
            OnCrBandsScroll();
    };
}

void TCDDM::buildCascades()
{
    // Cascades: the statements run in one transaction that the after-delete handler commits.
    tblBands->BeforeDelete = [this](TDataSet &ds) {
        // Songs of this band alone go with their tracks; songs shared with another band stay.
        const QString solo = QStringLiteral(
            "Select SongID From Cr_Bands Where BandID = ?1 And SongID in "
            "(Select SongID From Cr_Bands Group By SongID Having Count(Distinct BandID) = 1)");
        // The question says which discs lose tracks.
        const QVariantList band{ds.FieldValue(QStringLiteral("BandID"))};
        // The count covers the disc links of songs that only this band performs. For example, a
        // solo song on two discs plus a shared song gives 2 tracks, and the question then also
        // gives the number of distinct discs.
        const qint64 tracks =
            Sess_cd->SelectValue(QStringLiteral("Select Count(*) From Cr_CD Where SongID in (%1)").arg(solo), band).toLongLong();
        const QString question =
            tracks > 0 ? Msg(QStringLiteral("DELCDPosTracks"))
                             .arg(tracks)
                             .arg(Sess_cd
                                      ->SelectValue(QStringLiteral("Select Count(Distinct DiscID) From Cr_CD Where SongID in (%1)")
                                                        .arg(solo),
                                                    band)
                                      .toLongLong())
                       : Msg(QStringLiteral("DELCDPos"));
        // If the user does not press OK, Abort() is called before any statement is queued.
        if (!(platform::ui().message(nullptr, question, platform::MsgIcon::Warning, platform::BtnOk | platform::BtnCancel) &
              platform::BtnOk))
            Abort();
        // The Cr_CD and Songs deletes use the solo subquery, which reads Cr_Bands, and the Albums
        // delete reads Cr_Albums. They therefore run before this band's Cr_Bands and Cr_Albums
        // rows go; run later, their subqueries would match nothing. ?1 is the BandID.
        QStringList statements{
            QStringLiteral("Delete From Cr_CD Where SongID in (%1)").arg(solo),
            QStringLiteral("Delete From Songs Where SongID in (%1)").arg(solo),
            // Albums on which this band alone is listed.
            QStringLiteral("Delete From Albums Where AlbumID in (Select AlbumID From Cr_Albums Where BandID = ?1) "
                           "and Not AlbumID in (Select AlbumID From Cr_Albums Where BandID <> ?1)"),
            QStringLiteral("Delete From Cr_Bands Where BandID = ?1"),
            QStringLiteral("Delete From Cr_ABands Where BandID = ?1"),
            QStringLiteral("Delete From Cr_Albums Where BandID = ?1"),
        };
        statements << orphanSweep();
        m_cascade.Run(*Sess_cd, statements, ds.FieldValue(QStringLiteral("BandID")));
    };
    tblCrBands->BeforeDelete = [this](TDataSet &ds) {
        // Removing one song-band link also removes that pair's album links. ?1 is the SongID and
        // ?2 is the BandID.
        m_cascade.Run(*Sess_cd, {QStringLiteral("Delete From Cr_Albums Where SongID = ?1 And BandID = ?2")},
                      QVariantList{ds.FieldValue(QStringLiteral("SongID")), ds.FieldValue(QStringLiteral("BandID"))});
    };
    tblParams->BeforeDelete = [this](TDataSet &ds) {
        // A removed parameter takes its allowed values and every disc's value for it.
        m_cascade.Run(*Sess_cd,
                      {QStringLiteral("Delete From ParamsValue Where TypeID = ?1"),
                       QStringLiteral("Delete From CrossParam Where TypeID = ?1")},
                      ds.FieldValue(QStringLiteral("ID")));
    };
    tblAlbums->BeforeDelete = [this](TDataSet &ds) {
        // The Songs delete reads Cr_Albums, so it runs before this album's Cr_Albums rows are
        // deleted.
        QStringList statements{
            // Songs on this album only; songs also on another album stay.
            QStringLiteral("Delete From Songs Where SongID in (Select SongID From Cr_Albums Where AlbumID = ?1) "
                           "and Not SongID in (Select SongID From Cr_Albums Where AlbumID <> ?1)"),
            QStringLiteral("Delete From Cr_Albums Where AlbumID = ?1"),
            QStringLiteral("Delete From Cr_ABands Where AlbumID = ?1"),
        };
        // The sweep then drops the Cr_CD and Cr_Bands rows of the songs removed above.
        statements << orphanSweep();
        m_cascade.Run(*Sess_cd, statements, ds.FieldValue(QStringLiteral("AlbumID")));
    };
    // Each of these tables commits its queued cascade after the delete. The assignment below
    // replaces tblBands' handler with one that also commits.
    for (TTable *t : {tblBands, tblCrBands, tblParams, tblAlbums})
        t->AfterDelete = [this](TDataSet &) { m_cascade.Commit(); };
    tblBands->AfterDelete = [this](TDataSet &) {
        m_cascade.Commit();
        // The open track list is reopened so that tracks of deleted songs disappear.
        if (qContents->Active()) {
            qContents->Close();
            qContents->Open();
        }
        BandsChanged();
    };
}

void TCDDM::BandsChanged()
{
    emit BandsListChanged();
}

// Deletes on these four tables go through m_cascade, whose BeforeDelete and AfterDelete handlers
// are set in buildCascades.
bool TCDDM::DeleteBand() { return m_cascade.Delete(*tblBands); }

bool TCDDM::DeleteAlbum() { return m_cascade.Delete(*tblAlbums); }

bool TCDDM::DeleteParam() { return m_cascade.Delete(*tblParams); }

bool TCDDM::DeleteSongBand() { return m_cascade.Delete(*tblCrBands); }

// All five statements run in one transaction that commits only after every one succeeds. The Info
// row is deleted only when infoId is nonzero. The CD row goes last, after the rows that refer to
// it.
void TCDDM::DeleteDisc(qint64 id, qint64 infoId)
{
    TTransaction t(*Sess_cd);
    Sess_cd->ExecSQL(QStringLiteral("Delete From Cr_CD Where DiscID = ?"), {id});
    if (infoId != 0)
        Sess_cd->ExecSQL(QStringLiteral("Delete From Info Where ID = ?"), {infoId});
    Sess_cd->ExecSQL(QStringLiteral("Delete From CrossParam Where DiscID = ?"), {id});
    // Where the disc was kept means nothing without it.
    Sess_cd->ExecSQL(QStringLiteral("Delete From Places Where DiscID = ?"), {id});
    Sess_cd->ExecSQL(QStringLiteral("Delete From CD Where DiscID = ?"), {id});
    t.Commit();
}

void TCDDM::DeleteSong(qint64 id)
{
    TTransaction t(*Sess_cd);
    // The song's links in all three link tables go first, then the song itself.
    for (const char *table : {"Cr_CD", "Cr_Bands", "Cr_Albums", "Songs"})
        Sess_cd->ExecSQL(QStringLiteral("Delete From %1 Where SongID = ?").arg(QLatin1String(table)), {id});
    t.Commit();
}

void TCDDM::RefreshList()
{
    // Nothing happens while the list is closed.
    if (!MainQuery->Active())
        return;
    // The current disc is remembered (null for an empty list) so the reopened list can return to
    // it.
    const QVariant id = MainQuery->IsEmpty() ? QVariant() : MainQuery->FieldValue(QStringLiteral("DiscID"));
    kit::ReopenListOn(*dsCD, *MainQuery, QStringLiteral("DiscID"), id);
}

void TCDDM::OpenList()
{
    // Opens the list only if it is not already open, so calling this twice does no harm.
    if (!MainQuery->Active())
        MainQuery->Open();
}

void TCDDM::RunScratch(const QString &sql, const QVariantList &params) { kit::RunScratch(*TMPQuery, sql, params); }

// Language exists once build() has run, before any handler can call this.
QString TCDDM::Msg(const QString &id) const { return Language->GetMessageText(id); }

// Errors are caught and shown to the user, so a failed open does not throw out of the constructor.
void TCDDM::DataModuleCreate(QProgressBar *progress)
{
    TDiscGlobals &g = G();
    try {
        g.SideFilter = 0;
        platform::Settings s;
        g.CurLanguage = catalogs::readString(s, QStringLiteral("CurLanguage"));
        g.CReportPath = platform::joinPath(platform::programDir(), QStringLiteral("reports/cd"));
        g.FontName = s.ReadString(QStringLiteral("FontName"), QStringLiteral("Arial"));
        g.FontSize = s.ReadInteger(QStringLiteral("FontSize"), 8);
        // Only the low byte of the stored style is kept.
        g.FontStyle = s.ReadInteger(QStringLiteral("FontStyle"), 0) & 0xff;
        Language->setLanguageFile(LanguageFile());
        Language->Translate();
        BandInserting = false;
        // m_opened keeps OpenCatalogue's result. The opening step sets the alias, installs the
        // list statement and opens the data sources with the given progress bar.
        m_opened = kit::OpenCatalogue(*Language, QLatin1String(kCdAlias), [&] {
            Sess_cd->OpenAlias(QLatin1String(kCdAlias));
            kit::SetListStatementNow(*this);
            m_components.OpenDataSources(progress);
        });
    } catch (const std::exception &e) {
        platform::ui().error(nullptr, QString::fromUtf8(e.what()));
    }
}

void TCDDM::tblDiscAfterScroll()
{
    // Nothing is done while the track list is inactive.
    if (!ContentsActive)
        return;
    kit::FollowCurrentRow(*tblDisc, QStringLiteral("DiscID"), *qContents, QStringLiteral("DiscID"));
    const bool any = tblDisc->Active() && !tblDisc->IsEmpty();
    const QVariant id = any ? tblDisc->FieldValue(QStringLiteral("DiscID")) : QVariant();
    // The side shown, within the disc's tracks.
    qContents->SetFilterExpr(TrackFilter(id, G().SideFilter));
    qContents->Filtered = true;
    // The Side column shows only when the disc's media type has Sides "2". With no disc, or a disc
    // without a TypeID, it stays hidden.
    bool twoSided = false;
    const QVariant type = any ? tblDisc->FieldValue(QStringLiteral("TypeID")) : QVariant();
    if (!type.isNull())
        twoSided = tblSTypes->Lookup(QStringLiteral("TypeID"), type, QStringLiteral("Sides")).toString() ==
                   QLatin1String("2");
    qContents->FieldByName(QStringLiteral("Side"))->Visible = twoSided;
}

void TCDDM::tblBandsAfterScroll()
{
    // Nothing is reported while a band is being inserted, while the bands page is inactive, when
    // there are no bands, or when no callback is set.
    if (BandInserting || !BandsPageActive || tblBands->IsEmpty() || !OnBandScroll)
        return;
    OnBandScroll(tblBands->FieldValue(QStringLiteral("BandID")).toLongLong());
}

} // namespace disc
