// The poll pass over a journal database made by the schema script and a real archive, with a
// scripted controller driver: what a pass stores, its outcome in the queue, its refusals, and the
// scheduler around it.
#include "PassKit.h"

#include "DataModule.h"
#include "EmbeddedDb.h"
#include "PollQueue.h"
#include "Readings.h"

#include "CommonUnits/HxDateTime.h"
#include "Platform/Cp1251.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace dutyascue;
using namespace duty_test;

namespace {

// The poller's day.
QDate clockDate() {
    // Day 0 of the clock's date number is 30 December 1899, and floor drops the time: 45000.75
    // gives 15 March 2023. The duty clock is asked and not the system's, because a test may have
    // moved it.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(dutyClock().Now())));
}
std::string today() {
    return clockDate().toString("yyyy-MM-dd").toStdString();
}
std::string firstOfMonth() {
    const QDate d = clockDate();
    return QDate(d.year(), d.month(), 1).toString("yyyy-MM-dd").toStdString();
}

// Opens a connection of its own, so it sees only what the pass has committed.
std::string pollResults(JournalFixture &f, int id) {
    fb::Attachment db;
    db.attach(f.dbFile, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    return ReadPollResults(tr, id);
}

TEST(Pass, StoresReadingsSamplesAndThePollResults) {
    PassProject p;
    // Mid-month at noon, running on: today and the month's start are different days at any hour.
    const QDate real = QDate::currentDate();
    // The difference is in days, hence the 1440 minutes. It is negative in the second half of the
    // month, and the clock is then set back.
    p.clock.advanceMinutes((dateTime(real.year(), real.month(), 15, 12) - dutyClock().Now()) * 1440);
    const double now = dutyClock().Now();
    // Only point 11 gets values. Point 12 is polled too, but the driver has nothing for it, which
    // gives the empty TU_12 element and the "Не удалось получить показания" line below.
    p.script.values[11] = p.goodValues(now);
    p.script.logLine = "Пароль счётчика 424242 принят";
    ASSERT_TRUE(p.pollOnce(1)) << p.log.all();
    EXPECT_EQ(p.f.rows("SELECT POLL_RESULT, LAST_GOOD_POLL_TIME IS NOT NULL, FORCED_POLL_REQ FROM USPDS"),
              (std::vector<std::string>{"1|1|0"}));
    // Today's readings from the start-of-day slot, tariffs 0 and 1 (QuanTarif 1: mask 3, tariff 2
    // has no good value); the month start for tariff 1 only (the mask is not 0).
    EXPECT_EQ(p.f.rows("SELECT ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE FROM INDICATORS ORDER BY IND_DATE DESC, TARIF"),
              (std::vector<std::string>{"11|" + today() + "|0|12000", "11|" + today() + "|1|6900",
                                        "11|" + firstOfMonth() + "|1|6000"}));
    // Archive samples at {0, 221, code, point}: enabled kinds only.
    EXPECT_EQ(p.samples(100, 11), (std::vector<std::string>{"12345.5@192"}));
    // The archive code of an energy is 100 plus its slot: 116 is the start of the day, 120 the
    // start of the month. Only tariff 0 shows up at these codes, 12000 and not 6900.
    EXPECT_EQ(p.samples(116, 11), (std::vector<std::string>{"12000@192"}));
    EXPECT_EQ(p.samples(120, 11), (std::vector<std::string>{"11000@192"}));
    EXPECT_EQ(p.samples(80, 11), (std::vector<std::string>{"2@192"}));
    EXPECT_TRUE(p.samples(10, 11).empty()); // powers are not in the mask
    // The document: every point of the controller, values of good quality.
    const std::string doc = pollResults(p.f, 1);
    EXPECT_EQ(doc.find("<?xml"), std::string::npos);
    EXPECT_NE(doc.find("<TU_12/>"), std::string::npos) << doc;
    const std::string file = p.f.project.path("doc.xml");
    p.f.project.writeBytes("doc.xml", doc);
    QProcess py;
    // Reading the document with a separate XML parser also proves that it is well-formed. A value
    // that was never good has no attribute at all, so Python prints None for it.
    py.start("/usr/bin/python3", {"-c", "import sys; from lxml import etree\n"
                               "e = etree.parse(sys.argv[1]).getroot().find('TU_11')\n"
                               "print(e.get('DateTime')); print(e.get('P')); print(e.get('A0plus_со_сброса'));"
                               "print(e.get('A1plus_на_начало_суток')); print(e.get('A0minus_со_сброса'))",
                         QString::fromStdString(file)});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAll()).toStdString(),
              DateTimeText(now) + "\n5.5\n12345.5\n6900\nNone\n")
        << py.readAllStandardError().toStdString();
    // The pass's lines; the meter's password never.
    const std::string log = p.log.all();
    EXPECT_NE(log.find("Объект: УСПД 1, ТУ для запроса: 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Не удалось получить показания по ТУ 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Сохранено показаний в БД для точки учёта 'Ввод 1': "), std::string::npos) << log;
    EXPECT_NE(log.find("Пароль счётчика *** принят"), std::string::npos) << log;
    // The driver's own line carried the password of point 11, so the pass has to mask lines that
    // it did not write itself.
    EXPECT_EQ(log.find("424242"), std::string::npos) << log;
    // The driver got the points with the pass's masks.
    EXPECT_EQ(p.script.added[11].TariffMask, 3);
    EXPECT_EQ(p.script.added[11].ValueMask, 0x80280800u);
    // The serial number comes from field F4 of the point's record.
    EXPECT_EQ(p.script.added[11].Um31Serial, 777u);
    EXPECT_STREQ(p.script.added[11].Password, "424242");
    // The record of point 12 has no password, which must reach the driver as an empty string and
    // not as the one of point 11.
    EXPECT_STREQ(p.script.added[12].Password, "");
}

