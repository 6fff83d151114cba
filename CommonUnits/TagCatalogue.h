#pragma once
// The catalogue of a station's local passports: the file TagCalc.xml in the station's server
// folder. The local passport module serves these passports; the parameter picker shows them.
// The format is written down in AcqServer/TagCalc/README.md.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TagBorders {
    std::optional<double> low;
    std::optional<double> high;
};

enum class TagSignal { None, Ramp, Sine, Toggle };

struct TagPassport {
    uint8_t type = 0;     // passport type (never 222 or 223)
    std::string typeName; // UTF-8
    uint8_t group = 0;
    std::string groupName;
    uint16_t number = 0; // passport number, unique per type
    std::string cipher;
    std::string name;
    uint8_t kind = 1; // value kind: 1 analog, 2 discrete, 3 text
    std::string unit;
    TagBorders warning; // pair 1: status 1 below, 2 above
    TagBorders alarm;   // pair 2: status 3 below, 4 above
    TagBorders scale;   // pair 3: the measuring range
    bool writable = true;
    double initial = 0;      // analog and discrete start value
    std::string initialText; // text start value
    TagSignal signal = TagSignal::None;
    double period = 60; // seconds
    double min = 0;
    double max = 100;
    int updateMs = 1000; // how often a signal gives a new value
};

class TagCatalogue {
  public:
    // Station folder + "TagCalc.xml".
    static std::string fileName(const std::string &stationFolder);

    // Reads the file; false (error set) when it is missing or not a catalogue. Entries that break
    // a rule are skipped and listed in warnings.
    bool load(const std::string &path);
    bool loadFromText(const std::string &utf8);
    // Writes the catalogue (windows-1251, through a safe replace).
    bool save(const std::string &path, std::string *error = nullptr) const;
    std::string toText() const;

    std::vector<TagPassport> passports;
    // Root attribute DriverPoll: milliseconds between two reads of the driver tags (at least 10).
    int driverPollMs = 1000;
    std::string error;
    std::vector<std::string> warnings;

    // Status of an analog value by the warning and alarm borders: 0..4.
    static uint8_t statusOf(const TagPassport &p, double value);
    static const char *signalName(TagSignal s);
};
