// The configuration list and the device configuration files as they are read: binary fixtures
// made from the record layouts by make_fixtures.py, XML files written by hand.
#include "DriverTestSupport.h"

#include "CommonUnits/XmlText.h"

#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>
#include <gtest/gtest.h>

using namespace cfgtest;

namespace {

// The fixtures of make_fixtures.py in a folder of their own.
class Fixtures {
  public:
    // Runs the generator script with the temporary folder as its argument, so the fixture files
    // lie in dir_ before a test asks for them. Nothing throws or asserts here, because a
    // constructor has no way to end a test; the outcome is kept in ok_, which callers assert on
    // before they use bytes().
    Fixtures() {
        QProcess p;
        p.start("python3", {QString::fromStdString(testing_support::sourceDir() +
                                                   "/AcqServerCfg/Globalvars_new/tests/make_fixtures.py"),
                            QString::fromStdString(dir_.path())});
        // The call blocks for up to 30000 ms, that is 30 seconds. The exit status and code below
        // belong to the script's run, so they are read after the wait.
        p.waitForFinished(30000);
        ok_ = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    bool ok() const { return ok_; }
    // A file that cannot be read comes back as an empty string, not as an error. A misspelt
    // fixture name therefore shows up as an empty configuration file in the test that writes it.
    std::string bytes(const std::string &name) const { return platform::readFile(dir_.file(name)).value_or(""); }

  private:
    // Declared before ok_ and built before the constructor body runs, which passes its path to the
    // script. Each Fixtures object has its own folder and runs the script once.
    testing_support::TempFolder dir_;
    bool ok_ = false;
};

// Loads the list three times from one project folder: a list in the legacy layout, a 551-byte file
// that is rejected in favour of a folder scan, and that same folder again through the
// configurator's global functions.
TEST(ConfigList, LegacyListAndFileScanFromFixtures) {
    Fixtures fx;
    ASSERT_TRUE(fx.ok());
    testing_support::TempProject project;
    std::vector<std::pair<int, std::string>> log;
    TStationServerFiles files(project.projectFile(), 0);
    // The callback holds log by reference, so log has to outlive files; it is declared first and
    // thus destroyed last.
    files.setLog([&](int code, const std::string &text) { log.emplace_back(code, text); });

    project.writeBytes("AcqServer/AcqServer.cfg", fx.bytes("AcqServer550.cfg"));
    EXPECT_TRUE(files.loadConfigList()) << "a legacy list counts as changed";
    ASSERT_EQ(files.configList.size(), 2u);
    // The path is expected with its backslashes as stored, not turned into the platform's
    // separators. The last field is a driver title and that path joined by " - ".
    EXPECT_EQ(files.configList[0], (ServerConfig{true, 3, "Котельная", "Drivers\\Sim\\SimDriver.so",
                                                 "Имитатор устройств - Drivers\\Sim\\SimDriver.so"}));
    // The limit counts characters, not bytes: 46 Cyrillic letters take 92 bytes in UTF-8, so a cut
    // made on the converted text at byte 46 would leave 23 letters and fail here.
    std::string cut;
    for (int i = 0; i < 46; ++i)
        cut += "Н";
    EXPECT_EQ(files.configList[1].name, cut) << "a name of 50 characters is cut to 46";
    // The log is not cleared between the two loads, so it has to be empty here for log[0] below to
    // belong to the second one.
    EXPECT_TRUE(log.empty());

    // 551 bytes: none, the code 1 line; then the scan finds DevLibCfg7 and DevLibCfg12 only.
    project.writeBytes("AcqServer/AcqServer.cfg", fx.bytes("AcqServer551.cfg"));
    // The expected ids 7 and 12 are the numbers that end the file names. DevLibCfgX has no number
    // there and must not turn into an entry.
    for (const char *name : {"DevLibCfg7", "DevLibCfg12", "DevLibCfgX"})
        project.writeBytes(std::string("AcqServer/") + name, fx.bytes(name));
    EXPECT_TRUE(files.loadConfigList());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, 1);
    std::vector<std::pair<int, std::string>> found;
    for (const ServerConfig &c : files.configList)
        found.emplace_back(c.id, c.name);
    // The order in which a folder scan meets the files is not part of the contract, so the pairs
    // are sorted before the comparison. The ids compare as numbers, which puts 7 ahead of 12.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::pair<int, std::string>>{{7, "Седьмая"}, {12, "Двенадцатая"}}));

