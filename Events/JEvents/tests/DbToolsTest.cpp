// The viewer's database tools on real databases of the embedded engine: synchronisation,
// clearing, per-day statistics, deleting files, backup and restore, export to a new database and
// the archive copy.
#include "Backuprestore.h"
#include "Cleargrp.h"
#include "EventsFixture.h"
#include "TestEnv.h"
#include "Exptobd.h"
#include "Framedbcfg.h"
#include "Jevsdbdaysstat.h"
#include "Jevsframedbarchcfg.h"
#include "Jevsmakearchcopy.h"
#include "Synchro.h"

#include "EvsStations.h"
#include "HxDateTime.h"
#include "Jevstypes.h"
#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"
#include "Platform/SafeFile.h"
#include "Screenshot.h"
#include "TempProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using testing_support::EventsDbFixture;
using testing_support::FixtureEvent;
using testing_support::utc;

using Zone = testing_support::ScopedZone;

// Message boxes (log lines "События - <caption>: <text>") while the object lives.
struct Boxes : testing_support::LogCapture {
    // Answers left in the queue by an earlier test are dropped here, so a test that uses Boxes
    // must create it before it queues its own answers. The destructor clears the queue again for
    // the next test.
    Boxes() : LogCapture("События - ") { platform::clearMessageAnswers(); }
    ~Boxes() { platform::clearMessageAnswers(); }
};

// A project with one entry whose main and reserve database are files of the project folder.
class Tools : public ::testing::Test {
  protected:
    // The Firebird environment is prepared before anything can attach. The entry stands for local
    // station 0, is checked and is the default, and both halves of its pair already have file
    // names, although neither file exists until a test calls makeDb.
    Tools() : zone_("Europe/Moscow") {
        platform::ensureFirebirdEnvironment();
        project.writeStations("MyName=Центральная\nLocalStationID=0\nQuanStations=1\n",
                              "[Station_1]\nID=3\nName=Насосная\nUDP_addr=127.0.0.1\n");
        config = std::make_unique<evs::TEvsConfig>(project.projectFile());
        config->LocalStationId = 0;
        entry = config->DBs.Add(project.projectFile(), 0);
        entry->Name = "Основная";
        entry->Checked = true;
        config->DBs.DefaultDB = entry;
        setFile(*entry->DBPair.MainDB, "Base/Events.fdb");
        setFile(*entry->DBPair.ReserveDB, "Base/Reserve.fdb");
    }
    // Station 0 is also the config's LocalStationId, so the database counts as a file of this
    // computer. The tests reach the same file through project.path, so a relative name means the
    // project folder.
    static void setFile(evs::TDBObject &db, const std::string &file) {
        db.ServerIsStation = true;
        db.ServerStationId = 0;
        db.FileName = file;
        db.UserName = "SYSDBA";
    }
    // The fixture keeps its own attachment open after creating the file. Tests detach it before
    // the viewer's code or a Firebird tool opens the same file. Version 1 gives the older layout,
    // on which inserts by the synchronisation fail.
    std::unique_ptr<EventsDbFixture> makeDb(const std::string &file, int version = 2) {
        return std::make_unique<EventsDbFixture>(project.path(file), version);
    }
    // The time is a UTC date-time counted in days, so one second is 1/86400.
    static void event(EventsDbFixture &db, int group, double time, const std::string &text) {
        FixtureEvent e;
        e.groupId = group;
        e.client = "10.0.0.7";
        e.time = time;
        e.text = text;
        db.addEvent(e);
    }
    // Reads through its own attachment, so it shows only what was committed to the file. Texts are
    // stored in code page 1251 and come back as UTF-8, which lets them be compared with literals
    // here. Equal times are ordered by text.
    static std::vector<std::string> texts(const std::string &path) {
        fb::Attachment db;
        db.attach(path, "SYSDBA", "");
        fb::Transaction tr(db, fb::Access::ReadOnly);
        std::vector<std::string> r;
        for (auto &row : tr.query("SELECT EVENT_TEXT FROM LIST_EVENTS ORDER BY EVENT_DATE_UTC, EVENT_TIME_UTC, "
                                  "EVENT_TEXT"))
            r.push_back(platform::fromCp1251(fb::asText(row[0])));
        tr.commit();
        return r;
    }

    // Members are built from top to bottom and destroyed in reverse. The zone is therefore set
    // before the project and the config exist, and the config goes away before the project folder
    // does.
    Zone zone_;
    testing_support::TempProject project{"Проект"};
    std::unique_ptr<evs::TEvsConfig> config;
    // Not owned here: it points to the element that config->DBs.Add returned.
    evs::TDBEvents *entry = nullptr;
};

// ---- synchronisation ----

class Sync : public Tools {
  protected:
    // The main database gets six events (e0 to e4 and 'exact'), one category and two groups. The
    // reserve gets one foreign group with one event, so a copy that merged instead of replacing
    // would leave "OLD" behind.
    void SetUp() override {
        main = makeDb("Base/Events.fdb");
        reserve = makeDb("Base/Reserve.fdb");
        main->addCategory(2, "Система", 1);
        main->addGroup(5, "ALARMS", "Алармы", 2);
        main->addGroup(6, "MESSAGES", "Сообщения", std::nullopt);
        // The length is given explicitly because the data begins with a zero byte, which would end
        // a plain C string at once. The six bytes appear in the dump as 00 01 02 69 63 6f.
        main->db().exec("UPDATE GROUPS_LIST SET GROUP_ICO = ? WHERE GROUP_ID = 5", {std::string("\0\1\2ico", 6)});
        // Odd numbers go to group 5 and even ones to group 6, one minute apart, so e1 and e3 are
        // the alarms.
        for (int i = 0; i < 5; ++i)
            event(*main, i % 2 ? 5 : 6, utc(2024, 3, 10, 8, i), "e" + std::to_string(i));
        // Raw ticks of 1/10000 second are written past the helper's floating-point time. 432001234
        // ticks are 12:00:00.1234 UTC and 540001234 are 15:00:00.1234 local, three hours later. A
        // copy that passes through milliseconds would lose the last digit.
        main->db().exec(
            "INSERT INTO LIST_EVENTS (GROUP_ID, CLIENT_ID, EVENT_TIMESTAMP, EVENT_DATE_UTC, EVENT_TIME_UTC, "
            "EVENT_DATE_LOCAL, EVENT_TIME_LOCAL, EVENT_TEXT, NUMBER) VALUES (5, 'x', ?, ?, ?, ?, ?, 'exact', "
            "900)",
            {fb::Timestamp{60000, 432001234}, fb::Date{60000}, fb::Time{432001234}, fb::Date{60000},
             fb::Time{540001234}});
        // The generators are set by hand to values that differ from the reserve's 77, so the dumps
        // can be equal only if the generators are copied along with the rows.
        main->db().execImmediate("SET GENERATOR GEN_LIST_EVENTS_NUMBER TO 901");
        main->db().execImmediate("SET GENERATOR GEN_GROUPS_LIST_ID TO 6");
        main->db().execImmediate("SET GENERATOR GEN_CATEGORIES_LIST_ID TO 2");
        reserve->addGroup(1, "OLD", "Старая", std::nullopt);
        event(*reserve, 1, utc(2023, 1, 1), "old");
        reserve->db().execImmediate("SET GENERATOR GEN_LIST_EVENTS_NUMBER TO 77");
        main->db().detach();
        reserve->db().detach();
    }
    // The callback gets the dialog before it finishes, which is the moment to install the cancel
    // hook and the connection to finished. A negative cancelAfter means that the run is not
    // cancelled.
    bool run(evs::TDBObject &src, evs::TDBObject &dst, bool toReserve, jev::TfrmSynchro **seen = nullptr,
             long long *max = nullptr, long long cancelAfter = -1) {
        return jev::SynchronizeEventsDB(src, dst, toReserve, nullptr, [&](jev::TfrmSynchro &d) {
            // The number is captured by value because the hook is called later, when the callback
            // has already returned.
            if (cancelAfter >= 0)
                d.State.AfterEventRow = [&d, cancelAfter](long long n) {
                    if (n >= cancelAfter)
                        d.State.Cancelled = true;
                };
            if (seen)
                *seen = &d;
            d.show();
            testing_support::grabToPng(&d, "JEvents_Synchronisation");
            // The maximum is read when the dialog finishes, since it belongs to the dialog's own
            // state and is not yet meaningful in this callback.
            if (max)
                QObject::connect(&d, &QDialog::finished, [&d, max] { *max = d.State.Maximum; });
        });
    }
    std::unique_ptr<EventsDbFixture> main, reserve;
};

