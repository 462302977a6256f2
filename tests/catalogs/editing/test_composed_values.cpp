// What the program composes itself fits where it goes or is refused with a word, never cut: the
// next number of a new item, a disc's or cassette's name with the added title. The letter tabs
// over a list take their character as it is, % and _ too.
#include "fixtures/BooksFixture.h"
#include "fixtures/CdFixture.h"
#include "fixtures/DiskFixture.h"
#include "fixtures/VideoFixture.h"

#include "books/UBooks.h"
#include "cd/UCD.h"
#include "disks/UData.h"
#include "video/UVideo.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <memory>

using namespace platform::db;

namespace {

// The catalogue's main window over its made-up catalogue with more rows; the window goes first.
struct MainWindow {
    // Declared first, so the catalogue is destroyed only after the destructor body has closed the
    // window that reads from it.
    std::shared_ptr<cataloguetest::CatalogueFolder> folder;
    QWidget *window = nullptr;
    QTabBar *tabs = nullptr;
    QPushButton *add = nullptr;
    // The dataset behind the main window's list; listed() walks it to see what the list shows.
    TDataSet *list = nullptr;
    // The items' table, its key field and its number field as SQL names; number stays empty for
    // books, which no number row uses.
    QString table, key, number;
    ~MainWindow()
    {
        if (window)
            window->close();
    }
};

// Seeds the made-up catalogue first, then runs the extra statements, so rows in more sit beside
// the seeded ones.
template <class C> std::shared_ptr<C> made(const QStringList &more)
{
    auto c = std::make_shared<C>();
    c->seed();
    c->exec(more);
    return c;
}

// Each branch opens its catalogue's main form through that catalogue's RunForm, then takes the
// window, its widgets and the list dataset from the globals the form fills in.
void openMain(MainWindow &m, const QString &catalogue, const QStringList &more)
{
    if (catalogue == "books") {
        m.folder = made<bookstest::Catalogue>(more);
        leaf::RunForm(1, nullptr, nullptr);
        auto *w = leaf::G().BooksForm;
        m.window = w, m.tabs = w->TabControl1, m.add = w->cmdNew, m.list = leaf::G().BDM->BookQuery;
        m.table = "Books", m.key = "ID";
    } else if (catalogue == "video") {
        m.folder = made<videotest::Catalogue>(more);
        reel::RunForm(4, nullptr);
        auto *w = reel::G().VideoForm;
        m.window = w, m.tabs = w->TabControl1, m.add = w->cmdAdd, m.list = reel::G().VDM->VideoQuery;
        m.table = "Cassette", m.key = "ID", m.number = "Number";
    } else if (catalogue == "cd") {
        m.folder = made<cdtest::Catalogue>(more);
        disc::RunForm(7, nullptr);
        auto *w = disc::G().CDForm;
        m.window = w, m.tabs = w->TabControl1, m.add = w->cmdAdd, m.list = disc::G().CDDM->MainQuery;
        m.table = "CD", m.key = "DiscID", m.number = "DiscNum";
    } else {
        // Any name other than the three above opens the disks catalogue; its window has no letter
        // tabs, so m.tabs stays null, and only nextNumberFits uses disks.
        m.folder = made<disktest::Catalogue>(more);
        drive::RunForm(10, nullptr);
        auto *w = drive::G().DataForm;
        m.window = w, m.add = w->cmdNew, m.list = drive::G().DDM->MainQuery;
        m.table = "T_DISKS", m.key = "F_DISKID", m.number = "F_DISKNUM";
    }
    // The window must be exposed before the mouse clicks that follow can reach its widgets.
    m.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m.window));
}

// Reads the field of every row from First to Eof as text and sorts the result, so comparisons
// ignore the list's order; the cursor is left past the last row.
QStringList listed(TDataSet *list, const QString &field)
{
    QStringList out;
    list->First();
    while (!list->Eof()) {
        out << list->FieldValue(field).toString();
        list->Next();
    }
    out.sort();
    return out;
}

} // namespace

