// PLC packets, the check code, the tunnel envelope and the concentrator protocol against a
// scripted concentrator.
#include <gtest/gtest.h>

#include <cstring>

#include "MetersKit.h"
#include "SerialTask.h"

using namespace meterstest;

// Pins both CRCs to their value for the nine digits "123456789", then builds a one-byte request
// and checks its layout byte by byte.
TEST(PlcPacket, KnownAnswers) {
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(rt::plcCrc24(digits, 9), 0x21CF02u);
    EXPECT_EQ(rt::meterCrc16(digits, 9), 0x4B37u);

    // The caller puts the data at offset 8 beforehand and the builder fills in what surrounds it.
    // Ten bytes result: 3 of CRC, 2 of 0xFF, 2 of address with the low byte first, 1 of length, 1
    // of data and 1 of checksum.
    uint8_t buf[16] = {};
    buf[8] = 0x81;
    EXPECT_EQ(rt::plcBuildRequest(buf, 0x1234, 1), 10u);
    const uint8_t middle[] = {0xFF, 0xFF, 0x34, 0x12, 0x01, 0x81};
    EXPECT_EQ(std::memcmp(buf + 3, middle, 6), 0);
    // The checksum closes the packet: one less than the data byte 0x81.
    EXPECT_EQ(buf[9], 0x80);
    // The CRC covers the five bytes from offset 3 to the length and leaves out the data, which has
    // the checksum. It is stored low byte first in front of them.
    const uint32_t crc = rt::plcCrc24(middle, 5);
    EXPECT_EQ(buf[0], uint8_t(crc));
    EXPECT_EQ(buf[1], uint8_t(crc >> 8));
    EXPECT_EQ(buf[2], uint8_t(crc >> 16));
}

TEST(PlcPacket, CheckCodeCorrectsTwoBitsExhaustively) {
    EXPECT_EQ(rt::checkByteOf(0x01), 0xD4);
    EXPECT_EQ(rt::checkByteOf(0x03), 0xD4 ^ 0xA9);
    EXPECT_EQ(rt::checkByteOf(0x80), 0x6A);
    // A code word holds the data in its low byte and the check byte in its high one.
    auto word = [](int v) { return uint16_t(v | (rt::checkByteOf(uint8_t(v)) << 8)); };
    int minimum = 16;
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            minimum = std::min(minimum, __builtin_popcount(unsigned(word(a) ^ word(b))));
    // Distance 5 is what makes two-bit correction unambiguous: a word with two errors is still at
    // least three bits from any other valid word.
    EXPECT_EQ(minimum, 5);
    int wrong = 0;
    for (int v = 0; v < 256; ++v) {
        const uint16_t w = word(v);
        for (int i = 0; i < 16; ++i)
            for (int j = i; j < 16; ++j) {
                // With i equal to j a single bit is flipped, otherwise two. That makes 16 + 120 =
                // 136 damaged forms of each of the 256 words.
                const uint16_t e = uint16_t(w ^ (1u << i) ^ (i == j ? 0u : 1u << j));
                uint8_t d = 0;
                if (!rt::checkDecode(e, &d) || d != v)
                    ++wrong;
            }
    }
    EXPECT_EQ(wrong, 0);
    // Words three or more bits away from every valid word are refused.
    int far = 0, accepted = 0;
    for (int w = 0; w < 65536; ++w) {
        int nearest = 16;
        for (int v = 0; v < 256; ++v)
            nearest = std::min(nearest, __builtin_popcount(unsigned(w ^ word(v))));
        // Each valid word has 1 + 16 + 120 = 137 words within two bits, and at distance 5 these
        // groups do not overlap. So 65536 - 256 x 137 = 30464 words have to be refused.
        if (nearest >= 3) {
            ++far;
            if (rt::checkDecode(uint16_t(w), nullptr))
                ++accepted;
        }
    }
    // Keeps the next check from passing merely because no such word was found.
    EXPECT_GT(far, 0);
    EXPECT_EQ(accepted, 0);
}

