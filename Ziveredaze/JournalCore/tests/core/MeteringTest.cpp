// The metering field types and look-ups against a journal database with a controller journal and a
// metering-point journal named by ASCUE.ini.
#include "EditorsFixture.h"
#include "JournalDbFixture.h"
#include "Metering.h"

#include "DataModule.h"
#include "SettingsFiles.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/Report/AliasManager.h"

#include <gtest/gtest.h>
#include <optional>
#include <pugixml.hpp>

namespace {

using editors_test::exec;
using editors_test::execParams;

// Journal 10 "Контроллеры": 101 Название (37), 102 Контроллер (153), 103 БД (200).
// Journal 11 "Точки учета": 111 Имя (37), 112 Контроллер (102 -> 101), 113 ТУ (154), 114 КТТ (151),
//   115 КТН (151), 116 Показания (150), 117 Показания 2 (152), 119 Потребитель (102 -> 121).
// Journal 12 "Потребители": 121 Наименование (37).
// Controllers: 1001 type 1 without phone, 1002 type 3 with DB_TP, 1003 type 1 with a phone.
// Points: 2001 Mercury 230 addr 17 under 1002 with ratios 100/5 and 2, consumer 3001; 2002 UM-31 under
//   1002; 2003 point of the maker's controller without a controller; 2004 no attributes;
//   2005 a ratio that is no number.
struct MeteringDb {
    // As a member it is set up before the constructor body runs, so dbFile can be used there at
    // once, and it outlives the destructor body.
    jdb_test::JournalProject project;

    // Rows go in from the outside in: journals, fields, records, readings, so whatever a row
    // points to by id already exists. The global ASCUE settings are filled last and tie the ids
    // used here to the code under test.
    MeteringDb() {
        const std::string &db = project.dbFile;
        // Ids drawn from the sequence start at 5000, well clear of the explicit field ids 101 to
        // 121. The database adds a field of its own when reference 112 is inserted, and it must
        // not take one of those numbers.
        exec(db, {"ALTER SEQUENCE GEN_DOC_FIELDS_ID RESTART WITH 5000"});
        std::vector<std::string> s = {
            "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (10, 'Контроллеры', 1)",
            "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (11, 'Точки учета', 2)",
            "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (12, 'Потребители', 3)",
        };
        // ref is SQL text pasted in without quotes, either NULL or the id of the field that the
        // reference shows.
        struct F {
            int id, journal;
            const char *name;
            int type;
            const char *ref;
        };
        // The order matters: 101 stands before 112 and 121 before 119, so a reference field is
        // inserted after the field it points to.
        const F fields[] = {{101, 10, "Название", 37, "NULL"},  {102, 10, "Контроллер", 153, "NULL"},
                            {103, 10, "БД", 200, "NULL"},       {121, 12, "Наименование", 37, "NULL"},
                            {111, 11, "Имя", 37, "NULL"},       {112, 11, "Контроллер", 102, "101"},
                            {113, 11, "ТУ", 154, "NULL"},       {114, 11, "КТТ", 151, "NULL"},
                            {115, 11, "КТН", 151, "NULL"},      {116, 11, "Показания", 150, "NULL"},
                            {117, 11, "Показания 2", 152, "NULL"}, {119, 11, "Потребитель", 102, "121"}};
        for (const F &f : fields)
            s.push_back("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES (" +
                        std::to_string(f.id) + ", " + std::to_string(f.journal) + ", '" + f.name + "', " +
                        std::to_string(f.id) + ", " + std::to_string(f.type) + ", " + f.ref + ")");
        exec(db, s);
        // In the stored XML the value of field N is the attribute FN of the root. F112 and F119
        // hold record ids, not names; the ASCUE_USPD and ASCUE_TU elements carry the controller
        // and point descriptors, and DB_TP sits on the root without a field number.
        const std::pair<int, std::string> records[] = {
            {1001, "<XML_ATTRIBUTES F101=\"УСПД 1\"><ASCUE_USPD TypeUSPD=\"1\"/></XML_ATTRIBUTES>"},
            {1002, "<XML_ATTRIBUTES F101=\"УСПД ВЕРАН 2\" DB_TP=\"{6F1C}\" X=\"чужое\"><ASCUE_USPD TypeUSPD=\"3\" "
                   "PhoneGSM=\"\" AddrConcPLC=\"\" JLStID=\"2\" JLAddr=\"5\" Priority=\"1\"/></XML_ATTRIBUTES>"},
            {1003, "<XML_ATTRIBUTES F101=\"УСПД 3\"><ASCUE_USPD TypeUSPD=\"1\" PhoneGSM=\"+79001234567\"/>"
                   "</XML_ATTRIBUTES>"},
            {2001, "<XML_ATTRIBUTES F111=\"Ввод 1\" F112=\"1002\" F114=\"100/5\" F115=\"2\" F119=\"3001\">"
                   "<ASCUE_TU TypeTU=\"1\" Addr=\"17\" Password=\"111111\" Const=\"1000\"/></XML_ATTRIBUTES>"},
            {2002, "<XML_ATTRIBUTES F111=\"УМ\" F112=\"1002\" F114=\"150/5\" F115=\"100/3\"><ASCUE_TU TypeTU=\"5\" "
                   "Addr=\"3\"/></XML_ATTRIBUTES>"},
            {2003, "<XML_ATTRIBUTES F111=\"Точка\" F112=\"\" F114=\"\" F115=\"abc\"><ASCUE_TU TypeTU=\"4\" "
                   "Addr=\"7\"/></XML_ATTRIBUTES>"},
            {2005, "<XML_ATTRIBUTES F112=\"1001\" F114=\"1/0\" F115=\"0,5\"><ASCUE_TU TypeTU=\"2\" Addr=\"9\"/>"
                   "</XML_ATTRIBUTES>"},
            {3001, "<XML_ATTRIBUTES F121=\"ООО Свет\"/>"},
        };
        int n = 0;
        // The journal is derived from the id: below 2000 gives 10, below 3000 gives 11, anything
        // else 12. So 1003 lands in 10, 2005 in 11 and 3001 in 12; a new record has to keep to
        // these ranges.
        for (const auto &[id, xml] : records)
            execParams(db,
                       "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)",
                       {int64_t(id), int64_t(id < 2000 ? 10 : id < 3000 ? 11 : 12), int64_t(++n), xml});
        // XML_ATTRIBUTES is left out here, which is a different case from a root element without
        // attributes. NUMBER 99 keeps clear of the running numbers 1 to 8 given above.
        execParams(db, "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER) VALUES (2004, 11, 99)", {});
        // Readings of point 2001: 1 and 2 December 2026, tariffs 0 and 1.
        int id = 0;
        // These rows take ids 1 to 4. Tests that add readings later use ids from 10 up, so a new
        // row here must stay below that.
        for (const auto &[date, tariff, value] : std::vector<std::tuple<const char *, int, double>>{
                 {"2026-12-01", 0, 100.5}, {"2026-12-01", 1, 50.25}, {"2026-12-02", 0, 110.0}, {"2026-12-02", 1, 60.0}})
            exec(db, {"INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES (" +
                      std::to_string(++id) + ", 2001, '" + date + "', " + std::to_string(tariff) + ", " +
                      std::to_string(value) + ")"});
        journaldb::AscueSettings &a = journaldb::ascueSettings();
        // The settings are one process-wide object, so everything is cleared first and nothing set
        // by an earlier test can show through.
        a = {};
        a.IDJrnlUSPD = 10;
        a.IDFieldUSPD = 101;
        a.IDJrnlTU = 11;
        a.IDFieldTU = 111;
        a.IDFieldRefUSPD = 112;
        a.IDFieldRefPotr = 119;
        a.IDFieldKTT = 114;
        a.IDFieldKTN = 115;
        a.IDJrnlPotr = 12;
        a.IDFieldPotrName = 121;
        journalcore::IndProcessMode = 0;
        journalcore::KtProduct = 0;
    }
    // Undoes the process-wide state a test may have changed. The callbacks have to go because some
    // capture local variables of their test by reference and must not be called after it ends.
    // KtProduct is zeroed by the constructor instead.
    ~MeteringDb() {
        journaldb::ascueSettings() = {};
        journalcore::IndProcessMode = 0;
        journalcore::meteringLibraries() = {};
        journalcore::meteringDialogs() = {};
    }

