// The registry of physical units, its storage, and the palette.
#include "DlgPalette.h"
#include "PhysUnits.h"
#include "RegIni.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> captions() {
    std::vector<std::string> out;
    for (const PPhysUnits &u : AllPhysUnits)
        out.push_back(u->Capt());
    return out;
}

class Units : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearPhysUnits();
        CreateDefaultPhysUnits();
        // Each test keeps its settings store apart.
        qputenv("XDG_CONFIG_HOME", QDir(dir.path()).absolutePath().toUtf8());
    }
    void TearDown() override {
        ClearPhysUnits();
        SetDefaultPalette();
    }
    QTemporaryDir dir;
};

TEST_F(Units, DefaultsAndConversions) {
    EXPECT_EQ(captions(), (std::vector<std::string>{"кВАч", "кВтч", "кВАрч", "кВт/кВАр", "кВт", "кВАр", "кВА", "В",
                                                    "А", "Гц", " ", "%%%", "% введенной энергии"}));
    const PPhysUnits kwh = GetPhysUnits("кВтч"), kvarh = GetPhysUnits("кВАрч"), hz = GetPhysUnits("Гц");
    EXPECT_EQ(kwh->GetPhys(), "электроэнергия");
    EXPECT_EQ(kwh->TransKoef(kvarh.get()), 1);
    EXPECT_EQ(kwh->TransKoef(hz.get()), 0);
    EXPECT_EQ(kwh->TransKoef(nullptr), 0);
    const PPhysUnits mwh = TPhysUnits::Create("кВтч", "МВтч", 1000);
    ASSERT_TRUE(mwh);
    EXPECT_EQ(mwh->TransKoef(kwh.get()), 1000);
    EXPECT_DOUBLE_EQ(kwh->TransKoef(mwh.get()), 0.001);
    EXPECT_DOUBLE_EQ(kvarh->TransKoef(mwh.get()), 0.001); // across branches of one family
    EXPECT_EQ(mwh->GetKoef(), 1000);
    EXPECT_EQ(mwh->GetLastBaseUnits(), GetPhysUnits("кВАч"));
    EXPECT_TRUE(kwh->IsBaseFor(mwh.get()));
    EXPECT_FALSE(mwh->IsBaseFor(kwh.get()));
    EXPECT_EQ(mwh->CommonUnits(kvarh), GetPhysUnits("кВАч"));
    EXPECT_EQ(mwh->CommonUnits(hz), nullptr);
    EXPECT_EQ(mwh->FindBaseUnits({nullptr, hz, kwh, GetPhysUnits("кВАч")}), kwh);
    std::vector<std::string> family;
    for (const PPhysUnits &u : mwh->GetFamilyUnits())
        family.push_back(u->Capt());
    EXPECT_EQ(family, (std::vector<std::string>{"кВАрч", "кВАч", "кВтч", "МВтч"}));

    // Duplicates are silently refused; so is a rename to a taken caption.
    EXPECT_EQ(TPhysUnits::Create("кВтч", "МВтч", 5), nullptr);
    EXPECT_EQ(TPhysUnits::Create("нет такой", "x", 5), nullptr);
    EXPECT_EQ(TPhysUnits::CreateBase("ток", "мА"), nullptr);
    EXPECT_NE(TPhysUnits::Create("квтч", "ГВтч", 1e6), nullptr); // base found without letter case
    mwh->SetCapt("кВтч");
    EXPECT_EQ(mwh->Capt(), "МВтч");
    mwh->SetCapt("MWh");
    EXPECT_EQ(GetPhysUnits("MWh"), mwh);
    mwh->SetPhys("что-то");
    EXPECT_EQ(mwh->GetPhys(), "электроэнергия");
}

