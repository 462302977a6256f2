/*
 * Builds and opens the book catalogue's data module: one session holding tables, queries, data
 * sources, fields and lookups over the catalogue files, linked in master-detail chains under the
 * current book (dsBook) and the current work (dsCont). The constructor runs build(), whose
 * builders must run in the order given, then dmCreate(), which reads settings and opens
 * everything. Delete rules run dependent SQL through m_cascade before a row goes and commit it
 * after the row is gone; DeleteBook clears a book's links in its own transaction. Scrolling
 * rebinds the works query only while ContentsActive is set, and moves the parameter list only
 * while ParamGridActive is set.
 */
#include "books/DataModule.h"

#include "catalogs/SettingsCatalogue.h"
#include "books/BooksLogic.h"
#include "books/Globals.h"
#include "kit/editors/DetailEdit.h"
#include "kit/controls/Language.h"
#include "platform/core/Paths.h"
#include "platform/core/PluginContract.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"

#include <QApplication>
#include <QCursor>
#include <QProgressBar>

namespace leaf {

using namespace platform::db;

// Every component is built before anything is opened, because dmCreate's open step works on what
// build() registered in m_components. dmCreate catches std::exception and shows it, so a failed
// open leaves a built but unopened module (m_opened stays false) instead of failing the
// constructor.
TBDM::TBDM(QProgressBar *progress, QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("BDM"));
    build();
    dmCreate(progress);
}

// Everything build() made was registered in m_components, the session included, so teardown goes
// through this single call together with m_cascade.
TBDM::~TBDM()
{
    kit::CloseDataModule(m_cascade, m_components, Sess_book);
}

namespace {

// Makes an OnFilterRecord predicate: a record passes only when it has a Literary field whose
// boolean equals literary, so a dataset with no such field passes nothing. tblSeries and
// tblLSeries use it with false and true to split one series file into two views.
std::function<bool(TDataSet &)> literaryIs(bool literary)
{
    return [literary](TDataSet &ds) {
        TField *f = ds.FindField(QStringLiteral("Literary"));
        return f && f->AsBoolean() == literary;
    };
}

// Makes a BeforePost handler that writes value into fieldName on every post, so a row added
// through a filtered view keeps the value that view's filter asks for. It is an assignment, so a
// later BeforePost on the same table would replace it.
void setBefore(TTable *t, const QString &fieldName, const QVariant &value)
{
    t->BeforePost = [fieldName, value](TDataSet &ds) { ds.FieldByName(fieldName)->SetValue(value); };
}

} // namespace

void TBDM::build()
{
    // The session is made and set on m_components before any table or query is created; each
    // builder below registers its components through m_components.
    Sess_book = new TSession(nullptr);
    Sess_book->setObjectName(QStringLiteral("Sess_book"));
    Sess_book->SessionName = QStringLiteral("Books");
    m_components.SetSession(Sess_book);
    m_components.add(Sess_book);

    // The builders depend on one another's results: buildNotesStatesGenres hangs tblInfo off
    // dsBook and adds LColor to BookQuery from buildBookList, buildWorks looks author names up in
    // tblAuthor from buildAuthorsSeriesPublishers, and later builders use dsCont from buildWorks.
    buildBookList();
    buildAuthorsSeriesPublishers();
    buildNotesStatesGenres();
    buildWorks();
    buildLiterarySeriesTranslators();
    buildPlacesParamsPaths();
    // Language is created only here, after buildPlacesParamsPaths has installed a message
    // callback; that callback checks Language for null when it is called, while Msg itself needs
    // it to exist.
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("DMBooks"));
    m_components.add(Language);
    buildEditionLists();
    buildHistory();
    buildLinksAndAwards();
    // Runs last because its handlers reach tables made by every builder above.
    buildPostAndDeleteRules();
}

void TBDM::buildBookList()
{
    BookQuery = m_components.query(QStringLiteral("BookQuery"));
    // The list query's statement comes from BookListStatement; the persistent fields below fix
    // each column's type, size, visibility and display width.
    BookQuery->SQL.Assign(BookListStatement().FirstLines());
    {
        auto tagged = [&](const QString &n, TFieldType t, int size, int tag, bool vis, int width) {
            m_components.field(BookQuery, n, t, size, vis, width)->Tag = tag;
        };
        // ShortName, Title and Volume are the only columns with positive tags (2, 3 and 4);
        // DateReturn has -1 and every other column 0.
        tagged(QStringLiteral("ShortName"), ftString, 50, 2, true, 20);
        tagged(QStringLiteral("Title"), ftString, 200, 3, true, 30);
        tagged(QStringLiteral("Volume"), ftString, 5, 4, true, 0);
        tagged(QStringLiteral("SName"), ftString, 30, 0, true, 10);
        tagged(QStringLiteral("PubName"), ftString, 100, 0, false, 30);
        tagged(QStringLiteral("SeriesName"), ftString, 50, 0, false, 30);
        tagged(QStringLiteral("DateReturn"), ftDate, 0, -1, false, 0);
        tagged(QStringLiteral("PublishYear"), ftString, 4, 0, false, 0);
        tagged(QStringLiteral("Rating"), ftSmallint, 0, 0, true, 0);
        // Hidden integer keys: StateID feeds the LColor lookup added in buildNotesStatesGenres,
        // and ID is the field tblBooks follows through dsQuery.
        for (const char *n : {"ID", "SerieID", "PublisherID", "StateID", "InfoID"})
            tagged(QLatin1String(n), ftInteger, 0, 0, false, 0);
    }
    // dsQuery is made with no dataset here; tblBooks follows the row it points at by ID, so dsBook
    // shows the full books.db record of the listed book.
    dsQuery = m_components.source(QStringLiteral("dsQuery"), nullptr);
    tblBooks = m_components.table(QStringLiteral("tblBooks"), QStringLiteral("books.db"));
    tblBooks->IndexFieldNames = QStringLiteral("ID");
    tblBooks->SetMasterSource(dsQuery);
    tblBooks->MasterFields = QStringLiteral("ID");
    // Each move to another book may rebind the works query; see tblBooksAfterScroll.
    tblBooks->AfterScroll = [this](TDataSet &) { tblBooksAfterScroll(); };
    // dsBook is the master of the book's info row, author links, places, parameters and paths set
    // up below.
    dsBook = m_components.source(QStringLiteral("dsBook"), tblBooks);
}

