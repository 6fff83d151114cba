/*
 * Runs the thread that owns the connection to the events server and carries the requests of the
 * exports to it. Callers queue a record with Push and block in WaitDone, while Drain, on the
 * worker's event loop, takes the records one by one. Durable records are sent with a sequence
 * number and answered later through the Stored signal; the others wait for their reply in Perform.
 * When the connection breaks, a server is found or started again and unanswered durable records
 * are resent. mutex_ guards the queue, the in-flight records and their results.
 */
#include "Tevsthread.h"

#include "EventsIpc.h"
#include "Platform/ChildProcess.h"
#include "Platform/InstallSettings.h"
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
#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>

namespace evl {

namespace {
QString q(const std::string &s) {
    return QString::fromStdString(s);
}

// Asks the loader which file contains this very function, so the server is looked for beside the
// library and not beside the host program. The application folder is the fallback.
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

// The variable is read on each call. A value below 100, or a text that is no number, becomes 100.
int TEvsThread::serverStartTimeoutMs() {
    if (const char *e = std::getenv("VERAN_JEVENTS_START_TIMEOUT_MS"); e && *e)
        return std::max(100, std::atoi(e));
    return 20000;
}

int TEvsThread::batchReplyMs() {
    if (const char *e = std::getenv("VERAN_JEVENTS_REPLY_MS"); e && *e)
        return std::max(100, std::atoi(e));
    static const int ms = install::integer("Events", "BatchReplyMilliseconds", 10000, 100);
    return ms;
}

// The time one call may take: a server start plus one reply. With 20000 and 10000 that makes 30000
// ms.
int TEvsThread::callBoundMs() {
    return serverStartTimeoutMs() + batchReplyMs();
}

bool TEMCreateGrp::Perform(TEvsThread &w, IJEventsSrvReplica &srv) {
    int code = 0;
    // In a Perform, false means that no reply came and the request may be repeated. A refusal by
    // the server is a reply: it gives true with failed set.
    if (!intReply(w, srv.CreateEventsGroup(q(Name), q(Password), q(Description)), code))
        return false;
    // Asked again after the server went away: the first request may have made the group.
    if (code == -5 && Again && !intReply(w, srv.OpenEventsGroup(q(Name)), code))
        return false;
    // The reply is either an id or a negative code, and GroupId takes it in both cases: 12 is a
    // group, -5 a failure.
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

// Returns without an answer; the result arrives in OnStored under Seq. The key and Seq stay the
// same when the record is sent again.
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

// The key is a fresh 32-digit identifier for this worker, so its sequence numbers are not mixed up
// with those of another client.
TEvsThread::TEvsThread(const std::string &projectFile)
    : projectFile_(projectFile), key_(QUuid::createUuid().toString(QUuid::Id128).toUpper()) {}

TEvsThread::~TEvsThread() {
    TerminateAndWait();
}

void TEvsThread::StartAndWait() {
    start();
    std::unique_lock<std::mutex> lock(mutex_);
    // ready_ is set after a failed connection too, so this wait ends either way and the caller has
    // to look at Failed.
    cv_.wait(lock, [this] { return ready_; });
}

void TEvsThread::Push(TEvsMethod *m) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The time runs from queuing, so waiting behind other records uses it up as well.
    m->deadline = Clock::now() + std::chrono::milliseconds(callBoundMs());
    m->Ticket = ++pushed_;
    queue_.push_back(m);
    // One posted Drain serves every record queued before it runs: three quick pushes post one
    // call.
    if (context_ && !drainPosted_) {
        drainPosted_ = true;
        QMetaObject::invokeMethod(context_, [this] { Drain(); }, Qt::QueuedConnection);
    }
}

// Blocks until the record is answered or its time is up. After it returns the worker holds no
// pointer to the record, so the caller may destroy it.
bool TEvsThread::WaitDone(TEvsMethod *m) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (cv_.wait_until(lock, m->deadline, [m] { return m->done; }))
        return true;
    // The record the worker is on right now ends within its own bounded wait.
    cv_.wait(lock, [this, m] { return m->done || current_ != m; });
    if (m->done)
        return true;
    // No answer in time: the record is taken back and fails as when the server is gone.
    queue_.erase(std::remove(queue_.begin(), queue_.end(), m), queue_.end());
    // A durable record has left the queue already and is found here; without this step OnStored
    // would write to a destroyed object.
    for (auto it = inFlight_.begin(); it != inFlight_.end(); ++it)
        if (it->second == m) {
            inFlight_.erase(it);
            break;
        }
    m->failed = 1;
    m->ErrCode = m->GroupId = 100;
    m->done = true;
    if (terminate_ && context_ && !drainPosted_) {
        drainPosted_ = true; // the worker may be waiting for this record only
        QMetaObject::invokeMethod(context_, [this] { Drain(); }, Qt::QueuedConnection);
    }
    // One line until the server answers again.
    const bool first = !silent_;
    silent_ = true;
    // Unlocked before logging, so a slow log does not stop the worker.
    lock.unlock();
    if (first)
        platform::log::error("Сервер событий не ответил за " + std::to_string(callBoundMs()) +
                             " мс: вызов библиотеки событий не выполнен");
    return false;
}

void TEvsThread::TerminateAndWait() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock together with the wake-up. The worker leaves its loop once the queue
        // and the in-flight records are empty, so pending work is finished first. Calling this
        // again, as the destructor does, is harmless.
        terminate_ = true;
        if (context_ && !drainPosted_) {
            drainPosted_ = true;
            QMetaObject::invokeMethod(context_, [this] { Drain(); }, Qt::QueuedConnection);
        }
    }
    if (isRunning())
        wait();
}

