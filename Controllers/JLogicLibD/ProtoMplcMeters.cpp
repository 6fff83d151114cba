// M203 and M233 meters behind mPLC-II hubs: request slot of the hub, requests queued per group of
// points, answers fetched and decoded; the history handler of the mPLC-II task.
#include <algorithm>
#include <cstring>

#include "MeterLink.h"
#include "Mplc.h"
#include "RtDateTime.h"
#include "Runtime.h"

namespace rt {
namespace {

RegisterEntry g_m203[34] = {{0x0000, 0}, {0x0021, 1}, {0x0063, 1}, {0x0081, 1}, {0x0027, 1}, {0x002B, 1}, {0x002C, 1},
                            {0x002E, 0}, {0x0022, 1}, {0x0023, 1}, {0x0026, 1}, {0x0060, 1}, {0x006D, 1}, {0x0071, 4},
                            {0x0037, 3}, {0x0032, 2}, {0x0032, 2}, {0x0032, 2}, {0x0032, 2}, {0x0032, 2}, {0x0032, 2},
                            {0x0032, 2}, {0x0032, 2}, {0x0032, 2}, {0x0032, 2}, {0x0032, 2}, {0x0032, 2}, {0x0032, 2},
                            {0x0065, 0}, {0x0066, 0}, {0x0069, 1}, {0x0029, 1}, {0x0020, 0}, {0x002F, 0}};

const RegisterEntry *m233Table() {
    static RegisterEntry table[88];
    static bool built = false;
    if (!built) {
        auto set = [](int from, int to, uint16_t code, uint8_t cls) {
            for (int op = from; op <= to; ++op)
                table[op] = RegisterEntry{code, cls};
        };
        set(0, 0, 0x0000, 0);
        set(1, 1, 0x0400, 1);
        set(2, 2, 0x0802, 0);
        set(3, 24, 0x0811, 1);
        set(25, 25, 0x0812, 0);
        set(26, 26, 0x0811, 1);
        set(27, 31, 0x0500, 1);
        set(32, 36, 0x0540, 1);
        set(37, 41, 0x0530, 1);
        set(42, 46, 0x0510, 1);
        set(47, 61, 0x0602, 2);
        set(62, 62, 0x0819, 1);
        set(63, 63, 0x081A, 1);
        set(64, 64, 0x0818, 1);
        const uint16_t commands[4] = {0x0330, 0x0331, 0x032D, 0x032F};
        for (int i = 0; i < 4; ++i)
            set(65 + i, 65 + i, commands[i], 4);
        set(69, 69, 0x0800, 0);
        set(70, 70, 0x0813, 3);
        for (int i = 0; i < 6; ++i)
            set(71 + i, 71 + i, uint16_t(0x0401 + i), 5);
        const uint16_t rest[11] = {0x040F, 0x0410, 0x0411, 0x040B, 0x040C, 0x040D,
                                   0x040E, 0x040A, 0x0409, 0x0416, 0x0412};
        for (int i = 0; i < 11; ++i)
            set(77 + i, 77 + i, rest[i], 5);
        built = true;
    }
    return table;
}


bool isMeter(const HubModule *m) {
    return m->kind == KindM203 || m->kind == KindM233;
}

uint8_t classOf(const HubModule *m, uint8_t op) {
    const RegisterEntry *r = registerOf(m, op);
    return r ? r->cls : 0xFF;
}

// End of the group (run of equal operation codes) that starts at i, within the first n points.
uint16_t groupEnd(const HubModule *m, uint16_t i, uint16_t n) {
    uint16_t j = uint16_t(i + 1);
    while (j < n && m->points[j].op == m->points[i].op)
        ++j;
    return j;
}

// Groups of class 1 or 3 (R) and of class 0, 2 or 5 (N) among the points [0, n).
void countGroups(const HubModule *m, uint16_t n, int &repeat, int &normal, int *groups = nullptr,
                 bool *class4 = nullptr) {
    repeat = normal = 0;
    if (groups)
        *groups = 0;
    if (class4)
        *class4 = false;
    for (uint16_t i = 0; m->points && i < n; i = groupEnd(m, i, n)) {
        if (m->points[i].op == 0)
            continue;
        if (groups)
            ++*groups;
        const uint8_t c = classOf(m, m->points[i].op);
        if (c == 1 || c == 3)
            ++repeat;
        else if (c == 0 || c == 2 || c == 5)
            ++normal;
        else if (c == 4 && class4)
            *class4 = true;
    }
}

int nextGroup(SerialTask &t, HubModule *m) {
    MeterExtra *x = meterExtra(m);
    if (!(m->flags & kModAnswering))
        x->position = 0;
    const uint16_t front = m->frontCount();
    if (!(mplcState(t).flags & kCycleMode) && x->position >= int32_t(front)) {
        x->position = 0;
        return front ? 0 : -1;
    }
    for (int32_t i = std::max<int32_t>(x->position, 0); i < front; ++i)
        if (m->points[i].op != 0)
            return i;
    return -1;
}

struct MeterCommandInfo {
    uint8_t command, length, expected;
    bool emptyMeansNoData;
};

const MeterCommandInfo *meterCommand(uint8_t c) {
    static const MeterCommandInfo table[] = {{0x9A, 6, 0x9A, true},
                                             {0x1A, 7, 0x9A, true},
                                             {0x1B, 0, 0x9B, true},
                                             {0x9B, 6, 0x9B, false},
                                             {0x9C, 6, 0x9C, true}};
    for (const MeterCommandInfo &i : table)
        if (i.command == c)
            return &i;
    return nullptr;
}

uint8_t *payload(SerialTask &t) {
    return t.txBuffer + 8;
}
const uint8_t *answer(const SerialTask &t) {
    return t.rxBuffer + 8;
}
uint32_t answerLength(const SerialTask &t) {
    return t.rxBuffer[7];
}

// 0 answer valid, 1 no data, -1 failure (the hub is then lost).
int MeterExchange(SerialTask &t, HubModule *m, uint8_t command, uint8_t slot, uint32_t callerLength = 0) {
    const MeterCommandInfo *info = meterCommand(command);
    if (!info)
        return 0;
    HubModule *hub = meterExtra(m)->hub;
    if (!hub)
        return -1;
    uint8_t *p = payload(t);
    p[0] = command;
    putLe32(p + 1, m->address);
    p[5] = slot;
    const uint32_t length = info->length ? info->length : callerLength;
    const uint32_t len = plcBuildRequest(t.txBuffer, uint16_t(hub->address), uint8_t(length));
    uint32_t got = 0;
    if (plcExchange(t, mplcState(t).attempts, len, &got) != 0) {
        HubLost(t, hub);
        return -1;
    }
    const uint8_t *a = answer(t);
    const uint32_t n = answerLength(t);
    if (n < 1 || a[0] != info->expected) {
        ++t.errorCount;
        HubLost(t, hub);
        return -1;
    }
    if (info->emptyMeansNoData && n == 1) {
        hexDumpLine("", t.rxBuffer, got);
        return 1;
    }
    if (n < 6 || getLe32(a + 1) != m->address || a[5] != slot) {
        ++t.errorCount;
        HubLost(t, hub);
        return -1;
    }
    if (command == 0x9C && (n < 13 || a[12] != 0xC0)) {
        hexDumpLine("", t.rxBuffer, got);
        return 1;
    }
    return 0;
}

int MeterSlotStatus(SerialTask &t, HubModule *m, uint8_t slot) {
    HubModule *hub = meterExtra(m)->hub;
    if (MeterExchange(t, m, 0x9A, slot) != 0)
        return -1;
    const uint8_t status = answerLength(t) > 6 ? answer(t)[6] : 0;
    const uint8_t nibble = status & 0x0F;
    msgLine("%4X response status[%d]=%d", unsigned(m->address), slot, nibble);
    HubExtra *hx = hubExtra(hub);
    switch (nibble) {
    case 1:
    case 2:
        ++hx->stats[nibble + 1];
        return 1;
    case 3:
    case 4: {
        if (nibble == 4)
            ++hx->stats[4];
        if (!(status & 0x10))
            return nibble == 4 ? -1 : 1;
        const int rc = MeterExchange(t, m, 0x9C, slot);
        if (rc == 0) {
            ++hx->stats[0];
            return 0;
        }
        return rc == 1 ? 1 : -1;
    }
    default:
        return 1;
    }
}

// The meter request of a point, from payload byte 6 on; the payload length.
uint32_t meterRequestBytes(HubModule *m, const MplcPoint &pt, uint8_t *p) {
    const RegisterEntry *r = registerOf(m, pt.op);
    uint16_t code = r ? r->code : 0;
    const RtDateTime c = mplcNow();
    p[6] = 0x40;
    if (m->kind == KindM203) {
        p[7] = uint8_t(code);
        if (code == 0x0032) {
            p[8] = pt.op == 15 ? uint8_t(c.month == 1 ? 11 : c.month - 2) : uint8_t(pt.op - 16);
            return 9;
        }
        return 8;
    }
    if (code == 0x0530)
        code = uint16_t(0x0530 | c.month);
    p[7] = uint8_t(code >> 8);
    p[8] = uint8_t(code);
    const uint16_t base = r ? r->code : 0;
    if (base == 0x0602) {
        const int i = pt.op - 47;
        const uint16_t address = i < 5    ? uint16_t(0x06A6 + 17 * i)
                                 : i < 10 ? uint16_t(0x0200 + 17 * (i - 5))
                                          : uint16_t(0x0255 + 0x55 * c.month + 17 * (i - 10));
        p[9] = uint8_t(address >> 8);
        p[10] = uint8_t(address);
        p[11] = 0x10;
        return 12;
    }
    int third = -1;
    if (base == 0x0811 || base == 0x081A)
        third = pt.arg;
    else if ((base >= 0x0401 && base <= 0x0406) || (base >= 0x0409 && base <= 0x0412) || base == 0x0416)
        third = 0xFF;
    else if (base == 0x0500)
        third = pt.op - 27;
    else if (base == 0x0510)
        third = pt.op - 42;
    else if (base == 0x0540)
        third = pt.op - 32;
    else if (base == 0x0530)
        third = pt.op - 37;
    if (third >= 0) {
        p[9] = uint8_t(third);
        return 10;
    }
    return 9;
}

int MeterQueue(SerialTask &t, HubModule *m, uint8_t slot, int32_t point) {
    MeterExtra *x = meterExtra(m);
    HubModule *hub = x->hub;
    if (MeterExchange(t, m, 0x9A, slot) < 0)
        return -1;
    const uint32_t length = meterRequestBytes(m, m->points[point], payload(t));
    if (MeterExchange(t, m, 0x1B, slot, length) < 0)
        return -1;
    x->slot[slot].point = point;
    x->slot[slot].deadline = dtSeconds(mplcNow()) + 1800;
    ++hubExtra(hub)->stats[1];
    return 0;
}

void setDateTime(TCtrlValue *e, uint32_t packed, bool setTypeToo) {
    if (!e || isLocked(*e))
        return;
    if (setTypeToo)
        setType(*e, DATETIME);
    elemSetRaw(*e, packed);
    e->typeFlags &= uint8_t(~kFlagNoValue);
    e->quality = kQualityGood;
}

double bcd2(const uint8_t *b) {
    return bcdToNum(b[0]) * 100.0 + bcdToNum(b[1]);
}

// A date into a DATETIME element at 00:00:00, its season bit kept.
void setDate(TCtrlValue *e, int day, int month, int year) {
    if (!e || isLocked(*e))
        return;
    const uint32_t season = uint32_t(elemInt(*e)) & 0x80000000u;
    RtDateTime r{};
    r.year = uint16_t(year);
    r.month = uint16_t(month);
    r.day = uint16_t(day);
    uint32_t packed = 0;
    dtPack(r, &packed);
    setDateTime(e, (packed & 0x7FFFFFFFu) | season, true);
}

bool clockOf(const uint8_t *d, uint32_t dl, bool m233, RtDateTime &r) {
    r = RtDateTime{};
    if (m233) {
        if (dl < 8)
            return false;
        r.second = bcdToNum(d[0]);
        r.minute = bcdToNum(d[1]);
        r.hour = bcdToNum(d[2]);
        r.day = bcdToNum(d[4]);
        r.month = bcdToNum(d[5]);
        r.year = uint16_t(bcdToNum(d[6]) + 2000);
        r.winter = d[7] == 1 ? 1 : 0;
        return true;
    }
    if (dl < 7)
        return false;
    r.hour = bcdToNum(d[1]);
    r.minute = bcdToNum(d[2]);
    r.second = bcdToNum(d[3]);
    r.day = bcdToNum(d[4]);
    r.month = bcdToNum(d[5]);
    r.year = uint16_t(bcdToNum(d[6]) + 2000);
    r.winter = 1;
    dtNormalize(r);
    return true;
}

// The clock point rule of both meters; false when decoding of the group ends here.
bool clockPoint(MeterExtra *x, TCtrlValue *e, uint8_t arg, const uint8_t *d, uint32_t dl, bool m233, bool &parsed,
                RtDateTime &clock, uint32_t &packed) {
    if (!parsed) {
        if (!clockOf(d, dl, m233, clock))
            return true;
        dtPack(clock, &packed);
        parsed = true;
        if (packed == x->lastDateTime) {
            setQuality(e, kQualityGood);
            return false;
        }
        x->lastDateTime = packed;
    }
    if (arg == 1)
        setDateTime(e, packed, false);
    else if (arg == 2)
        ParSetInt(e, dtDifference(mplcNow(), clock));
    return true;
}

} // namespace

RegisterEntry *m203Table() {
    return g_m203;
}

const RegisterEntry *registerOf(const HubModule *m, uint8_t op) {
    if (m->kind == KindM203)
        return op < 34 ? &g_m203[op] : nullptr;
    if (m->kind == KindM233)
        return op < 88 ? &m233Table()[op] : nullptr;
    return nullptr;
}

uint32_t m233V3(const uint8_t *b) {
    return (uint32_t(b[0] & 0x3F) << 16) | (uint32_t(b[2]) << 8) | b[1];
}

void MeterLayoutSlots(SerialTask &, HubModule *hub, HubModule *m) {
    MeterExtra *x = meterExtra(m);
    x->hub = hub;
    if (x->slot)
        poolFree(x->slot);
    x->slot = nullptr;
    x->slotCount = 0;
    x->commandSlot = x->repeatStart = x->normalStart = x->repeatCount = x->normalCount = 0;
    const int s = hubExtra(hub)->segments;
    if (s == 0)
        return;
    x->slot = static_cast<MeterSlot *>(RMemGet(sizeof(MeterSlot) * size_t(s)));
    if (!x->slot)
        return;
    x->slotCount = uint8_t(s);
    for (int i = 0; i < s; ++i)
        x->slot[i] = MeterSlot{-1, 0, 0};
    int r, n;
    countGroups(m, m->frontCount(), r, n);
    int a = s;
    const int command = m->commandCount() > 0 ? 1 : 0;
    if (command) {
        --a;
        x->commandSlot = 0;
    }
    if (r > 0) {
        x->repeatStart = uint8_t(command);
        r = std::min(r, a);
        a -= r;
        if (n > 0 && a == 0 && r > 0) {
            --r;
            a = 1;
        }
        x->repeatCount = uint8_t(r);
    }
    if (n > 0) {
        x->normalStart = uint8_t(command + x->repeatCount);
        x->normalCount = uint8_t(std::max(0, std::min(a, s - x->normalStart)));
    }
}

int MeterCollect(SerialTask &t, HubModule *m) {
    MeterExtra *x = meterExtra(m);
    if (!x)
        return -1;
    const bool cycle = mplcState(t).flags & kCycleMode;
    for (uint8_t s = 0; x->slot && s < x->slotCount; ++s) {
        const int32_t point = x->slot[s].point;
        if (point < 0)
            continue;
        const int rc = MeterSlotStatus(t, m, s);
        if (rc < 0)
            return -1;
        if (rc == 1)
            continue;
        m->flags |= kModAnswering;
        x->lastActivity = mplcPackedNow();
        if (m->kind == KindM203)
            MeterDecodeM203(t, m, point, answer(t), answerLength(t));
        else
            MeterDecodeM233(t, m, point, answer(t), answerLength(t));
        const uint8_t c = classOf(m, m->points[point].op);
        if (!(cycle && (c == 1 || c == 3)))
            x->slot[s].point = -1;
    }
    return 0;
}

int MeterRequest(SerialTask &t, HubModule *m) {
    MeterExtra *x = meterExtra(m);
    const bool cycle = mplcState(t).flags & kCycleMode;
    while (x->normalCount > 0 && x->slot) {
        int slot = -1;
        for (int s = x->normalStart; s < x->normalStart + x->normalCount && s < x->slotCount; ++s)
            if (x->slot[s].point < 0) {
                slot = s;
                break;
            }
        if (slot < 0) {
            x->lastActivity = mplcPackedNow();
            return 0;
        }
        const int point = nextGroup(t, m);
        if (point < 0) {
            x->position = -1;
            return 0;
        }
        if (MeterExchange(t, m, 0x9A, uint8_t(slot)) != 0)
            return -1;
        const uint8_t status = answerLength(t) > 6 ? answer(t)[6] : 0;
        if (status & 0x20) {
            payload(t)[6] = 0x00;
            if (MeterExchange(t, m, 0x1A, uint8_t(slot)) < 0)
                return -1;
        }
        if (MeterQueue(t, m, uint8_t(slot), point) != 0)
            return -1;
        x->position = groupEnd(m, uint16_t(point), m->frontCount());
        if (!cycle)
            return 0;
    }
    return 0;
}

int MeterStale(SerialTask &t, HubModule *m) {
    MeterExtra *x = meterExtra(m);
    if (x->lastActivity) {
        RtDateTime last{};
        dtUnpack(x->lastActivity, last);
        if (dtDifference(mplcNow(), last) < int32_t(mplcState(t).goodData))
            return 0;
    }
    m->flags &= uint8_t(~kModAnswering);
    for (uint16_t i = 0; m->points && i < m->frontCount(); ++i)
        setQuality(mplcParam(t, m, m->points[i].param), 0);
    return 1;
}

void MeterDecodeM203(SerialTask &t, HubModule *m, int first, const uint8_t *pl, uint32_t n) {
    if (n < 14)
        return;
    const uint8_t *data = pl + 13;
    const uint32_t dlen = n - 13;
    const RegisterEntry *r0 = registerOf(m, m->points[first].op);
    if (!r0 || uint8_t(r0->code) != data[0])
        return;
    const uint8_t echo = data[0];
    const uint8_t groupOp = m->points[first].op;
    const uint8_t *d = data + 1;
    const uint32_t dl = dlen - 1;
    uint32_t running = 0;
    auto fixed = [&](uint32_t off, uint32_t size) -> const uint8_t * { return off + size <= dl ? d + off : nullptr; };
    auto run = [&](uint32_t size) -> const uint8_t * {
        if (running + size > dl)
            return nullptr;
        const uint8_t *p = d + running;
        running += size;
        return p;
    };
    MeterExtra *x = meterExtra(m);
    bool parsed = false;
    RtDateTime clock{};
    uint32_t packed = 0;
    for (uint16_t i = uint16_t(first); i < m->frontCount(); ++i) {
        const MplcPoint &p = m->points[i];
        const RegisterEntry *r = registerOf(m, p.op);
        if (!r || uint8_t(r->code) != echo)
            break;
        TCtrlValue *e = mplcParam(t, m, p.param);
        const uint8_t *b = nullptr;
        switch (p.op) {
        case 1:
            if (!clockPoint(x, e, p.arg, d, dl, false, parsed, clock, packed))
                return;
            if (p.arg == 1 || p.arg == 2)
                setQuality(e, kQualityGood);
            break;
        case 2:
            if (p.arg == 2 && (b = fixed(4, 3)))
                ParSetFloat(e, float((bcd2(b) + bcdToNum(b[2]) * 0.01) * 0.1));
            else if (p.arg < 2 && (b = fixed(p.arg * 2u, 2)))
                ParSetFloat(e, float(bcd2(b) * (p.arg == 0 ? 0.1 : 0.01)));
            break;
        case 3:
        case 8:
        case 10:
        case 28:
        case 31:
            if ((b = run(2)))
                ParSetFloat(e, float(bcdToNum(b[0]) + bcdToNum(b[1]) * 0.01));
            break;
        case 4:
            if ((b = fixed(p.arg * 4u, 4)))
                ParSetFloat(e, float(bcdToNum(b[0]) * 10000.0 + bcdToNum(b[1]) * 100.0 + bcdToNum(b[2]) +
                                     bcdToNum(b[3]) * 0.01));
            break;
        case 5:
        case 6: {
            RtDateTime c{};
            if (clockOf(d, dl, false, c)) {
                uint32_t pk = 0;
                dtPack(c, &pk);
                setDateTime(e, pk, true);
            }
            break;
        }
        case 7:
        case 11:
            if ((b = run(1)))
                ParSetInt(e, b[0]);
            break;
        case 9:
            if ((b = run(2)) && e && !isLocked(*e)) {
                const float f = float(bcd2(b));
                uint32_t raw;
                std::memcpy(&raw, &f, 4);
                elemSetRaw(*e, raw);
                e->typeFlags &= uint8_t(~kFlagNoValue);
                e->quality = kQualityGood;
            }
            break;
        case 12:
            if ((b = run(1))) {
                if (p.arg == 1)
                    ParSetBool(e, b[0] != 0xAA);
                else if (p.arg == 2)
                    ParSetBool(e, b[0] == 0x55);
                setQuality(e, kQualityGood);
            }
            break;
        case 13:
            setQuality(e, kQualityGood);
            break;
        case 14:
            break;
        case 29:
            if ((b = run(3)))
                setDate(e, bcdToNum(b[0]), bcdToNum(b[1]), bcdToNum(b[2]) + 2000);
            break;
        case 30:
            if ((b = fixed(p.arg * 3u, 3)))
                ParSetFloat(e, float(bcdToNum(b[0]) * 10000.0 + bcdToNum(b[1]) * 100.0 + bcdToNum(b[2])));
            break;
        case 32:
        case 33:
            if ((b = run(4)))
                ParSetInt(e, int32_t((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]));
            break;
        default:
            if (p.op >= 15 && p.op <= 27 && p.op == groupOp && (b = fixed(p.arg * 4u, 4)))
                ParSetFloat(e, float(bcdToNum(b[0]) * 10000.0 + bcdToNum(b[1]) * 100.0 + bcdToNum(b[2]) +
                                     bcdToNum(b[3]) * 0.01));
            break;
        }
    }
}

void MeterDecodeM233(SerialTask &t, HubModule *m, int first, const uint8_t *pl, uint32_t n) {
    if (n < 14)
        return;
    const uint8_t *d = pl + 13;
    const uint32_t dl = n - 13;
    MeterExtra *x = meterExtra(m);
    const uint8_t groupOp = m->points[first].op;
    const RegisterEntry *reg = registerOf(m, groupOp);
    auto at = [&](uint32_t off, uint32_t size) -> const uint8_t * { return off + size <= dl ? d + off : nullptr; };
    auto e4 = [](const uint8_t *b) { return ((uint32_t(b[1]) << 8 | b[0]) << 16) | (uint32_t(b[3]) << 8 | b[2]); };
    bool parsed = false, recordDone = false;
    RtDateTime clock{};
    uint32_t packed = 0;
    for (uint16_t i = uint16_t(first); i < m->frontCount() && m->points[i].op == groupOp; ++i) {
        const MplcPoint &p = m->points[i];
        TCtrlValue *e = mplcParam(t, m, p.param);
        setQuality(e, 0);
        const uint8_t op = p.op;
        const uint8_t *b = nullptr;
        if (op == 1) {
            if (!clockPoint(x, e, p.arg, d, dl, true, parsed, clock, packed))
                return;
            if (p.arg == 1 || p.arg == 2)
                setQuality(e, kQualityGood);
        } else if (op == 2) {
            if ((b = at(p.arg * 2u, 2)))
                ParSetFloat(e, float((b[0] << 8) | b[1]));
        } else if (op >= 3 && op <= 24) {
            if (!(b = at(0, 3)))
                continue;
            double v = m233V3(b);
            if (op <= 6) {
                v *= 0.01;
                if (b[0] & 0x80)
                    v = -v;
            } else if (op <= 10) {
                v *= 0.01;
                if (b[0] & 0x40)
                    v = -v;
            } else if (op <= 14) {
                v *= 0.01;
            } else if (op <= 17) {
                v *= 0.01 * x->factorA;
            } else if (op <= 20) {
                v *= 0.001 * x->coefficient;
            } else {
                v *= 0.001;
            }
            ParSetFloat(e, float(v));
        } else if (op == 26 || op == 62) {
            if ((b = at(0, 3)))
                ParSetFloat(e, float(m233V3(b) * 0.01));
        } else if (op == 25) {
            static const int32_t constants[6] = {5000, 25000, 1250, 500, 1000, 250};
            if ((b = at(0, 1)) && (b[0] & 0x0F) < 6)
                ParSetInt(e, constants[b[0] & 0x0F]);
        } else if (op >= 27 && op <= 61) {
            if (!(b = at(p.arg * 4u, 4)))
                continue;
            const uint32_t v = e4(b);
            if (v == 0xFFFFFFFFu)
                continue;
            if (reg && reg->code == 0x0602) {
                if (x->constant)
                    ParSetFloat(e, float(double(v) / (x->constant * 2.0)));
            } else {
                ParSetFloat(e, float(v * 0.001));
            }
        } else if (op == 63) {
            if ((b = at(0, 4)) && e4(b) != 0xFFFFFFFFu)
                ParSetFloat(e, float(e4(b) * 0.01));
        } else if (op == 64) {
            if ((b = at(0, 1))) {
                ParSetBool(e, (b[0] >> (p.arg & 3)) & 1);
                setQuality(e, kQualityGood);
            }
        } else if (op >= 65 && op <= 68) {
            setQuality(e, kQualityGood);
        } else if (op == 69) {
            if (p.arg == 1 && (b = at(0, 4)))
                ParSetInt(e, int32_t((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]));
            else if (p.arg == 2 && (b = at(0, 7)))
                setDate(e, b[4] & 0x1F, b[5] & 0x0F, 2000 + (b[6] & 0x1F));
        } else if (op == 70) {
            if (!recordDone && (b = at(0, 9))) {
                recordDone = true;
                x->recordAddress = getLe16(b);
                x->recordState = b[2];
                if (b[8] == 0x1E) {
                    RtDateTime r{};
                    r.hour = bcdToNum(b[3]);
                    r.minute = bcdToNum(b[4]);
                    r.day = bcdToNum(b[5]);
                    r.month = bcdToNum(b[6]);
                    r.year = uint16_t(bcdToNum(b[7]) + 2000);
                    r.winter = (x->recordState & 0x08) ? 1 : 0;
                    dtPack(r, &x->recordTime);
                } else {
                    x->recordAddress = 0;
                }
            }
        }
    }
}

void HubRequestKinds(SerialTask &t, HubModule *spy) {
    const bool cycle = mplcState(t).flags & kCycleMode;
    HubModule *mods = mplcModules(t);
    int maxG = 0, maxK = 0;
    for (int i = 0; i < t.moduleCount; ++i) {
        HubModule *m = &mods[i];
        if (!isMeter(m))
            continue;
        int g = 0, r = 0, n = 0;
        bool c4 = false;
        countGroups(m, m->count, r, n, &g, &c4);
        int k = r + (n > 0 ? 1 : 0) + (c4 ? 1 : 0);
        if (!cycle)
            g = k = 1;
        maxG = std::max(maxG, g);
        maxK = std::max(maxK, k);
    }
    SpyExtra *x = static_cast<SpyExtra *>(spy->extra);
    x->groups = uint8_t(std::min(maxG, 255));
    x->kinds = uint8_t(std::min(maxK, 255));
}

int HubHistory(uint16_t, SerialTask *t, uint16_t param, RtDateTime *from, RtDateTime *, THistRecord *buffer,
               uint16_t capacity, uint16_t *count) {
    uint16_t dummy = 0;
    if (!count)
        count = &dummy;
    *count = 0;
    if (!from)
        return -1;
    capacity = std::min<uint16_t>(capacity, 12);
    if (!buffer)
        capacity = 0;
    HubModule *mods = mplcModules(*t);
    HubModule *m = nullptr;
    for (int i = 0; i < t->moduleCount && !m; ++i)
        if (mods[i].first < param && param < uint32_t(mods[i].first) + mods[i].count)
            m = &mods[i];
    if (!m || !isMeter(m) || !meterExtra(m)->hub)
        return -1;
    HubSkipCheck(*t, m);
    if (m->flags & kModSkipped)
        return 0;
    RtDateTime begin = *from;
    if (begin.second) {
        dtAddInterval(begin, RtDateTime{0, 0, 0, 0, 30, 0, 0, 0});
        begin.second = 0;
    }
    begin.minute = uint16_t(begin.minute - begin.minute % 30);
    begin.msec = 0;
    if (m->kind == KindM233) {
        MeterExtra *x = meterExtra(m);
        if (!x->cache) {
            if (capacity) {
                x->cache = static_cast<ProfileCacheRec *>(RMemGet(sizeof(ProfileCacheRec) * capacity));
                x->cacheCapacity = x->cache ? capacity : 0;
            }
        } else if (x->cacheCount && dtCompare(x->cache[0].when, begin) == 0) {
            const int channel = 0;
            for (uint16_t i = 0; i < x->cacheCount && *count < capacity; ++i)
                histRecord(buffer[(*count)++], x->cache[i].channel[channel], x->cache[i].when);
            return 0;
        } else {
            x->cacheCount = 0;
        }
    }
    if (exchangeStart(*t) != 0)
        return -1;
    MplcState &st = mplcState(*t);
    meterNow(st.stepStart);
    st.stepState = 2;
    HubPlcNetPoints(*t);
    HubManage(*t);
    int rc = 0;
    HubModule *hub = meterExtra(m)->hub;
    if (!(m->flags & kModAnswering) || !hub || !(hub->flags & kModAnswering) || !(m->flags & kModHistoryReady)) {
        *count = 189;
        rc = -1;
    }
    exchangeEnd(*t);
    st.stepState = 0;
    HubPlcNetPoints(*t);
    return rc;
}

RtDateTime mplcNow() {
    RtDateTime r{};
    meterNow(r);
    return r;
}

uint32_t mplcPackedNow() {
    uint32_t p = 0;
    dtPack(mplcNow(), &p);
    return p;
}

} // namespace rt
