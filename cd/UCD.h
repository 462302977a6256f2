#pragma once
// The audio catalogue's main window: the disc list with band letter tabs, sorting, column
// layout and row colours, the pages of the current disc, and the actions on discs, on the kit's
// list window frame.
#include "kit/listwindow/ListFrame.h"
#include "cd/CdLogic.h"

#include <QPointer>

class QAction;
class QMenu;
class QPushButton;

namespace platform::widgets {
class TDBGrid;
class TDBRichView;
} // namespace platform::widgets

namespace disc {

class TCDDM;
class TfrmFilter;

class TCDForm : public kit::TListFrame {
    Q_OBJECT
public:
    explicit TCDForm(QWidget *parent = nullptr);
    ~TCDForm() override;
    // The list's statement as a new window first opens it, set and started on the list of a data
    // module still being made, so that the list sorts while the window is built.
    static void FirstListStatement(TCDDM &dm);

    platform::widgets::TDBGrid *DBGrid2 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheetNone = nullptr;
    platform::widgets::TDBRichView *DBNote = nullptr;
    // The frame's print button and actions under this window's names (the language file's keys).
    QPushButton *cmdPrint = nullptr;
    QAction *aEdit = nullptr, *aNew = nullptr, *aState = nullptr, *aDelete = nullptr, *aFilter = nullptr,
            *aPrint = nullptr, *aClose = nullptr, *aGridSetup = nullptr, *N6 = nullptr;
    QMenu *PopupMenu1 = nullptr;

    QPointer<TfrmFilter> FilterForm;
    // The conditions the list shows: the filter window's record as last applied, with the
    // letter tab's.
    TCdFltRec Filter;

    void LoadSettings();
    void SaveSettings();
    // The letter tabs again from the bands there are now (the letter shown stays when it is there).
    void RefreshLetterTabs();

    void cmdFilterClick() override;
    void TabControl1Change(int index) override;
    void PageControl1Change() override;

protected:
    void BuildPages() override;
    void ShowFilterOnTabs(bool any) override;
};

} // namespace disc
