// The driver binding: loading and refusing libraries, the init record, the guard, process start
// and stop, error and value texts.
#include "DriverTestSupport.h"

#include "CommonUnits/EventsDll.h"

#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace cfgtest;

namespace {

// Gives an empty string if getcwd fails. The tests compare its value before and after a load.
std::string cwd() {
    char buf[4096];
    return getcwd(buf, sizeof(buf)) ? std::string(buf) : std::string();
}

// Each test gets its own project and program folder with three driver variants: a full one, one
// with only the required names, and one without ReadTag. A test first writes the library block for
// some id with writeLibraryBlock, then passes config() with the same id to InitializeConfig, which
// reads that file.
class Binding : public ::testing::Test {
  protected:
    void SetUp() override {
        program.addDriver("SimDriver", "Drivers/Sim/SimDriver.so");
        program.addDriver("SimDriverRequired", "Drivers/Required/SimDriverRequired.so");
        program.addDriver("SimDriverNoReadTag", "Drivers/Broken/SimDriverNoReadTag.so");
    }
    // The configuration id is appended to this prefix, so configuration 4 is the file DevLibCfg4
    // in the project's AcqServer folder.
    std::string prefix() const { return project.folder() + "AcqServer/DevLibCfg"; }
    ServerConfig config(int32_t id, const std::string &driver = "Drivers\\Sim\\SimDriver.so") const {
        return ServerConfig{true, id, "Конфигурация", driver, "Имитатор"};
    }

