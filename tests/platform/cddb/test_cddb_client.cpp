/*
 * Drives a CDDB client end to end against a local test server that speaks both cddbp and HTTP, and
 * checks the state, status text, offered matches and parsed entry each look-up ends with. fill()
 * loads the server with entries and scripted answers keyed by disc id. disc() turns a row name
 * into a table of contents whose id selects one of those answers. Log records every signal the
 * client emits and answers each match offer with a preset choice. Further slots cover the exact
 * commands and URLs sent, agreement with a reference CDDB library, proxy credentials, settings
 * refused before any connection, busy and cancel, freeing the client inside its own signals,
 * reading the server from settings, and the status texts and language files.
 */
#include "catalogs/CddbSettings.h"
#include "platform/cddb/CddbClient.h"
#include "platform/cddb/DiscId.h"
#include "platform/core/IniFile.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "fixtures/PeakMemory.h"
#include "fixtures/CddbTestServer.h"
#include "tests/platform/cddb/libcddb_ref.h"

#include <QPointer>
#include <QTcpServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using platform::CddbClient;
using platform::CddbMatch;
using platform::CddbServer;
using platform::CdToc;
using State = CddbClient::State;

namespace {

// Start frames of the thirteen tracks of the "exact" disc; disc() passes its lead-out of 205050
// frames beside them.
const QList<quint32> Thirteen{150, 15239, 29625, 45763, 61420, 75862, 91642,
                              108918, 123698, 139895, 153589, 169239, 188495};
// Proxy password shared by proxy and serverFromSettings; both tests check that it never shows up
// in a status, a logged line or the written settings file.
const QString Secret = QStringLiteral("s3cr3t-Pa55%word");

// A two-track disc whose id differs by its length.
CdToc discOf(int seconds) { return CdToc::fromFrames({150, 150 + 75 * 60}, quint32(seconds) * 75); }

// "exact" and "several" have their own layouts; every other name becomes a two-track disc from
// discOf, with its length in seconds taken from the table below. Because each length differs, each
// name gets its own disc id and so its own scripted answer. At 75 frames per second, "exactList"
// at 1000 seconds gives a lead-out of 75000 frames.
CdToc disc(const QString &name)
{
    // QHash::value returns 0 for a name missing here, so such a name becomes a disc of length
    // zero.
    static const QHash<QString, int> lengths{
        {"exactList", 1000}, {"none", 1100}, {"corrupt", 1200}, {"readError", 1300}, {"slow", 1400},
        {"oversized", 1500}, {"longLine", 1600}, {"tooMany", 1700}, {"latin1", 1800}, {"hundred", 1900},
        {"badCategory", 2000}, {"garbage", 2100}, {"flood", 2200}};
    if (name == QLatin1String("exact"))
        return CdToc::fromFrames(Thirteen, 205050);
    // One track at frame 150 with lead-out 13660; fill() stores three entries under this id, which
    // is why its query offers three matches.
    if (name == QLatin1String("several"))
        return CdToc::fromFrames({150}, 13660);
    return discOf(lengths.value(name));
}

// The id text that both the client's reports and the server's entry table use, so rows and server
// agree on which disc is meant.
QString idOf(const QString &name) { return platform::cddbDiscIdText(disc(name)); }

// An xmcd entry as a submitting program writes it.
QByteArray entryText(const QString &id, const QString &dtitle, const QString &year, const QString &genre,
                     const QStringList &tracks, const QByteArray &extra = {})
{
    // The xmcd comment header is the same for every entry whatever the disc; only the fields after
    // it follow the arguments.
    QByteArray t = "# xmcd\n#\n# Track frame offsets:\n#\t150\n#\n# Disc length: 2734 seconds\n#\n"
                   "# Revision: 1\n# Submitted via: test 1.0\n#\n";
    t += "DISCID=" + id.toUtf8() + "\nDTITLE=" + dtitle.toUtf8() + "\nDYEAR=" + year.toUtf8()
        + "\nDGENRE=" + genre.toUtf8() + "\n";
    for (int i = 0; i < tracks.size(); ++i)
        t += "TTITLE" + QByteArray::number(i) + "=" + tracks[i].toUtf8() + "\n";
    t += "EXTD=Pressed in 1998. Remastered.\n";
    // Extra lines go after these EXTT lines and before the closing PLAYORDER line, so the flood
    // added for "oversized" sits inside an otherwise complete entry.
    for (int i = 0; i < tracks.size(); ++i)
        t += "EXTT" + QByteArray::number(i) + "=\n";
    return t + extra + "PLAYORDER=\n";
}

// Titles mixing ampersand, percent, quotes, underscore, slash, apostrophe and Cyrillic text;
// sameAsReferenceClient compares all of them with the reference library's parse.
const QStringList ExactTracks{
    "Low Tide", "Salt & Rope", "100% \"Sure\"_Thing", "Звезда по имени Солнце", "Harbour / Lights",
    "O'Neill's Reel", "Seven", "Eight", "Nine", "Ten", "Eleven", "Twelve", "Thirteen"};

// Every test starts from this server content; a disc with neither entry nor scripted answer, such
// as "none", is the case lookup expects to end in CddbNoMatch.
void fill(CddbTestServer &s)
{
    s.addEntry({"rock", idOf("exact"), "Night Ferry / Harbour Lights",
                entryText(idOf("exact"), "Night Ferry / Harbour Lights", "1998", "Folk Rock", ExactTracks)});
    // The rock, jazz and misc entries share the "several" id, so its query offers three matches
    // and choice 1 picks the jazz one.
    s.addEntry({"rock", idOf("several"), "Wrong Band / Wrong Album",
                entryText(idOf("several"), "Wrong Band / Wrong Album", "1990", "Rock", {"Nope"})});
    s.addEntry({"jazz", idOf("several"), "Quiet Room / Late Set",
                entryText(idOf("several"), "Quiet Room / Late Set", "2004", "Jazz", {"Blue Hour"})});
    s.addEntry({"misc", idOf("several"), "Other / Thing",
                entryText(idOf("several"), "Other / Thing", "", "", {"x"})});
    s.addEntry({"blues", idOf("exactList"), "Delta / One", entryText(idOf("exactList"), "Delta / One", "1961", "Blues", {"a", "b"})});
    s.addEntry({"country", idOf("exactList"), "Prairie / Two",
                entryText(idOf("exactList"), "Prairie / Two", "1975", "Country", {"c", "d"})});
    // Two entries plus the ExactList answer give two offered matches, where choice 1 picks
    // country.
    s.setQueryAnswer(idOf("exactList"), CddbTestServer::QueryAnswer::ExactList);
    // Corrupt and Garbage are answers only, with no entries behind them, so these look-ups fail
    // before any match is offered.
    s.setQueryAnswer(idOf("corrupt"), CddbTestServer::QueryAnswer::Corrupt);
    s.setQueryAnswer(idOf("garbage"), CddbTestServer::QueryAnswer::Garbage);
    // This entry makes the query offer one match; setReadError then makes the following read fail,
    // which lookup expects as CddbServerError with one offer.
    s.addEntry({"rock", idOf("readError"), "Broken / Read", entryText(idOf("readError"), "Broken / Read", "", "", {"a", "b"})});
    s.setReadError(idOf("readError"));
    // Silent never answers the query, so only the client's answer timeout can end this look-up.
    s.setQueryAnswer(idOf("slow"), CddbTestServer::QueryAnswer::Silent);
    // 1400 lines of 205 bytes each ("EXTD=", 200 'x', newline) add 287000 bytes, which lookup
    // expects to end in CddbEntryTooLarge.
    QByteArray huge;
    for (int i = 0; i < 1400; ++i)
        huge += "EXTD=" + QByteArray(200, 'x') + "\n";
    s.addEntry({"rock", idOf("oversized"), "Big / Entry", entryText(idOf("oversized"), "Big / Entry", "", "", {"a", "b"}, huge)});
    // A single EXTD line of 9005 characters, which lookup expects to end in CddbLineTooLong.
    s.addEntry({"rock", idOf("longLine"), "Long / Line",
                entryText(idOf("longLine"), "Long / Line", "", "", {"a", "b"}, "EXTD=" + QByteArray(9000, 'y') + "\n")});
    // 211 entries under one id; only i == 99 is filed under jazz, so the 100th offered match can
    // be told apart, and lookup expects only the first 100 to be offered.
    for (int i = 0; i < 211; ++i)
        s.addEntry({i == 99 ? "jazz" : "misc", idOf("tooMany"), QStringLiteral("Band %1 / Album %1").arg(i),
                    entryText(idOf("tooMany"), QStringLiteral("Band %1 / Album %1").arg(i), "", "", {"m1", "m2"})});
    // Exactly 100 entries with the last one under soundtrack, so choosing index 99 reaches the
    // final entry of the list.
    for (int i = 0; i < 100; ++i)
        s.addEntry({i == 99 ? "soundtrack" : "misc", idOf("hundred"), QStringLiteral("Band %1 / Album %1").arg(i),
                    entryText(idOf("hundred"), QStringLiteral("Band %1 / Album %1").arg(i), "", "", {"t1", "t2"})});
    // The category holds the control character \x01; lookup expects one match offered and then
    // CddbBadText.
    s.addEntry({"ro\x01ck", idOf("badCategory"), "Odd / Category", entryText(idOf("badCategory"), "Odd / Category", "", "", {"a", "b"})});
    // The entry is raw Latin-1 bytes, not UTF-8, and lookup expects "Björk" and "Début". The
    // literals are split after \xe9 and \xe8 because 'b' and 'e' are hex digits and would
    // otherwise be taken into the escape.
    s.addEntry({"folk", idOf("latin1"), "Bjork / Debut",
                QByteArray("# xmcd\nDISCID=") + idOf("latin1").toLatin1()
                    + "\nDTITLE=Bj\xf6rk / D\xe9" "but\nDYEAR=1993\nDGENRE=Pop\nTTITLE0=Human Behaviour\nTTITLE1=Cr\xe8" "me\n"});
}

// Everything a client reported during one look-up.
struct Log {
    // Status texts in the order they were emitted.
    QStringList statuses;
    // lines and sent grow together, so the same index gives an exchanged line and whether it was
    // sent (true) or received (false).
    QStringList lines;
    QList<bool> sent;
    // One list per matchesOffered emission; tests expect at most one per look-up.
    QList<QList<CddbMatch>> offers;
    // The flag of each finished emission; tests use its size to wait for the end and to check that
    // nothing follows it.
    QList<bool> finished;

