#pragma once
// Pieces the meter protocols share: the meter CRCs, the PLC packet and its exchange, the tunnel
// envelope, the 8 + 8 check code of concentrator records, hex dumps and the meters' clock.
#include <cstddef>
#include <cstdint>

#include "RtTypes.h"
#include "SerialTask.h"

namespace rt {

extern const ProtocolModule kSet4tmProtocol;
extern const ProtocolModule kMerc230Protocol;
extern const ProtocolModule kMercPlcProtocol;
extern const ProtocolModule kMplcProtocol;

// CRC-16 of the meters (initial 0xFFFF, reflected polynomial 0xA001).
uint16_t meterCrc16(const uint8_t *data, size_t length);
// CRC-24 of the PLC packets (polynomial 0x864CFB, initial 0xB704CE, MSB first).
uint32_t plcCrc24(const uint8_t *data, size_t length);

// Sends a request and receives at most `capacity` answer bytes (the line's quiet time ends an
// answer); 0 or the port's code.
int linkExchange(int port, const uint8_t *request, uint32_t requestLength, uint8_t *answer, uint32_t capacity,
                 uint32_t *answerLength, uint32_t timeoutMs);

// Packet results.
constexpr int kPlcLengthError = 113;
constexpr int kPlcAddressError = 114;
constexpr int kPlcChecksumError = 115;
constexpr int kPlcCrcError = 116;

// Fills bytes 0-7 and the checksum around the n data bytes at buf + 8; the packet length.
uint32_t plcBuildRequest(uint8_t *buf, uint16_t address, uint8_t n);
// Exchanges the packet in the task's transmit buffer (tunnelled in link mode 228) and checks the
// answer in its receive buffer; 0 or one of the packet results.
int plcExchange(SerialTask &task, int attempts, uint32_t requestLength, uint32_t *answerLength);
// Validation of an answer against its request (no exchange); 0 or a packet result.
int plcCheckAnswer(const SerialTask &task, const uint8_t *request, const uint8_t *answer, uint32_t length);

// Tunnel envelope: payload at buf + 0 moves to buf + 8; the envelope length.
uint32_t plcWrap(uint8_t *buf, uint32_t payloadLength, uint8_t kind);
// Checks an envelope and moves its payload to buf + 0; the payload length, 0 when a check fails.
uint32_t plcUnwrap(uint8_t *buf, uint32_t length);
int tunnelSetUp(int port);
int tunnelStart(int port);
int tunnelExchange(int port, const uint8_t *request, uint32_t requestLength, uint8_t *answer, uint32_t answerCapacity,
                   uint32_t *answerLength);
bool tunnelMode();

// 8 + 8 check code: the check byte of a data byte, and the decoding of a received word (data in
// the low byte); false when no valid word or more than one lies within two bits.
uint8_t checkByteOf(uint8_t data);
bool checkDecode(uint16_t word, uint8_t *data);

// One log line of hex bytes after a prefix.
void hexDumpLine(const char *prefix, const uint8_t *data, uint32_t length);

// The computer's local clock as the meter protocols see it (tests shift it).
void meterNow(RtDateTime &r);
void setMeterClockShift(int32_t seconds);

// Bounded access to a module's parameters inside the task's own ones; none outside.
TCtrlValue *moduleParam(SerialTask &task, uint32_t first, uint32_t count, uint32_t index);

} // namespace rt
