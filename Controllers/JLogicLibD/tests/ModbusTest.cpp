// Modbus master against a libmodbus server (TCP on 127.0.0.1, RTU on a pseudo-terminal) and a
// scripted slave for split and late answers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <unistd.h>

#include "FreePort.h"
#include "ImageBuilder.h"
#include "JLogicLibD.h"
#include "ModbusServer.h"
#include "ParamOps.h"
#include "ProtoModbus.h"
#include "RtDateTime.h"
#include "TestPeers.h"

using namespace jltest;

namespace {

// fn picks the role of a point: 0 is a status point that sends no request, 1 to 4 read, and 5 and
// above write. The default scale of 1 and the full mask leave the register value as it is, so
// short lists such as {10, 3, 11} are enough for most cases.
struct Pt {
    uint16_t addr;
    uint8_t fn;
    uint8_t type;
    float scale = 1.0f;
    uint16_t mask = 0xFFFF;
};

// One Modbus task with one module; task parameter k is global parameter k, reads and status
// points are outputs, writes are inputs.
std::vector<uint8_t> modbusImage(const Settings &ts, const Settings &ms, const std::vector<Pt> &pts) {
    ImageBuilder ib(uint16_t(pts.size()));
    std::vector<MapEntry> map;
    Bytes data;
    for (size_t k = 0; k < pts.size(); ++k) {
        // Function codes 1 to 4 read and 5, 6, 15 and 16 write, so one comparison gives the
        // direction. The map flag follows it: 0 for a write, whose value the runtime takes from
        // the parameter, and 1 for a point the runtime fills.
        const bool write = pts[k].fn >= 5;
        map.push_back({uint16_t(k), uint8_t(write ? 0 : 1)});
        // The order and width of these fields make up the binary point record: address, function,
        // type, scale, mask. SepamClockAndBroadcastWrite lays out the same record by hand, so both
        // have to change together.
        data.u16(pts[k].addr).u8(pts[k].fn).u8(pts[k].type).f32(pts[k].scale).u16(pts[k].mask);
        if (pts[k].fn == 0)
            ib.glob[k] = element(rt::INT, 0, 0x18);
    }
    const auto module = moduleRecord(0, uint16_t(pts.size()), "dev1", ms, data.v);
    ib.tasks.push_back(taskRecord(1, 11, map, uniIoBody(25, ts, 1, module)));
    return ib.build();
}

// Settings are addressed by number: 3 is the timeout, 4 the attempts, 5 the grouping gap. The RTU
// test fills its own settings and leaves number 9 unset.
Settings tcpTask(uint8_t attempts = 2, uint16_t gap = 0, uint16_t timeout = 500) {
    Settings s;
    s.word(3, timeout).small(4, attempts).word(5, gap).small(9, 1);
    return s;
}

// Slave 0 makes the module a broadcast one, as the last TCP test does; its writes then get no
// answer.
Settings tcpModule(uint16_t port, uint8_t slave = 1) {
    Settings s;
    s.small(1, slave).word(5, port);
    return s;
}

// Old messages are cleared first, so that later Messages::contains checks see only what this load
// and the following steps logged. Callers pass a temporary image that is destroyed when their
// statement ends, so nothing here keeps the bytes for later steps.
bool load(const std::vector<uint8_t> &image) {
    Messages::lines().clear();
    return InitController(image.data(), int32_t(image.size()), 0, 1, Messages::callback, 0, nullptr, 0);
}

// A failed read marks the test as failed but does not stop it, and the zeroed element is returned.
// A check for quality 0 could then pass, yet the test still fails through the expectation here.
TCtrlValue param(int i) {
    TCtrlValue e{};
    EXPECT_TRUE(ReadParam(i, &e));
    return e;
}
float paramFloat(int i) {
    // The start value is one that the tests do not expect anywhere, so a conversion that writes
    // nothing shows up as -999 in the failure text.
    float f = -999;
    const TCtrlValue e = param(i);
    rt::ParGetFloat(&e, &f);
    return f;
}
int32_t paramInt(int i) {
    int32_t v = -999;
    const TCtrlValue e = param(i);
    rt::ParGetInt(&e, &v);
    return v;
}

// Sets global input parameters before a step (good quality marks them as commands).
void setInputs(const std::vector<std::pair<int, TCtrlValue>> &values, int count) {
    // The whole global array is read, the listed entries are replaced and everything is written
    // back, so the other parameters keep their current values. Count is the number of points in
    // the image, and each index has to be below it. A failed assertion leaves only this helper;
    // the calling test goes on.
    std::vector<TCtrlValue> g(static_cast<size_t>(count));
    ASSERT_TRUE(GetGlobArray(uint16_t(count), g.data()));
    for (auto &[i, v] : values)
        g[size_t(i)] = v;
    ASSERT_TRUE(SetGlobArray(uint16_t(count), g.data()));
}

TCtrlValue intValue(int32_t v) {
    return element(rt::INT, uint32_t(v), 0xC0);
}

class Modbus : public ::testing::Test {
  protected:
    // Runs after the test body, also when a fatal assertion ended it early, so the next test does
    // not start with a loaded controller. The server or peer is a local of the test body and is
    // already gone by then.
    void TearDown() override { StopController(1); }
};

} // namespace

