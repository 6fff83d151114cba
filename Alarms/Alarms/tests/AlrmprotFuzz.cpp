// Fuzz target over the alarm protocol's header check and packet readers: the bytes are fed to a
// receive buffer in pieces, as a connection reads them, and every whole packet is read; a packet
// that reads back is built again and must read back the same.
#include "Alrmprot.h"

#include <cstdlib>
#include <cstring>

using namespace alrmprot;

namespace {
void checkPacket(const uint8_t *p, size_t n) {
    uint16_t number = 0;
    TAlrm a;
    TAck k;
    const uint8_t type = CheckPacket(p, n);
    if (ParseAlarm(p, n, number, a)) {
        if (type != ptAlarm || std::strlen(a.ValueText) > kValueTextMax || std::strlen(a.Message) > kMessageMax)
            std::abort();
        uint8_t out[kMaxPacket];
        if (!BuildPacket(out, sizeof(out), ptAlarm, nullptr, number, &a))
            std::abort();
        TAlrm b;
        uint16_t again = 0;
        if (!ParseAlarm(out, PacketLength(out), again, b) || again != number || b.Id != a.Id ||
            std::strcmp(a.Message, b.Message) != 0 || std::strcmp(a.ValueText, b.ValueText) != 0)
            std::abort();
    }
    if (ParseAck(p, n, number, k)) {
        if (type != ptAck || std::strlen(k.User) > kUserMax || std::strlen(k.Comment) > kCommentMax)
            std::abort();
        uint8_t out[kMaxPacket];
        if (!BuildPacket(out, sizeof(out), ptAck, &k, number, nullptr))
            std::abort();
    }
    ParseReceipt(p, n, number);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static uint8_t buffer[kBufferSize];
    size_t count = 0, pos = 0;
    // The first byte sets the piece size of the reads.
    const size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    while (pos < size || count > 0) {
        const size_t n = std::min(piece, size - pos);
        if (kBufferSize - count >= kMaxPacket && n > 0) {
            std::memcpy(buffer + count, data + pos, n);
            count += n;
            pos += n;
        }
        const int h = CheckHeader(buffer, count);
        if (h < 0) {
            count = 0;
            continue;
        }
        if (h == 0) {
            if (pos >= size)
                break;
            continue;
        }
        if (size_t(h) > count || size_t(h) > kMaxPacket)
            std::abort();
        // A copy of exactly the packet, so that the sanitizer sees any read past it.
        uint8_t *copy = static_cast<uint8_t *>(std::malloc(size_t(h)));
        std::memcpy(copy, buffer, size_t(h));
        checkPacket(copy, size_t(h));
        std::free(copy);
        std::memmove(buffer, buffer + h, count - size_t(h));
        count -= size_t(h);
    }
    return 0;
}
