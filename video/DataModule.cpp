/*
 * Builds the video catalogue's data module: a session named "Video", the tables and queries over
 * its database files, their data sources, persistent fields, lookups and master-detail links, and
 * then opens them. build() creates everything in a fixed order because later steps link to objects
 * that earlier steps made; for example, tblFilms is created with the cassette tables but gets its
 * master in buildFilmLinks. dmCreate then reads the settings into the globals, loads the language
 * file and opens the catalogue. Scroll handlers keep the contents query and the companies film
 * list following the current row. BeforeDelete handlers queue cascade statements in m_cascade, and
 * AfterDelete commits them. The cassette and film delete helpers each run their statements in one
 * transaction.
 */
#include "video/DataModule.h"

#include "catalogs/SettingsCatalogue.h"
#include "kit/editors/DetailEdit.h"
#include "kit/controls/Language.h"
#include "platform/core/Paths.h"
#include "platform/core/PluginContract.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "video/UMyVar.h"
#include "video/VideoLogic.h"

#include <QApplication>
#include <QProgressBar>

namespace reel {

using namespace platform::db;

namespace {

// Installs a BeforePost that writes value into fieldName on every post of t, replacing any
// BeforePost t had. The name and value are captured by copy, so they outlive the caller's strings.
// The tables filtered on Type use it so that rows they post carry their own filter value and stay
// visible under that filter.
void setBefore(TTable *t, const QString &fieldName, const QVariant &value)
{
    t->BeforePost = [fieldName, value](TDataSet &ds) { ds.FieldByName(fieldName)->SetValue(value); };
}

} // namespace

// build() must come first: dmCreate uses Language and Sess_video, and the data sources that
// build() made.
TVDM::TVDM(QProgressBar *progress, QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("VDM"));
    build();
    dmCreate(progress);
}

TVDM::~TVDM()
{
    // The pending cascade, every registered component and the session are handed over together for
    // closing.
    kit::CloseDataModule(m_cascade, m_components, Sess_video);
}

// Always makes a string lookup field. A width of zero or less keeps the field's default display
// width.
TField *TVDM::lookupField(TDataSet *ds, const QString &name, int size, const QString &key, TDataSet *from,
                          const QString &fromKey, const QString &result, bool visible, int width)
{
    TField *f = m_components.lookup(ds, name, ftString, size, key, from, fromKey, result);
    f->Visible = visible;
    if (width > 0)
        f->DisplayWidth = width;
    return f;
}

// The build steps depend on each other, so their order matters. buildFilmLinks uses tblFilms,
// tblCrGenre and dsFilms from the two steps before it. buildCountriesAndSeries and
// buildCompanyRules use tables made by the people and places steps.
void TVDM::build()
{
    Sess_video = new TSession(nullptr);
    Sess_video->setObjectName(QStringLiteral("Sess_video"));
    Sess_video->SessionName = QStringLiteral("Video");
    m_components.SetSession(Sess_video);

    buildCassetteTables();
    buildStatesPublishersGenres();
    buildFilmLinks();
    buildCompanies();
    buildListFields();
    buildPeopleAndContents();
    buildPlacesAndParams();
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("DMVideo"));
    m_components.add(Language);
    buildCountriesAndSeries();
    buildCompanyRules();
}

// The list query is made directly rather than through m_components. It is registered later in
// buildListFields, together with dsQuery.
void TVDM::buildCassetteTables()
{
    // The list query comes first: the cassette table follows it.
    VideoQuery = new TQuery(Sess_video, this);
    VideoQuery->setObjectName(QStringLiteral("VideoQuery"));
    VideoQuery->SQL.Assign(VideoListStatement().FirstLines());
    dsQuery = new TDataSource(this);
    dsQuery->setObjectName(QStringLiteral("dsQuery"));
    dsQuery->SetDataSet(VideoQuery);

    tblCassette = m_components.table(QStringLiteral("tblCassette"), QStringLiteral("Cassette.db"));
    tblCassette->IndexFieldNames = QStringLiteral("ID");
    // Master-detail link on ID: when the list's current row has ID 17, tblCassette shows the
    // cassette whose ID is 17.
    tblCassette->SetMasterSource(dsQuery);
    tblCassette->MasterFields = QStringLiteral("ID");
    tblCassette->AfterScroll = [this](TDataSet &) { tblCassetteAfterScroll(); };
    dsCassette = m_components.source(QStringLiteral("dsCassette"), tblCassette);
    // The source is created empty, and its table is attached once the table exists.
    dsFilms = m_components.source(QStringLiteral("dsFilms"), nullptr);
    tblFilms = m_components.table(QStringLiteral("tblFilms"), QStringLiteral("Films.db"));
    dsFilms->SetDataSet(tblFilms);
}

