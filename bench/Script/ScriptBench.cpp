// The interpreter's figures: loops in each language beside the same loops run by python3 (a real
// interpreter as the anchor), compiling a mimic's worth of scripts, and the per-event overhead of
// a script button's run beside a direct call through the same dispatcher.
#include "Platform/Script/Interpreter.h"
#include "Platform/Script/Ui/ClassLibrary.h"

#include <QApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace platform::script;

namespace {

// The class library is built once, on the first call, and shared by the interpreters, so its
// construction doesn't fall into a timed section.
std::shared_ptr<const Library> library() {
    static std::shared_ptr<const Library> lib = ui::makeHmiLibrary();
    return lib;
}

// The language string serves twice: it selects the interpreter's language and forms the key under
// which the result is stored and later looked up.
struct Loop {
    const char *language;
    const char *arith;
    const char *strings;
};

// The arithmetic loops compute the same series in each language: s is 3 after the first step and 9
// after the second. The modulus keeps s below 1 000 003, so the largest sum before it is 4 000
// 002, which fits a 32-bit integer. The string loops grow one string to a million characters.
const Loop kLoops[] = {
    {"PascalScript",
     "var i, s: integer;\nbegin\n  s := 0;\n  for i := 1 to 1000000 do\n    s := (s + i * 3) mod 1000003;\nend.",
     "var i: integer; s: string;\nbegin\n  s := '';\n  for i := 1 to 1000000 do\n    s := s + 'x';\nend."},
    {"BasicScript", "Dim i, s\ns = 0\nFor i = 1 To 1000000\n  s = (s + i * 3) Mod 1000003\nNext\n",
     "Dim i, s\ns = \"\"\nFor i = 1 To 1000000\n  s = s & \"x\"\nNext\n"},
    {"JScript", "var s = 0;\nfor (var i = 1; i <= 1000000; i++)\n  s = (s + i * 3) % 1000003;\n",
     "var s = \"\";\nfor (var i = 1; i <= 1000000; i++)\n  s += \"x\";\n"},
    {"C++Script", "int s = 0;\n{\n  for (int i = 1; i <= 1000000; i++)\n    s = (s + i * 3) % 1000003;\n}\n",
     "string s = \"\";\n{\n  for (int i = 1; i <= 1000000; i++)\n    s += \"x\";\n}\n"},
};

// Filled by the benchmarks and read by main after the run. Looking up a key that was never stored
// yields 0, which main takes as "not measured".
std::map<std::string, double> g_seconds; // per iteration, by benchmark name

void record(benchmark::State &state, const std::string &name, double total, int64_t n) {
    (void)state;
    // The lower bound of 1 avoids a division by zero when no iteration was run.
    g_seconds[name] = total / static_cast<double>(std::max<int64_t>(n, 1));
}

void BM_Loop(benchmark::State &state, const Loop *loop, bool strings) {
    Interpreter interp(library());
    interp.setLanguage(loop->language);
    interp.setSource(strings ? loop->strings : loop->arith);
    // Compilation happens once, before the loop, so only execution is timed. A script that doesn't
    // compile is reported and leaves no figure.
    if (!interp.compile()) {
        state.SkipWithError(interp.compileError().message.toStdString().c_str());
        return;
    }
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bool ok = interp.execute();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok)
            state.SkipWithError(interp.runError().message.toStdString().c_str());
    }
    record(state, std::string(loop->language) + (strings ? "/strings" : "/arith"), total, state.iterations());
}

// python3 times its own loop (the process start is not counted).
void BM_Python(benchmark::State &state, bool strings) {
    // inside a function, as python3 runs its loops fastest (local variables, strings grown in place)
    const char *code = strings ? "import time\ndef f():\n s=''\n for i in range(1,1000001):\n  s+='x'\n return s\n"
                                 "t=time.perf_counter()\nf()\nprint(time.perf_counter()-t)\n"
                               : "import time\ndef f():\n s=0\n for i in range(1,1000001):\n  s=(s+i*3)%1000003\n"
                                 " return s\nt=time.perf_counter()\nf()\nprint(time.perf_counter()-t)\n";
    // Sums the seconds python3 reports about itself, the same quantity that is handed to the
    // benchmark library as manual time.
    double total = 0;
    for (auto _ : state) {
        QProcess p;
        p.start("python3", {"-c", code});
        // Waits at most 60 seconds. The wait also fails when python3 could not be started, and
        // then no figure is stored.
        if (!p.waitForFinished(60000)) {
            state.SkipWithError("python3 did not finish");
            return;
        }
        // The program prints one number and a newline, hence the trimming. Text that isn't a
        // number converts to 0.
        double s = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble();
        state.SetIterationTime(s);
        total += s;
    }
    record(state, strings ? "python3/strings" : "python3/arith", total, state.iterations());
}

