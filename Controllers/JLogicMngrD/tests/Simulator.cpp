/*
 * Plays a controller on a loopback UDP socket. The constructor binds the socket, fills the
 * parameters and starts a thread in which run() takes one datagram at a time, checks it and
 * answers it. The setters and getters, called from other threads, share the value, text and
 * history stores with run() under lock_. A frame in either direction is 32 header bytes, a body
 * that starts with address, 0x41 and function code, and a CRC with its low byte first. A request
 * that fails a check is met with silence, so the asker has to rely on a timeout.
 */
#include "Simulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// CRC-16 with the reflected polynomial 0xA001 and start value 0xFFFF, as in Modbus RTU: the text
// "123456789" gives 0x4B37. With n = 0 the start value comes back.
uint16_t simCrc(const uint8_t *d, size_t n) {
    uint16_t c = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        c ^= d[i];
        for (int b = 0; b < 8; ++b)
            c = (c & 1) ? uint16_t((c >> 1) ^ 0xA001) : uint16_t(c >> 1);
    }
    return c;
}

ControllerSimulator::ControllerSimulator(uint8_t address, int count, uint16_t port)
    : address_(address), values_(size_t(count) * 6, 0), texts_(size_t(count)) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t l = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &l);
    // With port 0 the system picks a free port, so the real number is read back for port().
    port_ = ntohs(a.sin_port);
    // Left unbound, so the system gives it a port of its own and answers sent through it show
    // another source port than the one asked.
    other_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    for (int i = 0; i < count; ++i)
        setFloat(i, float(i));
    // Started last: run() uses the sockets and stores at once.
    thread_ = std::thread([this] { run(); });
}

ControllerSimulator::~ControllerSimulator() {
    // The flag goes before the join, and run() sees it within one 50 ms poll. The sockets are
    // closed only when the thread no longer uses them.
    stop_ = true;
    thread_.join();
    ::close(fd_);
    ::close(other_);
}

// A record is quality, type in the top three bits of the second byte, and four value bytes in host
// order. i must lie in 0..count-1.
void ControllerSimulator::setFloat(int i, float v, uint8_t quality) {
    std::lock_guard l(lock_);
    uint8_t *p = &values_[size_t(i) * 6];
    p[0] = quality;
    p[1] = 0;
    std::memcpy(p + 2, &v, 4);
}

void ControllerSimulator::setInt(int i, int32_t v, uint8_t type) {
    std::lock_guard l(lock_);
    uint8_t *p = &values_[size_t(i) * 6];
    p[0] = 192;
    p[1] = uint8_t(type << 5);
    std::memcpy(p + 2, &v, 4);
}

// Keep the text to 255 bytes, since function 24 sends its length in one byte.
void ControllerSimulator::setText(int i, const std::string &t) {
    std::lock_guard l(lock_);
    uint8_t *p = &values_[size_t(i) * 6];
    p[0] = 192;
    p[1] = uint8_t(6 << 5);
    std::memset(p + 2, 0, 4);
    texts_[size_t(i)] = t;
}

float ControllerSimulator::floatAt(int i) {
    std::lock_guard l(lock_);
    float v;
    std::memcpy(&v, &values_[size_t(i) * 6 + 2], 4);
    return v;
}

int32_t ControllerSimulator::intAt(int i) {
    std::lock_guard l(lock_);
    int32_t v;
    std::memcpy(&v, &values_[size_t(i) * 6 + 2], 4);
    return v;
}

void ControllerSimulator::addHistory(uint8_t selector, int64_t utcSeconds, bool standard, float value,
                                     uint8_t quality) {
    std::lock_guard l(lock_);
    Hist h{selector, utcSeconds, {}};
    // The shift is put into the seconds, so gmtime_r yields the controller's local time whatever
    // the host's zone. With stdOffset 3600, UTC 0 becomes 01:00 in standard time and 02:00 in
    // summer time.
    std::time_t t = std::time_t(utcSeconds + stdOffset + (standard ? 0 : 3600));
    std::tm tm{};
    gmtime_r(&t, &tm);
    uint16_t year = uint16_t(tm.tm_year + 1900);
    std::memcpy(h.rec, &year, 2);
    h.rec[2] = uint8_t(tm.tm_mon + 1);
    h.rec[3] = uint8_t(tm.tm_mday);
    h.rec[4] = uint8_t(tm.tm_hour);
    h.rec[5] = uint8_t(tm.tm_min);
    h.rec[6] = uint8_t(tm.tm_sec);
    h.rec[7] = standard ? 1 : 0;
    h.rec[8] = quality;
    h.rec[9] = 0;
    std::memcpy(h.rec + 10, &value, 4);
    history_.push_back(h);
}

