#include "DeviceConfigFiles.h"

#include "ParallelFor.h"
#include "XmlScan.h"
#include "XmlText.h"

#include "Platform/Cp1251.h"

#include <algorithm>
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

// A decimal number with an optional sign ('+' left out first), nothing else.
bool parseInt32(std::string_view t, int32_t &v) {
    const char *b = t.data(), *e = t.data() + t.size();
    if (b != e && *b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    return ec == std::errc() && p == e && b != e;
}

int32_t intValue(const char *text, const char *name, const std::string &file) {
    const std::string_view t = text;
    int32_t v = 0;
    if (!parseInt32(t, v))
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

namespace {
// Appends the bytes of a "cfg" text; false (to left as it was) when a character is no digit.
bool appendHex(std::string_view hex, std::string &to) {
    // Every character must be a digit; an odd last one is checked and left out.
    const auto *s = reinterpret_cast<const unsigned char *>(hex.data());
    const size_t n = hex.size() / 2, at = to.size();
    to.resize(at + n);
    char *out = to.data() + at;
    int bad = 0;
    size_t i = 0;
#ifdef __SSE2__
    // Sixteen digits at a time: '0'-'9' and, as lower case, 'a'-'f'.
    const __m128i zero = _mm_set1_epi8('0'), a = _mm_set1_epi8('a'), nine = _mm_set1_epi8(9),
                  five = _mm_set1_epi8(5), ten = _mm_set1_epi8(10), lower = _mm_set1_epi8(0x20),
                  lowByte = _mm_set1_epi16(0x00FF);
    int valid = 0xFFFF;
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * i));
        const __m128i d = _mm_sub_epi8(v, zero), l = _mm_sub_epi8(_mm_or_si128(v, lower), a);
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d);
        const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(l, five), l);
        valid &= _mm_movemask_epi8(_mm_or_si128(isDigit, isLetter));
        const __m128i x = _mm_or_si128(_mm_and_si128(d, isDigit), _mm_and_si128(_mm_add_epi8(l, ten), isLetter));
        const __m128i bytes = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(x, lowByte), 4), _mm_srli_epi16(x, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(bytes, bytes));
    }
    if (valid != 0xFFFF)
        bad = -1;
#endif
    for (; i < n; ++i) {
        const int hi = kHex.of[s[2 * i]], lo = kHex.of[s[2 * i + 1]];
        bad |= hi | lo;
        out[i] = static_cast<char>(((hi & 15) << 4) | (lo & 15));
    }
    if (hex.size() % 2)
        bad |= kHex.of[s[hex.size() - 1]];
    if (bad < 0) {
        to.resize(at);
        return false;
    }
    return true;
}
} // namespace

