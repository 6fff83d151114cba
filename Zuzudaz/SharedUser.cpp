/*
 * Keeps one name per code in a small locked file and wakes the other processes of the account when
 * it changes. write() replaces the file content and then connects to each socket in the same
 * folder that carries the same prefix. A process that called listen() checks who is connecting and
 * emits notified(). The notice carries no name, so the receiver has to call read() for the current
 * one.
 */
#include "SharedUser.h"

#include "Platform/Log.h"
#include "Platform/RuntimeFolder.h"

#include <QDir>
#include <QLocalSocket>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuzudaz {
namespace {
// Tested before a chunk is appended: with full 512-byte chunks, reading stops at 4096 bytes after
// eight of them.
constexpr qint64 kMaxName = 4096;

// The folder must belong to this account and be closed to others.
bool safeFolder(const QString &dir) {
    QByteArray p = QFile::encodeName(dir);
    ::mkdir(p.constData(), 0700);
    // lstat does not follow links, so a symbolic link at this path is not a directory here and is
    // refused. The mkdir result is ignored because an existing folder is the usual case.
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0)
        ::chmod(p.constData(), 0700);
    return true;
}
} // namespace

QString SharedUser::folder() {
    return platform::accountRuntimeFolder() + "/zuzudaz";
}

SharedUser::SharedUser(const std::string &code, QObject *parent) : QObject(parent) {
    QString dir = folder();
    // Creates the parent only; safeFolder() makes the last level itself, with mode 0700 from the
    // start.
    QDir().mkpath(QFileInfo(dir).absolutePath());
    if (!safeFolder(dir))
        platform::log::error("Shared user folder is not private: " + dir.toStdString());
    file_ = dir + "/" + QString::fromStdString(code);
    // The dot ends the code, so the pattern for code 12 does not match the socket 123.77.sock.
    socketPrefix_ = QString::fromStdString(code) + ".";
}

SharedUser::~SharedUser() {
    if (server_) {
        server_->close();
        QFile::remove(ownSocket_);
    }
}

std::string SharedUser::read() const {
    int fd = ::open(QFile::encodeName(file_).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    std::string data;
    struct stat st {};
    // The shared lock lets readers overlap but waits for a writer, so the moment between
    // truncating and writing is not seen.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && ::flock(fd, LOCK_SH) == 0) {
        char buf[512];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof(buf))) > 0 && static_cast<qint64>(data.size()) < kMaxName)
            data.append(buf, static_cast<size_t>(n));
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    // Takes off the line end added by write(). A logged-out state is stored as a lone newline and
    // so reads back as empty.
    while (!data.empty() && (data.back() == '\n' || data.back() == '\r'))
        data.pop_back();
    return data;
}

bool SharedUser::write(const std::string &name) {
    // No O_TRUNC here: the file may be cut only once the exclusive lock is held, or a reader could
    // find it empty.
    int fd = ::open(QFile::encodeName(file_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        platform::log::error("Shared user file not opened: " + file_.toStdString());
        return false;
    }
    bool ok = false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && ::flock(fd, LOCK_EX) == 0) {
        ::fchmod(fd, 0600);
        std::string data = name + "\n";
        ok = ::ftruncate(fd, 0) == 0 && ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    // Sent after the lock is released, so a receiver that reads at once is not held up by this
    // process.
    notifyOthers();
    return ok;
}

bool SharedUser::listen() {
    if (server_)
        return true;
    ownSocket_ = folder() + "/" + socketPrefix_ + QString::number(::getpid()) + ".sock";
    // A socket file left by an ended process that had the same process id would make listen()
    // fail.
    QLocalServer::removeServer(ownSocket_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SharedUser::onConnection);
    if (!server_->listen(ownSocket_)) {
        platform::log::warning("User change notices not received: " + server_->errorString().toStdString());
        // Dropping the server lets a later call try again, since a set server_ means already
        // listening.
        server_.reset();
        return false;
    }
    return true;
}

void SharedUser::onConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket *sock = server_->nextPendingConnection()) {
        struct ucred cred {};
        socklen_t len = sizeof(cred);
        if (::getsockopt(static_cast<int>(sock->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
            cred.uid != ::getuid()) {
            platform::log::warning("User change notice refused: sender is another account");
            sock->abort();
            sock->deleteLater();
            continue;
        }
        connect(sock, &QLocalSocket::disconnected, sock, &QObject::deleteLater);
        connect(sock, &QLocalSocket::readyRead, this, [this, sock] {
            sock->readAll();
            emit notified();
        });
    }
}

void SharedUser::notifyOthers() const {
    QDir dir(folder());
    // Sockets are not regular files; without QDir::System they would be missing from the list.
    const QStringList entries = dir.entryList({socketPrefix_ + "*.sock"}, QDir::System | QDir::Files);
    for (const QString &entry : entries) {
        QString path = dir.filePath(entry);
        if (path == ownSocket_)
            continue;
        QLocalSocket sock;
        sock.connectToServer(path);
        if (!sock.waitForConnected(300)) {
            // Only a refused or missing server proves the socket dead. After a timeout the file
            // stays, as its process may just be busy.
            if (sock.error() == QLocalSocket::ConnectionRefusedError ||
                sock.error() == QLocalSocket::ServerNotFoundError)
                QFile::remove(path); // left by a process that ended
            continue;
        }
        sock.write("changed\n");
        sock.waitForBytesWritten(300);
        sock.disconnectFromServer();
    }
}

} // namespace zuzudaz
