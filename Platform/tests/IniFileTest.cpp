/*
 * Exercises IniFile in memory and on disk. Most tests build the object from a UTF-8 literal
 * converted to windows-1251, the encoding the class takes as bytes, and read values back through
 * the typed getters. The writing tests compare the complete output, so a change to an untouched
 * line, a blank line or the order shows up. The last ones guard against the numeric locale and
 * against values that contain line breaks.
 */
#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/SafeFile.h"
#include "Locale.h"
#include "TempProject.h"

#include <QProcess>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

using platform::IniFile;

namespace {
IniFile fromText(std::string_view utf8) {
    IniFile ini;
    ini.loadFromBytes(platform::toCp1251(utf8));
    return ini;
}
} // namespace

struct ReadCase {
    const char *name;
    const char *text;
    const char *section;
    const char *key;
    const char *expected; // nullptr: missing
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, Value) {
    const ReadCase &c = GetParam();
    IniFile ini = fromText(c.text);
    auto v = ini.value(c.section, c.key);
    // A key that is present but empty gives an empty string, while a missing one gives no value;
    // the two must stay distinct.
    if (c.expected) {
        ASSERT_TRUE(v.has_value()) << c.name;
        EXPECT_EQ(*v, c.expected) << c.name;
    } else {
        EXPECT_FALSE(v.has_value()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"plain", "[Main]\r\nKey=Value\r\n", "Main", "Key", "Value"},
        ReadCase{"cyrillic", "[Станция]\r\nИмя=Подстанция №1\r\n", "станция", "имя", "Подстанция №1"},
        ReadCase{"case of names", "[MAIN]\nMyUDP_port=1\n", "main", "myudp_PORT", "1"},
        ReadCase{"duplicate key: first wins", "[S]\nK=1\nK=2\n", "S", "K", "1"},
        ReadCase{"comment lines", "[S]\n;K=1\n#K=2\nK=3\n", "S", "K", "3"},
        ReadCase{"spaces trimmed", "[S]\n  K  =  v w  \n", "S", "K", "v w"},
        ReadCase{"quotes removed", "[S]\nK=\"a b\"\n", "S", "K", "a b"},
        ReadCase{"empty value", "[S]\nK=\n", "S", "K", ""},
        ReadCase{"missing section", "[S]\nK=1\n", "T", "K", nullptr},
        ReadCase{"key in other section", "[S]\nK=1\n[T]\nL=2\n", "T", "K", nullptr},
        ReadCase{"key before any section", "K=1\n[S]\n", "S", "K", nullptr},
        ReadCase{"value with equals", "[S]\nK=a=b\n", "S", "K", "a=b"}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "value with
        // equals" becomes "value_with_equals". Two case names that differ only in punctuation
        // would collide.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(IniFile, Integers) {
    IniFile ini = fromText("[S]\nDec=25923\nHex=0x6543\nHexUp=0X6543\nDollar=$10\nNeg=-5\nBad=12a\nEmpty=\n");
    // 0x6543 is 6*4096 + 5*256 + 4*16 + 3 = 25923, the same number as the decimal line.
    EXPECT_EQ(ini.readInteger("S", "Dec", 0), 25923);
    EXPECT_EQ(ini.readInteger("S", "Hex", 0), 25923);
    EXPECT_EQ(ini.readInteger("S", "HexUp", 0), 25923);
    EXPECT_EQ(ini.readInteger("S", "Dollar", 0), 16);
    EXPECT_EQ(ini.readInteger("S", "Neg", 0), -5);
    // A number with trailing text is refused as a whole: "12a" gives the default 77, not 12.
    EXPECT_EQ(ini.readInteger("S", "Bad", 77), 77);
    EXPECT_EQ(ini.readInteger("S", "Empty", 77), 77);
    EXPECT_EQ(ini.readInteger("S", "Missing", 500), 500);
    EXPECT_TRUE(fromText("[S]\nB=1\n").readBool("S", "B", false));
    EXPECT_FALSE(fromText("[S]\nB=0\n").readBool("S", "B", true));
    EXPECT_TRUE(fromText("[S]\nB=True\n").readBool("S", "B", false));
    EXPECT_TRUE(fromText("[S]\nB=yes\n").readBool("S", "B", true));
}

TEST(IniFile, OrderAndSections) {
    IniFile ini = fromText("[B]\nz=1\na=2\nZ=3\n[A]\n[b]\nq=4\n");
    // Section names compare without letter case, so [b] is not listed again after [B]; the empty
    // section A still is.
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"B", "A"}));
    // The first spelling and place of a key count, so Z=3 adds nothing to z. The key q of the
    // repeated [b] is not listed either.
    EXPECT_EQ(ini.keys("b"), (std::vector<std::string>{"z", "a"}));
}