TEST_F(Sync, BothDirectionsGiveEqualDumpsWithExactTimesIconsAndGenerators) {
    evs::TDBObject &m = *entry->DBPair.MainDB, &r = *entry->DBPair.ReserveDB;
    long long max = 0;
    ASSERT_TRUE(run(m, r, true, nullptr, &max));
    // Six events plus a fixed share of two. The empty source below also gives two, so categories
    // and groups do not add to the maximum row by row.
    EXPECT_EQ(max, 6 + 2);
    const std::string src = testing_support::dumpEventsDb(main->path());
    EXPECT_EQ(testing_support::dumpEventsDb(reserve->path()), src);
    // Two dumps could also agree because both lost the same detail. These checks prove that the
    // dump really contains the exact ticks, the icon bytes and the generator value.
    EXPECT_NE(src.find("|T432001234|"), std::string::npos);
    EXPECT_NE(src.find("|x00010269636f|"), std::string::npos);
    EXPECT_NE(src.find("GEN_LIST_EVENTS_NUMBER=901"), std::string::npos);

    // The other way after a change in the reserve.
    {
        // The block ends the attachment before the next synchronisation opens the reserve.
        fb::Attachment db;
        db.attach(reserve->path(), "SYSDBA", "");
        db.exec("DELETE FROM LIST_EVENTS WHERE EVENT_TEXT = 'e1'");
        db.execImmediate("SET GENERATOR GEN_LIST_EVENTS_NUMBER TO 1000");
    }
    ASSERT_TRUE(run(r, m, false));
    EXPECT_EQ(testing_support::dumpEventsDb(main->path()), testing_support::dumpEventsDb(reserve->path()));
    // Six events less the deleted e1: the deletion in the reserve has reached the main database
    // too.
    EXPECT_EQ(texts(main->path()).size(), 5u);
}

TEST_F(Sync, AnEmptySourceEmptiesTheTargetWithTheSourceGenerators) {
    // The reserve starts with one group, one event and generator value 77. All of that must give
    // way to an empty content with generator value 12.
    auto empty = makeDb("Base/Empty.fdb");
    empty->db().execImmediate("SET GENERATOR GEN_LIST_EVENTS_NUMBER TO 12");
    empty->db().detach();
    evs::TDBObject src;
    // This object does not come from config->DBs.Add, so it has to be given the project file and
    // the local station number itself before its relative file name can be used.
    src.SetProjectFile(project.projectFile(), 0);
    setFile(src, "Base/Empty.fdb");
    long long max = 0;
    ASSERT_TRUE(run(src, *entry->DBPair.ReserveDB, true, nullptr, &max));
    EXPECT_EQ(max, 2);
    EXPECT_EQ(testing_support::dumpEventsDb(reserve->path()), testing_support::dumpEventsDb(empty->path()));
}

TEST_F(Sync, ACancelOrAFailureLeavesTheTargetAsItWas) {
    // The dump covers generators as well as rows, so it also reveals a change that a rollback of
    // the transaction does not undo. Firebird generators live outside transactions.
    const std::string before = testing_support::dumpEventsDb(reserve->path());
    // Cancelled after three event rows (the generators of categories and groups were read by then).
    Boxes boxes;
    // The hook raises the flag at the third of six event rows, in the middle of the copy. A cancel
    // returns false without a message box, whereas the failures below report themselves.
    EXPECT_FALSE(run(*entry->DBPair.MainDB, *entry->DBPair.ReserveDB, true, nullptr, nullptr, 3));
    EXPECT_EQ(testing_support::dumpEventsDb(reserve->path()), before);
    EXPECT_TRUE(boxes.empty()) << boxes.all();

    // A target of the older layout refuses the inserts.
    auto old = makeDb("Base/Old.fdb", 1);
    // One group is put in so that the dump comparison also shows that old rows are not lost when
    // the inserts fail.
    old->addGroup(1, "OLD", "Старая", std::nullopt);
    old->db().detach();
    const std::string oldBefore = testing_support::dumpEventsDb(old->path());
    evs::TDBObject target;
    target.SetProjectFile(project.projectFile(), 0);
    setFile(target, "Base/Old.fdb");
    EXPECT_FALSE(run(*entry->DBPair.MainDB, target, true));
    EXPECT_TRUE(boxes.contains("Ошибка при синхронизации баз данных:")) << boxes.all();
    EXPECT_EQ(testing_support::dumpEventsDb(old->path()), oldBefore);

    // An unreachable target: only the connection message.
    boxes.clear();
    // No file of this name is made. The single box shows that a failed connection is not reported
    // a second time with the synchronisation's own heading.
    evs::TDBObject missing;
    missing.SetProjectFile(project.projectFile(), 0);
    setFile(missing, "Base/Missing.fdb");
    EXPECT_FALSE(run(*entry->DBPair.MainDB, missing, true));
    ASSERT_EQ(boxes.size(), 1u) << boxes.all();
    EXPECT_TRUE(boxes.contains("Ошибка при подключении к БД")) << boxes.all();
}

// ---- clearing ----

