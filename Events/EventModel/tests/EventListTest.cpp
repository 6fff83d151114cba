// The event list query over three databases of schema versions 2, 1 and 0, checked against
// isql-fb's counts of the same conditions written independently.
#include "Jevstypes.h"

#include "EventsFixture.h"
#include "Platform/Log.h"
#include "TempProject.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using testing_support::EventsDbFixture;
using testing_support::FixtureEvent;
using testing_support::TempProject;
using testing_support::utc;

// Three days (UTC).
const int D1 = 30, D2 = 31; // March 2024
double d1(int h, int m = 0, int s = 0, int ms = 0) {
    return utc(2024, 3, D1, h, m, s, ms);
}
double d2(int h, int m = 0, int s = 0, int ms = 0) {
    return utc(2024, 3, D2, h, m, s, ms);
}
// The third day lies in April, so ranges and sorting also cross the end of a month.
double d3(int h, int m = 0, int s = 0, int ms = 0) {
    return utc(2024, 4, 1, h, m, s, ms);
}

// The three databases are built once and shared by all tests, while the configuration is rebuilt
// by SetUp. Tests should change only the configuration: an event added to a database would alter
// the lists and counts that the others expect.
class EventList : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        project_ = new TempProject;
        a_ = new EventsDbFixture(project_->path("Base/A.fdb"), 2);
        b_ = new EventsDbFixture(project_->path("Base/B.fdb"), 1);
        c_ = new EventsDbFixture(project_->path("Base/C.fdb"), 0);
        a_->addCategory(1, "Технология", 1);
        a_->addGroup(1, "ALARMS", "Алармы", 1, 1);
        a_->addGroup(2, "MESSAGES", "Сообщения", 1, 2);
        a_->addGroup(3, "PUMPS", "Насосы", std::nullopt, 3);
        // The same group has different ids here: ALARMS is 1 in A and C but 7 in B, MESSAGES is 2
        // in A and 8 in B. Matching groups across databases by id would therefore fail the tests;
        // names have to be used. PUMPS exists only in A.
        b_->addGroup(7, "ALARMS", "Алармы", std::nullopt, 1);
        b_->addGroup(8, "MESSAGES", "Сообщения", std::nullopt, 2);
        c_->addGroup(1, "ALARMS", "Алармы", std::nullopt, 1);
        auto ev = [](int g, const char *client, double t, const char *text, int type = 0) {
            FixtureEvent e;
            e.groupId = g;
            e.client = client;
            e.time = t;
            e.text = text;
            e.type = type;
            return e;
        };
        // A1 and A2 share station 1 but have zone groups 5 and 6, and A3 has group 5 at station 2.
        // A zone filter that compared only the station or only the group would return a wrong
        // list.
        FixtureEvent a1 = ev(1, "10.0.0.1", d1(10), "A1", 3);
        a1.station = 1, a1.zoneGroup = 5, a1.passpType = 1, a1.passpId = 10, a1.value = 12.5f;
        FixtureEvent a2 = ev(1, "10.0.0.2", d1(23, 59, 59), "A2", 5);
        a2.station = 1, a2.zoneGroup = 6, a2.passpType = 1, a2.passpId = 11;
        // A3 at d2(0) and A5 at d3(0) lie exactly on the bounds of the one day case, which expects
        // both of them. A2 comes one second before A3.
        FixtureEvent a3 = ev(2, "10.0.0.1", d2(0), "A3");
        a3.station = 2, a3.zoneGroup = 5, a3.passpType = 1, a3.passpId = 1;
        // The half second puts A4 behind B3 in time order and outside a range that ends at
        // 12:30:00. Its station, zone group and passport are left unset to show the defaults.
        FixtureEvent a4 = ev(2, "10.0.0.3", d2(12, 30, 0, 500), "A4", 9);
        FixtureEvent a5 = ev(3, "10.0.0.1", d3(0), "A5", 14);
        // Times are counted in days, so 1.0 / 86400 is one second and the passport time falls on
        // 31 March at 23:59:59, the day before the event.
        a5.cipher = "TU1", a5.station = 1, a5.zoneGroup = 5, a5.passpTime = d3(0) - 1.0 / 86400;
        FixtureEvent a6 = ev(1, "10.0.0.3", d3(8), "A6", 15);
        // The bar splits the cipher on reading into CipherHead "HEAD" and Cipher "TAIL"; A5's
        // "TU1" has no bar and gets an empty head.
        a6.cipher = "HEAD|TAIL", a6.acked = true, a6.ackTime = d3(8, 5), a6.ackUser = "Оператор", a6.user = "Иванов",
        a6.priority = 4;
        for (const FixtureEvent &e : {a1, a2, a3, a4, a5, a6})
            a_->addEvent(e);
        b_->addEvent(ev(7, "10.0.0.1", d1(12), "B1", 3));
        b_->addEvent(ev(8, "10.0.0.2", d2(6), "B2", 9));
        // The trailing blanks check that the client id is trimmed: B3 must still match the alias
        // of 10.0.0.1.
        b_->addEvent(ev(7, "10.0.0.1   ", d2(12, 30), "B3", 7));
        c_->addEvent(ev(1, "10.0.0.2", d2(9), "C1"));
        c_->addEvent(ev(1, "10.0.0.9", d3(9), "C2"));
    }
    static void TearDownTestSuite() {
        delete a_;
        delete b_;
        delete c_;
        // Deleted last, since the database files lie in the project's folder.
        delete project_;
    }

    // Also called by hand for each case of the table test, so it has to start from a new
    // configuration and may not rely on being run once per test.
    void SetUp() override {
        cfg_ = std::make_unique<evs::TEvsConfig>(project_->projectFile());
        ASSERT_TRUE(cfg_->Categs.LoadDefaults(cfg_->Icons));
        for (EventsDbFixture *f : {a_, b_, c_}) {
            evs::TDBEvents *db = cfg_->DBs.Add(project_->projectFile(), 0);
            db->Name = f == a_ ? "A" : f == b_ ? "B" : "C";
            db->DBPair.MainDB->FileName = f->path();
            db->DBPair.MainDB->UserName = "SYSDBA";
            db->Checked = true;
            db->LoadCategsFromDB(nullptr);
            cfg_->Categs.MergeDBGroups(*db, cfg_->Icons);
        }
        // Has to follow the loop above, as the groups are found by name only after they were
        // merged from the databases.
        for (const char *g : {"ALARMS", "MESSAGES", "PUMPS"})
            cfg_->Categs.FindGroupByName(g)->Checked = true;
        cfg_->Aliases.Items = {{"10.0.0.1", "Пульт", false}, {"10.0.0.2", "Сервер", false}};
        cfg_->Aliases.Loaded = true;
        // Zones: station 1 with its groups 5 and 6, station 2 with group 5.
        for (int station : {1, 2}) {
            auto s = std::make_unique<evs::TEvsZone>();
            s->Kind = 2;
            s->StationId = station;
            s->GroupId = station;
            s->Name = "Станция " + std::to_string(station);
            s->Children = std::make_unique<evs::TListEvsZones>();
            for (int g : station == 1 ? std::vector<int>{5, 6} : std::vector<int>{5}) {
                auto z = std::make_unique<evs::TEvsZone>();
                z->Kind = 4;
                z->StationId = station;
                z->GroupId = g;
                s->Children->Items.push_back(std::move(z));
            }
            cfg_->Zones.Items.push_back(std::move(s));
        }
    }

    // Joins the texts in list order, as in "B2 C1 B3", so one comparison checks both which events
    // were loaded and how they are sorted.
    std::string texts() const {
        std::string r;
        for (size_t i = 0; i < cfg_->Events.Count(); ++i)
            r += (r.empty() ? "" : " ") + cfg_->Events[i].Text;
        return r;
    }
    evs::TDBEvents *db(const char *name) const {
        for (size_t i = 0; i < cfg_->DBs.Count(); ++i)
            if (cfg_->DBs[i]->Name == name)
                return cfg_->DBs[i];
        return nullptr;
    }
    evs::TEvsGroup *group(const char *name) const { return cfg_->Categs.FindGroupByName(name); }

    static TempProject *project_;
    static EventsDbFixture *a_, *b_, *c_;
    std::unique_ptr<evs::TEvsConfig> cfg_;
};
TempProject *EventList::project_ = nullptr;
EventsDbFixture *EventList::a_ = nullptr;
EventsDbFixture *EventList::b_ = nullptr;
EventsDbFixture *EventList::c_ = nullptr;

