/*
 * Runs one connection's protocol from the bytes, packets and ticks the caller hands in. Received
 * bytes gather in buffer_, nextPacket cuts whole packets off its front, and dispatch answers them
 * and queues the alarms for popAlarm. sendStep sends what waits in the other direction, and
 * timedOut judges the ticks that both leave behind. The mutexes cover just the two queues and
 * SendAllPending; buffer, numbers and ticks have no lock, so the calls using them must not
 * overlap.
 */
#include "ClientSession.h"

#include <cstring>
#include <string_view>

namespace alarmclient {

using namespace alrmprot;

// Clearing count_ drops a half-received packet of the old connection, whose tail will not come and
// would spoil the framing of the new one.
void ClientSession::reset() {
    IdleSince = KeepAliveSent = SendAllSent = UnconfirmedSince = 0;
    LastAlarmNumber = LastSentNumber = LastConfirmedNumber = 0;
    count_ = 0;
    std::lock_guard lock(flagLock_);
    SendAllPending = false;
}

void ClientSession::requestSendAll() {
    std::lock_guard lock(flagLock_);
    SendAllPending = true;
}

void ClientSession::queueAck(int32_t id, const char *user, const char *comment) {
    TAck a;
    a.Id = id;
    setText(a.User, std::string_view(user ? user : ""));
    setText(a.Comment, std::string_view(comment ? comment : ""));
    std::lock_guard lock(ackLock_);
    ackQueue_.push_back(a);
}

std::vector<TAck> ClientSession::takeAcks() {
    std::lock_guard lock(ackLock_);
    std::vector<TAck> out(ackQueue_.begin(), ackQueue_.end());
    ackQueue_.clear();
    return out;
}

bool ClientSession::popAlarm(TAlrm &alarm) {
    std::lock_guard lock(alrmLock_);
    if (alrmQueue_.empty())
        return false;
    alarm = alrmQueue_.front();
    alrmQueue_.pop_front();
    return true;
}

size_t ClientSession::alarmsQueued() {
    std::lock_guard lock(alrmLock_);
    return alrmQueue_.size();
}

void ClientSession::clearAlarms() {
    std::lock_guard lock(alrmLock_);
    alrmQueue_.clear();
}

int ClientSession::sendPacket(Transport &link, uint8_t type, uint16_t number, const TAck *ack, int buildFail,
                              int sendFail) {
    uint8_t packet[kMaxPacket];
    if (!BuildPacket(packet, sizeof packet, type, ack, number, nullptr))
        return buildFail;
    const size_t length = PacketLength(packet);
    // A short send counts as a failure too: the peer would take the next packet's bytes for the
    // rest of this one.
    return link.send(packet, length) == static_cast<int>(length) ? 1 : sendFail;
}

int ClientSession::sendStep(Transport &link, uint32_t now) {
    bool sent = false;
    if (WindowOpen(LastSentNumber, LastConfirmedNumber)) {
        TAck ack;
        bool have = false;
        {
            std::lock_guard lock(ackLock_);
            if (!ackQueue_.empty()) {
                ack = ackQueue_.front();
                ackQueue_.pop_front();
                have = true;
            }
        }
        if (have) {
            const uint16_t number = NextNumber(LastSentNumber);
            const int r = sendPacket(link, ptAck, number, &ack, -3, -4);
            if (r < 0)
                return r;
            // The number is used up only after a successful send, so a failure leaves no gap in
            // the sequence.
            LastSentNumber = number;
            UnconfirmedSince = now;
            sent = true;
        }
    }
    // The flag is copied and cleared under the lock but sent outside it, so a slow send does not
    // block requestSendAll. Requests made between two steps merge into one packet.
    bool sendAll = false;
    {
        std::lock_guard lock(flagLock_);
        sendAll = SendAllPending;
        SendAllPending = false;
    }
    if (sendAll) {
        const int r = sendPacket(link, ptSendAll, 0, nullptr, -1, -2);
        if (r < 0)
            return r;
        SendAllSent = now;
        sent = true;
    }
    if (!sent && olderThan(IdleSince, now, kIdleMs)) {
        const int r = sendPacket(link, ptKeepAlive, 0, nullptr, -5, -6);
        if (r < 0)
            return r;
        KeepAliveSent = now;
        IdleSince = 0;
        sent = true;
    }
    return sent ? 1 : 0;
}

size_t ClientSession::nextPacket(uint8_t *packet) {
    const int h = CheckHeader(buffer_, count_);
    if (h < 0) {
        count_ = 0;
        return 0;
    }
    if (h == 0)
        return 0;
    const size_t length = static_cast<size_t>(h);
    std::memcpy(packet, buffer_, length);
    // The ranges can overlap, hence memmove: with 60 bytes buffered and a packet of 46, the last
    // 14 move to the front.
    std::memmove(buffer_, buffer_ + length, count_ - length);
    count_ -= length;
    return length;
}

int ClientSession::dispatch(const uint8_t *packet, size_t count, Transport &link, uint32_t now) {
    switch (CheckPacket(packet, count)) {
    case ptAlarm: {
        uint16_t number = 0;
        TAlrm alarm;
        if (!ParseAlarm(packet, count, number, alarm) || number != NextNumber(LastAlarmNumber))
            return 0;
        LastAlarmNumber = number;
        const int r = sendPacket(link, ptAlarmReceipt, number, nullptr, -1, -2);
        if (r < 0)
            return r;
        std::lock_guard lock(alrmLock_);
        alrmQueue_.push_back(alarm);
        return 1;
    }
    case ptKeepAlive:
        return sendPacket(link, ptKeepAliveAnswer, 0, nullptr, -3, -4);
    case ptKeepAliveAnswer:
        KeepAliveSent = 0;
        return 1;
    case ptSendAllAnswer:
        SendAllSent = 0;
        return 1;
    case ptAckReceipt: {
        uint16_t number = 0;
        if (!ParseReceipt(packet, count, number) || number != NextNumber(LastConfirmedNumber))
            return 0;
        LastConfirmedNumber = number;
        // With 3 sent and 1 confirmed, receipt 2 restarts the wait for 3, and receipt 3 ends it.
        UnconfirmedSince = number == LastSentNumber ? 0 : now;
        return 1;
    }
    default:
        return 0;
    }
}

bool ClientSession::timedOut(uint32_t now) const {
    return olderThan(KeepAliveSent, now, kLinkTimeoutMs) || olderThan(SendAllSent, now, kLinkTimeoutMs) ||
           olderThan(UnconfirmedSince, now, kLinkTimeoutMs);
}

// Only the first idle pass sets the tick; moving it on each pass would keep the keep-alive from
// ever falling due.
void ClientSession::noteActivity(bool active, uint32_t now) {
    if (active)
        IdleSince = 0;
    else if (IdleSince == 0)
        IdleSince = now;
}

} // namespace alarmclient
