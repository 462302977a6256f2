/*
 * Looks up a disc's table of contents on a CDDB server and reads one chosen entry, speaking either
 * the line protocol over one reused TCP socket or HTTP/1.0 requests to a CGI path, direct or
 * through a proxy. lookup checks the settings and resets the per-lookup state, start connects, and
 * bytes from either transport pass through readSome into onData, which cuts lines for onLine;
 * answerComplete then steps through banner, hello, proto, query and read by the answer it expects.
 * After a query the matches are offered by signal and the caller must call chooseMatch or cancel
 * to go on; success parses the entry and emits finished(true), and every error path ends in fail
 * and finished(false). m_run is raised at each start and end so queued callbacks of an earlier run
 * do nothing, and a QPointer check after each emit lets a receiver delete the client.
 */
#include "platform/cddb/CddbClient.h"
#include "platform/cddb/DiscId.h"

#include <QHash>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace platform {

namespace {

// The built-in English status texts, by the message id the language file uses.
const QHash<QString, QString> &defaultTexts()
{
    // Built once on first use; the %N markers are filled by text(), and messageIds() lists these
    // keys so a translation can be matched against them.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("CddbConnecting"), QStringLiteral("Connecting to %1 port %2...")},
        {QStringLiteral("CddbConnected"), QStringLiteral("Connected to %1.")},
        {QStringLiteral("CddbQuery"), QStringLiteral("Looking up disc %1...")},
        {QStringLiteral("CddbFound"), QStringLiteral("Matching entries found: %1.")},
        {QStringLiteral("CddbNoMatch"), QStringLiteral("No entry of the server matches this disc.")},
        {QStringLiteral("CddbReading"), QStringLiteral("Reading the entry %1 %2...")},
        {QStringLiteral("CddbRead"), QStringLiteral("The entry was read.")},
        {QStringLiteral("CddbNoneChosen"), QStringLiteral("No entry was chosen.")},
        {QStringLiteral("CddbBusy"), QStringLiteral("A look-up is already running.")},
        {QStringLiteral("CddbCancelled"), QStringLiteral("The look-up was cancelled.")},
        {QStringLiteral("CddbConnectTimeout"), QStringLiteral("The server %1 could not be reached within %2 seconds.")},
        {QStringLiteral("CddbAnswerTimeout"), QStringLiteral("The server did not answer within %1 seconds.")},
        {QStringLiteral("CddbServerError"), QStringLiteral("The server answered: %1")},
        {QStringLiteral("CddbBadAnswer"), QStringLiteral("The server's answer cannot be understood: %1")},
        {QStringLiteral("CddbEntryTooLarge"), QStringLiteral("The entry is larger than %1 KiB; the look-up was stopped.")},
        {QStringLiteral("CddbLineTooLong"), QStringLiteral("The server sent a line longer than %1 KiB; the look-up was stopped.")},
        {QStringLiteral("CddbAnswerTooLarge"), QStringLiteral("The server's answer is longer than %1 KiB or %2 lines; the look-up was stopped.")},
        {QStringLiteral("CddbRedirect"), QStringLiteral("The server sent the request on to %1; another server is not asked.")},
        {QStringLiteral("CddbRedirectLoop"), QStringLiteral("The server sends the request on in a loop; the look-up was stopped.")},
        {QStringLiteral("CddbHeaderTooLarge"), QStringLiteral("The server's answer is too large: its header is longer than %1 KiB; the look-up was stopped.")},
        {QStringLiteral("CddbNetError"), QStringLiteral("Network error: %1")},
        {QStringLiteral("CddbClosed"), QStringLiteral("The server closed the connection.")},
        {QStringLiteral("CddbProxyAuth"), QStringLiteral("The proxy refused the user name or password.")},
        {QStringLiteral("CddbNoServer"), QStringLiteral("No CDDB server is set.")},
        {QStringLiteral("CddbNoProxy"), QStringLiteral("No proxy server is set.")},
        {QStringLiteral("CddbBadPort"), QStringLiteral("The port \"%1\" is not a number from 1 to 65535.")},
        {QStringLiteral("CddbBadText"), QStringLiteral("\"%1\" cannot be sent: it holds the character %2 (a blank, a line break or a control character).")},
        {QStringLiteral("CddbBadPath"), QStringLiteral("The CGI path \"%1\" cannot be used: it must start with \"/\" and hold no blank, \"?\" or \"#\".")},
        {QStringLiteral("CddbBadToc"), QStringLiteral("The table of contents of the disc is not valid.")},
    };
    return texts;
}

// Code points up to U+0020 cover the control characters and the blank, 0x7f is DEL, and isSpace
// adds Unicode spaces such as U+00A0, so any of them would split or break a word of a command
// line.
bool unsendable(QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7f || c.isSpace(); }

// A word the line protocol can carry: not empty, no blank, no control character.
bool sendableWord(const QString &w)
{
    // An empty word is refused as well, since joining with blanks would leave nothing in its place
    // on the line.
    return !w.isEmpty() && std::none_of(w.begin(), w.end(), unsendable);
}