TEST(PlcPacket, EnvelopeRoundTripAndDamage) {
    uint8_t buf[64] = {0x10, 0x20, 0x30};
    const uint32_t len = rt::plcWrap(buf, 3, 1);
    // The envelope adds nine bytes: a head of 8 before the payload and a checksum after it.
    // Wrapping works in place, so the buffer needs that room.
    ASSERT_EQ(len, 12u);
    EXPECT_EQ(buf[5], 3);
    EXPECT_EQ(buf[7], 1);
    // The sum of the payload, 0x10 + 0x20 + 0x30 = 0x60, less one.
    EXPECT_EQ(buf[11], uint8_t(0x60 - 1));
    uint8_t copy[64];
    std::memcpy(copy, buf, sizeof buf);
    EXPECT_EQ(rt::plcUnwrap(copy, len), 3u);
    EXPECT_EQ(copy[0], 0x10);
    EXPECT_EQ(copy[2], 0x30);
    // One flipped bit each in the head (1 and 6), the payload (9) and the checksum (11).
    // Unwrapping moves the payload to the front of the buffer, so each round starts from a new
    // copy.
    for (int at : {1, 6, 9, 11}) {
        std::memcpy(copy, buf, sizeof buf);
        copy[at] ^= 0x04;
        EXPECT_EQ(rt::plcUnwrap(copy, len), 0u) << "damaged byte " << at;
    }
    std::memcpy(copy, buf, sizeof buf);
    EXPECT_EQ(rt::plcUnwrap(copy, len - 1), 0u); // cut short
}