    testing_support::TempProject project;
    ProgramFolder program;
    CallLog calls;
    // Must stay the last member: its initialiser reads program and, through prefix(), project, and
    // members are constructed in the order of declaration.
    TestHost host{program.path(), prefix()};
};

TEST_F(Binding, LibrariesWithoutARequiredNameAreRefusedAndUnloaded) {
    const std::string before = cwd();
    struct Case {
        std::string file;
        bool loads;
    } cases[] = {
        {program.path() + "Drivers/Sim/SimDriver.so", true},
        {program.path() + "Drivers/Required/SimDriverRequired.so", true},
        {program.path() + "Drivers/Broken/SimDriverNoReadTag.so", false},
        {program.path() + "Drivers/Missing/None.so", false},
        // Only the program folder's own Drivers folder.
        {driverBuild("SimDriverRequired"), false},
        {program.path() + "Drivers/../Drivers/Sim/SimDriver.so", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // A new MODULE for each case, so that a library loaded by one case cannot hide the refusal
        // of the next.
        MODULE m(&host.host);
        EXPECT_EQ(m.Load(c.file), c.loads);
        EXPECT_EQ(m.IsLoaded(), c.loads);
        // A refused library must leave no function pointers behind, so INITIALIZE stands for the
        // whole table here.
        EXPECT_EQ(m.F.INITIALIZE != nullptr, c.loads);
        // Loading must not leave the process in another working directory, whether the library was
        // accepted or refused.
        EXPECT_EQ(cwd(), before);
        if (c.loads) {
            // LibraryFile holds the bare name: ".../Drivers/Sim/SimDriver.so" becomes
            // "SimDriver.so".
            EXPECT_EQ(m.LibraryFile, c.file.substr(c.file.find_last_of('/') + 1));
        }
    }
    // The optional names of a library that has only the required ones are null.
    MODULE m(&host.host);
    ASSERT_TRUE(m.Load(program.path() + "Drivers/Required/SimDriverRequired.so"));
    // Code that calls the table directly has to check the optional entries for null, because a
    // library without them still loads.
    EXPECT_EQ(m.F.ADDDEVICE, nullptr);
    EXPECT_EQ(m.F.GETSTRINGERROR, nullptr);
    EXPECT_NE(m.F.READTAG, nullptr);
    // A configuration whose driver name leaves Drivers/ is not loaded.
    EXPECT_FALSE(m.InitializeLibrary("..\\Drivers\\Sim\\SimDriver.so"));
    EXPECT_TRUE(m.InitializeLibrary("Drivers\\Sim\\SimDriver.dll")) << "a .dll name means the .so file";
}

TEST_F(Binding, TheInitRecordAsTheDriverSeesIt) {
    writeLibraryBlock(prefix() + "4", "callLog=" + calls.file());
    host.host.Station = 3;
    host.host.ProjectFile = project.projectFile();
    // It captures nothing, so it can convert to a plain function pointer.
    TMddAddToLog addToLog = [](const char *, int32_t) -> int32_t { return 0; };
    host.host.AddToLog = addToLog;
    {
        // The inner scope destroys the first module before the second one is made. Both append to
        // the same call log, which is not cleared in between, so it ends up with one RECORD line
        // for each.
        MODULE m(&host.host);
        ASSERT_TRUE(m.InitializeConfig(config(4)));
        EXPECT_TRUE(m.Initialised);
        EXPECT_EQ(m.Record.LibraryConfig, nullptr) << "the block is valid during INITIALIZE only";
    }
    // With an initialised events binding the table is handed on.
    TEvents events(project.projectFile());
    events.SetLibraryFolder(std::string(VERAN_BIN_DIR) + "/testmods/events_full/");
    events.MessageMode = mmSilent;
    ASSERT_TRUE(events.Connect());
    // The lambda refers to the local events object, so the modules that use this host must not
    // outlive the test body. It gives null as long as the binding is not initialised.
    host.host.Events = [&] {
        return events.Initialised ? reinterpret_cast<const TMddEventsTable *>(events.FunctionTable()) : nullptr;
    };
    {
        MODULE m(&host.host);
        ASSERT_TRUE(m.InitializeConfig(config(4)));
    }
    std::vector<std::string> records;
    for (const std::string &l : calls.lines())
        if (l.rfind("RECORD ", 0) == 0)
            records.push_back(l);
    // The two elements are indexed next, so a wrong count has to end the test here.
    ASSERT_EQ(records.size(), 2u);
    const std::string common = "size=168 version=1 host=0 station=3 window=0 ";
    EXPECT_EQ(records[0], "RECORD " + common + "events=0 reserved=zero callbacks=00010 project=" + project.projectFile() +
                              " library=" + program.path() + "Drivers/Sim/SimDriver.so");
    // The second record repeats the common part, and only the events flag goes from 0 to 1.
    EXPECT_NE(records[1].find(common + "events=1 reserved=zero"), std::string::npos) << records[1];
}

TEST_F(Binding, AnInitializeThatThrowsGivesOneBoxWithTheGuardText) {
    writeLibraryBlock(prefix() + "5", "throw=INITIALIZE");
    MODULE m(&host.host);
    EXPECT_FALSE(m.InitializeConfig(config(5)));
    EXPECT_FALSE(m.Initialised);
    // The text has two lines: the guard's, which names the function and the library, and the
    // message of the driver's own exception.
    EXPECT_EQ(host.textsOf(126), (std::vector<std::string>{
                                     "Исключение в функции \"INITIALIZE (модуль SimDriver.so)\":\n"
                                     "Имитатор: исключение в INITIALIZE"}));
    // Through the configurator's log writer: a box captioned "Сервер" whose text starts with a blank.
    LogLines log;
    CfgGlobals().ProgramFolder = program.path();
    CfgGlobals().ConfigFilePrefix = prefix();
    // Made without a host, so the program folder and the file prefix come from the CfgGlobals
    // values set just above.
    MODULE c;
    EXPECT_FALSE(c.InitializeConfig(config(5)));
    // Counts the boxes instead of looking for one, so a message reported twice fails as well.
    int boxes = 0;
    for (const std::string &l : log.lines())
        if (l.rfind("Сервер:  Исключение в функции \"INITIALIZE (модуль SimDriver.so)\":\n", 0) == 0)
            ++boxes;
    EXPECT_EQ(boxes, 1);
    // A negative result: false, no message.
    writeLibraryBlock(prefix() + "6", "failInit=1");
    // The exception above left its line in the same host, and the check below expects none at all.
    host.lines.clear();
    MODULE n(&host.host);
    EXPECT_FALSE(n.InitializeConfig(config(6)));
    EXPECT_TRUE(host.lines.empty());
}

TEST_F(Binding, StartAndStopCallOnlyWhatTheStateAsks) {
    writeLibraryBlock(prefix() + "1", "callLog=" + calls.file());
    {
    MODULE m(&host.host);
    ASSERT_TRUE(m.InitializeConfig(config(1)));
    EXPECT_FALSE(m.IsStarted());
    EXPECT_TRUE(m.StartStop(false, false)) << "stop on a stopped library";
    EXPECT_TRUE(m.StartStop(true, false));
    EXPECT_TRUE(m.StartStop(true, false)) << "start on a started library";
    EXPECT_TRUE(m.IsStarted());
    // The second start returned true without reaching the driver. The stop count below is still 0
    // although a stop was asked for first, because the library was not running then.
    EXPECT_EQ(calls.count("STARTPROCESS"), 1);
    EXPECT_EQ(calls.count("STOPPROCESS"), 0);
    EXPECT_TRUE(m.StartStop(false, true));
    EXPECT_EQ(calls.count("STOPPROCESS"), 1);
    }

    // Failures: a negative result logs code 18 (118 with a box); an exception gives false and the
    // state stays as it was.
    struct Case {
        std::string switches;
        bool box;
        int code;
        std::string text;
    } cases[] = {
        {"result=STARTPROCESS:-3", false, 18, "StartProcess (модуль SimDriver.so)"},
        {"result=STARTPROCESS:-3", true, 118, "StartProcess (модуль SimDriver.so)"},
        {"throw=STARTPROCESS", false, 26,
         "Исключение в функции \"StartProcess (модуль SimDriver.so)\":\nИмитатор: исключение в STARTPROCESS"},
    };
    // Each case writes its own block file, numbered from 10 and apart from configuration 1 above.
    // The id is used for the file first and incremented in the config() call, so both see the same
    // number.
    int id = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.switches);
        writeLibraryBlock(prefix() + std::to_string(id), c.switches);
        MODULE f(&host.host);
        ASSERT_TRUE(f.InitializeConfig(config(id++)));
        // Drops what the initialisation may have reported, so that only the lines of StartStop are
        // compared.
        host.lines.clear();
        EXPECT_FALSE(f.StartStop(true, c.box));
        EXPECT_FALSE(f.IsStarted());
        // Compares the whole list of texts with this code. The same result of -3 comes as 18
        // without a box and as 118 with one.
        EXPECT_EQ(host.textsOf(c.code), std::vector<std::string>{c.text});
    }
}

