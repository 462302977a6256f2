#pragma once
// The disk catalogue's main window: the main disk of every set, filtered by the category tree,
// with sorting, column layout and row colours, and the actions on disk sets, on the kit's list
// window frame.
#include "kit/listwindow/ListFrame.h"

#include <QList>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;

namespace platform::widgets {
class TDBGrid;
class TDBRichView;
} // namespace platform::widgets
namespace trees {
class TDBTreeView;
}

namespace drive {

class TDDM;

class TDataForm : public kit::TListFrame {
    Q_OBJECT
public:
    explicit TDataForm(QWidget *parent = nullptr);
    ~TDataForm() override;
    // The list's statement as a new window first opens it, set on the list of a data module
    // still being made (which opens the list).
    static void FirstListStatement(TDDM &dm);

    trees::TDBTreeView *DBTreeView1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QWidget *tsInfo = nullptr, *tsDescr = nullptr;
    platform::widgets::TDBRichView *DBNote = nullptr;
    QPushButton *cmdFind = nullptr;
    QAction *acFind = nullptr;
    // The frame's list, buttons, actions and menu under this window's names (the language file's keys).
    platform::widgets::TDBGrid *gDiskList = nullptr;
    QPushButton *cmdNew = nullptr, *cmdDel = nullptr, *cmdSetup = nullptr, *cmdPrint = nullptr;
    QAction *acEdit = nullptr, *acNew = nullptr, *acState = nullptr, *acDel = nullptr, *acViewSetup = nullptr,
            *acPrint = nullptr, *acExit = nullptr;
    QMenu *popMain = nullptr;

    // The keys the category filter lets through, in the order it names them (empty: no filter).
    QList<qint64> FilterKeys;

    // The category filter from the selected category (the check box decides whether it applies).
    void ApplyCategoryFilter();
    // The selected category and every category below it, in tree order.
    QList<qint64> SelectedCategoryKeys() const;

    void acFindExecute();

protected:
    void BuildPages() override;
    QWidget *BuildSide() override;
    void BuildOwnButtons(QVBoxLayout *column) override;
};

} // namespace drive
