// cddb_lookup cddbp|http HOST PORT CGIPATH LEADOUT OFFSET...: looks the disc up, takes the first
// match and prints the entry. Protocol lines go to stderr with -v.
#include "bench/cddb/TocArgs.h"
#include "platform/cddb/CddbClient.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // -v is recognised only as the very first argument and is removed before the positional ones
    // are read.
    const bool verbose = !args.isEmpty() && args.first() == QLatin1String("-v");
    if (verbose)
        args.removeFirst();
    QTextStream out(stdout), err(stderr);
    platform::CdToc toc;
    const QString proto = args.value(0).toLower();
    // At least six arguments: protocol, host, port, CGI path, lead-out and one offset; the table
    // of contents is read from index 4 onwards, and the protocol is compared lower-cased.
    if (args.size() < 6 || (proto != QLatin1String("cddbp") && proto != QLatin1String("http"))
        || !tocFromArgs(args.mid(4), toc)) {
        err << "usage: cddb_lookup [-v] cddbp|http HOST PORT CGIPATH LEADOUT OFFSET...\n";
        return 2;
    }
    platform::CddbServer server;
    server.protocol = proto == QLatin1String("http") ? platform::CddbServer::Http : platform::CddbServer::Cddbp;
    server.host = args[1];
    server.port = args[2];
    server.cgiPath = args[3];

    platform::CddbClient client;
    client.setServer(server);
    // The traffic signal is always connected but printed only with -v, with > before sent lines
    // and < before received ones.
    QObject::connect(&client, &platform::CddbClient::dataExchange, [&](const QString &line, bool sent) {
        if (verbose) {
            err << (sent ? "> " : "< ") << line << '\n';
            err.flush();
        }
    });
    // Any offered list of matches is answered with the first one, so the look-up goes on without
    // asking.
    QObject::connect(&client, &platform::CddbClient::matchesOffered, &client,
                     [&](const QList<platform::CddbMatch> &) { client.chooseMatch(0); });
    // Stays 1 unless finished reports success; the handler sets it before leaving the event loop.
    int rc = 1;
    QObject::connect(&client, &platform::CddbClient::finished, [&](bool ok) {
        if (ok) {
            const platform::XmcdEntry &e = client.entry();
            out << "ARTIST=" << e.artist << '\n' << "TITLE=" << e.title << '\n'
                << "YEAR=" << e.year << '\n' << "GENRE=" << e.genre << '\n';
            for (int i = 0; i < e.trackTitles.size(); ++i)
                out << "TRACK" << (i + 1) << '=' << e.trackTitles[i] << '\n';
            rc = 0;
        } else {
            err << client.lastStatus() << '\n';
        }
        app.quit();
    });
    // A false return means the look-up never started, so the event loop is skipped and the status
    // is printed at once.
    if (!client.lookup(toc)) {
        err << client.lastStatus() << '\n';
        return 1;
    }
    // Blocks until the finished handler calls quit.
    app.exec();
    return rc;
}
