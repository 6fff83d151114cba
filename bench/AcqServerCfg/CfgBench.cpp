// (1) A configuration of 100 devices x 1 000 tags of the simulator: SaveDeviceConfig,
//     LoadDeviceConfig and LoadLegacyConfig beside a plain pugixml parse and save of the same XML
//     file and a plain read and write of the same binary file, five rounds. Targets: the XML save at most
//     2 x the plain work in wall time, the XML load at most 2 x the plain parse in processor time (of all
//     threads; the wall time is printed beside), the binary load at most 3 x. The plain save writes the
//     XML file without flushing it to the disk.
// (2) TagCalc.so over 10 000 simulator tags: one poll cycle's driver calls through MULTIREADTAGS
//     beside READTAG per tag, and READPASSPORT of a driver passport beside one of a catalogue
//     passport (both answer from memory).
#include "Globalvars_new.h"
#include "ServerCore.h"
#include "SimConfig.h"
#include "TempProject.h"
#include "RatioRuns.h"

#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <pugixml.hpp>
#include <sstream>
#include <sys/resource.h>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Processor time of the whole process (all its threads), in seconds.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void copyDriver(const std::string &programFolder) {
    QDir().mkpath(QString::fromStdString(programFolder + "Drivers/Simulator"));
    QFile::copy(QString::fromStdString(platform::programFolder() + "Drivers/Simulator/SimDriver.so"),
                QString::fromStdString(programFolder + "Drivers/Simulator/SimDriver.so"));
}

TMddHost hostOf(const std::string &programFolder, const std::string &prefix) {
    TMddHost h;
    h.ProgramFolder = programFolder;
    h.ConfigFilePrefix = prefix;
    h.AppWindow = h.OwnerWindow = [] { return TMddWindow(0); };
    h.Log = [](uint16_t, const std::string &, platform::MessageIcon) {};
    return h;
}

// Devices x tags through the driver into the module's arrays, as the device view would.
void build(MODULE &m, int devices, int tags) {
    int32_t tagId = 1;
    for (int d = 0; d < devices; ++d) {
        const std::string cfg = simdriver::encodeDevice(platform::toCp1251("Устройство " + std::to_string(d)));
        DeviceTree dev;
        dev.id = d;
        dev.cfgId = m.ConfigId;
        dev.name = "Устройство " + std::to_string(d);
        dev.description = "Описание устройства";
        dev.handle = m.F.ADDDEVICE(0, cfg.data());
        dev.rootGroupId = d;
        m.Groups.push_back({d, d, "RootGroup", ""});
        std::string blocks;
        for (int t = 0; t < tags; ++t) {
            simdriver::TagBlock b;
            b.kind = t % 2 ? MDD_TAG_DISCRETE : MDD_TAG_ANALOG;
            b.signal = t % 2 ? simdriver::Toggle : simdriver::Ramp;
            blocks += simdriver::encodeTag(b);
        }
        std::vector<int32_t> handles(size_t(tags), -1);
        m.F.ADDTAGS(0, dev.handle, tags, blocks.data(), handles.data());
        for (int t = 0; t < tags; ++t) {
            TagTree tag;
            tag.id = tagId++;
            tag.groupId = d;
            tag.name = "Тег " + std::to_string(tag.id);
            tag.description = "Описание тега " + std::to_string(tag.id);
            tag.type = t % 2 ? MDD_TAG_DISCRETE : MDD_TAG_ANALOG;
            tag.handle = handles[size_t(t)];
            tag.deviceHandle = dev.handle;
            m.Tags.push_back(tag);
        }
        m.Devices.push_back(dev);
    }
}

// One round: the save and its plain counterpart, then the loads and theirs, all on the same files.
struct Round {
    double save = 0, plainSave = 0, loadXml = 0, plainParse = 0, loadBin = 0, plainBinRead = 0;
    double loadXmlCpu = 0, plainParseCpu = 0; // processor time of all threads
    size_t xmlBytes = 0, binBytes = 0;
};

// Where the first round's saved files are copied (CfgBench 1 <folder>), for comparing two builds.
std::string g_keepFolder;

