// Modbus master protocol module (protocol type 25, "mbus+"): RTU on the task's serial line or
// TCP with the MBAP header; one slave per module.
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ProtoModbus.h"
#include "RtDateTime.h"
#include "Runtime.h"
#include "SerialPorts.h"

namespace rt {
namespace {

constexpr size_t kBufferSize = 264; // an RTU answer holds at most 256 bytes, a TCP one 260

// One block per task, allocated in MbSetCfgModules and reached through protocolState. The start
// and pause fields carry over from one MbStep to the next and are shared by all modules of the
// task.
struct MbSettings {
    uint32_t port, baudCode, timeout, attempts, gap, cycle, pauseFactor, readPause, transport, closeEach;
    bool lineStarted;
    uint32_t lastRead;
    bool anyRead;
};

// One configured value. Points are sorted after loading, so param, not the position in the array,
// ties a point to its parameter. Points with fn 0 are not sent to the device: they hold the
// module's own status.
struct MbPoint {
    uint16_t param; // index into the task's own parameters
    uint16_t addr;
    uint8_t fn;
    uint8_t type;
    float scale;
    uint16_t mask;
    uint16_t shift;
};

// Record laid over the task's pModules. The stream buffer lives here because a TCP read may end
// inside a frame or bring several; 520 bytes hold two of the largest, 260 bytes each.
struct MbModule {
    uint16_t first, count;
    uint8_t slave, flag2, oneBased;
    char name[11];
    MbPoint *points;
    sockaddr_in server;
    int sock;
    uint16_t tid;
    uint16_t streamLength; // bytes received and not yet taken as a frame
    uint8_t stream[520];
};

MbSettings &settingsOf(SerialTask &t) {
    return *static_cast<MbSettings *>(t.protocolState);
}
MbModule *modulesOf(SerialTask &t) {
    return reinterpret_cast<MbModule *>(t.pModules);
}

// A steady clock keeps the deadlines right when the system time is changed.
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void putBe16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// Cuts a bit field out of a register: mask 0x0F00 has shift 8, so 0x1234 gives 2. Mask 0xFFFF
// passes the register through.
uint16_t masked16(uint32_t raw, const MbPoint &pt) {
    return uint16_t(pt.mask == 0xFFFF ? raw : (raw & pt.mask) >> pt.shift);
}
// Here 0xFFFF means "no mask" and keeps all 32 bits: 0x00010002 stays whole. Another mask, being
// 16 bits wide, picks from the low half.
uint32_t masked32(uint32_t raw, const MbPoint &pt) {
    return pt.mask == 0xFFFF ? raw : (raw & pt.mask) >> pt.shift;
}

void closeSocket(MbModule &m) {
    if (m.sock >= 0)
        ::close(m.sock);
    m.sock = -1;
    // Bytes left from the old connection would spoil the framing of the next one.
    m.streamLength = 0;
}

// Connects without blocking longer than the time-out, 0 standing for 1000 ms. m.sock is set on
// success alone, so a failure leaves the module marked as unconnected.
bool connectModule(MbModule &m, uint32_t timeoutMs) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return false;
    int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(s, reinterpret_cast<const sockaddr *>(&m.server), sizeof m.server) != 0) {
        if (errno != EINPROGRESS) {
            ::close(s);
            return false;
        }
        // Becoming writable tells that the attempt has ended, not how; SO_ERROR gives the outcome.
        pollfd p{s, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        if (::poll(&p, 1, int(timeoutMs ? timeoutMs : 1000)) != 1 ||
            getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(s);
            return false;
        }
    }
    m.sock = s;
    return true;
}

// Makes at least n bytes of the connection's stream available before the deadline: 0 done,
// 1 time-out, -1 error or the connection closed.
int fillStream(MbModule &m, size_t n, int64_t deadline) {
    bool waitFirst = true; // right after a request nothing is there yet: wait before reading
    while (m.streamLength < n) {
        if (waitFirst) {
            waitFirst = false;
            // A deadline already past still polls once with 0 ms, so data that has arrived is not
            // lost to a time-out.
            const int64_t left = deadline - nowMs();
            pollfd p{m.sock, POLLIN, 0};
            const int pr = ::poll(&p, 1, int(left > 0 ? left : 0));
            if (pr < 0 && errno != EINTR)
                return -1;
            if (pr == 0)
                return 1;
        }
        // Callers ask for at most 260 bytes, so there is room left in the 520 whenever this runs,
        // and a result of 0 means that the peer closed.
        const ssize_t r = ::recv(m.sock, m.stream + m.streamLength, sizeof m.stream - m.streamLength, 0);
        if (r > 0) {
            m.streamLength = uint16_t(m.streamLength + r);
            continue;
        }
        if (r == 0)
            return -1;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return -1;
        const int64_t left = deadline - nowMs();
        if (left <= 0)
            return 1;
        pollfd p{m.sock, POLLIN, 0};
        const int pr = ::poll(&p, 1, int(left));
        if (pr < 0 && errno != EINTR)
            return -1;
        if (pr == 0)
            return 1;
    }
    return 0;
}

// Takes the next answer of the stream into out: the MBAP header (7 bytes), then exactly the
// bytes its length announces. 0 done, 1 time-out before a header, -1 the connection failed or
// lost its framing (not Modbus, or a frame cut short).
int readAnswer(MbModule &m, uint8_t *out, int64_t deadline, uint32_t timeout) {
    // Running out of time with an empty stream is a plain time-out. With part of a header in hand
    // the frame boundary is in doubt, so the result is -1 and MbExchange closes the connection.
    int rc = fillStream(m, 7, deadline);
    if (rc != 0)
        return rc > 0 && m.streamLength == 0 ? 1 : -1;
    // The length counts from the slave byte on, after the first six: a length of 5 is an 11-byte
    // frame. At least slave and function must follow, and 254 keeps the frame at 260 bytes, within
    // the receive buffer.
    const uint16_t len = uint16_t((m.stream[4] << 8) | m.stream[5]);
    if (m.stream[2] != 0 || m.stream[3] != 0 || len < 2 || len > 254)
        return -1;
    // A frame whose header is in gets the time-out again for its rest.
    if (fillStream(m, size_t(6 + len), nowMs() + timeout) != 0)
        return -1;
    std::memcpy(out, m.stream, size_t(6 + len));
    // What came after this frame moves to the front; it may be the start of the next answer, or
    // all of it.
    m.streamLength = uint16_t(m.streamLength - (6 + len));
    std::memmove(m.stream, m.stream + 6 + len, m.streamLength);
    return 0;
}

// Sends the whole frame, going on after partial writes. False can also mean that a part has
// already gone out.
bool sendAll(int s, const uint8_t *buf, size_t n, int64_t deadline) {
    size_t done = 0;
    while (done < n) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error result instead of a
        // SIGPIPE for the process.
        const ssize_t w = ::send(s, buf + done, n - done, MSG_NOSIGNAL);
        if (w > 0) {
            done += size_t(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        const int64_t left = deadline - nowMs();
        if (left <= 0)
            return false;
        pollfd p{s, POLLOUT, 0};
        ::poll(&p, 1, int(left));
    }
    return true;
}

bool isSepam(const MbModule &m) {
    return std::strstr(m.name, "Sepam") != nullptr;
}

TCtrlValue &elemOf(SerialTask &t, const MbPoint &p) {
    return t.pParams[p.param];
}

// Finds a status point by address: 0 the result, 1 the time of the poll, 2 the skip switch, as
// MbStep uses them. It relies on the sort that puts fn 0 first, and gives null when the point is
// not configured.
MbPoint *statusPoint(MbModule &m, uint16_t addr) {
    for (int i = 0; i < m.count && m.points[i].fn == 0; ++i)
        if (m.points[i].addr == addr)
            return &m.points[i];
    return nullptr;
}

void storePacked(TCtrlValue &e, const RtDateTime &d) {
    if (isLocked(e))
        return;
    uint32_t packed;
    dtPack(d, &packed);
    elemSetRaw(e, packed);
    e.quality = kQualityGood;
    e.typeFlags &= uint8_t(~kFlagNoValue);
}

void setNow(TCtrlValue &e) {
    if (isLocked(e))
        return;
    RtDateTime now{};
    dtNow(&now);
    // storePacked writes the packed time without touching the type, so the type is set here first.
    setType(e, DATETIME);
    storePacked(e, now);
}

// Winter flag of a device's local wall-clock time by the runtime's summer-time rule.
void deviceWinterFlag(RtDateTime &d) {
    // Needs the other fields filled in. MbDecode calls this before validDate, so the date may
    // still be nonsense; the flag is then dropped along with it.
    uint32_t start, end;
    dtSummerBounds(d.year, start, end);
    const uint32_t s = dtSeconds(d);
    d.winter = (s >= start + 3600 && s < end + 3600) ? 0 : 1;
}

bool validDate(const RtDateTime &d) {
    return d.day >= 1 && d.day <= 31 && d.month >= 1 && d.month <= 12 && d.hour <= 24;
}

void logFrame(const uint8_t *frame, int len) {
    msgPiece("send packet: ");
    for (int i = 0; i < len; ++i)
        msgPiece("%02X ", frame[i]);
    msgEnd();
}

} // namespace

// The Modbus RTU checksum: start value 0xFFFF, reflected polynomial 0xA001. It travels low byte
// first: 01 03 00 00 00 01 gives 0x0A84, sent as 84 0A.
uint16_t MbCrc(const uint8_t *bytes, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

// Registers a point takes up, used both to group reads and to size writes. An unknown type gives
// 0, which the grouping raises to 1.
uint32_t MbRegisterCount(uint8_t type, uint16_t mask) {
    switch (type) {
    case 0:
    case 10:
    case 11:
    case 12:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
        return 1;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
        return 2;
    case 30:
    case 32:
        return 3;
    case 33:
        return 4;
    case 40:
        return 33;
    case 41:
        // For type 41 the mask field holds a length in bytes, not a mask: 10 means five registers.
        return mask / 2u;
    default:
        return 0;
    }
}

// Bytes MbDecode must have before it may read the point; type 41 again takes its length from the
// mask field.
uint32_t MbByteSize(uint8_t type, uint16_t mask) {
    if (type == 0)
        return 1;
    if (type == 41)
        return mask;
    return MbRegisterCount(type, mask) * 2;
}

namespace {

// 16-bit write value of a point: FLOAT x scale, or the low 16 bits of BOOL/INT x scale.
bool write16(const TCtrlValue &e, const MbPoint &pt, uint16_t &out) {
    if (e.typeFlags & kFlagNoValue)
        return false;
    switch (typeOf(e)) {
    case FLOAT: {
        const double v = double(elemFloat(e)) * pt.scale;
        if (!std::isfinite(v))
            return false;
        // Converting an out-of-range double to an integer is undefined in C++, hence the clamp
        // first. The low 16 bits then go out: 70000 becomes 4464 and -1 becomes 0xFFFF.
        out = uint16_t(int32_t(std::clamp(v, -2147483648.0, 2147483647.0)));
        return true;
    }
    case BOOL:
    case INT: {
        // The value is cut to 16 unsigned bits before scaling: -1 counts as 65535 and at scale 1
        // goes out as 0xFFFF.
        const double v = double(uint16_t(elemInt(e))) * pt.scale;
        if (!std::isfinite(v))
            return false;
        out = uint16_t(int32_t(std::clamp(v, -2147483648.0, 2147483647.0)));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Builds a write request from the slave byte on, without MBAP header or checksum, and returns its
// length. -2 means that this value does not convert, and the caller skips the point; -1 means that
// type and function do not fit, and the caller gives up the module's poll.
int MbBuildWrite(const TCtrlValue &e, const MbPoint &pt, uint8_t slave, uint8_t *pdu) {
    pdu[0] = slave;
    pdu[1] = pt.fn;
    putBe16(pdu + 2, pt.addr);
    uint8_t data[8];
    int dataLen = 0;
    uint32_t bits = 0; // coils of function 15
    int coils = 0;
    switch (pt.type) {
    case 0:
    case 10:
    case 11:
    case 14:
    case 16: {
        uint16_t v;
        // A single coil takes the truth of the value. Function 15 with a register type instead
        // spreads the scaled 16-bit number over 16 coils.
        if (pt.fn == 5 || (pt.fn == 15 && pt.type == 0)) {
            int32_t b;
            if (ParGetBool(&e, &b) != 0)
                return -2;
            v = b ? 1 : 0;
        } else if (!write16(e, pt, v)) {
            return -2;
        }
        // Type 14 is the one with its low byte first: 0x1234 goes out as 34 12, for the others as
        // 12 34.
        if (pt.type == 14)
            putLe16(data, v);
        else
            putBe16(data, v);
        dataLen = 2;
        bits = v;
        coils = pt.type == 0 ? 1 : 16;
        break;
    }
    case 20: {
        int32_t iv;
        if (ParGetInt(&e, &iv) != 0)
            return -2;
        const double v = double(iv) * pt.scale;
        if (!std::isfinite(v))
            return -2;
        const uint32_t u = uint32_t(int32_t(std::clamp(v, -2147483648.0, 2147483647.0)));
        // High word first, each word high byte first: 100000 is 0x000186A0 and goes out as 00 01
        // 86 A0.
        putBe16(data, uint16_t(u >> 16));
        putBe16(data + 2, uint16_t(u));
        dataLen = 4;
        bits = u;
        coils = 32;
        break;
    }
    case 23: {
        float f;
        if (ParGetFloat(&e, &f) != 0)
            return -2;
        f *= pt.scale;
        uint32_t u;
        // The float's bit pattern is sent, high word first: 1.0 goes out as 3F 80 00 00.
        std::memcpy(&u, &f, 4);
        putBe16(data, uint16_t(u >> 16));
        putBe16(data + 2, uint16_t(u));
        dataLen = 4;
        break;
    }
    case 33: {
        if (typeOf(e) != DATETIME || (e.typeFlags & kFlagNoValue))
            return -2;
        RtDateTime d;
        dtUnpack(uint32_t(elemInt(e)), d);
        // Eight bytes in the layout MbDecode reads back for type 33. Seconds go as milliseconds in
        // the last word: 30 s is 30000, or 75 30, and 59 s still fits 16 bits.
        data[0] = 0;
        data[1] = uint8_t(d.year - 2000);
        data[2] = uint8_t(d.month);
        data[3] = uint8_t(d.day);
        data[4] = uint8_t(d.hour);
        data[5] = uint8_t(d.minute);
        putBe16(data + 6, uint16_t(d.second * 1000));
        dataLen = 8;
        break;
    }
    default:
        return -1;
    }
    switch (pt.fn) {
    case 5:
        // Modbus knows just two values for a single coil: FF 00 for on and 00 00 for off.
        pdu[4] = bits ? 0xFF : 0x00;
        pdu[5] = 0x00;
        return 6;
    case 6:
        if (dataLen != 2)
            return -1;
        std::memcpy(pdu + 4, data, 2);
        return 6;
    case 15: {
        if (coils == 0)
            return -1;
        // Coils are packed from the lowest bit up: 16 coils of 0x1234 become the bytes 34 12, in a
        // request of 9 bytes.
        const int bytes = (coils + 7) / 8;
        putBe16(pdu + 4, uint16_t(coils));
        pdu[6] = uint8_t(bytes);
        for (int i = 0; i < bytes; ++i)
            pdu[7 + i] = uint8_t(bits >> (8 * i));
        if (coils == 1)
            pdu[7] &= 1;
        return 7 + bytes;
    }
    case 16: {
        // The register count and dataLen agree for the types that get here: type 33 has 4
        // registers and 8 bytes, type 20 has 2 and 4.
        const uint16_t regs = uint16_t(MbRegisterCount(pt.type, pt.mask));
        putBe16(pdu + 4, regs);
        pdu[6] = uint8_t(regs * 2);
        std::memcpy(pdu + 7, data, size_t(dataLen));
        return 7 + dataLen;
    }
    default:
        return -1;
    }
}

namespace {

// Sends the frame at the task's transmit buffer (PDU at pduAt, length pduLen) and takes the
// answer: 0 valid, 1 exception (or a bad RTU checksum on the last attempt), -1 failure.
// The answer lies in the receive buffer with its PDU at *answerPdu, *answerLen bytes of PDU.
int MbExchange(SerialTask &t, MbModule &m, int pduLen, int *answerPdu, int *answerLen) {
    MbSettings &s = settingsOf(t);
    const bool tcp = s.transport == 1;
    uint8_t *tx = t.txBuffer;
    uint8_t *rx = t.rxBuffer;
    // Kept to recognise the answer; on TCP the six header bytes precede slave and function.
    const uint8_t fn = tx[(tcp ? 6 : 0) + 1];
    int frameLen;
    if (tcp) {
        // The number changes per request, not per attempt, so a late answer to the first attempt
        // still serves the second. The server sends it back unchanged, so its byte order matters
        // just to the comparison below.
        ++m.tid;
        putLe16(tx, m.tid);
        tx[2] = tx[3] = 0;
        // The length starts at the slave byte: a read request of 6 makes a frame of 12 bytes.
        putBe16(tx + 4, uint16_t(pduLen));
        frameLen = 6 + pduLen;
    } else {
        const uint16_t crc = MbCrc(tx, size_t(pduLen));
        putLe16(tx + pduLen, crc);
        frameLen = pduLen + 2;
    }
    for (uint32_t attempt = 1; attempt <= s.attempts; ++attempt) {
        const bool last = attempt == s.attempts;
        if (!tcp) {
            uint32_t n = 0;
            if (PortSlot *slot = portSlot(t.port))
                slot->answerCapacity = 256;
            const int rc = portExchange(t.port, tx, uint32_t(frameLen), rx, &n, s.timeout);
            // Five bytes is the shortest answer: slave, function, one byte and the checksum.
            // Purging before the retry keeps leftovers from being read as the next answer.
            if (rc != 0 || n < 5 || rx[0] != m.slave) {
                portPurge(t.port);
                continue;
            }
            if (MbCrc(rx, n - 2) != getLe16(rx + n - 2)) {
                // Result 1 lets the caller drop this request alone and go on with the module,
                // where -1 would end its poll.
                if (last)
                    return 1;
                portPurge(t.port);
                continue;
            }
            // An exception is a proper reply from the slave, so it is not retried.
            if (rx[1] & 0x80)
                return 1;
            if (rx[1] != fn) {
                portPurge(t.port);
                continue;
            }
            *answerPdu = 0;
            *answerLen = int(n - 2);
            return 0;
        }
        if (m.sock < 0)
            return -1;
        const int64_t deadline = nowMs() + s.timeout;
        if (!sendAll(m.sock, tx, size_t(frameLen), deadline))
            continue;
        // Answers are framed by their MBAP header; answers of earlier requests are passed over.
        for (;;) {
            const int ar = readAnswer(m, rx, deadline, s.timeout);
            if (ar < 0) {
                // Once the framing is lost, later bytes cannot be matched to frames; MbStep opens
                // a new connection in a later round.
                closeSocket(m);
                return -1;
            }
            if (ar > 0)
                break; // time-out: the attempt failed
            const uint16_t len = getBe16(rx + 4);
            // The foreign frame has already been taken off the stream, so the loop goes on to the
            // next one under the same deadline.
            if (getLe16(rx) != m.tid || rx[6] != m.slave)
                continue;
            if (rx[7] & 0x80)
                return 1;
            if (rx[7] != fn)
                continue;
            *answerPdu = 6;
            *answerLen = len;
            return 0;
        }
    }
    return -1;
}

// Stores the answer of a read request into the points [first, first + count); returns how many
// points from the first lay inside the data carried.
int MbDecode(SerialTask &t, MbModule &m, int first, int count, uint16_t reqAddr, const uint8_t *pdu, int pduLen) {
    if (pduLen < 3)
        return 0;
    const uint8_t fn = pdu[1];
    int bc = pdu[2];
    if (bc > pduLen - 3)
        bc = pduLen - 3; // never past the bytes received
    const uint8_t *data = pdu + 3;
    uint32_t carried;
    // Counted in bits for functions 1 and 2 and in registers for 3 and 4: two bytes carry 16
    // inputs or one register.
    if (fn == 1 || fn == 2)
        carried = uint32_t(bc) * 8;
    else if (fn == 3 || fn == 4)
        carried = uint32_t(bc) / 2;
    else
        return -1;
    int stored = 0;
    for (int i = first; i < first + count; ++i) {
        const MbPoint &pt = m.points[i];
        TCtrlValue &e = elemOf(t, pt);
        // Points are sorted by address, so the first one outside ends the loop, and MbPollModule
        // asks again from there.
        if (pt.addr < reqAddr || pt.addr >= reqAddr + carried)
            break;
        if (fn == 1 || fn == 2) {
            // Bits are numbered from the lowest of the first byte: with a request from 100,
            // address 109 is bit 9, that is bit 1 of the second byte.
            const uint32_t bit = pt.addr - reqAddr;
            ParSetBool(&e, (data[bit / 8] >> (bit % 8)) & 1);
            ++stored;
            continue;
        }
        const uint32_t off = uint32_t(pt.addr - reqAddr) * 2;
        const uint32_t size = MbByteSize(pt.type, pt.mask);
        // A point may begin inside the data and end beyond it: with 8 bytes received, a 4-byte
        // value at offset 6 is left for the next request.
        if (off + size > uint32_t(bc))
            break;
        const uint8_t *d = data + off;
        const double sc = pt.scale;
        auto setF = [&](double v) { ParSetFloat(&e, float(v)); };
        RtDateTime date{};
        bool isDate = false;
        switch (pt.type) {
        case 10:
            setF(int16_t(getBe16(d)) * sc);
            break;
        case 11:
            setF(masked16(getBe16(d), pt) * sc);
            break;
        case 14:
            setF(masked16(getLe16(d), pt) * sc);
            break;
        case 15:
            // The high byte counts hundreds: the bytes 12 and 34 give 1234 before mask and scale.
            setF(masked16(uint32_t(d[0]) * 100 + d[1], pt) * sc);
            break;
        case 16: {
            uint32_t v = masked16(getBe16(d), pt);
            // Packed decimal is undone just for one-byte masks: with 0xFF00 the register 0x4512
            // hands 0x45 to bcdToNum, while other masks keep the binary value.
            if (pt.mask == 0x00FF || pt.mask == 0xFF00)
                v = bcdToNum(uint8_t(v));
            setF(v * sc);
            break;
        }
        case 17: {
            // Sign and magnitude, not two's complement: 0x8005 is -5. Type 25 does the same with
            // 32 bits.
            const uint16_t r = getBe16(d);
            setF((r & 0x8000 ? -1.0 : 1.0) * (r & 0x7FFF) * sc);
            break;
        }
        case 18:
            setF((int32_t(int16_t(getBe16(d))) - 32768) * sc);
            break;
        case 20:
            setF(double(int32_t(getBe32(d))) * sc);
            break;
        case 21:
            setF(double(masked32(getBe32(d), pt)) * sc);
            break;
        case 23: {
            const uint32_t u = getBe32(d);
            float f;
            std::memcpy(&f, &u, 4);
            setF(double(f) * sc);
            break;
        }
        case 24:
            setF(d[0] * 1000.0 + d[1] * 100.0 + d[2] + d[3] / 256.0);
            break;
        case 25: {
            const uint32_t r = getBe32(d);
            setF((r & 0x80000000u ? -1.0 : 1.0) * double(r & 0x7FFFFFFFu) * sc);
            break;
        }
        case 30: {
            // Seconds since 1970, turned into local time of this machine. The C library thus
            // supplies the summer-time flag, where types 32 and 33 need deviceWinterFlag.
            const time_t secs = time_t(getBe32(d));
            std::tm tm{};
            localtime_r(&secs, &tm);
            date = RtDateTime{uint16_t(tm.tm_year + 1900),
                              uint16_t(tm.tm_mon + 1),
                              uint16_t(tm.tm_mday),
                              uint16_t(tm.tm_hour),
                              uint16_t(tm.tm_min),
                              uint16_t(tm.tm_sec),
                              0,
                              uint16_t(tm.tm_isdst > 0 ? 0 : 1)};
            isDate = true;
            break;
        }
        case 32:
            date = RtDateTime{uint16_t(2000 + d[0]), d[1], d[2], d[3], d[4], d[5], 0, 1};
            deviceWinterFlag(date);
            isDate = true;
            break;
        case 33:
            // The masks strip the bits above each field: 0x98 in the year byte leaves 24, so 2024.
            // The last word is milliseconds, so 30500 becomes 30 s.
            date = RtDateTime{uint16_t(2000 + (d[1] & 0x1F)),
                              uint16_t(d[2] & 0x0F),
                              uint16_t(d[3] & 0x1F),
                              uint16_t(d[4] & 0x1F),
                              uint16_t(d[5] & 0x3F),
                              uint16_t(getBe16(d + 6) / 1000),
                              0,
                              1};
            deviceWinterFlag(date);
            isDate = true;
            break;
        default: // types that store nothing
            // Types without a case, such as 40, lose their quality but still count as stored;
            // otherwise the caller would take the answer for a short one.
            if (!isLocked(e))
                e.quality = 0;
            break;
        }
        if (isDate) {
            // A date out of range costs the parameter its quality and leaves the old value; the
            // point still counts as handled.
            if (validDate(date) && date.year >= 2000 && date.year < 2032)
                storePacked(e, date);
            else if (!isLocked(e))
                e.quality = 0;
        }
        ++stored;
    }
    return stored;
}

// Keeps a minimum distance from the end of the previous read, which may have been another
// module's, as the settings belong to the task. The first read does not wait.
void waitReadPause(MbSettings &s) {
    if (s.readPause == 0 || !s.anyRead)
        return;
    while (elapsedMs(s.lastRead, msOfDay()) < s.readPause)
        sleepMs(10);
}

// Polls one module, writes before reads, so that the reads can already show what was written.
// Returns -1 as soon as an exchange fails, leaving the remaining points unasked.
int MbPollModule(SerialTask &t, MbModule &m) {
    MbSettings &s = settingsOf(t);
    const bool tcp = s.transport == 1;
    // Read points lose their quality up front, so whatever gets no answer below stays marked;
    // locked ones are left alone.
    for (int i = 0; i < m.count; ++i)
        if (m.points[i].fn >= 1 && m.points[i].fn <= 4 && !isLocked(elemOf(t, m.points[i])))
            elemOf(t, m.points[i]).quality = 0;
    // The request is built in place, on TCP behind six bytes kept free for the header that
    // MbExchange fills in.
    uint8_t *pdu = t.txBuffer + (tcp ? 6 : 0);
    if (tcp)
        std::memset(t.txBuffer, 0, 6);
    int answerAt = 0, answerLen = 0;
    // Writes.
    for (int i = 0; i < m.count; ++i) {
        MbPoint &pt = m.points[i];
        if (pt.fn != 5 && pt.fn != 6 && pt.fn != 15 && pt.fn != 16)
            continue;
        TCtrlValue &e = elemOf(t, pt);
        // On these modules the time point is refreshed and marked as changed in each poll, so the
        // device's clock is set every time.
        if (isSepam(m) && pt.type == 33) {
            setNow(e);
            e.typeFlags |= kFlagChanged;
        }
        if (!(e.typeFlags & kFlagChanged))
            continue;
        msgLine("changed param addr=%d", pt.addr);
        const int len = MbBuildWrite(e, pt, m.slave, pdu);
        // Cleared before sending: a write that fails is not repeated until something sets the flag
        // again.
        e.typeFlags &= uint8_t(~kFlagChanged);
        if (len == -2) {
            msgLine("write of param addr=%d left out: the value does not convert", pt.addr);
            continue;
        }
        if (len < 0)
            return -1;
        if (tcp) {
            // Header for the log and for broadcasts. MbExchange counts tid up itself and arrives
            // at the same number, so the logged frame is the one sent.
            putLe16(t.txBuffer, uint16_t(m.tid + 1));
            putBe16(t.txBuffer + 4, uint16_t(len));
            logFrame(t.txBuffer, len + 6);
        } else {
            putLe16(pdu + len, MbCrc(pdu, size_t(len)));
            logFrame(pdu, len + 2);
        }
        // Slave 0 is the Modbus broadcast, which no device answers; waiting for a reply would end
        // in a time-out.
        if (m.slave == 0) {
            if (tcp) {
                ++m.tid;
                if (m.sock >= 0)
                    sendAll(m.sock, t.txBuffer, size_t(len + 6), nowMs() + s.timeout);
            } else {
                portSend(t.port, pdu, uint32_t(len + 2));
            }
            continue;
        }
        if (MbExchange(t, m, len, &answerAt, &answerLen) < 0)
            return -1;
    }
    // Reads, grouped into as few requests as the rules allow.
    int i = 0;
    while (i < m.count) {
        const MbPoint &p0 = m.points[i];
        if (p0.fn < 1 || p0.fn > 4) {
            ++i;
            continue;
        }
        const bool bitsFn = p0.fn <= 2;
        // The comparison below is strict, so a request stays one under the protocol's maximum:
        // 1999 bits or 124 registers.
        const uint32_t limit = bitsFn ? 2000 : 125;
        // The gap is the count of unused registers (bits for coils and inputs) between the end of
        // what the request covers so far and the next point: adjacent points always share one.
        const int64_t gap = bitsFn ? int64_t(s.gap) * 8 : int64_t(s.gap);
        // First address after the point. At least one register is counted, so a type of unknown
        // size cannot produce a request for nothing.
        auto endOf = [&](const MbPoint &p) {
            return int64_t(p.addr) + (bitsFn ? 1 : std::max<uint32_t>(1, MbRegisterCount(p.type, p.mask)));
        };
        int64_t end = endOf(p0);
        int n = 1;
        while (i + n < m.count) {
            const MbPoint &next = m.points[i + n];
            // Points may overlap: after four registers from 10, a single one at 11 leaves the end
            // at 14.
            const int64_t nextEnd = std::max(end, endOf(next));
            // With the end at 12 and the next point at 15, three registers lie unused between
            // them, so the two share a request from a gap setting of 3 upwards.
            if (next.fn != p0.fn || int64_t(next.addr) - end > gap || nextEnd - p0.addr >= limit)
                break;
            end = nextEnd;
            ++n;
        }
        const uint32_t quantity = uint32_t(std::min<int64_t>(end - p0.addr, limit - 1));
        pdu[0] = m.slave;
        pdu[1] = p0.fn;
        putBe16(pdu + 2, p0.addr);
        putBe16(pdu + 4, uint16_t(quantity));
        waitReadPause(s);
        const int rc = MbExchange(t, m, 6, &answerAt, &answerLen);
        s.lastRead = msOfDay();
        s.anyRead = true;
        if (rc < 0) {
            ++t.errorCount;
            return -1;
        }
        // The slave refused this group or its checksum was bad: its points keep the quality 0 set
        // above, and the other groups are still read.
        if (rc == 1) {
            ++t.errorCount;
            i += n;
            continue;
        }
        const int stored = MbDecode(t, m, i, n, p0.addr, t.rxBuffer + answerAt, answerLen);
        // A short answer resumes at the first point it did not cover: 3 of 5 stored makes the
        // fourth start the next request. With nothing stored the whole group is passed over, as
        // repeating it could go on forever.
        if (stored > 0 && stored != n) {
            msgLine("запрошено было %d, обработано %d", n, stored);
            i += stored;
        } else {
            i += n;
        }
    }
    return 0;
}

uint32_t MbModuleSize() {
    return sizeof(MbModule);
}

int MbSetCfgModules(SerialTask *t, const uint8_t *cfg, const uint8_t *end) {
    auto *s = static_cast<MbSettings *>(RMemGet(sizeof(MbSettings)));
    if (!s) {
        msgLine("Error RMemGet for protocol settings!");
        return -1;
    }
    // settingsOf reads this pointer without a check, so it must be in place before MbStep runs.
    t->protocolState = s;
    const SettingsList ts = taskSettings(*t);
    s->port = settingNumber(ts, 1, 1);
    if (s->port == 0)
        s->port = 1;
    s->baudCode = settingNumber(ts, 2, 6);
    if (s->baudCode == 0 || s->baudCode > 10)
        s->baudCode = 6;
    s->timeout = settingSmall(ts, 3, 1000) & 0xFFFF;
    s->attempts = settingSmall(ts, 4, 0) & 0xFF;
    s->gap = settingNumber(ts, 5, 0);
    s->cycle = settingNumber(ts, 6, 1000);
    if (s->cycle < 10)
        s->cycle = 10;
    // The cycle, raised to at least 10, goes back into the task's configuration too, so both
    // places hold the same number.
    putLe32(t->config + 7, s->cycle);
    s->pauseFactor = settingNumber(ts, 7, 1);
    if (s->pauseFactor == 0)
        s->pauseFactor = 1;
    if (s->pauseFactor > 10)
        s->pauseFactor = 10;
    s->readPause = settingSmall(ts, 8, 0) & 0xFFFF;
    s->transport = settingNumber(ts, 9, 0);
    s->closeEach = settingNumber(ts, 12, 0) ? 1 : 0;
    t->port = int(s->port);
    t->baud = baudCodeToRate(s->baudCode);
    t->dataBits = 8;
    t->parity = 0;
    t->stopBits = 0;
    t->answerTimeout = s->timeout;
    t->framePause = framePauseByRate(t->baud) * s->pauseFactor;
    t->txBuffer = static_cast<uint8_t *>(RMemGet(kBufferSize));
    t->rxBuffer = static_cast<uint8_t *>(RMemGet(kBufferSize));
    if (!t->txBuffer || !t->rxBuffer) {
        msgLine("Error RMemGet for buffers!");
        return -1;
    }
    t->txCapacity = 256;
    t->rxCapacity = 256;
    MbModule *mods = modulesOf(*t);
    const uint8_t *p = cfg;
    for (int k = 0; k < t->moduleCount; ++k) {
        ModuleConfig mc;
        if (!readModuleConfig(*t, k, p, end, mc))
            return -1;
        // Ten bytes per point, checked for the whole module before the first one is read.
        if (mc.dataEnd - mc.data < 10 * mc.quanParams) {
            msgLine("Task %d: module %d config error (points past the record end)! Break....", t->taskIndex, k + 1);
            return -1;
        }
        MbModule &m = mods[k];
        m = MbModule{};
        m.first = mc.firstParam;
        m.count = mc.quanParams;
        std::memcpy(m.name, mc.name, sizeof m.name);
        uint32_t slave = settingNumber(mc.settings, 1, 1);
        // Above 255 the number falls back to 1; 0 is kept and makes the module's writes
        // broadcasts.
        m.slave = uint8_t(slave > 255 ? 1 : slave);
        m.flag2 = settingNumber(mc.settings, 2, 0) ? 1 : 0;
        m.oneBased = settingNumber(mc.settings, 3, 0) ? 1 : 0;
        m.server.sin_family = AF_INET;
        // The address setting is used as stored, in network byte order like its default; the port
        // is converted here.
        m.server.sin_addr.s_addr = settingNumber(mc.settings, 4, htonl(INADDR_LOOPBACK));
        m.server.sin_port = htons(uint16_t(settingNumber(mc.settings, 5, 502)));
        // Set before anything below can fail: 0 is a valid descriptor, and closeSocket would close
        // it.
        m.sock = -1;
        // Room for at least one point, so that a module without points does not look like a failed
        // allocation.
        m.points = static_cast<MbPoint *>(RMemGet(sizeof(MbPoint) * (m.count ? m.count : 1)));
        if (!m.points) {
            msgLine("Error RMemGet for pTags!");
            return -1;
        }
        for (int j = 0; j < m.count; ++j) {
            const uint8_t *d = mc.data + 10 * j;
            MbPoint &pt = m.points[j];
            pt.param = uint16_t(m.first + j);
            pt.addr = getLe16(d);
            pt.fn = d[2];
            pt.type = d[3];
            std::memcpy(&pt.scale, d + 4, 4);
            pt.mask = getLe16(d + 8);
            // Numbers counted from 1 are turned into protocol addresses: 40 becomes 39. Status
            // points are numbered this way in any module, so 1, 2 and 3 become the 0, 1 and 2 that
            // MbStep looks up.
            if (pt.fn == 0 || m.oneBased)
                pt.addr = uint16_t(pt.addr - 1);
            pt.shift = 0;
            // The mask field of type 41 is a byte length, so no shift is derived from it, and 0 is
            // raised to 1.
            if (pt.type == 41) {
                if (pt.mask == 0)
                    pt.mask = 1;
            } else if (pt.mask != 0 && pt.mask != 0xFFFF) {
                // Counts the zero bits below the mask: 0x0F00 gives 8. A mask of 0 is kept out
                // above because the loop would not end on it.
                while (!((pt.mask >> pt.shift) & 1))
                    ++pt.shift;
            }
        }
        // statusPoint, the grouping of reads and the early stop in MbDecode all depend on this
        // order. Points with equal function and address keep their configured order.
        std::stable_sort(m.points, m.points + m.count, [](const MbPoint &a, const MbPoint &b) {
            return a.fn != b.fn ? a.fn < b.fn : a.addr < b.addr;
        });
        msgLine("\tmod %d: first=%d, params=%d, name=%s, address=%hu", k + 1, m.first, m.count, m.name,
                uint16_t(m.slave));
    }
    return 0;
}

int MbInitTask(SerialTask *) {
    return 0;
}

// One round over the task's modules. A module that fails does not keep the following ones from
// being polled.
int MbStep(SerialTask *tp) {
    SerialTask &t = *tp;
    MbSettings &s = settingsOf(t);
    if (s.transport > 1)
        return 0;
    const bool tcp = s.transport == 1;
    // The line stays started between rounds unless closeEach is set; a failed start is tried again
    // in the next round.
    if (!tcp && !s.lineStarted)
        s.lineStarted = exchangeStart(t) == 0;
    MbModule *mods = modulesOf(t);
    for (int k = 0; k < t.moduleCount; ++k) {
        MbModule &m = mods[k];
        t.currentModule = uint32_t(k + 1);
        // The result can be ignored: on failure sock stays -1, and the module is reported as
        // failed below.
        if (tcp && m.sock < 0)
            connectModule(m, s.timeout);
        if (MbPoint *skip = statusPoint(m, 2)) {
            int32_t b = 0;
            const TCtrlValue &e = elemOf(t, *skip);
            // The switch works while its quality is good. A skipped module keeps its last result
            // and time, as both are written further down.
            if (e.quality == kQualityGood && ParGetBool(&e, &b) == 0 && b)
                continue;
        }
        int rc = -1;
        if (tcp ? m.sock >= 0 : s.lineStarted)
            rc = MbPollModule(t, m);
        if (rc != 0)
            ++t.errorCount;
        // Result and time are written after a failed poll too, so the time tells when the module
        // was last tried, not when it last answered.
        if (MbPoint *res = statusPoint(m, 0))
            ParSetInt(&elemOf(t, *res), rc == 0 ? 1 : 0);
        if (MbPoint *when = statusPoint(m, 1))
            setNow(elemOf(t, *when));
        if (tcp && s.closeEach)
            closeSocket(m);
    }
    t.currentModule = 0;
    if (!tcp && s.closeEach && s.lineStarted) {
        exchangeEnd(t);
        s.lineStarted = false;
    }
    return 0;
}

void MbStop(SerialTask *t) {
    // Without module records there is nothing to close. On a serial task the sockets are still -1,
    // so the loop leaves them alone.
    if (!t->pModules)
        return;
    MbModule *mods = modulesOf(*t);
    for (int k = 0; k < t->moduleCount; ++k)
        closeSocket(mods[k]);
}

} // namespace

extern const ProtocolModule kModbusProtocol{25,      "mbus+", MbModuleSize, MbSetCfgModules, MbInitTask,
                                            nullptr, MbStep,  nullptr,      MbStop,          0};

} // namespace rt
