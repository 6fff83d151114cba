#include "Tevsthread.h"

#include "EventsIpc.h"
#include "Platform/ChildProcess.h"
#include "Platform/Log.h"

#include "rep_IJEventsSrv_replica.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRemoteObjectNode>
#include <QRemoteObjectPendingCallWatcher>
#include <QTimer>
#include <cstdlib>
#include <dlfcn.h>

namespace evl {

namespace {
QString q(const std::string &s) {
    return QString::fromStdString(s);
}

QString libraryFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void *>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

template <class T> bool intReply(TEvsThread &w, QRemoteObjectPendingReply<T> r, T &out) {
    if (!w.WaitReply(r))
        return false;
    out = r.returnValue();
    return true;
}
} // namespace

int TEvsThread::serverStartTimeoutMs() {
    if (const char *e = std::getenv("VERAN_JEVENTS_START_TIMEOUT_MS"); e && *e)
        return std::max(100, std::atoi(e));
    return 20000;
}

bool TEMCreateGrp::Perform(TEvsThread &w, IJEventsSrvReplica &srv) {
    int code = 0;
    if (!intReply(w, srv.CreateEventsGroup(q(Name), q(Password), q(Description)), code))
        return false;
    GroupId = code;
    failed = code < 0 ? 1 : 0;
    return true;
}

bool TEMOpenGrp::Perform(TEvsThread &w, IJEventsSrvReplica &srv) {
    int code = 0;
    if (!intReply(w, srv.OpenEventsGroup(q(Name)), code))
        return false;
    GroupId = code;
    failed = code < 0 ? 1 : 0;
    return true;
}

bool TEMClearGrp::Perform(TEvsThread &w, IJEventsSrvReplica &srv) {
    int code = 0;
    if (!intReply(w, srv.ClearEventsGroup(GroupId), code))
        return false;
    ErrCode = code;
    failed = code < 0 ? 1 : 0;
    return true;
}

bool TEMSetGrpDescrp::Perform(TEvsThread &w, IJEventsSrvReplica &srv) {
    int code = 0;
    if (!intReply(w, srv.SetGroupDescriptoin(GroupId, q(Description)), code))
        return false;
    ErrCode = code;
    failed = code < 0 ? 1 : 0;
    return true;
}

bool TEMGetLastEvent::Perform(TEvsThread &w, IJEventsSrvReplica &srv) {
    auto r = srv.GetLastEvent(GroupId, Station, PasspType, Group, PasspId);
    if (!w.WaitReply(r))
        return false;
    LastEventReply reply = r.returnValue();
    ErrCode = reply.ErrCode();
    failed = ErrCode < 0 ? 1 : 0;
    if (!failed)
        LastEvent = reply.LastEvent();
    return true;
}

bool TEMAddEvent::Perform(TEvsThread &w, IJEventsSrvReplica &srv) {
    EventRecord e(GroupId, q(EventText), q(UserName), EventType, Station, PasspType, Group, PasspId, PasspTime, Value,
                  Quality, q(AlarmGuid), Priority, q(ClientText), EventTime);
    int code = 0;
    if (!intReply(w, srv.AddEvent(e), code))
        return false;
    ErrCode = code;
    failed = code < 0 ? 1 : 0;
    return true;
}

bool TEMAckAlarm::Perform(TEvsThread &w, IJEventsSrvReplica &srv) {
    int code = 0;
    if (!intReply(w, srv.AckAlarm(q(AlarmGuid), q(UserName), Time), code))
        return false;
    ErrCode = code;
    failed = code < 0 ? 1 : 0;
    return true;
}

bool TEMGetCtgGrpsLists::Perform(TEvsThread &w, IJEventsSrvReplica &srv) {
    auto r = srv.GetCtgGroupsLists();
    if (!w.WaitReply(r))
        return false;
    CtgListReply reply = r.returnValue();
    ErrCode = reply.ErrCode();
    failed = ErrCode < 0 ? 1 : 0;
    if (!failed)
        Xml = reply.CategsList().toStdString();
    return true;
}

TEvsThread::TEvsThread(const std::string &projectFile) : projectFile_(projectFile) {}

TEvsThread::~TEvsThread() {
    TerminateAndWait();
}

void TEvsThread::StartAndWait() {
    start();
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return ready_; });
}