TEST(Pass, UnusableControllerLeavesTheQueueButADatabaseErrorDoesNot) {
    PassProject p;
    // A database error while reading the configuration: the controller stays in the queue.
    p.f.exec("DROP INDEX INDICATORS_IDX1");
    // Firebird does not drop a column that an index still uses, so the index goes first.
    p.f.exec("ALTER TABLE INDICATORS DROP IND_DATE");
    ASSERT_TRUE(p.pollOnce(1)) << p.log.all();
    // The priority keeps its 1, so the controller can be polled again once the database answers. A
    // priority of -1, as in the second half of the test, means it has left the queue.
    EXPECT_EQ(p.f.rows("SELECT POLL_RESULT, POLL_PRIORITY FROM USPDS"), (std::vector<std::string>{"-1|1"}));
    EXPECT_NE(p.log.all().find("Ошибка при чтении настроек УСПД из БД диспетчера: "), std::string::npos);
    EXPECT_FALSE(p.script.called("AddTU 11"));
    // A controller of type 5 is taken out of the queue.
    p.f.exec("UPDATE DOC_RECORDS SET XML_ATTRIBUTES = ? WHERE ID = 1",
             {platform::toCp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?><R F1=\"x\"><ASCUE_USPD TypeUSPD=\"5\"/></R>")});
    // The old result has to go, or pollOnce would take the "0|-1" of the first pass for the
    // outcome of the second. The dropped column stays dropped: the unusable type must decide the
    // outcome all the same.
    p.f.exec("UPDATE USPDS SET POLL_RESULT = NULL, POLL_START_TIME = NULL, LAST_BAD_POLL_TIME = NULL");
    ASSERT_TRUE(p.pollOnce(1)) << p.log.all();
    EXPECT_EQ(p.f.rows("SELECT POLL_RESULT, POLL_PRIORITY FROM USPDS"), (std::vector<std::string>{"-1|-1"}));
}

TEST(Pass, PointsRefusedByTheDriverGiveResultZero) {
    PassProject p;
    // The driver refuses both points, each with a different code: -4 has a message of its own,
    // while -3 is logged as a bare number.
    p.script.addResult = {{11, -4}, {12, -3}};
    ASSERT_TRUE(p.pollOnce(1)) << p.log.all();
    // Result 0 is neither success nor failure, so both time columns stay null.
    EXPECT_EQ(p.f.rows("SELECT POLL_RESULT, LAST_GOOD_POLL_TIME, LAST_BAD_POLL_TIME FROM USPDS"),
              (std::vector<std::string>{"0||"}));
    const std::string log = p.log.all();
    EXPECT_NE(log.find("ТУ 'Ввод 1' - не задан адрес концентратора Меркурий PLC, пропускаем\n"), std::string::npos);
    EXPECT_NE(log.find("pJlogicCntrl->AddTU() вернула -3 (ТУ 'Ввод 2')\n"), std::string::npos);
    EXPECT_NE(log.find("Объект: УСПД 1, нет точек учета для запроса, пропускаем\n"), std::string::npos);
    // With no point left, the pass must end before the driver builds its configuration.
    EXPECT_FALSE(p.script.called("Build"));
}

