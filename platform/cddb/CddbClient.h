#pragma once
// The CDDB look-up of one disc over CDDBP or HTTP, step by step on the event loop.
#include "platform/cddb/CddbServer.h"
#include "platform/cddb/Xmcd.h"
#include "platform/system/CdDrive.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QTcpSocket;
class QTimer;

namespace platform {

// One entry the server offered for a disc: "category discid artist / title".
struct CddbMatch {
    QString category;
    QString discId;
    QString title;
    QString line; // the whole line as the server sent it
};

// The CDDB client (protocol level 5), over its own connection (CDDBP) or over HTTP, asynchronous
// on the event loop of the thread it lives in.
//
// A look-up: lookup() sends the query; the server's matches arrive with matchesOffered() (also
// for a single exact match), and chooseMatch() reads the chosen entry (or ends the look-up with
// -1). The entry is then in entry() and finished(true) follows. Every step reports a status text
// (statusMessage) and every protocol line sent or received (dataExchange). Any failure, a
// time-out, a size cap reached or cancel() ends the look-up with a status text and
// finished(false). The client may be deleted at any time, also from a slot of its own signals.
class CddbClient : public QObject {
    Q_OBJECT
public:
    enum class State {
        Idle,           // nothing has run yet
        Connecting,     // CDDBP: opening the connection
        Handshake,      // CDDBP: banner, hello and protocol level
        Querying,       // the query is on its way
        MatchesOffered, // waiting for chooseMatch()
        Reading,        // a match was chosen and its entry is being read
        EntryRead,      // the entry has been read completely
        Failed,         // ended by an error, a time-out, a size cap or "no match"
        Cancelled,      // ended by cancel() or by choosing none
    };
    Q_ENUM(State)

    static constexpr int DefaultConnectTimeoutMs = 10000;
    static constexpr int DefaultAnswerTimeoutMs = 20000;
    static constexpr int MaxEntryBytes = 256 * 1024;
    static constexpr int MaxLineBytes = 8 * 1024;
    static constexpr int MaxMatches = 100; // offered; a longer list is read past
    // Every line of one answer counts, whatever it holds: a server cannot flood the look-up.
    static constexpr int MaxAnswerLines = 10000;
    static constexpr int MaxAnswerBytes = MaxEntryBytes + 4 * MaxLineBytes;
    // An HTTP answer's status line and header lines together; a longer header is refused.
    static constexpr int MaxHeaderBytes = 64 * 1024;
    // Redirects to the same server followed for one request; a chain back to an address already
    // asked is a loop at once.
    static constexpr int MaxRedirects = 5;
    // Read per turn of the event loop, so that the time limit and the window keep running.
    static constexpr int ReadChunkBytes = 16 * 1024;
    static inline const QString ClientName = QStringLiteral("Zelbrin");
    static inline const QString ClientVersion = QStringLiteral("1.4");
    static inline const QString HelloUser = QStringLiteral("user");
    static inline const QString HelloHost = QStringLiteral("localhost");

    explicit CddbClient(QObject *parent = nullptr);
    ~CddbClient() override;

    void setServer(const CddbServer &server) { m_server = server; }
    const CddbServer &server() const { return m_server; }
    // Time allowed to connect, and for each answer after a command was sent.
    void setTimeouts(int connectMs, int answerMs);

    // Status texts by message id (the language file's [CDDB] section); an id the function does
    // not know (empty text, or the id itself) keeps the built-in English text.
    void setTexts(const std::function<QString(const QString &id)> &message);
    // The text of a message id with its arguments, as the status signal gives it.
    QString text(const QString &id, const QStringList &args = {}) const;
    // Every message id the client uses (the keys of the language file's section).
    static QStringList messageIds();
    static inline const QString LanguageSection = QStringLiteral("CDDB");