// Waits for one reply in a nested event loop, which other queued calls, Stored signals and Drain
// among them, may use to run. A timeout, a lost connection or an error sets broken_, and that
// makes the next Drain reconnect.
bool TEvsThread::WaitReply(QRemoteObjectPendingCall &call, int timeoutMs) {
    if (timeoutMs < 0) {
        // Within the current record's time.
        std::lock_guard<std::mutex> lock(mutex_);
        timeoutMs = callBoundMs();
        if (current_)
            timeoutMs = static_cast<int>(std::max<int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(current_->deadline - Clock::now()).count()));
    }
    if (!call.isFinished()) {
        // On a dead connection the reply would not come, so there is no point in waiting out the
        // time.
        if (!socket_ || socket_->state() != QLocalSocket::ConnectedState) {
            broken_ = true;
            return false;
        }
        QEventLoop loop;
        QRemoteObjectPendingCallWatcher watcher(call);
        QObject::connect(&watcher, &QRemoteObjectPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // A server that goes away ends the wait at once instead of at the timeout.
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
        // Cut off first, because abort would otherwise trigger the disconnected handler, which
        // sets broken_ and may post another Drain.
        QObject::disconnect(socket_, nullptr, context_, nullptr);
        socket_->abort();
        delete socket_;
        socket_ = nullptr;
    }
}

// Connects to a running server or starts one, then calls Init. Up to three attempts are made
// within the deadline; without a deadline each step has its own limit. A server that refuses Init
// is not asked again.
bool TEvsThread::Attach(std::optional<Clock::time_point> deadline) {
    QString path = evs::jeventsSocketPath(projectFile_);
    // The time left before the deadline, at most ms.
    auto within = [&](int ms) {
        if (!deadline)
            return ms;
        // With 3000 ms left, within(10000) gives 3000 and within(180000) gives 3000 too; past the
        // deadline it gives 0.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        return static_cast<int>(std::clamp<int64_t>(left, 0, ms));
    };
    for (int attempt = 0; attempt < 3 && within(1) > 0; ++attempt) {
        Detach();
        // A server already listening on the project's socket is used; a new one is started when
        // nobody answers.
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
            const int startMs = within(serverStartTimeoutMs());
            while (!connected && t.elapsed() < startMs) {
                QThread::msleep(50);
                connected = ConnectSocket(path);
            }
        }
        if (!connected)
            break;
        node_ = new QRemoteObjectNode;
        node_->addClientSideConnection(socket_);
        srv_ = node_->acquire<IJEventsSrvReplica>(QStringLiteral("JEventsSrv"));
        if (!srv_->waitForSource(within(10000)))
            continue; // the server went away meanwhile: start over
        auto r = srv_->Init(QString::fromStdString(projectFile_));
        // Cleared before the wait, since WaitReply sets it again if Init gets no answer.
        broken_ = false;
        if (!WaitReply(r, within(180000)))
            continue;
        errCode_ = r.returnValue();
        failed_ = errCode_ != 0 ? 1 : 0;
        if (failed_ == 0) {
            // The handlers are bound to context_, an object of the worker thread, so they run
            // there and not in a caller's thread.
            QObject::connect(srv_, &IJEventsSrvReplica::Stored, context_,
                             [this](const QList<qint64> &seqs, const QList<int> &codes) { OnStored(seqs, codes); });
            QObject::connect(socket_, &QLocalSocket::disconnected, context_, [this] {
                broken_ = true;
                // Records waiting for their answer are sent again to the next server at once.
                if (InFlight())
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

// Ends the work on a record that was sent but not answered. The wake-up lets a caller whose time
// is up withdraw it.
void TEvsThread::Release(TEvsMethod *m) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ == m)
        current_ = nullptr;
    cv_.notify_all();
}

// Once done is set and the lock is released, the caller may destroy the record; it must not be
// touched after this.
void TEvsThread::Complete(TEvsMethod *m) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ == m)
        current_ = nullptr;
    m->done = true;
    cv_.notify_all();
}

