// The two upgrades on a journal database of an earlier version: what each adds, the poll rows of
// the controllers, a second run that changes nothing, an upgrade cut short, and a database made by
// the creation script, which they leave as it is.
#include "DataModule.h"
#include "JournalDbFixture.h"
#include "Schema.h"

#include "Platform/Cp1251.h"

#include <gtest/gtest.h>

namespace {

using jdb_test::JournalProject;
using jdb_test::metadata;
using jdb_test::rows;

// A journal database as earlier versions made it: no ID_REF_DOC_FIELD, FILES, USER_SETTINGS,
// USPDS, NOTNULL, PLANNER or synchronisation functions; a FIELDS_SETTINGS table.
const char *kOldSchema = R"(
CREATE GENERATOR GEN_DOC_TYPES_ID;
CREATE GENERATOR GEN_DOC_FIELDS_ID;
CREATE GENERATOR GEN_DOC_RECORDS_ID;
CREATE TABLE DOC_TYPES (ID INTEGER NOT NULL, NAME VARCHAR(250) NOT NULL, NUMBER INTEGER NOT NULL,
  TIME_CREATE TIMESTAMP, FORM_EDIT BLOB SUB_TYPE 0 SEGMENT SIZE 80);
CREATE TABLE DOC_FIELDS (ID INTEGER NOT NULL, ID_DOC_TYPE INTEGER NOT NULL, NAME VARCHAR(250) NOT NULL,
  NUMBER INTEGER NOT NULL, DATA_TYPE SMALLINT NOT NULL, WIDTH INTEGER DEFAULT 100 NOT NULL,
  AUTO_COMPLETE SMALLINT DEFAULT 0 NOT NULL, ID_DIR_FOLDER INTEGER, ID_DIR_FIELD INTEGER);
CREATE TABLE DOC_RECORDS (ID INTEGER NOT NULL, ID_DOC_TYPE INTEGER NOT NULL, NAME VARCHAR(250), NUMBER INTEGER,
  TIME_CREATE TIMESTAMP, TIME_UPDATE TIMESTAMP, USER_NAME VARCHAR(50), XML_ATTRIBUTES BLOB SUB_TYPE 0 SEGMENT SIZE 80);
CREATE TABLE INDICATORS (ID INTEGER NOT NULL, ID_DOC_RECORD INTEGER, IND_DATE DATE, TARIF INTEGER DEFAULT 0,
  IND_VALUE DOUBLE PRECISION DEFAULT 0, IND_TYPE INTEGER);
CREATE TABLE FIELDS_SETTINGS (ID INTEGER);
ALTER TABLE DOC_TYPES ADD CONSTRAINT PK_DOC_TYPES PRIMARY KEY (ID);
ALTER TABLE DOC_FIELDS ADD CONSTRAINT PK_DOC_FIELDS PRIMARY KEY (ID);
ALTER TABLE DOC_RECORDS ADD CONSTRAINT PK_DOC_RECORDS PRIMARY KEY (ID);
ALTER TABLE DOC_FIELDS ADD CONSTRAINT FK_DOC_FIELDS FOREIGN KEY (ID_DOC_TYPE) REFERENCES DOC_TYPES (ID)
  ON DELETE CASCADE ON UPDATE CASCADE;
ALTER TABLE DOC_RECORDS ADD CONSTRAINT FK_DOC_RECORDS FOREIGN KEY (ID_DOC_TYPE) REFERENCES DOC_TYPES (ID)
  ON DELETE CASCADE ON UPDATE CASCADE;
SET TERM ^ ;
CREATE TRIGGER DOC_FIELDS_BI FOR DOC_FIELDS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_DOC_FIELDS_ID, 1);
END^
SET TERM ; ^
)";