    // Starts a look-up of the disc; false (with a status text) when it is refused: another
    // look-up runs, the table of contents is invalid, or the server settings are unusable.
    bool lookup(const CdToc &toc);
    // The user's choice among matches() (-1: none fits, nothing is read).
    void chooseMatch(int index);
    // Ends a running look-up at once; nothing more is reported after its status text.
    void cancel();

    State state() const { return m_state; }
    bool isBusy() const;
    QString discId() const { return m_discId; }
    const QList<CddbMatch> &matches() const { return m_matches; }
    // The entry read last, as bytes and parsed (text decoded UTF-8, else Latin-1).
    QByteArray entryBytes() const { return m_entryBytes; }
    const XmcdEntry &entry() const { return m_entry; }
    QString lastStatus() const { return m_lastStatus; }

    // The CDDBP command of a query ("cddb query 940aac0d 13 150 ... 2734").
    static QString queryCommand(const CdToc &toc);
    // The HTTP request of a command, every word percent-encoded and joined by "+".
    static QString httpRequest(const QString &host, quint16 port, const QString &cgiPath,
                               const QString &command);

signals:
    void statusMessage(const QString &text);
    void dataExchange(const QString &line, bool sent);
    void matchesOffered(const QList<CddbMatch> &matches);
    void finished(bool ok);

private:
    friend class CddbAnswerFeed; // the fuzz target: answers straight into the line handling
    enum class Expect { None, Banner, Hello, Proto, Query, Read };

    bool start(); // the transport of the current look-up
    void sendCommand(const QStringList &words, Expect expect);
    void onData(const QByteArray &data);
    void readSome();  // one chunk from the socket or the reply; the rest on a later turn
    bool timedOut();  // the time of the current step is up (the timer may not have run yet)
    bool onLine(QByteArrayView line); // false: stop processing (ended or state changed)
    bool answerComplete(int code, const QString &firstLine);
    void offerMatches();
    void readEntryDone();
    void fail(const QString &statusText, State state = State::Failed);
    void succeed();
    void stopTransport();
    bool status(const QString &text); // false when this object was deleted meanwhile
    void startTimer(int ms, const QString &timeoutText);

    // HTTP: one GET per command over a connection of its own (to the proxy when one is set),
    // following redirects to the same server.
    void httpGet(const QString &command, Expect expect);
    void httpSend(const QUrl &url);
    void httpData(const QByteArray &data); // the header first, then the body's lines
    bool httpHeader(const QByteArray &head); // false when the look-up ended or moved on
    void httpEnded();  // the server closed the connection or the body is complete
    void closeHttp();

    CddbServer m_server;
    quint16 m_port = 0;
    int m_connectMs = DefaultConnectTimeoutMs;
    int m_answerMs = DefaultAnswerTimeoutMs;
    std::function<QString(const QString &)> m_message;

    State m_state = State::Idle;
    quint64 m_run = 0; // bumped by every start and stop: stale callbacks compare it
    CdToc m_toc;
    QString m_discId;
    QList<CddbMatch> m_matches;
    QByteArray m_entryBytes;
    XmcdEntry m_entry;
    QString m_lastStatus;

    Expect m_expect = Expect::None;
    bool m_inList = false;
    int m_listCode = 0;
    QString m_firstLine;
    QByteArray m_lineBuffer;
    qsizetype m_listBytes = 0;
    QList<CddbMatch> m_pending;
    QByteArray m_pendingEntry;

    QTcpSocket *m_socket = nullptr;
    QPointer<QTcpSocket> m_http;
    QUrl m_httpUrl;              // the address of the running request
    QList<QUrl> m_httpAsked;     // every address this command was sent to
    QByteArray m_httpHead;       // the header read so far
    bool m_httpInBody = false;
    qint64 m_httpBodyLeft = -1;  // by Content-Length; -1: until the server closes
    QTimer *m_timer = nullptr;
    QDeadlineTimer m_deadline;
    QString m_timeoutText;
    bool m_readQueued = false;
    int m_answerLines = 0;
    qsizetype m_answerBytes = 0;
};

} // namespace platform
