/*
 * Builds the SQL text that creates the events database or brings an older one up to date; apart
 * from createReaderUser, the functions return strings and leave running them to the caller. The
 * creation script appends the lists of steps C, D and E, so those objects have one definition for
 * both routes. The columns that steps A and B add are written a second time in the script's CREATE
 * TABLE LIST_EVENTS, so a change to them has to be made in both places. Order within the lists
 * matters, since later statements use objects made by earlier ones.
 */
#include "EventsSchema.h"

#include "Platform/Firebird/Firebird.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace evs {

// Doubles each apostrophe so that one inside the text does not end the literal: O'Neil becomes
// 'O''Neil', and empty text becomes ''.
std::string sqlLiteral(const std::string &text) {
    std::string r = "'";
    for (char c : text) {
        if (c == '\'')
            r += "''";
        else
            r += c;
    }
    return r + "'";
}

namespace {
// Shared by the creation script and step A. A number or timestamp supplied by the INSERT is kept;
// only NULL is filled. As a BEFORE trigger it fills EVENT_TIMESTAMP before Firebird checks the
// column's NOT NULL.
const char *const kListEventsTrigger =
    "CREATE OR ALTER TRIGGER LIST_EVENTS_BI FOR LIST_EVENTS ACTIVE BEFORE INSERT POSITION 0 AS\n"
    "BEGIN\n"
    "  IF (NEW.NUMBER IS NULL) THEN NEW.NUMBER = GEN_ID(GEN_LIST_EVENTS_NUMBER, 1);\n"
    "  IF (NEW.EVENT_TIMESTAMP IS NULL) THEN NEW.EVENT_TIMESTAMP = GET_NOW_AS_UTC();\n"
    "END";

// Firebird reads an index in one direction only, so each column or column pair gets an ascending
// index and a descending one. The names differ from LIST_EVENTS_IDX1 to LIST_EVENTS_IDX6, which
// step A drops just before it creates these.
std::vector<std::string> listEventsIndexes1() {
    return {
        "CREATE INDEX LIST_EVENTS_IDX_NUMBER ON LIST_EVENTS (NUMBER)",
        "CREATE DESCENDING INDEX LIST_EVENTS_IDX_NUMBER_DESC ON LIST_EVENTS (NUMBER)",
        "CREATE INDEX LIST_EVENTS_IDX_DUTC ON LIST_EVENTS (EVENT_DATE_UTC)",
        "CREATE DESCENDING INDEX LIST_EVENTS_IDX_DUTC_DESC ON LIST_EVENTS (EVENT_DATE_UTC)",
        "CREATE INDEX LIST_EVENTS_IDX_TUTC ON LIST_EVENTS (EVENT_TIME_UTC)",
        "CREATE DESCENDING INDEX LIST_EVENTS_IDX_TUTC_DESC ON LIST_EVENTS (EVENT_TIME_UTC)",
        "CREATE INDEX LIST_EVENTS_IDX_DTUTC ON LIST_EVENTS (EVENT_DATE_UTC, EVENT_TIME_UTC)",
        "CREATE DESCENDING INDEX LIST_EVENTS_IDX_DTUTC_DESC ON LIST_EVENTS (EVENT_DATE_UTC, EVENT_TIME_UTC)",
    };
}
} // namespace

