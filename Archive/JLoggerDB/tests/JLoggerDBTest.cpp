// The creation library as its callers bind it: real databases through the embedded engine.
#include "../JLoggerDB.h"

#include "Platform/Firebird/Firebird.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/ModuleLoader.h"
#include "TempProject.h"

#include <QDateTime>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Loads the built library and binds its exports by name, as a calling program would. The pointers
// are valid only while module is loaded, so a test keeps its Library object alive for as long as
// it calls them.
struct Library {
    platform::Module module;
    decltype(&CREATEDBEVENTSIB) createEvents = nullptr;
    decltype(&CREATEDBIB) createArchive = nullptr;
    Library() {
        // Done before the load, so that the Firebird environment is in place when the library
        // comes in.
        platform::ensureFirebirdEnvironment();
        EXPECT_TRUE(module.load(platform::programFolder() + "JLoggerDB.so")) << module.error();
        auto missing = platform::bindAll(module, {{"CREATEDBIB", true, platform::slotOf(createArchive)},
                                                  {"CREATEDBEVENTSIB", true, platform::slotOf(createEvents)}});
        EXPECT_TRUE(missing.empty());
    }
};

// Returns the first column of a query as a list that can be compared directly.
std::vector<std::string> names(fb::Attachment &db, const std::string &sql) {
    std::vector<std::string> r;
    for (auto &row : db.query(sql)) {
        std::string s = fb::asText(row[0]);
        // System table names come padded with blanks. For an all-blank value find_last_not_of
        // gives npos, npos + 1 wraps to 0, and the whole string is erased.
        s.erase(s.find_last_not_of(' ') + 1);
        r.push_back(s);
    }
    // Ends the transaction of the read, so that no later statement runs inside it.
    db.commit();
    return r;
}

