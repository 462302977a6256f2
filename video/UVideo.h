#pragma once
// The video catalogue's main window: the cassette list with letter tabs, sorting, column
// layout and row colours, the pages of the current cassette, and the actions on cassettes.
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

namespace reel {

class TfrmFilterV;

class TVideoForm : public QWidget {
    Q_OBJECT
public:
    explicit TVideoForm(QWidget *parent = nullptr);
    ~TVideoForm() override;

    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;
    QTabBar *TabControl1 = nullptr;
    platform::widgets::TDBGrid *DBGrid1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr,
            *TabSheet5 = nullptr;
    platform::widgets::TDBGrid *DBContent = nullptr, *DBPlaces = nullptr;
    platform::widgets::TDBRichView *DBNote = nullptr;
    platform::widgets::TDBJPEGImage *DBJPEGImage1 = nullptr;
    QLabel *lblCatalog = nullptr, *Panel5 = nullptr, *lblCountText = nullptr, *lblCount = nullptr;
    QPushButton *cmdExit = nullptr, *cmdFilter = nullptr, *cmdDelete = nullptr, *cmdState = nullptr,
                *cmdAdd = nullptr, *cmdEdit = nullptr, *BitBtn1 = nullptr;
    QAction *acExit = nullptr, *acFilter = nullptr, *acDel = nullptr, *acState = nullptr, *acNew = nullptr,
            *acEdit = nullptr, *acPrint = nullptr, *acGridSetup = nullptr, *mCopy = nullptr, *mSelectAll = nullptr,
            *mSaveAs = nullptr, *N9 = nullptr;
    QMenu *popMain = nullptr;

    // The column layout of the list.
    kit::TGridLayout Layout;
    std::unique_ptr<kit::TListLayout> ListLayout;
    QPointer<TfrmFilterV> FilterForm;
    QPointer<kit::TfrmPreview> Preview;
    // The cassette editor, when the build has one; without it the editor's place says so.
    static std::function<void(QWidget *owner)> &CassetteEditor();

    void LoadSettings();
    void SaveSettings();
    void ApplyFilter();
    void LoadGridSettings();
    void SaveGridSettings();
    void ApplyGridSettings();
    void PutOverdueFirst();

    // Handlers.
    void acExitExecute();
    void cmdFilterClick();
    void acNewExecute();
    void cmdEditClick();
    void cmdStateClick();
    void cmdDeleteClick();
    void BitBtn1Click();
    void acGridSetupExecute();
    void PageControl1Change();
    void DBJPEGImage1DblClick();
    void TabControl1Change(int index);
    void DBGrid1SortMarkingChanged();
    void DBGrid1ColumnMoved();
    void DBGrid1ColWidthsChanged();
    void mCopyClick();
    void mSelectAllClick();
    void mSaveAsClick();
    void N9Click();
    // The list report's variables.
    QVariant frReport1GetValue(const QString &name) const;

    // The list reopened with the filter's WHERE line (and a new ORDER BY line when given); it
    // stays on the same cassette when that is still there.
    void ReopenList(const QString *order = nullptr);
    void RefreshCount();
    QString Msg(const QString &id) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    template <class F> void guarded(F &&f);
};

} // namespace reel
