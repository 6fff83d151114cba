/*
 * Computes the tree's shares on a worker thread that parks after each metering point until a timer
 * tick on the owner's thread releases it. The flags under m_lock carry this handshake, while the
 * process-wide event is reset for the worker's queries and set while it is parked. OnBackQuery
 * runs on the worker; OnNextStep and the tree view are reached through main(). Two exceptions
 * unwind the recursion: EAbort abandons a pass, TStop ends the thread.
 */
#include "BckThread.h"

#include "ASCUEaddonUnit.h"
#include "FmCancelWaiting.h"
#include "VTAscue.h"

#include "Platform/MainThread.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace {

// Incremented before use, so the first step reported is 1. OnNextStep gets 0 for the end of a pass
// and 0xFFFFFFFF for an error.
std::atomic<uint32_t> g_cycle{0};

// Ends the worker's loop when its object is destroyed.
struct TStop {};

// 127 is reserved for a share that cannot be shown: NaN, infinity or anything outside -128 to 126,
// so 150 becomes 127. The test comes before the cast because converting an out-of-range double is
// undefined.
int8_t shareOf(double v) {
    if (!std::isfinite(v) || v < -128 || v > 126)
        return 127;
    return static_cast<int8_t>(v);
}

} // namespace

void TManualResetEvent::Set() {
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_set = true;
    }
    m_cv.notify_all();
}

void TManualResetEvent::Reset() {
    std::lock_guard<std::mutex> l(m_lock);
    m_set = false;
}

bool TManualResetEvent::IsSet() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_set;
}

bool TManualResetEvent::Wait(int ms) {
    std::unique_lock<std::mutex> l(m_lock);
    // The predicate makes an event that is already set return at once and ignores spurious
    // wake-ups.
    return m_cv.wait_for(l, std::chrono::milliseconds(ms), [this] { return m_set; });
}

TManualResetEvent &BackEvent() {
    static TManualResetEvent e(true);
    return e;
}

uint32_t BackCycle() { return g_cycle.load(); }

TBackThread::TBackThread() {
    BackEvent().Set();
    FTimer = new QTimer();
    FTimer->setInterval(100);
    // The thread object belongs to the thread that created it, so OnTimer runs there and not on
    // the worker.
    connect(FTimer, &QTimer::timeout, this, &TBackThread::OnTimer);
}

TBackThread::~TBackThread() {
    {
        // Under the lock: a worker between its look at the flag and its wait still gets the wake.
        std::lock_guard<std::mutex> l(m_lock);
        m_stop.store(true);
    }
    m_cv.notify_all();
    // Calls the worker hands to the main thread are served until it has ended.
    if (isRunning())
        platform::waitServing([this] { return isFinished(); });
    wait();
    delete FTimer;
    // The event is the process's own and stays usable for the other workers and the chart queries.
    BackEvent().Set();
}

bool TBackThread::Active() const { return FTimer->isActive(); }

void TBackThread::SetActive(bool on) {
    if (on && FVTAscue)
        FTimer->start();
    else if (!on)
        FTimer->stop();
}

bool TBackThread::Suspended() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_suspended;
}

void TBackThread::OnTimer() {
    // A tick that finds the worker busy is dropped, not queued, so a query longer than 100 ms
    // simply slows the walk.
    if (!Suspended())
        return;
    if (CancelThread)
        CancelThread->wait();
    // Reset before the worker is released, so that the event is not still set when its next query
    // begins.
    BackEvent().Reset();
    // True only for the first tick; later ticks wake the parked thread instead of starting it.
    if (!isRunning() && !isFinished()) {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_suspended = false;
        }
        start(QThread::IdlePriority);
        return;
    }
    {
        std::lock_guard<std::mutex> l(m_lock);
        // m_resume is what the wait tests. m_suspended is cleared here too, so another tick
        // arriving before the worker wakes does not count as a second release.
        m_resume = true;
        m_suspended = false;
    }
    m_cv.notify_all();
}

void TBackThread::SuspendSelf() {
    BackEvent().Set();
    std::unique_lock<std::mutex> l(m_lock);
    m_suspended = true;
    m_cv.wait(l, [this] { return m_resume || m_stop.load(); });
    // Consumed here, so one tick pays for one step.
    m_resume = false;
    m_suspended = false;
    if (m_stop.load())
        throw TStop{};
}

void TBackThread::main(const std::function<void()> &fn) {
    if (m_stop.load())
        throw TStop{};
    platform::runOnMainThread(fn, true);
}

// Without a query the point yields FRACTION_INFINITY, the same value every total starts from.
TFraction TBackThread::BackQuery(TAscueNode *node) { return OnBackQuery ? OnBackQuery(node) : FRACTION_INFINITY; }

void TBackThread::SyncQuery() {
    const uint32_t c = ++g_cycle;
    if (OnNextStep)
        OnNextStep(c, {});
}

void TBackThread::FocusChanged(TAscueNode *node) {
    main([this, node] {
        if (FVTAscue && FVTAscue->FocusedNode() == node && FVTAscue->OnAfterNodeSelect)
            FVTAscue->OnAfterNodeSelect(nullptr, node);
    });
}

