// The host's picker services as a package sees them, against the real picker: a test package
// walks the tree, lists a group's passports with their image indexes and asks for another group's
// passports between two steps of its walk, which leaves its place and its arrays as they were.
#include "JVisionTestSupport.h"

#include "JVControlUnit.h"

#include "CommonUnits/ParamPickerdll.h"
#include "Platform/ModuleLoader.h"

#include <gtest/gtest.h>

namespace {

const char *kCatalogue = R"(<TagCalc><PasspType Id="1" Name="Расчёт">
  <Group Id="1" Name="Котельная">
    <Passport Id="1" Cipher="R1" Kind="1"/><Passport Id="3" Cipher="D1" Kind="2"/><Passport Id="4" Cipher="S1" Kind="3"/>
  </Group>
  <Group Id="2" Name="Насосная"><Passport Id="7" Cipher="D7" Kind="2"/><Passport Id="8" Cipher="A8" Kind="1"/></Group>
</PasspType></TagCalc>)";

class PickerServices : public ::testing::Test {
  protected:
    void SetUp() override {
        project.writeStations("MyName=Станция\nQuanStations=0\n");
        project.writeText("AcqServer/TagCalc.xml", kCatalogue, true);
        ParamPicker = new TParamPicker(std::string(VERAN_BIN_DIR));
        ASSERT_TRUE(ParamPicker->Loaded()) << ParamPicker->LastError;
        ASSERT_EQ(ParamPicker->SPINITIALIZE(0, 0, project.projectFile().c_str()), 1);
        host = std::make_unique<T_JVControl>(std::string(VERAN_BIN_DIR) + "/testmods/none/AlarmClient.so");
        ASSERT_TRUE(package.load(jvtest::testPackage("TestPicker")));
        auto registerAll = package.function<TRegisterAllMnemoClassesProc>("REGISTERALLMNEMOCLASSES");
        ASSERT_TRUE(registerAll);
        registerAll([](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *,
                       const QString &) { return true; },
                    host.get());
        probe = package.function<const char *(*)(const char *, const char *)>("PICKERPROBE");
        ASSERT_TRUE(probe);
    }
    void TearDown() override {
        if (auto deinit = package.function<TDeinitMOBPLProc>("DEINITMOBPL"))
            deinit();
        host.reset();
        if (ParamPicker && ParamPicker->Loaded())
            ParamPicker->SPDEINITIALIZE(0);
        FreeParamPicker();
    }

    testing_support::TempProject project;
    std::unique_ptr<T_JVControl> host;
    platform::Module package;
    const char *(*probe)(const char *, const char *) = nullptr;
};

} // namespace

TEST_F(PickerServices, APackageListsAGroupWithItsImagesAndKeepsItsPlaceAcrossAGroupQuery) {
    const std::string report = probe("Паспорта\\Станция\\Котельная\\Расчёт", "Паспорта\\Станция\\Насосная\\Расчёт");
    // Image indexes: 0 analog, 1 discrete, 2 text; each has its icon in the host's typed list.
    EXPECT_EQ(report, "root: Паспорта (106)\n"
                      "other group: 7 8\n"
                      "still at: Паспорта\\Станция\\Котельная\\Расчёт\n"
                      "passport 1 kind 1 image 0 icon\n"
                      "passport 3 kind 2 image 1 icon\n"
                      "passport 4 kind 3 image 2 icon\n"
                      "one up: Паспорта\\Станция\\Котельная\n"
                      "its groups: Расчёт (9)\n");
}

TEST_F(PickerServices, TheImageListIsTheIconsTheIndexesReferTo) {
    const QList<QIcon> *icons = host->GetImageList(0, 0);
    ASSERT_NE(icons, nullptr);
    for (int index : {0, 1, 2, 7, 8, 9, 106})
        EXPECT_FALSE(index >= icons->size() || (*icons)[index].isNull()) << index;
    // The same list each time: the picker's own.
    EXPECT_EQ(host->GetImageList(5, 6), icons);
}
