/*
 * Builds the tree of stations, groups, types, controllers and metering points that a picker shows
 * for one project, and answers lookups in it by passport head, path or string id. load clears
 * everything, collects the stations, hangs the passports and then the controllers under the root,
 * and last fills the lookup maps from the finished tree. Nodes, passports and controllers refer to
 * one another by raw pointer, so a new load invalidates the pointers handed out before it. The
 * controller source is process-wide and kept behind a mutex; the caller passes it to load.
 */
#include "PickerCatalogue.h"

#include <QFileInfo>
#include <algorithm>
#include <mutex>
#include <set>

#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "StationServerFiles.h"
#include "Stationid.h"
#include "DriverCatalogue.h"
#include "TagCatalogue.h"

namespace parampicker {

namespace {

std::mutex sourceMutex;
ControllerSource currentSource;

const char *const kPassportsRoot = "Паспорта";
const char *const kControllersRoot = "Контроллеры";

// Splits on backslashes and keeps empty parts, so "a\b" gives two parts and "a\" gives "a" and an
// empty one. An empty path gives no parts, which is how nodeByPath ends at the root for it.
std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    if (path.empty())
        return parts;
    size_t start = 0;
    for (;;) {
        size_t pos = path.find('\\', start);
        parts.emplace_back(path.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos)
            break;
        start = pos + 1;
    }
    return parts;
}

// A name not yet used among the taken ones: the name itself, else the name with the number added.
// Names are told apart in windows-1251, the form callers pass them back in.
std::string uniqueName(std::string name, int number, std::set<std::string> &taken) {
    if (taken.insert(platform::toCp1251(name)).second)
        return name;
    // The number is added only on a clash. With number 7, three equal names "X" become "X", "X
    // (7)" and "X (7-2)", and the counter goes on until the set accepts one. The accepted form is
    // already in the set on return, so the caller must not insert it again.
    std::string candidate = name + " (" + std::to_string(number) + ")";
    for (int n = 2; !taken.insert(platform::toCp1251(candidate)).second; ++n)
        candidate = name + " (" + std::to_string(number) + "-" + std::to_string(n) + ")";
    return candidate;
}

// The names a parent's children already use, in the form uniqueName compares. The set is a
// snapshot: a new name enters the next one only once addChild has attached the node.
std::set<std::string> namesOf(const Node &node) {
    std::set<std::string> names;
    for (const auto &c : node.children)
        names.insert(platform::toCp1251(c->name));
    return names;
}

float border(const std::optional<double> &v, float def) {
    return v ? static_cast<float>(*v) : def;
}

} // namespace

void setControllerSource(ControllerSource source) {
    std::lock_guard lock(sourceMutex);
    currentSource = std::move(source);
}

// Returns a copy, so the source itself runs outside the lock and may take its time. With none set,
// the project's own reader is used; projectControllers is called with the mutex held and so must
// not come back to these two functions.
ControllerSource controllerSource() {
    std::lock_guard lock(sourceMutex);
    return currentSource ? currentSource : projectControllers();
}

// Packs the head into one integer: station from bit 32, type from bit 24, group from bit 16,
// passport id below. Station 1, type 2, id 5 gives 0x102000005. The group counts only for
// controller passports, where it holds the controller's address; for other types, heads that
// differ in the group alone share a key.
uint64_t passportKey(const TPasspHead &head) {
    const uint64_t group = isControllerPassport(head.PasspType) ? head.GroupID : 0;
    return (uint64_t(head.StationID) << 32) | (uint64_t(head.PasspType) << 24) | (group << 16) | head.PasspID;
}

