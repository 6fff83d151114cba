// Any bytes as a PCX file: the reader must neither crash nor read past the bytes nor allocate
// beyond what the bytes can describe.
#include "Platform/Picture/Pcx.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    platform::picture::PcxImage image;
    std::string error;
    if (platform::picture::decodePcx(data, size, image, error, 4096)) {
        if (image.argb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
