// SET-4TM meters against a scripted meter: values and their scaling, energy registers and their
// 600 s rule, clock correction, faults, the half-hour profile across a DST change and its cache.
#include <gtest/gtest.h>

#include "MetersKit.h"

using namespace meterstest;

namespace {

struct MeterCfg {
    uint8_t address = 7;
    std::vector<uint8_t> password{0x31, 0x32, 0x33, 0x34, 0x35, 0x36};
    uint16_t voltage = 1, current = 1, constant = 0;
    uint8_t tariffs = 0;
    uint32_t kinds = 0;
};

// Length of the module's runs: 3 + kinds + tariff runs.
int paramCount(const MeterCfg &c) {
    static const int runs[25] = {12, 3, 3, 4, 1, 1, 1, 1, 1, 7, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int n = 3, energy = 0;
    for (int k = 0; k <= 24; ++k)
        if (c.kinds & (1u << k)) {
            n += runs[k];
            energy += k >= 11 ? 2 : 0;
        }
    return n + energy * __builtin_popcount(c.tariffs);
}

std::vector<uint8_t> meterImage(const MeterCfg &c, int port, uint16_t protocol = 110, bool disabled = false) {
    const int n = paramCount(c);
    ImageBuilder ib{uint16_t(n)};
    std::vector<MapEntry> map;
    for (int k = 0; k < n; ++k)
        map.push_back({uint16_t(k), uint8_t(k == 2 ? 0 : 1)});
    ib.glob[2] = element(rt::BOOL, disabled ? 1 : 0, 0xC0);
    Bytes m;
    m.u16(0).u16(uint16_t(n)).u8(c.address).raw(c.password).u16(c.voltage).u16(c.current).u16(c.constant);
    m.u8(c.tariffs).u32(c.kinds);
    ib.tasks.push_back(taskRecord(1, 1, map, serialBody(uint8_t(port), 6, 8, 0, 0, protocol, 1, m.v)));
    return ib.build();
}

// The computer's clock moved to a chosen local (standard) time.
void computerTimeIs(RtDateTime target) {
    RtDateTime now{};
    rt::dtNow(&now);
    rt::setMeterClockShift(int32_t(int64_t(rt::dtSeconds(target)) - int64_t(rt::dtStdSeconds(now))));
}

} // namespace

TEST(Set4tm, PollReadsScaledValuesAndEnergyOncePer600s) {
    Bench bench;
    ASSERT_TRUE(bench.ptyOk());
    MeterCfg c;
    c.voltage = 10;
    c.current = 20;
    c.tariffs = 0x01;
    c.kinds = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 9) | (1u << 10) | (1u << 11) | (1u << 15);
    ASSERT_EQ(paramCount(c), 38);
    const RtDateTime meterClock = localNow(-100);
    const int month = localNow().month;
    const std::string energyMonth = "\"5," + std::to_string(0x30 + month) + ",0\":[4000,0,6000,0]";
    bench.peer("meters_set4tm.py",
               "{\"address\":7,\"password\":\"313233343536\",\"clock\":" + clockJson(meterClock) +
                   ",\"instant\":{\"0\":[129,2,3],\"5\":[64,0,100],\"17\":[0,90,60],\"33\":[0,0,50]},"
                   "\"two\":[513,1027],\"energy\":{\"5,0,0\":[10000,0,30000,0],\"5,0,1\":[5000,0,15000,0]," +
                   energyMonth + "}}");
    ASSERT_TRUE(bench.peerOk());
    ASSERT_TRUE(bench.start(meterImage(c, bench.port()))) << Messages::all();
    SerialTaskProc(0);

    EXPECT_NEAR(paramFloat(0), 100.0f, 3.0f);
    EXPECT_EQ(param(0).quality, 0xC0);
    EXPECT_EQ(paramInt(1), 1);
    EXPECT_EQ(param(1).quality, 0xC0);
    // Kind 0 (3-14): active sum negative, reactive phase 1 negative; x 200 (transformer).
    EXPECT_NEAR(paramFloat(3), -66051 / 1000.0 * 200, 0.05);
    EXPECT_NEAR(paramFloat(3 + 5), -0.1 * 200, 1e-4);
    // Kind 1 (15-17): phase 1 voltage x 10; kind 2 (18-20): phase 1 current x 20 x 0.001.
    EXPECT_NEAR(paramFloat(15), 23100 / 100.0 * 10, 1e-3);
    EXPECT_NEAR(paramFloat(18), 5.0 * 20 * 0.001, 1e-6);
    // Kind 9 (21-27): the meter clock; kind 10 (28-29).
    EXPECT_EQ(paramFloat(21), meterClock.second);
    EXPECT_EQ(paramFloat(23), meterClock.hour);
    EXPECT_EQ(paramFloat(26), meterClock.year);
    EXPECT_EQ(paramFloat(28), 513.0f);
    EXPECT_EQ(paramFloat(29), 1027.0f);
    // Energy (30-33 totals of kinds 11 and 15, 34-37 tariff 1): / (2 x 5000).
    EXPECT_FLOAT_EQ(paramFloat(30), 1.0f);
    EXPECT_FLOAT_EQ(paramFloat(31), 3.0f);
    EXPECT_FLOAT_EQ(paramFloat(32), 0.4f);
    EXPECT_FLOAT_EQ(paramFloat(33), 0.6f);
    EXPECT_FLOAT_EQ(paramFloat(34), 0.5f);
    EXPECT_FLOAT_EQ(paramFloat(35), 1.5f);