// The backslash separates path parts, so a name that contained one would be split by nodeByPath
// and never found. Names and labels taken from project data go through here before they enter the
// tree.
std::string treeName(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string MeteringPoint::displayName() const {
    return name.empty() ? "Точка учёта " + std::to_string(number) : name;
}

int32_t PassportEntry::image() const {
    switch (kind) {
    case vtDiscrete:
        return kImageDiscrete;
    case vtText:
        return kImageText;
    default:
        return kImageAnalog;
    }
}

// Tries all children for an exact match before comparing in windows-1251, so an exact name wins
// over one that merely looks the same after conversion.
const Node *Node::child(std::string_view childName) const {
    for (const auto &c : children)
        if (c->name == childName)
            return c.get();
    // A name that came through windows-1251 has lost the characters that code page lacks.
    const std::string bytes = platform::toCp1251(childName);
    for (const auto &c : children)
        if (platform::toCp1251(c->name) == bytes)
            return c.get();
    return nullptr;
}

// The root contributes nothing, so a path begins with the name of a top-level node. An empty
// result therefore means the root itself.
std::string Node::path() const {
    if (!parent)
        return {};
    std::string above = parent->path();
    return above.empty() ? name : above + "\\" + name;
}

Catalogue::Catalogue() : root_(std::make_unique<Node>()) {
    root_->kind = gtPasspRoot;
    root_->image = -1;
}

// The returned pointer stays valid while siblings are added, because the parent owns its children
// through unique_ptr. The station is inherited from the parent, and the id is the parent's id plus
// this part; the root's id is empty, so a first-level node has just "P" or "C", and a deeper one
// something like "P:S1:G2:T3".
Node *Catalogue::addChild(Node &parent, uint8_t kind, uint8_t number, std::string name, int32_t image,
                          const std::string &idPart) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->number = number;
    node->name = std::move(name);
    node->image = image;
    node->parent = &parent;
    node->station = parent.station;
    node->id = parent.id.empty() ? idPart : parent.id + ":" + idPart;
    Node *raw = node.get();
    parent.children.push_back(std::move(node));
    return raw;
}

