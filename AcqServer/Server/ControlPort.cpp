/*
 * Accepts TLS clients and answers framed XML requests through one handler. incomingConnection()
 * wraps each socket in a ControlConnection, a child of the port, so the child list serves as the
 * connection list. Received bytes pass through reader_ to onReadable(), which calls the handler
 * and writes its answer. Each connection has two timers, one for an unfinished handshake or
 * request and one for silence, and its closing_ flag makes sure that it is closed once.
 */
#include "ControlPort.h"

#include "ServerLog.h"

#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace acqserver {

namespace {
void logLine(const std::string &text) {
    ServerLog::instance().add("AcqServer", text);
}
} // namespace

ControlPort::ControlPort(QObject *parent) : QTcpServer(parent) {}

ControlPort::~ControlPort() {
    closeAll(0);
}

bool ControlPort::open(const QHostAddress &address, uint16_t port, const QSslCertificate &certificate,
                       const QSslKey &key, std::string *error) {
    // Opening again first drops the listener and the clients that used the previous certificate.
    closeAll(0);
    if (!QSslSocket::supportsSsl()) {
        *error = "TLS недоступен (нет библиотеки OpenSSL)";
        return false;
    }
    certificate_ = certificate;
    key_ = key;
    setMaxPendingConnections(kMaxConnections);
    if (!listen(address, port)) {
        *error = errorString().toStdString();
        return false;
    }
    return true;
}

void ControlPort::closeAll(int waitMs) {
    if (isListening())
        close();
    const QList<ControlConnection *> all = findChildren<ControlConnection *>(Qt::FindDirectChildrenOnly);
    // One deadline is shared by all connections: with waitMs 2000, if the first takes 1500, the
    // others have 500 left together. With 0 nothing is waited for and the sockets are simply
    // aborted.
    QDeadlineTimer deadline(waitMs);
    for (ControlConnection *c : all) {
        QSslSocket *s = c->socket();
        // Answers in flight are sent first, within the common wait.
        while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() > 0 && !deadline.hasExpired())
            if (!s->waitForBytesWritten(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
                break;
        s->disconnectFromHost();
        // Capped at one second, so that a single peer that does not finish closing cannot use up a
        // long common wait.
        if (s->state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
            s->waitForDisconnected(
                static_cast<int>(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 1000))));
        s->abort();
        delete c;
    }
}

int ControlPort::connectionCount() const {
    return static_cast<int>(findChildren<ControlConnection *>(Qt::FindDirectChildrenOnly).size());
}

int ControlPort::userCount() const {
    int n = 0;
    for (ControlConnection *c : findChildren<ControlConnection *>(Qt::FindDirectChildrenOnly))
        n += c->session().userId.empty() ? 0 : 1;
    // Counts connections with a user id, so a user logged in over two connections counts twice.
    return n;
}

void ControlPort::incomingConnection(qintptr descriptor) {
    auto *socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Tested before the new connection becomes a child: with 32 open, the next is refused. The
    // descriptor is already attached, so the peer can be named in the log.
    if (connectionCount() >= kMaxConnections) {
        logLine("^clr_0x0080FF|Управление: слишком много соединений, соединение с " +
                socket->peerAddress().toString().toStdString() + " закрыто");
        socket->abort();
        delete socket;
        return;
    }
    QSslConfiguration conf = socket->sslConfiguration();
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    conf.setLocalCertificate(certificate_);
    conf.setPrivateKey(key_);
    conf.setPeerVerifyMode(QSslSocket::VerifyNone); // clients prove themselves by REGUSER
    socket->setSslConfiguration(conf);
    // The connection takes over the socket and connects its signals before encryption starts, so a
    // handshake error already finds a handler.
    new ControlConnection(this, socket);
    socket->startServerEncryption();
}

