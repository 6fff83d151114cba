// The controller manager against a simulated controller: configuration, passports, service
// parameters, the link protocol, and the whole path through the acquisition server.
#include "Controller.h"
#include "Simulator.h"

#include "AcqSrvClnt.h"
#include "FreePort.h"
#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"
#include "Platform/StationFolder.h"
#include "TempProject.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(LinkProtocol, KnownFramesAndCrc) {
    const char *digits = "123456789";
    // 0x4B37 is the published check value of the Modbus CRC-16 for the text "123456789".
    EXPECT_EQ(jlogic::crc16(reinterpret_cast<const uint8_t *>(digits), 9), 0x4B37);
    uint8_t buf[64];
    // The short frame is the address 1, the byte 0x41, the argument 10 as 0x0A, and the CRC 0x5790
    // with its low byte first, hence 0x90, 0x57.
    ASSERT_EQ(jlogic::TWorkThread::buildRequest(buf, 1, false, 10, nullptr, 0), 5);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 5), (std::vector<uint8_t>{0x01, 0x41, 0x0A, 0x90, 0x57}));
    // With the third argument true, 32 zero bytes precede the same 5-byte frame: 32 + 5 = 37. The
    // CRC is taken over the first 35 bytes, zeros included, and sits in bytes 35 and 36.
    ASSERT_EQ(jlogic::TWorkThread::buildRequest(buf, 1, true, 10, nullptr, 0), 37);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(buf[i], 0);
    EXPECT_EQ(jlogic::crc16(buf, 35), uint16_t(buf[35] | buf[36] << 8));
}

TEST(ThreadBase, MergeQualityAndTexts) {
    using jlogic::TController;
    // The merge follows a ranking, not the size of the numbers: 15 wins over the larger 55, yet 23
    // wins over the smaller 7. Both pairs are tried in either order, because the result must not
    // depend on which quality comes first.
    EXPECT_EQ(TController::MergeQuality(15, 55), 15);
    EXPECT_EQ(TController::MergeQuality(55, 15), 15);
    EXPECT_EQ(TController::MergeQuality(7, 23), 23);
    EXPECT_EQ(TController::MergeQuality(23, 7), 23);
    EXPECT_EQ(TController::MergeQuality(19, 192), 19);
    // A code without a text of its own is still reported, with its number in brackets.
    EXPECT_EQ(jlogic::LinkStatusText(3), "Неизвестная ошибка (3)");
    EXPECT_EQ(jlogic::LinkStatusText(192), "Актуальное значение параметра");
}

// Log lines of the loaded module (windows-1251 in, UTF-8 kept).
std::mutex logLock;
// Shared by the tests of this file and not emptied between them, so logged() also finds lines of
// an earlier test. A check needs a text that its own test alone can produce.
std::vector<std::string> logLines;
void logWriter(const char *text, const void *) {
    std::lock_guard l(logLock);
    logLines.push_back(platform::fromCp1251(text));
}
// Searches for a part of a line and takes logLock itself, so it must not be called with that lock
// held.
bool logged(const std::string &part) {
    std::lock_guard l(logLock);
    for (const std::string &s : logLines)
        if (s.find(part) != std::string::npos)
            return true;
    return false;
}

// Builds one controller on UDP. The number fills the last two digits of the GUID, so 5 ends in 05
// and two controllers do not share one. The text in extra lands among the settings, portExtra
// inside PCPort. A udpPort of 0 leaves IPPortNumber out, which lets a test omit the key or supply
// its own through portExtra.
std::string controllerXml(int number, const std::string &name, uint16_t udpPort, const std::string &extra = {},
                          const std::string &portExtra = {}, bool withPort = true) {
    std::string x = "<Controller><Settings><KntrlrNumber>" + std::to_string(number) + "</KntrlrNumber><Name>" + name +
                    "</Name><StaticGUID>{11111111-2222-3333-4444-5555555555" + (number < 10 ? "0" : "") +
                    std::to_string(number) + "}</StaticGUID><ParamQuan>4</ParamQuan>" + extra;
    if (withPort)
        x += "<PCPort><LinkRS232>False</LinkRS232><LinkUDP>True</LinkUDP><IPAddress>127.0.0.1</IPAddress>"
             "<UDPTimeOutMs>300</UDPTimeOutMs><ModbusAddrPoll>0</ModbusAddrPoll>" +
             portExtra + (udpPort ? "<IPPortNumber>" + std::to_string(udpPort) + "</IPPortNumber>" : "") +
             "</PCPort>";
    // One item of each kind used by the tests: a scaled number at address 0, then BOOL, INT and
    // STRING. Item 5 shares address 2 with item 3 but has scale 0, for the write that cannot be
    // reversed.
    x += "</Settings><Params>"
         "<Param><PasspID>1</PasspID><Address>0</Address><Name>Давление</Name><Scale>2</Scale><Offset>5</Offset></Param>"
         "<Param><PasspID>2</PasspID><Address>1</Address><Kind>BOOL</Kind></Param>"
         "<Param><PasspID>3</PasspID><Address>2</Address><Kind>INT</Kind></Param>"
         "<Param><PasspID>4</PasspID><Address>3</Address><Kind>STRING</Kind></Param>"
         "<Param><PasspID>5</PasspID><Address>2</Address><Scale>0</Scale></Param>"
         "</Params></Controller>";
    return x;
}

// Takes the controllers as one string, so several controllerXml results are simply joined before
// the call.
std::string cfgXml(const std::string &controllers) {
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Config><Alarm/>" + controllers + "</Config>\n";
}

