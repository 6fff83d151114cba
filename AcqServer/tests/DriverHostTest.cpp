// The driver tags of TagCalc.so: the simulator's configurations of a station served as passports,
// in the server's module host and through the client library against the real server.
#include "ServerCore.h"
#include "ServerLog.h"
#include "TestHelpers.h"

#include "AcqSrvClnt.h"
#include "FreePort.h"
#include "Globalvars_new.h"
#include "ServerProcess.h"
#include "SimConfig.h"

#include "CommonUnits/DriverCatalogue.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/ModuleLoader.h"
#include "Platform/SafeFile.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include "Screenshot.h"
#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace acqserver;
using namespace std::chrono_literals;

namespace {

// Passport 224/8 sits in group 0 here, while the simulator tag 8 belongs to device 1. The clash
// between them is therefore one of type and number, whatever the group.
const char *kCatalogue = R"(<?xml version="1.0" encoding="windows-1251"?>
<TagCalc DriverPoll="20">
  <PasspType Id="1" Name="Расчётные параметры">
    <Group Id="1" Name="Котельная">
      <Passport Id="1" Cipher="T1" Name="Температура" Kind="1" Value="20"/>
    </Group>
  </PasspType>
  <PasspType Id="224" Name="Свой тип">
    <Group Id="0" Name="Своя группа">
      <Passport Id="8" Cipher="C8" Name="Паспорт каталога" Kind="1" Value="88"/>
    </Group>
  </PasspType>
</TagCalc>
)";

// Tags that give no initial value or period get 0 and 60; fields not set here keep the defaults of
// TagBlock.
simdriver::TagBlock block(uint8_t kind, uint8_t signal, float min, float max, float initial = 0, float period = 60) {
    simdriver::TagBlock b;
    b.kind = kind;
    b.signal = signal;
    b.min = min;
    b.max = max;
    b.initial = initial;
    b.period = period;
    return b;
}

// The id becomes the passport number and the block's kind its value kind: tag 2 of configuration
// 0, with kind 2, is read as discrete passport 224/2.
struct SimTag {
    int32_t id;
    std::string name;
    simdriver::TagBlock block;
};

// The id becomes the passport's group, so tag 5 of device 1 in configuration 0 appears as 224:1:5.
struct SimDevice {
    int32_t id;
    std::string name;
    std::vector<SimTag> tags;
};

// A station of a test project with simulator configurations, written through the configurator's
// core as the configurator writes them.
class SimStation {
  public:
    // Project and program folder are held by reference and must outlive this object. The simulator
    // is copied in at once because every configuration in the default folder loads it from there.
    SimStation(testing_support::TempProject &project, const acqtest::ProgramFolder &program, int station)
        : project_(project), program_(program), files_(project.projectFile(), station) {
        program.addFile(std::string(VERAN_BIN_DIR) + "/Drivers/Simulator/SimDriver.so", "Drivers/Simulator/SimDriver.so");
        QDir().mkpath(QString::fromStdString(files_.folder()));
    }
    std::string folder() const { return files_.folder(); }

