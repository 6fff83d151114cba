// A server answers reads and writes of another station's passports through its proxy group.
#include "AcqSrvClnt.h"
#include "FreePort.h"
#include "Platform/Cp1251.h"
#include "ServerProcess.h"
#include "TempProject.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <thread>

namespace {

std::string ask(uint16_t port, int station, const QStringList &args, const char *timeoutSeconds = "2") {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("REQUEST_STATION", QString::number(station));
    env.insert("REQUEST_TIMEOUT", timeoutSeconds);
    p.setProcessEnvironment(env);
    QStringList all = {QString::fromStdString(testing_support::sourceDir() +
                                              "/AcqSrvLibs/AcqSrvAPI/tests/request_client.py"),
                       "127.0.0.1", QString::number(port), "127.0.0.1"};
    p.start("python3", all + args);
    p.waitForFinished(10000);
    return p.readAllStandardOutput().trimmed().toStdString();
}

const char *kCatalogue = R"(<?xml version="1.0" encoding="windows-1251"?>
<TagCalc><PasspType Id="1" Name="T"><Group Id="0" Name="G">
<Passport Id="7" Cipher="P7" Name="Удалённый" Kind="1" Value="77"/>
<Passport Id="8" Cipher="P8" Name="Только чтение" Kind="1" Writable="0" Value="8"/>
</Group></PasspType></TagCalc>
)";

} // namespace

TEST(Proxy, ReadsAndWritesOfAnotherStationGoThroughItsServer) {
    const uint16_t portA = testing_support::freeUdpPortPair();
    const uint16_t portB = testing_support::freeUdpPortPair();
    ASSERT_NE(portA, portB);

    // Station 5: its own server, which knows it is station 5.
    testing_support::TempProject b;
    b.writeStations("IgnoreLocalSettings=1\r\nLocalStationID=5\r\nQuanStations=1\r\n",
                    "[Station_1]\r\nOS=1\r\nID=5\r\nName=Пятая\r\nUDP_addr=127.0.0.1\r\nUDP_port=" +
                        std::to_string(portB) + "\r\n");
    b.writeText("AcqServer/Station_5/TagCalc.xml", kCatalogue);
    b.writeText("AcqServer/TagCalc.xml", kCatalogue);
    // This server, which reaches station 5 through the station list.
    testing_support::TempProject a;
    a.writeStations("MyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(portA) +
                        "\r\nLocalStationID=0\r\nQuanStations=1\r\n",
                    "[Station_1]\r\nOS=1\r\nID=5\r\nName=Пятая\r\nUDP_addr=127.0.0.1\r\nUDP_port=" +
                        std::to_string(portB) + "\r\nTimeOut=300\r\n");
    testing_support::ServerProcess serverB(b.projectFile());
    ASSERT_TRUE(serverB.waitStarted()) << serverB.output();
    testing_support::ServerProcess serverA(a.projectFile());
    ASSERT_TRUE(serverA.waitStarted()) << serverA.output();

    // The first read answers at once with "not yet read"; the proxy group's cycle fills it.
    std::string first = ask(portA, 5, {"read", "7"});
    EXPECT_TRUE(first == "cmd=a000 id=4242 status=0 count=1 7:254:0" ||
                first == "cmd=a000 id=4242 status=0 count=1 7:0:77")
        << first << serverA.output();
    std::string polled;
    for (int i = 0; i < 40 && polled != "cmd=a000 id=4242 status=0 count=1 7:0:77"; ++i)
        polled = ask(portA, 5, {"read", "7"});
    EXPECT_EQ(polled, "cmd=a000 id=4242 status=0 count=1 7:0:77");
    EXPECT_EQ(ask(portA, 5, {"write", "7", "12.5"}), "cmd=b000 id=4242 status=0 count=1 7:0:12.5");
    // The proxy group polls on; the next read shows the written value.
    std::string answer;
    for (int i = 0; i < 40 && answer != "cmd=a000 id=4242 status=0 count=1 7:0:12.5"; ++i) {
        answer = ask(portA, 5, {"read", "7"});
    }
    EXPECT_EQ(answer, "cmd=a000 id=4242 status=0 count=1 7:0:12.5");
    // The other station refuses a control: its module's state comes back, and this server gives
    // its text at once (asked of station 5 while the write waited).
    EXPECT_EQ(ask(portA, 5, {"write", "8", "1"}), "cmd=b000 id=4242 status=5 count=1 8:106:1");
    EXPECT_EQ(ask(portA, 5, {"text", "106"}), "cmd=a100 id=4242 status=0 count=1 1:106:0 text=Ошибка при записи параметра");
    // A station nobody lists: the server says so (status 107 on the passport).
    EXPECT_EQ(ask(portA, 9, {"read", "7"}), "cmd=a000 id=4242 status=0 count=1 7:107:0");
}

