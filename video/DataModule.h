#pragma once
// The video catalogue's data module: every table and query of the catalogue on its alias,
// the scratch query, the rules that complete rows before they are posted, the
// cascades that delete dependent rows and the handlers that keep detail lists in step.
#include "catalogs/Catalogues.h"
#include "kit/catalogue/CatalogueData.h"
#include "kit/catalogue/ComponentList.h"
#include "kit/catalogue/RowsGone.h"
#include "platform/db/Db.h"

#include <QObject>

#include <memory>

class QProgressBar;

namespace kit {
class TLanguage;
}

namespace reel {

class TVideoForm;

inline constexpr const char *kVideoAlias = catalogs::catalogueInfo(catalogs::kVideo).alias;

class TVDM : public QObject {
    Q_OBJECT
public:
    using TTable = platform::db::TTable;
    using TQuery = platform::db::TQuery;
    using TDataSource = platform::db::TDataSource;

    // Builds the components and runs dmCreate: translates the module and opens the datasets
    // with the progress bar. An error is shown through the UI service and stops the opening.
    explicit TVDM(QProgressBar *progress, QObject *parent = nullptr);
    ~TVDM() override;

    bool ParamGridActive = false;
    bool CreatorInserting = false;
    bool ContentsActive = false;
    bool CompaniesPageActive = false;
    TVideoForm *MainWindow = nullptr;
    // The film list of the companies page (set by the reference lists while they show it).
    TQuery *CompanyFilms = nullptr;
    std::function<void(int)> OnCompanyFilmsCount;

    platform::db::TSession *Sess_video = nullptr;
    TTable *tblCassette = nullptr;
    TDataSource *dsCassette = nullptr, *dsFilms = nullptr;
    TTable *tblFilms = nullptr;
    TDataSource *dsStates = nullptr;
    TTable *tblStates = nullptr;
    TDataSource *dsPublisher = nullptr;
    TTable *tblComPublish = nullptr;
    TDataSource *dsGenres = nullptr;
    TTable *tblGenres = nullptr;
    TDataSource *dsCrGenre = nullptr;
    TTable *tblCrGenre = nullptr;
    TDataSource *dsCrFilms = nullptr;
    TTable *tblCrFilms = nullptr;
    TDataSource *dsCreator = nullptr;
    TTable *tblComCreator = nullptr;
    TQuery *VideoQuery = nullptr;
    TDataSource *dsQuery = nullptr;
    TQuery *TMPQuery = nullptr;
    TDataSource *dsTMP = nullptr;
    TTable *tblPeople = nullptr;
    TDataSource *dsPeople = nullptr, *dsInfo = nullptr;
    TTable *tblInfo = nullptr;
    TTable *tblSpec = nullptr;
    TDataSource *dsSpec = nullptr;
    TQuery *ContQuery = nullptr;
    TDataSource *dsContent = nullptr, *dsTypes = nullptr;
    TTable *tblTypes = nullptr;
    TDataSource *dsCrPeople = nullptr;
    TTable *tblCrPeople = nullptr;
    TDataSource *dsCrCreator = nullptr;
    TTable *tblCrCreator = nullptr;
    TTable *tblVPlace = nullptr;
    TDataSource *dsVPlace = nullptr;
    TTable *tblVPos = nullptr;
    TDataSource *dsVPos = nullptr;
    TTable *tblPlaces = nullptr;
    TDataSource *dsPlaces = nullptr;
    TTable *tblCrParam = nullptr;
    TDataSource *dsCrParams = nullptr;
    TTable *tblParams = nullptr;
    TDataSource *dsParams = nullptr, *dsParamValue = nullptr;
    TTable *tblParamValue = nullptr;
    kit::TLanguage *Language = nullptr;
    TTable *tblCountry = nullptr;
    TDataSource *dsCountry = nullptr;
    TTable *tblSeries = nullptr;
    TDataSource *dsSeries = nullptr;

    // Every component in component order (they count in the opening progress).
    const QList<QObject *> &Components() const { return m_components.items(); }
    // Whether dmCreate ran to its end.
    bool Opened() const { return m_opened; }

    // Handlers that other units call directly.
    void tblCassetteAfterScroll();
    void tblComCreatorAfterScroll();
    void VideoQueryAfterScroll();

    // Scratch query: close, clear, one statement, run.
    void RunScratch(const QString &sql, const QVariantList &params = {});

    // Deletions with everything that goes with them, each in one transaction (rolled back
    // whole on error). The company deletion asks first ("DELVPos"); false when it was not done.
    void DeleteCassette(qint64 id, qint64 infoId);
    void DeleteFilm(qint64 id);
    bool DeleteCompany();
    bool DeleteParam();

    // The main window opens the list itself; everything else opens it here.
    void OpenList();

    // The message text of the data module's language file.
    QString Msg(const QString &id) const;

    // Said by the reference lists after each delete: the list and open editors look again.
    kit::TDeleteNotice RowsDeleted;

private:
    void build();
    // A text lookup field of ds, shown (with its width when not 0) or hidden.
    platform::db::TField *lookupField(platform::db::TDataSet *ds, const QString &name, int size, const QString &key,
                                      platform::db::TDataSet *from, const QString &fromKey, const QString &result,
                                      bool visible = true, int width = 0);
                                      // The parts of build(), in the order the components are made (the opening follows it).
                                      void buildCassetteTables();
                                      void buildStatesPublishersGenres();
                                      void buildFilmLinks();
                                      void buildCompanies();
                                      void buildListFields();
                                      void buildPeopleAndContents();
                                      void buildPlacesAndParams();
                                      void buildCountriesAndSeries();
                                      void buildCompanyRules();
    void dmCreate(QProgressBar *progress);
    void cascadeStatements(const QStringList &statements, qint64 id);
    void commitCascade();

    kit::TComponentList m_components{this, nullptr};
    kit::TCascade m_cascade;
    bool m_opened = false;
};

} // namespace reel
