#include "DeviceConfigFiles.h"

#include "ParallelFor.h"
#include "XmlText.h"

#include "Platform/Cp1251.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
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
// In the order the writer puts them (NodeAttributes tries the next one first).
const char *const kTagNames[] = {"id", "src", "name", "type", "descr", "cfg"};

// Counts a device element's groups and tags.
void countDevice(const pugi::xml_node &dev, TDeviceConfig::Span &groups, TDeviceConfig::Span &tags) {
    groups.count = tags.count = 0;
    for (Children grps(dev, "grp"); grps; grps.next()) {
        ++groups.count;
        for (Children t(grps.node, "tag"); t; t.next())
            ++tags.count;
    }
}

// Reads device i of the file into its places in out (sized and spanned by the caller).
void readDevice(const pugi::xml_node &dev, int32_t configId, const std::string &file, TDeviceConfig &out, size_t i) {
    DeviceTree &d = out.Devices[i];
    const NodeAttributes<4> da(dev, kDevNames);
    d.id = intValue(required(da, 0, kDevNames, dev, file), "id", file);
    d.cfgId = configId;
    d.name = required(da, 1, kDevNames, dev, file);
    d.description = required(da, 2, kDevNames, dev, file);
    hexValue(required(da, 3, kDevNames, dev, file), "cfg", file, d.config);
    GroupTree *g = out.Groups.data() + out.GroupSpans[i].first;
    TagTree *t = out.Tags.data() + out.TagSpans[i].first;
    std::string &blocks = out.TagBlocks[i];
    uint32_t *size = out.TagBlockSizes.data() + out.TagSpans[i].first;
    std::string block;
    for (Children grps(dev, "grp"); grps; grps.next(), ++g) {
        const pugi::xml_node grp = grps.node;
        const NodeAttributes<3> ga(grp, kGrpNames);
        g->id = intValue(required(ga, 0, kGrpNames, grp, file), "id", file);
        g->deviceId = d.id;
        g->name = required(ga, 1, kGrpNames, grp, file);
        g->description = required(ga, 2, kGrpNames, grp, file);
        if (g->name == "RootGroup")
            d.rootGroupId = g->id;
        for (Children tagNodes(grp, "tag"); tagNodes; tagNodes.next(), ++t) {
            const pugi::xml_node tag = tagNodes.node;
            const NodeAttributes<6> ta(tag, kTagNames);
            t->id = intValue(required(ta, 0, kTagNames, tag, file), "id", file);
            t->groupId = g->id;
            t->name = required(ta, 2, kTagNames, tag, file);
            t->description = required(ta, 4, kTagNames, tag, file);
            t->type = static_cast<uint8_t>(intValue(required(ta, 3, kTagNames, tag, file), "type", file));
            t->source = required(ta, 1, kTagNames, tag, file);
            hexValue(required(ta, 5, kTagNames, tag, file), "cfg", file, block);
            blocks += block;
            *size++ = static_cast<uint32_t>(block.size());
        }
    }
}

// A file below this size is read by one thread (about ten thousand tags).
constexpr size_t kBytesPerThread = 1500000;
constexpr size_t kBytesPerPiece = 256 * 1024;

// The parsed file: its documents, its device elements in file order and their groups and tags
// counted (when `counted`).
struct ParsedFile {
    std::vector<std::unique_ptr<pugi::xml_document>> docs;
    std::vector<pugi::xml_node> devices;
    std::vector<TDeviceConfig::Span> groups, tags;
    bool counted = false;
};

void collectDevices(const pugi::xml_node &parent, std::vector<pugi::xml_node> &devices) {
    for (Children devs(parent, "dev"); devs; devs.next())
        devices.push_back(devs.node);
}