    // The value of a field of the record loaded from its stored attributes, the way the lists do.
    std::string listed(TDspField &f, int32_t recordId) {
        // f.Id selects the attribute, so a ratio field with Id 114 reads F114, while the readings
        // fields look up INDICATORS by recordId. Loading can also change globals: a ratio field
        // multiplies KtProduct, so the order of calls matters to the caller.
        const auto rows = jdb_test::rows(project.dbFile, "SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = " +
                                                             std::to_string(recordId));
        TVTDXML nav;
        // A record id without a row is parsed as an empty root element, so the field is still
        // loaded rather than skipped.
        nav.ParseMS_(QByteArray::fromStdString(rows.empty() ? std::string("<XML_ATTRIBUTES/>") : rows[0]));
        f.LoadFromNav(recordId, nav);
        return f.Value;
    }
};

double dateOf(int y, int m, int d) { return platform::format::encodeDateTime(y, m, d); }

// GetKT reports failure when there is no record or no attributes to read. A ratio that is present
// but unusable is no failure: it counts as 1 and the call still returns true.
TEST(MeteringLookups, Ratios) {
    MeteringDb db;
    struct Case {
        int32_t id;
        bool ok;
        int32_t ktt, ktn;
    };
    // 150/5 truncates to 30, 100/3 to 33; empty gives 1, abc 1, 1/0 1, 0,5 (no formula) 1; a missing
    // record false with -1, -1; a record without attributes false as well.
    for (const Case &c : {Case{2001, true, 20, 2}, Case{2002, true, 30, 33}, Case{2003, true, 1, 1},
                          Case{2005, true, 1, 1}, Case{9999, false, -1, -1}, Case{2004, false, -1, -1}}) {
        SCOPED_TRACE(c.id);
        // Starting from 0 shows that GetKT writes both outputs even when it fails, since the
        // expected -1 can then come from nowhere but the call.
        int32_t ktt = 0, ktn = 0;
        EXPECT_EQ(GetKT(c.id, ktt, ktn), c.ok);
        EXPECT_EQ(ktt, c.ktt);
        EXPECT_EQ(ktn, c.ktn);
    }
}

// Follows the references in both directions: from a point to its controller, consumer and
// database, and from a controller to its points. The records are chosen so that the chain breaks
// at a different place in each failing case.
TEST(MeteringLookups, NamesRefsAndLists) {
    MeteringDb db;
    EXPECT_EQ(GetDefaultNameTU(2001), "Ввод 1");
    // A failed look-up returns its error text in place of the name, with separate texts for a
    // missing record, missing attributes and a missing F111. A caller cannot tell them from a name
    // by a return code.
    EXPECT_EQ(GetDefaultNameTU(9999), "Ошибка: запись не найдена, ID=9999");
    EXPECT_EQ(GetDefaultNameTU(2004), "В записи не найдено поле XML_ATTRIBUTES");
    EXPECT_EQ(GetDefaultNameTU(2005), "В записи не найдено поле для имени точки учета");
    // The failures above come back in the returned text alone; no message was shown to the user.
    EXPECT_TRUE(db.project.messages.empty());

    // The leftover 7 proves that the list is replaced, not appended to.
    std::vector<int32_t> list{7};
    EXPECT_EQ(GetListTUfromUSPD(1002, list), 0);
    // Points 2001 and 2002 have F112 = 1002. 2003 has an empty reference, 2005 points to 1001 and
    // 2004 has no attributes, so none of them belongs here. The comparison also fixes the order.
    EXPECT_EQ(list, (std::vector<int32_t>{2001, 2002}));
    // A controller without points is a success too: the result is 0 and the list is emptied.
    EXPECT_EQ(GetListTUfromUSPD(1003, list), 0);
    EXPECT_TRUE(list.empty());

    // GetDBTPGUID takes a point and goes through F112 to the controller: 2001 leads to 1002, whose
    // DB_TP is {6F1C}. GetRecordDBTP below takes the controller record itself.
    EXPECT_EQ(GetDBTPGUID(2001), "{6F1C}");
    EXPECT_EQ(GetDBTPGUID(2005), ""); // controller without DB_TP
    EXPECT_EQ(GetDBTPGUID(2003), ""); // no controller
    EXPECT_EQ(GetRecordDBTP(1002), "{6F1C}");
    EXPECT_EQ(GetRecordDBTP(9999), "");

    EXPECT_EQ(GetIdUSPDbyIdTU(2001), 1002);
    // -1 stands for an empty reference as well as for a missing record, so the result does not
    // tell the two apart.
    EXPECT_EQ(GetIdUSPDbyIdTU(2003), -1);
    EXPECT_EQ(GetIdUSPDbyIdTU(9999), -1);
    EXPECT_EQ(GetIdPotrByIdTU(2001), 3001);
    EXPECT_EQ(GetIdPotrByIdTU(1002), -1); // no ASCUE_TU

    JLOGIC_USPD u{};
    // The descriptor comes from the controller, not the point: 2001 refers to 1002, and the four
    // values checked below are those in its ASCUE_USPD element.
    ASSERT_TRUE(ReadUSPDOfTU(2001, u));
    EXPECT_EQ(u.TypeUSPD, 3);
    EXPECT_EQ(u.JLStID, 2);
    EXPECT_EQ(u.JLAddr, 5);
    EXPECT_EQ(u.Priority, 1);
    EXPECT_FALSE(ReadUSPDOfTU(2003, u));
    EXPECT_FALSE(ReadUSPDOfTU(2004, u));
}

TEST(MeteringLookups, RecordFields) {
    MeteringDb db;
    std::vector<std::string> names, values;
    std::vector<std::optional<int32_t>> ids;
    // The three vectors run in parallel: index i is one field's name, displayed value and id. The
    // size checks come first because the look-ups below use an index found in names on the other
    // two.
    ASSERT_EQ(GetRecordFields(2001, names, values, ids), 0);
    // The point journal gets no external-reference field here; the controller journal has the
    // answering 103 field the database added for the reference 112.
    ASSERT_EQ(names.size(), values.size());
    ASSERT_EQ(names.size(), ids.size());
    // The vectors are captured by reference, so the same helper serves the later calls that refill
    // them. An unknown name is recorded as a failure and index 0 is returned, which keeps the rest
    // of the test running.
    const auto at = [&](const std::string &name) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return i;
        ADD_FAILURE() << name;
        // The explicit size_t matches the type of i above; a lambda with a deduced return type
        // needs the same type in both returns.
        return size_t(0);
    };
    EXPECT_EQ(values[at("Имя")], "Ввод 1");
    EXPECT_EQ(values[at("Контроллер")], "УСПД ВЕРАН 2"); // the referenced record's name
    EXPECT_EQ(values[at("ТУ")], "Меркурий 230, адр. 17");
    EXPECT_EQ(values[at("Потребитель")], "ООО Свет");
    EXPECT_EQ(ids[at("КТТ")], 114);

