// Two servers of one station group on one computer (127.0.0.1 the master, 127.0.0.2 the reserve):
// the reserve reads through the master, takes over when the master is killed, and reads through it
// again once it is back; a client of the group reads on throughout.
#include "ServerProcess.h"

#include "AcqSrvClnt.h"
#include "ControlProtocol.h"
#include "SDDrc.h"

#include "Platform/ModuleLoader.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <map>

using namespace ctltest;

namespace {

std::string catalogue(int value) {
    return R"(<?xml version="1.0" encoding="windows-1251"?>
<TagCalc><PasspType Id="1" Name="T"><Group Id="0" Name="G">
<Passport Id="7" Cipher="P7" Name="Семь" Kind="1" Value=")" +
           std::to_string(value) + R"("/>
</Group></PasspType></TagCalc>
)";
}

std::string home(const testing_support::TempFolder &f) {
    QDir().mkpath(QString::fromStdString(f.path()) + "run");
    QFile::setPermissions(QString::fromStdString(f.path()) + "run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return f.path();
}

// One read (or write) of passport 7 of station 0 at a server address: "state:value", or empty
// without answer.
std::string readAt(const std::string &server, uint16_t port, const QStringList &op = {"read", "7"}) {
    QProcess p;
    p.start("python3", QStringList{QString::fromStdString(testing_support::sourceDir() +
                                                          "/AcqSrvLibs/AcqSrvAPI/tests/request_client.py"),
                                   QString::fromStdString(server), QString::number(port), "127.0.0.1"} +
                           op);
    if (!p.waitForFinished(5000))
        p.kill();
    const std::string out = p.readAllStandardOutput().trimmed().toStdString();
    const size_t at = out.find(" 7:");
    return at == std::string::npos ? std::string() : out.substr(at + 3);
}

// Reads until the answer is the wanted one; the milliseconds it took, or -1.
int64_t waitRead(const std::string &server, uint16_t port, const std::string &wanted, int timeoutMs,
                 std::string *last = nullptr) {
    QElapsedTimer t;
    t.start();
    std::string got;
    while (t.elapsed() < timeoutMs) {
        got = readAt(server, port);
        if (got == wanted)
            return t.elapsed();
        QThread::msleep(100);
    }
    if (last)
        *last = got;
    return -1;
}

struct Client {
    platform::Module lib;
    decltype(&INITIALIZE) init = nullptr;
    decltype(&DEINITIALIZE) deinit = nullptr;
    decltype(&CREATEGROUP2) createGroup = nullptr;
    decltype(&ADDPASSPORT) add = nullptr;
    decltype(&RESUMEGROUP) resume = nullptr;
    decltype(&COPYPASSPORTSTATE) copy = nullptr;
    decltype(&WRITEPASSPORT) write = nullptr;
    TPasspState record{};
    int32_t group = -1;

    bool start(const std::string &projectFile) {
        if (!lib.load(testing_support::binDir() + "/AcqSrvClnt.so"))
            return false;
        init = lib.function<decltype(init)>("INITIALIZE");
        deinit = lib.function<decltype(deinit)>("DEINITIALIZE");
        createGroup = lib.function<decltype(createGroup)>("CREATEGROUP2");
        add = lib.function<decltype(add)>("ADDPASSPORT");
        resume = lib.function<decltype(resume)>("RESUMEGROUP");
        copy = lib.function<decltype(copy)>("COPYPASSPORTSTATE");
        write = lib.function<decltype(write)>("WRITEPASSPORT");
        if (!init || !deinit || !createGroup || !add || !resume || !copy || !write)
            return false;
        TAcqSrvClntInit i{0, projectFile.c_str(), lib.path().c_str()};
        if (init(0, &i) != 0)
            return false;
        group = createGroup(0, 100, nullptr, nullptr, nullptr);
        record.Head = {0, 1, 0, 7};
        return group >= 0 && add(0, group, &record) == 0 && resume(0, group) == 0;
    }
    ~Client() {
        if (deinit)
            deinit(0);
    }
    TPasspState now() {
        TPasspState s{};
        copy(0, &record, &s);
        return s;
    }
    // Writes the value to passport 7 as an operator's program does (waiting 2 s at most); the
    // result code, the answered state in out.
    int32_t writeValue(float value, TPasspState &out) {
        out = TPasspState{};
        out.Head = {0, 1, 0, 7};
        out.ValueType = vtAnalog;
        out.Value.AsFloat = value;
        return write(0, &out);
    }
    // Waits for a good answer with the value; the milliseconds it took, or -1.
    int64_t waitValue(float value, int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            TPasspState s = now();
            if (s.State == 0 && s.Value.AsFloat == value)
                return t.elapsed();
            QThread::msleep(20);
        }
        return -1;
    }
};

