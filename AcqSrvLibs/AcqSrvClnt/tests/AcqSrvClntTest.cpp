#include "AcqSrvClnt.h"
#include "ClientStations.h"

#include "FreePort.h"
#include "Platform/Cp1251.h"
#include "TempProject.h"

#include <QProcess>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testing_support::TempProject;

namespace {

// Texts of the exports are windows-1251.
std::string utf8(const char *cp1251) { return cp1251 ? platform::fromCp1251(cp1251) : std::string("(null)"); }

TPasspState record(uint8_t station, uint8_t type, uint8_t group, uint16_t number) {
    TPasspState s{};
    s.Head = {station, type, group, number};
    s.State = psNotPolledYet;
    return s;
}

struct Counter {
    std::atomic<int> cycles{0};
    std::mutex m;
    std::vector<std::chrono::steady_clock::time_point> times;
    static void after(void *p) {
        auto *c = static_cast<Counter *>(p);
        std::lock_guard l(c->m);
        c->times.push_back(std::chrono::steady_clock::now());
        ++c->cycles;
    }
    bool waitFor(int n, std::chrono::milliseconds limit = 15000ms) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (cycles < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        return cycles >= n;
    }
};

// The project, a scripted server on loopback and the initialised library.
class Client : public ::testing::Test {
protected:
    void start(const std::string &scenario, int timeoutMs = 100) {
        // A free pair can be taken by a parallel test before the scripted server binds it: then
        // the server ends at once and another pair is tried.
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = testing_support::freeUdpPortPair();
            ASSERT_NE(port_, 0);
            server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            server_.start("python3", {QString::fromStdString(testing_support::sourceDir() +
                                                             "/AcqSrvLibs/AcqSrvClnt/tests/fake_server.py"),
                                      QString::number(port_), QString::fromStdString(scenario), "20"});
            if (server_.waitForReadyRead(10000))
                break;
            server_.kill();
            server_.waitForFinished(2000);
        }
        ASSERT_EQ(server_.state(), QProcess::Running);
        project_.writeStations("MyName=Тест\r\nMyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(port_) +
                                   "\r\nTimeOut=" + std::to_string(timeoutMs) + "\r\nQuanStations=1\r\n",
                               "[Station_1]\r\nOS=1\r\nID=5\r\nName=Пятая\r\nUDP_addr=127.0.0.1\r\nUDP_port=" +
                                   std::to_string(port_) + "\r\nTimeOut=100\r\n");
        std::string file = project_.projectFile();
        TAcqSrvClntInit init{0, file.c_str(), "AcqSrvClnt.so"};
        ASSERT_EQ(INITIALIZE(0, &init), 0);
    }
    void TearDown() override {
        DEINITIALIZE(0);
        server_.kill();
        server_.waitForFinished(2000);
    }
    int pollOnce(std::vector<TPasspState> &records, Counter &c, int cycles = 1) {
        int g = CREATEGROUP2(0, 20, &c, nullptr, &Counter::after);
        EXPECT_GE(g, 0);
        for (auto &r : records)
            EXPECT_EQ(ADDPASSPORT(0, g, &r), 0);
        EXPECT_EQ(RESUMEGROUP(0, g), 0);
        EXPECT_TRUE(c.waitFor(cycles));
        EXPECT_EQ(SUSPENDGROUP(0, g), 0);
        return g;
    }
    TempProject project_;
    QProcess server_;
    uint16_t port_ = 0;
    Counter c; // outlives the groups: the library calls it until DEINITIALIZE in TearDown
};

} // namespace

