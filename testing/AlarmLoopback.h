#pragma once
// The alarm service listens on a fixed port, so tests that run at the same time give their
// stations loopback addresses of their own: 127.0.N.1, 127.0.N.2, ... with N held by this process
// (a lock file per N) for the life of the object.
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
    static constexpr uint16_t kPort = 25924;

    AlarmLoopbackNet() {
        const int start = 1 + static_cast<int>((::getpid() * 7919u) % 250u);
        for (int i = 0; i < 250 && n_ == 0; ++i) {
            const int n = 1 + (start + i) % 250;
            const std::string path = "/tmp/veran-alarm-net-" + std::to_string(n) + ".lock";
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0)
                continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !portFree(n)) {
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
    // 127.0.N.host as text.
    std::string address(int host) const { return "127.0." + std::to_string(n_) + "." + std::to_string(host); }

  private:
    bool portFree(int n) const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0)
            return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(kPort);
        a.sin_addr.s_addr = htonl((127u << 24) | (uint32_t(n) << 8) | 1u);
        const bool ok = ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }
    int n_ = 0;
    int fd_ = -1;
};

} // namespace testing_support