// The first character of a word that a command cannot carry, as its code ("U+007F").
QString unsendableCode(const QString &w)
{
    // The returned text shows the character to the user; an all-sendable word gives an empty
    // string.
    const auto c = std::find_if(w.begin(), w.end(), unsendable);
    // For a word holding DEL the result is "U+007F": arg pads the hex code to four digits with
    // zeros and toUpper turns any hex letters upper case.
    return c == w.end() ? QString() : QStringLiteral("U+%1").arg(c->unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

// Blanks around the number are ignored; "0", "65536" and non-numbers such as "80a" return false
// and leave port as it was.
bool parsePort(const QString &text, quint16 &port)
{
    bool ok = false;
    const uint n = text.trimmed().toUInt(&ok);
    if (!ok || n < 1 || n > 65535)
        return false;
    port = quint16(n);
    return true;
}

// Only the six ASCII white-space characters count, unlike QChar::isSpace, so a non-breaking space
// inside a title stays part of its word when a match line is split.
bool asciiSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
}

// "categ discid title..." -> a match; false when the line has no category and id.
bool parseMatch(const QString &line, CddbMatch &m)
{
    const QStringView v(line);
    qsizetype i = 0;
    // skip moves i past a run of blanks when space is true, or past a run of non-blanks otherwise,
    // and returns how many characters it passed.
    auto skip = [&](bool space) {
        const qsizetype from = i;
        while (i < v.size() && asciiSpace(v[i]) == space)
            ++i;
        return i - from;
    };
    // Leading blanks are allowed, so "  rock 8a0b1c2d Artist / Title " gives category "rock", id
    // "8a0b1c2d" and title "Artist / Title".
    skip(true);
    const qsizetype category = i;
    if (skip(false) == 0)
        return false;
    const qsizetype categoryEnd = i;
    // A line with a category and nothing after it, such as "rock", has no id and is refused.
    if (skip(true) == 0)
        return false;
    const qsizetype id = i;
    if (skip(false) == 0)
        return false;
    const qsizetype idEnd = i;
    skip(true);
    m.category = v.mid(category, categoryEnd - category).toString();
    m.discId = v.mid(id, idEnd - id).toString();
    // The title is the rest of the line, trimmed; it may be empty when the line holds only
    // category and id.
    m.title = v.mid(i).trimmed().toString();
    m.line = line;
    return true;
}

// The three digits of a protocol answer's code, followed by a blank or nothing; -1 otherwise.
int answerCode(QStringView line)
{
    // "200 OK" and "200" give 200; "2000", "20x" and " 200" give -1, since the first three
    // characters must be digits and a fourth must be a blank.
    if (line.size() < 3 || (line.size() > 3 && !asciiSpace(line[3])))
        return -1;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        if (line[i] < u'0' || line[i] > u'9')
            return -1;
        code = code * 10 + (line[i].unicode() - u'0');
    }
    return code;
}

// Protocol lines are ASCII by rule, but servers send titles in UTF-8 or Latin-1.
QString lineText(QByteArrayView line) { return decodeXmcd(line); }

} // namespace

CddbClient::CddbClient(QObject *parent) : QObject(parent)
{
    // One timer serves every wait of a run: startTimer restarts it with the text to report, and it
    // is parented to this client.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Every outside signal comes in queued: the handlers may report, and a receiver may delete
    // this client, which must never happen inside the socket's or reply's own signal.
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The timeout arrives through the event loop, so it is checked again here: a finished run,
        // the wait for chooseMatch, or a timer restarted meanwhile (active again) make the late
        // signal do nothing.
        if (isBusy() && m_state != State::MatchesOffered && !m_timer->isActive())
            fail(m_timeoutText);
    }, Qt::QueuedConnection);
}