std::string stations(const std::string &own, const std::string &other, int priority, uint16_t udp,
                     const std::string &more = {}) {
    return "MyIP_address=" + own + "\r\nMyIP_address2=127.0.0.2\r\nMyUDP_port=" + std::to_string(udp) + more +
           "\r\nQuanStations=0\r\n[Reserv]\r\nUseReserving=1\r\nPriority=" + std::to_string(priority) +
           "\r\nPC_0=" + other + "\r\n";
}

// A station group on loopback: the master at 127.0.0.1 (passport 7 = 11), the reserve at
// 127.0.0.2 (its own value 22), the station lists with the given extra [Main] keys, and a client
// project.
struct Group {
    const uint16_t udp = testing_support::freeUdpPortPair();
    const uint16_t tcp = testing_support::freeTcpPort();
    const QStringList args{"port=" + QString::number(tcp)};
    testing_support::TempProject master, reserve, client;
    testing_support::TempFolder masterHome, reserveHome;
    explicit Group(const std::string &more = {}) {
        master.writeStations(stations("127.0.0.1", "127.0.0.2", 0, udp, more));
        master.writeText("AcqServer/TagCalc.xml", catalogue(11));
        reserve.writeStations(stations("127.0.0.2", "127.0.0.1", 1, udp, more));
        reserve.writeText("AcqServer/TagCalc.xml", catalogue(22));
    }
    std::unique_ptr<ServerProcess> startMaster() {
        return std::make_unique<ServerProcess>(master.projectFile(), home(masterHome), args);
    }
    // The group's servers carry the same project certificate (copies of one project).
    void shareCertificate() {
        for (const std::string &f :
             {acqctl::certificateFile(master.projectFile()), acqctl::keyFile(master.projectFile())}) {
            const std::string copy =
                reserve.folder() + "AcqServer/" + QFileInfo(QString::fromStdString(f)).fileName().toStdString();
            ASSERT_TRUE(QFile::copy(QString::fromStdString(f), QString::fromStdString(copy)));
        }
    }
};

} // namespace

