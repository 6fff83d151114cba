/*
 * Runs ServerCore inside the test program with fake module libraries and checks loading, call
 * routing, change reports, logging and the events table. ProgramFolder lays out module files of a
 * chosen kind, the core loads them, and CallRecord returns the calls they received as lines of
 * text in order. The tests mostly reach the server as a module does, through the function pointers
 * of initRecord(). Program folder and project are set before loadModules, startModules comes after
 * it, and stopModules or shutdown ends the run. ServerLog is one object for the whole process, so
 * its lines and capacity carry over from test to test unless reset.
 */
#include "ServerCore.h"
#include "ServerLog.h"
#include "TestHelpers.h"

#include "Platform/Cp1251.h"

#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace acqserver;
using acqtest::CallRecord;
using acqtest::ProgramFolder;
using Modules = std::vector<std::string>;

namespace {

// Each test gets a new fixture, hence its own project, folder and call record; just the shared log
// has to be cleared by hand. A ServerCore is a local of the test body, so it is gone before the
// program folder its modules were loaded from.
class ServerCoreTest : public ::testing::Test {
  protected:
    void SetUp() override { ServerLog::instance().clear(); }
    testing_support::TempProject project;
    ProgramFolder program;
    CallRecord calls;
};

TEST_F(ServerCoreTest, ModulesLoadStartStopAndUnloadInSlotThenModsOrder) {
    program.add("Full", "VrLogicMngr.so");
    program.add("Full", "TagCalc.so");
    program.add("Full", "AcqSrvAPI.so"); // slots 2 and 4 are missing
    program.add("Full", "MODS/Zeta/Zeta.so");
    program.add("Full", "MODS/Alpha/Alpha.so");
    // File order, not name order; a Windows file name maps to the platform's; a section that
    // would leave the MODS folder is refused.
    project.writeText("AcqServer/MODS.ini", "[Zeta]\r\nFileName=Zeta.dll\r\nDescription=Модуль Я\r\n"
                                            "[..]\r\nFileName=Alpha.so\r\n"
                                            "[Alpha]\r\nFileName=Alpha.so\r\nDescription=Модуль А\r\n");
    // Both setters come before loadModules, which looks for modules in the program folder and
    // hands the project and station to each INITIALIZE.
    ServerCore core;
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 0);
    core.loadModules();
    core.startModules();
    // stopModules is not called here, so shutdown itself has to bring about both the STOPPROCESS
    // and the DEINITIALIZE calls.
    core.shutdown();

    // One list serves for four phases: stopping and unloading run in the same direction as
    // loading, not in reverse.
    const Modules order{"VrLogicMngr", "TagCalc", "AcqSrvAPI", "Zeta", "Alpha"};
    EXPECT_EQ(calls.modulesCalled("INITIALIZE"), order);
    EXPECT_EQ(calls.modulesCalled("STARTPROCESS"), order);
    EXPECT_EQ(calls.modulesCalled("STOPPROCESS"), order);
    EXPECT_EQ(calls.modulesCalled("DEINITIALIZE"), order);
    // Every module is initialised before any is started, and stopped before any is deinitialised.
    const auto lines = calls.lines();
    // The "first" positions start past the end so that std::min takes the first hit; the "last"
    // ones are simply overwritten by later hits.
    size_t lastInit = 0, firstStart = lines.size(), lastStop = 0, firstDeinit = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        // The leading blank matters: "INITIALIZE" alone would also match the DEINITIALIZE lines.
        if (lines[i].find(" INITIALIZE") != std::string::npos)
            lastInit = i;
        if (lines[i].find(" STARTPROCESS") != std::string::npos)
            firstStart = std::min(firstStart, i);
        if (lines[i].find(" STOPPROCESS") != std::string::npos)
            lastStop = i;
        if (lines[i].find(" DEINITIALIZE") != std::string::npos)
            firstDeinit = std::min(firstDeinit, i);
    }
    EXPECT_LT(lastInit, firstStart);
    EXPECT_LT(lastStop, firstDeinit);
    EXPECT_TRUE(core.modules().empty());
}