CddbClient::~CddbClient()
{
    // Raising m_run and leaving the busy states make any code reached during teardown treat this
    // run as over; the socket is disconnected before abort so the signals of aborting reach no
    // handler.
    ++m_run;
    m_state = State::Cancelled;
    closeHttp();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void CddbClient::setTimeouts(int connectMs, int answerMs)
{
    // Zero or negative times become 1 ms, so a timer always runs; texts show them in seconds, e.g.
    // 15000 ms is shown as "15".
    m_connectMs = qMax(1, connectMs);
    m_answerMs = qMax(1, answerMs);
}

void CddbClient::setTexts(const std::function<QString(const QString &)> &message) { m_message = message; }

// A lookup that returns an empty string or the id unchanged counts as no translation; then the
// built-in text is used, and an id unknown there too comes back as the id itself.
QString CddbClient::text(const QString &id, const QStringList &args) const
{
    QString t;
    if (m_message) {
        t = m_message(id);
        if (t == id)
            t.clear();
    }
    if (t.isEmpty())
        t = defaultTexts().value(id, id);
    // In one step, so that a "%1" inside an argument stays as it is.
    switch (args.size()) {
    case 0: return t;
    case 1: return t.arg(args[0]);
    case 2: return t.arg(args[0], args[1]);
    // Arguments past the third are not used.
    default: return t.arg(args[0], args[1], args[2]);
    }
}

QStringList CddbClient::messageIds()
{
    // QHash has no fixed order, so the ids are sorted to give the same list every time.
    QStringList ids = defaultTexts().keys();
    ids.sort();
    return ids;
}

bool CddbClient::isBusy() const
{
    // MatchesOffered counts as busy, so a new lookup is refused while the caller chooses, and
    // cancel still works then.
    switch (m_state) {
    case State::Connecting:
    case State::Handshake:
    case State::Querying:
    case State::MatchesOffered:
    case State::Reading:
        return true;
    default:
        return false;
    }
}

bool CddbClient::status(const QString &text)
{
    // Returns false when a receiver of statusMessage deleted this client; a caller that gets false
    // must not touch any member afterwards.
    QPointer<CddbClient> self(this);
    m_lastStatus = text;
    emit statusMessage(text);
    return !self.isNull();
}

// For two tracks starting at frames 150 and 20000 the command reads "cddb query <id> 2 150 20000
// <seconds>": the id, the track count, each start, then the disc length in seconds.
QString CddbClient::queryCommand(const CdToc &toc)
{
    QStringList words{QStringLiteral("cddb"), QStringLiteral("query"), cddbDiscIdText(toc),
                      QString::number(toc.trackCount())};
    for (quint32 s : toc.starts)
        words.append(QString::number(s));
    words.append(QString::number(cddbDiscSeconds(toc)));
    return words.join(QLatin1Char(' '));
}

namespace {

// Each word is percent-encoded on its own and the words are joined by '+', the form encoding of a
// blank; a '+' inside a word becomes "%2B", so {"a+b", "c"} gives "a%2Bb+c".
QByteArray plusJoined(const QStringList &words)
{
    QByteArray out;
    for (const QString &w : words) {
        if (!out.isEmpty())
            out += '+';
        out += QUrl::toPercentEncoding(w);
    }
    return out;
}

QUrl requestUrl(const QString &host, quint16 port, const QString &cgiPath, const QString &command)
{
    // The command is split on blanks with empty parts dropped, so a run of blanks yields no empty
    // word; the hello words come from the class constants and the protocol level is always 5.
    const QByteArray query = "cmd=" + plusJoined(command.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        + "&hello=" + plusJoined({CddbClient::HelloUser, CddbClient::HelloHost,
                                  CddbClient::ClientName, CddbClient::ClientVersion})
        + "&proto=5";
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // StrictMode makes a host QUrl cannot accept leave the URL invalid, which lookup tests with
    // isValid before anything is sent.
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    url.setPath(cgiPath, QUrl::TolerantMode);
    // The query is already percent-encoded ASCII, so StrictMode takes it as it stands.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

} // namespace

QString CddbClient::httpRequest(const QString &host, quint16 port, const QString &cgiPath,
                                const QString &command)
{
    // Gives the full encoded request URL as text, without needing a connection.
    return requestUrl(host, port, cgiPath, command).toString(QUrl::FullyEncoded);
}

bool CddbClient::lookup(const CdToc &toc)
{
    // The busy check comes first so a running lookup's state is never touched; this and every
    // refusal below report through statusMessage only, emit no finished and leave the state as it
    // was.
    if (isBusy()) {
        status(text(QStringLiteral("CddbBusy")));
        return false;
    }
    auto refuse = [this](const QString &t) {
        status(t);
        return false;
    };
    if (!toc.isValid())
        return refuse(text(QStringLiteral("CddbBadToc")));
    const CddbServer &s = m_server;
    if (s.host.trimmed().isEmpty())
        return refuse(text(QStringLiteral("CddbNoServer")));
    if (!sendableWord(s.host.trimmed()))
        return refuse(text(QStringLiteral("CddbBadText"), {s.host, unsendableCode(s.host.trimmed())}));
    if (!parsePort(s.port, m_port))
        return refuse(text(QStringLiteral("CddbBadPort"), {s.port}));
    if (s.protocol == CddbServer::Http) {
        if (!sendableWord(s.cgiPath) || !s.cgiPath.startsWith(QLatin1Char('/'))
            || s.cgiPath.contains(QLatin1Char('?')) || s.cgiPath.contains(QLatin1Char('#')))
            return refuse(text(QStringLiteral("CddbBadPath"), {s.cgiPath}));
        // A dummy command "x" only lets QUrl judge whether the host and path form a valid request
        // URL, e.g. a host with characters StrictMode refuses.
        if (!requestUrl(s.host.trimmed(), m_port, s.cgiPath, QStringLiteral("x")).isValid())
            return refuse(text(QStringLiteral("CddbBadText"), {s.host, unsendableCode(s.host)}));
        if (s.useProxy) {
            // The proxy port is parsed into a throwaway only to check it; httpSend parses it again
            // when it connects.
            quint16 p = 0;
            if (s.proxyHost.trimmed().isEmpty())
                return refuse(text(QStringLiteral("CddbNoProxy")));
            if (!parsePort(s.proxyPort, p))
                return refuse(text(QStringLiteral("CddbBadPort"), {s.proxyPort}));
        }
    }

    // Callbacks still queued from an earlier lookup compare their captured run with m_run and drop
    // out; the fields below are cleared so nothing of that lookup leaks into this one.
    ++m_run;
    m_toc = toc;
    m_discId = cddbDiscIdText(toc);
    m_matches.clear();
    m_pending.clear();
    m_entryBytes.clear();
    m_pendingEntry.clear();
    m_entry = XmcdEntry{};
    m_expect = Expect::None;
    m_inList = false;
    m_lineBuffer.clear();
    m_listBytes = 0;
    m_answerLines = 0; // the banner is the first answer of a new connection
    m_answerBytes = 0;
    return start();
}

bool CddbClient::start()
{
    const QString host = m_server.host.trimmed();
    if (m_server.protocol == CddbServer::Cddbp) {
        if (!m_socket) {
            // The socket is made once and reused for later lookups, so its handlers are connected
            // only here; NoProxy keeps the line protocol on a direct connection.
            m_socket = new QTcpSocket(this);
            m_socket->setProxy(QNetworkProxy::NoProxy);
            m_socket->setReadBufferSize(4 * ReadChunkBytes); // the rest waits in the system
            connect(m_socket, &QTcpSocket::connected, this, [this] {
                // A connection that completes after a timeout or cancel is ignored.
                if (m_state != State::Connecting)
                    return;
                m_state = State::Handshake;
                m_expect = Expect::Banner;
                startTimer(m_answerMs, text(QStringLiteral("CddbAnswerTimeout"),
                                            {QString::number(m_answerMs / 1000.0)}));
                // readyRead is ignored while Connecting, so a banner that came together with the
                // connection is read here; nothing is read if the status receiver deleted this
                // client.
                if (status(text(QStringLiteral("CddbConnected"), {m_server.host.trimmed()})))
                    readSome();
            }, Qt::QueuedConnection);
            connect(m_socket, &QTcpSocket::readyRead, this, [this] {
                if (isBusy() && m_state != State::Connecting)
                    readSome();
            }, Qt::QueuedConnection);
            connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
                // Idle clients and errors that leave the socket connected are ignored; only a
                // broken connection ends the run.
                if (!isBusy() || m_socket->state() == QAbstractSocket::ConnectedState)
                    return;
                // What came before the connection broke, within the caps of one answer.
                const QPointer<CddbClient> self(this);
                // Buffered bytes are handled first, so an answer that was complete before the
                // server closed still counts; the loop stops once a line ends the run or the
                // deadline passed.
                while (self && isBusy() && m_socket->bytesAvailable() > 0 && !timedOut())
                    onData(m_socket->read(ReadChunkBytes));
                if (!self || !isBusy())
                    return;
                if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
                    fail(text(QStringLiteral("CddbClosed")));
                else
                    fail(text(QStringLiteral("CddbNetError"), {m_socket->errorString()}));
            }, Qt::QueuedConnection);
        }
        // abort resets the reused socket from any connection left by an earlier lookup before
        // connecting again.
        m_socket->abort();
        m_state = State::Connecting;
        // If the status receiver deleted this client, true is still returned since the lookup did
        // start, but nothing more may be touched.
        if (!status(text(QStringLiteral("CddbConnecting"), {host, QString::number(m_port)})))
            return true;
        startTimer(m_connectMs, text(QStringLiteral("CddbConnectTimeout"),
                                     {host, QString::number(m_connectMs / 1000.0)}));
        m_socket->connectToHost(host, m_port);
        return true;
    }

    // HTTP has no handshake: each command is a request of its own, so the query goes out at once.
    m_state = State::Querying;
    if (!status(text(QStringLiteral("CddbQuery"), {m_discId})))
        return true;
    httpGet(queryCommand(m_toc), Expect::Query);
    return true;
}

// The QTimer fires only through the event loop; the QDeadlineTimer lets loops that read without
// returning to it check the same limit through timedOut.
void CddbClient::startTimer(int ms, const QString &timeoutText)
{
    m_timeoutText = timeoutText;
    m_timer->start(ms);
    m_deadline = QDeadlineTimer(ms);
}

bool CddbClient::timedOut()
{
    // Only a running timer counts, so a wait the code has stopped on purpose, as while matches are
    // offered, never times out here.
    if (!isBusy() || m_state == State::MatchesOffered || !m_timer->isActive() || !m_deadline.hasExpired())
        return false;
    fail(m_timeoutText);
    return true;
}

void CddbClient::readSome()
{
    // m_http is read through data() so the choice yields a plain pointer for either transport.
    QIODevice *device = m_server.protocol == CddbServer::Http ? static_cast<QIODevice *>(m_http.data()) : m_socket;
    if (!device || timedOut())
        return;
    const QPointer<CddbClient> self(this);
    // Without these guards the lines below could touch a deleted client or socket after a complete
    // answer.
    const QPointer<QIODevice> from(device); // a complete answer may end (and delete) the connection
    const quint64 run = m_run;
    if (device == m_http)
        httpData(device->read(ReadChunkBytes));
    else
        onData(device->read(ReadChunkBytes));
    // One chunk per pass lets timers and other events run between chunks; while more waits, the
    // next pass is queued, and m_readQueued keeps it to one pass in the queue.
    if (!self || !from || run != m_run || !isBusy() || from->bytesAvailable() <= 0 || m_readQueued)
        return;
    m_readQueued = true;
    QMetaObject::invokeMethod(this, [this, run] {
        m_readQueued = false;
        if (run == m_run && isBusy())
            readSome();
    }, Qt::QueuedConnection);
}

// Over HTTP the words become one GET request; over the line protocol each word is checked first,
// since a blank or control character inside it would change the command.
void CddbClient::sendCommand(const QStringList &words, Expect expect)
{
    if (m_server.protocol == CddbServer::Http) {
        httpGet(words.join(QLatin1Char(' ')), expect);
        return;
    }
    for (const QString &w : words)
        if (!sendableWord(w)) {
            fail(text(QStringLiteral("CddbBadText"), {w, unsendableCode(w)}));
            return;
        }
    // Per-answer counters reset and the answer timer starts before the write, so the caps and the
    // limit cover exactly this command's answer.
    const QString line = words.join(QLatin1Char(' '));
    m_expect = expect;
    m_inList = false;
    m_listBytes = 0;
    m_answerLines = 0;
    m_answerBytes = 0;
    startTimer(m_answerMs, text(QStringLiteral("CddbAnswerTimeout"), {QString::number(m_answerMs / 1000.0)}));
    // The line goes out as UTF-8 ended by CR LF, and dataExchange echoes it with true for
    // outgoing.
    m_socket->write(line.toUtf8() + "\r\n");
    emit dataExchange(line, true);
}

// Clearing m_httpAsked makes redirect counting start afresh for each command.
void CddbClient::httpGet(const QString &command, Expect expect)
{
    const QUrl url = requestUrl(m_server.host.trimmed(), m_port, m_server.cgiPath, command);
    m_expect = expect;
    m_inList = false;
    m_listBytes = 0;
    m_answerLines = 0;
    m_answerBytes = 0;
    m_lineBuffer.clear();
    m_httpAsked.clear();
    const QPointer<CddbClient> self(this);
    const quint64 run = m_run;
    emit dataExchange(QStringLiteral("GET ") + url.toString(QUrl::FullyEncoded), true);
    // The request is sent only if no dataExchange receiver deleted the client or ended the run.
    if (self && run == m_run)
        httpSend(url);
}

// m_http is cleared first, so handlers already queued for the old socket see socket != m_http and
// return; the socket is cut off from this client before abort and deleted later from the event
// loop.
void CddbClient::closeHttp()
{
    if (QTcpSocket *old = m_http) {
        m_http = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
}

// Every request gets a new socket, and its URL is recorded for loop detection; the header state is
// reset because each answer starts with a header of its own.
void CddbClient::httpSend(const QUrl &url)
{
    closeHttp();
    m_httpUrl = url;
    m_httpAsked.append(url);
    m_httpHead.clear();
    m_httpInBody = false;
    m_httpBodyLeft = -1;
    auto *socket = new QTcpSocket(this);
    m_http = socket;
    socket->setProxy(QNetworkProxy::NoProxy); // the proxy of the settings is spoken to below
    socket->setReadBufferSize(4 * ReadChunkBytes); // the rest waits in the system
    const quint64 run = m_run;
    const bool viaProxy = m_server.useProxy;
    connect(socket, &QTcpSocket::connected, this, [this, socket, run, url, viaProxy] {
        // A connection for an older run, or for a socket already replaced by a redirect, is
        // ignored.
        if (run != m_run || socket != m_http)
            return;
        // HTTP/1.0: one request, the answer ends when the server closes the connection.
        QByteArray request = "GET ";
        if (viaProxy)
            request += url.toEncoded();
        else
            request += url.path(QUrl::FullyEncoded).toLatin1() + '?' + url.query(QUrl::FullyEncoded).toLatin1();
        request += " HTTP/1.0\r\nHost: " + url.authority(QUrl::FullyEncoded).toLatin1() + "\r\nUser-Agent: "
            + (ClientName + QLatin1Char('/') + ClientVersion).toUtf8() + "\r\nAccept: text/plain\r\n";
        // Basic proxy authentication sends base64 of "user:password" in UTF-8.
        if (viaProxy && m_server.proxyAuth)
            request += "Proxy-Authorization: Basic "
                + (m_server.proxyUser + QLatin1Char(':') + m_server.proxyPassword).toUtf8().toBase64() + "\r\n";
        request += "Connection: close\r\n\r\n";
        socket->write(request);
        // The answer timer replaces the connect timer once the request is written.
        startTimer(m_answerMs, text(QStringLiteral("CddbAnswerTimeout"), {QString::number(m_answerMs / 1000.0)}));
    }, Qt::QueuedConnection);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, run] {
        if (run == m_run && socket == m_http && isBusy())
            readSome();
    }, Qt::QueuedConnection);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket, run] {
        if (run != m_run || socket != m_http || !isBusy() || socket->state() == QAbstractSocket::ConnectedState)
            return;
        // Any error but a close fails the run; a close is how an HTTP/1.0 answer without
        // Content-Length ends.
        if (socket->error() != QAbstractSocket::RemoteHostClosedError) {
            fail(text(QStringLiteral("CddbNetError"), {socket->errorString()}));
            return;
        }
        // What came before the server closed, within the caps of one answer.
        const QPointer<CddbClient> self(this);
        // Buffered bytes are handled before the end of the answer, so its last lines are not lost.
        while (self && run == m_run && socket == m_http && socket->bytesAvailable() > 0 && !timedOut())
            httpData(socket->read(ReadChunkBytes));
        if (self && run == m_run && socket == m_http)
            httpEnded();
    }, Qt::QueuedConnection);
    // Through a proxy the host and port come from the settings, already checked by lookup;
    // directly the URL's own port is used, 80 when it names none.
    const QString host = viaProxy ? m_server.proxyHost.trimmed() : url.host();
    quint16 port = quint16(url.port(80));
    if (viaProxy)
        parsePort(m_server.proxyPort, port);
    startTimer(m_connectMs, text(QStringLiteral("CddbConnectTimeout"), {host, QString::number(m_connectMs / 1000.0)}));
    socket->connectToHost(host, port);
}

