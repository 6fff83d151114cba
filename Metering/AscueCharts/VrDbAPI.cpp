/*
 * Reads samples, meter readings and journal fields through the host's DispAPI callbacks and the
 * USPDS table, and turns them into daily sheets of an Excel book. The archive reads share one
 * path: a point gives an archive alias, value kinds give parameter ids, local times become UTC,
 * and usable samples come back through a callback to a sink that sorts them into slots, lists or
 * statistics. In the reads that return a code, -2 stands for a point without an alias and -4 for
 * no known parameter ids. The report code sits on top of these reads and decides for each record
 * whether its sheet is kept.
 */
#include "VrDbAPI.h"

#include "Period.h"

#include "Platform/Cp1251.h"
#include "Platform/Format/Format.h"
#include "Platform/Report/XlsxTemplate.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Times are counted in days, so a minute is 1/1440. It is the margin put around read intervals so
// that samples stamped slightly off a boundary are still delivered.
constexpr double kOneMinute = 1.0 / 1440.0;
constexpr double kHalfHour = 1.0 / 48.0;

// The function-local static is built at first use, so the clock can be replaced even while other
// units are still initialising their statics.
std::function<double()> &nowFn() {
    static std::function<double()> f;
    return f;
}

double localNow() {
    // A clock set through SetVrDbNow goes first. It decides from which day GetLastFoundData
    // searches back and which days a sheet regards as past.
    if (nowFn())
        return nowFn()();
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime tm = t.time();
    return platform::format::encodeDateTime(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second(),
                                            tm.msec());
}

// The small addition before flooring absorbs rounding: a midnight stored as 44999.9999999999 gives
// day 45000 and not the day before.
double dayOf(double t) { return std::floor(t + ONE_SECOND / 1000); }

double startOfMonth(double t) {
    platform::format::DateTimeParts p;
    platform::format::decodeDateTime(t, p);
    return platform::format::encodeDateTime(p.year, p.month, 1);
}

double startOfYear(double t) {
    platform::format::DateTimeParts p;
    platform::format::decodeDateTime(t, p);
    return platform::format::encodeDateTime(p.year, 1, 1);
}

// The point's archive alias (UTF-8); empty when it has none.
std::string archiveOf(int32_t point) {
    if (!DispAPI.GetDBTPGUID)
        return {};
    // The host answers in code page 1251. A null answer becomes an empty alias, so callers need
    // only the empty() test.
    const char *g = DispAPI.GetDBTPGUID(point);
    return platform::fromCp1251(g ? g : "");
}

// A sample counts only with TagQuality of exactly 192. present() writes the same 192 into a slot,
// and that is how the sheet code recognises a filled slot.
bool usable(const TParamDataRecord &r) { return r.TagQuality == 192 && r.PasspQuality <= 4; }

// One read of the archive. With the history rule a sample stamped like the previous used sample of
// its parameter is skipped, and newParam tells the sink that the parameter changed.
struct Read {
    std::function<void(const TParamDataRecord &, double local, bool newParam)> sink;
    bool history = true;
    int32_t prevParam = 0;
    int64_t prevStamp = 0;
    // Makes the first usable sample count as a new parameter whatever its id; the initial 0 in
    // prevParam could not tell that by itself.
    bool any = false;
};

// Runs once per record on behalf of the host and returns 1 on every path, for skipped records too.
// Exceptions stop here, since they must not unwind through the host's code; a sink that throws
// loses its sample and the caller gets no sign of it.
uint8_t readCallback(void *user, const TParamDataRecord *rec) {
    auto *rd = static_cast<Read *>(user);
    try {
        if (!rec || !usable(*rec))
            return 1;
        bool newParam = !rd->any || rec->ParamID != rd->prevParam;
        // Compares only with the previous used sample, so repeats have to arrive next to each
        // other. Stamps 5, 5, 6 of one parameter reach the sink as 5 and 6, and a following sample
        // of another parameter stamped 6 passes because the parameter changed.
        if (rd->history && !newParam && rec->TimeStamp == rd->prevStamp)
            return 1;
        rd->any = true;
        rd->prevParam = rec->ParamID;
        rd->prevStamp = rec->TimeStamp;
        const double local = DispAPI.UTCToLocalTime ? DispAPI.UTCToLocalTime(rec->RecordTime) : rec->RecordTime;
        rd->sink(*rec, local, newParam);
    } catch (...) {
    }
    return 1;
}

// Takes local times and converts them for the host. A missing callback or an empty id list gives
// 0. Otherwise the result is the host's own, not the number of samples the sink used, so callers
// that need that number count in their sink.
int32_t readArchive(const std::string &alias, const std::vector<int32_t> &ids, double fromLocal, double toLocal,
                    Read &rd) {
    if (!DispAPI.GetDBParamsDataUTC || ids.empty())
        return 0;
    const double from = DispAPI.LocalTimeToUTC ? DispAPI.LocalTimeToUTC(fromLocal) : fromLocal;
    const double to = DispAPI.LocalTimeToUTC ? DispAPI.LocalTimeToUTC(toLocal) : toLocal;
    const std::string a = platform::toCp1251(alias);
    return DispAPI.GetDBParamsDataUTC(a.c_str(), static_cast<int32_t>(ids.size()), ids.data(), from, to,
                                      readCallback, &rd);
}

RPARAM present(float v) {
    RPARAM p{};
    p.Quality = 192;
    p.AsFloat = v;
    return p;
}

