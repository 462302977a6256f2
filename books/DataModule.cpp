#include "books/DataModule.h"

#include "books/BooksLogic.h"
#include "books/Globals.h"
#include "kit/Language.h"
#include "platform/core/Paths.h"
#include "platform/core/PluginContract.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"

#include <QApplication>
#include <QCursor>
#include <QProgressBar>

namespace leaf {

using namespace platform::db;

TBDM::TBDM(QProgressBar *progress, QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("BDM"));
    build();
    dmCreate(progress);
}

TBDM::~TBDM()
{
    m_cascade.reset();
    delete m_listHolder;
    if (Sess_book)
        Sess_book->Close();
    // Datasets go before the session they use.
    for (int i = int(m_components.size()) - 1; i >= 0; --i)
        if (auto *ds = qobject_cast<TDataSet *>(m_components[i]))
            delete ds;
    delete Sess_book;
}

TTable *TBDM::table(const QString &name, const QString &tableName)
{
    auto *t = new TTable(Sess_book, this);
    t->setObjectName(name);
    t->TableName = tableName;
    m_components << t;
    return t;
}

TQuery *TBDM::query(const QString &name)
{
    auto *q = new TQuery(Sess_book, this);
    q->setObjectName(name);
    m_components << q;
    return q;
}

TDataSource *TBDM::source(const QString &name, TDataSet *ds)
{
    auto *s = new TDataSource(this);
    s->setObjectName(name);
    if (ds)
        s->SetDataSet(ds);
    m_components << s;
    return s;
}

TField *TBDM::field(TDataSet *ds, const QString &name, TFieldType type, int size, bool visible, int width,
                    const QString &label)
{
    TField *f = ds->AddField(name, type, size);
    f->Visible = visible;
    if (width > 0)
        f->DisplayWidth = width;
    if (!label.isEmpty())
        f->DisplayLabel = label;
    m_components << f;
    return f;
}

namespace {

std::function<bool(TDataSet &)> literaryIs(bool literary)
{
    return [literary](TDataSet &ds) {
        TField *f = ds.FindField(QStringLiteral("Literary"));
        return f && f->AsBoolean() == literary;
    };
}

void setBefore(TTable *t, const QString &fieldName, const QVariant &value)
{
    t->BeforePost = [fieldName, value](TDataSet &ds) { ds.FieldByName(fieldName)->SetValue(value); };
}

} // namespace

