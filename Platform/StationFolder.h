#pragma once
// The configuration folder of the station this process works on ("<project>/VrLogic" or
// "<project>/VrLogic/Station_<N>"): the controller manager sets it when it selects a station, and
// the controller runtime keeps its files there.
#include <string>

namespace platform {

void setStationFolder(const std::string &folder);
// Empty when none was set.
std::string stationFolder();

} // namespace platform