void CddbClient::httpData(const QByteArray &data)
{
    // Once the header is past, bytes go straight to the line splitter.
    if (m_httpInBody) {
        QByteArray body = data;
        // With a Content-Length, bytes past it are cut and the answer ends when it reaches zero:
        // for a length of 100 and a chunk of 150, 100 bytes pass on and httpEnded follows without
        // waiting for the close.
        if (m_httpBodyLeft >= 0) {
            body.truncate(qsizetype(std::min<qint64>(body.size(), m_httpBodyLeft)));
            m_httpBodyLeft -= body.size();
        }
        const QPointer<CddbClient> self(this);
        const quint64 run = m_run;
        onData(body);
        if (self && run == m_run && m_httpBodyLeft == 0)
            httpEnded();
        return;
    }
    const qsizetype had = m_httpHead.size();
    m_httpHead += data;
    // The header ends at its first empty line; look from just before what came now.
    qsizetype end = -1, after = -1;
    // The blank line may straddle two chunks: after "X\r\n\r" a new "\n" is found by starting
    // three bytes back, at the '\r' before the last '\n'.
    for (qsizetype i = std::max<qsizetype>(0, had - 3); i < m_httpHead.size(); ++i) {
        if (m_httpHead.at(i) != '\n')
            continue;
        // Both "\n\n" and "\n\r\n" end the header; end points at the '\n' of the last header line,
        // so the header excludes it.
        if (i + 1 < m_httpHead.size() && m_httpHead.at(i + 1) == '\n') {
            end = i;
            after = i + 2;
            break;
        }
        if (i + 2 < m_httpHead.size() && m_httpHead.at(i + 1) == '\r' && m_httpHead.at(i + 2) == '\n') {
            end = i;
            after = i + 3;
            break;
        }
    }
    // Until the end is found, all bytes received count toward the cap, so a server that never ends
    // its header cannot grow it without limit.
    if ((end < 0 ? m_httpHead.size() : end) > MaxHeaderBytes) {
        fail(text(QStringLiteral("CddbHeaderTooLarge"), {QString::number(MaxHeaderBytes / 1024)}));
        return;
    }
    if (end < 0)
        return;
    // Bytes after the blank line are the start of the body and are fed back once m_httpInBody is
    // set.
    const QByteArray rest = m_httpHead.mid(after);
    m_httpHead.truncate(end);
    const QPointer<CddbClient> self(this);
    const quint64 run = m_run;
    // false means the run failed or a redirect replaced the request; either way this header's
    // socket is done.
    if (!httpHeader(m_httpHead) || !self || run != m_run)
        return;
    m_httpInBody = true;
    // A Content-Length of 0 ends the answer at once.
    if (m_httpBodyLeft == 0)
        httpEnded();
    else if (!rest.isEmpty())
        httpData(rest);
}

