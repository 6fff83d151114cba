// The GSM thread: the controller's image run in the GSM runtime stand-in over a dialled modem.
#include "ImageBuilder.h"

#include "CommonUnits/ProcessingModule.h"
#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"
#include "TempProject.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Guards gsmLog, which the module's log callback fills while the test body waits and reads.
std::mutex gsmLogLock;
std::vector<std::string> gsmLog;
void gsmLogWriter(const char *text, const void *) {
    std::lock_guard l(gsmLogLock);
    gsmLog.push_back(platform::fromCp1251(text));
}
// Matches a part of a line after its conversion to UTF-8, so Cyrillic literals of this source can
// be passed as they are. It takes gsmLogLock itself; std::mutex is not recursive, so a caller must
// not hold the lock.
bool gsmLogged(const std::string &part) {
    std::lock_guard l(gsmLogLock);
    for (const std::string &s : gsmLog)
        if (s.find(part) != std::string::npos)
            return true;
    return false;
}

// Ties the configuration to the image: the same text, braces included, is the StaticGUID and the
// name of the .bin file beside cfg.xml.
const char *kGuid = "{31111111-2222-3333-4444-555555555504}";

// Builds a one-controller configuration for the serial link with a modem. The phone number is
// written with a space, brackets and a hyphen on purpose: "8 (912) 345-67" has to be dialled as
// 891234567, which the test looks for in the modem's output.
std::string gsmCfg(const std::string &group) {
    return std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Config><Controller><Settings>"
                       "<KntrlrNumber>4</KntrlrNumber><Name>Скважина</Name><Groupname>") +
           group + "</Groupname><StaticGUID>" + kGuid +
           "</StaticGUID><ParamQuan>4</ParamQuan>"
           "<PCPort><LinkRS232>True</LinkRS232><LinkUDP>False</LinkUDP><Speed>9600</Speed><UseModem>True</UseModem>"
           "<PhoneString>8 (912) 345-67</PhoneString><HangUpSec>3</HangUpSec><RedialCnt>1</RedialCnt>"
           "<IPPortNumber>0</IPPortNumber></PCPort></Settings><Params>"
           "<Param><PasspID>1</PasspID><Address>0</Address></Param></Params></Controller></Config>\n";
}