void TBDM::buildAuthorsSeriesPublishers()
{
    tblAuthor = m_components.table(QStringLiteral("tblAuthor"), QStringLiteral("authors.DB"));
    tblAuthor->IndexName = QStringLiteral("Name");
    tblAuthor->FilterOptions = foNoPartialCompare;
    m_components.field(tblAuthor, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblAuthor, QStringLiteral("FullName"), ftString, 100, false);
    m_components.field(tblAuthor, QStringLiteral("ShortName"), ftString, 40);
    m_components.field(tblAuthor, QStringLiteral("BirthDay"), ftString, 10, false);
    m_components.field(tblAuthor, QStringLiteral("DeadDay"), ftString, 10, false);
    m_components.field(tblAuthor, QStringLiteral("Info"), ftMemo, 0, false);
    m_components.field(tblAuthor, QStringLiteral("LangID"), ftInteger, 0, false);
    m_components.field(tblAuthor, QStringLiteral("Email"), ftString, 50, false);
    dsAuthor = m_components.source(QStringLiteral("dsAuthor"), tblAuthor);

    tblSeries = m_components.table(QStringLiteral("tblSeries"), QStringLiteral("series.db"));
    tblSeries->IndexName = QStringLiteral("SerName");
    // tblSeries shows only the non-literary rows of the series file; tblLSeries, built over the
    // same file, shows the literary ones.
    tblSeries->OnFilterRecord = literaryIs(false);
    tblSeries->Filtered = true;
    dsSeries = m_components.source(QStringLiteral("dsSeries"), tblSeries);
    tblPublisher = m_components.table(QStringLiteral("tblPublisher"), QStringLiteral("publisher.db"));
    dsPublisher = m_components.source(QStringLiteral("dsPublisher"), tblPublisher);
    m_components.field(tblSeries, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblSeries, QStringLiteral("SeriesName"), ftString, 50, true, 0, QStringLiteral("Название серии"));
    m_components.field(tblSeries, QStringLiteral("Volumes"), ftString, 3, true, 13, QStringLiteral("Количество томов"))->Alignment =
        Qt::AlignHCenter;
    m_components.field(tblSeries, QStringLiteral("Literary"), ftBoolean, 0, false);
    m_components.field(tblSeries, QStringLiteral("PublishID"), ftInteger, 0, false);
    {
        // Shows the Name of the publisher whose ID equals the row's PublishID, read from
        // tblPublisher rather than stored in the series row.
        TField *f = tblSeries->AddLookupField(QStringLiteral("Publisher"), ftString, 100, QStringLiteral("PublishID"),
                                              tblPublisher, QStringLiteral("ID"), QStringLiteral("Name"));
        f->DisplayWidth = 30;
        m_components.add(f);
    }
    m_components.field(tblSeries, QStringLiteral("ParentID"), ftInteger, 0, false);
    tblPublisher->IndexName = QStringLiteral("PubName");
    m_components.field(tblPublisher, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblPublisher, QStringLiteral("Name"), ftString, 100, true, 75, QStringLiteral("Издатель"));
}

void TBDM::buildNotesStatesGenres()
{
    tblInfo = m_components.table(QStringLiteral("tblInfo"), QStringLiteral("info.db"));
    tblInfo->IndexFieldNames = QStringLiteral("ID");
    // tblInfo follows the current book: it shows the info row whose ID equals the book's InfoID,
    // and shows nothing when no such row exists.
    tblInfo->SetMasterSource(dsBook);
    tblInfo->MasterFields = QStringLiteral("InfoID");
    dsInfo = m_components.source(QStringLiteral("dsInfo"), tblInfo);

    tblState = m_components.table(QStringLiteral("tblState"), QStringLiteral("states.db"));
    tblState->IndexName = QStringLiteral("State");
    m_components.field(tblState, QStringLiteral("Name"), ftString, 30, true, 0, QStringLiteral("Адресат/Состояние"));
    m_components.field(tblState, QStringLiteral("LineColor"), ftInteger, 0, true, 20);
    m_components.field(tblState, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblState, QStringLiteral("Address"), ftString, 50, false);
    m_components.field(tblState, QStringLiteral("Phone"), ftString, 20, false);
    // A new state is visible unless the user says otherwise.
    m_components.field(tblState, QStringLiteral("NotVisible"), ftBoolean, 0, false)->DefaultExpression = QStringLiteral("False");
    dsState = m_components.source(QStringLiteral("dsState"), tblState);
    {
        // Each listed book gets the LineColor of its state through StateID, hidden from the grid;
        // a book whose StateID matches no state gets no value.
        TField *f = BookQuery->AddLookupField(QStringLiteral("LColor"), ftInteger, 0, QStringLiteral("StateID"), tblState,
                                              QStringLiteral("ID"), QStringLiteral("LineColor"));
        f->Visible = false;
        m_components.add(f);
    }

    tblGenre = m_components.table(QStringLiteral("tblGenre"), QStringLiteral("genre.db"));
    tblGenre->IndexName = QStringLiteral("Genre");
    m_components.field(tblGenre, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblGenre, QStringLiteral("Name"), ftString, 30, true, 0, QStringLiteral("Жанр"));
    m_components.field(tblGenre, QStringLiteral("ParentID"), ftInteger, 0, false);
    dsGenre = m_components.source(QStringLiteral("dsGenre"), tblGenre);
    dsCrGenre = m_components.source(QStringLiteral("dsCrGenre"), nullptr);
    tblCrGenre = m_components.table(QStringLiteral("tblCrGenre"), QStringLiteral("cr_genre.db"));
    dsCrGenre->SetDataSet(tblCrGenre);

    // TMPQuery is the one scratch query that RunScratch uses; its filters ignore case.
    TMPQuery = m_components.query(QStringLiteral("TMPQuery"));
    TMPQuery->SQL.Add(QStringLiteral("Select * from books"));
    TMPQuery->FilterOptions = foCaseInsensitive;
}

