#include "EventsFixture.h"

#include <cstdio>

#include "EmbeddedDb.h"

#include "EventsSchema.h"
#include "JLoggerDBCall.h"
#include "Jevstypes.h"
#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/InstallSettings.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

const char *const kEventsVersion0Script = R"(
DECLARE EXTERNAL FUNCTION GET_NOW_AS_UTC TIMESTAMP RETURNS PARAMETER 1 ENTRY_POINT 'GetNowAsSystemTime' MODULE_NAME 'tpr_udf';
CREATE GENERATOR GEN_CATEGORIES_LIST_ID;
CREATE GENERATOR GEN_GROUPS_LIST_ID;
CREATE TABLE CATEGORIES_LIST (CATEGORY_IDENT INTEGER NOT NULL PRIMARY KEY, CATEGORY_DESCRIPTION VARCHAR(250) CHARACTER SET NONE NOT NULL, CATEGORY_SEQUENCE INTEGER);
CREATE TABLE GROUPS_LIST (GROUP_ID INTEGER NOT NULL PRIMARY KEY, GROUP_NAME VARCHAR(50) CHARACTER SET NONE NOT NULL UNIQUE, GROUP_TIMESTAMP TIMESTAMP NOT NULL, GROUP_CREATE TIMESTAMP NOT NULL, GROUP_PASSWORD VARCHAR(50) CHARACTER SET NONE, GROUP_CATEGORY INTEGER, GROUP_DESCRIPTION VARCHAR(255) CHARACTER SET NONE NOT NULL, GROUP_SEQUENCE INTEGER, GROUP_ICO BLOB SUB_TYPE 0, GROUP_ITALIC SMALLINT, GROUP_BOLD SMALLINT, GROUP_UNDERLINED SMALLINT, GROUP_COLOR INTEGER, GROUP_BKCOLOR INTEGER);
CREATE TABLE LIST_EVENTS (GROUP_ID INTEGER NOT NULL REFERENCES GROUPS_LIST (GROUP_ID) ON DELETE CASCADE, CLIENT_ID CHAR(16) CHARACTER SET NONE NOT NULL, EVENT_TIMESTAMP TIMESTAMP NOT NULL, EVENT_DATE_UTC DATE NOT NULL, EVENT_TIME_UTC TIME NOT NULL, EVENT_DATE_LOCAL DATE NOT NULL, EVENT_TIME_LOCAL TIME NOT NULL, EVENT_TEXT VARCHAR(1000) CHARACTER SET NONE);
CREATE INDEX LIST_EVENTS_IDX1 ON LIST_EVENTS (EVENT_DATE_UTC);
CREATE INDEX LIST_EVENTS_IDX2 ON LIST_EVENTS (EVENT_TIME_UTC);
CREATE INDEX LIST_EVENTS_IDX3 ON LIST_EVENTS (EVENT_DATE_LOCAL);
CREATE INDEX LIST_EVENTS_IDX4 ON LIST_EVENTS (EVENT_TIME_LOCAL);
CREATE DESCENDING INDEX LIST_EVENTS_IDX5 ON LIST_EVENTS (EVENT_DATE_UTC);
CREATE DESCENDING INDEX LIST_EVENTS_IDX6 ON LIST_EVENTS (EVENT_TIME_UTC);
SET TERM ^ ;
CREATE TRIGGER LIST_EVENTS_BI FOR LIST_EVENTS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.EVENT_TIMESTAMP IS NULL) THEN NEW.EVENT_TIMESTAMP = GET_NOW_AS_UTC();
END^
SET TERM ; ^
)";