TEST(Pass, ARefusedInitialisationSavesTheConfigurationImage) {
    PassProject p;
    p.script.init = false;
    // The zero byte in the middle needs the explicit length, and it shows that the image is saved
    // as binary data and not cut off like a C string.
    p.script.image = std::string("\x01\x02\x00\x03", 4);
    ASSERT_TRUE(p.pollOnce(1)) << p.log.all();
    EXPECT_EQ(p.f.rows("SELECT POLL_RESULT FROM USPDS"), (std::vector<std::string>{"-1"}));
    const QStringList files = QDir(QString::fromStdString(p.f.project.path("Ziveredaze"))).entryList({"*.bin"});
    ASSERT_EQ(files.size(), 1);
    // The name is made of digit groups of 2, 2, 4, 2, 2 and 2, joined by underscores.
    EXPECT_TRUE(QRegularExpression("^\\d\\d_\\d\\d_\\d{4}_\\d\\d_\\d\\d_\\d\\d\\.bin$").match(files[0]).hasMatch());
    QFile img(QString::fromStdString(p.f.project.path("Ziveredaze/")) + files[0]);
    ASSERT_TRUE(img.open(QIODevice::ReadOnly));
    EXPECT_EQ(img.readAll().toStdString(), p.script.image);
    const std::string log = p.log.all();
    EXPECT_NE(log.find("ОШИБКА при вызове JlogicCntrl->InitController() [Объект: УСПД 1]\n"), std::string::npos);
    EXPECT_NE(log.find("Конфигурация сохранена в файл " + p.f.project.path("Ziveredaze/") + files[0].toStdString()),
              std::string::npos)
        << log;
    EXPECT_FALSE(p.script.called("Run"));
}

TEST(Pass, HalfHoursOfThreeTimesAndTwoTariffTotals) {
    PassProject p;
    const double now = dutyClock().Now();
    JLOGIC_VALUES v = p.goodValues(now);
    // A two-tariff meter: the total since reset is formed from tariffs 1 and 2.
    v.Valid = 0;
    v.Valid2 = 1;
    // The total itself has quality 0, so it cannot be the source of the stored sample. Tariffs 1
    // and 2 give 100 + 50 = 150, which is expected at code 100 below.
    v.Energy[0][0] = cell(0, 0);
    v.Energy[1][0] = cell(100.0f);
    v.Energy[2][0] = cell(50.0f);
    p.script.values[11] = v;
    // Midnight of the previous day; each step of i adds half an hour, 1/48 of a day.
    const double base = std::floor(now) - 1;
    for (int i = 0; i < 3; ++i)
        for (int id : {11, 12}) {
            JLOGIC_HALFHOUR h{};
            h.Time = base + i / 48.0;
            // Point and time can both be told from the value: point 11 gives 110, 111, 112 and
            // point 12 gives 120, 121, 122. R- counts down from 0 for both points.
            h.APlus = cell(float(10 * id + i));
            h.RMinus = cell(float(-i));
            h.Id = id;
            p.script.halfHours.push_back(h);
        }
    // The two extra bits switch on the half-hours of A+ (0x20) and R- (0x100). That is why code 91
    // stays empty below while 90 and 93 are filled.
    ASSERT_TRUE(p.pollOnce(1, 0x80280800u | 0x20 | 0x100)) << p.log.all();
    EXPECT_TRUE(p.script.called("RunWithHalfHours"));
    EXPECT_EQ(p.samples(90, 11), (std::vector<std::string>{"110@192", "111@192", "112@192"}));
    EXPECT_EQ(p.samples(93, 12), (std::vector<std::string>{"0@192", "-1@192", "-2@192"}));
    EXPECT_TRUE(p.samples(91, 11).empty());
    EXPECT_EQ(p.samples(100, 11), (std::vector<std::string>{"150@192"}));
    const std::string log = p.log.all();
    EXPECT_NE(log.find("Объект: УСПД 1, ТУ для запроса: 2, получасовки A+ R-\n"), std::string::npos) << log;
    // Three times, two points and two kinds make 12.
    EXPECT_NE(log.find("Сохранено получасовок в БД: 12\n"), std::string::npos) << log;
    // The half-hour window of a point starts after its newest stored half-hour.
    EXPECT_GT(p.script.added[11].HhBegin, 0);
}

