/*
 * Keeps one process-wide string behind a mutex; the getter returns a copy, so no caller holds a
 * reference into it.
 */
#include "StationFolder.h"

#include <mutex>

namespace platform {
namespace {
std::mutex gMutex;
std::string gFolder;
} // namespace

void setStationFolder(const std::string &folder) {
    std::lock_guard l(gMutex);
    gFolder = folder;
}

std::string stationFolder() {
    std::lock_guard l(gMutex);
    return gFolder;
}

} // namespace platform
