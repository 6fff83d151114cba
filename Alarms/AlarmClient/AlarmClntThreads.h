#pragma once
// The alarm client's threads: one TAlarmClntThread per subscribed station with its connection to
// the station's alarm service, TNoticeAlarmsThread handing received alarms to the main thread, and
// TAlarmClntThreadList owning both. The exports of AlarmClient.cpp call the functions at the end.
#include "AlarmClient.h"
#include "ClientSession.h"

#include <QReadWriteLock>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace alarmclient {

struct TSubscriber {
    int32_t Id = 0;
    TOnAlarmState OnState = nullptr;
    TOnAlarm OnAlarm = nullptr;
    intptr_t UserData = 0;
};

class TAlarmClntThreadList;

class TAlarmClntThread {
  public:
    TAlarmClntThread(TAlarmClntThreadList &list, uint8_t stationId, uint32_t address);
    ~TAlarmClntThread(); // ends the thread, serving the main-thread calls it waits for

    void Start();
    void Terminate();
    // Waits for the thread's end; on the main thread it runs the queued main-thread calls meanwhile.
    void WaitFor();
    void Wake();

    const uint8_t StationId;
    const uint32_t StationAddress; // network byte order, 0 when the station has none
    QReadWriteLock SubscribersLock{QReadWriteLock::Recursive};
    std::vector<TSubscriber> Subscribers;
    std::atomic<bool> Connected{false};
    ClientSession Session;
    std::atomic<int> Connections{0}; // connections made so far

  private:
    void Execute();
    bool Connect();
    void RunPasses();
    void ReportLoss();
    void NotifyState(uint8_t connected);
    void Pause(int ms);
    class SocketLink;

    TAlarmClntThreadList &list_;
    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    int socket_ = -1;
    int wake_ = -1; // eventfd: a new acknowledgement, a send-all request, termination
};

class TAlarmClntThreadList {
  public:
    TAlarmClntThreadList();
    ~TAlarmClntThreadList(); // the delivering thread first, then every station thread

    QReadWriteLock Lock{QReadWriteLock::Recursive};
    std::vector<std::unique_ptr<TAlarmClntThread>> Threads;
    int32_t NextId = 1;

    TAlarmClntThread *Find(uint8_t station) const;
    // One delivery pass on the main thread: at most one alarm of each connected station to every
    // subscriber of that station. The number of stations that delivered one.
    int DeliveryPass();
    // A station thread queued an alarm.
    void AlarmQueued();
    bool StillSubscribed(uint8_t station, int32_t id);

  private:
    void Notice();
    std::thread notice_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::mutex wakeLock_;
    std::condition_variable wake_;
    bool queued_ = false;
};

// The library's calls behind the exports (the same results).
int32_t Initialize(const char *projectFile);
int32_t Subscribe(int32_t station, TOnAlarmState onState, TOnAlarm onAlarm, intptr_t userData);
int32_t AckAlarm(int32_t station, const TAckRec *ack);
int32_t Unsubscribe(uint8_t station, int32_t subscription);
int32_t Deinitialize();

// Milliseconds of CLOCK_MONOTONIC (never 0); a test may put its own clock in place (nullptr: the
// real one).
uint32_t Tick();
void SetClock(std::function<uint32_t()> clock);
// Seams for tests: the next subscription id, the number of station threads, the connections a
// station's thread has made.
void SetNextId(int32_t id);
// The service port of the stations (the protocol's 25924 unless a test sets another).
void SetPort(uint16_t port);
int ThreadCount();
int ConnectionCount(uint8_t station);

} // namespace alarmclient