void TVDM::buildStatesPublishersGenres()
{
    dsStates = m_components.source(QStringLiteral("dsStates"), nullptr);
    tblStates = m_components.table(QStringLiteral("tblStates"), QStringLiteral("States.db"));
    tblStates->IndexName = QStringLiteral("SName");
    m_components.field(tblStates, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblStates, QStringLiteral("State"), ftString, 30, true, 0, QStringLiteral("Адресат/Состояние"));
    m_components.field(tblStates, QStringLiteral("LineColor"), ftInteger, 0, true, 0, QStringLiteral("Цвет"));
    dsStates->SetDataSet(tblStates);

    dsPublisher = m_components.source(QStringLiteral("dsPublisher"), nullptr);
    // Company.DB holds both publishers and film companies. This view keeps only rows of Type 'p',
    // and setBefore stamps 'p' on the rows it posts.
    tblComPublish = m_components.table(QStringLiteral("tblComPublish"), QStringLiteral("Company.DB"));
    tblComPublish->IndexName = QStringLiteral("CName");
    tblComPublish->Filter = QStringLiteral("Type='p'");
    tblComPublish->Filtered = true;
    m_components.field(tblComPublish, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblComPublish, QStringLiteral("Type"), ftString, 1, false);
    m_components.field(tblComPublish, QStringLiteral("Name"), ftString, 40, true, 60);
    setBefore(tblComPublish, QStringLiteral("Type"), QStringLiteral("p"));
    dsPublisher->SetDataSet(tblComPublish);

    dsGenres = m_components.source(QStringLiteral("dsGenres"), nullptr);
    tblGenres = m_components.table(QStringLiteral("tblGenres"), QStringLiteral("Genres.db"));
    tblGenres->IndexName = QStringLiteral("GName");
    m_components.field(tblGenres, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblGenres, QStringLiteral("Genre"), ftString, 20);
    dsGenres->SetDataSet(tblGenres);
    dsCrGenre = m_components.source(QStringLiteral("dsCrGenre"), nullptr);
    tblCrGenre = m_components.table(QStringLiteral("tblCrGenre"), QStringLiteral("Cr_genre.db"));
    dsCrGenre->SetDataSet(tblCrGenre);
}

void TVDM::buildFilmLinks()
{
    dsCrFilms = m_components.source(QStringLiteral("dsCrFilms"), nullptr);
    tblCrFilms = m_components.table(QStringLiteral("tblCrFilms"), QStringLiteral("Cr_films.db"));
    dsCrFilms->SetDataSet(tblCrFilms);
    // The current Cr_films row's FilmID selects the film, so tblFilms shows the film of the
    // current content line.
    tblFilms->IndexFieldNames = QStringLiteral("ID");
    tblFilms->SetMasterSource(dsCrFilms);
    tblFilms->MasterFields = QStringLiteral("FilmID");
    // The genre and people links of the current film only.
    tblCrGenre->IndexFieldNames = QStringLiteral("ID");
    // tblCrGenre now holds only the genre links whose ID equals the current film's ID.
    tblCrGenre->SetMasterSource(dsFilms);
    tblCrGenre->MasterFields = QStringLiteral("ID");
}