bool CddbClient::httpHeader(const QByteArray &head)
{
    // Lines are split on '\n' and a trailing '\r' dropped, so both line ends are accepted.
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    const QByteArray statusLine = lines.value(0);
    // "HTTP/1.1 200 OK" gives 200; "HTTP/1.0 2000" does not match and fails as a bad answer.
    static const QRegularExpression statusRe(QStringLiteral("^HTTP/\\d+\\.\\d+\\s+(\\d{3})(?:\\s|$)"));
    const QRegularExpressionMatch m = statusRe.match(QString::fromLatin1(statusLine));
    if (!m.hasMatch()) {
        fail(text(QStringLiteral("CddbBadAnswer"), {lineText(statusLine).left(200)}));
        return false;
    }
    const int code = m.captured(1).toInt();
    // field returns the trimmed value of the first header line whose name matches
    // case-insensitively, or empty when none does; a line starting with ':' has no name and is
    // skipped.
    auto field = [&](const QByteArray &name) -> QByteArray {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0 && lines[i].left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return lines[i].mid(colon + 1).trimmed();
        }
        return {};
    };
    if (code == 301 || code == 302 || code == 303 || code == 307 || code == 308) {
        // The target is resolved against the current URL, so a relative Location works; a missing
        // one resolves to the current URL itself, which is then found in m_httpAsked and ends as a
        // loop.
        const QUrl target = m_httpUrl.resolved(QUrl::fromEncoded(field("Location")));
        // A redirect to the same server is followed; one to another host or port is not.
        if (target.scheme() != m_httpUrl.scheme() || target.host().compare(m_httpUrl.host(), Qt::CaseInsensitive) != 0
            || target.port(80) != m_httpUrl.port(80)) {
            fail(text(QStringLiteral("CddbRedirect"), {target.toString(QUrl::RemoveUserInfo).left(200)}));
            return false;
        }
        // m_httpAsked holds the first request and each one followed, so a redirect is refused once
        // more than MaxRedirects requests were made.
        if (m_httpAsked.contains(target) || m_httpAsked.size() > MaxRedirects) {
            fail(text(QStringLiteral("CddbRedirectLoop")));
            return false;
        }
        const QPointer<CddbClient> self(this);
        const quint64 run = m_run;
        emit dataExchange(QStringLiteral("GET ") + target.toString(QUrl::FullyEncoded), true);
        if (self && run == m_run)
            httpSend(target);
        // false stops the old header's handling; httpSend already closed its socket.
        return false;
    }
    if (code == 407) {
        fail(text(QStringLiteral("CddbProxyAuth")));
        return false;
    }
    // The body of an HTTP error is the web server's page, not a protocol answer.
    if (code != 200) {
        fail(text(QStringLiteral("CddbNetError"), {lineText(statusLine).left(200)}));
        return false;
    }
    // Only an absent or "identity" transfer encoding is accepted; chunked framing would mix chunk
    // sizes into the protocol lines.
    if (!field("Transfer-Encoding").isEmpty() && field("Transfer-Encoding").toLower() != "identity") {
        fail(text(QStringLiteral("CddbBadAnswer"), {QStringLiteral("Transfer-Encoding: ") + lineText(field("Transfer-Encoding")).left(100)}));
        return false;
    }
    bool ok = false;
    const qint64 length = field("Content-Length").toLongLong(&ok);
    // A missing or invalid Content-Length gives -1: the body is read until the server closes.
    m_httpBodyLeft = ok && length >= 0 ? length : -1;
    return true;
}

