#include "VersionInfo.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <sys/stat.h>

namespace {

enum class SectionStatus { NotFound, Unreadable, Ok };

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads exactly size bytes at offset, within the file's length.
bool readAt(std::FILE *f, uint64_t fileSize, uint64_t offset, void *buffer, uint64_t size) {
    if (offset > fileSize || size > fileSize - offset)
        return false;
    if (::fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, size, f) == size;
}

struct Reader {
    bool little = true;
    uint64_t get(const unsigned char *p, int bytes) const {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            int shift = little ? 8 * i : 8 * (bytes - 1 - i);
            v |= static_cast<uint64_t>(p[i]) << shift;
        }
        return v;
    }
};

SectionStatus findSection(const std::string &fileName, const std::string &name, std::string &bytes, size_t maxSize) {
    File f(std::fopen(fileName.c_str(), "rb"));
    if (!f)
        return SectionStatus::NotFound;
    struct stat st {};
    if (::fstat(::fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode))
        return SectionStatus::NotFound;
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    unsigned char ident[64];
    if (!readAt(f.get(), fileSize, 0, ident, 16) || std::memcmp(ident,
                                                                "\x7f"
                                                                "ELF",
                                                                4) != 0)
        return SectionStatus::NotFound;
    const bool is64 = ident[4] == 2;
    if (ident[4] != 1 && ident[4] != 2)
        return SectionStatus::NotFound;
    if (ident[5] != 1 && ident[5] != 2)
        return SectionStatus::NotFound;
    Reader r{ident[5] == 1};
    const uint64_t headerSize = is64 ? 64 : 52;
    if (!readAt(f.get(), fileSize, 0, ident, headerSize))
        return SectionStatus::NotFound;
    uint64_t shoff = is64 ? r.get(ident + 0x28, 8) : r.get(ident + 0x20, 4);
    uint64_t shentsize = r.get(ident + (is64 ? 0x3A : 0x2E), 2);
    uint64_t shnum = r.get(ident + (is64 ? 0x3C : 0x30), 2);
    uint64_t shstrndx = r.get(ident + (is64 ? 0x3E : 0x32), 2);
    const uint64_t minEntry = is64 ? 64 : 40;
    if (shoff == 0 || shnum == 0 || shentsize < minEntry || shstrndx >= shnum)
        return SectionStatus::NotFound;
    if (shoff > fileSize || shnum * shentsize > fileSize - shoff)
        return SectionStatus::NotFound;

    struct Section {
        uint64_t name, type, offset, size;
    };
    auto section = [&](uint64_t i, Section &s) {
        unsigned char h[64];
        if (!readAt(f.get(), fileSize, shoff + i * shentsize, h, minEntry))
            return false;
        s.name = r.get(h, 4);
        s.type = r.get(h + 4, 4);
        s.offset = is64 ? r.get(h + 0x18, 8) : r.get(h + 0x10, 4);
        s.size = is64 ? r.get(h + 0x20, 8) : r.get(h + 0x14, 4);
        return true;
    };
    Section names{};
    if (!section(shstrndx, names) || names.offset > fileSize || names.size > fileSize - names.offset)
        return SectionStatus::NotFound;
    const uint64_t namesSize = std::min<uint64_t>(names.size, 1 << 20);
    std::string table(namesSize, '\0');
    if (namesSize && !readAt(f.get(), fileSize, names.offset, table.data(), namesSize))
        return SectionStatus::NotFound;
    for (uint64_t i = 0; i < shnum; ++i) {
        Section s{};
        if (!section(i, s))
            return SectionStatus::NotFound;
        if (s.name >= table.size())
            continue;
        const char *n = table.c_str() + s.name;
        if (std::string_view(n, ::strnlen(n, table.size() - s.name)) != name)
            continue;
        const uint64_t kNoBits = 8;
        if (s.type == kNoBits || s.size == 0)
            return SectionStatus::NotFound;
        if (s.size > maxSize)
            return SectionStatus::Unreadable;
        bytes.assign(s.size, '\0');
        return readAt(f.get(), fileSize, s.offset, bytes.data(), s.size) ? SectionStatus::Ok
                                                                         : SectionStatus::Unreadable;
    }
    return SectionStatus::NotFound;
}

