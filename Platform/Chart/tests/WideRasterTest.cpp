// Two-pixel lines and dots written straight into the image against the painter's own stroke of the chart's pen.
#include "ChartTestUtil.h"
#include "Platform/Chart/WideRaster.h"

#include <QPixmap>
#include <QRegion>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace chart_test;

namespace {

const QColor kRed(255, 0, 0);

// The chart's two-pixel pen and the pen of its end dots.
QPen linePen() { return QPen(kRed, 2, Qt::SolidLine, Qt::FlatCap); }
QPen dotPen() {
    QPen pen = linePen();
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

struct Case {
    QImage::Format format;
    QRect clip; // null: no clip
    QPoint offset;
};

// Wide enough for the columns where the painter's dots differ; clips with edges inside the lines' reach.
const int kW = 2100, kH = 40;
const Case kCases[] = {
    {QImage::Format_RGB32, {}, {}},
    {QImage::Format_ARGB32, QRect(7, 5, 1040, 27), {}},
    {QImage::Format_ARGB32_Premultiplied, QRect(0, 10, 2100, 20), {3, -2}},
    {QImage::Format_RGB32, QRect(20, 20, 0, 0), {}}, // empty clip: nothing drawn
};

void prepare(QPainter &p, const Case &c) {
    p.translate(-c.offset);
    if (!c.clip.isNull())
        p.setClipRect(c.clip.translated(-c.offset));
}

// Lines through pixel centres as a thinned line has them: in one column mostly (reversals, repeated points,
// long runs, rows at the image's edges), now and then a step to the next column; columns anywhere, the image's
// and the clip's edges and the painter's odd dot columns more often.
std::vector<QPointF> randomLine(std::mt19937 &rng) {
    static const int columns[] = {0, 1, 2, 6, 7, 8, 15, 16, 17, 31, 32, 33, 1023, 1024, 1046, 1047, 2047, 2048, 2098, 2099};
    int x = rng() % 3 ? static_cast<int>(rng() % kW) : columns[rng() % std::size(columns)];
    int y = static_cast<int>(rng() % kH);
    const int n = 1 + static_cast<int>(rng() % (rng() % 4 ? 8 : 40));
    std::vector<QPointF> pts;
    for (int k = 0; k < n; ++k) {
        const int move = k == 0 ? -1 : static_cast<int>(rng() % 24);
        if (move == 0) {
            y = static_cast<int>(rng() % kH);
        } else if (move >= 1 && move < 4) {
            // to the next column, mostly by a row at most
            x = std::min(x + 1, kW - 1);
            y = std::clamp(y + static_cast<int>(rng() % (move == 3 ? 5 : 3)) - (move == 3 ? 2 : 1), 0, kH - 1);
        } else if (move >= 8) {
            y = std::clamp(y + static_cast<int>(rng() % 9) - 4, 0, kH - 1);
        }
        pts.emplace_back(x + 0.5, y + 0.5);
    }
    return pts;
}

QString describe(const std::vector<QPointF> &pts) {
    QString text;
    for (const QPointF &q : pts)
        text += QString(" (%1,%2)").arg(q.x()).arg(q.y());
    return text;
}

} // namespace

// Each line as the chart draws it: its dots and the line written directly where the writer takes them, else
// through the painter; the same pixels as the painter's polyline and dots of every line.
TEST(WideRaster, LinesAndDotsEqualThePaintersStrokeOnEveryFormatClipAndOffset) {
    std::mt19937 rng(5);
    for (const Case &c : kCases) {
        int taken = 0, stepping = 0, lines = 0, bad = 0;
        for (int t = 0; t < 3000 && bad < 3; ++t) {
            std::vector<QPointF> line = randomLine(rng);
            for (QPointF &q : line)
                q += c.offset;
            QImage qt(kW, kH, c.format), ours(kW, kH, c.format);
            qt.fill(Qt::white);
            ours.fill(Qt::white);
            const int n = static_cast<int>(line.size());
            std::vector<QPointF> ends{line.front()};
            if (n > 1)
                ends.push_back(line.back());
            {
                QPainter p(&qt);
                prepare(p, c);
                p.setPen(linePen());
                if (n > 1)
                    p.drawPolyline(line.data(), n);
                p.setPen(dotPen());
                p.drawPoints(ends.data(), static_cast<int>(ends.size()));
            }
            {
                QPainter p(&ours);
                prepare(p, c);
                WideRaster raster;
                ASSERT_TRUE(raster.begin(p, kRed));
                p.setPen(linePen());
                lines += n > 1;
                if (n > 1 && raster.line(line.data(), line.size())) {
                    ++taken;
                    stepping += line.front().x() != line.back().x();
                } else {
                    if (n > 1)
                        p.drawPolyline(line.data(), n);
                    p.setPen(dotPen());
                    for (const QPointF &e : ends)
                        if (!raster.dot(e))
                            p.drawPoint(e);
                }
            }
            if (qt != ours) {
                ++bad;
                ADD_FAILURE() << "format " << c.format << " clip " << c.clip.x() << "," << c.clip.y() << " line"
                              << describe(line).toStdString();
            }
        }
        // many lines clear of the image's and the clip's edges, in one column or more
        EXPECT_GT(taken, lines / 4) << c.format;
        EXPECT_GT(stepping, 100) << c.format;
    }
}

// A dot at every pixel of the image, as drawPoints of the painter draws it, inside and across the clip.
TEST(WideRaster, DotsEqualThePaintersAtEveryPixel) {
    for (const Case &c : kCases) {
        int taken = 0;
        for (int o = 0; o < 25; ++o) {
            std::vector<QPointF> pts;
            for (int y = o / 5; y < kH; y += 5)
                for (int x = o % 5; x < kW; x += 5)
                    pts.emplace_back(x + 0.5 + c.offset.x(), y + 0.5 + c.offset.y());
            QImage qt(kW, kH, c.format), ours(kW, kH, c.format);
            qt.fill(Qt::white);
            ours.fill(Qt::white);
            {
                QPainter p(&qt);
                prepare(p, c);
                p.setPen(dotPen());
                p.drawPoints(pts.data(), static_cast<int>(pts.size()));
            }
            {
                QPainter p(&ours);
                prepare(p, c);
                p.setPen(dotPen());
                WideRaster raster;
                ASSERT_TRUE(raster.begin(p, kRed));
                std::vector<QPointF> left;
                for (const QPointF &q : pts) {
                    if (raster.dot(q))
                        ++taken;
                    else
                        left.push_back(q);
                }
                if (!left.empty())
                    p.drawPoints(left.data(), static_cast<int>(left.size()));
            }
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (qt.pixel(x, y) != ours.pixel(x, y)) {
                        ADD_FAILURE() << "format " << c.format << " pixel " << x << "," << y;
                        y = kH;
                        break;
                    }
        }
        // all but the dots at the clip's edges and in the odd columns
        const int area = c.clip.isNull() ? kW * kH : c.clip.width() * c.clip.height();
        EXPECT_GT(taken, area / 2);
    }
}

// Targets the writer does not know and shapes it does not draw are left to the painter, with nothing written.
TEST(WideRaster, OtherTargetsAndShapesAreLeftToThePainter) {
    const QPointF column[] = {{5.5, 3.5}, {5.5, 20.5}};
    QPixmap pixmap(40, 30);
    {
        QPainter p(&pixmap);
        WideRaster r;
        EXPECT_FALSE(r.begin(p, kRed));
        EXPECT_FALSE(r.line(column, 2));
        EXPECT_FALSE(r.dot(column[0]));
    }
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        WideRaster r;
        EXPECT_FALSE(r.begin(p, kRed));
    }
    const QImage blank = img;
    QPainter p(&img);
    WideRaster r;
    ASSERT_TRUE(r.begin(p, kRed));
    struct Shape {
        const char *what;
        std::vector<QPointF> pts;
    };
    const Shape refused[] = {
        {"a step of two rows", {{5.5, 3.5}, {6.5, 5.5}}},
        {"a column left out", {{5.5, 3.5}, {7.5, 3.5}}},
        {"to the left", {{6.5, 3.5}, {5.5, 3.5}}},
        {"a column of one point between two", {{5.5, 3.5}, {5.5, 6.5}, {6.5, 7.5}, {7.5, 8.5}, {7.5, 12.5}}},
        {"a step folded back over a one-row move, after a step taken",
         {{5.5, 3.5}, {5.5, 6.5}, {6.5, 7.5}, {6.5, 10.5}, {6.5, 9.5}, {7.5, 10.5}}},
        {"an end dot in a column the painter draws wider", {{16.5, 3.5}, {16.5, 8.5}}},
        {"between pixels", {{5.5, 3.5}, {5.5, 8.0}}},
        {"off the image", {{5.5, 3.5}, {5.5, 30.5}}},
        {"stroke past the left edge", {{0.5, 3.5}, {0.5, 8.5}}},
        {"stroke past the right edge", {{39.5, 3.5}, {39.5, 8.5}}},
        {"a single point", {{5.5, 3.5}}},
    };
    for (const Shape &s : refused)
        EXPECT_FALSE(r.line(s.pts.data(), s.pts.size())) << s.what;
    for (const QPointF &d : {QPointF(5.0, 3.5), QPointF(0.5, 10.5), QPointF(10.5, 28.5), QPointF(16.5, 10.5)})
        EXPECT_FALSE(r.dot(d)) << d.x() << "," << d.y();
    p.end();
    EXPECT_EQ(img, blank);
}
