// A chart of 100 metering points x one month of half-hours, from the request to the first painted
// chart, through the real archive reader and a journal database's TREE: the parts (archive read
// with slot placement, value-profile refresh, series fill, table and view, first paint) beside the
// archive reader alone. Then the table of 1 488 rows x 200 columns: fill and first paint.
// Argument: [runs] (default 3).
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "LoadAnalyzerChart.h"
#include "RatioRuns.h"
#include "VTAscue.h"

#include "Schema.h"
#include "TempProject.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/ModuleLoader.h"
#include "Platform/RuntimeFolder.h"

#include <QApplication>
#include <QHeaderView>
#include <chrono>
#include <cstdio>

using namespace archivedb;
using Clock = std::chrono::steady_clock;

namespace {

// Points are numbered 1 to kPoints, and one number serves as archive parameter id, as PasspID and
// as LNK in TREE. That is why paramId can return PasspID as the archive id.
constexpr int kPoints = 100;
// FILETIME ticks of 100 ns in one second, so a half-hour step is 1800 * kSec = 18 000 000 000.
constexpr int64_t kSec = 10000000LL;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Backs the pointer that guidOf returns, so it is filled before the tree is built and must not be
// reassigned while a caller may hold that pointer.
std::string g_guid;
const char *guidOf(int32_t) { return g_guid.c_str(); }
// Reports both factors as 1 for any point, so the factors bring no scaling of their own to the
// stored values.
uint8_t ratios(int32_t, int32_t *ktt, int32_t *ktn) {
    *ktt = 1;
    *ktn = 1;
    return 1;
}
// The archive ids of the points: id p for the forward half-hour power of point p (as registered).
int32_t paramId(const char *, const TR_PasspAddr *a) { return a->GroupID == 90 ? a->PasspID : -1; }
// Raising this counter is all the callback does per sample, which keeps the "reader alone" time
// close to the reader's own cost.
int64_t g_count = 0;
uint8_t emptyCallback(void *, const TParamDataRecord *) {
    ++g_count;
    return 1;
}

// Prints one row of the report: the name padded to 44 characters, the value of each run in run
// order, then the median.
void line(const char *name, const bench::RatioRuns &r, const char *unit) {
    std::printf("%-44s", name);
    for (double v : r.values)
        std::printf(" %9.1f", v);
    std::printf("   median %9.1f %s\n", r.median(), unit);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // A missing argument gives 3 runs. Zero, a negative number or text that atoi reads as 0 gives
    // 1, so the medians and the profile and row counts always have a run behind them.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    // The archive: point p's half-hour active power under {0, 221, 90, p}.
    std::vector<TestParam> params;
    for (int p = 1; p <= kPoints; ++p)
        params.push_back({p, 0, ASCUE_PASSP_TYPE, 90, p});
    ArchiveTestProject proj(params);
    const Day first{2026, 1, 1};
    {
        ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
        c.open();
        Day d = first;
        // 33 days run from 1 January to 2 February. The charted window is 2 to 31 January in local
        // time, so its UTC bounds can shift with the time zone and still fall on written data.
        for (int k = 0; k < 33; ++k, d = nextDay(d)) {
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
                    // A pattern from 0 to 16 that differs by point and slot: point 1 at h = 20
                    // (10:00) gets 21 % 17 = 4.
                    e.sample.Value.AsFloat = float((p + h) % 17);
                    ch.entries.push_back(e);
                }
                chunks.push_back(std::move(ch));
            }
            // One write a day, carrying 100 chunks of 48 entries, 4 800 samples.
            c.writeChunks(chunks, true);
        }
    }
    // The function pointers put into DispAPI below come from this module, so it has to stay loaded
    // until the tree and the charts are done.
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

    // The journal database: one substation with the 100 points.
    testing_support::TempFolder dir;
    // Declared after the folder, so it is destroyed first and the database file is closed before
    // its folder goes. DispAPI keeps its address, so it has to outlive the tree as well.
    fb::Attachment db;
    journaldb::schema::createDatabase(db, {dir.file("journal.fdb"), "SYSDBA", {}, "WIN1251", {}});
    {
        fb::Transaction tr(db);
        fb::Statement st(tr, "insert into TREE (SRC, REF, TYP, LNK, CAP, FLD, DIR, CLS) values (?, ?, ?, ?, ?, -1, ?, 0)");
        // Runs the one prepared insert again with new values. FLD and CLS are fixed in the
        // statement, and DIR is derived from the type: 2 for a point, 0 otherwise.
        auto add = [&](int32_t src, int32_t ref, int typ, int lnk, const std::string &cap) {
            st.setInt(0, src);
            st.setInt(1, ref);
            st.setInt(2, typ);
            st.setInt(3, lnk);
            // The database was created with WIN1251, so the UTF-8 caption is converted before it
            // is bound.
            st.setText(4, platform::toCp1251(cap));
            st.setInt(5, typ == 1 ? 2 : 0);
            st.execute();
        };
        // The substation refers to itself (SRC = REF = 1), which marks a root. Point p then gets
        // SRC 1 + p, so the points take 2 to 101 below it.
        add(1, 1, 0, 0, "ПС");
        for (int p = 1; p <= kPoints; ++p)
            add(1 + p, 1, 1, p, "Точка " + std::to_string(p));
        tr.commit();
    }
    TASCUEAddonInit api{};
    api.IBDBDisp = &db;
    api.GetDBTPGUID = guidOf;
    api.GetKT = ratios;
    api.GetDBParamID = paramId;
    api.GetDBParamsDataUTC = m.function<TAscueGetDBParamsDataUTCFn>("GETDBPARAMSDATAUTC");
    api.LocalTimeToUTC = m.function<TAscueDateFn>("LOCALTIMETOUTC");
    api.UTCToLocalTime = m.function<TAscueDateFn>("UTCTOLOCALTIME");
    // The tree is given the address of this global and not of the local copy, so the table must be
    // filled in before the tree uses it.
    DispAPI = api;
    InitChartUnits();
    TVTAscue tree;
    tree.AscueInitPtr = &DispAPI;
    tree.SetRootValue(0);
    // The tree is never shown, so nodes are initialised by hand, top down: the root first, because
    // front() needs its child, then the substation, whose children are selected below.
    tree.InitNode(tree.Model()->root());
    TAscueNode *sub = tree.Model()->root()->Children.front().get();
    tree.InitNode(sub);
    // Starts from an empty selection, since the check below accepts exactly the 100 points and
    // nothing else.
    tree.clearSelection();
    for (auto &c : sub->Children)
        tree.selectionModel()->select(tree.Model()->indexOf(c.get()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    VTAscue1 = &tree;
    {
        // Verifies what the chart will be built from. A short selection, or one with other nodes
        // in it, would give plausible times for a smaller job, so the run stops instead.
        const TNodeList sel = LoadAnalyzerChart::GetSortedSelection(&tree, false);
        int points = 0;
        for (TAscueNode *n : sel)
            points += tree.IsTU(n);
        if (sel.size() != static_cast<size_t>(kPoints) || points != kPoints) {
            std::fprintf(stderr, "selection: %zu nodes, %d points\n", sel.size(), points);
            return 1;
        }
    }

    // Both dates are midnights and the last day counts in full, which is why the reader below is
    // given d2 + 1. The window is 30 days, or 1 440 half-hours a point.
    const double d1 = platform::format::encodeDateTime(2026, 1, 2), d2 = platform::format::encodeDateTime(2026, 1, 31);
    ChartStruct = TChartStruct{};
    ChartStruct.BeginDate = d1;
    ChartStruct.EndDate = d2;

    bench::RatioRuns total, build, read, refresh, fill, view, paint, readAlone, ratio;
    int profiles = 0, rows = 0;
    for (int r = 0; r < runs; ++r) {
        // The archive reader alone, the same parameters and window.
        {
            std::vector<int32_t> ids;
            for (int p = 1; p <= kPoints; ++p)
                ids.push_back(p);
            g_count = 0;
            const auto t0 = Clock::now();
            DispAPI.GetDBParamsDataUTC(platform::toCp1251(g_guid).c_str(), kPoints, ids.data(), DispAPI.LocalTimeToUTC(d1),
                                       DispAPI.LocalTimeToUTC(d2 + 1), emptyCallback, nullptr);
            readAlone.values.push_back(ms(t0, Clock::now()));
        }
        Clock::time_point t0, tBuilt, tData, tList, tView;
        // NewChart calls this hook with the new window, which ends the "request" part. The data
        // handler is wrapped to stamp the arrival and then run the original. The original is
        // captured by value, because the local variable is gone by the time the handler fires.
        RegisterChart = [&](TFrmViewData *w) {
            tBuilt = Clock::now();
            auto next = w->ProfilsAlg->OnDataRefreshed;
            w->ProfilsAlg->OnDataRefreshed = [&, next](TProfilsAlg *a) {
                tData = Clock::now();
                next(a);
            };
            // A fixed size before showing keeps the painted area the same in each run.
            w->resize(1000, 600);
            w->show();
        };
        RefreshChartView = [&](TVProfilList *) { tList = Clock::now(); };
        t0 = Clock::now();
        TFrmViewData *w = NewChart();
        tView = Clock::now();
        if (!w) {
            std::fprintf(stderr, "no chart\n");
            return 1;
        }
        // The first paint: the whole chart drawn at the window's size.
        const QImage first = w->Chart->toImage();
        const auto tPaint = Clock::now();
        if (first.isNull())
            std::fprintf(stderr, "no paint\n");
        // The value profiles alone: a list without a chart over the same algorithm.
        TVProfilList bare;
        // The list takes the address of the window's pointer, not the algorithm itself, so it
        // works on the data already read and no archive time enters this figure.
        bare.SetProfilsAlg(&w->ProfilsAlg);
        const auto f1 = Clock::now();
        bare.SetMode(plmProfs);
        const auto f2 = Clock::now();
        profiles = static_cast<int>(w->VPL->Count());
        rows = w->Tree->Model()->rowCount();
        build.values.push_back(ms(t0, tBuilt));
        read.values.push_back(ms(tBuilt, tData));
        refresh.values.push_back(ms(f1, f2));
        // The time from data to refreshed list holds both the value profiles and the series, so
        // the profiles timed alone are subtracted. The two come from separate measurements and may
        // cross: 40 ms less 42 ms is shown as 0.
        fill.values.push_back(std::max(0.0, ms(tData, tList) - ms(f1, f2)));
        view.values.push_back(ms(tList, tView));
        paint.values.push_back(ms(tView, tPaint));
        total.values.push_back(ms(t0, tPaint));
        // Divides by the reader's time from this same run, which was pushed at the top of the
        // loop.
        ratio.values.push_back(ms(t0, tPaint) / readAlone.values.back());
        delete w;
    }
    // Both hooks hold references to variables of the loop body, so they are cleared before the
    // table windows below can call them.
    RegisterChart = nullptr;
    RefreshChartView = nullptr;
    std::printf("NewChart: %d metering points x %d half-hours (%d profiles, %d table rows), %d runs\n", kPoints, rows,
                profiles, rows, runs);
    line("archive read alone (reader, empty callback)", readAlone, "ms");
    line("request: tree, makers on the worker", build, "ms");
    line("archive read + slot placement", read, "ms");
    line("value-profile refresh (no chart)", refresh, "ms");
    line("series fill (list refresh minus the above)", fill, "ms");
    line("caption, axes, statistics, table", view, "ms");
    line("first paint of the chart", paint, "ms");
    line("request to first painted chart", total, "ms");
    std::printf("%-44s", "ratio chart / archive read alone");
    for (double v : ratio.values)
        std::printf(" %9.2f", v);
    std::printf("   median %9.2f\n", ratio.median());

    // The table: 1 488 rows x 200 columns of synthetic profiles.
    bench::RatioRuns tfill, tpaint;
    for (int r = 0; r < runs; ++r) {
        auto *w = new TFrmViewData();
        TInterval iv;
        iv.SetKind(pkAbsolute);
        // Here the window is the full 31 days: 31 * 48 = 1 488 rows.
        iv.SetDate1(platform::format::encodeDateTime(2026, 1, 1));
        iv.SetDate2(platform::format::encodeDateTime(2026, 1, 31));
        w->SetProfilsAlg(new TProfilsAlg(w, iv, ap30MIN, false));
        for (int p = 0; p < 200; ++p) {
            auto *pr = new TProfil(p, -1, "Профиль " + std::to_string(p), pkPwrHhr, 1, "{A}", p + 1);
            w->ProfilsAlg->AddToSet1(pr);
            // Lays out the slots of the interval first. The loop then keeps each slot's X and sets
            // only the value, for example (2 * 7 + 100) % 101 / 3 = 4.33 for p = 2, i = 100.
            pr->ResetData(w->ProfilsAlg->Interval(), ap30MIN, pkPwrHhr);
            for (size_t i = 0; i < pr->Data1().size(); ++i)
                pr->SetData1(pr->Data1()[i].X, double((p * 7 + i) % 101) / 3.0);
        }
        w->VPL->SetUnitsData(MuPwrA);
        w->VPL->Refresh();
        w->SetActiveView(avGrid);
        w->resize(1200, 700);
        w->show();
        // Handles the events caused by showing the window now, so they don't fall into the timed
        // fill.
        QApplication::processEvents();
        const auto a = Clock::now();
        w->FillTree();
        const auto b = Clock::now();
        // repaint() paints before it returns. update() would only queue the painting and leave
        // nothing to time.
        w->Tree->viewport()->repaint();
        const auto c = Clock::now();
        tfill.values.push_back(ms(a, b));
        tpaint.values.push_back(ms(b, c));
        if (r == 0)
            std::printf("Table: %d rows x %d columns, %d runs\n", w->Tree->Model()->rowCount(),
                        w->Tree->Model()->columnCount() - 1, runs);
        delete w;
    }
    line("table fill", tfill, "ms");
    line("table first paint", tpaint, "ms");
    // The lower bound keeps a fill too short to measure from causing a division by zero.
    std::printf("%-44s %9.2f\n", "ratio table paint / fill (medians)", tpaint.median() / std::max(1e-9, tfill.median()));
    std::printf("No target is set by the issue; none is claimed.\n");
    // The global points at the tree on this stack frame, so it is cleared before the tree is
    // destroyed.
    VTAscue1 = nullptr;
    deinit();
    return 0;
}