double utc(int year, int month, int day, int hour, int minute, int second, int ms) {
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
    return days + (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / 86400000.0;
}

EventsDbFixture::EventsDbFixture(const std::string &path, int version) : path_(path), version_(version) {
    platform::ensureFirebirdEnvironment();
    QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
    ::unlink(path_.c_str());
    if (version >= 2) {
        std::string error;
        if (!evs::createEventsDatabase(path_, "SYSDBA", "", false, error) || !error.empty())
            throw std::runtime_error("events database not created: " + error);
        db_.attach(path_, "SYSDBA", "");
        db_.setForcedWrites(false); // test data: no sync per page
        return;
    }
    db_.create({path_, "SYSDBA", {}, "NONE", {}});
    db_.setForcedWrites(false);
    db_.runScript(kEventsVersion0Script);
    if (version == 1) {
        db_.start();
        for (const std::string &sql : evs::upgradeStepA(install::readerUser()))
            db_.exec(sql);
        db_.commit();
    }
}

EventsDbFixture::~EventsDbFixture() {
    db_.detach();
    ::unlink(path_.c_str());
}

void EventsDbFixture::addCategory(int ident, const std::string &name, int sequence) {
    db_.exec("INSERT INTO CATEGORIES_LIST (CATEGORY_IDENT, CATEGORY_DESCRIPTION, CATEGORY_SEQUENCE) VALUES (?, ?, ?)",
             {int64_t(ident), platform::toCp1251(name), int64_t(sequence)});
}

void EventsDbFixture::addGroup(int id, const std::string &name, const std::string &description,
                               std::optional<int> category, int sequence) {
    db_.exec("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_TIMESTAMP, GROUP_CREATE, GROUP_DESCRIPTION, "
             "GROUP_CATEGORY, GROUP_SEQUENCE) VALUES (?, ?, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, ?, ?, ?)",
             {int64_t(id), platform::toCp1251(name), platform::toCp1251(description),
              category ? fb::Value(int64_t(*category)) : fb::Value(fb::Null{}), int64_t(sequence)});
}

void EventsDbFixture::addEvent(const FixtureEvent &e) {
    addEvents(&e, 1);
}

void EventsDbFixture::addEvents(const FixtureEvent *events, size_t count) {
    std::string sql = "INSERT INTO LIST_EVENTS (GROUP_ID, CLIENT_ID, EVENT_TIMESTAMP, EVENT_DATE_UTC, EVENT_TIME_UTC, "
                      "EVENT_DATE_LOCAL, EVENT_TIME_LOCAL, EVENT_TEXT";
    std::string marks = "?, ?, CURRENT_TIMESTAMP, ?, ?, ?, ?, ?";
    if (version_ >= 1) {
        sql += ", USER_NAME, EVENT_TYPE, ALARM_CIPHER, ALARM_VALUE, ALARM_PRIORITY, ALARM_ACK, ALARM_ACK_TIME, "
               "ALARM_ACK_USER";
        marks += ", ?, ?, ?, ?, ?, ?, ?, ?";
    }
    if (version_ >= 2) {
        sql += ", STATIONID, PASSPTYPE, GROUPID, PASSPID, PASSPTIME";
        marks += ", ?, ?, ?, ?, ?";
    }
    sql += ") VALUES (" + marks + ")";
    auto opt = [](const std::optional<int> &v) { return v ? fb::Value(int64_t(*v)) : fb::Value(fb::Null{}); };
    auto stamp = [](double t) { return t > 0 ? fb::Value(fb::timestampOfDateTime(t)) : fb::Value(fb::Null{}); };
    fb::Transaction tr(db_);
    for (size_t i = 0; i < count; ++i) {
        const FixtureEvent &e = events[i];
        fb::Timestamp ts = fb::timestampOfDateTime(e.time);
        fb::Params p = {int64_t(e.groupId), e.client,           fb::Date{ts.days},         fb::Time{ts.ticks},
                        fb::Date{ts.days},  fb::Time{ts.ticks}, platform::toCp1251(e.text)};
        if (version_ >= 1) {
            p.insert(p.end(), {platform::toCp1251(e.user), int64_t(e.type), platform::toCp1251(e.cipher),
                               e.value ? fb::Value(double(*e.value)) : fb::Value(fb::Null{}), int64_t(e.priority),
                               int64_t(e.acked ? 1 : 0), stamp(e.ackTime), platform::toCp1251(e.ackUser)});
        }
        if (version_ >= 2)
            p.insert(p.end(), {opt(e.station), opt(e.passpType), opt(e.zoneGroup), opt(e.passpId), stamp(e.passpTime)});
        tr.execute(sql, p);
    }
    tr.commit();
}

long EventsDbFixture::isqlCount(const std::string &where) const {
    std::string out = runIsql(path_, "SET HEADING OFF;\nSELECT 'N=' || COUNT(*) FROM LIST_EVENTS WHERE " + where + ";");
    size_t pos = out.find("N=");
    return pos == std::string::npos ? -1 : std::atol(out.c_str() + pos + 2);
}

namespace {
std::string valueText(const fb::Value &v) {
    char buf[64];
    if (fb::isNull(v))
        return "NULL";
    if (auto t = std::get_if<fb::Time>(&v)) {
        std::snprintf(buf, sizeof buf, "T%u", t->ticks);
        return buf;
    }
    if (auto ts = std::get_if<fb::Timestamp>(&v)) {
        std::snprintf(buf, sizeof buf, "TS%d.%u", ts->days, ts->ticks);
        return buf;
    }
    if (auto d = std::get_if<fb::Date>(&v)) {
        std::snprintf(buf, sizeof buf, "D%d", d->days);
        return buf;
    }
    if (auto s = std::get_if<std::string>(&v)) {
        std::string hex;
        for (unsigned char c : *s) {
            std::snprintf(buf, sizeof buf, "%02x", c);
            hex += buf;
        }
        return "x" + hex;
    }
    return fb::asText(v);
}
} // namespace

std::string dumpTable(fb::Attachment &db, const std::string &table, const std::string &orderBy) {
    std::string out = table + "\n";
    fb::Transaction tr(db, fb::Access::ReadOnly);
    for (const fb::Row &row : tr.query("SELECT * FROM " + table + " ORDER BY " + orderBy)) {
        std::string line;
        for (const fb::Value &v : row)
            line += (line.empty() ? "" : "|") + valueText(v);
        out += line + "\n";
    }
    tr.commit();
    return out;
}

std::string dumpEventsDb(const std::string &database) {
    fb::Attachment db;
    db.attach(database, "SYSDBA", "");
    std::string out = dumpTable(db, "CATEGORIES_LIST", "CATEGORY_IDENT") + dumpTable(db, "GROUPS_LIST", "GROUP_ID") +
                      dumpTable(db, "LIST_EVENTS", "NUMBER, EVENT_DATE_UTC, EVENT_TIME_UTC, EVENT_TEXT");
    fb::Transaction tr(db, fb::Access::ReadOnly);
    for (const char *g : {"GEN_CATEGORIES_LIST_ID", "GEN_GROUPS_LIST_ID", "GEN_LIST_EVENTS_NUMBER"})
        out += std::string(g) + "=" +
               fb::asText(tr.query(std::string("SELECT GEN_ID(") + g + ", 0) FROM RDB$DATABASE").at(0)[0]) + "\n";
    tr.commit();
    db.detach();
    return out;
}

std::string writeEventsDatabasesConfig(const std::string &projectFile,
                                       const std::vector<std::pair<const EventsDbFixture *, std::string>> &databases,
                                       const std::function<void(evs::TEvsConfig &)> &adjust) {
    evs::TEvsConfig cfg(projectFile);
    if (!cfg.Categs.LoadDefaults(cfg.Icons))
        return "the default categories did not load";
    for (const auto &[fixture, name] : databases) {
        evs::TDBEvents *db = cfg.DBs.Add(projectFile, 0);
        db->Name = name;
        db->GUID = QUuid::createUuid();
        db->DBPair.MainDB->FileName = fixture->path();
        db->DBPair.MainDB->UserName = "SYSDBA";
        if (!cfg.DBs.DefaultDB)
            cfg.DBs.DefaultDB = db;
        db->LoadCategsFromDB(nullptr);
        cfg.Categs.MergeDBGroups(*db, cfg.Icons);
    }
    if (adjust)
        adjust(cfg);
    std::string error;
    return cfg.SaveEvsConfig(&error) ? std::string() : (error.empty() ? std::string("not saved") : error);
}

} // namespace testing_support