// The slot of a parameter among the four (A+, A-, R+, R-); nullptr for none.
RPARAM *slotOf(THistoryValue &v, int32_t param, int32_t ad, int32_t ab, int32_t rd, int32_t rb) {
    // A kind the point lacks has id 0, and ids below 1 are not requested from the archive, so its
    // slot stays untouched.
    if (param == ad)
        return &v.AdirectValue;
    if (param == ab)
        return &v.AbackValue;
    if (param == rd)
        return &v.RdirectValue;
    if (param == rb)
        return &v.RbackValue;
    return nullptr;
}

// Samples into the entries of list stamped within one second of them, by a forward position.
struct SlotFiller {
    THistoryList &list;
    int32_t ad, ab, rd, rb;
    float k;
    // Each sample resumes the search where the previous one of its parameter stopped, which makes
    // one pass over the list per parameter. This relies on ascending times in both the list and
    // the samples.
    size_t pos = 0;
    int stored = 0;
    void operator()(const TParamDataRecord &r, double local, bool newParam) {
        // The next parameter begins again at early times; without the return to the first entry
        // its samples before the old position would be lost.
        if (newParam)
            pos = 0;
        size_t j = pos;
        // Passes entries that lie a second or more before the sample. With entries at 00:30 and
        // 01:00, a sample at 00:59:59.5 stops at 01:00 and is stored there, while one at 00:45
        // stops there too but fails the distance test below.
        while (j < list.size() && list[j].ValueDateTime <= local - ONE_SECOND)
            ++j;
        if (j >= list.size())
            return; // beyond the last entry
        pos = j;
        if (std::fabs(list[j].ValueDateTime - local) >= ONE_SECOND)
            return;
        if (RPARAM *s = slotOf(list[j], r.ParamID, ad, ab, rd, rb)) {
            *s = present(k * r.Value.AsFloat);
            // Counts stored samples, not filled slots: two samples that hit one slot count twice,
            // and the later one stays.
            ++stored;
        }
    }
};

// Turns every id below 1 into 0, so later code has a single value for a parameter that does not
// exist.
int32_t idOf(int kind, int32_t point, const std::string &alias) {
    const int32_t id = GetParId(kind, point, alias, false);
    return id >= 1 ? id : 0;
}

std::vector<int32_t> nonZero(std::initializer_list<int32_t> ids) {
    std::vector<int32_t> out;
    for (int32_t id : ids)
        if (id >= 1)
            out.push_back(id);
    return out;
}

// Parameter ids of the readings c, c+1, c+2, c+3 (A+, R+, A-, R-) moved to a tariff; the ids that exist.
std::vector<int32_t> readingIds(int base, TSubTarif tarif, int32_t point, const std::string &alias, int32_t &ad,
                                int32_t &rd, int32_t &ab, int32_t &rb) {
    // The kinds run A+, R+, A-, R-, while slotOf and SlotFiller take their ids as A+, A-, R+, R-.
    // Keep the two orders apart, or reverse active and direct reactive values change places.
    ad = idOf(GetTarifParam(base, tarif), point, alias);
    rd = idOf(GetTarifParam(base + 1, tarif), point, alias);
    ab = idOf(GetTarifParam(base + 2, tarif), point, alias);
    rb = idOf(GetTarifParam(base + 3, tarif), point, alias);
    return nonZero({ad, rd, ab, rb});
}

// Readings at one moment (base c: A+, R+, A-, R-).
int tabloAt(int32_t point, double moment, int base, THistoryValue &value, TSubTarif tarif) {
    THistoryValue v;
    v.ValueDateTime = moment;
    // Set before the first return, so after a failure the caller holds an empty value stamped with
    // the moment and not some earlier reading.
    value = v;
    const std::string alias = archiveOf(point);
    if (alias.empty())
        return -2;
    int32_t ad = 0, rd = 0, ab = 0, rb = 0;
    const std::vector<int32_t> ids = readingIds(base, tarif, point, alias, ad, rd, ab, rb);
    if (ids.empty())
        return -4;
    // A list with a single entry lets SlotFiller serve one moment. The read spans a minute on
    // either side, but only samples less than a second from the moment are kept.
    THistoryList one{v};
    SlotFiller fill{one, ad, ab, rd, rb, 1.0f};
    Read rd_;
    rd_.sink = std::ref(fill);
    const int32_t r = readArchive(alias, ids, moment - kOneMinute, moment + kOneMinute, rd_);
    value = one.front();
    // Cuts the host's positive results to 1 and lets 0 and negative ones through, so callers test
    // for 1. Single slots still need their Quality checked.
    return std::min<int32_t>(r, 1);
}

// The newest reading of the day since a start (base c: A+, R+, A-, R-).
int tabloSince(int32_t point, double date, int base, THistoryValue &value, TSubTarif tarif) {
    const double day = dayOf(date);
    THistoryValue v;
    v.ValueDateTime = day;
    value = v;
    const std::string alias = archiveOf(point);
    if (alias.empty())
        return -2;
    int32_t ad = 0, rd = 0, ab = 0, rb = 0;
    const std::vector<int32_t> ids = readingIds(base, tarif, point, alias, ad, rd, ab, rb);
    if (ids.empty())
        return -4;
    Read rdr;
    // With the repeat rule off, the last delivered of several samples with one stamp ends up in
    // the slot.
    rdr.history = false;
    rdr.sink = [&](const TParamDataRecord &r, double local, bool) {
        // Drops samples a second or more older than the time held so far. That time starts at
        // midnight, so most of the minute read before the day falls out here. Once one parameter
        // has moved the time to 12:00, an 11:30 sample of the next one is dropped and its 12:00
        // sample is taken.
        if (v.ValueDateTime - ONE_SECOND >= local)
            return;
        v.ValueDateTime = local;
        if (RPARAM *s = slotOf(v, r.ParamID, ad, ab, rd, rb))
            *s = present(r.Value.AsFloat);
    };
    const int32_t r = readArchive(alias, ids, day - kOneMinute, day + 1 + kOneMinute, rdr);
    value = v;
    return std::min<int32_t>(r, 1);
}

