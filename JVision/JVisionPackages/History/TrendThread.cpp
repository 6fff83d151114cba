/*
 * Reads archive records for a trend on a low-priority worker thread and appends them to the
 * entries' series. The worker runs one pass at once, then sleeps until FGoEvent is set. A pass
 * groups the entries by archive alias, works out which part of the requested interval their series
 * already cover, and asks the archive for the rest. Records come back through the callback, which
 * matches them to the group being requested. FSeriesLock guards the series, archiveLock_ the
 * archive pointer, and the events carry the handshake with the owner.
 */
#include "TrendThread.h"

#include "History_Main.h"
#include "TrendTypes.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

void TTrendEvent::Set() {
    {
        std::lock_guard<std::mutex> g(m_);
        set_ = true;
    }
    cv_.notify_all();
}

void TTrendEvent::Reset() {
    std::lock_guard<std::mutex> g(m_);
    set_ = false;
}

bool TTrendEvent::IsSet() const {
    std::lock_guard<std::mutex> g(m_);
    return set_;
}

// The wait tests the flag, not the notification, so a Set() that came before the call lets it
// return at once. Wait(0) merely polls, and after a time-out the result is the flag's state at
// that moment.
bool TTrendEvent::Wait(int ms) const {
    std::unique_lock<std::mutex> g(m_);
    if (ms < 0) {
        cv_.wait(g, [&] { return set_; });
        return true;
    }
    return cv_.wait_for(g, std::chrono::milliseconds(ms), [&] { return set_; });
}

THistoryThread::THistoryThread(IJVTPR_access4 *archive) : archive_(archive) {}

THistoryThread::~THistoryThread() { Terminate(); }

void THistoryThread::Start() {
    // Also true for a worker that has ended but was not joined; assigning over a joinable
    // std::thread would end the program.
    if (thread_.joinable())
        return;
    thread_ = std::thread([this] {
        // The lowest priority for this thread only.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
        Execute();
        finished_ = true;
    });
}

// The stop event comes first so that a pass in progress gives up at its next check or record.
// terminated_ is set before the wake-up so that the woken loop sees it and leaves.
void THistoryThread::RequestTerminate() {
    FStopEvent.Set();
    terminated_ = true;
    FGoEvent.Set();
}

void THistoryThread::Join() {
    // A thread cannot join itself, so a call made on the worker returns without waiting.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void THistoryThread::Terminate() {
    RequestTerminate();
    Join();
}

TDateTime THistoryThread::FileTimeToDateTimeUTC(int64_t fileTime) { return platform::dateTimeFromFileTime(fileTime); }

// Code starts at -1, meaning undecided. A float that valueCode() reports as an error settles it;
// otherwise the qualities do: PasspQuality 5 gives 0, 12 gives 12, and 43 with TagQuality 2 gives
// 2 * 256 + 43 = 555. When the result is false, out is already partly written and is not to be
// used.
bool DecodeArchiveRecord(const TParamDataRecord &record, bool useRecordTime, TRecordPoint &out) {
    out.Time = useRecordTime ? record.RecordTime : THistoryThread::FileTimeToDateTimeUTC(record.TimeStamp);
    out.Code = -1;
    if (record.ValueType == vtAnalog) {
        const float f = record.Value.AsFloat;
        out.Value = f;
        if (const int code = platform::chart::valueCode(f))
            out.Code = code;
    } else if (record.ValueType == vtDiscrete) {
        out.Value = record.Value.AsByte != 0 ? 1 : 0;
    } else {
        return false;
    }
    if (out.Code < 0) {
        if (record.PasspQuality < 10)
            out.Code = 0;
        else if (record.PasspQuality == 43)
            out.Code = record.TagQuality * 256 + 43;
        else
            out.Code = record.PasspQuality;
    }
    // An analog record with an error has no usable number, so zero is stored; a discrete one keeps
    // its 0 or 1.
    if (out.Code != 0 && record.ValueType == vtAnalog)
        out.Value = 0;
    return true;
}

