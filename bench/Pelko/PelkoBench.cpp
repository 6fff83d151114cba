// The diagram package under load, in one run (offscreen):
//  - A mimic of 50 operative diagrams of 10 points, 20 radars of 16 axes and 10 parametric charts
//    with a tail of 7 200 points, every passport changing in every cycle (as at 500 ms): the main
//    thread's time of one polling cycle (every object's PasspsChanged, then the repaint of the
//    mimic), beside a bare loop copying the same records (the least a cycle can do). Target: the
//    cycle under 5 ms.
//  - One historical diagram of 100 parameters in two archive databases over one day of 1 s samples:
//    the wall time of its query (work mode until the results were taken over), beside calling the
//    reader's GETDBPARAMSINTEGRAL for the same numbers and period directly (the overhead ratio).
// Prints medians with their spread (lowest .. highest) and the ratios. Run: build/bin/pelko_bench
// (--mimic or --archive for one part).
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "FakeHostArchive.h"
#include "JVisionFakeHost.h"

#include "Diagram.h"
#include "DiagramThread.h"
#include "KeldaChart.h"
#include "KeldaRadar.h"
#include "Pelko_main.h"

#include "Platform/Chart/Chart.h"
#include "Platform/FileTime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// An odd count, so the median is a measured middle value: index 7 of the 15 sorted times.
constexpr int kRuns = 15;

struct Spread {
    double median, low, high;
};

// Sorts its own copy, so callers keep their run order. The vector must hold at least one time,
// since front(), back() and the middle element are read without a check.
Spread spread(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.front(), t.back()};
}

// Wall time of one call, taken from the steady clock so that a change of the system time cannot
// distort it. Waiting and sleeping inside f count too, which the historical query relies on.
double millis(const std::function<void()> &f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The picker as the host's: a table lookup (the fake host's call log would be measured otherwise).
class Picker : public IJVParamPicker {
  public:
    TPasspHeadPtrList *SelectPassp(int32_t, const TPasspHead *, uint8_t, uint8_t) override { return nullptr; }
    // Null pointers answer false; otherwise the cipher is built from the number alone, such as
    // "P7" for PasspID 7.
    bool GetPasspInfo(const TPasspHead *h, TPasspInfo *info) override {
        if (!h || !info)
            return false;
        info->Cipher = QStringLiteral("P%1").arg(h->PasspID);
        return true;
    }
    // The same value type that Records::add stores in each state, so picker and records agree.
    uint8_t GetPasspValueType(const TPasspHead *) override { return 1; }
    void ShowPasspInfo(const TPasspHead *, int32_t, int32_t) override {}
    void ClosePasspInfo() override {}
};

// The mimic's records: one per added head.
struct Records {
    // A handle is the position in this vector plus one, so elements may be appended but not
    // removed or reordered once handles are out.
    std::vector<TPassp> states;
    TCBAddPasspToGroup add() {
        // Captures the Records object by pointer: it has to stay in place and outlive the
        // callback. The handle is the size after the push, so the first record gets 1 and 0 never
        // names a record.
        return [this](const TPasspHead &h, TPasGroup) {
            TPassp s{};
            s.Head = h;
            s.ValueType = 1;
            states.push_back(s);
            return reinterpret_cast<TPasspHandle>(states.size());
        };
    }
    TCBGetPasspState get() {
        return [this](TPasspHandle h, TPassp &s) {
            const auto k = reinterpret_cast<uintptr_t>(h);
            // Handle 0 and handles past the end answer false and leave s untouched; handle 1 reads
            // states[0].
            if (k == 0 || k > states.size())
                return false;
            s = states[k - 1];
            return true;
        };
    }
};

