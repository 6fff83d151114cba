/*
 * Checks how a TColor value becomes an RGB number, a QColor and a text, and back. The first test
 * goes through fixed colours, system colours and values that have no RGB at all, then lets a
 * palette replace the system ones. The second covers the text forms, including input that must be
 * refused.
 */
#include "Platform/Color.h"

#include <QPalette>
#include <gtest/gtest.h>

using namespace platform::color;

TEST(Color, ValuesTableAndRgb) {
    struct Case {
        TColor value;
        // TColor holds red in its lowest byte, RGB in its highest: fromRgb(0x12, 0x34, 0x56) is
        // 0x563412 and must come back as 0x123456. An empty optional means the value stands for no
        // colour.
        std::optional<std::uint32_t> rgb;
    } cases[] = {
        {clRed, 0xFF0000u},
        {clBlue, 0x0000FFu},
        {fromRgb(0x12, 0x34, 0x56), 0x123456u},
        {-2147483643, 0xFFFFFFu},                       // window, as stored files write it
        {-2147483640, 0x000000u},                       // window text
        {static_cast<TColor>(0xFF000005u), 0xFFFFFFu},  // the 0xFF form reads alike
        {clBtnFace, 0xD4D0C8u},
        {clBtnShadow, 0x808080u},
        {clInfoBk, 0xFFFFE1u},
        {clNone, std::nullopt},
        {clDefault, std::nullopt},
        {static_cast<TColor>(0x800000FFu), std::nullopt}, // no such system colour
        {0x02FFFFFF, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toRgb(c.value), c.rgb) << c.value;
    EXPECT_EQ(clWindow, -2147483643);
    EXPECT_EQ(clWindowText, -2147483640);
    EXPECT_TRUE(isSystem(clWindow));
    EXPECT_FALSE(isSystem(clWhite));
    EXPECT_EQ(toQColor(clLime), QColor(0, 255, 0));
    EXPECT_FALSE(toQColor(clNone).isValid());
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), fromRgb(1, 2, 3));
    // 'not the system window colour' compares values: white is not clWindow.
    EXPECT_NE(clWhite, clWindow);
    EXPECT_EQ(toRgb(clWhite), toRgb(clWindow));

    QPalette p;
    p.setColor(QPalette::Base, QColor(10, 20, 30));
    // With a palette, the system window colour comes from the Base role; a fixed colour such as
    // clRed ignores the palette.
    EXPECT_EQ(toQColor(clWindow, p), QColor(10, 20, 30));
    EXPECT_EQ(toQColor(clRed, p), QColor(255, 0, 0));
}

TEST(Color, NamesBothWays) {
    struct Case {
        TColor value;
        const char *text;
    } cases[] = {
        {clWhite, "clWhite"}, {clLime, "clLime"}, {clBlack, "clBlack"}, {clWindow, "clWindow"},
        {clBtnFace, "clBtnFace"}, {clNone, "clNone"}, {clDefault, "clDefault"},
        {fromRgb(1, 2, 3), "$00030201"}, {static_cast<TColor>(0x80000019u), "$80000019"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(colorToString(c.value), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(stringToColor(QString::fromLatin1(c.text)), c.value) << c.text;
    }
    EXPECT_EQ(stringToColor("CLRED"), clRed);
    // Decimal 255 is 0x0000FF, the low byte, hence red and not blue.
    EXPECT_EQ(stringToColor("255"), clRed);
    EXPECT_EQ(stringToColor("-2147483643"), clWindow);
    EXPECT_EQ(stringToColor("0x0000FF"), clRed);
    EXPECT_FALSE(stringToColor("clNoSuchColour"));
    EXPECT_FALSE(stringToColor("$12G"));
    EXPECT_FALSE(stringToColor(""));
    // Too large for 32 bits: refused rather than cut down to some other colour.
    EXPECT_FALSE(stringToColor("99999999999"));
}