// Returns false only when the project file is missing, with the reason in error; an empty file
// name is a valid empty catalogue. Trouble with single stations, tag files or controllers goes to
// warnings and the rest is still loaded.
bool Catalogue::load(const std::string &projectFile, const ControllerSource &source) {
    // All state is dropped before the first check, so a load that fails leaves an empty catalogue
    // and not the previous project.
    root_ = std::make_unique<Node>();
    root_->kind = gtPasspRoot;
    root_->image = -1;
    stations_.clear();
    passports_.clear();
    controllers_.clear();
    byHead_.clear();
    idToPath_.clear();
    pathToId_.clear();
    error.clear();
    warnings.clear();
    if (projectFile.empty())
        return true;
    if (!QFileInfo(QString::fromStdString(projectFile)).isFile()) {
        error = "Файл проекта " + projectFile + " не найден";
        return false;
    }

    // Stations: the local one and the listed ones, each once.
    TStationList list;
    FillStationsList(projectFile, list);
    platform::IniFile ini(StationsIniPath(ProjectFolderOf(projectFile)));
    ini.load();
    std::map<int, std::string> osOf;
    // emplace keeps the first section that names an ID. A section without an ID counts as station
    // 0, and one without OS_str as "WIN".
    for (int n : StationSectionNumbers(ini)) {
        const std::string sec = StationSection(n);
        osOf.emplace(static_cast<int>(ini.readInteger(sec, "ID", 0)), ini.readString(sec, "OS_str", "WIN"));
    }
    std::set<int> seen;
    for (const TStationListItem &item : list) {
        // The id is later narrowed to uint8_t for heads and node numbers, so values outside 0 to
        // 255 would wrap onto another station. The range is tested first, so a rejected id doesn't
        // enter the set; of repeated ids the first is kept.
        if (item.ID < 0 || item.ID > 255 || !seen.insert(item.ID).second) {
            warnings.push_back("Станция " + std::to_string(item.ID) + " пропущена");
            continue;
        }
        auto os = osOf.find(item.ID);
        stations_.push_back({item.ID, item.Name, os != osOf.end() ? os->second : "WIN"});
    }

    // Local passports.
    Node *passRoot = addChild(*root_, gtPasspRoot, 0, kPassportsRoot, kImagePasspRoot, "P");
    std::set<std::string> stationNames;
    for (const StationEntry &st : stations_) {
        Node *stNode =
            addChild(*passRoot, gtStation, uint8_t(st.id), uniqueName(treeName(st.name), st.id, stationNames),
                     kImageStation, "S" + std::to_string(st.id));
        // addChild copied the station of the passports root, so it is set here, before groups are
        // added and inherit it.
        stNode->station = st.id;
        TagCatalogue tags;
        const std::string file = TagCatalogue::fileName(TStationServerFiles::stationFolder(projectFile, st.id));
        // A station without a tag file is normal and gives no warning; its node stays in the tree,
        // and driver tags may still fill it.
        if (QFileInfo::exists(QString::fromStdString(file))) {
            if (tags.load(file)) {
                for (const std::string &w : tags.warnings)
                    warnings.push_back(file + ": " + w);
            } else {
                warnings.push_back(file + ": " + tags.error);
            }
        }
        // The driver tags of the station's configurations, beside the catalogue's passports.
        std::vector<std::string> driverWarnings;
        // The sorted list below points into this vector and into tags.passports, so neither may
        // change until the station is done.
        const std::vector<TagPassport> driverTags =
            ReadDriverPassports(projectFile, st.id, tags.passports, &driverWarnings);
        for (const std::string &w : driverWarnings)
            warnings.push_back(TStationServerFiles::stationFolder(projectFile, st.id) + ": " + w);
        std::vector<const TagPassport *> sorted;
        for (const TagPassport &t : tags.passports)
            sorted.push_back(&t);
        for (const TagPassport &t : driverTags)
            sorted.push_back(&t);
        // The order decides which of several equal names stays plain and which passport takes a
        // shared key. Being stable, the sort leaves a catalogue tag ahead of a driver tag with the
        // same group, type and number.
        std::stable_sort(sorted.begin(), sorted.end(), [](const TagPassport *a, const TagPassport *b) {
            return std::tie(a->group, a->type, a->number) < std::tie(b->group, b->type, b->number);
        });
        std::map<int, Node *> groups;
        std::map<std::pair<int, int>, Node *> types;
        std::map<Node *, std::set<std::string>> labels;
        for (const TagPassport *t : sorted) {
            // A driver tag's group is its device, within its configuration's type: devices of two
            // configurations with one id stay apart, each under its own name.
            const bool driver = !driverTags.empty() && t >= driverTags.data() && t < driverTags.data() + driverTags.size();
            // The 0x10000 bit keeps driver devices apart from catalogue groups. Catalogue group 5
            // has key 5, while device 5 of driver type 3 has 0x10305. The node ids follow the same
            // split: "G5" against "D3_5".
            const int groupKey = driver ? 0x10000 | (t->type << 8) | t->group : t->group;
            Node *&g = groups[groupKey];
            if (!g) {
                std::string name = t->groupName.empty() ? "Группа " + std::to_string(t->group) : treeName(t->groupName);
                auto taken = namesOf(*stNode);
                g = addChild(*stNode, gtGroup, t->group, uniqueName(name, t->group, taken), kImageGroup,
                             driver ? "D" + std::to_string(t->type) + "_" + std::to_string(t->group)
                                    : "G" + std::to_string(t->group));
            }
            // Keyed by group as well as type, since the same type may occur in several groups and
            // needs a node in each.
            Node *&ty = types[{groupKey, t->type}];
            if (!ty) {
                std::string name = t->typeName.empty() ? "Тип " + std::to_string(t->type) : treeName(t->typeName);
                auto taken = namesOf(*g);
                ty = addChild(*g, gtGroup, 0, uniqueName(name, t->type, taken), kImagePasspType,
                              "T" + std::to_string(t->type));
            }
            PassportEntry p;
            p.head = TPasspHead{uint8_t(st.id), t->type, t->group, t->number};
            p.kind = t->kind;
            p.stationName = st.name;
            p.stationOs = st.os;
            p.typeName = t->typeName;
            p.cipher = t->cipher;
            p.groupName = t->groupName;
            p.name = t->name;
            p.unit = t->unit;
            // A border missing from the tag falls back to 0 for the low side and 100 for the high
            // side, separately for the measuring, warning and alarm ranges.
            p.upMeasuring = border(t->scale.high, 100);
            p.downMeasuring = border(t->scale.low, 0);
            p.upWarning = border(t->warning.high, 100);
            p.downWarning = border(t->warning.low, 0);
            p.upAlarm = border(t->alarm.high, 100);
            p.downAlarm = border(t->alarm.low, 0);
            std::string label = !t->cipher.empty() ? t->cipher
                                : !t->name.empty() ? t->name
                                                   : "Паспорт " + std::to_string(t->number);
            // Labels need to differ only within one type node, so each node has its own set. For
            // the clash suffix the passport number is used: a second "X" with number 12 becomes "X
            // (12)".
            p.label = uniqueName(treeName(label), t->number, labels[ty]);
            p.node = ty;
            passports_.push_back(std::move(p));
            // The node keeps the address of the stored element, so passports_ has to be a
            // container that doesn't move its elements as it grows. The pointer is taken after the
            // move, since p itself is gone at the end of the iteration.
            ty->passports.push_back(&passports_.back());
        }
    }

    // Controllers, when their configurations can be read.
    if (source) {
        std::vector<ControllerEntry> found = source(projectFile);
        for (ControllerEntry &c : found) {
            // A controller needs its station in stations_, because the tree below takes the name
            // and system from that entry without a null check.
            if (!station(c.station)) {
                warnings.push_back("Контроллер " + std::to_string(c.address) + " станции " + std::to_string(c.station) +
                                   " пропущен: станции нет в проекте");
                continue;
            }
            // Looks among the controllers accepted so far, so of two with the same station and
            // address the first one read is kept.
            if (controller(c.station, c.address)) {
                warnings.push_back("Контроллер " + std::to_string(c.address) + " станции " + std::to_string(c.station) +
                                   " повторяется");
                continue;
            }
            controllers_.push_back(std::move(c));
        }
        // Sorting must finish before any node is built: nodes hold pointers to these elements and
        // to their points, and a later sort or insertion would leave them pointing at the wrong
        // controller.
        std::sort(controllers_.begin(), controllers_.end(), [](const ControllerEntry &a, const ControllerEntry &b) {
            return std::tie(a.station, a.address) < std::tie(b.station, b.address);
        });
    }
    // The controllers branch exists only when there is something to put in it, so controllerNode
    // has to cope with its absence. The passports branch is always made.
    if (!controllers_.empty()) {
        Node *ctlRoot = addChild(*root_, gtJLogicRoot, 1, kControllersRoot, kImageJLogicRoot, "C");
        std::map<int, Node *> stNodes;
        std::set<std::string> stNamesTaken;
        for (const ControllerEntry &c : controllers_) {
            const StationEntry *st = station(c.station);
            Node *&stNode = stNodes[c.station];
            if (!stNode) {
                stNode =
                    addChild(*ctlRoot, gtStation, c.station, uniqueName(treeName(st->name), c.station, stNamesTaken),
                             kImageStation, "S" + std::to_string(c.station));
                stNode->station = c.station;
            }
            std::string name = c.name.empty() ? "Контроллер " + std::to_string(c.address) : treeName(c.name);
            auto taken = namesOf(*stNode);
            Node *cNode = addChild(*stNode, gtController, c.address, uniqueName(name, c.address, taken),
                                   kImageController, "K" + std::to_string(c.address));
            cNode->controller = &c;
            // A node per metering point, holding the controller's passports of that point.
            std::map<int, Node *> pointNodes;
            std::map<const Node *, std::set<std::string>> labelsOf;
            {
                std::set<std::string> pointNames;
                for (const MeteringPoint &m : c.points) {
                    Node *pNode = addChild(*cNode, gtGroup, 0,
                                           uniqueName(treeName(m.displayName()), m.number, pointNames),
                                           kImageMeteringPoint, "T" + std::to_string(m.number));
                    pNode->point = &m;
                    pointNodes[m.number] = pNode;
                }
            }
            for (const PassportEntry &src : c.passports) {
                // Only controller types carry the address in passportKey. Any other type would
                // drop it, and equal passports of two controllers would fall onto one key.
                if (!isControllerPassport(src.head.PasspType)) {
                    warnings.push_back("Паспорт контроллера " + std::to_string(c.address) + " пропущен: тип " +
                                       std::to_string(src.head.PasspType));
                    continue;
                }
                PassportEntry p = src;
                // Station and address come from the controller, whatever the source put in the
                // head, so that find works with the same numbers that lead to the controller.
                p.head.StationID = c.station;
                p.head.GroupID = c.address;
                p.stationName = st->name;
                p.stationOs = st->os;
                if (p.groupName.empty())
                    p.groupName = c.name;
                // Under a point the name is the label (the point's values are found by name).
                auto pointNode = p.point >= 0 ? pointNodes.find(p.point) : pointNodes.end();
                Node *owner = pointNode != pointNodes.end() ? pointNode->second : cNode;
                // A passport whose point isn't among the controller's points hangs directly on the
                // controller. Resetting the number to -1 keeps the rule that a point of 0 or more
                // means the passport sits under that point's node.
                if (owner == cNode)
                    p.point = -1;
                // Directly under the controller the cipher comes first and the name second. If
                // both are empty, the passport id makes the label, as for station passports.
                const std::string &first = owner == cNode ? p.cipher : p.name;
                const std::string &second = owner == cNode ? p.name : p.cipher;
                std::string label = !first.empty()    ? first
                                    : !second.empty() ? second
                                                      : "Паспорт " + std::to_string(p.head.PasspID);
                p.label = uniqueName(treeName(label), p.head.PasspID, labelsOf[owner]);
                p.node = owner;
                passports_.push_back(std::move(p));
                owner->passports.push_back(&passports_.back());
            }
        }
    }

    // Runs after both branches are complete, because it stores addresses of passports and needs
    // final labels and parents.
    for (const PassportEntry &p : passports_) {
        // When heads share a key, the first passport in load order keeps it. The later ones stay
        // in the tree and can be reached by path, but get no string id.
        if (!byHead_.emplace(passportKey(p.head), &p).second)
            continue;
        const std::string path = fullPath(p);
        // The passport's id extends its parent's, for example "P:S1:G2:T3:N7" for a station tag
        // and "C:S1:K4:T2:N7" for one under a metering point.
        const std::string id = p.node->id + ":N" + std::to_string(p.head.PasspID);
        idToPath_.emplace(id, path);
        pathToId_.emplace(path, id);
    }
    // Nodes are entered after the passports, and emplace doesn't overwrite, so where a node and a
    // passport have the same path, that path leads to the passport's id.
    index(*root_);
    for (const std::string &w : warnings)
        platform::log::warning("ParamPicker: " + w);
    return true;
}

