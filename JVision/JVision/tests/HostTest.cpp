// The host object against the real acquisition server (TagCalc and the request module on
// loopback) and against a responder that writes one record as fast as it can.
#include "JVisionTestSupport.h"

#include "AcqSrvClntDLL.h"
#include "AutoLoadedBpl.h"
#include "GlobVars.h"
#include "Globals.h"
#include "JVControlUnit.h"
#include "ProjectOptions.h"

#include "FreePort.h"
#include "ServerProcess.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The setpoint W1 has a constant value of 20 and is type 1, group 1, passport 2. The test asks for
// it by these numbers and compares the value, so they must be changed together.
const char *kCatalogue = R"(<?xml version="1.0" encoding="windows-1251"?>
<TagCalc>
  <PasspType Id="1" Name="Расчётные параметры">
    <Group Id="1" Name="Котельная">
      <Passport Id="1" Cipher="R1" Name="Пила" Kind="1" Signal="ramp" Period="2" Min="0" Max="100" Update="50"/>
      <Passport Id="2" Cipher="W1" Name="Уставка" Kind="1" Value="20"/>
    </Group>
  </PasspType>
</TagCalc>
)";

// Runs the event loop until the condition holds or the time is up.
template <class F> bool waitFor(F condition, int ms = 8000) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds returns at once. A
    // condition that is always false turns the call into a plain run of the event loop for the
    // given time.
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        // Timers and queued calls of this thread are delivered while events are processed;
        // sleeping alone would hold them back.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// No alarm client is to be found at this path, so the host runs without alarms, as the -1 from
// AlarmsSubscribe confirms below.
std::string noAlarmClient() { return std::string(VERAN_BIN_DIR) + "/testmods/none/AlarmClient.so"; }

// Binds the client library for the length of a scope. The constructor cannot report failure, so a
// test must check initialised before it goes on.
struct ClientLibrary {
    explicit ClientLibrary(const std::string &projectFile) : file(projectFile) {
        if (!AcqSrvClntDLL::BindAcqSrvClnt())
            return;
        path = AcqSrvClntDLL::LibraryPath();
        // The structure holds bare pointers into the two member strings, so they are kept in the
        // object and not in temporaries. The path is filled in first, as it is known after
        // binding.
        AcqSrvClnt::TAcqSrvClntInit init{0, file.c_str(), path.c_str()};
        initialised = AcqSrvClntDLL::INITIALIZE(0, &init) >= 0;
    }
    // Objects declared after this one are destroyed before it, so a host declared later is gone
    // when the library is unbound.
    ~ClientLibrary() { AcqSrvClntDLL::UnbindAcqSrvClnt(); }
    std::string file, path;
    bool initialised = false;
};

} // namespace