class TestComposedValues : public QObject {
    Q_OBJECT
private slots:
    // The highest number of the catalogue is given: Add in the main window gives the new item
    // the next one when it fits its field, otherwise none and says so; no two items share one.
    void nextNumberFits_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("highest");
        QTest::addColumn<QString>("next"); // empty: refused
        // A highest of 9999999999 makes the next 10000000000, eleven digits in a ten-character
        // field, so Add must refuse; 9999999998 gives 9999999999, which still fits.
        QTest::newRow("video, ten digits full") << "video" << "9999999999" << "";
        QTest::newRow("video, last that fits") << "video" << "9999999998" << "9999999999";
        QTest::newRow("disks, ten digits full") << "disks" << "9999999999" << "";
        QTest::newRow("disks, last that fits") << "disks" << "9999999998" << "9999999999";
        // Nine nines in the audio field give 1000000000, ten digits, which fits.
        QTest::newRow("audio, nine digits") << "cd" << "999999999" << "1000000000";
    }
    void nextNumberFits()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, highest);
        QFETCH(QString, next);
        MainWindow m;
        // Each row gets key 60, so the new item is found below as the row whose key is above 60.
        const QString insert = catalogue == "video" ? "insert into Cassette(ID, Number, Name) values (60, '%1', 'Last')"
                               : catalogue == "cd"  ? "insert into CD(DiscID, DiscNum, Name) values (60, '%1', 'Last')"
                                                    : "insert into T_DISKS(F_DISKID, F_DISKNUM, F_DISKNAME, F_DISKCOUNT, "
                                                      "F_DISKNOM) values (60, '%1', 'Last', 1, 1)";
        // The highest number goes in through the insert, before the window opens and reads its
        // list.
        openMain(m, catalogue, {insert.arg(highest)});
        auto &ui = m.folder->ui;
        // Clears whatever opening the window recorded, so what is checked starts with the click on
        // Add.
        ui.requests.clear();
        bool edited = false;
        // The zero-time timer fires inside the event loop of the editor that Add opens modally and
        // closes it; in both the fitting and the refused cases an editor must open.
        QTimer::singleShot(0, m.window, [&] {
            if (auto *ed = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                edited = true;
                ed->close();
            }
        });
        QTest::mouseClick(m.add, Qt::LeftButton);
        QVERIFY(edited);
        // Yields the trimmed number of the added item, or null when it got none.
        const QString newNumber = QStringLiteral("select Trim(\"%1\") from \"%2\" where \"%3\" > 60").arg(m.number, m.table, m.key);
        if (next.isEmpty()) {
            QCOMPARE(ui.messages().size(), 1);
            // The refusal names the eleven-digit number and the ten characters it would need to
            // fit.
            QVERIFY2(ui.messages().first().startsWith(QStringLiteral("The next number, 10000000000, does not fit in the "
                                                                     "10 characters")),
                     qPrintable(ui.messages().first()));
            QVERIFY(m.folder->value(newNumber).isNull());
        } else {
            QCOMPARE(ui.messages(), QStringList());
            QCOMPARE(m.folder->value(newNumber).toString(), next);
        }
        // No number is given twice, and none was cut.
        QCOMPARE(m.folder
                     ->value(QStringLiteral("select count(*) from (select Trim(\"%1\") n from \"%2\" where n <> '' "
                                            "group by n having count(*) > 1)")
                                 .arg(m.number, m.table))
                     .toInt(),
                 0);
        // Had 10000000000 been cut to ten characters it would read 1000000000, so this count is 1
        // only for the audio row, which legitimately gets that number.
        QCOMPARE(m.folder->value(QStringLiteral("select count(*) from \"%1\" where Trim(\"%2\") = '1000000000'")
                                     .arg(m.table, m.number))
                     .toInt(),
                 next == "1000000000" ? 1 : 0);
    }

    // A letter tab "%" or "_" shows the items whose name begins with that character, not all.
    void letterTabsArePlain_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("field"); // of the list, shown under the tab
        QTest::addColumn<QStringList>("more");
        // The tabs go by author, while the list shows titles, so each author starting with % or _
        // has one book to show.
        QTest::newRow("books, by author")
            << "books" << "Title"
            << QStringList{"insert into Authors(ID, ShortName) values (50, '%Процент А.'), (51, '_Подчерк Б.')",
                           "insert into Books(ID, Title, MainAuthor) values (50, 'Книга %', '%Процент А.'),"
                           " (51, 'Книга _', '_Подчерк Б.')",
                           "insert into Cr_Authors(ID, AuthorID, Type, Main) values (50, 50, '1', 1), (51, 51, '1', 1)"};
        QTest::newRow("video, by name")
            << "video" << "Name"
            << QStringList{"insert into Cassette(ID, Number, Name) values (50, '50', '%Процент'), (51, '51', '_Подчерк')"};
        // The tabs go by band, and a disc reaches its band through its song: Cr_CD links disc to
        // song, Cr_Bands song to band.
        QTest::newRow("audio, by band")
            << "cd" << "Name"
            << QStringList{"insert into Bands(BandID, Band) values (50, '%Процент'), (51, '_Подчерк')",
                           "insert into Songs(SongID, Song) values (50, 'Песня %'), (51, 'Песня _')",
                           "insert into Cr_Bands(SongID, BandID) values (50, 50), (51, 51)",
                           "insert into CD(DiscID, DiscNum, Name) values (50, '50', 'Диск %'), (51, '51', 'Диск _')",
                           "insert into Cr_CD(SongID, DiscID, Number) values (50, 50, 1), (51, 51, 1)"};
    }
    void letterTabsArePlain()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, field);
        QFETCH(QStringList, more);
        MainWindow m;
        openMain(m, catalogue, more);
        // The whole list, taken before any tab is clicked, must hold more than the added items, so
        // a tab that showed everything could not pass for one item.
        const QStringList all = listed(m.list, field);
        QVERIFY(all.size() > 3);
        for (const QString &ch : {QStringLiteral("%"), QStringLiteral("_")}) {
            int tab = -1;
            // Finds the tab whose text is exactly the character; it must come after tab 0, which
            // the test clicks at the end to show everything again.
            for (int i = 0; i < m.tabs->count(); ++i)
                if (m.tabs->tabText(i) == ch)
                    tab = i;
            QVERIFY2(tab > 0, qPrintable(ch));
            // Clicks the middle of the tab's own rectangle, as a user would.
            QTest::mouseClick(m.tabs, Qt::LeftButton, Qt::NoModifier, m.tabs->tabRect(tab).center());
            QCOMPARE(m.tabs->currentIndex(), tab);
            // Books show the book's title and audio the disc's name; video shows the cassette name
            // itself, which begins with the character.
            const QString one = catalogue == "books" ? QStringLiteral("Книга ") + ch
                                : catalogue == "cd"  ? QStringLiteral("Диск ") + ch
                                                     : (ch == "%" ? QStringLiteral("%Процент") : QStringLiteral("_Подчерк"));
            QCOMPARE(listed(m.list, field), QStringList{one});
        }
        // Back on the first tab, the list must be exactly the whole list again.
        QTest::mouseClick(m.tabs, Qt::LeftButton, Qt::NoModifier, m.tabs->tabRect(0).center());
        QCOMPARE(listed(m.list, field), all);
    }
};

// Supplies main(), which creates the QApplication the windows need and runs every slot with its
// data rows.
QTEST_MAIN(TestComposedValues)
#include "test_composed_values.moc"
