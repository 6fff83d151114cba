// SET-4TM electricity meters (protocol type 110, "SET4TM"): instantaneous values, energy
// registers and the clock of each meter, clock correction, half-hour profile and energy history.
#include <cstring>

#include "MeterLink.h"
#include "MeterModule.h"
#include "RtDateTime.h"
#include "Runtime.h"
#include "SerialPorts.h"

namespace rt {
namespace {

constexpr int kNoPar = -1;

uint32_t moduleSize() {
    return sizeof(MeterModule);
}


RtDateTime yearBack(RtDateTime r) {
    r.year = uint16_t(r.year - 1);
    return r;
}

// One request with at most two attempts; 0, the port's code, -1 other address, -2 other length,
// 6 CRC error.
int request(SerialTask &t, const MeterModule &m, uint8_t fn, int par, const uint8_t *data, uint32_t n,
            uint32_t expected) {
    uint8_t *tx = t.txBuffer;
    uint32_t len = 0;
    tx[len++] = m.address;
    tx[len++] = fn;
    if (par != kNoPar)
        tx[len++] = uint8_t(par);
    if (n)
        std::memcpy(tx + len, data, n);
    len += n;
    const uint16_t crc = meterCrc16(tx, len);
    tx[len++] = uint8_t(crc);
    tx[len++] = uint8_t(crc >> 8);
    int rc = -1;
    for (int a = 0; a < 2; ++a) {
        if (a) {
            sleepMs(1000);
            portPurge(t.port);
        }
        uint32_t got = 0;
        rc = linkExchange(t.port, tx, len, t.rxBuffer, t.rxCapacity, &got, t.answerTimeout);
        if (rc == 0) {
            if (t.rxBuffer[0] != m.address)
                rc = -1;
            else if (got != expected)
                rc = -2;
            else if (got < 3 || meterCrc16(t.rxBuffer, got) != 0)
                rc = 6;
        }
        if (rc == 0)
            break;
    }
    return rc;
}

int simple(SerialTask &t, const MeterModule &m, uint8_t fn, int par, uint32_t expected) {
    return request(t, m, fn, par, nullptr, 0, expected);
}

bool openChannel(SerialTask &t, const MeterModule &m) {
    return request(t, m, 0x01, kNoPar, m.password, 6, 4) == 0 && (t.rxBuffer[1] & 0x0F) == 0;
}

void closeChannel(SerialTask &t, const MeterModule &m) {
    simple(t, m, 0x02, kNoPar, 4);
}

int setCfgModules(SerialTask *t, const uint8_t *cfg, const uint8_t *end) {
    return meterSetCfgModules(t, cfg, end, 8);
}

int initSerialTask(SerialTask *t) {
    t->framePause = framePauseByRate(t->baud);
    t->answerTimeout = 3000;
    MeterModule *mods = meterModules(*t);
    RtDateTime now{};
    meterNow(now);
    for (int i = 0; i < t->moduleCount; ++i) {
        MeterModule &m = mods[i];
        if (meterBuildLayout(*t, m, 8) != 0)
            return -1;
        m.transformer = uint32_t(m.voltageRatio) * m.currentRatio;
        m.lastEnergy = yearBack(now);
        m.channelOpen = 1;
    }
    uint8_t *block = static_cast<uint8_t *>(RMemGet(128));
    if (!block)
        return -1;
    t->txBuffer = block;
    t->txCapacity = 32;
    t->rxBuffer = block + 32;
    t->rxCapacity = 96;
    return 0;
}

// Reads the meter's parameters: constant, power multiplier, mode and the profile interval.
bool readMeterParameters(SerialTask &t, MeterModule &m) {
    const uint8_t *a = t.rxBuffer;
    if (simple(t, m, 0x08, 0x12, 6) != 0)
        return false;
    static const uint16_t constants[4] = {5000, 25000, 1250, 6250};
    const uint8_t code = a[2] & 0x0F;
    m.constant = code < 4 ? constants[code] : 0;
    m.powerMultiplier = ((a[1] & 0x03) == 0 && (a[1] & 0x0C) != 0) ? 2 : 1;
    m.mode = int8_t(int8_t(a[3]) >> 4);
    if (m.constant == 0) {
        msgLine("SET4TM: meter %d reports an unknown constant code %d", m.address, code);
        return false;
    }
    if (simple(t, m, 0x08, 0x06, 5) != 0 || a[2] != 30)
        return false;
    m.interval = 30;
    m.intervalSeconds = 1800;
    return true;
}

bool readClock(SerialTask &t, MeterModule &m) {
    if (simple(t, m, 0x04, 0x00, 11) != 0)
        return false;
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
        const int rc = request(t, m, 0x08, 0x11, &sel, 1, 6);
        sleepMs(20);
        if (rc != 0)
            break;
        double v = double((uint32_t(a[1] & 0x3F) << 16) | (uint32_t(a[2]) << 8) | a[3]);
        switch (kind) {
        case 0:
            v = v * m.powerMultiplier / 1000.0 * m.transformer;
            if ((d.sub1 == 0 && (a[1] & 0x80)) || (d.sub1 == 1 && (a[1] & 0x40)))
                v = -v;
            break;
        case 1:
            v = v / 100.0 * m.voltageRatio;
            break;
        case 2:
            v = v / 10.0 * m.currentRatio * 0.001;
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
    case 17:
    case 18:
        return 0x10;
    case 19:
    case 20:
        return 0x84;
    case 21:
    case 22:
        return 0x83;
    default:
        return 0x81;
    }
}

void readEnergy(SerialTask &t, MeterModule &m, uint8_t kind, const RtDateTime &now, bool &stored) {
    if (dtDifference(now, m.lastEnergy) <= 600) {
        meterLockKind(t, m, kind, true);
        return;
    }
    if (!m.constant)
        return;
    uint8_t groups[9] = {0};
    const int ng = 1 + meterTariffs(m, 8, groups + 1);
    const uint8_t code = arrayCode(kind, now);
    const uint8_t *a = t.rxBuffer;
    for (int g = 0; g < ng; ++g) {
        int rc;
        if (code == 0x81 || code == 0x83 || code == 0x84) {
            if (now.day != m.meterTime.day || m.mode != 1)
                continue;
            const uint8_t data[5] = {code, uint8_t(kind == 21 || kind == 22 ? now.month : 0), groups[g], 0x0F, 0};
            rc = request(t, m, 0x0A, kNoPar, data, 5, 19);
        } else {
            const uint8_t data[2] = {code, groups[g]};
            rc = request(t, m, 0x05, kNoPar, data, 2, 19);
        }
        if (rc != 0) {
            m.lastEnergy = yearBack(now);
            return;
        }
        const bool odd = kind & 1;
        for (uint8_t sub1 = 0; sub1 < 2; ++sub1) {
            TCtrlValue *e = meterParam(t, m, meterFindParam(m, kind, sub1, groups[g]));
            if (!e)
                continue;
            const uint32_t off = odd ? (sub1 ? 9 : 1) : (sub1 ? 13 : 5);
            e->typeFlags &= uint8_t(~kFlagLocked);
            ParSetFloat(e, float(double(getBe32(a + off)) / (2.0 * m.constant)));
            stored = true;
        }
    }
}

void readKinds(SerialTask &t, MeterModule &m, const RtDateTime &now, bool &stored) {
    const uint8_t *a = t.rxBuffer;
    for (int i = 0; i < m.kindCount; ++i) {
        const uint8_t kind = m.kinds[i];
        const uint16_t start = m.kindStart[i];
        if (kind <= 4) {
            readInstant(t, m, kind, start);
        } else if (kind == 9) {
            const RtDateTime &c = m.meterTime;
            const uint16_t f[7] = {c.second, c.minute, c.hour, c.day, c.month, c.year, c.winter};
            for (int k = 0; k < 7; ++k)
                setFloat(t, m, start + k, f[k]);
        } else if (kind == 10) {
            if (simple(t, m, 0x08, 0x02, 13) == 0) {
                setFloat(t, m, start, getBe16(a + 1));
                setFloat(t, m, start + 1, getBe16(a + 3));
            }
        } else if (kind >= 11) {
            readEnergy(t, m, kind, now, stored);
        }
    }
}

void pollModule(SerialTask &t, MeterModule &m) {
    RtDateTime now{};
    meterNow(now);
    bool ok = openChannel(t, m);
    bool badConstant = false;
    if (ok && !m.paramsRead) {
        ok = readMeterParameters(t, m);
        badConstant = !ok && m.constant == 0;
    }
    bool stored = false;
    if (ok) {
        m.channelOpen = 1;
        ok = readClock(t, m);
        if (ok) {
            const int32_t diff = dtDifference(now, m.meterTime);
            setFloat(t, m, 0, diff);
            if (meterClockCorrectionDue(m, now, diff, 120)) {
                const uint8_t data[3] = {numToBcd(uint8_t(now.second)), numToBcd(uint8_t(now.minute)),
                                         numToBcd(uint8_t(now.hour))};
                if (request(t, m, 0x03, 0x0D, data, 3, 4) == 0)
                    m.correctedToday = 1;
                else
                    ok = false;
            }
        }
    }
    if (ok) {
        readKinds(t, m, now, stored);
    } else {
        m.lastEnergy = yearBack(now);
        m.channelOpen = 0;
        if (badConstant && m.count > 3) // no constant: no value of this meter can be scaled
            ParFillQuality(meterParam(t, m, 3), m.count - 3, kQualityNoValue);
    }
    if (TCtrlValue *link = meterParam(t, m, 1)) {
        ParSetBool(link, ok);
        if (!ok && !isLocked(*link))
            link->quality = kQualityNoValue;
    }
    m.paramsRead = ok ? 1 : 0;
    if (!ok)
        ++t.errorCount;
    closeChannel(t, m);
    if (stored)
        m.lastEnergy = now;
    sleepMs(20);
}

int exchange(SerialTask *t) {
    MeterModule *mods = meterModules(*t);
    for (int i = 0; i < t->moduleCount; ++i) {
        MeterModule &m = mods[i];
        for (int k = 0; k < 2; ++k)
            if (TCtrlValue *e = meterParam(*t, m, k))
                e->quality = kQualityNoValue;
        if (m.cache)
            std::memset(m.cache, 0, sizeof(ProfileCacheRec) * m.cacheCapacity);
        m.cacheCount = 0;
    }
    exchangeStart(*t);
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

// Answers a profile request from the cache when it starts at from; true when answered.
bool fromCache(MeterModule &m, int channel, const RtDateTime &from, HistOut &out) {
    if (m.cacheCount == 0)
        return false;
    if (dtCompare(m.cache[0].when, from) == 0) {
        msgLine("%s", "");
        msgLine("SET4TM_ReadCachePowerHistory: %d", m.cacheCount);
        const RtDateTime step{0, 0, 0, 0, uint16_t(m.interval ? m.interval : 30), 0, 0, 0};
        for (uint16_t i = 0; i < m.cacheCount && !out.full(); ++i) {
            RtDateTime stamp = m.cache[i].when;
            dtAddInterval(stamp, step);
            out.add(m.cache[i].channel[channel], stamp);
        }
        return true;
    }
    msgLine("%s", "");
    msgPiece("CACHE error, cache count %d, time=", m.cacheCount);
    msgDateTime(m.cache[0].when);
    msgPiece(" querry time");
    msgDateTime(from);
    msgEnd();
    m.cacheCount = 0;
    return false;
}

int readProfile(SerialTask &t, MeterModule &m, int channel, RtDateTime from, RtDateTime to, HistOut &out) {
    const uint8_t *a = t.rxBuffer;
    const uint16_t s = m.interval ? m.interval : 30;
    const int slicesPerHour = 60 / s;
    const RtDateTime step{0, 0, 0, 0, s, 0, 0, 0};
    const RtDateTime requested = from;
    if (from.minute == 0)
        dtSubInterval(from, step);
    dtSubInterval(to, step);
    from.minute = 0;
    from.second = 0;
    from.msec = 0;

    if (simple(t, m, 0x08, 0x04, 10) != 0)
        return -1;
    RtDateTime last{};
    last.minute = bcdToNum(a[1] & 0x7F);
    last.hour = bcdToNum(a[2]);
    last.day = bcdToNum(a[3]);
    last.month = bcdToNum(a[4]);
    last.year = uint16_t(bcdToNum(a[5]) + 2000);
    last.winter = from.winter;
    msgPiece("current power  =");
    msgDateTime(last);
    msgPiece("begin   =");
    msgDateTime(from);
    msgEnd();
    if (dtCompare(from, last) != 2)
        return 0;

    auto done = [&] { return out.full() || dtCompare(from, to) == 1 || dtCompare(from, last) == 1; };
    auto add = [&](const TCtrlValue &v, const TCtrlValue *channels) {
        if (dtCompare(requested, from) == 1) // before the requested begin
            return;
        RtDateTime stamp = from;
        dtAddInterval(stamp, step);
        out.add(v, stamp);
        cachePut(m, from, channels);
    };
    const TCtrlValue zero = floatValue(0.0f), none = noValue();
    const TCtrlValue zeros[4] = {zero, zero, zero, zero}, nones[4] = {none, none, none, none};

    bool found = false;
    uint16_t address = 0;
    while (!done()) {
        if (!found) {
            const uint8_t ff = m.mode == 1 ? 0xFF : 0x00;
            const uint8_t data[9] = {0,
                                     ff,
                                     ff,
                                     numToBcd(uint8_t(from.hour)),
                                     numToBcd(uint8_t(from.day)),
                                     numToBcd(uint8_t(from.month)),
                                     numToBcd(uint8_t(from.year - 2000)),
                                     uint8_t(from.winter),
                                     uint8_t(s)};
            if (request(t, m, 0x03, 0x28, data, 9, 4) != 0 || (a[1] & 0x0F) != 0)
                return -1;
            if (a[1] > 15)
                sleepMs(1000 * (a[1] / 16));
            int status = 1;
            for (int tries = 0; tries < 40; ++tries) {
                const uint8_t zeroByte = 0;
                if (request(t, m, 0x08, 0x18, &zeroByte, 1, 8) != 0)
                    return -1;
                status = a[1] & 0x0F;
                if (status != 1)
                    break;
                sleepMs(500);
            }
            if (status == 0) {
                found = true;
                address = getBe16(a + 4);
            } else if (status == 2) {
                for (int k = 0; k < slicesPerHour && !done(); ++k) {
                    add(zero, zeros);
                    dtAddInterval(from, step);
                }
                continue;
            } else {
                return -1;
            }
        }
        // The hour header, then its slices.
        uint8_t where[3] = {uint8_t(address >> 8), uint8_t(address), 8};
        if (request(t, m, 0x06, 0x03, where, 3, 11) != 0)
            return -1;
        unsigned sum = 0;
        bool allZero = true;
        for (int k = 1; k <= 6; ++k) {
            sum += a[k];
            allZero = allZero && a[k] == 0;
        }
        if (allZero || uint8_t(sum) != a[7])
            return 20;
        RtDateTime header{};
        header.hour = bcdToNum(a[1]);
        header.day = bcdToNum(a[2]);
        header.month = bcdToNum(a[3]);
        header.year = uint16_t(bcdToNum(a[4]) + 2000);
        header.winter = a[5] ? 1 : 0;
        while (dtCompare(from, header) == 2 && !done()) {
            add(none, nones);
            dtAddInterval(from, step);
        }
        for (int k = 0; k < slicesPerHour && !done(); ++k) {
            address = uint16_t(address + 8);
            where[0] = uint8_t(address >> 8);
            where[1] = uint8_t(address);
            if (request(t, m, 0x06, 0x03, where, 3, 11) != 0)
                return -1;
            uint16_t raw[4];
            for (int c = 0; c < 4; ++c)
                raw[c] = getBe16(a + 1 + 2 * c);
            if ((raw[channel] & 0x8000) && dtCompare(from, last) == 0)
                return 0; // the slice being recorded now
            TCtrlValue channels[4];
            for (int c = 0; c < 4; ++c)
                channels[c] = floatValue(float(double(raw[c] & 0x7FFF) * 60.0 / (double(m.constant) * 2.0 * s)));
            add(channels[channel], channels);
            sleepMs(20);
            dtAddInterval(from, step);
        }
        address = uint16_t(address + 8);
    }
    return 0;
}

int monthsBetween(const RtDateTime &a, const RtDateTime &b) {
    return (int(b.year) * 12 + int(b.month)) - (int(a.year) * 12 + int(a.month));
}

int readEnergyHistory(SerialTask &t, MeterModule &m, const MeterDesc &d, RtDateTime from, const RtDateTime &to,
                      HistOut &out) {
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
        const int age = daily ? daysBetween(from, now) : monthsBetween(from, now);
        if (age <= (daily ? 1 : 11) && m.constant) {
            const uint8_t data[2] = {uint8_t(daily ? 0x50 : 0x30 + from.month), d.sub2};
            if (request(t, m, 0x05, kNoPar, data, 2, 19) != 0)
                return -1;
            v = floatValue(float(double(getBe32(t.rxBuffer + off)) / (2.0 * m.constant)));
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
    msgPiece("SET4TM_GetHistory: ");
    msgDateTime(*from);
    msgPiece(" - ");
    msgDateTime(*to);
    msgEnd();
    const int di = int(param) - m->first - 3;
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
    exchangeStart(*t);
    if (!openChannel(*t, *m)) {
        m->channelOpen = 0;
        return -1;
    }
    int rc;
    if (profile)
        rc = readProfile(*t, *m, d.kind - 5, *from, *to, out);
    else if (d.kind >= 13 && d.kind <= 16)
        rc = readEnergyHistory(*t, *m, d, *from, *to, out);
    else if (d.kind == 17 || d.kind == 18)
        rc = 0;
    else
        rc = -1;
    closeChannel(*t, *m);
    return rc;
}

} // namespace

const ProtocolModule kSet4tmProtocol{110,     "SET4TM", moduleSize, setCfgModules, initSerialTask,
                                     nullptr, exchange, history,    nullptr,       0};

} // namespace rt
