/*
 * Serves canned CDDB answers from three local TCP servers: a CDDBP line server, an HTTP CGI
 * server, and an HTTP proxy that checks Basic credentials before serving the same CGI. Each
 * accepted socket gets a Session in m_sessions, which is removed again on disconnect. CDDBP
 * sockets feed lines to onCddbpData, and both kinds of HTTP socket feed requests to onHttpData.
 * Every command goes through answer(), which keeps the handshake state in the Session and looks up
 * the entries, query answers and read errors that the test has set. A flood answer hands the
 * socket to startFlood, which keeps writing as fast as the client drains it.
 */
#include "tests/platform/cddb/CddbTestServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

CddbTestServer::CddbTestServer(QObject *parent)
    : QObject(parent), m_cddbp(new QTcpServer(this)), m_http(new QTcpServer(this)), m_proxy(new QTcpServer(this))
{
    auto setUp = [this](QTcpServer *server, bool http, bool proxy) {
        // Port 0 lets the system pick a free port, which the test reads back through cddbpPort(),
        // httpPort() and proxyPort().
        server->listen(QHostAddress::LocalHost, 0);
        connect(server, &QTcpServer::newConnection, this, [this, server, http, proxy] {
            // The loop drains every connection queued since the last signal, because one
            // newConnection signal can stand for several connections.
            while (QTcpSocket *s = server->nextPendingConnection()) {
                Session session;
                session.http = http;
                session.proxy = proxy;
                m_sessions.insert(s, session);
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    m_sessions.remove(s);
                    // The socket is only scheduled for deletion, because this runs inside one of
                    // its own signals.
                    s->deleteLater();
                });
                connect(s, &QTcpSocket::readyRead, this, [this, s, http] {
                    if (http)
                        onHttpData(s);
                    else
                        onCddbpData(s);
                });
                // CDDBP greets first with the banner; HTTP sockets stay quiet until a request
                // arrives.
                if (!http)
                    s->write(banner.toUtf8() + "\r\n");
            }
        });
    };
    setUp(m_cddbp, false, false);
    setUp(m_http, true, false);
    setUp(m_proxy, true, true);
}

CddbTestServer::~CddbTestServer()
{
    for (QTcpSocket *s : m_sessions.keys()) {
        // Signals to this object are cut before abort(), so the disconnected handler cannot remove
        // the entry or schedule deletion of a socket that is deleted right here.
        s->disconnect(this);
        s->abort();
        delete s;
    }
}

quint16 CddbTestServer::cddbpPort() const { return m_cddbp->serverPort(); }
quint16 CddbTestServer::httpPort() const { return m_http->serverPort(); }
quint16 CddbTestServer::proxyPort() const { return m_proxy->serverPort(); }