TEST_F(ServerCoreTest, ModuleWithoutRequiredExportOrRefusingInitIsNotKept) {
    program.add("Full", "VrLogicMngr.so");
    // The first argument picks the kind of fake, the second the file name, which decides the slot:
    // TagCalc.so is slot 1, Alarms.so slot 4.
    program.add("NoWindowInfo", "TagCalc.so");
    program.add("RefuseInit", "tpr.so");
    program.add("NoOnParam", "Alarms.so"); // optional exports may be missing
    ServerCore core;
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 0);
    core.loadModules();
    core.startModules();

    std::vector<int> loadedSlots;
    for (const LoadedModule &m : core.modules())
        loadedSlots.push_back(m.slot);
    // A module that is not kept leaves its slot empty. Alarms is the second module in the list and
    // still has slot 4.
    EXPECT_EQ(loadedSlots, (std::vector<int>{0, 4}));
    // The module without WINDOWINFOPROCESS is never called; the refusing one only in INITIALIZE.
    EXPECT_EQ(calls.modulesCalled("INITIALIZE"), (Modules{"VrLogicMngr", "tpr", "Alarms"}));
    EXPECT_EQ(calls.modulesCalled("STARTPROCESS"), (Modules{"VrLogicMngr", "Alarms"}));
    // One line must name both the file and the missing export, so that the log alone tells why the
    // module is absent.
    bool refusedLogged = false;
    for (const std::string &l : ServerLog::instance().lines())
        refusedLogged = refusedLogged ||
                        (l.find("TagCalc.so") != std::string::npos && l.find("WINDOWINFOPROCESS") != std::string::npos);
    EXPECT_TRUE(refusedLogged);
    // The argument is a slot number, not a position in modules(): 4 works with two modules loaded,
    // while slot 1, whose module was refused, gives -1.
    EXPECT_EQ(core.showModuleWindow(4), 0);
    EXPECT_EQ(calls.modulesCalled("WINDOWINFOPROCESS"), Modules{"Alarms"});
    EXPECT_EQ(core.showModuleWindow(1), -1);
}

TEST_F(ServerCoreTest, ModuleSeesTheInitRecord) {
    program.add("Full", "AcqSrvAPI.so");
    ServerCore core;
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 7);
    core.loadModules();
    const auto lines = calls.lines();
    ASSERT_FALSE(lines.empty());
    // The fake writes down what it found in the record, and the whole line is compared. events is
    // 0 because no events table was set; station is the 7 given to setProject.
    EXPECT_EQ(lines[0], "AcqSrvAPI INITIALIZE size=" + std::to_string(sizeof(TInitRecord)) +
                            " version=1 project=" + project.projectFile() +
                            " station=7 events=0 log=1 read=1 write=1 readstr=1 free=1 changed=1 lock=1 error=1 many=1");
    // Modules get a pointer to the core's own lock, so server and modules lock the same object.
    EXPECT_EQ(core.initRecord().DBLock, &core.dbLock());
}

TEST(InitRecord, ModuleCopiesOnlyThePrefixItKnows) {
    TInitRecord full{};
    // offsetof counts the bytes before SrvWritePassport, so that field is the first one outside
    // the record, and SrvReadPassportString still lies inside.
    full.Size = offsetof(TInitRecord, SrvWritePassport); // a server of an older version
    full.Version = 0;
    full.StationID = 4;
    full.SrvWritePassport = reinterpret_cast<TSrvWritePassport>(0x1234); // beyond the size: not copied
    TInitRecord copy;
    ASSERT_TRUE(copyInitRecord(&full, copy));
    EXPECT_EQ(copy.StationID, 4);
    EXPECT_TRUE(initRecordHas(&copy, SrvReadPassportString));
    EXPECT_FALSE(initRecordHas(&copy, SrvWritePassport));
    // Null and not 0x1234: a field beyond the announced size must read as absent, whatever the
    // source memory holds there.
    EXPECT_EQ(copy.SrvWritePassport, nullptr);
    EXPECT_FALSE(copyInitRecord(nullptr, copy));
}

