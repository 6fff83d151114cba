#include "DeviceConfigFiles.h"

#include "XmlText.h"

#include "Platform/Cp1251.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <thread>
#include <vector>

namespace devcfg {

namespace {

void putText(char *field, size_t size, const std::string &utf8) {
    const std::string bytes = platform::toCp1251(utf8);
    std::memset(field, 0, size);
    std::memcpy(field, bytes.data(), std::min(size, bytes.size()));
}

// A text area and the slot after it (cleared by the caller): the text ends at the latest there.
std::string getText(const char *field, size_t size) {
    return platform::fromCp1251(std::string(field, strnlen(field, size)));
}

bool sameName(const char *a, const char *b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The element children of a node with one name, walked without a library string compare.
struct Children {
    pugi::xml_node node;
    const char *name;
    static pugi::xml_node from(pugi::xml_node n, const char *name) {
        for (; n; n = n.next_sibling())
            if (n.type() == pugi::node_element && sameName(n.name(), name))
                return n;
        return {};
    }
    Children(const pugi::xml_node &parent, const char *n) : node(from(parent.first_child(), n)), name(n) {}
    explicit operator bool() const { return bool(node); }
    void next() { node = from(node.next_sibling(), name); }
};

// The first value of each named attribute of a node, found in one walk over its attributes (they come in the
// order the writer puts them, so the next expected name is tried first).
template <size_t N> struct NodeAttributes {
    const char *value[N] = {};
    NodeAttributes(const pugi::xml_node &n, const char *const (&names)[N]) {
        size_t next = 0;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const char *name = a.name();
            size_t k = next < N && sameName(name, names[next]) ? next : N;
            for (size_t j = 0; k == N && j < N; ++j)
                if (sameName(name, names[j]))
                    k = j;
            if (k < N && !value[k])
                value[k] = a.value();
            next = k + 1;
        }
    }
};

template <size_t N>
const char *required(const NodeAttributes<N> &a, size_t k, const char *const (&names)[N], const pugi::xml_node &n,
                     const std::string &file) {
    if (!a.value[k])
        throw std::runtime_error("Файл " + file + ": у элемента " + n.name() + " нет атрибута " + names[k]);
    return a.value[k];
}

int32_t intValue(const char *text, const char *name, const std::string &file) {
    const std::string_view t = text;
    int32_t v = 0;
    const char *b = t.data(), *e = t.data() + t.size();
    if (b != e && *b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || b == e)
        throw std::runtime_error("Файл " + file + ": неверное значение атрибута " + name + " \"" + std::string(t) +
                                 "\"");
    return v;
}

void hexValue(const char *text, const char *name, const std::string &file, std::string &bytes) {
    if (!decodeHex(text, bytes))
        throw std::runtime_error("Файл " + file + ": атрибут " + name + " не шестнадцатеричный");
}

bool readExact(QIODevice &f, void *to, qint64 size) {
    if (size < 0 || size > f.bytesAvailable())
        return false;
    return f.read(static_cast<char *>(to), size) == size;
}

// Reads a count, then as many records as the count says and the file holds.
template <class R, class Reserve, class Add> bool readRecords(QIODevice &f, Reserve reserve, Add add) {
    int32_t count = 0;
    if (!readBinaryInt(f, count) || count < 0)
        return false;
    const qint64 fit = f.bytesAvailable() / static_cast<qint64>(sizeof(R));
    const int32_t n = static_cast<int32_t>(std::min<qint64>(count, fit));
    reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        R record;
        if (!readExact(f, &record, sizeof(record)))
            return false;
        add(record);
    }
    return n == count;
}

} // namespace

DeviceTreeRecord toRecord(const DeviceTree &d) {
    DeviceTreeRecord r;
    std::memset(&r, 0, sizeof(r));
    r.id = d.id;
    r.cfgId = d.cfgId;
    r.rootGroupId = d.rootGroupId;
    r.handle = d.handle;
    putText(r.name, sizeof(r.name), d.name);
    putText(r.description, sizeof(r.description), d.description);
    return r;
}

GroupTreeRecord toRecord(const GroupTree &g) {
    GroupTreeRecord r;
    std::memset(&r, 0, sizeof(r));
    r.id = g.id;
    r.deviceId = g.deviceId;
    putText(r.name, sizeof(r.name), g.name);
    putText(r.description, sizeof(r.description), g.description);
    return r;
}

TagTreeRecord toRecord(const TagTree &t) {
    TagTreeRecord r;
    std::memset(&r, 0, sizeof(r));
    r.handle = t.handle;
    r.deviceHandle = t.deviceHandle;
    r.id = t.id;
    r.groupId = t.groupId;
    putText(r.name, sizeof(r.name), t.name);
    r.type = t.type;
    putText(r.description, sizeof(r.description), t.description);
    return r;
}

