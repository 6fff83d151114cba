#pragma once
// Metering points of a test project: the dispatcher's metering configuration (Ziveredaze.ini
// naming the embedded journal database Base/Ziveredaze.fdb, ASCUE.ini naming its journals and
// fields as a new project's metering template does, and one table of journal records), the
// controller configuration with the points' passports, and samples of those passports written
// into the project's archive database. Journal 1 holds controllers (F1 name), journal 2 metering
// points (F2 controller record, F3 name, F4 and F5 ratios).
#include "TempProject.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveStore.h"

namespace archivedb {
class ArchiveTestProject;
}

namespace testing_support {

struct JournalRecord {
    int id, journal;
    std::string xml; // UTF-8, stored in CP1251
};

// Ziveredaze.ini, ASCUE.ini and the journal database with the records.
void writeMeteringDatabase(TempProject &project, const std::vector<JournalRecord> &records);

// A passport of a metering point in the controller configuration: its number (and address), the
// point's number and the channel name ("A0+ со сброса", "A+", ...).
struct MeteringPassport {
    int number;
    int point;
    std::string name;
};

// VrLogic/Cfg/cfg.xml with one controller of that number and name holding the passports.
void writeControllerConfig(TempProject &project, int controller, const std::string &name,
                           const std::vector<MeteringPassport> &passports);

// One stored sample at a UTC TDateTime (whole milliseconds, as the archive's clients write them),
// of tag quality 192; a discrete sample keeps the value as its state byte.
archivedb::Entry archiveEntry(double utc, float value, uint8_t quality = 0, uint8_t valueType = 1);

// Entries of one archive parameter into archive database 'database' of the project, sorted, one
// chunk a day.
void writeArchiveEntries(archivedb::ArchiveTestProject &archive, int database, int32_t id,
                         std::vector<archivedb::Entry> entries);

// Samples (UTC TDateTime, value) of one archive parameter in the project's first archive
// database, one chunk a day; discrete samples keep the value as their state byte.
void writeArchiveSamples(archivedb::ArchiveTestProject &archive, int32_t id,
                         const std::vector<std::pair<double, float>> &samples, uint8_t quality = 0,
                         uint8_t valueType = 1);

} // namespace testing_support
