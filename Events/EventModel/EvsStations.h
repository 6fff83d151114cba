#pragma once
// The few station-list look-ups the events units need, kept in one place.
#include <cstdint>
#include <string>
#include <vector>

namespace evs {

// Local station number of the project: 0 the computer of [Main], above 0 a listed station, -1 unknown.
int localStationId(const std::string &projectFile);
// Address of a station that this computer owns (clientSide: client addresses, else server ones); empty when none.
std::string localStationIp(const std::string &projectFile, int station, bool clientSide);
// The station's first or second client/server address as written in the station list; empty when none.
std::string stationIp(const std::string &projectFile, int station, bool clientSide, bool first);
// This computer's IPv4 addresses (without 127.0.0.1).
std::vector<std::string> currentIps();
bool ownsAddress(const std::string &address);
// A server name of this computer: empty, "localhost" in any case, a loopback address or one it owns.
bool isLocalServerName(const std::string &server);

// "server:file" -> server and file; a bare path (or a drive path) has no server.
void splitConnectionString(const std::string &conn, std::string &server, std::string &file);

std::string projectFolder(const std::string &projectFile);

} // namespace evs