bool splitEntry(const std::string &entry, std::string &id, std::string &name) {
    // Only the first '=' splits: "12=A=B" gives the id "12" and the name "A=B". Without one the
    // whole text is the id and the name is empty.
    const size_t eq = entry.find('=');
    if (eq == std::string::npos) {
        id = entry;
        name.clear();
        return false;
    }
    id = entry.substr(0, eq);
    name = entry.substr(eq + 1);
    return true;
}

// Names and values of a journal record's fields (UTF-8); false without the host callback.
bool fieldsOf(int32_t recId, std::vector<std::string> &names, std::vector<std::string> &vals) {
    if (!DispAPI.GetRecordFields)
        return false;
    std::vector<int32_t> ids;
    // The lambdas capture nothing, because the vector to fill travels as the untyped pointer; that
    // lets them serve as plain callbacks.
    auto clearT = [](void *c) { static_cast<std::vector<std::string> *>(c)->clear(); };
    auto addT = [](void *c, const char *t) {
        static_cast<std::vector<std::string> *>(c)->push_back(platform::fromCp1251(t ? t : ""));
    };
    TAscueTextList n{&names, clearT, addT}, v{&vals, clearT, addT};
    TAscueIntList i{&ids, [](void *c) { static_cast<std::vector<int32_t> *>(c)->clear(); },
                    [](void *c, int32_t x) { static_cast<std::vector<int32_t> *>(c)->push_back(x); }};
    DispAPI.GetRecordFields(recId, &n, &v, &i);
    return true;
}

// The attachment belongs to the host: it is only cast here, and this code does not close it.
fb::Attachment *hostDb() { return static_cast<fb::Attachment *>(DispAPI.IBDBDisp); }

} // namespace

TRecIdValues::~TRecIdValues() {
    // Each entry holds a separately allocated value, which is reached through the entry and
    // therefore has to be deleted before it.
    for (THistoryStruct *s : items_) {
        delete s->PHV;
        delete s;
    }
}

int TRecIdValues::Add(int32_t recId, TSubTarif tarif) {
    auto *s = new THistoryStruct;
    s->RecId = recId;
    s->Tarif = tarif;
    s->PHV = new THistoryValue;
    items_.push_back(s);
    return GetCount() - 1;
}

// Also serves as the list of names that may enter SQL text, since a column name cannot be a bound
// parameter. GetUSPDList refuses a filter on any other column and GetUSPDFields skips such a
// column, so a new one has to be added here first.
const std::vector<std::string> &UspdsColumns() {
    static const std::vector<std::string> cols = {
        "ID_DOC_RECORD",     "POLL_PRIORITY",     "POLL_STATE",          "POLL_START_TIME",
        "POLL_COM_PORT",     "POLL_DURATION_SEC", "POLL_RESULT",         "LAST_GOOD_POLL_TIME",
        "LAST_BAD_POLL_TIME", "FORCED_POLL_REQ",  "FORCED_POLL_REQ_TIME", "FORCED_POLL_HH_BEGIN_TIME",
        "FORCED_POLL_HH_END_TIME"};
    return cols;
}

// Checked by ToExcel before each sheet is added. Records after the limit are not processed, so
// their Caption and Done keep the values they came with.
int SHEETS_COUNT_LIMIT = 10;

// Passing an empty function brings the system clock back, as localNow tests it before the call.
void SetVrDbNow(std::function<double()> now) { nowFn() = std::move(now); }

void ClearDataList(THistoryList &list) { list.clear(); }

// Lays out one empty entry per half hour and then fills those that have samples. Returns the
// number of samples stored, or -5 for an empty interval, -2, -3 when the ratios are not available,
// -4, and -1 after an exception. After -2, -3 and -4 the timed empty entries remain in the list,
// which lets the daily sheet print its rows.
int RetrieveHhr(int32_t point, double first, double last, THistoryList &list, bool applyRatios) {
    int result = -1;
    try {
        ClearDataList(list);
        // This bound is 00:30 of the day after the last one, the first half hour that no longer
        // belongs to the interval.
        const double end = dayOf(last) + 1 + kHalfHour;
        for (int i = 1;; ++i) {
            // Entries carry the end of their half hour, so counting starts at 1 and one day gives
            // 48 entries from 00:30 to 24:00. Each time is worked out from the first day, not from
            // the previous entry, so rounding does not build up; the half second in the test below
            // covers what is left.
            const double t = PeriodInc(ap30MIN, dayOf(first), i);
            if (t >= end - ONE_SECOND / 2)
                break;
            THistoryValue v;
            v.ValueDateTime = t;
            list.push_back(v);
        }
        if (list.empty())
            return -5;
        const std::string alias = archiveOf(point);
        if (alias.empty())
            return -2;
        float k = 1;
        if (applyRatios) {
            int32_t kti = 0, ktu = 0;
            // When ratios are asked for but the host cannot give them, the call fails, so unscaled
            // values are not passed off as scaled ones.
            if (!DispAPI.GetKT || !DispAPI.GetKT(point, &kti, &ktu))
                return -3;
            k = static_cast<float>(kti * ktu);
        }
        const int32_t ad = idOf(tuVal_Adirect, point, alias), rd = idOf(tuVal_Rdirect, point, alias);
        const int32_t ab = idOf(tuVal_Aback, point, alias), rb = idOf(tuVal_Rback, point, alias);
        const std::vector<int32_t> ids = nonZero({ad, rd, ab, rb});
        if (ids.empty())
            return -4;
        SlotFiller fill{list, ad, ab, rd, rb, k};
        Read rdr;
        // std::ref matters: std::function would otherwise store a copy of the filler, and
        // fill.stored would still be 0 afterwards.
        rdr.sink = std::ref(fill);
        // The read reaches half an hour beyond the last entry. Samples there match no entry and
        // the filler drops them, so they do not enter the count.
        readArchive(alias, ids, list.front().ValueDateTime, end, rdr);
        result = fill.stored;
    } catch (...) {
    }
    return result;
}

