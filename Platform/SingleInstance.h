#pragma once
// Single running copy of a program for one name (a program prefix plus a path): a lock file
// tells whether a copy runs, and a local socket carries a message to it. The socket is
// reachable by the same user only; messages from other users are refused.
#include <QByteArray>
#include <QLockFile>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the running copy (it then listens for messages).
    bool acquire();
    bool isPrimary() const { return primary_; }
    // Sends a message (at most 64 KiB, longer ones are dropped) to the running copy; false when none
    // answers in time.
    bool sendToRunning(const QByteArray &message, int timeoutMs = 3000) const;

    QString socketName() const { return socketName_; }
    static QString runtimeFolder();

signals:
    void messageReceived(const QByteArray &message);

private:
    void onNewConnection();
    QString socketName_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    bool primary_ = false;
};

} // namespace platform
