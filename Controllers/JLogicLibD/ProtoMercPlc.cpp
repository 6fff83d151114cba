// Mercury PLC concentrators (protocol type 180, "MercPLC-I"): the concentrators' clocks and the
// monthly tariff registers of the meters behind them, in CRC-24 packets.
#include <cstring>

#include "MeterLink.h"
#include "RtDateTime.h"
#include "Runtime.h"
#include "SerialPorts.h"

namespace rt {
namespace {

// Size of one module record in the configuration: setCfgModules steps by it and checks against it,
// so record 2 (counting from 0) spans bytes 88 to 131.
constexpr uint32_t kCfgSize = 44;
constexpr uint8_t kConcentrator = 10;

#pragma pack(push, 1)
// One register reading, in arrays of `kind` elements indexed by tariff. A year of 0 makes the slot
// lose against a dated reading and keeps its value from being published as good.
struct Tariff {
    uint16_t value;
    RtDateTime when; // year 0: no reading
};
static_assert(sizeof(Tariff) == 18);
#pragma pack(pop)

// Working record laid over the task's pModules. The module's parameters end with a fixed tail: the
// last is the disable switch, the one before it the success flag, and in a meter the one before
// that the address.
struct PlcModule {
    uint8_t *cfg;
    uint16_t count;
    uint16_t first;
    uint16_t address; // 0: not yet read
    uint8_t kind;     // 10 concentrator, 1 or 2 tariffs of a meter, 0 other
    uint8_t success;
    Tariff *current;
    Tariff *previous;
    RtDateTime nextDue;
};

PlcModule *modulesOf(SerialTask &t) {
    return reinterpret_cast<PlcModule *>(t.pModules);
}

TCtrlValue *param(SerialTask &t, const PlcModule &m, uint32_t index) {
    return moduleParam(t, m.first, m.count, index);
}

uint32_t moduleSize() {
    return sizeof(PlcModule);
}

void setDateTime(TCtrlValue *e, const RtDateTime &when) {
    // A locked or absent parameter keeps its value, type and quality.
    if (!e || isLocked(*e))
        return;
    uint32_t packed = 0;
    dtPack(when, &packed);
    setType(*e, DATETIME);
    elemSetRaw(*e, packed);
    e->typeFlags &= uint8_t(~kFlagNoValue);
    e->quality = kQualityGood;
}

// A module with no parameters, or whose switch does not read as BOOL, counts as disabled. A true
// switch counts while its quality is good, so a stale "on" does not stop the polling.
bool disabled(SerialTask &t, const PlcModule &m) {
    if (m.count == 0)
        return true;
    const TCtrlValue *e = param(t, m, m.count - 1u);
    int32_t v = 0;
    if (ParGetBool(e, &v) != 0)
        return true;
    return v && e->quality == kQualityGood;
}

// The module's network address, read from its address parameter while the record has none.
uint16_t addressOf(SerialTask &t, PlcModule &m) {
    // With 10 parameters a meter's address is number 7, counting from 0, just after the two sums.
    // A non-zero address is kept until setCfgModules rebuilds the record; a zero one is read again
    // at the next call.
    if (m.address == 0 && m.count >= 3) {
        const TCtrlValue *e = param(t, m, m.kind == kConcentrator ? 1u : m.count - 3u);
        int32_t v = 0;
        if (e && ParGetInt(e, &v) == 0 && e->quality == kQualityGood)
            m.address = uint16_t(v);
    }
    return m.address;
}

int setCfgModules(SerialTask *t, const uint8_t *cfg, const uint8_t *end) {
    PlcModule *mods = modulesOf(*t);
    for (int i = 0; i < t->moduleCount; ++i) {
        // The whole record must lie inside the configuration before a byte of it is touched:
        // module 3 needs 132 bytes from cfg.
        if (end - cfg < ptrdiff_t(kCfgSize) * (i + 1)) {
            msgLine("Task %d: module %d config error (record past the end)! Break....", t->taskIndex, i + 1);
            return -1;
        }
        uint8_t *c = const_cast<uint8_t *>(cfg) + kCfgSize * i;
        PlcModule &m = mods[i];
        m = PlcModule{};
        m.cfg = c;
        m.first = getLe16(c);
        m.count = getLe16(c + 2);
        // Ends the name inside the configuration buffer itself, which therefore must be writable.
        // Bytes 4 to 12 remain, exactly the nine characters of the names searched for below.
        c[13] = 0;
        const char *name = reinterpret_cast<const char *>(c + 4);
        if (std::strstr(name, "MPLC225.1"))
            m.kind = kConcentrator;
        else if (std::strstr(name, "MPLC-1TAR"))
            m.kind = 1;
        else if (std::strstr(name, "MPLC-2TAR"))
            m.kind = 2;
        // One slot per tariff; pollMeter and takeRecords index these arrays by tariff number,
        // below kind.
        if (m.kind == 1 || m.kind == 2) {
            m.current = static_cast<Tariff *>(RMemGet(sizeof(Tariff) * m.kind));
            m.previous = static_cast<Tariff *>(RMemGet(sizeof(Tariff) * m.kind));
            if (!m.current || !m.previous)
                return -1;
        }
        msgLine("  #%02d: %s 0x%02X (%d, %d)", i + 1, name, c[14], m.first, m.count);
    }
    return 0;
}

int initSerialTask(SerialTask *t) {
    t->framePause = framePauseByRate(t->baud);
    t->answerTimeout = 1000;
    t->txBuffer = static_cast<uint8_t *>(RMemGet(64));
    if (!t->txBuffer)
        return -1;
    t->txCapacity = 64;
    t->rxBuffer = static_cast<uint8_t *>(RMemGet(1000));
    if (!t->rxBuffer)
        return -1;
    t->rxCapacity = 1000;
    return 0;
}

void readClock(SerialTask &t, PlcModule &m) {
    // The command byte goes in before plcBuildRequest, which completes the packet in the same
    // buffer and returns its length.
    t.txBuffer[8] = 0x81;
    const uint32_t len = plcBuildRequest(t.txBuffer, m.address, 1);
    uint32_t got = 0;
    // The last byte used below is a[15], hence at least 16 bytes. On failure success stays 0, and
    // pollMeter then passes this concentrator over.
    if (plcExchange(t, 1, len, &got) != 0 || got < 16) {
        setQuality(param(t, m, 0), kQualityNoValue);
        return;
    }
    const uint8_t *a = t.rxBuffer;
    RtDateTime c{};
    c.second = a[9];
    c.minute = a[10];
    c.hour = a[11];
    // Day and month arrive counted from 0 and the year from 2000: 4, 0, 25 is 5 January 2025.
    c.day = uint16_t(a[13] + 1);
    c.month = uint16_t(a[14] + 1);
    c.year = uint16_t(a[15] + 2000);
    c.winter = 0;
    setDateTime(param(t, m, 0), c);
    m.success = 1;
}

// Takes the tariff records of one concentrator answer.
void takeRecords(PlcModule &m, const uint8_t *a, uint32_t length, const RtDateTime &previousMonth) {
    if (length < 11)
        return;
    // Eleven bytes of frame and eleven per record: 33 bytes give two records, and 40 also give
    // two, the incomplete rest being dropped.
    const uint32_t records = (length - 11) / 11;
    for (uint32_t r = 0; r < records; ++r) {
        const uint8_t *p = a + 11 + 11 * r;
        // Which record codes count depends on the kind of meter; a record with another code leaves
        // tariff at -1 and is passed over.
        int tariff = -1;
        if (m.kind == 1 && (p[0] == 15 || p[0] == 31))
            tariff = 0;
        else if (m.kind == 2 && (p[0] == 0 || p[0] == 16))
            tariff = 0;
        else if (m.kind == 2 && (p[0] == 1 || p[0] == 17))
            tariff = 1;
        if (tariff < 0 || !checkDecode(getLe16(p + 3), nullptr))
            continue;
        Tariff reading{};
        reading.value = getLe16(p + 1);
        reading.when.minute = p[6];
        reading.when.hour = p[7];
        reading.when.day = uint16_t(p[8] + 1);
        reading.when.month = uint16_t(p[9] + 1);
        // The year byte is signed: 24 gives 2024, while 0xFF gives 1999, which pollMeter's test
        // against 2000 then turns down.
        reading.when.year = uint16_t(2000 + int8_t(p[10]));
        reading.when.winter = 0;
        // Result 2 is taken as "the second is later", so the newest reading wins whatever the
        // order of records or concentrators.
        if (dtCompareFields(m.current[tariff].when, reading.when) == 2)
            m.current[tariff] = reading;
        // The previous month's slot takes the latest reading dated in that month, so it ends up
        // with the register as it stood nearest the month's end.
        if (reading.when.month == previousMonth.month && reading.when.year == previousMonth.year &&
            dtCompareFields(m.previous[tariff].when, reading.when) == 2)
            m.previous[tariff] = reading;
    }
}

void writeValue(TCtrlValue *e, int32_t value, bool good) {
    if (!e)
        return;
    ParSetInt(e, value);
    setQuality(e, good ? kQualityGood : kQualityNoValue);
}

// Asks the concentrators whose success flag is set and merges their answers, as several may hold
// readings of the same meter. readClock sets that flag, so the concentrators must have been polled
// first.
void pollMeter(SerialTask &t, PlcModule *mods, PlcModule &m) {
    RtDateTime now{};
    meterNow(now);
    now.winter = 0;
    RtDateTime previousMonth = now;
    // In January the previous month lies in the year before: January 2025 gives December 2024.
    if (now.month == 1) {
        previousMonth.month = 12;
        previousMonth.year = uint16_t(now.year - 1);
    } else {
        previousMonth.month = uint16_t(now.month - 1);
    }
    // Readings of the last round must not compete with the new ones.
    for (int k = 0; k < m.kind; ++k) {
        m.current[k].when.year = 0;
        m.previous[k].when.year = 0;
    }
    for (int c = 0; c < t.moduleCount; ++c) {
        PlcModule &hub = mods[c];
        if (hub.kind != kConcentrator || !hub.success)
            continue;
        t.txBuffer[8] = 0x85;
        putLe16(t.txBuffer + 9, m.address);
        const uint32_t len = plcBuildRequest(t.txBuffer, hub.address, 3);
        uint32_t got = 0;
        if (plcExchange(t, 1, len, &got) != 0)
            continue;
        // Provisional: an answer without a recent enough reading has this withdrawn below.
        m.success = 1;
        takeRecords(m, t.rxBuffer, got, previousMonth);
    }
    RtDateTime latest{};
    for (int k = 0; k < m.kind; ++k)
        if (dtCompareFields(latest, m.current[k].when) == 2)
            latest = m.current[k].when;
    // A difference of 86400 still passes, 86401 does not. The return comes before any parameter is
    // written, so the old values stay until exchange lets them expire.
    if (latest.year < 2000 || dtDifference(now, latest) >= 86401) {
        m.success = 0;
        return;
    }
    setDateTime(param(t, m, 0), latest);
    int32_t sumCurrent = -1, sumPrevious = -1; // -1: no reading yet
    for (int k = 0; k < m.kind; ++k) {
        const bool cur = m.current[k].when.year >= 2000, prev = m.previous[k].when.year >= 2000;
        // Tariff k uses parameters 1 + 2k and 2 + 2k: the second tariff lands in 3 and 4, which
        // leaves 5 and 6 for the sums.
        writeValue(param(t, m, 1u + 2u * k), m.current[k].value, cur);
        writeValue(param(t, m, 2u + 2u * k), m.previous[k].value, prev);
        if (cur)
            sumCurrent = sumCurrent == -1 ? m.current[k].value : sumCurrent + m.current[k].value;
        if (prev)
            sumPrevious = sumPrevious == -1 ? m.previous[k].value : sumPrevious + m.previous[k].value;
    }
    if (m.kind == 2) {
        writeValue(param(t, m, 5), sumCurrent, sumCurrent != -1);
        writeValue(param(t, m, 6), sumPrevious, sumPrevious != -1);
    }
}

int exchange(SerialTask *t) {
    PlcModule *mods = modulesOf(*t);
    t->currentModule = 0;
    exchangeStart(*t);
    for (int i = 0; i < t->moduleCount; ++i) {
        PlcModule &m = mods[i];
        if (m.kind != kConcentrator || disabled(*t, m))
            continue;
        t->currentModule = uint32_t(i + 1);
        m.success = 0;
        if (addressOf(*t, m))
            readClock(*t, m);
    }
    // Meters come in a second pass whatever their place in the configuration, because pollMeter
    // goes through concentrators already asked.
    for (int i = 0; i < t->moduleCount; ++i) {
        PlcModule &m = mods[i];
        if ((m.kind != 1 && m.kind != 2) || disabled(*t, m))
            continue;
        t->currentModule = uint32_t(i + 1);
        m.success = 0;
        if (addressOf(*t, m))
            pollMeter(*t, mods, m);
    }
    RtDateTime now{};
    meterNow(now);
    now.winter = 0;
    for (int i = 0; i < t->moduleCount; ++i) {
        PlcModule &m = mods[i];
        if (m.kind == 0 || disabled(*t, m))
            continue;
        if (m.success) {
            m.nextDue = now;
            // Success keeps the values valid for one more day: after a good poll on the 5th at
            // 10:00, failures leave the quality alone until the 6th at 10:00.
            dtAddInterval(m.nextDue, RtDateTime{0, 0, 1, 0, 0, 0, 0, 0});
        } else if (dtCompare(m.nextDue, now) != 1 && m.count >= 3) {
            // Stops short of the last three parameters: with 10 of them, 0 to 6 lose their
            // quality, while address, success flag and disable switch keep theirs.
            for (uint32_t k = 0; k + 3 < m.count; ++k)
                setQuality(param(*t, m, k), kQualityNoValue);
        }
        if (m.count >= 2)
            ParSetBool(param(*t, m, m.count - 2u), m.success != 0);
    }
    t->currentModule = 0;
    return 0;
}

} // namespace

const ProtocolModule kMercPlcProtocol{180,     "MercPLC-I", moduleSize, setCfgModules, initSerialTask,
                                      nullptr, exchange,    nullptr,    nullptr,       0};

} // namespace rt
