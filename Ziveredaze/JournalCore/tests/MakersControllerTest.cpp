// The maker's controller: the real controller manager (VrLogicMngrD.so) with the controller
// simulator on UDP loopback. The passport picker's two look-ups are the owner's hook here: the
// test maps the point's passport paths to the controller's passports.
#include "PollKit.h"

#include "Simulator.h"

#include <QDateTime>
#include <QTimeZone>
#include <map>
#include <mutex>

using namespace polltest;

namespace {

std::string paramXml(int id, int address, const std::string &extra = {}) {
    return "<Param><PasspID>" + std::to_string(id) + "</PasspID><Address>" + std::to_string(address) + "</Address>" +
           extra + "</Param>";
}

std::string hist(int selector, int n) {
    return "<HistoryGUID>{A1111111-2222-3333-4444-55555555555" + std::to_string(n) +
           "}</HistoryGUID><HistorySelector>" + std::to_string(selector) + "</HistorySelector>";
}

struct Picker {
    std::mutex lock;
    std::map<std::string, int> passports; // path below the point -> passport id of controller 5
    std::vector<std::string> asked;
    const std::string point = "Станция\\Котёл\\ТУ 1";
    void install(const std::string &projectFile, std::function<void(const std::string &)> text) {
        JlogicOwnerHooks h;
        h.projectFile = projectFile;
        h.text = std::move(text);
        h.tuName = [this](int station, int controller, int number) {
            return station == 0 && controller == 5 && number == 1 ? point : std::string();
        };
        h.passportByPath = [this](const std::string &path, TPasspState &st) {
            std::lock_guard l(lock);
            asked.push_back(path);
            if (path.rfind(point + "\\", 0) != 0)
                return false;
            auto it = passports.find(path.substr(point.size() + 1));
            if (it == passports.end())
                return false;
            st = TPasspState{};
            st.Head = {0, 222, 5, uint16_t(it->second)};
            return true;
        };
        SetJlogicOwnerHooks(h);
    }
    std::vector<std::string> askedBelow(const std::string &prefix) {
        std::lock_guard l(lock);
        std::vector<std::string> r;
        for (auto &a : asked)
            if (a.rfind(point + "\\" + prefix, 0) == 0)
                r.push_back(a.substr(point.size() + 1));
        return r;
    }
};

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
    const std::string scale = "<Scale>2</Scale><Offset>5</Offset>";
    const std::string params = paramXml(1, 0, scale) + paramXml(2, 1, scale) + paramXml(3, 2) + paramXml(4, 3) +
                               paramXml(9, 4, hist(7, 1) + scale) + paramXml(10, 5, hist(8, 2) + scale);
    testing_support::TempProject project;
    project.writeText("VrLogic/Cfg/cfg.xml",
                      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Config><Alarm/><Controller><Settings>"
                      "<KntrlrNumber>5</KntrlrNumber><Name>Котёл</Name>"
                      "<StaticGUID>{11111111-2222-3333-4444-555555555505}</StaticGUID><ParamQuan>8</ParamQuan>"
                      "<PCPort><LinkRS232>False</LinkRS232><LinkUDP>True</LinkUDP><IPAddress>127.0.0.1</IPAddress>"
                      "<UDPTimeOutMs>300</UDPTimeOutMs><ModbusAddrPoll>0</ModbusAddrPoll><IPPortNumber>" +
                          std::to_string(sim.port()) + "</IPPortNumber></PCPort></Settings><Params>" + params +
                          "</Params></Controller></Config>\n");
    Picker picker;
    picker.passports = {
        {"Тариф общий\\A0+ со сброса", 1}, {"P", 2}, {"РазностьВремени", 3}, {"T1", 4}, {"A+", 9}, {"R+", 10}};
    std::vector<std::string> managerLog;
    std::mutex logLock;
    picker.install(project.projectFile(), [&](const std::string &text) {
        std::lock_guard l(logLock);
        managerLog.push_back(text);
    });
    JLOGIC_USPD u = uspd(3, "", "", 0, 5);
    JLOGIC_TU t = tu(4, 1, 0x1 | 0x800 | 0x20 | 0x80, 1);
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
    EXPECT_FLOAT_EQ(cellFloat(v.Energy[1][0]), 700.0f);
    EXPECT_EQ(v.Instant[1].Quality, 0); // Pa: no passport
    EXPECT_GT(v.ReadTime, 40000.0);     // the passport's time stamp
    // The three alternatives for tariff 1, in order.
    EXPECT_EQ(picker.askedBelow("A1+"), (std::vector<std::string>{"A1+ со сброса"}));
    std::vector<std::string> tariff1;
    for (auto &a : picker.askedBelow(""))
        if (a.find("A1+") != std::string::npos || a == "T1")
            tariff1.push_back(a);
    ASSERT_GE(tariff1.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(tariff1.begin(), tariff1.begin() + 3),
              (std::vector<std::string>{"A1+ со сброса", "Тариф 1\\A1+ со сброса", "T1"}));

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
}

TEST(JlogicManager, ValuesAndHalfHoursComeRaw) {
    runChild("JlogicChild.MakersControllerValuesAndHalfHoursComeRaw", {"TZ=Europe/Berlin"});
}

} // namespace