// Builds the mimic, shows it once, then times full cycles beside the bare copy, the PasspsChanged
// calls alone and the radar repaints alone. New values are always written before the clock starts.
// The global hooks point at or replace local things, so they are put back before the function
// returns.
void mimicCycle() {
    testing_support::FakeHost host;
    PelkoRegisterAllClasses([](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *,
                               const QString &) { return true; },
                            &host);
    Picker picker;
    JVParamPicker = &picker;
    // The mimic owns the diagrams, radars and charts as their Qt parent; the objects vector only
    // borrows them and must not delete them.
    QWidget mimic;
    mimic.resize(1600, 1200);
    Records records;
    std::vector<IMOPassp *> objects;
    // Runs on through all three kinds, so no two heads are equal: 1..500 for the diagrams,
    // 501..820 for the radars and 821..840 for the charts.
    uint16_t number = 1;
    for (int i = 0; i < 50; ++i) {
        auto *d = new TDiagram(&mimic);
        // Ten to a row: i = 23 lands in column 3 of row 2, at x 480 and y 240. The five rows end
        // at y 600, where the radars begin.
        d->setGeometry((i % 10) * 160, (i / 10) * 120, 155, 115);
        for (int k = 0; k < 10; ++k) {
            TParDiagramOptions p;
            p.SeriesName = QStringLiteral("P%1").arg(number);
            p.Passp.Head = {1, 1, 0, number++};
            // The shift goes through 0, 8 and 16 bits, giving 0x0000FF, 0x00FF00 and 0xFF0000 in
            // turn.
            p.SeriesColor = 0x0000FF << (k % 3 * 8);
            d->Points.push_back(p);
        }
        d->ChangeDiagramType(dvBar);
        // Comes after the points are filled in, because only heads that exist by then can be
        // registered and receive a handle.
        d->AddAllPasspsToGroups(records.add());
        d->SetWorkMode();
        objects.push_back(d);
    }
    for (int i = 0; i < 20; ++i) {
        auto *r = new TKeldaRadar(&mimic);
        r->setGeometry((i % 10) * 160, 600 + (i / 10) * 160, 155, 155);
        // Sixteen default entries are made first and then numbered in place; RadarRefresh and the
        // registration follow once the heads are complete.
        r->Cfg.Passports.assign(16, TRadarPassp{});
        for (auto &p : r->Cfg.Passports)
            p.State.Head = {1, 1, 0, number++};
        r->RadarRefresh(r->Cfg);
        r->AddAllPasspsToGroups(records.add());
        r->SetWorkMode();
        objects.push_back(r);
    }
    // A fixed tick count keeps the charts' clock from moving between runs. The tail points added
    // below carry the same number as their label.
    TKeldaChart::TickProvider = [] { return 1000000u; };
    for (int i = 0; i < 10; ++i) {
        auto *c = new TKeldaChart(&mimic);
        c->setGeometry(i * 160, 930, 155, 200);
        c->Trend.PaspX.Head = {1, 1, 0, number++};
        c->Trend.PaspY.Head = {1, 1, 0, number++};
        c->Trend.Tail = 3600;
        c->Trend.Items = QStringLiteral("0=0,50=50,100=100");
        c->Trend.ZoneMax = c->Trend.ZoneMin = 5;
        c->KeyValuesToSeries(c->Trend.Items, 5, 5);
        for (int k = 0; k < 7200; ++k)
            c->Series(1)->add(k % 100, (k * 7) % 100, QStringLiteral("1000000"));
        c->AddAllPasspsToGroups(records.add());
        objects.push_back(c);
    }
    mimic.show();
    QApplication::processEvents();
    // Taken once all objects are registered; it reads the records through a pointer, so it sees
    // the values each run writes.
    const TCBGetPasspState get = records.get();
    const TCBGetPasspErrorString text = [](TPasspHandle) { return QString(); };
    std::vector<double> cycle, bare;
    for (int run = 0; run < kRuns + 2; ++run) {
        // Moves every value by 7 (modulo 100) from run to run, so no object meets an unchanged
        // number. Record 2 in run 3 gets (26 + 21) % 100 + 0.5 = 47.5.
        for (size_t i = 0; i < records.states.size(); ++i)
            records.states[i].Value.AsFloat = static_cast<float>((i * 13 + run * 7) % 100) + 0.5f;
        const double t = millis([&] {
            for (IMOPassp *o : objects)
                o->PasspsChanged(pgNormal, get, text);
            mimic.repaint();
        });
        // The volatile sum gives the copied values a visible use; without it the compiler could
        // drop the loop being timed.
        volatile float sink = 0;
        const double b = millis([&] {
            TPassp s;
            // Handles begin at 1, so index i is asked for as i + 1, through the same callback that
            // the objects use.
            for (size_t i = 0; i < records.states.size(); ++i) {
                get(reinterpret_cast<TPasspHandle>(i + 1), s);
                sink = sink + s.Value.AsFloat;
            }
        });
        if (run >= 2) { // the first cycles lay the widgets out
            cycle.push_back(t);
            bare.push_back(b);
        }
    }
    const Spread c = spread(cycle), b = spread(bare);
    std::printf("mimic of 50 diagrams x 10, 20 radars x 16, 10 parametric charts with 7 200 tail points (%zu passports)\n",
                records.states.size());
    // The target counts as met only if the slowest kept run is below 5 ms as well as the median.
    std::printf("  polling cycle with repaint: median %.2f ms (%.2f .. %.2f) over %d runs; target < 5 ms: %s\n",
                c.median, c.low, c.high, kRuns, c.median < 5 && c.high < 5 ? "met" : "not met");
    std::printf("  bare copy of the same records: median %.4f ms (%.4f .. %.4f); ratio %.0f\n", b.median, b.low,
                b.high, b.median > 0 ? c.median / b.median : 0.0);
    std::vector<double> pollOnly;
    // The repaint stands outside the timed call here, so each run starts from a painted mimic and
    // measures only how the objects take over new states.
    for (int run = 0; run < kRuns; ++run) {
        for (size_t i = 0; i < records.states.size(); ++i)
            records.states[i].Value.AsFloat = static_cast<float>((i * 11 + run * 3) % 100) + 0.25f;
        pollOnly.push_back(millis([&] {
            for (IMOPassp *o : objects)
                o->PasspsChanged(pgNormal, get, text);
        }));
        mimic.repaint();
    }
    const Spread p = spread(pollOnly);
    std::printf("  of which PasspsChanged alone: median %.2f ms (%.2f .. %.2f)\n", p.median, p.low, p.high);
    // The radars alone (the charts keep a picture of their last drawing while nothing changes, so a
    // repaint without a change says nothing of them).
    const char *kinds[] = {"TKeldaRadar"};
    for (const char *kind : kinds) {
        std::vector<double> t;
        for (int run = 0; run < kRuns; ++run)
            t.push_back(millis([&] {
                // Goes through the direct children and compares the exact class name, so a class
                // derived from the named one would not be counted. Children that are no widgets
                // drop out at the cast.
                for (QObject *o : mimic.children())
                    if (auto *w = qobject_cast<QWidget *>(o); w && qstrcmp(w->metaObject()->className(), kind) == 0)
                        w->repaint();
            }));
        const Spread k = spread(t);
        std::printf("  repaint of every %s: median %.2f ms (%.2f .. %.2f)\n", kind, k.median, k.low, k.high);
    }
    std::fflush(stdout);
    // The second part may run in the same process, so the tick provider, the pointer to the local
    // picker and the registered host are all given up here.
    TKeldaChart::TickProvider = nullptr;
    JVParamPicker = nullptr;
    ReleasePelkoHost();
}

