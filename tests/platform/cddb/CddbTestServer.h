#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// A CDDB server for the tests, on 127.0.0.1: the line protocol (CDDBP), the same commands over
// HTTP, and an HTTP proxy in front of the HTTP side that wants Basic proxy authentication.
class CddbTestServer : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString category;
        QString discId;
        QString title;     // the "artist / title" of the match line
        QByteArray text;   // the xmcd entry, sent as it is
    };
    // What a query of a disc id gets.
    enum class QueryAnswer {
        Entries,      // the entries: none -> 202, one -> 200, several -> 211 list
        ExactList,    // the entries as a 210 list
        Corrupt,      // 403
        Silent,       // nothing at all (a slow server)
        Garbage,      // a line that is no answer of the protocol
        // Hostile servers: each sends without end (until the client goes or FloodLimit is sent).
        FloodLines,   // a 211 list of one-word lines that are no matches
        FloodBlank,   // a 211 list of blank lines
        FloodHeader,  // over HTTP one header line without end; over CDDBP one line without end
        Redirect,     // over HTTP: sent on to the proxy port of this server
        RedirectLoop, // over HTTP: sent on to the very address that was asked
    };
    static constexpr qint64 FloodLimit = qint64(1) << 30;
    qint64 floodedBytes = 0; // what the floods sent

    explicit CddbTestServer(QObject *parent = nullptr);
    ~CddbTestServer() override;

    quint16 cddbpPort() const;
    quint16 httpPort() const;
    quint16 proxyPort() const;

    void addEntry(const Entry &e) { m_entries[e.discId].append(e); }
    void setQueryAnswer(const QString &discId, QueryAnswer a) { m_answers[discId] = a; }
    // A read of this id is answered "402 Server error.".
    void setReadError(const QString &discId) { m_readErrors.insert(discId); }
    QString banner = QStringLiteral("200 cddb.test CDDBP server v1.5PL3 ready at Sun Dec 13 22:00:00 2026");
    QString cgiPath = QStringLiteral("/~cddb/cddb.cgi");
    QString proxyUser, proxyPassword;

    // What was received: each command line (CDDBP, or the decoded cmd of HTTP), the hello and
    // proto parameters of HTTP requests, the raw request targets and proxy authorisations.
    QStringList commands;
    QStringList httpHellos;
    QStringList httpProtos;
    QStringList httpTargets;
    QStringList proxyAuthorizations;
    // Every byte the server received, for checks that something never went out.
    QByteArray allReceived;

private:
    struct Session {
        QByteArray buffer;
        bool shookHands = false;
        bool http = false;
        bool proxy = false;
        QByteArray flood; // repeated without end once the answer is out
    };
    void startFlood(QTcpSocket *s, const QByteArray &unit);
    void onCddbpData(QTcpSocket *s);
    void onHttpData(QTcpSocket *s);
    // The answer to one command (CRLF lines); empty: no answer at all.
    QByteArray answer(const QString &command, Session &session);

    QTcpServer *m_cddbp, *m_http, *m_proxy;
    QHash<QTcpSocket *, Session> m_sessions;
    QHash<QString, QList<Entry>> m_entries;
    QHash<QString, QueryAnswer> m_answers;
    QSet<QString> m_readErrors;
};