// Answers of a concentrator to a request for device 0x1234, damaged in each way.
TEST(PlcPacket, AnswerChecks) {
    rt::SerialTask task;
    task.ProtocolType = 180;
    uint8_t req[16] = {};
    req[8] = 0x81;
    rt::plcBuildRequest(req, 0x1234, 1);
    // Builds an answer with the request builder, which supplies the length and the data checksum.
    // The addresses are rewritten afterwards, so the CRC over bytes 3 to 7 has to be computed
    // again; the checksum covers only data and stays valid.
    auto answer = [](uint16_t from, std::vector<uint8_t> data) {
        std::vector<uint8_t> a(8 + data.size() + 1);
        std::memcpy(a.data() + 8, data.data(), data.size());
        rt::plcBuildRequest(a.data(), 0xFFFF, uint8_t(data.size()));
        a[3] = uint8_t(from); // an answer swaps the two addresses
        a[4] = uint8_t(from >> 8);
        a[5] = a[6] = 0xFF;
        const uint32_t crc = rt::plcCrc24(a.data() + 3, 5);
        a[0] = uint8_t(crc);
        a[1] = uint8_t(crc >> 8);
        a[2] = uint8_t(crc >> 16);
        return a;
    };
    const std::vector<uint8_t> good = answer(0x1234, {0x81, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(rt::plcCheckAnswer(task, req, good.data(), uint32_t(good.size())), 0);
    // The CRC and checksum of this answer are right, so only the sender's address can be the
    // reason for refusing it.
    const std::vector<uint8_t> other = answer(0x1235, {0x81, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(rt::plcCheckAnswer(task, req, other.data(), uint32_t(other.size())), rt::kPlcAddressError);
    std::vector<uint8_t> bad = good;
    bad[1] ^= 0x10;
    EXPECT_EQ(rt::plcCheckAnswer(task, req, bad.data(), uint32_t(bad.size())), rt::kPlcCrcError);
    bad = good;
    bad.back() ^= 0x10;
    EXPECT_EQ(rt::plcCheckAnswer(task, req, bad.data(), uint32_t(bad.size())), rt::kPlcChecksumError);
    // The whole answer is 8 + 8 + 1 = 17 bytes; 10 and 16 both disagree with the length byte
    // inside it.
    EXPECT_EQ(rt::plcCheckAnswer(task, req, good.data(), 10), rt::kPlcLengthError);
    EXPECT_EQ(rt::plcCheckAnswer(task, req, good.data(), uint32_t(good.size() - 1)), rt::kPlcLengthError);
    // The same 17 bytes that pass under protocol type 180 are refused under 110, so the length
    // check depends on the task's protocol.
    task.ProtocolType = 110;
    EXPECT_EQ(rt::plcCheckAnswer(task, req, good.data(), uint32_t(good.size())), rt::kPlcLengthError);
}

namespace {

std::vector<uint8_t> plcModule(uint16_t first, uint16_t count, const std::string &name) {
    Bytes b;
    b.u16(first).u16(count).text(name, 9).u8('X').u8(0x5A);
    // The fields above take 2 + 2 + 9 + 1 + 1 = 15 bytes; zeros fill the record up to its fixed
    // 44. The records lie back to back in the task body, so a wrong size would shift the following
    // ones.
    for (int i = 15; i < 44; ++i)
        b.u8(0);
    return b.v;
}

// Collects the modules of one task: their parameter map, their joined records, their number and
// the next free parameter index. Parameters are numbered without gaps in the order of the add
// calls, which the fixed indices in the tests rely on.
struct Layout {
    std::vector<MapEntry> map;
    std::vector<uint8_t> modules;
    int count = 0;
    int next = 0;
};

// A module with `n` parameters; `inputs` (indices within the module) take initial values.
void add(Layout &l, ImageBuilder &ib, const std::string &name, int n,
         const std::vector<std::pair<int, TCtrlValue>> &inputs) {
    const int first = l.next;
    for (int k = 0; k < n; ++k)
        l.map.push_back({uint16_t(first + k), 1});
    // An input is marked 0 in the map, where the other parameters have 1, and its value goes into
    // the image's globals at the same index. The builder must therefore have been made with enough
    // globals for all modules.
    for (auto &[k, e] : inputs) {
        l.map[size_t(first + k)].second = 0;
        ib.glob[size_t(first + k)] = e;
    }
    const auto rec = plcModule(uint16_t(first), uint16_t(n), name);
    l.modules.insert(l.modules.end(), rec.begin(), rec.end());
    l.next += n;
    ++l.count;
}

TCtrlValue boolIn(bool v) {
    return element(rt::BOOL, v ? 1 : 0, 0xC0);
}
TCtrlValue intIn(int v) {
    return element(rt::INT, uint32_t(v), 0xC0);
}

// One meter record of the scenario. `flip` is the mask of bits to invert in the code word of
// `data`, 0 for an undamaged one. The time stops at the minute.
std::string rec(int code, int value, int data, int flip, const RtDateTime &t) {
    return "[" + std::to_string(code) + "," + std::to_string(value) + "," + std::to_string(data) + "," +
           std::to_string(flip) + "," + std::to_string(t.minute) + "," + std::to_string(t.hour) + "," +
           std::to_string(t.day) + "," + std::to_string(t.month) + "," + std::to_string(t.year) + "]";
}

// A word three bits or more from every valid word, as the flip of the word of data 0.
int farFlip() {
    for (int w = 0; w < 65536; ++w) {
        int nearest = 16;
        for (int v = 0; v < 256; ++v)
            nearest = std::min(nearest, __builtin_popcount(unsigned(w ^ (v | (rt::checkByteOf(uint8_t(v)) << 8)))));
        if (nearest >= 3)
            return w; // data 0 has the word 0
    }
    // A mask of 0 would mean no damage at all. The loop returns earlier, since the check code
    // leaves many words this far out.
    return 0;
}

// Records carry neither seconds nor the winter flag, so these are cleared before a packed time is
// compared with a parameter.
RtDateTime minuteOf(RtDateTime t) {
    t.second = 0;
    t.msec = 0;
    t.winter = 0;
    return t;
}

class Concentrators : public ::testing::TestWithParam<bool> {};

} // namespace

// Clocks, monthly registers, the check code, disabled and unknown modules, direct and tunnelled.
TEST_P(Concentrators, PollReadsClocksAndTariffs) {
    const bool tunnel = GetParam();
    Bench bench;
    ASSERT_TRUE(bench.ptyOk());
    // The seven modules below take 4 + 4 + 6 + 10 + 4 + 6 + 6 = 40 parameters.
    ImageBuilder ib(40);
    ib.linkMode = tunnel ? 228 : 0;
    Layout l;
    add(l, ib, "MPLC225.1", 4, {{1, intIn(0x0101)}, {3, boolIn(false)}});  // 0-3
    add(l, ib, "MPLC225.1", 4, {{1, intIn(0x0202)}, {3, boolIn(false)}});  // 4-7, silent
    add(l, ib, "MPLC-1TAR", 6, {{3, intIn(0x1111)}, {5, boolIn(false)}});  // 8-13
    add(l, ib, "MPLC-2TAR", 10, {{7, intIn(0x2222)}, {9, boolIn(false)}}); // 14-23
    add(l, ib, "OTHER", 4, {{1, intIn(0x3333)}, {3, boolIn(false)}});      // 24-27
    add(l, ib, "MPLC-1TAR", 6, {{3, intIn(0x4444)}, {5, boolIn(true)}});   // 28-33, disabled
    add(l, ib, "MPLC-1TAR", 6, {{3, intIn(0x5555)}, {5, boolIn(false)}});  // 34-39, no reading
    ib.tasks.push_back(
        taskRecord(1, 1, l.map, serialBody(uint8_t(bench.port()), 6, 8, 0, 0, 180, uint16_t(l.count), l.modules)));

    const RtDateTime h2 = minuteOf(localNow(-7200)), h1 = minuteOf(localNow(-3600)), m30 = minuteOf(localNow(-1800));
    RtDateTime prev{};
    const RtDateTime now = localNow();
    // In January the previous month is December of the year before.
    prev.year = now.month == 1 ? uint16_t(now.year - 1) : now.year;
    prev.month = now.month == 1 ? 12 : uint16_t(now.month - 1);
    prev.day = 15;
    prev.hour = 12;
    // The keys are the module numbers in decimal: 257 is 0x0101, 4369 is 0x1111 and 8738 is
    // 0x2222. For 4369 the mask 0x0101 damages one data bit and one check bit, which is
    // correctable, so 150 wins over the older 100. The newest record, 999, cannot be decoded and
    // must not win. Value 80 has one wrong bit and belongs to the previous month. The 555 of code
    // 5 must not appear in the values checked below.
    const std::string scenario =
        // The silent concentrator only in direct mode: the tunnel waits 5 s for an answer.
        std::string("{\"tunnel\":") + (tunnel ? "true" : "false") + ",\"silent\":[" + (tunnel ? "" : "514") +
        "],\"concentrators\":{" + "\"257\":{\"clock\":[5,6,7,3,8,9,2026],\"meters\":{" + "\"4369\":[" +
        rec(15, 100, 0x5A, 0, h2) + "," + rec(31, 150, 0x33, 0x0101, h1) + "," + rec(15, 999, 0, farFlip(), m30) + "," +
        rec(15, 80, 7, 0x4000, prev) + "]," + "\"8738\":[" + rec(0, 200, 1, 0, h1) + "," + rec(16, 190, 2, 0, prev) +
        "," + rec(5, 555, 3, 0, h1) + "]}}," + "\"514\":{\"clock\":[0,0,0,0,1,1,2026]}}}";
    bench.peer("meters_concentrator.py", scenario);
    ASSERT_TRUE(bench.peerOk());
    ASSERT_TRUE(bench.start(ib.build())) << Messages::all();
    EXPECT_TRUE(Messages::contains("  #01: MPLC225.1 0x5A (0, 4)")) << Messages::all();
    SerialTaskProc(0);

    // Concentrators: the clock of the first, nothing from the silent one.
    RtDateTime clock{2026, 9, 8, 7, 6, 5, 0, 0};
    // The scripted clock lists second, minute, hour, weekday, day, month and year, so
    // [5,6,7,3,8,9,2026] is 2026-09-08 07:06:05.
    EXPECT_EQ(rt::typeOf(param(0)), rt::DATETIME);
    EXPECT_EQ(param(0).quality, 0xC0);
    EXPECT_EQ(paramRaw(0), packed(clock));
    EXPECT_EQ(paramInt(2), 1);
    // In tunnel mode the second concentrator is not silenced, so its clock and link state are good
    // there.
    EXPECT_EQ(param(4).quality, tunnel ? 0xC0 : 0x18);
    EXPECT_EQ(paramInt(6), tunnel ? 1 : 0);

    // Single-tariff meter: the latest decodable reading (two bit errors corrected), the 3-bit one skipped.
    EXPECT_EQ(paramRaw(8), packed(h1));
    EXPECT_EQ(paramInt(9), 150);
    EXPECT_EQ(param(9).quality, 0xC0);
    EXPECT_EQ(paramInt(10), 80);
    EXPECT_EQ(param(10).quality, 0xC0);
    EXPECT_EQ(paramInt(12), 1);

    // Two-tariff meter with tariff 1 only: tariff 2 has no value, the sums are tariff 1's.
    EXPECT_EQ(paramInt(15), 200);
    EXPECT_EQ(paramInt(16), 190);
    EXPECT_EQ(param(17).quality, 0x18);
    EXPECT_EQ(param(18).quality, 0x18);
    // A sum stays good while one tariff has a value; the missing tariff neither spoils its quality
    // nor changes it.
    EXPECT_EQ(paramInt(19), 200);
    EXPECT_EQ(param(19).quality, 0xC0);
    EXPECT_EQ(paramInt(20), 190);
    EXPECT_EQ(param(20).quality, 0xC0);
    EXPECT_EQ(paramInt(22), 1);

    // No reading: values without quality, link off.
    EXPECT_EQ(param(34).quality, 0x18);
    EXPECT_EQ(param(35).quality, 0x18);
    EXPECT_EQ(paramInt(38), 0);

    const auto reqs = bench.finishPeer();
    std::string all;
    for (auto &r : reqs)
        all += r + "\n";
    // Both bytes of each meter number are equal, so the search does not depend on byte order.
    // Finding 851111 below shows that the pattern does match a polled meter.
    EXPECT_EQ(all.find("853333"), std::string::npos) << all; // kind 0: never polled
    EXPECT_EQ(all.find("854444"), std::string::npos) << all; // disabled
    EXPECT_NE(all.find("851111"), std::string::npos) << all;
    if (tunnel) {
        ASSERT_FALSE(reqs.empty());
        // The tunnel's start command has to be the very first request, ahead of any poll.
        EXPECT_NE(reqs.front().find("0000040000011a3204"), std::string::npos) << reqs.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Mode, Concentrators, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Tunnel" : "Direct"; });

// Damaged answers of a concentrator leave its clock without a value and count as errors.
TEST(ConcentratorAnswers, DamagedAnswersFail) {
    // Each kind of damage gets its own bench, so the error count and the request list start from
    // zero.
    for (const char *damage : {"crc", "address", "checksum", "short"}) {
        Bench bench;
        ASSERT_TRUE(bench.ptyOk());
        ImageBuilder ib(4);
        Layout l;
        add(l, ib, "MPLC225.1", 4, {{1, intIn(0x0101)}, {3, boolIn(false)}});
        ib.tasks.push_back(taskRecord(1, 1, l.map, serialBody(uint8_t(bench.port()), 6, 8, 0, 0, 180, 1, l.modules)));
        bench.peer("meters_concentrator.py", std::string("{\"damage\":{\"257\":\"") + damage +
                                                 "\"},\"concentrators\":{\"257\":{\"clock\":[1,2,3,4,5,6,2026]}}}");
        ASSERT_TRUE(bench.peerOk());
        ASSERT_TRUE(bench.start(ib.build()));
        SerialTaskProc(0);
        TSerialTaskInfo info{};
        ASSERT_TRUE(GetSerialTaskInfo(0, &info));
        EXPECT_EQ(info.errorCount, 1) << damage;
        EXPECT_EQ(param(0).quality, 0x18) << damage;
        EXPECT_EQ(paramInt(2), 0) << damage;
        // One request only: a damaged answer is not asked for again within the step.
        EXPECT_EQ(bench.finishPeer().size(), 1u) << damage;
    }
}

// A meter without a fresh reading keeps its values (and shows the link down) until a day after
// its last good poll.
TEST(ConcentratorAnswers, ValuesOutliveAStepWithoutReading) {
    Bench bench;
    ASSERT_TRUE(bench.ptyOk());
    ImageBuilder ib(10);
    Layout l;
    add(l, ib, "MPLC225.1", 4, {{1, intIn(0x0101)}, {3, boolIn(false)}});
    add(l, ib, "MPLC-1TAR", 6, {{3, intIn(0x1111)}, {5, boolIn(false)}});
    ib.tasks.push_back(taskRecord(1, 1, l.map, serialBody(uint8_t(bench.port()), 6, 8, 0, 0, 180, 2, l.modules)));
    const RtDateTime h1 = minuteOf(localNow(-3600));
    // With "once" the script hands out the meter's record a single time, so the second step finds
    // none.
    bench.peer("meters_concentrator.py", "{\"once\":true,\"concentrators\":{\"257\":{\"clock\":[1,2,3,4,5,6,2026],"
                                         "\"meters\":{\"4369\":[" +
                                             rec(15, 321, 9, 0, h1) + "]}}}}");
    ASSERT_TRUE(bench.peerOk());
    ASSERT_TRUE(bench.start(ib.build()));
    SerialTaskProc(0);
    // The meter's module starts at parameter 4: time in 4, value in 5, link state in 8.
    EXPECT_EQ(paramInt(5), 321);
    EXPECT_EQ(paramInt(8), 1);
    SerialTaskProc(0); // the concentrator answers, without the meter's records
    // The link state drops at once, while value and time keep quality 0xC0. Both steps run back to
    // back, well inside the day.
    EXPECT_EQ(paramInt(8), 0);
    EXPECT_EQ(paramInt(5), 321);
    EXPECT_EQ(param(5).quality, 0xC0);
    EXPECT_EQ(param(4).quality, 0xC0);
    bench.finishPeer();
}
