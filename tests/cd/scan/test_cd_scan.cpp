// The disc scan window over a catalogue built from the shipped schema, drives that hand out
// tables of contents given here and the loopback CDDB server: scanning, look-ups over both
// protocols with the match window, failures, closing in the middle, saving and what the disc
// editor shows afterwards.
#include "fixtures/CdFixture.h"
#include "fixtures/ScanFixture.h"

#include "cd/UCD.h"
#include "cd/UEditCD.h"
#include "cd/UScan.h"
#include "platform/cddb/CddbClient.h"
#include "platform/cddb/DiscId.h"
#include "platform/widgets/DBControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QKeyEvent>
#include <QTimer>

#include <memory>

using namespace disc;
using namespace cdtest;
using namespace scantest;
using platform::CddbClient;
using platform::CdToc;

namespace {

// Milliseconds. `lookup` waits three times this for the client to go idle (60000 ms), and most
// `qWaitFor` calls wait this long.
constexpr int Wait = 20000; // a bound for a hung test, not a speed goal
// The one drive every `Scan` lists. `open` hangs its table of contents on this name, so a test
// that removes it from `drives.names` leaves a disc with no drive.
const QString Drive = QStringLiteral("/dev/sr0");
// Held by `FakeKeyring` in the proxy tests. The log is checked for it both as typed and
// percent-encoded, and the two forms differ because the text holds '%'.
const QString Secret = QStringLiteral("s3cr3t-Pa55%word");
// Start frames of thirteen tracks. Lengths are the gaps in whole seconds at 75 frames a second:
// (15239 - 150) / 75 = 201.2 gives 03:21. The total, (205050 - 150) / 75 = 2732 seconds, shows as
// 45:32.
const QList<quint32> Thirteen{150, 15239, 29625, 45763, 61420, 75862, 91642, 108918, 123698, 139895, 153589, 169239, 188495};

// Maps each disc name used by the tests to a table of contents. Each name gets its own disc ID,
// and `fill` and the drives can then be keyed by that ID.
CdToc tocOf(const QString &name)
{
    // The thirteen-track disc, the only one with a full single entry on the server.
    if (name == QLatin1String("exact"))
        return CdToc::fromFrames(Thirteen, 205050);
    // One track of (13660 - 150) / 75 = 180.1 seconds, shown as 03:00. `fill` gives this ID three
    // entries.
    if (name == QLatin1String("several"))
        return CdToc::fromFrames({150}, 13660);
    // Two-track discs whose second track starts one minute in (frame 150 + 4500). They differ only
    // in length, so each gets its own disc ID. For example, "none" ends at 1100 * 75 = 82500
    // frames. A name missing from the table would get lead-out 0.
    static const QHash<QString, int> seconds{{"none", 1100}, {"corrupt", 1200}, {"slow", 1400}, {"oversized", 1500},
                                                   {"flood", 1600}, {"blankFlood", 1700}};
    return CdToc::fromFrames({150, 150 + 75 * 60}, quint32(seconds.value(name)) * 75);
}

// The text the scan window shows in its CDDB ID box, and the key the server files entries under.
QString idOf(const QString &name) { return platform::cddbDiscIdText(tocOf(name)); }

// The titles the exact entry gives, in track order. The second holds a quote, a percent sign and
// an underscore, which SQL and URL encoding treat specially.
const QStringList ExactTitles{"Группа крови", "O'Neil 100%_mix", "Звезда по имени Солнце", "Легенда", "Спокойная ночь",
                              "Кукушка", "Пачка сигарет", "Место для шага вперёд", "Печаль", "Апрель",
                              "Нам с тобой", "Война", "Закрой за мной дверь"};

// Loads the loopback server. "exact" gets one entry. "several" gets three under rock, jazz and
// misc, so the match window lists three lines. The misc entry has an empty style. Four IDs get
// scripted bad answers to the query. "none" has nothing, so its query finds no match.
void fill(CddbTestServer &s)
{
    s.addEntry({"rock", idOf("exact"), "Кино / Звезда по имени Солнце",
                entryText(idOf("exact"), "Кино / Звезда по имени Солнце", "1989", "Рок", ExactTitles)});
    s.addEntry({"rock", idOf("several"), "Wrong Band / Wrong Album",
                entryText(idOf("several"), "Wrong Band / Wrong Album", "1990", "Rock", {"Nope"})});
    s.addEntry({"jazz", idOf("several"), "Quiet Room / Late Set",
                entryText(idOf("several"), "Quiet Room / Late Set", "2004", "Jazz", {"Blue Hour"})});
    s.addEntry({"misc", idOf("several"), "Другие / Вещи", entryText(idOf("several"), "Другие / Вещи", "1977", "", {"Икс"})});
    s.setQueryAnswer(idOf("corrupt"), CddbTestServer::QueryAnswer::Corrupt);
    s.setQueryAnswer(idOf("slow"), CddbTestServer::QueryAnswer::Silent);
    s.setQueryAnswer(idOf("flood"), CddbTestServer::QueryAnswer::FloodLines);
    s.setQueryAnswer(idOf("blankFlood"), CddbTestServer::QueryAnswer::FloodBlank);
    // An entry of a valid head followed by 1400 lines of 206 bytes ("EXTD=", 200 'x' and a
    // newline), about 288 KB. It is read only after the query matches it.
    QByteArray huge = entryText(idOf("oversized"), "Big / Entry", "", "", {"a", "b"});
    for (int i = 0; i < 1400; ++i)
        huge += "EXTD=" + QByteArray(200, 'x') + "\n";
    s.addEntry({"rock", idOf("oversized"), "Big / Entry", huge});
}

// The audio catalogue open on disc 4 ("Пустой": no style, year or tracks) as the disc editor
// has it, one drive, the loopback server in the settings.
struct Scan {
    // Seeded catalogue; also collects what the UI was asked (`ui.requests` and `ui.messages()`).
    Catalogue c;
    // Drives the scan window finds: `names` lists them and `tocs` gives each its disc. A listed
    // drive with no entry in `tocs` has no readable disc.
    FakeDrives drives;
    CddbTestServer server;
    // Declared last, so it is destroyed before the fixtures it was built over.
    std::unique_ptr<TfrmScan> w;