TEST_F(Tools, ClearingTakesHalfOpenLocalDaysForEveryChoiceAndGroup) {
    // Moscow: the local day 10.05 is [09.05 21:00, 10.05 21:00) UTC; S and E below are for 10.05..10.05.
    const double S = utc(2024, 5, 9, 21), E = utc(2024, 5, 10, 21), sec = 1.0 / 86400;
    // One event lies just before each boundary and one exactly on it, and one half a second after
    // the start. An error by one day, or a wrong choice between < and <=, changes the surviving
    // list.
    struct Ev {
        const char *text;
        double time;
    } events[] = {{"S-1", S - sec}, {"S", S}, {"S+0.5", S + sec / 2}, {"E-1", E - sec}, {"E", E}};
    const QDate day(2024, 5, 10);
    // Before removes what is older than the start of the first day. After removes from the end of
    // the first day on: with 09.05 that is S, so only S-1 stays. Interval covers both days whole,
    // and 10.05 to 09.05 gives the empty span from S to S, which removes nothing.
    struct Case {
        jev::TClearChoice choice;
        QDate first, second;
        bool oneGroup;
        std::vector<std::string> kept; // of group 5; group 6 keeps all unless cleared too
    } cases[] = {
        {jev::TClearChoice::All, day, day, false, {}},
        {jev::TClearChoice::All, day, day, true, {}},
        {jev::TClearChoice::Before, day, day, false, {"S", "S+0.5", "E-1", "E"}},
        {jev::TClearChoice::After, day.addDays(-1), day, false, {"S-1"}},
        {jev::TClearChoice::After, day, day, true, {"S-1", "S", "S+0.5", "E-1"}},
        {jev::TClearChoice::Interval, day, day, false, {"S-1", "E"}},
        {jev::TClearChoice::Interval, day, day.addDays(-1), false, {"S-1", "S", "S+0.5", "E-1", "E"}},
    };
    for (const Case &c : cases) {
        // Each case starts from new files, because the previous one has deleted rows from them.
        auto m = makeDb("Base/Events.fdb");
        auto r = makeDb("Base/Reserve.fdb");
        for (EventsDbFixture *db : {m.get(), r.get()}) {
            db->addGroup(5, "ALARMS", "Алармы", std::nullopt);
            db->addGroup(6, "MESSAGES", "Сообщения", std::nullopt);
            for (const Ev &e : events) {
                event(*db, 5, e.time, e.text);
                event(*db, 6, e.time, std::string("m") + e.text);
            }
            db->db().detach();
        }
        // With reserving on, one call has to clear both files, and both are compared with the same
        // expectation below.
        entry->DBPair.Reserving = true;
        entry->LoadCategsFromDB(entry->DBPair.MainDB.get());
        // Merging adds to what is already there, so the groups of the previous case are dropped
        // first. The group pointer is then looked up again rather than kept between cases.
        config->Categs.Clear();
        config->Categs.MergeDBGroups(*entry, config->Icons);
        const evs::TEvsGroup *alarms = config->Categs.FindGroupByName("ALARMS");
        ASSERT_NE(alarms, nullptr);
        // A null group stands for all groups.
        jev::ClearEvents(*config, c.oneGroup ? alarms : nullptr, c.choice, c.first, c.second);
        // Both connections are closed before texts() attaches to the files and before the files
        // are removed at the end of the case.
        entry->DBPair.MainDB->Disconnect();
        entry->DBPair.ReserveDB->Disconnect();
        // When only group 5 is cleared, group 6 keeps its five events. Otherwise it loses the same
        // times as group 5: for the interval 10.05 to 10.05 the result is S-1, E, mS-1 and mE.
        std::vector<std::string> expected = c.kept;
        if (c.oneGroup) {
            for (const Ev &e : events)
                expected.push_back(std::string("m") + e.text);
        } else {
            for (const std::string &k : c.kept)
                expected.push_back("m" + k);
        }
        // The expected list is put together group by group and the rows come ordered by time, so
        // both are sorted before comparing.
        std::sort(expected.begin(), expected.end());
        for (const std::string &file : {m->path(), r->path()}) {
            std::vector<std::string> got = texts(file);
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, expected) << int(c.choice) << " " << c.first.toString().toStdString() << " " << c.oneGroup
                                     << " " << file;
        }
        // The fixtures are released before their files are deleted, and the next case creates both
        // files again under the same names.
        m.reset();
        r.reset();
        QFile::remove(QString::fromStdString(project.path("Base/Events.fdb")));
        QFile::remove(QString::fromStdString(project.path("Base/Reserve.fdb")));
    }
}

TEST_F(Tools, ClearingStopsAtAFailingEntryAndSkipsEntriesWithoutTheGroup) {
    // Three entries: the first clears, the second fails on its read-only reserve, the third is untouched.
    std::vector<std::unique_ptr<EventsDbFixture>> dbs;
    const char *files[] = {"A.fdb", "A_r.fdb", "B.fdb", "B_r.fdb", "C.fdb", "C_r.fdb", "D.fdb"};
    for (const char *f : files) {
        dbs.push_back(makeDb(f));
        dbs.back()->addGroup(5, "ALARMS", "Алармы", std::nullopt);
        event(*dbs.back(), 5, utc(2024, 5, 10, 12), "x");
        dbs.back()->db().detach();
    }
    // The entry made by the fixture leaves the list here, so this test works only with the entries
    // it adds and does not touch the member entry again.
    config->DBs.Clear();
    // D has another group only: it is skipped (and, being first, would otherwise stop nothing).
    auto d = makeDb("E.fdb");
    // This file, E.fdb, belongs to the entry named 'D' below. Its single event must survive
    // because the entry has no ALARMS group.
    d->addGroup(7, "OTHER", "Другая", std::nullopt);
    event(*d, 7, utc(2024, 5, 10, 12), "other");
    d->db().detach();
    // The categories are loaded at once, since the merge below needs them to know which entries
    // have the group. This also leaves the main database connected.
    auto add = [&](const char *name, const char *main, const char *reserve) {
        evs::TDBEvents *e = config->DBs.Add(project.projectFile(), 0);
        e->Name = name;
        e->Checked = true;
        setFile(*e->DBPair.MainDB, main);
        if (reserve) {
            e->DBPair.Reserving = true;
            setFile(*e->DBPair.ReserveDB, reserve);
        }
        e->LoadCategsFromDB(e->DBPair.MainDB.get());
        return e;
    };
    // The order of adding is the order of clearing, which is what the test relies on: skipped,
    // cleared, failing, not reached.
    add("D", "E.fdb", nullptr);
    add("A", "A.fdb", "A_r.fdb");
    add("B", "B.fdb", "B_r.fdb");
    add("C", "C.fdb", "C_r.fdb");
    // The ALARMS groups of A, B and C end up under one name in the merged list, so a single group
    // pointer addresses all three databases.
    for (size_t i = 0; i < config->DBs.Count(); ++i)
        config->Categs.MergeDBGroups(*config->DBs[i], config->Icons);
    // Changing the access mode with gfix needs exclusive access, so the connections opened while
    // loading the categories are closed first.
    for (size_t i = 0; i < config->DBs.Count(); ++i)
        config->DBs[i]->DBPair.MainDB->Disconnect();
    QProcess gfix;
    gfix.start("gfix", {"-mode", "read_only", "-user", "SYSDBA", QString::fromStdString(project.path("B_r.fdb"))});
    ASSERT_TRUE(gfix.waitForFinished(60000));
    ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();

    Boxes boxes;
    // The dates are null because the choice All does not depend on them.
    jev::ClearEvents(*config, config->Categs.FindGroupByName("ALARMS"), jev::TClearChoice::All, QDate(), QDate());
    for (size_t i = 0; i < config->DBs.Count(); ++i) {
        config->DBs[i]->DBPair.MainDB->Disconnect();
        config->DBs[i]->DBPair.ReserveDB->Disconnect();
    }
    EXPECT_TRUE(boxes.contains("Ошибка при удалении событий из БД\n'B':")) << boxes.all();
    EXPECT_EQ(texts(project.path("E.fdb")).size(), 1u);
    EXPECT_EQ(texts(project.path("A.fdb")).size(), 0u);
    EXPECT_EQ(texts(project.path("A_r.fdb")).size(), 0u);
    // The main database of B is writable, yet its row stays: the failure of the reserve takes back
    // the deletion in the main one, so the pair remains equal. A was finished before and stays
    // cleared.
    EXPECT_EQ(texts(project.path("B.fdb")).size(), 1u);
    EXPECT_EQ(texts(project.path("B_r.fdb")).size(), 1u);
    EXPECT_EQ(texts(project.path("C.fdb")).size(), 1u);
    EXPECT_EQ(texts(project.path("C_r.fdb")).size(), 1u);
}

