/*
 * Writes station lists into temporary projects, loads them with TStationsFile, saves them again
 * and compares the resulting text, decoded from windows-1251, line by line. The same folders are
 * then read by GetStationIP and ReadClientStations, so the tests also fix how the saved keys look
 * to those readers. Load and Save take the project folder, and a second Save in one folder depends
 * on what the first left there. The last test needs no file: it matches the list against the
 * network addresses of the computer it runs on.
 */
#include "ZolvarStations.h"
#include "Stationid.h"

#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/SafeFile.h"
#include "TempProject.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempProject;

// A file that cannot be read gives an empty string, so a hasLine check on it fails, while a check
// that a key is absent would pass.
std::string fileText(const std::string &path) {
    auto bytes = platform::readFile(path);
    return bytes ? platform::fromCp1251(*bytes) : std::string();
}

bool hasLine(const std::string &text, const std::string &line) {
    return ("\r\n" + text).find("\r\n" + line + "\r\n") != std::string::npos;
}

} // namespace

TEST(ZolvarStations, DefaultsOfAnEmptyList) {
    TempProject p;
    // Only the name and a zero count are given, so the other values checked below are the defaults
    // for absent keys.
    p.writeStations("FileDescription=SCADA list stations\r\nMyName=Сервер\r\nQuanStations=0");
    TStationsFile f;
    ASSERT_TRUE(f.Load(p.folder()));
    EXPECT_EQ(f.Stations.Count(), 0u);
    EXPECT_EQ(f.Local.Name, "Сервер");
    EXPECT_EQ(f.Local.UDPPort, 25923);
    EXPECT_EQ(f.Local.TimeOut, 500);
    EXPECT_EQ(f.Local.Address, "127.0.0.1");
    EXPECT_TRUE(f.Local.FreeRead);
    EXPECT_FALSE(f.Local.FreeWrite);
    EXPECT_EQ(f.LocalStationID, 0);
    EXPECT_FALSE(f.AutoDetect);

    TempProject none;
    TStationsFile g;
    // Changed before loading to show that Load resets the model: without the reset the old name
    // would survive, because there is no file to overwrite it. Load still returns true in that
    // case.
    g.Local.Name = "changed";
    ASSERT_TRUE(g.Load(none.folder()));
    EXPECT_EQ(g.Local.Name, "Станция") << "a missing file leaves the defaults";
}