TEST(JLoggerDB, CreatesEventsDatabaseWithSchemaTriggersAndServerTime) {
    Library lib;
    testing_support::TempFolder dir;
    // The two folders do not exist yet, so this also covers the creation of the path for a local
    // file.
    std::string file = dir.file("sub/folder/Events.fdb");
    const char *answer = lib.createEvents(file.c_str(), "SYSDBA", "", true);
    // The answer points into the library's buffer for this thread, so it is checked before the
    // next call.
    ASSERT_STREQ(answer, "") << platform::fromCp1251(answer);
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(file)));

    fb::Attachment db;
    db.attach(file, "SYSDBA", "");
    auto tables = names(db, "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
    EXPECT_EQ(tables, (std::vector<std::string>{"CATEGORIES_LIST", "CLIENT_RECEIPTS", "GROUPS_LIST", "LIST_EVENTS"}));
    auto indexes = names(db, "SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'LIST_EVENTS' AND "
                             "RDB$INDEX_NAME STARTING WITH 'LIST_EVENTS_IDX'");
    // The count covers only the indexes with this name prefix; adding or removing one in the
    // events schema means changing the number here.
    EXPECT_EQ(indexes.size(), 13u);
    auto triggers = names(db, "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
    EXPECT_EQ(triggers, (std::vector<std::string>{"CATEGORIES_LIST_BI", "GROUPS_LIST_BI", "LIST_EVENTS_BI"}));
    auto grants = names(db, "SELECT DISTINCT RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'TPR' AND "
                            "RDB$PRIVILEGE = 'S' ORDER BY 1");
    // The reader user reads the events; the receipts are the events server's own.
    EXPECT_EQ(grants, (std::vector<std::string>{"CATEGORIES_LIST", "GROUPS_LIST", "LIST_EVENTS"}));
    // Checks the last step of the creation, which runs on an attachment of its own after the
    // script.
    auto forced = db.query("SELECT MON$FORCED_WRITES FROM MON$DATABASE");
    EXPECT_EQ(fb::asInt(forced[0][0]), 1);
    db.commit();

    // The triggers fill the ids, the running number and the server's UTC time through GET_NOW_AS_UTC.
    db.exec("INSERT INTO GROUPS_LIST (GROUP_NAME, GROUP_CREATE, GROUP_DESCRIPTION) VALUES ('G', "
            "CURRENT_TIMESTAMP, 'd')");
    // GROUP_ID 1 was never given to the insert above; it relies on the trigger numbering the first
    // group 1. NUMBER and EVENT_TIMESTAMP are left out here as well, for the trigger to fill.
    db.exec("INSERT INTO LIST_EVENTS (GROUP_ID, CLIENT_ID, EVENT_DATE_UTC, EVENT_TIME_UTC, EVENT_DATE_LOCAL, "
            "EVENT_TIME_LOCAL) VALUES (1, 'c', CURRENT_DATE, CURRENT_TIME, CURRENT_DATE, CURRENT_TIME)");
    auto rows = db.query("SELECT g.GROUP_ID, g.GROUP_TIMESTAMP, e.NUMBER, e.EVENT_TIMESTAMP FROM GROUPS_LIST g JOIN "
                         "LIST_EVENTS e ON e.GROUP_ID = g.GROUP_ID");
    db.commit();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(fb::asInt(rows[0][0]), 1);
    EXPECT_EQ(fb::asInt(rows[0][2]), 1);
    auto ts = std::get<fb::Timestamp>(rows[0][3]);
    // Brings the server's time to days with a fraction, the form of nowUtc. Ticks are
    // ten-thousandths of a second, 864000000 to a day, so 432000000 ticks give 0.5, which is noon.
    // The tolerance of 5.0 / 86400 is five seconds.
    double serverUtc = (ts.days - 15018) + ts.ticks / 864000000.0;
    double nowUtc = platform::dateTimeFromUnixMs(QDateTime::currentMSecsSinceEpoch());
    EXPECT_NEAR(serverUtc, nowUtc, 5.0 / 86400);
}

// Covers three refusals: a null argument, an empty connection string, and an error from the engine
// itself. The first two are told apart by their text, the third only by not being empty.
TEST(JLoggerDB, RefusesMissingArgumentsAndReportsServerErrors) {
    Library lib;
    EXPECT_EQ(platform::fromCp1251(lib.createEvents(nullptr, "SYSDBA", "", false)), "Не заданы параметры подключения");
    EXPECT_EQ(platform::fromCp1251(lib.createEvents("", "SYSDBA", "", false)), "Не задана строка подключения");
    testing_support::TempFolder dir;
    std::string file = dir.file("Events.fdb");
    ASSERT_STREQ(lib.createEvents(file.c_str(), "SYSDBA", "", false), "");
    // A second creation over an existing file fails with the server's text and keeps the file.
    std::string again = lib.createEvents(file.c_str(), "SYSDBA", "", false);
    EXPECT_FALSE(again.empty());
    // Holds because a failed create returns before any of the code that drops a database.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(file)));
}

TEST(JLoggerDB, CreatesArchiveDatabaseWithGuidAndConfigRow) {
    Library lib;
    testing_support::TempFolder dir;
    std::string file = dir.file("Arch/A.fdb");
    // The four parts are chosen so that the text form below shows a wrong byte order or a lost
    // digit at once.
    JLoggerGuid g{0x1A13AFE6, 0x89D2, 0x433F, {0xA4, 0x10, 0x30, 0x1A, 0x92, 0xB3, 0xA8, 0xE9}};
    // The library expects windows-1251 and stores those bytes untouched, so the name is converted
    // here and converted back after reading.
    std::string name = platform::toCp1251("Архив котельной");
    // Type code 1 must come back as DB_TYPE 1 and DB_VERSION 11. The last argument is false, so no
    // reader account is asked for.
    const char *answer = lib.createArchive(file.c_str(), "SYSDBA", "", g, name.c_str(), 1, "c", false);
    ASSERT_STREQ(answer, "") << platform::fromCp1251(answer);
    fb::Attachment db;
    db.attach(file, "SYSDBA", "");
    // The join has no condition, so exactly one row also proves that each of the two tables holds
    // a single row.
    auto rows = db.query("SELECT c.DB_NAME, c.DB_TYPE, c.COMMENTS, c.DB_VERSION, g.DB_GUID FROM DB_CONFIG c, GUID g");
    db.commit();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(platform::fromCp1251(fb::asText(rows[0][0])), "Архив котельной");
    EXPECT_EQ(fb::asInt(rows[0][1]), 1);
    EXPECT_EQ(fb::asInt(rows[0][3]), 11);
    EXPECT_EQ(fb::asText(rows[0][4]), "{1A13AFE6-89D2-433F-A410-301A92B3A8E9}");
    // Archives are created with pages of 4096 bytes, while the events database gets 8192.
    auto page = db.query("SELECT MON$PAGE_SIZE FROM MON$DATABASE");
    EXPECT_EQ(fb::asInt(page[0][0]), 4096);
}

} // namespace
