/*
 * Builds a throwaway project for the package tests and starts the package on it. The DutyProject
 * constructor prepares the rights first, then the database and Ziveredaze.ini, then ASCUE.ini, the
 * last two steps only when asked for. startPackage binds the exports and has the package fill the
 * caller's API record, so a DutyProject has to exist before it is called and stay alive while the
 * record is used. LogLines gathers log lines under a mutex for tests that check messages.
 */
#include "ApiFixture.h"

#include "DutyDbAccessUnit.h"
#include "JournalDbFixture.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"

#include <utility>

namespace duty_test {

namespace {

// The bytes have to match the encoding named in the XML declaration, so the UTF-8 literal is
// converted here; the declaration itself is plain ASCII and needs no conversion.
std::string stored(const std::string &xml) {
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + platform::toCp1251(xml);
}

void fillJournals(const std::string &db) {
    // Restarting the sequences at 5000 and 8000 keeps generated ids clear of the fixed ones below,
    // which end at 123 for fields and 3001 for records.
    std::vector<std::string> s = {
        "ALTER SEQUENCE GEN_DOC_FIELDS_ID RESTART WITH 5000",
        "ALTER SEQUENCE GEN_DOC_RECORDS_ID RESTART WITH 8000",
        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (10, 'Контроллеры', 1)",
        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (11, 'Точки учета', 2)",
        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (12, 'Потребители', 3)",
    };
    // ref is pasted into the SQL without quotes, so "NULL" becomes a real NULL and "101" a number.
    struct F {
        int id, journal;
        const char *name;
        int type;
        const char *ref;
    };
    const F fields[] = {{101, 10, "Название", 37, "NULL"},   {102, 10, "Контроллер", 153, "NULL"},
                        {103, 10, "БД", 200, "NULL"},        {111, 11, "Имя", 37, "NULL"},
                        {112, 11, "Контроллер", 102, "101"}, {113, 11, "ТУ", 154, "NULL"},
                        {114, 11, "КТТ", 151, "NULL"},       {115, 11, "КТН", 151, "NULL"},
                        {116, 11, "Номер", 37, "NULL"},      {119, 11, "Потребитель", 102, "121"},
                        {121, 12, "Наименование", 37, "NULL"}, {122, 12, "Договор", 37, "NULL"},
                        {123, 12, "ИНН", 37, "NULL"}};
    for (const F &f : fields) {
        // NUMBER repeats the field id, so numbering follows id order within a journal: 121, 122,
        // 123 for the consumers.
        s.push_back("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES (" +
                    std::to_string(f.id) + ", " + std::to_string(f.journal) + ", '" + f.name + "', " +
                    std::to_string(f.id) + ", " + std::to_string(f.type) + ", " + f.ref + ")");
        // Field access: ADMIN and Operator edit every field, Guest views them.
        for (const auto &[user, level] : {std::pair{"ADMIN", 2}, std::pair{"OPERATOR", 2}, std::pair{"GUEST", 1}})
            s.push_back("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (" +
                        std::to_string(f.journal) + ", " + std::to_string(f.id) + ", '" + user +
                        "', 2, '<field><width>100</width><access>" + std::to_string(level) + "</access></field>')");
    }
    jdb_test::exec(db, s);
    // An attribute F plus a field id holds that field's value. Reference fields hold a record id:
    // F112="1002" puts point 2001 under controller 1002.
    const std::pair<int, std::string> records[] = {
        {1001, "<XML_ATTRIBUTES F101=\"УСПД 1\"><ASCUE_USPD TypeUSPD=\"1\" PhoneGSM=\"+79001234567\" "
               "Priority=\"-2\"/></XML_ATTRIBUTES>"},
        {1002, "<XML_ATTRIBUTES F101=\"УСПД ВЕРАН 2\" DB_TP=\"{6F1C}\"><ASCUE_USPD TypeUSPD=\"3\" JLStID=\"2\" "
               "JLAddr=\"5\" Priority=\"1\"/></XML_ATTRIBUTES>"},
        {1003, "<XML_ATTRIBUTES F101=\"Без типа\"/>"},
        {2001, "<XML_ATTRIBUTES F111=\"Ввод 1\" F112=\"1002\" F114=\"100/5\" F115=\"2\" F116=\"0042\" F119=\"3001\">"
               "<ASCUE_TU TypeTU=\"1\" Addr=\"17\" Const=\"1000\"/></XML_ATTRIBUTES>"},
        {2002, "<XML_ATTRIBUTES F111=\"Ввод 2\" F112=\"1002\"><ASCUE_TU TypeTU=\"1\" Addr=\"18\"/></XML_ATTRIBUTES>"},
        {3001, "<XML_ATTRIBUTES F121=\"ООО Свет\" F122=\"Д-7\" F123=\"7701000001\"/>"},
    };
    // Numbering runs on across the journals, so 2001 gets 4 and 3001 gets 6. The journal follows
    // from the id range: below 2000 is 10, below 3000 is 11, the rest 12.
    int n = 0;
    for (const auto &[id, xml] : records)
        jdb_test::exec(db, {"INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)"},
                       {int64_t(id), int64_t(id < 2000 ? 10 : id < 3000 ? 11 : 12), int64_t(++n), stored(xml)});
}

} // namespace

DutyProject::DutyProject(const std::string &user, bool journal, bool ascue) : project("Проект АСКУЭ") {
    jdb_test::runtimeFolder();
    rights = std::make_unique<testing_support::RightsProject>(project, "Ziveredaze", false, user);
    // Nobody registers the journals' edit right by itself: the administrator does.
    rights->addAction("Ziveredaze", "EditJournalRecords", {"Operator"});
    // Without this step dbFile stays empty, so rows() has no database to query.
    if (journal) {
        dbFile = project.path("Base/Ziveredaze.fdb");
        jdb_test::createJournalDb(dbFile);
        fillJournals(dbFile);
        project.writeText("Ziveredaze/Ziveredaze.ini",
                          "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\nUserName=SYSDBA\r\n");
    }
    // These ids must agree with the rows in fillJournals and with Ids in the header; change all
    // three together.
    if (ascue)
        project.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\nIDJrnlUSPD=10\r\nIDFieldUSPD=101\r\nIDJrnlTU=11\r\n"
                                                  "IDFieldTU=111\r\nIDFieldRefUSPD=112\r\nIDFieldRefPotr=119\r\n"
                                                  "IDFieldKTT=114\r\nIDFieldKTN=115\r\nIDFieldWNumber=116\r\n"
                                                  "IDJrnlPotr=12\r\nIDFieldPotrName=121\r\nIDFieldPotrDogovor=122\r\n"
                                                  "IDFieldPotrINN=123\r\n");
}