TEST(ZolvarStations, ReadsHandWrittenFile) {
    TempProject p;
    // The switches are spelled differently on purpose: no and allow here, 0 and 1 in Station_1.
    // The ports mix hexadecimal and decimal, and the count of 4 includes a section that does not
    // exist.
    p.writeStations("IgnoreLocalSettings=0\r\nMyName=Диспетчерская\r\nMyIP_address=10.0.0.1\r\n"
                    "MyIP_address2=10.0.0.2\r\nMyIP_proxy=10.0.0.3\r\nMyUDP_port=0x6544\r\nMyAdditionID=4\r\n"
                    "FreeRead=no\r\nFreeWrite=allow\r\nTimeOut=700\r\nDBEvents={AB}\r\nLocalStationID=-1\r\n"
                    "QuanStations=4\r\nDebugReg=0\r\n"
                    "[Reserv]\r\nUseReserving=1\r\nPriority=0\r\nPC_0=10.0.0.2\r\nLogicAddress=3\r\nPC_1=10.0.0.8",
                    "[Station_1]\r\nOS=1\r\nID=20\r\nName=Котельная\r\nComments=Здание 2\r\nAllowWrite=no\r\n"
                    "TimeOut=900\r\nUDP_port=25923\r\nUseReserv=1\r\nUDP_addr=10.0.20.1\r\nUDP_addr2=10.0.20.2\r\n"
                    "FreeRead=0\r\nFreeWrite=1\r\nSubDir=0F8FAD5B-D9CB-469F-A165-70867728950E\r\n"
                    "[Station_2]\r\nID=3\r\nName=Насосная\r\n"
                    "[Station_4]\r\nID=9\r\nName=Склад\r\nUDP_port=0x6543\r\n");
    TStationsFile f;
    ASSERT_TRUE(f.Load(p.folder()));
    EXPECT_EQ(f.Local.Name, "Диспетчерская");
    EXPECT_EQ(f.Local.Address2, "10.0.0.2");
    EXPECT_TRUE(f.Local.IsMain);
    EXPECT_EQ(f.Local.ProxyLocalID, 4);
    // 0x6544 is 25924, one more than the default 25923 (0x6543), so a port that was ignored would
    // be noticed.
    EXPECT_EQ(f.Local.UDPPort, 0x6544);
    EXPECT_FALSE(f.Local.FreeRead);
    EXPECT_TRUE(f.Local.FreeWrite);
    EXPECT_EQ(f.Local.TimeOut, 700);
    // Comes from LocalStationID=-1, which stands for automatic identification and not for a
    // station number.
    EXPECT_TRUE(f.AutoDetect);
    // Station_4 is still read after the gap, so the count bounds the section numbers and a missing
    // section does not end the reading. The assertion stops the test before the indexing below
    // could run past the list.
    ASSERT_EQ(f.Stations.Count(), 3u) << "the missing Station_3 is skipped";
    // Kept in ascending ID order.
    EXPECT_EQ(f.Stations[0].ID, 3);
    EXPECT_EQ(f.Stations[1].ID, 9);
    EXPECT_EQ(f.Stations[2].ID, 20);
    // The index follows the ID, not the section number: ID 20 comes from Station_1 but is last of
    // 3, 9, 20.
    const TZolvarStation &s = f.Stations[2];
    EXPECT_EQ(s.Name, "Котельная");
    EXPECT_EQ(s.Comments, "Здание 2");
    EXPECT_FALSE(s.AllowWrite);
    EXPECT_EQ(s.TimeOut, 900);
    EXPECT_EQ(s.UDPPort, 25923) << "decimal reads the same";
    EXPECT_EQ(f.Stations[1].UDPPort, 25923);
    EXPECT_TRUE(s.UseReserv);
    EXPECT_FALSE(s.FreeRead);
    EXPECT_TRUE(s.FreeWrite);
    // Station_2 gives only an ID and a name, so this entry shows the defaults of a station.
    const TZolvarStation &d = f.Stations[0];
    EXPECT_TRUE(d.AllowWrite);
    EXPECT_EQ(d.TimeOut, 500);
    EXPECT_TRUE(d.FreeRead);
    EXPECT_FALSE(d.FreeWrite);

    // A save keeps the [Reserv] keys the model does not edit.
    f.Save(p.folder());
    // The test never puts these two values into the model, so Save has to take them over from the
    // file already on disk.
    const std::string text = fileText(TStationsFile::FilePath(p.folder()));
    EXPECT_TRUE(hasLine(text, "LogicAddress=3"));
    EXPECT_TRUE(hasLine(text, "PC_1=10.0.0.8"));
}

