#pragma once
// Windows-style INI files of the project (Stations.ini, MODS.ini, UserList.ini, Events.ini, the
// project file): windows-1251 bytes on disk, UTF-8 in the program, section and key names compared
// without letter case, keys in file order, untouched lines written back as they were.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniFile {
public:
    enum class Encoding { Cp1251, Utf8 };

    IniFile() = default;
    explicit IniFile(std::string path, Encoding encoding = Encoding::Cp1251);

    // Reads the file; false when it does not exist or cannot be read (the document is then empty).
    bool load();
    void loadFromBytes(std::string_view bytes);
    std::string toBytes() const;
    // Safe replace of the file; the previous version is kept as backupPath when given.
    bool save(std::string *error = nullptr, const std::string &backupPath = {}, int mode = -1) const;

    const std::string &path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

    bool hasSection(std::string_view section) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view def = {}) const;
    // Decimal, "0x"/"0X" or "$" hexadecimal; def when missing or unreadable.
    int64_t readInteger(std::string_view section, std::string_view key, int64_t def) const;
    // An integer (non-zero = true), or "true"/"false" in any letter case; def otherwise.
    bool readBool(std::string_view section, std::string_view key, bool def) const;
    double readFloat(std::string_view section, std::string_view key, double def) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int64_t value);
    void writeBool(std::string_view section, std::string_view key, bool value);
    void deleteKey(std::string_view section, std::string_view key);
    void eraseSection(std::string_view section);

    static std::optional<int64_t> parseInteger(std::string_view text);
    static bool equalNoCase(std::string_view a, std::string_view b);

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        Kind kind = Kind::Other;
        std::string text;  // the whole line as read or written (UTF-8, no line end)
        std::string name;  // section name or key
        std::string value; // key value (trimmed, quotes removed)
    };
    // Index of the section header line, or -1.
    long findSection(std::string_view section) const;
    // Index one past the section's last line (the next header or the end).
    size_t sectionEnd(size_t header) const;
    long findKey(std::string_view section, std::string_view key) const;

    std::string path_;
    Encoding encoding_ = Encoding::Cp1251;
    bool bom_ = false;
    std::string eol_ = "\r\n";
    std::vector<Line> lines_;
};

} // namespace platform