// Fills two databases, opens the reader on them and times five pairs of diagram query and direct
// call. Both sides of a pair ask for the same ids, databases and period, otherwise the ratio would
// mean nothing.
void historicalQuery() {
    constexpr int kParams = 100;
    std::vector<archivedb::TestParam> params;
    // Only ids 1..50 are listed, because both databases use the same ones; together they make the
    // 100 parameters.
    for (int i = 1; i <= kParams / 2; ++i)
        params.push_back({i, 1, 1, 0, i, 1, "P" + std::to_string(i)});
    archivedb::TestArchiveKind kind;
    kind.databases = 2;
    archivedb::ArchiveTestProject project(params, {}, {}, true, kind);
    const int64_t sec = 10000000LL;
    const int64_t day = archivedb::dayStartFileTime(archivedb::Day{2026, 3, 10});
    QElapsedTimer filling;
    filling.start();
    for (int db = 0; db < 2; ++db) {
        archivedb::ArchiveConnection c(project.dbFile(db), "SYSDBA", "");
        c.open();
        for (int id = 1; id <= kParams / 2; ++id) {
            archivedb::Chunk chunk{id, {}};
            // One chunk holds a whole day of one parameter and is written before the next is
            // built, so memory holds 86 400 entries at a time and not all 8 640 000.
            chunk.entries.reserve(86400);
            for (int s = 0; s < 86400; ++s) {
                archivedb::Entry e;
                e.recordTime = day + s * sec;
                e.sample.TimeStamp = e.recordTime;
                e.sample.TagQuality = 192;
                e.sample.ValueType = vtAnalog;
                // Gives values from 0.0 to 59.9 that differ between parameters and databases: s =
                // 100, id = 2, db = 1 makes 185 % 600 / 10 = 18.5.
                e.sample.Value.AsFloat = static_cast<float>((s + id * 37 + db * 11) % 600) / 10.0f;
                chunk.entries.push_back(e);
            }
            c.writeChunks({chunk}, true);
        }
    }
    std::printf("archive of 2 databases x %d parameters x 86 400 samples written in %.1f s\n", kParams / 2,
                filling.elapsed() / 1000.0);
    testing_support::FakeHost host;
    testing_support::FakeHostArchive reader(host, project.project.projectFile());
    if (!reader.ok()) {
        std::printf("reader failed: %s\n", reader.error().c_str());
        return;
    }
    PelkoRegisterAllClasses([](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *,
                               const QString &) { return true; },
                            &host);
    // Local time is the archive's UTC here (TZ=UTC is set in main): the whole day, from its start.
    const double begin = platform::dateTimeFromFileTime(day);
    // The time of the last sample, 23:59:59, not the following midnight.
    const double end = platform::dateTimeFromFileTime(day + 86399 * sec);
    // Pins the diagram's present to the end of the data. With HistGap = end - begin it looks back
    // over exactly the day that the direct call reads.
    TDiagramThread::NowProvider = [end] { return end; };
    const QString aliases[2] = {QString::fromStdString(project.guidOf(0)), QString::fromStdString(project.guidOf(1))};
    std::vector<int32_t> ids;
    for (int i = 1; i <= kParams / 2; ++i)
        ids.push_back(i);
    std::vector<double> query, direct;
    std::vector<double> ratios;
    for (int run = 0; run < 5; ++run) {
        // A new diagram for every run, so no results of the run before are at hand.
        TDiagram d(nullptr);
        d.DiagramType = dtHistory;
        d.HistGap = end - begin;
        for (int db = 0; db < 2; ++db)
            for (int32_t id : ids) {
                TParDiagramOptions p;
                p.DBAlias = aliases[db];
                p.DBParamID = id;
                d.Points.push_back(p);
            }
        d.ChangeDiagramType(dvBar);
        const double q = millis([&] {
            d.SetWorkMode();
            // Both conditions are needed: while the start timer is still pending no worker runs
            // yet, and the loop would otherwise end too early. Events are processed because the
            // timer depends on them, and the short sleep keeps the wait from taking a whole core.
            while (d.WorkerRunning() || d.StartThreadTimerActive()) {
                QApplication::processEvents(QEventLoop::AllEvents, 1);
                QThread::usleep(200);
            }
        });
        // Leaves work mode before the direct call is timed, so the diagram's polling stays out of
        // that figure.
        d.SetAdjustMode();
        const double t = millis([&] {
            // One call per database, one after the other on this thread, with a callback that
            // ignores the records; what remains is the reader's own time.
            for (const QString &alias : aliases)
                JVTPR_access->GetDBParamsIntegral(alias, static_cast<int32_t>(ids.size()), ids.data(), begin, end,
                                                  [](intptr_t, const TIntegralRecord *) { return true; }, 0);
        });
        query.push_back(q);
        direct.push_back(t);
        ratios.push_back(q / t);
    }
    const Spread q = spread(query), t = spread(direct), r = spread(ratios);
    std::printf("historical diagram of %d parameters in 2 databases over one day of 1 s samples\n", kParams);
    std::printf("  the diagram's query: median %.1f ms (%.1f .. %.1f) over 5 runs\n", q.median, q.low, q.high);
    std::printf("  GETDBPARAMSINTEGRAL directly: median %.1f ms (%.1f .. %.1f)\n", t.median, t.low, t.high);
    std::printf("  overhead ratio: median %.2f (%.2f .. %.2f)\n", r.median, r.low, r.high);
    std::fflush(stdout);
    TDiagramThread::NowProvider = nullptr;
    ReleasePelkoHost();
}

} // namespace

int main(int argc, char **argv) {
    // Set before QApplication and before any time conversion, and overriding the user's zone,
    // because historicalQuery takes local time and UTC as equal.
    setenv("TZ", "UTC", 1);
    tzset();
    // An empty variable counts as unset and becomes offscreen; any other value is kept, so the run
    // can be watched on a real screen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // "--mimic" or "--archive" runs one part only.
    if (!args.contains(QStringLiteral("--archive")))
        mimicCycle();
    // Each flag works by leaving out the other part; without flags both run, the mimic first.
    if (!args.contains(QStringLiteral("--mimic")))
        historicalQuery();
    return 0;
}
