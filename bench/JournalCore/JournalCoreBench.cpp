// (1) The record list of a journal of 10 000 records with 20 fields of mixed types, two of them
//     references into a journal of 500 records: LoadFromNav of every field and ResolveCached of the
//     references, beside a bare pugixml parse of the same blobs that reads the same 20 values.
//     Target: at most 2 x the bare parse; the references read each distinct record once.
// (2) The filter unit over 10^6 values beside a plain string comparison of the same values.
// Five runs each; the ratios are printed with their spread.
#include "DataModule.h"
#include "DspField.h"
#include "JournalFilters.h"
#include "RatioRuns.h"
#include "Schema.h"
#include "SettingsFiles.h"
#include "TempProject.h"

#include "CommonUnits/VTDXML.h"

#include <QApplication>
#include <QDir>
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <set>

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Field ids 301..320 of journal 1 and their types; 311 and 312 refer to field 201 of journal 2.
const int kTypes[20] = {8, 10, 12, 13, 35, 37, 38, 39, 100, 130, 102, 102, 37, 8, 10, 35, 37, 38, 12, 101};

// Builds the XML of record r. Fields 1 to 8 and 11 to 19 become attributes F301 and so on; 9, 10
// and 20 become child elements. The values depend only on r, so every run meets the same data.
std::string recordXml(int r) {
    std::string x = "<R";
    auto attr = [&](int f, const std::string &v) { x += " F" + std::to_string(300 + f) + "=\"" + v + "\""; };
    attr(1, std::to_string(r));
    attr(2, std::to_string(r) + ",25");
    attr(3, "15.06.2026");
    attr(4, "14:35");
    attr(5, "15.06.2026 14:35:10");
    attr(6, "Смена " + std::to_string(r % 4));
    // The line break is written as a character reference because an XML parser turns a raw one
    // inside an attribute into a space.
    attr(7, "первая строка&#10;вторая строка " + std::to_string(r));
    attr(8, "{\\rtf1 документ}");
    // References to records 1 to 500. For r = 7, F311 is 1 + 49 = 50 and F312 is "92,22". As 7 and
    // 13 share no factor with 500, 10 000 records reach every target evenly, 20 times each.
    attr(11, std::to_string(1 + (r * 7) % 500));
    attr(12, std::to_string(1 + (r * 13) % 500) + "," + std::to_string(1 + (r * 3) % 500));
    attr(13, "Иванов И.И.");
    attr(14, std::to_string(r * 3));
    attr(15, "0,5");
    attr(16, "01.01.2026 00:00");
    attr(17, "текст записи " + std::to_string(r));
    attr(18, "однострочная заметка");
    attr(19, "31.12.2025");
    x += ">";
    // Elements may follow only after the start tag is closed, so these three come after all the
    // attributes.
    x += "<F309 Icon=\"0000010001001010\" Description=\"Значок\"/>";
    x += "<F310 Color=\"clRed\" Description=\"Авария\"/>";
    x += "<F320 DBAlias=\"Архив\" ParamID=\"" + std::to_string(r % 50) + "\" Cipher=\"P" + std::to_string(r % 50) + "\"/>";
    return x + "</R>";
}

