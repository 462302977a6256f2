#pragma once
// One running program per user, through a local socket and a lock file.
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace platform {

// One running program per user. The first start listens on a per-user local socket; a later start
// connects to it, asks it to come forward and is told to end. Start-ups are serialised by a lock
// file, so two programs started at the same moment never both run, and a socket left behind by a
// crashed program is removed and taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` distinguishes programs (and tests); the socket and lock live in the user's runtime
    // folder ($XDG_RUNTIME_DIR, else the temporary folder) and carry the user id.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True: this is the first instance and now listens. False: another instance runs and has been
    // asked to activate its main window (or, rarely, could not be reached; it runs all the same).
    bool start();

    bool isFirst() const { return m_server != nullptr; }
    QString socketPath() const { return m_socketPath; }

    // Called for every activation request. A request that came before a handler was set is kept
    // and delivered when the handler is set.
    void setActivationHandler(std::function<void()> handler);
    bool hasPendingRequest() const { return m_pending; }

signals:
    void activationRequested();

private:
    void onNewConnection();
    void deliver();

    QString m_socketPath;
    QString m_lockPath;
    QLocalServer *m_server = nullptr;
    std::function<void()> m_handler;
    bool m_pending = false;
};

} // namespace platform
