#include "JEventsServer.h"

#include "JEventsSrvImpl.h"
#include "Platform/Log.h"
#include "Platform/RuntimeFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QRemoteObjectHost>
#include <QTimer>
#include <sys/socket.h>
#include <sys/types.h>

namespace jec {

namespace {
QString peerText(QLocalSocket *socket) {
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0)
        return QString("pid=%1 uid=%2 gid=%3").arg(cred.pid).arg(cred.uid).arg(cred.gid);
    return QStringLiteral("(неизвестный клиент)");
}

// One client's connection, host node and IJEventsSrv object.
class Session : public QObject {
  public:
    Session(QLocalSocket *socket, const QString &peer, QObject *parent)
        : QObject(parent), socket_(socket), host_(this), impl_(peer, this) {
        socket_->setParent(this);
        // The connection first: a host without an address has no source I/O before it.
        host_.addHostSideConnection(socket_);
        if (!host_.enableRemoting(&impl_, QStringLiteral("JEventsSrv")))
            platform::log::error("JEventsCom: объект сервера не опубликован");
    }
    void end() { impl_.DeInit(); }
    bool clientCame() const { return impl_.ClientCame(); }

  private:
    QLocalSocket *socket_;
    QRemoteObjectHost host_;
    TJEventsSrvImpl impl_;
};
} // namespace

JEventsServer::JEventsServer(const QString &socketPath, QObject *parent) : QObject(parent), socketPath_(socketPath) {
    connect(&server_, &QLocalServer::newConnection, this, &JEventsServer::onNewConnection);
    idleGrace_.setSingleShot(true);
    idleGrace_.setInterval(kIdleGraceMs);
    connect(&idleGrace_, &QTimer::timeout, this, [this] {
        if (quitWhenIdle_ && sessions_.empty())
            emit idle();
    });
}

JEventsServer::~JEventsServer() {
    shutdown();
}

bool JEventsServer::listen(QString *error) {
    lock_ = std::make_unique<QLockFile>(socketPath_ + ".lock");
    lock_->setStaleLockTime(0);
    // A server that is still ending holds the lock a while: wait for it, but give way at once to
    // a server that answers (several clients may start one at the same moment).
    QElapsedTimer waited;
    waited.start();
    while (!lock_->tryLock(100)) {
        QLocalSocket probe;
        probe.connectToServer(socketPath_);
        const bool answers = probe.waitForConnected(200);
        probe.abort();
        if (answers || waited.elapsed() > 60000) {
            if (error)
                *error = "Сервер событий этого проекта уже работает: " + socketPath_;
            return false;
        }
    }
    // Other accounts read the lock to tell a running server from a stale lock.
    platform::shareWithGroup(socketPath_ + ".lock");
    QLocalServer::removeServer(socketPath_);
    // Reachable by the server's account and the runtime folder's group only.
    server_.setSocketOptions(QLocalServer::UserAccessOption | QLocalServer::GroupAccessOption);
    if (!server_.listen(socketPath_)) {
        if (error)
            *error = server_.errorString();
        return false;
    }
    platform::log::info("Сервер событий слушает " + socketPath_.toStdString());
    idleGrace_.start();
    return true;
}

void JEventsServer::onNewConnection() {
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        QString peer = peerText(socket);
        platform::log::info("Клиент подключился: " + peer.toStdString());
        auto *session = new Session(socket, peer, this);
        sessions_.insert(session);
        connect(socket, &QLocalSocket::disconnected, this, [this, session, peer] {
            platform::log::info("Клиент отключился: " + peer.toStdString());
            onSessionEnded(session);
        });
        if (socket->state() != QLocalSocket::ConnectedState)
            onSessionEnded(session);
    }
}

void JEventsServer::onSessionEnded(QObject *session) {
    if (!sessions_.erase(session))
        return;
    // A client gone without DeInit is detached here.
    auto *s = static_cast<Session *>(session);
    const bool client = s->clientCame();
    s->end();
    session->deleteLater();
    if (!sessions_.empty() || !quitWhenIdle_)
        return;
    // A connection that asked for nothing (a server starting at the same moment that looks
    // whether one answers) does not end the server its clients are about to reach.
    if (client)
        emit idle();
    else
        idleGrace_.start();
}

void JEventsServer::endWhenIdle(int graceMs) {
    quitWhenIdle_ = true;
    if (sessions_.empty()) {
        emit idle();
        return;
    }
    platform::log::info("Сервер событий закончит работу, когда отключатся его клиенты (" +
                        std::to_string(sessions_.size()) + "), не позже чем через " + std::to_string(graceMs) +
                        " мс");
    QTimer::singleShot(graceMs, this, [this] { emit idle(); });
}

void JEventsServer::shutdown() {
    if (server_.isListening()) {
        server_.close();
        QLocalServer::removeServer(socketPath_);
    }
    for (QObject *s : sessions_) {
        static_cast<Session *>(s)->end();
        delete s;
    }
    sessions_.clear();
    ProjectList::instance().Clear();
    if (lock_)
        lock_->unlock();
}

} // namespace jec
