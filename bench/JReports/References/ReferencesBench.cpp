// jreports_references_bench: the value-request path of the template engine's unevaluable
// expressions (the split at the first point, the algorithm by name, GetOutValue with SplitOutRef
// and FindParamByRef) for 1 000 000 references over an algorithm of 10, 100 and 1 000 parameters,
// beside a plain hash-map look-up of the same keys; and UpdateCellRefs over a template of
// 1 000 000 ranges and an algorithm of 200 parameters. Every figure is printed per run, with the
// median and the target.
#include "Rpglobals.h"
#include "Talgoritm.h"
#include "Treport.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Template.h"
#include "RatioRuns.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace jreports;
namespace rp = platform::report;

constexpr int kReferences = 1000000;
constexpr int kRuns = 5;

// Stands in for the main window behind TAlgHost: the accessors hand out the public members, which
// main fills directly, while the grid and selection calls give fixed neutral answers such as an
// empty rectangle or -1. The algorithm tree is null, so code run under this host must not need
// one.
class BenchHost : public TAlgHost {
  public:
    rp::Template templ;
    rp::AliasManager aliases;
    rp::DataSetOwner sets;
    rp::Workbook formed;
    QTreeWidget *AlgTree() override { return nullptr; }
    rp::Template &ReportTemplate() override { return templ; }
    rp::AliasManager &Aliases() override { return aliases; }
    rp::DataSetOwner &ResultDataSets() override { return sets; }
    rp::Workbook &FormedWorkbook() override { return formed; }
    int DesignerWorksheet() const override { return 0; }
    rp::Rect LastSelection() const override { return {}; }
    void SetSelection(const rp::Rect &) override {}
    bool CellHasItemAt(int, int) override { return false; }
    int CellItemAt(int, int) override { return -1; }
    QPoint GridToScreen(const QPoint &p) const override { return p; }
    void SetSelectionHandlerAttached(bool) override {}
    QIcon TreeImage(int) const override { return {}; }
};

// Declares two outputs per parameter and one common output. GetOutValue below tests for these same
// names, so the two have to be changed together.
TAlgClassInfo info() {
    TAlgClassInfo i;
    i.ClassName = "TBench";
    i.ShortName = "Арифм";
    i.Outs = {{"Среднее", ""}, {"Сумма", ""}};
    i.CmnOuts = {{"Итог", ""}};
    return i;
}

// A class answering as the classes do: a common output, else the parameter and its output.
class TBenchAlg : public TAlgoritm {
  public:
    TBenchAlg() : TAlgoritm(info()) {}
    std::vector<double> values;
    int Configure(bool) override { return 1; }
    void Execute() override {}
    QVariant GetOutValue(const QString &rest) override {
        // The common output belongs to no parameter, so it is answered before the text is split
        // into a reference and an output name.
        if (rest == QStringLiteral("Итог"))
            return 1.0;
        QString ref, out, message;
        SplitOutRef(rest, ref, out);
        const TAlgParam *p = FindParamByRef(ref, message);
        if (!p)
            return message;
        // The index comes from pointer arithmetic, so p must point into DBParams itself and values
        // must run parallel to it, one entry per parameter in the same order.
        const size_t i = static_cast<size_t>(p - DBParams.data());
        // Every output name other than Среднее gives the doubled value: the parameter at index 3
        // holds 1.5 and answers 1.5 for Среднее and 3.0 for Сумма.
        return out == QStringLiteral("Среднее") ? values[i] : values[i] * 2;
    }
};

// The main window's hook: a leading "{" and the last character dropped, the algorithm by name.
QVariant resolve(const std::vector<TAlgoritm *> &algorithms, const QString &expression) {
    QString e = expression;
    if (e.startsWith(u'{')) {
        e.remove(0, 1);
        // The last character goes without a check that it is a closing brace: "{Арифм1.Итог}"
        // becomes "Арифм1.Итог".
        e.chop(1);
    }
    // Only the first point separates the algorithm's name; later points stay in the rest, where
    // GetOutValue splits off the output itself.
    const qsizetype point = e.indexOf(u'.');
    // Text without a point is no reference and comes back as it was passed in, with its braces,
    // because expression is returned and not the trimmed copy.
    if (point < 0)
        return expression;
    const QString name = e.left(point);
    // A linear search by exact name in which the first match wins, so the cost of a request
    // includes the algorithms standing before the one asked.
    for (TAlgoritm *a : algorithms)
        if (a->AlgName == name)
            return a->GetOutValue(e.mid(point + 1));
    // An unknown algorithm is reported as a text value, in the same way as an unknown parameter,
    // and not as a failure of the call.
    return QStringLiteral("Алгоритм \"%1\" не найден").arg(name);
}

