#include "tests/platform/widgets/WidgetsFixture.h"
#include "tests/platform/db/DbFixture.h"

#include "platform/core/UiService.h"
#include "platform/db/Statement.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/WidgetTexts.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace platform::widgets;
using namespace platform::db;

Q_DECLARE_METATYPE(QList<int>)

namespace {

struct Click {
    QString field;
    bool multi;
};

QList<Click> parseClicks(const QString &clicks)
{
    // "Title", "+Author" (with the multi-column key), separated by blanks.
    QList<Click> out;
    for (const QString &s : clicks.split(u' ', Qt::SkipEmptyParts))
        out.append(s.startsWith(u'+') ? Click{s.mid(1), true} : Click{s, false});
    return out;
}

// Calls back for each event of one type a widget receives.
class EventCounter : public QObject {
public:
    EventCounter(QWidget *w, QEvent::Type type, std::function<void(QEvent *)> seen)
        : m_type(type), m_seen(std::move(seen))
    {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == m_type)
            m_seen(e);
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void(QEvent *)> m_seen;
};

// The books' IDs and the title column given, read in two parts (the first `firstRead` rows at
// opening) into a grid not yet shown; slow() pauses on each row it reads.
struct PartlyReadList {
    TQuery list;
    TDataSource source;
    TDBGrid grid;
    PartlyReadList(wtest::Books &db, const QString &title, int firstRead) : list(db.session.get())
    {
        dbtest::addSlowFunction(*db.session);
        list.SQL.Add(QStringLiteral("SELECT ID, %1 FROM books ORDER BY ID").arg(title));
        list.SetFirstRead(firstRead);
        list.Open();
        source.SetDataSet(&list);
        grid.resize(500, 300);
        grid.SetDataSource(&source);
    }
};

// Typed characters as the keyboard sends them (QTest only types ASCII).
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Runs a small script of what a user does in a grid, a step at a time, separated by blanks:
//   row:N  col:Field  type:Text (underscores are blanks)  key:Insert|Down|Up|Return|Escape|Tab
//   cdel (Ctrl+Delete)  no / yes (the answer to the next question)  leave (focus to another control)
void runGridScript(platform::ScriptedUiService &ui, TDBGrid &grid, QWidget &other, const QString &script)
{
    static const QHash<QString, int> keys{{"Insert", Qt::Key_Insert}, {"Down", Qt::Key_Down}, {"Up", Qt::Key_Up},
                                          {"Return", Qt::Key_Return}, {"Escape", Qt::Key_Escape},
                                          {"Tab", Qt::Key_Tab}, {"Backspace", Qt::Key_Backspace}};
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        const QString arg = step.section(u':', 1);
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
        if (step.startsWith("row:"))
            grid.setCurrentIndex(grid.datasetModel()->index(arg.toInt(), std::max(0, grid.currentIndex().column())));
        else if (step.startsWith("col:"))
            grid.setCurrentIndex(grid.datasetModel()->index(std::max(0, grid.currentIndex().row()), grid.ColumnOf(arg)));
        else if (step.startsWith("type:"))
            // A named copy: replace() on a temporary gives a reference the loop would outlive.
            for (const QString text = QString(arg).replace(u'_', u' '); QChar c : text) // the first character opens the cell's editor
                typeText(QApplication::focusWidget() ? QApplication::focusWidget() : &grid, QString(c));
        else if (step.startsWith("key:"))
            QTest::keyClick(focus, Qt::Key(keys.value(arg)));
        else if (step == "cdel")
            QTest::keyClick(focus, Qt::Key_Delete, Qt::ControlModifier);
        else if (step == "no")
            ui.pushButton(platform::BtnNo);
        else if (step == "yes")
            ui.pushButton(platform::BtnYes);
        else if (step == "leave")
            other.setFocus(Qt::TabFocusReason);
        else
            QFAIL(qPrintable("unknown step " + step));
        QCoreApplication::processEvents();
    }
}

// The row is shown from its top to its bottom.
bool rowFullyShown(const TDBGrid &grid, int row)
{
    const QRect r = grid.visualRect(grid.datasetModel()->index(row, 0));
    return r.height() > 0 && r.top() >= 0 && r.bottom() < grid.viewport()->height();
}

// n more books, "Книга 1" to "Книга n", read into the open table.
void addBooks(wtest::Books &db, int n)
{
    db.session->ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO books (Title) SELECT 'Книга ' || i FROM n")
                            .arg(n));
    db.books->Close();
    db.books->Open();
}

// A grid on the books table with another control of its window to leave it for.
struct GridWindow {
    QWidget window;
    TDBGrid *grid = new TDBGrid(&window);
    QLineEdit *other = new QLineEdit(&window);
    GridWindow(wtest::Books &db, bool readOnly)
    {
        grid->setGeometry(0, 0, 600, 300);
        other->setGeometry(0, 310, 100, 20);
        grid->SetReadOnly(readOnly);
        grid->SetDataSource(&db.dsBooks);
        window.resize(600, 340);
        window.show();
        window.activateWindow();
    }
};

} // namespace

class TestDbGrid : public QObject {
    Q_OBJECT
private slots:
    void init() { wtest::installUi(ui); }

    // Title clicks give the marking order that the catalogues turn into ORDER BY and ranks.
    void sortMarkers_data()
    {
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QList<int>>("ranks"); // Title, Author, PubYear, DateReturn
        QTest::newRow("none") << "" << "" << QList<int>{0, 0, 0, 0};
        QTest::newRow("one column") << "Title" << "ORDER BY \"Title\" COLLATE UNOCASE" << QList<int>{1, 0, 0, 0};
        QTest::newRow("second click turns") << "Title Title" << "ORDER BY \"Title\" COLLATE UNOCASE DESC" << QList<int>{-1, 0, 0, 0};
        QTest::newRow("plain click replaces") << "Title +Author PubYear" << "ORDER BY \"PubYear\" COLLATE UNOCASE"
                                              << QList<int>{0, 0, 1, 0};
        QTest::newRow("multi in marking order") << "DateReturn +DateReturn +Title +PubYear"
                                                << "ORDER BY \"DateReturn\" COLLATE UNOCASE DESC, \"Title\" COLLATE UNOCASE, \"PubYear\" COLLATE UNOCASE"
                                                << QList<int>{2, 0, 3, -1};
        QTest::newRow("multi takes a descending one off") << "Title +Author +Title +Title"
                                                          << "ORDER BY \"Author\" COLLATE UNOCASE" << QList<int>{0, 1, 0, 0};
        QTest::newRow("all taken off") << "Title +Title +Title" << "" << QList<int>{0, 0, 0, 0};
        QTest::newRow("plain click on one of several") << "Title +Author Author"
                                                       << "ORDER BY \"Author\" COLLATE UNOCASE" << QList<int>{0, 1, 0, 0};
    }
    void sortMarkers()
    {
        QFETCH(QString, clicks);
        QFETCH(QString, orderBy);
        QFETCH(QList<int>, ranks);
        wtest::Books db;
        TDBGrid grid;
        grid.SetDataSource(&db.dsBooks);
        int events = 0;
        grid.OnSortMarkingChanged = [&](TDBGrid &) { ++events; };
        const QList<Click> list = parseClicks(clicks);
        for (const Click &c : list)
            grid.ClickTitle(grid.ColumnOf(c.field), c.multi);
        QCOMPARE(events, int(list.size()));
        QCOMPARE(grid.SortMarking().orderByClause(), orderBy);
        const QStringList fields{"Title", "Author", "PubYear", "DateReturn"};
        QCOMPARE(grid.SortMarking().ranks(fields), ranks);
        // Ranks read back give the same marking (layouts are stored as ranks).
        QCOMPARE(TSortMarking::fromRanks(fields, ranks).orderByClause(), orderBy);
    }

