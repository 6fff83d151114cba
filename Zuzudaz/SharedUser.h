#pragma once
// The user logged in to a project, shared by the processes of one account on one computer: a
// runtime file (mode 0600, in a folder only the account can enter) holds the name, and each
// process that watches it listens on a local socket beside it for change notices.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>
#include <string>

namespace zuzudaz {

class SharedUser : public QObject {
    Q_OBJECT
  public:
    // code: the project's registry code. The folder is "zuzudaz" in the account's own runtime
    // folder: the shared user stays within one account.
    explicit SharedUser(const std::string &code, QObject *parent = nullptr);
    ~SharedUser() override;

    // The shared user's name (UTF-8), empty when nobody is logged in.
    std::string read() const;
    // Writes the name and tells every other watching process. False when the file cannot be written.
    bool write(const std::string &name);
    // Starts listening for notices on the calling thread (needs its event loop).
    bool listen();

    static QString folder();
    QString filePath() const { return file_; }

  signals:
    // A notice arrived (on the thread that called listen()).
    void notified();

  private:
    void onConnection();
    void notifyOthers() const;
    QString file_;
    QString socketPrefix_;
    QString ownSocket_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace zuzudaz
