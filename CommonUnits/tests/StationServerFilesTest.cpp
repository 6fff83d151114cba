#include "StationServerFiles.h"

#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"
#include "TempProject.h"

#include <QFileInfo>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using testing_support::TempProject;

bool fileExists(const std::string &p) {
    return QFileInfo::exists(QString::fromStdString(p));
}

TEST(StationServerFiles, FoldersOfStations) {
    EXPECT_EQ(TStationServerFiles::stationFolder("/p/Plant.vpr", 0), "/p/AcqServer/");
    EXPECT_EQ(TStationServerFiles::stationFolder("/p/Plant.vpr", 5), "/p/AcqServer/Station_5/");
    TStationServerFiles f("/p/Plant.vpr", 5);
    EXPECT_EQ(f.modsPath(), "/p/AcqServer/Station_5/MODS.ini");
    EXPECT_EQ(f.watchdogPath(), "/p/AcqServer/Station_5/WDTCfg.ini");
    EXPECT_EQ(f.configListXmlPath(), "/p/AcqServer/Station_5/AcqServer.xml");
    EXPECT_EQ(f.legacyListPath(), "/p/AcqServer/Station_5/AcqServer.cfg");
    EXPECT_EQ(f.configFileBase(12), "/p/AcqServer/Station_5/DevLibCfg12");
}

// Files written by hand in windows-1251, as the configurator and the server store them.
TEST(StationServerFiles, ReadsHandWrittenFilesInWindows1251) {
    TempProject project;
    project.writeText("AcqServer/Station_2/AcqServer.xml",
                      "<SDD_Base_cfg>\r\n"
                      "  <cfg id=\"0\" name=\"Котельная\" ModuleName=\"Drivers\\Modbus\\Modbus.dll\" "
                      "Description=\"Драйвер Modbus - Drivers\\Modbus\\Modbus.dll\" Active=\"True\"/>\r\n"
                      "  <other id=\"7\" name=\"Конфигурация_7\" ModuleName=\"Drivers\\Opc\\Opc.dll\" "
                      "Description=\"\" Active=\"0\"/>\r\n"
                      "  <cfg id=\"3\" name=\"Ввод\" ModuleName=\"m\" Description=\"d\" Active=\"TRUE\"/>\r\n"
                      "  <cfg id=\"4\" name=\"Вывод\" ModuleName=\"m\" Description=\"d\" Active=\"1\"/>\r\n"
                      "</SDD_Base_cfg>\r\n");
    project.writeText("AcqServer/Station_2/MODS.ini",
                      "[Kestrun]\r\nFileName=Kestrun.dll\r\nDescription=Резервирование по тегу\r\n"
                      "[Archive]\r\nDescription=Без файла\r\nFileName=Arch.dll\r\nOther=1\r\n");
    project.writeText("AcqServer/Station_2/WDTCfg.ini", "[Cfg]\r\nUse=1\r\nTimeout=25\r\nConfig=0A1B\r\n");

    TStationServerFiles files(project.projectFile(), 2);
    EXPECT_FALSE(files.loadConfigList());
    ASSERT_EQ(files.configList.size(), 4u);
    EXPECT_EQ(files.configList[0], (ServerConfig{true, 0, "Котельная", "Drivers\\Modbus\\Modbus.dll",
                                                 "Драйвер Modbus - Drivers\\Modbus\\Modbus.dll"}));
    EXPECT_EQ(files.configList[1].id, 7); // the element name is not checked
    EXPECT_FALSE(files.configList[1].active);
    EXPECT_TRUE(files.configList[2].active);
    EXPECT_TRUE(files.configList[3].active);

    auto mods = files.loadModules();
    ASSERT_EQ(mods.size(), 2u);
    EXPECT_EQ(mods[0], (ServerModuleEntry{"Kestrun", "Kestrun.dll", "Резервирование по тегу"}));
    EXPECT_EQ(mods[1], (ServerModuleEntry{"Archive", "Arch.dll", "Без файла"}));

    EXPECT_EQ(files.loadWatchdog(), (WatchdogSettings{true, 25, "0A1B"}));
    TStationServerFiles none(project.projectFile(), 9);
    EXPECT_EQ(none.loadWatchdog(), (WatchdogSettings{false, 10, ""}));
    EXPECT_TRUE(none.loadModules().empty());
}

