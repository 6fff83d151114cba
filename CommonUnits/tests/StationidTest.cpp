#include "Stationid.h"

#include "TempProject.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempProject;

// This computer's first address (not loopback), as dotted text; empty when it has none.
std::string myAddress() {
    TArrayOfLongint ips;
    if (GetCurentIPs(ips) != 0 || ips.empty())
        return {};
    return IPToStr(ips.front());
}

std::string substitute(std::string text, const std::string &me) {
    for (size_t p; (p = text.find("$ME")) != std::string::npos;)
        text.replace(p, 3, me);
    return text;
}

} // namespace

TEST(Stationid, AddressParsing) {
    EXPECT_EQ(GetIPAddr("127.0.0.1"), 0x0100007F);
    EXPECT_EQ(GetIPAddr("192.168.0.1"), 0x0100A8C0);
    EXPECT_EQ(GetIPAddr("localhost"), 0x0100007F);
    EXPECT_EQ(GetIPAddr(""), 0);
    EXPECT_EQ(GetIPAddr("no-such-host.invalid"), -1);
    EXPECT_EQ(GetIPAddrStr("no-such-host.invalid"), "");
    EXPECT_EQ(GetIPAddrStr(""), "");
    EXPECT_EQ(GetIPAddrStr("localhost"), "127.0.0.1");
    EXPECT_EQ(IPToStr(0x0100A8C0), "192.168.0.1");

    TArrayOfLongint ips;
    ASSERT_EQ(GetCurentIPs(ips), 0);
    EXPECT_FALSE(ArrayContainsIP(ips, 0x0100007F));
    EXPECT_FALSE(ArrayContainsIP(ips, 0));
}

TEST(Stationid, LocalStationIdentification) {
    const std::string me = myAddress();
    if (me.empty())
        GTEST_SKIP() << "this computer has no address besides loopback";
    struct Case {
        const char *name;
        const char *main;
        const char *stations;
        int32_t expected;
    } cases[] = {
        {"fixed number, addresses not looked at", "LocalStationID=5\r\nQuanStations=0", "", 5},
        {"fixed zero", "LocalStationID=0\r\nMyIP_address=10.1.1.1", "", 0},
        {"no key reads as 0", "MyIP_address=$ME", "", 0},
        {"auto: own [Main] address", "LocalStationID=-1\r\nMyIP_address=$ME\r\nQuanStations=1",
         "[Station_1]\r\nID=7\r\nUDP_addr=$ME\r\n", 0},
        {"auto: own [Main] second address", "LocalStationID=-1\r\nMyIP_address=10.255.0.9\r\nMyIP_address2=$ME", "", 0},
        {"auto: [Main] skipped with IgnoreLocalSettings=1",
         "LocalStationID=-1\r\nIgnoreLocalSettings=1\r\nMyIP_address=$ME\r\nQuanStations=1",
         "[Station_1]\r\nID=7\r\nUDP_addr=$ME\r\n", 7},
        {"auto: IgnoreLocalSettings=2 does not skip [Main]",
         "LocalStationID=-1\r\nIgnoreLocalSettings=2\r\nMyIP_address=$ME\r\nQuanStations=1",
         "[Station_1]\r\nID=7\r\nUDP_addr=$ME\r\n", 0},
        {"auto: no own address", "LocalStationID=-1\r\nMyIP_address=10.255.0.9\r\nQuanStations=1",
         "[Station_1]\r\nID=7\r\nUDP_addr=10.255.0.10\r\n", -1},
        {"auto: QuanStations=0 ignores the sections", "LocalStationID=-1\r\nQuanStations=0",
         "[Station_1]\r\nID=7\r\nUDP_addr=$ME\r\n", -1},
        {"auto: second address, ID missing gives the section number",
         "LocalStationID=-1\r\nIgnoreLocalSettings=1\r\nQuanStations=2",
         "[Station_1]\r\nID=3\r\nUDP_addr=10.255.0.10\r\n[Station_2]\r\nUDP_addr=10.255.0.11\r\nUDP_addr2=$ME\r\n", 2},
        {"auto: loopback never identifies", "LocalStationID=-1\r\nMyIP_address=127.0.0.1\r\nQuanStations=1",
         "[Station_1]\r\nID=4\r\nUDP_addr=127.0.0.1\r\n", -1},
        {"auto: the first matching section wins", "LocalStationID=-1\r\nIgnoreLocalSettings=1\r\nQuanStations=2",
         "[Station_1]\r\nID=9\r\nUDP_addr=$ME\r\n[Station_2]\r\nID=4\r\nUDP_addr=$ME\r\n", 9},
    };
    for (const Case &c : cases) {
        TempProject p;
        p.writeStations(substitute(c.main, me), substitute(c.stations, me));
        EXPECT_EQ(GetLocalStationID(p.projectFile()), c.expected) << c.name;
    }
    TempProject missing;
    EXPECT_EQ(GetLocalStationID(missing.projectFile()), 0) << "no Stations.ini";
}

