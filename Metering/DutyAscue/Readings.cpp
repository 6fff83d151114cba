/*
 * Stores the decoded values of a metering point in three places: rows of INDICATORS, samples in an
 * archive reached through a table of functions, and an XML document in USPDS. An integer code ties
 * a value to its names, mask bit and archive parameter: 10 to 74 are instantaneous values, 80 the
 * clock difference, 90 to 93 half hours, and 100 * (t + 1) + k is energy kind k of tariff t.
 * BuildPointParams and SaveHalfHours wrap slots in TASCUEParam entries and pass them to
 * SavePointSamples, one list per time stamp. The entries point into the caller's values, which
 * must outlive the call. Database and archive errors end as return codes, flags or log lines.
 */
#include "Readings.h"

#include "CommonUnits/HxDateTime.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"

#include <QDateTime>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

namespace dutyascue {

namespace {

constexpr uint8_t kGood = 192;

// Drops the time of day, so 45000.75 and 45000.0 name the same IND_DATE. Equality tests on that
// column depend on this.
fb::Date dateOf(double localDateTime) {
    return fb::Date{int32_t(std::floor(localDateTime)) + fb::kDateOfTDateTimeZero};
}

// Midnight of the first day is built as UTC because that scale has no daylight saving gap that
// could shift it.
double firstOfMonth(double localDateTime) {
    const QDate d = platform::qDateTimeFromDateTime(localDateTime).date();
    return platform::dateTimeFromQDateTime(QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0), Qt::UTC));
}

// Indexed by the slot from instantSlotOf: 0 to 11 power, 12 to 14 voltage, 15 to 17 current, 18 to
// 21 COS, 22 frequency. A changed order here would mislabel stored values.
const char *const kInstantLong[kJlogicInstantCells] = {
    "Мощность активная суммарная", "Мощность активная, фаза A", "Мощность активная, фаза B",
    "Мощность активная, фаза C", "Мощность реактивная суммарная", "Мощность реактивная, фаза A",
    "Мощность реактивная, фаза B", "Мощность реактивная, фаза C", "Мощность полная суммарная",
    "Мощность полная, фаза A", "Мощность полная, фаза B", "Мощность полная, фаза C", "Фазное напряжение, фаза A",
    "Фазное напряжение, фаза B", "Фазное напряжение, фаза C", "Ток, фаза A", "Ток, фаза B", "Ток, фаза C", "COS",
    "COS, фаза A", "COS, фаза B", "COS, фаза C", "Частота"};

// Long names of the energy kinds k = 0..23 (the day kinds 4..7 are never stored).
const char *const kEnergyLong[24] = {
    "Энергия активная прямая со сброса (показания)", "Энергия реактивная прямая со сброса",
    "Энергия активная обратная со сброса", "Энергия реактивная обратная со сброса", "", "", "", "",
    "Энергия активная прямая за месяц", "Энергия реактивная прямая за месяц", "Энергия активная обратная за месяц",
    "Энергия реактивная обратная за месяц", "Энергия активная прямая за год", "Энергия реактивная прямая за год",
    "Энергия активная обратная за год", "Энергия реактивная обратная за год",
    "Энергия активная прямая на начало суток", "Энергия реактивная прямая на начало суток",
    "Энергия активная обратная на начало суток", "Энергия реактивная обратная на начало суток",
    "Энергия активная прямая на начало месяца", "Энергия реактивная прямая на начало месяца",
    "Энергия активная обратная на начало месяца", "Энергия реактивная обратная на начало месяца"};

// Indexed by code - 90, in the order of the cells in SaveHalfHours. The energy kinds run
// differently, with forward reactive before reverse active, so the two orders can't be swapped.
const char *const kHalfHourShort[4] = {"A+", "A-", "R+", "R-"};
const char *const kHalfHourLong[4] = {
    "Получасовая средняя мощность активная прямая", "Получасовая средняя мощность активная обратная",
    "Получасовая средняя мощность реактивная прямая", "Получасовая средняя мощность реактивная обратная"};

