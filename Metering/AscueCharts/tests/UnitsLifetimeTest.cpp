// A chart keeps the units it shows after they leave the registry (run under AddressSanitizer).
#include "ChartStream.h"
#include "VProfile.h"

#include <gtest/gtest.h>

namespace {

TEST(UnitsLifetime, RemovedUnitsLiveWhileAChartHoldsThem) {
    ClearPhysUnits();
    CreateDefaultMeasUnits();
    TPhysUnits::Create("кВтч", "МВтч", 1000);
    auto list = std::make_unique<TVProfilList>();
    list->SetUnitsData(GetPhysUnits("кВт"));
    list->SetUnitsGSum(GetPhysUnits("МВтч"));
    list->SetUnitsTablo(GetPhysUnits("кВтч"));

    // The browser removes the whole energy family and the power units.
    GetPhysUnits("кВАч")->Remove();
    GetPhysUnits("кВт/кВАр")->Remove();
    EXPECT_EQ(GetPhysUnits("МВтч"), nullptr);
    EXPECT_EQ(GetPhysUnits("кВт"), nullptr);
    // The archive-unit list of the charts lost them too.
    DBMeasUnits.clear();
    for (const char *c : {"В", "А", "Гц", " "})
        DBMeasUnits.push_back(GetPhysUnits(c));

    // The chart still reads its units: captions, chains and factors.
    EXPECT_EQ(list->UnitsGSum()->Capt(), "МВтч");
    ASSERT_NE(list->UnitsGSum()->BaseUnits(), nullptr); // its chain stays whole
    EXPECT_EQ(list->UnitsGSum()->BaseUnits()->Capt(), "кВтч");
    EXPECT_TRUE(list->UnitsGSum()->BaseUnits()->IsBase()); // "кВтч" lost its removed base
    EXPECT_EQ(list->UnitsGSum()->GetKoef(), 1000);
    EXPECT_EQ(list->UnitsData()->GetPhys(), "");
    TChartWriter w;
    list->SaveToStream(w);
    TChartReader r(w.bytes());
    r.u8();
    r.shortString();
    r.shortString();
    r.u8();
    EXPECT_EQ(r.shortString(), "кВт");
    EXPECT_EQ(r.shortString(), ""); // no archive unit of its family is left
    EXPECT_EQ(r.f64(), 1.0);

    // Removing a dependent unit a chart holds re-attaches its dependents and keeps it readable.
    ClearPhysUnits();
    CreateDefaultMeasUnits();
    PPhysUnits mwh = TPhysUnits::Create("кВтч", "МВтч", 1000);
    PPhysUnits gwh = TPhysUnits::Create("МВтч", "ГВтч", 1000);
    list->SetUnitsGSum(mwh);
    mwh.reset();
    list->UnitsGSum()->Remove();
    EXPECT_EQ(gwh->TransKoef(GetPhysUnits("кВтч").get()), 1e6);
    EXPECT_EQ(list->UnitsGSum()->TransKoef(GetPhysUnits("кВтч").get()), 1000);
    list.reset();
    ClearPhysUnits();
    DBMeasUnits.clear();
    MuRelBal.reset();
}

} // namespace
