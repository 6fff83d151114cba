// One-pixel lines written straight into the image against the painter's own cosmetic polyline.
#include "ChartTestUtil.h"
#include "Platform/Chart/CosmeticRaster.h"

#include <QPixmap>
#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace chart_test;

namespace {

const QColor kRed(255, 0, 0);

// Polylines through whole pixels of a w x h image: random points anywhere, columns of points one pixel apart
// (as thinned lines are), small steps and repeated points, points on the image's edges, lines inside one
// column that may start or end on one row twice (as thinned lines between nulls do); every third one closed.
std::vector<QPointF> randomLine(std::mt19937 &rng, int kind, int w, int h) {
    const int n = 2 + static_cast<int>(rng() % (kind == 0 ? 4 : 14));
    std::vector<QPointF> pts;
    int x = static_cast<int>(rng() % w), y = static_cast<int>(rng() % h);
    for (int k = 0; k < n; ++k) {
        switch (kind) {
        case 0: x = static_cast<int>(rng() % w), y = static_cast<int>(rng() % h); break;
        case 1: x += static_cast<int>(rng() % 2), y = static_cast<int>(rng() % h); break;
        case 2: x += rng() % 3 == 0, y += static_cast<int>(rng() % 7) - 3; break;
        case 3: x += static_cast<int>(rng() % 3) - 1, y += static_cast<int>(rng() % 3) - 1; break;
        default: y = std::clamp(y + static_cast<int>(rng() % 9) - 4, 0, h - 1); break;
        }
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        if (kind != 4 || pts.empty() || pts.back() != QPointF(x, y))
            pts.emplace_back(x, y);
    }
    if (kind == 4) {
        if (rng() % 3 == 0)
            pts.insert(pts.begin(), pts.front());
        if (rng() % 3 == 0)
            pts.push_back(pts.back());
    }
    if (rng() % 3 == 0)
        pts.push_back(pts.front());
    if (pts.size() < 2)
        pts.push_back(pts.front());
    return pts;
}

} // namespace

TEST(CosmeticRaster, PixelsEqualThePaintersPolylineOnEveryFormatClipAndOffset) {
    struct Case {
        QImage::Format format;
        QRect clip; // null: no clip
        QPoint offset;
    };
    const int w = 64, h = 48;
    const Case cases[] = {
        {QImage::Format_RGB32, {}, {}},
        {QImage::Format_ARGB32, QRect(7, 5, 40, 30), {}},
        {QImage::Format_ARGB32_Premultiplied, QRect(0, 10, 64, 20), {3, -2}},
        {QImage::Format_RGB32, QRect(20, 20, 0, 0), {}}, // empty clip: nothing drawn
    };
    std::mt19937 rng(3);
    for (const Case &c : cases) {
        int drawn = 0, bad = 0;
        for (int t = 0; t < 5000 && bad < 3; ++t) {
            const std::vector<QPointF> pts = randomLine(rng, t % 5, w, h);
            QImage qt(w, h, c.format), ours(w, h, c.format);
            qt.fill(Qt::white);
            ours.fill(Qt::white);
            auto prepare = [&](QPainter &p) {
                p.translate(-c.offset);
                if (!c.clip.isNull())
                    p.setClipRect(c.clip.translated(-c.offset));
                p.setPen(QPen(kRed, 0));
            };
            std::vector<QPointF> logical;
            for (const QPointF &q : pts)
                logical.push_back(q + c.offset);
            {
                QPainter p(&qt);
                prepare(p);
                p.drawPolyline(logical.data(), static_cast<int>(logical.size()));
            }
            QPainter p(&ours);
            prepare(p);
            CosmeticRaster raster;
            ASSERT_TRUE(raster.begin(p, kRed));
            // as points, as whole-pixel x, y pairs or as the rows of one column
            bool taken = false;
            const bool oneColumn = std::all_of(logical.begin(), logical.end(),
                                               [&](const QPointF &q) { return q.x() == logical.front().x(); });
            if (t % 2) {
                taken = raster.polyline(logical.data(), logical.size());
            } else if (oneColumn) {
                std::vector<int> rows;
                for (const QPointF &q : logical)
                    rows.push_back(static_cast<int>(q.y()));
                taken = raster.columnPolyline(static_cast<int>(logical.front().x()), rows.data(), rows.size());
            } else {
                std::vector<int> xy;
                for (const QPointF &q : logical) {
                    xy.push_back(static_cast<int>(q.x()));
                    xy.push_back(static_cast<int>(q.y()));
                }
                taken = raster.polyline(xy.data(), logical.size());
            }
            ASSERT_TRUE(taken);
            raster.finish();
            p.end();
            ++drawn;
            if (qt != ours) {
                ++bad;
                QString text;
                for (const QPointF &q : pts)
                    text += QString(" (%1,%2)").arg(q.x()).arg(q.y());
                ADD_FAILURE() << "format " << c.format << " line" << text.toStdString();
            }
        }
        EXPECT_EQ(drawn, 5000);
    }
    // single points as drawPoint draws them, inside and outside the clip
    QImage qt(w, h, QImage::Format_RGB32), ours(w, h, QImage::Format_RGB32);
    qt.fill(Qt::white);
    ours.fill(Qt::white);
    QPainter a(&qt), b(&ours);
    for (QPainter *p : {&a, &b}) {
        p->setClipRect(QRect(10, 10, 20, 20));
        p->setPen(QPen(kRed, 0));
    }
    CosmeticRaster raster;
    ASSERT_TRUE(raster.begin(b, kRed));
    for (int k = 0; k < 200; ++k) {
        const QPointF pt(static_cast<int>(rng() % w), static_cast<int>(rng() % h));
        a.drawPoint(pt);
        EXPECT_TRUE(raster.point(pt));
    }
    raster.finish();
    a.end();
    b.end();
    EXPECT_EQ(qt, ours);
}

