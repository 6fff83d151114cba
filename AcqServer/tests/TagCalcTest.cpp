/*
 * Runs the TagCalc.so module inside a ServerCore and checks it through the server's own read and
 * write functions. A catalogue written to a temporary project supplies the passports; the order is
 * then program folder, project, load, start, and reads before the start or after the stop answer
 * with state 105. Changes travel through the broadcaster to a fake Alarms module, which records
 * them in a file. Tests therefore wait for the broadcaster to go idle before they look for a
 * report.
 */
#include "ServerCore.h"
#include "ServerLog.h"
#include "TestHelpers.h"

#include "Platform/Cp1251.h"

#include "Screenshot.h"

#include <QApplication>
#include <QPointer>
#include <QTableWidget>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

using namespace acqserver;

namespace {

// Five passports remain usable: the second Id 1 in the group is refused as a duplicate and type
// 222 is skipped, each with a log line. Passport 1's borders nest as 0, 5, 10, 80, 90, 100, so a
// written value can be aimed at one band. Passport 5 generates its own value, and passport 4
// refuses writes.
const char *kCatalogue = R"(<?xml version="1.0" encoding="windows-1251"?>
<TagCalc>
  <PasspType Id="1" Name="Расчётные параметры">
    <Group Id="1" Name="Котельная">
      <Passport Id="1" Cipher="T1" Name="Температура воды" Kind="1" Unit="°C"
                Low1="10" High1="80" Low2="5" High2="90" Low3="0" High3="100" Value="20"/>
      <Passport Id="2" Cipher="P1" Name="Насос" Kind="2" Value="1"/>
      <Passport Id="3" Cipher="S1" Name="Режим" Kind="3" Value="норма"/>
      <Passport Id="4" Cipher="L1" Name="Уровень" Kind="1" Unit="м" Writable="0" Value="1.5"/>
      <Passport Id="5" Cipher="R1" Name="Пила" Kind="1" Signal="ramp" Period="1" Min="0" Max="100" Update="50"/>
      <Passport Id="1" Cipher="X" Name="Повтор"/>
    </Group>
  </PasspType>
  <PasspType Id="222" Name="Контроллеры"><Group Id="1"><Passport Id="1"/></Group></PasspType>
</TagCalc>
)";

// Gives each test its own project, program folder, call record and server, with the modules loaded
// but not started, so that a test can look at the stopped state first.
class TagCalcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ServerLog::instance().clear();
        project.writeText("AcqServer/TagCalc.xml", kCatalogue);
        program.addFile(testing_support::binDir() + "/TagCalc.so", "TagCalc.so");
        program.add("Full", "Alarms.so");
        core.setProgramFolder(program.path());
        core.setProject(project.projectFile(), 0);
        core.loadModules();
    }
    // The head reads station, passport type, group, passport number. The rest of the record is
    // zeroed, so whatever a test finds there after a read was put there by the read.
    TPasspState head(uint16_t number) {
        TPasspState s{};
        s.Head = {0, 1, 1, number};
        return s;
    }
    int32_t read(TPasspState &s) { return core.initRecord().SrvReadPassport(&s); }
    int32_t write(TPasspState &s) { return core.initRecord().SrvWritePassport(&s); }
    // The server hands out the status text in code page 1251; it is converted to compare with the
    // UTF-8 literals here.
    std::string statusText(const TPasspState &s) {
        return platform::fromCp1251(core.initRecord().SrvGetPassportError(&s));
    }

    testing_support::TempProject project;
    acqtest::ProgramFolder program;
    acqtest::CallRecord calls;
    // Declared last so that it is destroyed first, while the folders its modules were loaded from
    // and the record file still exist.
    ServerCore core;
};

