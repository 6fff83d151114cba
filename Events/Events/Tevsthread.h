#pragma once
// The library's one worker thread per process: it owns the connection to the events server,
// attaches to the project and runs the callers' message records in their order.
//
// A data-changing record (an event, a clear, a description, an acknowledgement) carries this
// process's client key and a number of its own; it is sent at once and done when the server
// answers that it is stored (committed, or flushed to the reserve file). Until then the worker
// keeps it: when the connection drops, the worker starts or finds the server again (bounded by
// the server's start time) and sends every record not yet answered once more; the server stores
// a record it has seen before only once. Queries wait for their reply, and are asked again after
// a reconnection.
//
// No call waits longer than the server's start time plus the reply time of a batch
// (installation.ini [Events] BatchReplyMilliseconds, 10000 by default): a server that is there
// but does not answer (stopped, hung) fails the call as a server that is gone does (code 100),
// with one log line until it answers again.
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class IJEventsSrvReplica;
class QLocalSocket;
class QEventLoop;
class QObject;
class QRemoteObjectNode;
class QRemoteObjectPendingCall;

namespace evl {

class TEvsThread;
using Clock = std::chrono::steady_clock;

// A request of a caller; the worker sets done when it is finished.
class TEvsMethod {
  public:
    virtual ~TEvsMethod() = default;
    // Queries: makes the server call and waits for the reply; false when the server did not answer.
    virtual bool Perform(TEvsThread &worker, IJEventsSrvReplica &srv) {
        (void)worker;
        (void)srv;
        return false;
    }
    // Data-changing records: sends without waiting (the answer comes through Stored).
    virtual bool Durable() const { return false; }
    virtual void Send(IJEventsSrvReplica &srv, const QString &clientKey) {
        (void)srv;
        (void)clientKey;
    }
    // The code a caller reports on failure.
    virtual int32_t Code() const { return ErrCode; }
    bool done = false;
    int32_t failed = 1;
    int32_t GroupId = 0;
    int32_t ErrCode = 0;
    int64_t Seq = 0; // the record's number among this process's data-changing records
    Clock::time_point deadline{}; // set by Push: the caller waits until then at most
    uint64_t Ticket = 0;          // set by Push: tells records apart that reuse one address
};

class TEMCreateGrp : public TEvsMethod {
  public:
    std::string Name, Password, Description;
    bool Perform(TEvsThread &, IJEventsSrvReplica &) override;
    int32_t Code() const override { return GroupId; }
    bool Again = false; // asked once more after a reconnection
};
class TEMOpenGrp : public TEvsMethod {
  public:
    std::string Name;
    bool Perform(TEvsThread &, IJEventsSrvReplica &) override;
    int32_t Code() const override { return GroupId; }
};
class TEMClearGrp : public TEvsMethod {
  public:
    bool Durable() const override { return true; }
    void Send(IJEventsSrvReplica &, const QString &) override;
};
class TEMSetGrpDescrp : public TEvsMethod {
  public:
    std::string Description;
    bool Durable() const override { return true; }
    void Send(IJEventsSrvReplica &, const QString &) override;
};
class TEMGetLastEvent : public TEvsMethod {
  public:
    double LastEvent = 0;
    uint8_t Station = 255, PasspType = 255, Group = 255;
    uint16_t PasspId = 0xFFFF;
    bool Perform(TEvsThread &, IJEventsSrvReplica &) override;
};
class TEMAddEvent : public TEvsMethod {
  public:
    std::string EventText, UserName, ClientText;
    uint8_t EventType = 0;
    uint8_t Station = 255, PasspType = 255, Group = 255;
    uint16_t PasspId = 0xFFFF;
    double PasspTime = 0;
    float Value = 0;
    uint8_t Quality = 0;
    std::string AlarmGuid;
    uint8_t Priority = 0;
    double EventTime = 0;
    bool Durable() const override { return true; }
    void Send(IJEventsSrvReplica &, const QString &) override;
};
class TEMAckAlarm : public TEvsMethod {
  public:
    std::string AlarmGuid, UserName;
    double Time = 0;
    bool Durable() const override { return true; }
    void Send(IJEventsSrvReplica &, const QString &) override;
};
class TEMGetCtgGrpsLists : public TEvsMethod {
  public:
    std::string Xml; // the server's list, owned by the record
    bool Perform(TEvsThread &, IJEventsSrvReplica &) override;
};

class TEvsThread : public QThread {
  public:
    explicit TEvsThread(const std::string &projectFile);
    ~TEvsThread() override;

    // Starts the thread and waits until it is attached (or has failed).
    void StartAndWait();
    bool Failed() const { return failed_ != 0; }
    int32_t ErrorCode() const { return errCode_; }

    void Push(TEvsMethod *m);
    // Waits for the record's done flag until its deadline; false when it was not done in time
    // (the record is then taken back, failed with code 100, and may be freed).
    bool WaitDone(TEvsMethod *m);
    // Asks the thread to end once every record is done, and waits.
    void TerminateAndWait();

    // Waits for a pending reply (by default until the current record's deadline); false when the
    // connection dropped or no answer came in time.
    bool WaitReply(QRemoteObjectPendingCall &call, int timeoutMs = -1);

    // Time the worker gives the server to start (ms).
    static int serverStartTimeoutMs();
    // Time a batch of records may take the server to answer (ms; VERAN_JEVENTS_REPLY_MS stands for
    // the setting in tests), and the longest wait of a call.
    static int batchReplyMs();
    static int callBoundMs();
    // This process's client key (32 letters and digits).
    const QString &ClientKey() const { return key_; }

  protected:
    void run() override;

  private:
    // Attaches (starting the server when none answers); a reconnection gives up at its deadline.
    bool Attach(std::optional<Clock::time_point> deadline = std::nullopt);
    void Detach();
    bool ConnectSocket(const QString &path);
    // Runs the queued records (on the worker thread; not re-entered from a nested wait).
    void Drain();
    // Attaches again and sends every unanswered record once more; false when no server came.
    bool Reconnect(Clock::time_point deadline);
    void OnStored(const QList<qint64> &seqs, const QList<int> &codes);
    // The worker is done with the record (Release), or done and the record finished (Complete).
    void Release(TEvsMethod *m);
    void Complete(TEvsMethod *m);
    void FailInFlight(int32_t code);
    bool Finished();
    bool InFlight();

    std::string projectFile_;
    QString key_;
    int64_t nextSeq_ = 0;
    uint64_t pushed_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<TEvsMethod *> queue_;
    std::map<int64_t, TEvsMethod *> inFlight_; // sent, not yet answered
    TEvsMethod *current_ = nullptr;            // taken from the queue, being sent or asked
    bool silent_ = false;                      // a call timed out and the server has not answered since
    bool terminate_ = false;
    bool ready_ = false;
    bool drainPosted_ = false;
    bool draining_ = false;
    int32_t errCode_ = 0;
    int32_t failed_ = 1;
    bool broken_ = false;

    QObject *context_ = nullptr; // lives in the worker thread
    QEventLoop *loop_ = nullptr;
    QRemoteObjectNode *node_ = nullptr;
    QLocalSocket *socket_ = nullptr;
    IJEventsSrvReplica *srv_ = nullptr;
};

} // namespace evl