    // Through the configurator's globals and AddLogLine: the code 1 line in the log list.
    CreateLogList();
    // The result is dropped on purpose: lines logged earlier must not count towards the single
    // line asserted after the load.
    TakeLogList();
    // LoadConfigListCfg takes no arguments. The project file, the chosen station and the list
    // itself are program-wide state, so all three are set before the call.
    CfgGlobals().ProjectFile = project.projectFile();
    SetChosenStation(0);
    ConfigList().clear();
    // The result is false here, although loadConfigList returned true for the same folder above.
    // The two return values cannot stand in for each other.
    EXPECT_FALSE(LoadConfigListCfg());
    const std::vector<std::string> lines = TakeLogList();
    ASSERT_EQ(lines.size(), 1u);
    // The text is searched for inside the line, which leaves room for whatever AddLogLine puts
    // around it. The path shows that project.folder() already ends with a separator.
    EXPECT_NE(lines[0].find("Файл конфигурации имеет неверный формат.  " + project.folder() + "AcqServer/AcqServer.cfg"),
              std::string::npos)
        << lines[0];
    DestroyLogList();
}

// Shared setting for the module tests. GoogleTest builds a new object for every test, so each
// starts with its own fixture files, project, program folder, call log and host, and nothing a
// test writes to DevLibCfg1 reaches the next one.
class Loading : public ::testing::Test {
  protected:
    // A failed assertion in SetUp keeps the test body from running, so the tests need not check
    // the fixtures again. The driver is registered under the path that open() puts in its
    // ServerConfig, there with backslashes.
    void SetUp() override {
        ASSERT_TRUE(fx.ok());
        program.addDriver("SimDriver", "Drivers/Sim/SimDriver.so");
    }
    // The configuration number is appended to this: "1" gives the binary file and "1.xml" the XML
    // file. The tests write the same files through the relative name "AcqServer/DevLibCfg1".
    std::string prefix() const { return project.folder() + "AcqServer/DevLibCfg"; }
    // A module initialised for configuration 1 whose binary file is the fixture (or whose library
    // block has the switches).
    void open(MODULE &m, const std::string &switches = {}) {
        // Without switches the binary file is left alone, so a fixture written before the call
        // survives. With switches the file is written here, and the callLog line makes the driver
        // record its calls. Tests that need the log but no special behaviour therefore pass a
        // dummy such as "x=1".
        if (!switches.empty())
            writeLibraryBlock(prefix() + "1", switches + "\ncallLog=" + calls.file());
        ASSERT_TRUE(m.InitializeConfig(ServerConfig{true, 1, "Имитатор", "Drivers\\Sim\\SimDriver.so", ""}));
    }
    // A tag counts as live when it has both an id and a driver handle. Deactivated tags stay in
    // Tags with id -1, so Tags.size() alone does not tell how many work.
    int liveTags(const MODULE &m) {
        return static_cast<int>(std::count_if(m.Tags.begin(), m.Tags.end(),
                                              [](const TagTree &t) { return t.id >= 0 && t.handle >= 0; }));
    }

    Fixtures fx;
    testing_support::TempProject project;
    ProgramFolder program;
    CallLog calls;
    // The initialiser calls program.path() and prefix(), and prefix() reads project. Members are
    // built in the order of declaration, so host has to stay below both.
    TestHost host{program.path(), prefix()};
};

// The driver hands out handles 1 to 6 for six blocks, but there are records for four tags. The
// load still succeeds: the first four pairs are kept and the two surplus blocks are reported under
// code 109 (6 - 4 = 2).
TEST_F(Loading, BinaryFileWithMoreTagBlocksThanRecords) {
    project.writeBytes("AcqServer/DevLibCfg1", fx.bytes("six_blocks_four_records"));
    MODULE m(&host.host);
    open(m);
    EXPECT_EQ(m.LoadLegacyConfig(), 0);
    ASSERT_EQ(m.Tags.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(m.Tags[i].handle, int32_t(i + 1));
    EXPECT_EQ(host.textsOf(10), (std::vector<std::string>{"устройство \"Устройство\"", "4 тегов"}));
    EXPECT_EQ(host.textsOf(109), std::vector<std::string>{"Некорректная конфигурация устройства \"Устройство\".\n"
                                                          "2 тегов деактивировано.^clr_255|"});
    // Handles 5 and 6 went from the driver again: its configuration of tag 5 is gone.
    TMddBlob b{};
    // A driver call returns 0 on success. Tag 5 must fail and tag 4 must still answer, which shows
    // that the removal took the surplus tags and not one too many.
    EXPECT_NE(m.F.GETCONFIGTAG(0, m.Devices[0].handle, 5, &b), 0);
    EXPECT_EQ(m.F.GETCONFIGTAG(0, m.Devices[0].handle, 4, &b), 0);
}

// The opposite mismatch: records 5 and 6 find no block. They stay in Tags with id -1, so the size
// is 6 while 4 are live, and the positions of the others do not shift.
TEST_F(Loading, BinaryFileWithFewerTagBlocksThanRecords) {
    project.writeBytes("AcqServer/DevLibCfg1", fx.bytes("four_blocks_six_records"));
    MODULE m(&host.host);
    open(m);
    EXPECT_EQ(m.LoadLegacyConfig(), 0);
    ASSERT_EQ(m.Tags.size(), 6u);
    EXPECT_EQ(liveTags(m), 4);
    EXPECT_EQ(m.Tags[4].id, -1);
    EXPECT_EQ(m.Tags[5].id, -1);
    EXPECT_EQ(host.textsOf(9), (std::vector<std::string>{"Тег \"Тег 5\" деактивирован.^clr_255|",
                                                        "Тег \"Тег 6\" деактивирован.^clr_255|"}));
    // The count is of the tags that got handles.
    EXPECT_EQ(host.textsOf(10), (std::vector<std::string>{"устройство \"Устройство\"", "4 тегов"}));
    // Code 109 belongs to surplus blocks. Missing blocks are reported tag by tag under code 9
    // instead.
    EXPECT_TRUE(host.textsOf(109).empty());
}

TEST_F(Loading, ShortFilesKeepWhatWasRead) {
    // Each case lists what must remain after the load. liveTags is 0 throughout, because the
    // device is deactivated in all three files and its tags go with it, however many records were
    // read.
    struct Case {
        const char *fixture;
        size_t devices, tags;
        int liveTags;
    } cases[] = {
        {"ends_in_tags", 1, 2, 0},  // the tag records read so far; the device has no blocks: deactivated
        {"huge_length", 1, 4, 0},   // a length beyond the file is a short read
        {"huge_count", 1, 0, 0},    // a count beyond the file: the records it holds
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        project.writeBytes("AcqServer/DevLibCfg1", fx.bytes(c.fixture));
        // The host is shared by the cases of this loop. Without the clearing, a code 6 line from
        // an earlier case would satisfy the last check of a later one.
        host.lines.clear();
        MODULE m(&host.host);
        open(m);
        // A truncated file still counts as loaded and gives 0; -1 is kept for a file that is not
        // there, as the end of this test shows.
        EXPECT_EQ(m.LoadLegacyConfig(), 0);
        EXPECT_EQ(m.Devices.size(), c.devices);
        EXPECT_EQ(m.Tags.size(), c.tags);
        EXPECT_EQ(liveTags(m), c.liveTags);
        // Deactivation marks the device with id -1 but leaves its element in Devices, which is why
        // the size above is 1 and index 0 is valid.
        EXPECT_EQ(m.Devices[0].id, -1);
        EXPECT_FALSE(host.textsOf(6).empty()) << "the device is deactivated";
    }
    MODULE none(&host.host);
    open(none);
    // The file is removed after open(), so the initialisation still finds it and the load alone
    // meets the missing file.
    QFile::remove(QString::fromStdString(prefix() + "1"));
    EXPECT_EQ(none.LoadLegacyConfig(), -1);
}

// Template with %...% marks where the driver's blocks go; fill() puts them in. Tag ids run from 1
// to 7 in file order, so the tag with id n is expected at Tags[n - 1]. The first device spreads
// six tags over two groups, and the second has no group named RootGroup; the tests rely on both.
const char *kTwoDevices = R"(<?xml version="1.0" encoding="UTF-8"?>
<SDD_cnfg>
  <module cfg=""/>
  <dev id="0" name="Первый" descr="первое" cfg="%DEV1%">
    <grp id="0" name="RootGroup" descr="">
      <tag id="1" src="s1" name="Пила" type="1" descr="д1" cfg="%RAMP%"/>
      <tag id="2" src="s2" name="Ключ" type="2" descr="д2" cfg="%KEY%"/>
      <tag id="3" src="s3" name="Уставка" type="1" descr="д3" cfg="%SET%"/>
    </grp>
    <grp id="1" name="Вторая" descr="">
      <tag id="4" src="s4" name="A" type="1" descr="" cfg="%RAMP%"/>
      <tag id="5" src="s5" name="B" type="1" descr="" cfg="%RAMP%"/>
      <tag id="6" src="s6" name="C" type="2" descr="" cfg="%KEY%"/>
    </grp>
  </dev>
  <dev id="1" name="Второй" descr="" cfg="%DEV2%">
    <grp id="2" name="Группа" descr=""><tag id="7" src="s7" name="D" type="1" descr="" cfg="%SET%"/></grp>
  </dev>
</SDD_cnfg>
)";

// Replaces the marks in a copy of the template with hexadecimal driver blocks, and can drop the
// module element to give a file without it.
std::string fill(std::string text, bool withModule = true) {
    auto put = [&](const std::string &key, const std::string &bytes) {
        // The search restarts from the beginning until the mark is gone, so repeated marks are all
        // replaced: %RAMP% stands in three tags. It ends because hexadecimal text contains no '%'
        // and cannot bring a mark back.
        for (size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), BytesToHex(bytes));
    };
    // The driver's device block holds the name in windows-1251, while the literals here and the
    // name attributes are UTF-8.
    put("%DEV1%", simdriver::encodeDevice(platform::toCp1251("Первый")));
    put("%DEV2%", simdriver::encodeDevice(platform::toCp1251("Второй")));
    put("%RAMP%", simdriver::encodeTag(analog(simdriver::Ramp)));
    // The value 7 is what READTAG returns later for the tag that carries this block, which makes
    // it recognisable among the ramp tags.
    put("%SET%", simdriver::encodeTag(analog(simdriver::SetPoint, 0, 100, 7)));
    put("%KEY%", simdriver::encodeTag(discrete(simdriver::SetPoint, 1)));
    // 19 is the length of the searched line: 2 blanks, 16 characters of the element and the line
    // end. If the template's line is reworded, find() gives npos and replace() throws, so both
    // must change together.
    if (!withModule)
        text.replace(text.find("  <module cfg=\"\"/>\n"), 19, "");
    return text;
}