// Every line of up to eight points inside one column over five rows (up to seven points) or four rows (eight):
// open and closed, with rows repeated anywhere, as the painter draws them.
TEST(CosmeticRaster, EveryShortLineInOneColumnEqualsThePaintersPolyline) {
    const int w = 3, h = 9, x = 1, top = 2;
    QImage qt(w, h, QImage::Format_RGB32), ours(w, h, QImage::Format_RGB32);
    QPainter a(&qt), b(&ours);
    a.setPen(QPen(kRed, 0));
    CosmeticRaster raster;
    ASSERT_TRUE(raster.begin(b, kRed));
    int bad = 0;
    for (int n = 2; n <= 8 && bad < 5; ++n) {
        const int rows = n < 8 ? 5 : 4;
        std::vector<int> ys(static_cast<std::size_t>(n), 0);
        std::vector<QPointF> pts(static_cast<std::size_t>(n));
        for (bool more = true; more && bad < 5;) {
            a.fillRect(qt.rect(), Qt::white);
            b.fillRect(ours.rect(), Qt::white);
            for (int k = 0; k < n; ++k)
                pts[static_cast<std::size_t>(k)] = QPointF(x, top + ys[static_cast<std::size_t>(k)]);
            a.drawPolyline(pts.data(), n);
            std::vector<int> device(ys);
            for (int &y : device)
                y += top;
            ASSERT_TRUE(raster.columnPolyline(x, device.data(), device.size()));
            raster.finish();
            if (qt != ours) {
                ++bad;
                QString text;
                for (int y : ys)
                    text += QString(" %1").arg(y);
                ADD_FAILURE() << "rows" << text.toStdString();
            }
            // the next sequence of rows
            more = false;
            for (int k = 0; k < n && !more; ++k) {
                if (++ys[static_cast<std::size_t>(k)] < rows)
                    more = true;
                else
                    ys[static_cast<std::size_t>(k)] = 0;
            }
        }
    }
}

