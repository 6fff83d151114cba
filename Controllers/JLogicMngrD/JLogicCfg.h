#pragma once
// The controller configuration files of a project (VrLogic/Cfg/cfg.xml, VrLogic/Station_<N>/Cfg/cfg.xml)
// as the parameter picker reads them: the controllers and their parameter lists. Shared by the
// picker (which builds the lists) and the controller manager (which receives them).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
// One parameter of a controller's list (64 bytes).
struct TPAAItem {
    uint16_t PasspID;         // passport number (type 222)
    uint16_t Address;         // parameter address in the controller's parameter array
    uint8_t HistGuid[16];     // all zero: no history
    uint8_t HistSelector;     // handed to the records request
    float Scale;              // value = raw * Scale + Offset
    float Offset;
    uint8_t Invert;           // nonzero: invert a discrete value
    uint8_t Kind;             // controller value kind (0 FLOAT, 1 BOOL, 2 INT, 4 DATETIME, 6 STRING)
    uint8_t PasspKind;        // passport value kind for the catalogue (1 analog, 2 discrete, 3 text)
    uint8_t Reserved[16];
    float DeadLow;            // dead band: DeadLow <= v <= DeadHigh gives DeadValue
    float DeadHigh;
    float DeadValue;
    uint8_t Reserved2[4];
};
static_assert(sizeof(TPAAItem) == 64);
static_assert(offsetof(TPAAItem, Scale) == 21);
static_assert(offsetof(TPAAItem, Kind) == 30);
static_assert(offsetof(TPAAItem, DeadLow) == 48);

// The list handed to SPGETJLOGICADDRLIST: the picker replaces Items with a malloc'd array of
// Count items (null when empty); the caller releases it with free().
struct TPAA {
    TPAAItem *Items;
    int32_t Count;
};
#pragma pack(pop)

namespace jlogiccfg {

// Controller value kinds.
enum : uint8_t { kFloat = 0, kBool = 1, kInt = 2, kUnknown = 3, kDateTime = 4, kString = 6 };

struct ParamText {
    TPAAItem item{};
    std::string name, cipher, unit;
    int tuAddr = -1; // the metering point the parameter belongs to (TUAddr), -1 none
};

struct ControllerText {
    int station = 0;
    int number = 0;
    std::string name;
    std::string groupname;
    std::vector<ParamText> params;
};

// Folder of a station's configuration below the project folder (trailing '/' in projectFolder):
// "VrLogic" for station 0, "VrLogic/Station_<N>" otherwise.
std::string stationConfigFolder(const std::string &projectFolder, int station);
// The controllers of one station's cfg.xml (empty when the file is missing or does not parse).
// Each Controller element may carry a Params element with Param children:
//   PasspID, Address, Name, Cipher, Unit, Kind (FLOAT, BOOL, INT, DATETIME, STRING or a number),
//   Scale (1), Offset (0), Invert, HistoryGUID, HistorySelector, DeadLow, DeadHigh, DeadValue,
//   TUAddr (the number of the controller's metering point the parameter is a value of).
std::vector<ControllerText> readStation(const std::string &projectFolder, int station);
// Every station of the project that has a cfg.xml (0 first, then Station_<N> folders).
std::vector<ControllerText> readProject(const std::string &projectFile);
// Kind text or number -> controller value kind; kUnknown when it is neither.
uint8_t kindFromText(const std::string &text);

} // namespace jlogiccfg
