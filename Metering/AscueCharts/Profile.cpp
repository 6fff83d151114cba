/*
 * Loads metering values into profiles and offers arithmetic on the resulting point arrays.
 * TProfilsAlg owns two sets of profiles and, on refresh, runs one query per database alias; the
 * callbacks route each record by parameter id to the profiles that asked for it. With a defined
 * period, values go into time slots prepared by ResetData; without one, they are inserted in time
 * order. NULL_POINT marks a missing value throughout, and the array functions keep it apart from
 * real numbers. Profiles and sets are also saved to and read from a chart stream, in matching
 * field order, without their data points.
 */
#include "Profile.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <set>

#include "ChartStream.h"
#include "MyDiags.h"
#include "Platform/Cp1251.h"

namespace {

// An exact comparison is right here, since NULL_POINT is a marker that is assigned and not
// calculated. It has to be tested before arithmetic, or a scaled marker would pass for a value.
bool isNull(double y) { return y == NULL_POINT; }

// Stores the first 10 bytes of the long double and drops the padding that follows them in memory,
// so the record size does not depend on sizeof(long double).
void writeExtended(TChartWriter &s, long double v) {
    static_assert(sizeof(long double) >= 10, "80-bit long double expected");
    unsigned char b[sizeof(long double)] = {};
    std::memcpy(b, &v, sizeof v);
    s.raw(b, 10);
}

long double readExtended(TChartReader &s) {
    // The buffer is zeroed so that the padding beyond the 10 stored bytes is defined when the
    // value is copied out.
    unsigned char b[sizeof(long double)] = {};
    s.raw(b, 10);
    long double v;
    std::memcpy(&v, b, sizeof v);
    return v;
}

// Size of a profile record without its additional ids.
constexpr size_t kProfileRecordSize = 256 + 256 + 4 + 4 + 1 + 10 + 4 + 4;
// Passed as the limit when the number of profiles in a set is read, together with the minimum
// record size of 539 bytes (256 + 256 + 4 + 4 + 1 + 10 + 4 + 4).
constexpr int32_t kMaxProfiles = 1000000;

} // namespace

// ---------------------------------------------------------------------------------------------
// TProfil

TProfil::TProfil(int32_t Par1, int32_t Par2, const std::string &aCapt, TProfilKind aKind, long double Ktr,
                 const std::string &DBAlias, int32_t RecId)
    : FCaption(aCapt), FKind(aKind), FDBAlias(DBAlias), FRecId(RecId), FKtr(Ktr), FPar1(Par1), FPar2(Par2) {}

// Ids of zero or less are silently ignored.
void TProfil::AddAdditionPar1(int32_t Par) {
    if (Par > 0)
        FAddPar1.push_back(Par);
}

bool TProfil::IsPar1(int32_t Par) const {
    return Par == FPar1 || std::find(FAddPar1.begin(), FAddPar1.end(), Par) != FAddPar1.end();
}

// Prepares both series for SetData: one slot per period of the interval, with its start time and
// NULL_POINT. With an undefined period the series stay empty and 0 is returned, because values are
// then inserted at their own times. The returned slot count feeds the progress calculation.
uint32_t TProfil::ResetData(const TInterval &pint, const TArcPrd &prd, TProfilKind pk) {
    FData1.clear();
    FData2.clear();
    if (prd.Units == puUndefined)
        return 0;
    // Readings need one more point than the periods they span, since DynArrProfil turns n + 1
    // readings into n differences: 48 half-hours need 49 readings.
    uint32_t n = DataCount(prd, pint.Date1(), pint.Date2());
    if (pk == pkTablo)
        ++n;
    FData1.resize(n);
    const double start = PeriodStart(prd, pint.Date1());
    for (uint32_t i = 0; i < n; ++i)
        FData1[i] = {PeriodInc(prd, start, static_cast<int32_t>(i)), NULL_POINT};
    FData2 = FData1;
    // "Empty" means that nothing was placed in the series, "null" that no real value was; both
    // hold until SetData1 or SetData2 proves otherwise.
    FNull1 = FNull2 = FEmpty1 = FEmpty2 = true;
    return n;
}

