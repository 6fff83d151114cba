// DNP3 master against a scripted outstation on a pseudo-terminal, and the response parser.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <ctime>
#include <set>
#include <sstream>
#include <sys/time.h>

#include "ImageBuilder.h"
#include "JLogicLibD.h"
#include "ParamOps.h"
#include "ProtoDnp3.h"
#include "TestPeers.h"

using namespace jltest;

namespace {

// input is seen from the serial task: a row with input = true is copied into the task and goes out
// to the outstation as a command. dnpImage() turns it into map flag 0, and the other rows into
// flag 1, a value the task delivers.
struct DPt {
    uint8_t group, index, ctrl;
    float scale = 1.0f;
    bool input = false;
};

// The position of a row is its global parameter index, the number that num(), param() and
// setCommands() take: num(4) is group 30, index 1, with scale 0.5. New rows belong at the end,
// since inserting one would shift the numbers used in the tests.
const std::vector<DPt> kPoints = {
    {0, 0, 0},
    {1, 0, 0},
    {1, 15, 0},
    {30, 0, 0},
    {30, 1, 0, 0.5f},
    {20, 0, 0},
    {10, 3, 2, 1.0f, true},
    {40, 2, 0, 1.0f, true},
    {0, 1, 0},
    {0, 2, 0},
    {30, 5, 0},
    {30, 2, 0},
    {30, 219, 0},
};

// Builds an image with one task of type 11 that maps row k to global parameter k, so task and
// global indexes agree. The default port 8 has to match the port that start() opens and the
// VERAN_COM8 variable it sets.
std::vector<uint8_t> dnpImage(bool resetLink, uint8_t port = 8) {
    ImageBuilder ib(uint16_t(kPoints.size()));
    std::vector<MapEntry> map;
    Bytes data;
    for (size_t k = 0; k < kPoints.size(); ++k) {
        map.push_back({uint16_t(k), uint8_t(kPoints[k].input ? 0 : 1)});
        // Each point takes 7 bytes, three single bytes and a 4-byte float, so the 13 rows make 91
        // bytes of module data.
        data.u8(kPoints[k].group).u8(kPoints[k].index).u8(kPoints[k].ctrl).f32(kPoints[k].scale);
    }
    Settings ts;
    ts.small(9, port).small(2, 1).word(3, 0).small(11, 1).flag(12, true);
    Settings ms;
    ms.word(1, 10).flag(2, resetLink).flag(5, true);
    const auto module = moduleRecord(0, uint16_t(kPoints.size()), "rtu1", ms, data.v);
    ib.tasks.push_back(taskRecord(1, 11, map, uniIoBody(24, ts, 1, module)));
    return ib.build();
}

// A failed read is recorded as a test failure but does not stop the test; the caller then gets a
// zeroed element.
TCtrlValue param(int i) {
    TCtrlValue e{};
    EXPECT_TRUE(ReadParam(i, &e));
    return e;
}
float num(int i) {
    // The start value is one that no test expects, so a conversion that leaves f alone shows up as
    // a mismatch.
    float f = -999;
    const TCtrlValue e = param(i);
    rt::ParGetFloat(&e, &f);
    return f;
}

// One outstation on a pseudo-terminal pair and the runtime on the other end.
class Dnp3 : public ::testing::Test {
  protected:
    // Brings up the peer, the runtime and the port, in that order. ASSERT in a helper returns from
    // the helper only, so a test goes on after a failed start. The image and the pending bytes are
    // kept in members, so both buffers live as long as the fixture.
    void start(const std::string &modes, bool resetLink, const std::vector<uint8_t> &pending = {}) {
        ASSERT_TRUE(pty_.ok());
        // The runtime looks up the device of port 8 under this name, so it has to be set before
        // the port is opened.
        setenv("VERAN_COM8", pty_.a().c_str(), 1);
        peer_ = std::make_unique<PythonPeer>(
            "dnp3_outstation.py", QStringList{QString::fromStdString(pty_.b()), "10", QString::fromStdString(modes)});
        ASSERT_TRUE(peer_->ok());
        image_ = dnpImage(resetLink);
        pending_ = pending;
        Messages::lines().clear();
        ASSERT_TRUE(InitController(image_.data(), int32_t(image_.size()), 0, 1, Messages::callback, 0,
                                   pending_.empty() ? nullptr : pending_.data(), uint16_t(pending_.size())))
            << Messages::all();
        // The port is opened after InitController, because that call closes the ports the runtime
        // had opened itself.
        ASSERT_EQ(JLROpenSerialPort(8, 9600, 8, 0, 0, 30), 0);
    }
    void TearDown() override {
        // finish() may have closed the port already; closing it again only returns 0.
        JLRCloseSerialPort(8);
        StopController(1);
        unsetenv("VERAN_COM8");
    }
    // Ends the session on the runtime's side and returns what the script printed. Call it after
    // the last SerialTaskProc, as the port is gone afterwards; parameters can still be read.
    std::string finish() {
        JLRCloseSerialPort(8);
        return peer_->finish(5000);
    }
    // Gives the two input rows, 6 and 7, a value to send. The whole array is read, changed and
    // written back, because SetGlobArray takes the full count only and the other parameters must
    // keep their state. Quality 0xC0 matters: an input with quality 0x18 is not taken as a pending
    // command.
    void setCommands() {
        std::vector<TCtrlValue> g(kPoints.size());
        ASSERT_TRUE(GetGlobArray(uint16_t(g.size()), g.data()));
        g[6] = element(rt::BOOL, 1, 0xC0);
        float f = 50.0f;
        uint32_t raw;
        // element() takes raw bits, so 50.0f is passed as 0x42480000 and not as the integer 50.
        std::memcpy(&raw, &f, 4);
        g[7] = element(rt::FLOAT, raw, 0xC0);
        ASSERT_TRUE(SetGlobArray(uint16_t(g.size()), g.data()));
    }