// Loads the dispatcher's library and binds its exports to pointers of the same names. The pointers
// start as null and are usable while m keeps the library loaded.
struct Manager {
    platform::Module m;
    int32_t (*INITIALIZE)(void *, TInitRecord *) = nullptr;
    int32_t (*DEINITIALIZE)(void *) = nullptr;
    int32_t (*SETCURRENTSTATION)(int32_t) = nullptr;
    int32_t (*STARTCONTROLLER)(int32_t) = nullptr;
    int32_t (*READPASSPORT)(TPasspState *) = nullptr;
    int32_t (*WRITEPASSPORT)(TPasspState *) = nullptr;
    char *(*READPASSPORTSTRING)(TPasspState *) = nullptr;
    void (*FREESTRING)(char *) = nullptr;
    const char *(*GETPASSPORTERROR)(TPasspState *) = nullptr;
    // A constructor cannot use ASSERT_*, which returns from the function, so a failed load is only
    // recorded here. Tests therefore assert that INITIALIZE is set before they call it.
    Manager() {
        EXPECT_TRUE(m.load(testing_support::binDir() + "/VrLogicMngrD.so")) << m.error();
        auto missing = platform::bindAll(m, {{"INITIALIZE", true, platform::slotOf(INITIALIZE)},
                                             {"DEINITIALIZE", true, platform::slotOf(DEINITIALIZE)},
                                             {"SETCURRENTSTATION", true, platform::slotOf(SETCURRENTSTATION)},
                                             {"STARTCONTROLLER", true, platform::slotOf(STARTCONTROLLER)},
                                             {"READPASSPORT", true, platform::slotOf(READPASSPORT)},
                                             {"WRITEPASSPORT", true, platform::slotOf(WRITEPASSPORT)},
                                             {"READPASSPORTSTRING", true, platform::slotOf(READPASSPORTSTRING)},
                                             {"FREESTRING", true, platform::slotOf(FREESTRING)},
                                             {"GETPASSPORTERROR", true, platform::slotOf(GETPASSPORTERROR)}});
        EXPECT_TRUE(missing.empty());
    }
};

// Everything but the head is zero. Station 0 is the local one, whose configuration lies directly
// in VrLogic/Cfg; a test that means another station sets StationID afterwards.
TPasspState passport(uint8_t type, uint8_t controller, uint16_t number) {
    TPasspState s{};
    s.Head = {0, type, controller, number};
    return s;
}

