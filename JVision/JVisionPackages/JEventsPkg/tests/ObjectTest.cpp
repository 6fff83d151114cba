// The event list mimic object: its registration and round trip through the package file, the
// older EvsGroups element, scale, show and hide with the timer, the modes, and the interfaces.
#include "Eventslist.h"
#include "JEventsTestKit.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace jevtest;
using testing_support::utc;

// Works on the built package file, loaded as a module, instead of calling the class directly as
// the tests below do.
TEST(EventListObject, RegistrationAndRoundTripThroughThePackage) {
    Kit kit;
    testing_support::PackageUnderTest pkg(JEVENTSPKG_FILE);
    ASSERT_TRUE(pkg.loaded()) << pkg.error();
    ASSERT_TRUE(pkg.registered());
    const auto *cls = pkg.find(QStringLiteral("TEventsList"));
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->id, TGUID::parse("{1B7BD571-A7D0-4B9B-BDD0-49091FE6668A}"));
    EXPECT_EQ(cls->name, QStringLiteral("Список событий"));
    EXPECT_EQ(cls->comments, QStringLiteral("Список событий"));
    EXPECT_EQ(cls->palettePage, QStringLiteral("События и алармы"));
    EXPECT_TRUE(cls->hasIcon);
    ASSERT_TRUE(pkg.registerWithHost(&kit.host));
    // The callback fills the control through its XML interface before the first save. The pair
    // holds the text of both saves, so equality shows that loading loses nothing the first save
    // wrote.
    const auto trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        auto *x = JVMOI::Supports<IMOXMLSaveRestore>(c);
        ASSERT_TRUE(x);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string("<ControlXML RefreshT=\"7\" CntEvs=\"50\" ShowMsec=\"True\" SortDir=\"0\">"
                                    "<TypeQuery>1</TypeQuery><Groups><Group><Name>ALARMS</Name></Group></Groups>"
                                    "<EvtTypes><EvtType>3</EvtType></EvtTypes></ControlXML>"));
        x->SetXMLControlData(doc.document_element());
    });
    pkg.deinit();
    EXPECT_EQ(trip.first, trip.second);
    EXPECT_NE(trip.first.find("<Name>ALARMS</Name>"), std::string::npos) << trip.first;
    // The 7 came from the callback's XML, which shows that the comparison above was not between
    // two default objects.
    EXPECT_NE(trip.first.find("RefreshT=\"7\""), std::string::npos);
    EXPECT_NE(trip.first.find("ColGrpNameVis=\"False\""), std::string::npos) << "a new object hides 1 to 3";
    // A host without the picker is refused at run time.
    testing_support::FakeHost bare;
    bare.refuse(IJVParamPicker5::IID);
    // The symbol comes back untyped, so it is cast to the registration signature before the call.
    auto reg = reinterpret_cast<TRegisterAllMnemoClassesProc>(pkg.module().symbol("REGISTERALLMNEMOCLASSES"));
    ASSERT_TRUE(reg);
    EXPECT_FALSE(reg(nullptr, &bare));
}

