// The access model and the look settings: the row texts, the row states through changes and
// saves (also a failed one), the filter groups, the marks, the journal-list rule and the kind 4
// row, over a journal database of the creation path.
#include "BuildProfile.h"
#include "JournalDbFixture.h"
#include "LookSettings.h"
#include "Users.h"

#include "EmbeddedDb.h"
#include "Platform/Cp1251.h"

#include <gtest/gtest.h>

namespace {

using namespace journaldb::users;
using jdb_test::JournalProject;

// The length is passed along, so zero bytes inside the text would not end it.
QByteArray bytes(const std::string &s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Runs the statements on an attachment of its own, in one transaction; the commit is reached only
// when none of them has thrown. The texts are UTF-8 in the source and are converted to match the
// WIN1251 connection.
void exec(const std::string &file, const std::vector<std::string> &statements) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    for (const std::string &s : statements)
        tr.execute(platform::toCp1251(s));
    tr.commit();
}

// The change is made on a separate attachment. One that the data module already holds may go on
// using triggers it has compiled, which is why tests disconnect DM after changing a trigger.
void ddl(const std::string &file, const std::string &statement) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    db.execImmediate(platform::toCp1251(statement));
}

// Two journals with fields and filters, one without fields.
void addJournals(const std::string &file) {
    // Filters 7 and 9 belong to field 10 and filter 8 to field 11, so journal 1 has three filters
    // in two groups, the first made of positions 0 and 2. Journal 3 has no fields, for the rule of
    // the journal list.
    exec(file, {
                   "INSERT INTO DOC_TYPES (ID, NAME) VALUES (1, 'Журнал А')",
                   "INSERT INTO DOC_TYPES (ID, NAME) VALUES (2, 'Журнал Б')",
                   "INSERT INTO DOC_TYPES (ID, NAME) VALUES (3, 'Пустой')",
                   "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (10, 1, 'Поле 1', 0, 37)",
                   "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (11, 1, 'Поле 2', 1, 37)",
                   "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (12, 1, 'Поле 3', 2, 8)",
                   "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (20, 2, 'Поле Б', 0, 37)",
                   "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, FILTER_TYPE) VALUES (7, 1, 10, 'ф7', 1)",
                   "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, FILTER_TYPE) VALUES (8, 1, 11, 'ф8', 1)",
                   "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, FILTER_TYPE) VALUES (9, 1, 10, 'ф9', 1)",
               });
}

// Works on a copy, so the entry in the list stays unloaded and a later call reads the fields and
// filters from the database again.
journal_desc loaded(const journal_list_t &list, size_t k) {
    journal_desc j = list.at(k);
    std::string error;
    EXPECT_EQ(LoadJournalFields(j, error), 0) << error;
    EXPECT_EQ(LoadJournalFilters(j, error), 0) << error;
    return j;
}

// The entries match those of the journal by position, so the set fits only the journal_desc it was
// made from. StateAbsent says that the user has no stored row for the entry.
journal_set freshSet(const journal_desc &j) {
    journal_set s;
    s.fields.assign(j.fields.size(), field_set{NoAccess, 100, StateAbsent});
    s.filters.assign(j.filters.size(), filter_set{StateAbsent, 0, FilterFull});
    return s;
}

// Reads field access rows (type 2) and filter rows (type 3). NULL ids show as -1, which is how
// filter rows look in DOC_ID: they are tied to the field alone. The blob is cast to text for
// comparison, and the order is fixed so that whole lists can be compared.
std::vector<std::string> userRows(const std::string &file) {
    return jdb_test::rows(file, "SELECT NAME, DATA_TYPE, COALESCE(DOC_ID, -1), COALESCE(FIELD_ID, -1), "
                                "CAST(DATA_XML AS VARCHAR(2000)) FROM USER_SETTINGS WHERE DATA_TYPE IN (2, 3) "
                                "ORDER BY NAME, DATA_TYPE, FIELD_ID");
}

