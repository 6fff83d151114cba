#pragma once
// The alarm service of the module: the active list of alarms and messages that clients must see,
// the TCP listener, and one thread per client connection that sends the list's changes and takes
// acknowledgements (the alarm protocol).
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AlarmsTypes.h"
#include "Alrmprot.h"
#include "CommonUnits/EventsDll.h"

namespace alarms {

constexpr size_t MAX_ALARM_COUNT = 1024;
extern const char *const kAutoAckUser;     // "auto"
extern const char *const kOverflowAckUser; // pushed out by the limit

// One entry of the active list.
struct TAl {
    int32_t RefCount = 0; // connection queues that hold the entry and have not sent it yet
    alrmprot::TAlrm Alrm;
    TAlarm *Alarm = nullptr;
    TEventGuid JournalGuid{};
    bool Retired() const { return Alrm.State == asAck; }
    bool HasGuid() const;
};

class TAlarmsThread;

// One client connection.
class TAlrmThread {
  public:
    TAlrmThread(TAlarmsThread &service, int socket, uint32_t address);
    ~TAlrmThread(); // ends the thread and waits for it
    void Start();
    // False when the connection has finished; otherwise the entry's id is queued.
    bool Enqueue(int32_t entryId);
    bool Done() const { return done_; }
    const std::string &ClientAddressText() const { return ClientAddressText_; }

  private:
    void Run();
    bool Pass(); // false: stop
    int SendNext();
    int Receive(bool &got);
    int Dispatch(const uint8_t *packet, size_t length);
    bool SendSimple(uint8_t type, uint16_t number = 0);

    TAlarmsThread &service_;
    uint8_t Buffer[alrmprot::kBufferSize];
    size_t Count = 0;
    uint8_t Out[alrmprot::kMaxPacket];
    std::deque<int32_t> Queue;
    std::mutex queueLock_;
    uint32_t IdleSince = 0;
    uint32_t KeepAliveSent = 0;
    uint32_t UnconfirmedSince = 0;
    uint16_t LastAckNumber = 0;
    uint16_t LastSentNumber = 0;
    uint16_t LastConfirmedNumber = 0;
    bool Finished = false;
    int Socket;
    uint32_t ClientAddress; // network byte order
    std::string ClientAddressText_;
    std::atomic<bool> terminate_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Millisecond tick count, compared by unsigned difference; never 0.
uint32_t tickCount();

// The service: the active list, the listener and the connections.
class TAlarmsThread {
  public:
    struct Options {
        std::string bindAddress = "0.0.0.0";
        uint16_t port = alrmprot::kDefaultPort;
        // Peers whose connections are taken (address in network byte order).
        std::function<bool(uint32_t)> peerAllowed;
        std::function<void(const std::string &)> log;
        // Records an acknowledgement in the events journal (user name UTF-8).
        std::function<void(const TEventGuid &, const std::string &)> ackAlarm;
    };

    // Starts the listener at once.
    explicit TAlarmsThread(Options options);
    ~TAlarmsThread();
    TAlarmsThread(const TAlarmsThread &) = delete;
    TAlarmsThread &operator=(const TAlarmsThread &) = delete;

    // Active list; each takes the list lock.
    void Add(std::unique_ptr<TAl> entry);
    void ReturnToNorm(const TAlarm *alarm, const TGroupCfg &cfg);
    int Acknowledge(int32_t id, const std::string &user, const std::string &client);
    bool TakeForSending(int32_t id, alrmprot::TAlrm &out);
    void Release(int32_t id);
    void AddConnection(std::unique_ptr<TAlrmThread> connection);
    void QueueAllTo(TAlrmThread &connection);
    int ActiveAlarmCount();
    int ActiveMessageCount();
    int ConnectionCount();
    size_t EntryCount();
    // A copy of the list, oldest first (for tests and the information window).
    std::vector<alrmprot::TAlrm> Snapshot();

    std::atomic<bool> Ready{false};
    std::string LastError(); // empty while the listener runs
    std::atomic<int32_t> ClientTotal{0};
    std::atomic<int32_t> AlarmTotal{0};
    std::atomic<int32_t> MessageTotal{0};
    // True once the listener is accepting (or has failed).
    bool WaitListening(int timeoutMs);
    uint16_t Port() const { return options_.port; }

    void Log(const std::string &text) const;

  private:
    friend class TAlrmThread;
    void Listen();
    void QueueToAll(TAl &entry);
    // Removes the entry when it is retired and no connection holds it; true when removed.
    bool RemoveIfDone(size_t index);
    long IndexOfId(int32_t id) const;
    int32_t NewId();
    void RemoveFinished();
    void SetError(const std::string &text);

    Options options_;
    std::vector<std::unique_ptr<TAl>> Entries;
    std::recursive_mutex listLock_;
    std::vector<std::unique_ptr<TAlrmThread>> Connections;
    uint32_t nextId_ = 0;
    std::mutex errorLock_;
    std::string lastError_;
    std::atomic<bool> listening_{false};
    std::atomic<bool> terminate_{false};
    std::thread listener_;
};

} // namespace alarms
