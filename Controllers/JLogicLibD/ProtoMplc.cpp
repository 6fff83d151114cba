// mPLC-II hubs (protocol type 32, "mPLC-II"): the hubs' configuration, segments, node lists,
// clocks and file systems, which configured meter each hub reaches, status and command points.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/StationFolder.h"
#include <QDir>

#include "MeterLink.h"
#include "Mplc.h"
#include "Platform/SafeFile.h"
#include "RtDateTime.h"
#include "Runtime.h"
#include "SerialPorts.h"

namespace rt {
namespace {

uint32_t moduleSize() {
    return sizeof(HubModule);
}

// The words are tried in this order and the first one found wins, so a name holding both "M203"
// and "Hub" gives KindM203. The search is case-sensitive. KindNone makes setCfgModules leave the
// module without points and preStep keep it out of its lists.
uint8_t kindOfName(const char *name) {
    if (std::strstr(name, "M203"))
        return KindM203;
    if (std::strstr(name, "Hub"))
        return KindHub;
    if (std::strstr(name, "M233"))
        return KindM233;
    if (std::strstr(name, "Spy"))
        return KindSpy;
    if (std::strstr(name, "PLC-NET"))
        return KindPlcNet;
    return KindNone;
}

// Payload of the answer in the receive buffer and its length.
const uint8_t *answer(const SerialTask &t) {
    // Index 0 of this payload is the answer code that HubCommand checks, so the data proper starts
    // at index 1.
    return t.rxBuffer + 8;
}
uint32_t answerLength(const SerialTask &t) {
    // The length counts the answer code as well, so an answer with no data has length 1.
    return t.rxBuffer[7];
}
// Callers fill this from index 1 before calling HubCommand, which writes the command code into
// index 0 itself.
uint8_t *payload(SerialTask &t) {
    return t.txBuffer + 8;
}

// Does nothing for a null or locked element. The raw write is followed by clearing the no-value
// flag and setting good quality, so the date counts as a valid value.
void setDateTime(TCtrlValue *e, uint32_t packed) {
    if (!e || isLocked(*e))
        return;
    setType(*e, DATETIME);
    elemSetRaw(*e, packed);
    e->typeFlags &= uint8_t(~kFlagNoValue);
    e->quality = kQualityGood;
}

// A null element counts as unchanged, so the result of mplcParam can be passed in untested.
bool changed(const TCtrlValue *e) {
    return e && (e->typeFlags & kFlagChanged);
}
void clearChanged(TCtrlValue *e) {
    if (e)
        e->typeFlags &= uint8_t(~kFlagChanged);
}

// Fills one HubModule per configured module. It returns -1 at the first record that cannot be read
// or the first allocation that fails, and the modules handled before that stay filled.
int setCfgModules(SerialTask *t, const uint8_t *cfg, const uint8_t *end) {
    HubModule *mods = mplcModules(*t);
    const uint8_t *p = cfg;
    for (int i = 0; i < t->moduleCount; ++i) {
        ModuleConfig mc;
        if (!readModuleConfig(*t, i, p, end, mc))
            return -1;
        HubModule &m = mods[i];
        // Clearing first leaves extra and points null. Later loops test points before indexing,
        // because a module of unknown kind can have a count but no point array.
        std::memset(&m, 0, sizeof m);
        m.address = settingNumber(mc.settings, 1, 1);
        m.first = mc.firstParam;
        m.count = mc.quanParams;
        // Numbers start at 1, which leaves 0 in currentModule free to mean that no module is being
        // served.
        m.number = uint16_t(i + 1);
        m.kind = kindOfName(mc.name);
        if (m.kind == KindNone)
            continue;
        size_t extra = 0;
        switch (m.kind) {
        case KindM203:
        case KindM233:
            extra = sizeof(MeterExtra);
            break;
        case KindSpy:
            extra = sizeof(SpyExtra);
            break;
        case KindHub:
            extra = sizeof(HubExtra);
            break;
        default:
            break;
        }
        if (extra) {
            m.extra = RMemGet(extra);
            if (!m.extra)
                return -1;
        }
        if (m.kind == KindM233) {
            MeterExtra *x = meterExtra(&m);
            x->factorA = 1.0f;
            x->coefficient = 1.0f;
            const uint8_t *v = nullptr;
            // The setting is copied as a raw four-byte value only when findSetting returns 5;
            // otherwise the coefficient stays at 1.0.
            if (findSetting(mc.settings, 2, &v) == 5)
                std::memcpy(&x->coefficient, v, 4);
            x->constant = 1000;
        }
        if (m.kind == KindM203 || m.kind == KindM233)
            meterExtra(&m)->position = 0;
        if (m.count == 0)
            continue;
        m.points = static_cast<MplcPoint *>(RMemGet(sizeof(MplcPoint) * m.count));
        if (!m.points)
            return -1;
        // Hubs and meters store two bytes per point, operation then argument, while Spy and
        // PLC-NET modules store the operation alone. Point 3 is therefore read from bytes 6 and 7
        // in the first case and from byte 3 in the second.
        const bool withArgument = m.kind != KindSpy && m.kind != KindPlcNet;
        const size_t step = withArgument ? 2 : 1;
        std::vector<MplcPoint> front, commands;
        for (uint16_t k = 0; k < m.count; ++k) {
            const size_t at = k * step;
            MplcPoint pt{k, 0, 0};
            // Points beyond the end of the data keep operation 0 and argument 0, so for a hub or
            // meter they act as the status point that tells whether it answers.
            if (mc.data + at < mc.dataEnd)
                pt.op = mc.data[at];
            if (withArgument && mc.data + at + 1 < mc.dataEnd)
                pt.arg = mc.data[at + 1];
            const uint32_t taskParam = uint32_t(m.first) + k;
            const bool input = taskParam < t->quanParams && !isOutput(*t, int(taskParam));
            // Points with an operation whose parameter is not an output are taken as commands.
            // Only 15 are accepted because their count has to fit four bits; further ones go among
            // the ordinary points.
            if (pt.op != 0 && input && commands.size() < 15)
                commands.push_back(pt);
            else
                front.push_back(pt);
        }
        // Sorting by operation, then argument, brings the status points (operation 0) to the
        // front. Each point carries its own parameter index, so moving it does not change which
        // parameter it serves.
        std::stable_sort(front.begin(), front.end(), [](const MplcPoint &a, const MplcPoint &b) {
            return a.op != b.op ? a.op < b.op : a.arg < b.arg;
        });
        std::copy(front.begin(), front.end(), m.points);
        // Commands go after the sorted points in configuration order, so they form the tail of the
        // array and their count is enough to find them.
        std::copy(commands.begin(), commands.end(), m.points + front.size());
        // The command count takes the upper four bits, so 3 commands give 0x30. The lower four
        // bits start at zero and are free for state flags; 16 commands would overflow the byte and
        // read as none.
        m.flags = uint8_t(commands.size() << 4);
    }
    return 0;
}

// Creates the protocol state, reads the task settings with out-of-range values replaced or
// limited, and sets up the line and buffers. Returns -1 when memory runs out.
int initSerialTask(SerialTask *t) {
    MplcState *st = static_cast<MplcState *>(RMemGet(sizeof(MplcState)));
    if (!st)
        return -1;
    t->protocolState = st;
    const SettingsList s = taskSettings(*t);
    uint32_t port = settingSmall(s, 1, 1);
    if (port == 0)
        port = 1;
    // Only codes 1 to 10 are accepted; 0 or anything higher falls back to code 6.
    uint32_t baud = settingSmall(s, 2, 6);
    if (baud == 0 || baud > 10)
        baud = 6;
    const uint32_t timeout = settingNumber(s, 3, 1000);
    st->attempts = uint8_t(settingSmall(s, 4, 0));
    st->syncClock = settingSmall(s, 5, 0) ? 1 : 0;
    uint32_t cycle = settingNumber(s, 6, 1000);
    if (cycle < 10)
        cycle = 10;
    // The factor is held between 1 and 10 and multiplies the frame pause belonging to the baud
    // rate, so a setting of 25 gives ten times the basic pause.
    uint32_t factor = settingSmall(s, 7, 1);
    if (factor == 0)
        factor = 1;
    if (factor > 10)
        factor = 10;
    st->goodData = settingNumber(s, 8, 600);
    st->searchTime = settingNumber(s, 9, 300);
    if (settingSmall(s, 10, 1))
        st->flags |= kCycleMode;
    t->port = int(port);
    t->baud = baudCodeToRate(baud);
    t->dataBits = 8;
    t->parity = 0;
    t->stopBits = 0;
    t->answerTimeout = timeout;
    t->framePause = factor * framePauseByRate(t->baud);
    // The limited cycle is written back into the task's own configuration record, since the
    // protocol state has no copy of it.
    if (t->config)
        putLe32(t->config + 7, cycle);
    // Both buffers share one block: 64 bytes for requests, then 200 for answers. A full node page
    // needs 8 header bytes plus a payload of 2 + 32 * 4 = 130, which fits the answer part.
    uint8_t *block = static_cast<uint8_t *>(RMemGet(64 + 200));
    if (!block)
        return -1;
    t->txBuffer = block;
    t->txCapacity = 64;
    t->rxBuffer = block + 64;
    t->rxCapacity = 200;
    msgLine("mPLC2  protocol data:");
    msgLine("  port: %d, baud: %d, timeout: %d, retries=%d, tautbit: %d", int(port), int(t->baud), int(timeout),
            st->attempts, int(t->framePause));
    msgLine("  sync_time: %s, good_data: %d, search time: %d", st->syncClock ? "True" : "False", int(st->goodData),
            int(st->searchTime));
    msgLine("  cycle mode:%s", (st->flags & kCycleMode) ? "True" : "False");
    // Rows of class 1 are changed to class 2 in place. Running this again finds no class 1 rows,
    // so repeated initialisation does no further change.
    RegisterEntry *table = m203Table();
    for (int i = 0; i < 34; ++i)
        if (table[i].cls == 1)
            table[i].cls = 2;
    return 0;
}

// Drops later modules whose address an earlier one of the list has.
void dropDuplicates(HubModule *&head) {
    // Only the low 16 bits are compared, the same part HubCommand puts into a request, so
    // 0x00011234 and 0x00021234 count as duplicates. The first module is never removed, so the
    // head stays as it was.
    for (HubModule *a = head; a; a = a->next) {
        HubModule *prev = a;
        for (HubModule *b = a->next; b;) {
            if ((b->address & 0xFFFF) == (a->address & 0xFFFF)) {
                msgLine("duplicate modules N=%d with N=%d  addr=0x%04X ", a->number, b->number,
                        unsigned(b->address & 0xFFFF));
                // The previous pointer stays where it is after a removal, so several duplicates in
                // a row are all unlinked.
                prev->next = b->next;
                b->next = nullptr;
                b = prev->next;
            } else {
                prev = b;
                b = b->next;
            }
        }
    }
}

// Rebuilds the hub, meter and status lists from the module array in configuration order. A meter
// that already belongs to a hub is left in that hub's found list and is not counted as unfound.
void preStep(SerialTask *t) {
    MplcState &st = mplcState(*t);
    HubModule *mods = mplcModules(*t);
    // Each entry points at the link to fill next, so appending to an empty list and to a filled
    // one is the same step.
    HubModule **tails[3] = {&st.hubs, &st.meters, &st.status};
    st.hubs = st.meters = st.status = nullptr;
    // Old links must go before the new ones are made, or the last module of a list could still
    // point into an earlier chain.
    for (int i = 0; i < t->moduleCount; ++i)
        mods[i].next = nullptr;
    for (int i = 0; i < t->moduleCount; ++i) {
        HubModule *m = &mods[i];
        int list = -1;
        if (m->kind == KindHub)
            list = 0;
        else if ((m->kind == KindM203 || m->kind == KindM233) && !meterExtra(m)->hub)
            list = 1; // found meters live in their hub's list
        else if (m->kind == KindSpy || m->kind == KindPlcNet)
            list = 2;
        if (list < 0)
            continue;
        *tails[list] = m;
        tails[list] = &m->next;
    }
    dropDuplicates(st.hubs);
    dropDuplicates(st.meters);
    dropDuplicates(st.status);
    // Counted after duplicates are dropped. From here on unfound equals the length of the meters
    // list: HubReadNodes lowers it for each meter taken out and HubLost raises it for each one put
    // back.
    st.unfound = 0;
    for (HubModule *m = st.meters; m; m = m->next)
        ++st.unfound;
}

// The length includes the command byte itself. Command 0x15, for example, sends 5 bytes: the code
// and a four-byte address.
struct CommandInfo {
    uint8_t command;
    uint8_t length; // 0: the caller's
    uint8_t expected;
};

// Returns null for a code not in the table. nodeLinks uses the result without a test, so the codes
// it sends, 0x15 and 0x1F, must stay listed.
const CommandInfo *commandInfo(uint8_t c) {
    static const CommandInfo table[] = {{0x00, 2, 0x80}, {0x01, 8, 0x81}, {0x14, 0, 0x94}, {0x15, 5, 0x15},
                                        {0x19, 2, 0x99}, {0x1D, 1, 0x1D}, {0x1F, 9, 0x9F}, {0x7D, 1, 0x7D},
                                        {0x80, 1, 0x80}, {0x81, 1, 0x81}, {0x90, 2, 0x90}, {0x94, 5, 0x94},
                                        {0x99, 1, 0x99}};
    for (const CommandInfo &i : table)
        if (i.command == c)
            return &i;
    return nullptr;
}

// Hub date and time of a 0x81 answer: binary fields, standard time, normalised.
RtDateTime hubTime(const SerialTask &t) {
    const uint8_t *a = answer(t);
    RtDateTime r{};
    r.second = a[1];
    r.minute = a[2];
    r.hour = a[3];
    // The hub counts days and months from 0 and years from 2000, so bytes 14, 5 and 24 mean 15
    // June 2024. Byte 4 is the weekday, which is not needed for the time.
    r.day = uint16_t(a[5] + 1);
    r.month = uint16_t(a[6] + 1);
    r.year = uint16_t(a[7] + 2000);
    r.winter = 1;
    dtNormalize(r);
    return r;
}

// Brings one hub up to date: configuration, segment count, node list while meters are still
// unfound, and clock. Returns 0 or a negative code for the step that failed, which checkText turns
// into a message. A failed command has already released the hub's meters through HubLost.
int HubCheck(SerialTask &t, HubModule *hub) {
    MplcState &st = mplcState(t);
    HubExtra *x = hubExtra(hub);
    // Sent only to a hub that was not answering, before anything else is asked of it.
    if (!(hub->flags & kModAnswering) && HubCommand(t, hub, 0x1D) != 0)
        return -1;
    if (HubCommand(t, hub, 0x80) != 0)
        return -2;
    x->cfg = answer(t)[1];
    if ((st.flags & kReqSearch) && !(x->cfg & 0x01)) {
        payload(t)[1] = uint8_t(x->cfg & 0x01);
        if (HubCommand(t, hub, 0x00) != 0)
            return -4;
    }
    if (HubCommand(t, hub, 0x99) != 0)
        return -6;
    uint8_t segments = answer(t)[1];
    // Without cycle mode a single segment is used, however many the hub reports.
    if (!(st.flags & kCycleMode) && segments > 1)
        segments = 1;
    const uint8_t before = x->segments;
    x->segments = segments;
    // The zero is already stored at this point, so the next non-zero count is seen as a change and
    // the meters are laid out again.
    if (segments == 0)
        return -7;
    // The meters' slots are laid out for a given segment count, so a change lays out every found
    // meter anew and marks its history as not ready.
    if (segments != before) {
        for (HubModule *m = x->found; m; m = m->foundNext) {
            MeterLayoutSlots(t, hub, m);
            m->flags &= uint8_t(~kModHistoryReady);
        }
        x->hubFlags |= 0x02;
    }
    // With no unfound meters left the node list is not needed, which saves reading its pages on
    // every pass.
    if (st.unfound) {
        if (HubReadNodes(t, hub) != 0)
            return -5;
    }
    if (st.syncClock) {
        if (HubCommand(t, hub, 0x81) != 0)
            return -8;
        const RtDateTime h = hubTime(t);
        // The weekday is taken now because the next command reuses the receive buffer. It is sent
        // back unchanged when the clock is set.
        const uint8_t weekday = answer(t)[4];
        const RtDateTime c = mplcNow();
        // Smaller differences are tolerated in either direction, so the hub is not written to on
        // every pass.
        if (std::abs(dtDifference(c, h)) > 60000) {
            msgLine("set new time");
            uint8_t *p = payload(t);
            p[1] = uint8_t(c.second);
            p[2] = uint8_t(c.minute);
            p[3] = uint8_t(c.hour);
            p[4] = weekday;
            // The reverse of hubTime: days and months go back to counting from 0 and the year to
            // an offset from 2000, so 2024 is sent as 24.
            p[5] = uint8_t(c.day - 1);
            p[6] = uint8_t(c.month - 1);
            p[7] = uint8_t(c.year - 2000);
            if (HubCommand(t, hub, 0x01) != 0)
                return -9;
        }
    }
    return 0;
}

const char *checkText(int rc) {
    switch (rc) {
    case -1:
        return "hub: clear query error";
    case -2:
        return "hub: get config error";
    case -4:
        return "hub: set config error";
    case -5:
        return "hub: read list nodes error";
    case -6:
        return "hub: read segment count: error";
    case -7:
        return "hub: segment count is zero";
    case -8:
        return "hub: get dt error";
    case -9:
        return "hub: set new dt error";
    default:
        // Codes without a text give null, and HubManage then logs the number instead.
        return nullptr;
    }
}

// Reads node-list pages, calling `each` for every address; -1 on a failed or short answer.
template <class F> int readPages(SerialTask &t, HubModule *hub, int maxPages, bool stopOnShort, F each) {
    for (int page = 0; page < maxPages; ++page) {
        payload(t)[1] = uint8_t(page);
        if (HubCommand(t, hub, 0x90) != 0)
            return -1;
        const uint8_t *a = answer(t);
        const uint32_t len = answerLength(t);
        // The answer repeats the page number; one that belongs to another page ends the read as a
        // failure.
        if (len < 2 || a[1] != page)
            return -1;
        // A page holds the answer code, the page number and then four-byte addresses, so length
        // 130 gives (130 - 1) / 4 = 32.
        const uint32_t n = (len - 1) / 4;
        bool more = true;
        // The rounding can count one address too many for a cut-off page: length 5 gives n = 1,
        // but the address would need 6 bytes. The second test stops before reading it.
        for (uint32_t i = 0; i < n && 2 + 4 * i + 4 <= len; ++i)
            if (!each(getLe32(a + 2 + 4 * i)))
                more = false;
        // A page with fewer than 32 addresses is the last. A list of exactly 64 takes three
        // requests, the third returning an empty page.
        if (!more || (stopOnShort && n < 32))
            return 0;
    }
    return 0;
}

// Serves points of operation 0, where the argument selects the value. Arguments not handled here
// get quality 0, including 6 to 12, which hubStatistics fills afterwards for hubs.
void statusPointValue(SerialTask &t, HubModule *m, const MplcPoint &p) {
    TCtrlValue *e = mplcParam(t, m, p.param);
    if (!e)
        return;
    switch (p.arg) {
    case 0:
        ParSetInt(e, (m->flags & kModAnswering) ? 1 : 0);
        break;
    case 1:
        setType(*e, DATETIME);
        break;
    case 3: {
        HubModule *hub = (m->kind == KindM203 || m->kind == KindM233) ? meterExtra(m)->hub : nullptr;
        ParSetInt(e, hub ? int32_t(hub->address & 0xFFFF) : -1);
        break;
    }
    case 5:
        setType(*e, DATETIME);
        // The point gets its date type in any case, but a value only when an M233 meter has a
        // record address.
        if (m->kind == KindM233 && meterExtra(m)->recordAddress)
            setDateTime(e, meterExtra(m)->recordTime);
        break;
    default:
        setQuality(e, 0);
        break;
    }
}

void HubStatusPoints(SerialTask &t, HubModule *m) {
    for (uint16_t i = 0; m->points && i < m->count; ++i)
        if (m->points[i].op == 0)
            statusPointValue(t, m, m->points[i]);
}

void hubStatistics(SerialTask &t, HubModule *hub) {
    // Argument 6 shows stats[1], argument 11 shows stats[6] and argument 12 shows stats[0].
    static const int order[7] = {1, 2, 3, 4, 5, 6, 0}; // arguments 6-12
    HubExtra *x = hubExtra(hub);
    for (uint16_t i = 0; hub->points && i < hub->count; ++i) {
        const MplcPoint &p = hub->points[i];
        if (p.op == 0 && p.arg >= 6 && p.arg <= 12)
            ParSetInt(mplcParam(t, hub, p.param), x->stats[order[p.arg - 6]]);
    }
}

// Serves the hub's points with a non-zero operation. A failed exchange returns -1 at once and
// leaves the remaining points untouched; HubMeterPass then marks the hub as not answering.
int HubPoints(SerialTask &t, HubModule *hub) {
    HubExtra *x = hubExtra(hub);
    bool clockRead = false;
    RtDateTime clock{};
    for (uint16_t i = 0; hub->points && i < hub->count; ++i) {
        const MplcPoint &p = hub->points[i];
        if (p.op == 0)
            continue;
        hub->lastPoll = mplcPackedNow();
        TCtrlValue *e = mplcParam(t, hub, p.param);
        bool ok = true, keep = false;
        switch (p.op) {
        case 1:
            // The clock is read once per call, so the time point and the difference point come
            // from the same answer.
            if (!clockRead) {
                if (HubCommand(t, hub, 0x81) != 0) {
                    setQuality(e, kQualityNoValue);
                    return -1;
                }
                clock = hubTime(t);
                clockRead = true;
            }
            if (p.arg == 1) {
                uint32_t packed = 0;
                dtPack(clock, &packed);
                setDateTime(e, packed);
            } else if (p.arg == 2) {
                ParSetInt(e, dtDifference(mplcNow(), clock));
            } else {
                ok = false;
            }
            break;
        case 2:
            ParSetInt(e, x->segments);
            break;
        case 3:
            ParSetInt(e, x->nodeCount);
            break;
        case 4:
            if (changed(e)) {
                int32_t v = 0;
                ParGetInt(e, &v);
                payload(t)[1] = uint8_t(v);
                const int rc = HubCommand(t, hub, 0x19);
                // Cleared whether or not the command went through, so a failed command is not
                // repeated until the value is written again.
                clearChanged(e);
                if (rc == 0)
                    setQuality(e, kQualityGood);
                hub->flags &= uint8_t(~kModAnswering);
                return 0;
            }
            keep = true;
            break;
        case 5:
        case 6:
        case 7:
        case 8:
            // Operations 5 to 8 show configuration bits 0 to 3, so operation 7 shows bit 2.
            ParSetBool(e, (x->cfg >> (p.op - 5)) & 1);
            break;
        case 9:
        case 10:
        case 11:
        case 12: {
            int32_t v = 0;
            if (!changed(e) || ParGetBool(e, &v) != 0) {
                keep = true;
                break;
            }
            clearChanged(e);
            // Operations 9 to 12 write bits 0 to 3. Switching on operation 12 with configuration
            // 0x05 sets bit 0x08 and gives 0x0D.
            const uint8_t bit = uint8_t(1u << (p.op - 9));
            const uint8_t cfg = v ? uint8_t(x->cfg | bit) : uint8_t(x->cfg & ~bit);
            msgLine("command action:%d, cfg=%d", p.op, cfg);
            // The hub is written only when the bit really changes, and the stored configuration
            // follows only after the hub has accepted it.
            if (cfg != x->cfg) {
                payload(t)[1] = cfg;
                if (HubCommand(t, hub, 0x00) != 0) {
                    setQuality(e, kQualityNoValue);
                    return -1;
                }
                x->cfg = cfg;
            }
            break;
        }
        // Reads the whole node list each time. The count shown by operation 3 comes from
        // HubReadNodes, which stops once every meter is found and so may cover only part of the
        // list.
        case 13: {
            int32_t total = 0;
            if (readPages(t, hub, 255, true, [&](uint32_t) {
                    ++total;
                    return true;
                }) != 0) {
                setQuality(e, kQualityNoValue);
                return -1;
            }
            if (total > 0)
                ParSetInt(e, total);
            break;
        }
        case 14:
            ParSetInt(e, x->foundCount);
            break;
        case 15: {
            int32_t n = 0;
            // The meters are polled after the hub's points, so this count reflects their state
            // from before the current polling.
            if (hub->flags & kModAnswering)
                for (HubModule *m = x->found; m; m = m->foundNext)
                    n += (m->flags & kModAnswering) ? 1 : 0;
            ParSetInt(e, n);
            break;
        }
        default:
            ok = false;
            break;
        }
        // A command point with nothing to do keeps the quality it had.
        if (!keep)
            setQuality(e, ok ? kQualityGood : kQualityNoValue);
    }
    return 0;
}

// One polling pass: HubManage checks the hubs, then each hub's points and found meters are served,
// then the meters without a hub, and last the hubs' own status and statistics, which need the
// results of all that.
void HubMeterPass(SerialTask &t) {
    MplcState &st = mplcState(t);
    t.currentModule = 0;
    HubManage(t);
    for (HubModule *hub = st.hubs; hub; hub = hub->next) {
        if (hub->flags & kModSkipped)
            continue;
        HubExtra *x = hubExtra(hub);
        const int rc = HubPoints(t, hub);
        if (rc == 0)
            hub->flags |= kModAnswering;
        else
            hub->flags &= uint8_t(~kModAnswering);
        msgLine("hub %4X, use=%d", unsigned(hub->address), hub->flags & kModAnswering);
        std::memset(x->stats, 0, sizeof x->stats);
        // Bit 0x08 of the configuration must be on for the hub's meters to be polled; with 0x07
        // the pass goes straight to the next hub.
        if (!(x->cfg & 0x08)) {
            msgLine("goto next hub cfg=%d", x->cfg);
            continue;
        }
        for (HubModule *m = x->found; m; m = m->foundNext) {
            HubSkipCheck(t, m);
            // Meters that are skipped or whose hub does not answer are not polled, but their stale
            // check and status points still run below.
            if (!(hub->flags & kModAnswering) || (m->flags & kModSkipped)) {
                m->flags &= uint8_t(~kModAnswering);
            } else {
                t.currentModule = m->number;
                if (MeterCollect(t, m) == 0)
                    MeterRequest(t, m);
            }
            MeterStale(t, m);
            HubStatusPoints(t, m);
            if (!x->found)
                break; // the hub was lost on the way
        }
    }
    // This list also holds meters that HubLost put back during the pass, so their status points
    // show the loss at once.
    for (HubModule *m = st.meters; m; m = m->next) {
        m->flags &= uint8_t(~kModAnswering);
        HubStatusPoints(t, m);
    }
    for (HubModule *hub = st.hubs; hub; hub = hub->next) {
        // The order matters: HubStatusPoints sets quality 0 on the statistics points, and
        // hubStatistics then writes their values.
        HubStatusPoints(t, hub);
        hubStatistics(t, hub);
    }
    t.currentModule = 0;
}

// Node files.

void saveNodes(SerialTask &t) {
    MplcState &st = mplcState(t);
    const std::string folder = nodeFileFolder();
    QDir().mkpath(QString::fromStdString(folder));
    for (HubModule *hub = st.hubs; hub; hub = hub->next) {
        // Only answering hubs are asked for their nodes, so the files of the others stay as they
        // are.
        if (!(hub->flags & kModAnswering))
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "%08X.txt", unsigned(hub->address));
        std::string text;
        for (int page = 0; page < 254; ++page) {
            payload(t)[1] = uint8_t(page);
            if (HubCommand(t, hub, 0x90) != 0)
                break;
            const uint8_t *a = answer(t);
            const uint32_t len = answerLength(t);
            if (len < 2 || a[1] != page)
                break;
            const uint32_t n = (len - 1) / 4;
            for (uint32_t i = 0; i < n && 2 + 4 * i + 4 <= len; ++i) {
                char line[16];
                std::snprintf(line, sizeof line, "%08X\n", unsigned(getLe32(a + 2 + 4 * i)));
                text += line;
            }
            if (n < 32)
                break;
        }
        std::string error;
        if (!platform::replaceFile(folder + "/" + name, text, {}, &error))
            msgLine("err%d, %s", errno, error.c_str());
    }
    // Lists the module number and address of each meter without a hub. With none unfound the file
    // is not written, so one from an earlier save stays in place.
    if (st.unfound) {
        std::string text;
        for (HubModule *m = st.meters; m; m = m->next) {
            char line[32];
            std::snprintf(line, sizeof line, "%d  %08X\n", m->number, unsigned(m->address));
            text += line;
        }
        std::string error;
        if (!platform::replaceFile(folder + "/unknown.txt", text, {}, &error))
            msgLine("err%d, %s", errno, error.c_str());
    }
}

// Sends every address saved by saveNodes back to its hub with command 0x15. A hub without a file
// is logged and passed over, and a failed command ends that hub's list.
void restoreNodes(SerialTask &t) {
    MplcState &st = mplcState(t);
    const std::string folder = nodeFileFolder();
    for (HubModule *hub = st.hubs; hub; hub = hub->next) {
        if (!(hub->flags & kModAnswering))
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "%08X.txt", unsigned(hub->address));
        const std::string path = folder + "/" + name;
        FILE *f = std::fopen(path.c_str(), "rt");
        if (!f) {
            msgLine("err%d, %s", errno, std::strerror(errno));
            continue;
        }
        unsigned address = 0;
        // Reading stops at the end of the file or at the first text that is not a hexadecimal
        // number.
        while (std::fscanf(f, "%08X\n", &address) == 1) {
            putLe32(payload(t) + 1, address);
            if (HubCommand(t, hub, 0x15) != 0)
                break;
        }
        std::fclose(f);
    }
}