TEST(GsmThread, SessionThroughTheModemRunsTheImage) {
    testing_support::TempFolder dir;
    QProcess socat;
    const std::string a = dir.path() + "a", b = dir.path() + "b";
    // Two linked pseudo-terminals stand for the cable: what is written to a comes out of b and
    // back. Raw mode without echo keeps the terminal layer from altering binary bytes or returning
    // them to their sender.
    socat.start("socat", {QString::fromStdString("pty,raw,echo=0,link=" + a),
                          QString::fromStdString("pty,raw,echo=0,link=" + b)});
    // The links appear some time after socat starts, so wait for both, at most 100 * 20 ms = 2 s.
    for (int i = 0; i < 100 && !(QFile::exists(QString::fromStdString(a)) && QFile::exists(QString::fromStdString(b)));
         ++i)
        QThread::msleep(20);
    QProcess modem;
    modem.start("/usr/bin/python3", {QString::fromStdString(testing_support::sourceDir() +
                                                            "/Controllers/JLogicMngrD/tests/serial_controller.py"),
                                     QString::fromStdString(b), "4", "--modem", "CONNECT"});
    ASSERT_TRUE(modem.waitForStarted(3000));
    // waitForStarted tells that the interpreter runs, not that the script has reached its port;
    // the pause gives it time to do so.
    QThread::msleep(300);
    // Directs COM port 3 to the test's end of the line. The number has to agree with the
    // SETCOMPORTD call below.
    qputenv("VERAN_COM3", QByteArray::fromStdString(a));

    testing_support::TempProject project;
    jltest::ImageBuilder image(4);
    // The element takes raw 32-bit contents, so the float's bits are copied, not converted: 3.25f
    // becomes 0x40500000, whereas a cast would give 3.
    float v = 3.25f;
    uint32_t raw;
    std::memcpy(&raw, &v, 4);
    image.glob[0] = jltest::element(rt::FLOAT, raw, 192);
    image.tasks.push_back(jltest::taskRecord(1, 3, {{1, 0}}, {})); // a user task, no serial line
    const std::vector<uint8_t> bytes = image.build();
    // Lower-case "gsm": the thread kind and the image are chosen alike.
    project.writeText("VrLogic/Cfg/cfg.xml", gsmCfg("gsm"));
    // The length is passed explicitly because the image is binary: a string made from the pointer
    // alone would end at the first zero byte.
    project.writeBytes(std::string("VrLogic/Cfg/") + kGuid + ".bin",
                       std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()));

    platform::Module m;
    ASSERT_TRUE(m.load(testing_support::binDir() + "/VrLogicMngrD.so"));
    auto init = m.function<int32_t (*)(void *, TInitRecord *)>("INITIALIZE");
    auto deinit = m.function<int32_t (*)(void *)>("DEINITIALIZE");
    auto station = m.function<int32_t (*)(int32_t)>("SETCURRENTSTATION");
    auto start = m.function<int32_t (*)(int32_t)>("STARTCONTROLLER");
    auto comPort = m.function<int32_t (*)(int32_t)>("SETCOMPORTD");
    auto read = m.function<int32_t (*)(TPasspState *)>("READPASSPORT");
    auto write = m.function<int32_t (*)(TPasspState *)>("WRITEPASSPORT");
    // The init record carries plain pointers to this table and to the file name, so both are
    // locals that outlive the DEINITIALIZE call.
    TEventsFunctions events{};
    std::string file = project.projectFile();
    TInitRecord rec{};
    rec.Size = sizeof rec;
    rec.ProjectFile = file.c_str();
    rec.Events = &events;
    rec.SrvAddToLog = &gsmLogWriter;
    rec.StationID = kNoStationChosen;
    comPort(3);
    ASSERT_EQ(init(nullptr, &rec), 0);
    ASSERT_EQ(station(0), 0);

    // The head holds station, kind, controller and number. Kind 222 addresses a parameter of the
    // controller, 223 a service parameter of its polling thread.
    TPasspState p{};
    p.Head = {0, 222, 4, 1};
    setAnalogValue(p, 7.5f);
    ASSERT_EQ(write(&p), 0); // marks the element changed and asks for a session
    (void)start;
    // The session ends when the poll request (service parameter 2) reads 0 again.
    bool done = false;
    // Waits at most 300 * 100 ms = 30 s. State is checked beside the value, since a failed read
    // with a zero in the record would otherwise pass for the end of the session.
    for (int i = 0; i < 300 && !done; ++i) {
        QThread::msleep(100);
        TPasspState s2{};
        s2.Head = {0, 223, 4, 2};
        read(&s2);
        done = s2.State == 0 && s2.Value.Bytes[0] == 0;
    }
    std::string all;
    {
        // The block ends the lock before gsmLogged takes the same mutex below; holding it longer
        // would deadlock.
        std::lock_guard l(gsmLogLock);
        for (const std::string &line : gsmLog)
            all += line + "\n";
    }
    ASSERT_TRUE(done) << all;
    EXPECT_TRUE(gsmLogged("Соединение установлено, начинаем опрос"));
    EXPECT_TRUE(gsmLogged("Опрос завершён, разрываем соединение"));
    EXPECT_TRUE(gsmLogged("Инициализация модема: AT&D2"));
    // The result is not checked: the dial command may already be buffered, and then the wait
    // simply times out. What counts is the text that readAll returns.
    modem.waitForReadyRead(1000);
    EXPECT_TRUE(modem.readAll().contains("ATD891234567"));
    TPasspState r{};
    r.Head = {0, 222, 4, 1};
    read(&r);
    EXPECT_EQ(r.State, 0);
    // The image starts this element at 3.25, so 7.5 can come only from the value written above.
    EXPECT_FLOAT_EQ(r.Value.AsFloat, 7.5f);
    // Service parameters other than 2, 6, 8 and 9 are not supported by the GSM thread.
    TPasspState s{};
    s.Head = {0, 223, 4, 7};
    read(&s);
    EXPECT_EQ(s.Quality, 62);
    // The manager is shut down first, while the other end of its serial line still exists.
    deinit(nullptr);
    modem.kill();
    modem.waitForFinished(3000);
    socat.terminate();
    socat.waitForFinished(3000);
    qunsetenv("VERAN_COM3");
}