TEST_F(Loading, XmlFileOneAddTagsPerDeviceAndTheRootGroup) {
    // windows-1251 bytes with their declaration, UTF-8 without the module element.
    struct Case {
        std::string text;
        // Tells writeText which encoding to write. It has to agree with the declaration inside
        // text, or the Cyrillic names would be read wrongly.
        bool utf8;
    } cases[] = {
        {[] {
             // The first "UTF-8" in the text is the one in the declaration, so replacing its 5
             // characters changes the declared encoding and nothing else.
             std::string t = fill(kTwoDevices);
             t.replace(t.find("UTF-8"), 5, "windows-1251");
             return t;
         }(),
         false},
        {fill(kTwoDevices, false), true},
    };
    for (const Case &c : cases) {
        project.writeText("AcqServer/DevLibCfg1.xml", c.text, c.utf8);
        MODULE m(&host.host);
        open(m, "x=1");
        // Drops the calls made while the module was opened, and those of the previous case, so the
        // counts below are those of LoadDeviceConfig.
        calls.clear();
        m.LoadDeviceConfig();
        ASSERT_EQ(m.Devices.size(), 2u);
        EXPECT_EQ(m.Devices[0].name, "Первый");
        EXPECT_EQ(m.Devices[0].description, "первое");
        // 0 is a valid group id here, taken from the group named RootGroup. The mark for "none" is
        // therefore -1, and a test against 0 would mix the two up.
        EXPECT_EQ(m.Devices[0].rootGroupId, 0);
        EXPECT_EQ(m.Devices[1].rootGroupId, -1) << "no RootGroup";
        EXPECT_EQ(calls.count("ADDDEVICE"), 2);
        EXPECT_EQ(calls.count("ADDTAGS"), 2) << "one call per device with all its groups' tags";
        EXPECT_EQ(liveTags(m), 7);
        EXPECT_EQ(m.Tags[1].name, "Ключ");
        EXPECT_EQ(m.Tags[1].type, 2);
        EXPECT_EQ(m.Tags[1].source, "s2");
        // The driver got the six blocks of the first device in file order.
        TTagValue v{};
        // Tags[2] has the set point block with 7 and Tags[5] is a discrete tag from the second
        // group. Blocks handed over in another order, or group by group with restarted positions,
        // would give a different value or type here.
        ASSERT_EQ(m.F.READTAG(0, m.Devices[0].handle, m.Tags[2].handle, &v), 0);
        EXPECT_FLOAT_EQ(v.Value.AsFloat, 7.0f);
        ASSERT_EQ(m.F.READTAG(0, m.Devices[0].handle, m.Tags[5].handle, &v), 0);
        EXPECT_EQ(v.Type, MDD_TAG_DISCRETE);
    }
}

