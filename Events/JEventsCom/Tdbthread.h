#pragma once
// The writer thread of one project: puts the queued actions into the main and the reserve
// events database, keeps what a database misses in the reserve file, reconnects on its own.
// Everything queued at a turn goes in together: one transaction per database and one flush of
// the reserve file (group commit); a request is answered once it is committed or flushed.
// While both databases are up, the events of clients are answered ahead of their commit: a turn
// runs them into the databases' open transactions while their lines are flushed to the reserve
// file, and answers; the transactions are committed once the writer is idle, or every kSettleSpan, and
// the file is deleted then. A server killed before that replays the file at its next start
// (the receipts leave out what was committed).
#include "EventActions.h"
#include "Receipts.h"
#include "ReserveFile.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace jec {

// The answer to a request that a client session waits for: 0 stored (in a database or in the
// reserve file), -5 refused by the database, -4 kept nowhere.
struct StoredAnswer {
    uint64_t Session = 0;
    int64_t Seq = 0;
    int Code = 0;
};

class TDBThread {
  public:
    // Most actions put into one transaction.
    static constexpr size_t kMaxBatch = 1000;
    // After a turn of several actions, how long the next turn waits for more to gather.
    static constexpr std::chrono::microseconds kGatherWindow{1000};
    // Longest time rows answered ahead wait for their commit under a steady load, and the idle
    // time after which they are committed.
    static constexpr std::chrono::milliseconds kSettleSpan{200};
    static constexpr std::chrono::milliseconds kSettleIdle{5};

    TDBThread(const std::string &projectFile, int localStation);
    ~TDBThread();

    // The database pair configuration, filled by the owner before Start.
    evs::TDBEvents Config;
    std::string ReserveFilePath;
    // The group the reserve file is shared with (the project folder's); -1 none.
    gid_t ReserveFileGroup = static_cast<gid_t>(-1);
    // Called on the writer thread with the answers of each turn (set before Start).
    std::function<void(std::vector<StoredAnswer>)> OnStored;
    // Called on the writer thread once the quarantine was tried again at the start, when there
    // was one: the lines stored and the lines left (set before Start).
    std::function<void(size_t stored, size_t left)> OnQuarantineRetried;
    // Called after each commit of a turn, for both databases at once (set before Start); tests
    // throw a lost connection there, as when a commit is done and its answer does not come back.
    std::function<void(const evs::TDBObject &db)> AfterCommit;

    void Start();
    void WaitReady();
    bool Ready() const { return ready_; }
    bool IsConnected() const { return connected_; }
    // Asks the thread to end after its queue and waits for it.
    void TerminateAndWait();

    // Appends an action; 0, or -1 when the queue is full (the action then got -4 and is handed
    // back when waiting, or freed). A data-changing action that came without an identity gets
    // one of this writer's own (its key and the next number), so that the receipts and the
    // reserve file know it as well as a client's.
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
    void RetryQuarantine();
    std::vector<TEventObject *> TakeBatch();
    void RunBatch(const std::vector<TEventObject *> &batch);
    // A batch answered ahead of its commit; false when it has to run as RunBatch does (then
    // nothing of it is stored, and the rows answered ahead before it are settled).
    bool AheadPossible(const std::vector<TEventObject *> &batch) const;
    bool RunAhead(const std::vector<TEventObject *> &batch);
    // Commits the rows answered ahead; the reserve file goes when it held only their lines.
    void Settle();
    // Rolls back the rows answered ahead and stores them again from the reserve file.
    void DropAhead();
    void DrainWithoutDatabase(const std::vector<TEventObject *> &batch);
    // Hands back waiting actions, answers the sessions, frees the rest.
    void Finish(const std::vector<TEventObject *> &batch, const std::vector<int> &codes);
    void Lose(evs::TDBObject *db, const std::string &why);
    // A database just connected; false when it was dropped again (its schema could not be read).
    bool OnConnected(evs::TDBObject *db);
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
    bool ahead_ = false;    // the open transactions hold rows answered ahead
    bool fileOurs_ = false; // the reserve file is absent or holds only lines of rows answered ahead
    bool replayDue_ = false; // a database dropped rows answered ahead: the reserve file is replayed next
    std::chrono::steady_clock::time_point aheadSince_{};
    std::map<const evs::TDBObject *, ClientReceipts> receipts_;
    const std::string ownKey_ = newClientKey('S');
    int64_t ownSeq_ = 0; // under mutex_
};

} // namespace jec