// Conditions as isql reads them: the event's UTC moment and the group names.
std::string moment(double from, double till) {
    // Formats a bound as a timestamp literal for SQL. BETWEEN includes both ends, in line with the
    // list, which keeps an event exactly at till.
    auto ts = [](double t) {
        fb::Timestamp s = fb::timestampOfDateTime(t);
        return "CAST('" + fb::asText(s) + "' AS TIMESTAMP)";
    };
    return "CAST(EVENT_DATE_UTC || ' ' || EVENT_TIME_UTC AS TIMESTAMP) BETWEEN " + ts(from) + " AND " + ts(till);
}
// Selects by name through a subquery because the ids differ between the databases. The names
// arrive already quoted and separated by commas.
std::string groups(const std::string &names) {
    return "GROUP_ID IN (SELECT GROUP_ID FROM GROUPS_LIST WHERE GROUP_NAME IN (" + names + "))";
}

TEST_F(EventList, LoadTableOfCases) {
    const std::string all = groups("'ALARMS', 'MESSAGES', 'PUMPS'");
    // Each case is checked twice: expected fixes the events and their order, and the isql
    // conditions give an independent count. Zero for from and till leaves the time open, and zero
    // for maxCount sets no limit.
    struct Case {
        const char *name;
        std::function<void(EventList &)> setup;
        double from, till;
        bool ascending;
        int maxCount;
        std::vector<int> types;
        const char *expected;
        // isql conditions for the databases of versions 2, 1 and 0 (empty: not queried).
        std::string v2, v1, v0;
    };
    auto none = [](EventList &) {};
    // Used for A alone, as the older schemas have no STATIONID column. The events of B and C pass
    // a zone filter unfiltered, which is why the expected list holds all of them beside A1 and A5.
    const std::string zoneV2 = " AND STATIONID = 1 AND GROUPID = 5";
    // With types 3 and 9, A1, B1, B2 and A4 match, while C1 and C2 stay because version 0 has no
    // event type to filter by. The limit of two applies to each database before merging: A6 A5, B3
    // B2 and C2 C1 become "C2 A6 A5 B3 C1 B2".
    const Case cases[] = {
        {"all time", none, 0, 0, true, 0, {}, "A1 B1 A2 A3 B2 C1 B3 A4 A5 A6 C2", all, all, all},
        {"from 0 means all times", none, 0, d2(1), true, 0, {}, "A1 B1 A2 A3 B2 C1 B3 A4 A5 A6 C2", all, all, all},
        {"one day, the event at till included",
         none,
         d2(0),
         d3(0),
         true,
         0,
         {},
         "A3 B2 C1 B3 A4 A5",
         all + " AND " + moment(d2(0), d3(0)),
         all + " AND " + moment(d2(0), d3(0)),
         all + " AND " + moment(d2(0), d3(0))},
        {"same day, whole seconds",
         none,
         d2(6),
         d2(12, 30),
         true,
         0,
         {},
         "B2 C1 B3",
         all + " AND " + moment(d2(6), d2(12, 30)),
         all + " AND " + moment(d2(6), d2(12, 30)),
         all + " AND " + moment(d2(6), d2(12, 30))},
        {"across days to the second",
         none,
         d1(23, 59, 59),
         d2(6),
         true,
         0,
         {},
         "A2 A3 B2",
         all + " AND " + moment(d1(23, 59, 59), d2(6)),
         all + " AND " + moment(d1(23, 59, 59), d2(6)),
         all + " AND " + moment(d1(23, 59, 59), d2(6))},
        {"descending", none, 0, 0, false, 0, {}, "C2 A6 A5 A4 B3 C1 B2 A3 A2 B1 A1", all, all, all},
        {"a group only one database has",
         [](EventList &t) {
             // Leaves only PUMPS checked, which B and C do not have; their empty conditions add
             // nothing to the expected count.
             t.group("ALARMS")->Checked = false;
             t.group("MESSAGES")->Checked = false;
         },
         0,
         0,
         true,
         0,
         {},
         "A5",
         groups("'PUMPS'"),
         "",
         ""},
        {"no checked group",
         [](EventList &t) {
             // No checked group means an empty list. Zones and aliases work the other way: with
             // none checked, they do not filter.
             for (const char *g : {"ALARMS", "MESSAGES", "PUMPS"})
                 t.group(g)->Checked = false;
         },
         0,
         0,
         true,
         0,
         {},
         "",
         "",
         "",
         ""},
        {"zone: version 2 only",
         [](EventList &t) { t.cfg_->Zones.Items[0]->Children->Items[0]->Checked = true; },
         0,
         0,
         true,
         0,
         {},
         "A1 B1 B2 C1 B3 A5 C2",
         all + zoneV2,
         all,
         all},
        {"zone of a station: its groups",
         [](EventList &t) { t.cfg_->Zones.Items[0]->SetChecked(true); },
         0,
         0,
         true,
         0,
         {},
         "A1 B1 A2 B2 C1 B3 A5 C2",
         all + " AND STATIONID = 1 AND GROUPID IN (5, 6)",
         all,
         all},
        {"types: version 1 and later",
         none,
         0,
         0,
         true,
         0,
         {3, 9},
         "A1 B1 B2 C1 A4 C2",
         all + " AND EVENT_TYPE IN (3, 9)",
         all + " AND EVENT_TYPE IN (3, 9)",
         all},
        {"checked alias",
         [](EventList &t) { t.cfg_->Aliases.Items[0].Checked = true; },
         0,
         0,
         true,
         0,
         {},
         "A1 B1 A3 B3 A5",
         all + " AND CLIENT_ID = '10.0.0.1'",
         all + " AND TRIM(CLIENT_ID) = '10.0.0.1'",
         ""},
        {"at most two per database", none, 0, 0, false, 2, {}, "C2 A6 A5 B3 C1 B2", "", "", ""},
        {"an unchecked database",
         [](EventList &t) { t.db("B")->Checked = false; },
         0,
         0,
         true,
         0,
         {},
         "A1 A2 A3 C1 A4 A5 A6 C2",
         all,
         "",
         all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the selections of the previous case, which would otherwise narrow this one too.
        SetUp();
        c.setup(*this);
        cfg_->Events.Load(c.from, c.till, true, c.ascending, nullptr, nullptr, nullptr, c.maxCount, c.types);
        EXPECT_EQ(texts(), c.expected);
        // The isql conditions do not express the limit per database, so a limited case is checked
        // by its texts alone.
        if (c.maxCount == 0) {
            long expected = 0;
            if (!c.v2.empty())
                expected += a_->isqlCount(c.v2);
            if (!c.v1.empty())
                expected += b_->isqlCount(c.v1);
            if (!c.v0.empty())
                expected += c_->isqlCount(c.v0);
            EXPECT_EQ(static_cast<long>(cfg_->Events.Count()), expected);
        }
    }
}

TEST_F(EventList, RowsCarryTheirColumnsByVersion) {
    cfg_->Events.Load(0, 0, true, true);
    // Six events from A, three from B and two from C.
    ASSERT_EQ(cfg_->Events.Count(), 11u);
    // Throws for a missing text, so the test fails there instead of comparing some other row. The
    // reference points into the list and is used only until the next load.
    auto find = [&](const char *text) -> const evs::TEvsEvent & {
        for (size_t i = 0; i < cfg_->Events.Count(); ++i)
            if (cfg_->Events[i].Text == text)
                return cfg_->Events[i];
        throw std::runtime_error(text);
    };
    const evs::TEvsEvent &a1 = find("A1");
    EXPECT_EQ(a1.DB, db("A"));
    EXPECT_EQ(a1.Group, group("ALARMS"));
    EXPECT_EQ(a1.ClientId, "10.0.0.1");
    EXPECT_EQ(a1.ClientName, "Пульт");
    EXPECT_EQ(a1.EventType, 3);
    EXPECT_TRUE(a1.HasValue);
    EXPECT_FLOAT_EQ(a1.Value, 12.5f);
    EXPECT_EQ(a1.StationId, 1);
    EXPECT_EQ(a1.GroupId, 5);
    EXPECT_EQ(a1.PasspType, 1);
    EXPECT_EQ(a1.PasspId, 10);
    // The tolerance is in days: 1e-9 is about 0.09 ms, enough for rounding but far below one
    // second.
    EXPECT_NEAR(a1.Time, d1(10), 1e-9);
    const evs::TEvsEvent &a5 = find("A5");
    EXPECT_EQ(a5.Cipher, "TU1");
    EXPECT_EQ(a5.CipherHead, "");
    EXPECT_NEAR(a5.PasspTime, d3(0) - 1.0 / 86400, 1e-9);
    const evs::TEvsEvent &a6 = find("A6");
    EXPECT_EQ(a6.CipherHead, "HEAD");
    EXPECT_EQ(a6.Cipher, "TAIL");
    EXPECT_TRUE(a6.Acked);
    EXPECT_EQ(a6.AckUser, "Оператор");
    EXPECT_EQ(a6.UserName, "Иванов");
    EXPECT_EQ(a6.Priority, 4);
    EXPECT_NEAR(a6.AckTime, d3(8, 5), 1e-9);
    EXPECT_EQ(a6.ClientName, "10.0.0.3"); // no alias: the client id
    EXPECT_FALSE(find("A4").HasValue);
    // 255 and, for the passport id, 65535 stand for "not set"; a version 1 database without these
    // columns gives the same 255 for B3 below.
    EXPECT_EQ(find("A4").StationId, 255);
    EXPECT_EQ(find("A4").PasspId, 65535);
    // Version 1: the group found by name (other ids there), no passport columns.
    const evs::TEvsEvent &b3 = find("B3");
    EXPECT_EQ(b3.Group, group("ALARMS"));
    EXPECT_EQ(b3.ClientId, "10.0.0.1"); // blanks removed
    EXPECT_EQ(b3.EventType, 7);
    EXPECT_EQ(b3.StationId, 255);
    // Version 0: the defaults.
    const evs::TEvsEvent &c1 = find("C1");
    EXPECT_EQ(c1.EventType, 0);
    EXPECT_EQ(c1.UserName, "");
    EXPECT_EQ(c1.ClientName, "Сервер");
}

TEST_F(EventList, PartialLoadsAndRemovals) {
    evs::TEvsGroup *messages = group("MESSAGES");
    messages->Checked = false;
    // Without MESSAGES the events A3, A4 and B2 are missing, eight of the eleven remain.
    cfg_->Events.Load(0, 0, true, false);
    EXPECT_EQ(texts(), "C2 A6 A5 B3 C1 A2 B1 A1");
    // A group checked: only its events are read and merged in time order.
    messages->Checked = true;
    cfg_->Events.Load(0, 0, true, false, nullptr, messages);
    EXPECT_EQ(texts(), "C2 A6 A5 A4 B3 C1 B2 A3 A2 B1 A1");
    // Unchecking a database drops its events; the others keep their order.
    cfg_->Events.RemoveEvents(db("A"), nullptr);
    EXPECT_EQ(texts(), "C2 B3 C1 B2 B1");
    cfg_->Events.RemoveEvents(nullptr, group("ALARMS"));
    EXPECT_EQ(texts(), "B2");
    // A database checked again: read alone.
    cfg_->Events.Load(0, 0, true, false, db("A"));
    EXPECT_EQ(texts(), "A6 A5 A4 B2 A3 A2 A1");
    // A category whose groups are all checked reads nothing new.
    evs::TEvsCateg *tech = messages->Categ;
    for (size_t i = 0; i < tech->Groups.Count(); ++i)
        tech->Groups[i]->Checked = true;
    // Taken before the load so that rows added a second time would show as a higher count.
    size_t before = cfg_->Events.Count();
    cfg_->Events.Load(0, 0, true, false, nullptr, nullptr, tech);
    EXPECT_EQ(cfg_->Events.Count(), before);
}

TEST_F(EventList, AFailingDatabaseIsLoggedOnceAndTheOthersRead) {
    std::vector<std::string> lines;
    // Keeps only the lines about events that were not read, so other log output cannot disturb the
    // counts.
    int sink = platform::log::addSink([&](platform::log::Level, const std::string &l) {
        if (l.find("не прочитаны") != std::string::npos)
            lines.push_back(l);
    });
    // B's events table made unreadable: the statement fails there.
    db("B")->DBPair.MainDB->Connect(false);
    db("B")->DBPair.MainDB->Version = 2; // columns it lacks
    cfg_->Events.Load(0, 0, true, true);
    EXPECT_EQ(texts(), "A1 A2 A3 C1 A4 A5 A6 C2");
    // Set again so that the second load fails too, whatever the first one did with the value. Two
    // failures in a row must give one line.
    db("B")->DBPair.MainDB->Version = 2;
    cfg_->Events.Load(0, 0, true, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"B\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("STATIONID"), std::string::npos) << lines[0]; // the server's message
    // Readable again, then failing again: a new line.
    db("B")->DBPair.MainDB->ProbeVersion();
    cfg_->Events.Load(0, 0, true, true);
    EXPECT_EQ(cfg_->Events.Count(), 11u);
    db("B")->DBPair.MainDB->Version = 2;
    cfg_->Events.Load(0, 0, true, true);
    EXPECT_EQ(lines.size(), 2u);
    // The sink holds a reference to the local lines, so it must not outlive this test.
    platform::log::removeSink(sink);
}

} // namespace