// Controller records of journal 1 and the poll row each should get.
const struct {
    // Become DOC_RECORDS.ID and ID_DOC_TYPE. The ids are given outright because the old schema has
    // an id trigger for DOC_FIELDS only.
    int id, journal;
    const char *xml; // null: no XML
} kRecords[] = {
    {10, 1, R"(<XML_ATTRIBUTES F1="УСПД 1"><ASCUE_USPD TypeUSPD="5" Priority="2"/></XML_ATTRIBUTES>)"},
    {11, 1, R"(<XML_ATTRIBUTES><ASCUE_USPD TypeUSPD="3"/></XML_ATTRIBUTES>)"},
    {12, 1, R"(<XML_ATTRIBUTES><ASCUE_USPD TypeUSPD="1" Priority="3"/></XML_ATTRIBUTES>)"},
    {13, 1, R"(<XML_ATTRIBUTES><ASCUE_USPD TypeUSPD="x" Priority="3"/></XML_ATTRIBUTES>)"},
    {14, 1, R"(<XML_ATTRIBUTES><ASCUE_USPD TypeUSPD="2" Priority="abc"/></XML_ATTRIBUTES>)"},
    {15, 1, R"(<XML_ATTRIBUTES F1="без описания"/>)"},
    {16, 1, nullptr},
    {17, 1, R"(<XML_ATTRIBUTES><ASCUE_USPD Priority="2"/></XML_ATTRIBUTES>)"},
    {18, 1, "<XML_ATTRIBUTES"},
    {20, 2, R"(<XML_ATTRIBUTES><ASCUE_USPD TypeUSPD="3"/></XML_ATTRIBUTES>)"},
};
// Each text is ID_DOC_RECORD|POLL_PRIORITY|POLL_STATE. Types 1 and 3 take their Priority, or 0
// without one: record 12 gets 3, record 11 gets 0. Type 5 and a missing type get -1 even with
// Priority="2", as in records 10 and 17. Records 13 and 14 have a number that cannot be read, 15
// has no ASCUE_USPD element, 16 has no XML, 18 is broken XML and 20 is in another journal; they
// get no row.
const std::vector<std::string> kPollRows = {"10|-1|0", "11|0|0", "12|3|0", "17|-1|0"};

// Each test starts from an old database and a data module that is not connected to it.
// CheckConnected then runs the upgrade made at connection, and UpgradeTables the one made at
// start-up; the tests call them in that order.
class Upgrades : public ::testing::Test {
  protected:
    // The data module has to disconnect before the file is unlinked, or its attachment would stay
    // on the deleted database while a new one is made under the same name.
    void SetUp() override {
        // The project's database replaced by one of an earlier version.
        p.dm->Disconnect();
        ::unlink(p.dbFile.c_str());
        fb::Attachment old;
        old.create({p.dbFile, "SYSDBA", {}, "WIN1251", {}}, 4096, "NONE");
        old.runScript(kOldSchema);
        old.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, ?, 0)", {platform::toCp1251("УСПД")});
        old.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, ?, 1)", {platform::toCp1251("Точки учёта")});
        old.exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (1, 1, 'Name', 0, 37)");
        // The insert above gave ID 1 outright, which does not move the generator. Without this
        // step the trigger DOC_FIELDS_BI would hand out 1 again for the next field and break the
        // primary key; now the next one is 2.
        old.execImmediate("SET GENERATOR GEN_DOC_FIELDS_ID TO 1");
        // A record without XML is stored as NULL and not as an empty text, so the upgrade has to
        // cope with a null blob too.
        for (const auto &r : kRecords)
            old.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (?, ?, ?)",
                     {int64_t(r.id), int64_t(r.journal),
                      r.xml ? fb::Value(platform::toCp1251(r.xml)) : fb::Value(fb::Null{})});
        old.detach();
        // Makes journal 1 the journal of the controllers. Record 20 has a usable description but
        // belongs to journal 2, so it must get no poll row. The settings have to be read before
        // the start-up upgrade runs.
        p.project.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\nIDJrnlUSPD=1\r\n");
        p.dm->ReadAscueSettings();
    }
    // The settings are program-wide; left as they are, journal 1 would remain the controllers'
    // journal in the tests that follow.
    void TearDown() override { journaldb::ascueSettings() = {}; }

    // Gives table|update rule|delete rule, or no row when the constraint does not exist. The left
    // join keeps constraints that are not foreign keys, with empty rules: a primary key reads
    // "FILES||". The name goes into the SQL text as it is, so pass only plain literals.
    std::vector<std::string> constraint(const char *name) {
        return rows(p.dbFile, std::string("SELECT C.RDB$RELATION_NAME, R.RDB$UPDATE_RULE, R.RDB$DELETE_RULE FROM "
                                          "RDB$RELATION_CONSTRAINTS C LEFT JOIN RDB$REF_CONSTRAINTS R ON "
                                          "R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME WHERE C.RDB$CONSTRAINT_NAME = '") +
                                  name + "'");
    }

    JournalProject p;
};

