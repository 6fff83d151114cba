// A metering-point journal of 10 000 records with five readings each, listed in the consumption
// mode as the row loader does it (the product set to 1, the two ratio fields, then the readings
// field), beside one SELECT of all the journal's blobs and one of all its INDICATORS rows in the
// same run. The list runs as the journal's row loader does, inside one readings batch. Prints the
// cost per record of both, their ratio over five runs and the statements the list prepared.
// Target: one prepared statement per mode for the whole list, the list at most 3 x the bare read
// per record.
#include "DataModule.h"
#include "Metering.h"
#include "RatioRuns.h"
#include "Schema.h"
#include "SettingsFiles.h"
#include "TempProject.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/Format/Format.h"

#include <QApplication>
#include <QDir>

#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr int kRecords = 10000;
// Field ids of journal 1: 11 КТТ, 12 КТН (151), 13 readings (150).
void fill(fb::Attachment &db) {
    fb::Transaction tr(db);
    tr.execute("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'TU', 1)");
    tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (11, 1, 'KTT', 1, 151)");
    tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (12, 1, 'KTN', 2, 151)");
    tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (13, 1, 'IND', 3, 150)");
    int64_t ind = 0;
    const int32_t day0 = fb::kDateOfTDateTimeZero + static_cast<int32_t>(platform::format::encodeDateTime(2026, 8, 1));
    for (int r = 1; r <= kRecords; ++r) {
        tr.execute("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, 1, ?, ?)",
                   {int64_t(r), int64_t(r),
                    std::string("<R F11=\"100/5\" F12=\"") + std::to_string(1 + r % 3) +
                        "\"><ASCUE_TU TypeTU=\"1\" Addr=\"" + std::to_string(r % 250) + "\"/></R>"});
        for (int k = 0; k < 5; ++k)
            tr.execute("INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES (?, ?, ?, 0, ?)",
                       {++ind, int64_t(r), fb::Date{day0 + k * 31}, 1000.0 + r + k * 12.5});
    }
    tr.commit();
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing_support::TempProject project;
    const std::string file = project.path("Base/Ziveredaze.fdb");
    QDir().mkpath(QString::fromStdString(project.path("Base")));
    {
        fb::Attachment db;
        journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});
        fill(db);
    }
    project.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\nUserName=SYSDBA\r\n");
    journaldb::setProjectFile(project.projectFile());
    TDM dm;
    DM = &dm;
    dm.ReadDBSettings();
    if (!dm.Connect(false)) {
        std::fprintf(stderr, "no connection to the benchmark database\n");
        return 1;
    }
    journalcore::IndProcessMode = 3;
    journalcore::IndDate1 = platform::format::encodeDateTime(2026, 8, 1);
    journalcore::IndDate2 = journalcore::IndDate1 + 4 * 31;
    std::printf("Metering-point journal of %d records with 5 readings each, consumption mode\n", kRecords);
    double listPer = 0, barePer = 0;
    size_t check = 0;
    const bench::RatioRuns ratio = bench::measure(5, [&] {
        // The bare read: every blob parsed once, every reading row fetched once.
        auto b0 = Clock::now();
        {
            TDM::Work w = dm.IBTr();
            TVTDXML nav;
            for (const fb::Row &r : w.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = 1")) {
                nav.ParseMS_(QByteArray::fromStdString(journaldb::bytesOf(r[1])));
                check += nav.AttrValDef("F11", {}).size();
            }
            check += w.query("SELECT I.ID_DOC_RECORD, I.IND_DATE, I.TARIF, I.IND_VALUE FROM INDICATORS I JOIN "
                             "DOC_RECORDS R ON R.ID = I.ID_DOC_RECORD WHERE R.ID_DOC_TYPE = 1")
                         .size();
            w.commit();
        }
        const double bare = seconds(b0, Clock::now());
        // The list: the same blobs, each record's fields in the row loader's order.
        auto l0 = Clock::now();
        const long long prepared0 = dm.IBDb.statementsPrepared();
        {
            journalcore::ReadingsBatch batch;
            TDM::Work w = dm.IBTr();
            TVTDXML nav;
            TDspKTField ktt, ktn;
            ktt.Id = 11;
            ktn.Id = 12;
            TDspIndField readings;
            readings.Id = 13;
            for (const fb::Row &r : w.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = 1")) {
                const auto id = static_cast<int32_t>(fb::asInt(r[0]));
                nav.ParseMS_(QByteArray::fromStdString(journaldb::bytesOf(r[1])));
                journalcore::KtProduct = 1;
                ktt.LoadFromNav(id, nav);
                ktn.LoadFromNav(id, nav);
                readings.LoadFromNav(id, nav);
                check += readings.Value.size();
            }
            w.commit();
        }
        const double list = seconds(l0, Clock::now());
        listPer = list / kRecords * 1e6;
        barePer = bare / kRecords * 1e6;
        const long long prepared = dm.IBDb.statementsPrepared() - prepared0;
        std::printf("  list %.1f us per record, bare read %.1f us per record, statements prepared by the list: %lld\n",
                    listPer, barePer, prepared);
        return list / bare;
    });
    bench::printRatio("list / bare read, time ratio", ratio, 3.0, bench::Goal::AtMost);
    std::printf("statements: the first run prepares the mode's one readings text (the blobs' select is the bare "
                "read's); later runs reuse it. Target: one per mode for the whole list\n");
    std::printf("(check %zu)\n", check);
    dm.Disconnect();
    DM = nullptr;
    return 0;
}
