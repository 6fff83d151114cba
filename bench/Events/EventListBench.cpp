// The event viewer's list: TListEvents::Load plus the list model's fill for 10 000, 100 000 and
// 1 000 000 events spread over two embedded events databases (time and peak RSS per event), one
// follow-mode tick on 100 000 events (categories, groups and every event read again), and beside
// them the fetch of the same rows through Platform/Firebird alone. Prints the ratios.
//   EventListBench [total events, default 1000000]
#include "EventsFixture.h"
#include "EvtFilterFrames.h"
#include "EvtListModel.h"
#include "Jevstypes.h"
#include "TempProject.h"

#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/Log.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Peak resident size since the last reset, in bytes.
long peakRss() {
    // The kernel gives VmHWM in kB, and atol skips the blanks after the label and stops at the
    // unit. The result is 0 if the file or the line can't be read.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6) * 1024;
    return 0;
}
// Unlike the peak this can fall again, so main takes it as the baseline that is subtracted from
// peakRss.
long currentRss() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6) * 1024;
    return 0;
}
// Writing 5 to clear_refs makes Linux lower the VmHWM mark to the present resident size. Without
// it the peak would still hold that of making the fixture or of an earlier size. The temporary
// stream is flushed and closed at the end of the statement, so the reset is done on return.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Events one every 50 ms from the start, alternating between the two groups of a database.
constexpr double kStep = 0.05 / 86400.0;
constexpr double kStart = 45000.0; // 15 March 2023

// offset interleaves the two databases on one time line: with 0 the events take steps 0, 2, 4 and
// with 1 they take steps 1, 3, 5. For an even total, split in half, the last event is at step
// total - 1, which the ranges in main count on.
void fill(testing_support::EventsDbFixture &db, int firstGroup, long count, long offset) {
    std::vector<testing_support::FixtureEvent> batch;
    // Rows go in by batches to bound the memory held: a count of 50000 gives batches of 20000,
    // 20000 and 10000.
    const long chunk = 20000;
    for (long done = 0; done < count; done += chunk) {
        batch.clear();
        for (long i = done; i < std::min(count, done + chunk); ++i) {
            testing_support::FixtureEvent e;
            e.groupId = firstGroup + static_cast<int>(i % 2);
            e.client = i % 3 ? "10.0.0.5" : "127.0.0.1";
            e.time = kStart + (2 * i + offset) * kStep;
            e.text = "Событие номер " + std::to_string(i) + " журнала работы сервера сбора данных";
            e.user = "Оператор";
            e.type = static_cast<int>(i % 10);
            e.value = static_cast<float>(i % 1000) / 10.0f;
            e.station = 0, e.passpType = 1, e.zoneGroup = 1, e.passpId = static_cast<int>(i % 100);
            batch.push_back(std::move(e));
        }
        db.addEvents(batch.data(), batch.size());
    }
}

// Totals over all the databases of one rawFetch.
struct Raw {
    long rows = 0;
    size_t bytes = 0;
    double seconds = 0;
};

// The same statements as the list's (TListEvents::Statement) fetched through the database layer
// alone: the columns read, nothing kept.
Raw rawFetch(evs::TEvsConfig &cfg, double from, double till) {
    Raw r;
    // The clock also covers building the statement, attaching, preparing and committing for each
    // database, not the fetch loop alone.
    const auto t0 = Clock::now();
    for (size_t i = 0; i < cfg.DBs.Count(); ++i) {
        evs::TDBEvents *entry = cfg.DBs[i];
        std::vector<fb::Value> params;
        const std::string sql =
            cfg.Events.Statement(entry, 2, from, till, true, false, nullptr, nullptr, 0, {}, params);
        fb::Attachment db;
        db.attach(entry->DBPair.MainDB->FullFileName(), "SYSDBA", "");
        fb::Transaction tr(db, fb::Access::ReadOnly);
        fb::Statement st(tr, sql);
        // Statement has filled params along with the SQL text, so they are bound by position in
        // the order it left them.
        for (size_t p = 0; p < params.size(); ++p)
            st.bind(static_cast<int>(p), params[p]);
        st.execute();
        // The layer has decoded the row; only the text's length is looked at.
        size_t bytes = 0;
        while (st.fetch()) {
            // A row whose column 4 holds no string, such as a null, still counts as a row but adds
            // no bytes.
            if (const auto *text = std::get_if<std::string>(&st.value(4)))
                bytes += text->size();
            ++r.rows;
        }
        tr.commit();
        r.bytes += bytes;
    }
    r.seconds = seconds(t0, Clock::now());
    return r;
}

} // namespace