// Takes the proxy's place in the router. It answers each call with success and status 0 and counts
// it, so a test can tell a call that went to the proxy from one that went to a module.
class RecordingProxy : public ProxyHook {
  public:
    int32_t read(TPasspState &s) override {
        ++reads;
        s.State = 0;
        return 0;
    }
    int32_t write(TPasspState &s) override {
        ++writes;
        s.State = 0;
        return 0;
    }
    bool reserveActive() const override { return reserve; }
    int reads = 0, writes = 0;
    // Set by the test to make the server look like a reserve with an active master.
    bool reserve = false;
};

TEST_F(ServerCoreTest, ReadsAndWritesAreRoutedByStationAndType) {
    program.add("Full", "VrLogicMngr.so");
    program.add("Full", "TagCalc.so");
    ServerCore core;
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 3);
    core.loadModules();
    RecordingProxy proxy;

    struct Case {
        uint8_t station, type;
        bool withProxy;
        const char *module; // module that must get the call, or "proxy", or null
        int32_t result;
        uint8_t status;
    };
    const Case cases[] = {
        {0, 1, false, "TagCalc", 0, 0},       // local passport -> slot 1
        {3, 7, false, "TagCalc", 0, 0},       // own station number is local too
        {0, 222, false, "VrLogicMngr", 0, 0}, // controller passport -> slot 0
        {0, 223, false, "VrLogicMngr", 0, 0},
        {5, 1, false, nullptr, kSrvWrongStation, 107}, // another station without a proxy
        {5, 222, true, "proxy", 0, 0},                 // another station -> proxy
    };
    for (const Case &c : cases) {
        // Reads and writes must take the same route, so each case runs in both directions.
        for (bool write : {false, true}) {
            SCOPED_TRACE(std::to_string(c.station) + "/" + std::to_string(c.type) + (write ? " write" : " read"));
            calls.clear();
            proxy.reads = proxy.writes = 0;
            core.router().setProxy(c.withProxy ? &proxy : nullptr);
            TPasspState s{};
            s.Head = {c.station, c.type, 1, 9};
            // No case expects 250, so a matching State proves that it was written by the call.
            s.State = 250;
            int32_t rc = write ? core.initRecord().SrvWritePassport(&s) : core.initRecord().SrvReadPassport(&s);
            EXPECT_EQ(rc, c.result);
            EXPECT_EQ(s.State, c.status);
            const Modules called = calls.modulesCalled(write ? "WRITEPASSPORT" : "READPASSPORT");
            if (c.module && std::string(c.module) == "proxy") {
                // Both counters were set to 0 before the call, so 1 means exactly one call in this
                // direction.
                EXPECT_EQ(write ? proxy.writes : proxy.reads, 1);
                EXPECT_TRUE(called.empty());
            } else if (c.module) {
                EXPECT_EQ(called, Modules{c.module});
            } else {
                EXPECT_TRUE(called.empty());
            }
        }
    }
    // A reserve with an active master reads everything through the master.
    core.router().setProxy(&proxy);
    // The last case above ended with a write, which left proxy.reads at 0. Station 0 with type 1
    // went to TagCalc in the first case; now the same head must raise proxy.reads to 1.
    proxy.reserve = true;
    TPasspState local{};
    local.Head = {0, 1, 1, 1};
    EXPECT_EQ(core.initRecord().SrvReadPassport(&local), 0);
    EXPECT_EQ(proxy.reads, 1);
    // The router holds a plain pointer, and proxy, declared after core, is destroyed first, so it
    // is taken out before the test ends.
    core.router().setProxy(nullptr);
    EXPECT_EQ(core.initRecord().SrvReadPassport(nullptr), -1);
}

