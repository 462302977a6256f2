#pragma once
// Pieces of a catalogue's list window, each usable on its own: the first-letter tabs, the
// detail pages shown by the settings, the column layout put on the list query's fields and
// taken back from the grid, the sort markers of the layout, and the popup actions that work on
// the focused grid (copy, select all, save as, table print).
#include "kit/grid/GridLayout.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QTabBar;
class QTabWidget;
class QWidget;

namespace platform::db {
class TDataSet;
class TDataSource;
class TQuery;
class TSession;
class TTable;
} // namespace platform::db
namespace platform::widgets {
class TDBGrid;
}

namespace kit {

// The first letters of a text column, each once, in dictionary order: the letter tabs' query.
QString LetterTabsSql(const QString &table, const QString &column);
// Appends a tab after "*" for each first value of the scratch query's statement (blank ones
// left out), without change events.
void FillLetterTabs(QTabBar *tabs, platform::db::TQuery &scratch, const QString &sql);
// The same tabs from the rows a list has read, without a statement of their own: for a list that
// holds every row of the table the tabs are made for (as it opens, before a filter or a letter).
void FillLetterTabsFromRows(QTabBar *tabs, platform::db::TDataSet &list, const QString &field);
// Marks the tab of the letter the list is filtered by (the first tab, "all", when there is none
// or it has no tab) without running the tab's change handler.
void ShowLetterTab(QTabBar *tabs, const QString &letter);
// The letter tabs (after the first) filled anew on a query of their own; the letter shown stays
// shown when it is still there.
void RefillLetterTabs(QTabBar *tabs, platform::db::TSession &session, const QString &sql);

// Shows the detail pages whose flag is set (flags[i] for page i); the page control shows the
// first of them, else emptyPage, which is never shown as a tab.
void SetupDetailPages(QTabWidget *pages, const QList<bool> &shown, int emptyPage);

// The list query's data fields (the names ORDER BY may use).
QStringList DataFieldNames(const platform::db::TDataSet &list);

// Field order, widths, visibility and captions of the list query from the layout records.
void ApplyLayoutToFields(const TGridLayout &layout, platform::db::TDataSet &list);
// The grid's sort markers from the records' ranks.
void ShowLayoutSortMarks(platform::widgets::TDBGrid &grid, const TGridLayout &layout);
// Column moved: each shown column's record takes its position; hidden ones go after the last.
void TakeColumnOrder(const platform::widgets::TDBGrid &grid, QVector<TGridFldRec> &records);
// Widths changed: each shown column's record takes its field's width in characters.
void TakeColumnWidths(const platform::widgets::TDBGrid &grid, QVector<TGridFldRec> &records);

// Colours the rows by ListRowColor from the row's colour field and its return date; the
// overdue colour is asked at each paint (it follows the settings).
void ColorListRows(platform::widgets::TDBGrid &grid, const QString &lineColorField, std::function<int()> outColor,
                   const QString &dateReturnField = QStringLiteral("DateReturn"));

// The grid of the form that has the focus (or holds it); fallback when none.
platform::widgets::TDBGrid *FocusedGrid(QWidget *form, platform::widgets::TDBGrid *fallback);
void CopyFocused(QWidget *form, platform::widgets::TDBGrid *fallback);
void SelectAllFocused(QWidget *form, platform::widgets::TDBGrid *fallback);
// The save dialog in the five formats for the focused grid's selection.
void SaveFocusedAs(QWidget *form, platform::widgets::TDBGrid *fallback, const QString &defaultName);
// The print preview of the list grid.
void PrintListGrid(platform::widgets::TDBGrid *grid, const QString &title, const QString &footer, QWidget *parent);

// Opens the item editor on the current row with the contents pages loaded (load() runs when
// they were not active), then puts the contents flag back to restoreTo, also when the editor
// throws. Without an editor the user is told notYetText.
void EditWithContents(QWidget *owner, const std::function<void(QWidget *)> &editor, bool &contentsActive, bool restoreTo,
                      const std::function<void()> &load, const QString &notYetText);

// Adds a record to the table behind a list and lets the editor work on it, whatever the list's
// filter, letter tab or sort shows: the table is detached from the list while the record is
// added and edited (fill sets the new record's first values before it is posted), then follows
// the list again. The list is reopened by reopen() and stands on the new record when its filter
// lets it through, else where it stood before.
void AddThroughDetachedTable(platform::db::TTable *table, platform::db::TDataSet *list, const QString &keyField,
                             const std::function<void(platform::db::TTable &)> &fill,
                             const std::function<void()> &edit, const std::function<void()> &reopen);

} // namespace kit
