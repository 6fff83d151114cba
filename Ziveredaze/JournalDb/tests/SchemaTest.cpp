// The journal database's schema: the creation path and isql-fb make the same database from the
// same script; the triggers and procedures keep order, paths and references as the journals rely
// on; a failed creation leaves nothing behind.
#include "JournalDbFixture.h"
#include "Schema.h"

#include "EmbeddedDb.h"
#include "Platform/Cp1251.h"
#include "TempProject.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using jdb_test::createJournalDb;
using jdb_test::metadata;
using jdb_test::rows;

// The query has to give one number; an empty result throws at at(0) instead of passing for zero.
int count(const std::string &file, const std::string &sql) {
    return std::stoi(rows(file, sql).at(0));
}

// One script goes two ways, through the program's own creation path and through isql, so a
// statement that the creation path splits or sends differently shows up as a difference between
// the two databases.
TEST(JournalSchema, TheCreationPathAndIsqlMakeTheSameDatabase) {
    testing_support::TempFolder dir;
    const std::string ours = dir.file("ours.fdb"), theirs = dir.file("isql.fdb"), script = dir.file("JournalDb.sql");
    createJournalDb(ours);
    {
        // isql needs a database that exists already but is empty. The attachment that makes it
        // goes out of scope before isql opens the file.
        fb::Attachment empty;
        empty.create({theirs, "SYSDBA", {}, "WIN1251", {}}, 4096, "NONE");
    }
    QFile f(QString::fromStdString(script));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script is written out byte for byte and isql is told that it is in WIN1251. Closing the
    // file flushes it before isql reads it.
    const std::string bytes = journaldb::schema::creationScript();
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();
    int rc = -1;
    const std::string out = testing_support::runIsqlFile(theirs, script, "WIN1251", &rc);
    ASSERT_EQ(rc, 0) << out;

    const std::vector<std::string> a = metadata(ours), b = metadata(theirs);
    // Two empty lists would be equal as well; the lower bound makes sure that there was something
    // to compare.
    EXPECT_GT(a.size(), 300u);
    EXPECT_EQ(a, b);
    // metadata covers the system tables and generators but no rows of the schema's own tables, so
    // the rows that the script inserts are compared here.
    for (const char *sql : {"SELECT ID, DESCRIPTION FROM FILTER_TYPES ORDER BY ID",
                            "SELECT DATA_TYPE, ID_FILTER_TYPE FROM FILTER_DATA_TYPE ORDER BY 1, 2",
                            "SELECT ID, PARENTID, FULL_PATH, NAME, NUMBER, CCOUNT FROM DIR_FOLDERS"})
        EXPECT_EQ(rows(ours, sql), rows(theirs, sql)) << sql;

    // The objects of the schema, counted as the journals' programs and the wizard rely on them.
    const struct {
        const char *what;
        const char *sql;
        // A change in the script reaches both databases and passes the comparison above, but not
        // these fixed counts. Whoever adds a table, trigger or generator to the script has to
        // change the number here as well. The indexes are counted without those that back a
        // constraint.
        int expected;
    } counts[] = {
        {"tables", "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0", 17},
        {"generators", "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0", 13},
        {"indexes", "SELECT COUNT(*) FROM RDB$INDICES I WHERE I.RDB$SYSTEM_FLAG = 0 AND NOT EXISTS "
                    "(SELECT 1 FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)", 13},
        {"triggers", "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0", 25},
        {"procedures", "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0", 7},
        {"functions", "SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$SYSTEM_FLAG = 0", 5},
        {"filter types", "SELECT COUNT(*) FROM FILTER_TYPES", 10},
        {"filter data types", "SELECT COUNT(*) FROM FILTER_DATA_TYPE", 44},
        {"descriptions", "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$DESCRIPTION IS NOT NULL",
         13},
        {"foreign keys of FILES and USER_SETTINGS",
         "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND "
         "RDB$RELATION_NAME IN ('FILES', 'USER_SETTINGS')", 0},
    };
    for (const auto &c : counts)
        EXPECT_EQ(count(ours, c.sql), c.expected) << c.what;
    // The description is Cyrillic, so equality shows that the script's texts keep their letters on
    // the way through WIN1251 into the system table.
    EXPECT_EQ(rows(ours, "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'FILTER_DATA_TYPE'"),
              std::vector<std::string>{"Список возможных типов фильтров для разных типов данных"});
    // A step of 0 reads the generator where it stands: at 9, the next id drawn with a step of 1 is
    // 10.
    EXPECT_EQ(rows(ours, "SELECT GEN_ID(GEN_FILTER_TYPES_ID, 0), RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"),
              std::vector<std::string>{"9|NONE"});
    // Texts are stored as windows-1251 bytes.
    EXPECT_EQ(rows(ours, "SELECT OCTET_LENGTH(DESCRIPTION) FROM FILTER_TYPES WHERE ID = 2"),
              std::vector<std::string>{"5"});
}