// With gap 5 the registers 10 and 11 share a request, while the eight unused ones from 12 to 19
// are too many and start a second request at 20. The two points at 20 share one register with
// different type, scale and mask.
TEST_F(Modbus, TcpReadsGroupedByGapWithValuesAndStatus) {
    const int port = testing_support::freeTcpPort();
    std::unique_ptr<ModbusServer> srv(ModbusServer::tcp(port));
    ASSERT_TRUE(srv);
    {
        // The inner scope gives the lock back before the cycle runs, so the test does not hold it
        // while the server has to answer.
        std::lock_guard g(srv->lock());
        srv->map()->tab_registers[10] = 300;
        srv->map()->tab_registers[11] = 0xFFFE;
        srv->map()->tab_registers[20] = 0x0042;
    }
    const std::vector<Pt> pts = {{1, 0, 0},         {20, 3, 16, 1.0f, 0x00FF}, {10, 3, 11},
                                 {11, 3, 10, 0.5f}, {20, 3, 11, 2.0f},         {2, 0, 0}};
    ASSERT_TRUE(load(modbusImage(tcpTask(2, 5), tcpModule(uint16_t(port)), pts))) << Messages::all();
    SerialTaskProc(0);
    const auto req = srv->requests();
    ASSERT_EQ(req.size(), 2u);
    EXPECT_EQ(req[0].fn, 3);
    // Address 10 is asked first although a point at 20 stands before it in the list: requests go
    // by address, not by list order.
    EXPECT_EQ(req[0].addr, 10);
    EXPECT_EQ(req[0].quantity, 2);
    EXPECT_EQ(req[1].addr, 20);
    EXPECT_EQ(req[1].quantity, 1);
    // Register 20 holds 0x0042. Type 16 reads the masked hex digits as decimal ones, giving 42.
    EXPECT_FLOAT_EQ(paramFloat(1), 42.0f);
    EXPECT_FLOAT_EQ(paramFloat(2), 300.0f);
    // 0xFFFE read as signed type 10 is -2, and the scale of 0.5 makes it -1.
    EXPECT_FLOAT_EQ(paramFloat(3), -1.0f);
    // The same register 20 as plain type 11 is 66, and the scale of 2 makes it 132.
    EXPECT_FLOAT_EQ(paramFloat(4), 132.0f);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(param(i).quality, 0xC0) << i;
    EXPECT_EQ(paramInt(0), 1); // poll result
    // The image starts this status point as an INT element; the runtime replaces the type along
    // with the value.
    EXPECT_EQ(rt::typeOf(param(5)), rt::DATETIME);
    EXPECT_EQ(param(5).quality, 0xC0);
    TSerialTaskInfo info{};
    ASSERT_TRUE(GetSerialTaskInfo(0, &info));
    // Two requests went out but one exchange is counted, so this counter does not count requests.
    EXPECT_EQ(info.exchangeCount, 1u);
    EXPECT_EQ(info.errorCount, 0);
}