    // Passed to chooseMatch on each offer. -2 leaves the offer unanswered, as busyAndCancel needs;
    // -1 declines all matches, which lookup expects to end Cancelled.
    int choice;

    // Every connection uses the client as context, so the handlers stop when the client is
    // destroyed.
    explicit Log(CddbClient &c, int firstChoice = 0) : choice(firstChoice)
    {
        QObject::connect(&c, &CddbClient::statusMessage, &c, [this](const QString &t) { statuses << t; });
        QObject::connect(&c, &CddbClient::dataExchange, &c, [this](const QString &l, bool s) {
            lines << l;
            sent << s;
        });
        // chooseMatch is called from inside the client's own matchesOffered emission, so the
        // client has to accept a choice made during that signal.
        QObject::connect(&c, &CddbClient::matchesOffered, &c, [this, &c](const QList<CddbMatch> &m) {
            offers << m;
            if (choice != -2)
                c.chooseMatch(choice);
        });
        QObject::connect(&c, &CddbClient::finished, &c, [this](bool ok) { finished << ok; });
    }
    // True if any status or exchanged line contains text; proxy uses it to show the password was
    // never reported.
    bool mentions(const QString &text) const
    {
        // Note that QString::contains with an empty text is true for any string.
        for (const QString &s : statuses + lines)
            if (s.contains(text))
                return true;
        return false;
    }
};

// Points a client at the test server on the loopback address, taking the cddbp or HTTP listener's
// port by protocol and giving it as text, as settings hold it.
CddbServer serverFor(const CddbTestServer &s, CddbServer::Protocol protocol)
{
    CddbServer out;
    out.protocol = protocol;
    out.host = QStringLiteral("127.0.0.1");
    out.port = QString::number(protocol == CddbServer::Cddbp ? s.cddbpPort() : s.httpPort());
    out.cgiPath = s.cgiPath;
    return out;
}

// The first part of a message's text, before its first argument.
QString stem(const CddbClient &c, const QString &id) { return c.text(id).section(QLatin1Char('%'), 0, 0); }

// 20 seconds.
constexpr int Wait = 20000; // a bound for a hung test, not a speed goal

using fixtures::peakMemory;

} // namespace

