// mPLC-II hubs and the M203/M233 meters behind them, against scripted hubs.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "MetersKit.h"
#include "Mplc.h"
#include "Runtime.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "JLogicLibD.h"
#include "Platform/ModuleLoader.h"
#include "Platform/StationFolder.h"

using namespace meterstest;

namespace {

// One point of a module: op and arg go into the point record, output tells whether the runtime
// fills the parameter or reads it as a command, and initial is the value the image starts with.
struct Point {
    uint8_t op, arg;
    bool output;
    TCtrlValue initial;
};

struct Module {
    std::string name;
    uint32_t address;
    std::vector<Point> points;
};

// Start value of an output: flagged as having no value until the runtime writes one.
TCtrlValue out() {
    return element(rt::FLOAT, 0, 0x18, rt::kFlagNoValue);
}

// Globals are numbered through all modules in list order, and the tests read values by that
// number. Modules with 4, 2 and 1 points take 0 to 3, 4 to 5 and 6, so adding a point shifts the
// index of everything behind it.
std::vector<uint8_t> hubImage(const std::vector<Module> &mods, const Settings &task) {
    int total = 0;
    for (auto &m : mods)
        total += int(m.points.size());
    // The braces matter: with parentheses, uint16_t(total) would be read as a parameter named
    // total and ib would become a function declaration.
    ImageBuilder ib{uint16_t(total)};
    std::vector<MapEntry> map;
    Bytes records;
    int first = 0;
    for (auto &m : mods) {
        Settings s;
        s.dword(1, m.address);
        Bytes data;
        // The record layout depends on the module name: "Spy" and "PLC-NET" modules have one byte
        // per point, the others two. A wrong choice would shift all following points of the
        // module.
        const bool argument = m.name.find("Spy") == std::string::npos && m.name.find("PLC-NET") == std::string::npos;
        for (size_t k = 0; k < m.points.size(); ++k) {
            map.push_back({uint16_t(first + k), uint8_t(m.points[k].output ? 1 : 0)});
            ib.glob[size_t(first) + k] = m.points[k].initial;
            data.u8(m.points[k].op);
            if (argument)
                data.u8(m.points[k].arg);
        }
        records.raw(moduleRecord(uint16_t(first), uint16_t(m.points.size()), m.name, s, data.v));
        first += int(m.points.size());
    }
    ib.tasks.push_back(taskRecord(1, 11, map, uniIoBody(32, task, uint16_t(mods.size()), records.v)));
    return ib.build();
}

// Setting 1 is the port, 4 the retries, 5 the clock synchronisation and 10 the cycle mode. The
// timeout is not set here, so the value in the logged protocol data is the runtime's default.
Settings taskSettingsFor(int port, bool cycle, bool sync) {
    Settings s;
    s.small(1, uint8_t(port)).small(4, 2).flag(5, sync).flag(10, cycle);
    return s;
}

// Writes a time as the JSON array the hub script takes for its clock; the fourth element is the
// same for all clocks.
std::string clockOf(const RtDateTime &t) {
    return "[" + std::to_string(t.second) + "," + std::to_string(t.minute) + "," + std::to_string(t.hour) + ",3," +
           std::to_string(t.day) + "," + std::to_string(t.month) + "," + std::to_string(t.year) + "]";
}

// Counts the requests that contain the text at any position; a request with several matches counts
// once.
int countPrefix(const std::vector<std::string> &reqs, const std::string &sub) {
    int n = 0;
    for (auto &r : reqs)
        n += r.find(sub) != std::string::npos;
    return n;
}

// The runtime of the test process, or one reached through a library (the GSM link).
struct Calls {
    // The members belong together: replacing only some of them would load the image into one
    // runtime and step another.
    std::function<bool(const std::vector<uint8_t> &)> init = [](const std::vector<uint8_t> &image) {
        return InitController(image.data(), int32_t(image.size()), 0, 1, Messages::callback, 0, nullptr, 0);
    };
    TJLROpenSerialPort open = JLROpenSerialPort;
    TJLRCloseSerialPort close = JLRCloseSerialPort;
    TSerialTaskProc step = SerialTaskProc;
    TGetGlobArray get = GetGlobArray;
    TSetGlobArray set = SetGlobArray;
    TStopController stop = StopController;
};

// Global indexes used by the tests: 0 is the hub, 1 the meter that no hub lists, 2 the save
// command, 3 the restore command and 4 the number of meters not found. The objects are static, so
// the returned reference stays valid.
const std::vector<Module> &nodeModules() {
    static const TCtrlValue cmd = element(rt::INT, 0, 0xC0);
    static const std::vector<Module> mods = {
        {"Hub", 0x0101, {{0, 0, true, out()}}},
        {"M203 lost", 0x0BADBEEF, {{0, 0, true, out()}}},
        {"PLC-NET", 1, {{5, 0, false, cmd}, {6, 0, false, cmd}, {4, 0, true, out()}}},
    };
    return mods;
}

// The addresses are written in decimal because JSON has no hex numbers: the list starts with
// 38797312, which the saved file shows as 02500000.
std::string hubNodes() {
    std::string nodes;
    for (int i = 0; i < 40; ++i)
        nodes += (i ? "," : "") + std::to_string(0x02500000 + i);
    return nodes;
}

// Hub 0x0101 answers with 40 nodes; the save command writes its node list and the unfound meter.
void saveNodeFiles(const Calls &r) {
    Bench bench(7);
    ASSERT_TRUE(bench.ptyOk());
    // Hubs are keyed by decimal address, so "257" is the hub 0x0101 of nodeModules.
    bench.peer("meters_hub.py", "{\"hubs\":{\"257\":{\"cfg\":8,\"segments\":1,\"nodes\":[" + hubNodes() + "]}}}");
    ASSERT_TRUE(bench.peerOk());
    ASSERT_TRUE(r.init(hubImage(nodeModules(), taskSettingsFor(7, true, false))));
    ASSERT_EQ(r.open(7, 9600, 8, 0, 0, 40), 0);
    r.step(0); // the hub is checked and answers
    std::vector<TCtrlValue> glob(5);
    // Values go through r.get and not through the param helpers, because r may stand for a runtime
    // inside a library.
    ASSERT_TRUE(r.get(5, glob.data()));
    float unfound = 0;
    std::memcpy(&unfound, glob[4].value, 4);
    EXPECT_FLOAT_EQ(unfound, 1.0f); // one meter not found
    // A value of 1 with good quality in parameter 2 starts the save during the next step.
    glob[2] = element(rt::INT, 1, 0xC0);
    ASSERT_TRUE(r.set(5, glob.data()));
    // Cleared between the two steps, so that the messages checked below can only come from the
    // save.
    Messages::lines().clear();
    r.step(0);
    EXPECT_TRUE(Messages::contains("command save"));
    EXPECT_TRUE(Messages::contains("save finished")) << Messages::all();
    // This helper runs several times within one test, so the port is closed and the controller
    // stopped before the next run opens port 7 again.
    r.close(7);
    r.stop(1);
    bench.finishPeer();
}

// The hub's file is named after its address in eight hex digits; the meters not found go to a file
// of their own.
bool hasNodeFiles(const QTemporaryDir &dir) {
    return QFile::exists(dir.filePath("00000101.txt")) && QFile::exists(dir.filePath("unknown.txt"));
}

} // namespace