    ASSERT_EQ(GetRecordFields(1002, names, values, ids), 0);
    // This rejects a present id of 0. An optional without a value passes, because it compares
    // unequal to one that holds 0.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_NE(ids[i], std::optional<int32_t>(0));
    const auto ext = jdb_test::rows(db.project.dbFile, "SELECT COUNT(*) FROM DOC_FIELDS WHERE ID_DOC_TYPE = 10 AND "
                                                       "DATA_TYPE = 103");
    ASSERT_EQ(ext.size(), 1u);
    // Exactly 3 also shows that the fields of point 2001 from the first call are gone from the
    // vectors.
    EXPECT_EQ(names.size(), 3u) << "external references (" << ext[0] << ") must be left out";
    EXPECT_EQ(values[at("Контроллер")], "УСПД ВЕРАН"); // type 3 without the picker
    EXPECT_EQ(values[at("БД")], "{6F1C}");

    // A record without attributes is no error: the call returns 0 and no entry carries an id. A
    // record that does not exist gives -1.
    ASSERT_EQ(GetRecordFields(2004, names, values, ids), 0);
    for (const auto &id : ids)
        EXPECT_FALSE(id.has_value());
    EXPECT_EQ(GetRecordFields(9999, names, values, ids), -1);

    EXPECT_EQ(GetRecFieldValue(2001, 112), "УСПД ВЕРАН 2");
    EXPECT_EQ(GetRecFieldValue(2001, 114), "100/5");
    // Here too the two cases differ: missing attributes give an empty value, an unknown field
    // gives an error text in place of the value.
    EXPECT_EQ(GetRecFieldValue(2004, 111), "");
    EXPECT_EQ(GetRecFieldValue(2001, 77777), "Ошибка при чтении значения поля");
}

