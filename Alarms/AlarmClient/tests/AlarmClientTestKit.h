#pragma once
// What the alarm client's tests share: a recorder behind the two callbacks, serving the main
// thread until something holds, stations faked on loopback addresses, and the project files.
#include "AlarmClient.h"
#include "AlarmClntThreads.h"
#include "AlarmLoopback.h"
#include "Alrmprot.h"
#include "Platform/Cp1251.h"
#include "Platform/MainThread.h"
#include "TempProject.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace alarmclienttest {

struct ReceivedAlarm {
    uint8_t station;
    int32_t id;
    uint8_t kind, state, code, prior;
    TPasspHead head;
    std::string value, message; // windows-1251 bytes as received
};

// The callbacks of one subscriber; runs only on the main thread (checked).
struct Recorder {
    std::vector<std::pair<uint8_t, uint8_t>> states; // station, connected
    std::vector<ReceivedAlarm> alarms;
    bool offMainThread = false;
    std::function<void(const ReceivedAlarm &)> onAlarm;

    static void State(uint8_t station, uint8_t connected, intptr_t user) {
        auto *r = reinterpret_cast<Recorder *>(user);
        r->offMainThread = r->offMainThread || !platform::isMainThread();
        r->states.push_back({station, connected});
    }
    static void Alarm(uint8_t station, const TAlrmStr *a, intptr_t user) {
        auto *r = reinterpret_cast<Recorder *>(user);
        r->offMainThread = r->offMainThread || !platform::isMainThread();
        ReceivedAlarm x{station, a->Id, a->Kind, a->State, a->Code, a->Prior, a->Passp.Head, a->ValueText, a->Message};
        r->alarms.push_back(x);
        if (r->onAlarm)
            r->onAlarm(x);
    }
    int32_t subscribe(int station) {
        return alarmclient::Subscribe(station, &Recorder::State, &Recorder::Alarm, reinterpret_cast<intptr_t>(this));
    }
    uint8_t lastState() const { return states.empty() ? 255 : states.back().second; }
    bool hasAlarm(int32_t id, uint8_t state) const {
        for (const auto &a : alarms)
            if (a.id == id && a.state == state)
                return true;
        return false;
    }
};

// Runs the main thread's queued calls until cond holds or ms have passed; cond's last answer.
inline bool serveUntil(const std::function<bool()> &cond, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    platform::waitServing([&] { return cond() || std::chrono::steady_clock::now() > end; });
    return cond();
}

// A station's alarm service played by the test: listens on address:25924, takes one client at a
// time and speaks the protocol as far as the test drives it.
class FakeStation {
  public:
    FakeStation(const std::string &address, uint16_t port) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        ok = ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(listen_, 4) == 0;
    }
    ~FakeStation() {
        drop();
        if (listen_ >= 0)
            ::close(listen_);
    }
    // Accepts a client and answers its hello.
    bool accept(int ms = 10000, bool answerHello = true) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return false;
        drop();
        fd_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd_ < 0)
            return false;
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::string hello;
        if (!next(hello, ms) || hello != std::string("\xBB\x01\x04\x00", 4))
            return false;
        if (answerHello)
            sendType(alrmprot::ptHelloAnswer);
        return true;
    }
    void drop() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        buf_.clear();
        closed = false;
    }
    void sendRaw(const std::string &bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void sendType(uint8_t type, uint16_t number = 0) {
        uint8_t b[alrmprot::kMaxPacket];
        alrmprot::BuildPacket(b, sizeof b, type, nullptr, number, nullptr);
        sendRaw(std::string(reinterpret_cast<char *>(b), alrmprot::PacketLength(b)));
    }
    // Sends an alarm packet with the next number.
    void sendAlarm(const alrmprot::TAlrm &a) {
        uint8_t b[alrmprot::kMaxPacket];
        number_ = alrmprot::NextNumber(number_);
        alrmprot::BuildPacket(b, sizeof b, alrmprot::ptAlarm, nullptr, number_, &a);
        sendRaw(std::string(reinterpret_cast<char *>(b), alrmprot::PacketLength(b)));
    }
    uint16_t nextNumber() {
        number_ = alrmprot::NextNumber(number_);
        return number_;
    }
    // The next whole packet; false on time-out or a closed connection (closed is set).
    bool next(std::string &packet, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const int h = alrmprot::CheckHeader(reinterpret_cast<const uint8_t *>(buf_.data()), buf_.size());
            if (h > 0) {
                packet = buf_.substr(0, size_t(h));
                buf_.erase(0, size_t(h));
                return true;
            }
            const int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (left <= 0 || fd_ < 0)
                return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                closed = true;
                return false;
            }
            buf_.append(chunk, size_t(n));
        }
    }
    // The next packet of that type, skipping others (kept in skipped); false on time-out.
    bool nextOfType(uint8_t type, std::string &packet, int ms = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            const int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (!next(packet, left))
                return false;
            if (uint8_t(packet[1]) == type)
                return true;
            skipped.push_back(packet);
        }
        return false;
    }
    // Waits until the client closes the connection.
    bool waitClosed(int ms) {
        std::string p;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!closed && std::chrono::steady_clock::now() < end)
            next(p, 50);
        return closed;
    }
    bool ok = false;
    bool closed = false;
    std::vector<std::string> skipped;

  private:
    int listen_ = -1;
    int fd_ = -1;
    uint16_t number_ = 0;
    std::string buf_;
};

inline alrmprot::TAlrm makeAlarm(int32_t id, uint8_t state, uint8_t station = 0, uint16_t passport = 1,
                                 const std::string &message = "alarm") {
    alrmprot::TAlrm a;
    a.Id = id;
    a.Kind = 1;
    a.State = state;
    a.Code = 3;
    a.Prior = 4;
    a.Passp.Head = {station, 1, 1, passport};
    a.Time = 46000.5;
    alrmprot::setText(a.Message, message);
    return a;
}

// A project whose station list gives station 0 the address 127.0.N.1 and stations 1..extra the
// addresses 127.0.N.2 and on (client addresses).
inline void writeStations(testing_support::TempProject &project, const testing_support::AlarmLoopbackNet &net,
                          int extra) {
    alarmclient::SetPort(net.port());
    std::string sections;
    for (int i = 1; i <= extra; ++i)
        sections += "[Station_" + std::to_string(i) + "]\r\nID=" + std::to_string(i) + "\r\nName=Станция " +
                    std::to_string(i) + "\r\nUDP_addr=" + net.address(i + 1) + "\r\nClntIPAdr1=" + net.address(i + 1) +
                    "\r\n";
    project.writeStations("LocalStationID=0\r\nMyName=Своя станция\r\nMyIP_address=" + net.address(1) +
                              "\r\nQuanStations=" + std::to_string(extra),
                          sections);
}

} // namespace alarmclienttest