int main(int argc, char **argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::ensureFirebirdEnvironment();
    platform::log::setMinimumLevel(platform::log::Level::Warning);
    // Qt picks its platform plugin here, so the variable above has to be set first. A value
    // already in the environment is kept.
    QApplication app(argc, argv);
    // An argument that isn't a number gives 0, and any total under 10000 leaves the table with its
    // header only.
    const long total = argc > 1 ? std::atol(argv[1]) : 1000000;

    testing_support::TempProject project("Bench");
    testing_support::EventsDbFixture a(project.path("Base/A.fdb"), 2), b(project.path("Base/B.fdb"), 2);
    a.addGroup(1, "STARTSTOPGROUP", "СДД - запуск/останов", std::nullopt, 1);
    a.addGroup(2, "ACQSERVERGROUP", "СДД - лог работы", std::nullopt, 2);
    b.addGroup(3, "STARTSTOPGROUP", "СДД - запуск/останов", std::nullopt, 1);
    b.addGroup(4, "ACQSERVERGROUP", "СДД - лог работы", std::nullopt, 2);
    const auto f0 = Clock::now();
    // The indexes are built once after the rows are in.
    auto indexes = [](testing_support::EventsDbFixture &db, const char *state) {
        // Names in Firebird's system tables are padded with blanks, hence the TRIM. Indexes behind
        // foreign keys are left out because Firebird refuses to deactivate them.
        for (const fb::Row &row :
             db.db().query("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = "
                           "'LIST_EVENTS' AND RDB$FOREIGN_KEY IS NULL"))
            db.db().execImmediate("ALTER INDEX " + fb::asText(row[0]) + " " + state);
    };
    indexes(a, "INACTIVE");
    indexes(b, "INACTIVE");
    fill(a, 1, total / 2, 0);
    fill(b, 3, total - total / 2, 1);
    // Firebird rebuilds an index when it is made active, so that work falls into the fixture's
    // time and not into the measured loads.
    indexes(a, "ACTIVE");
    indexes(b, "ACTIVE");
    std::printf("fixture: %ld events in two databases made in %.1f s\n", total, seconds(f0, Clock::now()));
    // The fixtures' own connections end before the same files are opened through the
    // configuration. The objects stay, as their paths are used below.
    a.db().detach();
    b.db().detach();

    evs::TEvsConfig cfg(project.projectFile());
    cfg.Categs.LoadDefaults(cfg.Icons);
    for (auto *f : {&a, &b}) {
        evs::TDBEvents *db = cfg.DBs.Add(project.projectFile(), 0);
        db->Name = f == &a ? "A" : "B";
        db->DBPair.MainDB->FileName = f->path();
        db->DBPair.MainDB->UserName = "SYSDBA";
        db->Checked = true;
    }
    // Both groups must be among the categories by now, before the databases' own are read, since
    // the result is used directly.
    cfg.Categs.FindGroupByName("STARTSTOPGROUP")->Checked = true;
    cfg.Categs.FindGroupByName("ACQSERVERGROUP")->Checked = true;
    // Every third event carries this client, so the alias has rows to apply to.
    cfg.Aliases.Items = {{"127.0.0.1", "Пульт", false}};
    for (size_t i = 0; i < cfg.DBs.Count(); ++i)
        cfg.DBs[i]->LoadCategsFromDB(nullptr);
    jev::TEvtListModel model;
    model.SetList(&cfg.Events, &cfg.Icons);

    std::printf("\n%10s %9s %9s %9s %9s %12s %10s %10s\n", "events", "load s", "fill s", "cells s", "raw s",
                "peak B/ev", "load/raw", "fill/load");
    std::vector<long> sizes;
    for (long n : {10000L, 100000L, 1000000L})
        if (n <= total)
            sizes.push_back(n);
    for (long n : sizes) {
        // The newest n events.
        const double till = kStart + (total - 1) * kStep + 1e-9;
        // The lower bound lies half a step before the first wanted event, so rounding can't add or
        // drop one. With a total of 1000000 and n = 10000 it is at step 989999.5, which takes
        // steps 990000 to 999999; till is a hair past the last.
        const double from = till - n * kStep + kStep / 2;
        cfg.Events.Clear();
        model.Reset();
        // Taken after the previous size's events are cleared and just before the mark is reset, so
        // the difference below is this size's growth.
        const long before = currentRss();
        resetPeak();
        const auto t0 = Clock::now();
        cfg.Events.Load(from, till, true, false);
        const auto t1 = Clock::now();
        // The model is reset after the load so that it takes up the new events; this is the fill
        // time.
        model.Reset();
        const auto t2 = Clock::now();
        // Every cell's text once, as scrolling through the whole list would ask for them.
        size_t chars = 0;
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 1; c < jev::kColumnCount; ++c)
                chars += static_cast<size_t>(model.CellText(r, c).size());
        const auto t3 = Clock::now();
        // Read before the raw fetch, so the peak covers the load, the fill and the cell texts but
        // not rawFetch's memory.
        const long peak = peakRss() - before;
        const Raw raw = rawFetch(cfg, from, till);
        const double load = seconds(t0, t1), fillS = seconds(t1, t2);
        std::printf("%10zu %9.3f %9.4f %9.3f %9.3f %12.0f %10.2f %10.4f\n", cfg.Events.Count(), load, fillS,
                    seconds(t2, t3), raw.seconds, cfg.Events.Count() ? double(peak) / cfg.Events.Count() : 0.0,
                    raw.seconds > 0 ? load / raw.seconds : 0.0, load > 0 ? fillS / load : 0.0);
        // load/raw compares equal work only if both read the same number of rows, so a difference
        // is printed.
        if (raw.rows != static_cast<long>(cfg.Events.Count()))
            std::printf("  (raw fetch read %ld rows)\n", raw.rows);
        // Testing the sum also keeps the cell texts' results in use.
        if (chars == 0)
            std::printf("  (no cell text)\n");
    }

    // One follow-mode tick on 100 000 events: categories and groups read and the tree filled
    // again, then every event of the range read and the list made anew.
    if (total >= 100000) {
        const double till = kStart + (total - 1) * kStep + 1e-9;
        const double from = till - 100000 * kStep + kStep / 2;
        // An untimed load first, so the tick starts from a full list and a filled tree. The range
        // is 100000 steps of 50 ms, about 83 minutes of events.
        cfg.Events.Load(from, till, true, false);
        model.Reset();
        evf::TframeEvtCtgGrps frame(cfg, evf::TframeEvtCtgGrps::GroupText::Description);
        frame.Fill();
        const auto t0 = Clock::now();
        frame.Refill(nullptr);
        // The groups are looked up after the refill, so the selection doesn't rest on pointers
        // taken before it. The lookup counts in the groups' time.
        std::vector<evs::TEvsGroup *> checked = {cfg.Categs.FindGroupByName("STARTSTOPGROUP"),
                                                 cfg.Categs.FindGroupByName("ACQSERVERGROUP")};
        frame.SetSelection(checked);
        const auto t1 = Clock::now();
        cfg.Events.Load(from, till, true, false);
        const auto t2 = Clock::now();
        model.Reset();
        const auto t3 = Clock::now();
        // Outside the tick's time, which ends at t3; tick/raw sets the whole tick, groups and fill
        // included, against this fetch.
        const Raw raw = rawFetch(cfg, from, till);
        std::printf("\nfollow-mode tick on %zu events: %.3f s (groups %.4f s, load %.3f s, fill %.4f s); raw fetch "
                    "%.3f s; tick/raw %.2f\n",
                    cfg.Events.Count(), seconds(t0, t3), seconds(t0, t1), seconds(t1, t2), seconds(t2, t3), raw.seconds,
                    raw.seconds > 0 ? seconds(t0, t3) / raw.seconds : 0.0);
    }
    return 0;
}
