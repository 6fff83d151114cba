#include "EvsStations.h"

#include "Platform/IniFile.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <algorithm>

namespace evs {
namespace {
platform::IniFile stationsIni(const std::string &projectFile) {
    platform::IniFile ini(projectFolder(projectFile) + "Configurator/Stations.ini");
    ini.load();
    return ini;
}

// Section "Station_<n>" whose ID (default n, or -1 when byDefaultN is false) equals the station.
std::string findStationSection(const platform::IniFile &ini, int station, bool defaultN) {
    int64_t count = ini.readInteger("Main", "QuanStations", 0);
    for (int64_t n = 1; n <= count; ++n) {
        std::string sec = "Station_" + std::to_string(n);
        if (!ini.hasSection(sec))
            continue;
        if (ini.readInteger(sec, "ID", defaultN ? n : -1) == station)
            return sec;
    }
    return {};
}
} // namespace

std::string projectFolder(const std::string &projectFile) {
    auto pos = projectFile.find_last_of('/');
    return pos == std::string::npos ? std::string("./") : projectFile.substr(0, pos + 1);
}

std::vector<std::string> currentIps() {
    std::vector<std::string> r;
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && a != QHostAddress(QHostAddress::LocalHost))
            r.push_back(a.toString().toStdString());
    }
    return r;
}

bool ownsAddress(const std::string &address) {
    if (address.empty())
        return false;
    QHostAddress a(QString::fromStdString(address));
    if (a.isNull())
        return false;
    if (a.isLoopback())
        return true;
    for (const QHostAddress &own : QNetworkInterface::allAddresses())
        if (own.isEqual(a, QHostAddress::TolerantConversion))
            return true;
    return false;
}

int localStationId(const std::string &projectFile) {
    platform::IniFile ini = stationsIni(projectFile);
    int64_t id = ini.readInteger("Main", "LocalStationID", -1);
    if (id != -1)
        return static_cast<int>(id);
    if (!ini.readBool("Main", "IgnoreLocalSettings", false) &&
        (ownsAddress(ini.readString("Main", "MyIP_address")) || ownsAddress(ini.readString("Main", "MyIP_address2"))))
        return 0;
    int64_t count = ini.readInteger("Main", "QuanStations", 0);
    for (int64_t n = 1; n <= count; ++n) {
        std::string sec = "Station_" + std::to_string(n);
        if (ownsAddress(ini.readString(sec, "UDP_addr")) || ownsAddress(ini.readString(sec, "UDP_addr2")))
            return static_cast<int>(ini.readInteger(sec, "ID", n));
    }
    return -1;
}

std::string localStationIp(const std::string &projectFile, int station, bool clientSide) {
    platform::IniFile ini = stationsIni(projectFile);
    std::vector<std::string> candidates;
    if (station == 0) {
        candidates = {ini.readString("Main", "MyIP_address"), ini.readString("Main", "MyIP_address2")};
    } else {
        std::string sec = findStationSection(ini, station, true);
        if (sec.empty())
            return {};
        if (clientSide)
            candidates = {ini.readString(sec, "ClntIPAdr1"), ini.readString(sec, "ClntIPAdr2")};
        else
            candidates = {ini.readString(sec, "UDP_addr"), ini.readString(sec, "UDP_addr2")};
    }
    for (const std::string &c : candidates)
        if (ownsAddress(c))
            return c;
    return {};
}

std::string stationIp(const std::string &projectFile, int station, bool clientSide, bool first) {
    platform::IniFile ini = stationsIni(projectFile);
    if (station == 0)
        return ini.readString("Main", first ? "MyIP_address" : "MyIP_address2");
    std::string sec = findStationSection(ini, station, false);
    if (sec.empty())
        return {};
    if (clientSide)
        return ini.readString(sec, first ? "ClntIPAdr1" : "ClntIPAdr2");
    return ini.readString(sec, first ? "UDP_addr" : "UDP_addr2");
}

} // namespace evs
