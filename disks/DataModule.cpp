#include "disks/DataModule.h"

#include "disks/DiskLogic.h"
#include "disks/UMyVar.h"
#include "kit/Language.h"
#include "platform/core/PluginContract.h"
#include "platform/core/UiService.h"

#include <QProgressBar>
#include <QSqlQuery>

namespace drive {

using namespace platform::db;

TDDM::TDDM(QProgressBar *progress, QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DDM"));
    build();
    dmCreate(progress);
}

TDDM::~TDDM()
{
    // The set's pending changes are applied when its query closes.
    try {
        if (qChildDisk && qChildDisk->Active())
            qChildDisk->Close();
    } catch (...) {
    }
    m_cascade = kit::TCascade(); // an unfinished cascade rolls back while the session is there
    m_parking.reset();
    for (int i = int(m_components.size()) - 1; i >= 0; --i)
        if (auto *ds = qobject_cast<TDataSet *>(m_components[i]))
            delete ds;
    if (Main_Sess)
        Main_Sess->Close();
    delete Main_Sess;
}

TTable *TDDM::table(const QString &name, const QString &tableName)
{
    auto *t = new TTable(Main_Sess, this);
    t->setObjectName(name);
    t->TableName = tableName;
    m_components << t;
    return t;
}

TDataSource *TDDM::source(const QString &name, TDataSet *ds)
{
    auto *s = new TDataSource(this);
    s->setObjectName(name);
    if (ds)
        s->SetDataSet(ds);
    m_components << s;
    return s;
}

TField *TDDM::field(TDataSet *ds, const QString &name, TFieldType type, int size, bool visible, int width,
                    const QString &label)
{
    TField *f = ds->AddField(name, type, size);
    f->Visible = visible;
    if (width > 0)
        f->DisplayWidth = width;
    if (!label.isEmpty())
        f->DisplayLabel = label;
    return f;
}

void TDDM::build()
{
    Main_Sess = new TSession(nullptr);
    Main_Sess->setObjectName(QStringLiteral("Main_Sess"));
    Main_Sess->SessionName = QStringLiteral("Main_Sess");
    m_components << Main_Sess;

    MainQuery = new TQuery(Main_Sess, this);
    MainQuery->setObjectName(QStringLiteral("MainQuery"));
    MainQuery->SQL.Assign(MainQueryLines());
    m_components << MainQuery;
    {
        auto f = [&](const char *n, TFieldType t, int size, bool vis, int width, const char *label) {
            field(MainQuery, QLatin1String(n), t, size, vis, width, label ? QString::fromUtf8(label) : QString());
        };
        f("F_DISKNUM", ftString, 10, true, 0, "Номер");
        f("F_DISKNAME", ftString, 100, true, 50, "Название");
        f("NAME", ftString, 15, true, 0, "Состояние");
        f("Category", ftString, 30, true, 0, "Категория");
        f("F_DATERETURN", ftDate, 0, false, 0, nullptr);
        f("F_DISKTYPE", ftInteger, 0, false, 0, nullptr);
        f("LINECOLOR", ftInteger, 0, false, 0, nullptr);
        f("F_DISKID", ftInteger, 0, false, 0, nullptr);
        f("F_STATEID", ftInteger, 0, false, 0, nullptr);
        f("F_PLACEID", ftInteger, 0, false, 0, nullptr);
        f("F_DISKSERIE", ftString, 10, false, 0, nullptr);
        f("F_LABEL", ftString, 32, false, 0, nullptr);
        f("F_DISKSIZE", ftLargeint, 0, false, 0, nullptr);
        f("F_DISKFREE", ftLargeint, 0, false, 0, nullptr);
        f("F_DISKLETTER", ftString, 1, false, 0, nullptr);
        f("F_FOLDERS", ftInteger, 0, false, 0, nullptr);
        f("F_FILES", ftInteger, 0, false, 0, nullptr);
        f("F_CATEGORYID", ftInteger, 0, false, 0, nullptr);
        f("F_DISKCOUNT", ftInteger, 0, false, 0, nullptr);
    }
    dsMain = source(QStringLiteral("dsMain"), MainQuery);

    tblCategory = table(QStringLiteral("tblCategory"), QStringLiteral("T_CATEGORY.DB"));
    dsCategory = source(QStringLiteral("dsCategory"), tblCategory);

    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("DDM"));
    Language->setSeparator(QStringLiteral(","));
    m_components << Language;

    TMPQuery = new TQuery(Main_Sess, this);
    TMPQuery->setObjectName(QStringLiteral("TMPQuery"));
    m_components << TMPQuery;

