// The RTF reader on any bytes: it must neither crash nor run away, and once written, what it
// reads must be a fixed point of writing and reading again.
#include "Platform/RichText/Rtf.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    const std::string once = platform::rtf::write(platform::rtf::read(in));
    const std::string twice = platform::rtf::write(platform::rtf::read(once));
    const std::string thrice = platform::rtf::write(platform::rtf::read(twice));
    if (twice != thrice)
        std::abort();
    return 0;
}
