#pragma once
// The metering points of the project's own controllers, as the dispatcher's metering
// configuration keeps them: records of the journal database (Ziveredaze/Ziveredaze.ini
// [DspDataBase], read by the journals' own readers) in the journals that Ziveredaze/ASCUE.ini
// names. A controller record of the
// controller journal (IDJrnlUSPD) whose ASCUE_USPD element has TypeUSPD 3 stands for the
// controller JLAddr of station JLStID; each record of the metering-point journal (IDJrnlTU) whose
// controller field (IDFieldRefUSPD) names it and whose ASCUE_TU element has TypeTU 4 is one of
// its points: number Addr, name in the field IDFieldTU, transformer ratios in IDFieldKTT and
// IDFieldKTN.
#include "PickerCatalogue.h"

#include <string>
#include <vector>

namespace parampicker {

struct MeteringController {
    int station = 0;
    int address = 0;
    std::string name; // the controller record's name field
    std::vector<MeteringPoint> points;
};

// Every controller with metering points; empty when the project keeps no metering configuration.
// Problems (no database, a record that does not parse) go to warnings; what could be read is kept.
std::vector<MeteringController> readMeteringPoints(const std::string &projectFile, std::vector<std::string> &warnings);

// A transformer ratio as the metering fields keep it: a formula of the metering fields ("150/5"
// is 30, "2*3" is 6, truncated towards zero); an empty text or one that does not evaluate gives 1.
int64_t ratioOfText(const std::string &text);

} // namespace parampicker