bool decodeHex(std::string_view hex, std::string &bytes) {
    bytes.clear();
    return appendHex(hex, bytes);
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

// ---- the file as the writer writes it, read straight from its text ----

// An attribute's name, and how the writer puts it before the value (` name="`) as one
// little-endian word with the mask of its bytes.
struct AttributeName {
    std::string_view name;
    uint64_t lead = 0, mask = 0;
    size_t leadSize = 0;
    constexpr AttributeName(std::string_view n) : name(n), leadSize(n.size() + 3) {
        const std::string_view quote = "=\"";
        for (size_t i = 0; i < leadSize; ++i) {
            const char c = i == 0 ? ' ' : i <= n.size() ? n[i - 1] : quote[i - 1 - n.size()];
            lead |= uint64_t(static_cast<unsigned char>(c)) << (8 * i);
            mask |= uint64_t(0xFF) << (8 * i);
        }
    }
};
constexpr AttributeName kDevViews[] = {{"id"}, {"name"}, {"descr"}, {"cfg"}};
constexpr AttributeName kGrpViews[] = {{"id"}, {"name"}, {"descr"}};
constexpr AttributeName kTagViews[] = {{"id"}, {"src"}, {"name"}, {"type"}, {"descr"}, {"cfg"}};
constexpr bool leadsFit(const AttributeName *names, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (names[i].leadSize > 8)
            return false;
    return true;
}
static_assert(leadsFit(kDevViews, 4) && leadsFit(kGrpViews, 3) && leadsFit(kTagViews, 6));

// One attribute value as it lies in the text; `plain` when it holds no entity and no blank that
// the parser would turn into a space.
struct RawValue {
    const char *begin, *end;
    char quote;
    bool plain;
    bool found() const { return begin != nullptr; }
    std::string_view view() const { return {begin, size_t(end - begin)}; }
};

// The value as the document parser gives it (a C string: it ends at a NUL).
bool decodedValue(const RawValue &v, std::string &out) {
    if (v.plain) {
        out.assign(v.begin, v.end);
        return true;
    }
    if (xmlscan::decodeSimple(v.begin, v.end, out) &&
        std::find_if(out.begin(), out.end(), [](char c) { return c == '\t' || c == '\n'; }) == out.end())
        return true;
    // Character references and blanks by the parser itself.
    std::string element = "<a v=";
    element += v.quote;
    element.append(v.begin, v.end);
    element += v.quote;
    element += "/>";
    pugi::xml_document doc;
    if (!doc.load_buffer(element.data(), element.size(), pugi::parse_default, pugi::encoding_utf8))
        return false;
    out = doc.first_child().attribute("v").value();
    return true;
}

// Reads the devices, groups and tags straight from the text when it is a well-formed document in
// plain form: an optional declaration, one root element, elements with attributes and text, no
// comments, sections, declarations or instructions inside. It gives exactly what the document
// parser and readDevice give. False for anything else or anything wrong (out then holds part of
// the file): the caller parses the document, which reports the error.
class DirectReader {
  public:
    DirectReader(char *text, size_t size, int32_t configId, TDeviceConfig &out)
        : p_(text), end_(text + size), configId_(configId), out_(out) {
        text[size] = 0; // the buffer has room for it: every scan stops there
    }

    bool read() {
        if (!xmlscan::declaration(p_, end_))
            return false;
        p_ = xmlscan::skipBlanks(p_);
        if (*p_ != '<')
            return false;
        ++p_;
        std::string_view root;
        bool empty = false;
        if (!xmlscan::name(p_, root) || !xmlscan::skipAttributes(p_, end_, empty))
            return false;
        // Room for the tags: as many as the elements of the text's first part foretell for the
        // whole (a file's devices are alike), and no more than tags with all their attributes fit
        // in. A file that holds more only makes the records grow.
        const size_t rest = size_t(end_ - p_), sample = std::min<size_t>(rest, 1 << 16);
        const size_t seen = xmlscan::countOf(p_, p_ + sample, '<');
        const size_t guess = sample == rest ? seen : size_t(double(seen) * double(rest) / double(sample) * 1.0625) + 64;
        const size_t tagBound = std::min(guess, rest / 53 + 1);
        out_.Tags.reserve(tagBound);
        out_.TagBlockSizes.reserve(tagBound);
        if (!empty && !content(root))
            return false;
        p_ = xmlscan::skipBlanks(p_);
        return p_ == end_;
    }

  private:
    const char *p_;
    const char *end_;
    const int32_t configId_;
    TDeviceConfig &out_;
    std::string value_;

    // The attributes after an element's name up to its '>' or "/>": the first value of each of
    // the n names into values (they come in the writer's order, so the next one is tried first).
    template <size_t n> bool attributes(const AttributeName (&names)[n], RawValue (&values)[n], bool &empty) {
        for (RawValue &v : values)
            v.begin = nullptr;
        const char *s = p_;
        const bool ok = attributesAt(s, end_, names, values, n, empty);
        p_ = s;
        return ok;
    }

    static bool attributesAt(const char *&s, const char *end, const AttributeName *names, RawValue *values,
                             size_t n, bool &empty) {
        using namespace xmlscan;
        for (size_t next = 0;;) {
            // The writer's form first: one blank, the next name expected, '=' and '"'.
            if (next < n && end - s >= 8) {
                const AttributeName &want = names[next];
                uint64_t word;
                std::memcpy(&word, s, 8);
                if (((word ^ want.lead) & want.mask) == 0) {
                    const char *b = s + want.leadSize;
                    bool plain = true;
                    s = xmlscan::quotedValueEnd(b, end, plain);
                    if (!s)
                        return false;
                    if (!values[next].found())
                        values[next] = RawValue{b, s, '"', plain};
                    ++s;
                    ++next;
                    continue;
                }
            }
            std::string_view an;
            const AttributeStep step = nextAttribute(s, empty, an);
            if (step != AttributeStep::Attribute)
                return step == AttributeStep::End;
            RawValue v;
            v.plain = true;
            v.quote = *s;
            if (v.quote != '"' && v.quote != '\'')
                return false;
            v.begin = ++s;
            for (;; ++s) {
                s = xmlscan::valueStop(s, end);
                const char c = *s;
                if (c == v.quote)
                    break;
                if (c == 0 || c == '<')
                    return false;
                if (c != '"' && c != '\'')
                    v.plain = false;
            }
            v.end = s++;
            size_t k = n;
            if (next < n && xmlscan::sameName(an, names[next].name))
                k = next;
            for (size_t j = 0; k == n && j < n; ++j)
                if (xmlscan::sameName(an, names[j].name))
                    k = j;
            if (k < n && !values[k].found())
                values[k] = v;
            next = k + 1;
        }
    }

    bool text(const RawValue &v, std::string &to) {
        if (!v.found())
            return false;
        if (v.plain) {
            to = std::string(v.begin, v.end);
            return true;
        }
        return decodedValue(v, to);
    }
    bool number(const RawValue &v, int32_t &to) {
        if (!v.found())
            return false;
        if (v.plain)
            return parseInt32(v.view(), to);
        return decodedValue(v, value_) && parseInt32(value_, to);
    }
    bool hex(const RawValue &v, std::string &to) {
        if (!v.found())
            return false;
        if (v.plain)
            return appendHex(v.view(), to);
        return decodedValue(v, value_) && appendHex(value_, to);
    }

    // The content of the root: its "dev" children are read, as are their "grp" children and those
    // ones' "tag" children; other elements are checked and left out with all they hold.
    bool content(std::string_view root) {
        using xmlscan::sameName;
        std::vector<std::string_view> open{root};
        size_t skipFrom = 0; // the depth of an element left out, while inside it
        for (;;) {
            const char *s = p_;
            while (*s != '<') {
                if (!*s)
                    return false;
                ++s;
            }
            p_ = s + 1;
            if (*p_ == '/') {
                ++p_;
                if (!xmlscan::endNameIs(p_, end_, open.back()))
                    return false;
                p_ = xmlscan::skipBlanks(p_);
                if (*p_ != '>')
                    return false;
                ++p_;
                if (skipFrom == open.size())
                    skipFrom = 0;
                open.pop_back();
                if (open.empty())
                    return true;
                continue;
            }
            std::string_view n;
            if (!xmlscan::name(p_, n))
                return false;
            const size_t parent = skipFrom ? 0 : open.size(); // 1 the root, 2 a device, 3 a group
            bool empty = false;
            if (parent == 1 && sameName(n, "dev")) {
                if (!device(empty))
                    return false;
            } else if (parent == 2 && sameName(n, "grp")) {
                if (!group(empty))
                    return false;
            } else if (parent == 3 && sameName(n, "tag")) {
                if (!tag(empty))
                    return false;
                if (!empty)
                    skipFrom = open.size() + 1;
            } else {
                if (!xmlscan::skipAttributes(p_, end_, empty))
                    return false;
                if (!empty && !skipFrom)
                    skipFrom = open.size() + 1;
            }
            if (!empty)
                open.push_back(n);
        }
    }

    bool device(bool &empty) {
        RawValue a[4];
        if (!attributes(kDevViews, a, empty))
            return false;
        DeviceTree &d = out_.Devices.emplace_back();
        d.cfgId = configId_;
        out_.GroupSpans.push_back({out_.Groups.size(), 0});
        out_.TagSpans.push_back({out_.Tags.size(), 0});
        // Devices are mostly alike: room for as many blocks as the one before had.
        const size_t guess = out_.TagBlocks.empty() ? 0 : out_.TagBlocks.back().size();
        out_.TagBlocks.emplace_back().reserve(guess);
        return number(a[0], d.id) && text(a[1], d.name) && text(a[2], d.description) && hex(a[3], d.config);
    }

    bool group(bool &empty) {
        RawValue a[3];
        if (!attributes(kGrpViews, a, empty))
            return false;
        DeviceTree &d = out_.Devices.back();
        GroupTree &g = out_.Groups.emplace_back();
        ++out_.GroupSpans.back().count;
        g.deviceId = d.id;
        if (!number(a[0], g.id) || !text(a[1], g.name) || !text(a[2], g.description))
            return false;
        if (g.name == "RootGroup")
            d.rootGroupId = g.id;
        return true;
    }

    bool tag(bool &empty) {
        RawValue a[6];
        if (!attributes(kTagViews, a, empty))
            return false;
        TagTree &t = out_.Tags.emplace_back();
        ++out_.TagSpans.back().count;
        t.groupId = out_.Groups.back().id;
        int32_t type = 0;
        std::string &blocks = out_.TagBlocks.back();
        const size_t before = blocks.size();
        if (!number(a[0], t.id) || !text(a[1], t.source) || !text(a[2], t.name) || !number(a[3], type) ||
            !text(a[4], t.description) || !hex(a[5], blocks))
            return false;
        t.type = static_cast<uint8_t>(type);
        out_.TagBlockSizes.push_back(static_cast<uint32_t>(blocks.size() - before));
        return true;
    }
};

// A file below this size is read by one thread (about ten thousand tags).
constexpr size_t kBytesPerThread = 1500000;

void collectDevices(const pugi::xml_node &parent, std::vector<pugi::xml_node> &devices) {
    for (Children devs(parent, "dev"); devs; devs.next())
        devices.push_back(devs.node);
}

} // namespace

