#include "video/DataModule.h"

#include "kit/Language.h"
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

void setBefore(TTable *t, const QString &fieldName, const QVariant &value)
{
    t->BeforePost = [fieldName, value](TDataSet &ds) { ds.FieldByName(fieldName)->SetValue(value); };
}

} // namespace

TVDM::TVDM(QProgressBar *progress, QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("VDM"));
    build();
    dmCreate(progress);
}

TVDM::~TVDM()
{
    m_cascade = kit::TCascade(); // an unfinished cascade rolls back while the session is there
    m_parking.reset();
    if (Sess_video)
        Sess_video->Close();
    // Datasets go before the session they use.
    for (int i = int(m_components.size()) - 1; i >= 0; --i)
        if (auto *ds = qobject_cast<TDataSet *>(m_components[i]))
            delete ds;
    delete Sess_video;
}

TTable *TVDM::table(const QString &name, const QString &tableName)
{
    auto *t = new TTable(Sess_video, this);
    t->setObjectName(name);
    t->TableName = tableName;
    m_components << t;
    return t;
}

TQuery *TVDM::query(const QString &name)
{
    auto *q = new TQuery(Sess_video, this);
    q->setObjectName(name);
    m_components << q;
    return q;
}

TDataSource *TVDM::source(const QString &name, TDataSet *ds)
{
    auto *s = new TDataSource(this);
    s->setObjectName(name);
    if (ds)
        s->SetDataSet(ds);
    m_components << s;
    return s;
}

