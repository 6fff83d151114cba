#pragma once
// The project's station list Configurator/Stations.ini as most programs read it: which station
// this computer is, the addresses of a station, and the list of stations for pick lists.
// IPv4 addresses are 32-bit integers in network byte order (127.0.0.1 is 0x0100007F); 0 means
// no address, -1 a text that is neither an address nor a resolvable host name. Station 0 is the
// local station. Every call reads the file anew; nothing is cached. Texts are UTF-8.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class IniFile;
}

using TArrayOfLongint = std::vector<int32_t>;

// One entry of FillStationsList: the text and the station number kept with it.
struct TStationListItem {
    std::string Name;
    int32_t ID = 0;
};
using TStationList = std::vector<TStationListItem>;

// Path of the station list below a project folder (the folder given with its trailing '/').
std::string StationsIniPath(const std::string &projectFolder);
// Numbers n of the sections [Station_<n>] present in the file, 1 <= n <= [Main] QuanStations,
// ascending.
std::vector<int> StationSectionNumbers(const platform::IniFile &ini);
std::string StationSection(int n);
// Folder of a project file with its trailing '/' (empty for a bare file name).
std::string ProjectFolderOf(const std::string &projectFile);

// Dotted address text or host name -> address; -1 when it neither parses nor resolves.
// An empty text gives 0.
int32_t GetIPAddr(const std::string &address);
// Dotted form of GetIPAddr; empty for an empty text or an unresolvable one.
std::string GetIPAddrStr(const std::string &address);
// Dotted text of an address.
std::string IPToStr(int32_t address);
// This computer's IPv4 addresses without 127.0.0.1. 0 success, -1 the host name cannot be read,
// -2 it cannot be resolved, -666 any other failure.
int32_t GetCurentIPs(TArrayOfLongint &ips);
bool ArrayContainsIP(const TArrayOfLongint &ips, int32_t address);

// The local station number: 0 the computer [Main] describes, above 0 a listed station, -1 not
// determined. 0 also when this computer's addresses cannot be read.
int32_t GetLocalStationID(const std::string &projectFile);
// The address of that station that belongs to this computer (client addresses when
// clientAddress is set), or 0.
int32_t GetLocalStationIP(const std::string &projectFile, int32_t stationId, bool clientAddress = false);
// The station's configured address (first or second, server or client), 0 when the station is
// not listed, -1 when the text does not resolve.
int32_t GetStationIP(const std::string &projectFolder, int32_t stationId, bool clientAddress, bool firstAddress);
// The first address.
int32_t GetStationIP(const std::string &projectFolder, int32_t stationId, bool clientAddress);
// Replaces the list: the local entry (number 0) unless local settings are ignored, then every
// listed station present in the file.
void FillStationsList(const std::string &projectFile, TStationList &list);
// The address under which a client reaches the station, or 0 (also on any failure).
int32_t GetStationIpForClient(const std::string &projectFolder, int32_t stationId, bool secondAddress);