    // folder: the driver's subfolder; configurations of one driver file share the driver's one
    // instance in a process, so a test that switches one differently gives it a copy of its own.
    void addConfiguration(int32_t id, const std::string &name, bool active, const std::string &switches,
                          const std::vector<SimDevice> &devices, const std::string &folder = "Simulator",
                          const std::string &variant = "SimDriver") {
        // The default folder got its driver in the constructor; any other one needs its copy
        // before MODULE loads it below. A variant is still stored as SimDriver.so, so the driver
        // path in the list has the same form for all of them.
        if (folder != "Simulator")
            program_.addFile(variant == "SimDriver" ? std::string(VERAN_BIN_DIR) + "/Drivers/Simulator/SimDriver.so"
                                                    : std::string(VERAN_BIN_DIR) + "/testmods/SimDriver/" + variant + ".so",
                             "Drivers/" + folder + "/SimDriver.so");
        const std::string driver = "Drivers\\" + folder + "\\SimDriver.so";
        // The entry stays in memory until saveList() writes the list, so that call has to follow
        // the last addConfiguration().
        files_.configList.push_back({active, id, name, driver, "Имитатор устройств - " + driver});
        TMddHost host;
        host.ProgramFolder = program_.path();
        host.ConfigFilePrefix = files_.folder() + "DevLibCfg";
        host.AppWindow = host.OwnerWindow = [] { return TMddWindow(0); };
        const std::string binary = host.ConfigFilePrefix + std::to_string(id);
        // A library block is a four-byte length in native byte order followed by the CP1251 text.
        // "failInit=1" has 10 characters, so its block is 14 bytes long and begins with the number
        // 10.
        auto libraryBlock = [](const std::string &switches) {
            const std::string lib = platform::toCp1251(switches);
            const int32_t n = static_cast<int32_t>(lib.size());
            return std::string(reinterpret_cast<const char *>(&n), 4) + lib;
        };
        // Built through a driver without switches, as the configurator saves it.
        ASSERT_TRUE(platform::replaceFile(binary, libraryBlock("") + std::string(275 + 12, '\0')));
        {
            // The inner scope ends the module's life before the saved file is read back and
            // patched below.
            MODULE m(&host);
            const ServerConfig c = files_.configList.back();
            ASSERT_TRUE(m.InitializeConfig(c));
            // Each device gets one root group, numbered from a base that depends on the
            // configuration: configuration 0 uses 100 and 101 for its two devices, configuration
            // 40 starts at 4100. Numbers of different configurations stay apart while each has at
            // most 100 devices.
            int32_t group = 100 * (id + 1);
            for (const SimDevice &d : devices) {
                const std::string cfg = simdriver::encodeDevice(platform::toCp1251(d.name));
                DeviceTree dev;
                dev.id = d.id;
                dev.cfgId = id;
                dev.name = d.name;
                dev.handle = m.F.ADDDEVICE(0, cfg.data());
                dev.rootGroupId = group;
                m.Groups.push_back({group, d.id, "RootGroup", ""});
                // The driver takes all tags of a device in one call, as encoded blocks laid end to
                // end, and answers through the handle array. That array must have one element per
                // block in the same order, since the loop below pairs handles[i] with d.tags[i].
                std::string blocks;
                for (const SimTag &t : d.tags)
                    blocks += simdriver::encodeTag(t.block);
                // Handles start at -1, so a tag the driver leaves unanswered cannot pass for one
                // with handle 0.
                std::vector<int32_t> handles(d.tags.size(), -1);
                m.F.ADDTAGS(0, dev.handle, static_cast<int32_t>(handles.size()), blocks.data(), handles.data());
                for (size_t i = 0; i < d.tags.size(); ++i) {
                    TagTree t;
                    t.id = d.tags[i].id;
                    t.groupId = group;
                    t.name = d.tags[i].name;
                    // Name and description differ on purpose: the tag's name ends up as the
                    // passport's cipher and the description as its name, which the catalogue test
                    // checks.
                    t.description = "Описание " + d.tags[i].name;
                    t.type = d.tags[i].block.kind;
                    t.handle = handles[i];
                    t.deviceHandle = dev.handle;
                    m.Tags.push_back(t);
                }
                m.Devices.push_back(dev);
                ++group;
            }
            ASSERT_TRUE(SaveDeviceConfig(m, c));
        }
        // The test's switches in the saved library block.
        std::string saved = *platform::readFile(binary);
        // The old length tells how many bytes the present block takes. With an old length of 0,
        // just the four length bytes are swapped for the new block; whatever follows moves along
        // unchanged.
        int32_t old = 0;
        std::memcpy(&old, saved.data(), 4);
        saved.replace(0, 4 + size_t(old), libraryBlock(switches));
        ASSERT_TRUE(platform::replaceFile(binary, saved));
    }
    void saveList() { files_.saveConfigList(); }

  private:
    testing_support::TempProject &project_;
    const acqtest::ProgramFolder &program_;
    TStationServerFiles files_;
};