// A batch read answers record by record as single reads do: each record by its own route (a run
// bound for a module that reads many at once in one call, the others one by one), every head as
// it was asked, the bytes between the records untouched.
TEST_F(ServerCoreTest, ABatchReadAnswersAsSingleReads) {
    program.add("Full", "VrLogicMngr.so"); // reads one record at a time
    // The built TagCalc is used here instead of a fake, so its reads leave no line in the call
    // record.
    program.addFile(testing_support::binDir() + "/TagCalc.so", "TagCalc.so");
    // Defines passports 1 and 2 of type 1, group 1; number 99 in the list below is therefore
    // unknown to the module.
    project.writeText("AcqServer/TagCalc.xml", "<TagCalc><PasspType Id=\"1\" Name=\"Т\"><Group Id=\"1\" Name=\"Г\">"
                                               "<Passport Id=\"1\" Kind=\"1\" Value=\"20\"/>"
                                               "<Passport Id=\"2\" Kind=\"2\" Value=\"1\"/>"
                                               "</Group></PasspType></TagCalc>");
    ServerCore core;
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 3);
    core.router().setAdditionalStation(9); // the proxy's number of this server
    core.loadModules();
    // The order forms runs: four local records in a row, two for the controller module, one for
    // another station, then a local one again. The batch has to split at each change of route and
    // still put every answer in its own place.
    const std::vector<TPasspHead> heads = {
        {0, 1, 1, 1}, {3, 1, 1, 2},   {9, 1, 1, 1},   {0, 1, 1, 99}, // local, own and proxy number, unknown
        {0, 222, 1, 5}, {9, 222, 1, 6},                            // controller passports, one renumbered
        {5, 1, 1, 1},   {0, 1, 1, 2},                              // another station; local again
    };
    // Two bytes more than the 24 of a record. The spare bytes hold 0x5A, and the checks at offsets
    // 24 and 25 show whether the server wrote past a record.
    constexpr uint32_t kStride = 26;
    // Called once before and once after startModules, since loaded modules must answer reads in
    // both states.
    auto compare = [&](const char *when) {
        SCOPED_TRACE(when);
        std::vector<char> batch = acqtest::packedStates(heads, kStride);
        // The preset 12345 would show a result that the server did not fill in.
        std::vector<int32_t> results(heads.size(), 12345);
        calls.clear();
        core.initRecord().SrvReadPassports(batch.data(), uint32_t(heads.size()), kStride, results.data());
        // Checked before the loop below, whose single reads add READPASSPORT lines of their own.
        EXPECT_EQ(calls.modulesCalled("READPASSPORT"), (Modules{"VrLogicMngr", "VrLogicMngr"}));
        const auto lines = calls.lines();
        // Station 9 is the additional number of this server, so 9/222/6 reaches the module as
        // 3/222/6, while station 0 is passed on unchanged.
        for (const std::string line : {"VrLogicMngr READPASSPORT 0/222/5", "VrLogicMngr READPASSPORT 3/222/6"})
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        for (size_t k = 0; k < heads.size(); ++k) {
            TPasspState single{};
            single.Head = heads[k];
            // The single read of the same head sets the standard: result and record of the batch
            // must equal it byte for byte.
            const int32_t expected = core.initRecord().SrvReadPassport(&single);
            TPasspState got;
            // Copied out instead of read through a cast pointer, since a record at byte 26 or 78
            // need not be aligned for the type.
            std::memcpy(&got, batch.data() + k * kStride, sizeof(got));
            EXPECT_EQ(results[k], expected) << k;
            EXPECT_EQ(std::memcmp(&got, &single, sizeof(got)), 0) << k << ": state " << int(got.State) << " against "
                                                                << int(single.State);
            EXPECT_EQ(batch[k * kStride + 24], '\x5A') << k;
            EXPECT_EQ(batch[k * kStride + 25], '\x5A') << k;
        }
    };
    compare("before the start");
    core.startModules();
    compare("started");
}

