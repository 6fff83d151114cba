// Controller history reads.
#include "Controller.h"

#include "CommonUnits/HxDateTime.h"

#include <QDate>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace jlogic {

// Counterpart of the realloc in grow(). The read functions hand its address to the caller, so that
// the arrays are released by the same C heap that allocated them.
void FreeHistory(void *p) {
    std::free(p);
}

namespace {

// Date-times here are doubles counted in days, so one second is the 86400th part of 1.
constexpr double kSecond = 1.0 / 86400.0;

// Thrown by recordTime and caught inside the read loops, which turn it into result -7. It must not
// leave those functions, as the history session is closed after the catch.
struct Impossible {};

TDateRec toStartRecord(double utc) {
    bool standard = false;
    const double local = HxDateTime::UTCToLocalTimeZL(utc, standard);
    // Rounding to whole milliseconds first keeps a double just below a full second from being cut
    // down to the second before it.
    const int64_t ms = int64_t(std::llround(local * 86400000.0));
    const int64_t days = ms / 86400000, rest = ms % 86400000;
    // Day 0 is 30 December 1899, so 1.5 becomes 31 December 1899, 12:00.
    QDate d = QDate(1899, 12, 30).addDays(days);
    TDateRec r{};
    r.Year = uint16_t(d.year());
    r.Month = uint16_t(d.month());
    r.Day = uint16_t(d.day());
    r.Hour = uint16_t(rest / 3600000);
    // Example: rest = 45296789 gives hour 12, then 754 % 60 = 34 minutes, 45296 % 60 = 56 seconds
    // and 789 milliseconds.
    r.Minute = uint16_t(rest / 60000 % 60);
    r.Second = uint16_t(rest / 1000 % 60);
    r.Msec = uint16_t(rest % 1000);
    r.Standard = standard ? 1 : 0;
    return r;
}

// UTC date-time of a record; Impossible when its fields are no date.
double recordTime(const THistRec &r) {
    QDate d(r.Year, r.Month, r.Day);
    if (!d.isValid() || r.Hour > 23 || r.Minute > 59 || r.Second > 59)
        throw Impossible{};
    // Example: 06:30:00 adds 23400 / 86400 = 0.2708 to the day number.
    const double local = double(QDate(1899, 12, 30).daysTo(d)) + (r.Hour * 3600 + r.Minute * 60 + r.Second) / 86400.0;
    return HxDateTime::LocalTimeToUTCzl(local, r.Standard != 0);
}

// Starts from a zeroed sample, so a kind other than FLOAT, BOOL or INT leaves the value bytes and
// the value type at 0. The value is raw: scaling is a separate step.
THistSample toSample(const THistRec &r, double t) {
    THistSample s{};
    s.Time = platform::toInt64(HxDateTime::UTCDateTimeToFileTime(t));
    const uint8_t kind = r.Value.type();
    if (kind == jlogiccfg::kFloat) {
        s.ValueType = vtAnalog;
        std::memcpy(s.Value, r.Value.Value, 4);
    } else if (kind == jlogiccfg::kBool) {
        s.ValueType = vtDiscrete;
        s.Value[0] = r.Value.Value[0];
    } else if (kind == jlogiccfg::kInt) {
        s.ValueType = vtAnalog;
        // Integers travel as floats, since an analog sample has four value bytes read as a float.
        // Above 2^24 neighbouring integers merge: 16777217 becomes 16777216.
        float f = float(r.Value.i());
        std::memcpy(s.Value, &f, 4);
    }
    s.Quality = r.Value.Quality;
    const bool known = kind == jlogiccfg::kFloat || kind == jlogiccfg::kBool || kind == jlogiccfg::kInt;
    // Good quality gives state 0 whatever the kind. Otherwise 43 marks a kind that was converted
    // above and 104 one that was not.
    s.State = r.Value.Quality == kGood ? 0 : known ? 43 : 104;
    return s;
}

} // namespace