void TBDM::buildWorks()
{
    dsCont = m_components.source(QStringLiteral("dsCont"), nullptr);
    tblContent = m_components.table(QStringLiteral("tblContent"), QStringLiteral("cont_unit.DB"));
    dsCont->SetDataSet(tblContent);
    tblTypes = m_components.table(QStringLiteral("tblTypes"), QStringLiteral("types.db"));
    tblTypes->IndexName = QStringLiteral("Types");
    m_components.field(tblTypes, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblTypes, QStringLiteral("TypeName"), ftString, 30);
    dsTypes = m_components.source(QStringLiteral("dsTypes"), tblTypes);
    dsCrCont = m_components.source(QStringLiteral("dsCrCont"), nullptr);
    tblCrCont = m_components.table(QStringLiteral("tblCrCont"), QStringLiteral("cr_content.DB"));
    dsCrCont->SetDataSet(tblCrCont);

    dsBAName = m_components.source(QStringLiteral("dsBAName"), nullptr);
    dsContent = m_components.source(QStringLiteral("dsContent"), nullptr);
    ContQuery = m_components.query(QStringLiteral("ContQuery"));
    // Lists the current book's works with their page positions: one row per content link, carrying
    // the work's alphabetically first main author (MIN over its Type '2', Main = 1 links). A work
    // with no main author link does not appear. Example: a work whose main authors have short
    // names B and A shows A.
    ContQuery->SQL.Assign({
        QStringLiteral("SELECT Cont_Unit.ID, Cont_Unit.Name, Cont_Unit.TypeID, Cont_Unit.\"Year\", MIN(Authors.ShortName) ShortName, "),
        QStringLiteral("Cr_Content.BookID, Cr_Content.UnitID, Cr_Content.Pos_Start, Cr_Content.Pos_End"),
        QStringLiteral("FROM Cr_Content,"),
        QStringLiteral("   Cont_Unit,"),
        QStringLiteral("   Cr_Authors,"),
        QStringLiteral("   Authors"),
        QStringLiteral("WHERE Cr_Authors.Type = '2' and Cr_Authors.Main = 1"),
        QStringLiteral("   and  (Cont_Unit.ID = Cr_Content.UnitID)  "),
        QStringLiteral("   and  (Cont_Unit.ID = Cr_Authors.ID)  "),
        QStringLiteral("   and  (Cr_Authors.AuthorID = Authors.ID)  "),
        // Only the works of the current book are read (bound by tblBooksAfterScroll); until then
        // none.
        QStringLiteral("   and  (Cr_Content.BookID = :BookID)  "),
        QStringLiteral("GROUP BY Cont_Unit.ID, Cont_Unit.Name, Cont_Unit.TypeID, Cont_Unit.\"Year\", Cr_Content.BookID, "),
        QStringLiteral("Cr_Content.UnitID, Cr_Content.Pos_Start, Cr_Content.Pos_End"),
        QStringLiteral("order by Cr_Content.Pos_Start"),
    });
    m_components.field(ContQuery, QStringLiteral("Name"), ftString, 100, true, 25, QStringLiteral("Название"));
    m_components.field(ContQuery, QStringLiteral("ShortName"), ftString, 35, true, kContentAuthorChars, QStringLiteral("Автор"));
    {
        TField *f = ContQuery->AddLookupField(QStringLiteral("TypeName"), ftString, 30, QStringLiteral("TypeID"), tblTypes,
                                              QStringLiteral("ID"), QStringLiteral("TypeName"));
        f->DisplayWidth = 30;
        f->DisplayLabel = QStringLiteral("Вид");
        m_components.add(f);
    }
    m_components.field(ContQuery, QStringLiteral("Year"), ftString, 20, true, 0, QStringLiteral("Год"));
    m_components.field(ContQuery, QStringLiteral("Pos_Start"), ftSmallint, 0, true, 0, QStringLiteral("Стр. с"));
    m_components.field(ContQuery, QStringLiteral("Pos_End"), ftSmallint, 0, true, 0, QStringLiteral("Стр. по"));
    for (const char *n : {"ID", "TypeID", "BookID", "UnitID"})
        m_components.field(ContQuery, QLatin1String(n), ftInteger, 0, false);
    ContQuery->Filtered = true;
    dsContent->SetDataSet(ContQuery);
    dsCAName = m_components.source(QStringLiteral("dsCAName"), nullptr);

    // Builds one view of the author link file for one kind of owner: rows whose Type is type and
    // whose ID equals the master's ID, with AuthorName looked up as tblAuthor's ShortName.
    // BeforePost stamps Type, so a new link lands inside the view's filter.
    auto authorLinks = [&](const QString &name, const QString &type, TDataSource *master) {
        TTable *t = m_components.table(name, QStringLiteral("cr_authors.DB"));
        t->IndexFieldNames = QStringLiteral("ID");
        t->SetMasterSource(master);
        t->MasterFields = QStringLiteral("ID");
        t->Filter = QStringLiteral("Type='%1'").arg(type);
        t->FilterOptions = foNoPartialCompare;
        t->Filtered = true;
        m_components.field(t, QStringLiteral("ID"), ftInteger, 0, false);
        m_components.field(t, QStringLiteral("AuthorID"), ftInteger, 0, false);
        m_components.field(t, QStringLiteral("Type"), ftString, 1, false);
        TField *f = t->AddLookupField(QStringLiteral("AuthorName"), ftString, 40, QStringLiteral("AuthorID"), tblAuthor,
                                      QStringLiteral("ID"), QStringLiteral("ShortName"));
        f->DisplayWidth = 40;
        f->DisplayLabel = QStringLiteral("Автор");
        m_components.add(f);
        m_components.field(t, QStringLiteral("Main"), ftBoolean, 0, true, 0, QStringLiteral("Основной"));
        setBefore(t, QStringLiteral("Type"), type);
        return t;
    };
    // Type '1' links authors to the current book (dsBook), Type '2' to the current work (dsCont);
    // both views read the same cr_authors file.
    tblBAName = authorLinks(QStringLiteral("tblBAName"), QStringLiteral("1"), dsBook);
    tblBAName->FieldByName(QStringLiteral("Main"))->DefaultExpression = QStringLiteral("True");
    // A new book link takes Main from G().MainDefault, which dmCreate sets to true. A new work
    // link is always main; ContQuery lists a work only through a main Type '2' link.
    tblBAName->AfterInsert = [](TDataSet &ds) { ds.FieldByName(QStringLiteral("Main"))->AsBoolean = G().MainDefault; };
    tblCAName = authorLinks(QStringLiteral("tblCAName"), QStringLiteral("2"), dsCont);
    tblCAName->AfterInsert = [](TDataSet &ds) { ds.FieldByName(QStringLiteral("Main"))->AsBoolean = true; };
    dsBAName->SetDataSet(tblBAName);
    dsCAName->SetDataSet(tblCAName);
    // An unfiltered view of the whole link file, unlike the two master-bound views above.
    tblCrAuthors = m_components.table(QStringLiteral("tblCrAuthors"), QStringLiteral("cr_authors.DB"));
    dsCrAuthor = m_components.source(QStringLiteral("dsCrAuthor"), tblCrAuthors);
    // Whole link tables and the works: read only when something asks for them.
    m_components.OpenLater(tblCrAuthors);
    m_components.OpenLater(tblCrCont);
    m_components.OpenLater(tblContent);
}

