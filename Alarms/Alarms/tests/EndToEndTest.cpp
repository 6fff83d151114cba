// End to end: the acquisition server with TagCalc.so, Alarms.so and the events server on the
// embedded database; a passport's signal crosses its borders, the alarm reaches a TCP client and
// the events database.
#include "EmbeddedDb.h"
#include "TestHost.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <regex>

namespace {

// The "N=" put before the count lets the pattern find the number amid the tool's other output. The
// result is -1 when no such text comes back, for example when the query fails, which keeps that
// case apart from a real count of 0.
int alarmsInDatabase(const std::string &db) {
    const std::string out = testing_support::runIsql(
        db,
        "SET HEADING OFF;\nSELECT 'N=' || COUNT(*) FROM LIST_EVENTS e JOIN GROUPS_LIST g ON g.GROUP_ID = e.GROUP_ID "
        "WHERE UPPER(g.GROUP_NAME) = 'ALARMS' AND e.EVENT_TYPE BETWEEN 1 AND 4;\n");
    std::smatch m;
    return std::regex_search(out, m, std::regex("N=([0-9]+)")) ? std::stoi(m[1]) : -1;
}

TEST(AlarmsEndToEnd, ServerRecordsAndServesTheAlarmsOfACrossingSignal) {
    testing_support::TempProject project;
    testing_support::TempFolder runtime;
    // The ports are picked at run time and written into the project's settings below, so the test
    // does not depend on fixed ports being free.
    const uint16_t udp = testing_support::freeUdpPortPair();
    const uint16_t tcp = testing_support::freeTcpPort();
    project.writeStations("LocalStationID=0\r\nMyName=Станция\r\nMyIP_address=127.0.0.1\r\nMyUDP_port=" +
                          std::to_string(udp) + "\r\nQuanStations=0");
    // The sine runs between 0 and 100 while the borders stand at 10, 20, 80 and 90, so every
    // period crosses all four. The starting value 50 lies inside them.
    project.writeText("AcqServer/TagCalc.xml", R"(<?xml version="1.0" encoding="windows-1251"?>
<TagCalc>
  <PasspType Id="1" Name="Расчётные">
    <Group Id="1" Name="Котельная">
      <Passport Id="1" Cipher="T" Name="Температура" Kind="1" Unit="°C" Low1="20" High1="80" Low2="10" High2="90"
                Value="50" Signal="sine" Period="2" Min="0" Max="100" Update="50"/>
    </Group>
  </PasspType>
</TagCalc>
)");
    project.writeText("Alarms/Alarms.xml",
                      "<Alarms><OwnCfg>True</OwnCfg><Alarms><Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId>"
                      "<PsId>1</PsId></Alarm></Alarms></Alarms>",
                      true);
    project.writeText("Alarms/AlarmService.ini",
                      "[Service]\r\nBindAddress=127.0.0.1\r\nPort=" + std::to_string(tcp) + "\r\n");
    project.writeEventsConfig();

    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Private runtime and configuration folders keep the server away from those of the user who
    // runs the test.
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path() + "run"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(runtime.path() + "config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(QString::fromStdString(runtime.path() + "run"));
    // The XDG rules demand that the runtime folder be accessible to its owner only.
    QFile::setPermissions(QString::fromStdString(runtime.path() + "run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    server.setProcessEnvironment(env);
    // Error output joins the normal output, so the log printed on a failure has both.
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QString::fromStdString(testing_support::binDir() + "/AcqServer"),
                 {QString::fromStdString(project.projectFile()), "nosplash"});
    QString output;
    QElapsedTimer t;
    t.start();
    // Reaching the 30 seconds does not fail by itself; the check after the loop decides.
    // waitForReadyRead also does the reading, as no event loop runs here.
    while (t.elapsed() < 30000 && !output.contains(QString::fromUtf8("Сервер запущен"))) {
        server.waitForReadyRead(100);
        output += QString::fromUtf8(server.readAll());
    }
    ASSERT_TRUE(output.contains(QString::fromUtf8("Модуль Alarms загружен"))) << output.toStdString();

    alarmtest::Client client;
    bool connected = false;
    // The port may open later than the start message, so the connection is tried up to 50 times
    // with 100 ms between tries. Closing after a failure lets the next try begin afresh.
    for (int i = 0; i < 50 && !connected; ++i) {
        connected = client.connect(tcp);
        if (!connected) {
            client.close();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_TRUE(connected);
    alrmprot::TAlrm a;
    uint16_t n;
    // Other records may arrive first, so up to 20 are read until one has Kind 1 and a Code from 1
    // to 4, the same range that the database query counts.
    bool zoneAlarm = false;
    for (int i = 0; i < 20 && !zoneAlarm; ++i)
        zoneAlarm = client.nextAlarm(a, n, 5000) && a.Code >= 1 && a.Code <= 4 && a.Kind == 1;
    ASSERT_TRUE(zoneAlarm);
    EXPECT_EQ(a.Passp.Head.PasspID, 1);
    // Texts travel as windows-1251, so the message is converted before it is compared with the
    // UTF-8 literal.
    const std::string message = platform::fromCp1251(a.Message);
    EXPECT_NE(message.find("(Температура)"), std::string::npos) << message;
    client.close();

    // The server is asked to end and must do so within 20 seconds. What it printed last is added
    // to the log for the final check.
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(20000));
    output += QString::fromUtf8(server.readAll());

    const std::string db = project.path("Base/Events.fdb");
    // The record may reach the database after the client has seen the alarm, so the count is
    // polled up to 100 times with 200 ms pauses. Both -1 (no answer) and 0 (no rows yet) mean try
    // again.
    int count = -1;
    for (int i = 0; i < 100 && count <= 0; ++i) {
        if (QFile::exists(QString::fromStdString(db)))
            count = alarmsInDatabase(db);
        if (count <= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_GT(count, 0) << output.toStdString();
}

} // namespace