// Instantaneous slot n of code 10..80.
int instantSlotOf(int code) {
    if (code >= 10 && code <= 21)
        return code - 10;
    // Code 53 gives 12 + 3 = 15, the current of phase A.
    if (code >= 50 && code <= 55)
        return 12 + code - 50;
    if (code >= 70 && code <= 74)
        return 18 + code - 70;
    // The name functions take -1 as a sign to go on with the other code ranges.
    return -1;
}

// The mask bit that enables a code.
uint32_t maskBitOf(int code) {
    if (code >= 10 && code <= 21)
        return 0x1;
    if (code >= 50 && code <= 52)
        return 0x2;
    if (code >= 53 && code <= 55)
        return 0x4;
    if (code >= 70 && code <= 73)
        return 0x8;
    if (code == 74)
        return 0x10;
    // Codes 90 to 93 take the bits 0x20, 0x40, 0x80 and 0x100; SaveHalfHours tests the same bits.
    if (code >= 90 && code <= 93)
        return 0x20u << (code - 90);
    if (code >= 100) {
        // The tariff drops out here, so a kind has one mask bit for all tariffs.
        const int k = code % 100;
        // Pairs: since reset 11/12, month 15/16, year 17/18, day start 19/20, month start 21/22.
        static const int bitOfQuad[6] = {11, -1, 15, 17, 19, 21};
        const int quad = k / 4;
        // Kinds 4 to 7 and those above 23 have no bit and so can't be enabled.
        if (quad > 5 || bitOfQuad[quad] < 0)
            return 0;
        // Each bit covers an active and a reactive kind of one direction. Code 217 has k = 17,
        // quad 4 and bit 19; code 218 has k = 18 and bit 20.
        return 1u << (bitOfQuad[quad] + (k % 4) / 2);
    }
    return 0;
}

TASCUEParam entry(int code, const JLOGIC_PARAM *slot, const TU_REC &point, uint32_t mask) {
    TASCUEParam e;
    e.slot = slot;
    e.code = int16_t(code);
    e.pointId = point.Id;
    e.pointName = point.Name;
    e.shortName = ShortNameOf(code);
    e.longName = LongNameOf(code);
    // The clock difference is stored whatever the mask says.
    e.enabled = code == 80 || (mask & maskBitOf(code)) ? 1 : 0;
    return e;
}

// The group must be requested before its parameters are added, so both archive writers call this
// first. An archive without the function is passed over silently.
void createGroup(SaverContext &c, const USPD_REC &uspd) {
    if (c.archive && c.archive->R_CREATEGROUP)
        c.archive->R_CREATEGROUP(uspd.DbTp.c_str(), uspd.Id, platform::toCp1251(uspd.Name).c_str(), 0);
}

// Gives the shortest text that reads back as the same float, with a point as decimal sign in any
// locale: 0.1f becomes "0.1".
std::string number(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Carries the wanted time into probeCallback through its user pointer and the answer back out.
struct SampleProbe {
    double utc = 0;
    bool present = false;
};

uint8_t probeCallback(void *user, const TSampleRecord *r) {
    auto *p = static_cast<SampleProbe *>(user);
    // Times are in days, so the tolerance is half a millisecond. An exact comparison could miss a
    // stored sample after its time was converted back and forth.
    if ((r->ResultCode == 1 || r->ResultCode == 3) && std::fabs(r->Left.RecordTime - p->utc) < 0.5 / 86400000.0)
        p->present = true;
    return 1;
}

} // namespace