void TEvsThread::OnStored(const QList<qint64> &seqs, const QList<int> &codes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        silent_ = false;
        // The lists run in parallel: with numbers 7, 8 and codes 0, -5 record 7 succeeds and
        // record 8 fails. Surplus entries of the longer list are ignored.
        for (qsizetype i = 0; i < seqs.size() && i < codes.size(); ++i) {
            auto it = inFlight_.find(seqs[i]);
            if (it == inFlight_.end())
                continue; // answered before (a record sent twice), or given up by its caller
            TEvsMethod *m = it->second;
            inFlight_.erase(it);
            m->ErrCode = codes[i];
            m->failed = codes[i] < 0 ? 1 : 0;
            m->done = true;
        }
        cv_.notify_all();
    }
    // The last answer may be what the shutdown was waiting for.
    if (Finished())
        QMetaObject::invokeMethod(context_, [this] { Drain(); }, Qt::QueuedConnection);
}

// Ends the wait of every caller whose durable record has not been answered, with the given code.
void TEvsThread::FailInFlight(int32_t code) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto &[seq, m] : inFlight_) {
        m->ErrCode = m->GroupId = code;
        m->failed = 1;
        m->done = true;
    }
    inFlight_.clear();
    cv_.notify_all();
}

bool TEvsThread::Finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return terminate_ && queue_.empty() && inFlight_.empty();
}

bool TEvsThread::InFlight() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !inFlight_.empty();
}

bool TEvsThread::Reconnect(Clock::time_point deadline) {
    if (!Attach(deadline)) {
        // No server came within its start time: what waits fails now.
        FailInFlight(100);
        return false;
    }
    // The lock is held through the resending, so no caller can withdraw and destroy a record while
    // it is being sent.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto &[seq, m] : inFlight_)
        m->Send(*srv_, key_);
    return true;
}

void TEvsThread::Drain() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared before the queue is looked at, so a Push from now on posts a new call and no
        // record is left behind.
        drainPosted_ = false;
    }
    // WaitReply runs an event loop inside this function, so a posted Drain can arrive in the
    // middle of it.
    if (draining_)
        return; // the outer call goes on with the queue
    draining_ = true;
    // Resends what is in flight even when the queue is empty, as after a disconnect.
    if (broken_ && InFlight())
        Reconnect(Clock::now() + std::chrono::milliseconds(callBoundMs()));
    for (;;) {
        TEvsMethod *m = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (queue_.empty())
                break;
            if (broken_) {
                // The record waits in the queue meanwhile: its caller may still take it back.
                const uint64_t waiting = queue_.front()->Ticket;
                const Clock::time_point deadline = queue_.front()->deadline;
                // Reconnecting can take seconds and locks mutex_ itself, so the lock must be
                // released first.
                lock.unlock();
                const bool back = Reconnect(deadline);
                lock.lock();
                if (!back) {
                    // Only the record whose time ran out fails; one queued since then gets its own time.
                    auto it = std::find_if(queue_.begin(), queue_.end(),
                                           [waiting](const TEvsMethod *q) { return q->Ticket == waiting; });
                    if (it != queue_.end()) {
                        m = *it;
                        queue_.erase(it);
                        m->failed = 1;
                        m->ErrCode = m->GroupId = 100;
                        m->done = true;
                        cv_.notify_all();
                    }
                    continue;
                }
                // The last waiting record may have been withdrawn while the lock was open.
                if (queue_.empty())
                    break;
            }
            m = queue_.front();
            queue_.pop_front();
            // Set under the same lock that takes the record off the queue, so WaitDone sees it
            // either in the queue or as current.
            current_ = m;
        }
        try {
            if (m->Durable()) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    m->Seq = ++nextSeq_;
                    // Registered before sending, so that the answer finds the record however soon
                    // it comes.
                    inFlight_[m->Seq] = m;
                }
                m->Send(*srv_, key_);
                // From here the record may be withdrawn and destroyed by its caller, so the loop
                // goes on without looking at it.
                Release(m);
                continue;
            }
            bool answered = m->Perform(*this, *srv_);
            // A second try is made once, and only if the connection broke and the record has time
            // left; a refusal by the server is not repeated.
            if (!answered && broken_ && Clock::now() < m->deadline && Reconnect(m->deadline)) {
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
        if (m->Durable())
            Release(m); // a send that raised: the answer may still come, or its caller gives up in time
        else
            Complete(m);
    }
    draining_ = false;
    // With a shutdown requested and nothing left to do, run goes on to its closing steps.
    if (Finished() && loop_)
        loop_->quit();
}

// The context and the loop live on this stack. Failure to connect is reported through ready_ and
// failed_, and the thread then ends without serving records.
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
            // Picks up records or a stop request that came before the loop was running.
            if (!queue_.empty() || terminate_)
                QMetaObject::invokeMethod(&context, [this] { Drain(); }, Qt::QueuedConnection);
        }
        loop.exec();
        // Skipped on a broken connection, where there is no server to take leave of.
        if (!broken_ && srv_) {
            // The last client's DeInit returns when the server has written its queue.
            auto r = srv_->DeInit();
            WaitReply(r, callBoundMs());
        }
    }
    Detach();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared under the lock before the objects go out of scope, so Push and TerminateAndWait
        // no longer post calls to them.
        context_ = nullptr;
        loop_ = nullptr;
    }
}

} // namespace evl