TEST(JournalSchema, ACreationThatFailsInTheScriptLeavesNoFile) {
    testing_support::TempFolder dir;
    const std::string file = dir.file("broken.fdb");
    std::string script = journaldb::schema::creationScript();
    const size_t at = script.find("CREATE TABLE TREE");
    // If the script no longer holds this statement, the test ends here; inserting at npos would
    // only throw out_of_range. The bad statement goes into the script's body, so creation has
    // already begun when it fails.
    ASSERT_NE(at, std::string::npos);
    script.insert(at, "CREATE TABLE NO_SUCH_COLUMN_TYPE (A NO_SUCH_TYPE);\n");
    // Declared outside the try, so that its state can be checked after the failure; the second
    // creation attempt below uses the same object.
    fb::Attachment db;
    try {
        journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}}, script);
        FAIL() << "the broken script was run through";
    } catch (const journaldb::schema::CreationError &e) {
        // The stage tells a statement that failed (Script) from a file that could not be made
        // (Create, further down). The message has to carry the engine's reason, here the name of
        // the unknown type.
        EXPECT_EQ(e.stage, journaldb::schema::CreationError::Script);
        EXPECT_NE(std::string(e.what()).find("NO_SUCH_TYPE"), std::string::npos) << e.what();
    }
    // Both the file and the connection have to be gone, since a half-made file would block the
    // next attempt in the way the existing one does below.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    EXPECT_FALSE(db.attached());
    // A file that exists already is not overwritten.
    createJournalDb(file);
    try {
        journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});
        FAIL() << "an existing database was created again";
    } catch (const journaldb::schema::CreationError &e) {
        EXPECT_EQ(e.stage, journaldb::schema::CreationError::Create);
    }
    // The ten filter types of the first creation are still there, so the refused one neither
    // emptied nor removed the file.
    EXPECT_EQ(count(file, "SELECT COUNT(*) FROM FILTER_TYPES"), 10);
}

// Both kinds of quote have a meaning in SQL, one around strings and the other around identifiers,
// so a login put into a statement without escaping would end it early. The Cyrillic letters check
// the code page of the name on the same way.
TEST(JournalSchema, QuotesInTheLoginCreateAndConnect) {
    testing_support::TempFolder dir;
    const std::string file = dir.file("quotes.fdb");
    // Called here because createDatabase is used directly and not through createJournalDb, which
    // would have done it.
    jdb_test::runtimeFolder();
    const std::string user = "ДИ\"СП'ЕТЧЕР", password = "p\"a'ss";
    {
        fb::Attachment db;
        journaldb::schema::createDatabase(db, {file, user, password, "WIN1251", {}});
    }
    fb::Attachment db;
    db.attach(file, user, password, "WIN1251");
    // A new database has no journals, so 0 is right; the point is that the query runs under this
    // login. The owner read next must be the name exactly as given, quotes included.
    EXPECT_EQ(fb::asInt(db.query("SELECT COUNT(*) FROM DOC_TYPES")[0][0]), 0);
    EXPECT_EQ(rows(file, "SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DOC_TYPES'"),
              std::vector<std::string>{user});
}

