#pragma once
// The disk catalogue's main window: the main disk of every set, filtered by the category tree,
// with sorting, column layout and row colours, and the actions on disk sets.
#include "kit/grid/GridLayout.h"

#include <QList>
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace kit {
class TLanguage;
class TListLayout;
} // namespace kit
namespace platform::widgets {
class TDBGrid;
class TDBRichView;
} // namespace platform::widgets
namespace trees {
class TDBTreeView;
}

namespace drive {

class TDataForm : public QWidget {
    Q_OBJECT
public:
    explicit TDataForm(QWidget *parent = nullptr);
    ~TDataForm() override;

    kit::TLanguage *Language = nullptr;
    trees::TDBTreeView *DBTreeView1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    platform::widgets::TDBGrid *gDiskList = nullptr;
    QLabel *lblCountText = nullptr, *lblCount = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *tsInfo = nullptr, *tsDescr = nullptr;
    platform::widgets::TDBRichView *DBNote = nullptr;
    QPushButton *cmdEdit = nullptr, *cmdNew = nullptr, *cmdState = nullptr, *cmdDel = nullptr, *cmdSetup = nullptr,
                *cmdPrint = nullptr, *cmdFind = nullptr, *cmdExit = nullptr;
    QAction *acEdit = nullptr, *acNew = nullptr, *acState = nullptr, *acDel = nullptr, *acViewSetup = nullptr,
            *acPrint = nullptr, *acExit = nullptr, *acFind = nullptr, *mCopy = nullptr, *mSelectAll = nullptr,
            *mSaveAs = nullptr;
    QMenu *popMain = nullptr;

    kit::TGridLayout Layout;
    std::unique_ptr<kit::TListLayout> ListLayout;

    // The keys the category filter lets through, in the order it names them (empty: no filter).
    QList<qint64> FilterKeys;

    void LoadGridSettings();
    void SaveGridSettings();
    void ApplyGridSettings();
    void RefreshCount();
    // The list reopened with a new ORDER BY line (null: the same), on the same disk.
    void ReopenList(const QString *order = nullptr);
    // The category filter from the selected category (the check box decides whether it applies).
    void ApplyCategoryFilter();
    // The selected category and every category below it, in tree order.
    QList<qint64> SelectedCategoryKeys() const;

    // Handlers.
    void acEditExecute();
    void acNewExecute();
    void acStateExecute();
    void acDelExecute();
    void acViewSetupExecute();
    void acPrintExecute();
    void acFindExecute();
    void gDiskListSortMarkingChanged();
    void gDiskListColumnMoved();
    void gDiskListColWidthsChanged();

    QString Msg(const QString &id) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void openEditor();
    template <class F> void guarded(F &&f);
};

} // namespace drive
