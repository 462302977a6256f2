#pragma once
// The widgets every catalogue's list window is made of, built alike: the first-letter tabs, the
// list grid above the detail pages, the read-only grids and field texts of the pages, named
// labels, the form's actions with their keys, and the buttons of the side column.
#include <QKeySequence>
#include <QListWidgetItem>
#include <QString>
#include <QTreeWidgetItem>

class QAction;
class QBoxLayout;
class QLabel;
class QPushButton;
class QSplitter;
class QTabBar;
class QTabWidget;
class QWidget;

namespace platform::db {
class TDataSource;
}
namespace platform::widgets {
class TDBGrid;
class TDBRichView;
class TDBText;
} // namespace platform::widgets

namespace kit {

// Entries of lists and trees a user reads sort in dictionary order (the lists' and trees' own
// sort compares code points: "Ёжик" before "Бриллиантовая", lower case after every capital).
class TDictionaryItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem &other) const override;
};
class TDictionaryTreeItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override;
};

// The first-letter tab bar ("TabControl1"), holding "*" (every letter).
QTabBar *NewLetterTabs(QWidget *form);

// The list grid (read-only, several rows selectable, its own context menu) above the detail
// pages, 3 to 2, in a vertical splitter.
struct TListArea {
    QSplitter *Split = nullptr;
    platform::widgets::TDBGrid *Grid = nullptr;
    QTabWidget *Pages = nullptr;
};
TListArea NewListArea(QWidget *form, const QString &gridName, const QString &pagesName, platform::db::TDataSource *list);

// A read-only grid of a detail page; its titles do not sort.
platform::widgets::TDBGrid *NewDetailGrid(QWidget *parent, const QString &name, platform::db::TDataSource *source);
// The selectable text of a field ("db" + field name), wrapped at word ends when it is longer
// than its place.
platform::widgets::TDBText *NewFieldText(QWidget *parent, platform::db::TDataSource *source, const QString &field);
// The note page's view ("DBNote") filling the page.
platform::widgets::TDBRichView *NewNotePage(QWidget *page, platform::db::TDataSource *source, const QString &field);
QLabel *NewNamedLabel(QWidget *parent, const QString &name, const QString &text);

// An action of the form; a key works anywhere in the form.
QAction *NewFormAction(QWidget *form, const QString &name, const QString &text, const QKeySequence &key = {});
// A button appended to a column of buttons.
QPushButton *NewColumnButton(QWidget *parent, QBoxLayout *column, const QString &name, const QString &text);
// No button of the form is pressed by Enter: none is a default button, none becomes one when
// it or the form gets the focus. Called once the form's buttons are made.
void NoDefaultButtons(QWidget *form);

} // namespace kit
