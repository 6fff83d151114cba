// Mercury 230 meters against a scripted meter, directly and through the tunnel.
#include <gtest/gtest.h>

#include "MetersKit.h"

using namespace meterstest;

namespace {

struct Cfg {
    uint16_t voltage = 1, current = 1;
    uint8_t tariffs = 0;
    uint32_t kinds = 0;
    int params = 0;
};

std::vector<uint8_t> image(const Cfg &c, int port, int32_t linkMode = 0) {
    ImageBuilder ib{uint16_t(c.params)};
    ib.linkMode = linkMode;
    std::vector<MapEntry> map;
    for (int k = 0; k < c.params; ++k)
        map.push_back({uint16_t(k), uint8_t(k == 2 ? 0 : 1)});
    ib.glob[2] = element(rt::BOOL, 0, 0xC0);
    Bytes m;
    m.u16(0).u16(uint16_t(c.params)).u8(7).raw({1, 2, 3, 4, 5, 6}).u16(c.voltage).u16(c.current).u16(0);
    m.u8(c.tariffs).u32(c.kinds);
    ib.tasks.push_back(taskRecord(1, 1, map, serialBody(uint8_t(port), 6, 8, 0, 0, 120, 1, m.v)));
    return ib.build();
}

class Merc230Poll : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(Merc230Poll, ValuesEnergyAndLastProfileRecord) {
    const bool tunnel = GetParam();
    Bench bench;
    ASSERT_TRUE(bench.ptyOk());
    Cfg c;
    c.voltage = 10;
    c.current = 20;
    c.tariffs = 0x01;
    c.kinds = (1u << 0) | (1u << 1) | (1u << 5) | (1u << 11) | (1u << 19);
    c.params = 27;
    const std::string record = "[8,18,0,10,1,38,30,220,5,0,0,0,0,0,0]"; // channel 1: 1500
    bench.peer("meters_merc230.py",
               std::string("{\"tunnel\":") + (tunnel ? "true" : "false") +
                   ",\"address\":7,\"password\":\"010203040506\",\"clock\":" + clockJson(localNow()) +
                   ",\"instant\":{\"0\":[129,16,39],\"17\":[0,60,90]},"
                   "\"energy\":{\"0,0\":[100000,0,250000,0],\"0,1\":[null,0,5000,0]},"
                   "\"memory2\":{\"1702\":[20000,0,40000,0],\"1719\":[10000,0,0,0]},"
                   "\"last\":[256,8,12,0,10,1,2026,30],\"records\":{\"256\":" +
                   record + "}}");
    ASSERT_TRUE(bench.peerOk());
    ASSERT_TRUE(bench.start(image(c, bench.port(), tunnel ? 228 : 0))) << Messages::all();
    SerialTaskProc(0);

    EXPECT_EQ(paramInt(1), 1);
    EXPECT_EQ(param(1).quality, 0xC0);
    EXPECT_EQ(rt::typeOf(param(1)), rt::BOOL);
    EXPECT_NEAR(paramFloat(0), 0.0f, 3.0f);
    EXPECT_NEAR(paramFloat(3), -755.36 * 200, 0.1); // (0x01 x 65536 + 0x27 x 256 + 0x10) / 100 x 200
    EXPECT_NEAR(paramFloat(15), 231.0 * 10, 1e-3);
    EXPECT_NEAR(paramFloat(18), 1500 * 60.0 / (2 * 5000 * 30), 1e-5);
    EXPECT_FLOAT_EQ(paramFloat(19), 100.0f);
    EXPECT_FLOAT_EQ(paramFloat(20), 250.0f);
    EXPECT_FLOAT_EQ(paramFloat(21), 2.0f);
    EXPECT_FLOAT_EQ(paramFloat(22), 4.0f);
    EXPECT_EQ(param(23).quality, 0x18); // 0xFFFFFFFF: no value
    EXPECT_FLOAT_EQ(paramFloat(24), 5.0f);
    EXPECT_FLOAT_EQ(paramFloat(25), 1.0f);