void nodeLinks(SerialTask &t) {
    // Only the first hub of the list is served.
    HubModule *hub = mplcState(t).hubs;
    if (!hub)
        return;
    auto dumped = [&](uint8_t command) {
        const CommandInfo *info = commandInfo(command);
        hexDumpLine("-> ", t.txBuffer, 9u + info->length);
        const int rc = HubCommand(t, hub, command);
        hexDumpLine("<- ", t.rxBuffer, 9u + answerLength(t));
        return rc;
    };
    // The fixed node addresses of the first hub's link set-up.
    putLe32(payload(t) + 1, 0x02503465);
    if (dumped(0x15) != 0)
        return;
    putLe32(payload(t) + 1, 0x02503465);
    // Command 0x1F carries two addresses, in bytes 1 to 4 and 5 to 8, which with the code make the
    // 9 bytes given in the table.
    putLe32(payload(t) + 5, 0x02504067);
    dumped(0x1F);
}

bool readableBool(const TCtrlValue *e, int32_t &v) {
    return e && ParGetBool(e, &v) == 0;
}

void plcNetPoint(SerialTask &t, HubModule *m, const MplcPoint &p) {
    MplcState &st = mplcState(t);
    TCtrlValue *e = mplcParam(t, m, p.param);
    if (!e)
        return;
    int32_t v = 0;
    // Shared by the save, restore and link commands. It runs the action only for a changed,
    // readable value that equals 1.
    auto command = [&](const char *start, void (*action)(SerialTask &), const char *finish) {
        if (!changed(e) || !readableBool(e, v))
            return;
        if (e->quality == kQualityGood)
            st.flags = uint8_t(v ? st.flags | kReqSearch : st.flags & ~kReqSearch);
        // Cleared before the action starts, so one write of the point runs it at most once, even
        // if the exchange cannot be started.
        clearChanged(e);
        ParGetInt(e, &v);
        if (v != 1)
            return;
        msgLine("%s", start);
        // The first command of a round opens the exchange and later ones share it; HubPlcNetPoints
        // closes it after the last point.
        if (!st.startedByCommand) {
            st.startedByCommand = true;
            if (exchangeStart(t) != 0)
                return;
        }
        action(t);
        msgLine("%s", finish);
    };
    switch (p.op) {
    case 0: {
        uint32_t packed = mplcPackedNow();
        elemSetRaw(*e, packed);
        e->quality = kQualityGood;
        break;
    }
    case 1:
        if (changed(e) && readableBool(e, v)) {
            // Only a request is stored here; HubManage clears the file systems at the start of the
            // next pass.
            if (v && e->quality == kQualityGood)
                st.flags |= kReqClearFs;
            clearChanged(e);
            msgLine("command clear fs, %d", (st.flags & kReqClearFs) ? 1 : 0);
        }
        break;
    case 2:
        // Unlike the clear command, a value without good quality keeps its changed flag and is
        // looked at again in the next round.
        if (changed(e) && readableBool(e, v) && e->quality == kQualityGood) {
            st.flags = uint8_t(v ? st.flags | kReqSearch : st.flags & ~kReqSearch);
            clearChanged(e);
            msgLine("command search %d", v);
        }
        break;
    case 3:
        setQuality(e, kQualityNoValue);
        break; // a search start time is never recorded
    case 4:
        ParSetInt(e, st.unfound);
        break;
    case 5:
        command("command save", saveNodes, "save finished");
        break;
    case 6:
        command("command restore", restoreNodes, "restore finished");
        break;
    case 7:
        command("command save", nodeLinks, "save finished");
        break;
    case 8:
        ParSetBool(e, (st.flags & kAllSkipped) != 0);
        break;
    default:
        setQuality(e, 0);
        break;
    }
}

