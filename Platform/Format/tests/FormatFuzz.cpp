// Any mask text, any value: the formatters must neither crash nor read past the mask nor grow unbounded;
// the same text read as a date-time must give a finite value or nothing.
#include "Platform/Format/Format.h"

#include <cmath>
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
    for (int mode = 1; mode <= 3; ++mode) {
        DateTimeReading how;
        how.date = mode & 1;
        how.time = mode & 2;
        how.currentYear = 2026;
        double read = 0;
        if (parseDateTime(mask, settings, read, how) && !std::isfinite(read))
            std::abort();
    }
    return 0;
}