// Passports of a station that does not answer never hold up the local ones: a request that asks
// for 100 of them besides local passports is answered within one time-out of the client.
TEST(Proxy, UnseenRemotePassportsDoNotDelayLocalOnes) {
    const uint16_t port = testing_support::freeUdpPortPair();
    const uint16_t silent = testing_support::freeUdpPortPair(); // nobody listens there
    testing_support::TempProject a;
    a.writeStations("MyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(port) +
                        "\r\nLocalStationID=0\r\nQuanStations=1\r\n",
                    "[Station_1]\r\nOS=1\r\nID=6\r\nName=Молчит\r\nUDP_addr=127.0.0.1\r\nUDP_port=" +
                        std::to_string(silent) + "\r\nTimeOut=500\r\n");
    a.writeText("AcqServer/TagCalc.xml", kCatalogue);
    testing_support::ServerProcess server(a.projectFile());
    ASSERT_TRUE(server.waitStarted()) << server.output();

    QStringList items = {"read", "0:7"};
    std::string expected = "cmd=a000 id=4242 status=0 count=102 7:0:77";
    for (int n = 1; n <= 100; ++n) {
        items << QString("6:%1").arg(n);
        expected += " 6:" + std::to_string(n) + ":254:0";
    }
    items << "0:7";
    expected += " 7:0:77";
    EXPECT_EQ(ask(port, 0, items, "0.5"), expected) << server.output();
    // Asked again while the group waits for the silent station: still at once.
    EXPECT_EQ(ask(port, 0, items, "0.5"), expected);
}

// A station reachable only through a proxy server: the client library sends its requests to the
// proxy (UDP_proxy, on the proxy station's port), the proxy server reaches the station directly
// though the shared list names it as that station's proxy, and the station's own server takes
// the number the proxy knows it by (MyAdditionID) as its own.
TEST(Proxy, StationReachableOnlyThroughAProxyServerIsReached) {
    const uint16_t portP = testing_support::freeUdpPortPair();
    const uint16_t portB = testing_support::freeUdpPortPair();
    ASSERT_NE(portP, portB);
    // B: the local server of its own list, known to the proxy as station 9.
    testing_support::TempProject b;
    b.writeStations("MyIP_address=127.0.0.3\r\nMyUDP_port=" + std::to_string(portB) +
                        "\r\nMyIP_proxy=127.0.0.2\r\nMyAdditionID=9\r\nFreeRead=no\r\nFreeWrite=no\r\n"
                        "QuanStations=0\r\n",
                    "");
    b.writeText("AcqServer/TagCalc.xml", kCatalogue);
    // P: the proxy, listed station 2 of a list that gives it as station 9's proxy.
    const std::string stations = "[Station_1]\r\nOS=1\r\nID=2\r\nName=Прокси\r\nUDP_addr=127.0.0.2\r\nUDP_port=" +
                                 std::to_string(portP) +
                                 "\r\nTimeOut=300\r\n"
                                 "[Station_2]\r\nOS=1\r\nID=9\r\nName=Девятая\r\nUDP_addr=%ADDR%\r\nUDP_port=" +
                                 std::to_string(portB) + "\r\nUDP_proxy=127.0.0.2\r\nTimeOut=300\r\n";
    auto list = [&](const std::string &address) {
        std::string s = stations;
        s.replace(s.find("%ADDR%"), 6, address);
        return s;
    };
    testing_support::TempProject p;
    p.writeStations("IgnoreLocalSettings=1\r\nLocalStationID=2\r\nQuanStations=2\r\n", list("127.0.0.3"));
    // The client: station 9's own address is not reachable from here (nobody at 127.0.0.4).
    testing_support::TempProject c;
    c.writeStations("IgnoreLocalSettings=1\r\nQuanStations=2\r\n", list("127.0.0.4"));

    testing_support::ServerProcess serverB(b.projectFile());
    ASSERT_TRUE(serverB.waitStarted()) << serverB.output();
    testing_support::ServerProcess serverP(p.projectFile());
    ASSERT_TRUE(serverP.waitStarted()) << serverP.output();

    const std::string file = c.projectFile();
    TAcqSrvClntInit init{0, file.c_str(), "AcqSrvClnt.so"};
    ASSERT_EQ(INITIALIZE(0, &init), 0);
    TPasspState r{};
    r.Head = {9, 1, 0, 7};
    const int g = CREATEGROUP2(0, 50, nullptr, nullptr, nullptr);
    ASSERT_GE(g, 0);
    ADDPASSPORT(0, g, &r);
    RESUMEGROUP(0, g);
    auto copy = [&] {
        TPasspState s;
        COPYPASSPORTSTATE(0, &r, &s);
        return s;
    };
    TPasspState s = copy();
    for (int i = 0; i < 100 && !(s.State == 0 && s.Quality == 192); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s = copy();
    }
    EXPECT_EQ(s.State, 0) << serverP.output() << serverB.output();
    EXPECT_EQ(s.Head.StationID, 9);
    EXPECT_FLOAT_EQ(analogValue(s), 77.0f);

    // A control through the proxy, and a refused one with its reason.
    TPasspState w{};
    w.Head = {9, 1, 0, 7};
    setAnalogValue(w, 5.5f);
    EXPECT_EQ(WRITEPASSPORT2(0, &w, 2, nullptr), nullptr);
    bool seen = false;
    for (int i = 0; i < 60 && !seen; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = analogValue(copy()) == 5.5f;
    }
    EXPECT_TRUE(seen);
    TPasspState locked{};
    locked.Head = {9, 1, 0, 8};
    setAnalogValue(locked, 1.0f);
    const char *t = WRITEPASSPORT2(0, &locked, 2, nullptr);
    EXPECT_EQ(t ? platform::fromCp1251(t) : std::string("(null)"), "Ошибка при записи параметра");
    DEINITIALIZE(0);
}
