// EventsBench [events per client] [reserve lines]: the recording path's throughput and latency
// from 1 and 4 client processes into a main and a reserve database, the plain insert rate of the
// same rows through the Firebird client API, and the replay rate of a reserve file.
#include "EventsClient.h"

#include "EventsIpc.h"
#include "JLoggerDBCall.h"
#include "Jevstypes.h"
#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"
#include "ReserveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

std::string writeProject(const QString &folder, bool reserving) {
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
    db->DBPair.Reserving = reserving;
    db->DBPair.LimitStorage = false;
    db->DBPair.MaxBufferEvents = 100000;
    db->DBPair.ReserveFile = "JEvents/Buffer/Events.buf";
    cfg.DBs.DefaultDB = db;
    cfg.SaveEvsConfig();
    std::string error;
    evs::createEventsDatabase((folder + "/Base/Events.fdb").toStdString(), "SYSDBA", "", false, error);
    if (reserving)
        evs::createEventsDatabase((folder + "/Base/Events_R.fdb").toStdString(), "SYSDBA", "", false, error);
    return project;
}

// Waits until the project's events server has ended, that is, has written everything it was given.
void waitForServer(const std::string &project) {
    QLockFile lock(evs::jeventsSocketPath(project) + ".lock");
    lock.setStaleLockTime(0);
    if (lock.tryLock(600000))
        lock.unlock();
}

struct Figures {
    double eventsPerSecond = 0;
    double medianUs = 0, p99Us = 0;
};

Figures inProcess(const std::string &project, int n) {
    EventsClient ev;
    std::string error;
    if (!ev.load(error) || ev.Initialize2(nullptr, project.c_str(), ev.path().c_str(), 0, nullptr) != 0) {
        std::printf("Events.so could not start: %s\n", error.c_str());
        std::exit(1);
    }
    int id = ev.CreateGroup("BENCH", nullptr, nullptr);
    std::vector<double> us;
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        std::string text = "событие " + std::to_string(i);
        auto a = Clock::now();
        ev.AddEvent(id, platform::toCp1251(text).c_str(), "bench", 0);
        us.push_back(seconds(a, Clock::now()) * 1e6);
    }
    ev.Deinitialize(nullptr);
    waitForServer(project);
    double total = seconds(t0, Clock::now());
    std::sort(us.begin(), us.end());
    return {n / total, us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

Figures processes(const std::string &project, int clients, int n) {
    std::vector<std::unique_ptr<QProcess>> procs;
    auto t0 = Clock::now();
    for (int c = 0; c < clients; ++c) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationDirPath() + "/EventsTestClient",
                 {QString::fromStdString(project), "BENCH4", QString::number(n), QString("c%1").arg(c)});
        procs.push_back(std::move(p));
    }
    double median = 0, p99 = 0;
    for (auto &p : procs) {
        p->waitForFinished(-1);
        QByteArray out = p->readAllStandardOutput().trimmed();
        QList<QByteArray> parts = out.split(' ');
        if (parts.size() < 2 || parts[1].toInt() != n)
            std::printf("  (a client answered: %s)\n", out.constData());
        if (parts.size() >= 4) {
            median = std::max(median, parts[2].toDouble());
            p99 = std::max(p99, parts[3].toDouble());
        }
    }
    waitForServer(project);
    double total = seconds(t0, Clock::now());
    return {clients * n / total, median, p99};
}