// Three ids test the limits: 70000 does not fit a 16-bit passport number, 7 is the tag load()
// tells the driver to refuse, and 8 is already used by the catalogue. The setpoints start at 20
// and 1 so that a value read from them differs from a zeroed record.
std::vector<SimDevice> standardDevices() {
    using namespace simdriver;
    return {
        {0,
         "Котёл",
         {{1, "Пила", block(1, Ramp, 0, 100, 0, 60)},
          {2, "Меандр", block(2, Toggle, 0, 1, 0, 20)},
          {3, "Уставка", block(1, SetPoint, 0, 100, 20)},
          {4, "Ключ", block(2, SetPoint, 0, 1, 1)}}},
        {1,
         "Насос",
         {{5, "Синус", block(1, Sine, -10, 10)},
          {70000, "Большой номер", block(1, Ramp, 0, 1)},
          {7, "Отказ", block(1, Ramp, 0, 1)},
          {8, "Занятый", block(1, Ramp, 0, 1)}}},
    };
}

// Counts matching lines, not occurrences, so a line holding the text twice adds one. The count is
// also written when nothing matches, so a variable reused between calls never keeps an old result.
bool logHas(const std::string &text, int *count = nullptr) {
    int n = 0;
    for (const std::string &l : ServerLog::instance().lines())
        n += l.find(text) != std::string::npos ? 1 : 0;
    if (count)
        *count = n;
    return n > 0;
}

// Sets up a station with four configurations inside the test's own process. load() writes the
// files and loads the modules, but starting them is left to the test, so the state before the
// start can be checked too. Tests end with core.shutdown().
class DriverTags : public ::testing::Test {
  protected:
    // folder and variant: the driver of configuration 0.
    void load(int station, const std::string &switches = {}, const std::string &folder = "Simulator",
              const std::string &variant = "SimDriver") {
        // The log is shared by the whole process; without clearing it, the checks that a message
        // appears exactly once would count lines of earlier tests.
        ServerLog::instance().clear();
        station_ = station;
        program.addFile(testing_support::binDir() + "/TagCalc.so", "TagCalc.so");
        program.add("Full", "Alarms.so");
        SimStation st(project, program, station);
        // writeText() is given a path relative to the project, so the project folder's prefix is
        // cut off the station folder.
        project.writeText(st.folder().substr(project.folder().size()) + "TagCalc.xml", kCatalogue);
        // Switches are lines of text, and the test's own are appended after the common ones. The
        // call log goes to a temporary folder, where the thread check reads it after shutdown.
        st.addConfiguration(0, "Имитатор", true, "refuseTag=7\ncallLog=" + threads.file("calls.log") + "\n" + switches,
                            standardDevices(), folder, variant);
        // A passport's type is 224 plus the configuration's id, so this inactive configuration
        // would answer as type 225 if it were served.
        st.addConfiguration(1, "Выключенная", false, "", {{0, "Другой", {{1, "Тег", block(1, simdriver::Ramp, 0, 1)}}}});
        // The failing switch gets a driver copy in a folder of its own, otherwise it would also
        // hit configuration 0, which normally uses the Simulator folder.
        st.addConfiguration(2, "Неисправная", true, "failInit=1",
                            {{0, "Сломанный", {{1, "Тег", block(1, simdriver::Ramp, 0, 1)}}}}, "Broken");
        // 224 + 40 = 264 does not fit the one-byte type; the largest id that does is 31, which
        // gives 255.
        st.addConfiguration(40, "Сороковая", true, "", {{0, "Далёкий", {{1, "Тег", block(1, simdriver::Ramp, 0, 1)}}}});
        st.saveList();
        // The station's files must be complete by now, because the modules are loaded for the
        // project and station set here.
        core.setProgramFolder(program.path());
        core.setProject(project.projectFile(), station);
        core.loadModules();
    }
    // The group is left at 0 for every address. Reading 1/1 this way still has to find the
    // catalogue passport that lies in group 1, since type and number are enough.
    TPasspState head(uint8_t type, uint16_t number, uint8_t station = 0) {
        TPasspState s{};
        s.Head = {station, type, 0, number};
        return s;
    }
    // A return of 0 means that the call was answered, not that the value is good: an unknown
    // passport also returns 0 and carries 101 in State. Callers have to look at State and Quality
    // themselves.
    TPasspState read(uint8_t type, uint16_t number, uint8_t station = 0) {
        TPasspState s = head(type, number, station);
        EXPECT_EQ(core.initRecord().SrvReadPassport(&s), 0);
        return s;
    }
    // The server's text is CP1251, while the literals it is compared with are UTF-8.
    std::string statusText(const TPasspState &s) {
        return platform::fromCp1251(core.initRecord().SrvGetPassportError(&s));
    }
    // Waits until the driver's first poll has answered.
    TPasspState readGood(uint8_t type, uint16_t number) {
        // Tries for about two seconds, 200 times 10 ms. On timeout the last state is returned as
        // it is, without a failure, so the caller's own checks must notice it.
        TPasspState s{};
        for (int i = 0; i < 200; ++i) {
            s = read(type, number);
            if (s.Quality == 192)
                break;
            std::this_thread::sleep_for(10ms);
        }
        return s;
    }

