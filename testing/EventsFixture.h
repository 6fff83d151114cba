#pragma once
// Events databases with known rows for the tests of the event readers: made through the
// database-creation library (schema version 2), an older layout brought to version 1, or the
// oldest layout (version 0) from its own script, on the embedded engine in a test folder.
#include "Platform/Firebird/Firebird.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace evs {
class TEvsConfig;
}

namespace testing_support {

// One row of LIST_EVENTS. Times are UTC: days since 1899-12-30 with the time of day as fraction
// (utc() builds one). Columns the database's version lacks are not written.
struct FixtureEvent {
    int groupId = 0;
    std::string client;
    double time = 0;
    std::string text;
    // Version 1 and later.
    std::string user;
    int type = 0;
    std::string cipher;
    std::optional<float> value;
    int priority = 0;
    bool acked = false;
    double ackTime = 0;
    std::string ackUser;
    // Version 2.
    std::optional<int> station, passpType, zoneGroup, passpId;
    double passpTime = 0;
};

// A UTC date-time from its parts.
double utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0);

class EventsDbFixture {
  public:
    // Creates the database file at path (its folder made when missing) at schema version 2, 1 or 0.
    EventsDbFixture(const std::string &path, int version);
    ~EventsDbFixture();
    EventsDbFixture(const EventsDbFixture &) = delete;
    EventsDbFixture &operator=(const EventsDbFixture &) = delete;

    const std::string &path() const { return path_; }
    int version() const { return version_; }

    // Texts are UTF-8 (stored in windows-1251).
    void addCategory(int ident, const std::string &name, int sequence);
    void addGroup(int id, const std::string &name, const std::string &description, std::optional<int> category,
                  int sequence = 0);
    void addEvent(const FixtureEvent &e);
    // Many events at once in one transaction (for benchmarks).
    void addEvents(const FixtureEvent *events, size_t count);

    // isql-fb's count of LIST_EVENTS rows under a condition (the text after WHERE).
    long isqlCount(const std::string &where) const;
    fb::Attachment &db() { return db_; }

  private:
    std::string path_;
    int version_;
    fb::Attachment db_;
};

// The project's JEvents.xml naming the databases in order (the first the default) with their
// names and SYSDBA logins, their groups merged into the default categories; 'adjust' may change
// the configuration before it is saved. Empty on success, else why not.
std::string writeEventsDatabasesConfig(const std::string &projectFile,
                                       const std::vector<std::pair<const EventsDbFixture *, std::string>> &databases,
                                       const std::function<void(evs::TEvsConfig &)> &adjust = {});

// Every row of a table as text, one line per row in the order given (e.g. "NUMBER"); times with
// their 1/10000 s, blobs in hex, NULL as "NULL".
std::string dumpTable(fb::Attachment &db, const std::string &table, const std::string &orderBy);
// The categories, groups and events of an events database with its three generators.
std::string dumpEventsDb(const std::string &database);

// The oldest layout of the events database: LIST_EVENTS ends at EVENT_TEXT.
extern const char *const kEventsVersion0Script;

} // namespace testing_support