TEST_F(Client, PollsEveryRecordOfEveryStation) {
    start("normal");
    std::vector<TPasspState> r = {record(0, 1, 0, 10), record(0, 1, 0, 11), record(0, 222, 2, 12),
                                  record(5, 1, 1, 13)};
    int g = pollOnce(r, c);
    for (size_t i = 0; i < r.size(); ++i) {
        TPasspState copy;
        ASSERT_EQ(COPYPASSPORTSTATE(0, &r[i], &copy), 0);
        EXPECT_EQ(copy.State, 0) << i;
        EXPECT_FLOAT_EQ(analogValue(copy), 10.5f + float(i)) << i;
    }
    // The whole group read at once gives the same copies; bad calls are refused.
    std::vector<const TPasspState *> from;
    std::vector<TPasspState> copies(r.size());
    std::vector<TPasspState *> to;
    for (size_t i = 0; i < r.size(); ++i) {
        from.push_back(&r[i]);
        to.push_back(&copies[i]);
    }
    ASSERT_EQ(COPYGROUPSTATES(0, g, from.data(), to.data(), int32_t(r.size())), 0);
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(std::memcmp(&copies[i], &r[i], sizeof(TPasspState)), 0) << i;
    EXPECT_EQ(COPYGROUPSTATES(0, g + 100, from.data(), to.data(), 1), -1);
    EXPECT_EQ(COPYGROUPSTATES(0, g, nullptr, to.data(), 1), -1);
    EXPECT_EQ(COPYGROUPSTATES(0, g, from.data(), to.data(), -1), -1);
    EXPECT_EQ(COPYGROUPSTATES(0, g, nullptr, nullptr, 0), 0);
    int32_t ms = -1, count = -1, errors = -1;
    EXPECT_EQ(GETINFOOPROS(0, g, &ms, &count, &errors), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(errors, 0);
    EXPECT_GE(ms, 0);
}

TEST_F(Client, LargeGroupsAreSplitIntoSeveralRequests) {
    start("normal", 300);
    std::vector<TPasspState> r;
    for (uint16_t i = 0; i < 2500; ++i)
        r.push_back(record(0, 1, 0, i));
    pollOnce(r, c);
    for (size_t i = 0; i < r.size(); ++i)
        ASSERT_FLOAT_EQ(analogValue(r[i]), float(i) + 0.5f) << i;
}

struct Faulty {
    const char *scenario;
    uint8_t quality; // expected in record 1 (record 0 differs only for a wrong head)
    uint8_t state;
    bool valueCopied;
    friend void PrintTo(const Faulty &f, std::ostream *os) { *os << f.scenario; }
};

class ClientFaults : public Client, public ::testing::WithParamInterface<Faulty> {};

TEST_P(ClientFaults, RecordsGetOnlyTheirOwnAnswers) {
    const Faulty &f = GetParam();
    start(f.scenario);
    std::vector<TPasspState> r = {record(0, 1, 0, 10), record(0, 1, 0, 11)};
    r[0].Value.AsFloat = 77.0f;
    r[1].Value.AsFloat = 77.0f;
    pollOnce(r, c);
    EXPECT_EQ(r[1].Quality, f.quality);
    EXPECT_EQ(r[1].State, f.state);
    EXPECT_FLOAT_EQ(analogValue(r[1]), f.valueCopied ? 11.5f : 77.0f);
    if (std::string(f.scenario) == "wrong_head")
        EXPECT_FLOAT_EQ(analogValue(r[0]), 77.0f); // an answer for another head is not copied
    else
        EXPECT_FLOAT_EQ(analogValue(r[0]), f.valueCopied ? 10.5f : 77.0f);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ClientFaults,
                         ::testing::Values(Faulty{"silent", 255, 77, false},        // no answer after resends
                                           Faulty{"drop_first", 192, 0, true},      // the resend is answered
                                           Faulty{"late_old_id", 192, 0, true},     // old id dropped
                                           Faulty{"wrong_head", 192, 0, true},      // only the matching head
                                           Faulty{"truncated", 255, 77, false},     // malformed dropped
                                           Faulty{"count_too_big", 255, 77, false}, // count checked
                                           Faulty{"wrong_source", 255, 77, false},  // stray sender dropped
                                           Faulty{"refuse_read", 0, 222, false}),
                         [](const auto &info) { return std::string(info.param.scenario); });

TEST_F(Client, SuspendedGroupCopiesNothing) {
    start("normal");
    std::vector<TPasspState> r = {record(0, 1, 0, 10)};
    int g = CREATEGROUP2(0, 10, nullptr, nullptr, nullptr);
    ASSERT_GE(g, 0);
    ASSERT_EQ(ADDPASSPORT(0, g, &r[0]), 0);
    std::this_thread::sleep_for(200ms); // created suspended
    EXPECT_EQ(r[0].State, psNotPolledYet);
}

// A cycle made slow on purpose (its before-cycle callback takes 150 ms): the group then waits the
// period less the cycle's duration, and at least 10 ms when the cycle outlasts the period.
struct SlowCycle {
    std::mutex m;
    std::vector<std::chrono::steady_clock::time_point> begins, ends;
    static void before(void *p) {
        auto *c = static_cast<SlowCycle *>(p);
        {
            std::lock_guard l(c->m);
            c->begins.push_back(std::chrono::steady_clock::now());
        }
        std::this_thread::sleep_for(150ms);
    }
    static void after(void *p) {
        auto *c = static_cast<SlowCycle *>(p);
        std::lock_guard l(c->m);
        c->ends.push_back(std::chrono::steady_clock::now());
    }
    // Per cycle i: its duration and the wait until cycle i + 1 starts, in ms.
    std::vector<std::pair<long, long>> waits(size_t count) {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard l(m);
                if (begins.size() > count)
                    break;
            }
            std::this_thread::sleep_for(10ms);
        }
        std::lock_guard l(m);
        auto ms = [](auto d) { return long(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); };
        std::vector<std::pair<long, long>> out;
        for (size_t i = 0; i + 1 < begins.size() && i < ends.size() && out.size() < count; ++i)
            out.emplace_back(ms(ends[i] - begins[i]), ms(begins[i + 1] - ends[i]));
        return out;
    }
};

