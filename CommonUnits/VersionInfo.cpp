/*
 * Reads a version block out of an ELF file and answers queries by sub-block path. Init checks the
 * ELF identification, walks the section headers of the matching class to find the block, validates
 * it and derives the translation key. GetValue and GetLocalValue call Init themselves, so the file
 * is opened at the first query and the block is kept until Clear or SetFileName.
 */
#include "VersionInfo.h"

#include <QFile>
#include <cstdio>
#include <cstring>
#include <elf.h>

namespace {

const char kSection[] = ".veran_version";

// Bytes [offset, offset + size) of the file; false when they lie outside it.
bool readAt(QFile &f, uint64_t offset, uint64_t size, std::string &out) {
    const uint64_t length = static_cast<uint64_t>(f.size());
    // Testing offset first means length - offset cannot wrap, and no sum of two file-supplied
    // numbers is formed that could overflow.
    if (offset > length || size > length - offset)
        return false;
    out.resize(size);
    if (!f.seek(static_cast<qint64>(offset)))
        return false;
    return f.read(out.data(), static_cast<qint64>(size)) == static_cast<qint64>(size);
}

template <class Ehdr, class Shdr> bool findSection(QFile &f, std::string &block) {
    std::string bytes;
    if (!readAt(f, 0, sizeof(Ehdr), bytes))
        return false;
    Ehdr eh;
    std::memcpy(&eh, bytes.data(), sizeof(eh));
    // The table is stepped by sizeof(Shdr), so another entry size would be misread; the name
    // table's index must lie inside the table because header() does not check it.
    if (eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return false;
    std::string table;
    if (!readAt(f, eh.e_shoff, uint64_t(eh.e_shnum) * sizeof(Shdr), table))
        return false;
    auto header = [&](size_t i) {
        Shdr sh;
        std::memcpy(&sh, table.data() + i * sizeof(Shdr), sizeof(sh));
        return sh;
    };
    const Shdr names = header(eh.e_shstrndx);
    std::string strings;
    if (names.sh_size > 1024 * 1024 || !readAt(f, names.sh_offset, names.sh_size, strings))
        return false;
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Shdr sh = header(i);
        if (sh.sh_name >= strings.size())
            continue;
        // The bound keeps the comparison inside strings even when the last name lacks its NUL.
        if (std::strncmp(strings.data() + sh.sh_name, kSection, strings.size() - sh.sh_name) != 0)
            continue;
        // A NOBITS section occupies no bytes in the file, so there is nothing to read.
        if (sh.sh_type == SHT_NOBITS || sh.sh_size > TVersionInfo::MaxBlockSize)
            return false;
        return readAt(f, sh.sh_offset, sh.sh_size, block);
    }
    return false;
}

uint16_t u16(const std::string &b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

uint32_t u32(const std::string &b, size_t at) {
    return uint32_t(u16(b, at)) | (uint32_t(u16(b, at + 2)) << 16);
}

// The value of an entry of a well-formed block, or false.
bool lookUp(const std::string &block, const std::string &name, std::string_view &value) {
    size_t at = 8;
    while (at + 4 <= block.size()) {
        const size_t n = u16(block, at), v = u16(block, at + 2);
        at += 4;
        // Lengths come from the file; an entry running past the end stops the search as not found.
        if (n + v > block.size() - at)
            return false;
        if (block.compare(at, n, name) == 0 && n == name.size()) {
            value = std::string_view(block).substr(at + n, v);
            return true;
        }
        // A 24-byte name with a 4-byte value makes a 32-byte entry, so from offset 8 the next one
        // starts at 40.
        at += n + v;
    }
    return false;
}

} // namespace

void TVersionInfo::Clear() {
    Block_.clear();
    Key_.clear();
}

void TVersionInfo::SetFileName(const std::string &name) {
    Clear();
    FileName_ = name;
}

void TVersionInfo::Init() {
    // A failed load leaves Block_ empty, so the next call tries the file again.
    if (!Block_.empty())
        return;
    QFile f(QString::fromStdString(FileName_));
    std::string block;
    bool found = false;
    if (f.open(QIODevice::ReadOnly)) {
        std::string ident;
        if (readAt(f, 0, EI_NIDENT, ident) && std::memcmp(ident.data(), ELFMAG, SELFMAG) == 0 &&
            ident[EI_DATA] == ELFDATA2LSB) {
            if (ident[EI_CLASS] == ELFCLASS64)
                found = findSection<Elf64_Ehdr, Elf64_Shdr>(f, block);
            else if (ident[EI_CLASS] == ELFCLASS32)
                found = findSection<Elf32_Ehdr, Elf32_Shdr>(f, block);
        }
    }
    if (!found || block.empty())
        throw EVersionInfo("Error in detecting VersionInfo size!");
    std::string_view translation;
    // The size test comes first because u32 reads bytes 4 to 7 unchecked.
    if (block.size() < 8 || block.compare(0, 4, "VVB1") != 0 || u32(block, 4) != block.size() ||
        !lookUp(block, "\\VarFileInfo\\Translation", translation) || translation.size() < 4)
        throw EVersionInfo("Error in detecting VersionInfo!");
    const std::string t(translation);
    char key[16];
    // Language 0x0419 with code page 0x04e3 gives "041904e3".
    std::snprintf(key, sizeof(key), "%.4x%.4x", u16(t, 0), u16(t, 2));
    // The members are set only after the checks have passed, so a throw leaves no half-loaded
    // state.
    Block_ = std::move(block);
    Key_ = key;
}

// The returned view points into Block_ and is invalid after Clear or SetFileName.
bool TVersionInfo::GetValue(const std::string &subBlock, std::string_view &value) {
    Init();
    return lookUp(Block_, subBlock, value);
}

std::string TVersionInfo::GetLocalValue(const std::string &name) {
    // Needed although GetValue calls Init too: the path below uses Key_ before GetValue runs.
    Init();
    std::string_view v;
    if (!GetValue("\\StringFileInfo\\" + Key_ + "\\" + name, v))
        return {};
    std::string text(v.substr(0, MaxTextSize));
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}