    testing_support::TempProject project;
    acqtest::ProgramFolder program;
    acqtest::CallRecord calls;
    testing_support::TempFolder threads;
    // Declared last and so destroyed first, while the project and program folders its modules use
    // still exist.
    ServerCore core;
    int station_ = 0;
};

TEST_F(DriverTags, TheSimulatorsTagsFollowItsFunctionOfTime) {
    load(0);
    EXPECT_EQ(read(224, 1).State, 105) << "not started yet";
    core.startModules();
    const TPasspState ramp = readGood(224, 1);
    ASSERT_EQ(ramp.Quality, 192);
    EXPECT_EQ(ramp.State, 0);
    EXPECT_EQ(ramp.ValueType, vtAnalog);
    // File time counts 100 ns steps, so after moving to the Unix epoch, dividing by 1e7 gives
    // seconds. The expected value is computed for the record's own time, which keeps the
    // comparison independent of when the poll happened.
    const double seconds = double(ramp.Time - platform::kFileTimeAtUnixEpoch) / 1e7;
    EXPECT_NEAR(analogValue(ramp), simdriver::signalValue(block(1, simdriver::Ramp, 0, 100, 0, 60), seconds, 0), 1e-3);
    // 5e7 steps are five seconds of tolerance.
    EXPECT_NEAR(double(ramp.Time), double(platform::fileTimeNowUtc()), 5e7) << "the driver's time";
    const TPasspState toggle = readGood(224, 2);
    EXPECT_EQ(toggle.ValueType, vtDiscrete);
    EXPECT_EQ(discreteValue(toggle), simdriver::signalValue(block(2, simdriver::Toggle, 0, 1, 0, 20),
                                                           double(toggle.Time - platform::kFileTimeAtUnixEpoch) / 1e7, 0) != 0);
    EXPECT_FLOAT_EQ(analogValue(readGood(224, 3)), 20.0f);
    EXPECT_TRUE(discreteValue(readGood(224, 4)));
    // The value changes from poll to poll.
    bool changed = false;
    // Compares times rather than values, so a poll counts even where the signal gives the same
    // number. The wait is limited to about two seconds.
    for (int i = 0; i < 100 && !changed; ++i) {
        std::this_thread::sleep_for(20ms);
        changed = read(224, 1).Time != ramp.Time;
    }
    EXPECT_TRUE(changed);
    // The catalogue's passports answer as before, and the catalogue keeps its own of type 224.
    TPasspState own = read(1, 1);
    EXPECT_EQ(own.Quality, 192);
    EXPECT_FLOAT_EQ(analogValue(own), 20.0f);
    EXPECT_FLOAT_EQ(analogValue(read(224, 8)), 88.0f);
    int lines = 0;
    // Exactly one line is expected although polling has been going on for a while: the clash is
    // reported once, not on each poll.
    EXPECT_TRUE(logHas("паспорт 224/8 тега \"Занятый\" есть в каталоге TagCalc.xml: тег не обслуживается", &lines));
    EXPECT_EQ(lines, 1);
    // Not served: the inactive configuration, a refused tag, an unknown number.
    for (auto [type, number] : {std::pair{225, 1}, std::pair{224, 7}, std::pair{224, 99}}) {
        SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(number));
        const TPasspState s = read(uint8_t(type), uint16_t(number));
        EXPECT_EQ(s.State, 101);
        EXPECT_EQ(statusText(s), "Запрошенный параметр отсутствует в конфигурации");
    }
    EXPECT_TRUE(logHas("Ошибка при добавлении тега 'Отказ'."));
    // A driver that failed INITIALIZE: its tags are not started, said once.
    const TPasspState failed = read(226, 1);
    EXPECT_EQ(failed.State, 105);
    EXPECT_EQ(failed.Quality, 0);
    EXPECT_TRUE(logHas("Конфигурация \"Неисправная\" (2): драйвер Drivers\\Broken\\SimDriver.so не загружен", &lines));
    EXPECT_EQ(lines, 1);
    // Ids beyond the passport's fields.
    EXPECT_TRUE(logHas("Конфигурация \"Сороковая\" (40) не обслуживается: номер конфигурации больше 31"));
    EXPECT_TRUE(logHas("тег \"Большой номер\" (70000) не обслуживается: номер тега больше 65535"));
    // 70000 & 0xFFFF is 4464. A tag whose id had merely been cut to 16 bits would answer under
    // that number.
    EXPECT_EQ(read(224, uint16_t(70000 & 0xFFFF)).State, 101);

    // The module's window lists the driver passports after the catalogue's.
    ASSERT_EQ(core.showModuleWindow(kSlotPassports), 0);
    QWidget *window = nullptr;
    // The test holds no pointer to the window, so it is looked up among the top-level widgets by
    // its object name.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "TagCalcWindow")
            window = w;
    ASSERT_NE(window, nullptr);
    auto *table = window->findChild<QTableWidget *>("tblPassports");
    ASSERT_NE(table, nullptr);
    QStringList rows;
    // Column 0 holds type:group:number and column 1 the cipher, which for a driver tag is its
    // name.
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->item(r, 0)->text() + " " + table->item(r, 1)->text();
    EXPECT_TRUE(rows.contains("224:0:1 " + QString::fromUtf8("Пила"))) << rows.join(", ").toStdString();
    EXPECT_TRUE(rows.contains("224:1:5 " + QString::fromUtf8("Синус"))) << rows.join(", ").toStdString();
    EXPECT_TRUE(rows.contains("226:0:1 " + QString::fromUtf8("Тег"))) << "a configuration not started is listed too";
    EXPECT_FALSE(testing_support::grabToPng(window, "TagCalc_window_drivers").empty());
    core.shutdown();
}