void ScaleHistorySample(THistSample &s, const TPAAItem &it) {
    if (s.ValueType == vtAnalog) {
        float v;
        std::memcpy(&v, s.Value, 4);
        // The dead band is tested on the raw value, before scale and offset. With band -0.5..0.5,
        // DeadValue 0, Scale 2 and Offset 10, a raw 0.3 becomes 0 and then 10. A band whose low
        // limit is above its high limit matches nothing.
        if (it.DeadLow <= v && v <= it.DeadHigh)
            v = it.DeadValue;
        v = v * it.Scale + it.Offset;
        if (!std::isfinite(v))
            s.State = 108;
        std::memcpy(s.Value, &v, 4);
    } else if (s.ValueType == vtDiscrete && it.Invert) {
        // Any nonzero byte counts as true and turns into 0.
        s.Value[0] = s.Value[0] == 0 ? 1 : 0;
    }
}

namespace {

bool guidEmpty(const uint8_t *g) {
    for (int i = 0; i < 16; ++i)
        if (g[i])
            return false;
    return true;
}

// count is the whole new length, not the increase. At least one element is requested, because
// realloc with size 0 may free the block and return null. On failure the old block stays valid and
// still belongs to the caller.
template <class T> bool grow(T *&array, size_t count) {
    void *p = std::realloc(array, std::max<size_t>(1, count) * sizeof(T));
    if (!p)
        return false;
    array = static_cast<T *>(p);
    return true;
}

// The server module accepts passports of every station; elsewhere the filter applies once a
// station has been chosen.
bool otherStation(const TPasspState &p) {
    const int32_t f = module().stationFilter.load();
    return !module().serverModule && f != kNoStationChosen && f != p.Head.StationID;
}

// One passport's samples from..to (UTC date-times); the result as READHISTORYPASSPORT2 gives it.
int32_t readOne(TPasspState *p, double from, double to, THistSample *&out, int &count, bool ownSession) {
    Module &m = module();
    if (!p || p->Head.PasspType != 222)
        return -1;
    CfgPtr c = m.working[p->Head.GroupID];
    const int item = FindParam(*p, c.get());
    if (item < 0)
        return -3;
    const TPAAItem &it = c->Params[size_t(item)];
    if (guidEmpty(it.HistGuid))
        return -4;
    std::vector<THistRec> buffer(255);
    // With ownSession false the caller already holds the controller's session open. Once a session
    // is opened here, every exit from the loop must reach the closing call below it.
    if (ownSession && CtrlHistorySession(c, true) != 0)
        return -8;
    double cursor = from;
    TDateRec start = toStartRecord(cursor);
    int32_t rc = 0;
    try {
        for (;;) {
            int n = CtrlReadHistory(c, it.PasspID, it.HistGuid, it.HistSelector, start, 255, buffer.data());
            // A failed request is treated like an answer without records: the walk ends and the
            // samples gathered so far are returned.
            if (n < 0 || n > 255)
                n = 0;
            if (n == 0)
                break;
            // Room is made for the whole portion, although the range test below may drop some of
            // its records.
            if (!grow(out, size_t(count + n))) {
                rc = -5;
                break;
            }
            int taken = 0;
            bool pastEnd = false;
            for (int k = 0; k < n; ++k) {
                const double t = recordTime(buffer[size_t(k)]);
                // The tolerance of 1e-9 day is about 0.09 ms. It absorbs rounding in the date
                // conversions, so records exactly on either limit are kept.
                if (t < from - 1e-9)
                    continue;
                if (t > to + 1e-9) {
                    // The rest of the portion is still looked at, so a record within the range
                    // that follows a later one is not lost.
                    pastEnd = true;
                    continue;
                }
                THistSample s = toSample(buffer[size_t(k)], t);
                // Only samples of good quality are scaled; the others keep their raw value and
                // their state.
                if (s.State == 0)
                    ScaleHistorySample(s, it);
                out[count + taken++] = s;
                if (t > cursor)
                    cursor = t;
            }
            count += taken;
            // A portion from which nothing was taken cannot move the cursor, so reading on would
            // bring no progress.
            if (taken == 0 || pastEnd)
                break;
            // The next portion starts one second after the cursor, carried into the minute.
            start = toStartRecord(cursor + kSecond);
        }
    } catch (const Impossible &) {
        rc = -7;
    }
    if (ownSession)
        CtrlHistorySession(c, false);
    // On an error the partial array is dropped and the caller's pointer reset, leaving the caller
    // nothing to release.
    if (rc < 0) {
        std::free(out);
        out = nullptr;
        count = 0;
    }
    return rc < 0 ? rc : count;
}

// Passports of several controllers: each controller's passports are read together inside one
// session of that controller, through the one-passport read (scaled). A foreign passport, a
// session that does not open or a passport without samples ends the walk; what was gathered stays.
int32_t readSeveralControllers(int32_t count, TPasspState **ps, double from, double to, THistItem **out,
                               int32_t *itemCount) {
    Module &m = module();
    std::vector<bool> processed(size_t(count), false);
    int current = -1;
    THistItem *items = nullptr;
    int n = 0;
    // Resetting current makes a second call harmless, so it can be used both when changing
    // controllers and at the end.
    auto closeCurrent = [&] {
        if (current >= 0)
            CtrlHistorySession(m.working[size_t(current)], false);
        current = -1;
    };
    bool ended = false;
    for (int first = 0; first < count && !ended; ++first) {
        if (processed[size_t(first)])
            continue;
        TPasspState *p = ps[first];
        processed[size_t(first)] = true;
        if (!p || otherStation(*p) || p->Head.PasspType != 222)
            break;
        if (p->Head.GroupID != current) {
            closeCurrent();
            if (CtrlHistorySession(m.working[p->Head.GroupID], true) != 0)
                break;
            current = p->Head.GroupID;
        }
        // Collects the remaining passports of this controller while its session is open. For
        // controllers 1, 2, 1 the passports are read in the order 0, 2, 1, with one session for
        // each controller.
        for (int i = first; i < count; ++i) {
            if (i != first && (processed[size_t(i)] || !ps[i] || ps[i]->Head.GroupID != current))
                continue;
            processed[size_t(i)] = true;
            THistSample *s = nullptr;
            int k = 0;
            const int32_t rc = readOne(ps[i], from, to, s, k, false);
            // Zero samples end the walk just like an error. The array can be allocated even then,
            // when all records lay outside the range, hence the free.
            if (rc < 1) {
                std::free(s);
                ended = true;
                break;
            }
            if (!grow(items, size_t(n + k))) {
                std::free(s);
                std::free(items);
                closeCurrent();
                return -3;
            }
            for (int j = 0; j < k; ++j)
                items[n + j] = THistItem{s[j], i};
            n += k;
            std::free(s);
        }
    }
    closeCurrent();
    *out = items;
    *itemCount = n;
    return n;
}

} // namespace