TEST(Stationid, LocalStationAddress) {
    const std::string me = myAddress();
    if (me.empty())
        GTEST_SKIP() << "this computer has no address besides loopback";
    const int32_t meIp = GetIPAddr(me);
    TempProject p;
    // Station 5 is listed twice: the first section's addresses are not ours, the second's are.
    p.writeStations(substitute("MyIP_address=10.255.0.9\r\nMyIP_address2=$ME\r\nQuanStations=3", me),
                    substitute("[Station_1]\r\nID=5\r\nUDP_addr=10.255.0.10\r\nClntIPAdr1=10.255.0.11\r\n"
                               "[Station_2]\r\nID=5\r\nUDP_addr=10.255.0.12\r\nUDP_addr2=$ME\r\nClntIPAdr1=$ME\r\n"
                               "[Station_3]\r\nUDP_addr=$ME\r\n",
                               me));
    EXPECT_EQ(GetLocalStationIP(p.projectFile(), 0, false), meIp);
    EXPECT_EQ(GetLocalStationIP(p.projectFile(), 0, true), meIp);
    EXPECT_EQ(GetLocalStationIP(p.projectFile(), 5, false), meIp);
    EXPECT_EQ(GetLocalStationIP(p.projectFile(), 5, true), meIp);
    EXPECT_EQ(GetLocalStationIP(p.projectFile(), 3, false), meIp) << "ID defaults to the section number";
    EXPECT_EQ(GetLocalStationIP(p.projectFile(), 3, true), 0);
    EXPECT_EQ(GetLocalStationIP(p.projectFile(), 8, false), 0);
}

TEST(Stationid, StationAddresses) {
    TempProject p;
    p.writeStations("MyIP_address=10.0.0.1\r\nMyIP_address2=10.0.0.2\r\nQuanStations=4",
                    "[Station_1]\r\nID=5\r\nUDP_addr=10.0.5.1\r\nUDP_addr2=10.0.5.2\r\n"
                    "ClntIPAdr1=10.0.5.3\r\nClntIPAdr2=10.0.5.4\r\n"
                    "[Station_2]\r\nID=5\r\nUDP_addr=10.9.9.9\r\n"
                    "[Station_3]\r\nID=6\r\nUDP_addr=no-such-host.invalid\r\nClntIPAdr2=10.0.6.4\r\n"
                    "[Station_4]\r\nUDP_addr=10.0.7.1\r\n");
    const std::string folder = p.folder();
    struct Case {
        int32_t station;
        bool client, first;
        const char *expected; // dotted text; "" for 0, "-1" for unresolvable
    } cases[] = {
        {0, false, true, "10.0.0.1"}, {0, false, false, "10.0.0.2"}, {0, true, true, "10.0.0.1"},
        {5, false, true, "10.0.5.1"}, {5, false, false, "10.0.5.2"}, {5, true, true, "10.0.5.3"},
        {5, true, false, "10.0.5.4"}, {6, false, true, "-1"},        {6, true, true, ""},
        {9, false, true, ""},         {4, false, true, ""}, // a section without ID is not station 4
    };
    for (const Case &c : cases) {
        int32_t a = GetStationIP(folder, c.station, c.client, c.first);
        std::string got = a == 0 ? "" : a == -1 ? "-1" : IPToStr(a);
        EXPECT_EQ(got, c.expected) << c.station << " client " << c.client << " first " << c.first;
    }
    EXPECT_EQ(GetStationIP(folder, 5, false), GetIPAddr("10.0.5.1"));

    EXPECT_EQ(GetStationIpForClient(folder, 0, false), GetIPAddr("10.0.0.1"));
    EXPECT_EQ(GetStationIpForClient(folder, 0, true), GetIPAddr("10.0.0.2"));
    EXPECT_EQ(GetStationIpForClient(folder, 5, false), GetIPAddr("10.0.5.3"));
    EXPECT_EQ(GetStationIpForClient(folder, 5, true), GetIPAddr("10.0.5.4"));
    EXPECT_EQ(GetStationIpForClient(folder, 6, false), 0) << "empty ClntIPAdr1";
    EXPECT_EQ(GetStationIpForClient(folder, 6, true), GetIPAddr("10.0.6.4"));
    EXPECT_EQ(GetStationIpForClient(folder, 77, false), 0);

    TempProject empty;
    EXPECT_EQ(GetStationIP(empty.folder(), 0, false, true), 0) << "no Stations.ini";
    EXPECT_EQ(GetStationIP(empty.folder(), 1, false, true), 0);
}

TEST(Stationid, StationsListFromCp1251File) {
    struct Case {
        const char *main;
        const char *stations;
        TStationList expected;
    } cases[] = {
        {"MyName=Диспетчерская\r\nQuanStations=3",
         "[Station_1]\r\nID=12\r\nName=Котельная №1\r\n[Station_3]\r\nID=3\r\n[Station_4]\r\nID=4\r\nName=Лишняя\r\n",
         {{"Диспетчерская", 0}, {"Котельная №1", 12}, {"<Без имени>", 3}}},
        {"QuanStations=1", "[station_1]\r\nName=Без номера\r\n", {{"Мой компьютер", 0}, {"Без номера", 0}}},
        {"IgnoreLocalSettings=2\r\nMyName=Нет\r\nQuanStations=1",
         "[Station_1]\r\nID=2\r\nName=Вторая\r\n",
         {{"Вторая", 2}}},
    };
    for (const Case &c : cases) {
        TempProject p;
        p.writeStations(c.main, c.stations); // written as windows-1251
        TStationList list{{"old entry", 99}};
        FillStationsList(p.projectFile(), list);
        ASSERT_EQ(list.size(), c.expected.size()) << c.main;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].Name, c.expected[i].Name);
            EXPECT_EQ(list[i].ID, c.expected[i].ID);
        }
    }
    TempProject none;
    TStationList list;
    FillStationsList(none.projectFile(), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, "Мой компьютер");
}
