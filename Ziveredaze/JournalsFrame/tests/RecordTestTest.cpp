// The record test of the journal database (CHECK_DOC_REC in tpr_udf.so) as the engine runs it:
// GET_DOC_RECORDS over fixture records with filter sets built like the frame builds them.
#include "JournalDbFixture.h"
#include "JournalFilters.h"

#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/Format/Format.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::pair<int, int>>; // record id, UDF_RES

// Builds one FILTER element of a set. An empty beg or end leaves its attribute out altogether, so
// the case "empty begin" sends a FILTER_XML without Beg. Values go in unescaped and must already
// be valid attribute text; the entity case needs this to send "&e;" as it stands.
std::string filter(int field, int type, int kind, const std::string &beg, const std::string &end = {}) {
    std::string x = "<FILTER IdDocField=\"" + std::to_string(field) + "\" DataType=\"" + std::to_string(type) +
                    "\" FilterType=\"" + std::to_string(kind) + "\"><FILTER_XML";
    if (!beg.empty())
        x += " Beg=\"" + beg + "\"";
    if (!end.empty())
        x += " End=\"" + end + "\"";
    return x + "/></FILTER>";
}

// Joins the filters in the given order. An empty list still gives a FILTERS_XML root, which is a
// set that lets every record pass and not the same input as a NULL set.
std::string set(const std::vector<std::string> &filters) {
    std::string x = "<FILTERS_XML>";
    for (const std::string &f : filters)
        x += f;
    return x + "</FILTERS_XML>";
}

// Journal 1 holds one field for each data type under test and the readable records 10 to 14.
// Journal 2 holds a broken record between two good ones, to show where a walk stops.
class RecordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db.attach(p.dbFile, "SYSDBA", {}, "WIN1251");
        // Record 11 gets the current minute, so the filter for today finds it whatever day the
        // test runs.
        const std::string today =
            platform::format::formatDateTime("dd.mm.yyyy hh:nn", journalfilters::currentMoment(),
                                             journalfilters::journalFormat());
        exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Насосы', 1)");
        exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, 'Испорченный', 2)");
        // Pairs of field id and data type. Field n is stored in a record as attribute Fn or child
        // element Fn, and the filters below must name the type given here.
        const std::pair<int, int> fields[] = {{1, 8},   {2, 37},  {3, 10},  {4, 12}, {5, 35},
                                              {6, 100}, {7, 130}, {8, 102}, {9, 38}};
        for (auto [id, type] : fields)
            exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (" + std::to_string(id) +
                 ", 1, 'П" + std::to_string(id) + "', " + std::to_string(id) + ", " + std::to_string(type) + ")");
        record(10, 1, "<XML_ATTRIBUTES F1=\"5\" F2=\"НАСОС №1\" F3=\"2,5\" F4=\"01.03.2026\" F5=\"01.03.2026 10:00\" "
                      "F8=\"12,15\"><F6 Icon=\"00\" Description=\"Красный\"/><F7 Color=\"clRed\" "
                      "Description=\"Авария\"/></XML_ATTRIBUTES>");
        // 16777217 is 2^24 + 1, which single precision cannot hold: it rounds to 16777216. The
        // filter "equals 16777216" finds this record only if the comparison is made in single
        // precision.
        record(11, 1, "<XML_ATTRIBUTES F1=\"-3\" F2=\"задвижка\" F3=\"16777217\" F4=\"15.03.2026\" F5=\"" + today +
                          "\" F8=\"1\"/>");
        record(12, 1, "<XML_ATTRIBUTES/>");
        // A record written by a Windows workstation: windows-1251 bytes, no declaration.
        record(13, 1,
               platform::toCp1251("<XML_ATTRIBUTES F1=\"7\" F2=\"Насосная\" F9=\"строка1&#10;НАСОС\"/>"));
        // A NULL blob must behave like the empty element of record 12, so the two appear together
        // in the expected rows.
        recordNull(14, 1);
        record(20, 2, "<XML_ATTRIBUTES F1=\"1\"/>");
        // The tag is never closed, so parsing fails here. Record 22 after it is well formed and
        // would pass, which makes an early end of the walk visible.
        record(21, 2, "<XML_ATTRIBUTES F1=\"1\"");
        record(22, 2, "<XML_ATTRIBUTES F1=\"1\"/>");
    }

    // Only the SQL text is converted to the WIN1251 of the attachment. Parameters go through
    // untouched, so a record's bytes keep the encoding the caller chose.
    void exec(const std::string &sql, const fb::Params &params = {}) { db.exec(platform::toCp1251(sql), params); }
    void record(int id, int journal, const std::string &bytes) {
        exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)",
             {int64_t(id), int64_t(journal), int64_t(id), bytes});
    }
    void recordNull(int id, int journal) {
        exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, NULL)",
             {int64_t(id), int64_t(journal), int64_t(id)});
    }
    // Returns the rows in the order the procedure delivers them, without sorting, so the
    // comparisons check the order too. A record that fails its filters gives no row, while an
    // error gives a row with -1.
    Rows run(int journal, const std::string &filters) {
        Rows out;
        for (const fb::Row &r : db.query("SELECT ID_DOC_REC, UDF_RES FROM GET_DOC_RECORDS(?, ?)",
                                         {int64_t(journal), fb::Value(filters)}))
            out.emplace_back(int(fb::asInt(r[0])), int(fb::asInt(r[1])));
        return out;
    }
    static Rows passing(std::vector<int> ids) {
        Rows r;
        for (int id : ids)
            r.emplace_back(id, 1);
        return r;
    }

    // The project must stay declared before the attachment: members are destroyed in reverse
    // order, so the attachment goes first, while the project still exists.
    jdb_test::JournalProject p;
    fb::Attachment db;
};

