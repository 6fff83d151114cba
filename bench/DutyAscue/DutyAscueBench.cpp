// The meter poller in figures.
//   Queue: 2, 4 and 8 poller processes share 100 and 1 000 controllers through the real lock of
//   the journal database; each claims, "polls" at once and finishes. Claims per second, the lock's
//   wait (median, 99th percentile) and the double claims (must be 0), beside the same claim and
//   finish statements on one connection without the lock.
//   Storage: one controller with 1, 16 and 64 points and two days of half-hours stored through
//   SaveHalfHours: wall time and archive calls, beside one R_ADDSAMPLESUTC a time of the same samples.
// DutyAscueBench [runs]   (default 3 runs of each figure)
// DutyAscueBench --queue <controllers> <pollers>, --storage <points>: one figure in a process of its own
#include "DataModule.h"
#include "DutyClock.h"
#include "PollQueue.h"
#include "Readings.h"
#include "Schema.h"
#include "SettingsFiles.h"

#include "ArchiveTestProject.h"
#include "CommonUnits/HxDateTime.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/FileTime.h"
#include "Platform/FirebirdEnv.h"
#include "TempProject.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

using namespace dutyascue;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Opens the journal database through the data module, as the poller needs it. The location and the
// user are set before Connect, and the caller owns the result.
std::unique_ptr<TDM> connect(const std::string &file) {
    auto dm = std::make_unique<TDM>();
    dm->SetLocation(journaldb::locateDatabase(file, "/"));
    dm->UserName = "SYSDBA";
    dm->Connect(false);
    return dm;
}

// Creates a database with the given number of controllers, all in state 0, then detaches so that
// the pollers can open the file. Ids start at 1, which leaves 0 and below free to mean "nothing
// due".
void makeQueue(const std::string &file, int controllers) {
    fb::Attachment db;
    journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});
    db.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'U', 1)");
    // All rows go in as one transaction, so the pollers find either the whole queue or none of it.
    db.start();
    for (int i = 1; i <= controllers; ++i) {
        db.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (?, 1)", {int64_t(i)});
        // Priorities cycle through 0 to 6: controller 7 gets 0 and controller 9 gets 2, so the
        // selection has something to order by.
        db.exec("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE) VALUES (?, ?, 0)",
                {int64_t(i), int64_t(i % 7)});
    }
    db.commit();
    db.detach();
}

