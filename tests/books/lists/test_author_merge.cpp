// Merging one author into another on a small catalogue: shared books and works, photos, links,
// fields, refusals and a failure half way that must leave everything as it was.
#include "fixtures/BooksFixture.h"

#include "books/AuthorMerge.h"
#include "books/SprLogic.h"
#include "books/FileLaunch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <stdexcept>

using namespace bookstest;

namespace {

struct Merging {
    Catalogue c;
    TSession s;
    Merging()
    {
        c.seed();
        c.exec({"insert into AuthImg(ID, AuthorID, NPP, Description) values (1, 1, 1, 'Photo of Tolstoy'), (2, 3, 1, 'Asimov')",
                "insert into URLS(ID, Name, URL, Type, ParentID) values (1, 'Wiki', 'https://example.org/t', 'a', 1),"
                " (2, 'Publisher', 'https://example.org/p', 'p', 1)",
                "insert into Cont_Unit(ID, Name, AuthorID) values (9, 'Own work', 1)",
                "update Authors set BirthDay = '1828', Email = 'leo@example.org' where ID = 1",
                "update Authors set Email = 'isaac@example.org' where ID = 3"});
        s.OpenAlias(kAlias);
    }
    ~Merging() { s.Close(); }
    QStringList links() { return c.column("select ID, AuthorID, Type, Main from Cr_Authors order by Type, ID, AuthorID"); }
    QStringList everything()
    {
        QStringList out;
        for (const char *t : {"Authors", "Cr_Authors", "AuthImg", "URLS", "Cont_Unit"})
            out << c.column(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(t)));
        return out;
    }
};

} // namespace

class TestAuthorMerge : public QObject {
    Q_OBJECT
private slots:
    void sharedBooksAndWorks()
    {
        Merging m;
        // Tolstoy (1) into Asimov (3): work 3 is linked to both.
        leaf::MergeAuthors(m.s, 1, 3, false);
        QCOMPARE(m.links(), (QStringList{"1|3|1|1", "2|2|1|1", "3|3|1|1", "4|4|1|1", "5|3|1|1", "6|3|1|1",
                                         "1|3|2|1", "2|3|2|1", "3|3|2|1"}));
        QCOMPARE(m.c.column("select AuthorID from AuthImg order by ID"), (QStringList{"3", "3"}));
        QCOMPARE(m.c.column("select ParentID from URLS order by ID"), (QStringList{"3", "1"})); // other kinds stay
        // The source author's row stays as it was, and so does the works' own author column.
        QCOMPARE(m.c.column("select FullName, ShortName, BirthDay, Email from Authors where ID = 1"),
                 (QStringList{"Толстой Лев Николаевич|Толстой Л.Н.|1828|leo@example.org"}));
        QCOMPARE(m.c.value("select AuthorID from Cont_Unit where ID = 9").toInt(), 1);
        // Every field taken over, empty ones included.
        QCOMPARE(m.c.column("select FullName, ShortName, BirthDay, DeadDay, Email from Authors where ID = 3"),
                 (QStringList{"Толстой Лев Николаевич|Толстой Л.Н.|1828|-|leo@example.org"}));
        // No link points at a missing author.
        QCOMPARE(m.c.value("select count(*) from Cr_Authors where AuthorID not in (select ID from Authors)").toInt(), 0);
    }

    void mainMarkKept()
    {
        Merging m;
        m.c.exec({"update Cr_Authors set Main = 0 where ID = 3 and Type = '2' and AuthorID = 3"});
        leaf::MergeAuthors(m.s, 1, 3, true);
        QCOMPARE(m.c.column("select AuthorID, Main from Cr_Authors where ID = 3 and Type = '2'"), (QStringList{"3|1"}));
        // Empty fields only: the e-mail stays, the birth day comes.
        QCOMPARE(m.c.column("select FullName, BirthDay, Email from Authors where ID = 3"),
                 (QStringList{"Isaac Asimov|1828|isaac@example.org"}));
        // The source keeps its own fields and its row; nothing links to it any more.
        QCOMPARE(m.c.column("select FullName, BirthDay, Email from Authors where ID = 1"),
                 (QStringList{"Толстой Лев Николаевич|1828|leo@example.org"}));
        QCOMPARE(m.c.value("select count(*) from Cr_Authors where AuthorID = 1").toInt(), 0);
        QCOMPARE(m.c.value("select count(*) from AuthImg where AuthorID = 1").toInt(), 0);
        QCOMPARE(m.c.value("select count(*) from URLS where Type = 'a' and ParentID = 1").toInt(), 0);
    }

    void refused_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::newRow("into itself") << qint64(3) << qint64(3);
        QTest::newRow("no source") << qint64(0) << qint64(3);
        QTest::newRow("no target") << qint64(3) << qint64(0);
        QTest::newRow("unknown author") << qint64(99) << qint64(3);
    }
    void refused()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        Merging m;
        const QStringList before = m.everything();
        bool thrown = false;
        try {
            leaf::MergeAuthors(m.s, from, to, false);
        } catch (const std::exception &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(m.everything(), before);
    }

    void dialog()
    {
        Merging m;
        leaf::RunForm(1, nullptr, nullptr);
        leaf::TfrmAuthorMerge d(nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Merging of authors"));
        QCOMPARE(d.chkEmptyOnly->text(), QStringLiteral("Move into empty fields only"));
        QCOMPARE(d.Button1->text(), QStringLiteral("Run"));
        auto choose = [](QComboBox *cb, const QString &name) { cb->setCurrentIndex(cb->findText(name)); };
        // The same author twice, or one box empty: nothing happens.
        choose(d.cbAuthorFrom, QStringLiteral("Asimov I."));
        choose(d.cbAuthorTo, QStringLiteral("Asimov I."));
        d.Button1->click();
        d.cbAuthorTo->setCurrentIndex(0);
        d.Button1->click();
        QCOMPARE(d.result(), 0);
        QCOMPARE(m.c.value("select count(*) from Authors").toInt(), 4);
        // A failure is reported and the dialog stays.
        m.c.exec({"create trigger no_update before update on Authors begin select raise(abort, 'kept'); end"});
        choose(d.cbAuthorFrom, QStringLiteral("Лем С."));
        choose(d.cbAuthorTo, QStringLiteral("Asimov I."));
        d.Button1->click();
        QCOMPARE(d.result(), 0);
        QCOMPARE(m.c.ui.messages().size(), 1);
        QCOMPARE(m.c.value("select count(*) from Cr_Authors where AuthorID = 4").toInt(), 1);
        m.c.exec({"drop trigger no_update"});
        d.Button1->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(m.c.value("select count(*) from Cr_Authors where AuthorID = 4").toInt(), 0);
        QCOMPARE(m.c.value("select ShortName from Authors where ID = 3").toString(), QStringLiteral("Лем С."));
        QCOMPARE(m.c.value("select count(*) from Authors").toInt(), 4);
    }

    void failureRollsBack()
    {
        Merging m;
        // The last step (the target's fields) fails: every link moved before it goes back.
        m.c.exec({"create trigger no_update before update on Authors begin select raise(abort, 'kept'); end"});
        const QStringList before = m.everything();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, leaf::MergeAuthors(m.s, 1, 3, false));
        QCOMPARE(m.everything(), before);
    }
};

QTEST_MAIN(TestAuthorMerge)
#include "test_author_merge.moc"
