#include "platform/system/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace platform {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");

QString runtimeFolder()
{
    const QByteArray env = qgetenv("XDG_RUNTIME_DIR");
    if (!env.isEmpty()) {
        const QString dir = QString::fromLocal8Bit(env);
        if (QDir().mkpath(dir))
            return dir;
    }
    return QDir::tempPath();
}

// Asks a listening instance to come forward. False when nobody answers on the socket.
bool notifyRunning(const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent;
}

} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent)
{
    const QString base = QStringLiteral("%1-%2").arg(name).arg(uint(getuid()));
    QString folder = runtimeFolder();
    // A local socket path is limited to about 100 bytes.
    if (QFile::encodeName(folder + QLatin1Char('/') + base + QStringLiteral(".sock")).size() > 100)
        folder = QDir::tempPath();
    m_socketPath = folder + QLatin1Char('/') + base + QStringLiteral(".sock");
    m_lockPath = folder + QLatin1Char('/') + base + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::start()
{
    if (m_server)
        return true;
    // The lock covers the whole look-then-listen step; QLockFile takes over a lock whose owner died.
    QLockFile lock(m_lockPath);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(10000))
        return !notifyRunning(m_socketPath); // cannot serialise: run unless someone answers

    auto *server = new QLocalServer(this);
    if (!server->listen(m_socketPath)) {
        if (notifyRunning(m_socketPath)) {
            delete server;
            return false;
        }
        // Nobody answers: a socket left behind by a program that ended abnormally.
        QLocalServer::removeServer(m_socketPath);
        if (!server->listen(m_socketPath)) {
            delete server;
            return true; // no guard possible; running beats refusing to start
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::setActivationHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
    if (m_handler && m_pending)
        deliver();
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto readRequest = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == kActivate) {
                    m_pending = true;
                    deliver();
                }
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, readRequest);
        readRequest();
    }
}

void SingleInstance::deliver()
{
    emit activationRequested();
    if (!m_handler)
        return; // kept until a handler is set
    m_pending = false;
    m_handler();
}

} // namespace platform
