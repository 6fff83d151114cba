// SIGTERM stops the server in its own order: every module's STOPPROCESS runs while its database
// connections still work, so the archive logger's last batch and break points reach the database.
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "FreePort.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

TEST(OrderlyStop, SigtermWritesTheLoggersLastBatchAndBreakPointToTheDatabase) {
    // One TagCalc passport changing every 100 ms, archived on changes; the logger flushes only at
    // its stop, so every sample is still in memory when the signal comes.
    archivedb::ArchiveTestProject proj({{1, 0, 1, 1, 1}},
                                       "<Cfg><WrOnPeriod>False</WrOnPeriod><WrOnChanges>True</WrOnChanges>"
                                       "<WrOnChangesCfg><Sensitivity>0</Sensitivity></WrOnChangesCfg></Cfg>");
    proj.project.writeStations("LocalStationID=0\r\nMyName=Станция 1\r\nMyUDP_port=" +
                               std::to_string(testing_support::freeUdpPortPair()));
    proj.project.writeText("AcqServer/TagCalc.xml",
                           "<TagCalc><PasspType Id=\"1\" Name=\"T\"><Group Id=\"1\" Name=\"G\">"
                           "<Passport Id=\"1\" Cipher=\"T1\" Name=\"T1\" Kind=\"1\" Value=\"0\" Signal=\"ramp\" "
                           "Period=\"5\" Min=\"0\" Max=\"100\" Update=\"100\"/></Group></PasspType></TagCalc>",
                           true);
    testing_support::TempFolder home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VERAN_RUNTIME_DIR", QString::fromStdString(home.file("run")));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.file("config")));
    env.insert("VERAN_TPR_FLUSH_MSEC", "600000");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess server;
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QString::fromStdString(testing_support::binDir() + "/AcqServer"),
                 {QString::fromStdString(proj.project.projectFile()), "nosplash"});
    QString out;
    QElapsedTimer t;
    t.start();
    while (!out.contains(QString::fromUtf8("Сервер запущен")) && t.elapsed() < 20000 &&
           server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(100);
        out += QString::fromUtf8(server.readAll());
    }
    ASSERT_TRUE(out.contains(QString::fromUtf8("Сервер запущен"))) << out.toStdString();
    server.waitForReadyRead(1500); // samples pile up in the logger
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(20000));
    out += QString::fromUtf8(server.readAll());
    EXPECT_EQ(server.exitCode(), 0) << out.toStdString();

    archivedb::ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
    c.open();
    const std::vector<archivedb::Entry> entries = c.readRange(1, 0, INT64_MAX / 2);
    ASSERT_GE(entries.size(), 6u) << out.toStdString();
    EXPECT_EQ(entries.back().sample.PasspQuality, 255) << "the break point of the stop";
    const QFileInfo buffer(QString::fromStdString(proj.project.path("JLogger/" + proj.guid.substr(1, 36) + ".jdb")));
    EXPECT_TRUE(!buffer.exists() || buffer.size() == 0) << "buffer file " << buffer.size() << " bytes\n"
                                                       << out.toStdString();
}

} // namespace