    // Protocol 0 is CDDBP and 1 is HTTP, as the data rows name them; HTTP is the default.
    explicit Scan(int protocol = 1)
    {
        c.seed();
        // Opens the catalogue's forms so that `G().CDDM` and `G().CDForm` exist. Each test's
        // `cleanup` destroys them again.
        disc::RunForm(7, nullptr);
        TCDDM *dm = G().CDDM;
        // Positions the editor on disc 4, then runs the after-scroll handler so the contents query
        // follows that row. The scan window reads its initial fields from this row.
        dm->MainQuery->Locate(QStringLiteral("DiscID"), 4);
        dm->ContentsActive = true;
        dm->tblDiscAfterScroll();
        drives.names = {Drive};
        fill(server);
        useServer(server, protocol);
    }
    // The window goes first, so its CDDB client is gone while the server and drives still exist.
    ~Scan() { w.reset(); }

    // The table of contents must be set before the window is built, because the window scans the
    // selected drive as it is constructed.
    TfrmScan *open(const QString &disc)
    {
        drives.tocs[Drive] = tocOf(disc);
        w = std::make_unique<TfrmScan>(G().CDForm);
        return w.get();
    }
    // Runs a look-up to its end.
    bool lookup(int answerMs = Wait)
    {
        // The second timeout is the one the `failures` test shortens to 300 ms for the silent
        // server. The first stays at `Wait`.
        w->Cddb->setTimeouts(Wait, answerMs);
        w->cmdCDDB->click();
        // Longer than the client's own deadlines, so that a slow machine sees the client's verdict.
        return QTest::qWaitFor([this] { return !w->Cddb->isBusy(); }, 3 * Wait);
    }
    QString log() const { return w->Memo1->toPlainText(); }
    QStringList titles() const
    {
        QStringList out;
        for (int r = 0; r < w->grdTracks->rowCount(); ++r)
            out << (w->grdTracks->item(r, 1) ? w->grdTracks->item(r, 1)->text() : QString());
        return out;
    }
    // Band, disc title, album, style and year as the window shows them.
    QString fields() const
    {
        // Empty parts still take their place between the bars. Disc 4 alone gives "|Пустой|||".
        return QStringList{w->Bands->currentText(), w->Disc->text(), w->Album->text(), w->Genre->currentText(), w->dYear->text()}
            .join(QLatin1Char('|'));
    }
    // Counts commands the server logged that contain the query command, matching as a
    // case-sensitive substring.
    int queries() const { return int(server.commands.filter(QStringLiteral("cddb query")).size()); }
};

// HTTP through the server's proxy as "collector"; the proxy wants that password.
void useProxy(Scan &s, const QString &proxyWants)
{
    // The proxy accepts only this user with `proxyWants`. A different `proxyWants` from the
    // keyring's secret makes the proxy refuse.
    s.server.proxyUser = QStringLiteral("collector");
    s.server.proxyPassword = proxyWants;
    platform::Settings settings;
    settings.WriteBool(QStringLiteral("UseProxy"), true);
    settings.WriteBool(QStringLiteral("UseProxyAut"), true);
    settings.WriteString255(QStringLiteral("ProxyServer"), QStringLiteral("127.0.0.1"));
    settings.WriteString255(QStringLiteral("ProxyPort"), QString::number(s.server.proxyPort()));
    settings.WriteString255(QStringLiteral("ProxyUser"), QStringLiteral("collector"));
}

// Band, disc title, album, style and year joined by bars. Only the title is set, as seeded for
// disc 4.
const QString Untouched = QStringLiteral("|Пустой|||"); // disc 4 before any look-up

// The placeholder titles a scan gives tracks with no entry read: "Track 1" to "Track n".
QStringList trackNames(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("Track %1").arg(i);
    return out;
}

// Types text as the keyboard would, Cyrillic included.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

class TestCdScan : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and every data row, so each row starts from freshly opened
    // forms.
    void cleanup() { disc::DestroyForm(); }

    // Lengths run from one start to the next (the last to the lead-out) in whole seconds, a
    // minute borrowed when the seconds come out negative; frames are dropped.
    void scanShowsTracks_data()
    {
        QTest::addColumn<QList<quint32>>("starts");
        QTest::addColumn<quint32>("leadOut");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("lengths");
        QTest::addColumn<QString>("total");
        // Lengths for the thirteen tracks from `Thirteen`, worked as in that constant's comment.
        // The last is (205050 - 188495) / 75 = 220.7, giving 03:41.
        QTest::newRow("thirteen tracks") << Thirteen << quint32(205050) << "940aac0d"
                                         << QStringList{"03:21", "03:12", "03:35", "03:28", "03:13", "03:30", "03:51",
                                                        "03:17", "03:36", "03:02", "03:29", "04:17", "03:41"}
                                         << "45:32";
        QTest::newRow("one track to the lead-out") << QList<quint32>{150} << quint32(13660) << "0200b401" << QStringList{"03:00"}
                                                   << "03:00";
        // Track one is (4574 - 150) / 75 = 58.99 seconds, which drops to 00:58. Track two is
        // exactly 4500 / 75 = 60 seconds. The total is (9074 - 150) / 75 = 118.99, which drops to
        // 01:58.
        QTest::newRow("second borrowed, frames dropped")
            << QList<quint32>{150, 4574} << quint32(9074) << platform::cddbDiscIdText(CdToc::fromFrames({150, 4574}, 9074))
            << QStringList{"00:58", "01:00"} << "01:58";
    }
    void scanShowsTracks()
    {
        QFETCH(QList<quint32>, starts);
        QFETCH(quint32, leadOut);
        QFETCH(QString, id);
        QFETCH(QStringList, lengths);
        QFETCH(QString, total);
        Scan s;
        // Built by hand rather than with `open`, because this table of contents is not one of the
        // named discs.
        s.drives.tocs[Drive] = CdToc::fromFrames(starts, leadOut);
        s.w = std::make_unique<TfrmScan>(G().CDForm);
        TfrmScan *w = s.w.get();
        // A clean scan raises no message box; any that appear are printed on failure.
        QVERIFY2(s.c.ui.messages().isEmpty(), qPrintable(s.c.ui.messages().join(QLatin1Char('|'))));
        QCOMPARE(w->drv->currentText(), Drive);
        QCOMPARE(w->eCDDB->text(), id);
        QCOMPARE(w->eTime->text(), total);
        QCOMPARE(w->grdTracks->rowCount(), lengths.size());
        for (int r = 0; r < lengths.size(); ++r) {
            // Column 0 numbers the rows from 1 and column 2 holds the length.
            QCOMPARE(w->grdTracks->item(r, 0)->text(), QString::number(r + 1));
            QCOMPARE(w->grdTracks->item(r, 2)->text(), lengths[r]);
        }
        // No look-up has run yet, so every title is a placeholder.
        QCOMPARE(s.titles(), trackNames(int(lengths.size())));
        QVERIFY(w->cmdCDDB->isEnabled());
        // The disc editor's values are where a save takes them from.
        QCOMPARE(s.fields(), Untouched);
        QCOMPARE(w->DiscID, QVariant(4));
    }

