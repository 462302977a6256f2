// Lists a user reads are in dictionary order: case ignored, Ё beside Е, Latin before Cyrillic.
// Code points would put "Ёжик" before "Бриллиантовая" and every lower-case name last.
#include "fixtures/BooksFixture.h"
#include "fixtures/CdFixture.h"
#include "fixtures/VideoFixture.h"

#include "books/UBooks.h"
#include "books/UEditAuthors.h"
#include "books/UNewUnit.h"
#include "cd/USpr.h"
#include "platform/widgets/CheckList.h"
#include "video/UNewUnit.h"
#include "video/USpr.h"
#include "video/UVideo.h"

#include <QListWidget>

#include <memory>

using namespace platform::db;

namespace {

// The names every list gets besides its fixture's own.
const char *const kNames[] = {"Ёжик", "бриллиантовая", "Zebra", "Ель", "apple"};

// Builds one SQL VALUES list from kNames, ids counting up from firstId, with extra placed after
// the quoted name in each row: values(10) gives "(10, 'Ёжик'), (11, 'бриллиантовая'), …, (14,
// 'apple')".
QString values(int firstId, const QString &extra = QString())
{
    QStringList rows;
    int id = firstId;
    for (const char *n : kNames)
        rows << QStringLiteral("(%1, '%2'%3)").arg(id++).arg(QString::fromUtf8(n), extra);
    return rows.join(QStringLiteral(", "));
}

// Fills the pattern's %1 once per entry of kNames, from firstId upward, so the link rows point at
// the rows values(firstId) made: links("(%1, 3)", 10) gives "(10, 3), (11, 3), …, (14, 3)".
QString links(const QString &pattern, int firstId)
{
    QStringList rows;
    for (int i = 0; i < int(std::size(kNames)); ++i)
        rows << pattern.arg(firstId + i);
    return rows.join(QStringLiteral(", "));
}

// The items' texts top to bottom, the order the list widget shows them in.
QStringList listTexts(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// A dataset's rows as shown, with no filter; only those whose keyField is key.
QStringList datasetColumn(TDataSet *ds, const QString &field, const QString &keyField = QString(), const QVariant &key = {})
{
    // The filter is switched off first, so the rows read are not narrowed by whatever the window
    // filtered by; the key test below filters instead.
    ds->Filtered = false;
    ds->Refilter();
    QStringList out;
    // An empty keyField takes every row; otherwise only rows whose keyField value equals key as a
    // QVariant.
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (keyField.isEmpty() || ds->valueAt(r, ds->FieldByName(keyField)) == key)
            out << ds->valueAt(r, ds->FieldByName(field)).toString();
    return out;
}

// Clicks the centre of the first exact match, as a user does, then checks that the click made it
// current; a missing text fails the test.
void clickItem(QListWidget *l, const QString &text)
{
    const auto found = l->findItems(text, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->visualItemRect(found.first()).center());
    QCOMPARE(l->currentItem()->text(), text);
}

// Expected orders are written as one UTF-8 string split on '|'.
QStringList split(const char *text) { return QString::fromUtf8(text).split(QLatin1Char('|')); }

} // namespace

class TestListOrder : public QObject {
    Q_OBJECT
private slots:
    // Each row names a list and its order: Latin first with case ignored ("apple" before "Zebra"),
    // then Cyrillic with "бриллиантовая" beside "Бриллиантовая рука" and Ё read as Е, so "Ёжик"
    // (ж) comes before "Ель" (л).
    void dictionaryOrder_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("expected");
        // The five added names plus the films the seeded catalogue already links to the company
        // and the person.
        const QStringList films = split("apple|Zebra|бриллиантовая|Бриллиантовая рука|Ёжик|Ель|Кавказская пленница");
        QTest::newRow("video film adder: films of a company") << "video adder" << films;
        QTest::newRow("video reference lists: films of a company") << "video company films" << films;
        QTest::newRow("video reference lists: films of a person") << "video person films" << films;
        const QStringList authors = split("apple|Asimov I.|O'Brien F.|Zebra|бриллиантовая|Ёжик|Ель|Лем С.|Толстой Л.Н.");
        QTest::newRow("books work adder: authors") << "books adder authors" << authors;
        QTest::newRow("books work adder: works of an author")
            << "books adder works" << split("apple|Zebra|бриллиантовая|Война и мир|Ёжик|Ель|Рассказ");
        QTest::newRow("books authors dialog") << "books authors dialog" << authors;
        QTest::newRow("audio reference lists: songs of a band")
            << "cd band songs" << split("apple|Let It Be|Yesterday|Zebra|бриллиантовая|Ёжик|Ель");
    }

