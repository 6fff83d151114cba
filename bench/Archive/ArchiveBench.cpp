// (1) Samples per second stored by tpr.so fed through ONPARAMCHANGED by 10 000 passports
//     changing every cycle, beside prepared inserts of the same samples as plain rows.
// (2) One day of one-second samples of one parameter read through GETDBPARAMSDATAUTC, beside a
//     plain SELECT of the same samples as rows; and seven days against one.
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "TPR_access.h"
#include "CommonUnits/ProcessingModule.h"

#include "Platform/FileTime.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/ModuleLoader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace archivedb;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Passport numbers are cast to 16 bits when fed to the logger, so this must not exceed 65 535.
constexpr int kPassports = 10000;
// One second in file time ticks of 100 ns.
constexpr int64_t kSec = 10000000LL;

// The sample column holds the raw bytes of a TArchiveSample. OCTETS keeps the engine from treating
// them as text, and the width of 15 must match the byte counts used in the inserts and the SELECT.
const char *kPlainTable = "CREATE TABLE PLAIN_ROWS (PARAMID INTEGER NOT NULL, CLIENT_TIME TIMESTAMP NOT NULL, "
                          "SAMPLE CHAR(15) CHARACTER SET OCTETS)";

// Rows per second for one prepared statement executed row by row in a single transaction. Creating
// the file and the table is not timed; preparing the statement and the commit are.
double plainInsertRate(const std::string &file, int cycles) {
    createArchiveFile(file, "SYSDBA", "", "{00000000-0000-0000-0000-000000000001}", "plain", 10, 10);
    fb::Attachment db;
    db.attach(file, "SYSDBA", "");
    db.execImmediate(kPlainTable);
    TArchiveSample s{};
    s.TagQuality = 192;
    s.ValueType = vtAnalog;
    const auto t0 = Clock::now();
    fb::Transaction tr(db);
    fb::Statement st(tr, "INSERT INTO PLAIN_ROWS (PARAMID, CLIENT_TIME, SAMPLE) VALUES (?, ?, ?)");
    const int64_t base = platform::fileTimeNowUtc();
    for (int c = 0; c < cycles; ++c)
        for (int p = 1; p <= kPassports; ++p) {
            // Cycles are spaced 0.1 s apart in the data without waiting for it: cycle 7 is stamped
            // 0.7 s after the base.
            const int64_t t = base + c * 1000000LL;
            s.TimeStamp = t;
            s.Value.AsFloat = float(c + p);
            st.setInt(0, p);
            // The day is worked out per row, so samples that run past midnight get the next date
            // and a time counted from that day's start.
            const Day d = dayOfFileTime(t);
            // Firebird counts the time of day in units of 1/10 000 s, so one second past midnight
            // is stored as 10 000.
            st.setTimestamp(1, fb::Timestamp{engineDate(d), uint32_t((t - dayStartFileTime(d)) / kTicksPerFbUnit)});
            st.setText(2, std::string_view(reinterpret_cast<const char *>(&s), 15));
            st.execute();
        }
    // The commit belongs to the measured time, since the rows are not permanent before it.
    tr.commit();
    return double(cycles) * kPassports / seconds(t0, Clock::now());
}

// Feeds every passport once per cycle through the module's exported callback and returns the
// stored samples per second. The counts of stored and dropped samples go to the two references. If
// the module cannot be loaded, the whole program ends.
double loggerRate(int cycles, uint64_t &storedOut, uint64_t &droppedOut) {
    std::vector<TestParam> params;
    for (int p = 1; p <= kPassports; ++p)
        params.push_back({p, 0, 1, 0, p});
    // Writing by period is off and writing on change is on, so what is stored depends on the
    // values fed below.
    ArchiveTestProject proj(params,
                            "<Cfg><WrOnPeriod>False</WrOnPeriod><WrOnChanges>True</WrOnChanges><WrOnChangesCfg>"
                            "<Sensitivity>0</Sensitivity></WrOnChangesCfg></Cfg>",
                            "<NoBreakpoints>True</NoBreakpoints>");
    platform::Module m;
    if (!m.load(platform::programFolder() + "tpr.so")) {
        std::fprintf(stderr, "tpr.so: %s\n", m.error().c_str());
        std::exit(1);
    }
    auto init = m.function<TINITIALIZE>("INITIALIZE");
    auto deinit = m.function<TDEINITIALIZE>("DEINITIALIZE");
    auto start = m.function<TSTARTPROCESS>("STARTPROCESS");
    auto stop = m.function<TSTOPPROCESS>("STOPPROCESS");
    auto changed = m.function<TONPARAMCHANGED>("ONPARAMCHANGED");
    auto idle = m.function<int32_t (*)(int32_t)>("TPRWAITIDLE");
    auto counters = m.function<void (*)(uint64_t *, uint64_t *, uint64_t *)>("TPRCOUNTERS");
    std::string project = proj.project.projectFile();
    // The record carries a pointer to the project path, so the string is kept in a local variable
    // and not passed as a temporary.
    TInitRecord rec{};
    rec.Size = sizeof rec;
    rec.Version = kInitRecordVersion;
    rec.ProjectFile = project.c_str();
    init(nullptr, &rec);
    start(nullptr);
    idle(30000); // connected
    TPasspState s{};
    s.Quality = 192;
    s.ValueType = vtAnalog;
    const auto t0 = Clock::now();
    for (int c = 0; c < cycles; ++c) {
        // All passports of a cycle share one time stamp, as samples taken together.
        s.Time = platform::fileTimeNowUtc();
        for (int p = 1; p <= kPassports; ++p) {
            s.Head = TPasspHead{0, 1, 0, static_cast<uint16_t>(p)};
            // The value rises by 1 from cycle to cycle for every passport, so each call brings a
            // changed value.
            s.Value.AsFloat = float(c + p);
            changed(&s);
        }
    }
    // Waits until the logger has worked off what it was given, for at most ten minutes. Without
    // this the clock would measure only the handing over of samples and not their storing.
    idle(600000);
    const double elapsed = seconds(t0, Clock::now());
    uint64_t buffered;
    counters(&storedOut, &buffered, &droppedOut);
    stop(nullptr);
    deinit(nullptr);
    // Counts what was stored and not what was fed, so dropped samples cannot improve the rate. One
    // million samples stored in 5 s would give 200 000 per second.
    return double(storedOut) / elapsed;
}

