#pragma once
// The alarm protocol between the alarm service of a server (TCP port 25924) and its clients:
// the records TAlrm and TAck, the 4-byte packet frame and the ten packet types. Both ends use
// this unit. Texts in the records are windows-1251 bytes, NUL-terminated; numbers little-endian.
// Plain C++ without the rest of the system, so that every end (and the fuzzer) can build it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CommonUnits/DA_Types.h"

namespace alrmprot {

constexpr uint16_t kDefaultPort = 25924;
constexpr uint8_t kMark = 0xBB;
constexpr size_t kHeaderSize = 4;
constexpr size_t kMaxPacket = 334;   // longest packet: an alarm with both texts at their limits
constexpr size_t kBufferSize = 5344; // receive buffer of a connection
constexpr size_t kValueTextMax = 31; // bytes without the NUL
constexpr size_t kMessageMax = 255;
constexpr size_t kUserMax = 31;
constexpr size_t kCommentMax = 255;
constexpr size_t kAlarmFixed = 48; // an alarm packet with two empty texts
constexpr size_t kAckFixed = 12;   // an acknowledgement with two empty texts
constexpr int kWindow = 15;        // numbered packets unconfirmed at most
constexpr uint32_t kIdleMs = 10000;
constexpr uint32_t kAnswerMs = 5000;
constexpr uint32_t kHelloWaitMs = 5000;

enum TPacketType : uint8_t {
    ptHello = 1,
    ptHelloAnswer = 2,
    ptAlarm = 3,
    ptAlarmReceipt = 4,
    ptKeepAlive = 5,
    ptKeepAliveAnswer = 6,
    ptSendAll = 7,
    ptSendAllAnswer = 8,
    ptAck = 9,
    ptAckReceipt = 10,
};

// One alarm or message as it travels.
struct TAlrm {
    int32_t Id = 0;
    uint8_t Kind = 0;  // TAlrmObjType
    uint8_t State = 0; // TAlrmState
    uint8_t Code = 0;  // TAlrmType
    TPasspState Passp{};
    uint8_t Prior = 0;
    double Time = 0; // server's local time, days since 1899-12-30
    char ValueText[kValueTextMax + 1] = {};
    char Message[kMessageMax + 1] = {};
};

// One acknowledgement.
struct TAck {
    int32_t Id = 0;
    char User[kUserMax + 1] = {};
    char Comment[kCommentMax + 1] = {};
};

// Copies text into a record field, cut to the field's size.
template <size_t N> void setText(char (&field)[N], std::string_view text) {
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (size_t i = 0; i < n; ++i)
        field[i] = text[i];
    field[n] = 0;
}

// -1 no buffer; -2 wrong mark, or a declared length below 4 or above 334 (malformed: the
// buffered bytes are discarded); 0 incomplete; otherwise the declared length (a whole packet).
int CheckHeader(const uint8_t *buffer, size_t count);
// The packet type when count is 4..334, the mark is right and the declared length equals count;
// otherwise 0.
uint8_t CheckPacket(const uint8_t *buffer, size_t count);
// Writes a packet of that type into buffer (size bytes available). Types 3, 4, 9, 10 take number;
// 3 takes alarm, 9 ack. False when it cannot be built.
bool BuildPacket(uint8_t *buffer, size_t size, uint8_t type, const TAck *ack, uint16_t number, const TAlrm *alarm);
// Declared length of the packet in buffer.
uint16_t PacketLength(const uint8_t *buffer);
// Sends the whole packet, repeating on partial sends: its length, or the failing send's result
// (0, or the negative error number).
int SendPacket(const uint8_t *buffer, int socket);
void CopyAlrm(TAlrm &target, const TAlrm &source);

// Readers of well-framed packets (count = the packet's length). Texts are read only inside the
// packet: each must end with its NUL there and the length must be that of the texts; a text over
// its field's size is cut. False for a packet of another type or a malformed one.
bool ParseAlarm(const uint8_t *packet, size_t count, uint16_t &number, TAlrm &alarm);
bool ParseAck(const uint8_t *packet, size_t count, uint16_t &number, TAck &ack);
// Types 4 and 10: the receipt's number.
bool ParseReceipt(const uint8_t *packet, size_t count, uint16_t &number);

// The next number after n: n + 1, and 1 after 65535 (0 is never sent).
inline uint16_t NextNumber(uint16_t n) {
    return n == 65535 ? 1 : static_cast<uint16_t>(n + 1);
}
// True while a further numbered packet may go out.
inline bool WindowOpen(uint16_t lastSent, uint16_t lastConfirmed) {
    if (lastSent == 65535 && lastConfirmed != 65535)
        return false;
    // Numbers skip 0: after 65535 the distance counts from 1.
    const int distance = lastSent >= lastConfirmed ? lastSent - lastConfirmed : lastSent + 65535 - lastConfirmed;
    return distance < kWindow;
}

} // namespace alrmprot