void spyPoint(SerialTask &t, HubModule *m, const MplcPoint &p) {
    MplcState &st = mplcState(t);
    TCtrlValue *e = mplcParam(t, m, p.param);
    if (!e)
        return;
    SpyExtra *x = static_cast<SpyExtra *>(m->extra);
    int32_t v = 0;
    switch (p.op) {
    case 18:
        ParSetInt(e, dtDifference(mplcNow(), st.stepStart));
        break;
    case 19:
        ParSetInt(e, st.stepState);
        break;
    case 21:
    case 22:
        // The hub is asked only while either number is still zero; after that both points are
        // served from the stored values.
        if (x->groups == 0 || x->kinds == 0)
            HubRequestKinds(t, m);
        ParSetInt(e, p.op == 21 ? x->groups : x->kinds);
        break;
    case 23:
        if (changed(e) && readableBool(e, v)) {
            if (v && e->quality == kQualityGood)
                st.flags |= kReqClearFs;
            clearChanged(e);
        }
        break;
    default:
        setQuality(e, 0);
        break;
    }
}

// One cycle. Status and command points are served twice: before polling, so that clear and search
// requests take effect in this cycle, and after it, so that they show its results.
int exchange(SerialTask *t) {
    MplcState &st = mplcState(*t);
    meterNow(st.stepStart);
    st.stepState = 1;
    int skipped = 0, hubs = 0;
    for (HubModule *hub = st.hubs; hub; hub = hub->next) {
        HubSkipCheck(*t, hub);
        ++hubs;
        skipped += (hub->flags & kModSkipped) ? 1 : 0;
    }
    // With no hubs at all both counts are 0, which also counts as all skipped, so polling is left
    // out and only the status points are served.
    if (skipped == hubs)
        st.flags |= kAllSkipped;
    else
        st.flags &= uint8_t(~kAllSkipped);
    if (skipped != hubs) {
        HubPlcNetPoints(*t);
        if (exchangeStart(*t) == 0) {
            HubMeterPass(*t);
            exchangeEnd(*t);
        }
    }
    // Reset before the last round of points, so the step state shows 1 in the round before polling
    // and 0 in this one.
    st.stepState = 0;
    HubPlcNetPoints(*t);
    return 0;
}

} // namespace