TField *TVDM::field(TDataSet *ds, const QString &name, TFieldType type, int size, bool visible, int width,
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

TField *TVDM::lookup(TDataSet *ds, const QString &name, int size, const QString &key, TDataSet *from,
                     const QString &fromKey, const QString &result, bool visible, int width)
{
    TField *f = ds->AddLookupField(name, ftString, size, key, from, fromKey, result);
    f->Visible = visible;
    if (width > 0)
        f->DisplayWidth = width;
    m_components << f;
    return f;
}

void TVDM::build()
{
    Sess_video = new TSession(nullptr);
    Sess_video->setObjectName(QStringLiteral("Sess_video"));
    Sess_video->SessionName = QStringLiteral("Video");

    // The list query comes first: the cassette table follows it.
    VideoQuery = new TQuery(Sess_video, this);
    VideoQuery->setObjectName(QStringLiteral("VideoQuery"));
    VideoQuery->SQL.Assign(VideoQueryLines());
    dsQuery = new TDataSource(this);
    dsQuery->setObjectName(QStringLiteral("dsQuery"));
    dsQuery->SetDataSet(VideoQuery);

    tblCassette = table(QStringLiteral("tblCassette"), QStringLiteral("Cassette.db"));
    tblCassette->IndexFieldNames = QStringLiteral("ID");
    tblCassette->SetMasterSource(dsQuery);
    tblCassette->MasterFields = QStringLiteral("ID");
    tblCassette->AfterScroll = [this](TDataSet &) { tblCassetteAfterScroll(); };
    dsCassette = source(QStringLiteral("dsCassette"), tblCassette);
    dsFilms = source(QStringLiteral("dsFilms"), nullptr);
    tblFilms = table(QStringLiteral("tblFilms"), QStringLiteral("Films.db"));
    dsFilms->SetDataSet(tblFilms);

    dsStates = source(QStringLiteral("dsStates"), nullptr);
    tblStates = table(QStringLiteral("tblStates"), QStringLiteral("States.db"));
    tblStates->IndexName = QStringLiteral("SName");
    field(tblStates, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblStates, QStringLiteral("State"), ftString, 30, true, 0, QStringLiteral("Адресат/Состояние"));
    field(tblStates, QStringLiteral("LineColor"), ftInteger, 0, true, 0, QStringLiteral("Цвет в таблице"));
    dsStates->SetDataSet(tblStates);

    dsPublisher = source(QStringLiteral("dsPublisher"), nullptr);
    tblComPublish = table(QStringLiteral("tblComPublish"), QStringLiteral("Company.DB"));
    tblComPublish->IndexName = QStringLiteral("CName");
    tblComPublish->Filter = QStringLiteral("Type='p'");
    tblComPublish->Filtered = true;
    field(tblComPublish, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblComPublish, QStringLiteral("Type"), ftString, 1, false);
    field(tblComPublish, QStringLiteral("Name"), ftString, 40, true, 60);
    setBefore(tblComPublish, QStringLiteral("Type"), QStringLiteral("p"));
    dsPublisher->SetDataSet(tblComPublish);

    dsGenres = source(QStringLiteral("dsGenres"), nullptr);
    tblGenres = table(QStringLiteral("tblGenres"), QStringLiteral("Genres.db"));
    tblGenres->IndexName = QStringLiteral("GName");
    field(tblGenres, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblGenres, QStringLiteral("Genre"), ftString, 20);
    dsGenres->SetDataSet(tblGenres);
    dsCrGenre = source(QStringLiteral("dsCrGenre"), nullptr);
    tblCrGenre = table(QStringLiteral("tblCrGenre"), QStringLiteral("Cr_genre.db"));
    dsCrGenre->SetDataSet(tblCrGenre);

    dsCrFilms = source(QStringLiteral("dsCrFilms"), nullptr);
    tblCrFilms = table(QStringLiteral("tblCrFilms"), QStringLiteral("Cr_films.db"));
    dsCrFilms->SetDataSet(tblCrFilms);
    tblFilms->IndexFieldNames = QStringLiteral("ID");
    tblFilms->SetMasterSource(dsCrFilms);
    tblFilms->MasterFields = QStringLiteral("FilmID");

    dsCreator = source(QStringLiteral("dsCreator"), nullptr);
    tblComCreator = table(QStringLiteral("tblComCreator"), QStringLiteral("Company.DB"));
    tblComCreator->IndexName = QStringLiteral("CName");
    tblComCreator->Filter = QStringLiteral("Type='c'");
    tblComCreator->Filtered = true;
    field(tblComCreator, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblComCreator, QStringLiteral("Type"), ftString, 1, false);
    field(tblComCreator, QStringLiteral("Name"), ftString, 40, true, 35);
    field(tblComCreator, QStringLiteral("CountryID"), ftInteger, 0, false);
    setBefore(tblComCreator, QStringLiteral("Type"), QStringLiteral("c"));
    dsCreator->SetDataSet(tblComCreator);

    m_components << Sess_video << VideoQuery;
    {
        auto f = [&](const char *n, TFieldType t, int size, bool vis, int width, const char *label) {
            field(VideoQuery, QLatin1String(n), t, size, vis, width, label ? QString::fromUtf8(label) : QString());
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
    m_components << dsQuery;

    TMPQuery = query(QStringLiteral("TMPQuery"));
    TMPQuery->SQL.Add(QStringLiteral("Select * from states"));
    dsTMP = source(QStringLiteral("dsTMP"), TMPQuery);

    tblPeople = table(QStringLiteral("tblPeople"), QStringLiteral("Peoples.db"));
    tblPeople->IndexName = QStringLiteral("PName");
    field(tblPeople, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblPeople, QStringLiteral("Name"), ftString, 30, true, 60, QStringLiteral("Имя, ..."));
    field(tblPeople, QStringLiteral("Image"), ftGraphic, 0, false);
    field(tblPeople, QStringLiteral("Note"), ftMemo, 0, false);
    dsPeople = source(QStringLiteral("dsPeople"), tblPeople);

    dsInfo = source(QStringLiteral("dsInfo"), nullptr);
    tblInfo = table(QStringLiteral("tblInfo"), QStringLiteral("info.DB"));
    tblInfo->IndexFieldNames = QStringLiteral("ID");
    tblInfo->SetMasterSource(dsCassette);
    tblInfo->MasterFields = QStringLiteral("InfoID");
    dsInfo->SetDataSet(tblInfo);

    tblSpec = table(QStringLiteral("tblSpec"), QStringLiteral("Specialty.DB"));
    tblSpec->IndexName = QStringLiteral("CName");
    field(tblSpec, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblSpec, QStringLiteral("Specialty"), ftString, 30, true, 0, QStringLiteral("Специальности"));
    field(tblSpec, QStringLiteral("ShortSpec"), ftString, 5);
    dsSpec = source(QStringLiteral("dsSpec"), tblSpec);

    ContQuery = query(QStringLiteral("ContQuery"));
    ContQuery->SQL.Assign(ContQueryLines());
    {
        TField *pos = field(ContQuery, QStringLiteral("LabelPos"), ftTime, 0, true, 0, QStringLiteral("Метка"));
        pos->DisplayFormat = QStringLiteral("hh:nn:ss");
        field(ContQuery, QStringLiteral("Name"), ftString, 80, true, 50, QStringLiteral("Название"));
        field(ContQuery, QStringLiteral("Year"), ftInteger, 0, true, 0, QStringLiteral("Год"));
        field(ContQuery, QStringLiteral("System"), ftString, 10);
        field(ContQuery, QStringLiteral("Sound"), ftString, 10);
        field(ContQuery, QStringLiteral("Speed"), ftString, 5);
        field(ContQuery, QStringLiteral("Trans"), ftString, 20, false);
        field(ContQuery, QStringLiteral("ID_1"), ftInteger, 0, false);
        field(ContQuery, QStringLiteral("FilmID"), ftInteger, 0, false);
        field(ContQuery, QStringLiteral("ID"), ftInteger, 0, false);
        field(ContQuery, QStringLiteral("FilmLength"), ftString, 10);
    }
    // Nothing shows until a cassette is current.
    ContQuery->Filter = QStringLiteral("ID = -1");
    ContQuery->Filtered = true;
    dsContent = source(QStringLiteral("dsContent"), ContQuery);
    tblCrFilms->IndexFieldNames = QStringLiteral("ID;FilmID");
    tblCrFilms->SetMasterSource(dsContent);
    tblCrFilms->MasterFields = QStringLiteral("ID;FilmID");

    dsTypes = source(QStringLiteral("dsTypes"), nullptr);
    tblTypes = table(QStringLiteral("tblTypes"), QStringLiteral("CTypes.DB"));
    tblTypes->IndexName = QStringLiteral("TName");
    field(tblTypes, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblTypes, QStringLiteral("Type"), ftString, 15, true, 30, QStringLiteral("Тип кассеты"));
    field(tblTypes, QStringLiteral("Times"), ftString, 5, true, 0, QStringLiteral("Продолжительность"));
    for (const char *n : {"ShowLabel", "ShowMainT", "ShowDigiT", "ShowNoteT", "ShowSpeed"})
        field(tblTypes, QLatin1String(n), ftBoolean, 0, false);
    dsTypes->SetDataSet(tblTypes);

    dsCrPeople = source(QStringLiteral("dsCrPeople"), nullptr);
    tblCrPeople = table(QStringLiteral("tblCrPeople"), QStringLiteral("Cr_people.DB"));
    tblCrPeople->IndexFieldNames = QStringLiteral("ID;SpecialtyID;PeopleID");
    field(tblCrPeople, QStringLiteral("ID"), ftInteger);
    field(tblCrPeople, QStringLiteral("SpecialtyID"), ftInteger);
    field(tblCrPeople, QStringLiteral("PeopleID"), ftInteger);
    lookup(tblCrPeople, QStringLiteral("Name"), 30, QStringLiteral("PeopleID"), tblPeople, QStringLiteral("ID"),
           QStringLiteral("Name"), true, 50);
    lookup(tblCrPeople, QStringLiteral("ShortSpec"), 10, QStringLiteral("SpecialtyID"), tblSpec, QStringLiteral("ID"),
           QStringLiteral("ShortSpec"));
    dsCrPeople->SetDataSet(tblCrPeople);

    dsCrCreator = source(QStringLiteral("dsCrCreator"), nullptr);
    tblCrCreator = table(QStringLiteral("tblCrCreator"), QStringLiteral("Cr_Creator.DB"));
    tblCrCreator->IndexFieldNames = QStringLiteral("FilmID");
    tblCrCreator->SetMasterSource(dsFilms);
    tblCrCreator->MasterFields = QStringLiteral("ID");
    field(tblCrCreator, QStringLiteral("FilmID"), ftInteger, 0, false);
    field(tblCrCreator, QStringLiteral("CompanyID"), ftInteger, 0, false);
    lookup(tblCrCreator, QStringLiteral("Company"), 50, QStringLiteral("CompanyID"), tblComCreator, QStringLiteral("ID"),
           QStringLiteral("Name"), true, 30);
    dsCrCreator->SetDataSet(tblCrCreator);

    auto placeValues = [&](const QString &name, const QString &type, const QString &label, int width) {
        TTable *t = table(name, QStringLiteral("PLACEVALUE.DB"));
        t->Filter = QStringLiteral("Type='%1'").arg(type);
        t->Filtered = true;
        field(t, QStringLiteral("Value"), ftString, 15, true, width, label);
        field(t, QStringLiteral("Type"), ftString, 1, false);
        setBefore(t, QStringLiteral("Type"), type);
        return t;
    };
    tblVPlace = placeValues(QStringLiteral("tblVPlace"), QStringLiteral("1"), QStringLiteral("Место"), 30);
    tblVPlace->IndexName = QStringLiteral("VName");
    dsVPlace = source(QStringLiteral("dsVPlace"), tblVPlace);
    tblVPos = placeValues(QStringLiteral("tblVPos"), QStringLiteral("2"), QStringLiteral("Позиция (№)"), 25);
    dsVPos = source(QStringLiteral("dsVPos"), tblVPos);

    tblPlaces = table(QStringLiteral("tblPlaces"), QStringLiteral("PLACES.DB"));
    tblPlaces->IndexFieldNames = QStringLiteral("ID");
    tblPlaces->SetMasterSource(dsCassette);
    tblPlaces->MasterFields = QStringLiteral("ID");
    field(tblPlaces, QStringLiteral("ID"), ftInteger, 0, false);
    field(tblPlaces, QStringLiteral("Place"), ftString, 15, true, 20, QStringLiteral("Место"));
    field(tblPlaces, QStringLiteral("Position"), ftString, 15, true, 20, QStringLiteral("Позиция (№)"));
    dsPlaces = source(QStringLiteral("dsPlaces"), tblPlaces);

    tblParams = table(QStringLiteral("tblParams"), QStringLiteral("PARAMETERS.DB"));
    tblCrParam = table(QStringLiteral("tblCrParam"), QStringLiteral("CROSSPARAM.DB"));
    tblCrParam->IndexFieldNames = QStringLiteral("ID");
    tblCrParam->SetMasterSource(dsCassette);
    tblCrParam->MasterFields = QStringLiteral("ID");
    field(tblCrParam, QStringLiteral("ID"), ftInteger, 0, false);
    field(tblCrParam, QStringLiteral("TypeID"), ftInteger, 0, false);
    lookup(tblCrParam, QStringLiteral("ParamName"), 30, QStringLiteral("TypeID"), tblParams, QStringLiteral("ID"),
           QStringLiteral("Name"))
        ->DisplayLabel = QStringLiteral("Параметр");
    field(tblCrParam, QStringLiteral("ParamValue"), ftString, 15, true, 0, QStringLiteral("Значение"));
    dsCrParams = source(QStringLiteral("dsCrParams"), tblCrParam);

    tblParams->IndexName = QStringLiteral("CName");
    field(tblParams, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblParams, QStringLiteral("Name"), ftString, 30);
    dsParams = source(QStringLiteral("dsParams"), tblParams);
    dsParamValue = source(QStringLiteral("dsParamValue"), nullptr);
    tblParamValue = table(QStringLiteral("tblParamValue"), QStringLiteral("PARAMSVALUE.DB"));
    tblParamValue->IndexName = QStringLiteral("Type");
    tblParamValue->SetMasterSource(dsParams);
    tblParamValue->MasterFields = QStringLiteral("ID");
    tblParamValue->IndexFieldNames = QStringLiteral("TypeID");
    field(tblParamValue, QStringLiteral("ParamID"), ftAutoInc, 0, false);
    field(tblParamValue, QStringLiteral("TypeID"), ftInteger, 0, false);
    field(tblParamValue, QStringLiteral("ParamValue"), ftString, 15, true, 0, QStringLiteral("Значения"));
    dsParamValue->SetDataSet(tblParamValue);

    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("DMVideo"));
    m_components << Language;

    tblCountry = table(QStringLiteral("tblCountry"), QStringLiteral("COUNTRY.DB"));
    tblCountry->IndexName = QStringLiteral("CName");
    dsCountry = source(QStringLiteral("dsCountry"), tblCountry);
    tblSeries = table(QStringLiteral("tblSeries"), QStringLiteral("SERIES.DB"));
    tblSeries->IndexName = QStringLiteral("SerName");
    field(tblSeries, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblSeries, QStringLiteral("SerieName"), ftString, 50);
    dsSeries = source(QStringLiteral("dsSeries"), tblSeries);

    // Film companies: the insert flag, the film list of the companies page, the cascade.
    tblComCreator->BeforeInsert = [this](TDataSet &) { CreatorInserting = true; };
    tblComCreator->AfterPost = [this](TDataSet &) {
        CreatorInserting = false;
        tblComCreatorAfterScroll();
    };
    tblComCreator->AfterCancel = [this](TDataSet &) { CreatorInserting = false; };
    tblComCreator->AfterScroll = [this](TDataSet &) { tblComCreatorAfterScroll(); };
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
        cascadeStatements({QStringLiteral("Delete From Cr_Films Where FilmID in (%1)").arg(solo),
                           QStringLiteral("Delete From Cr_Genre Where ID in (%1)").arg(solo),
                           QStringLiteral("Delete From Cr_People Where ID in (%1)").arg(solo),
                           QStringLiteral("Delete From Films Where ID in (%1)").arg(solo),
                           QStringLiteral("Delete From Cr_Creator Where CompanyID = ?")},
                          ds.FieldValue(QStringLiteral("ID")).toLongLong());
    };
    tblParams->BeforeDelete = [this](TDataSet &ds) {
        cascadeStatements({QStringLiteral("Delete From ParamsValue Where TypeID = ?"),
                           QStringLiteral("Delete From CrossParam Where TypeID = ?")},
                          ds.FieldValue(QStringLiteral("ID")).toLongLong());
    };
    for (TTable *t : {tblComCreator, tblParams})
        t->AfterDelete = [this](TDataSet &) { commitCascade(); };
}

void TVDM::cascadeStatements(const QStringList &statements, qint64 id) { m_cascade.Run(*Sess_video, statements, id); }

void TVDM::commitCascade() { m_cascade.Commit(); }

bool TVDM::DeleteCompany() { return m_cascade.Delete(*tblComCreator); }

bool TVDM::DeleteParam() { return m_cascade.Delete(*tblParams); }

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
    Sess_video->ExecSQL(QStringLiteral("Delete From Cr_Films Where FilmID = ?"), {id});
    Sess_video->ExecSQL(QStringLiteral("Delete From Cr_Creator Where FilmID = ?"), {id});
    // Its genre and people links point at nothing once the film is gone.
    Sess_video->ExecSQL(QStringLiteral("Delete From Cr_Genre Where ID = ?"), {id});
    Sess_video->ExecSQL(QStringLiteral("Delete From Cr_People Where ID = ?"), {id});
    Sess_video->ExecSQL(QStringLiteral("Delete From Films Where ID = ?"), {id});
    t.Commit();
}