// The driver refuses the first device and the first tag it is offered. The six tags of the refused
// device are not offered at all, so that first tag is 'D' of the second device. Two messages are
// expected, not one for each of the six tags.
TEST_F(Loading, RefusedDevicesAndTagsAreKeptWithTheirBlocks) {
    project.writeText("AcqServer/DevLibCfg1.xml", fill(kTwoDevices), true);
    MODULE m(&host.host);
    open(m, "refuseDevice=1\nrefuseTag=1");
    m.LoadDeviceConfig();
    ASSERT_EQ(m.Devices.size(), 2u);
    EXPECT_TRUE(m.Devices[0].refused) << "the first device keeps its slot";
    EXPECT_EQ(m.Devices[0].id, 0);
    EXPECT_EQ(m.Devices[0].config, simdriver::encodeDevice(platform::toCp1251("Первый")));
    EXPECT_FALSE(m.Devices[1].refused);
    EXPECT_EQ(host.textsOf(9), (std::vector<std::string>{"Ошибка при добавлении устройства 'Первый'.^clr_255|",
                                                        "Ошибка при добавлении тега 'D'.^clr_255|"}));
    ASSERT_EQ(m.Tags.size(), 7u);
    // Refused is not the same as deactivated: the id and the configuration block survive, where a
    // deactivated tag would have id -1. Without the block the tag could not be kept as it was
    // configured.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(m.Tags[i].refused);
        EXPECT_EQ(m.Tags[i].id, int32_t(i + 1));
        EXPECT_FALSE(m.Tags[i].config.empty());
    }
    EXPECT_TRUE(m.Tags[6].refused) << "the first tag handed to ADDTAGS";
    EXPECT_EQ(m.Tags[6].config, simdriver::encodeTag(analog(simdriver::SetPoint, 0, 100, 7)));
}

TEST_F(Loading, AFailedXmlLoadTakesItsDevicesOutOfTheDriverBeforeTheBinaryFile) {
    // The second device's ADDTAGS throws: the XML path raises after the first device was added.
    project.writeText("AcqServer/DevLibCfg1.xml", fill(kTwoDevices), true);
    // The driver throws in its second ADDTAGS call, after both devices were added.
    // LoadConfiguration must absorb this, undo the additions and go on to the binary file written
    // by open(), which holds no devices.
    MODULE m(&host.host);
    open(m, "throw=ADDTAGS@2");
    // The binary file of the same configuration: no devices.
    EXPECT_EQ(m.LoadConfiguration(), 0);
    EXPECT_TRUE(m.Devices.empty());
    // Two additions in all come from the XML path, as the binary file adds none. The two deletions
    // must match them, or the driver would keep devices the module no longer knows.
    EXPECT_EQ(calls.count("ADDDEVICE"), 2);
    EXPECT_EQ(calls.count("DELETEDEVICE"), 2) << "both devices the XML path added went again";
    TMddBlob b{};
    EXPECT_NE(m.F.GETCONFIGDEVICE(0, 1, &b), 0);
    EXPECT_NE(m.F.GETCONFIGDEVICE(0, 2, &b), 0);

    // Attribute errors and bad hex fall back before any driver call.
    for (const char *broken : {"<SDD_cnfg><module cfg=\"\"/><dev id=\"x\" name=\"a\" descr=\"\" cfg=\"\"/></SDD_cnfg>",
                               "<SDD_cnfg><module cfg=\"\"/><dev id=\"1\" name=\"a\" descr=\"\" cfg=\"5Z\"/></SDD_cnfg>",
                               "<SDD_cnfg><module cfg=\"\"/><dev id=\"1\" descr=\"\" cfg=\"\"/></SDD_cnfg>",
                               "<SDD_cnfg><dev"}) {
        SCOPED_TRACE(broken);
        project.writeText("AcqServer/DevLibCfg1.xml", broken, true);
        calls.clear();
        MODULE f(&host.host);
        open(f, "x=1");
        // LoadDeviceConfig lets the error out; the fallback to the binary file is
        // LoadConfiguration's part. Zero ADDDEVICE calls mean the document is checked before the
        // driver is touched, so there is nothing to undo.
        EXPECT_THROW(f.LoadDeviceConfig(), EDriverError);
        EXPECT_EQ(calls.count("ADDDEVICE"), 0);
    }
}