// Enters the node and everything below it into both maps. The root has no parent and is left out,
// so the empty path has no id.
void Catalogue::index(const Node &node) {
    if (node.parent) {
        const std::string path = node.path();
        idToPath_.emplace(node.id, path);
        pathToId_.emplace(path, node.id);
    }
    for (const auto &c : node.children)
        index(*c);
}

const PassportEntry *Catalogue::find(const TPasspHead &head) const {
    auto it = byHead_.find(passportKey(head));
    return it == byHead_.end() ? nullptr : it->second;
}

const StationEntry *Catalogue::station(int id) const {
    for (const StationEntry &s : stations_)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Prefers a passport with the exact type, even if its group name is empty. Otherwise the first one
// with that station and group answers, which covers types the group doesn't hold.
std::string Catalogue::groupName(int st, int group, int type) const {
    const PassportEntry *any = nullptr;
    for (const PassportEntry &p : passports_) {
        if (p.head.StationID != st || p.head.GroupID != group)
            continue;
        if (p.head.PasspType == type)
            return p.groupName;
        if (!any)
            any = &p;
    }
    return any ? any->groupName : std::string();
}

const ControllerEntry *Catalogue::controller(int st, int address) const {
    for (const ControllerEntry &c : controllers_)
        if (c.station == st && c.address == address)
            return &c;
    return nullptr;
}

// Searches the controller's own data, while pointNode searches the tree.
const MeteringPoint *Catalogue::point(int st, int address, int number) const {
    const ControllerEntry *c = controller(st, address);
    if (!c)
        return nullptr;
    for (const MeteringPoint &m : c->points)
        if (m.number == number)
            return &m;
    return nullptr;
}

const Node *Catalogue::controllerNode(int st, int address) const {
    const Node *ctlRoot = root_->child(kControllersRoot);
    if (!ctlRoot)
        return nullptr;
    // Below this root the first level holds stations and the second only controllers, so the
    // node's number can be compared with the address directly.
    for (const auto &s : ctlRoot->children)
        if (s->station == st)
            for (const auto &c : s->children)
                if (c->number == address)
                    return c.get();
    return nullptr;
}

// Walks down one part at a time and gives up at the first unknown name. Each step goes through
// Node::child, so a path that came back in windows-1251 still resolves.
const Node *Catalogue::nodeByPath(std::string_view path) const {
    const Node *node = root_.get();
    for (const std::string &part : splitPath(path)) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

const PassportEntry *Catalogue::passportByPath(std::string_view path) const {
    // The last backslash surely ends the parent's path, because labels have had theirs replaced by
    // treeName. A path without one can't name a passport, since none hang on the root.
    const size_t cut = path.rfind('\\');
    if (cut == std::string_view::npos)
        return nullptr;
    const Node *node = nodeByPath(path.substr(0, cut));
    if (!node)
        return nullptr;
    const std::string_view label = path.substr(cut + 1);
    for (const PassportEntry *p : node->passports)
        if (p->label == label)
            return p;
    // Second pass for labels that lost characters in windows-1251, in the same order as in
    // Node::child: exact matches first.
    const std::string bytes = platform::toCp1251(label);
    for (const PassportEntry *p : node->passports)
        if (platform::toCp1251(p->label) == bytes)
            return p;
    return nullptr;
}

// Needs an entry stored in this catalogue, where load has set the node. The passports inside a
// ControllerEntry are the source's originals; the tree holds copies of them.
std::string Catalogue::fullPath(const PassportEntry &p) const {
    return p.node->path() + "\\" + p.label;
}

std::string Catalogue::fullPath(const ControllerEntry &c, const MeteringPoint &m) const {
    const Node *node = pointNode(c.station, c.address, m.number);
    return node ? node->path() : std::string();
}

const Node *Catalogue::pointNode(int st, int address, int number) const {
    const Node *c = controllerNode(st, address);
    if (!c)
        return nullptr;
    // A controller's children are its points here, and the pointer test guards the dereference.
    for (const auto &n : c->children)
        if (n->point && n->point->number == number)
            return n.get();
    return nullptr;
}

// Compares the path exactly, without the windows-1251 fallback of nodeByPath. An unknown path
// gives an empty string, as an unknown id does in pathByStringId.
std::string Catalogue::stringIdByPath(std::string_view path) const {
    auto it = pathToId_.find(std::string(path));
    return it == pathToId_.end() ? std::string() : it->second;
}

std::string Catalogue::pathByStringId(std::string_view id) const {
    auto it = idToPath_.find(std::string(id));
    return it == idToPath_.end() ? std::string() : it->second;
}

} // namespace parampicker
