// On one embedded archive database, in one run:
// (1) TValueList over a month on a one-minute grid (43 201 rows) for 50 parameters of one-minute
//     samples: Execute time and peak memory, beside GETDBPARAMSDATAUTC alone over the same ids and
//     bounds with an empty callback;
// (2) TDataParam over a day of one-second samples of 10 parameters, beside the raw read;
// (3) TAverageTable over a day in one-minute steps (1 440 integral calls), the cost per step beside
//     one GETDBPARAMSINTEGRALUTC over the whole day;
// (4) TArifm over 1 000 parameters in one call, beside the raw integral call.
#include "RatioRuns.h"

#include "../BenchHost.h"

#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "Rpglobals.h"
#include "TArifm.h"
#include "Taveragetable.h"
#include "Tdataparam.h"
#include "Tvaluelist.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Template.h"

#include <QApplication>
#include <QTreeWidget>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

using namespace jreports;
namespace rp = platform::report;
using Clock = std::chrono::steady_clock;

namespace {

// One second in the 100 ns units of a file time. With a 60 s step, sample k = 2 lies 1 200 000 000
// units after the start of the day.
constexpr int64_t kSec = 10000000LL;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Peak resident memory (kB) since the last reset of the peak.
long peakKb() {
    // The six characters of the label are cut off; stol then skips the blanks and stops before the
    // unit. The result is -1 when the line is not found.
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
// Resident memory at this moment in kB, or -1 when the line is not found. It is the base from
// which the growth up to peakKb() is counted.
long currentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
// Writing 5 here makes Linux set the peak back to the present resident size; without it a later
// run would still show the highest peak of earlier ones. The temporary stream is flushed and
// closed at the end of the statement, so the reset is done before the caller goes on.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// This callback and the next ignore what they are given, so the raw calls are timed with almost no
// work on the receiving side.
uint8_t noSample(void *, const TParamDataRecord *) { return 1; }
uint8_t noRecord(void *, const TIntegralRecord *) { return 1; }


// Gives an algorithm its own alias and interval instead of inherited ones, and appends count
// consecutive parameters: first 51 and count 10 give 51 to 60. The bounds are local times, unlike
// those of the raw UTC calls.
template <class T> void bind(T &a, const QString &alias, int first, int count, double bLocal, double eLocal) {
    a.AlgName = a.GetShortName() + "1";
    a.InheritDBAl = false;
    a.DBAlias = alias;
    a.InheritIntrv = false;
    a.Interval = jreports::AbsoluteInterval(bLocal, eLocal);
    for (int id = first; id < first + count; ++id) {
        TAlgParam p;
        p.ParamID = id;
        p.DBAlias = alias;
        a.DBParams.push_back(p);
    }
    // Has to come after the loop, which changes DBParams directly.
    a.InvalidateParamIndex();
}

} // namespace

int main(int argc, char **argv) {
    // Must be set before QApplication is constructed, as Qt picks its platform plugin there;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::ensureFirebirdEnvironment();
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    // 1 000 parameters: 1-50 one-minute samples over 30 days, 51-60 one-second samples over day 1,
    // the others a sample every ten minutes over day 1.
    std::vector<archivedb::TestParam> params;
    // Quotient and remainder by 250 form a pair that is different for each id: 251 gives 1 and 1,
    // 1000 gives 4 and 0.
    for (int id = 1; id <= 1000; ++id)
        params.push_back({id, 1, 1, id / 250, id % 250, 1, "P" + std::to_string(id)});
    archivedb::ArchiveTestProject archive(params);
    const archivedb::Day first{2026, 3, 1};
    // Days since 30 December 1899, here 46082, so adding 1 moves the time by a day and adding 30
    // covers the whole archive.
    const double firstUtc = QDate(1899, 12, 30).daysTo(QDate(2026, 3, 1));
    const auto w0 = Clock::now();
    {
        // The writing connection lives only in this block and is destroyed before the archive
        // reader is created.
        archivedb::ArchiveConnection c(archive.dbFile(), "SYSDBA", "");
        c.open();
        archivedb::Day d = first;
        // Chunks are collected and written one day at a time, so that memory holds a single day's
        // samples and not all thirty.
        for (int day = 0; day < 30; ++day, d = archivedb::nextDay(d)) {
            std::vector<archivedb::Chunk> chunks;
            const int64_t start = archivedb::dayStartFileTime(d);
            // Cuts one parameter's day into chunks of at most 3600 entries: 86 400 one-second
            // samples make 24 full chunks, 1440 one-minute samples a single shorter one.
            auto add = [&](int id, int stepSec, int count) {
                archivedb::Chunk ch{id, {}};
                for (int k = 0; k < count; ++k) {
                    archivedb::Entry e;
                    e.recordTime = start + int64_t(k) * stepSec * kSec;
                    e.sample.TimeStamp = e.recordTime;
                    e.sample.TagQuality = 192;
                    e.sample.ValueType = vtAnalog;
                    // Stays between 0 and 100, with the id shifting the phase so that parameters
                    // differ.
                    e.sample.Value.AsFloat = float(std::sin(k / 60.0 + id) * 50 + 50);
                    ch.entries.push_back(e);
                    if (ch.entries.size() == 3600) {
                        chunks.push_back(std::move(ch));
                        // The moved-from chunk is replaced by a new one with the same id before
                        // more entries are added, as its contents can't be relied on after the
                        // move.
                        ch = archivedb::Chunk{id, {}};
                    }
                }
                // Writes out the remainder. When the count divides evenly by 3600 nothing is left,
                // and no empty chunk is added.
                if (!ch.entries.empty())
                    chunks.push_back(std::move(ch));
            };
            for (int id = 1; id <= 50; ++id)
                add(id, 60, 1440);
            if (day == 0) {
                for (int id = 51; id <= 60; ++id)
                    add(id, 1, 86400);
                for (int id = 61; id <= 1000; ++id)
                    add(id, 600, 144);
            }
            c.writeChunks(chunks, true);
        }
    }
    std::printf("archive written in %.1f s: 50 x 43 200 one-minute, 10 x 86 400 one-second, 940 x 144 samples\n",
                secondsSince(w0));

    ProjectFile = archive.project.projectFile();
    TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, ProjectFile, mmSilent);
    if (!TprAccess->Initialised) {
        std::fprintf(stderr, "the archive reader did not initialise: %s\n", TprAccess->LastError.c_str());
        return 1;
    }
    bench::BenchHost host;
    // The host has to outlive its use by the algorithms; it is unset at the end of main, before
    // this local is destroyed.
    SetAlgHost(&host);
    const QString alias = QString::fromStdString(archive.guidOf(0));
    // The raw calls take the alias as a Windows-1251 C string, while bind() takes the QString.
    // This string must live as long as its c_str() is in use.
    const std::string a = platform::qToCp1251(alias);
    // The algorithms get local bounds and the raw calls UTC ones. Converting the same instants
    // keeps both on the same span, without which the ratios would compare different data.
    const double monthB = TprAccess->UTCTOLOCALTIME(firstUtc), monthE = TprAccess->UTCTOLOCALTIME(firstUtc + 30);
    const double dayB = TprAccess->UTCTOLOCALTIME(firstUtc), dayE = TprAccess->UTCTOLOCALTIME(firstUtc + 1);
    auto ids = [](int from, int count) {
        std::vector<int32_t> v;
        for (int i = from; i < from + count; ++i)
            v.push_back(i);
        return v;
    };