TEST_F(RecordTest, EachDataTypeAndKindThroughTheProcedure) {
    struct Case {
        const char *what;
        std::string filters;
        Rows expected;
    };
    // "сос" is found in "НАСОС №1" and "Насосная", hence 10 and 13; the negated test takes 11 and
    // also 12 and 14, which have no value. With Beg -5 and no End only -3 passes while 5 and 7 do
    // not, so a missing end is no open end. Reference "1" finds the list "1" of record 11 but not
    // "12,15" of record 10. The error cases give just {10, -1} because 10 is the first record
    // walked.
    const Case cases[] = {
        {"text contains, Cyrillic in any case", set({filter(2, 37, 1, "сос")}), passing({10, 13})},
        {"text does not contain", set({filter(2, 37, 10, "сос")}), passing({11, 12, 14})},
        {"empty begin matches empty values only", set({filter(2, 37, 1, "")}), passing({12, 14})},
        {"memo searched in its full text", set({filter(9, 38, 1, "насос")}), passing({13})},
        {"integer range", set({filter(1, 8, 7, "0", "9")}), passing({10, 13})},
        {"integer range with an empty end", set({filter(1, 8, 7, "-5")}), passing({11})},
        {"integer greater", set({filter(1, 8, 3, "5")}), passing({13})},
        {"single-precision floats", set({filter(3, 10, 2, "16777216")}), passing({11})},
        {"float less", set({filter(3, 10, 5, "3")}), passing({10})},
        {"date range", set({filter(4, 12, 7, "01.03.2026", "10.03.2026")}), passing({10})},
        {"date and time today (the server's clock)", set({filter(5, 35, 8, "")}), passing({11})},
        {"date and time now", set({filter(5, 35, 9, "")}), passing({})},
        {"icon by its description", set({filter(6, 100, 1, "КРАС")}), passing({10})},
        {"record colour by its description", set({filter(7, 130, 1, "авар")}), passing({10})},
        {"reference contains the chosen id, not a part of another", set({filter(8, 102, 1, "1")}), passing({11})},
        {"reference among several ids", set({filter(8, 102, 1, "15")}), passing({10})},
        {"reference does not contain", set({filter(8, 102, 10, "1")}), passing({10, 12, 13, 14})},
        {"several filters all pass", set({filter(2, 37, 1, "сос"), filter(1, 8, 7, "6", "9")}), passing({13})},
        {"a filter set without filters", set({}), passing({10, 11, 12, 13, 14})},
        // Errors end the walk after the record that raised them.
        {"a bound that is no number", set({filter(1, 8, 3, "abc")}), Rows{{10, -1}}},
        {"a data type the filter unit does not know", set({filter(3, 39, 1, "x")}), Rows{{10, -1}}},
        {"a filter kind outside the table", set({filter(2, 37, 11, "x")}), Rows{{10, -1}}},
        {"a malformed filter set", "<FILTERS_XML><FILTER IdDocField=\"2\"", Rows{{10, -1}}},
        {"a filter set of another root", "<FILTERS/>", Rows{{10, -1}}},
        // A declared entity is not expanded: the bound stays the text "&e;", which no record holds.
        {"an entity declaration expands nothing", "<!DOCTYPE x [<!ENTITY e \"сос\">]><FILTERS_XML>" +
                                                      filter(2, 37, 1, "&e;") + "</FILTERS_XML>",
         passing({})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(1, c.filters), c.expected) << c.what;
}

TEST_F(RecordTest, AMalformedRecordEndsTheWalkAndTheAttachmentStillAnswers) {
    // Journal 2 has no rows in DOC_FIELDS; the set itself carries the field id and type. Record 20
    // passes with F1 = 1, 21 gives -1, and 22 is missing because the walk has ended.
    EXPECT_EQ(run(2, set({filter(1, 8, 2, "1")})), (Rows{{20, 1}, {21, -1}}));
    // The same attachment, the same library: the next walk answers normally.
    EXPECT_EQ(run(1, set({filter(1, 8, 2, "5")})), passing({10}));
    // Without a filter set every record comes with 1, the broken one too.
    const auto all = db.query("SELECT COUNT(*) FROM GET_DOC_RECORDS(2, NULL) WHERE UDF_RES = 1");
    EXPECT_EQ(fb::asInt(all[0][0]), 3);
}

TEST_F(RecordTest, CheckProcedureOnOneRecord) {
    // Tests one record passed by value, with no row in DOC_RECORDS. Unlike the walk, this
    // procedure returns a row for a failed test too, so 0 can be read.
    auto check = [&](const fb::Value &record, const fb::Value &filters) {
        return int(fb::asInt(db.query("SELECT UDF_RES FROM CHECK_DOC_REC_PROC(?, ?)", {record, filters})[0][0]));
    };
    const std::string pass = set({filter(2, 37, 1, "сос")});
    EXPECT_EQ(check(std::string("<XML_ATTRIBUTES F2=\"насос\"/>"), pass), 1);
    EXPECT_EQ(check(std::string("<XML_ATTRIBUTES F2=\"клапан\"/>"), pass), 0);
    EXPECT_EQ(check(std::string("<XML_ATTRIBUTES F2=\"клапан\"/>"), fb::Value(fb::Null{})), 1);
    // A record without values: the text test on an empty value.
    EXPECT_EQ(check(fb::Value(fb::Null{}), set({filter(2, 37, 1, "")})), 1);
    // The missing value counts as empty text, which does not contain "сос", so the answer is 0 and
    // not the error -1.
    EXPECT_EQ(check(fb::Value(fb::Null{}), pass), 0);
    // A declared windows-1251 document.
    EXPECT_EQ(check(platform::toCp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?><XML_ATTRIBUTES F2=\"НАСОС\"/>"),
                    pass),
              1);
    // A blob beyond the size the test reads.
    std::string big = "<XML_ATTRIBUTES F2=\"насос\" X=\"" + std::string(17u * 1024 * 1024, 'a') + "\"/>";
    // F2 alone would pass with 1, and the 17 MiB of filler sit in attribute X, which no filter
    // reads. The -1 therefore comes from the size.
    EXPECT_EQ(check(big, pass), -1);
}

} // namespace