// Here the list gets one entry per sample, in the order of delivery, and the value goes into
// AdirectValue whatever the kind is. Samples from the minute before and after the days stay in.
int RetrieveValues(int32_t point, int kind, double first, double last, THistoryList &list, bool currentRatio,
                   bool voltageRatio) {
    ClearDataList(list);
    const double from = dayOf(first) - kOneMinute, to = dayOf(last) + 1 + kOneMinute;
    const std::string alias = archiveOf(point);
    if (alias.empty())
        return -2;
    float k = 1;
    if (currentRatio || voltageRatio) {
        int32_t kti = 0, ktu = 0;
        if (!DispAPI.GetKT || !DispAPI.GetKT(point, &kti, &ktu))
            return -3;
        // A ratio that is not asked for enters as 1: with kti 20 and ktu 100, the current ratio
        // alone gives 20 and both give 2000.
        k = static_cast<float>((currentRatio ? kti : 1) * (voltageRatio ? ktu : 1));
    }
    const int32_t id = idOf(kind, point, alias);
    if (id < 1)
        return -4;
    Read rdr;
    rdr.sink = [&](const TParamDataRecord &r, double local, bool) {
        THistoryValue v;
        v.ValueDateTime = local;
        v.AdirectValue = present(k * r.Value.AsFloat);
        list.push_back(v);
    };
    readArchive(alias, {id}, from, to, rdr);
    return static_cast<int>(list.size());
}

// The elements are not reset, so a second call with the same set goes on from the counts and
// averages it holds. Separate statistics need a fresh set. Returns the number of samples used.
int RetrieveValues(int32_t point, double first, double last, TValStruct &values) {
    const double from = dayOf(first) - kOneMinute, to = dayOf(last) + 1 + kOneMinute;
    const std::string alias = archiveOf(point);
    if (alias.empty())
        return -2;
    // Each entry writes its id into its element, so an element shared by several entries is left
    // with the id of the last one.
    for (int i = 0; i < values.Count(); ++i)
        values.GetValAt(i)->PId = GetParId(values.GetTyp(i), point, alias, false);
    // A sample finds its entry by the parameter id its element holds (the first such entry).
    std::vector<int32_t> ids;
    std::map<int32_t, TValElement *> byId;
    for (int i = 0; i < values.Count(); ++i) {
        TValElement *e = values.GetValAt(i);
        // emplace reports false for an id that is already present, so entries with a shared
        // element put their parameter into the request once.
        if (e->PId >= 1 && byId.emplace(e->PId, e).second)
            ids.push_back(e->PId);
    }
    if (ids.empty())
        return -4;
    int used = 0;
    Read rdr;
    rdr.sink = [&](const TParamDataRecord &r, double, bool) {
        auto it = byId.find(r.ParamID);
        if (it == byId.end())
            return;
        TValElement &e = *it->second;
        const float v = r.Value.AsFloat;
        // The first sample sets all three figures; extremes starting at 0 would otherwise hide a
        // minimum above zero or a maximum below it.
        if (e.Cnt == 0) {
            e.Avr = e.Min = e.Max = v;
        } else {
            // Running mean, which needs no stored samples: after 10 and 20 the average is 15 with
            // Cnt 2, and a 30 gives (2 * 15 + 30) / 3 = 20.
            e.Avr = (static_cast<float>(e.Cnt) * e.Avr + v) / static_cast<float>(e.Cnt + 1);
            e.Min = std::min(e.Min, v);
            e.Max = std::max(e.Max, v);
        }
        ++e.Cnt;
        ++used;
    };
    readArchive(alias, ids, from, to, rdr);
    return used;
}

