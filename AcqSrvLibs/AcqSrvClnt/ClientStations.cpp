#include "ClientStations.h"

#include "Platform/IniFile.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>

namespace acqclnt {

bool resolveAddress(const std::string &text, uint16_t port, sockaddr_in &out) {
    if (text.empty() || platform::IniFile::equalNoCase(text, "none"))
        return false;
    std::memset(&out, 0, sizeof(out));
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    if (::inet_pton(AF_INET, text.c_str(), &out.sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *res = nullptr;
    if (::getaddrinfo(text.c_str(), nullptr, &hints, &res) != 0 || !res)
        return false;
    out.sin_addr = reinterpret_cast<sockaddr_in *>(res->ai_addr)->sin_addr;
    ::freeaddrinfo(res);
    return true;
}

namespace {
uint16_t portOf(const platform::IniFile &ini, const std::string &section, const char *key) {
    int64_t p = ini.readInteger(section, key, 25923);
    return (p > 0 && p < 65535) ? static_cast<uint16_t>(p) : 25923;
}

void addAddress(ClientStation &st, const std::string &text, uint16_t port) {
    sockaddr_in a;
    if (resolveAddress(text, port, a))
        st.addresses.push_back(a);
}
} // namespace

bool StationTable::load(const std::string &projectFile, std::string *error) {
    stations_.clear();
    std::string folder = projectFile.substr(0, projectFile.find_last_of('/') + 1);
    platform::IniFile ini(folder + "Configurator/Stations.ini");
    if (!ini.load()) {
        if (error)
            *error = "station list not found: " + ini.path();
        return false;
    }
    if (!ini.readBool("Main", "IgnoreLocalSettings", false)) {
        ClientStation local;
        local.id = 0;
        local.name = ini.readString("Main", "MyName");
        uint16_t port = portOf(ini, "Main", "MyUDP_port");
        addAddress(local, ini.readString("Main", "MyIP_address", "127.0.0.1"), port);
        addAddress(local, ini.readString("Main", "MyIP_address2"), port);
        local.timeoutMs = static_cast<int>(ini.readInteger("Main", "TimeOut", 500));
        stations_.emplace(0, local);
    }
    int64_t count = ini.readInteger("Main", "QuanStations", 0);
    for (int64_t n = 1; n <= count && n <= 255; ++n) {
        std::string section = "Station_" + std::to_string(n);
        if (ini.readString(section, "OS") != "1" || !ini.hasKey(section, "ID"))
            continue;
        int64_t id = ini.readInteger(section, "ID", 0);
        if (id < 1 || id > 255)
            continue;
        ClientStation st;
        st.id = static_cast<uint8_t>(id);
        st.name = ini.readString(section, "Name");
        uint16_t port = portOf(ini, section, "UDP_port");
        if (ini.hasKey(section, "ClntIPAdr1")) {
            addAddress(st, ini.readString(section, "ClntIPAdr1"), port);
            addAddress(st, ini.readString(section, "ClntIPAdr2", "none"), port);
        } else {
            addAddress(st, ini.readString(section, "UDP_addr"), port);
            addAddress(st, ini.readString(section, "UDP_addr2", "none"), port);
        }
        st.timeoutMs = static_cast<int>(ini.readInteger(section, "TimeOut", 500));
        stations_.emplace(st.id, st);
    }
    // With no local entry, station 0 is the listed station this computer is.
    if (!stations_.count(0)) {
        int64_t localId = ini.readInteger("Main", "LocalStationID", 0);
        auto it = localId > 0 ? stations_.find(static_cast<uint8_t>(localId)) : stations_.end();
        if (it != stations_.end()) {
            ClientStation local = it->second;
            local.id = 0;
            stations_.emplace(0, local);
        }
    }
    return true;
}

const ClientStation *StationTable::find(uint8_t station) const {
    auto it = stations_.find(station);
    return it == stations_.end() ? nullptr : &it->second;
}

} // namespace acqclnt
