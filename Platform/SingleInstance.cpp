#include "SingleInstance.h"

#include "Log.h"
#include "RuntimeFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalSocket>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
constexpr qsizetype kMaxMessage = 65536;
}

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent) {
    QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    const QString base = runtimeFolder() + "/veran-" + QString::fromLatin1(hash);
    socketName_ = base + ".sock";
    lockName_ = base + ".lock";
    lock_ = std::make_unique<QLockFile>(lockName_);
    lock_->setStaleLockTime(0);
}

QString SingleInstance::otherAccount() const {
    if (primary_)
        return {};
    struct stat st {};
    if (::stat(QFile::encodeName(lockName_).constData(), &st) != 0 || st.st_uid == ::getuid())
        return {};
    const struct passwd *pw = ::getpwuid(st.st_uid);
    const QString uid = QString::number(st.st_uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) + " (uid " + uid + ")" : "uid " + uid;
}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
    if (primary_)
        lock_->unlock();
}

bool SingleInstance::acquire() {
    if (primary_)
        return true;
    if (!lock_->tryLock(100))
        return false;
    // Other accounts read the lock to tell a running copy from a stale lock.
    shareWithGroup(lockName_);
    primary_ = true;
    QLocalServer::removeServer(socketName_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!server_->listen(socketName_))
        log::warning("Single-copy socket not opened: " + server_->errorString().toStdString());
    return true;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket *sock = server_->nextPendingConnection()) {
        struct ucred cred {};
        socklen_t len = sizeof(cred);
        if (::getsockopt(static_cast<int>(sock->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
            cred.uid != ::getuid()) {
            log::warning("Message to the running copy refused: sender is another user");
            sock->abort();
            sock->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        connect(sock, &QLocalSocket::readyRead, sock, [sock, buffer] {
            *buffer += sock->readAll();
            if (buffer->size() > kMaxMessage)
                sock->abort();
        });
        connect(sock, &QLocalSocket::disconnected, this, [this, sock, buffer] {
            *buffer += sock->readAll();
            sock->deleteLater();
            if (buffer->size() > kMaxMessage)
                log::warning("Message to the running copy refused: longer than 64 KiB");
            else
                emit messageReceived(*buffer);
        });
    }
}

bool SingleInstance::sendToRunning(const QByteArray &message, int timeoutMs) const {
    QLocalSocket sock;
    sock.connectToServer(socketName_);
    if (!sock.waitForConnected(timeoutMs))
        return false;
    sock.write(message);
    if (!sock.waitForBytesWritten(timeoutMs))
        return false;
    sock.disconnectFromServer();
    if (sock.state() != QLocalSocket::UnconnectedState)
        sock.waitForDisconnected(timeoutMs);
    return true;
}

} // namespace platform
