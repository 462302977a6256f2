#pragma once
// The books catalogue's main window: the list of books with letter tabs, sorting, column
// layout and row colours, the detail pages of the current book, and the actions on books, on
// the kit's list window frame.
#include "kit/listwindow/ListFrame.h"
#include "books/BooksLogic.h"

#include <QPointer>

class QAction;
class QMenu;
class QPushButton;

namespace platform::widgets {
class TDBGrid;
class TDBEdit;
class TDBJPEGImage;
class TDBRichView;
} // namespace platform::widgets

namespace leaf {

class TBDM;
class TfrmFilterB;

// Utility plug-ins of this kind export books (the converters).
inline constexpr int kPlugKindBookExport = 50;

class TBooksForm : public kit::TListFrame {
    Q_OBJECT
public:
    explicit TBooksForm(QWidget *parent = nullptr);
    ~TBooksForm() override;
    // The list's statement as a new window first opens it, set and started on the list of a data
    // module still being made, so that the list sorts while the window is built.
    static void FirstListStatement(TBDM &dm);

    // The frame's list, pages, buttons, status and actions under this window's names (the
    // language file's keys).
    platform::widgets::TDBGrid *DBBooks = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QLabel *Panel6 = nullptr;
    QPushButton *cmdNew = nullptr, *cmdDel = nullptr, *BitBtn1 = nullptr;
    QAction *acEdit = nullptr, *acNew = nullptr, *acState = nullptr, *acDel = nullptr, *acExit = nullptr,
            *acViewSetup = nullptr, *mPrint = nullptr;
    QMenu *BookPopup = nullptr;

    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet5 = nullptr, *TabSheet4 = nullptr;
    platform::widgets::TDBGrid *DBAuthors = nullptr, *DBContent = nullptr, *DBPlaces = nullptr;
    platform::widgets::TDBRichView *DBNote = nullptr;
    platform::widgets::TDBEdit *dbPath = nullptr;
    QPushButton *cmdRead = nullptr;
    platform::widgets::TDBJPEGImage *JPGImage = nullptr;
    QMenu *miExport = nullptr, *miExportAll = nullptr;

    // The works page's author column width while the column is hidden.
    int ContentAuthorWidth = 0;
    QPointer<TfrmFilterB> FilterForm;
    // The conditions the list shows: the filter window's record as last applied, with the
    // letter tab's.
    TBookFltRec Filter;

    void LoadSettings();
    // The frame's layout and the works page's column widths.
    void LoadGridSettings();
    void SaveGridSettings() override;

    // Handlers.
    void TabControl1Change(int index) override;
    void PageControl1Change() override;
    void acNewExecute() { cmdAddClick(); }
    void acDelExecute() { cmdDeleteClick(); }
    void cmdFilterClick() override;
    void cmdReadClick();
    void ExportBook(int plugIndex, bool selected);
    // rightButton: asked for by the right mouse button (exporting the selected books needs it).
    void ShowPopup(const QPoint &globalPos, bool rightButton);
    // The book editor for the current book; the works page takes its column widths again after.
    void RunBookEditor();
    // The lending dialog for the current book or the selected books.
    void OpenLending();

protected:
    void BuildPages() override;
    void AddOwnMenus(QMenu *popup) override;
    void ListPopup(const QPoint &globalPos) override;

private:
    void fillLetterTabs();
    void fillExportMenus();
    void applyRatingColumn();
    void readContentWidths();
    void updateContentAuthorColumn();
};

} // namespace leaf
