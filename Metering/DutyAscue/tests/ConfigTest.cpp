// The controller and metering-point configuration read from the journal records, and the poll
// thread's journals-program use over a list of controllers.
#include "PassKit.h"

#include "ControllerConfig.h"
#include "EmbeddedDb.h"
#include "RunIndicators.h"

#include <QElapsedTimer>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>

using namespace dutyascue;
using namespace duty_test;

namespace {

struct Read {
    int result;
    ControllerList c;
    PointList p;
    std::string error;
};

// Reads with the project's own settings and the clock's current day, as the poll thread does. id
// -1 reads every controller.
Read readConfig(JournalFixture &f, int id) {
    Read r;
    r.result = ReadControllerConfig(*f.dm, journaldb::readAscueSettings(f.project.path("Ziveredaze/ASCUE.ini")), id,
                                    std::floor(dutyClock().Now()), r.c, r.p, &r.error);
    return r;
}

// Feeds one good controller and several deliberately odd records through the reader, checking
// field limits, which points belong to the controller and which records make a read unusable.
TEST(Config, RecordsAsTheDriverTakesThem) {
    JournalFixture f;
    // Five characters longer than the name kept by the reader, which is cut to 90.
    const std::string longName(95, 'N');
    f.addRecord(1, 1, "<R F1=\"" + longName + "\"><ASCUE_USPD TypeUSPD=\"3\" JLStID=\"12\" JLAddr=\"7\" "
                      "PhoneGSM=\"+7000000000012345678901\" AddrConcPLC=\"A1,B2\"/></R>");
    f.addRecord(2, 1, "<R F1=\"Пятый\"><ASCUE_USPD TypeUSPD=\"5\"/></R>");
    f.addRecord(3, 1, "<R F1=\"Без описания\"/>");
    f.addRecord(4, 1, "<R F1=\"Плохой\"><ASCUE_USPD TypeUSPD=\"3\" JLStID=\"12a\"/></R>");
    // F4 is the largest unsigned 32-bit number and must arrive without turning negative. The
    // 20-character password is cut to its first 15.
    f.addRecord(11, 2, "<R F2=\"1\" F3=\"Ввод 1\" F4=\"4294967295\"><ASCUE_TU TypeTU=\"4\" Addr=\"3\" Const=\"2500\" "
                       "Password=\"12345678901234567890\"/></R>");
    f.addRecord(12, 2, "<R F2=\"\" F3=\"Ничей\"><ASCUE_TU TypeTU=\"1\"/></R>");
    f.addRecord(13, 2, "<R F2=\"1\" F3=\"Не счётчик\"><ASCUE_TU TypeTU=\"6\"/></R>");
    // Today's reading for point 11 makes its NoReadingToday false. Point 12 has none, so its flag
    // is true further down.
    f.exec("INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES (1, 11, CURRENT_DATE, 0, 5)");

    Read one = readConfig(f, 1);
    ASSERT_EQ(one.result, 1) << one.error;
    const USPD_REC &u = *one.c.at(0);
    EXPECT_EQ(u.Name, std::string(90, 'N'));
    EXPECT_EQ(u.DbTp, ""); // no DB_TP: no half-hours, no archive
    EXPECT_EQ(u.Cfg->TypeUSPD, 3);
    EXPECT_EQ(u.Cfg->JLStID, 12);
    EXPECT_EQ(u.Cfg->JLAddr, 7);
    EXPECT_STREQ(u.Cfg->PhoneGSM, "+700000000001234567"); // 19 characters and the terminator
    EXPECT_STREQ(u.Cfg->AddrConcPLC, "A1,B2");
    ASSERT_EQ(one.p.size(), 1u); // the point without a controller and the non-meter are not its points
    const TU_REC &t = *one.p[0];
    EXPECT_EQ(t.UspdId, 1);
    EXPECT_FALSE(t.NoReadingToday);
    EXPECT_EQ(t.Cfg->TypeTU, 4);
    EXPECT_EQ(t.Cfg->Addr, 3);
    EXPECT_EQ(t.Cfg->Const, 2500);
    EXPECT_EQ(t.Cfg->Um31Serial, 4294967295u);
    EXPECT_EQ(t.Cfg->Word1, 1);
    EXPECT_EQ(t.Cfg->Word2, 1);
    EXPECT_STREQ(t.Cfg->Password, "123456789012345");
    EXPECT_EQ(JlogicFieldText(t.Cfg->Name, sizeof t.Cfg->Name), "Ввод 1");

    // Unusable records of a named controller.
    for (int id : {2, 3, 4, 99})
        EXPECT_EQ(readConfig(f, id).result, kConfigUnusable) << id;
    // Every controller: the bad JLStID fails the whole read.
    EXPECT_EQ(readConfig(f, -1).result, kConfigUnusable);
    // Without the malformed number, records 2 and 3 are passed over instead of failing the read.
    // One controller remains, with points 11 and 12; point 12 names no controller and gets UspdId
    // -1, and the type 6 record is still left out.
    f.exec("DELETE FROM DOC_RECORDS WHERE ID = 4");
    Read all = readConfig(f, -1);
    ASSERT_EQ(all.result, 1);
    ASSERT_EQ(all.p.size(), 2u);
    EXPECT_EQ(all.p[1]->Name, "Ничей");
    EXPECT_EQ(all.p[1]->UspdId, -1);
    EXPECT_TRUE(all.p[1]->NoReadingToday);
    EXPECT_STREQ(all.p[1]->Cfg->Password, "");
}

// A database that is offline has to give its own result and an error text, since the poll thread
// treats it differently from an unusable record.
TEST(Config, ADatabaseErrorIsToldApart) {
    JournalFixture f;
    f.addRecord(1, 1, "<R F1=\"УСПД\"><ASCUE_USPD TypeUSPD=\"1\"/></R>");
    // Proves the record is readable first, so the later failure can only come from the shutdown.
    ASSERT_EQ(readConfig(f, 1).result, 1);
    ASSERT_EQ(testing_support::shutDownDatabase(f.dbFile), "");
    Read r = readConfig(f, 1);
    testing_support::bringDatabaseOnline(f.dbFile);
    EXPECT_EQ(r.result, kConfigDatabaseError);
    EXPECT_FALSE(r.error.empty());
    // The connection comes back for a later read (the layer waits a moment between attempts).
    QElapsedTimer t;
    t.start();
    int again = 0;
    // Retries every 200 ms for up to 20 seconds, until a read succeeds again.
    while ((again = readConfig(f, 1).result) != 1 && t.elapsed() < 20000)
        QThread::msleep(200);
    EXPECT_EQ(again, 1);
}

TEST(Config, ImageNamesAndMasks) {
    EXPECT_EQ(ConfigImageName(duty_test::dateTime(2026, 6, 10, 9, 5, 7)), "10_06_2026_09_05_07.bin");
    EXPECT_EQ(TariffMaskOf(1), 3);
    EXPECT_EQ(TariffMaskOf(2), 7);
    EXPECT_EQ(TariffMaskOf(3), 15);
    // A tariff count outside 1 to 3 gives an empty mask.
    EXPECT_EQ(TariffMaskOf(4), 0);
    // The fixed bits join the requested one, 0x280820 in all.
    EXPECT_EQ(ValueMaskOf(0x20), 0x80000u | 0x200000u | 0x800u | 0x20u);
}

// The journals program's use: the controllers of a list, once each, without the queue.
TEST(PollList, EveryControllerOnceThenTheThreadEnds) {
    // The project brings controller 1 with point 11; the records added here give a second
    // controller with point 21.
    PassProject p;
    p.f.addRecord(2, 1, "<R F1=\"УСПД 2\" DB_TP=\"" + p.arch.guid + "\"><ASCUE_USPD TypeUSPD=\"2\"/></R>");
    p.f.addRecord(21, 2, "<R F2=\"2\" F3=\"Ввод 21\"><ASCUE_TU TypeTU=\"1\"/></R>");
    p.script.values[11] = p.goodValues(dutyClock().Now());
    p.script.values[21] = p.goodValues(dutyClock().Now());
    {
        // This mask has none of the bits 0x20 to 0x100, so the half-hour steps are skipped.
        TRunIndicators poll(p.environment(), 0x80280800u, 2);
        EXPECT_EQ(poll.AddControllers(-1), 2);
        // Controller 2 is already listed, so the size stays at two.
        EXPECT_EQ(poll.AddControllers(2), 2);
        poll.Run();
        QElapsedTimer t;
        t.start();
        // The deadline turns a hanging thread into a failed check on Running().
        while (poll.Running() && t.elapsed() < 30000)
            QThread::msleep(20);
        EXPECT_FALSE(poll.Running());
        EXPECT_EQ(poll.ControllersDone(), 2);
    }
    // Both points have readings, so both controllers were really polled and not merely counted.
    EXPECT_EQ(p.f.rows("SELECT DISTINCT ID_DOC_RECORD FROM INDICATORS ORDER BY 1"),
              (std::vector<std::string>{"11", "21"}));
    // The queue is left alone.
    EXPECT_EQ(p.f.rows("SELECT POLL_STATE, POLL_RESULT FROM USPDS"), (std::vector<std::string>{"0|"}));
    // Stopped before the next controller: "Вычитывание прервано".
    p.script.pollMs = 800;
    // Clears the calls of the first run; otherwise the wait for "Run" below would end at once.
    p.script.calls.clear();
    TRunIndicators poll(p.environment(), 0x80280800u, 2);
    poll.AddControllers(-1);
    poll.Run();
    QElapsedTimer t;
    t.start();
    // Waits until the driver is running, so the stop request falls within the first controller's
    // 800 ms poll. That poll is completed and counted, and the thread stops before the second one,
    // logging the interruption once.
    while (!p.script.called("Run") && t.elapsed() < 20000)
        QThread::msleep(5);
    poll.Terminate();
    while (poll.Running() && t.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_EQ(poll.ControllersDone(), 1) << p.log.all();
    EXPECT_EQ(p.log.count("Вычитывание прервано"), 1) << p.log.all();
}

} // namespace
