#include "ScramblePassword.h"

#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"

namespace {

uint8_t digitValue(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<uint8_t>((10 + (c - 'a')) & 0x0F);
    if (c >= 'A' && c <= 'Z')
        return static_cast<uint8_t>((10 + (c - 'A')) & 0x0F);
    return static_cast<uint8_t>((c - '0') & 0x0F);
}

constexpr std::string_view kHexPrefix = "$HEX:";

// Whether the scrambled bytes would not come back unchanged from an INI value.
bool needsHexForm(std::string_view scrambled) {
    if (scrambled.empty())
        return false;
    for (char c : scrambled) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x20 || b == 0x7F || b == 0x98) // 0x98 has no character in windows-1251
            return true;
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (blank(scrambled.front()) || blank(scrambled.back()))
        return true;
    if (scrambled.size() >= 2 && scrambled.front() == '"' && scrambled.back() == '"')
        return true;
    return scrambled.substr(0, kHexPrefix.size()) == kHexPrefix;
}

} // namespace

void WriteScrambledPassword(platform::IniFile &ini, std::string_view section, std::string_view key,
                            std::string_view password) {
    const std::string scrambled = ScramblePasswordBytes(platform::toCp1251(password));
    ini.writeString(section, key,
                    needsHexForm(scrambled) ? std::string(kHexPrefix) + BytesToHex(scrambled)
                                            : platform::fromCp1251(scrambled));
}

std::string ReadScrambledPassword(const platform::IniFile &ini, std::string_view section, std::string_view key) {
    const std::string value = ini.readString(section, key);
    if (value.substr(0, kHexPrefix.size()) != kHexPrefix)
        return ScramblePassword(value);
    const std::vector<uint8_t> bytes = HexToBytes(std::string_view(value).substr(kHexPrefix.size()));
    return platform::fromCp1251(
        ScramblePasswordBytes(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size())));
}

std::string ScramblePasswordBytes(std::string_view cp1251) {
    std::string out(cp1251);
    for (char &c : out)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleKey);
    return out;
}

std::string ScramblePassword(std::string_view text) {
    return platform::fromCp1251(ScramblePasswordBytes(platform::toCp1251(text)));
}

std::string BytesToHex(const void *bytes, int32_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    if (count <= 0 || !bytes)
        return out;
    const auto *p = static_cast<const uint8_t *>(bytes);
    out.resize(static_cast<size_t>(count) * 2);
    char *o = out.data();
    for (int32_t i = 0; i < count; ++i) {
        o[2 * i] = digits[p[i] >> 4];
        o[2 * i + 1] = digits[p[i] & 0x0F];
    }
    return out;
}

std::string BytesToHex(std::string_view bytes) {
    return BytesToHex(bytes.data(), static_cast<int32_t>(bytes.size()));
}

int32_t HexToBytes(std::string_view hex, uint8_t *buffer, size_t bufferSize) {
    if (!buffer)
        return 0;
    size_t written = 0;
    for (size_t i = 0; i < hex.size() && written < bufferSize; i += 2) {
        uint8_t hi = digitValue(static_cast<unsigned char>(hex[i]));
        uint8_t lo = i + 1 < hex.size() ? digitValue(static_cast<unsigned char>(hex[i + 1])) : 0;
        buffer[written++] = static_cast<uint8_t>((hi << 4) | lo);
    }
    return static_cast<int32_t>(written);
}

std::vector<uint8_t> HexToBytes(std::string_view hex) {
    std::vector<uint8_t> out((hex.size() + 1) / 2);
    out.resize(static_cast<size_t>(HexToBytes(hex, out.data(), out.size())));
    return out;
}
