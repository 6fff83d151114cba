#include "Stationid.h"

#include "Platform/IniFile.h"
#include "Platform/Log.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int32_t kLoopback = 0x0100007F;
constexpr const char *kMain = "Main";

platform::IniFile openStations(const std::string &projectFolder) {
    platform::IniFile ini(StationsIniPath(projectFolder));
    ini.load(); // a missing file reads as an empty one
    return ini;
}

int32_t fromInAddr(const in_addr &a) {
    int32_t v;
    std::memcpy(&v, &a.s_addr, sizeof v);
    return v;
}

bool isLocal(const TArrayOfLongint &ips, const std::string &address) {
    return ArrayContainsIP(ips, GetIPAddr(address));
}

int32_t readId(const platform::IniFile &ini, const std::string &section, int64_t def) {
    return static_cast<int32_t>(ini.readInteger(section, "ID", def));
}

} // namespace

std::string StationsIniPath(const std::string &projectFolder) {
    return projectFolder + "Configurator/Stations.ini";
}

std::string ProjectFolderOf(const std::string &projectFile) {
    size_t slash = projectFile.find_last_of('/');
    return slash == std::string::npos ? std::string() : projectFile.substr(0, slash + 1);
}

std::string StationSection(int n) {
    return "Station_" + std::to_string(n);
}

std::vector<int> StationSectionNumbers(const platform::IniFile &ini) {
    int64_t count = ini.readInteger(kMain, "QuanStations", 0);
    std::vector<int> numbers;
    if (count < 1)
        return numbers;
    static const std::string prefix = "station_";
    for (const std::string &name : ini.sections()) {
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 9)
            continue;
        if (!platform::IniFile::equalNoCase(std::string_view(name).substr(0, prefix.size()), prefix))
            continue;
        std::string digits = name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        int n = std::stoi(digits);
        if (std::to_string(n) != digits || n < 1 || n > count)
            continue;
        numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

int32_t GetIPAddr(const std::string &address) {
    if (address.empty())
        return 0;
    in_addr a{};
    if (::inet_aton(address.c_str(), &a) != 0 && a.s_addr != INADDR_NONE)
        return fromInAddr(a);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *res = nullptr;
    if (::getaddrinfo(address.c_str(), nullptr, &hints, &res) != 0 || !res)
        return -1;
    int32_t result = -1;
    for (addrinfo *p = res; p; p = p->ai_next) {
        if (p->ai_family == AF_INET && p->ai_addr) {
            result = fromInAddr(reinterpret_cast<const sockaddr_in *>(p->ai_addr)->sin_addr);
            break;
        }
    }
    ::freeaddrinfo(res);
    return result;
}

std::string IPToStr(int32_t address) {
    in_addr a{};
    std::memcpy(&a.s_addr, &address, sizeof address);
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

std::string GetIPAddrStr(const std::string &address) {
    if (address.empty())
        return {};
    int32_t a = GetIPAddr(address);
    return a == -1 ? std::string() : IPToStr(a);
}

int32_t GetCurentIPs(TArrayOfLongint &ips) {
    try {
        ips.clear();
        char host[1024] = {};
        if (::gethostname(host, sizeof host - 1) != 0)
            return -1;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo *res = nullptr;
        if (::getaddrinfo(host, nullptr, &hints, &res) != 0 || !res)
            return -2;
        auto add = [&ips](int32_t a) {
            if (a != kLoopback && a != 0 && !ArrayContainsIP(ips, a))
                ips.push_back(a);
        };
        for (addrinfo *p = res; p; p = p->ai_next)
            if (p->ai_family == AF_INET && p->ai_addr)
                add(fromInAddr(reinterpret_cast<const sockaddr_in *>(p->ai_addr)->sin_addr));
        ::freeaddrinfo(res);
        // The host name often maps only to a loopback alias here; the interfaces' own addresses
        // are this computer's addresses too.
        ifaddrs *ifs = nullptr;
        if (::getifaddrs(&ifs) == 0) {
            for (ifaddrs *i = ifs; i; i = i->ifa_next)
                if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP))
                    add(fromInAddr(reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr));
            ::freeifaddrs(ifs);
        }
        return 0;
    } catch (...) {
        return -666;
    }
}

bool ArrayContainsIP(const TArrayOfLongint &ips, int32_t address) {
    return std::find(ips.begin(), ips.end(), address) != ips.end();
}