QByteArray CddbTestServer::answer(const QString &command, Session &session)
{
    const QStringList w = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The verb is the first two words lowercased, so "CDDB Query 940aac0d ..." gives "cddb query".
    // Quit and proto are matched on the first word alone and before the handshake check, so they
    // work without a hello.
    const QString verb = w.value(0).toLower() + QLatin1Char(' ') + w.value(1).toLower();
    if (w.value(0).compare(QLatin1String("quit"), Qt::CaseInsensitive) == 0)
        return "230 cddb.test Closing connection.  Goodbye.\r\n";
    if (w.value(0).compare(QLatin1String("proto"), Qt::CaseInsensitive) == 0) {
        const int level = w.value(1).toInt();
        // A missing or non-numeric level converts to 0 and is refused the same way as 7.
        if (level < 1 || level > 6)
            return "501 Illegal protocol level.\r\n";
        return QStringLiteral("201 OK, CDDB protocol level now: %1\r\n").arg(level).toUtf8();
    }
    if (verb == QLatin1String("cddb hello")) {
        // Exactly six words are needed: cddb, hello, user, host, client name and version; the user
        // and host are echoed back as user@host.
        if (w.size() != 6)
            return "431 Handshake not successful, closing connection.\r\n";
        if (session.shookHands)
            return "402 Already shook hands.\r\n";
        session.shookHands = true;
        return "200 Hello and welcome " + w[2].toUtf8() + "@" + w[3].toUtf8() + " running " + w[4].toUtf8()
            + " " + w[5].toUtf8() + ".\r\n";
    }
    // Every command past this point needs an earlier successful hello on this Session.
    if (!session.shookHands)
        return "409 No handshake.\r\n";
    if (verb == QLatin1String("cddb query")) {
        if (w.size() < 5)
            return "500 Command syntax error.\r\n";
        const QString id = w[2].toLower();
        // Answers and entries are looked up by the lowercased id, and an id with no answer set
        // falls back to Entries.
        const QueryAnswer a = m_answers.value(id, QueryAnswer::Entries);
        // Silent returns nothing, so no bytes are written and the client is left waiting.
        if (a == QueryAnswer::Silent)
            return {};
        if (a == QueryAnswer::Garbage)
            return "Welcome to nowhere\r\n";
        if (a == QueryAnswer::Corrupt)
            return "403 Database entry is corrupt.\r\n";
        if (a == QueryAnswer::FloodLines || a == QueryAnswer::FloodBlank) {
            // Only the list header goes out here; the caller then streams the flood unit, so the
            // terminating dot line never comes.
            session.flood = a == QueryAnswer::FloodLines ? "word\r\n" : "\r\n";
            return "211 Found inexact matches, list follows (until terminating `.')\r\n";
        }
        if (a == QueryAnswer::FloodHeader) {
            session.flood = "a";
            // Both forms start an unterminated line: over HTTP an open header field, over CDDBP a
            // status line. Each is then filled with endless "a" bytes.
            return session.http ? "HTTP/1.0 200 OK\r\nX-Filler: " : "211 ";
        }
        // These marker words are not protocol text; onHttpData turns them into 302 redirects.
        if (a == QueryAnswer::Redirect)
            return "Redirect";
        if (a == QueryAnswer::RedirectLoop)
            return "RedirectLoop";
        const QList<Entry> entries = m_entries.value(id);
        if (entries.isEmpty())
            return "202 No match found.\r\n";
        // A single entry gets the plain 200 line only under Entries; ExactList still sends a
        // one-item 210 list.
        if (entries.size() == 1 && a == QueryAnswer::Entries) {
            const Entry &e = entries.first();
            return ("200 " + e.category + QLatin1Char(' ') + e.discId + QLatin1Char(' ') + e.title + "\r\n").toUtf8();
        }
        QByteArray out = a == QueryAnswer::ExactList
            ? "210 Found exact matches, list follows (until terminating `.')\r\n"
            : "211 Found inexact matches, list follows (until terminating `.')\r\n";
        for (const Entry &e : entries)
            out += (e.category + QLatin1Char(' ') + e.discId + QLatin1Char(' ') + e.title + "\r\n").toUtf8();
        // The list ends with a line that holds only a dot.
        return out + ".\r\n";
    }
    if (verb == QLatin1String("cddb read")) {
        // Exactly four words are needed: cddb read <category> <id>. The category match below is
        // case-sensitive, while the id is lowercased.
        if (w.size() != 4)
            return "500 Command syntax error.\r\n";
        const QString id = w[3].toLower();
        // A read error takes precedence over any stored entry for the id.
        if (m_readErrors.contains(id))
            return "402 Server error.\r\n";
        for (const Entry &e : m_entries.value(id))
            if (e.category == w[2]) {
                QByteArray text = e.text;
                // Line ends are first reduced to LF and then widened to CRLF, so mixed input such
                // as "a\r\nb\n" becomes "a\r\nb\r\n" without doubling the CR.
                text.replace("\r\n", "\n");
                text.replace("\n", "\r\n");
                // A final CRLF keeps the terminating dot on a line of its own.
                if (!text.endsWith("\r\n"))
                    text += "\r\n";
                return "210 " + e.category.toUtf8() + " " + e.discId.toUtf8()
                    + " CD database entry follows (until terminating `.')\r\n" + text + ".\r\n";
            }
        return "401 Specified CDDB entry not found.\r\n";
    }
    return "500 Unrecognized command.\r\n";
}

void CddbTestServer::onCddbpData(QTcpSocket *s)
{
    // operator[] returns the Session that was made at connect time.
    Session &session = m_sessions[s];
    const QByteArray data = s->readAll();
    allReceived += data;
    session.buffer += data;
    qsizetype nl;
    // Only complete lines are handled, and a CR before the LF is dropped. A trailing partial line
    // stays in the buffer until more data arrives.
    while ((nl = session.buffer.indexOf('\n')) >= 0) {
        QByteArray line = session.buffer.left(nl);
        session.buffer.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QString command = QString::fromUtf8(line);
        commands.append(command);
        const QByteArray reply = answer(command, session);
        if (!reply.isEmpty())
            s->write(reply);
        // Once a flood starts, any further buffered lines are left unanswered.
        if (!session.flood.isEmpty()) {
            startFlood(s, session.flood);
            return;
        }
        // After quit the reply is sent and the connection closed; any lines behind it are dropped.
        if (command.compare(QLatin1String("quit"), Qt::CaseInsensitive) == 0) {
            s->disconnectFromHost();
            return;
        }
    }
}