// Reads the readings at the start of a period for many points together: ids are looked up entry by
// entry, then one read per distinct archive serves all of its entries. Returns the sum of the
// host's results, or -4 when no entry has an id, and throws EAbort for a start it does not know.
int GetTabloOnStart(TRecIdValues &list, double date, TStartOf start) {
    double moment = 0;
    int base = 0;
    switch (start) {
    case soStartOfDay:
        moment = dayOf(date), base = tuVal_EAdirectBeginDay;
        break;
    case soStartOfMonth:
        moment = startOfMonth(date), base = tuVal_EAdirectBeginMonth;
        break;
    case soStartOfYear:
        moment = startOfYear(date), base = tuVal_EAdirectBeginYear;
        break;
    default:
        throw EAbort();
    }
    std::vector<std::string> aliases;
    std::vector<std::string> aliasOf(static_cast<size_t>(list.GetCount()));
    bool anyId = false;
    for (int i = 0; i < list.GetCount(); ++i) {
        THistoryStruct &s = list.Get(i);
        const std::string alias = archiveOf(s.RecId);
        aliasOf[static_cast<size_t>(i)] = alias;
        if (!alias.empty() && std::find(aliases.begin(), aliases.end(), alias) == aliases.end())
            aliases.push_back(alias);
        // Cleared first, so that an entry whose point has no alias does not keep ids from an
        // earlier call.
        s.ParAd = s.ParRd = s.ParAb = s.ParRb = 0;
        if (!alias.empty())
            readingIds(base, s.Tarif, s.RecId, alias, s.ParAd, s.ParRd, s.ParAb, s.ParRb);
        *s.PHV = THistoryValue{};
        s.PHV->ValueDateTime = moment;
        anyId = anyId || s.ParAd || s.ParRd || s.ParAb || s.ParRb;
    }
    if (!anyId)
        return -4;
    int sum = 0;
    for (const std::string &alias : aliases) {
        // Parameter ids belong to one archive: each archive is read for its own entries only.
        std::vector<int> entries;
        std::vector<int32_t> ids;
        for (int i = 0; i < list.GetCount(); ++i) {
            if (aliasOf[static_cast<size_t>(i)] != alias)
                continue;
            entries.push_back(i);
            const THistoryStruct &s = list.Get(i);
            for (int32_t id : {s.ParAd, s.ParAb, s.ParRd, s.ParRb})
                if (id >= 1)
                    ids.push_back(id);
        }
        size_t pos = 0;
        Read rdr;
        rdr.sink = [&](const TParamDataRecord &r, double local, bool newParam) {
            if (newParam)
                pos = 0;
            // All entries have the same moment, so the time test accepts or refuses a sample for
            // each of them alike and the parameter id picks the entry. The first entry with that
            // id takes the sample; a later duplicate stays empty.
            for (size_t j = pos; j < entries.size(); ++j) {
                THistoryStruct &s = list.Get(entries[j]);
                if (std::fabs(s.PHV->ValueDateTime - local) >= ONE_SECOND)
                    continue;
                if (RPARAM *slot = slotOf(*s.PHV, r.ParamID, s.ParAd, s.ParAb, s.ParRd, s.ParRb)) {
                    *slot = present(r.Value.AsFloat);
                    pos = j;
                    return;
                }
            }
        };
        sum += readArchive(alias, ids, moment - kOneMinute, moment + kOneMinute, rdr);
    }
    return sum;
}

int GetTabloOnStartOfDay(int32_t point, double date, THistoryValue &value, TSubTarif tarif) {
    return tabloAt(point, dayOf(date), tuVal_EAdirectBeginDay, value, tarif);
}
int GetTabloOnStartOfMonth(int32_t point, double date, THistoryValue &value, TSubTarif tarif) {
    return tabloAt(point, startOfMonth(date), tuVal_EAdirectBeginMonth, value, tarif);
}
int GetTabloOnStartOfYear(int32_t point, double date, THistoryValue &value, TSubTarif tarif) {
    return tabloAt(point, startOfYear(date), tuVal_EAdirectBeginYear, value, tarif);
}
// This function and the three after it read the one day that holds the date, for month, year and
// total as well; they differ only in the kind they ask for.
int GetTabloFromStartOfDay(int32_t point, double date, THistoryValue &value, TSubTarif tarif) {
    return tabloSince(point, date, tuVal_EAdirectDay, value, tarif);
}
int GetTabloFromStartOfMonth(int32_t point, double date, THistoryValue &value, TSubTarif tarif) {
    return tabloSince(point, date, tuVal_EAdirectMonth, value, tarif);
}
int GetTabloFromStartOfYear(int32_t point, double date, THistoryValue &value, TSubTarif tarif) {
    return tabloSince(point, date, tuVal_EAdirectYear, value, tarif);
}
int GetTabloTotal(int32_t point, double date, THistoryValue &value, TSubTarif tarif) {
    return tabloSince(point, date, tuVal_EAdirectTotal, value, tarif);
}

// Goes back from today one day at a time and stops at the first day with a sample, so at most days
// + 1 reads are made. Returns the local time of the newest sample and sets its kind; when nothing
// is found these are 0 and tuVal_end.
double GetLastFoundData(int32_t point, TTypeValuesTUGroup group, uint32_t days, int &kind) {
    kind = tuVal_end;
    double newest = 0;
    const std::string alias = archiveOf(point);
    if (alias.empty())
        return 0;
    std::vector<int> kinds;
    auto range = [&](int a, int b) {
        for (int k = a; k <= b; ++k)
            kinds.push_back(k);
    };
    switch (group) {
    case tugAll:
        range(10, 1099);
        break;
    case tugHhr:
        range(90, 93);
        break;
    case tugTablo:
        range(100, 103), range(116, 127);
        break;
    case tuTabloTrf:
        // Nine tariff ordinals with 16 kinds each make 144 kinds.
        for (int t = 0; t <= 8; ++t) {
            for (int k = 100; k <= 103; ++k)
                kinds.push_back(GetTarifParam(k, static_cast<TSubTarif>(t)));
            for (int k = 116; k <= 127; ++k)
                kinds.push_back(GetTarifParam(k, static_cast<TSubTarif>(t)));
        }
        break;
    case tuCurrent:
        range(10, 74);
        break;
    }
    std::vector<int32_t> ids;
    std::map<int32_t, int> kindOfId;
    for (int k : kinds) {
        const int32_t id = GetParId(k, point, alias, false);
        // The cap lies above the widest group, 10 to 1099, which has 1090 kinds. When two kinds
        // lead to the same id, the first one is kept and reported.
        if (id >= 0 && ids.size() < 1100 && kindOfId.emplace(id, k).second)
            ids.push_back(id);
    }
    const double today = dayOf(localNow());
    for (uint32_t d = 0; d <= days; ++d) {
        bool found = false;
        Read rdr;
        rdr.history = false;
        rdr.sink = [&](const TParamDataRecord &r, double local, bool) {
            found = true;
            if (local > newest) {
                newest = local;
                auto it = kindOfId.find(r.ParamID);
                kind = it == kindOfId.end() ? tuVal_end : it->second;
            }
        };
        const double day = today - d;
        readArchive(alias, ids, day, day + 1, rdr);
        if (found)
            break;
    }
    return newest;
}