TEST_F(DriverTags, WritesReachTheDriverAndEveryChangeCarriesTheLocalStation) {
    load(3);
    core.startModules();
    // Waits for the first poll, so the writes meet a tag that is already being served.
    readGood(224, 3);
    // Station 0 and the station's own number 3 must both reach the local tag. The values differ,
    // 40 and 43, so the second round cannot pass on what the first one left behind.
    for (uint8_t addressed : {uint8_t(0), uint8_t(3)}) {
        SCOPED_TRACE(int(addressed));
        const float value = 40.0f + addressed;
        TPasspState w = head(224, 3, addressed);
        setAnalogValue(w, value);
        ASSERT_EQ(core.initRecord().SrvWritePassport(&w), 0);
        EXPECT_FLOAT_EQ(analogValue(w), value) << "the record holds the value read back";
        EXPECT_FLOAT_EQ(analogValue(read(224, 3)), value);
        ASSERT_TRUE(core.broadcaster().waitIdle(5000));
    }
    // Drops the calls caused by the writes above. What is recorded from here on comes from
    // polling, and 224/1 is never written successfully in this test.
    calls.clear();
    bool reported = false, asZero = false;
    for (int i = 0; i < 100 && !reported; ++i) {
        std::this_thread::sleep_for(20ms);
        // Broadcasts are delivered in the background, so the queue must drain before the recorded
        // calls are looked at.
        ASSERT_TRUE(core.broadcaster().waitIdle(5000));
        for (const std::string &l : calls.lines()) {
            // The record is read from its beginning in every round; both flags stay set once a
            // matching line has been seen.
            reported = reported || l == "Alarms ONPARAMCHANGED 3/224/1";
            asZero = asZero || l.rfind("Alarms ONPARAMCHANGED 0/224/", 0) == 0;
        }
    }
    EXPECT_TRUE(reported) << "polled changes are broadcast with the local station's number";
    EXPECT_FALSE(asZero);
    TPasspState key = head(224, 4);
    setDiscreteValue(key, false);
    EXPECT_EQ(core.initRecord().SrvWritePassport(&key), 0);
    EXPECT_FALSE(discreteValue(read(224, 4)));
    // Refusals: a tag without write access, a wrong value kind.
    TPasspState ramp = head(224, 1);
    setAnalogValue(ramp, 5);
    EXPECT_EQ(core.initRecord().SrvWritePassport(&ramp), -8);
    EXPECT_EQ(ramp.State, 106);
    TPasspState kind = head(224, 3);
    setDiscreteValue(kind, true);
    EXPECT_EQ(core.initRecord().SrvWritePassport(&kind), -5);
    EXPECT_EQ(kind.State, 104);
    // Shutting down first ends the calls into the driver, so the log read below also covers those
    // made while stopping.
    core.shutdown();

    // Every call into the driver came from one thread, not the caller's.
    std::set<std::string> ids;
    std::ifstream in(threads.file("calls.log"));
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("RECORD ", 0) == 0)
            continue;
        // Everything after the first space identifies the calling thread; RECORD lines have
        // another form and are skipped. The set keeps one entry per distinct thread.
        ids.insert(l.substr(l.find(' ') + 1));
    }
    // An ASSERT, because the next line dereferences begin(), which an empty set would not allow.
    ASSERT_EQ(ids.size(), 1u) << "every call from the configuration's thread";
    EXPECT_NE(*ids.begin(), std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id())));
}