// The right to add is looked up per journal and user. The first argument selects the journal: true
// for the controllers (10), false for the points (11).
TEST(MeteringLookups, UserCanAdd) {
    MeteringDb db;
    exec(db.project.dbFile,
         {"INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (10, 101, 'ПЕТРОВ', 2, '')",
          "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (10, 102, 'ПЕТРОВ', 2, "
          "'<field><width>50</width><access>2</access></field>')",
          "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (11, 111, 'ПЕТРОВ', 2, "
          "'<field><width>50</width><access>1</access></field>')",
          "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (11, 111, 'ИВАНОВ', 2, '')"});
    // Names are stored in capitals, so the look-up has to ignore the case of Cyrillic letters as
    // well. In journal 10 the row with access 2 is enough, although the same user's row for field
    // 101 is empty.
    EXPECT_TRUE(UserCanAddUSPDorTU(true, "Петров"));
    // There is a row for this user in journal 11, but access 1 does not grant adding.
    EXPECT_FALSE(UserCanAddUSPDorTU(false, "Петров"));
    EXPECT_FALSE(UserCanAddUSPDorTU(false, "Иванов")); // only an empty row
    EXPECT_FALSE(UserCanAddUSPDorTU(true, "Сидоров"));
}

// Pins the properties that the factory sets for a given type number, since other code reads them
// from the field object instead of testing the type.
TEST(MeteringFields, FactoryAndMembers) {
    struct Case {
        int32_t type;
        const char *name;
        bool filterable, listReadOnly, hasEditor, ownFilter;
    };
    for (const Case &c : {Case{150, "Показания счетчика", false, true, true, false},
                          Case{151, "Коэфф. трансформации", true, false, false, true},
                          Case{152, "Второе показ. счетчика", false, true, true, false},
                          Case{153, "Описание контроллера АСКУЭ", false, true, true, true},
                          Case{154, "Описание точки учета АСКУЭ", false, true, true, true},
                          Case{200, "Ссылка на технологическую БД", false, true, true, true}}) {
        SCOPED_TRACE(c.type);
        const auto f = TDspFieldFactory(c.type);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->DataType, c.type);
        EXPECT_EQ(f->TypeName, c.name);
        // Readings, second readings and the controller may be filled from a reference book and referenced.
        const bool offered = c.type == 150 || c.type == 152 || c.type == 153;
        EXPECT_EQ(f->DirAllowed, offered);
        // The ratio, type 151, is the exception: it may be referenced but not filled from a
        // reference book. Types 154 and 200 allow neither.
        EXPECT_EQ(f->Referable, offered || c.type == 151);
        EXPECT_EQ(f->Filterable, c.filterable);
        EXPECT_EQ(f->ListReadOnly, c.listReadOnly);
        EXPECT_EQ(f->HasEditor, c.hasEditor);
        EXPECT_EQ(f->OwnFilter, c.ownFilter);
    }
    // The column kind of the readings follows the mode in force when the field is made.
    const int kinds[] = {1, 5, 3, 3, 3, 2};
    // The mode is the index into kinds, so mode 1 expects 5 and modes 2 to 4 expect 3. The mode
    // has to be set before the factory call.
    for (int mode = 0; mode <= 5; ++mode) {
        journalcore::IndProcessMode = mode;
        EXPECT_EQ(TDspFieldFactory(150)->ColumnKind, kinds[mode]) << mode;
        // The second readings field changes its kind in mode 4 alone, the mode in which it shows
        // text in the test below.
        EXPECT_EQ(TDspFieldFactory(152)->ColumnKind, mode == 4 ? 3 : 1) << mode;
    }
    journalcore::IndProcessMode = 0;
}