void TBDM::buildLiterarySeriesTranslators()
{
    // Second view of the series file holding the literary series and cycles, with its own fields
    // and display labels.
    tblLSeries = m_components.table(QStringLiteral("tblLSeries"), QStringLiteral("series.DB"));
    tblLSeries->IndexName = QStringLiteral("SerName");
    tblLSeries->OnFilterRecord = literaryIs(true);
    tblLSeries->Filtered = true;
    m_components.field(tblLSeries, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblLSeries, QStringLiteral("SeriesName"), ftString, 50, true, 0, QStringLiteral("Название серии/цикла"));
    m_components.field(tblLSeries, QStringLiteral("Volumes"), ftString, 3, false, 0, QStringLiteral("Количество книг"));
    m_components.field(tblLSeries, QStringLiteral("Literary"), ftBoolean, 0, false);
    m_components.field(tblLSeries, QStringLiteral("PublishID"), ftInteger, 0, false);
    m_components.field(tblLSeries, QStringLiteral("ParentID"), ftInteger, 0, false);
    dsLSeries = m_components.source(QStringLiteral("dsLSeries"), tblLSeries);
    // Both views stamp Literary on post. Example: a series added through tblLSeries is saved with
    // Literary = true, passes literaryIs(true) and stays hidden from tblSeries.
    setBefore(tblSeries, QStringLiteral("Literary"), false);
    setBefore(tblLSeries, QStringLiteral("Literary"), true);

    tblTrans = m_components.table(QStringLiteral("tblTrans"), QStringLiteral("Trans.db"));
    tblTrans->IndexName = QStringLiteral("TName");
    tblTrans->FilterOptions = foNoPartialCompare;
    m_components.field(tblTrans, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblTrans, QStringLiteral("Name"), ftString, 30, true, 50, QStringLiteral("Переводчик"));
    dsTrans = m_components.source(QStringLiteral("dsTrans"), tblTrans);
    // Translators of the current work: rows whose UnitID equals dsCont's ID, with TransName looked
    // up from tblTrans.
    tblCrTrans = m_components.table(QStringLiteral("tblCrTrans"), QStringLiteral("Cr_Trans.db"));
    tblCrTrans->IndexFieldNames = QStringLiteral("UnitID");
    tblCrTrans->SetMasterSource(dsCont);
    tblCrTrans->MasterFields = QStringLiteral("ID");
    m_components.field(tblCrTrans, QStringLiteral("UnitID"), ftInteger);
    m_components.field(tblCrTrans, QStringLiteral("TransID"), ftInteger);
    m_components.add(tblCrTrans->AddLookupField(QStringLiteral("TransName"), ftString, 30, QStringLiteral("TransID"), tblTrans,
                                               QStringLiteral("ID"), QStringLiteral("Name")));
    dsCrTrans = m_components.source(QStringLiteral("dsCrTrans"), tblCrTrans);
}