    tblStates = table(QStringLiteral("tblStates"), QStringLiteral("STATES.DB"));
    tblStates->IndexName = QStringLiteral("Name");
    field(tblStates, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblStates, QStringLiteral("NAME"), ftString, 15, true, 30, QStringLiteral("Состояние"));
    field(tblStates, QStringLiteral("LineColor"), ftInteger, 0, true, 0, QStringLiteral("Цвет"));
    dsStates = source(QStringLiteral("dsStates"), tblStates);

    tblPlace = table(QStringLiteral("tblPlace"), QStringLiteral("T_PLACE.DB"));
    field(tblPlace, QStringLiteral("F_PLACEID"), ftAutoInc, 0, false);
    field(tblPlace, QStringLiteral("F_PLACENAME"), ftString, 30, true, 0, QStringLiteral("Местоположение"));
    dsPlace = source(QStringLiteral("dsPlace"), tblPlace);

    tblParams = table(QStringLiteral("tblParams"), QStringLiteral("PARAMETERS.DB"));
    field(tblParams, QStringLiteral("ID"), ftAutoInc, 0, false);
    field(tblParams, QStringLiteral("Name"), ftString, 15, true, 0, QStringLiteral("Параметр"));
    dsParams = source(QStringLiteral("dsParams"), tblParams);
    // A parameter takes its offered values and the disks' values of it along.
    tblParams->BeforeDelete = [this](TDataSet &ds) {
        m_cascade.Run(*Main_Sess,
                      {QStringLiteral("Delete From PARAMSVALUE Where TypeID = ?"),
                       QStringLiteral("Delete From CROSSPARAM Where TypeID = ?")},
                      ds.FieldValue(QStringLiteral("ID")));
    };
    tblParams->AfterDelete = [this](TDataSet &) { m_cascade.Commit(); };
    dsParamValue = source(QStringLiteral("dsParamValue"), nullptr);
    dsCrParams = source(QStringLiteral("dsCrParams"), nullptr);

    tblParamValue = table(QStringLiteral("tblParamValue"), QStringLiteral("PARAMSVALUE.DB"));
    tblParamValue->IndexFieldNames = QStringLiteral("TypeID");
    tblParamValue->SetMasterSource(dsParams);
    tblParamValue->MasterFields = QStringLiteral("ID");
    field(tblParamValue, QStringLiteral("ParamID"), ftAutoInc, 0, false);
    field(tblParamValue, QStringLiteral("TypeID"), ftInteger, 0, false);
    field(tblParamValue, QStringLiteral("ParamValue"), ftString, 15, true, 0, QStringLiteral("Значение"));
    dsParamValue->SetDataSet(tblParamValue);

    dsDisk = source(QStringLiteral("dsDisk"), nullptr);
    tblCrParams = table(QStringLiteral("tblCrParams"), QStringLiteral("CROSSPARAM.DB"));
    tblCrParams->IndexFieldNames = QStringLiteral("DiskID");
    tblCrParams->SetMasterSource(dsDisk);
    tblCrParams->MasterFields = QStringLiteral("F_DISKID");
    tblCrParams->AddLookupField(QStringLiteral("ParName"), ftString, 15, QStringLiteral("TypeID"), tblParams,
                                QStringLiteral("ID"), QStringLiteral("Name"))
        ->DisplayLabel = QStringLiteral("Параметр");
    field(tblCrParams, QStringLiteral("ParamValue"), ftString, 15, true, 0, QStringLiteral("Значение"));
    field(tblCrParams, QStringLiteral("TypeID"), ftInteger, 0, false);
    field(tblCrParams, QStringLiteral("DiskID"), ftInteger, 0, false);
    dsCrParams->SetDataSet(tblCrParams);

    tblDisk = table(QStringLiteral("tblDisk"), QStringLiteral("T_DISKS.DB"));
    tblDisk->IndexFieldNames = QStringLiteral("F_DISKID");
    tblDisk->SetMasterSource(dsMain);
    tblDisk->MasterFields = QStringLiteral("F_DISKID");
    dsDisk->SetDataSet(tblDisk);