TEST_F(Tools, ClearDialogControlsAndScreenshot) {
    evs::TEvsGroup g;
    g.Name = "ALARMS";
    g.Descrp = "Алармы";
    // The title shows the description of the group, not its name. Until a choice with a date is
    // made the first date field is disabled, and the second one appears only for the interval.
    jev::TfrmClearGrp dlg(*config, &g, QDate(2024, 5, 10));
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Очистка группы 'Алармы'");
    EXPECT_FALSE(dlg.DTPicker1->isEnabled());
    EXPECT_FALSE(dlg.DTPicker2->isVisible());
    QTest::mouseClick(dlg.RdBtnInterval, Qt::LeftButton);
    EXPECT_TRUE(dlg.DTPicker1->isEnabled());
    EXPECT_TRUE(dlg.DTPicker2->isVisible());
    EXPECT_TRUE(dlg.LblDash->isVisible());
    testing_support::grabToPng(&dlg, "JEvents_ClearGroup");
}

// ---- per-day statistics and deleting files ----

TEST_F(Tools, DayStatisticsCountBoundaryEventsOnceAndSkipGapDays) {
    // Moscow midnight is 21:00 UTC of the day before. An event exactly at midnight must be counted
    // in the day that begins there and not in the one that ends, hence counts of 2 and 1.
    auto m = makeDb("Base/Events.fdb");
    m->addGroup(5, "ALARMS", "Алармы", std::nullopt);
    // Local days 10.05 (two events, one exactly at its start), none on 11.05, one on 12.05.
    event(*m, 5, utc(2024, 5, 9, 21), "start of 10.05");
    event(*m, 5, utc(2024, 5, 10, 12, 30, 15, 250), "noon");
    event(*m, 5, utc(2024, 5, 11, 21), "start of 12.05");
    std::vector<jev::TDayStatRow> rows;
    int queries = 0;
    jev::ReadDaysStat(m->db(), rows, &queries);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(jev::DateOfDayNumber(rows[0].Day), QDate(2024, 5, 10));
    EXPECT_EQ(rows[0].Count, 2);
    EXPECT_EQ(jev::DateOfDayNumber(rows[1].Day), QDate(2024, 5, 12));
    EXPECT_EQ(rows[1].Count, 1);
    // Fixes the number of queries at nine for this data, so a change in the way the days are
    // looked up becomes visible here even if the rows stay right.
    EXPECT_EQ(queries, 2 + 3 + 3 + 1);
    m->db().detach();

    // The dialog: no tabs without reserving; the total row.
    jev::TfrmDBDaysStat dlg(*entry);
    // The fixture's attachment was closed above because the dialog reads through the entry's own
    // connection.
    dlg.show();
    EXPECT_FALSE(dlg.PageControl->tabBar()->isVisible());
    // Two days and the total. Columns 1 and 2 hold the first and the last local time of the day:
    // 12:30:15.250 UTC becomes 15:30:15.250. Column 3 holds the count, 2 + 1 = 3 in the total row.
    ASSERT_EQ(dlg.LstMain->topLevelItemCount(), 3);
    EXPECT_EQ(dlg.LstMain->topLevelItem(0)->text(0), "10.05.2024");
    EXPECT_EQ(dlg.LstMain->topLevelItem(0)->text(1), "00:00:00.000");
    EXPECT_EQ(dlg.LstMain->topLevelItem(0)->text(2), "15:30:15.250");
    EXPECT_EQ(dlg.LstMain->topLevelItem(2)->text(0), "Всего");
    EXPECT_EQ(dlg.LstMain->topLevelItem(2)->text(3), "3");
    testing_support::grabToPng(&dlg, "JEvents_DaysStatNoReserve");
    entry->DBPair.MainDB->Disconnect();

    // An empty database: the total 0; with reserving both tabs.
    auto r = makeDb("Base/Reserve.fdb");
    r->db().detach();
    entry->DBPair.Reserving = true;
    jev::TfrmDBDaysStat both(*entry);
    both.show();
    EXPECT_TRUE(both.PageControl->tabBar()->isVisible());
    // Without events only the total row is left.
    ASSERT_EQ(both.LstReserve->topLevelItemCount(), 1);
    EXPECT_EQ(both.LstReserve->topLevelItem(0)->text(3), "0");
    testing_support::grabToPng(&both, "JEvents_DaysStat");
    entry->DBPair.MainDB->Disconnect();
    entry->DBPair.ReserveDB->Disconnect();
}

TEST_F(Tools, DayStatisticsAcrossTheSpringChangeOfBerlin) {
    // Replaces the Moscow zone of the fixture until the end of this test.
    Zone berlin("Europe/Berlin");
    auto m = makeDb("Base/Events.fdb");
    m->addGroup(5, "ALARMS", "Алармы", std::nullopt);
    // 31.03.2024 has 23 hours: [30.03 23:00, 31.03 22:00) UTC.
    event(*m, 5, utc(2024, 3, 30, 22, 59, 59), "30.03");
    // Taking every day as 24 hours would end 31.03 at 23:00 UTC and count the event of 22:00 UTC,
    // which is already midnight of 01.04 in summer time, one day too early. The right counts are
    // 1, 2, 1.
    event(*m, 5, utc(2024, 3, 30, 23), "31.03 first");
    event(*m, 5, utc(2024, 3, 31, 21, 59, 59), "31.03 last");
    event(*m, 5, utc(2024, 3, 31, 22), "01.04");
    std::vector<jev::TDayStatRow> rows;
    jev::ReadDaysStat(m->db(), rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Count, 1);
    EXPECT_EQ(rows[1].Count, 2);
    EXPECT_EQ(jev::DateOfDayNumber(rows[1].Day), QDate(2024, 3, 31));
    EXPECT_EQ(rows[2].Count, 1);
}

