// Book converters run for real: small C modules built beside this test take part in the import
// chain, the parse step, the ISBN look-up and the export, through the C interface only.
#include "fixtures/BooksFixture.h"

#include "books/Converters.h"
#include "books/UBooks.h"
#include "books/UEditBook.h"
#include "kit/controls/Language.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "trees/SelectableTree.h"
#include "trees/autotree.h"

#include <QTextStream>
#include <QToolButton>

using namespace bookstest;

namespace {

// Builds the shared-library path of a converter module from its short name, e.g. "x2y" gives
// CONV_DIR "/conv_x2y.so"; exportCards matches the noentry refusal message against this same text.
QString module(const char *name) { return QStringLiteral(CONV_DIR "/conv_%1.so").arg(QLatin1String(name)); }

// The arguments cross over. `name` becomes the plugin's name, which holds the extension or label
// such as ".x" or "isbn". `file` becomes both the description and, through module(), the library
// path. So info("x2y", ".x", 100) has name ".x", description "x2y" and kind 100, and the menus
// test shows the description as each action's text.
platform::plugin::UtilityPluginInfo info(const char *file, const char *name, int kind)
{
    platform::plugin::UtilityPluginInfo i;
    i.name = QLatin1String(name);
    i.description = QLatin1String(file);
    i.path = module(file);
    i.kind = kind;
    return i;
}

// Per-test environment: a seeded catalogue, a session on kAlias, the English message file and a
// temporary folder for card files. The constructor seeds before it opens the alias and sets
// CONV_TEST_DIR before any converter runs. The destructor closes the session.
struct Converting {
    Catalogue c;
    TSession s;
    // The language object has no parent. Its message file is loaded in the constructor, so msg()
    // and the outcome messages use the English texts.
    kit::TLanguage lang{nullptr};
    // QTemporaryDir deletes the folder and every card file written into it when the fixture is
    // destroyed, so each test starts with an empty folder.
    QTemporaryDir files;
    Converting()
    {
        c.seed();
        s.OpenAlias(kAlias);
        lang.setLanguageFile(QStringLiteral(CATALOG_SOURCE_DIR "/data/english.lng"));
        // Puts the temporary folder's path into the process environment for the converter modules;
        // each new fixture overwrites the value left by the previous test.
        qputenv("CONV_TEST_DIR", files.path().toUtf8());
    }
    ~Converting() { s.Close(); }
    // Keeps the PlugList in m_plugs so the pointer handed to ConvertersOf outlives this call. A
    // second call replaces the list, so converters taken from an earlier call must not be used
    // after it.
    QList<leaf::TConverter> list(const std::vector<platform::plugin::UtilityPluginInfo> &infos)
    {
        m_plugs = platform::plugin::PlugList(infos);
        return leaf::ConvertersOf(m_plugs.data());
    }
    // Writes the text as UTF-8 under the temporary folder and returns the full path. A file that
    // cannot be opened stops the whole test run through qFatal rather than failing one test.
    QString write(const QString &name, const QString &text)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(text.toUtf8());
        return path;
    }
    // Returns the first row of the query as the column helper gives it; the expected values show
    // Title, ISBN and BBK joined with '|', e.g. "Пикник на обочине|978-5-17|1111". An unknown ID
    // gives an empty string because QStringList::value falls back to a default.
    QString book(int id) { return c.column(QStringLiteral("select Title, ISBN, BBK from Books where ID = %1").arg(id)).value(0); }
    // Fetches a message by its id from the loaded language file, so the tests compare against the
    // same texts the code under test uses.
    QString msg(const char *id) { return lang.GetMessageText(QLatin1String(id)); }

private:
public:
    // Public so the editor tests can pass m_plugs.data() to RunForm after list() has filled it.
    platform::plugin::PlugList m_plugs;
};

// The tests address converters by position in this order: 0 exporter, 1 x2y, 2 y2z, 3 parser, 4
// loop, 5 failing, 6 noentry, 7 lookup. Inserting or reordering entries shifts every index used
// below, including l[0], l[6] and the menu indexes 1 and 7.
std::vector<platform::plugin::UtilityPluginInfo> chain()
{
    return {info("export", ".txt", 50), info("x2y", ".x", 100), info("y2z", ".y", 100), info("parser", "parser", 10),
            info("loop", ".loop", 100), info("failing", ".bad", 100), info("noentry", ".none", 100),
            info("lookup", "isbn", 101)};
}

} // namespace

