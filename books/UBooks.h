#pragma once
// The books catalogue's main window: the list of books with letter tabs, sorting, column
// layout and row colours, the detail pages of the current book, and the actions on books.
#include "books/RatingPictures.h"
#include "kit/grid/GridLayout.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;

namespace kit {
class TLanguage;
class TMX_FormCaption;
class TfrmPreview;
} // namespace kit
namespace platform::widgets {
class TDBGrid;
class TDBEdit;
class TDBJPEGImage;
class TDBRichView;
class TDBText;
} // namespace platform::widgets

namespace leaf {

class TfrmFilterB;

// Utility plug-ins of this kind export books (the converters).
inline constexpr int kPlugKindBookExport = 50;

class TBooksForm : public QWidget {
    Q_OBJECT
public:
    explicit TBooksForm(QWidget *parent = nullptr);
    ~TBooksForm() override;

    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;
    QTabBar *TabControl1 = nullptr;
    platform::widgets::TDBGrid *DBBooks = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet5 = nullptr, *TabSheet4 = nullptr;
    platform::widgets::TDBGrid *DBAuthors = nullptr, *DBContent = nullptr, *DBPlaces = nullptr;
    platform::widgets::TDBRichView *DBNote = nullptr;
    platform::widgets::TDBEdit *dbPath = nullptr;
    QPushButton *cmdRead = nullptr;
    platform::widgets::TDBJPEGImage *JPGImage = nullptr;
    QLabel *lblCatalog = nullptr, *lblCount = nullptr, *Panel6 = nullptr;
    QPushButton *cmdEdit = nullptr, *cmdNew = nullptr, *cmdState = nullptr, *cmdDel = nullptr, *BitBtn1 = nullptr,
                *cmdFilter = nullptr, *cmdExit = nullptr;
    QAction *acEdit = nullptr, *acNew = nullptr, *acState = nullptr, *acDel = nullptr, *acExit = nullptr,
            *acViewSetup = nullptr, *mCopy = nullptr, *mSelectAll = nullptr, *mSaveAs = nullptr, *mPrint = nullptr;
    QMenu *BookPopup = nullptr, *miExport = nullptr, *miExportAll = nullptr;

    // The column layout of the list.
    kit::TGridLayout Layout;
    int ContentAuthorWidth = 0;
    QPointer<TfrmFilterB> FilterForm;
    QPointer<kit::TfrmPreview> Preview;

    void LoadSettings();
    void ApplyFilter();
    void LoadGridSettings();
    void SaveGridSettings();
    void ApplyGridSettings();
    // The list's field names that may appear in ORDER BY.
    QStringList ListFieldNames() const;

    // Handlers.
    void TabControl1Change(int index);
    void PageControl2Change();
    void DBBooksSortMarkingChanged();
    void DBBooksColWidthsChanged();
    void DBBooksColumnMoved();
    void acNewExecute();
    void acEditExecute();
    void acDelExecute();
    void acStateExecute();
    void acExitExecute();
    void acViewSetupExecute();
    void cmdFilterClick();
    void cmdReadClick();
    void BitBtn1Click();
    void mCopyClick();
    void mSelectAllClick();
    void mSaveAsClick();
    void mPrintClick();
    void JPGImageDblClick();
    void ExportBook(int plugIndex, bool selected);
    void ShowPopup(const QPoint &globalPos, bool rightButton);

    // The list reopened with the filter's WHERE line (and a new ORDER BY line when given); the
    // list stays on the same book when it is still there. An order the list cannot run gives the
    // list unsorted with a message, and false.
    bool ReopenList(const QString *order = nullptr);
    QString Msg(const QString &id) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void fillLetterTabs();
    void fillExportMenus();
    void applyRatingColumn();
    void updateContentAuthorColumn();
    void setCountLabel();
    void runBookEditor();
    template <class F> void guarded(F &&f);
};

} // namespace leaf