// Grouping of reads: the gap setting counts the unused registers (x 8 bits for coils) between the
// end of the previous point and the next one, so that adjacent points share a request at gap 0.
struct GroupingCase {
    // Becomes the last part of the test name, so it has to be unique and made of letters, digits
    // and underscores only.
    const char *name;
    uint16_t gap;
    std::vector<Pt> points;
    // Expected requests in sending order, each as function, address, quantity.
    std::vector<ModbusRequest> requests;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of GroupingCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const GroupingCase &c, std::ostream *os) {
    *os << c.name;
}

class ModbusGrouping : public Modbus, public ::testing::WithParamInterface<GroupingCase> {};

TEST_P(ModbusGrouping, RequestsFollowTheGapSetting) {
    const GroupingCase &c = GetParam();
    const int port = testing_support::freeTcpPort();
    std::unique_ptr<ModbusServer> srv(ModbusServer::tcp(port));
    ASSERT_TRUE(srv);
    {
        std::lock_guard g(srv->lock());
        // Each register holds 1000 plus its address, so a value taken from the wrong place in an
        // answer is visible. Holding and input registers hold the same values; mixing up the two
        // tables is caught by the function code of the request.
        for (int a = 0; a < 500; ++a) {
            srv->map()->tab_registers[a] = srv->map()->tab_input_registers[a] = uint16_t(1000 + a);
            srv->map()->tab_bits[a] = srv->map()->tab_input_bits[a] = uint8_t(a % 3 == 0);
        }
    }
    ASSERT_TRUE(load(modbusImage(tcpTask(2, c.gap), tcpModule(uint16_t(port)), c.points))) << Messages::all();
    SerialTaskProc(0);
    const auto req = srv->requests();
    // Fatal, because the loop below indexes the expected list with the positions of the received
    // one.
    ASSERT_EQ(req.size(), c.requests.size());
    for (size_t k = 0; k < req.size(); ++k) {
        EXPECT_EQ(req[k].fn, c.requests[k].fn) << k;
        EXPECT_EQ(req[k].addr, c.requests[k].addr) << k;
        EXPECT_EQ(req[k].quantity, c.requests[k].quantity) << k;
    }
    // Every point is read from its own place in the answers.
    for (size_t k = 0; k < c.points.size(); ++k) {
        const Pt &p = c.points[k];
        EXPECT_EQ(param(int(k)).quality, 0xC0) << k;
        // Functions 1 and 2 give bits, set at multiples of 3. Type 11 takes one register. The
        // remaining type takes two, high word first: address 10 gives 1010 * 65536 + 1011 =
        // 66192371, compared after rounding to float.
        if (p.fn <= 2)
            EXPECT_EQ(paramInt(int(k)), p.addr % 3 == 0 ? 1 : 0) << k;
        else if (p.type == 11)
            EXPECT_FLOAT_EQ(paramFloat(int(k)), 1000.0f + p.addr) << k;
        else
            EXPECT_FLOAT_EQ(paramFloat(int(k)), float((uint32_t(1000 + p.addr) << 16) | uint32_t(1001 + p.addr))) << k;
    }
}