// A mimic's worth of scripts: 100 scripts of about 25 lines each, compiled at work-mode entry.
void BM_Compile100(benchmark::State &state) {
    // The text mixes a function, a loop, a case with a range and a try block, so that the compiler
    // meets varied constructs. It is compiled but never executed here.
    QString src = "{Pascal script}\nvar v: single; q: byte; i, n: integer; s: string;\n"
                  "function Clamp(x, lo, hi: double): double;\nbegin\n  if x < lo then Result := lo\n"
                  "  else if x > hi then Result := hi\n  else Result := x;\nend;\nbegin\n"
                  "  n := 0;\n  for i := 1 to 10 do begin\n    s := s + IntToStr(i);\n"
                  "    if i mod 3 = 0 then n := n + 1;\n  end;\n  case n of\n    0: s := 'none';\n"
                  "    1..3: s := 'few';\n  else\n    s := Format('%d items', [n]);\n  end;\n"
                  "  v := Clamp(n * 1.5, 0, 100);\n  try\n    q := Round(v);\n  except\n    q := 0;\n"
                  "  end;\nend.";
    // One interpreter serves all the compilations, and setting the source again before each one
    // makes it start from the text.
    Interpreter interp(library());
    interp.setLanguage("PascalScript");
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // One benchmark iteration is the whole batch of 100, so the stored figure is seconds per
        // 100 scripts.
        for (int k = 0; k < 100; ++k) {
            interp.setSource(src);
            if (!interp.compile()) {
                state.SkipWithError(interp.compileError().message.toStdString().c_str());
                return;
            }
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    record(state, "compile/100 scripts", total, state.iterations());
}

} // namespace

#ifdef HAVE_SCRIPT_TYPES
void registerDispatchBenchmarks(std::map<std::string, double> &seconds);
#endif

int main(int argc, char **argv) {
    // Qt reads the platform name when the application object is created, so this has to come
    // first. A value already in the environment is kept, and offscreen is only the default.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
    QApplication app(argc, argv);
    for (const Loop &l : kLoops) {
        // The pointer to the loop stays valid until the benchmarks run, because kLoops is a static
        // array and the loop variable is a reference into it.
        benchmark::RegisterBenchmark((std::string("Loop/") + l.language + "/arith").c_str(), BM_Loop, &l, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Loop/") + l.language + "/strings").c_str(), BM_Loop, &l, true)
            ->Unit(benchmark::kMillisecond);
    }
    // Manual time makes the library use the seconds set by BM_Python, leaving out the start of the
    // process.
    benchmark::RegisterBenchmark("Loop/python3/arith", BM_Python, false)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Loop/python3/strings", BM_Python, true)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Compile/100 scripts", BM_Compile100)->Unit(benchmark::kMillisecond);
#ifdef HAVE_SCRIPT_TYPES
    // Registration must precede RunSpecifiedBenchmarks. The map is global, so the address kept
    // there remains valid.
    registerDispatchBenchmarks(g_seconds);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The ratios are computed from the stored seconds, so 0.10 s against 0.05 s prints 2.00. Pairs
    // with a missing side, for example after a filter on the command line, are left out.
    std::printf("\nRatios (time of the interpreter / time of python3 for the same loop):\n");
    for (const char *kind : {"arith", "strings"}) {
        double py = g_seconds[std::string("python3/") + kind];
        for (const Loop &l : kLoops) {
            double t = g_seconds[std::string(l.language) + "/" + kind];
            if (py > 0 && t > 0)
                std::printf("  %-13s %-8s %8.1f ms  python3 %8.1f ms  ratio %5.2f\n", l.language, kind, t * 1e3,
                            py * 1e3, t / py);
        }
    }
    // The figure is in seconds for 100 scripts, so a script takes c * 1000 / 100 = c * 10 ms: 0.05
    // s prints as 50.0 ms and 0.50 ms a script.
    if (double c = g_seconds["compile/100 scripts"]; c > 0)
        std::printf("Compiling 100 scripts of a mimic: %.1f ms (%.2f ms a script)\n", c * 1e3, c * 10);
    // Seconds are turned into microseconds, to be read against the length of a frame. Both figures
    // must be present.
    if (double e = g_seconds["dispatch/script"], d = g_seconds["dispatch/direct"]; e > 0 && d > 0)
        std::printf("OnMouseMove run (prepare, load, run): %.1f us; direct dispatcher call %.3f us; ratio %.0f; "
                    "a 60 Hz frame is 16 667 us\n",
                    e * 1e6, d * 1e6, e / d);
    return 0;
}