namespace {

bool readXmlFile(const std::string &file, int32_t configId, TDeviceConfig &out, std::string &error, bool fromText) {
    out = TDeviceConfig();
    try {
        XmlFileText text;
        if (!readXmlFileText(file, text, error))
            return false;
        if (fromText && text.encoding == pugi::encoding_utf8 && DirectReader(text.data, text.size, configId, out).read())
            return true;
        // Anything else is parsed as a document, which also gives the errors.
        out = TDeviceConfig();
        pugi::xml_document doc;
        if (!parseXmlFileText(doc, text, file, error))
            return false;
        const pugi::xml_node root = doc.document_element();
        if (!root) {
            error = "Файл " + file + ": нет корневого элемента";
            return false;
        }
        std::vector<pugi::xml_node> devices;
        collectDevices(root, devices);
        // The devices are independent: several threads read a large file's at once, each device
        // whole by one of them, straight into its places; the first failing device (in file
        // order) gives the error.
        const size_t n = devices.size();
        const size_t threads = std::min(parallel::threadsFor(text.size / kBytesPerThread + 1), size_t(8));
        out.GroupSpans.resize(n);
        out.TagSpans.resize(n);
        parallel::forEachIndex(n, threads, [&](size_t i) { countDevice(devices[i], out.GroupSpans[i], out.TagSpans[i]); });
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

} // namespace

bool readXml(const std::string &file, int32_t configId, TDeviceConfig &out, std::string &error) {
    return readXmlFile(file, configId, out, error, true);
}

bool readXmlDocument(const std::string &file, int32_t configId, TDeviceConfig &out, std::string &error) {
    return readXmlFile(file, configId, out, error, false);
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