std::string ShortNameOf(int code) {
    if (const int n = instantSlotOf(code); n >= 0)
        return InstantCellName(n);
    if (code == 80)
        return "РазностьВремени";
    if (code >= 90 && code <= 93)
        return kHalfHourShort[code - 90];
    if (code >= 100 && code < 600) {
        const int t = code / 100 - 1, k = code % 100;
        // The gap matches the empty entries of kEnergyLong. An unknown code gives an empty name.
        if (k >= 24 || (k >= 4 && k < 8))
            return {};
        std::string s = EnergyBaseName(k);
        // The second character of the base name is replaced by the tariff digit, so code 316
        // carries a 2. The upper limit of 600 keeps t within 0 to 4, a single digit.
        s[1] = char('0' + t);
        return s;
    }
    return {};
}

std::string LongNameOf(int code) {
    if (const int n = instantSlotOf(code); n >= 0)
        return kInstantLong[n];
    if (code == 80)
        return "Разность времени";
    if (code >= 90 && code <= 93)
        return kHalfHourLong[code - 90];
    if (code >= 100 && code < 600) {
        const int t = code / 100 - 1, k = code % 100;
        if (k >= 24 || (k >= 4 && k < 8))
            return {};
        std::string s = kEnergyLong[k];
        // Tariff 0 goes without a number; code 216 gets the day-start name followed by " 1".
        if (t > 0)
            s += " " + std::to_string(t);
        return s;
    }
    return {};
}

// Makes a short name usable as an XML attribute name while keeping the directions distinct: "A+"
// becomes "Aplus" and "A-" becomes "Aminus".
std::string AttributeNameOf(const std::string &shortName) {
    std::string out;
    for (char ch : shortName) {
        if (ch == ' ')
            out += '_';
        else if (ch == '+')
            out += "plus";
        else if (ch == '-')
            out += "minus";
        else
            out += ch;
    }
    return out;
}

float SlotValue(const JLOGIC_PARAM &slot) {
    return JlogicCellFloat(slot);
}

// Both tests must hold: a good quality alone is not enough when KindFlags is 32 or more.
bool SlotGood(const JLOGIC_PARAM &slot) {
    return slot.Quality == kGood && slot.KindFlags < 32;
}

std::string DateTimeText(double localDateTime) {
    return platform::qDateTimeFromDateTime(localDateTime).toString("dd.MM.yyyy hh:mm:ss").toStdString();
}

// ---- readings ----

namespace {

// Looks for an active BEFORE INSERT trigger, which is type 1 in Firebird; a null inactive flag
// counts as active. insertReading then leaves the ID to the trigger.
bool indicatorsHaveTrigger(TDM::Work &w) {
    const std::vector<fb::Row> r =
        w.query("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'INDICATORS' AND RDB$TRIGGER_TYPE = 1 "
                "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0");
    return fb::asInt(r.at(0).at(0)) > 0;
}

// Keeps the result of the trigger check for one transaction, so the system table isn't queried for
// every reading.
struct ReadingWriter {
    TDM::Work &w;
    const TU_REC &point;
    bool trigger;
    int count = 0;

    void save(float value, int tariff, double date) {
        SaveDayReadingWith(value, tariff, date);
        // Reached only if the insert didn't throw, so count equals the rows written.
        ++count;
    }
    void SaveDayReadingWith(float value, int tariff, double date);
};

} // namespace

static void insertReading(TDM::Work &w, bool trigger, const TU_REC &point, float value, int tariff, double date) {
    if (trigger)
        w.exec("INSERT INTO INDICATORS (ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES (?, ?, ?, ?)",
               {int64_t(point.Id), dateOf(date), int64_t(tariff), double(value)});
    else
        w.exec("INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) "
               "VALUES (GEN_ID(GEN_INDICATORS_ID, 1), ?, ?, ?, ?)",
               {int64_t(point.Id), dateOf(date), int64_t(tariff), double(value)});
}