constexpr const char kMagic[] = "VERAN-VERSION-1";
constexpr const char kTranslation[] = "\\VarFileInfo\\Translation";

// The name/value pairs after the magic text; false when the block is malformed.
bool parseBlock(const std::string &block, std::map<std::string, std::string> &values) {
    const size_t magicSize = sizeof kMagic; // with its zero byte
    if (block.size() < magicSize || block.compare(0, magicSize, kMagic, magicSize) != 0)
        return false;
    size_t pos = magicSize;
    auto text = [&](std::string &out) {
        size_t end = block.find('\0', pos);
        if (end == std::string::npos)
            return false;
        out = block.substr(pos, std::min(end - pos, TVersionInfo::kMaxText));
        pos = end + 1;
        return true;
    };
    for (;;) {
        std::string name, value;
        if (!text(name))
            return false;
        if (name.empty())
            return true;
        if (!text(value))
            return false;
        values.emplace(std::move(name), std::move(value));
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return 10 + (c - 'a');
    if (c >= 'A' && c <= 'F')
        return 10 + (c - 'A');
    return -1;
}

} // namespace

bool readElfSection(const std::string &fileName, const std::string &section, std::string &bytes, size_t maxSize) {
    bytes.clear();
    return findSection(fileName, section, bytes, maxSize) == SectionStatus::Ok;
}

TVersionInfo::TVersionInfo(const std::string &fileName) : fileName_(fileName) {}

TVersionInfo::~TVersionInfo() {
    Clear();
}

void TVersionInfo::Clear() {
    loaded_ = false;
    values_.clear();
    std::memset(translation_, 0, sizeof translation_);
    translationKey_.clear();
}

void TVersionInfo::SetFileName(const std::string &name) {
    Clear();
    fileName_ = name;
}

void TVersionInfo::Init() {
    if (loaded_)
        return;
    std::string block;
    switch (findSection(fileName_, kSectionName, block, 1 << 20)) {
    case SectionStatus::NotFound:
        throw EVersionInfo("Error in detecting VersionInfo size!");
    case SectionStatus::Unreadable:
        throw EVersionInfo("Error in detecting VersionInfo!");
    case SectionStatus::Ok:
        break;
    }
    std::map<std::string, std::string> values;
    if (!parseBlock(block, values))
        throw EVersionInfo("Error in detecting VersionInfo!");
    // The first translation: language ID then code page, eight hexadecimal digits.
    unsigned char tr[4] = {0, 0, 0, 0};
    std::string key;
    if (auto it = values.find(kTranslation); it != values.end() && it->second.size() >= 8) {
        unsigned v[2] = {0, 0};
        bool ok = true;
        for (int i = 0; i < 8 && ok; ++i) {
            int d = hexDigit(it->second[i]);
            ok = d >= 0;
            v[i / 4] = (v[i / 4] << 4) | static_cast<unsigned>(d < 0 ? 0 : d);
        }
        if (ok) {
            tr[0] = static_cast<unsigned char>(v[0] & 0xFF);
            tr[1] = static_cast<unsigned char>(v[0] >> 8);
            tr[2] = static_cast<unsigned char>(v[1] & 0xFF);
            tr[3] = static_cast<unsigned char>(v[1] >> 8);
            char buf[9];
            std::snprintf(buf, sizeof buf, "%.4x%.4x", v[0], v[1]);
            key = buf;
        }
    }
    values_ = std::move(values);
    std::memcpy(translation_, tr, sizeof tr);
    translationKey_ = key;
    loaded_ = true;
}

bool TVersionInfo::GetValue(const std::string &subBlock, const void *&data, size_t &size) {
    Init();
    data = nullptr;
    size = 0;
    if (subBlock == kTranslation) {
        if (translationKey_.empty())
            return false;
        data = translation_;
        size = sizeof translation_;
        return true;
    }
    auto it = values_.find(subBlock);
    if (it == values_.end())
        return false;
    data = it->second.c_str();
    size = it->second.size() + 1;
    return true;
}

std::string TVersionInfo::GetLocalValue(const std::string &name) {
    Init();
    const void *data = nullptr;
    size_t size = 0;
    if (!GetValue("\\StringFileInfo\\" + translationKey_ + "\\" + name, data, size) || !data)
        return {};
    return std::string(static_cast<const char *>(data));
}