// Members are destroyed in reverse order, so rights goes before the project it was built on.
DutyProject::~DutyProject() = default;

std::vector<std::string> DutyProject::rows(const std::string &sql) const { return jdb_test::rows(dbFile, sql); }

LogLines::LogLines() {
    // Registered in the constructor body, when mutex_ and lines_ already exist. The sink keeps
    // this, so the object must stay at its address until the destructor removes the sink.
    sink_ = platform::log::addSink([this](platform::log::Level, const std::string &line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

LogLines::~LogLines() { platform::log::removeSink(sink_); }

std::vector<std::string> LogLines::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogLines::contains(const std::string &text) const {
    // Searches the copy that lines() returns. Taking mutex_ here as well would deadlock, as
    // lines() locks it and it is not recursive.
    for (const std::string &l : lines())
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

int bindPackage() { return LoadDutyDbAccess(); }

int32_t startPackage(const DutyProject &p, TASCUEAddonInit &api) {
    // -1000 differs from the package's own failure codes (-1, -2, -666), so a failed binding can
    // be told from a failed start.
    if (bindPackage() != 0)
        return -1000;
    return InitDutyDbAccess(p.project.projectFile(), &api);
}

std::string utf8(const char *cp1251) { return platform::fromCp1251(cp1251 ? cp1251 : ""); }

} // namespace duty_test