// Returns the pooled fraction of what lies below the node. A point's own fraction is not included;
// the caller adds it from FResult.
TFraction TBackThread::IterateNodes(TAscueNode *node) {
    TFraction result = FRACTION_INFINITY;
    if (!node)
        return result;
    try {
        if (!node->Initialized)
            main([this, node] {
                if (FVTAscue)
                    FVTAscue->InitNode(node);
            });
        if (node->Children.empty()) {
            FNode.store(node);
            return result;
        }
        for (size_t i = 0; i < node->Children.size(); ++i) {
            TAscueNode *child = node->Children[i].get();
            FNode.store(child);
            const TFraction f = IterateNodes(child);
            if (child->Data.ObjType == 1) {
                BackEvent().Reset();
                FResult = BackQuery(child);
                main([this] { SyncQuery(); });
                FocusChanged(child);
                BackEvent().Set();
                TAscueNode *remembered = child;
                SuspendSelf();
                result = FractionTotal(result, FResult);
                result = FractionTotal(result, f);
                // SetNode() may have pointed the walk elsewhere while the worker was parked. The
                // pass is then abandoned and run() starts again from the new node.
                if (FNode.load() != remembered)
                    throw EAbort();
            } else {
                // With the default factor of 100, a result of 0.427 becomes 42.7 and is stored as
                // 43.
                const int8_t v = shareOf(std::round(FractionResult(f, 0) * FKoef));
                if (v != child->Data.ObjData) {
                    child->Data.ObjData = v;
                    ++m_repaints;
                    main([this, child] {
                        if (!FVTAscue)
                            return;
                        const QModelIndex idx = FVTAscue->Model()->indexOf(child);
                        const QModelIndex parent = idx.parent();
                        // A row under a collapsed parent is not visible and needs no repaint;
                        // top-level rows have no valid parent index.
                        if (idx.isValid() && (!parent.isValid() || FVTAscue->isExpanded(parent)))
                            FVTAscue->update(idx);
                    });
                    FocusChanged(child);
                }
                result = FractionTotal(result, f);
            }
        }
        // The recursion moved FNode down to the children. Without this the caller's comparison
        // would take a point that has children for a changed start node.
        FNode.store(node);
        return result;
    } catch (const EAbort &) {
        throw;
    } catch (const TStop &) {
        throw;
    } catch (const std::exception &e) {
        const std::string msg = e.what();
        // A failed query does not end the pass: after the report and one more tick, this node's
        // remaining children are skipped and the total so far goes up.
        main([this, msg] {
            if (OnNextStep)
                OnNextStep(0xFFFFFFFFu, msg);
        });
        SuspendSelf();
        return result;
    }
}

void TBackThread::run() {
    try {
        while (!m_stop.load()) {
            try {
                BackEvent().Reset();
                const TFraction total = IterateNodes(FNode.load());
                BackEvent().Set();
                TAscueNode *n = FNode.load();
                TAscueNode *root = nullptr;
                // The local is read right after, so this relies on main() returning only once the
                // function has run.
                main([this, &root] { root = FVTAscue ? FVTAscue->Model()->root() : nullptr; });
                if (n && n != root) {
                    if (n->Data.ObjType == 1) {
                        FResult = BackQuery(n);
                        main([this] { SyncQuery(); });
                    } else {
                        // The walk stores shares only for nodes below the start node, so the start
                        // node's own is stored here; the root gets none.
                        n->Data.ObjData = shareOf(std::trunc(FractionResult(total, 0) * FKoef));
                    }
                }
                if (n)
                    FocusChanged(n);
                BackEvent().Set();
                // The query is forgotten before the end is reported, so that a host setting the
                // next pass's query from its end handler keeps it.
                main([this] {
                    // A QTimer must be stopped on its own thread. The worker then stays parked
                    // until SetActive(true).
                    FTimer->stop();
                    OnBackQuery = nullptr;
                    if (OnNextStep)
                        OnNextStep(0, {});
                });
                SuspendSelf();
            } catch (const EAbort &) {
                // the pass is abandoned; the next one starts from the current node
            }
        }
    } catch (const TStop &) {
    } catch (...) {
        // any other failure ends the worker
    }
    BackEvent().Set();
    std::lock_guard<std::mutex> l(m_lock);
    m_suspended = true;
}

namespace {
std::atomic<TBackThread *> g_backThread{nullptr};
}

bool BackThreadSuspended() {
    // Reads the pointer instead of calling BackThread(), which would create the worker on the
    // asking thread.
    TBackThread *t = g_backThread.load();
    return !t || t->Suspended();
}

TBackThread &BackThread() {
    static TBackThread *t = [] {
        auto *w = new TBackThread();
        g_backThread.store(w);
        // Joined before the program (or the library) goes away.
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, w, [w] {
                // Cleared before the delete, so later callers of BackThreadSuspended() get true
                // without touching the object.
                g_backThread.store(nullptr);
                delete w;
            });
        return w;
    }();
    return *t;
}