TCtrlValue *mplcParam(SerialTask &t, HubModule *m, uint16_t param) {
    return moduleParam(t, m->first, m->count, param);
}

// Sends one command and checks that the answer starts with the code the table expects. Any failure
// returns -1 after HubLost, so the hub's found list may be empty when this returns. callerLength
// counts only for commands with table length 0, which is 0x14.
int HubCommand(SerialTask &t, HubModule *hub, uint8_t command, uint32_t callerLength) {
    const CommandInfo *info = commandInfo(command);
    // A code missing from the table returns 0 with nothing sent.
    if (!info)
        return 0;
    MplcState &st = mplcState(t);
    const uint32_t length = info->length ? info->length : callerLength;
    payload(t)[0] = command;
    const uint32_t len = plcBuildRequest(t.txBuffer, uint16_t(hub->address), uint8_t(length));
    uint32_t got = 0;
    const int rc = plcExchange(t, st.attempts, len, &got);
    // A well-received answer with the wrong code, or with no payload, is counted as an error and
    // treated like a failed exchange.
    if (rc == 0 && (answerLength(t) < 1 || answer(t)[0] != info->expected)) {
        ++t.errorCount;
        HubLost(t, hub);
        return -1;
    }
    if (rc != 0) {
        HubLost(t, hub);
        return -1;
    }
    return 0;
}

