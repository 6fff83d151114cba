// EventToolsBench [sizes...]
//
// The viewer's database tools on the embedded engine: synchronisation rows/s and export to a new
// database rows/s for each size (default 100 000 and 1 000 000 events), beside a plain insert of
// the same rows through the Firebird layer in one transaction (the reference; ratios printed);
// the per-day statistics over one year of one-minute events (queries and time); clearing
// 1 000 000 events by a range.
#include "Cleargrp.h"
#include "Exptobd.h"
#include "Jevsdbdaysstat.h"
#include "Synchro.h"

#include "EventsFixture.h"
#include "JLoggerDBCall.h"
#include "Jevstypes.h"
#include "Platform/FirebirdEnv.h"

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
// Expects the earlier point first; swapped arguments give a negative time, and so negative rates.
double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A failure comes back as text in error, and a non-empty text ends the process with code 1.
// Callers can therefore use the returned path at once, without a check of their own.
std::string createDb(const std::string &file) {
    std::string error;
    evs::createEventsDatabase(file, "SYSDBA", "", false, error);
    if (!error.empty()) {
        std::printf("database %s not created: %s\n", file.c_str(), error.c_str());
        std::exit(1);
    }
    return file;
}

// The seven placeholders are bound by position, 0 to 6, in fill(), so a change to the column order
// must be made there too. GROUP_ID is fixed at 1, the group that fill() inserts before the events.
const char *const kInsert = "INSERT INTO LIST_EVENTS (GROUP_ID, CLIENT_ID, EVENT_TIMESTAMP, EVENT_DATE_UTC, "
                            "EVENT_TIME_UTC, EVENT_DATE_LOCAL, EVENT_TIME_LOCAL, EVENT_TEXT, NUMBER, EVENT_TYPE, "
                            "ALARM_PRIORITY) VALUES (1, '10.0.0.1', ?, ?, ?, ?, ?, ?, ?, 0, 0)";

// n events one interval apart from 1 January 2024, through one prepared insert in one transaction.
double fill(const std::string &file, long long n, double stepDays) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", "");
    std::printf("filling %s\n", file.c_str());
    db.exec("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_TIMESTAMP, GROUP_CREATE, GROUP_DESCRIPTION) "
            "VALUES (1, 'ALARMS', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 'Alarms')");
    const double start = testing_support::utc(2024, 1, 1);
    // The clock starts after the attachment and the group row, so the result covers preparing the
    // insert, the rows and the commit.
    auto t0 = Clock::now();
    {
        // The inner block makes the statement and then the transaction end before the clock is
        // read.
        fb::Transaction tr(db);
        fb::Statement ins(tr, kInsert);
        for (long long i = 0; i < n; ++i) {
            // Each time is computed from i instead of by repeated addition, so rounding errors
            // don't pile up. With a step of 1/1440 day, row 90 falls at 01:30.
            const fb::Timestamp ts = fb::timestampOfDateTime(start + double(i) * stepDays);
            ins.bind(0, ts);
            ins.bind(1, fb::Date{ts.days});
            ins.bind(2, fb::Time{ts.ticks});
            // The local columns get the same date and time as the UTC ones; no zone shift is
            // applied.
            ins.bind(3, fb::Date{ts.days});
            ins.bind(4, fb::Time{ts.ticks});
            ins.bind(5, std::string("event text of a benchmark row"));
            ins.bind(6, int64_t(i + 1));
            ins.execute();
        }
        tr.commit();
    }
    return seconds(t0, Clock::now());
}

} // namespace

int run(int argc, char **argv);

// By the time the message is printed, the locals of run() are destroyed, and the temporary folder
// with its databases is removed with them.
int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
}