    SerialTaskProc(0); // within 600 s: no energy requests, the values stay
    EXPECT_FLOAT_EQ(paramFloat(30), 1.0f);
    EXPECT_EQ(param(30).quality, 0xC0);
    EXPECT_FLOAT_EQ(paramFloat(35), 1.5f);
    const auto reqs = bench.finishPeer();
    EXPECT_EQ(countFn(reqs, "0705"), 4);   // 2 kinds x 2 groups, first poll only
    EXPECT_EQ(countFn(reqs, "070812"), 1); // the meter's parameters once
    EXPECT_EQ(countFn(reqs, "0701313233343536"), 2);
}

// Clock correction: 16 s off at meter minute 40 and computer second 50, once a day.
TEST(Set4tm, ClockCorrectedOncePerDayInsideItsWindow) {
    struct Case {
        int meterMinute, offBy, expected;
    } cases[] = {{40, 16, 1}, {30, 16, 0}, {40, 200, 0}, {40, 10, 0}};
    for (const Case &k : cases) {
        Bench bench;
        ASSERT_TRUE(bench.ptyOk());
        MeterCfg c;
        c.kinds = 0x80000000u;
        RtDateTime computer{2026, 1, 15, 10, uint16_t(k.meterMinute), 50, 0, 1};
        RtDateTime meter = computer;
        rt::dtFromSeconds(rt::dtSeconds(computer) - uint32_t(k.offBy), meter);
        bench.peer("meters_set4tm.py",
                   "{\"address\":7,\"password\":\"313233343536\",\"clock\":" + clockJson(meter) + "}");
        ASSERT_TRUE(bench.peerOk());
        ASSERT_TRUE(bench.start(meterImage(c, bench.port())));
        computerTimeIs(computer);
        SerialTaskProc(0);
        SerialTaskProc(0);
        const auto reqs = bench.finishPeer();
        EXPECT_EQ(countFn(reqs, "07030d"), k.expected) << "minute " << k.meterMinute << " off " << k.offBy;
        if (k.expected) {
            EXPECT_EQ(countFn(reqs, "07030d50"), 1); // the computer's second in BCD
        }
    }
}

// A silent meter, an answer cut short, an unknown meter constant, a profile interval of 60, a
// wrong password: the module fails each poll.
TEST(Set4tm, FaultsFailTheModule) {
    const RtDateTime clock = localNow();
    struct Case {
        const char *name;
        std::string scenario;
        bool valuesLoseQuality;
    } cases[] = {
        {"silent", "\"silent\":true", false},
        {"cut", "\"cut\":{\"04\":7}", false},
        {"constant", "\"params\":[0,5,16]", true},
        {"interval", "\"interval\":60", false},
        {"password", "\"password\":\"000000000000\"", false},
    };
    for (const Case &k : cases) {
        Bench bench;
        ASSERT_TRUE(bench.ptyOk());
        MeterCfg c;
        c.kinds = 1u << 10;
        std::string sc = "{\"address\":7,\"clock\":" + clockJson(clock) + ",\"two\":[1,2]," + k.scenario;
        if (k.scenario.find("password") == std::string::npos)
            sc += ",\"password\":\"313233343536\"";
        bench.peer("meters_set4tm.py", sc + "}");
        ASSERT_TRUE(bench.peerOk());
        std::vector<uint8_t> image = meterImage(c, bench.port());
        ASSERT_TRUE(bench.start(image));
        rt::serialTasks().task[0].answerTimeout = 300;
        // A value the meter once gave, so that losing its quality shows.
        std::vector<TCtrlValue> glob(5);
        ASSERT_TRUE(GetGlobArray(5, glob.data()));
        glob[3] = element(rt::FLOAT, 0, 0xC0);
        glob[2] = element(rt::BOOL, 0, 0xC0);
        ASSERT_TRUE(SetGlobArray(5, glob.data()));
        SerialTaskProc(0);
        TSerialTaskInfo info{};
        ASSERT_TRUE(GetSerialTaskInfo(0, &info));
        EXPECT_EQ(info.errorCount, 1) << k.name;
        EXPECT_EQ(paramInt(1), 0) << k.name;
        EXPECT_EQ(param(1).quality, 0x18) << k.name;
        EXPECT_EQ(param(0).quality, 0x18) << k.name;
        EXPECT_EQ(param(3).quality, k.valuesLoseQuality ? 0x18 : 0xC0) << k.name;
        const auto reqs = bench.finishPeer();
        EXPECT_EQ(countFn(reqs, "070802"), 0) << k.name; // no value is read from a failed meter
    }
}