// Called when the server closed or Content-Length was reached; both end the answer.
void CddbClient::httpEnded()
{
    const QPointer<CddbClient> self(this);
    const quint64 run = m_run;
    // Without a complete header, nothing received means a closed connection, otherwise the start
    // of what came is shown as a bad answer.
    if (!m_httpInBody) {
        fail(m_httpHead.isEmpty() ? text(QStringLiteral("CddbClosed"))
                                  : text(QStringLiteral("CddbBadAnswer"), {lineText(m_httpHead.left(200))}));
        return;
    }
    // The body may end without a last line break or without the closing ".".
    if (!m_lineBuffer.isEmpty()) {
        QByteArray last = m_lineBuffer;
        m_lineBuffer.clear();
        if (last.endsWith('\r'))
            last.chop(1);
        if (!onLine(last) || !self || run != m_run)
            return;
    }
    // A list that never got its "." line is taken as ended by the close.
    if (m_inList) {
        m_inList = false;
        answerComplete(m_listCode, m_firstLine);
        return;
    }
    // An answer still expected means it was incomplete: no line at all reports a close, otherwise
    // its first line is shown.
    if (m_expect != Expect::None)
        fail(m_answerLines == 0 ? text(QStringLiteral("CddbClosed")) : text(QStringLiteral("CddbBadAnswer"), {m_firstLine.left(200)}));
}