// Two cases traced: a 32-bit point at 10 covers 10 and 11, so 12 is adjacent while 13 leaves a
// hole of one. For coils, gap 1 allows eight unused bits: from 0 to 9 the bits 1 to 8 are unused
// and the points join as quantity 10, but from 9 to 19 there are nine, so 19 gets its own request.
INSTANTIATE_TEST_SUITE_P(
    Gaps, ModbusGrouping,
    ::testing::Values(
        GroupingCase{"TwoGroupsAtGapFive", 5, {{10, 3, 11}, {11, 3, 11}, {20, 3, 11}}, {{3, 10, 2}, {3, 20, 1}}},
        GroupingCase{"AdjacentRegistersAtGapZero", 0, {{10, 3, 11}, {11, 3, 11}, {12, 3, 11}}, {{3, 10, 3}}},
        GroupingCase{"HoleOfOneAtGapZero", 0, {{10, 3, 11}, {12, 3, 11}}, {{3, 10, 1}, {3, 12, 1}}},
        GroupingCase{"HoleOfOneAtGapOne", 1, {{10, 3, 11}, {12, 3, 11}}, {{3, 10, 3}}},
        GroupingCase{"Register32ThenNextAtGapZero", 0, {{10, 3, 20}, {12, 3, 11}}, {{3, 10, 3}}},
        GroupingCase{"Register32ThenHoleAtGapZero", 0, {{10, 3, 20}, {13, 3, 11}}, {{3, 10, 2}, {3, 13, 1}}},
        GroupingCase{"SameAddressWiderFirst", 0, {{10, 3, 20}, {10, 3, 11}}, {{3, 10, 2}}},
        GroupingCase{"InputRegistersApartFromHolding", 0, {{10, 3, 11}, {11, 4, 11}}, {{3, 10, 1}, {4, 11, 1}}},
        GroupingCase{"CoilsAtGapZero", 0, {{7, 1, 0}, {8, 1, 0}, {9, 1, 0}}, {{1, 7, 3}}},
        GroupingCase{"CoilsWithHoleAtGapZero", 0, {{7, 1, 0}, {9, 1, 0}}, {{1, 7, 1}, {1, 9, 1}}},
        GroupingCase{"CoilsEightApartAtGapOne", 1, {{0, 1, 0}, {9, 1, 0}, {19, 1, 0}}, {{1, 0, 10}, {1, 19, 1}}},
        GroupingCase{"DiscreteInputsAtGapZero", 0, {{3, 2, 0}, {4, 2, 0}}, {{2, 3, 2}}}),
    [](const auto &info) { return std::string(info.param.name); });

// The 125 points are adjacent, so the gap alone would put them all in one request; the size limit
// has to split the run.
TEST_F(Modbus, LongRunsAreSplitBelow125Registers) {
    const int port = testing_support::freeTcpPort();
    std::unique_ptr<ModbusServer> srv(ModbusServer::tcp(port));
    ASSERT_TRUE(srv);
    std::vector<Pt> pts;
    for (uint16_t a = 0; a < 125; ++a) {
        pts.push_back({a, 3, 11});
        srv->map()->tab_registers[a] = uint16_t(1000 + a);
    }
    ASSERT_TRUE(load(modbusImage(tcpTask(2, 1), tcpModule(uint16_t(port)), pts)));
    SerialTaskProc(0);
    const auto req = srv->requests();
    ASSERT_EQ(req.size(), 2u);
    int covered = 0;
    for (auto &r : req) {
        EXPECT_LT(r.quantity, 125);
        // The running sum is the address where the next request must begin, so this rules out both
        // holes and overlaps between the requests.
        EXPECT_EQ(r.addr, covered);
        covered += r.quantity;
    }
    EXPECT_EQ(covered, 125);
    for (int a = 0; a < 125; ++a)
        ASSERT_FLOAT_EQ(paramFloat(a), 1000.0f + a) << a;
}