// Extends a counter that restarts at 10000 to a continuous reading, for points of type 2 only.
// With a last stored value of 29990, a new 15 is below 9990, so it becomes 30015; a new 9995
// becomes 29995.
static void unwrap(TDM::Work &w, const TU_REC &point, float &value, int tariff, double date) {
    if (!point.Cfg || point.Cfg->TypeTU != 2)
        return;
    // Only earlier dates serve as the base, so a reading stored for the same date doesn't
    // influence the result. Without an earlier one the value stays as read.
    const std::vector<fb::Row> r =
        w.query("SELECT FIRST 1 IND_VALUE FROM INDICATORS WHERE ID_DOC_RECORD = ? AND TARIF = ? AND IND_DATE < ? "
                "ORDER BY IND_DATE DESC",
                {int64_t(point.Id), int64_t(tariff), dateOf(date)});
    if (r.empty() || fb::isNull(r[0][0]))
        return;
    const double last = fb::asDouble(r[0][0]);
    const double base = std::floor(last / 10000.0) * 10000.0;
    if (last - base > value)
        value = float(value + std::ceil(last / 10000.0) * 10000.0);
    else
        value = float(value + base);
}

void ReadingWriter::SaveDayReadingWith(float value, int tariff, double date) {
    unwrap(w, point, value, tariff, date);
    insertReading(w, trigger, point, value, tariff, date);
}

// The value is passed by reference, so the caller gets the extended reading back.
void SaveDayReading(TDM::Work &w, const TU_REC &point, float &value, int tariff, double date) {
    unwrap(w, point, value, tariff, date);
    insertReading(w, indicatorsHaveTrigger(w), point, value, tariff, date);
}

// Day and month readings share one transaction: either all are stored or none. Returns the number
// of rows written, or -1 after a logged error.
int SavePointReadings(SaverContext &c, const TU_REC &point, const JLOGIC_VALUES &v) {
    try {
        TDM::Work w = c.dm.IBTr();
        try {
            ReadingWriter out{w, point, indicatorsHaveTrigger(w)};
            // Bit t - 1 enables tariff t; a mask of 5 means tariffs 1 and 3.
            const uint8_t mask = point.Cfg ? point.Cfg->TariffMask : 0;
            const bool twoTariff = v.Valid2 != 0;
            // Day readings.
            if (twoTariff) {
                // Here the since-reset values are used, dated by the day on which they were read.
                for (int t = 1; t <= 2; ++t)
                    if (SlotGood(v.Energy[t][0]))
                        out.save(SlotValue(v.Energy[t][0]), t, std::floor(v.ReadTime));
            } else {
                // Tariff 0 is tried whatever the mask says.
                for (int t = 0; t <= 4; ++t) {
                    if (t > 0 && !(mask & (1u << (t - 1))))
                        continue;
                    // The day-start reading is preferred and the since-reset value is the
                    // fallback. If neither is good, the tariff gets no row.
                    const JLOGIC_PARAM *slot = SlotGood(v.Energy[t][16])  ? &v.Energy[t][16]
                                               : SlotGood(v.Energy[t][0]) ? &v.Energy[t][0]
                                                                          : nullptr;
                    if (slot)
                        out.save(SlotValue(*slot), t, c.today);
                }
            }
            // Month-start readings, once a month.
            const double first = firstOfMonth(v.ReadTime);
            // Any row of this date, whatever its tariff, blocks the month part. On the first of
            // the month that includes day readings written just above, because the query runs in
            // the same transaction.
            const std::vector<fb::Row> have = w.query(
                "SELECT COUNT(*) FROM INDICATORS WHERE ID_DOC_RECORD = ? AND IND_DATE = ?", {int64_t(point.Id), dateOf(first)});
            if (fb::asInt(have.at(0).at(0)) == 0) {
                for (int t = 0; t <= 4; ++t) {
                    // Unlike in the day loop, tariff 0 is wanted only when the mask names no
                    // tariff. A mask of 3 gives tariffs 1 and 2.
                    const bool wanted = twoTariff ? (t == 1 || t == 2)
                                                  : (t == 0 ? mask == 0 : (mask & (1u << (t - 1))) != 0);
                    if (wanted && SlotGood(v.Energy[t][20]))
                        out.save(SlotValue(v.Energy[t][20]), t, first);
                }
            }
            w.commit();
            return out.count;
        } catch (const std::exception &e) {
            // Undo the partial work first, then let the outer handler log it and return -1.
            w.rollback();
            throw;
        }
    } catch (const std::exception &e) {
        if (c.log)
            c.log(std::string("Ошибка при сохранении показаний счётчиков в БД диспетчера: ") + e.what());
        return -1;
    }
}