// One poller: claims until nothing is due, finishing each claim at once. Prints "C <id>" per claim
// and "W <microseconds>" per lock acquisition.
int poller(const std::string &file, int port) {
    auto dm = connect(file);
    QueueSettings s;
    s.port = port;
    TPollQueue q(*dm, s);
    // The name is derived from the database path, so all pollers started on one file compete for
    // one lock.
    const std::string name = LockNameOf(dm->DBPath);
    // The lines are collected in memory and written once at the end, so no pipe write falls
    // between two claims.
    std::string out;
    auto lock = [&](const std::string &owner) {
        const auto t0 = Clock::now();
        // Any result other than 0 means the lock wasn't obtained and the wait is repeated. The
        // time written covers all the attempts together.
        while (q.WaitForSyncObject(name, owner, 30, 1000) != 0) {
        }
        // Milliseconds to whole microseconds: 1.5 ms becomes "W 1500".
        out += "W " + std::to_string(int64_t(ms(Clock::now() - t0) * 1000)) + "\n";
    };
    for (;;) {
        // Each acquisition uses a new owner id, and the release must name that same id. The finish
        // step below therefore takes another one.
        std::string owner = NewOwnerId();
        lock(owner);
        const int32_t id = q.SelectNextController(-1);
        // Released before the result is tested, so the last, empty pass doesn't leave the lock
        // held.
        q.ReleaseSyncObject(name, owner, 30);
        if (id <= 0)
            break;
        out += "C " + std::to_string(id) + "\n";
        owner = NewOwnerId();
        lock(owner);
        // Finishing also changes the queue and is done under the lock. A claim thus costs two
        // acquisitions and each poller's last pass one more: 2 pollers and 100 controllers give
        // 202 waits when nothing is claimed twice.
        q.FinishPoll(id, 1);
        q.ReleaseSyncObject(name, owner, 30);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // The caller leaves with _Exit, which doesn't flush stdio buffers, so without this the figures
    // could be lost.
    std::fflush(stdout);
    return 0;
}

struct QueueFigure {
    double claimsPerSec = 0, medianWaitMs = 0, p99WaitMs = 0;
    // claims counts every claim, repeated ones included. doubles counts only those beyond the
    // first of each controller.
    int claims = 0, doubles = 0;
};

// Starts this program again as the given number of pollers on a fresh queue, reads the lines each
// one prints and merges them into one figure.
QueueFigure runPollers(const std::string &self, int processes, int controllers) {
    testing_support::TempFolder dir;
    const std::string file = dir.file("queue.fdb");
    makeQueue(file, controllers);
    // An attachment of this process for the whole run: the embedded engine stays loaded here.
    fb::Attachment keep;
    keep.attach(file, "SYSDBA", {}, "WIN1251");
    std::vector<std::unique_ptr<QProcess>> ps;
    // The clock starts before the processes do, so the rate also bears their start and their
    // opening of the database. That weighs more with 100 controllers than with 1 000.
    const auto t0 = Clock::now();
    for (int i = 0; i < processes; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QString::fromStdString(self), {"--poller", QString::fromStdString(file), QString::number(i + 1)});
        ps.push_back(std::move(p));
    }
    std::vector<double> waits;
    std::map<int, int> seen;
    for (auto &p : ps) {
        // Waits for the pollers one after another, up to ten minutes each. The total time
        // therefore runs until the slowest has ended.
        p->waitForFinished(600000);
        std::istringstream in(p->readAllStandardOutput().toStdString());
        // Reads pairs of a letter and a number: W is a wait in microseconds, kept as milliseconds,
        // and anything else counts as a claim of that id.
        for (std::string kind; in >> kind;) {
            int64_t v;
            in >> v;
            if (kind == "W")
                waits.push_back(double(v) / 1000.0);
            else
                ++seen[int(v)];
        }
    }
    const double secs = ms(Clock::now() - t0) / 1000.0;
    QueueFigure f;
    // A controller claimed three times adds 3 to claims and 2 to doubles.
    for (auto &[id, n] : seen) {
        f.claims += n;
        f.doubles += n - 1;
    }
    std::sort(waits.begin(), waits.end());
    // Without waits both figures stay 0. Otherwise they are picked by index from the sorted list:
    // of 202 waits the median is at index 101 and the 99th percentile at 199. The min keeps that
    // index inside the list.
    if (!waits.empty()) {
        f.medianWaitMs = waits[waits.size() / 2];
        f.p99WaitMs = waits[std::min(waits.size() - 1, size_t(waits.size() * 0.99))];
    }
    f.claimsPerSec = f.claims / secs;
    return f;
}

// The same claim and finish statements on one connection, no lock.
double oneConnection(int controllers) {
    testing_support::TempFolder dir;
    const std::string file = dir.file("queue.fdb");
    makeQueue(file, controllers);
    auto dm = connect(file);
    TPollQueue q(*dm, {});
    const auto t0 = Clock::now();
    int n = 0;
    // Claims and finishes in turn until no controller is due. n goes up after each finish, so the
    // empty selection at the end isn't counted.
    for (int32_t id; (id = q.SelectNextController(-1)) > 0; ++n)
        q.FinishPoll(id, 1);
    return n / (ms(Clock::now() - t0) / 1000.0);
}

// ---- storage ----