void TBDM::buildPlacesParamsPaths()
{
    // Places of the current book, matched by BookID.
    tblPlaces = m_components.table(QStringLiteral("tblPlaces"), QStringLiteral("places.db"));
    tblPlaces->IndexFieldNames = QStringLiteral("BookID");
    tblPlaces->SetMasterSource(dsBook);
    tblPlaces->MasterFields = QStringLiteral("ID");
    m_components.field(tblPlaces, QStringLiteral("Place"), ftString, 15, true, 20, QStringLiteral("Место"));
    m_components.field(tblPlaces, QStringLiteral("Position"), ftString, 15, true, 0, QStringLiteral("Позиция (№)"));
    m_components.field(tblPlaces, QStringLiteral("BookID"), ftInteger, 0, false);
    dsPlaces = m_components.source(QStringLiteral("dsPlaces"), tblPlaces);

    tblParams = m_components.table(QStringLiteral("tblParams"), QStringLiteral("Parameters.DB"));
    m_components.field(tblParams, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblParams, QStringLiteral("Name"), ftString, 30);
    dsParams = m_components.source(QStringLiteral("dsParams"), tblParams);
    dsParamValue = m_components.source(QStringLiteral("dsParamValue"), nullptr);
    dsCrParams = m_components.source(QStringLiteral("dsCrParams"), nullptr);
    // Values of the parameter current in tblParams; tblCrParamsAfterScroll moves tblParams, so
    // this list follows the parameter of the book's current parameter row.
    tblParamValue = m_components.table(QStringLiteral("tblParamValue"), QStringLiteral("ParamsValue.DB"));
    tblParamValue->IndexName = QStringLiteral("Type");
    tblParamValue->SetMasterSource(dsParams);
    tblParamValue->MasterFields = QStringLiteral("ID");
    m_components.field(tblParamValue, QStringLiteral("ParamID"), ftAutoInc, 0, false);
    m_components.field(tblParamValue, QStringLiteral("TypeID"), ftInteger, 0, false);
    m_components.field(tblParamValue, QStringLiteral("ParamValue"), ftString, 50, true, 50, QStringLiteral("Значение"));
    // Parameters of the current book: each row holds a TypeID naming the parameter, shown as
    // ParName, and its value text.
    tblCrParams = m_components.table(QStringLiteral("tblCrParams"), QStringLiteral("CrossParam.db"));
    tblCrParams->IndexFieldNames = QStringLiteral("BookID");
    tblCrParams->SetMasterSource(dsBook);
    tblCrParams->MasterFields = QStringLiteral("ID");
    {
        TField *f = tblCrParams->AddLookupField(QStringLiteral("ParName"), ftString, 30, QStringLiteral("TypeID"), tblParams,
                                                QStringLiteral("ID"), QStringLiteral("Name"));
        f->DisplayLabel = QStringLiteral("Параметр");
        m_components.add(f);
    }
    m_components.field(tblCrParams, QStringLiteral("ParamValue"), ftString, 50, true, 0, QStringLiteral("Значение"));
    m_components.field(tblCrParams, QStringLiteral("BookID"), ftInteger, 0, false);
    m_components.field(tblCrParams, QStringLiteral("TypeID"), ftInteger, 0, false);
    tblCrParams->AfterScroll = [this](TDataSet &) { tblCrParamsAfterScroll(); };
    // Language does not exist yet when this runs, so the callback checks it at call time and
    // yields an empty text until it does.
    kit::RefuseValueWithoutParameter(tblCrParams, [this](const QString &id) { return Language ? Msg(id) : QString(); });
    dsParamValue->SetDataSet(tblParamValue);
    dsCrParams->SetDataSet(tblCrParams);

    // Two filtered views of one place-value file, Type '1' for tblVPlace and '2' for tblVPos, each
    // stamping its own Type on post.
    auto placeValues = [&](const QString &name, const QString &type) {
        TTable *t = m_components.table(name, QStringLiteral("PlaceValue.DB"));
        t->Filter = QStringLiteral("Type='%1'").arg(type);
        t->Filtered = true;
        m_components.field(t, QStringLiteral("Value"), ftString, 15, true, 40, QStringLiteral("Место"));
        m_components.field(t, QStringLiteral("Type"), ftString, 1, false);
        setBefore(t, QStringLiteral("Type"), type);
        return t;
    };
    tblVPlace = placeValues(QStringLiteral("tblVPlace"), QStringLiteral("1"));
    dsVPlace = m_components.source(QStringLiteral("dsVPlace"), tblVPlace);
    tblVPos = placeValues(QStringLiteral("tblVPos"), QStringLiteral("2"));
    dsVPos = m_components.source(QStringLiteral("dsVPos"), tblVPos);

    // Paths of the current book, matched by BookID.
    tblPaths = m_components.table(QStringLiteral("tblPaths"), QStringLiteral("PATH_BK.DB"));
    tblPaths->IndexFieldNames = QStringLiteral("BookID");
    tblPaths->SetMasterSource(dsBook);
    tblPaths->MasterFields = QStringLiteral("ID");
    dsPath = m_components.source(QStringLiteral("dsPath"), tblPaths);
}

void TBDM::buildEditionLists()
{
    // One edition list: the member pointers to fill, its component names and file, and the width
    // of its Name field.
    struct Edition {
        TTable **t;
        TDataSource **ds;
        const char *name, *file, *dsName;
        int size;
    };
    const Edition editions[] = {
        {&tblBinding, &dsBinding, "tblBinding", "BINDING.DB", "dsBinding", 30},
        {&tblCondition, &dsCondition, "tblCondition", "CONDITION.DB", "dsCondition", 30},
        {&tblFormats, &dsFormats, "tblFormats", "FORMATS.DB", "dsFormats", 30},
        {&tblLanguages, &dsLanguages, "tblLanguages", "LANGUAGES.DB", "dsLanguages", 30},
        {&tblPubOrg, &dsPubOrg, "tblPubOrg", "PUBORG.DB", "dsPubOrg", 50},
        {&tblPubPlace, &dsPubPlace, "tblPubPlace", "PUBPLACE.DB", "dsPubPlace", 30},
    };
    // Every edition list gets ID and Name first; Condition and Languages then add one more field
    // each, and the data sources are made only after all fields exist.
    for (const Edition &e : editions) {
        *e.t = m_components.table(QLatin1String(e.name), QLatin1String(e.file));
        m_components.field(*e.t, QStringLiteral("ID"), ftAutoInc, 0, false);
        m_components.field(*e.t, QStringLiteral("Name"), ftString, e.size);
    }
    m_components.field(tblCondition, QStringLiteral("Number"), ftInteger);
    m_components.field(tblLanguages, QStringLiteral("ShortName"), ftString, 6);
    for (const Edition &e : editions)
        *e.ds = m_components.source(QLatin1String(e.dsName), *e.t);
}

