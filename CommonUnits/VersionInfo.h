#pragma once
// TVersionInfo: the version block of a program or a shared library, read from its file without
// running it. The block is the ELF section ".veran_version" that the CMake helper
// veran_version_block writes (cmake/VersionBlock.cmake): name/value texts under the sub-block
// paths of a version resource ("\VarFileInfo\Translation", "\StringFileInfo\041904e3\...").
// The file is outside input: every offset and size is checked against its length, and each text
// is cut at 1024 bytes.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

class EVersionInfo : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TVersionInfo {
  public:
    explicit TVersionInfo(const std::string &fileName = {});
    ~TVersionInfo();
    TVersionInfo(const TVersionInfo &) = delete;
    TVersionInfo &operator=(const TVersionInfo &) = delete;

    // Frees the loaded block.
    void Clear();
    // Clear, then the new name; the next query reads the new file.
    void SetFileName(const std::string &name);
    const std::string &FileName() const { return fileName_; }

    // Loads the block unless one is loaded. Raises EVersionInfo "Error in detecting VersionInfo
    // size!" when the file has no block (or is no readable ELF file), "Error in detecting
    // VersionInfo!" when the block cannot be read.
    void Init();
    bool Loaded() const { return loaded_; }

    // Init, then the value of a sub-block: for "\VarFileInfo\Translation" four bytes (language ID
    // and code page, 16 bits each, little-endian), for a string its UTF-8 bytes with a closing
    // zero. False when the block has no such entry. The pointer stays valid until Clear.
    bool GetValue(const std::string &subBlock, const void *&data, size_t &size);
    // "\StringFileInfo\" + translation key + "\" + name; empty when missing.
    std::string GetLocalValue(const std::string &name);
    std::string GetFileDescription() { return GetLocalValue("FileDescription"); }
    std::string GetInternalName() { return GetLocalValue("InternalName"); }

    // Eight lower-case hexadecimal digits: language ID, then code page (empty before Init).
    const std::string &TranslationKey() const { return translationKey_; }

    // Longest text kept of one value, in bytes.
    static constexpr size_t kMaxText = 1024;
    // Name of the ELF section that holds the block.
    static constexpr const char *kSectionName = ".veran_version";

  private:
    std::string fileName_;
    bool loaded_ = false;
    std::map<std::string, std::string> values_;
    unsigned char translation_[4] = {0, 0, 0, 0};
    std::string translationKey_;
};

// Reads the raw bytes of a named section of an ELF file (32 or 64 bit, either byte order).
// False when the file is no ELF file, the section is missing or lies outside the file.
bool readElfSection(const std::string &fileName, const std::string &section, std::string &bytes,
                    size_t maxSize = 1 << 20);
