#pragma once
// The archive reader thread of a historical trend frame: it reads the uncovered parts of the
// requested interval per archive database, through the host's archive interface, into temporary
// series attached to no chart, which the frame copies into its chart on the main thread.
#include "JVMOI.h"
#include "Platform/Chart/SeriesData.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

// A manual-reset event.
class TTrendEvent {
  public:
    explicit TTrendEvent(bool set = false) : set_(set) {}
    void Set();
    void Reset();
    bool IsSet() const;
    // True when set within the time (ms; negative: no time-out).
    bool Wait(int ms = -1) const;

  private:
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    bool set_;
};

// One entry: a series and one archive parameter it reads (a series with a second database has a
// second entry on the same series).
struct TValueSerie {
    std::shared_ptr<platform::chart::SeriesData> Series;
    QColor Color;
    int DiscretIndex = 0; // discrete series: stacking place from 1; 0 analog
    bool UseLocalTime = false;
    bool WatchMode = false;
    QString DBAlias;
    int ParamID = -1;
    bool Requested = false;
    int SeriesIndex = -1; // the chart series the entry belongs to
};
using TValueSeries = std::vector<TValueSerie>;

// An archive record as the trend's reader and its export take it.
struct TRecordPoint {
    TDateTime Time = 0; // the record time with useRecordTime, else the time stamp (UTC)
    double Value = 0;   // analog: the value (0 with an error); discrete: 0 or 1
    int32_t Code = 0;   // 0 good; 95 no number; TagQuality x 256 + 43 for 43; else the passport quality
};
// False for a record of a value kind the archive does not keep (neither analog nor discrete).
bool DecodeArchiveRecord(const TParamDataRecord &record, bool useRecordTime, TRecordPoint &out);

// The interface the reader thread calls (the host's, as the package holds it).
class THistoryThread {
  public:
    explicit THistoryThread(IJVTPR_access4 *archive);
    ~THistoryThread(); // Terminate() and join
    THistoryThread(const THistoryThread &) = delete;
    THistoryThread &operator=(const THistoryThread &) = delete;

    // Starts the worker (lowest priority).
    void Start();
    // Stop, terminate, wake and join.
    void Terminate();
    // Stop, terminate and wake without waiting; Joinable() then tells whether it is still to join.
    void RequestTerminate();
    void Join();
    bool Finished() const { return finished_.load(); }
    // Lets go of the archive interface: no archive call starts afterwards. Waits at most ms for a
    // call in progress to return; false (the interface still held) when it did not.
    bool DropArchive(int ms);
    // What the thread reads for, in the log: its owner and the archive of its current request.
    QString Owner;
    QString Describe() const;

    // The request (written by the frame only while Done is set).
    int FPointsBudget = 500;
    TDateTime FRequestBegin = 0, FRequestEnd = 0;
    TDateTime FVisibleBegin = 0, FVisibleEnd = 0;
    TValueSeries FValueSeries;

    TTrendEvent FGoEvent{true}, FBusyEvent{true}, FDoneEvent{true}, FReadyEvent{true}, FStopEvent{false};
    std::mutex FSeriesLock;

    // One archive record for the entries of the request being made.
    bool CB_GetDBParamsData(const TParamDataRecord *record);
    static TDateTime FileTimeToDateTimeUTC(int64_t fileTime);

    // The pass body (public for the tests that run a pass on their own thread).
    void RunPass();

  private:
    void Execute();
    void RequestGroup(const std::vector<int> &members, TDateTime lo, TDateTime hi, bool commonRange);
    // One archive call: -12345 when it raises, -4 once the archive was let go.
    int32_t Guarded(const std::function<int32_t(IJVTPR_access4 *)> &call);

    mutable std::shared_timed_mutex archiveLock_; // held shared during each archive call
    IJVTPR_access4 *archive_;
    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    QString FDBAlias;
    mutable std::mutex aliasLock_; // FDBAlias as Describe reads it from another thread
    std::vector<int> requestMembers_; // entries of the request being made
    THistoryThread *self_ = this;     // the variable the callbacks' user data points to
};