    PtyPair pty_;
    std::unique_ptr<PythonPeer> peer_;
    std::vector<uint8_t> image_, pending_;
};

// The frames of a run, decoded by tshark's DNP 3.0 dissector: every frame is DNP3 and none is
// malformed or has a bad CRC.
void crossCheckWithTshark(const std::string &peerOutput, const std::vector<std::string> &wantedFunctions) {
    // A skip inside this helper returns from the helper and marks the running test as skipped, so
    // the call belongs at the end of a test, after its own checks.
    if (QProcess::execute("sh", {"-c", "command -v tshark >/dev/null && command -v text2pcap >/dev/null"}) != 0)
        GTEST_SKIP() << "tshark is not installed";
    QTemporaryDir dir;
    std::ostringstream dump;
    std::istringstream in(peerOutput);
    std::string line;
    int frames = 0;
    while (std::getline(in, line)) {
        // The script also prints event lines such as RESETLINK; only the RX and TX lines hold
        // frames.
        if (line.rfind("RX ", 0) != 0 && line.rfind("TX ", 0) != 0)
            continue;
        const std::string hex = line.substr(3);
        // text2pcap starts a new packet at each offset 0000, so every frame becomes one line: "RX
        // 0564" turns into "0000 05 64".
        dump << "0000";
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            dump << ' ' << hex.substr(i, 2);
        dump << "\n";
        ++frames;
    }
    // Without this check a run with no frames would pass the count comparison below as 0 == 0.
    ASSERT_GT(frames, 0);
    QFile f(dir.path() + "/frames.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(dump.str()));
    f.close();
    const QString pcap = dir.path() + "/frames.pcap";
    // The frames are raw link data, so text2pcap wraps each in a made-up UDP datagram with port
    // 20000 on both sides; the -d option below ties that port to the DNP3 dissector.
    ASSERT_EQ(QProcess::execute("text2pcap", {"-q", "-u", "20000,20000", f.fileName(), pcap}), 0);
    QProcess ts;
    ts.start("tshark", {"-n", "-r", pcap, "-d", "udp.port==20000,dnp3", "-T", "fields", "-e", "dnp3.al.func", "-e",
                        "_ws.malformed", "-e", "dnp3.hdr.CRC.incorrect", "-e", "dnp3.data_chunk.CRC.incorrect"});
    ASSERT_TRUE(ts.waitForFinished(30000));
    const std::string out = ts.readAllStandardOutput().toStdString();
    std::istringstream rows(out);
    std::set<std::string> functions;
    int decoded = 0;
    while (std::getline(rows, line)) {
        // Empty fields keep their tabs, so a good frame still splits into four columns, the last
        // three of them empty.
        const QStringList cols = QString::fromStdString(line).split('\t');
        ASSERT_EQ(cols.size(), 4) << line;
        EXPECT_TRUE(cols[1].isEmpty() && cols[2].isEmpty() && cols[3].isEmpty()) << "frame " << decoded << ": " << line;
        // Frames that carry no application header, such as a link reset, have no function code but
        // still count as decoded.
        if (!cols[0].isEmpty())
            functions.insert(cols[0].toStdString());
        ++decoded;
    }
    EXPECT_EQ(decoded, frames);
    for (const auto &fn : wantedFunctions)
        EXPECT_TRUE(functions.count(fn)) << "function " << fn << " not seen in\n" << out;
}

} // namespace

TEST_F(Dnp3, Class0ReadControlsRestartClearAndTimeSync) {
    start("restart,needtime", true);
    setCommands();
    // A single step of the task covers the whole session checked below: link reset, read, both
    // controls, restart clear and time synchronization.
    SerialTaskProc(0);
    EXPECT_TRUE(Messages::contains("DNP3 (Slave 10): Reset link OK")) << Messages::all();
    EXPECT_TRUE(Messages::contains("Read values OK"));
    EXPECT_TRUE(Messages::contains("Clear Device Restart OK"));
    EXPECT_TRUE(Messages::contains("Synchronize time OK"));
    EXPECT_TRUE(Messages::contains("Trying to write analog output (Id = 2)"));
    EXPECT_FALSE(Messages::contains("Error while trying to write value"));
    EXPECT_FLOAT_EQ(num(0), 1.0f);
    EXPECT_FLOAT_EQ(num(1), 1.0f);
    EXPECT_FLOAT_EQ(num(2), 1.0f);
    EXPECT_FLOAT_EQ(num(3), 1000.0f);
    EXPECT_FLOAT_EQ(num(4), -10.0f);
    EXPECT_FLOAT_EQ(num(5), 777.0f);
    for (int i : {1, 2, 3, 4, 5})
        EXPECT_EQ(param(i).quality, 0xC0) << i;
    EXPECT_EQ(param(10).quality, 0x18); // not reported: keeps what copy-in gave it
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    const time_t now = tv.tv_sec;
    localtime_r(&now, &tm);
    // The time sent is compared with local wall-clock time, not UTC: with an offset of one hour,
    // tm_gmtoff adds 3600 s, or 3600000 ms. A master sending UTC would miss the 10 s tolerance in
    // any zone with an offset.
    const int64_t localMs = (int64_t(now) + tm.tm_gmtoff) * 1000;
    const std::string out = finish();
    EXPECT_NE(out.find("RESETLINK"), std::string::npos) << out;
    // The point is configured by its status group 10 but operated through command group 12;
    // likewise the group 40 output below is written through group 41.
    EXPECT_NE(out.find("OPERATE 12 index=3 code=03"), std::string::npos) << out;
    EXPECT_NE(out.find("OPERATE 41 index=2 value=50"), std::string::npos) << out; // by type, not raw bits
    // Group 60 (0x3c) variation 1 with qualifier 06, all objects, is the class 0 read.
    EXPECT_NE(out.find("READ 3c0106"), std::string::npos);
    // Group 80 variation 1, range 7 to 7, value 0: this clears the restart indication, bit 7.
    EXPECT_NE(out.find("WRITE80 500100070700"), std::string::npos);
    EXPECT_NE(out.find("DELAY"), std::string::npos);
    const size_t t = out.find("TIME ");
    ASSERT_NE(t, std::string::npos);
    const int64_t sent = std::stoll(out.substr(t + 5));
    EXPECT_LT(std::llabs(sent - localMs), 10000);
    // Function codes in decimal: 1 read, 2 write, 5 direct operate, 23 delay measurement, 129
    // response.
    crossCheckWithTshark(out, {"1", "2", "5", "23", "129"});
}

TEST_F(Dnp3, UnsolicitedResponseIsParsedAndConfirmed) {
    start("-", false);
    // The request goes to the script before the step, so the unsolicited response falls into the
    // same step as the normal read. Parameter 10 then comes from the former and parameter 0 shows
    // that the read still worked.
    peer_->send("unsol\n");
    SerialTaskProc(0);
    EXPECT_TRUE(Messages::contains("Unsolicited response recived")) << Messages::all();
    EXPECT_TRUE(Messages::contains("Read values OK"));
    EXPECT_FLOAT_EQ(num(10), 1234.0f);
    EXPECT_FLOAT_EQ(num(0), 1.0f);
    const std::string out = finish();
    // 0xD0 is an application control byte with the first, final and unsolicited bits set and
    // sequence 0; the confirm has to carry the unsolicited bit to match the response.
    EXPECT_NE(out.find("CONFIRM d0"), std::string::npos) << out << Messages::all();
}

TEST_F(Dnp3, FrameHandedOverAtInitIsTakenByTheFirstPoll) {
    // An unsolicited response frame (analog input 5 = 77) that the caller received before.
    const uint8_t user[] = {0xC0, 0xD0, 0x82, 0x00, 0x00, 30, 2, 0x17, 1, 5, 0x01, 77, 0};
    // The length byte counts the control byte, both addresses and the user data, but no CRC: 5 +
    // 13 = 18. The addresses follow low byte first, destination 0 and then source 10.
    const uint8_t head[] = {0x05, 0x64, uint8_t(5 + sizeof user), 0x44, 0, 0, 10, 0};
    const uint16_t hc = rt::DnpCrc(head, sizeof head), bc = rt::DnpCrc(user, sizeof user);
    Bytes b;
    b.u8(0xAA); // a stray byte in front of the frame
    for (uint8_t x : head)
        b.u8(x);
    b.u16(hc);
    for (uint8_t x : user)
        b.u8(x);
    // One CRC covers up to 16 bytes of user data, so the 13 bytes here need a single one, sent low
    // byte first like the header's.
    b.u16(bc);
    const std::vector<uint8_t> frame = b.v;
    start("-", false, frame);
    SerialTaskProc(0);
    EXPECT_FLOAT_EQ(num(10), 77.0f) << Messages::all();
    EXPECT_TRUE(Messages::contains("Read values OK"));
}

TEST_F(Dnp3, ConfirmedResponsesAndSeveralSegments) {
    start("confirm,big", false);
    SerialTaskProc(0);
    EXPECT_TRUE(Messages::contains("Read values OK")) << Messages::all();
    EXPECT_FLOAT_EQ(num(12), 5119.0f);
    EXPECT_FLOAT_EQ(num(3), 1000.0f);
    const std::string out = finish();
    EXPECT_NE(out.find("ACK"), std::string::npos);
}

// A response with a short object still counts as a good read, and the values delivered from it are
// kept.
TEST_F(Dnp3, ShortObjectEndsParsingAndCutFramesFailTheRead) {
    start("short", true);
    SerialTaskProc(0);
    EXPECT_TRUE(Messages::contains("Read values OK")) << Messages::all();
    EXPECT_FLOAT_EQ(num(11), 42.0f);
    EXPECT_FLOAT_EQ(num(3), 1000.0f);
    finish();
}

TEST_F(Dnp3, CutFramesFailTheRead) {
    start("cut", false);
    SerialTaskProc(0);
    EXPECT_TRUE(Messages::contains("Error while trying to read values")) << Messages::all();
    EXPECT_TRUE(Messages::contains("CRC"));
    // After a failed read the parameters are as ImageBuilder set them up: FLOAT 0 with quality
    // 0x18.
    EXPECT_FLOAT_EQ(num(0), 0.0f);
    EXPECT_EQ(param(3).quality, 0x18);
    TSerialTaskInfo info{};
    ASSERT_TRUE(GetSerialTaskInfo(0, &info));
    EXPECT_GE(info.errorCount, 1);
}

// A refused control is reported but does not stop the step: the read in the same step still
// succeeds.
TEST_F(Dnp3, RejectedControlIsReported) {
    start("badcontrol", true);
    setCommands();
    SerialTaskProc(0);
    EXPECT_TRUE(Messages::contains("Error while trying to write value")) << Messages::all();
    EXPECT_TRUE(Messages::contains("Read values OK"));
}

namespace {
// Collects what the parser reports, in call order, so tests can address objects by position.
// store() is static to fit a plain function pointer; the instance travels through ctx.
struct Stored {
    std::vector<std::tuple<uint8_t, uint32_t, TCtrlValue>> v;
    static void store(void *ctx, uint8_t g, uint32_t i, const TCtrlValue &e) {
        static_cast<Stored *>(ctx)->v.emplace_back(g, i, e);
    }
};
} // namespace

// The fragment starts at the two indication bytes. Group 1 with range 0 to 15 is packed into 0x05
// 0x80, lowest bit first, so indexes 0, 2 and 15 are set. The next object starts right after these
// two bytes and gives index 3 the value 0xFFFE, which is -2: 16 + 1 = 17 entries.
TEST(Dnp3Parser, PackedBitsThenNextObject) {
    const uint8_t f[] = {0x00, 0x00, 1, 1, 0x00, 0, 15, 0x05, 0x80, 30, 4, 0x00, 3, 3, 0xFE, 0xFF};
    Stored s;
    rt::DnpParseResult r;
    rt::DnpParseFragment(f, sizeof f, r, Stored::store, &s);
    ASSERT_EQ(s.v.size(), 17u);
    EXPECT_EQ(rt::elemInt(std::get<2>(s.v[0])), 1);
    EXPECT_EQ(rt::elemInt(std::get<2>(s.v[1])), 0);
    EXPECT_EQ(rt::elemInt(std::get<2>(s.v[2])), 1);
    EXPECT_EQ(rt::elemInt(std::get<2>(s.v[15])), 1);
    EXPECT_EQ(std::get<0>(s.v[16]), 30);
    EXPECT_EQ(std::get<1>(s.v[16]), 3u);
    EXPECT_EQ(rt::elemInt(std::get<2>(s.v[16])), -2);
}

TEST(Dnp3Parser, CountsFromTheWireStayInsideTheFragment) {
    // A 4-byte count of 0x7FFFFFFF analog inputs with two objects present.
    const uint8_t f[] = {0x90, 0x00, 30, 1, 0x09, 0xFF, 0xFF, 0xFF, 0x7F, 1, 1, 0, 0, 0, 1, 2, 0, 0, 0, 1};
    Stored s;
    rt::DnpParseResult r;
    rt::DnpParseFragment(f, sizeof f, r, Stored::store, &s);
    // 0x90 holds two indication bits: 0x80 for restart and 0x10 for time needed.
    EXPECT_TRUE(r.restart);
    EXPECT_TRUE(r.needTime);
    // Each object is a flag byte and a 32-bit value, 5 bytes in all. The 11 bytes after the count
    // hold two whole objects; the last byte would begin a third and is not stored.
    ASSERT_EQ(s.v.size(), 2u);
    EXPECT_EQ(rt::elemInt(std::get<2>(s.v[1])), 2);
}

TEST(Dnp3Parser, TimeDelayCoarseIsSecondsFineIsMilliseconds) {
    const uint8_t coarse[] = {0, 0, 52, 1, 0x07, 1, 3, 0};
    const uint8_t fine[] = {0, 0, 52, 2, 0x07, 1, 3, 0};
    Stored s;
    rt::DnpParseResult r1, r2;
    rt::DnpParseFragment(coarse, sizeof coarse, r1, Stored::store, &s);
    rt::DnpParseFragment(fine, sizeof fine, r2, Stored::store, &s);
    // Both fragments carry the value 3 and differ only in the variation; the result is in
    // milliseconds.
    EXPECT_EQ(r1.reportedDelay, 3000);
    EXPECT_EQ(r2.reportedDelay, 3);
}

TEST(Dnp3Parser, LinkSizesAndCrc) {
    // A frame is a 10-byte header block plus a 2-byte CRC for every 16 data bytes or part of them.
    // So 292 = 10 + 250 + 16 * 2, and 64 leaves 54 bytes, three blocks of 16 + 2, or 48 data
    // bytes.
    EXPECT_EQ(rt::DnpMaxUserData(292), 250);
    EXPECT_EQ(rt::DnpMaxUserData(64), 48);
    const uint8_t head[] = {0x05, 0x64, 0x05, 0xC0, 0x01, 0x00, 0x00, 0x04};
    EXPECT_EQ(rt::DnpCrc(head, sizeof head), 0x21E9); // sent as E9 21
}
