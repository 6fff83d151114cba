#pragma once
// The library's one worker thread per process: it owns the connection to the events server,
// attaches to the project and runs the callers' message records one by one.
#include <QThread>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class IJEventsSrvReplica;
class QLocalSocket;
class QRemoteObjectNode;
class QRemoteObjectPendingCall;

namespace evl {

class TEvsThread;

// A request of a caller; the worker sets done after Perform.
class TEvsMethod {
  public:
    virtual ~TEvsMethod() = default;
    // Makes the server call; false when the server did not answer (code 100 then).
    virtual bool Perform(TEvsThread &worker, IJEventsSrvReplica &srv) = 0;
    // The code a caller reports on failure.
    virtual int32_t Code() const { return ErrCode; }
    bool done = false;
    int32_t failed = 1;
    int32_t GroupId = 0;
    int32_t ErrCode = 0;
};

class TEMCreateGrp : public TEvsMethod {
  public:
    std::string Name, Password, Description;
    bool Perform(TEvsThread &, IJEventsSrvReplica &) override;
    int32_t Code() const override { return GroupId; }
};
class TEMOpenGrp : public TEvsMethod {
  public:
    std::string Name;
    bool Perform(TEvsThread &, IJEventsSrvReplica &) override;
    int32_t Code() const override { return GroupId; }
};
class TEMClearGrp : public TEvsMethod {
  public:
    bool Perform(TEvsThread &, IJEventsSrvReplica &) override;
};
class TEMSetGrpDescrp : public TEvsMethod {
  public:
    std::string Description;
    bool Perform(TEvsThread &, IJEventsSrvReplica &) override;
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
    bool Perform(TEvsThread &, IJEventsSrvReplica &) override;
};
class TEMAckAlarm : public TEvsMethod {
  public:
    std::string AlarmGuid, UserName;
    double Time = 0;
    bool Perform(TEvsThread &, IJEventsSrvReplica &) override;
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
    // Waits for the record's done flag.
    void WaitDone(TEvsMethod *m);
    // Asks the thread to end after its queue, and waits.
    void TerminateAndWait();

    // Waits for a pending reply; false when the connection dropped or no answer came in time.
    bool WaitReply(QRemoteObjectPendingCall &call, int timeoutMs = 60000);

    // Time the worker gives the server to start (ms).
    static int serverStartTimeoutMs();

  protected:
    void run() override;

  private:
    bool Attach();
    void Detach();
    bool ConnectSocket(const QString &path);

    std::string projectFile_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<TEvsMethod *> queue_;
    bool terminate_ = false;
    bool ready_ = false;
    int32_t errCode_ = 0;
    int32_t failed_ = 1;
    bool broken_ = false;

    QRemoteObjectNode *node_ = nullptr;
    QLocalSocket *socket_ = nullptr;
    IJEventsSrvReplica *srv_ = nullptr;
};

} // namespace evl