void THistoryThread::Execute() {
    FPointsBudget = 500;
    bool first = true;
    while (!terminated_) {
        try {
            // Cleared before the pass, so a request signalled while the pass runs is still set at
            // the wait below and starts another pass.
            FGoEvent.Reset();
            FDoneEvent.Reset();
            FReadyEvent.Reset();
            FBusyEvent.Set();
            // An exception must not skip the lines below: the owner may write its next request
            // only while FDoneEvent is set.
            try {
                RunPass();
            } catch (...) {
            }
            FDoneEvent.Set();
            FBusyEvent.Reset();
            if (first) {
                FReadyEvent.Set();
                first = false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            FGoEvent.Wait();
        } catch (...) {
        }
    }
}

int32_t THistoryThread::Guarded(const std::function<int32_t(IJVTPR_access4 *)> &call) {
    // Shared ownership lasts for the whole call, so DropArchive() cannot clear the pointer while
    // the archive is working.
    std::shared_lock<std::shared_timed_mutex> held(archiveLock_);
    if (!archive_)
        return -4;
    try {
        return call(archive_);
    } catch (...) {
        return -12345;
    }
}

bool THistoryThread::DropArchive(int ms) {
    // The exclusive lock is granted only when no archive call is in progress. Once the pointer is
    // null, Guarded() returns -4 without calling anything.
    std::unique_lock<std::shared_timed_mutex> held(archiveLock_, std::chrono::milliseconds(ms));
    if (!held.owns_lock())
        return false;
    archive_ = nullptr;
    return true;
}

QString THistoryThread::Describe() const {
    std::lock_guard<std::mutex> g(aliasLock_);
    QString text = QStringLiteral("тренд '%1'").arg(Owner);
    if (!FDBAlias.isEmpty())
        text += QStringLiteral(", запрос к БД ") + FDBAlias;
    return text;
}

// Entries that come in with Requested set are skipped, and the others get it as they are grouped,
// so an entry left set is not read again until someone clears it.
void THistoryThread::RunPass() {
    const int n = static_cast<int>(FValueSeries.size());
    if (n <= 0)
        return;
    constexpr TDateTime kMin = -std::numeric_limits<double>::max();
    constexpr TDateTime kMax = std::numeric_limits<double>::max();
    int taken = 0;
    int r = 0;
    while (taken < n && r < n) {
        if (FStopEvent.IsSet())
            return;
        // A zero bound means open on that side and is replaced by the widest double.
        TDateTime lo = FRequestBegin == 0 ? kMin : FRequestBegin;
        TDateTime hi = FRequestEnd == 0 ? kMax : FRequestEnd;
        while (r < n && FValueSeries[r].Requested)
            ++r;
        if (r >= n)
            break;
        std::vector<int> members;
        std::vector<int> ids;
        // lo and hi shrink to the interval that every series of the group already covers. A
        // request for 10 to 20 with series holding 12 to 18 and 13 to 19 ends with lo 13 and hi
        // 18, so 10 to 13 and 18 to 20 are still to be read. One empty series, or one that does
        // not touch the interval, makes the whole request necessary.
        bool common = true;
        const QString alias = FValueSeries[r].DBAlias;
        for (int b = r; b < n; ++b) {
            TValueSerie &e = FValueSeries[b];
            if (e.Requested || e.DBAlias != alias)
                continue;
            // A parameter asked for twice is requested once; every entry on it gets the records.
            const bool repeated = std::find(ids.begin(), ids.end(), e.ParamID) != ids.end();
            e.Requested = true;
            members.push_back(b);
            ++taken;
            if (!repeated)
                ids.push_back(e.ParamID);
            if (!common)
                continue;
            double first = 0, last = 0;
            bool has = false;
            {
                std::lock_guard<std::mutex> g(FSeriesLock);
                if (e.Series && !e.Series->isEmpty()) {
                    has = true;
                    first = e.Series->minX();
                    last = e.Series->maxX();
                }
            }
            if (has && last >= lo && first <= hi) {
                hi = std::min(hi, last);
                lo = std::max(lo, first);
            } else {
                lo = kMin;
                hi = kMax;
                common = false;
            }
        }
        {
            std::lock_guard<std::mutex> g(aliasLock_);
            FDBAlias = alias;
        }
        // The callback looks records up through this list and FDBAlias, so both must be set before
        // the first archive call.
        requestMembers_ = members;
        const TDateTime E = FRequestEnd != 0 ? FRequestEnd : FVisibleEnd;
        const double W = FVisibleEnd - FVisibleBegin;
        // Keeps the point density of the visible window: with a budget of 500 and a window of 10,
        // a span of 3 gets 150 points. Without a window the full budget applies.
        auto points = [&](double span) -> int32_t {
            if (W <= 0)
                return FPointsBudget;
            return static_cast<int32_t>(std::llround(span / W * FPointsBudget));
        };
        const int32_t count = static_cast<int32_t>(ids.size());
        const bool noRange = !common || lo == kMin || hi == kMax;
        // Coverage of a single point, where lo equals hi, saves nothing, so the whole interval is
        // read then too.
        if (noRange || lo >= hi) {
            if (FStopEvent.IsSet())
                return;
            Guarded([&](IJVTPR_access4 *archive) {
                return archive->GetDBParamsLimitedDataUTC(alias, count, ids.data(), FRequestBegin, FRequestEnd,
                                                           points(E - FRequestBegin), CB_GetDBParamsDataGlobal,
                                                           reinterpret_cast<intptr_t>(&self_));
            });
        } else {
            // The tail starts exactly at the covered end; if the point at hi is delivered again,
            // the callback drops it.
            if (hi < E) {
                if (FStopEvent.IsSet())
                    return;
                Guarded([&](IJVTPR_access4 *archive) {
                    return archive->GetDBParamsLimitedDataUTC(alias, count, ids.data(), hi, FRequestEnd,
                                                               points(E - hi), CB_GetDBParamsDataGlobal,
                                                               reinterpret_cast<intptr_t>(&self_));
                });
            }
            // The head is left out when the coverage already reaches the start of the visible
            // window, even if the request goes further back.
            if (lo > FRequestBegin && lo > FVisibleBegin) {
                if (FStopEvent.IsSet())
                    return;
                Guarded([&](IJVTPR_access4 *archive) {
                    return archive->GetDBParamsLimitedDataUTC(alias, count, ids.data(), FRequestBegin, lo,
                                                               points(lo - FRequestBegin), CB_GetDBParamsDataGlobal,
                                                               reinterpret_cast<intptr_t>(&self_));
                });
            }
        }
        // Each side on which the coverage falls short gets a further call at the request's own
        // edge. The left one does not look at FVisibleBegin, so it is made even where the head
        // above was left out.
        if (!noRange) {
            if (hi < E) {
                if (FStopEvent.IsSet())
                    return;
                Guarded([&](IJVTPR_access4 *archive) {
                    return archive->GetDBParamsOneSampleExUTC(alias, count, ids.data(), E, 2, false, 1000,
                                                               CB_GetDBParamsOneSampleGlobal,
                                                               reinterpret_cast<intptr_t>(&self_));
                });
            }
            if (lo > FRequestBegin) {
                if (FStopEvent.IsSet())
                    return;
                Guarded([&](IJVTPR_access4 *archive) {
                    return archive->GetDBParamsOneSampleExUTC(alias, count, ids.data(), FRequestBegin, 1, false,
                                                               1000, CB_GetDBParamsOneSampleGlobal,
                                                               reinterpret_cast<intptr_t>(&self_));
                });
            }
        }
        requestMembers_.clear();
    }
}

// Returns false after a stop or when no entry of the current group matches. A match counts even if
// the record is then unusable or its time is already present.
bool THistoryThread::CB_GetDBParamsData(const TParamDataRecord *record) {
    if (FStopEvent.IsSet())
        return false;
    if (!record)
        return true;
    bool found = false;
    for (int m : requestMembers_) {
        TValueSerie &e = FValueSeries[m];
        if (e.ParamID != record->ParamID || e.DBAlias != FDBAlias)
            continue;
        found = true;
        try {
            TRecordPoint point;
            if (!DecodeArchiveRecord(*record, e.UseLocalTime, point))
                continue;
            const double x = point.Time, y = point.Value;
            const int code = point.Code;
            // Covers the duplicate check, the add and the null mark together, so whoever takes the
            // lock finds a bad point already marked.
            std::lock_guard<std::mutex> g(FSeriesLock);
            if (!e.Series || e.Series->indexOfX(x) >= 0)
                continue;
            // Discrete series are stacked in bands: place 1 keeps its 0 or 1, place 3 is raised by
            // two steps.
            const double yy = e.DiscretIndex > 0 ? y + (e.DiscretIndex - 1) * DiscretBandStep : y;
            if (code == 0) {
                e.Series->add(x, yy, QString(), e.Color);
            } else {
                // The error code is kept as the point's label, while the point itself is null.
                const int i = e.Series->add(x, yy, QString::number(code));
                e.Series->setNull(i, true);
            }
        } catch (...) {
        }
    }
    return found;
}