void ControllerSimulator::run() {
    uint8_t in[2048], out[2048];
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        ssize_t n = ::recvfrom(fd_, in, sizeof in, 0, reinterpret_cast<sockaddr *>(&from), &fl);
        // 32 header bytes, 3 for address, 0x41 and function, 2 for the CRC. Shorter datagrams are
        // not even counted in requests.
        if (n < 37)
            continue;
        ++requests;
        bytes += n;
        if (simCrc(in, size_t(n - 2)) != uint16_t(in[n - 2] | in[n - 1] << 8))
            continue;
        const uint8_t *f = in + 32;
        if (f[0] != address_ || f[1] != 0x41)
            continue;
        std::memset(out, 0, 32);
        uint8_t *a = out + 32;
        int len = 0;
        // Held until the answer is sent, so a setter's change falls wholly before or after an
        // answer.
        std::lock_guard l(lock_);
        const int count = int(values_.size() / 6);
        switch (f[2]) {
        case 10:
            ++countRequests;
            std::memcpy(a, f, 3);
            a[3] = uint8_t(count);
            a[4] = uint8_t(count >> 8);
            len = 5;
            break;
        case 20: {
            // Both numbers come low byte first. With 10 parameters, first 8 and k 3 reach 11 and
            // get no answer, while k 2 gives 5 + 12 = 17 bytes.
            const int k = f[3] | f[4] << 8, first = f[5] | f[6] << 8;
            if (first + k > count)
                continue;
            std::memcpy(a, f, 5);
            std::memcpy(a + 5, &values_[size_t(first) * 6], size_t(k) * 6);
            len = 5 + 6 * k - (truncate && k > 0 ? 6 : 0);
            break;
        }
        case 24: {
            const int i = f[3] | f[4] << 8;
            std::memcpy(a, f, 5);
            std::memcpy(a + 5, &values_[size_t(i) * 6], 6);
            a[11] = uint8_t(texts_[size_t(i)].size());
            std::memcpy(a + 12, texts_[size_t(i)].data(), texts_[size_t(i)].size());
            len = 12 + int(texts_[size_t(i)].size());
            break;
        }
        case 30: {
            const int i = f[3] | f[4] << 8;
            // The six bytes are stored as sent, so a write also replaces quality and type.
            std::memcpy(&values_[size_t(i) * 6], f + 5, 6);
            std::memcpy(a, f, 3);
            a[3] = f[3];
            a[4] = f[4];
            len = 5;
            break;
        }
        case 110: {
            ++historyRequests;
            // identifier 3..18, selector 19, start record 20..35 (eight u16), count 36
            uint16_t d[8];
            std::memcpy(d, f + 20, 16);
            std::tm tm{};
            tm.tm_year = d[0] - 1900;
            tm.tm_mon = d[1] - 1;
            tm.tm_mday = d[2];
            tm.tm_hour = d[3];
            tm.tm_min = d[4];
            tm.tm_sec = d[5];
            // Undoes the shift of addHistory: 01:00 on 1 January 1970 with the standard flag set
            // gives 0 again. stdOffset must therefore stay the same between adding and asking.
            const int64_t startUtc = int64_t(timegm(&tm)) - stdOffset - (d[7] ? 0 : 3600);
            const int max = std::min<int>(f[36], maxRecords);
            std::memcpy(a, f, 20);
            int k = 0;
            // Records go out in the order they were added, so add them by rising time if a capped
            // answer is to hold the earliest ones.
            for (const Hist &h : history_)
                if (h.selector == f[19] && h.utc >= startUtc && k < max)
                    std::memcpy(a + 21 + 14 * k++, h.rec, 14);
            if (k == 0) { // the short answer: no records
                a[2] = 9;
                len = 3;
                break;
            }
            a[20] = uint8_t(k);
            len = 21 + 14 * k;
            break;
        }
        default:
            continue;
        }
        // Taken after any truncation, so a shortened answer still has a matching CRC.
        uint16_t c = simCrc(out, size_t(32 + len));
        if (corrupt)
            c ^= 0x5555;
        out[32 + len] = uint8_t(c);
        out[33 + len] = uint8_t(c >> 8);
        bytes += 34 + len;
        ::sendto(spoof ? other_ : fd_, out, size_t(34 + len), 0, reinterpret_cast<sockaddr *>(&from), fl);
    }
}