TEST(AccessModel, RowTextsAndParsers) {
    EXPECT_EQ(FieldAccessXml(2, 100), "<field><width>100</width><access>2</access></field>");
    EXPECT_EQ(DefaultJournalXml(5), "<jrnl><default>5</default></jrnl>");
    sort_info_t s;
    InitSortInfo(s);
    EXPECT_EQ(s.field, -1);
    EXPECT_EQ(s.secondField, -1);
    s.direct = 1;
    s.secondField = 12;
    s.secondDirect = 2;
    // The main sort field is not part of the text; it is kept in the FIELD_ID column of the row,
    // and ReadSortInfo puts the two together.
    EXPECT_EQ(SortInfoXml(s), "<sort><direct>1</direct><secondary><field>12</field><direct>2</direct></secondary></sort>");
    sort_info_t back;
    ParseSortInfo(back, bytes(SortInfoXml(s)));
    EXPECT_EQ(back.direct, 1);
    EXPECT_EQ(back.secondField, 12);
    EXPECT_EQ(back.secondDirect, 2);
    sort_info_t noSecondary;
    // A direction that cannot be read becomes 0, and a missing secondary part leaves the second
    // field at -1, meaning none.
    ParseSortInfo(noSecondary, "<sort><direct>x</direct></sort>");
    EXPECT_EQ(noSecondary.direct, 0);
    EXPECT_EQ(noSecondary.secondField, -1);

    // A text without a field element gives no access and StateNew; with the element the entry is
    // StateStored. A missing or unreadable width becomes 50 in both cases.
    const struct {
        const char *stream;
        int access, width, state;
    } cases[] = {
        {"", 0, 50, StateNew},
        {"<other/>", 0, 50, StateNew},
        {"<field><access>1</access></field>", 1, 50, StateStored},
        {"<field><width>120</width><access>2</access></field>", 2, 120, StateStored},
        {"<field><width>abc</width><access>2</access></field>", 2, 50, StateStored},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stream);
        const field_set f = ParseFieldAccess(c.stream);
        EXPECT_EQ(f.access, c.access);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.state, c.state);
    }
    // Broken XML throws, unlike an empty text, which the first case above accepts as no settings.
    EXPECT_THROW(ParseFieldAccess("<field><access>"), EVTDXML);
    // 0 stands for no start journal, both for an empty text and for one without the expected
    // element.
    EXPECT_EQ(ParseDefaultJournal(QByteArray()), 0);
    EXPECT_EQ(ParseDefaultJournal("<x/>"), 0);
    EXPECT_EQ(ParseDefaultJournal(bytes(DefaultJournalXml(42))), 42);
    // Rows of earlier installations carry a windows-1251 declaration.
    EXPECT_EQ(ParseDefaultJournal("<?xml version=\"1.0\" encoding=\"windows-1251\"?><jrnl><default>3</default></jrnl>"), 3);
}

