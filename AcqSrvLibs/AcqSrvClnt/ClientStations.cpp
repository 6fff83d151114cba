/*
 * Turns the project's station list into a table of resolved socket addresses, keyed by station
 * number. Loading puts the local server in as station 0, then adds the listed stations, and last,
 * if there is still no station 0, copies one of them there. Host names are resolved while loading,
 * so a later lookup only searches the map. The proxy helpers read the same ini again, because a
 * proxied station needs the request port of the server that forwards for it, not its own.
 */
#include "ClientStations.h"

#include "Platform/IniFile.h"
#include "RequestProtocol.h"
#include "Stationid.h"
#include "ZolvarStations.h"

#include <arpa/inet.h>
#include <cstring>

namespace acqclnt {

bool resolveAddress(const std::string &text, uint16_t port, sockaddr_in &out) {
    if (text.empty() || platform::IniFile::equalNoCase(text, "none"))
        return false;
    int32_t a = GetIPAddr(text);
    if (a == 0 || a == -1)
        return false;
    std::memset(&out, 0, sizeof(out));
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    std::memcpy(&out.sin_addr.s_addr, &a, sizeof(a));
    return true;
}

namespace {
// A text that does not resolve is skipped, so a station can end up with one address or none and
// still be in the table.
void addAddress(ClientStation &st, const std::string &text, uint16_t port) {
    sockaddr_in a;
    if (resolveAddress(text, port, a))
        st.addresses.push_back(a);
}

// Compares resolved addresses, so a host name matches its numeric form. Two empty texts do not
// match, since neither resolves.
bool sameHost(const std::string &a, const std::string &b) {
    sockaddr_in x, y;
    return resolveAddress(a, 0, x) && resolveAddress(b, 0, y) && x.sin_addr.s_addr == y.sin_addr.s_addr;
}

// The request port of the server at a proxy address: that of the station the address belongs to
// (a listed station's server or the local one), else the given one.
uint16_t proxyPort(const platform::IniFile &ini, const std::string &proxy, uint16_t otherwise) {
    for (int n : StationSectionNumbers(ini)) {
        const std::string s = StationSection(n);
        for (const char *key : {"UDP_addr", "UDP_addr2", "ClntIPAdr1", "ClntIPAdr2"})
            if (sameHost(ini.readString(s, key), proxy))
                return acqproto::requestPortOr(ini.readInteger(s, "UDP_port", acqproto::kDefaultRequestPort));
    }
    if (!ini.readBool("Main", "IgnoreLocalSettings", false))
        for (const char *key : {"MyIP_address", "MyIP_address2"})
            if (sameHost(ini.readString("Main", key), proxy))
                return acqproto::requestPortOr(ini.readInteger("Main", "MyUDP_port", acqproto::kDefaultRequestPort));
    return otherwise;
}
} // namespace

bool StationTable::load(const std::string &projectFile, std::string *error) {
    // Cleared before the file is read: a failed load leaves an empty table, and pointers from
    // find() end here.
    stations_.clear();
    platform::IniFile ini(StationsIniPath(ProjectFolderOf(projectFile)));
    if (!ini.load()) {
        if (error)
            *error = "station list not found: " + ini.path();
        return false;
    }
    if (!ini.readBool("Main", "IgnoreLocalSettings", false)) {
        ClientStation local;
        local.id = 0;
        local.name = ini.readString("Main", "MyName");
        uint16_t port = acqproto::requestPortOr(ini.readInteger("Main", "MyUDP_port", acqproto::kDefaultRequestPort));
        addAddress(local, ini.readString("Main", "MyIP_address", "127.0.0.1"), port);
        addAddress(local, ini.readString("Main", "MyIP_address2"), port);
        local.timeoutMs = static_cast<int>(ini.readInteger("Main", "TimeOut", 500));
        stations_.emplace(0, local);
    }
    for (const TClientStation &c : ReadClientStations(ProjectFolderOf(projectFile))) {
        // Checked before the cast to uint8_t, where 256 would become 0, the local server's key.
        if (c.ID < 1 || c.ID > 255)
            continue;
        ClientStation st;
        st.id = static_cast<uint8_t>(c.ID);
        st.name = c.Name;
        uint16_t port = acqproto::requestPortOr(c.UDPPort);
        if (!c.Proxy.empty()) {
            // Reached through another acquisition server only: every request goes there,
            // addressed to this station, and that server forwards it.
            addAddress(st, c.Proxy, proxyPort(ini, c.Proxy, port));
        } else {
            addAddress(st, c.Address1, port);
            addAddress(st, c.Address2, port);
        }
        st.timeoutMs = c.TimeOut;
        // emplace keeps the first entry when an ID is listed twice.
        stations_.emplace(st.id, st);
    }
    // With no local entry, station 0 is the listed station this computer is.
    if (!stations_.count(0)) {
        int64_t localId = ini.readInteger("Main", "LocalStationID", 0);
        // The range check precedes the narrowing: 300 would otherwise wrap to 44 and pick that
        // station.
        auto it = localId > 0 && localId < 256 ? stations_.find(static_cast<uint8_t>(localId)) : stations_.end();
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