// ---- archive samples ----

int SavePointSamples(SaverContext &c, std::vector<TASCUEParam> &entries, double localTime, const USPD_REC &uspd,
                     bool checkExisting, bool goodOnly, bool *failed) {
    // An archive lacking one of these functions counts as nothing to store, not as a failure.
    if (!c.archive || !c.archive->R_ADDPARAM || !c.archive->R_SETPARAMINFO || !c.archive->R_ADDSAMPLESUTC)
        return 0;
    // One time stamp serves the whole list, so callers must not mix values of different times in
    // one call.
    const double utc = HxDateTime::LocalTimeToUTC(localTime);
    const std::string alias = uspd.DbTp;
    int count = 0;
    std::vector<int32_t> ids;
    std::vector<TArchiveSample> samples;
    const std::string passType = platform::toCp1251("Параметр АСКУЭ");
    const std::string groupName = platform::toCp1251(uspd.Name);
    const std::string empty;
    int32_t registerError = 0; // the first refused registration: the entry's value is not stored
    try {
        for (TASCUEParam &e : entries) {
            if (!e.enabled || !e.slot)
                continue;
            // Without goodOnly, a value of poor quality is still stored, together with its
            // quality.
            if (goodOnly && e.slot->Quality != kGood)
                continue;
            if (e.slot->KindFlags >= 32)
                continue;
            TR_PasspAddr addr{0, 221, e.code, e.pointId};
            const int32_t id = c.archive->R_ADDPARAM(alias.c_str(), uspd.Id, &addr);
            if (id < 0) {
                // The entry is skipped and the rest go on; only the first error code is kept for
                // the log.
                if (registerError == 0)
                    registerError = id;
                continue;
            }
            // info holds bare pointers, so these strings must be named variables that live until
            // R_SETPARAMINFO returns.
            const std::string cipher = platform::toCp1251(e.pointName + "_" + e.shortName);
            const std::string full = platform::toCp1251(e.longName);
            TDBParamInfoRec info{};
            info.ValueType = 1;
            info.StationName = empty.c_str();
            info.StationType = empty.c_str();
            info.PasspTypeName = passType.c_str();
            info.Cipher = cipher.c_str();
            info.FullName = full.c_str();
            info.GroupName = groupName.c_str();
            info.Unit = empty.c_str();
            info.UpMeasuringBorder = 100.0f;
            c.archive->R_SETPARAMINFO(alias.c_str(), &addr, &info);
            // The query asks at one second past the sample time, and the probe then accepts only a
            // record at the exact time. A sample already present counts as stored but isn't sent
            // again.
            if (checkExisting && c.archive->GETDBPARAMSONESAMPLEUTC) {
                SampleProbe probe{utc, false};
                c.archive->GETDBPARAMSONESAMPLEUTC(alias.c_str(), 1, &id, utc + 1.0 / 86400.0, 1, &probeCallback, &probe);
                if (probe.present) {
                    ++count;
                    continue;
                }
            }
            // Both vectors grow together: ids[i] names the parameter of samples[i], and the
            // archive receives them as parallel arrays.
            if (samples.size() == samples.capacity()) {
                samples.reserve(samples.size() + 100);
                ids.reserve(ids.size() + 100);
            }
            TArchiveSample s{};
            s.TimeStamp = platform::fileTimeFromDateTime(utc);
            s.TagQuality = e.slot->Quality;
            s.PasspQuality = e.slot->Quality == kGood ? 0 : 43;
            s.ValueType = 1;
            // Copies the four raw bytes of the value, which avoids reading them through a pointer
            // of another type.
            std::memcpy(&s.Value, e.slot->Value, 4);
            ids.push_back(id);
            samples.push_back(s);
        }
    } catch (const std::bad_alloc &) {
        // Nothing has been sent at this point, since the samples go out in one batch after the
        // loop.
        return -1;
    }
    // A refused registration sets the flag, but the samples of the other entries are still
    // written.
    if (registerError < 0) {
        if (c.log)
            c.log("Ошибка (" + std::to_string(registerError) + ") при сохранении в БД ТП");
        if (failed)
            *failed = true;
    }
    if (!samples.empty()) {
        const int32_t r = c.archive->R_ADDSAMPLESUTC(alias.c_str(), utc, int32_t(samples.size()), ids.data(), samples.data());
        if (r < 0) {
            if (c.log)
                c.log("Ошибка (" + std::to_string(r) + ") при сохранении в БД ТП");
            if (failed)
                *failed = true;
        } else {
            // A refused batch adds nothing, so the count then covers just the samples found in
            // place.
            count += int(samples.size());
        }
    }
    return count;
}