void TVDM::buildCompanies()
{
    dsCreator = m_components.source(QStringLiteral("dsCreator"), nullptr);
    // The same Company.DB as the publishers, seen through Type 'c'. Name is 40 characters wide and
    // shown in 35 columns.
    tblComCreator = m_components.table(QStringLiteral("tblComCreator"), QStringLiteral("Company.DB"));
    tblComCreator->IndexName = QStringLiteral("CName");
    tblComCreator->Filter = QStringLiteral("Type='c'");
    tblComCreator->Filtered = true;
    m_components.field(tblComCreator, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblComCreator, QStringLiteral("Type"), ftString, 1, false);
    m_components.field(tblComCreator, QStringLiteral("Name"), ftString, 40, true, 35);
    m_components.field(tblComCreator, QStringLiteral("CountryID"), ftInteger, 0, false);
    setBefore(tblComCreator, QStringLiteral("Type"), QStringLiteral("c"));
    dsCreator->SetDataSet(tblComCreator);
}

void TVDM::buildListFields()
{
    // The session and the list query were created before m_components could register them, so they
    // are added here.
    m_components.add(Sess_video);m_components.add(VideoQuery);
    {
        // The arguments are name, type, size, visibility, display width and label. A null label
        // leaves the field's label unset.
        auto f = [&](const char *n, TFieldType t, int size, bool vis, int width, const char *label) {
            m_components.field(VideoQuery, QLatin1String(n), t, size, vis, width, label ? QString::fromUtf8(label) : QString());
        };
        f("Number", ftString, 10, true, 0, nullptr);
        f("Name", ftString, 100, true, 60, "Название");
        f("State", ftString, 30, true, 15, "Состояние");
        f("DateReturn", ftDate, 0, true, 0, nullptr);
        f("SerieName", ftString, 50, true, 0, nullptr);
        f("Publisher", ftString, 40, true, 0, nullptr);
        f("ID", ftInteger, 0, false, 0, nullptr);
        f("Type", ftString, 15, false, 0, nullptr);
        f("InfoID", ftInteger, 0, false, 0, nullptr);
        f("LineColor", ftInteger, 0, false, 0, nullptr);
        f("ShowLabel", ftBoolean, 0, false, 0, nullptr);
        f("ShowSpeed", ftBoolean, 0, false, 0, nullptr);
        VideoQuery->FieldByName(QStringLiteral("Type"))->Alignment = Qt::AlignHCenter;
    }
    VideoQuery->AfterScroll = [this](TDataSet &) { VideoQueryAfterScroll(); };
    m_components.add(dsQuery);
    // OpenLater is used for the list query, while tblPeople below uses OpenOnFirstUse.
    m_components.OpenLater(VideoQuery);
}