void TBDM::buildHistory()
{
    tblHistory = m_components.table(QStringLiteral("tblHistory"), QStringLiteral("HISTORY.DB"));
    // A second, read-only view of books.db, used only as the lookup source for the history rows,
    // so reading it leaves tblBooks where it is.
    tblBookLook = m_components.table(QStringLiteral("tblBookLook"), QStringLiteral("books.db"));
    tblBookLook->IndexFieldNames = QStringLiteral("ID");
    tblBookLook->ReadOnly = true;
    // Only the history's lookups read it, one book at a time.
    tblBookLook->LookupSource = true;
    // Runs the same handler as tblBooks, which reads the current row of tblBooks, not of
    // tblBookLook.
    tblBookLook->AfterScroll = [this](TDataSet &) { tblBooksAfterScroll(); };
    tblHistory->IndexFieldNames = QStringLiteral("StateID");
    tblHistory->MasterFields = QStringLiteral("ID");
    {
        // BookAuthor and BookTitle turn each history row's BookID into that book's MainAuthor and
        // Title.
        TField *a = tblHistory->AddLookupField(QStringLiteral("BookAuthor"), ftString, 50, QStringLiteral("BookID"), tblBookLook,
                                               QStringLiteral("ID"), QStringLiteral("MainAuthor"));
        a->DisplayWidth = 25;
        TField *t = tblHistory->AddLookupField(QStringLiteral("BookTitle"), ftString, 200, QStringLiteral("BookID"), tblBookLook,
                                               QStringLiteral("ID"), QStringLiteral("Title"));
        t->DisplayWidth = 48;
        m_components.add(a);m_components.add(t);
    }
    m_components.field(tblHistory, QStringLiteral("StateID"), ftInteger, 0, false);
    m_components.field(tblHistory, QStringLiteral("BookID"), ftInteger, 0, false);
    m_components.field(tblHistory, QStringLiteral("DTF"), ftDate);
    m_components.field(tblHistory, QStringLiteral("DTTPlan"), ftDate, 0, false);
    m_components.field(tblHistory, QStringLiteral("DTTFact"), ftDate);
    dsHistory = m_components.source(QStringLiteral("dsHistory"), tblHistory);
    dsBookLook = m_components.source(QStringLiteral("dsBookLook"), tblBookLook);
}

void TBDM::buildLinksAndAwards()
{
    dsAuthorURL = m_components.source(QStringLiteral("dsAuthorURL"), nullptr);
    // Links of the current author: rows whose ParentID equals the author's ID and whose Type is
    // 'a'; BeforePost stamps 'a' so new links stay in the view. The author delete rule removes the
    // same rows by Type and ParentID.
    tblAuthorURL = m_components.table(QStringLiteral("tblAuthorURL"), QStringLiteral("URLS.DB"));
    tblAuthorURL->IndexFieldNames = QStringLiteral("ParentID");
    tblAuthorURL->SetMasterSource(dsAuthor);
    tblAuthorURL->MasterFields = QStringLiteral("ID");
    tblAuthorURL->Filter = QStringLiteral("Type='a'");
    tblAuthorURL->Filtered = true;
    m_components.field(tblAuthorURL, QStringLiteral("Order"), ftInteger, 0, true, 5, QStringLiteral("#"));
    m_components.field(tblAuthorURL, QStringLiteral("Name"), ftString, 30);
    m_components.field(tblAuthorURL, QStringLiteral("URL"), ftString, 255, true, 50);
    m_components.field(tblAuthorURL, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblAuthorURL, QStringLiteral("Type"), ftString, 1, false);
    m_components.field(tblAuthorURL, QStringLiteral("ParentID"), ftInteger, 0, false);
    setBefore(tblAuthorURL, QStringLiteral("Type"), QStringLiteral("a"));
    dsAuthorURL->SetDataSet(tblAuthorURL);

    tblCrContest = m_components.table(QStringLiteral("tblCrContest"), QStringLiteral("CR_CONTEST.DB"));
    dsCrContest = m_components.source(QStringLiteral("dsCrContest"), tblCrContest);
    dsContest = m_components.source(QStringLiteral("dsContest"), nullptr);
    tblContest = m_components.table(QStringLiteral("tblContest"), QStringLiteral("CONTESTS.DB"));
    tblContest->IndexName = QStringLiteral("Name");
    dsContest->SetDataSet(tblContest);
    dsNomination = m_components.source(QStringLiteral("dsNomination"), nullptr);
    tblNomination = m_components.table(QStringLiteral("tblNomination"), QStringLiteral("NOMINATION.DB"));
    tblNomination->IndexName = QStringLiteral("Name");
    dsNomination->SetDataSet(tblNomination);
    // Awards of the current work: rows whose UnitID equals dsCont's ID; ContestName and
    // NominationName are looked up by ContestID and NominationID in their own tables.
    tblCrContest->IndexFieldNames = QStringLiteral("UnitID");
    tblCrContest->SetMasterSource(dsCont);
    tblCrContest->MasterFields = QStringLiteral("ID");
    m_components.field(tblCrContest, QStringLiteral("UnitID"), ftInteger, 0, false);
    m_components.field(tblCrContest, QStringLiteral("Year"), ftInteger);
    m_components.field(tblCrContest, QStringLiteral("ContestID"), ftInteger, 0, false);
    m_components.field(tblCrContest, QStringLiteral("NominationID"), ftInteger, 0, false);
    m_components.field(tblCrContest, QStringLiteral("Place"), ftInteger);
    m_components.add(tblCrContest->AddLookupField(QStringLiteral("ContestName"), ftString, 50, QStringLiteral("ContestID"),
                                                 tblContest, QStringLiteral("ContestID"), QStringLiteral("ContestName")));
    m_components.add(tblCrContest->AddLookupField(QStringLiteral("NominationName"), ftString, 100,
                                                 QStringLiteral("NominationID"), tblNomination,
                                                 QStringLiteral("NominationID"), QStringLiteral("Name")));
    m_components.field(tblContest, QStringLiteral("ContestID"), ftAutoInc, 0, false);
    m_components.field(tblContest, QStringLiteral("ContestName"), ftString, 200);
    m_components.field(tblNomination, QStringLiteral("NominationID"), ftAutoInc, 0, false);
    m_components.field(tblNomination, QStringLiteral("Name"), ftString, 200);
}