TEST(EventListObject, OlderGroupsScaleShowAndModes) {
    Kit kit;
    // model() also binds the host and project into the package state, so it runs before the first
    // TEventsList is built. Holding the pointer keeps one model alive for the whole test.
    auto model = kit.model();
    TEventsList o(nullptr);
    EXPECT_FALSE(o.ColumnVisible(1));
    EXPECT_FALSE(o.ColumnVisible(3));
    EXPECT_TRUE(o.ColumnVisible(4));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<ControlXML RefreshT=\"9\"><EvsGroups><G>12</G></EvsGroups></ControlXML>"));
    o.SetXMLControlData(doc.document_element());
    // The older form stores group ids, not names: 12 is the SERVER group of database А, so the
    // lookup gives that group.
    ASSERT_EQ(o.Groups.size(), 1u);
    EXPECT_EQ(o.Groups[0]->Name, "SERVER");
    // RefreshT is in seconds and the timer in milliseconds: 9 becomes 9000.
    EXPECT_EQ(o.Timer->interval(), 9000);
    pugi::xml_document bad;
    ASSERT_TRUE(bad.load_string("<ControlXML><EvsGroups><G>x</G><G>12</G></EvsGroups></ControlXML>"));
    TEventsList p(nullptr);
    p.SetXMLControlData(bad.document_element());
    // The "x" comes first, so reading stops before the valid 12 is reached.
    EXPECT_TRUE(p.Groups.empty()) << "a non-numeric text ends the element";

    // Scale 2: widths, header, font, line height and scroll bars double.
    o.ScaleChanged(2.0);
    // 600 is a base width of 300 times the scale of 2; the header's 32 is likewise 16 times 2.
    EXPECT_EQ(o.ElTrEvs->columnWidth(6), 600);
    EXPECT_EQ(o.ElTrEvs->header()->height(), 32);
    EXPECT_EQ(o.ElTrEvs->verticalScrollBar()->width(), 32);
    // 16 * 96 / 72 = 21.33, kept as the whole number 21.
    EXPECT_EQ(o.ElTrEvs->font().pixelSize(), 21) << "16 points at 96 pixels per inch";

    // Work mode keeps the restored interval; showing the mimic refreshes after 100 ms.
    o.SetWorkMode();
    EXPECT_TRUE(o.Timer->isActive());
    EXPECT_EQ(o.Timer->interval(), 9000);
    o.MnemoShow(false);
    EXPECT_FALSE(o.Timer->isActive());
    o.MnemoShow(true);
    EXPECT_TRUE(o.Timer->isActive());
    // Showing replaces the 9000 ms interval by a short one, so the list need not wait a full
    // period for its first refresh.
    EXPECT_EQ(o.Timer->interval(), 100);
    o.SetAdjustMode();
    EXPECT_FALSE(o.Timer->isActive());
    EXPECT_FALSE(o.ElTrEvs->isEnabled());
    // The same call started the timer in work mode above, so here only the mode can hold it back.
    o.MnemoShow(true);
    EXPECT_FALSE(o.Timer->isActive()) << "set-up mode keeps the timer off";
    o.AlphaBlendChanged(true, 128);
    EXPECT_TRUE(o.AlphaBlend);
    EXPECT_EQ(o.AlphaBlendValue, 128);

    // The five interfaces and no other.
    EXPECT_TRUE(JVMOI::Supports<IMOAdjust>(&o));
    EXPECT_TRUE(JVMOI::Supports<IMOMnemoShowHide>(&o));
    EXPECT_TRUE(JVMOI::Supports<IMOXMLSaveRestore>(&o));
    EXPECT_TRUE(JVMOI::Supports<IMOResize>(&o));
    EXPECT_TRUE(JVMOI::Supports<IMOFormTransparency>(&o));
    void *p2 = nullptr;
    // These are asked for by identifier through QueryInterface, which has to answer with the
    // no-interface code.
    for (const TGUID &iid : {IMOPassp::IID, IMOProperties::IID, IMOSaveRestore::IID, IMOPrint::IID})
        EXPECT_EQ(JVMOI::QueryInterface(&o, iid, &p2), JVMOI::E_NOINTERFACE);
}

TEST(EventListObject, OnAMimicScreenshot) {
    Kit kit;
    const double day = utc(2026, 12, 20);
    for (int i = 0; i < 5; ++i) {
        // Times run from 08:00 to 12:00 UTC. Even i gives three alarms in group 1, odd i two
        // messages in group 2, five rows in all.
        auto e = event(i % 2 ? 2 : 1, "10.0.0.1", day + (8 + i) * kHour, i % 2 ? "Смена оператора" : "Аварийный сигнал", 3);
        e.user = "Петров";
        kit.a->addEvent(e);
    }
    const auto clock = jevpkg::NowUTC();
    // The clock is fixed at 14:00 UTC, two hours after the last event, so the result does not
    // depend on the day the test runs. NowUTC() hands out a shared function, hence the saved copy
    // that is put back at the end.
    jevpkg::NowUTC() = [day] { return day + 14 * kHour; };
    auto model = kit.model();
    QWidget mimic;
    mimic.resize(640, 300);
    mimic.setStyleSheet(QStringLiteral("background: #c8d0d8"));
    // The parent widget owns the object. mimic is declared after model and kit, so it is destroyed
    // before them.
    auto *o = new TEventsList(&mimic);
    o->setGeometry(20, 40, 560, 200);
    o->Groups = {kit.group(model, "ALARMS"), kit.group(model, "MESSAGES")};
    o->SetWorkMode();
    o->MnemoShow(true);
    mimic.show();
    // Runs the event loop well past the 100 ms delay set by MnemoShow(true), so the timer fires by
    // itself.
    QTest::qWait(300);
    EXPECT_EQ(o->Rows()->rowCount(), 5) << "refreshed by its timer";
    EXPECT_FALSE(testing_support::grabToPng(&mimic, "jeventspkg-mimic-object").empty());
    jevpkg::NowUTC() = clock;
}