TEST(CosmeticRaster, OtherTargetsAndLinesAreLeftToThePainter) {
    QImage img(40, 30, QImage::Format_RGB32);
    const QPointF line[] = {{2, 2}, {10, 20}};
    auto takes = [&](QImage &target, const std::function<void(QPainter &)> &setUp, QColor color = kRed) {
        QPainter p(&target);
        setUp(p);
        CosmeticRaster r;
        return r.begin(p, color);
    };
    EXPECT_TRUE(takes(img, [](QPainter &) {}));
    QImage rgb16(40, 30, QImage::Format_RGB16), rgba(40, 30, QImage::Format_RGBA8888);
    EXPECT_FALSE(takes(rgb16, [](QPainter &) {}));
    EXPECT_FALSE(takes(rgba, [](QPainter &) {}));
    EXPECT_FALSE(takes(img, [](QPainter &p) { p.setRenderHint(QPainter::Antialiasing); }));
    EXPECT_FALSE(takes(img, [](QPainter &p) { p.setOpacity(0.5); }));
    EXPECT_FALSE(takes(img, [](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }));
    EXPECT_FALSE(takes(img, [](QPainter &p) { p.scale(2, 2); }));
    EXPECT_FALSE(takes(img, [](QPainter &p) { p.translate(0.5, 0); }));
    EXPECT_FALSE(takes(img, [](QPainter &p) { p.setClipRegion(QRegion(0, 0, 5, 5) + QRegion(10, 10, 5, 5)); }));
    EXPECT_FALSE(takes(img, [](QPainter &p) { p.setClipRect(QRectF(2.5, 2, 20, 20)); }));
    EXPECT_TRUE(takes(img, [](QPainter &p) { p.setClipRect(QRectF(2, 2, 20, 20)); }));
    EXPECT_FALSE(takes(img, [](QPainter &) {}, QColor(255, 0, 0, 128)));
    QImage hiDpi(80, 60, QImage::Format_RGB32);
    hiDpi.setDevicePixelRatio(2);
    EXPECT_FALSE(takes(hiDpi, [](QPainter &) {}));
    QPixmap pixmap(40, 30);
    {
        QPainter p(&pixmap);
        CosmeticRaster r;
        EXPECT_FALSE(r.begin(p, kRed));
        EXPECT_FALSE(r.polyline(line, 2));
    }
    // lines that leave the image, points between pixels
    QPainter p(&img);
    CosmeticRaster r;
    ASSERT_TRUE(r.begin(p, kRed));
    const QPointF off[] = {{2, 2}, {45, 20}}, half[] = {{2, 2.5}, {10, 20}};
    const int offXy[] = {2, 2, 2, 30}, inXy[] = {2, 2, 2, 29};
    EXPECT_FALSE(r.polyline(off, 2));
    EXPECT_FALSE(r.polyline(half, 2));
    EXPECT_FALSE(r.polyline(offXy, 2));
    EXPECT_FALSE(r.point(QPointF(-1, 3)));
    EXPECT_FALSE(r.point(40, 3));
    EXPECT_TRUE(r.polyline(line, 2));
    EXPECT_TRUE(r.polyline(inXy, 2));
    EXPECT_TRUE(r.point(39, 29));
}

// The chart's lines on a plain image (written directly at one pixel) and on a pixmap (through the painter) are
// the same pixels, with and without null points, zoomed so that lines leave the plot, at one and two pixels.
// Values on coarse steps make many lines between nulls that stay on one row at their ends or end where they
// start.
TEST(ChartSeries, LinesOnImagesEqualTheSameLinesDrawnByThePainter) {
    const int n = 200000;
    const struct {
        double nullShare, step;
    } sets[] = {{0.0, 0}, {0.01, 0}, {0.3, 0}, {0.05, 6}};
    for (const auto [nullShare, quantum] : sets) {
        std::mt19937 rng(11);
        std::normal_distribution<double> step(0, 1);
        std::uniform_real_distribution<double> u(0, 1);
        SeriesData data;
        data.reserve(n);
        double v = 0;
        for (int i = 0; i < n; ++i) {
            v += step(rng);
            const double y = quantum > 0 ? std::round(v / quantum) * quantum : v;
            if (u(rng) < nullShare)
                data.addNull(i);
            else
                data.add(i, u(rng) < 0.002 ? y + 200 : y);
        }
        for (int variant = 0; variant < 8; ++variant) {
            const int width = variant & 1 ? 2 : 1;
            const bool zoomed = variant & 2, stairs = variant & 4;
            auto c = makeChart(600, 300);
            ChartSeries *s = c->addSeries(SeriesKind::Line);
            s->setColor(kRed);
            s->setPenWidth(width);
            s->setStairs(stairs);
            s->assign(data);
            if (zoomed) {
                c->bottomAxis()->setMinMax(n * 0.41, n * 0.43);
                // the middle of the values seen there: lines leave the plot at all sides
                double lo = 1e300, hi = -1e300;
                for (int i = static_cast<int>(n * 0.41); i < static_cast<int>(n * 0.43); ++i)
                    if (!data.isNull(i)) {
                        lo = std::min(lo, data.y(i));
                        hi = std::max(hi, data.y(i));
                    }
                c->leftAxis()->setMinMax(lo + (hi - lo) * 0.2, hi - (hi - lo) * 0.2);
            }
            QPixmap pixmap(c->size());
            pixmap.fill(Qt::white);
            {
                QPainter p(&pixmap);
                c->draw(p, QRectF(pixmap.rect()));
            }
            const QImage painted = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
            for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
                QImage img(c->size(), f);
                img.fill(Qt::white);
                {
                    QPainter p(&img);
                    c->draw(p, QRectF(img.rect()));
                }
                const QImage direct = img.convertToFormat(QImage::Format_RGB32);
                int differ = 0;
                for (int y = 0; y < direct.height(); ++y)
                    for (int x = 0; x < direct.width(); ++x)
                        if (direct.pixel(x, y) != painted.pixel(x, y) && ++differ <= 3)
                            ADD_FAILURE() << "nulls " << nullShare << " variant " << variant << " format " << f
                                          << " pixel " << x << "," << y;
                EXPECT_EQ(differ, 0);
            }
            EXPECT_GT(colorBounds(painted, kRed, c->plotRect()).height(), 100) << variant; // lines were drawn
        }
    }
}