// Returns -1 without touching the archive when the values are invalid or no archive is named, and
// -666 after an exception. Single failed lists still give 0 and show only in the log.
int BuildPointParams(SaverContext &c, const USPD_REC &uspd, const TU_REC &point, const JLOGIC_VALUES &v, bool skip) {
    if (!v.Valid || uspd.DbTp.empty())
        return -1;
    try {
        createGroup(c, uspd);
        const uint32_t mask = point.Cfg ? point.Cfg->ValueMask : 0;
        int total = 0;
        bool failed = false;
        // Turns the -1 of a failed list into the flag, so that it isn't subtracted from the total.
        auto store = [&](std::vector<TASCUEParam> &list, double time, bool check, bool goodOnly) {
            const int n = SavePointSamples(c, list, time, uspd, check, goodOnly, &failed);
            if (n < 0)
                failed = true;
            else
                total += n;
        };
        std::vector<TASCUEParam> list;
        for (int code : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 50, 51, 52, 53, 54, 55, 70, 71, 72, 73, 74})
            list.push_back(entry(code, &v.Instant[instantSlotOf(code)], point, mask));
        list.push_back(entry(80, &v.ClockDiff, point, mask));
        // Values of the moment carry the read time, so no check for an existing sample is made.
        store(list, v.ReadTime, false, false);
        const double dayStart = std::floor(v.ReadTime), monthStart = firstOfMonth(v.ReadTime);
        for (int t = 0; t <= 4; ++t) {
            list.clear();
            for (int k : {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15})
                list.push_back(entry(100 * (t + 1) + k, &v.Energy[t][k], point, mask));
            store(list, v.ReadTime, false, false);
            if (skip)
                continue;
            // Repeated polls on one day yield the same time stamps here, hence the check for
            // existing samples and the demand for good quality. Each pair shares one mask bit; for
            // t = 1 and k0 = 18 the codes are 218 and 219.
            for (auto [k0, at] : {std::pair{16, dayStart}, {18, dayStart}, {20, monthStart}, {22, monthStart}}) {
                list.clear();
                for (int k = k0; k < k0 + 2; ++k)
                    list.push_back(entry(100 * (t + 1) + k, &v.Energy[t][k], point, mask));
                store(list, at, true, true);
            }
        }
        if (c.log) {
            char line[512];
            std::snprintf(line, sizeof line, "Сохранено показаний в БД для точки учёта '%s': %d", point.Name.c_str(), total);
            c.log(line);
            if (failed)
                c.log("--- ОШИБКА при сохранении показаний! ---");
        }
        return 0;
    } catch (const std::exception &e) {
        if (c.log)
            c.log(std::string("Ошибка при сохранении значений в БД:") + "\n" + e.what());
        return -666;
    }
}