TEST(Mplc, V3OfTheM233) {
    const uint8_t b[3] = {0x81, 0x10, 0x27};
    // The low seven bits of the first byte are the top part and the other two bytes follow low
    // byte first: 1 * 65536 + 0x2710 = 65536 + 10000 = 75536. The sign bit is not part of the
    // result, so the caller has to apply it.
    EXPECT_EQ(rt::m233V3(b), 75536u); // x 0.01, negative by bit 7: -755.36
}

// Three segments, command points, two repeat groups and one normal group.
TEST(Mplc, SlotLayout) {
    // The structures are filled by hand and no controller is loaded, so the test sets up the
    // runtime memory itself and releases it at the end.
    ASSERT_EQ(rt::RMemInit(), 0);
    rt::HubExtra hx{};
    rt::HubModule hub{};
    // The layout takes the segment count from this extra block, which the loop changes for each
    // case.
    hub.extra = &hx;
    rt::MeterExtra mx{};
    rt::MplcPoint points[4] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 65, 0}}; // classes 1, 0, 1; 65 a command
    rt::HubModule meter{};
    meter.kind = rt::KindM233;
    meter.count = 4;
    meter.points = points;
    meter.flags = 1 << 4;
    meter.extra = &mx;
    rt::SerialTask task;
    struct Case {
        uint8_t segments;
        int repeatStart, repeatCount, normalStart, normalCount;
    } cases[] = {{3, 1, 1, 2, 1}, {4, 1, 2, 3, 1}, {1, 1, 0, 1, 0}, {2, 1, 0, 1, 1}};
    for (const Case &c : cases) {
        hx.segments = c.segments;
        // The same mx serves all cases, so a field that the call left unset would still hold the
        // result of the case before.
        rt::MeterLayoutSlots(task, &hub, &meter);
        EXPECT_EQ(mx.commandSlot, 0);
        EXPECT_EQ(mx.repeatStart, c.repeatStart) << int(c.segments);
        EXPECT_EQ(mx.repeatCount, c.repeatCount) << int(c.segments);
        EXPECT_EQ(mx.normalStart, c.normalStart) << int(c.segments);
        EXPECT_EQ(mx.normalCount, c.normalCount) << int(c.segments);
        // The last slot used has to exist in the hub: for four segments 3 + 1 = 4 is just allowed.
        EXPECT_LE(mx.normalStart + mx.normalCount, c.segments);
        EXPECT_EQ(mx.hub, &hub);
    }
    rt::poolRelease();
}