void TVDM::buildPeopleAndContents()
{
    // A scratch query whose statement RunScratch replaces. The states statement is only its
    // starting text.
    TMPQuery = m_components.query(QStringLiteral("TMPQuery"));
    TMPQuery->SQL.Add(QStringLiteral("Select * from states"));
    dsTMP = m_components.source(QStringLiteral("dsTMP"), TMPQuery);

    tblPeople = m_components.table(QStringLiteral("tblPeople"), QStringLiteral("Peoples.db"));
    tblPeople->IndexName = QStringLiteral("PName");
    m_components.field(tblPeople, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblPeople, QStringLiteral("Name"), ftString, 30, true, 60, QStringLiteral("Имя, ..."));
    m_components.field(tblPeople, QStringLiteral("Image"), ftGraphic, 0, false);
    m_components.field(tblPeople, QStringLiteral("Note"), ftMemo, 0, false);
    dsPeople = m_components.source(QStringLiteral("dsPeople"), tblPeople);
    m_components.OpenOnFirstUse(tblPeople);

    dsInfo = m_components.source(QStringLiteral("dsInfo"), nullptr);
    tblInfo = m_components.table(QStringLiteral("tblInfo"), QStringLiteral("info.DB"));
    tblInfo->IndexFieldNames = QStringLiteral("ID");
    // The current cassette's InfoID selects its info row.
    tblInfo->SetMasterSource(dsCassette);
    tblInfo->MasterFields = QStringLiteral("InfoID");
    dsInfo->SetDataSet(tblInfo);

    tblSpec = m_components.table(QStringLiteral("tblSpec"), QStringLiteral("Specialty.DB"));
    tblSpec->IndexName = QStringLiteral("CName");
    m_components.field(tblSpec, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblSpec, QStringLiteral("Specialty"), ftString, 30, true, 0, QStringLiteral("Специальности"));
    m_components.field(tblSpec, QStringLiteral("ShortSpec"), ftString, 5);
    dsSpec = m_components.source(QStringLiteral("dsSpec"), tblSpec);

    ContQuery = m_components.query(QStringLiteral("ContQuery"));
    ContQuery->SQL.Assign(ContQueryLines());
    {
        // The label position is a time shown as hours, minutes and seconds. VideoQueryAfterScroll
        // hides the column for cassette types that do not show labels.
        TField *pos = m_components.field(ContQuery, QStringLiteral("LabelPos"), ftTime, 0, true, 0, QStringLiteral("Метка"));
        pos->DisplayFormat = QStringLiteral("hh:nn:ss");
        m_components.field(ContQuery, QStringLiteral("Name"), ftString, 80, true, 50, QStringLiteral("Название"));
        m_components.field(ContQuery, QStringLiteral("Year"), ftInteger, 0, true, 0, QStringLiteral("Год"));
        m_components.field(ContQuery, QStringLiteral("System"), ftString, 10);
        m_components.field(ContQuery, QStringLiteral("Sound"), ftString, 10);
        m_components.field(ContQuery, QStringLiteral("Speed"), ftString, 5);
        m_components.field(ContQuery, QStringLiteral("Trans"), ftString, 20, false);
        m_components.field(ContQuery, QStringLiteral("ID_1"), ftInteger, 0, false);
        m_components.field(ContQuery, QStringLiteral("FilmID"), ftInteger, 0, false);
        m_components.field(ContQuery, QStringLiteral("ID"), ftInteger, 0, false);
        m_components.field(ContQuery, QStringLiteral("FilmLength"), ftString, 10);
    }
    // Nothing shows until a cassette is current.
    ContQuery->Filter = QStringLiteral("ID = -1");
    ContQuery->Filtered = true;
    dsContent = m_components.source(QStringLiteral("dsContent"), ContQuery);
    // The two-field link picks the Cr_films row matching both the ID and the FilmID of the current
    // content line.
    tblCrFilms->IndexFieldNames = QStringLiteral("ID;FilmID");
    tblCrFilms->SetMasterSource(dsContent);
    tblCrFilms->MasterFields = QStringLiteral("ID;FilmID");

    dsTypes = m_components.source(QStringLiteral("dsTypes"), nullptr);
    tblTypes = m_components.table(QStringLiteral("tblTypes"), QStringLiteral("CTypes.DB"));
    tblTypes->IndexName = QStringLiteral("TName");
    m_components.field(tblTypes, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblTypes, QStringLiteral("Type"), ftString, 15, true, 30, QStringLiteral("Тип кассеты"));
    m_components.field(tblTypes, QStringLiteral("Times"), ftString, 5, true, 0, QStringLiteral("Продолжительность"));
    for (const char *n : {"ShowLabel", "ShowMainT", "ShowDigiT", "ShowNoteT", "ShowSpeed"})
        m_components.field(tblTypes, QLatin1String(n), ftBoolean, 0, false);
    dsTypes->SetDataSet(tblTypes);

    dsCrPeople = m_components.source(QStringLiteral("dsCrPeople"), nullptr);
    tblCrPeople = m_components.table(QStringLiteral("tblCrPeople"), QStringLiteral("Cr_people.DB"));
    // The people links of the current film. Name and ShortSpec are looked up from tblPeople by
    // PeopleID and from tblSpec by SpecialtyID.
    tblCrPeople->IndexFieldNames = QStringLiteral("ID;SpecialtyID;PeopleID");
    tblCrPeople->SetMasterSource(dsFilms);
    tblCrPeople->MasterFields = QStringLiteral("ID");
    m_components.field(tblCrPeople, QStringLiteral("ID"), ftInteger);
    m_components.field(tblCrPeople, QStringLiteral("SpecialtyID"), ftInteger);
    m_components.field(tblCrPeople, QStringLiteral("PeopleID"), ftInteger);
    lookupField(tblCrPeople, QStringLiteral("Name"), 30, QStringLiteral("PeopleID"), tblPeople, QStringLiteral("ID"),
           QStringLiteral("Name"), true, 50);
    lookupField(tblCrPeople, QStringLiteral("ShortSpec"), 10, QStringLiteral("SpecialtyID"), tblSpec, QStringLiteral("ID"),
           QStringLiteral("ShortSpec"));
    dsCrPeople->SetDataSet(tblCrPeople);

    dsCrCreator = m_components.source(QStringLiteral("dsCrCreator"), nullptr);
    tblCrCreator = m_components.table(QStringLiteral("tblCrCreator"), QStringLiteral("Cr_Creator.DB"));
    tblCrCreator->IndexFieldNames = QStringLiteral("FilmID");
    // The companies of the current film, matched by FilmID. The Company name is looked up by
    // CompanyID in tblComCreator.
    tblCrCreator->SetMasterSource(dsFilms);
    tblCrCreator->MasterFields = QStringLiteral("ID");
    m_components.field(tblCrCreator, QStringLiteral("FilmID"), ftInteger, 0, false);
    m_components.field(tblCrCreator, QStringLiteral("CompanyID"), ftInteger, 0, false);
    lookupField(tblCrCreator, QStringLiteral("Company"), 50, QStringLiteral("CompanyID"), tblComCreator, QStringLiteral("ID"),
           QStringLiteral("Name"), true, 30);
    dsCrCreator->SetDataSet(tblCrCreator);
}