TEST(Reserving, ReserveReadsThroughTheMasterTakesOverAndHandsBack) {
    Group g;
    const uint16_t udp = g.udp, tcp = g.tcp;
    const QStringList &args = g.args;
    testing_support::TempProject &master = g.master, &reserve = g.reserve, &client = g.client;
    testing_support::TempFolder &masterHome = g.masterHome, &reserveHome = g.reserveHome;
    client.writeStations("MyIP_address=127.0.0.1\r\nMyIP_address2=127.0.0.2\r\nMyUDP_port=" + std::to_string(udp) +
                         "\r\nTimeOut=200\r\nQuanStations=0\r\n");

    auto masterServer = g.startMaster();
    ASSERT_TRUE(masterServer->waitStarted()) << masterServer->output();
    g.shareCertificate();
    ASSERT_EQ(zuzudazSetup(reserve.projectFile(),
                           {"--create-database", "DB/Users.fdb", "--add-user", "boss", "--admin"}, "boss-pw\n",
                           home(reserveHome)),
              0);
    ServerProcess reserveServer(reserve.projectFile(), home(reserveHome), args);
    ASSERT_TRUE(reserveServer.waitStarted()) << reserveServer.output();
    EXPECT_NE(reserveServer.output().find("основной сервер 127.0.0.1 работает"), std::string::npos)
        << reserveServer.output();

    // Both answer with the master's value: the reserve reads through the master.
    std::string last;
    EXPECT_GE(waitRead("127.0.0.1", udp, "0:11", 5000, &last), 0) << last;
    EXPECT_GE(waitRead("127.0.0.2", udp, "0:11", 5000, &last), 0) << last << reserveServer.output();

    TSDDrc ctl;
    ctl.MessageMode = mmSilent;
    ASSERT_TRUE(ctl.Connect());
    ctl.SETPROJECT(0, master.projectFile().c_str());
    const std::string reserveHost = "127.0.0.2:" + std::to_string(tcp), masterHost = "127.0.0.1:" + std::to_string(tcp);
    TAcqSrvCtlStatus st{};
    ASSERT_EQ(ctl.CONNECT(0, reserveHost.c_str(), nullptr), 0) << ctl.GETLASTERROR(0);
    ASSERT_EQ(ctl.GETSTATUS(0, &st), 0);
    EXPECT_EQ(st.Reserving, 2);
    EXPECT_EQ(st.Active, 0);
    EXPECT_EQ(ctl.GETCONTROL(0), 0);
    ctl.DISCONNECT(0);
    ASSERT_EQ(ctl.CONNECT(0, masterHost.c_str(), nullptr), 0) << ctl.GETLASTERROR(0);
    ASSERT_EQ(ctl.GETSTATUS(0, &st), 0);
    EXPECT_EQ(st.Reserving, 1);
    EXPECT_EQ(st.Active, 1);
    ctl.DISCONNECT(0);

    // A client of the group reads on through the change.
    Client reader;
    ASSERT_TRUE(reader.start(client.projectFile()));
    ASSERT_GE(reader.waitValue(11, 5000), 0);

    // The master is lost: the reserve takes over and serves its own value.
    QElapsedTimer lost;
    masterServer->kill();
    lost.start();
    const int64_t takeOver = waitRead("127.0.0.2", udp, "0:22", 10000, &last);
    ASSERT_GE(takeOver, 0) << last << reserveServer.output();
    const int64_t clientGoesOn = reader.waitValue(22, 10000);
    EXPECT_GE(clientGoesOn, 0);
    std::cout << "take-over: the reserve served its own passports " << takeOver
              << " ms after the master was killed; the client read them " << lost.elapsed() << " ms after it"
              << std::endl;
    ::testing::Test::RecordProperty("takeOverMs", static_cast<int>(takeOver));
    EXPECT_TRUE(reserveServer.waitFor(QString::fromUtf8("резервный сервер принял управление"), 1, 3000));

    // The master comes back: it serves, and the reserve reads through it again.
    masterServer = std::make_unique<ServerProcess>(master.projectFile(), masterHome.path(), args);
    ASSERT_TRUE(masterServer->waitStarted()) << masterServer->output();
    EXPECT_GE(waitRead("127.0.0.2", udp, "0:11", 10000, &last), 0) << last << reserveServer.output();
    EXPECT_TRUE(reserveServer.waitFor(QString::fromUtf8("вернулся: резервный сервер читает через него"), 1, 3000));
    EXPECT_GE(reader.waitValue(11, 10000), 0);

    // ACTIVATE: the reserve serves by itself while the master runs, until told otherwise.
    ctl.SETPROJECT(0, reserve.projectFile().c_str());
    ASSERT_EQ(ctl.CONNECT(0, reserveHost.c_str(), nullptr), 0) << ctl.GETLASTERROR(0);
    EXPECT_EQ(ctl.ACTIVATE(0, 1), -1); // no user yet
    ASSERT_EQ(ctl.REGUSER(0, "boss", "", "boss-pw"), 0) << ctl.GETLASTERROR(0);
    ASSERT_EQ(ctl.ACTIVATE(0, 1), 0) << ctl.GETLASTERROR(0);
    EXPECT_EQ(ctl.GETCONTROL(0), 1);
    EXPECT_GE(waitRead("127.0.0.2", udp, "0:22", 3000, &last), 0) << last;
    ASSERT_EQ(ctl.ACTIVATE(0, 0), 0) << ctl.GETLASTERROR(0);
    EXPECT_EQ(ctl.GETCONTROL(0), 0);
    EXPECT_GE(waitRead("127.0.0.2", udp, "0:11", 3000, &last), 0) << last;
    ctl.DISCONNECT(0);

    // A write at the reserve reaches the master's passport.
    EXPECT_EQ(readAt("127.0.0.2", udp, {"write", "7", "33"}), "0:33");
    EXPECT_GE(waitRead("127.0.0.1", udp, "0:33", 3000, &last), 0) << last;
}

