#include "ScramblePassword.h"

#include "Platform/Cp1251.h"

namespace {

uint8_t digitValue(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<uint8_t>((10 + (c - 'a')) & 0x0F);
    if (c >= 'A' && c <= 'Z')
        return static_cast<uint8_t>((10 + (c - 'A')) & 0x0F);
    return static_cast<uint8_t>((c - '0') & 0x0F);
}

} // namespace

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
    out.reserve(static_cast<size_t>(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(digits[p[i] >> 4]);
        out.push_back(digits[p[i] & 0x0F]);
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
