// No record drops out of a catalogue's list because a reference item it points to went: a state
// that records still have is not deleted from the reference lists, in every catalogue; the user
// is told how many records have it. A state no record has is deleted as before.
#include "fixtures/OpenWindows.h"

#include "platform/widgets/DBGrid.h"

#include <QLineEdit>

using platform::widgets::TDBGrid;
using namespace platform::db;

namespace {

using namespace editingtest;

platform::ScriptedUiService &uiOf(Opened &o) { return static_cast<cataloguetest::CatalogueFolder *>(o.folder)->ui; }

// 270 more records in state 1 and a state that no record has, with the names a collector types.
QStringList moreRowsOf(const QString &catalogue)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 270) ");
    if (catalogue == "books")
        return {numbers + "insert into Books(ID, Title, MainAuthor, StateID) "
                          "select 1000 + i, 'Книга «' || i || '» 5%_', 'O''Brien', 1 from n",
                "insert into States(ID, Name, LineColor) values (50, 'Пусто «x» 5%_', 255)"};
    if (catalogue == "video")
        return {numbers + "insert into Cassette(ID, InfoID, Number, Name, StateID) "
                          "select 1000 + i, 0, 1000 + i, 'Кассета «' || i || '» 5%_', 1 from n",
                "insert into States(ID, State, LineColor) values (50, 'Пусто «x» 5%_', 255)"};
    if (catalogue == "cd")
        return {numbers + "insert into CD(DiscID, InfoID, DiscNum, Name, StateID) "
                          "select 1000 + i, 0, 1000 + i, 'Диск «' || i || '» 5%_', 1 from n",
                "insert into States(ID, Name, LineColor) values (50, 'Пусто «x» 5%_', 255)"};
    return {numbers + "insert into T_DISKS(F_DISKID, F_DISKNUM, F_DISKNAME, F_STATEID, F_DISKCOUNT, F_DISKNOM) "
                      "select 1000 + i, 1000 + i, 'Носитель «' || i || '» 5%_', 1, 1, 1 from n",
            "insert into STATES(ID, NAME, LineColor) values (50, 'Пусто «x» 5%_', 255)"};
}

// Puts the grid on the row whose column shows text, as a click on it does.
void selectRow(TDBGrid *grid, const QString &column, const QString &text)
{
    const int col = grid->ColumnOf(column);
    QVERIFY(col >= 0);
    auto *model = grid->datasetModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex at = model->index(r, col);
        if (model->data(at).toString() == text) {
            grid->setCurrentIndex(at);
            QCOMPARE(grid->DataSet()->FieldValue(column).toString(), text);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row \"%1\"").arg(text)));
}

} // namespace

class TestReferenceDeletes : public QObject {
    Q_OBJECT
private slots:
    void init() { QApplication::setActiveWindow(nullptr); }

    // Reference lists, the states page (Ctrl+digit), the state of 270 records selected,
    // Ctrl+Delete: refused with the number of records, the state and every record stay. The
    // state nobody has goes on the same keys.
    void stateInUseStays_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<int>("page");        // the digit with Ctrl
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("column");  // the state's name in the grid
        QTest::addColumn<QString>("states");  // the tables read back
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("stateOf"); // the records' column holding the state
        QTest::addColumn<QString>("refusal");
        QTest::newRow("books") << "books" << 7 << "DBGrid6" << "Name" << "States" << "Books" << "StateID"
                               << "270 books are in this state. Give them another state first.";
        QTest::newRow("video") << "video" << 5 << "DBGrid6" << "State" << "States" << "Cassette" << "StateID"
                               << "272 cassettes are in this state. Give them another state first.";
        QTest::newRow("audio") << "cd" << 4 << "DBGrid3" << "Name" << "States" << "CD" << "StateID"
                               << "272 discs are in this state. Give them another state first.";
        QTest::newRow("disks") << "disks" << 2 << "gStates" << "NAME" << "STATES" << "T_DISKS" << "F_STATEID"
                               << "272 disks are in this state. Give them another state first.";
    }
    void stateInUseStays()
    {
        QFETCH(QString, catalogue);
        QFETCH(int, page);
        QFETCH(QString, grid);
        QFETCH(QString, column);
        QFETCH(QString, states);
        QFETCH(QString, records);
        QFETCH(QString, stateOf);
        QFETCH(QString, refusal);
        Opened o;
        o.moreRows = [catalogue](cataloguetest::CatalogueFolder &f) { f.exec(moreRowsOf(catalogue)); };
        open(o, catalogue, "spr");
        QVERIFY(o.window);
        o.window->show();
        o.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(o.window));
        QTest::keyClick(o.window, Qt::Key(Qt::Key_0 + page), Qt::ControlModifier);
        auto *list = o.window->findChild<TDBGrid *>(grid);
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        const QString stateCount = QStringLiteral("select count(*) from \"%1\"").arg(states);
        const QString recordCount = QStringLiteral("select count(*) from \"%1\"").arg(records);
        // Records whose state is not in the list: the lists' statements lose them.
        const QString stateless = QStringLiteral("select count(*) from \"%1\" where \"%2\" > 0 and \"%2\" not in "
                                                 "(select ID from \"%3\")")
                                      .arg(records, stateOf, states);
        const int statesBefore = o.folder->value(stateCount).toInt();
        const int recordsBefore = o.folder->value(recordCount).toInt();
        const QString home = o.folder->value(QStringLiteral("select \"%1\" from \"%2\" where ID = 1").arg(column, states)).toString();
        auto &ui = uiOf(o);

        selectRow(list, column, home);
        ui.requests.clear();
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(ui.messages(), QStringList{refusal});
        QCOMPARE(o.folder->value(stateCount).toInt(), statesBefore);
        QCOMPARE(o.folder->value(QStringLiteral("select count(*) from \"%1\" where ID = 1").arg(states)).toInt(), 1);
        QCOMPARE(o.folder->value(recordCount).toInt(), recordsBefore);
        QCOMPARE(o.folder->value(stateless).toInt(), 0);
        QCOMPARE(list->DataSet()->FieldValue(column).toString(), home);

        // The state no record has is asked about and goes.
        selectRow(list, column, QStringLiteral("Пусто «x» 5%_"));
        ui.requests.clear();
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY(ui.messages().first() != refusal);
        QCOMPARE(o.folder->value(stateCount).toInt(), statesBefore - 1);
        QCOMPARE(o.folder->value(QStringLiteral("select count(*) from \"%1\" where ID = 50").arg(states)).toInt(), 0);
        QCOMPARE(o.folder->value(recordCount).toInt(), recordsBefore);
        QCOMPARE(o.folder->value(stateless).toInt(), 0);
    }
};

QTEST_MAIN(TestReferenceDeletes)
#include "test_reference_deletes.moc"