// What the modes show for a point: 0 nothing, 1 the latest reading date, 2 the readings of the
// first date by tariff, 3 the consumption between the dates times the ratios, 4 the first date in
// one field and the second in the other, 5 the number of stored readings.
TEST(MeteringFields, ReadingsPerMode) {
    MeteringDb db;
    journalcore::IndDate1 = dateOf(2026, 12, 1);
    journalcore::IndDate2 = dateOf(2026, 12, 2);
    struct Case {
        int mode;
        int32_t record;
        const char *ind, *ind2;
    };
    // Mode 3: ((110 + 60) - (100.5 + 50.25)) x 20 x 2 = 770. Each record alone, then the whole
    // table as one list in a readings batch: the same texts.
    for (bool batched : {false, true}) {
        // The optional lets one batch span the whole inner loop in the second pass and ends it
        // with that pass; in the first pass it stays empty and each record is read on its own.
        std::optional<journalcore::ReadingsBatch> batch;
        if (batched)
            batch.emplace();
        // In mode 3 the missing first date is reported ahead of an unusable ratio: 2005 has the
        // ratio 1/0 and still shows the date text. Mode 5 counts rows, not days: two dates with
        // two tariffs make 4.
        for (const Case &c :
             {Case{0, 2001, "", ""}, Case{1, 2001, "02.12.2026", ""}, Case{1, 2002, "", ""},
              Case{2, 2001, "T0=100,50;T1=50,25", ""}, Case{2, 2002, "", ""}, Case{3, 2001, "770,000", ""},
              Case{3, 2002, "нет даты 1", ""}, Case{3, 2005, "нет даты 1", ""},
              Case{4, 2001, "T0=100,50;T1=50,25", "T0=110,00;T1=60,00"}, Case{5, 2001, "4", ""},
              Case{5, 2002, "0", ""}}) {
            SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.record) + (batched ? " batched" : ""));
            journalcore::IndProcessMode = c.mode;
            // The row loader's order: the product is 1 before the record, the ratios come first.
            journalcore::KtProduct = 1;
            TDspKTField ktt, ktn;
            ktt.Id = 114;
            ktn.Id = 115;
            // Loading a ratio field multiplies KtProduct by its value: for 2001 it goes from 1 to
            // 20 and then to 40, and 19.25 x 40 gives the 770 expected in mode 3. Loading the
            // readings before the ratios would use a product of 1.
            db.listed(ktt, c.record);
            db.listed(ktn, c.record);
            TDspIndField ind;
            ind.Id = 116;
            TDspInd2Field ind2;
            ind2.Id = 117;
            EXPECT_EQ(db.listed(ind, c.record), c.ind);
            EXPECT_EQ(db.listed(ind2, c.record), c.ind2);
        }
    }
    // Readings on the first date only; a ratio that is no number.
    exec(db.project.dbFile, {"INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES "
                             "(10, 2005, '2026-12-01', 0, 5)",
                             "INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES "
                             "(11, 2002, '2026-12-01', 0, 5)"});
    journalcore::IndProcessMode = 3;
    for (const auto &[record, text] : std::vector<std::pair<int32_t, const char *>>{{2002, "нет даты 2"}}) {
        journalcore::KtProduct = 1;
        TDspIndField ind;
        EXPECT_EQ(db.listed(ind, record), text);
    }
    // With the second date in place both date checks pass for 2005, so the ratio check is reached
    // at last.
    exec(db.project.dbFile, {"INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES "
                             "(12, 2005, '2026-12-02', 0, 6)"});
    journalcore::KtProduct = 1;
    TDspKTField ktt, ktn;
    ktt.Id = 114;
    ktn.Id = 115;
    db.listed(ktt, 2005); // 1/0 does not evaluate
    db.listed(ktn, 2005);
    // An unusable ratio turns the product into 0, and it stays 0 whatever is multiplied in later.
    // The readings field takes 0 as the sign that there is no ratio. GetKT treats the same record
    // differently and reports 1.
    EXPECT_EQ(journalcore::KtProduct, 0);
    TDspIndField ind;
    EXPECT_EQ(db.listed(ind, 2005), "нет КТ");
    // An empty ratio counts as 1.
    journalcore::KtProduct = 1;
    db.listed(ktt, 2003);
    EXPECT_EQ(ktt.Value, "1");
    EXPECT_EQ(journalcore::KtProduct, 1);
}

