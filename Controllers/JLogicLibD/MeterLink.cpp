/*
 * Frames, sends and checks packets for meters reached over a serial port, and supplies the
 * checksums and clock they need. A request is built in place by plcBuildRequest, sent by
 * plcExchange with retries, and its answer judged by plcCheckAnswer. In tunnel mode the same
 * request travels inside a second envelope, which plcWrap adds and plcUnwrap removes. Both layers
 * share one layout: a 3-byte CRC over the five header bytes, the header, the payload and a
 * one-byte checksum, 9 bytes more than the payload.
 */
#include "MeterLink.h"

#include <cstring>

#include "RtDateTime.h"
#include "Runtime.h"
#include "SerialPorts.h"

namespace rt {
namespace {

// Seconds that meterNow() adds to the system time; it may be negative, and 0 means no shift.
int32_t g_clockShift = 0;

// Entry b is what data bit b contributes to the check byte; checkByteOf() and checkDecode() both
// depend on it.
constexpr uint8_t kCheckRows[8] = {0xD4, 0xA9, 0x53, 0xA6, 0x4D, 0x9A, 0x35, 0x6A};

// Sum of the bytes less one, cut to 8 bits: 01 02 03 gives 05, and an empty payload gives FF.
uint8_t checksumOf(const uint8_t *data, uint32_t n) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i)
        sum += data[i];
    return uint8_t(sum - 1);
}

// Covers bytes 3 to 7 and not the payload, so those fields must be filled before the call. The CRC
// is stored low byte first.
void putCrc24(uint8_t *packet) {
    const uint32_t crc = plcCrc24(packet + 3, 5);
    packet[0] = uint8_t(crc);
    packet[1] = uint8_t(crc >> 8);
    packet[2] = uint8_t(crc >> 16);
}

bool crc24Matches(const uint8_t *packet) {
    const uint32_t crc = plcCrc24(packet + 3, 5);
    return packet[0] == uint8_t(crc) && packet[1] == uint8_t(crc >> 8) && packet[2] == uint8_t(crc >> 16);
}

// Send, then receive at most capacity bytes.
int sendAndReceive(int port, const uint8_t *request, uint32_t requestLength, uint8_t *answer, uint32_t capacity,
                   uint32_t *answerLength, uint32_t timeoutMs) {
    *answerLength = 0;
    // A failed send is returned at once, with the answer length already 0 and no wait for an
    // answer.
    if (const int rc = portSend(port, request, requestLength))
        return rc;
    uint32_t len = capacity;
    if (capacity == 0)
        return 7;
    const int rc = portRecv(port, answer, &len, timeoutMs);
    *answerLength = rc == 0 ? len : 0;
    return rc;
}

} // namespace

int linkExchange(int port, const uint8_t *request, uint32_t requestLength, uint8_t *answer, uint32_t capacity,
                 uint32_t *answerLength, uint32_t timeoutMs) {
    return sendAndReceive(port, request, requestLength, answer, capacity, answerLength, timeoutMs);
}

// The CRC-16 of Modbus, in its reflected form with the low bit first. An empty block gives 0xFFFF.
uint16_t meterCrc16(const uint8_t *data, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

uint32_t plcCrc24(const uint8_t *data, size_t length) {
    uint32_t crc = 0xB704CE;
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint32_t(data[i]) << 16;
        for (int b = 0; b < 8; ++b) {
            crc <<= 1;
            if (crc & 0x1000000)
                crc ^= 0x864CFB;
        }
    }
    // The loop leaves shifted-out bits above bit 23. They never feed back, since only bit 24 is
    // tested, but they must be cut off here.
    return crc & 0xFFFFFF;
}

// The payload must already stand at buf + 8, with room for n + 9 bytes. For n = 4 the checksum
// goes to buf[12] and 13 is returned.
uint32_t plcBuildRequest(uint8_t *buf, uint16_t address, uint8_t n) {
    buf[3] = 0xFF;
    buf[4] = 0xFF;
    putLe16(buf + 5, address);
    buf[7] = n;
    buf[8 + n] = checksumOf(buf + 8, n);
    putCrc24(buf);
    return uint32_t(n) + 9;
}