    void noDrive()
    {
        Scan s;
        // Cleared before `open`, so the window finds no drive at all even though a disc is set for
        // `Drive`.
        s.drives.names.clear();
        TfrmScan *w = s.open(QStringLiteral("exact"));
        // Exactly one box, an error. Checked again after OK to show that the save raised no second
        // one.
        QCOMPARE(s.c.ui.requests.size(), 1);
        const platform::UiRequest r = s.c.ui.requests.first();
        QCOMPARE(r.text, QStringLiteral("No CD audio device found!"));
        QCOMPARE(r.title, QStringLiteral("Catalog"));
        QCOMPARE(r.icon, platform::MsgIcon::Error);
        QCOMPARE(w->drv->count(), 0);
        // The log says why, as the box does.
        QVERIFY(s.log().contains(QStringLiteral("No CD audio device found!")));
        QVERIFY(s.log().contains(QStringLiteral("/dev/sr0")));
        QVERIFY(!w->Button2->isEnabled());
        QVERIFY(!w->cmdCDDB->isEnabled());
        // The match window exists even when no drive is found.
        QVERIFY(w->Match);
        // Nothing scanned: a save asks nothing and stores nothing.
        w->cmdOk->click();
        QCOMPARE(s.c.ui.requests.size(), 1);
        // Nothing was scanned, so OK writes no track rows for disc 4.
        QCOMPARE(s.c.count(QStringLiteral("Cr_CD where DiscID = 4")), 0);
    }

    void noDisc()
    {
        Scan s;
        // The first drive has no entry in `tocs`, so reading it fails. The second holds the exact
        // disc.
        s.drives.names = {Drive, QStringLiteral("/dev/sr1")};
        s.drives.tocs[QStringLiteral("/dev/sr1")] = tocOf(QStringLiteral("exact"));
        s.w = std::make_unique<TfrmScan>(G().CDForm);
        TfrmScan *w = s.w.get();
        // Only the failing first drive is reported: one warning naming it.
        QCOMPARE(s.c.ui.messages(), QStringList{"No audio disc could be read in the drive /dev/sr0"});
        QCOMPARE(s.c.ui.requests.first().icon, platform::MsgIcon::Warning);
        QVERIFY(!w->cmdCDDB->isEnabled());
        QVERIFY(w->Button2->isEnabled());
        QCOMPARE(w->eCDDB->text(), QString());
        // An unreadable disc leaves a single blank row rather than an empty grid.
        QCOMPARE(w->grdTracks->rowCount(), 1);
        QCOMPARE(s.titles(), QStringList{QString()});
        QVERIFY(s.log().contains(QStringLiteral("No medium found")));
        // The other drive has a disc: choosing it scans it, with an empty log.
        w->drv->setCurrentIndex(1);
        // Called directly after the index change, so the second drive is scanned here.
        w->drvChange();
        QCOMPARE(w->eCDDB->text(), QStringLiteral("940aac0d"));
        QVERIFY(w->cmdCDDB->isEnabled());
        // A successful scan replaces the earlier failure text; the log is empty.
        QCOMPARE(s.log(), QString());
        QCOMPARE(w->grdTracks->rowCount(), 13);
        w->cmdCDDB->click();
        // The count is read straight after the click, with no waiting.
        QCOMPARE(s.queries(), 0); // no look-up without a disc read, nor a lost CDNotFnd
    }

