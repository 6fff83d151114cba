#pragma once
// Debian's Firebird server (firebird3.0-server) run by a test on a loopback port, with a root,
// security database, lock folder and SYSDBA password of its own; never the system's service.
// Killed when the object goes.
#include "TempProject.h"

#include <QProcess>
#include <string>

namespace testing_support {

class FirebirdServer {
  public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // The server program is installed.
    static bool installed();
    // Starts the server and waits until its port answers; false (with the reason) when it does not.
    bool start(std::string *error = nullptr);
    // SIGKILL, as a crash or a power cut would end it.
    void kill();
    bool running() const;

    uint16_t port() const { return port_; }
    const std::string &password() const { return password_; }
    // "127.0.0.1/<port>:<file>"
    std::string database(const std::string &file) const;
    // Makes the installation's archive reader user (the login the reading exports use) on the
    // server, through a database of the server.
    void addInstallationReader(const std::string &database) const;
    // Folder for the server's database files (a file there belongs to the test).
    std::string dataFolder() const { return dir_.path(); }
    std::string log() const;

  private:
    TempFolder dir_;
    std::string root_;
    uint16_t port_ = 0;
    std::string password_;
    QProcess process_;
};

} // namespace testing_support