TEST(AccessModel, GroupsMarksAndEditing) {
    // The first argument is the filter's position and the second its field. Groups arise in the
    // order in which fields first appear: positions 0 and 2 share field 10 and form the first
    // group. Its flag was 0 after the first call and is 5 after the third, while the group of
    // field 11 keeps 0.
    filters_ref_t groups;
    AddFilterToFieldGroup(0, 10, groups, 0);
    AddFilterToFieldGroup(1, 11, groups, 0);
    AddFilterToFieldGroup(2, 10, groups, 5);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].fieldId, 10);
    EXPECT_EQ(groups[0].filters, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(groups[0].flag, 5);
    EXPECT_EQ(groups[1].flag, 0);

    // Modes 0, 1, 2, 3 are shown in columns 3, 2, 0, 1, and a mode out of range has column -1. The
    // loop checks that ColumnFilterMode is the inverse, so a change to one table needs the same
    // change in the other.
    EXPECT_EQ(FilterModeColumn(0), 3);
    EXPECT_EQ(FilterModeColumn(1), 2);
    EXPECT_EQ(FilterModeColumn(2), 0);
    EXPECT_EQ(FilterModeColumn(3), 1);
    EXPECT_EQ(FilterModeColumn(4), -1);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(FilterModeColumn(ColumnFilterMode(c)), c);

    // The marks are indexed by access level: 0 means no field has the level, 1 that the whole
    // journal has it, 2 that only a part has it. One field of three at full access gives {2, 0,
    // 2}.
    journal_set s;
    UpdateFieldMarks(s);
    EXPECT_EQ(std::vector<int>(s.fieldMarks, s.fieldMarks + 3), (std::vector<int>{1, 0, 0})) << "no fields: level 0 all";
    s.fields.assign(3, field_set{NoAccess, 100, StateAbsent});
    s.filters.assign(2, filter_set{StateStored, 0, FilterFull});
    SetFieldAccess(s, 1, FullAccess);
    EXPECT_EQ(std::vector<int>(s.fieldMarks, s.fieldMarks + 3), (std::vector<int>{2, 0, 2}));
    // The entry had no stored row, so a change makes it new and not changed. The state is not
    // compared with the old value: going back to NoAccess leaves it to be written.
    EXPECT_EQ(s.fields[1].state, StateNew);
    SetFieldAccess(s, 1, NoAccess);
    EXPECT_EQ(s.fields[1].state, StateNew) << "changed back stays to be written";
    EXPECT_EQ(std::vector<int>(s.fieldMarks, s.fieldMarks + 3), (std::vector<int>{1, 0, 0}));
    s.fields[2].access = 9; // a level out of range counts under none
    UpdateFieldMarks(s);
    EXPECT_EQ(std::vector<int>(s.fieldMarks, s.fieldMarks + 3), (std::vector<int>{2, 0, 0}));
    // Sets the fields of the journal to one level, including the one just given the value 9, so a
    // single mark of 1 remains.
    SetJournalAccess(s, ReadAccess);
    EXPECT_EQ(std::vector<int>(s.fieldMarks, s.fieldMarks + 3), (std::vector<int>{0, 1, 0}));
    for (const field_set &f : s.fields)
        EXPECT_EQ(f.access, ReadAccess);

    SetFilterMode(s, 0, FilterHiddenOn);
    // A filter that has a stored row becomes changed where one without a row would become new; the
    // filter not touched stays stored.
    EXPECT_EQ(s.filters[0].state, StateChanged);
    EXPECT_EQ(s.filters[1].state, StateStored);
    // These marks are indexed by column and not by mode. FilterHiddenOn is mode 3 in column 1 and
    // FilterFull is mode 0 in column 3, so one filter of each gives {0, 2, 0, 2}. FilterAlwaysOn
    // is mode 1 in column 2, hence {0, 0, 1, 0} once both filters have it.
    EXPECT_EQ(std::vector<int>(s.filterMarks, s.filterMarks + 4), (std::vector<int>{0, 2, 0, 2}));
    SetJournalFilterMode(s, FilterAlwaysOn);
    EXPECT_EQ(std::vector<int>(s.filterMarks, s.filterMarks + 4), (std::vector<int>{0, 0, 1, 0}));

    // Journals whose fields were never loaded keep their values.
    journal_list_t journals(2);
    journals[0].fields.resize(3);
    journals[0].fieldsNotLoaded = 0;
    journals[0].filters.resize(2);
    journals[0].filtersNotLoaded = 0;
    // The second journal keeps its not-loaded marks, so the calls for several journals must pass
    // over it. Its state stays StateStored too; otherwise the next save would write rows for
    // values nobody had seen.
    journals[1].fields.resize(1);
    journal_list_set_t sets{s, journal_set{}};
    sets[1].fields.assign(1, field_set{ReadAccess, 100, StateStored});
    SetAccessForAllJournals(journals, sets, FullAccess);
    EXPECT_EQ(sets[0].fields[0].access, FullAccess);
    EXPECT_EQ(sets[1].fields[0].access, ReadAccess);
    EXPECT_EQ(sets[1].fields[0].state, StateStored);
    SetFilterModeForAllJournals(journals, sets, FilterHiddenOff);
    EXPECT_EQ(sets[0].filters[1].mode, FilterHiddenOff);

    grouplist_t g(1);
    g[0].users.push_back(user_t{"u", sets});
    // Drops the settings held for each user but keeps the users themselves in their groups.
    ClearUserSets(g);
    EXPECT_TRUE(g[0].users[0].journals.empty());
}

