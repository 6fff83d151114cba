#pragma once
// The devices, groups and tags of one driver configuration as its two files store them:
// DevLibCfg<id>.xml and the binary DevLibCfg<id> in the station's server folder. The server
// configurator hands them to the driver; the passport catalogue reads them without one.
#include <QIODevice>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One device. An id of -1 marks a free record; a record the driver refused keeps its id and what
// the file held (it is written back unchanged).
struct DeviceTree {
    int32_t id = -1;
    int32_t cfgId = -1;
    int32_t rootGroupId = -1;
    int32_t handle = -1; // the driver's handle while the library is loaded
    std::string name;    // UTF-8
    std::string description;
    bool refused = false;
    std::string config;     // the device block: as read (a refused device keeps it)
    std::string tagConfigs; // refused in the binary file: its tag blocks, undivided
};

struct GroupTree {
    int32_t id = -1;
    int32_t deviceId = -1;
    std::string name;
    std::string description;
};

struct TagTree {
    // Member by member (a file reader makes a hundred thousand of them: no clearing of the whole
    // record first).
    TagTree() {}
    int32_t handle = -1;
    int32_t deviceHandle = -1;
    int32_t id = -1;
    int32_t groupId = -1;
    std::string name;
    uint8_t type = 1; // 1 analog, 2 discrete
    std::string description;
    std::string source; // the driver's own name of the tag
    bool refused = false;
    std::string config; // the tag block: as read (a refused tag keeps it)
};

#pragma pack(push, 1)
// The three records as the binary file stores them; the four-byte string slots carry nothing.
struct DeviceTreeRecord {
    int32_t id;
    int32_t cfgId;
    int32_t rootGroupId;
    int32_t handle;
    char name[46];
    uint32_t nameSlot;
    char description[252];
    uint32_t descriptionSlot;
};
struct GroupTreeRecord {
    int32_t id;
    int32_t deviceId;
    char name[46];
    uint32_t nameSlot;
    char description[252];
    uint32_t descriptionSlot;
};
struct TagTreeRecord {
    int32_t handle;
    int32_t deviceHandle;
    int32_t id;
    int32_t groupId;
    char name[46];
    uint32_t nameSlot;
    uint8_t type;
    char description[248];
    uint32_t descriptionSlot;
    uint32_t sourceSlot;
};
#pragma pack(pop)
static_assert(sizeof(DeviceTreeRecord) == 322);
static_assert(sizeof(GroupTreeRecord) == 314);
static_assert(sizeof(TagTreeRecord) == 323);

// The records of one configuration, in file order.
struct TDeviceConfig {
    std::vector<DeviceTree> Devices;
    std::vector<GroupTree> Groups;
    std::vector<TagTree> Tags;
    std::vector<size_t> TagPointers; // binary file: indexes into Tags in file order
    // XML file: each device's groups and tags, as runs of Groups and Tags.
    struct Span {
        size_t first = 0, count = 0;
    };
    std::vector<Span> GroupSpans, TagSpans;
    // XML file: each device's tag blocks one after another, in the order of its tags, and the size
    // of each tag's block (indexed like Tags); the tags' own config stays empty.
    std::vector<std::string> TagBlocks;
    std::vector<uint32_t> TagBlockSizes;
};

namespace devcfg {

DeviceTreeRecord toRecord(const DeviceTree &d);
GroupTreeRecord toRecord(const GroupTree &g);
TagTreeRecord toRecord(const TagTree &t);
DeviceTree fromRecord(const DeviceTreeRecord &r);
GroupTree fromRecord(const GroupTreeRecord &r);
TagTree fromRecord(const TagTreeRecord &r);

// The "cfg" text: two hexadecimal digits per byte, an odd last digit ignored; false when a
// character is no hexadecimal digit.
bool decodeHex(std::string_view hex, std::string &bytes);

// Reads DevLibCfg<id>.xml: the "dev" elements with their groups and tags and each one's block
// (a tag's in TagBlocks; "module" is not read). False with the error when the file cannot be read or an element lacks
// an attribute or has a wrong number. The device's root group is its group named "RootGroup".
// A file in the writer's plain form is read straight from its text, anything else through the
// parsed document; both give the same.
bool readXml(const std::string &path, int32_t configId, TDeviceConfig &out, std::string &error);
// The same through the parsed document only.
bool readXmlDocument(const std::string &path, int32_t configId, TDeviceConfig &out, std::string &error);

// Reads parts 1 to 5 of an open binary file (library block and configuration record skipped)
// into out; false at a short read, keeping what was read. No count or length is trusted beyond
// the bytes the file still holds.
bool readBinaryTree(QIODevice &file, int32_t configId, TDeviceConfig &out);
// Reads n bytes, or false when the file holds fewer.
bool readBinaryBytes(QIODevice &file, int32_t n, std::string &bytes);
bool readBinaryInt(QIODevice &file, int32_t &v);

} // namespace devcfg