// The triggers and procedures, case by case on one database; each case works on rows of its own.
TEST(JournalSchema, TriggersAndProceduresKeepOrderPathsAndReferences) {
    // Declared before the attachment and so destroyed after it: the folder is removed only when
    // the database object is gone.
    testing_support::TempFolder dir;
    const std::string file = dir.file("triggers.fdb");
    createJournalDb(file);
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    // The order of the cases matters, as later ones start from rows that earlier ones left. Field
    // 20 of journal 2 refers to field 11, so journal 3 gets an answer field named B after journal
    // 2, with number 1 behind G at 0. The next case points field 20 at field 12 and the answer
    // moves to journal 4, still with number 1; the one after deletes field 20 and the answer goes
    // with it. A case moved or dropped can change the rows expected further down.
    const struct {
        const char *what;
        // Empty when a case only looks at what is there. A row inserted without NUMBER goes last,
        // one with a number makes room for itself. In the first case A, B and C get 0, 1 and 2, D
        // at 0 shifts them to 1, 2 and 3, and deleting A brings B and C back to 1 and 2. E,
        // inserted without an id, gets 1 from the generator, because the ids 1 to 4 given by hand
        // did not move it.
        std::vector<std::string> statements;
        // Some queries call a procedure. GET_DOC_RECORDS walks journal 2 by NUMBER, so record 2 at
        // 0 comes before record 1 at 1. UDF_RES is 1 for a record that passes and 0 for one that a
        // filter rejects. A filter set that does not parse gives -1 and ends the walk, so only
        // 2|-1 comes back and nothing for record 1.
        std::string query;
        // One line for each row. When folder 2 moves from parent 1 to parent 6, its path 1.2.
        // becomes 1.5.6.2. and folder 3 below it follows from 1.2.3. to 1.5.6.2.3. The child count
        // of folder 1 falls from 2 to 1, that of 6 rises from 0 to 1, and folder 5 closes up from
        // number 1 to 0.
        std::vector<std::string> expected;
    } cases[] = {
        {"a journal inserted at 0 moves the others up; deleting one closes the gap",
         {"INSERT INTO DOC_TYPES (ID, NAME) VALUES (1, 'A')", "INSERT INTO DOC_TYPES (ID, NAME) VALUES (2, 'B')",
          "INSERT INTO DOC_TYPES (ID, NAME) VALUES (3, 'C')",
          "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (4, 'D', 0)", "DELETE FROM DOC_TYPES WHERE ID = 1"},
         "SELECT NAME, NUMBER FROM DOC_TYPES ORDER BY NUMBER",
         {"D|0", "B|1", "C|2"}},
        {"a journal's time of creation and the generator's id",
         {"INSERT INTO DOC_TYPES (NAME) VALUES ('E')"},
         "SELECT ID, NUMBER, IIF(TIME_CREATE IS NULL, 'no time', 'time') FROM DOC_TYPES WHERE NAME = 'E'",
         {"1|3|time"}},
        {"filters are numbered within their journal",
         {"INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (10, 2, 'F', 0, 37)",
          "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (11, 3, 'G', 0, 37)",
          "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, FILTER_TYPE) VALUES (1, 2, 10, 'a', 1)",
          "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, FILTER_TYPE) VALUES (2, 2, 10, 'b', 1)",
          "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, FILTER_TYPE) VALUES (3, 2, 10, 'c', 1)",
          "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, FILTER_TYPE) VALUES (4, 3, 11, 'x', 1)",
          "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, NUMBER, FILTER_TYPE) VALUES (5, 2, 10, 'd', 0, 1)",
          "DELETE FROM DOC_FILTERS WHERE ID = 1"},
         "SELECT ID_DOC_TYPE, NAME, NUMBER, ID FROM DOC_FILTERS ORDER BY ID_DOC_TYPE, NUMBER",
         {"2|d|0|5", "2|b|1|2", "2|c|2|3", "3|x|0|4"}},
        {"print templates are numbered within their journal",
         {"INSERT INTO DOC_PRINT_TEMPLATES (ID_DOC_TYPE, NAME) VALUES (2, 'p')",
          "INSERT INTO DOC_PRINT_TEMPLATES (ID_DOC_TYPE, NAME) VALUES (2, 'q')",
          "INSERT INTO DOC_PRINT_TEMPLATES (ID_DOC_TYPE, NAME, NUMBER) VALUES (2, 'r', 0)",
          "INSERT INTO DOC_PRINT_TEMPLATES (ID_DOC_TYPE, NAME) VALUES (3, 's')",
          "DELETE FROM DOC_PRINT_TEMPLATES WHERE NAME = 'p'"},
         "SELECT ID_DOC_TYPE, NAME, NUMBER FROM DOC_PRINT_TEMPLATES ORDER BY ID_DOC_TYPE, NUMBER",
         {"2|r|0", "2|q|1", "3|s|0"}},
        {"a reference field makes its answer at the end of the other journal, named after its own",
         {"INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) "
          "VALUES (20, 2, 'Ссылка', 1, 102, 11)"},
         "SELECT ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD FROM DOC_FIELDS WHERE DATA_TYPE = 103",
         {"3|B|1|103|20"}},
        {"the answer moves with its reference to another journal, keeping its number",
         {"INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (12, 4, 'H', 0, 37)",
          "UPDATE DOC_FIELDS SET ID_REF_DOC_FIELD = 12 WHERE ID = 20"},
         "SELECT ID_DOC_TYPE, NUMBER FROM DOC_FIELDS WHERE DATA_TYPE = 103",
         {"4|1"}},
        {"deleting the reference deletes its answer",
         {"DELETE FROM DOC_FIELDS WHERE ID = 20"},
         "SELECT COUNT(*) FROM DOC_FIELDS WHERE DATA_TYPE IN (102, 103)",
         {"0"}},
        {"records get their id and times from the triggers",
         {"INSERT INTO DOC_RECORDS (ID_DOC_TYPE, NUMBER) VALUES (2, 1)",
          "INSERT INTO DOC_RECORDS (ID_DOC_TYPE, NUMBER) VALUES (2, 0)",
          "INSERT INTO DOC_RECORDS (ID_DOC_TYPE, NUMBER) VALUES (3, 0)",
          "UPDATE DOC_RECORDS SET NAME = 'changed' WHERE ID = 1"},
         "SELECT ID, IIF(TIME_CREATE IS NULL, '-', 'c'), IIF(TIME_UPDATE IS NULL, '-', 'u') FROM DOC_RECORDS "
         "ORDER BY ID",
         {"1|c|u", "2|c|-", "3|c|-"}},
        {"the records of a journal in their order, every one passing a null filter set",
         {},
         "SELECT ID_DOC_REC, UDF_RES FROM GET_DOC_RECORDS(2, NULL)",
         {"2|1", "1|1"}},
        {"a filter set without filters passes every record",
         {},
         "SELECT ID_DOC_REC, UDF_RES FROM GET_DOC_RECORDS(2, CAST('<FILTERS_XML/>' AS BLOB SUB_TYPE 0))",
         {"2|1", "1|1"}},
        {"a filter set that does not parse ends the walk with the error result",
         {},
         "SELECT ID_DOC_REC, UDF_RES FROM GET_DOC_RECORDS(2, CAST('<FILTERS_XML' AS BLOB SUB_TYPE 0))",
         {"2|-1"}},
        {"the record test of one record",
         {},
         "SELECT (SELECT UDF_RES FROM CHECK_DOC_REC_PROC(NULL, NULL)), (SELECT UDF_RES FROM CHECK_DOC_REC_PROC("
         "CAST('<XML_ATTRIBUTES/>' AS BLOB SUB_TYPE 0), CAST('<FILTERS_XML/>' AS BLOB SUB_TYPE 0))), "
         "(SELECT UDF_RES FROM CHECK_DOC_REC_PROC(CAST('<XML_ATTRIBUTES/>' AS BLOB SUB_TYPE 0), CAST('<FILTERS_XML>"
         "<FILTER IdDocField=\"1\" DataType=\"37\" FilterType=\"1\"><FILTER_XML Beg=\"x\"/></FILTER></FILTERS_XML>' "
         "AS BLOB SUB_TYPE 0))) FROM RDB$DATABASE",
         {"1|1|0"}},
        {"linked fields are stored both ways",
         {"EXECUTE PROCEDURE ADD_DOC_LINKED_FIELD(10, 11)"},
         "SELECT ID, ID_LINKED_FIELD FROM DOC_LINKED_FIELDS ORDER BY ID",
         {"10|11", "11|10"}},
        {"folders: paths from the reference book down, child counts, numbers among siblings",
         {"INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (1, 0, 'Справочник')",
          "INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (2, 1, 'Подстанции')",
          "INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (3, 2, 'Северная')",
          "INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (4, 3, 'Ячейки')",
          "INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (5, 1, 'Линии')",
          "INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (6, 5, 'Воздушные')",
          "INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (7, 0, 'Другой')"},
         "SELECT ID, FULL_PATH, CCOUNT, NUMBER FROM DIR_FOLDERS WHERE ID > 0 ORDER BY ID",
         {"1|1.|2|0", "2|1.2.|1|0", "3|1.2.3.|1|0", "4|1.2.3.4.|0|0", "5|1.5.|1|1", "6|1.5.6.|0|0", "7|7.|0|1"}},
        {"a subtree moved under another folder: every path below follows, counts move, it becomes first",
         {"UPDATE DIR_FOLDERS SET PARENTID = 6 WHERE ID = 2"},
         "SELECT ID, PARENTID, FULL_PATH, CCOUNT, NUMBER FROM DIR_FOLDERS WHERE ID > 0 ORDER BY ID",
         {"1|0|1.|1|0", "2|6|1.5.6.2.|1|0", "3|2|1.5.6.2.3.|1|0", "4|3|1.5.6.2.3.4.|0|0", "5|1|1.5.|1|0",
          "6|5|1.5.6.|1|0", "7|0|7.|0|1"}},
        {"records of a folder are numbered within it; one moved to another folder comes last there (the "
         "records renumbered on the way are updated rows too)",
         {"INSERT INTO DIR_RECORDS (ID, FOLDER_ID) VALUES (1, 3)", "INSERT INTO DIR_RECORDS (ID, FOLDER_ID) VALUES (2, 3)",
          "INSERT INTO DIR_RECORDS (ID, FOLDER_ID) VALUES (3, 3)", "INSERT INTO DIR_RECORDS (ID, FOLDER_ID) VALUES (4, 4)",
          "INSERT INTO DIR_RECORDS (ID, FOLDER_ID, NUMBER) VALUES (5, 3, 0)",
          "UPDATE DIR_RECORDS SET FOLDER_ID = 4 WHERE ID = 1"},
         "SELECT FOLDER_ID, ID, NUMBER, IIF(TIME_UPDATE IS NULL, '-', 'u') FROM DIR_RECORDS "
         "ORDER BY FOLDER_ID, NUMBER",
         {"3|5|0|-", "3|2|1|u", "3|3|2|u", "4|4|0|-", "4|1|1|u"}},
        {"the path of a folder and the records of a subtree, depth first",
         {"INSERT INTO DIR_RECORDS (ID, FOLDER_ID) VALUES (6, 2)", "INSERT INTO DIR_RECORDS (ID, FOLDER_ID) VALUES (7, 6)"},
         "SELECT FOLDER_PATH, ID FROM GET_DIR_RECORDS(5)",
         {"Справочник\\Линии\\Воздушные|7", "Справочник\\Линии\\Воздушные\\Подстанции|6",
          "Справочник\\Линии\\Воздушные\\Подстанции\\Северная|5", "Справочник\\Линии\\Воздушные\\Подстанции\\Северная|2",
          "Справочник\\Линии\\Воздушные\\Подстанции\\Северная|3",
          "Справочник\\Линии\\Воздушные\\Подстанции\\Северная\\Ячейки|4",
          "Справочник\\Линии\\Воздушные\\Подстанции\\Северная\\Ячейки|1"}},
        {"a folder deleted with its children: siblings close up, the parent's count falls",
         {"DELETE FROM DIR_FOLDERS WHERE ID = 2"},
         "SELECT ID, CCOUNT, NUMBER FROM DIR_FOLDERS WHERE ID > 0 ORDER BY ID",
         {"1|1|0", "5|1|0", "6|0|0", "7|0|1"}},
        {"deleting a reference-book field clears the journal fields filled from it",
         {"INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (1, 1, 'Имя', 0, 37)",
          "UPDATE DOC_FIELDS SET AUTO_COMPLETE = 1, ID_DIR_FOLDER = 1, ID_DIR_FIELD = 1 WHERE ID = 10",
          "DELETE FROM DIR_FIELDS WHERE ID = 1"},
         "SELECT ID, AUTO_COMPLETE, IIF(ID_DIR_FIELD IS NULL, 'null', 'set'), ID_DIR_FOLDER FROM DOC_FIELDS WHERE ID = 10",
         {"10|0|null|1"}},
        {"a journal deleted takes its fields, records, filters and templates; files and user rows stay",
         {"INSERT INTO FILES (ID_DOC_RECORD, FILE_NAME) VALUES (1, 'a.txt')",
          "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE) VALUES (2, 10, 'ADMIN', 2)",
          "INSERT INTO USPDS (ID_DOC_RECORD, POLL_STATE) VALUES (1, 0)", "DELETE FROM DOC_TYPES WHERE ID = 2"},
         "SELECT (SELECT COUNT(*) FROM DOC_FIELDS WHERE ID_DOC_TYPE = 2), (SELECT COUNT(*) FROM DOC_RECORDS WHERE "
         "ID_DOC_TYPE = 2), (SELECT COUNT(*) FROM DOC_FILTERS WHERE ID_DOC_TYPE = 2), (SELECT COUNT(*) FROM "
         "DOC_PRINT_TEMPLATES WHERE ID_DOC_TYPE = 2), (SELECT COUNT(*) FROM DOC_LINKED_FIELDS), (SELECT COUNT(*) FROM "
         "USPDS), (SELECT COUNT(*) FROM FILES), (SELECT COUNT(*) FROM USER_SETTINGS), (SELECT COUNT(*) FROM DOC_FILTERS) "
         "FROM RDB$DATABASE",
         {"0|0|0|0|0|0|1|1|1"}},
        {"the metering tree and the files take their ids from their generators",
         {"INSERT INTO TREE (REF, CAP) VALUES (1, 'root')"},
         "SELECT T.SRC, T.TYP, T.CLS, F.ID, IIF(F.ADD_TIMESTAMP IS NULL, '-', 't') FROM TREE T, FILES F",
         {"1|0|-1|1|t"}},
    };
    // Towards the end the cases delete what the earlier ones built. With journal 2 goes field 10,
    // and with that both rows of the linked pair 10 and 11, although field 11 belongs to journal
    // 3; the one filter left is x of journal 3. FILES and USER_SETTINGS have no foreign keys and
    // keep their rows, and the last case reads the file row that stayed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A statement that throws ends the whole test, since the cases after it count on its rows.
        for (const std::string &sql : c.statements)
            ASSERT_NO_THROW(db.exec(platform::toCp1251(sql))) << sql;
        std::vector<std::string> got;
        for (const fb::Row &r : db.query(platform::toCp1251(c.query))) {
            std::string l;
            for (size_t i = 0; i < r.size(); ++i) {
                // This connection is in WIN1251, so every text is converted from it; the fixture's
                // rows connects in UTF-8 and has to tell the two apart.
                std::string v = platform::fromCp1251(fb::asText(r[i]));
                while (!v.empty() && v.back() == ' ')
                    v.pop_back();
                l += (i ? "|" : "") + v;
            }
            got.push_back(l);
        }
        // Compared in order, so a wrong NUMBER shows as a line out of place. In the case of the
        // moved record, folder 3 holds 5, 1, 2 and 3; taking 1 out leaves 2 and 3 at 1 and 2, and
        // 1 lands behind record 4 in folder 4. A mismatch does not stop the remaining cases.
        EXPECT_EQ(got, c.expected);
    }
}

} // namespace
