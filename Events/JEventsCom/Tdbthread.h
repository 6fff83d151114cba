#pragma once
// The writer thread of one project: puts the queued actions into the main and the reserve
// events database, keeps what a database misses in the reserve file, reconnects on its own.
#include "EventActions.h"
#include "ReserveFile.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace jec {

class TDBThread {
  public:
    TDBThread(const std::string &projectFile, int localStation);
    ~TDBThread();

    // The database pair configuration, filled by the owner before Start.
    evs::TDBEvents Config;
    std::string ReserveFilePath;

    void Start();
    void WaitReady();
    bool Ready() const { return ready_; }
    bool IsConnected() const { return connected_; }
    // Asks the thread to end after its queue and waits for it.
    void TerminateAndWait();

    // Appends an action; 0, or -1 when the queue is full (the action then got -4 and is handed
    // back when waiting, or freed).
    int Push(TEventObject *action);
    // Waits until a waiting action has been handed back.
    void WaitHandedBack(TEventObject *action);
    // Runs f on every queued action inside the queue's lock.
    void ForEachQueued(const std::function<void(const TEventObject &)> &f);

    // Events that could be kept nowhere (no database and no reserve file).
    long long LostCount() const { return lost_; }
    // Reconnection period (30 s; VERAN_JEVENTS_RECONNECT_MS shortens it for tests).
    static int reconnectPeriodMs();

  private:
    void Execute();
    void ConnectAtStart(evs::TDBObject &db);
    void ReconnectCheck();
    void ReplayReserve();
    void RunAction(TEventObject *a);
    void DrainWithoutDatabase();
    void HandBack(TEventObject *a);
    bool MainOn() const { return Config.DBPair.MainDB->Connected; }
    bool ReserveOn() const { return Config.DBPair.Reserving && Config.DBPair.ReserveDB->Connected; }

    std::mutex mutex_;
    std::condition_variable queueCv_;
    std::condition_variable doneCv_;
    std::deque<TEventObject *> queue_;
    std::thread thread_;
    std::atomic<bool> terminate_{false};
    std::atomic<bool> ready_{false};
    std::atomic<bool> connected_{true};
    std::atomic<long long> lost_{0};
    std::mutex readyMutex_;
    std::condition_variable readyCv_;
    long long lastAttemptMs_ = 0;
    ReserveFile reserve_;
};

} // namespace jec
