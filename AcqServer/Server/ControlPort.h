#pragma once
// The server's control port: TLS connections with length-prefixed XML requests. A malformed,
// oversized or slow request closes that connection only.
#include "ControlProtocol.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <functional>
#include <string>

class QSslSocket;
class QTimer;

namespace acqserver {

// What the server knows of one control connection.
struct ControlSession {
    QString peer;
    std::string userId;   // set by REGUSER
    std::string userName; // as typed
    int failedLogins = 0;
};

class ControlConnection;

class ControlPort : public QTcpServer {
    Q_OBJECT
  public:
    // The answer to a request; closeAfter closes the connection once the answer is sent.
    using Handler =
        std::function<acqctl::ControlMessage(ControlSession &, const acqctl::ControlMessage &, bool *closeAfter)>;
    static constexpr int kMaxConnections = 32;

    explicit ControlPort(QObject *parent = nullptr);
    ~ControlPort() override;

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    bool open(const QHostAddress &address, uint16_t port, const QSslCertificate &certificate, const QSslKey &key,
              std::string *error);
    // Stops listening and closes every connection, waiting up to waitMs for answers in flight.
    void closeAll(int waitMs);
    int connectionCount() const;
    int userCount() const;

  protected:
    void incomingConnection(qintptr descriptor) override;

  private:
    friend class ControlConnection;
    Handler handler_;
    QSslCertificate certificate_;
    QSslKey key_;
};

class ControlConnection : public QObject {
    Q_OBJECT
  public:
    ControlConnection(ControlPort *port, QSslSocket *socket);
    ~ControlConnection() override;
    const ControlSession &session() const { return session_; }
    QSslSocket *socket() const { return socket_; }
    // Closes the connection (once); reason goes to the log when not empty.
    void drop(const std::string &reason);

  private:
    void onReadable();
    void armFrameTimer();

    ControlPort *port_;
    QSslSocket *socket_;
    acqctl::FrameReader reader_;
    ControlSession session_;
    QTimer *frameTimer_;
    QTimer *idleTimer_;
    bool closing_ = false;
};

} // namespace acqserver
