#include "TagCatalogue.h"

#include "Platform/Cp1251.h"
#include "TempProject.h"

#include <gtest/gtest.h>

namespace {

TEST(TagCatalogue, ReadsAHandWrittenWindows1251File) {
    testing_support::TempProject project;
    project.writeText("AcqServer/TagCalc.xml",
                      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TagCalc>\r\n"
                      " <PasspType Id=\"3\" Name=\"Расчёт\">\r\n  <Group Id=\"2\" Name=\"Цех\">\r\n"
                      "   <Passport Id=\"10\" Cipher=\"T\" Name=\"Температура\" Kind=\"1\" Unit=\"°C\" Low1=\"-5\" "
                      "High1=\"40\" Low2=\"-10,5\" High2=\"50\" Low3=\"-20\" High3=\"60\" Value=\"21\" Signal=\"Sine\" "
                      "Period=\"30\" Min=\"15\" Max=\"25\" Update=\"500\"/>\r\n"
                      "   <Passport Id=\"11\" Name=\"Авария\" Kind=\"2\" Writable=\"False\" Signal=\"toggle\"/>\r\n"
                      "   <Passport Id=\"12\" Name=\"Плохо\" Kind=\"7\"/>\r\n"
                      "   <Passport Id=\"13\" Name=\"Плохо\" Kind=\"2\" Signal=\"ramp\"/>\r\n"
                      "   <Passport Id=\"14\" Name=\"Плохо\" Low1=\"abc\"/>\r\n"
                      "  </Group>\r\n </PasspType>\r\n</TagCalc>\r\n");
    TagCatalogue c;
    ASSERT_TRUE(c.load(TagCatalogue::fileName(project.folder() + "AcqServer/"))) << c.error;
    ASSERT_EQ(c.passports.size(), 2u);
    EXPECT_EQ(c.warnings.size(), 3u);
    const TagPassport &t = c.passports[0];
    EXPECT_EQ(t.type, 3);
    EXPECT_EQ(t.typeName, "Расчёт");
    EXPECT_EQ(t.group, 2);
    EXPECT_EQ(t.groupName, "Цех");
    EXPECT_EQ(t.number, 10);
    EXPECT_EQ(t.name, "Температура");
    EXPECT_EQ(t.unit, "°C");
    EXPECT_EQ(t.warning.low, -5);
    EXPECT_EQ(t.alarm.low, -10.5);
    EXPECT_EQ(t.scale.high, 60);
    EXPECT_EQ(t.signal, TagSignal::Sine);
    EXPECT_EQ(t.updateMs, 500);
    EXPECT_FALSE(c.passports[1].writable);
    EXPECT_FALSE(c.passports[1].warning.low.has_value());

    // Status by the borders.
    EXPECT_EQ(TagCatalogue::statusOf(t, 20), 0);
    EXPECT_EQ(TagCatalogue::statusOf(t, 45), 2);
    EXPECT_EQ(TagCatalogue::statusOf(t, 55), 4);
    EXPECT_EQ(TagCatalogue::statusOf(t, -7), 1);
    EXPECT_EQ(TagCatalogue::statusOf(t, -11), 3);

    // Written and read back unchanged.
    const std::string file = project.folder() + "copy.xml";
    ASSERT_TRUE(c.save(file));
    TagCatalogue back;
    ASSERT_TRUE(back.load(file)) << back.error;
    ASSERT_EQ(back.passports.size(), 2u);
    EXPECT_EQ(back.passports[0].name, t.name);
    EXPECT_EQ(back.passports[0].alarm.low, -10.5);
    EXPECT_EQ(back.passports[0].signal, TagSignal::Sine);
    EXPECT_EQ(back.passports[1].signal, TagSignal::Toggle);
    EXPECT_TRUE(back.warnings.empty());

    TagCatalogue missing;
    EXPECT_FALSE(missing.load(project.folder() + "none.xml"));
    EXPECT_FALSE(missing.loadFromText("<Other/>"));
}

} // namespace