TEST_F(TagCalcTest, ServesReadsAndWritesFromTheCatalogue) {
    ASSERT_NE(core.moduleAt(kSlotPassports), nullptr);
    TPasspState s = head(1);
    EXPECT_EQ(read(s), 0);
    // A read returns 0 even when there is no value to give; the reason is in State, so a caller
    // has to check both.
    EXPECT_EQ(s.State, 105) << "not started yet";
    EXPECT_EQ(statusText(s), "Модуль расчёта параметров остановлен");
    core.startModules();

    s = head(1);
    EXPECT_EQ(read(s), 0);
    EXPECT_EQ(s.State, 0);
    EXPECT_EQ(s.Quality, 192);
    EXPECT_EQ(s.ValueType, vtAnalog);
    EXPECT_FLOAT_EQ(s.Value.AsFloat, 20.0f);
    EXPECT_GT(s.Time, 0);

    // Writes, and the status by the warning and alarm borders.
    struct Case {
        float value;
        // Passport 1 has warning borders 10 and 80 and alarm borders 5 and 90. So 95 is above 90
        // and gives 4, 85 lies between 80 and 90 and gives 2, 50 is normal, 7 lies between 5 and
        // 10 and gives 1, and 2 is below 5 and gives 3.
        uint8_t status;
    } cases[] = {{95, 4}, {85, 2}, {50, 0}, {7, 1}, {2, 3}};
    for (const Case &c : cases) {
        TPasspState w = head(1);
        setAnalogValue(w, c.value);
        EXPECT_EQ(write(w), 0);
        // Read into a new record, so that the value must come from the module and not from the
        // record just written.
        TPasspState r = head(1);
        read(r);
        EXPECT_FLOAT_EQ(r.Value.AsFloat, c.value);
        EXPECT_EQ(r.State, c.status) << c.value;
    }

    TPasspState d = head(2);
    EXPECT_EQ(read(d), 0);
    EXPECT_EQ(d.ValueType, vtDiscrete);
    EXPECT_TRUE(discreteValue(d));
    setDiscreteValue(d, false);
    EXPECT_EQ(write(d), 0);
    read(d);
    EXPECT_FALSE(discreteValue(d));

    // Refusals: wrong value kind, not writable, unknown passport.
    TPasspState wrongKind = head(2);
    // Passport 2 is discrete, so an analog value is refused with -5 and the caller's record is
    // marked with state 104.
    setAnalogValue(wrongKind, 1);
    EXPECT_EQ(write(wrongKind), -5);
    EXPECT_EQ(wrongKind.State, 104);
    // The value kind is right here, which leaves Writable="0" as the reason for the refusal.
    TPasspState locked = head(4);
    setAnalogValue(locked, 3);
    EXPECT_EQ(write(locked), -8);
    TPasspState unknown = head(99);
    // An unknown passport shows the difference between the two calls: the read returns 0 and
    // reports 101 in State, the write fails with -4 in its result.
    EXPECT_EQ(read(unknown), 0);
    EXPECT_EQ(unknown.State, 101);
    EXPECT_EQ(statusText(unknown), "Запрошенный параметр отсутствует в конфигурации");
    setAnalogValue(unknown, 1);
    EXPECT_EQ(write(unknown), -4);

    // Text passports.
    TPasspState t = head(3);
    char *text = core.initRecord().SrvReadPassportString(&t);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(platform::fromCp1251(text), "норма");
    // The string belongs to the caller after the read and goes back through the server's own free
    // function, once the text has been compared.
    core.initRecord().SrvFreeString(text);
    TPasspState a = head(1);
    text = core.initRecord().SrvReadPassportString(&a);
    ASSERT_NE(text, nullptr);
    // The last value written by the loop over the cases was 2; an analog passport read as a string
    // gives it without decimals.
    EXPECT_STREQ(text, "2");
    core.initRecord().SrvFreeString(text);

    // The catalogue's faults are logged, not served.
    bool duplicate = false, controller = false;
    for (const std::string &l : ServerLog::instance().lines()) {
        // Both fragments must stand in the same line, so two unrelated messages cannot satisfy the
        // check together.
        duplicate = duplicate || (l.find("TagCalc: ^clr_0x0080FF|Каталог") != std::string::npos &&
                                  l.find("номер уже занят") != std::string::npos);
        controller = controller || l.find("Тип паспорта \"222\" пропущен") != std::string::npos;
    }
    EXPECT_TRUE(duplicate);
    EXPECT_TRUE(controller);
}

TEST_F(TagCalcTest, ReportsWritesAndSignalsThroughTheBroadcaster) {
    core.startModules();
    TPasspState w = head(1);
    setAnalogValue(w, 33);
    ASSERT_EQ(write(w), 0);
    // The write returns before its report need have reached the modules; without this wait the
    // record file could still lack the line.
    ASSERT_TRUE(core.broadcaster().waitIdle(5000));
    bool written = false;
    for (const std::string &l : calls.lines())
        written = written || l == "Alarms ONPARAMCHANGED 0/1/1";
    EXPECT_TRUE(written);

    // The ramp passport changes by itself and reports it.
    TPasspState first = head(5), later = head(5);
    read(first);
    bool changed = false;
    // Polls for at most 40 steps of 50 ms, about two seconds, and stops at the first value that
    // differs.
    for (int i = 0; i < 40 && !changed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        later = head(5);
        read(later);
        changed = later.Value.AsFloat != first.Value.AsFloat;
    }
    EXPECT_TRUE(changed);
    // The new value may be readable a moment before its report is queued.
    bool signalled = false;
    // Waiting for idle is not enough by itself, since the queue may be empty just before the
    // report enters it; hence the repeated rounds, which read the record file afresh.
    for (int i = 0; i < 100 && !signalled; ++i) {
        ASSERT_TRUE(core.broadcaster().waitIdle(5000));
        for (const std::string &l : calls.lines())
            signalled = signalled || l == "Alarms ONPARAMCHANGED 0/1/5";
        if (!signalled)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(signalled);
    core.stopModules();
    TPasspState stopped = head(1);
    read(stopped);
    EXPECT_EQ(stopped.State, 105);
}

} // namespace

