/*
 * Answers IPv4 look-ups in both directions through the C library and turns every failure into an
 * empty optional, so callers cannot tell an unknown host from a resolver error. The look-ups are
 * synchronous and hold up the calling thread until the library answers. IsDottedAddress only
 * parses its text and asks no resolver.
 */
#include "NetResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace jnetcfg {

namespace {

class TSystemResolver final : public TAddressResolver {
  public:
    std::optional<std::string> HostNameOf(const std::string &address) override {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
            return std::nullopt;
        char host[NI_MAXHOST];
        // NI_NAMEREQD makes an address without a name fail; otherwise getnameinfo would hand back
        // the dotted address as if it were a host name.
        if (getnameinfo(reinterpret_cast<const sockaddr *>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                        NI_NAMEREQD) != 0)
            return std::nullopt;
        return std::string(host);
    }

    std::optional<std::string> AddressOf(const std::string &name) override {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        // Naming one socket type keeps getaddrinfo from listing the same address once per type.
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo *list = nullptr;
        if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list)
            return std::nullopt;
        std::optional<std::string> out;
        for (addrinfo *a = list; a && !out; a = a->ai_next) {
            if (a->ai_family != AF_INET)
                continue;
            char text[INET_ADDRSTRLEN];
            const auto *sin = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
            if (inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text))
                out = std::string(text);
        }
        freeaddrinfo(list);
        return out;
    }
};

} // namespace

std::shared_ptr<TAddressResolver> SystemResolver() {
    static auto resolver = std::make_shared<TSystemResolver>();
    return resolver;
}

bool IsDottedAddress(const std::string &text) {
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

} // namespace jnetcfg
