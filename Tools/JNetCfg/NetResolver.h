#pragma once
// Name and address look-ups of the address tests, behind an interface that tests replace.
#include <memory>
#include <optional>
#include <string>

namespace jnetcfg {

class TAddressResolver {
  public:
    virtual ~TAddressResolver() = default;
    // Host name of a dotted IPv4 address (reverse look-up); nothing when there is none.
    virtual std::optional<std::string> HostNameOf(const std::string &address) = 0;
    // First IPv4 address of a host name in dotted form; nothing when the name does not resolve.
    virtual std::optional<std::string> AddressOf(const std::string &name) = 0;
};

// getaddrinfo/getnameinfo of the C library.
std::shared_ptr<TAddressResolver> SystemResolver();

// Whether the text is a dotted IPv4 address.
bool IsDottedAddress(const std::string &text);

} // namespace jnetcfg