    SerialTaskProc(0); // energy stays locked for 600 s
    EXPECT_FLOAT_EQ(paramFloat(19), 100.0f);
    EXPECT_EQ(param(19).quality, 0xC0);
    const auto reqs = bench.finishPeer();
    if (tunnel) {
        ASSERT_GE(reqs.size(), 2u);
        EXPECT_NE(reqs[0].find("000004000001163204"), std::string::npos) << reqs[0];
        EXPECT_NE(reqs[1].find("000004000002163204"), std::string::npos) << reqs[1];
    } else {
        EXPECT_EQ(countFn(reqs, "0705"), 2);
        EXPECT_EQ(countFn(reqs, "070602"), 2);
        EXPECT_EQ(countFn(reqs, "070812"), 1); // the constant once: the next poll follows a good one
    }
}

INSTANTIATE_TEST_SUITE_P(Mode, Merc230Poll, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Tunnel" : "Direct"; });

// A clock 200 s behind is set (the bound is 240 s here).
TEST(Merc230, ClockTwoHundredSecondsBehindIsCorrected) {
    Bench bench;
    ASSERT_TRUE(bench.ptyOk());
    Cfg c;
    c.kinds = 0x80000000u;
    c.params = 3;
    const RtDateTime computer{2026, 1, 15, 10, 40, 50, 0, 1};
    RtDateTime meter = computer;
    rt::dtFromSeconds(rt::dtSeconds(computer) - 200, meter);
    bench.peer("meters_merc230.py", "{\"address\":7,\"password\":\"010203040506\",\"clock\":" + clockJson(meter) + "}");
    ASSERT_TRUE(bench.peerOk());
    ASSERT_TRUE(bench.start(image(c, bench.port())));
    RtDateTime now{};
    rt::dtNow(&now);
    rt::setMeterClockShift(int32_t(int64_t(rt::dtSeconds(computer)) - int64_t(rt::dtStdSeconds(now))));
    SerialTaskProc(0);
    EXPECT_NEAR(paramFloat(0), 200.0f, 2.0f);
    const auto reqs = bench.finishPeer();
    EXPECT_EQ(countFn(reqs, "07030d"), 1);
}

TEST(Merc230, HistoryProfileCacheAndEnergyWithStatusAnswer) {
    Bench bench;
    ASSERT_TRUE(bench.ptyOk());
    Cfg c;
    c.kinds = (1u << 5) | (1u << 6) | (1u << 15);
    c.params = 7;
    const RtDateTime now = localNow();
    RtDateTime prevMonth{uint16_t(now.month == 1 ? now.year - 1 : now.year),
                         uint16_t(now.month == 1 ? 12 : now.month - 1),
                         1,
                         0,
                         0,
                         0,
                         0,
                         1};
    const std::string prevKey = std::to_string(0x30 + prevMonth.month) + ",0";
    const std::string curKey = std::to_string(0x30 + now.month) + ",0";
    // Records 14, 15, 16 (addresses 0xE0, 0xF0, 0x100) of 2026-01-10 11:00, 11:30 (stamped 11:00
    // by mistake) and 12:00, winter time.
    bench.peer("meters_merc230.py", "{\"address\":7,\"password\":\"010203040506\",\"clock\":" + clockJson(now) +
                                        ",\"last\":[256,8,12,0,10,1,2026,30],\"version\":[7,0,9],\"records\":{"
                                        "\"224\":[8,17,0,16,1,38,30,184,11,0,0,0,0,0,0],"
                                        "\"240\":[8,17,0,16,1,38,30,1,0,1,0,0,0,0,0],"
                                        "\"256\":[8,18,0,16,1,38,30,255,255,88,2,0,0,0,0]},"
                                        "\"status\":{\"" +
                                        prevKey + "\":5},\"energy\":{\"" + prevKey + "\":[1000,0,0,0],\"" + curKey +
                                        "\":[7000,0,0,0]}}");
    ASSERT_TRUE(bench.peerOk());
    ASSERT_TRUE(bench.start(image(c, bench.port())));
    THistRecord recs[12] = {};
    uint16_t count = 5;
    const RtDateTime from{2026, 1, 10, 11, 0, 0, 0, 1}, to{2026, 1, 10, 13, 0, 0, 0, 1};
    EXPECT_EQ(GetHistoryST(0, 3, from, to, recs, 12, &count), 0); // before the first step
    EXPECT_EQ(count, 0);
    SerialTaskProc(0);
    EXPECT_EQ(GetHistoryST(0, 1, from, to, recs, 12, &count), 0); // the link state has no history
    EXPECT_EQ(count, 0);

    ASSERT_EQ(GetHistoryST(0, 3, from, to, recs, 12, &count), 0);
    ASSERT_EQ(count, 3); // up to the last record (12:00), not to 13:00
    EXPECT_EQ(recs[0].hour, 11);
    EXPECT_EQ(recs[0].minute, 0);
    EXPECT_EQ(recs[0].value.quality, 0xC0);
    EXPECT_NEAR(rt::elemFloat(recs[0].value), 3000 * 60.0 / (2 * 5000 * 30), 1e-5);
    EXPECT_EQ(recs[1].minute, 30);
    EXPECT_EQ(recs[1].value.quality, 0x18); // the record's own time differs
    EXPECT_EQ(recs[2].hour, 12);
    EXPECT_EQ(recs[2].value.quality, 0x18); // 0xFFFF
    count = 0;
    ASSERT_EQ(GetHistoryST(0, 4, from, to, recs, 12, &count), 0); // channel 2 from the cache
    ASSERT_EQ(count, 3);
    EXPECT_NEAR(rt::elemFloat(recs[2].value), 600 * 60.0 / (2 * 5000 * 30), 1e-5);

    // Monthly energy: the first month answers status 5 (the channel is opened again), the next a value.
    count = 0;
    ASSERT_EQ(GetHistoryST(0, 5, prevMonth, now, recs, 12, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(recs[0].value.quality, 0x18);
    EXPECT_EQ(recs[1].value.quality, 0xC0);
    EXPECT_FLOAT_EQ(rt::elemFloat(recs[1].value), 7.0f);
    EXPECT_EQ(recs[1].month, now.month);
    EXPECT_EQ(recs[1].day, 1);
    const auto reqs = bench.finishPeer();
    EXPECT_EQ(countFn(reqs, "070603"), 3 + 1);     // three records for the history, one for the poll
    EXPECT_EQ(countFn(reqs, "070101"), 1 + 1 + 2); // poll, profile history, energy history twice
}

// A meter constant code the runtime does not know fails the module; no value is scaled with it.
TEST(Merc230, UnknownConstantFailsTheModule) {
    Bench bench;
    ASSERT_TRUE(bench.ptyOk());
    Cfg c;
    c.kinds = 1u << 11;
    c.params = 5;
    bench.peer("meters_merc230.py",
               "{\"address\":7,\"password\":\"010203040506\",\"constant\":7,\"clock\":" + clockJson(localNow()) + "}");
    ASSERT_TRUE(bench.peerOk());
    ASSERT_TRUE(bench.start(image(c, bench.port())));
    SerialTaskProc(0);
    EXPECT_EQ(paramInt(1), 0);
    EXPECT_EQ(param(1).quality, 0xC0);
    EXPECT_EQ(param(3).quality, 0x18);
    const auto reqs = bench.finishPeer();
    EXPECT_EQ(countFn(reqs, "0705"), 0);
    EXPECT_EQ(countFn(reqs, "070400"), 0);
}

// In tunnel mode the exchange start of a serial task sends the tunnel's start command, whichever
// protocols the process loaded before (this image has none that starts the tunnel itself).
TEST(TunnelMode, ExchangeStartSendsTheStartCommand) {
    Bench bench;
    ASSERT_TRUE(bench.ptyOk());
    bench.peer("meters_merc230.py", "{\"tunnel\":true,\"address\":7,\"clock\":" + clockJson(localNow()) + "}");
    ASSERT_TRUE(bench.peerOk());
    Cfg c;
    c.params = 3;
    ASSERT_TRUE(bench.start(image(c, bench.port(), 228))) << Messages::all();
    EXPECT_EQ(rt::exchangeStart(rt::serialTasks().task[0]), 0);
    const auto reqs = bench.finishPeer();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].substr(16, 8), "011a3204") << reqs[0]; // the command after the envelope's head
}