TEST(AccessModel, ReadsChangesAndSavesRowsOncePerUserAndField) {
    JournalProject p;
    addJournals(p.dbFile);
    journal_list_t list;
    std::string error;
    ASSERT_EQ(LoadJournalList(list, error), 0) << error;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Журнал А");
    // Loading the list reads the journals only; fields and filters are read later, journal by
    // journal, and the marks tell which are still to come.
    EXPECT_EQ(list[0].fieldsNotLoaded, 1);
    journal_desc j = loaded(list, 0);
    ASSERT_EQ(j.fields.size(), 3u);
    EXPECT_EQ(j.fields[1].name, "Поле 2");
    ASSERT_EQ(j.filters.size(), 3u);
    ASSERT_EQ(j.groups.size(), 2u);
    EXPECT_EQ(j.groups[0].filters, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(j.fieldsNotLoaded + j.filtersNotLoaded, 0);

    Messages messages;
    journal_set s = freshSet(j);
    ASSERT_EQ(ReadFieldAccess("Иванов", j, s, &messages), 0);
    ASSERT_EQ(ReadFilterModes("Иванов", j, s, &messages), 0);
    // Reading a user without rows leaves the entries absent, and a save skips absent and stored
    // entries, so merely opening the settings of a user writes nothing.
    EXPECT_EQ(s.fields[0].state, StateAbsent);
    // Nothing changed: nothing written.
    ASSERT_EQ(SaveJournalSet("Иванов", j, s, &messages), 0);
    EXPECT_TRUE(userRows(p.dbFile).empty());

    SetFieldAccess(s, 0, FullAccess);
    SetFieldAccess(s, 2, ReadAccess);
    SetFilterMode(s, 2, FilterAlwaysOn); // the second filter of field 10's group
    s.filters[2].active = 1;
    ASSERT_EQ(SaveJournalSet("Иванов", j, s, &messages), 0) << (messages.empty() ? "" : messages[0]);
    // The name is stored in upper case. Field 11 was not touched and gets no row. Filters are
    // stored one row to a field group, so changing filter 9 also writes filter 7 with the values
    // it has in the set.
    EXPECT_EQ(userRows(p.dbFile),
              (std::vector<std::string>{
                  "ИВАНОВ|2|1|10|<field><width>100</width><access>2</access></field>",
                  "ИВАНОВ|2|1|12|<field><width>100</width><access>1</access></field>",
                  "ИВАНОВ|3|-1|10|<filters><id_7><active>0</active><readonly>0</readonly></id_7>"
                  "<id_9><active>1</active><readonly>1</readonly></id_9></filters>",
              }));
    // A successful save turns new entries into stored ones, so a second save would not write them
    // again; an entry that was not written stays absent.
    EXPECT_EQ(s.fields[0].state, StateStored);
    EXPECT_EQ(s.fields[1].state, StateAbsent);
    EXPECT_EQ(s.filters[2].state, StateStored);

    // Read back by another model.
    journal_set r = freshSet(j);
    // The name is given in another case on purpose: the lookup has to fold it as the save did.
    ASSERT_EQ(ReadFieldAccess("иванов", j, r, &messages), 0);
    ASSERT_EQ(ReadFilterModes("иванов", j, r, &messages), 0);
    EXPECT_EQ(r.fields[0].access, FullAccess);
    EXPECT_EQ(r.fields[0].state, StateStored);
    EXPECT_EQ(r.fields[1].state, StateAbsent);
    EXPECT_EQ(r.fields[2].access, ReadAccess);
    // The three fields hold levels 2, 0 and 1, so each level is present in a part of the journal.
    EXPECT_EQ(std::vector<int>(r.fieldMarks, r.fieldMarks + 3), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(r.filters[2].mode, FilterAlwaysOn);
    EXPECT_EQ(r.filters[2].active, 1);
    // Filter 7 was itself never changed, but it is in the row written for its group and so reads
    // back as stored. Filter 8 belongs to the group of field 11, which has no row.
    EXPECT_EQ(r.filters[0].state, StateStored);
    EXPECT_EQ(r.filters[1].state, StateAbsent);

    // A filter added to field 10 after its row was stored reads back absent; changing it rewrites
    // the group's one row.
    exec(p.dbFile, {"INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, FILTER_TYPE) VALUES (30, 1, 10, 'ф30', 1)"});
    // The new filter comes at position 3, so sets made for the earlier journal_desc no longer fit;
    // both the description and the set are made anew.
    journal_desc j2 = loaded(list, 0);
    journal_set r2 = freshSet(j2);
    ASSERT_EQ(ReadFilterModes("ИВАНОВ", j2, r2, &messages), 0);
    ASSERT_EQ(j2.filters.size(), 4u);
    EXPECT_EQ(r2.filters[3].state, StateAbsent);
    // With the whole group marked absent, the states suggest that no row exists. The save must
    // still find the row in the table and rewrite it, or the user would get a second row for field
    // 10; the count of 1 below checks that. Filter 9 keeps its values because they are taken from
    // the set whatever its state.
    r2.filters[0].state = StateAbsent; // as if the stored filters had gone from the row too
    r2.filters[2].state = StateAbsent;
    SetFilterMode(r2, 3, FilterHiddenOn);
    ASSERT_EQ(SaveJournalSet("ИВАНОВ", j2, r2, &messages), 0);
    EXPECT_EQ(jdb_test::rows(p.dbFile, "SELECT COUNT(*), MAX(CAST(DATA_XML AS VARCHAR(2000))) FROM USER_SETTINGS "
                                       "WHERE DATA_TYPE = 3 AND FIELD_ID = 10"),
              (std::vector<std::string>{"1|<filters><id_7><active>0</active><readonly>0</readonly></id_7>"
                                        "<id_9><active>1</active><readonly>1</readonly></id_9>"
                                        "<id_30><active>0</active><readonly>3</readonly></id_30></filters>"}));
    EXPECT_TRUE(messages.empty());
}

TEST(AccessModel, AFailedSaveKeepsTheStatesAndTheNextSaveWritesTheSameRows) {
    JournalProject p;
    addJournals(p.dbFile);
    ddl(p.dbFile, "CREATE EXCEPTION E_REFUSED 'refused for the marker user'");
    // Refuses inserts and updates for one user only, so a single save has both a failing and a
    // succeeding user.
    ddl(p.dbFile, "CREATE TRIGGER REFUSE_MARKER FOR USER_SETTINGS BEFORE INSERT OR UPDATE AS BEGIN "
                    "IF (NEW.NAME = 'МАРКЕР') THEN EXCEPTION E_REFUSED; END");
    journal_list_t list;
    std::string error;
    ASSERT_EQ(LoadJournalList(list, error), 0);
    // The loaded description goes into the list because SaveUserSettings looks the fields and
    // filters up there. The reference below points into the list, which must not be resized while
    // it is in use.
    list[0] = loaded(list, 0);
    const journal_desc &j = list[0];

    grouplist_t groups(2);
    groups[0].name = "root";
    groups[0].users.push_back(user_t{"Маркер", {freshSet(j)}});
    groups[1].name = "Группа";
    groups[1].users.push_back(user_t{"Петров", {freshSet(j)}});
    SetFieldAccess(groups[0].users[0].journals[0], 1, ReadAccess);
    SetFilterMode(groups[0].users[0].journals[0], 1, FilterHiddenOff);
    SetFieldAccess(groups[1].users[0].journals[0], 0, FullAccess);
    Messages messages;
    // 1 reports the failure, but it does not end the run: the user in the second group is still
    // saved. The message names the journal and the user, the latter in its stored upper-case form.
    ASSERT_EQ(SaveUserSettings(groups, list, &messages), 1);
    EXPECT_EQ(messages[0].rfind("Ошибка при сохранении прав доступа к журналу <Журнал А> для пользователя <МАРКЕР> : ", 0), 0u)
        << messages[0];
    // The states of the failed user stay new, which is what lets the next save write the same rows
    // without the user repeating the changes.
    EXPECT_EQ(groups[0].users[0].journals[0].fields[1].state, StateNew);
    EXPECT_EQ(groups[0].users[0].journals[0].filters[1].state, StateNew);
    EXPECT_EQ(groups[1].users[0].journals[0].fields[0].state, StateStored);
    EXPECT_EQ(userRows(p.dbFile), (std::vector<std::string>{"ПЕТРОВ|2|1|10|<field><width>100</width><access>2</access></field>"}));

    ddl(p.dbFile, "DROP TRIGGER REFUSE_MARKER");
    DM->Disconnect(); // the engine process of this attachment keeps the triggers it compiled
    // The same groups are saved again with no edits in between: the refused rows are written, and
    // the row of the other user, already stored, is not doubled.
    ASSERT_EQ(SaveUserSettings(groups, list, &messages), 0);
    EXPECT_EQ(userRows(p.dbFile),
              (std::vector<std::string>{
                  "МАРКЕР|2|1|11|<field><width>100</width><access>1</access></field>",
                  "МАРКЕР|3|-1|11|<filters><id_8><active>0</active><readonly>2</readonly></id_8></filters>",
                  "ПЕТРОВ|2|1|10|<field><width>100</width><access>2</access></field>",
              }));
    // With nothing left to write the result is 0; the message list may be null.
    EXPECT_EQ(SaveUserSettings(groups, list, nullptr), 0);

    // Without a connection nothing is read or written.
    ASSERT_EQ(testing_support::shutDownDatabase(p.dbFile), "");
    journal_set s = freshSet(j);
    // 1 reports that the database could not be read. An empty user name gives -1 instead, even
    // now, so callers can tell a bad argument from a lost connection.
    EXPECT_EQ(ReadFieldAccess("Петров", j, s, &messages), 1);
    EXPECT_EQ(SaveUserSettings(groups, list, &messages), 1);
    EXPECT_EQ(ReadFieldAccess("", j, s, &messages), -1);
    journal_list_t none;
    // Without a connection this returns 0 and an empty list, so the result alone does not tell a
    // lost connection from a database without journals.
    EXPECT_EQ(LoadJournalList(none, error), 0);
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(testing_support::bringDatabaseOnline(p.dbFile), "");
}

TEST(AccessModel, JournalListRuleAndRecordRights) {
    JournalProject p;
    addJournals(p.dbFile);
    exec(p.dbFile, {
                       // ZERO: every row of journal 1 at level 0, one field of it without a row.
                       "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 10, 'ZERO', 2, "
                       "'<field><width>100</width><access>0</access></field>')",
                       "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 11, 'ZERO', 2, "
                       "'<field><width>100</width><access>0</access></field>')",
                       // ONE: one row of level 1 among level 0 rows; a level 2 row inserted by the frame.
                       "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 10, 'ONE', 2, "
                       "'<field><width>100</width><access>0</access></field>')",
                       "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 12, 'ONE', 2, "
                       "'<field><width>100</width><access>1</access></field>')",
                       "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (NULL, 20, 'ONE', 2, "
                       "'<field><width>100</width><access>2</access></field>')",
                   });
    // A journal is listed when it has no fields or when the user has a level above 0 on one of its
    // fields. NOBODY and ZERO therefore see only journal 3. ONE sees journal 1 through the level 1
    // row of field 12, and journal 2 through field 20, whose row has no DOC_ID: the list goes by
    // the field.
    const struct {
        const char *user;
        bool listed[3];
    } cases[] = {
        {"NOBODY", {false, false, true}},
        {"ZERO", {false, false, true}},
        {"ONE", {true, true, true}},
    };
    for (const auto &c : cases)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::string(c.user) + " journal " + std::to_string(k + 1));
            EXPECT_EQ(IsJournalListed(k + 1, c.user), c.listed[k]);
        }
    // Adding records needs full access to a field of the journal; the level 1 row that gets
    // journal 1 listed is not enough.
    EXPECT_FALSE(MayAddRecords(1, "ONE"));
    EXPECT_FALSE(MayAddRecords(2, "ONE")) << "a row without DOC_ID does not count";
    {
        // The row is inserted in the caller's transaction and needs the caller's commit. It gives
        // the user full access to field 11, which the check below relies on.
        TDM::Work w = DM->IBTr();
        InsertNewFieldAccess(w, 1, 11, "ONE");
        w.commit();
    }
    EXPECT_TRUE(MayAddRecords(1, "ONE"));

    // Sort and start-journal rows.
    exec(p.dbFile, {"INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 11, 'ONE', 5, "
                    "'<sort><direct>2</direct><secondary><field>12</field><direct>1</direct></secondary></sort>')"});
    sort_info_t s;
    ReadSortInfo(s, 1, "ONE");
    // The field comes from the FIELD_ID column, the directions and the second field from the XML.
    EXPECT_EQ(s.field, 11);
    EXPECT_EQ(s.direct, 2);
    EXPECT_EQ(s.secondField, 12);
    EXPECT_EQ(s.secondDirect, 1);
    // The same variable is used again on purpose: without a row the values of the earlier read
    // must be cleared, or journal 2 would be sorted by a field of journal 1.
    ReadSortInfo(s, 2, "ONE");
    EXPECT_EQ(s.field, -1);

    journaldb::buildProfile().currentUser = [] { return std::string("Сидоров"); };
    // The name from the profile is folded to upper case, the form in which the access rows are
    // stored.
    EXPECT_EQ(GetCurrentUserName(), "СИДОРОВ");
}

