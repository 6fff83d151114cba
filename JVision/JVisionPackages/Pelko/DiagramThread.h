#pragma once
// TDiagramThread, the worker of one query of a historical diagram: it groups the diagram's points
// by archive database, asks the host's archive for one statistic per parameter over the period
// that ends now, stores one value per point, reports that its results are ready and waits until the
// diagram took them over (the diagram's ready event). It touches no widget and calls no host
// method but IJVTPR_access::GetDBParamsIntegral.
#include "Pelko_types.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class TDiagram;
class TManualResetEvent;

class TDiagramThread {
  public:
    // The result code after an exception in the body or an archive call.
    static constexpr int32_t kExceptionResult = -12345;

    // Takes what the query needs from the diagram (main thread); nothing runs before Start.
    explicit TDiagramThread(TDiagram *diagram);
    ~TDiagramThread(); // releases and joins a running body
    TDiagramThread(const TDiagramThread &) = delete;
    TDiagramThread &operator=(const TDiagramThread &) = delete;

    void Start();
    // Waits for the body to end (after the ready event was signalled).
    void Join();

    // Set by the body on every way out; the results below are the diagram's once it is set.
    bool DataReady() const { return dataReady_.load(std::memory_order_acquire); }
    void ClearDataReady() { dataReady_.store(false, std::memory_order_release); }
    int32_t ResultCode = 0;
    QString ResultText;
    std::vector<long double> Values;
    std::vector<TDBParList> DBParLists;

    // The period of a query at a moment (local date-times), as the body computes it.
    static void Period(THistDiagQueryGapType gapType, double histGap, TDateTime now, TDateTime &begin,
                       TDateTime &end);
    // The local now the body takes (tests set their own clock; empty: the system's).
    static std::function<TDateTime()> NowProvider;

  private:
    struct Point {
        QString alias;
        int32_t id;
    };
    void Execute();
    void HistoryChanged(const TIntegralRecord &record);
    static bool CB_GetDBParamsIntegral(intptr_t user, const TIntegralRecord *record);

    TManualResetEvent &ready_;
    std::vector<Point> points_;
    THistDiagQueryType queryType_;
    THistDiagQueryGapType gapType_;
    double histGap_;
    int current_ = -1; // the entry of DBParLists being asked
    std::atomic<bool> dataReady_{false};
    std::thread thread_;
};