// Marks the hub as not answering and hands all its found meters back to the end of the unfound
// list, where HubReadNodes of any hub can pick them up again.
void HubLost(SerialTask &t, HubModule *hub) {
    MplcState &st = mplcState(t);
    HubExtra *x = hubExtra(hub);
    hub->flags &= uint8_t(~kModAnswering);
    if (!x->found)
        return;
    HubModule **tail = &st.meters;
    while (*tail)
        tail = &(*tail)->next;
    for (HubModule *m = x->found; m;) {
        // Saved first because the link is cleared below, which also ends any outer loop standing
        // on this meter.
        HubModule *nextFound = m->foundNext;
        m->flags &= uint8_t(~(kModAnswering | kModHistoryReady));
        meterExtra(m)->hub = nullptr;
        m->foundNext = nullptr;
        m->next = nullptr;
        *tail = m;
        tail = &m->next;
        ++st.unfound;
        m = nextFound;
    }
    x->found = nullptr;
    x->foundCount = 0;
}

// Walks the hub's node pages and moves each listed meter from the unfound list to the hub's found
// list. Returns -1 on a failed command or a wrong page.
int HubReadNodes(SerialTask &t, HubModule *hub) {
    MplcState &st = mplcState(t);
    HubExtra *x = hubExtra(hub);
    x->nodeCount = 0;
    for (int page = 0; page < 255; ++page) {
        payload(t)[1] = uint8_t(page);
        if (HubCommand(t, hub, 0x90) != 0)
            return -1;
        const uint8_t *a = answer(t);
        const uint32_t len = answerLength(t);
        if (len < 2 || a[1] != page)
            return -1;
        const uint32_t n = (len - 1) / 4;
        x->nodeCount = uint16_t(x->nodeCount + n);
        for (uint32_t i = 0; i < n && 2 + 4 * i + 4 <= len; ++i) {
            const uint32_t address = getLe32(a + 2 + 4 * i);
            HubModule **link = &st.meters;
            // Here all 32 bits must match, unlike the duplicate check, which compares 16.
            while (*link && (*link)->address != address)
                link = &(*link)->next;
            if (!*link)
                continue;
            // Because link is the pointer leading to the meter, removing the first and a middle
            // one is the same step. The meter then goes to the front of the found list.
            HubModule *m = *link;
            *link = m->next;
            m->next = nullptr;
            m->foundNext = x->found;
            x->found = m;
            --st.unfound;
            MeterLayoutSlots(t, hub, m);
            msgLine("%04X found %4X, unks:%d", unsigned(hub->address), unsigned(m->address), st.unfound);
            ++x->foundCount;
            // Nothing is left to search for, so the remaining pages are not read and nodeCount
            // covers only the pages up to here.
            if (st.unfound == 0)
                return 0;
        }
        if (n < 32)
            return 0;
    }
    return 0;
}

