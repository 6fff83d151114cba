// Configuration images, the exports around them and the serial task engine.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "ImageBuilder.h"
#include "JLogicLibD.h"
#include "Platform/ModuleLoader.h"
#include "RtDateTime.h"
#include "Runtime.h"
#include "SerialPorts.h"
#include "SerialTask.h"
#include "TempProject.h"
#include "TestPeers.h"

using namespace jltest;
using rt::kFlagChanged;

namespace {

// A protocol of the tests: its handlers do what the test asks.
struct Probe {
    // Tests set cancel, result and initResult to steer the handlers, and read seen, the parameters
    // as the exchange handler received them.
    bool cancel = false;
    int result = 0;
    std::vector<TCtrlValue> seen;
    int initResult = 0;
} g_probe;

uint32_t probeSize() {
    return 4;
}
int probeCfg(rt::SerialTask *, const uint8_t *, const uint8_t *) {
    return 0;
}
int probeInit(rt::SerialTask *) {
    return g_probe.initResult;
}
void probePre(rt::SerialTask *t) {
    if (g_probe.cancel)
        t->exchangeAllowed = 0;
}
int probeExchange(rt::SerialTask *t) {
    // The copy is taken before the outputs are written, so it shows what copy-in delivered.
    g_probe.seen.assign(t->pParams, t->pParams + t->quanParams);
    // Outputs get 100 plus their position in the task's map, not their global index: the third
    // entry receives 102.
    for (int k = 0; k < t->quanParams; ++k)
        if (rt::isOutput(*t, k))
            rt::ParSetInt(&t->pParams[k], 100 + k);
    return g_probe.result;
}
// 99 is the protocol number that probeTask() writes into its images; the two have to match for the
// handlers to be found.
const rt::ProtocolModule kProbe{99,       "probe",       probeSize, probeCfg, probeInit,
                                probePre, probeExchange, nullptr,   nullptr,  0};

struct Registered {
    Registered() { rt::addProtocolModule(&kProbe); }
} g_registered;

std::vector<uint8_t> probeTask(uint16_t number, const std::vector<MapEntry> &map, uint8_t port = 1) {
    return taskRecord(number, 1, map, serialBody(port, 6, 8, 0, 0, 99, 0, {}));
}

// With copy set, a temporary image may be passed, since the runtime works on its own copy. Without
// it the runtime uses the caller's buffer in place, so the image has to stay alive until the
// runtime is stopped. The lines are cleared so that a check sees this start only.
bool init(const std::vector<uint8_t> &image, bool copy = true) {
    Messages::lines().clear();
    return InitController(image.data(), int32_t(image.size()), 0, copy, Messages::callback, 7, nullptr, 0);
}

// g_probe is global and outlives a test, so it is reset before each one; stopping the runtime
// afterwards keeps a loaded image from leaking into the next test.
class Runtime : public ::testing::Test {
  protected:
    void SetUp() override { g_probe = Probe{}; }
    void TearDown() override { StopController(1); }
};

} // namespace

TEST_F(Runtime, StartUpLinesAndSimpleLoad) {
    ImageBuilder ib(10);
    ib.tasks.push_back(probeTask(1, {{5, 0}, {6, 1}}));
    EXPECT_FALSE(InitController(ib.build().data(), 0, 0, 1, Messages::callback, 0, nullptr, 0));
    ASSERT_TRUE(init(ib.build()));
    const auto &l = Messages::lines();
    // Fatal on purpose: the indexed accesses below need these six lines.
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(l[0], "-= VERAN =-");
    EXPECT_EQ(l[1], "-= VrLogic runtime started =-");
    EXPECT_EQ(l[2], "-= Win-32 console version =-");
    // Only the start is compared, because the rest changes from run to run.
    EXPECT_EQ(l[3].rfind("Date=", 0), 0u);
    EXPECT_EQ(l[4], "packed, litle-endian version");
    EXPECT_EQ(l[5], "LoadAndPrepare: Free memory pool = 1000000 bytes");
    EXPECT_TRUE(Messages::contains("QuanParamsInGlobArray = 10"));
    EXPECT_TRUE(Messages::contains("Load complete"));
    EXPECT_EQ(l.back(), std::string(73, '#'));
}

