#pragma once
// The books catalogue's data module: every table and query of the catalogue on its alias,
// the scratch query, the rules that complete rows before they are posted and the
// cascades that delete dependent rows.
#include "catalogs/Catalogues.h"
#include "kit/catalogue/CatalogueData.h"
#include "kit/catalogue/ComponentList.h"
#include "kit/catalogue/RowsGone.h"
#include "platform/db/Db.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QProgressBar;

namespace kit {
class TLanguage;
}

namespace leaf {

class TBooksForm;

inline constexpr const char *kBooksAlias = catalogs::catalogueInfo(catalogs::kBooks).alias;

// The designed width (characters) of the works' author column; the grids narrow the field's
// own display width when they hide the column, so this is the width it comes back with.
inline constexpr int kContentAuthorChars = 18;

class TBDM : public QObject {
    Q_OBJECT
public:
    using TTable = platform::db::TTable;
    using TQuery = platform::db::TQuery;
    using TDataSource = platform::db::TDataSource;

    // Builds the components and runs dmCreate: opens the tables with the progress bar and
    // translates the module. An error is shown through the UI service and stops the opening.
    explicit TBDM(QProgressBar *progress, QObject *parent = nullptr);
    ~TBDM() override;

    bool ParamGridActive = false;
    bool AuthorsPageActive = false;
    bool ContentsActive = false;
    bool AuthorsOfBook = false;
    TBooksForm *MainWindow = nullptr;
    QObject *BookEditor = nullptr;

    platform::db::TSession *Sess_book = nullptr;
    TQuery *BookQuery = nullptr;
    TDataSource *dsQuery = nullptr;
    TTable *tblBooks = nullptr;
    TDataSource *dsBook = nullptr;
    TTable *tblAuthor = nullptr;
    TDataSource *dsAuthor = nullptr;
    TTable *tblSeries = nullptr;
    TDataSource *dsSeries = nullptr, *dsPublisher = nullptr;
    TTable *tblPublisher = nullptr;
    TTable *tblInfo = nullptr;
    TDataSource *dsInfo = nullptr;
    TTable *tblState = nullptr;
    TDataSource *dsState = nullptr;
    TTable *tblGenre = nullptr;
    TDataSource *dsGenre = nullptr, *dsCrGenre = nullptr;
    TTable *tblCrGenre = nullptr;
    TQuery *TMPQuery = nullptr;
    TDataSource *dsCont = nullptr;
    TTable *tblContent = nullptr;
    TTable *tblTypes = nullptr;
    TDataSource *dsTypes = nullptr, *dsCrCont = nullptr;
    TTable *tblCrCont = nullptr;
    TDataSource *dsBAName = nullptr, *dsContent = nullptr;
    TQuery *ContQuery = nullptr;
    TDataSource *dsCAName = nullptr;
    TTable *tblBAName = nullptr, *tblCAName = nullptr, *tblCrAuthors = nullptr;
    TDataSource *dsCrAuthor = nullptr;
    TTable *tblLSeries = nullptr;
    TDataSource *dsLSeries = nullptr;
    TTable *tblTrans = nullptr;
    TDataSource *dsTrans = nullptr;
    TTable *tblCrTrans = nullptr;
    TDataSource *dsCrTrans = nullptr;
    TTable *tblPlaces = nullptr;
    TDataSource *dsPlaces = nullptr;
    TTable *tblParams = nullptr;
    TDataSource *dsParams = nullptr, *dsParamValue = nullptr, *dsCrParams = nullptr;
    TTable *tblParamValue = nullptr, *tblCrParams = nullptr;
    TTable *tblVPlace = nullptr;
    TDataSource *dsVPlace = nullptr;
    TTable *tblVPos = nullptr;
    TDataSource *dsVPos = nullptr;
    TTable *tblPaths = nullptr;
    TDataSource *dsPath = nullptr;
    kit::TLanguage *Language = nullptr;
    TTable *tblBinding = nullptr, *tblCondition = nullptr, *tblFormats = nullptr, *tblLanguages = nullptr,
           *tblPubOrg = nullptr, *tblPubPlace = nullptr;
    TDataSource *dsBinding = nullptr, *dsCondition = nullptr, *dsFormats = nullptr, *dsLanguages = nullptr,
                *dsPubOrg = nullptr, *dsPubPlace = nullptr;
    TTable *tblHistory = nullptr;
    TDataSource *dsHistory = nullptr;
    TTable *tblBookLook = nullptr;
    TDataSource *dsBookLook = nullptr;
    TDataSource *dsAuthorURL = nullptr;
    TTable *tblAuthorURL = nullptr;
    TTable *tblCrContest = nullptr;
    TDataSource *dsCrContest = nullptr;
    TDataSource *dsContest = nullptr;
    TTable *tblContest = nullptr;
    TDataSource *dsNomination = nullptr;
    TTable *tblNomination = nullptr;

    // Every component in component order (they count in the opening progress).
    const QList<QObject *> &Components() const { return m_components.items(); }
    // Whether dmCreate ran to its end.
    bool Opened() const { return m_opened; }

    // Handlers that other units call directly.
    void tblBooksAfterScroll();
    void tblCrParamsAfterScroll();

    // The works table, opened the first time a work is edited (the list of books needs none of it).
    TTable *Works();

    // Scratch query: close, clear, one statement, run.
    void RunScratch(const QString &sql, const QVariantList &params = {});

    // Deletes the current author / parameter with their dependent rows, all in one
    // transaction. The author deletion asks first ("DELBPos"); false when it was not done.
    bool DeleteAuthor();
    bool DeleteParam();
    // Deletes the current genre or literary series with the entries below it (tblGenre,
    // tblLSeries), in one transaction; false when it was not done.
    bool DeleteTreeEntry(platform::db::TDataSet &t);
    // Deletes the current book of tblBooks (and its works links, genres, book-level authors
    // and note) in one transaction.
    void DeleteBook();

    // The message text of the data module's language file.
    QString Msg(const QString &id) const;

    // Said by the reference lists after each delete: the list and open editors look again.
    kit::TDeleteNotice RowsDeleted;

private:
    void build();
    // The parts of build(), in the order the components are made (the opening follows it).
    void buildBookList();
    void buildAuthorsSeriesPublishers();
    void buildNotesStatesGenres();
    void buildWorks();
    void buildLiterarySeriesTranslators();
    void buildPlacesParamsPaths();
    void buildEditionLists();
    void buildHistory();
    void buildLinksAndAwards();
    void buildPostAndDeleteRules();
    void dmCreate(QProgressBar *progress);
    void flushAfterPost(TTable *t);
    void cascadeStatements(const QStringList &statements, qint64 id);

    kit::TComponentList m_components{this, nullptr};
    kit::TCascade m_cascade;
    bool m_opened = false;
};

} // namespace leaf