TEST_F(Units, RemovingKeepsFamiliesConsistent) {
    const PPhysUnits mwh = TPhysUnits::Create("кВтч", "МВтч", 1000);
    const PPhysUnits gwh = TPhysUnits::Create("МВтч", "ГВтч", 1000);
    // A dependent unit with dependents: they join its base with multiplied factors.
    mwh->Remove();
    EXPECT_FALSE(mwh->Registered());
    EXPECT_EQ(gwh->BaseUnits(), GetPhysUnits("кВтч"));
    EXPECT_EQ(gwh->Koef(), 1e6);
    EXPECT_EQ(gwh->TransKoef(GetPhysUnits("кВтч").get()), 1e6);
    // A base unit takes its whole family with it.
    const PPhysUnits kvah = GetPhysUnits("кВАч");
    const PPhysUnits heldByChart = GetPhysUnits("кВтч");
    kvah->Remove();
    EXPECT_EQ(GetPhysUnits("кВтч"), nullptr);
    EXPECT_EQ(GetPhysUnits("кВАрч"), nullptr);
    EXPECT_EQ(GetPhysUnits("ГВтч"), nullptr);
    EXPECT_EQ(GetPhysUnits("кВАч"), nullptr);
    // A unit a chart still holds stays usable.
    EXPECT_EQ(heldByChart->Capt(), "кВтч");
    EXPECT_FALSE(heldByChart->Registered());
    EXPECT_EQ(heldByChart->TransKoef(heldByChart.get()), 1);
    // RemovePhysUnits ignores dependent units.
    RemovePhysUnits(GetPhysUnits("кВт"));
    EXPECT_NE(GetPhysUnits("кВт"), nullptr);
    RemovePhysUnits(GetPhysUnits("кВт/кВАр"));
    EXPECT_EQ(GetPhysUnits("кВА"), nullptr);
}

TEST_F(Units, StoredUnitsJoinTheDefaults) {
    TPhysUnits::Create("кВтч", "МВтч", 1000);
    TPhysUnits::Create("МВтч", "ГВтч", 1000.5);
    TPhysUnits::CreateBase("давление", "Па");
    TPhysUnits::Create("Па", "кПа/см", 1000);
    {
        TRegIniFile reg("Software\\VERAN\\LoadAnalyzer");
        reg.WriteString("MeasuringUnits.PhysUnits.Старое", "x", "1"); // erased by the save
        PhysUnitsSaveRegIni(reg, "MeasuringUnits");
        EXPECT_FALSE(reg.ValueExists("MeasuringUnits.PhysUnits.Старое", "x"));
        EXPECT_EQ(reg.ReadString("MeasuringUnits.PhysUnits.МВтч", "ГВтч"), "1000.5");
        EXPECT_EQ(reg.ReadString("MeasuringUnits.PhysUnits", " "), "коэффициент мощности");
    }
    ClearPhysUnits();
    CreateDefaultPhysUnits();
    {
        // A comma factor and a dependent of a dependent whose section comes first.
        TRegIniFile reg("Software\\VERAN\\LoadAnalyzer");
        reg.WriteString("MeasuringUnits.PhysUnits.ГВтч", "ТВтч", "1000,25");
        reg.WriteString("MeasuringUnits.PhysUnits.Нет", "y", "2"); // base never defined: ignored
        PhysUnitsLoadRegIni(reg, "MeasuringUnits");
    }
    ASSERT_NE(GetPhysUnits("ТВтч"), nullptr);
    EXPECT_EQ(GetPhysUnits("ТВтч")->Koef(), 1000.25);
    EXPECT_EQ(GetPhysUnits("ГВтч")->BaseUnits(), GetPhysUnits("МВтч"));
    EXPECT_EQ(GetPhysUnits("ГВтч")->Koef(), 1000.5);
    EXPECT_EQ(GetPhysUnits("кПа/см")->GetPhys(), "давление");
    EXPECT_EQ(GetPhysUnits("y"), nullptr);
    // Nothing twice.
    std::vector<std::string> c = captions();
    std::sort(c.begin(), c.end());
    EXPECT_EQ(std::adjacent_find(c.begin(), c.end()), c.end());

    // Without the main section nothing loads.
    ClearPhysUnits();
    TRegIniFile other("Software\\VERAN\\Other");
    other.WriteString("X.PhysUnits.кВтч", "z", "1");
    PhysUnitsLoadRegIni(other, "X");
    EXPECT_TRUE(AllPhysUnits.empty());
}

TEST_F(Units, PaletteStorage) {
    ASSERT_EQ(Palette.size(), 20u);
    EXPECT_EQ(Palette[0], 0x0000FFu);
    EXPECT_EQ(Palette[19], 0u);
    TRegIniFile reg("Software\\VERAN\\LoadAnalyzer");
    EXPECT_FALSE(PaletteLoadIni(reg)); // nothing stored: unchanged
    EXPECT_EQ(Palette.size(), 20u);
    Palette = {1, 2, 3, 4, 5};
    PaletteSaveIni(reg);
    SetDefaultPalette();
    ASSERT_TRUE(PaletteLoadIni(reg));
    EXPECT_EQ(Palette, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    reg.EraseSection("Palette");
    reg.WriteString("Palette", "0", "255");
    reg.WriteString("Palette", "2", "65280"); // key 1 missing: black
    ASSERT_TRUE(PaletteLoadIni(reg));
    EXPECT_EQ(Palette, (std::vector<uint32_t>{255, 0}));
}

} // namespace