void CddbTestServer::onHttpData(QTcpSocket *s)
{
    Session &session = m_sessions[s];
    const QByteArray data = s->readAll();
    allReceived += data;
    session.buffer += data;
    const qsizetype end = session.buffer.indexOf("\r\n\r\n");
    // Nothing happens until the blank line that ends the header; the clear below discards any
    // request body or later bytes.
    if (end < 0)
        return;
    const QList<QByteArray> head = session.buffer.left(end).split('\n');
    session.buffer.clear();
    const QList<QByteArray> requestLine = head.value(0).trimmed().split(' ');
    const QString target = QString::fromLatin1(requestLine.value(1));
    httpTargets.append(target);
    // Each complete answer is HTTP/1.0 with a Content-Length and Connection: close, and the socket
    // closes after the write.
    auto respond = [s](const QByteArray &status, const QByteArray &headers, const QByteArray &body) {
        s->write("HTTP/1.0 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
                 + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    };
    // The header name is matched case-insensitively, and every attempt is recorded, wrong ones
    // included. With proxyUser "u" and proxyPassword "p", the wanted value is "Basic dTpw".
    if (session.proxy) {
        QByteArray auth;
        for (const QByteArray &h : head)
            if (h.toLower().startsWith("proxy-authorization:"))
                auth = h.mid(h.indexOf(':') + 1).trimmed();
        proxyAuthorizations.append(QString::fromLatin1(auth));
        const QByteArray wanted = "Basic " + (proxyUser + QLatin1Char(':') + proxyPassword).toUtf8().toBase64();
        if (auth != wanted) {
            respond("407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"cddb\"\r\n", {});
            return;
        }
    }
    // A proxy receives an absolute URL as its target, while the direct server receives only a
    // path, which needs a dummy scheme and host to parse.
    const QUrl url = session.proxy ? QUrl(target) : QUrl(QStringLiteral("http://x") + target);
    if (requestLine.value(0) != "GET" || url.path() != cgiPath) {
        respond("404 Not Found", {}, "not here\r\n");
        return;
    }
    // The CGI's form encoding: "+" is a blank, then percent escapes.
    auto field = [&](const QString &name) {
        for (const QString &pair : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (pair.left(eq) == name) {
                QByteArray v = pair.mid(eq + 1).toLatin1();
                // Plus signs become blanks before percent decoding, so "cddb+query" reads "cddb
                // query" while an encoded %2B stays a plus.
                v.replace('+', ' ');
                return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
            }
        }
        return QString();
    };
    const QString cmd = field(QStringLiteral("cmd"));
    const QString hello = field(QStringLiteral("hello"));
    httpHellos.append(hello);
    httpProtos.append(field(QStringLiteral("proto")));
    commands.append(cmd);
    // HTTP carries no session, so each request replays its hello on a fresh Session before its
    // command, and the hello reply is thrown away. A missing hello leaves just "cddb hello ",
    // which fails the six-word check, so the command then gets 409.
    Session cgi;
    cgi.http = true;
    answer(QStringLiteral("cddb hello ") + hello, cgi);
    const QByteArray body = answer(cmd, cgi);
    if (body.isEmpty())
        return; // the slow server: the request stays open without an answer
    if (body == "Redirect") {
        // The redirect drops the query string and points at the proxy port, which will demand
        // credentials.
        respond("302 Found", "Location: http://127.0.0.1:" + QByteArray::number(proxyPort()) + cgiPath.toUtf8() + "\r\n", {});
        return;
    }
    if (body == "RedirectLoop") {
        // The redirect uses the same port and the same target, so following it repeats this
        // request.
        respond("302 Found", "Location: http://127.0.0.1:" + QByteArray::number(httpPort()) + target.toUtf8() + "\r\n", {});
        return;
    }
    if (!cgi.flood.isEmpty()) {
        // A flood reply has no Content-Length; the 200 header is added unless FloodHeader already
        // began one.
        s->write(body.startsWith("HTTP/") ? body
                                          : "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + body);
        startFlood(s, cgi.flood);
        return;
    }
    respond("200 OK", "Content-Type: text/plain; charset=UTF-8\r\n", body);
}

void CddbTestServer::startFlood(QTcpSocket *s, const QByteArray &unit)
{
    // Only as fast as the client takes it, so that the test's own memory stays small.
    const QByteArray chunk = unit.repeated(64 * 1024 / unit.size());
    // The chunk holds the unit repeated to just under 64 KiB; for example, 10922 copies of the
    // six-byte "word\r\n" make 65532 bytes. Writing stops while 256 KiB or more wait unsent, when
    // the socket leaves the connected state, or once floodedBytes, shared by all floods of this
    // server, reaches FloodLimit.
    auto more = [this, s, chunk] {
        while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024
               && floodedBytes < FloodLimit) {
            s->write(chunk);
            floodedBytes += chunk.size();
        }
    };
    // Each bytesWritten signal refills the queue, and the direct call sends the first chunks.
    connect(s, &QTcpSocket::bytesWritten, this, more);
    more();
}