// Works on ready parameter ids and goes back from the given date, not from today. The value is
// written only when a sample is found, so it keeps its old content when the result is false.
bool GetLastFoundData(int32_t point, const std::vector<int32_t> &ids, double date, uint32_t days, float &value) {
    const std::string alias = archiveOf(point);
    if (alias.empty())
        return false;
    double newest = 0;
    bool found = false;
    for (uint32_t d = 0; d <= days && !found; ++d) {
        Read rdr;
        rdr.history = false;
        rdr.sink = [&](const TParamDataRecord &r, double local, bool) {
            // The first sample is taken whatever its time. After that only a later one replaces
            // it, so of two with equal times the first delivered stays.
            if (!found || local > newest) {
                newest = local;
                value = r.Value.AsFloat;
            }
            found = true;
        };
        const double day = dayOf(date) - d;
        readArchive(alias, ids, day, day + 1, rdr);
    }
    return found;
}

bool GetUSPDList(std::vector<std::string> &list, bool idsOnly, const TVrProgress &progress,
                 const std::vector<TUSPDFilter> &filters) {
    list.clear();
    try {
        if (!TryDispConnect())
            return false;
        static const std::vector<std::string> ops = {"=", "<>", "<", "<=", ">", ">=", "IS NULL", "IS NOT NULL"};
        std::string sql = "SELECT DISTINCT \"ID_DOC_RECORD\" FROM \"USPDS\" WHERE (POLL_PRIORITY >= 0)";
        fb::Params params;
        for (const TUSPDFilter &f : filters) {
            const auto &cols = UspdsColumns();
            // Column and operator become part of the SQL text, so both must match a fixed list,
            // and one unknown name refuses the whole query. The filter's value is bound as a
            // parameter instead.
            if (std::find(cols.begin(), cols.end(), f.Column) == cols.end() ||
                std::find(ops.begin(), ops.end(), f.Op) == ops.end())
                return false;
            sql += " AND (\"" + f.Column + "\" " + f.Op;
            // The two IS operators take no operand, and a value bound for them would have no
            // placeholder. A ">=" on POLL_STATE adds AND ("POLL_STATE" >= ?).
            if (f.Op.rfind("IS ", 0) != 0) {
                sql += " ?";
                params.push_back(f.Value);
            }
            sql += ")";
        }
        std::vector<fb::Row> rows;
        {
            // The rows are copied out and the transaction is over before the host is asked for
            // names. It only reads, so a rollback loses nothing.
            fb::Transaction tr(*hostDb(), fb::Access::ReadOnly);
            rows = tr.query(sql, params);
            tr.rollback();
        }
        int i = 0;
        for (const fb::Row &r : rows) {
            list.push_back(fb::asText(r.at(0)));
            // Without names the entry is complete and is reported now; otherwise the second loop
            // reports it, so progress comes once per controller and with the final text.
            if (idsOnly && progress)
                progress(i, list.back());
            ++i;
        }
        if (!idsOnly)
            for (size_t j = 0; j < list.size(); ++j) {
                // Turns "17" into "17=name". An id that std::stoi cannot read throws and ends in
                // false with part of the list filled, so the list is of use only after true.
                list[j] = list[j] + "=" + GetFieldValue(std::stoi(list[j]), "Объект");
                if (progress)
                    progress(static_cast<int>(j), list[j]);
            }
        return true;
    } catch (...) {
        return false;
    }
}

// Lists the points of each controller and gives them the controller's name: "5=North" with points
// 11 and 12 yields "11=North" and "12=North". The progress index runs on across controllers.
int GetTUList(const std::vector<std::string> &controllers, std::vector<std::string> &points,
              const TVrProgress &progress) {
    points.clear();
    try {
        int index = 0;
        for (const std::string &entry : controllers) {
            std::string id, name;
            splitEntry(entry, id, name);
            // The connection is tested for each controller; when it is gone, the points gathered
            // so far are dropped and -1 is returned.
            if (!TryDispConnect()) {
                points.clear();
                return -1;
            }
            std::vector<int32_t> ids;
            TAscueIntList l{&ids, [](void *c) { static_cast<std::vector<int32_t> *>(c)->clear(); },
                            [](void *c, int32_t v) { static_cast<std::vector<int32_t> *>(c)->push_back(v); }};
            if (DispAPI.GetListTUfromUSPD)
                DispAPI.GetListTUfromUSPD(std::stoi(id), &l);
            for (int32_t p : ids) {
                points.push_back(std::to_string(p) + "=" + name);
                if (progress)
                    progress(index, points.back());
                ++index;
            }
        }
        return static_cast<int>(points.size());
    } catch (...) {
        return -1;
    }
}

std::string GetUSPDName(int32_t point) {
    const int32_t uspd = DispAPI.GetIdUSPDbyIdTU ? DispAPI.GetIdUSPDbyIdTU(point) : 0;
    // A point without a controller gets a fixed text instead of an empty name, and that text also
    // appears in the sheet's caption.
    if (uspd <= 0)
        return "без УСПД";
    return GetFieldValue(uspd, "Объект");
}

// Fetches all fields of the record on each call and takes the first with that name. Every failure
// gives "?", so a caller cannot tell a missing record from a missing field.
std::string GetFieldValue(int32_t recId, const std::string &fieldName) {
    if (recId < 0)
        return "?";
    try {
        std::vector<std::string> names, vals;
        if (!fieldsOf(recId, names, vals))
            return "?";
        for (size_t k = 0; k < names.size(); ++k)
            if (names[k] == fieldName)
                return k < vals.size() ? vals[k] : std::string("?");
    } catch (...) {
    }
    return "?";
}