// Looks for changed skip points, operation 0 with argument 2. A true value of good quality marks
// the module as skipped; the changed flag is cleared whatever the quality.
void HubSkipCheck(SerialTask &t, HubModule *m) {
    for (uint16_t i = 0; m->points && i < m->count; ++i) {
        const MplcPoint &p = m->points[i];
        if (p.op != 0 || p.arg != 2)
            continue;
        TCtrlValue *e = mplcParam(t, m, p.param);
        int32_t v = 0;
        if (!changed(e) || ParGetBool(e, &v) != 0)
            continue;
        if (v && e->quality == kQualityGood)
            m->flags |= kModSkipped;
        clearChanged(e);
    }
}

void HubManage(SerialTask &t) {
    MplcState &st = mplcState(t);
    // A clear request goes to every hub, skipped ones included, before the checks, so that
    // HubCheck reads the node lists as they are afterwards.
    if (st.flags & kReqClearFs) {
        for (HubModule *hub = st.hubs; hub; hub = hub->next) {
            HubExtra *x = hubExtra(hub);
            x->hubFlags &= uint8_t(~0x03);
            x->foundCount = 0;
            if (HubCommand(t, hub, 0x7D) == 0) {
                msgLine("clear fs rz=%d, 0x%04X", 1, unsigned(hub->address));
                // The meters found through this hub are released so that they are searched for
                // again. When the command fails, HubCommand has already done this.
                HubLost(t, hub);
            }
        }
        st.flags &= uint8_t(~kReqClearFs);
    }
    for (HubModule *hub = st.hubs; hub; hub = hub->next) {
        if (hub->flags & kModSkipped)
            continue;
        const int rc = HubCheck(t, hub);
        if (rc != 0) {
            if (const char *text = checkText(rc))
                msgLine("%s", text);
            else
                msgLine("hub: rz=%d", rc);
            hub->flags &= uint8_t(~kModAnswering);
        } else {
            hub->flags |= kModAnswering;
        }
    }
    // A search request lasts for one round of hub checks.
    st.flags &= uint8_t(~kReqSearch);
}

