#pragma once
// Stations of the alarm service for tests that run at the same time: loopback addresses of their
// own, 127.0.N.1 ... 127.0.N.5 with N held by this process (a lock file per N), and a port free on
// all of them (a running system may hold the service's own port on every address).
#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

class AlarmLoopbackNet {
  public:
    AlarmLoopbackNet() {
        const int start = 1 + static_cast<int>((::getpid() * 7919u) % 250u);
        for (int i = 0; i < 250 && n_ == 0; ++i) {
            const int n = 1 + (start + i) % 250;
            const std::string path = "/tmp/veran-alarm-net-" + std::to_string(n) + ".lock";
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0)
                continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !choosePort(n)) {
                ::close(fd);
                continue;
            }
            fd_ = fd;
            n_ = n;
        }
        if (n_ == 0)
            throw std::runtime_error("no free loopback network for the alarm port");
    }
    ~AlarmLoopbackNet() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    AlarmLoopbackNet(const AlarmLoopbackNet &) = delete;
    AlarmLoopbackNet &operator=(const AlarmLoopbackNet &) = delete;

    int net() const { return n_; }
    uint16_t port() const { return port_; }
    // 127.0.N.host as text.
    std::string address(int host) const { return "127.0." + std::to_string(n_) + "." + std::to_string(host); }

  private:
    bool bindable(int n, int host, uint16_t port) const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0)
            return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl((127u << 24) | (uint32_t(n) << 8) | uint32_t(host));
        const bool ok = ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }
    bool choosePort(int n) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const uint16_t port = static_cast<uint16_t>(30000 + (::getpid() * 31u + attempt * 7919u + n * 131u) % 30000u);
            bool ok = true;
            for (int host = 1; host <= 5 && ok; ++host)
                ok = bindable(n, host, port);
            if (ok) {
                port_ = port;
                return true;
            }
        }
        return false;
    }
    uint16_t port_ = 0;
    int n_ = 0;
    int fd_ = -1;
};

} // namespace testing_support