// Statements go from what is used to what uses it: the external function and the generators
// precede the triggers that call them, and GROUPS_LIST precedes LIST_EVENTS, whose foreign key
// refers to it. That key cascades, so deleting a group also deletes its events.
std::vector<std::string> eventsSchemaScript() {
    std::vector<std::string> s = {
        "DECLARE EXTERNAL FUNCTION GET_NOW_AS_UTC TIMESTAMP RETURNS PARAMETER 1 "
        "ENTRY_POINT 'GetNowAsSystemTime' MODULE_NAME 'tpr_udf'",
        "CREATE GENERATOR GEN_CATEGORIES_LIST_ID",
        "CREATE GENERATOR GEN_GROUPS_LIST_ID",
        "CREATE GENERATOR GEN_LIST_EVENTS_NUMBER",
        "CREATE TABLE CATEGORIES_LIST (\n"
        "  CATEGORY_IDENT INTEGER NOT NULL,\n"
        "  CATEGORY_DESCRIPTION VARCHAR(250) CHARACTER SET NONE NOT NULL,\n"
        "  CATEGORY_SEQUENCE INTEGER,\n"
        "  CONSTRAINT PK_CATEGORIES_LIST PRIMARY KEY (CATEGORY_IDENT),\n"
        "  CONSTRAINT UNQ_CATEGORIES_LIST UNIQUE (CATEGORY_DESCRIPTION))",
        "CREATE TABLE GROUPS_LIST (\n"
        "  GROUP_ID INTEGER NOT NULL,\n"
        "  GROUP_NAME VARCHAR(50) CHARACTER SET NONE NOT NULL,\n"
        "  GROUP_TIMESTAMP TIMESTAMP NOT NULL,\n"
        "  GROUP_CREATE TIMESTAMP NOT NULL,\n"
        "  GROUP_PASSWORD VARCHAR(50) CHARACTER SET NONE,\n"
        "  GROUP_CATEGORY INTEGER,\n"
        "  GROUP_DESCRIPTION VARCHAR(255) CHARACTER SET NONE NOT NULL,\n"
        "  GROUP_SEQUENCE INTEGER,\n"
        "  GROUP_ICO BLOB SUB_TYPE 0 SEGMENT SIZE 80,\n"
        "  GROUP_ITALIC SMALLINT,\n"
        "  GROUP_BOLD SMALLINT,\n"
        "  GROUP_UNDERLINED SMALLINT,\n"
        "  GROUP_COLOR INTEGER,\n"
        "  GROUP_BKCOLOR INTEGER,\n"
        "  CONSTRAINT PK_GROUPS_LIST PRIMARY KEY (GROUP_ID),\n"
        "  CONSTRAINT UNQ_GROUPS_LIST UNIQUE (GROUP_NAME))",
        "CREATE TABLE LIST_EVENTS (\n"
        "  GROUP_ID INTEGER NOT NULL,\n"
        "  CLIENT_ID CHAR(16) CHARACTER SET NONE NOT NULL,\n"
        "  EVENT_TIMESTAMP TIMESTAMP NOT NULL,\n"
        "  EVENT_DATE_UTC DATE NOT NULL,\n"
        "  EVENT_TIME_UTC TIME NOT NULL,\n"
        "  EVENT_DATE_LOCAL DATE NOT NULL,\n"
        "  EVENT_TIME_LOCAL TIME NOT NULL,\n"
        "  EVENT_TEXT VARCHAR(1000) CHARACTER SET NONE,\n"
        "  NUMBER INTEGER,\n"
        "  USER_NAME VARCHAR(50) CHARACTER SET NONE,\n"
        "  EVENT_TYPE SMALLINT,\n"
        "  ALARM_GUID VARCHAR(38) CHARACTER SET NONE,\n"
        "  ALARM_CIPHER VARCHAR(255) CHARACTER SET NONE,\n"
        "  ALARM_VALUE FLOAT,\n"
        "  ALARM_TYPE VARCHAR(25) CHARACTER SET NONE,\n"
        "  ALARM_PRIORITY SMALLINT,\n"
        "  ALARM_ACK SMALLINT,\n"
        "  ALARM_ACK_TIME TIMESTAMP,\n"
        "  ALARM_ACK_USER VARCHAR(50) CHARACTER SET NONE,\n"
        "  STATIONID SMALLINT,\n"
        "  PASSPTYPE SMALLINT,\n"
        "  GROUPID SMALLINT,\n"
        "  PASSPID INTEGER,\n"
        "  PASSPTIME TIMESTAMP,\n"
        "  CONSTRAINT FK_LIST_EVENTS FOREIGN KEY (GROUP_ID) REFERENCES GROUPS_LIST (GROUP_ID)\n"
        "    ON DELETE CASCADE ON UPDATE CASCADE)",
    };
    // Indexes can only follow the table. Step C also indexes STATIONID and its neighbours, which
    // is why the table above has to contain the step B columns already.
    for (const std::string &i : listEventsIndexes1())
        s.push_back(i);
    for (const std::string &i : upgradeStepC())
        s.push_back(i);
    for (const std::string &i : upgradeStepD())
        s.push_back(i);
    for (const std::string &i : upgradeStepE())
        s.push_back(i);
    s.push_back("CREATE TRIGGER CATEGORIES_LIST_BI FOR CATEGORIES_LIST ACTIVE BEFORE INSERT POSITION 0 AS\n"
                "BEGIN\n"
                "  IF (NEW.CATEGORY_IDENT IS NULL) THEN NEW.CATEGORY_IDENT = GEN_ID(GEN_CATEGORIES_LIST_ID, 1);\n"
                "END");
    // GROUP_CREATE is NOT NULL as well but is not filled here, so an INSERT into GROUPS_LIST has
    // to supply it.
    s.push_back("CREATE TRIGGER GROUPS_LIST_BI FOR GROUPS_LIST ACTIVE BEFORE INSERT POSITION 0 AS\n"
                "BEGIN\n"
                "  IF (NEW.GROUP_TIMESTAMP IS NULL) THEN NEW.GROUP_TIMESTAMP = GET_NOW_AS_UTC();\n"
                "  IF (NEW.GROUP_ID IS NULL) THEN NEW.GROUP_ID = GEN_ID(GEN_GROUPS_LIST_ID, 1);\n"
                "END");
    s.push_back(kListEventsTrigger);
    return s;
}

