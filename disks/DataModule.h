#pragma once
// The disk catalogue's data module: every table and query of the catalogue on its alias, the
// set-member query with its cached updates, and the scratch query.
#include "catalogs/Catalogues.h"
#include "kit/catalogue/CatalogueData.h"
#include "kit/catalogue/ComponentList.h"
#include "kit/catalogue/RowsGone.h"
#include "platform/db/Db.h"

#include <QIcon>
#include <QList>
#include <QObject>

#include <memory>
#include <vector>

class QProgressBar;

namespace kit {
class TLanguage;
}

namespace drive {

class TDataForm;
class TfrmEditDisk;

inline constexpr const char *kDiskAlias = catalogs::catalogueInfo(catalogs::kDisks).alias;

class TDDM : public QObject {
    Q_OBJECT
public:
    using TTable = platform::db::TTable;
    using TQuery = platform::db::TQuery;
    using TDataSource = platform::db::TDataSource;

    // Builds the components, reads the settings, translates the module and opens the datasets
    // with the progress bar. An error is shown through the UI service and stops the opening.
    explicit TDDM(QProgressBar *progress, QObject *parent = nullptr);
    ~TDDM() override;

    platform::db::TSession *Main_Sess = nullptr;
    TQuery *MainQuery = nullptr;
    TDataSource *dsMain = nullptr;
    TTable *tblCategory = nullptr;
    TDataSource *dsCategory = nullptr;
    kit::TLanguage *Language = nullptr;
    TQuery *TMPQuery = nullptr;
    TTable *tblStates = nullptr;
    TDataSource *dsStates = nullptr;
    TTable *tblPlace = nullptr;
    TDataSource *dsPlace = nullptr;
    TTable *tblParams = nullptr;
    TDataSource *dsParams = nullptr, *dsParamValue = nullptr, *dsCrParams = nullptr;
    TTable *tblParamValue = nullptr;
    TTable *tblCrParams = nullptr;
    TDataSource *dsDisk = nullptr;
    TTable *tblDisk = nullptr;
    TQuery *qChildDisk = nullptr;
    TDataSource *dsChildDisk = nullptr;
    platform::db::TUpdateSQL *updDisk = nullptr;
    TTable *tblDiskStru = nullptr;
    TDataSource *dsDiskStru = nullptr;
    TTable *tblImage = nullptr;
    TDataSource *dsImage = nullptr;
    // The category trees' images, by F_CATIMAGEID.
    QList<QIcon> ImageList1;

    // The open disk editor (set by the main window while it is open).
    TfrmEditDisk *EditForm = nullptr;
    TDataForm *MainWindow = nullptr;
    // Set while the editor's parameter grid has the focus.
    bool ParamGridActive = false;

    const QList<QObject *> &Components() const { return m_components.items(); }
    bool Opened() const { return m_opened; }

    // Scratch query: close, clear, one statement, run.
    void RunScratch(const QString &sql, const QVariantList &params = {});
    // The set query closed (its changes applied) and opened again, standing on the member with
    // the id stayOn when given and still there.
    // The datasets only the disk editor shows, opened when it first needs them.
    void OpenMemberData();
    void ReopenChildren(const QVariant &stayOn = {});
    // The id of the member the set query stands on; null when it has none.
    QVariant CurrentMember() const;
    // Removes a disk set with everything that belongs to it, in one transaction.
    void DeleteDiskSet(qint64 mainDiskId);
    // Removes a category with every sub-category below it (their disks lose the category), in
    // one transaction.
    void DeleteCategory(qint64 id);
    // The disk sets filed under a category or any category below it.
    int DisksInCategory(qint64 id);
    // Removes the current parameter with its offered values and the disks' values of it, in one
    // transaction; false when the delete was abandoned.
    bool DeleteParam();

    QString Msg(const QString &id) const;

    // Said by the reference lists after each delete: the list and open editors look again.
    kit::TDeleteNotice RowsDeleted;

private:
    void build();
    void dmCreate(QProgressBar *progress);
    std::vector<platform::db::TDataSet *> memberData() const;
    QList<qint64> categoryWithDescendants(qint64 id);
    // Fields are not counted: the opening progress runs over datasets and sources only.
    kit::TComponentList m_components{this, nullptr};
    kit::TCascade m_cascade;
    bool m_opened = false;
};

} // namespace drive
