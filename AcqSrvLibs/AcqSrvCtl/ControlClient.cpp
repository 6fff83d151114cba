/*
 * Opens a TLS connection to the server, pins it to the trusted certificates and runs requests over
 * it one at a time. open() must succeed before call() can be used, and it uses call() itself for
 * the first CONNECT exchange. Bytes from the socket collect in the frame reader, which call()
 * empties until the answer to its command turns up. Failures leave their text in error_, and a
 * broken or timed-out exchange closes the connection, so the next use needs a new open(). All
 * waiting is done with Qt's blocking calls, so no event loop is needed.
 */
#include "ControlClient.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>

namespace acqctl {
namespace {

// Compares SHA-256 digests of the whole certificates, so a match means the very same certificate,
// not merely the same subject or issuer. A null certificate never matches on either side.
bool trustedPeer(const QSslCertificate &peer, const QList<QSslCertificate> &trusted) {
    if (peer.isNull())
        return false;
    const QByteArray d = peer.digest(QCryptographicHash::Sha256);
    for (const QSslCertificate &c : trusted)
        if (!c.isNull() && c.digest(QCryptographicHash::Sha256) == d)
            return true;
    return false;
}

} // namespace

// Every certificate in the PEM file is returned, and each one is trusted on its own.
QList<QSslCertificate> projectCertificates(const std::string &projectFile) {
    if (projectFile.empty())
        return {};
    return QSslCertificate::fromPath(QString::fromStdString(certificateFile(projectFile)), QSsl::Pem);
}

ControlClient::ControlClient() = default;
ControlClient::~ControlClient() {
    close();
}

bool ControlClient::connected() const {
    // The socket counts as connected before the TLS handshake is over, so encryption is tested as
    // well.
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState && socket_->isEncrypted();
}

void ControlClient::close() {
    if (!socket_)
        return;
    // Tries an orderly shutdown first and gives it up to a second. The state is read again because
    // disconnectFromHost() may finish at once, leaving nothing to wait for. abort() then drops
    // whatever is left.
    if (socket_->state() != QAbstractSocket::UnconnectedState) {
        socket_->disconnectFromHost();
        if (socket_->state() != QAbstractSocket::UnconnectedState)
            socket_->waitForDisconnected(1000);
    }
    socket_->abort();
    socket_.reset();
    // Half a frame left from this connection would otherwise be put in front of the next one's
    // bytes and spoil its length prefix. error_ is kept on purpose, since callers set it before
    // closing.
    reader_.clear();
}

bool ControlClient::open(const std::string &host, uint16_t port, const QList<QSslCertificate> &trusted, int timeoutMs) {
    close();
    error_.clear();
    if (!QSslSocket::supportsSsl()) {
        error_ = "TLS недоступен (нет библиотеки OpenSSL)";
        return false;
    }
    if (trusted.isEmpty()) {
        error_ = "Нет сертификата сервера проекта";
        return false;
    }
    // One limit for all the steps: with 5000 ms, a handshake that takes 3000 leaves 2000 for the
    // CONNECT answer. The max with 1 used on the waits keeps a negative value, which Qt reads as
    // no limit, from being passed.
    QDeadlineTimer deadline(timeoutMs);
    socket_ = std::make_unique<QSslSocket>();
    QSslConfiguration conf = socket_->sslConfiguration();
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    conf.setCaCertificates(trusted);
    socket_->setSslConfiguration(conf);
    // The project's certificate is its own: it names no host, so only the certificate itself is
    // checked, and nothing else is accepted.
    QSslSocket *s = socket_.get();
    // Connected before the handshake starts, so that it can act while waitForEncrypted() runs.
    // Errors are ignored only when the peer's digest matches; otherwise the handshake fails. The
    // list is captured by value, and the connection ends with the socket.
    QObject::connect(s, &QSslSocket::sslErrors, s, [s, trusted](const QList<QSslError> &errors) {
        if (trustedPeer(s->peerCertificate(), trusted))
            s->ignoreSslErrors(errors);
    });
    socket_->connectToHostEncrypted(QString::fromStdString(host), port, QString::fromStdString(host));
    if (!socket_->waitForEncrypted(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
        // The text is built before abort() and reset(), as it needs the socket's own error.
        error_ = "Нет соединения с сервером " + host + ":" + std::to_string(port) + ": " +
                 socket_->errorString().toStdString();
        socket_->abort();
        socket_.reset();
        return false;
    }
    // Needed even after a good handshake: sslErrors is not emitted when verification finds no
    // error, for instance for a certificate issued by a trusted one. Only an exact match may go
    // on.
    if (!trustedPeer(socket_->peerCertificate(), trusted)) {
        error_ = "Сертификат сервера " + host + " не является сертификатом проекта";
        socket_->abort();
        socket_.reset();
        return false;
    }
    ControlMessage hello = request("CONNECT");
    hello.set("Version", kProtocolVersion);
    auto answer = call(hello, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    // call() has already put the reason into error_, so it is not replaced here.
    if (!answer)
        return false;
    if (answer->result() != resOk) {
        error_ = answer->attr("Error", "Сервер отказал в соединении");
        close();
        return false;
    }
    return true;
}

std::optional<ControlMessage> ControlClient::call(const ControlMessage &req, int timeoutMs) {
    if (!connected()) {
        error_ = "Нет соединения с сервером";
        return std::nullopt;
    }
    QDeadlineTimer deadline(timeoutMs);
    const QByteArray frame = toFrame(req);
    // The four bytes of length prefix do not count towards the limit. Nothing has been written
    // yet, so the connection stays open and usable.
    if (static_cast<uint32_t>(frame.size() - 4) > kMaxFrame) {
        error_ = "Слишком длинный запрос";
        return std::nullopt;
    }
    socket_->write(frame);
    // One wait may send only part of the frame, so it repeats until the socket's buffer is empty,
    // within the same deadline.
    while (socket_->bytesToWrite() > 0) {
        if (!socket_->waitForBytesWritten(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            error_ = "Запрос не отправлен: " + socket_->errorString().toStdString();
            close();
            return std::nullopt;
        }
    }
    for (;;) {
        // Takes what has already arrived before waiting, because waitForReadyRead() waits for new
        // data only.
        if (socket_->bytesAvailable() > 0)
            reader_.append(socket_->readAll());
        QByteArray xml;
        FrameReader::State st = reader_.next(&xml);
        // After a bad length the start of the next frame cannot be found, so the connection cannot
        // be continued.
        if (st == FrameReader::State::TooLong) {
            error_ = "Ответ сервера слишком длинный";
            close();
            return std::nullopt;
        }
        if (st == FrameReader::State::Frame) {
            auto m = fromXml(xml);
            if (!m || !m->answer) {
                error_ = "Неверный ответ сервера";
                close();
                return std::nullopt;
            }
            // Answers are matched by command name. The loop goes round again without waiting, as
            // the next frame may already be in the reader.
            if (m->command != req.command)
                continue; // a late answer to an abandoned request
            // A refusal is still returned as an answer, with error_ set, and the connection stays
            // open. Callers must check result() and not just whether they got a message.
            if (m->result() != resOk)
                error_ = m->attr("Error", "Сервер не выполнил команду " + req.command);
            return m;
        }
        if (deadline.hasExpired() ||
            !socket_->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            // The state is read before close() changes it, to tell a silent server from a lost
            // link. Closing also ensures that an answer arriving too late cannot be taken for that
            // of a later call.
            error_ = socket_->state() == QAbstractSocket::ConnectedState ? "Сервер не ответил на команду " + req.command
                                                                         : "Соединение с сервером разорвано";
            close();
            return std::nullopt;
        }
    }
}

} // namespace acqctl
