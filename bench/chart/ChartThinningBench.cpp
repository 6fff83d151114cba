// One million points into a 1920 x 1080 image: the chart layer's paint with per-column thinning
// against QPainter::drawPolyline of the same transformed points, and a zoom to a tenth of the range.
// Run: build/bin/chart_thinning (offscreen). Prints the milliseconds, the ratio a / b of five runs beside its
// target and whether each column's drawn extent equals the polyline's (CHART_BENCH_DEBUG=1 lists the columns
// that differ, CHART_BENCH_PARTS=1 the paint without the line and without the series, CHART_BENCH_NO_SUMMARY=1
// runs only the Google Benchmark cases, e.g. under a profiler).
#include "Platform/Chart/Chart.h"
#include "RatioRuns.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace platform::chart;

namespace {

constexpr int kPoints = 1000000;
constexpr int kWidth = 1920, kHeight = 1080;

SeriesData makeData(bool withNulls) {
    SeriesData d;
    d.reserve(kPoints);
    std::mt19937 rng(42);
    std::normal_distribution<double> step(0, 1);
    std::uniform_int_distribution<int> pick(0, 999);
    const double t0 = 45327.0; // 5 Feb 2024
    double v = 0;
    for (int i = 0; i < kPoints; ++i) {
        v += step(rng);
        const double x = t0 + i / 86400.0;
        const int r = pick(rng);
        if (withNulls && r < 10)
            d.addNull(x);
        else
            d.add(x, r == 999 ? v + 300 : (r == 998 ? v - 300 : v));
    }
    return d;
}

struct Setup {
    Chart chart;
    ChartSeries *series;
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    Setup(const SeriesData &data, int penWidth) {
        chart.resize(kWidth, kHeight);
        chart.legend()->setVisible(false);
        chart.title()->setVisible(false);
        series = chart.addSeries(SeriesKind::Line);
        series->setXDateTime(true);
        series->setPenWidth(penWidth);
        series->assign(data);
    }
    void paint() {
        QPainter p(&image);
        chart.draw(p, QRectF(image.rect()));
    }
};

bool cosmetic(const Setup &s) { return s.series->penWidth() <= 1; }

// The same transformed points the layer draws (pixel centres), split at null points.
std::vector<std::vector<QPointF>> transformed(Setup &s) {
    s.paint();
    ChartAxis *h = s.chart.bottomAxis(), *v = s.chart.leftAxis();
    const SeriesData &d = s.series->data();
    std::vector<std::vector<QPointF>> segs(1);
    for (int i = 0; i < d.count(); ++i) {
        if (d.isNull(i)) {
            if (!segs.back().empty())
                segs.emplace_back();
            continue;
        }
        const double off = cosmetic(s) ? 0.0 : 0.5; // whole pixels for the cosmetic pen, else pixel centres
        segs.back().push_back(QPointF(std::floor(h->calcPosValue(d.x(i))) + off, std::floor(v->calcPosValue(d.y(i))) + off));
    }
    return segs;
}

// The pen the layer draws a series line with: cosmetic on whole pixels for one pixel, else stroked with flat
// ends and square end dots.

QPen layerPen(const Setup &s) {
    if (cosmetic(s))
        return QPen(s.series->color(), 0);
    return QPen(s.series->color(), s.series->penWidth(), Qt::SolidLine, Qt::FlatCap);
}

void drawDot(QPainter &p, const Setup &s, QPointF at) {
    QPen dot = layerPen(s);
    dot.setCapStyle(Qt::SquareCap);
    p.save();
    p.setPen(dot);
    p.drawPoint(at);
    p.restore();
}

// drawPolyline of every segment with the layer's pen.
void drawSegments(QPainter &p, const Setup &s, const std::vector<std::vector<QPointF>> &segs) {
    p.setPen(layerPen(s));
    for (const auto &seg : segs) {
        if (seg.empty())
            continue;
        if (cosmetic(s)) {
            if (seg.size() > 1)
                p.drawPolyline(seg.data(), static_cast<int>(seg.size()));
            else
                p.drawPoint(seg.front());
            continue;
        }
        if (seg.size() > 1)
            p.drawPolyline(seg.data(), static_cast<int>(seg.size()));
        drawDot(p, s, seg.front());
        drawDot(p, s, seg.back());
    }
}

void polyline(Setup &s, const std::vector<std::vector<QPointF>> &segs, QImage &img) {
    img.fill(Qt::white);
    QPainter p(&img);
    p.setClipRect(s.chart.plotRect());
    p.setPen(layerPen(s));
    drawSegments(p, s, segs);
}

const SeriesData &data(bool nulls) {
    static const SeriesData plain = makeData(false);
    static const SeriesData gaps = makeData(true);
    return nulls ? gaps : plain;
}

void BM_ChartPaint(benchmark::State &state) {
    Setup s(data(state.range(1) != 0), static_cast<int>(state.range(0)));
    for (auto _ : state)
        s.paint();
}

void BM_Polyline(benchmark::State &state) {
    Setup s(data(state.range(1) != 0), static_cast<int>(state.range(0)));
    auto segs = transformed(s);
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state)
        polyline(s, segs, img);
}

