#pragma once
// The audio catalogue's main window: the disc list with band letter tabs, sorting, column
// layout and row colours, the pages of the current disc, and the actions on discs.
#include "kit/GridLayout.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;

namespace kit {
class TLanguage;
class TMX_FormCaption;
class TfrmPreview;
class TListLayout;
} // namespace kit
namespace platform::widgets {
class TDBGrid;
class TDBJPEGImage;
class TDBRichView;
} // namespace platform::widgets

namespace disc {

class TfrmFilter;

class TCDForm : public QWidget {
    Q_OBJECT
public:
    explicit TCDForm(QWidget *parent = nullptr);
    ~TCDForm() override;

    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;
    QTabBar *TabControl1 = nullptr;
    platform::widgets::TDBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheetNone = nullptr;
    platform::widgets::TDBRichView *DBNote = nullptr;
    platform::widgets::TDBJPEGImage *DBJPEGImage1 = nullptr;
    QLabel *lblCatalog = nullptr, *Panel5 = nullptr, *lblCountText = nullptr, *lblCount = nullptr;
    QPushButton *cmdEdit = nullptr, *cmdAdd = nullptr, *cmdState = nullptr, *cmdDelete = nullptr,
                *cmdFilter = nullptr, *cmdPrint = nullptr, *cmdExit = nullptr;
    QAction *aEdit = nullptr, *aNew = nullptr, *aState = nullptr, *aDelete = nullptr, *aFilter = nullptr,
            *aPrint = nullptr, *aClose = nullptr, *aGridSetup = nullptr, *mCopy = nullptr, *mSelectAll = nullptr,
            *mSaveAs = nullptr, *N6 = nullptr;
    QMenu *PopupMenu1 = nullptr;

    // The column layout of the list.
    kit::TGridLayout Layout;
    std::unique_ptr<kit::TListLayout> ListLayout;
    QPointer<TfrmFilter> FilterForm;
    QPointer<kit::TfrmPreview> Preview;

    void LoadSettings();
    void SaveSettings();
    void ApplyFilter();
    void LoadGridSettings();
    void SaveGridSettings();
    void ApplyGridSettings();
    void PutOverdueFirst();

    // Handlers.
    void cmdExitClick();
    void cmdFilterClick();
    void cmdAddClick();
    void cmdEditClick();
    void cmdStateClick();
    void cmdDeleteClick();
    void cmdPrintClick();
    void aGridSetupExecute();
    void PageControl1Change();
    void DBJPEGImage1DblClick();
    void TabControl1Change(int index);
    void DBGrid1SortMarkingChanged();
    void DBGrid1ColumnMoved();
    void DBGrid1ColWidthsChanged();
    void mCopyClick();
    void mSelectAllClick();
    void mSaveAsClick();
    void N6Click();
    // The list report's variables.
    QVariant frReport1GetValue(const QString &name) const;

    // The list reopened with the filter's WHERE line (and a new ORDER BY line when given); it
    // stays on the same disc when that is still there.
    void ReopenList(const QString *order = nullptr);
    void RefreshCount();
    // The letter tabs again from the bands there are now (the letter shown stays when it is there).
    void RefreshLetterTabs();
    QString Msg(const QString &id) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    template <class F> void guarded(F &&f);
};

} // namespace disc
