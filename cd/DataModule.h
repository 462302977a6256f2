#pragma once
// The audio catalogue's data module: every table and query of the catalogue on its alias, the
// scratch query, the rules that complete rows before they are posted, the cascades that
// delete dependent rows and the handlers that keep detail lists in step.
#include "catalogs/Catalogues.h"
#include "kit/catalogue/CatalogueData.h"
#include "kit/catalogue/ComponentList.h"
#include "kit/catalogue/RowsGone.h"
#include "platform/db/Db.h"

#include <QObject>

#include <functional>
#include <memory>

class QProgressBar;

namespace kit {
class TLanguage;
}

namespace disc {

class TCDForm;

inline constexpr const char *kCdAlias = catalogs::catalogueInfo(catalogs::kAudioCd).alias;

class TCDDM : public QObject {
    Q_OBJECT
public:
    using TTable = platform::db::TTable;
    using TQuery = platform::db::TQuery;
    using TDataSource = platform::db::TDataSource;

    // Builds the components and runs DataModuleCreate: translates the module and opens the
    // datasets with the progress bar. An error is shown through the UI service and stops the
    // opening (Opened() stays false).
    explicit TCDDM(QProgressBar *progress, QObject *parent = nullptr);
    ~TCDDM() override;

    bool ParamGridActive = false;
    bool BandInserting = false;
    bool ContentsActive = false;
    bool BandsPageActive = false;
    TCDForm *MainWindow = nullptr;
    // The reference lists' song and album lists of the current band (set while they show it).
    std::function<void(qint64 bandId)> OnBandScroll;
    // The song editor's album grid, repainted when the song-band row changes.
    std::function<void()> OnCrBandsScroll;
    // Bands were added, renamed or deleted: says BandsListChanged.
    void BandsChanged();

    platform::db::TSession *Sess_cd = nullptr;
    TDataSource *dsCD = nullptr;
    TQuery *MainQuery = nullptr;
    TTable *tblBands = nullptr;
    TDataSource *dsBands = nullptr;
    TTable *tblGenres = nullptr;
    TDataSource *dsGenres = nullptr;
    TTable *tblPublisher = nullptr;
    TDataSource *dsPublisher = nullptr;
    TTable *tblState = nullptr;
    TDataSource *dsState = nullptr;
    TTable *tblParams = nullptr;
    TDataSource *dsParams = nullptr;
    TTable *tblPValue = nullptr;
    TDataSource *dsPValue = nullptr;
    TTable *tblDisc = nullptr;
    TDataSource *dsDisc = nullptr;
    TTable *tblAlbums = nullptr;
    TDataSource *dsAlbums = nullptr;
    TDataSource *dsInfo = nullptr;
    TTable *tblInfo = nullptr;
    TDataSource *dsSongs = nullptr;
    TTable *tblSongs = nullptr;
    TDataSource *dsCrCD = nullptr;
    TTable *tblCrCD = nullptr;
    TDataSource *dsCrBands = nullptr;
    TTable *tblCrBands = nullptr;
    TQuery *TMPQuery = nullptr;
    TDataSource *dsTMP = nullptr;
    TTable *tblCrABands = nullptr;
    TDataSource *dsCrABands = nullptr;
    TQuery *qContents = nullptr;
    TDataSource *dsCont = nullptr;
    TTable *tblCrAlbums = nullptr;
    TDataSource *dsCrAlbums = nullptr;
    TQuery *qBAlbums = nullptr;
    TDataSource *dsBAlbums = nullptr;
    TTable *tblCrParams = nullptr;
    TDataSource *dsCrParams = nullptr;
    TTable *tblPlaces = nullptr;
    TTable *tblVPlace = nullptr;
    TDataSource *dsPlaces = nullptr;
    TDataSource *dsVPlace = nullptr;
    TTable *tblVPos = nullptr;
    TDataSource *dsVPos = nullptr;
    kit::TLanguage *Language = nullptr;
    TTable *tblSTypes = nullptr;
    TDataSource *dsSTypes = nullptr;
    TTable *tblFormats = nullptr;
    TDataSource *dsFormats = nullptr;

    // Every component in component order (they count in the opening progress).
    const QList<QObject *> &Components() const { return m_components.items(); }
    bool Opened() const { return m_opened; }

    // The disc table's scroll handler: the track list follows the current disc (and the side
    // chosen), its side column shows only for two-sided media. Only while ContentsActive.
    void tblDiscAfterScroll();
    void tblBandsAfterScroll();

    // Scratch query: close, clear, one statement, run.
    void RunScratch(const QString &sql, const QVariantList &params = {});

    // Deletions with everything that goes with them, each in one transaction (rolled back whole
    // on error). A disc takes its tracks, note, places and parameter values.
    void DeleteDisc(qint64 discId, qint64 infoId);
    // A song takes its tracks and its band and album links.
    void DeleteSong(qint64 songId);
    // The current row of the table with its cascade (the band's after the "DELCDPos"
    // question); false when it was not deleted.
    bool DeleteBand();
    bool DeleteAlbum();
    bool DeleteParam();
    bool DeleteSongBand();

    // The main list read again, standing on the disc it stood on.
    void RefreshList();
    // The main window opens the list itself; everything else opens it here.
    void OpenList();

    QString Msg(const QString &id) const;

    // Said by the reference lists after each delete: the list and open editors look again.
    kit::TDeleteNotice RowsDeleted;

signals:
    // The bands were added, renamed or deleted (the main window's letter tabs follow).
    void BandsListChanged();

private:
    void build();
    // The parts of build(), in the order the components are made (the opening follows it).
    void buildDiscList();
    void buildReferenceTables();
    void buildDiscTables();
    void buildTracksAndAlbums();
    void buildParamsAndPlaces();
    void buildMediaTypes();
    void buildDatasetRules();
    void buildCascades();
    void DataModuleCreate(QProgressBar *progress);

    kit::TComponentList m_components{this, nullptr};
    kit::TCascade m_cascade;
    bool m_opened = false;
};

} // namespace disc