// The user name goes in as a bare identifier, not through sqlLiteral, so it has to be a name that
// SQL accepts without quotes. CLIENT_RECEIPTS is not among the granted tables.
std::vector<std::string> readerGrants(const std::string &readerUser) {
    return {"GRANT SELECT ON CATEGORIES_LIST TO " + readerUser, "GRANT SELECT ON GROUPS_LIST TO " + readerUser,
            "GRANT SELECT ON LIST_EVENTS TO " + readerUser};
}

// For a user that exists already, the statement sets the given password and names again instead of
// failing.
std::string createReaderUserSql(const std::string &readerUser, const std::string &password) {
    // The user may exist already (another database of the installation made it).
    return "CREATE OR ALTER USER " + readerUser + " PASSWORD " + sqlLiteral(password) +
           " FIRSTNAME 'registrator' MIDDLENAME 'tehnologicheskih' LASTNAME 'parametrov'";
}

void createReaderUser(const std::function<void(fb::Attachment &)> &attach, const std::string &readerUser,
                      const std::string &password) {
    // modify record error (the user management's first code), deadlock, update conflict
    constexpr long kConflicts[] = {336723988L, 335544336L, 335544451L, 335544345L};
    // The loop has no end condition of its own: it is left by the return after a success or by the
    // rethrow below.
    for (int attempt = 1;; ++attempt) {
        try {
            // Declared inside the try block, so the attachment of a failed run is destroyed before
            // the handler and the pause, and the next run starts with a new one.
            fb::Attachment security;
            attach(security);
            security.execImmediate(createReaderUserSql(readerUser, password));
            return;
        } catch (const fb::Error &e) {
            const bool conflict = std::find(std::begin(kConflicts), std::end(kConflicts), e.gdsCode()) !=
                                  std::end(kConflicts);
            // The bare throw passes on the original fb::Error with its code. The tenth conflict
            // leaves here, so there are at most nine pauses.
            if (!conflict || attempt == 10)
                throw;
        }
        // a pause of its own length, so that the processes that conflicted do not meet again
        static thread_local std::minstd_rand random(std::random_device{}());
        // The pause grows with the attempt and has a random part of 0 to 49 ms: 10 to 59 ms after
        // the first conflict, 90 to 139 ms after the ninth, under a second in total.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt + random() % 50));
    }
}