int plcCheckAnswer(const SerialTask &t, const uint8_t *request, const uint8_t *answer, uint32_t length) {
    uint32_t minimum;
    // Byte 7 is read only when it has arrived: a value of 20 asks for 29 bytes. Shorter answers
    // get a minimum of 10, which they cannot meet.
    if (t.ProtocolType == 32)
        minimum = length > 8 ? uint32_t(answer[7]) + 9 : 10;
    else if (t.ProtocolType == 180)
        minimum = 11;
    else
        return kPlcLengthError;
    if (length < minimum)
        return kPlcLengthError;
    // The answer carries the two addresses swapped: its bytes 3-4 repeat the request's 5-6, and
    // its 5-6 the request's 3-4. For address 0x0102 the answer starts them with 02 01 FF FF.
    if (answer[3] != request[5] || answer[4] != request[6] || answer[5] != request[3] || answer[6] != request[4])
        return kPlcAddressError;
    if (!crc24Matches(answer))
        return kPlcCrcError;
    const uint32_t n = answer[7];
    // Matters for type 180, whose fixed minimum of 11 says nothing about the payload length in
    // byte 7.
    if (length < n + 9) // the checksum lies beyond what came
        return kPlcLengthError;
    if (checksumOf(answer + 8, n) != answer[8 + n])
        return kPlcChecksumError;
    return 0;
}

// Sends the request already in t.txBuffer until an answer passes the check or the attempts run
// out. The last error is returned, and errorCount grows once per failed exchange, not per attempt.
int plcExchange(SerialTask &t, int attempts, uint32_t requestLength, uint32_t *answerLength) {
    uint32_t len = 0;
    if (answerLength)
        *answerLength = 0;
    if (!t.rxBuffer || !t.txBuffer || t.rxCapacity < 2)
        return kPlcLengthError;
    t.rxBuffer[0] = 0;
    if (PortSlot *s = portSlot(t.port)) {
        s->requestCapacity = t.txCapacity;
        s->answerCapacity = t.rxCapacity;
    }
    const uint32_t capacity = t.rxCapacity - 1; // room for the closing 0 byte
    int err = kPlcLengthError;
    for (int a = 0; a < attempts; ++a) {
        // Before a retry the port is purged, so leftovers of the failed attempt are not read as
        // the new answer.
        if (a > 0) {
            portPurge(t.port);
            sleepMs(500);
        }
        int rc;
        if (tunnelMode())
            rc = tunnelExchange(t.port, t.txBuffer, requestLength, t.rxBuffer, capacity, &len);
        else
            rc = sendAndReceive(t.port, t.txBuffer, requestLength, t.rxBuffer, capacity, &len, 2000);
        // Port and tunnel failures are reported as a length error, so the caller sees only the plc
        // codes.
        err = rc == 0 ? plcCheckAnswer(t, t.txBuffer, t.rxBuffer, len) : kPlcLengthError;
        if (err == 0)
            break;
    }
    if (err != 0) {
        ++t.errorCount;
        return err;
    }
    t.rxBuffer[len] = 0;
    if (answerLength)
        *answerLength = len;
    return 0;
}

// Wraps in place, so buf needs room for payloadLength + 9 bytes. Unlike plcBuildRequest, the
// length is in bytes 5-6 and byte 7 holds the kind. A payload over 255 bytes gives 0 and leaves
// buf untouched.
uint32_t plcWrap(uint8_t *buf, uint32_t payloadLength, uint8_t kind) {
    if (payloadLength > 255)
        return 0;
    std::memmove(buf + 8, buf, payloadLength);
    buf[3] = 0;
    buf[4] = 0;
    putLe16(buf + 5, uint16_t(payloadLength));
    buf[7] = kind;
    buf[8 + payloadLength] = checksumOf(buf + 8, payloadLength);
    putCrc24(buf);
    return payloadLength + 9;
}

uint32_t plcUnwrap(uint8_t *buf, uint32_t length) {
    if (length < 9)
        return 0;
    const uint32_t n = getLe16(buf + 5);
    // The length tests come first, because the checksum is read at buf[8 + n].
    if (n > 255 || n + 9 > length || !crc24Matches(buf) || checksumOf(buf + 8, n) != buf[8 + n])
        return 0;
    std::memmove(buf, buf + 8, n);
    return n;
}

bool tunnelMode() {
    return runtime().linkMode == 228;
}

