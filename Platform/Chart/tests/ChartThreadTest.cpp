// A worker thread fills a series container that no chart holds, under its owner's lock, while the
// chart repaints another series on the main thread; the chart then takes the points over.
#include "ChartTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace chart_test;

TEST(ChartThreads, WorkerFillsShadowSeriesWhileTheChartRepaints) {
    auto c = makeChart(300, 200);
    ChartSeries *live = c->addSeries(SeriesKind::Line);
    ChartSeries *archive = c->addSeries(SeriesKind::Line);
    for (int i = 0; i < 1000; ++i)
        live->add(i, i % 17);

    std::mutex lock;
    SeriesData shadow; // attached to no chart
    std::atomic<bool> done{false};
    constexpr int kPoints = 100000;
    std::thread worker([&] {
        for (int i = 0; i < kPoints; ++i) {
            std::lock_guard g(lock);
            if (i % 100 == 0)
                shadow.addNull(i, QStringLiteral("gap %1").arg(i));
            else
                shadow.add(i, (i * 7) % 101);
        }
        done = true;
    });
    int paints = 0, takeOvers = 0;
    QImage img(c->size(), QImage::Format_RGB32);
    while (!done || paints < 5) {
        live->add(live->maxX() + 1, paints % 13);
        {
            QPainter p(&img);
            c->draw(p, QRectF(img.rect()));
        }
        ++paints;
        if (paints % 2 == 0) {
            std::lock_guard g(lock);
            archive->assign(shadow);
            ++takeOvers;
        }
    }
    worker.join();
    {
        std::lock_guard g(lock);
        archive->assign(shadow);
    }
    render(*c);
    EXPECT_EQ(archive->count(), kPoints);
    EXPECT_TRUE(archive->data().isNull(200));
    EXPECT_EQ(archive->data().label(300), "gap 300");
    EXPECT_GT(paints, 0);
    EXPECT_GE(takeOvers, 0);
}
