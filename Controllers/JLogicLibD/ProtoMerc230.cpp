// Mercury 230 electricity meters (protocol type 120, "MERC230"): the SET-4TM layout with the
// Mercury requests, value formats and scaling, directly or through the tunnel.
#include <cstring>

#include "MeterLink.h"
#include "MeterModule.h"
#include "RtDateTime.h"
#include "Runtime.h"
#include "SerialPorts.h"

namespace rt {
namespace {

constexpr uint32_t kAny = 0;

uint32_t moduleSize() {
    return sizeof(MeterModule);
}

// A 32-bit value with its 16-bit halves exchanged: b2 + b3 x 256 + b0 x 65536 + b1 x 16777216.
uint32_t swapped32(const uint8_t *p) {
    return uint32_t(p[2]) | (uint32_t(p[3]) << 8) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 24);
}

RtDateTime yearBack(RtDateTime r) {
    r.year = uint16_t(r.year - 1);
    return r;
}

uint16_t constantOf(uint8_t code) {
    static const uint16_t constants[6] = {5000, 25000, 1250, 500, 1000, 250};
    return code < 6 ? constants[code] : 0;
}

bool knownConstant(uint16_t c) {
    for (uint8_t k = 0; k < 6; ++k)
        if (constantOf(k) == c)
            return true;
    return false;
}

// One request (bytes after the address); expected 0 takes any length. 0 done; a status answer's
// status; -1 other address or length; 6 CRC error; the exchange's code when both attempts fail.
int request(SerialTask &t, const MeterModule &m, std::initializer_list<uint8_t> head, const uint8_t *data, uint32_t n,
            uint32_t expected) {
    uint8_t *tx = t.txBuffer;
    uint32_t len = 0;
    tx[len++] = m.address;
    for (uint8_t b : head)
        tx[len++] = b;
    if (n)
        std::memcpy(tx + len, data, n);
    len += n;
    const uint16_t crc = meterCrc16(tx, len);
    tx[len++] = uint8_t(crc);
    tx[len++] = uint8_t(crc >> 8);
    uint32_t got = 0;
    int rc = -1;
    bool good = false;
    for (int a = 0; a < 2 && !good; ++a) {
        if (tunnelMode())
            rc = tunnelExchange(t.port, tx, len, t.rxBuffer, t.rxCapacity, &got);
        else
            rc = linkExchange(t.port, tx, len, t.rxBuffer, t.rxCapacity, &got, t.answerTimeout);
        good = rc == 0 && got > 3;
        if (!good) {
            portPurge(t.port);
            if (a == 0)
                sleepMs(1000);
        }
    }
    if (!good) {
        ++t.errorCount;
        return rc != 0 ? rc : -1;
    }
    const uint8_t *a = t.rxBuffer;
    int r;
    if (a[0] != tx[0])
        r = -1;
    else if (meterCrc16(a, got) != 0)
        r = 6;
    else if (got == 4)
        r = a[1] & 0x0F;
    else if (expected != kAny && got != expected)
        r = -1;
    else
        r = 0;
    if (r != 0)
        ++t.errorCount;
    return r;
}

int simple(SerialTask &t, const MeterModule &m, std::initializer_list<uint8_t> head, uint32_t expected) {
    return request(t, m, head, nullptr, 0, expected);
}

bool openChannel(SerialTask &t, const MeterModule &m) {
    return request(t, m, {0x01, 0x01}, m.password, 6, 4) == 0;
}
void closeChannel(SerialTask &t, const MeterModule &m) {
    simple(t, m, {0x02}, kAny);
}

// The exchange start of this protocol: the tunnel set-up pair in tunnel mode.
void start(SerialTask &t) {
    portPurge(t.port);
    if (PortSlot *s = portSlot(t.port)) {
        s->requestCapacity = t.txCapacity;
        s->answerCapacity = t.rxCapacity;
    }
    if (tunnelMode())
        tunnelSetUp(t.port);
}

int setCfgModules(SerialTask *t, const uint8_t *cfg, const uint8_t *end) {
    return meterSetCfgModules(t, cfg, end, 4);
}

int initSerialTask(SerialTask *t) {
    t->framePause = framePauseByRate(t->baud);
    t->answerTimeout = 3000;
    MeterModule *mods = meterModules(*t);
    RtDateTime now{};
    meterNow(now);
    for (int i = 0; i < t->moduleCount; ++i) {
        MeterModule &m = mods[i];
        if (meterBuildLayout(*t, m, 4) != 0)
            return -1;
        m.transformer = uint32_t(m.voltageRatio) * m.currentRatio;
        m.lastEnergy = yearBack(now);
        m.channelOpen = 1;
    }
    uint8_t *block = static_cast<uint8_t *>(RMemGet(192));
    if (!block)
        return -1;
    t->txBuffer = block;
    t->txCapacity = 64;
    t->rxBuffer = block + 64;
    t->rxCapacity = 128;
    return 0;
}

bool readMeterParameters(SerialTask &t, MeterModule &m) {
    if (simple(t, m, {0x08, 0x12}, 9) != 0)
        return false;
    const uint8_t code = t.rxBuffer[2] & 0x0F;
    m.constant = constantOf(code);
    if (!m.constant) {
        msgLine("MERC230: meter %d reports an unknown constant code %d", m.address, code);
        return false;
    }
    return true;
}

bool readClock(SerialTask &t, MeterModule &m) {
    if (simple(t, m, {0x04, 0x00}, 11) != 0) {
        m.meterTime = RtDateTime{};
        return false;
    }
    const uint8_t *a = t.rxBuffer;
    RtDateTime c{};
    c.second = bcdToNum(a[1]);
    c.minute = bcdToNum(a[2]);
    c.hour = bcdToNum(a[3]);
    c.day = bcdToNum(a[5]);
    c.month = bcdToNum(a[6]);
    c.year = uint16_t(bcdToNum(a[7]) + 2000);
    c.winter = a[8] ? 1 : 0;
    m.meterTime = c;
    return true;
}

void setFloat(SerialTask &t, const MeterModule &m, int index, double v) {
    if (TCtrlValue *e = meterParam(t, m, index))
        ParSetFloat(e, float(v));
}

void readInstant(SerialTask &t, MeterModule &m, uint8_t kind, uint16_t start) {
    static const uint8_t runs[5] = {12, 3, 3, 4, 1};
    const uint8_t *a = t.rxBuffer;
    for (uint8_t j = 0; j < runs[kind]; ++j) {
        const int di = start + j - 3;
        if (di < 0 || di >= m.descCount)
            break;
        const MeterDesc &d = m.desc[di];
        const uint8_t sel =
            uint8_t((kind << 4) | (kind == 0 ? (d.sub1 & 3) << 2 : 0) | ((j + (kind == 1 || kind == 2 ? 1 : 0)) % 4));
        const int rc = request(t, m, {0x08, 0x11}, &sel, 1, 6);
        sleepMs(20);
        if (rc != 0)
            break;
        double v = double((uint32_t(a[1] & 0x3F) << 16) | (uint32_t(a[3]) << 8) | a[2]);
        switch (kind) {
        case 0:
            v = v / 100.0 * m.transformer;
            if ((d.sub1 == 0 && (a[1] & 0x80)) || (d.sub1 == 1 && (a[1] & 0x40)))
                v = -v;
            break;
        case 1:
            v = v / 100.0 * m.voltageRatio;
            break;
        case 2:
            v = v / 1000.0 * m.currentRatio;
            break;
        case 3:
            v /= 1000.0;
            break;
        default:
            v /= 100.0;
            break;
        }
        setFloat(t, m, start + j, v);
    }
}

uint8_t arrayCode(uint8_t kind, const RtDateTime &now) {
    switch (kind) {
    case 11:
    case 12:
        return 0x00;
    case 13:
    case 14:
        return 0x40;
    case 15:
    case 16:
        return uint8_t(0x30 + now.month);
    default:
        return 0x10;
    }
}

void readEnergy(SerialTask &t, MeterModule &m, uint8_t kind, const RtDateTime &now, bool &stored) {
    if (dtDifference(now, m.lastEnergy) <= 600) {
        meterLockKind(t, m, kind, true);
        return;
    }
    const bool memory2 = kind >= 19;
    if (memory2 && (now.day != m.meterTime.day || !m.constant))
        return;
    uint8_t groups[5] = {0};
    const int ng = 1 + meterTariffs(m, 4, groups + 1);
    const uint8_t *a = t.rxBuffer;
    for (int g = 0; g < ng; ++g) {
        int rc;
        if (memory2) {
            const uint32_t base = kind <= 20 ? 1702 : kind <= 22 ? uint32_t(now.month) * 85 + 597 : 512;
            const uint16_t address = uint16_t(base + 17u * groups[g]);
            const uint8_t data[3] = {uint8_t(address >> 8), uint8_t(address), 16};
            rc = request(t, m, {0x06, 0x02}, data, 3, 19);
        } else {
            const uint8_t data[2] = {arrayCode(kind, now), groups[g]};
            rc = request(t, m, {0x05}, data, 2, 19);
        }
        if (rc != 0) {
            m.lastEnergy = yearBack(now);
            return;
        }
        const bool odd = kind & 1;
        for (uint8_t sub1 = 0; sub1 < 2; ++sub1) {
            TCtrlValue *e = meterParam(t, m, meterFindParam(m, kind, sub1, groups[g]));
            const uint32_t raw = swapped32(a + (odd ? (sub1 ? 9 : 1) : (sub1 ? 13 : 5)));
            if (!e || raw == 0xFFFFFFFFu)
                continue;
            e->typeFlags &= uint8_t(~kFlagLocked);
            ParSetFloat(e, float(memory2 ? double(raw) / (2.0 * m.constant) : double(raw) * 0.001));
            stored = true;
        }
    }
}

// The power of the last profile record, for the profile kinds.
void readLastProfile(SerialTask &t, MeterModule &m) {
    const uint8_t *a = t.rxBuffer;
    if (simple(t, m, {0x08, 0x13}, kAny) != 0 || a[9] == 0 || !m.constant)
        return;
    const uint8_t where[3] = {a[1], a[2], 15};
    if (request(t, m, {0x06, 0x03}, where, 3, kAny) != 0 || a[7] == 0)
        return;
    for (int i = 0; i < m.kindCount; ++i) {
        const uint8_t kind = m.kinds[i];
        if (kind < 5 || kind > 8)
            continue;
        TCtrlValue *e = meterParam(t, m, m.kindStart[i]);
        if (!e)
            continue;
        const uint16_t w = getLe16(a + 8 + 2 * (kind - 5));
        if (w == 0xFFFF) {
            if (!isLocked(*e))
                e->quality = kQualityGood;
        } else {
            ParSetFloat(e, float(double(w) * 60.0 / (2.0 * m.constant * a[7])));
        }
    }
}

void readKinds(SerialTask &t, MeterModule &m, const RtDateTime &now, bool &stored) {
    const uint8_t *a = t.rxBuffer;
    bool profileDone = false;
    for (int i = 0; i < m.kindCount; ++i) {
        const uint8_t kind = m.kinds[i];
        const uint16_t startAt = m.kindStart[i];
        if (kind <= 4) {
            readInstant(t, m, kind, startAt);
        } else if (kind <= 8) {
            if (!profileDone)
                readLastProfile(t, m);
            profileDone = true;
        } else if (kind == 9) {
            const RtDateTime &c = m.meterTime;
            const uint16_t f[7] = {c.second, c.minute, c.hour, c.day, c.month, c.year, c.winter};
            for (int k = 0; k < 7; ++k)
                setFloat(t, m, startAt + k, f[k]);
        } else if (kind == 10) {
            if (simple(t, m, {0x08, 0x02}, kAny) == 0) {
                setFloat(t, m, startAt, getBe16(a + 1));
                setFloat(t, m, startAt + 1, getBe16(a + 3));
            }
        } else {
            readEnergy(t, m, kind, now, stored);
        }
    }
}

void setLink(SerialTask &t, const MeterModule &m, bool ok) {
    if (TCtrlValue *e = meterParam(t, m, 1)) {
        if (isLocked(*e))
            return;
        e->quality = kQualityGood;
        elemSetRaw(*e, ok ? 1 : 0);
        e->typeFlags &= uint8_t(~kFlagNoValue);
    }
}

void pollModule(SerialTask &t, MeterModule &m) {
    RtDateTime now{};
    meterNow(now);
    bool ok = openChannel(t, m);
    if (ok) {
        const TCtrlValue *link = meterParam(t, m, 1);
        const bool lastGood = link && link->quality == kQualityGood && elemInt(*link) != 0;
        if (!lastGood)
            ok = readMeterParameters(t, m);
    }
    bool stored = false;
    if (ok) {
        m.channelOpen = 1;
        setLink(t, m, true);
        ok = readClock(t, m);
    }
    if (ok) {
        const int32_t diff = dtDifference(now, m.meterTime);
        setFloat(t, m, 0, diff);
        if (meterClockCorrectionDue(m, now, diff, 240)) {
            const uint8_t data[3] = {numToBcd(uint8_t(now.second)), numToBcd(uint8_t(now.minute)),
                                     numToBcd(uint8_t(now.hour))};
            const int rc = request(t, m, {0x03, 0x0D}, data, 3, kAny);
            if (rc == 0 || rc == 4)
                m.correctedToday = 1;
            else
                ok = false;
        }
    }
    if (ok)
        readKinds(t, m, now, stored);
    if (!ok) {
        setLink(t, m, false);
        m.lastEnergy = yearBack(now);
        m.channelOpen = 0;
    }
    closeChannel(t, m);
    if (stored && ok)
        m.lastEnergy = now;
    t.currentModule = 0;
    sleepMs(20);
}

int exchange(SerialTask *t) {
    MeterModule *mods = meterModules(*t);
    for (int i = 0; i < t->moduleCount; ++i) {
        MeterModule &m = mods[i];
        for (int k = 0; k < m.count; ++k) {
            TCtrlValue *e = meterParam(*t, m, k);
            if (!e || k == 2)
                continue;
            if (k == 1) {
                setType(*e, BOOL);
                continue;
            }
            setType(*e, FLOAT);
            e->quality = kQualityNoValue;
        }
        if (m.cache)
            std::memset(m.cache, 0, sizeof(ProfileCacheRec) * m.cacheCapacity);
        m.cacheCount = 0;
    }
    start(*t);
    for (int i = 0; i < t->moduleCount; ++i) {
        if (meterDisabled(*t, mods[i]))
            continue;
        t->currentModule = uint32_t(i + 1);
        pollModule(*t, mods[i]);
    }
    t->currentModule = 0;
    return 0;
}

// History.

bool fromCache(MeterModule &m, int channel, const RtDateTime &from, HistOut &out) {
    if (m.cacheCount == 0)
        return false;
    if (dtCompare(m.cache[0].when, from) == 0) {
        for (uint16_t i = 0; i < m.cacheCount && !out.full(); ++i)
            out.add(m.cache[i].channel[channel], m.cache[i].when);
        return true;
    }
    m.cacheCount = 0;
    return false;
}

int32_t stdMinutes(const RtDateTime &r) {
    return int32_t(dtStdSeconds(r) / 60);
}

int readProfile(SerialTask &t, MeterModule &m, int channel, RtDateTime from, RtDateTime to, HistOut &out) {
    const uint8_t *a = t.rxBuffer;
    if (simple(t, m, {0x08, 0x13}, 12) != 0)
        return -1;
    const uint16_t lastAddress = getBe16(a + 1);
    const uint8_t status = a[3];
    RtDateTime last{};
    last.hour = bcdToNum(a[4]);
    last.minute = bcdToNum(a[5]);
    last.day = bcdToNum(a[6]);
    last.month = bcdToNum(a[7]);
    last.year = uint16_t(bcdToNum(a[8]) + 2000);
    last.winter = (status & 0x08) ? 1 : 0;
    const uint16_t s = a[9];
    if (s != 30)
        return -1;
    const RtDateTime step{0, 0, 0, 0, s, 0, 0, 0};
    if (dtCompare(to, last) == 1)
        to = last;
    if (from.second != 0) {
        from.second = 0;
        dtAddInterval(from, step);
    }
    from.msec = 0;
    from.minute = uint16_t(from.minute - from.minute % s);
    if (dtCompare(from, to) == 1)
        return 0;

    if (simple(t, m, {0x08, 0x03}, 6) != 0)
        return -1;
    m.version = uint16_t(a[1] * 100 + a[2] * 10 + a[3]);
    if (m.version > 709 && status > 15)
        return -1;
    const int32_t lastNumber = m.version < 710 ? lastAddress / 16 : int32_t(lastAddress) * 16;
    int32_t number = lastNumber - (stdMinutes(last) - stdMinutes(from)) / s;
    const TCtrlValue none = noValue();
    const TCtrlValue nones[4] = {none, none, none, none};
    if (status & 0x01) {
        if (number < 0) {
            while (number < 0)
                number += 4096;
            if (number <= lastNumber)
                number = lastNumber + 2;
        }
    } else {
        while (number <= 0 && !out.full() && dtCompare(from, to) != 1) {
            out.add(none, from);
            cachePut(m, from, nones);
            dtAddInterval(from, step);
            ++number;
        }
    }
    while (!out.full() && dtCompare(from, to) != 1) {
        const uint16_t address = uint16_t(number * 16);
        const uint8_t where[3] = {uint8_t(address >> 8), uint8_t(address), 15};
        int rc = request(t, m, {0x06, 0x03}, where, 3, 18);
        for (int retry = 0; rc == 5 && retry < 3; ++retry) {
            if (!openChannel(t, m))
                return -1;
            rc = request(t, m, {0x06, 0x03}, where, 3, 18);
        }
        if (rc != 0)
            return -1;
        TCtrlValue channels[4] = {none, none, none, none};
        if (a[7] != 0) {
            RtDateTime when{};
            when.hour = bcdToNum(a[2]);
            when.minute = bcdToNum(a[3]);
            when.day = bcdToNum(a[4]);
            when.month = bcdToNum(a[5]);
            when.year = uint16_t(bcdToNum(a[6]) + 2000);
            when.winter = (a[1] & 0x08) ? 1 : 0;
            if (dtCompare(when, from) == 0 && m.constant)
                for (int c = 0; c < 4; ++c) {
                    const uint16_t w = getLe16(a + 8 + 2 * c);
                    if (w != 0xFFFF)
                        channels[c] = floatValue(float(double(w) * 60.0 / (2.0 * m.constant * a[7])));
                }
        }
        out.add(channels[channel], from);
        cachePut(m, from, channels);
        dtAddInterval(from, step);
        ++number;
    }
    return 0;
}

int readEnergyHistory(SerialTask &t, MeterModule &m, const MeterDesc &d, RtDateTime from, const RtDateTime &to,
                      HistOut &out) {
    if (d.kind == 17 || d.kind == 18)
        return 0;
    const bool daily = d.kind == 13 || d.kind == 14;
    RtDateTime now{};
    meterNow(now);
    const RtDateTime step{0, uint16_t(daily ? 0 : 1), uint16_t(daily ? 1 : 0), 0, 0, 0, 0, 0};
    if (!daily)
        from.day = 1;
    const bool odd = d.kind & 1;
    const uint32_t off = odd ? (d.sub1 ? 9 : 1) : (d.sub1 ? 13 : 5);
    while (!out.full() && dtCompare(from, to) != 1) {
        TCtrlValue v = noValue();
        const int age = daily ? daysBetween(from, now)
                              : (int(now.year) * 12 + int(now.month)) - (int(from.year) * 12 + int(from.month));
        if (age <= (daily ? 1 : 11)) {
            const uint8_t data[2] = {uint8_t(daily ? 0x50 : 0x30 + from.month), d.sub2};
            const int rc = request(t, m, {0x05}, data, 2, kAny);
            if (rc == 5) {
                if (!openChannel(t, m))
                    return -1;
            } else if (rc != 0) {
                return -1;
            } else {
                const uint32_t raw = swapped32(t.rxBuffer + off);
                if (raw != 0xFFFFFFFFu)
                    v = floatValue(float(double(raw) * 0.001));
            }
        }
        out.add(v, from);
        dtAddInterval(from, step);
    }
    return 0;
}

int history(uint16_t, SerialTask *t, uint16_t param, RtDateTime *from, RtDateTime *to, THistRecord *buffer,
            uint16_t capacity, uint16_t *count) {
    uint16_t dummy = 0;
    if (!count)
        count = &dummy;
    *count = 0;
    if (!from || !to)
        return -1;
    if (!buffer)
        capacity = 0;
    MeterModule *m = meterOfParam(*t, param);
    if (!m)
        return -1;
    if (meterDisabled(*t, *m))
        return 0;
    const int index = int(param) - m->first;
    if (index == 1 || index == 2)
        return 0;
    const int di = index - 3;
    if (di < 0 || di >= m->descCount)
        return -1;
    const MeterDesc d = m->desc[di];
    HistOut out{buffer, capacity, count};
    const bool profile = d.kind >= 5 && d.kind <= 8;
    if (profile) {
        if (!m->cache && capacity) {
            m->cache = static_cast<ProfileCacheRec *>(RMemGet(sizeof(ProfileCacheRec) * capacity));
            m->cacheCapacity = m->cache ? capacity : 0;
        }
        if (fromCache(*m, d.kind - 5, *from, out))
            return 0;
    }
    if (!m->channelOpen) {
        *count = 189;
        return -1;
    }
    if (!t->exchangeAllowed)
        return 0; // before the task's first step
    start(*t);
    if (!openChannel(*t, *m)) {
        m->channelOpen = 0;
        return -1;
    }
    int rc;
    if (profile) {
        rc = 0;
        if (!knownConstant(m->constant) && !readMeterParameters(*t, *m))
            rc = -1;
        if (rc == 0)
            rc = readProfile(*t, *m, d.kind - 5, *from, *to, out);
    } else if (d.kind >= 13 && d.kind <= 18) {
        rc = readEnergyHistory(*t, *m, d, *from, *to, out);
    } else {
        rc = -1;
    }
    closeChannel(*t, *m);
    return rc;
}

} // namespace

const ProtocolModule kMerc230Protocol{120,     "MERC230", moduleSize, setCfgModules, initSerialTask,
                                      nullptr, exchange,  history,    nullptr,       0};

} // namespace rt
