// Any mask text, any value: the formatters must neither crash nor read past the mask nor grow unbounded.
#include "Platform/Format/Format.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace platform::format;
    static const FormatSettings settings;
    double value = 0;
    int32_t whole = 0;
    if (size >= sizeof(double)) {
        std::memcpy(&whole, data, sizeof whole);
        std::memcpy(&value, data, sizeof(double));
        data += sizeof(double);
        size -= sizeof(double);
    }
    std::string_view mask(reinterpret_cast<const char *>(data), size);
    std::string a = formatFloat(mask, value, settings);
    std::string b = formatDateTime(mask, value, settings);
    std::string c = formatDateTime(mask, static_cast<double>(whole) / 7.0, settings);
    if (a.size() > kMaxFormattedLength || b.size() > kMaxFormattedLength || c.size() > kMaxFormattedLength)
        std::abort();
    return 0;
}
