/*
 * Answers questions about this computer's and the stations' addresses by wrapping the station-list
 * functions and turning their numeric addresses into text. Those functions use 0 or -1 for no
 * address, which becomes an empty string or false here. isLocalServerName can be applied to the
 * server part that splitConnectionString yields.
 */
#include "EvsStations.h"

#include <cctype>

#include "CommonUnits/Stationid.h"

namespace evs {

std::string projectFolder(const std::string &projectFile) {
    std::string f = ProjectFolderOf(projectFile);
    return f.empty() ? std::string("./") : f;
}

std::vector<std::string> currentIps() {
    TArrayOfLongint ips;
    std::vector<std::string> r;
    // A failed query leaves the list empty.
    if (GetCurentIPs(ips) == 0)
        for (int32_t ip : ips)
            r.push_back(IPToStr(ip));
    return r;
}

bool ownsAddress(const std::string &address) {
    int32_t a = GetIPAddr(address);
    if (a == 0 || a == -1)
        return false;
    // Any 127.x.x.x address counts as owned without consulting the interface list.
    if (IPToStr(a).rfind("127.", 0) == 0)
        return true;
    TArrayOfLongint ips;
    return GetCurentIPs(ips) == 0 && ArrayContainsIP(ips, a);
}

bool isLocalServerName(const std::string &server) {
    std::string low = server;
    for (char &c : low)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return low.empty() || low == "localhost" || low == "127.0.0.1" || ownsAddress(server);
}

void splitConnectionString(const std::string &conn, std::string &server, std::string &file) {
    size_t colon = conn.find(':');
    size_t slash = conn.find_first_of("/\\");
    // A colon separates a server only when no slash precedes it and no backslash follows it.
    // "srv:/db/e.fdb" gives "srv" and "/db/e.fdb"; "C:\db\e.fdb" stays whole.
    if (colon == std::string::npos || (slash != std::string::npos && slash < colon) ||
        (colon + 1 < conn.size() && conn[colon + 1] == '\\')) {
        server.clear();
        file = conn;
        return;
    }
    server = conn.substr(0, colon);
    file = conn.substr(colon + 1);
}

int localStationId(const std::string &projectFile) {
    return GetLocalStationID(projectFile);
}

std::string localStationIp(const std::string &projectFile, int station, bool clientSide) {
    int32_t a = GetLocalStationIP(projectFile, station, clientSide);
    return a == 0 || a == -1 ? std::string() : IPToStr(a);
}

std::string stationIp(const std::string &projectFile, int station, bool clientSide, bool first) {
    int32_t a = GetStationIP(projectFolder(projectFile), station, clientSide, first);
    return a == 0 || a == -1 ? std::string() : IPToStr(a);
}

} // namespace evs
