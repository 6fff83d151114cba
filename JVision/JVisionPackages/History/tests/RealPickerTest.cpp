// Series made from passports that the real parameter picker describes, on a project with two
// stations and their passport catalogues.
#include "FakeHostPicker.h"
#include "HistoryFixture.h"
#include "Tools/ParamPicker/tests/PickerFixture.h"

#include <gtest/gtest.h>

using namespace histtest;

namespace {

struct RealPicker : HostFixture {
    void SetUp() override {
        HostFixture::SetUp();
        picker_test::writeFixtureProject(project);
        picker = std::make_unique<testing_support::FakeHostPicker>(host, project.projectFile());
        ASSERT_TRUE(picker->ok()) << picker->error();
    }
    void TearDown() override {
        HostFixture::TearDown();
        picker.reset();
    }
    static TPassp head(uint8_t station, uint8_t type, uint16_t group, uint16_t number) {
        TPassp p{};
        p.Head = {station, type, group, number};
        p.ValueType = 1;
        return p;
    }
    testing_support::TempProject project;
    std::unique_ptr<testing_support::FakeHostPicker> picker;
};

} // namespace

TEST_F(RealPicker, NewPassportsTakeTheCataloguesCipherAndName) {
    auto t = makeTrend();
    t->FWorkMode = false;
    t->SetTrendViewMode(0);
    t->SetAdjustMode();
    // The local station's water temperature, the other station's flow and a type no catalogue has.
    const TPassp ps[3] = {head(0, 1, 1, 10), head(3, 1, 4, 2), head(0, 2, 1, 10)};
    ASSERT_TRUE(t->New_Passport(ps, 3, false));
    ASSERT_EQ(t->PanelsCount(), 1);
    EXPECT_EQ(t->FPanels[0].PanelName, QStringLiteral("Группа"));
    ASSERT_EQ(t->SeriesCount(0), 3);
    const struct {
        const char *name, *fullName;
    } want[3] = {{"T_W", "Температура воды"}, {"Q", "Расход"}, {"", ""}};
    for (int i = 0; i < 3; ++i) {
        const SeriesPoints &s = t->FPanels[0].Series[static_cast<size_t>(i)];
        EXPECT_EQ(s.Name, QString::fromUtf8(want[i].name)) << i;
        EXPECT_EQ(s.FullName, QString::fromUtf8(want[i].fullName)) << i;
        EXPECT_TRUE(s.BindToPassport) << i;
    }
}
