// The program's small helpers.
#include "DspGlobals.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramHelpers, ShortText8AndSizes) {
    // The first byte is the length, so empty text gives a single zero byte.
    EXPECT_EQ(ziveredaze::ShortText8(""), std::string(1, '\0'));
    EXPECT_EQ(ziveredaze::ShortText8("12345678901"), "\x08" "12345678");
    // Sizes round down: 1048575 / 1024 is 1023.99.
    EXPECT_EQ(ziveredaze::dbSizeText(1048575), "1023 КБ");
    EXPECT_EQ(ziveredaze::dbSizeText(1048576), "1 МБ");
}

} // namespace