void TVDM::buildPlacesAndParams()
{
    // Both value tables read PLACEVALUE.DB. Each one filters on its own Type letter and stamps
    // that letter on the rows it posts, so places ('1') and positions ('2') share one file without
    // mixing.
    auto placeValues = [&](const QString &name, const QString &type, const QString &label, int width) {
        TTable *t = m_components.table(name, QStringLiteral("PLACEVALUE.DB"));
        t->Filter = QStringLiteral("Type='%1'").arg(type);
        t->Filtered = true;
        m_components.field(t, QStringLiteral("Value"), ftString, 15, true, width, label);
        m_components.field(t, QStringLiteral("Type"), ftString, 1, false);
        setBefore(t, QStringLiteral("Type"), type);
        return t;
    };
    tblVPlace = placeValues(QStringLiteral("tblVPlace"), QStringLiteral("1"), QStringLiteral("Место"), 30);
    // Only the places table gets a named index.
    tblVPlace->IndexName = QStringLiteral("VName");
    dsVPlace = m_components.source(QStringLiteral("dsVPlace"), tblVPlace);
    tblVPos = placeValues(QStringLiteral("tblVPos"), QStringLiteral("2"), QStringLiteral("Позиция (№)"), 25);
    dsVPos = m_components.source(QStringLiteral("dsVPos"), tblVPos);

    tblPlaces = m_components.table(QStringLiteral("tblPlaces"), QStringLiteral("PLACES.DB"));
    tblPlaces->IndexFieldNames = QStringLiteral("ID");
    // The storage place of the current cassette, matched by the cassette's ID.
    tblPlaces->SetMasterSource(dsCassette);
    tblPlaces->MasterFields = QStringLiteral("ID");
    m_components.field(tblPlaces, QStringLiteral("ID"), ftInteger, 0, false);
    m_components.field(tblPlaces, QStringLiteral("Place"), ftString, 15, true, 20, QStringLiteral("Место"));
    m_components.field(tblPlaces, QStringLiteral("Position"), ftString, 15, true, 20, QStringLiteral("Позиция (№)"));
    dsPlaces = m_components.source(QStringLiteral("dsPlaces"), tblPlaces);

    tblParams = m_components.table(QStringLiteral("tblParams"), QStringLiteral("PARAMETERS.DB"));
    tblCrParam = m_components.table(QStringLiteral("tblCrParam"), QStringLiteral("CROSSPARAM.DB"));
    tblCrParam->IndexFieldNames = QStringLiteral("ID");
    // The extra parameters of the current cassette. ParamName is looked up by TypeID in tblParams,
    // whose fields are defined a few steps below.
    tblCrParam->SetMasterSource(dsCassette);
    tblCrParam->MasterFields = QStringLiteral("ID");
    m_components.field(tblCrParam, QStringLiteral("ID"), ftInteger, 0, false);
    m_components.field(tblCrParam, QStringLiteral("TypeID"), ftInteger, 0, false);
    lookupField(tblCrParam, QStringLiteral("ParamName"), 30, QStringLiteral("TypeID"), tblParams, QStringLiteral("ID"),
           QStringLiteral("Name"))
        ->DisplayLabel = QStringLiteral("Параметр");
    m_components.field(tblCrParam, QStringLiteral("ParamValue"), ftString, 15, true, 0, QStringLiteral("Значение"));
    dsCrParams = m_components.source(QStringLiteral("dsCrParams"), tblCrParam);
    // The text callback checks Language when it runs, because this hook is installed before
    // build() creates Language. Without Language it gives an empty text.
    kit::RefuseValueWithoutParameter(tblCrParam, [this](const QString &id) { return Language ? Msg(id) : QString(); });

    tblParams->IndexName = QStringLiteral("CName");
    m_components.field(tblParams, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblParams, QStringLiteral("Name"), ftString, 30);
    dsParams = m_components.source(QStringLiteral("dsParams"), tblParams);
    dsParamValue = m_components.source(QStringLiteral("dsParamValue"), nullptr);
    tblParamValue = m_components.table(QStringLiteral("tblParamValue"), QStringLiteral("PARAMSVALUE.DB"));
    tblParamValue->IndexName = QStringLiteral("Type");
    // The values of the current parameter: the parameter's ID is matched against TypeID.
    tblParamValue->SetMasterSource(dsParams);
    tblParamValue->MasterFields = QStringLiteral("ID");
    tblParamValue->IndexFieldNames = QStringLiteral("TypeID");
    m_components.field(tblParamValue, QStringLiteral("ParamID"), ftAutoInc, 0, false);
    m_components.field(tblParamValue, QStringLiteral("TypeID"), ftInteger, 0, false);
    m_components.field(tblParamValue, QStringLiteral("ParamValue"), ftString, 15, true, 0, QStringLiteral("Значения"));
    dsParamValue->SetDataSet(tblParamValue);
}