// Fills both journals in one transaction. Nothing is kept unless the commit at the end is reached.
void fill(fb::Attachment &db, int records) {
    fb::Transaction tr(db);
    auto text = [](const std::string &s) { return journaldb::dbText(s); };
    tr.execute("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, ?, 1)", {text("Оперативный")});
    tr.execute("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, ?, 2)", {text("Объекты")});
    tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (201, 2, ?, 1, 37)",
               {text("Название")});
    // Only the fields of type 102, numbers 11 and 12, point to field 201; for the others the
    // reference column is NULL.
    for (int f = 1; f <= 20; ++f)
        tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES "
                   "(?, 1, ?, ?, ?, ?)",
                   {int64_t(300 + f), text("Поле " + std::to_string(f)), int64_t(f), int64_t(kTypes[f - 1]),
                    kTypes[f - 1] == 102 ? fb::Value(int64_t(201)) : fb::Value(fb::Null{})});
    // Prepared once and used for both journals, with all four parameters set anew for each row.
    // Journal 2 takes the IDs 1 to 500 and journal 1 starts at 1000, so the keys do not collide.
    fb::Statement ins(tr, "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)");
    for (int r = 1; r <= 500; ++r) {
        ins.setInt(0, r);
        ins.setInt(1, 2);
        ins.setInt(2, r);
        ins.setBlob(3, "<R F201=\"Объект " + std::to_string(r) + "\"/>");
        ins.execute();
    }
    for (int r = 0; r < records; ++r) {
        ins.setInt(0, 1000 + r);
        ins.setInt(1, 1);
        ins.setInt(2, r);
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
        // The block ends this attachment before the data module opens its own connection to the
        // same file.
        fb::Attachment db;
        journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});
        fill(db, 10000);
    }
    // The settings must be on disk and the project file set before ReadDBSettings() is called.
    project.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\nUserName=SYSDBA\r\n");
    journaldb::setProjectFile(project.projectFile());
    TDM dm;
    // The global points to a local of main and is therefore reset before main returns.
    DM = &dm;
    dm.ReadDBSettings();
    if (!dm.Connect(false)) {
        std::fprintf(stderr, "no connection to the benchmark database\n");
        return 1;
    }
    fieldlist_t fields;
    fields.UseUserSettings = false;
    // Load() returns 0 on success. The count is checked as well, because with fewer than 20 fields
    // the ratio would describe a different task.
    if (fields.Load(1) != 0 || fields.Count() != 20) {
        std::fprintf(stderr, "field list: %s\n", fields.ErrorText.c_str());
        return 1;
    }
    // The blobs of the record list, read once.
    std::vector<std::pair<int32_t, QByteArray>> blobs;
    {
        TDM::Work w = dm.IBTr();
        // Fetched once, ahead of the timing, so both sides of the comparison work from memory and
        // database time enters only through the references.
        for (const fb::Row &r : w.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = 1 ORDER BY NUMBER"))
            blobs.emplace_back(static_cast<int32_t>(fb::asInt(r[0])), QByteArray::fromStdString(fb::asText(r[1])));
        w.commit();
    }
    // The attribute names the fields themselves use; the bare parse looks up the same ones.
    std::vector<std::string> names;
    for (TDspField *f : fields.Fields)
        names.push_back(f->AttrName());

    uint64_t reads = 0, distinct = 0;
    // The distinct first ids of each reference field (what its cache should read once each).
    {
        // One set per reference field, added up and not merged, because each field object has a
        // cache of its own. Both fields reach all 500 targets, so distinct becomes 1000.
        std::set<std::string> seen[2];
        for (const auto &[id, blob] : blobs) {
            pugi::xml_document doc;
            doc.load_buffer(blob.constData(), static_cast<size_t>(blob.size()));
            for (int k = 0; k < 2; ++k) {
                const std::string v = doc.document_element().attribute(k ? "F312" : "F311").value();
                // Keeps the part before the first comma: "92,22" gives "92". Without a comma,
                // find() returns npos and the whole value is taken.
                seen[k].insert(v.substr(0, v.find(',')));
            }
        }
        distinct = seen[0].size() + seen[1].size();
    }
    std::printf("Record list of %zu records, 20 fields: field family / bare pugixml parse, time ratio:\n", blobs.size());
    // Sum of the text lengths seen by both sides. It is printed at the end, so the compiler cannot
    // drop the reads.
    size_t check = 0;
    double parseShare = 0, readShare = 0;
    // Each of the five runs times the field family from t0 to t1 and the bare parse from t1 to t2,
    // and returns their quotient; 2.0 means the family took twice as long.
    const bench::RatioRuns list = bench::measure(5, [&] {
        // Fresh field objects each run: their reference caches start empty.
        fieldlist_t run;
        run.UseUserSettings = false;
        run.Load(1);
        // The counter keeps running across the runs, so only the difference counts. reads is
        // overwritten each time, and the check after the runs uses the last one.
        const uint64_t before = journalcore::referenceReads();
        auto t0 = Clock::now();
        {
            TDM::Work w = dm.IBTr();
            TVTDXML &nav = dm.Nav();
            double parse = 0, read = 0;
            for (const auto &[id, blob] : blobs) {
                auto p0 = Clock::now();
                // The navigator is shared by all records. It must hold the current blob before the
                // fields load from it.
                nav.ParseMS_(blob);
                parse += seconds(p0, Clock::now());
                for (TDspField *f : run.Fields) {
                    f->LoadFromNav(id, nav);
                    // The type test is what justifies the static_cast: 102 marks the reference
                    // fields in kTypes.
                    if (f->DataType == 102) {
                        auto *r = static_cast<TDspJRecRefField *>(f);
                        auto r0 = Clock::now();
                        // Only calls that return 1 add to the reference share; the time of the
                        // others stays in the family total alone.
                        if (r->ResolveCached(false) == 1)
                            read += seconds(r0, Clock::now());
                    }
                    check += f->Value.size();
                }
            }
            parseShare = parse;
            readShare = read;
            w.commit();
        }
        auto t1 = Clock::now();
        reads = journalcore::referenceReads() - before;
        // The comparison parses every blob into a fresh document and looks up the same 20 names.
        for (const auto &[id, blob] : blobs) {
            pugi::xml_document doc;
            doc.load_buffer(blob.constData(), static_cast<size_t>(blob.size()));
            const pugi::xml_node root = doc.document_element();
            for (const std::string &n : names) {
                const pugi::xml_attribute a = root.attribute(n.c_str());
                // A field stored as a child element is measured by its Description. F320 has none,
                // and pugixml then returns an empty string, so it adds 0.
                check += a ? std::strlen(a.value()) : std::strlen(root.child(n.c_str()).attribute("Description").value());
            }
        }
        auto t2 = Clock::now();
        std::printf("    run: family %.3f s (navigator parse %.3f s, reference reads %.3f s), bare parse %.3f s\n",
                    seconds(t0, t1), parseShare, readShare, seconds(t1, t2));
        return seconds(t0, t1) / seconds(t1, t2);
    });
    bench::printRatio("  family / bare parse", list, 2.0, bench::Goal::AtMost);
    // With 1000 distinct targets, one read each over 10 000 records comes to 0.1 per record. A
    // larger count means that a cache was missed.
    std::printf("  database reads for references: %llu in %zu records (%.4f per record), distinct referenced "
                "records per field object: %llu; each read once: %s\n",
                static_cast<unsigned long long>(reads), blobs.size(), double(reads) / double(blobs.size()),
                static_cast<unsigned long long>(distinct), reads == distinct ? "met" : "not met");

    // (2) The filter unit.
    // Values of each test's own type (texts that convert), as the search meets them in a column.
    std::vector<std::string> ints, floats, dates, texts;
    // For i = 1234 the float is "234,4". Dates run through the 28 days of one cycle with a zero
    // before one-digit days: i = 8 gives 09.06.2026 and i = 9 gives 10.06.2026.
    for (int i = 0; i < 1000000; ++i) {
        ints.push_back(std::to_string(i));
        floats.push_back(std::to_string(i % 1000) + "," + std::to_string(i % 10));
        dates.push_back((i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) + ".06.2026");
        texts.push_back("Запись журнала " + std::to_string(i));
    }
    // Taken once, so every value in every run is tested against the same moment.
    const double now = journalfilters::currentMoment();
    std::printf("Filter unit over %zu values / plain string comparison of the same values, time ratio:\n", ints.size());
    size_t hits = 0;
    struct Case {
        const char *label;
        int32_t type, kind;
        const char *begin, *end;
        // A reference to one of the four vectors above, which spares a copy of a million strings
        // but requires them to outlive the cases.
        const std::vector<std::string> &values;
    };
    const Case cases[] = {{"  numeric in range", 8, journalfilters::InRange, "100", "500000", ints},
                          {"  float greater", 10, journalfilters::Greater, "250,5", "", floats},
                          {"  date equal", 12, journalfilters::Equal, "15.06.2026", "", dates},
                          {"  text contains", 37, journalfilters::Contains, "12", "", texts}};
    for (const Case &c : cases) {
        const bench::RatioRuns r = bench::measure(5, [&] {
            auto t0 = Clock::now();
            for (const std::string &v : c.values) {
                // The try block sits inside the loop, so a value that does not convert is left out
                // and the rest are still tested.
                try {
                    hits += journalfilters::matchValue(c.type, v, c.kind, c.begin, c.end, now);
                } catch (const journalfilters::ConversionError &) {
                }
            }
            auto t1 = Clock::now();
            // The yardstick is a plain byte-wise comparison with the lower bound, whatever the
            // type of the column. Its results also go into hits, which keeps the loop from being
            // optimised away.
            const std::string b = c.begin;
            for (const std::string &v : c.values)
                hits += v.compare(b) >= 0;
            auto t2 = Clock::now();
            return seconds(t0, t1) / seconds(t1, t2);
        });
        bench::printRuns(c.label, r);
    }
    std::printf("(checksum %zu %zu)\n", check, hits);
    // Cleared while dm still exists, so the global does not point to a destroyed object
    // afterwards.
    DM = nullptr;
    return 0;
}
