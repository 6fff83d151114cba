#pragma once
// The server face: IJReportsSrv on the client's local socket. One connection is served (a client
// starts its own server process); a second is refused, and so is a peer of another account. The
// thirteen calls go to a bodies object; when the connection closes the process ends.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalSocket;
class QRemoteObjectHost;

namespace jreports {

// What each method of IJReportsSrv does with the program (0 success, 1 failure).
class TJReportsSrvBodies {
  public:
    virtual ~TJReportsSrvBodies() = default;
    virtual int Init(const QString &ProjFName) = 0;
    virtual int LoadReport(const QString &ReportID) = 0;
    virtual int GenerateLoadedReport(int ShowProgress) = 0;
    // The client's window in, the server's application window out.
    virtual int GetApplHandle(qint64 *ApplHandle) = 0;
    virtual int LoadReportByString(const QString &ReportID) = 0;
    virtual int LoadReportByName(const QString &ReportID) = 0;
    virtual int ShowFormedReport() = 0;
    virtual int PrintFormedReport() = 0;
    virtual int SaveFormedRpToFile(const QString &FileName) = 0;
    virtual int ExpFormedRpToXLS(const QString &FileName, int OpenDoc) = 0;
    virtual int ExpFormedRpToHTML(const QString &FileName, int OpenDoc) = 0;
    virtual int ExpFormedRpToTXT(const QString &FileName, int OpenDoc) = 0;
    virtual int GenerateLoadedReportWoA(int ShowProgress) = 0;
};

using TBodiesFactory = std::function<std::unique_ptr<TJReportsSrvBodies>()>;
// The bodies the server hands its calls to (tests give their own); by default TJReportsSrvImpl.
void SetServerBodies(TBodiesFactory factory);
std::unique_ptr<TJReportsSrvBodies> CreateServerBodies();

class TJReportsServer : public QObject {
    Q_OBJECT
  public:
    explicit TJReportsServer(QString socketPath, QObject *parent = nullptr);
    ~TJReportsServer() override;

    bool listen(QString *error);
    bool connected() const { return socket_ != nullptr; }

  signals:
    // The client's connection closed (or never came): the process ends.
    void finished();

  private:
    void onNewConnection();
    QString socketPath_;
    QLocalServer server_;
    QLocalSocket *socket_ = nullptr;
    std::unique_ptr<QRemoteObjectHost> host_;
    std::unique_ptr<QObject> source_;
};

} // namespace jreports