double nsPer(qint64 ns) {
    return static_cast<double>(ns) / kReferences;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::printf("jreports_references_bench: %d references per run, %d runs\n", kReferences, kRuns);
    BenchHost host;
    host.templ.addWorksheet();
    SetAlgHost(&host);
    TReport report;
    report.LinkToPsp = false;

    // A few algorithms before the one asked, as a report has them.
    std::vector<std::unique_ptr<TBenchAlg>> others;
    std::vector<TAlgoritm *> list;
    for (int i = 0; i < 5; ++i) {
        others.push_back(std::make_unique<TBenchAlg>());
        // The names run from Арифм10 to Арифм14. They all begin with Арифм1, the name asked for,
        // but none equals it, so each is a miss in the search.
        others.back()->AlgName = "Арифм" + QString::number(10 + i);
        list.push_back(others.back().get());
    }
    // The fixed seed makes the picks repeatable from one start of the program to the next with the
    // same standard library.
    std::mt19937 rng(7);
    std::map<int, bench::RatioRuns> perRef;
    bench::RatioRuns plain;
    double checksum = 0;
    for (int params : {10, 100, 1000}) {
        TBenchAlg a;
        a.AlgName = "Арифм1";
        for (int i = 0; i < params; ++i) {
            TAlgParam p;
            // ParamID and PspId both differ from parameter to parameter, so either form of
            // reference can single out one parameter.
            p.ParamID = 100 + i;
            p.StnId = 1;
            p.PasType = 2;
            p.PspId = static_cast<uint16_t>(i);
            a.DBParams.push_back(p);
            a.values.push_back(i * 0.5);
        }
        std::vector<TAlgoritm *> algs = list;
        // The algorithm asked for goes last, so every request passes the five others first. The
        // list holds plain pointers; a and others own the objects and outlive its use.
        algs.push_back(&a);
        // The same expressions for both paths: parameter references of both forms and outputs.
        std::vector<QString> expressions;
        expressions.reserve(kReferences);
        std::uniform_int_distribution<int> pick(0, params - 1);
        for (int i = 0; i < kReferences; ++i) {
            const TAlgParam &p = a.DBParams[static_cast<size_t>(pick(rng))];
            const QString ref = i % 2 ? ParamRefText(p) : PasspRefText(p);
            // The remainders of i mix the forms: i = 0 gives a passport reference in braces with
            // Сумма, i = 1 a parameter reference without braces with Среднее. A multiple of 4 is
            // even, so Сумма occurs only with the passport form.
            expressions.push_back((i % 3 ? "Арифм1." : "{Арифм1.") + ref + (i % 4 ? ".Среднее" : ".Сумма") +
                                  (i % 3 ? "" : "}"));
        }
        // Repeated expressions collapse into one entry. A parameter can appear in at most six
        // spellings, so 10 parameters give at most 60 keys for the million look-ups.
        QHash<QString, double> map;
        for (const QString &e : expressions)
            map.insert(e, 1.0);
        bench::RatioRuns runs, mapRuns;
        for (int r = 0; r < kRuns; ++r) {
            QElapsedTimer t;
            t.start();
            for (const QString &e : expressions)
                checksum += resolve(algs, e).toDouble();
            runs.values.push_back(nsPer(t.nsecsElapsed()));
            // The clock restarts after the first figure has been stored, so the map's time holds
            // only its own loop. Both loops add to checksum, which is printed at the end and so
            // keeps their work from being optimised away.
            t.restart();
            for (const QString &e : expressions)
                checksum += map.value(e);
            mapRuns.values.push_back(nsPer(t.nsecsElapsed()));
        }
        bench::printRuns("value request, " + std::to_string(params) + " parameters, ns per reference", runs, "%.1f");
        bench::printRuns("hash-map look-up of the same keys, ns per reference", mapRuns, "%.1f");
        // The ratio is taken run by run, each value request against the map loop timed right after
        // it, and not between two medians.
        bench::RatioRuns ratio;
        for (size_t i = 0; i < runs.values.size(); ++i)
            ratio.values.push_back(runs.values[i] / mapRuns.values[i]);
        bench::printRuns("  value request / hash-map look-up", ratio);
        perRef[params] = runs;
        if (params == 10)
            plain = mapRuns;
    }
    bench::RatioRuns growth;
    // The loop above has filled both entries, with one value per run, so the runs of 1 000 and 10
    // parameters pair up by index.
    for (size_t i = 0; i < perRef[10].values.size(); ++i)
        growth.values.push_back(perRef[1000].values[i] / perRef[10].values[i]);
    bench::printRatio("value request, 1 000 parameters / 10 parameters", growth, 2.0, bench::Goal::AtMost);

    // UpdateCellRefs: 1 000 000 ranges, one reference of the algorithm's in every tenth.
    TBenchAlg a;
    a.AlgName = "Арифм1";
    a.Report = &report;
    for (int i = 0; i < 200; ++i) {
        TAlgParam p;
        p.ParamID = 1000 + i;
        p.StnId = 1;
        p.PasType = 2;
        p.PspId = static_cast<uint16_t>(i);
        a.DBParams.push_back(p);
    }
    bench::RatioRuns rewrite;
    for (int r = 0; r < kRuns; ++r) {
        // The template is emptied and filled anew in each run, outside the timing, because the
        // measured call rewrites the references and a second pass would find them already changed.
        host.templ.clear();
        rp::Worksheet &ws = host.templ.addWorksheet();
        {
            // The inner block ends the guard's life once the cells are filled, before the timer
            // starts.
            rp::Workbook::UpdateGuard guard(host.templ);
            for (int row = 0; row < 1000; ++row)
                for (int col = 0; col < 1000; ++col) {
                    // Every tenth cell holds a reference, and n / 10 % 200 is evaluated from the
                    // left: n = 2500 gives 250, then 50, hence П1050. The 100 000 references name
                    // each of the 200 parameters 500 times.
                    const int n = row * 1000 + col;
                    const QString text = n % 10 == 0 ? "[Арифм1.П" + QString::number(1000 + n / 10 % 200) + ".Среднее]"
                                                     : "Текст " + QString::number(n);
                    ws.setCellValue(col, row, rp::CellValue::string(text));
                }
        }
        a.LinkToPsp = true; // every reference of the algorithm turns into the passport form
        QElapsedTimer t;
        t.start();
        a.UpdateCellRefs();
        rewrite.values.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::printRuns("UpdateCellRefs, 1 000 000 ranges, 200 parameters, ms", rewrite, "%.0f");
    a.Report = nullptr;
    // The host is a local of main, so it is withdrawn before it is destroyed.
    SetAlgHost(nullptr);
    std::printf("(checksum %.0f)\n", checksum);
    return 0;
}
