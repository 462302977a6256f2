/*
 * Builds the widgets of a catalogue list window with the same names and settings each time, and
 * gives list and tree items a dictionary-order comparison. The factories only create and configure
 * widgets with the given form or page as Qt parent; placing them is left to the caller, except
 * NewListArea's splitter children and NewColumnButton's layout. NoDefaultButtons only reaches
 * buttons that already exist when it runs.
 */
#include "kit/listwindow/ListWidgets.h"

#include "platform/db/Collation.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSizePolicy>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace kit {

using platform::widgets::TDBGrid;

bool TDictionaryItem::operator<(const QListWidgetItem &other) const
{
    // A negative dictionaryCompare result means this text sorts first; equal texts are not less,
    // so the order stays strict.
    return platform::db::dictionaryCompare(text(), other.text()) < 0;
}

bool TDictionaryTreeItem::operator<(const QTreeWidgetItem &other) const
{
    // An item not yet in a tree has no sort column, so column 0 is compared.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return platform::db::dictionaryCompare(text(column), other.text(column)) < 0;
}

QTabBar *NewLetterTabs(QWidget *form)
{
    auto *tabs = new QTabBar(form);
    tabs->setObjectName(QStringLiteral("TabControl1"));
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    tabs->setUsesScrollButtons(true);
    // The "*" tab at index 0 stands for all letters; the letter-tab functions of the list window
    // keep it and add letters after it.
    tabs->addTab(QStringLiteral("*"));
    return tabs;
}

TListArea NewListArea(QWidget *form, const QString &gridName, const QString &pagesName, platform::db::TDataSource *list)
{
    TListArea a;
    a.Split = new QSplitter(Qt::Vertical, form);
    a.Grid = new TDBGrid(a.Split);
    a.Grid->setObjectName(gridName);
    a.Grid->SetReadOnly(true);
    a.Grid->MultiSelect = true;
    // The rows' height before the rows: set afterwards, it is set row by row.
    a.Grid->SetRowHeight(15);
    a.Grid->SetDataSource(list);
    a.Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    a.Split->addWidget(a.Grid);
    a.Pages = new QTabWidget(a.Split);
    a.Pages->setObjectName(pagesName);
    a.Pages->setMinimumHeight(170);
    a.Split->addWidget(a.Pages);
    // Extra height is shared three parts to the grid and two to the pages.
    a.Split->setStretchFactor(0, 3);
    a.Split->setStretchFactor(1, 2);
    return a;
}

TDBGrid *NewDetailGrid(QWidget *parent, const QString &name, platform::db::TDataSource *source)
{
    auto *grid = new TDBGrid(parent);
    grid->setObjectName(name);
    grid->SetReadOnly(true);
    grid->TitleSortMarking = false;
    grid->SetDataSource(source);
    return grid;
}

platform::widgets::TDBText *NewFieldText(QWidget *parent, platform::db::TDataSource *source, const QString &field)
{
    auto *t = new platform::widgets::TDBText(parent);
    t->setObjectName(QStringLiteral("db") + field);
    t->SetDataSource(source);
    t->SetDataField(field);
    t->setTextInteractionFlags(Qt::TextSelectableByMouse);
    t->setMinimumWidth(60);
    // A long title goes on to further lines instead of being cut at the page's edge: the text
    // takes the width its row leaves and the height its lines need there.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    t->setSizePolicy(policy);
    t->setWordWrap(true);
    return t;
}

platform::widgets::TDBRichView *NewNotePage(QWidget *page, platform::db::TDataSource *source, const QString &field)
{
    auto *v = new QVBoxLayout(page);
    auto *note = new platform::widgets::TDBRichView(page);
    note->setObjectName(QStringLiteral("DBNote"));
    note->SetDataSource(source);
    note->SetDataField(field);
    v->addWidget(note);
    return note;
}

QLabel *NewNamedLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QAction *NewFormAction(QWidget *form, const QString &name, const QString &text, const QKeySequence &key)
{
    auto *a = new QAction(text, form);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // With the action added to the form and this context, the key fires while focus is
        // anywhere inside the form but not in other windows. An action without a key is not added
        // to the form and is reachable only where the caller puts it.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        form->addAction(a);
    }
    return a;
}

QPushButton *NewColumnButton(QWidget *parent, QBoxLayout *column, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    column->addWidget(b);
    return b;
}

void NoDefaultButtons(QWidget *form)
{
    for (QPushButton *b : form->findChildren<QPushButton *>()) {
        // autoDefault is switched off as well, because an auto-default button inside a dialog
        // becomes the default when it takes the focus.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

} // namespace kit