TEST(IniFile, WriteKeepsUntouchedLines) {
    const std::string original = "; header comment\r\n[Main]\r\nA=1\r\n  B = two \r\n\r\n[Station_1]\r\nID=1\r\n";
    IniFile ini;
    ini.loadFromBytes(original);
    ini.writeString("main", "a", "10");     // existing key, other letter case
    ini.writeString("Main", "C", "new");    // new key after the last key of the section
    ini.writeInteger("Station_2", "ID", 2); // new section at the end
    // The new key C goes before the blank line that closes its section, and the new section gets a
    // blank line of its own in front. The odd spacing of "  B = two " survives because that line
    // was not written to.
    EXPECT_EQ(ini.toBytes(),
              "; header comment\r\n[Main]\r\nA=10\r\n  B = two \r\nC=new\r\n\r\n[Station_1]\r\nID=1\r\n\r\n"
              "[Station_2]\r\nID=2\r\n");
    ini.deleteKey("MAIN", "b");
    ini.eraseSection("station_1");
    // Erasing Station_1 takes one of the blank lines around it along, so a single one is left
    // between Main and Station_2.
    EXPECT_EQ(ini.toBytes(), "; header comment\r\n[Main]\r\nA=10\r\nC=new\r\n\r\n[Station_2]\r\nID=2\r\n");
}

TEST(IniFile, FileRoundTripInCp1251) {
    testing_support::TempFolder dir;
    std::string path = dir.file("Stations.ini");
    {
        IniFile ini(path);
        // The file does not exist yet: load() reports false, but the object can still be filled,
        // and save() creates the file.
        EXPECT_FALSE(ini.load());
        ini.writeString("Station_1", "Name", "Диспетчерская");
        ASSERT_TRUE(ini.save());
    }
    std::string bytes = *platform::readFile(path);
    EXPECT_NE(bytes.find("Name=\xC4\xE8\xF1\xEF"), std::string::npos); // "Дисп" in windows-1251
    IniFile again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.readString("Station_1", "Name"), "Диспетчерская");
}

// Reals read the same whatever the program's numeric locale (Qt programs take it from LANG).
TEST(IniFile, RealsIgnoreTheNumericLocale) {
    testing_support::ScopedLocale ru("ru_RU.UTF-8");
    ASSERT_TRUE(ru.active()) << ru.error();
    // Makes sure the locale really uses a comma; otherwise the test would pass without proving
    // anything. A locale-bound strtod would stop at the point here and read "1.5" as 1.
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    IniFile ini = fromText("[S]\nDot=1.5\nComma=2,25\nSign=+3.5\nNeg=-0.5\nBad=1.5x\nEmpty=\n");
    double dot = ini.readFloat("S", "Dot", 0), comma = ini.readFloat("S", "Comma", 0);
    double sign = ini.readFloat("S", "Sign", 0), neg = ini.readFloat("S", "Neg", 0);
    double bad = ini.readFloat("S", "Bad", 7), empty = ini.readFloat("S", "Empty", 7);
    EXPECT_DOUBLE_EQ(dot, 1.5);
    EXPECT_DOUBLE_EQ(comma, 2.25);
    EXPECT_DOUBLE_EQ(sign, 3.5);
    EXPECT_DOUBLE_EQ(neg, -0.5);
    EXPECT_DOUBLE_EQ(bad, 7);
    EXPECT_DOUBLE_EQ(empty, 7);
}

TEST(IniFile, LineBreaksInAValueCannotMakeKeys) {
    IniFile ini;
    ini.writeString("S", "Name", "a\r\n[Other]\nKey=1");
    // CR and LF each become one space, so the pair after "a" leaves two.
    EXPECT_EQ(ini.readString("S", "Name"), "a  [Other] Key=1");
    IniFile again;
    // Parsing the output again shows that the text stayed one value and opened no section.
    again.loadFromBytes(ini.toBytes());
    EXPECT_FALSE(again.hasSection("Other"));
    EXPECT_EQ(again.keys("S"), (std::vector<std::string>{"Name"}));
}