    // (1)
    {
        std::vector<double> alg, raw, ratio, peak;
        std::vector<int32_t> v = ids(1, 50);
        for (int r = 0; r < runs; ++r) {
            auto t0 = Clock::now();
            // Reads the same ids and span as the Execute that follows in the same run, so the
            // ratio is formed from neighbouring measurements and not from two separate series.
            TprAccess->GETDBPARAMSDATAUTC(a.c_str(), 50, v.data(), firstUtc, firstUtc + 30, noSample, nullptr);
            raw.push_back(secondsSince(t0));
            TValueList list;
            bind(list, alias, 1, 50, monthB, monthE);
            // Done before the clock starts, so building the data set's structure is not part of
            // the Execute figure.
            list.RebuildDataSet();
            // The present size is noted before the peak is reset, so the difference is what
            // Execute added at its highest point. A base of 295 200 kB and a peak of 500 000 kB
            // give 200 MB.
            const long before = currentKb();
            resetPeak();
            t0 = Clock::now();
            list.Execute();
            alg.push_back(secondsSince(t0));
            peak.push_back(double(peakKb() - before) / 1024.0);
            if (r == 0)
                std::printf("(1) TValueList: %d rows\n", list.ResultSet->recordCount());
            // Called after the memory figure and the row count have been taken, and outside the
            // timed stretch.
            list.ClearResults();
            ratio.push_back(alg.back() / raw.back());
        }
        bench::printRuns("    TValueList Execute, s", bench::RatioRuns{alg}, "%.3f");
        bench::printRuns("    GETDBPARAMSDATAUTC alone, s", bench::RatioRuns{raw}, "%.3f");
        bench::printRuns("    ratio Execute / raw read", bench::RatioRuns{ratio});
        bench::printRuns("    peak memory above the start of Execute, MB", bench::RatioRuns{peak}, "%.1f");
    }
    // (2)
    {
        std::vector<double> alg, raw, ratio;
        std::vector<int32_t> v = ids(51, 10);
        for (int r = 0; r < runs; ++r) {
            auto t0 = Clock::now();
            TprAccess->GETDBPARAMSDATAUTC(a.c_str(), 10, v.data(), firstUtc, firstUtc + 1, noSample, nullptr);
            raw.push_back(secondsSince(t0));
            TDataParam data;
            bind(data, alias, 51, 10, dayB, dayE);
            data.UpdateBandAliases();
            t0 = Clock::now();
            data.Execute();
            alg.push_back(secondsSince(t0));
            if (r == 0) {
                // The records are spread over several data sets, so they are summed. This is done
                // in the first run only, after the clock has been read.
                int rows = 0;
                for (rp::DataSet *d : data.DataSets)
                    rows += d->recordCount();
                std::printf("(2) TDataParam: %d records in %zu data sets\n", rows, data.DataSets.size());
            }
            data.ClearResults();
            ratio.push_back(alg.back() / raw.back());
        }
        bench::printRuns("    TDataParam Execute, s", bench::RatioRuns{alg}, "%.3f");
        bench::printRuns("    GETDBPARAMSDATAUTC alone, s", bench::RatioRuns{raw}, "%.3f");
        bench::printRuns("    ratio Execute / raw read", bench::RatioRuns{ratio});
    }
    // (3)
    {
        std::vector<double> perStep, whole, ratio;
        std::vector<int32_t> v = ids(51, 10);
        for (int r = 0; r < runs; ++r) {
            auto t0 = Clock::now();
            TprAccess->GETDBPARAMSINTEGRALUTC(a.c_str(), 10, v.data(), firstUtc, firstUtc + 1, noRecord, nullptr);
            // Kept in milliseconds, the unit of the per-step figure it is compared with.
            whole.push_back(secondsSince(t0) * 1000);
            TAverageTable table;
            bind(table, alias, 51, 10, dayB, dayE);
            // These two settings give the one-minute steps, 1440 over the day.
            table.Step = 1;
            table.TypeStep = 1;
            table.RebuildDataSet();
            t0 = Clock::now();
            table.Execute();
            const double s = secondsSince(t0);
            if (r == 0)
                std::printf("(3) TAverageTable: %d steps of 10 parameters\n", table.ResultSet->recordCount());
            // The Execute time is shared out over the rows produced: 2.88 s over 1440 rows is 2 ms
            // a step.
            perStep.push_back(s * 1000 / table.ResultSet->recordCount());
            table.ClearResults();
            // One step against one call for the whole day. A ratio of 1/1440, about 0.0007, would
            // mean that all steps together cost as much as that single call, hence the four
            // decimals printed.
            ratio.push_back(perStep.back() / whole.back());
        }
        bench::printRuns("    TAverageTable per step, ms", bench::RatioRuns{perStep}, "%.3f");
        bench::printRuns("    one GETDBPARAMSINTEGRALUTC over the day, ms", bench::RatioRuns{whole}, "%.1f");
        bench::printRuns("    ratio step / whole-day call", bench::RatioRuns{ratio}, "%.4f");
    }
    // (4)
    {
        std::vector<double> alg, raw, ratio;
        std::vector<int32_t> v = ids(1, 1000);
        for (int r = 0; r < runs; ++r) {
            auto t0 = Clock::now();
            // Day 1 is the one day on which all 1000 parameters have samples, at one-second,
            // one-minute or ten-minute spacing.
            TprAccess->GETDBPARAMSINTEGRALUTC(a.c_str(), 1000, v.data(), firstUtc, firstUtc + 1, noRecord, nullptr);
            raw.push_back(secondsSince(t0));
            TArifm arifm;
            bind(arifm, alias, 1, 1000, dayB, dayE);
            t0 = Clock::now();
            arifm.Execute();
            alg.push_back(secondsSince(t0));
            if (r == 0) {
                int ok = 0;
                // The comparison adds 1 for a result code of 0 and 0 otherwise, so the printed
                // line shows how many parameters really took part in the timing.
                for (const TResArifm &res : arifm.Results)
                    ok += res.Rec.ResultCode == 0;
                std::printf("(4) TArifm: %d of %zu parameters computed\n", ok, arifm.Results.size());
            }
            ratio.push_back(alg.back() / raw.back());
        }
        bench::printRuns("    TArifm Execute, s", bench::RatioRuns{alg}, "%.3f");
        bench::printRuns("    GETDBPARAMSINTEGRALUTC alone, s", bench::RatioRuns{raw}, "%.3f");
        bench::printRuns("    ratio Execute / raw call", bench::RatioRuns{ratio});
    }
    // By now the algorithms of the four parts are gone with their blocks, so the host can be unset
    // and the reader deleted; the pointer is cleared so that it does not dangle.
    SetAlgHost(nullptr);
    delete TprAccess;
    TprAccess = nullptr;
    return 0;
}
