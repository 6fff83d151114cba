#pragma once
// The passports of a station's driver tags, as the server's passport module serves them: a tag of
// the active configuration with id c is the passport {station, 224 + c, the device's id (low
// byte), the tag's id}, type name the configuration's name, group name the device's name, cipher
// the tag's name, name its description. Read from AcqServer.xml (else the legacy lists) and the
// DevLibCfg<id> files, without loading any driver. The rule is written down in
// AcqServer/TagCalc/README.md.
#include "TagCatalogue.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint8_t kDriverPassportType = 224;
inline constexpr int32_t kMaxDriverConfigId = 31;
inline constexpr int32_t kMaxDriverTagId = 65535;

// The passport type of a configuration id, or -1 when the id is not served.
inline int driverPassportType(int32_t configId) {
    return configId >= 0 && configId <= kMaxDriverConfigId ? kDriverPassportType + configId : -1;
}

// The driver tags of the station's active configurations as passports. Configurations and tags
// that cannot be served (ids out of range) are left out with a warning each; so are passports the
// given catalogue already holds.
std::vector<TagPassport> ReadDriverPassports(const std::string &projectFile, int station,
                                             const std::vector<TagPassport> &catalogue,
                                             std::vector<std::string> *warnings = nullptr);