TEST_F(DriverTags, AFailingReadIsADriverErrorWithItsText) {
    // A driver without the multi-tag entry points is read tag by tag.
    load(0, "result=READTAG:7", "NoMulti", "SimDriverNoMulti");
    core.startModules();
    TPasspState s{};
    // The state before the first failed read is something else, so the loop waits up to about two
    // seconds for 108.
    for (int i = 0; i < 200 && s.State != 108; ++i) {
        std::this_thread::sleep_for(10ms);
        s = read(224, 1);
    }
    EXPECT_EQ(s.State, 108);
    EXPECT_EQ(s.Quality, 0);
    EXPECT_EQ(statusText(s), "Ошибка драйвера: Ошибка имитатора №7 (МДД \"SimDriver.so\")");
    core.shutdown();
}

TEST_F(DriverTags, ABlockedDriverDelaysNoReadOfTheCatalogue) {
    // Each read holds the driver for 2000 ms. After the 100 ms pause some 1900 ms are still left,
    // well above the 1000 ms limit checked below, so a passport read that waited for the driver
    // would show.
    load(0, "readDelayMs=2000", "NoMulti", "SimDriverNoMulti");
    core.startModules();
    std::this_thread::sleep_for(100ms); // the first READTAG waits in the driver now
    const auto t0 = std::chrono::steady_clock::now();
    const TPasspState own = read(1, 1);
    const TPasspState tag = read(224, 1);
    const auto spent = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(own.Quality, 192);
    // The first poll has not finished, so no good value can be demanded; the tag just has to be
    // known already.
    EXPECT_NE(tag.State, 101) << "answered from what the thread keeps";
    EXPECT_LT(spent, 1000ms) << "neither read waited for the driver";
    core.shutdown();
}

// The real server and the client library, at station 0 and at station 3.
class DriverTagsThroughTheServer : public ::testing::TestWithParam<int> {};

