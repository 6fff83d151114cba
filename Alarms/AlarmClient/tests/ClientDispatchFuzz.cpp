// libFuzzer target: received bytes, cut into reads of any size, through the client session's
// buffer and dispatch. Queued alarms must hold bounded, terminated texts.
#include "ClientSession.h"

#include <cstdlib>
#include <cstring>

namespace {
class Sink : public alarmclient::Transport {
  public:
    int send(const uint8_t *, size_t count) override { return static_cast<int>(count); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static alarmclient::ClientSession *session = new alarmclient::ClientSession;
    session->reset();
    session->clearAlarms();
    Sink sink;
    uint8_t packet[alrmprot::kMaxPacket];
    size_t at = 0;
    uint32_t now = 1;
    while (at < size) {
        // The first byte of each step says how much arrives in that read.
        const size_t chunk = 1 + data[at] % 200;
        ++at;
        size_t n = chunk < size - at ? chunk : size - at;
        if (n > session->freeSpace())
            n = session->freeSpace();
        std::memcpy(session->freePart(), data + at, n);
        session->received(n);
        at += n;
        while (size_t length = session->nextPacket(packet)) {
            if (length < alrmprot::kHeaderSize || length > alrmprot::kMaxPacket)
                std::abort();
            session->dispatch(packet, length, sink, now += 7);
        }
        if (n == 0 && session->freeSpace() == 0)
            break;
    }
    alrmprot::TAlrm a;
    while (session->popAlarm(a)) {
        if (std::memchr(a.ValueText, 0, sizeof a.ValueText) == nullptr ||
            std::memchr(a.Message, 0, sizeof a.Message) == nullptr)
            std::abort();
    }
    return 0;
}