TEST_F(ServerCoreTest, ControllerPassportWithoutSlotZeroGetsStatus100) {
    program.add("Full", "TagCalc.so");
    ServerCore core;
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 0);
    core.loadModules();
    TPasspState s{};
    s.Head = {0, 222, 2, 5};
    // The station is right but slot 0 is empty, so both result and status differ from the case of
    // another station, which gives kSrvWrongStation and 107.
    EXPECT_EQ(core.initRecord().SrvReadPassport(&s), kSrvNoTarget);
    EXPECT_EQ(s.State, 100);
    // Texts cross the module interface in code page 1251 and are converted before they are
    // compared with the UTF-8 literal.
    EXPECT_EQ(platform::fromCp1251(core.initRecord().SrvGetPassportError(&s)),
              "Контроллер с запрашиваемым адресом не найден");
    EXPECT_TRUE(calls.modulesCalled("READPASSPORT").empty());
    // A text of a local passport: the module's text copied into the server's memory.
    TPasspState t{};
    t.Head = {0, 1, 0, 5};
    char *text = core.initRecord().SrvReadPassportString(&t);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "TagCalc");
    core.initRecord().SrvFreeString(text);
    // Two strings are freed by two owners: the module gets its original back through FREESTRING,
    // and the caller returns the server's copy through SrvFreeString.
    EXPECT_EQ(calls.modulesCalled("FREESTRING"), Modules{"TagCalc"});
    EXPECT_STREQ(core.initRecord().SrvGetPassportError(&t), "fake status");
}

TEST_F(ServerCoreTest, ChangesReachOnlyStartedModulesThatExportOnParamChanged) {
    program.add("Full", "VrLogicMngr.so");
    program.add("NoOnParam", "TagCalc.so");
    program.add("Full", "Alarms.so");
    ServerCore core;
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 0);
    core.loadModules();
    TPasspState s{};
    s.Head = {0, 1, 0, 42};

    core.initRecord().SrvParamChanged(&s); // nothing is started yet
    // Reports are delivered apart from the call that makes them. Without this wait an empty record
    // could just mean that delivery had not happened yet.
    ASSERT_TRUE(core.broadcaster().waitIdle(5000));
    EXPECT_TRUE(calls.modulesCalled("ONPARAMCHANGED").empty());

    core.startModules();
    for (int i = 0; i < 3; ++i)
        core.initRecord().SrvParamChanged(&s);
    ASSERT_TRUE(core.broadcaster().waitIdle(5000));
    // Three equal reports give three rounds, so repeats are not merged. Each round goes in slot
    // order and passes over TagCalc, which is started but lacks the export.
    EXPECT_EQ(calls.modulesCalled("ONPARAMCHANGED"),
              (Modules{"VrLogicMngr", "Alarms", "VrLogicMngr", "Alarms", "VrLogicMngr", "Alarms"}));

    // Stopping is enough to end delivery; the modules are still loaded at this point.
    core.stopModules();
    calls.clear();
    core.initRecord().SrvParamChanged(&s);
    ASSERT_TRUE(core.broadcaster().waitIdle(5000));
    EXPECT_TRUE(calls.modulesCalled("ONPARAMCHANGED").empty());
}

TEST_F(ServerCoreTest, NoChangeReachesAModuleOnceItsStopBegins) {
    program.add("Full", "VrLogicMngr.so");
    program.add("Full", "Alarms.so");
    ServerCore core;
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 0);
    core.loadModules();
    core.startModules();
    std::atomic<bool> run{true};
    // Reports without pause from a second thread, so that stopModules begins while changes are on
    // their way.
    std::thread reporter([&] {
        TPasspState s{};
        s.Head = {0, 1, 0, 1};
        while (run) {
            core.initRecord().SrvParamChanged(&s);
            std::this_thread::yield();
        }
    });
    // Gives both modules time to receive changes before the stop; the check for more than 0
    // changes below depends on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    core.stopModules();
    // The reporter goes on after the stop, so a late delivery has time to get into the record.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run = false;
    // Joined before waitIdle, so that no new report can enter while the queue runs empty.
    reporter.join();
    ASSERT_TRUE(core.broadcaster().waitIdle(5000));
    for (const std::string module : {"VrLogicMngr", "Alarms"}) {
        // The lines are in call order, so each module is judged against its own STOPPROCESS:
        // Alarms may still receive changes after VrLogicMngr has stopped.
        bool stopped = false;
        int changes = 0;
        for (const std::string &l : calls.lines()) {
            if (l == module + " STOPPROCESS")
                stopped = true;
            if (l.rfind(module + " ONPARAMCHANGED", 0) == 0) {
                ++changes;
                EXPECT_FALSE(stopped) << module << ": a change after its stop";
            }
        }
        EXPECT_TRUE(stopped);
        EXPECT_GT(changes, 0) << module;
    }
}

