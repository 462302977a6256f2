// What a collector types is never lost or stored half-way, in every catalogue: a name of blanks
// only, or one longer than its field, is refused wherever a name is added, and the reference
// lists' name box starts empty for the next name; a record that cannot be saved keeps its editor open
// with the typed values; a row still being edited in a reference list is saved when the window
// or the program closes, or the window stays open and says why.
#include "fixtures/HeldFile.h"
#include "fixtures/ModalAnswers.h"
#include "fixtures/OpenWindows.h"

#include "books/UNewUnit.h"
#include "books/UState.h"
#include "cd/UNewUnit.h"
#include "disks/UData.h"
#include "disks/UState.h"
#include "host/schema/SchemaFile.h"
#include "host/shell/UMain.h"
#include "kit/editors/UNewItem.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/DBGrid.h"
#include "video/UNewUnit.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>

using platform::widgets::TDBGrid;
using namespace platform::db;

namespace {

using namespace editingtest;

const QString kBlankName = QStringLiteral("A name cannot consist of blanks only.");
const QString kRefused = QStringLiteral("the disk is write-protected");

platform::ScriptedUiService &uiOf(Opened &o) { return static_cast<cataloguetest::CatalogueFolder *>(o.folder)->ui; }

void showAndActivate(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Every change of a table refused from now on, as a locked or read-only database refuses it.
void refuseChanges(Opened &o, const QString &table)
{
    o.folder->exec({QStringLiteral("create trigger refuse_update before update on \"%1\" begin select raise(abort, '%2'); end")
                        .arg(table, kRefused),
                    QStringLiteral("create trigger refuse_insert before insert on \"%1\" begin select raise(abort, '%2'); end")
                        .arg(table, kRefused)});
}
void acceptChanges(Opened &o)
{
    o.folder->exec({QStringLiteral("drop trigger refuse_update"), QStringLiteral("drop trigger refuse_insert")});
}

// The picker of the catalogue's editor (books, video, audio) over that editor.
QDialog *openPicker(Opened &o, const QString &catalogue)
{
    QDialog *p = nullptr;
    if (catalogue == "books")
        p = new leaf::TNewUnitForm(o.window);
    else if (catalogue == "video")
        p = new reel::TNewUnitForm(o.window);
    else
        p = new disc::TNewUnitForm(o.window);
    p->setAttribute(Qt::WA_DeleteOnClose, false);
    return p;
}

// The window a name is typed into: one of the catalogue's (see open), a picker over its editor,
// the lending dialog over its list, or the new-item dialog over its editor.
QWidget *nameWindow(Opened &o, const QString &catalogue, const QString &window, std::unique_ptr<QWidget> &made)
{
    if (window == "picker") {
        open(o, catalogue, catalogue == "books" ? "book" : catalogue == "video" ? "cassette" : "disc");
        made.reset(openPicker(o, catalogue));
    } else if (window == "lending") {
        open(o, catalogue, catalogue == "books" ? "book" : "disk");
        if (catalogue == "books")
            made = std::make_unique<leaf::TStateForm>(leaf::G().BooksForm);
        else
            made = std::make_unique<drive::TStateForm>(drive::G().DataForm);
    } else if (window == "newitem") {
        open(o, "video", "cassette");
        auto *picker = new kit::TfrmNewItem(o.window, reel::LanguageFile());
        picker->SetList(reel::G().VDM->tblPeople, QStringLiteral("Name"));
        made.reset(picker);
    } else {
        open(o, catalogue, window);
        return o.window;
    }
    return made.get();
}

// The focus in a line edit or box, what it shows selected to be typed over.
void focusBox(QWidget *target)
{
    target->setFocus();
    QTRY_VERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
    if (auto *combo = qobject_cast<QComboBox *>(target))
        combo->lineEdit()->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        edit->selectAll();
}

// Puts the focus where a name is typed over what is there: a line edit or box, or a cell of a
// grid's column (in a new row for a lookup column).
void focusForTyping(QWidget *target, const QString &column)
{
    if (auto *grid = qobject_cast<TDBGrid *>(target)) {
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        const int col = grid->ColumnOf(column);
        QVERIFY(col >= 0);
        if (grid->ColumnField(col)->Lookup()) {
            const int rows = grid->datasetModel()->rowCount();
            if (rows)
                grid->setCurrentIndex(grid->datasetModel()->index(rows - 1, 0));
            key(Qt::Key_Down);
            grid->setCurrentIndex(grid->datasetModel()->index(grid->currentIndex().row(), col));
        } else {
            QVERIFY(grid->datasetModel()->rowCount() > 0);
            grid->setCurrentIndex(grid->datasetModel()->index(0, col));
        }
        return;
    }
    focusBox(target);
}

// A realistic name of exactly n characters.
QString nameOf(int n)
{
    QString s;
    while (s.size() < n)
        s += QStringLiteral("Ёлкин «Дом» 100%_ ");
    s.truncate(n);
    if (s.endsWith(QLatin1Char(' ')))
        s[n - 1] = QLatin1Char('x');
    return s;
}

// A name typed is added with a key (Return, Tab) or a button of the window.
void pressKeyOrButton(QWidget *w, const QString &press)
{
    if (press == "Return") {
        key(Qt::Key_Return);
    } else if (press == "Tab") {
        key(Qt::Key_Tab);
    } else {
        auto *b = w->findChild<QPushButton *>(press);
        QVERIFY2(b, qPrintable(press + " not found"));
        b->click();
    }
}

// The catalogue's plug-in closed, as the program does when it closes.
void closeProgram(const QString &catalogue)
{
    if (catalogue == "books")
        leaf::DestroyForm();
    else if (catalogue == "video")
        reel::DestroyForm();
    else if (catalogue == "cd")
        disc::DestroyForm();
    else
        drive::DestroyForm();
}

} // namespace

class TestNamesAndPosts : public QObject {
    Q_OBJECT
private slots:
    // Blanks typed as a name and "added" in every way a name is added: refused with the reason,
    // nothing added to the list.
    void blankNamesRefused_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window"); // "picker": the editor's picker of a new title
        QTest::addColumn<QString>("box");    // the line edit, lookup box or grid typed into
        QTest::addColumn<QString>("press");  // a button, or a key: Return, Tab
        QTest::addColumn<QString>("table");  // the list that must not grow
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: none
        auto row = [](const char *cat, const char *win, const char *box, const char *press, const char *table,
                      const char *typed = "   ", const QString &message = kBlankName) {
            QTest::addRow("%s %s %s %s '%s'", cat, win, box, press, typed)
                << QString(cat) << QString(win) << QString(box) << QString(press) << QString(table)
                << QString::fromUtf8(typed) << message;
        };
        // The name box of the reference lists.
        row("books", "spr", "eName", "Return", "Authors");
        row("books", "spr", "eName", "cmdAdd", "Authors");
        row("video", "spr", "eName", "Return", "Peoples");
        row("video", "spr", "eName", "cmdAdd", "Peoples");
        row("cd", "spr", "eName", "Return", "Bands");
        row("cd", "spr", "eName", "cmdAdd", "Bands");
        row("disks", "spr", "eName", "Return", "T_CATEGORY");
        // The pickers' "Add author/band/company" and "Add title".
        row("books", "picker", "eName", "cmdAddAuthor", "Authors");
        row("books", "picker", "eName", "cmdAddTitle", "Cont_Unit");
        row("video", "picker", "eName", "cmdAddAuthor", "Company");
        row("video", "picker", "eName", "cmdAddTitle", "Films");
        row("cd", "picker", "eName", "cmdAddAuthor", "Bands");
        row("cd", "picker", "eName", "cmdAddTitle", "Songs");
        // Typed into a lookup box of an editor.
        row("video", "cassette", "cmbDPublish", "Tab", "Company");
        row("cd", "disc", "cmbDPublish", "Tab", "Publisher");
        row("disks", "disk", "cbPlace", "Tab", "T_PLACE");
        // A listed name with blanks around it is that name: no question, no second row.
        row("video", "cassette", "cmbDPublish", "Tab", "Company", " Видеосервис  ", QString());
        row("cd", "disc", "cmbDPublish", "Tab", "Publisher", "  Мелодия ", QString());
        // Typed into a lookup column of an editor's grid.
        row("books", "work", "grdAwards", "Return", "Contests");
        row("video", "film", "DBGridEh1", "Return", "Company");
    }
    void blankNamesRefused()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, press);
        QFETCH(QString, table);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Opened o;
        const bool picker = window == "picker";
        open(o, catalogue, picker ? (catalogue == "books" ? "book" : catalogue == "video" ? "cassette" : "disc") : window);
        QVERIFY(o.window);
        std::unique_ptr<QDialog> pickerWindow;
        QWidget *w = o.window;
        if (picker) {
            pickerWindow.reset(openPicker(o, catalogue));
            w = pickerWindow.get();
        }
        showAndActivate(w);
        auto *target = w->findChild<QWidget *>(box);
        QVERIFY2(target, qPrintable(box + " not found"));
        showPageOf(target);
        const int before = o.folder->count('"' + table + '"');
        uiOf(o).requests.clear();
        if (auto *grid = qobject_cast<TDBGrid *>(target)) {
            // A new row, the blanks typed into its lookup column.
            grid->setFocus();
            QTRY_VERIFY(grid->hasFocus());
            const int rows = grid->datasetModel()->rowCount();
            if (rows)
                grid->setCurrentIndex(grid->datasetModel()->index(rows - 1, 0));
            key(Qt::Key_Down);
            int col = -1;
            for (int c = 0; c < grid->ColumnCount() && col < 0; ++c)
                if (grid->ColumnField(c)->Lookup())
                    col = c;
            QVERIFY(col >= 0);
            grid->setCurrentIndex(grid->datasetModel()->index(grid->currentIndex().row(), col));
        } else {
            focusBox(target); // what the box shows is typed over
        }
        typeText(typed);
        pressKeyOrButton(w, press);
        QCoreApplication::processEvents();
        QCOMPARE(uiOf(o).messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(o.folder->count('"' + table + '"'), before);
    }

    // Every lookup box of a window that offers to add a typed name, each given a new name ended
    // with Enter or Tab, the question answered on screen (a modal window with its own event
    // loop, which takes the focus from the box): one question, asked before anything is
    // stored; Yes stores the name once and the box takes it, No stores nothing.
    void addNameFromBox_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window"); // see nameWindow
        QTest::addColumn<int>("press");
        QTest::addColumn<bool>("yes");
        const char *windows[][2] = {{"books", "book"},  {"books", "work"},  {"books", "lending"}, {"video", "cassette"},
                                    {"video", "spr"},   {"cd", "disc"},     {"disks", "disk"},    {"disks", "lending"}};
        for (const auto &w : windows)
            for (int press : {int(Qt::Key_Return), int(Qt::Key_Tab)})
                for (bool yes : {true, false})
                    QTest::addRow("%s %s %s %s", w[0], w[1], press == Qt::Key_Tab ? "Tab" : "Enter", yes ? "Yes" : "No")
                        << QString(w[0]) << QString(w[1]) << press << yes;
    }
    void addNameFromBox()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(int, press);
        QFETCH(bool, yes);
        using platform::widgets::TDBLookupComboBox;
        Opened o;
        std::unique_ptr<QWidget> made;
        QWidget *w = nameWindow(o, catalogue, window, made);
        QVERIFY(w);
        showAndActivate(w);
        testfixture::ModalAnswers answers(uiOf(o));
        int tried = 0;
        for (TDBLookupComboBox *box : w->findChildren<TDBLookupComboBox *>()) {
            if (!box->OnNotInList)
                continue;
            showPageOf(box);
            QCoreApplication::processEvents();
            if (!box->isVisible() || !box->isEnabled() || box->lineEdit()->isReadOnly())
                continue;
            TDataSet *list = box->ListSource() ? box->ListSource()->DataSet() : nullptr;
            auto *table = qobject_cast<TTable *>(list);
            QVERIFY2(table, qPrintable(box->objectName()));
            QString tableName = table->TableName;
            if (tableName.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
                tableName.chop(3);
            const TField *shown = list->FindField(box->ListField);
            QVERIFY(shown);
            const QString name = (QString::number(++tried) + QStringLiteral(" Омега «Ё» 5%_'"))
                                     .left(shown->Size() > 0 ? shown->Size() : 30);
            const QString stored = QStringLiteral("select count(*) from \"%1\" where \"%2\" = ?").arg(tableName, box->ListField);
            QCOMPARE(o.folder->value(stored, {name}).toInt(), 0);
            int whileAsked = -1;
            answers.whileOpen = [&](const platform::UiRequest &) { whileAsked = o.folder->value(stored, {name}).toInt(); };
            answers.asked = 0;
            answers.push(yes ? platform::BtnYes : platform::BtnNo);
            uiOf(o).requests.clear();
            focusBox(box);
            typeText(name);
            key(press);
            QCoreApplication::processEvents();
            const QString where = box->objectName() + ": " + uiOf(o).messages().join(" | ");
            QVERIFY2(answers.asked == 1, qPrintable(where));
            QVERIFY2(uiOf(o).messages().first().contains(name), qPrintable(where));
            QVERIFY2(whileAsked == 0, qPrintable(where));
            QVERIFY2(o.folder->value(stored, {name}).toInt() == (yes ? 1 : 0), qPrintable(where));
            QVERIFY2(box->currentText() == (yes ? name : box->currentText()), qPrintable(where));
            if (!yes)
                QVERIFY2(box->currentText() != name, qPrintable(where));
            showAndActivate(w);
        }
        QVERIFY(tried > 0);
    }

    // A name added in a reference list while another program holds the catalogue file (as
    // sqlite3 does after BEGIN EXCLUSIVE): refused once, the reason naming the list the user
    // sees and none of the program's inner names; nothing of the refused row is left pending.
    // Once the file is let go, the same Enter stores the name once, and no empty row.
    void refusedAddLeavesNothing_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<int>("page"); // Ctrl+digit first; 0: none
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addRow("books Authors") << "books" << 0 << "Authors" << "ShortName";
        QTest::addRow("books Publishers") << "books" << 2 << "Publisher" << "Name";
        QTest::addRow("video Peoples") << "video" << 0 << "Peoples" << "Name";
        QTest::addRow("cd Bands") << "cd" << 0 << "Bands" << "Band";
        QTest::addRow("disks categories") << "disks" << 0 << "T_CATEGORY" << "F_CATEGORYNAME";
    }
    void refusedAddLeavesNothing()
    {
        QFETCH(QString, catalogue);
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QString, field);
        Opened o;
        std::unique_ptr<QWidget> made;
        QWidget *w = nameWindow(o, catalogue, "spr", made);
        QVERIFY(w);
        showAndActivate(w);
        if (page) {
            QTest::keyClick(w, Qt::Key(Qt::Key_0 + page), Qt::ControlModifier);
            QCoreApplication::processEvents();
        }
        auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        QVERIFY(tabs);
        // The page's caption without its number ("1. Categories").
        const QString caption = tabs->tabText(tabs->currentIndex())
                                    .remove(QLatin1Char('&'))
                                    .remove(QRegularExpression(QStringLiteral("^\\d+\\.\\s*")))
                                    .trimmed();
        auto *box = w->findChild<QLineEdit *>(QStringLiteral("eName"));
        QVERIFY(box);
        const QString name = QStringLiteral("Замятин Е. «Мы» 5%_'");
        const QString named = QStringLiteral("select count(*) from \"%1\" where \"%2\" = ?").arg(table, field);
        const QString empty = QStringLiteral("select count(*) from \"%1\" where \"%2\" is null or \"%2\" = ''").arg(table, field);
        const int rows = o.folder->count('"' + table + '"');
        const int empties = o.folder->value(empty).toInt();
        focusBox(box);
        typeText(name);
        QStringList told;
        QStringList inner; // the names of the program's datasets
        for (TDataSet *ds : w->findChildren<TDataSet *>())
            inner << ds->objectName();
        for (TDataSet *ds : qApp->findChildren<TDataSet *>())
            inner << ds->objectName();
        {
            testfixture::HeldFile other(platform::db::aliasDatabaseFile(o.folder->alias));
            QVERIFY(other.held());
            uiOf(o).requests.clear();
            key(Qt::Key_Return);
            told = uiOf(o).messages();
        }
        // The file let go: the name is still in the box, and the same Enter adds it.
        QCOMPARE(box->text(), name);
        uiOf(o).requests.clear();
        focusBox(box);
        key(Qt::Key_End);
        key(Qt::Key_Return);
        QVERIFY2(uiOf(o).messages().isEmpty(), qPrintable(uiOf(o).messages().join('\n')));
        QCOMPARE(o.folder->value(named, {name}).toInt(), 1);
        QCOMPARE(o.folder->value(empty).toInt(), empties);
        QCOMPARE(o.folder->count('"' + table + '"'), rows + 1);
        QVERIFY2(told.size() == 1, qPrintable(told.join('\n')));
        QVERIFY2(told.first().startsWith(caption + QStringLiteral(": ")), qPrintable(told.first() + " / " + caption));
        for (const QString &n : inner)
            QVERIFY2(n.isEmpty() || !told.first().contains(n + QLatin1Char(':')), qPrintable(told.first()));
    }

    // A text pasted with a null character in it, into a name box, a lookup box or column, or a
    // plain cell: refused with the reason, nothing stored (the text would be found by nothing).
    void nullCharacterRefused_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window"); // see nameWindow
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column"); // of a grid
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("table");
        auto row = [](const char *cat, const char *win, const char *box, const char *column, const char *press,
                      const char *table) {
            QTest::addRow("%s %s %s %s", cat, win, box, *column ? column : press)
                << QString(cat) << QString(win) << QString(box) << QString(column) << QString(press) << QString(table);
        };
        row("books", "spr", "eName", "", "Return", "Authors");
        row("video", "spr", "eName", "", "cmdAdd", "Peoples");
        row("cd", "spr", "eName", "", "Return", "Bands");
        row("disks", "spr", "eName", "", "Return", "T_CATEGORY");
        row("video", "cassette", "cmbDPublish", "", "Tab", "Company");
        row("books", "work", "grdAwards", "ContestName", "Return", "Contests");
        row("video", "spr", "DBGrid1", "Name", "Return", "Peoples");
        row("disks", "spr", "gStates", "NAME", "Return", "STATES");
    }
    void nullCharacterRefused()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, press);
        QFETCH(QString, table);
        Opened o;
        std::unique_ptr<QWidget> made;
        QWidget *w = nameWindow(o, catalogue, window, made);
        QVERIFY(w);
        showAndActivate(w);
        auto *target = w->findChild<QWidget *>(box);
        QVERIFY2(target, qPrintable(box + " not found"));
        showPageOf(target);
        focusForTyping(target, column);
        const int before = o.folder->count('"' + table + '"');
        const QString pasted = QStringLiteral("Z1") + QChar(0) + QStringLiteral("Z2");
        uiOf(o).requests.clear();
        typeText(QStringLiteral("Z")); // a cell opens its editor with the first key
        QApplication::clipboard()->setText(pasted);
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_V, Qt::ControlModifier);
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget()))
            line = combo->lineEdit();
        QVERIFY(line);
        QCOMPARE(line->text(), pasted);
        pressKeyOrButton(w, press);
        QCoreApplication::processEvents();
        const QStringList told = uiOf(o).messages();
        QVERIFY2(told.size() == 1 && told.first().contains(QStringLiteral("null character")), qPrintable(told.join('\n')));
        QCOMPARE(o.folder->count('"' + table + '"'), before);
    }

    // A name one character longer than the field it goes into, typed and added in every way a
    // name is added (name boxes, pickers, lookup boxes, lookup and plain grid cells, the new-item
    // dialog, the lending dialog's state box): refused with the field's width, nothing stored,
    // neither whole nor cut.
    void longNamesRefused_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window"); // see nameWindow
        QTest::addColumn<int>("page");       // Ctrl+digit first; 0: none
        QTest::addColumn<QString>("box");    // the line edit, box or grid typed into
        QTest::addColumn<QString>("column"); // of a grid
        QTest::addColumn<QString>("press");  // a button, or a key: Return, Tab
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        auto row = [](const char *cat, const char *win, int page, const char *box, const char *column, const char *press,
                      const char *table, const char *field, int width) {
            QTest::addRow("%s %s %s %s", cat, win, box, *column ? column : press)
                << QString(cat) << QString(win) << page << QString(box) << QString(column) << QString(press)
                << QString(table) << QString(field) << width;
        };
        // The name box of the four reference-list windows.
        row("books", "spr", 0, "eName", "", "Return", "Authors", "ShortName", 40);
        row("books", "spr", 7, "eName", "", "cmdAdd", "States", "Name", 30);
        row("video", "spr", 0, "eName", "", "Return", "Peoples", "Name", 30);
        row("cd", "spr", 0, "eName", "", "cmdAdd", "Bands", "Band", 50);
        row("disks", "spr", 0, "eName", "", "Return", "T_CATEGORY", "F_CATEGORYNAME", 30);
        row("disks", "spr", 2, "eName", "", "Return", "STATES", "NAME", 15);
        row("disks", "spr", 2, "eName", "", "cmdAdd", "STATES", "NAME", 15);
        // The editors' pickers.
        row("books", "picker", 0, "eName", "", "cmdAddAuthor", "Authors", "ShortName", 40);
        row("video", "picker", 0, "eName", "", "cmdAddAuthor", "Company", "Name", 40);
        row("cd", "picker", 0, "eName", "", "cmdAddAuthor", "Bands", "Band", 50);
        // Lookup boxes of the editors.
        row("video", "cassette", 0, "cmbDPublish", "", "Tab", "Company", "Name", 40);
        row("cd", "disc", 0, "cmbDPublish", "", "Tab", "Publisher", "Name", 100);
        row("disks", "disk", 0, "cbPlace", "", "Tab", "T_PLACE", "F_PLACENAME", 30);
        // Lookup columns of the editors' grids.
        row("books", "work", 0, "grdAwards", "ContestName", "Return", "Contests", "ContestName", 200);
        row("video", "film", 0, "DBGridEh1", "Company", "Return", "Company", "Name", 40);
        // Cells of the reference lists' grids.
        row("disks", "spr", 2, "gStates", "NAME", "Return", "STATES", "NAME", 15);
        row("video", "spr", 0, "DBGrid1", "Name", "Return", "Peoples", "Name", 30);
        row("cd", "spr", 0, "DBGrid4", "Band", "Return", "Bands", "Band", 50);
        // The new-item dialog and the lending dialog's state box.
        row("video", "newitem", 0, "cbName", "", "bOk", "Peoples", "Name", 30);
        // A company's name has one width, the data module's, in the grids, the name boxes and
        // the editors alike (its stored column is wider); a specialty's short name likewise.
        row("video", "spr", 2, "eName", "", "Return", "Company", "Name", 40);
        row("video", "spr", 2, "DBGrid2", "Name", "Return", "Company", "Name", 40);
        row("video", "spr", 6, "eName", "", "cmdAdd", "Company", "Name", 40);
        row("video", "spr", 6, "DBGrid4", "Name", "Return", "Company", "Name", 40);
        row("video", "spr", 7, "DBGrid5", "ShortSpec", "Return", "Specialty", "ShortSpec", 5);
        row("books", "lending", 0, "DBLookupComboBox1", "", "Tab", "States", "Name", 30);
        row("disks", "lending", 0, "DBLookupComboBox1", "", "Tab", "STATES", "NAME", 15);
    }
    void longNamesRefused()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(int, page);
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, press);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(int, width);
        Opened o;
        std::unique_ptr<QWidget> made;
        QWidget *w = nameWindow(o, catalogue, window, made);
        QVERIFY(w);
        showAndActivate(w);
        if (page) {
            QTest::keyClick(w, Qt::Key(Qt::Key_0 + page), Qt::ControlModifier);
            QCoreApplication::processEvents();
        }
        auto *target = w->findChild<QWidget *>(box);
        QVERIFY2(target, qPrintable(box + " not found"));
        showPageOf(target);
        focusForTyping(target, column);
        const QString typed = nameOf(width + 1);
        const int before = o.folder->count('"' + table + '"');
        const QString stored = QStringLiteral("select count(*) from \"%1\" where \"%2\" in (?, ?)").arg(table, field);
        uiOf(o).requests.clear();
        typeText(typed);
        pressKeyOrButton(w, press);
        QCoreApplication::processEvents();
        const QStringList told = uiOf(o).messages();
        QVERIFY2(told.size() == 1 && told.first().contains(QString::number(width)), qPrintable(told.join('\n')));
        QCOMPARE(o.folder->count('"' + table + '"'), before);
        QCOMPARE(o.folder->value(stored, {typed, typed.left(width)}).toInt(), 0);
        // The name box keeps what was typed, to be shortened.
        if (auto *edit = qobject_cast<QLineEdit *>(target))
            QCOMPARE(edit->text(), typed);
    }

    // Where a data module gives a text field its width, that width holds: it is what the program
    // refuses at. The stored column, from the schema file, is never narrower, so a longer value
    // that another program stored stays whole; it is wider in these places only.
    void dataModuleWidthsHold_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QStringList>("wider"); // table.field: stored width > the data module's
        QTest::newRow("books") << "books" << "bookdb.ini" << QStringList();
        QTest::newRow("video") << "video" << "videodb.ini"
                               << QStringList{"COMPANY.Name 50>40 (tblComCreator)", "COMPANY.Name 50>40 (tblComPublish)",
                                              "SPECIALTY.ShortSpec 10>5 (tblSpec)"};
        QTest::newRow("cd") << "cd" << "cddb.ini" << QStringList();
        QTest::newRow("disks") << "disks" << "datadb.ini" << QStringList();
    }
    void dataModuleWidthsHold()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, schema);
        QFETCH(QStringList, wider);
        Opened o;
        open(o, catalogue, "spr");
        QObject *dm = catalogue == "books"   ? static_cast<QObject *>(leaf::G().BDM)
                      : catalogue == "video" ? static_cast<QObject *>(reel::G().VDM)
                      : catalogue == "cd"    ? static_cast<QObject *>(disc::G().CDDM)
                                             : static_cast<QObject *>(drive::G().DDM);
        QVERIFY(dm);
        const host::Schema tables = host::readSchemaFile(QStringLiteral(CATALOG_SOURCE_DIR "/data/") + schema);
        QStringList found;
        int compared = 0;
        for (TTable *t : dm->findChildren<TTable *>()) {
            const QString name = QString(t->TableName).section(QLatin1Char('.'), 0, 0);
            const host::SchemaTable *st = nullptr;
            for (const host::SchemaTable &x : tables.Tables)
                if (x.FileName.section(QLatin1Char('.'), 0, 0).compare(name, Qt::CaseInsensitive) == 0)
                    st = &x;
            if (!st)
                continue;
            for (TField *f : t->Fields()) {
                if (f->FieldKind() != fkData || f->DataType() != ftString || f->Size() <= 0)
                    continue;
                for (const host::FieldDescription &d : st->Fields) {
                    if (d.Name.compare(f->FieldName(), Qt::CaseInsensitive) != 0)
                        continue;
                    ++compared;
                    const int stored = d.sizeValue(st->FileName);
                    QVERIFY2(stored >= f->Size(), qPrintable(QStringLiteral("%1.%2 %3<%4").arg(name, d.Name).arg(stored).arg(f->Size())));
                    if (stored > f->Size())
                        found << QStringLiteral("%1.%2 %3>%4 (%5)")
                                     .arg(st->FileName.section(QLatin1Char('.'), 0, 0), d.Name)
                                     .arg(stored)
                                     .arg(f->Size())
                                     .arg(t->objectName());
                }
            }
        }
        QVERIFY(compared > 0);
        found.sort();
        QCOMPARE(found, wider);
    }

    // Names typed one after another into a reference list's name box, each added with Enter or
    // "Add": each is stored as typed, a name as long as its field whole, and the box is empty
    // for the next one.
    void nameBoxStartsEmpty_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        QTest::newRow("books authors") << "books" << 1 << "Authors" << "ShortName" << 40;
        QTest::newRow("video people") << "video" << 1 << "Peoples" << "Name" << 30;
        QTest::newRow("audio bands") << "cd" << 1 << "Bands" << "Band" << 50;
        QTest::newRow("disk categories") << "disks" << 1 << "T_CATEGORY" << "F_CATEGORYNAME" << 30;
        QTest::newRow("disk states") << "disks" << 2 << "STATES" << "NAME" << 15;
        QTest::newRow("disk other") << "disks" << 3 << "PARAMETERS" << "Name" << 15;
    }
    void nameBoxStartsEmpty()
    {
        QFETCH(QString, catalogue);
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(int, width);
        Opened o;
        open(o, catalogue, "spr");
        QVERIFY(o.window);
        showAndActivate(o.window);
        QTest::keyClick(o.window, Qt::Key(Qt::Key_0 + page), Qt::ControlModifier);
        auto *name = o.window->findChild<QLineEdit *>(QStringLiteral("eName"));
        auto *add = o.window->findChild<QPushButton *>(QStringLiteral("cmdAdd"));
        QVERIFY(name && add);
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        const QStringList names{QStringLiteral("Alpha"), QStringLiteral("Бета «2» 5%_'"), nameOf(width)};
        uiOf(o).requests.clear();
        for (int i = 0; i < names.size(); ++i) {
            typeText(names[i]);
            if (i == 1)
                add->click();
            else
                key(Qt::Key_Return);
            QCOMPARE(name->text(), QString());
        }
        QCOMPARE(uiOf(o).messages(), QStringList());
        const QString count = QStringLiteral("select count(*) from \"%1\" where \"%2\" = ?").arg(table, field);
        for (const QString &n : names)
            QVERIFY2(o.folder->value(count, {n}).toInt() == 1, qPrintable(n));
        QCOMPARE(o.folder->value(count, {QStringLiteral("AlphaБета «2» 5%_'")}).toInt(), 0);
    }

    // A record that cannot be saved when its editor is left: the editor stays open with what was
    // typed and says why; once the database takes it, the same button saves and closes.
    void failedSaveKeepsTheEditor_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("exit");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("stored"); // the name as stored, by the record's key
        QTest::newRow("book card") << "books" << "book" << "bName" << "cmdExit" << "Books"
                                   << "select Title from Books where ID = 1";
        QTest::newRow("cassette editor") << "video" << "cassette" << "bName" << "cmdExit" << "Cassette"
                                         << "select Name from Cassette where ID = 1";
        QTest::newRow("disc editor") << "cd" << "disc" << "bName" << "cmdExit" << "CD"
                                     << "select Name from CD where DiscID = 1";
        QTest::newRow("disk editor") << "disks" << "disk" << "edName" << "cmdClose" << "T_DISKS"
                                     << "select F_DISKNAME from T_DISKS where F_DISKID = 1";
    }
    void failedSaveKeepsTheEditor()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, exit);
        QFETCH(QString, table);
        QFETCH(QString, stored);
        Opened o;
        open(o, catalogue, window);
        QVERIFY(o.window);
        showAndActivate(o.window);
        auto *name = o.window->findChild<QLineEdit *>(box);
        auto *button = o.window->findChild<QPushButton *>(exit);
        QVERIFY(name && button);
        const QString was = o.folder->value(stored).toString();
        const QString typed = QStringLiteral("Ёж «1» 5%_'");
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        name->selectAll();
        typeText(typed);
        refuseChanges(o, table);
        uiOf(o).requests.clear();
        button->click();
        QCoreApplication::processEvents();
        QVERIFY(o.window->isVisible());
        QVERIFY2(!uiOf(o).messages().isEmpty(), "the failure is told");
        QVERIFY2(uiOf(o).messages().last().contains(kRefused), qPrintable(uiOf(o).messages().last()));
        QCOMPARE(name->text(), typed);
        QCOMPARE(o.folder->value(stored).toString(), was);
        // The button still works once the database takes the record.
        acceptChanges(o);
        uiOf(o).requests.clear();
        button->click();
        QCoreApplication::processEvents();
        QVERIFY(!o.window->isVisible());
        QCOMPARE(o.folder->value(stored).toString(), typed);
    }

    // A row typed into a reference list and not yet saved, the window then closed (close box) or
    // the program closed: the row is saved. A row the database refuses asks once whether to drop
    // it or go back to it: No keeps the window open on it, Yes drops it.
    void referenceListsKeepTypedRows_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("box");    // a grid (its column) or an edit box of the window
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("how");    // close, program, refused
        auto row = [](const char *cat, const char *box, const char *column, const char *table, const char *field) {
            for (const char *how : {"close", "program", "refused", "dropped"})
                QTest::addRow("%s %s %s", cat, box, how) << QString(cat) << QString(box) << QString(column)
                                                         << QString(table) << QString(field) << QString(how);
        };
        row("books", "DBEdit1", "", "Authors", "FullName");
        row("books", "DBGridEh4", "ContestName", "Contests", "ContestName");
        row("video", "DBGrid2", "Name", "Company", "Name");
        row("video", "DBGrid1", "Name", "Peoples", "Name");
        row("cd", "DBGrid4", "Band", "Bands", "Band");
        row("cd", "DBGrid3", "Name", "States", "Name");
        row("disks", "gStates", "NAME", "STATES", "NAME");
    }
    void referenceListsKeepTypedRows()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, how);
        Opened o;
        open(o, catalogue, "spr");
        QVERIFY(o.window);
        QPointer<QWidget> window = o.window;
        showAndActivate(window);
        auto *target = window->findChild<QWidget *>(box);
        QVERIFY2(target, qPrintable(box + " not found"));
        showPageOf(target);
        const QString typed = QStringLiteral("Ёж «2» 5%_'").left(12);
        const QString count = QStringLiteral("select count(*) from \"%1\" where \"%2\" = ?").arg(table, field);
        if (auto *grid = qobject_cast<TDBGrid *>(target)) {
            grid->setFocus();
            QTRY_VERIFY(grid->hasFocus());
            QVERIFY(grid->datasetModel()->rowCount() > 0);
            grid->setCurrentIndex(grid->datasetModel()->index(0, grid->ColumnOf(column)));
            typeText(typed); // the cell is still open: the row is not saved yet
            QCOMPARE(grid->DataSet()->State(), dsBrowse);
        } else {
            auto *edit = qobject_cast<QLineEdit *>(target);
            QVERIFY(edit);
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            edit->selectAll();
            typeText(typed);
        }
        QCOMPARE(o.folder->value(count, {typed}).toInt(), 0);
        uiOf(o).requests.clear();
        if (how == "dropped") {
            refuseChanges(o, table);
            window->close(); // the question unanswered: Yes, drop it
            QCoreApplication::processEvents();
            QVERIFY(!window || !window->isVisible());
            QCOMPARE(uiOf(o).messages().size(), 1);
            QVERIFY2(uiOf(o).messages().last().contains(kRefused), qPrintable(uiOf(o).messages().join('\n')));
            QCOMPARE(o.folder->value(count, {typed}).toInt(), 0);
            return;
        }
        if (how == "refused") {
            refuseChanges(o, table);
            uiOf(o).pushButton(platform::BtnNo); // go back to the row
            window->close();
            QCoreApplication::processEvents();
            QVERIFY(window && window->isVisible());
            QCOMPARE(uiOf(o).messages().size(), 1);
            QVERIFY2(uiOf(o).messages().last().contains(kRefused), qPrintable(uiOf(o).messages().join('\n')));
            QCOMPARE(o.folder->value(count, {typed}).toInt(), 0);
            acceptChanges(o);
            uiOf(o).requests.clear();
            window->close();
            QCoreApplication::processEvents();
            QVERIFY(!window || !window->isVisible());
        } else if (how == "close") {
            window->close();
            QCoreApplication::processEvents();
            QVERIFY(!window || !window->isVisible());
        } else {
            closeProgram(catalogue);
        }
        QCOMPARE(uiOf(o).messages(), QStringList());
        QCOMPARE(o.folder->value(count, {typed}).toInt(), 1);
    }

    // Books reference lists, "Conditions": letters typed into Number and Enter are refused with
    // the reason, the cell left open. Esc drops the cell's text. Every way of leaving (another
    // page, the window's Exit button, its close box, Ctrl+Q, the program's Exit button) asks
    // once whether to drop the row or go back to it: No shows the cell again, Yes drops it
    // and goes on. Nothing of the refused row is stored.
    void refusedCellNeverTraps_data()
    {
        QTest::addColumn<QString>("leave");
        for (const char *leave : {"Ctrl+1", "Exit", "close box", "Ctrl+Q", "program Exit"})
            QTest::newRow(leave) << QString(leave);
    }
    void refusedCellNeverTraps()
    {
        QFETCH(QString, leave);
        Opened o;
        open(o, "books", "spr");
        QVERIFY(o.window);
        QPointer<QWidget> window = o.window;
        showAndActivate(window);
        auto *name = window->findChild<QLineEdit *>(QStringLiteral("eName"));
        auto *lists = window->findChild<QComboBox *>(QStringLiteral("cbPubSpr"));
        auto *grid = window->findChild<TDBGrid *>(QStringLiteral("DBGridEh2"));
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        QVERIFY(name && lists && grid && tabs);
        key(Qt::Key_0, Qt::ControlModifier);
        QTRY_VERIFY(grid->isVisible());
        const int editions = tabs->currentIndex();
        lists->setCurrentIndex(3); // Conditions
        const QString condition = QStringLiteral("Как новая «1» 5%_");
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        typeText(condition);
        key(Qt::Key_Return);
        const QString stored = QStringLiteral("select count(*) from Condition where Name = ? and Number is null");
        QCOMPARE(o.folder->value(stored, {condition}).toInt(), 1);
        auto &ui = uiOf(o);
        ui.requests.clear();

        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        const int row = grid->datasetModel()->rowCount() - 1;
        auto openCell = [&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };
        auto typeNumber = [&] {
            grid->setCurrentIndex(grid->datasetModel()->index(row, grid->ColumnOf(QStringLiteral("Number"))));
            typeText(QStringLiteral("abc"));
            key(Qt::Key_Return);
            QCoreApplication::processEvents();
            QCOMPARE(ui.messages(), QStringList{QStringLiteral("\"abc\" is not a number.")});
            QVERIFY(openCell() && grid->isAncestorOf(openCell()));
            QCOMPARE(openCell()->text(), QStringLiteral("abc"));
            ui.requests.clear();
        };
        typeNumber();
        // Esc drops the cell's text; nothing is asked or stored.
        key(Qt::Key_Escape);
        QVERIFY(!openCell());
        QCOMPARE(grid->DataSet()->State(), dsBrowse);
        QVERIFY(ui.requests.isEmpty());
        typeNumber();

        auto *mainWindow = leave == "program Exit" ? new host::TMainForm() : nullptr;
        std::unique_ptr<QWidget> ownedMain(mainWindow);
        if (mainWindow)
            mainWindow->show();
        auto doLeave = [&] {
            if (leave == "Ctrl+1")
                key(Qt::Key_1, Qt::ControlModifier);
            else if (leave == "Exit")
                QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdExit")), Qt::LeftButton);
            else if (leave == "close box")
                window->close();
            else if (leave == "Ctrl+Q")
                key(Qt::Key_Q, Qt::ControlModifier);
            else
                QTest::mouseClick(mainWindow->MainToolBar->widgetForAction(mainWindow->acExit), Qt::LeftButton);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        };
        // No: back to the cell, on its page, its text kept.
        ui.pushButton(platform::BtnNo);
        doLeave();
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY2(ui.messages().first().startsWith(QStringLiteral("\"abc\" is not a number.")), qPrintable(ui.messages().first()));
        QVERIFY2(ui.messages().first().contains(QStringLiteral("This row cannot be saved")), qPrintable(ui.messages().first()));
        QVERIFY(window && window->isVisible());
        QVERIFY(!mainWindow || mainWindow->isVisible());
        QCOMPARE(tabs->currentIndex(), editions);
        QTRY_COMPARE(QApplication::activeWindow(), window.data());
        QTRY_VERIFY(openCell() && grid->isAncestorOf(openCell()));
        QCOMPARE(openCell()->text(), QStringLiteral("abc"));
        // Yes: the row is dropped and the user goes where he was going.
        ui.requests.clear();
        doLeave();
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY(ui.messages().first().contains(QStringLiteral("This row cannot be saved")));
        if (leave == "Ctrl+1") {
            QCOMPARE(tabs->currentIndex(), 0);
            QCOMPARE(grid->DataSet()->State(), dsBrowse);
        } else if (leave == "program Exit") {
            QVERIFY(!mainWindow->isVisible());
        } else {
            QVERIFY(!window || !window->isVisible());
        }
        QCOMPARE(o.folder->value(stored, {condition}).toInt(), 1);
        QCOMPARE(o.folder->value(QStringLiteral("select count(*) from Condition where Number is not null")).toInt(), 0);
    }
};

QTEST_MAIN(TestNamesAndPosts)
#include "test_names_and_posts.moc"