// A length of 0 or a null image is turned down before the first start-up line, so not even the
// banner is reported.
TEST_F(Runtime, ZeroLengthCallsNoCallback) {
    Messages::lines().clear();
    const uint8_t b[4] = {};
    EXPECT_FALSE(InitController(b, 0, 0, 1, Messages::callback, 0, nullptr, 0));
    EXPECT_FALSE(InitController(nullptr, 4, 0, 1, Messages::callback, 0, nullptr, 0));
    EXPECT_TRUE(Messages::lines().empty());
}

// Damaged images are refused with a line of their own.
TEST_F(Runtime, DamagedImagesAreRefused) {
    struct Case {
        const char *name;
        std::function<std::vector<uint8_t>()> image;
        const char *line;
    };
    // Returns the builder and not the bytes, so a case can either change a task before build() or
    // damage the finished image.
    auto good = [] {
        ImageBuilder ib(4);
        ib.tasks.push_back(probeTask(1, {{1, 0}, {2, 1}}));
        return ib;
    };
    const Case cases[] = {
        {"size one short",
         [&] {
             auto v = good().build();
             v[0] -= 1;
             return v;
         },
         "Wrong file_size!"},
        {"zero task record size",
         [&] {
             auto v = good().build();
             // The first task record starts at offset 72: 46 bytes of header, 4 parameters of 6
             // bytes and the 2-byte task count. Its first four bytes are the size.
             std::memset(v.data() + 46 + 24 + 2, 0, 4);
             return v;
         },
         "Task 0 config error! Task size=0. Break...."},
        {"task size past the end",
         [&] {
             auto v = good().build();
             // The real size is 30 (14 fixed, 2 map entries of 3, 10 of serial body), so its upper
             // bytes are 0 and changing the low byte gives 240. The image is only 102 bytes long,
             // so such a record runs past the end.
             v[46 + 24 + 2] = 0xF0;
             return v;
         },
         "Task 0 config error! Task size=240. Break...."},
        {"task number out of range",
         [&] {
             ImageBuilder ib = good();
             // Task numbers start at 1 and may not exceed the number of tasks, so 2 is out of
             // range with a single task.
             ib.tasks[0] = probeTask(2, {{1, 0}});
             return ib.build();
         },
         "Task 0 config error! Task number=2, QuanTasks=1. Break...."},
        {"map index outside the array",
         [&] {
             ImageBuilder ib = good();
             // Four parameters have indexes 0 to 3, so 4 is the first bad one.
             ib.tasks[0] = probeTask(1, {{4, 0}});
             return ib.build();
         },
         "Task 0 config error! Param 0: index 4 >= QuanParamsInGlobArray 4. Break...."},
        {"parameter count past the end",
         [&] {
             ImageBuilder ib(1000);
             auto v = ib.build();
             v.resize(100);
             // The size field is adjusted to the cut length; otherwise the file size check would
             // refuse the image before the parameter count, which needs 6000 bytes, is looked at.
             uint32_t size = 100;
             std::memcpy(v.data(), &size, 4);
             return v;
         },
         "Configuration too short (100 bytes) for 1000 parameters!"},
        {"task count past the end",
         [&] {
             ImageBuilder ib = good();
             auto v = ib.build();
             // The first record is intact and ends exactly at the end of the image, so the error
             // has to name task 1.
             v[46 + 24] = 3; // three tasks, one present
             return v;
         },
         "Task 1 config error! Task record past the end of the configuration. Break...."},
        {"no parameters", [&] { return ImageBuilder(0).build(); }, "Error! QuanParamsInGlobArray = 0 !"},
        {"no tasks", [&] { return ImageBuilder(3).build(); }, "Error! QuanTasks in configuration = 0"},
        {"baud 0",
         [&] {
             ImageBuilder ib(4);
             ib.tasks.push_back(taskRecord(1, 1, {{1, 0}}, serialBody(1, 0, 8, 0, 0, 99, 0, {})));
             return ib.build();
         },
         "Invalid Baud !  Baud=0"},
        {"parity 5",
         [&] {
             ImageBuilder ib(4);
             ib.tasks.push_back(taskRecord(1, 1, {{1, 0}}, serialBody(1, 6, 8, 5, 0, 99, 0, {})));
             return ib.build();
         },
         "Invalid Parity !  Parity=5"},
        {"port 17",
         [&] {
             ImageBuilder ib(4);
             ib.tasks.push_back(taskRecord(1, 1, {{1, 0}}, serialBody(17, 6, 8, 0, 0, 99, 0, {})));
             return ib.build();
         },
         "Invalid COM-port number !  Port=17"},
        {"QuanParams 0",
         [&] {
             ImageBuilder ib(4);
             ib.tasks.push_back(taskRecord(1, 1, {}, serialBody(1, 6, 8, 0, 0, 99, 0, {})));
             return ib.build();
         },
         "Task 0 config error! QuanParams = 0. Break...."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(init(c.image()));
        EXPECT_TRUE(Messages::contains(c.line)) << Messages::all();
        EXPECT_TRUE(Messages::contains("LoadAndPrepare: LoadConfig() error!"));
        TCtrlValue e;
        // A refused image leaves nothing behind: no parameter can be read and no serial task runs.
        EXPECT_FALSE(ReadParam(0, &e));
        EXPECT_EQ(SerialTaskProc(0), 0u);
    }
}

TEST_F(Runtime, CountsWrapSkipsAndLimits) {
    ImageBuilder wrap(4464);
    // The sum is kept in 16 bits: 40000 + 30000 = 70000, less 65536, is 4464. The builder holds
    // just that many elements, so the rest of the image lines up.
    wrap.parts[0] = 40000;
    wrap.parts[1] = 30000;
    wrap.parts[2] = 0;
    wrap.tasks.push_back(taskRecord(1, 3, {{1, 0}}, {}));
    ASSERT_TRUE(init(wrap.build()));
    EXPECT_TRUE(Messages::contains("QuanParamsInGlobArray = 4464"));
    EXPECT_FALSE(Messages::contains("Task 0:")); // a user task leaves no line

    ImageBuilder many(20);
    // Thirteen records follow: twelve of serial type 1, more than the limit of ten, and one of
    // unknown type 7. An unknown protocol, a surplus serial task and an unknown type each leave a
    // line, but none of them makes the load fail.
    many.tasks.push_back(taskRecord(13, 1, {{1, 0}}, serialBody(1, 6, 8, 0, 0, 4242, 0, {})));
    for (int i = 0; i < 11; ++i)
        many.tasks.push_back(probeTask(uint16_t(i + 1), {{uint16_t(i), 1}}));
    many.tasks.push_back(taskRecord(12, 7, {{1, 0}}, {}));
    ASSERT_TRUE(init(many.build()));
    EXPECT_TRUE(Messages::contains("Quan serial tasks limited 10! Task skipped..."));
    EXPECT_TRUE(Messages::contains("Task 12 is unknown! Task skipped..."));
    EXPECT_TRUE(Messages::contains("Unsupported ProtocolType !  ProtocolType=4242"));
    EXPECT_EQ(rt::serialTasks().count, 10);
    EXPECT_EQ(FullOpros(0), 10);

    ImageBuilder parity(4);
    parity.tasks.push_back(taskRecord(1, 1, {{1, 0}}, serialBody(1, 7, 8, 1, 0, 99, 0, {})));
    ASSERT_TRUE(init(parity.build()));
    // The image holds codes, the task holds port settings: parity 1 becomes 2 and baud code 7
    // becomes 19200.
    EXPECT_EQ(rt::serialTasks().task[0].parity, 2u);
    EXPECT_EQ(rt::serialTasks().task[0].baud, 19200u);
}

TEST_F(Runtime, GlobalArrayAccess) {
    ImageBuilder ib(10);
    for (int i = 0; i < 10; ++i)
        ib.glob[i] = element(rt::INT, uint32_t(i), 0xC0);
    ib.tasks.push_back(probeTask(1, {{5, 0}, {6, 1}}));
    const auto image = ib.build();
    // The image is used in place here, which is why it sits in a named variable that outlives the
    // runtime.
    ASSERT_TRUE(init(image, false));
    std::vector<TCtrlValue> a(11);
    // The count has to be exactly the array's: 11 is refused here and 9 further down, with 10
    // parameters loaded.
    EXPECT_FALSE(GetGlobArray(11, a.data()));
    ASSERT_TRUE(GetGlobArray(10, a.data()));
    // Parameter 5 is an input of the task, and the copy handed out shows it with quality 0; output
    // 6 and the unmapped 4 keep 0xC0.
    EXPECT_EQ(a[5].quality, 0);
    EXPECT_EQ(a[6].quality, 0xC0);
    EXPECT_EQ(a[4].quality, 0xC0);
    TCtrlValue e;
    EXPECT_FALSE(ReadParam(-1, &e));
    EXPECT_FALSE(ReadParam(10, &e));
    EXPECT_FALSE(ReadParam(0, nullptr));
    ASSERT_TRUE(ReadParam(5, &e));
    EXPECT_EQ(e.quality, 0xC0); // the runtime's own array keeps it
    a[3] = element(rt::FLOAT, 0x3F800000, 0x18, 0x10);
    ASSERT_TRUE(SetGlobArray(10, a.data()));
    ASSERT_TRUE(ReadParam(3, &e));
    // All six bytes are compared, so quality and flags have to arrive unchanged along with the
    // value.
    EXPECT_EQ(std::memcmp(&e, &a[3], 6), 0);
    EXPECT_FALSE(SetGlobArray(9, a.data()));
    // The caller's image is used in place and not touched.
    EXPECT_EQ(std::memcmp(image.data(), ib.build().data(), image.size()), 0);
    StopController(1);
    EXPECT_FALSE(GetGlobArray(10, a.data()));
    EXPECT_EQ(FullOpros(0), 0);
}

TEST_F(Runtime, StepCopiesInputsAndOutputs) {
    // The three mapped parameters cover the cases of copy-in and copy-out: an input with good
    // quality, one with 0x18 and an output. Parameter 3 is in no task.
    ImageBuilder ib(4);
    ib.glob[0] = element(rt::INT, 11, 0xC0);
    ib.glob[1] = element(rt::INT, 12, 0x18);
    ib.glob[2] = element(rt::INT, 0, 0x18);
    ib.tasks.push_back(probeTask(1, {{0, 0}, {1, 0}, {2, 1}}));
    ASSERT_TRUE(init(ib.build()));
    SerialTaskProc(0);
    ASSERT_EQ(g_probe.seen.size(), 3u);
    EXPECT_TRUE(g_probe.seen[0].typeFlags & kFlagChanged);  // good input: a pending command
    EXPECT_FALSE(g_probe.seen[1].typeFlags & kFlagChanged); // quality 0x18: none
    TCtrlValue e;
    ASSERT_TRUE(ReadParam(2, &e));
    EXPECT_EQ(rt::elemInt(e), 102);
    EXPECT_EQ(e.quality, 0xC0);
    ASSERT_TRUE(ReadParam(0, &e));
    // The changed flag is set in the task's own copy only; the global element stays without it.
    EXPECT_FALSE(e.typeFlags & kFlagChanged);
    TSerialTaskInfo info{};
    ASSERT_TRUE(GetSerialTaskInfo(0, &info));
    EXPECT_EQ(info.exchangeCount, 1u);
    EXPECT_EQ(info.errorCount, 0);

    // A negative result counts as an error and ends up as the quality of the outputs: -6 as one
    // byte is 0xFA.
    g_probe.result = -6;
    SerialTaskProc(0);
    ASSERT_TRUE(ReadParam(2, &e));
    EXPECT_EQ(e.quality, 0xFA);
    ASSERT_TRUE(GetSerialTaskInfo(0, &info));
    EXPECT_EQ(info.errorCount, 1);

    g_probe.result = 0;
    g_probe.cancel = true;
    g_probe.seen.clear();
    SerialTaskProc(0);
    EXPECT_TRUE(g_probe.seen.empty());
    ASSERT_TRUE(GetSerialTaskInfo(0, &info));
    // A cancelled step clears both counters, including the error left by the step before.
    EXPECT_EQ(info.exchangeCount, 0u);
    EXPECT_EQ(info.errorCount, 0);
    // Offset 7 of a task record follows size (4), number (2) and one more byte; taskRecord()
    // writes 1000 there. After the cancelled step the runtime's working copy holds 30000.
    EXPECT_EQ(rt::getLe32(rt::serialTasks().task[0].config + 7), 30000u);

    // Indexes past the serial tasks are refused.
    EXPECT_EQ(SerialTaskProc(1), 0u);
    EXPECT_EQ(SerialTaskProc(0xFFFF), 0u);
    EXPECT_FALSE(GetSerialTaskInfo(1, &info));
    EXPECT_FALSE(GetSerialTaskInfo(0, nullptr));
    uint16_t count = 5;
    EXPECT_EQ(GetHistoryST(0, 0, {}, {}, nullptr, 0, &count), -1);
    // The refused call leaves the caller's count alone.
    EXPECT_EQ(count, 5);
}

TEST_F(Runtime, FullOprosPausesBeforeEachTask) {
    ImageBuilder ib(4);
    for (int i = 0; i < 3; ++i)
        ib.tasks.push_back(probeTask(uint16_t(i + 1), {{uint16_t(i), 1}}));
    ASSERT_TRUE(init(ib.build()));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(FullOpros(100), 3);
    // Three tasks with a pause of 100 ms before each give at least 300 ms; the return value is the
    // number of tasks run.
    EXPECT_GE(t.elapsed(), 300);
}

// A pool failure turns the runtime fatal without a box; the pool stays until the next start.
TEST_F(Runtime, PoolFailureIsFatal) {
    ImageBuilder ib(4);
    ib.tasks.push_back(probeTask(1, {{1, 0}}));
    const auto image = ib.build();
    rt::poolSetLimit(image.size() + 2); // the working copy fits, the task's elements do not
    EXPECT_FALSE(init(image));
    // The limit is global, so it is taken back before anything else; the second init below has to
    // load the same image.
    rt::poolSetLimit(0);
    EXPECT_TRUE(Messages::contains("GetMem() error! malloc() return is NULL."));
    EXPECT_TRUE(Messages::contains("Error RMemGet for pParams !  Break...."));
    EXPECT_EQ(rt::runtime().fatal, 9);
    // The failed start keeps its pool, and while the runtime is fatal no task runs. The next init
    // has to clear both conditions.
    EXPECT_TRUE(rt::poolExists());
    EXPECT_EQ(SerialTaskProc(0), 0u);
    ASSERT_TRUE(init(image));
    EXPECT_EQ(rt::runtime().fatal, 0);
}

TEST_F(Runtime, InitFailureInProtocolInit) {
    ImageBuilder ib(4);
    ib.tasks.push_back(probeTask(1, {{1, 0}}));
    // Set before init(), since the protocol's init handler runs while the configuration is loaded;
    // a result other than 0 fails the whole start.
    g_probe.initResult = 3;
    EXPECT_FALSE(init(ib.build()));
    EXPECT_TRUE(Messages::contains("LoadAndPrepare: Error InitSerialTask(1)"));
}

// Ports the runtime opened are closed by the next InitController; handed-over ones are only forgotten.
TEST_F(Runtime, SecondInitClosesOwnPortsAndForgetsHandedOver) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    PtyPair pty2;
    ASSERT_TRUE(pty2.ok());
    setenv("VERAN_COM3", pty.a().c_str(), 1);
    ImageBuilder ib(4);
    ib.tasks.push_back(probeTask(1, {{1, 0}}, 3));
    ASSERT_TRUE(init(ib.build()));
    ASSERT_EQ(JLROpenSerialPort(3, 9600, 8, 0, 0, 20), 0);
    // The number is saved because the slot is reset to -1; fcntl() can then tell whether the
    // descriptor itself was closed.
    const int own = rt::portSlot(3)->fd;
    const int mine = ::open(pty2.a().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(mine, 0);
    const uint8_t block[20] = {};
    // Port 4 gets a descriptor the test opened, so closing it remains the test's job.
    EXPECT_EQ(JLSetSP(4, mine, -1, block, block, 20), 0);
    ASSERT_TRUE(init(ib.build()));
    EXPECT_EQ(rt::portSlot(3)->fd, -1);
    EXPECT_EQ(fcntl(own, F_GETFD), -1); // closed
    EXPECT_EQ(rt::portSlot(4)->fd, -1);
    EXPECT_NE(fcntl(mine, F_GETFD), -1); // still the caller's
    ::close(mine);
    unsetenv("VERAN_COM3");
}

TEST_F(Runtime, PortOperations) {
    ImageBuilder ib(4);
    ib.tasks.push_back(probeTask(1, {{1, 0}}));
    ASSERT_TRUE(init(ib.build()));
    setenv("VERAN_COM5", "/nonexistent/tty", 1);
    EXPECT_EQ(JLROpenSerialPort(5, 4800, 7, 2, 1, 30), 2);
    // The settings are stored in the slot even though the device could not be opened.
    EXPECT_EQ(rt::portSlot(5)->baud, 4800u);
    EXPECT_EQ(rt::portSlot(5)->parity, 2u);
    unsetenv("VERAN_COM5");

    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    setenv("VERAN_COM2", pty.a().c_str(), 1);
    ASSERT_EQ(JLROpenSerialPort(2, 9600, 8, 0, 0, 20), 0);
    uint8_t buf[64];
    uint32_t len = 0;
    // len works both ways: on entry the number of bytes wanted, on return the number received.
    // Wanting 0 bytes succeeds without waiting.
    EXPECT_EQ(JLRRecvSerialPort(2, buf, &len, 1000), 0); // answer capacity 0: at once
    EXPECT_EQ(len, 0u);
    len = 8;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(JLRRecvSerialPort(2, buf, &len, 100), 7);
    // Nothing was sent, so the call has to wait out its 100 ms; the bound of 90 leaves room for
    // timer rounding.
    EXPECT_GE(t.elapsed(), 90);
    EXPECT_EQ(len, 0u);

    const int peer = ::open(pty.b().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(JLRSendSerialPort(2, reinterpret_cast<const uint8_t *>("ping"), 4), 0);
    char got[8] = {};
    for (int i = 0; i < 100 && std::strlen(got) < 4; ++i) {
        // got is zeroed and at most 4 of its 8 bytes are filled, so strlen() gives the number of
        // bytes so far and the text stays terminated.
        const ssize_t n = ::read(peer, got + std::strlen(got), 4 - std::strlen(got));
        if (n <= 0)
            usleep(10000);
    }
    EXPECT_STREQ(got, "ping");
    ASSERT_EQ(::write(peer, "pong!", 5), 5);
    len = 32; // more than arrives: the quiet line after the bytes ends the read
    EXPECT_EQ(JLRRecvSerialPort(2, buf, &len, 2000), 0);
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(std::memcmp(buf, "pong!", 5), 0);
    ::close(peer);
    // Closing an open port returns a nonzero value, closing a closed one 0.
    EXPECT_NE(JLRCloseSerialPort(2), 0);
    EXPECT_EQ(JLRCloseSerialPort(2), 0);
    unsetenv("VERAN_COM2");
}

TEST_F(Runtime, EveryBaudRateTheLineOffers) {
    ImageBuilder ib(4);
    ib.tasks.push_back(probeTask(1, {{1, 0}}));
    ASSERT_TRUE(init(ib.build()));
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    setenv("VERAN_COM2", pty.a().c_str(), 1);
    const struct {
        uint32_t rate;
        speed_t speed;
    } rates[] = {{300, B300}, {600, B600}, {230400, B230400}, {921600, B921600}};
    for (const auto &r : rates) {
        ASSERT_EQ(JLROpenSerialPort(2, r.rate, 8, 0, 0, 20), 0) << r.rate;
        termios t{};
        // The rate is read back from the device, so this checks what was really set and not what
        // the slot remembers.
        ASSERT_EQ(tcgetattr(rt::portSlot(2)->fd, &t), 0);
        EXPECT_EQ(cfgetospeed(&t), r.speed) << r.rate;
        // Closed in every round so that the next open applies its own rate.
        EXPECT_NE(JLRCloseSerialPort(2), 0);
    }
    // A rate the line does not offer: the settings cannot be set, the port stays closed.
    EXPECT_EQ(JLROpenSerialPort(2, 12345, 8, 0, 0, 20), 5);
    EXPECT_EQ(rt::portSlot(2)->fd, -1);
    EXPECT_TRUE(Messages::contains("Unsupported Baud !  Baud=12345, Port=COM2")) << Messages::all();
    unsetenv("VERAN_COM2");
}

// In a process of the project without the controller manager, the project's [SerialPorts] map the
// ports (COM0 among them).
TEST(JLogicLibDModule, PortsMapThroughTheProcessProject) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    QTemporaryDir dir;
    const QString project = dir.filePath("Project.vpr");
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("VERAN project file\r\n[Info]\r\nProjectName=P\r\n[SerialPorts]\r\nCOM0=") +
            QByteArray::fromStdString(pty.a()) + "\r\n");
    f.close();
    // The far end is open before the probe starts, so its bytes have a receiver. It is
    // non-blocking, so the loop below can give up after 100 tries of 10 ms instead of hanging.
    const int peer = ::open(pty.b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(peer, 0);
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A variable inherited from the environment could supply the port as well; without it the
    // mapping can come only from the project file.
    env.remove("VERAN_COM0");
    probe.setProcessEnvironment(env);
    probe.start(QString::fromStdString(testing_support::binDir() + "/JLogicLibDPortProbe"), {project, "0", "hello"});
    ASSERT_TRUE(probe.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), "open 0 sent 0")
        << probe.readAllStandardError().toStdString();
    char got[16] = {};
    for (int i = 0; i < 100 && std::strlen(got) < 5; ++i) {
        const ssize_t n = ::read(peer, got + std::strlen(got), 5 - std::strlen(got));
        if (n <= 0)
            usleep(10000);
    }
    ::close(peer);
    EXPECT_STREQ(got, "hello");
}

