#pragma once
// Polling threads of the controller manager: the base with its service parameters, the polling
// thread of the link protocol, the GSM thread, and the link layer (serial ports, modem, UDP).
#include "JLogicMngr.h"

#include <condition_variable>
#include <functional>

namespace jlogic {

// Stop signal of a thread, and its wake-up: a pause ends early only when the thread is told to
// stop; a wait for a request also ends when a client wakes the thread.
class StopEvent {
  public:
    void set() {
        {
            std::lock_guard l(m_);
            set_ = true;
        }
        cv_.notify_all();
    }
    bool isSet() const { return set_.load(); }
    // Pauses up to ms; true when stopped.
    bool waitStop(int ms) {
        std::unique_lock l(m_);
        cv_.wait_for(l, std::chrono::milliseconds(ms), [&] { return set_.load(); });
        return set_;
    }
    // Waits up to ms or until woken (a wake-up given meanwhile counts); true when stopped.
    bool waitWake(int ms) {
        std::unique_lock l(m_);
        cv_.wait_for(l, std::chrono::milliseconds(ms), [&] { return set_.load() || woken_; });
        woken_ = false;
        return set_;
    }
    void wake() {
        {
            std::lock_guard l(m_);
            woken_ = true;
        }
        cv_.notify_all();
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    std::atomic<bool> set_{false};
    bool woken_ = false;
};

// Serial ports shared by every thread of the process ("COM<n>", n in 0..31).
namespace ports {
constexpr int kCount = 32;
// Device of COM<n> (platform::serialPortDevice: VERAN_COM<n>, else /dev/ttyS<n-1>).
std::string devicePath(int port);
// 0 when the port's cross-process lock was taken; -1 on time-out, stop or a bad port.
int LockPort(int port, int timeoutMs, StopEvent *stop);
void UnlockPort(int port);
// 0, or 2 the device cannot be opened, 4/5 its settings cannot be read/set, kBadSpeed a baud
// rate the line does not offer.
constexpr int kBadSpeed = 8;
int OpenPort(int port, int speed, int interByteMs);
// The log text of a baud rate the line does not offer.
std::string badSpeedText(int speed, int port);
void ClosePort(int port);
int PortWrite(int port, const uint8_t *data, int length);
// 0 and the bytes read (up to maxBytes), or 7.
int PortRead(int port, uint8_t *buffer, int maxBytes, int &count, int timeoutMs, StopEvent *stop);
int fdOf(int port);
} // namespace ports

uint16_t crc16(const uint8_t *data, size_t length);

class TController {
  public:
    explicit TController(TControllerCfg &cfg);
    virtual ~TController();

    static uint8_t MergeQuality(uint8_t a, uint8_t b);
    virtual int ReadParam(int index, uint16_t passp, TextValue &v, int64_t &time) = 0;
    virtual int WriteParam(int index, uint16_t passp, const TextValue &v, int64_t &time);
    virtual int ReadServiceParam(int n, TextValue &v, int64_t &time);
    virtual int WriteServiceParam(int n, TextValue &v, int64_t time);
    virtual int BeginHistory() { return 0; }
    virtual int ReadHistory(const uint8_t *guid, uint8_t selector, uint16_t passp, const TDateRec &start, int maxCount,
                            THistRec *buffer);
    virtual int EndHistory() { return 0; }
    virtual bool ReadParamOffline(int index, uint16_t passp, TextValue &v, int64_t &time);
    virtual bool WriteParamOffline(int index, uint16_t passp, TextValue &v, int64_t &time);

    int32_t GetServiceValue(int n);
    bool IsServiceSet(int n) { return GetServiceValue(n) != 0; }
    void SetServiceValue(int n, int32_t value);
    void LogLine(const std::string &text);
    // Pauses; ends early only when the thread is told to stop (true then).
    bool WaitMs(int ms) { return stop_.waitStop(ms); }
    // Waits for a client's request (a wake-up) or the stop; true when stopped.
    bool WaitRequest(int ms) { return stop_.waitWake(ms); }
    bool stopped() const { return stop_.isSet(); }
    TControllerCfg &cfg() { return cfg_; }
    // Ends the thread and waits for it.
    void terminate();

  protected:
    void startThread();
    virtual void Execute() = 0;

    struct Entry {
        TCtrlValue v{};
        int64_t time = 0;
    };
    TControllerCfg &cfg_;
    int32_t eventGroup_ = -1;
    std::array<Entry, 11> service_{};
    std::mutex serviceLock_;
    StopEvent stop_;
    std::thread thread_;
    uint8_t mainLink_ = 255, reserveLink_ = 255;
};

class TWorkThread : public TController {
  public:
    explicit TWorkThread(TControllerCfg &cfg);
    ~TWorkThread() override;