// A half-hour request: the window the driver polls is the request's, for every point.
TEST(Pass, AHalfHourRequestIsTheWindowTheDriverPolls) {
    PassProject p;
    p.script.values[11] = p.goodValues(dutyClock().Now());
    // The window is 10:00 to 12:00 of the previous day.
    const double begin = std::floor(dutyClock().Now()) - 1 + 10 / 24.0, end = begin + 2 / 24.0;
    {
        fb::Attachment db;
        db.attach(p.f.dbFile, "SYSDBA", {}, "WIN1251");
        fb::Transaction tr(db);
        ASSERT_EQ(RequestPolls(tr, {1}, kRequestHalfHours, dutyClock().Now(), begin, end), 1);
        // The pass reads through another connection, which sees the request only after the commit.
        tr.commit();
    }
    ASSERT_TRUE(p.pollOnce(1, 0x80280800u | 0x20)) << p.log.all();
    EXPECT_TRUE(p.script.called("RunWithHalfHours"));
    for (int id : {11, 12}) {
        // The tolerance of 1e-6 day is under a tenth of a second, enough for the rounding of a
        // stored time.
        EXPECT_NEAR(p.script.added[id].HhBegin, begin, 1e-6) << id;
        EXPECT_NEAR(p.script.added[id].HhEnd, end, 1e-6) << id;
    }
}

// The real driver in emulation, around it a watch of the half-hours it read. Slices before the
// window's first hour are not handed on: a lost window (slices from 1899) fails the test at once
// instead of storing a thousand days of them.
class WindowWatch : public IPollDriver {
  public:
    // The wrapper owns the real driver, but the list of seen times belongs to the test and must
    // outlive the poll that destroys the wrapper.
    WindowWatch(std::unique_ptr<IPollDriver> real, double from, std::vector<double> &seen)
        : real_(std::move(real)), from_(from), seen_(seen) {}
    void SetLogCallback(std::function<void(const std::string &)> log) override {
        real_->SetLogCallback(std::move(log));
    }
    void SetEventReader(TJlogicEventReader r) override { real_->SetEventReader(std::move(r)); }
    int AddTU(JLOGIC_TU *tu, int id, const char *name) override { return real_->AddTU(tu, id, name); }
    bool Build() override { return real_->Build(); }
    bool InitController() override { return real_->InitController(); }
    std::string Image() const override { return real_->Image(); }
    void SetAutoExit(bool on) override { real_->SetAutoExit(on); }
    void Run() override { real_->Run(); }
    void RunWithHalfHours() override { real_->RunWithHalfHours(); }
    bool Finished() const override { return real_->Finished(); }
    bool Success() const override { return real_->Success(); }
    bool WaitFor(int ms) override { return real_->WaitFor(ms); }
    bool ReadValuesTU(JLOGIC_TU *tu, JLOGIC_VALUES *v, int pointId, int uspdId) override {
        return real_->ReadValuesTU(tu, v, pointId, uspdId);
    }
    // The list is examined on the first call only, and later calls repeat that verdict, so the
    // first call must come when the real driver's list is complete. The method is const, hence the
    // mutable flags.
    const std::vector<JLOGIC_HALFHOUR *> &HalfHourList() const override {
        const std::vector<JLOGIC_HALFHOUR *> &all = real_->HalfHourList();
        if (!looked_) {
            looked_ = true;
            for (const JLOGIC_HALFHOUR *h : all) {
                seen_.push_back(h->Time);
                // The start is rounded down to its hour, so a window from 10:30 would accept
                // slices from 10:00. The 1e-9 keeps a full hour that is stored a hair too low from
                // falling back to the hour before. One slice that is too early withholds the whole
                // list.
                inWindow_ = inWindow_ && h->Time >= std::floor(from_ * 24.0 + 1e-9) / 24.0 - 1e-6;
            }
        }
        return inWindow_ ? all : none_;
    }

  private:
    std::unique_ptr<IPollDriver> real_;
    double from_;
    std::vector<double> &seen_;
    mutable bool looked_ = false, inWindow_ = true;
    std::vector<JLOGIC_HALFHOUR *> none_;
};

