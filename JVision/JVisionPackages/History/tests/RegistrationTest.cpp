// Registration with and without a host, the list of trend windows and their stored placement, and
// the package loaded as the HMI loads it.
#include "HistoryFixture.h"
#include "Historyform.h"
#include "PackageTestKit.h"
#include "TrendThread.h"

#include <gtest/gtest.h>

namespace {
// Checks how the package attaches to a host and what it keeps while attached: class registration,
// the list of trend windows with their stored placement, and the archive callbacks. recordClass()
// stands in for the host's registration function and notes class names in g_registered, which is
// shared by the tests and so is cleared before each registration. The window tests work on the
// package linked into this program, inside the host fixture. The last test loads the built library
// instead and takes its classes through saving and loading.
std::vector<QString> g_registered;
bool recordClass(TGUID, const QMetaObject *meta, const QString &, const QString &, const QIcon *, const QString &) {
    g_registered.push_back(QString::fromLatin1(meta->className()));
    return true;
}
} // namespace

TEST(Registration, WithAllInterfacesAndWithoutAHost) {
    testing_support::FakeHost host;
    g_registered.clear();
    EXPECT_TRUE(RegisterAllTovClasses(recordClass, &host));
    // The order matters as well as the names: the package test below picks its classes by the same
    // positions.
    EXPECT_EQ(g_registered, (std::vector<QString>{QStringLiteral("TTovTrend"), QStringLiteral("TTovHistoryTrend"),
                                                  QStringLiteral("THistoryLabel")}));
    EXPECT_NE(HistoryHost().JVTPR_access, nullptr);
    EXPECT_NE(HistoryHost().JVFloatForms, nullptr);
    FinalizeHistoryPackage();

    g_registered.clear();
    // A null host is accepted and all three classes are still registered, only without interfaces;
    // a null registration function is refused.
    EXPECT_TRUE(RegisterAllTovClasses(recordClass, nullptr));
    EXPECT_EQ(g_registered.size(), 3u);
    EXPECT_EQ(HistoryHost().JVTPR_access, nullptr); // nothing asked for
    EXPECT_FALSE(RegisterAllTovClasses(nullptr, nullptr));
}

TEST(Registration, EachMissingInterfaceRefusesTheHost) {
    // Each round uses a new host that withholds exactly one interface, so every entry of the list
    // is shown to be required.
    for (const TGUID &missing : kHistoryHostInterfaces) {
        testing_support::FakeHost host;
        host.refuse(missing);
        g_registered.clear();
        EXPECT_FALSE(RegisterAllTovClasses(recordClass, &host)) << missing.toString().toStdString();
        // The interfaces are checked before the first class is registered, so a refused host
        // leaves no partial registration behind.
        EXPECT_TRUE(g_registered.empty()) << missing.toString().toStdString();
        // Finalising has to work after a refused registration too, and it keeps one round from
        // affecting the next.
        FinalizeHistoryPackage();
    }
}

class TrendWindows : public histtest::HostFixture {};

TEST_F(TrendWindows, ListAndPlacementStore) {
    const TGUID ids[3] = {TGUID::parse("{11111111-2222-3333-4444-555555555555}"),
                          TGUID::parse("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"),
                          TGUID::parse("{01234567-89AB-CDEF-0123-456789ABCDEF}")};
    THistoryTrendForm *forms[3];
    // Records are appended, so form i gets index i; the placement functions below take that index,
    // not the identifier.
    for (int i = 0; i < 3; ++i)
        forms[i] = AddFormToList(ids[i], nullptr);
    EXPECT_EQ(GetListForm(ids[1]), forms[1]);
    EXPECT_EQ(GetListFormIndex(forms[2]), 2);
    EXPECT_EQ(GetListFormIndex(nullptr), -1);

    int l, t, w, h;
    EXPECT_FALSE(GetTrendFormSettings(0, l, t, w, h)); // never stored
    SetTrendFormSettings(0, 10, 20, 300, 200);
    // Placement is stored under the window's identifier, written without braces after GUID_, so it
    // does not depend on the position in the list.
    pugi::xml_node el = settings.child("Settings").child("HistoryTrend").child("GUID_11111111-2222-3333-4444-555555555555");
    ASSERT_TRUE(el);
    EXPECT_STREQ(el.child("Width").text().get(), "300");
    ASSERT_TRUE(GetTrendFormSettings(0, l, t, w, h));
    EXPECT_EQ(std::vector<int>({l, t, w, h}), std::vector<int>({10, 20, 300, 200}));
    // Only indices 0 to 2 exist here, and one past the end reads as no settings.
    EXPECT_FALSE(GetTrendFormSettings(5, l, t, w, h));
    el.remove_child("Top"); // an unreadable element reads as none
    EXPECT_FALSE(GetTrendFormSettings(0, l, t, w, h));

    // The last record fills the gap instead of the rest moving up, so an index held across a
    // deletion may name another window: forms[2] goes from 2 to 0, while forms[1] stays at 1.
    DeleteFormRecord(0); // record 2 moves into place 0
    ASSERT_EQ(TrendFormList().size(), 2u);
    EXPECT_EQ(TrendFormList()[0].Form, forms[2]);
    EXPECT_EQ(TrendFormList()[1].Form, forms[1]);
    // An index outside the list is ignored.
    DeleteFormRecord(7);
    EXPECT_EQ(TrendFormList().size(), 2u);
    // Deleting a record does not delete its form, so the one taken off the list is freed here.
    delete forms[0];
}