void TVDM::buildCountriesAndSeries()
{
    tblCountry = m_components.table(QStringLiteral("tblCountry"), QStringLiteral("COUNTRY.DB"));
    tblCountry->IndexName = QStringLiteral("CName");
    dsCountry = m_components.source(QStringLiteral("dsCountry"), tblCountry);
    // Each company of a film shows its country: looked up through the company's own.
    m_components.lookup(tblCrCreator, QStringLiteral("CountryID"), ftInteger, 0, QStringLiteral("CompanyID"), tblComCreator,
                        QStringLiteral("ID"), QStringLiteral("CountryID"))
        ->Visible = false;
    TField *country = lookupField(tblCrCreator, QStringLiteral("Country"), 50, QStringLiteral("CountryID"), tblCountry,
                                  QStringLiteral("ID"), QStringLiteral("Name"), true, 20);
    country->ReadOnly = true;
    country->DisplayLabel = QStringLiteral("Страна");
    tblSeries = m_components.table(QStringLiteral("tblSeries"), QStringLiteral("SERIES.DB"));
    tblSeries->IndexName = QStringLiteral("SerName");
    m_components.field(tblSeries, QStringLiteral("ID"), ftAutoInc, 0, false);
    m_components.field(tblSeries, QStringLiteral("SerieName"), ftString, 50);
    dsSeries = m_components.source(QStringLiteral("dsSeries"), tblSeries);
}