TEST_F(Upgrades, AnOldDatabaseGetsEveryPartOnceAndTheSecondRunChangesNothing) {
    // Connecting is what runs the first upgrade; the checks up to the call of UpgradeTables look
    // at its result alone.
    ASSERT_TRUE(p.dm->CheckConnected(true));
    // The upgrade at every connection.
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'ID_REF_DOC_FIELD'"),
              std::vector<std::string>{"1"});
    // DOC_FIELDS_BI comes from the old schema, the other four from the upgrade. The system flag
    // filter leaves out triggers that the engine makes itself.
    EXPECT_EQ(rows(p.dbFile, "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 "
                             "ORDER BY 1"),
              (std::vector<std::string>{"DOC_FIELDS_AI", "DOC_FIELDS_BD", "DOC_FIELDS_BI", "DOC_FIELDS_BU", "FILES_BI"}));
    EXPECT_EQ(constraint("FK_FILES_1"), std::vector<std::string>{"FILES|CASCADE|CASCADE"});
    // 0 means the lock was taken, which shows that the function can be called and not merely that
    // it is declared. It is held for one second at most.
    EXPECT_EQ(fb::asInt(p.dm->IBDb.query("SELECT UDF_RES FROM WAIT_FOR_SYNC_OBJ_PROC('upgrade', 'A', 1, 0)")[0][0]), 0);
    // In an upgraded database the answer of a reference bears the fixed name.
    p.dm->IBDb.exec("INSERT INTO DOC_FIELDS (ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) "
                    "VALUES (2, 'Ref', 0, 102, 1)");
    // Field 1, which the inserted reference points to, is in journal 1, so the trigger adds the
    // answering field of type 103 there. Its NUMBER is 1, the next after the 0 of the field
    // already in that journal.
    EXPECT_EQ(rows(p.dbFile, "SELECT ID_DOC_TYPE, NAME, NUMBER FROM DOC_FIELDS WHERE DATA_TYPE = 103"),
              std::vector<std::string>{"1|Внешняя ссылка|1"});

    // The start-up upgrade.
    EXPECT_EQ(journaldb::schema::UpgradeTables(*p.dm), 1);
    EXPECT_EQ(constraint("FK_USER_SETTINGS1"), std::vector<std::string>{"USER_SETTINGS|CASCADE|CASCADE"});
    EXPECT_EQ(constraint("FK_USER_SETTINGS2"), std::vector<std::string>{"USER_SETTINGS|CASCADE|CASCADE"});
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'FIELDS_SETTINGS'"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(rows(p.dbFile, "SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                             "WHERE RDB$FIELD_NAME IN ('PLANNER', 'NOTNULL') ORDER BY 1"),
              (std::vector<std::string>{"DOC_FIELDS.NOTNULL", "DOC_TYPES.PLANNER"}));
    // PK_USPDS appears among the indices because Firebird backs a primary key with an index, here
    // of the same name.
    EXPECT_EQ(rows(p.dbFile, "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN "
                             "('INDICATORS_IDX1', 'USPDS_IDX1', 'USPDS_IDX2', 'PK_USPDS') ORDER BY 1"),
              (std::vector<std::string>{"INDICATORS_IDX1", "PK_USPDS", "USPDS_IDX1", "USPDS_IDX2"}));
    EXPECT_EQ(constraint("FK_USPDS_1"), std::vector<std::string>{"USPDS|CASCADE|CASCADE"});
    EXPECT_EQ(rows(p.dbFile, "SELECT ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE FROM USPDS ORDER BY 1"), kPollRows);

    // A second connection and start change nothing.
    const std::vector<std::string> before = metadata(p.dbFile);
    // Disconnecting makes the next CheckConnected open a new attachment and go through the
    // connection upgrade again, this time on a database that has its parts.
    p.dm->Disconnect();
    ASSERT_TRUE(p.dm->CheckConnected(true));
    EXPECT_EQ(journaldb::schema::UpgradeTables(*p.dm), -1);
    EXPECT_EQ(metadata(p.dbFile), before);
    EXPECT_EQ(rows(p.dbFile, "SELECT ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE FROM USPDS ORDER BY 1"), kPollRows);
    // Covers both runs: controller records with broken XML or unreadable numbers are passed over
    // without a message to the user.
    EXPECT_TRUE(p.messages.empty());
}

