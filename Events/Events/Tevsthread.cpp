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
#include <QUuid>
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
    // Asked again after the server went away: the first request may have made the group.
    if (code == -5 && Again && !intReply(w, srv.OpenEventsGroup(q(Name)), code))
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

void TEMClearGrp::Send(IJEventsSrvReplica &srv, const QString &key) {
    srv.ClearEventsGroup(GroupId, key, Seq);
}

void TEMSetGrpDescrp::Send(IJEventsSrvReplica &srv, const QString &key) {
    srv.SetGroupDescriptoin(GroupId, q(Description), key, Seq);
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

void TEMAddEvent::Send(IJEventsSrvReplica &srv, const QString &key) {
    srv.AddEvent(EventRecord(GroupId, q(EventText), q(UserName), EventType, Station, PasspType, Group, PasspId,
                             PasspTime, Value, Quality, q(AlarmGuid), Priority, q(ClientText), EventTime, key, Seq));
}

void TEMAckAlarm::Send(IJEventsSrvReplica &srv, const QString &key) {
    srv.AckAlarm(q(AlarmGuid), q(UserName), Time, key, Seq);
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

TEvsThread::TEvsThread(const std::string &projectFile)
    : projectFile_(projectFile), key_(QUuid::createUuid().toString(QUuid::Id128).toUpper()) {}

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
    if (context_ && !drainPosted_) {
        drainPosted_ = true;
        QMetaObject::invokeMethod(context_, [this] { Drain(); }, Qt::QueuedConnection);
    }
}

void TEvsThread::WaitDone(TEvsMethod *m) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [m] { return m->done; });
}

void TEvsThread::TerminateAndWait() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        terminate_ = true;
        if (context_ && !drainPosted_) {
            drainPosted_ = true;
            QMetaObject::invokeMethod(context_, [this] { Drain(); }, Qt::QueuedConnection);
        }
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
        QObject::disconnect(socket_, nullptr, context_, nullptr);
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
        if (failed_ == 0) {
            QObject::connect(srv_, &IJEventsSrvReplica::Stored, context_,
                             [this](const QList<qint64> &seqs, const QList<int> &codes) { OnStored(seqs, codes); });
            QObject::connect(socket_, &QLocalSocket::disconnected, context_, [this] {
                broken_ = true;
                // Records waiting for their answer are sent again to the next server at once.
                if (!inFlight_.empty())
                    QMetaObject::invokeMethod(context_, [this] { Drain(); }, Qt::QueuedConnection);
            });
        }
        return failed_ == 0;
    }
    errCode_ = 100;
    failed_ = 1;
    broken_ = true;
    return false;
}

void TEvsThread::Complete(TEvsMethod *m) {
    std::lock_guard<std::mutex> lock(mutex_);
    m->done = true;
    cv_.notify_all();
}

void TEvsThread::OnStored(const QList<qint64> &seqs, const QList<int> &codes) {
    for (qsizetype i = 0; i < seqs.size() && i < codes.size(); ++i) {
        auto it = inFlight_.find(seqs[i]);
        if (it == inFlight_.end())
            continue; // answered before (a record sent twice)
        TEvsMethod *m = it->second;
        inFlight_.erase(it);
        m->ErrCode = codes[i];
        m->failed = codes[i] < 0 ? 1 : 0;
        Complete(m);
    }
    if (Finished())
        QMetaObject::invokeMethod(context_, [this] { Drain(); }, Qt::QueuedConnection);
}

void TEvsThread::FailInFlight(int32_t code) {
    for (auto &[seq, m] : inFlight_) {
        m->ErrCode = m->GroupId = code;
        m->failed = 1;
        Complete(m);
    }
    inFlight_.clear();
}

bool TEvsThread::Finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return terminate_ && queue_.empty() && inFlight_.empty();
}

bool TEvsThread::Reconnect() {
    if (!Attach()) {
        // No server came within its start time: what waits fails now.
        FailInFlight(100);
        return false;
    }
    for (auto &[seq, m] : inFlight_)
        m->Send(*srv_, key_);
    return true;
}

void TEvsThread::Drain() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        drainPosted_ = false;
    }
    if (draining_)
        return; // the outer call goes on with the queue
    draining_ = true;
    if (broken_ && !inFlight_.empty())
        Reconnect();
    for (;;) {
        TEvsMethod *m = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty())
                break;
            m = queue_.front();
            queue_.pop_front();
        }
        try {
            if (broken_ && !Reconnect()) {
                m->failed = 1;
                m->ErrCode = m->GroupId = 100;
                Complete(m);
                continue;
            }
            if (m->Durable()) {
                m->Seq = ++nextSeq_;
                inFlight_[m->Seq] = m;
                m->Send(*srv_, key_);
                continue;
            }
            bool answered = m->Perform(*this, *srv_);
            if (!answered && broken_ && Reconnect()) {
                // Asked once more of the server that came back.
                if (auto *c = dynamic_cast<TEMCreateGrp *>(m))
                    c->Again = true;
                answered = m->Perform(*this, *srv_);
            }
            if (!answered) {
                m->failed = 1;
                m->ErrCode = m->GroupId = 100;
            }
        } catch (...) {
            m->failed = 1;
            m->ErrCode = m->GroupId = 100;
        }
        if (!m->Durable())
            Complete(m);
    }
    draining_ = false;
    if (Finished() && loop_)
        loop_->quit();
}

void TEvsThread::run() {
    QObject context;
    context_ = &context;
    QEventLoop loop;
    loop_ = &loop;
    bool ok = Attach();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_ = true;
        cv_.notify_all();
    }
    if (ok) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!queue_.empty() || terminate_)
                QMetaObject::invokeMethod(&context, [this] { Drain(); }, Qt::QueuedConnection);
        }
        loop.exec();
        if (!broken_ && srv_) {
            // The last client's DeInit returns when the server has written its queue.
            auto r = srv_->DeInit();
            WaitReply(r, 60000);
        }
    }
    Detach();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        context_ = nullptr;
        loop_ = nullptr;
    }
}

} // namespace evl