TEST_F(Tools, DeletingADatabaseFileConnectedLocalOrRemote) {
    auto m = makeDb("Base/Events.fdb");
    // The fixture lets go of the file, so the viewer's connection is the only one when the
    // database is dropped.
    m->db().detach();
    evs::TDBObject &db = *entry->DBPair.MainDB;
    ASSERT_TRUE(db.EnsureConnected(false));
    db.DeleteDBFile(); // dropped through the engine
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(m->path())));
    EXPECT_FALSE(db.Connected);

    // Not connectable, local: the file is removed.
    project.writeText("Base/Broken.fdb", "not a database");
    // The text file exists but cannot be attached as a database, which leads DeleteDBFile to the
    // plain removal of the file. A second call finds neither a database nor a file and throws.
    setFile(db, "Base/Broken.fdb");
    db.DeleteDBFile();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(project.path("Base/Broken.fdb"))));
    try {
        db.DeleteDBFile();
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(std::string(e.what()), "Файл БД\n" + project.path("Base/Broken.fdb") + "\nне найден!");
    }

    // A remote server that does not answer: nothing local is touched.
    project.writeText("Base/Remote.fdb", "x");
    // The name now refers to another computer, at an address reserved for documentation. A file
    // with the same path exists here, and it must not be taken for the remote one.
    db.ServerIsStation = false;
    db.ServerName = "192.0.2.1";
    db.FileName = project.path("Base/Remote.fdb");
    try {
        db.DeleteDBFile();
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("не найден!"), std::string::npos);
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(project.path("Base/Remote.fdb"))));

    bool files = false;
    // DelDBDlg returns only when its dialog is closed. The zero timer fires inside the dialog's
    // event loop and closes it from there; without it the test would wait for ever. The dialog is
    // found among the top-level widgets because the call offers no callback.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<jev::TfrmDelDBDlg *>(w)) {
                testing_support::grabToPng(d, "JEvents_DeleteDatabase");
                d->reject();
            }
    });
    EXPECT_EQ(jev::DelDBDlg(files), QDialog::Rejected);
    EXPECT_FALSE(files);
    // The flag comes back true only when the choice "with files" is confirmed; the rejected dialog
    // above left it false.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<jev::TfrmDelDBDlg *>(w)) {
                d->RdBtnWithFiles->setChecked(true);
                d->accept();
            }
    });
    EXPECT_EQ(jev::DelDBDlg(files), QDialog::Accepted);
    EXPECT_TRUE(files);
}

// ---- backup and restore ----

TEST_F(Tools, BackupThroughTheServicesRestoresWithGbakAndBack) {
    auto m = makeDb("Base/Events.fdb");
    m->addGroup(5, "ALARMS", "Алармы", std::nullopt);
    for (int i = 0; i < 3; ++i)
        event(*m, 5, utc(2024, 5, 10, 12, i), "b" + std::to_string(i));
    m->db().detach();
    const std::string before = testing_support::dumpEventsDb(m->path());
    // The tests do not type this name: it is what the dialog proposes, the database name with the
    // extension changed.
    const std::string bak = project.path("Base/Events.bak");

    QStringList lines;
    // The click on OK is posted with a zero timer so that it arrives once the dialog's event loop
    // runs. The log lines are copied when the dialog finishes, while the dialog still exists.
    auto runDialog = [&](bool backup) {
        return jev::ShowBackupRestoreDialog(*entry, backup, nullptr, [&](jev::TfrmBackpRestr &d) {
            QTimer::singleShot(0, &d, [&d] {
                if (d.windowTitle().startsWith("Создание"))
                    testing_support::grabToPng(&d, "JEvents_Backup");
                QTest::mouseClick(d.BtnOk, Qt::LeftButton);
            });
            QObject::connect(&d, &QDialog::finished, [&d, &lines] { lines = d.ShownLines; });
        });
    };
    Boxes boxes;
    ASSERT_EQ(runDialog(true), QDialog::Accepted) << boxes.all();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(bak)));
    EXPECT_GT(lines.size(), 5);
    EXPECT_TRUE(lines.join("\n").contains("LIST_EVENTS")) << lines.join("\n").toStdString();
    EXPECT_TRUE(boxes.contains("Успешное создание backup-копии в файл:\n" + bak));

    // Debian's gbak restores it elsewhere with the same rows.
    const std::string copy = project.path("Base/Copy.fdb");
    QProcess gbak;
    gbak.start("gbak", {"-c", "-user", "SYSDBA", QString::fromStdString(bak), QString::fromStdString(copy)});
    ASSERT_TRUE(gbak.waitForFinished(120000));
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().toStdString();
    // Comparing whole dumps, not just texts, shows that groups and generators survive the backup
    // as well.
    EXPECT_EQ(testing_support::dumpEventsDb(copy), before);

    // The existing backup file: "No" to the replace question changes nothing.
    const qint64 size = QFileInfo(QString::fromStdString(bak)).size();
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    // This dialog is not executed; its click handler is called directly. After "No" it must return
    // without starting any work, which Busy and the unchanged size confirm.
    jev::TfrmBackpRestr d(*entry, true);
    d.BtnOkClick();
    EXPECT_TRUE(boxes.contains("уже существует.\nХотите заменить его?"));
    EXPECT_FALSE(d.Busy());
    EXPECT_EQ(QFileInfo(QString::fromStdString(bak)).size(), size);
    // "Yes": the new backup is made beside the old one and takes its place once complete.
    ASSERT_TRUE(platform::replaceFile(bak, "an older backup"));
    // The old backup was overwritten with a marker text just above, so a changed content proves
    // that the file was really replaced.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    ASSERT_EQ(runDialog(true), QDialog::Accepted) << boxes.all();
    EXPECT_NE(platform::readFile(bak), "an older backup");
    // The pattern also matches names that merely begin with Events.bak, so a temporary file left
    // beside the backup would show up in the list.
    EXPECT_EQ(QDir(QString::fromStdString(project.path("Base"))).entryList({"Events.bak*"}), QStringList{"Events.bak"});

    // A restore from a file made by gbak -b brings back the rows deleted since.
    const std::string gbakFile = project.path("Base/ByGbak.bak");
    // The viewer's connection is closed so that gbak can open the database file itself.
    entry->DBPair.MainDB->Disconnect();
    gbak.start("gbak", {"-b", "-user", "SYSDBA", QString::fromStdString(m->path()), QString::fromStdString(gbakFile)});
    ASSERT_TRUE(gbak.waitForFinished(120000));
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().toStdString();
    {
        fb::Attachment db;
        db.attach(m->path(), "SYSDBA", "");
        db.exec("DELETE FROM LIST_EVENTS");
    }
    int r = jev::ShowBackupRestoreDialog(*entry, false, nullptr, [&](jev::TfrmBackpRestr &d) {
        // The name has to be set because the dialog proposes Events.bak and this backup was
        // written to another file. The rows deleted above return only if the restore replaces the
        // existing database.
        d.EdBkFName->setText(QString::fromStdString(gbakFile));
        QTimer::singleShot(0, &d, [&d] {
            testing_support::grabToPng(&d, "JEvents_Restore");
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        });
    });
    ASSERT_EQ(r, QDialog::Accepted) << boxes.all();
    entry->DBPair.MainDB->Disconnect();
    EXPECT_EQ(texts(m->path()).size(), 3u);
}

TEST_F(Tools, RestoreWithReservingAsksFirstAndEmptyNamesDisableOk) {
    auto m = makeDb("Base/Events.fdb");
    auto r = makeDb("Base/Reserve.fdb");
    m->db().detach();
    r->db().detach();
    entry->DBPair.Reserving = true;
    // The backup file has to exist but need not be valid, since both answers stop before the
    // restore begins.
    project.writeText("Base/Events.bak", "not a backup");
    // "No" and "Cancel" must act alike: one question, no further message and no work started.
    for (platform::MessageAnswer a : {platform::MessageAnswer::No, platform::MessageAnswer::Cancel}) {
        Boxes boxes;
        platform::queueMessageAnswer(a);
        jev::TfrmBackpRestr d(*entry, false);
        EXPECT_TRUE(d.RdGrpDBObj->isEnabled());
        d.BtnOkClick();
        EXPECT_TRUE(boxes.contains("Продолжить восстановление?"));
        EXPECT_EQ(boxes.size(), 1u) << boxes.all();
        EXPECT_FALSE(d.Busy());
    }
    // The reserve keeps the proposed file name; an empty name disables OK.
    jev::TfrmBackpRestr d(*entry, true);
    // Choosing the reserve switches the object to work on but leaves the file name alone, so the
    // name need not be entered again.
    const QString proposed = d.EdBkFName->text();
    d.RdBtnReserve->setChecked(true);
    EXPECT_EQ(d.Chosen, entry->DBPair.ReserveDB.get());
    EXPECT_EQ(d.EdBkFName->text(), proposed);
    d.EdBkFName->clear();
    EXPECT_FALSE(d.BtnOk->isEnabled());
    // Without reserving there is just one database, so the choice between main and reserve is
    // disabled.
    entry->DBPair.Reserving = false;
    jev::TfrmBackpRestr single(*entry, true);
    EXPECT_FALSE(single.RdGrpDBObj->isEnabled());
    entry->DBPair.MainDB->Disconnect();
    entry->DBPair.ReserveDB->Disconnect();
}