DeviceTree fromRecord(const DeviceTreeRecord &record) {
    DeviceTreeRecord r = record;
    r.nameSlot = r.descriptionSlot = 0;
    DeviceTree d;
    d.id = r.id;
    d.cfgId = r.cfgId;
    d.rootGroupId = r.rootGroupId;
    d.name = getText(r.name, sizeof(r.name) + 4);
    d.description = getText(r.description, sizeof(r.description) + 4);
    return d;
}

GroupTree fromRecord(const GroupTreeRecord &record) {
    GroupTreeRecord r = record;
    r.nameSlot = r.descriptionSlot = 0;
    GroupTree g;
    g.id = r.id;
    g.deviceId = r.deviceId;
    g.name = getText(r.name, sizeof(r.name) + 4);
    g.description = getText(r.description, sizeof(r.description) + 4);
    return g;
}

TagTree fromRecord(const TagTreeRecord &record) {
    TagTreeRecord r = record;
    r.nameSlot = r.descriptionSlot = r.sourceSlot = 0;
    TagTree t;
    t.id = r.id;
    t.groupId = r.groupId;
    t.name = getText(r.name, sizeof(r.name) + 4);
    t.type = r.type;
    t.description = getText(r.description, sizeof(r.description) + 4);
    return t;
}

namespace {
struct HexDigits {
    int8_t of[256];
    HexDigits() {
        std::memset(of, -1, sizeof of);
        for (int c = 0; c < 10; ++c)
            of['0' + c] = static_cast<int8_t>(c);
        for (int c = 0; c < 6; ++c)
            of['A' + c] = of['a' + c] = static_cast<int8_t>(10 + c);
    }
};
const HexDigits kHex;
} // namespace

bool decodeHex(std::string_view hex, std::string &bytes) {
    // Every character must be a digit; an odd last one is checked and left out.
    const auto *s = reinterpret_cast<const unsigned char *>(hex.data());
    const size_t n = hex.size() / 2;
    bytes.resize(n);
    char *out = bytes.data();
    int bad = 0;
    for (size_t i = 0; i < n; ++i) {
        const int hi = kHex.of[s[2 * i]], lo = kHex.of[s[2 * i + 1]];
        bad |= hi | lo;
        out[i] = static_cast<char>(((hi & 15) << 4) | (lo & 15));
    }
    if (hex.size() % 2)
        bad |= kHex.of[s[hex.size() - 1]];
    if (bad < 0) {
        bytes.clear();
        return false;
    }
    return true;
}

namespace {
const char *const kDevNames[] = {"id", "name", "descr", "cfg"};
const char *const kGrpNames[] = {"id", "name", "descr"};
const char *const kTagNames[] = {"id", "name", "descr", "type", "src", "cfg"};

// One device element with its groups, tags and their blocks in one run.
struct DeviceRead {
    DeviceTree device;
    std::vector<GroupTree> groups;
    std::vector<TagTree> tags;
    std::string blocks;
    std::string error;
};

void readDevice(const pugi::xml_node &dev, int32_t configId, const std::string &file, DeviceRead &r) {
    DeviceTree &d = r.device;
    const NodeAttributes<4> da(dev, kDevNames);
    d.id = intValue(required(da, 0, kDevNames, dev, file), "id", file);
    d.cfgId = configId;
    d.name = required(da, 1, kDevNames, dev, file);
    d.description = required(da, 2, kDevNames, dev, file);
    hexValue(required(da, 3, kDevNames, dev, file), "cfg", file, d.config);
    for (Children grps(dev, "grp"); grps; grps.next()) {
        const pugi::xml_node grp = grps.node;
        GroupTree &g = r.groups.emplace_back();
        const NodeAttributes<3> ga(grp, kGrpNames);
        g.id = intValue(required(ga, 0, kGrpNames, grp, file), "id", file);
        g.deviceId = d.id;
        g.name = required(ga, 1, kGrpNames, grp, file);
        g.description = required(ga, 2, kGrpNames, grp, file);
        if (g.name == "RootGroup")
            d.rootGroupId = g.id;
        for (Children tagNodes(grp, "tag"); tagNodes; tagNodes.next()) {
            const pugi::xml_node tag = tagNodes.node;
            TagTree &t = r.tags.emplace_back();
            const NodeAttributes<6> ta(tag, kTagNames);
            t.id = intValue(required(ta, 0, kTagNames, tag, file), "id", file);
            t.groupId = g.id;
            t.name = required(ta, 1, kTagNames, tag, file);
            t.description = required(ta, 2, kTagNames, tag, file);
            t.type = static_cast<uint8_t>(intValue(required(ta, 3, kTagNames, tag, file), "type", file));
            t.source = required(ta, 4, kTagNames, tag, file);
            hexValue(required(ta, 5, kTagNames, tag, file), "cfg", file, t.config);
            r.blocks += t.config;
        }
    }
}

// Runs f(i) for i below n on up to `threads` threads (this one among them).
template <class F> void forEachIndex(size_t n, size_t threads, F &&f) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < n;)
            f(i);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread &t : pool)
        t.join();
}

