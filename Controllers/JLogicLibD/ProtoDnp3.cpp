// DNP3 master protocol module (protocol type 24, "DNP3"): link, transport and application
// layers of the master side over the task's serial line; one outstation per module.
#include "ProtoDnp3.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "ParamOps.h"
#include "RtDateTime.h"
#include "Runtime.h"
#include "SerialPorts.h"

namespace rt {

namespace {

constexpr int kMaxFragment = 2048;

struct DnpSettings {
    uint32_t port, baudCode, timeoutMs, linkRetries, appRetries, maxFrame, checkMaster, startOnce, sleepAfterWrite;
    bool started;
    uint8_t *residual;
    uint32_t residualCap;
    uint8_t *fragment; // reassembly buffer of the transport layer
};

struct DnpPoint {
    uint8_t group, index, ctrl;
    float scale;
};

struct DnpModule {
    uint16_t first, count;
    char name[11];
    uint16_t addr;
    uint8_t resetLink, clearRestart, timeSync, log;
    DnpPoint *points;
};

struct Ctx {
    SerialTask *t;
    DnpModule *m;
    DnpSettings *s;
    uint32_t timeout;
    int maxUser;
    uint32_t resLen = 0;
    uint8_t fcb = 0, expFcb = 0;
    uint8_t seq = 0, expSeq = 0;
    uint32_t sendTime = 0, recvTime = 0;
    int32_t delay = 0;
    DnpParseResult last;
};

DnpSettings &settingsOf(SerialTask &t) {
    return *static_cast<DnpSettings *>(t.protocolState);
}
DnpModule *modulesOf(SerialTask &t) {
    return reinterpret_cast<DnpModule *>(t.pModules);
}

void dnpLog(const DnpModule &m, const char *fmt, ...) {
    if (!m.log)
        return;
    char format[160];
    std::snprintf(format, sizeof format, "DNP3 (Slave %d): %s", m.addr, fmt);
    char line[128]; // a line holds at most 127 characters
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    msgLine("%s", line);
}

// Link layer.

void appendCrc(uint8_t *p, size_t n) {
    putLe16(p + n, DnpCrc(p, n));
}

int frameSize(uint8_t length) {
    const int data = length - 5;
    return 10 + data + 2 * ((data + 15) / 16);
}

int buildFrame(uint8_t *out, uint8_t ctrl, uint16_t dst, uint16_t src, const uint8_t *data, int n) {
    out[0] = 0x05;
    out[1] = 0x64;
    out[2] = uint8_t(5 + n);
    out[3] = ctrl;
    putLe16(out + 4, dst);
    putLe16(out + 6, src);
    appendCrc(out, 8);
    int pos = 10;
    for (int i = 0; i < n; i += 16) {
        const int b = std::min(16, n - i);
        std::memcpy(out + pos, data + i, size_t(b));
        appendCrc(out + pos, size_t(b));
        pos += b + 2;
    }
    return pos;
}

bool writeFrame(Ctx &c, const uint8_t *frame, int len) {
    for (uint32_t attempt = 0; attempt <= c.s->linkRetries; ++attempt) {
        if (portSend(c.t->port, frame, uint32_t(len)) == 0) {
            c.sendTime = msOfDay();
            return true;
        }
    }
    return false;
}

bool sendUserData(Ctx &c, const uint8_t *data, int n) {
    if (n > c.maxUser)
        return false;
    uint8_t frame[320];
    const uint8_t ctrl = uint8_t(0x80 | 0x40 | (c.fcb ? 0x20 : 0) | 4);
    const int len = buildFrame(frame, ctrl, c.m->addr, 0, data, n);
    return writeFrame(c, frame, len);
}

// Takes bytes for the next frame into the receive buffer: residual bytes first, then the line.
int takeBytes(Ctx &c) {
    const uint32_t cap = c.t->rxCapacity;
    uint8_t *rx = c.t->rxBuffer;
    uint8_t *res = c.s->residual;
    if (c.resLen > cap) {
        std::memcpy(rx, res, cap);
        std::memmove(res, res + cap, c.resLen - cap);
        c.resLen -= cap;
        c.recvTime = msOfDay();
        return int(cap);
    }
    const uint32_t have = c.resLen;
    std::memcpy(rx, res, have);
    c.resLen = 0;
    int got = int(have);
    const bool whole = have >= 10 && rx[0] == 0x05 && rx[1] == 0x64 && rx[2] >= 5 && int(have) >= frameSize(rx[2]);
    if (!whole) {
        uint32_t n = cap - have;
        if (portRecv(c.t->port, rx + have, &n, c.timeout) == 0)
            got += int(n);
    }
    c.recvTime = msOfDay();
    return got;
}

void putBack(Ctx &c, const uint8_t *bytes, int n) {
    if (n <= 0)
        return;
    const uint32_t room = c.s->residualCap - c.resLen;
    const uint32_t keep = std::min<uint32_t>(room, uint32_t(n));
    std::memmove(c.s->residual + keep, c.s->residual, c.resLen);
    std::memcpy(c.s->residual, bytes, keep);
    c.resLen += keep;
}

// Reads and checks one frame; the user data goes to out (length in *userLen).
bool readFrame(Ctx &c, uint8_t &ctrl, uint8_t *out, int *userLen) {
    const DnpModule &m = *c.m;
    uint8_t *rx = c.t->rxBuffer;
    int got = takeBytes(c);
    if (got < 10) {
        dnpLog(m, "Error - recived too small frame (%d bytes)", got);
        return false;
    }
    if (rx[0] != 0x05 || rx[1] != 0x64) {
        dnpLog(m, "Error - recived frame with wrong DNP_SIGN (%04x)", unsigned(getLe16(rx)));
        return false;
    }
    if (rx[2] < 5) {
        dnpLog(m, rx[2] == 3 ? "Error - recived frame with wrong length" : "Error - recived wrong length frame");
        return false;
    }
    const int size = frameSize(rx[2]);
    if (got > size) {
        putBack(c, rx + size, got - size);
        got = size;
    }
    ctrl = rx[3];
    if (ctrl & 0x80) {
        dnpLog(m, "Error - recived frame with wrong DIR");
        return false;
    }
    if ((ctrl & 0x40) && (ctrl & 0x10) && uint8_t((ctrl >> 5) & 1) != c.expFcb) {
        dnpLog(m, "Error - recived frame with wrong FCB");
        return false;
    }
    if (c.s->checkMaster && getLe16(rx + 4) != 0) {
        dnpLog(m, "Error - recived frame with wrong master address (%d)", getLe16(rx + 4));
        return false;
    }
    if (getLe16(rx + 6) != m.addr) {
        dnpLog(m, "Error - recived frame with wrong address (%d)", getLe16(rx + 6));
        return false;
    }
    if (DnpCrc(rx, 8) != getLe16(rx + 8)) {
        dnpLog(m, "Error - recived frame with wrong header CRC");
        return false;
    }
    const int data = rx[2] - 5;
    int pos = 10, outLen = 0;
    for (int i = 0; i < data; i += 16) {
        const int b = std::min(16, data - i);
        const bool lastBlock = i + 16 >= data;
        if (pos + b + 2 > got || DnpCrc(rx + pos, size_t(b)) != getLe16(rx + pos + b)) {
            dnpLog(m,
                   lastBlock ? "Error - recived frame with wrong CRC" : "Error - recived frame with wrong block CRC");
            return false;
        }
        std::memcpy(out + outLen, rx + pos, size_t(b));
        outLen += b;
        pos += b + 2;
    }
    *userLen = outLen;
    return true;
}

bool receiveUserData(Ctx &c, uint8_t *out, int *len) {
    uint8_t ctrl;
    if (!readFrame(c, ctrl, out, len))
        return false;
    const uint8_t fn = ctrl & 0x0F;
    if (!(ctrl & 0x40) || (fn != 3 && fn != 4)) {
        dnpLog(*c.m, "Error - recived frame with wrong primary func (%d)", (ctrl & 0x40) ? fn : 16);
        return false;
    }
    if (fn == 3) {
        uint8_t ack[10];
        buildFrame(ack, 0x80, c.m->addr, 0, nullptr, 0);
        if (!writeFrame(c, ack, 10))
            dnpLog(*c.m, "Error while sending confirm");
        c.expFcb ^= 1;
    }
    return true;
}

bool resetLink(Ctx &c) {
    uint8_t frame[10];
    buildFrame(frame, 0xC0, c.m->addr, 0, nullptr, 0);
    for (uint32_t attempt = 0; attempt <= c.s->linkRetries; ++attempt) {
        if (!writeFrame(c, frame, 10))
            continue;
        uint8_t ctrl;
        uint8_t data[256];
        int len = 0;
        if (readFrame(c, ctrl, data, &len) && !(ctrl & 0x40) && (ctrl & 0x0F) == 0) {
            c.fcb = c.expFcb = 1;
            c.seq = c.expSeq = 0;
            return true;
        }
    }
    return false;
}

// Transport layer: one segment out, segments in until FIN (at most 2048 bytes).
bool transportSend(Ctx &c, const uint8_t *apdu, int n) {
    uint8_t seg[300];
    if (n + 1 > int(sizeof seg))
        return false;
    seg[0] = 0xC0;
    std::memcpy(seg + 1, apdu, size_t(n));
    return sendUserData(c, seg, n + 1);
}

int transportReceive(Ctx &c) {
    uint8_t *frag = c.s->fragment;
    int total = 0;
    int prevSeq = -1;
    uint8_t data[256];
    for (;;) {
        int len = 0;
        if (!receiveUserData(c, data, &len) || len < 2)
            return -1;
        const uint8_t th = data[0];
        const bool fir = th & 0x40, fin = th & 0x80;
        const int seq = th & 0x3F;
        if (prevSeq < 0 ? !fir : (fir || seq != (prevSeq + 1) % 64))
            return -1;
        if (total + len - 1 > kMaxFragment)
            return -1;
        std::memcpy(frag + total, data + 1, size_t(len - 1));
        total += len - 1;
        prevSeq = seq;
        if (fin)
            return total;
    }
}

// Application layer.

struct StoreCtx {
    Ctx *c;
};

void storeValue(void *context, uint8_t group, uint32_t index, const TCtrlValue &value);

// Receives one application message; wantSolicited false listens for an unsolicited one only.
bool appReceive(Ctx &c, bool wantSolicited, bool *gotUnsolicited) {
    const DnpModule &m = *c.m;
    for (int round = 0; round < 8; ++round) {
        bool first = true;
        bool unsolicited = false;
        for (;;) {
            const int n = transportReceive(c);
            if (n < 0)
                return false;
            const uint8_t *f = c.s->fragment;
            if (n < 4) {
                dnpLog(m, "Error - too short message recived");
                return false;
            }
            const uint8_t ac = f[0], fn = f[1];
            const bool fir = ac & 0x80, fin = ac & 0x40, con = ac & 0x20, uns = ac & 0x10;
            if (first && !fir) {
                dnpLog(m, "Error - missing first message");
                return false;
            }
            if (!first && fir) {
                dnpLog(m, "Error - unexpected first message recived");
                return false;
            }
            if (fn != 0x81 && fn != 0x82) {
                dnpLog(m, "Error - message with unknown func code recived");
                return false;
            }
            if (fn == 0x82) {
                if (!uns) {
                    dnpLog(m, "Error - wrong unsolicited response recived");
                    return false;
                }
                dnpLog(m, "Unsolicited response recived");
                unsolicited = true;
            } else {
                if (!wantSolicited || uns || (ac & 0x0F) != c.expSeq)
                    return false;
                c.expSeq = uint8_t((c.expSeq + 1) % 16);
            }
            if (con) {
                const uint8_t confirm[2] = {uint8_t(0xC0 | (ac & 0x1F)), 0};
                if (!transportSend(c, confirm, 2))
                    dnpLog(m, "Error while sending confirmation message");
            }
            StoreCtx sc{&c};
            DnpParseResult r;
            DnpParseFragment(f + 2, size_t(n - 2), r, storeValue, &sc);
            c.last.restart = r.restart;
            c.last.trouble = r.trouble;
            c.last.localControl = r.localControl;
            c.last.needTime = r.needTime;
            if (r.echoGroup) {
                c.last.echoGroup = r.echoGroup;
                c.last.echoIndex = r.echoIndex;
                c.last.echoOk = r.echoOk;
            }
            if (r.reportedDelay >= 0)
                c.last.reportedDelay = r.reportedDelay;
            first = false;
            if (fin)
                break;
        }
        if (unsolicited && gotUnsolicited)
            *gotUnsolicited = true;
        if (!wantSolicited)
            return unsolicited;
        if (!unsolicited)
            return true;
        // An unsolicited message came in front of the awaited answer: listen again.
    }
    return false;
}

bool appRequest(Ctx &c, uint8_t fn, const uint8_t *objects, int n) {
    const uint8_t seq0 = c.seq;
    uint8_t apdu[64];
    for (uint32_t attempt = 1; attempt <= c.s->appRetries + 1; ++attempt) {
        c.seq = seq0;
        apdu[0] = uint8_t(0xC0 | c.seq);
        apdu[1] = fn;
        std::memcpy(apdu + 2, objects, size_t(n));
        if (!transportSend(c, apdu, n + 2)) {
            dnpLog(*c.m, "Try number %d - send error", int(attempt));
            continue;
        }
        c.expSeq = c.seq;
        c.seq = uint8_t((c.seq + 1) % 16);
        if (appReceive(c, true, nullptr))
            return true;
        dnpLog(*c.m, "Try number %d - recive error", int(attempt));
    }
    c.seq = seq0;
    return false;
}

bool readClass0(Ctx &c) {
    const uint8_t obj[3] = {60, 1, 0x06};
    return appRequest(c, 1, obj, 3);
}

bool operate(Ctx &c, const DnpPoint &p, const TCtrlValue &e) {
    c.last.echoGroup = 0;
    c.last.echoOk = false;
    uint8_t obj[16];
    int n;
    if (p.group == 10) {
        const bool on = elemInt(e) != 0;
        uint8_t code;
        switch (p.ctrl) {
        case 1:
            code = on ? 0x01 : 0x02;
            break;
        case 3:
            code = on ? 0x40 : 0x80;
            break;
        default:
            code = on ? 0x03 : 0x04;
            break;
        }
        const uint8_t o[16] = {12, 1, 0x17, 1, p.index, code, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::memcpy(obj, o, 16);
        n = 16;
    } else {
        // The command value by its type, clamped to the 16 bits of the object.
        int32_t v = 0;
        ParGetInt(&e, &v);
        const int16_t out = int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
        const uint8_t o[8] = {41, 2, 0x17, 1, p.index, uint8_t(out), uint8_t(uint16_t(out) >> 8), 0};
        std::memcpy(obj, o, 8);
        n = 8;
    }
    if (!appRequest(c, 5, obj, n))
        return false;
    return c.last.echoGroup == p.group && c.last.echoIndex == p.index && c.last.echoOk;
}

bool clearRestart(Ctx &c) {
    const uint8_t obj[6] = {80, 1, 0x00, 7, 7, 0};
    return appRequest(c, 2, obj, 6);
}

int32_t measureDelay(Ctx &c) {
    for (uint32_t attempt = 0; attempt <= c.s->appRetries; ++attempt) {
        c.last.reportedDelay = -1;
        if (!appRequest(c, 23, nullptr, 0))
            continue;
        const int32_t reported = c.last.reportedDelay < 0 ? 0 : c.last.reportedDelay;
        const int32_t d = (int32_t(c.recvTime) - int32_t(c.sendTime) - reported) / 2;
        if (d >= 0)
            return d;
    }
    return 0;
}

bool writeTime(Ctx &c) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    const time_t now = tv.tv_sec;
    localtime_r(&now, &tm);
    const uint64_t ms =
        (uint64_t(now) + uint64_t(int64_t(tm.tm_gmtoff))) * 1000 + uint64_t(tv.tv_usec / 1000) + uint64_t(c.delay);
    uint8_t obj[10] = {50, 1, 0x07, 1};
    for (int i = 0; i < 6; ++i)
        obj[4 + i] = uint8_t(ms >> (8 * i));
    return appRequest(c, 2, obj, 10);
}

bool syncTime(Ctx &c) {
    c.delay = measureDelay(c);
    return writeTime(c);
}

bool waitUnsolicited(Ctx &c) {
    return appReceive(c, false, nullptr);
}

TCtrlValue boolValue(bool v) {
    TCtrlValue e{kQualityGood, uint8_t(BOOL << 5), {uint8_t(v ? 1 : 0), 0, 0, 0}};
    return e;
}

void storeValue(void *context, uint8_t group, uint32_t index, const TCtrlValue &value) {
    Ctx &c = *static_cast<StoreCtx *>(context)->c;
    if (group == 10 || group == 40 || index > 255)
        return;
    const DnpModule &m = *c.m;
    for (int i = 0; i < m.count; ++i) {
        const DnpPoint &p = m.points[i];
        if (p.group != group || p.index != index)
            continue;
        const int k = m.first + i;
        if (!isOutput(*c.t, k))
            return;
        TCtrlValue &e = c.t->pParams[k];
        if (isLocked(e))
            return;
        e.quality = ParCopyValue(&value, &e) == 0 ? value.quality : 0;
        if (p.scale != 1.0f) {
            if (typeOf(e) == FLOAT) {
                const float f = elemFloat(e) * p.scale;
                std::memcpy(e.value, &f, 4);
            } else if (typeOf(e) == INT) {
                const double v = std::trunc(double(p.scale) * elemInt(e));
                elemSetRaw(e, uint32_t(int32_t(std::clamp(v, -2147483648.0, 2147483647.0))));
            }
        }
        e.typeFlags &= uint8_t(~kFlagNoValue);
        return;
    }
}

void storePseudo(Ctx &c, uint32_t index, bool v) {
    StoreCtx sc{&c};
    storeValue(&sc, 0, index, boolValue(v));
}

void pollModule(SerialTask &t, DnpModule &m) {
    DnpSettings &s = settingsOf(t);
    Ctx c;
    c.t = &t;
    c.m = &m;
    c.s = &s;
    c.timeout = s.timeoutMs;
    c.maxUser = DnpMaxUserData(int(s.maxFrame));
    Runtime &r = runtime();
    if (r.pendingFrame && r.pendingFrameLength) {
        for (int i = 0; i + 1 < r.pendingFrameLength; ++i)
            if (r.pendingFrame[i] == 0x05 && r.pendingFrame[i + 1] == 0x64) {
                c.resLen = std::min<uint32_t>(s.residualCap, uint32_t(r.pendingFrameLength - i));
                std::memcpy(s.residual, r.pendingFrame + i, c.resLen);
                break;
            }
        r.pendingFrame = nullptr;
        r.pendingFrameLength = 0;
    }
    storePseudo(c, 0, false);
    portPurgeOutput(t.port);
    bool unsolicited = false;
    if (m.resetLink) {
        dnpLog(m, "Trying to reset link");
        if (!resetLink(c)) {
            dnpLog(m, "Error while trying to reset link");
            ++t.errorCount;
            return;
        }
        dnpLog(m, "Reset link OK");
    } else {
        dnpLog(m, "Trying to get unsolicited response");
        unsolicited = appReceive(c, false, nullptr);
        if (!unsolicited)
            dnpLog(m, "No unsolicited response");
    }
    bool wrote = false;
    for (int i = 0; i < m.count; ++i) {
        const DnpPoint &p = m.points[i];
        if (p.group != 10 && p.group != 40)
            continue;
        const TCtrlValue &e = t.pParams[m.first + i];
        if ((e.typeFlags & kFlagNoValue) || e.quality != kQualityGood || !(e.typeFlags & kFlagChanged))
            continue;
        dnpLog(m, p.group == 10 ? "Trying to write binary output (Id = %d)" : "Trying to write analog output (Id = %d)",
               p.index);
        wrote = true;
        if (operate(c, p, e)) {
            dnpLog(m, "Write value OK");
        } else {
            dnpLog(m, "Error while trying to write value");
            ++t.errorCount;
        }
    }
    if (wrote && s.sleepAfterWrite) {
        dnpLog(m, "Sleep %d ms before read values", int(s.sleepAfterWrite));
        sleepMs(int32_t(s.sleepAfterWrite));
    }
    portPurgeOutput(t.port);
    dnpLog(m, "Trying to read values");
    if (!readClass0(c)) {
        dnpLog(m, "Error while trying to read values");
        ++t.errorCount;
        if (unsolicited)
            storePseudo(c, 0, true);
        return;
    }
    dnpLog(m, "Read values OK");
    const DnpParseResult read = c.last;
    if (read.restart && m.clearRestart) {
        dnpLog(m, "Trying to clear Device Restart");
        dnpLog(m, clearRestart(c) ? "Clear Device Restart OK" : "Error while trying to clear Device Restart");
    }
    if (read.needTime && m.timeSync) {
        dnpLog(m, "Trying to synchronize time");
        dnpLog(m, syncTime(c) ? "Synchronize time OK" : "Error while trying to synchronize time");
    }
    dnpLog(m, "Trying to get unsolicited response");
    if (!waitUnsolicited(c))
        dnpLog(m, "No unsolicited response");
    storePseudo(c, 1, c.last.trouble);
    storePseudo(c, 2, c.last.localControl);
    storePseudo(c, 0, true);
}

// Sets the quality of the module's output parameters: all of them, or only those whose point
// names a group or an index.
[[maybe_unused]] void DnpSetModuleQuality(SerialTask &t, const DnpModule &m, uint8_t quality, bool allPoints) {
    for (int i = 0; i < m.count; ++i) {
        const int k = m.first + i;
        if (!isOutput(t, k) || isLocked(t.pParams[k]))
            continue;
        if (allPoints || m.points[i].group != 0 || m.points[i].index != 0)
            t.pParams[k].quality = quality;
    }
}

void setOutputQuality(SerialTask &t, uint8_t q) {
    for (int k = 0; k < t.quanParams; ++k)
        if (isOutput(t, k) && !isLocked(t.pParams[k]))
            t.pParams[k].quality = q;
}

uint32_t DnpModuleSize() {
    return sizeof(DnpModule);
}

int DnpSetCfgModules(SerialTask *t, const uint8_t *cfg, const uint8_t *end) {
    DnpModule *mods = modulesOf(*t);
    const uint8_t *p = cfg;
    for (int k = 0; k < t->moduleCount; ++k) {
        ModuleConfig mc;
        if (!readModuleConfig(*t, k, p, end, mc))
            return -1;
        if (mc.dataEnd - mc.data < 7 * mc.quanParams) {
            msgLine("Task %d: module %d config error (points past the record end)! Break....", t->taskIndex, k + 1);
            return -1;
        }
        DnpModule &m = mods[k];
        m = DnpModule{};
        m.first = mc.firstParam;
        m.count = mc.quanParams;
        std::memcpy(m.name, mc.name, sizeof m.name);
        m.addr = uint16_t(settingNumber(mc.settings, 1, 5));
        if (m.addr == 65535)
            m.addr = 65534;
        m.resetLink = settingNumber(mc.settings, 2, 0) ? 1 : 0;
        m.clearRestart = settingNumber(mc.settings, 3, 1) ? 1 : 0;
        m.timeSync = settingNumber(mc.settings, 4, 1) ? 1 : 0;
        m.log = settingNumber(mc.settings, 5, 0) ? 1 : 0;
        m.points = static_cast<DnpPoint *>(RMemGet(sizeof(DnpPoint) * (m.count ? m.count : 1)));
        if (!m.points) {
            msgLine("Error RMemGet for pTags!");
            return -1;
        }
        for (int j = 0; j < m.count; ++j) {
            const uint8_t *d = mc.data + 7 * j;
            DnpPoint &pt = m.points[j];
            pt.group = d[0];
            pt.index = d[1];
            pt.ctrl = d[2] == 0 || d[2] > 3 ? 2 : d[2];
            std::memcpy(&pt.scale, d + 3, 4);
        }
        msgLine("  DNP3 module %d: NumFirstParam=%d, QuanParams=%d, ModuleName=%s, Address=%hu", k + 1, m.first,
                m.count, m.name, m.addr);
    }
    return 0;
}

int DnpInitTask(SerialTask *t) {
    auto *s = static_cast<DnpSettings *>(RMemGet(sizeof(DnpSettings)));
    if (!s) {
        msgLine("Error RMemGet for pProtSet!");
        return -1;
    }
    t->protocolState = s;
    const SettingsList ts = taskSettings(*t);
    s->port = settingNumber(ts, 9, 1);
    if (s->port == 0)
        s->port = 1;
    s->baudCode = settingNumber(ts, 10, 6);
    if (s->baudCode == 0 || s->baudCode > 10)
        s->baudCode = 6;
    uint32_t secs = settingNumber(ts, 2, 2);
    if (secs == 0 || secs > 60)
        secs = 2;
    s->timeoutMs = secs * 1000;
    s->linkRetries = settingNumber(ts, 3, 2) & 0xFFFF;
    if (s->linkRetries > 32767)
        s->linkRetries = 2;
    s->appRetries = settingNumber(ts, 11, 2) & 0xFF;
    s->maxFrame = settingNumber(ts, 4, 292);
    if (s->maxFrame < 64 || s->maxFrame > 292)
        s->maxFrame = 292;
    s->checkMaster = settingNumber(ts, 5, 0) ? 1 : 0;
    s->startOnce = settingNumber(ts, 12, 1) ? 1 : 0;
    s->sleepAfterWrite = settingNumber(ts, 14, 0) & 0xFFFF;
    const uint8_t *v = nullptr;
    uint32_t cycle = findSetting(ts, 13, &v) == 3 ? getLe32(v) : 1000;
    if (cycle < 10)
        cycle = 10;
    putLe32(t->config + 7, cycle);
    t->port = int(s->port);
    t->baud = baudCodeToRate(s->baudCode);
    t->dataBits = 8;
    t->parity = 0;
    t->stopBits = 0;
    t->answerTimeout = s->timeoutMs;
    t->txCapacity = t->rxCapacity = s->maxFrame;
    t->txBuffer = static_cast<uint8_t *>(RMemGet(s->maxFrame));
    t->rxBuffer = static_cast<uint8_t *>(RMemGet(s->maxFrame));
    s->residualCap = 2 * s->maxFrame;
    s->residual = static_cast<uint8_t *>(RMemGet(s->residualCap));
    s->fragment = static_cast<uint8_t *>(RMemGet(kMaxFragment + 256));
    if (!t->txBuffer || !t->rxBuffer || !s->residual || !s->fragment)
        return -1;
    if (s->startOnce)
        s->started = exchangeStart(*t) == 0;
    return 0;
}

void DnpPreStep(SerialTask *t) {
    DnpSettings &s = settingsOf(*t);
    setOutputQuality(*t, s.startOnce && !s.started ? kQualityNoValue : 0);
}

int DnpStep(SerialTask *t) {
    DnpSettings &s = settingsOf(*t);
    if (!s.started) {
        if (exchangeStart(*t) != 0) {
            setOutputQuality(*t, kQualityNoValue);
            if (t->moduleCount)
                dnpLog(modulesOf(*t)[0], "COM-port not initialized");
            return -1;
        }
        if (s.startOnce)
            s.started = true;
    }
    DnpModule *mods = modulesOf(*t);
    for (int k = 0; k < t->moduleCount; ++k) {
        t->currentModule = uint32_t(k + 1);
        pollModule(*t, mods[k]);
    }
    t->currentModule = 0;
    if (!s.startOnce)
        exchangeEnd(*t);
    return 0;
}

// Decoding of one object: its size, or -1 for an object the module does not know.
int objectSize(uint8_t g, uint8_t v) {
    switch (g) {
    case 1:
        return v == 2 ? 1 : -1; // variation 1 is packed
    case 2:
        return v == 1 ? 1 : v == 2 ? 7 : v == 3 ? 3 : -1;
    case 10:
        return v == 2 ? 1 : -1;
    case 12:
        return v == 1 ? 11 : -1;
    case 20:
        return (v == 1 || v == 3) ? 5 : (v == 2 || v == 4) ? 3 : (v == 5 || v == 7) ? 4 : (v == 6 || v == 8) ? 2 : -1;
    case 22:
        return (v == 1 || v == 3) ? 5 : (v == 2 || v == 4) ? 3 : -1;
    case 30:
        return v == 1 ? 5 : v == 2 ? 3 : v == 3 ? 4 : v == 4 ? 2 : -1;
    case 32:
        return v == 1 ? 5 : v == 2 ? 3 : -1;
    case 40:
        return v == 2 ? 3 : -1;
    case 41:
        return v == 2 ? 3 : -1;
    case 52:
        return (v == 1 || v == 2) ? 2 : -1;
    default:
        return -1;
    }
}

uint8_t flagQuality(uint8_t flags, bool analog) {
    const bool good = (flags & 0x01) && !(flags & 0x06) && !(analog && (flags & 0x20));
    return good ? kQualityGood : 0;
}

TCtrlValue typed(uint8_t type, uint32_t raw, uint8_t quality) {
    TCtrlValue e{quality, uint8_t(type << 5), {}};
    elemSetRaw(e, raw);
    return e;
}

uint32_t readLe(const uint8_t *p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

void decodeObject(uint8_t g, uint8_t v, uint32_t index, const uint8_t *o, DnpParseResult &r, DnpStoreFn store,
                  void *ctx) {
    auto put = [&](uint8_t group, uint8_t type, uint32_t raw, uint8_t q) {
        ++r.values;
        store(ctx, group, index, typed(type, raw, q));
    };
    switch (g) {
    case 1:
        put(1, BOOL, (o[0] >> 7) & 1, flagQuality(o[0], false));
        break;
    case 2:
        put(1, BOOL, (o[0] >> 7) & 1, flagQuality(o[0], false));
        break;
    case 10:
        put(10, BOOL, (o[0] >> 7) & 1, flagQuality(o[0], false));
        break;
    case 12:
        r.echoGroup = 10;
        r.echoIndex = index;
        r.echoOk = o[10] == 0;
        break;
    case 20:
    case 22:
        if (v == 1 || v == 3)
            put(20, INT, readLe(o + 1, 4), flagQuality(o[0], true));
        else if (v == 2 || v == 4)
            put(20, INT, readLe(o + 1, 2), flagQuality(o[0], true));
        else if (v == 5 || v == 7)
            put(20, INT, readLe(o, 4), kQualityGood);
        else
            put(20, INT, readLe(o, 2), kQualityGood);
        break;
    case 30:
    case 32:
        if (v == 1)
            put(30, INT, readLe(o + 1, 4), flagQuality(o[0], true));
        else if (v == 2)
            put(30, INT, uint32_t(int32_t(int16_t(readLe(o + 1, 2)))), flagQuality(o[0], true));
        else if (v == 3)
            put(30, INT, readLe(o, 4), kQualityGood);
        else
            put(30, INT, uint32_t(int32_t(int16_t(readLe(o, 2)))), kQualityGood);
        break;
    case 40:
        put(40, INT, uint32_t(int32_t(int16_t(readLe(o + 1, 2)))), flagQuality(o[0], true));
        break;
    case 41:
        r.echoGroup = 40;
        r.echoIndex = index;
        r.echoOk = o[2] == 0;
        break;
    case 52:
        r.reportedDelay = int32_t(readLe(o, 2)) * (v == 1 ? 1000 : 1);
        break;
    default:
        break;
    }
}

} // namespace

uint16_t DnpCrc(const uint8_t *bytes, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA6BC) : uint16_t(crc >> 1);
    }
    return uint16_t(~crc);
}

