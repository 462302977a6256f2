// Every grid of the editors and reference lists of the four catalogues, driven by the keys a
// collector presses: Down on the last row appends, Insert inserts, typing edits, Esc drops,
// Ctrl+Delete asks and deletes; what the database holds is checked after each step. Grids that
// are lists to look at stay read-only.
#include "fixtures/ModalAnswers.h"
#include "fixtures/OpenWindows.h"

#include "platform/widgets/DBGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

using platform::widgets::TDBGrid;
using namespace platform::db;

namespace {

using namespace editingtest;

// The first column a collector types a name into: a text field of the grid's own table.
TField *typingField(TDBGrid *g)
{
    for (int c = 0; c < g->ColumnCount(); ++c) {
        TField *f = g->ColumnField(c);
        if (f->DataType() == ftString && !f->Lookup() && !f->ReadOnly && f->FieldKind() == fkData && f->Size() >= 5)
            return f;
    }
    return nullptr;
}

QString tableOf(TDataSet *ds)
{
    auto *t = qobject_cast<TTable *>(ds);
    if (!t)
        return QString();
    QString name = t->TableName;
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        name.chop(3);
    return name;
}

int rowShowing(TDBGrid *g, int column, const QString &text)
{
    auto *m = g->datasetModel();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, column), Qt::DisplayRole).toString() == text)
            return r;
    return -1;
}

// The catalogue's window open and active, the grid's page in front, the grid with the focus.
void openGrid(Opened &o, const QString &catalogue, const QString &window, const QString &grid, TDBGrid *&g)
{
    open(o, catalogue, window);
    QVERIFY(o.window);
    g = o.window->findChild<TDBGrid *>(grid);
    QVERIFY2(g, qPrintable(grid + " not found"));
    o.window->show();
    showPageOf(g);
    o.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(o.window));
    g->setFocus();
    QTRY_VERIFY(g->hasFocus());
    QVERIFY(g->DataSet() && g->DataSet()->Active());
}

// A new row after the last one (Down), its cell in column current.
void newRowAt(TDBGrid *g, int column)
{
    const int shown = g->datasetModel()->rowCount();
    if (shown)
        g->setCurrentIndex(g->datasetModel()->index(shown - 1, 0));
    key(Qt::Key_Down);
    QCOMPARE(g->DataSet()->State(), dsInsert);
    g->setCurrentIndex(g->datasetModel()->index(g->currentIndex().row(), column));
}

platform::ScriptedUiService *uiOf(Opened &o) { return &static_cast<cataloguetest::CatalogueFolder *>(o.folder)->ui; }

} // namespace

