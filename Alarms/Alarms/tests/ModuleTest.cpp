// The alarm module under a stand-in server: its lifecycle and result codes, the evaluation of
// passport changes, the events it records, the active list as its TCP clients see it.
#include "AlarmEval.h"
#include "AlarmService.h"
#include "TestHost.h"
#include "Locale.h"

#include <cstdio>

#include <gtest/gtest.h>

using namespace alarmtest;
using alrmprot::TAlrm;

namespace {

// An Alarms.xml whose root settings are cfg and whose root alarms are the passports given.
std::string alarmsXml(const std::string &cfg, const std::vector<int> &passports, const std::string &groups = {}) {
    std::string x = "<Alarms Name=\"Тест\"><OwnCfg>True</OwnCfg><Cfg>" + cfg + "</Cfg><Alarms>";
    for (int id : passports)
        x += "<Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>" + std::to_string(id) + "</PsId></Alarm>";
    x += "</Alarms>" + groups + "</Alarms>";
    return x;
}

const char *kOnlyUpper = "<VAU><Enbl>True</Enbl></VAU><VPU><Enbl>True</Enbl></VPU>"
                         "<NPU><Enbl>False</Enbl></NPU><NAU><Enbl>False</Enbl></NAU>";

std::vector<int> types(const std::vector<RecordedEvent> &events) {
    std::vector<int> t;
    for (const auto &e : events)
        t.push_back(e.type);
    return t;
}

using Packets = std::vector<std::pair<int, int>>; // code, state

// The next n alarm packets as (code, state), confirmed.
Packets receive(Client &c, size_t n) {
    Packets out;
    TAlrm a;
    uint16_t number;
    while (out.size() < n && c.nextAlarm(a, number, 3000))
        out.push_back({a.Code, a.State});
    return out;
}

// Packets that come without waiting for more than a short while.
Packets rest(Client &c) {
    Packets out;
    TAlrm a;
    uint16_t number;
    while (c.nextAlarm(a, number, 300))
        out.push_back({a.Code, a.State});
    return out;
}

bool contains(const std::vector<std::string> &lines, const std::string &text) {
    for (const auto &l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(AlarmsModule, InitializeResultCodes) {
    {
        Host h;
        h.makeProject("", false);
        ASSERT_TRUE(h.load());
        EXPECT_EQ(h.initialize(), -2);
        EXPECT_TRUE(contains(h.logLines(), "Не найден файл с настройками модуля"));
        EXPECT_EQ(h.start(), -1);
        EXPECT_EQ(h.stop(), -1);
        EXPECT_EQ(h.initialize(nullptr), -666);
    }
    {
        Host h;
        h.makeProject("<Alarms><OwnCfg>True</Alarms>");
        ASSERT_TRUE(h.load());
        EXPECT_EQ(h.initialize(), -3);
        EXPECT_TRUE(contains(h.logLines(), "Ошибка при загрузке конфигурации:\n"));
    }
    {
        // No events table: refused with the code, not a crash.
        Host h;
        h.makeProject(alarmsXml(kOnlyUpper, {1}));
        h.record.Events = nullptr;
        ASSERT_TRUE(h.load());
        EXPECT_EQ(h.initialize(), -666);
        h.record.Events = &h.table;
        h.table.ADDEVENT2 = nullptr;
        EXPECT_EQ(h.initialize(), -666);
        EXPECT_EQ(h.start(), -1);
    }
    {
        // A station that is not this computer: the local id cannot be determined.
        Host h;
        h.makeProject(alarmsXml(kOnlyUpper, {1}));
        h.project.writeStations("LocalStationID=-1\r\nMyIP_address=10.254.254.254\r\nQuanStations=0");
        ASSERT_TRUE(h.load());
        EXPECT_EQ(h.initialize(), -1);
        EXPECT_TRUE(contains(h.logLines(), "Не удалось определить идентификатор локальной станции"));
    }
    {
        Host h;
        h.makeProject(alarmsXml(kOnlyUpper, {1}));
        ASSERT_TRUE(h.load());
        ASSERT_EQ(h.initialize(), 0);
        EXPECT_GE(h.group("Alarms"), 0);
        EXPECT_GE(h.group("Messages"), 0);
        EXPECT_NE(h.group("Alarms"), h.group("Messages"));
        TPasspState s{};
        EXPECT_EQ(h.changed(s), -2); // not started
        EXPECT_EQ(h.fn<TONPARAMCHANGED>("ONPARAMCHANGED")(nullptr), -1);
        EXPECT_EQ(h.start(), 0);
        EXPECT_TRUE(h.waitReady());
        EXPECT_EQ(h.stop(), 0);
        EXPECT_EQ(h.changed(s), -2);
        EXPECT_EQ(h.deinitialize(), 0);
        EXPECT_EQ(h.start(), -1);
    }
}

// The values 50, 85, 105, 90, 50 with only the upper zones: codes 5, 1, 3, 1, 5.
class AnalogSequence : public testing::TestWithParam<bool> {};

TEST_P(AnalogSequence, RaisesTheZoneChangesAndTheReturnWithNEnbl) {
    const bool nEnbl = GetParam();
    Host h;
    h.makeProject(alarmsXml(std::string(kOnlyUpper) + "<NEnbl>" + (nEnbl ? "True" : "False") + "</NEnbl>", {1}));
    ASSERT_TRUE(h.load());
    h.setAnalog(1, 50);
    ASSERT_EQ(h.initialize(), 0);
    ASSERT_EQ(h.start(), 0);
    ASSERT_TRUE(h.waitReady());
    EXPECT_TRUE(h.takeEvents().empty()); // the first 5 raises nothing
    Client c;
    ASSERT_TRUE(c.connect(h.port));
    // What the client sees: each new alarm first ends the one before (state 2).
    const std::vector<std::pair<float, Packets>> steps = {{85.f, {{1, 1}}},
                                                          {105.f, {{1, 2}, {3, 1}}},
                                                          {90.f, {{3, 2}, {1, 1}}},
                                                          {50.f, nEnbl ? Packets{{1, 2}, {5, 1}} : Packets{{1, 2}}}};
    for (const auto &[value, packets] : steps) {
        EXPECT_EQ(h.feedAnalog(1, value), 0);
        EXPECT_EQ(receive(c, packets.size()), packets) << value;
    }
    EXPECT_EQ(h.feedAnalog(1, 50), 0);       // the same value again raises nothing
    EXPECT_EQ(h.feedAnalog(1, 120, 252), 0); // a bad state changes nothing
    EXPECT_EQ(h.feedAnalog(1, 50), 0);
    EXPECT_TRUE(rest(c).empty());
    const auto events = h.takeEvents();
    std::vector<int> expected = {1, 3, 1};
    if (nEnbl)
        expected.push_back(5);
    EXPECT_EQ(types(events), expected);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].text, "ВПУ (Температура)");
    EXPECT_EQ(events[1].text, "ВАУ (Температура)");
    EXPECT_EQ(events[1].group, h.group("Alarms"));
    EXPECT_EQ(events[1].prior, 3);
    EXPECT_FLOAT_EQ(events[1].state.Value.AsFloat, 105.f);
    if (nEnbl) {
        EXPECT_EQ(events[3].group, h.group("Messages"));
        EXPECT_EQ(events[3].text, "Норма (Температура)");
    }
    EXPECT_TRUE(h.takeAcks().empty());
}

INSTANTIATE_TEST_SUITE_P(NEnbl, AnalogSequence, testing::Bool());

struct DiscreteCase {
    const char *name;
    int dsAlrm;
    bool autoAck;
    std::vector<bool> values;     // first in the initial pass
    std::vector<int> events;      // event types recorded
    std::vector<Packets> packets; // as the client sees them: at connect, then after each change
    int acksAuto;
};

class Discrete : public testing::TestWithParam<DiscreteCase> {};

TEST_P(Discrete, RaisesByItsRule) {
    const DiscreteCase &dc = GetParam();
    Host h;
    h.makeProject(alarmsXml("<DsAlrm>" + std::to_string(dc.dsAlrm) + "</DsAlrm><Auto>" +
                                (dc.autoAck ? "True" : "False") + "</Auto><DsTxt>%t %n: %v</DsTxt>",
                            {2}));
    ASSERT_TRUE(h.load());
    h.setDiscrete(2, dc.values[0]);
    ASSERT_EQ(h.initialize(), 0);
    Client c;
    ASSERT_EQ(h.start(), 0);
    ASSERT_TRUE(h.waitReady());
    ASSERT_TRUE(c.connect(h.port));
    EXPECT_EQ(receive(c, dc.packets[0].size()), dc.packets[0]);
    for (size_t i = 1; i < dc.values.size(); ++i) {
        EXPECT_EQ(h.feedDiscrete(2, dc.values[i]), 0);
        EXPECT_EQ(receive(c, dc.packets[i].size()), dc.packets[i]) << i;
    }
    EXPECT_TRUE(rest(c).empty());
    const auto events = h.takeEvents();
    EXPECT_EQ(types(events), dc.events);
    const auto acks = h.takeAcks();
    EXPECT_EQ(int(acks.size()), dc.acksAuto);
    for (const auto &k : acks)
        EXPECT_EQ(k.user, "auto");
    if (!events.empty() && dc.dsAlrm == 0) {
        EXPECT_EQ(events[0].text, "Выключение Насос: Отключено");
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Discrete,
                         testing::Values(
                             // Off alarm: 0 at start raises 6 in the initial pass (the client connects later and gets
                             // it as active), going to 1 ends it.
                             DiscreteCase{"OffAlarm", 0, false, {false, true}, {6}, {{{6, 1}}, {{6, 2}}}, 0},
                             DiscreteCase{"OffAlarmAuto", 0, true, {false, true}, {6}, {{{6, 1}}, {{6, 0}}}, 1},
                             DiscreteCase{"OnAlarm", 1, false, {false, true, false}, {7}, {{}, {{7, 1}}, {{7, 2}}}, 0},
                             DiscreteCase{
                                 "Switch", 2, false, {true, false, true}, {8, 8}, {{}, {{8, 1}}, {{8, 2}, {8, 1}}}, 0}),
                         [](const testing::TestParamInfo<DiscreteCase> &i) { return std::string(i.param.name); });

TEST(AlarmsModule, TextPassportsBlockingAndTemplates) {
    Host h;
    // Group "Тексты" raises messages of passport 3; group "Блок" is blocked by passport 4.
    const std::string groups =
        "<Groups><Grp Name=\"Тексты\"><OwnCfg>True</OwnCfg><Cfg><Type>0</Type><TxtMess>%t: %v [%g]</TxtMess></Cfg>"
        "<Alarms><Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>3</PsId></Alarm></Alarms></Grp>"
        "<Grp Name=\"Блок\"><OwnCfg>True</OwnCfg><Cfg><LckTyp>1</LckTyp><LckPsp><StId>0</StId><Type>1</Type>"
        "<GrId>1</GrId><PsId>4</PsId></LckPsp><VAU><Txt>Насос %n: %v %m (%q) %s %x %n</Txt></VAU></Cfg>"
        "<Alarms><Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>5</PsId></Alarm></Alarms></Grp></Groups>";
    h.makeProject(alarmsXml(kOnlyUpper, {}, groups));
    ASSERT_TRUE(h.load());
    h.setText(3, "Автомат");
    h.setAnalog(5, 3);
    h.setDiscrete(4, false);
    ASSERT_EQ(h.initialize(), 0);
    ASSERT_EQ(h.start(), 0);
    ASSERT_TRUE(h.waitReady());
    auto events = h.takeEvents();
    ASSERT_EQ(types(events), std::vector<int>{9}); // a text passport raises at the first pass
    EXPECT_EQ(events[0].text, "Текст: Автомат [Тексты]");
    EXPECT_EQ(events[0].group, h.group("Messages"));
    EXPECT_EQ(h.feedText(3, "Автомат"), 0);
    EXPECT_TRUE(h.takeEvents().empty());
    EXPECT_EQ(h.feedText(3, "Ручной"), 0);
    EXPECT_EQ(types(h.takeEvents()), std::vector<int>{9});

    // Passport 5 (borders 1/9): 9.5 enters VAU; the template expands, "%x" keeps the rest.
    h.setAnalog(5, 9.5f);
    {
        std::lock_guard lock(h.m);
        h.passports[keyOf({0, 1, 1, 5})].Quality = 7;
    }
    EXPECT_EQ(h.changed(h.state(5)), 0);
    events = h.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "Насос H1: 9.500 м ( 7) Тестовая станция %x %n");

    // Blocking passport at 1: the next event is dropped, the earlier alarm still ends.
    Client c;
    ASSERT_TRUE(c.connect(h.port));
    // Newest first at connect: the alarm, then the text message.
    EXPECT_EQ(receive(c, 2), (Packets{{3, 1}, {9, 1}}));
    h.setDiscrete(4, true);
    EXPECT_EQ(h.feedAnalog(5, 0.5f), 0); // would be NAU, disabled: norm, the alarm ends, no event
    EXPECT_EQ(receive(c, 1), (Packets{{3, 2}}));
    EXPECT_EQ(h.feedAnalog(5, 9.7f), 0); // VAU again: blocked
    EXPECT_TRUE(h.takeEvents().empty());
    EXPECT_TRUE(rest(c).empty());
}

TEST(AlarmsModule, AcknowledgementsAndTheLimit) {
    Host h;
    h.makeProject(alarmsXml(kOnlyUpper, {1}));
    ASSERT_TRUE(h.load());
    h.setAnalog(1, 50);
    ASSERT_EQ(h.initialize(), 0);
    ASSERT_EQ(h.start(), 0);
    ASSERT_TRUE(h.waitReady());
    // 1025 alarms: each zone change raises one; nobody acknowledges them.
    for (int i = 0; i < 1025; ++i)
        ASSERT_EQ(h.feedAnalog(1, i % 2 ? 85.f : 105.f), 0);
    auto acks = h.takeAcks();
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].user, "заквитирован автоматически (превышен MAX_ALARM_COUNT)");
    const auto events = h.takeEvents();
    ASSERT_EQ(events.size(), 1025u);
    EXPECT_EQ(acks[0].guid.Data1, events[0].guid.Data1);

    // A client gets the 1024 entries newest first and acknowledges the newest by its id.
    Client c;
    ASSERT_TRUE(c.connect(h.port));
    TAlrm a, newest;
    uint16_t n;
    ASSERT_TRUE(c.nextAlarm(newest, n));
    int count = 1;
    while (c.nextAlarm(a, n, 1000))
        ++count;
    EXPECT_EQ(count, 1024);
    c.ack(1, newest.Id, "Оператор");
    c.ack(1, newest.Id, "Оператор"); // the same number again: neither confirmed nor processed
    c.ack(2, 123456789, "Оператор"); // an unknown id: confirmed, nothing happens
    std::vector<std::string> receipts;
    ASSERT_TRUE(c.nextAlarm(a, n));
    EXPECT_EQ(a.Id, newest.Id);
    EXPECT_EQ(a.State, 0);
    std::string p;
    while (c.next(p, 300))
        c.others.push_back(p);
    std::vector<uint16_t> numbers;
    for (const std::string &r : c.others) {
        uint16_t k;
        if (alrmprot::ParseReceipt(reinterpret_cast<const uint8_t *>(r.data()), r.size(), k) && r[1] == 10)
            numbers.push_back(k);
    }
    EXPECT_EQ(numbers, (std::vector<uint16_t>{1, 2}));
    acks = h.takeAcks();
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].user, "Оператор");
    EXPECT_EQ(acks[0].guid.Data1, events.back().guid.Data1);
    EXPECT_TRUE(contains(h.logLines(), "с адреса 127.0.0.1"));
}