TEST(LookSettings, SavesAndLoadsTheSkinsOfEachUser) {
    JournalProject p;
    journaldb::TSettings a;
    EXPECT_EQ(a.skins[0], journaldb::TSkin{});
    EXPECT_EQ(a.skins[0].font.name, "MS Sans Serif");
    a.skins[0].font.style = journaldb::fsBold | journaldb::fsItalic;
    a.skins[0].font.name = "DejaVu Serif";
    a.skins[0].font.size = 11;
    a.skins[0].font.charset = 204;
    // Colours with the top bit set are negative as 32-bit integers and are written in decimal:
    // 0x8000000E becomes -2147483634. They have to come back with the same bits.
    a.skins[1].selectTextColor = int32_t(0x8000000E);
    a.skins[1].headerBkColor = int32_t(0x8000000F);
    a.skins[1].textColor = 0x00123456;
    a.extractPath = "/home/оператор/Выгрузка";
    ASSERT_TRUE(a.Save("Иванов"));
    EXPECT_NE(a.Xml().find("<font.style>fsBold,fsItalic</font.style>"), std::string::npos);
    EXPECT_NE(a.Xml().find("<select.textcolor>-2147483634</select.textcolor>"), std::string::npos);
    EXPECT_NE(a.Xml().find("<header.bkcolor>-2147483633</header.bkcolor>"), std::string::npos);
    EXPECT_EQ(a.Xml().rfind("<settings><skins><skin0>", 0), 0u) << "no declaration";
    // The second save must replace the row of the first, not add another.
    ASSERT_TRUE(a.Save("Иванов"));
    EXPECT_EQ(jdb_test::rows(p.dbFile, "SELECT COUNT(*) FROM USER_SETTINGS WHERE DATA_TYPE = 4"),
              std::vector<std::string>{"1"});

    journaldb::TSettings b;
    b.Load("Иванов");
    EXPECT_EQ(b.skins[0], a.skins[0]);
    EXPECT_EQ(b.skins[1], a.skins[1]);
    EXPECT_EQ(b.extractPath, a.extractPath);
    // A user without a row keeps the values in effect.
    b.Load("Никто");
    EXPECT_EQ(b.skins[0], a.skins[0]);

    // A row whose skin 1 lacks header.bkcolor, and a style that cannot be read.
    std::string xml = a.Xml();
    const std::string bk = "<header.bkcolor>-2147483633</header.bkcolor>";
    // The last occurrence is the one of skin 1, which follows skin 0 in the text; a search from
    // the start could hit skin 0 if it had the same colour.
    xml.erase(xml.rfind(bk), bk.size());
    xml.replace(xml.find("fsBold,fsItalic"), 15, "fsBold,fsWide");
    exec(p.dbFile, {"INSERT INTO USER_SETTINGS (NAME, DATA_TYPE, DATA_XML) VALUES ('Петров', 4, '" + xml + "')"});
    journaldb::TSettings c;
    // Values set before loading show where a fallback comes from. The missing colour becomes
    // clBtnFace and not 77, while the unreadable style keeps fsUnderline: one unknown name rejects
    // the whole style, so the fsBold beside it is not applied either.
    c.skins[1].headerBkColor = 77;
    c.skins[0].font.style = journaldb::fsUnderline;
    c.Load("Петров");
    EXPECT_EQ(c.skins[1].headerBkColor, journaldb::clBtnFace);
    EXPECT_EQ(c.skins[1].textColor, 0x00123456);
    EXPECT_EQ(c.skins[0].font.style, journaldb::fsUnderline);
    EXPECT_EQ(c.extractPath, a.extractPath);

    // A failed save is shown and leaves the row.
    ddl(p.dbFile, "CREATE EXCEPTION E_NO_SAVE 'no save'");
    // The trigger fires on inserts only, yet this user already has a row, so the check relies on
    // Save inserting a new one. The old row must survive the failure, as the path read back at the
    // end shows.
    ddl(p.dbFile, "CREATE TRIGGER NO_SAVE FOR USER_SETTINGS BEFORE INSERT AS BEGIN EXCEPTION E_NO_SAVE; END");
    DM->Disconnect();
    // Cleared so that the count below covers just the failed save.
    p.messages.clear();
    a.extractPath = "/tmp";
    EXPECT_FALSE(a.Save("Иванов"));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].rfind("Ошибка!: Ошибка при записи настроек:\n", 0), 0u);
    b.Load("Иванов");
    EXPECT_EQ(b.extractPath, "/home/оператор/Выгрузка");
}