TEST_F(Client, SlowCycleWaitsThePeriodLessItsDurationAtLeast10Ms) {
    start("normal");
    // Each cycle lasts at least 150 ms; the wait after it is measured against the cycle's own duration,
    // so a slow machine that lengthens the cycle does not move the expected wait.
    for (int periodMs : {400, 100}) {
        SlowCycle slow;
        TPasspState r = record(0, 1, 0, 10);
        int g = CREATEGROUP2(0, periodMs, &slow, &SlowCycle::before, &SlowCycle::after);
        ASSERT_GE(g, 0);
        ASSERT_EQ(ADDPASSPORT(0, g, &r), 0);
        ASSERT_EQ(RESUMEGROUP(0, g), 0);
        const auto waits = slow.waits(3);
        ASSERT_EQ(waits.size(), 3u) << "period " << periodMs;
        for (auto [duration, wait] : waits) {
            const long expected = std::max(10L, periodMs - duration);
            // a full period would be 400 / 100 more, no wait at all 0
            EXPECT_GE(wait, expected == 10 ? 9 : expected - 25) << "period " << periodMs << ", cycle " << duration;
            EXPECT_LE(wait, expected + 90) << "period " << periodMs << ", cycle " << duration;
        }
        EXPECT_EQ(DELETEGROUP(0, g), 0);
    }
}

TEST_F(Client, CycleWaitsThePeriodLessItsDurationAndNeedStartEndsTheWait) {
    start("normal");
    std::vector<TPasspState> r = {record(0, 1, 0, 10)};
    int g = CREATEGROUP2(0, 300, &c, nullptr, &Counter::after);
    ASSERT_EQ(ADDPASSPORT(0, g, &r[0]), 0);
    ASSERT_EQ(RESUMEGROUP(0, g), 0);
    ASSERT_TRUE(c.waitFor(3));
    auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(c.times[2] - c.times[1]).count();
    EXPECT_GE(gap, 250);
    EXPECT_LE(gap, 1000);

    ASSERT_EQ(SETPERIODOPROS(0, g, 60000), 0);
    ASSERT_TRUE(c.waitFor(4, 2000ms)); // the wait already running still ends after 300 ms
    auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(NEEDSTART(0, g), 0);
    ASSERT_TRUE(c.waitFor(5, 2000ms));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1500ms);
    EXPECT_EQ(SETPERIODOPROS(0, g, -1), -1);
}

