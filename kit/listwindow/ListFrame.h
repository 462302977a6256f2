#pragma once
// The frame of a catalogue's main list window: letter tabs over the list and its detail pages,
// the button column, the status bar, the actions with their keys and popup menu, the column
// layout, and add, edit, lending, delete, print and the list's reopening under the filter. The
// catalogue gives its data, texts and names in a settings struct (its list once: the query, its
// statement, the data source the details follow, the filter), builds its own detail pages and
// says what its letter tabs and pages do; the frame builds the WHERE and reopens the list.
#include "kit/grid/GridLayout.h"
#include "kit/listwindow/ListOrder.h"
#include "kit/notes/UPreview.h"
#include "kit/filter/FilterTable.h"
#include "kit/filter/FilterWindow.h"
#include "kit/filter/ListStatement.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;
class QVBoxLayout;

namespace platform::db {
class TDataSource;
class TQuery;
class TTable;
} // namespace platform::db
namespace platform::widgets {
class TDBGrid;
class TDBJPEGImage;
} // namespace platform::widgets

namespace kit {

class TLanguage;
class TListLayout;
class TMX_FormCaption;

// The object names (the language file's keys) and first texts of the frame's actions.
struct TListActionNames {
    QString Edit, New, State, Delete, Print, Filter, Exit, GridSetup, PrintList, Popup;
    QString GridSetupText, PrintListText;
};

struct TListFrameSetup {
    QString ObjectName, Title, Section;
    std::function<QString()> LanguageFile; // the user's language file now
    std::function<QFont(const QFont &)> Font; // the user font on a base font
    TListActionNames Actions;
    QString PrintButton;               // the print button's name
    bool PrintBeforeFilter = false;    // the print button above the filter button (else below)
    bool DeleteBeforeNew = false;      // in the popup menu
    int ButtonWidth = 0;               // the buttons' least width (0: their own)
    QString CatalogText, CountText;    // the status bar's first texts

    // Parts a catalogue may go without or name otherwise (the defaults: the video and audio windows).
    bool LetterTabs = true;            // the letter tabs over the list (false: TabControl1 stays null)
    bool FilterAndReport = true;       // the filter window's and the report's buttons and actions
    bool StatusPanels = true;          // the catalogue's and the filter's panels in the status bar
    bool CountUnderList = false;       // the record count under the list, above the pages (else in the status bar)
    bool PaintedCaption = true;        // the caption painter (FormCaption1)
    QString GridName = QStringLiteral("DBGrid1");
    QString AddButton = QStringLiteral("cmdAdd"), DeleteButton = QStringLiteral("cmdDelete");
    // The view setup and the list print as buttons too, under these names (empty: popup menu only).
    QString GridSetupButton, PrintListButton;
    bool StateBeforeDelete = false;    // in the popup menu
    bool PrintListBesideSetup = false; // no separator between them in the popup menu
    QString PagesName = QStringLiteral("PageControl1"), FilterLabel = QStringLiteral("Panel5");
    bool PrintBelowGap = false;        // with PrintBeforeFilter: the print button below the gap
    int ButtonColumnWidth = 0;         // the button column's fixed width (0: its buttons')
    int ButtonHeight = 0;              // the buttons' least height (0: their own)
    bool StatusUnderList = false;      // the status bar under the list only, its three parts framed
    QString CountKey;                  // the count said by this message (%1) alone (empty: the number)

    // The list: its query and statement, the data source its detail tables follow (parked while
    // the list reopens), its rows' key, and the filter over the statement's base condition (none:
    // the base condition alone).
    platform::db::TQuery *List = nullptr;
    TListStatement Statement;
    platform::db::TDataSource *ListSource = nullptr;
    QString KeyField, NameField, InfoField = QStringLiteral("InfoID"); // InfoField empty: none
    TListFilter Filter;
    QString LineColorField, DateReturnField = QStringLiteral("DateReturn");
    std::function<int()> OutColor;      // the overdue rows' colour
    std::function<bool()> OutFirst;     // the overdue rows first
    bool PagesNeedRows = false;         // the pages do not change while the list is empty

    // The column layout.
    const TGridLayoutNames *LayoutNames = nullptr;
    std::function<TOrderFields(const QStringList &)> OrderFields;
    QString LayoutKey;                  // the message holding the default layout
    QString SortErrorKey;               // a failing sort shows this message (empty: the error's own)
    // An order the list cannot run opens it unsorted and says this message with the error's
    // (empty: the error goes on).
    QString SortFailedKey;
    bool NoRanksUnsorted = false;       // without a ranked column the list opens unsorted (else as it is)

    // Add, edit, lending, delete.
    platform::db::TTable *ItemTable = nullptr;
    std::function<QVariantMap()> NewValues; // a new item's first values, by field
    std::function<std::function<void(QWidget *)>()> Editor;
    bool *ContentsActive = nullptr;     // none: the catalogue has no contents to load for the editor
    bool ReopenAfterEdit = false;       // the list reopened after the editor (a change may hide the item)
    std::function<void()> LoadContents;
    std::function<void(bool on)> NewItemMode; // told before and after the editor shows a new item
    QString NotYetKey;                  // said when there is no editor (empty: nothing)
    std::function<void(QWidget *owner)> Lending;
    QString DeleteQuestionKey, DeleteTitleKey, DeleteQuestionEnd; // "<question> '<name><end>"
    bool DeleteQuestionNames = false;   // the question holds %1 for the name (no quote, no end)
    std::function<void(qint64 id, qint64 infoId)> DeleteItem;

