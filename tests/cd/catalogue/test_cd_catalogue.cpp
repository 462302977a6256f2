// The audio data module on a catalogue built from the shipped schema: entry points, modes and
// progress, the track list's side filter, cascades (shared songs and albums survive, no link
// row is left pointing at nothing, a failure rolls back whole), the filter's WHERE clause
// against real rows, the default order (overdue first) and new disc numbers.
#include "fixtures/CdFixture.h"

#include "cd/CdLogic.h"
#include "cd/MyProc.h"
#include "cd/USpr.h"
#include "kit/catalogue/CatalogueData.h"
#include "kit/listwindow/ListOrder.h"
#include "kit/listwindow/ListWindow.h"
#include "platform/core/PluginContract.h"

#include <QComboBox>
#include <QLibrary>
#include <QProgressBar>

using namespace disc;
using namespace cdtest;

namespace {

// The text that stands for "no choice" in a combo condition. It goes to BuildCdWhere,
// ResetCdFilter and FillComboFromSQL alike, so a condition whose text equals it adds nothing to
// the WHERE clause (see the "all is not set" row).
const QString kAll = QStringLiteral("(all)");

using cataloguetest::sorted;

// Reads the disc key column of every row the query holds, in the query's own order.
QList<qint64> listIds(TQuery *q) { return cataloguetest::listIds(*q, kDiscKey); }

// Runs the main disc list through the filter built from rec and returns the disc ids it yields.
// The ids are sorted because the list's default order puts overdue discs first, and the expected
// lists in the data rows are written in ascending order.
QList<qint64> filtered(TCDDM *dm, const TCdFltRec &rec)
{
    const TSqlPart w = BuildCdWhere(rec, kAll);
    TQuery *q = dm->MainQuery;
    // The query is closed, given the list statement with the clause, and opened again, so the rows
    // read back are those of this filter and not of an earlier one.
    q->Close();
    CdListStatement().Put(*q, w);
    q->Open();
    return sorted(listIds(q));
}

QList<qint64> ids(std::initializer_list<qint64> l) { return QList<qint64>(l); }

// Picks the condition in rec that a data row names by text, and returns it by reference so the
// caller sets its text and negation in place. The names are exactly those used in
// filterTable_data.
TFltCond &cond(TCdFltRec &r, const QString &which)
{
    // Built once; each value is a pointer to a TFltCond member and is applied to the given record
    // below.
    static const QHash<QString, TFltCond TCdFltRec::*> m{
        {"band", &TCdFltRec::Band},   {"album", &TCdFltRec::Album}, {"publisher", &TCdFltRec::Publisher},
        {"genre", &TCdFltRec::Genre}, {"state", &TCdFltRec::State}, {"place", &TCdFltRec::Place},
        {"param", &TCdFltRec::Param}, {"name", &TCdFltRec::Name}};
    return r.*m.value(which);
}

// Walks the track query from its first row to its end and collects each Song value, so the result
// follows the track list's own order. The cursor is left past the last row.
QStringList trackSongs(TCDDM *dm)
{
    QStringList out;
    TQuery *t = dm->qContents;
    // One entry per track row: a song on the disc twice would appear twice.
    for (t->First(); !t->Eof(); t->Next())
        out << t->FieldValue(QStringLiteral("Song")).toString();
    return out;
}

} // namespace

