// EventsBench [events per client process] [threads per client process] [reserve lines]
//
// The recording path with forced writes on, into a main and a reserve database: events/s of 1
// and 4 client processes (each recording from several threads, every call waiting until its
// event is stored), with the median and the 99th percentile of a call, beside the reference
// measured in the same run: the same rows, through the same prepared insert as the events
// server's, into both databases in one transaction each. The insert with a commit per row is the
// second reference; the same one-transaction insert into both databases at once on two threads (as
// the server writes them) is a third, printed for information; the replay rate of a reserve file
// comes last. Five runs; targets: 4 processes at least 0.8 of the one-transaction insert, 1 process
// at least 0.5.
#include "EventActions.h"
#include "EventsIpc.h"
#include "JLoggerDBCall.h"
#include "Jevstypes.h"
#include "Platform/FirebirdEnv.h"
#include "RatioRuns.h"
#include "ReserveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

#include <thread>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

std::string createDb(const std::string &file) {
    std::string error;
    evs::createEventsDatabase(file, "SYSDBA", "", false, error);
    if (!error.empty()) {
        std::printf("database %s not created: %s\n", file.c_str(), error.c_str());
        std::exit(1);
    }
    return file;
}

bool forcedWrites(const std::string &file) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", "");
    return fb::asInt(db.query("SELECT MON$FORCED_WRITES FROM MON$DATABASE")[0][0]) == 1;
}

std::string writeProject(const QString &folder) {
    QDir().mkpath(folder + "/Configurator");
    std::string project = (folder + "/Bench.vpr").toStdString();
    FILE *f = std::fopen(project.c_str(), "wb");
    std::fputs("VERAN project file\r\n", f);
    std::fclose(f);
    evs::TEvsConfig cfg(project);
    evs::TDBEvents *db = cfg.DBs.Add(project, 0);
    db->GUID = QUuid::createUuid();
    db->AutoCreate = false;
    db->DBPair.MainDB->UserName = db->DBPair.ReserveDB->UserName = "SYSDBA";
    db->DBPair.Reserving = true;
    db->DBPair.LimitStorage = false;
    db->DBPair.MaxBufferEvents = 100000;
    db->DBPair.ReserveFile = "JEvents/Buffer/Events.buf";
    cfg.DBs.DefaultDB = db;
    cfg.SaveEvsConfig();
    createDb((folder + "/Base/Events.fdb").toStdString());
    createDb((folder + "/Base/Events_R.fdb").toStdString());
    return project;
}

// Waits until the project's events server has ended.
void waitForServer(const std::string &project) {
    QLockFile lock(evs::jeventsSocketPath(project) + ".lock");
    lock.setStaleLockTime(0);
    if (lock.tryLock(600000))
        lock.unlock();
}

struct Figures {
    double eventsPerSecond = 0;
    double medianUs = 0, p99Us = 0;
    long long recorded = 0;
};

// Client processes, each recording n events from its threads; the rate over the span from the
// first call to the last answer of any of them.
Figures processes(const std::string &project, int clients, int n, int threads) {
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int c = 0; c < clients; ++c) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationDirPath() + "/EventsTestClient",
                 {QString::fromStdString(project), "BENCH", QString::number(n), QString("c%1").arg(c),
                  QString("threads=%1").arg(threads)});
        procs.push_back(std::move(p));
    }
    Figures f;
    long long first = 0, last = 0;
    for (auto &p : procs) {
        p->waitForFinished(-1);
        QByteArray out = p->readAllStandardOutput().trimmed();
        QList<QByteArray> parts = out.split(' ');
        if (parts.size() < 6 || parts[0] != "ok") {
            std::printf("  (a client answered: %s)\n", out.constData());
            continue;
        }
        f.recorded += parts[1].toLongLong();
        f.medianUs = std::max(f.medianUs, parts[2].toDouble());
        f.p99Us = std::max(f.p99Us, parts[3].toDouble());
        const long long a = parts[4].toLongLong(), b = parts[5].toLongLong();
        first = first == 0 ? a : std::min(first, a);
        last = std::max(last, b);
    }
    waitForServer(project);
    f.eventsPerSecond = last > first ? f.recorded / ((last - first) / 1e6) : 0;
    return f;
}

// The same rows as the server writes, through its insert, into one database: all in one
// transaction, or one commit per row. Seconds taken.
double insertRows(const std::string &file, int rows, bool commitPerRow) {
    evs::TDBObject db;
    db.FileName = createDb(file);
    db.UserName = "SYSDBA";
    db.Connect(false);
    db.Db().exec("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_CREATE, GROUP_DESCRIPTION) VALUES (1, 'G', "
                 "CURRENT_TIMESTAMP, 'd')");
    db.Db().commit();
    jec::TEvsObj_AddEvent e;
    e.GroupId = 1;
    e.ClientId = "127.0.0.1";
    e.UserName = "tester";
    auto t0 = Clock::now();
    if (!commitPerRow)
        db.Db().start();
    for (int i = 0; i < rows; ++i) {
        if (commitPerRow)
            db.Db().start();
        e.EventText = "c0 событие " + std::to_string(i);
        e.EventTime = jec::nowUtc();
        e.Run(db);
        if (commitPerRow)
            db.Db().commit();
    }
    if (!commitPerRow)
        db.Db().commit();
    return seconds(t0, Clock::now());
}

