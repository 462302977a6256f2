#pragma once
// The disk editor: the card of one disk set with its own fields, its members with their volume
// data and stored folder trees, the extra parameters and the pictures.
#include "disks/UMyType.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace kit {
class TLanguage;
}
namespace platform::db {
class TDataSource;
}
namespace platform::widgets {
class TDBEdit;
class TDBGrid;
class TDBJPEGImage;
class TDBLookupComboBox;
class TDBNavigator;
class TDBSpinEdit;
class TDBText;
} // namespace platform::widgets

namespace drive {

class TfrmEditDisk : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditDisk(QWidget *owner = nullptr);
    ~TfrmEditDisk() override;

    kit::TLanguage *Language = nullptr;
    QLabel *lblNum = nullptr, *lblName = nullptr, *lblCount = nullptr, *lblState = nullptr, *lblCategory = nullptr,
           *lblPlace = nullptr;
    platform::widgets::TDBEdit *edNum = nullptr, *edName = nullptr;
    platform::widgets::TDBSpinEdit *edCount = nullptr;
    platform::widgets::TDBLookupComboBox *cbState = nullptr, *cbCategory = nullptr, *cbPlace = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *tsDisk = nullptr, *tsExtra = nullptr;
    QLabel *lblSerie = nullptr, *lblLabel = nullptr, *lblSize = nullptr, *lblFree = nullptr, *lblNom = nullptr,
           *lblOf = nullptr, *lblType = nullptr, *lblFS = nullptr, *lblTree = nullptr, *lblParams = nullptr,
           *lblPictures = nullptr;
    platform::widgets::TDBText *txSerie = nullptr, *txLabel = nullptr, *txSize = nullptr, *txFree = nullptr,
                               *txFS = nullptr, *txOf = nullptr;
    platform::widgets::TDBEdit *edNom = nullptr;
    QComboBox *cbType = nullptr;
    QToolButton *btnPrev = nullptr, *btnNext = nullptr, *btnNew = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    platform::widgets::TDBGrid *gParams = nullptr;
    platform::widgets::TDBJPEGImage *DBImage = nullptr;
    platform::widgets::TDBNavigator *navImage = nullptr;
    QPushButton *cmdChoose = nullptr;
    QPushButton *cmdSpr = nullptr, *cmdNote = nullptr, *cmdScan = nullptr, *cmdPrint = nullptr, *cmdClose = nullptr;

    TFileUnit Root;
    QStringList ParamIds;
    QList<QStringList> ParamValues;

    // Reloads the current member's stored tree into the tree view.
    void LoadStructure();
    // One tree item per child of the unit, folders first, names in byte order.
    void AddChildNodes(QTreeWidgetItem *item, const TFileUnit &unit);
    // Folders before files; otherwise the names' byte order.
    static bool CompareNodes(const TFileUnit *a, const TFileUnit *b);
    // The member buttons from the set's number of disks and the members there are.
    void SetMemberButtons();
    void ShowMember();

    void btnPrevClick();
    void btnNextClick();
    void btnNewClick();
    void cmdScanClick();
    void cmdSprClick();
    void cmdNoteClick();
    void cmdChooseClick();
    void cbStateChange();
    // The value column offers the values of the row's parameter.
    void FillParamPickList();

    QString Msg(const QString &id) const;

protected:
    void done(int r) override;

private:
    // A node's text in the tree: its name shown whole, marked when its scan was stopped.
    QString shownName(const TFileUnit &unit) const;
    platform::widgets::TDBText *memberText(QWidget *page, const QString &name, const QString &field);
    platform::widgets::TDBLookupComboBox *listCombo(const QString &name, platform::db::TDataSource *list,
                                                    const QString &key, const QString &text, const QString &field);
    void buildSetFields(QVBoxLayout *main);
    void buildDiskPage();
    void buildExtraPage();
    void buildButtons(QHBoxLayout *outer);
    void connectHandlers();
    void postDisk();
    void applyMembers();
    bool m_closing = false;
    QString m_caption; // the window's own caption, for a disk without a name
};

} // namespace drive