TEST(ZolvarStations, WritesTheConfiguratorsForm) {
    TempProject p;
    TStationsFile f;
    f.Local.Name = "Главная";
    f.LocalStationID = 0;
    TZolvarStation a;
    a.ID = 7;
    a.Name = "Седьмая";
    a.Address1 = "192.168.0.7";
    a.ClientAddress1 = "192.168.0.7";
    // The copy shares the addresses of the first station. It gets the lower ID but is added
    // second, so the order in the file shows whether the list sorts by ID.
    TZolvarStation b = a;
    b.ID = 2;
    b.Name = "Вторая";
    // 4000 is 15 * 256 + 160, written as 0xFA0: hexadecimal without padding.
    b.UDPPort = 4000;
    b.SubDir = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    f.Stations.Add(a);
    f.Stations.Add(b);
    f.Save(p.folder());

    auto bytes = platform::readFile(TStationsFile::FilePath(p.folder()));
    ASSERT_TRUE(bytes);
    // Searches the raw bytes, since Cyrillic text saved as UTF-8 would have different bytes and
    // not be found.
    EXPECT_NE(bytes->find(platform::toCp1251("MyName=Главная")), std::string::npos) << "windows-1251 on disk";
    const std::string text = platform::fromCp1251(*bytes);
    for (const char *line : {"FileDescription=SCADA list stations",
                             "FileVersion=1",
                             "IgnoreLocalSettings=0",
                             "MyUDP_port=0x6543",
                             "FreeRead=allow",
                             "FreeWrite=no",
                             "TimeOut=500",
                             "QuanStations=2",
                             "DebugReg=0",
                             "UseReserving=0",
                             "Priority=1",
                             "[Station_1]",
                             "ID=2",
                             "UDP_port=0xFA0",
                             "SubDir=0F8FAD5B-D9CB-469F-A165-70867728950E",
                             "[Station_2]",
                             "ID=7",
                             "UDP_port=0x6543",
                             "OS=1",
                             "OS_str=WIN",
                             "AllowWrite=allow"})
        EXPECT_TRUE(hasLine(text, line)) << line << "\n" << text;
    // An absent key reads back as 0, which the reload below confirms, so leaving it out loses
    // nothing.
    EXPECT_EQ(text.find("LocalStationID"), std::string::npos) << "0 is not written";
    EXPECT_EQ(text.find("DBEvents"), std::string::npos);
    EXPECT_EQ(text.find("MyAdditionID"), std::string::npos);
    // Sections are numbered anew on saving: ID 2 becomes Station_1 and ID 7 becomes Station_2.
    EXPECT_LT(text.find("Name=Вторая"), text.find("Name=Седьмая"));

    TStationsFile r;
    r.Load(p.folder());
    EXPECT_EQ(r.LocalStationID, 0);
    ASSERT_EQ(r.Stations.Count(), 2u);
    EXPECT_EQ(r.Stations[0].UDPPort, 4000);
    EXPECT_EQ(r.Stations[1].Address1, "192.168.0.7");

    // The previous file becomes Stations.bak; automatic identification is written as -1.
    r.AutoDetect = true;
    r.Local.Name = "Новое имя";
    r.Save(p.folder());
    // The backup holds the content from before this save, hence still the first name.
    EXPECT_TRUE(hasLine(fileText(TStationsFile::BackupPath(p.folder())), "MyName=Главная"));
    const std::string second = fileText(TStationsFile::FilePath(p.folder()));
    EXPECT_TRUE(hasLine(second, "MyName=Новое имя"));
    EXPECT_TRUE(hasLine(second, "LocalStationID=-1"));

    // Without local settings: no local keys and no [Reserv].
    r.IgnoreLocalSettings = true;
    // Has to be switched off for the ID to show: with it on, the save above wrote -1 in place of
    // the number.
    r.AutoDetect = false;
    r.LocalStationID = 7;
    r.Save(p.folder());
    const std::string third = fileText(TStationsFile::FilePath(p.folder()));
    EXPECT_TRUE(hasLine(third, "IgnoreLocalSettings=1"));
    EXPECT_TRUE(hasLine(third, "LocalStationID=7"));
    EXPECT_EQ(third.find("MyName"), std::string::npos);
    // The keeping of existing [Reserv] keys must not bring the section back once local settings
    // are ignored.
    EXPECT_EQ(third.find("[Reserv]"), std::string::npos);
}

// In debug mode the real addresses move to keys with a leading underscore and the plain keys get
// 127.0.0.1. An empty address stays empty under both names instead of turning into loopback.
TEST(ZolvarStations, DebugModeKeys) {
    TempProject p;
    TStationsFile f;
    f.DebugReg = true;
    f.Local.Address = "10.0.0.1";
    TZolvarStation s;
    s.ID = 1;
    s.Name = "Первая";
    s.Address1 = "10.0.1.1";
    s.ClientAddress1 = "10.0.1.3";
    f.Stations.Add(s);
    f.Save(p.folder());
    const std::string text = fileText(TStationsFile::FilePath(p.folder()));
    for (const char *line :
         {"_MyIP_address=10.0.0.1", "MyIP_address=127.0.0.1", "_MyIP_address2=", "MyIP_address2=", "_UDP_addr=10.0.1.1",
          "UDP_addr=127.0.0.1", "_UDP_addr2=", "UDP_addr2=", "_ClntIPAdr1=10.0.1.3", "ClntIPAdr1=127.0.0.1",
          "ClntIPAdr2=", "DebugReg=1"})
        EXPECT_TRUE(hasLine(text, line)) << line << "\n" << text;

    TStationsFile r;
    r.Load(p.folder());
    EXPECT_TRUE(r.DebugReg);
    EXPECT_EQ(r.Local.Address, "10.0.0.1") << "the configurator reads the real addresses";
    ASSERT_EQ(r.Stations.Count(), 1u);
    EXPECT_EQ(r.Stations[0].Address1, "10.0.1.1");
    EXPECT_EQ(r.Stations[0].ClientAddress2, "");
    // Every other reader connects to 127.0.0.1.
    EXPECT_EQ(GetStationIP(p.folder(), 1, false, true), 0x0100007F);
    // Differs from the call above only in the last argument. The station's second addresses are
    // empty, and 0 means no address.
    EXPECT_EQ(GetStationIP(p.folder(), 1, false, false), 0);
    // No station in the list has ID 0; the answer matches the loopback address saved for the local
    // computer.
    EXPECT_EQ(GetStationIP(p.folder(), 0, false, true), 0x0100007F);
}

