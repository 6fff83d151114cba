// The maker's controller: the real controller manager (VrLogicMngrD.so) with the controller
// simulator on UDP loopback. The point's passports are found through the real passport picker
// (ParamPicker.so): the point comes from the project's journal database, its passports are the
// controller parameters that carry the point's number.
#include "PollKit.h"

#include "MeteringProject.h"
#include "ParamPickerdll.h"
#include "Simulator.h"

#include <QDateTime>
#include <QTimeZone>
#include <mutex>

using namespace polltest;

namespace {

// A controller parameter; a point's passport when `point` is given.
std::string paramXml(int id, int address, const std::string &extra = {}, const std::string &name = {},
                     int point = 0) {
    std::string r = "<Param><PasspID>" + std::to_string(id) + "</PasspID><Address>" + std::to_string(address) +
                    "</Address>" + extra;
    if (!name.empty())
        r += "<Name>" + name + "</Name>";
    if (point)
        r += "<TUAddr>" + std::to_string(point) + "</TUAddr>";
    return r + "</Param>";
}

std::string hist(int selector, int n) {
    return "<HistoryGUID>{A1111111-2222-3333-4444-55555555555" + std::to_string(n) +
           "}</HistoryGUID><HistorySelector>" + std::to_string(selector) + "</HistorySelector>";
}

TEST(JlogicChild, MakersControllerValuesAndHalfHoursComeRaw) {
    CHILD_ONLY();
    useBinFolder();
    ControllerSimulator sim(5, 8);
    sim.setFloat(0, 1500.5f);
    sim.setFloat(1, 10.0f);
    sim.setFloat(2, 3.0f);
    sim.setFloat(3, 700.0f);
    // Half-hours in January (standard time on the controller's Central European clock).
    const QDateTime first(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < 4; ++i) {
        const int64_t t = first.toSecsSinceEpoch() + i * 1800;
        sim.addHistory(7, t, true, float(i));
        sim.addHistory(8, t, true, float(10 + i), i == 2 ? 0 : 192); // one bad R+ slice
    }
    sim.setFloat(6, 800.0f);
    sim.setFloat(7, 900.0f);
    const std::string scale = "<Scale>2</Scale><Offset>5</Offset>";
    // Point 1's passports by their value names; "A1+ со сброса" and the group alternatives are
    // absent, so tariff 1 is read by its third alternative "T1"; tariff 2 has its first and third,
    // and the first is taken.
    const std::string params =
        paramXml(1, 0, scale, "A0+ со сброса", 1) + paramXml(2, 1, scale, "P", 1) +
        paramXml(3, 2, {}, "РазностьВремени", 1) + paramXml(4, 3, {}, "T1", 1) + paramXml(5, 6, {}, "A2+ со сброса", 1) +
        paramXml(6, 7, {}, "T2", 1) + paramXml(9, 4, hist(7, 1) + scale, "A+", 1) +
        paramXml(10, 5, hist(8, 2) + scale, "R+", 1);
    testing_support::TempProject project;
    project.writeText("VrLogic/Cfg/cfg.xml",
                      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Config><Alarm/><Controller><Settings>"
                      "<KntrlrNumber>5</KntrlrNumber><Name>Котёл</Name>"
                      "<StaticGUID>{11111111-2222-3333-4444-555555555505}</StaticGUID><ParamQuan>8</ParamQuan>"
                      "<PCPort><LinkRS232>False</LinkRS232><LinkUDP>True</LinkUDP><IPAddress>127.0.0.1</IPAddress>"
                      "<UDPTimeOutMs>300</UDPTimeOutMs><ModbusAddrPoll>0</ModbusAddrPoll><IPPortNumber>" +
                          std::to_string(sim.port()) + "</IPPortNumber></PCPort></Settings><Params>" + params +
                          "</Params></Controller></Config>\n");
    // The owner's set-up: the project's stations and metering configuration, the picker
    // initialised on the project; no look-up hooks.
    project.writeStations("MyName=Центральная\r\nQuanStations=0\r\n");
    testing_support::writeMeteringDatabase(
        project, {{10, 1, R"(<XML_ATTRIBUTES F1="Котельная"><ASCUE_USPD TypeUSPD="3" JLStID="0" JLAddr="5"/></XML_ATTRIBUTES>)"},
                  {20, 2, R"(<XML_ATTRIBUTES F3="ТУ 1" F2="10"><ASCUE_TU TypeTU="4" Addr="1"/></XML_ATTRIBUTES>)"}});
    TParamPicker &picker = ParamPickerInstance();
    ASSERT_TRUE(picker.Loaded()) << picker.LastError;
    ASSERT_EQ(picker.SPINITIALIZE(0, 0, project.projectFile().c_str()), 1);
    ASSERT_EQ(picker.GetJLogicTUName(0, 5, 1, 1), "Контроллеры\\Центральная\\Котёл\\ТУ 1");
    std::vector<std::string> managerLog;
    std::mutex logLock;
    JlogicOwnerHooks hooks;
    hooks.projectFile = project.projectFile();
    hooks.text = [&](const std::string &text) {
        std::lock_guard l(logLock);
        managerLog.push_back(text);
    };
    SetJlogicOwnerHooks(hooks);
    JLOGIC_USPD u = uspd(3, "", "", 0, 5);
    JLOGIC_TU t = tu(4, 1, 0x1 | 0x800 | 0x20 | 0x80, 3);
    TJlogicCntrl c(&u, 1);
    ASSERT_EQ(c.TypeUSPD(), 3) << "the manager did not start";
    c.SetTiming(shortTiming());
    LogLines log;
    c.SetLogCallback(log.callback());
    ASSERT_EQ(c.AddTU(&t, 1, "ТУ 1"), 0);
    ASSERT_TRUE(c.Build());
    ASSERT_TRUE(c.InitController());
    c.Run();
    ASSERT_TRUE(waitFinished(c));
    EXPECT_TRUE(c.Success()) << log.all();
    EXPECT_EQ(c.LastStatus(), "Опрос завершен");
    JLOGIC_VALUES v{};
    ASSERT_TRUE(c.ReadValuesTU(&t, &v, 0, 0));
    EXPECT_EQ(v.Valid, 1);
    EXPECT_FLOAT_EQ(cellFloat(v.Energy[0][0]), 1500.5f); // raw: the passport's scale is not applied
    EXPECT_FLOAT_EQ(cellFloat(v.Instant[0]), 10.0f);
    EXPECT_FLOAT_EQ(cellFloat(v.ClockDiff), 3.0f);
    EXPECT_EQ(v.Instant[1].Quality, 0); // Pa: no passport
    EXPECT_GT(v.ReadTime, 40000.0);     // the passport's time stamp
    // Tariff 1 by its third alternative; tariff 2 by its first, not its third.
    EXPECT_FLOAT_EQ(cellFloat(v.Energy[1][0]), 700.0f);
    EXPECT_FLOAT_EQ(cellFloat(v.Energy[2][0]), 800.0f);

    // Half-hours: the read replaces the controller start.
    JLOGIC_TU h = t;
    const QDateTime localFirst = first.toLocalTime();
    h.HhBegin = platform::dateTimeFromQDateTime(QDateTime(localFirst.date(), localFirst.time(), Qt::UTC));
    h.HhEnd = h.HhBegin + 2.0 / 24;
    TJlogicCntrl d(&u, 1);
    d.SetTiming(shortTiming());
    LogLines hlog;
    d.SetLogCallback(hlog.callback());
    ASSERT_EQ(d.AddTU(&h, 42, "ТУ 1"), 0);
    ASSERT_TRUE(d.Build());
    ASSERT_TRUE(d.InitController());
    d.RunWithHistory();
    ASSERT_TRUE(waitFinished(d));
    EXPECT_TRUE(d.Success()) << hlog.all();
    EXPECT_TRUE(hlog.has("Получено получасовых срезов: 8, из них некорректных: 1")) << hlog.all();
    const auto &hh = d.HalfHourList();
    ASSERT_EQ(hh.size(), 4u) << hlog.all();
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(hh[size_t(i)]->Time, h.HhBegin + i / 48.0, 1e-6) << i;
        EXPECT_EQ(hh[size_t(i)]->Id, 42);
        EXPECT_EQ(hh[size_t(i)]->APlus.Quality, 192);
        EXPECT_FLOAT_EQ(cellFloat(hh[size_t(i)]->APlus), float(i)); // raw
        if (i == 2) {
            EXPECT_EQ(hh[size_t(i)]->RPlus.Quality, 0); // the bad slice is not stored
        } else {
            EXPECT_FLOAT_EQ(cellFloat(hh[size_t(i)]->RPlus), float(10 + i));
        }
        EXPECT_EQ(hh[size_t(i)]->AMinus.Quality, 0);
    }
    FreeParamPicker();
}

TEST(JlogicManager, ValuesAndHalfHoursComeRaw) {
    runChild("JlogicChild.MakersControllerValuesAndHalfHoursComeRaw", {"TZ=Europe/Berlin"});
}

} // namespace
