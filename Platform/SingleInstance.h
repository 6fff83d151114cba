#pragma once
// Single running copy of a program for one name (a program prefix plus a path): a lock file in
// the machine-wide runtime folder tells whether a copy of any account runs, and a local socket
// carries a message to it. The socket is reachable by the same account only; messages from
// other accounts are refused.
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

    // The account of the running copy when it is another one than this process's (a message
    // cannot reach it then); empty otherwise.
    QString otherAccount() const;

    QString socketName() const { return socketName_; }
    QString lockName() const { return lockName_; }

signals:
    void messageReceived(const QByteArray &message);

private:
    void onNewConnection();
    QString socketName_;
    QString lockName_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    bool primary_ = false;
};

} // namespace platform
