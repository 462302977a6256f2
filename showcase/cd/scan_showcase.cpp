// Opens the scan window over a catalogue of 300 bands, with a drive that holds a 13-track disc
// and the loopback CDDB server offering three entries for it, runs the look-up, and saves a
// picture of the match window and of the scan window afterwards. With "flood" after the folder the
// server floods the look-up with lines that are no matches instead.
#include "showcase/ShowcaseFolder.h"
#include "fixtures/ScanFixture.h"

#include "cd/DataModule.h"
#include "cd/UCD.h"
#include "cd/UMyVar.h"
#include "cd/UScan.h"
#include "platform/cddb/CddbClient.h"
#include "platform/cddb/DiscId.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"

#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace platform::db;

// Takes the output folder from the first argument, "." when none is given. It returns 1 when the
// catalogue cannot be opened and 3 when either look-up is still busy after 20 s. Otherwise it
// returns 0 or 2, set by the first look-up only; the second look-up changes the exit code only
// through a time-out.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    showcase::ShowcaseFolder folder;
    platform::ScriptedUiService ui;
    // The scripted UI service stays installed for the whole run and is unset at the end, before
    // `ui` goes out of scope.
    platform::setUi(&ui);
    const QString alias = QLatin1String(disc::kCdAlias);
    if (!folder.openCatalogue(alias, QStringLiteral("cddb.ini")))
        return 1;
    {
        TSession s;
        s.OpenAlias(alias);
        const QStringList stems{"Кино", "Аквариум", "O'Connor & Sons", "Pink Floyd", "Машина времени", "100% Jazz_Band",
                                "Наутилус", "The Beatles", "ДДТ", "Queen"};
        // The first ten bands take the stems as they are; later ones add the index to a stem, so i
        // = 13 gives stems[3] followed by " 13".
        for (int i = 0; i < 300; ++i)
            s.ExecSQL(QStringLiteral("insert into Bands(Band) values (?)"),
                      {i < stems.size() ? stems[i] : QStringLiteral("%1 %2").arg(stems[i % stems.size()]).arg(i)});
        s.ExecSQL(QStringLiteral("insert into Genres(Name) values ('Рок'), ('Jazz'), ('Folk Rock')"));
        s.ExecSQL(QStringLiteral("insert into STypes(TypeID, Name, Sides) values (1, 'CD', '1')"));
        s.ExecSQL(QStringLiteral("insert into States(ID, Name) values (1, 'Home')"));
        // DiscNum is the text of the id and the title quotes stems[i % 10], so disc 7 is "Disc 7
        // «stems[7]»"; disc 7 is the one made current below.
        for (int i = 1; i <= 300; ++i)
            s.ExecSQL(QStringLiteral("insert into CD(DiscID, InfoID, DiscNum, Name, TypeID, StateID) values (?, 0, ?, ?, 1, 1)"),
                      {i, QString::number(i), QStringLiteral("Disc %1 «%2»").arg(i).arg(stems[i % stems.size()])});
        s.Close();
    }
    // The thirteen start offsets give one track for each of the thirteen titles below, and the id
    // computed from this table keys every server entry.
    const QList<quint32> starts{150, 15239, 29625, 45763, 61420, 75862, 91642, 108918, 123698, 139895, 153589, 169239, 188495};
    const platform::CdToc toc = platform::CdToc::fromFrames(starts, 205050);
    const QString id = platform::cddbDiscIdText(toc);
    CddbTestServer server;
    const QStringList titles{"Группа крови", "Закрой за мной дверь", "Война", "Спокойная ночь", "Мама, мы все тяжело больны",
                             "O'Neil 100%_mix", "Легенда", "Кукушка", "Пачка сигарет", "Апрель", "Печаль", "Нам с тобой (версия для радио, записанная вживую на стадионе в Лужниках, 1990)",
                             "Звезда по имени Солнце"};
    // All three entries carry the same disc id under different categories, so a look-up of this
    // disc can find each of them.
    server.addEntry({"rock", id, "Кино / Звезда по имени Солнце",
                     scantest::entryText(id, "Кино / Звезда по имени Солнце", "1989", "Рок", titles)});
    server.addEntry({"misc", id, "Кино / Группа крови (live)", scantest::entryText(id, "Кино / Группа крови", "1988", "Рок", titles)});
    server.addEntry({"folk", id, "Night Ferry / Harbour Lights", scantest::entryText(id, "Night Ferry / Harbour Lights", "1998", "Folk Rock", titles)});
    // Flooding is switched on only when the second argument is exactly "flood".
    if (argc > 2 && QByteArray(argv[2]) == "flood")
        server.setQueryAnswer(id, CddbTestServer::QueryAnswer::FloodLines);
    scantest::useServer(server, 1);
    scantest::FakeDrives drives;
    // Only /dev/sr0 holds the disc the server knows.
    drives.names = {QStringLiteral("/dev/sr0"), QStringLiteral("/dev/sr1")};
    drives.tocs[QStringLiteral("/dev/sr0")] = toc;
    // A disc the server does not know, in the second drive.
    drives.tocs[QStringLiteral("/dev/sr1")] = platform::CdToc::fromFrames({150, 20000, 41000}, 60000);

    disc::RunForm(7, nullptr);
    disc::TCDDM *dm = disc::G().CDDM;
    // Makes disc 7 the current row of the main query before the scan window is built.
    dm->MainQuery->Locate(QStringLiteral("DiscID"), 7);
    int result = 1;
    {
        // The scan window lives in this block so it is destroyed before DestroyForm tears down its
        // parent.
        disc::TfrmScan scan(disc::G().CDForm);
        scan.move(20, 20);
        scan.show();
        // When the match window appears, it is moved, given a chance to paint and saved, and then
        // closed through its OK button so the look-up can go on.
        scantest::MatchHand hand([&](disc::TMatchForm *m) {
            m->move(80, 120);
            app.processEvents();
            m->grab().save(QDir(out).filePath(QStringLiteral("match.png")));
            m->cmdOk->click();
        });
        scan.cmdCDDB->click();
        if (!QTest::qWaitFor([&] { return !scan.Cddb->isBusy(); }, 20000))
            return 3;
        app.processEvents();
        scan.grab().save(QDir(out).filePath(QStringLiteral("scan.png")));
        // Only the EntryRead state after the first look-up counts as success.
        result = scan.Cddb->state() == platform::CddbClient::State::EntryRead ? 0 : 2;
        // What the user sees when nothing matches.
        scan.drv->setCurrentIndex(1);
        // drvChange is called directly after the index is changed, so the window takes up the
        // second drive before the next look-up.
        scan.drvChange();
        scan.cmdCDDB->click();
        if (!QTest::qWaitFor([&] { return !scan.Cddb->isBusy(); }, 20000))
            return 3;
        app.processEvents();
        scan.grab().save(QDir(out).filePath(QStringLiteral("scan_nomatch.png")));
    }
    disc::DestroyForm();
    platform::setUi(nullptr);
    return result;
}
