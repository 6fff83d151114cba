// Meter events from the controller to the events database: the poll pass with the real controller
// driver, which loads a stub controller runtime of the test tree from its folder as it loads the
// real one and reads the meters' journals from it, and the events library bound as the server
// binds it. Each pass runs in a process of its own (the runtime's binding is process-wide).
#include "PassKit.h"

#include "CommonUnits/EventsDll.h"
#include "Platform/Cp1251.h"
#include "SettingsFiles.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using namespace dutyascue;

namespace {

// DUTY_PROJECT, DUTY_DB: the project and its journal database; DUTY_PASSES: passes over
// controller 1, each by a poll thread of its own. Prints the pass's log.
TEST(DutyChild, MeterEventsPass) {
    DUTY_CHILD_ONLY();
    duty_test::TestClock clock;
    setDutyClock(&clock);
    SetJlogicLibraryFolder(testing_support::binDir() + "/jlogicstub");
    const std::string project = std::getenv("DUTY_PROJECT");
    const std::string folder = journaldb::projectFolderOf(project);
    TEvents events(project, TEventsVariant::Server);
    events.MessageMode = mmSilent;
    ASSERT_TRUE(events.Connect()) << events.LastError;
    TPRACCESS archive(TPRACCESSVariant::MeterPolling, project, mmSilent, nullptr, testing_support::binDir());
    ASSERT_TRUE(archive.Initialised);
    std::unique_ptr<TDM> dm = duty_test::connectedDm(std::getenv("DUTY_DB"));
    ASSERT_TRUE(dm->IBDb.connected());
    duty_test::LogLines log;
    std::atomic<int32_t> group{0};
    PollEnvironment e;
    e.dm = dm.get();
    e.archive = &archive;
    e.log = log.callback();
    e.settings = journaldb::readAscueSettings(folder + "Ziveredaze/ASCUE.ini");
    e.projectFolder = folder;
    e.events = events.FunctionTable();
    e.station = 7;
    e.meterGroup = &group;
    for (int pass = 0; pass < std::atoi(std::getenv("DUTY_PASSES")); ++pass) {
        TRunIndicators poll(e, 0x80280800u, 2);
        ASSERT_EQ(poll.AddControllers(1), 1);
        poll.Run();
        QElapsedTimer t;
        t.start();
        while (poll.Running() && t.elapsed() < 90000)
            QThread::msleep(20);
        ASSERT_FALSE(poll.Running()) << log.all();
    }
    std::printf("%s", log.all().c_str());
    setDutyClock(nullptr);
}

struct Filed {
    std::string text, cipher, local;
    int type, priority, station, passpType, groupId, passpId;
};

class MeterEvents : public ::testing::Test {
  protected:
    MeterEvents() {
        p.f.project.writeEventsConfig();
        // A record id beyond one byte, to show where its bytes go in the passport key.
        p.f.addRecord(70000, 2, "<R F2=\"1\" F3=\"Ввод 3\"><ASCUE_TU TypeTU=\"1\" Addr=\"7\"/></R>");
        p.f.dm->Disconnect();
    }
    // The meter's journal as the runtime serves it (local times).
    void journal(const std::vector<std::pair<QDateTime, int>> &records) {
        std::ofstream out(script);
        for (auto &[t, code] : records)
            out << t.toString("yyyy-MM-dd hh:mm:ss.zzz").toStdString() << " " << code << "\n";
    }
    std::string pass(int passes = 1) {
        const auto r = duty_test::runChild(
            "DutyChild.MeterEventsPass",
            {QString::fromStdString("DUTY_PROJECT=" + p.f.project.projectFile()),
             QString::fromStdString("DUTY_DB=" + p.f.dbFile), "DUTY_PASSES=" + QString::number(passes),
             "JLSTUB_HISTORY=script", QString::fromStdString("JLSTUB_SCRIPT=" + script),
             QString::fromStdString("JLSTUB_LOG=" + stubLog)});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
    // The events of group "TUEvents" in the events database, oldest first.
    std::vector<Filed> filed(const std::string &where = "1 = 1") {
        fb::Attachment ev;
        ev.attach(p.f.project.path("Base/Events.fdb"), "SYSDBA", {}, "NONE");
        std::vector<Filed> out;
        for (const fb::Row &r : ev.query(
                 "SELECT e.EVENT_TEXT, e.ALARM_CIPHER, CAST(e.EVENT_DATE_LOCAL AS VARCHAR(10)) || ' ' || "
                 "SUBSTRING(CAST(e.EVENT_TIME_LOCAL AS VARCHAR(13)) FROM 1 FOR 12), e.EVENT_TYPE, e.ALARM_PRIORITY, "
                 "e.STATIONID, e.PASSPTYPE, e.GROUPID, e.PASSPID FROM LIST_EVENTS e JOIN GROUPS_LIST g ON "
                 "g.GROUP_ID = e.GROUP_ID WHERE g.GROUP_NAME = 'TUEVENTS' AND " +
                 where + " ORDER BY e.EVENT_TIMESTAMP, e.PASSPTYPE, e.GROUPID"))
            out.push_back({platform::fromCp1251(fb::asText(r[0])), platform::fromCp1251(fb::asText(r[1])),
                           fb::asText(r[2]), fb::isNull(r[3]) ? -1 : fb::asInt(r[3]), fb::isNull(r[4]) ? -1 : fb::asInt(r[4]),
                           fb::asInt(r[5]), fb::asInt(r[6]), fb::asInt(r[7]), fb::asInt(r[8])});
        return out;
    }
    // The history reads of the pass: one line per call of one channel.
    std::vector<std::string> reads() {
        std::vector<std::string> out;
        std::ifstream in(stubLog);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("GetHistoryST ", 0) == 0)
                out.push_back(line);
        return out;
    }

