#pragma once
// One connection's protocol state on the client side of the alarm service: the receive buffer,
// the numbering of alarms and acknowledgements, the time-outs and the two queues. Plain C++ over
// Alrmprot, so that the fuzz target builds it alone. Ticks are milliseconds compared by unsigned
// difference; 0 means "not set".
#include "Alrmprot.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace alarmclient {

// Where a session's packets go: the bytes sent (count), or 0 / a negative error.
class Transport {
  public:
    virtual ~Transport() = default;
    virtual int send(const uint8_t *bytes, size_t count) = 0;
};

constexpr uint32_t kLinkTimeoutMs = 5000; // keep-alive answer, send-all answer, receipts
constexpr uint32_t kIdleMs = 10000;

// True when a set tick is more than ms old.
inline bool olderThan(uint32_t since, uint32_t now, uint32_t ms) {
    return since != 0 && static_cast<uint32_t>(now - since) > ms;
}

class ClientSession {
  public:
    // Fresh numbering and timers for a new connection (the queues are not touched).
    void reset();

    // Queues an acknowledgement (user cut to 31 bytes, comment to 255).
    void queueAck(int32_t id, const char *user, const char *comment);
    // Empties the acknowledgement queue and returns what it held.
    std::vector<alrmprot::TAck> takeAcks();
    // The oldest received alarm; false when none waits.
    bool popAlarm(alrmprot::TAlrm &alarm);
    size_t alarmsQueued();
    void clearAlarms();

    // Send step: 1 something sent, 0 nothing; -3/-4 acknowledgement build/send failed, -1/-2 the
    // send-all request, -5/-6 the keep-alive.
    int sendStep(Transport &link, uint32_t now);

    // The free part of the receive buffer, and how many bytes were put there.
    uint8_t *freePart() { return buffer_ + count_; }
    size_t freeSpace() const { return sizeof buffer_ - count_; }
    void received(size_t n) { count_ += n; }
    // Takes the next whole packet out of the buffer into packet (kMaxPacket bytes): its length,
    // or 0 when none is complete. A malformed header discards everything buffered.
    size_t nextPacket(uint8_t *packet);

    // Handles one whole packet: 1 handled, 0 ignored or out of order; negative on a failed answer
    // (-1/-2 alarm receipt, -3/-4 keep-alive answer).
    int dispatch(const uint8_t *packet, size_t count, Transport &link, uint32_t now);

    // A keep-alive, send-all request or acknowledgement left unanswered too long.
    bool timedOut(uint32_t now) const;
    // Bookkeeping of step 3 of a pass: activity resets the idle tick, else it is set.
    void noteActivity(bool active, uint32_t now);

    uint32_t IdleSince = 0;
    uint32_t KeepAliveSent = 0;
    uint32_t SendAllSent = 0;
    uint32_t UnconfirmedSince = 0;
    uint16_t LastAlarmNumber = 0;
    uint16_t LastSentNumber = 0;
    uint16_t LastConfirmedNumber = 0;
    bool SendAllPending = false; // set under the session's own lock by other threads

    void requestSendAll();

  private:
    int sendPacket(Transport &link, uint8_t type, uint16_t number, const alrmprot::TAck *ack, int buildFail,
                   int sendFail);

    uint8_t buffer_[alrmprot::kBufferSize] = {};
    size_t count_ = 0;
    std::mutex ackLock_;
    std::deque<alrmprot::TAck> ackQueue_;
    std::mutex alrmLock_;
    std::deque<alrmprot::TAlrm> alrmQueue_;
    std::mutex flagLock_;
};

} // namespace alarmclient
