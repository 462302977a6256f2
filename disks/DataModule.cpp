/*
 * Creates every dataset of the disk catalogue in one component list and opens them on the
 * catalogue alias. The master chain runs from MainQuery (the list) to tblDisk (the current row) to
 * qChildDisk (the set's members, with cached updates written through updDisk) to tblDiskStru.
 * tblCrParams and tblImage follow tblDisk, and tblParamValue follows tblParams. Construction
 * builds the components first, then loads the settings, translates and opens; the member datasets
 * wait for OpenMemberData.
 */
#include "disks/DataModule.h"

#include "disks/DiskLogic.h"
#include "disks/UMyVar.h"
#include "kit/editors/DetailEdit.h"
#include "kit/controls/Language.h"
#include "platform/core/UiService.h"

#include <QApplication>
#include <QProgressBar>
#include <QStyle>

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
        // This runs before CloseDataModule, which is given the session. An exception from the
        // write is swallowed, because throwing out of a destructor would terminate.
        if (qChildDisk && qChildDisk->Active())
            qChildDisk->Close();
    } catch (...) {
    }
    kit::CloseDataModule(m_cascade, m_components, Main_Sess);
}

void TDDM::build()
{
    // The session has no Qt parent; it is registered in the component list and handed to
    // CloseDataModule on destruction.
    Main_Sess = new TSession(nullptr);
    Main_Sess->setObjectName(QStringLiteral("Main_Sess"));
    Main_Sess->SessionName = QStringLiteral("Main_Sess");
    m_components.SetSession(Main_Sess);
    m_components.add(Main_Sess);

    MainQuery = m_components.query(QStringLiteral("MainQuery"));
    // Only the statement's first lines are assigned here; dmCreate later calls SetListStatementNow
    // before the sources open.
    MainQuery->SQL.Assign(DiskListStatement().FirstLines());
    {
        // Visible fields become the list's captioned columns; hidden ones still carry colour, ids
        // and volume data. A null label becomes an empty string.
        auto f = [&](const char *n, TFieldType t, int size, bool vis, int width, const char *label) {
            kit::AddDisplayField(MainQuery, QLatin1String(n), t, size, vis, width, label ? QString::fromUtf8(label) : QString());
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
    dsMain = m_components.source(QStringLiteral("dsMain"), MainQuery);

    tblCategory = m_components.table(QStringLiteral("tblCategory"), QStringLiteral("T_CATEGORY.DB"));
    dsCategory = m_components.source(QStringLiteral("dsCategory"), tblCategory);

    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("DDM"));
    Language->setSeparator(QStringLiteral(","));
    m_components.add(Language);

    TMPQuery = m_components.query(QStringLiteral("TMPQuery"));

    tblStates = m_components.table(QStringLiteral("tblStates"), QStringLiteral("STATES.DB"));
    tblStates->IndexName = QStringLiteral("Name");
    kit::AddDisplayField(tblStates, QStringLiteral("ID"), ftAutoInc, 0, false);
    kit::AddDisplayField(tblStates, QStringLiteral("NAME"), ftString, 15, true, 30, QStringLiteral("Состояние"));
    kit::AddDisplayField(tblStates, QStringLiteral("LineColor"), ftInteger, 0, true, 0, QStringLiteral("Цвет"));
    dsStates = m_components.source(QStringLiteral("dsStates"), tblStates);

    tblPlace = m_components.table(QStringLiteral("tblPlace"), QStringLiteral("T_PLACE.DB"));
    kit::AddDisplayField(tblPlace, QStringLiteral("F_PLACEID"), ftAutoInc, 0, false);
    kit::AddDisplayField(tblPlace, QStringLiteral("F_PLACENAME"), ftString, 30, true, 0, QStringLiteral("Местоположение"));
    dsPlace = m_components.source(QStringLiteral("dsPlace"), tblPlace);

    tblParams = m_components.table(QStringLiteral("tblParams"), QStringLiteral("PARAMETERS.DB"));
    kit::AddDisplayField(tblParams, QStringLiteral("ID"), ftAutoInc, 0, false);
    kit::AddDisplayField(tblParams, QStringLiteral("Name"), ftString, 15, true, 0, QStringLiteral("Параметр"));
    dsParams = m_components.source(QStringLiteral("dsParams"), tblParams);
    // A parameter takes its offered values and the disks' values of it along.
    tblParams->BeforeDelete = [this](TDataSet &ds) {
        // Runs while the parameter row is still current, so both statements get its ID;
        // AfterDelete commits once the row itself is gone.
        m_cascade.Run(*Main_Sess,
                      {QStringLiteral("Delete From PARAMSVALUE Where TypeID = ?"),
                       QStringLiteral("Delete From CROSSPARAM Where TypeID = ?")},
                      ds.FieldValue(QStringLiteral("ID")));
    };
    tblParams->AfterDelete = [this](TDataSet &) { m_cascade.Commit(); };
    // These sources are created without a dataset and are bound to their tables once those tables
    // are built below.
    dsParamValue = m_components.source(QStringLiteral("dsParamValue"), nullptr);
    dsCrParams = m_components.source(QStringLiteral("dsCrParams"), nullptr);

    tblParamValue = m_components.table(QStringLiteral("tblParamValue"), QStringLiteral("PARAMSVALUE.DB"));
    tblParamValue->IndexFieldNames = QStringLiteral("TypeID");
    tblParamValue->SetMasterSource(dsParams);
    tblParamValue->MasterFields = QStringLiteral("ID");
    kit::AddDisplayField(tblParamValue, QStringLiteral("ParamID"), ftAutoInc, 0, false);
    kit::AddDisplayField(tblParamValue, QStringLiteral("TypeID"), ftInteger, 0, false);
    kit::AddDisplayField(tblParamValue, QStringLiteral("ParamValue"), ftString, 15, true, 0, QStringLiteral("Значение"));
    dsParamValue->SetDataSet(tblParamValue);

    // Made before tblDisk because tblCrParams needs it as its master; it is bound to tblDisk
    // further down.
    dsDisk = m_components.source(QStringLiteral("dsDisk"), nullptr);
    tblCrParams = m_components.table(QStringLiteral("tblCrParams"), QStringLiteral("CROSSPARAM.DB"));
    tblCrParams->IndexFieldNames = QStringLiteral("DiskID");
    tblCrParams->SetMasterSource(dsDisk);
    tblCrParams->MasterFields = QStringLiteral("F_DISKID");
    // ParName shows the Name of the tblParams row whose ID equals this row's TypeID.
    tblCrParams->AddLookupField(QStringLiteral("ParName"), ftString, 15, QStringLiteral("TypeID"), tblParams,
                                QStringLiteral("ID"), QStringLiteral("Name"))
        ->DisplayLabel = QStringLiteral("Параметр");
    kit::AddDisplayField(tblCrParams, QStringLiteral("ParamValue"), ftString, 15, true, 0, QStringLiteral("Значение"));
    kit::AddDisplayField(tblCrParams, QStringLiteral("TypeID"), ftInteger, 0, false);
    kit::AddDisplayField(tblCrParams, QStringLiteral("DiskID"), ftInteger, 0, false);
    kit::RefuseValueWithoutParameter(tblCrParams, [this](const QString &id) { return Language ? Msg(id) : QString(); });
    dsCrParams->SetDataSet(tblCrParams);

    tblDisk = m_components.table(QStringLiteral("tblDisk"), QStringLiteral("T_DISKS.DB"));
    tblDisk->IndexFieldNames = QStringLiteral("F_DISKID");
    // tblDisk follows the list: it holds the disk row whose F_DISKID matches the list's current
    // row.
    tblDisk->SetMasterSource(dsMain);
    tblDisk->MasterFields = QStringLiteral("F_DISKID");
    dsDisk->SetDataSet(tblDisk);

    qChildDisk = m_components.query(QStringLiteral("qChildDisk"));
    // Both parameters take the current disk's F_DISKID from dsDisk, so the query yields the main
    // disk and every disk whose F_MAINDISKID points to it, in F_DISKNOM order.
    qChildDisk->SQL.Assign({QStringLiteral("Select * from T_DISKS"),
                            QStringLiteral("where F_MAINDISKID = :F_DISKID or F_DISKID = :F_DISKID"),
                            QStringLiteral("order by F_DISKNOM")});
    qChildDisk->SetDataSource(dsDisk);
    updDisk = new platform::db::TUpdateSQL(this);
    updDisk->setObjectName(QStringLiteral("updDisk"));
    QStringList set;
    // Each column becomes "name = :name", for example F_LABEL = :F_LABEL; the row is found by its
    // old F_DISKID.
    for (const char *n : {"F_STATEID", "F_PLACEID", "F_DISKSERIE", "F_LABEL", "F_DISKNUM", "F_DISKNAME", "F_DISKSIZE",
                          "F_DISKFREE", "F_DISKLETTER", "F_FOLDERS", "F_FILES", "F_DISKTYPE", "F_DATERETURN",
                          "F_CATEGORYID", "F_DISKCOUNT", "F_DISKNOM", "F_MAINDISKID", "F_DISKFS"})
        set << QStringLiteral("%1 = :%1").arg(QLatin1String(n));
    updDisk->ModifySQL.Assign({QStringLiteral("update T_DISKS set ") + set.join(QStringLiteral(", ")),
                               QStringLiteral("where F_DISKID = :OLD_F_DISKID")});
    updDisk->InsertSQL.Assign(
        {QStringLiteral("insert into T_DISKS (F_MAINDISKID, F_DISKNOM) values (:F_MAINDISKID, :F_DISKNOM)")});
    updDisk->DeleteSQL.Assign({QStringLiteral("delete from T_DISKS where F_DISKID = :OLD_F_DISKID")});
    // Member edits stay cached in the query until BeforeClose applies and commits them, so
    // ReopenChildren and the destructor both save them.
    qChildDisk->CachedUpdates = true;
    qChildDisk->UpdateObject = updDisk;
    qChildDisk->BeforeClose = [](TDataSet &ds) {
        auto &q = static_cast<TQuery &>(ds);
        if (q.UpdatesPending()) {
            q.ApplyUpdates();
            q.CommitUpdates();
        }
    };
    dsChildDisk = m_components.source(QStringLiteral("dsChildDisk"), qChildDisk);

    tblDiskStru = m_components.table(QStringLiteral("tblDiskStru"), QStringLiteral("T_STRUCTURE.DB"));
    tblDiskStru->IndexFieldNames = QStringLiteral("F_DISKID");
    // The trees follow the member the set query stands on, not only the main disk.
    tblDiskStru->SetMasterSource(dsChildDisk);
    tblDiskStru->MasterFields = QStringLiteral("F_DISKID");
    dsDiskStru = m_components.source(QStringLiteral("dsDiskStru"), tblDiskStru);

    tblImage = m_components.table(QStringLiteral("tblImage"), QStringLiteral("T_IMAGE.DB"));
    tblImage->IndexFieldNames = QStringLiteral("F_DISKID");
    tblImage->SetMasterSource(dsDisk);
    tblImage->MasterFields = QStringLiteral("F_DISKID");
    dsImage = m_components.source(QStringLiteral("dsImage"), tblImage);
    // Only the disk editor shows a set's members, parameters, trees and pictures: they are read
    // from its first opening on (OpenMemberData), never for the list alone.
    for (TDataSet *ds : memberData())
        m_components.OpenLater(ds);
}

void TDDM::dmCreate(QProgressBar *progress)
{
    try {
        LoadSettings();
        Language->setLanguageFile(LanguageFile());
        Language->Translate();
        // The lambda opens the alias in the session, sets the list statement and opens the sources
        // with the progress bar; m_opened keeps OpenCatalogue's result.
        m_opened = kit::OpenCatalogue(*Language, QLatin1String(kDiskAlias), [&] {
            Main_Sess->OpenAlias(QLatin1String(kDiskAlias));
            kit::SetListStatementNow(*this);
            m_components.OpenDataSources(progress);
        });
        // Loaded after the list has started: its rest is read meanwhile.
        if (auto *style = QApplication::style(); m_opened && style)
            for (QStyle::StandardPixmap p :
                 {QStyle::SP_DirIcon, QStyle::SP_DriveHDIcon, QStyle::SP_DriveCDIcon, QStyle::SP_DriveDVDIcon,
                  QStyle::SP_DriveFDIcon, QStyle::SP_DriveNetIcon, QStyle::SP_ComputerIcon, QStyle::SP_FileIcon,
                  QStyle::SP_MediaVolume, QStyle::SP_DesktopIcon, QStyle::SP_TrashIcon, QStyle::SP_DirHomeIcon})
                ImageList1 << style->standardIcon(p);
    } catch (const std::exception &e) {
        // m_opened stays false when the throw comes before or inside OpenCatalogue; the module
        // remains constructed either way.
        platform::ui().error(nullptr, QString::fromUtf8(e.what()));
    }
}

// tblDiskStru follows qChildDisk, so it comes after it; tblCrParams and tblImage follow tblDisk,
// which is not in this list.
std::vector<TDataSet *> TDDM::memberData() const { return {tblCrParams, qChildDisk, tblDiskStru, tblImage}; }

void TDDM::OpenMemberData()
{
    // Datasets already open are left alone, so repeated calls cost nothing after the first.
    for (TDataSet *ds : memberData()) // masters before their details
        if (!ds->Active())
            ds->Open();
}

void TDDM::RunScratch(const QString &sql, const QVariantList &params) { kit::RunScratch(*TMPQuery, sql, params); }

void TDDM::ReopenChildren(const QVariant &stayOn)
{
    // Closing first makes BeforeClose write the pending member changes; the reopened query reads
    // them back.
    qChildDisk->Close();
    qChildDisk->Open();
    if (!stayOn.isNull())
        qChildDisk->Locate(QStringLiteral("F_DISKID"), stayOn);
}

QVariant TDDM::CurrentMember() const
{
    // Null when the query is closed or has no rows, so callers can test isNull before using the
    // id.
    return qChildDisk->Active() && !qChildDisk->IsEmpty() ? qChildDisk->FieldValue(QStringLiteral("F_DISKID"))
                                                          : QVariant();
}

void TDDM::DeleteDiskSet(qint64 mainDiskId)
{
    // Pending member edits are dropped first, so a later close does not write rows of the set
    // being deleted.
    if (qChildDisk->Active())
        qChildDisk->CancelUpdates();
    drive::DeleteDiskSet(*Main_Sess, mainDiskId);
}

QList<qint64> TDDM::categoryWithDescendants(qint64 id)
{
    // Every category is read once as an (id, parent) pair, and the tree is walked in memory.
    QList<TCategoryRow> rows;
    for (const QVariantList &row :
         Main_Sess->SelectRows(QStringLiteral("Select F_CATEGORYID, F_PARENTCATID From T_CATEGORY Order By F_CATEGORYID")))
        rows << TCategoryRow{row.value(0).toLongLong(), row.value(1).toLongLong()};
    return CategoryWithDescendants(rows, id);
}

void TDDM::DeleteCategory(qint64 id)
{
    const QList<qint64> ids = categoryWithDescendants(id);
    // Each category first loses its disks and then goes; Commit is reached only after the whole
    // subtree is handled.
    TTransaction t(*Main_Sess);
    for (qint64 c : ids) {
        Main_Sess->ExecSQL(QStringLiteral("Update T_DISKS Set F_CATEGORYID = Null Where F_CATEGORYID = ?"), {c});
        Main_Sess->ExecSQL(QStringLiteral("Delete From T_CATEGORY Where F_CATEGORYID = ?"), {c});
    }
    t.Commit();
}

int TDDM::DisksInCategory(qint64 id)
{
    int n = 0;
    // One count per category: a category whose two sub-categories hold 1 and 0 disks, and which
    // holds 3 itself, gives 4.
    for (qint64 c : categoryWithDescendants(id))
        n += Main_Sess->SelectValue(QStringLiteral("Select Count(*) From T_DISKS Where F_CATEGORYID = ?"), {c}).toInt();
    return n;
}

// Deletes through the cascade helper on tblParams, whose BeforeDelete and AfterDelete hooks above
// remove the child rows and commit.
bool TDDM::DeleteParam() { return m_cascade.Delete(*tblParams); }

QString TDDM::Msg(const QString &id) const { return Language->GetMessageText(id); }

} // namespace drive
