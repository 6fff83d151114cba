// The savers on a journal database and a real archive: day and month-start readings, archive
// samples with their checks, and a failing archive.
#include "PassKit.h"

#include "EmbeddedDb.h"
#include "Readings.h"

#include "Platform/Cp1251.h"

#include <QDate>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>

using namespace dutyascue;
using namespace duty_test;

namespace {

class Savers : public ::testing::Test {
  protected:
    Savers() {
        ControllerList c;
        PointList pts;
        EXPECT_EQ(ReadControllerConfig(*p.f.dm, journaldb::readAscueSettings(p.f.project.path("Ziveredaze/ASCUE.ini")), 1,
                                       std::floor(dutyClock().Now()), c, pts),
                  1);
        uspd = std::move(c.at(0));
        point = std::move(pts.at(0));
        point->Cfg->ValueMask = ValueMaskOf(0x80280800u);
    }
    SaverContext context() { return SaverContext{*p.f.dm, p.archive.get(), p.log.callback(), std::floor(dutyClock().Now())}; }
    std::vector<std::string> readings() {
        return p.f.rows("SELECT IND_DATE, TARIF, IND_VALUE FROM INDICATORS ORDER BY IND_DATE, TARIF");
    }
    PassProject p;
    std::unique_ptr<USPD_REC> uspd;
    std::unique_ptr<TU_REC> point;
};

TEST_F(Savers, FourDigitRegistersAreUnwrappedAgainstTheLastReading) {
    point->Cfg->TypeTU = 2;
    const struct {
        const char *last; // empty: no earlier reading
        float value;
        const char *stored;
    } cases[] = {{"12345.6", 2400, "12400"}, {"12345.6", 9999, "19999"}, {"10000", 5, "10005"}, {"", 2400, "2400"},
                 {"19999", 3, "20003"}};
    for (auto &c : cases) {
        p.f.exec("DELETE FROM INDICATORS");
        if (*c.last)
            p.f.exec("INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES (GEN_ID(GEN_INDICATORS_ID, 1), 11, '2026-01-01', 0, ?)",
                     {std::stod(c.last)});
        TDM::Work w = p.f.dm->IBTr();
        float v = c.value;
        SaveDayReading(w, *point, v, 0, duty_test::dateTime(2026, 2, 1));
        w.commit();
        EXPECT_EQ(p.f.rows("SELECT IND_VALUE FROM INDICATORS WHERE IND_DATE = '2026-02-01'"),
                  (std::vector<std::string>{c.stored}))
            << c.last << " " << c.value;
    }
}

TEST_F(Savers, TariffMaskAndTheFirstPollOfAMonth) {
    point->Cfg->TariffMask = 0b0011;
    JLOGIC_VALUES v{};
    v.Valid = 1;
    v.ReadTime = duty_test::dateTime(2026, 3, 5, 0, 30);
    for (int t = 0; t <= 4; ++t) {
        v.Energy[t][0] = cell(float(100 * t + 1));
        v.Energy[t][16] = cell(float(100 * t + 16), t == 1 ? 0 : 192); // tariff 1: start of day not good
        v.Energy[t][20] = cell(float(100 * t + 20));
    }
    v.Energy[2][0] = cell(0, 0);
    SaverContext c = context();
    c.today = duty_test::dateTime(2026, 3, 5);
    EXPECT_EQ(SavePointReadings(c, *point, v), 5);
    // Day: tariff 0 and 2 from the start of the day, tariff 1 from the total since reset; month
    // start: tariffs 1 and 2 (not 0: the mask is not empty).
    EXPECT_EQ(readings(), (std::vector<std::string>{"2026-03-01|1|120", "2026-03-01|2|220", "2026-03-05|0|16",
                                                    "2026-03-05|1|101", "2026-03-05|2|216"}));
    // A second poll of the month writes no month start again.
    p.f.exec("DELETE FROM INDICATORS WHERE TARIF = 0");
    EXPECT_EQ(SavePointReadings(c, *point, v), 3);
    // Neither slot good: nothing for that tariff.
    p.f.exec("DELETE FROM INDICATORS");
    v.Energy[0][0] = cell(1, 0);
    v.Energy[0][16] = cell(1, 192, 32);
    point->Cfg->TariffMask = 0;
    c.today = duty_test::dateTime(2026, 3, 6);
    EXPECT_EQ(SavePointReadings(c, *point, v), 1); // only the month start of tariff 0
    EXPECT_EQ(readings(), (std::vector<std::string>{"2026-03-01|0|20"}));
}

TEST_F(Savers, ADatabaseErrorIsLoggedAndRolledBack) {
    JLOGIC_VALUES v = p.goodValues(dutyClock().Now());
    // The data module's prepared statements hold the table: changed while it is away.
    p.f.dm->Disconnect();
    p.f.exec("DROP INDEX INDICATORS_IDX1");
    p.f.exec("ALTER TABLE INDICATORS DROP IND_VALUE");
    ASSERT_TRUE(p.f.dm->Connect(false));
    SaverContext c = context();
    EXPECT_EQ(SavePointReadings(c, *point, v), -1);
    EXPECT_EQ(p.log.count("Ошибка при сохранении показаний счётчиков в БД диспетчера: "), 1) << p.log.all();
    EXPECT_FALSE(p.f.dm->InTransaction());
}

TEST_F(Savers, SamplesWithTheirChecksAndTheCipher) {
    SaverContext c = context();
    JLOGIC_VALUES v = p.goodValues(duty_test::dateTime(2026, 6, 10, 12, 0));
    v.Energy[0][8] = cell(33.0f, 192, 32); // for the month: bit 15 off anyway
    v.Energy[0][1] = cell(44.0f, 192, 32); // R+ since reset: status 32, not archived
    point->Cfg->ValueMask |= 0x8000;
    ASSERT_EQ(BuildPointParams(c, *uspd, *point, v, false), 0);
    EXPECT_EQ(p.samples(100, 11), (std::vector<std::string>{"12345.5@192"}));
    EXPECT_TRUE(p.samples(101, 11).empty());
    EXPECT_TRUE(p.samples(108, 11).empty());
    // The document tests the quality alone.
    pugi::xml_document doc;
    pugi::xml_node el = doc.append_child("TU_11");
    ASSERT_EQ(MapPointValueCodes(el, v), 0);
    EXPECT_STREQ(el.attribute("R0plus_со_сброса").value(), "44");
    EXPECT_STREQ(el.attribute("A0plus_за_месяц").value(), "33");
    EXPECT_STREQ(el.attribute("DateTime").value(), "10.06.2026 12:00:00");
    // A second poll the same day: the start-of-day sample is found and not written again.
    v.Energy[0][16] = cell(99999.0f);
    ASSERT_EQ(BuildPointParams(c, *uspd, *point, v, false), 0);
    EXPECT_EQ(p.samples(116, 11), (std::vector<std::string>{"12000@192"}));
    // The parameter's description in the archive.
    fb::Attachment db;
    db.attach(p.arch.dbFile(), "SYSDBA", {}, "WIN1251");
    const auto rows = db.query("SELECT CIPHER, FULLNAME, PASSPORTTYPE, GROUPNAME, UPMEASURINGBORDER FROM PARAMSINFO "
                               "WHERE PASSPTYPE = 221 AND PASSPGROUP = 100 AND PASSPID = 11");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(platform::fromCp1251(fb::asText(rows[0][0])), "Ввод 1_A0+ со сброса");
    EXPECT_EQ(platform::fromCp1251(fb::asText(rows[0][1])), "Энергия активная прямая со сброса (показания)");
    EXPECT_EQ(platform::fromCp1251(fb::asText(rows[0][2])), "Параметр АСКУЭ");
    EXPECT_EQ(platform::fromCp1251(fb::asText(rows[0][3])), "УСПД 1");
    EXPECT_EQ(fb::asDouble(rows[0][4]), 100.0);
}

TEST_F(Savers, AFailingArchiveCountsNothingAndSaysSo) {
    SaverContext c = context();
    JLOGIC_VALUES v = p.goodValues(duty_test::dateTime(2026, 6, 10, 12, 0));
    ASSERT_EQ(BuildPointParams(c, *uspd, *point, v, true), 0);
    // The instantaneous time difference and A+, R+ since reset of the five tariffs (any quality).
    EXPECT_EQ(p.log.count("Сохранено показаний в БД для точки учёта 'Ввод 1': 11"), 1) << p.log.all();
    // The archive refuses the batches.
    const auto addSamples = p.archive->R_ADDSAMPLESUTC;
    p.archive->R_ADDSAMPLESUTC = [](const char *, double, int32_t, const int32_t *, const void *) -> int32_t {
        return -13;
    };
    v.ReadTime += 1 / 24.0;
    BuildPointParams(c, *uspd, *point, v, true);
    p.archive->R_ADDSAMPLESUTC = addSamples;
    EXPECT_EQ(p.log.count("Ошибка (-13) при сохранении в БД ТП"), 6) << p.log.all();
    EXPECT_EQ(p.log.count("Сохранено показаний в БД для точки учёта 'Ввод 1': 0"), 1) << p.log.all();
    EXPECT_EQ(p.log.count("--- ОШИБКА при сохранении показаний! ---"), 1) << p.log.all();
}

} // namespace

