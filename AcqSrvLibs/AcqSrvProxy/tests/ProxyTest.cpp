// A server answers reads and writes of another station's passports through its proxy group.
#include "FreePort.h"
#include "ServerProcess.h"
#include "TempProject.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

std::string ask(uint16_t port, int station, const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("REQUEST_STATION", QString::number(station));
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

    EXPECT_EQ(ask(portA, 5, {"read", "7"}), "cmd=a000 id=4242 status=0 count=1 7:0:77") << serverA.output();
    EXPECT_EQ(ask(portA, 5, {"write", "7", "12.5"}), "cmd=b000 id=4242 status=0 count=1 7:0:12.5");
    // The proxy group polls on; the next read shows the written value.
    std::string answer;
    for (int i = 0; i < 40 && answer != "cmd=a000 id=4242 status=0 count=1 7:0:12.5"; ++i) {
        answer = ask(portA, 5, {"read", "7"});
    }
    EXPECT_EQ(answer, "cmd=a000 id=4242 status=0 count=1 7:0:12.5");
    // A station nobody lists: the server says so (status 107 on the passport).
    EXPECT_EQ(ask(portA, 9, {"read", "7"}), "cmd=a000 id=4242 status=0 count=1 7:107:0");
}
