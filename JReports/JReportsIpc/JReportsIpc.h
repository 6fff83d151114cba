#pragma once
// Where a client finds the report builder's server: its registration record, a fresh socket in
// the user's own runtime folder, and a client that starts its own single-use server process
// ("/Automation --socket <path>") and reaches IJReportsSrv over that socket.
#include "Platform/ComRegistration.h"

#include <QProcess>
#include <QString>
#include <memory>

class QLocalSocket;
class QRemoteObjectNode;
class IJReportsSrvReplica;

namespace jreports {

inline const QString kJReportsClsid = QStringLiteral("{EF3C287B-8904-4FF9-80A0-7E852BB5D342}");
inline const QString kJReportsLibid = QStringLiteral("{A87CF107-BB5F-4E6F-AF11-37ED0DD61691}");
inline const QString kJReportsProgId = QStringLiteral("JReports.JReportsSrv");
inline const QString kJReportsDescription = QStringLiteral("ZOLVAR JReports COM-server");
// The name the server object is published under on its socket.
inline const QString kJReportsSrvObject = QStringLiteral("JReportsSrv");

platform::LocalServerRecord jreportsServerRecord();
// The registered server program, else JReports in the given folder.
QString jreportsServerProgram(const QString &fallbackFolder);

// A socket path no server uses yet, in "jreports" (mode 0700) of the account's runtime folder.
QString freshServerSocketPath();

class JReportsClient {
  public:
    // program: the server program; empty for the registered one (else the program folder's).
    explicit JReportsClient(QString program = {});
    ~JReportsClient();
    JReportsClient(const JReportsClient &) = delete;
    JReportsClient &operator=(const JReportsClient &) = delete;

    // Starts a server of its own on a fresh socket and waits until its object answers.
    bool start(QString *error = nullptr, int timeoutMs = 30000);
    IJReportsSrvReplica *server() const { return replica_.get(); }
    QProcess &process() { return process_; }
    const QString &socketPath() const { return socketPath_; }
    // Drops the connection (the server then ends) and waits for the process to end.
    bool close(int timeoutMs = 30000);

  private:
    QString program_;
    QString socketPath_;
    QProcess process_;
    std::unique_ptr<QRemoteObjectNode> node_;
    std::unique_ptr<IJReportsSrvReplica> replica_;
    QLocalSocket *socket_ = nullptr;
};

} // namespace jreports
