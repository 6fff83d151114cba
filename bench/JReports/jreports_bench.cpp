// jreports_bench: the reports tree of 1 000 reports loaded with the scan for stray templates; a
// report of 50 algorithms and a 10 000-cell template loaded and saved; the same report formed,
// beside the report layer's engine generating the same template with the same values handed
// straight to its hook (the ratio is the cost of the builder's reference resolution). Each
// figure is the median of several runs, with the fastest and the slowest.
#include "Rpgenerate.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpstree.h"
#include "Rptreewidget.h"
#include "TestAlgorithms.h"
#include "Treport.h"

#include "Platform/Report/Document.h"
#include "Platform/Report/Engine.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/TemplateScript.h"
#include "TempProject.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace jreports;
namespace rp = platform::report;

// An odd count gives a true middle value: after sorting, index 3 of the seven runs.
constexpr int kRuns = 7;
constexpr int kReports = 1000;
constexpr int kAlgorithms = 50;
constexpr int kRows = 100, kColumns = 100; // 10 000 cells

// All three are in milliseconds.
struct Figure {
    double median, fastest, slowest;
};

// Runs f kRuns times and sorts the times. No first run is dropped and nothing is reset in between,
// so f must be repeatable and has to restore by itself whatever state it needs; that work is then
// timed too.
Figure measure(const std::function<void()> &f) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

void print(const char *what, const Figure &f) {
    std::printf("%-58s %9.2f ms  (fastest %.2f, slowest %.2f, %d runs)\n", what, f.median, f.fastest, f.slowest,
                kRuns);
}

// Only the template is escaped, because it is a document carried as text inside another. The name
// and the algorithms go in as they are, so algorithms must be finished markup and name must hold
// no special characters.
QString reportXml(const platform::Guid &g, const QString &name, const QString &algorithms, const QString &templ) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report ID=\"" + g.toString() + "\" Name=\"" + name +
           "\" LinkToPsp=\"True\" NeedAffirmInt=\"False\"><Algoritms>" + algorithms + "</Algoritms><Template>" +
           templ.toHtmlEscaped() + "</Template></Report>\n";
}

} // namespace