// ---- export to a new database ----

void checkAll(evs::TEvsConfig &cfg) {
    // Checks each group of each category, so that no group is left out when the events are loaded
    // afterwards.
    for (size_t c = 0; c < cfg.Categs.Count(); ++c)
        for (size_t g = 0; g < cfg.Categs[c]->Groups.Count(); ++g)
            cfg.Categs[c]->Groups[g]->Checked = true;
}

class Export : public Tools {
  protected:
    // Group numbers 40 and 41 are far from 1 so that renumbering in the export matters. The first
    // event fills the alarm, acknowledgement and passport fields, while the second leaves them at
    // their defaults to test the NULL columns.
    void SetUp() override {
        auto m = makeDb("Base/Events.fdb");
        m->addCategory(1, "Система", 1);
        m->addCategory(2, "Технология", 2);
        m->addGroup(40, "ALARMS", "Алармы", 2);
        m->addGroup(41, "MESSAGES", "Сообщения", 1);
        FixtureEvent a;
        a.groupId = 40;
        a.client = "10.0.0.1";
        a.time = utc(2024, 5, 10, 12);
        a.text = "аларм";
        a.type = 4;
        a.value = 1.5f;
        a.priority = 3;
        a.acked = true;
        a.ackUser = "Оператор";
        a.station = 3;
        a.passpType = 1;
        a.zoneGroup = 2;
        a.passpId = 10;
        a.passpTime = utc(2024, 5, 10, 11);
        m->addEvent(a);
        FixtureEvent b;
        b.groupId = 41;
        b.client = "10.0.0.2";
        b.time = utc(2024, 5, 10, 13);
        b.text = "сообщение";
        m->addEvent(b);
        m->db().detach();
        entry->LoadCategsFromDB(entry->DBPair.MainDB.get());
        config->Categs.Clear();
        config->Categs.MergeDBGroups(*entry, config->Icons);
        checkAll(*config);
        config->Events.Load(0, 0, true, true);
        entry->DBPair.MainDB->Disconnect();
        // A failed assertion in SetUp keeps the test body from running, so the two events below
        // are known to exist.
        ASSERT_EQ(config->Events.Count(), 2u);
        // Exact fractions that the list keeps in its date-times.
        e0 = config->Events[0];
        // e0 and e1 are copies, so the new times do not alter the events in the config's list.
        e0.Time = fb::dateTimeOfTimestamp({60000, 432001234});
        e1 = config->Events[1];
        // The last tick of the day is 863999999. With 0.6 of a tick added it rounds to 864000000,
        // a whole day, so the date must move on to 60001 and the ticks to 0 instead of storing a
        // time outside the day.
        e1.Time = fb::dateTimeOfTimestamp({60000, fb::kTicksPerDay - 1}) + 0.6 / 864000000.0;
        e1.AckTime = 0;
    }
    // The selection has one flag per row. With all flags 0 every given row is exported. Of
    // cancelAt only the sign counts: from zero up, the cancel flag is already set when OK is
    // clicked.
    int exportRows(const std::vector<const evs::TEvsEvent *> &rows, const std::vector<char> &selected,
                   const std::string &file, long long cancelAt = -1) {
        return jev::ShowExportToDBDialog(*config, rows, selected, nullptr, [&](jev::TfrmExpBD &d) {
            d.fDBCfg->EdFileBD->setText(QString::fromStdString(file));
            QTimer::singleShot(0, &d, [&d, cancelAt] {
                if (cancelAt >= 0)
                    d.State.Cancelled = true;
                QTest::mouseClick(d.BtnOk, Qt::LeftButton);
            });
        });
    }
    // The rows are handed over as pointers, so the events live in the fixture, longer than any
    // dialog that reads them.
    evs::TEvsEvent e0, e1;
};

TEST_F(Export, WritesRenumberedGroupsExactTimesAndTheMappedColumns) {
    const std::string file = project.path("Out/Exported.fdb");
    Boxes boxes;
    ASSERT_EQ(exportRows({&e0, &e1}, {0, 0}, file), QDialog::Accepted) << boxes.all();
    fb::Attachment db;
    db.attach(file, "SYSDBA", "");
    fb::Transaction tr(db, fb::Access::ReadOnly);
    // The join drops a group whose category is not in the new database, so two rows mean that both
    // references were carried over.
    auto groups = tr.query("SELECT G.GROUP_ID, G.GROUP_NAME, G.GROUP_CATEGORY, C.CATEGORY_DESCRIPTION FROM GROUPS_LIST "
                           "G JOIN CATEGORIES_LIST C ON C.CATEGORY_IDENT = G.GROUP_CATEGORY ORDER BY G.GROUP_ID");
    ASSERT_EQ(groups.size(), 2u);
    // Events are joined to groups by the new numbers, and the names then show whether each event
    // still belongs to its own group. Ordering by NUMBER gives the rows in the order of the
    // export.
    auto rows = tr.query("SELECT E.EVENT_TIME_UTC, E.EVENT_DATE_UTC, E.EVENT_TIME_LOCAL, G.GROUP_NAME, E.ALARM_ACK, "
                         "E.ALARM_ACK_TIME, E.ALARM_ACK_USER, E.STATIONID, E.PASSPID, E.PASSPTIME, E.ALARM_VALUE "
                         "FROM LIST_EVENTS E JOIN GROUPS_LIST G ON G.GROUP_ID = E.GROUP_ID ORDER BY E.NUMBER");
    tr.commit();
    ASSERT_EQ(rows.size(), 2u);
    // 12:00:00.1234 UTC is 15:00:00.1234 in Moscow.
    EXPECT_EQ(std::get<fb::Time>(rows[0][0]).ticks, 432001234u);
    EXPECT_EQ(std::get<fb::Time>(rows[0][2]).ticks, 540001234u);
    EXPECT_EQ(platform::fromCp1251(fb::asText(rows[0][3])), "ALARMS");
    EXPECT_EQ(fb::asInt(rows[0][4]), 1);
    // The event was acknowledged by a user but has no acknowledgement time, so the flag and the
    // user are written and the time stays NULL.
    EXPECT_TRUE(fb::isNull(rows[0][5]));
    EXPECT_EQ(platform::fromCp1251(fb::asText(rows[0][6])), "Оператор");
    EXPECT_EQ(fb::asInt(rows[0][7]), 3);
    EXPECT_EQ(fb::asInt(rows[0][8]), 10);
    EXPECT_FALSE(fb::isNull(rows[0][9]));
    EXPECT_DOUBLE_EQ(fb::asDouble(rows[0][10]), 1.5);
    // 23:59:59.99996 is stored at 00:00:00 of the next day; no passport gives NULLs.
    EXPECT_EQ(std::get<fb::Date>(rows[1][1]).days, 60001);
    EXPECT_EQ(std::get<fb::Time>(rows[1][0]).ticks, 0u);
    EXPECT_EQ(platform::fromCp1251(fb::asText(rows[1][3])), "MESSAGES");
    // An event that was not acknowledged gives NULL here, not 0.
    EXPECT_TRUE(fb::isNull(rows[1][4]));
    EXPECT_TRUE(fb::isNull(rows[1][7]));
    EXPECT_TRUE(fb::isNull(rows[1][8]));
    EXPECT_TRUE(fb::isNull(rows[1][9]));
    db.detach();

    // The new database loads in the viewer's list with the same events.
    evs::TEvsConfig other(project.projectFile());
    // A second config opens the file as an ordinary database of the project, so names and texts
    // are also checked through the viewer's own reading code.
    evs::TDBEvents *d = other.DBs.Add(project.projectFile(), 0);
    d->Checked = true;
    setFile(*d->DBPair.MainDB, file);
    d->LoadCategsFromDB(d->DBPair.MainDB.get());
    other.Categs.MergeDBGroups(*d, other.Icons);
    checkAll(other);
    other.Events.Load(0, 0, true, true);
    ASSERT_EQ(other.Events.Count(), 2u);
    EXPECT_EQ(other.Events[0].Text, "аларм");
    EXPECT_EQ(other.Events[0].Group->Name, "ALARMS");
    EXPECT_EQ(other.Events[1].Group->Name, "MESSAGES");
    d->DBPair.MainDB->Disconnect();
}

