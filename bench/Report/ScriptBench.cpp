// Template scripts, in the same run as the rest of the report layer's figures:
//  - an after-generate procedure that restyles 10 000 formed cells (bold font and a fill each),
//    beside the same edits made straight through the model (the script's overhead ratio);
//  - an _AfterSetPasspValues procedure writing 2 000 cells, as a share of the 500 ms polling period.
#include "Platform/Report/TemplateScript.h"
#include "Platform/Report/Workbook.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace platform::report;

namespace {

// Returns the fastest of the runs in milliseconds, since the minimum is the figure least disturbed
// by other load. The prepare step is called before every run and stays outside the clock. The huge
// starting value only has to lose to the first real measurement.
double bestMillis(int runs, const std::function<void()> &prepare, const std::function<void()> &f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Assigning a fresh workbook drops the old sheets, so a worksheet reference taken before this call
// must not be used after it. Values number the cells row by row: with 100 columns, row 2, column 3
// holds 203. The column comes first in setCellValue.
void fill(Workbook &wb, int rows, int cols) {
    wb = Workbook();
    Worksheet &ws = wb.addWorksheet();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            ws.setCellValue(c, r, CellValue::integer(r * cols + c));
}

} // namespace

void templateScriptFigures() {
    constexpr int kRows = 100, kCols = 100;
    // The loop bounds 99 are written into the text, so they have to be changed together with kRows
    // and kCols or the two sides stop doing equal work.
    const char *restyle = "sub Restyle(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)\n"
                          " Dim r, c, cell\n"
                          " For r = 0 To 99\n"
                          "  For c = 0 To 99\n"
                          "   Set cell = WorkbookWorksheet.Cells(c, r)\n"
                          "   cell.Font.Bold = True\n"
                          "   cell.FillColor = RGB(255, 255, 0)\n"
                          "  Next\n"
                          " Next\n"
                          "end sub\n";
    TemplateScript host(TemplateScriptLimits{});
    std::vector<ScriptDiagnostic> diagnostics;
    if (!host.compile("VBScript", restyle, diagnostics).ok) {
        std::printf("template script: compile failed\n");
        return;
    }
    Workbook wb;
    bool ok = true;
    // The worksheet is looked up inside the timed call because the prepare step has just replaced
    // the workbook. After one failed call the short circuit skips the rest, and the printed line
    // says so.
    const double script = bestMillis(
        5, [&] { fill(wb, kRows, kCols); },
        [&] { ok = ok && host.call("Restyle", {{"TemplateWorksheet", nullptr, nullptr}, {"WorkbookWorksheet", nullptr, &wb.worksheet(0)}}).ok; });
    const double direct = bestMillis(
        5, [&] { fill(wb, kRows, kCols); },
        [&] {
            Worksheet &ws = wb.worksheet(0);
            // The guard lives until the lambda returns, so whatever its destructor does is counted
            // in the direct time.
            Workbook::UpdateGuard guard(wb);
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c) {
                    const int i = ws.rangeIndexAt(c, r);
                    // Each cell gets two separate read, change and store rounds, matching the two
                    // property assignments in the script. The second round starts from the stored
                    // style, so the bold set by the first survives.
                    Style s = ws.style(i);
                    s.font.bold = true;
                    ws.setStyle(i, s);
                    s = ws.style(i);
                    s.fill.backColor = platform::color::clYellow;
                    ws.setStyle(i, s);
                }
        });
    std::printf("template script: after-generate restyling %d formed cells: script %8.2f ms, model directly %8.2f ms, "
                "ratio %.2f%s\n",
                kRows * kCols, script, direct, script / direct, ok ? "" : " (a call failed)");

    const char *passp = "sub TemplateWorksheet1_AfterSetPasspValues(ByVal WorkbookWorksheet)\n"
                        " Dim r, c\n"
                        " For r = 0 To 39\n"
                        "  For c = 0 To 49\n"
                        "   WorkbookWorksheet.Cells(c, r).Value = r * c + 0.5\n"
                        "  Next\n"
                        " Next\n"
                        "end sub\n";
    TemplateScript table(TemplateScriptLimits{});
    table.setCallKind(TemplateCallKind::PasspValues);
    if (!table.compile("VBScript", passp, diagnostics).ok) {
        std::printf("template script: compile failed\n");
        return;
    }
    // 40 rows by 50 columns give the 2 000 cells that the script's bounds 0 to 39 and 0 to 49 walk
    // over.
    fill(wb, 40, 50);
    constexpr int kCycles = 20;
    ok = true;
    double total = 0;
    // With a single run per call, bestMillis returns just that run's time, so the result is a mean
    // over 20 cycles and not a minimum. The begin and end of the execution are timed with the
    // call.
    for (int i = 0; i < kCycles; ++i)
        total += bestMillis(
            1, [] {},
            [&] {
                ok = ok && table.beginExecution().ok;
                ok = ok && table.call("TemplateWorksheet1_AfterSetPasspValues", {{"WorkbookWorksheet", nullptr, &wb.worksheet(0)}}).ok;
                ok = ok && table.endExecution().ok;
            });
    const double ms = total / kCycles;
    // The share is taken from the 500 ms period: 5 ms would print as 1.00 %.
    std::printf("template script: _AfterSetPasspValues writing 2000 cells: %.2f ms, %.2f %% of the 500 ms polling "
                "period (limit %lld ms)%s\n",
                ms, ms / 500.0 * 100.0, static_cast<long long>(table.limits().passpValuesMilliseconds),
                ok ? "" : " (a call failed)");
}
