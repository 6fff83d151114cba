// RetrieveHhr over one year of one metering point (four half-hour parameters, 70 080 samples)
// through the real archive reader, beside a plain GETDBPARAMSDATAUTC of the same four parameters
// with a callback that only counts; and one refresh tick of a poll task window of 1 000 points of
// 200 controllers (state query, status pass, repaint) as a share of its 1-second period, beside
// the state query alone. Argument: [runs] (default 5).
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "RatioRuns.h"
#include "VrDbAPI.h"
#include "FrmTask.h"
#include "Schema.h"
#include "TempProject.h"

#include "Platform/Format/Format.h"
#include "Platform/ModuleLoader.h"
#include "Platform/RuntimeFolder.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>

using namespace archivedb;
using Clock = std::chrono::steady_clock;

namespace {

// The one metering point of the archive part. The test parameters, paramId and the RetrieveHhr
// call all have to use this number, because paramId answers -1 for any other PasspID.
constexpr int32_t kPoint = 7;
// One second in the 100 ns units of file time, so a half hour is 1800 * kSec = 18 000 000 000.
constexpr int64_t kSec = 10000000LL;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// guidOf hands out a pointer into this string, so it is set before the first read and must not be
// changed while DispAPI is in use.
std::string g_guid;
const char *guidOf(int32_t) { return g_guid.c_str(); }
// Archive ids 1..4 for the kinds 90..93 of the point.
int32_t paramId(const char *, const TR_PasspAddr *a) {
    // Kind 90 gives id 1 and kind 93 gives id 4. main creates the parameters with the same pairing
    // (k + 1 beside 90 + k), so both places have to change together.
    return a->PasspID == kPoint && a->GroupID >= 90 && a->GroupID <= 93 ? a->GroupID - 89 : -1;
}
// Set back to zero before each plain read, so the count printed at the end belongs to the last run
// alone.
int64_t g_count = 0;
uint8_t counting(void *, const TParamDataRecord *) {
    ++g_count;
    return 1;
}

// Prints the runs in the order they were measured and sorts only a copy for the median. An even
// count takes the upper middle value (s[2] of four). The vector must not be empty, which main
// ensures with at least one run.
void line(const char *name, const std::vector<double> &v, const char *unit) {
    std::printf("%-48s", name);
    for (double x : v)
        std::printf(" %9.1f", x);
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    std::printf("   median %9.1f %s\n", s[s.size() / 2], unit);
}

// Many runs: their spread only.
void spread(const char *name, std::vector<double> v, const char *unit) {
    // The vector came by value, so sorting it leaves the caller's order alone; pollWindowTicks
    // still pairs tick and query by index afterwards.
    std::sort(v.begin(), v.end());
    std::printf("%-48s min %8.2f  median %8.2f  max %8.2f %s\n", name, v.front(), v[v.size() / 2], v.back(), unit);
}

} // namespace

// Five points to a controller: points 1..5 give 1, point 6 gives 2 and point 1000 gives 200, which
// matches the 200 USPDS rows inserted below.
int32_t controllerOf(int32_t point) { return 1 + (point - 1) / 5; }