TEST(Pass, TheEmulatedMakersControllerStoresTheRequestedHalfHours) {
    PassProject p("EMULATE_GET_DATA=1\r\nCOMPort=1");
    // The controller's record is replaced by one of type 3. It repeats the archive's GUID in
    // DB_TP, because the samples are looked up in that archive afterwards.
    p.f.exec("UPDATE DOC_RECORDS SET XML_ATTRIBUTES = ? WHERE ID = 1",
             {platform::toCp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?><R F1=\"УСПД 1\" DB_TP=\"" +
                                 p.arch.guid + "\"><ASCUE_USPD TypeUSPD=\"3\" JLStID=\"1\" JLAddr=\"1\"/></R>")});
    // The switch acts on the whole process. The destructor turns it off even when an ASSERT leaves
    // the test early, so later tests are not affected.
    struct Emulation {
        Emulation() { SetJlogicEmulation(true); }
        ~Emulation() { SetJlogicEmulation(false); }
    } emulation;
    const double now = dutyClock().Now();
    const double begin = std::floor(now) - 1 + 10 / 24.0, end = begin + 2 / 24.0;
    {
        fb::Attachment db;
        db.attach(p.f.dbFile, "SYSDBA", {}, "WIN1251");
        fb::Transaction tr(db);
        ASSERT_EQ(RequestPolls(tr, {1}, kRequestHalfHours, now, begin, end), 1);
        tr.commit();
    }
    std::vector<double> seen;
    // pollOnce would build its own environment with the scripted driver, so the test takes a copy,
    // puts the wrapped real driver into it and runs the poll itself.
    PollEnvironment env = p.environment();
    env.drivers = [&](const JLOGIC_USPD *uspd, int port) {
        return std::make_unique<WindowWatch>(MakeJlogicDriver(uspd, port), begin, seen);
    };
    {
        TRunIndicators poll(env, 0x80280800u | 0x20 | 0x80, 2);
        poll.Run();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 &&
               p.f.rows("SELECT 1 FROM USPDS WHERE POLL_STATE = 0 AND POLL_RESULT IS NOT NULL").empty())
            QThread::msleep(50);
    }
    EXPECT_EQ(p.f.rows("SELECT POLL_RESULT, FORCED_POLL_REQ FROM USPDS"), (std::vector<std::string>{"1|0"}))
        << p.log.all();
    // The driver read both points from the window's first half-hour on.
    ASSERT_FALSE(seen.empty()) << p.log.all();
    // An earlier minimum would mean that the request's window did not reach the driver, a later
    // one that its first slices were skipped.
    EXPECT_NEAR(*std::min_element(seen.begin(), seen.end()), begin, 1e-6);
    // Stored: the five half-hours 10:00 to 12:00 of A+ and R+ of both points.
    for (int code : {90, 92})
        for (int id : {11, 12}) {
            TR_PasspAddr addr{0, 221, int16_t(code), id};
            const int32_t pid = p.archive->R_GETPARAMID(p.arch.guid.c_str(), &addr);
            std::vector<std::pair<double, float>> got;
            if (pid >= 0)
                p.archive->GETDBPARAMSDATAUTC(
                    p.arch.guid.c_str(), 1, &pid, 0, 2958465.0,
                    [](void *user, const TParamDataRecord *r) -> uint8_t {
                        // The archive returns UTC times while the window is in local time, so each
                        // time is converted before the comparison.
                        static_cast<std::vector<std::pair<double, float>> *>(user)->emplace_back(
                            HxDateTime::UTCToLocalTime(r->RecordTime), r->Value.AsFloat);
                        return 1;
                    },
                    &got);
            // Both ends of the window count: 10:00, 10:30, 11:00, 11:30 and 12:00.
            ASSERT_EQ(got.size(), 5u) << code << " " << id << "\n" << p.log.all();
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(got[i].first, begin + double(i) / 48.0, 1.0 / 86400.0) << code << " " << id;
                // The emulated values vary, so they are only checked against a range, one for A+
                // (code 90) and one for R+ (code 92).
                const float lo = code == 90 ? 31.6f : 6.3f, hi = code == 90 ? 51.7f : 10.4f;
                EXPECT_TRUE(got[i].second >= lo && got[i].second <= hi) << code << " " << got[i].second;
            }
        }
    // Five half-hours of two kinds for two points make 20.
    EXPECT_NE(p.log.all().find("Сохранено получасовок в БД: 20\n"), std::string::npos) << p.log.all();
}