TEST_F(Modbus, WritesAcceptedByTheStandardServer) {
    const int port = testing_support::freeTcpPort();
    std::unique_ptr<ModbusServer> srv(ModbusServer::tcp(port));
    ASSERT_TRUE(srv);
    // One point for each write function, with 15 and 16 in two variants each, and a status point
    // last to show the poll result.
    const std::vector<Pt> pts = {{100, 16, 20}, {110, 6, 11},  {7, 5, 0}, {9, 15, 0},
                                 {16, 15, 11},  {120, 16, 11}, {1, 0, 0}};
    ASSERT_TRUE(load(modbusImage(tcpTask(), tcpModule(uint16_t(port)), pts)));
    uint32_t packed = 0xA6F8C8B8;
    setInputs({{0, intValue(70000)},
               {1, intValue(513)},
               {2, element(rt::BOOL, 1, 0xC0)},
               {3, element(rt::BOOL, 1, 0xC0)},
               {4, intValue(5)},
               {5, element(rt::DATETIME, packed, 0xC0)}},
              7);
    SerialTaskProc(0);
    // The list is copied before the lock is taken, so this works even if requests() takes the same
    // lock.
    const auto requests = srv->requests();
    std::lock_guard g(srv->lock());
    const auto *m = srv->map();
    // The high word goes to the lower address: 70000 is 1 * 65536 + 4464, so register 100 holds 1
    // and register 101 holds 4464.
    EXPECT_EQ((m->tab_registers[100] << 16) | m->tab_registers[101], 70000);
    EXPECT_EQ(m->tab_registers[110], 513);
    EXPECT_EQ(m->tab_bits[7], 1);
    EXPECT_EQ(m->tab_bits[9], 1);
    // A type 11 value written with function 15 is spread over coils, lowest bit first: 5 is binary
    // 101, so coils 16 and 18 are set and 17 is clear.
    EXPECT_EQ(m->tab_bits[16], 1);
    EXPECT_EQ(m->tab_bits[17], 0);
    EXPECT_EQ(m->tab_bits[18], 1);
    EXPECT_EQ(m->tab_registers[120], 0); // the DATETIME value does not convert: left out
    EXPECT_TRUE(Messages::contains("write of param addr=120 left out")) << Messages::all();
    EXPECT_TRUE(Messages::contains("changed param addr=100"));
    EXPECT_TRUE(Messages::contains("send packet: "));
    bool fc15 = false;
    for (auto &r : requests)
        fc15 |= r.fn == 15;
    EXPECT_TRUE(fc15);
    // Leaving out one value that does not convert does not spoil the poll result of the module.
    EXPECT_EQ(paramInt(6), 1);
}

TEST_F(Modbus, ExceptionAnswerLeavesQualityZero) {
    const int port = testing_support::freeTcpPort();
    std::unique_ptr<ModbusServer> srv(ModbusServer::tcp(port));
    ASSERT_TRUE(srv);
    srv->map()->tab_registers[5] = 55;
    const std::vector<Pt> pts = {{5, 3, 11}, {5000, 3, 11}, {1, 0, 0}};
    ASSERT_TRUE(load(modbusImage(tcpTask(), tcpModule(uint16_t(port)), pts)));
    SerialTaskProc(0);
    // The addresses lie too far apart to share a request, so two requests are the minimum. The
    // task allows two attempts; repeating the refused one would make three.
    EXPECT_EQ(srv->requests().size(), 2u); // no retry of the exception
    EXPECT_FLOAT_EQ(paramFloat(0), 55.0f);
    EXPECT_EQ(param(1).quality, 0);
    // An exception is still an answer from the slave, so the poll counts as successful although
    // one point has no value.
    EXPECT_EQ(paramInt(2), 1);
}

// With zero attempts the cycle sends no read at all, and the poll result has to be 0 rather than a
// success without any exchange.
TEST_F(Modbus, NoAttemptsSendsNothing) {
    const int port = testing_support::freeTcpPort();
    std::unique_ptr<ModbusServer> srv(ModbusServer::tcp(port));
    ASSERT_TRUE(srv);
    const std::vector<Pt> pts = {{5, 3, 11}, {1, 0, 0}};
    ASSERT_TRUE(load(modbusImage(tcpTask(0), tcpModule(uint16_t(port)), pts)));
    SerialTaskProc(0);
    EXPECT_TRUE(srv->requests().empty());
    EXPECT_EQ(paramInt(1), 0);
    EXPECT_EQ(param(0).quality, 0);
}

TEST_F(Modbus, RtuOverPseudoTerminal) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    std::unique_ptr<ModbusServer> srv(ModbusServer::rtu(pty.b(), 7));
    ASSERT_TRUE(srv);
    srv->map()->tab_registers[3] = 0x1234;
    srv->map()->tab_registers[4] = 0x5678;
    // The server works on one end of the pseudo-terminal. This variable names the other end as the
    // device for port 6, so it is set before the port is opened.
    setenv("VERAN_COM6", pty.a().c_str(), 1);
    Settings ts;
    ts.small(1, 6).small(2, 6).word(3, 1000).small(4, 2).word(5, 2);
    Settings ms;
    // Has to equal the slave number given to the server above. A TCP port is not needed on a
    // serial line.
    ms.small(1, 7);
    const std::vector<Pt> pts = {{3, 3, 20}, {5000, 3, 11}, {40, 16, 11}, {1, 0, 0}};
    ASSERT_TRUE(load(modbusImage(ts, ms, pts)));
    ASSERT_EQ(JLROpenSerialPort(6, 9600, 8, 0, 0, 30), 0);
    setInputs({{2, intValue(4321)}}, 4);
    SerialTaskProc(0);
    // 0x12345678 needs more bits than a float holds, so the expected number is rounded the same
    // way as the parameter.
    EXPECT_FLOAT_EQ(paramFloat(0), float(0x12345678));
    EXPECT_EQ(param(0).quality, 0xC0);
    EXPECT_EQ(param(1).quality, 0); // exception: address outside the server's map
    EXPECT_EQ(paramInt(3), 1);
    {
        std::lock_guard g(srv->lock());
        EXPECT_EQ(srv->map()->tab_registers[40], 4321);
    }
    // The port and the variable belong to the process, and TearDown stops only the controller, so
    // both are undone here.
    JLRCloseSerialPort(6);
    unsetenv("VERAN_COM6");
}