TEST_F(ServerCoreTest, ReadsDuringUnloadNeverReachAReleasedModule) {
    program.add("Full", "TagCalc.so");
    ServerCore core;
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 0);
    core.loadModules();
    core.startModules();
    ::unsetenv("FAKE_MODULE_RECORD"); // thousands of reads: not recorded
    std::atomic<bool> run{true};
    // served counts reads answered with 0, refused the others; both are atomic because four
    // threads raise them.
    std::atomic<int> served{0}, refused{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (run) {
                TPasspState s{};
                s.Head = {0, 1, 0, 1};
                int32_t rc = core.initRecord().SrvReadPassport(&s);
                (rc == 0 ? served : refused)++;
                if (rc != 0) {
                    // Once the module is gone, a read must fail in this one way, as if the slot
                    // had been empty from the start.
                    EXPECT_EQ(rc, kSrvNoTarget);
                }
            }
        });
    // shutdown begins after 1000 served reads, so the readers are known to be busy when the module
    // is released.
    while (served < 1000)
        std::this_thread::yield();
    core.shutdown(); // the module is released while the readers run
    // Another 1000 refusals show that reads keep coming after the release and get an orderly
    // answer.
    while (refused < 1000)
        std::this_thread::yield();
    run = false;
    // The readers use core and the counters by reference, so they must end before those locals do.
    for (std::thread &t : readers)
        t.join();
    EXPECT_TRUE(core.modules().empty());
}

TEST_F(ServerCoreTest, LogLinesCarryTimeAndModuleName) {
    program.add("Full", "Alarms.so");
    ServerCore core;
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 0);
    core.loadModules();
    // Eight characters of date, a blank, eight of time and a blank make 18, which is why the
    // checks cut lines with substr(18).
    const QRegularExpression stamp("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d ");
    bool byCode0 = false, byAddress = false;
    for (const std::string &l : ServerLog::instance().lines()) {
        EXPECT_TRUE(stamp.match(QString::fromStdString(l)).hasMatch()) << l;
        // The fake logs one line with code 0 and one with an address of its own; both must appear
        // under the module's name. The colour tag stays in the stored line.
        byCode0 = byCode0 || l.substr(18) == "Alarms: line with code 0";
        byAddress = byAddress || l.substr(18) == "Alarms: ^clr_0x0000FF|line with own address";
    }
    EXPECT_TRUE(byCode0);
    EXPECT_TRUE(byAddress);
    // Called from the program itself with code 0: the program's name.
    core.initRecord().SrvAddToLog(platform::toCp1251("проверка").c_str(), nullptr);
    // The text went in as code page 1251 and comes back as UTF-8.
    EXPECT_EQ(ServerLog::instance().lines().back().substr(18), "AcqServer: проверка");
}

TEST(ServerLogTest, KeepsTheLastLinesAndStripsColourForTheTerminal) {
    ServerLog &log = ServerLog::instance();
    log.clear();
    log.setCapacity(3);
    for (int i = 0; i < 5; ++i)
        log.add("M", "line " + std::to_string(i));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.front().substr(18), "M: line 2");
    // The log is shared by the whole process, so the small capacity must not stay for later tests.
    log.setCapacity(5000);

    // stderr (the terminal, and the journal under systemd) gets the line without colour tags.
    testing_support::TempFolder dir;
    const std::string file = dir.file("stderr.txt");
    // Flushed before the switch, so that earlier text goes to the terminal and not into the file.
    fflush(stderr);
    // Keeps the real stderr while descriptor 2 points at the file, so whatever the log writes to
    // stderr is caught.
    int saved = ::dup(2);
    FILE *f = std::fopen(file.c_str(), "w");
    ::dup2(fileno(f), 2);
    log.add("M", "^clr_0x0000FF|red ^clr_0x00FF00|green");
    // Flushed before the old descriptor returns, or buffered text would miss the file.
    fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(f);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("M: red green"), std::string::npos) << text;
    EXPECT_EQ(text.find("^clr_"), std::string::npos);
    // The line kept in memory still has its tags; they are dropped just on the way to stderr.
    EXPECT_NE(log.lines().back().find("^clr_0x0000FF|red"), std::string::npos);
}

