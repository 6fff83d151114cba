/*
 * Implements the exported C functions through which a host program reads, and in a few cases
 * writes, the archive databases of a project. An export enters through guardedCall and, apart from
 * the pure time conversions and the initialise pair, takes the shared state lock; those that name
 * a database then go through withDb, which resolves the alias. INITIALIZE must have succeeded
 * first, otherwise calls answer not initialised or an empty text. Sample times are handled inside
 * as UTC FILETIME and turned into date numbers, local if asked for, just before they are
 * delivered. Results go to caller callbacks or records, and texts in them are borrowed from
 * per-thread storage that a later call clears.
 */
#include "TPR_access.h"

#include "ArchiveReader.h"
#include "ReaderDialogs.h"
#include "Statistics.h"

#include "CommonUnits/HxDateTime.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/ModuleLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

using namespace tpraccess;
using archivedb::Entry;

namespace {

// Module name handed to guardedCall together with the export's name.
constexpr const char *kModule = "TPR_access";
// FILETIME counts 100 ns units, so a minute is 60 * 10,000,000 of them.
constexpr int64_t kTicksPerMinute = 600000000LL;

// Turns a caller's CP1251 text into the program's own encoding; null becomes an empty string, so
// optional arguments need no check of their own.
std::string text(const char *p) { return p ? platform::fromCp1251(p) : std::string(); }

// Exports called from inside a callback of this thread already hold the state: they must neither
// lock it again nor re-initialise it.
thread_local int t_depth = 0;
class SharedState {
  public:
    SharedState() {
        // Only the outermost call on a thread locks. Taking a std::shared_mutex again on a thread
        // that already owns it is undefined behaviour, and with a writer waiting it could hang.
        // The inner objects keep an empty lock_, and the counter alone records the nesting.
        if (t_depth++ == 0)
            lock_ = std::shared_lock(stateLock());
    }
    ~SharedState() { --t_depth; }
    SharedState(const SharedState &) = delete;
    SharedState &operator=(const SharedState &) = delete;