TEST_F(Modbus, AnswerInTwoSegmentsIsReassembled) {
    PythonPeer peer("mb_peer.py", {"split"});
    ASSERT_TRUE(peer.ok());
    // This peer picks its port itself and prints it in the ready line after six leading
    // characters.
    const int port = std::stoi(peer.readyLine().substr(6));
    const std::vector<Pt> pts = {{30, 3, 11}, {31, 3, 11}, {32, 3, 20}, {1, 0, 0}};
    // One attempt only, so a repeated request cannot hide a failure to join the two parts. The
    // points cover registers 30 to 33 without a hole and fit one request.
    ASSERT_TRUE(load(modbusImage(tcpTask(1, 1, 1000), tcpModule(uint16_t(port)), pts)));
    SerialTaskProc(0);
    EXPECT_FLOAT_EQ(paramFloat(0), 30.0f);
    EXPECT_FLOAT_EQ(paramFloat(1), 31.0f);
    EXPECT_FLOAT_EQ(paramFloat(2), float((32 << 16) | 33));
    EXPECT_EQ(paramInt(3), 1);
}

// One attempt and a 400 ms timeout make the first cycle end without an answer: the value has
// quality 0 and the poll result is 0.
TEST_F(Modbus, LateAnswerIsPassedOverInTheNextCycle) {
    PythonPeer peer("mb_peer.py", {"slow"});
    ASSERT_TRUE(peer.ok());
    const int port = std::stoi(peer.readyLine().substr(6));
    const std::vector<Pt> pts = {{30, 3, 11}, {1, 0, 0}};
    ASSERT_TRUE(load(modbusImage(tcpTask(1, 0, 400), tcpModule(uint16_t(port)), pts)));
    SerialTaskProc(0);
    EXPECT_EQ(param(0).quality, 0);
    EXPECT_EQ(paramInt(1), 0);
    // Answers of the timed-out requests arrive later, in front of the answer of a newer request;
    // their old transaction ids get them passed over.
    for (int step = 0; step < 8 && paramInt(1) != 1; ++step) {
        // The loop ends with the first successful poll or after eight cycles; in the second case
        // the check after it fails.
        const uint32_t ms = SerialTaskProc(0);
        if (getenv("JL_DEBUG"))
            fprintf(stderr, "step %d: %u ms, result %d\n", step, ms, paramInt(1));
    }
    EXPECT_EQ(paramInt(1), 1);
    EXPECT_FLOAT_EQ(paramFloat(0), 30.0f);
    EXPECT_EQ(param(0).quality, 0xC0);
}