// Look settings (type 4) carry the name as typed, the rows of types 2 and 6 carry it in upper
// case. Removal has to match both forms, and must leave both rows of the other user. The data 'x'
// is not valid XML: rows are removed without being parsed.
TEST(AccessModel, RemovesEveryRowOfADeletedUser) {
    JournalProject p;
    exec(p.dbFile, {
                       "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 10, 'ИВАНОВ', 2, 'x')",
                       "INSERT INTO USER_SETTINGS (NAME, DATA_TYPE, DATA_XML) VALUES ('Иванов', 4, 'x')",
                       "INSERT INTO USER_SETTINGS (DOC_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 'ИВАНОВ', 6, 'x')",
                       "INSERT INTO USER_SETTINGS (NAME, DATA_TYPE, DATA_XML) VALUES ('Петров', 4, 'x')",
                       "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 10, 'ПЕТРОВ', 2, 'x')",
                   });
    std::string error;
    // Takes the project file and not the data module, so the database is found from the project's
    // own settings.
    ASSERT_TRUE(RemoveUserRowsOfProject(p.project.projectFile(), "Иванов", error)) << error;
    EXPECT_EQ(jdb_test::rows(p.dbFile, "SELECT NAME, DATA_TYPE FROM USER_SETTINGS ORDER BY DATA_TYPE"),
              (std::vector<std::string>{"ПЕТРОВ|2", "Петров|4"}));
}

} // namespace