  private:
    std::shared_lock<std::shared_mutex> lock_;
};

int64_t ftOf(double dt) { return platform::fileTimeFromDateTime(dt); }
double dtOf(int64_t ft) { return platform::dateTimeFromFileTime(ft); }

// Converts a stored entry into the record given to callers. The local flag affects RecordTime
// alone; TimeStamp is passed on as stored. The record starts zeroed, so fields not assigned here
// read as 0.
TParamDataRecord record(int32_t id, const Entry &e, bool local) {
    TParamDataRecord r{};
    r.ParamID = id;
    double t = dtOf(e.recordTime);
    r.RecordTime = local ? HxDateTime::UTCToLocalTime(t) : t;
    r.TimeStamp = e.sample.TimeStamp;
    r.TagQuality = e.sample.TagQuality;
    r.PasspQuality = e.sample.PasspQuality;
    r.ValueType = e.sample.ValueType;
    r.Value = e.sample.Value;
    return r;
}

// Sorts the requested numbers and removes repeats: 7, 3, 7 becomes 3, 7. Callers therefore receive
// parameters in ascending order rather than in the order they asked, and a repeated number is
// delivered and counted once. count must be positive and ids non-null, which the exports check
// first.
std::vector<int32_t> idList(int32_t count, const int32_t *ids) {
    std::set<int32_t> s(ids, ids + count);
    return {s.begin(), s.end()};
}

// Resolves the alias under the shared lock and runs f with the database; the common codes.
template <class F> int32_t withDb(const char *export_, const char *alias, F &&f) {
    return platform::guardedCall(export_, kModule, int32_t(rcUnknown), [&]() -> int32_t {
        SharedState lock;
        // Invalidates the texts this thread got from its previous call. It also happens for a call
        // made from inside a callback, so a text from keepText must not be relied on across a
        // callback.
        clearTexts();
        ReaderState *s = state();
        // The checks run from general to specific, so a caller sees the first obstacle: no
        // project, then no alias given, then an alias not in the project, then a database without
        // loaded settings or connection. Argument checks of the individual export come only after
        // these.
        if (!s)
            return rcNotInitialised;
        if (!alias)
            return rcBadArgs;
        const ReaderDb *db = s->find(text(alias));
        if (!db)
            return rcNoAlias;
        if (!db->db->Loaded || db->connection.empty())
            return rcNoConfig;
        return f(*db);
    });
}

// Databases before version 10 keep their samples in one table DATA, which this reader does not
// read: their sample exports answer "old database version" and say so in the log, once.
bool oldLayout(const ReaderDb &db, const char *export_) {
    if (db.db->Version >= 10)
        return false;
    // Shared by all threads, hence the mutex: the shared state lock lets several calls get here at
    // once. The set is keyed by alias alone, so one message is logged per database, whichever
    // export met it first, and it is not cleared by a new INITIALIZE.
    static std::mutex m;
    static std::set<std::string> told;
    std::lock_guard l(m);
    if (told.insert(db.alias).second)
        platform::log::warning(std::string("TPR_access: ") + export_ + ": БД '" + db.db->Name + "' версии " +
                               std::to_string(db.db->Version) +
                               " хранит значения в таблице DATA; читаются БД версии 10 и выше (дневные таблицы)");
    return true;
}

// Opens this thread's connection; on failure the given code.
archivedb::ArchiveConnection *open(const ReaderDb &db, Login login = Login::Reader) {
    // Callers get a null pointer instead of an exception and choose the code themselves: the data,
    // integral and derange exports answer rcNoConfig, while the sample and time statistics exports
    // answer rcNoConnect.
    try {
        return &connection(db, login);
    } catch (const std::exception &e) {
        platform::log::warning(std::string("TPR_access: нет соединения с БД ") + db.connection + ": " + e.what());
        // Forgets the failed connection for this thread, so the next call tries to open it afresh.
        dropConnection(db);
        return nullptr;
    }
}

// Common body of the four data exports. In the unlimited form, two zero bounds ask for just the
// first and last entry; in the limited form, a zero bound means open on that side and points caps
// the output by thinning. The result is the number of records that the callback accepted, or a
// negative code.
int32_t dataExport(const char *name, const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                   int32_t points, bool limited, bool local, TPRDataCallback callback, void *user) {
    return withDb(name, alias, [&](const ReaderDb &db) -> int32_t {
        if (!callback || count <= 0 || !ids)
            return rcBadArgs;
        if (oldLayout(db, name))
            return rcOldVersion;
        const bool convert = local && db.db->Version >= 6;
        archivedb::ArchiveConnection *c = open(db);
        if (!c)
            return rcNoConfig;
        // Zero bounds are left out of the conversion because 0 is a marker here, not a time;
        // shifting it by the time zone would defeat the zero tests that follow.
        if (convert) {
            if (begin != 0)
                begin = HxDateTime::LocalTimeToUTC(begin);
            if (end != 0)
                end = HxDateTime::LocalTimeToUTC(end);
        }
        bool firstLast = !limited && begin == 0 && end == 0;
        if (!limited && begin > end)
            std::swap(begin, end);
        // With an open side there is no order to restore, and swapping would turn the open start
        // into an open end.
        if (limited && begin != 0 && end != 0 && begin > end)
            std::swap(begin, end);
        // Half of the integer range is far beyond real dates and still leaves headroom for
        // arithmetic on the bound without overflow.
        const int64_t b = (limited && begin == 0) ? INT64_MIN / 2 : ftOf(begin);
        const int64_t e = (limited && end == 0) ? INT64_MAX / 2 : ftOf(end);
        int32_t delivered = 0;
        try {
            c->dayTables(true);
            for (int32_t id : idList(count, ids)) {
                auto deliver = [&](const std::vector<Entry> &entries) {
                    for (const Entry &en : entries) {
                        TParamDataRecord r = record(id, en, convert);
                        // A callback answering 0 ends the whole call, not just this parameter:
                        // deliver returns false and the export answers rcStopped, dropping the
                        // count so far.
                        if (!callback(user, &r))
                            return false;
                        ++delivered;
                    }
                    return true;
                };
                std::vector<Entry> entries;
                if (firstLast) {
                    auto f = c->firstEntry(id);
                    auto l = c->lastEntry(id);
                    if (f)
                        entries.push_back(*f);
                    // A parameter with one entry has the same first and last time, and it is
                    // delivered once.
                    if (l && (!f || l->recordTime != f->recordTime))
                        entries.push_back(*l);
                } else if (!limited || points <= 0) {
                    // Day by day straight to the callback.
                    if (!c->visitRange(id, b, e, deliver))
                        return rcStopped;
                    // visitRange has already fed the callback, so the thinning and delivery below
                    // are skipped. Nothing is collected, which keeps memory small for long ranges.
                    continue;
                } else {
                    entries = c->readRange(id, b, e);
                }
                if (limited && points > 0 && static_cast<int32_t>(entries.size()) > points) {
                    // Minimum and maximum of each bucket, in time order.
                    const size_t buckets = std::max<size_t>(1, static_cast<size_t>(points) / 2);
                    std::vector<Entry> thin;
                    const size_t n = entries.size();
                    for (size_t k = 0; k < buckets; ++k) {
                        // Integer bounds leave no entry out and share none: 10 entries in 3
                        // buckets split into 0-2, 3-5 and 6-9.
                        size_t from = k * n / buckets, to = (k + 1) * n / buckets;
                        if (from >= to)
                            continue;
                        // Strict comparisons keep the earliest of equal values. In a flat bucket
                        // lo and hi remain the same entry, which is then added once.
                        size_t lo = from, hi = from;
                        for (size_t i = from; i < to; ++i) {
                            if (entries[i].sample.Value.AsFloat < entries[lo].sample.Value.AsFloat)
                                lo = i;
                            if (entries[i].sample.Value.AsFloat > entries[hi].sample.Value.AsFloat)
                                hi = i;
                        }
                        // The smaller index goes first, because callers expect the thinned records
                        // in time order just like the full ones.
                        thin.push_back(entries[std::min(lo, hi)]);
                        if (lo != hi)
                            thin.push_back(entries[std::max(lo, hi)]);
                    }
                    entries.swap(thin);
                }
                if (!deliver(entries))
                    return rcStopped;
            }
        } catch (const std::exception &ex) {
            platform::log::warning(std::string("TPR_access: ") + name + ": " + ex.what());
            // Records handed over before the error stay with the caller, although the answer is a
            // code and not their count.
            dropConnection(db);
            return rcNoConfig;
        }
        return delivered;
    });
}

// Linear value at t between two analog samples; the left one held otherwise.
TParamDataRecord interpolate(int32_t id, const Entry &l, const Entry &r, int64_t t, bool local) {
    // Starts from the left entry, so its tag quality and type carry over. The time fields are both
    // set to the requested moment, as no stored sample stands behind the result.
    Entry m = l;
    m.recordTime = t;
    m.sample.TimeStamp = t;
    if (l.sample.ValueType == vtAnalog && r.sample.ValueType == vtAnalog && r.recordTime > l.recordTime) {
        // Example: 10 at tick 0 and 20 at tick 100 give k = 0.25 and the value 12.5 at tick 25.
        // The test on the times above rules out a division by zero.
        const double k = static_cast<double>(t - l.recordTime) / static_cast<double>(r.recordTime - l.recordTime);
        m.sample.Value.AsFloat =
            static_cast<float>(l.sample.Value.AsFloat + k * (r.sample.Value.AsFloat - l.sample.Value.AsFloat));
        // The larger quality number wins, and since values below 5 are the reliable ones, a point
        // between a good and a bad sample is marked bad.
        if (r.sample.PasspQuality > m.sample.PasspQuality)
            m.sample.PasspQuality = r.sample.PasspQuality;
    }
    return record(id, m, local);
}

// Finds, for each parameter, the neighbours of one moment. mode is a bit set: 1 asks for the left
// sample, 2 for the right one, 3 for both. A parameter without any neighbour is still reported,
// with ResultCode 0, so the count equals the number of distinct parameters unless the call is
// stopped or fails.
int32_t oneSampleExport(const char *name, const char *alias, int32_t count, const int32_t *ids, double moment,
                        int32_t mode, bool onlyGood, int32_t limitMinutes, bool local, TPRSampleCallback callback,
                        void *user) {
    return withDb(name, alias, [&](const ReaderDb &db) -> int32_t {
        if (!callback || count <= 0 || !ids || mode < 1 || mode > 3 || limitMinutes < 0)
            return rcBadArgs;
        if (oldLayout(db, name))
            return rcOldVersion;
        archivedb::ArchiveConnection *c = open(db);
        if (!c)
            return rcNoConnect;
        const bool convert = local && db.db->Version >= 6;
        if (convert)
            moment = HxDateTime::LocalTimeToUTC(moment);
        const int64_t t = ftOf(moment);
        // Needs 64 bits: 5 minutes are already 3,000,000,000 ticks. The largest 32-bit minute
        // count still fits, at about 1.3e18.
        const int64_t bound = static_cast<int64_t>(limitMinutes) * kTicksPerMinute;
        int32_t delivered = 0;
        try {
            for (int32_t id : idList(count, ids)) {
                std::optional<Entry> l, r;
                if (mode & 1)
                    l = c->findLeft(id, t, bound, onlyGood);
                if (mode & 2)
                    r = c->findRight(id, t, bound, onlyGood);
                TSampleRecord s{};
                s.ParamID = id;
                // Uses the same bits as mode, but for what was found: asking with 3 and getting
                // only a right neighbour gives 2.
                s.ResultCode = (l ? 1 : 0) | (r ? 2 : 0);
                if (l)
                    s.Left = record(id, *l, convert);
                if (r)
                    s.Right = record(id, *r, convert);
                // With one neighbour there is nothing to interpolate, so its record is repeated,
                // including its original time. A caller can tell this case from ResultCode.
                if (l && r)
                    s.Interpolated = interpolate(id, *l, *r, t, convert);
                else if (l || r)
                    s.Interpolated = l ? s.Left : s.Right;
                if (!callback(user, &s))
                    return rcStopped;
                ++delivered;
            }
        } catch (const std::exception &ex) {
            platform::log::warning(std::string("TPR_access: ") + name + ": " + ex.what());
            dropConnection(db);
            return rcNoConnect;
        }
        return delivered;
    });
}


// Bounds of a statistics call in UTC FILETIME, ordered.
struct Window {
    int64_t begin, end;
};
Window window(const ReaderDb &db, double begin, double end, bool local) {
    // Converts before ordering and works on its own copies, so the caller's begin and end keep
    // their original values. Unlike in dataExport, a zero bound gets no special treatment here.
    if (local && db.db->Version >= 6) {
        begin = HxDateTime::LocalTimeToUTC(begin);
        end = HxDateTime::LocalTimeToUTC(end);
    }
    if (begin > end)
        std::swap(begin, end);
    return {ftOf(begin), ftOf(end)};
}

// The samples of [begin, end] with the one in force at begin.
std::vector<Entry> samplesWithPrior(archivedb::ArchiveConnection &c, int32_t id, int64_t from, int64_t begin,
                                    int64_t end) {
    std::vector<Entry> s;
    // Looks up the prior entry from one tick before from, so that an entry exactly at from is left
    // to readRange and does not appear twice. Without a prior entry the list simply starts with
    // the first one in range, and the statistics see a gap before it.
    if (auto l = c.findLeft(id, from - 1, 0, false))
        s.push_back(*l);
    std::vector<Entry> r = c.readRange(id, from, end);
    s.insert(s.end(), r.begin(), r.end());
    (void)begin;
    return s;
}

// Tells an unknown number from a parameter that merely has no samples. The loaded settings are
// asked first and cost no query; the database's ParamsInfo is the second source, for parameters
// that the settings do not list.
bool knownParam(const ReaderDb &db, archivedb::ArchiveConnection &c, int32_t id) {
    bool found = false;
    // ForEachParam is given no way to stop early, so the flag is accumulated and a hit is never
    // overwritten by a later miss.
    db.db->ForEachParam([&](const TDBParam &p, const TDBGroupCfg &) { found = found || p.ParID == id; });
    if (found)
        return true;
    fb::Transaction tr(c.db(), fb::Access::ReadOnly);
    fb::Statement st(tr, "SELECT 1 FROM ParamsInfo WHERE PARAMID = ?");
    st.setInt(0, id);
    st.execute();
    found = st.fetch();
    // Reads the cursor to its end before the commit; when the first fetch found no row, the loop
    // is not entered.
    while (found && st.fetch()) {
    }
    tr.commit();
    return found;
}

// Common body of the two integral exports. For each distinct parameter it reads the samples, lets
// integralStats do the calculation and passes one record to the callback, even when the parameter
// has no samples at all.
int32_t integralExport(const char *name, const char *alias, int32_t count, const int32_t *ids, double begin,
                       double end, bool local, TPRIntegralCallback callback, void *user) {
    return withDb(name, alias, [&](const ReaderDb &db) -> int32_t {
        if (!callback || count <= 0 || !ids)
            return rcBadArgs;
        if (oldLayout(db, name))
            return rcOldVersion;
        archivedb::ArchiveConnection *c = open(db);
        if (!c)
            return rcNoConfig;
        const bool convert = local && db.db->Version >= 6;
        const Window w = window(db, begin, end, local);
        // window took copies, so begin and end are still the caller's own numbers here and the
        // zero test works on them rather than on converted times.
        if (w.end <= w.begin || begin == 0 || end == 0)
            return 0; // nothing for a missing bound or an empty window
        // A tenth of the window is read on either side: 10 hours are widened by 1 hour each way.
        // The extra samples give integralStats a value to hold at the edges; its counts and bounds
        // still use the exact window.
        const int64_t widen = (w.end - w.begin) / 10;
        int32_t delivered = 0;
        try {
            for (int32_t id : idList(count, ids)) {
                std::vector<Entry> s = samplesWithPrior(*c, id, w.begin - widen, w.begin, w.end + widen);
                IntegralStats st = integralStats(s, w.begin, w.end);
                TIntegralRecord r{};
                r.ParamID = id;
                r.Quantity = st.quantity;
                r.GoodQuantity = st.goodQuantity;
                // The record carries 80-bit extended numbers, so each double is converted
                // explicitly rather than assigned.
                r.Sum = TExtended80::fromDouble(st.sum);
                r.Average = TExtended80::fromDouble(st.average);
                r.AverageExtra = TExtended80::fromDouble(st.averageExtra);
                r.AverageChasm = TExtended80::fromDouble(st.averageChasm);
                r.Integral = TExtended80::fromDouble(st.integral);
                r.IntegralExtra = TExtended80::fromDouble(st.integralExtra);
                r.IntegralChasm = TExtended80::fromDouble(st.integralChasm);
                r.PercentChasmTime = TExtended80::fromDouble(st.percentChasmTime);
                r.Authenticity = TExtended80::fromDouble(st.authenticity);
                // The optional entries are missing when no sample, or no reliable one for the
                // minimum and maximum, lies in the window. Their records then remain all zero.
                if (st.min)
                    r.Min = record(id, *st.min, convert);
                if (st.max)
                    r.Max = record(id, *st.max, convert);
                if (st.first)
                    r.First = record(id, *st.first, convert);
                if (st.last)
                    r.Last = record(id, *st.last, convert);
                r.ResultCode = 0;
                r.ResultText = "ok";
                if (!callback(user, &r))
                    return rcStopped;
                ++delivered;
            }
        } catch (const std::exception &ex) {
            platform::log::warning(std::string("TPR_access: ") + name + ": " + ex.what());
            dropConnection(db);
            return rcNoConfig;
        }
        return delivered;
    });
}

// Common body of the two time statistics exports. It fills one caller-owned record rather than
// using a callback, and writes to it only on success, so after an error code the caller's old
// contents are still there.
int32_t timeStatExport(const char *name, const char *alias, int32_t id, double begin, double end, float upper,
                       float lower, bool local, TTimeStatRecord *out) {
    return withDb(name, alias, [&](const ReaderDb &db) -> int32_t {
        if (!out)
            return rcBadArgs;
        if (oldLayout(db, name))
            return rcOldVersion;
        archivedb::ArchiveConnection *c = open(db);
        if (!c)
            return rcNoConnect;
        const Window w = window(db, begin, end, local);
        try {
            // Checked before the bounds, so an unknown parameter answers rcNoParam even if the
            // limits are wrong too.
            if (!knownParam(db, *c, id))
                return rcNoParam;
            // The NaN tests are needed separately because a comparison with NaN is false and upper
            // < lower would let it through.
            if (w.end <= w.begin || upper < lower || std::isnan(upper) || std::isnan(lower))
                return rcDbFunction; // wrong input of the statistics
            // No widening here, as timeStats does not extrapolate; the prior sample is enough to
            // know the value at the start.
            std::vector<Entry> s = samplesWithPrior(*c, id, w.begin, w.begin, w.end);
            TimeStats st = timeStats(s, w.begin, w.end, upper, lower);
            std::memset(out, 0, sizeof *out);
            out->Quantity = st.quantity;
            out->GoodQuantity = st.goodQuantity;
            out->GoodInCondQuantity = st.goodInCondQuantity;
            out->PercentTimeInCond = TExtended80::fromDouble(st.percentTimeInCond);
            out->Reliability = TExtended80::fromDouble(st.reliability);
            out->PercentTimeInGood = TExtended80::fromDouble(st.percentTimeInGood);
            return 0;
        } catch (const std::exception &ex) {
            platform::log::warning(std::string("TPR_access: ") + name + ": " + ex.what());
            dropConnection(db);
            return rcQuery;
        }
    });
}

// Common body of the two derange exports: one callback per zone change in the window, in time
// order. A parameter that never changes zone gives 0, which is distinct from the code for an
// unknown parameter.
int32_t derangeExport(const char *name, const char *alias, int32_t id, double begin, double end, float upper,
                      float upperDeadBand, float lower, float lowerDeadBand, bool local, TPRDerangeCallback callback,
                      void *user) {
    return withDb(name, alias, [&](const ReaderDb &db) -> int32_t {
        if (!callback || upper < lower || upperDeadBand < 0 || lowerDeadBand < 0)
            return rcBadArgs;
        if (oldLayout(db, name))
            return rcOldVersion;
        archivedb::ArchiveConnection *c = open(db);
        if (!c)
            return rcNoConfig;
        const bool convert = local && db.db->Version >= 6;
        const Window w = window(db, begin, end, local);
        int32_t delivered = 0;
        try {
            if (!knownParam(db, *c, id))
                return rcNoParam;
            std::vector<Entry> s = samplesWithPrior(*c, id, w.begin, w.begin, w.end);
            for (const Derange &d : derangeStats(s, w.begin, w.end, upper, upperDeadBand, lower, lowerDeadBand)) {
                // A local string owns the text, so it outlives the callback even if that calls
                // another export and clears the kept texts. It ends with this loop step, so the
                // receiver must copy the text to keep it.
                const std::string t = platform::toCp1251(derangeText(d.code));
                TDerangeRecord r{};
                r.Code = d.code;
                r.Text = t.c_str();
                r.Sample = record(id, d.sample, convert);
                r.Min = d.min;
                r.Max = d.max;
                r.Average = d.average;
                if (!callback(user, &r))
                    return rcStopped;
                ++delivered;
            }
        } catch (const std::exception &ex) {
            platform::log::warning(std::string("TPR_access: ") + name + ": " + ex.what());
            dropConnection(db);
            return rcNoParamInfo;
        }
        return delivered;
    });
}


// The parameter's description: the settings file first, then the database's ParamsInfo.
struct ParamInfoTexts {
    std::string archGroup, stationName, stationType, passpTypeName, cipher, fullName, groupName, unit;
};

std::string groupPath(const TDBGroup *g) { return g ? g->Name : std::string(); }

// Fills one description from two sources and returns 0 if either knew the parameter. An
// unreachable database is no error as long as the settings had it. Needs a caller that holds the
// state lock and has cleared the texts, since the texts added here must live on after the return.
// It does not clear them itself, so several records can be filled in a row.
int32_t fillParamInfo(const ReaderDb &db, int32_t id, TDBParamInfoRec &info) {
    std::memset(&info, 0, sizeof info);
    bool found = false;
    db.db->ForEachParam([&](const TDBParam &p, const TDBGroupCfg &) {
        // Only the first entry with this number counts; later ones are passed over.
        if (found || p.ParID != id)
            return;
        found = true;
        info.StationID = p.Key.StId;
        info.PasspType = p.Key.Type;
        info.GroupID = p.Key.GrId;
        info.PasspID = p.Key.PsId;
        info.ValueType = p.ValType;
        info.ArchGroupName = keepText(platform::toCp1251(groupPath(p.Group)));
        info.PasspTypeName = keepText(platform::toCp1251(p.TypeName));
        info.Cipher = keepText(platform::toCp1251(p.Cipher));
        info.FullName = keepText(platform::toCp1251(p.Name));
        info.GroupName = keepText(platform::toCp1251(p.ZoneName));
    });
    info.Alias = keepText(db.alias);
    info.ParamID = id;
    // The database's own description, when it has one.
    archivedb::ArchiveConnection *c = open(db);
    if (c) {
        try {
            fb::Transaction tr(c->db(), fb::Access::ReadOnly);
            fb::Statement st(
                tr, "SELECT P.STATIONID, P.PASSPTYPE, P.PASSPGROUP, P.PASSPID, P.VALUETYPE, P.STATIONNAME, "
                    "P.STATIONTYPE, P.PASSPORTTYPE, P.CIPHER, P.FULLNAME, P.GROUPNAME, P.MEASUREUNIT, "
                    "P.UPMEASURINGBORDER, P.DOWNMEASURINGBORDER, P.PMA, P.PMI, P.AMA, P.AMI, G.GROUPNAME "
                    "FROM ParamsInfo P LEFT JOIN ParamsGroupsNames G ON G.GROUPID = P.GROUPID WHERE P.PARAMID = ?");
            st.setInt(0, id);
            st.execute();
            if (st.fetch()) {
                // Numeric identity and archive group come from the database only if the settings
                // did not list the parameter; otherwise the settings keep precedence.
                if (!found) {
                    info.StationID = static_cast<uint8_t>(st.getInt(0));
                    info.PasspType = static_cast<uint8_t>(st.getInt(1));
                    info.GroupID = static_cast<uint8_t>(st.getInt(2));
                    info.PasspID = static_cast<uint16_t>(st.getInt(3));
                    info.ValueType = static_cast<uint8_t>(st.getInt(4));
                    info.ArchGroupName = keepText(st.getText(18));
                }
                auto keepIf = [&](const char *&field, int col) {
                    std::string v = st.getText(col);
                    // A database text replaces the one from the settings, except that an empty
                    // text does not wipe out a filled one. Null columns change nothing. The texts
                    // are kept as read, without the CP1251 conversion applied to the settings'
                    // texts.
                    if (!st.isNull(col) && (!field || !*field || !v.empty()))
                        field = keepText(v);
                };
                keepIf(info.StationName, 5);
                keepIf(info.StationType, 6);
                keepIf(info.PasspTypeName, 7);
                keepIf(info.Cipher, 8);
                keepIf(info.FullName, 9);
                keepIf(info.GroupName, 10);
                keepIf(info.Unit, 11);
                info.UpMeasuringBorder = static_cast<float>(st.getDouble(12));
                info.DownMeasuringBorder = static_cast<float>(st.getDouble(13));
                info.PMA = static_cast<float>(st.getDouble(14));
                info.PMI = static_cast<float>(st.getDouble(15));
                info.AMA = static_cast<float>(st.getDouble(16));
                info.AMI = static_cast<float>(st.getDouble(17));
                found = true;
                while (st.fetch()) {
                }
            }
            tr.commit();
        } catch (const std::exception &e) {
            dropConnection(db);
            // With a description from the settings in hand, a failed query is tolerated and
            // whatever was filled so far is returned as success.
            if (!found)
                return rcNoParamInfo;
        }
    } else if (!found) {
        return rcNoParamInfo;
    }
    // Texts that neither source supplied become an empty string, so receivers need not test them
    // for null. One kept string serves all the fields.
    const char *empty = keepText({});
    for (const char **p : {&info.ArchGroupName, &info.StationName, &info.StationType, &info.PasspTypeName,
                           &info.Cipher, &info.FullName, &info.GroupName, &info.Unit})
        if (!*p)
            *p = empty;
    return found ? 0 : rcNoParam;
}

// Finds the archive parameter that belongs to a passport, looking only at the loaded settings and
// opening no connection. The returned alias is a kept text, valid until this thread's next call
// that clears the texts.
int32_t byPassport(uint8_t station, uint8_t type, uint8_t group, uint16_t number, TDBParamRef *ref) {
    return platform::guardedCall("GETDBPARAMBYPASSPEX", kModule, int32_t(rcUnknown), [&]() -> int32_t {
        SharedState lock;
        clearTexts();
        ReaderState *s = state();
        if (!s)
            return rcNotInitialised;
        if (!ref)
            return rcBadArgs;
        // Station 0 stands for the local station when choosing which databases to search first.
        const int32_t own = station == 0 ? s->localStation : station;
        TPasspHead want{station, type, group, number};
        for (int pass = 0; pass < 2; ++pass)
            for (const ReaderDb &d : s->dbs) {
                // Pass 0 takes the databases of the wanted station and pass 1 all others, so an
                // archive on the parameter's own station wins over a copy elsewhere. Derived
                // databases are skipped in both passes.
                if ((d.station->ID == own) != (pass == 0) || d.db->Type == dbkDerived)
                    continue;
                int32_t id = 0;
                d.db->ForEachParam([&](const TDBParam &p, const TDBGroupCfg &) {
                    TPasspHead h{p.Key.StId, p.Key.Type, p.Key.GrId, p.Key.PsId};
                    if (!id && samePassport(h, want))
                        id = p.ParID;
                });
                if (id) {
                    ref->DBName = keepText(d.alias);
                    ref->ParamID = id;
                    return 0;
                }
            }
        return rcNoPassport;
    });
}

bool validAddress(const TR_PasspAddr *a) { return a != nullptr; }

} // namespace

