// Archive copies through the archive-copy library on databases made in temporary folders.
#include "ArchCopy.h"

#include "Archive/ArchiveDb/ArchiveCreate.h"
#include "Archive/ArchiveDb/ArchiveStore.h"
#include "CommonUnits/JLgCfgTypes.h"
#include "CommonUnits/Tprarchiverexp.h"
#include "EmbeddedDb.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/InstallSettings.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Screenshot.h"
#include "TempProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <mutex>

using namespace jlgcfg;
using archivedb::Entry;

namespace {

// Makes a real archive database in a temporary project, copies one period of it through the dialog
// and reads the copy back with a separate connection. Fixture supplies the settings, the source
// file and the list of recorded events, while Messages catches the texts that would otherwise go
// to a message box. Times are 64-bit counts of ten million units to the second. The period is
// checked against Moscow midnights, so that test sets the time zone before it builds anything
// else.
constexpr int64_t kSec = 10000000;

// Sets TZ for one scope and puts the former state back. The old value is copied before setenv,
// which may invalidate the pointer from getenv, and `had` tells a variable that was absent from
// one that was empty. Each change is followed by tzset so that the C library takes it up.
struct ScopedTZ {
    std::string old;
    bool had = false;
    explicit ScopedTZ(const char *tz) {
        if (const char *v = std::getenv("TZ"))
            old = v, had = true;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTZ() {
        if (had)
            ::setenv("TZ", old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
};

// Seconds of the day are added to the start of the day: 21:00:00 gives (21 * 60 + 0) * 60 = 75600
// seconds, or 756000000000 units. The product is 64-bit because kSec is.
int64_t utc(int y, int mo, int d, int h, int m, int s) {
    return archivedb::dayStartFileTime({y, mo, d}) + ((h * 60 + m) * 60 + s) * kSec;
}

// The same time goes into the record and into its sample. The other fields are constant, so the
// tests tell samples apart by parameter and time alone.
Entry sample(int64_t t) {
    Entry e;
    e.recordTime = t;
    e.sample.TimeStamp = t;
    e.sample.TagQuality = 192;
    e.sample.ValueType = 1;
    e.sample.Value.AsFloat = 2.5f;
    return e;
}

// Counts whole days from 30 December 1899, the zero of TDateTime: 1 January 2026 is 46023.
double tdate(int y, int m, int d) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

struct Messages {
    // The installed handler keeps its own reference, so the list stays valid for as long as a copy
    // of the handler exists. The mutex sits beside the lines it guards.
    std::shared_ptr<std::pair<std::mutex, std::vector<std::string>>> lines =
        std::make_shared<std::pair<std::mutex, std::vector<std::string>>>();
    Messages() {
        auto l = lines;
        SetConfigMessageHandler([l](const std::string &text, const std::string &, int) {
            std::lock_guard g(l->first);
            l->second.push_back(text);
            return 1;
        });
    }
    ~Messages() { SetConfigMessageHandler({}); }
    // Gives an empty string when nothing was reported, so a comparison fails cleanly where back()
    // on an empty vector would be undefined.
    std::string last() {
        std::lock_guard g(lines->first);
        return lines->second.empty() ? std::string() : lines->second.back();
    }
};

// One database, described twice: as settings in `station` and as a file on disk. `db` points into
// `station`, and the event callback in `ctx` captures this object, so a Fixture has to stay where
// it was built.
struct Fixture {
    testing_support::TempProject project;
    TJStation station;
    TJDB *db;
    std::vector<std::string> events;
    TServiceContext ctx;
    std::vector<TArchStation> stations{{"Центральная", 0, "127.0.0.1"}};

    explicit Fixture(int extraChunks = 0) {
        station.Init(project.folder(), 0, "Центральная");
        db = station.AddDB();
        db->GUID = platform::Guid::create();
        db->Name = "Архив";
        db->IBMainCfg.FileName = "Base/jdb.fdb";
        db->IBMainCfg.ServerIsStation = false;
        db->IBMainCfg.ServerName = "localhost";
        db->ArchiveCfg.ServerIsStation = false;
        db->ArchiveCfg.Server.clear();
        db->ArchiveCfg.Folder = "Archives";
        db->ArchiveCfg.ReadOnly = true;
        // Cyclicity 3 is a quarter, so with the start on 1 January 2026 the period ends on 1
        // April.
        db->ArchiveCfg.Cyclicity = 3;
        db->ArchiveCfg.NextStartDate = tdate(2026, 1, 1);
        auto p = std::make_unique<TDBParam>();
        p->ParID = 1;
        p->Key = {0, 1, 1, 10};
        p->DB = db;
        db->Params.push_back(std::move(p));
        ctx.ProjectFolder = project.folder();
        ctx.WriteEvent = [this](const std::string &t) { events.push_back(t); };
        project.makeFolder("Base");
        const std::string file = project.path("Base/jdb.fdb");
        archivedb::createArchiveFile(file, install::adminUser(), install::adminPassword(), db->GUID.toStdString(),
                                     "Архив", 10, 10);
        archivedb::ArchiveConnection c(file, install::adminUser(), install::adminPassword());
        c.open();
        c.db().start();
        // The file gets parameters 1 and 2 with passports 10 and 11, but the settings list just
        // parameter 1. The copy has to leave the second one out.
        for (int id : {1, 2})
            c.db().exec("INSERT INTO ParamsInfo (PARAMID, STATIONID, PASSPTYPE, PASSPGROUP, PASSPID) VALUES (?, 0, 1, 1, ?)",
                        {int64_t(id), int64_t(9 + id)});
        c.db().commit();
        // Moscow is at UTC+3, so its midnight is 21:00 UTC of the day before. Parameter 1 has a
        // sample one second before and one exactly at each end of the quarter, plus one in the
        // middle. Parameter 2 has a sample at that same middle moment.
        std::vector<archivedb::Chunk> chunks = {
            {1, {sample(utc(2025, 12, 31, 20, 59, 59)), sample(utc(2025, 12, 31, 21, 0, 0))}},
            {1, {sample(utc(2026, 2, 15, 12, 0, 0))}},
            {1, {sample(utc(2026, 3, 31, 20, 59, 59)), sample(utc(2026, 3, 31, 21, 0, 0))}},
            {2, {sample(utc(2026, 2, 15, 12, 0, 0))}}};
        // Each extra sample is a chunk of its own, 10 seconds after the previous one. With 2500 of
        // them the last falls at 06:56:30 UTC on 16 February, still inside the period.
        for (int i = 0; i < extraChunks; ++i)
            chunks.push_back({1, {sample(utc(2026, 2, 16, 0, 0, 0) + int64_t(i) * 10 * kSec)}});
        c.writeChunks(chunks, true);
    }
};

TEST(JLoggerCfgArchCopy, PeriodEnds) {
    const double jan1 = tdate(2026, 1, 1);
    // Each pair is a cyclicity and the end expected for a start on 1 January: 1 is a week, 2 a
    // month, 3 a quarter, 4 half a year, 5 a year and 0 a single day.
    const std::pair<int, QDate> cases[] = {{1, QDate(2026, 1, 8)}, {2, QDate(2026, 2, 1)}, {3, QDate(2026, 4, 1)},
                                           {4, QDate(2026, 7, 1)}, {5, QDate(2027, 1, 1)}, {0, QDate(2026, 1, 2)}};
    for (const auto &[cyclicity, end] : cases)
        EXPECT_EQ(ArchivePeriodEnd(jan1, cyclicity), tdate(end.year(), end.month(), end.day())) << cyclicity;
}

TEST(JLoggerCfgArchCopy, CopiesExactlyThePeriodOfTheListedParameters) {
    ScopedTZ tz("Europe/Moscow");
    Messages messages;
    Fixture f;
    TTprArchiver lib;
    ASSERT_TRUE(lib.Loaded) << lib.ErrorText;
    TfrmMakeArchCopy dlg(*f.db, lib, f.stations, f.ctx);
    EXPECT_EQ(dlg.dtEnd->date(), QDate(2026, 4, 1));
    EXPECT_EQ(dlg.edPassword->echoMode(), QLineEdit::Password);
    testing_support::grabToPng(&dlg, "JLoggerCfg_archcopy");
    // A file without a folder lies in the project folder; ".." is refused.
    std::string error;
    bool local = false;
    EXPECT_EQ(dlg.Target(error, local), "localhost:" + f.project.folder() + "Archives/Archive.fdb");
    EXPECT_TRUE(local);
    dlg.edFile->setText("../outside.fdb");
    EXPECT_EQ(dlg.Target(error, local), "");
    EXPECT_FALSE(error.empty());
    dlg.edFile->setText("copy.fdb");
    ASSERT_TRUE(dlg.Execute()) << messages.last();
    const std::string copy = f.project.folder() + "copy.fdb";
    ASSERT_TRUE(QFile::exists(QString::fromStdString(copy)));
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0], "Для БД 'Архив' создан файл архивной копии: localhost:" + copy);
    {
        // The inner block ends the transaction first and then the connection, before isql opens
        // the same file.
        archivedb::ArchiveConnection c(copy, install::adminUser(), install::adminPassword());
        c.open();
        std::vector<int64_t> times;
        for (const Entry &e : c.readRange(1, 0, INT64_MAX / 2))
            times.push_back(e.recordTime);
        // The period includes its start and excludes its end: the sample at 21:00:00 on 31
        // December is copied, the one at 21:00:00 on 31 March is not. Three of the five samples of
        // parameter 1 remain.
        EXPECT_EQ(times, (std::vector<int64_t>{utc(2025, 12, 31, 21, 0, 0), utc(2026, 2, 15, 12, 0, 0),
                                               utc(2026, 3, 31, 20, 59, 59)}));
        // The sample of parameter 2 lies within the period, so it can be absent only because the
        // settings do not list that parameter.
        EXPECT_TRUE(c.readRange(2, 0, INT64_MAX / 2).empty());
        fb::Transaction tr(c.db(), fb::Access::ReadOnly);
        auto rows = tr.query("SELECT PARAMID FROM ParamsInfo");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(fb::asInt(rows[0][0]), 1);
    }
    // Read-only: an insert is refused.
    const std::string out = testing_support::runIsql(copy, "INSERT INTO ParamsInfo (PARAMID, STATIONID, PASSPTYPE, "
                                                           "PASSPGROUP, PASSPID) VALUES (5, 0, 1, 1, 50);");
    EXPECT_NE(out.find("read-only"), std::string::npos) << out;
    // An existing target is never overwritten.
    TfrmMakeArchCopy again(*f.db, lib, f.stations, f.ctx);
    again.edFile->setText("copy.fdb");
    EXPECT_FALSE(again.Execute());
    EXPECT_NE(messages.last().find("уже существует"), std::string::npos);
}

TEST(JLoggerCfgArchCopy, CancelLeavesNoFileAndIsReported) {
    Messages messages;
    Fixture f(2500);
    TTprArchiver lib;
    ASSERT_TRUE(lib.Loaded) << lib.ErrorText;
    TfrmMakeArchCopy dlg(*f.db, lib, f.stations, f.ctx);
    dlg.edFile->setText("cancelled.fdb");
    // The timer fires once Execute lets events through, so the checks and the click happen in the
    // middle of the copy. If Execute never processed events, the click would not come and the copy
    // would run to its end.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_TRUE(dlg.Busy);
        EXPECT_FALSE(dlg.btnOk->isEnabled());
        dlg.btnCancel->click(); // "Отмена" while the copy runs
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(messages.last(), "Создание архивной копии прервано");
    EXPECT_TRUE(f.events.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(f.project.folder() + "cancelled.fdb")));
}

TEST(JLoggerCfgArchCopy, MissingLibraryGivesTheBindingsText) {
    Messages messages;
    Fixture f;
    testing_support::TempFolder empty;
    ShowMakeArchCopy(*f.db, f.stations, f.ctx, nullptr, empty.path());
    // A second binding to the same empty folder supplies the expected text, so the test does not
    // repeat its wording.
    TTprArchiver missing(empty.path());
    EXPECT_FALSE(missing.Loaded);
    EXPECT_EQ(messages.last(), missing.ErrorText);
}

} // namespace