// The list names its encoding; a reader follows a declaration, else tells UTF-8 from windows-1251
// by the bytes.
TEST(StationServerFiles, TheListIsReadInTheEncodingItDeclares) {
    TempProject project;
    TStationServerFiles files(project.projectFile(), 0);
    const std::string element = "<SDD_Base_cfg><cfg id=\"1\" name=\"Котельная\" ModuleName=\"m\" Description=\"d\" "
                                "Active=\"True\"/></SDD_Base_cfg>";
    struct Case {
        std::string head;
        bool utf8Bytes;
        std::string name;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>", false, "Котельная"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true, "Котельная"},
        {"", true, "Котельная"},
        {"", false, "Котельная"},
        // Declared windows-1251 while the bytes are UTF-8: the declaration counts.
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>", true,
         platform::fromCp1251(std::string("Котельная"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.head + (c.utf8Bytes ? " utf-8" : " cp1251"));
        project.writeText("AcqServer/AcqServer.xml", c.head + element, c.utf8Bytes);
        EXPECT_FALSE(files.loadConfigList());
        ASSERT_EQ(files.configList.size(), 1u);
        EXPECT_EQ(files.configList[0].name, c.name);
    }
}

TEST(StationServerFiles, UnreadableListFallsBackToTheLegacyFiles) {
    TempProject project;
    TStationServerFiles files(project.projectFile(), 0);
    // Legacy AcqServer.cfg with two records.
    std::string cfg;
    for (int id : {4, 9}) {
        CfgTree r = TStationServerFiles::toRecord(
            {id == 4, id, "Старая " + std::to_string(id), "Drivers\\A\\a.dll", "Описание"});
        cfg.append(reinterpret_cast<const char *>(&r), sizeof(r));
    }
    project.writeBytes("AcqServer/AcqServer.cfg", cfg);

    // Cases that make AcqServer.xml unreadable as a whole.
    const char *broken[] = {
        "<SDD_Base_cfg><cfg id=\"1\" name=\"a\" ModuleName=\"m\" Description=\"d\" Active=\"yes\"/></SDD_Base_cfg>",
        "<SDD_Base_cfg><cfg id=\"1\" name=\"a\" ModuleName=\"m\" Description=\"d\" Active=\"True\"/>"
        "<cfg id=\"x\" name=\"b\" ModuleName=\"m\" Description=\"d\" Active=\"True\"/></SDD_Base_cfg>",
        "<SDD_Base_cfg><cfg id=\"1\" name=\"a\" Description=\"d\" Active=\"True\"/></SDD_Base_cfg>",
        "<SDD_Base_cfg><cfg",
    };
    for (const char *xml : broken) {
        SCOPED_TRACE(xml);
        project.writeText("AcqServer/AcqServer.xml", xml);
        EXPECT_TRUE(files.loadConfigList());
        ASSERT_EQ(files.configList.size(), 2u);
        EXPECT_EQ(files.configList[0], (ServerConfig{true, 4, "Старая 4", "Drivers\\A\\a.dll", "Описание"}));
        EXPECT_EQ(files.configList[1].id, 9);
    }

    // A legacy list whose size is not a multiple of 275 is refused with log code 1; then the
    // binary per-configuration files are read.
    project.writeBytes("AcqServer/AcqServer.cfg", cfg + "x");
    std::vector<int> codes;
    files.setLog([&](int code, const std::string &) { codes.push_back(code); });
    std::string devlib(4, '\0');
    int32_t len = 3;
    std::memcpy(devlib.data(), &len, 4);
    devlib += "abc";
    CfgTree r = TStationServerFiles::toRecord({true, 555, std::string(50, 'N'), "drv", "desc"});
    devlib.append(reinterpret_cast<const char *>(&r), sizeof(r));
    project.writeBytes("AcqServer/DevLibCfg7", devlib);
    project.writeBytes("AcqServer/DevLibCfgX", devlib);     // not a number: skipped
    project.writeBytes("AcqServer/DevLibCfg8.xml", devlib); // has an extension: skipped
    project.writeBytes("AcqServer/DevLibCfg9", "\x03");     // too short: skipped
    EXPECT_TRUE(files.loadConfigList());
    EXPECT_EQ(codes, std::vector<int>{1});
    ASSERT_EQ(files.configList.size(), 1u);
    EXPECT_EQ(files.configList[0].id, 7); // the id of the file name, not of the record
    EXPECT_EQ(files.configList[0].name, std::string(46, 'N'));
}

TEST(StationServerFiles, SaveWritesTheThreeFilesInTheirLayouts) {
    TempProject project;
    TStationServerFiles files(project.projectFile(), 5);
    files.configList = {{true, 0, "Котельная", "Drivers\\Modbus\\Modbus.dll", "Драйвер - Drivers\\Modbus\\Modbus.dll"},
                        {false, -1, "свободно", "", ""},
                        {false, 2, "Конфигурация_2", "Drivers\\Opc\\Opc.dll", "OPC - Drivers\\Opc\\Opc.dll"}};
    const std::vector<ServerModuleEntry> mods{{"Kestrun", "Kestrun.dll", "Резервирование"},
                                              {"Arch", "Arch.dll", "Архив"}};
    ASSERT_TRUE(files.save(mods, nullptr));

    auto xml = platform::readFile(files.configListXmlPath());
    ASSERT_TRUE(xml);
    EXPECT_EQ(platform::fromCp1251(*xml),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
              "<SDD_Base_cfg>\n"
              "  <cfg id=\"0\" name=\"Котельная\" ModuleName=\"Drivers\\Modbus\\Modbus.dll\" "
              "Description=\"Драйвер - Drivers\\Modbus\\Modbus.dll\" Active=\"True\" />\n"
              "  <cfg id=\"2\" name=\"Конфигурация_2\" ModuleName=\"Drivers\\Opc\\Opc.dll\" "
              "Description=\"OPC - Drivers\\Opc\\Opc.dll\" Active=\"False\" />\n"
              "</SDD_Base_cfg>\n");
    auto cfg = platform::readFile(files.legacyListPath());
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->size(), 2 * sizeof(CfgTree));
    auto mini = platform::readFile(files.modsPath());
    ASSERT_TRUE(mini);
    EXPECT_EQ(platform::fromCp1251(*mini), "[Kestrun]\r\nFileName=Kestrun.dll\r\nDescription=Резервирование\r\n"
                                           "[Arch]\r\nFileName=Arch.dll\r\nDescription=Архив\r\n");

    // What was written reads back the same (the free slot is not written).
    TStationServerFiles again(project.projectFile(), 5);
    EXPECT_FALSE(again.loadConfigList());
    ASSERT_EQ(again.configList.size(), 2u);
    EXPECT_EQ(again.configList[0], files.configList[0]);
    EXPECT_EQ(again.configList[1], files.configList[2]);
    EXPECT_EQ(again.loadModules(), mods);

    files.saveWatchdog({true, 30, "FF00"});
    EXPECT_EQ(platform::fromCp1251(*platform::readFile(files.watchdogPath())),
              "[Cfg]\r\nUse=1\r\nTimeout=30\r\nConfig=FF00\r\n");
    EXPECT_EQ(again.loadWatchdog(), (WatchdogSettings{true, 30, "FF00"}));
}

