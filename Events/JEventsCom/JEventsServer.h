#pragma once
// The server's local socket: one IJEventsSrv object per client connection; a dropped connection
// counts as DeInit; the server started for its clients ends with the last of them.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QTimer>
#include <memory>
#include <set>

class QLocalSocket;

namespace jec {

class JEventsServer : public QObject {
    Q_OBJECT
  public:
    explicit JEventsServer(const QString &socketPath, QObject *parent = nullptr);
    ~JEventsServer() override;

    // Takes the socket's lock (waiting for a server that is still ending) and listens.
    bool listen(QString *error);
    // Ends the process when the last client has gone, and when none came within a minute of
    // listening or of the last connection that asked for nothing.
    void setQuitWhenIdle(bool on) { quitWhenIdle_ = on; }
    // Asked to end (SIGTERM, as a service's stop sends it to the server's clients at the same
    // time): the clients still connected are served until they have gone, graceMs at most, so
    // that what they record while they end reaches this server rather than a new one.
    void endWhenIdle(int graceMs);
    int sessionCount() const { return static_cast<int>(sessions_.size()); }
    // Stops listening and frees the project writers (each finishes its queue).
    void shutdown();

  signals:
    void idle();

  private:
    static constexpr int kIdleGraceMs = 60000;
    void onNewConnection();
    void onSessionEnded(QObject *session);
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::set<QObject *> sessions_;
    QTimer idleGrace_;
    bool quitWhenIdle_ = false;
};

} // namespace jec