// A list's batch reads through one transaction that sees what others commit meanwhile; a record
// whose transaction fails shows "Exeption" and the next record reads again.
TEST(MeteringFields, ReadingsBatch) {
    MeteringDb db;
    // The trigger fails one transaction start. It clears FAIL_NEXT before raising the exception,
    // and context variables are not rolled back, so the following start succeeds. USER_SESSION
    // belongs to a single connection, so other connections to the file are not hit.
    exec(db.project.dbFile,
         {"CREATE EXCEPTION E_TEST_START 'the transaction may not start'",
          "CREATE TRIGGER TEST_FAIL_START ON TRANSACTION START AS BEGIN "
          "IF (RDB$GET_CONTEXT('USER_SESSION', 'FAIL_NEXT') = '1') THEN BEGIN "
          "RDB$SET_CONTEXT('USER_SESSION', 'FAIL_NEXT', NULL); EXCEPTION E_TEST_START; END END"});
    ASSERT_TRUE(DM->CheckConnected(false));
    journalcore::IndProcessMode = 5;
    TDspIndField ind;
    ind.Id = 116;
    // Taken before the batch, so the difference below covers the three reads inside it.
    const long long prepared = DM->IBDb.statementsPrepared();
    {
        journalcore::ReadingsBatch batch;
        // The batch is not passed to the field: it registers itself as the current one while it is
        // in scope, and the field finds it there.
        EXPECT_EQ(journalcore::ReadingsBatch::current(), &batch);
        EXPECT_EQ(db.listed(ind, 2001), "4");
        // The row is added while the batch is open, and the next read must count it: 4 becomes 5.
        // A snapshot transaction would go on showing 4.
        exec(db.project.dbFile, {"INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES "
                                 "(20, 2001, '2026-12-03', 0, 120)"});
        EXPECT_EQ(db.listed(ind, 2001), "5");
        EXPECT_EQ(db.listed(ind, 2002), "0");
    }
    EXPECT_EQ(journalcore::ReadingsBatch::current(), nullptr);
    // The list above prepared its one text once at most.
    EXPECT_LE(DM->IBDb.statementsPrepared() - prepared, 1);
    {
        journalcore::ReadingsBatch batch;
        // This read is needed to open the batch's transaction before the failure is armed below;
        // otherwise the batch itself would hit the failing start.
        EXPECT_EQ(db.listed(ind, 2001), "5");
        exec(db.project.dbFile, {"DELETE FROM INDICATORS WHERE ID = 20"});
        {
            // The flag has to be set through the program's own connection, as the trigger looks at
            // the session that starts a transaction. This transaction has already started, so it
            // is not affected itself.
            TDM::Work w = DM->IBTr();
            w.query("SELECT RDB$SET_CONTEXT('USER_SESSION', 'FAIL_NEXT', '1') FROM RDB$DATABASE");
            w.commit();
        }
        // The next transaction of the program's connection will fail at its start; the batch's
        // open one still reads.
        EXPECT_EQ(db.listed(ind, 2001), "4");
    }
    // A record alone after a failed start: "Exeption", the next one reads again.
    {
        // No transaction has started since the flag was set, so it is still armed. The first read
        // of this new batch meets the failure and uses it up, and the second starts normally. It
        // counts 4 because row 20 was deleted.
        journalcore::ReadingsBatch batch;
        EXPECT_EQ(db.listed(ind, 2001), "Exeption");
        EXPECT_EQ(db.listed(ind, 2001), "4");
    }
    // The second transaction is free for the others afterwards.
    TDM::Work w = DM->IBTrans_TROVEL();
    w.commit();
}

TEST(MeteringFields, ReadingsWithoutDatabase) {
    MeteringDb db;
    journalcore::IndProcessMode = 5;
    // DM is a global that later tests need, so it is put back at the end. The check in between is
    // an EXPECT, because a failing ASSERT would leave the function before DM is restored.
    TDM *saved = DM;
    DM = nullptr;
    TDspIndField ind;
    EXPECT_EQ(db.listed(ind, 2001), "Connect error");
    DM = saved;
}

TEST(MeteringFields, DisplayTexts) {
    MeteringDb db;
    TDspUSPDField uspd;
    uspd.Id = 102;
    // Type 1 is shown by its phone number; without one an error text takes its place. Type 3 has a
    // fixed name as long as no library function is set.
    EXPECT_EQ(db.listed(uspd, 1001), "GSM-модем ошибка!");
    EXPECT_EQ(db.listed(uspd, 1003), "GSM-модем +79001234567");
    EXPECT_EQ(db.listed(uspd, 1002), "УСПД ВЕРАН");
    TDspTUField tu;
    tu.Id = 113;
    // The address is part of the text for point types 1 and 2, while type 5 shows its name without
    // it.
    EXPECT_EQ(db.listed(tu, 2001), "Меркурий 230, адр. 17");
    EXPECT_EQ(db.listed(tu, 2002), "ТУ УМ-31");
    EXPECT_EQ(db.listed(tu, 2005), "Меркурий PLC, адр. 9");

    // With the picker: the maker's controller and its point by name; a point without controller
    // shows the type only.
    journalcore::meteringLibraries().jlogicName = [](uint8_t st, uint8_t c) {
        // Called with JLStID and JLAddr of the controller: 2 and 5 for record 1002, hence the text
        // 2/5 below.
        return "Контроллер " + std::to_string(st) + "/" + std::to_string(c);
    };
    // The first two arguments again come from the controller, the third is the point's own Addr.
    // For 2003 under 1002 that makes 2/5/7, with 0 as the flag.
    journalcore::meteringLibraries().jlogicTuName = [](uint8_t st, uint8_t c, uint16_t p, int32_t flag) {
        return "ТУ " + std::to_string(st) + "/" + std::to_string(c) + "/" + std::to_string(p) + "/" +
               std::to_string(flag);
    };
    EXPECT_EQ(db.listed(uspd, 1002), "Контроллер 2/5");
    EXPECT_EQ(db.listed(tu, 2003), "ТУ УСПД ВЕРАН");
    // Gives the point a controller, which is what the name look-up lacked: JLStID and JLAddr are
    // stored in the controller's record, not in the point's.
    exec(db.project.dbFile, {"UPDATE DOC_RECORDS SET XML_ATTRIBUTES = '<XML_ATTRIBUTES F112=\"1002\"><ASCUE_TU "
                             "TypeTU=\"4\" Addr=\"7\"/></XML_ATTRIBUTES>' WHERE ID = 2003"});
    EXPECT_EQ(db.listed(tu, 2003), "ТУ УСПД ВЕРАН (ТУ 2/5/7/0)");

    // No Id is set: the value is taken from DB_TP on the root, not from a numbered attribute.
    // Without a dbName function the stored reference itself is shown.
    TDspDBField dbf;
    EXPECT_EQ(db.listed(dbf, 1002), "{6F1C}");
    journalcore::meteringLibraries().dbName = [](const std::string &alias, std::string &name) {
        if (alias != "{6F1C}")
            return false;
        name = "Архив подстанции";
        return true;
    };
    EXPECT_EQ(db.listed(dbf, 1002), "Архив подстанции");
}