// A hub finds the meter, the meter's groups go through a slot one after the other, the answers
// are decoded; the second hub is a duplicate; hub clocks 20 and 10 hours off.
TEST(Mplc, HubFindsMeterAndMeterValuesArrive) {
    Bench bench(7);
    ASSERT_TRUE(bench.ptyOk());
    const TCtrlValue in0 = element(rt::BOOL, 0, 0xC0);
    // Order matters twice: it sets the global indexes checked below, and the messages number
    // modules from one, so "N=1 with N=3" means Hub A and Hub dup.
    std::vector<Module> mods = {
        {"Hub A", 0x0101, {{2, 0, true, out()}, {3, 0, true, out()}, {1, 2, true, out()}, {0, 0, true, out()}}},
        {"Hub B", 0x0202, {{1, 2, true, out()}, {0, 0, true, out()}}},
        {"Hub dup", 0x0101, {{0, 0, true, out()}}},
        {"M233 one",
         0x12345678,
         {{0, 0, true, out()}, {0, 3, true, out()}, {2, 0, true, out()}, {3, 0, true, out()}, {0, 2, false, in0}}},
        {"M203 Hub", 0x0BADBEEF, {{0, 0, true, out()}}},
    };
    const RtDateTime a = localNow(-72000), b = localNow(-36000);
    // Addresses are decimal here: 257 is 0x0101, 514 is 0x0202 and 305419896 is 0x12345678. The
    // answers are keyed by the hex text of the command sent to the meter.
    bench.peer("meters_hub.py",
               "{\"hubs\":{\"257\":{\"cfg\":8,\"segments\":4,\"clock\":" + clockOf(a) +
                   ",\"nodes\":[305419896,17,18]},\"514\":{\"cfg\":0,\"segments\":1,\"clock\":" + clockOf(b) +
                   ",\"nodes\":[]}},\"answers\":{\"305419896\":{\"0802\":[1,2],"
                   "\"081100\":[129,16,39]}}}");
    ASSERT_TRUE(bench.peerOk());
    const auto image = hubImage(mods, taskSettingsFor(7, false, true));
    Messages::lines().clear();
    ASSERT_TRUE(InitController(image.data(), int32_t(image.size()), 0, 1, Messages::callback, 0, nullptr, 0))
        << Messages::all();
    ASSERT_EQ(JLROpenSerialPort(7, 9600, 8, 0, 0, 40), 0);
    EXPECT_TRUE(Messages::contains("mPLC2  protocol data:"));
    EXPECT_TRUE(Messages::contains("  port: 7, baud: 9600, timeout: 1000, retries=2, tautbit: 200"));
    EXPECT_TRUE(Messages::contains("  sync_time: True, good_data: 600, search time: 300"));
    EXPECT_TRUE(Messages::contains("  cycle mode:False"));
    // Without cycle mode one segment is used, so the groups of the meter need several passes
    // before all its values are there.
    for (int step = 0; step < 3; ++step)
        SerialTaskProc(0);
    EXPECT_TRUE(Messages::contains("duplicate modules N=1 with N=3  addr=0x0101 ")) << Messages::all();
    EXPECT_TRUE(Messages::contains("0101 found 12345678, unks:1")) << Messages::all();
    EXPECT_TRUE(Messages::contains("goto next hub cfg=0"));
    // Hub A: four segments used as one without cycle mode, three nodes; its clock 20 h off.
    EXPECT_EQ(paramInt(0), 1);
    EXPECT_EQ(paramInt(1), 3);
    // The hub's clock was fixed before the script started, so a few seconds of run time are
    // allowed for.
    EXPECT_NEAR(paramInt(2), 72000, 5);
    EXPECT_EQ(paramInt(3), 1);
    // The meter: answering, found by hub 0x0101, W2 and V3 values.
    EXPECT_EQ(paramInt(7), 1);
    EXPECT_EQ(paramInt(8), 0x0101);
    // The answer bytes 1 and 2 are taken high byte first: 1 * 256 + 2 = 258.
    EXPECT_FLOAT_EQ(paramFloat(9), 258.0f);
    // Bytes 129, 16, 39 are 0x81, 0x10, 0x27, the same three as in V3OfTheM233: 75536 * 0.01,
    // negative because bit 7 of the first byte is set.
    EXPECT_NEAR(paramFloat(10), -755.36f, 1e-3);
    EXPECT_EQ(param(10).quality, 0xC0);
    // The M203 named "M203 Hub" is a meter, and not found: not answering.
    EXPECT_EQ(paramInt(12), 0);
    // History of an M233 never reaches the meter here.
    THistRecord recs[4];
    uint16_t count = 0;
    // The call reports failure but still sets count, which started at 0, so both are checked. It
    // also makes the hub check that is counted as the fourth below.
    EXPECT_EQ(GetHistoryST(0, 9, localNow(), localNow(), recs, 4, &count), -1);
    EXPECT_EQ(count, 189);
    StopController(1);
    const auto reqs = bench.finishPeer();
    int setTime = 0;
    // Requests are hex text with two characters per byte, so position 10 holds the hub address and
    // position 16 the command. Another hub adds 100 instead of 1, so a total of 4 cannot come
    // about with a clock set on hub B. The length test keeps substr within the text.
    for (auto &r : reqs)
        if (r.size() > 16 && r.substr(16, 2) == "01")
            setTime += r.substr(10, 4) == "0101" ? 1 : 100; // hub A only
    EXPECT_EQ(setTime, 4) << "each hub check (three passes, one history request) sets hub A's clock, never B's";
}

