// (1) GET_DOC_RECORDS with a null filter set over 10 000 and 100 000 records of 20 fields, beside
//     a plain SELECT of the same XML_ATTRIBUTES blobs: the procedure's cost per record.
// (2) The access model's journal-list rule (one query per journal) over 200 journals, beside one
//     query of all the user's kind 2 rows parsed the same way.
// Five runs each; the ratios are printed with their spread.
#include "BuildProfile.h"
#include "DataModule.h"
#include "RatioRuns.h"
#include "Schema.h"
#include "SettingsFiles.h"
#include "TempProject.h"
#include "Users.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Concatenating strings gives well-formed XML here because the values hold only letters, digits,
// spaces and slashes, so nothing needs escaping. Record 7 yields F1="value 7/1" up to F20="value
// 7/20".
std::string recordXml(int record) {
    std::string xml = "<record";
    for (int f = 1; f <= 20; ++f)
        xml += " F" + std::to_string(f) + "=\"value " + std::to_string(record) + "/" + std::to_string(f) + "\"";
    return xml + "/>";
}

// Creates one journal, its 20 fields and count records in a single transaction, so nothing is
// stored until the commit at the end. Field ids are journal * 100 + f: journal 1 takes 101 to 120
// and journal 2 takes 201 to 220. The ranges stay apart as long as there are fewer than 100 fields
// per journal.
void fillRecords(fb::Attachment &db, int journal, int count) {
    fb::Transaction tr(db);
    tr.execute("INSERT INTO DOC_TYPES (ID, NAME) VALUES (?, ?)", {int64_t(journal), std::string("bench")});
    for (int f = 1; f <= 20; ++f)
        tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (?, ?, ?, ?, 37)",
                   {int64_t(journal * 100 + f), int64_t(journal), "F" + std::to_string(f), int64_t(f - 1)});
    // One prepared statement serves all the records; each pass of the loop sets all three
    // parameters again before executing.
    fb::Statement st(tr, "INSERT INTO DOC_RECORDS (ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?)");
    for (int r = 0; r < count; ++r) {
        st.setInt(0, journal);
        st.setInt(1, r);
        st.setBlob(2, recordXml(r));
        st.execute();
    }
    tr.commit();
}