int SaveHalfHours(SaverContext &c, const USPD_REC &uspd, const std::vector<JLOGIC_HALFHOUR *> &slices,
                  const PointList &points, uint32_t mask, bool *failed) {
    createGroup(c, uspd);
    // done marks a slice as handled or excluded; the loop below ends once all are done.
    struct Slice {
        JLOGIC_HALFHOUR *h;
        const TU_REC *point;
        bool done;
    };
    std::vector<Slice> work;
    for (JLOGIC_HALFHOUR *h : slices) {
        const TU_REC *owner = nullptr;
        for (const auto &p : points)
            if (p->Cfg.get() == h->Point)
                owner = p.get();
        // Slices without an owner or past the end of the requested period start as done and so are
        // never stored.
        const bool late = owner && h->Time > owner->Cfg->HhEnd;
        work.push_back({h, owner, owner == nullptr || late});
    }
    int total = 0;
    // Each pass takes the time of the first open slice and gathers all slices with that time. Two
    // points with slices at 10:00 and 10:30 need two passes of up to eight entries each.
    for (;;) {
        auto first = std::find_if(work.begin(), work.end(), [](const Slice &s) { return !s.done; });
        if (first == work.end())
            break;
        const double time = first->h->Time;
        std::vector<TASCUEParam> list;
        for (Slice &s : work) {
            if (s.done || s.h->Time != time)
                continue;
            // Set before the mask is looked at, so a pass that yields no entries still makes
            // progress and the loop ends.
            s.done = true;
            const JLOGIC_PARAM *cells[4] = {&s.h->APlus, &s.h->AMinus, &s.h->RPlus, &s.h->RMinus};
            for (int i = 0; i < 4; ++i)
                if (mask & (0x20u << i)) {
                    TASCUEParam e = entry(90 + i, cells[i], *s.point, mask);
                    e.enabled = 1;
                    list.push_back(e);
                }
        }
        if (list.empty())
            continue;
        const int n = SavePointSamples(c, list, time, uspd, false, false, failed);
        if (n < 0) {
            if (failed)
                *failed = true;
        } else {
            total += n;
        }
    }
    return total;
}

// ---- poll results document ----

int MapPointValueCodes(pugi::xml_node el, const JLOGIC_VALUES &v) {
    // The element stays unchanged in this case.
    if (!v.Valid)
        return -1;
    el.append_attribute("DateTime") = DateTimeText(v.ReadTime).c_str();
    // A value of other quality gets no attribute at all, so readers must treat a missing attribute
    // as "no good value".
    auto put = [&](const JLOGIC_PARAM &slot, const std::string &shortName) {
        if (slot.Quality == kGood)
            el.append_attribute(AttributeNameOf(shortName).c_str()) = number(SlotValue(slot)).c_str();
    };
    for (int n = 0; n < kJlogicInstantCells; ++n)
        put(v.Instant[n], InstantCellName(n));
    // Kinds 4 to 7 are left out because ShortNameOf has no name for them, and an attribute needs
    // one.
    for (int t = 0; t <= 4; ++t)
        for (int k : {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23})
            put(v.Energy[t][k], ShortNameOf(100 * (t + 1) + k));
    return 0;
}

int SavePollResultsXml(SaverContext &c, const pugi::xml_document &doc, int32_t uspdId) {
    // pugixml delivers the text in pieces; the writer joins them into one string for the
    // parameter.
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), size); }
    } text;
    // Neither indentation nor a declaration is written, so the encoding is fixed to UTF-8 here and
    // readers have to know it.
    doc.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    try {
        TDM::Work w = c.dm.IBTr();
        // Replaces the previous document. A record id that matches no row still ends with 0.
        w.exec("UPDATE USPDS SET LAST_GOOD_POLL_RESULTS = ? WHERE ID_DOC_RECORD = ?", {text.out, int64_t(uspdId)});
        w.commit();
        return 0;
    } catch (const std::exception &) {
        // The error text is dropped here; the caller learns of the failure from the code alone.
        return -666;
    }
}

} // namespace dutyascue