void TBDM::build()
{
    Sess_book = new TSession(nullptr);
    Sess_book->setObjectName(QStringLiteral("Sess_book"));
    Sess_book->SessionName = QStringLiteral("Books");
    m_components << Sess_book;

    BookQuery = query(QStringLiteral("BookQuery"));
    BookQuery->SQL.Assign(BookQueryLines());
    {
        auto tagged = [&](const QString &n, TFieldType t, int size, int tag, bool vis, int width) {
            field(BookQuery, n, t, size, vis, width)->Tag = tag;
        };
        tagged(QStringLiteral("ShortName"), ftString, 50, 2, true, 20);
        tagged(QStringLiteral("Title"), ftString, 200, 3, true, 30);
        tagged(QStringLiteral("Volume"), ftString, 5, 4, true, 0);
        tagged(QStringLiteral("SName"), ftString, 30, 0, true, 10);
        tagged(QStringLiteral("PubName"), ftString, 100, 0, false, 30);
        tagged(QStringLiteral("SeriesName"), ftString, 50, 0, false, 30);
        tagged(QStringLiteral("DateReturn"), ftDate, 0, -1, false, 0);
        tagged(QStringLiteral("PublishYear"), ftString, 4, 0, false, 0);
        tagged(QStringLiteral("Rating"), ftSmallint, 0, 0, true, 0);
        for (const char *n : {"ID", "SerieID", "PublisherID", "StateID", "InfoID"})
            tagged(QLatin1String(n), ftInteger, 0, 0, false, 0);
    }
    dsQuery = source(QStringLiteral("dsQuery"), nullptr);
    tblBooks = table(QStringLiteral("tblBooks"), QStringLiteral("books.db"));
    tblBooks->IndexFieldNames = QStringLiteral("ID");
    tblBooks->SetMasterSource(dsQuery);
    tblBooks->MasterFields = QStringLiteral("ID");
    tblBooks->AfterScroll = [this](TDataSet &) { tblBooksAfterScroll(); };
    dsBook = source(QStringLiteral("dsBook"), tblBooks);

    tblAuthor = table(QStringLiteral("tblAuthor"), QStringLiteral("authors.DB"));
    tblAuthor->IndexName = QStringLiteral("Name");
    tblAuthor->FilterOptions = foNoPartialCompare;
    field(tblAuthor, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblAuthor, QStringLiteral("FullName"), ftString, 100, false);
    field(tblAuthor, QStringLiteral("ShortName"), ftString, 40);
    field(tblAuthor, QStringLiteral("BirthDay"), ftString, 10, false);
    field(tblAuthor, QStringLiteral("DeadDay"), ftString, 10, false);
    field(tblAuthor, QStringLiteral("Info"), ftMemo, 0, false);
    field(tblAuthor, QStringLiteral("LangID"), ftInteger, 0, false);
    field(tblAuthor, QStringLiteral("Email"), ftString, 50, false);
    dsAuthor = source(QStringLiteral("dsAuthor"), tblAuthor);

    tblSeries = table(QStringLiteral("tblSeries"), QStringLiteral("series.db"));
    tblSeries->IndexName = QStringLiteral("SerName");
    tblSeries->OnFilterRecord = literaryIs(false);
    tblSeries->Filtered = true;
    dsSeries = source(QStringLiteral("dsSeries"), tblSeries);
    tblPublisher = table(QStringLiteral("tblPublisher"), QStringLiteral("publisher.db"));
    dsPublisher = source(QStringLiteral("dsPublisher"), tblPublisher);
    field(tblSeries, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblSeries, QStringLiteral("SeriesName"), ftString, 50, true, 0, QStringLiteral("Название серии"));
    field(tblSeries, QStringLiteral("Volumes"), ftString, 3, true, 13, QStringLiteral("Количество томов"))->Alignment =
        Qt::AlignHCenter;
    field(tblSeries, QStringLiteral("Literary"), ftBoolean, 0, false);
    field(tblSeries, QStringLiteral("PublishID"), ftInteger, 0, false);
    {
        TField *f = tblSeries->AddLookupField(QStringLiteral("Publisher"), ftString, 100, QStringLiteral("PublishID"),
                                              tblPublisher, QStringLiteral("ID"), QStringLiteral("Name"));
        f->DisplayWidth = 30;
        m_components << f;
    }
    field(tblSeries, QStringLiteral("ParentID"), ftInteger, 0, false);
    tblPublisher->IndexName = QStringLiteral("PubName");
    field(tblPublisher, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblPublisher, QStringLiteral("Name"), ftString, 100, true, 75, QStringLiteral("Издатель"));

    tblInfo = table(QStringLiteral("tblInfo"), QStringLiteral("info.db"));
    tblInfo->IndexFieldNames = QStringLiteral("ID");
    tblInfo->SetMasterSource(dsBook);
    tblInfo->MasterFields = QStringLiteral("InfoID");
    dsInfo = source(QStringLiteral("dsInfo"), tblInfo);

    tblState = table(QStringLiteral("tblState"), QStringLiteral("states.db"));
    tblState->IndexName = QStringLiteral("State");
    field(tblState, QStringLiteral("Name"), ftString, 30, true, 0, QStringLiteral("Адресат/Состояние"));
    field(tblState, QStringLiteral("LineColor"), ftInteger, 0, true, 20);
    field(tblState, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblState, QStringLiteral("Address"), ftString, 50, false);
    field(tblState, QStringLiteral("Phone"), ftString, 20, false);
    field(tblState, QStringLiteral("NotVisible"), ftBoolean, 0, false)->DefaultExpression = QStringLiteral("False");
    dsState = source(QStringLiteral("dsState"), tblState);
    {
        TField *f = BookQuery->AddLookupField(QStringLiteral("LColor"), ftInteger, 0, QStringLiteral("StateID"), tblState,
                                              QStringLiteral("ID"), QStringLiteral("LineColor"));
        f->Visible = false;
        m_components << f;
    }

    tblGenre = table(QStringLiteral("tblGenre"), QStringLiteral("genre.db"));
    tblGenre->IndexName = QStringLiteral("Genre");
    field(tblGenre, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblGenre, QStringLiteral("Name"), ftString, 30, true, 0, QStringLiteral("Жанр"));
    field(tblGenre, QStringLiteral("ParentID"), ftInteger, 0, false);
    dsGenre = source(QStringLiteral("dsGenre"), tblGenre);
    dsCrGenre = source(QStringLiteral("dsCrGenre"), nullptr);
    tblCrGenre = table(QStringLiteral("tblCrGenre"), QStringLiteral("cr_genre.db"));
    dsCrGenre->SetDataSet(tblCrGenre);

    TMPQuery = query(QStringLiteral("TMPQuery"));
    TMPQuery->SQL.Add(QStringLiteral("Select * from books"));
    TMPQuery->FilterOptions = foCaseInsensitive;

    dsCont = source(QStringLiteral("dsCont"), nullptr);
    tblContent = table(QStringLiteral("tblContent"), QStringLiteral("cont_unit.DB"));
    dsCont->SetDataSet(tblContent);
    tblTypes = table(QStringLiteral("tblTypes"), QStringLiteral("types.db"));
    tblTypes->IndexName = QStringLiteral("Types");
    field(tblTypes, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblTypes, QStringLiteral("TypeName"), ftString, 30);
    dsTypes = source(QStringLiteral("dsTypes"), tblTypes);
    dsCrCont = source(QStringLiteral("dsCrCont"), nullptr);
    tblCrCont = table(QStringLiteral("tblCrCont"), QStringLiteral("cr_content.DB"));
    dsCrCont->SetDataSet(tblCrCont);

    dsBAName = source(QStringLiteral("dsBAName"), nullptr);
    dsContent = source(QStringLiteral("dsContent"), nullptr);
    ContQuery = query(QStringLiteral("ContQuery"));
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
    field(ContQuery, QStringLiteral("Name"), ftString, 100, true, 25, QStringLiteral("Название"));
    field(ContQuery, QStringLiteral("ShortName"), ftString, 35, true, 18, QStringLiteral("Автор"));
    {
        TField *f = ContQuery->AddLookupField(QStringLiteral("TypeName"), ftString, 30, QStringLiteral("TypeID"), tblTypes,
                                              QStringLiteral("ID"), QStringLiteral("TypeName"));
        f->DisplayWidth = 30;
        f->DisplayLabel = QStringLiteral("Вид");
        m_components << f;
    }
    field(ContQuery, QStringLiteral("Year"), ftString, 20, true, 0, QStringLiteral("Год"));
    field(ContQuery, QStringLiteral("Pos_Start"), ftSmallint, 0, true, 0, QStringLiteral("Стр. с"));
    field(ContQuery, QStringLiteral("Pos_End"), ftSmallint, 0, true, 0, QStringLiteral("Стр. по"));
    for (const char *n : {"ID", "TypeID", "BookID", "UnitID"})
        field(ContQuery, QLatin1String(n), ftInteger, 0, false);
    ContQuery->Filtered = true;
    dsContent->SetDataSet(ContQuery);
    dsCAName = source(QStringLiteral("dsCAName"), nullptr);

    auto authorLinks = [&](const QString &name, const QString &type, TDataSource *master) {
        TTable *t = table(name, QStringLiteral("cr_authors.DB"));
        t->IndexFieldNames = QStringLiteral("ID");
        t->SetMasterSource(master);
        t->MasterFields = QStringLiteral("ID");
        t->Filter = QStringLiteral("Type='%1'").arg(type);
        t->FilterOptions = foNoPartialCompare;
        t->Filtered = true;
        field(t, QStringLiteral("ID"), ftInteger, 0, false);
        field(t, QStringLiteral("AuthorID"), ftInteger, 0, false);
        field(t, QStringLiteral("Type"), ftString, 1, false);
        TField *f = t->AddLookupField(QStringLiteral("AuthorName"), ftString, 40, QStringLiteral("AuthorID"), tblAuthor,
                                      QStringLiteral("ID"), QStringLiteral("ShortName"));
        f->DisplayWidth = 40;
        f->DisplayLabel = QStringLiteral("Автор");
        m_components << f;
        field(t, QStringLiteral("Main"), ftBoolean, 0, true, 0, QStringLiteral("Основной"));
        setBefore(t, QStringLiteral("Type"), type);
        return t;
    };
    tblBAName = authorLinks(QStringLiteral("tblBAName"), QStringLiteral("1"), dsBook);
    tblBAName->FieldByName(QStringLiteral("Main"))->DefaultExpression = QStringLiteral("True");
    tblBAName->AfterInsert = [](TDataSet &ds) { ds.FieldByName(QStringLiteral("Main"))->AsBoolean = G().MainDefault; };
    tblCAName = authorLinks(QStringLiteral("tblCAName"), QStringLiteral("2"), dsCont);
    tblCAName->AfterInsert = [](TDataSet &ds) { ds.FieldByName(QStringLiteral("Main"))->AsBoolean = true; };
    dsBAName->SetDataSet(tblBAName);
    dsCAName->SetDataSet(tblCAName);
    tblCrAuthors = table(QStringLiteral("tblCrAuthors"), QStringLiteral("cr_authors.DB"));
    dsCrAuthor = source(QStringLiteral("dsCrAuthor"), tblCrAuthors);

    tblLSeries = table(QStringLiteral("tblLSeries"), QStringLiteral("series.DB"));
    tblLSeries->IndexName = QStringLiteral("SerName");
    tblLSeries->OnFilterRecord = literaryIs(true);
    tblLSeries->Filtered = true;
    field(tblLSeries, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblLSeries, QStringLiteral("SeriesName"), ftString, 50, true, 0, QStringLiteral("Название серии/цикла"));
    field(tblLSeries, QStringLiteral("Volumes"), ftString, 3, false, 0, QStringLiteral("Количество книг"));
    field(tblLSeries, QStringLiteral("Literary"), ftBoolean, 0, false);
    field(tblLSeries, QStringLiteral("PublishID"), ftInteger, 0, false);
    field(tblLSeries, QStringLiteral("ParentID"), ftInteger, 0, false);
    dsLSeries = source(QStringLiteral("dsLSeries"), tblLSeries);
    setBefore(tblSeries, QStringLiteral("Literary"), false);
    setBefore(tblLSeries, QStringLiteral("Literary"), true);

    tblTrans = table(QStringLiteral("tblTrans"), QStringLiteral("Trans.db"));
    tblTrans->IndexName = QStringLiteral("TName");
    tblTrans->FilterOptions = foNoPartialCompare;
    field(tblTrans, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblTrans, QStringLiteral("Name"), ftString, 30, true, 50, QStringLiteral("Переводчик"));
    dsTrans = source(QStringLiteral("dsTrans"), tblTrans);
    tblCrTrans = table(QStringLiteral("tblCrTrans"), QStringLiteral("Cr_Trans.db"));
    tblCrTrans->IndexFieldNames = QStringLiteral("UnitID");
    tblCrTrans->SetMasterSource(dsCont);
    tblCrTrans->MasterFields = QStringLiteral("ID");
    field(tblCrTrans, QStringLiteral("UnitID"), ftInteger);
    field(tblCrTrans, QStringLiteral("TransID"), ftInteger);
    m_components << tblCrTrans->AddLookupField(QStringLiteral("TransName"), ftString, 30, QStringLiteral("TransID"), tblTrans,
                                               QStringLiteral("ID"), QStringLiteral("Name"));
    dsCrTrans = source(QStringLiteral("dsCrTrans"), tblCrTrans);

    tblPlaces = table(QStringLiteral("tblPlaces"), QStringLiteral("places.db"));
    tblPlaces->IndexFieldNames = QStringLiteral("BookID");
    tblPlaces->SetMasterSource(dsBook);
    tblPlaces->MasterFields = QStringLiteral("ID");
    field(tblPlaces, QStringLiteral("Place"), ftString, 15, true, 20, QStringLiteral("Место"));
    field(tblPlaces, QStringLiteral("Position"), ftString, 15, true, 0, QStringLiteral("Позиция (№)"));
    field(tblPlaces, QStringLiteral("BookID"), ftInteger, 0, false);
    dsPlaces = source(QStringLiteral("dsPlaces"), tblPlaces);

    tblParams = table(QStringLiteral("tblParams"), QStringLiteral("Parameters.DB"));
    field(tblParams, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblParams, QStringLiteral("Name"), ftString, 30);
    dsParams = source(QStringLiteral("dsParams"), tblParams);
    dsParamValue = source(QStringLiteral("dsParamValue"), nullptr);
    dsCrParams = source(QStringLiteral("dsCrParams"), nullptr);
    tblParamValue = table(QStringLiteral("tblParamValue"), QStringLiteral("ParamsValue.DB"));
    tblParamValue->IndexName = QStringLiteral("Type");
    tblParamValue->SetMasterSource(dsParams);
    tblParamValue->MasterFields = QStringLiteral("ID");
    field(tblParamValue, QStringLiteral("ParamID"), ftAutoInc, 0, false);
    field(tblParamValue, QStringLiteral("TypeID"), ftInteger, 0, false);
    field(tblParamValue, QStringLiteral("ParamValue"), ftString, 50, true, 50, QStringLiteral("Значение"));
    tblCrParams = table(QStringLiteral("tblCrParams"), QStringLiteral("CrossParam.db"));
    tblCrParams->IndexFieldNames = QStringLiteral("BookID");
    tblCrParams->SetMasterSource(dsBook);
    tblCrParams->MasterFields = QStringLiteral("ID");
    {
        TField *f = tblCrParams->AddLookupField(QStringLiteral("ParName"), ftString, 30, QStringLiteral("TypeID"), tblParams,
                                                QStringLiteral("ID"), QStringLiteral("Name"));
        f->DisplayLabel = QStringLiteral("Параметр");
        m_components << f;
    }
    field(tblCrParams, QStringLiteral("ParamValue"), ftString, 50, true, 0, QStringLiteral("Значение"));
    field(tblCrParams, QStringLiteral("BookID"), ftInteger, 0, false);
    field(tblCrParams, QStringLiteral("TypeID"), ftInteger, 0, false);
    tblCrParams->AfterScroll = [this](TDataSet &) { tblCrParamsAfterScroll(); };
    dsParamValue->SetDataSet(tblParamValue);
    dsCrParams->SetDataSet(tblCrParams);

    auto placeValues = [&](const QString &name, const QString &type) {
        TTable *t = table(name, QStringLiteral("PlaceValue.DB"));
        t->Filter = QStringLiteral("Type='%1'").arg(type);
        t->Filtered = true;
        field(t, QStringLiteral("Value"), ftString, 15, true, 40, QStringLiteral("Место"));
        field(t, QStringLiteral("Type"), ftString, 1, false);
        setBefore(t, QStringLiteral("Type"), type);
        return t;
    };
    tblVPlace = placeValues(QStringLiteral("tblVPlace"), QStringLiteral("1"));
    dsVPlace = source(QStringLiteral("dsVPlace"), tblVPlace);
    tblVPos = placeValues(QStringLiteral("tblVPos"), QStringLiteral("2"));
    dsVPos = source(QStringLiteral("dsVPos"), tblVPos);

    tblPaths = table(QStringLiteral("tblPaths"), QStringLiteral("PATH_BK.DB"));
    tblPaths->IndexFieldNames = QStringLiteral("BookID");
    tblPaths->SetMasterSource(dsBook);
    tblPaths->MasterFields = QStringLiteral("ID");
    dsPath = source(QStringLiteral("dsPath"), tblPaths);

    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("DMBooks"));
    m_components << Language;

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
    for (const Edition &e : editions) {
        *e.t = table(QLatin1String(e.name), QLatin1String(e.file));
        field(*e.t, QStringLiteral("ID"), ftAutoInc, 0, false);
        field(*e.t, QStringLiteral("Name"), ftString, e.size);
    }
    field(tblCondition, QStringLiteral("Number"), ftInteger);
    field(tblLanguages, QStringLiteral("ShortName"), ftString, 6);
    for (const Edition &e : editions)
        *e.ds = source(QLatin1String(e.dsName), *e.t);

    tblHistory = table(QStringLiteral("tblHistory"), QStringLiteral("HISTORY.DB"));
    tblBookLook = table(QStringLiteral("tblBookLook"), QStringLiteral("books.db"));
    tblBookLook->IndexFieldNames = QStringLiteral("ID");
    tblBookLook->ReadOnly = true;
    // Only the history's lookups read it, one book at a time.
    tblBookLook->LookupSource = true;
    tblBookLook->AfterScroll = [this](TDataSet &) { tblBooksAfterScroll(); };
    tblHistory->IndexFieldNames = QStringLiteral("StateID");
    tblHistory->MasterFields = QStringLiteral("ID");
    {
        TField *a = tblHistory->AddLookupField(QStringLiteral("BookAuthor"), ftString, 50, QStringLiteral("BookID"), tblBookLook,
                                               QStringLiteral("ID"), QStringLiteral("MainAuthor"));
        a->DisplayWidth = 25;
        TField *t = tblHistory->AddLookupField(QStringLiteral("BookTitle"), ftString, 200, QStringLiteral("BookID"), tblBookLook,
                                               QStringLiteral("ID"), QStringLiteral("Title"));
        t->DisplayWidth = 48;
        m_components << a << t;
    }
    field(tblHistory, QStringLiteral("StateID"), ftInteger, 0, false);
    field(tblHistory, QStringLiteral("BookID"), ftInteger, 0, false);
    field(tblHistory, QStringLiteral("DTF"), ftDate);
    field(tblHistory, QStringLiteral("DTTPlan"), ftDate, 0, false);
    field(tblHistory, QStringLiteral("DTTFact"), ftDate);
    dsHistory = source(QStringLiteral("dsHistory"), tblHistory);
    dsBookLook = source(QStringLiteral("dsBookLook"), tblBookLook);

    dsAuthorURL = source(QStringLiteral("dsAuthorURL"), nullptr);
    tblAuthorURL = table(QStringLiteral("tblAuthorURL"), QStringLiteral("URLS.DB"));
    tblAuthorURL->IndexFieldNames = QStringLiteral("ParentID");
    tblAuthorURL->SetMasterSource(dsAuthor);
    tblAuthorURL->MasterFields = QStringLiteral("ID");
    tblAuthorURL->Filter = QStringLiteral("Type='a'");
    tblAuthorURL->Filtered = true;
    field(tblAuthorURL, QStringLiteral("Order"), ftInteger, 0, true, 5, QStringLiteral("#"));
    field(tblAuthorURL, QStringLiteral("Name"), ftString, 30);
    field(tblAuthorURL, QStringLiteral("URL"), ftString, 255, true, 50);
    field(tblAuthorURL, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblAuthorURL, QStringLiteral("Type"), ftString, 1, false);
    field(tblAuthorURL, QStringLiteral("ParentID"), ftInteger, 0, false);
    setBefore(tblAuthorURL, QStringLiteral("Type"), QStringLiteral("a"));
    dsAuthorURL->SetDataSet(tblAuthorURL);

    tblCrContest = table(QStringLiteral("tblCrContest"), QStringLiteral("CR_CONTEST.DB"));
    dsCrContest = source(QStringLiteral("dsCrContest"), tblCrContest);
    dsContest = source(QStringLiteral("dsContest"), nullptr);
    tblContest = table(QStringLiteral("tblContest"), QStringLiteral("CONTESTS.DB"));
    tblContest->IndexName = QStringLiteral("Name");
    dsContest->SetDataSet(tblContest);
    dsNomination = source(QStringLiteral("dsNomination"), nullptr);
    tblNomination = table(QStringLiteral("tblNomination"), QStringLiteral("NOMINATION.DB"));
    tblNomination->IndexName = QStringLiteral("Name");
    dsNomination->SetDataSet(tblNomination);
    tblCrContest->IndexFieldNames = QStringLiteral("UnitID");
    tblCrContest->SetMasterSource(dsCont);
    tblCrContest->MasterFields = QStringLiteral("ID");
    field(tblCrContest, QStringLiteral("UnitID"), ftInteger, 0, false);
    field(tblCrContest, QStringLiteral("Year"), ftInteger);
    field(tblCrContest, QStringLiteral("ContestID"), ftInteger, 0, false);
    field(tblCrContest, QStringLiteral("NominationID"), ftInteger, 0, false);
    field(tblCrContest, QStringLiteral("Place"), ftInteger);
    m_components << tblCrContest->AddLookupField(QStringLiteral("ContestName"), ftString, 50, QStringLiteral("ContestID"),
                                                 tblContest, QStringLiteral("ContestID"), QStringLiteral("ContestName"));
    m_components << tblCrContest->AddLookupField(QStringLiteral("NominationName"), ftString, 100,
                                                 QStringLiteral("NominationID"), tblNomination,
                                                 QStringLiteral("NominationID"), QStringLiteral("Name"));
    field(tblContest, QStringLiteral("ContestID"), ftAutoInc, 0, false);
    field(tblContest, QStringLiteral("ContestName"), ftString, 200);
    field(tblNomination, QStringLiteral("NominationID"), ftAutoInc, 0, false);
    field(tblNomination, QStringLiteral("Name"), ftString, 200);

    // Before-post and after-delete rules.
    tblState->BeforePost = [](TDataSet &ds) {
        TField *f = ds.FieldByName(QStringLiteral("LineColor"));
        if (f->IsNull())
            f->AsInteger = 0xFFFFFF;
    };
    for (TTable *t : {tblAuthor, tblSeries, tblPublisher, tblState, tblGenre, tblTypes, tblLSeries, tblTrans, tblParams,
                      tblBinding, tblCondition, tblFormats, tblLanguages, tblPubOrg, tblPubPlace})
        t->AfterDelete = [this](TDataSet &ds) { afterListDelete(ds); };
    tblAuthor->AfterPost = [this](TDataSet &ds) {
        const QVariant id = ds.FieldValue(QStringLiteral("ID"));
        ds.DisableControls();
        try {
            for (TTable *t : {tblBAName, tblCAName})
                if (t->Active())
                    t->Refresh();
            if (!id.isNull())
                ds.Locate(QStringLiteral("ID"), id);
        } catch (...) {
            ds.EnableControls();
            throw;
        }
        ds.EnableControls();
    };
    tblAuthor->BeforeDelete = [this](TDataSet &ds) {
        if (!(platform::ui().message(nullptr, Msg(QStringLiteral("DELBPos")), platform::MsgIcon::Warning,
                                     platform::BtnOk | platform::BtnCancel) &
              platform::BtnOk))
            Abort();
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
    tblParams->BeforeDelete = [this](TDataSet &ds) {
        const qint64 id = ds.FieldValue(QStringLiteral("ID")).toLongLong();
        cascadeStatements({QStringLiteral("Delete From ParamsValue Where TypeID = ?"),
                           QStringLiteral("Delete From CrossParam Where TypeID = ?")},
                          id);
    };
}

