#include "ScramblePassword.h"

#include "Platform/Cp1251.h"

#include <gtest/gtest.h>

TEST(ScramblePassword, RoundTripAndStoredForm) {
    for (const char *text : {"", "sample-one", "sample-two", "Пароль-2024", " spaces and \"quotes\" ", "a=b;c"}) {
        std::string scrambled = ScramblePassword(text);
        EXPECT_EQ(ScramblePassword(scrambled), text);
        EXPECT_EQ(platform::toCp1251(scrambled).size(), platform::toCp1251(text).size());
        if (*text) {
            EXPECT_NE(scrambled, text);
        }
    }
    // Printable ASCII gives printable windows-1251 text: nothing a file would trim or choke on.
    std::string ascii;
    for (int c = 0x20; c < 0x7F; ++c)
        ascii.push_back(static_cast<char>(c));
    for (unsigned char b : ScramblePasswordBytes(ascii)) {
        EXPECT_GE(b, 0xA0) << int(b);
        EXPECT_NE(b, 0x98);
    }
    EXPECT_EQ(ScramblePasswordBytes("A"), "\xC1");
}

TEST(ScramblePassword, Hex) {
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF, 0x10};
    EXPECT_EQ(BytesToHex(bytes, 5), "000FA5FF10");
    EXPECT_EQ(BytesToHex(bytes, 0), "");
    EXPECT_EQ(BytesToHex(bytes, -3), "");
    EXPECT_EQ(BytesToHex(std::string_view("\x7f", 1)), "7F");

    struct Case {
        const char *hex;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"000FA5FF10", {0x00, 0x0F, 0xA5, 0xFF, 0x10}},
        {"a5fF", {0xA5, 0xFF}},
        {"ABC", {0xAB, 0xC0}},
        {"7", {0x70}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HexToBytes(c.hex), c.bytes) << c.hex;

    // The caller sizes the buffer to half the text's length: an odd last digit must not be
    // written past it.
    uint8_t buf[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(HexToBytes("12345", buf, 2), 2);
    EXPECT_EQ(buf[0], 0x12);
    EXPECT_EQ(buf[1], 0x34);
    EXPECT_EQ(buf[2], 0xEE) << "nothing past the buffer";
    EXPECT_EQ(HexToBytes("12345", buf, 3), 3);
    EXPECT_EQ(buf[2], 0x50);
    EXPECT_EQ(buf[3], 0xEE);
    EXPECT_EQ(HexToBytes("1234", nullptr, 8), 0);
}