// The same rows into one database through the client API: one transaction per row (as the
// writer does) and one transaction for all of them.
std::pair<double, double> plainInsert(const std::string &file, int n) {
    std::string error;
    evs::createEventsDatabase(file, "SYSDBA", "", false, error);
    fb::Attachment db;
    db.attach(file, "SYSDBA", "");
    db.exec("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_CREATE, GROUP_DESCRIPTION) VALUES (1, 'G', "
            "CURRENT_TIMESTAMP, 'd')");
    db.commit();
    const std::string sql = "INSERT INTO LIST_EVENTS (GROUP_ID, CLIENT_ID, EVENT_DATE_UTC, EVENT_TIME_UTC, "
                            "EVENT_DATE_LOCAL, EVENT_TIME_LOCAL, EVENT_TEXT, USER_NAME, EVENT_TYPE) VALUES "
                            "(?, ?, ?, ?, ?, ?, ?, ?, ?)";
    auto row = [&](int i) {
        return std::vector<fb::Value>{int64_t(1),
                                      std::string("127.0.0.1"),
                                      fb::Date{60000},
                                      fb::Time{1000},
                                      fb::Date{60000},
                                      fb::Time{1000},
                                      platform::toCp1251("событие " + std::to_string(i)),
                                      std::string("bench"),
                                      int64_t(0)};
    };
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) // outside a transaction each statement commits
        db.exec(sql, row(i));
    double perRow = n / seconds(t0, Clock::now());
    t0 = Clock::now();
    db.start();
    for (int i = 0; i < n; ++i)
        db.exec(sql, row(i));
    db.commit();
    double batch = n / seconds(t0, Clock::now());
    return {perRow, batch};
}

double replayRate(const QString &folder, int lines) {
    std::string file = (folder + "/Replay.fdb").toStdString();
    std::string error;
    evs::createEventsDatabase(file, "SYSDBA", "", false, error);
    evs::TDBObject db;
    db.FileName = file;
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
    for (int i = 0; i < lines; ++i) {
        e.EventText = "событие " + std::to_string(i);
        reserve.AppendAction(e, true, false);
    }
    auto t0 = Clock::now();
    size_t n = reserve.Replay({&db, 'M'}, {nullptr, 'R'});
    return n / seconds(t0, Clock::now());
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    platform::ensureFirebirdEnvironment();
    int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    int lines = argc > 2 ? std::atoi(argv[2]) : 100000;
    QTemporaryDir dir;
    qputenv("VERAN_RUNTIME_DIR", (dir.path() + "/run").toLocal8Bit());

    std::printf("Events recording path, %d events per client, main and reserve database (embedded engine)\n", n);
    auto [plainRow, plainBatch] = plainInsert((dir.path() + "/Plain.fdb").toStdString(), n);
    std::printf("  plain insert, one database, client API: %9.0f rows/s (commit per row), %9.0f rows/s (one commit)\n",
                plainRow, plainBatch);
    Figures one = inProcess(writeProject(dir.path() + "/p1", true), n);
    std::printf("  1 client  (in process)   : %9.0f events/s  latency median %7.0f us  p99 %7.0f us\n",
                one.eventsPerSecond, one.medianUs, one.p99Us);
    Figures oneProc = processes(writeProject(dir.path() + "/p2", true), 1, n);
    std::printf("  1 client  process        : %9.0f events/s  latency median %7.0f us  p99 %7.0f us\n",
                oneProc.eventsPerSecond, oneProc.medianUs, oneProc.p99Us);
    Figures four = processes(writeProject(dir.path() + "/p3", true), 4, n);
    for (const char *f : {"/p3/Base/Events.fdb", "/p3/Base/Events_R.fdb"}) {
        fb::Attachment db;
        db.attach((dir.path() + f).toStdString(), "SYSDBA", "");
        long long rows = fb::asInt(db.query("SELECT COUNT(*) FROM LIST_EVENTS")[0][0]);
        if (rows != 4LL * n)
            std::printf("  (%s holds %lld of %d events)\n", f, rows, 4 * n);
    }
    std::printf("  4 client  processes      : %9.0f events/s  latency median %7.0f us  p99 %7.0f us (worst client)\n",
                four.eventsPerSecond, four.medianUs, four.p99Us);
    double replay = replayRate(dir.path(), lines);
    std::printf("  replay of %d reserve lines: %9.0f lines/s\n", lines, replay);
    std::printf("ratios (each event goes to two databases):\n");
    std::printf("  1 client / plain per-row insert : %.2f\n", one.eventsPerSecond / plainRow);
    std::printf("  4 clients / plain per-row insert: %.2f\n", four.eventsPerSecond / plainRow);
    std::printf("  4 clients / 1 client process    : %.2f\n", four.eventsPerSecond / oneProc.eventsPerSecond);
    std::printf("  replay / plain one-commit insert: %.2f\n", replay / plainBatch);
    return 0;
}
