/*
 * Changes the test database over attachments of its own, beside the one the data module holds, and
 * hooks a settable user into the build profile. Most helpers only build SQL text and pass it to
 * exec; failInserts attaches itself because it has to query first. The functions that switch the
 * refusing trigger finish by disconnecting the data module.
 */
#include "FrameTestKit.h"

#include "BuildProfile.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"

namespace frame_test {

// The hook captures this, so the destructor has to clear it before the object is gone.
JournalProjectWithUser::JournalProjectWithUser() {
    journaldb::buildProfile().currentUser = [this] { return user; };
}

JournalProjectWithUser::~JournalProjectWithUser() { journaldb::buildProfile().currentUser = nullptr; }

void exec(const std::string &file, const std::vector<std::string> &statements, bool ddl) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    if (ddl) {
        for (const std::string &s : statements)
            db.execImmediate(platform::toCp1251(s));
        return;
    }
    // One commit after the last statement, so the list takes effect as a whole.
    fb::Transaction tr(db);
    for (const std::string &s : statements)
        tr.execute(platform::toCp1251(s));
    tr.commit();
}

void addField(const std::string &file, int journal, int id, const std::string &name, int dataType, int level,
              int number) {
    // The name goes between quotes as it is, so it must hold no apostrophe. With id 61 and no
    // number, NUMBER is 61 and the width 60 + 61 % 50 = 71.
    std::vector<std::string> s = {"INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (" +
                                  std::to_string(id) + ", " + std::to_string(journal) + ", '" + name + "', " +
                                  std::to_string(number < 0 ? id : number) + ", " + std::to_string(dataType) + ")"};
    if (level >= 0)
        s.push_back("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (" +
                    std::to_string(journal) + ", " + std::to_string(id) + ", 'ИВАНОВ', 2, '<field><width>" +
                    std::to_string(60 + id % 50) + "</width><access>" + std::to_string(level) + "</access></field>')");
    exec(file, s);
}

void failInserts(jdb_test::JournalProject &p, int kind) {
    fb::Attachment db;
    db.attach(p.dbFile, "SYSDBA", {}, "WIN1251");
    // allowInserts drops only the trigger, so the exception may exist from an earlier call.
    if (fb::asInt(db.query("SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'TEST_FAIL'")[0][0]) == 0)
        db.execImmediate("CREATE EXCEPTION TEST_FAIL 'test: the insert is refused'");
    db.execImmediate("CREATE OR ALTER TRIGGER TEST_FAIL_INSERT FOR USER_SETTINGS BEFORE INSERT AS BEGIN IF (NEW.DATA_TYPE = " +
                     std::to_string(kind) + ") THEN EXCEPTION TEST_FAIL; END");
    p.dm->Disconnect();
}

void allowInserts(jdb_test::JournalProject &p) {
    exec(p.dbFile, {"DROP TRIGGER TEST_FAIL_INSERT"}, true);
    p.dm->Disconnect();
}

} // namespace frame_test
