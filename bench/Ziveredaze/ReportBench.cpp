/*
 * Times the journal printout along two paths over the same made-up rows. The first goes through
 * BuildReportData, which fills the pieces that BenchHost lends it and generates into its workbook,
 * and then prints that workbook to PDF. The second fills a data set and aliases by hand and calls
 * the report engine directly. Both use the template from makeTemplate, whose placeholders are
 * found through the column captions, so captions in the template, the source and the aliases must
 * be the same. The medians of the runs make the ratios printed at the end.
 */
#include "ReportBench.h"

#include "JournalsHost.h"
#include "PrintData.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Engine.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Workbook.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 10000, kColumns = 20, kRuns = 5;

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

class BenchHost : public JournalsHost {
  public:
    platform::report::DataSet DS{QStringLiteral("DS")};
    platform::report::AliasManager aliases;
    platform::report::Template templ;
    platform::report::Workbook workbook;
    platform::report::PrintEngine engine{QStringLiteral("Оперативный журнал")};
    platform::report::DataSet *ReportDataSet() override { return &DS; }
    platform::report::Template *ReportTemplate() override { return &templ; }
    platform::report::AliasManager *ReportAliases() override { return &aliases; }
    platform::report::Workbook *ReportWorkbook() override { return &workbook; }
    platform::report::PrintEngine *ReportPrintEngine() override { return &engine; }
    // BuildReportData reaches the generation through this override, so the time of both steps
    // falls into one figure.
    bool GenerateReport(QString &error) override {
        return journalsframe::GenerateJournalReport(templ, workbook, DS, aliases, error);
    }
};

// Captions in row 0, one alias per column in row 1 under a detail band over DS.
void makeTemplate(platform::report::Template &t) {
    // The host's template is filled again in each run, so what the last run left must go first.
    journalsframe::ResetTemplate(t);
    platform::report::Worksheet &ws = t.worksheet(0);
    for (int c = 0; c < kColumns; ++c) {
        const QString caption = QStringLiteral("Поле %1").arg(c + 1);
        ws.setCellValue(c, 0, platform::report::CellValue::string(caption));
        // The cell names an alias by its caption, as in [{Поле 3}], and not a field of the data
        // set. It resolves because the alias of that caption leads to DS.F3.
        ws.setCellValue(c, 1, platform::report::CellValue::string("[{" + caption + "}]"));
    }
    // The band covers row 1 alone, so the captions in row 0 are not repeated for each record.
    ws.setBandDataSet(t.addBand(0, platform::report::kDetailBandClass, platform::report::BandOrientation::Horizontal, 1, 1),
                      "DS");
}

struct Spread {
    double min, median, max;
};
// Takes the vector by value, as it sorts it; the caller's order stays. It must not be empty.
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}
void print(const char *what, const Spread &s) {
    std::printf("  %-52s %9.1f ms (min %.1f, max %.1f)\n", what, s.median, s.min, s.max);
}

} // namespace

void benchReportPrinting() {
    journalsframe::ReportSource source;
    for (int c = 0; c < kColumns; ++c)
        source.columns.push_back({c + 1, 37, QStringLiteral("Поле %1").arg(c + 1)});
    source.rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        journalsframe::ReportRow row;
        row.recordId = r + 1;
        for (int c = 0; c < kColumns; ++c)
            row.cells.push_back(QStringLiteral("значение %1-%2").arg(r).arg(c));
        source.rows.push_back(std::move(row));
    }
    // No cell has a longer text kept elsewhere, so the lookup answers null for any record and
    // field.
    source.longValue = [](int32_t, int32_t) -> const QString * { return nullptr; };
    // Declared before the host, so it is destroyed after it and the folder outlives the engine
    // that writes into it.
    QTemporaryDir dir;
    BenchHost host;
    host.engine.setOutputFileName(dir.filePath("report.pdf"));
    std::vector<double> build, pdf, bareFill, bareGenerate;
    // Six passes for five figures: run 0 is left out of the vectors below.
    for (int run = 0; run <= kRuns; ++run) {
        makeTemplate(host.templ);
        const auto t0 = Clock::now();
        if (journalsframe::BuildReportData(host, source) != 0) {
            std::printf("report: the print data builder failed\n");
            return;
        }
        const auto t1 = Clock::now();
        QString error;
        if (!host.engine.printWorkbook(host.workbook, &error)) {
            std::printf("report: printing to PDF failed: %s\n", error.toStdString().c_str());
            return;
        }
        const auto t2 = Clock::now();

        // The same data set and aliases made by hand, generated without the script host.
        platform::report::Template templ;
        // Made before the clock starts, as the host's template is, so neither path pays for it.
        makeTemplate(templ);
        platform::report::DataSet ds(QStringLiteral("DS"));
        platform::report::AliasManager aliases;
        platform::report::Workbook out;
        const auto b0 = Clock::now();
        for (int c = 0; c < kColumns; ++c) {
            const QString name = QStringLiteral("F%1").arg(c + 1);
            ds.addField(name, platform::report::FieldType::String, journalsframe::kJournalFieldSize);
            aliases.addDataField(source.columns[size_t(c)].caption, "DS." + name);
        }
        // The fields have to be declared before the data set is created, and the rows come after
        // that.
        ds.createDataSet();
        for (const journalsframe::ReportRow &row : source.rows) {
            ds.append();
            for (int c = 0; c < kColumns; ++c)
                ds.setValue(c, platform::report::CellValue::string(row.cells[c]));
            ds.post();
        }
        // Back to the first record, since the appending leaves the data set at its last one.
        ds.first();
        const auto b1 = Clock::now();
        platform::report::GenerateRequest request;
        request.templ = &templ;
        request.target = &out;
        request.dataSets = {&ds};
        request.aliases = &aliases;
        if (!platform::report::generate(request).ok()) {
            std::printf("report: the bare generation failed\n");
            return;
        }
        const auto b2 = Clock::now();
        if (run == 0)
            continue; // warm-up
        build.push_back(ms(t0, t1));
        pdf.push_back(ms(t1, t2));
        bareFill.push_back(ms(b0, b1));
        bareGenerate.push_back(ms(b1, b2));
    }
    std::printf("journal printout, %d rows x %d columns, %d runs:\n", kRows, kColumns, kRuns);
    // The ratios below divide medians of separate steps, so they need not equal the ratio of any
    // single run.
    const Spread b = spread(build), p = spread(pdf), f = spread(bareFill), g = spread(bareGenerate);
    print("print data built and generated (BuildReportData)", b);
    print("printed to PDF", p);
    print("bare: data set filled by hand", f);
    print("bare: report layer's generation, no script host", g);
    std::printf("  ratio BuildReportData / (bare fill + generation): %.2f\n", b.median / (f.median + g.median));
    std::printf("  ratio (BuildReportData + PDF) / bare generation: %.2f\n", (b.median + p.median) / g.median);
}