void TVDM::buildCompanyRules()
{
    // Film companies: the insert flag, the film list of the companies page, the cascade.
    tblComCreator->BeforeInsert = [this](TDataSet &) { CreatorInserting = true; };
    tblComCreator->AfterPost = [this](TDataSet &) {
        CreatorInserting = false;
        tblComCreatorAfterScroll();
    };
    tblComCreator->AfterCancel = [this](TDataSet &) { CreatorInserting = false; };
    tblComCreator->AfterScroll = [this](TDataSet &) { tblComCreatorAfterScroll(); };
    // The user confirms first. On anything other than Ok, Abort() is called before any statement
    // is queued.
    tblComCreator->BeforeDelete = [this](TDataSet &ds) {
        if (!(platform::ui().message(nullptr, Msg(QStringLiteral("DELVPos")), platform::MsgIcon::Warning,
                                     platform::BtnOk | platform::BtnCancel) &
              platform::BtnOk))
            Abort();
        // The films this company alone made go with it (with their cassette, genre and people
        // links); films shared with other companies lose only their link to it.
        const QString solo = QStringLiteral(
            "Select FilmID From Cr_Creator Where CompanyID = ? And FilmID in "
            "(Select FilmID From Cr_Creator Group By FilmID Having Count(CompanyID) = 1)");
        // The link tables go before Cr_Creator, because the solo subquery reads Cr_Creator;
        // deleting it first would leave nothing for the subquery to find. The one company id fills
        // every placeholder. For example, if company 5 alone made film 12 and shares film 13 with
        // company 6, film 12 goes with its links, while film 13 only loses its (5, 13) row.
        cascadeStatements({QStringLiteral("Delete From Cr_Films Where FilmID in (%1)").arg(solo),
                           QStringLiteral("Delete From Cr_Genre Where ID in (%1)").arg(solo),
                           QStringLiteral("Delete From Cr_People Where ID in (%1)").arg(solo),
                           QStringLiteral("Delete From Films Where ID in (%1)").arg(solo),
                           QStringLiteral("Delete From Cr_Creator Where CompanyID = ?")},
                          ds.FieldValue(QStringLiteral("ID")).toLongLong());
    };
    // Deleting a parameter also deletes its allowed values and every cassette's use of it, matched
    // by TypeID.
    tblParams->BeforeDelete = [this](TDataSet &ds) {
        cascadeStatements({QStringLiteral("Delete From ParamsValue Where TypeID = ?"),
                           QStringLiteral("Delete From CrossParam Where TypeID = ?")},
                          ds.FieldValue(QStringLiteral("ID")).toLongLong());
    };
    // The statements queued in BeforeDelete are committed only after the row's own delete has
    // happened.
    for (TTable *t : {tblComCreator, tblParams})
        t->AfterDelete = [this](TDataSet &) { commitCascade(); };
}

void TVDM::cascadeStatements(const QStringList &statements, qint64 id) { m_cascade.Run(*Sess_video, statements, id); }

void TVDM::commitCascade() { m_cascade.Commit(); }

// The two tables with cascading BeforeDelete handlers are deleted through m_cascade, which also
// holds their queued statements.
bool TVDM::DeleteCompany() { return m_cascade.Delete(*tblComCreator); }

bool TVDM::DeleteParam() { return m_cascade.Delete(*tblParams); }

// Everything runs in one transaction. If a statement throws, Commit is not reached. An infoId of 0
// means the cassette has no info row, so that delete is skipped. The cassette row itself goes
// last, after every row that refers to its id.
void TVDM::DeleteCassette(qint64 id, qint64 infoId)
{
    TTransaction t(*Sess_video);
    Sess_video->ExecSQL(QStringLiteral("Delete From Cr_Films Where ID = ?"), {id});
    if (infoId != 0)
        Sess_video->ExecSQL(QStringLiteral("Delete From Info Where ID = ?"), {infoId});
    // Where the cassette was kept and its extra parameters mean nothing without it.
    Sess_video->ExecSQL(QStringLiteral("Delete From Places Where ID = ?"), {id});
    Sess_video->ExecSQL(QStringLiteral("Delete From CrossParam Where ID = ?"), {id});
    Sess_video->ExecSQL(QStringLiteral("Delete From Cassette Where ID = ?"), {id});
    t.Commit();
}

void TVDM::DeleteFilm(qint64 id)
{
    TTransaction t(*Sess_video);
    // Cr_Films and Cr_Creator are matched on FilmID, while Cr_Genre and Cr_People use ID, which
    // holds the film's ID in those tables. The film row goes last.
    Sess_video->ExecSQL(QStringLiteral("Delete From Cr_Films Where FilmID = ?"), {id});
    Sess_video->ExecSQL(QStringLiteral("Delete From Cr_Creator Where FilmID = ?"), {id});
    // Its genre and people links point at nothing once the film is gone.
    Sess_video->ExecSQL(QStringLiteral("Delete From Cr_Genre Where ID = ?"), {id});
    Sess_video->ExecSQL(QStringLiteral("Delete From Cr_People Where ID = ?"), {id});
    Sess_video->ExecSQL(QStringLiteral("Delete From Films Where ID = ?"), {id});
    t.Commit();
}