void TEvsThread::Push(TEvsMethod *m) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(m);
    cv_.notify_all();
}

void TEvsThread::WaitDone(TEvsMethod *m) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [m] { return m->done; });
}

void TEvsThread::TerminateAndWait() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        terminate_ = true;
        cv_.notify_all();
    }
    if (isRunning())
        wait();
}

bool TEvsThread::WaitReply(QRemoteObjectPendingCall &call, int timeoutMs) {
    if (!call.isFinished()) {
        if (!socket_ || socket_->state() != QLocalSocket::ConnectedState) {
            broken_ = true;
            return false;
        }
        QEventLoop loop;
        QRemoteObjectPendingCallWatcher watcher(call);
        QObject::connect(&watcher, &QRemoteObjectPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QObject::connect(socket_, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        if (!call.isFinished())
            loop.exec();
    }
    if (!call.isFinished() || call.error() != QRemoteObjectPendingCall::NoError) {
        broken_ = true;
        return false;
    }
    return true;
}

bool TEvsThread::ConnectSocket(const QString &path) {
    delete socket_;
    socket_ = new QLocalSocket;
    socket_->connectToServer(path);
    return socket_->waitForConnected(1000);
}

void TEvsThread::Detach() {
    delete srv_;
    srv_ = nullptr;
    delete node_;
    node_ = nullptr;
    if (socket_) {
        socket_->abort();
        delete socket_;
        socket_ = nullptr;
    }
}

bool TEvsThread::Attach() {
    QString path = evs::jeventsSocketPath(projectFile_);
    for (int attempt = 0; attempt < 3; ++attempt) {
        Detach();
        bool connected = ConnectSocket(path);
        if (!connected) {
            QString program = evs::serverProgram(libraryFolder());
            // A child of this process, reaped here when it ends while this process runs.
            if (platform::startServerProcess(program, {"/Automation", "--socket", path}) < 0) {
                platform::log::error("Не удалось запустить сервер событий " + program.toStdString());
                break;
            }
            QElapsedTimer t;
            t.start();
            while (!connected && t.elapsed() < serverStartTimeoutMs()) {
                QThread::msleep(50);
                connected = ConnectSocket(path);
            }
        }
        if (!connected)
            break;
        node_ = new QRemoteObjectNode;
        node_->addClientSideConnection(socket_);
        srv_ = node_->acquire<IJEventsSrvReplica>(QStringLiteral("JEventsSrv"));
        if (!srv_->waitForSource(10000))
            continue; // the server went away meanwhile: start over
        auto r = srv_->Init(QString::fromStdString(projectFile_));
        broken_ = false;
        if (!WaitReply(r, 180000))
            continue;
        errCode_ = r.returnValue();
        failed_ = errCode_ != 0 ? 1 : 0;
        return failed_ == 0;
    }
    errCode_ = 100;
    failed_ = 1;
    broken_ = true;
    return false;
}

void TEvsThread::run() {
    bool ok = Attach();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_ = true;
        cv_.notify_all();
    }
    if (!ok) {
        Detach();
        return;
    }
    for (;;) {
        TEvsMethod *m = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return !queue_.empty() || terminate_; });
            if (queue_.empty() && terminate_)
                break;
            if (!queue_.empty())
                m = queue_.front();
        }
        if (m) {
            bool answered = false;
            try {
                // A server that went away is started and attached again for the next request.
                if (broken_)
                    Attach();
                answered = !broken_ && srv_ && m->Perform(*this, *srv_);
            } catch (...) {
                answered = false;
            }
            if (!answered) {
                m->failed = 1;
                m->ErrCode = 100;
                m->GroupId = 100;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.pop_front();
            m->done = true;
            cv_.notify_all();
        }
        QCoreApplication::processEvents();
    }
    if (!broken_ && srv_) {
        // The last client's DeInit returns when the server has written its queue.
        auto r = srv_->DeInit();
        WaitReply(r, 60000);
    }
    Detach();
}

} // namespace evl