// The new columns come first because the index on NUMBER and the trigger refer to them. Rows
// already stored keep NUMBER NULL, since the trigger acts on inserts only.
std::vector<std::string> upgradeStepA(const std::string &readerUser) {
    std::vector<std::string> s = {
        "ALTER TABLE LIST_EVENTS ADD NUMBER INTEGER, ADD USER_NAME VARCHAR(50) CHARACTER SET NONE, "
        "ADD EVENT_TYPE SMALLINT, ADD ALARM_GUID VARCHAR(38) CHARACTER SET NONE, "
        "ADD ALARM_CIPHER VARCHAR(255) CHARACTER SET NONE, ADD ALARM_VALUE FLOAT, "
        "ADD ALARM_TYPE VARCHAR(25) CHARACTER SET NONE, ADD ALARM_PRIORITY SMALLINT, ADD ALARM_ACK SMALLINT, "
        "ADD ALARM_ACK_TIME TIMESTAMP, ADD ALARM_ACK_USER VARCHAR(50) CHARACTER SET NONE",
    };
    // DROP INDEX fails on a missing index, so this step expects a database that still has all six.
    for (int i = 1; i <= 6; ++i)
        s.push_back("DROP INDEX LIST_EVENTS_IDX" + std::to_string(i));
    for (const std::string &i : listEventsIndexes1())
        s.push_back(i);
    // The trigger draws from this generator, so it is created first. The trigger also calls
    // GET_NOW_AS_UTC, which this step does not declare: the older database must have it.
    s.push_back("CREATE GENERATOR GEN_LIST_EVENTS_NUMBER");
    s.push_back(kListEventsTrigger);
    for (const std::string &g : readerGrants(readerUser))
        s.push_back(g);
    return s;
}

// These columns are also part of CREATE TABLE in the creation script, which therefore does not
// append this step.
std::vector<std::string> upgradeStepB() {
    return {"ALTER TABLE LIST_EVENTS ADD STATIONID SMALLINT, ADD PASSPTYPE SMALLINT, ADD GROUPID SMALLINT, "
            "ADD PASSPID INTEGER, ADD PASSPTIME TIMESTAMP"};
}

// Indexes the columns that step B adds, so on an older database it can only run after that step.
std::vector<std::string> upgradeStepC() {
    return {"CREATE INDEX LIST_EVENTS_IDX_STNID ON LIST_EVENTS (STATIONID)",
            "CREATE INDEX LIST_EVENTS_IDX_PSPTYPE ON LIST_EVENTS (PASSPTYPE)",
            "CREATE INDEX LIST_EVENTS_IDX_GRPID ON LIST_EVENTS (GROUPID)",
            "CREATE INDEX LIST_EVENTS_IDX_PSPID ON LIST_EVENTS (PASSPID)"};
}

// EVENT_TYPE comes from step A, so that step has to precede this one.
std::vector<std::string> upgradeStepD() {
    return {"CREATE INDEX LIST_EVENTS_IDX_EVTTYPE ON LIST_EVENTS (EVENT_TYPE)"};
}

std::vector<std::string> upgradeStepE() {
    return {"CREATE TABLE CLIENT_RECEIPTS (\n"
            "  CLIENT_KEY CHAR(32) CHARACTER SET NONE NOT NULL,\n"
            "  LAST_NUMBER BIGINT NOT NULL,\n"
            "  RECEIPT_TIME TIMESTAMP,\n"
            "  CONSTRAINT PK_CLIENT_RECEIPTS PRIMARY KEY (CLIENT_KEY))"};
}

} // namespace evs