// One line a column, each between nulls inside its column, of up to thirty points on a few neighbouring rows:
// ends on one row twice, extremes at the ends, a last or first point alone a row or two beyond the rest, lines
// that end where they start, short ones. Each equals Qt's polyline of all its points.
TEST(ChartSeries, LinesInsideOneColumnBetweenNullsEqualThePaintersPolylines) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        auto c = makeChart(1200, 300);
        for (ChartAxis *a : c->allAxes())
            a->setGridVisible(false);
        ChartSeries *s = c->addSeries(SeriesKind::Line);
        s->setColor(kRed);
        const int perColumn = 40;
        c->bottomAxis()->setMinMax(0, 1200 * perColumn);
        c->leftAxis()->setMinMax(0, 250);
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        SeriesData data;
        std::vector<std::vector<QPointF>> lines;
        std::vector<double> run; // the values of the column's line
        int col = INT_MIN, runStart = 0, runLength = 0, inColumn = 0;
        for (int i = 0; i <= 1200 * perColumn; ++i) {
            const double x = i;
            const int cx = static_cast<int>(std::floor(c->bottomAxis()->calcPosValue(x)));
            if (cx != col) {
                col = cx;
                inColumn = 0;
                runStart = 1 + pick(6);
                runLength = pick(4) == 0 ? 1 + pick(7) : 8 + pick(23);
                // values on a few rows around a base, the ends sometimes twice or alone beyond the rest
                const double base = 20 + pick(200);
                const int spread = 1 + pick(4);
                run.clear();
                for (int k = 0; k < runLength; ++k)
                    run.push_back(base + pick(spread + 1) + 0.5);
                if (runLength >= 4) {
                    const double lo = *std::min_element(run.begin(), run.end() - 1),
                                 hi = *std::max_element(run.begin(), run.end() - 1);
                    const double below = lo - 1 - pick(2), above = hi + 1 + pick(2);
                    const auto last = static_cast<std::size_t>(runLength - 1);
                    if (pick(3) == 0)
                        run[1] = run[0];
                    if (pick(3) == 0)
                        run[last - 1] = run[last];
                    switch (pick(10)) {
                    case 0: run[last] = below; break;
                    case 1: run[last] = above; break;
                    case 2: run[last] = run.front(); break;
                    case 3: run[0] = below; break;
                    case 4: run[0] = run[1] = below; break;
                    case 5: run[0] = run[1] = above; break;
                    case 6: run[last] = run[last - 1] = below; break;
                    case 7: run[last] = run[last - 1] = above; break;
                    default: break;
                    }
                }
                lines.emplace_back();
            }
            const int k = inColumn++ - runStart;
            if (k >= 0 && k < runLength) {
                const double y = run[static_cast<std::size_t>(k)];
                data.add(x, y);
                lines.back().emplace_back(std::floor(c->bottomAxis()->calcPosValue(x)),
                                          std::floor(c->leftAxis()->calcPosValue(y)));
            } else {
                data.addNull(x);
            }
        }
        s->assign(data);
        const QImage chart = render(*c);
        const QRect plot = c->plotRect();
        s->setPenVisible(false);
        QImage ref = render(*c);
        {
            QPainter p(&ref);
            p.setClipRect(plot);
            p.setPen(QPen(kRed, 0));
            for (const auto &line : lines) {
                if (line.size() > 1)
                    p.drawPolyline(line.data(), static_cast<int>(line.size()));
                else if (line.size() == 1)
                    p.drawPoint(line.front());
            }
        }
        int differ = 0;
        for (int x = plot.left(); x <= plot.right(); ++x)
            for (int y = plot.top(); y <= plot.bottom(); ++y)
                if (chart.pixel(x, y) != ref.pixel(x, y) && ++differ <= 5)
                    ADD_FAILURE() << "seed " << seed << " pixel " << x << "," << y;
        EXPECT_EQ(differ, 0);
        EXPECT_GT(colorBounds(chart, kRed, plot).width(), plot.width() * 9 / 10); // every column has its line
    }
}