void HubPlcNetPoints(SerialTask &t) {
    MplcState &st = mplcState(t);
    // Must be false before the points are served, since the first command to run uses it to open
    // the exchange.
    st.startedByCommand = false;
    for (HubModule *m = st.status; m; m = m->next)
        for (uint16_t i = 0; m->points && i < m->count; ++i) {
            if (m->kind == KindSpy)
                spyPoint(t, m, m->points[i]);
            else
                plcNetPoint(t, m, m->points[i]);
        }
    if (st.startedByCommand)
        exchangeEnd(t);
    st.startedByCommand = false;
}

// Takes the first folder that is set: the environment variable, the runtime's configuration
// folder, the station folder, then the working directory. An empty variable counts as not set.
std::string nodeFileFolder() {
    if (const char *d = std::getenv("VERAN_STATION_CFG"); d && *d)
        return d;
    if (!runtime().cfgFolder.empty())
        return runtime().cfgFolder;
    if (std::string station = platform::stationFolder(); !station.empty())
        return station;
    return "."; // the working directory
}

// The values are matched by position, so they must keep the member order of ProtocolModule.
const ProtocolModule kMplcProtocol{32,      "mPLC-II", moduleSize, setCfgModules, initSerialTask,
                                   preStep, exchange,  HubHistory, nullptr,       1};

} // namespace rt
