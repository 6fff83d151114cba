// The control library against a running server: TLS with the project's certificate, server users
// checked against the users database, the commands, and requests that close their connection.
#include "ServerProcess.h"

#include "ControlClient.h"
#include "ControlProtocol.h"
#include "SDDrc.h"

#include "Platform/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace ctltest;

namespace {

// One passport, Id 7 in group 0 of type 1, is enough to give the server a TagCalc module, which
// the tests find in the modules tree and stop and resume.
const char *kCatalogue = R"(<?xml version="1.0" encoding="windows-1251"?>
<TagCalc><PasspType Id="1" Name="T"><Group Id="0" Name="G">
<Passport Id="7" Cipher="P7" Name="Семь" Kind="1" Value="77"/>
</Group></PasspType></TagCalc>
)";

// The control library takes and returns Windows-1251 strings while the test's literals are UTF-8,
// so names and passwords pass through here before REGUSER; lastError() converts the other way.
std::string cp(const std::string &utf8) {
    return platform::toCp1251(utf8);
}

// The callback passed to CONNECT has no context argument, so the count has to be global.
// UsersRightsAndCommands expects the absolute values 1 and 1; another test in the same process
// that passes onDisconnect would upset them, so the others pass nullptr.
std::atomic<int> g_disconnects{0};
void onDisconnect() {
    ++g_disconnects;
}

