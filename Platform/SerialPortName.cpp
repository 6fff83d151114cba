#include "SerialPortName.h"

#include "IniFile.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <termios.h>

namespace platform {
namespace {
std::mutex gMutex;
std::map<int, std::string> gPorts;
bool gSet = false;
} // namespace

void setSerialPortProject(const std::string &projectFile) {
    std::map<int, std::string> ports;
    if (!projectFile.empty()) {
        IniFile ini(projectFile);
        if (ini.load()) {
            for (const std::string &key : ini.keys("SerialPorts")) {
                if (key.size() > 3 && IniFile::equalNoCase(key.substr(0, 3), "COM"))
                    if (auto n = IniFile::parseInteger(key.substr(3)); n && *n >= 0 && *n < 256)
                        ports[static_cast<int>(*n)] = ini.readString("SerialPorts", key);
            }
        }
    }
    std::lock_guard l(gMutex);
    gPorts = std::move(ports);
    gSet = !projectFile.empty();
}

bool serialPortProjectSet() {
    std::lock_guard l(gMutex);
    return gSet;
}

std::string serialPortDevice(int n) {
    const std::string var = "VERAN_COM" + std::to_string(n);
    if (const char *v = std::getenv(var.c_str()); v && *v)
        return v;
    {
        std::lock_guard l(gMutex);
        auto it = gPorts.find(n);
        if (it != gPorts.end() && !it->second.empty())
            return it->second;
    }
    if (n < 1)
        return {};
    return "/dev/ttyS" + std::to_string(n - 1);
}

bool lineSpeed(long rate, unsigned &speed) {
    static const std::map<long, speed_t> speeds{
        {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
        {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
        {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
        {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000}};
    const auto it = speeds.find(rate);
    if (it == speeds.end())
        return false;
    speed = it->second;
    return true;
}

} // namespace platform