// Three field types load from and save to one shared root. Saving must update the attributes a
// field knows and leave the others alone, so the source carries extra attributes and an element
// unknown to these fields.
TEST(MeteringFields, DescriptorsKeepForeignAttributes) {
    const std::string stored = "<XML_ATTRIBUTES F1=\"x\" DB_TP=\"{A}\" Z=\"1\"><ASCUE_USPD TypeUSPD=\"4\" "
                               "PhoneGSM=\"+7900123456789012345678\" AddrConcPLC=\"secret\" Extra=\"e\"/>"
                               "<ASCUE_TU TypeTU=\"3\" Addr=\"12\" Password=\"123456789\" Const=\"500\" K=\"k\"/>"
                               "<OTHER/></XML_ATTRIBUTES>";
    pugi::xml_document doc;
    std::string error;
    ASSERT_TRUE(journalcore::LoadRecordBlob(stored, doc, error));
    pugi::xml_node root = doc.document_element();
    TDspUSPDField u;
    u.LoadFromNode(root);
    EXPECT_EQ(u.Value, "УМ-31");
    EXPECT_EQ(u.Uspd.TypeUSPD, 4);
    EXPECT_EQ(std::string(u.Uspd.PhoneGSM), "+790012345678901234"); // 19 characters
    // JLStID is missing in the source and is read as -1, not 0. The default is written out on
    // saving, as checked near the end.
    EXPECT_EQ(u.Uspd.JLStID, -1);
    u.Uspd.Priority = -2;
    TDspTUField t;
    t.LoadFromNode(root);
    EXPECT_EQ(t.Value, "СЭТ4-ТМ");
    EXPECT_EQ(std::string(t.Tu.Password), "1234567"); // 7 characters
    EXPECT_EQ(t.Tu.Const, 500);
    TDspDBField d;
    d.LoadFromNode(root);
    EXPECT_EQ(d.DbRef, "{A}");
    u.SaveToNode(root);
    t.SaveToNode(root);
    // An emptied link is saved as an empty DB_TP attribute; the attribute is not removed.
    d.DbRef.clear();
    d.SaveToNode(root);
    const std::string out = journalcore::RecordBlobText(root);
    EXPECT_NE(out.find("Extra=\"e\""), std::string::npos) << out;
    EXPECT_NE(out.find("K=\"k\""), std::string::npos) << out;
    EXPECT_NE(out.find("Z=\"1\""), std::string::npos) << out;
    EXPECT_NE(out.find("<OTHER"), std::string::npos) << out;
    EXPECT_NE(out.find("Priority=\"-2\""), std::string::npos) << out;
    EXPECT_NE(out.find("JLStID=\"-1\""), std::string::npos) << out;
    // The cut made on loading is permanent: saving writes the 7 characters held in the descriptor,
    // not the 9 that were stored.
    EXPECT_NE(out.find("Password=\"1234567\""), std::string::npos) << out;
    EXPECT_NE(out.find("DB_TP=\"\""), std::string::npos) << out;
}

// Matching works on Value alone, so no database is set up. Ratios compare with regard to case and
// an empty filter finds empty values; types 153, 154 and 200 ignore case, Cyrillic included;
// readings do not match even when both texts are empty.
TEST(MeteringFields, FilterTest) {
    struct Case {
        int32_t type;
        const char *value, *filter;
        bool match;
    };
    for (const Case &c : {Case{151, "100/5", "100", true}, Case{151, "Ab", "ab", false}, Case{151, "", "", true},
                          Case{151, "1", "", false}, Case{154, "МЕРКУРИЙ 230", "меркурий", true},
                          Case{153, "GSM-модем 8900", "gsm", true}, Case{200, "Архив", "АРХ", true},
                          Case{200, "Архив", "Склад", false}, Case{150, "", "", false}}) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.value + " " + c.filter);
        auto f = TDspFieldFactory(c.type);
        f->Value = c.value;
        // The last argument is a text found in none of the values, so the expected matches show
        // that it plays no part for these types.
        EXPECT_EQ(f->MatchFilter(0, c.filter, "zzz"), c.match);
    }
}