// A file large enough to be read by several threads at once: everything in file order, each
// device's blocks in one run, and the first broken device (in file order) named in the error.
TEST(XmlReader, ALargeFileReadsInFileOrderAndNamesTheFirstBrokenDevice) {
    // 24 devices of 1500 tags make 36000 tags. Their blocks hold the tag number in two bytes,
    // which stays unique up to 65535.
    const int devices = 24, tags = 1500;
    // Two bytes, low one first: 258 (0x0102) gives "0201".
    auto hex = [](int v) {
        char b[16];
        std::snprintf(b, sizeof b, "%02X%02X", v & 0xFF, (v >> 8) & 0xFF);
        return std::string(b);
    };
    // Builds the document; broken maps a tag number to the text written as its id attribute. The
    // name, source and block still carry the real number, so one attribute is wrong and the rest
    // stays valid.
    auto file = [&](const std::map<int, std::string> &broken) {
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SDD_cnfg>\n  <module cfg=\"\"/>\n";
        // Runs on across the devices: device d holds the tags d * 1500 + 1 to (d + 1) * 1500, so
        // device 1 has 1501 to 3000. The expected spans below follow from this.
        int tagId = 1;
        for (int d = 0; d < devices; ++d) {
            x += "  <dev id=\"" + std::to_string(d) + "\" name=\"Устройство " + std::to_string(d) +
                 "\" descr=\"описание\" cfg=\"" + hex(d) + "\">\n    <grp id=\"" + std::to_string(d) +
                 "\" name=\"RootGroup\" descr=\"\">\n";
            for (int t = 0; t < tags; ++t, ++tagId) {
                const auto b = broken.find(tagId);
                const std::string id = b != broken.end() ? b->second : std::to_string(tagId);
                x += "      <tag id=\"" + id + "\" name=\"Тег " + std::to_string(tagId) +
                     "\" descr=\"Описание тега с довольно длинным текстом " + std::to_string(tagId) +
                     "\" type=\"1\" src=\"s" + std::to_string(tagId) + "\" cfg=\"" + hex(tagId) + "\"/>\n";
            }
            x += "    </grp>\n  </dev>\n";
        }
        return x + "</SDD_cnfg>\n";
    };
    auto bytesOf = [](const std::string &h) {
        std::string b;
        devcfg::decodeHex(h, b);
        return b;
    };
    testing_support::TempFolder dir;
    const std::string path = dir.file("DevLibCfg1.xml");
    ASSERT_TRUE(platform::replaceFile(path, file({})));
    TDeviceConfig c;
    std::string error;
    ASSERT_TRUE(devcfg::readXml(path, 1, c, error)) << error;
    ASSERT_EQ(c.Devices.size(), size_t(devices));
    ASSERT_EQ(c.Tags.size(), size_t(devices * tags));
    ASSERT_EQ(c.TagBlocks.size(), size_t(devices));
    for (int d = 0; d < devices; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(c.Devices[size_t(d)].name, "Устройство " + std::to_string(d));
        EXPECT_EQ(c.Devices[size_t(d)].rootGroupId, d);
        // There is one group per device, so the group span starts at d. Tag spans start at d *
        // 1500, for example 3000 for device 2; a thread that stored positions relative to its own
        // part would fail here.
        EXPECT_EQ(c.GroupSpans[size_t(d)].first, size_t(d));
        EXPECT_EQ(c.TagSpans[size_t(d)].first, size_t(d * tags));
        EXPECT_EQ(c.TagSpans[size_t(d)].count, size_t(tags));
        // A device's tag blocks lie back to back in a single string, 1500 * 2 = 3000 bytes, with
        // no separators. TagBlockSizes is what allows them to be cut apart again.
        std::string blocks;
        for (int t = d * tags + 1; t <= (d + 1) * tags; ++t)
            blocks += bytesOf(hex(t));
        EXPECT_EQ(c.TagBlocks[size_t(d)], blocks);
    }
    ASSERT_EQ(c.TagBlockSizes.size(), c.Tags.size());
    for (int i = 0; i < devices * tags; ++i) {
        const TagTree &t = c.Tags[size_t(i)];
        // The reader leaves config empty in each tag and keeps the bytes in TagBlocks, with the
        // size 2 in TagBlockSizes. The group id comes from integer division: i = 1499 is in group
        // 0 and i = 1500 in group 1.
        if (t.id != i + 1 || t.groupId != i / tags || t.name != "Тег " + std::to_string(i + 1) ||
            t.source != "s" + std::to_string(i + 1) || c.TagBlockSizes[size_t(i)] != 2 || !t.config.empty()) {
            ADD_FAILURE() << "tag " << i + 1 << " read as " << t.id << " " << t.name;
            // One report is enough: a shift by one tag would otherwise print tens of thousands of
            // failures.
            break;
        }
    }
    // Broken tags in a late and an earlier device: the earlier one is reported, whichever
    // thread reads it.
    ASSERT_TRUE(platform::replaceFile(path, file({{20 * tags + 7, "x20"}, {5 * tags + 3, "x5"}})));
    // The broken tags are 30007 in device 20 and 7503 in device 5. The object c still holds the
    // result of the successful read, so the checks after this also show that a failed read empties
    // it and leaves no old or partial records.
    EXPECT_FALSE(devcfg::readXml(path, 1, c, error));
    EXPECT_NE(error.find("\"x5\""), std::string::npos) << error;
    EXPECT_TRUE(c.Devices.empty() && c.Tags.empty() && c.TagBlocks.empty());
}