int run(int argc, char **argv) {
    // The last argument 0 keeps a value already set by the caller. The platform must be chosen
    // before QApplication is constructed, because its constructor loads the platform plugin.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Europe/Moscow", 0);
    setenv("VERAN_NO_MESSAGE_BOXES", "1", 0);
    QApplication app(argc, argv);
    platform::ensureFirebirdEnvironment();
    std::vector<long long> sizes;
    // QApplication has already taken the options it knows out of argc and argv, so they are not
    // read as sizes.
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoll(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000};
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";

    for (long long n : sizes) {
        const std::string src = createDb(folder + "src" + std::to_string(n) + ".fdb");
        const double plain = fill(src, n, 1.0 / 86400);
        // The divisor of both ratios below: 50 000 rows/s against a plain 100 000 prints 0.50.
        const double plainRate = double(n) / plain;
        std::printf("%lld events: plain insert through the Firebird layer %.0f rows/s (%.2f s)\n", n, plainRate, plain);

        const std::string dst = createDb(folder + "dst" + std::to_string(n) + ".fdb");
        jev::TSyncState state;
        auto t0 = Clock::now();
        jev::CopyAllTables({src, "SYSDBA", "", "NONE", {}}, {dst, "SYSDBA", "", "NONE", {}}, state);
        const double sync = seconds(t0, Clock::now());
        std::printf("%lld events: synchronisation %.0f rows/s (%.2f s), %.2f of the plain insert\n", n,
                    double(n) / sync, sync, (double(n) / sync) / plainRate);

        // Export: the list's rows of the events just written.
        evs::TEvsConfig cfg(folder + "Bench.vpr");
        evs::TDBEvents *entry = cfg.DBs.Add(cfg.ProjectFile, 0);
        entry->Checked = true;
        entry->DBPair.MainDB->ServerIsStation = false;
        entry->DBPair.MainDB->FileName = src;
        entry->DBPair.MainDB->UserName = "SYSDBA";
        // The order matters: groups are read from the database, merged into the configuration's
        // categories, and only then ticked, since the loop walks the merged lists.
        entry->LoadCategsFromDB(entry->DBPair.MainDB.get());
        cfg.Categs.MergeDBGroups(*entry, cfg.Icons);
        for (size_t c = 0; c < cfg.Categs.Count(); ++c)
            for (size_t g = 0; g < cfg.Categs[c]->Groups.Count(); ++g)
                cfg.Categs[c]->Groups[g]->Checked = true;
        cfg.Events.Load(0, 0, true, true);
        entry->DBPair.MainDB->Disconnect();
        // These pointers lead into cfg.Events, so cfg must stay alive and its events unchanged
        // until the export returns.
        std::vector<const evs::TEvsEvent *> rows;
        for (size_t i = 0; i < cfg.Events.Count(); ++i)
            rows.push_back(&cfg.Events[i]);
        const std::string out = createDb(folder + "exp" + std::to_string(n) + ".fdb");
        fb::Attachment db;
        db.attach(out, "SYSDBA", "");
        jev::TWorkerState ws;
        t0 = Clock::now();
        jev::WriteExportDB(db, cfg, rows, ws);
        const double exp = seconds(t0, Clock::now());
        db.detach();
        // The rate uses the number of rows really handed to the export, not n.
        std::printf("%lld events: export to a new database %.0f rows/s (%.2f s), %.2f of the plain insert\n", n,
                    double(rows.size()) / exp, exp, (double(rows.size()) / exp) / plainRate);

        if (n >= 1000000) {
            // Clearing one million events by a range that holds them all.
            evs::TEvsConfig clr(folder + "Bench.vpr");
            // The synchronised copy is cleared, through a second configuration; the source
            // database keeps its rows.
            evs::TDBEvents *e = clr.DBs.Add(clr.ProjectFile, 0);
            e->Checked = true;
            e->DBPair.MainDB->ServerIsStation = false;
            e->DBPair.MainDB->FileName = dst;
            e->DBPair.MainDB->UserName = "SYSDBA";
            t0 = Clock::now();
            // A million one-second steps from 1 January end on 12 January at 13:46:39, well inside
            // this range.
            jev::ClearEvents(clr, nullptr, jev::TClearChoice::Interval, QDate(2023, 12, 31), QDate(2024, 1, 31));
            std::printf("%lld events: clearing by a range %.2f s\n", n, seconds(t0, Clock::now()));
            e->DBPair.MainDB->Disconnect();
        }
    }

    // One year of one-minute events.
    const std::string year = createDb(folder + "year.fdb");
    // 2024 is a leap year: 366 * 24 * 60 = 527 040 rows, the last at 23:59 on 31 December. The
    // fill time is not used.
    fill(year, 366LL * 24 * 60, 1.0 / 1440);
    fb::Attachment db;
    db.attach(year, "SYSDBA", "");
    std::vector<jev::TDayStatRow> rows;
    int queries = 0;
    auto t0 = Clock::now();
    jev::ReadDaysStat(db, rows, &queries);
    std::printf("per-day statistics over one year of one-minute events (%zu days): %d queries, %.2f s\n", rows.size(),
                queries, seconds(t0, Clock::now()));
    return 0;
}