// One long walk through the exports of a loaded manager. The steps build on each other: the
// values, the stop flag and the simulation flag left by one part are what the next part starts
// from, so parts cannot be reordered freely.
TEST(Manager, ConfigurationPassportsAndServiceParameters) {
    ControllerSimulator sim(5, 4), sim8(8, 4), sim255(255, 4);
    sim.setFloat(0, 10.0f);
    // Without ModbusAddrPoll controller 9 is addressed as 255.
    std::string c9 = controllerXml(9, "Девятый", sim255.port());
    const std::string poll0 = "<ModbusAddrPoll>0</ModbusAddrPoll>";
    // Removes the whole key rather than changing its value, because it is the absence of the key
    // that selects address 255.
    c9.erase(c9.find(poll0), poll0.size());
    sim.setInt(1, 1, 1);
    sim.setInt(2, 1234);
    sim.setText(3, "abc");
    testing_support::TempProject project;
    project.writeStations("QuanStations=1", "[Station_1]\r\nID=2\r\nName=Вторая\r\n");
    // The local station lists five entries: controller 5 twice, 7 without a port number, 8 and 9.
    // The duplicate and the missing key each have to leave a line in the log, checked below.
    project.writeText("VrLogic/Cfg/cfg.xml",
                      cfgXml(controllerXml(5, "Котёл", sim.port(), "<PeriodMsec>1000</PeriodMsec><PeriodTCP>5000</PeriodTCP>") +
                             controllerXml(5, "Дубль", sim.port()) + controllerXml(7, "БезПорта", 0) +
                             controllerXml(8, "Восьмой", sim8.port()) + c9));
    project.writeText("VrLogic/Station_2/Cfg/cfg.xml", cfgXml(controllerXml(3, "Станция2", sim.port())));

    Manager mgr;
    ASSERT_TRUE(mgr.INITIALIZE);
    TEventsFunctions events{}; // null entries: no events group
    std::string file = project.projectFile();
    TInitRecord rec{};
    rec.Size = sizeof rec;
    rec.ProjectFile = file.c_str();
    rec.Events = &events;
    rec.SrvAddToLog = &logWriter;
    rec.StationID = kNoStationChosen;
    // A null record is refused, and the refusal must not spoil the valid call after it. A repeated
    // INITIALIZE is accepted as well.
    EXPECT_EQ(mgr.INITIALIZE(nullptr, nullptr), -1);
    ASSERT_EQ(mgr.INITIALIZE(nullptr, &rec), 0);
    EXPECT_EQ(mgr.INITIALIZE(nullptr, &rec), 0);
    EXPECT_TRUE(logged("Дублирование адресов контроллеров (5)"));
    EXPECT_TRUE(logged("IPPortNumber"));
    EXPECT_TRUE(logged("Загружено конфигураций контроллеров: 4"));
    EXPECT_TRUE(logged("Инициализация станции: Вторая, ID=2"));

    TPasspState p = passport(222, 5, 1);
    // The return value says that the call was handled; what became of the passport is in State.
    // Here no station has been chosen yet, so the call gives 0 and State gives 105.
    EXPECT_EQ(mgr.READPASSPORT(&p), 0);
    EXPECT_EQ(p.State, 105);
    EXPECT_EQ(mgr.STARTCONTROLLER(0), -1);
    EXPECT_EQ(mgr.SETCURRENTSTATION(9), -100);
    ASSERT_EQ(mgr.SETCURRENTSTATION(0), 0);
    // Controller numbers travel in one byte of the passport's head, so 256 is the first number out
    // of range.
    EXPECT_EQ(mgr.STARTCONTROLLER(256), -2);
    // STARTCONTROLLER waits for a poll cycle to end, so the reads below see the controller's
    // values without a wait loop. The rest of the test uses it in the same way after each change
    // in a simulator.
    ASSERT_EQ(mgr.STARTCONTROLLER(5), 0);

    // FLOAT with the item's scale is delivered raw (the picker's scale is used for writes and history).
    p = passport(222, 5, 1);
    ASSERT_EQ(mgr.READPASSPORT(&p), 0);
    EXPECT_EQ(p.State, 0) << mgr.GETPASSPORTERROR(&p);
    EXPECT_EQ(p.ValueType, vtAnalog);
    EXPECT_FLOAT_EQ(p.Value.AsFloat, 10.0f);
    p = passport(222, 5, 2);
    mgr.READPASSPORT(&p);
    EXPECT_EQ(p.ValueType, vtDiscrete);
    EXPECT_EQ(p.Value.Bytes[0], 1);
    p = passport(222, 5, 3);
    mgr.READPASSPORT(&p);
    // An INT item is delivered as an analog value, so 1234 arrives as 1234.0.
    EXPECT_FLOAT_EQ(p.Value.AsFloat, 1234.0f);
    p = passport(222, 5, 4);
    mgr.READPASSPORT(&p);
    // As a number, the STRING item holding "abc" reads as 3; the text itself comes from
    // READPASSPORTSTRING.
    EXPECT_FLOAT_EQ(p.Value.AsFloat, 3.0f);
    char *t = mgr.READPASSPORTSTRING(&p);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "abc");
    // The library allocated the text, so it goes back to the library's own FREESTRING and not to
    // the test's free.
    mgr.FREESTRING(t);
    p = passport(222, 5, 1);
    p.Head.StationID = 2; // another station than the current one
    mgr.READPASSPORT(&p);
    EXPECT_EQ(p.State, 101);
    ASSERT_EQ(mgr.STARTCONTROLLER(9), 0);
    p = passport(222, 9, 1);
    mgr.READPASSPORT(&p);
    EXPECT_EQ(p.State, 0) << mgr.GETPASSPORTERROR(&p);
    // A number missing from the configuration gives the same state, 101, as the foreign station
    // above.
    p = passport(222, 5, 99);
    mgr.READPASSPORT(&p);
    EXPECT_EQ(p.State, 101);
    EXPECT_EQ(platform::fromCp1251(mgr.GETPASSPORTERROR(&p)), "Запрошенный параметр отсутствует в конфигурации");

    // Writes: (25 - 5) / 2 = 10 reaches the controller; scale 0 is refused.
    p = passport(222, 5, 1);
    setAnalogValue(p, 25.0f);
    ASSERT_EQ(mgr.WRITEPASSPORT(&p), 0);
    ASSERT_EQ(mgr.STARTCONTROLLER(5), 0);
    EXPECT_FLOAT_EQ(sim.floatAt(0), 10.0f);
    p = passport(222, 5, 1);
    // 3 is not a value type that can be written: the return code and State both report the
    // refusal.
    p.ValueType = 3;
    EXPECT_EQ(mgr.WRITEPASSPORT(&p), -5);
    EXPECT_EQ(p.State, 104);

    // Service parameters: the period (PeriodMsec beats PeriodTCP), stop with quality 55, simulation.
    TPasspState s = passport(223, 5, 7);
    // Parameter 7 is the period in seconds: PeriodMsec 1000 reads as 1.0. Had PeriodTCP won, 5000
    // would read as 5.0.
    mgr.READPASSPORT(&s);
    EXPECT_FLOAT_EQ(s.Value.AsFloat, 1.0f);
    setAnalogValue(s, 45.0f);
    ASSERT_EQ(mgr.WRITEPASSPORT(&s), 0);
    s = passport(223, 5, 7);
    mgr.READPASSPORT(&s);
    EXPECT_FLOAT_EQ(s.Value.AsFloat, 45.0f);
    s = passport(223, 5, 3);
    setAnalogValue(s, 1.0f);
    // -7 is the answer for a service parameter that does not take writes; parameter 15 below gets
    // it too.
    EXPECT_EQ(mgr.WRITEPASSPORT(&s), -7);
    s = passport(223, 5, 4);
    mgr.READPASSPORT(&s);
    EXPECT_EQ(s.Value.Bytes[0], 1) << "link OK after a good cycle";
    s = passport(223, 5, 5);
    setDiscreteValue(s, true);
    ASSERT_EQ(mgr.WRITEPASSPORT(&s), 0);
    p = passport(222, 5, 1);
    mgr.READPASSPORT(&p);
    // State 43 marks the value as unreliable and Quality gives the cause: 55 for stopped polling
    // here, 6 and 7 for the link failures further down.
    EXPECT_EQ(p.State, 43);
    EXPECT_EQ(p.Quality, 55);
    EXPECT_EQ(platform::fromCp1251(mgr.GETPASSPORTERROR(&p)), "Недостоверное значение параметра (Опрос остановлен)");
    // s still addresses parameter 5, so this lifts the stop before the simulation is switched on.
    setDiscreteValue(s, false);
    mgr.WRITEPASSPORT(&s);
    s = passport(223, 5, 6);
    setDiscreteValue(s, true);
    mgr.WRITEPASSPORT(&s);
    p = passport(222, 5, 2);
    mgr.READPASSPORT(&p);
    EXPECT_EQ(p.State, 0);
    // A simulated discrete value may be 0 or 1, so the range is all that can be checked.
    EXPECT_LE(p.Value.Bytes[0], 1);
    s = passport(223, 5, 15);
    setDiscreteValue(s, true);
    EXPECT_EQ(mgr.WRITEPASSPORT(&s), -7) << "the second port's stop is not supported";

    // A controller answering with a broken CRC: its values get the failure's quality.
    sim8.corrupt = true;
    // The start succeeds although the answers are damaged: a failed exchange shows in the
    // passports, not in this return code.
    EXPECT_EQ(mgr.STARTCONTROLLER(8), 0);
    p = passport(222, 8, 1);
    mgr.READPASSPORT(&p);
    EXPECT_EQ(p.State, 43);
    EXPECT_EQ(p.Quality, 6) << mgr.GETPASSPORTERROR(&p);

    // A read answer shorter than its count: no value changes; an answer from another sender is
    // discarded (the exchange times out).
    sim8.corrupt = false;
    // A good cycle comes first, so that the value kept in before is one the controller really
    // delivered.
    ASSERT_EQ(mgr.STARTCONTROLLER(8), 0);
    p = passport(222, 8, 1);
    mgr.READPASSPORT(&p);
    ASSERT_EQ(p.State, 0);
    const float before = p.Value.AsFloat;
    // The controller's value is changed together with the fault. If any part of the short answer
    // were taken over, the reading would differ from before.
    sim8.setFloat(0, 77.0f);
    sim8.truncate = true;
    ASSERT_EQ(mgr.STARTCONTROLLER(8), 0);
    mgr.READPASSPORT(&p);
    EXPECT_NE(p.State, 0);
    EXPECT_EQ(p.Value.AsFloat, before);
    EXPECT_TRUE(logged("Некорректный ответ от контроллера"));
    sim8.truncate = false;
    sim8.spoof = true;
    ASSERT_EQ(mgr.STARTCONTROLLER(8), 0);
    mgr.READPASSPORT(&p);
    EXPECT_EQ(p.Quality, 7) << mgr.GETPASSPORTERROR(&p);
    EXPECT_EQ(p.Value.AsFloat, before);
    sim8.spoof = false;
    ASSERT_EQ(mgr.STARTCONTROLLER(8), 0);
    mgr.READPASSPORT(&p);
    EXPECT_EQ(p.State, 0);
    // The 77 set before the truncated answer arrives only now, which shows that both faulty cycles
    // had held it back.
    EXPECT_FLOAT_EQ(p.Value.AsFloat, 77.0f) << "later requests still go to the configured peer";

    // Scale 0 cannot be reversed: status 108.
    p = passport(222, 8, 5);
    setAnalogValue(p, 1.0f);
    EXPECT_EQ(mgr.WRITEPASSPORT(&p), -9);
    EXPECT_EQ(p.State, 108);

    // Another station: the threads of the first are stopped.
    ASSERT_EQ(mgr.SETCURRENTSTATION(2), 0);
    p = passport(222, 5, 1);
    mgr.READPASSPORT(&p);
    EXPECT_EQ(p.State, 101);
    EXPECT_EQ(mgr.DEINITIALIZE(nullptr), 0);
    // A second DEINITIALIZE finds nothing left to do and reports success too.
    EXPECT_EQ(mgr.DEINITIALIZE(nullptr), 0);
}