TEST(MeteringFields, PollStateRow) {
    MeteringDb db;
    // Returns the columns joined by a bar, such as 1|0 for priority and state, or none if there is
    // no row.
    const auto row = [&](int id) {
        const auto r = jdb_test::rows(db.project.dbFile, "SELECT POLL_PRIORITY, POLL_STATE FROM USPDS WHERE "
                                                         "ID_DOC_RECORD = " + std::to_string(id));
        return r.empty() ? std::string("none") : r[0];
    };
    // The descriptor is taken from the XML passed in, not from the stored record, so one record
    // can be tried with different values.
    EXPECT_TRUE(CreateUSPDSRow(1002, "<XML_ATTRIBUTES><ASCUE_USPD TypeUSPD=\"3\" Priority=\"1\"/></XML_ATTRIBUTES>"));
    EXPECT_EQ(row(1002), "1|0");
    // Stored again: the priority follows, no second row.
    EXPECT_TRUE(CreateUSPDSRow(1002, "<XML_ATTRIBUTES><ASCUE_USPD TypeUSPD=\"3\" Priority=\"-2\"/></XML_ATTRIBUTES>"));
    EXPECT_EQ(row(1002), "-2|0");
    EXPECT_EQ(jdb_test::rows(db.project.dbFile, "SELECT COUNT(*) FROM USPDS"), std::vector<std::string>{"1"});
    // Type 0 overrides the priority: the XML says 1, the row gets -1. If the Priority attribute is
    // missing, as for 1003 below, the row gets 0.
    EXPECT_TRUE(CreateUSPDSRow(1001, "<XML_ATTRIBUTES><ASCUE_USPD TypeUSPD=\"0\" Priority=\"1\"/></XML_ATTRIBUTES>"));
    EXPECT_EQ(row(1001), "-1|0");
    EXPECT_TRUE(CreateUSPDSRow(1003, "<XML_ATTRIBUTES><ASCUE_USPD TypeUSPD=\"1\"/></XML_ATTRIBUTES>"));
    EXPECT_EQ(row(1003), "0|0");
    // Without an ASCUE_USPD element there is nothing to store and the call returns false, for
    // empty text as well as for an empty root.
    EXPECT_FALSE(CreateUSPDSRow(1003, ""));
    EXPECT_FALSE(CreateUSPDSRow(1003, "<XML_ATTRIBUTES/>"));
    // A record that does not exist: the insert fails on the foreign key, not as a duplicate.
    EXPECT_FALSE(CreateUSPDSRow(9999, "<XML_ATTRIBUTES><ASCUE_USPD TypeUSPD=\"1\"/></XML_ATTRIBUTES>"));
    EXPECT_EQ(row(9999), "none");
}

// Edit returns 1 when the value has changed and 2 when it is left as it was, whatever the reason.
TEST(MeteringFields, DbLinkEditAndAliases) {
    MeteringDb db;
    TDspDBField f;
    EXPECT_EQ(f.Edit(false), 2); // no archive reader
    std::string asked;
    journalcore::meteringLibraries().selectDb = [&](const std::string &alias) {
        asked = alias;
        return std::string("{NEW}");
    };
    // An Id of 0 stands for a record not stored yet. The user gets a message and the selection
    // function is not called, as the empty asked shows.
    f.Id = 0;
    EXPECT_EQ(f.Edit(false), 2);
    ASSERT_EQ(db.project.messages.size(), 1u);
    EXPECT_NE(db.project.messages[0].find("возможна только для существующей записи"), std::string::npos);
    EXPECT_TRUE(asked.empty());
    f.Id = 1002;
    f.DbRef = "{OLD}";
    // With true as the argument the link stays as it is, although the selection function would
    // return a different one.
    EXPECT_EQ(f.Edit(true), 2);
    EXPECT_EQ(f.Edit(false), 1);
    EXPECT_EQ(asked, "{OLD}");
    EXPECT_EQ(f.DbRef, "{NEW}");
    EXPECT_EQ(f.Edit(false), 2); // the same choice again changes nothing

    journalcore::IndDate1 = dateOf(2026, 11, 1);
    journalcore::IndDate2 = dateOf(2026, 12, 1);
    platform::report::AliasManager aliases;
    AddReportDateAliases(aliases);
    const auto *d1 = aliases.resolve("TROVEL_Date1");
    const auto *d2 = aliases.resolve("TROVEL_Date2");
    // Must be an ASSERT: the pointers are used right below, and an alias that was not found would
    // be null.
    ASSERT_TRUE(d1 && d2);
    EXPECT_EQ(d1->value().kind(), platform::report::CellValue::Kind::DateTime);
    EXPECT_DOUBLE_EQ(d2->value().toDouble(), journalcore::IndDate2);
}

// The dialog function receives the descriptor as separate values by reference, address and
// password as text. After it returns 1, Edit converts them back, fitting them to what the
// descriptor can hold.
TEST(MeteringFields, PointEditTakesAllValues) {
    MeteringDb db;
    TDspTUField f;
    f.Id = 2001;
    f.Tu.TypeTU = 1;
    f.Tu.Addr = 17;
    f.Tu.Const = 1000;
    JLOGIC_USPD seen{};
    journalcore::meteringDialogs().editTu = [&](int32_t, const JLOGIC_USPD &u, bool, int32_t &type, std::string &addr,
                                                std::string &password, int32_t &constant) {
        seen = u;
        EXPECT_EQ(addr, "17");
        EXPECT_EQ(constant, 1000);
        type = 3;
        addr = "21";
        // Ten characters on purpose: the descriptor keeps 7, so abcdefg is expected afterwards.
        password = "abcdefghij";
        // A negative constant is not taken over; the field ends up with 0, and the earlier 1000 is
        // not kept either.
        constant = -1;
        return 1;
    };
    EXPECT_EQ(f.Edit(false), 1);
    EXPECT_EQ(seen.TypeUSPD, 3); // the point's controller
    EXPECT_EQ(f.Tu.TypeTU, 3);
    EXPECT_EQ(f.Tu.Addr, 21);
    EXPECT_EQ(std::string(f.Tu.Password), "abcdefg");
    EXPECT_EQ(f.Tu.Const, 0);
}

} // namespace
