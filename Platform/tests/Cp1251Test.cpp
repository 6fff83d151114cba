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

// Into a field of a given size: the first bytes of the whole conversion, nothing past the field.
TEST(Cp1251, IntoAFieldGivesTheFirstBytesOfTheText) {
    for (const std::string text : {"Ошибка!", "a\xD0" "b日€\xFF\xC0\x80Ё", "", "plain"}) {
        const std::string whole = platform::toCp1251(text);
        for (size_t size = 0; size <= whole.size() + 2; ++size) {
            SCOPED_TRACE(text + " / " + std::to_string(size));
            std::string field(size + 1, '#');
            const size_t n = platform::toCp1251(text, field.data(), size);
            EXPECT_EQ(field.substr(0, n), whole.substr(0, size));
            EXPECT_EQ(field.substr(n), std::string(size + 1 - n, '#'));
        }
    }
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