std::atomic<int> archiveCalls{0};
TPRACCESS *realArchive = nullptr;
// The counting wrappers capture nothing and reach the original functions through these four
// variables. There is one set for the process, and each countCalls overwrites it.
decltype(TPRACCESS::R_ADDPARAM) addParam;
decltype(TPRACCESS::R_SETPARAMINFO) setInfo;
decltype(TPRACCESS::R_ADDSAMPLESUTC) addSamples;
decltype(TPRACCESS::R_CREATEGROUP) createGroup;

// Puts a counting wrapper in front of four archive functions; calls to others, such as
// R_GETPARAMID, aren't counted. Use it once per archive object: a second call would save the
// wrappers as the originals, and they would then call themselves without end.
void countCalls(TPRACCESS &a) {
    addParam = a.R_ADDPARAM;
    setInfo = a.R_SETPARAMINFO;
    addSamples = a.R_ADDSAMPLESUTC;
    createGroup = a.R_CREATEGROUP;
    a.R_ADDPARAM = [](const char *al, int32_t g, const TR_PasspAddr *ad) {
        ++archiveCalls;
        return addParam(al, g, ad);
    };
    a.R_SETPARAMINFO = [](const char *al, const TR_PasspAddr *ad, const TDBParamInfoRec *i) {
        ++archiveCalls;
        return setInfo(al, ad, i);
    };
    a.R_ADDSAMPLESUTC = [](const char *al, double t, int32_t n, const int32_t *ids, const void *s) {
        ++archiveCalls;
        return addSamples(al, t, n, ids, s);
    };
    a.R_CREATEGROUP = [](const char *al, int32_t g, const char *nm, uint8_t ig) {
        ++archiveCalls;
        return createGroup(al, g, nm, ig);
    };
}

JLOGIC_PARAM cell(float v) {
    JLOGIC_PARAM c{192, 0, {}};
    // Copies the bytes of the float into the raw value field, which works whatever its declared
    // type or alignment.
    std::memcpy(c.Value, &v, 4);
    return c;
}

// ms and calls belong to SaveHalfHours, the reference pair to the plain writes. samples is what
// SaveHalfHours returned.
struct StorageFigure {
    double ms = 0, referenceMs = 0;
    int calls = 0, referenceCalls = 0, samples = 0;
};

