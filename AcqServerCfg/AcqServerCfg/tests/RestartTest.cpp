// "Перезапуск сервера" against a real AcqServer of the test project on a loopback control port.
#include "CfgFixture.h"

#include "FreePort.h"
#include "ServerProcess.h"

#include <QElapsedTimer>

using namespace cfgp_test;

namespace {

class RestartTest : public CfgTest {
  protected:
    void SetUp() override {
        CfgTest::SetUp();
        udp = testing_support::freeUdpPortPair();
        tcp = testing_support::freeTcpPort();
        options.stationsMain = "MyName=Диспетчерская\r\nMyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(udp) +
                               "\r\nQuanStations=0\r\n";
        options.stationSections.clear();
        TFormDriversCfg::ControlHost = "127.0.0.1:" + std::to_string(tcp);
    }
    void TearDown() override {
        server.reset();
        TFormDriversCfg::ControlHost.clear();
        CfgTest::TearDown();
    }
    void startServer() {
        server = std::make_unique<testing_support::ServerProcess>(
            project->file(), QStringList{"nosplash", "port=" + QString::number(tcp), "DBConnectsCount=2"});
        ASSERT_TRUE(server->waitStarted(30000)) << server->output();
    }
    // Waits until the server's output tells the start n times.
    int starts(int atLeast, int timeoutMs) {
        QElapsedTimer t;
        t.start();
        int n = 0;
        do {
            server->process().waitForReadyRead(100);
            const QString out = QString::fromStdString(server->output());
            n = int(out.count(QString::fromUtf8("Сервер запущен")));
        } while (n < atLeast && t.elapsed() < timeoutMs);
        return n;
    }

    uint16_t udp = 0, tcp = 0;
    std::unique_ptr<testing_support::ServerProcess> server;
};

TEST_F(RestartTest, TheAdministratorsTypedPasswordRestartsTheServer) {
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "Имитатор", true));
    startServer();
    ASSERT_TRUE(start());
    ASSERT_TRUE(form->actRestartServer->isEnabled());

    // Cancel: no call at all.
    {
        InputAnswers cancel("PasswordBox", {std::nullopt});
        form->actRestartServer->trigger();
        EXPECT_EQ(cancel.asked(), 1);
    }
    // A wrong password: the library's box, no restart.
    {
        InputAnswers wrong("PasswordBox", {QString("wrong")});
        EXPECT_FALSE(form->RestartServer());
        EXPECT_TRUE(log->contains("Ошибка при вызове функции 'REGUSER'")) << log->all();
    }
    InputAnswers answer("PasswordBox", {QString("Adm1n")});
    EXPECT_TRUE(form->RestartServer());
    EXPECT_EQ(answer.asked(), 1);
    EXPECT_GE(starts(2, 30000), 2) << server->output();
    const std::string out = server->output();
    EXPECT_EQ(out.find("Adm1n"), std::string::npos) << "the password is not logged";
    EXPECT_EQ(log->all().find("Adm1n"), std::string::npos);
}

TEST_F(RestartTest, AnOperatorWithoutServerControlIsRefused) {
    options.user = "Operator";
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "Имитатор", true));
    startServer();
    ASSERT_TRUE(start());
    InputAnswers answer("PasswordBox", {QString("secret")});
    EXPECT_FALSE(form->RestartServer());
    EXPECT_TRUE(log->contains("не разрешено управление сервером")) << log->all();
    EXPECT_EQ(starts(2, 1500), 1) << "no restart";
}

TEST_F(RestartTest, WithoutAServerConnectFailsAndNothingChanges) {
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "Имитатор", true));
    ASSERT_TRUE(start());
    {
        InputAnswers cancel("PasswordBox", {std::nullopt});
        EXPECT_FALSE(form->RestartServer());
        EXPECT_FALSE(log->contains("Ошибка при вызове функции 'CONNECT'")) << "Cancel makes no call";
    }
    InputAnswers answer("PasswordBox", {QString("Adm1n")});
    EXPECT_FALSE(form->RestartServer());
    EXPECT_TRUE(log->contains("Ошибка при вызове функции 'CONNECT'")) << log->all();
}

} // namespace