TEST(JLogicLibDModule, LoadsByNameWithEveryExport) {
    platform::Module m;
    ASSERT_TRUE(m.load("VrLogicLibD.dll")) << m.error();
    for (const char *name :
         {"InitController", "StopController", "GetGlobArray", "SetGlobArray", "ReadParam", "SerialTaskProc",
          "FullOpros", "GetSerialTaskInfo", "GetHistoryST", "JLROpenSerialPort", "JLRCloseSerialPort",
          "JLRObmenSerialPort", "JLRSendSerialPort", "JLRRecvSerialPort", "JLSetSP", "JLResetSP", "JLSetCfgFolder"})
        EXPECT_NE(m.symbol(name), nullptr) << name;
    auto init = m.function<TInitController>("InitController");
    ImageBuilder ib(4);
    // A user task has no serial body, so the module can be started without a port or a protocol.
    ib.tasks.push_back(taskRecord(1, 3, {{1, 0}}, {}));
    const auto image = ib.build();
    // A null callback is accepted; the start then runs without reporting lines.
    EXPECT_TRUE(init(image.data(), int32_t(image.size()), 0, 1, nullptr, 0, nullptr, 0));
    m.function<TStopController>("StopController")(1);
}

TEST_F(Runtime, LongMessageLinesAreCut) {
    ImageBuilder ib(4);
    ib.tasks.push_back(probeTask(1, {{1, 0}}));
    ASSERT_TRUE(init(ib.build()));
    Messages::lines().clear();
    const std::string piece(20000, 'x');
    // Pieces are collected until msgEnd() reports them as one line. Together they come to 40004
    // characters, more than the buffer holds.
    rt::msgPiece("%s", piece.c_str());
    rt::msgPiece("%s", piece.c_str());
    rt::msgPiece("tail");
    rt::msgEnd();
    ASSERT_EQ(Messages::lines().size(), 1u);
    // One byte of the buffer is left for the terminating zero, so the cut line is one character
    // shorter than the buffer.
    EXPECT_EQ(Messages::lines()[0].size(), rt::kMessageBufferSize - 1);
    rt::msgLine("next");
    // The overflow must not spill into the line that follows.
    EXPECT_EQ(Messages::lines()[1], "next");
}
