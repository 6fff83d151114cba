/*
 * Binds serial tasks to protocol modules by type number and runs their steps: global values are
 * copied into the task's parameters, the module's exchange runs, and outputs are copied back.
 * dispatchProtocol must succeed first, because a step returns at once for a task without a
 * protocol. The settings readers and readModuleConfig walk little-endian byte records, checking
 * each item against the end before using it.
 */
#include "SerialTask.h"

#include <cstring>
#include <vector>

#include "MeterLink.h"
#include "RtDateTime.h"
#include "Runtime.h"
#include "SerialPorts.h"

namespace rt {

std::vector<const ProtocolModule *> builtInProtocols(); // Protocols.cpp

namespace {

// Built on first use, so the table is ready even when a module is added before any task has been
// dispatched.
std::vector<const ProtocolModule *> &protocolTable() {
    static std::vector<const ProtocolModule *> table = builtInProtocols();
    return table;
}

// The period lives in the task's configuration record, at bytes 7 to 10, so a change here is a
// change to that record.
uint32_t cyclePeriod(const SerialTask &t) {
    return t.config ? getLe32(t.config + 7) : 0;
}
void setCyclePeriod(SerialTask &t, uint32_t v) {
    if (t.config)
        putLe32(t.config + 7, v);
}

} // namespace

SerialTasks &serialTasks() {
    static SerialTasks s;
    return s;
}

void clearSerialTasks() {
    SerialTasks &s = serialTasks();
    // Pointers are dropped, not freed; the memory behind them must be released by whoever owns it.
    for (SerialTask &t : s.task)
        t = SerialTask{};
    s.count = 0;
}

const ProtocolModule *findProtocol(uint16_t type) {
    for (const ProtocolModule *m : protocolTable())
        if (m->protocolType == type)
            return m;
    return nullptr;
}

void addProtocolModule(const ProtocolModule *module) {
    auto &table = protocolTable();
    // A module of a type already listed takes the old one's place, so each added type has one
    // entry. Tasks already dispatched keep their old module pointer until they are dispatched
    // again.
    for (auto &m : table)
        if (m->protocolType == module->protocolType) {
            m = module;
            return;
        }
    table.push_back(module);
}

bool dispatchProtocol(SerialTask &t) {
    // Cleared before the checks, so a refused task cannot keep the module or change queue of an
    // earlier dispatch.
    t.protocol = nullptr;
    t.protocolName = nullptr;
    t.protocolFlag = 0;
    t.changeQueue = nullptr;
    if (t.port > kMaxPort) {
        msgLine("ProtocolType=%d, Port=%d, MAXPORT=%d", t.ProtocolType, t.port, kMaxPort);
        msgLine("Protocol skiped");
        return false;
    }
    const ProtocolModule *m = findProtocol(t.ProtocolType);
    if (!m)
        return false;
    t.protocol = m;
    t.protocolName = m->name;
    t.protocolFlag = m->protocolFlag;
    return true;
}

bool isOutput(const SerialTask &t, int k) {
    // A map entry has three bytes: a 16-bit global index, then flags. Entry 2 has its index at
    // bytes 6 and 7 and its flags at byte 8.
    return t.map[3 * k + 2] & kMapOutput;
}
uint16_t globalIndexOf(const SerialTask &t, int k) {
    return getLe16(t.map + 3 * k);
}

uint32_t serialTaskStep(SerialTask &t) {
    Runtime &r = runtime();
    if (r.fatal || !r.glob || !t.protocol)
        return 0;
    t.exchangeCount = 0;
    t.errorCount = 0;
    t.inExchange = 0;
    t.exchangeAllowed = 1;
    const uint32_t saved = cyclePeriod(t);
    t.stepStart = msOfDay();
    if (t.protocol->preStep)
        t.protocol->preStep(&t);
    // Read after preStep, so the returned duration leaves out the time spent there.
    const uint32_t t0 = msOfDay();
    if (t.exchangeAllowed) {
        setCyclePeriod(t, saved);
        if (t.changeQueue)
            CQReset(t.changeQueue);
        for (int k = 0; k < t.quanParams; ++k) {
            const uint16_t g = globalIndexOf(t, k);
            // An index outside the global array is skipped, here and on the way back; the task's
            // parameter keeps its earlier value.
            if (g >= r.quanGlob)
                continue;
            TCtrlValue &ge = r.glob[g];
            if (!isOutput(t, k) && ge.quality == kQualityGood)
                ge.typeFlags |= kFlagChanged;
            t.pParams[k] = ge;
            // The task's copy, taken just before, keeps the changed flag while the global loses
            // it, so a change marked later shows up as a new one.
            ge.typeFlags &= uint8_t(~kFlagChanged);
        }
        t.inExchange = 1;
        // A module without an exchange function gives -1 and so counts as an error in each step
        // that gets here.
        const int rc = t.protocol->exchange ? t.protocol->exchange(&t) : -1;
        t.inExchange = 0;
        for (int k = 0; k < t.quanParams; ++k) {
            const uint16_t g = globalIndexOf(t, k);
            TCtrlValue &e = t.pParams[k];
            e.typeFlags &= uint8_t(~kFlagChanged);
            // Runs whatever the exchange returned, so outputs the module set before failing still
            // reach the globals. Locked outputs are not copied.
            if (g < r.quanGlob && isOutput(t, k) && !isLocked(e))
                r.glob[g] = e;
        }
        if (rc != 0) {
            ++t.errorCount;
            // Must follow the copy back, which would otherwise overwrite the failed quality. It
            // also marks locked outputs.
            if (rc == -6)
                for (int k = 0; k < t.quanParams; ++k)
                    if (isOutput(t, k) && globalIndexOf(t, k) < r.quanGlob)
                        r.glob[globalIndexOf(t, k)].quality = kQualityStepFailed;
        }
        t.exchangeCount = 1;
    } else {
        setCyclePeriod(t, 30000);
    }
    t.lastDuration = elapsedMs(t0, msOfDay());
    return t.lastDuration;
}

uint32_t baudCodeToRate(uint32_t code) {
    static const uint32_t rates[] = {0, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    // Codes 1 to 10 select a rate, for example 6 gives 9600; any other code gives 0.
    return code >= 1 && code <= 10 ? rates[code] : 0;
}

uint32_t framePauseByRate(uint32_t rate) {
    switch (rate) {
    case 300:
        return 150;
    case 600:
        return 100;
    case 1200:
        return 75;
    case 2400:
        return 37;
    case 4800:
        return 22;
    case 9600:
        return 200;
    default:
        return 20;
    }
}

// Drops bytes left in both directions before polling starts. The answer capacity stored in the
// slot is what portRecv reads up to when its caller passes a length of 0.
int exchangeStart(SerialTask &t) {
    portPurge(t.port);
    if (PortSlot *s = portSlot(t.port)) {
        s->requestCapacity = t.txCapacity;
        s->answerCapacity = t.rxCapacity;
    }
    if (tunnelMode())
        return tunnelStart(t.port);
    return 0;
}

int exchangeEnd(SerialTask &) {
    return 0;
}

namespace {
// Value size of a setting item by its type; -1 for a type outside the list.
int valueSize(uint8_t type, const uint8_t *v, const uint8_t *end) {
    switch (type) {
    case 1:
    case 9:
        return 1;
    case 2:
    case 10:
        return 2;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return 4;
    case 8: {
        // The size of a text includes its closing zero, so "AB" takes 3 bytes. The search stops at
        // the end of the list, and a text with no zero before it makes the list bad.
        const void *nul = std::memchr(v, 0, size_t(end - v));
        return nul ? int(static_cast<const uint8_t *>(nul) - v) + 1 : -1;
    }
    default:
        return -1;
    }
}
} // namespace

// Walks item by item, since each type sets its own length. In the bytes 1, 1, 7, 5, 2, 16, 0 a
// search for key 5 skips the first three, returns type 2 and points at the 16. Damage behind the
// wanted item goes unnoticed, because the walk stops at the first match.
int findSetting(const SettingsList &list, uint8_t key, const uint8_t **value) {
    if (!list.items || !value || key == 0)
        return 255;
    const uint8_t *p = list.items;
    const uint8_t *end = list.items + list.length;
    for (int i = 0; i < list.count; ++i) {
        if (end - p < 2)
            return 255;
        const uint8_t k = p[0], type = p[1];
        const uint8_t *v = p + 2;
        const int size = valueSize(type, v, end);
        if (size < 0 || end - v < size)
            return 255;
        if (k == key) {
            *value = v;
            return type;
        }
        p = v + size;
    }
    return 0;
}

// Takes the default when the key is absent, the list is bad or the type is another one, including
// the 4-byte types that settingNumber accepts.
uint32_t settingSmall(const SettingsList &list, uint8_t key, uint32_t def) {
    const uint8_t *v = nullptr;
    switch (findSetting(list, key, &v)) {
    case 1:
        return v[0];
    case 2:
        return getLe16(v);
    case 9:
        return v[0] ? 1 : 0;
    default:
        return def;
    }
}

uint32_t settingNumber(const SettingsList &list, uint8_t key, uint32_t def) {
    const uint8_t *v = nullptr;
    switch (findSetting(list, key, &v)) {
    case 1:
        return v[0];
    case 2:
        return getLe16(v);
    case 9:
        return v[0] ? 1 : 0;
    case 3:
    case 7:
        return getLe32(v);
    default:
        return def;
    }
}

const char *settingText(const SettingsList &list, uint8_t key, const char *def) {
    const uint8_t *v = nullptr;
    // The pointer leads into the list itself, so it is valid only as long as those bytes.
    // findSetting has already made sure of the closing zero.
    return findSetting(list, key, &v) == 8 ? reinterpret_cast<const char *>(v) : def;
}

SettingsList taskSettings(const SerialTask &t) {
    return SettingsList{t.settings, t.settingsCount, t.settingsLength};
}

// Moves p only on success, so after a false result the caller cannot go on to the next record. By
// then out may be partly filled.
bool readModuleConfig(const SerialTask &t, int module, const uint8_t *&p, const uint8_t *end, ModuleConfig &out) {
    out = ModuleConfig{};
    if (!p || end - p < 19) {
        msgLine("Task %d: module %d config error (record past the end)! Break....", t.taskIndex, module + 1);
        return false;
    }
    const uint16_t size = getLe16(p + 14);
    const uint16_t l2 = getLe16(p + 17);
    // The record is a 19-byte header, then the settings, then the data. With size 40 and 6
    // settings bytes, the data is bytes 25 to 39.
    if (size < 19u + l2 || size > end - p) {
        msgLine("Task %d: module %d config error (size %u)! Break....", t.taskIndex, module + 1, unsigned(size));
        return false;
    }
    out.firstParam = getLe16(p);
    out.quanParams = getLe16(p + 2);
    // Added in 32 bits, so 65535 + 1 is refused instead of wrapping to 0.
    if (uint32_t(out.firstParam) + out.quanParams > t.quanParams) {
        msgLine("Task %d: module %d config error (params %u+%u > %u)! Break....", t.taskIndex, module + 1,
                unsigned(out.firstParam), unsigned(out.quanParams), unsigned(t.quanParams));
        return false;
    }
    std::memcpy(out.name, p + 4, 10);
    // The ten name bytes may come without a closing zero, so one is added.
    out.name[10] = 0;
    out.settings = SettingsList{p + 19, p[16], l2};
    out.data = p + 19 + l2;
    out.dataEnd = p + size;
    p += size;
    return true;
}

} // namespace rt