void TBDM::cascadeStatements(const QStringList &statements, qint64 id)
{
    m_cascade = std::make_unique<TTransaction>(*Sess_book);
    try {
        for (const QString &sql : statements)
            Sess_book->ExecSQL(sql, {id});
    } catch (...) {
        m_cascade.reset();
        throw;
    }
}

void TBDM::afterListDelete(TDataSet &)
{
    if (m_cascade) {
        m_cascade->Commit();
        m_cascade.reset();
    }
}

namespace {

// Runs a delete whose before-delete handler opened the cascade's transaction; whatever stops it
// rolls the cascade back.
bool runCascadeDelete(TDataSet *ds, std::unique_ptr<TTransaction> &cascade)
{
    const int before = ds->RecordCount();
    try {
        ds->Delete();
    } catch (...) {
        cascade.reset();
        throw;
    }
    const bool done = !cascade && ds->RecordCount() < before;
    cascade.reset();
    return done;
}

} // namespace

bool TBDM::DeleteAuthor() { return runCascadeDelete(tblAuthor, m_cascade); }

bool TBDM::DeleteParam() { return runCascadeDelete(tblParams, m_cascade); }

void TBDM::DeleteBook()
{
    if (!tblBooks->Active() || tblBooks->IsEmpty())
        return;
    const qint64 id = tblBooks->FieldValue(QStringLiteral("ID")).toLongLong();
    const qint64 info = tblBooks->FieldValue(QStringLiteral("InfoID")).toLongLong();
    TTransaction t(*Sess_book);
    Sess_book->ExecSQL(QStringLiteral("Delete From Cr_Content Where BookID = ?"), {id});
    Sess_book->ExecSQL(QStringLiteral("Delete From Cr_Genre Where BookID = ?"), {id});
    Sess_book->ExecSQL(QStringLiteral("Delete From Cr_Authors Where ID = ? And Type = '1'"), {id});
    if (info != 0)
        Sess_book->ExecSQL(QStringLiteral("Delete From Info Where ID = ?"), {info});
    tblBooks->Delete();
    t.Commit();
}