// A large file is parsed in pieces: whatever the file holds, the reader gives what the file read as
// one document gives (its devices and tags, or its parse error with the position).
TEST(XmlReader, PiecesOfALargeFileReadAsTheWholeDocument) {
    const int devices = 16, tags = 2000;
    // inside is repeated within the groups and end replaces the closing root tag, so each case
    // spoils or complicates the same large document in one respect.
    auto file = [&](const std::string &inside, const std::string &end) {
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SDD_cnfg>\n  <module cfg=\"\" />\n";
        for (int d = 0, id = 1; d < devices; ++d) {
            x += "  <dev id=\"" + std::to_string(d) + "\" name=\"Устройство " + std::to_string(d) +
                 "\" descr=\"\" cfg=\"0A\">\n    <grp id=\"" + std::to_string(d) + "\" name=\"RootGroup\" descr=\"\">\n";
            for (int t = 0; t < tags; ++t, ++id) {
                x += "      <tag id=\"" + std::to_string(id) + "\" src=\"s\" name=\"Тег " + std::to_string(id) +
                     "\" type=\"1\" descr=\"Описание тега &amp; &lt;его&gt; &quot;текст&quot;\" cfg=\"0102\" />\n";
                // True for t = 100, 350 and so on up to 1850: 8 places in each device, 128 in the
                // file. Wherever the text is divided, such a place is likely to be near.
                if (t % 250 == 100) // wherever a piece may start
                    x += inside;
            }
            x += "    </grp>\n  </dev>\n";
        }
        return x + end;
    };
    // Laid out like a real device line, with the line end and two blanks before it. A reader that
    // divides the text by looking for device starts will meet it in places where it is not a
    // device of the root.
    const std::string fakeDevice = "\n  <dev id=\"99\" name=\"ложное\" descr=\"\" cfg=\"\" />\n";
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"plain", file("", "</SDD_cnfg>\n")},
        {"a device's start inside a comment", file("<!--" + fakeDevice + "-->", "</SDD_cnfg>\n")},
        {"inside a CDATA section", file("<![CDATA[" + fakeDevice + "]]>", "</SDD_cnfg>\n")},
        {"inside an attribute value", file("<tag id=\"5\" src=\"" + fakeDevice + "\" name=\"\" type=\"1\" descr=\"\" cfg=\"\" />", "</SDD_cnfg>\n")},
        {"a declaration inside the root", file("<!DOCTYPE x>", "</SDD_cnfg>\n")},
        {"an element left open", file("<grp id=\"77\" name=\"\" descr=\"\">" + fakeDevice, "</SDD_cnfg>\n")},
        {"a stray end tag", file(fakeDevice + "</grp>", "</SDD_cnfg>\n")},
        {"no end of the root", file("", "")},
        {"another root end", file("", "</Other>\n")},
        {"a comment after the root", file("", "</SDD_cnfg>\n<!-- </x> -->\n")},
    };
    testing_support::TempFolder dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("DevLibCfg1.xml");
        ASSERT_TRUE(platform::replaceFile(path, c.text));
        TDeviceConfig read;
        std::string error;
        // No outcome is written into the cases. The same file is parsed whole by loadXmlFile, and
        // that result decides whether readXml has to succeed, so a change in what the parser
        // accepts needs no change here.
        const bool ok = devcfg::readXml(path, 1, read, error);
        pugi::xml_document whole;
        std::string wholeError;
        const bool parsed = loadXmlFile(whole, path, wholeError);
        ASSERT_EQ(ok, parsed) << error << " / " << wholeError;
        // For a rejected file the error texts must be identical, including the position, so a
        // position counted within a piece would show. There are no records to compare then, and
        // back() below needs a non-empty list.
        if (!ok) {
            EXPECT_EQ(error, wholeError);
            continue;
        }
        size_t devs = 0, tagCount = 0;
        // Counts direct children alone: root, dev, grp, tag. A dev element that ends up nested
        // inside a group is not a device, and the reader must agree.
        for (pugi::xml_node d = whole.document_element().child("dev"); d; d = d.next_sibling("dev"), ++devs)
            for (pugi::xml_node g = d.child("grp"); g; g = g.next_sibling("grp"))
                for (pugi::xml_node t = g.child("tag"); t; t = t.next_sibling("tag"))
                    ++tagCount;
        EXPECT_EQ(read.Devices.size(), devs);
        ASSERT_EQ(read.Tags.size(), tagCount);
        EXPECT_EQ(read.Tags.back().description, "Описание тега & <его> \"текст\"");
        EXPECT_EQ(read.Devices.back().name, "Устройство " + std::to_string(devices - 1));
    }
}