// A group polling back to back whose records the test changes between cycles, on the group's own
// thread (its before-cycle callback), as a caller that owns the records may.
struct Steered {
    std::mutex m;
    std::function<void()> next; // run before the coming cycle
    std::atomic<int> cycles{0};
    static void before(void *p) {
        auto *s = static_cast<Steered *>(p);
        std::function<void()> f;
        {
            std::lock_guard l(s->m);
            f.swap(s->next);
        }
        if (f)
            f();
    }
    static void after(void *p) { ++static_cast<Steered *>(p)->cycles; }
    void beforeNextCycle(std::function<void()> f) {
        {
            std::lock_guard l(m);
            next = std::move(f);
        }
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard l(m);
                if (!next)
                    break;
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    void waitCycles(int more) {
        const int until = cycles + more;
        for (int i = 0; i < 2000 && cycles < until; ++i)
            std::this_thread::sleep_for(5ms);
    }
};

TEST_F(Client, EachCycleAsksForTheRecordsAsTheyAreNow) {
    start("normal");
    Steered steer;
    TPasspState a = record(0, 1, 0, 10), b = record(0, 1, 0, 11), c2 = record(0, 1, 0, 30);
    int g = CREATEGROUP2(0, 0, &steer, &Steered::before, &Steered::after);
    ASSERT_GE(g, 0);
    ASSERT_EQ(ADDPASSPORT(0, g, &a), 0);
    ASSERT_EQ(ADDPASSPORT(0, g, &b), 0);
    ASSERT_EQ(RESUMEGROUP(0, g), 0);
    steer.waitCycles(3);
    auto copy = [](TPasspState &r) {
        TPasspState out;
        COPYPASSPORTSTATE(0, &r, &out);
        return out;
    };
    EXPECT_FLOAT_EQ(analogValue(copy(a)), 10.5f);
    EXPECT_FLOAT_EQ(analogValue(copy(b)), 11.5f);

    // A head changed in place: the next cycles ask for the new passport; a station that is not in
    // the list gives "no connection" to its record only.
    steer.beforeNextCycle([&] {
        a.Head.PasspID = 20;
        b.Head.StationID = 77;
    });
    steer.waitCycles(3);
    EXPECT_FLOAT_EQ(analogValue(copy(a)), 20.5f);
    EXPECT_EQ(copy(a).Quality, 192);
    EXPECT_EQ(copy(b).Quality, kQualityNoAnswer);
    EXPECT_EQ(copy(b).State, psNoServer);

    // Records added and removed while the group runs.
    ASSERT_EQ(ADDPASSPORT(0, g, &c2), 0);
    steer.waitCycles(3);
    EXPECT_FLOAT_EQ(analogValue(copy(c2)), 30.5f);
    ASSERT_EQ(DELETEPASSPORT(0, g, &a), 0);
    setAnalogValue(a, -1.0f); // no longer the library's: never written again
    steer.beforeNextCycle([&] { b.Head.StationID = 0; });
    steer.waitCycles(3);
    EXPECT_FLOAT_EQ(analogValue(a), -1.0f);
    EXPECT_FLOAT_EQ(analogValue(copy(b)), 11.5f);
    EXPECT_EQ(copy(b).State, 0);
    EXPECT_FLOAT_EQ(analogValue(copy(c2)), 30.5f);
    EXPECT_EQ(DELETEGROUP(0, g), 0);
}

TEST_F(Client, GroupHandlesAndRecords) {
    start("normal");
    int a = CREATEGROUP2(0, 100, nullptr, nullptr, nullptr);
    int b = CREATEGROUP2(0, 100, nullptr, nullptr, nullptr);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(CREATEGROUP2(0, -1, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(DELETEGROUP(0, a), 0);
    EXPECT_EQ(DELETEGROUP(0, a), -1);
    EXPECT_EQ(CREATEGROUP2(0, 100, nullptr, nullptr, nullptr), 0); // lowest free slot again
    TPasspState r = record(0, 1, 0, 1);
    EXPECT_EQ(ADDPASSPORT(0, b, &r), 0);
    EXPECT_EQ(ADDPASSPORT(0, b, &r), 0); // not added twice
    int32_t count = 0;
    GETINFOOPROS(0, b, nullptr, &count, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ADDPASSPORT(0, b, nullptr), -1);
    EXPECT_EQ(ADDPASSPORT(0, 99, &r), -1);
    EXPECT_EQ(DELETEPASSPORT(0, b, &r), 0);
    EXPECT_EQ(DELETEPASSPORT(0, b, &r), -1);
    GETINFOOPROS(0, b, nullptr, &count, nullptr);
    EXPECT_EQ(count, 1); // the number of record slots: a freed slot still counts
    EXPECT_EQ(CLEARGROUP(0, b), 0);
    EXPECT_EQ(CLEARGROUP(0, 42), -1);
}

struct WriteCase {
    const char *scenario;
    int32_t code;
    const char *text; // WRITEPASSPORT2 with a 1 s time-out; nullptr = success
    friend void PrintTo(const WriteCase &w, std::ostream *os) { *os << w.scenario; }
};

class ClientWrites : public Client, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ClientWrites, CodesAndTexts) {
    const WriteCase &w = GetParam();
    start(w.scenario);
    TPasspState r = record(0, 1, 0, 10);
    setAnalogValue(r, 42.0f);
    r.State = 0;
    EXPECT_EQ(WRITEPASSPORT(0, &r), w.code);
    TPasspState r2 = record(0, 1, 0, 10);
    r2.State = 0;
    const char *t = WRITEPASSPORT2(0, &r2, 1, nullptr);
    if (w.text)
        EXPECT_EQ(utf8(t), w.text);
    else
        EXPECT_EQ(t, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, ClientWrites,
    ::testing::Values(WriteCase{"normal", 0, nullptr}, WriteCase{"write_late_old_id", 0, nullptr},
                      WriteCase{"write_refuse", 8, "Сервер блокировал запись. Запрещенный IP-адрес клиента."},
                      WriteCase{"write_error", 8, "Сервер возвратил ошибку. Запись значения невозможна."},
                      WriteCase{"write_garbage", 7, "Неправильный формат пришедшего ответа"},
                      // The module's refusal: its state's text from the server, asked at once.
                      WriteCase{"write_rejected", 8, "Текст состояния 106"},
                      WriteCase{"write_rejected_no_text", 8,
                                "AcqSrvClnt: Не удалось получить от сервера описание состояния 106"},
                      WriteCase{"write_silent", 10, "Нет ответа от СДД"}),
    [](const auto &info) { return std::string(info.param.scenario); });

TEST_F(Client, WriteArgumentsAndBusyWriter) {
    start("write_silent");
    EXPECT_EQ(WRITEPASSPORT(0, nullptr), 2);
    TPasspState unknown = record(9, 1, 0, 1);
    EXPECT_EQ(WRITEPASSPORT(0, &unknown), 3);
    EXPECT_EQ(utf8(WRITEPASSPORT2(0, &unknown, 1, nullptr)), "Не найдено описание соответствующей станции");
    EXPECT_EQ(utf8(WRITEPASSPORT2(0, nullptr, 1, nullptr)), "Переданный указатель равен нулю");
    TPasspState r = record(0, 1, 0, 1);
    EXPECT_EQ(utf8(WRITEPASSPORT2(0, &r, 0, nullptr)), "Время ожидания ответа задано меньше 1 секунды");

    // A second write while one waits for its answer.
    static std::atomic<int> waits{0};
    std::thread first([&] {
        TPasspState a = record(0, 1, 0, 1);
        WRITEPASSPORT2(0, &a, 2, [] { ++waits; });
    });
    while (waits == 0)
        std::this_thread::sleep_for(5ms);
    TPasspState b = record(0, 1, 0, 2);
    EXPECT_EQ(utf8(WRITEPASSPORT2(0, &b, 1, nullptr)), "Процедура записи состояния паспорта занята");
    first.join();
    EXPECT_GT(waits.load(), 1); // called between polls
}

TEST_F(Client, WriteAnsweredWithAnErrorStateGivesItsText) {
    start("write_bad_state");
    TPasspState r = record(0, 1, 0, 10);
    // The text itself, asked within the station's time-out: never a placeholder.
    EXPECT_EQ(utf8(WRITEPASSPORT2(0, &r, 1, nullptr)), "Текст состояния 106");
    EXPECT_EQ(r.State, 106);
}

TEST_F(Client, ErrorTextsFromCacheAndServer) {
    start("normal");
    TPasspState r = record(0, 1, 0, 10);
    r.State = 0;
    EXPECT_EQ(utf8(GETPASSPORTERROR(0, &r)), "AcqSrvClnt: Состояние параметра в норме");
    r.Quality = 255;
    r.State = 77;
    EXPECT_EQ(utf8(GETPASSPORTERROR(0, &r)), "AcqSrvClnt: Нет связи с Сервером Доступа к Данным !");
    r.Quality = 0;
    r.State = 222;
    EXPECT_EQ(utf8(GETPASSPORTERROR(0, &r)),
                 "AcqSrvClnt: На сервере нет разрешения для данной станции на чтение параметров !");
    // Other states: answered at once, the server's text arrives in the background.
    r.State = 105;
    std::string first = utf8(GETPASSPORTERROR(0, &r));
    EXPECT_NE(first.find("105"), std::string::npos);
    std::string later;
    for (int i = 0; i < 200 && later != "Текст состояния 105"; ++i) {
        std::this_thread::sleep_for(10ms);
        later = utf8(GETPASSPORTERROR(0, &r));
    }
    EXPECT_EQ(later, "Текст состояния 105");
}

// A known text is asked again in the background once it is a few seconds old, and the newer
// answer replaces it; meanwhile the known one is given at once.
TEST_F(Client, KnownErrorTextIsRefreshedInTheBackground) {
    start("text_numbered");
    TPasspState r = record(0, 1, 0, 10);
    r.State = 105;
    std::string text = utf8(GETPASSPORTERROR(0, &r));
    for (int i = 0; i < 200 && text != "Текст состояния 105, ответ 1"; ++i) {
        std::this_thread::sleep_for(10ms);
        text = utf8(GETPASSPORTERROR(0, &r));
    }
    ASSERT_EQ(text, "Текст состояния 105, ответ 1");
    std::this_thread::sleep_for(3100ms);
    EXPECT_EQ(utf8(GETPASSPORTERROR(0, &r)), "Текст состояния 105, ответ 1"); // at once, from the cache
    for (int i = 0; i < 200 && text != "Текст состояния 105, ответ 2"; ++i) {
        std::this_thread::sleep_for(10ms);
        text = utf8(GETPASSPORTERROR(0, &r));
    }
    EXPECT_EQ(text, "Текст состояния 105, ответ 2");
    EXPECT_EQ(utf8(GETPASSPORTERRORNOW(0, &r)), "Текст состояния 105, ответ 2"); // known: no new query
}

TEST(ClientNotInitialised, EveryExportRefuses) {
    TPasspState r{};
    EXPECT_EQ(DEINITIALIZE(0), -1);
    EXPECT_EQ(CREATEGROUP2(0, 100, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(ADDPASSPORT(0, 0, &r), -1);
    EXPECT_EQ(WRITEPASSPORT(0, &r), 1);
    EXPECT_EQ(utf8(WRITEPASSPORT2(0, &r, 1, nullptr)), "Библиотека не инициализирована");
    EXPECT_EQ(READHISTORYPASSPORT(0, &r, 0, 0), -1);
    TAcqSrvClntInit bad{0, "/no/such/project/P.vpr", ""};
    EXPECT_LT(INITIALIZE(0, &bad), 0);
}

// Without local settings, station 0 is the listed station named by LocalStationID, if it is one.
TEST(ClientStations, LocalStationIsAListedStation) {
    for (int localId : {44, 300, 0}) {
        SCOPED_TRACE(localId);
        TempProject p;
        p.writeStations("IgnoreLocalSettings=1\r\nLocalStationID=" + std::to_string(localId) + "\r\nQuanStations=1\r\n",
                        "[Station_1]\r\nOS=1\r\nID=44\r\nUDP_addr=127.0.0.1\r\n");
        acqclnt::StationTable t;
        ASSERT_TRUE(t.load(p.projectFile(), nullptr));
        ASSERT_NE(t.find(44), nullptr);
        EXPECT_EQ(t.find(0) != nullptr, localId == 44);
    }
}
