// Profiles of 1000 metering points x one month of half-hours (about 1.4 million samples) read from
// a real archive into a profile algorithm, beside the archive reader handing the same samples to
// an empty callback; then the value-profile list refreshed in sums and in imbalance mode.
// Before that, the tree: a TREE of 100 000 rows. Arguments: [runs] [tree].
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "RatioRuns.h"
#include "VProfile.h"
#include "VTAscue.h"

#include "Schema.h"

#include "Platform/Chart/Chart.h"
#include "Platform/FileTime.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Format/Format.h"
#include "TempProject.h"

#include <QApplication>
#include <chrono>
#include <cstdio>

using namespace archivedb;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPoints = 1000;
// Days written, 1 to 30 January: 1000 * 30 * 48 = 1 440 000 samples. The profiles read only the 28
// days from 2 to 29 January, 1 344 000 samples.
constexpr int kDays = 30;
constexpr int64_t kSec = 10000000LL;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Set to zero before each reading and copied to delivered after it. It is the sample count behind
// the reader's rate.
int64_t g_count = 0;
uint8_t emptyCallback(void *, const TParamDataRecord *) {
    ++g_count;
    return 1;
}

// A TREE of 100 000 rows: 10 roots, 4 levels of 10 below each, leaves under the deepest level,
// and one chain of 8 levels ending at the metering point sought.
struct TreeFigures {
    // All in milliseconds: showing the tree with its first level, finding the target through the
    // tree, and climbing from the target to its root by plain SQL.
    double rootMs = 0, lookupMs = 0, climbMs = 0;
};

// Builds the table only when make is set, then attaches to the file and takes the three times.
// Later calls reuse the same file, so the 100 000 inserts are paid for once and stay outside the
// figures.
TreeFigures treeBench(const std::string &file, bool make) {
    fb::Attachment db;
    if (make) {
        journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});
        fb::Transaction tr(db);
        fb::Statement st(tr, "insert into TREE (SRC, REF, TYP, LNK, CAP, FLD, DIR, CLS) values (?, ?, ?, ?, ?, -1, ?, 0)");
        // Next free SRC. Ids are handed out without gaps from 1, so the roots are 1 to 10 and next
        // - 1 is the number of rows so far.
        int32_t next = 1;
        auto add = [&](int32_t ref, int typ, int lnk, const std::string &cap) {
            const int32_t src = next++;
            st.setInt(0, src);
            // A negative ref makes the row its own parent, which is how a root is stored. The
            // climb below relies on that to stop.
            st.setInt(1, ref < 0 ? src : ref);
            st.setInt(2, typ);
            st.setInt(3, lnk);
            st.setText(4, cap);
            st.setInt(5, typ == 1 ? 2 : 0);
            st.execute();
            return src;
        };
        std::vector<int32_t> level{};
        for (int r = 0; r < 10; ++r)
            level.push_back(add(-1, 0, 0, "PS " + std::to_string(r)));
        // Each pass puts 10 children under every node of the level before: 100, 1 000, then 10
        // 000. With the 10 roots that makes 11 110 rows, and level ends up holding the 10 000
        // deepest nodes.
        for (int depth = 0; depth < 3; ++depth) {
            std::vector<int32_t> below;
            for (int32_t p : level)
                for (int c = 0; c < 10; ++c)
                    below.push_back(add(p, 0, 0, "N " + std::to_string(c)));
            level = below;
        }
        // The chain: 8 levels under the last root.
        int32_t chain = 10;
        for (int d = 0; d < 7; ++d)
            chain = add(chain, 0, 0, "Chain " + std::to_string(d));
        add(chain, 1, 424242, "Target");
        size_t i = 0;
        // Fills up to 100 000 rows, dealing 88 882 points round the deepest nodes in turn, so each
        // gets 8 or 9. Their LNK runs from 12 119 to 101 000 and can't collide with the target's
        // 424242.
        while (next <= 100000)
            add(level[i++ % level.size()], 1, 1000 + next, "P");
        tr.commit();
        db.detach();
    }
    // The run that built the table has detached by now, so every run measures over a fresh
    // attachment.
    db.attach(file, "SYSDBA", {}, "WIN1251");
    TreeFigures f;
    TASCUEAddonInit api{};
    api.IBDBDisp = &db;
    // The table starts zeroed, and the tree is given only the database and this answer.
    api.ActiveJournalIsTU = [] { return uint8_t(1); };
    DispAPI = api;
    {
        // The inner scope destroys the tree while the database is still attached and DispAPI still
        // points to it.
        TVTAscue tree;
        tree.AscueInitPtr = &DispAPI;
        tree.resize(400, 600);
        auto t0 = Clock::now();
        tree.show();
        tree.SetRootValue(0);
        // Showing a widget only queues its painting, so the events are processed before the clock
        // is read.
        QApplication::processEvents();
        f.rootMs = seconds(t0, Clock::now()) * 1000;
        t0 = Clock::now();
        tree.Lookup(424242, {});
        // The lookup goes on after Lookup returns and needs the event loop, so events are pumped
        // in slices of up to 1 ms. The wait ends only when the target has the focus and the lookup
        // is idle; the target must therefore exist.
        while (!(tree.FocusedNode() && tree.FocusedNode()->Data.ObjLink == 424242) || tree.LookupBusy())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        f.lookupMs = seconds(t0, Clock::now()) * 1000;
    }
    {
        const auto t0 = Clock::now();
        // Exactly one row has this LNK, so front() is the target.
        int64_t src = fb::asInt(db.query("select SRC from TREE where LNK = 424242").front()[0]);
        for (;;) {
            // Asks for the parent of the current row. A root refers to itself and yields no row,
            // which ends the climb: from 11118 eight queries lead to root 10, and the ninth comes
            // back empty.
            const auto rows = db.query("select REF from TREE where SRC = ? and REF <> SRC", {src});
            if (rows.empty())
                break;
            src = fb::asInt(rows.front()[0]);
        }
        f.climbMs = seconds(t0, Clock::now()) * 1000;
    }
    // The global holds the address of the local db, so it is emptied before db is detached and
    // goes out of scope.
    DispAPI = TASCUEAddonInit{};
    db.detach();
    return f;
}

} // namespace