class TestConverters : public QObject {
    Q_OBJECT
private slots:
    void fileName_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the rule") << "X" << "a/b: c?" << "X (a_b_ c_).txt";
        QTest::newRow("every replaced sign") << "A\\B" << "*\"<>" << "A_B (____).txt";
        QTest::newRow("bar stays, blanks trimmed") << "  Лем С. " << " a|b " << "Лем С. (a|b).txt";
        QTest::newRow("quote and percent stay") << "O'Brien" << "100% _x_" << "O'Brien (100% _x_).txt";
    }
    void fileName()
    {
        QFETCH(QString, author);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(leaf::ConverterFileName(author, title, QStringLiteral(".txt")), expected);
    }

    // The extra parser appended at index 8 tests the tie-break: FirstParser still answers 3.
    // Extension matching ignores case, so ".X" finds x2y at 1. The exporter's ".txt" and a file
    // without an extension both give -1.
    void choosing()
    {
        Converting t;
        auto infos = chain();
        infos.push_back(info("export", "second parser", 10));
        const QList<leaf::TConverter> l = t.list(infos);
        QCOMPARE(leaf::FindImportConverter(l, QStringLiteral("/tmp/book.X")), 1); // case-free
        QCOMPARE(leaf::FindImportConverter(l, QStringLiteral("/tmp/book.y")), 2);
        QCOMPARE(leaf::FindImportConverter(l, QStringLiteral("/tmp/book.txt")), -1); // an exporter's extension
        QCOMPARE(leaf::FindImportConverter(l, QStringLiteral("/tmp/book")), -1);
        QCOMPARE(leaf::FirstParser(l), 3); // only the first parser counts
    }

    // The chain runs card.X through x2y to card.y, then through y2z to card.z, which the parser
    // writes into book 4. The outcome counts the 2 converter steps but not the parse. The
    // intermediate card.y stays in the folder. The seeded main author "Лем С." keeps first place,
    // and the imported one is appended, also as main.
    void chainThroughParser()
    {
        Converting t;
        const QList<leaf::TConverter> l = t.list(chain());
        const QString x = t.write(QStringLiteral("card.X"),
                                  QStringLiteral("Title=Пикник на обочине\nISBN=978-5-17\nAuthor=Стругацкий А.\nGenre=Фантастика\n"));
        const leaf::TConvOutcome out = leaf::ImportBookFile(t.s, 4, l, x, t.lang);
        QVERIFY2(out.done, qPrintable(out.message));
        QCOMPARE(out.conversions, 2);
        QVERIFY(out.file.endsWith(QLatin1String("card.z")));
        QVERIFY(QFile::exists(t.files.filePath(QStringLiteral("card.y"))));
        QCOMPARE(t.book(4), QStringLiteral("Пикник на обочине|978-5-17|1111"));
        QCOMPARE(t.c.column("select a.ShortName, c.Main from Cr_Authors c join Authors a on a.ID = c.AuthorID "
                            "where c.ID = 4 and c.Type = '1' order by c.rowid"),
                 (QStringList{"Лем С.|1", "Стругацкий А.|1"}));
        QCOMPARE(t.c.value("select count(*) from Cr_Genre g join Genre n on n.ID = g.GenreID where g.BookID = 4 "
                           "and n.Name = 'Фантастика'")
                     .toInt(),
                 1);
    }

    // Files that no import converter claims end quietly: not done, no conversions and an empty
    // message. The parser is never reached, so book 1 stays as it was.
    void quietEnds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("no converter for the extension") << "card.q";
        QTest::newRow("no extension") << "card";
        QTest::newRow("an exporter's extension") << "card.txt";
    }
    void quietEnds()
    {
        QFETCH(QString, file);
        Converting t;
        const QList<leaf::TConverter> l = t.list(chain());
        const QString path = t.write(file, QStringLiteral("Title=Changed\n"));
        const QString before = t.book(1);
        const leaf::TConvOutcome out = leaf::ImportBookFile(t.s, 1, l, path, t.lang);
        QVERIFY(!out.done);
        QCOMPARE(out.conversions, 0);
        QVERIFY(out.message.isEmpty());
        QCOMPARE(t.book(1), before); // not parsed, even though a parser exists
    }

    // Rows give the message id and the number of conversions counted before the stop. The endless
    // chain is cut after 16. The failing converter counts 1. A library without entry points counts
    // 0. The damaged .x file passes x2y and y2z (2) before the parser stops at the "BAD" line.
    void failures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("conversions");
        QTest::newRow("endless chain") << "card.loop" << "ConvLoop" << 16;
        QTest::newRow("converter reports an error") << "card.bad" << "ConvFailed" << 1;
        QTest::newRow("library without entry points") << "card.none" << "ConvNoEntry" << 0;
        QTest::newRow("parser fails half way") << "damaged.x" << "ParseErr" << 2;
    }
    void failures()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(int, conversions);
        Converting t;
        const QList<leaf::TConverter> l = t.list(chain());
        // Every row writes the same text. In the damaged case, "Title=Changed" comes before the
        // bad line, so the unchanged book below shows that a parse failing half way is not applied
        // in part.
        const QString path = t.write(file, QStringLiteral("Title=Changed\nISBN=1\nBAD\n"));
        const QString before = t.book(2);
        const leaf::TConvOutcome out = leaf::ImportBookFile(t.s, 2, l, path, t.lang);
        QVERIFY(!out.done);
        QCOMPARE(out.conversions, conversions);
        // Only the message text before its first '%' is compared, so any placeholder filled in at
        // run time does not affect the match.
        const QString expected = t.msg(message.toLatin1().constData()).section(QLatin1Char('%'), 0, 0);
        QVERIFY2(out.message.contains(expected), qPrintable(out.message));
        QCOMPARE(t.book(2), before); // the book stays as saved
        if (message == QLatin1String("ConvFailed"))
            QVERIFY(out.message.contains(QLatin1String("broken input")));
        if (message == QLatin1String("ParseErr"))
            QVERIFY(out.message.contains(QLatin1String("the file is damaged")));
    }

    // Removing index 3 drops the parser and shifts the later converters down one place. The .x
    // file still converts, and the outcome message is exactly the ParseErr text.
    void noParser()
    {
        Converting t;
        auto infos = chain();
        infos.erase(infos.begin() + 3);
        const QList<leaf::TConverter> l = t.list(infos);
        const leaf::TConvOutcome out =
            leaf::ImportBookFile(t.s, 2, l, t.write(QStringLiteral("c.x"), QStringLiteral("Title=New\n")), t.lang);
        QVERIFY(!out.done);
        QCOMPARE(out.message, t.msg("ParseErr"));
    }

    // ImportByISBN is given index 7, the lookup module. An unknown number ends with neither a
    // message nor a change. A blank ISBN is reported as empty. A found number fills title and
    // ISBN, and BBK becomes "0111" rather than the "1111" a file import leaves.
    void lookup()
    {
        Converting t;
        const QList<leaf::TConverter> l = t.list(chain());
        // Not found: nothing parsed, nothing said.
        const QString before = t.book(3);
        leaf::TConvOutcome out = leaf::ImportByISBN(t.s, 3, l, 7, QStringLiteral("0-00"), t.lang);
        QVERIFY(!out.done);
        QVERIFY(out.message.isEmpty());
        QCOMPARE(t.book(3), before);
        // Empty ISBN: said, nothing called.
        out = leaf::ImportByISBN(t.s, 3, l, 7, QStringLiteral("  "), t.lang);
        QCOMPARE(out.message, QStringLiteral("ISBN is empty"));
        // Found: parsed with the flags 0, 1, 1 and the look-up's own flag.
        out = leaf::ImportByISBN(t.s, 3, l, 7, QStringLiteral("978-0-553"), t.lang);
        QVERIFY2(out.done, qPrintable(out.message));
        QCOMPARE(t.book(3), QStringLiteral("Found by ISBN|978-0-553|0111"));
    }

    // l[0] is the exporter; each pair is a book id and its target file, written in the given
    // order. Setting book 2's title to 'FAIL' makes the module refuse it, and the export stops
    // before three.txt. l[6] is the module without entry points, and its path appears in the
    // message.
    void exportCards()
    {
        Converting t;
        const QList<leaf::TConverter> l = t.list(chain());
        const QString one = t.files.filePath(QStringLiteral("one.txt"));
        const QString two = t.files.filePath(QStringLiteral("two.txt"));
        leaf::TConvOutcome out = leaf::ExportBooks(t.s, l[0], {{3, one}, {1, two}}, t.lang);
        QVERIFY2(out.done, qPrintable(out.message));
        QFile f(one);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("Book 3\nTitle: Foundation\nAuthor: Asimov I.\n"));
        QFile g(two);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(g.readAll()), QStringLiteral("Book 1\nTitle: Война и мир\nAuthor: Толстой Л.Н.\n"));
        // An error ends the export: the books after it are not written.
        t.c.exec({"update Books set Title = 'FAIL' where ID = 2"});
        const QString three = t.files.filePath(QStringLiteral("three.txt"));
        out = leaf::ExportBooks(t.s, l[0], {{2, t.files.filePath(QStringLiteral("fail.txt"))}, {3, three}}, t.lang);
        QVERIFY(!out.done);
        QCOMPARE(out.message, QStringLiteral("Error: this book cannot be written"));
        QVERIFY(!QFile::exists(three));
        // A library without the entry point is refused.
        out = leaf::ExportBooks(t.s, l[6], {{3, three}}, t.lang);
        QVERIFY(out.message.contains(module("noentry")));
        QVERIFY(!QFile::exists(three));
    }

    // FillConverterMenu replaces the menu's contents: after the export fill, only 1 action
    // remains. Each action passes its index in the converter list, so the sixth action reports 7.
    // An empty list leaves the menu disabled.
    void menus()
    {
        Converting t;
        const QList<leaf::TConverter> l = t.list(chain());
        QMenu m;
        QList<int> ran;
        leaf::FillConverterMenu(&m, l, {kConvKindImport, kConvKindLookup}, [&](int i) { ran << i; });
        QStringList texts;
        for (QAction *a : m.actions())
            texts << a->text();
        QCOMPARE(texts, (QStringList{"x2y", "y2z", "loop", "failing", "noentry", "lookup"}));
        m.actions().at(5)->trigger();
        QCOMPARE(ran, QList<int>{7});
        leaf::FillConverterMenu(&m, l, {kConvKindExport}, [&](int i) { ran << i; });
        QCOMPARE(m.actions().size(), 1);
        QVERIFY(m.isEnabled());
        leaf::FillConverterMenu(&m, {}, {kConvKindExport}, [&](int i) { ran << i; });
        QVERIFY(!m.isEnabled());
    }

    // pushText queues the answer the next file dialog returns. ImportMenuClick takes a
    // converter-list index, so 1 is x2y and 7 is lookup. The e-book file picked by cmdSelectClick
    // also goes through the chain (ebook.y via y2z to the parser) and leaves one PATH_BK row. For
    // the last look-up, the ISBN is set on tblBooks without posting, so the look-up has to save it
    // first.
    void editor()
    {
        Converting t;
        t.list(chain());
        leaf::RunForm(1, nullptr, t.m_plugs.data());
        QVERIFY(leaf::G().BDM->BookQuery->Locate(QStringLiteral("ID"), 4));
        auto ed = std::make_unique<leaf::TEdBookForm>(leaf::G().BooksForm);
        QCOMPARE(ed->bImport->menu()->actions().size(), 6);
        QCOMPARE(ed->bExport->menu()->actions().size(), 1);
        // A file through the import menu: the chain fills the card, which shows it.
        const QString x = t.write(QStringLiteral("menu.x"), QStringLiteral("Title=Из меню\n"));
        t.c.ui.pushText(x);
        ed->ImportMenuClick(1);
        QCOMPARE(t.book(4).section(QLatin1Char('|'), 0, 0), QStringLiteral("Из меню"));
        QCOMPARE(ed->bName->text(), QStringLiteral("Из меню"));
        // The e-book file chosen for the book goes through the chain too.
        const QString y = t.write(QStringLiteral("ebook.y"), QStringLiteral("Title=Из файла книги\n"));
        t.c.ui.pushText(y);
        ed->cmdSelectClick();
        QCOMPARE(t.book(4).section(QLatin1Char('|'), 0, 0), QStringLiteral("Из файла книги"));
        QCOMPARE(t.c.value("select count(*) from PATH_BK where BookID = 4").toInt(), 1);
        // The look-up without an ISBN says so; with one it fills the card.
        t.c.ui.requests.clear();
        ed->ImportMenuClick(7);
        QCOMPARE(t.c.ui.messages(), QStringList{QStringLiteral("ISBN is empty")});
        // The ISBN as typed into the card: the look-up saves it first and then uses it.
        leaf::G().BDM->tblBooks->Edit();
        leaf::G().BDM->tblBooks->FieldByName(QStringLiteral("ISBN"))->AsString = QStringLiteral("978-5-17");
        ed->ImportMenuClick(7);
        QCOMPARE(t.book(4).section(QLatin1Char('|'), 0, 1), QStringLiteral("Found by ISBN|978-5-17"));
    }

    // The title is typed but not saved before the export. The file holds the typed title, the book
    // row has it afterwards, and the save dialog is the only UI request, with no other prompt. The
    // offered name follows the ConverterFileName rule applied to the shown title.
    void editorExportsWhatItShows()
    {
        Converting t;
        t.list(chain());
        leaf::RunForm(1, nullptr, t.m_plugs.data());
        QVERIFY(leaf::G().BDM->BookQuery->Locate(QStringLiteral("ID"), 3));
        auto ed = std::make_unique<leaf::TEdBookForm>(leaf::G().BooksForm);
        ed->show();
        ed->bName->setFocus();
        ed->bName->selectAll();
        QTest::keyClicks(ed->bName, QStringLiteral("Foundation and Empire"));
        const QString file = t.files.filePath(QStringLiteral("card.txt"));
        t.c.ui.pushText(file);
        t.c.ui.requests.clear();
        ed->bExport->menu()->actions().at(0)->trigger();
        QVERIFY2(t.c.ui.requests.size() == 1, qPrintable(t.c.ui.requests.value(0).text)); // the save dialog only
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("Book 3\nTitle: Foundation and Empire\nAuthor: Asimov I.\n"));
        // The offered name is the book's as shown.
        QCOMPARE(t.c.ui.requests.back().dir, QStringLiteral("Asimov I. (Foundation and Empire).txt"));
        QCOMPARE(t.c.value("select Title from Books where ID = 3").toString(), QStringLiteral("Foundation and Empire"));
    }

    // After the import through the menu, the only request is the file dialog. The new author
    // appears in the author grid after the seeded one. The new genre's tree node has selection
    // state 2. "19999" is stored as "1999". Closing the editor saves MainAuthor as both names
    // joined with ", ".
    void importedAuthorsAndGenresShown()
    {
        Converting t;
        t.list(chain());
        leaf::RunForm(1, nullptr, t.m_plugs.data());
        QVERIFY(leaf::G().BDM->BookQuery->Locate(QStringLiteral("ID"), 4));
        auto ed = std::make_unique<leaf::TEdBookForm>(leaf::G().BooksForm);
        ed->show();
        const QString x = t.write(QStringLiteral("new.x"), QStringLiteral("Title=Новая книга\nAuthor=Новиков Д.\n"
                                                                          "Genre=Новый жанр\nPublishYear=19999\n"));
        t.c.ui.pushText(x);
        ed->ImportMenuClick(1);
        QVERIFY2(t.c.ui.requests.size() == 1, qPrintable(t.c.ui.requests.back().text)); // the file dialog only
        // The new author has a name in the author grid, the new genre a marked entry in the tree.
        leaf::TBDM *dm = leaf::G().BDM;
        QStringList names;
        for (int r = 0; r < dm->tblBAName->RecordCount(); ++r)
            names << dm->tblBAName->valueAt(r, dm->tblBAName->FieldByName(QStringLiteral("AuthorName"))).toString();
        QCOMPARE(names, (QStringList{"Лем С.", "Новиков Д."}));
        QTreeWidgetItem *genre = nullptr;
        for (QTreeWidgetItem *n : trees::AllNodes(ed->GenreTree))
            if (n->text(0) == QStringLiteral("Новый жанр"))
                genre = n;
        QVERIFY(genre);
        QCOMPARE(ed->GenreTree->GetNodeSelection(genre), 2);
        // A value longer than its field is cut as a typed one would be.
        QCOMPARE(t.c.value("select PublishYear from Books where ID = 4").toString(), QStringLiteral("1999"));
        // Saved on closing: the main-author text names both, the genre stays linked.
        ed->close();
        QCOMPARE(t.c.value("select MainAuthor from Books where ID = 4").toString(), QStringLiteral("Лем С., Новиков Д."));
        QCOMPARE(t.c.value("select count(*) from Cr_Genre g join Genre n on n.ID = g.GenreID where g.BookID = 4 "
                           "and n.Name = 'Новый жанр'").toInt(),
                 1);
        // The reference lists know them too.
        QVERIFY(dm->tblAuthor->Locate(QStringLiteral("ShortName"), QStringLiteral("Новиков Д.")));
        QVERIFY(dm->tblGenre->Locate(QStringLiteral("Name"), QStringLiteral("Новый жанр")));
    }

    // Rows pair one card line with whether the import succeeds and what the column then holds.
    // coalesce maps NULL to '-', so '-' means nothing stored for a bad number or date, and an
    // empty Title stores NULL.
    void setFieldTakesTypedValues_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("stored");
        QTest::newRow("text cut to its field") << "PublishYear=19999" << true << "select PublishYear from Books where ID = 4"
                                               << "1999";
        QTest::newRow("whole number") << "Circulation=5000" << true << "select Circulation from Books where ID = 4"
                                      << "5000";
        QTest::newRow("not a number: nothing stored")
            << "Circulation=many" << false << "select coalesce(Circulation, '-') from Books where ID = 4" << "-";
        QTest::newRow("not a date: nothing stored")
            << "DateReturn=someday" << false << "select coalesce(DateReturn, '-') from Books where ID = 4" << "-";
        QTest::newRow("empty text empties") << "Title=" << true << "select coalesce(Title, '-') from Books where ID = 4"
                                            << "-";
    }
    void setFieldTakesTypedValues()
    {
        QFETCH(QString, line);
        QFETCH(bool, done);
        QFETCH(QString, sql);
        QFETCH(QString, stored);
        Converting t;
        const QList<leaf::TConverter> l = t.list(chain());
        // A .y file enters the chain at y2z, so only one converter runs before the parser reads
        // the line.
        const QString y = t.write(QStringLiteral("typed.y"), line + QLatin1Char('\n'));
        const leaf::TConvOutcome out = leaf::ImportBookFile(t.s, 4, l, y, t.lang);
        QCOMPARE(out.done, done);
        QCOMPARE(t.c.value(sql).toString(), stored);
    }

    // ExportBook(0, false) exports the current row of BookQuery and offers its rule-made name in
    // the save dialog. ExportBook(0, true) asks for a folder and writes each selected row under
    // its own name. The expected list is in QDir::Name order.
    void exportFromTheList()
    {
        Converting t;
        t.list(chain());
        leaf::RunForm(1, nullptr, t.m_plugs.data());
        leaf::TBooksForm *form = leaf::G().BooksForm;
        QVERIFY(form);
        QCOMPARE(form->miExport->actions().size(), 1);
        // One book: the save dialog offers the name of the rule.
        QVERIFY(leaf::G().BDM->BookQuery->Locate(QStringLiteral("ID"), 3));
        const QString single = t.files.filePath(QStringLiteral("single.txt"));
        t.c.ui.pushText(single);
        form->ExportBook(0, false);
        QCOMPARE(t.c.ui.requests.back().dir, QStringLiteral("Asimov I. (Foundation).txt"));
        QVERIFY(QFile::exists(single));
        // The selected books into a folder, each under its own name.
        platform::widgets::TDBGrid *g = form->DBBooks;
        g->ClearSelection();
        for (int r = 0; r < leaf::G().BDM->BookQuery->RecordCount(); ++r) {
            const int id = g->RowValue(r, QStringLiteral("ID")).toInt();
            if (id == 1 || id == 2)
                g->SelectRow(r);
        }
        QCOMPARE(g->SelectedCount(), 2);
        const QString folder = t.files.filePath(QStringLiteral("out"));
        QDir().mkpath(folder);
        t.c.ui.pushText(folder);
        form->ExportBook(0, true);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"O'Brien F. (At Swim-Two-Birds).txt", "Толстой Л.Н. (Война и мир).txt"}));
    }
};

QTEST_MAIN(TestConverters)
#include "test_converters.moc"