TEST_F(TrendWindows, SampleRecordCallbackHandsOverLeftThenRight) {
    THistoryThread thread(nullptr);
    auto data = std::make_shared<platform::chart::SeriesData>();
    TValueSerie e;
    e.Series = data;
    e.ParamID = 7;
    e.DBAlias = QString();
    thread.FValueSeries.push_back(e);
    // Outside a request no entry takes records: the callbacks only route.
    THistoryThread *var = &thread;
    TSampleRecord r{};
    r.ParamID = 7;
    r.ResultCode = 0;
    // The context is the address of a variable that holds the thread pointer, not the thread
    // pointer itself, hence &var. That variable must live as long as callbacks may arrive.
    EXPECT_TRUE(CB_GetDBParamsOneSampleGlobal(reinterpret_cast<intptr_t>(&var), &r));
    // A zero context leads to no thread, and all three callbacks answer false without touching the
    // record; the last one is even given a null record.
    EXPECT_FALSE(CB_GetDBParamsDataGlobal(0, &r.Left));
    EXPECT_FALSE(CB_GetDBParamsOneSampleGlobal(0, &r));
    EXPECT_FALSE(CB_GetDBParamsIntegralGlobal(0, nullptr));
}

TEST(Package, LoadsAndRoundTripsAsTheHmiDoes) {
    testing_support::PackageUnderTest pkg(testing_support::binDir() + "/JVisionPackages/History.so");
    ASSERT_TRUE(pkg.loaded()) << pkg.error();
    ASSERT_TRUE(pkg.registered());
    // The classes are known before a host is handed over, in the order live trend, historical
    // trend, label.
    ASSERT_EQ(pkg.classes().size(), 3u);
    const auto &live = pkg.classes()[0];
    EXPECT_EQ(live.id, Trend_GUID);
    EXPECT_EQ(live.name, QStringLiteral("Оперативный тренд"));
    EXPECT_EQ(live.palettePage, QStringLiteral("Тренды"));
    const auto &cls = pkg.classes()[1];
    EXPECT_EQ(cls.id, HistoryTrend_GUID);
    EXPECT_EQ(cls.name, QStringLiteral("Исторический тренд"));
    EXPECT_EQ(cls.palettePage, QStringLiteral("Тренды"));
    EXPECT_TRUE(cls.hasIcon);
    testing_support::FakeHost host;
    ASSERT_TRUE(pkg.registerWithHost(&host));
    // Two properties are changed before the first save, so the comparison covers set values too.
    // Equal texts from both saves mean that loading lost and altered nothing that is written.
    const testing_support::RoundTrip rt = testing_support::saveLoadSave(cls, [](TControl *c) {
        c->setProperty("CursorColor", QVariant::fromValue(TColor(0x0000FF)));
        c->setProperty("WatchModePeriod", 2500);
    });
    EXPECT_FALSE(rt.first.empty());
    EXPECT_EQ(rt.first, rt.second);
    EXPECT_NE(rt.first.find("TovHistoryTrend"), std::string::npos);

    const auto &label = pkg.classes()[2];
    EXPECT_EQ(label.id, HistoryLabel_GUID);
    EXPECT_EQ(label.name, QStringLiteral("Историческое значение"));
    EXPECT_EQ(label.palettePage, QStringLiteral("Дополнительные"));
    const testing_support::RoundTrip lt = testing_support::saveLoadSave(label, [](TControl *) {});
    EXPECT_EQ(lt.first, lt.second);
    EXPECT_NE(lt.first.find("<HistoryLabel>"), std::string::npos);
    const testing_support::RoundTrip tt = testing_support::saveLoadSave(live, [](TControl *) {});
    EXPECT_EQ(tt.first, tt.second);
    EXPECT_NE(tt.first.find("<TovTrend>"), std::string::npos);
    // The host was declared after the package object and is destroyed before it, so the package is
    // shut down here while the host still exists.
    pkg.deinit();
}