int DnpMaxUserData(int maxFrame) {
    const int d = maxFrame - 10;
    return d - 2 * (d / 18) - (d % 18 ? 2 : 0);
}

void DnpParseFragment(const uint8_t *p, size_t n, DnpParseResult &r, DnpStoreFn store, void *ctx) {
    if (n < 2)
        return;
    r.restart = p[0] & 0x80;
    r.trouble = p[0] & 0x40;
    r.localControl = p[0] & 0x20;
    r.needTime = p[0] & 0x10;
    const uint8_t *end = p + n;
    p += 2;
    while (end - p >= 3) {
        const uint8_t g = p[0], v = p[1], q = p[2];
        p += 3;
        const int range = q & 0x0F, prefix = (q >> 4) & 0x07;
        int64_t first = 0;
        uint64_t count = 0;
        if (range <= 5) {
            const int size = (range % 3) == 0 ? 1 : (range % 3) == 1 ? 2 : 4;
            if (end - p < 2 * size)
                return;
            const uint32_t start = readLe(p, size), stop = readLe(p + size, size);
            p += 2 * size;
            if (stop < start)
                return;
            count = uint64_t(stop) - start + 1;
            first = range <= 2 ? int64_t(start) : -int64_t(start);
        } else if (range == 7 || range == 8 || range == 9 || range == 11) {
            const int size = range == 8 ? 2 : range == 9 ? 4 : 1;
            if (end - p < size)
                return;
            count = readLe(p, size);
            p += size;
        } else {
            return;
        }
        if (prefix == 7)
            return;
        if (g == 1 && v == 1 && prefix == 0) {
            const uint64_t bytes = (count + 7) / 8;
            if (uint64_t(end - p) < bytes)
                return; // a short object ends parsing
            for (uint64_t i = 0; i < count; ++i) {
                ++r.values;
                store(ctx, 1, uint32_t(first + int64_t(i)), typed(BOOL, (p[i / 8] >> (i % 8)) & 1, kQualityGood));
            }
            p += bytes;
            continue;
        }
        const int osize = objectSize(g, v);
        if (osize < 0 && prefix < 4)
            return;
        for (uint64_t i = 0; i < count; ++i) {
            uint32_t index = uint32_t(first + int64_t(i));
            int size = osize;
            if (prefix >= 1 && prefix <= 3) {
                const int ps = prefix == 3 ? 4 : prefix;
                if (end - p < ps)
                    return;
                index = readLe(p, ps);
                p += ps;
            } else if (prefix >= 4) {
                const int ps = prefix == 6 ? 4 : prefix - 3;
                if (end - p < ps)
                    return;
                size = int(readLe(p, ps));
                p += ps;
                if (end - p < size)
                    return;
                p += size; // objects with a size prefix are passed over
                continue;
            }
            if (end - p < size)
                return; // a short object ends parsing
            decodeObject(g, v, index, p, r, store, ctx);
            p += size;
        }
    }
}

extern const ProtocolModule kDnp3Protocol{24,         "DNP3",  DnpModuleSize, DnpSetCfgModules, DnpInitTask,
                                          DnpPreStep, DnpStep, nullptr,       nullptr,          1};

} // namespace rt