TEST(Mplc, SegmentCountZeroMakesTheHubUnusable) {
    Bench bench(7);
    ASSERT_TRUE(bench.ptyOk());
    std::vector<Module> mods = {{"Hub", 0x0303, {{0, 0, true, out()}, {2, 0, true, out()}}}};
    bench.peer("meters_hub.py", "{\"hubs\":{\"771\":{\"cfg\":8,\"segments\":0}}}");
    ASSERT_TRUE(bench.peerOk());
    const auto image = hubImage(mods, taskSettingsFor(7, true, false));
    Messages::lines().clear();
    ASSERT_TRUE(InitController(image.data(), int32_t(image.size()), 0, 1, Messages::callback, 0, nullptr, 0));
    ASSERT_EQ(JLROpenSerialPort(7, 9600, 8, 0, 0, 40), 0);
    // The hub itself answers, so it counts as present; only the missing segments keep it from
    // being used for meters.
    SerialTaskProc(0);
    EXPECT_TRUE(Messages::contains("hub: segment count is zero")) << Messages::all();
    EXPECT_EQ(paramInt(0), 1); // the points still run ...
    // A second pass shows that stepping goes on with such a hub and that the segment value stays
    // 0.
    SerialTaskProc(0);
    EXPECT_EQ(paramInt(1), 0); // ... with no segment to use
    StopController(1);
    bench.finishPeer();
}