void CddbClient::onData(const QByteArray &data)
{
    // Lines may straddle chunks, so the unfinished tail is kept here until its '\n' comes.
    m_lineBuffer += data;
    const QPointer<CddbClient> self(this);
    const quint64 run = m_run;
    qsizetype from = 0;
    while (true) {
        const qsizetype nl = m_lineBuffer.indexOf('\n', from);
        if (nl < 0)
            break;
        QByteArrayView line = QByteArrayView(m_lineBuffer).sliced(from, nl - from);
        from = nl + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // The length is checked after the '\r' is chopped, so the CR LF does not count toward the
        // cap.
        if (line.size() > MaxLineBytes) {
            fail(text(QStringLiteral("CddbLineTooLong"), {QString::number(MaxLineBytes / 1024)}));
            return;
        }
        // The +1 counts the '\n'; both totals start at zero with each command, so the caps hold
        // per answer.
        m_answerBytes += line.size() + 1;
        if (++m_answerLines > MaxAnswerLines || m_answerBytes > MaxAnswerBytes) {
            fail(text(QStringLiteral("CddbAnswerTooLarge"),
                      {QString::number(MaxAnswerBytes / 1024), QString::number(MaxAnswerLines)}));
            return;
        }
        // false from onLine means the answer or the run ended, and the remaining lines are not
        // handled here.
        const bool more = onLine(line);
        if (!self || run != m_run)
            return;
        if (!more)
            break;
    }
    // Only handled lines are removed; a partial line stays for the next chunk.
    m_lineBuffer.remove(0, from);
    // A partial line already over the cap fails now, so a server sending no line break cannot grow
    // the buffer without end.
    if (m_lineBuffer.size() > MaxLineBytes)
        fail(text(QStringLiteral("CddbLineTooLong"), {QString::number(MaxLineBytes / 1024)}));
}

bool CddbClient::onLine(QByteArrayView raw)
{
    const QPointer<CddbClient> self(this);
    const quint64 run = m_run;
    const QString line = lineText(raw);
    // Every line received is echoed with false for incoming, before any check, so the exchange log
    // shows it even when it fails.
    emit dataExchange(line, false);
    if (!self || run != m_run)
        return false;
    // Lines with no answer expected are shown but change nothing.
    if (m_expect == Expect::None)
        return true;

    if (m_inList) {
        if (raw == ".") {
            m_inList = false;
            return answerComplete(m_listCode, m_firstLine) && self && run == m_run;
        }
        // List bytes include each '\n'; only an entry is capped by them, a match list by the
        // answer caps.
        m_listBytes += raw.size() + 1;
        if (m_expect == Expect::Query) {
            CddbMatch m;
            if (!parseMatch(line, m))
                return true; // a blank line in the list carries nothing
            // The first matches are offered; the rest of a longer list is read past.
            if (m_pending.size() < MaxMatches)
                m_pending.append(m);
        } else {
            if (m_listBytes > MaxEntryBytes) {
                fail(text(QStringLiteral("CddbEntryTooLarge"), {QString::number(MaxEntryBytes / 1024)}));
                return false;
            }
            // Entry lines are kept as raw bytes so parseXmcd decodes them as a whole.
            m_pendingEntry += raw;
            m_pendingEntry += '\n';
        }
        return true;
    }

    // The first line of every answer must carry a three-digit code; anything else fails the run.
    const int code = answerCode(line);
    if (code < 0) {
        fail(text(QStringLiteral("CddbBadAnswer"), {line.left(200)}));
        return false;
    }
    m_firstLine = line;
    // For a query, 210 and 211 open a list of matches ended by a "." line; for a read only 210
    // opens the entry; every other code is a one-line answer.
    const bool list = (m_expect == Expect::Query && (code == 210 || code == 211))
        || (m_expect == Expect::Read && code == 210);
    if (list) {
        m_inList = true;
        m_listCode = code;
        m_listBytes = 0;
        m_pending.clear();
        m_pendingEntry.clear();
        return true;
    }
    return answerComplete(code, line) && self && run == m_run;
}

