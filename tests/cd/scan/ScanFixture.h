#pragma once
// What the scan window's tests and showcase share: drives that hand out tables of contents
// given by the test, the loopback CDDB server's settings, a keyring holding one password and a
// hand that answers the match window as soon as it shows.
#include "cd/UCDDBMulSel.h"
#include "platform/core/Settings.h"
#include "platform/system/CdDrive.h"
#include "tests/platform/cddb/CddbTestServer.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QListWidget>
#include <QPointer>

#include <functional>

namespace scantest {

// Drives by name; a drive without a table of contents has no disc.
class FakeDrives : public platform::CdDriveAccess {
public:
    QStringList names;
    QHash<QString, platform::CdToc> tocs;
    int reads = 0;

    FakeDrives() { platform::setCdDriveAccess(this); }
    ~FakeDrives() override { platform::setCdDriveAccess(nullptr); }
    QStringList drives() override { return names; }
    bool readToc(const QString &drive, platform::CdToc &toc, QString &error) override
    {
        ++reads;
        if (!tocs.contains(drive)) {
            error = QStringLiteral("No medium found");
            return false;
        }
        toc = tocs.value(drive);
        return true;
    }
};

class FakeKeyring : public platform::SecretStore {
public:
    QString secret;
    std::function<void()> whileReading; // runs inside the read, as a keyring's wait would
    explicit FakeKeyring(const QString &s) : secret(s) { platform::setSecretStore(this); }
    ~FakeKeyring() override { platform::setSecretStore(nullptr); }
    Status read(const QString &, const QString &, QString &out, QString &) override
    {
        if (whileReading)
            whileReading();
        out = secret;
        return Ok;
    }
    Status write(const QString &, const QString &, const QString &, QString &) override { return Ok; }
    Status remove(const QString &, const QString &, QString &) override { return Ok; }
};

// Points the settings at the loopback server: protocol 0 CDDBP, 1 HTTP.
inline void useServer(const CddbTestServer &server, int protocol)
{
    platform::Settings s;
    s.WriteInteger(QStringLiteral("CDDBProt"), protocol);
    s.WriteString255(QStringLiteral("CDDBServer"), QStringLiteral("127.0.0.1"));
    s.WriteString255(QStringLiteral("CDDBPort"), QString::number(server.cddbpPort()));
    s.WriteString255(QStringLiteral("HTTPPort"), QString::number(server.httpPort()));
    s.WriteString255(QStringLiteral("CGIPath"), server.cgiPath);
    s.WriteBool(QStringLiteral("UseProxy"), false);
    s.WriteBool(QStringLiteral("UseProxyAut"), false);
}

// Watches every window of the program; when a match window shows, what it showed is noted
// and act runs on it from the event loop (inside its modal loop).
class MatchHand : public QObject {
public:
    std::function<void(disc::TMatchForm *)> act;
    int shown = 0;
    QStringList lines;
    int firstSelected = -2;
    bool stuck = false; // act left the window open: it was closed so the test can go on

    explicit MatchHand(std::function<void(disc::TMatchForm *)> a) : act(std::move(a)) { qApp->installEventFilter(this); }
    ~MatchHand() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *m = qobject_cast<disc::TMatchForm *>(o)) {
                ++shown;
                QMetaObject::invokeMethod(m, [this, m] {
                    lines.clear();
                    for (int i = 0; i < m->LstMatches->count(); ++i)
                        lines << m->LstMatches->item(i)->text();
                    firstSelected = m->LstMatches->currentRow();
                    if (act)
                        act(m);
                    const QPointer<disc::TMatchForm> still(m);
                    QMetaObject::invokeMethod(qApp, [this, still] {
                        if (still && still->isVisible()) {
                            stuck = true;
                            still->reject();
                        }
                    }, Qt::QueuedConnection);
                }, Qt::QueuedConnection);
            }
        return false;
    }
};

// An xmcd entry as a submitting program writes it.
inline QByteArray entryText(const QString &id, const QString &dtitle, const QString &year, const QString &genre,
                            const QStringList &tracks)
{
    QByteArray t = "# xmcd\n#\n# Track frame offsets:\n#\t150\n#\n# Disc length: 2734 seconds\n#\n# Revision: 1\n#\n";
    t += "DISCID=" + id.toUtf8() + "\nDTITLE=" + dtitle.toUtf8() + "\nDYEAR=" + year.toUtf8() + "\nDGENRE=" + genre.toUtf8() + "\n";
    for (int i = 0; i < tracks.size(); ++i)
        t += "TTITLE" + QByteArray::number(i) + "=" + tracks[i].toUtf8() + "\n";
    return t + "EXTD=\nPLAYORDER=\n";
}

} // namespace scantest
