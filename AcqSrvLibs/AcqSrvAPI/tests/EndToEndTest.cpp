// The whole read and write path: the client library -> the request module inside the real server
// -> the server's routing -> the local passport module.
#include "AcqSrvClnt.h"
#include "FreePort.h"
#include "Platform/Cp1251.h"
#include "ServerProcess.h"
#include "TempProject.h"

#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {
// Passport 1 is a ramp that changes by itself, 2 starts at 20 and can be written, and 3 is closed
// to writing. Number 9, asked for later, is deliberately not in the list.
const char *kCatalogue = R"(<?xml version="1.0" encoding="windows-1251"?>
<TagCalc>
  <PasspType Id="1" Name="Расчётные параметры">
    <Group Id="1" Name="Котельная">
      <Passport Id="1" Cipher="R1" Name="Пила" Kind="1" Signal="ramp" Period="2" Min="0" Max="100" Update="50"/>
      <Passport Id="2" Cipher="W1" Name="Уставка" Kind="1" Unit="°C" Value="20"/>
      <Passport Id="3" Cipher="L1" Name="Уровень" Kind="1" Writable="0" Value="5"/>
    </Group>
  </PasspType>
</TagCalc>
)";
} // namespace

TEST(EndToEnd, ClientPollsAChangingPassportAndWritesOne) {
    testing_support::TempProject project;
    const uint16_t port = testing_support::freeUdpPortPair();
    // The module and the client library both read this list, so the one port entry connects them.
    project.writeStations("MyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(port) + "\r\nTimeOut=300");
    project.writeText("AcqServer/TagCalc.xml", kCatalogue);
    testing_support::ServerProcess server(project.projectFile());
    ASSERT_TRUE(server.waitStarted()) << server.output();

    std::string file = project.projectFile();
    TAcqSrvClntInit init{0, file.c_str(), "AcqSrvClnt.so"};
    ASSERT_EQ(INITIALIZE(0, &init), 0);
    TPasspState ramp{}, setpoint{};
    ramp.Head = {0, 1, 1, 1};
    setpoint.Head = {0, 1, 1, 2};
    int g = CREATEGROUP2(0, 50, nullptr, nullptr, nullptr);
    ASSERT_GE(g, 0);
    ADDPASSPORT(0, g, &ramp);
    ADDPASSPORT(0, g, &setpoint);
    RESUMEGROUP(0, g);

    // Copies through the library, because the polling thread writes the records while the test
    // looks at them.
    auto read = [&](TPasspState &r) {
        TPasspState s;
        COPYPASSPORTSTATE(0, &r, &s);
        return s;
    };
    float first = -1, changed = -1;
    // Waits up to 100 * 50 ms = 5 s for two different good values. States that are not good yet,
    // such as those before the first answer, are skipped.
    for (int i = 0; i < 100 && (first < 0 || changed < 0); ++i) {
        std::this_thread::sleep_for(50ms);
        TPasspState s = read(ramp);
        if (s.State != 0 || s.ValueType != vtAnalog)
            continue;
        if (first < 0)
            first = analogValue(s);
        else if (analogValue(s) != first)
            changed = analogValue(s);
    }
    EXPECT_GE(first, 0.0f) << server.output();
    EXPECT_GE(changed, 0.0f) << "the ramp did not change";
    EXPECT_FLOAT_EQ(analogValue(read(setpoint)), 20.0f);

    // Starts from the polled state, so the head and type are those of the passport and just the
    // value differs.
    TPasspState w = read(setpoint);
    setAnalogValue(w, 42.5f);
    // A null text means that the write succeeded.
    EXPECT_EQ(WRITEPASSPORT2(0, &w, 2, nullptr), nullptr);
    // Asks for a poll at once; the loop then allows up to 60 * 50 ms = 3 s for the value to come
    // back.
    NEEDSTART(0, g);
    bool seen = false;
    for (int i = 0; i < 60 && !seen; ++i) {
        std::this_thread::sleep_for(50ms);
        seen = analogValue(read(setpoint)) == 42.5f;
    }
    EXPECT_TRUE(seen) << "the written value did not come back";

    // Refused controls tell why, in the passport module's own words.
    const struct {
        uint16_t number;
        uint8_t state;
        const char *text;
    } refusals[] = {{3, 106, "Ошибка при записи параметра"}, {9, 101, "Запрошенный параметр отсутствует в конфигурации"}};
    for (const auto &c : refusals) {
        TPasspState r{};
        r.Head = {0, 1, 1, c.number};
        setAnalogValue(r, 1.0f);
        // Code 8 covers several kinds of refusal, so the state put into the record is checked as
        // well.
        EXPECT_EQ(WRITEPASSPORT(0, &r), 8) << c.number;
        EXPECT_EQ(r.State, c.state) << c.number;
        // The first write replaced the state in r, so the second call gets a fresh record.
        TPasspState r2{};
        r2.Head = {0, 1, 1, c.number};
        setAnalogValue(r2, 1.0f);
        const char *t = WRITEPASSPORT2(0, &r2, 2, nullptr);
        EXPECT_EQ(t ? platform::fromCp1251(t) : std::string("(null)"), c.text) << c.number;
    }

    DEINITIALIZE(0);
}