// A large file parsed in pieces by several threads at once. The pieces start at device elements
// as the writer indents them ("\n  <dev "); each is parsed as a fragment, and the rest of the file
// (the root's start with what comes before the first piece, the root's end) as a document. Where
// a piece holds markup that means something else at the top of a fragment (declarations,
// comments, sections), or any part fails to parse, the file is to be parsed whole: None when
// the text is untouched, Failed when pieces of it were parsed in place already.
enum class Pieces { None, Parsed, Failed };
Pieces parseInPieces(XmlFileText &text, size_t threads, ParsedFile &out) {
    if (threads < 2 || text.encoding != pugi::encoding_utf8)
        return Pieces::None;
    const std::string_view all(text.data, text.size);
    static constexpr std::string_view kStart = "\n  <dev ";
    const size_t first = all.find(kStart), rootEnd = all.rfind("</");
    if (first == std::string_view::npos || rootEnd == std::string_view::npos || rootEnd <= first)
        return Pieces::None;
    // More pieces than threads, so that a thread the system holds back holds up no other.
    const size_t wanted = std::max<size_t>(threads, std::min(threads * 4, all.size() / kBytesPerPiece));
    std::vector<size_t> starts{first + 1};
    for (size_t k = 1; k < wanted; ++k) {
        const size_t at = all.find(kStart, std::max(starts.back(), all.size() / wanted * k));
        if (at == std::string_view::npos || at + 1 >= rootEnd)
            break;
        starts.push_back(at + 1);
    }
    starts.push_back(rootEnd);
    const size_t pieces = starts.size() - 1;
    std::string outer(all.substr(0, first + 1));
    outer.append(all.substr(rootEnd));
    auto head = std::make_unique<pugi::xml_document>();
    if (!head->load_buffer(outer.data(), outer.size(), pugi::parse_default, pugi::encoding_utf8) ||
        !head->document_element())
        return Pieces::None;
    std::vector<std::unique_ptr<pugi::xml_document>> docs(pieces);
    std::vector<std::vector<pugi::xml_node>> devices(pieces);
    std::vector<std::vector<TDeviceConfig::Span>> groups(pieces), tags(pieces);
    std::atomic<bool> failed{false};
    parallel::forEachIndex(pieces, threads, [&](size_t k) {
        if (failed)
            return;
        char *p = text.data + starts[k];
        const size_t n = starts[k + 1] - starts[k];
        const std::string_view piece(p, n);
        if (piece.find("<!") != std::string_view::npos || piece.find("<?") != std::string_view::npos) {
            failed = true;
            return;
        }
        try {
            docs[k] = std::make_unique<pugi::xml_document>();
            if (!docs[k]->load_buffer_inplace(p, n, pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8)) {
                failed = true;
                return;
            }
            collectDevices(*docs[k], devices[k]);
            groups[k].resize(devices[k].size());
            tags[k].resize(devices[k].size());
            for (size_t i = 0; i < devices[k].size(); ++i)
                countDevice(devices[k][i], groups[k][i], tags[k][i]);
        } catch (...) {
            failed = true; // no memory: the whole document is tried, and reports it
        }
    });
    if (failed)
        return Pieces::Failed;
    collectDevices(head->document_element(), out.devices);
    out.groups.resize(out.devices.size());
    out.tags.resize(out.devices.size());
    for (size_t i = 0; i < out.devices.size(); ++i)
        countDevice(out.devices[i], out.groups[i], out.tags[i]);
    for (size_t k = 0; k < pieces; ++k) {
        out.devices.insert(out.devices.end(), devices[k].begin(), devices[k].end());
        out.groups.insert(out.groups.end(), groups[k].begin(), groups[k].end());
        out.tags.insert(out.tags.end(), tags[k].begin(), tags[k].end());
    }
    out.counted = true;
    out.docs.push_back(std::move(head));
    for (auto &d : docs)
        out.docs.push_back(std::move(d));
    return Pieces::Parsed;
}

} // namespace

bool readXml(const std::string &file, int32_t configId, TDeviceConfig &out, std::string &error) {
    out = TDeviceConfig();
    try {
        XmlFileText text;
        if (!readXmlFileText(file, text, error))
            return false;
        const size_t threads = std::min(parallel::threadsFor(text.size / kBytesPerThread + 1), size_t(8));
        // The pieces' documents parse the text where it lies: it is kept until they are done.
        std::unique_ptr<char, void (*)(void *)> piecesText(nullptr, pugi::get_memory_deallocation_function());
        ParsedFile parsed;
        const Pieces pieces = parseInPieces(text, threads, parsed);
        if (pieces == Pieces::Parsed) {
            piecesText.reset(text.release());
        } else {
            parsed = ParsedFile();
            // Pieces parsed in place have changed the text: it is read again.
            if (pieces == Pieces::Failed && !readXmlFileText(file, text, error))
                return false;
            parsed.docs.push_back(std::make_unique<pugi::xml_document>());
            if (!parseXmlFileText(*parsed.docs[0], text, file, error))
                return false;
            const pugi::xml_node root = parsed.docs[0]->document_element();
            if (!root) {
                error = "Файл " + file + ": нет корневого элемента";
                return false;
            }
            collectDevices(root, parsed.devices);
        }
        // The devices are independent: several threads read them at once, each device whole by
        // one of them, straight into its places; the first failing device (in file order) gives
        // the error.
        const std::vector<pugi::xml_node> &devices = parsed.devices;
        const size_t n = devices.size();
        if (parsed.counted) {
            out.GroupSpans = std::move(parsed.groups);
            out.TagSpans = std::move(parsed.tags);
        } else {
            out.GroupSpans.resize(n);
            out.TagSpans.resize(n);
            parallel::forEachIndex(n, threads,
                                   [&](size_t i) { countDevice(devices[i], out.GroupSpans[i], out.TagSpans[i]); });
        }
        size_t groups = 0, tags = 0;
        for (size_t i = 0; i < n; ++i) {
            out.GroupSpans[i].first = groups;
            out.TagSpans[i].first = tags;
            groups += out.GroupSpans[i].count;
            tags += out.TagSpans[i].count;
        }
        out.Devices.resize(n);
        out.Groups.resize(groups);
        out.Tags.resize(tags);
        out.TagBlocks.resize(n);
        out.TagBlockSizes.resize(tags);
        std::vector<std::string> errors(n);
        parallel::forEachIndex(n, threads, [&](size_t i) {
            try {
                readDevice(devices[i], configId, file, out, i);
            } catch (const std::exception &e) {
                errors[i] = *e.what() ? e.what() : "Файл " + file + ": ошибка чтения";
            }
        });
        for (const std::string &e : errors)
            if (!e.empty())
                throw std::runtime_error(e);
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
