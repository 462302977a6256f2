#pragma once
// The frame every catalogue's reference-list window is built on: the pages of lists, the bar
// with the record count, the name box, adding and exit, the window's keys, deleting a list's
// row with its question, the states' colour column and keeping what is edited on close. The
// catalogue fills it with data: its pages, the tables a name goes into, its own deletes.
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

class QEvent;
class QFont;
class QModelIndex;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace platform::db {
class TDataSet;
class TDataSource;
class TField;
class TSession;
} // namespace platform::db
namespace platform::widgets {
class TDBGrid;
}

namespace kit {

class TLanguage;

// One page: its tab, the rows it counts and finds the typed name in, and where a name goes.
struct TRefListPage {
    const char *Name = "";
    QString Caption;
    // The rows counted in the bar; none: the count is left as it is.
    std::function<platform::db::TDataSet *()> Rows;
    // The field of Rows the name box finds in; none: the name box finds nothing on this page.
    std::function<const platform::db::TField *()> FindField;
    // The typed name added; none: nothing is added on this page.
    std::function<void(const QString &name)> Add;
    // The field the name goes into: a longer name is refused with its width.
    std::function<const platform::db::TField *()> NameField;
};

// A page whose list is a grid: its rows are counted, the name box finds in its first column;
// list() may give none (a page without a list).
TRefListPage GridPage(const char *name, const QString &caption, std::function<platform::widgets::TDBGrid *()> list);

// The bar below the pages, its pieces in the order the catalogue shows them.
enum class TRefListBarItem { CountCaption, Count, NameBox, Add, Exit, Spacing };

// A table whose rows go with their dependent rows: its own delete. A delete that asks itself is
// not asked for first.
struct TRefListCascade {
    std::function<platform::db::TDataSet *()> Table;
    std::function<bool()> Delete; // true when the row went
    bool AsksItself = false;
};

// A list whose rows records point to: a row still in use is not deleted (the records would drop
// out of the catalogue's list with it); the user is told how many records use it.
struct TRefListInUse {
    std::function<platform::db::TDataSet *()> Table;
    std::function<qint64(platform::db::TDataSet &row)> Users; // records pointing at the current row
    QString MessageKey; // of the language file; %1 is the number of records
};

// The rule for a list whose key (keyField) the records of table keep in column.
TRefListInUse UsedBy(std::function<platform::db::TDataSet *()> list, std::function<platform::db::TSession *()> session,
                     const QString &keyField, const QString &table, const QString &column, const QString &messageKey);

struct TRefListSetup {
    const char *ObjectName = "";
    QString Title;
    QString Section; // of the language file
    QString Separator = QStringLiteral(","); // of its list values; empty: the language's own
    QString LanguageFile;
    QSize MinimumSize, Size;
    bool Maximizable = false;
    QList<TRefListPage> Pages;
    // The last page has no tab and stands for "no page": Ctrl+digit beyond the tabs shows it.
    bool LastPageHidden = false;

    QList<TRefListBarItem> Bar;
    const char *CountCaptionName = "lblStat", *CountName = "dbStat";
    QString CountCaptionText = QStringLiteral("Записей");
    QString CountText = QStringLiteral("0");
    QString CountWithoutRows; // shown when the page has no open rows; null: the count stays
    QString AddText = QStringLiteral("Добавить"), ExitText = QStringLiteral("Выход");
    bool ButtonTips = true; // Ctrl+Enter and Ctrl+Q as the buttons' tips
    bool ExitActivates = false; // Exit makes the window the active one before it closes

    bool EscapeCloses = false;     // otherwise Exit, Ctrl+Q and the close box close the window
    bool SamePageRunsAgain = true; // Ctrl+digit of the page shown runs its change again
    bool FindInMemory = true; // the typed prefix compared in memory, case as typed; else the dataset's Locate

    // Ctrl+Delete in a list: an inserted row is dropped without a question (otherwise asked for).
    bool DropsInsertedRow = true;
    std::function<bool(QWidget *window, platform::widgets::TDBGrid &grid)> AskDelete; // none: the grid's question
    QList<TRefListCascade> Cascades;
    QList<TRefListInUse> InUse;
    std::function<void()> RowsDeleted; // told after rows went

    // Ctrl with another key the catalogue's own window takes; true when used.
    std::function<bool(int key)> OwnKeys;
    // The page shown changed; the count follows afterwards.
    std::function<void()> PageChanged;
    // The datasets of the window's other controls posted on close.
    std::function<QList<platform::db::TDataSet *>()> PostedOnClose;
    QString PlacementKey; // the window's place and size kept under this key; empty: not kept
};

class TRefListFrame : public QObject {
public:
    // Builds the frame into window (its layout, language component, pages and bar); the
    // catalogue fills the pages, then calls Translate().
    TRefListFrame(QWidget *window, TRefListSetup setup);
    ~TRefListFrame() override;

    TLanguage *Language = nullptr;
    QVBoxLayout *Root = nullptr;
    QTabWidget *PageControl = nullptr;
    QList<QWidget *> Pages;
    QLabel *CountCaption = nullptr, *Count = nullptr;
    QLineEdit *NameBox = nullptr;
    QPushButton *AddButton = nullptr, *ExitButton = nullptr;

    // Texts of the language file and the user font, once the pages are filled.
    void Translate(const QFont &userFont);

    // A list of a page editing source in place; its Ctrl+Delete asks and deletes the row unless
    // the grid's own delete is kept.
    platform::widgets::TDBGrid *ListGrid(QWidget *parent, const char *name, platform::db::TDataSource *source,
                                         bool editable = true, bool gridDeletes = false);
    // The states' colour column: painted in each row's colour, a click chooses another.
    void ColorColumn(platform::widgets::TDBGrid &grid, std::function<platform::db::TDataSet *()> table,
                     const QString &title = QString(), bool posts = false);
    // Chooses the colour of the row at index when it is the colour cell; true when chosen.
    bool ColorCellClicked(platform::widgets::TDBGrid &grid, platform::db::TDataSet &table, const QModelIndex &index,
                          const QString &title = QString(), bool posts = false);

    void PageChange(); // the catalogue's own change, then Add and the count
    void EnableAdd();  // on a page that adds names, once a name is typed
    void RefreshCount();
    void NameChanged();
    void Add();
    void DeleteRow(platform::widgets::TDBGrid &grid);
    // The window's keys: Ctrl+digit, Ctrl+Enter, Ctrl+Q and the catalogue's own; true when used.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    const TRefListSetup &Setup() const { return m_setup; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True when the grid's current row is still in use; the user has been told.
    bool refusedInUse(platform::widgets::TDBGrid &grid);
    // Runs a step of a page; a database error it throws is told with the page's list.
    void toldWithList(int page, const std::function<void()> &step);

    QWidget *m_window;
    TRefListSetup m_setup;
};

// The page adds a name as a new row of the table, into field.
void AddsInto(TRefListPage &page, std::function<platform::db::TDataSet *()> table, const QString &field);

} // namespace kit
