// The video data module on a catalogue built from the shipped schema: entry points and modes,
// company types, cascades (also rolled back whole), the filter's WHERE clause against real rows
// and new cassette numbers.
#include "fixtures/VideoFixture.h"

#include "kit/listwindow/ListOrder.h"
#include "kit/listwindow/ListWindow.h"
#include "fixtures/PluginModule.h"
#include "video/UVideo.h"
#include "video/VideoLogic.h"

#include <QLibrary>
#include <QProgressBar>

using namespace reel;
using namespace videotest;

namespace {

// Condition text meaning no restriction; the "all is not set" row shows that it lists every
// cassette.
const QString kAll = QStringLiteral("(all)");

using cataloguetest::listIds;
using cataloguetest::sorted;

// Builds the WHERE clause from the record and closes the video query so its statement can be
// replaced. It puts the list statement with that clause, reopens the query and returns the
// cassette IDs. Sorting makes the comparison independent of row order.
QList<qint64> filtered(TVDM *dm, const TVideoFltRec &rec)
{
    const TSqlPart w = BuildVideoWhere(rec, kAll);
    TQuery *q = dm->VideoQuery;
    q->Close();
    VideoListStatement().Put(*q, w);
    q->Open();
    return sorted(listIds(*q));
}

// Turns a braced list in a data row into the QList type the columns declare.
QList<qint64> ids(std::initializer_list<qint64> l) { return QList<qint64>(l); }

// One condition of the record, by its name in the table below.
TFltCond &cond(TVideoFltRec &r, const QString &which)
{
    // Built once, on first use. The keys must match the which column of filterTable_data.
    static const QHash<QString, TFltCond TVideoFltRec::*> m{
        {"people", &TVideoFltRec::People},   {"company", &TVideoFltRec::Company}, {"publisher", &TVideoFltRec::Publisher},
        {"genre", &TVideoFltRec::Genre},     {"state", &TVideoFltRec::State},     {"name", &TVideoFltRec::Name},
        {"trans", &TVideoFltRec::Trans},     {"system", &TVideoFltRec::System},   {"sound", &TVideoFltRec::Sound},
        {"speed", &TVideoFltRec::Speed},     {"ctype", &TVideoFltRec::CType},     {"place", &TVideoFltRec::Place},
        {"param", &TVideoFltRec::Param}};
    return r.*m.value(which);
}

} // namespace

class TestVideoCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Each test must start with no data module; cleanup destroys it even when a test fails midway.
    void init() { QVERIFY(!G().VDM); }
    void cleanup() { reel::DestroyForm(); }

    void runFormModesAndDestroy()
    {
        Catalogue c;
        c.seed();
        // DestroyForm with nothing created leaves the globals empty.
        reel::DestroyForm(); // without an earlier RunForm: nothing
        QVERIFY(!G().VDM);

        QProgressBar bar;
        bar.setRange(0, 100);
        int moves = 0;
        connect(&bar, &QProgressBar::valueChanged, this, [&] { ++moves; });
        // Mode 5 opens only the data module, with no form. It moves the progress bar more than ten
        // times and leaves it at 0, with the video query holding all 5 seeded cassettes.
        reel::RunForm(5, &bar); // another mode: the data module only, with its progress
        TVDM *dm = G().VDM;
        QVERIFY(dm && dm->Opened());
        QVERIFY(!G().VideoForm);
        QVERIFY(moves > 10);
        QCOMPARE(bar.value(), 0);
        QVERIFY(dm->VideoQuery->Active());
        QCOMPARE(dm->VideoQuery->RecordCount(), 5);

        // Mode 4 shows the form on the existing module; a second call reuses both the module and
        // the form.
        reel::RunForm(4, nullptr);
        TVideoForm *form = G().VideoForm;
        QVERIFY(form && form->isVisible());
        QCOMPARE(G().VDM, dm);
        reel::RunForm(4, nullptr);
        QCOMPARE(G().VideoForm, form);
        c.ui.requests.clear();
        // Mode 6 opens the reference lists on the same module without asking the user anything, so
        // no UI request is recorded.
        reel::RunForm(6, nullptr); // the reference lists, modeless, on the same module
        QCOMPARE(G().VDM, dm);
        QVERIFY(G().SprFormCreated);
        QCOMPARE(c.ui.requests.size(), 0);

        QPointer<TVideoForm> watch(form);
        QPointer<TVDM> watchDm(dm);
        // DestroyForm deletes the form and the module, which the QPointers observe, and clears
        // every global flag. A later RunForm builds new objects, and a repeated destroy is
        // harmless.
        reel::DestroyForm();
        QVERIFY(!watch && !watchDm);
        QVERIFY(!G().VDM && !G().VideoForm && !G().VideoFormCreated && !G().SprFormCreated);
        reel::RunForm(4, nullptr); // fresh objects after a destroy
        QVERIFY(G().VideoForm && G().VDM);
        reel::DestroyForm();
        reel::DestroyForm();
    }

    void moduleEntryPoints()
    {
        Catalogue c;
        cataloguetest::PluginModule module(QStringLiteral("pln_reel.so"));
        const QString error = module.load();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(module.typeText(), QStringLiteral("2"));
        QCOMPARE(module.nameText(), QStringLiteral("mDLL2"));
        QProgressBar bar;
        bar.setRange(0, 100);
        // Only the low byte selects the mode, so 0x104 runs mode 4.
        module.run(nullptr, nullptr, nullptr, 0x100 | 4, &bar, nullptr); // only the low byte is the mode
        // Matches both "Error" and "error" in any message shown.
        QVERIFY(!c.ui.messages().join(QString()).contains(QLatin1String("rror")));
        module.destroy();
        QVERIFY(module.lib.unload());
    }

    void missingCatalogueIsReported()
    {
        Catalogue c;
        // With the alias gone, the module is created but not opened; the failure is reported
        // through the UI, and no form appears.
        deleteAlias(kAlias);
        reel::RunForm(4, nullptr);
        QVERIFY(G().VDM && !G().VDM->Opened());
        QVERIFY(!c.ui.messages().isEmpty());
        QVERIFY(!G().VideoForm);
    }

    void companyTypes()
    {
        Catalogue c;
        reel::RunForm(0, nullptr);
        TVDM *dm = G().VDM;
        for (TTable *t : {dm->tblComPublish, dm->tblComCreator}) {
            t->Append();
            t->FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("Студия '%_;");
            // The type written is the opposite of each table's own. The rows below show that the
            // stored type follows the table instead, publishers 'p' and creators 'c', and that
            // each table lists only its own kind.
            t->FieldByName(QStringLiteral("Type"))->AsString = t == dm->tblComPublish ? QStringLiteral("c") : QStringLiteral("p");
            t->Post();
        }
        QCOMPARE(c.rows("select \"Type\", Name from Company order by ID"),
                 (QStringList{"p|Студия '%_;", "c|Студия '%_;"}));
        QCOMPARE(dm->tblComPublish->RecordCount(), 1);
        QCOMPARE(dm->tblComCreator->RecordCount(), 1);
        QVERIFY(!dm->CreatorInserting);
        dm->tblVPlace->Append();
        dm->tblVPlace->FieldByName(QStringLiteral("Value"))->AsString = QStringLiteral("Шкаф");
        dm->tblVPlace->Post();
        dm->tblVPos->Append();
        dm->tblVPos->FieldByName(QStringLiteral("Value"))->AsString = QStringLiteral("12");
        dm->tblVPos->Post();
        // The place table stores its values with type 1 and the position table with type 2, both
        // in PlaceValue.
        QCOMPARE(c.rows("select Value, \"Type\" from PlaceValue order by 2"), (QStringList{"Шкаф|1", "12|2"}));
    }

    // Each row gives what remains after deleting the company. A film made by that company alone
    // goes, with its cassette links, creators and genre links. A film shared with another company
    // stays, losing only this company's creator row.
    void companyCascade_data()
    {
        QTest::addColumn<qint64>("company");
        QTest::addColumn<QStringList>("films");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("creators");
        QTest::addColumn<QStringList>("genreLinks");
        // Мосфильм made film 1 alone and film 3 with Paramount.
        QTest::newRow("shared and solo films") << qint64(3) << QStringList{"2", "3", "4", "5"}
                                               << QStringList{"1/3", "2/2", "3/4", "3/5"}
                                               << QStringList{"2/4", "3/4", "4/5"} << QStringList{"2", "3", "4", "5"};
        // Paramount made film 2 alone and shares film 3.
        QTest::newRow("other company") << qint64(4) << QStringList{"1", "3", "4", "5"}
                                       << QStringList{"1/1", "1/3", "3/4", "3/5"}
                                       << QStringList{"1/3", "3/3", "4/5"} << QStringList{"1", "3", "4", "5"};
    }
    void companyCascade()
    {
        QFETCH(qint64, company);
        QFETCH(QStringList, films);
        QFETCH(QStringList, links);
        QFETCH(QStringList, creators);
        QFETCH(QStringList, genreLinks);
        Catalogue c;
        c.seed();
        reel::RunForm(0, nullptr);
        TVDM *dm = G().VDM;
        QVERIFY(dm->tblComCreator->Locate(QStringLiteral("ID"), company));
        // Cancel answers the DELVPos question, so DeleteCompany returns false and no film is
        // removed.
        c.ui.pushButton(platform::BtnCancel);
        QVERIFY(!dm->DeleteCompany());
        QCOMPARE(c.count(QStringLiteral("Films")), 5);
        QCOMPARE(c.ui.requests.last().text, dm->Msg(QStringLiteral("DELVPos")));

        c.ui.pushButton(platform::BtnOk);
        QVERIFY(dm->DeleteCompany());
        // After the confirmed delete, no transaction is left open. The last check makes sure no
        // people row is left pointing at a deleted film.
        QVERIFY(!dm->Sess_video->InTransaction());
        QCOMPARE(c.rows("select ID from Films order by 1"), films);
        QCOMPARE(c.rows("select ID || '/' || FilmID from Cr_Films order by 1"), links);
        QCOMPARE(c.rows("select FilmID || '/' || CompanyID from Cr_Creator order by 1"), creators);
        QCOMPARE(c.rows("select distinct ID from Cr_Genre order by 1"), genreLinks);
        QCOMPARE(c.value("select count(*) from Company where ID = ?", {company}).toInt(), 0);
        QCOMPARE(c.value("select count(*) from Cr_People where ID not in (select ID from Films)").toInt(), 0);
    }

    void cassetteAndFilmCascades()
    {
        Catalogue c;
        c.seed();
        reel::RunForm(0, nullptr);
        TVDM *dm = G().VDM;
        // The second argument is the cassette's note ID. Note 1 goes with cassette 1, as do its
        // contents, its places and its parameter values; the films themselves stay.
        dm->DeleteCassette(1, 1);
        QCOMPARE(c.count(QStringLiteral("Cassette")), 4);
        QCOMPARE(c.value("select count(*) from Cr_Films where ID = 1").toInt(), 0);
        QCOMPARE(c.count(QStringLiteral("Info")), 0);
        // Its places and parameter values go with it; the films stay.
        QCOMPARE(c.value("select count(*) from Places where ID = 1").toInt(), 0);
        QCOMPARE(c.value("select count(*) from CrossParam where ID = 1").toInt(), 0);
        QCOMPARE(c.count(QStringLiteral("Films")), 5);
        QCOMPARE(c.count(QStringLiteral("Places")), 2);

        // A note id of 0 touches no note.
        c.exec({"insert into Info(ID, Info) values (7, 'other')"});
        // A note ID of 0 matches no note, so the unrelated note 7 survives.
        dm->DeleteCassette(2, 0);
        QCOMPARE(c.count(QStringLiteral("Info")), 1);

        dm->DeleteFilm(3);
        QCOMPARE(c.value("select count(*) from Films where ID = 3").toInt(), 0);
        for (const char *t : {"Cr_Films where FilmID = 3", "Cr_Creator where FilmID = 3", "Cr_Genre where ID = 3",
                              "Cr_People where ID = 3"})
            QCOMPARE(c.value(QStringLiteral("select count(*) from ") + QLatin1String(t)).toInt(), 0);
        // Film 3 had two people rows out of four, so two remain.
        QCOMPARE(c.value("select count(*) from Cr_People").toInt(), 2);
    }

    // Each row names the table a cascade deletes from last, and what selects which cascade runs.
    void cascadesRollBackWhole_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("what");
        QTest::newRow("cassette") << QStringLiteral("Cassette") << 0;
        QTest::newRow("film") << QStringLiteral("Films") << 1;
        QTest::newRow("company") << QStringLiteral("Company") << 2;
        QTest::newRow("parameter") << QStringLiteral("Parameters") << 3;
    }
    void cascadesRollBackWhole()
    {
        QFETCH(QString, failing);
        QFETCH(int, what);
        Catalogue c;
        c.seed();
        // The last statement of each cascade fails.
        c.exec({QStringLiteral("create trigger fail before delete on %1 begin select raise(abort, 'forced'); end").arg(failing)});
        const QStringList tables{"Cassette", "Cr_Films", "Info", "Places", "CrossParam", "Films", "Cr_Creator",
                                 "Cr_Genre", "Cr_People", "Company", "Parameters", "ParamsValue"};
        // Counts from every table any cascade touches, taken before the module opens; after the
        // failure they must be identical.
        QStringList before;
        for (const QString &t : tables)
            before << QString::number(c.count(t));
        reel::RunForm(0, nullptr);
        TVDM *dm = G().VDM;
        switch (what) {
        case 0:
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->DeleteCassette(1, 1));
            break;
        case 1:
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->DeleteFilm(3));
            break;
        case 2:
            QVERIFY(dm->tblComCreator->Locate(QStringLiteral("ID"), 3));
            c.ui.pushButton(platform::BtnOk);
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->DeleteCompany());
            break;
        default:
            QVERIFY(dm->tblParams->Locate(QStringLiteral("ID"), 1));
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->DeleteParam());
        }
        // The failed cascade leaves no open transaction, and the posts that follow still reach the
        // database.
        QVERIFY(!dm->Sess_video->InTransaction());
        QStringList after;
        for (const QString &t : tables)
            after << QString::number(c.count(t));
        QCOMPARE(after, before);
        // The session still commits what comes next.
        dm->tblGenres->Append();
        dm->tblGenres->FieldByName(QStringLiteral("Genre"))->AsString = QStringLiteral("Новый");
        dm->tblGenres->Post();
        QCOMPARE(c.count(QStringLiteral("Genres")), 4);
    }

    void paramCascade()
    {
        Catalogue c;
        c.seed();
        reel::RunForm(0, nullptr);
        TVDM *dm = G().VDM;
        QVERIFY(dm->tblParams->Locate(QStringLiteral("ID"), 1));
        // Parameter 1's values and its cassette links go with it, including the link whose value
        // is null; parameter 2 and its rows stay.
        QVERIFY(dm->DeleteParam());
        QCOMPARE(c.rows("select TypeID from ParamsValue"), QStringList{"2"});
        QCOMPARE(c.rows("select ID || '/' || TypeID from CrossParam"), QStringList{"3/2"});
        QCOMPARE(c.rows("select Name from Parameters"), QStringList{"Len%"});
    }

    // plain lists the cassettes matching a condition, and negated lists them with Negate set.
    // Film-level fields negate per film: cassette 3 has one dub and one original-language film, so
    // it is in both translation lists, and cassettes without films are in neither. Elsewhere the
    // whole test is negated, so film-less cassettes 4 and 5 show up, as with people.
    void filterTable_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("extra"); // position, parameter value or "begins"
        QTest::addColumn<QList<qint64>>("plain");
        QTest::addColumn<QList<qint64>>("negated");
        QTest::newRow("people") << "people" << "гайдай" << "" << ids({1}) << ids({2, 3, 4, 5});
        QTest::newRow("people, quote") << "people" << "O'Toole" << "" << ids({2}) << ids({1, 3, 4, 5});
        QTest::newRow("company") << "company" << "Мосфильм" << "" << ids({1}) << ids({2, 3, 4, 5});
        QTest::newRow("company, quote and ;") << "company" << "O'Hara; F" << "" << ids({3}) << ids({1, 2, 4, 5});
        // "Not" before the whole test: cassettes without a publisher are not listed either.
        QTest::newRow("publisher, % and _") << "publisher" << "Pal_Video 100%" << "" << ids({2}) << ids({1});
        QTest::newRow("genre") << "genre" << "комедия" << "" << ids({1}) << ids({2, 3, 4, 5});
        QTest::newRow("genre, _") << "genre" << "Sci_Fi" << "" << ids({3}) << ids({1, 2, 4, 5});
        // "Not" inside: a state that lacks the text; cassettes without a state are not listed.
        QTest::newRow("state") << "state" << "Иванов" << "" << ids({2}) << ids({1, 3, 5});
        QTest::newRow("state, hostile") << "state" << "O'Neil; 50%_" << "" << ids({3}) << ids({1, 2, 5});
        QTest::newRow("name anywhere") << "name" << "гайд" << "" << ids({1}) << ids({2, 3, 4, 5});
        QTest::newRow("name of a film") << "name" << "olari" << "" << ids({3}) << ids({1, 2, 4, 5});
        QTest::newRow("original title") << "name" << "Солярис" << "" << ids({3}) << ids({1, 2, 4, 5});
        QTest::newRow("name begins") << "name" << "ком" << "begins" << ids({1}) << ids({2, 3, 4, 5});
        QTest::newRow("name begins, film") << "name" << "Law" << "begins" << ids({2}) << ids({1, 3, 4, 5});
        QTest::newRow("name, hostile") << "name" << "100% O'B" << "begins" << ids({3}) << ids({1, 2, 4, 5});
        // Cassette 1's films are both dubbed, so it is absent from the negated list.
        QTest::newRow("translation") << "trans" << "дубляж" << "" << ids({1, 3}) << ids({2, 3});
        QTest::newRow("colour system") << "system" << "PAL" << "" << ids({1, 3}) << ids({2, 3});
        // Cassette 1 mixes STEREO and MONO films, so it appears in both lists.
        QTest::newRow("sound") << "sound" << "MONO" << "" << ids({1, 3}) << ids({1, 2, 3});
        QTest::newRow("speed") << "speed" << "SP" << "" << ids({1}) << ids({3});
        // VHS matches the lower-case text; cassettes without a type appear in neither list.
        QTest::newRow("cassette type") << "ctype" << "vhs" << "" << ids({1, 3}) << ids({2});
        QTest::newRow("place, any position") << "place" << "Полка" << "" << ids({1, 3}) << ids({2, 4, 5});
        QTest::newRow("place and position") << "place" << "Полка" << "3" << ids({1}) << ids({2, 3, 4, 5});
        QTest::newRow("place, _") << "place" << "Box_1" << "" << ids({2}) << ids({1, 3, 4, 5});
        // For parameters, text holds the parameter ID and extra holds a value to look for.
        // Cassette 3 holds parameter 1 with a null value and still counts.
        QTest::newRow("parameter, any value") << "param" << "1" << "" << ids({1, 2, 3}) << ids({4, 5});
        QTest::newRow("parameter and value") << "param" << "1" << "хорош" << ids({1}) << ids({2, 3, 4, 5});
        // The value text 9 finds the value 90 of the parameter named Len%.
        QTest::newRow("parameter, %") << "param" << "2" << "9" << ids({3}) << ids({1, 2, 4, 5});
        QTest::newRow("all is not set") << "state" << "(all)" << "" << ids({1, 2, 3, 4, 5}) << ids({1, 2, 3, 4, 5});
        QTest::newRow("empty name is not set") << "name" << "" << "" << ids({1, 2, 3, 4, 5}) << ids({1, 2, 3, 4, 5});
    }
    // Runs each row twice, plain and negated. The extra column goes to Position for places, to
    // ParamValueText for parameters, and to BeginsWith otherwise.
    void filterTable()
    {
        QFETCH(QString, which);
        QFETCH(QString, text);
        QFETCH(QString, extra);
        QFETCH(QList<qint64>, plain);
        QFETCH(QList<qint64>, negated);
        Catalogue c;
        c.seed();
        reel::RunForm(0, nullptr);
        TVDM *dm = G().VDM;
        for (bool negate : {false, true}) {
            TVideoFltRec rec;
            ResetVideoFilter(rec, kAll, false);
            TFltCond &k = cond(rec, which);
            k.CondText = text;
            k.Negate = negate;
            if (which == QLatin1String("place"))
                rec.Position = extra;
            else if (which == QLatin1String("param"))
                rec.ParamValueText = extra;
            else if (extra == QLatin1String("begins"))
                rec.BeginsWith = true;
            QCOMPARE(filtered(dm, rec), negate ? negated : plain);
        }
    }

    void filterConditionsCombine()
    {
        Catalogue c;
        c.seed();
        reel::RunForm(0, nullptr);
        TVDM *dm = G().VDM;
        TVideoFltRec rec;
        ResetVideoFilter(rec, kAll, false);
        bool any = true;
        // A reset record yields no SQL at all and reports that no condition is set.
        QCOMPARE(BuildVideoWhere(rec, kAll, &any).Sql, QString());
        QVERIFY(!any);
        // The name clause is one conjunct: both must hold.
        rec.Name.CondText = QStringLiteral("а");
        rec.State.CondText = QStringLiteral("Дома");
        QCOMPARE(filtered(dm, rec), ids({1}));
        rec.Trans.CondText = QStringLiteral("субтитры");
        QCOMPARE(filtered(dm, rec), ids({}));
        QVERIFY(BuildVideoWhere(rec, kAll, &any).Sql.startsWith(QLatin1String(" Where ")));
        QVERIFY(any);
        // A value is never SQL text.
        rec = TVideoFltRec();
        ResetVideoFilter(rec, kAll, false);
        // The text is bound as a value, so it matches no person and never appears as SQL.
        rec.People.CondText = QStringLiteral("x') or 1=1 or ('");
        QCOMPARE(filtered(dm, rec), ids({}));
        QVERIFY(!BuildVideoWhere(rec, kAll).Sql.contains(QLatin1String("1=1")));
    }

    // The next number is the largest all-digit number plus one, right-aligned to ten characters;
    // the result is empty when no number is all digits. For example, "        41" gives "
    // 42".
    void newNumbers_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty catalogue") << QStringList{} << QString();
        QTest::newRow("no number is all digits") << QStringList{"abc", "12a"} << QString();
        QTest::newRow("padded") << QStringList{"         9", "        41"} << QStringLiteral("        42");
        // A text maximum would take "99" over "100".
        QTest::newRow("beyond 99") << QStringList{"99", "100", "abc"} << QStringLiteral("       101");
        // Surrounding blanks do not stop " 7 " from counting as 7, so the next is 8.
        QTest::newRow("blanks and letters") << QStringList{" 7 ", "zzz", ""} << QStringLiteral("         8");
        // A ten-digit result fills the width and needs no padding.
        QTest::newRow("ten digits") << QStringList{"1234567890"} << QStringLiteral("1234567891");
    }
    void newNumbers()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QString, next);
        Catalogue c;
        for (const QString &n : numbers)
            c.exec({QStringLiteral("insert into Cassette(Number) values ('%1')").arg(n)});
        // A separate session reads the maximum straight from the catalogue, without the data
        // module.
        TSession s;
        s.OpenAlias(kAlias);
        QCOMPARE(NextCassetteNumber(s.SelectValue(MaxNumberSql())), next);
        s.Close();
    }

    void contentsFollowTheCassette()
    {
        Catalogue c;
        c.seed();
        reel::RunForm(0, nullptr);
        TVDM *dm = G().VDM;
        TQuery *q = dm->VideoQuery;
        // With contents inactive, moving the cassette query leaves the contents filter untouched;
        // after enabling, the scroll handler is called by hand once to catch up.
        dm->ContentsActive = false;
        const QString before = dm->ContQuery->Filter;
        QVERIFY(q->Locate(QStringLiteral("ID"), 3));
        QCOMPARE(QString(dm->ContQuery->Filter), before);
        dm->ContentsActive = true;
        dm->tblCassetteAfterScroll();
        // Cassette 3 holds films 4 and 5; later moves refilter on their own.
        QCOMPARE(dm->ContQuery->RecordCount(), 2);
        QVERIFY(q->Locate(QStringLiteral("ID"), 1));
        QCOMPARE(dm->ContQuery->RecordCount(), 2);
        QCOMPARE(dm->ContQuery->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Бриллиантовая рука"));
        // Start marks and speed show for cassette types that have them.
        QVERIFY(dm->ContQuery->FieldByName(QStringLiteral("LabelPos"))->Visible());
        QVERIFY(q->Locate(QStringLiteral("ID"), 2));
        QCOMPARE(dm->ContQuery->RecordCount(), 1);
        QVERIFY(!dm->ContQuery->FieldByName(QStringLiteral("LabelPos"))->Visible());
        QVERIFY(!dm->ContQuery->FieldByName(QStringLiteral("Speed"))->Visible());
    }
};

QTEST_MAIN(TestVideoCatalogue)
#include "test_video_catalogue.moc"