    duty_test::PassProject p;
    testing_support::TempFolder files;
    std::string script = files.file("journal.txt"), stubLog = files.file("stub.log");
};

QDateTime localAt(const QDate &d, int minutes, int ms = 0) {
    return QDateTime(d, QTime(0, 0)).addSecs(qint64(minutes) * 60).addMSecs(ms);
}

TEST_F(MeterEvents, AJournalNeverReadIsFiledWholeWithThePointsKeyAndCipher) {
    const QDate day = QDate::currentDate().addDays(-2);
    std::vector<std::pair<QDateTime, int>> records;
    for (int i = 0; i < 120; ++i)
        records.push_back({localAt(day, i), i % 25});
    records.push_back({localAt(day, 120), 25});
    records.push_back({localAt(day, 121), -1});
    records.push_back({QDateTime::currentDateTime().addSecs(3600), 0}); // after now: not filed
    journal(records);
    const std::string out = pass();

    // Three points, 122 events each, from the zero date on, 50 records a page.
    const auto all = filed();
    ASSERT_EQ(all.size(), 3u * 122u) << out;
    const std::map<std::string, std::vector<int>> keys{{"|Ввод 1", {7, 11, 0, 0}},
                                                       {"|Ввод 2", {7, 12, 0, 0}},
                                                       {"|Ввод 3", {7, 0x70, 0x11, 1}}}; // 70000 = 0x011170
    std::map<std::string, int> perPoint;
    for (const Filed &f : all) {
        ASSERT_TRUE(keys.count(f.cipher)) << f.cipher;
        EXPECT_EQ((std::vector<int>{f.station, f.passpType, f.groupId, f.passpId}), keys.at(f.cipher)) << f.cipher;
        EXPECT_EQ(f.type, 15);
        EXPECT_EQ(f.priority, -1); // priority 0 is passed; the events database keeps one for alarms only
        ++perPoint[f.cipher];
    }
    EXPECT_EQ(perPoint, (std::map<std::string, int>{{"|Ввод 1", 122}, {"|Ввод 2", 122}, {"|Ввод 3", 122}}));
    // The events of one point in the meter's order with their kinds' texts and local times.
    const auto one = filed("e.ALARM_CIPHER = '|" + platform::toCp1251("Ввод 1") + "'");
    ASSERT_EQ(one.size(), 122u);
    EXPECT_EQ(one[0].text, "Включение");
    EXPECT_EQ(one[0].local, localAt(day, 0).toString("yyyy-MM-dd hh:mm:ss.zzz").toStdString());
    EXPECT_EQ(one[23].text, "вскрытие прибора");
    EXPECT_EQ(one[24].text, "закрытие прибора");
    EXPECT_EQ(one[119].local, localAt(day, 119).toString("yyyy-MM-dd hh:mm:ss.zzz").toStdString());
    EXPECT_EQ(one[120].text, "Неизвестное событие"); // kind 25
    EXPECT_EQ(one[121].text, "Неизвестное событие"); // kind -1
    // Per point three pages of 50, 50 and 24 records, each from the newest record of the one before.
    const auto calls = reads();
    std::map<std::string, int> perChannel;
    for (const std::string &c : calls)
        ++perChannel[c.substr(0, c.find(' ', 15))];
    EXPECT_EQ(perChannel.size(), 3u) << out;
    for (auto &[channel, n] : perChannel)
        EXPECT_EQ(n, 3) << channel << "\n" << out;
    EXPECT_NE(calls.front().find(" 1899-12-30 00:00:00/"), std::string::npos) << calls.front();
    EXPECT_NE(calls.front().find(" 50"), std::string::npos) << calls.front();
}

TEST_F(MeterEvents, AFullPageWithinOneSecondEndsThePointAndTheNewestStoredEventIsFiledAgain) {
    const QDate day = QDate::currentDate().addDays(-1);
    std::vector<std::pair<QDateTime, int>> records;
    for (int i = 0; i < 60; ++i)
        records.push_back({localAt(day, 600, i * 10), i % 3}); // one every 10 ms, all in one second
    journal(records);
    const std::string first = pass();
    // 50 of them, each once: the next page brings nothing later, and the window goes on from the
    // next second, where there is nothing.
    auto one = filed("e.ALARM_CIPHER = '|" + platform::toCp1251("Ввод 1") + "'");
    ASSERT_EQ(one.size(), 50u) << first;
    std::set<std::string> times;
    for (const Filed &f : one)
        times.insert(f.local);
    EXPECT_EQ(times.size(), 50u);
    EXPECT_EQ(reads().size(), 3u * 3u) << first;

    // A later pass starts at the newest stored event: that one is filed again, and the record after
    // the crowded second is reached.
    std::vector<std::pair<QDateTime, int>> later = records;
    later.push_back({localAt(day, 700), 4});
    journal(later);
    const std::string second = pass();
    one = filed("e.ALARM_CIPHER = '|" + platform::toCp1251("Ввод 1") + "'");
    ASSERT_EQ(one.size(), 52u) << second;
    EXPECT_EQ(one.back().text, "Включение фазы 1");
    EXPECT_EQ(one.back().local, localAt(day, 700).toString("yyyy-MM-dd hh:mm:ss.zzz").toStdString());
    // The refiled one is the newest of the first pass (the 50th record).
    const std::string newest = localAt(day, 600, 490).toString("yyyy-MM-dd hh:mm:ss.zzz").toStdString();
    int copies = 0;
    for (const Filed &f : one)
        copies += f.local == newest;
    EXPECT_EQ(copies, 2);
}

} // namespace
