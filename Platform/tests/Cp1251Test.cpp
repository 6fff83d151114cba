#include "Platform/Cp1251.h"

#include <gtest/gtest.h>
#include <random>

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

TEST(Cp1251, Utf8Validity) {
    const std::string ascii = "0123456789abcdef";
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {ascii + ascii + "Ё", true},
        {ascii + "\xD0", false},              // a lead byte at the end
        {ascii + "\xD0" + "A" + ascii, false}, // a lead byte without its continuation
        {"\xC0\x80" + ascii, false},           // overlong forms
        {"\xC1\xBF", false},
        {"\x80" + ascii, false},                // a lone continuation byte
        {ascii + "€日本😀" + ascii, true},
        {"\xED\xA0\x80", false}, // a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::isValidUtf8(c.text), c.valid) << c.text;
}

// Texts of ASCII runs, Cyrillic, longer sequences and broken bytes at every length and offset:
// the validity is what the rules of RFC 3629 give.
TEST(Cp1251, Utf8ValidityOfMixedTextsFollowsTheRules) {
    auto valid = [](const std::string &t) {
        const auto *u = reinterpret_cast<const unsigned char *>(t.data());
        for (size_t i = 0, n = t.size(); i < n;) {
            const unsigned c = u[i];
            size_t len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
            if (!len || i + len > n)
                return false;
            for (size_t k = 1; k < len; ++k)
                if ((u[i + k] & 0xC0) != 0x80)
                    return false;
            const unsigned second = len > 1 ? u[i + 1] : 0x80;
            if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
                (c == 0xF4 && second > 0x8F))
                return false;
            i += len;
        }
        return true;
    };
    const std::string pieces[] = {"a",    "0123456789abcdef", "Пар", "ё",    "€",    "😀",   "\xD0", "\x80",
                                  "\xC1\xBF", "\xE0\x80\x80",      "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", " "};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int count = int(random() % 24);
        for (int k = 0; k < count; ++k) {
            // Mostly the valid pieces, as a real file.
            const size_t p = random() % 8 ? random() % 6 : random() % std::size(pieces);
            text += pieces[p];
        }
        ASSERT_EQ(platform::isValidUtf8(text), valid(text)) << testing::PrintToString(text);
    }
}