// The reader that takes the records straight from the text gives, for every file, what the
// reader of the parsed document gives: the same records, or the same error.
TEST(XmlReader, TheTextReaderGivesWhatTheDocumentReaderGives) {
    // tags go into the group of the first device, more follows that device inside the root, and
    // head replaces the declaration.
    auto file = [](const std::string &tags, const std::string &more = "", const std::string &head =
                                                                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {
        return head + "<SDD_cnfg>\n  <module cfg=\"\" />\n  <dev id=\"1\" name=\"Устройство «1»\" descr=\"d\" cfg=\"0A0b\">\n"
                      "    <grp id=\"3\" name=\"RootGroup\" descr=\"\">\n" +
               tags + "    </grp>\n  </dev>\n" + more + "</SDD_cnfg>\n";
    };
    auto tag = [](const std::string &attributes) { return "      <tag " + attributes + " />\n"; };
    const std::string plain = "id=\"7\" src=\"s\" name=\"Тег\" type=\"1\" descr=\"Описание\" cfg=\"0102\"";
    // Again without expected outcomes: readXmlDocument is the reference for each case, valid or
    // not. The NUL is added as std::string(1, '\0') because a literal would end at it, and the
    // windows-1251 case is spelt in raw bytes so that the encoding of this source does not matter.
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"the writer's form", file(tag(plain) + tag(plain))},
        {"predefined entities", file(tag("id=\"1\" src=\"&lt;s&gt;\" name=\"a &amp; b\" type=\"1\" "
                                         "descr=\"&quot;d&quot; &apos;e&apos;\" cfg=\"0&#x31;\""))},
        {"character references", file(tag("id=\"&#49;2\" src=\"&#1058;&#x435;г\" name=\"x&#9;y&#10;z\" type=\"1\" "
                                          "descr=\"&amp;&#38;amp;\" cfg=\"\""))},
        {"unknown entity", file(tag("id=\"1\" src=\"&nbsp;\" name=\"&\" type=\"1\" descr=\"\" cfg=\"\""))},
        {"blanks in values", file(tag("id=\"1\" src=\"a\tb\" name=\"c\nd\" type=\"1\" descr=\"e\r\nf\rg\" cfg=\"\""))},
        {"single quotes", file(tag("id='2' src='\"он\"' name='a\"b' type='2' descr=\"'\" cfg='FF'"))},
        {"other order, unknown and repeated attributes",
         file(tag("cfg=\"01\" type=\"2\" extra=\"x\" descr=\"\" name=\"n\" src=\"\" id=\"5\" id=\"6\" name=\"m\""))},
        {"blanks around the parts", file("      <tag\n\tid=\"1\"  src=\"s\" name=\"n\" type=\"1\"\n descr=\"\" cfg=\"\"/>\n"
                                         "      <tag id=\"2\" src=\"\" name=\"\" type=\"1\" descr=\"\" cfg=\"\"></tag >\n")},
        {"empty values", file(tag("id=\"1\" src=\"\" name=\"\" type=\"0\" descr=\"\" cfg=\"\""))},
        {"numbers with a sign", file(tag("id=\"+5\" src=\"\" name=\"\" type=\"+1\" descr=\"\" cfg=\"\"") +
                                     tag("id=\"-2147483648\" src=\"\" name=\"\" type=\"300\" descr=\"\" cfg=\"\"") +
                                     tag("id=\"+-5\" src=\"\" name=\"\" type=\"-1\" descr=\"\" cfg=\"\""))},
        {"a number with blanks", file(tag("id=\" 5\" src=\"\" name=\"\" type=\"1\" descr=\"\" cfg=\"\""))},
        {"a number with a tail", file(tag("id=\"5x\" src=\"\" name=\"\" type=\"1\" descr=\"\" cfg=\"\""))},
        {"an empty number", file(tag("id=\"7\" src=\"\" name=\"\" type=\"\" descr=\"\" cfg=\"\""))},
        {"a number too large", file(tag("id=\"2147483648\" src=\"\" name=\"\" type=\"1\" descr=\"\" cfg=\"\""))},
        {"a hexadecimal number", file(tag("id=\"0x5\" src=\"\" name=\"\" type=\"1\" descr=\"\" cfg=\"\""))},
        {"a missing attribute", file(tag(plain) + tag("id=\"8\" src=\"\" name=\"\" type=\"1\" descr=\"\""))},
        {"a block that is no hexadecimal", file(tag("id=\"1\" src=\"\" name=\"\" type=\"1\" descr=\"\" cfg=\"0G\""))},
        {"an odd block", file(tag("id=\"1\" src=\"\" name=\"\" type=\"1\" descr=\"\" cfg=\"0A1\""))},
        {"a broken device and a broken tag after it",
         file(tag("id=\"x\" src=\"\" name=\"\" type=\"1\" descr=\"\" cfg=\"\""),
              "  <dev id=\"y\" name=\"\" descr=\"\" cfg=\"\"/>\n")},
        {"content and other elements inside",
         file("      <tag " + plain + ">text <b>bold</b><tag id=\"9\"/></tag>\n      <other><tag " + plain +
                  "/></other>\n      junk &amp; text\n" + tag(plain),
              "  <module><dev id=\"4\" name=\"\" descr=\"\" cfg=\"\"/></module>\n  <grp id=\"9\" name=\"RootGroup\" descr=\"\"/>\n"
              "  <dev id=\"2\" name=\"пустое\" descr=\"\" cfg=\"\"/>\n  <dev id=\"3\" name=\"\" descr=\"\" cfg=\"\">"
              "<grp id=\"4\" name=\"RootGroup\" descr=\"\"/><grp id=\"5\" name=\"RootGroup\" descr=\"\"><x/></grp></dev>\n")},
        {"no declaration, attributes on the root", "<SDD_cnfg a=\"1\"><dev id=\"1\" name=\"\" descr=\"\" cfg=\"\"/></SDD_cnfg>"},
        {"an empty root", "<SDD_cnfg/>"},
        {"a comment", file(tag(plain) + "<!-- <tag " + plain + "/> -->\n" + tag(plain))},
        {"a section", file("      <tag " + plain + "><![CDATA[<dev>]]></tag>\n")},
        {"an instruction", file(tag(plain) + "<?x y?>\n")},
        {"a '<' in a value", file(tag("id=\"1\" src=\"<\" name=\"\" type=\"1\" descr=\"\" cfg=\"\""))},
        {"a '>' in a value", file(tag("id=\"1\" src=\">\" name=\"\" type=\"1\" descr=\"\" cfg=\"\""))},
        {"a NUL in the text", file(tag(plain)) + std::string(1, '\0') + "x"},
        {"an element left open", file(tag(plain) + "      <tag " + plain + ">\n")},
        {"end tags that do not match", file(tag(plain) + "      </grp2>\n")},
        {"no attribute separation", file(tag("id=\"1\"src=\"\" name=\"\" type=\"1\" descr=\"\" cfg=\"\""))},
        {"a second root", file(tag(plain)) + "<SDD_cnfg/>\n"},
        {"text after the root", file(tag(plain)) + "x"},
        {"a byte order mark", "\xEF\xBB\xBF" + file(tag(plain))},
        {"names that begin like the expected ones",
         file(tag("ids=\"9\" id=\"1\" srcs=\"x\" src=\"s\" nam=\"y\" name=\"n\" type=\"1\" descr=\"\" cfg=\"\"") +
              tag("id =\"2\" src= \"s\" name=\"n\" type=\"1\" descr=\"\" cfg=\"\""))},
        {"more tags than the text's first part foretells",
         file(tag(plain), "  <dev id=\"2\" name=\"\" descr=\"" + std::string(100000, 'x') + "\" cfg=\"\">\n"
                          "    <grp id=\"4\" name=\"RootGroup\" descr=\"\">\n" + [&] {
                              // 3000 short tags come after a description of 100000 letters. A tag
                              // count estimated from the beginning of the text is far too low for
                              // them, so storage reserved from it has to grow without losing
                              // records or order.
                              std::string many;
                              for (int i = 0; i < 3000; ++i)
                                  many += tag("id=\"" + std::to_string(i) + "\" src=\"s\" name=\"Тег\" type=\"2\" descr=\"\" cfg=\"0A\"");
                              return many;
                          }() + "    </grp>\n  </dev>\n")},
        {"windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<SDD_cnfg><dev id=\"1\" name=\"\xD2\xE5\xE3\" "
                         "descr=\"\xC0\" cfg=\"\"><grp id=\"1\" name=\"RootGroup\" descr=\"\"><tag id=\"1\" src=\"\" "
                         "name=\"\xD2\" type=\"1\" descr=\"\" cfg=\"\"/></grp></dev></SDD_cnfg>"},
    };
    // Compares two results field by field. The size assertions return from the lambda on a
    // mismatch, which keeps the loops from indexing b beyond its end.
    auto same = [](const TDeviceConfig &a, const TDeviceConfig &b) {
        ASSERT_EQ(a.Devices.size(), b.Devices.size());
        for (size_t i = 0; i < a.Devices.size(); ++i) {
            const DeviceTree &x = a.Devices[i], &y = b.Devices[i];
            // std::tie makes tuples of references, so the fields are compared in one go without
            // copying. A field added to the records has to be added on both sides here, or a
            // difference in it goes unnoticed.
            EXPECT_EQ(std::tie(x.id, x.cfgId, x.rootGroupId, x.handle, x.name, x.description, x.refused, x.config),
                      std::tie(y.id, y.cfgId, y.rootGroupId, y.handle, y.name, y.description, y.refused, y.config))
                << "device " << i;
            // The spans are indexed by device, in step with Devices, and each gives the start and
            // length of that device's run in Groups or Tags.
            EXPECT_EQ(a.GroupSpans[i].first, b.GroupSpans[i].first);
            EXPECT_EQ(a.GroupSpans[i].count, b.GroupSpans[i].count);
            EXPECT_EQ(a.TagSpans[i].first, b.TagSpans[i].first);
            EXPECT_EQ(a.TagSpans[i].count, b.TagSpans[i].count);
        }
        ASSERT_EQ(a.Groups.size(), b.Groups.size());
        for (size_t i = 0; i < a.Groups.size(); ++i)
            EXPECT_EQ(std::tie(a.Groups[i].id, a.Groups[i].deviceId, a.Groups[i].name, a.Groups[i].description),
                      std::tie(b.Groups[i].id, b.Groups[i].deviceId, b.Groups[i].name, b.Groups[i].description))
                << "group " << i;
        ASSERT_EQ(a.Tags.size(), b.Tags.size());
        for (size_t i = 0; i < a.Tags.size(); ++i) {
            const TagTree &x = a.Tags[i], &y = b.Tags[i];
            EXPECT_EQ(std::tie(x.handle, x.deviceHandle, x.id, x.groupId, x.name, x.type, x.description, x.source,
                               x.refused, x.config),
                      std::tie(y.handle, y.deviceHandle, y.id, y.groupId, y.name, y.type, y.description, y.source,
                               y.refused, y.config))
                << "tag " << i;
        }
        EXPECT_EQ(a.TagBlocks, b.TagBlocks);
        EXPECT_EQ(a.TagBlockSizes, b.TagBlockSizes);
        // Neither reader fills TagPointers, so it must be empty in both results, not merely equal.
        EXPECT_TRUE(a.TagPointers.empty() && b.TagPointers.empty());
    };
    testing_support::TempFolder dir;
    const std::string path = dir.file("DevLibCfg1.xml");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::replaceFile(path, c.text));
        // New objects for each case, so nothing left from the previous file can make the two
        // results agree or differ.
        TDeviceConfig text, document;
        std::string textError, documentError;
        const bool ok = devcfg::readXml(path, 4, text, textError);
        ASSERT_EQ(ok, devcfg::readXmlDocument(path, 4, document, documentError)) << textError << " / " << documentError;
        EXPECT_EQ(textError, documentError);
        // Also runs when both readers failed: what a failed read leaves behind has to match as
        // well.
        same(text, document);
    }
}

TEST(HexText, AnOddLastDigitIsIgnoredAndOnlyDigitsDecode) {
    std::string bytes;
    // Upper and lower case digits mix freely. The five digits give the bytes 0A and FF, and the
    // final 1 is dropped without an error.
    EXPECT_TRUE(devcfg::decodeHex("0aFF1", bytes));
    EXPECT_EQ(bytes, std::string("\x0a\xff", 2));
    EXPECT_TRUE(devcfg::decodeHex("", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(devcfg::decodeHex("0g", bytes));
    // Blanks are not skipped: "00 11" is refused as a whole, just like a letter beyond F.
    EXPECT_FALSE(devcfg::decodeHex("00 11", bytes));
    // The watchdog's reader of the server files keeps the odd digit as a high half.
    EXPECT_EQ(TStationServerFiles::hexToBytes("0aFF1"), std::string("\x0a\xff\x10", 3));
}

} // namespace
