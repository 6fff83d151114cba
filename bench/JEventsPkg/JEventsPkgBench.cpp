// One refresh tick of the HMI's event list (TFrameEvsList::TimerTimer: the load of the last 24
// hours and the list made anew) over two embedded events databases holding 10 000 events of the
// last 24 hours each; the time spent inside the host's critical section during the tick; beside
// it TListEvents::Load alone on a model of its own, and the same statements fetched through
// Platform/Firebird alone. Prints the ratios tick/load and load/raw over several runs.
//   JEventsPkgBench [events per database, default 10000] [runs, default 5]
#include "EventsFixture.h"
#include "Frameevslist.h"
#include "JEventsModel.h"
#include "JVisionFakeHost.h"
#include "RatioRuns.h"
#include "TempProject.h"

#include "Platform/FirebirdEnv.h"
#include "Platform/Log.h"

#include <QApplication>
#include <QDateTime>
#include <QTimeZone>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double nowUtc() {
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
    return epoch.msecsTo(QDateTime::currentDateTimeUtc()) / 86400000.0;
}

void fill(testing_support::EventsDbFixture &db, int group, long count, double now, int offset) {
    std::vector<testing_support::FixtureEvent> rows;
    for (long i = 0; i < count; ++i) {
        testing_support::FixtureEvent e;
        e.groupId = group;
        e.client = i % 3 ? "10.0.0.5" : "127.0.0.1";
        // Spread over the last 23 hours.
        e.time = now - (23.0 / 24) * (double(i) + offset * 0.5) / double(count);
        e.text = "Событие номер " + std::to_string(i) + " журнала работы сервера сбора данных";
        e.user = "Оператор";
        e.type = int(i % 10);
        e.value = float(i % 1000) / 10.0f;
        rows.push_back(std::move(e));
    }
    db.addEvents(rows.data(), rows.size());
}

// The statements of the load, fetched and decoded by the database layer alone.
double rawFetch(evs::TEvsConfig &cfg, double from, double till, long &rows) {
    rows = 0;
    const auto t0 = Clock::now();
    for (size_t i = 0; i < cfg.DBs.Count(); ++i) {
        std::vector<fb::Value> params;
        const std::string sql =
            cfg.Events.Statement(cfg.DBs[i], 2, from, till, true, false, nullptr, nullptr, 0, {}, params);
        fb::Attachment db;
        db.attach(cfg.DBs[i]->DBPair.MainDB->FullFileName(), "SYSDBA", "");
        fb::Transaction tr(db, fb::Access::ReadOnly);
        fb::Statement st(tr, sql);
        for (size_t p = 0; p < params.size(); ++p)
            st.bind(int(p), params[p]);
        st.execute();
        while (st.fetch())
            ++rows;
        tr.commit();
    }
    return since(t0);
}

} // namespace

int main(int argc, char **argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::ensureFirebirdEnvironment();
    platform::log::setMinimumLevel(platform::log::Level::Warning);
    QApplication app(argc, argv);
    const long perDb = argc > 1 ? std::atol(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    testing_support::TempProject project("Bench");
    project.writeStations("MyName=Станция");
    testing_support::EventsDbFixture a(project.path("Base/A.fdb"), 2), b(project.path("Base/B.fdb"), 2);
    a.addGroup(1, "STARTSTOPGROUP", "СДД - запуск/останов", std::nullopt, 1);
    b.addGroup(3, "STARTSTOPGROUP", "СДД - запуск/останов", std::nullopt, 1);
    const double now = nowUtc();
    fill(a, 1, perDb, now, 0);
    fill(b, 3, perDb, now, 1);
    a.db().detach();
    b.db().detach();

    // JEvents.xml with both databases, А the default; the local station reads both.
    QUuid guidB;
    {
        evs::TEvsConfig cfg(project.projectFile());
        cfg.Categs.LoadDefaults(cfg.Icons);
        for (auto *f : {&a, &b}) {
            evs::TDBEvents *db = cfg.DBs.Add(project.projectFile(), 0);
            db->Name = f == &a ? "А" : "Б";
            db->GUID = QUuid::createUuid();
            if (f == &b)
                guidB = db->GUID;
            db->DBPair.MainDB->FileName = f->path();
            db->DBPair.MainDB->UserName = "SYSDBA";
            if (!cfg.DBs.DefaultDB)
                cfg.DBs.DefaultDB = db;
        }
        std::string error;
        if (!cfg.SaveEvsConfig(&error)) {
            std::fprintf(stderr, "JEvents.xml: %s\n", error.c_str());
            return 1;
        }
    }

    testing_support::FakeHost host;
    jevpkg::TPackageState &st = jevpkg::PkgState();
    st.CS = host.GetInterface<IJVIBCriticalSecton>()->GetIBCriticalSecton();
    st.ProjectFile = project.projectFile();
    jevpkg::TEventsModelPtr model = jevpkg::AcquireModel();
    TFrameEvsList frame(nullptr);
    frame.DefSelDB = false;
    TStMatchDB *local = frame.StMatchDBs.FindStation(0);
    local->DBs = {model->Config.DBs.DefaultDB, model->Config.DBs.FindByGUID(guidB)};
    frame.ReloadLocalGroups();
    frame.Groups = {model->Config.Categs.FindGroupByName("STARTSTOPGROUP")};
    frame.TypeQuery = 0;
    frame.CntHours = 24;
    frame.TimerTimer(); // connections made, caches warm

    // TListEvents::Load alone, on a model of its own with the same databases and group.
    evs::TEvsConfig plain(project.projectFile());
    plain.LoadEvsConfig();
    for (size_t i = 0; i < plain.DBs.Count(); ++i) {
        plain.DBs[i]->Checked = true;
        plain.DBs[i]->LoadCategsFromDB(nullptr);
        plain.Categs.MergeDBGroups(*plain.DBs[i], plain.Icons);
    }
    plain.Categs.FindGroupByName("STARTSTOPGROUP")->Checked = true;

    std::printf("%ld events of the last 24 hours in each of two databases; %d runs\n", perDb, runs);
    std::printf("%5s %10s %12s %10s %10s %10s %10s\n", "run", "tick s", "in section s", "load s", "raw s",
                "tick/load", "load/raw");
    bench::RatioRuns tickLoad, loadRaw, sectionShare;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = Clock::now();
        frame.TimerTimer();
        const double tick = since(t0);
        const double section = model->LastSectionSeconds;
        const size_t shown = size_t(frame.Rows()->rowCount());
        const double till = nowUtc(), from = till - 1.0;
        const auto t1 = Clock::now();
        plain.Events.Load(from, till, true, false);
        const double load = since(t1);
        long rows = 0;
        const double raw = rawFetch(plain, from, till, rows);
        std::printf("%5d %10.4f %12.4f %10.4f %10.4f %10.2f %10.2f\n", r + 1, tick, section, load, raw, tick / load,
                    load / raw);
        if (shown != plain.Events.Count() || long(shown) != rows)
            std::printf("      (rows: list %zu, load %zu, raw %ld)\n", shown, plain.Events.Count(), rows);
        tickLoad.values.push_back(tick / load);
        loadRaw.values.push_back(load / raw);
        sectionShare.values.push_back(section / tick);
    }
    bench::printRuns("tick / TListEvents::Load", tickLoad);
    bench::printRuns("TListEvents::Load / raw fetch", loadRaw);
    bench::printRuns("share of the tick inside the critical section", sectionShare);
    st.ExtensionModel.reset();
    return 0;
}