// Finds the slot for dt by proportion instead of searching, then accepts it only if the times
// agree within a second. Returns false for an empty series or a time that fits neither candidate
// slot.
bool TProfil::SetData(TArrDataPoint &series, double dt, double Value) {
    if (series.empty())
        return false;
    const size_t h = series.size() - 1;
    const double x0 = series.front().X, xh = series.back().X;
    long long k = 0;
    // Months differ in length and division can round down, so the estimate may be one too low. For
    // starts at day 0, 31, 59 and 90, day 59 gives 3 * 59 / 90 = 1.97, truncated to 1; the match
    // is found at k + 1 = 2.
    if (h > 0 && xh != x0)
        k = static_cast<long long>(std::trunc(static_cast<double>(h) * (dt - x0) / (xh - x0)));
    TDataPoint *target = nullptr;
    if (k >= 0 && static_cast<size_t>(k) <= h && std::fabs(dt - series[static_cast<size_t>(k)].X) < ONE_SECOND)
        target = &series[static_cast<size_t>(k)];
    else if (k + 1 >= 0 && static_cast<size_t>(k + 1) <= h &&
             std::fabs(dt - series[static_cast<size_t>(k + 1)].X) < ONE_SECOND)
        target = &series[static_cast<size_t>(k + 1)];
    if (!target)
        return false;
    // A repeated sample for a filled slot is dropped but still reported as placed, so it counts as
    // received. A slot holding NULL_POINT stays open for a later value.
    if (isNull(target->Y))
        target->Y = Value; // the first sample of a slot wins
    return true;
}

// Placing NULL_POINT ends the "empty" state but not the "null" one, which needs a real value.
bool TProfil::SetData1(double dt, double Value) {
    if (!SetData(FData1, dt, Value))
        return false;
    FEmpty1 = false;
    if (!isNull(Value))
        FNull1 = false;
    return true;
}

bool TProfil::SetData2(double dt, double Value) {
    if (!SetData(FData2, dt, Value))
        return false;
    FEmpty2 = false;
    if (!isNull(Value))
        FNull2 = false;
    return true;
}