extern "C" {

int32_t INITIALIZE(const char *project, void *) {
    return platform::guardedCall("INITIALIZE", kModule, int32_t(rcUnknown), [&]() -> int32_t {
        // A call from inside a callback or another export on this thread already holds the shared
        // lock. Asking for the exclusive one would wait for itself, so the request is refused.
        if (t_depth > 0)
            return rcReinit;
        // Waits until running calls on other threads have ended, including those with a dialog
        // open, because they work with pointers into the state. The old project is released before
        // the new one is loaded, so a failed load does not bring it back.
        std::unique_lock lock(stateLock());
        deinitialize();
        return initialize(project ? std::string(project) : std::string());
    });
}

int32_t DEINITIALIZE() {
    return platform::guardedCall("DEINITIALIZE", kModule, int32_t(rcUnknown), [&]() -> int32_t {
        if (t_depth > 0)
            return rcReinit;
        std::unique_lock lock(stateLock());
        deinitialize();
        return 0;
    });
}

const char *SELECTDB(const char *alias, uint8_t alphaFlag, uint8_t alpha) {
    // A static text that clearTexts cannot touch, so a caller gets a valid pointer in all cases,
    // and empty covers both a cancelled dialog and a missing project.
    static const char empty[] = "";
    return platform::guardedCall("SELECTDB", kModule, empty, [&]() -> const char * {
        SharedState lock;
        clearTexts();
        ReaderState *s = state();
        if (!s)
            return empty;
        std::string chosen = selectDatabaseDialog(*s, text(alias), alphaFlag != 0, alpha);
        return chosen.empty() ? empty : keepText(chosen);
    });
}

int32_t GETDBINFO(const char *alias, TDBInfoRec *info) {
    return withDb("GETDBINFO", alias, [&](const ReaderDb &d) -> int32_t {
        if (!info)
            return rcBadArgs;
        // Cleared after the null check and before filling, so the fields not set below are zero.
        std::memset(info, 0, sizeof *info);
        const TJDB &db = *d.db;
        info->Alias = keepText(d.alias);
        info->FileName = keepText(d.connection);
        info->StationID = d.station->ID;
        info->Name = keepText(platform::toCp1251(db.Name));
        info->Comments = keepText(platform::toCp1251(db.Comments));
        info->DBType = db.Type;
        info->Delta = static_cast<float>(db.Cfg.PeriodSensitivity);
        info->WritePeriod = db.Cfg.PeriodMsec;
        info->ForcedWritePeriod = db.Cfg.MaxPeriodSecs;
        // Storage days are reported only when the limit is switched on; 0 tells the caller that
        // there is none.
        info->StorageDays = db.LimitStorage ? db.StorageDays : 0;
        info->Version = db.Version;
        info->WriteOnlyChanges = db.Cfg.WrOnlyChanges ? 1 : 0;
        return 0;
    });
}

int32_t SELECTDBPARAMS(uint8_t multiple, uint8_t kindFilter, const TDBParamRef *initial, TDBParamInfoRec ***result,
                       uint8_t alphaSwitch, uint8_t alpha) {
    // Takes the database from the initial parameter, so the tree is limited to that database when
    // its alias is known. Without an initial parameter the full tree is offered.
    return SELECTDBPARAMSEX(initial ? initial->DBName : nullptr, multiple, kindFilter, initial, result, alphaSwitch,
                            alpha);
}

int32_t SELECTDBPARAMSEX(const char *alias, uint8_t several, uint8_t kindFilter, const TDBParamRef *initial,
                         TDBParamInfoRec ***result, uint8_t alphaSwitch, uint8_t alpha) {
    return platform::guardedCall("SELECTDBPARAMSEX", kModule, int32_t(rcUnknown), [&]() -> int32_t {
        SharedState lock;
        clearTexts();
        ReaderState *s = state();
        if (!s)
            return rcNotInitialised;
        if (!result)
            return rcBadArgs;
        std::vector<std::pair<const ReaderDb *, int32_t>> chosen;
        // The database comes from alias alone; of initial only the parameter number is used, not
        // its DBName.
        ParamSelection initialSel{text(alias), initial ? initial->ParamID : 0};
        if (!selectParamsDialog(*s, initialSel, several != 0, kindFilter, alphaSwitch != 0, alpha, chosen))
            return rcCancelled;
        // Thread-local storage owned by the library: the returned array stays valid until this
        // thread selects parameters again, and the caller must not free it. The texts inside live
        // shorter, until any next call that clears them.
        static thread_local std::vector<TDBParamInfoRec> records;
        static thread_local std::vector<TDBParamInfoRec *> pointers;
        // Sized in full before addresses are taken. Growing the vector inside the loop would move
        // the records and leave earlier pointers dangling.
        records.assign(chosen.size(), TDBParamInfoRec{});
        pointers.clear();
        for (size_t i = 0; i < chosen.size(); ++i) {
            fillParamInfo(*chosen[i].first, chosen[i].second, records[i]);
            pointers.push_back(&records[i]);
        }
        // A null pointer closes the array for callers that walk it; the returned count does not
        // include it.
        pointers.push_back(nullptr);
        *result = pointers.data();
        return static_cast<int32_t>(chosen.size());
    });
}

int32_t GETDBPARAMINFO(const char *alias, int32_t id, TDBParamInfoRec *info) {
    return withDb("GETDBPARAMINFO", alias, [&](const ReaderDb &d) -> int32_t {
        if (!info)
            return rcBadArgs;
        return fillParamInfo(d, id, *info);
    });
}

int32_t GETDBPARAMBYPASSP(uint8_t station, uint8_t type, uint16_t number, TDBParamRef *ref) {
    // Group 0 is filled in for callers of the shorter form; everything else is shared with the
    // extended one.
    return byPassport(station, type, 0, number, ref);
}

int32_t GETDBPARAMBYPASSPEX(uint8_t station, uint8_t type, uint8_t group, uint16_t number, TDBParamRef *ref) {
    return byPassport(station, type, group, number, ref);
}

int32_t GETDBPARAMSDATA(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                        TPRDataCallback callback, void *user) {
    // The zero is points, unused because limited is false. The last flag before callback selects
    // local time for the bounds and the delivered record times; the UTC twin below passes false.
    return dataExport("GETDBPARAMSDATA", alias, count, ids, begin, end, 0, false, true, callback, user);
}

int32_t GETDBPARAMSDATAUTC(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                           TPRDataCallback callback, void *user) {
    return dataExport("GETDBPARAMSDATAUTC", alias, count, ids, begin, end, 0, false, false, callback, user);
}

int32_t GETDBPARAMSLIMITEDDATA(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                               int32_t points, TPRDataCallback callback, void *user) {
    return dataExport("GETDBPARAMSLIMITEDDATA", alias, count, ids, begin, end, points, true, true, callback, user);
}

int32_t GETDBPARAMSLIMITEDDATAUTC(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                                  int32_t points, TPRDataCallback callback, void *user) {
    return dataExport("GETDBPARAMSLIMITEDDATAUTC", alias, count, ids, begin, end, points, true, false, callback, user);
}

int32_t GETDBPARAMSINTEGRAL(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                            TPRIntegralCallback callback, void *user) {
    return integralExport("GETDBPARAMSINTEGRAL", alias, count, ids, begin, end, true, callback, user);
}

int32_t GETDBPARAMSINTEGRALUTC(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                               TPRIntegralCallback callback, void *user) {
    return integralExport("GETDBPARAMSINTEGRALUTC", alias, count, ids, begin, end, false, callback, user);
}

int32_t GETDBPARAMTIMESTAT(const char *alias, int32_t id, double begin, double end, float upper, float lower,
                           TTimeStatRecord *stat) {
    return timeStatExport("GETDBPARAMTIMESTAT", alias, id, begin, end, upper, lower, true, stat);
}

int32_t GETDBPARAMTIMESTATUTC(const char *alias, int32_t id, double begin, double end, float upper, float lower,
                              TTimeStatRecord *stat) {
    return timeStatExport("GETDBPARAMTIMESTATUTC", alias, id, begin, end, upper, lower, false, stat);
}

int32_t GETDBPARAMDERANGESTAT(const char *alias, int32_t id, double begin, double end, float upper,
                              float upperDeadBand, float lower, float lowerDeadBand, TPRDerangeCallback callback,
                              void *user) {
    return derangeExport("GETDBPARAMDERANGESTAT", alias, id, begin, end, upper, upperDeadBand, lower, lowerDeadBand,
                         true, callback, user);
}

int32_t GETDBPARAMDERANGESTATUTC(const char *alias, int32_t id, double begin, double end, float upper,
                                 float upperDeadBand, float lower, float lowerDeadBand, TPRDerangeCallback callback,
                                 void *user) {
    return derangeExport("GETDBPARAMDERANGESTATUTC", alias, id, begin, end, upper, upperDeadBand, lower, lowerDeadBand,
                         false, callback, user);
}

int32_t GETDBPARAMSONESAMPLE(const char *alias, int32_t count, const int32_t *ids, double time, int32_t mode,
                             TPRSampleCallback callback, void *user) {
    // Accepts samples of any quality and passes 0 as the minute limit; only the EXUTC form lets
    // the caller set these two.
    return oneSampleExport("GETDBPARAMSONESAMPLE", alias, count, ids, time, mode, false, 0, true, callback, user);
}

int32_t GETDBPARAMSONESAMPLEUTC(const char *alias, int32_t count, const int32_t *ids, double time, int32_t mode,
                                TPRSampleCallback callback, void *user) {
    return oneSampleExport("GETDBPARAMSONESAMPLEUTC", alias, count, ids, time, mode, false, 0, false, callback, user);
}

int32_t GETDBPARAMSONESAMPLEEXUTC(const char *alias, int32_t count, const int32_t *ids, double moment, int32_t mode,
                                  uint8_t onlyGood, int32_t limitMinutes, TPRSampleCallback callback, void *user) {
    return oneSampleExport("GETDBPARAMSONESAMPLEEXUTC", alias, count, ids, moment, mode, onlyGood != 0, limitMinutes,
                           false, callback, user);
}

// Picks one newest sample for the whole list, not one per parameter; ParamID in the record tells
// whose it is. The caller's record is written only on success.
int32_t GETDBPARAMSLASTSAMPLEUTC(const char *alias, int32_t count, const int32_t *ids, double timeUtc,
                                 TParamDataRecord *sample) {
    return withDb("GETDBPARAMSLASTSAMPLEUTC", alias, [&](const ReaderDb &db) -> int32_t {
        if (!sample || count <= 0 || !ids)
            return rcBadArgs;
        if (oldLayout(db, "GETDBPARAMSLASTSAMPLEUTC"))
            return rcOldVersion;
        archivedb::ArchiveConnection *c = open(db);
        if (!c)
            return rcNoConnect;
        const int64_t from = ftOf(timeUtc);
        std::optional<std::pair<int32_t, Entry>> best;
        try {
            for (int32_t id : idList(count, ids)) {
                auto l = c->lastEntry(id);
                // timeUtc is an inclusive lower bound. The comparison is strict and the numbers
                // ascend, so of two parameters with the same latest time the lower number wins.
                if (l && l->recordTime >= from && (!best || l->recordTime > best->second.recordTime))
                    best = std::make_pair(id, *l);
            }
        } catch (const std::exception &) {
            dropConnection(db);
            return rcQuery;
        }
        // Here rcStopped means that no listed parameter has a sample at or after timeUtc.
        if (!best)
            return rcStopped;
        *sample = record(best->first, best->second, false);
        return 0;
    });
}

// Delivers no statistics: the answer is rcOldVersion with a project loaded and rcNotInitialised
// without one.
int32_t GETDBDAYSSTAT() {
    return platform::guardedCall("GETDBDAYSSTAT", kModule, int32_t(rcUnknown), []() -> int32_t {
        SharedState lock;
        return state() ? rcOldVersion : rcNotInitialised;
    });
}

int32_t ADDSAMPLEUTC(const char *alias, int32_t id, double timeUtc, TArchiveSample16 sample) {
    return withDb("ADDSAMPLEUTC", alias, [&](const ReaderDb &db) -> int32_t {
        if (oldLayout(db, "ADDSAMPLEUTC"))
            return rcOldVersion;
        // Writing uses the Writer login, which works on the main copy and has no fallback to the
        // reserve.
        archivedb::ArchiveConnection *c = open(db, Login::Writer);
        if (!c)
            return rcNoConnect;
        Entry e;
        e.recordTime = ftOf(timeUtc);
        // Only 15 of the argument's bytes are the sample, the same size that R_ADDSAMPLESUTC uses
        // as its stride. Copying more would take in a byte that is not part of it.
        std::memcpy(&e.sample, sample.Bytes, 15);
        try {
            c->mergeEntry(id, e, db.db->Compressed);
        } catch (const std::exception &ex) {
            platform::log::warning(std::string("TPR_access: ADDSAMPLEUTC: ") + ex.what());
            dropConnection(db);
            return rcQuery;
        }
        return 0;
    });
}

int32_t DELETESAMPLEUTC(const char *alias, int32_t id, double timeUtc) {
    return withDb("DELETESAMPLEUTC", alias, [&](const ReaderDb &db) -> int32_t {
        if (oldLayout(db, "DELETESAMPLEUTC"))
            return rcOldVersion;
        archivedb::ArchiveConnection *c = open(db, Login::Writer);
        if (!c)
            return rcNoConnect;
        try {
            c->deleteEntry(id, ftOf(timeUtc), db.db->Compressed);
        } catch (const std::exception &ex) {
            platform::log::warning(std::string("TPR_access: DELETESAMPLEUTC: ") + ex.what());
            dropConnection(db);
            return rcQuery;
        }
        return 0;
    });
}

double LOCALTIMETOUTC(double local) {
    // The unconverted time is also the fallback value, so a failed conversion hands back the
    // input.
    return platform::guardedCall("LOCALTIMETOUTC", kModule, local, [&] { return HxDateTime::LocalTimeToUTC(local); });
}

double UTCTOLOCALTIME(double utc) {
    return platform::guardedCall("UTCTOLOCALTIME", kModule, utc, [&] { return HxDateTime::UTCToLocalTime(utc); });
}

// Looks a passport up in the database itself, unlike byPassport, which uses the settings. The
// version check is absent because only ParamsInfo is read and no sample table. The Writer login
// keeps it on the main copy, where R_ADDPARAM writes.
int32_t R_GETPARAMID(const char *alias, const TR_PasspAddr *a) {
    return withDb("R_GETPARAMID", alias, [&](const ReaderDb &db) -> int32_t {
        if (!validAddress(a))
            return rcBadArgs;
        archivedb::ArchiveConnection *c = open(db, Login::Writer);
        if (!c)
            return rcNoParamInfo;
        try {
            fb::Transaction tr(c->db(), fb::Access::ReadOnly);
            fb::Statement st(tr, "SELECT PARAMID FROM ParamsInfo WHERE STATIONID = ? AND PASSPTYPE = ? AND "
                                        "PASSPGROUP = ? AND PASSPID = ?");
            st.setInt(0, a->StationID);
            st.setInt(1, a->PasspType);
            st.setInt(2, a->GroupID);
            st.setInt(3, a->PasspID);
            st.execute();
            // -1 is the answer for no matching row; real failures use rcNoParamInfo or the codes
            // of withDb.
            int32_t id = -1;
            if (st.fetch())
                id = static_cast<int32_t>(st.getInt(0));
            while (st.fetch()) {
            }
            tr.commit();
            return id;
        } catch (const std::exception &) {
            dropConnection(db);
            return rcNoParamInfo;
        }
    });
}

// Makes sure a passport has a parameter in the given group and returns its number. Calling it
// again with the same address is harmless to the numbering: the existing row is moved to the group
// and its number is returned. Check, lookup and change share one transaction, committed only at
// the end.
int32_t R_ADDPARAM(const char *alias, int32_t group, const TR_PasspAddr *a) {
    return withDb("R_ADDPARAM", alias, [&](const ReaderDb &db) -> int32_t {
        if (!validAddress(a))
            return rcBadArgs;
        archivedb::ArchiveConnection *c = open(db, Login::Writer);
        if (!c)
            return rcNoConnect;
        try {
            fb::Transaction tr(c->db());
            {
                fb::Statement g(tr, "SELECT 1 FROM ParamsGroupsNames WHERE GROUPID = ?");
                g.setInt(0, group);
                g.execute();
                bool exists = g.fetch();
                while (exists && g.fetch()) {
                }
                // The group must have been made with R_CREATEGROUP or otherwise exist. Leaving
                // here skips the commit, but nothing has been changed yet.
                if (!exists)
                    return rcNoParam;
            }
            int32_t id = -1;
            {
                fb::Statement st(tr, "SELECT PARAMID FROM ParamsInfo WHERE STATIONID = ? AND PASSPTYPE = ? "
                                            "AND PASSPGROUP = ? AND PASSPID = ?");
                st.setInt(0, a->StationID);
                st.setInt(1, a->PasspType);
                st.setInt(2, a->GroupID);
                st.setInt(3, a->PasspID);
                st.execute();
                if (st.fetch())
                    id = static_cast<int32_t>(st.getInt(0));
                while (st.fetch()) {
                }
            }
            if (id >= 0) {
                fb::Statement up(tr, "UPDATE ParamsInfo SET GROUPID = ? WHERE PARAMID = ?");
                up.setInt(0, group);
                up.setInt(1, id);
                up.execute();
            } else {
                // RDB$DATABASE has exactly one row in Firebird, so this yields one new number.
                // Sequences stand outside transactions: if the insert fails, the number is used up
                // and a gap remains.
                fb::Statement gen(tr, "SELECT NEXT VALUE FOR GEN_PARAMID FROM RDB$DATABASE");
                gen.execute();
                gen.fetch();
                id = static_cast<int32_t>(gen.getInt(0));
                while (gen.fetch()) {
                }
                // The descriptive texts start empty rather than null; R_SETPARAMINFO fills them in
                // afterwards.
                fb::Statement ins(tr, "INSERT INTO ParamsInfo (PARAMID, GROUPID, STATIONID, PASSPTYPE, "
                                             "PASSPGROUP, PASSPID, STATIONNAME, STATIONTYPE, PASSPORTTYPE, CIPHER, "
                                             "FULLNAME, GROUPNAME, MEASUREUNIT) VALUES (?, ?, ?, ?, ?, ?, '', '', "
                                             "'', '', '', '', '')");
                ins.setInt(0, id);
                ins.setInt(1, group);
                ins.setInt(2, a->StationID);
                ins.setInt(3, a->PasspType);
                ins.setInt(4, a->GroupID);
                ins.setInt(5, a->PasspID);
                ins.execute();
            }
            tr.commit();
            return id;
        } catch (const std::exception &ex) {
            platform::log::warning(std::string("TPR_access: R_ADDPARAM: ") + ex.what());
            dropConnection(db);
            return rcQuery;
        }
    });
}

int32_t R_CREATEGROUP(const char *alias, int32_t group, const char *name, uint8_t ignore) {
    return withDb("R_CREATEGROUP", alias, [&](const ReaderDb &db) -> int32_t {
        archivedb::ArchiveConnection *c = open(db, Login::Writer);
        if (!c)
            return rcNoConnect;
        try {
            fb::Transaction tr(c->db());
            // Matching on GROUPID makes the call repeatable: an existing group gets the new name
            // and flag instead of a duplicate row. A null name is stored as empty, a longer one is
            // cut to 255 bytes, and any nonzero ignore becomes 1.
            fb::Statement st(tr, "UPDATE OR INSERT INTO ParamsGroupsNames (GROUPID, GROUPNAME, IGNORE_FLAG) "
                                        "VALUES (?, ?, ?) MATCHING (GROUPID)");
            st.setInt(0, group);
            st.setText(1, std::string(name ? name : "").substr(0, 255));
            st.setInt(2, ignore ? 1 : 0);
            st.execute();
            tr.commit();
            return 0;
        } catch (const std::exception &ex) {
            platform::log::warning(std::string("TPR_access: R_CREATEGROUP: ") + ex.what());
            dropConnection(db);
            return rcQuery;
        }
    });
}

// Overwrites the whole description of an existing parameter. The row is found by the address in a;
// the identity fields in info are not used. There is no partial update: a null text pointer stores
// an empty text, so callers should start from a complete record.
int32_t R_SETPARAMINFO(const char *alias, const TR_PasspAddr *a, const TDBParamInfoRec *info) {
    return withDb("R_SETPARAMINFO", alias, [&](const ReaderDb &db) -> int32_t {
        if (!validAddress(a) || !info)
            return rcBadArgs;
        archivedb::ArchiveConnection *c = open(db, Login::Writer);
        if (!c)
            return rcNoConnect;
        // The limits count bytes of the caller's text and are applied before binding.
        auto t = [](const char *p, size_t max) { return std::string(p ? p : "").substr(0, max); };
        try {
            fb::Transaction tr(c->db());
            fb::Statement st(
                tr, "UPDATE ParamsInfo SET VALUETYPE = ?, STATIONNAME = ?, STATIONTYPE = ?, PASSPORTTYPE = ?, "
                    "CIPHER = ?, FULLNAME = ?, GROUPNAME = ?, MEASUREUNIT = ?, UPMEASURINGBORDER = ?, "
                    "DOWNMEASURINGBORDER = ?, PMA = ?, PMI = ?, AMA = ?, AMI = ? WHERE STATIONID = ? AND "
                    "PASSPTYPE = ? AND PASSPGROUP = ? AND PASSPID = ? RETURNING PARAMID");
            st.setInt(0, info->ValueType);
            st.setText(1, t(info->StationName, 255));
            st.setText(2, t(info->StationType, 255));
            st.setText(3, t(info->PasspTypeName, 255));
            st.setText(4, t(info->Cipher, 255));
            st.setText(5, t(info->FullName, 1000));
            st.setText(6, t(info->GroupName, 255));
            st.setText(7, t(info->Unit, 64));
            st.setDouble(8, info->UpMeasuringBorder);
            st.setDouble(9, info->DownMeasuringBorder);
            st.setDouble(10, info->PMA);
            st.setDouble(11, info->PMI);
            st.setDouble(12, info->AMA);
            st.setDouble(13, info->AMI);
            st.setInt(14, a->StationID);
            st.setInt(15, a->PasspType);
            st.setInt(16, a->GroupID);
            st.setInt(17, a->PasspID);
            st.execute();
            // RETURNING shows whether a row matched the address: a null number is taken as no such
            // parameter. This must be read before the commit ends the statement's transaction.
            const bool updated = !st.isNull(0);
            tr.commit();
            return updated ? 0 : rcNoParam;
        } catch (const std::exception &ex) {
            platform::log::warning(std::string("TPR_access: R_SETPARAMINFO: ") + ex.what());
            dropConnection(db);
            return rcQuery;
        }
    });
}

// Writes one sample for each of several parameters, all at the same time. ids and samples run in
// parallel, so the list is used as given, without the sorting and removal of repeats done by
// idList, which would break the pairing.
int32_t R_ADDSAMPLESUTC(const char *alias, double timeUtc, int32_t count, const int32_t *ids, const void *samples) {
    return withDb("R_ADDSAMPLESUTC", alias, [&](const ReaderDb &db) -> int32_t {
        if (count <= 0 || !ids || !samples)
            return rcBadArgs;
        if (oldLayout(db, "R_ADDSAMPLESUTC"))
            return rcOldVersion;
        archivedb::ArchiveConnection *c = open(db, Login::Writer);
        if (!c)
            return rcNoConnect;
        const auto *bytes = static_cast<const uint8_t *>(samples);
        try {
            for (int32_t i = 0; i < count; ++i) {
                Entry e;
                e.recordTime = ftOf(timeUtc);
                // Samples are packed without padding: number 0 starts at byte 0, number 2 at byte
                // 30. The buffer must therefore hold count * 15 bytes. Copying also avoids reading
                // fields at unaligned addresses.
                std::memcpy(&e.sample, bytes + static_cast<size_t>(i) * 15, 15);
                c->mergeEntry(ids[i], e, db.db->Compressed);
            }
        } catch (const std::exception &ex) {
            // The first failure ends the loop and gives one code for the whole batch, without
            // telling which parameter it was; the log has only the error text.
            platform::log::warning(std::string("TPR_access: R_ADDSAMPLESUTC: ") + ex.what());
            dropConnection(db);
            return rcQuery;
        }
        return 0;
    });
}

} // extern "C"
