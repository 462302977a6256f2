// What is typed into the editors of the four catalogues is stored as typed or refused with a
// reason: number boxes left with letters, a film's length that is no duration, a parameter row
// with a value and no parameter. A save that is refused names the box that stopped it, keeps
// the window open on what was typed and stores nothing.
#include "fixtures/OpenWindows.h"

#include "platform/widgets/DBGrid.h"

#include <QLineEdit>
#include <QPushButton>

using platform::widgets::TDBGrid;
using namespace platform::db;

namespace {

using namespace editingtest;

QStringList messages(Opened &o) { return static_cast<cataloguetest::CatalogueFolder *>(o.folder)->ui.messages(); }

void showAndActivate(Opened &o)
{
    o.window->show();
    o.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(o.window));
}

// Types text over what a box holds and leaves it with Tab.
void typeOver(QLineEdit *box, const QString &text)
{
    showPageOf(box);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->selectAll();
    key(Qt::Key_Delete);
    typeText(text);
    key(Qt::Key_Tab);
}

// The window's save as the user gives it: the film's save button, every other window's close.
void save(Opened &o, const QString &window)
{
    if (window == QLatin1String("film"))
        QTest::mouseClick(o.window->findChild<QPushButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
    else
        o.window->close();
    QCoreApplication::processEvents();
}

} // namespace