namespace {

// The archive database shut down by gfix while the poller's archive binding is attached: its
// batches fail, nothing is counted, and once the database is online again storing recovers.
TEST_F(Savers, AnArchiveDatabaseTakenOfflineCountsNothingAndStoringRecovers) {
    SaverContext c = context();
    JLOGIC_VALUES v = p.goodValues(duty_test::dateTime(2026, 6, 10, 12, 0));
    ASSERT_EQ(BuildPointParams(c, *uspd, *point, v, true), 0);
    ASSERT_EQ(p.log.count("Сохранено показаний в БД для точки учёта 'Ввод 1': 11"), 1) << p.log.all();
    ASSERT_EQ(p.samples(100, 11), (std::vector<std::string>{"12345.5@192"}));

    ASSERT_EQ(testing_support::shutDownDatabase(p.arch.dbFile()), "");
    v.ReadTime += 1 / 24.0;
    v.Energy[0][0] = cell(12346.5f);
    BuildPointParams(c, *uspd, *point, v, true);
    const std::string offline = p.log.all();
    ASSERT_EQ(testing_support::bringDatabaseOnline(p.arch.dbFile()), "");
    EXPECT_EQ(p.log.count("Сохранено показаний в БД для точки учёта 'Ввод 1': 0"), 1) << offline;
    EXPECT_EQ(p.log.count("--- ОШИБКА при сохранении показаний! ---"), 1) << offline;
    int failures = 0;
    for (const std::string &line : p.log.lines)
        if (line.rfind("Ошибка (", 0) == 0) {
            EXPECT_NE(line.find(") при сохранении в БД ТП"), std::string::npos) << line;
            ++failures;
        }
    EXPECT_GT(failures, 0) << offline;

    // Online again: a later poll stores its values (the binding attaches anew).
    v.ReadTime += 1 / 24.0;
    v.Energy[0][0] = cell(12347.5f);
    int stored = 0;
    for (int attempt = 0; attempt < 100 && !stored; ++attempt) {
        BuildPointParams(c, *uspd, *point, v, true);
        stored = p.log.count("Сохранено показаний в БД для точки учёта 'Ввод 1': 11");
        if (stored < 2) {
            stored = 0;
            QThread::msleep(200);
        }
    }
    EXPECT_EQ(stored, 2) << p.log.all();
    const auto s = p.samples(100, 11);
    EXPECT_NE(std::find(s.begin(), s.end(), "12347.5@192"), s.end()) << p.log.all();
    EXPECT_EQ(std::find(s.begin(), s.end(), "12346.5@192"), s.end());
}

} // namespace