// The output pointer and the release function are set before any check, so they are defined on
// every error return. A result of 0 can still come with an allocated array, so the caller releases
// by pointer and not by count.
int32_t ReadHistoryPassport2(TPasspState *p, int64_t from, int64_t to, THistSample **out, TFreeHistory *freeFn) {
    if (out)
        *out = nullptr;
    if (freeFn)
        *freeFn = &FreeHistory;
    if (!p || p->Head.PasspType != 222 || from > to || !out)
        return -1;
    if (!module().started)
        return -2;
    THistSample *array = nullptr;
    int count = 0;
    const double f = HxDateTime::FileTimeToUTCDateTime(platform::toFileTime(from));
    const double t = HxDateTime::FileTimeToUTCDateTime(platform::toFileTime(to));
    int32_t rc = readOne(p, f, t, array, count, true);
    if (rc < 0)
        return rc;
    *out = array;
    return count;
}

int32_t MultiReadHistory(int32_t count, TPasspState **ps, int64_t from, int64_t to, THistItem **out,
                         TFreeHistory *freeFn, int32_t *itemCount, bool getHistory) {
    if (out)
        *out = nullptr;
    if (freeFn)
        *freeFn = &FreeHistory;
    if (itemCount)
        *itemCount = 0;
    if (!ps || from > to || !out || !itemCount)
        return -1;
    Module &m = module();
    if (!m.started)
        return -2;
    if (count <= 0)
        return 0;
    if (!ps[0])
        return 0;
    double fromUTC = HxDateTime::FileTimeToUTCDateTime(platform::toFileTime(from));
    double toUTC = HxDateTime::FileTimeToUTCDateTime(platform::toFileTime(to));
    const uint8_t controller = ps[0]->Head.GroupID;
    // In passport order: a passport of another controller hands the whole call to the read over
    // several controllers (GETHISTORY refuses it); a foreign passport before it gives nothing.
    for (int i = 0; i < count; ++i) {
        if (ps[i] && ps[i]->Head.GroupID != controller) {
            if (getHistory)
                return -8;
            return readSeveralControllers(count, ps, fromUTC, toUTC, out, itemCount);
        }
        if (!ps[i] || otherStation(*ps[i]) || ps[i]->Head.PasspType != 222)
            return 0;
    }
    THistItem *items = nullptr;
    int n = 0;
    CfgPtr c = m.working[controller];
    // Progress of one passport: its place in the parameter list, the time of the latest record
    // kept, and whether its reading has ended.
    struct HP {
        int item;
        double cursor;
        bool done;
    };
    std::vector<HP> hp(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int item = FindParam(*ps[i], c.get());
        // The cursor begins one second early because requests start at cursor + 1 s, which makes
        // the first one start exactly at fromUTC. Passports without a parameter or a history GUID
        // are done from the outset.
        hp[size_t(i)] = {item, fromUTC - kSecond, item < 0 || guidEmpty(c->Params[size_t(item)].HistGuid)};
    }
    std::vector<THistRec> buffer(255);
    bool sessionOk = true;
    // With getHistory set no session is opened or closed here; GetHistoryBegin and GetHistoryEnd
    // do that around the calls.
    if (!getHistory)
        sessionOk = CtrlHistorySession(c, true) == 0;
    int32_t rc = 0;
    try {
        bool allDone = !sessionOk;
        while (!allDone) {
            allDone = true;
            // Each round asks for one portion per passport, so all of them advance through the
            // range side by side. Equal limits end the reading at once, also when the caller
            // passes them that way.
            for (int i = 0; i < count; ++i) {
                if (fromUTC == toUTC)
                    break;
                HP &h = hp[size_t(i)];
                if (h.done || h.cursor >= toUTC) {
                    h.done = true;
                    continue;
                }
                allDone = false;
                const TPAAItem &it = c->Params[size_t(h.item)];
                int k = CtrlReadHistory(c, it.PasspID, it.HistGuid, it.HistSelector, toStartRecord(h.cursor + kSecond),
                                        255, buffer.data());
                if (k < 0 || k > 255)
                    k = 0;
                bool allEmpty = k > 0;
                // A portion made up entirely of records with quality and kind 255 counts as no
                // data.
                for (int j = 0; j < k && allEmpty; ++j)
                    allEmpty = buffer[size_t(j)].Value.Quality == 255 && buffer[size_t(j)].Value.Kind == 255;
                if (allEmpty)
                    k = 0;
                if (k == 0) {
                    h.done = true;
                    // The passport that ends first shortens the range for the others. If its last
                    // record is at 10:00 and the range ran to 12:00, the others stop at 10:00 too;
                    // items already stored beyond that are kept.
                    if (h.cursor < toUTC)
                        toUTC = h.cursor;
                    continue;
                }
                if (!grow(items, size_t(n + k))) {
                    rc = -3;
                    break;
                }
                bool pastEnd = false;
                bool advanced = false;
                for (int j = 0; j < k; ++j) {
                    const double t = recordTime(buffer[size_t(j)]);
                    if (t < fromUTC - 1e-9)
                        continue;
                    if (t > toUTC + 1e-9) {
                        pastEnd = true;
                        continue;
                    }
                    // Samples are stored unscaled here, unlike in readOne.
                    items[n++] = THistItem{toSample(buffer[size_t(j)], t), i};
                    if (t > h.cursor) {
                        h.cursor = t;
                        advanced = true;
                    }
                }
                // Without a later record the next request would have the same start time and bring
                // the same portion again.
                if (pastEnd || !advanced) {
                    h.done = true;
                    if (h.cursor < toUTC)
                        toUTC = h.cursor;
                }
            }
            if (rc < 0 || fromUTC == toUTC)
                break;
        }
    } catch (const Impossible &) {
        rc = -7;
    }
    if (!getHistory)
        CtrlHistorySession(c, false);
    if (rc < 0) {
        std::free(items);
        return rc;
    }
    *out = items;
    *itemCount = n;
    return n;
}

int32_t GetHistoryBegin(int32_t number) {
    if (!module().started)
        return -2;
    // The calling thread is held for a full second before the session is requested.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // The cast keeps the index within the 256 slots, so 256 addresses slot 0.
    return CtrlHistorySession(module().working[uint8_t(number)], true);
}

int32_t GetHistoryEnd(int32_t number) {
    if (!module().started)
        return -2;
    return CtrlHistorySession(module().working[uint8_t(number)], false);
}

} // namespace jlogic
