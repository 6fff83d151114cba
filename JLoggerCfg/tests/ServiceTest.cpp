// Statistics and clearing on archive databases made in temporary folders.
#include "DBService.h"

#include "Archive/ArchiveDb/ArchiveCreate.h"
#include "Archive/ArchiveDb/ArchiveStore.h"
#include "CommonUnits/JLgCfgTypes.h"
#include "EmbeddedDb.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/InstallSettings.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace jlgcfg;
using archivedb::Entry;

namespace {

// File times count in units of 100 ns, so one second is ten million of them.
constexpr int64_t kSec = 10000000;

using ScopedTZ = testing_support::ScopedZone;

// A UTC moment on day d of March 2026, independent of the zone a test sets. utc(9, 21, 0, 0) is
// the start of 9 March plus 75600 seconds.
int64_t utc(int d, int h, int m, int s) {
    return archivedb::dayStartFileTime({2026, 3, d}) + ((h * 60 + m) * 60 + s) * kSec;
}

Entry sample(int64_t t) {
    Entry e;
    e.recordTime = t;
    e.sample.TimeStamp = t;
    e.sample.TagQuality = 192;
    e.sample.ValueType = 1;
    e.sample.Value.AsFloat = 1.5f;
    return e;
}

// The reverse of utc(), cut to whole seconds. The month is left out because the samples are all in
// March 2026: 75599 seconds into the 9th gives "09 20:59:59".
std::string text(int64_t t) {
    const int64_t day = archivedb::dayStartFileTime(archivedb::dayOfFileTime(t));
    const archivedb::Day d = archivedb::dayOfFileTime(t);
    const int64_t s = (t - day) / kSec;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d %02d:%02d:%02d", d.day, int(s / 3600), int(s / 60 % 60), int(s % 60));
    return buf;
}

// One project folder with a station and a single version 10 database. Only the paths are set here;
// no archive file exists until makeMain runs, which the statistics test uses to get an unreadable
// database.
struct Fixture {
    testing_support::TempProject project;
    TJStation station;
    TJDB *db;
    std::vector<std::string> events;
    TServiceContext ctx;