// Rows per second into both databases: one after the other, or both at once on two threads
// (as the server writes them).
double reference(const QString &folder, int rows, bool commitPerRow, bool together = false) {
    const std::string main = (folder + "/RefMain.fdb").toStdString(), reserve = (folder + "/RefReserve.fdb").toStdString();
    if (!together)
        return rows / (insertRows(main, rows, commitPerRow) + insertRows(reserve, rows, commitPerRow));
    auto t0 = Clock::now();
    std::thread second([&] { insertRows(reserve, rows, commitPerRow); });
    insertRows(main, rows, commitPerRow);
    second.join();
    return rows / seconds(t0, Clock::now());
}

double replayRate(const QString &folder, int lines) {
    evs::TDBObject db;
    db.FileName = createDb((folder + "/Replay.fdb").toStdString());
    db.UserName = "SYSDBA";
    db.Connect(false);
    db.Db().exec("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_CREATE, GROUP_DESCRIPTION) VALUES (1, 'G', "
                 "CURRENT_TIMESTAMP, 'd')");
    db.Db().commit();
    jec::ReserveFile reserve;
    reserve.SetPath((folder + "/Replay.buf").toStdString(), 1000);
    jec::TEvsObj_AddEvent e;
    e.GroupId = 1;
    e.ClientId = "127.0.0.1";
    e.EventTime = 46000.5;
    e.ClientKey = std::string(32, 'B');
    std::vector<std::string> batch;
    for (int i = 0; i < lines; ++i) {
        e.EventText = "событие " + std::to_string(i);
        e.Seq = i + 1;
        batch.push_back(jec::ReserveFile::LineOf(e, true, false));
    }
    reserve.AppendLines(batch);
    auto t0 = Clock::now();
    size_t n = reserve.Replay({&db, 'M'}, {nullptr, 'R'});
    return n / seconds(t0, Clock::now());
}

void figureLine(const char *label, const Figures &f) {
    std::printf("  %-34s: %8.0f events/s  call median %7.0f us  p99 %7.0f us\n", label, f.eventsPerSecond, f.medianUs,
                f.p99Us);
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    platform::ensureFirebirdEnvironment();
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 16;
    const int lines = argc > 3 ? std::atoi(argv[3]) : 20000;
    QTemporaryDir dir;
    qputenv("VERAN_RUNTIME_DIR", (dir.path() + "/run").toLocal8Bit());

    bool forced = true;
    bench::RatioRuns r1, r4, r1together, r4together;
    double batch = 0, together = 0, perRow = 0;
    Figures f1, f4;
    for (int run = 0; run < 5; ++run) {
        // Each run in folders of its own: the reference inserts, then 1 and 4 client processes.
        const QString base = dir.path() + QString("/run%1").arg(run);
        const std::string one = writeProject(base + "/p1"), four = writeProject(base + "/p4");
        if (run == 0) {
            forced = forcedWrites(base.toStdString() + "/p1/Base/Events.fdb") &&
                     forcedWrites(base.toStdString() + "/p1/Base/Events_R.fdb");
            std::printf("Events recording path: main and reserve database, embedded engine, forced writes %s\n",
                        forced ? "on" : "OFF");
            std::printf("client processes record %d events each from %d threads; every call waits until its event "
                        "is stored; five runs\n",
                        n, threads);
        }
        batch = reference(base, 4 * n, false);
        QDir().mkpath(base + "/together");
        together = reference(base + "/together", 4 * n, false, true);
        if (run == 0)
            perRow = reference(base + "/p1", std::min(n, 300), true);
        f1 = processes(one, 1, n, threads);
        f4 = processes(four, 4, n, threads);
        for (const char *f : {"/p4/Base/Events.fdb", "/p4/Base/Events_R.fdb"}) {
            fb::Attachment db;
            db.attach((base + f).toStdString(), "SYSDBA", "");
            long long rows = fb::asInt(db.query("SELECT COUNT(*) FROM LIST_EVENTS")[0][0]);
            if (rows != f4.recorded)
                std::printf("  (%s holds %lld rows for %lld events recorded)\n", f, rows, f4.recorded);
        }
        r1.values.push_back(f1.eventsPerSecond / batch);
        r4.values.push_back(f4.eventsPerSecond / batch);
        r1together.values.push_back(f1.eventsPerSecond / together);
        r4together.values.push_back(f4.eventsPerSecond / together);
    }
    std::printf("last run:\n");
    std::printf("  %-34s: %8.0f rows/s (both databases)\n", "insert, one transaction per database", batch);
    std::printf("  %-34s: %8.0f rows/s (both databases)\n", "the same, both databases at once", together);
    std::printf("  %-34s: %8.0f rows/s (both databases, first run)\n", "insert, one commit per row", perRow);
    figureLine("1 client process", f1);
    figureLine("4 client processes (worst client)", f4);
    const double replay = replayRate(dir.path(), lines);
    std::printf("  %-34s: %8.0f lines/s\n", ("replay of " + std::to_string(lines) + " reserve lines").c_str(), replay);
    std::printf("ratios to the insert in one transaction:\n");
    bench::printRatio("  4 client processes", r4, 0.8, bench::Goal::AtLeast);
    bench::printRatio("  1 client process", r1, 0.5, bench::Goal::AtLeast);
    std::printf("  commit per row: %.3f (first run)\n", perRow / batch);
    std::printf("ratios to the same insert into both databases at once (information, no target):\n");
    bench::printRuns("  4 client processes", r4together);
    bench::printRuns("  1 client process", r1together);
    return 0;
}