// Makes <folder>run and returns the folder itself, which ends with its separator. Calling it again
// for the same folder is harmless, since mkpath succeeds on an existing path.
std::string home(const testing_support::TempFolder &f) {
    QDir().mkpath(QString::fromStdString(f.path()) + "run");
    // mkpath leaves the mode to the umask; this narrows it to the owner alone (0700).
    QFile::setPermissions(QString::fromStdString(f.path()) + "run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return f.path();
}

// A project with a server station, TagCalc passports and a users database: "Админ" (administrator,
// so he holds ServerControl) and "Оператор" (no right).
void makeProject(const testing_support::TempProject &p, uint16_t udpPort, const std::string &homeDir) {
    p.writeStations("MyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(udpPort) + "\r\nQuanStations=0\r\n");
    p.writeText("AcqServer/TagCalc.xml", kCatalogue);
    // The passwords go in on standard input, one per line. The first run creates the database with
    // its administrator; the second acts as that administrator, so his password comes first and
    // the new user's second. The order of the runs cannot be swapped. The function returns void
    // because the ASSERT_ macros require it.
    ASSERT_EQ(zuzudazSetup(p.projectFile(), {"--create-database", "DB/Users.fdb", "--add-user", "Админ", "--admin"},
                           "admin-pw\n", homeDir),
              0);
    ASSERT_EQ(zuzudazSetup(p.projectFile(), {"--as", "Админ", "--add-user", "Оператор"}, "admin-pw\nop-pw\n", homeDir),
              0);
}

class ControlTest : public ::testing::Test {
  protected:
    // The project, with its ports and users, must be complete on disk before the server starts,
    // and the server must have started before a test connects, because the first start makes the
    // certificate that clients check.
    void SetUp() override {
        homeDir_ = home(homeFolder_);
        udp_ = testing_support::freeUdpPortPair();
        tcp_ = testing_support::freeTcpPort();
        makeProject(project_, udp_, homeDir_);
        server_ = std::make_unique<ServerProcess>(project_.projectFile(), homeDir_,
                                                  QStringList{"port=" + QString::number(tcp_), "DBConnectsCount=2"});
        ASSERT_TRUE(server_->waitStarted()) << server_->output();
        ctl_.MessageMode = mmSilent;
        // Connect() only makes the library's functions available: SETPROJECT and the others are
        // pointers, used after it succeeds. The link to a server is made later by CONNECT, in each
        // test.
        ASSERT_TRUE(ctl_.Connect()) << ctl_.LastError;
        ASSERT_NE(ctl_.SETPROJECT, nullptr);
        // Chooses the project whose certificate the library accepts from a server; without the
        // right one CONNECT fails, as RestartOnAnotherProject shows.
        ctl_.SETPROJECT(0, project_.projectFile().c_str());
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(tcp_); }
    std::string lastError() { return platform::fromCp1251(ctl_.GETLASTERROR(0)); }

    // Members are destroyed in reverse order, so server_ goes before the project and home folders
    // it works in. Keep the folders declared above it.
    testing_support::TempFolder homeFolder_;
    std::string homeDir_;
    testing_support::TempProject project_;
    uint16_t udp_ = 0, tcp_ = 0;
    std::unique_ptr<ServerProcess> server_;
    TSDDrc ctl_;
};

} // namespace

TEST(ControlProtocol, FramesAndMessages) {
    acqctl::ControlMessage m = acqctl::request("REGUSER");
    m.set("User", "Админ");
    // The character U+0001 is not allowed in XML 1.0, so it has to be dropped when the message is
    // written, or the parser would reject the whole frame. The text expected back lacks just that
    // character.
    m.items.push_back({"Line", {}, "строка\x01 с управляющим знаком"});
    QByteArray frame = acqctl::toFrame(m);
    acqctl::FrameReader r;
    QByteArray xml;
    // Three bytes are fewer than the length prefix, so the reader cannot even know the frame's
    // size yet.
    r.append(frame.left(3));
    EXPECT_EQ(r.next(&xml), acqctl::FrameReader::State::NeedMore);
    // The rest of the first frame and a whole second one arrive together; next() must hand them
    // out one by one and leave the buffer empty.
    r.append(frame.mid(3) + frame);
    ASSERT_EQ(r.next(&xml), acqctl::FrameReader::State::Frame);
    auto back = acqctl::fromXml(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->command, "REGUSER");
    EXPECT_EQ(back->attr("User"), "Админ");
    ASSERT_EQ(back->items.size(), 1u);
    EXPECT_EQ(back->items[0].text, "строка с управляющим знаком");
    EXPECT_EQ(r.next(&xml), acqctl::FrameReader::State::Frame);
    EXPECT_TRUE(r.empty());

    // The prefix alone decides, little-endian: 01 00 10 00 is 0x100001 = 1048577, one more than
    // kMaxFrame, while 00 00 10 00 is exactly 1048576 and waits for its bytes. A zero length is
    // also reported as TooLong. The explicit size 4 keeps the zero bytes in the array.
    struct Case {
        QByteArray bytes;
        acqctl::FrameReader::State state;
    } frames[] = {{QByteArray("\x00\x00\x00\x00", 4), acqctl::FrameReader::State::TooLong},
                  {QByteArray("\x01\x00\x10\x00", 4), acqctl::FrameReader::State::TooLong},
                  {QByteArray("\x00\x00\x10\x00", 4), acqctl::FrameReader::State::NeedMore}};
    for (const Case &c : frames) {
        acqctl::FrameReader fr;
        fr.append(c.bytes);
        EXPECT_EQ(fr.next(&xml), c.state) << c.bytes.toHex().toStdString();
    }
    // Besides broken XML this covers a missing command, another root element, a command with a
    // space, and a document type with an entity, which is refused although it is well-formed.
    for (const char *bad : {"", "<Request/>", "<Other Command=\"X\"/>", "<Request Command=\"A B\"/>",
                            "<Request Command", "<!DOCTYPE x [<!ENTITY e \"y\">]><Request Command=\"X\">&e;</Request>"})
        EXPECT_FALSE(acqctl::fromXml(QByteArray(bad))) << bad;

    std::string h;
    uint16_t port = 0;
    EXPECT_TRUE(acqctl::splitHost("", &h, &port));
    EXPECT_EQ(h + ":" + std::to_string(port), "127.0.0.1:25922");
    EXPECT_TRUE(acqctl::splitHost("127.0.0.2:4000", &h, &port));
    EXPECT_EQ(h + ":" + std::to_string(port), "127.0.0.2:4000");
    // 70000 does not fit a 16-bit port (65535 at most) and must be refused, not cut down to
    // another port.
    EXPECT_FALSE(acqctl::splitHost("host:70000", &h, &port));
}

TEST(ControlProtocol, TlsBackendIsThere) {
    EXPECT_TRUE(QSslSocket::supportsSsl()) << QSslSocket::activeBackend().toStdString();
}

TEST_F(ControlTest, UsersRightsAndCommands) {
    // The project's certificate was made at the first start; its key is the server user's only.
    struct stat st {};
    ASSERT_EQ(::stat(acqctl::keyFile(project_.projectFile()).c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions; 0600 is read and write for the
    // owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(acqctl::certificateFile(project_.projectFile()))));

    ASSERT_EQ(ctl_.CONNECT(0, host().c_str(), &onDisconnect), 0) << lastError();
    EXPECT_EQ(ctl_.ISCONNECTED(0), 1);
    TAcqSrvCtlStatus status{};
    // GETSTATUS and GETCONTROL answer without a registered user, unlike RESCAN below.
    ASSERT_EQ(ctl_.GETSTATUS(0, &status), 0) << lastError();
    EXPECT_EQ(status.Running, 1);
    EXPECT_EQ(status.Reserving, 0);
    EXPECT_EQ(status.Active, 1);
    EXPECT_GE(status.Modules, 1);
    EXPECT_EQ(std::string(status.ProjectFile), project_.projectFile());
    EXPECT_EQ(ctl_.GETCONTROL(0), 1);

    // Nothing else before a user is registered.
    EXPECT_EQ(ctl_.RESCAN(0), -1);
    EXPECT_NE(lastError().find("не зарегистрирован"), std::string::npos) << lastError();

    // The successful login must stay last: after each failed one RESCAN has to be refused still,
    // and the commands below need the registered user. A wrong password and an unknown name give
    // the same message, so the answer does not tell which names exist.
    struct Login {
        const char *user, *password;
        int32_t result;
        const char *error;
    } logins[] = {{"Админ", "wrong", -1, "Неверное имя пользователя или пароль"},
                  {"Никто", "admin-pw", -1, "Неверное имя пользователя или пароль"},
                  {"Оператор", "op-pw", -1, "не разрешено управление сервером"},
                  {"Админ", "", -1, "Не задан пароль"},
                  {"Админ", "admin-pw", 0, ""}};
    for (const Login &l : logins) {
        const std::string u = cp(l.user), p = cp(l.password);
        EXPECT_EQ(ctl_.REGUSER(0, u.c_str(), "", p.c_str()), l.result) << l.user << "/" << l.password;
        if (l.result != 0)
            EXPECT_NE(lastError().find(l.error), std::string::npos) << lastError();
        if (l.result != 0)
            EXPECT_EQ(ctl_.RESCAN(0), -1) << l.user;
    }
    EXPECT_EQ(ctl_.ISCONNECTED(0), 1);
    ASSERT_EQ(ctl_.GETSTATUS(0, &status), 0);
    // Four refused logins kept the connection open but were not counted; only the fifth one is.
    EXPECT_EQ(status.Users, 1);

    // The modules tree, one module stopped and resumed, the log.
    const char *tree = ctl_.GETMODULESTREE(0);
    ASSERT_NE(tree, nullptr) << lastError();
    // A row of the tree holds the module's id, its active flag and its name, separated by tabs.
    // ACTIVATEMODULE(0, 1, 0) turns the flag to 0 and RESUMEMODULE turns it back to 1.
    EXPECT_NE(std::string(tree).find("1\t1\tTagCalc"), std::string::npos) << tree;
    EXPECT_EQ(ctl_.ACTIVATEMODULE(0, 1, 0), 0) << lastError();
    EXPECT_NE(std::string(ctl_.GETMODULESTREE(0)).find("1\t0\tTagCalc"), std::string::npos);
    EXPECT_EQ(ctl_.RESUMEMODULE(0, 1), 0) << lastError();
    EXPECT_NE(std::string(ctl_.GETMODULESTREE(0)).find("1\t1\tTagCalc"), std::string::npos);
    EXPECT_EQ(ctl_.ACTIVATEMODULE(0, 42, 1), -1);
    EXPECT_EQ(ctl_.RESCAN(0), 0) << lastError();
    EXPECT_EQ(ctl_.RESETPASSPS(0), 0) << lastError();
    EXPECT_EQ(ctl_.ACTIVATE(0, 1), -1); // not a reserve
    const char *log = ctl_.GETLOG(0, 50);
    ASSERT_NE(log, nullptr);
    EXPECT_NE(platform::fromCp1251(log).find("пользователь \"Админ\" зарегистрирован"), std::string::npos)
        << platform::fromCp1251(log);

    EXPECT_EQ(ctl_.UNREGUSER(0), 0);
    // UNREGUSER takes away the user's rights but leaves the connection, which DISCONNECT then
    // closes.
    EXPECT_EQ(ctl_.RESCAN(0), -1);
    EXPECT_EQ(ctl_.DISCONNECT(0), 0);
    EXPECT_EQ(g_disconnects.load(), 1);
    EXPECT_EQ(ctl_.ISCONNECTED(0), 0);
    // Disconnecting twice succeeds, and the callback is not called a second time.
    EXPECT_EQ(ctl_.DISCONNECT(0), 0);
    EXPECT_EQ(g_disconnects.load(), 1);

    // One connection per thread: another thread has none of its own until it connects.
    std::thread([&] {
        EXPECT_EQ(ctl_.ISCONNECTED(0), 0);
        // SETPROJECT is not repeated here: the project set by the main thread in SetUp serves this
        // thread too.
        EXPECT_EQ(ctl_.CONNECT(0, host().c_str(), nullptr), 0);
        EXPECT_EQ(ctl_.ISCONNECTED(0), 1);
        EXPECT_EQ(ctl_.DISCONNECT(0), 0);
    }).join();
}

TEST_F(ControlTest, RestartOnAnotherProject) {
    testing_support::TempProject other("Другой проект");
    testing_support::TempFolder otherHome;
    const uint16_t otherUdp = testing_support::freeUdpPortPair();
    makeProject(other, otherUdp, home(otherHome));

    ASSERT_EQ(ctl_.CONNECT(0, host().c_str(), nullptr), 0) << lastError();
    const std::string admin = cp("Админ");
    ASSERT_EQ(ctl_.REGUSER(0, admin.c_str(), "", "admin-pw"), 0) << lastError();
    EXPECT_EQ(ctl_.RESTART(0, "/no/such/project.vpr"), -1);
    EXPECT_NE(lastError().find("не найден"), std::string::npos);
    // Connects and registers afresh, so the test does not depend on what the refused RESTART did
    // to the connection.
    ASSERT_EQ(ctl_.CONNECT(0, host().c_str(), nullptr), 0) << lastError();
    ASSERT_EQ(ctl_.REGUSER(0, admin.c_str(), "", "admin-pw"), 0) << lastError();
    ASSERT_EQ(ctl_.RESTART(0, other.projectFile().c_str()), 0) << lastError();
    EXPECT_EQ(ctl_.ISCONNECTED(0), 0); // RESTART closes the connection
    // The same process object has already reported the start made in SetUp, so this waits for the
    // second one.
    ASSERT_TRUE(server_->waitStarted(2)) << server_->output();

    // The server now shows the other project's certificate: a client of the first one refuses it.
    EXPECT_EQ(ctl_.CONNECT(0, host().c_str(), nullptr), -1);
    EXPECT_NE(lastError().find("Нет соединения"), std::string::npos) << lastError();
    ctl_.SETPROJECT(0, other.projectFile().c_str());
    // The address is unchanged: the TCP port given on the server's command line still holds after
    // the restart, though the project is another.
    ASSERT_EQ(ctl_.CONNECT(0, host().c_str(), nullptr), 0) << lastError() << server_->output();
    TAcqSrvCtlStatus status{};
    ASSERT_EQ(ctl_.GETSTATUS(0, &status), 0);
    EXPECT_EQ(std::string(status.ProjectFile), other.projectFile());

    // STOP ends the server.
    ASSERT_EQ(ctl_.REGUSER(0, admin.c_str(), "", "admin-pw"), 0) << lastError();
    ASSERT_EQ(ctl_.STOP(0), 0) << lastError();
    EXPECT_TRUE(server_->waitFinished(15000)) << server_->output();
}

// Raw TLS connections that send what no client should.
TEST_F(ControlTest, BadRequestsCloseTheirConnectionOnly) {
    auto open = [&]() {
        auto s = std::make_unique<QSslSocket>();
        // The project's certificate is its own and no known authority vouches for it, so a plain
        // QSslSocket would break off the handshake. ignoreSslErrors has to be called while the
        // signal is handled. The raw pointer stays valid when the unique_ptr is returned, since
        // only the ownership moves.
        QObject::connect(s.get(), &QSslSocket::sslErrors, s.get(), [p = s.get()] { p->ignoreSslErrors(); });
        s->connectToHostEncrypted("127.0.0.1", tcp_);
        EXPECT_TRUE(s->waitForEncrypted(5000)) << s->errorString().toStdString();
        return s;
    };
    // No event loop runs here, so the socket notices the closing only inside waitForReadyRead.
    // Received data does not end the loop: a server that answers and stays connected gives false
    // after ms.
    auto closedWithin = [](QSslSocket &s, int ms) {
        QElapsedTimer t;
        t.start();
        while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms)
            s.waitForReadyRead(100);
        return s.state() != QAbstractSocket::ConnectedState;
    };
    // A good client stays connected throughout.
    acqctl::ControlClient good;
    ASSERT_TRUE(good.open("127.0.0.1", tcp_, acqctl::projectCertificates(project_.projectFile()), 5000))
        << good.error();

    // The bytes are 0x00200000 = 2097152, twice kMaxFrame. No content follows, so the server has
    // to refuse on the prefix alone.
    const QByteArray oversized("\x00\x00\x20\x00", 4); // 2 MiB announced
    const QByteArray garbageXml = [] {
        QByteArray x = "<Request Command=\"GETSTATUS\"><unclosed></Request>";
        QByteArray f(4, 0);
        // The document is 49 bytes long, so the lowest byte of the prefix is enough; it would not
        // be from 256 bytes on. The length is right on purpose: only the XML is at fault.
        f[0] = static_cast<char>(x.size());
        return f + x;
    }();
    // A well-formed message that fromXml accepts; the server must refuse it for being an answer.
    const QByteArray answerAsRequest = acqctl::toFrame(acqctl::answerTo(acqctl::request("GETSTATUS"), 0));
    for (const QByteArray &bad : {oversized, garbageXml, answerAsRequest}) {
        auto s = open();
        s->write(bad);
        s->flush();
        // The limit is below kFrameTimeoutMs, so a connection closed merely by the frame time-out
        // (5 s) would not pass.
        EXPECT_TRUE(closedWithin(*s, 3000)) << bad.left(40).toHex().toStdString();
    }
    // Slow: half a frame, then nothing.
    {
        auto s = open();
        // The prefix announces 0x40 = 64 bytes and only 5 of them follow.
        s->write(QByteArray("\x40\x00\x00\x00<Requ", 9));
        s->flush();
        // Still open after one second, which shows that an incomplete frame is waited for; it is
        // then closed about 5 s after its first byte, some 4 s into the second wait.
        EXPECT_FALSE(closedWithin(*s, 1000));
        EXPECT_TRUE(closedWithin(*s, acqctl::kFrameTimeoutMs + 2000));
    }
    // Not TLS at all.
    {
        QTcpSocket plain;
        plain.connectToHost("127.0.0.1", tcp_);
        ASSERT_TRUE(plain.waitForConnected(3000));
        plain.write(acqctl::toFrame(acqctl::request("GETSTATUS")));
        QElapsedTimer t;
        t.start();
        // closedWithin takes a QSslSocket, so its loop is repeated here for the plain socket.
        while (plain.state() == QAbstractSocket::ConnectedState && t.elapsed() < 8000)
            plain.waitForReadyRead(100);
        EXPECT_NE(plain.state(), QAbstractSocket::ConnectedState);
    }
    auto answer = good.call(acqctl::request("GETSTATUS"), 5000);
    ASSERT_TRUE(answer) << good.error();
    EXPECT_EQ(answer->number("Running"), 1);
    EXPECT_TRUE(server_->running());
    // The server says why it closed them.
    ASSERT_EQ(ctl_.CONNECT(0, host().c_str(), nullptr), 0) << lastError();
    const std::string admin = cp("Админ");
    ASSERT_EQ(ctl_.REGUSER(0, admin.c_str(), "", "admin-pw"), 0) << lastError();
    const char *log = ctl_.GETLOG(0, 0);
    ASSERT_NE(log, nullptr);
    const std::string text = platform::fromCp1251(log);
    // In order: the oversized prefix, the broken XML and the answer sent as a request, and the
    // half frame.
    for (const char *reason : {"слишком длинный запрос", "неверный запрос", "запрос не получен вовремя"})
        EXPECT_NE(text.find(reason), std::string::npos) << reason << "\n" << text;

    // Shutdown closes the control connections (waiting at most ten seconds) and ends.
    QElapsedTimer t;
    t.start();
    server_->stop();
    EXPECT_FALSE(server_->running());
    // The ten seconds allowed for the connections, and two more for the process to end.
    EXPECT_LT(t.elapsed(), 12000);
    EXPECT_FALSE(good.call(acqctl::request("GETSTATUS"), 2000));
}