// pymodbus as the slave: an exception answer, then a late answer passed over by its transaction id.
TEST_F(Modbus, PymodbusExceptionAndLateAnswer) {
    const int port = testing_support::freeTcpPort();
    // Unlike the scripted slave, this one is told its port, so the number is chosen before the
    // process starts.
    PythonPeer peer("mb_pymodbus.py", {QString::number(port), "slow"});
    ASSERT_TRUE(peer.ok());
    const std::vector<Pt> pts = {{5, 3, 11}, {5000, 3, 11}, {1, 0, 0}};
    ASSERT_TRUE(load(modbusImage(tcpTask(1, 0, 400), tcpModule(uint16_t(port)), pts)));
    SerialTaskProc(0); // the first answer is late
    EXPECT_EQ(param(0).quality, 0);
    EXPECT_EQ(paramInt(2), 0);
    // Waits for the quality of the readable point, since the point at 5000 stays at quality 0
    // however many cycles run.
    for (int step = 0; step < 8 && param(0).quality != 0xC0; ++step)
        SerialTaskProc(0);
    EXPECT_FLOAT_EQ(paramFloat(0), 105.0f);
    EXPECT_EQ(param(0).quality, 0xC0);
    EXPECT_EQ(param(1).quality, 0); // exception 0x83: illegal address
    EXPECT_EQ(paramInt(2), 1);
}

// A "Sepam" module gets its clock written every cycle; a broadcast write goes out once even
// without attempts.
TEST_F(Modbus, SepamClockAndBroadcastWrite) {
    const int port = testing_support::freeTcpPort();
    std::unique_ptr<ModbusServer> srv(ModbusServer::tcp(port));
    ASSERT_TRUE(srv);
    // Built by hand because modbusImage makes images with one module only. Parameter 0 belongs to
    // the first module and parameter 1 to the second.
    ImageBuilder ib(2);
    Bytes d1, d2;
    d1.u16(200).u8(16).u8(33).f32(1.0f).u16(0xFFFF);
    d2.u16(300).u8(6).u8(11).f32(1.0f).u16(0xFFFF);
    // The test does not set this parameter: it starts flagged as having no value, and the
    // registers at 200 are still expected to hold the current date.
    ib.glob[0] = element(rt::DATETIME, 0, 0x18, rt::kFlagNoValue);
    Settings broadcast = tcpModule(uint16_t(port), 0);
    std::vector<uint8_t> modules = moduleRecord(0, 1, "Sepam20", tcpModule(uint16_t(port)), d1.v);
    const auto second = moduleRecord(1, 1, "all", broadcast, d2.v);
    // Module records simply follow each other in the image; the count of 2 given to uniIoBody has
    // to match them.
    modules.insert(modules.end(), second.begin(), second.end());
    ib.tasks.push_back(taskRecord(1, 11, {{0, 0}, {1, 0}}, uniIoBody(25, tcpTask(1), 2, modules)));
    const auto image = ib.build();
    Messages::lines().clear();
    ASSERT_TRUE(InitController(image.data(), int32_t(image.size()), 0, 1, Messages::callback, 0, nullptr, 0));
    SerialTaskProc(0); // connects both modules and writes the clock
    setInputs({{1, intValue(99)}}, 2);
    SerialTaskProc(0);
    RtDateTime now{};
    rt::dtNow(&now);
    // The broadcast gets no answer: wait until the server has taken it.
    for (int i = 0; i < 200; ++i) {
        bool seen = false;
        // The clock goes out with function 16, so a request with function 6 can only be the
        // broadcast.
        for (auto &q : srv->requests())
            seen |= q.fn == 6;
        if (seen)
            break;
        // 200 rounds of 10 ms bound the wait to about two seconds. If the request does not arrive,
        // the loop just ends and the check of register 300 fails.
        usleep(10000);
    }
    std::lock_guard g(srv->lock());
    const uint16_t *r = srv->map()->tab_registers;
    // The first clock register has the year without its century in the low byte; the second has
    // the month in the high byte and the day in the low one. 17 May 2024 would give 24 and 0x0511.
    EXPECT_EQ(r[200] & 0xFF, now.year - 2000);
    EXPECT_EQ(r[201] >> 8, now.month);
    EXPECT_EQ(r[201] & 0xFF, now.day);
    EXPECT_EQ(r[300], 99); // the broadcast went out once and the server took it
    EXPECT_TRUE(Messages::contains("changed param addr=300")) << Messages::all();
}

TEST(ModbusCrc, KnownFrame) {
    // A request to slave 1 for ten holding registers from address 0, without its two checksum
    // bytes, because the checksum covers only what stands before it.
    const uint8_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    EXPECT_EQ(rt::MbCrc(frame, sizeof frame), 0xCDC5); // sent as C5 CD
}