// Leaves a column without its triggers and a generator without its table. Each part therefore has
// to be looked up by itself; taking ID_REF_DOC_FIELD as a sign that the whole upgrade was done
// would leave the database unfinished.
TEST_F(Upgrades, AnUpgradeCutShortIsFinished) {
    {
        fb::Attachment db;
        db.attach(p.dbFile, "SYSDBA", {}, "WIN1251");
        db.execImmediate("ALTER TABLE DOC_FIELDS ADD ID_REF_DOC_FIELD INTEGER");
        db.execImmediate("CREATE GENERATOR GEN_FILES_ID");
    }
    ASSERT_TRUE(p.dm->CheckConnected(true));
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN "
                             "('DOC_FIELDS_AI', 'DOC_FIELDS_BD', 'DOC_FIELDS_BU', 'FILES_BI')"),
              std::vector<std::string>{"4"});
    // A primary key has no update or delete rule, hence the two empty fields.
    EXPECT_EQ(constraint("PK_FILES"), std::vector<std::string>{"FILES||"});
}

TEST_F(Upgrades, PollRowsThatCouldNotBeWrittenAreTriedAgainAtTheNextStart) {
    ASSERT_TRUE(p.dm->CheckConnected(true));
    // Renaming the column makes the reading of the controllers' XML fail while the rest of the
    // start-up upgrade can still succeed, so the call below returns 1.
    p.dm->IBDb.execImmediate("ALTER TABLE DOC_RECORDS ALTER XML_ATTRIBUTES TO XML_ATTR");
    EXPECT_EQ(journaldb::schema::UpgradeTables(*p.dm), 1);
    // The table has to be gone, not merely empty: left behind, its presence would look like a
    // finished step at the next start.
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'USPDS'"),
              std::vector<std::string>{"0"});
    p.dm->IBDb.execImmediate("ALTER TABLE DOC_RECORDS ALTER XML_ATTR TO XML_ATTRIBUTES");
    // The result is -1 although this run creates USPDS and writes its rows, so -1 does not mean
    // that the poll rows were untouched.
    EXPECT_EQ(journaldb::schema::UpgradeTables(*p.dm), -1);
    EXPECT_EQ(rows(p.dbFile, "SELECT ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE FROM USPDS ORDER BY 1"), kPollRows);
}

// Guards against the creation script and the upgrades drifting apart: a part that the script lacks
// or names differently would be added here and show up in the metadata.
TEST(UpgradesOfACreatedDatabase, ChangeNothing) {
    JournalProject p;
    const std::vector<std::string> created = metadata(p.dbFile);
    ASSERT_TRUE(p.dm->CheckConnected(true));
    EXPECT_EQ(journaldb::schema::UpgradeTables(*p.dm), -1);
    EXPECT_EQ(metadata(p.dbFile), created);
}

} // namespace
