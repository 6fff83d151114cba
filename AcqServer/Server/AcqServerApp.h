#pragma once
// The server program's life: project, single running copy per project (a second start hands over
// to the running copy, which restarts), start delay, the station's files, modules started and
// stopped in slot order, restart and shutdown.
#include "CommandLine.h"
#include "ServerCore.h"

#include <QObject>
#include <memory>

class TEvents;
class QTimer;

namespace platform {
class SingleInstance;
class TerminationSignals;
}

namespace acqserver {

class ServerControl;

class AcqServerApp : public QObject {
    Q_OBJECT
  public:
    explicit AcqServerApp(CommandLine commandLine, QObject *parent = nullptr);
    ~AcqServerApp() override;

    // Resolves the project and takes the single copy. Returns -1 when the server runs on (the
    // modules are loaded after the start delay), else the exit code: 0 after a hand-over to the
    // running copy, 1 when no project could be found or the running copy did not answer.
    int start();
    // Stops and unloads the modules, reads the files again and starts them (on another project
    // when one is given).
    void restart(const std::string &projectFile = {});
    // Stops and unloads the modules; the server stays without modules.
    void shutdown();
    bool running() const { return running_; }

    ServerCore &core() { return core_; }
    ServerControl &control() { return *control_; }
    const CommandLine &commandLine() const { return commandLine_; }
    // The instance name of a project: one running copy per project.
    static QString instanceName(const std::string &projectFile);
    // The local station of a project (its station list).
    static int localStationOf(const std::string &projectFile);

    // SIGTERM and SIGINT: shutdown() and the end of the event loop; SIGHUP: restart().
    void handleTerminationSignals();
    // Tells the service manager the server's state ("READY=1", ...) when it runs as a notify service.
    static void notifyService(const char *state);

  signals:
    void started();
    void restarted();
    void stopped();

  private:
    bool resolveProject();
    void startServer();
    void onMessage(const QByteArray &message);
    void bindEvents();
    void unbindEvents();
    // The single running copy moves to another project; false when a copy runs on that one.
    bool moveInstance(const std::string &projectFile);

    CommandLine commandLine_;
    ServerCore core_;
    std::unique_ptr<ServerControl> control_; // control port, server users, redundancy
    std::unique_ptr<platform::SingleInstance> single_;
    std::unique_ptr<TEvents> events_;
    QTimer *delayTimer_ = nullptr;
    platform::TerminationSignals *signals_ = nullptr;
    bool running_ = false;
};

} // namespace acqserver