void TVDM::OpenList()
{
    // Opens only an inactive query, so calling OpenList again does not re-run the list statement.
    if (!VideoQuery->Active())
        VideoQuery->Open();
}

// All ad-hoc statements share TMPQuery, so a call replaces whatever that query held before.
void TVDM::RunScratch(const QString &sql, const QVariantList &params) { kit::RunScratch(*TMPQuery, sql, params); }

// Language must exist; the parameter hook checks for it before calling.
QString TVDM::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TVDM::dmCreate(QProgressBar *progress)
{
    // The settings come with defaults: the report path under the program directory's
    // reports/video, and the font Arial, size 8, style 0. FilmOnlyMode is always reset to false.
    TReelGlobals &g = G();
    try {
        platform::Settings s;
        g.CurLanguage = catalogs::readString(s, QStringLiteral("CurLanguage"));
        g.VReportPath = s.ReadString(QStringLiteral("VReportPath"),
                                     platform::joinPath(platform::programDir(), QStringLiteral("reports/video")));
        g.FontName = s.ReadString(QStringLiteral("FontName"), QStringLiteral("Arial"));
        g.FontSize = s.ReadInteger(QStringLiteral("FontSize"), 8);
        g.FontStyle = s.ReadInteger(QStringLiteral("FontStyle"), 0);
        g.FilmOnlyMode = false;
        CreatorInserting = false;
        // The texts are translated before the catalogue is opened, so any messages shown while
        // opening use the chosen language.
        Language->setLanguageFile(LanguageFile());
        Language->Translate();
        // The open step runs as a callback of OpenCatalogue. It opens the alias, sets the list
        // statement and then opens the data sources with the progress bar.
        m_opened = kit::OpenCatalogue(*Language, QLatin1String(kVideoAlias), [&] {
            Sess_video->OpenAlias(QLatin1String(kVideoAlias));
            kit::SetListStatementNow(*this);
            m_components.OpenDataSources(progress);
        });
    } catch (const std::exception &e) {
        platform::ui().error(nullptr, QString::fromUtf8(e.what()));
    }
}

void TVDM::tblCassetteAfterScroll()
{
    // Does nothing unless ContentsActive is set. Otherwise ContQuery follows the current
    // cassette's ID.
    if (ContentsActive)
        kit::FollowCurrentRow(*tblCassette, QStringLiteral("ID"), *ContQuery, QStringLiteral("ID"));
}

void TVDM::VideoQueryAfterScroll()
{
    // An inactive list leaves the column visibility as it was.
    if (!VideoQuery->Active())
        return;
    // On an empty list both columns are hidden; otherwise they follow the current row's ShowLabel
    // and ShowSpeed flags.
    const bool empty = VideoQuery->IsEmpty();
    ContQuery->FieldByName(QStringLiteral("LabelPos"))->Visible =
        !empty && VideoQuery->FieldByName(QStringLiteral("ShowLabel"))->AsBoolean();
    ContQuery->FieldByName(QStringLiteral("Speed"))->Visible =
        !empty && VideoQuery->FieldByName(QStringLiteral("ShowSpeed"))->AsBoolean();
}

void TVDM::tblComCreatorAfterScroll()
{
    // The list is not touched during an insert, while the companies page is inactive, or without a
    // CompanyFilms dataset.
    if (CreatorInserting || !CompaniesPageActive || !CompanyFilms)
        return;
    // An empty company table gives id -1, so the filter becomes "companyID = -1". Company ID 5
    // gives "companyID = 5".
    const qint64 id = tblComCreator->IsEmpty() ? -1 : tblComCreator->FieldValue(QStringLiteral("ID")).toLongLong();
    CompanyFilms->Filter = QStringLiteral("companyID = %1").arg(id);
    CompanyFilms->Filtered = true;
    // The count is reported after the filter has been applied.
    if (OnCompanyFilmsCount)
        OnCompanyFilmsCount(CompanyFilms->RecordCount());
}

} // namespace reel