// Save writes the hub's node list and the unfound meters; restore sends a saved list to a hub
// and stops at the first address the hub refuses.
TEST(Mplc, NodeFilesRoundTrip) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both halves of the test use this folder: the restore below reads the file that the save has
    // written.
    setenv("VERAN_STATION_CFG", dir.path().toUtf8().constData(), 1);
    const std::vector<Module> &mods = nodeModules();
    saveNodeFiles(Calls{});
    std::ifstream hubFile(dir.path().toStdString() + "/00000101.txt");
    ASSERT_TRUE(hubFile.good());
    std::stringstream saved;
    saved << hubFile.rdbuf();
    // One address per line in eight upper-case hex digits, in the order of the hub's list, from
    // 02500000 to 02500027.
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "%08X\n", 0x02500000 + i);
        expected += line;
    }
    EXPECT_EQ(saved.str(), expected);
    std::ifstream unknown(dir.path().toStdString() + "/unknown.txt");
    std::stringstream u;
    u << unknown.rdbuf();
    // The 2 is the place of the lost meter in the module list, counted from one, followed by its
    // address.
    EXPECT_EQ(u.str(), "2  0BADBEEF\n");

    {
        Bench bench(7);
        ASSERT_TRUE(bench.ptyOk());
        // The hub now starts with an empty list and refuses 0x0250001E, which is the 31st address
        // in the saved file.
        bench.peer("meters_hub.py", "{\"hubs\":{\"257\":{\"cfg\":8,\"segments\":1,\"nodes\":[],\"refuse\":[" +
                                        std::to_string(0x02500000 + 30) + "]}}}");
        ASSERT_TRUE(bench.peerOk());
        const auto image = hubImage(mods, taskSettingsFor(7, true, false));
        ASSERT_TRUE(InitController(image.data(), int32_t(image.size()), 0, 1, Messages::callback, 0, nullptr, 0));
        ASSERT_EQ(JLROpenSerialPort(7, 9600, 8, 0, 0, 40), 0);
        // The first step only lets the hub be checked; the command is set afterwards, so that it
        // meets a hub known to answer.
        SerialTaskProc(0);
        std::vector<TCtrlValue> glob(5);
        ASSERT_TRUE(GetGlobArray(5, glob.data()));
        // Parameter 3 is the restore command of the PLC-NET module, next to the save command in
        // parameter 2.
        glob[3] = element(rt::INT, 1, 0xC0);
        ASSERT_TRUE(SetGlobArray(5, glob.data()));
        Messages::lines().clear();
        SerialTaskProc(0);
        // This message also comes when the hub refuses an address, so the number of add requests
        // below is what shows where the restore stopped.
        EXPECT_TRUE(Messages::contains("restore finished")) << Messages::all();
        StopController(1);
        const auto reqs = bench.finishPeer();
        EXPECT_EQ(countPrefix(reqs, "01010515"), 31); // 30 added, the 31st refused ends the restore
    }
    unsetenv("VERAN_STATION_CFG");
}

// Each station keeps its own node files: the folder handed to the runtime, else the station folder
// of the process; VERAN_STATION_CFG overrides both. The GSM link hands its folder to its runtime.
TEST(Mplc, NodeFilesInTheStationsFolder) {
    // The variable would win over both folders set below, so it has to be gone first.
    unsetenv("VERAN_STATION_CFG");
    QTemporaryDir handed, station, overriding, gsm;
    JLSetCfgFolder(handed.path().toUtf8().constData());
    platform::setStationFolder(station.path().toStdString());
    saveNodeFiles(Calls{});
    EXPECT_TRUE(hasNodeFiles(handed));
    EXPECT_FALSE(hasNodeFiles(station));

    // Taking back the handed folder makes the station folder count. A new folder is used for it,
    // so files found there can only come from this run.
    JLSetCfgFolder(nullptr);
    QTemporaryDir station2;
    platform::setStationFolder(station2.path().toStdString());
    saveNodeFiles(Calls{});
    EXPECT_TRUE(hasNodeFiles(station2));

    JLSetCfgFolder(handed.path().toUtf8().constData());
    setenv("VERAN_STATION_CFG", overriding.path().toUtf8().constData(), 1);
    saveNodeFiles(Calls{});
    // Only the presence of the new files is checked: the handed folder already has files from the
    // first run, so their absence there could not be tested.
    EXPECT_TRUE(hasNodeFiles(overriding));
    unsetenv("VERAN_STATION_CFG");
    // All folder settings of this process are taken back before the link is used, so that the
    // files below can only land in gsm through the folder given to the link.
    JLSetCfgFolder(nullptr);
    platform::setStationFolder({});

    // Through the GSM link: InitController's configuration folder.
    platform::Module link;
    ASSERT_TRUE(link.load("VrLogicGsmLink.so")) << link.error();
    using GsmInit =
        bool (*)(const uint8_t *, int32_t, const char *, uint8_t, JLMessageProc, uint32_t, const uint8_t *, uint16_t);
    // The link's InitController takes a folder path as its third argument where the direct one
    // takes a number, so it needs its own function type.
    const auto gsmInit = link.function<GsmInit>("InitController");
    const std::string folder = gsm.path().toStdString();
    Calls viaLink;
    // Captures by reference, so folder and gsmInit have to outlive viaLink; they are declared
    // before it and are destroyed after it.
    viaLink.init = [&](const std::vector<uint8_t> &image) {
        return gsmInit(image.data(), int32_t(image.size()), folder.c_str(), 1, Messages::callback, 0, nullptr, 0);
    };
    viaLink.open = link.function<TJLROpenSerialPort>("JLROpenSerialPort");
    viaLink.close = link.function<TJLRCloseSerialPort>("JLRCloseSerialPort");
    viaLink.step = link.function<TSerialTaskProc>("SerialTaskProc");
    viaLink.get = link.function<TGetGlobArray>("GetGlobArray");
    viaLink.set = link.function<TSetGlobArray>("SetGlobArray");
    viaLink.stop = link.function<TStopController>("StopController");
    // A symbol that was not found would be a null pointer, so all of them are checked before the
    // helper calls any.
    ASSERT_TRUE(gsmInit && viaLink.open && viaLink.close && viaLink.step && viaLink.get && viaLink.set && viaLink.stop);
    saveNodeFiles(viaLink);
    EXPECT_TRUE(hasNodeFiles(gsm));
}