    // Pictures, reports, export.
    platform::db::TDataSource *PictureSource = nullptr;
    QString PictureField;
    TPreviewOptions PreviewOptions;
    bool PreviewInLanguage = false;     // the preview takes the language file's texts
    bool PreviewToggles = false;        // a second double click on the picture hides the preview
    std::function<void(QWidget *owner, const std::function<QVariant(const QString &)> &value)> Report;
    QString ReportSection;
    QStringList ReportNames;
    QString SaveAsName, PrintFooterKey;
};

class TListFrame : public QWidget {
    Q_OBJECT
public:
    TListFrame(QWidget *parent, const TListFrameSetup &setup);
    ~TListFrame() override;

    TLanguage *Language = nullptr;
    TMX_FormCaption *FormCaption1 = nullptr;
    QTabBar *TabControl1 = nullptr;
    platform::widgets::TDBGrid *DBGrid1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    platform::widgets::TDBJPEGImage *DBJPEGImage1 = nullptr; // made by the catalogue's pages
    QLabel *lblCatalog = nullptr, *Panel5 = nullptr, *lblCountText = nullptr, *lblCount = nullptr;
    QPushButton *cmdEdit = nullptr, *cmdAdd = nullptr, *cmdState = nullptr, *cmdDelete = nullptr,
                *cmdFilter = nullptr, *PrintButton = nullptr, *cmdExit = nullptr;
    QAction *EditAction = nullptr, *NewAction = nullptr, *StateAction = nullptr, *DeleteAction = nullptr,
            *PrintAction = nullptr, *FilterAction = nullptr, *ExitAction = nullptr, *GridSetupAction = nullptr,
            *mCopy = nullptr, *mSelectAll = nullptr, *mSaveAs = nullptr, *PrintListAction = nullptr;
    QMenu *Popup = nullptr;

    // The list's statement as a new window first opens it: the filter cleared and the stored
    // layout's order, started at once (the list's ReadAhead). A data module that opens the list
    // itself opens it so; for the others the list sorts while the window is built. Either way
    // the window does not read it again.
    static void SetFirstListStatement(const TListFrameSetup &setup, bool outFirst);
    // Whether overdue rows come first, as stored.
    static bool StoredOutFirst();

    // The column layout of the list.
    TGridLayout Layout;
    std::unique_ptr<TListLayout> ListLayout;
    QPointer<TfrmPreview> Preview;

    void LoadGridSettings();
    virtual void SaveGridSettings();
    void ApplyGridSettings();
    void PutOverdueFirst();
    void ApplyFilter();
    // The filter button: the catalogue's filter window (made by make() over record, kept in
    // window) shown, or closed when it is; its Apply takes the window's conditions into record,
    // the one the list's filter reads, and reopens the list.
    template <class F, class Make, class Rec>
    void ToggleFilter(QPointer<F> &window, bool &shown, Make make, Rec &record)
    {
        ToggleFilterWindow(cmdFilter, shown, window, make, Msg(QStringLiteral("CFltOn")), Msg(QStringLiteral("CFltOff")),
                           [this, &record](F &applied) {
                               record = applied.Record;
                               ApplyFilter();
                           });
    }
    // The list reopened with the filter's WHERE line (the one given, else the filter's as it
    // stands) and a new ORDER BY line when given; it stays on the same item when that is still
    // there. False: the order could not run and the list opened unsorted (with SortFailedKey).
    bool ReopenList(const QString *order = nullptr, const TSqlPart *filter = nullptr);
    void RefreshCount();
    // Rows of the list went (deleted here or in another window): the list reopened and counted
    // again, a failure shown.
    void ReopenAndCount();
    QString Msg(const QString &id) const;

    // Handlers.
    void cmdAddClick();
    void cmdEditClick();
    void cmdStateClick();
    void cmdDeleteClick();
    void cmdPrintClick();
    void GridSetupClick();
    void DBJPEGImage1DblClick();
    void DBGrid1SortMarkingChanged();
    void DBGrid1ColumnMoved();
    void DBGrid1ColWidthsChanged();
    void mCopyClick();
    void mSelectAllClick();
    void mSaveAsClick();
    void PrintListClick();
    // The list report's variables.
    QVariant frReport1GetValue(const QString &name) const;

    virtual void cmdFilterClick() {}
    virtual void TabControl1Change(int) {}
    virtual void PageControl1Change() {}

protected:
    // Builds the window; the catalogue's pages are added by BuildPages.
    void BuildFrame();
    virtual void BuildPages() = 0;
    // A panel left of the list and the letter tabs, in a splitter with them (none by default).
    virtual QWidget *BuildSide() { return nullptr; }
    // The catalogue's own buttons, at the top of the button column's second group.
    virtual void BuildOwnButtons(QVBoxLayout *) {}
    // A button of the column at the buttons' least width.
    QPushButton *ColumnButton(QVBoxLayout *column, const QString &name, const QString &text);
    // The letter tabs after the filter changed (any: a condition is set): without a condition
    // the first tab ("all") is shown, without running its change handler.
    virtual void ShowFilterOnTabs(bool any);
    // The catalogue's own popup menu entries, after "Save as".
    virtual void AddOwnMenus(QMenu *) {}
    // The popup menu asked for over the list.
    virtual void ListPopup(const QPoint &globalPos);
    // Reads the texts, then puts the user font on.
    void TranslateFrame();

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool hasRows() const;
    // The filter's WHERE over the base condition; any: whether a condition is set.
    TSqlPart where(bool *any = nullptr) const;
    void runEditor(bool contentsAfter);
    void buildStatus(QBoxLayout *below);
    TListFrameSetup m_setup;
    QWidget *m_buttonColumn = nullptr; // the button column's own widget, when it has a fixed width
    bool m_sorted = true;              // the last reopening ran the order it was given
};

} // namespace kit