// Each slot builds its catalogue and data module afresh. init checks that nothing is left from the
// slot before, and cleanup tears the module down even when a check failed midway.
class TestCdCatalogue : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(!G().CDDM); }
    void cleanup() { disc::DestroyForm(); }

    // Mode 8 opens the data module without the window and reports one progress step per component.
    // Mode 7 adds the window on the same module, mode 9 shows the reference lists, and DestroyForm
    // frees all of them.
    void runFormModesAndProgress()
    {
        Catalogue c;
        c.seed();
        // Destroying before anything was created must be harmless.
        disc::DestroyForm(); // without an earlier RunForm: nothing
        QVERIFY(!G().CDDM);

        QProgressBar bar;
        bar.setRange(0, 100);
        QList<int> positions;
        connect(&bar, &QProgressBar::valueChanged, this, [&](int v) { positions << v; });
        // The bar records every value it takes, so the whole progress sequence can be compared
        // step by step.
        disc::RunForm(8, &bar); // data module only
        TCDDM *dm = G().CDDM;
        QVERIFY(dm && dm->Opened());
        QVERIFY(!G().CDForm && !G().CDFormCreated);
        // The expected sequence is rebuilt from the module's own component count, so it holds
        // whatever number of components the module has.
        const int n = int(dm->Components().size());
        QList<int> expected;
        for (int i = 0; i < n; ++i)
            if (int p = int(double(i) / (n - 1) * 100); expected.isEmpty() || expected.last() != p)
                expected << p;
        // After the last component the bar goes back to 0.
        expected << 0;
        QCOMPARE(positions, expected);
        QCOMPARE(bar.value(), 0);
        QCOMPARE(dm->MainQuery->RecordCount(), 5);
        // The bar given to the last RunForm is the one kept; the next call with another bar
        // replaces it.
        QCOMPARE(G().Progress.data(), &bar);

        QProgressBar other;
        // The window is created on the existing module: CDDM stays the same object.
        disc::RunForm(7, &other);
        TCDForm *form = G().CDForm;
        QVERIFY(form && G().CDFormCreated);
        QCOMPARE(G().CDDM, dm);
        QCOMPARE(G().Progress.data(), &other);
        // A second mode 7 call reuses the form that is already open instead of building a new one.
        disc::RunForm(7, nullptr);
        QCOMPARE(G().CDForm, form);
        c.ui.requests.clear();
        // Showing the reference lists raises no question or message; requests was cleared just
        // before, so any entry would come from this call.
        disc::RunForm(9, nullptr); // the reference lists
        QVERIFY(disc::SprForm() && disc::SprForm()->isVisible() && G().SprFormCreated);
        QVERIFY(c.ui.requests.isEmpty());

        // The QPointer goes null only if the module object is actually deleted, which clearing the
        // global alone would not do.
        QPointer<TCDDM> watch(dm);
        disc::DestroyForm();
        QVERIFY(!watch && !G().CDDM && !G().CDForm && !G().CDFormCreated);
        QVERIFY(!disc::SprForm() && !G().SprFormCreated);
        // After a full teardown, a new RunForm builds the module and the window again.
        disc::RunForm(7, nullptr);
        QVERIFY(G().CDForm && G().CDDM);
    }

    // Runs the progress protocol alone with four components. The bar is first set to 50 and the
    // record cleared, so the first 0 counts as a real change. The steps are 0, 100/3 → 33, 200/3 →
    // 66 and 100, followed by the reset to 0.
    void fourComponentsGiveThirds()
    {
        QProgressBar bar;
        bar.setRange(0, 100);
        QList<int> positions;
        connect(&bar, &QProgressBar::valueChanged, this, [&](int v) { positions << v; });
        bar.setValue(50);
        positions.clear();
        platform::plugin::runProgressProtocol(&bar, 4, [](int) {});
        QCOMPARE(positions, (QList<int>{0, 33, 66, 100, 0}));
    }

    // Loads the built plugin by its file path and resolves the four exported entry points by name.
    // A null pointer from resolve means that name is not exported.
    void moduleEntryPoints()
    {
        Catalogue c;
        QLibrary lib(QStringLiteral(CATALOG_BIN_DIR "/pln_disc.so"));
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        auto type = reinterpret_cast<TGetTypeDLL>(lib.resolve(platform::plugin::kGetTypeDLL));
        auto name = reinterpret_cast<TGetNameDLL>(lib.resolve(platform::plugin::kGetNameDLL));
        auto run = reinterpret_cast<TRunForm>(lib.resolve(platform::plugin::kRunForm));
        auto destroy = reinterpret_cast<TDestroyForm>(lib.resolve(platform::plugin::kDestroyForm));
        QVERIFY(type && name && run && destroy);
        // The type and name calls write a short string into a buffer of kShortStringSize bytes,
        // and readShortString turns it back into text.
        unsigned char buf[kShortStringSize] = {};
        type(buf);
        QCOMPARE(platform::plugin::readShortString(buf), QStringLiteral("3"));
        name(buf);
        QCOMPARE(platform::plugin::readShortString(buf), QStringLiteral("mDLL3"));
        // The mode is 0x100 | 7 = 263; only its low byte, 7, counts, so this opens the window as
        // plain mode 7 does, and no message may appear.
        run(nullptr, nullptr, nullptr, 0x100 | 7, nullptr, nullptr); // only the low byte is the mode
        QVERIFY(c.ui.messages().isEmpty());
        destroy();
        QVERIFY(lib.unload());
    }

    // With the alias removed, opening fails with exactly one message and no form. Once the alias
    // folder is restored, the next RunForm opens the data and builds the form, so a failed attempt
    // does not block a later one.
    void failedOpeningIsRetried()
    {
        Catalogue c;
        const QString folder = aliasFolder(kAlias);
        deleteAlias(kAlias);
        disc::RunForm(7, nullptr);
        QVERIFY(!G().CDForm);
        QCOMPARE(c.ui.messages().size(), 1);
        setAliasFolder(kAlias, folder);
        disc::RunForm(7, nullptr);
        QVERIFY(G().CDDM->Opened());
        QVERIFY(G().CDForm);
    }

    void trackListFollowsDiscAndSide()
    {
        Catalogue c;
        c.seed();
        disc::RunForm(8, nullptr);
        TCDDM *dm = G().CDDM;
        TQuery *q = dm->MainQuery;
        // With ContentsActive off, moving to disc 2 leaves the track list empty.
        dm->ContentsActive = false;
        QVERIFY(q->Locate(QStringLiteral("DiscID"), 2));
        QCOMPARE(dm->qContents->RecordCount(), 0); // nothing follows while the page is off
        dm->ContentsActive = true;
        // Turning the page on does not refill the list by itself; the after-scroll handler is
        // called so the list follows disc 2.
        dm->tblDiscAfterScroll();
        QCOMPARE(trackSongs(dm), (QStringList{"Yesterday", "Let It Be", "Город золотой"}));
        QVERIFY(dm->qContents->FieldByName(QStringLiteral("Side"))->Visible());
        // Side filter 2 keeps only the tracks on side 2 of the two-sided disc: two of the three.
        G().SideFilter = 2;
        dm->tblDiscAfterScroll();
        QCOMPARE(trackSongs(dm), (QStringList{"Let It Be", "Город золотой"}));
        // One-sided medium and no medium: no side column.
        QVERIFY(q->Locate(QStringLiteral("DiscID"), 1));
        // The side filter is put back to 0 so it does not carry over to the discs checked next.
        G().SideFilter = 0;
        dm->tblDiscAfterScroll();
        QCOMPARE(trackSongs(dm), (QStringList{"Группа крови", "Общая песня"}));
        QVERIFY(!dm->qContents->FieldByName(QStringLiteral("Side"))->Visible());
        QVERIFY(q->Locate(QStringLiteral("DiscID"), 3));
        QCOMPARE(dm->qContents->RecordCount(), 1);
        QVERIFY(!dm->qContents->FieldByName(QStringLiteral("Side"))->Visible());
        // The filter holds the disc and the side as values.
        const QString text = TrackFilter(12, 2).toString();
        QVERIFY2(text.contains(QLatin1String("DiscID")) && text.contains(QLatin1String("12")) &&
                     text.contains(QLatin1String("Side")),
                 qPrintable(text));
    }

    // Posting state 1 on disc 2 leaves its return date empty: the row reads "1/-", with no date
    // next to the state.
    void postingDefaultStateClearsReturnDate()
    {
        Catalogue c;
        c.seed();
        disc::RunForm(8, nullptr);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), 2));
        dm->tblDisc->Edit();
        dm->tblDisc->FieldByName(QStringLiteral("StateID"))->SetValue(1);
        dm->tblDisc->Post();
        QCOMPARE(c.rows("select StateID, DateReturn from CD where DiscID = 2"), QStringList{"1/-"});
    }

    void mediaTypeSides()
    {
        Catalogue c;
        disc::RunForm(8, nullptr);
        TCDDM *dm = G().CDDM;
        dm->tblSTypes->Append();
        // A new media type starts with one side.
        QCOMPARE(dm->tblSTypes->FieldValue(QStringLiteral("Sides")).toString(), QStringLiteral("1"));
        dm->tblSTypes->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Tape"));
        dm->tblSTypes->FieldByName(QStringLiteral("Sides"))->SetValue(QStringLiteral("3"));
        // Three sides is refused when the row is posted, with EDatabaseError, and the row stays in
        // edit. Setting two then lets it post, and only that row is stored.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->tblSTypes->Post());
        dm->tblSTypes->FieldByName(QStringLiteral("Sides"))->SetValue(QStringLiteral("2"));
        dm->tblSTypes->Post();
        QCOMPARE(c.rows("select Name, Sides from STypes"), QStringList{"Tape/2"});
    }

    // The second argument of DeleteDisc is the id of the disc's note. Deleting disc 1 removes its
    // tracks, note, places and parameter links, while all six songs remain.
    void discCascade()
    {
        Catalogue c;
        c.seed();
        disc::RunForm(8, nullptr);
        TCDDM *dm = G().CDDM;
        // Info is empty afterwards, so disc 1's note was the only note in the seeded catalogue.
        dm->DeleteDisc(1, 1);
        QCOMPARE(c.rows("select DiscID from CD order by 1"), (QStringList{"2", "3", "4", "5"}));
        QCOMPARE(c.value("select count(*) from Cr_CD where DiscID = 1").toInt(), 0);
        QCOMPARE(c.count(QStringLiteral("Info")), 0);
        QCOMPARE(c.value("select count(*) from Places where DiscID = 1").toInt(), 0);
        QCOMPARE(c.value("select count(*) from CrossParam where DiscID = 1").toInt(), 0);
        QCOMPARE(c.count(QStringLiteral("Songs")), 6); // songs are not the disc's
        // A note id of 0 touches no note.
        c.exec({"insert into Info(ID, Info) values (7, 'other')"});
        // With note id 0, the unrelated note 7 survives the deletion of disc 2.
        dm->DeleteDisc(2, 0);
        QCOMPARE(c.count(QStringLiteral("Info")), 1);
        QCOMPARE(c.orphans(), 0);
    }

    // What goes with an album, as its question tells: its songs on no other album and the discs
    // holding one of them, each disc once.
    void albumOwnSongs_data()
    {
        QTest::addColumn<qint64>("album");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("songs");
        QTest::addColumn<int>("discs");
        // Album 1 has one song of its own on one disc; its other song is also on another album, so
        // it is not counted.
        QTest::newRow("one own song, one shared") << qint64(1) << QString() << 1 << 1;
        QTest::newRow("two own songs on one disc") << qint64(2) << QString() << 2 << 1;
        QTest::newRow("own song on a second disc")
            << qint64(1) << "insert into Cr_CD(SongID, DiscID, Number) values (1, 3, 2)" << 1 << 2;
        // Linking song 1 to album 4 as well leaves album 1 no song of its own, and so no disc
        // either.
        QTest::newRow("every song shared") << qint64(1) << "insert into Cr_Albums(SongID, AlbumID, BandID, Number) "
                                                           "values (1, 4, 3, 2)"
                                           << 0 << 0;
        // Removing every track of song 6 keeps it counted as album 4's own song, but with no disc.
        QTest::newRow("own song on no disc") << qint64(4) << "delete from Cr_CD where SongID = 6" << 1 << 0;
        // An album id with no songs gives zero on both counts.
        QTest::newRow("album without songs") << qint64(9) << QString() << 0 << 0;
    }
    void albumOwnSongs()
    {
        QFETCH(qint64, album);
        QFETCH(QString, change);
        QFETCH(int, songs);
        QFETCH(int, discs);
        Catalogue c;
        c.seed();
        if (!change.isEmpty())
            c.exec({change});
        disc::RunForm(8, nullptr);
        // The counts come straight from the session, without any table cursor being positioned
        // first.
        const disc::TAlbumOwnSongs own = disc::AlbumOwnSongs(*G().CDDM->Sess_cd, album);
        QCOMPARE(own.Songs, songs);
        QCOMPARE(own.Discs, discs);
    }

    // Each row lists the song ids, album ids and disc/song track pairs that remain after the band
    // is deleted, plus the numbers the confirmation question reports.
    void bandCascade_data()
    {
        QTest::addColumn<qint64>("band");
        QTest::addColumn<QStringList>("songs");
        QTest::addColumn<QStringList>("albums");
        QTest::addColumn<QStringList>("tracks");
        QTest::addColumn<int>("tracksGone"); // the question names the tracks that go, and their discs
        QTest::addColumn<int>("discsGone");
        // Кино: song 1 is its own, song 4 it shares with Аквариум; album 1 is its alone,
        // album 3 it shares.
        QTest::newRow("band with shared song and album")
            << qint64(1) << QStringList{"2", "3", "4", "5", "6"} << QStringList{"2", "3", "4"}
            << QStringList{"1/4", "2/2", "2/3", "2/5", "3/6"} << 1 << 1;
        // Band 4 takes song 5, with its track 2/5, and none of the albums, since the album it is
        // on is shared.
        QTest::newRow("band whose album is shared") << qint64(4) << QStringList{"1", "2", "3", "4", "6"}
                                                    << QStringList{"1", "2", "3", "4"}
                                                    << QStringList{"1/1", "1/4", "2/2", "2/3", "3/6"} << 1 << 1;
        QTest::newRow("hostile name") << qint64(3) << QStringList{"1", "2", "3", "4", "5"}
                                      << QStringList{"1", "2", "3"}
                                      << QStringList{"1/1", "1/4", "2/2", "2/3", "2/5"} << 1 << 1;
        // Beatles: songs 2 and 3 and album 2 go, and disc 2 loses two tracks. The question
        // therefore reads 2 tracks on 1 disc.
        QTest::newRow("band with two tracks on a disc") << qint64(2) << QStringList{"1", "4", "5", "6"}
                                                        << QStringList{"1", "3", "4"}
                                                        << QStringList{"1/1", "1/4", "2/5", "3/6"} << 2 << 1;
    }
    // Each band is deleted twice. The first time the question is answered Cancel: DeleteBand
    // returns false and all band and song rows stay. The second time it is answered OK and the
    // cascade runs.
    void bandCascade()
    {
        QFETCH(qint64, band);
        QFETCH(QStringList, songs);
        QFETCH(QStringList, albums);
        QFETCH(QStringList, tracks);
        QFETCH(int, tracksGone);
        QFETCH(int, discsGone);
        Catalogue c;
        c.seed();
        disc::RunForm(8, nullptr);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->tblBands->Locate(QStringLiteral("BandID"), band));
        c.ui.pushButton(platform::BtnCancel);
        QVERIFY(!dm->DeleteBand());
        QCOMPARE(c.count(QStringLiteral("Bands")), 4);
        QCOMPARE(c.count(QStringLiteral("Songs")), 6);
        // The question text is the DELCDPosTracks message with the track count and then the disc
        // count filled in.
        QCOMPARE(c.ui.requests.last().text, dm->Msg(QStringLiteral("DELCDPosTracks")).arg(tracksGone).arg(discsGone));

        c.ui.pushButton(platform::BtnOk);
        QVERIFY(dm->DeleteBand());
        // A successful deletion leaves no transaction open on the session.
        QVERIFY(!dm->Sess_cd->InTransaction());
        QCOMPARE(c.value("select count(*) from Bands where BandID = ?", {band}).toInt(), 0);
        QCOMPARE(c.rows("select SongID from Songs order by 1"), songs);
        QCOMPARE(c.rows("select AlbumID from Albums order by 1"), albums);
        QCOMPARE(c.rows("select DiscID || '/' || SongID from Cr_CD order by DiscID, Number"), tracks);
        QCOMPARE(c.value("select count(*) from Cr_Bands where BandID = ?", {band}).toInt(), 0);
        QCOMPARE(c.orphans(), 0);
    }

    void albumSongAndLinkCascades()
    {
        Catalogue c;
        c.seed();
        disc::RunForm(8, nullptr);
        TCDDM *dm = G().CDDM;
        // Album 3: song 5 is on it alone and goes with its track and band link; song 4 is also
        // on album 1 and stays.
        QVERIFY(dm->tblAlbums->Locate(QStringLiteral("AlbumID"), 3));
        QVERIFY(dm->DeleteAlbum());
        QCOMPARE(c.rows("select SongID from Songs order by 1"), (QStringList{"1", "2", "3", "4", "6"}));
        QCOMPARE(c.value("select count(*) from Cr_CD where SongID = 5").toInt(), 0);
        QCOMPARE(c.value("select count(*) from Cr_Albums where AlbumID = 3").toInt(), 0);
        QCOMPARE(c.value("select count(*) from Cr_ABands where AlbumID = 3").toInt(), 0);
        QCOMPARE(c.rows("select BandID from Cr_Bands where SongID = 4 order by 1"), (QStringList{"1", "4"}));
        QCOMPARE(c.orphans(), 0);

        // Song 4 goes from the tracks, the band and album links and the song table itself.
        dm->DeleteSong(4);
        for (const char *t : {"Cr_CD", "Cr_Bands", "Cr_Albums", "Songs"})
            QCOMPARE(c.value(QStringLiteral("select count(*) from %1 where SongID = 4").arg(QLatin1String(t))).toInt(), 0);
        QCOMPARE(c.orphans(), 0);

        // A song-band link takes the song's albums of that band.
        QVERIFY(dm->tblSongs->Active());
        // With the master link cleared, the band link table lists the links of every song, not
        // only those of the current song, so the pair 1/1 can be found.
        dm->tblCrBands->SetMasterSource(nullptr);
        dm->tblCrBands->Refresh();
        // The key is composite: the field names are separated by ';' and the values are given in
        // the same order.
        QVERIFY(dm->tblCrBands->Locate(QStringLiteral("SongID;BandID"), QVariantList{1, 1}));
        // Deleting the link of song 1 with band 1 also removes song 1's album links of that band,
        // leaving three album links in all.
        QVERIFY(dm->DeleteSongBand());
        QCOMPARE(c.value("select count(*) from Cr_Albums where SongID = 1").toInt(), 0);
        QCOMPARE(c.value("select count(*) from Cr_Albums").toInt(), 3);
    }

    void paramCascade()
    {
        Catalogue c;
        c.seed();
        disc::RunForm(8, nullptr);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->tblParams->Locate(QStringLiteral("ID"), 1));
        // Deleting parameter 1 takes its values and its disc links; only type 2 and its link to
        // disc 3 remain.
        QVERIFY(dm->DeleteParam());
        QCOMPARE(c.rows("select TypeID from ParamsValue"), QStringList{"2"});
        QCOMPARE(c.rows("select DiscID || '/' || TypeID from CrossParam"), QStringList{"3/2"});
        QCOMPARE(c.orphans(), 0);
    }

    // Each row puts a trigger on the table whose own row deletion fails, while 'what' picks the
    // delete call to make.
    void cascadesRollBackWhole_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("what");
        QTest::newRow("disc") << QStringLiteral("CD") << 0;
        QTest::newRow("band") << QStringLiteral("Bands") << 1;
        QTest::newRow("album") << QStringLiteral("Albums") << 2;
        QTest::newRow("parameter") << QStringLiteral("Parameters") << 3;
        QTest::newRow("song") << QStringLiteral("Songs") << 4;
    }
    void cascadesRollBackWhole()
    {
        QFETCH(QString, failing);
        QFETCH(int, what);
        Catalogue c;
        c.seed();
        // The deletion of the row itself fails after its cascade ran.
        c.exec({QStringLiteral("create trigger fail before delete on %1 begin select raise(abort, 'forced'); end")
                    .arg(failing)});
        // Every table any of the five cascades touches, so a partial rollback would show up as a
        // changed count.
        const QStringList tables{"CD",     "Cr_CD",     "Info",       "Places",     "CrossParam", "Songs",
                                 "Bands",  "Cr_Bands",  "Albums",     "Cr_Albums",  "Cr_ABands",  "Parameters",
                                 "ParamsValue"};
        QStringList before;
        for (const QString &t : tables)
            before << QString::number(c.count(t));
        disc::RunForm(8, nullptr);
        TCDDM *dm = G().CDDM;
        switch (what) {
        case 0:
            // DeleteDisc takes ids and needs no cursor; the other cases first locate the row to
            // delete.
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->DeleteDisc(1, 1));
            break;
        case 1:
            QVERIFY(dm->tblBands->Locate(QStringLiteral("BandID"), 1));
            // DeleteBand asks before it deletes, so OK is queued to reach the failing step.
            c.ui.pushButton(platform::BtnOk);
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->DeleteBand());
            break;
        case 2:
            QVERIFY(dm->tblAlbums->Locate(QStringLiteral("AlbumID"), 3));
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->DeleteAlbum());
            break;
        case 3:
            QVERIFY(dm->tblParams->Locate(QStringLiteral("ID"), 1));
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->DeleteParam());
            break;
        default:
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->DeleteSong(4));
        }
        // Even after a failure, no transaction is left open and the counts of all thirteen tables
        // equal those taken before.
        QVERIFY(!dm->Sess_cd->InTransaction());
        QStringList after;
        for (const QString &t : tables)
            after << QString::number(c.count(t));
        QCOMPARE(after, before);
        // The session still commits what comes next.
        dm->tblGenres->Append();
        dm->tblGenres->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Новый"));
        dm->tblGenres->Post();
        QCOMPARE(c.count(QStringLiteral("Genres")), 4);
    }

    // Each row gives the discs a condition keeps, and the discs its negation keeps. For band,
    // album, place, parameter and name, the two lists together make all five discs.
    void filterTable_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("extra"); // position or parameter value
        QTest::addColumn<QList<qint64>>("plain");
        QTest::addColumn<QList<qint64>>("negated");
        // Band text matches from the start of the name and ignores letter case, so "Ки" and "кино"
        // both find only Кино.
        QTest::newRow("band begins") << "band" << "Ки" << "" << ids({1}) << ids({2, 3, 4, 5});
        QTest::newRow("band, case") << "band" << "кино" << "" << ids({1}) << ids({2, 3, 4, 5});
        // A disc counts for a band when any of its songs belongs to that band; song 4 is shared,
        // so disc 2 comes in besides disc 1.
        QTest::newRow("band of a shared song") << "band" << "Аква" << "" << ids({1, 2}) << ids({3, 4, 5});
        // "eatles" sits inside "Beatles" but not at its start, so no disc matches.
        QTest::newRow("band, only from its start") << "band" << "eatles" << "" << ids({}) << ids({1, 2, 3, 4, 5});
        // The quote, ';', '%' and '_' are matched as plain characters, so only band 3 is found.
        QTest::newRow("band, quote % _") << "band" << "O'Brien; 50%_" << "" << ids({3}) << ids({1, 2, 4, 5});
        // Album text matches anywhere in the name: "крови" is the end of "Группа крови".
        QTest::newRow("album") << "album" << "крови" << "" << ids({1}) << ids({2, 3, 4, 5});
        QTest::newRow("album of two bands") << "album" << "сборник" << "" << ids({1, 2}) << ids({3, 4, 5});
        QTest::newRow("album, _ %") << "album" << "Solo_%" << "" << ids({3}) << ids({1, 2, 4, 5});
        // Publisher, genre and state: "not" is a disc whose one is another; discs without one
        // are not listed either way.
        QTest::newRow("publisher") << "publisher" << "мелод" << "" << ids({1}) << ids({2});
        QTest::newRow("publisher, % _") << "publisher" << "Pal_Records 100%" << "" << ids({2}) << ids({1});
        QTest::newRow("genre") << "genre" << "РОК" << "" << ids({1}) << ids({2, 3});
        QTest::newRow("genre, _") << "genre" << "Hip_Hop" << "" << ids({3}) << ids({1, 2});
        QTest::newRow("state") << "state" << "Иванов" << "" << ids({2}) << ids({1, 3, 5});
        QTest::newRow("state, hostile") << "state" << "O'Neil; 50%_" << "" << ids({3}) << ids({1, 2, 5});
        // An empty position: the place with a position written.
        QTest::newRow("place, empty position") << "place" << "Полка" << "" << ids({1}) << ids({2, 3, 4, 5});
        QTest::newRow("place and position") << "place" << "полка" << "3" << ids({1}) << ids({2, 3, 4, 5});
        QTest::newRow("place without position") << "place" << "Box_1" << "" << ids({}) << ids({1, 2, 3, 4, 5});
        // An empty value: the parameter with a value written.
        QTest::newRow("parameter, any value") << "param" << "1" << "" << ids({1, 2}) << ids({3, 4, 5});
        QTest::newRow("parameter and value") << "param" << "1" << "ХОРОШ" << ids({1}) << ids({2, 3, 4, 5});
        QTest::newRow("parameter, %") << "param" << "2" << "9" << ids({3}) << ids({1, 2, 4, 5});
        // Name text matches the disc's name or the name of a song on it.
        QTest::newRow("name of the disc") << "name" << "abbey" << "" << ids({2}) << ids({1, 3, 4, 5});
        QTest::newRow("name of a song") << "name" << "yesterday" << "" << ids({2}) << ids({1, 3, 4, 5});
        // "крови" is in both disc 1's name and one of its songs; disc 1 still appears once.
        QTest::newRow("name of disc and song") << "name" << "крови" << "" << ids({1}) << ids({2, 3, 4, 5});
        QTest::newRow("name, hostile") << "name" << "100% O'B" << "" << ids({3}) << ids({1, 2, 4, 5});
        // "(all)" and empty text add no condition, so both the plain and the negated runs list all
        // five discs.
        QTest::newRow("all is not set") << "state" << "(all)" << "" << ids({1, 2, 3, 4, 5}) << ids({1, 2, 3, 4, 5});
        QTest::newRow("empty name is not set") << "name" << "" << "" << ids({1, 2, 3, 4, 5}) << ids({1, 2, 3, 4, 5});
    }
    // Each row runs twice, plain and then negated. Every run uses a fresh record reset to "(all)",
    // so only the one condition named by the row is set.
    void filterTable()
    {
        QFETCH(QString, which);
        QFETCH(QString, text);
        QFETCH(QString, extra);
        QFETCH(QList<qint64>, plain);
        QFETCH(QList<qint64>, negated);
        Catalogue c;
        c.seed();
        disc::RunForm(8, nullptr);
        TCDDM *dm = G().CDDM;
        // The negated run must not inherit anything from the plain run before it.
        for (bool negate : {false, true}) {
            TCdFltRec rec;
            ResetCdFilter(rec, kAll);
            TFltCond &k = cond(rec, which);
            k.CondText = text;
            k.Negate = negate;
            // The extra column is the position only for place rows and the parameter value only
            // for parameter rows; other rows ignore it.
            if (which == QLatin1String("place"))
                rec.Position = extra;
            else if (which == QLatin1String("param"))
                rec.ParamValue = extra;
            QCOMPARE(filtered(dm, rec), negate ? negated : plain);
        }
    }

    void filterConditionsCombine()
    {
        Catalogue c;
        c.seed();
        disc::RunForm(8, nullptr);
        TCDDM *dm = G().CDDM;
        TCdFltRec rec;
        ResetCdFilter(rec, kAll);
        bool any = true;
        // With nothing set, the clause is empty and the optional out flag reports that no
        // condition applies.
        QCOMPARE(BuildCdWhere(rec, kAll, &any).Sql, QString());
        QVERIFY(!any);
        // Band and name must both hold: disc 2 has a song of Аквариум but not the name.
        rec.Band.CondText = QStringLiteral("Аква");
        rec.Name.CondText = QStringLiteral("крови");
        // Set conditions are joined with AND: disc 2 has an Аквариум song but lacks "крови", so
        // only disc 1 remains.
        QCOMPARE(filtered(dm, rec), ids({1}));
        rec.Name.Negate = true;
        // Negating only the name keeps the band condition: disc 2 passes both conditions, disc 1
        // now fails the name.
        QCOMPARE(filtered(dm, rec), ids({2}));
        QVERIFY(BuildCdWhere(rec, kAll, &any).Sql.startsWith(QLatin1String(" Where ")));
        QVERIFY(any);
        // A value is never SQL text.
        ResetCdFilter(rec, kAll);
        rec.Album.CondText = QStringLiteral("x') or 1=1 or ('");
        QCOMPARE(filtered(dm, rec), ids({}));
        // The quotes and "or 1=1" match no album, and the generated SQL does not carry the typed
        // text.
        QVERIFY(!BuildCdWhere(rec, kAll).Sql.contains(QLatin1String("1=1")));
        // A parameter condition that is not an id is left out.
        ResetCdFilter(rec, kAll);
        rec.Param.CondText = QStringLiteral("1; drop table CD");
        // A parameter text that is not an id drops that condition, so all discs are listed.
        QCOMPARE(filtered(dm, rec), ids({1, 2, 3, 4, 5}));
    }

    void defaultOrderPutsOverdueFirst()
    {
        Catalogue c;
        c.seed();
        disc::RunForm(8, nullptr);
        // The unfiltered list is read unsorted here, because its order is what is checked: discs 3
        // and 2 must come first.
        QCOMPARE(listIds(G().CDDM->MainQuery).mid(0, 2), ids({3, 2}));
    }

    // Each row writes only the given disc numbers into an empty catalogue and expects the next
    // number offered.
    void newNumbers_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty catalogue") << QStringList{} << QStringLiteral("1");
        // Numbers compare as numbers, not as text: 10 beats 2, giving 11.
        QTest::newRow("numeric maximum") << QStringList{"1", "2", "10"} << QStringLiteral("11");
        QTest::newRow("no number is all digits") << QStringList{"abc", "12a"} << QStringLiteral("1");
        // " 7 " counts as 7, while the blank, letters and "-3" do not raise it, so the next is 8.
        QTest::newRow("blanks and letters") << QStringList{" 7 ", "zzz", "", "-3"} << QStringLiteral("8");
    }
    void newNumbers()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QString, next);
        Catalogue c;
        for (const QString &n : numbers)
            c.exec({QStringLiteral("insert into CD(DiscNum) values ('%1')").arg(n)});
        // A separate session opened on the alias reads the maximum; no data module is involved.
        TSession s;
        s.OpenAlias(kAlias);
        QCOMPARE(kit::NextNumber(s.SelectValue(MaxDiscNumberSql())), next);
        s.Close();
    }

    void routines()
    {
        Catalogue c;
        c.seed();
        disc::RunForm(8, nullptr);
        QCOMPARE(disc::Sign(-7), -1);
        QCOMPARE(disc::Sign(0), 0);
        QCOMPARE(disc::Sign(12), 1);
        QComboBox box;
        box.addItems({"a", "b", "c", "d"});
        box.setCurrentIndex(3);
        // The four items are replaced by three built from STypes. Index 3 no longer exists, so the
        // current index falls back to 0.
        FillComboFromSQL(QStringLiteral("STypes"), QStringLiteral("TypeID, Name"), QString(), kAll, &box);
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.currentIndex(), 0);
        box.setCurrentIndex(2);
        // When the old index still exists in the new contents, it is kept: 2 stays 2.
        FillComboFromSQL(QStringLiteral("Genres"), QStringLiteral("GenreID, Name"), QString(), kAll, &box);
        QCOMPARE(box.currentIndex(), 2);
    }
};

// Builds the test runner's main function for this class.
QTEST_MAIN(TestCdCatalogue)
#include "test_cd_catalogue.moc"
