#include "MeterModule.h"

#include <cstdlib>
#include <cstring>

#include "MeterLink.h"
#include "RtDateTime.h"
#include "Runtime.h"

namespace rt {

int meterSetCfgModules(SerialTask *t, const uint8_t *cfg, const uint8_t *end, uint8_t tariffBits) {
    MeterModule *mods = meterModules(*t);
    for (int i = 0; i < t->moduleCount; ++i) {
        if (end - cfg < ptrdiff_t(kMeterCfgSize) * (i + 1)) {
            msgLine("Task %d: module %d config error (record past the end)! Break....", t->taskIndex, i + 1);
            return -1;
        }
        const uint8_t *c = cfg + kMeterCfgSize * i;
        MeterModule &m = mods[i];
        std::memset(&m, 0, sizeof m);
        m.first = getLe16(c);
        m.count = getLe16(c + 2);
        m.address = c[4];
        std::memcpy(m.password, c + 5, 6);
        m.voltageRatio = getLe16(c + 11);
        m.currentRatio = getLe16(c + 13);
        m.constant = getLe16(c + 15);
        m.tariffMask = uint8_t(c[17] & ((1u << tariffBits) - 1));
        m.kindMask = getLe32(c + 18);
    }
    return 0;
}

int meterBuildLayout(SerialTask &, MeterModule &m, uint8_t tariffBits) {
    const uint16_t n = m.count >= 3 ? uint16_t(m.count - 3) : 0;
    m.desc = n ? static_cast<MeterDesc *>(RMemGet(sizeof(MeterDesc) * n)) : nullptr;
    if (n && !m.desc)
        return -1;
    uint16_t idx = 0, pos = 3;
    auto put = [&](uint8_t kind, uint8_t s1, uint8_t s2) {
        if (idx < n)
            m.desc[idx++] = MeterDesc{pos, kind, s1, s2};
        ++pos;
    };
    m.kindCount = 0;
    m.energyPerGroup = 0;
    for (uint8_t kind = 0; kind <= 24; ++kind) {
        if (!(m.kindMask & (1u << kind)))
            continue;
        m.kinds[m.kindCount] = kind;
        m.kindStart[m.kindCount] = pos;
        ++m.kindCount;
        switch (kind) {
        case 0:
            for (uint8_t k = 0; k < 12; ++k)
                put(0, uint8_t(k / 4), uint8_t(k % 4));
            break;
        case 1:
        case 2:
            for (uint8_t s = 1; s <= 3; ++s)
                put(kind, 0, s);
            break;
        case 3:
            for (uint8_t s = 0; s <= 3; ++s)
                put(3, 0, s);
            break;
        case 9:
            for (uint8_t s = 0; s < 7; ++s)
                put(9, s, 0);
            break;
        case 10:
            put(10, 0, 0);
            put(10, 1, 0);
            break;
        default:
            if (kind >= 11) {
                put(kind, 0, 0);
                put(kind, 1, 0);
                m.energyPerGroup = uint8_t(m.energyPerGroup + 2);
            } else {
                put(kind, 0, 0); // 4 to 8
            }
        }
    }
    uint8_t tariffs[8];
    const int nt = meterTariffs(m, tariffBits, tariffs);
    for (int i = 0; i < nt; ++i)
        for (uint8_t kind = 11; kind <= 24; ++kind)
            if (m.kindMask & (1u << kind)) {
                put(kind, 0, tariffs[i]);
                put(kind, 1, tariffs[i]);
            }
    m.descCount = idx;
    return 0;
}

int meterTariffs(const MeterModule &m, uint8_t tariffBits, uint8_t *out) {
    int n = 0;
    for (uint8_t t = 1; t <= tariffBits; ++t)
        if (m.tariffMask & (1u << (t - 1)))
            out[n++] = t;
    return n;
}

int meterFindParam(const MeterModule &m, uint8_t kind, uint8_t sub1, uint8_t sub2) {
    for (uint16_t i = 0; i < m.descCount; ++i)
        if (m.desc[i].kind == kind && m.desc[i].sub1 == sub1 && m.desc[i].sub2 == sub2)
            return m.desc[i].param;
    return -1;
}

TCtrlValue *meterParam(SerialTask &t, const MeterModule &m, int index) {
    return index < 0 ? nullptr : moduleParam(t, m.first, m.count, uint32_t(index));
}

bool meterDisabled(SerialTask &t, const MeterModule &m) {
    const TCtrlValue *e = meterParam(t, m, 2);
    return e && e->quality == kQualityGood && elemInt(*e) != 0;
}

MeterModule *meterOfParam(SerialTask &t, uint16_t index) {
    MeterModule *mods = meterModules(t);
    for (int i = 0; i < t.moduleCount; ++i)
        if (mods[i].first < index && index < uint32_t(mods[i].first) + mods[i].count)
            return &mods[i];
    return nullptr;
}

void meterLockKind(SerialTask &t, const MeterModule &m, uint8_t kind, bool locked) {
    for (uint16_t i = 0; i < m.descCount; ++i)
        if (m.desc[i].kind == kind)
            if (TCtrlValue *e = meterParam(t, m, m.desc[i].param)) {
                if (locked)
                    e->typeFlags |= kFlagLocked;
                else
                    e->typeFlags &= uint8_t(~kFlagLocked);
            }
}

bool meterClockCorrectionDue(MeterModule &m, const RtDateTime &now, int32_t difference, int32_t maxDifference) {
    if (m.previousMeterTime.month && m.correctedToday && m.previousMeterTime.hour > m.meterTime.hour)
        m.correctedToday = 0; // a new day
    m.previousMeterTime = m.meterTime;
    if (!(m.kindMask & 0x80000000u) || m.correctedToday)
        return false;
    const int minute = m.meterTime.minute;
    if (minute <= 5 || minute >= 55 || (minute >= 25 && minute <= 35))
        return false;
    const int32_t a = std::abs(difference);
    if (a < 15 || a > maxDifference)
        return false;
    return now.second <= 15 || now.second >= 45;
}

void msgDateTime(const RtDateTime &r) {
    msgPiece("%02d.%02d.%d %02d:%02d:%02d (%d)", r.day, r.month, r.year, r.hour, r.minute, r.second, r.winter);
}

void histRecord(THistRecord &h, const TCtrlValue &v, const RtDateTime &stamp) {
    h = THistRecord{};
    h.value = v;
    h.year = stamp.year;
    h.month = uint8_t(stamp.month);
    h.day = uint8_t(stamp.day);
    h.hour = uint8_t(stamp.hour);
    h.minute = uint8_t(stamp.minute);
    h.second = 0;
    h.msec = 0;
    h.winter = uint8_t(stamp.winter);
}

TCtrlValue noValue() {
    return TCtrlValue{kQualityNoValue, uint8_t(FLOAT << 5), {}};
}

TCtrlValue floatValue(float f) {
    TCtrlValue v{0, uint8_t(FLOAT << 5), {}};
    ParSetFloat(&v, f);
    return v;
}

void cachePut(MeterModule &m, const RtDateTime &slice, const TCtrlValue *channels) {
    if (!m.cache || m.cacheCount >= m.cacheCapacity)
        return;
    ProfileCacheRec &c = m.cache[m.cacheCount++];
    c.when = slice;
    for (int k = 0; k < 4; ++k)
        c.channel[k] = channels[k];
}

int daysBetween(const RtDateTime &a, const RtDateTime &b) {
    RtDateTime x = a, y = b;
    x.hour = x.minute = x.second = 0;
    y.hour = y.minute = y.second = 0;
    return int((int64_t(dtSeconds(y)) - int64_t(dtSeconds(x))) / 86400);
}

} // namespace rt
