#include "Platform/Cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, EveryByteRoundTrips) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(platform::toCp1251(platform::fromCp1251(all)), all);
}

TEST(Cp1251, KnownCharacters) {
    // Bytes as the code page defines them.
    EXPECT_EQ(platform::fromCp1251("\xC0\xFF\xA8\xB8\xB9\x88"), "АяЁё№€");
    EXPECT_EQ(platform::toCp1251("Ошибка!"), "\xCE\xF8\xE8\xE1\xEA\xE0!");
    EXPECT_EQ(platform::toCp1251("日本"), "??");
    EXPECT_TRUE(platform::isValidUtf8("Привет"));
    EXPECT_FALSE(platform::isValidUtf8("\xCF\xF0\xE8"));
}