// Status nibble 4 with an answer stored: the answer is fetched and decoded; an energy word of
// 0xFFFFFFFF leaves its parameter with quality 0. A hub list of exactly 32 nodes: operation 13
// reads page 1 too.
TEST(Mplc, FailedStatusWithAnswerAndEmptyEnergyWord) {
    Bench bench(7);
    ASSERT_TRUE(bench.ptyOk());
    std::vector<Module> mods = {
        {"Hub", 0x0101, {{13, 0, true, out()}, {0, 9, true, out()}, {0, 12, true, out()}}},
        {"M233", 0x00C0FFEE, {{2, 0, true, out()}, {27, 0, true, out()}, {27, 1, true, out()}}},
    };
    // The meter comes first and 31 other addresses follow, which makes exactly 32 entries.
    std::string nodes = std::to_string(0x00C0FFEE);
    for (int i = 1; i < 32; ++i)
        nodes += "," + std::to_string(0x01000000 + i);
    // The energy answer has two 4-byte words: the first is all 0xFF, the second is 0, 0, 57, 48.
    // Its low half is taken low byte first, 0x3039 = 12345, and becomes 12.345.
    bench.peer("meters_hub.py", "{\"hubs\":{\"257\":{\"cfg\":8,\"segments\":1,\"nodes\":[" + nodes +
                                    "]}},\"status\":{\"" + std::to_string(0x00C0FFEE) + "\":4},\"answers\":{\"" +
                                    std::to_string(0x00C0FFEE) +
                                    "\":{\"0802\":[0,5],\"050000\":[255,255,255,255,0,0,57,48]}}}");
    ASSERT_TRUE(bench.peerOk());
    const auto image = hubImage(mods, taskSettingsFor(7, false, false));
    ASSERT_TRUE(InitController(image.data(), int32_t(image.size()), 0, 1, Messages::callback, 0, nullptr, 0));
    ASSERT_EQ(JLROpenSerialPort(7, 9600, 8, 0, 0, 20), 0);
    for (int pass = 0; pass < 3; ++pass) // one group per pass through the hub's only slot
        SerialTaskProc(0);
    EXPECT_EQ(paramInt(0), 32);
    EXPECT_EQ(paramInt(1), 1); // one status-4 answer in this pass
    EXPECT_EQ(paramInt(2), 1); // one answer fetched
    EXPECT_FLOAT_EQ(paramFloat(3), 5.0f);
    // The empty first word affects only its own parameter; the second word of the same answer
    // still arrives with good quality.
    EXPECT_EQ(param(4).quality, 0);
    EXPECT_FLOAT_EQ(paramFloat(5), 12.345f);
    EXPECT_EQ(param(5).quality, 0xC0);
    StopController(1);
    const auto reqs = bench.finishPeer();
    // A full first page does not tell whether the list ends there, so the next page has to be
    // asked for as well.
    EXPECT_EQ(countPrefix(reqs, "0101029001"), 3); // page 1 once per pass for operation 13
}