    int ReadParam(int index, uint16_t passp, TextValue &v, int64_t &time) override;
    int WriteParam(int index, uint16_t passp, const TextValue &v, int64_t &time) override;
    int WriteServiceParam(int n, TextValue &v, int64_t time) override;
    int BeginHistory() override;
    int ReadHistory(const uint8_t *guid, uint8_t selector, uint16_t passp, const TDateRec &start, int maxCount,
                    THistRec *buffer) override;
    int EndHistory() override;
    int StoreParams(const uint8_t *list, int count, int64_t time);

    int state() const { return state_.load(); }

    // Protocol pieces (public for tests).
    static int buildRequest(uint8_t *buf, uint8_t address, bool udp, uint8_t code, const uint8_t *data, int length);
    int CheckAnswer(int received, int echo);
    int ParseAnswer(int received, int first, int &count);

  private:
    void Execute() override;
    void RequestPoll(bool on);
    void MarkParameters(uint8_t quality, int first, int count);
    void Publish();
    int ConnectLink();
    int OpenAndCount();
    void CloseAndReport(int rc);
    int RequestCount();
    int PollCycle(int &readCount);
    int ReadAllParameters(int &readCount);
    int ReadStrings();
    int WriteNow();
    int RequestRecords();
    int SetupLink();
    int OpenLink();
    void CloseLink();
    void ResetLink();
    int Exchange(int requestLength, int &answerLength, int echo);
    int ExchangeUdp(int requestLength, int &answerLength);
    int Dial();
    void HangUp(bool log);
    int modemCommand(const std::string &cmd, int timeoutMs, std::string &answer);
    int frameOffset() const { return linkKind_ == 0 ? 32 : 0; }
    void wakeUp() { stop_.wake(); }
    // Waits of client threads: they must not take the polling thread's wake-ups.
    bool clientWait(int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return stopped();
    }

    std::atomic<bool> writePending_{false}, polling_{false}, linkChange_{false}, recordsPending_{false};
    std::atomic<bool> abort_{false};
    // A session opened while a cycle closes (state 7) asks for the next cycle.
    std::atomic<bool> repoll_{false};
    std::atomic<int> state_{0};
    bool linkOpen_ = false;
    std::vector<TCtrlValue> pub_, work_;
    std::vector<std::string> pubText_, workText_;
    std::vector<int64_t> pubTime_, workTime_;
    std::mutex pubLock_;
    std::mutex recordsLock_;
    std::mutex writeLock_;
    // link state
    uint8_t linkKind_ = 255, preferred_ = 255;
    std::vector<uint8_t> send_, recv_;
    int attempts_ = 0, answerTimeout_ = 0, udpRecvSize_ = 650, valuesPerRequest_ = 0, recordsPerRequest_ = 0;
    int linkPeriod_ = 0, ctrlCount_ = -1;
    int udp_ = -1;
    uint32_t peerAddr_ = 0;
    uint16_t peerPort_ = 0;
    bool incomplete_ = false;
    int expected_ = -1;
    // queued write
    TCtrlValue writeValue_{};
    std::string writeText_;
    int writeIndex_ = 0;
    // records request
    struct Records {
        uint8_t guid[16]{};
        bool events = false;
        uint8_t selector = 0;
        TDateRec start{};
        int maxCount = 0;
        THistRec *buffer = nullptr;
        int result = -1;
    } rec_;
    uint8_t seq_ = 0;
    std::atomic<int> sessions_{0};
    bool lastGood_ = false;
    int64_t ignoreUntilMs_ = 0;
    bool ignoreOpen_ = false;
};

class TGSMthread : public TController {
  public:
    explicit TGSMthread(TControllerCfg &cfg);
    ~TGSMthread() override;
    int ReadParam(int index, uint16_t passp, TextValue &v, int64_t &time) override;
    int WriteParam(int index, uint16_t passp, const TextValue &v, int64_t &time) override;
    int ReadServiceParam(int n, TextValue &v, int64_t &time) override;
    int ReadHistory(const uint8_t *, uint8_t, uint16_t, const TDateRec &, int, THistRec *) override { return -1; }
    static void onMessage(uint32_t context, const char *text);

  private:
    void Execute() override;
    bool GsmConnect();
    void GsmDisconnect();
    bool bound_ = false;
    TCtrlValue *array_ = nullptr;
    int64_t pollTime_ = 0;
    std::mutex paramLock_;
    std::atomic<bool> logFlag_{false};
};

int64_t nowFileTime();
int64_t monotonicMs();

} // namespace jlogic