// The server's slot-0 module reads what an operator writes: dead band, scale and offset, inversion.
// The dispatcher's module reads the same controller raw.
TEST(ServerModule, ReadsThroughTheScaleItWritesThrough) {
    ControllerSimulator sim(5, 4);
    sim.setFloat(0, 10.0f);
    sim.setInt(1, 1, 1);
    sim.setInt(2, 7);
    sim.setFloat(3, 0.5f);
    std::string c = controllerXml(5, "Котёл", sim.port(), "<PeriodMsec>100</PeriodMsec>");
    // The replaced span includes the closing tag, which is 9 characters long; the new text brings
    // its own pair of tags.
    const size_t params = c.find("<Params>"), end = c.find("</Params>") + 9;
    c.replace(params, end - params,
              "<Params><Param><PasspID>1</PasspID><Address>0</Address><Scale>2</Scale><Offset>5</Offset></Param>"
              "<Param><PasspID>2</PasspID><Address>1</Address><Kind>BOOL</Kind><Invert>True</Invert></Param>"
              "<Param><PasspID>3</PasspID><Address>2</Address><Kind>INT</Kind><Scale>0.5</Scale></Param>"
              "<Param><PasspID>4</PasspID><Address>3</Address><DeadLow>0</DeadLow><DeadHigh>1</DeadHigh>"
              "<DeadValue>0</DeadValue><Offset>100</Offset></Param></Params>");
    testing_support::TempProject project;
    project.writeText("VrLogic/Cfg/cfg.xml", cfgXml(c));
    platform::Module m;
    ASSERT_TRUE(m.load(testing_support::binDir() + "/VrLogicMngr.so")) << m.error();
    auto init = m.function<int32_t (*)(void *, TInitRecord *)>("INITIALIZE");
    auto deinit = m.function<int32_t (*)(void *)>("DEINITIALIZE");
    auto startProcess = m.function<int32_t (*)(void *)>("STARTPROCESS");
    auto stopProcess = m.function<int32_t (*)(void *)>("STOPPROCESS");
    auto readPassport = m.function<int32_t (*)(TPasspState *)>("READPASSPORT");
    auto readString = m.function<char *(*)(TPasspState *)>("READPASSPORTSTRING");
    auto freeString = m.function<void (*)(char *)>("FREESTRING");
    auto writePassport = m.function<int32_t (*)(TPasspState *)>("WRITEPASSPORT");
    ASSERT_TRUE(init && deinit && startProcess && stopProcess && readPassport && readString && writePassport);
    std::string file = project.projectFile();
    TInitRecord rec{};
    rec.Size = sizeof rec;
    rec.ProjectFile = file.c_str();
    // The station is given in the record itself, so this test makes no SETCURRENTSTATION call,
    // unlike those that pass kNoStationChosen.
    rec.StationID = 0;
    ASSERT_EQ(init(nullptr, &rec), 0);
    // STARTPROCESS sets polling going without waiting for a first cycle, hence the wait loops in
    // this test.
    ASSERT_EQ(startProcess(nullptr), 0);
    auto read = [&](uint16_t n) {
        TPasspState s = passport(222, 5, n);
        readPassport(&s);
        return s;
    };
    // At most 100 * 50 ms = 5 s. Running out of time is not an error here; the checks below then
    // fail with the state they found.
    for (int i = 0; i < 100 && read(1).State != 0; ++i)
        std::this_thread::sleep_for(50ms);
    // Expected readings: 10 * 2 + 5 = 25; a BOOL 1 inverted is 0; 7 * 0.5 = 3.5. The last item
    // holds 0.5, inside the dead band 0..1, so it becomes the dead value 0 and then 0 + 100 = 100.
    // Without the band it would be 100.5, so the case also fixes that the band acts before the
    // offset.
    struct Case {
        uint16_t passport;
        uint8_t kind;
        float value;
    } cases[] = {{1, vtAnalog, 25.0f}, {2, vtDiscrete, 0}, {3, vtAnalog, 3.5f}, {4, vtAnalog, 100.0f}};
    for (const Case &k : cases) {
        const TPasspState s = read(k.passport);
        EXPECT_EQ(s.State, 0) << k.passport;
        EXPECT_EQ(s.ValueType, k.kind) << k.passport;
        // The value is a union: an analog reading is in AsFloat, a discrete one in the first byte.
        if (k.kind == vtAnalog)
            EXPECT_FLOAT_EQ(s.Value.AsFloat, k.value) << k.passport;
        else
            EXPECT_EQ(s.Value.Bytes[0], uint8_t(k.value)) << k.passport;
    }
    TPasspState t = passport(222, 5, 1);
    char *text = readString(&t);
    ASSERT_NE(text, nullptr);
    // The text form goes through the scale too: "25", not the raw 10.
    EXPECT_STREQ(text, "25");
    freeString(text);
    // Written as 40, held as (40 - 5) / 2, read back as 40; a discrete 1 is held inverted as 0.
    TPasspState w = passport(222, 5, 1);
    setAnalogValue(w, 40.0f);
    ASSERT_EQ(writePassport(&w), 0);
    // The write is asynchronous. The loop ends when a later poll has brought the new value back
    // through the scale.
    for (int i = 0; i < 100 && read(1).Value.AsFloat != 40.0f; ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_FLOAT_EQ(sim.floatAt(0), 17.5f);
    EXPECT_FLOAT_EQ(read(1).Value.AsFloat, 40.0f);
    w = passport(222, 5, 2);
    setDiscreteValue(w, true);
    ASSERT_EQ(writePassport(&w), 0);
    // Two waits, since two things happen in turn: first the controller receives the inverted 0,
    // then a poll reads it back as 1. Stopping at the first would let the old reading through.
    for (int i = 0; i < 100 && sim.intAt(1) != 0; ++i)
        std::this_thread::sleep_for(50ms);
    for (int i = 0; i < 100 && read(2).Value.Bytes[0] != 1; ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(sim.intAt(1), 0);
    EXPECT_EQ(read(2).Value.Bytes[0], 1);
    stopProcess(nullptr);
    deinit(nullptr);
}

// A dispatcher that never calls DEINITIALIZE: the process leaves (or unloads the library) while a
// polling thread runs. The manager and the program are built with AddressSanitizer.
TEST(Exit, WithoutDeinitializeIsClean) {
    ControllerSimulator sim(5, 4);
    testing_support::TempProject project;
    project.writeText("VrLogic/Cfg/cfg.xml", cfgXml(controllerXml(5, "Котёл", sim.port())));
    // The empty mode keeps the library loaded until the process exits; "unload" removes it at the
    // end of main. The polling thread meets a different teardown in each.
    for (const QString mode : {"", "unload"}) {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The probe leaves without releasing anything, so leak reports would be expected and would
        // fail the run. Errors in the use of memory are still reported.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        probe.setProcessEnvironment(env);
        QStringList args{QString::fromStdString(testing_support::binDir() + "/asan/VrLogicMngrD.so"),
                         QString::fromStdString(project.projectFile()), "5"};
        if (!mode.isEmpty())
            args << mode;
        probe.start(QString::fromStdString(testing_support::binDir() + "/JLogicMngrExitProbe"), args);
        ASSERT_TRUE(probe.waitForFinished(60000)) << mode.toStdString();
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        const QString err = QString::fromUtf8(probe.readAllStandardError());
        // The line is printed just before main returns, so its presence shows that no earlier step
        // ended the probe.
        EXPECT_TRUE(out.contains("leaving without DEINITIALIZE")) << mode.toStdString() << err.toStdString();
        EXPECT_FALSE(err.contains("AddressSanitizer")) << mode.toStdString() << "\n" << err.toStdString();
        // An exit code has a meaning only after a normal exit, so a crash is checked for
        // separately.
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << mode.toStdString();
        EXPECT_EQ(probe.exitCode(), 0) << mode.toStdString();
    }
}

TEST(Manager, ValuesThatDoNotConvertAreLoggedWithTheControllerAndTheKey) {
    testing_support::TempProject project;
    // Port 0 leaves out the numeric IPPortNumber, so the text in portExtra is the only value of
    // that key.
    project.writeText("VrLogic/Cfg/cfg.xml",
                      cfgXml(controllerXml(5, "Котёл", 0, "<PeriodTCP>скоро</PeriodTCP>",
                                           "<Speed>быстро</Speed><IPPortNumber>порт</IPPortNumber>")));
    Manager mgr;
    ASSERT_TRUE(mgr.INITIALIZE);
    TEventsFunctions events{};
    std::string file = project.projectFile();
    TInitRecord rec{};
    rec.Size = sizeof rec;
    rec.ProjectFile = file.c_str();
    rec.Events = &events;
    rec.SrvAddToLog = &logWriter;
    rec.StationID = kNoStationChosen;
    ASSERT_EQ(mgr.INITIALIZE(nullptr, &rec), 0);
    // Keys differ in what follows a bad value: PeriodTCP falls back to 30000 and Speed to 0, while
    // a bad IPPortNumber ends the reading of this controller's settings at that key.
    for (const char *line : {"Котёл: значение \"скоро\" ключа PeriodTCP не число, взято 30000",
                             "Котёл: значение \"быстро\" ключа Speed не число, взято 0",
                             "Котёл: значение \"порт\" ключа IPPortNumber не число; контроллер опрашивается с "
                             "настройками, прочитанными до этого ключа"})
        EXPECT_TRUE(logged(line)) << line;
    EXPECT_TRUE(logged("Загружено конфигураций контроллеров: 1")) << "the controller stays, half-configured";
    mgr.DEINITIALIZE(nullptr);
}

TEST(EndToEnd, ServerSlotZeroServesAControllerParameter) {
    ControllerSimulator sim(5, 4);
    sim.setFloat(0, 12.5f);
    testing_support::TempProject project;
    const uint16_t port = testing_support::freeUdpPortPair();
    project.writeStations("MyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(port) + "\r\nTimeOut=300");
    project.writeText("VrLogic/Cfg/cfg.xml", cfgXml(controllerXml(5, "Котёл", sim.port(), "<PeriodMsec>200</PeriodMsec>")));
    testing_support::TempFolder runtime;
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Runtime and configuration folders point into a temporary folder, so the server neither meets
    // nor changes those of the user running the tests.
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(runtime.path()) + "/config");
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QString::fromStdString(testing_support::binDir() + "/AcqServer"),
                 {QString::fromStdString(project.projectFile()), "nosplash"});
    QString output;
    QElapsedTimer t;
    t.start();
    // The output is collected across reads because the line may come in pieces, and standard error
    // is merged in so that it is found on either channel. The limit is 15 s.
    while (!output.contains(QString::fromUtf8("Сервер запущен")) && t.elapsed() < 15000) {
        server.waitForReadyRead(100);
        output += QString::fromUtf8(server.readAll());
    }
    ASSERT_TRUE(output.contains(QString::fromUtf8("Сервер запущен"))) << output.toStdString();

    std::string file = project.projectFile();
    TAcqSrvClntInit init{0, file.c_str(), "AcqSrvClnt.so"};
    ASSERT_EQ(::INITIALIZE(0, &init), 0);
    TPasspState rec{};
    rec.Head = {0, 222, 5, 1};
    // The group is created, given its passport and only then resumed, so it starts with something
    // to deliver.
    int g = CREATEGROUP2(0, 50, nullptr, nullptr, nullptr);
    ASSERT_GE(g, 0);
    ADDPASSPORT(0, g, &rec);
    RESUMEGROUP(0, g);
    // Takes a snapshot of the passport's present state; rec is the same record that was added to
    // the group.
    auto read = [&] {
        TPasspState s;
        COPYPASSPORTSTATE(0, &rec, &s);
        return s;
    };
    // The server's module reads through the item's scale and offset: 12.5 * 2 + 5.
    bool seen = false;
    // State, type and value are judged in one snapshot: until the first poll has gone through the
    // server, a reading may lack any of them.
    for (int i = 0; i < 100 && !seen; ++i) {
        std::this_thread::sleep_for(50ms);
        TPasspState s = read();
        seen = s.State == 0 && s.ValueType == vtAnalog && s.Value.AsFloat == 30.0f;
    }
    EXPECT_TRUE(seen) << "state " << int(read().State) << " value " << read().Value.AsFloat << "\n"
                      << output.toStdString();

    // A value written through the server reads back as written; the controller holds (25 - 5) / 2.
    TPasspState w = read();
    setAnalogValue(w, 25.0f);
    // A null result means that no error text was returned. The write itself is still under way,
    // hence the loop below.
    EXPECT_EQ(WRITEPASSPORT2(0, &w, 2, nullptr), nullptr);
    bool written = false;
    for (int i = 0; i < 100 && !written; ++i) {
        std::this_thread::sleep_for(50ms);
        // Both ends have to agree: the controller holds 10, down from 12.5, and the client reads
        // 10 * 2 + 5 = 25.
        written = sim.floatAt(0) == 10.0f && read().Value.AsFloat == 25.0f;
    }
    EXPECT_TRUE(written) << sim.floatAt(0) << " " << read().Value.AsFloat;
    ::DEINITIALIZE(0);
    // The server is asked to end, not killed, and has 10 s to shut down in good order.
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));
}