TEST(Host, PassportsFromTheRealServer) {
    testing_support::TempProject project;
    const uint16_t port = testing_support::freeUdpPortPair();
    // Written before the server process starts, since server and client work from the same project
    // and have to agree on the port.
    project.writeStations("MyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(port) + "\r\nTimeOut=300");
    project.writeText("AcqServer/TagCalc.xml", kCatalogue);
    testing_support::ServerProcess server(project.projectFile());
    ASSERT_TRUE(server.waitStarted()) << server.output();

    // An extension that hears the host's code 7.
    jvtest::PackageFolder folder({"TestExtension"});
    auto extension = std::make_unique<TAutoLoadedBPL>();
    extension->FileName = "TestExtension.so";
    ASSERT_TRUE(extension->LoadPackage());
    ClientLibrary client(project.projectFile());
    ASSERT_TRUE(client.initialised);
    ProjectOptions().PollingPeriod = 50;
    jv::Program().AdjustMode = false;
    {
        // The inner scope ends the host before the extension list is cleared and before the client
        // library is unbound.
        T_JVControl host(noAlarmClient());
        ASSERT_TRUE(extension->InitExtension(&host, nullptr, nullptr));
        // Notifications go to the extensions in this list, so the package must be in it to hear
        // code 7. The move leaves the local pointer empty, hence the new pointer taken from the
        // list.
        AutoLoadedBPLs().push_back(std::move(extension));
        TAutoLoadedBPL *ext = AutoLoadedBPLs().back().get();
        auto calls = ext->Module.function<const char *(*)()>("TESTEXTENSION_CALLS");
        auto clear = ext->Module.function<void (*)()>("TESTEXTENSION_CLEAR");
        // Throws away what the start has logged, so the count below begins from nothing.
        clear();
        auto sevens = [&] { return QString::fromLatin1(calls()).count("NOTIFY 7"); };

        // Nothing is polled yet: no code 7.
        waitFor([] { return false; }, 100);
        EXPECT_EQ(sevens(), 0);

        const TPasspHead setpoint{0, 1, 1, 2};
        TPasspHandle h = host.AddPasspToGroup(setpoint);
        ASSERT_NE(h, nullptr);
        TPassp s{};
        // A true answer says that the handle is live, not that a value has come: the state still
        // reads "not polled yet". That is why the wait below asks for state 0 as well.
        ASSERT_TRUE(host.GetPasspState(h, s));
        EXPECT_EQ(s.State, psNotPolledYet);
        EXPECT_GE(host.HostGroup(), 0);
        ASSERT_TRUE(waitFor([&] { return host.GetPasspState(h, s) && s.State == 0; })) << server.output();
        EXPECT_FLOAT_EQ(analogValue(s), 20.0f);
        EXPECT_TRUE(waitFor([&] { return sevens() > 0; }));

        // The same passport gives the same record; the group number counts for 222 and 223 only.
        struct Case {
            TPasspHead a, b;
            bool same;
        } cases[] = {
            {{0, 1, 1, 2}, {0, 1, 7, 2}, true},
            {{1, 222, 1, 5}, {1, 222, 2, 5}, false},
            {{1, 223, 1, 5}, {1, 223, 2, 5}, false},
            {{1, 222, 3, 5}, {1, 222, 3, 5}, true},
            {{1, 10, 1, 5}, {1, 10, 2, 6}, false},
        };
        for (const Case &c : cases)
            EXPECT_EQ(host.AddPasspToGroup(c.a) == host.AddPasspToGroup(c.b), c.same)
                << int(c.a.PasspType) << "/" << int(c.a.GroupID) << " " << int(c.b.GroupID);

        // Set-up mode: the records are retired, nothing is added; work mode makes fresh ones in
        // the same group, polled again.
        const int32_t group = host.HostGroup();
        // The flag is set before ModeChanged is called, here and on the way back, so the host acts
        // on the new mode.
        jv::Program().AdjustMode = true;
        host.ModeChanged();
        // A retired handle may still be passed in; the answer is false.
        EXPECT_FALSE(host.GetPasspState(h, s));
        EXPECT_EQ(host.AddPasspToGroup(setpoint), nullptr);
        EXPECT_EQ(host.HostRecords().ActiveCount(), 0);
        clear();
        // With a period of 50 ms this wait covers about four polls, enough for a stray
        // notification to show.
        waitFor([] { return false; }, 200);
        EXPECT_EQ(sevens(), 0); // set-up mode tells no extension
        jv::Program().AdjustMode = false;
        host.ModeChanged();
        TPasspHandle fresh = host.AddPasspToGroup(setpoint);
        ASSERT_NE(fresh, nullptr);
        // The retired record is not handed out again, so an old handle cannot quietly begin to
        // show new values.
        EXPECT_NE(fresh, h);
        EXPECT_FALSE(host.GetPasspState(h, s));
        EXPECT_EQ(host.HostGroup(), group);
        EXPECT_TRUE(waitFor([&] { return host.GetPasspState(fresh, s) && s.State == 0; }));

        // A new period polls at once.
        ProjectOptions().PollingPeriod = 20;
        host.PollPeriodChanged();

        // Error texts.
        QString text;
        host.GetPasspErrorString(nullptr, text);
        EXPECT_EQ(text, QStringLiteral("Ошибка: PasspPtr равен nil"));
        struct Long {
            uint8_t code;
            const char *text;
        } longs[] = {{43, "Недостоверное значение"},
                     {77, "Нет связи с Сервером Доступа к Данным"},
                     {252, "Параметр не найден в БД"},
                     {253, "Не удалось получить значение параметра из БД"},
                     {254, "Параметр еще не опрошен"}};
        for (const Long &l : longs) {
            host.GetLongErrorString(l.code, text);
            EXPECT_EQ(text, QString::fromUtf8(l.text)) << int(l.code);
            TPassp r{};
            r.State = l.code;
            host.GetPasspErrorString(&r, text);
            // Just the codes from 252 up must give the same text in both calls; for 43 and 77 the
            // passport text is not compared.
            if (l.code >= 252)
                EXPECT_EQ(text, QString::fromUtf8(l.text));
        }
        TPassp zero{};
        zero.State = 100;
        host.GetLongErrorString(100, text);
        EXPECT_FALSE(text.isEmpty());
        // Code 100 has no text in the table above, and the host passes on the library's own text
        // for that state.
        EXPECT_EQ(text, AcqSrvClntDLL::PassportErrorText(0, &zero));
        zero.State = 0;
        host.GetPasspErrorString(&zero, text);
        EXPECT_EQ(text, QStringLiteral("AcqSrvClnt: Состояние параметра в норме"));

        // The extension was given the address of this host, so it is ended while the host still
        // exists.
        ext->DeinitExtension();
    }
    // The list is global; emptying it keeps this extension out of the tests that follow.
    AutoLoadedBPLs().clear();
}

TEST(Host, ShortMarksAndErrStrIni) {
    testing_support::TempFolder dir;
    T_JVControl host(noAlarmClient());
    struct Case {
        const char *ini; // nullptr: no file
        // In the order bad value, no connection, first poll, others, as the file with all four
        // keys shows.
        const char *marks[4];
    } cases[] = {
        {nullptr, {"-", "?", "#", "ОШ"}},
        {"[ErrStr]\r\nOTHERS=ERR\r\n", {"-", "?", "#", "ERR"}},
        {"[ErrStr]\r\nBAD_VAL=x\r\nNO_CONN=n\r\nFIRST_POLL=f\r\nOTHERS=o\r\n", {"x", "n", "f", "o"}},
        {"[Other]\r\nOTHERS=ERR\r\n", {"-", "?", "#", "ОШ"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no file");
        // The marks are global and a key absent from the file leaves its mark alone, so each case
        // must start from the defaults.
        ErrStrMarks() = TErrStrMarks{};
        const QString file = QString::fromStdString(dir.file("ErrStr.ini"));
        // Removes the file of the case before, which would otherwise be read in the case that
        // wants none.
        QFile::remove(file);
        if (c.ini) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        // The QFile above has left its scope and is closed, so the text is on disk when it is read
        // here.
        ReadErrStr(file);
        const struct {
            uint8_t code;
            int mark; // -1: empty
        } shorts[] = {{0, -1}, {4, -1}, {43, 0}, {77, 1}, {254, 2}, {252, 3}, {253, 3}, {5, 3}, {100, 3}};
        for (const auto &s : shorts) {
            // Starts with some text to prove that states 0 and 4 clear the string and do not
            // merely leave it alone.
            QString text = "stale";
            host.GetShortErrorString(s.code, text);
            EXPECT_EQ(text, s.mark < 0 ? QString() : QString::fromUtf8(c.marks[s.mark])) << int(s.code);
        }
    }
    ErrStrMarks() = TErrStrMarks{};
}

TEST(Host, AnswersTheHostTableOnly) {
    T_JVControl host(noAlarmClient());
    for (const TGUID &iid : kJVHostInterfaces) {
        void *itf = nullptr;
        EXPECT_EQ(host.QueryInterface(iid, &itf), JVMOI::S_OK) << iid.toStdString();
        EXPECT_NE(itf, nullptr);
    }
    for (const TGUID &other : {IMOResize::IID, TGUID::parse("{00000000-0000-0000-C000-000000000046}"), TGUID{}}) {
        // Starts from a non-null pointer to show that a refused query sets it to null.
        void *itf = &host;
        EXPECT_EQ(host.QueryInterface(other, &itf), JVMOI::E_NOINTERFACE);
        EXPECT_EQ(itf, nullptr);
    }
    // A parent interface answers with the derived one's table.
    EXPECT_EQ(static_cast<IJVParamPicker *>(host.GetInterface<IJVParamPicker6>()), host.GetInterface<IJVParamPicker>());
    // The host does not count references: its life is that of the local variable, whatever the
    // callers add or release.
    EXPECT_EQ(host.AddRef(), -1);
    EXPECT_EQ(host.Release(), -1);
    EXPECT_EQ(host.GetIBCriticalSecton(), &jv::IBCriticalSection());
    EXPECT_EQ(host.AlarmsSubscribe(1, nullptr, nullptr, 0), -1); // no alarm client library
}

TEST(Host, CopiesOfARecordAreNeverTorn) {
    // A responder answering every read at once: the record is written thousands of times a
    // second, each answer with a value equal to its time stamp.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const uint16_t port = testing_support::freeUdpPortPair();
    addr.sin_port = htons(port);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Wakes the receive call every 100 ms, so the thread notices stop even when no more requests
    // come.
    timeval tv{0, 100000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::atomic<bool> stop{false};
    std::atomic<int> answers{0};
    std::thread responder([&] {
        uint32_t n = 1;
        unsigned char buf[65536];
        while (!stop) {
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            const ssize_t got = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&peer), &len);
            // Covers the timeout as well, where the result is -1.
            if (got < 100)
                continue;
            uint16_t cmd, count;
            std::memcpy(&cmd, buf + 6, 2);
            std::memcpy(&count, buf + 16, 2);
            // A request is a 100-byte header with 26 bytes for each passport, so three passports
            // need 178 bytes. The check also bounds the copies into out, which is as large as buf.
            if (cmd != 0x2000 || got < 100 + count * 26)
                continue;
            unsigned char out[65536];
            std::memcpy(out, buf, 100);
            // The answer repeats the request's header with the top bit set in the command: 0x2000
            // becomes 0xA000.
            const uint16_t answer = 0x2000 | 0x8000;
            std::memcpy(out + 6, &answer, 2);
            out[15] = 0; // status
            for (uint16_t i = 0; i < count; ++i) {
                TPasspState s{};
                std::memcpy(&s.Head, buf + 100 + i * 26, 5);
                // Staying below a million keeps the number exact as a float, which holds whole
                // numbers up to 16777216. Without that, rounding would look like a torn copy.
                const uint32_t v = n++ % 1000000;
                s.Time = v;
                s.Quality = 192;
                s.State = 0;
                setAnalogValue(s, static_cast<float>(v));
                std::memcpy(out + 100 + i * 26, &s, 24);
                // The state fills 24 bytes of the item; the last two are returned as they came.
                std::memcpy(out + 100 + i * 26 + 24, buf + 100 + i * 26 + 24, 2);
            }
            ::sendto(fd, out, 100 + count * 26, 0, reinterpret_cast<sockaddr *>(&peer), len);
            ++answers;
        }
    });
    testing_support::TempProject project;
    project.writeStations("MyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(port) + "\r\nTimeOut=300");
    {
        ClientLibrary client(project.projectFile());
        ASSERT_TRUE(client.initialised);
        ProjectOptions().PollingPeriod = 0;
        jv::Program().AdjustMode = false;
        T_JVControl host(noAlarmClient());
        TPasspHandle h = host.AddPasspToGroup(TPasspHead{0, 1, 1, 1});
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(waitFor([&] { return answers > 10; }));
        int torn = 0, good = 0;
        const int before = answers;
        for (int i = 0; i < 1000000; ++i) {
            TPassp s{};
            if (!host.GetPasspState(h, s) || s.State != 0)
                continue;
            ++good;
            // Time and value were written as the same number, so a copy with the time of one
            // answer and the value of the next shows up as a difference.
            if (static_cast<int64_t>(analogValue(s)) != s.Time)
                ++torn;
        }
        EXPECT_EQ(torn, 0);
        // Without one good copy the zero above would prove nothing.
        EXPECT_GT(good, 0);
        // The group polls every 10 ms at most: some dozens of writes fall into the copies.
        EXPECT_GE(answers - before, 3) << "the record was hardly written while it was read";
    }
    // The client is already gone, so it had its answers to the end. The thread must be joined
    // before the socket it uses is closed.
    stop = true;
    responder.join();
    ::close(fd);
}

TEST(Host, ScreenCursorsFromTheProgramsPictures) {
    // Must come first, as the loop expects a picture behind each number in the range.
    LoadScreenCursors();
    for (int i = JVMOI::kFirstScreenCursor; i <= JVMOI::kLastScreenCursor; ++i) {
        const QCursor c = JVMOI::ScreenCursor(i);
        EXPECT_EQ(c.shape(), Qt::BitmapCursor) << i;
        EXPECT_FALSE(c.pixmap().isNull()) << i;
    }
    // A number without a picture of its own falls back to the plain arrow.
    EXPECT_EQ(JVMOI::ScreenCursor(13).shape(), Qt::ArrowCursor);
    EXPECT_EQ(JVMOI::ScreenCursor(JVMOI::crHandMove).hotSpot(), QPoint(15, 15));
}