void BM_ChartPaintZoomedTenth(benchmark::State &state) {
    Setup s(data(state.range(1) != 0), static_cast<int>(state.range(0)));
    const SeriesData &d = s.series->data();
    const double lo = d.minX() + (d.maxX() - d.minX()) * 0.45;
    s.chart.bottomAxis()->setMinMax(lo, lo + (d.maxX() - d.minX()) * 0.1);
    for (auto _ : state)
        s.paint();
}

BENCHMARK(BM_ChartPaint)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polyline)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPaintZoomedTenth)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

template <typename F> double medianMs(F f, int runs = 5) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

int differingColumns(const QImage &a, const QImage &b, const QRect &plot, QRgb color) {
    int differ = 0;
    for (int x = plot.left(); x <= plot.right(); ++x) {
        int la = -1, ha = -1, lb = -1, hb = -1;
        for (int y = plot.top(); y <= plot.bottom(); ++y) {
            if ((a.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) {
                if (la < 0)
                    la = y;
                ha = y;
            }
            if ((b.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) {
                if (lb < 0)
                    lb = y;
                hb = y;
            }
        }
        if (la != lb || ha != hb) {
            if (std::getenv("CHART_BENCH_DEBUG"))
                std::printf("column %d: chart %d..%d, polyline %d..%d\n", x, la, ha, lb, hb);
            ++differ;
        }
    }
    return differ;
}

void summary() {
    std::printf("\n%-28s %10s %10s %s\n", "case", "a: chart", "b: polyline", "extents");
    for (int width : {1, 2})
        for (bool nulls : {false, true}) {
            Setup s(data(nulls), width);
            s.chart.leftAxis()->setGridVisible(false);
            s.chart.bottomAxis()->setGridVisible(false);
            auto segs = transformed(s);
            QImage ref(kWidth, kHeight, QImage::Format_RGB32);
            // a / b in five runs, both sides measured in each run (medians of three paints)
            double lastA = 0, lastB = 0;
            const bench::RatioRuns ratio = bench::measure(5, [&] {
                lastA = medianMs([&] { s.paint(); }, 3);
                lastB = medianMs([&] { polyline(s, segs, ref); }, 3);
                return lastA / lastB;
            });
            // the chart picture against the polyline over the chart's own background
            QImage chartImg = s.image.copy();
            QImage refImg = s.image.copy();
            refImg.fill(Qt::white);
            {
                QPainter p(&refImg);
                p.setClipRect(s.chart.plotRect());
                drawSegments(p, s, segs);
            }
            const int differ =
                differingColumns(chartImg, refImg, s.chart.plotRect().adjusted(1, 1, -1, -1), s.series->color().rgb());
            char same[64];
            if (differ == 0)
                std::snprintf(same, sizeof same, "equal");
            else
                std::snprintf(same, sizeof same, "%d columns differ", differ);
            char name[64];
            std::snprintf(name, sizeof name, "pen %d%s", width, nulls ? ", 1 percent nulls" : "");
            std::printf("%-28s %8.2f ms %8.2f ms %s (last run)\n", name, lastA, lastB, same);
            bench::printRatio(std::string("  a / b, ") + name, ratio, 0.1, bench::Goal::AtMost, "%.3f");
            const SeriesData &d = s.series->data();
            const double lo = d.minX() + (d.maxX() - d.minX()) * 0.45;
            s.chart.bottomAxis()->setMinMax(lo, lo + (d.maxX() - d.minX()) * 0.1);
            double c = medianMs([&] { s.paint(); });
            std::printf("%-28s %8.2f ms\n", "  zoomed to 10 %", c);
            if (std::getenv("CHART_BENCH_PARTS")) {
                // where the time goes: without the line the points are still mapped and thinned
                s.chart.bottomAxis()->setMinMax(d.minX(), d.maxX());
                s.series->setPenVisible(false);
                std::printf("%-28s %8.2f ms\n", "  without the line", medianMs([&] { s.paint(); }));
                s.series->setActive(false);
                std::printf("%-28s %8.2f ms\n", "  without the series", medianMs([&] { s.paint(); }));
            }
        }
}

} // namespace

int main(int argc, char **argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!std::getenv("CHART_BENCH_NO_SUMMARY"))
        summary();
    return 0;
}