Round configurationRound() {
    testing_support::TempFolder dir;
    const std::string program = dir.path() + "program/";
    copyDriver(program);
    const std::string prefix = dir.path() + "DevLibCfg";
    TMddHost host = hostOf(program, prefix);
    const ServerConfig cfg{true, 1, "Имитатор", "Drivers\\Simulator\\SimDriver.so", "Имитатор"};
    const std::string base = prefix + "1";
    Round r;
    {
        MODULE m(&host);
        m.InitializeLibrary(cfg.moduleName);
        m.ConfigId = 1;
        build(m, 100, 1000);
        const auto t0 = Clock::now();
        if (!SaveDeviceConfig(m, cfg)) {
            std::fprintf(stderr, "save failed\n");
            std::exit(1);
        }
        r.save = seconds(t0, Clock::now());
    }
    if (!g_keepFolder.empty()) {
        for (const char *suffix : {"", ".xml"})
            QFile::copy(QString::fromStdString(base + suffix), QString::fromStdString(g_keepFolder + "/DevLibCfg1" + suffix));
        g_keepFolder.clear();
    }
    r.xmlBytes = platform::readFile(base + ".xml")->size();
    r.binBytes = platform::readFile(base)->size();

    // Plain work: parse and save the same XML file, read and write the same binary file.
    double plainXmlSave = 0, plainBinWrite = 0;
    {
        const double c0 = cpuSeconds();
        auto t0 = Clock::now();
        pugi::xml_document doc;
        doc.load_file((base + ".xml").c_str());
        r.plainParse = seconds(t0, Clock::now());
        r.plainParseCpu = cpuSeconds() - c0;
        t0 = Clock::now();
        doc.save_file((dir.path() + "plain.xml").c_str(), "  ");
        plainXmlSave = seconds(t0, Clock::now());
    }
    {
        auto t0 = Clock::now();
        const std::string read = *platform::readFile(base);
        r.plainBinRead = seconds(t0, Clock::now());
        t0 = Clock::now();
        platform::replaceFile(dir.path() + "plain.bin", read);
        plainBinWrite = seconds(t0, Clock::now());
    }
    r.plainSave = plainXmlSave + plainBinWrite;
    {
        MODULE m(&host);
        m.InitializeConfig(cfg);
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        m.LoadDeviceConfig();
        r.loadXml = seconds(t0, Clock::now());
        r.loadXmlCpu = cpuSeconds() - c0;
    }
    {
        MODULE m(&host);
        m.InitializeConfig(cfg);
        const auto t0 = Clock::now();
        m.LoadLegacyConfig();
        r.loadBin = seconds(t0, Clock::now());
    }
    return r;
}

void configurationFiles() {
    std::vector<Round> rounds;
    for (int i = 0; i < 5; ++i)
        rounds.push_back(configurationRound());
    bench::RatioRuns save, load, loadCpu, legacy;
    for (const Round &r : rounds) {
        save.values.push_back(r.save / r.plainSave);
        load.values.push_back(r.loadXml / r.plainParse);
        loadCpu.values.push_back(r.loadXmlCpu / r.plainParseCpu);
        legacy.values.push_back(r.loadBin / r.plainBinRead);
    }
    const Round &r = rounds.back();
    std::printf("Configuration of 100 devices x 1000 tags (XML %zu bytes, binary %zu bytes), five rounds\n", r.xmlBytes,
                r.binBytes);
    std::printf("  last round: SaveDeviceConfig %.3f s, plain XML save + binary write %.3f s; LoadDeviceConfig %.3f s, "
                "plain XML parse %.3f s; LoadLegacyConfig %.3f s, plain binary read %.3f s\n",
                r.save, r.plainSave, r.loadXml, r.plainParse, r.loadBin, r.plainBinRead);
    bench::printRatio("  SaveDeviceConfig / plain XML save + binary write", save, 2, bench::Goal::AtMost);
    bench::printRatio("  processor time (all threads), LoadDeviceConfig / plain XML parse", loadCpu, 2,
                      bench::Goal::AtMost);
    bench::printRuns("  wall time, LoadDeviceConfig / plain XML parse", load);
    bench::printRatio("  LoadLegacyConfig / plain binary read", legacy, 3, bench::Goal::AtMost);
    std::printf("  peak memory %ld KiB\n", peakKb());
}

