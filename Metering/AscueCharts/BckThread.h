#pragma once
// The background statistics of the energy-structure tree: an idle-priority worker that walks the
// tree below a start node one metering point per timer tick, asks the host's query for every
// point, pools the fractions up the tree and stores each structural node's share in percent. A
// process-wide manual-reset event tells the chart queries when the archive is free.
#include <QObject>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "Fractions.h"

class QTimer;
class TVTAscue;
struct TAscueNode;

// A manual-reset event of the process.
class TManualResetEvent {
  public:
    explicit TManualResetEvent(bool set) : m_set(set) {}
    void Set();
    void Reset();
    bool IsSet() const;
    // True when set within the time.
    bool Wait(int ms);

  private:
    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_set;
};

// The event "LoadAnalyzer" of the background query (set while the worker does not query).
TManualResetEvent &BackEvent();

using TOnNextStep = std::function<void(uint32_t step, const std::string &msg)>;
using TOnBackQuery = std::function<TFraction(TAscueNode *node)>;

class TBackThread : public QThread {
    Q_OBJECT
  public:
    TBackThread();
    ~TBackThread() override;

    TFraction FResult{0, 0};
    double FKoef = 100.0;

    TAscueNode *Node() const { return FNode.load(); }
    void SetNode(TAscueNode *n) { FNode.store(n); }
    bool Active() const;
    // Enables the timer, only with a tree set.
    void SetActive(bool on);
    TVTAscue *VTAscue() const { return FVTAscue; }
    void SetVTAscue(TVTAscue *t) {
        if (t != FVTAscue)
            FVTAscue = t;
    }
    TOnBackQuery OnBackQuery;
    TOnNextStep OnNextStep;
    double Koef() const { return FKoef; }
    void SetKoef(double k) { FKoef = k; }
    // Suspended (idle or between two points): the timer's tick resumes it.
    bool Suspended() const;
    QTimer *Timer() const { return FTimer; }
    // Repaints of structural nodes the walk asked for (a share that changed).
    int Repaints() const { return m_repaints.load(); }
    // The timer tick: resumes a suspended worker once no chart query runs.
    void OnTimer();

  protected:
    void run() override;

  private:
    TFraction IterateNodes(TAscueNode *node);
    TFraction BackQuery(TAscueNode *node);
    void SuspendSelf();
    void SyncQuery();
    void FocusChanged(TAscueNode *node);
    void main(const std::function<void()> &fn);

    std::atomic<TAscueNode *> FNode{nullptr};
    TVTAscue *FVTAscue = nullptr;
    QTimer *FTimer = nullptr;
    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_suspended = true;
    bool m_resume = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_repaints{0};
};

// The unit's own worker (created on first use, on the main thread, suspended).
TBackThread &BackThread();
// Whether the unit's worker is suspended (true before it exists); from any thread.
bool BackThreadSuspended();
// Synchronised point steps of every pass, never reset.
uint32_t BackCycle();

