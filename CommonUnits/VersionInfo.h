#pragma once
// TVersionInfo: the version block of a program or library file. The build writes the block into
// the ELF section ".veran_version" of the file (cmake/Veran.cmake, veran_version_block); this
// class reads the section from the named file without loading or running it.
//
// Block layout (little-endian): "VVB1", uint32 total size, then entries of uint16 name length,
// uint16 value length, the name, the value. Names are sub-block paths as the version queries
// take them: "\VarFileInfo\Translation" (4 bytes: uint16 language, uint16 code page) and
// "\StringFileInfo\<key>\<value name>" (UTF-8 texts).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class EVersionInfo : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TVersionInfo {
  public:
    explicit TVersionInfo(const std::string &fileName = {}) : FileName_(fileName) {}

    void Clear();
    void SetFileName(const std::string &name);
    const std::string &FileName() const { return FileName_; }

    // Loads the block once. Raises "Error in detecting VersionInfo size!" when the file has none,
    // "Error in detecting VersionInfo!" when it cannot be read.
    void Init();
    // Init, then the value of that sub-block; false when it is missing.
    bool GetValue(const std::string &subBlock, std::string_view &value);
    // "\StringFileInfo\" + translation key + "\" + name as text (at most 1024 bytes); empty when
    // missing.
    std::string GetLocalValue(const std::string &name);
    std::string GetFileDescription() { return GetLocalValue("FileDescription"); }
    std::string GetInternalName() { return GetLocalValue("InternalName"); }
    // Language and code page of the first translation, "%.4x%.4x".
    const std::string &TranslationKey() const { return Key_; }

    static constexpr size_t MaxTextSize = 1024;
    static constexpr size_t MaxBlockSize = 64 * 1024;

  private:
    std::string FileName_;
    std::string Block_; // empty until loaded
    std::string Key_;
};
