// The per-event overhead of a script button: its OnMouseMove script run (prepare, load, run) beside
// a direct C++ call of the same routine through the object's dispatcher.
#include "JVisionFakeHost.h"
#include "ScriptTypes.h"
#include "Scripts_Main.h"
#include "TovScript.h"

#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

// Set by registerDispatchBenchmarks and borrowed, not owned. While it is null, record stores
// nothing.
std::map<std::string, double> *g_out = nullptr;

// Holds the fake host and one configured script object for both benchmarks. The object is a child
// of the widget, which deletes it, so the raw pointer must not be used once the widget is gone.
struct Bench {
    testing_support::FakeHost host;
    std::unique_ptr<QWidget> mimic;
    TTovScript *object = nullptr;

    Bench() {
        // When the host interfaces can't be taken, the object stays null and ready() reports
        // false.
        if (!TakeHostInterfaces(&host))
            return;
        mimic = std::make_unique<QWidget>();
        object = new TTovScript(mimic.get());
        object->setObjectName(QStringLiteral("Кнопка1"));
        TScriptConfig cfg;
        TScriptVar v;
        v.VarName = QStringLiteral("S");
        v.VarType = svtString;
        v.TestValue.String = QStringLiteral("x");
        cfg.Vars.push_back(v);
        TSingleScript s;
        s.ScriptName = QStringLiteral("Move");
        s.Language = QStringLiteral("PascalScript");
        s.Lines = QStringLiteral("var s: string;\nbegin\n  JVScript.ReadString('S', s);\nend.").split(u'\n');
        cfg.Scripts.push_back(s);
        // The event finds its script by name, so this name has to match the ScriptName given
        // above.
        cfg.Events[seOnMouseMove].Enabled = true;
        cfg.Events[seOnMouseMove].ScriptName = QStringLiteral("Move");
        // The configuration has to be in place before work mode is entered, as ready() then looks
        // for the event's script index.
        object->ApplyConfig(cfg);
        object->SetWorkMode();
    }
    ~Bench() {
        // The widget and its script object go first, while the host interfaces they were given are
        // still held.
        mimic.reset();
        ReleaseHostInterfaces();
    }
    bool ready() const { return object && object->State().Events[seOnMouseMove].ScriptIndex >= 0; }
};

// Built on first use, because a QWidget needs a QApplication and registration alone must not
// create one.
Bench &bench() {
    static Bench b;
    return b;
}

// Stores seconds per iteration, so 0.5 s over 1 000 iterations becomes 0.0005. A repeated run
// under the same key overwrites the earlier figure.
void record(benchmark::State &state, const char *key, double seconds) {
    if (g_out && state.iterations() > 0)
        (*g_out)[key] = seconds / static_cast<double>(state.iterations());
}

void BM_ScriptRun(benchmark::State &state) {
    Bench &b = bench();
    if (!b.ready()) {
        state.SkipWithError("the script object did not compile its OnMouseMove script");
        return;
    }
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        RunScriptEvent(b.object->SharedState(), seOnMouseMove);
    record(state, "dispatch/script", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

void BM_DirectCall(benchmark::State &state) {
    Bench &b = bench();
    if (!b.ready()) {
        state.SkipWithError("the script object did not compile its OnMouseMove script");
        return;
    }
    const QString cls = QStringLiteral("TTovScript"), name = QStringLiteral("ReadString");
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The argument vector is built anew in each iteration, so its cost is part of the direct
        // figure.
        std::vector<platform::script::Value> params{platform::script::Value(QStringLiteral("S")),
                                                    platform::script::Value(QString())};
        benchmark::DoNotOptimize(b.object->CallMethod(b.object, cls, name, params));
    }
    record(state, "dispatch/direct", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

} // namespace

// Keeps the address of the map, which must therefore outlive the benchmark run.
void registerDispatchBenchmarks(std::map<std::string, double> &seconds) {
    g_out = &seconds;
    benchmark::RegisterBenchmark("Dispatch/OnMouseMove script", BM_ScriptRun)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Dispatch/direct call", BM_DirectCall)->Unit(benchmark::kMicrosecond);
}
