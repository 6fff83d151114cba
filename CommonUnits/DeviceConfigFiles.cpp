#include "DeviceConfigFiles.h"

#include "XmlText.h"

#include "Platform/Cp1251.h"

#include <charconv>
#include <cstring>
#include <pugixml.hpp>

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

const char *attributeText(const pugi::xml_node &n, const char *name, const std::string &file) {
    const pugi::xml_attribute a = n.attribute(name);
    if (!a)
        throw std::runtime_error("Файл " + file + ": у элемента " + n.name() + " нет атрибута " + name);
    return a.value();
}

std::string attribute(const pugi::xml_node &n, const char *name, const std::string &file) {
    return attributeText(n, name, file);
}

int32_t intAttribute(const pugi::xml_node &n, const char *name, const std::string &file) {
    const std::string_view text = attributeText(n, name, file);
    int32_t v = 0;
    const char *b = text.data(), *e = text.data() + text.size();
    if (b != e && *b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || b == e)
        throw std::runtime_error("Файл " + file + ": неверное значение атрибута " + name + " \"" + std::string(text) +
                                 "\"");
    return v;
}

std::string hexAttribute(const pugi::xml_node &n, const char *name, const std::string &file) {
    std::string bytes;
    if (!decodeHex(attributeText(n, name, file), bytes))
        throw std::runtime_error("Файл " + file + ": атрибут " + name + " не шестнадцатеричный");
    return bytes;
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

bool decodeHex(std::string_view hex, std::string &bytes) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    bytes.assign(hex.size() / 2, '\0');
    for (size_t i = 0; i < hex.size(); ++i) {
        const int d = digit(hex[i]);
        if (d < 0) {
            bytes.clear();
            return false;
        }
        if (i / 2 < bytes.size())
            bytes[i / 2] = static_cast<char>(i % 2 ? (bytes[i / 2] | d) : (d << 4));
    }
    return true;
}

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
        size_t devices = 0, groups = 0, tags = 0;
        for (pugi::xml_node dev = root.child("dev"); dev; dev = dev.next_sibling("dev")) {
            ++devices;
            for (pugi::xml_node grp = dev.child("grp"); grp; grp = grp.next_sibling("grp")) {
                ++groups;
                for (pugi::xml_node tag = grp.child("tag"); tag; tag = tag.next_sibling("tag"))
                    ++tags;
            }
        }
        out.Devices.reserve(devices);
        out.Groups.reserve(groups);
        out.Tags.reserve(tags);
        out.GroupSpans.reserve(devices);
        out.TagSpans.reserve(devices);
        for (pugi::xml_node dev = root.child("dev"); dev; dev = dev.next_sibling("dev")) {
            DeviceTree d;
            d.id = intAttribute(dev, "id", file);
            d.cfgId = configId;
            d.name = attribute(dev, "name", file);
            d.description = attribute(dev, "descr", file);
            d.config = hexAttribute(dev, "cfg", file);
            TDeviceConfig::Span groups{out.Groups.size(), 0}, tags{out.Tags.size(), 0};
            for (pugi::xml_node grp = dev.child("grp"); grp; grp = grp.next_sibling("grp")) {
                GroupTree g;
                g.id = intAttribute(grp, "id", file);
                g.deviceId = d.id;
                g.name = attribute(grp, "name", file);
                g.description = attribute(grp, "descr", file);
                if (g.name == "RootGroup")
                    d.rootGroupId = g.id;
                for (pugi::xml_node tag = grp.child("tag"); tag; tag = tag.next_sibling("tag")) {
                    TagTree t;
                    t.id = intAttribute(tag, "id", file);
                    t.groupId = g.id;
                    t.name = attribute(tag, "name", file);
                    t.description = attribute(tag, "descr", file);
                    t.type = static_cast<uint8_t>(intAttribute(tag, "type", file));
                    t.source = attribute(tag, "src", file);
                    t.config = hexAttribute(tag, "cfg", file);
                    out.Tags.push_back(std::move(t));
                    ++tags.count;
                }
                out.Groups.push_back(std::move(g));
                ++groups.count;
            }
            out.Devices.push_back(std::move(d));
            out.GroupSpans.push_back(groups);
            out.TagSpans.push_back(tags);
        }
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