TEST(ZolvarStations, ClientLibraryReading) {
    TempProject p;
    // Stations 2, 3 and 4 are to be dropped: one has no ID, one has OS=2 and one has no OS key.
    // Station 5 has client addresses that take precedence over UDP_addr; its UDP_addr2 is not used
    // to fill the missing second one. In stations 6 and 7 the word none, in either case, means an
    // empty value.
    p.writeStations(
        "QuanStations=7",
        "[Station_1]\r\nOS=1\r\nID=1\r\nName=Первая\r\nUDP_addr=10.0.1.1\r\nUDP_addr2=10.0.1.2\r\n"
        "UDP_port=0x6543\r\n"
        "[Station_2]\r\nOS=1\r\nName=Без номера\r\nUDP_addr=10.0.2.1\r\n"
        "[Station_3]\r\nOS=2\r\nID=3\r\nUDP_addr=10.0.3.1\r\n"
        "[Station_4]\r\nID=4\r\nUDP_addr=10.0.4.1\r\n"
        "[Station_5]\r\nOS=1\r\nID=5\r\nUDP_addr=10.0.5.1\r\nUDP_addr2=10.0.5.2\r\nClntIPAdr1=172.16.0.5\r\n"
        "UDP_proxy=10.0.0.99\r\nTimeOut=1500\r\nUDP_port=26000\r\n"
        "[Station_6]\r\nOS=1\r\nID=6\r\nUDP_addr=10.0.6.1\r\nUDP_addr2=none\r\nUDP_proxy=NONE\r\n"
        "[Station_7]\r\nOS=1\r\nID=7\r\nUDP_addr=none\r\nClntIPAdr1=\r\nClntIPAdr2=172.16.0.7\r\n");
    std::vector<TClientStation> list = ReadClientStations(p.folder());
    struct Expect {
        int id;
        const char *a1, *a2, *proxy;
        int port, timeout;
    } expected[] = {
        {1, "10.0.1.1", "10.0.1.2", "", 25923, 500},
        {5, "172.16.0.5", "", "10.0.0.99", 26000, 1500},
        {6, "10.0.6.1", "", "", 25923, 500},
        {7, "", "172.16.0.7", "", 25923, 500},
    };
    // Must stop the test on a mismatch, because the loop indexes expected by the size of the list.
    ASSERT_EQ(list.size(), std::size(expected)) << "sections without OS=1 or without ID are not used";
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].ID, expected[i].id);
        EXPECT_EQ(list[i].Address1, expected[i].a1) << expected[i].id;
        EXPECT_EQ(list[i].Address2, expected[i].a2) << expected[i].id;
        EXPECT_EQ(list[i].Proxy, expected[i].proxy) << expected[i].id;
        EXPECT_EQ(list[i].UDPPort, expected[i].port) << expected[i].id;
        EXPECT_EQ(list[i].TimeOut, expected[i].timeout) << expected[i].id;
    }
    EXPECT_EQ(list[0].Name, "Первая");
}

TEST(ZolvarStations, FindLocalStationId) {
    TArrayOfLongint ips;
    // Without an address of its own the computer cannot match a station, so the test is skipped,
    // not failed.
    if (GetCurentIPs(ips) != 0 || ips.empty())
        GTEST_SKIP() << "this computer has no address besides loopback";
    const std::string me = IPToStr(ips.front());
    TStationsFile f;
    TZolvarStation s;
    s.ID = 9;
    s.Address1 = "10.255.0.1";
    // Both stations carry this computer's address, this one as its second, so the result depends
    // on which is looked at first.
    s.Address2 = me;
    f.Stations.Add(s);
    s.ID = 4;
    s.Address1 = me;
    s.Address2.clear();
    f.Stations.Add(s);
    EXPECT_EQ(f.FindLocalStationId(), 4) << "ascending ID order";
    // A match with the local settings wins over the stations and gives 0, the local computer
    // itself. With those settings ignored the search falls through to station 4 again.
    f.Local.Address = me;
    EXPECT_EQ(f.FindLocalStationId(), 0);
    f.IgnoreLocalSettings = true;
    EXPECT_EQ(f.FindLocalStationId(), 4);
    f.Stations.Clear();
    // -1 means that nothing matched, which differs from 0 for the local computer.
    EXPECT_EQ(f.FindLocalStationId(), -1);
    EXPECT_EQ(PortToIniText(25923), "0x6543");
}
