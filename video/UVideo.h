#pragma once
// The video catalogue's main window: the cassette list with letter tabs, sorting, column
// layout and row colours, the pages of the current cassette, and the actions on cassettes, on
// the kit's list window frame.
#include "kit/listwindow/ListFrame.h"
#include "video/VideoLogic.h"

#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QPushButton;

namespace platform::widgets {
class TDBGrid;
class TDBRichView;
} // namespace platform::widgets

namespace reel {

class TVDM;
class TfrmFilterV;

class TVideoForm : public kit::TListFrame {
    Q_OBJECT
public:
    explicit TVideoForm(QWidget *parent = nullptr);
    ~TVideoForm() override;
    // The list's statement as a new window first opens it, set and started on the list of a data
    // module still being made, so that the list sorts while the window is built.
    static void FirstListStatement(TVDM &dm);

    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr,
            *TabSheet5 = nullptr;
    platform::widgets::TDBGrid *DBContent = nullptr, *DBPlaces = nullptr;
    platform::widgets::TDBRichView *DBNote = nullptr;
    // The frame's print button and actions under this window's names (the language file's keys).
    QPushButton *BitBtn1 = nullptr;
    QAction *acExit = nullptr, *acFilter = nullptr, *acDel = nullptr, *acState = nullptr, *acNew = nullptr,
            *acEdit = nullptr, *acPrint = nullptr, *acGridSetup = nullptr, *N9 = nullptr;
    QMenu *popMain = nullptr;

    QPointer<TfrmFilterV> FilterForm;
    // The conditions the list shows: the filter window's record as last applied, with the
    // letter tab's.
    TVideoFltRec Filter;
    // The cassette editor, when the build has one; without it the editor's place says so.
    static std::function<void(QWidget *owner)> &CassetteEditor();

    void LoadSettings();
    void SaveSettings();

    void acNewExecute() { cmdAddClick(); }
    void cmdFilterClick() override;
    void TabControl1Change(int index) override;
    void PageControl1Change() override;

protected:
    void BuildPages() override;
};

} // namespace reel