TEST_F(Binding, ErrorTexts) {
    MODULE m(&host.host);
    ASSERT_TRUE(m.InitializeLibrary("Drivers\\Sim\\SimDriver.so"));
    EXPECT_EQ(m.GetErrorText(0), "OK");
    EXPECT_EQ(m.GetErrorText(1), "Нет связи с устройством (имитация) (МДД \"SimDriver.so\")");
    // 0x10007 without its upper 16 bits is 7, the number shown in the text.
    EXPECT_EQ(m.GetErrorText(0x10007), "Ошибка имитатора №7 (МДД \"SimDriver.so\")") << "16 bits of the code";
    MODULE r(&host.host);
    ASSERT_TRUE(r.InitializeLibrary("Drivers\\Required\\SimDriverRequired.so"));
    EXPECT_EQ(r.GetErrorText(0), "OK");
    // This library has no GETSTRINGERROR, so a fixed text takes the place of the driver's. Code 0
    // gives "OK" without needing that function.
    EXPECT_EQ(r.GetErrorText(1), "Отсутствует функция расшифровки ошибки (МДД \"SimDriverRequired.so\")");
}

TEST(ValueTexts, TagValueTextAndHResultText) {
    struct Case {
        int32_t result;
        int32_t type;
        float analog;
        uint8_t discrete;
        std::string text;
    } cases[] = {
        {0, MDD_TAG_DISCRETE, 0, 1, "Вкл [01]"},
        {0, MDD_TAG_DISCRETE, 0, 0, "Откл [00]"},
        {0, MDD_TAG_DISCRETE, 0, 0xAB, "Вкл [AB]"},
        {0, MDD_TAG_ANALOG, 12.5f, 0, "12.5000"},
        {0, MDD_TAG_ANALOG, -0.25f, 0, "-0.2500"},
        {7, MDD_TAG_ANALOG, 1, 0, "Ошибка 7"},
        {-1, MDD_TAG_DISCRETE, 0, 1, "Ошибка -1"},
    };
    for (const Case &c : cases) {
        TTagValue v{};
        v.Type = c.type;
        // A value other than 0 beforehand, so that both outcomes show: cleared after a good read,
        // left alone after a failed one.
        v.Status2 = 0x55;
        // The type decides which member of the value is read. For a discrete tag any byte other
        // than 0 counts as on, so 0xAB gives "Вкл [AB]".
        if (c.type == MDD_TAG_DISCRETE)
            v.Value.AsByte = c.discrete;
        else
            v.Value.AsFloat = c.analog;
        // A result other than 0 wins over the value: result 7 with an analog value of 1 gives
        // "Ошибка 7".
        EXPECT_EQ(TagValueText(c.result, &v), c.text);
        EXPECT_EQ(v.Status2, c.result == 0 ? 0 : 0x55) << "the second status byte is cleared for a good read";
    }
    // The last three codes are not in the table of texts and give an empty string, not a general
    // message.
    struct H {
        uint32_t code;
        const char *text;
    } codes[] = {{0, "Успешно"},
                 {1, "Успешно не для всех параметров"},
                 {0x80004005, "Провал"},
                 {0x8007000E, "Нехватка памяти"},
                 {0x80070057, "Неправильный аргумент"},
                 {0xC0040006, "Ошибка вида доступа"},
                 {0xC0040001, "Неверный указатель (хэндл)"},
                 {0xC0040007, "Неизвестный идентификатор"},
                 {0xC0040036, ""},
                 {2, ""},
                 {0xC0040008, ""}};
    for (const H &h : codes)
        EXPECT_EQ(HResultText(h.code), h.text) << std::hex << h.code;
}

