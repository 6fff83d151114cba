#pragma once
// The passport catalogue of a project and its browse tree.
//
// Tree (names are the path elements, '\' between them):
//   "Паспорта"                      gtPasspRoot
//     <station>                     gtStation, number = station
//       <group>                     gtGroup, number = group (the zones of the event and alarm lists)
//         <passport type>           gtGroup, number 0 (not a zone)
//           passports of that station, group and type
//   "Контроллеры"                   gtJLogicRoot (only when a controller source gives controllers)
//     <station>                     gtStation
//       <controller>                gtController, number = controller address
//         <metering point>          gtGroup, number 0 (not a zone)
//           the controller's passports of that point (their names: "A0+ со сброса", "P", ...)
//         passports of types 222/223 of that controller not belonging to a point
// Local passports come from the stations' TagCalc.xml; controller passports and metering points
// come from a ControllerSource (see setControllerSource).
// All texts are UTF-8.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DA_Types.h"

namespace parampicker {

// Image indexes of the picker's image list.
enum : int32_t {
    kImageAnalog = 0,
    kImageDiscrete = 1,
    kImageText = 2,
    kImageMeteringPoint = 3,
    kImageStation = 7,
    kImageGroup = 8,
    kImagePasspType = 9,
    kImagePasspRoot = 106,
    kImageJLogicRoot = 109,
    kImageController = 110,
    kImageCount = 111,
};

struct Node;

struct PassportEntry {
    TPasspHead head{};
    uint8_t kind = vtAnalog; // value kind: 1 analog, 2 discrete, 3 text
    std::string stationName;
    std::string stationOs;
    std::string typeName;
    std::string cipher;
    std::string groupName;
    std::string name;
    std::string unit;
    // Measuring range, warning and alarm borders, upper first.
    float upMeasuring = 100, downMeasuring = 0;
    float upWarning = 100, downWarning = 0;
    float upAlarm = 100, downAlarm = 0;
    std::string label; // its name in the tree, unique within its node
    const Node *node = nullptr;
    int point = -1; // the metering point of its controller it belongs to, -1 none

    int32_t image() const;
};

struct MeteringPoint {
    uint16_t number = 0;
    std::string name;
    uint16_t currentRatio = 1; // current transformer ratio
    uint16_t voltageRatio = 1; // voltage transformer ratio
    bool ratiosKnown = true;   // false when a ratio of the configuration is out of range

    // The name, or "Точка учёта N" without one.
    std::string displayName() const;
};

// A controller of a station as its configuration describes it.
struct ControllerEntry {
    uint8_t station = 0;
    uint8_t address = 0;
    std::string name;
    // Passports of types 222/223; the group byte of each head is the controller address. The
    // station texts are filled by the catalogue.
    std::vector<PassportEntry> passports;
    std::vector<MeteringPoint> points;
};

// Reader of the controllers' configurations of a project.
using ControllerSource = std::function<std::vector<ControllerEntry>(const std::string &projectFile)>;
// The reader of the project's controller configurations (PickerControllers.cpp); empty while the
// controller manager's configuration reader does not exist, and the catalogue then holds the
// local passports only.
ControllerSource projectControllers();
// The source the library uses: the one set, else projectControllers().
void setControllerSource(ControllerSource source);
ControllerSource controllerSource();

struct Node {
    uint8_t kind = gtGroup; // TGroupType
    uint8_t number = 0;
    std::string name; // unique among its siblings
    int32_t image = kImageGroup;
    Node *parent = nullptr;
    int station = -1; // the station of this node or the nearest one above; -1 above the stations
    std::string id;   // string id, stable under renames
    std::vector<std::unique_ptr<Node>> children;
    std::vector<const PassportEntry *> passports;
    const ControllerEntry *controller = nullptr;
    const MeteringPoint *point = nullptr;

    const Node *child(std::string_view name) const;
    // Names from the top, separated by '\'; empty for the root.
    std::string path() const;
};

struct StationEntry {
    int id = 0;
    std::string name;
    std::string os;
};

class Catalogue {
  public:
    Catalogue();
    Catalogue(const Catalogue &) = delete;
    Catalogue &operator=(const Catalogue &) = delete;

    // Reads the station list and every station's TagCalc.xml below the project's folder, then the
    // controllers of the source. An empty project file gives an empty catalogue. False (error set)
    // when the project file does not exist.
    bool load(const std::string &projectFile, const ControllerSource &source = controllerSource());

    const Node &root() const { return *root_; }
    const std::vector<StationEntry> &stations() const { return stations_; }
    const std::deque<PassportEntry> &passports() const { return passports_; }
    const std::vector<ControllerEntry> &controllers() const { return controllers_; }

    const PassportEntry *find(const TPasspHead &head) const;
    const StationEntry *station(int id) const;
    // The group's name from the passports of that station, group and type (any type when none
    // has that type); empty when unknown.
    std::string groupName(int station, int group, int type) const;
    const ControllerEntry *controller(int station, int address) const;
    const MeteringPoint *point(int station, int address, int number) const;

    // Node by its path ('\'-separated names from the top; empty is the root).
    const Node *nodeByPath(std::string_view path) const;
    const PassportEntry *passportByPath(std::string_view path) const;
    std::string fullPath(const PassportEntry &p) const;
    // Full path of a metering point: the path of its node under the controller.
    std::string fullPath(const ControllerEntry &c, const MeteringPoint &m) const;
    const Node *controllerNode(int station, int address) const;
    const Node *pointNode(int station, int address, int number) const;

    // String ids of tree nodes and passports; empty when unknown.
    std::string stringIdByPath(std::string_view path) const;
    std::string pathByStringId(std::string_view id) const;

    std::string error;
    std::vector<std::string> warnings;

  private:
    Node *addChild(Node &parent, uint8_t kind, uint8_t number, std::string name, int32_t image,
                   const std::string &idPart);
    void index(const Node &node);

    std::unique_ptr<Node> root_;
    std::vector<StationEntry> stations_;
    std::deque<PassportEntry> passports_;
    std::vector<ControllerEntry> controllers_;
    std::map<uint64_t, const PassportEntry *> byHead_;
    std::map<std::string, std::string> idToPath_;
    std::map<std::string, std::string> pathToId_;
};

uint64_t passportKey(const TPasspHead &head);
// The tree name of a text: '\' would split a path, so it becomes '/'.
std::string treeName(std::string text);

} // namespace parampicker