void TBDM::buildPostAndDeleteRules()
{
    // Before-post and after-delete rules.
    tblState->BeforePost = [](TDataSet &ds) {
        // A state saved without a line colour gets 0xFFFFFF, so the LColor lookup never reads a
        // null from a state saved through this table.
        TField *f = ds.FieldByName(QStringLiteral("LineColor"));
        if (f->IsNull())
            f->AsInteger = 0xFFFFFF;
    };
    // The BeforeDelete rules below run dependent SQL through m_cascade; AfterDelete commits it
    // only once the row itself has been deleted.
    for (TTable *t : {tblAuthor, tblSeries, tblPublisher, tblState, tblGenre, tblTypes, tblLSeries, tblTrans, tblParams,
                      tblBinding, tblCondition, tblFormats, tblLanguages, tblPubOrg, tblPubPlace})
        t->AfterDelete = [this](TDataSet &) { m_cascade.Commit(); };
    // After an author is saved, the link views are refreshed when open so their AuthorName lookups
    // show the new short name, then the author table returns to the saved row by ID. Controls stay
    // disabled throughout and are enabled again on both the normal and the throwing path.
    tblAuthor->AfterPost = [this](TDataSet &ds) {
        const QVariant id = ds.FieldValue(QStringLiteral("ID"));
        ds.DisableControls();
        try {
            for (TTable *t : {tblBAName, tblCAName})
                if (t->Active())
                    t->Refresh();
            // With a null ID the cursor stays where the refreshes left it.
            if (!id.isNull())
                ds.Locate(QStringLiteral("ID"), id);
        } catch (...) {
            ds.EnableControls();
            throw;
        }
        ds.EnableControls();
    };
    tblAuthor->BeforeDelete = [this](TDataSet &ds) {
        // Anything but OK aborts the delete before any SQL runs.
        if (!(platform::ui().message(nullptr, Msg(QStringLiteral("DELBPos")), platform::MsgIcon::Warning,
                                     platform::BtnOk | platform::BtnCancel) &
              platform::BtnOk))
            Abort();
        // Removes the works and books whose only author this is, then the author's images, links
        // and every link row of either type. Cr_Authors goes last because both subqueries read it.
        // Example: work 8 linked only to author 3 is deleted with its content rows; work 7 linked
        // to authors 3 and 5 stays and loses only its link to 3.
        const qint64 id = ds.FieldValue(QStringLiteral("ID")).toLongLong();
        const QString soloWorks = QStringLiteral(
            "Select ID From Cr_Authors Where Type = '2' and AuthorID = ? and ID in "
            "(Select ID From Cr_Authors Where Type = '2' Group By ID Having Count(AuthorID) = 1)");
        const QString soloBooks = QStringLiteral(
            "Select ID From Cr_Authors Where Type = '1' and AuthorID = ? and ID in "
            "(Select ID From Cr_Authors Where Type = '1' Group By ID Having Count(AuthorID) = 1)");
        cascadeStatements({QStringLiteral("Delete From Cr_Content Where UnitID in (%1)").arg(soloWorks),
                           QStringLiteral("Delete From Cont_Unit Where ID in (%1)").arg(soloWorks),
                           QStringLiteral("Delete From Books Where ID in (%1)").arg(soloBooks),
                           QStringLiteral("Delete From AuthImg Where AuthorID = ?"),
                           QStringLiteral("Delete From URLS Where Type = 'a' and ParentID = ?"),
                           QStringLiteral("Delete From Cr_Authors Where AuthorID = ?")},
                          id);
    };
    // A genre or literary series goes with everything below it (however it is deleted: the tree's
    // own delete removes the entries below first, the popup only the chosen one); the books' marks
    // of the genres go, the works of the series stay without a series.
    auto branch = [](const QString &table) {
        // Selects the given ID and every ID below it through ParentID. Example: genre 1 with child
        // 4 and grandchild 9 gives 1, 4 and 9. Union drops repeated IDs, so the recursion also
        // ends if ParentID links form a loop.
        return QStringLiteral("With Recursive Below(ID) As (Select ? Union Select %1.ID From %1 Join Below On "
                              "%1.ParentID = Below.ID) Select ID From Below")
            .arg(table);
    };
    // Drops the books' marks on every genre of the branch, then every genre whose parent is in the
    // branch, which is all of them except the chosen one; that one goes with the row's own delete.
    // In the example, Cr_Genre rows for 1, 4 and 9 go, then genres 4 and 9. Marks go first because
    // both statements rebuild the branch from Genre.
    tblGenre->BeforeDelete = [this, branch](TDataSet &ds) {
        cascadeStatements({QStringLiteral("Delete From Cr_Genre Where GenreID In (%1)").arg(branch(QStringLiteral("Genre"))),
                           QStringLiteral("Delete From Genre Where ParentID In (%1)").arg(branch(QStringLiteral("Genre")))},
                          ds.FieldValue(QStringLiteral("ID")).toLongLong());
    };
    // Same pattern for series: works in the branch lose their literary series, then the series
    // below the chosen one are deleted.
    tblLSeries->BeforeDelete = [this, branch](TDataSet &ds) {
        cascadeStatements(
            {QStringLiteral("Update Cont_Unit Set LiterarySerie = Null Where LiterarySerie In (%1)").arg(branch(QStringLiteral("Series"))),
             QStringLiteral("Delete From Series Where ParentID In (%1)").arg(branch(QStringLiteral("Series")))},
            ds.FieldValue(QStringLiteral("ID")).toLongLong());
    };
    // Removes the parameter's values and every book's use of it before the parameter row itself
    // goes.
    tblParams->BeforeDelete = [this](TDataSet &ds) {
        const qint64 id = ds.FieldValue(QStringLiteral("ID")).toLongLong();
        cascadeStatements({QStringLiteral("Delete From ParamsValue Where TypeID = ?"),
                           QStringLiteral("Delete From CrossParam Where TypeID = ?")},
                          id);
    };
}