TEST_F(Binding, ReadTagValueTextThroughTheGuard) {
    // The simulator throws at the second READTAG call only, so the first and the third reads below
    // reach it normally.
    writeLibraryBlock(prefix() + "2", "throw=READTAG@2");
    MODULE m(&host.host);
    ASSERT_TRUE(m.InitializeConfig(config(2)));
    const size_t d = addSimDevice(m, 0, "Котёл", {{"Уставка", analog(simdriver::SetPoint, 0, 100, 42.5f)}}, 1, 0);
    const int32_t dev = m.Devices[d].handle, tag = m.Tags[0].handle;
    TTagValue v{};
    v.Type = MDD_TAG_ANALOG;
    // Neither 0 nor -1, so the checks below prove that the function wrote the result itself.
    int32_t result = 99;
    EXPECT_EQ(ReadTagValueText(m, dev, tag, &v, &result), "42.5000");
    EXPECT_EQ(result, 0);
    // The guard turns the exception into the result -1, which is shown like any other error
    // number. The exception's own text goes to the host with code 26.
    EXPECT_EQ(ReadTagValueText(m, dev, tag, &v, &result), "Ошибка -1");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(host.textsOf(26), std::vector<std::string>{"Исключение в функции \"ReadTag\":\nИмитатор: исключение в READTAG"});
    EXPECT_EQ(ReadTagValueText(m, dev, 9999, &v, &result), "Ошибка 2") << "an unknown tag";
}

TEST(Guard, TextsOfTheCaughtExceptions) {
    // Runs the callable under the guard and returns the text of the EDriverError that comes out,
    // or "nothing" if none does. The lambdas state their int result because a body that only
    // throws would be deduced as void.
    auto text = [](auto &&f) {
        try {
            GuardedCall("Label", f);
        } catch (const EDriverError &e) {
            return std::string(e.what());
        }
        return std::string("nothing");
    };
    // An error raised as a driver error passes the guard unchanged: the text has no "Label". The
    // other exceptions below are wrapped with it.
    EXPECT_EQ(text([]() -> int { RaiseDriverError(18, "GetConfigLib"); }), "Ошибка при вызове функции  GetConfigLib");
    EXPECT_EQ(text([]() -> int { RaiseMessage("своя"); }), "Исключение в функции \"Label\":\nсвоя");
    EXPECT_EQ(text([]() -> int {
                  std::vector<int> v(3);
                  return checkedAt(v, 5);
              }),
              "Исключение в функции \"Label\":\nОбращение к несуществующему элементу (#5) динамического массива "
              "(размер = 3).");
    EXPECT_EQ(text([]() -> int { throw std::runtime_error("сбой"); }), "Исключение в функции \"Label\":\nсбой");
    // An int carries no message, so the text ends after the guard's own line.
    EXPECT_EQ(text([]() -> int { throw 42; }), "Неизвестное исключение в функции \"Label\":");
}

// Pushes and pops must be balanced. The null window is popped like the others, so three pushes are
// followed by three pops and nothing is left for later tests.
TEST(OwnerWindows, TheStackGivesTheTopToDrivers) {
    QWidget a, b;
    EXPECT_EQ(TopOwnerWindow(), nullptr);
    PushOwnerWindow(nullptr);
    PushOwnerWindow(&a);
    EXPECT_EQ(TopOwnerWindow(), &a);
    PushOwnerWindow(&b);
    EXPECT_EQ(WindowHandle(TopOwnerWindow()), reinterpret_cast<TMddWindow>(&b));
    // The configurator's host looks at the stack when it is asked, so a driver gets the window
    // that is on top at that moment.
    EXPECT_EQ(ConfiguratorHost().OwnerWindow(), reinterpret_cast<TMddWindow>(&b));
    PopOwnerWindow();
    EXPECT_EQ(TopOwnerWindow(), &a);
    PopOwnerWindow();
    PopOwnerWindow();
    EXPECT_EQ(TopOwnerWindow(), nullptr);
}

} // namespace