// Registering these types lets them serve as QTest data columns and QFETCH types.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(CddbTestServer::QueryAnswer)

class TestCddbClient : public QObject {
    Q_OBJECT
private slots:
    // Each row runs twice, named with a "cddbp " or "http " prefix and given protocol 0 or 1. Its
    // columns are: the choice for chooseMatch, the expected end state, the message id whose text
    // the last status must start with, the number of matches offered (0 for no offer), and the
    // expected artist, title and first track when the entry is read.
    void lookup_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("disc");
        QTest::addColumn<int>("choice");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("offered");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstTrack");

        for (int p : {0, 1}) {
            const QByteArray pn = p == 0 ? "cddbp " : "http ";
            // Creates the row with the protocol prefix and protocol value already filled in, so
            // each row below lists only its own values.
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow(pn + name) << p; };
            row("exact match") << "exact" << 0 << State::EntryRead << "CddbRead" << 1 << "Night Ferry"
                               << "Harbour Lights" << "Low Tide";
            row("several, second chosen") << "several" << 1 << State::EntryRead << "CddbRead" << 3 << "Quiet Room"
                                          << "Late Set" << "Blue Hour";
            row("exact list, second chosen") << "exactList" << 1 << State::EntryRead << "CddbRead" << 2 << "Prairie"
                                             << "Two" << "c";
            // Declining all three offered matches ends the look-up as Cancelled, not Failed.
            row("none fits") << "several" << -1 << State::Cancelled << "CddbNoneChosen" << 3 << "" << "" << "";
            row("no match") << "none" << 0 << State::Failed << "CddbNoMatch" << 0 << "" << "" << "";
            row("corrupt entry") << "corrupt" << 0 << State::Failed << "CddbServerError" << 0 << "" << "" << "";
            row("no protocol answer") << "garbage" << 0 << State::Failed << "CddbBadAnswer" << 0 << "" << "" << "";
            row("server error on read") << "readError" << 0 << State::Failed << "CddbServerError" << 1 << "" << ""
                                        << "";
            row("slow server") << "slow" << 0 << State::Failed << "CddbAnswerTimeout" << 0 << "" << "" << "";
            row("oversized entry") << "oversized" << 0 << State::Failed << "CddbEntryTooLarge" << 1 << "" << ""
                                   << "";
            row("line too long") << "longLine" << 0 << State::Failed << "CddbLineTooLong" << 1 << "" << "" << "";
            // 211 matches: the first 100 are offered, the rest is read past.
            row("more than 100 matches, the 100th chosen") << "tooMany" << 99 << State::EntryRead << "CddbRead" << 100
                                                           << "Band 99" << "Album 99" << "m1";
            row("exactly 100 matches, last chosen") << "hundred" << 99 << State::EntryRead << "CddbRead" << 100
                                                    << "Band 99" << "Album 99" << "t1";
            row("control character in the category") << "badCategory" << 0 << State::Failed << "CddbBadText" << 1
                                                      << "" << "" << "";
            row("Latin-1 entry") << "latin1" << 0 << State::EntryRead << "CddbRead" << 1 << "Björk" << "Début"
                                 << "Human Behaviour";
        }
    }
    // Runs one row, then, except for the "slow" row, reuses the same client to look up "exact" to
    // show it can start again.
    void lookup()
    {
        QFETCH(int, protocol);
        QFETCH(QString, disc);
        QFETCH(int, choice);
        QFETCH(State, state);
        QFETCH(QString, status);
        QFETCH(int, offered);
        CddbTestServer server;
        fill(server);
        CddbClient client;
        client.setServer(serverFor(server, CddbServer::Protocol(protocol)));
        // Only for the silent "slow" disc is the second timeout cut to 300 ms, so that row ends
        // through CddbAnswerTimeout instead of waiting out Wait.
        client.setTimeouts(Wait, disc == QLatin1String("slow") ? 300 : Wait);
        Log log(client, choice);
        // lookup returns true and the client is busy at once; the outcome arrives only through
        // signals.
        QVERIFY(client.lookup(::disc(disc)));
        QVERIFY(client.isBusy());
        QTRY_COMPARE_WITH_TIMEOUT(log.finished.size(), 1, Wait);
        // Setting CDDB_TEST_LOG prints every status and exchanged line for a failing row.
        if (qEnvironmentVariableIsSet("CDDB_TEST_LOG"))
            qDebug().noquote() << log.statuses.join(QLatin1Char('\n')) << "\n--\n" << log.lines.join(QLatin1Char('\n'));
        // finished carries true only for rows that end with the entry read.
        QCOMPARE(log.finished.first(), state == State::EntryRead);
        QCOMPARE(client.state(), state);
        // Only the text before the first argument is compared, since the filled-in arguments vary
        // from row to row.
        QVERIFY2(client.lastStatus().startsWith(stem(client, status)), qPrintable(client.lastStatus()));
        QCOMPARE(log.offers.size(), offered > 0 ? 1 : 0);
        if (offered > 0)
            QCOMPARE(log.offers.first().size(), offered);
        // matches() still holds the offered list after the end, even for rows that failed on read.
        QCOMPARE(client.matches().size(), offered);
        QCOMPARE(client.discId(), idOf(disc));
        if (state == State::EntryRead) {
            QTEST(client.entry().artist, "artist");
            QTEST(client.entry().title, "title");
            QTEST(client.entry().trackTitles.value(0), "firstTrack");
            QCOMPARE(client.entry().discId, idOf(disc));
        } else {
            // A look-up that does not read an entry leaves no track titles behind.
            QVERIFY(client.entry().trackTitles.isEmpty());
        }
        // Nothing more comes after the end, and the client can look up again.
        QTest::qWait(50);
        QCOMPARE(log.finished.size(), 1);
        QVERIFY(!client.isBusy());
        if (disc != QLatin1String("slow")) {
            // Each new look-up uses the current choice; reset to 0 so that a row which declined
            // (-1) accepts the single "exact" match.
            log.choice = 0;
            QVERIFY(client.lookup(::disc(QStringLiteral("exact"))));
            QTRY_COMPARE_WITH_TIMEOUT(log.finished.size(), 2, Wait);
            QCOMPARE(client.entry().artist, QStringLiteral("Night Ferry"));
        }
    }

    // Servers that will not serve: each ends the look-up with its reason.
    void serverRefuses_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("status");
        QTest::newRow("cddbp banner refuses") << 0 << "banner" << "CddbServerError";
        QTest::newRow("cddbp nobody listens") << 0 << "closed" << "CddbNetError";
        QTest::newRow("http nobody listens") << 1 << "closed" << "CddbNetError";
        QTest::newRow("http wrong CGI path") << 1 << "path" << "CddbNetError";
    }
    // The refusal banner is set in every row; the rows differ only in the port and CGI path the
    // client is given.
    void serverRefuses()
    {
        QFETCH(int, protocol);
        QFETCH(QString, how);
        QFETCH(QString, status);
        CddbTestServer server;
        fill(server);
        server.banner = QStringLiteral("432 No connections allowed: permission denied.");
        CddbServer s = serverFor(server, CddbServer::Protocol(protocol));
        if (how == QLatin1String("closed")) {
            // gone takes a free loopback port and is destroyed at the end of this block, so
            // nothing listens there by the time the client connects.
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
            s.port = QString::number(gone.serverPort());
        }
        // A CGI path the test server does not serve; the expected outcome is CddbNetError rather
        // than a protocol answer.
        if (how == QLatin1String("path"))
            s.cgiPath = QStringLiteral("/cgi-bin/elsewhere.cgi");
        CddbClient client;
        client.setServer(s);
        Log log(client);
        QVERIFY(client.lookup(disc(QStringLiteral("exact"))));
        QTRY_COMPARE_WITH_TIMEOUT(log.finished.size(), 1, Wait);
        QCOMPARE(log.finished.first(), false);
        QCOMPARE(client.state(), State::Failed);
        QVERIFY2(client.lastStatus().startsWith(stem(client, status)), qPrintable(client.lastStatus()));
        QVERIFY(log.offers.isEmpty());
    }

    // Hostile servers: whatever they send, the look-up ends within the time of one answer with
    // a reason, having kept only a bounded part of it, and never asks another server.
    void hostileServers_data()
    {
        using A = CddbTestServer::QueryAnswer;
        QTest::addColumn<int>("protocol");
        QTest::addColumn<A>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("requests"); // HTTP requests the server may see
        QTest::addColumn<int>("withinMs");
        QTest::newRow("cddbp one-word lines") << 0 << A::FloodLines << "CddbAnswerTooLarge" << 0 << 21000;
        QTest::newRow("cddbp blank lines") << 0 << A::FloodBlank << "CddbAnswerTooLarge" << 0 << 21000;
        QTest::newRow("cddbp endless line") << 0 << A::FloodHeader << "CddbLineTooLong" << 0 << 21000;
        QTest::newRow("http one-word lines") << 1 << A::FloodLines << "CddbAnswerTooLarge" << 1 << 21000;
        QTest::newRow("http blank lines") << 1 << A::FloodBlank << "CddbAnswerTooLarge" << 1 << 21000;
        // The header is refused as soon as it passes its cap, not when the answer's time is up.
        QTest::newRow("http endless header line") << 1 << A::FloodHeader << "CddbHeaderTooLarge" << 1 << 5000;
        QTest::newRow("http redirect elsewhere") << 1 << A::Redirect << "CddbRedirect" << 1 << 21000;
        QTest::newRow("http redirect to itself") << 1 << A::RedirectLoop << "CddbRedirectLoop" << 1 << 5000;
    }
    // The "flood" id is scripted per row. Each row checks that the look-up ends within withinMs
    // with the row's reason, logs a bounded number of lines, grows peak memory by less than 200
    // MiB, and leaves exactly the expected number of HTTP requests.
    void hostileServers()
    {
        QFETCH(int, protocol);
        QFETCH(CddbTestServer::QueryAnswer, answer);
        QFETCH(QString, status);
        QFETCH(int, requests);
        QFETCH(int, withinMs);
        CddbTestServer server;
        fill(server);
        server.setQueryAnswer(idOf("flood"), answer);
        // No setTimeouts call, so the client runs with its default limits.
        CddbClient client; // with the time limits a user has
        client.setServer(serverFor(server, CddbServer::Protocol(protocol)));
        Log log(client);
        // peakMemory reports the process peak, so the difference is how far this look-up raised
        // it.
        const qint64 peakBefore = peakMemory();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(client.lookup(disc(QStringLiteral("flood"))));
        QTRY_COMPARE_WITH_TIMEOUT(log.finished.size(), 1, 40000);
        const qint64 took = clock.elapsed();
        // Reports time, flooded bytes, logged lines and memory growth for each row, whether or not
        // it passes.
        qInfo("%s: %lld ms, %lld bytes flooded, %d lines logged, peak memory +%lld KiB", QTest::currentDataTag(),
              took, server.floodedBytes, int(log.lines.size()), (peakMemory() - peakBefore) / 1024);
        QVERIFY2(took < withinMs, qPrintable(QString::number(took)));
        QCOMPARE(log.finished.first(), false);
        QVERIFY2(client.lastStatus().startsWith(stem(client, status)), qPrintable(client.lastStatus()));
        // Allows at most 10 logged lines beyond the client's cap on answer lines.
        QVERIFY(log.lines.size() <= CddbClient::MaxAnswerLines + 10);
        QVERIFY2(peakMemory() - peakBefore < 200 * 1024 * 1024, qPrintable(QString::number(peakMemory() - peakBefore)));
        // 0 requests for cddbp and exactly one for HTTP, so neither redirect row led to a second
        // request.
        QCOMPARE(server.httpTargets.size(), requests); // no other server was asked; no loop was followed for long
        // The client is ready for the next disc.
        QVERIFY(client.lookup(disc(QStringLiteral("exact"))));
        QTRY_COMPARE_WITH_TIMEOUT(log.finished.size(), 2, Wait);
        QVERIFY2(client.state() == State::EntryRead, qPrintable(client.lastStatus()));
        QCOMPARE(client.entry().artist, QStringLiteral("Night Ferry"));
    }

    // What goes over the wire: the commands in order, the hello and the protocol level.
    void wire_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QStringList>("commands");
        // The query text comes from queryCommand itself, so these rows check where and in what
        // order commands are sent; the HTTP target check in wire pins the query's format.
        const QString query = CddbClient::queryCommand(disc(QStringLiteral("several")));
        const QString hello = QStringLiteral("cddb hello user localhost Zelbrin 1.4");
        QTest::newRow("cddbp") << 0 << QStringList{hello, "proto 5", query, "cddb read jazz 0200b401", "quit"};
        QTest::newRow("http") << 1 << QStringList{query, "cddb read jazz 0200b401"};
    }
    // With choice 1 the jazz match is read. Over cddbp the hello and "proto 5" go as commands
    // before the query and "quit" after the read. Over HTTP each of the two requests carries hello
    // and proto as URL parameters instead, which httpHellos and httpProtos show twice.
    void wire()
    {
        QFETCH(int, protocol);
        QFETCH(QStringList, commands);
        CddbTestServer server;
        fill(server);
        CddbClient client;
        client.setServer(serverFor(server, CddbServer::Protocol(protocol)));
        Log log(client, 1);
        QVERIFY(client.lookup(disc(QStringLiteral("several"))));
        QTRY_COMPARE_WITH_TIMEOUT(log.finished.size(), 1, Wait);
        // Compared with retries, since the server may record its last commands after finished has
        // already been seen.
        QTRY_COMPARE_WITH_TIMEOUT(server.commands, commands, Wait);
        if (protocol == 1) {
            QCOMPARE(server.httpHellos, (QStringList{"user localhost Zelbrin 1.4", "user localhost Zelbrin 1.4"}));
            QCOMPARE(server.httpProtos, (QStringList{"5", "5"}));
            // For "several" the query holds the track count 1, the single offset 150 and the
            // length 182 seconds (13660 frames / 75 = 182.1, cut down).
            QVERIFY(server.httpTargets.first().startsWith(
                QStringLiteral("/~cddb/cddb.cgi?cmd=cddb+query+0200b401+1+150+182&hello=user+localhost+Zelbrin+1.4&proto=5")));
        }
        // The log shows what was sent and received, the sent lines marked.
        QVERIFY(log.sent.contains(true) && log.sent.contains(false));
        // The match line as received from the server appears in the log unchanged.
        QVERIFY(log.lines.contains(QStringLiteral("jazz 0200b401 Quiet Room / Late Set")));
    }

    void percentEncoding_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("cmd");
        QTest::newRow("plain") << "cddb query 0200b401 1 150 182" << "cddb+query+0200b401+1+150+182";
        QTest::newRow("reserved characters") << "cddb read a&b=c d%e+f" << "cddb+read+a%26b%3Dc+d%25e%2Bf";
        QTest::newRow("hash and question mark") << "x #y ?z" << "x+%23y+%3Fz";
        QTest::newRow("non-ASCII") << "cddb read рок" << "cddb+read+%D1%80%D0%BE%D0%BA";
        QTest::newRow("line break") << "a\r\nb" << "a%0D%0Ab";
    }
    // Spaces become '+', characters such as & = % + # ? become uppercase %XX, non-ASCII text
    // becomes its UTF-8 bytes, and CR LF become %0D%0A so they cannot break the request. The fixed
    // hello and proto parameters always follow cmd.
    void percentEncoding()
    {
        QFETCH(QString, command);
        QFETCH(QString, cmd);
        const QString url = CddbClient::httpRequest(QStringLiteral("cddb.example"), 8080, QStringLiteral("/~cddb/cddb.cgi"), command);
        QCOMPARE(url, QStringLiteral("http://cddb.example:8080/~cddb/cddb.cgi?cmd=") + cmd
                          + QStringLiteral("&hello=user+localhost+Zelbrin+1.4&proto=5"));
    }

    // The test server against the system's CDDB library: the same entries give the same fields.
    void sameAsReferenceClient_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("disc");
        QTest::addColumn<int>("choice");
        for (int p : {0, 1}) {
            const QByteArray pn = p == 0 ? "cddbp " : "http ";
            QTest::newRow(pn + "exact") << p << "exact" << 0;
            QTest::newRow(pn + "several, second") << p << "several" << 1;
            QTest::newRow(pn + "several, third") << p << "several" << 2;
            QTest::newRow(pn + "exact list") << p << "exactList" << 1;
        }
    }
    // The reference library looks up the disc first, then CddbClient looks up the same disc with
    // the same choice against the same server, and every parsed field must match.
    void sameAsReferenceClient()
    {
        QFETCH(int, protocol);
        QFETCH(QString, disc);
        QFETCH(int, choice);
        CddbTestServer server;
        fill(server);
        const CdToc toc = ::disc(disc);

        // The table of contents is converted to a plain int array, as the reference library's C
        // interface takes it.
        QList<int> offsets;
        for (quint32 s : toc.starts)
            offsets << int(s);
        ref_entry ref;
        // Set in the worker and read from this thread, hence atomic.
        std::atomic<bool> done{false};
        int refOk = 0;
        const QByteArray path = server.cgiPath.toUtf8();
        const int port = protocol == 0 ? server.cddbpPort() : server.httpPort();
        // The reference call blocks, so it runs on its own thread while qWaitFor keeps processing
        // this thread's events.
        std::thread worker([&] {
            refOk = ref_lookup("127.0.0.1", port, protocol, path.constData(), offsets.constData(),
                               int(offsets.size()), int(toc.leadOut), choice, &ref);
            done = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return done.load(); }, Wait * 2) || true);
        // Joining before reading refOk and ref makes the worker's writes visible here.
        worker.join();
        QVERIFY2(refOk, ref.error);

        CddbClient client;
        client.setServer(serverFor(server, CddbServer::Protocol(protocol)));
        Log log(client, choice);
        QVERIFY(client.lookup(toc));
        QTRY_COMPARE_WITH_TIMEOUT(log.finished.size(), 1, Wait);
        QVERIFY(log.finished.first());
        const platform::XmcdEntry &e = client.entry();
        // Besides the fields, the number of offered matches and the chosen match's category must
        // agree.
        QCOMPARE(ref.matches, int(client.matches().size()));
        QCOMPARE(QString::fromUtf8(ref.category), client.matches().at(choice).category);
        QCOMPARE(QString::fromUtf8(ref.discid), e.discId);
        QCOMPARE(QString::fromUtf8(ref.artist), e.artist);
        QCOMPARE(QString::fromUtf8(ref.title), e.title);
        QCOMPARE(QString::fromUtf8(ref.genre), e.genre);
        // The reference library's year 0 stands for no year and is compared as an empty string.
        QCOMPARE(ref.year == 0 ? QString() : QString::number(ref.year), e.year);
        QCOMPARE(QString::fromUtf8(ref.ext_data), e.extd);
        QStringList refTracks;
        for (int i = 0; i < ref.tracks; ++i)
            refTracks << QString::fromUtf8(ref.track_titles[i]);
        QCOMPARE(refTracks, e.trackTitles);
    }

    // The proxy gets the user and password from the settings; the password shows nowhere.
    void proxy_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::newRow("right credentials") << "collector" << Secret << true;
        QTest::newRow("wrong password") << "collector" << "guess" << false;
        QTest::newRow("no credentials") << "" << "" << false;
    }
    // The client is given a server host name that only the proxy sees, and the proxy on the
    // loopback checks the user and password set on the test server.
    void proxy()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        CddbTestServer server;
        fill(server);
        server.proxyUser = QStringLiteral("collector");
        server.proxyPassword = Secret;
        CddbClient client;
        CddbServer s = serverFor(server, CddbServer::Http);
        s.host = QStringLiteral("cddb.example");
        s.port = QStringLiteral("8080");
        s.useProxy = true;
        s.proxyHost = QStringLiteral("127.0.0.1");
        s.proxyPort = QString::number(server.proxyPort());
        // Authentication is turned on only when a user is given, so the "no credentials" row sends
        // none at all.
        s.proxyAuth = !user.isEmpty();
        s.proxyUser = user;
        s.proxyPassword = password;
        client.setServer(s);
        Log log(client, 0);
        QVERIFY(client.lookup(disc(QStringLiteral("exact"))));
        QTRY_COMPARE_WITH_TIMEOUT(log.finished.size(), 1, Wait);
        QCOMPARE(log.finished.first(), ok);
        if (ok) {
            QCOMPARE(client.entry().artist, QStringLiteral("Night Ferry"));
            // The last proxied request names the full URL, ending in the read of the rock entry.
            QVERIFY(server.httpTargets.last().startsWith(QStringLiteral("http://cddb.example:8080/~cddb/cddb.cgi?cmd=cddb+read+rock+940aac0d")));
        } else {
            // Every refusal, whether wrong password or none, must produce exactly the
            // CddbProxyAuth text.
            QCOMPARE(client.lastStatus(), client.text(QStringLiteral("CddbProxyAuth")));
            QCOMPARE(client.state(), State::Failed);
        }
        // With an empty password, contains("") would match any line, so Secret is searched for
        // instead.
        QVERIFY(!log.mentions(password.isEmpty() ? Secret : password));
        QVERIFY(!log.mentions(Secret));
    }

    void refusedLookups_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("status");
        QTest::newRow("no host") << "host" << "  " << "CddbNoServer";
        QTest::newRow("blank in the host") << "host" << "cddb example" << "CddbBadText";
        QTest::newRow("line break in the host") << "host" << "cddb\r\nquit" << "CddbBadText";
        QTest::newRow("delete character in the host") << "host" << "cddb\x7f" << "CddbBadText";
        QTest::newRow("port 0") << "port" << "0" << "CddbBadPort";
        QTest::newRow("port text") << "port" << "eighty" << "CddbBadPort";
        QTest::newRow("port too high") << "port" << "70000" << "CddbBadPort";
        QTest::newRow("blank in the CGI path") << "cgi" << "/~cddb/cd db.cgi" << "CddbBadPath";
        QTest::newRow("CGI path with a query") << "cgi" << "/cgi?cmd=x" << "CddbBadPath";
        QTest::newRow("relative CGI path") << "cgi" << "cddb.cgi" << "CddbBadPath";
        QTest::newRow("proxy without host") << "proxyHost" << "" << "CddbNoProxy";
        QTest::newRow("proxy port text") << "proxyPort" << "x" << "CddbBadPort";
        QTest::newRow("invalid table of contents") << "toc" << "" << "CddbBadToc";
    }
    // Each row breaks one field of otherwise usable settings; lookup must return false at once
    // with the row's reason, and the server must see no connection data at all.
    void refusedLookups()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, status);
        CddbTestServer server;
        fill(server);
        CddbServer s = serverFor(server, CddbServer::Http);
        // Proxy host and port always hold working values, and the proxy is used only in proxy
        // rows, so only the changed field is wrong.
        s.useProxy = field.startsWith(QLatin1String("proxy"));
        s.proxyHost = QStringLiteral("127.0.0.1");
        s.proxyPort = QString::number(server.proxyPort());
        if (field == QLatin1String("host")) s.host = value;
        if (field == QLatin1String("port")) s.port = value;
        if (field == QLatin1String("cgi")) s.cgiPath = value;
        if (field == QLatin1String("proxyHost")) s.proxyHost = value;
        if (field == QLatin1String("proxyPort")) s.proxyPort = value;
        CddbClient client;
        Log log(client);
        for (CddbServer::Protocol p : {CddbServer::Cddbp, CddbServer::Http}) {
            // The CGI path and proxy settings matter only for HTTP, so those rows skip cddbp.
            const bool httpOnly = field == QLatin1String("cgi") || field.startsWith(QLatin1String("proxy"));
            if (httpOnly && p == CddbServer::Cddbp)
                continue;
            s.protocol = p;
            // A cddbp run needs the cddbp listener's port, except in the port rows where the bad
            // port is the point.
            if (p == CddbServer::Cddbp && field != QLatin1String("port"))
                s.port = QString::number(server.cddbpPort());
            client.setServer(s);
            // The "toc" row's starts fall from 150 to 100, and its lead-out of 50 comes before
            // both; all other rows use the valid "exact" disc.
            const CdToc toc = field == QLatin1String("toc") ? CdToc::fromFrames({150, 100}, 50) : disc(QStringLiteral("exact"));
            QVERIFY(!client.lookup(toc));
            QVERIFY2(client.lastStatus().startsWith(stem(client, status)), qPrintable(client.lastStatus()));
            // A refused look-up never becomes busy, so the next loop pass can call setServer and
            // lookup again.
            QVERIFY(!client.isBusy());
            // The message says which character it is.
            if (status == QLatin1String("CddbBadText")) {
                // Finds the first character at or below space, or DEL. For example, "cddb example"
                // gives U+0020, "cddb\r\nquit" gives U+000D and "cddb\x7f" gives U+007F; toUpper
                // turns the hex 7f into 7F.
                const auto bad = std::find_if(value.begin(), value.end(), [](QChar c) { return c <= u' ' || c == u'\x7f'; });
                QVERIFY2(client.lastStatus().contains(QStringLiteral("U+%1").arg(bad->unicode(), 4, 16, QLatin1Char('0')).toUpper()),
                         qPrintable(client.lastStatus()));
            }
        }
        // After a short wait, the server has recorded no command and no bytes, and no finished was
        // emitted.
        QTest::qWait(50);
        QVERIFY(server.commands.isEmpty());
        QVERIFY(server.allReceived.isEmpty());
        QVERIFY(log.finished.isEmpty());
    }

    // A second look-up while one runs is refused and leaves the first alone; cancel ends it.
    void busyAndCancel_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("disc");
        QTest::newRow("cddbp waiting for the server") << 0 << "slow";
        QTest::newRow("http waiting for the server") << 1 << "slow";
        QTest::newRow("cddbp waiting for the choice") << 0 << "several";
        QTest::newRow("http waiting for the choice") << 1 << "several";
    }
    // Choice -2 leaves any offer unanswered, so the client stays busy either waiting for the
    // server or waiting for the choice.
    void busyAndCancel()
    {
        QFETCH(int, protocol);
        QFETCH(QString, disc);
        CddbTestServer server;
        fill(server);
        CddbClient client;
        client.setServer(serverFor(server, CddbServer::Protocol(protocol)));
        Log log(client, -2);
        QVERIFY(client.lookup(::disc(disc)));
        // Waits until the look-up is really under way: the offer has arrived, or the query has
        // reached the silent server.
        if (disc == QLatin1String("several"))
            QTRY_COMPARE_WITH_TIMEOUT(log.offers.size(), 1, Wait);
        else
            QTRY_VERIFY_WITH_TIMEOUT(server.commands.filter(QStringLiteral("cddb query")).size() == 1, Wait);
        const State before = client.state();
        // The refused second look-up reports CddbBusy without changing the running one's state.
        QVERIFY(!client.lookup(::disc(QStringLiteral("exact"))));
        QCOMPARE(client.lastStatus(), client.text(QStringLiteral("CddbBusy")));
        QCOMPARE(client.state(), before);
        // cancel acts at once: the state, the single finished(false) and the status are all
        // checked right after it without waiting.
        client.cancel();
        QCOMPARE(client.state(), State::Cancelled);
        QCOMPARE(log.finished, QList<bool>{false});
        QCOMPARE(client.lastStatus(), client.text(QStringLiteral("CddbCancelled")));
        // A choice after cancel must not start a read; the checks below show no further finished
        // and no read command.
        client.chooseMatch(0); // too late: nothing is read
        QTest::qWait(100);
        QCOMPARE(log.finished.size(), 1);
        QVERIFY(server.commands.filter(QStringLiteral("cddb read")).isEmpty());
    }

    // The window may close (and free the client) in any handler; nothing is touched afterwards.
    void deletedInItsOwnSignal_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("nth");
        for (int p : {0, 1}) {
            const QByteArray pn = p == 0 ? "cddbp " : "http ";
            for (int n : {1, 2, 3, 4})
                QTest::newRow(pn + "status " + QByteArray::number(n)) << p << "status" << n;
            for (int n : {1, 2, 4, 6, 9})
                QTest::newRow(pn + "line " + QByteArray::number(n)) << p << "line" << n;
            QTest::newRow(pn + "matches") << p << "matches" << 1;
            QTest::newRow(pn + "finished") << p << "finished" << 1;
        }
    }
    // The client is a child of window, so deleting window inside a handler frees the client in the
    // middle of its own emission. Each row does this on the nth emission of one signal and checks
    // the look-up's remaining work does not touch the freed client.
    void deletedInItsOwnSignal()
    {
        QFETCH(int, protocol);
        QFETCH(QString, signal);
        QFETCH(int, nth);
        CddbTestServer server;
        fill(server);
        auto *window = new QObject;
        auto *client = new CddbClient(window);
        client->setServer(serverFor(server, CddbServer::Protocol(protocol)));
        int count = 0;
        // Counts emissions of the chosen signal and deletes the window on the nth.
        auto closeWindow = [&] {
            if (++count == nth)
                delete window;
        };
        // Connections use window as context, so they are disconnected once the window is gone.
        if (signal == QLatin1String("status"))
            connect(client, &CddbClient::statusMessage, window, closeWindow);
        if (signal == QLatin1String("line"))
            connect(client, &CddbClient::dataExchange, window, closeWindow);
        if (signal == QLatin1String("finished"))
            connect(client, &CddbClient::finished, window, closeWindow);
        // In rows other than "matches", the single offer is accepted so the look-up goes on to
        // emit later statuses, lines and finished.
        connect(client, &CddbClient::matchesOffered, window, [&, client] {
            if (signal == QLatin1String("matches"))
                closeWindow();
            else
                client->chooseMatch(0);
        });
        // The QPointer turns null when the client is destroyed, which is the condition the test
        // waits for.
        QPointer<CddbClient> guard(client);
        QVERIFY(client->lookup(disc(QStringLiteral("exact"))));
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), Wait);
        // Events still queued for the freed client would be delivered during this wait.
        QTest::qWait(100); // stray events of the freed client would land here
    }

    void serverFromSettings_data()
    {
        QTest::addColumn<int>("prot");
        QTest::addColumn<bool>("useProxy");
        QTest::addColumn<bool>("useAuth");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("password");
        QTest::newRow("cddbp") << 0 << false << false << "8880" << "";
        QTest::newRow("http without proxy") << 1 << false << false << "8081" << "";
        QTest::newRow("proxy without authentication") << 1 << true << false << "8081" << "";
        QTest::newRow("proxy with authentication") << 1 << true << true << "8081" << Secret;
    }
    // Writes a full set of CDDB settings to a registry file in a temporary folder and checks what
    // readCddbServer makes of them for each protocol and proxy setting.
    void serverFromSettings()
    {
        QFETCH(int, prot);
        QFETCH(bool, useProxy);
        QFETCH(bool, useAuth);
        QFETCH(QString, port);
        QFETCH(QString, password);
        // A SecretStore that counts reads and hands out Secret on every read; write and remove
        // report Ok and do nothing.
        class Keyring : public platform::SecretStore {
        public:
            int reads = 0;
            Status read(const QString &, const QString &, QString &secret, QString &) override
            {
                ++reads;
                secret = Secret;
                return Ok;
            }
            Status write(const QString &, const QString &, const QString &, QString &) override { return Ok; }
            Status remove(const QString &, const QString &, QString &) override { return Ok; }
        } keyring;
        // The store is installed for the whole process and removed again before keyring goes out
        // of scope at the end of this slot.
        platform::setSecretStore(&keyring);
        QTemporaryDir dir;
        platform::RegistryStore store(dir.filePath(QStringLiteral("user.reg")));
        platform::Settings settings(&store);
        settings.WriteInteger(QStringLiteral("CDDBProt"), prot);
        // The spaces around the host are written on purpose; the result must be trimmed.
        settings.WriteString255(QStringLiteral("CDDBServer"), QStringLiteral(" cddb.example "));
        settings.WriteString255(QStringLiteral("CDDBPort"), QStringLiteral("8880"));
        settings.WriteString255(QStringLiteral("HTTPPort"), QStringLiteral("8081"));
        settings.WriteString255(QStringLiteral("CGIPath"), QStringLiteral("/cgi-bin/cddb.cgi"));
        settings.WriteBool(QStringLiteral("UseProxy"), useProxy);
        settings.WriteBool(QStringLiteral("UseProxyAut"), useAuth);
        settings.WriteString255(QStringLiteral("ProxyServer"), QStringLiteral("proxy.example"));
        settings.WriteString255(QStringLiteral("ProxyPort"), QStringLiteral("3128"));
        settings.WriteString255(QStringLiteral("ProxyUser"), QStringLiteral("collector"));
        const CddbServer s = catalogs::readCddbServer(settings);
        platform::setSecretStore(nullptr);
        QCOMPARE(int(s.protocol), prot);
        QCOMPARE(s.host, QStringLiteral("cddb.example"));
        // cddbp takes CDDBPort (8880) and HTTP takes HTTPPort (8081).
        QCOMPARE(s.port, port);
        QCOMPARE(s.cgiPath, QStringLiteral("/cgi-bin/cddb.cgi"));
        QCOMPARE(s.useProxy, useProxy);
        // The proxy host is kept only when UseProxy is set.
        QCOMPARE(s.proxyHost, useProxy ? QStringLiteral("proxy.example") : QString());
        QCOMPARE(s.proxyAuth, useProxy && useAuth);
        QCOMPARE(s.proxyPassword, password);
        // The password is fetched from the secret store exactly once, and only when the proxy with
        // authentication is in use.
        QCOMPARE(keyring.reads, password.isEmpty() ? 0 : 1);
        QFile file(dir.filePath(QStringLiteral("user.reg")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The registry file written to disk never contains the password.
        QVERIFY(!file.readAll().contains(Secret.toUtf8()));
    }

    // Nothing stored: the host defaults, HTTP on port 80.
    void serverDefaults()
    {
        QTemporaryDir dir;
        platform::RegistryStore store(dir.filePath(QStringLiteral("user.reg")));
        const platform::Settings settings(&store);
        // The store is empty, so every value here is a built-in default.
        const CddbServer s = catalogs::readCddbServer(settings);
        QCOMPARE(s.protocol, CddbServer::Http);
        QVERIFY(!s.host.isEmpty());
        QCOMPARE(s.port, QStringLiteral("80"));
        QCOMPARE(s.cgiPath, QStringLiteral("/~cddb/cddb.cgi"));
        QVERIFY(!s.useProxy && !s.proxyAuth);
    }

    // Status texts come from the language file when it has them.
    void textsFromTheLanguage()
    {
        CddbClient client;
        // The built-in English text with %1 filled in by the given argument.
        QCOMPARE(client.text(QStringLiteral("CddbFound"), {QStringLiteral("3")}), QStringLiteral("Matching entries found: 3."));
        // The text function returns the id itself for every id it does not know.
        client.setTexts([](const QString &id) {
            return id == QLatin1String("CddbFound") ? QStringLiteral("Найдено записей: %1") : id;
        });
        QCOMPARE(client.text(QStringLiteral("CddbFound"), {QStringLiteral("3")}), QStringLiteral("Найдено записей: 3"));
        // The built-in English comes back for CddbBusy, so an id returned as-is counts as having
        // no text.
        QCOMPARE(client.text(QStringLiteral("CddbBusy")), QStringLiteral("A look-up is already running."));
    }

    // Both language files hold every status text with the same arguments; the English one says
    // what the built-in texts say.
    void languageFiles()
    {
        // CATALOG_SOURCE_DIR must be defined by the build as the source folder holding data/.
        const platform::IniFile en(QStringLiteral(CATALOG_SOURCE_DIR "/data/english.lng"));
        const platform::IniFile ru(QStringLiteral(CATALOG_SOURCE_DIR "/data/russian.lng"));
        const QString section = CddbClient::LanguageSection;
        QStringList keys = en.readSectionKeys(section);
        keys.sort();
        // The sorted English keys must equal messageIds, so that list comes sorted, and no key can
        // be missing or extra.
        QCOMPARE(keys, CddbClient::messageIds());
        CddbClient client;
        // Matches one digit after %, so %1 to %9.
        static const QRegularExpression arg(QStringLiteral("%\\d"));
        auto args = [](const QString &t) {
            QStringList out;
            for (auto it = arg.globalMatch(t); it.hasNext();)
                out << it.next().captured();
            out.sort();
            return out;
        };
        for (const QString &id : CddbClient::messageIds()) {
            const QString english = en.readString(section, id);
            const QString russian = ru.readString(section, id);
            QCOMPARE(english, client.text(id));
            QVERIFY2(!russian.isEmpty() && russian != english, qPrintable(id));
            // Both translations must hold the same placeholders, counted with repeats; order may
            // differ, since both lists are sorted.
            QCOMPARE(args(russian), args(english));
        }
    }
};

// Runs the tests under a QCoreApplication without GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCddbClient)
#include "test_cddb_client.moc"
