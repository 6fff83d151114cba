#pragma once
// UDP request protocol between the client library and the request module of a server.
// Layout and rules: RequestProtocol.md beside this file.
#include "DA_Types.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace acqproto {

static_assert(std::endian::native == std::endian::little, "the protocol is little-endian");

constexpr uint32_t kMagic = 0x31515256; // "VRQ1"
constexpr uint16_t kVersion = 1;

constexpr uint16_t cmdRead = 0x2000;
constexpr uint16_t cmdWrite = 0x3000;
constexpr uint16_t cmdErrorText = 0x2100;
constexpr uint16_t kAnswerBit = 0x8000;

enum Status : uint8_t {
    stOk = 0,
    stReadRefused = 1,
    stWriteRefused = 2,
    stBadRequest = 3,
    stServerError = 4,
    // A write the passport's module (or the routing) refused: the one item carries the state it
    // answered, its quality and status byte telling why.
    stWriteRejected = 5,
};

constexpr size_t kHeaderSize = 100;
constexpr size_t kItemSize = 26;
constexpr size_t kMaxItems = 1000;
constexpr size_t kMaxTextSize = 1024;
constexpr size_t kMaxDatagram = kHeaderSize + kItemSize * kMaxItems;

constexpr uint16_t kDefaultRequestPort = 25923;
constexpr uint16_t kFirstClientPort = 17476;
constexpr uint16_t kLastClientPort = 32767;
constexpr int kReadResends = 3;

// A configured request port, or the default one when out of range (the next port serves writes).
constexpr uint16_t requestPortOr(int64_t port) {
    return port > 0 && port < 65535 ? static_cast<uint16_t>(port) : kDefaultRequestPort;
}

#pragma pack(push, 1)
struct Header {
    uint32_t magic;
    uint16_t version;
    uint16_t command;
    uint32_t requestId;
    uint16_t clientPort;
    uint8_t station;
    uint8_t status;
    uint16_t itemCount;
    uint16_t flags;
    uint8_t reserved[80];
};
struct Item {
    TPasspState state;
    uint16_t index;
};
#pragma pack(pop)
static_assert(sizeof(Header) == kHeaderSize);
static_assert(sizeof(Item) == kItemSize);

inline void initHeader(Header &h, uint16_t command, uint32_t requestId, uint8_t station, uint16_t count) {
    std::memset(&h, 0, sizeof(h));
    h.magic = kMagic;
    h.version = kVersion;
    h.command = command;
    h.requestId = requestId;
    h.station = station;
    h.itemCount = count;
}

// A datagram checked against its own length. Items point into the caller's buffer.
struct Datagram {
    Header header;
    const Item *items = nullptr; // unaligned storage: copy items out with std::memcpy
    uint16_t count = 0;
    std::string_view text;       // error-text answers only (windows-1251 bytes)

    Item item(size_t i) const {
        Item it;
        std::memcpy(&it, reinterpret_cast<const char *>(items) + i * kItemSize, kItemSize);
        return it;
    }
};

// Parses and validates a datagram; nothing when it is malformed in any way.
inline std::optional<Datagram> parse(const char *data, size_t size) {
    if (size < kHeaderSize || size > kMaxDatagram + 2 + kMaxTextSize)
        return std::nullopt;
    Datagram d;
    std::memcpy(&d.header, data, kHeaderSize);
    if (d.header.magic != kMagic || d.header.version != kVersion)
        return std::nullopt;
    uint16_t base = d.header.command & ~kAnswerBit;
    if (base != cmdRead && base != cmdWrite && base != cmdErrorText)
        return std::nullopt;
    size_t count = d.header.itemCount;
    if (count > kMaxItems)
        return std::nullopt;
    size_t itemsEnd = kHeaderSize + count * kItemSize;
    if (itemsEnd > size)
        return std::nullopt;
    d.count = static_cast<uint16_t>(count);
    d.items = reinterpret_cast<const Item *>(data + kHeaderSize);
    if (base == cmdErrorText && (d.header.command & kAnswerBit) && d.header.status == stOk) {
        if (itemsEnd + 2 > size)
            return std::nullopt;
        uint16_t len;
        std::memcpy(&len, data + itemsEnd, 2);
        if (len > kMaxTextSize || itemsEnd + 2 + len != size)
            return std::nullopt;
        d.text = std::string_view(data + itemsEnd + 2, len);
    } else if (itemsEnd != size) {
        return std::nullopt;
    }
    return d;
}

} // namespace acqproto