TEST(EventsTable, ServerOpensItsGroupsAndWritesStartStopAndLog) {
    struct Seen {
        std::mutex mutex;
        std::vector<std::string> calls;
        std::vector<std::string> group1, group2;
    };
    // Static because the table holds plain function pointers: a lambda converts to one only
    // without captures, and a static local can be used without capturing it.
    static Seen seen;
    {
        // The static object outlives the test, so a repeated run in one process would find the
        // entries of the run before.
        std::lock_guard lock(seen.mutex);
        seen.calls.clear();
        seen.group1.clear();
        seen.group2.clear();
    }
    TEventsTable table{};
    // 0 says that the group exists, -1 that it does not. The start/stop group is thus opened and
    // the log group created, which covers both paths in one run.
    table.TESTEVENTSGROUP = [](const char *name) -> int32_t {
        std::lock_guard lock(seen.mutex);
        seen.calls.push_back(std::string("test ") + name);
        return std::string(name) == "STARTSTOPGROUP" ? 0 : -1;
    };
    table.OPENEVENTSGROUP = [](const char *name, const char *) -> int32_t {
        std::lock_guard lock(seen.mutex);
        seen.calls.push_back(std::string("open ") + name);
        // The number returned here, or the 2 from creating a group, comes back as g in
        // ADDEVENTTOGROUP and tells which list gets the text.
        return 1;
    };
    table.CREATEEVENTSGROUP = [](const char *name, const char *, const char *d) -> int32_t {
        std::lock_guard lock(seen.mutex);
        seen.calls.push_back(std::string("create ") + name + " " + platform::fromCp1251(d));
        return 2;
    };
    table.ADDEVENTTOGROUP = [](int32_t g, const char *text) -> int32_t {
        std::lock_guard lock(seen.mutex);
        (g == 1 ? seen.group1 : seen.group2).push_back(platform::fromCp1251(text));
        return 0;
    };
    testing_support::TempProject project;
    ProgramFolder program;
    CallRecord calls;
    program.add("Full", "Alarms.so");
    ServerCore core;
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 0);
    core.setEventsTable(&table);
    EXPECT_EQ(core.initRecord().Events, &table);
    // Goes to both groups: alone to the start/stop group, and with the program's name in front as
    // the first line of the log group.
    core.startStopEvent("Запуск");
    core.log("^clr_0x0000FF|Ошибка");
    core.loadModules(); // the module's own lines go to the log group too
    // Log lines reach the events group apart from the call that logs them, so the test waits
    // before it looks.
    ASSERT_TRUE(core.flushEventsLog(5000));
    // Taken after the flush, because the callbacks need the same mutex. Declared after core, it is
    // released before core is destroyed, so a late callback cannot block there.
    std::lock_guard lock(seen.mutex);
    // Four calls in all: each group is looked up once and its number reused, however many lines
    // follow.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"test STARTSTOPGROUP", "open STARTSTOPGROUP", "test ACQSERVERGROUP",
                                                    "create ACQSERVERGROUP СДД - лог работы"}));
    EXPECT_EQ(seen.group1, std::vector<std::string>{"Запуск"});
    // At least three, since loading adds lines of its own; the check also guards the two index
    // reads below.
    ASSERT_GE(seen.group2.size(), 3u);
    EXPECT_EQ(seen.group2[0], "AcqServer: Запуск");
    // The events group gets the text without its colour tag, just as stderr does.
    EXPECT_EQ(seen.group2[1], "AcqServer: Ошибка");
    EXPECT_NE(std::find(seen.group2.begin(), seen.group2.end(), "Alarms: line with own address"), seen.group2.end());
}

} // namespace