bool GetUSPDFields(int32_t controller, const std::vector<std::string> &columns,
                   std::map<std::string, std::string> &values) {
    if (columns.empty())
        return false;
    try {
        const auto &known = UspdsColumns();
        std::string sql = "SELECT ";
        std::vector<std::string> cols;
        // Unknown columns are left out without an error. The accepted ones are kept in query
        // order, which is what lets cell i of the row be matched with cols[i] below.
        for (const std::string &c : columns)
            if (std::find(known.begin(), known.end(), c) != known.end()) {
                sql += (cols.empty() ? "\"" : ", \"") + c + "\"";
                cols.push_back(c);
            }
        if (cols.empty())
            return true; // no listed column exists: nothing is set
        sql += " FROM \"USPDS\" WHERE \"ID_DOC_RECORD\" = ?";
        std::vector<fb::Row> rows;
        {
            fb::Transaction tr(*hostDb(), fb::Access::ReadOnly);
            rows = tr.query(sql, {int64_t{controller}});
            tr.rollback();
        }
        // No row, or more than one, leaves the map unchanged, and the result is still true.
        if (rows.size() == 1)
            for (size_t i = 0; i < cols.size(); ++i) {
                const fb::Value &v = rows[0][i];
                // Numbers and timestamps are brought to a double; cells of another type, such as
                // text, are skipped and get no map entry. A timestamp becomes days from the
                // TDateTime zero plus the fraction of the day, so noon two days after that zero is
                // 2.5.
                double d = 0;
                if (const auto *n = std::get_if<int64_t>(&v))
                    d = static_cast<double>(*n);
                else if (const auto *x = std::get_if<double>(&v))
                    d = *x;
                else if (const auto *ts = std::get_if<fb::Timestamp>(&v))
                    d = (ts->days - fb::kDateOfTDateTimeZero) + static_cast<double>(ts->ticks) / fb::kTicksPerDay;
                else
                    continue;
                values[cols[i]] = platform::format::formatGeneral(d, 15, 0, platform::format::FormatSettings{});
            }
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// Meter information lines: label and journal field.
const std::pair<const char *, const char *> kMeterInfo[] = {
    {"Тип счетчика", "Тип"},
    {"Класс точности", "Класс"},
    {"Ном.(макс.) ток, A", "I, А"},
    {"Ном.(макс.) напряжение, В", "U, В"},
    {"Серийный номер", "Номер"},
    {"Год выпуска", "Год выпуска"},
    {"Дата установки", "Дата установки"},
    {"Поверен", "Дата поверки"},
    {"Схема включения", "Схема включения"},
    {"Трансформатор напряжения", "Ктн"},
    {"Трансформатор тока", "Ктт"},
};

std::map<std::string, std::string> recordFieldMap(int32_t recId) {
    std::map<std::string, std::string> out;
    std::vector<std::string> names, vals;
    fieldsOf(recId, names, vals);
    // Stops at the shorter of the two lists, and emplace keeps the first value of a repeated name.
    // Without the host callback both lists are empty and so is the map.
    for (size_t k = 0; k < names.size() && k < vals.size(); ++k)
        out.emplace(names[k], vals[k]);
    return out;
}

std::string fmt(const char *mask, double t) { return platform::format::formatDateTime(mask, t); }

// One record's sheet; true when it is done (kept).
bool fillDaySheet(platform::report::XlsxTemplate &book, int sheet, TRecDate &rec) {
    using platform::report::XlsxCellValue;
    auto put = [&](const char *range, int row, int col, const XlsxCellValue &v) {
        book.setCell(sheet, range, row, col, v); // a cell the template lacks is left out
    };
    const int32_t point = rec.RecId;
    const double day = dayOf(rec.DataTime);
    const char *tn = DispAPI.GetDefaultNameTU ? DispAPI.GetDefaultNameTU(point) : nullptr;
    const std::string pointName = platform::fromCp1251(tn ? tn : "");
    const std::string uspdName = GetUSPDName(point);
    rec.Caption = uspdName + "/" + pointName;
    int32_t kti = 0, ktu = 0;
    if (DispAPI.GetKT)
        DispAPI.GetKT(point, &kti, &ktu);
    // The cast comes before the multiplication, so the product is formed in double and cannot
    // overflow int32_t.
    const double k = static_cast<double>(kti) * ktu;
    rec.Done = false;
    put("Caption", 1, 1,
        std::string("Суточный отчет по энергопотреблению объекта \"") + pointName + "/" + uspdName + "\" за " +
            fmt("dd.mm.yyyy", day));

    THistoryList hhr;
    // The result code is not needed: the timed entries are there even when the point has no
    // archive, and then the rows show times with empty cells.
    RetrieveHhr(point, day, day, hhr, true);
    int count = 0;
    for (size_t j = 0; j < hhr.size(); ++j) {
        const THistoryValue &h = hhr[j];
        const int row = static_cast<int>(j) + 1;
        // The entry holds the end of its half hour, so the start is worked out by going back: the
        // first row reads 00:00 - 00:30.
        put("HhrTime", row, 1, fmt("dd.mm.yy hh:nn - ", h.ValueDateTime - kHalfHour) + fmt("hh:nn", h.ValueDateTime));
        const std::pair<const char *, const RPARAM *> hhrCells[] = {{"HhrAdirect", &h.AdirectValue},
                                                                 {"HhrAback", &h.AbackValue},
                                                                 {"HhrRdirect", &h.RdirectValue},
                                                                 {"HhrRback", &h.RbackValue}};
        for (const auto &[range, slot] : hhrCells)
            if (slot->Quality == 192) {
                put(range, row, 1, static_cast<double>(slot->AsFloat));
                ++count;
            }
    }
    // Counts filled cells over all four columns, not rows, so 21 values in one column or six full
    // rows of four are enough. Today and yesterday cannot be done by this rule; only an end
    // reading below can make them so.
    rec.Done = count >= 21 && day < dayOf(localNow()) - 1;

    THistoryValue begin, end;
    const bool hasBegin = GetTabloOnStartOfDay(point, day, begin, stSumTarif) == 1;
    // The end of a day is the start-of-day reading of the next one.
    const bool hasEnd = GetTabloOnStartOfDay(point, day + 1, end, stSumTarif) == 1;
    // These arrays and the two pointer arrays below share the order A+, A-, R+, R-, so index i
    // means the same quantity in each.
    const char *beginCells[4] = {"EAdirectBeginDay", "EAbackBeginDay", "ERdirectBeginDay", "ERbackBeginDay"};
    const char *endCells[4] = {"EAdirectEndDay", "EAbackEndDay", "ERdirectEndDay", "ERbackEndDay"};
    const char *energyCells[4] = {"EAdirect", "EAback", "ERdirect", "ERback"};
    const RPARAM *b[4] = {&begin.AdirectValue, &begin.AbackValue, &begin.RdirectValue, &begin.RbackValue};
    const RPARAM *e[4] = {&end.AdirectValue, &end.AbackValue, &end.RdirectValue, &end.RbackValue};
    if (hasBegin) {
        for (int i = 0; i < 4; ++i)
            if (b[i]->Quality == 192)
                put(beginCells[i], 1, 1, static_cast<double>(b[i]->AsFloat));
        put("BeginDay", 1, 1, begin.ValueDateTime);
    }
    if (hasEnd) {
        for (int i = 0; i < 4; ++i)
            if (e[i]->Quality == 192) {
                put(endCells[i], 1, 1, static_cast<double>(e[i]->AsFloat));
                // One valid end reading is enough to keep the sheet, however few half hours were
                // found.
                rec.Done = true;
            }
        put("EndDay", 1, 1, end.ValueDateTime);
    }
    put("Kti", 1, 1, static_cast<double>(kti));
    put("Ktu", 1, 1, static_cast<double>(ktu));
    put("aDate", 1, 1, fmt("dd.mm.yy", day));
    // Energy is the difference of the readings times both ratios: 105.5 less 100 with kti 20 and
    // ktu 1 gives 110. If the end reading is below the begin one, the cell is left alone, so no
    // negative energy is printed.
    for (int i = 0; i < 4; ++i)
        if (hasBegin && hasEnd && b[i]->Quality == 192 && e[i]->Quality == 192 && e[i]->AsFloat >= b[i]->AsFloat)
            put(energyCells[i], 1, 1, (static_cast<double>(e[i]->AsFloat) - b[i]->AsFloat) * k);

    const std::map<std::string, std::string> fields = recordFieldMap(point);
    int line = 0;
    for (const auto &[label, field] : kMeterInfo) {
        // Rows start at 2, since row 1 of the Info range takes the heading written after the loop;
        // the eleven labels fill rows 2 to 12.
        ++line;
        auto it = fields.find(field);
        const std::string value = it == fields.end() || it->second.empty() ? std::string(" ") : it->second;
        put("Info", line + 1, 1, std::string(label) + ": ");
        put("Info", line + 1, 2, value);
    }
    if (line > 0)
        put("Info", 1, 2, std::string("Доп. информация о счетчике: "));
    return rec.Done;
}

} // namespace

// Returns the number of sheets written, or 0 when no record was kept and no file is made. Failures
// give -2 for a missing template, -5 for a failed save and -10 for the rest, with the text in
// error.
int ToExcel(std::vector<TRecDate> &records, const std::string &templateFile, const std::string &saveAs,
            std::string &error, TCBProgressFunc progress) {
    error.clear();
    try {
        if (!QFileInfo::exists(QString::fromStdString(templateFile))) {
            error = "Не найден файл шаблона \"" + templateFile + "\"";
            return -2;
        }
        platform::report::XlsxTemplate book;
        std::string why;
        if (!book.open(templateFile, why)) {
            error = "\"" + templateFile + "\": " + why;
            return -10;
        }
        if (progress)
            progress(0);
        for (TRecDate &rec : records) {
            // The test uses the sheets now in the book, so records whose sheets were removed do
            // not use up the limit.
            if (book.sheetCount() >= SHEETS_COUNT_LIMIT)
                break;
            // The name comes from the current count. A rejected sheet is removed before the next
            // record, which then takes over its number, so the names have no gaps.
            const int sheet = book.addSheetFromFirst(std::to_string(book.sheetCount() + 1));
            if (!fillDaySheet(book, sheet, rec))
                book.removeSheet(sheet);
            if (progress)
                progress(static_cast<uint32_t>(book.sheetCount()));
        }
        const int sheets = book.sheetCount();
        if (sheets == 0)
            return 0; // a book needs a sheet: nothing is written
        std::string target = saveAs;
        if (target.empty()) {
            QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/DayReport-XXXXXX.xlsx"));
            // tmp goes out of scope before the book is saved, and with automatic removal on, the
            // reserved file would be deleted at that point. The final name is known only after
            // open() has created the file.
            tmp.setAutoRemove(false);
            if (!tmp.open()) {
                error = tmp.errorString().toStdString();
                return -10;
            }
            target = tmp.fileName().toStdString();
        }
        if (!book.save(target, why)) {
            error = "Ошибка сохранения отчета в файл \"" + target + "\": " + why;
            return -5;
        }
        // Only a report without a given target is opened in the desktop's program; a caller that
        // names the file just gets it saved.
        if (saveAs.empty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(target)));
        return sheets;
    } catch (const std::exception &e) {
        error = e.what();
        return -10;
    } catch (...) {
        error = "unknown error";
        return -10;
    }
}