// Measures one controller with the given number of points in a new project and journal database:
// first SaveHalfHours, then the same amount of data written directly. The order matters, because
// the direct writes use the parameters that the first part leaves in the archive.
StorageFigure storage(int points) {
    // The archive starts without any parameters, so the cost of registering them falls into the
    // SaveHalfHours time.
    archivedb::ArchiveTestProject arch{std::vector<archivedb::TestParam>{}};
    const std::string jfile = arch.project.path("Base/Ziveredaze.fdb");
    fb::Attachment jdb;
    journaldb::schema::createDatabase(jdb, {jfile, "SYSDBA", {}, "WIN1251", {}});
    jdb.detach();
    auto dm = connect(jfile);
    TPRACCESS archive(TPRACCESSVariant::MeterPolling, arch.project.projectFile(), mmSilent);
    // Wrapped before the archive is used, so no call of the timed part is missed.
    countCalls(archive);
    USPD_REC uspd;
    uspd.Id = 1;
    uspd.Name = "УСПД";
    uspd.DbTp = arch.guid;
    PointList list;
    for (int i = 0; i < points; ++i) {
        auto p = std::make_unique<TU_REC>();
        p->Id = 100 + i;
        p->Name = "Точка " + std::to_string(i);
        p->UspdId = 1;
        p->Cfg = std::make_unique<JLOGIC_TU>();
        std::memset(p->Cfg.get(), 0, sizeof(JLOGIC_TU));
        p->Cfg->HhEnd = 1e6;
        list.push_back(std::move(p));
    }
    // Midnight two days ago. The 96 half-hours from there end with yesterday's 23:30, so none of
    // them lies in the future.
    const double day0 = std::floor(platform::dateTimeFromQDateTime(QDateTime::currentDateTime())) - 2;
    std::vector<JLOGIC_HALFHOUR> slices;
    // Time is the outer loop, so the slices of all points for one half-hour stand together. With
    // 64 points that makes 96 * 64 = 6 144 slices of four values.
    for (int k = 0; k < 96; ++k)
        for (auto &p : list) {
            JLOGIC_HALFHOUR h{};
            // A borrowed pointer: the configuration belongs to the point in list, which has to
            // live as long as the slices.
            h.Point = p->Cfg.get();
            h.Time = day0 + k / 48.0;
            h.APlus = cell(float(k));
            h.AMinus = cell(1);
            h.RPlus = cell(2);
            h.RMinus = cell(3);
            h.Id = p->Id;
            slices.push_back(h);
        }
    // The addresses are taken only once slices is complete, since growing the vector could move
    // its elements and leave them dangling.
    std::vector<JLOGIC_HALFHOUR *> ptrs;
    for (auto &h : slices)
        ptrs.push_back(&h);
    SaverContext c{*dm, &archive, {}, 0};
    StorageFigure f;
    archiveCalls = 0;
    auto t0 = Clock::now();
    f.samples = SaveHalfHours(c, uspd, ptrs, list, 0x1E0);
    f.ms = ms(Clock::now() - t0);
    f.calls = archiveCalls;
    // The reference: the same samples, the parameters known, one write a time.
    std::vector<int32_t> ids;
    // Four ids per point, looked up before the clock starts, so the reference time contains only
    // the writes. 64 points give 256 ids.
    for (auto &p : list)
        for (int16_t code : {90, 91, 92, 93}) {
            TR_PasspAddr a{0, 221, code, p->Id};
            ids.push_back(archive.R_GETPARAMID(arch.guid.c_str(), &a));
        }
    archiveCalls = 0;
    t0 = Clock::now();
    for (int k = 0; k < 96; ++k) {
        const double utc = HxDateTime::LocalTimeToUTC(day0 + k / 48.0 + 7); // a week later: new samples
        // Sample i belongs to ids[i], so both arrays must have the same length and order. Each
        // pass writes one half-hour for all parameters, which makes 96 calls whatever the number
        // of points.
        std::vector<TArchiveSample> s(ids.size());
        for (size_t i = 0; i < s.size(); ++i) {
            s[i].TimeStamp = platform::fileTimeFromDateTime(utc);
            s[i].TagQuality = 192;
            s[i].ValueType = 1;
            const float v = float(k);
            std::memcpy(&s[i].Value, &v, 4);
        }
        archive.R_ADDSAMPLESUTC(arch.guid.c_str(), utc, int32_t(ids.size()), ids.data(), s.data());
    }
    f.referenceMs = ms(Clock::now() - t0);
    f.referenceCalls = archiveCalls;
    return f;
}

