/*
 * Plays archived values into one mimic's records. The worker resolves the passports to archive
 * parameters once, sorts them by database, then waits for moments and reads them one database at a
 * time. Results go to the main thread as a queued call that writes the records and raises the
 * changed flags; the worker itself does not write record state. The mimic's generation number,
 * raised at each SetPlayback, lets late batches be dropped. SetPlayback starts and ends the
 * worker, and SetPlaybackMoment passes on new moments.
 */
#include "MnemoPlayback.h"

#include "Globals.h"
#include "JVControlUnit.h"
#include "Mnemo.h"

#include "CommonUnits/HxDateTime.h"
#include "Platform/Cp1251.h"
#include "Platform/MainThread.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cstring>

namespace {

int readingCount = 0;

// The animation counter is changed on the main thread only.
void animation(bool on) {
    platform::runOnMainThread(
        [on] {
            const bool before = readingCount > 0;
            // Several mimics may read at once, so the hook is called just on a change between zero
            // and nonzero: counts 0, 1, 2, 1, 0 call it twice, with true and then with false.
            readingCount = std::max(0, readingCount + (on ? 1 : -1));
            const bool after = readingCount > 0;
            if (before != after && PlaybackAnimationHook())
                PlaybackAnimationHook()(after);
        },
        false);
}

int64_t fileTimeOf(double local) {
    platform::FILETIME ft{};
    HxDateTime::DateTimeToFileTime(local, ft);
    int64_t v = 0;
    static_assert(sizeof(ft) == sizeof(v));
    std::memcpy(&v, &ft, sizeof(v));
    return v;
}

// The sample callback's context during one batch.
struct Batch {
    TMnemoPlaybackThread *thread;
    const std::string *db;
    std::vector<TMnemoPlaybackThread::TPasspParam> *params;
    std::vector<TMnemoPlaybackThread::TWrite> *out;
    int64_t momentTime;
    const std::atomic<bool> *terminating;
};

} // namespace

std::function<void(bool)> &PlaybackAnimationHook() {
    static std::function<void(bool)> hook;
    return hook;
}

int PlaybackReadingCount() { return readingCount; }

TMnemoPlaybackThread::TMnemoPlaybackThread(TMnemo *mnemo, double moment, uint64_t generation)
    : mnemo_(mnemo), generation_(generation), requested_(moment) {
    // The records as they are now; passports bound later wait for the next start.
    for (TPasspHandleRecord *r : mnemo->Records().Active()) {
        // The head is copied here, so the worker needs the record just as an address to hand back.
        TPasspParam p;
        p.Record = r;
        p.Head = r->State.Head;
        params_.push_back(p);
    }
    thread_ = std::thread([this] { run(); });
}