class TestCatalogueGrids : public QObject {
    Q_OBJECT
private slots:
    void rows_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("kind");   // rows: add, change, delete; change: change, delete; list: read-only
        QTest::addColumn<QString>("column"); // empty: the first text column of the grid's table
        QTest::addColumn<QStringList>("values"); // appended, inserted, typed over the inserted, typed and dropped
        QTest::addColumn<QString>("count");  // counts a value in the database; empty: from the column
        auto row = [](const char *cat, const char *win, const char *grid, const char *kind, const char *column = "",
                      QStringList values = {}, const char *count = "") {
            QTest::addRow("%s %s %s", cat, win, grid) << QString(cat) << QString(win) << QString(grid) << QString(kind)
                                                       << QString(column) << values << QString(count);
        };
        // Books: reference lists.
        for (const char *g : {"DBGrid1", "DBGrid2", "DBGrid4", "DBGrid5", "DBGrid6", "DBGrid10", "DBGrid11",
                              "DBGrid12", "DBGrid13", "DBGrid14", "DBGridEh2", "DBGridEh4", "DBGridEh5"})
            row("books", "spr", g, "rows");
        row("books", "spr", "DBGrid7", "list");
        row("books", "spr", "DBGridEh1", "list");
        // Books: the book card and the work editor.
        const QStringList params{"Бумага", "Size_%", "Бумага", "Size_%"};
        row("books", "book", "DBGridEh1", "rows", "AuthorName", {"Asimov I.", "Лем С.", "O'Brien F.", "Лем С."},
            "select count(*) from Cr_Authors a join Authors b on b.ID = a.AuthorID where a.ID = 1 and a.Type = '1' and b.ShortName = ?");
        row("books", "book", "DBPlace", "rows");
        row("books", "book", "grdMoreInfo", "rows", "ParName", params,
            "select count(*) from CrossParam c join Parameters p on p.ID = c.TypeID where c.BookID = 1 and p.Name = ?");
        row("books", "book", "DBContent", "list");
        row("books", "work", "grdAwards", "rows", "ContestName", {"Hugo", "Nebula", "Hugo", "Nebula"},
            "select count(*) from Cr_Contest c join Contests t on t.ContestID = c.ContestID where t.ContestName = ?");
        row("books", "work", "grdBooks", "list");
        // Video.
        for (const char *g : {"DBGrid1", "DBGrid2", "DBGrid3", "DBGridEh2", "DBGrid6", "DBGrid4", "DBGrid5", "DBGrid7",
                              "DBGrid9", "DBGrid10", "DBGrid11", "DBGrid12"})
            row("video", "spr", g, "rows");
        row("video", "spr", "DBGridEh1", "list");
        row("video", "spr", "DBGrid8", "list");
        row("video", "cassette", "DBPLace", "rows");
        row("video", "cassette", "grdMoreInfo", "rows", "ParamName", {"Качество", "Len%", "Качество", "Len%"},
            "select count(*) from CrossParam c join Parameters p on p.ID = c.TypeID where c.ID = 1 and p.Name = ?");
        row("video", "cassette", "DBContent", "list");
        row("video", "film", "DBGridEh1", "rows", "Company", {"Paramount", "O'Hara; Films", "Paramount", "O'Hara; Films"},
            "select count(*) from Cr_Creator c join Company p on p.ID = c.CompanyID where c.FilmID = 1 and p.Name = ?");
        // Audio CDs.
        for (const char *g : {"DBGrid4", "DBGrid1", "DBGrid2", "DBGrid3", "DBGrid11", "DBGrid12", "DBGrid7", "DBGrid8",
                              "DBGrid9", "DBGridEh1"})
            row("cd", "spr", g, "rows");
        row("cd", "spr", "DBGrid5", "list");
        row("cd", "spr", "DBGrid6", "list");
        row("cd", "disc", "DBPlace", "rows");
        row("cd", "disc", "grdMoreInfo", "rows", "ParamName", {"Качество", "Len%", "Качество", "Len%"},
            "select count(*) from CrossParam c join Parameters p on p.ID = c.TypeID where c.DiscID = 1 and p.Name = ?");
        row("cd", "disc", "DBContent", "list");
        row("cd", "song", "grdBands", "rows", "Band", {"Beatles", "Аквариум", "O'Brien; 50%_x", "Beatles"},
            "select count(*) from Cr_Bands c join Bands b on b.BandID = c.BandID where c.SongID = 1 and b.Band = ?");
        row("cd", "song", "grdAlbums", "rows", "Album", {"Сборник", "Let It Be", "Solo_%", "Сборник"},
            "select count(*) from Cr_Albums c join Albums a on a.AlbumID = c.AlbumID where c.SongID = 1 and c.BandID = 1 and a.Album = ?");
        // Disks.
        for (const char *g : {"gStates", "gParams", "gValues", "gPlaces"})
            row("disks", "spr", g, "rows");
        row("disks", "disk", "gParams", "rows", "ParName", {"Качество", "Размер", "Качество", "Размер"},
            "select count(*) from CrossParam c join Parameters p on p.ID = c.TypeID where c.DiskID = 1 and p.Name = ?");
    }

    void rows()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, grid);
        QFETCH(QString, kind);
        QFETCH(QString, column);
        QFETCH(QStringList, values);
        QFETCH(QString, count);
        Opened o;
        TDBGrid *g = nullptr;
        openGrid(o, catalogue, window, grid, g);
        if (QTest::currentTestFailed())
            return;
        TDataSet *ds = g->DataSet();
        auto *ui = &static_cast<cataloguetest::CatalogueFolder *>(o.folder)->ui;
        ui->requests.clear();

        const int rows = ds->RecordCount();
        if (kind == "list") {
            if (rows)
                g->setCurrentIndex(g->datasetModel()->index(rows - 1, 0));
            key(Qt::Key_Down);
            key(Qt::Key_Insert);
            key(Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(ds->State(), dsBrowse);
            QCOMPARE(ds->RecordCount(), rows);
            QVERIFY(ui->requests.isEmpty());
            return;
        }

        TField *f = column.isEmpty() ? typingField(g) : ds->FindField(column);
        QVERIFY2(f, "no column to type in");
        const int col = g->ColumnOf(f->FieldName());
        QVERIFY(col >= 0);
        if (values.isEmpty()) {
            const int size = f->Size() > 0 ? f->Size() : 20;
            for (const char *v : {"Ёжик «1»", "Ёж 2_%", "Ёж 3'", "Ёж 4"})
                values << QString::fromUtf8(v).left(size);
        }
        if (count.isEmpty()) {
            const QString table = tableOf(ds);
            QVERIFY2(!table.isEmpty(), "say how to count the values of this grid");
            count = QStringLiteral("select count(*) from \"%1\" where \"%2\" = ?").arg(table, f->FieldName());
        }
        auto stored = [&](const QString &v) { return o.folder->value(count, {v}).toInt(); };
        const int before[4] = {stored(values[0]), stored(values[1]), stored(values[2]), stored(values[3])};

        auto typeInto = [&](int r, const QString &v) {
            g->setCurrentIndex(g->datasetModel()->index(r, col));
            typeText(v);
        };
        if (kind == "rows") {
            // Down on the last row appends; one Enter takes the cell's text and posts the row.
            if (rows)
                g->setCurrentIndex(g->datasetModel()->index(rows - 1, col));
            key(Qt::Key_Down);
            QCOMPARE(ds->State(), dsInsert);
            key(Qt::Key_Down); // an untouched new row is not followed by another
            QCOMPARE(g->datasetModel()->rowCount(), rows + 1);
            typeInto(g->currentIndex().row(), values[0]);
            key(Qt::Key_Return);
            QCOMPARE(ds->State(), dsBrowse);
            QCOMPARE(stored(values[0]), before[0] + 1);
            // The new row belongs to the record the window shows (it is still listed).
            QVERIFY(rowShowing(g, col, values[0]) >= 0);
            // Insert before the first row; one Enter posts it too.
            g->setCurrentIndex(g->datasetModel()->index(0, col));
            key(Qt::Key_Insert);
            QCOMPARE(ds->State(), dsInsert);
            typeInto(g->currentIndex().row(), values[1]);
            key(Qt::Key_Return);
            QCOMPARE(ds->State(), dsBrowse);
            QCOMPARE(stored(values[1]), before[1] + (values[1] == values[0] ? 2 : 1));
        }
        // Typing over a row and one Enter changes it.
        int r = kind == "rows" ? rowShowing(g, col, values[1]) : 0;
        QVERIFY(r >= 0);
        const int rowsNow = ds->RecordCount();
        const QString was = g->datasetModel()->data(g->datasetModel()->index(r, col)).toString();
        const int wasStored = stored(was);
        typeInto(r, values[2]);
        key(Qt::Key_Return);
        QCOMPARE(ds->State(), dsBrowse);
        r = rowShowing(g, col, values[2]);
        QVERIFY(r >= 0);
        QCOMPARE(stored(was), wasStored - 1 + (was == values[2] ? 1 : 0));
        const int changed = stored(values[2]);
        // Esc drops what was typed into the cell.
        typeInto(r, values[3]);
        key(Qt::Key_Escape);
        QCOMPARE(ds->State(), dsBrowse);
        QCOMPARE(stored(values[2]), changed);
        QCOMPARE(rowShowing(g, col, values[2]), r);
        QCOMPARE(ds->RecordCount(), rowsNow);
        if (kind == "rows") {
            // In a new row Esc drops the cell's text and keeps the row; a second Esc drops the row.
            const int had = stored(values[3]);
            g->setCurrentIndex(g->datasetModel()->index(g->datasetModel()->rowCount() - 1, col));
            key(Qt::Key_Down);
            QCOMPARE(ds->State(), dsInsert);
            typeText(values[3]);
            key(Qt::Key_Escape);
            QCOMPARE(ds->State(), dsInsert);
            QCOMPARE(g->datasetModel()->rowCount(), rowsNow + 1);
            key(Qt::Key_Escape);
            QCOMPARE(ds->State(), dsBrowse);
            QCOMPARE(g->datasetModel()->rowCount(), rowsNow);
            QCOMPARE(stored(values[3]), had);
        }
        QVERIFY(ui->requests.isEmpty());
        // Ctrl+Delete asks; No keeps the row, Yes deletes it.
        r = rowShowing(g, col, values[2]);
        g->setCurrentIndex(g->datasetModel()->index(r, col));
        ui->pushButton(platform::BtnNo);
        key(Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(!ui->requests.isEmpty());
        QCOMPARE(stored(values[2]), changed);
        QCOMPARE(ds->RecordCount(), rowsNow);
        ui->requests.clear();
        key(Qt::Key_Delete, Qt::ControlModifier); // unanswered questions say Yes
        QVERIFY(!ui->requests.isEmpty());
        QCOMPARE(stored(values[2]), changed - 1);
        QCOMPARE(ds->RecordCount(), rowsNow - 1);
    }

    // A row the database refuses, in every grid of the reference lists and of the editors that
    // save their grids' rows when they close: Enter tells why and keeps the row; closing the
    // window asks once whether to drop it or go back to it. No goes back (the window stays on
    // the row), Yes drops it and the window closes with nothing of the row stored.
    void refusedRowOnClose_data() { rows_data(); }
    void refusedRowOnClose()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, grid);
        QFETCH(QString, kind);
        QFETCH(QString, column);
        QFETCH(QStringList, values);
        QFETCH(QString, count);
        if (kind != "rows")
            return; // a list to look at: nothing typed
        if (window != "spr" && window != "cassette" && window != "disk")
            return; // these editors save or give up their rows by rules of their own when they close
        Opened o;
        TDBGrid *g = nullptr;
        openGrid(o, catalogue, window, grid, g);
        if (QTest::currentTestFailed())
            return;
        QPointer<QWidget> w = o.window;
        TDataSet *ds = g->DataSet();
        TField *f = column.isEmpty() ? typingField(g) : ds->FindField(column);
        QVERIFY2(f, "no column to type in");
        const int col = g->ColumnOf(f->FieldName());
        const QString table = tableOf(ds);
        QVERIFY2(!table.isEmpty(), "the grid's table");
        const QString value = values.isEmpty() ? QStringLiteral("Ёж «5»_%").left(f->Size() > 0 ? f->Size() : 20) : values[3];
        if (count.isEmpty())
            count = QStringLiteral("select count(*) from \"%1\" where \"%2\" = ?").arg(table, f->FieldName());
        const int before = o.folder->value(count, {value}).toInt();
        const int rows = o.folder->value(QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt();
        o.folder->exec({QStringLiteral("create trigger refuse_insert before insert on \"%1\" begin select raise(abort, "
                                       "'the disk is write-protected'); end")
                            .arg(table)});
        auto *ui = &static_cast<cataloguetest::CatalogueFolder *>(o.folder)->ui;
        const int shown = g->datasetModel()->rowCount();
        if (shown)
            g->setCurrentIndex(g->datasetModel()->index(shown - 1, col));
        key(Qt::Key_Down);
        QCOMPARE(ds->State(), dsInsert);
        g->setCurrentIndex(g->datasetModel()->index(g->currentIndex().row(), col));
        ui->requests.clear();
        typeText(value);
        key(Qt::Key_Return);
        QCOMPARE(ds->State(), dsInsert);
        QCOMPARE(ui->messages().size(), 1);
        QVERIFY2(ui->messages().first().contains(QStringLiteral("write-protected")), qPrintable(ui->messages().first()));
        ui->requests.clear();
        ui->pushButton(platform::BtnNo);
        w->close();
        QCoreApplication::processEvents();
        QVERIFY(w && w->isVisible());
        QCOMPARE(ui->messages().size(), 1);
        QVERIFY2(ui->messages().first().contains(QStringLiteral("This row cannot be saved")), qPrintable(ui->messages().first()));
        QCOMPARE(ds->State(), dsInsert);
        QVERIFY(g->isVisible());
        ui->requests.clear();
        w->close(); // unanswered: Yes
        QCoreApplication::processEvents();
        QVERIFY(!w || !w->isVisible());
        QCOMPARE(ui->messages().size(), 1);
        QCOMPARE(o.folder->value(count, {value}).toInt(), before);
        QCOMPARE(o.folder->value(QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt(), rows);
    }

    // The start of a listed name typed into a lookup cell, which completes it in place: one
    // Enter takes the completed name and stores the row (a new row, or one typed over).
    void completedNameOneEnter_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("newRow"); // else the first row typed over
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("completed");
        QTest::addColumn<QString>("count"); // rows pointing to the completed name
        auto row = [](const char *cat, const char *win, const char *grid, const char *column, bool newRow,
                      const char *typed, const char *completed, const char *count) {
            QTest::addRow("%s %s %s %s", cat, win, grid, column)
                << QString(cat) << QString(win) << QString(grid) << QString(column) << newRow
                << QString::fromUtf8(typed) << QString::fromUtf8(completed) << QString(count);
        };
        row("books", "book", "DBGridEh1", "AuthorName", true, "Asi", "Asimov I.",
            "select count(*) from Cr_Authors a join Authors b on b.ID = a.AuthorID where a.ID = 1 and a.Type = '1' "
            "and b.ShortName = ?");
        row("books", "work", "grdAuthors", "AuthorName", true, "Лем", "Лем С.",
            "select count(*) from Cr_Authors a join Authors b on b.ID = a.AuthorID where a.Type = '2' and b.ShortName = ?");
        row("books", "work", "grdAwards", "ContestName", true, "Neb", "Nebula",
            "select count(*) from Cr_Contest c join Contests t on t.ContestID = c.ContestID where t.ContestName = ?");
        row("books", "spr", "DBGrid4", "Publisher", false, "Peng", "Penguin",
            "select count(*) from Series s join Publisher p on p.ID = s.PublishID where p.Name = ?");
        row("video", "film", "DBGridEh1", "Company", true, "Para", "Paramount",
            "select count(*) from Cr_Creator c join Company p on p.ID = c.CompanyID where c.FilmID = 1 and p.Name = ?");
        row("cd", "song", "grdBands", "Band", true, "Beat", "Beatles",
            "select count(*) from Cr_Bands c join Bands b on b.BandID = c.BandID where c.SongID = 1 and b.Band = ?");
        row("disks", "disk", "gParams", "ParName", true, "Разм", "Размер",
            "select count(*) from CrossParam c join Parameters p on p.ID = c.TypeID where c.DiskID = 1 and p.Name = ?");
    }
    void completedNameOneEnter()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, grid);
        QFETCH(QString, column);
        QFETCH(bool, newRow);
        QFETCH(QString, typed);
        QFETCH(QString, completed);
        QFETCH(QString, count);
        Opened o;
        TDBGrid *g = nullptr;
        openGrid(o, catalogue, window, grid, g);
        if (QTest::currentTestFailed())
            return;
        TDataSet *ds = g->DataSet();
        auto *ui = uiOf(o);
        const int before = o.folder->value(count, {completed}).toInt();
        const int col = g->ColumnOf(column);
        QVERIFY(col >= 0);
        if (newRow)
            newRowAt(g, col);
        else
            g->setCurrentIndex(g->datasetModel()->index(0, col));
        ui->requests.clear();
        typeText(typed);
        auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        QVERIFY(combo);
        QCOMPARE(combo->lineEdit()->text(), completed); // completed in place
        key(Qt::Key_Return);
        QCOMPARE(ds->State(), dsBrowse);
        QCOMPARE(o.folder->value(count, {completed}).toInt(), before + 1);
        QVERIFY2(ui->requests.isEmpty(), qPrintable(ui->messages().join('\n')));
    }

    // A name not in its list typed into a lookup column that offers to add it, in a new row,
    // the cell ended with Enter or Tab and the question answered on screen (a modal window with
    // its own event loop): one question, and nothing stored before its answer. Yes adds the name
    // once and stores the row with it (Enter posts it; after Tab, the Enter that follows); No
    // drops the row. No row without its name is ever stored.
    void addNameFromCell_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("list");  // counts the name in the list it is added to
        QTest::addColumn<QString>("named"); // counts the grid's rows that point to the name
        QTest::addColumn<QString>("rows");  // counts every row of the grid's table
        QTest::addColumn<int>("press");
        QTest::addColumn<bool>("yes");
        struct Column {
            const char *cat, *win, *grid, *column, *list, *named, *rows;
        };
        const Column columns[] = {
            {"books", "book", "DBGridEh1", "AuthorName", "select count(*) from Authors where ShortName = ?",
             "select count(*) from Cr_Authors a join Authors b on b.ID = a.AuthorID where a.ID = 1 and a.Type = '1' "
             "and b.ShortName = ?",
             "select count(*) from Cr_Authors"},
            {"books", "work", "grdAuthors", "AuthorName", "select count(*) from Authors where ShortName = ?",
             "select count(*) from Cr_Authors a join Authors b on b.ID = a.AuthorID where a.Type = '2' and b.ShortName = ?",
             "select count(*) from Cr_Authors"},
            {"books", "work", "grdAwards", "ContestName", "select count(*) from Contests where ContestName = ?",
             "select count(*) from Cr_Contest c join Contests t on t.ContestID = c.ContestID where t.ContestName = ?",
             "select count(*) from Cr_Contest"},
            {"books", "work", "grdAwards", "NominationName", "select count(*) from Nomination where Name = ?",
             "select count(*) from Cr_Contest c join Nomination n on n.NominationID = c.NominationID where n.Name = ?",
             "select count(*) from Cr_Contest"},
            {"video", "film", "DBGridEh1", "Company", "select count(*) from Company where Name = ?",
             "select count(*) from Cr_Creator c join Company p on p.ID = c.CompanyID where c.FilmID = 1 and p.Name = ?",
             "select count(*) from Cr_Creator"},
        };
        for (const Column &c : columns)
            for (int press : {int(Qt::Key_Return), int(Qt::Key_Tab)})
                for (bool yes : {true, false})
                    QTest::addRow("%s %s %s %s %s", c.cat, c.grid, c.column, press == Qt::Key_Tab ? "Tab" : "Enter",
                                  yes ? "Yes" : "No")
                        << QString(c.cat) << QString(c.win) << QString(c.grid) << QString(c.column) << QString(c.list)
                        << QString(c.named) << QString(c.rows) << press << yes;
    }
    void addNameFromCell()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, grid);
        QFETCH(QString, column);
        QFETCH(QString, list);
        QFETCH(QString, named);
        QFETCH(QString, rows);
        QFETCH(int, press);
        QFETCH(bool, yes);
        Opened o;
        TDBGrid *g = nullptr;
        openGrid(o, catalogue, window, grid, g);
        if (QTest::currentTestFailed())
            return;
        TDataSet *ds = g->DataSet();
        auto *ui = uiOf(o);
        const QString name = QStringLiteral("Новиков-Прибой «Цусима» 5%_'");
        auto count = [&](const QString &sql, const QVariantList &params = {}) { return o.folder->value(sql, params).toInt(); };
        const int before = count(rows);
        QCOMPARE(count(list, {name}), 0);

        testfixture::ModalAnswers answers(*ui);
        answers.push(yes ? platform::BtnYes : platform::BtnNo);
        int rowsWhileAsked = -1;
        int listWhileAsked = -1;
        answers.whileOpen = [&](const platform::UiRequest &) {
            rowsWhileAsked = count(rows);
            listWhileAsked = count(list, {name});
        };
        ui->requests.clear();
        // A new row, the name typed into the lookup column.
        const int col = g->ColumnOf(column);
        QVERIFY(col >= 0);
        newRowAt(g, col);
        typeText(name);
        key(press);
        QCoreApplication::processEvents();
        QCOMPARE(answers.asked, 1);
        QVERIFY2(ui->messages().first().contains(name), qPrintable(ui->messages().first()));
        QCOMPARE(rowsWhileAsked, before);
        QCOMPARE(listWhileAsked, 0);
        if (yes && press == Qt::Key_Tab && g->RowPending()) {
            // Tab went on to the next cell of the row, which holds the name: Enter stores it.
            QVERIFY(g->hasFocus() || g->isAncestorOf(QApplication::focusWidget()));
            key(Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        QCOMPARE(answers.asked, 1);
        QCOMPARE(ds->State(), dsBrowse);
        QCOMPARE(count(list, {name}), yes ? 1 : 0);
        QCOMPARE(count(named, {name}), yes ? 1 : 0);
        QCOMPARE(count(rows), before + (yes ? 1 : 0));
        QCOMPARE(ui->messages().size(), 1);
    }
};

QTEST_MAIN(TestCatalogueGrids)
#include "test_catalogue_grids.moc"