// A poll task window over an embedded journal database: every tick timed with its repaint.
void pollWindowTicks(int runs) {
    // Declared before the attachment, so db is destroyed first and the folder with its file
    // afterwards.
    testing_support::TempFolder dir;
    fb::Attachment db;
    journaldb::schema::createDatabase(db, {dir.file("journal.fdb"), "SYSDBA", {}, "WIN1251", {}});
    db.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'U', 1)");
    for (int c = 1; c <= 200; ++c) {
        db.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (?, 1)", {int64_t{c}});
        // The remainders mix the starting states: controller 6 gets POLL_STATE 1 and
        // FORCED_POLL_REQ 2, controller 7 gets 0 and 3.
        db.exec("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE, FORCED_POLL_REQ, LAST_GOOD_POLL_TIME) "
                "VALUES (?, 0, ?, ?, CURRENT_TIMESTAMP)",
                {int64_t{c}, int64_t{c % 3 == 0}, int64_t{c % 4}});
    }
    DispAPI = TASCUEAddonInit{};
    DispAPI.IBDBDisp = &db;
    DispAPI.GetIdUSPDbyIdTU = controllerOf;
    std::string ids;
    for (int p = 1; p <= 1000; ++p)
        ids += (p > 1 ? "," : "") + std::to_string(p);
    TFmTask *w = FrmTask::Execute(ids);
    if (!w) {
        std::fprintf(stderr, "no poll task window\n");
        return;
    }
    // With its own timer stopped, the window refreshes only through the timed TimerTimer calls
    // below.
    w->Timer->stop();
    w->resize(800, 600);
    w->show();
    // Lets the window be shown and painted once before anything is timed.
    QApplication::processEvents();
    std::vector<double> tick, query, share;
    fb::Params params;
    std::string list;
    // Builds one placeholder and one value per controller; the two counts must stay equal for the
    // query to bind.
    for (int c = 1; c <= 200; ++c) {
        params.push_back(int64_t{c});
        list += c > 1 ? ", ?" : "?";
    }
    int flip = 0;
    for (int r = 0; r < runs * 10; ++r) {
        // The poller moves a quarter of the controllers between two ticks.
        db.exec("UPDATE USPDS SET POLL_STATE = 1 - POLL_STATE, POLL_START_TIME = CURRENT_TIMESTAMP WHERE MOD(ID_DOC_RECORD, 4) = ?",
                {int64_t{flip++ % 4}});
        // The clock starts after the UPDATE, so moving 50 of the 200 rows is in neither figure.
        const auto t0 = Clock::now();
        db.query("select ID_DOC_RECORD, POLL_STATE, FORCED_POLL_REQ, POLL_START_TIME, LAST_GOOD_POLL_TIME, "
                 "LAST_BAD_POLL_TIME from USPDS where ID_DOC_RECORD in (" + list + ")", params);
        const auto t1 = Clock::now();
        w->TimerTimer();
        // repaint() paints before it returns; update() would only post an event, and the painting
        // would fall outside the interval.
        w->repaint();
        const auto t2 = Clock::now();
        query.push_back(ms(t0, t1));
        tick.push_back(ms(t1, t2));
        share.push_back(ms(t1, t2) / 1000.0 * 100.0);
    }
    std::printf("poll task window: %d points of %zu controllers, %zu ticks\n", w->Tree->topLevelItemCount(),
                w->Controllers.size(), tick.size());
    spread("state query alone", query, "ms");
    spread("refresh tick (query, statuses, repaint)", tick, "ms");
    spread("tick as share of its 1 s period", share, "%");
    std::vector<double> ratio;
    for (size_t i = 0; i < tick.size(); ++i)
        ratio.push_back(tick[i] / query[i]);
    spread("ratio tick / state query", ratio, "");
    // The window goes while the database and the DispAPI entries it was opened with still exist.
    // DispAPI is then cleared because IBDBDisp points at a local object.
    delete w;
    DispAPI = TASCUEAddonInit{};
}

