/*
 * Builds, sends, recognises and parses the packets that carry alarms, acknowledgements and
 * receipts over a socket. A packet begins with a mark byte, a type byte and its total length as a
 * little-endian 16-bit number, and the later fields sit at fixed offsets up to the first text. The
 * sender calls BuildPacket and then SendPacket, which takes the byte count from the finished
 * header. The receiver uses CheckHeader to find out when a whole packet has gathered, CheckPacket
 * to get its type, and then the matching parser. Nothing is remembered between calls, and the
 * buffers belong to the caller.
 */
#include "Alrmprot.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace alrmprot {

namespace {

// Stored byte by byte, so neither the host's byte order nor the alignment of p matters: hex 1234
// becomes 34 12.
void put16(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t get32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Reads at most max characters, so a field filled without a terminator is cut there.
size_t textLength(const char *text, size_t max) {
    size_t n = 0;
    while (n < max && text[n])
        ++n;
    return n;
}

// A NUL-terminated text starting at from inside [from, end): its length, or -1 without a NUL.
long textIn(const uint8_t *from, const uint8_t *end) {
    for (const uint8_t *p = from; p < end; ++p)
        if (*p == 0)
            return p - from;
    return -1;
}

template <size_t N> void copyText(char (&field)[N], const uint8_t *from, size_t length) {
    setText(field, std::string_view(reinterpret_cast<const char *>(from), length));
}

} // namespace

// Returns the packet length once it is complete, 0 while more bytes are needed, -1 for a null
// buffer and -2 for data that cannot be a packet. The mark is tested first, so foreign data is
// rejected from its first byte.
int CheckHeader(const uint8_t *buffer, size_t count) {
    if (!buffer)
        return -1;
    if (count == 0)
        return 0;
    if (buffer[0] != kMark)
        return -2;
    if (count < kHeaderSize)
        return 0;
    const uint16_t length = get16(buffer + 2);
    // Without the lower limit a stored length of 0 would be returned as 0 and look like a request
    // for more bytes.
    if (length < kHeaderSize || length > kMaxPacket)
        return -2;
    if (count < length)
        return 0;
    return length;
}

uint8_t CheckPacket(const uint8_t *buffer, size_t count) {
    if (!buffer || count < kHeaderSize || count > kMaxPacket || buffer[0] != kMark)
        return 0;
    // The count must match exactly, so bytes of a following packet have to be cut off first, using
    // the length from CheckHeader.
    if (get16(buffer + 2) != count)
        return 0;
    return buffer[1];
}

// Does no checks; the first four bytes must be present.
uint16_t PacketLength(const uint8_t *buffer) {
    return get16(buffer + 2);
}

// The size is tested before anything is written, so a false result leaves the buffer untouched.
// Types without a case of their own become a bare header.
bool BuildPacket(uint8_t *buffer, size_t size, uint8_t type, const TAck *ack, uint16_t number, const TAlrm *alarm) {
    if (!buffer || size < kHeaderSize || type == 0 || type > ptAckReceipt)
        return false;
    size_t length = kHeaderSize;
    switch (type) {
    case ptAlarm: {
        if (!alarm)
            return false;
        const size_t v = textLength(alarm->ValueText, kValueTextMax);
        const size_t m = textLength(alarm->Message, kMessageMax);
        // kAlarmFixed has to count both terminators. With a value text of 3 and a message of 10
        // characters, the message starts at 50 and its final NUL is at 60.
        length = kAlarmFixed + v + m;
        if (length > size)
            return false;
        put16(buffer + 4, number);
        put32(buffer + 6, static_cast<uint32_t>(alarm->Id));
        buffer[10] = alarm->Kind;
        buffer[11] = alarm->State;
        buffer[12] = alarm->Code;
        // Copied as it lies in memory, as is the time below, so both ends must use the same layout
        // and byte order. The record has to fit offsets 13 to 36, because Prior follows at 37.
        std::memcpy(buffer + 13, &alarm->Passp, sizeof(TPasspState));
        buffer[37] = alarm->Prior;
        std::memcpy(buffer + 38, &alarm->Time, 8);
        std::memcpy(buffer + 46, alarm->ValueText, v);
        buffer[46 + v] = 0;
        std::memcpy(buffer + 47 + v, alarm->Message, m);
        buffer[47 + v + m] = 0;
        break;
    }
    case ptAck: {
        if (!ack)
            return false;
        const size_t u = textLength(ack->User, kUserMax);
        const size_t c = textLength(ack->Comment, kCommentMax);
        // With a user name of 4 characters, its NUL is at 14 and the comment starts at 15.
        length = kAckFixed + u + c;
        if (length > size)
            return false;
        put16(buffer + 4, number);
        put32(buffer + 6, static_cast<uint32_t>(ack->Id));
        std::memcpy(buffer + 10, ack->User, u);
        buffer[10 + u] = 0;
        std::memcpy(buffer + 11 + u, ack->Comment, c);
        buffer[11 + u + c] = 0;
        break;
    }
    case ptAlarmReceipt:
    case ptAckReceipt:
        length = 6;
        if (size < length)
            return false;
        put16(buffer + 4, number);
        break;
    default:
        break;
    }
    put16(buffer + 2, static_cast<uint16_t>(length));
    buffer[0] = kMark;
    buffer[1] = type;
    return true;
}

int SendPacket(const uint8_t *buffer, int socket) {
    const size_t length = get16(buffer + 2);
    size_t sent = 0;
    while (sent < length) {
        // send may accept just part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return instead of a SIGPIPE signal that could end the process.
        const ssize_t r = ::send(socket, buffer + sent, length - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return r == 0 ? 0 : -errno;
        sent += static_cast<size_t>(r);
    }
    return static_cast<int>(length);
}

void CopyAlrm(TAlrm &target, const TAlrm &source) {
    target = source;
}

bool ParseAlarm(const uint8_t *packet, size_t count, uint16_t &number, TAlrm &alarm) {
    if (CheckPacket(packet, count) != ptAlarm || count < kAlarmFixed)
        return false;
    const uint8_t *end = packet + count;
    const long v = textIn(packet + 46, end);
    if (v < 0)
        return false;
    // The second text starts right after the first NUL. The length test below then requires its
    // NUL to be the packet's last byte, so stray bytes after the message are refused.
    const long m = textIn(packet + 47 + v, end);
    if (m < 0 || kAlarmFixed + size_t(v) + size_t(m) != count)
        return false;
    // Output is written from here on, after the last check, so a refused packet leaves number and
    // alarm unchanged.
    number = get16(packet + 4);
    alarm.Id = static_cast<int32_t>(get32(packet + 6));
    alarm.Kind = packet[10];
    alarm.State = packet[11];
    alarm.Code = packet[12];
    std::memcpy(&alarm.Passp, packet + 13, sizeof(TPasspState));
    alarm.Prior = packet[37];
    std::memcpy(&alarm.Time, packet + 38, 8);
    copyText(alarm.ValueText, packet + 46, size_t(v));
    copyText(alarm.Message, packet + 47 + v, size_t(m));
    return true;
}

bool ParseAck(const uint8_t *packet, size_t count, uint16_t &number, TAck &ack) {
    if (CheckPacket(packet, count) != ptAck || count < kAckFixed)
        return false;
    const uint8_t *end = packet + count;
    const long u = textIn(packet + 10, end);
    if (u < 0)
        return false;
    const long c = textIn(packet + 11 + u, end);
    // Same rule as for alarms: two terminated texts must fill the packet exactly, and the outputs
    // are not touched before this has passed.
    if (c < 0 || kAckFixed + size_t(u) + size_t(c) != count)
        return false;
    number = get16(packet + 4);
    ack.Id = static_cast<int32_t>(get32(packet + 6));
    copyText(ack.User, packet + 10, size_t(u));
    copyText(ack.Comment, packet + 11 + u, size_t(c));
    return true;
}

// Accepts both receipt types and returns just the number; a caller that needs to tell them apart
// must look at CheckPacket's result.
bool ParseReceipt(const uint8_t *packet, size_t count, uint16_t &number) {
    const uint8_t type = CheckPacket(packet, count);
    if ((type != ptAlarmReceipt && type != ptAckReceipt) || count != 6)
        return false;
    number = get16(packet + 4);
    return true;
}

} // namespace alrmprot