namespace {
// The array reference accepts exactly 4 bytes, which wrap to 13 and fit env. The answer is read
// off the line but not examined.
void tunnelCommand(int port, const uint8_t (&payload)[4], uint32_t timeoutMs) {
    uint8_t env[16] = {};
    std::memcpy(env, payload, 4);
    const uint32_t len = plcWrap(env, 4, 0);
    uint8_t answer[64];
    uint32_t got = 0;
    sendAndReceive(port, env, len, answer, sizeof answer, &got, timeoutMs);
}
} // namespace

int tunnelSetUp(int port) {
    static const uint8_t first[4] = {0x01, 0x16, 0x32, 0x04};
    static const uint8_t second[4] = {0x02, 0x16, 0x32, 0x04};
    tunnelCommand(port, first, 2000);
    tunnelCommand(port, second, 2000);
    return 0;
}

int tunnelStart(int port) {
    static const uint8_t start[4] = {0x01, 0x1A, 0x32, 0x04};
    tunnelCommand(port, start, 10000);
    sleepMs(1000);
    return 0;
}

// The envelope is received into the caller's buffer before unwrapping, so the capacity must cover
// it: a 20-byte answer needs 29.
int tunnelExchange(int port, const uint8_t *request, uint32_t requestLength, uint8_t *answer, uint32_t answerCapacity,
                   uint32_t *answerLength) {
    *answerLength = 0;
    if (requestLength > 255)
        return -1;
    uint8_t env[255 + 9];
    std::memcpy(env, request, requestLength);
    const uint32_t len = plcWrap(env, requestLength, 1);
    uint32_t got = 0;
    const int rc = sendAndReceive(port, env, len, answer, answerCapacity, &got, 5000);
    // 9 bytes of envelope and at least one of payload. An envelope that fails plcUnwrap still
    // returns 0 but with length 0, which plcCheckAnswer then rejects.
    if (rc != 0 || got < 10)
        return -1;
    *answerLength = plcUnwrap(answer, got);
    return 0;
}

// XOR of the table entries of the set bits: 0x03 gives 0xD4 ^ 0xA9 = 0x7D.
uint8_t checkByteOf(uint8_t data) {
    uint8_t c = 0;
    for (int b = 0; b < 8; ++b)
        if (data & (1u << b))
            c ^= kCheckRows[b];
    return c;
}

// Low byte data, high byte check. Every data value is tried and those within two bits of the word
// are counted, so up to two wrong bits are repaired: 0xD400 is one bit from 0xD401 and decodes to
// 0x01. No match or several give false; data may be null.
bool checkDecode(uint16_t word, uint8_t *data) {
    int found = 0;
    uint8_t value = 0;
    for (int v = 0; v < 256; ++v) {
        const uint16_t valid = uint16_t(v | (checkByteOf(uint8_t(v)) << 8));
        if (__builtin_popcount(unsigned(valid ^ word)) <= 2) {
            ++found;
            value = uint8_t(v);
        }
    }
    if (found != 1)
        return false;
    if (data)
        *data = value;
    return true;
}

void hexDumpLine(const char *prefix, const uint8_t *data, uint32_t length) {
    msgPiece("%s", prefix);
    for (uint32_t i = 0; i < length; ++i)
        msgPiece("%02X ", data[i]);
    msgEnd();
}

void meterNow(RtDateTime &r) {
    dtNow(&r);
    if (g_clockShift == 0)
        return;
    // The conversion works in whole seconds, so the milliseconds are kept aside: 12:00:00.250 with
    // a shift of -5 becomes 11:59:55.250.
    const uint16_t ms = r.msec;
    dtFromSeconds(uint32_t(int64_t(dtStdSeconds(r)) + g_clockShift), r);
    dtNormalize(r);
    r.msec = ms;
}

void setMeterClockShift(int32_t seconds) {
    g_clockShift = seconds;
}

// index counts within the module, first is where the module starts in the task. With first = 10
// and count = 4, index 3 gives pParams[13] and index 4 gives null.
TCtrlValue *moduleParam(SerialTask &t, uint32_t first, uint32_t count, uint32_t index) {
    if (!t.pParams || index >= count || first + index >= t.quanParams)
        return nullptr;
    return &t.pParams[first + index];
}

} // namespace rt