    Fixture() {
        station.Init(project.folder(), 0, "Центральная");
        db = station.AddDB();
        db->Name = "Архив";
        db->Version = 10;
        db->IBMainCfg.FileName = project.path("Base/jdb.fdb");
        db->IBReservCfg.FileName = project.path("Base/jdb_r.fdb");
        ctx.ProjectFolder = project.folder();
        // The handler captures this, so a Fixture has to stay where it was built and must outlive
        // the dialogs that use ctx.
        ctx.WriteEvent = [this](const std::string &t) { events.push_back(t); };
    }
    void makeMain() {
        // Seven records on four UTC days, hence four day tables. The pairs at 20:59:59 and
        // 21:00:00 sit on either side of midnight in Moscow, so a bound that is off by one second
        // or taken in UTC changes the result.
        makeMain({archivedb::Chunk{1, {sample(utc(8, 12, 0, 0))}},
                  archivedb::Chunk{1, {sample(utc(9, 20, 59, 59)), sample(utc(9, 21, 0, 0))}},
                  archivedb::Chunk{1, {sample(utc(10, 12, 0, 0)), sample(utc(10, 20, 59, 59)),
                                       sample(utc(10, 21, 0, 0))}},
                  archivedb::Chunk{1, {sample(utc(11, 12, 0, 0))}}});
    }
    void makeMain(const std::vector<archivedb::Chunk> &chunks) {
        project.makeFolder("Base");
        archivedb::createArchiveFile(db->IBMainCfg.FileName, install::adminUser(), install::adminPassword(),
                                     db->GUID.toStdString(), "Архив", 10, 10);
        archivedb::ArchiveConnection c(db->IBMainCfg.FileName, install::adminUser(), install::adminPassword());
        c.open();
        c.writeChunks(chunks, true);
        // Shares the DATA_ prefix with day tables such as DATA_2026_03_10 but is not one of them.
        // Its single row lets a test prove that clearing left the table alone.
        c.db().execImmediate("CREATE TABLE DATA_OLD (X INTEGER)");
        c.db().start();
        c.db().exec("INSERT INTO DATA_OLD VALUES (1)");
        // Without the commit, other attachments would not see the row.
        c.db().commit();
    }
    // Opens a new connection for each reading, so the result is what the file holds and not the
    // state of an earlier connection. The 1 is the first field of the chunks written by makeMain,
    // and the upper bound lies far beyond any sample.
    std::vector<std::string> remaining() {
        archivedb::ArchiveConnection c(db->IBMainCfg.FileName, install::adminUser(), install::adminPassword());
        c.open();
        std::vector<std::string> out;
        for (const Entry &e : c.readRange(1, 0, INT64_MAX / 2))
            out.push_back(text(e.recordTime));
        return out;
    }
    // Tells a dropped day table from one that lost only some of its rows, which remaining() alone
    // can't show.
    size_t dayTables() {
        archivedb::ArchiveConnection c(db->IBMainCfg.FileName, install::adminUser(), install::adminPassword());
        c.open();
        return c.dayTables(true).size();
    }
};

// mode is also the index into the array of radio buttons, so both must keep the same order. first
// and second are days of March 2026, left is the expected content in reading order, and event is a
// fragment of the expected event text.
struct ClearCase {
    const char *name;
    int mode; // 0 all, 1 before, 2 after, 3 range
    int first, second;
    std::vector<std::string> left;
    size_t tables;
    const char *event;
};

// Moscow (UTC+3): local 10 March 00:00 is 9 March 21:00 UTC; local 11 March 00:00 is 10 March
// 21:00 UTC. Half-open bounds: "ранее" before begin, "после" from end on, the range between.
TEST(JLoggerCfgService, ClearingCases) {
    // The dialog's dates are local days, so the zone must be fixed before the bounds are worked
    // out.
    ScopedTZ tz("Europe/Moscow");
    platform::clearMessageAnswers();
    // Traced for 10 March: the range runs from 9 March 21:00 to 10 March 21:00 UTC, so "09
    // 21:00:00" goes and "10 21:00:00" stays. All four tables keep a row, hence 4. "Before"
    // empties only the table of the 8th and "after" only that of the 11th, hence 3 each.
    const std::vector<ClearCase> cases = {
        {"all", 0, 10, 10, {}, 0, "удалены все записи"},
        {"before", 1, 10, 10, {"09 21:00:00", "10 12:00:00", "10 20:59:59", "10 21:00:00", "11 12:00:00"}, 3,
         "удалены все записи ранее "},
        {"after", 2, 10, 10, {"08 12:00:00", "09 20:59:59", "09 21:00:00", "10 12:00:00", "10 20:59:59"}, 3,
         "удалены все записи после "},
        {"one day range", 3, 10, 10, {"08 12:00:00", "09 20:59:59", "10 21:00:00", "11 12:00:00"}, 4,
         "удалены все записи в диапазоне "},
    };
    for (const ClearCase &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.makeMain();
        // Guards against a clearing that seems to work only because the archive was empty from the
        // start.
        ASSERT_EQ(f.remaining().size(), 7u);
        TfrmClearDB dlg(*f.db, f.ctx);
        QRadioButton *rb[4] = {dlg.rbAll, dlg.rbBefore, dlg.rbAfter, dlg.rbRange};
        rb[c.mode]->setChecked(true);
        dlg.dtpFirst->setDate(QDate(2026, 3, c.first));
        dlg.dtpSecond->setDate(QDate(2026, 3, c.second));
        // The dialog is not on screen yet, so isVisible() would be false for everything;
        // isVisibleTo() tells what would show. "Before" takes its bound from the first date,
        // "after" from the second, and the range needs both.
        EXPECT_EQ(dlg.dtpFirst->isVisibleTo(&dlg), c.mode == 1 || c.mode == 3);
        EXPECT_EQ(dlg.dtpSecond->isVisibleTo(&dlg), c.mode >= 2);
        EXPECT_EQ(dlg.lblDash->isVisibleTo(&dlg), c.mode == 3);
        if (c.mode == 3)
            testing_support::grabToPng(&dlg, "JLoggerCfg_clear");
        ASSERT_TRUE(dlg.Execute());
        EXPECT_EQ(f.remaining(), c.left);
        EXPECT_EQ(f.dayTables(), c.tables);
        // One event per clearing, however many day tables it touched.
        ASSERT_EQ(f.events.size(), 1u);
        EXPECT_NE(f.events[0].find(std::string("Из БД 'Архив' (станция 'Центральная') ") + c.event), std::string::npos);
        // A foreign table of the prefix stays.
        EXPECT_NE(testing_support::runIsql(f.db->IBMainCfg.FileName, "SELECT COUNT(*) AS N FROM DATA_OLD;").find("1"),
                  std::string::npos);
    }
}

// Berlin's spring change (29 March 2026, 02:00 CET -> 03:00 CEST): local 29 March is 28 March
// 23:00 to 29 March 22:00 UTC, a day of 23 hours. Each chunk straddles one of those bounds.
TEST(JLoggerCfgService, ClearingAcrossBerlinsSpringChange) {
    ScopedTZ tz("Europe/Berlin");
    platform::clearMessageAnswers();
    // Adding a fixed 24 hours to the local start of the 29th (28 March 23:00 UTC) would end the
    // range at 29 March 23:00 UTC and wrongly take "29 22:00:00". In the last case the bound is
    // the end of the 28th, which is 28 March 23:00 UTC, so the whole table of the 29th goes and
    // one table is left.
    const std::vector<ClearCase> cases = {
        {"one day range", 3, 29, 29, {"28 22:59:59", "29 22:00:00"}, 2, "удалены все записи в диапазоне "},
        {"before", 1, 29, 29, {"28 23:00:00", "29 21:59:59", "29 22:00:00"}, 2, "удалены все записи ранее "},
        {"after", 2, 29, 29, {"28 22:59:59", "28 23:00:00", "29 21:59:59"}, 2, "удалены все записи после "},
        {"after the day before", 2, 28, 28, {"28 22:59:59"}, 1, "удалены все записи после "},
    };
    for (const ClearCase &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.makeMain({archivedb::Chunk{1, {sample(utc(28, 22, 59, 59)), sample(utc(28, 23, 0, 0))}},
                    archivedb::Chunk{1, {sample(utc(29, 21, 59, 59)), sample(utc(29, 22, 0, 0))}}});
        TfrmClearDB dlg(*f.db, f.ctx);
        QRadioButton *rb[4] = {dlg.rbAll, dlg.rbBefore, dlg.rbAfter, dlg.rbRange};
        rb[c.mode]->setChecked(true);
        dlg.dtpFirst->setDate(QDate(2026, 3, c.first));
        dlg.dtpSecond->setDate(QDate(2026, 3, c.second));
        ASSERT_TRUE(dlg.Execute());
        EXPECT_EQ(f.remaining(), c.left);
        EXPECT_EQ(f.dayTables(), c.tables);
        ASSERT_EQ(f.events.size(), 1u);
        EXPECT_NE(f.events[0].find(c.event), std::string::npos) << f.events[0];
    }
}

// A day table that another attachment uses (as the running logger's prepared statements do):
// the server's refusal is shown, nothing is cleared and no event is recorded.
TEST(JLoggerCfgService, ATableHeldByAnotherAttachmentGivesTheServersMessage) {
    ScopedTZ tz("Europe/Moscow");
    Fixture f;
    f.makeMain();
    fb::Attachment logger;
    logger.attach(f.db->IBMainCfg.FileName, install::adminUser(), install::adminPassword());
    // The transaction and the fetched statement stay open across Execute(); they are what keeps
    // the table in use.
    fb::Transaction tr(logger);
    fb::Statement held(tr, "SELECT COUNT(*) FROM \"DATA_2026_03_10\"");
    held.execute();
    ASSERT_TRUE(held.fetch());
    std::vector<std::string> shown;
    // Collects the text in place of a message box, which would wait for a person, and answers 1,
    // the value used for OK.
    SetConfigMessageHandler([&](const std::string &text, const std::string &, int) {
        shown.push_back(text);
        return 1;
    });
    TfrmClearDB dlg(*f.db, f.ctx);
    dlg.rbAll->setChecked(true);
    EXPECT_FALSE(dlg.Execute());
    // The handler refers to the local shown, so it is removed before that goes out of scope.
    SetConfigMessageHandler({});
    ASSERT_EQ(shown.size(), 1u);
    // rfind from position 0 matches only at the start, so this is a prefix test. The server's own
    // text has to follow, as the next check shows.
    EXPECT_EQ(shown[0].rfind("Ошибка при удалении данных из БД:\n", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("in use"), std::string::npos) << shown[0];
    EXPECT_TRUE(f.events.empty());
    tr.rollback();
    // Clearing is all or nothing: the three tables that nobody held are untouched as well.
    EXPECT_EQ(f.remaining().size(), 7u);
    EXPECT_EQ(f.dayTables(), 4u);
}

// The same table held by another process (isql-fb with an open transaction): refused while it
// runs; once that process is killed mid-transaction the engine releases the table and the
// clearing goes through.
TEST(JLoggerCfgService, ATableHeldByAnotherProcessIsClearedOnceThatProcessIsKilled) {
    ScopedTZ tz("Europe/Moscow");
    Fixture f;
    f.makeMain();
    // Comes before the start, since a child process takes over the environment as it is at that
    // moment.
    platform::ensureFirebirdEnvironment();
    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start("isql-fb", {"-q", "-user", QString::fromStdString(install::adminUser()), "-password",
                             QString::fromStdString(install::adminPassword()),
                             QString::fromStdString(f.db->IBMainCfg.FileName)});
    ASSERT_TRUE(holder.waitForStarted(10000));
    // There is no COMMIT and the input channel stays open, so isql-fb waits for more input with
    // its transaction active and the table in use.
    holder.write("SELECT 'held' || COUNT(*) FROM \"DATA_2026_03_10\";\n");
    QByteArray out;
    // Waits up to 200 times 100 ms, about 20 seconds. The output may arrive in pieces, so it is
    // gathered; the word "held" proves that the query ran before the dialog tries to clear.
    for (int i = 0; i < 200 && !out.contains("held"); ++i) {
        holder.waitForReadyRead(100);
        out += holder.readAll();
    }
    ASSERT_TRUE(out.contains("held")) << out.toStdString();
    std::vector<std::string> shown;
    SetConfigMessageHandler([&](const std::string &text, const std::string &, int) {
        shown.push_back(text);
        return 1;
    });
    {
        TfrmClearDB dlg(*f.db, f.ctx);
        dlg.rbAll->setChecked(true);
        EXPECT_FALSE(dlg.Execute());
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("in use"), std::string::npos) << shown[0];
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(f.dayTables(), 4u);

    holder.kill(); // SIGKILL: no rollback, no detach
    ASSERT_TRUE(holder.waitForFinished(10000));
    shown.clear();
    bool cleared = false;
    // The engine may need a moment to notice that the process is gone, so a refusal is retried up
    // to five times, each with a new dialog. The last message is printed if none succeeds.
    for (int attempt = 0; attempt < 5 && !cleared; ++attempt) {
        TfrmClearDB dlg(*f.db, f.ctx);
        dlg.rbAll->setChecked(true);
        cleared = dlg.Execute();
    }
    SetConfigMessageHandler({});
    EXPECT_TRUE(cleared) << (shown.empty() ? std::string() : shown.back());
    EXPECT_TRUE(f.remaining().empty());
    EXPECT_EQ(f.dayTables(), 0u);
    // The refused attempts must not have recorded anything; only the one that cleared does.
    ASSERT_EQ(f.events.size(), 1u);
}

// The old layout: one table DATA with the date and the milliseconds of the day.
TEST(JLoggerCfgService, ClearingVersion9) {
    // 75599000 ms is 20:59:59 and 75600000 ms is 21:00:00 UTC. The local 10 March in Moscow runs
    // from 9 March 21:00 to 10 March 21:00 UTC, so rows 2 and 3 go and 1 and 4 stay. A filter on
    // the date column alone would remove 3 and 4.
    ScopedTZ tz("Europe/Moscow");
    Fixture f;
    // Set before the dialog is made, as the version tells it which table layout to expect.
    f.db->Version = 9;
    f.project.makeFolder("Base");
    testing_support::EmbeddedDb edb(f.db->IBMainCfg.FileName);
    edb.isql("CREATE TABLE DATA (CLIENT_DATE DATE, CLIENT_TIME_MSEC INTEGER, V INTEGER);\n"
             "INSERT INTO DATA VALUES ('2026-03-09', 75599000, 1);\n"
             "INSERT INTO DATA VALUES ('2026-03-09', 75600000, 2);\n"
             "INSERT INTO DATA VALUES ('2026-03-10', 75599000, 3);\n"
             "INSERT INTO DATA VALUES ('2026-03-10', 75600000, 4);\n");
    TfrmClearDB dlg(*f.db, f.ctx);
    dlg.rbRange->setChecked(true);
    dlg.dtpFirst->setDate(QDate(2026, 3, 10));
    dlg.dtpSecond->setDate(QDate(2026, 3, 10));
    ASSERT_TRUE(dlg.Execute());
    // The inner ORDER BY gives LIST a fixed order, so the text can be compared as "1,4".
    const std::string out = edb.isql("SELECT LIST(V) AS L FROM (SELECT V FROM DATA ORDER BY V);");
    EXPECT_NE(out.find("1,4"), std::string::npos) << out;
}

TEST(JLoggerCfgService, UnreachableReserveWithNoLeavesBothFiles) {
    Fixture f;
    f.makeMain();
    f.db->Reserving = true;
    // The folder "missing" is never created, so the reserve file can't be opened while the main
    // one can.
    f.db->IBReservCfg.FileName = f.project.path("missing/jdb_r.fdb");
    platform::clearMessageAnswers();
    // The configurator's boxes as the main window shows them (answers queued by the test).
    SetConfigMessageHandler([](const std::string &text, const std::string &caption, int flags) {
        const auto a = platform::askMessageBox(QString::fromStdString(caption), QString::fromStdString(text),
                                               platform::MessageIcon::Question,
                                               (flags & 15) == 3 ? platform::MessageButtons::YesNoCancel
                                                                 : platform::MessageButtons::Ok);
        // The handler's results follow the Windows message box codes: 6 for Yes, 7 for No, and 1
        // for any other answer.
        return a == platform::MessageAnswer::Yes ? 6 : a == platform::MessageAnswer::No ? 7 : 1;
    });
    // Answers must be queued before Execute(), which asks its question while it runs.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    TfrmClearDB dlg(*f.db, f.ctx);
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(f.remaining().size(), 7u);
    EXPECT_EQ(f.dayTables(), 4u);
    EXPECT_TRUE(f.events.empty());
    // "Yes" clears the main file alone.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    // Queued in the order in which the boxes are expected: first Yes to the question, then OK.
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    // The same dialog is run a second time after its refusal. No mode was chosen, so this also
    // relies on the dialog starting with "all".
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(f.dayTables(), 0u);
    platform::clearMessageAnswers();
    SetConfigMessageHandler({});
}

TEST(JLoggerCfgService, ReserveClearedTogetherWithMain) {
    Fixture f;
    f.makeMain();
    f.db->Reserving = true;
    // Needs the Base folder, which makeMain has already created.
    archivedb::createArchiveFile(f.db->IBReservCfg.FileName, install::adminUser(), install::adminPassword(),
                                 f.db->GUID.toStdString(), "Архив", 10, 10);
    {
        // The block closes this connection before the clearing, so the test itself doesn't keep
        // the reserve's table in use.
        archivedb::ArchiveConnection c(f.db->IBReservCfg.FileName, install::adminUser(), install::adminPassword());
        c.open();
        c.writeChunks({archivedb::Chunk{1, {sample(utc(8, 12, 0, 0))}}}, true);
    }
    TfrmClearDB dlg(*f.db, f.ctx);
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(f.dayTables(), 0u);
    archivedb::ArchiveConnection c(f.db->IBReservCfg.FileName, install::adminUser(), install::adminPassword());
    c.open();
    EXPECT_TRUE(c.dayTables(true).empty());
}

TEST(JLoggerCfgService, DayStatistics) {
    Fixture f;
    f.makeMain();
    TfrmDBDaysStat form(*f.db, f.ctx);
    EXPECT_FALSE(form.pnlReserv->isVisibleTo(&form));
    ASSERT_TRUE(form.LoadStats(false));
    ASSERT_EQ(form.lvStats->topLevelItemCount(), 4);
    // Row 1 is the table of 9 March. The columns after the day are the first time, the last time
    // and the number of records, with times as stored in UTC.
    QTreeWidgetItem *day9 = form.lvStats->topLevelItem(1);
    EXPECT_EQ(day9->text(1).toStdString(), "20:59:59");
    EXPECT_EQ(day9->text(2).toStdString(), "21:00:00");
    EXPECT_EQ(day9->text(3).toStdString(), "2");
    EXPECT_EQ(form.lblTotal->text().toStdString(), "Всего записей в БД: 7");
    EXPECT_TRUE(form.lblTotal->isVisibleTo(&form));
    form.resize(460, 300);
    testing_support::grabToPng(&form, "JLoggerCfg_stats");

    // An unreadable main file without reserving: the window is not shown at all.
    Fixture g;
    bool shown = false;
    // Fires only if an event loop runs, which is the case when a modal window opens. Such a window
    // is noted and closed, so a failure shows up as a failed check and not as a test that hangs.
    QTimer::singleShot(500, [&] {
        if (QApplication::activeModalWidget()) {
            shown = true;
            QApplication::activeModalWidget()->close();
        }
    });
    ShowDBDaysStat(*g.db, g.ctx, nullptr);
    EXPECT_FALSE(shown);
}

} // namespace
