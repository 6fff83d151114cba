// Demo of the controller poll thread:
//   DemoMetering <folder> <ASCUE.ini with EMULATE_GET_DATA=1>
// Makes a project in the folder whose controller (a simulated one on UDP 127.0.0.1) carries a
// metering point with energy and power passports and half-hour history, polls it as the maker's
// controller and prints the point's values and the half-hours of the last two hours; then polls an
// emulated GSM controller (the ini's EMULATE_GET_DATA) and prints its values. Exit code 1 when a
// poll gives no values.
#include "Controllers/JLogicMngrD/tests/Simulator.h"
#include "Platform/Cp1251.h"
#include "SettingsFiles.h"
#include "Ziveredaze/JournalCore/Jlogic.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace {

// Three polls run one after another: two against a simulator living in this process, the third by
// the ini's emulation switch. The simulator comes first because its port goes into cfg.xml, and
// the project files and owner hooks must be in place before a controller is built. Each poll then
// keeps one order: AddTU, Build, InitController, Run or RunWithHistory, wait, and only then the
// results. The first two share the records u and tu, and a failed poll is remembered in rc while
// the next ones still run.
const std::string kPoint = "Контроллер учёта\\ТУ 1";

// Creates the parent folder first, since QFile makes no directories. A partial write counts as a
// failure, because the number of bytes written must equal the size.
bool writeFile(const QString &path, const std::string &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// Gives the poll at least 60 s (6000 rounds of 10 ms). Finished is asked once more after the loop,
// so an end during the last sleep still counts; false means the time ran out.
bool wait(const TJlogicCntrl &c) {
    for (int i = 0; i < 6000 && !c.Finished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return c.Finished();
}

std::string when(double t) {
    return platform::qDateTimeFromDateTime(t).toString("dd.MM.yyyy hh:mm").toStdString();
}

// Cells whose Quality is not 0xC0 are left out, so a short listing means the others got no such
// reading. Of the energies only row 0 is shown, and the same 0 is passed for its name.
void printValues(const JLOGIC_VALUES &v) {
    std::printf("  valid %d, read at %s\n", v.Valid, when(v.ReadTime).c_str());
    for (int n = 0; n < kJlogicInstantCells; ++n)
        if (v.Instant[n].Quality == 0xC0)
            std::printf("  %-22s %s\n", InstantCellName(n), ParamCellText(v.Instant[n]).c_str());
    if (v.ClockDiff.Quality == 0xC0)
        std::printf("  %-22s %s\n", "РазностьВремени", ParamCellText(v.ClockDiff).c_str());
    for (int k = 0; k < kJlogicEnergyCells; ++k)
        if (v.Energy[0][k].Quality == 0xC0)
            std::printf("  %-30s %s\n", EnergyValueName(EnergyBaseName(k), 0, false).c_str(),
                        ParamCellText(v.Energy[0][k]).c_str());
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: DemoMetering <folder> <ASCUE.ini>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    ControllerSimulator sim(1, 8);
    // The first argument equals the Address of a passport in cfg below: 0 belongs to PasspID 1, 1
    // to PasspID 2 and 2 to PasspID 3. Change both together.
    sim.setFloat(0, 15234.5f); // A+ since reset, kWh
    sim.setFloat(1, 42.5f);    // P, kW
    sim.setFloat(2, 2.0f);     // the clock difference, s
    // Half-hours of the last two hours (the simulator keeps them on its standard-time clock).
    sim.stdOffset =
        QDateTime::currentDateTime().offsetFromUtc() - (QDateTime::currentDateTime().isDaylightTime() ? 3600 : 0);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The division rounds down to a half-hour and 1800 steps to the next one. At 10:10 the start
    // 08:10 becomes 08:00, then 08:30, so the loop adds 08:30, 09:00, 09:30 and 10:00: four slices
    // whatever the minute.
    const qint64 firstSlice = (now - 2 * 3600) / 1800 * 1800 + 1800;
    for (qint64 t = firstSlice; t <= now; t += 1800) {
        // 7 and 8 are the HistorySelector values of passports 9 and 10. The remainders keep the
        // values within 40 to 46 and 8 to 10 and make neighbouring half-hours differ, so a shifted
        // slice shows in the printout.
        sim.addHistory(7, t, !QDateTime::fromSecsSinceEpoch(t).isDaylightTime(), float(40 + (t / 1800) % 7));
        sim.addHistory(8, t, !QDateTime::fromSecsSinceEpoch(t).isDaylightTime(), float(8 + (t / 1800) % 3));
    }
    // The texts go in unescaped, so a name must hold no XML markup; extra is itself markup and
    // lands before the closing tag.
    auto param = [](int id, int address, const std::string &name, const std::string &extra = {}) {
        return "<Param><PasspID>" + std::to_string(id) + "</PasspID><Address>" + std::to_string(address) +
               "</Address><Name>" + name + "</Name>" + extra + "</Param>";
    };
    const std::string cfg =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Config><Controller><Settings>"
        "<KntrlrNumber>1</KntrlrNumber><Name>Контроллер учёта</Name>"
        "<StaticGUID>{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A52}</StaticGUID><ParamQuan>8</ParamQuan>"
        "<PCPort><LinkRS232>False</LinkRS232><LinkUDP>True</LinkUDP><IPAddress>127.0.0.1</IPAddress>"
        "<IPPortNumber>" +
        std::to_string(sim.port()) +
        "</IPPortNumber><UDPTimeOutMs>1000</UDPTimeOutMs><ModbusAddrPoll>1</ModbusAddrPoll></PCPort></Settings>"
        "<Params>" +
        param(1, 0, "ТУ 1 A0+ со сброса") + param(2, 1, "ТУ 1 P") + param(3, 2, "ТУ 1 РазностьВремени") +
        param(9, 3, "ТУ 1 A+",
              "<HistoryGUID>{A1111111-2222-3333-4444-555555555561}</HistoryGUID><HistorySelector>7</HistorySelector>") +
        param(10, 4, "ТУ 1 R+",
              "<HistoryGUID>{A1111111-2222-3333-4444-555555555562}</HistoryGUID><HistorySelector>8</HistorySelector>") +
        "</Params></Controller></Config>\n";
    const QString projectFile = folder + "/Metering.vpr";
    // The XML declares windows-1251 while the literals are held as UTF-8, hence the conversion;
    // without it the Cyrillic names would be misread. If this write fails, the project file is not
    // attempted.
    if (!writeFile(folder + "/VrLogic/Cfg/cfg.xml", platform::toCp1251(cfg)) ||
        !writeFile(projectFile, "[Project]\r\nName=Metering\r\n")) {
        std::fprintf(stderr, "cannot write the project in %s\n", argv[1]);
        return 1;
    }
    std::printf("controller 1 simulated on 127.0.0.1:%u; project %s\n", sim.port(), projectFile.toLocal8Bit().data());

    // The point's passports as the controller's configuration names them.
    const std::map<std::string, int> passports = {
        {"Тариф общий\\A0+ со сброса", 1}, {"P", 2}, {"РазностьВремени", 3}, {"A+", 9}, {"R+", 10}};
    JlogicOwnerHooks hooks;
    hooks.projectFile = projectFile.toStdString();
    // Knows one point only, 0/1/1, the numbers set in u.JLStID, u.JLAddr and tu.Addr below. Other
    // points get an empty name.
    hooks.tuName = [](int station, int controller, int point) {
        return station == 0 && controller == 1 && point == 1 ? kPoint : std::string();
    };
    // Cuts the point's prefix and looks up the rest: for the point's path ending in "\A+" the rest
    // is "A+", which gives passport 9 and the head 0, 222, 1, 9. Foreign prefixes and unknown
    // names return false and leave st untouched. The lambda holds passports by reference, so it
    // may be called only while main runs.
    hooks.passportByPath = [&](const std::string &path, TPasspState &st) {
        if (path.rfind(kPoint + "\\", 0) != 0)
            return false;
        auto it = passports.find(path.substr(kPoint.size() + 1));
        if (it == passports.end())
            return false;
        st = TPasspState{};
        st.Head = {0, 222, 1, uint16_t(it->second)};
        return true;
    };
    SetJlogicOwnerHooks(hooks);

    // Later failures only raise this to 1 and nothing lowers it, so a good last poll cannot hide
    // an earlier bad one.
    int rc = 0;
    JLOGIC_USPD u{};
    u.TypeUSPD = 3;
    u.JLStID = 0;
    u.JLAddr = 1;
    JLOGIC_TU tu{};
    tu.TypeTU = 4;
    tu.Addr = 1;
    tu.ValueMask = 0x80000000u | 0x1 | 0x800 | 0x20 | 0x80;
    {
        // The block ends this controller's life before the next one is made for the same station
        // record.
        TJlogicCntrl c(&u, 1);
        c.SetLogCallback([](const std::string &s) { std::printf("  | %s\n", s.c_str()); });
        // AddTU reports success with 0, the other two with true; the chain stops at the first step
        // that fails.
        if (c.AddTU(&tu, 1, "ТУ 1") != 0 || !c.Build() || !c.InitController()) {
            std::fprintf(stderr, "the maker's controller cannot be polled (manager not started)\n");
            return 1;
        }
        std::printf("polling the maker's controller 1 (kind 3):\n");
        c.Run();
        if (!wait(c) || !c.Success())
            rc = 1;
        JLOGIC_VALUES v{};
        // Read and printed even after a failed poll, to show whatever arrived. v starts zeroed,
        // and Valid is checked apart from Success, so either can set the exit code.
        c.ReadValuesTU(&tu, &v, 0, 0);
        printValues(v);
        if (!v.Valid)
            rc = 1;
    }
    {
        const QDateTime end = QDateTime::currentDateTime();
        // The range goes into tu before AddTU hands the record over. Both ends come from one
        // reading of the clock, so they lie exactly two hours apart.
        tu.HhBegin = platform::dateTimeFromQDateTime(end.addSecs(-2 * 3600));
        tu.HhEnd = platform::dateTimeFromQDateTime(end);
        TJlogicCntrl c(&u, 1);
        c.SetLogCallback([](const std::string &s) { std::printf("  | %s\n", s.c_str()); });
        c.AddTU(&tu, 1, "ТУ 1");
        c.Build();
        c.InitController();
        std::printf("half-hours of the last two hours:\n");
        c.RunWithHistory();
        // An empty list fails the demo even when the poll itself succeeded. The list holds
        // pointers, so it is printed while c still exists.
        if (!wait(c) || !c.Success() || c.HalfHourList().empty())
            rc = 1;
        for (const JLOGIC_HALFHOUR *h : c.HalfHourList())
            std::printf("  %s  A+ %s  R+ %s\n", when(h->Time).c_str(), ParamCellText(h->APlus).c_str(),
                        ParamCellText(h->RPlus).c_str());
    }

    // An emulated GSM controller, by the switch of the ini.
    const journaldb::AscueSettings settings = journaldb::readAscueSettings(argv[2]);
    // Switched after both simulator controllers are gone and before the GSM controller is built.
    SetJlogicEmulation(settings.EmulateGetData);
    std::printf("EMULATE_GET_DATA of %s: %d\n", argv[2], settings.EmulateGetData ? 1 : 0);
    JLOGIC_USPD gsm{};
    gsm.TypeUSPD = 1;
    std::snprintf(gsm.PhoneGSM, sizeof gsm.PhoneGSM, "+79001234567");
    JLOGIC_TU m{};
    m.TypeTU = 1;
    m.Addr = 7;
    m.ValueMask = 0x80000000u | 0x1 | 0x2 | 0x10 | 0x800 | 0x80000;
    TJlogicCntrl c(&gsm, settings.COMPort);
    c.SetLogCallback([](const std::string &s) { std::printf("  | %s\n", s.c_str()); });
    if (c.AddTU(&m, 2, "Меркурий 230") != 0 || !c.Build() || !c.InitController()) {
        std::fprintf(stderr, "the GSM controller cannot be polled\n");
        return 1;
    }
    std::printf("polling the emulated GSM controller (kind 1):\n");
    c.Run();
    if (!wait(c) || !c.Success())
        rc = 1;
    JLOGIC_VALUES v{};
    c.ReadValuesTU(&m, &v, 0, 0);
    printValues(v);
    if (!v.Valid)
        rc = 1;
    return rc;
}