void pollAndRead() {
    // One poll cycle's driver calls.
    testing_support::TempFolder dir;
    const std::string program = dir.path() + "program/";
    copyDriver(program);
    TMddHost host = hostOf(program, dir.path() + "DevLibCfg");
    double multi = 0, single = 0;
    {
        MODULE m(&host);
        m.InitializeLibrary("Drivers\\Simulator\\SimDriver.so");
        m.ConfigId = 0;
        build(m, 10, 1000);
        std::vector<TMDDTag> items(m.Tags.size());
        for (size_t i = 0; i < items.size(); ++i)
            items[i] = {m.Tags[i].deviceHandle, m.Tags[i].handle, {}, 0};
        const int cycles = 20;
        auto t0 = Clock::now();
        for (int c = 0; c < cycles; ++c)
            m.F.MULTIREADTAGS(0, int32_t(items.size()), items.data());
        multi = seconds(t0, Clock::now()) / cycles;
        t0 = Clock::now();
        for (int c = 0; c < cycles; ++c)
            for (const TagTree &t : m.Tags) {
                TTagValue v{};
                m.F.READTAG(0, t.deviceHandle, t.handle, &v);
            }
        single = seconds(t0, Clock::now()) / cycles;
    }
    std::printf("TagCalc over 10000 simulator tags\n");
    std::printf("  one poll cycle: MULTIREADTAGS %8.3f ms   READTAG per tag %8.3f ms   ratio %5.2f\n", multi * 1e3,
                single * 1e3, single / multi);

    // READPASSPORT through the server's module host.
    testing_support::TempProject project;
    const std::string programFolder = dir.path() + "server/";
    copyDriver(programFolder);
    QFile::copy(QString::fromStdString(platform::programFolder() + "TagCalc.so"),
                QString::fromStdString(programFolder + "TagCalc.so"));
    project.writeText("AcqServer/TagCalc.xml", "<TagCalc><PasspType Id=\"1\" Name=\"Т\"><Group Id=\"1\" Name=\"Г\">"
                                               "<Passport Id=\"1\" Kind=\"1\" Value=\"5\"/></Group></PasspType></TagCalc>");
    {
        TMddHost files = hostOf(programFolder, project.folder() + "AcqServer/DevLibCfg");
        MODULE m(&files);
        const ServerConfig cfg{true, 0, "Имитатор", "Drivers\\Simulator\\SimDriver.so", "Имитатор"};
        m.InitializeLibrary(cfg.moduleName);
        m.ConfigId = 0;
        build(m, 10, 1000);
        SaveDeviceConfig(m, cfg);
        TStationServerFiles list(project.projectFile(), 0);
        list.configList = {cfg};
        list.saveConfigList();
    }
    acqserver::ServerCore core;
    core.setProgramFolder(programFolder);
    core.setProject(project.projectFile(), 0);
    core.loadModules();
    core.startModules();
    TPasspState driver{};
    driver.Head = {0, 224, 0, 500};
    for (int i = 0; i < 500 && driver.Quality != 192; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        driver = TPasspState{};
        driver.Head = {0, 224, 0, 500};
        core.initRecord().SrvReadPassport(&driver);
    }
    const int reads = 1000000;
    auto time = [&](TPasspHead h) {
        const auto t0 = Clock::now();
        for (int i = 0; i < reads; ++i) {
            TPasspState s{};
            s.Head = h;
            core.initRecord().SrvReadPassport(&s);
        }
        return seconds(t0, Clock::now()) / reads;
    };
    const double d = time({0, 224, 0, 500});
    const double c = time({0, 1, 1, 1});
    std::printf("  READPASSPORT: driver passport %6.1f ns   catalogue passport %6.1f ns   ratio %5.2f (quality %d)\n",
                d * 1e9, c * 1e9, d / c, driver.Quality);
    core.shutdown();
    std::printf("  peak memory %ld KiB\n", peakKb());
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An argument "1" or "2" runs only that part (for profiling); "1 <folder>" keeps the first
    // saved pair of files there.
    const std::string only = argc > 1 ? argv[1] : "";
    if (only == "1" && argc > 2)
        g_keepFolder = argv[2];
    if (only.empty() || only == "1")
        configurationFiles();
    if (only.empty() || only == "2")
        pollAndRead();
    return 0;
}