TEST(Set4tm, DisabledModuleIsNotPolled) {
    Bench bench;
    ASSERT_TRUE(bench.ptyOk());
    MeterCfg c;
    c.kinds = 1u << 10;
    bench.peer("meters_set4tm.py", "{\"address\":7,\"clock\":" + clockJson(localNow()) + "}");
    ASSERT_TRUE(bench.peerOk());
    ASSERT_TRUE(bench.start(meterImage(c, bench.port(), 110, true)));
    SerialTaskProc(0);
    EXPECT_EQ(param(0).quality, 0x18);
    EXPECT_EQ(param(1).quality, 0x18);
    THistRecord recs[4];
    uint16_t count = 77;
    EXPECT_EQ(GetHistoryST(0, 3, localNow(), localNow(), recs, 4, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(bench.finishPeer().empty());
}

namespace {
std::vector<int> header(int h, int d, int mo, int y, int winter) {
    auto bcd = [](int v) { return ((v / 10) << 4) | (v % 10); };
    std::vector<int> b{bcd(h), bcd(d), bcd(mo), bcd(y - 2000), winter, 30};
    int sum = 0;
    for (int x : b)
        sum += x;
    b.push_back(sum & 0xFF);
    b.push_back(0);
    return b;
}
std::string list(const std::vector<int> &v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? "," : "") + std::to_string(v[i]);
    return s + "]";
}
} // namespace

// The night summer time ends (2025-10-26, 03:00 summer -> 02:00 winter): the meter keeps hour 02
// twice; the profile is read through both and stamped with the right season.
TEST(Set4tm, ProfileAcrossDstChangeAndItsCache) {
    Bench bench;
    ASSERT_TRUE(bench.ptyOk());
    MeterCfg c;
    c.kinds = (1u << 5) | (1u << 6);
    // Memory from 0x0100: hours 00s, 01s, 02s, 02w, 03w, each a header and two slices.
    const int hours[5][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}};
    std::string memory = "{";
    int slice = 0;
    for (int h = 0; h < 5; ++h) {
        const int base = 0x100 + 24 * h;
        memory += "\"" + std::to_string(base) + "\":" + list(header(hours[h][0], 26, 10, 2025, hours[h][1])) + ",";
        for (int k = 0; k < 2; ++k, ++slice) {
            const int ch0 = 1000 * (slice + 1), ch1 = 10 * (slice + 1);
            memory += "\"" + std::to_string(base + 8 * (k + 1)) +
                      "\":" + list({ch0 >> 8, ch0 & 0xFF, ch1 >> 8, ch1 & 0xFF, 0, 0, 0, 0}) + ",";
        }
    }
    memory.back() = '}';
    bench.peer("meters_set4tm.py",
               "{\"address\":7,\"password\":\"313233343536\",\"clock\":" + clockJson(localNow()) +
                   ",\"last\":[0,5,26,10,2025],\"search\":{\"0,26,10,2025\":256},\"memory\":" + memory + "}");
    ASSERT_TRUE(bench.peerOk());
    ASSERT_TRUE(bench.start(meterImage(c, bench.port())));
    SerialTaskProc(0);
    ASSERT_EQ(paramInt(1), 1) << Messages::all();

    const RtDateTime from{2025, 10, 26, 1, 0, 0, 0, 0}, to{2025, 10, 26, 4, 0, 0, 0, 1};
    THistRecord recs[20] = {};
    uint16_t count = 0;
    Messages::lines().clear();
    ASSERT_EQ(GetHistoryST(0, 3, from, to, recs, 20, &count), 0) << Messages::all();
    EXPECT_TRUE(Messages::contains("SET4TM_GetHistory: 26.10.2025 01:00:00 (0) - 26.10.2025 04:00:00 (1)"));
    const int expect[8][3] = {{1, 30, 0}, {2, 0, 0}, {2, 30, 0}, {2, 0, 1},
                              {2, 30, 1}, {3, 0, 1}, {3, 30, 1}, {4, 0, 1}};
    ASSERT_EQ(count, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(recs[i].hour, expect[i][0]) << i;
        EXPECT_EQ(recs[i].minute, expect[i][1]) << i;
        EXPECT_EQ(recs[i].winter, expect[i][2]) << i;
        EXPECT_EQ(recs[i].second, 0);
        EXPECT_EQ(recs[i].value.quality, 0xC0);
        // Slice i + 2 of memory (hour 00 lies before the request): raw x 60 / (5000 x 2 x 30).
        EXPECT_NEAR(rt::elemFloat(recs[i].value), 1000.0 * (i + 3) * 0.0002, 1e-4) << i;
    }

    // Channel 2 of the same slices comes from the cache, without a request.
    Messages::lines().clear();
    count = 0;
    ASSERT_EQ(GetHistoryST(0, 4, from, to, recs, 20, &count), 0);
    EXPECT_TRUE(Messages::contains("SET4TM_ReadCachePowerHistory: 8")) << Messages::all();
    ASSERT_EQ(count, 8);
    EXPECT_NEAR(rt::elemFloat(recs[3].value), 10.0 * 6 * 0.0002, 1e-5);
    EXPECT_EQ(recs[3].hour, 2);
    EXPECT_EQ(recs[3].winter, 1);

    // Another begin: the cache is dropped and the meter read again.
    Messages::lines().clear();
    const RtDateTime later{2025, 10, 26, 2, 0, 0, 0, 1};
    count = 0;
    ASSERT_EQ(GetHistoryST(0, 3, later, to, recs, 20, &count), 0);
    EXPECT_TRUE(Messages::contains("CACHE error, cache count 8, time=26.10.2025 01:00:00 (0) querry time26.10.2025 "
                                   "02:00:00 (1)"))
        << Messages::all();
    const auto reqs = bench.finishPeer();
    EXPECT_EQ(countFn(reqs, "070328"), 1 + 3); // found at once; then 02 summer, 02 and 03 winter, not found
    EXPECT_EQ(countFn(reqs, "070603"), 5 * 3); // five hours of memory read once: the cache answered the rest
}