TEST(StationServerFiles, FailedLegacyWriteIsOfferedForRetry) {
    TempProject project;
    TStationServerFiles files(project.projectFile(), 0);
    files.configList = {{true, 1, "a", "m", "d"}};
    // A folder in place of AcqServer.cfg makes the write fail.
    project.makeFolder("AcqServer/AcqServer.cfg/x");
    int asked = 0;
    std::string caption, text;
    EXPECT_FALSE(files.saveLegacyListAndMods({}, [&](const std::string &c, const std::string &t) {
        caption = c;
        text = t;
        return ++asked < 2; // retry once, then give up
    }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(caption, "Ошибка");
    EXPECT_EQ(text.rfind("Файл " + files.legacyListPath() + ":\n", 0), 0u) << text;
    EXPECT_FALSE(fileExists(files.modsPath()));
}

TEST(StationServerFiles, BackupsOfPerConfigurationFilesAndHex) {
    TempProject project;
    TStationServerFiles files(project.projectFile(), 0);
    project.writeText("AcqServer/DevLibCfg3", "bin");
    project.writeText("AcqServer/DevLibCfg3.xml", "xml");
    project.writeText("AcqServer/DevLibCfg3.xmlbak", "old");
    files.backupOnDelete(3);
    EXPECT_FALSE(fileExists(files.configFileBase(3)));
    EXPECT_EQ(*platform::readFile(files.configFileBase(3) + ".bak"), "bin");
    EXPECT_EQ(*platform::readFile(files.configFileBase(3) + ".xmlbak"), "xml");

    project.writeText("AcqServer/DevLibCfg3", "new");
    files.backupOnAdd(3);
    EXPECT_EQ(*platform::readFile(files.configFileBase(3) + ".bak"), "new");
    EXPECT_FALSE(TStationServerFiles::backupFile(files.configFileBase(44), ".bak"));

    EXPECT_EQ(TStationServerFiles::hexToBytes("0A1b"), std::string("\x0A\x1B"));
    EXPECT_EQ(TStationServerFiles::hexToBytes("ABC"), std::string("\xAB\xC0"));
    EXPECT_EQ(TStationServerFiles::bytesToHex(std::string("\x00\xFE", 2)), "00FE");
}

} // namespace
