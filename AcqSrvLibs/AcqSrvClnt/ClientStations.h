#pragma once
// The stations as the client library sees them in the project's station list.
#include <atomic>
#include <cstdint>
#include <map>
#include <netinet/in.h>
#include <string>
#include <vector>

namespace acqclnt {

struct ClientStation {
    uint8_t id = 0;
    std::string name;
    std::vector<sockaddr_in> addresses; // request port of each address (main first)
    int timeoutMs = 500;
    mutable std::atomic<size_t> preferred{0}; // the address that answered last

    ClientStation() = default;
    ClientStation(const ClientStation &o)
        : id(o.id), name(o.name), addresses(o.addresses), timeoutMs(o.timeoutMs), preferred(o.preferred.load()) {}
};

class StationTable {
public:
    // Reads <project folder>/Configurator/Stations.ini. Station 0 is the local server of [Main].
    // A station with a UDP_proxy is reached at that address only, on the request port of the
    // station the address belongs to (its own UDP_port when no station has that address).
    bool load(const std::string &projectFile, std::string *error);
    const ClientStation *find(uint8_t station) const;
    size_t size() const { return stations_.size(); }

private:
    std::map<uint8_t, ClientStation> stations_;
};

// An IPv4 address or host name with a port; false for an empty text, "none" or an unknown name.
bool resolveAddress(const std::string &text, uint16_t port, sockaddr_in &out);

} // namespace acqclnt