// The GSM link runs a runtime of its own: the host's configuration stays while a GSM session runs.
TEST(GsmLink, HasARuntimeOfItsOwnBesideTheHosts) {
    // Count and first value vary per image, so that a reading shows which runtime it came from.
    auto image = [](uint16_t count, float first) {
        jltest::ImageBuilder b(count);
        uint32_t raw;
        std::memcpy(&raw, &first, 4);
        b.glob[0] = jltest::element(rt::FLOAT, raw, 192);
        b.tasks.push_back(jltest::taskRecord(1, 3, {{1, 0}}, {}));
        return b.build();
    };
    const std::vector<uint8_t> hostImage = image(4, 1.5f), gsmImage = image(6, 7.25f);
    platform::Module host, link;
    ASSERT_TRUE(host.load("VrLogicLibD.so")) << host.error();
    ASSERT_TRUE(link.load("VrLogicGsmLink.so")) << link.error();
    auto hostInit =
        host.function<bool (*)(const uint8_t *, int32_t, uint32_t, uint8_t, void (*)(uint32_t, const char *), uint32_t,
                               const uint8_t *, uint16_t)>("InitController");
    // The third parameter is a string here and a number in the host's InitController. The two
    // exports share a name but not a type, so their pointers must not be interchanged.
    auto linkInit =
        link.function<bool (*)(const uint8_t *, int32_t, const char *, uint8_t, void (*)(uint32_t, const char *),
                               uint32_t, const uint8_t *, uint16_t)>("InitController");
    using GetArray = bool (*)(uint16_t, ::TCtrlValue *);
    using Stop = void (*)(uint8_t);
    auto hostGet = host.function<GetArray>("GetGlobArray");
    auto linkGet = link.function<GetArray>("GetGlobArray");
    auto hostStop = host.function<Stop>("StopController");
    auto linkStop = link.function<Stop>("StopController");
    ASSERT_TRUE(hostInit && linkInit && hostGet && linkGet && hostStop && linkStop);
    ASSERT_TRUE(hostInit(hostImage.data(), int32_t(hostImage.size()), 0, 1, nullptr, 0, nullptr, 0));
    ASSERT_TRUE(linkInit(gsmImage.data(), int32_t(gsmImage.size()), "", 1, nullptr, 0, nullptr, 0));
    // Returns -1 when the array is refused, a value neither image holds, so a failed call cannot
    // look like a match.
    auto first = [](GetArray get, uint16_t count) {
        std::vector<::TCtrlValue> a(count);
        float v = -1;
        if (get(count, a.data()))
            std::memcpy(&v, a[0].value, 4);
        return v;
    };
    EXPECT_FLOAT_EQ(first(hostGet, 4), 1.5f) << "the host's configuration is still loaded";
    EXPECT_FLOAT_EQ(first(linkGet, 6), 7.25f);
    // The link is stopped first and the host read again afterwards; in the reverse order the check
    // would say nothing about the host surviving.
    linkStop(1);
    EXPECT_FLOAT_EQ(first(hostGet, 4), 1.5f) << "the GSM session's end leaves the host's runtime alone";
    hostStop(1);
}

} // namespace