// A polling thread of this process on UDP to a simulated controller.
void udpController(jlogic::TControllerCfg &c, uint8_t number, uint16_t port) {
    c.Number = number;
    c.Name = "Котёл";
    c.ParamQuan = 4;
    // The same link that controllerXml describes: UDP to the local machine, with no serial line.
    c.LinkUDP = true;
    c.LinkRS232 = false;
    c.IPAddress = "127.0.0.1";
    c.IPPortNumber = port;
    c.UDPTimeOutMs = 300;
}

TEST(HistorySession, OpenedWhileACycleClosesGetsTheNextCycle) {
    ControllerSimulator sim(5, 4);
    jlogic::TControllerCfg cfg;
    udpController(cfg, 5, sim.port());
    jlogic::TWorkThread thread(cfg);
    // The first session is opened and then left without any request, which brings the thread into
    // the closing state the test needs.
    ASSERT_EQ(thread.BeginHistory(), 0);
    // Without a records request the cycle closes after 5 s (state 7) and waits for the session.
    for (int i = 0; i < 200 && thread.state() != 7; ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(thread.state(), 7);
    // Taken while the cycle is closing, so that exactly one more count request can be attributed
    // to the second session.
    const int cycles = sim.countRequests.load();
    // 1 stands for "not returned yet"; BeginHistory replaces it with its result, 0 for success.
    // The call blocks, so it runs on a thread of its own and the test can give up after 10 s.
    std::atomic<int> rc{1};
    std::thread second([&] { rc = thread.BeginHistory(); });
    for (int i = 0; i < 200 && rc == 1; ++i)
        std::this_thread::sleep_for(50ms);
    if (rc == 1)
        thread.terminate(); // the second session hangs: end it so the test ends
    // The join comes after the possible terminate, without which a hanging session would block the
    // test here.
    second.join();
    EXPECT_EQ(rc.load(), 0);
    EXPECT_EQ(sim.countRequests.load(), cycles + 1) << "a new cycle served the second session";
    // Each caller closes its own session (a close waits for the cycle, which waits for both).
    std::thread first([&] { EXPECT_EQ(thread.EndHistory(), 0); });
    // The two closes run in parallel. Called one after the other on a single thread, the first
    // would wait for the second and never return.
    EXPECT_EQ(thread.EndHistory(), 0);
    first.join();
}

// The selected station's configuration folder is handed down: to the runtime of this process and,
// with each controller, to the GSM link (instead of the folder of the last station read).
TEST(Manager, StationFolderHandedDown) {
    ControllerSimulator sim(3, 4);
    testing_support::TempProject project;
    project.writeStations("QuanStations=1", "[Station_1]\r\nID=2\r\nName=Вторая\r\n");
    // Both stations have a controller 3, so the same slot is filled either way and its folder
    // tells which configuration was loaded.
    project.writeText("VrLogic/Cfg/cfg.xml", cfgXml(controllerXml(3, "Местный", sim.port())));
    project.writeText("VrLogic/Station_2/Cfg/cfg.xml", cfgXml(controllerXml(3, "Станция2", sim.port())));
    TEventsFunctions events{};
    std::string file = project.projectFile();
    TInitRecord rec{};
    rec.Size = sizeof rec;
    rec.ProjectFile = file.c_str();
    rec.Events = &events;
    rec.StationID = kNoStationChosen;
    // The functions are called directly, not through a loaded library, because the test looks at
    // the manager's own state in this process.
    ASSERT_EQ(jlogic::Initialize(&rec), 0);
    for (int station : {0, 2}) {
        // Station 0 gives "VrLogic" and station 2 "VrLogic/Station_2" under the project's folder.
        const std::string folder = project.folder() + (station ? "VrLogic/Station_2" : "VrLogic");
        ASSERT_EQ(jlogic::SetCurrentStation(station), 0);
        EXPECT_EQ(platform::stationFolder(), folder);
        EXPECT_EQ(jlogic::module().working[3]->Folder, folder);
    }
    jlogic::Deinitialize();
    // Shutting down clears the folder, so no station's path is left for whatever runs next in this
    // process.
    EXPECT_EQ(platform::stationFolder(), "");
}

// A cycle held open by a history session: STARTCONTROLLER gives up only after two and a half hours
// (its clock is moved on here).
TEST(StartController, KeepsWaitingTwoAndAHalfHours) {
    ControllerSimulator sim(5, 4);
    testing_support::TempProject project;
    project.writeText("VrLogic/Cfg/cfg.xml", cfgXml(controllerXml(5, "Котёл", sim.port())));
    TEventsFunctions events{};
    std::string file = project.projectFile();
    TInitRecord rec{};
    rec.Size = sizeof rec;
    rec.ProjectFile = file.c_str();
    rec.Events = &events;
    rec.StationID = kNoStationChosen;
    ASSERT_EQ(jlogic::Initialize(&rec), 0);
    ASSERT_EQ(jlogic::SetCurrentStation(0), 0);
    const jlogic::CfgPtr c = jlogic::module().working[5];
    // The open session keeps the cycle from ending, and the end of the cycle is what
    // StartController waits for.
    ASSERT_EQ(jlogic::CtrlHistorySession(c, true), 0);
    std::atomic<int> rc{1};
    std::thread start([&] { rc = jlogic::StartController(5); });
    // Lets the thread enter its wait first, so that the clock moves during the wait and not before
    // it.
    std::this_thread::sleep_for(500ms);
    // The limit is 2.5 h = 9000 s. 8900 s stays under it and the next step of 200 s makes 9100 s,
    // past it; the real time spent sleeping is too short to matter.
    jlogic::advanceStartControllerClock(int64_t(8900) * 1000); // 2 h 28 min
    std::this_thread::sleep_for(1000ms);
    EXPECT_EQ(rc.load(), 1) << "still waiting before the deadline";
    jlogic::advanceStartControllerClock(int64_t(200) * 1000);
    for (int i = 0; i < 40 && rc == 1; ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(rc.load(), -100);
    // Destroying a std::thread that is still joinable ends the whole program, so one that does not
    // return is detached before leaving.
    if (rc == 1) {
        start.detach(); // a STARTCONTROLLER that does not end: the test ends anyway
        return;
    }
    start.join();
    // The session opened above is closed before the shutdown, as it would otherwise still hold the
    // cycle.
    std::thread end([&] { jlogic::CtrlHistorySession(c, false); });
    end.join();
    jlogic::Deinitialize();
}

TEST(History, StreamAcrossTheOctoberChangeInPortions) {
    // The controller's clock runs on Central European time: 27 October 2024, 03:00 CEST -> 02:00 CET.
    const QByteArray oldTz = qgetenv("TZ");
    // The zone belongs to the whole process and takes effect with tzset. It is put back at the end
    // so that later tests keep their own.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    ControllerSimulator sim(5, 4), sim6(6, 4);
    const int64_t first = 1729980000; // 2024-10-26 22:00 UTC = 00:00 CEST
    const int64_t change = 1729990800; // 2024-10-27 01:00 UTC
    // Eleven records, half an hour apart, with the change at i = 6. Local time repeats: i = 4 is
    // 02:00 in summer time and i = 6 is 02:00 again in winter time, as 5 and 7 are both 02:30. The
    // flag, true from the change on, is what tells them apart.
    for (int i = 0; i <= 10; ++i) {
        const int64_t t = first + i * 1800;
        sim.addHistory(7, t, t >= change, float(i));
    }
    testing_support::TempProject project;
    const std::string hist =
        "<Param><PasspID>9</PasspID><Address>1</Address><HistoryGUID>{A1111111-2222-3333-4444-555555555555}"
        "</HistoryGUID><HistorySelector>7</HistorySelector><Scale>2</Scale><Offset>5</Offset></Param>";
    std::string x = controllerXml(5, "Котёл", sim.port()) + controllerXml(6, "Шестой", sim6.port());
    // find gives the first closing tag, so controller 5 alone gets the history item; controller 6
    // stays without one.
    x.insert(x.find("</Params>"), hist);
    project.writeText("VrLogic/Cfg/cfg.xml", cfgXml(x));

    platform::Module m;
    ASSERT_TRUE(m.load(testing_support::binDir() + "/VrLogicMngrD.so"));
    auto init = m.function<int32_t (*)(void *, TInitRecord *)>("INITIALIZE");
    auto deinit = m.function<int32_t (*)(void *)>("DEINITIALIZE");
    auto station = m.function<int32_t (*)(int32_t)>("SETCURRENTSTATION");
    using Free = void (*)(void *);
    auto readOne = m.function<int32_t (*)(TPasspState *, int64_t, int64_t, jlogic::THistSample **, Free *)>(
        "READHISTORYPASSPORT2");
    using Multi = int32_t (*)(int32_t, TPasspState **, int64_t, int64_t, jlogic::THistItem **, Free *, int32_t *);
    auto getHistory = m.function<Multi>("GETHISTORY");
    auto begin = m.function<int32_t (*)(int32_t)>("GETHISTORYBEGIN");
    auto end = m.function<int32_t (*)(int32_t)>("GETHISTORYEND");
    ASSERT_TRUE(init && readOne && getHistory && begin && end);
    TEventsFunctions events{};
    std::string file = project.projectFile();
    TInitRecord rec{};
    rec.Size = sizeof rec;
    rec.ProjectFile = file.c_str();
    rec.Events = &events;
    rec.StationID = kNoStationChosen;
    ASSERT_EQ(init(nullptr, &rec), 0);
    ASSERT_EQ(station(0), 0);

    // The end of the range, first + 18000 s, is exactly the time of the last record (10 * 1800),
    // so a result of 11 also shows that the end is included.
    const int64_t from = platform::fileTimeFromUnixMs(first * 1000), to = platform::fileTimeFromUnixMs((first + 18000) * 1000);
    TPasspState p = passport(222, 5, 9);
    jlogic::THistSample *samples = nullptr;
    Free release = nullptr;
    ASSERT_EQ(readOne(&p, from, to, &samples, &release), 11);
    ASSERT_NE(release, nullptr);
    // Samples have to come in order of time, without a gap or a repeat at the doubled hour. This
    // read applies the item's scale: record 10 is delivered as 10 * 2 + 5 = 25.
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(samples[i].Time, platform::fileTimeFromUnixMs((first + i * 1800) * 1000)) << i;
        float v;
        std::memcpy(&v, samples[i].Value, 4);
        EXPECT_FLOAT_EQ(v, float(i) * 2 + 5) << "scaled sample " << i;
        EXPECT_EQ(samples[i].State, 0);
    }
    // The memory is returned through the function handed out with it, so the caller need not know
    // how the library allocated it.
    release(samples);
    // Eleven records in portions of 4 need at least three requests: 4 + 4 + 3.
    EXPECT_GE(sim.historyRequests.load(), 3) << "portions of at most 4 records";
    // Item 1 has no history settings: the read gives -4, and the pointer is set to null instead of
    // keeping the address released above.
    p = passport(222, 5, 1);
    EXPECT_EQ(readOne(&p, from, to, &samples, &release), -4);
    EXPECT_EQ(samples, nullptr);
    EXPECT_EQ(readOne(&p, to, from, &samples, &release), -1);

    // The dispatcher's session: unscaled samples, one controller only.
    ASSERT_EQ(begin(5), 0);
    TPasspState a = passport(222, 5, 9);
    TPasspState *list[] = {&a};
    jlogic::THistItem *items = nullptr;
    int32_t n = -1;
    ASSERT_EQ(getHistory(1, list, from, to, &items, &release, &n), 11);
    EXPECT_EQ(n, 11);
    float last;
    std::memcpy(&last, items[10].Sample.Value, 4);
    EXPECT_FLOAT_EQ(last, 10.0f);
    // Index is the position in the list that was passed, not the passport's number.
    EXPECT_EQ(items[10].Index, 0);
    release(items);
    TPasspState b = passport(222, 6, 1);
    TPasspState *two[] = {&a, &b};
    // The open session belongs to controller 5, so a list that also names controller 6 is refused
    // as a whole.
    EXPECT_EQ(getHistory(2, two, from, to, &items, &release, &n), -8);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(end(5), 0);
    deinit(nullptr);
    // If TZ was not set, it is removed again: an empty TZ would mean UTC, not the system's zone.
    if (oldTz.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST(History, SeveralControllersEachReadInOneSession) {
    // The controllers' clocks run on Central European time.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    ControllerSimulator sim5(5, 4), sim6(6, 4);
    const int64_t first = 1718000000; // June: summer time throughout
    // The tens of a value tell its source: 0 to 2 and 10 to 12 are selectors 7 and 8 of controller
    // 5, 20 to 22 are controller 6. A mixed-up result is therefore visible in the values
    // themselves.
    for (int i = 0; i < 3; ++i) {
        sim5.addHistory(7, first + i * 1800, false, float(i));
        sim5.addHistory(8, first + i * 1800, false, float(10 + i));
        sim6.addHistory(7, first + i * 1800, false, float(20 + i));
    }
    const std::string hist =
        "<Param><PasspID>9</PasspID><Address>1</Address><HistoryGUID>{A1111111-2222-3333-4444-555555555555}"
        "</HistoryGUID><HistorySelector>7</HistorySelector></Param>"
        "<Param><PasspID>10</PasspID><Address>2</Address><HistoryGUID>{A1111111-2222-3333-4444-555555555556}"
        "</HistoryGUID><HistorySelector>8</HistorySelector></Param>";
    std::string c5 = controllerXml(5, "Котёл", sim5.port()), c6 = controllerXml(6, "Шестой", sim6.port());
    c5.insert(c5.find("</Params>"), hist);
    c6.insert(c6.find("</Params>"), hist);
    testing_support::TempProject project;
    project.writeText("VrLogic/Cfg/cfg.xml", cfgXml(c5 + c6));

    platform::Module m;
    ASSERT_TRUE(m.load(testing_support::binDir() + "/VrLogicMngrD.so"));
    auto init = m.function<int32_t (*)(void *, TInitRecord *)>("INITIALIZE");
    auto deinit = m.function<int32_t (*)(void *)>("DEINITIALIZE");
    auto station = m.function<int32_t (*)(int32_t)>("SETCURRENTSTATION");
    using Free = void (*)(void *);
    using Multi = int32_t (*)(int32_t, TPasspState **, int64_t, int64_t, jlogic::THistItem **, Free *, int32_t *);
    auto multi = m.function<Multi>("MULTIREADHISTORYPASSPORTS2");
    ASSERT_TRUE(init && deinit && station && multi);
    TEventsFunctions events{};
    std::string file = project.projectFile();
    TInitRecord rec{};
    rec.Size = sizeof rec;
    rec.ProjectFile = file.c_str();
    rec.Events = &events;
    rec.StationID = kNoStationChosen;
    ASSERT_EQ(init(nullptr, &rec), 0);
    ASSERT_EQ(station(0), 0);
    const int64_t from = platform::fileTimeFromUnixMs(first * 1000), to = platform::fileTimeFromUnixMs((first + 7200) * 1000);
    // The passports are taken by value and the list points into that copy, which must not grow
    // once the pointers are taken.
    auto read = [&](std::vector<TPasspState> ps) {
        std::vector<TPasspState *> list;
        for (TPasspState &p : ps)
            list.push_back(&p);
        jlogic::THistItem *items = nullptr;
        Free release = nullptr;
        // If the call leaves the count untouched, -1 makes the loop below run zero times.
        int32_t n = -1;
        const int32_t rc = multi(int32_t(list.size()), list.data(), from, to, &items, &release, &n);
        std::vector<std::pair<int, float>> got; // (passport index, value)
        for (int i = 0; i < n; ++i) {
            float v;
            std::memcpy(&v, items[i].Sample.Value, 4);
            got.emplace_back(items[i].Index, v);
        }
        // No release function means that no items were handed over.
        if (release)
            release(items);
        EXPECT_EQ(rc, n);
        return got;
    };
    using Items = std::vector<std::pair<int, float>>;
    // Controllers 5, 6, 5: controller 5's two passports in its one session, then controller 6.
    EXPECT_EQ(read({passport(222, 5, 9), passport(222, 6, 9), passport(222, 5, 10)}),
              (Items{{0, 0}, {0, 1}, {0, 2}, {2, 10}, {2, 11}, {2, 12}, {1, 20}, {1, 21}, {1, 22}}));
    // Checked before the next read, which opens a session of its own and would raise the count.
    EXPECT_EQ(sim5.countRequests.load(), 1) << "one session, one cycle of controller 5";
    EXPECT_EQ(sim6.countRequests.load(), 1);
    // A foreign passport ends the walk; the items gathered before it stay.
    TPasspState foreign = passport(222, 7, 9);
    foreign.Head.StationID = 2;
    EXPECT_EQ(read({passport(222, 5, 9), foreign, passport(222, 6, 9)}), (Items{{0, 0}, {0, 1}, {0, 2}}));
    deinit(nullptr);
    if (oldTz.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

} // namespace
