// The pieces every catalogue's list window shares, as tables of cases.
#include "kit/listwindow/ListOrder.h"
#include "kit/listwindow/ListWindow.h"
#include "platform/core/UiService.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

// Checks the list-window helpers on tables of cases. The letter-tab cases run against a database
// file in a QTemporaryDir that is removed with the test.
class TestListKit : public QObject {
    Q_OBJECT
private slots:
    void orderFieldsQualify_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expression");
        // The match ignores case. The Qualified entry gives the table-qualified form, other known
        // fields are only quoted, and all get COLLATE UNOCASE.
        QTest::newRow("qualified") << "name" << "\"T\".\"Name\" COLLATE UNOCASE";
        QTest::newRow("plain") << "NUMBER" << "\"Number\" COLLATE UNOCASE";
        // A name outside the list has no canonical spelling, so the row expects an empty
        // expression.
        QTest::newRow("unknown") << "Drop" << "";
    }
    void orderFieldsQualify()
    {
        QFETCH(QString, field);
        QFETCH(QString, expression);
        kit::TOrderFields f(QStringList{"Name", "Number"});
        // The key is lower case, yet it is still found for the canonical "Name".
        f.Qualified.insert(QStringLiteral("name"), QStringLiteral("\"T\".\"Name\""));
        const QString c = f.canonical(field);
        QCOMPARE(c.isEmpty() ? QString() : f.expression(c), expression);
    }

    // Select items "T.Col" and "T.Col Alias" qualify their field; expressions and bare names do not.
    void orderFieldsFromSelect_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expression");
        QTest::newRow("column") << "Title" << "\"Books\".\"Title\" COLLATE UNOCASE";
        // The alias is found ignoring case, and the expression is the column the alias names.
        QTest::newRow("alias") << "shortname" << "\"Books\".\"MainAuthor\" COLLATE UNOCASE";
        QTest::newRow("joined") << "SName" << "\"States\".\"Name\" COLLATE UNOCASE";
        QTest::newRow("bare item") << "Rating" << "\"Rating\" COLLATE UNOCASE";
        // The select holds States.Name only behind the alias SName, and Name is not in the field
        // list.
        QTest::newRow("not a field") << "Name" << "";
    }
    void orderFieldsFromSelect()
    {
        QFETCH(QString, field);
        QFETCH(QString, expression);
        const kit::TOrderFields f = kit::TOrderFields::fromSelect(
            {"Title", "ShortName", "SName", "Rating"},
            QStringLiteral("SELECT Books.Title, Books.MainAuthor ShortName,  States.Name SName, Rating"));
        const QString c = f.canonical(field);
        QCOMPARE(c.isEmpty() ? QString() : f.expression(c), expression);
    }

    // Rank +3 on DateReturn with +1 and +2 before it: -1, +2, +3; a fourth at +4 stays.
    void putOverdueFirst_data()
    {
        QTest::addColumn<QList<int>>("before"); // ranks of DateReturn, A, B, C
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("third") << QList<int>{3, 1, 2, 4} << QList<int>{-1, 2, 3, 4};
        // An unranked DateReturn pushes every ranked field back one, keeping the sign; zeros stay.
        QTest::newRow("unranked") << QList<int>{0, 1, -2, 0} << QList<int>{-1, 2, -3, 0};
        QTest::newRow("already first") << QList<int>{-1, 2, 3, 0} << QList<int>{-1, 2, 3, 0};
        // Ascending 1 on DateReturn becomes -1, and no other rank changes.
        QTest::newRow("first ascending") << QList<int>{1, 2, 3, 0} << QList<int>{-1, 2, 3, 0};
        // kSortRankNone behaves as unranked.
        QTest::newRow("empty sort cell") << QList<int>{kit::kSortRankNone, 1, 0, 0} << QList<int>{-1, 2, 0, 0};
    }
    void putOverdueFirst()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        const QStringList names{"DateReturn", "A", "B", "C"};
        QVector<kit::TGridFldRec> recs;
        for (int i = 0; i < names.size(); ++i) {
            kit::TGridFldRec r;
            r.FieldTitle = names[i] + QStringLiteral("=x");
            // Ranks are stored as qint8.
            r.SortRank = qint8(before[i]);
            recs << r;
        }
        kit::PutOverdueFirst(recs);
        QList<int> got;
        for (const kit::TGridFldRec &r : recs)
            got << r.SortRank;
        QCOMPARE(got, after);
    }

    // The letter tabs: each first letter once, in dictionary order (code points would put
    // "B" and "Z" before "a", and Ё before Е).
    void letterTabsInDictionaryOrder()
    {
        QTemporaryDir dir;
        {
            // An inner scope ends db and q before removeDatabase, which Qt warns about while the
            // connection is still in use.
            QSqlDatabase db = platform::db::openConnection(dir.filePath(QStringLiteral("t.db")), QStringLiteral("tabs"), true);
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE \"Authors\" (\"ShortName\" TEXT)")));
            // Mixed case, two B-names, an accented Č, and Cyrillic Е and Ё.
            for (const char *name : {"Zelazny", "Ёж", "Boris", "Čapek", "Елена", "alex", "Bach", "Capra"}) {
                q.prepare(QStringLiteral("INSERT INTO \"Authors\" VALUES (?)"));
                q.addBindValue(QString::fromUtf8(name));
                QVERIFY(q.exec());
            }
            // The query returns first letters as stored, one each, in dictionary order; capitals
            // come only from the tab helpers.
            QVERIFY(q.exec(kit::LetterTabsSql(QStringLiteral("Authors"), QStringLiteral("ShortName"))));
            QStringList letters;
            while (q.next())
                letters << q.value(0).toString();
            QCOMPARE(letters, QString::fromUtf8("a B C Č Z Е Ё").split(QLatin1Char(' ')));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tabs"));
    }

    // A tab stands for a letter whatever its case: "A" and "a" are one tab (the tab's filter
    // matches both, LIKE ignoring case), shown in capitals, in dictionary order.
    void letterTabsFoldCase_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("latin") << QStringList{"alex", "Anna", "bob", "Bach", "zed"} << QStringList{"A", "B", "Z"};
        QTest::newRow("only lower case") << QStringList{"emma", "ernst"} << QStringList{"E"};
        QTest::newRow("cyrillic") << QString::fromUtf8("ёжик Ёлка бриллиант Бах ель Ель").split(QLatin1Char(' '))
                                  << QString::fromUtf8("Б Е Ё").split(QLatin1Char(' '));
        QTest::newRow("accented") << QString::fromUtf8("čapek Čapek capra").split(QLatin1Char(' '))
                                  << QString::fromUtf8("C Č").split(QLatin1Char(' '));
        // Digits and signs get tabs as well, with "1984" and "1Q84" sharing one.
        QTest::newRow("digits and signs") << QStringList{"1984", "%off", "_x", "1Q84"} << QStringList{"%", "1", "_"};
        // A null, an empty and a blank-led name give no tab, while a leading double quote gets its
        // own tab.
        QTest::newRow("missing and blank") << QStringList{QString(), "", " x", "yak", "\"q\""} << QStringList{"\"", "Y"};
    }

    void letterTabsFoldCase()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, tabs);
        QTemporaryDir dir;
        platform::db::TSession session;
        session.OpenFile(dir.filePath(QStringLiteral("t.db")), true);
        session.ExecSQL(QStringLiteral("CREATE TABLE \"Bands\" (\"Band\" TEXT)"));
        for (const QString &name : names)
            session.ExecSQL(QStringLiteral("INSERT INTO \"Bands\" VALUES (?)"), {name});
        QTabBar bar;
        bar.addTab(QStringLiteral("(all)"));
        // Tab 0 is the all tab and survives the refill, so letter tabs start at index 1.
        kit::RefillLetterTabs(&bar, session, kit::LetterTabsSql(QStringLiteral("Bands"), QStringLiteral("Band")));
        QStringList shown;
        for (int i = 1; i < bar.count(); ++i)
            shown << bar.tabText(i);
        QCOMPARE(shown, tabs);
        // The tab of a letter stays chosen when the list is filled again (also from a lower case
        // letter: the filter window may set it).
        kit::ShowLetterTab(&bar, tabs.last().toLower());
        // Index tabs.size() is the last letter, because the all tab takes index 0.
        QCOMPARE(bar.currentIndex(), int(tabs.size()));
        kit::RefillLetterTabs(&bar, session, kit::LetterTabsSql(QStringLiteral("Bands"), QStringLiteral("Band")));
        // The refill keeps the same letter current, shown in capitals.
        QCOMPARE(bar.tabText(bar.currentIndex()), tabs.last());
        // The same tabs from the rows of a list of every band, read once for the list.
        platform::db::TQuery list(&session);
        // The rows come in reverse insertion order, yet the tabs must still come out in dictionary
        // order.
        list.SQL.Add(QStringLiteral("SELECT * FROM \"Bands\" ORDER BY rowid DESC"));
        list.Open();
        QTabBar fromRows;
        fromRows.addTab(QStringLiteral("(all)"));
        // The field is named in lower case and still read from the Band column.
        kit::FillLetterTabsFromRows(&fromRows, list, QStringLiteral("band"));
        QStringList made;
        for (int i = 1; i < fromRows.count(); ++i)
            made << fromRows.tabText(i);
        QCOMPARE(made, tabs);
        // Filling from rows leaves the all tab current.
        QCOMPARE(fromRows.currentIndex(), 0);
    }

    // The editor runs with the contents loaded (loaded only when they were not), the flag goes
    // back to what the window asks for, also when the editor throws; no editor says "not yet".
    void editWithContents_data()
    {
        QTest::addColumn<bool>("activeBefore");
        QTest::addColumn<bool>("restoreTo");
        QTest::addColumn<bool>("hasEditor");
        QTest::addColumn<bool>("editorThrows");
        QTest::newRow("inactive, editor") << false << false << true << false;
        QTest::newRow("active, editor") << true << true << true << false;
        // Here restoreTo is true while the old flag was false, so the flag ends as restoreTo and
        // not as it started.
        QTest::newRow("new item restores the old flag") << false << true << true << false;
        // The exception passes out of EditWithContents after the flag has been set to restoreTo.
        QTest::newRow("editor throws") << false << false << true << true;
        // With no editor the contents still load once, and "not yet" is the only message.
        QTest::newRow("no editor") << false << false << false << false;
    }
    void editWithContents()
    {
        QFETCH(bool, activeBefore);
        QFETCH(bool, restoreTo);
        QFETCH(bool, hasEditor);
        QFETCH(bool, editorThrows);
        platform::ScriptedUiService ui;
        // The scripted UI collects messages so they can be compared; it is cleared again before
        // the checks.
        platform::setUi(&ui);
        QWidget owner;
        bool active = activeBefore;
        int loads = 0;
        bool activeInEditor = false;
        std::function<void(QWidget *)> editor;
        if (hasEditor)
            editor = [&](QWidget *w) {
                QCOMPARE(w, &owner);
                // This records whether the flag was true while the editor ran.
                activeInEditor = active;
                if (editorThrows)
                    throw std::runtime_error("editor failed");
            };
        bool thrown = false;
        try {
            // The loader lambda counts loads: one when the flag started false, none when it was
            // already true.
            kit::EditWithContents(&owner, editor, active, restoreTo, [&] { ++loads; }, QStringLiteral("not yet"));
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        // This is cleared before any QCOMPARE, whose early return on failure would leave the
        // global pointing at the destroyed local.
        platform::setUi(nullptr);
        QCOMPARE(thrown, editorThrows);
        QCOMPARE(active, restoreTo);
        QCOMPARE(loads, activeBefore ? 0 : 1);
        QCOMPARE(activeInEditor, hasEditor);
        QCOMPARE(ui.messages(), hasEditor ? QStringList() : QStringList{QStringLiteral("not yet")});
    }
};

QTEST_MAIN(TestListKit)
#include "test_listwindow.moc"
