/*
 * Converts text to and from fixed 256-byte fields and bounds the item counts read from a chart
 * file.
 */
#include "ChartStream.h"

#include "Platform/Cp1251.h"

void TChartWriter::shortString(const std::string &utf8) {
    std::string b = platform::toCp1251(utf8);
    if (b.size() > 255)
        b.resize(255);
    char field[256] = {};
    field[0] = static_cast<char>(b.size());
    std::memcpy(field + 1, b.data(), b.size());
    raw(field, sizeof field);
}

std::string TChartReader::shortString() {
    char field[256];
    raw(field, sizeof field);
    // The unsigned cast keeps lengths from 128 to 255 from turning negative.
    const size_t n = static_cast<uint8_t>(field[0]);
    return platform::fromCp1251(std::string_view(field + 1, n));
}

int32_t TChartReader::count(size_t itemSize, int32_t limit) {
    const int32_t n = i32();
    // Negative counts are rejected first, so the unsigned cast keeps the value.
    if (n < 0 || n > limit || (itemSize > 0 && static_cast<uint64_t>(n) * itemSize > remaining()))
        throw EChartStream("damaged chart file");
    return n;
}