int main(int argc, char **argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("VERAN_NO_MESSAGE_BOXES", "1", 1);
    // The settings folder is a temporary one, put in the environment before the application object
    // exists, so that the run does not use the user's own configuration.
    testing_support::TempFolder config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    QApplication app(argc, argv);
    testing_support::TempProject project("Рапорты");
    project.makeFolder("JReports/Templates");
    ProjectFile = project.projectFile();
    ProjectName = "Рапорты";
    TAlgClassRegistry::setInitialiser(jreports_test::RegisterTestClasses);

    // A tree of 1 000 reports in 50 branches, each with its template.
    QString list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ReportsList>";
    // 1000 / 20 gives 50 branches of 20 reports, numbered straight through: report 4 of branch 3
    // is 3 * 20 + 4 = 64.
    for (int b = 0; b < kReports / 20; ++b) {
        list += QStringLiteral("<Branch Name=\"Ветвь %1\">").arg(b);
        for (int r = 0; r < 20; ++r) {
            // The same GUID names the template file and stands in the list entry; that is what
            // joins the two.
            const platform::Guid g = platform::Guid::create();
            const QString name = QStringLiteral("Рапорт %1").arg(b * 20 + r);
            project.writeText("JReports/Templates/" + GuidFileName(g).toStdString() + ".xml",
                              reportXml(g, name, "<Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо1\"/>", {})
                                  .toStdString(),
                              true);
            list += "<Report ID=\"" + g.toString() + "\" Name=\"" + name + "\" Comments=\"\"/>";
        }
        list += "</Branch>";
    }
    list += "</ReportsList>\n";
    project.writeText("JReports/Templates/ReportsList.xml", list.toStdString(), true);

    // The big report: 50 algorithms of five parameters, the template of 10 000 cells, 40 % references.
    QString algorithms = "<Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо1\"/>";
    // The algorithms are numbered from 1 and their parameters from 0. The cell references and both
    // tables of values further down use the same numbering.
    for (int a = 1; a <= kAlgorithms; ++a) {
        algorithms += QStringLiteral("<Algoritm ClassName=\"TArifm\" AlgName=\"А%1\" Setting=\"s\"><DBParams>").arg(a);
        for (int p = 0; p < 5; ++p)
            algorithms += QStringLiteral("<DBParam PasFullName=\"П%1\"/>").arg(p);
        algorithms += "</DBParams></Algoritm>";
    }
    rp::Template templ;
    rp::Worksheet &ws = templ.addWorksheet();
    // Two columns of every five hold references, the others plain text. Column 51, row 7 gives
    // [А2.П2.Значение]. The 4 000 references name 20 of the 50 algorithms, with 100 different
    // texts that each occur 40 times.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            ws.setCellValue(c, r,
                            rp::CellValue::string(c % 5 < 2 ? QStringLiteral("[А%1.П%2.Значение]").arg(c % kAlgorithms + 1).arg(r % 5)
                                                            : QStringLiteral("Текст %1").arg(r * kColumns + c)));
    const platform::Guid big = platform::Guid::create();
    // The big report gets a template file but no entry in ReportsList.xml, so it reaches the tree
    // only through the scan for stray templates. This makes the number of reports kReports + 1.
    project.writeText("JReports/Templates/" + GuidFileName(big).toStdString() + ".xml",
                      reportXml(big, "Большой", algorithms, QString::fromUtf8(rp::saveDocument(templ))).toStdString(),
                      true);

    auto *main = new TfrmRpMain;
    main->FormCreate();
    // The form's timer is stopped so that it cannot fire in the middle of a measurement.
    main->StartTimer.stop();
    auto *tree = new TfrmReportsTree;

    std::printf("jreports_bench: %d reports; a report of %d algorithms over %d cells\n", kReports + 1, kAlgorithms,
                kRows * kColumns);
    print("reports tree: load with the scan for stray templates", measure([&] { tree->LoadReportsTree(); }));

    TReport *report = nullptr;
    auto findBig = [&] {
        // The lambda calls itself, which needs a named std::function captured by reference. The
        // search goes depth first, and an item without a report, for which ItemReport gives null,
        // is passed over and its children searched.
        std::function<TReport *(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *i) -> TReport * {
            if (TReport *r = TfrmReportsTree::ItemReport(i); r && r->GUID == big)
                return r;
            for (int c = 0; c < i->childCount(); ++c)
                if (TReport *r = walk(i->child(c)))
                    return r;
            return nullptr;
        };
        return walk(tree->ElTrReports->topLevelItem(0));
    };
    // Looked up only after the last timed load, so the pointer belongs to the tree as it then
    // stands.
    report = findBig();
    if (!report) {
        std::fprintf(stderr, "the big report is not in the tree\n");
        return 1;
    }
    // Each run unloads the report first, and that time is part of the figure. The last run leaves
    // the report loaded for the saving and the builds that follow.
    print("template: LoadTemplate (50 algorithms, 10 000 cells)", measure([&] {
              report->UnloadReport();
              report->LoadReport();
          }));
    // The modified mark is set before every save, so that each run starts from the same state
    // whatever the previous save did to it.
    print("template: SaveTemplate", measure([&] {
              report->TemplateModified = true;
              report->SaveTemplate(false);
          }));

    // The values every reference gets, by algorithm and designation.
    for (int a = 1; a <= kAlgorithms; ++a)
        for (int p = 0; p < 5; ++p)
            jreports_test::script().outs[QStringLiteral("А%1").arg(a)][QStringLiteral("П%1.Значение").arg(p)] =
                a * 10.0 + p;
    const Figure built = measure([&] { GenerateReport(false, true); });
    print("build: GenerateReport without progress", built);

    // Holds the same 250 values as the test script above, under one flat key without the square
    // brackets: А3.П2.Значение is 3 * 10 + 2 = 32. The two tables must agree for the comparison to
    // be fair.
    QHash<QString, rp::CellValue> direct;
    for (int a = 1; a <= kAlgorithms; ++a)
        for (int p = 0; p < 5; ++p)
            direct.insert(QStringLiteral("А%1.П%2.Значение").arg(a).arg(p), rp::CellValue::number(a * 10.0 + p));
    rp::Workbook out;
    const Figure engine = measure([&] {
        // The script object is made anew in each run, so its construction counts towards the
        // engine's time.
        rp::TemplateScript script(rp::TemplateScriptLimits::fromSettings(), main->vgrReportTemplate.formatSettings());
        rp::GenerateRequest req;
        req.templ = &main->vgrReportTemplate;
        req.target = &out;
        // A key that is not in the table leaves v as the engine passed it, because v is also the
        // default of the look-up.
        req.hook = [&direct](const QString &e, rp::CellValue &v) { v = direct.value(e, v); };
        req.script = &script;
        rp::generate(req);
    });
    print("engine alone: the same template, values straight to its hook", engine);
    // The quotient of two medians taken one after the other, not a median of ratios per run.
    std::printf("%-58s %9.2f\n", "ratio build / engine alone (median)", built.median / engine.median);

    delete tree;
    delete main;
    return 0;
}
