/*
 * Publishes the report calls to one client through Qt Remote Objects on a local socket. listen()
 * opens the socket and starts a one-minute wait; onNewConnection() takes the first peer of the
 * same account, wraps fresh bodies in a source and publishes it on that connection. A remote call
 * then runs from the source through call() into the bodies. The server does not quit the process
 * itself: its owner has to handle finished().
 */
#include "Rpserver.h"

#include "JReportsIpc.h"
#include "Rpsrvimpl.h"
#include "rep_IJReportsSrv_merged.h"

#include "Platform/Log.h"

#include <QFile>
#include <QLocalSocket>
#include <QRemoteObjectHost>
#include <QTimer>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

namespace jreports {

namespace {

// Built on first use, so SetServerBodies does not depend on the order in which static objects are
// made.
TBodiesFactory &bodiesFactory() {
    static TBodiesFactory f;
    return f;
}

// Every call to its body; nothing raised leaves a call, a failure answers 1.
class TJReportsSrvSource : public IJReportsSrvSource {
  public:
    explicit TJReportsSrvSource(std::unique_ptr<TJReportsSrvBodies> bodies) : bodies_(std::move(bodies)) {}

    int Init(const QString &a) override { return call("Init", [&] { return bodies_->Init(a); }); }
    int LoadReport(const QString &a) override { return call("LoadReport", [&] { return bodies_->LoadReport(a); }); }
    int GenerateLoadedReport(int a) override {
        return call("GenerateLoadedReport", [&] { return bodies_->GenerateLoadedReport(a); });
    }
    // The body reads the client's window from handle and writes its own back into it. With 500 in
    // and 900 written, success answers (0, 900) and failure (1, 500).
    ApplHandleReply GetApplHandle(qint64 a) override {
        qint64 handle = a;
        const int r = call("GetApplHandle", [&] { return bodies_->GetApplHandle(&handle); });
        return ApplHandleReply(r, r == 0 ? handle : a);
    }
    int LoadReportByString(const QString &a) override {
        return call("LoadReportByString", [&] { return bodies_->LoadReportByString(a); });
    }
    int LoadReportByName(const QString &a) override {
        return call("LoadReportByName", [&] { return bodies_->LoadReportByName(a); });
    }
    int ShowFormedReport() override { return call("ShowFormedReport", [&] { return bodies_->ShowFormedReport(); }); }
    int PrintFormedReport() override {
        return call("PrintFormedReport", [&] { return bodies_->PrintFormedReport(); });
    }
    int SaveFormedRpToFile(const QString &a) override {
        return call("SaveFormedRpToFile", [&] { return bodies_->SaveFormedRpToFile(a); });
    }
    int ExpFormedRpToXLS(const QString &a, int b) override {
        return call("ExpFormedRpToXLS", [&] { return bodies_->ExpFormedRpToXLS(a, b); });
    }
    int ExpFormedRpToHTML(const QString &a, int b) override {
        return call("ExpFormedRpToHTML", [&] { return bodies_->ExpFormedRpToHTML(a, b); });
    }
    int ExpFormedRpToTXT(const QString &a, int b) override {
        return call("ExpFormedRpToTXT", [&] { return bodies_->ExpFormedRpToTXT(a, b); });
    }
    int GenerateLoadedReportWoA(int a) override {
        return call("GenerateLoadedReportWoA", [&] { return bodies_->GenerateLoadedReportWoA(a); });
    }

  private:
    // Any non-zero answer becomes 1, so a body returning -1 or 5 still keeps to the 0 or 1 of the
    // interface. Exceptions stop here because Qt's dispatching code, which makes the call, must
    // not be unwound by them.
    template <class F> int call(const char *method, F &&f) {
        try {
            return f() == 0 ? 0 : 1;
        } catch (const std::exception &e) {
            platform::log::error(std::string("JReports: IJReportsSrv::") + method + ": " + e.what());
        } catch (...) {
            platform::log::error(std::string("JReports: IJReportsSrv::") + method + ": unknown error");
        }
        return 1;
    }
    std::unique_ptr<TJReportsSrvBodies> bodies_;
};

// The kernel supplies these credentials, not the peer. When they cannot be read, the peer counts
// as foreign.
bool peerIsThisAccount(QLocalSocket *socket) {
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

} // namespace

void SetServerBodies(TBodiesFactory factory) {
    bodiesFactory() = std::move(factory);
}

std::unique_ptr<TJReportsSrvBodies> CreateServerBodies() {
    // A missing factory and one that returns null both lead to the default, since the source uses
    // bodies_ without testing it.
    if (bodiesFactory())
        if (auto b = bodiesFactory()())
            return b;
    return std::make_unique<TJReportsSrvImpl>();
}

TJReportsServer::TJReportsServer(QString socketPath, QObject *parent) : QObject(parent), socketPath_(std::move(socketPath)) {
    connect(&server_, &QLocalServer::newConnection, this, &TJReportsServer::onNewConnection);
}

TJReportsServer::~TJReportsServer() {
    // The source goes before the host that publishes it, and both before the socket, a child of
    // this object that the QObject base deletes last.
    source_.reset();
    host_.reset();
    server_.close();
    QFile::remove(socketPath_);
}

bool TJReportsServer::listen(QString *error) {
    // The path is the client's: a fresh one in its own runtime folder. A socket already there is
    // another server's.
    if (QFile::exists(socketPath_)) {
        if (error)
            *error = "Сокет уже существует: " + socketPath_;
        return false;
    }
    // Has to be set before listen(), which creates the socket with these permissions.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath_)) {
        if (error)
            *error = server_.errorString();
        return false;
    }
    // A client that never comes leaves nothing running.
    QTimer::singleShot(60000, this, [this] {
        // A connection does not stop the timer, so socket_ is tested when it fires. A refused peer
        // leaves socket_ null and does not count.
        if (!socket_)
            emit finished();
    });
    return true;
}

void TJReportsServer::onNewConnection() {
    while (QLocalSocket *s = server_.nextPendingConnection()) {
        // socket_ is not cleared when the client leaves, so a later connection is refused too and
        // connected() stays true.
        if (socket_ || !peerIsThisAccount(s)) {
            platform::log::warning(socket_ ? "JReports: a second connection is refused"
                                           : "JReports: a connection of another account is refused");
            s->abort();
            s->deleteLater();
            continue;
        }
        socket_ = s;
        socket_->setParent(this);
        host_ = std::make_unique<QRemoteObjectHost>();
        host_->addHostSideConnection(socket_);
        auto *impl = new TJReportsSrvSource(CreateServerBodies());
        source_.reset(impl);
        if (!host_->enableRemoting(impl, kJReportsSrvObject))
            platform::log::error("JReports: the server object is not published");
        connect(socket_, &QLocalSocket::disconnected, this, [this] {
            // The last reference is gone: the process ends from its event loop.
            QMetaObject::invokeMethod(this, [this] { emit finished(); }, Qt::QueuedConnection);
        });
        // A client that dropped before the connect above has already emitted disconnected, so the
        // state is checked as well.
        if (socket_->state() != QLocalSocket::ConnectedState)
            emit finished();
    }
}

} // namespace jreports