// Returns true to keep reading lines and false once the run stopped or waits for the caller;
// m_expect is cleared first, so lines arriving before the next command is sent change nothing.
bool CddbClient::answerComplete(int code, const QString &firstLine)
{
    const Expect was = m_expect;
    m_expect = Expect::None;
    // Built up front so every step that breaks out of the switch fails with the server's first
    // line.
    const QString serverError = text(QStringLiteral("CddbServerError"), {firstLine.left(200)});
    switch (was) {
    case Expect::None:
        return true;
    case Expect::Banner:
        if (code != 200 && code != 201)
            break;
        sendCommand({QStringLiteral("cddb"), QStringLiteral("hello"), HelloUser, HelloHost, ClientName,
                     ClientVersion}, Expect::Hello);
        return true;
    case Expect::Hello:
        if (code != 200 && code != 402) // 402: the hand was shaken already
            break;
        sendCommand({QStringLiteral("proto"), QStringLiteral("5")}, Expect::Proto);
        return true;
    case Expect::Proto:
        if (code != 200 && code != 201 && code != 502) // 502: the level is 5 already
            break;
        m_state = State::Querying;
        if (!status(text(QStringLiteral("CddbQuery"), {m_discId})))
            return false;
        sendCommand(queryCommand(m_toc).split(QLatin1Char(' ')), Expect::Query);
        return true;
    case Expect::Query:
        // For 200 the single match follows the code, so "200 rock 8a0b1c2d Title" is parsed from
        // "rock ...".
        if (code == 200) {
            CddbMatch match;
            if (!parseMatch(firstLine.mid(4), match)) {
                fail(text(QStringLiteral("CddbBadAnswer"), {firstLine.left(200)}));
                return false;
            }
            match.line = firstLine.mid(4);
            m_pending = {match};
        } else if (code == 202 || ((code == 210 || code == 211) && m_pending.isEmpty())) {
            fail(text(QStringLiteral("CddbNoMatch")));
            return false;
        } else if (code != 210 && code != 211) {
            break;
        }
        offerMatches();
        // false stops line handling; the read waits for chooseMatch.
        return false;
    case Expect::Read:
        if (code != 210)
            break;
        readEntryDone();
        return false;
    }
    fail(serverError);
    return false;
}

void CddbClient::offerMatches()
{
    m_matches = m_pending;
    m_pending.clear();
    m_state = State::MatchesOffered;
    // The wait for the caller's choice has no time limit, so the timer is stopped.
    m_timer->stop();
    closeHttp(); // the HTTP answer is complete: the read is a request of its own
    const quint64 run = m_run;
    if (!status(text(QStringLiteral("CddbFound"), {QString::number(m_matches.size())})))
        return;
    // Offered from the event loop, so that a handler may open a modal window or delete us.
    QMetaObject::invokeMethod(this, [this, run] {
        if (run == m_run && m_state == State::MatchesOffered)
            emit matchesOffered(m_matches);
    }, Qt::QueuedConnection);
}

void CddbClient::chooseMatch(int index)
{
    if (m_state != State::MatchesOffered)
        return;
    // An index out of range, such as -1, counts as no choice and ends the run as cancelled, which
    // sends quit to an idle line-protocol server.
    if (index < 0 || index >= m_matches.size()) {
        fail(text(QStringLiteral("CddbNoneChosen")), State::Cancelled);
        return;
    }
    const CddbMatch m = m_matches.at(index);
    // Category and id come from the server and are sent back as words, so they are checked like
    // any other word.
    if (!sendableWord(m.category) || !sendableWord(m.discId)) {
        const QString bad = sendableWord(m.category) ? m.discId : m.category;
        fail(text(QStringLiteral("CddbBadText"), {bad, unsendableCode(bad)}));
        return;
    }
    // The server may have closed the line-protocol socket while the caller chose.
    if (m_server.protocol == CddbServer::Cddbp && m_socket->state() != QAbstractSocket::ConnectedState) {
        fail(text(QStringLiteral("CddbClosed")));
        return;
    }
    m_state = State::Reading;
    if (!status(text(QStringLiteral("CddbReading"), {m.category, m.discId})))
        return;
    // A status receiver may have cancelled or ended this run; then no read is sent.
    if (m_state != State::Reading)
        return;
    sendCommand({QStringLiteral("cddb"), QStringLiteral("read"), m.category, m.discId}, Expect::Read);
}

void CddbClient::readEntryDone()
{
    // The pending entry is moved so a later lookup starts without it.
    m_entryBytes = m_pendingEntry;
    m_pendingEntry.clear();
    m_entry = parseXmcd(m_entryBytes);
    succeed();
}

// The timer, line state and HTTP socket are stopped by both endings; the line-protocol socket is
// left to succeed and fail.
void CddbClient::stopTransport()
{
    m_timer->stop();
    m_expect = Expect::None;
    m_inList = false;
    m_lineBuffer.clear();
    closeHttp();
}

void CddbClient::succeed()
{
    m_state = State::EntryRead;
    // m_run is raised before anything is emitted, so a receiver that starts a new lookup is not
    // mistaken for this run.
    ++m_run;
    stopTransport();
    const QPointer<CddbClient> self(this);
    // A connected line-protocol socket is sent quit and closed cleanly, since the answer is
    // complete.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->write("quit\r\n");
        m_socket->disconnectFromHost();
        emit dataExchange(QStringLiteral("quit"), true);
        if (!self)
            return;
    }
    // finished comes only if the status receiver kept this client alive.
    if (status(text(QStringLiteral("CddbRead"))))
        emit finished(true);
}

void CddbClient::fail(const QString &statusText, State state)
{
    // Only a cancel while matches are offered is polite: the server is then idle between commands,
    // so quit can be sent; in every other case an answer may be half received and the socket is
    // aborted.
    const bool polite = state == State::Cancelled && m_state == State::MatchesOffered;
    m_state = state;
    ++m_run;
    stopTransport();
    const QPointer<CddbClient> self(this);
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) {
        if (polite && m_socket->state() == QAbstractSocket::ConnectedState) {
            m_socket->write("quit\r\n");
            m_socket->disconnectFromHost();
            emit dataExchange(QStringLiteral("quit"), true);
            if (!self)
                return;
        } else {
            m_socket->abort();
        }
    }
    // finished(false) is emitted only if the status receiver did not delete this client.
    if (status(statusText))
        emit finished(false);
}

void CddbClient::cancel()
{
    // Cancelling an idle client does nothing and reports nothing.
    if (isBusy())
        fail(text(QStringLiteral("CddbCancelled")), State::Cancelled);
}

} // namespace platform