// Collects the number and the sum of the samples, so that a read can be checked against its result
// and every value is really used.
struct ReadCount {
    int64_t n = 0;
    double sum = 0;
};
// Runs once for each sample inside the timed read, so any work added here counts against the
// reader.
uint8_t countSample(void *user, const TParamDataRecord *r) {
    auto *c = static_cast<ReadCount *>(user);
    ++c->n;
    c->sum += r->Value.AsFloat;
    return 1;
}

void readBench() {
    std::vector<TestParam> params = {{1, 0, 1, 0, 1}};
    ArchiveTestProject proj(params);
    const Day first{2026, 1, 5};
    const int days = 7;
    // The day tables as the logger leaves them for one-second samples: chunks of 60 samples.
    {
        // The connection lives only in this block and is closed before the readers open the file
        // for themselves.
        ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
        c.open();
        fb::Attachment &db = c.db();
        db.execImmediate(kPlainTable);
        // Lets the SELECT go straight to the wanted parameter and time range, so the comparison is
        // not with a scan of the whole table.
        db.execImmediate("CREATE INDEX PLAIN_ROWS_KEY ON PLAIN_ROWS (PARAMID, CLIENT_TIME)");
        Day d = first;
        for (int k = 0; k < days; ++k, d = nextDay(d)) {
            std::vector<Chunk> chunks;
            const int64_t start = dayStartFileTime(d);
            // 1440 chunks of 60 samples make 86 400 samples a day and 604 800 in seven days.
            for (int minute = 0; minute < 1440; ++minute) {
                Chunk ch{1, {}};
                for (int s = 0; s < 60; ++s) {
                    Entry e;
                    // The last sample of a day is at (1439 x 60 + 59) = 86 399 s, which is
                    // 23:59:59. The end of the read range below relies on this.
                    e.recordTime = start + (minute * 60 + s) * kSec;
                    e.sample.TimeStamp = e.recordTime;
                    e.sample.TagQuality = 192;
                    e.sample.ValueType = vtAnalog;
                    // A slow sine between 0 and 100 with a period of about 3770 s, so neighbouring
                    // samples differ a little, as a measured value would.
                    e.sample.Value.AsFloat = float(std::sin((minute * 60 + s) / 600.0) * 50 + 50);
                    ch.entries.push_back(e);
                }
                chunks.push_back(std::move(ch));
            }
            c.writeChunks(chunks, true);
            fb::Transaction tr(db);
            fb::Statement st(tr, "INSERT INTO PLAIN_ROWS (PARAMID, CLIENT_TIME, SAMPLE) VALUES (?, ?, ?)");
            // The plain rows are written from the same chunks, so both readers return identical
            // samples.
            for (const Chunk &ch : chunks)
                for (const Entry &e : ch.entries) {
                    st.setInt(0, 1);
                    st.setTimestamp(1, fb::Timestamp{engineDate(d), uint32_t((e.recordTime - start) / kTicksPerFbUnit)});
                    st.setText(2, std::string_view(reinterpret_cast<const char *>(&e.sample), 15));
                    st.execute();
                }
            tr.commit();
        }
    }
    platform::Module m;
    if (!m.load(platform::programFolder() + "TPR_access.so")) {
        std::fprintf(stderr, "TPR_access.so: %s\n", m.error().c_str());
        std::exit(1);
    }
    // The function types are taken from the header's declarations. decltype does not evaluate its
    // operand, so this alone does not require linking against the library.
    auto init = m.function<decltype(&::INITIALIZE)>("INITIALIZE");
    auto deinit = m.function<decltype(&::DEINITIALIZE)>("DEINITIALIZE");
    auto data = m.function<decltype(&::GETDBPARAMSDATAUTC)>("GETDBPARAMSDATAUTC");
    init(proj.project.projectFile().c_str(), nullptr);
    const int32_t ids[] = {1};
    // Reads n days from the first one and returns the seconds taken with the number of samples
    // delivered.
    auto readDays = [&](int n) {
        const double b = platform::dateTimeFromFileTime(dayStartFileTime(first));
        // Times here are in days, so the range ends half a second before midnight. For one day
        // that is 23:59:59.5, which includes the last sample and leaves out the first of the next
        // day.
        const double e = b + n - 0.5 / 86400; // the last sample is at 23:59:59
        ReadCount rc;
        data(proj.guid.c_str(), 1, ids, b, e, countSample, &rc); // warm
        // The untimed read has filled the counters; without the reset the count for one day would
        // be 172 800 and would not match the result.
        rc = {};
        const auto t0 = Clock::now();
        int32_t r = data(proj.guid.c_str(), 1, ids, b, e, countSample, &rc);
        const double s = seconds(t0, Clock::now());
        // The function's return value is compared with the samples the callback saw. A difference
        // is reported, but the measurement goes on.
        if (r != rc.n)
            std::fprintf(stderr, "read result %d, %lld samples\n", r, static_cast<long long>(rc.n));
        return std::make_pair(s, rc.n);
    };
    // Attaching happens once, outside the timing. The transaction and the preparation of the
    // statement are part of each run.
    auto plainDays = [&](int n) {
        fb::Attachment db;
        db.attach(proj.dbFile(), "SYSDBA", "");
        auto run = [&] {
            fb::Transaction tr(db, fb::Access::ReadOnly);
            fb::Statement st(tr, "SELECT PARAMID, CLIENT_TIME, SAMPLE FROM PLAIN_ROWS WHERE PARAMID = ? AND "
                             "CLIENT_TIME >= ? AND CLIENT_TIME < ? ORDER BY CLIENT_TIME");
            st.setInt(0, 1);
            st.setTimestamp(1, fb::Timestamp{engineDate(first), 0});
            Day last = first;
            // The upper bound is the start of the day after the last one and is excluded: one day
            // runs from 5 January 00:00 up to, but not including, 6 January 00:00.
            for (int k = 0; k < n; ++k)
                last = nextDay(last);
            st.setTimestamp(2, fb::Timestamp{engineDate(last), 0});
            st.execute();
            int64_t rows = 0;
            double sum = 0;
            while (st.fetch()) {
                std::string b = st.getText(2);
                TArchiveSample smp;
                // The bytes are copied into a structure because the string's buffer need not be
                // aligned for it. The value is then summed, like the work of the callback on the
                // other side.
                std::memcpy(&smp, b.data(), 15);
                sum += smp.Value.AsFloat;
                (void)st.getTimestamp(1);
                ++rows;
            }
            tr.commit();
            return rows;
        };
        run(); // warm
        const auto t0 = Clock::now();
        int64_t rows = run();
        return std::make_pair(seconds(t0, Clock::now()), rows);
    };
    auto [r1, n1] = readDays(1);
    auto [p1, m1] = plainDays(1);
    auto [r7, n7] = readDays(7);
    auto [p7, m7] = plainDays(7);
    deinit();
    std::printf("(2) one day through GETDBPARAMSDATAUTC: %lld samples in %.3f s (%.0f samples/s)\n",
                static_cast<long long>(n1), r1, n1 / r1);
    std::printf("    plain SELECT of the same rows:      %lld rows in %.3f s (%.0f rows/s)\n",
                static_cast<long long>(m1), p1, m1 / p1);
    // Both sides deliver the same number of samples, so the ratio of speeds is the inverse ratio
    // of times: 0.2 s against a plain 0.1 s gives 0.5.
    std::printf("    speed ratio reader / plain: %.2f (target >= 0.5)\n", p1 / r1);
    std::printf("    seven days: %lld samples in %.3f s; plain %.3f s; cost of 7 days / 1 day: %.2f (target <= 7)\n",
                static_cast<long long>(n7), r7, p7, r7 / r1);
}

} // namespace

int main(int argc, char **argv) {
    // Done before the first database is created or attached, so the engine starts with its
    // environment already set.
    platform::ensureFirebirdEnvironment();
    // Both sides of part (1) use the same number of cycles; the default of 100 means 1 000 000
    // samples each.
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 100;
    testing_support::TempFolder dir;
    const double plain = plainInsertRate(dir.file("plain.fdb"), cycles);
    uint64_t stored = 0, dropped = 0;
    const double logger = loggerRate(cycles, stored, dropped);
    std::printf("(1) tpr.so stored %llu samples of %d passports x %d cycles (%llu dropped): %.0f samples/s\n",
                static_cast<unsigned long long>(stored), kPassports, cycles, static_cast<unsigned long long>(dropped),
                logger);
    std::printf("    plain prepared insert of the same samples as rows: %.0f rows/s\n", plain);
    std::printf("    ratio logger / plain insert: %.2f (target >= 1)\n", logger / plain);
    readBench();
    return 0;
}