void TBDM::ReopenBookQuery(const std::function<void()> &change)
{
    if (!m_listHolder) {
        m_listHolder = new TQuery(Sess_book, this);
        m_listHolder->setObjectName(QStringLiteral("ListHolder"));
        m_listHolder->SQL.Add(QStringLiteral("SELECT NULL AS ID"));
    }
    const bool linked = dsQuery->DataSet() == BookQuery;
    if (linked) {
        m_listHolder->Open();
        dsQuery->SetDataSet(m_listHolder);
    }
    try {
        change();
    } catch (...) {
        if (linked)
            dsQuery->SetDataSet(BookQuery);
        throw;
    }
    if (linked) {
        dsQuery->SetDataSet(BookQuery);
        m_listHolder->Close();
    }
}

void TBDM::RunScratch(const QString &sql, const QVariantList &params)
{
    TMPQuery->Close();
    TMPQuery->SQL.Clear();
    TMPQuery->SQL.Add(sql);
    if (!params.isEmpty()) {
        QList<TParam> &ps = TMPQuery->Params();
        for (int i = 0; i < ps.size() && i < params.size(); ++i)
            ps[i].SetValue(params[i]);
    }
    TMPQuery->Open();
}

QString TBDM::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TBDM::dmCreate(QProgressBar *progress)
{
    TLeafGlobals &g = G();
    g.MainDefault = true;
    BookEditor = nullptr;
    try {
        platform::Settings s;
        g.CurLanguage = s.ReadString(QStringLiteral("CurLanguage"), QStringLiteral("english.lng"));
        g.BReportPath = s.ReadString(QStringLiteral("BReportPath"),
                                     platform::joinPath(platform::programDir(), QStringLiteral("reports/books")));
        g.FontName = s.ReadString(QStringLiteral("FontName"), QStringLiteral("Arial"));
        g.FontSize = s.ReadInteger(QStringLiteral("FontSize"), 8);
        g.FontStyle = s.ReadInteger(QStringLiteral("FontStyle"), 0);
        g.FromLists = false;
        Sess_book->OpenAlias(QLatin1String(kBooksAlias));
        platform::plugin::runProgressProtocol(progress, int(m_components.size()), [this](int i) {
            if (auto *s = qobject_cast<TDataSource *>(m_components[i]))
                if (s->DataSet() && !s->DataSet()->Active())
                    s->DataSet()->Open();
        });
        ContentsActive = false;
        Language->setLanguageFile(LanguageFile());
        Language->Translate();
        m_opened = true;
    } catch (const EDatabaseError &e) {
        platform::ui().error(nullptr, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(nullptr, QString::fromUtf8(e.what()));
    }
}

void TBDM::tblBooksAfterScroll()
{
    if (!ContentsActive)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (tblBooks->Active() && !tblBooks->IsEmpty()) {
            const qint64 id = tblBooks->FieldValue(QStringLiteral("ID")).toLongLong();
            ContQuery->Filter = QStringLiteral("BookID = %1").arg(id);
            ContQuery->ParamByName(QStringLiteral("BookID")).SetValue(id);
        }
        if (ContQuery->Active())
            ContQuery->Refresh();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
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
    tblParams->Locate(QStringLiteral("ID"), type->Value());
}

} // namespace leaf
