// The report algorithms over metering points and events, in one run:
// - the interval powers' callback row search over a month in 30-minute steps (1440 rows) for 20
//   points of 4 channels of one-minute samples (3 456 000 samples): the indexed search beside the
//   search from the first row (the same rows found);
// - the marking pass of the switchings and the painting pass of the event list over a formed
//   workbook of 100 000 rows, beside a plain read of every cell's text.
// Each figure is the fastest of five runs; the spread (slowest / fastest) is printed with it.
#include "RowMarkers.h"
#include "Rpglobals.h"
#include "Telectricintervals.h"

#include "Platform/Report/Workbook.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace rp = platform::report;

struct Figure {
    double best = 0, worst = 0;
};

Figure timeRuns(int runs, const std::function<void()> &prepare, const std::function<void()> &body) {
    Figure f{1e300, 0};
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto t0 = Clock::now();
        body();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        f.best = std::min(f.best, ms);
        f.worst = std::max(f.worst, ms);
    }
    return f;
}

void print(const char *what, const Figure &f) {
    std::printf("  %-58s %10.2f ms (spread %.2f)\n", what, f.best, f.best > 0 ? f.worst / f.best : 0.0);
}

rp::Workbook formedWorkbook(int rows, const QString &marker) {
    rp::Workbook wb;
    rp::Worksheet &ws = wb.addWorksheet();
    for (int r = 0; r < rows; ++r) {
        ws.setCellValue(0, r, rp::CellValue::integer(r + 1));
        ws.setCellValue(1, r, rp::CellValue::string(QStringLiteral("Насос включен RowColor=12")));
        ws.setCellValue(2, r, rp::CellValue::number(r * 0.5));
        ws.setCellValue(3, r, rp::CellValue::string(r % 2 ? marker : QString()));
    }
    return wb;
}

} // namespace

int main() {
    std::printf("jreports_events_bench\n");
    // Rows of a month in UTC, 30-minute steps.
    const double begin = 46081.0, step = 30.0 / 1440, half = step / 2;
    std::vector<double> rows;
    for (int k = 0; k < 1440; ++k)
        rows.push_back(begin + k * step);
    std::vector<double> samples;
    samples.reserve(20 * 4 * 43200);
    for (int point = 0; point < 20 * 4; ++point)
        for (int m = 0; m < 43200; ++m)
            samples.push_back(begin + (m + 0.25) / 1440.0);
    long long sumIndexed = 0, sumLinear = 0;
    const Figure indexed = timeRuns(5, [&] { sumIndexed = 0; }, [&] {
        for (double t : samples)
            sumIndexed += jreports::TElectricIntervals::RowOfSample(rows, begin, step, half, t);
    });
    // The search from the first row over a twentieth of the samples (one point's channel of
    // four), scaled: the whole set would run for minutes.
    const size_t part = samples.size() / 20;
    const Figure linearPart = timeRuns(3, [&] { sumLinear = 0; }, [&] {
        for (size_t i = 0; i < part; ++i)
            sumLinear += jreports::TElectricIntervals::RowOfSampleLinear(rows, half, samples[i]);
    });
    long long checkIndexed = 0;
    for (size_t i = 0; i < part; ++i)
        checkIndexed += jreports::TElectricIntervals::RowOfSample(rows, begin, step, half, samples[i]);
    std::printf("interval powers, 1440 rows, %zu samples:\n", samples.size());
    print("indexed row search, all samples", indexed);
    Figure linear{linearPart.best * 20, linearPart.worst * 20};
    print("search from the first row, all samples (1/20 measured x 20)", linear);
    std::printf("  same rows found on the measured part: %s\n", checkIndexed == sumLinear ? "yes" : "NO");
    std::printf("  ratio search from the first row / indexed: %.1f\n", linear.best / indexed.best);

    const int n = 100000;
    std::printf("formed workbook of %d rows, a marker in every second row:\n", n);
    rp::Workbook wb;
    int readCount = 0;
    const Figure read = timeRuns(5, [&] { wb = formedWorkbook(n, jreports::RowColorMarker(255)); }, [&] {
        rp::Worksheet &ws = wb.worksheet(0);
        for (int r = 0; r < ws.rangeCount(); ++r)
            readCount += ws.range(r).value.kind() == rp::CellValue::Kind::String && !ws.range(r).value.toStringRef().isEmpty();
    });
    print("plain read of every cell's text (reference)", read);
    const Figure mark = timeRuns(5, [&] { wb = formedWorkbook(n, jreports::RowColorMarker(255)); },
                                 [&] { jreports::MarkRowMarkers(wb, true, 1, 1); });
    print("switchings' marking pass (RowColor)", mark);
    jreports::TEvtFontColor style;
    style.Italic = style.Bold = true;
    style.Color = 255;
    style.BkColor = -2147483643;
    const Figure paint = timeRuns(5, [&] { wb = formedWorkbook(n, jreports::EvtFontColorMarker(style)); },
                                  [&] { jreports::PaintEvtFontColors(wb, true, 1, 1); });
    print("event list's painting pass (EvtFontColor)", paint);
    std::printf("  ratio marking / plain read: %.1f, painting / plain read: %.1f\n", mark.best / read.best,
                paint.best / read.best);
    return checkIndexed == sumLinear ? 0 : 1;
}