TEST(Pass, AnOperatorsValuesRequestReadsNoHalfHours) {
    PassProject p;
    p.script.values[11] = p.goodValues(dutyClock().Now());
    // Request 1 asks for values only. It must win over the 0x20 bit in the mask below, which would
    // otherwise have the pass read half-hours.
    p.f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 1");
    ASSERT_TRUE(p.pollOnce(1, 0x80280800u | 0x20)) << p.log.all();
    // Calls are compared as whole strings, so "RunWithHalfHours" would not satisfy this check.
    EXPECT_TRUE(p.script.called("Run"));
    EXPECT_EQ(p.log.all().find("получасовки"), std::string::npos);
    // The finished pass clears the request, so the operator's wish is served once.
    EXPECT_EQ(p.f.rows("SELECT FORCED_POLL_REQ FROM USPDS"), (std::vector<std::string>{"0"}));
}

// ---- the scheduler ----

TEST(Scheduler, StopDuringALongPollInterruptsItOnce) {
    PassProject p;
    // The driver's poll has to be still running when the scheduler is destroyed, so it lasts far
    // longer than the 10 ms steps in which the test looks for its start.
    p.script.pollMs = 1500;
    p.script.values[11] = p.goodValues(dutyClock().Now());
    {
        SchedulerEnvironment env;
        // The fixture's journal connection is already open, so there is nothing to connect.
        env.connect = [] { return true; };
        env.makePoll = [&] { return std::make_unique<TRunIndicators>(p.environment(), 0x80280800u, 2); };
        env.log = p.log.callback();
        TASCUEThread s(env);
        QElapsedTimer t;
        t.start();
        while (!p.script.called("Run") && t.elapsed() < 20000)
            QThread::msleep(10);
        // The stop must come after the driver has started; before that there would be no running
        // poll to interrupt. Leaving the block destroys the scheduler, which is the stop under
        // test.
        ASSERT_TRUE(p.script.called("Run"));
        EXPECT_TRUE(s.Busy.load());
    }
    EXPECT_EQ(p.log.count("Прерывание потока опроса точек учёта..."), 1) << p.log.all();
    EXPECT_EQ(p.log.count("Работа потока опроса точек учёта завершена"), 1);
    // The poll that ran is still finished and stored.
    EXPECT_EQ(p.f.rows("SELECT POLL_STATE, POLL_RESULT FROM USPDS"), (std::vector<std::string>{"0|1"}));
}

TEST(Scheduler, UnreachableDatabaseRetriesInTenMinutesOrAtOnceOnRequest) {
    TestClock clock;
    setDutyClock(&clock);
    LogLines log;
    std::atomic<int> attempts{0};
    SchedulerEnvironment env;
    env.connect = [&] {
        ++attempts;
        return false;
    };
    // No poll factory is set, because a cycle whose connect fails must not get as far as making a
    // poll.
    env.log = log.callback();
    {
        TASCUEThread s(env);
        QElapsedTimer t;
        t.start();
        while (attempts.load() < 1 && t.elapsed() < 5000)
            QThread::msleep(5);
        // A short extra wait, so that a scheduler that retries at once would show up as a second
        // attempt.
        QThread::msleep(100);
        EXPECT_EQ(attempts.load(), 1);
        EXPECT_FALSE(s.Busy.load());
        // The difference is in days; times 1440 it is in minutes, with six seconds of tolerance.
        EXPECT_NEAR((s.NextPollTime.load() - clock.Now()) * 1440.0, 10.0, 0.1);
        EXPECT_EQ(log.all(), "Подготовка к запуску потока опроса точек учёта...\nНе удалось подключиться к БД диспетчера\n");
        // "Опросить сейчас": the next look at the clock starts a cycle.
        s.PollNow();
        t.restart();
        while (attempts.load() < 2 && t.elapsed() < 5000)
            QThread::msleep(5);
        EXPECT_EQ(attempts.load(), 2);
        // The limit shows that the request is taken up promptly; the clock has not been moved, so
        // the ten-minute term cannot have caused this attempt.
        EXPECT_LT(t.elapsed(), 1000);
        // Ten minutes later by the clock: the next attempt.
        clock.advanceMinutes(10.01);
        t.restart();
        while (attempts.load() < 3 && t.elapsed() < 5000)
            QThread::msleep(5);
        EXPECT_EQ(attempts.load(), 3);
    }
    // The scheduler's thread reads this clock, so the clock is removed only after the block has
    // destroyed the scheduler.
    setDutyClock(nullptr);
}

} // namespace