// Writes the year, loads the reader, times both reads in pairs, then closes the reader and runs
// the poll window part. The environment is set before QApplication, which picks its platform on
// construction, and the 0 keeps values the user has already set.
int main(int argc, char **argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("VERAN_NO_MESSAGE_BOXES", "1", 0);
    QApplication app(argc, argv);
    // Text that is no number gives 0 from atoi, and max raises zero or a negative count to one
    // run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<TestParam> params;
    for (int k = 0; k < 4; ++k)
        params.push_back({k + 1, 0, ASCUE_PASSP_TYPE, static_cast<int16_t>(90 + k), kPoint});
    ArchiveTestProject proj(params);
    int days = 0;
    {
        // The inner block ends this connection before the reader module opens the same project.
        ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
        c.open();
        Day d{2025, 1, 1};
        // Stops when nextDay reaches 2026, so days ends at 365 and the archive holds 365 * 4 * 48
        // = 70 080 samples.
        for (; d.year == 2025; d = nextDay(d), ++days) {
            std::vector<Chunk> chunks;
            const int64_t start = dayStartFileTime(d);
            for (int k = 1; k <= 4; ++k) {
                Chunk ch{k, {}};
                // Each sample is stamped with the end of its half hour: h = 1 is 00:30 and h = 48
                // is midnight of the next day.
                for (int h = 1; h <= 48; ++h) {
                    Entry e;
                    e.recordTime = start + int64_t(h) * 1800 * kSec;
                    e.sample.TimeStamp = e.recordTime;
                    e.sample.TagQuality = 192;
                    e.sample.ValueType = vtAnalog;
                    e.sample.Value.AsFloat = float((k + h) % 13);
                    ch.entries.push_back(e);
                }
                chunks.push_back(std::move(ch));
            }
            c.writeChunks(chunks, true);
        }
    }
    // DispAPI receives function pointers into this module, so it must stay loaded for as long as
    // they are called.
    platform::Module m;
    if (!m.load(platform::programFolder() + "TPR_access.so")) {
        std::fprintf(stderr, "TPR_access.so: %s\n", m.error().c_str());
        return 1;
    }
    auto init = m.function<int32_t (*)(const char *, void *)>("INITIALIZE");
    auto deinit = m.function<int32_t (*)()>("DEINITIALIZE");
    if (!init || init(proj.project.projectFile().c_str(), nullptr) != 0) {
        std::fprintf(stderr, "INITIALIZE failed\n");
        return 1;
    }
    g_guid = proj.guid;
    DispAPI = TASCUEAddonInit{};
    DispAPI.GetDBTPGUID = guidOf;
    DispAPI.GetDBParamID = paramId;
    DispAPI.GetDBParamsDataUTC = m.function<TAscueGetDBParamsDataUTCFn>("GETDBPARAMSDATAUTC");
    DispAPI.LocalTimeToUTC = m.function<TAscueDateFn>("LOCALTIMETOUTC");
    DispAPI.UTCToLocalTime = m.function<TAscueDateFn>("UTCTOLOCALTIME");

    const double first = platform::format::encodeDateTime(2025, 1, 1);
    const double last = platform::format::encodeDateTime(2025, 12, 31);
    std::printf("one point, %d days, 4 half-hour parameters; %d runs\n", days, runs);
    std::vector<double> api, plain, ratio;
    int stored = 0;
    for (int r = 0; r < runs; ++r) {
        const int32_t ids[4] = {1, 3, 2, 4};
        g_count = 0;
        const auto t0 = Clock::now();
        // The period is moved by 1/48 of a day because the samples carry end times: it runs from
        // 00:30 on 1 January to 00:30 on the day after the last one.
        DispAPI.GetDBParamsDataUTC(g_guid.c_str(), 4, ids, DispAPI.LocalTimeToUTC(first + 1.0 / 48),
                                   DispAPI.LocalTimeToUTC(last + 1 + 1.0 / 48), counting, nullptr);
        const auto t1 = Clock::now();
        // A fresh list for each run, so values of an earlier run cannot add up; it is destroyed
        // after t2, outside the measured time.
        THistoryList list;
        stored = RetrieveHhr(kPoint, first, last, list, false);
        const auto t2 = Clock::now();
        plain.push_back(ms(t0, t1));
        api.push_back(ms(t1, t2));
        ratio.push_back(ms(t1, t2) / ms(t0, t1));
    }
    std::printf("samples read by the plain reader: %lld, values stored by RetrieveHhr: %d\n",
                static_cast<long long>(g_count), stored);
    line("GETDBPARAMSDATAUTC, counting callback", plain, "ms");
    line("RetrieveHhr (slots, history rule, time zone)", api, "ms");
    std::printf("%-48s", "ratio RetrieveHhr / plain read");
    for (double x : ratio)
        std::printf(" %9.2f", x);
    std::printf("\n");
    deinit();
    pollWindowTicks(runs);
    return 0;
}