    qChildDisk = new TQuery(Main_Sess, this);
    qChildDisk->setObjectName(QStringLiteral("qChildDisk"));
    qChildDisk->SQL.Assign({QStringLiteral("Select * from T_DISKS"),
                            QStringLiteral("where F_MAINDISKID = :F_DISKID or F_DISKID = :F_DISKID"),
                            QStringLiteral("order by F_DISKNOM")});
    qChildDisk->SetDataSource(dsDisk);
    updDisk = new platform::db::TUpdateSQL(this);
    updDisk->setObjectName(QStringLiteral("updDisk"));
    QStringList set;
    for (const char *n : {"F_STATEID", "F_PLACEID", "F_DISKSERIE", "F_LABEL", "F_DISKNUM", "F_DISKNAME", "F_DISKSIZE",
                          "F_DISKFREE", "F_DISKLETTER", "F_FOLDERS", "F_FILES", "F_DISKTYPE", "F_DATERETURN",
                          "F_CATEGORYID", "F_DISKCOUNT", "F_DISKNOM", "F_MAINDISKID", "F_DISKFS"})
        set << QStringLiteral("%1 = :%1").arg(QLatin1String(n));
    updDisk->ModifySQL.Assign({QStringLiteral("update T_DISKS set ") + set.join(QStringLiteral(", ")),
                               QStringLiteral("where F_DISKID = :OLD_F_DISKID")});
    updDisk->InsertSQL.Assign(
        {QStringLiteral("insert into T_DISKS (F_MAINDISKID, F_DISKNOM) values (:F_MAINDISKID, :F_DISKNOM)")});
    updDisk->DeleteSQL.Assign({QStringLiteral("delete from T_DISKS where F_DISKID = :OLD_F_DISKID")});
    qChildDisk->CachedUpdates = true;
    qChildDisk->UpdateObject = updDisk;
    qChildDisk->BeforeClose = [](TDataSet &ds) {
        auto &q = static_cast<TQuery &>(ds);
        if (q.UpdatesPending()) {
            q.ApplyUpdates();
            q.CommitUpdates();
        }
    };
    m_components << qChildDisk;
    dsChildDisk = source(QStringLiteral("dsChildDisk"), qChildDisk);

    tblDiskStru = table(QStringLiteral("tblDiskStru"), QStringLiteral("T_STRUCTURE.DB"));
    tblDiskStru->IndexFieldNames = QStringLiteral("F_DISKID");
    tblDiskStru->SetMasterSource(dsChildDisk);
    tblDiskStru->MasterFields = QStringLiteral("F_DISKID");
    dsDiskStru = source(QStringLiteral("dsDiskStru"), tblDiskStru);

    tblImage = table(QStringLiteral("tblImage"), QStringLiteral("T_IMAGE.DB"));
    tblImage->IndexFieldNames = QStringLiteral("F_DISKID");
    tblImage->SetMasterSource(dsDisk);
    tblImage->MasterFields = QStringLiteral("F_DISKID");
    dsImage = source(QStringLiteral("dsImage"), tblImage);
}

void TDDM::dmCreate(QProgressBar *progress)
{
    try {
        LoadSettings();
        Language->setLanguageFile(LanguageFile());
        Language->Translate();
        Main_Sess->OpenAlias(QLatin1String(kDiskAlias));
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

void TDDM::RunScratch(const QString &sql, const QVariantList &params) { kit::RunScratch(*TMPQuery, sql, params); }

void TDDM::ReopenMain(const std::function<void()> &change)
{
    const QVariant id =
        MainQuery->Active() && !MainQuery->IsEmpty() ? MainQuery->FieldValue(QStringLiteral("F_DISKID")) : QVariant();
    if (!m_parking)
        m_parking = std::make_unique<kit::TListParking>(Main_Sess, this, QStringLiteral("F_DISKID"));
    m_parking->Run(*dsMain, *MainQuery, [&] {
        MainQuery->Close();
        if (change)
            change();
        MainQuery->Open();
    });
    if (!id.isNull() && !MainQuery->IsEmpty())
        MainQuery->Locate(QStringLiteral("F_DISKID"), id);
}

void TDDM::ReopenChildren()
{
    qChildDisk->Close();
    qChildDisk->Open();
}

void TDDM::DeleteDiskSet(qint64 mainDiskId)
{
    if (qChildDisk->Active())
        qChildDisk->CancelUpdates();
    drive::DeleteDiskSet(*Main_Sess, mainDiskId);
}

void TDDM::DeleteCategory(qint64 id)
{
    QList<TCategoryRow> rows;
    {
        QSqlQuery q(Main_Sess->database());
        q.exec(QStringLiteral("Select F_CATEGORYID, F_PARENTCATID From T_CATEGORY Order By F_CATEGORYID"));
        while (q.next())
            rows << TCategoryRow{q.value(0).toLongLong(), q.value(1).toLongLong()};
    }
    const QList<qint64> ids = CategoryWithDescendants(rows, id);
    TTransaction t(*Main_Sess);
    for (qint64 c : ids) {
        Main_Sess->ExecSQL(QStringLiteral("Update T_DISKS Set F_CATEGORYID = Null Where F_CATEGORYID = ?"), {c});
        Main_Sess->ExecSQL(QStringLiteral("Delete From T_CATEGORY Where F_CATEGORYID = ?"), {c});
    }
    t.Commit();
}

bool TDDM::DeleteParam() { return m_cascade.Delete(*tblParams); }

QString TDDM::Msg(const QString &id) const { return Language->GetMessageText(id); }

} // namespace drive
