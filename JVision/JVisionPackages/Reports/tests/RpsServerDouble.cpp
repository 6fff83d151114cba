// A report builder server double for the report button's tests: the server face
// ("/Automation --socket <path>") over the builder's interface file, answering from a script and
// writing every call with its arguments to a log.
//
//   RPS_DOUBLE_LOG     the log file, one line a call: "<method> <arguments>"
//   RPS_DOUBLE_SCRIPT  "<method>=<answer>;...": a number answers it; "die" ends the process with
//                      SIGKILL inside the call; "gate:<file>" answers 0 once the file exists.
//                      Every other call answers 0; GetApplHandle answers the window 0x5A00001.
#include "JReportsIpc.h"
#include "rep_IJReportsSrv_merged.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QRemoteObjectHost>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

QMap<QString, QString> script() {
    QMap<QString, QString> out;
    for (const QString &part : qEnvironmentVariable("RPS_DOUBLE_SCRIPT").split(';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf('=');
        if (eq > 0)
            out.insert(part.left(eq), part.mid(eq + 1));
    }
    return out;
}

class TDouble : public IJReportsSrvSource {
  public:
    int answer(const QString &method, const QStringList &args) {
        QFile log(qEnvironmentVariable("RPS_DOUBLE_LOG"));
        if (log.open(QIODevice::Append)) {
            log.write((method + (args.isEmpty() ? QString() : " " + args.join(' ')) + "\n").toUtf8());
            log.close();
        }
        const QString a = script_.value(method);
        if (a == "die")
            ::kill(::getpid(), SIGKILL);
        if (a.startsWith("gate:")) {
            while (!QFile::exists(a.mid(5)))
                QThread::msleep(20);
            return 0;
        }
        return a.isEmpty() ? 0 : a.toInt();
    }
    int Init(const QString &p) override { return answer("Init", {p}); }
    int LoadReport(const QString &id) override { return answer("LoadReport", {id}); }
    int GenerateLoadedReport(int s) override { return answer("GenerateLoadedReport", {QString::number(s)}); }
    ApplHandleReply GetApplHandle(qint64 h) override {
        return ApplHandleReply(answer("GetApplHandle", {QString::number(h)}), 0x5A00001);
    }
    int LoadReportByString(const QString &id) override { return answer("LoadReportByString", {id}); }
    int LoadReportByName(const QString &n) override { return answer("LoadReportByName", {n}); }
    int ShowFormedReport() override { return answer("ShowFormedReport", {}); }
    int PrintFormedReport() override { return answer("PrintFormedReport", {}); }
    int SaveFormedRpToFile(const QString &f) override { return answer("SaveFormedRpToFile", {f}); }
    int ExpFormedRpToXLS(const QString &f, int o) override {
        return answer("ExpFormedRpToXLS", {f, QString::number(o)});
    }
    int ExpFormedRpToHTML(const QString &f, int o) override {
        return answer("ExpFormedRpToHTML", {f, QString::number(o)});
    }
    int ExpFormedRpToTXT(const QString &f, int o) override {
        return answer("ExpFormedRpToTXT", {f, QString::number(o)});
    }
    int GenerateLoadedReportWoA(int s) override { return answer("GenerateLoadedReportWoA", {QString::number(s)}); }

  private:
    QMap<QString, QString> script_ = script();
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--socket");
    if (!args.contains("/Automation") || at < 0 || at + 1 >= args.size())
        return 2;
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(args[at + 1]))
        return 3;
    QRemoteObjectHost host;
    TDouble source;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        QLocalSocket *s = server.nextPendingConnection();
        if (!s)
            return;
        host.addHostSideConnection(s);
        host.enableRemoting(&source, jreports::kJReportsSrvObject);
        QObject::connect(s, &QLocalSocket::disconnected, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    return app.exec();
}
