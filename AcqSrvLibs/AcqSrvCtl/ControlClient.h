#pragma once
// A blocking client of the server's control port for one thread: a TLS connection that accepts
// only a server showing one of the trusted certificates (the project's own), and request/answer
// calls with a time limit.
#include "ControlProtocol.h"

#include <QList>
#include <QSslCertificate>
#include <memory>
#include <optional>
#include <string>

class QSslSocket;

namespace acqctl {

class ControlClient {
  public:
    ControlClient();
    ~ControlClient();
    ControlClient(const ControlClient &) = delete;
    ControlClient &operator=(const ControlClient &) = delete;

    // Connects, makes the TLS session and exchanges CONNECT. False with error() when any step fails
    // or the server's certificate is not a trusted one.
    bool open(const std::string &host, uint16_t port, const QList<QSslCertificate> &trusted, int timeoutMs);
    // Sends a request and waits for its answer; nothing (and the connection closed) on a failure.
    std::optional<ControlMessage> call(const ControlMessage &request, int timeoutMs);
    void close();
    bool connected() const;
    const std::string &error() const { return error_; }

  private:
    std::unique_ptr<QSslSocket> socket_;
    FrameReader reader_;
    std::string error_;
};

// The certificates a client of the project trusts (its control certificate), empty when missing.
QList<QSslCertificate> projectCertificates(const std::string &projectFile);

} // namespace acqctl