// A client's write that reaches the reserve while the killed master is not yet replaced (the
// reserve takes over 1.5 s after the master's last answer, so 1 to 1.5 s after the kill) is
// answered within the client library's write wait of 2 s: refused with the "no connection"
// state, at once once a probe has missed the master, else after the station's time-out
// (TimeOut=500). After the hand-back the reserve's reads find the master's values at once, never
// a record the lost master left without answer.
TEST(Reserving, AWriteDuringTheTakeOverIsAnsweredInTimeAndTheHandBackKeepsReadsAnswered) {
    Group g("\r\nTimeOut=500");
    const uint16_t udp = g.udp;
    const QStringList &args = g.args;
    testing_support::TempProject &master = g.master;
    // An operator's program that reaches the group at the reserve.
    g.client.writeStations("MyIP_address=127.0.0.2\r\nMyUDP_port=" + std::to_string(udp) +
                           "\r\nTimeOut=500\r\nQuanStations=0\r\n");
    auto masterServer = g.startMaster();
    ASSERT_TRUE(masterServer->waitStarted()) << masterServer->output();
    g.shareCertificate();
    ServerProcess reserveServer(g.reserve.projectFile(), home(g.reserveHome), args);
    ASSERT_TRUE(reserveServer.waitStarted()) << reserveServer.output();
    std::string last;
    ASSERT_GE(waitRead("127.0.0.2", udp, "0:11", 5000, &last), 0) << last << reserveServer.output();
    Client writer;
    ASSERT_TRUE(writer.start(g.client.projectFile()));

    QElapsedTimer lost;
    masterServer->kill();
    lost.start();
    const struct {
        const char *name;
        int afterKillMs;
        float value;
    } writes[] = {
        {"before a probe has missed the master", 20, 31},
        {"once a probe has missed it, before the take-over", 750, 32},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.name);
        while (lost.elapsed() < w.afterKillMs)
            QThread::msleep(2);
        QElapsedTimer took;
        took.start();
        TPasspState answer{};
        const int32_t code = writer.writeValue(w.value, answer);
        const qint64 ms = took.elapsed();
        std::cout << "write " << w.afterKillMs << " ms after the kill: code " << code << " in " << ms << " ms"
                  << std::endl;
        EXPECT_EQ(code, 8) << "refused, not left without answer (10); " << ms << " ms\n" << reserveServer.output();
        EXPECT_EQ(answer.State, psNoServer);
        EXPECT_LT(ms, 1900) << "the answer comes well before the client gives up";
    }
    ASSERT_GE(waitRead("127.0.0.2", udp, "0:22", 10000, &last), 0) << last << reserveServer.output();

    // The operator's program's record, every 10 ms for a while or until it holds the wanted
    // value: the answers seen ("state:value") and how often.
    auto watchReads = [&](int ms, float until) {
        std::map<std::string, int> seen;
        QElapsedTimer t;
        t.start();
        for (TPasspState s = writer.now(); t.elapsed() < ms && !(s.State == 0 && s.Value.AsFloat == until);
             s = writer.now()) {
            ++seen[std::to_string(s.State) + ":" + QString::number(s.Value.AsFloat).toStdString()];
            QThread::msleep(10);
        }
        return seen;
    };
    ASSERT_GE(writer.waitValue(22, 5000), 0);
    // A master that serves again but whose passports do not answer the reserve (its request port
    // is elsewhere): the reserve goes on serving by itself.
    master.writeStations(stations("127.0.0.1", "127.0.0.2", 0, testing_support::freeUdpPortPair(), "\r\nTimeOut=500"));
    masterServer = std::make_unique<ServerProcess>(master.projectFile(), g.masterHome.path(), args);
    ASSERT_TRUE(masterServer->waitStarted()) << masterServer->output();
    for (const auto &[answer, times] : watchReads(2500, -1))
        EXPECT_EQ(answer, "0:22") << "while the master's passports do not answer, " << times << " times\n"
                                  << reserveServer.output();
    // Back at its request port: every read answers, with the reserve's own value until the
    // master's passports answer through it, then with the master's.
    masterServer.reset();
    master.writeStations(stations("127.0.0.1", "127.0.0.2", 0, udp, "\r\nTimeOut=500"));
    masterServer = std::make_unique<ServerProcess>(master.projectFile(), g.masterHome.path(), args);
    for (const auto &[answer, times] : watchReads(15000, 11))
        EXPECT_EQ(answer, "0:22") << "on the way back, " << times << " times";
    ASSERT_TRUE(masterServer->waitStarted()) << masterServer->output();
    EXPECT_EQ(writer.now().Value.AsFloat, 11) << reserveServer.output();
    EXPECT_TRUE(reserveServer.waitFor(QString::fromUtf8("вернулся: резервный сервер читает через него"), 1, 3000));
}