    void ranksWithGapsAndTies()
    {
        const QStringList fields{"A", "B", "C", "D"};
        const TSortMarking m = TSortMarking::fromRanks(fields, {3, -1, 3, 0});
        QCOMPARE(m.orderByClause(), QStringLiteral("ORDER BY \"B\" COLLATE UNOCASE DESC, \"A\" COLLATE UNOCASE"));
        QCOMPARE(platform::db::quoteIdent(QStringLiteral("Or\"der")), QStringLiteral("\"Or\"\"der\""));
    }

    // Selected rows are bookmarks kept apart from the current row.
    void multiSelectAndCurrentRow()
    {
        wtest::Books db;
        TDBGrid grid;
        grid.resize(600, 300);
        grid.SetDataSource(&db.dsBooks);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        int changes = 0;
        grid.OnSelectionChanged = [&](TDBGrid &) { ++changes; };

        auto clickRow = [&](int row, Qt::KeyboardModifiers mods) {
            const QRect r = grid.visualRect(grid.datasetModel()->index(row, 1));
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, r.center());
        };
        int releases = 0;
        grid.OnMouseUp = [&](TDBGrid &, QMouseEvent *e) { releases += e->button() == Qt::RightButton; };
        const QRect r0 = grid.visualRect(grid.datasetModel()->index(0, 1));
        QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier, r0.center());
        QCOMPARE(releases, 1);
        clickRow(1, Qt::NoModifier);
        QCOMPARE(db.books->RecNo(), 2);
        QCOMPARE(grid.SelectedCount(), 0); // a plain click only moves
        clickRow(3, Qt::ControlModifier);
        clickRow(0, Qt::ControlModifier);
        QCOMPARE(grid.SelectedCount(), 2);
        QCOMPARE(grid.SelectedVisibleRows(), (QList<int>{0, 3}));
        QCOMPARE(db.books->RecNo(), 1);

        // Moving the dataset leaves the selection alone.
        db.books->Last();
        QCOMPARE(grid.currentIndex().row(), 4);
        QCOMPARE(grid.SelectedCount(), 2);
        QVERIFY(!grid.IsRowSelected(4));

        clickRow(3, Qt::ControlModifier); // off again
        QCOMPARE(grid.SelectedVisibleRows(), (QList<int>{0}));
        clickRow(2, Qt::ShiftModifier);   // range from the last anchor
        QCOMPARE(grid.SelectedVisibleRows(), (QList<int>{2, 3}));

        grid.SelectAll();
        QCOMPARE(grid.SelectedCount(), 5);
        clickRow(2, Qt::NoModifier);
        QCOMPARE(grid.SelectedCount(), 0);
        QVERIFY(changes > 0);

        // Reopening forgets the bookmarks.
        grid.SelectRow(1);
        db.books->Close();
        db.books->Open();
        QCOMPARE(grid.SelectedCount(), 0);
    }

    // The callback decides each cell's background: a state colour only when not selected,
    // the overdue colour always.
    void colourCallback()
    {
        wtest::Books db;
        TDBGrid grid;
        grid.resize(700, 300);
        grid.SetDataSource(&db.dsBooks);
        const QColor overdue(Qt::red);
        grid.OnGetCellParams = [&](TDBGrid &g, TCellParams &p) {
            const QVariant lcolor = g.RowValue(p.row, QStringLiteral("LColor"));
            if (!lcolor.isNull() && !p.selected)
                p.background = QColor(QRgb(lcolor.toInt()));
            const QVariant ret = g.RowValue(p.row, QStringLiteral("DateReturn"));
            if (!ret.isNull() && QDate::currentDate() > ret.toDate())
                p.background = overdue;
        };
        grid.SelectRow(1); // overdue and selected
        grid.SelectRow(3); // coloured state, selected
        db.books->SetRecNo(5);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QImage img = grid.viewport()->grab().toImage();
        auto colourAt = [&](int row) {
            const QRect r = grid.visualRect(grid.datasetModel()->index(row, grid.ColumnOf("PubYear")));
            return img.pixelColor(r.right() - 3, r.top() + 3);
        };
        const QColor highlight = grid.palette().color(QPalette::Highlight);
        QCOMPARE(colourAt(1), overdue);                  // overdue wins over the selection
        QCOMPARE(colourAt(2), QColor(QRgb(0xFFFF00)));   // state colour, not overdue yet
        QCOMPARE(colourAt(3), highlight);                // selected: the state colour gives way
        QCOMPARE(colourAt(0), grid.palette().color(QPalette::Base));
    }

    void incrementalSearch()
    {
        wtest::Books db;
        TDBGrid grid;
        grid.SetDataSource(&db.dsBooks);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
        const int titleCol = grid.ColumnOf("Title");
        QCOMPARE(grid.ColumnOf("ID"), 0);
        // The search runs on the first column: put Title there.
        grid.MoveColumn(titleCol, 0);
        QCOMPARE(grid.ColumnField(0)->FieldName(), QStringLiteral("Title"));
        typeText(&grid, QStringLiteral("В"));
        QCOMPARE(db.books->FieldByName("Title")->getAsString(), QStringLiteral("Война и мир"));
        typeText(&grid, QStringLiteral("ос")); // "Вос" ignores case
        QCOMPARE(db.books->FieldByName("Title")->getAsString(), QStringLiteral("воскресение"));
        QCOMPARE(grid.SearchText(), QStringLiteral("Вос"));
        typeText(&grid, QStringLiteral("x")); // no match: stays, text unchanged
        QCOMPARE(db.books->FieldByName("Title")->getAsString(), QStringLiteral("воскресение"));
        QCOMPARE(grid.SearchText(), QStringLiteral("Вос"));
        QTest::keyClick(&grid, Qt::Key_Backspace);
        QCOMPARE(grid.SearchText(), QStringLiteral("Во"));
        QCOMPARE(db.books->FieldByName("Title")->getAsString(), QStringLiteral("Война и мир"));
    }

    // Typing searches the column the user is in.
    void incrementalSearchInCurrentColumn_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::newRow("title") << "Title" << "Б" << "Бесы";
        QTest::newRow("author") << "Author" << "Ч" << "Вишнёвый сад";
        QTest::newRow("author, more letters") << "Author" << "Дост" << "Бесы";
        QTest::newRow("number as shown") << "PubYear" << "190" << "Вишнёвый сад";
    }
    void incrementalSearchInCurrentColumn()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        wtest::Books db;
        TDBGrid grid;
        grid.resize(700, 300);
        grid.SetDataSource(&db.dsBooks);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int col = grid.ColumnOf(field);
        QVERIFY(col > 0);
        const QRect cell = grid.visualRect(grid.datasetModel()->index(0, col));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(grid.currentIndex().column(), col);
        typeText(&grid, typed);
        QCOMPARE(db.books->FieldByName("Title")->getAsString(), title);
        QCOMPARE(grid.currentIndex().column(), col);
    }

    // The current row of a list looks the same after a click as after key moves, also when the
    // colour callback paints rows that are not selected (as the state colours do).
    void currentRowShownAfterClickAndKeys_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("mouse click") << true;
        QTest::newRow("key moves") << false;
    }
    void currentRowShownAfterClickAndKeys()
    {
        QFETCH(bool, click);
        wtest::Books db;
        TDBGrid grid;
        grid.resize(700, 300);
        grid.SetDataSource(&db.dsBooks);
        const QColor plain(250, 250, 240);
        grid.OnGetCellParams = [&](TDBGrid &, TCellParams &p) {
            if (!p.selected)
                p.background = plain;
        };
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        if (click) {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                              grid.visualRect(grid.datasetModel()->index(2, 1)).center());
        } else {
            grid.setFocus();
            QTest::keyClick(&grid, Qt::Key_Down);
            QTest::keyClick(&grid, Qt::Key_Down);
        }
        QCOMPARE(db.books->RecNo(), 3);
        QCOMPARE(grid.SelectedCount(), 0);
        const QImage img = grid.viewport()->grab().toImage();
        const QColor highlight = grid.palette().color(QPalette::Highlight);
        for (int c = 0; c < grid.ColumnCount(); ++c) {
            const QRect r = grid.visualRect(grid.datasetModel()->index(2, c));
            if (r.right() >= img.width())
                break;
            QCOMPARE(img.pixelColor(r.right() - 2, r.top() + 2), highlight);
            const QRect other = grid.visualRect(grid.datasetModel()->index(1, c));
            QCOMPARE(img.pixelColor(other.right() - 2, other.top() + 2), plain);
        }
    }

    // On a long list the rows grow with a larger font and a smaller row height chosen later;
    // Ctrl+End then brings the last row fully into view.
    void rowHeightOverALongList()
    {
        wtest::Books db;
        addBooks(db, 3000);
        TDBGrid grid;
        grid.resize(500, 300);
        grid.SetDataSource(&db.dsBooks);
        grid.SetRowHeight(15);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int before = grid.rowHeight(0);
        QFont big = grid.font();
        big.setPointSize(big.pointSize() * 2);
        grid.setFont(big);
        QCoreApplication::processEvents();
        const int grown = grid.rowHeight(0);
        QVERIFY(grown > before);
        QVERIFY(grown >= QFontMetrics(big).height());
        QCOMPARE(grid.rowHeight(1000), grown);
        QCOMPARE(grid.rowViewportPosition(1) - grid.rowViewportPosition(0), grown);

        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const int last = grid.datasetModel()->rowCount() - 1;
        QCOMPARE(last, 3004);
        QCOMPARE(grid.currentIndex().row(), last);
        QVERIFY(rowFullyShown(grid, last));
        QCOMPARE(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->maximum());

        grid.SetRowHeight(60);
        QCoreApplication::processEvents();
        QCOMPARE(grid.rowHeight(last), 60);
        QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(rowFullyShown(grid, last));
    }

    // A list that reads a screenful before its first paint gets the rest once the grid has
    // painted, a slice at a time with the window's events handled between the slices: Ctrl+End
    // then reaches the last book. A rest the database refuses half-way keeps the rows read and is
    // told once, as an error message. (slow(): rows that take a while each, so that a slice
    // reads some of them only.)
    void restReadAfterTheFirstPaint_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("refused");
        QTest::newRow("whole") << QStringLiteral("Title") << 3005 << false;
        QTest::newRow("refused half-way")
            << QStringLiteral("CASE WHEN ID > 2000 THEN json('no') ELSE Title END AS Title") << 2000 << true;
        QTest::newRow("in slices") << QStringLiteral("CASE WHEN ID > 80 THEN Title ELSE slow(Title) END AS Title")
                                   << 3005 << false;
        QTest::newRow("refused in slices")
            << QStringLiteral("CASE WHEN ID > 80 THEN json('no') ELSE slow(Title) END AS Title") << 80 << true;
    }
    void restReadAfterTheFirstPaint()
    {
        QFETCH(QString, title);
        QFETCH(int, rows);
        QFETCH(bool, refused);
        wtest::Books db;
        addBooks(db, 3000);
        PartlyReadList read(db, title, 50);
        TQuery &list = read.list;
        TDBGrid &grid = read.grid;
        QCOMPARE(grid.datasetModel()->rowCount(), 50);
        // A timer that fires on every pass of the event loop: how often it had when each slice
        // of rows came.
        int passes = 0;
        QTimer everyPass;
        everyPass.setInterval(0);
        connect(&everyPass, &QTimer::timeout, [&] { ++passes; });
        everyPass.start();
        QList<int> passesAtSlice;
        connect(grid.datasetModel(), &QAbstractItemModel::rowsInserted, [&] { passesAtSlice << passes; });
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_VERIFY(!list.ReadingRows());
        everyPass.stop();
        QCOMPARE(grid.datasetModel()->rowCount(), rows);
        if (title.contains(QLatin1String("slow"))) {
            QVERIFY2(passesAtSlice.size() >= 3, qPrintable(QString::number(passesAtSlice.size())));
            for (qsizetype i = 1; i < passesAtSlice.size(); ++i)
                QVERIFY2(passesAtSlice[i] > passesAtSlice[i - 1], "no event handled between two slices");
        }
        QTRY_COMPARE(int(ui.requests.size()), refused ? 1 : 0);
        if (refused)
            QVERIFY2(ui.requests.last().text.contains(QStringLiteral("JSON"), Qt::CaseInsensitive),
                     qPrintable(ui.requests.last().text));
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(grid.currentIndex().row(), rows - 1);
        QCOMPARE(list.FieldByName(QStringLiteral("ID"))->getAsInteger(), rows);
        QCoreApplication::processEvents();
        QCOMPARE(int(ui.requests.size()), refused ? 1 : 0); // told once
    }

    // A slice of the rest that adds rows below the last row shown changes only the scroll bar:
    // the rows shown are not painted again for it. Rows a slice adds where the list shows them
    // are painted.
    void restPaintedWhereShown_data()
    {
        QTest::addColumn<int>("firstRead");
        QTest::addColumn<bool>("shown");
        QTest::newRow("added where shown") << 3 << true;
        QTest::newRow("added below") << 60 << false;
    }
    void restPaintedWhereShown()
    {
        QFETCH(int, firstRead);
        QFETCH(bool, shown);
        wtest::Books db;
        addBooks(db, 100);
        PartlyReadList read(db, QStringLiteral("CASE WHEN ID > %1 THEN slow(Title) ELSE Title END AS Title").arg(firstRead),
                            firstRead);
        TQuery &list = read.list;
        TDBGrid &grid = read.grid;
        // What came, in order: a slice of rows (S) or a paint of the rows (P), and what the
        // paints after the first slice covered.
        QString came;
        QRegion paintedAfterSlice;
        EventCounter paints(grid.viewport(), QEvent::Paint, [&](QEvent *e) {
            came += QLatin1Char('P');
            if (came.contains(QLatin1Char('S')))
                paintedAfterSlice += static_cast<QPaintEvent *>(e)->region();
        });
        connect(grid.datasetModel(), &QAbstractItemModel::rowsInserted, [&] { came += QLatin1Char('S'); });
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_VERIFY(!list.ReadingRows());
        QCoreApplication::processEvents();
        QCOMPARE(grid.datasetModel()->rowCount(), 105);
        QVERIFY2(came.count(QLatin1Char('S')) >= 3, qPrintable(came));
        const QRect firstAdded = grid.visualRect(grid.datasetModel()->index(firstRead, 1));
        if (shown) {
            QVERIFY(grid.viewport()->rect().contains(firstAdded));
            QVERIFY2(paintedAfterSlice.contains(firstAdded), qPrintable(came));
        } else {
            // Once the grid has settled (its first slice), the slices paint nothing.
            const qsizetype second = came.indexOf(QLatin1Char('S'), came.indexOf(QLatin1Char('S')) + 1);
            QVERIFY2(!came.mid(second).contains(QLatin1Char('P')), qPrintable(came));
        }
    }

    // A list sorted again parks its source on another dataset while its rows are read, and
    // comes back with the record the user chose far down: that record is shown whole, not
    // under the horizontal scroll bar that the parked dataset did not need.
    void currentRecordInSightAfterTheRowsCameBack()
    {
        wtest::Books db;
        addBooks(db, 3000);
        TDBGrid grid;
        grid.resize(300, 300);
        grid.SetDataSource(&db.dsBooks);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(grid.horizontalScrollBar()->isVisible());
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid.visualRect(grid.datasetModel()->index(7, 1)).center());
        QCOMPARE(db.books->FieldValue(QStringLiteral("Title")).toString(), QStringLiteral("Книга 3"));

        TQuery holder(db.session.get());
        holder.SQL.Add(QStringLiteral("SELECT NULL AS ID"));
        holder.Open();
        db.dsBooks.SetDataSet(&holder);
        db.books->IndexFieldNames = QStringLiteral("Title");
        db.dsBooks.SetDataSet(db.books.get());
        QCoreApplication::processEvents();

        QCOMPARE(db.books->FieldValue(QStringLiteral("Title")).toString(), QStringLiteral("Книга 3"));
        const int row = grid.currentIndex().row();
        QCOMPARE(row, db.books->RecNo() - 1);
        QVERIFY(row > 2000);
        QVERIFY(grid.horizontalScrollBar()->isVisible());
        QVERIFY(rowFullyShown(grid, row));
    }

    // Pressing a title (to sort, or to drag the column elsewhere) leaves the record the user
    // chose current, also when it is not the top visible row.
    void titlePressKeepsTheCurrentRecord_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::addColumn<bool>("sortMarking");
        QTest::newRow("click, sorting") << false << true;
        QTest::newRow("click, no sorting") << false << false;
        QTest::newRow("drag") << true << true;
    }
    void titlePressKeepsTheCurrentRecord()
    {
        QFETCH(bool, drag);
        QFETCH(bool, sortMarking);
        wtest::Books db;
        TDBGrid grid;
        grid.TitleSortMarking = sortMarking;
        grid.resize(700, 300);
        grid.SetDataSource(&db.dsBooks);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QRect cell = grid.visualRect(grid.datasetModel()->index(3, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(db.books->RecNo(), 4);
        int sorts = 0, moves = 0;
        grid.OnSortMarkingChanged = [&](TDBGrid &) { ++sorts; };
        grid.OnColumnMoved = [&](TDBGrid &, int, int) { ++moves; };
        QHeaderView *h = grid.horizontalHeader();
        const int title = grid.ColumnOf("Title");
        const QPoint at(h->sectionViewportPosition(title) + 6, h->height() / 2);
        if (drag) {
            QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QCOMPARE(db.books->RecNo(), 4);
            h->moveSection(h->visualIndex(title), h->visualIndex(title) + 2); // what the drag does
            QTest::mouseRelease(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QCoreApplication::processEvents();
            QCOMPARE(moves, 1);
            QCOMPARE(grid.ColumnOf("Title"), title + 2);
        } else {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QCOMPARE(sorts, sortMarking ? 1 : 0);
        }
        QCOMPARE(db.books->RecNo(), 4);
        QCOMPARE(grid.currentIndex().row(), 3);
    }

    // The frozen first column stays drawn, title and cells in line with the grid's rows, while
    // the grid scrolls sideways (the scroll bar's arrow, a click on a cell); a clicked cell is
    // never left under it, and its title sorts as the grid's titles do.
    void frozenColumnStaysInSight()
    {
        wtest::Books db;
        TDBGrid grid;
        grid.resize(300, 200);
        grid.SetDataSource(&db.dsBooks);
        for (int c = 1; c < grid.ColumnCount(); ++c)
            grid.setColumnWidth(c, 140);
        grid.SetFrozenCols(1);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        auto *frozen = grid.findChild<QTableView *>(QStringLiteral("frozenColumn"));
        QVERIFY(frozen && frozen->isVisible());
        const QImage drawn = frozen->grab().toImage();
        QScrollBar *bar = grid.horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 4, bar->height() / 2));
        QVERIFY(bar->value() > 0);
        QVERIFY(frozen->isVisible());
        QCOMPARE(frozen->geometry(), QRect(grid.viewport()->geometry().left(), grid.frameWidth(), grid.columnWidth(0),
                                           grid.viewport()->height() + grid.horizontalHeader()->height()));
        QCOMPARE(frozen->grab().toImage(), drawn);
        QCOMPARE(frozen->horizontalHeader()->height(), grid.horizontalHeader()->height());
        for (int r = 0; r < grid.datasetModel()->rowCount(); ++r) {
            QCOMPARE(frozen->rowViewportPosition(r), grid.rowViewportPosition(r));
            QCOMPARE(frozen->rowHeight(r), grid.rowHeight(r));
        }
        // A cell just right of the frozen column, partly under it: it comes out whole.
        const QPoint beside(grid.columnWidth(0) + 3, grid.rowViewportPosition(2) + 3);
        const int column = grid.indexAt(beside).column();
        QVERIFY(column > 0 && grid.columnViewportPosition(column) < grid.columnWidth(0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, beside);
        QCOMPARE(grid.currentIndex().column(), column);
        QCOMPARE(db.books->RecNo(), 3);
        // The view brings a clicked cell into sight a moment after the click.
        QTRY_VERIFY(grid.columnViewportPosition(column) >= grid.columnWidth(0));
        // A click in the frozen column moves the record and leaves the sideways scrolling as it was.
        const int sideways = bar->value();
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, frozen->rowViewportPosition(4) + 3));
        QCOMPARE(db.books->RecNo(), 5);
        QTest::qWait(QApplication::doubleClickInterval() + 300);
        QCOMPARE(bar->value(), sideways);
        // Ctrl and Shift select rows there as on the grid's other cells.
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          QPoint(5, frozen->rowViewportPosition(1) + 3));
        QCOMPARE(grid.SelectedCount(), 1);
        QVERIFY(grid.IsRowSelected(1));
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          QPoint(5, frozen->rowViewportPosition(3) + 3));
        QCOMPARE(grid.SelectedCount(), 3);
        QVERIFY(grid.IsRowSelected(2) && grid.IsRowSelected(3));
        QCOMPARE(db.books->RecNo(), 4);
        int sorts = 0;
        grid.OnSortMarkingChanged = [&](TDBGrid &) { ++sorts; };
        QTest::mouseClick(frozen->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, frozen->horizontalHeader()->height() / 2));
        QCOMPARE(sorts, 1);
    }

    void columnsFromFields()
    {
        wtest::Books db;
        db.books->FieldByName("ID")->Visible = false;
        db.books->FieldByName("Title")->DisplayLabel = QStringLiteral("Название");
        db.books->FieldByName("Title")->DisplayWidth = 25;
        TDBGrid grid;
        grid.SetDataSource(&db.dsBooks);
        QCOMPARE(grid.ColumnOf("ID"), -1);
        const int c = grid.ColumnOf("Title");
        QCOMPARE(c, 0);
        QCOMPARE(grid.datasetModel()->headerData(c, Qt::Horizontal).toString(), QStringLiteral("Название"));
        QCOMPARE(grid.columnWidth(c), grid.charsToPixels(25));

        int moved = 0, widths = 0;
        grid.OnColumnMoved = [&](TDBGrid &, int, int) { ++moved; };
        grid.OnColWidthsChanged = [&](TDBGrid &) { ++widths; };
        grid.MoveColumn(0, 2);
        QCOMPARE(moved, 1);
        QCOMPARE(grid.ColumnField(2)->FieldName(), QStringLiteral("Title"));
        {
            ColumnEventsDetached detached(grid);
            grid.MoveColumn(2, 0);
            grid.horizontalHeader()->resizeSection(1, 300);
        }
        QCOMPARE(moved, 1);
        QCOMPARE(widths, 0);
        QVERIFY(grid.OnColumnMoved);
        grid.horizontalHeader()->resizeSection(1, grid.charsToPixels(12));
        QCOMPARE(widths, 1);
        QCOMPARE(grid.ColumnField(1)->displayWidthChars(), 12);

        grid.SetRowHeight(21);
        QCOMPARE(grid.RowHeight(), 21);
        grid.SetFrozenCols(1);
        QCOMPARE(grid.FrozenCols(), 1);
    }

    void checkBoxColumn()
    {
        wtest::Books db;
        TDBGrid grid;
        grid.SetDataSource(&db.dsBooks);
        // Lent is declared BOOLEAN.
        const int c = grid.ColumnOf("Lent");
        QCOMPARE(grid.ColumnField(c)->DataType(), ftBoolean);
        auto *m = grid.datasetModel();
        QCOMPARE(m->data(m->index(1, c), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m->data(m->index(0, c), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!(m->flags(m->index(0, c)) & Qt::ItemIsUserCheckable)); // read-only grid
        grid.SetReadOnly(false);
        QVERIFY(m->flags(m->index(0, c)) & Qt::ItemIsUserCheckable);
        QVERIFY(m->setData(m->index(0, c), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(db.books->State(), dsEdit); // posted on leaving the row, as grids do
        db.books->Next();
        QCOMPARE(db.stored("SELECT Lent FROM books WHERE ID = 1").toInt(), 1);
    }

    void enterPosts()
    {
        wtest::Books db;
        TDBGrid grid;
        grid.SetReadOnly(false);
        grid.SetDataSource(&db.dsBooks);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        db.books->First();
        db.books->Edit();
        db.books->FieldByName("Author")->setAsString(QStringLiteral("Л. Толстой"));
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(db.books->State(), dsBrowse);
        QCOMPARE(db.stored("SELECT Author FROM books WHERE ID = 1").toString(), QStringLiteral("Л. Толстой"));
    }

    // A record that cannot be posted keeps the grid on it, with the error shown.
    void failedPostKeepsTheRow()
    {
        wtest::Books db;
        TDBGrid grid;
        grid.resize(600, 300);
        grid.SetDataSource(&db.dsBooks);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        db.books->BeforePost = [](TDataSet &) { throw EDatabaseError(QStringLiteral("Title is required")); };
        db.books->First();
        db.books->Edit();
        db.books->FieldByName("Title")->Clear();
        const QRect r = grid.visualRect(grid.datasetModel()->index(3, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("Title is required")});
        QCOMPARE(db.books->RecNo(), 1);
        QTRY_COMPARE(grid.currentIndex().row(), 0);
    }

    // Blanks that right-align a stored number ("     V-001") are left out of an export; the
    // grid still shows and sorts the stored text.
    void exportDropsLeadingBlanks()
    {
        wtest::Books db;
        db.books->First();
        db.books->Edit();
        db.books->FieldByName("Title")->AsString = QStringLiteral("     V-001");
        db.books->Post();
        TDBGrid grid;
        grid.SetDataSource(&db.dsBooks);
        const int title = grid.ColumnOf("Title");
        const ExportTable all = grid.ExportData();
        QStringList texts;
        for (const QList<ExportCell> &row : all.rows)
            texts << cellText(row[title], all.columns[title].kind);
        QVERIFY(texts.contains(QStringLiteral("V-001")));
        QVERIFY(!texts.join(QString()).contains(QStringLiteral("  V-001")));
        for (const QList<ExportCell> &row : all.rows)
            QVERIFY(!row[title].value.toString().startsWith(QLatin1Char(' ')));
    }

    void pickListChangesAtRunTime()
    {
        wtest::Books db;
        TDBGrid grid;
        grid.SetDataSource(&db.dsBooks);
        grid.Column("Done").PickList = {"да", "нет"};
        QCOMPARE(grid.Column("DONE").PickList.size(), 2);
        grid.Column("Done").PickList << "потом";
        QCOMPARE(grid.Column("done").PickList.last(), QStringLiteral("потом"));
    }

    void copyAndExportSelection()
    {
        wtest::Books db;
        TDBGrid grid;
        grid.SetDataSource(&db.dsBooks);
        db.books->SetRecNo(2);
        QVERIFY(grid.SelectionText().contains(QStringLiteral("Анна Каренина")));
        QCOMPARE(grid.SelectionText().count(u'\n'), 0);
        grid.SelectRow(4);
        grid.SelectRow(0);
        grid.CopyToClipboard();
        const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].contains(QStringLiteral("Война и мир"))); // list order, not click order
        QVERIFY(lines[1].contains(QStringLiteral("воскресение")));

        QTemporaryDir dir;
        // The save dialog answers a name without extension and the CSV filter.
        ui.pushText(dir.filePath(QStringLiteral("books")), exportFilterNames()[1]);
        QVERIFY(grid.SaveAsDialog(QStringLiteral("books")));
        QFile f(dir.filePath(QStringLiteral("books.csv")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(f.readAll());
        QCOMPARE(csv.count(QLatin1String("\r\n")), 3); // header and the two selected rows
        QVERIFY(csv.contains(QStringLiteral("воскресение")));
        QVERIFY(!csv.contains(QStringLiteral("Бесы")));

        // Nothing selected: the whole list.
        grid.ClearSelection();
        const ExportTable all = grid.ExportData();
        QCOMPARE(all.rows.size(), 5);
        const int d = grid.ColumnOf("DateReturn");
        QCOMPARE(all.columns[d].kind, ColumnKind::Date);
        QCOMPARE(all.rows[1][d].value.toDate(), QDate::currentDate().addDays(-1));
        QCOMPARE(all.rows[1][grid.ColumnOf("Lent")].value, QVariant(true));

        // Cancelled dialog: nothing written, no message.
        ui.pushCancel();
        QVERIFY(!grid.SaveAsDialog(QStringLiteral("books")));
        QVERIFY(ui.messages().isEmpty());
        // An unwritable place: the error is shown, not thrown.
        ui.pushText(dir.filePath(QStringLiteral("no/such/dir/x")), exportFilterNames()[4]);
        QVERIFY(!grid.SaveAsDialog(QStringLiteral("books")));
        QCOMPARE(ui.messages().size(), 1);
    }

    // A file written row by row holds what the grid's export data holds, in every format: the
    // whole list, the selected rows in list order, and a row with a pending edit as it shows.
    void exportWritesRowByRow_data()
    {
        QTest::addColumn<int>("format");
        for (int f = 1; f <= 5; ++f)
            QTest::newRow(qPrintable(exportExtension(ExportFormat(f)))) << f;
    }
    void exportWritesRowByRow()
    {
        QFETCH(int, format);
        wtest::Books db;
        db.session->ExecSQL(QStringLiteral("INSERT INTO books (Title, Author, PubYear, Lent) VALUES (?, ?, ?, ?)"),
                            {QStringLiteral("100% \"_в кавычках_\", a;b"), QStringLiteral("Строка 1\nСтрока 2\r\n\tеё"),
                             2024, 1});
        db.books->Close();
        db.books->Open();
        TDBGrid grid;
        grid.SetDataSource(&db.dsBooks);
        QTemporaryDir dir;
        const ExportFormat f = ExportFormat(format);
        auto written = [&](const QString &name) {
            const QString path = dir.filePath(name);
            grid.ExportToFile(f, path);
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray all = written(QStringLiteral("all"));
        QCOMPARE(all, exportBytes(grid.ExportData(), f));
        QCOMPARE(grid.ExportData().rows.size(), 6);
        if (f != ExportFormat::Xls && f != ExportFormat::Rtf)
            QVERIFY(QString::fromUtf8(all).contains(QStringLiteral("Строка")));

        grid.SelectRow(5);
        grid.SelectRow(1);
        const QByteArray selected = written(QStringLiteral("selected"));
        const ExportTable two = grid.ExportData();
        QCOMPARE(two.rows.size(), 2);
        QCOMPARE(two.rows[0][grid.ColumnOf("Title")].text, QStringLiteral("Анна Каренина"));
        QCOMPARE(selected, exportBytes(two, f));

        grid.ClearSelection();
        db.books->SetRecNo(3);
        db.books->Edit();
        db.books->FieldByName("Title")->AsString = QStringLiteral("Правка_%");
        const ExportTable editing = grid.ExportData();
        QCOMPARE(editing.rows[2][grid.ColumnOf("Title")].text, QStringLiteral("Правка_%"));
        QCOMPARE(written(QStringLiteral("editing")), exportBytes(editing, f));
        db.books->Cancel();
    }

    // Texts and whole numbers are written straight from the stored rows: each file holds what
    // the grid's export data holds, whatever the stored text (blanks before it, characters beyond
    // the basic plane, line breaks, format characters, bytes that are not UTF-8, a number kept as
    // text, the extreme whole numbers).
    void exportWritesStoredTexts_data() { exportWritesRowByRow_data(); }
    void exportWritesStoredTexts()
    {
        QFETCH(int, format);
        wtest::Books db;
        db.session->ExecSQL(QStringLiteral("DELETE FROM books"));
        const char *rows[] = {
            "'   V-001', 'Ёж  ', -9223372036854775808",
            "'Ноты 𝄞 и 😀', '', 9223372036854775807",
            "'a' || char(13) || 'b' || char(13, 10) || 'c' || char(10) || 'd' || char(9) || 'e' || char(1), NULL, 0",
            R"('{\par} <b>&amp;</b> "q", ''s'' 100% _x_', 'a,b;c', '1969')",
            "CAST(x'C328414280' AS TEXT), CAST(x'F09F' AS TEXT), 'no year'",
            "'', ' ', NULL",
        };
        for (const char *values : rows)
            db.session->ExecSQL(QStringLiteral("INSERT INTO books (Title, Author, PubYear) VALUES (%1)")
                                    .arg(QString::fromUtf8(values)));
        db.books->Close();
        db.books->Open();
        TDBGrid grid;
        grid.SetDataSource(&db.dsBooks);
        const ExportTable data = grid.ExportData();
        QCOMPARE(data.rows.size(), 6);
        QCOMPARE(data.rows[0][grid.ColumnOf("Title")].text, QStringLiteral("V-001"));
        QCOMPARE(data.rows[1][grid.ColumnOf("Title")].text, QStringLiteral("Ноты 𝄞 и 😀"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list"));
        grid.ExportToFile(ExportFormat(format), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), exportBytes(data, ExportFormat(format)));
    }

    // A lookup column takes a list entry, or a new one through its not-in-list handler.
    void lookupColumn()
    {
        wtest::Books db;
        db.books->Close();
        db.books->ClearFields();
        db.books->AddField(QStringLiteral("Title"));
        db.books->AddField(QStringLiteral("StateID"));
        TField *name = db.books->AddLookupField(QStringLiteral("StateName"), ftString, 30, QStringLiteral("StateID"),
                                                db.states.get(), QStringLiteral("ID"), QStringLiteral("Name"));
        db.books->Open();
        TDBGrid grid;
        grid.SetReadOnly(false);
        grid.SetDataSource(&db.dsBooks);
        int asked = 0;
        grid.Column(QStringLiteral("StateName")).OnNotInList = [&](TDBGrid &, TGridColumn &, const QString &text,
                                                                   bool &recheck) {
            ++asked;
            if (text.trimmed().isEmpty() || text == QStringLiteral("нет"))
                return;
            db.states->Append();
            db.states->FieldByName("Name")->setAsString(text);
            db.states->Post();
            recheck = true;
        };
        db.books->First();
        QVERIFY(grid.lookupCommit(name, QStringLiteral("выдана")));
        QCOMPARE(db.books->FieldByName("StateID")->getAsInteger(), 2);
        QVERIFY(!grid.lookupCommit(name, QStringLiteral("нет")));
        QVERIFY(!grid.lookupCommit(name, QStringLiteral("  ")));
        QCOMPARE(db.books->FieldByName("StateID")->getAsInteger(), 2);
        QVERIFY(grid.lookupCommit(name, QStringLiteral("В ремонте")));
        QCOMPARE(asked, 3);
        db.books->Post();
        QCOMPARE(db.stored("SELECT s.Name FROM books b JOIN states s ON s.ID = b.StateID WHERE b.ID = 1").toString(),
                 QStringLiteral("В ремонте"));
        QCOMPARE(name->getAsString(), QStringLiteral("В ремонте"));
    }

    void findNext()
    {
        wtest::Books db;
        TDBGrid grid;
        grid.SetDataSource(&db.dsBooks);
        db.books->First();
        QVERIFY(grid.FindNext(QStringLiteral("толстой"), grid.ColumnOf("Author")));
        QCOMPARE(db.books->RecNo(), 2);
        QVERIFY(grid.FindNext(QStringLiteral("толстой")));
        QCOMPARE(db.books->RecNo(), 5);
        QVERIFY(!grid.FindNext(QStringLiteral("толстой")));
        QVERIFY(grid.FindNext(QStringLiteral("Бесы"), -1, true, true));
        QCOMPARE(db.books->RecNo(), 4);
        QVERIFY(!grid.FindNext(QStringLiteral("Бес"), grid.ColumnOf("Title"), true, true));
    }

    // The find dialog takes its texts from the language provider and searches from the
    // current row on.
    void findDialog()
    {
        setWidgetTextProvider([](const QString &id) {
            if (id == QLatin1String("FindCaption"))
                return QStringLiteral("Поиск");
            if (id == QLatin1String("FindNext"))
                return QStringLiteral("Найти далее");
            return id; // not translated: the built-in text stays
        });
        wtest::Books db;
        TDBGrid grid;
        grid.SetDataSource(&db.dsBooks);
        grid.show();
        db.books->First();
        grid.ShowFindDialog();
        auto *dlg = grid.findChild<QDialog *>(QStringLiteral("GridFindDialog"));
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Поиск"));
        dlg->findChild<QLineEdit *>()->setText(QStringLiteral("чехов"));
        QPushButton *next = nullptr;
        for (auto *b : dlg->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Найти далее"))
                next = b;
        QVERIFY(next);
        QVERIFY(dlg->findChildren<QPushButton *>().size() == 2);
        next->click();
        QCOMPARE(db.books->RecNo(), 3);
        next->click(); // no further match
        QCOMPARE(db.books->RecNo(), 3);
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("\"чехов\" was not found.")});
        dlg->close();
        setWidgetTextProvider(nullptr);
    }

private:
    platform::ScriptedUiService ui;

private slots:
    // Adding, changing and deleting rows with the keys; what is stored afterwards.
    void rowEditing_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("titles");   // stored titles by ID, "|"-joined
        QTest::addColumn<QString>("state");    // dataset state afterwards: browse, edit, insert
        QTest::addColumn<int>("questions");
        const QString all = "Война и мир|Анна Каренина|Вишнёвый сад|Бесы|воскресение";
        QTest::newRow("Down on the last row appends, one Enter posts")
            << false << "row:4 col:Title key:Down type:Идиот key:Return" << all + "|Идиот" << "browse" << 0;
        QTest::newRow("one Enter posts a changed row")
            << false << "row:3 col:Title type:Демоны key:Return"
            << "Война и мир|Анна Каренина|Вишнёвый сад|Демоны|воскресение" << "browse" << 0;
        QTest::newRow("Insert adds a row, leaving the row posts it")
            << false << "row:1 col:Title key:Insert type:Игрок key:Down" << all + "|Игрок" << "browse" << 0;
        QTest::newRow("leaving the grid posts")
            << false << "row:2 col:Title key:Insert type:Нос leave" << all + "|Нос" << "browse" << 0;
        QTest::newRow("an untouched new row is not followed by another")
            << false << "row:4 key:Down key:Down key:Down" << all << "insert" << 0;
        QTest::newRow("Esc in the cell keeps the new row")
            << false << "row:4 col:Title key:Down type:Шинель key:Escape" << all << "insert" << 0;
        QTest::newRow("a second Esc drops the new row")
            << false << "row:4 col:Title key:Down type:Шинель key:Escape key:Escape leave" << all << "browse" << 0;
        QTest::newRow("Esc in the cell drops the new row")
            << false << "row:0 col:Title key:Insert type:Шинель key:Escape leave" << all << "browse" << 0;
        QTest::newRow("typing edits, Esc drops the cell's text")
            << false << "row:3 col:Title type:Демоны key:Escape key:Up" << all << "browse" << 0;
        QTest::newRow("Esc in the next cell keeps the row's edit")
            << false << "row:3 col:Title type:Демоны key:Tab type:X key:Escape" << all << "edit" << 0;
        QTest::newRow("a second Esc drops the row's edit")
            << false << "row:3 col:Title type:Демоны key:Tab type:X key:Escape key:Escape leave" << all << "browse" << 0;
        QTest::newRow("typing edits, moving on posts")
            << false << "row:3 col:Title type:Демоны key:Up"
            << "Война и мир|Анна Каренина|Вишнёвый сад|Демоны|воскресение" << "browse" << 0;
        QTest::newRow("Ctrl+Delete answered No keeps the row")
            << false << "row:1 no cdel" << all << "browse" << 1;
        QTest::newRow("Ctrl+Delete answered Yes deletes it")
            << false << "row:1 yes cdel" << "Война и мир|Вишнёвый сад|Бесы|воскресение" << "browse" << 1;
        QTest::newRow("Ctrl+Delete on a new row drops it without a question")
            << false << "row:4 key:Down cdel leave" << all << "browse" << 0;
        QTest::newRow("a read-only grid adds and deletes nothing")
            << true << "row:4 col:Title key:Down key:Insert type:Идиот yes cdel leave" << all << "browse" << 0;
    }
    void rowEditing()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, script);
        QFETCH(QString, titles);
        QFETCH(QString, state);
        QFETCH(int, questions);
        wtest::Books db;
        GridWindow w(db, readOnly);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.grid->setFocus();
        runGridScript(ui, *w.grid, *w.other, script);
        QCOMPARE(db.stored(QStringLiteral("SELECT group_concat(Title, '|') FROM (SELECT Title FROM books ORDER BY ID)")).toString(),
                 titles);
        const TDataSetState st = db.books->State();
        QCOMPARE(st == dsBrowse ? "browse" : st == dsEdit ? "edit" : st == dsInsert ? "insert" : "other", state);
        QCOMPARE(int(ui.requests.size()), questions);
        if (questions)
            QCOMPARE(ui.requests.first().text, QStringLiteral("Delete record?"));
        // The view shows the dataset's rows, the pending one included.
        QCOMPARE(w.grid->datasetModel()->rowCount(), db.books->RecordCount() + (st == dsInsert ? 1 : 0));
    }

    // A number typed into a cell is checked as a number box checks it: the typed text stays in
    // the cell, the reason comes from the language texts, nothing partial is stored.
    void typedNumbersInCells_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message"); // empty: no message
        QTest::addColumn<QString>("cellText"); // the open cell's text afterwards; empty: closed
        QTest::addColumn<QString>("years");    // stored years by ID, "|"-joined
        const QString years = "1869|1877|1904|1872|1899";
        QTest::newRow("letters in a year")
            << "row:0 col:PubYear type:19x5 key:Return" << "\"19x5\" is not a number." << "19x5" << years;
        QTest::newRow("a fraction in a whole number")
            << "row:1 col:PubYear type:1877.5 key:Return" << "\"1877.5\" is not a whole number." << "1877.5" << years;
        QTest::newRow("beyond the field")
            << "row:2 col:PubYear type:99999999999 key:Return"
            << "99999999999 does not fit here: numbers from -2147483648 to 2147483647." << "99999999999" << years;
        QTest::newRow("a new row with letters stores nothing")
            << "row:4 col:PubYear key:Down type:19x5 key:Return" << "\"19x5\" is not a number." << "19x5" << years;
        QTest::newRow("mended after the refusal")
            << "row:0 col:PubYear type:19x5 key:Return key:Backspace key:Backspace key:Backspace type:905 key:Return"
            << "\"19x5\" is not a number." << "" << "1905|1877|1904|1872|1899";
        QTest::newRow("Esc after the refusal drops the edit")
            << "row:3 col:PubYear type:18y2 key:Return key:Escape leave" << "\"18y2\" is not a number." << "" << years;
        QTest::newRow("moving to another row stays in the cell")
            << "row:1 col:PubYear type:18z7 key:Down" << "\"18z7\" is not a number." << "18z7" << years;
        QTest::newRow("leaving the grid keeps the cell and posts nothing")
            << "row:2 col:PubYear type:19o4 leave" << "\"19o4\" is not a number." << "19o4" << years;
        QTest::newRow("a good number is stored")
            << "row:3 col:PubYear type:1873 key:Return" << "" << "" << "1869|1877|1904|1873|1899";
    }
    void typedNumbersInCells()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QFETCH(QString, cellText);
        QFETCH(QString, years);
        wtest::Books db;
        GridWindow w(db, false);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.grid->setFocus();
        runGridScript(ui, *w.grid, *w.other, script);
        QCOMPARE(ui.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QCOMPARE(cell && w.grid->isAncestorOf(cell) ? cell->text() : QString(), cellText);
        QCOMPARE(db.stored(QStringLiteral("SELECT group_concat(PubYear, '|') FROM (SELECT PubYear FROM books ORDER BY ID)")).toString(),
                 years);
        QCOMPARE(db.stored(QStringLiteral("SELECT count(*) FROM books")).toInt(), 5);
    }
};

QTEST_MAIN(TestDbGrid)
#include "test_db_grid.moc"