int32_t GetLocalStationID(const std::string &projectFile) {
    TArrayOfLongint ips;
    if (GetCurentIPs(ips) != 0)
        return 0;
    platform::IniFile ini = openStations(ProjectFolderOf(projectFile));
    int64_t id = ini.readInteger(kMain, "LocalStationID", 0);
    if (id != -1)
        return static_cast<int32_t>(id);
    if (ini.readInteger(kMain, "IgnoreLocalSettings", 0) != 1) {
        if (isLocal(ips, ini.readString(kMain, "MyIP_address")) || isLocal(ips, ini.readString(kMain, "MyIP_address2")))
            return 0;
    }
    for (int n : StationSectionNumbers(ini)) {
        std::string sec = StationSection(n);
        if (isLocal(ips, ini.readString(sec, "UDP_addr")) || isLocal(ips, ini.readString(sec, "UDP_addr2")))
            return readId(ini, sec, n);
    }
    return -1;
}

int32_t GetLocalStationIP(const std::string &projectFile, int32_t stationId, bool clientAddress) {
    TArrayOfLongint ips;
    if (GetCurentIPs(ips) != 0)
        return 0;
    platform::IniFile ini = openStations(ProjectFolderOf(projectFile));
    auto localOf = [&](const std::string &sec, const char *key) -> int32_t {
        int32_t a = GetIPAddr(ini.readString(sec, key));
        return ArrayContainsIP(ips, a) ? a : 0;
    };
    if (stationId == 0) {
        if (int32_t a = localOf(kMain, "MyIP_address"))
            return a;
        return localOf(kMain, "MyIP_address2");
    }
    for (int n : StationSectionNumbers(ini)) {
        std::string sec = StationSection(n);
        if (readId(ini, sec, n) != stationId)
            continue;
        if (int32_t a = localOf(sec, clientAddress ? "ClntIPAdr1" : "UDP_addr"))
            return a;
        if (int32_t a = localOf(sec, clientAddress ? "ClntIPAdr2" : "UDP_addr2"))
            return a;
    }
    return 0;
}

int32_t GetStationIP(const std::string &projectFolder, int32_t stationId, bool clientAddress, bool firstAddress) {
    platform::IniFile ini = openStations(projectFolder);
    if (stationId == 0)
        return GetIPAddr(ini.readString(kMain, firstAddress ? "MyIP_address" : "MyIP_address2"));
    for (int n : StationSectionNumbers(ini)) {
        std::string sec = StationSection(n);
        if (readId(ini, sec, -1) != stationId)
            continue;
        const char *key =
            clientAddress ? (firstAddress ? "ClntIPAdr1" : "ClntIPAdr2") : (firstAddress ? "UDP_addr" : "UDP_addr2");
        return GetIPAddr(ini.readString(sec, key));
    }
    return 0;
}

int32_t GetStationIP(const std::string &projectFolder, int32_t stationId, bool clientAddress) {
    return GetStationIP(projectFolder, stationId, clientAddress, true);
}

void FillStationsList(const std::string &projectFile, TStationList &list) {
    list.clear();
    platform::IniFile ini = openStations(ProjectFolderOf(projectFile));
    if (!ini.readBool(kMain, "IgnoreLocalSettings", false))
        list.push_back({ini.readString(kMain, "MyName", "Мой компьютер"), 0});
    for (int n : StationSectionNumbers(ini)) {
        std::string sec = StationSection(n);
        list.push_back({ini.readString(sec, "Name", "<Без имени>"), readId(ini, sec, 0)});
    }
}

int32_t GetStationIpForClient(const std::string &projectFolder, int32_t stationId, bool secondAddress) {
    try {
        platform::IniFile ini = openStations(projectFolder);
        std::string text;
        if (stationId == 0) {
            text = ini.readString(kMain, secondAddress ? "MyIP_address2" : "MyIP_address");
        } else {
            for (int n : StationSectionNumbers(ini)) {
                std::string sec = StationSection(n);
                if (readId(ini, sec, -1) == stationId) {
                    text = ini.readString(sec, secondAddress ? "ClntIPAdr2" : "ClntIPAdr1");
                    break;
                }
            }
        }
        return text.empty() ? 0 : GetIPAddr(text);
    } catch (const std::exception &e) {
        platform::log::warning(std::string("GetStationIpForClient: ") + e.what());
        return 0;
    } catch (...) {
        return 0;
    }
}
