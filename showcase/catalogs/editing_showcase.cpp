// The grids of the four catalogues with a row being added, driven by the keys a collector
// presses (Down on the last row, then typing), over a few hundred rows with Cyrillic, quotes, %
// and _; and "Add" pressed in each catalogue's main window with a letter tab chosen (disks: a
// category shown alone): the editor on its new record, then the list.
#include "fixtures/OpenWindows.h"

#include "cd/UCD.h"
#include "disks/UData.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "trees/DBTreeView.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

using platform::widgets::TDBGrid;
using namespace editingtest;

namespace {

// out is the picture folder, set once in main and read by every save.
QString out;

// The file name is placed inside out. A widget that grab cannot render leaves an empty image, and
// the result of save is not checked.
void save(QWidget *w, const QString &name)
{
    QTest::qWait(200); // what a user sees once the window has settled
    w->grab().save(QDir(out).filePath(name));
}

// n made-up rows of a table: columns takes the values of what, in which i is the row's number
// (1..n) and name a made-up name of a few kinds: Cyrillic with quotes, an apostrophe, a per
// cent, an underscore (cut to size).
QString fill(const QString &table, const QString &columns, const QString &what, int n, int size = 40)
{
    // A recursive CTE numbers rows 1..n, and i%4 picks the name kind: 0 gives 'Ёжик «i»', 1 gives
    // O'Brien i (the doubled quote is SQL's apostrophe), 2 gives 'Скидка i%', 3 gives 'file_i'.
    // substr then cuts the name to size; i=6 gives 'Скидка 6%'. columns and what are pasted in as
    // raw SQL, so what can use both i and name.
    return QStringLiteral("insert into %1(%2) select %3 from (with recursive n(i) as (select 1 union all select i + 1 "
                          "from n where i < %4) select i, substr(case i % 4 when 0 then 'Ёжик «' || i || '»' when 1 "
                          "then 'O''Brien ' || i when 2 then 'Скидка ' || i || '%' else 'file_' || i end, 1, %5) "
                          "as name from n)")
        .arg(table, columns, what)
        .arg(n)
        .arg(size);
}

// Any catalogue name other than books, video or cd takes the disks branch. There, state names are
// cut to 15 characters and every disk gets category 6.
void moreRows(const QString &catalogue, cataloguetest::CatalogueFolder &c)
{
    if (catalogue == "books")
        c.exec({fill("Authors", "ShortName", "name", 300), fill("Contests", "ContestID, ContestName", "i + 100, name", 200),
                fill("Books", "Title", "name", 300),
                fill("Places", "Place, \"Position\", BookID", "'Шкаф ' || name, i, 1", 12)});
    else if (catalogue == "video")
        c.exec({fill("Company", "\"Type\", Name", "'c', name", 300), fill("Peoples", "Name", "name", 300),
                fill("Cassette", "Name", "name", 300)});
    else if (catalogue == "cd")
        c.exec({fill("Bands", "Band", "name", 300), fill("Albums", "Album", "name", 200), fill("CD", "Name", "name", 300)});
    else
        c.exec({fill("STATES", "NAME", "name", 200, 15), fill("T_DISKS", "F_DISKNAME, F_CATEGORYID", "name, 6", 300)});
}

// One grid picture: the catalogue and window passed to open, the grid's object name, the column to
// type into (empty means the first), and the text typed.
struct Shot {
    const char *catalogue, *window, *grid, *column, *typed;
};

void gridShot(const Shot &s)
{
    Opened o;
    o.moreRows = [&](cataloguetest::CatalogueFolder &c) { moreRows(s.catalogue, c); };
    open(o, s.catalogue, s.window);
    if (!o.window)
        return;
    // The grid is looked up by object name. If it is missing, a warning is printed and the shot is
    // skipped.
    auto *g = o.window->findChild<TDBGrid *>(s.grid);
    if (!g) {
        qWarning("%s not found", s.grid);
        return;
    }
    o.window->show();
    showPageOf(g);
    o.window->activateWindow();
    if (!QTest::qWaitForWindowActive(o.window))
        qWarning("%s: the window did not become active; the keys may go elsewhere", s.grid);
    g->setFocus();
    const int rows = g->datasetModel()->rowCount();
    // ColumnOf returning a negative value falls back to column 0, the same as an empty column
    // name.
    int col = QString(s.column).isEmpty() ? 0 : g->ColumnOf(s.column);
    if (col < 0)
        col = 0;
    // The last row is made current so the following Down starts from it. With no rows, Down is
    // pressed with no current index.
    if (rows)
        g->setCurrentIndex(g->datasetModel()->index(rows - 1, col));
    key(Qt::Key_Down);
    // The chosen column is set again on whatever row Down left current, so the typed text goes
    // into that column.
    g->setCurrentIndex(g->datasetModel()->index(g->currentIndex().row(), col));
    typeText(QString::fromUtf8(s.typed));
    save(o.window, QStringLiteral("grid-%1-%2-%3.png").arg(s.catalogue, s.window, s.grid));
    // The picture is taken before the two Escape presses, so it shows the row while it is still
    // being added.
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
}

// Each catalogue runs its own RunForm with its own arguments. Only disks has no tab bar, so tabs
// stays null and the tree branch runs instead.
void addShot(const QString &catalogue)
{
    Opened o;
    o.moreRows = [&](cataloguetest::CatalogueFolder &c) { moreRows(catalogue, c); };
    if (catalogue == "books")
        make<bookstest::Catalogue>(o);
    else if (catalogue == "video")
        make<videotest::Catalogue>(o);
    else if (catalogue == "cd")
        make<cdtest::Catalogue>(o);
    else
        make<disktest::Catalogue>(o);
    QWidget *main = nullptr;
    QTabBar *tabs = nullptr;
    QPushButton *add = nullptr;
    if (catalogue == "books") {
        leaf::RunForm(1, nullptr, nullptr);
        main = leaf::G().BooksForm, tabs = leaf::G().BooksForm->TabControl1, add = leaf::G().BooksForm->cmdNew;
    } else if (catalogue == "video") {
        reel::RunForm(4, nullptr);
        main = reel::G().VideoForm, tabs = reel::G().VideoForm->TabControl1, add = reel::G().VideoForm->cmdAdd;
    } else if (catalogue == "cd") {
        disc::RunForm(7, nullptr);
        main = disc::G().CDForm, tabs = disc::G().CDForm->TabControl1, add = disc::G().CDForm->cmdAdd;
    } else {
        drive::RunForm(10, nullptr);
        auto *w = drive::G().DataForm;
        main = w, add = w->cmdNew;
    }
    main->resize(1000, 700);
    main->show();
    if (!QTest::qWaitForWindowExposed(main))
        qWarning("the main window was not shown; the pictures may be empty");
    // Every tab from index 1 whose text starts with 'O' is clicked, and the last match stays
    // selected. Index 0 is never clicked.
    if (tabs) {
        // The letter tab of "O'Brien ..." names.
        for (int i = 1; i < tabs->count(); ++i)
            if (tabs->tabText(i).startsWith(u'O'))
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
    } else {
        // Every tree item named exactly "Фильмы" at any depth is made current in turn. CheckBox1
        // is then clicked once, which toggles it.
        auto *w = drive::G().DataForm;
        for (QTreeWidgetItem *n : w->DBTreeView1->findItems(QStringLiteral("Фильмы"), Qt::MatchExactly | Qt::MatchRecursive))
            w->DBTreeView1->setCurrentItem(n);
        w->CheckBox1->click();
    }
    save(main, QStringLiteral("add-%1-1-list.png").arg(catalogue));
    // The timer is set before Add is clicked. If the click opens a modal editor, it does not
    // return until that editor closes, so the handler types into the editor, takes its picture and
    // closes it. With no modal dialog, the handler does nothing.
    QTimer::singleShot(200, main, [&] {
        auto *ed = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!ed)
            return;
        // The name field is Title for books, F_DISKNAME for disks and Name for the others. It is
        // compared without case, and only visible editors get the text.
        const QString nameField = catalogue == "books" ? "Title" : catalogue == "disks" ? "F_DISKNAME" : "Name";
        for (auto *e : ed->findChildren<platform::widgets::TDBEdit *>())
            if (e->DataField().compare(nameField, Qt::CaseInsensitive) == 0 && e->isVisible()) {
                e->setFocus();
                typeText(QStringLiteral("Zoo «новый» 5%_"));
            }
        save(ed, QStringLiteral("add-%1-2-editor.png").arg(catalogue));
        ed->close();
    });
    QTest::mouseClick(add, Qt::LeftButton);
    // This picture is taken after the editor has closed, so it shows the list again.
    save(main, QStringLiteral("add-%1-3-after.png").arg(catalogue));
    main->close();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Pictures go to the current directory when no folder is given.
    out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    const Shot shots[] = {
        {"books", "spr", "DBGrid1", "", "Ёжик «нов"},
        {"books", "spr", "DBGridEh4", "", "Премия «Ё"},
        {"books", "book", "DBPlace", "", "Полка 5%_"},
        {"books", "book", "grdMoreInfo", "ParName", "Бум"},
        {"books", "work", "grdAwards", "ContestName", "Hu"},
        {"video", "spr", "DBGrid2", "", "O'Hara «Ё"},
        {"video", "cassette", "DBPLace", "", "Полка 5%_"},
        {"video", "cassette", "grdMoreInfo", "ParamName", "Кач"},
        {"video", "film", "DBGridEh1", "Company", "Para"},
        {"cd", "spr", "DBGrid4", "", "Ёжик «нов"},
        {"cd", "disc", "DBPlace", "", "Полка 5%_"},
        {"cd", "disc", "grdMoreInfo", "", "Зв"},
        {"cd", "song", "grdBands", "Band", "Акв"},
        {"cd", "song", "grdAlbums", "Album", "Let"},
        {"disks", "spr", "gStates", "", "Ёж 5%_"},
        {"disks", "disk", "gParams", "", "Кач"},
    };
    // All grid shots run first, then one Add shot per catalogue in the listed order.
    for (const Shot &s : shots)
        gridShot(s);
    for (const char *c : {"books", "video", "cd", "disks"})
        addShot(c);
    return 0;
}
