/*
 * Turns the project's station list into answers about client addresses. load() reads the ini file
 * and fills the members; mayRead() and mayWrite() then decide from those members alone, in the
 * order loopback or proxy, listed station, free setting. The first match decides, so a listed
 * station never falls through to the free setting. The answers reflect the project only after a
 * successful load(), and nothing here locks, so a reload must not run beside the queries.
 */
#include "RequestPermissions.h"
#include "RequestProtocol.h"

#include "Platform/IniFile.h"
#include "Stationid.h"

#include <arpa/inet.h>
#include <cstring>

namespace {

bool resolve(const std::string &text, in_addr &out) {
    if (text.empty() || platform::IniFile::equalNoCase(text, "none"))
        return false;
    int32_t a = GetIPAddr(text);
    if (a == 0 || a == -1)
        return false;
    std::memcpy(&out.s_addr, &a, sizeof(a));
    return true;
}

bool isAllow(const std::string &v) { return platform::IniFile::equalNoCase(v, "allow"); }

} // namespace

bool Permissions::load(const std::string &projectFile, int localStation, std::string &error) {
    platform::IniFile ini(StationsIniPath(ProjectFolderOf(projectFile)));
    if (!ini.load()) {
        error = "нет файла " + ini.path();
        return false;
    }
    // Cleared only once the file has been read, so a failed reload keeps the earlier settings.
    stations_.clear();
    freeRead_ = isAllow(ini.readString("Main", "FreeRead", "allow"));
    freeWrite_ = isAllow(ini.readString("Main", "FreeWrite", "no"));
    port_ = acqproto::requestPortOr(ini.readInteger("Main", "MyUDP_port", acqproto::kDefaultRequestPort));
    timeoutMs_ = static_cast<int>(ini.readInteger("Main", "TimeOut", 500));
    std::string myAddress = ini.readString("Main", "MyIP_address", "127.0.0.1");
    proxy_ = {};
    hasProxy_ = false;
    if (localStation <= 0 && !ini.readBool("Main", "IgnoreLocalSettings", false))
        hasProxy_ = resolve(ini.readString("Main", "MyIP_proxy"), proxy_);

    for (int n : StationSectionNumbers(ini)) {
        std::string s = StationSection(n);
        Listed st;
        st.id = static_cast<int>(ini.readInteger(s, "ID", n));
        st.allowWrite = isAllow(ini.readString(s, "AllowWrite", "allow"));
        for (const char *key : {"ClntIPAdr1", "ClntIPAdr2", "UDP_proxy"}) {
            in_addr a;
            if (resolve(ini.readString(s, key), a))
                st.addresses.push_back(a);
        }
        // The match is by ID, not by section number: [Station_2] with ID=4 is local station 4. The
        // free settings are not inherited from [Main]; only UDP_addr falls back to it.
        if (localStation > 0 && st.id == localStation) {
            // This server is that listed station: its own section holds its settings.
            freeRead_ = ini.readBool(s, "FreeRead", true);
            freeWrite_ = ini.readBool(s, "FreeWrite", false);
            port_ = acqproto::requestPortOr(ini.readInteger(s, "UDP_port", acqproto::kDefaultRequestPort));
            timeoutMs_ = static_cast<int>(ini.readInteger(s, "TimeOut", 500));
            myAddress = ini.readString(s, "UDP_addr", myAddress);
        }
        stations_.push_back(st);
    }

    bind_ = {};
    bind_.sin_family = AF_INET;
    bind_.sin_addr.s_addr = htonl(INADDR_ANY);
    in_addr own;
    if (resolve(myAddress, own) && (ntohl(own.s_addr) >> 24) == 127)
        bind_.sin_addr = own;
    return true;
}

// When two stations share an address, the first in section order decides. The pointer is valid
// until the next load().
const Permissions::Listed *Permissions::listed(in_addr client) const {
    for (const Listed &st : stations_)
        for (const in_addr &a : st.addresses)
            if (a.s_addr == client.s_addr)
                return &st;
    return nullptr;
}

bool Permissions::viaProxy(in_addr client) const {
    return hasProxy_ && client.s_addr == proxy_.s_addr;
}

bool Permissions::mayRead(in_addr client) const {
    if (client.s_addr == htonl(INADDR_LOOPBACK) || viaProxy(client))
        return true;
    if (listed(client))
        return true;
    return freeRead_;
}

bool Permissions::mayWrite(in_addr client) const {
    if (client.s_addr == htonl(INADDR_LOOPBACK) || viaProxy(client))
        return true;
    // A listed station without write permission is refused here even when FreeWrite is allow.
    if (const Listed *st = listed(client))
        return st->allowWrite;
    return freeWrite_;
}

std::string Permissions::describe() const {
    char ip[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &bind_.sin_addr, ip, sizeof(ip));
    return "порт " + std::to_string(port_) + " (" + ip + "), свободное чтение: " + (freeRead_ ? "да" : "нет") +
           ", свободная запись: " + (freeWrite_ ? "да" : "нет") + ", станций в списке: " +
           std::to_string(stations_.size());
}
