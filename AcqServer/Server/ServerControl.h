#pragma once
// Remote control of the running server: the control port (loopback only unless the project enables
// reserving or remote control), the control users checked through the rights library, the
// commands of AcqSrvCtl and the redundancy of the station group.
#include "ControlCertificate.h"
#include "ControlPort.h"
#include "Reserving.h"
#include "ServerUsers.h"

#include <QObject>
#include <cstdint>
#include <string>

namespace acqserver {

class AcqServerApp;

class ServerControl : public QObject {
    Q_OBJECT
  public:
    // The right a control user needs.
    static constexpr const char *kRight = "ServerControl";
    static constexpr int kCloseWaitMs = 10000;

    explicit ServerControl(AcqServerApp &app);
    ~ServerControl() override;

    // At every start, before the modules load: the control identity, the users, the reserving
    // decision and the port.
    void start(const std::string &projectFile, int station);
    // After the modules started: the rights library (its retries of the users database must not
    // hold the modules back).
    void startUsers(const std::string &projectFile);
    // At shutdown: the control connections are closed (waiting up to ten seconds), the reserve's
    // watch and the users end.
    void stop();

    Reserving &reserving() { return reserving_; }
    ControlPort &port() { return port_; }
    ServerUsers &users() { return users_; }
    uint16_t portNumber() const { return portNumber_; }

  private:
    acqctl::ControlMessage handle(ControlSession &session, const acqctl::ControlMessage &request, bool *closeAfter);
    acqctl::ControlMessage regUser(ControlSession &session, const acqctl::ControlMessage &request);
    acqctl::ControlMessage status(const acqctl::ControlMessage &request);
    acqctl::ControlMessage modulesTree(const acqctl::ControlMessage &request);
    acqctl::ControlMessage log(const acqctl::ControlMessage &request);
    acqctl::ControlMessage moduleCommand(const acqctl::ControlMessage &request);
    void logLine(const std::string &text) const;

    AcqServerApp &app_;
    ServerUsers users_;
    Reserving reserving_;
    ControlPort port_;
    ControlIdentity identity_;
    uint16_t portNumber_ = acqctl::kDefaultPort;
    int64_t startedUtc_ = 0;
};

} // namespace acqserver