class TestTypedValues : public QObject {
    Q_OBJECT
private slots:
    // A number box left with what is no number says why; the save then stops at it, naming
    // it, and the record keeps its number.
    void numberBoxes_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");   // the box's label, as the refused save names it
        QTest::addColumn<QString>("stored"); // the stored value, the same before and after
        auto row = [](const char *cat, const char *win, const char *box, const char *typed, const char *name,
                      const char *stored) {
            QTest::addRow("%s %s %s", cat, win, box)
                << QString(cat) << QString(win) << QString(box) << QString::fromUtf8(typed) << QString(name)
                << QString(stored);
        };
        row("books", "book", "bYear", "19x5", "Year", "select PublishYear from Books where ID = 1");
        row("books", "book", "DBNumberEditEh1", "abc12.5xyz", "Price", "select Price from Books where ID = 1");
        row("books", "book", "DBNumberEditEh2", "5к", "Copies printed", "select Circulation from Books where ID = 1");
        row("video", "cassette", "bYear", "19x5", "Year of issue", "select \"Year\" from Cassette where ID = 1");
        row("video", "film", "DBEdit2", "l968", "Year", "select \"Year\" from Films where ID = 1");
        row("cd", "disc", "bYear", "19x5", "Year of issue", "select \"Year\" from CD where DiscID = 1");
        row("disks", "disk", "edNom", "x2", "No.", "select F_DISKNOM from T_DISKS where F_DISKID = 1");
    }
    void numberBoxes()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        Opened o;
        open(o, catalogue, window);
        QVERIFY(o.window);
        const QVariant before = o.folder->value(stored);
        showAndActivate(o);
        auto *b = o.window->findChild<QLineEdit *>(box);
        QVERIFY2(b, qPrintable(box + " not found"));
        typeOver(b, typed);
        const QString reason = QStringLiteral("\"%1\" is not a number.").arg(typed);
        QCOMPARE(messages(o), QStringList{reason});
        save(o, window);
        QCOMPARE(messages(o), (QStringList{reason, QStringLiteral("Not saved. %1: %2").arg(name, reason)}));
        QVERIFY(o.window->isVisible());
        QCOMPARE(QApplication::focusWidget(), b); // where the user mends it
        QCOMPARE(b->text(), typed);
        QCOMPARE(o.folder->value(stored), before);
    }

    // A film's length is a duration as the user types it, or refused with the reason.
    void filmLength_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("hours, minutes, seconds") << "1:35:00" << true;
        QTest::newRow("two-digit hours") << "01:35:07" << true;
        QTest::newRow("hours and minutes") << "1:35" << true;
        QTest::newRow("minutes") << "95" << true;
        QTest::newRow("emptied") << "" << true;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("minutes past 59") << "1:75" << false;
        QTest::newRow("seconds past 59") << "1:35:60" << false;
        QTest::newRow("four parts") << "1:35:00:00" << false;
        QTest::newRow("words") << "1h 35m" << false;
        QTest::newRow("a fraction") << "1.5" << false;
    }
    void filmLength()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        Opened o;
        open(o, "video", "film");
        const QString sql = QStringLiteral("select FilmLength from Films where ID = 1");
        const QVariant before = o.folder->value(sql);
        showAndActivate(o);
        auto *box = o.window->findChild<QLineEdit *>(QStringLiteral("eFilmLength"));
        QVERIFY(box);
        typeOver(box, typed);
        save(o, "film");
        if (taken) {
            QCOMPARE(messages(o), QStringList());
            QCOMPARE(o.folder->value(sql).toString(), typed);
            return;
        }
        const QString reason =
            QStringLiteral("\"%1\" is not a duration: type hours:minutes:seconds (1:35:00), hours:minutes (1:35) or "
                           "minutes (95).")
                .arg(typed);
        QCOMPARE(messages(o), (QStringList{reason, QStringLiteral("Not saved. Length: %1").arg(reason)}));
        QVERIFY(o.window->isVisible());
        QCOMPARE(box->text(), typed);
        QCOMPARE(o.folder->value(sql), before);
    }

    // A parameter row typed with a value and no parameter is refused when it is posted; Esc
    // drops it and nothing is stored.
    void valueWithoutParameter_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("grid");
        QTest::newRow("books book") << "books" << "book" << "grdMoreInfo";
        QTest::newRow("video cassette") << "video" << "cassette" << "grdMoreInfo";
        QTest::newRow("cd disc") << "cd" << "disc" << "grdMoreInfo";
        QTest::newRow("disks disk") << "disks" << "disk" << "gParams";
    }
    void valueWithoutParameter()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, grid);
        Opened o;
        open(o, catalogue, window);
        QVERIFY(o.window);
        const QString orphans = QStringLiteral("select count(*) from CrossParam where TypeID is null");
        const QString all = QStringLiteral("select count(*) from CrossParam");
        const int rows = o.folder->value(all).toInt();
        showAndActivate(o);
        auto *g = o.window->findChild<TDBGrid *>(grid);
        QVERIFY(g);
        showPageOf(g);
        g->setFocus();
        QTRY_VERIFY(g->hasFocus());
        TDataSet *ds = g->DataSet();
        const int col = g->ColumnOf(QStringLiteral("ParamValue"));
        QVERIFY(col >= 0);
        if (ds->RecordCount())
            g->setCurrentIndex(g->datasetModel()->index(ds->RecordCount() - 1, col));
        key(Qt::Key_Down);
        QCOMPARE(ds->State(), dsInsert);
        g->setCurrentIndex(g->datasetModel()->index(g->currentIndex().row(), col));
        typeText(QStringLiteral("90 мин"));
        key(Qt::Key_Return);
        if (messages(o).isEmpty())
            key(Qt::Key_Return); // the cell first, then the row
        QCOMPARE(messages(o),
                 QStringList{QStringLiteral("The value \"90 мин\" has no parameter: choose the parameter or clear the value.")});
        QCOMPARE(ds->State(), dsInsert); // kept for mending
        QCOMPARE(o.folder->value(orphans).toInt(), 0);
        key(Qt::Key_Escape);
        if (ds->State() != dsBrowse)
            key(Qt::Key_Escape);
        QCOMPARE(ds->State(), dsBrowse);
        o.window->close();
        QCOMPARE(o.folder->value(orphans).toInt(), 0);
        QCOMPARE(o.folder->value(all).toInt(), rows);
    }
};

QTEST_MAIN(TestTypedValues)
#include "test_typed_values.moc"
