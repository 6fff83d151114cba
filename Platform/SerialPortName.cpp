#include "SerialPortName.h"

#include "IniFile.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace platform {
namespace {
std::mutex gMutex;
std::map<int, std::string> gPorts;
} // namespace

void setSerialPortProject(const std::string &projectFile) {
    std::map<int, std::string> ports;
    if (!projectFile.empty()) {
        IniFile ini(projectFile);
        if (ini.load()) {
            for (const std::string &key : ini.keys("SerialPorts")) {
                if (key.size() > 3 && IniFile::equalNoCase(key.substr(0, 3), "COM"))
                    if (auto n = IniFile::parseInteger(key.substr(3)); n && *n > 0 && *n < 256)
                        ports[static_cast<int>(*n)] = ini.readString("SerialPorts", key);
            }
        }
    }
    std::lock_guard l(gMutex);
    gPorts = std::move(ports);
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

} // namespace platform