int main(int argc, char **argv) {
    // Qt picks its platform plugin when QApplication is constructed, so this has to be set before
    // that line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VERAN_NO_MESSAGE_BOXES", "1");
    QApplication app(argc, argv);
    platform::ensureFirebirdEnvironment();
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;

    {
        testing_support::TempFolder dir;
        bench::RatioRuns root, lookup, climb, ratio;
        for (int r = 0; r < runs; ++r) {
            // The first run creates the database and the others open it, so the folder is declared
            // outside the loop.
            const TreeFigures f = treeBench(dir.file("journal.fdb"), r == 0);
            root.values.push_back(f.rootMs);
            lookup.values.push_back(f.lookupMs);
            climb.values.push_back(f.climbMs);
            ratio.values.push_back(f.lookupMs / f.climbMs);
        }
        std::printf("Tree: TREE of 100000 rows, a point 8 levels deep in a branch never expanded\n");
        bench::printRuns("  first root level shown, ms", root, "%.1f");
        bench::printRuns("  background lookup of the point, ms", lookup, "%.1f");
        bench::printRuns("  plain SQL climb of the same chain on one connection, ms", climb, "%.1f");
        bench::printRuns("  ratio lookup / climb", ratio);
    }
    // The word is read as the second argument, so the number of runs has to come before it: "3
    // tree".
    if (argc > 2 && std::string(argv[2]) == "tree")
        return 0; // the tree figures only

    std::vector<TestParam> params;
    for (int p = 1; p <= kPoints; ++p)
        params.push_back({p, 0, 221, 90, p});
    ArchiveTestProject proj(params);
    const Day first{2026, 1, 1};
    {
        ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
        c.open();
        Day d = first;
        // One written day is left over on each side of the days read, which absorbs the shift
        // between local time and UTC.
        for (int k = 0; k < kDays; ++k, d = nextDay(d)) {
            std::vector<Chunk> chunks;
            const int64_t start = dayStartFileTime(d);
            for (int p = 1; p <= kPoints; ++p) {
                Chunk ch{p, {}};
                for (int h = 0; h < 48; ++h) {
                    Entry e;
                    e.recordTime = start + int64_t(h) * 1800 * kSec;
                    e.sample.TimeStamp = e.recordTime;
                    e.sample.TagQuality = 192;
                    e.sample.ValueType = vtAnalog;
                    // Values from 0 to 16 that vary by point and slot: point 1000 at h = 47 gets
                    // 1047 % 17 = 10.
                    e.sample.Value.AsFloat = float((p + h) % 17);
                    ch.entries.push_back(e);
                }
                chunks.push_back(std::move(ch));
            }
            c.writeChunks(chunks, true);
        }
    }

    platform::Module m;
    if (!m.load(platform::programFolder() + "TPR_access.so")) {
        std::fprintf(stderr, "TPR_access.so: %s\n", m.error().c_str());
        return 1;
    }
    auto init = m.function<int32_t (*)(const char *, void *)>("INITIALIZE");
    auto deinit = m.function<int32_t (*)()>("DEINITIALIZE");
    auto read = m.function<TAscueGetDBParamsDataUTCFn>("GETDBPARAMSDATAUTC");
    auto toUtc = m.function<TAscueDateFn>("LOCALTIMETOUTC");
    auto toLocal = m.function<TAscueDateFn>("UTCTOLOCALTIME");
    if (init(proj.project.projectFile().c_str(), nullptr) != 0) {
        std::fprintf(stderr, "INITIALIZE failed\n");
        return 1;
    }
    std::vector<int32_t> ids;
    for (int p = 1; p <= kPoints; ++p)
        ids.push_back(p);

    // The local days inside the written month, whatever the time zone.
    const double d1 = platform::format::encodeDateTime(2026, 1, 2), d2 = platform::format::encodeDateTime(2026, 1, 29);
    // One interval for all runs. The reader's bounds are derived from the same d1 and d2, so both
    // sides cover the same samples.
    TInterval iv;
    iv.SetKind(pkAbsolute);
    iv.SetDate1(d1);
    iv.SetDate2(d2);

    int64_t delivered = 0, placed = 0;
    bench::RatioRuns readerRate, algRate, ratio, sums, difs;
    for (int r = 0; r < runs; ++r) {
        g_count = 0;
        auto t0 = Clock::now();
        // The period bounds are local and the reader takes UTC, so they are converted here. The
        // algorithm is given the same conversion functions below.
        read(proj.guid.c_str(), kPoints, ids.data(), toUtc(PeriodStart(ap30MIN, d1)), toUtc(PeriodEnd(ap30MIN, d2)),
             emptyCallback, nullptr);
        const double tReader = seconds(t0, Clock::now());
        delivered = g_count;

        // A new algorithm for each run, so no run starts with samples placed by an earlier one.
        auto alg = std::make_unique<TProfilsAlg>(nullptr, iv, ap30MIN, TIMESTAMP_IN_HEAD);
        alg->GetDBParamsDataUTC = read;
        alg->LocalTimeToUTC = toUtc;
        alg->UTCToLocalTime = toLocal;
        for (int p = 1; p <= kPoints; ++p) {
            auto *prof = new TProfil(p, NO_PAR, "Точка " + std::to_string(p), pkPwrHhr, 1, proj.guid, p);
            // Points 1 to 500 go into the first set and 501 to 1000 into the second, so the sums
            // and imbalance modes below have two equal halves to work on.
            if (p <= kPoints / 2)
                alg->AddToSet1(prof);
            else
                alg->AddToSet2(prof);
        }
        t0 = Clock::now();
        alg->RefreshData();
        const double tAlg = seconds(t0, Clock::now());
        // Counts the slots that really received a value. A slot still at NULL_POINT isn't counted,
        // so samples the algorithm didn't place lower its rate.
        placed = 0;
        for (size_t i = 0; i < alg->Set1Count(); ++i)
            for (const TDataPoint &pt : alg->ProfSet1(i)->Data1())
                placed += pt.Y != NULL_POINT;
        for (size_t i = 0; i < alg->Set2Count(); ++i)
            for (const TDataPoint &pt : alg->ProfSet2(i)->Data1())
                placed += pt.Y != NULL_POINT;
        readerRate.values.push_back(double(delivered) / tReader);
        algRate.values.push_back(double(placed) / tAlg);
        // Samples per second of the algorithm over those of the bare reader: with equal counts, 2
        // s against 1 s gives 0.5.
        ratio.values.push_back((double(placed) / tAlg) / (double(delivered) / tReader));

        // The units are rebuilt in each run, before GetPhysUnits looks two of them up by name.
        ClearPhysUnits();
        CreateDefaultMeasUnits();
        platform::chart::Chart chart;
        // SetProfilsAlg takes the address of a pointer, so a named variable is needed. It is
        // declared before the list and therefore outlives it.
        TProfilsAlg *algVar = alg.get();
        TVProfilList list;
        list.SetChart(&chart);
        list.SetProfilsAlg(&algVar);
        list.SetUnitsData(GetPhysUnits("кВт"));
        list.SetUnitsGSum(GetPhysUnits("кВтч"));
        t0 = Clock::now();
        // Setting the mode is what refreshes the list. Chart, algorithm and units are assigned
        // beforehand, so they stay out of the time.
        list.SetMode(plmSums);
        sums.values.push_back(seconds(t0, Clock::now()) * 1000);
        t0 = Clock::now();
        list.SetMode(plmDifs);
        difs.values.push_back(seconds(t0, Clock::now()) * 1000);
    }
    deinit();

    // The counts are those of the last run. The 28 is the number of days from d1 to d2, both
    // included, and has to follow them if they change.
    std::printf("Profiles: %d points x %d days of half-hours; reader delivered %lld samples, %lld placed\n", kPoints,
                28, static_cast<long long>(delivered), static_cast<long long>(placed));
    bench::printRuns("  archive reader to an empty callback, samples/s", readerRate, "%.0f");
    bench::printRuns("  profile algorithm RefreshData, samples placed/s", algRate, "%.0f");
    bench::printRuns("  ratio algorithm / reader", ratio);
    bench::printRuns("  TVProfilList.Refresh, sums mode, ms", sums, "%.1f");
    bench::printRuns("  TVProfilList.Refresh, imbalance mode, ms", difs, "%.1f");
    return 0;
}