// Runs the whole path: files written by the configurator's core, a separate server process, and
// the client library talking to it over UDP on the local machine.
TEST_P(DriverTagsThroughTheServer, AGroupReadsAndWritesTheSimulatorsTags) {
    const int station = GetParam();
    testing_support::TempProject project;
    const uint16_t port = testing_support::freeUdpPortPair();
    std::string main = "LocalStationID=" + std::to_string(station) + "\r\nMyIP_address=127.0.0.1\r\nMyUDP_port=" +
                       std::to_string(port) + "\r\nTimeOut=300";
    std::string sections;
    // A numbered local station also has to appear in the station list. The section is Station_1 by
    // position, while its ID field carries the number 3.
    if (station > 0) {
        main += "\r\nQuanStations=1";
        sections = "[Station_1]\r\nID=" + std::to_string(station) + "\r\nOS=1\r\nName=Третья\r\nUDP_addr=127.0.0.1\r\n"
                   "UDP_port=" + std::to_string(port) + "\r\nTimeOut=300\r\nAllowWrite=allow\r\n";
    }
    project.writeStations(main, sections);
    {
        acqtest::ProgramFolder program; // the configurator's core builds the files with a copy
        SimStation st(project, program, station);
        // The files go into the project, which outlives this scope; the program folder is removed
        // at its end, before the server starts.
        project.writeText(st.folder().substr(project.folder().size()) + "TagCalc.xml", kCatalogue);
        st.addConfiguration(0, "Имитатор", true, "", standardDevices());
        st.saveList();
    }
    testing_support::ServerProcess server(project.projectFile());
    ASSERT_TRUE(server.waitStarted()) << server.output();

    // The client library bound by name, as its programs bind it.
    platform::Module lib;
    ASSERT_TRUE(lib.load("AcqSrvClnt.dll")) << lib.error();
    // These local pointers hide the declared functions of the same names, so the calls below read
    // like direct ones. decltype takes just the type from the header and does not need the
    // function to be linked.
    decltype(&::INITIALIZE) INITIALIZE = nullptr;
    decltype(&::DEINITIALIZE) DEINITIALIZE = nullptr;
    decltype(&::CREATEGROUP2) CREATEGROUP2 = nullptr;
    decltype(&::ADDPASSPORT) ADDPASSPORT = nullptr;
    decltype(&::RESUMEGROUP) RESUMEGROUP = nullptr;
    decltype(&::COPYPASSPORTSTATE) COPYPASSPORTSTATE = nullptr;
    decltype(&::WRITEPASSPORT2) WRITEPASSPORT2 = nullptr;
    decltype(&::NEEDSTART) NEEDSTART = nullptr;
    ASSERT_TRUE(platform::bindAll(lib, {{"INITIALIZE", true, platform::slotOf(INITIALIZE)},
                                        {"DEINITIALIZE", true, platform::slotOf(DEINITIALIZE)},
                                        {"CREATEGROUP2", true, platform::slotOf(CREATEGROUP2)},
                                        {"ADDPASSPORT", true, platform::slotOf(ADDPASSPORT)},
                                        {"RESUMEGROUP", true, platform::slotOf(RESUMEGROUP)},
                                        {"COPYPASSPORTSTATE", true, platform::slotOf(COPYPASSPORTSTATE)},
                                        {"WRITEPASSPORT2", true, platform::slotOf(WRITEPASSPORT2)},
                                        {"NEEDSTART", true, platform::slotOf(NEEDSTART)}})
                    .empty());
    std::string file = project.projectFile();
    // The structure holds bare pointers into the two strings, so the file name is kept in a named
    // variable that outlives the INITIALIZE call.
    TAcqSrvClntInit init{0, file.c_str(), lib.path().c_str()};
    ASSERT_EQ(INITIALIZE(0, &init), 0);
    const uint8_t st = static_cast<uint8_t>(station);
    TPasspState ramp{}, setpoint{}, own{};
    // Addresses are station, type, group and number: ramp and setpoint are driver tags of device
    // 0, and the third is the catalogue's passport 1/1/1.
    ramp.Head = {st, 224, 0, 1};
    setpoint.Head = {st, 224, 0, 3};
    own.Head = {st, 1, 1, 1};
    int g = CREATEGROUP2(0, 50, nullptr, nullptr, nullptr);
    ASSERT_GE(g, 0);
    // The passports are added before the group is resumed, so it starts with all three.
    ADDPASSPORT(0, g, &ramp);
    ADDPASSPORT(0, g, &setpoint);
    ADDPASSPORT(0, g, &own);
    RESUMEGROUP(0, g);
    auto copy = [&](TPasspState &r) {
        TPasspState s;
        COPYPASSPORTSTATE(0, &r, &s);
        return s;
    };
    // A zero time marks that no good state has been seen yet. The first good one is stored, and a
    // later good one with another time proves polling; the loop gives up after about ten seconds.
    TPasspState first{};
    bool moved = false;
    for (int i = 0; i < 200 && !moved; ++i) {
        std::this_thread::sleep_for(50ms);
        TPasspState s = copy(ramp);
        if (s.State != 0 || s.Quality != 192)
            continue;
        if (first.Time == 0)
            first = s;
        else
            moved = s.Time != first.Time;
    }
    ASSERT_NE(first.Time, 0) << server.output();
    EXPECT_TRUE(moved) << "the driver's tag is polled";
    EXPECT_FLOAT_EQ(analogValue(copy(setpoint)), 20.0f);
    EXPECT_FLOAT_EQ(analogValue(copy(own)), 20.0f);

    // Starting from a copy of the current state supplies the address and value kind, so only the
    // value has to be replaced.
    TPasspState w = copy(setpoint);
    setAnalogValue(w, 61.5f);
    EXPECT_EQ(WRITEPASSPORT2(0, &w, 2, nullptr), nullptr);
    NEEDSTART(0, g);
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
        std::this_thread::sleep_for(50ms);
        // Exact comparison works because 61.5 is represented exactly in a float. The value has to
        // come back through the group's updates, for which about five seconds are allowed.
        seen = analogValue(copy(setpoint)) == 61.5f;
    }
    EXPECT_TRUE(seen) << "the value written came back from the driver";
    // The library must be shut down while it is still loaded; leaving the function then unloads it
    // before the server process object is destroyed.
    DEINITIALIZE(0);
}

