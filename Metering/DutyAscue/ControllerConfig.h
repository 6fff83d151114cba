#pragma once
// What the journals say about a controller (USPD) and its metering points (TU): the records of the
// controllers' and the metering points' journals turned into the descriptors the controller driver
// takes.
#include "Jlogic.h"
#include "SettingsFiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDM;

namespace dutyascue {

struct USPD_REC {
    std::string Name; // at most 90 characters
    int32_t Id = 0;
    std::string DbTp; // the archive's name; empty: no archive
    std::unique_ptr<JLOGIC_USPD> Cfg;
};

struct TU_REC {
    std::string Name; // at most 90 characters
    int32_t Id = 0;
    int32_t UspdId = -1; // -1 when the reference cannot be read
    std::unique_ptr<JLOGIC_TU> Cfg;
    bool NoReadingToday = false;
};

using ControllerList = std::vector<std::unique_ptr<USPD_REC>>;
using PointList = std::vector<std::unique_ptr<TU_REC>>;

// Results of ReadControllerConfig besides the count.
constexpr int kConfigUnusable = -1;     // missing or unusable record, or a value that is no integer
constexpr int kConfigDatabaseError = -2; // the database failed: try again later

// Fills the lists (emptied by the caller) in one transaction: every controller (id < 0) or the one
// named, and their metering points. today: the local date whose readings count as today's. The
// number of controllers read, or one of the codes above. Entries made before a failure stay.
int ReadControllerConfig(TDM &dm, const journaldb::AscueSettings &settings, int32_t id, double today,
                         ControllerList &controllers, PointList &points, std::string *error = nullptr);

// A UTF-8 text into a fixed windows-1251 field, cut by whole characters, the terminator kept.
void PutCp1251(char *field, size_t size, const std::string &utf8);
// The first n characters of a UTF-8 text.
std::string LeftChars(const std::string &utf8, int n);

} // namespace dutyascue