namespace {

TEST_F(TagCalcTest, ModuleWindowListsThePassportsAndClosesWithTheModule) {
    core.startModules();
    ASSERT_EQ(core.showModuleWindow(kSlotPassports), 0);
    QWidget *window = nullptr;
    // Showing the window returns just a result code, so the widget is looked up by object name
    // among the application's top-level windows.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "TagCalcWindow")
            window = w;
    ASSERT_NE(window, nullptr);
    auto *table = window->findChild<QTableWidget *>("tblPassports");
    ASSERT_NE(table, nullptr);
    // One row for each usable passport: the duplicate and the skipped type 222 have none.
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_EQ(table->item(0, 0)->text(), "1:1:1");
    EXPECT_EQ(table->item(0, 2)->text(), QString::fromUtf8("Температура воды"));
    EXPECT_EQ(table->item(0, 3)->text(), "20");
    EXPECT_EQ(table->item(2, 3)->text(), QString::fromUtf8("норма"));
    EXPECT_FALSE(testing_support::grabToPng(window, "TagCalc_window").empty());

    // QPointer becomes null when the widget is destroyed, so it can be tested after the shutdown,
    // where the plain pointer would dangle.
    QPointer<QWidget> alive(window);
    core.shutdown();
    EXPECT_TRUE(alive.isNull());
}

} // namespace

namespace {

// On station 3 every change is reported as station 3: a write addressed to station 0, one
// addressed to station 3 and a generated value alike, so that modules matching the station
// exactly (the alarm module) see each of them.
TEST(TagCalcStationTest, EveryChangeCarriesTheLocalStationNumber) {
    ServerLog::instance().clear();
    testing_support::TempProject project;
    acqtest::ProgramFolder program;
    acqtest::CallRecord calls;
    ServerCore core;
    // Station 3 takes its catalogue from its own subfolder, matching the number given to
    // setProject below.
    project.writeText("AcqServer/Station_3/TagCalc.xml", kCatalogue);
    program.addFile(testing_support::binDir() + "/TagCalc.so", "TagCalc.so");
    program.add("Full", "Alarms.so");
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 3);
    core.loadModules();
    core.startModules();

    for (uint8_t addressed : {uint8_t(0), uint8_t(3)}) {
        // Drops the reports of the previous pass; otherwise the line from station 0's write would
        // satisfy the check for station 3's.
        calls.clear();
        TPasspState w{};
        w.Head = {addressed, 1, 1, 1};
        setAnalogValue(w, 40);
        ASSERT_EQ(core.initRecord().SrvWritePassport(&w), 0) << int(addressed);
        ASSERT_TRUE(core.broadcaster().waitIdle(5000));
        const std::vector<std::string> lines = calls.lines();
        auto seen = [&](const char *line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
        EXPECT_TRUE(seen("Alarms ONPARAMCHANGED 3/1/1")) << "write addressed to station " << int(addressed);
        EXPECT_FALSE(seen("Alarms ONPARAMCHANGED 0/1/1")) << "write addressed to station " << int(addressed);
    }

    calls.clear();
    bool signalled = false, asZero = false;
    for (int i = 0; i < 100 && !signalled; ++i) {
        ASSERT_TRUE(core.broadcaster().waitIdle(5000));
        for (const std::string &l : calls.lines()) {
            signalled = signalled || l == "Alarms ONPARAMCHANGED 3/1/5";
            // Gathered from the same lines as the expected report, so a change announced under
            // both numbers fails the test.
            asZero = asZero || l == "Alarms ONPARAMCHANGED 0/1/5";
        }
        if (!signalled)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(signalled);
    EXPECT_FALSE(asZero);
    core.stopModules();
}

} // namespace

namespace {

// A datagram's reads in one call give each record what a read of it alone gives, whatever the
// mix of passport types, kinds and unknown numbers, before the start and after a write.
TEST(TagCalcBatchTest, ABatchReadGivesEachRecordWhatItsOwnReadGives) {
    ServerLog::instance().clear();
    testing_support::TempProject project;
    acqtest::ProgramFolder program;
    acqtest::CallRecord calls;
    ServerCore core;
    // Both types have group 1 with passport 1, holding 20 and 7, so a lookup that ignored the type
    // would show. No passport generates a signal: values and times stay put between the batch read
    // and the single reads compared with it.
    project.writeText("AcqServer/TagCalc.xml",
                      R"(<?xml version="1.0" encoding="windows-1251"?>
<TagCalc>
  <PasspType Id="1" Name="A"><Group Id="1" Name="G">
    <Passport Id="1" Kind="1" Low1="10" High1="80" Low2="5" High2="90" Low3="0" High3="100" Value="20"/>
    <Passport Id="2" Kind="2" Value="1"/>
    <Passport Id="3" Kind="3" Value="норма"/>
  </Group></PasspType>
  <PasspType Id="2" Name="B"><Group Id="1" Name="G"><Passport Id="1" Kind="1" Value="7"/></Group></PasspType>
</TagCalc>
)");
    program.addFile(testing_support::binDir() + "/TagCalc.so", "TagCalc.so");
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 0);
    core.loadModules();