TEST_F(Export, SelectedRowsOnlyAndACancelLeavesNoFile) {
    const std::string file = project.path("Out/Selected.fdb");
    // Answers the question that a partial selection brings up; only the second row, e1, is then
    // exported.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    ASSERT_EQ(exportRows({&e0, &e1}, {0, 1}, file), QDialog::Accepted);
    EXPECT_EQ(texts(file), (std::vector<std::string>{"сообщение"}));
    fb::Attachment db;
    db.attach(file, "SYSDBA", "");
    // The new database receives both groups even though only one of them has an exported event.
    EXPECT_EQ(fb::asInt(db.query("SELECT COUNT(*) FROM GROUPS_LIST").at(0)[0]), 2);
    db.detach();

    const std::string cancelled = project.path("Out/Cancelled.fdb");
    // The flag is set before the export starts, and the dialog ends as rejected. The file must not
    // remain, not even as an empty database.
    EXPECT_EQ(exportRows({&e0, &e1}, {0, 0}, cancelled, 0), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(cancelled)));

    jev::TfrmExpBD dlg(*config, {&e0});
    dlg.show();
    EXPECT_FALSE(dlg.fDBCfg->BitBtnCreateDB->isVisible());
    EXPECT_EQ(dlg.DB->FileName, project.path("Base/ExpEvents.fdb"));
    testing_support::grabToPng(&dlg, "JEvents_ExportToDatabase");
}

// ---- connection frame ----

TEST_F(Tools, ConnectionFrameStoresLoadsCreatesTestsAndDeletes) {
    jev::TfrmDBCfg frame;
    // The relative name used below is resolved against this project file.
    frame.ProjectFile = project.projectFile();
    int changes = 0;
    frame.SetOnCfgChange([&] { ++changes; });
    // An empty station list: "Из проекта" off and disabled, the name edit shown.
    evs::TListJStations none;
    frame.SetStations(none);
    frame.show();
    EXPECT_FALSE(frame.ChBoxServerIsStation->isChecked());
    EXPECT_FALSE(frame.ChBoxServerIsStation->isEnabled());
    EXPECT_TRUE(frame.EdNameS->isVisible());
    EXPECT_TRUE(frame.BtnLoadFile->isEnabled());
    // A server name means that the database is elsewhere, so picking a file on this computer is
    // switched off until the name is cleared again.
    QTest::keyClicks(frame.EdNameS, "srv");
    EXPECT_FALSE(frame.BtnLoadFile->isEnabled());
    EXPECT_GT(changes, 0);
    frame.EdNameS->clear();

    // A station number not in the list: none selected; storing gives -1.
    evs::TListJStations stations;
    stations.Items.push_back({3, "Насосная", nullptr, "127.0.0.1"});
    frame.SetStations(stations);
    evs::TDBObject db;
    db.ServerIsStation = true;
    db.ServerStationId = 9;
    db.FileName = "Base/New.fdb";
    db.UserName = "SYSDBA";
    frame.LoadFromDBObject(db);
    EXPECT_EQ(frame.CmbBoxServerStationId->currentIndex(), -1);
    // The checkbox is switched on by hand so that storing goes through the station branch. With
    // nothing selected the old number 9 must not survive in the object.
    frame.ChBoxServerIsStation->setEnabled(true);
    frame.ChBoxServerIsStation->setChecked(true);
    frame.StoreToDBObject(db);
    EXPECT_EQ(db.ServerStationId, -1);
    EXPECT_EQ(frame.EdPsw->echoMode(), QLineEdit::Password);

    // Create, test and delete a local file.
    frame.ChBoxServerIsStation->setChecked(false);
    // With the checkbox off and the server name empty the file is local. The same file is then
    // created, tested and dropped through the buttons.
    frame.EdFileBD->setText("Base/New.fdb");
    Boxes boxes;
    QTest::mouseClick(frame.BitBtnCreateDB, Qt::LeftButton);
    EXPECT_TRUE(frame.Created) << boxes.all();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(project.path("Base/New.fdb"))));
    QTest::mouseClick(frame.BitBtnTestDBConnect, Qt::LeftButton);
    EXPECT_TRUE(boxes.contains("Соединение с файлом БД успешно установлено за ")) << boxes.all();
    // Dropping asks first: after "No" the file is still there, after "Yes" it is gone.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    QTest::mouseClick(frame.BitBtnDropDB, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(project.path("Base/New.fdb"))));
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    QTest::mouseClick(frame.BitBtnDropDB, Qt::LeftButton);
    EXPECT_TRUE(boxes.contains("Файл БД успешно удалён!")) << boxes.all();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(project.path("Base/New.fdb"))));
    // A test against a missing file shows only the connection error.
    boxes.clear();
    QTest::mouseClick(frame.BitBtnTestDBConnect, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u) << boxes.all();
    EXPECT_TRUE(boxes.contains("Ошибка при подключении к БД")) << boxes.all();
    testing_support::grabToPng(&frame, "JEvents_ConnectionFrame");
}

// ---- archive settings and copy ----