TMnemoPlaybackThread::~TMnemoPlaybackThread() {
    {
        // signalled_ is set too, because the wait in run tests it alone; run then sees terminated_
        // and leaves. The join waits for a read in progress.
        std::lock_guard<std::mutex> g(m_);
        terminated_ = true;
        signalled_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TMnemoPlaybackThread::SetMoment(double moment) {
    // Stored before the signal, so the round it wakes reads this moment or a later one. One flag
    // stands for several calls: moments 10, 11 and 12 arriving during a read lead to one more
    // round, for 12.
    requested_.store(moment);
    // After a failure the marks are made right here without waking the worker, which no longer
    // changes params_.
    if (failed_.load()) {
        std::vector<TWrite> writes;
        markAll(moment, writes);
        handOver(std::move(writes), moment);
        return;
    }
    {
        std::lock_guard<std::mutex> g(m_);
        signalled_ = true;
    }
    cv_.notify_all();
}

void TMnemoPlaybackThread::markAll(double moment, std::vector<TWrite> &out) {
    const int64_t t = fileTimeOf(moment);
    for (const TPasspParam &p : params_)
        out.push_back(TWrite{p.Record, t, 0, uint8_t(p.Missing ? psNotInDb : psNoValueFromDb), 0, {0, 0, 0, 0}, true});
}

void TMnemoPlaybackThread::handOver(std::vector<TWrite> writes, double moment) {
    QPointer<TMnemo> mnemo(mnemo_);
    const uint64_t generation = generation_;
    // Taken now, so failed_ must be set before this call if the marks of a failure are to raise
    // flags whatever moment is asked for meanwhile.
    const bool checkMoment = !failed_.load();
    QMetaObject::invokeMethod(
        mnemo_,
        [mnemo, generation, writes = std::move(writes), moment, checkMoment, this] {
            // Dropped when the view was left or the mimic went meanwhile.
            if (!mnemo || mnemo->PlaybackGeneration != generation)
                return;
            // The generation test has to come before this point: SetPlayback raises the number
            // before it destroys the worker, and requested_ below is read through this.
            for (const TWrite &w : writes) {
                TPasspState &s = w.Record->State;
                s.Time = w.Time;
                s.State = w.State;
                // A mark leaves quality and value alone, so the last value stays beside the new
                // state.
                if (!w.MarkOnly) {
                    s.Quality = w.Quality;
                    s.ValueType = w.ValueType;
                    // Type 2 replaces the first byte and leaves the other three as they were.
                    if (w.ValueType == 2)
                        s.Value.Bytes[0] = w.Value[0];
                    else
                        std::memcpy(s.Value.Bytes, w.Value, 4);
                }
            }
            // A round whose moment was superseded raises no flags.
            if (!checkMoment || requested_.load() == moment)
                mnemo->RaiseChangedFlags();
        },
        Qt::QueuedConnection);
}

void TMnemoPlaybackThread::readRound(double moment, std::vector<TWrite> &out) {
    T_JVControl *host = JVControl();
    if (!host)
        throw std::runtime_error("no host");
    const double utc = host->LocalTimeToUTC(moment);
    const int64_t momentTime = fileTimeOf(moment);
    std::atomic<bool> terminating{false};
    size_t i = 0;
    while (i < params_.size()) {
        if (params_[i].Missing) {
            out.push_back(TWrite{params_[i].Record, momentTime, 0, psNotInDb, 0, {0, 0, 0, 0}, true});
            ++i;
            continue;
        }
        const std::string db = params_[i].DBName;
        std::vector<int32_t> ids;
        std::vector<size_t> members;
        size_t j = i;
        // params_ is sorted by database, so neighbours with equal names share one call: ids 5 and
        // 7 in A and id 5 in B give {5, 7} for A, then {5} for B.
        for (; j < params_.size() && (params_[j].Missing || params_[j].DBName == db); ++j) {
            if (params_[j].Missing) {
                out.push_back(TWrite{params_[j].Record, momentTime, 0, psNotInDb, 0, {0, 0, 0, 0}, true});
                continue;
            }
            ids.push_back(params_[j].ParamID);
            members.push_back(j);
        }
        Batch batch{this, &db, &params_, &out, momentTime, &terminating};
        // Taken after the marks of missing passports, so cutting back to it on an error keeps
        // those and drops samples already delivered.
        const size_t before = out.size();
        const int32_t rc = host->GetDBParamsOneSampleExUTC(
            platform::qFromCp1251(db), static_cast<int32_t>(ids.size()), ids.data(), utc, 1, false, 0,
            [](intptr_t user, const TSampleRecord *s) -> bool {
                auto *b = reinterpret_cast<Batch *>(user);
                bool found = false;
                // Several records may share one parameter, so the search goes on after a match.
                for (const auto &p : *b->params) {
                    if (p.Missing || p.DBName != *b->db || p.ParamID != s->ParamID)
                        continue;
                    found = true;
                    // Codes 1 and 3 take the value from Left, whose passport quality becomes the
                    // record's state. Other codes just mark the record.
                    if (s->ResultCode == 1 || s->ResultCode == 3) {
                        TWrite w{p.Record, s->Left.TimeStamp, s->Left.TagQuality, s->Left.PasspQuality,
                                 s->Left.ValueType, {0, 0, 0, 0}, false};
                        std::memcpy(w.Value, s->Left.Value.Bytes, 4);
                        b->out->push_back(w);
                    } else {
                        b->out->push_back(TWrite{p.Record, b->momentTime, 0, psNoValueFromDb, 0, {0, 0, 0, 0}, true});
                    }
                }
                return found && !b->terminating->load();
            },
            reinterpret_cast<intptr_t>(&batch));
        if (rc < 0) {
            out.resize(before);
            for (size_t k : members)
                out.push_back(TWrite{params_[k].Record, momentTime, 0, psNoValueFromDb, 0, {0, 0, 0, 0}, true});
        }
        i = j;
    }
}

void TMnemoPlaybackThread::run() {
    try {
        animation(true);
        T_JVControl *host = JVControl();
        // Done once per worker. A passport without an archive parameter keeps an empty DBName, so
        // sorting brings it to the front.
        for (TPasspParam &p : params_) {
            TDBParamRef ref{nullptr, 0};
            if (!host || host->GetDBParamByPasspEx(&p.Head, ref) != 0 || !ref.DBName) {
                p.Missing = true;
                continue;
            }
            p.DBName = ref.DBName;
            p.ParamID = ref.ParamID;
        }
        std::stable_sort(params_.begin(), params_.end(),
                         [](const TPasspParam &a, const TPasspParam &b) { return a.DBName < b.DBName; });
        animation(false);
    } catch (...) {
        failed_.store(true);
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> g(m_);
            cv_.wait(g, [this] { return signalled_; });
            // Cleared before the moment is read, so one that arrives later brings another round.
            signalled_ = false;
            if (terminated_)
                break;
        }
        const double moment = requested_.load();
        std::vector<TWrite> writes;
        if (failed_.load()) {
            markAll(moment, writes);
            handOver(std::move(writes), moment);
            continue;
        }
        animation(true);
        try {
            readRound(moment, writes);
            handOver(std::move(writes), moment);
        } catch (...) {
            // Reading failed for good: every record is marked, later moments only mark again.
            failed_.store(true);
            // A fresh list, since writes may hold part of a round or be moved from already.
            std::vector<TWrite> marks;
            markAll(requested_.load(), marks);
            handOver(std::move(marks), requested_.load());
        }
        rounds_.fetch_add(1);
        animation(false);
    }
}

// ---------------------------------------------------------------------------------------------
// The mimic's side

void TMnemo::SetPlayback(bool on) {
    // Raised first, so batches queued under the earlier mode are dropped.
    ++PlaybackGeneration;
    if (on) {
        SuspendGroups();
        // Flags left from live polling are cleared before the worker can hand over its first
        // batch.
        NormalChanged.store(0);
        FastChanged.store(0);
        if (!playback_)
            playback_ = std::make_unique<TMnemoPlaybackThread>(this, jv::Program().PlaybackMoment, PlaybackGeneration);
    } else {
        // Destroying the worker joins its thread, so it queues no further batch once the states
        // below are reset.
        if (playback_)
            playback_.reset();
        for (TPasspHandleRecord *r : records_.Active())
            r->State.State = psNotPolledYet;
        RaiseChangedFlags();
        ResumeGroups(true);
    }
    NotifyAlarms();
    for (const auto &o : Objects)
        if (o->MOPlayback) {
            // An object that throws does not keep the others from being told.
            try {
                o->MOPlayback->PlaybackModeChanged(on);
                o->MOPlayback->PlaybackDateTimeChanged(jv::Program().PlaybackMoment);
            } catch (...) {
            }
        }
}

void TMnemo::SetPlaybackMoment(double moment) {
    // Outside playback there is no worker to tell; a new one takes its starting moment from the
    // program.
    if (!playback_)
        return;
    playback_->SetMoment(moment);
    for (const auto &o : Objects)
        if (o->MOPlayback) {
            try {
                o->MOPlayback->PlaybackDateTimeChanged(moment);
            } catch (...) {
            }
        }
}
