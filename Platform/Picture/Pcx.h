#pragma once
// A small PCX reader: 1 bit black and white, 1 bit in two to four planes and 4 and 8 bits with a
// palette, 24 bits in three planes and 32 bits in four, run-length coded or plain. Every size is checked against the
// file's length before anything is allocated. Plain C++, so the fuzzer builds it alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::picture {

struct PcxImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb; // width * height pixels, 0xAARRGGBB, row by row from the top
};

// False and the reason (Russian) for a file that is not a readable PCX picture.
bool decodePcx(const uint8_t *data, size_t size, PcxImage &out, std::string &error, int maxSide = 16384);

} // namespace platform::picture