// Passes id along with the statements, which use it through their ? placeholders, to m_cascade on
// the book session.
void TBDM::cascadeStatements(const QStringList &statements, qint64 id) { m_cascade.Run(*Sess_book, statements, id); }

bool TBDM::DeleteAuthor() { return m_cascade.Delete(*tblAuthor); }

bool TBDM::DeleteParam() { return m_cascade.Delete(*tblParams); }

// Used for a genre or series tree: the BeforeDelete rule removed the entries below by SQL, which
// the open dataset does not see until it is refreshed.
bool TBDM::DeleteTreeEntry(TDataSet &t)
{
    const bool done = m_cascade.Delete(t);
    if (done)
        t.Refresh(); // the entries below went with it
    return done;
}

void TBDM::DeleteBook()
{
    // Nothing to delete when the table is closed or empty.
    if (!tblBooks->Active() || tblBooks->IsEmpty())
        return;
    const qint64 id = tblBooks->FieldValue(QStringLiteral("ID")).toLongLong();
    // An InfoID of 0, which is also what a null reads as, means there is no info row to delete.
    const qint64 info = tblBooks->FieldValue(QStringLiteral("InfoID")).toLongLong();
    // The book's dependent rows and the book row itself go in one transaction, committed only
    // after tblBooks->Delete has run.
    TTransaction t(*Sess_book);
    Sess_book->ExecSQL(QStringLiteral("Delete From Cr_Content Where BookID = ?"), {id});
    Sess_book->ExecSQL(QStringLiteral("Delete From Cr_Genre Where BookID = ?"), {id});
    // Only the book's author links: work links use the same ID column with Type '2' and must stay.
    Sess_book->ExecSQL(QStringLiteral("Delete From Cr_Authors Where ID = ? And Type = '1'"), {id});
    if (info != 0)
        Sess_book->ExecSQL(QStringLiteral("Delete From Info Where ID = ?"), {info});
    tblBooks->Delete();
    t.Commit();
}

// tblContent is registered to open later; callers get it opened on first use.
TTable *TBDM::Works()
{
    if (!tblContent->Active())
        tblContent->Open();
    return tblContent;
}

// Scratch SQL runs on TMPQuery, the single scratch query built in buildNotesStatesGenres.
void TBDM::RunScratch(const QString &sql, const QVariantList &params) { kit::RunScratch(*TMPQuery, sql, params); }

// Needs Language to exist; the tblCrParams message callback checks it before calling here.
QString TBDM::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TBDM::dmCreate(QProgressBar *progress)
{
    TLeafGlobals &g = G();
    // These globals are set before the settings are read, so they hold even when reading or
    // opening fails.
    g.MainDefault = true;
    BookEditor = nullptr;
    try {
        platform::Settings s;
        g.CurLanguage = catalogs::readString(s, QStringLiteral("CurLanguage"));
        // The report path defaults to reports/books under the program folder; the font defaults to
        // Arial, size 8, style 0.
        g.BReportPath = s.ReadString(QStringLiteral("BReportPath"),
                                     platform::joinPath(platform::programDir(), QStringLiteral("reports/books")));
        g.FontName = s.ReadString(QStringLiteral("FontName"), QStringLiteral("Arial"));
        g.FontSize = s.ReadInteger(QStringLiteral("FontSize"), 8);
        g.FontStyle = s.ReadInteger(QStringLiteral("FontStyle"), 0);
        g.FromLists = false;
        // The language first: a failed opening is told in it.
        Language->setLanguageFile(LanguageFile());
        // The opening step opens the alias, sets the list query's statement, then opens every data
        // source with progress shown. When OpenCatalogue returns false, ContentsActive, the
        // translation and m_opened are all skipped.
        if (!kit::OpenCatalogue(*Language, QLatin1String(kBooksAlias), [&] {
                Sess_book->OpenAlias(QLatin1String(kBooksAlias));
                kit::SetListStatementNow(*this);
                m_components.OpenDataSources(progress);
            }))
            return;
        // Works are not followed yet; tblBooksAfterScroll leaves ContQuery alone until
        // ContentsActive is set.
        ContentsActive = false;
        Language->Translate();
        m_opened = true;
    } catch (const std::exception &e) {
        // Any std::exception from the settings or the opening is shown to the user and leaves
        // m_opened false.
        platform::ui().error(nullptr, QString::fromUtf8(e.what()));
    }
}

void TBDM::tblBooksAfterScroll()
{
    // While works are shown, binds ContQuery's BookID to tblBooks' current ID, so only that book's
    // works are read.
    if (ContentsActive)
        kit::FollowCurrentRow(*tblBooks, QStringLiteral("ID"), *ContQuery, QStringLiteral("BookID"));
}

void TBDM::tblCrParamsAfterScroll()
{
    // The parameter grid belongs to the book editor, which is built later; until then only the
    // parameter list follows the row.
    if (!ParamGridActive)
        return;
    TField *type = tblCrParams->FindField(QStringLiteral("TypeID"));
    if (!type || type->IsNull())
        return;
    // Moving tblParams also moves tblParamValue, which follows dsParams, so the offered values
    // match the current row's parameter.
    tblParams->Locate(QStringLiteral("ID"), type->Value());
}

} // namespace leaf