    void dictionaryOrder()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, expected);
        QStringList shown;
        // Each video case adds the five names as films 10–14, each linked to company 3 and to
        // person 1 with specialty 1, so all three video lists get them.
        if (list.startsWith("video")) {
            videotest::Catalogue c;
            c.seed();
            c.exec({"insert into Films(ID, Name) values " + values(10),
                    "insert into Cr_Creator(FilmID, CompanyID) values " + links("(%1, 3)", 10),
                    "insert into Cr_People(ID, SpecialtyID, PeopleID) values " + links("(%1, 1, 1)", 10)});
            reel::RunForm(4, nullptr);
            // The adder reads a company's films into TMPQuery only when that company is clicked in
            // its list.
            if (list == "video adder") {
                reel::TNewUnitForm adder(reel::G().VideoForm);
                adder.show();
                clickItem(adder.lstAuthors, QStringLiteral("Мосфильм"));
                shown = datasetColumn(adder.TMPQuery, "Name");
            } else {
                reel::TSprFormV lists;
                if (list == "video company films") {
                    shown = datasetColumn(lists.TMPQuery, "Name", "CompanyID", 3);
                } else {
                    // The person films list is read after person 1 is made current in the people
                    // list.
                    QVERIFY(reel::G().VDM->dsPeople->DataSet()->Locate(QStringLiteral("ID"), 1));
                    shown = datasetColumn(lists.qPeopleFilm, "Name");
                }
            }
        } else if (list.startsWith("books")) {
            bookstest::Catalogue c;
            c.seed();
            // The five names become authors 10–14 and works 10–14, each work linked to author 1
            // with Type '2' and Main 1.
            c.exec({"insert into Authors(ID, ShortName) values " + values(10),
                    "insert into Cont_Unit(ID, Name) values " + values(10),
                    "insert into Cr_Authors(ID, AuthorID, Type, Main) values " + links("(%1, 1, '2', 1)", 10)});
            leaf::RunForm(1, nullptr, nullptr);
            if (list == "books authors dialog") {
                leaf::G().BDM->AuthorsOfBook = true;
                leaf::TEdAuthorForm dlg(1, leaf::G().BooksForm);
                shown = listTexts(dlg.AList);
            } else {
                // FromLists is set only while the adder lives and cleared afterwards, so later
                // cases start with it false.
                leaf::G().FromLists = true;
                leaf::TNewUnitForm adder(leaf::G().BooksForm);
                adder.show();
                if (list == "books adder authors") {
                    shown = listTexts(adder.lstAuthors);
                } else {
                    // Clicking this author reads its works; the expected list is his two seeded
                    // works among the five added names.
                    clickItem(adder.lstAuthors, QString::fromUtf8("Толстой Л.Н."));
                    shown = datasetColumn(adder.TMPQuery, "Name");
                }
                leaf::G().FromLists = false;
            }
        } else {
            cdtest::Catalogue c;
            c.seed();
            // The five names become songs 10–14 of band 2; the songs list is read narrowed to
            // BandID 2.
            c.exec({"insert into Songs(SongID, Song) values " + values(10),
                    "insert into Cr_Bands(SongID, BandID) values " + links("(%1, 2)", 10)});
            disc::RunForm(9, nullptr);
            QVERIFY(disc::SprForm());
            shown = datasetColumn(disc::SprForm()->qSongs, "Song", "BandID", 2);
        }
        // The whole lists are compared, so both the names and their order must match.
        QCOMPARE(shown, expected);
    }
};

QTEST_MAIN(TestListOrder)
#include "test_list_order.moc"
