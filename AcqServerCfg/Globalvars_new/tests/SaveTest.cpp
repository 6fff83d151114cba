// Saving a configuration's two files and loading them back.
#include "DriverTestSupport.h"

#include <QProcess>
#include <csignal>
#include <cstring>
#include <limits>
#include <sstream>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace cfgtest;
using namespace std::string_literals;

namespace {

// Counts pieces, not bytes: 50 times "к" is 50 letters but 100 bytes of UTF-8. With n of 0 or less
// the result is empty.
std::string repeat(const std::string &piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

bool xmllintAccepts(const std::string &file, std::string &output) {
    QProcess p;
    // Puts the error stream into the same output, so that the caller can print xmllint's
    // complaints when the check fails.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // With --noout the document itself is not printed, which leaves only the diagnostics in the
    // output.
    p.start("xmllint", {"--noout", QString::fromStdString(file)});
    p.waitForFinished(30000);
    output = p.readAll().toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool exists(const std::string &p) {
    return QFileInfo::exists(QString::fromStdString(p));
}

// Works with configuration 1 in a fresh project folder. A test calls open() or openQuiet() to
// start the driver, then build() and perhaps addLarge() to fill the driver and the module's
// arrays, and then SaveDeviceConfig. That order matters, because devices take the module's
// ConfigId when they are added. The host must stay the last member, since its initialiser uses the
// project and program folders.
class Saving : public ::testing::Test {
  protected:
    void SetUp() override {
        program.addDriver("SimDriver", "Drivers/Sim/SimDriver.so");
        program.addDriver("SimDriverRequired", "Drivers/Required/SimDriverRequired.so");
        program.addDriver("SimDriverNoNames", "Drivers/NoNames/SimDriverNoNames.so");
    }
    std::string prefix() const { return project.folder() + "AcqServer/DevLibCfg"; }
    // The binary file's path. The other files of the configuration add a suffix to it: .xml, .tmp,
    // .xml.tmp, .bak and .xmlbak.
    std::string base(int id = 1) const { return prefix() + std::to_string(id); }
    ServerConfig config(const std::string &driver = "Drivers\\Sim\\SimDriver.so") const {
        return ServerConfig{true, 1, "Котельная", driver, "Имитатор устройств - " + driver};
    }
    // Initialises the driver with the switches (the library block of configuration 9's file), for
    // configuration 1, whose files stay as they are.
    void open(MODULE &m, const std::string &switches, const std::string &driver = "Drivers\\Sim\\SimDriver.so") {
        // The switches are separated by line breaks, so the call log's path follows on a line of
        // its own.
        writeLibraryBlock(base(9), switches + "\ncallLog=" + calls.file());
        ServerConfig c = config(driver);
        c.id = 9;
        ASSERT_TRUE(m.InitializeConfig(c));
        // Has to come before any device is added: addSimDevice copies ConfigId into the device's
        // cfgId, and devices left with 9 would not belong to configuration 1.
        m.ConfigId = 1;
    }
    // Three devices, one of them with a second group, names and descriptions beyond the fields.
    void build(MODULE &m) {
        // 6 characters and 50 letters make 56, more than the 46 that the binary record keeps.
        addSimDevice(m, 0, "Котёл " + repeat("к", 50),
                     {{"Пила", analog(simdriver::Ramp)}, {"Ключ", discrete(simdriver::SetPoint, 1)}}, 1, 0);
        m.Devices.back().description = repeat("о", 300);
        addSimDevice(m, 1, "Насос", {{"Уставка", analog(simdriver::SetPoint, 0, 10, 3)}}, 3, 1);
        GroupTree g;
        g.id = 2;
        g.deviceId = 1;
        g.name = "Вторая";
        g.description = "группа";
        m.Groups.push_back(g);
        // addSimDevice only makes a root group, so the tag of the second group is handed to the
        // driver here, and the handle it returns is stored in the record by hand.
        std::string b = simdriver::encodeTag(analog(simdriver::Sine, -5, 5));
        int32_t h = -1;
        m.F.ADDTAGS(0, m.Devices[1].handle, 1, b.data(), &h);
        TagTree t;
        t.id = 4;
        t.groupId = 2;
        t.name = repeat("Т", 60);
        t.description = repeat("д", 260);
        t.handle = h;
        t.deviceHandle = m.Devices[1].handle;
        m.Tags.push_back(t);
        // A device with a group but no tags. The first tag id of 5 is therefore never used.
        addSimDevice(m, 2, "Пустой", {}, 5, 3);
    }

    // The driver without the call log, for configurations of many tags.
    void openQuiet(MODULE &m) {
        writeLibraryBlock(base(9), "x=1");
        ServerConfig c = config();
        c.id = 9;
        ASSERT_TRUE(m.InitializeConfig(c));
        m.ConfigId = 1;
    }
    // A device of n tags after those of build(): its files are written in many pieces.
    void addLarge(MODULE &m, int n) {
        std::vector<std::pair<std::string, simdriver::TagBlock>> tags;
        for (int i = 0; i < n; ++i)
            tags.push_back({"Тег " + std::to_string(i), i % 2 ? discrete(simdriver::Toggle) : analog(simdriver::Ramp)});
        addSimDevice(m, 3, "Большое", tags, 100, 4);
    }

    testing_support::TempProject project;
    ProgramFolder program;
    CallLog calls;
    TestHost host{program.path(), prefix()};
};

TEST_F(Saving, RoundTripGivesBackTheSameRecords) {
    std::vector<DeviceTree> devices;
    std::vector<GroupTree> groups;
    std::vector<TagTree> tags;
    std::string event;
    {
        MODULE m(&host.host);
        open(m, "x=1");
        build(m);
        // Deleted records are written nowhere.
        addSimDevice(m, 9, "Удалённый", {{"X", analog(simdriver::Ramp)}}, 90, 9);
        // Only the device is marked as deleted. Its group 9 and tag 90 keep valid ids, so the save
        // has to leave them out because of their device.
        m.Devices.back().id = -1;
        m.Tags[0].id = -1;
        TSaveDeviceConfigHooks hooks;
        hooks.Event = [&](const std::string &e) { event = e; };
        ASSERT_TRUE(SaveDeviceConfig(m, config(), hooks));
        // Collects what must come back: tags 2, 3 and 4. Tag 1 is deleted, and tag 90 sits in the
        // deleted device's group 9.
        for (const TagTree &t : m.Tags)
            if (t.id >= 0 && t.groupId != 9)
                tags.push_back(t);
        for (const DeviceTree &d : m.Devices)
            if (d.id >= 0)
                devices.push_back(d);
        // The first four groups are those of build(). The fifth belongs to the deleted device.
        groups.assign(m.Groups.begin(), m.Groups.begin() + 4);
    }
    const auto size = platform::readFile(base())->size();
    EXPECT_EQ(event, "Сохранена конфигурация \"Котельная\". Размер - " + std::to_string(size) + " байт.");
    EXPECT_FALSE(exists(base() + ".bak")) << "the first save makes no backup";
    EXPECT_FALSE(exists(base() + ".xmlbak"));
    EXPECT_FALSE(exists(base() + ".tmp"));
    std::string lint;
    EXPECT_TRUE(xmllintAccepts(base() + ".xml", lint)) << lint;

    // The XML file holds the whole texts; the binary file cuts them to their fields.
    const std::string xml = *platform::readFile(base() + ".xml");
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(xml.find(repeat("Т", 60)), std::string::npos);
    EXPECT_NE(xml.find(repeat("д", 260)), std::string::npos);
    EXPECT_EQ(xml.find("Удалённый"), std::string::npos);
    QFile f(QString::fromStdString(base()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads the binary file without a driver, so the names are seen as they were cut and not as a
    // driver would give them again.
    TDeviceConfig tree;
    ASSERT_TRUE(devcfg::readBinaryTree(f, 1, tree));
    ASSERT_EQ(tree.Devices.size(), 3u);
    // 46 characters are left: the 6 of "Котёл " and 40 letters. The tag name below is cut to the
    // same length, while the descriptions keep 252 letters for a device and 248 for a tag.
    EXPECT_EQ(tree.Devices[0].name, "Котёл " + repeat("к", 40));
    EXPECT_EQ(tree.Devices[0].description, repeat("о", 252));
    ASSERT_EQ(tree.Tags.size(), 3u) << "the deleted tag is not written";
    EXPECT_EQ(tree.Tags[2].name, repeat("Т", 46));
    EXPECT_EQ(tree.Tags[2].description, repeat("д", 248));

    // Loading both files gives back the same ids, names, descriptions, types and sources.
    for (bool fromXml : {true, false}) {
        SCOPED_TRACE(fromXml ? "XML" : "binary");
        if (!fromXml)
            QFile::remove(QString::fromStdString(base() + ".xml"));
        MODULE m(&host.host);
        ASSERT_TRUE(m.InitializeConfig(config()));
        EXPECT_EQ(m.LoadConfiguration(), 0);
        ASSERT_EQ(m.Devices.size(), devices.size());
        for (size_t i = 0; i < devices.size(); ++i) {
            EXPECT_EQ(m.Devices[i].id, devices[i].id);
            // From the binary file the cut name comes back whole: the driver names the device again.
            EXPECT_EQ(m.Devices[i].name, devices[i].name);
            EXPECT_EQ(m.Devices[i].rootGroupId, devices[i].rootGroupId);
            EXPECT_FALSE(m.Devices[i].refused);
        }
        ASSERT_EQ(m.Groups.size(), groups.size());
        for (size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(m.Groups[i].id, groups[i].id);
            EXPECT_EQ(m.Groups[i].name, groups[i].name);
            EXPECT_EQ(m.Groups[i].description, groups[i].description);
        }
        ASSERT_EQ(m.Tags.size(), tags.size());
        for (size_t i = 0; i < tags.size(); ++i) {
            EXPECT_EQ(m.Tags[i].id, tags[i].id);
            EXPECT_EQ(m.Tags[i].type, tags[i].type);
            EXPECT_EQ(m.Tags[i].groupId, tags[i].groupId);
            // Tag names and descriptions come back cut from the binary file, so they are compared
            // only for the XML file.
            if (fromXml) {
                EXPECT_EQ(m.Tags[i].name, tags[i].name);
                EXPECT_EQ(m.Tags[i].description, tags[i].description);
                EXPECT_EQ(m.Tags[i].source, m.TagSource(m.Tags[i]));
            }
            // A handle starts as -1, so 0 or more shows that the driver accepted the tag.
            EXPECT_GE(m.Tags[i].handle, 0);
        }
        // The blocks came back: the set point's value of 3.
        TTagValue v{};
        // Index 1 is tag 3, since the deleted tag 1 is no longer in the list. Its initial value
        // was part of the block that the driver got back.
        ASSERT_EQ(m.F.READTAG(0, m.Devices[1].handle, m.Tags[1].handle, &v), 0);
        EXPECT_FLOAT_EQ(v.Value.AsFloat, 3.0f);
    }
}

TEST_F(Saving, NoDevicesNoLibraryBlockEmptyBlocks) {
    // A driver without GETCONFIGLIB and a configuration without devices.
    MODULE m(&host.host);
    open(m, "x=1", "Drivers\\Required\\SimDriverRequired.so");
    // Makes sure that this variant really has no GETCONFIGLIB, without which the test would check
    // nothing.
    ASSERT_EQ(m.F.GETCONFIGLIB, nullptr);
    ASSERT_TRUE(SaveDeviceConfig(m, config("Drivers\\Required\\SimDriverRequired.so")));
    const std::string bin = *platform::readFile(base());
    // The 4-byte length of the empty library block, the 275-byte configuration record and three
    // 4-byte counts for devices, groups and tags: 291 bytes.
    EXPECT_EQ(bin.size(), 4u + 275 + 12);
    EXPECT_EQ(bin.substr(0, 4), std::string(4, '\0'));
    EXPECT_EQ(bin.substr(4 + 275), std::string(12, '\0'));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((base() + ".xml").c_str()));
    const pugi::xml_node root = doc.child("SDD_cnfg");
    ASSERT_TRUE(root.child("module"));
    EXPECT_STREQ(root.child("module").attribute("cfg").value(), "");
    // The module element is written even without a library block, and no device follows it.
    EXPECT_FALSE(root.child("module").next_sibling());
}

TEST_F(Saving, WithoutGetNameTagTheStoredSourceIsSaved) {
    MODULE m(&host.host);
    open(m, "x=1", "Drivers\\NoNames\\SimDriverNoNames.so");
    ASSERT_EQ(m.F.GETNAMETAG, nullptr);
    addSimDevice(m, 0, "Котёл", {{"Пила", analog(simdriver::Ramp)}}, 1, 0);
    // Set after the device was added, and with a text that the driver does not know, so finding it
    // in the file shows that the stored source was used.
    m.Tags[0].source = "старый источник";
    EXPECT_EQ(m.DeviceName(m.Devices[0]), "Котёл");
    ASSERT_TRUE(SaveDeviceConfig(m, config("Drivers\\NoNames\\SimDriverNoNames.so")));
    const std::string xml = *platform::readFile(base() + ".xml");
    EXPECT_NE(xml.find("src=\"старый источник\""), std::string::npos);
}

TEST_F(Saving, FailuresLeaveThePreviousPairIntact) {
    {
        MODULE m(&host.host);
        open(m, "x=1");
        build(m);
        ASSERT_TRUE(SaveDeviceConfig(m, config()));
    }
    // The bytes of the good pair. Each failure below is compared with them.
    const std::string oldBin = *platform::readFile(base()), oldXml = *platform::readFile(base() + ".xml");

    // The second series of driver calls fails: both new files stay temporary.
    {
        MODULE m(&host.host);
        // There are three devices, so calls 1 to 3 belong to the first series and call 4 is the
        // first of the second.
        open(m, "throw=GETCONFIGDEVICE@4");
        build(m);
        std::vector<std::string> reports;
        TSaveDeviceConfigHooks hooks;
        // The code is put directly before the text, so "126Исключение" checks both in one string.
        hooks.Log = [&](uint16_t code, const std::string &text) { reports.push_back(std::to_string(code) + text); };
        EXPECT_FALSE(SaveDeviceConfig(m, config(), hooks));
        EXPECT_EQ(reports, std::vector<std::string>{"126Исключение в функции \"GetConfigDevice\":\n"
                                                    "Имитатор: исключение в GETCONFIGDEVICE"});
        EXPECT_EQ(*platform::readFile(base()), oldBin);
        EXPECT_EQ(*platform::readFile(base() + ".xml"), oldXml);
    }
    // A driver result other than 0.
    {
        MODULE m(&host.host);
        // The third of four GETCONFIGTAG calls returns 5. Any result other than 0 ends the save,
        // even though nothing was thrown.
        open(m, "result=GETCONFIGTAG:5@3");
        build(m);
        std::vector<std::string> reports;
        TSaveDeviceConfigHooks hooks;
        hooks.Log = [&](uint16_t, const std::string &text) { reports.push_back(text); };
        EXPECT_FALSE(SaveDeviceConfig(m, config(), hooks));
        EXPECT_EQ(reports, std::vector<std::string>{"Ошибка при вызове функции  GetConfigTag"});
    }
    // The final rename fails: Cancel keeps the previous pair, Retry then puts the new one in place
    // with the previous as the backup.
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "cancel");
        ASSERT_EQ(*platform::readFile(base()), oldBin);
        MODULE m(&host.host);
        ASSERT_TRUE(m.InitializeConfig(config()));
        build(m);
        int renames = 0, boxes = 0;
        TSaveDeviceConfigHooks hooks;
        hooks.Rename = [&](const std::string &from, const std::string &to, std::string &error) {
            // The counter only moves for renames onto the binary file. The first of them fails,
            // and the repeat after Retry finds 1 and goes through.
            if (to == base() && renames++ == 0) {
                error = "Операция не позволена";
                return false;
            }
            // All other renames are really carried out, so the backup files below are real ones.
            return ::rename(from.c_str(), to.c_str()) == 0;
        };
        hooks.Retry = [&](const std::string &prefixText, const std::string &error) {
            ++boxes;
            // The box names the temporary file, the source of the failed rename.
            EXPECT_EQ(prefixText, "Файл " + base() + ".tmp:\n");
            EXPECT_EQ(error, "Операция не позволена");
            return retry;
        };
        EXPECT_EQ(SaveDeviceConfig(m, config(), hooks), retry);
        EXPECT_EQ(boxes, 1);
        if (!retry) {
            EXPECT_EQ(*platform::readFile(base()), oldBin);
            EXPECT_EQ(*platform::readFile(base() + ".xml"), oldXml);
            // After Cancel the new data stays beside the old pair as temporary files and is not
            // deleted.
            EXPECT_TRUE(exists(base() + ".tmp"));
            EXPECT_TRUE(exists(base() + ".xml.tmp"));
            // The previous pair still loads.
            MODULE again(&host.host);
            ASSERT_TRUE(again.InitializeConfig(config()));
            again.LoadDeviceConfig();
            EXPECT_EQ(again.Devices.size(), 3u);
        } else {
            // Both backups hold the previous bytes, so the two files were replaced as a pair.
            EXPECT_EQ(*platform::readFile(base() + ".bak"), oldBin);
            EXPECT_EQ(*platform::readFile(base() + ".xmlbak"), oldXml);
            EXPECT_NE(*platform::readFile(base()), oldBin);
            EXPECT_FALSE(exists(base() + ".tmp"));
        }
    }
}

TEST_F(Saving, RefusedDevicesAndTagsSurviveASaveByteForByte) {
    // The XML file of a first save, then a load in which the driver refuses the first device and
    // the first tag of the others.
    {
        MODULE m(&host.host);
        open(m, "x=1");
        build(m);
        ASSERT_TRUE(SaveDeviceConfig(m, config()));
    }
    pugi::xml_document before;
    ASSERT_TRUE(before.load_file((base() + ".xml").c_str()));
    // Prints the first element at the path with everything below it, so a device is compared
    // together with its groups and tags.
    auto element = [](const pugi::xml_document &doc, const char *path) {
        std::ostringstream out;
        doc.first_element_by_path(path).print(out);
        return out.str();
    };
    const std::string firstDevice = element(before, "/SDD_cnfg/dev");
    // The same pair with other switches in the library block.
    {
        std::string bin = *platform::readFile(base());
        // The file starts with the length of the library block and the block itself. Both are
        // replaced, and everything after them keeps its bytes although the new block has another
        // length. The XML file is not touched.
        int32_t len = 0;
        std::memcpy(&len, bin.data(), 4);
        std::string block = "refuseDevice=1\nrefuseTag=1\ncallLog=" + calls.file();
        const int32_t n = static_cast<int32_t>(block.size());
        bin.replace(0, 4 + size_t(len), std::string(reinterpret_cast<const char *>(&n), 4) + block);
        platform::replaceFile(base(), bin);
    }
    {
        MODULE m(&host.host);
        ASSERT_TRUE(m.InitializeConfig(config()));
        ASSERT_EQ(m.LoadConfiguration(), 0);
        ASSERT_TRUE(m.Devices[0].refused);
        // Index 2 is tag 3. The tags 1 and 2 of the refused device are never handed to the driver,
        // so its refuseTag count starts with the next device.
        ASSERT_TRUE(m.Tags[2].refused) << "the first tag handed to ADDTAGS: the second device's";
        // The driver holds no block for what it refused, so the save has to write the
        // configuration kept from the load.
        ASSERT_TRUE(SaveDeviceConfig(m, config()));
    }
    pugi::xml_document after;
    ASSERT_TRUE(after.load_file((base() + ".xml").c_str()));
    EXPECT_EQ(element(after, "/SDD_cnfg/dev"), firstDevice) << "the refused device, its groups and tags";
    std::ostringstream tagBefore, tagAfter;
    // The second device, its first group and its first tag: the tag that was refused.
    before.child("SDD_cnfg").child("dev").next_sibling("dev").child("grp").child("tag").print(tagBefore);
    after.child("SDD_cnfg").child("dev").next_sibling("dev").child("grp").child("tag").print(tagAfter);
    EXPECT_EQ(tagAfter.str(), tagBefore.str());
    // At the next load the driver is asked again for every device.
    calls.clear();
    MODULE m(&host.host);
    ASSERT_TRUE(m.InitializeConfig(config()));
    ASSERT_EQ(m.LoadConfiguration(), 0);
    // One call for each device, including the one that was refused last time and saved from its
    // stored data.
    EXPECT_EQ(calls.count("ADDDEVICE"), 3);
}

// The two files as the document component and a plain record writer make them from the same
// module and driver: the reference the writer must match byte for byte.
std::pair<std::string, std::string> referenceFiles(MODULE &m, int32_t configId, const ServerConfig &config) {
    // Copies the driver's bytes into a string. A null pointer or a size of 0 or less gives an
    // empty one.
    auto blob = [](TMddBlob b) { return b.Data && b.Size > 0 ? std::string(static_cast<const char *>(b.Data), size_t(b.Size)) : std::string(); };
    auto deviceBlock = [&](const DeviceTree &d) {
        TMddBlob b{};
        m.F.GETCONFIGDEVICE(0, d.handle, &b);
        return blob(b);
    };
    auto tagBlock = [&](const DeviceTree &d, const TagTree &t) {
        TMddBlob b{};
        m.F.GETCONFIGTAG(0, d.handle, t.handle, &b);
        return blob(b);
    };
    // Appends the bytes of a value as they are in memory, for the counts as well as for whole
    // records.
    auto put = [](std::string &out, const auto &v) { out.append(reinterpret_cast<const char *>(&v), sizeof(v)); };
    std::string library;
    if (m.F.GETCONFIGLIB) {
        TMddBlob b{};
        m.F.GETCONFIGLIB(0, &b);
        library = blob(b);
    }
    std::vector<const DeviceTree *> devices;
    for (const DeviceTree &d : m.Devices)
        if (d.id >= 0 && d.cfgId == configId)
            devices.push_back(&d);
    auto groupsOf = [&](const DeviceTree &d) {
        std::vector<const GroupTree *> out;
        for (const GroupTree &g : m.Groups)
            if (g.id >= 0 && g.deviceId == d.id)
                out.push_back(&g);
        return out;
    };
    auto tagsOf = [&](const GroupTree &g) {
        std::vector<const TagTree *> out;
        for (const TagTree &t : m.Tags)
            if (t.id >= 0 && t.groupId == g.id)
                out.push_back(&t);
        return out;
    };
    // The order is: length and bytes of the library block, configuration record, device count and
    // records, group count and records, tag count and records, then the blocks of each device.
    std::string bin;
    put(bin, int32_t(library.size()));
    bin += library;
    put(bin, TStationServerFiles::toRecord(config));
    put(bin, int32_t(devices.size()));
    for (const DeviceTree *d : devices)
        put(bin, devcfg::toRecord(*d));
    // Group and tag records are collected apart because their counts come before them and are
    // known only after the walk. The walk goes by device, group and tag, so the records follow
    // that order and not the order of the module's arrays.
    std::string groupRecords, tagRecords;
    int32_t groups = 0, tags = 0;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("SDD_cnfg");
    root.append_child("module").append_attribute("cfg") = BytesToHex(library).c_str();
    for (const DeviceTree *d : devices) {
        pugi::xml_node dev = root.append_child("dev");
        dev.append_attribute("id") = d->id;
        dev.append_attribute("name") = d->name.c_str();
        dev.append_attribute("descr") = d->description.c_str();
        dev.append_attribute("cfg") = BytesToHex(deviceBlock(*d)).c_str();
        for (const GroupTree *g : groupsOf(*d)) {
            put(groupRecords, devcfg::toRecord(*g));
            ++groups;
            pugi::xml_node grp = dev.append_child("grp");
            grp.append_attribute("id") = g->id;
            grp.append_attribute("name") = g->name.c_str();
            grp.append_attribute("descr") = g->description.c_str();
            for (const TagTree *t : tagsOf(*g)) {
                put(tagRecords, devcfg::toRecord(*t));
                ++tags;
                pugi::xml_node tag = grp.append_child("tag");
                tag.append_attribute("id") = t->id;
                // Calls GETNAMETAG without a check, so this reference fits only drivers that have
                // it.
                tag.append_attribute("src") = FromDriverText(m.F.GETNAMETAG(0, d->handle, t->handle)).c_str();
                tag.append_attribute("name") = t->name.c_str();
                tag.append_attribute("type") = int(t->type);
                tag.append_attribute("descr") = t->description.c_str();
                tag.append_attribute("cfg") = BytesToHex(tagBlock(*d, *t)).c_str();
            }
        }
    }
    put(bin, groups);
    bin += groupRecords;
    put(bin, tags);
    bin += tagRecords;
    // For each device: the length of its block, the block, the number of its tags, the total size
    // of their blocks, and the blocks one after another. No length is stored for a single tag.
    for (const DeviceTree *d : devices) {
        const std::string block = deviceBlock(*d);
        put(bin, int32_t(block.size()));
        bin += block;
        std::string blocks;
        int32_t count = 0;
        for (const GroupTree *g : groupsOf(*d))
            for (const TagTree *t : tagsOf(*g)) {
                blocks += tagBlock(*d, *t);
                ++count;
            }
        put(bin, count);
        put(bin, int32_t(blocks.size()));
        bin += blocks;
    }
    std::ostringstream xml;
    // Written by hand, and pugixml is told below to leave its own declaration out, so that there
    // is exactly one with this text.
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    doc.save(xml, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return {xml.str(), bin};
}

TEST_F(Saving, BothFilesAreWhatTheDocumentComponentAndTheRecordsGive) {
    MODULE m(&host.host);
    open(m, "x=1");
    build(m);
    // Every byte in the texts (the markup characters, the control bytes, bytes that are no UTF-8),
    // a device without groups, a group without tags, extreme ids and deleted records between.
    std::string every;
    // An int counter, because a char cannot count up to 256. Byte 0 is left out, as it would end
    // the text at c_str(). The line with "a\0b" covers it.
    for (int c = 1; c < 256; ++c)
        every += static_cast<char>(c);
    m.Devices[0].name = "<&>\"'" + every;
    m.Groups[0].description = every + "\t\r\n";
    // The s suffix keeps the zero byte inside the string. The reference passes c_str(), so its XML
    // text ends after "a", and the writer has to do the same.
    m.Tags[0].description = "a\0b"s + every;
    m.Tags[1].name = "";
    m.Tags[1].id = std::numeric_limits<int32_t>::max();
    DeviceTree bare;
    bare.id = 7;
    bare.cfgId = m.ConfigId;
    bare.name = "Без групп";
    bare.handle = m.F.ADDDEVICE(0, simdriver::encodeDevice("bare").data());
    m.Devices.push_back(bare);
    // A deleted group that still names the existing device 1. It must be neither written nor
    // counted.
    m.Groups.push_back({-1, 1, "удалённая", ""});
    // Belongs to device 7 added above and has no tags, so its element stays empty.
    m.Groups.push_back({6, 7, "Пустая", "&"});
    ASSERT_TRUE(SaveDeviceConfig(m, config()));
    // Made from the same module right after the save, so the driver still holds the same blocks
    // and handles.
    const auto [xml, bin] = referenceFiles(m, m.ConfigId, config());
    EXPECT_EQ(*platform::readFile(base() + ".xml"), xml);
    EXPECT_EQ(*platform::readFile(base()), bin);
    // The reported size is that of the binary file alone, without the XML.
    EXPECT_EQ(LastSavedConfigSize(), static_cast<int64_t>(bin.size()));
}

TEST_F(Saving, LargeFilesWrittenInPiecesAreWhatTheDocumentComponentAndTheRecordsGive) {
    MODULE m(&host.host);
    openQuiet(m);
    build(m);
    addLarge(m, 40000);
    ASSERT_TRUE(SaveDeviceConfig(m, config()));
    const auto [xml, bin] = referenceFiles(m, m.ConfigId, config());
    // 12 << 20 is 12,582,912 bytes. If the file were smaller, the comparison would no longer cover
    // writing in many pieces.
    ASSERT_GT(bin.size(), size_t(12) << 20); // many buffers, and syncs on the way
    // A plain comparison in EXPECT_TRUE, so that a failure does not print megabytes of file
    // content.
    EXPECT_TRUE(*platform::readFile(base() + ".xml") == xml);
    EXPECT_TRUE(*platform::readFile(base()) == bin);
    EXPECT_EQ(LastSavedConfigSize(), static_cast<int64_t>(bin.size()));
}

// A file that cannot be written whole (here: past the process's file size limit) fails the save
// with its report and leaves the previous pair; the XML file's error comes first.
TEST_F(Saving, AFileThatCannotBeWrittenWholeFailsTheSave) {
    {
        MODULE m(&host.host);
        open(m, "x=1");
        build(m);
        ASSERT_TRUE(SaveDeviceConfig(m, config()));
    }
    const std::string oldBin = *platform::readFile(base()), oldXml = *platform::readFile(base() + ".xml");
    struct sigaction ignore {}, before {};
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const struct {
        rlim_t limit;
        // 1 MiB is less than the XML file needs, so that file fails. 6 MiB lets the XML through
        // but not the larger binary file.
        std::string file;
    } cases[] = {{rlim_t(1) << 20, base() + ".xml.tmp"}, {rlim_t(6) << 20, base() + ".tmp"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        MODULE m(&host.host);
        openQuiet(m);
        build(m);
        addLarge(m, 30000); // about 4 MB of XML, 10 MB of records
        std::vector<std::string> reports;
        TSaveDeviceConfigHooks hooks;
        hooks.Log = [&](uint16_t code, const std::string &text) { reports.push_back(std::to_string(code) + text); };
        rlimit limited = unlimited;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards.
        limited.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        // The result is kept and the limit lifted before anything is checked, so that no other
        // write of the test runs into it.
        const bool saved = SaveDeviceConfig(m, config(), hooks);
        setrlimit(RLIMIT_FSIZE, &unlimited);
        EXPECT_FALSE(saved);
        ASSERT_EQ(reports.size(), 1u);
        // Only the start is compared, because the system's own error text follows it.
        EXPECT_EQ(reports[0].rfind("126Не удалось записать файл " + c.file + ": ", 0), 0u) << reports[0];
        EXPECT_TRUE(*platform::readFile(base()) == oldBin);
        EXPECT_TRUE(*platform::readFile(base() + ".xml") == oldXml);
    }
    // The signal handling belongs to the whole process, so the former setting is put back for the
    // tests that follow.
    sigaction(SIGXFSZ, &before, nullptr);
}

TEST_F(Saving, TheConfigurationListWithCyrillicNamesIsWellFormed) {
    TStationServerFiles files(project.projectFile(), 0);
    // The second entry has markup characters and quotes in its name, and both have Cyrillic texts,
    // so escaping and encoding are tested together.
    files.configList = {{true, 0, "Котельная №1", "Drivers\\Sim\\SimDriver.so", "Имитатор устройств"},
                        {false, 3, "Насосная <2> & \"ввод\"", "Drivers\\Sim\\SimDriver.so", "описание"}};
    files.saveConfigList();
    const std::string bytes = *platform::readFile(files.configListXmlPath());
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", 0), 0u);
    // Checks the bytes themselves: a file in UTF-8 under a windows-1251 declaration would pass the
    // line above.
    EXPECT_FALSE(platform::isValidUtf8(bytes)) << "windows-1251 bytes";
    std::string lint;
    EXPECT_TRUE(xmllintAccepts(files.configListXmlPath(), lint)) << lint;
    TStationServerFiles again(project.projectFile(), 0);
    // The load returns false here although the list was read, as the comparison of all entries
    // below shows.
    EXPECT_FALSE(again.loadConfigList());
    EXPECT_EQ(again.configList, files.configList);
}

} // namespace