// Needs a series sorted by time and keeps it so. upper_bound puts a point after those with an
// equal time, so duplicates remain in order of arrival. Running out of memory is reported as
// false.
bool TProfil::InsertData(TArrDataPoint &series, double dt, double Value) {
    try {
        auto it = std::upper_bound(series.begin(), series.end(), dt,
                                   [](double x, const TDataPoint &p) { return x < p.X; });
        series.insert(it, TDataPoint{dt, Value});
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool TProfil::InsertData1(double dt, double Value) {
    if (!InsertData(FData1, dt, Value))
        return false;
    FEmpty1 = FNull1 = false;
    return true;
}

bool TProfil::InsertData2(double dt, double Value) {
    if (!InsertData(FData2, dt, Value))
        return false;
    FEmpty2 = FNull2 = false;
    return true;
}

// Adds the point at the end without looking at its time, so the caller has to append in ascending
// order if InsertData or SetData is to work on the series afterwards.
bool TProfil::AppendData1(double dt, double Value) {
    FData1.push_back({dt, Value});
    FEmpty1 = false;
    if (!isNull(Value))
        FNull1 = false;
    return true;
}

bool TProfil::AppendData2(double dt, double Value) {
    FData2.push_back({dt, Value});
    FEmpty2 = false;
    if (!isNull(Value))
        FNull2 = false;
    return true;
}

// Folds the second direction into the first as first minus second: 5 and 2 become 3. If the first
// is empty, it becomes the negated second. A repeated call does nothing, because the second series
// is marked empty at the end.
void TProfil::MakeUniDir() {
    if (FEmpty2)
        return;
    if (!FEmpty1) {
        DynArrSumOrCopy(FData2, FData1, -1, false, 1);
        // A null on either side makes the sum null, so one wholly null series makes the whole
        // result null.
        FNull1 = FNull1 || FNull2;
    } else {
        FData1 = DynArrCopy(FData2, -1, false, 1);
        FEmpty1 = false;
        FNull1 = FNull2;
    }
    FData2.clear();
    FEmpty2 = true;
}

// Turns a series without real values into an empty one, so prepared slots that stayed unfilled are
// not kept as points.
void TProfil::DropEmptySeries() {
    if (FNull1) {
        FEmpty1 = true;
        FData1.clear();
    }
    if (FNull2) {
        FEmpty2 = true;
        FData2.clear();
    }
}

// These three give nullptr, apUndefined and false until the profile has been added to a
// TProfilsAlg.
const TInterval *TProfil::Interval() const { return FProfilsAlg ? &FProfilsAlg->Interval() : nullptr; }
TArcPrd TProfil::Period() const { return FProfilsAlg ? FProfilsAlg->Period() : apUndefined; }
bool TProfil::Periodical() const { return FProfilsAlg && FProfilsAlg->Periodical(); }

// The field order and widths have to match LoadFromStream and kProfileRecordSize; a change here
// needs the same change in both.
void TProfil::SaveToStream(TChartWriter &s) const {
    s.shortString(FCaption);
    s.shortString(FDBAlias);
    s.i32(FPar1);
    s.i32(FPar2);
    s.u8(static_cast<uint8_t>(FKind));
    writeExtended(s, FKtr);
    s.i32(static_cast<int32_t>(FAddPar1.size()));
    for (int32_t id : FAddPar1)
        s.i32(id);
    s.i32(FRecId);
}

void TProfil::LoadFromStream(TChartReader &s) {
    FCaption = s.shortString();
    FDBAlias = s.shortString();
    FPar1 = s.i32();
    FPar2 = s.i32();
    const uint8_t kind = s.u8();
    // Checked before the cast so that FKind cannot take a value beyond the last accepted kind.
    if (kind > pkTablo)
        throw EChartStream("damaged chart file");
    FKind = static_cast<TProfilKind>(kind);
    FKtr = readExtended(s);
    // The check is made after conversion to double because the array functions use the coefficient
    // in that type; an extended value too large for double becomes infinite and is rejected as
    // well.
    if (!std::isfinite(static_cast<double>(FKtr)))
        throw EChartStream("damaged chart file");
    const int32_t n = s.count(4, MaxAdditionalPars);
    FAddPar1.clear();
    FAddPar1.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        FAddPar1.push_back(s.i32());
    FRecId = s.i32();
}

// Fills both series with random points instead of querying a database. About 5 in 100 points are
// left null, so gaps occur too.
void TProfil::RefreshData(const TInterval &pint, const TArcPrd &prd, std::mt19937 &random) {
    FData1.clear();
    FData2.clear();
    std::uniform_int_distribution<int> pct(0, 99), v04(0, 4), v02(0, 2), share(0, 49);
    double start = PeriodStart(prd, pint.Date1());
    if (prd.Units == puUndefined || start == 0)
        start = pint.Date1();
    uint32_t n = DataCount(prd, pint.Date1(), pint.Date2());
    if (FKind == pkTablo && n > 0)
        ++n;
    if (n < 2)
        n = 10;
    const double end = DateOf(pint.Date2()) + 1;
    double x = start;
    double last1 = 0, last2 = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // With a period, the time is counted from the start, so rounding errors do not add up from
        // point to point. Without one, it advances by 0 to 49 percent of the remaining distance
        // and cannot pass the end: with 10 days left, a share of 20 adds 2 days.
        if (prd.Units != puUndefined)
            x = PeriodInc(prd, start, static_cast<int32_t>(i));
        else if (i > 0)
            x += (end - x) * share(random) / 100.0;
        // Snaps a time within a second of midnight to the whole day, removing the rounding left by
        // the date arithmetic.
        const double whole = std::nearbyint(x);
        if (std::fabs(x - whole) < ONE_SECOND)
            x = whole;
        double y1 = NULL_POINT, y2 = NULL_POINT;
        if (pct(random) < 95) {
            const int a = v04(random);
            // For pkTablo the values are running readings that do not fall: from 7, a step of 3
            // gives 10. The second reading can grow only when the first stands still. Other kinds
            // get independent values from 0 to 4, with the second non-zero only when the first is
            // 0.
            if (FKind == pkTablo) {
                y1 = last1 + a;
                y2 = a == 0 ? last2 + v02(random) : last2;
                // The last readings are kept across null points, so the counters continue from
                // them after a gap.
                last1 = y1;
                last2 = y2;
            } else {
                y1 = a;
                y2 = a == 0 ? v04(random) : 0;
            }
        }
        FData1.push_back({x, y1});
        FData2.push_back({x, y2});
    }
    FEmpty1 = FEmpty2 = false;
    FNull1 = std::all_of(FData1.begin(), FData1.end(), [](const TDataPoint &p) { return isNull(p.Y); });
    FNull2 = std::all_of(FData2.begin(), FData2.end(), [](const TDataPoint &p) { return isNull(p.Y); });
}

bool IsNull(const TProfil *p, bool second) { return second ? p->IsNull2() : p->IsNull1(); }
bool IsEmpty(const TProfil *p, bool second) { return second ? p->IsEmpty2() : p->IsEmpty1(); }

// ---------------------------------------------------------------------------------------------
// TProfilsAlg

struct TProfilsAlg::Refresh {
    // The state of one refresh, handed to the callbacks as their tag. params and ids are rebuilt
    // for each alias, while waited grows over them.
    TProfilsAlg *alg = nullptr;
    std::map<int32_t, std::vector<TProfil *>> params; // parameter id -> profiles, in list order
    std::vector<int32_t> ids;
    int64_t waited = 0;
    int64_t received = 0;
    std::string alias;
    // Holds an exception caught in a callback until RefreshData can rethrow it after the query
    // returns.
    std::exception_ptr error;

    // An id enters ids once, at its first profile, so a parameter shared by several profiles is
    // requested once and then delivered to each of them.
    void add(int32_t id, TProfil *p) {
        auto &list = params[id];
        if (list.empty())
            ids.push_back(id);
        list.push_back(p);
    }
    void progress(int64_t percent) const {
        // Clamped before the narrowing cast: a received count of -1, or more values than awaited,
        // would otherwise wrap or exceed 100.
        if (alg->OnProfilRefreshed)
            alg->OnProfilRefreshed(static_cast<uint8_t>(std::clamp<int64_t>(percent, 0, 100)), alias);
    }
};

TProfilsAlg::TProfilsAlg(void *, const TInterval &pint, const TArcPrd &prd, bool TimeStampToTail)
    : FTimeStampInTail(TimeStampToTail), FPeriod(prd) {
    FInterval.Assign(pint);
    FPeriodical = FPeriod.Units != puUndefined;
}

TProfilsAlg::TProfilsAlg(void *, TChartReader &s) {
    FInterval.LoadFromStream(s);
    s.raw(&FPeriod, sizeof FPeriod);
    // The period is read as raw bytes, so its unit has to be checked before use; the test relies
    // on puUndefined being the highest valid value.
    if (FPeriod.Units > puUndefined)
        throw EChartStream("damaged chart file");
    FTimeStampInTail = s.u8() != 0;
    FPeriodical = FPeriod.Units != puUndefined;
    readProfiles(s, FSet1);
    readProfiles(s, FSet2);
    // The data access functions are not part of the stream, so they are taken from DispAPI.
    GetDBParamsDataUTC = DispAPI.GetDBParamsDataUTC;
    LocalTimeToUTC = DispAPI.LocalTimeToUTC;
    UTCToLocalTime = DispAPI.UTCToLocalTime;
}

void TProfilsAlg::readProfiles(TChartReader &s, std::vector<std::unique_ptr<TProfil>> &set) {
    const int32_t n = s.count(kProfileRecordSize, kMaxProfiles);
    for (int32_t i = 0; i < n; ++i) {
        // The constructor arguments are placeholders that LoadFromStream overwrites. If loading
        // throws, the unique_ptr frees the unfinished profile.
        auto p = std::make_unique<TProfil>(0, 0, "", pkPwrHhr, 1.0L, "", 0);
        p->LoadFromStream(s);
        p->FProfilsAlg = this;
        set.push_back(std::move(p));
    }
}

TProfilsAlg::~TProfilsAlg() = default;

// Takes ownership of the raw pointer, so the caller must not delete it, and returns its index in
// the set. Additional parameter ids are queried for profiles of this set, not for those of the
// second.
int TProfilsAlg::AddToSet1(TProfil *p) {
    p->FProfilsAlg = this;
    FSet1.emplace_back(p);
    return static_cast<int>(FSet1.size()) - 1;
}

int TProfilsAlg::AddToSet2(TProfil *p) {
    p->FProfilsAlg = this;
    FSet2.emplace_back(p);
    return static_cast<int>(FSet2.size()) - 1;
}

// FPeriodical has to follow FPeriod, as it selects the callback and the way values are stored. The
// data is reloaded because slots laid out for the former period no longer fit.
void TProfilsAlg::SetPeriod(const TArcPrd &prd) {
    FPeriod = prd;
    FPeriodical = FPeriod.Units != puUndefined;
    RefreshData();
}

// Written in the order in which the stream constructor reads: interval, period, time stamp flag,
// first set, second set.
void TProfilsAlg::SaveToStream(TChartWriter &s) const {
    FInterval.SaveToStream(s);
    s.raw(&FPeriod, sizeof FPeriod);
    s.u8(FTimeStampInTail ? 1 : 0);
    s.i32(static_cast<int32_t>(FSet1.size()));
    for (const auto &p : FSet1)
        p->SaveToStream(s);
    s.i32(static_cast<int32_t>(FSet2.size()));
    for (const auto &p : FSet2)
        p->SaveToStream(s);
}

// Receives one record of a periodic query and puts its value into the matching slot. Records
// failing the quality test or carrying an unknown id are skipped with 1; 0 is returned after an
// exception, which is stored in the tag so that it does not pass through the calling interface.
uint8_t TProfilsAlg::CB_GetData(void *tag, const TParamDataRecord *record) {
    auto *r = static_cast<Refresh *>(tag);
    try {
        TProfilsAlg *a = r->alg;
        if (record->PasspQuality > 4 || record->TagQuality != 192)
            return 1;
        const double dt = a->UTCToLocalTime ? a->UTCToLocalTime(record->RecordTime) : record->RecordTime;
        auto it = r->params.find(record->ParamID);
        if (it == r->params.end())
            return 1;
        const double value = record->Value.AsFloat;
        for (TProfil *p : it->second) {
            // Slots are labelled by the start of their period. A value stamped at the end moves
            // back one period: with 30-minute periods, 00:30 goes into slot 00:00.
            const double slot = a->FTimeStampInTail ? PeriodInc(a->FPeriod, dt, -1) : dt;
            bool placed = false;
            if (record->ParamID == p->FPar1)
                placed = p->SetData1(slot, value);
            else if (record->ParamID == p->FPar2)
                placed = p->SetData2(slot, value);
            if (placed)
                ++r->received;
            // The percentage needs a known number of slots; the test also avoids a division by
            // zero.
            if (r->waited > 0)
                r->progress(std::llround(static_cast<double>(r->received) * 100.0 / static_cast<double>(r->waited)));
        }
        return 1;
    } catch (...) {
        r->error = std::current_exception();
        return 0;
    }
}

// Counterpart of CB_GetData for an undefined period: the value is inserted at its own time, and
// additional ids feed the first series along with the main one.
uint8_t TProfilsAlg::CB_GetDataNoPrd(void *tag, const TParamDataRecord *record) {
    auto *r = static_cast<Refresh *>(tag);
    try {
        TProfilsAlg *a = r->alg;
        if (record->PasspQuality > 4 || record->TagQuality != 192)
            return 1;
        platform::FILETIME ft;
        // Copied bytewise so that the time stamp field need not have the type or alignment of
        // FILETIME.
        std::memcpy(&ft, &record->TimeStamp, sizeof ft);
        const double utc = FileTimeToDateTime(ft);
        // A zero time stays zero; a time zone shift would turn it into a plausible-looking moment.
        const double dt = utc == 0 ? 0 : a->UTCToLocalTime ? a->UTCToLocalTime(utc) : utc;
        auto it = r->params.find(record->ParamID);
        if (it == r->params.end())
            return 1;
        const double value = record->Value.AsFloat;
        for (TProfil *p : it->second) {
            bool placed = false;
            if (p->IsPar1(record->ParamID))
                placed = p->InsertData1(dt, value);
            else if (p->IsPar2(record->ParamID))
                placed = p->InsertData2(dt, value);
            if (placed)
                ++r->received;
            // The total is unknown without slots, so the bar shows the count modulo 100 and starts
            // over after each hundred.
            r->progress(r->received % 100);
        }
        return 1;
    } catch (...) {
        r->error = std::current_exception();
        return 0;
    }
}

// Reloads both sets from their databases. Returns false when a refresh is already running, for
// example if an event handler calls it again. Exceptions leave this method only after the running
// flag is cleared and OnDataRefreshed has been called.
bool TProfilsAlg::RefreshData() {
    if (FRefreshing)
        return false;
    FRefreshing = true;
    Refresh r;
    r.alg = this;
    std::exception_ptr error;
    try {
        FNoData = true;
        int64_t total = 0;
        double begin, end;
        if (FPeriodical) {
            begin = PeriodStart(FPeriod, FInterval.Date1());
            end = PeriodEnd(FPeriod, FInterval.Date2());
            // End-stamped values carry a time one period later than their slot, so the queried
            // range moves by one period; the callback moves them back.
            if (FTimeStampInTail) {
                begin = PeriodInc(FPeriod, begin, 1);
                end = PeriodInc(FPeriod, end, 1);
            }
        } else {
            begin = FInterval.Date1();
            // One day is added so that the range reaches past the last date.
            end = FInterval.Date2() + 1;
        }
        // Done after the calendar arithmetic, so that period limits are found in local time and
        // only the finished limits are converted for the query.
        if (LocalTimeToUTC) {
            begin = LocalTimeToUTC(begin);
            end = LocalTimeToUTC(end);
        }
        r.progress(1);

        // A set gives each alias once, so profiles sharing a database are served by a single
        // query.
        std::set<std::string> aliases;
        for (const auto &p : FSet1)
            aliases.insert(p->FDBAlias);
        for (const auto &p : FSet2)
            aliases.insert(p->FDBAlias);
        for (const std::string &alias : aliases) {
            r.params.clear();
            r.ids.clear();
            std::vector<TProfil *> ofAlias;
            auto collect = [&](std::vector<std::unique_ptr<TProfil>> &set, bool withAdditional) {
                for (const auto &up : set) {
                    TProfil *p = up.get();
                    if (p->FDBAlias != alias)
                        continue;
                    ofAlias.push_back(p);
                    r.waited += p->ResetData(FInterval, FPeriod, p->FKind);
                    if (p->FPar1 != NO_PAR) {
                        r.add(p->FPar1, p);
                        if (withAdditional)
                            for (int32_t id : p->FAddPar1)
                                r.add(id, p);
                    }
                    if (p->FPar2 != NO_PAR)
                        r.add(p->FPar2, p);
                }
            };
            collect(FSet1, true);
            collect(FSet2, false);
            r.alias = alias;
            if (!GetDBParamsDataUTC || r.ids.empty())
                continue;
            // Restarts the running count for each alias; -1 makes the first inserted value show as
            // 0.
            if (!FPeriodical)
                r.received = -1;
            const std::string a = platform::toCp1251(alias);
            const int32_t got = GetDBParamsDataUTC(a.c_str(), static_cast<int32_t>(r.ids.size()), r.ids.data(), begin,
                                                   end, FPeriodical ? CB_GetData : CB_GetDataNoPrd, &r);
            // The stored exception is rethrown here, once control is back from the external call.
            if (r.error)
                std::rethrow_exception(r.error);
            if (got > 0)
                total += got;
            // Profiles of this alias that got no value at all show nothing.
            if (FPeriodical)
                for (TProfil *p : ofAlias)
                    p->DropEmptySeries();
        }

        // Three outcomes: nothing was found, values were stored, or values were found but none
        // matched a slot of the period. FNoData stays true in the first and the last, and the user
        // is told which one applies.
        if (total == 0) {
            MsgDbErr(QStringLiteral("Не найдено ни одного значения запрошенных параметров."), dbiUnknown);
        } else if (r.received != 0 || !FPeriodical) {
            FNoData = false;
        } else {
            QString word;
            if (SamePeriods(FPeriod, ap30MIN))
                word = QStringLiteral("\"30 минут\" ");
            else if (SamePeriods(FPeriod, ap1DAY))
                word = QStringLiteral("\"1 сутки\" ");
            else if (SamePeriods(FPeriod, ap1MONTH))
                word = QStringLiteral("\"1 месяц\" ");
            MsgInfo(QStringLiteral("Получено значений запрошенных параметров - ") + QString::number(total) +
                    QStringLiteral(".\n\rИз них соответствуют требуемой периодичности ") + word +
                    QStringLiteral("- 0 значений."));
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Cleared after the catch block, so a failed load does not make later refreshes return false.
    FRefreshing = false;
    if (OnDataRefreshed)
        OnDataRefreshed(this);
    if (error)
        std::rethrow_exception(error);
    return true;
}

// Fills the profiles through the random generator. Progress is the share of profiles begun: three
// give 33, 67 and 100. With no profiles the loop body does not run, so n = 0 is not divided by.
void TProfilsAlg::RefreshData2() {
    const size_t n = FSet1.size() + FSet2.size();
    size_t i = 0;
    for (auto *set : {&FSet1, &FSet2})
        for (const auto &p : *set) {
            if (OnProfilRefreshed)
                OnProfilRefreshed(static_cast<uint8_t>(std::llround((i + 1) * 100.0 / n)), {});
            p->RefreshData(FInterval, FPeriod, FRandom);
            ++i;
        }
    if (OnProfilRefreshed)
        OnProfilRefreshed(100, {});
    if (OnDataRefreshed)
        OnDataRefreshed(this);
}

// ---------------------------------------------------------------------------------------------
// Array functions

TArrDataPoint DynArrProfil(const TArrDataPoint &arr, double k) {
    TArrDataPoint out;
    if (arr.size() < 2)
        return out;
    out.resize(arr.size() - 1);
    for (size_t i = 0; i + 1 < arr.size(); ++i) {
        const double a = arr[i].Y, b = arr[i + 1].Y;
        out[i].X = arr[i].X;
        out[i].Y = isNull(a) || isNull(b) || b < a ? NULL_POINT : k * (b - a);
    }
    return out;
}

// Nulls are left unscaled so that they remain recognisable. Differences are taken with factor 1,
// because k and Ktr are applied together afterwards.
TArrDataPoint DynArrCopy(const TArrDataPoint &arr, double k, bool toProfil, long double Ktr) {
    TArrDataPoint out = toProfil ? DynArrProfil(arr, 1) : arr;
    const double f = static_cast<double>(Ktr) * k;
    for (TDataPoint &p : out)
        if (!isNull(p.Y))
            p.Y *= f;
    return out;
}

// Adds scaled src to dst by index, so both must cover the same slots; just their sizes are
// compared. If the sizes differ, dst is replaced, which lets an empty dst take the first term of a
// sum. A null on either side gives null, so a gap in one term shows in the total.
void DynArrSumOrCopy(const TArrDataPoint &src, TArrDataPoint &dst, double k, bool toProfil, long double Ktr) {
    const TArrDataPoint s = toProfil ? DynArrProfil(src, 1) : src;
    if (s.size() != dst.size()) {
        // s is already converted to differences, hence false for toProfil; converting again would
        // take differences of differences.
        dst = DynArrCopy(s, k, false, Ktr);
        return;
    }
    const double f = static_cast<double>(Ktr) * k;
    for (size_t i = 0; i < s.size(); ++i) {
        if (isNull(s[i].Y))
            dst[i].Y = NULL_POINT;
        else if (!isNull(dst[i].Y))
            dst[i].Y += f * s[i].Y;
    }
}

// As DynArrSumOrCopy, but a null counts as zero when the other side has a value: null and 4 give 4
// with factor 1. The point stays null only if both are null.
void DynArrSumOrCopy0(const TArrDataPoint &src, TArrDataPoint &dst, double k, bool toProfil, long double Ktr) {
    const TArrDataPoint s = toProfil ? DynArrProfil(src, 1) : src;
    if (s.size() != dst.size()) {
        dst = DynArrCopy(s, k, false, Ktr);
        return;
    }
    const double f = static_cast<double>(Ktr) * k;
    for (size_t i = 0; i < s.size(); ++i) {
        if (isNull(s[i].Y))
            continue;
        dst[i].Y = isNull(dst[i].Y) ? f * s[i].Y : dst[i].Y + f * s[i].Y;
    }
}

// Divides dst by src in place and returns how many quotients were calculated. With k = 100, a dst
// of 30 and a src of 120 give 25. A null or zero divisor makes the point null.
int DynArrDevide(const TArrDataPoint &src, TArrDataPoint &dst, double k) {
    if (src.size() != dst.size()) {
        dst = DynArrCopy(src, k, false, 1);
        return static_cast<int>(dst.size());
    }
    int n = 0;
    for (size_t i = 0; i < src.size(); ++i) {
        if (isNull(src[i].Y) || src[i].Y == 0) {
            dst[i].Y = NULL_POINT;
        } else if (!isNull(dst[i].Y)) {
            dst[i].Y = k * dst[i].Y / src[i].Y;
            ++n;
        }
    }
    return n;
}

// Replaces values by their scaled running total. Leading nulls are skipped, but the first gap
// after a value makes the rest null, since the total is unknown from there: null, 2, 3, null, 4
// becomes null, 2, 5, null, null with k = 1.
void CalcGrowingSum(TArrDataPoint &dst, double k) {
    size_t j = 0;
    while (j < dst.size() && isNull(dst[j].Y))
        ++j;
    if (j == dst.size())
        return;
    dst[j].Y *= k;
    bool broken = false;
    for (++j; j < dst.size(); ++j) {
        if (broken || isNull(dst[j].Y)) {
            broken = true;
            dst[j].Y = NULL_POINT;
        } else {
            dst[j].Y = k * dst[j].Y + dst[j - 1].Y;
        }
    }
}

// Sums values of the finer period prd1 into slots of prd2; src has to be sorted by time, as s only
// moves forward. One null inside a slot makes its sum null. An undefined prd2 gives an empty
// result.
TArrDataPoint ResumByPeriod(const TArrDataPoint &src, const TInterval &pint, const TArcPrd &prd1,
                            const TArcPrd &prd2, double k) {
    TArrDataPoint out;
    if (prd2.Units == puUndefined)
        return out;
    const uint32_t n = DataCount(prd2, pint.Date1(), pint.Date2());
    const double start = PeriodStart(prd2, pint.Date1());
    out.resize(n);
    size_t s = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const double b = PeriodInc(prd2, start, static_cast<int32_t>(i));
        // The start of the last prd1 step inside the slot: for half-hours summed into a day, b is
        // 00:00 and e is 23:30. The one-second margins below absorb rounding in the time values.
        const double e = PeriodInc(prd1, PeriodInc(prd2, b, 1), -1);
        double sum = 0;
        bool null = false;
        while (s < src.size() && src[s].X < b - ONE_SECOND)
            ++s;
        size_t j = s;
        for (; j < src.size() && src[j].X <= e + ONE_SECOND; ++j) {
            if (isNull(src[j].Y))
                null = true;
            else
                sum += k * src[j].Y;
        }
        // An incomplete period is not shown as a smaller value.
        if (src.empty() || src.back().X < e - ONE_SECOND)
            null = true;
        out[i] = {b, null ? NULL_POINT : sum};
    }
    return out;
}