// Takes a copy to sort, because callers still pair their own values by run index. Numbers get
// three significant digits, so 1234.5 is shown as 1.23e+03.
std::string spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::ostringstream o;
    o.precision(3);
    for (size_t i = 0; i < v.size(); ++i)
        o << (i ? " " : "") << v[i];
    return o.str();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The embedded engine may fault while it unloads at the end of a process: every mode prints and
    // flushes its figures first, then leaves without the exit handlers.
    if (argc >= 4 && std::string(argv[1]) == "--poller") {
        platform::ensureFirebirdEnvironment();
        poller(argv[2], std::atoi(argv[3]));
        std::_Exit(0);
    }
    // The runtime folder of the lock files and the engine, apart from a running system.
    static testing_support::TempFolder runtime;
    // A folder already set by the caller is kept.
    if (!std::getenv("VERAN_RUNTIME_DIR"))
        ::setenv("VERAN_RUNTIME_DIR", runtime.path().c_str(), 1);
    platform::ensureFirebirdEnvironment();
    // One attachment for the life of the process: the embedded engine is not unloaded and loaded
    // again between the figures.
    static testing_support::TempFolder scratch;
    static fb::Attachment keep;
    keep.create({scratch.file("keep.fdb"), "SYSDBA", {}, "NONE", {}}, 4096, "NONE");
    if (argc >= 3 && std::string(argv[1]) == "--storage") {
        const int points = std::atoi(argv[2]);
        const StorageFigure f = storage(points);
        std::printf("  %2d points, %d samples: SaveHalfHours %.0f ms, %d archive calls; one R_ADDSAMPLESUTC a time "
                    "%.0f ms, %d calls; ratio %.2f\n",
                    points, f.samples, f.ms, f.calls, f.referenceMs, f.referenceCalls, f.ms / f.referenceMs);
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (argc >= 4 && std::string(argv[1]) == "--queue") {
        // The controllers come first and the pollers second: "--queue 1000 8".
        const int controllers = std::atoi(argv[2]), processes = std::atoi(argv[3]);
        const std::string self = QCoreApplication::applicationFilePath().toStdString();
        const double ref = oneConnection(controllers);
        const QueueFigure f = runPollers(self, processes, controllers);
        std::printf("  %4d controllers, %d pollers: %.1f claims/s, one connection without the lock %.1f claims/s, ratio "
                    "%.3f; lock wait median %.2f ms, p99 %.1f ms; claims %d, double claims %d\n",
                    controllers, processes, f.claimsPerSec, ref, f.claimsPerSec / ref, f.medianWaitMs, f.p99WaitMs,
                    f.claims, f.doubles);
        std::fflush(stdout);
        std::_Exit(0);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    std::printf("Queue (claims per second; lock wait median / p99 in ms; double claims)\n");
    for (int controllers : {100, 1000}) {
        std::vector<double> ref;
        // One reference for each run. The ratios below divide by ref[r], so this list needs as
        // many values as there are runs.
        for (int r = 0; r < runs; ++r)
            ref.push_back(oneConnection(controllers));
        std::printf("  %4d controllers, one connection without the lock: %s claims/s\n", controllers,
                    spread(ref).c_str());
        for (int processes : {2, 4, 8}) {
            std::vector<double> rate, med, p99, ratio;
            // Summed over the runs, unlike the rates and waits, which are listed run by run: 3
            // runs of 1 000 controllers without a double claim give 3 000 claims.
            int doubles = 0, claims = 0;
            for (int r = 0; r < runs; ++r) {
                const QueueFigure f = runPollers(self, processes, controllers);
                rate.push_back(f.claimsPerSec);
                med.push_back(f.medianWaitMs);
                p99.push_back(f.p99WaitMs);
                ratio.push_back(f.claimsPerSec / ref[size_t(r)]);
                doubles += f.doubles;
                claims += f.claims;
            }
            std::printf("  %4d controllers, %d pollers: %s claims/s (ratio to one connection %s); wait median %s, "
                        "p99 %s; claims %d, double claims %d\n",
                        controllers, processes, spread(rate).c_str(), spread(ratio).c_str(), spread(med).c_str(),
                        spread(p99).c_str(), claims, doubles);
        }
    }
    std::printf("Storage of two days of half-hours (A+, A-, R+, R-) of one controller\n");
    for (int points : {1, 16, 64}) {
        std::vector<double> t, ref, ratio;
        // The sample and call counts printed are those of the last run, while the times and ratios
        // cover all runs.
        StorageFigure last;
        for (int r = 0; r < runs; ++r) {
            last = storage(points);
            t.push_back(last.ms);
            ref.push_back(last.referenceMs);
            ratio.push_back(last.ms / last.referenceMs);
        }
        std::printf("  %2d points, %d samples: SaveHalfHours %s ms, %d archive calls; one R_ADDSAMPLESUTC a time %s ms, "
                    "%d calls; ratio %s\n",
                    points, last.samples, spread(t).c_str(), last.calls, spread(ref).c_str(), last.referenceCalls,
                    spread(ratio).c_str());
    }
    return 0;
}