INSTANTIATE_TEST_SUITE_P(Stations, DriverTagsThroughTheServer, ::testing::Values(0, 3));

TEST(DriverCatalogue, ThePickersReaderListsTheDriverTagsWithoutADriver) {
    testing_support::TempProject project;
    {
        // When this scope ends the program folder is gone, and the driver with it, so the list
        // below can come from nothing but the saved project files.
        acqtest::ProgramFolder program;
        SimStation st(project, program, 0);
        st.addConfiguration(0, "Имитатор", true, "", standardDevices());
        st.addConfiguration(1, "Выключенная", false, "", {{0, "Другой", {{1, "Тег", block(1, simdriver::Ramp, 0, 1)}}}});
        st.saveList();
    }
    TagPassport taken;
    // Type and number are enough to mark a passport as taken; the group is left at its default.
    taken.type = 224;
    taken.number = 8;
    std::vector<std::string> warnings;
    const std::vector<TagPassport> list = ReadDriverPassports(project.projectFile(), 0, {taken}, &warnings);
    std::vector<std::string> seen;
    for (const TagPassport &p : list)
        seen.push_back(std::to_string(p.type) + "/" + std::to_string(p.group) + "/" + std::to_string(p.number) + " " +
                       p.typeName + "|" + p.groupName + "|" + p.cipher + "|" + p.name + "|" + std::to_string(p.kind));
    // Tag 7 is listed here, unlike in the running server, because refusing it is the driver's
    // decision and no driver is asked. Tags 8 and 70000 are left out with one warning each, and
    // the inactive configuration is left out without any.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "224/0/1 Имитатор|Котёл|Пила|Описание Пила|1", "224/0/2 Имитатор|Котёл|Меандр|Описание Меандр|2",
                        "224/0/3 Имитатор|Котёл|Уставка|Описание Уставка|1", "224/0/4 Имитатор|Котёл|Ключ|Описание Ключ|2",
                        "224/1/5 Имитатор|Насос|Синус|Описание Синус|1", "224/1/7 Имитатор|Насос|Отказ|Описание Отказ|1"}));
    EXPECT_EQ(warnings.size(), 2u) << "the large tag id and the catalogue's passport";
}

} // namespace