TEST(ArchiveSettings, NormalisationPeriodsAndDefaults) {
    // The cyclicity runs from day (0) through week, month, quarter and half-year to year (5).
    // Weeks begin on Monday: 15.05.2024 is a Wednesday and goes back to 13.05. The end is the
    // first day after the period, so periods join without gaps.
    struct Case {
        QDate date;
        int cyclicity;
        QDate start, end;
    } cases[] = {
        {QDate(2024, 5, 15), 0, QDate(2024, 5, 15), QDate(2024, 5, 16)},
        {QDate(2024, 5, 15), 1, QDate(2024, 5, 13), QDate(2024, 5, 20)},
        {QDate(2024, 5, 15), 2, QDate(2024, 5, 1), QDate(2024, 6, 1)},
        {QDate(2024, 5, 15), 3, QDate(2024, 4, 1), QDate(2024, 7, 1)},
        {QDate(2024, 9, 15), 4, QDate(2024, 7, 1), QDate(2025, 1, 1)},
        {QDate(2024, 9, 15), 5, QDate(2024, 1, 1), QDate(2025, 1, 1)},
    };
    for (const Case &c : cases) {
        const QDate s = jev::NormalizeArchiveStart(c.date, c.cyclicity);
        EXPECT_EQ(s, c.start) << c.cyclicity;
        EXPECT_EQ(jev::AddArchivePeriod(s, c.cyclicity), c.end) << c.cyclicity;
    }
    EXPECT_EQ(jev::AddArchivePeriod(QDate(2024, 1, 1), 3), QDate(2024, 4, 1));
    // A value outside the known range is treated as one day.
    EXPECT_EQ(jev::AddArchivePeriod(QDate(2024, 1, 1), 7), QDate(2024, 1, 2));

    evs::TDBArchiveCfg cfg;
    cfg.SetDefaults("/p/", 0, QDate(2024, 3, 15));
    // On 15 March the defaults select the last complete month, from 1 February up to but not
    // including 1 March.
    EXPECT_EQ(jev::DateOfDayNumber(cfg.NextStartDate), QDate(2024, 2, 1));
    EXPECT_EQ(jev::AddArchivePeriod(jev::DateOfDayNumber(cfg.NextStartDate), cfg.Cyclicity), QDate(2024, 3, 1));

    // The frame: a date picked in May with quarters becomes 1 April; an index outside 0..4 stores 5.
    jev::TframeDBArchCfg frame;
    frame.LoadFromArchiveCfg(cfg);
    int changes = 0;
    frame.SetOnCfgChange([&] { ++changes; });
    frame.CmbBoxCyclicityDBArch->setCurrentIndex(3);
    // Setting the date fires the frame's own handler, which moves it to the start of the quarter,
    // so the field never shows a date in the middle of a period.
    frame.DPickNextStartDateDBArch->setDate(QDate(2024, 5, 20));
    EXPECT_EQ(frame.DPickNextStartDateDBArch->date(), QDate(2024, 4, 1));
    EXPECT_GT(changes, 0);
    frame.CmbBoxCyclicityDBArch->setCurrentIndex(5);
    frame.StoreToArchiveCfg(cfg);
    EXPECT_EQ(cfg.Cyclicity, 5);
    EXPECT_EQ(frame.EdPsw->echoMode(), QLineEdit::Password);
    frame.ChBoxLimitStorageDBArch->setChecked(false);
    EXPECT_FALSE(frame.RxSpEdStorageMonthDBArch->isEnabled());
    frame.show();
    frame.resize(460, 360);
    testing_support::grabToPng(&frame, "JEvents_ArchiveSettings");
}

TEST_F(Tools, ArchiveCopyDialogCopiesTheIntervalAndReportsTheLibrary) {
    auto m = makeDb("Base/Events.fdb");
    m->addGroup(5, "ALARMS", "Алармы", std::nullopt);
    // In Moscow these are 31.01 23:59:59, 01.02 00:00 and 01.03 00:00. The interval of February
    // includes its start and excludes its end, so only the second event is copied.
    event(*m, 5, utc(2024, 1, 31, 20, 59, 59), "January");
    event(*m, 5, utc(2024, 1, 31, 21), "February");
    event(*m, 5, utc(2024, 2, 29, 21), "March");
    m->db().detach();
    config->Stations.LoadFromStationsIni(project.projectFile(), 0, config->DBs);
    entry->ArchiveCfg.SetDefaults(evs::projectFolder(project.projectFile()), 0, QDate(2024, 3, 15));
    entry->ArchiveCfg.ServerIsStation = false;
    entry->ArchiveCfg.Folder = "Archives";
    entry->ArchiveCfg.User = "SYSDBA";
    entry->ArchiveCfg.Password = "";

    Boxes boxes;
    std::string archive;
    int r = jev::MakeArchCopyDlg(*config, *entry, nullptr, [&](jev::TfrmMakeArchCopy &d) {
        // The dates come from the archive settings made above: the start, and the start plus one
        // period.
        EXPECT_EQ(d.DPickBegin->date(), QDate(2024, 2, 1));
        EXPECT_EQ(d.DPickEnd->date(), QDate(2024, 3, 1));
        EXPECT_EQ(d.EdPassword->echoMode(), QLineEdit::Password);
        QTimer::singleShot(0, &d, [&d, &archive] {
            testing_support::grabToPng(&d, "JEvents_MakeArchiveCopy");
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
            // The click returns while the copy is still running, so the state during the work can
            // be checked right here. The name of the archive is already known and is kept for the
            // checks after the dialog has closed.
            EXPECT_TRUE(d.Working());
            EXPECT_FALSE(d.BtnOk->isEnabled());
            EXPECT_TRUE(d.LblWait->isVisible());
            archive = d.ArchiveDatabase;
        });
    });
    ASSERT_EQ(r, QDialog::Accepted) << boxes.all();
    EXPECT_EQ(archive, "localhost:" + project.path("Archives/ArchiveEvs.fdb"));
    EXPECT_TRUE(boxes.contains("Успешное создание архивной копии БД 'Основная'.\nФайл архивной копии:\n" + archive));
    EXPECT_EQ(texts(project.path("Archives/ArchiveEvs.fdb")), (std::vector<std::string>{"February"}));

    // The same file again: the library's refusal after the dialog's text; the dialog stays open.
    boxes.clear();
    r = jev::MakeArchCopyDlg(*config, *entry, nullptr, [&](jev::TfrmMakeArchCopy &d) {
        QTimer::singleShot(0, &d, [&d] {
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
            // After an error the dialog stays open, and nobody would close it. The timer looks
            // every 50 ms and clicks Cancel only once the work has ended. As a child of the dialog
            // it disappears together with it.
            QTimer *t = new QTimer(&d);
            QObject::connect(t, &QTimer::timeout, &d, [&d] {
                if (!d.Working())
                    d.BtnCncl->click();
            });
            t->start(50);
        });
    });
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_TRUE(boxes.contains("Ошибка при создании архивной копии:\nФайл архивной БД уже существует")) << boxes.all();

    // A library without the events copy: the binding's text and no dialog.
    boxes.clear();
    // The callback would set this flag as soon as a dialog was made. The last argument names the
    // folder from which the library is loaded, so the missing function is found before that.
    bool shown = false;
    r = jev::MakeArchCopyDlg(
        *config, *entry, nullptr, [&](jev::TfrmMakeArchCopy &) { shown = true; },
        platform::programFolder() + "testmods/tprarchiver_noevs/");
    EXPECT_FALSE(shown);
    EXPECT_TRUE(boxes.contains("Не все функции найдены в библиотеке TprArchiver.so")) << boxes.all();
    entry->DBPair.MainDB->Disconnect();
}

} // namespace