// A file below this size is read by one thread (about ten thousand tags).
constexpr uintmax_t kBytesPerThread = 1500000;
} // namespace

bool readXml(const std::string &file, int32_t configId, TDeviceConfig &out, std::string &error) {
    out = TDeviceConfig();
    try {
        pugi::xml_document doc;
        if (!loadXmlFile(doc, file, error))
            return false;
        const pugi::xml_node root = doc.document_element();
        if (!root) {
            error = "Файл " + file + ": нет корневого элемента";
            return false;
        }
        std::vector<pugi::xml_node> devices;
        for (Children devs(root, "dev"); devs; devs.next())
            devices.push_back(devs.node);
        // The devices are independent: a large file is read by several threads at once, each
        // device whole by one of them; the first failing device (in file order) gives the error.
        std::error_code sizeError;
        const uintmax_t bytes = std::filesystem::file_size(file, sizeError);
        const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), devices.size(),
                                                 sizeError ? 1 : static_cast<size_t>(bytes / kBytesPerThread) + 1, 8});
        std::vector<DeviceRead> reads(devices.size());
        forEachIndex(devices.size(), threads, [&](size_t i) {
            try {
                readDevice(devices[i], configId, file, reads[i]);
            } catch (const std::exception &e) {
                reads[i].error = *e.what() ? e.what() : "Файл " + file + ": ошибка чтения";
            }
        });
        for (const DeviceRead &r : reads)
            if (!r.error.empty())
                throw std::runtime_error(r.error);
        size_t groups = 0, tags = 0;
        for (const DeviceRead &r : reads) {
            out.GroupSpans.push_back({groups, r.groups.size()});
            out.TagSpans.push_back({tags, r.tags.size()});
            groups += r.groups.size();
            tags += r.tags.size();
        }
        out.Devices.resize(reads.size());
        out.Groups.resize(groups);
        out.Tags.resize(tags);
        out.TagBlocks.resize(reads.size());
        forEachIndex(reads.size(), threads, [&](size_t i) {
            DeviceRead &r = reads[i];
            out.Devices[i] = std::move(r.device);
            std::move(r.groups.begin(), r.groups.end(), out.Groups.begin() + static_cast<std::ptrdiff_t>(out.GroupSpans[i].first));
            std::move(r.tags.begin(), r.tags.end(), out.Tags.begin() + static_cast<std::ptrdiff_t>(out.TagSpans[i].first));
            out.TagBlocks[i] = std::move(r.blocks);
        });
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        out = TDeviceConfig();
        return false;
    }
}

bool readBinaryInt(QIODevice &f, int32_t &v) {
    return readExact(f, &v, 4);
}

bool readBinaryBytes(QIODevice &f, int32_t n, std::string &bytes) {
    if (n < 0 || n > f.bytesAvailable())
        return false;
    bytes.resize(static_cast<size_t>(n));
    return n == 0 || readExact(f, bytes.data(), n);
}

bool readBinaryTree(QIODevice &f, int32_t configId, TDeviceConfig &out) {
    int32_t length = 0;
    if (!readBinaryInt(f, length) || length < 0 || static_cast<qint64>(length) + 275 > f.bytesAvailable())
        return false;
    if (!f.seek(f.pos() + length + 275))
        return false;
    if (!readRecords<DeviceTreeRecord>(f, [&](size_t n) { out.Devices.reserve(out.Devices.size() + n); },
                                       [&](const DeviceTreeRecord &r) {
            DeviceTree d = fromRecord(r);
            d.cfgId = configId;
            out.Devices.push_back(std::move(d));
        }))
        return false;
    if (!readRecords<GroupTreeRecord>(f, [&](size_t n) { out.Groups.reserve(out.Groups.size() + n); },
                                      [&](const GroupTreeRecord &r) { out.Groups.push_back(fromRecord(r)); }))
        return false;
    return readRecords<TagTreeRecord>(f,
                                      [&](size_t n) {
                                          out.Tags.reserve(out.Tags.size() + n);
                                          out.TagPointers.reserve(out.TagPointers.size() + n);
                                      },
                                      [&](const TagTreeRecord &r) {
        out.TagPointers.push_back(out.Tags.size());
        out.Tags.push_back(fromRecord(r));
    });
}

} // namespace devcfg