TEST(AlarmsModule, ChangesBeforeTheEndOfTheInitialPassAreRefused) {
    Host h;
    h.makeProject(alarmsXml(kOnlyUpper, {1}));
    ASSERT_TRUE(h.load());
    h.setAnalog(1, 50);
    ASSERT_EQ(h.initialize(), 0);
    h.readDelayMs = 500;
    ASSERT_EQ(h.start(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    TPasspState change = h.state(1); // the host keeps 50 for the pass
    setAnalogValue(change, 105);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(h.changed(change), -2); // at once, without waiting for the pass
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
    h.readDelayMs = 0;
    ASSERT_TRUE(h.waitReady());
    EXPECT_TRUE(h.takeEvents().empty()); // the pass read 50; the refused change evaluated nothing
    EXPECT_EQ(h.changed(change), 0);
    EXPECT_EQ(types(h.takeEvents()), std::vector<int>{3});
}

TEST(AlarmsModule, StopAndStartKeepTheEvaluationState) {
    Host h;
    h.makeProject(alarmsXml(kOnlyUpper, {1}));
    ASSERT_TRUE(h.load());
    h.setAnalog(1, 105);
    ASSERT_EQ(h.initialize(), 0);
    ASSERT_EQ(h.start(), 0);
    ASSERT_TRUE(h.waitReady());
    EXPECT_EQ(types(h.takeEvents()), std::vector<int>{3});
    ASSERT_EQ(h.stop(), 0);
    ASSERT_EQ(h.start(), 0);
    ASSERT_TRUE(h.waitReady());
    EXPECT_TRUE(h.takeEvents().empty()); // still in alarm: nothing new
    Client c;
    ASSERT_TRUE(c.connect(h.port));
    TAlrm a;
    uint16_t n;
    EXPECT_FALSE(c.nextAlarm(a, n, 300)); // the active list starts empty
    EXPECT_EQ(h.feedAnalog(1, 85), 0);
    EXPECT_TRUE(c.nextAlarm(a, n));
    EXPECT_EQ(a.Code, 1);
}

void expectAnalogTexts() {
    EXPECT_EQ(alarms::FormatAnalog(3), "3.000");
    EXPECT_EQ(alarms::FormatAnalog(12.5f), "12.500");
    EXPECT_EQ(alarms::FormatAnalog(-0.25f), "-0.250");
    EXPECT_EQ(alarms::FormatAnalog(1234567.f), "1234567.000");
    EXPECT_EQ(alarms::FormatAnalog(12345.678f), "12345.680");
    EXPECT_EQ(alarms::FormatAnalog(123456789.f), "1.234568E+08");
}

TEST(AlarmsTemplates, FormatsAndPlaceholders) {
    expectAnalogTexts();
    alarms::TStation st;
    alarms::TAlarm &al = *st.AddAlarm({});
    al.Nam = "Давление";
    al.ValTyp = vtAnalog;
    TPasspState s{};
    const alarms::TGroupCfg cfg;
    const struct {
        const char *tpl, *out;
    } cases[] = {{"%t (%n)", "ВАУ (Давление)"}, {"100%", "100%"}, {"a %x b %n", "a %x b %n"}, {"%%n", "%%n"}, {"", ""},
                 {"%n%", "Давление%"}};
    for (const auto &c : cases)
        EXPECT_EQ(alarms::ExpandTemplate(c.tpl, al, cfg, "", 3, s, "S"), c.out) << c.tpl;
    EXPECT_EQ(alarms::CodeText(10), "?");
}

// The server runs under the machine's locale (a Qt program takes it from LANG): a Russian one
// must not turn the value's point into a comma.
TEST(AlarmsTemplates, ValuesPrintTheSameUnderARussianLocale) {
    testing_support::ScopedLocale ru("ru_RU.UTF-8");
    ASSERT_TRUE(ru.active()) << ru.error();
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale is in force";
    expectAnalogTexts();
    alarms::TStation st;
    alarms::TAlarm &al = *st.AddAlarm({});
    al.Nam = "H1";
    al.Units = "м";
    al.ValTyp = vtAnalog;
    TPasspState s{};
    s.Value.AsFloat = 3;
    EXPECT_EQ(alarms::ExpandTemplate("Насос %n: %v %m", al, alarms::TGroupCfg{}, "", 1, s, "S"), "Насос H1: 3.000 м");
}

} // namespace

#include "Screenshot.h"
#include "TInfoForm.h"

#include <QLabel>

namespace {

TEST(AlarmsInfoForm, ShowsTheServiceStateAndCounts) {
    alarms::TInfoCounts counts;
    counts.configuredAlarms = 12;
    counts.configuredMessages = 3;
    alarms::TInfoForm stopped([&] { return counts; });
    EXPECT_EQ(stopped.windowTitle(), QString::fromUtf8(" Алармы"));
    EXPECT_EQ(stopped.StateLabel->text(), QString::fromUtf8("Модуль остановлен"));
    EXPECT_EQ(stopped.AlarmCountLabel->text(), QString::fromUtf8("Настроенных алармов - 12"));
    EXPECT_EQ(stopped.TextCountLabel->text(), QString::fromUtf8("Настроенных сообщений - 3"));
    EXPECT_EQ(stopped.ClientCountLabel->text(), "0");
    EXPECT_EQ(stopped.size(), QSize(239, 165));

    counts.running = true;
    counts.activeAlarms = 4;
    counts.alarmTotal = 9;
    counts.activeMessages = 1;
    counts.messageTotal = 6;
    counts.clients = 2;
    counts.clientTotal = 5;
    stopped.TimerTimer();
    EXPECT_EQ(stopped.StateLabel->text(), QString::fromUtf8("Модуль работает"));
    EXPECT_EQ(stopped.ActiveAlarmCountLabel->text(), "4 (9)");
    EXPECT_EQ(stopped.ActiveTextCountLabel->text(), "1 (6)");
    EXPECT_EQ(stopped.ClientCountLabel->text(), "2 (5)");
    EXPECT_FALSE(testing_support::grabToPng(&stopped, "AlarmsInfoForm").empty());
    counts.lastError = "Error bind socket 25924";
    stopped.TimerTimer();
    EXPECT_EQ(stopped.StateLabel->text(),
              QString::fromUtf8("ИСКЛЮЧЕНИЕ в TAlarmsThread::Execute (Error bind socket 25924)"));
}

// A port taken already: the listener ends with its error, the module goes on evaluating.
TEST(AlarmsModule, PortInUseLeavesTheErrorAndEvaluationGoesOn) {
    Host h;
    h.makeProject(alarmsXml(kOnlyUpper, {1}));
    const int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(h.port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr *>(&a), sizeof(a)), 0);
    ASSERT_EQ(::listen(blocker, 1), 0);
    ASSERT_TRUE(h.load());
    h.setAnalog(1, 50);
    ASSERT_EQ(h.initialize(), 0);
    ASSERT_EQ(h.start(), 0);
    ASSERT_TRUE(h.waitReady());
    EXPECT_EQ(h.feedAnalog(1, 105), 0);
    EXPECT_EQ(types(h.takeEvents()), std::vector<int>{3});
    for (int i = 0; i < 100 && !contains(h.logLines(), "Error bind socket " + std::to_string(h.port)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(
        contains(h.logLines(), "ИСКЛЮЧЕНИЕ в TAlarmsThread::Execute (Error bind socket " + std::to_string(h.port)));
    ::close(blocker);
}

// A peer that is neither loopback nor in the station list is refused at once.
TEST(AlarmsService, PeersOutsideTheListAreRefused) {
    alarms::TAlarmsThread::Options o;
    o.bindAddress = "127.0.0.1";
    o.port = testing_support::freeTcpPort();
    std::vector<std::string> log;
    std::mutex m;
    o.log = [&](const std::string &t) {
        std::lock_guard lock(m);
        log.push_back(t);
    };
    o.peerAllowed = [](uint32_t) { return false; };
    alarms::TAlarmsThread service(o);
    ASSERT_TRUE(service.WaitListening(2000));
    Client c;
    EXPECT_FALSE(c.connect(o.port));
    std::lock_guard lock(m);
    EXPECT_TRUE(contains(log, "Отклонено подключение с адреса 127.0.0.1"));
    EXPECT_EQ(service.ClientTotal, 0);
}

} // namespace

namespace {

// Malformed input on a connection: a wrong mark is dropped, a length no packet can have ends it.
TEST(AlarmsModule, MalformedPacketsOnAConnection) {
    Host h;
    h.makeProject(alarmsXml(kOnlyUpper, {1}));
    ASSERT_TRUE(h.load());
    ASSERT_EQ(h.initialize(), 0);
    ASSERT_EQ(h.start(), 0);
    ASSERT_TRUE(h.waitReady());
    Client c;
    ASSERT_TRUE(c.connect(h.port));
    c.sendRaw(std::string("\x11\x22\x33", 3));
    // A keep-alive read together with the garbage is dropped with it: ask until answered.
    std::string p;
    bool answered = false;
    for (int i = 0; i < 10 && !answered; ++i) {
        c.sendType(alrmprot::ptKeepAlive);
        answered = c.next(p, 300);
    }
    ASSERT_TRUE(answered);
    EXPECT_EQ(p, std::string("\xBB\x06\x04\x00", 4)); // still served
    while (c.next(p, 300)) {
    }
    // An unknown type inside a good frame is skipped.
    c.sendRaw(std::string("\xBB\x0C\x04\x00", 4));
    c.sendType(alrmprot::ptSendAll);
    ASSERT_TRUE(c.next(p, 2000));
    EXPECT_EQ(p, std::string("\xBB\x08\x04\x00", 4));
    // Declared 335 bytes: the connection ends at once.
    c.sendRaw(std::string("\xBB\x03\x4F\x01", 4));
    EXPECT_FALSE(c.next(p, 2000));
    EXPECT_TRUE(c.closed);
}

} // namespace