// Daily and monthly energy history: steps older than the meter keeps get no value.
TEST(Set4tm, EnergyHistoryByDayAndMonth) {
    Bench bench;
    ASSERT_TRUE(bench.ptyOk());
    MeterCfg c;
    c.kinds = (1u << 13) | (1u << 15);
    const RtDateTime now = localNow();
    const int prevMonth = now.month == 1 ? 12 : now.month - 1;
    bench.peer("meters_set4tm.py", "{\"address\":7,\"password\":\"313233343536\",\"clock\":" + clockJson(now) +
                                       ",\"energy\":{\"5,80,0\":[20000,0,0,0],\"5," + std::to_string(0x30 + prevMonth) +
                                       ",0\":[30000,0,0,0],\"5," + std::to_string(0x30 + now.month) +
                                       ",0\":[40000,0,0,0]}}");
    ASSERT_TRUE(bench.peerOk());
    ASSERT_TRUE(bench.start(meterImage(c, bench.port())));
    SerialTaskProc(0);
    THistRecord recs[20] = {};
    uint16_t count = 0;
    RtDateTime from = now, to = now;
    from.hour = to.hour = 0;
    from.minute = from.second = to.minute = to.second = 0;
    rt::dtSubInterval(from, RtDateTime{0, 0, 3, 0, 0, 0, 0, 0});
    ASSERT_EQ(GetHistoryST(0, 3, from, to, recs, 20, &count), 0);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(recs[0].value.quality, 0x18);
    EXPECT_EQ(recs[1].value.quality, 0x18);
    EXPECT_EQ(recs[2].value.quality, 0xC0);
    EXPECT_FLOAT_EQ(rt::elemFloat(recs[3].value), 2.0f);
    EXPECT_EQ(recs[3].day, now.day);

    RtDateTime monthFrom = now;
    monthFrom.year = uint16_t(now.month == 1 ? now.year - 1 : now.year);
    monthFrom.month = uint16_t(prevMonth);
    count = 0;
    ASSERT_EQ(GetHistoryST(0, 5, monthFrom, now, recs, 20, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_FLOAT_EQ(rt::elemFloat(recs[0].value), 3.0f);
    EXPECT_EQ(recs[0].day, 1);
    EXPECT_FLOAT_EQ(rt::elemFloat(recs[1].value), 4.0f);
    const auto reqs = bench.finishPeer();
    EXPECT_EQ(countFn(reqs, "070550"), 2); // yesterday and today only
}