    // Positions 1 and 4 repeat one head. The last three are unknown in different ways: number 99,
    // type 7, and number 2, which type 2 lacks.
    const std::vector<TPasspHead> heads = {{0, 1, 1, 1}, {0, 2, 1, 1}, {0, 1, 1, 2},  {0, 1, 1, 3},
                                           {0, 2, 1, 1}, {0, 1, 1, 99}, {0, 7, 1, 1}, {0, 2, 1, 2}};
    // Leaves two filler bytes after each state: record 3 starts at byte 78 and its filler is at
    // 102 and 103.
    constexpr uint32_t kStride = 26;
    auto batch = [&] {
        std::vector<char> bytes = acqtest::packedStates(heads, kStride);
        // The starting value is not a valid answer, so a result the call leaves unset fails the
        // check for 0.
        std::vector<int32_t> results(heads.size(), 12345);
        core.initRecord().SrvReadPassports(bytes.data(), uint32_t(heads.size()), kStride, results.data());
        std::vector<TPasspState> states(heads.size());
        for (size_t k = 0; k < heads.size(); ++k) {
            // Copied out because a step of 26 bytes does not keep the records aligned for direct
            // access.
            std::memcpy(&states[k], bytes.data() + k * kStride, sizeof(TPasspState));
            EXPECT_EQ(results[k], 0) << k;
            EXPECT_EQ(bytes[k * kStride + 24], '\x5A') << k;
            EXPECT_EQ(bytes[k * kStride + 25], '\x5A') << k;
            TPasspState single{};
            single.Head = heads[k];
            EXPECT_EQ(core.initRecord().SrvReadPassport(&single), 0) << k;
            // Compares whole records byte for byte, which is why both the request and the single
            // record start zeroed.
            EXPECT_EQ(std::memcmp(&states[k], &single, sizeof(single)), 0)
                << k << ": state " << int(states[k].State) << " against " << int(single.State);
        }
        return states;
    };

    for (const TPasspState &s : batch())
        EXPECT_EQ(s.State, 105) << "not started yet";
    core.startModules();
    std::vector<TPasspState> s = batch();
    EXPECT_EQ(s[0].Quality, 192);
    EXPECT_FLOAT_EQ(s[0].Value.AsFloat, 20.0f);
    EXPECT_GT(s[0].Time, 0);
    EXPECT_FLOAT_EQ(s[1].Value.AsFloat, 7.0f);
    EXPECT_EQ(s[2].ValueType, vtDiscrete);
    EXPECT_TRUE(discreteValue(s[2]));
    EXPECT_EQ(s[3].ValueType, vtText);
    EXPECT_GT(s[3].Value.AsInt, 0);
    for (size_t k : {5, 6, 7})
        EXPECT_EQ(s[k].State, 101) << k;

    TPasspState w{};
    w.Head = heads[0];
    setAnalogValue(w, 95);
    ASSERT_EQ(core.initRecord().SrvWritePassport(&w), 0);
    // The write fills in the time in the caller's record; the later batch read must return exactly
    // this one.
    const int64_t written = w.Time;
    // Cleared before reuse, so that nothing of the analog write goes into the discrete one.
    w = TPasspState{};
    w.Head = heads[2];
    setDiscreteValue(w, false);
    ASSERT_EQ(core.initRecord().SrvWritePassport(&w), 0);
    s = batch();
    EXPECT_FLOAT_EQ(s[0].Value.AsFloat, 95.0f);
    // 95 is above the alarm border of 90, so the batch path must work out the status too, not just
    // copy the value.
    EXPECT_EQ(s[0].State, 4);
    EXPECT_EQ(s[0].Time, written);
    EXPECT_FALSE(discreteValue(s[2]));
    core.stopModules();
}

} // namespace