    // One exact match over either protocol still goes through the match window; OK reads it.
    void exactMatchFillsFields_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::newRow("cddbp") << 0;
        QTest::newRow("http") << 1;
    }
    void exactMatchFillsFields()
    {
        QFETCH(int, protocol);
        Scan s(protocol);
        s.open(QStringLiteral("exact"));
        // `MatchHand` answers the match window when it shows, here by pressing OK, and records
        // what was offered (`shown`, `lines`, `firstSelected`).
        MatchHand hand([](TMatchForm *m) { m->cmdOk->click(); });
        QVERIFY(s.lookup());
        QCOMPARE(hand.shown, 1);
        // The one line is built from category, disc ID and the "band / title" text.
        QCOMPARE(hand.lines, QStringList{"rock 940aac0d Кино / Звезда по имени Солнце"});
        QCOMPARE(hand.firstSelected, 0);
        QCOMPARE(s.w->Cddb->state(), CddbClient::State::EntryRead);
        // The entry's title "Кино / Звезда по имени Солнце" splits into band and title. The title
        // fills both the disc title and album boxes, and the entry's style and year follow.
        QCOMPARE(s.fields(), QStringLiteral("Кино|Звезда по имени Солнце|Звезда по имени Солнце|Рок|1989"));
        // Names the lists hold are chosen with their keys.
        QCOMPARE(TfrmScan::ChosenKey(s.w->Bands), QVariant(1));
        QCOMPARE(TfrmScan::ChosenKey(s.w->Genre), QVariant(1));
        QCOMPARE(s.titles(), ExactTitles);
        QCOMPARE(s.w->grdTracks->item(12, 2)->text(), QStringLiteral("03:41"));
        // Status texts and protocol lines, both ways.
        const QString log = s.log();
        QVERIFY(log.contains(s.w->Cddb->text(QStringLiteral("CddbRead"))));
        QVERIFY(log.contains(QStringLiteral("> ")) && log.contains(QStringLiteral("< ")));
        // CDDBP sends the command with spaces. HTTP sends it as a URL query, where spaces become
        // '+'.
        QVERIFY(log.contains(QStringLiteral("cddb read rock 940aac0d")) || log.contains(QStringLiteral("cddb+read+rock+940aac0d")));
        QVERIFY2(s.c.ui.messages().isEmpty(), qPrintable(s.c.ui.messages().join(QLatin1Char('|'))));
    }

    // Several matches: the line chosen is read; "none fits" reads nothing and changes nothing.
    void severalMatches_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("title");
        // Each way of answering is run over both protocols.
        for (int p : {0, 1}) {
            const QByteArray pn = p == 0 ? "cddbp, " : "http, ";
            // Row 1 of the three lines is the jazz entry and row 2 is the misc entry, whose empty
            // style leaves the style box empty.
            QTest::newRow(pn + "second line, OK") << p << "ok 1" << "Quiet Room|Late Set|Late Set|Jazz|2004" << "Blue Hour";
            QTest::newRow(pn + "third line, double click") << p << "double 2" << "Другие|Вещи|Вещи||1977" << "Икс";
            // "none" has no second part, so the row parsed in the handler is 0 but unused. The
            // fields stay as seeded and the one track keeps its placeholder.
            QTest::newRow(pn + "none fits") << p << "none" << Untouched << "Track 1";
            QTest::newRow(pn + "closed by its box") << p << "close" << Untouched << "Track 1";
        }
    }
    void severalMatches()
    {
        QFETCH(int, protocol);
        QFETCH(QString, how);
        QFETCH(QString, fields);
        QFETCH(QString, title);
        Scan s(protocol);
        s.open(QStringLiteral("several"));
        MatchHand hand([how](TMatchForm *m) {
            // The number after the space is the row to pick. For "ok 1", `section(' ', 1)` gives
            // "1".
            const int row = how.section(QLatin1Char(' '), 1).toInt();
            if (how.startsWith(QLatin1String("ok"))) {
                m->LstMatches->setCurrentRow(row);
                m->cmdOk->click();
            } else if (how.startsWith(QLatin1String("double"))) {
                // The double click is emitted as a signal, so the window's handler runs without a
                // mouse.
                emit m->LstMatches->itemDoubleClicked(m->LstMatches->item(row));
            } else if (how == QLatin1String("none")) {
                m->cmdNone->click();
            } else {
                m->close();
            }
        });
        QVERIFY(s.lookup());
        QCOMPARE(hand.shown, 1);
        QVERIFY(!hand.stuck);
        QCOMPARE(hand.lines.size(), 3);
        QCOMPARE(hand.firstSelected, 0);
        QCOMPARE(s.fields(), fields);
        QCOMPARE(s.titles(), QStringList{title});
        const bool read = !how.startsWith(QLatin1String("none")) && how != QLatin1String("close");
        // `Selected()` gives the chosen row, or -1 when nothing was taken, whether through "none"
        // or the close box.
        QCOMPARE(s.w->Match->Selected(), read ? how.section(QLatin1Char(' '), 1).toInt() : -1);
        // Exactly one read command for a chosen line, and none otherwise: choosing none never
        // contacts the server again.
        QCOMPARE(s.server.commands.filter(QStringLiteral("cddb read")).size(), read ? 1 : 0);
        if (!read)
            QVERIFY(s.log().contains(s.w->Cddb->text(QStringLiteral("CddbNoneChosen"))));
    }

    // The match window takes at most 100 lines, up to the first empty one.
    void matchWindowLines()
    {
        Scan s;
        TMatchForm m(nullptr);
        QStringList lines;
        // 120 distinct lines, more than the window takes.
        for (int i = 0; i < 120; ++i)
            lines << QStringLiteral("misc %1 Band %1 / Album").arg(i);
        m.SetMatches(lines);
        // The first `MaxLines` are kept, 100 as the comment above says.
        QCOMPARE(m.LstMatches->count(), TMatchForm::MaxLines);
        // The blank third line ends the list, so "c" after it is dropped.
        m.SetMatches({"a", "b", "", "c"});
        QCOMPARE(m.LstMatches->count(), 2);
    }

    // A failing look-up leaves its status text in the log and the fields as they were.
    void failures_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("disc");
        QTest::addColumn<QString>("status");
        for (int p : {0, 1}) {
            const QByteArray pn = p == 0 ? "cddbp, " : "http, ";
            // Each row names the status text the failure must produce. The disc picks the server's
            // scripted answer from `fill`.
            QTest::newRow(pn + "server error") << p << "corrupt" << "CddbServerError";
            QTest::newRow(pn + "no match") << p << "none" << "CddbNoMatch";
            QTest::newRow(pn + "time-out") << p << "slow" << "CddbAnswerTimeout";
            QTest::newRow(pn + "oversized entry") << p << "oversized" << "CddbEntryTooLarge";
            QTest::newRow(pn + "server floods lines") << p << "flood" << "CddbAnswerTooLarge";
            QTest::newRow(pn + "server floods blank lines") << p << "blankFlood" << "CddbAnswerTooLarge";
        }
    }
    void failures()
    {
        QFETCH(int, protocol);
        QFETCH(QString, disc);
        QFETCH(QString, status);
        Scan s(protocol);
        s.open(disc);
        // Shown so that the status label's `isVisible` can be true.
        s.w->show();
        // Scrolled up by the user: what comes later still shows.
        for (int i = 0; i < 40; ++i)
            s.w->Memo1->appendPlainText(QStringLiteral("earlier %1").arg(i));
        s.w->Memo1->verticalScrollBar()->setValue(0);
        MatchHand hand([](TMatchForm *m) { m->cmdOk->click(); });
        // Only the silent server needs the short 300 ms answer timeout. Every other failure comes
        // from what the server sends.
        QVERIFY(s.lookup(disc == QLatin1String("slow") ? 300 : Wait));
        QCOMPARE(s.w->Cddb->state(), CddbClient::State::Failed);
        // The failure is in the status line, and the log shows its last line.
        QCOMPARE(s.w->lblStatus->text(), s.w->Cddb->lastStatus());
        QVERIFY(s.w->lblStatus->isVisible());
        QScrollBar *bar = s.w->Memo1->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // Status texts may carry '%' placeholders. Only the part before the first '%' is compared;
        // for "X %1", that is "X ".
        const QString stem = s.w->Cddb->text(status).section(QLatin1Char('%'), 0, 0);
        QVERIFY2(s.w->Cddb->lastStatus().startsWith(stem), qPrintable(s.w->Cddb->lastStatus()));
        QVERIFY(s.log().contains(s.w->Cddb->lastStatus()));
        // However much the server sent, the log keeps its latest lines only.
        QVERIFY(s.w->Memo1->blockCount() <= TfrmScan::LogLines);
        QCOMPARE(s.fields(), Untouched);
        // These discs have two tracks, so the titles stay "Track 1" and "Track 2".
        QCOMPARE(s.titles(), trackNames(s.w->grdTracks->rowCount()));
        QVERIFY(s.c.ui.messages().isEmpty());
    }

    void secondLookupRefused()
    {
        Scan s;
        // The silent server never answers, so the first look-up stays busy.
        s.open(QStringLiteral("slow"));
        s.w->Cddb->setTimeouts(Wait, Wait);
        s.w->cmdCDDB->click();
        // Waits until the server has seen the first query, so the second click falls inside a
        // running look-up.
        QVERIFY(QTest::qWaitFor([&] { return s.queries() == 1; }, Wait));
        s.w->cmdCDDB->click();
        // The refusal is the log's last text, and no second query goes out.
        QVERIFY(s.log().endsWith(s.w->Cddb->text(QStringLiteral("CddbBusy"))));
        QVERIFY(s.w->Cddb->isBusy());
        QCOMPARE(s.queries(), 1);
    }

    // Closing while the server has not answered, or while the match window is open, ends the
    // look-up; the freed window hears nothing more.
    void closeMidLookup_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("inMatchWindow");
        QTest::newRow("cddbp, waiting") << 0 << false;
        QTest::newRow("http, waiting") << 1 << false;
        QTest::newRow("cddbp, match window open") << 0 << true;
        QTest::newRow("http, match window open") << 1 << true;
    }
    void closeMidLookup()
    {
        QFETCH(int, protocol);
        QFETCH(bool, inMatchWindow);
        Scan s(protocol);
        // "several" stops at the match window, which `MatchHand` answers by closing the scan
        // window. "slow" stays waiting on the server.
        s.open(inMatchWindow ? QStringLiteral("several") : QStringLiteral("slow"));
        // Watches the client so the test can tell when freeing the window also frees it.
        QPointer<platform::CddbClient> client(s.w->Cddb);
        bool closed = false;
        MatchHand hand([&](TMatchForm *) {
            // Clicking close from inside the match window's handler closes the scan window while
            // the look-up still waits on the choice.
            s.w->cmdClose->click();
            closed = true;
        });
        s.w->Cddb->setTimeouts(Wait, Wait);
        s.w->cmdCDDB->click();
        if (inMatchWindow) {
            QVERIFY(QTest::qWaitFor([&] { return closed; }, Wait));
            QCOMPARE(s.w->Cddb->state(), CddbClient::State::Cancelled);
        } else {
            QVERIFY(QTest::qWaitFor([&] { return s.queries() == 1; }, Wait));
            s.w->cmdClose->click();
            QCOMPARE(s.w->Cddb->state(), CddbClient::State::Cancelled);
        }
        // Closed, not accepted, and the log records the cancellation.
        QCOMPARE(s.w->result(), int(QDialog::Rejected));
        QVERIFY(s.log().contains(s.w->Cddb->text(QStringLiteral("CddbCancelled"))));
        s.w.reset();
        // The client went with the window, so no handler of the freed window can be reached
        // through it.
        QVERIFY(client.isNull());
        // Any read sent after the close would show up in the server's commands here.
        QTest::qWait(100); // stray network events of the freed client would land here
        QCOMPARE(s.server.commands.filter(QStringLiteral("cddb read")).size(), 0);
    }

    // The proxy password from the keyring is sent to the proxy and never shown in the log.
    void proxyPasswordNotLogged_data()
    {
        QTest::addColumn<QString>("proxyWants");
        QTest::addColumn<bool>("ok");
        // Accepted when the keyring's secret is what the proxy wants; refused when the proxy wants
        // something else.
        QTest::newRow("accepted") << Secret << true;
        QTest::newRow("refused") << "other-password" << false;
    }
    void proxyPasswordNotLogged()
    {
        QFETCH(QString, proxyWants);
        QFETCH(bool, ok);
        // Supplies the proxy password. The settings written by `useProxy` do not hold one.
        FakeKeyring keyring(Secret);
        Scan s(1);
        useProxy(s, proxyWants);
        s.open(QStringLiteral("exact"));
        MatchHand hand([](TMatchForm *m) { m->cmdOk->click(); });
        QVERIFY(s.lookup());
        QCOMPARE(s.w->Cddb->state(), ok ? CddbClient::State::EntryRead : CddbClient::State::Failed);
        // Credentials reach the proxy in both rows; only their acceptance differs.
        QVERIFY(!s.server.proxyAuthorizations.isEmpty());
        if (ok)
            QCOMPARE(s.w->Bands->currentText(), QStringLiteral("Кино"));
        else
            QVERIFY(s.log().contains(s.w->Cddb->text(QStringLiteral("CddbProxyAuth"))));
        QVERIFY(!s.log().contains(Secret));
        // The percent-encoded form is checked too, since `Secret` holds characters that URL
        // encoding changes.
        QVERIFY(!s.log().contains(QString::fromLatin1(QUrl::toPercentEncoding(Secret))));
    }

    // While the keyring answers, the event loop runs: a second click is refused and a window
    // closed meanwhile starts no look-up.
    void lookupWhileKeyringAnswers_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("second click") << false;
        QTest::newRow("window closed") << true;
    }
    void lookupWhileKeyringAnswers()
    {
        QFETCH(bool, close);
        FakeKeyring keyring(Secret);
        Scan s(1);
        useProxy(s, Secret);
        // The silent server keeps the look-up busy once it has started.
        TfrmScan *w = s.open(QStringLiteral("slow"));
        int reads = 0;
        // Runs while the keyring is being read. `reads` limits the action to the first read, so a
        // second click cannot keep firing.
        keyring.whileReading = [&] {
            if (++reads > 1)
                return;
            if (close)
                w->cmdClose->click();
            else
                w->cmdCDDB->click();
        };
        w->Cddb->setTimeouts(Wait, Wait);
        w->cmdCDDB->click();
        // Exactly one keyring read: neither the click nor the close made inside it started
        // another.
        QCOMPARE(reads, 1);
        if (close) {
            // Closing during the keyring read leaves the client idle, having never gone on to the
            // server.
            QVERIFY(!w->Cddb->isBusy());
            QCOMPARE(w->Cddb->state(), CddbClient::State::Idle);
        } else {
            // The second click was refused as busy, and the first look-up still reached the server
            // with one query.
            QVERIFY(s.log().contains(w->Cddb->text(QStringLiteral("CddbBusy"))));
            QVERIFY(w->Cddb->isBusy());
            QVERIFY(QTest::qWaitFor([&] { return s.queries() == 1; }, Wait));
        }
    }

    // As the disc editor runs it: modal, a band typed, a title typed into the grid, saved,
    // then closed by the window's close box.
    void runByTheEditor()
    {
        Scan s(1);
        // One track of 03:00, no look-up in this test.
        s.drives.tocs[Drive] = tocOf(QStringLiteral("several"));
        // Queues OK as the answer to the save's question.
        s.c.ui.pushButton(platform::BtnOk);
        bool ran = false;
        // Fires once `exec` below has started its event loop, when the scan window is the active
        // modal widget.
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<TfrmScan *>(QApplication::activeModalWidget());
            if (!w)
                return;
            ran = true;
            w->Bands->setFocus();
            w->Bands->lineEdit()->selectAll();
            typeText(w->Bands->lineEdit(), QString::fromUtf8("Аквариум"));
            w->grdTracks->setCurrentCell(0, 1);
            w->grdTracks->editItem(w->grdTracks->item(0, 1));
            // The grid's cell editor is a `QLineEdit` inside its viewport; if none is found, the
            // title is left unedited.
            if (auto *editor = w->grdTracks->viewport()->findChild<QLineEdit *>()) {
                editor->selectAll();
                typeText(editor, QString::fromUtf8("Город золотой"));
            }
            w->cmdOk->click();
            // Closed by the close box after OK, so `exec` returns Rejected even though the save
            // ran.
            w->close();
        });
        TfrmScan scan(G().CDForm);
        QCOMPARE(scan.exec(), int(QDialog::Rejected));
        QVERIFY(ran);
        // The save's question and its result message.
        QCOMPARE(s.c.ui.messages().size(), 2);
        // "Город золотой" is Аквариум's song 5 already: found again, not added.
        QCOMPARE(s.c.rows("select SongID, Number, \"Time\" from Cr_CD where DiscID = 4"), QStringList{"5/1/03:00"});
        // The disc ID from the scan is stored; the name stays the seeded one, since no look-up
        // changed it.
        QCOMPARE(s.c.rows("select CDDBSN, Name from CD where DiscID = 4"), QStringList{"0200b401/Пустой"});
    }

    // A save after a look-up stores band, style, album, disc fields and tracks, and the disc
    // editor shows them; a second save replaces the tracks.
    void saveAfterLookup()
    {
        Scan s(0);
        s.open(QStringLiteral("exact"));
        MatchHand hand([](TMatchForm *m) { m->cmdOk->click(); });
        QVERIFY(s.lookup());
        // Counted after the look-up but before the save, so the differences below come from the
        // save alone.
        const int bands = s.c.count(QStringLiteral("Bands"));
        const int songs = s.c.count(QStringLiteral("Songs"));
        s.c.ui.pushButton(platform::BtnOk);
        s.w->cmdOk->click();
        QCOMPARE(s.c.ui.messages(),
                 (QStringList{G().CDDM->Msg(QStringLiteral("CDInfo")), QStringLiteral("Ok.")}));
        // GenreID 1 is the style the look-up chose by key. DiscNum "abc" is not shown by the scan
        // window, so it is the stored value left as it was.
        QCOMPARE(s.c.rows("select Name, CDDBSN, \"Time\", \"Year\", GenreID, DiscNum from CD where DiscID = 4"),
                 QStringList{"Звезда по имени Солнце/940aac0d/45:32/1989/1/abc"});
        QCOMPARE(s.c.count(QStringLiteral("Bands")), bands); // Кино, chosen by its key
        // Thirteen titles, and one is found again, so twelve songs are added.
        QCOMPARE(s.c.count(QStringLiteral("Songs")), songs + 12); // "Группа крови" is Кино's already
        QCOMPARE(s.c.rows("select Number, SongID, Side, \"Time\" from Cr_CD where DiscID = 4 order by Number").mid(0, 2),
                 (QStringList{"1/1/1/03:21", "2/7/1/03:12"}));
        // Exactly one new album, linked to band 1.
        QCOMPARE(s.c.rows("select a.Album from Albums a join Cr_ABands l on l.AlbumID = a.AlbumID where l.BandID = 1 "
                          "and a.AlbumID > 4"),
                 QStringList{"Звезда по имени Солнце"});
        QCOMPARE(s.c.orphans(), 0);
        // The editor's disc row, style list and track list.
        TCDDM *dm = G().CDDM;
        // After the save the editor has left edit mode and shows the stored row and its thirteen
        // tracks.
        QCOMPARE(dm->tblDisc->State(), dsBrowse);
        QCOMPARE(dm->tblDisc->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Звезда по имени Солнце"));
        QCOMPARE(dm->tblDisc->FieldValue(QStringLiteral("CDDBSN")).toString(), QStringLiteral("940aac0d"));
        QCOMPARE(dm->tblDisc->FieldValue(QStringLiteral("Time")).toString(), QStringLiteral("45:32"));
        QCOMPARE(dm->qContents->RecordCount(), 13);
        QCOMPARE(dm->qContents->FieldValue(QStringLiteral("Song")).toString(), QStringLiteral("Группа крови"));

        // A second save with the same fields must find every song and album again. Row contents,
        // song count and album count all stay the same.
        const QStringList before = s.c.rows("select * from Cr_CD where DiscID = 4 order by Number");
        s.c.ui.pushButton(platform::BtnOk);
        s.w->cmdOk->click();
        QCOMPARE(s.c.rows("select * from Cr_CD where DiscID = 4 order by Number"), before);
        QCOMPARE(s.c.count(QStringLiteral("Songs")), songs + 12);
        QCOMPARE(s.c.count(QStringLiteral("Albums where AlbumID > 4")), 1);
        QCOMPARE(dm->qContents->RecordCount(), 13);
    }

    // Typed changes the disc editor has not posted yet are kept; the fields the scan window
    // shows are stored over them, and the editor shows the result.
    void saveKeepsEditorChanges_data()
    {
        QTest::addColumn<bool>("lookup");
        QTest::addColumn<QString>("name");
        QTest::newRow("without a look-up") << false << "Typed «name»";
        QTest::newRow("after a look-up") << true << "Звезда по имени Солнце";
    }
    void saveKeepsEditorChanges()
    {
        QFETCH(bool, lookup);
        QFETCH(QString, name);
        Scan s(1);
        TCDDM *dm = G().CDDM;
        // Unposted edits in the editor: a disc number the scan window does not show, a name, and
        // style 2.
        dm->tblDisc->Edit();
        dm->tblDisc->FieldByName(QStringLiteral("DiscNum"))->SetValue(QStringLiteral("X-1"));
        dm->tblDisc->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Typed «name»"));
        dm->tblDisc->FieldByName(QStringLiteral("GenreID"))->SetValue(2);
        TfrmScan *w = s.open(QStringLiteral("exact"));
        // The scan window starts from the editor's unposted values. Style 2 shows as Jazz.
        QCOMPARE(s.fields(), QStringLiteral("|Typed «name»||Jazz|"));
        MatchHand hand([](TMatchForm *m) { m->cmdOk->click(); });
        if (lookup)
            QVERIFY(s.lookup());
        s.c.ui.pushButton(platform::BtnOk);
        w->cmdOk->click();
        QCOMPARE(s.c.rows("select DiscNum, Name, CDDBSN, \"Time\", GenreID from CD where DiscID = 4"),
                 QStringList{QStringLiteral("X-1/%1/940aac0d/45:32/%2").arg(name, lookup ? "1" : "2")});
        QCOMPARE(dm->tblDisc->State(), dsBrowse);
        QCOMPARE(dm->tblDisc->FieldValue(QStringLiteral("DiscNum")).toString(), QStringLiteral("X-1"));
        QCOMPARE(dm->tblDisc->FieldValue(QStringLiteral("Name")).toString(), name);
        QCOMPARE(s.c.count(QStringLiteral("Cr_CD where DiscID = 4")), 13);
        // Without a look-up, the placeholder titles are stored as songs.
        if (!lookup)
            QCOMPARE(s.c.rows("select s.Song from Cr_CD t join Songs s on s.SongID = t.SongID where t.DiscID = 4 "
                              "and t.Number = 13"),
                     QStringList{"Track 13"});
    }

    // From the disc editor's button, with a name typed there and not yet posted: after the save
    // the editor shows the stored fields and its track count; closing it posts what it shows.
    void fromTheDiscEditor_data()
    {
        QTest::addColumn<bool>("lookup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("genre");
        QTest::newRow("without a look-up") << false << "Typed 'name' 100%_" << "";
        QTest::newRow("after a look-up") << true << "Звезда по имени Солнце" << "Рок";
    }
    void fromTheDiscEditor()
    {
        QFETCH(bool, lookup);
        QFETCH(QString, name);
        QFETCH(QString, genre);
        Scan s(1);
        s.drives.tocs[Drive] = tocOf(QStringLiteral("exact"));
        TEdCDForm f(G().CDForm);
        f.show();
        // Typed with real key clicks into the editor's name and disc-number boxes, left unposted.
        f.bName->setFocus();
        f.bName->selectAll();
        QTest::keyClicks(f.bName, QStringLiteral("Typed 'name' 100%_"));
        f.DBEdit1->selectAll();
        QTest::keyClicks(f.DBEdit1, QStringLiteral("N-7"));
        MatchHand hand([](TMatchForm *m) { m->cmdOk->click(); });
        bool ran = false;
        // Runs inside the modal scan window that `cmdScanCD` opens. `ran` becomes true only if
        // that window shows the unposted name and, with a look-up, the look-up ended in time.
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<TfrmScan *>(QApplication::activeModalWidget());
            if (!w)
                return;
            ran = w->Disc->text() == QLatin1String("Typed 'name' 100%_");
            if (lookup) {
                w->cmdCDDB->click();
                if (!QTest::qWaitFor([w] { return !w->Cddb->isBusy(); }, Wait))
                    ran = false;
            }
            s.c.ui.pushButton(platform::BtnOk);
            w->cmdOk->click();
            w->cmdClose->click();
        });
        f.cmdScanCD->click();
        QVERIFY(ran);
        QCOMPARE(f.bName->text(), name);
        QCOMPARE(f.DBEdit1->text(), QStringLiteral("N-7"));
        QCOMPARE(f.bCDDB->text(), QStringLiteral("940aac0d"));
        QCOMPARE(f.bTime->text(), QStringLiteral("45:32"));
        // Disc 4 has no style, so without a look-up the list stays empty. After one it shows the
        // entry's style.
        QCOMPARE(f.DBLookupComboBox1->currentText(), genre);
        // The count of tracks the save stored.
        QCOMPARE(f.lblCntTracks->text(), QStringLiteral("13"));
        QCOMPARE(f.windowTitle(), name); // the caption shows the name the save stored
        // Closing posts the editor's row. The stored row must hold the typed disc number and the
        // name the save left.
        f.close();
        QCOMPARE(s.c.rows("select DiscNum, Name, CDDBSN, \"Time\" from CD where DiscID = 4"),
                 QStringList{QStringLiteral("N-7/%1/940aac0d/45:32").arg(name)});
    }

    // Anything but OK to the question stores nothing.
    void saveDeclined()
    {
        Scan s(1);
        s.open(QStringLiteral("exact"));
        const QStringList before = s.c.rows("select * from CD where DiscID = 4");
        // Any answer but OK refuses. The one message is the question itself.
        s.c.ui.pushButton(platform::BtnCancel);
        s.w->cmdOk->click();
        QCOMPARE(s.c.ui.messages().size(), 1);
        QCOMPARE(s.c.rows("select * from CD where DiscID = 4"), before);
        QCOMPARE(s.c.count(QStringLiteral("Cr_CD where DiscID = 4")), 0);
    }

    // A text the catalogue cannot keep whole is not cut: Save names every such box with its
    // width, stores nothing and leaves the texts for correction; shortened, they are stored whole.
    void saveRefusesLongTexts_data()
    {
        QTest::addColumn<QString>("box");     // what is typed into
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");    // of the refusal
        QTest::addColumn<QString>("stored");  // SQL reading the text back after a fitting one
        QTest::addColumn<QString>("fitting");
        // Sixty letters, the widest album that fits; one more letter makes it 61.
        const QString album = QString(60, QChar(u'А'));
        // Each row gives the box to type into, a text one past its width, the refusal line
        // expected, a query to read the stored value back and a text that fits exactly.
        QTest::newRow("disc title") << "Disc" << QString(101, QChar(u'Д')) << "Disc title: 101 characters, at most 100"
                                    << "select Name from CD where DiscID = 4" << QString(100, QChar(u'Д'));
        QTest::newRow("album") << "Album" << album + "Б" << "Album: 61 characters, at most 60"
                               << "select Album from Albums where AlbumID > 4" << album;
        // The CDDB ID box holds 10 characters; the 14-character paste is refused.
        QTest::newRow("CDDB ID pasted") << "eCDDB" << "940aac0d-extra" << "CDDB ID: 14 characters, at most 10"
                                        << "select CDDBSN from CD where DiscID = 4" << "940aac0d";
        QTest::newRow("playing time") << "eTime" << "145:32" << "Playing time: 6 characters, at most 5"
                                      << "select \"Time\" from CD where DiscID = 4" << "45:32";
        QTest::newRow("track title") << "track" << QString(151, QChar(u'П')) << "Track 1, Title: 151 characters, at most 150"
                                     << "select Song from Songs s join Cr_CD c on c.SongID = s.SongID where c.DiscID = 4 "
                                        "and c.Number = 1"
                                     << QString(150, QChar(u'П'));
        // The year is refused for not being a year rather than for its width.
        QTest::newRow("year") << "dYear" << "19735x" << "Year: \"19735x\" is not a year"
                              << "select \"Year\" from CD where DiscID = 4" << "1989";
    }
    void saveRefusesLongTexts()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(QString, stored);
        QFETCH(QString, fitting);
        Scan s(0);
        s.open(QStringLiteral("exact"));
        MatchHand hand([](TMatchForm *m) { m->cmdOk->click(); });
        // The look-up fills the fields first, so the save has a whole disc to store once the text
        // fits.
        QVERIFY(s.lookup());
        const QStringList before = s.c.rows("select * from CD where DiscID = 4");
        // Track titles are set on the grid item directly. Other boxes are found by object name and
        // typed into.
        auto put = [&](const QString &text) {
            if (box == "track") {
                s.w->grdTracks->item(0, 1)->setText(text);
                return;
            }
            auto *edit = s.w->findChild<QLineEdit *>(box);
            QVERIFY(edit);
            edit->setFocus();
            edit->selectAll();
            typeText(edit, text); // the box takes every character typed
            QCOMPARE(edit->text(), text);
        };
        put(typed);
        s.c.ui.requests.clear();
        s.w->cmdOk->click();
        QCOMPARE(s.c.ui.messages().size(), 1);
        // The message's last line names the box, the length and the width. No rows change and no
        // tracks are written.
        QVERIFY2(s.c.ui.messages().first().endsWith(QLatin1Char('\n') + line), qPrintable(s.c.ui.messages().first()));
        QCOMPARE(s.c.rows("select * from CD where DiscID = 4"), before);
        QCOMPARE(s.c.count(QStringLiteral("Cr_CD where DiscID = 4")), 0);
        // The fitting text is typed over the refused one. Saving with OK must store it
        // unshortened.
        put(fitting);
        s.c.ui.requests.clear();
        s.c.ui.pushButton(platform::BtnOk);
        s.w->cmdOk->click();
        QCOMPARE(s.c.ui.messages(), (QStringList{G().CDDM->Msg(QStringLiteral("CDInfo")), QStringLiteral("Ok.")}));
        QCOMPARE(s.c.value(stored).toString(), fitting);
    }

    // With english.lng nothing Cyrillic shows but data.
    void englishTexts()
    {
        Scan s;
        TfrmScan *w = s.open(QStringLiteral("exact"));
        // Every caption the window shows: title, tab, match window, labels, buttons and column
        // headers.
        QStringList texts{w->windowTitle(), w->PageControl1->tabText(0), w->Match->windowTitle()};
        for (QLabel *l : w->findChildren<QLabel *>())
            texts << l->text();
        for (QPushButton *b : w->findChildren<QPushButton *>())
            texts << b->text();
        for (int c = 0; c < w->grdTracks->columnCount(); ++c)
            if (QTableWidgetItem *h = w->grdTracks->horizontalHeaderItem(c))
                texts << h->text();
        QCOMPARE(w->windowTitle(), QStringLiteral("Disc scan"));
        QCOMPARE(w->Match->cmdNone->text(), QStringLiteral("None of them fits"));
        for (const QString &t : texts) {
            // `indexOf` returns the first index of an equal text, and the window title is at 0. So
            // only the window title must be non-empty; empty labels further on pass.
            QVERIFY2(!t.isEmpty() || texts.indexOf(t) > 0, "caption");
            QVERIFY2(!hasCyrillic(t), qPrintable(t));
        }
    }
};

// Generates `main`, which creates the application and runs every private slot of `TestCdScan` in
// turn.
QTEST_MAIN(TestCdScan)
#include "test_cd_scan.moc"
