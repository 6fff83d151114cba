/*
 * Finds free loopback ports by binding a socket to port 0 and reading back the number the kernel
 * chose. The socket is closed before the return, so nothing reserves the port afterwards; 0 means
 * failure.
 */
#include "FreePort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {
namespace {
uint16_t bindPort(int type, uint16_t port) {
    int fd = ::socket(AF_INET, type, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    uint16_t result = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0) {
        socklen_t len = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        result = ntohs(a.sin_port);
    }
    ::close(fd);
    return result;
}
} // namespace

uint16_t freeTcpPort() { return bindPort(SOCK_STREAM, 0); }
uint16_t freeUdpPort() { return bindPort(SOCK_DGRAM, 0); }

uint16_t freeUdpPortPair() {
    for (int i = 0; i < 200; ++i) {
        uint16_t p = bindPort(SOCK_DGRAM, 0);
        // 65535 has no successor: p + 1 would cast to 0, a request for just any port.
        if (p && p < 65535 && bindPort(SOCK_DGRAM, static_cast<uint16_t>(p + 1)) == p + 1)
            return p;
    }
    return 0;
}

} // namespace testing_support