// Runs a query that takes the journal id as its one parameter and adds up the bytes of its second
// column. Every row is read, so the time measured around a call covers fetching the blobs as well
// as running the query. Any query passed in must therefore have its XML in column index 1.
size_t readAll(fb::Attachment &db, const std::string &sql, int journal) {
    fb::Transaction tr(db, fb::Access::ReadOnly);
    size_t bytes = 0;
    for (const fb::Row &r : tr.query(sql, {int64_t(journal)}))
        bytes += fb::asText(r[1]).size();
    tr.commit();
    return bytes;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    testing_support::TempProject project;
    const std::string file = project.path("Base/Ziveredaze.fdb");
    QDir().mkpath(QString::fromStdString(project.path("Base")));
    fb::Attachment db;
    // The database file lies inside the temporary project, at the path that the ini text below
    // names relative to it. Change both together.
    journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});

    std::printf("GET_DOC_RECORDS (null filter set) / plain SELECT of the same blobs, time ratio:\n");
    const int sizes[] = {10000, 100000};
    for (int k = 0; k < 2; ++k) {
        const int journal = k + 1;
        fillRecords(db, journal, sizes[k]);
        // The result is dropped on purpose: this read only brings the journal's pages into the
        // cache, so that the first timed run is not charged for it.
        readAll(db, "SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER", journal); // warm
        // Sums the procedure's seconds over the five runs. The print below divides by that same 5
        // and by the record count: 0.5 s in total over 10 000 records gives 0.5 / 5 / 10000 * 1e6
        // = 10 us per record. The run count passed to measure and this divisor must stay equal.
        double procSum = 0;
        const bench::RatioRuns r = bench::measure(5, [&] {
            auto t0 = Clock::now();
            const size_t a = readAll(db, "SELECT ID_DOC_REC, XML_DOC_REC, UDF_RES FROM GET_DOC_RECORDS(?, NULL)", journal);
            auto t1 = Clock::now();
            const size_t b = readAll(db, "SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER", journal);
            auto t2 = Clock::now();
            // Equal byte totals show that both queries read the same amount of XML. A difference
            // is only reported on stderr; the run still yields its ratio and the exit code does
            // not change.
            if (a != b)
                std::fprintf(stderr, "the procedure gave %zu bytes, the select %zu\n", a, b);
            procSum += seconds(t0, t1);
            return seconds(t0, t1) / seconds(t1, t2);
        });
        bench::printRuns("  " + std::to_string(sizes[k]) + " records", r);
        std::printf("    (procedure %.1f us per record)\n", procSum / 5 / sizes[k] * 1e6);
    }

    // 200 journals of 5 fields; the user has kind 2 rows for every field, level 1 on every other
    // journal.
    {
        fb::Transaction tr(db);
        // Journal ids run from 1000 to 1199 and field ids from 10000 to 11994, clear of journals 1
        // and 2 and their fields from the first part.
        for (int j = 0; j < 200; ++j) {
            const int id = 1000 + j;
            tr.execute("INSERT INTO DOC_TYPES (ID, NAME) VALUES (?, ?)", {int64_t(id), "J" + std::to_string(j)});
            for (int f = 0; f < 5; ++f) {
                const int field = id * 10 + f;
                tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (?, ?, ?, ?, 37)",
                           {int64_t(field), int64_t(id), "F" + std::to_string(f), int64_t(f)});
                // All five rows of a journal carry the same level, 1 for odd j and 0 for even j.
                tr.execute("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (?, ?, 'BENCH', 2, ?)",
                           {int64_t(id), int64_t(field), journaldb::users::FieldAccessXml(j % 2, 100)});
            }
        }
        tr.commit();
    }
    // The setup attachment is closed before the data module opens the same file on its own
    // connection.
    db.detach();
    project.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base/Ziveredaze.fdb\r\nUserName=SYSDBA\r\n");
    journaldb::setProjectFile(project.projectFile());
    TDM dm;
    // The global is set before the measured calls, since IsJournalListed is given no connection.
    // It is cleared at the end while dm still exists.
    DM = &dm;
    dm.ReadDBSettings();
    if (!dm.Connect(false)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    // Both counts are reset in each run, so after measuring they hold the last run's result and
    // not a sum of five.
    int listedRule = 0, listedOne = 0;
    const bench::RatioRuns r = bench::measure(5, [&] {
        auto t0 = Clock::now();
        listedRule = 0;
        for (int j = 0; j < 200; ++j)
            listedRule += journaldb::users::IsJournalListed(1000 + j, "BENCH");
        auto t1 = Clock::now();
        listedOne = 0;
        {
            TDM::Work w = dm.IBTr();
            std::vector<bool> listed(200, false);
            // The join gives one row per field, so a journal comes back five times. The flags in
            // listed fold those rows into one answer: a single row with a non-zero access is
            // enough.
            for (const fb::Row &row : w.query("SELECT T2.ID_DOC_TYPE, T1.DATA_XML FROM USER_SETTINGS T1 JOIN DOC_FIELDS T2 "
                                              "ON T1.FIELD_ID = T2.ID WHERE T1.NAME = ? AND T1.DATA_TYPE = 2",
                                              {journaldb::dbText("BENCH")})) {
                // Turns a journal id back into its index, 1007 into 7. The range check below keeps
                // an id outside 1000 to 1199 from indexing past the vector.
                const int j = int(fb::asInt(row[0])) - 1000;
                const std::string x = journaldb::bytesOf(row[1]);
                if (j >= 0 && j < 200 && journaldb::users::ParseFieldAccess(QByteArray(x.data(), qsizetype(x.size()))).access)
                    listed[size_t(j)] = true;
            }
            w.commit();
            for (bool l : listed)
                listedOne += l;
        }
        auto t2 = Clock::now();
        return seconds(t0, t1) / seconds(t1, t2);
    });
    std::printf("journal-list rule, one query per journal / one query of all kind 2 rows (200 journals), time ratio:\n");
    bench::printRuns("  200 journals", r);
    std::printf("    (listed: %d by the rule, %d by the one query)\n", listedRule, listedOne);
    dm.Disconnect();
    DM = nullptr;
    // The exit code reports whether both ways listed the same number of journals; the time ratios
    // do not affect it.
    return listedRule == listedOne ? 0 : 1;
}
