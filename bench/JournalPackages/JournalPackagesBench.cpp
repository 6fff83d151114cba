// The external references of one record over a referencing journal of 10^5 records: every record
// read, its XML parsed and its reference list tested (ForEachReferencingRecord, as the window loads
// them), beside a plain SELECT of the same ids and blobs in the same run. Both over the same data
// module connection and transaction kind, the order alternated between runs. Target: at most 2 x.
// Five runs for a field with several references and five for one reference; then the window's own
// load (TfrmEdExtRef: the same read and test, the referencing rows filled through the field family
// and their references resolved) beside the same plain SELECT. The ratios printed with their spread.
#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "EdExtRef.h"
#include "JournalsFrame.h"
#include "ExtRefs.h"
#include "RatioRuns.h"
#include "Schema.h"
#include "SettingsFiles.h"
#include "TempProject.h"

#include <QApplication>
#include <QDir>

#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRecords = 100000;
constexpr int32_t kReferenced = 7; // the record whose external references are loaded

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A work record of journal 2 with ten values and its reference list (field 22) to records of
// journal 1: one in fifty refers to 7, first or later in its list.
std::string recordXml(int r) {
    std::string x = "<XML_ATTRIBUTES";
    auto attr = [&](int f, const std::string &v) { x += " F" + std::to_string(f) + "=\"" + v + "\""; };
    attr(21, "Работа " + std::to_string(r));
    attr(23, std::to_string(r % 1000) + ",5");
    attr(24, "15.06.2026 14:35");
    attr(25, "Иванов И.И.");
    attr(26, "Осмотр оборудования подстанции " + std::to_string(r % 97));
    attr(27, std::to_string(r));
    attr(28, "01.01.2026");
    attr(29, "текст записи журнала " + std::to_string(r));
    std::string refs = std::to_string(100 + r % 400);
    if (r % 50 == 0)
        refs = r % 100 == 0 ? std::to_string(kReferenced) + "," + refs : refs + "," + std::to_string(kReferenced);
    else if (r % 3 == 0)
        refs += "," + std::to_string(200 + r % 300);
    attr(22, refs);
    x += "><F30 Color=\"clRed\" Description=\"Авария\"/>";
    return x + "</XML_ATTRIBUTES>";
}

void fill(fb::Attachment &db) {
    fb::Transaction tr(db);
    auto text = [](const std::string &s) { return journaldb::dbText(s); };
    tr.execute("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, ?, 1)", {text("Объекты")});
    tr.execute("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, ?, 2)", {text("Работы")});
    tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (11, 1, ?, 1, 37)",
               {text("Название")});
    tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD, AUTO_COMPLETE) "
               "VALUES (22, 2, ?, 2, 102, 11, -1)",
               {text("Объект")});
    for (int f = 21; f <= 29; ++f)
        if (f != 22)
            tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (?, 2, ?, ?, 37)",
                       {int64_t(f), text("Поле " + std::to_string(f)), int64_t(f)});
    tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (30, 2, ?, 30, 130)",
               {text("Цвет")});
    for (int f = 21; f <= 30; ++f)
        tr.execute("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (2, ?, 'BENCH', 2, "
                   "'<field><width>80</width><access>2</access></field>')",
                   {int64_t(f)});
    fb::Statement ins(tr, "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)");
    for (int r = 1; r <= 500; ++r) {
        ins.setInt(0, r);
        ins.setInt(1, 1);
        ins.setInt(2, r);
        ins.setBlob(3, "<XML_ATTRIBUTES F11=\"Объект " + std::to_string(r) + "\"/>");
        ins.execute();
    }
    for (int r = 0; r < kRecords; ++r) {
        ins.setInt(0, 1000 + r);
        ins.setInt(1, 2);
        ins.setInt(2, r);
        if (r % 1000 == 999)
            ins.setNull(3); // a record without values now and then
        else
            ins.setBlob(3, recordXml(r));
        ins.execute();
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

    size_t found = 0, bytes = 0, rows = 0;
    auto load = [&](bool multiple) {
        found = 0;
        TDM::Work w = dm.IBTr();
        journalcore::ForEachReferencingRecord(w.transaction(), 2, 22, kReferenced, multiple,
                                              [&](int32_t, const std::string &blob) {
                                                  ++found;
                                                  bytes += blob.size();
                                              });
        w.commit();
    };
    auto plain = [&] {
        rows = 0;
        TDM::Work w = dm.IBTr();
        fb::Statement st(w.transaction(), "SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ?;");
        st.setInt(0, 2);
        st.execute();
        while (st.fetch()) {
            ++rows;
            bytes += static_cast<size_t>(st.getInt(0));
            if (!st.isNull(1))
                bytes += st.getBlob(1).size();
        }
        w.commit();
    };
    // Warm both paths (the engine's page cache holds the journal afterwards).
    load(true);
    plain();

    for (bool multiple : {true, false}) {
        std::printf("External references of record %d over %d records (%s): load / plain SELECT of the same "
                    "blobs, time ratio:\n",
                    kReferenced, kRecords, multiple ? "several references" : "one reference");
        int run = 0;
        const bench::RatioRuns r = bench::measure(5, [&] {
            double tl = 0, tp = 0;
            // The order alternates so that neither path always runs on a cache the other warmed.
            for (int k = 0; k < 2; ++k) {
                const bool loadFirst = (run + k) % 2 == 0;
                auto t0 = Clock::now();
                if (loadFirst)
                    load(multiple);
                else
                    plain();
                auto t1 = Clock::now();
                (loadFirst ? tl : tp) += seconds(t0, t1);
            }
            ++run;
            std::printf("    run %d: load %.3f s (%zu referencing), plain SELECT %.3f s (%zu rows)\n", run, tl, found,
                        tp, rows);
            return tl / tp;
        });
        bench::printRatio(multiple ? "  several references: load / plain" : "  one reference: load / plain", r,
                          2.0, bench::Goal::AtMost);
    }

    // The window's load: the referencing rows filled and shown in the list.
    journaldb::buildProfile().currentUser = [] { return std::string("BENCH"); };
    journaldb::buildProfile().messageBox = [](const std::string &text, const std::string &caption, int) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return 1;
    };
    TDspExtRefField field;
    field.RefFieldId = 22;
    field.RecordId = kReferenced;
    {
        TfrmEdExtRef window(field, false);
        window.show(); // finds the journal and loads once
        if (window.RefJournalId != 2) {
            std::fprintf(stderr, "the window found no referencing journal\n");
            return 1;
        }
        std::printf("The window's load of the references of record %d over %d records (rows filled and "
                    "shown) / plain SELECT of the same blobs, time ratio:\n",
                    kReferenced, kRecords);
        int run = 0;
        const bench::RatioRuns r = bench::measure(5, [&] {
            double tl = 0, tp = 0;
            for (int k = 0; k < 2; ++k) {
                const bool loadFirst = (run + k) % 2 == 0;
                auto t0 = Clock::now();
                if (loadFirst)
                    window.LoadReferencingRecords();
                else
                    plain();
                auto t1 = Clock::now();
                (loadFirst ? tl : tp) += seconds(t0, t1);
            }
            ++run;
            std::printf("    run %d: window %.3f s (%zu rows), plain SELECT %.3f s (%zu rows)\n", run, tl,
                        window.ListedIds().size(), tp, rows);
            return tl / tp;
        });
        bench::printRatio("  window load / plain", r, 2.0, bench::Goal::AtMost);
    }
    journaldb::buildProfile() = journaldb::BuildProfile{};
    std::printf("(checksum %zu)\n", bytes);
    DM = nullptr;
    return 0;
}