ControlConnection::ControlConnection(ControlPort *port, QSslSocket *socket)
    : QObject(port), port_(port), socket_(socket), frameTimer_(new QTimer(this)), idleTimer_(new QTimer(this)) {
    socket_->setParent(this);
    // Kept as text because the log line in drop() needs it even after the socket has lost its
    // peer.
    session_.peer = socket_->peerAddress().toString();
    socket_->setReadBufferSize(64 * 1024);
    frameTimer_->setSingleShot(true);
    idleTimer_->setSingleShot(true);
    connect(frameTimer_, &QTimer::timeout, this, [this] { drop("запрос не получен вовремя"); });
    connect(idleTimer_, &QTimer::timeout, this, [this] { drop({}); });
    connect(socket_, &QSslSocket::readyRead, this, &ControlConnection::onReadable);
    connect(socket_, &QSslSocket::disconnected, this, [this] { drop({}); });
    connect(socket_, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &) { drop("ошибка TLS"); });
    connect(socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A close by the peer is left to the disconnected signal; other socket errors drop the
        // connection here.
        if (e != QAbstractSocket::RemoteHostClosedError)
            drop({});
    });
    connect(socket_, &QSslSocket::encrypted, frameTimer_, &QTimer::stop);
    // The handshake must end in the time of a frame.
    frameTimer_->start(acqctl::kFrameTimeoutMs);
    idleTimer_->start(acqctl::kIdleMs);
}

ControlConnection::~ControlConnection() = default;

void ControlConnection::drop(const std::string &reason) {
    if (closing_)
        return;
    // Set before abort(), whose disconnected signal calls drop() again and then returns at once.
    // Deletion is deferred because this often runs inside a signal of the connection's own socket
    // or timer.
    closing_ = true;
    frameTimer_->stop();
    idleTimer_->stop();
    if (!reason.empty())
        logLine("^clr_0x0080FF|Управление: соединение с " + session_.peer.toStdString() + " закрыто: " + reason);
    socket_->abort();
    deleteLater();
}

// A running timer is not restarted, so a peer that sends a request byte by byte still has to
// finish it within one frame time.
void ControlConnection::armFrameTimer() {
    if (reader_.empty())
        frameTimer_->stop();
    else if (!frameTimer_->isActive())
        frameTimer_->start(acqctl::kFrameTimeoutMs);
}

void ControlConnection::onReadable() {
    if (closing_)
        return;
    idleTimer_->start(acqctl::kIdleMs);
    reader_.append(socket_->readAll());
    // One read may hold several requests. With two and a half in the buffer, two are answered in
    // order and the rest stays in reader_, with the frame timer armed after the loop.
    for (;;) {
        QByteArray xml;
        const acqctl::FrameReader::State st = reader_.next(&xml);
        if (st == acqctl::FrameReader::State::TooLong) {
            drop("слишком длинный запрос");
            return;
        }
        if (st == acqctl::FrameReader::State::NeedMore)
            break;
        frameTimer_->stop();
        auto request = acqctl::fromXml(xml);
        // Messages marked as answers are refused too, since a client may only send requests.
        if (!request || request->answer) {
            drop("неверный запрос");
            return;
        }
        bool closeAfter = false;
        acqctl::ControlMessage answer = acqctl::answerTo(*request, acqctl::resUnknown, "Неизвестная команда");
        if (port_->handler_)
            answer = port_->handler_(session_, *request, &closeAfter);
        // The connection may have been dropped while the handler ran; its socket is then aborted
        // and the answer is discarded.
        if (closing_)
            return;
        socket_->write(acqctl::toFrame(answer));
        if (closeAfter) {
            // Requests behind this one are not read. disconnectFromHost() first sends the pending
            // answer. As closing_ turns drop() into a no-op, deletion is connected here
            // separately, and the timer covers a peer that never completes the close.
            closing_ = true;
            frameTimer_->stop();
            idleTimer_->stop();
            socket_->disconnectFromHost();
            connect(socket_, &QSslSocket::disconnected, this, &QObject::deleteLater);
            QTimer::singleShot(acqctl::kFrameTimeoutMs, this, &QObject::deleteLater);
            return;
        }
    }
    armFrameTimer();
}

} // namespace acqserver