void TVDM::ReopenVideoQuery(const std::function<void()> &change)
{
    if (!m_parking)
        m_parking = std::make_unique<kit::TListParking>(Sess_video, this);
    m_parking->Run(*dsQuery, *VideoQuery, change);
}

void TVDM::RunScratch(const QString &sql, const QVariantList &params) { kit::RunScratch(*TMPQuery, sql, params); }

QString TVDM::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TVDM::dmCreate(QProgressBar *progress)
{
    TReelGlobals &g = G();
    try {
        platform::Settings s;
        g.CurLanguage = s.ReadString(QStringLiteral("CurLanguage"), QStringLiteral("english.lng"));
        g.VReportPath = s.ReadString(QStringLiteral("VReportPath"),
                                     platform::joinPath(platform::programDir(), QStringLiteral("reports/video")));
        g.FontName = s.ReadString(QStringLiteral("FontName"), QStringLiteral("Arial"));
        g.FontSize = s.ReadInteger(QStringLiteral("FontSize"), 8);
        g.FontStyle = s.ReadInteger(QStringLiteral("FontStyle"), 0);
        g.FilmOnlyMode = false;
        CreatorInserting = false;
        Language->setLanguageFile(LanguageFile());
        Language->Translate();
        Sess_video->OpenAlias(QLatin1String(kVideoAlias));
        platform::plugin::runProgressProtocol(progress, int(m_components.size()), [this](int i) {
            if (auto *s = qobject_cast<TDataSource *>(m_components[i]))
                if (s->DataSet() && !s->DataSet()->Active())
                    s->DataSet()->Open();
        });
        m_opened = true;
    } catch (const EDatabaseError &e) {
        platform::ui().error(nullptr, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(nullptr, QString::fromUtf8(e.what()));
    }
}

void TVDM::tblCassetteAfterScroll()
{
    if (!ContentsActive)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const qint64 id = tblCassette->Active() && !tblCassette->IsEmpty()
                              ? tblCassette->FieldValue(QStringLiteral("ID")).toLongLong()
                              : -1;
        ContQuery->Filter = QStringLiteral("ID = %1").arg(id);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TVDM::VideoQueryAfterScroll()
{
    if (!VideoQuery->Active())
        return;
    const bool empty = VideoQuery->IsEmpty();
    ContQuery->FieldByName(QStringLiteral("LabelPos"))->Visible =
        !empty && VideoQuery->FieldByName(QStringLiteral("ShowLabel"))->AsBoolean();
    ContQuery->FieldByName(QStringLiteral("Speed"))->Visible =
        !empty && VideoQuery->FieldByName(QStringLiteral("ShowSpeed"))->AsBoolean();
}

void TVDM::tblComCreatorAfterScroll()
{
    if (CreatorInserting || !CompaniesPageActive || !CompanyFilms)
        return;
    const qint64 id = tblComCreator->IsEmpty() ? -1 : tblComCreator->FieldValue(QStringLiteral("ID")).toLongLong();
    CompanyFilms->Filter = QStringLiteral("companyID = %1").arg(id);
    CompanyFilms->Filtered = true;
    if (OnCompanyFilmsCount)
        OnCompanyFilmsCount(CompanyFilms->RecordCount());
}

} // namespace reel
