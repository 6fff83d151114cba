// Pictures to look at: every kind, the axis layouts of the historical trend, bands and zones.
#include "ChartTestUtil.h"

#include "Platform/Format/Format.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace chart_test;

namespace {

// Adds n points at x = 0, 1, 2 and so on, along a sine between 20 and 80 for scale 1. One period
// takes about 19 points, so 12 or 15 points show most of a wave; phase, in radians, keeps several
// series in one chart apart. Each point also gets a text, \"p0\", \"p1\" and so on.
void fill(ChartSeries *s, int n, double phase, double scale = 1) {
    for (int i = 0; i < n; ++i)
        s->add(i, scale * (50 + 30 * std::sin(i / 3.0 + phase)), QStringLiteral("p%1").arg(i));
}

// A null bounding rectangle means that the colour does not occur inside r.
bool hasColor(const QImage &img, QColor c, QRect r) { return !colorBounds(img, c, r).isNull(); }

} // namespace

// Draws nine small charts into one picture, three by three. The picture is mainly meant for the
// eye; the assertions only establish that each chart has its plot inside its own cell and that two
// sample colours were painted.
TEST(ChartGallery, EveryKind) {
    const int w = 360, h = 240;
    QImage sheet(w * 3, h * 3, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    // The title and a function that fills an otherwise fresh chart. The functions capture by
    // reference and run in the loop further down, while colors still exists.
    struct Cell {
        const char *title;
        std::function<void(Chart &)> build;
    };
    const QColor colors[] = {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255)};
    std::vector<Cell> cells = {
        {"Линия с маркерами",
         [&](Chart &c) {
             // k selects colour, marker and phase together, so the second curve is the first one
             // shifted by one radian.
             for (int k = 0; k < 2; ++k) {
                 ChartSeries *s = c.addSeries(SeriesKind::Line);
                 s->setTitle(QStringLiteral("Серия %1").arg(k + 1));
                 s->setColor(colors[k]);
                 s->setPointerVisible(true);
                 s->setPointerStyle(k ? PointerStyle::Triangle : PointerStyle::Circle);
                 s->setPointerWidth(3);
                 s->setPointerHeight(3);
                 fill(s, 15, k);
             }
         }},
        {"Ступеньки и пунктир",
         [&](Chart &c) {
             ChartSeries *s = c.addSeries(SeriesKind::Line);
             s->setStairs(true);
             s->setColor(colors[0]);
             s->setPenWidth(2);
             fill(s, 12, 0);
             ChartSeries *d = c.addSeries(SeriesKind::Line);
             d->setPenStyle(Qt::DotLine);
             d->setColor(colors[2]);
             fill(d, 12, 1);
         }},
        {"Области",
         [&](Chart &c) {
             ChartSeries *s = c.addSeries(SeriesKind::Area);
             s->setColor(QColor(0, 160, 0));
             s->setStairs(true);
             fill(s, 12, 0);
         }},
        {"Точки",
         [&](Chart &c) {
             // Casting 0 to 8 relies on the pointer styles being numbered consecutively from 0.
             // Each style gets a series of its own, so that the legend can name it; the heights
             // repeat 1, 2, 3 to keep the markers apart.
             for (int k = 0; k < 9; ++k) {
                 ChartSeries *s = c.addSeries(SeriesKind::Point);
                 s->setPointerStyle(static_cast<PointerStyle>(k));
                 s->setTitle(pointerStyleName(static_cast<PointerStyle>(k)));
                 s->setColor(colors[k % 3]);
                 s->add(k, k % 3 + 1);
             }
             // This works because the loop hides the legend before it calls build; in the reverse
             // order the legend would vanish again.
             c.legend()->setVisible(true);
         }},
        {"Столбцы",
         [&](Chart &c) {
             for (int k = 0; k < 2; ++k) {
                 ChartSeries *s = c.addSeries(SeriesKind::Bar);
                 s->setColor(colors[k]);
                 s->setBarStyle(k ? BarStyle::Cylinder : BarStyle::Rectangle);
                 // Only the first of the two series shows marks, so that the picture has bars both
                 // with and without them.
                 s->setMarksVisible(k == 0);
                 fill(s, 6, k);
             }
         }},
        {"Стили столбцов в 3-D",
         [&](Chart &c) {
             Chart::View3D v;
             v.view3D = true;
             c.setView3D(v);
             // The order has to match the numbering of BarStyle, since k picks both the name and
             // the style.
             const char *names[] = {"rect", "pyramid", "inv", "cyl", "ellipse", "arrow"};
             for (int k = 0; k < 6; ++k) {
                 ChartSeries *s = c.addSeries(SeriesKind::Bar);
                 s->setBarStyle(static_cast<BarStyle>(k));
                 // Each series has a single bar at its own x with its own colour. The name is
                 // stored as the point's text, which the bottom axis shows in place of the number:
                 // \"cyl\" stands at x = 3.
                 s->add(k, 3 + k, names[k], colors[k % 3]);
             }
             // No two series share an x here, so the overlapped arrangement does not put one bar
             // over another.
             c.setMultiBar(MultiBar::Overlapped);
             c.bottomAxis()->setLabelStyle(AxisLabelStyle::Text);
         }},
        {"Горизонтальные столбцы",
         [&](Chart &c) {
             ChartSeries *s = c.addSeries(SeriesKind::HorizBar);
             s->setColor(colors[2]);
             s->setBarStyle(BarStyle::Arrow);
             fill(s, 5, 0);
         }},
        {"Круговая",
         [&](Chart &c) {
             ChartSeries *s = c.addSeries(SeriesKind::Pie);
             // The values add up to 100, so the percentages in the marks can be compared with them
             // directly: 30 must read as 30 %.
             s->add(0, 30, "Цех 1");
             s->add(1, 20, "Цех 2");
             s->add(2, 50, "Цех 3");
             s->setMarksVisible(true);
             s->setMarksStyle(MarksStyle::LabelPercent);
             c.legend()->setVisible(true);
         }},
        {"Круговая в 3-D",
         [&](Chart &c) {
             Chart::View3D v;
             v.view3D = true;
             v.chart3dPercent = 25;
             c.setView3D(v);
             ChartSeries *s = c.addSeries(SeriesKind::Pie);
             s->setCircled(false);
             // These add up to 75, so value and share differ: 40 is about 53 % of the pie, yet the
             // legend has to show 40.
             s->add(0, 10, "a");
             s->add(1, 40, "b");
             s->add(2, 25, "c");
             c.legend()->setVisible(true);
             c.legend()->setPieTextStyle(PieLegendStyle::LabelValue);
         }},
    };
    // A new chart for each cell keeps settings such as 3-D or the legend from leaking into the
    // next one.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        Chart c;
        c.resize(w, h);
        c.legend()->setVisible(false);
        c.title()->setText(cells[i].title);
        cells[i].build(c);
        // Cells run row by row: number 4 is column 1, row 1, with its corner at (360, 240). A
        // tenth entry would land below the sheet, so the sheet has to grow with the list.
        QRect r(static_cast<int>(i % 3) * w, static_cast<int>(i / 3) * h, w, h);
        c.draw(p, QRectF(r));
        // After draw the plot rectangle is in the coordinates of the sheet and not of the chart:
        // for number 4 a rectangle that still started near (0, 0) would miss the cell.
        EXPECT_TRUE(c.plotRect().intersects(r)) << cells[i].title;
    }
    // Painting has to be finished before the image is saved and its pixels are read.
    p.end();
    saveGallery(sheet, "gallery_kinds");
    // Red must appear in the first cell, and the green of the area series in the third, whose left
    // edge is at 2 * w.
    EXPECT_TRUE(hasColor(sheet, colors[0], QRect(0, 0, w, h)));
    EXPECT_TRUE(hasColor(sheet, QColor(0, 160, 0), QRect(2 * w, 0, w, h)));
}

TEST(ChartGallery, AxisLayoutsBandsAndZones) {
    // The four vertical-axis layouts of the historical trend: side by side, bands, floating and common.
    const int w = 480, h = 300;
    QImage sheet(w * 2, h * 2, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    const QColor colors[] = {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255)};
    // Data starts at 8:00 and has 49 points a quarter of an hour apart (1/96 day), so it ends at
    // 20:00.
    const double t0 = platform::format::encodeDateTime(2024, 2, 5, 8);
    for (int style = 0; style < 4; ++style) {
        Chart c;
        c.resize(w, h);
        c.legend()->setVisible(false);
        c.title()->setText(QStringLiteral("Стиль осей %1").arg(style));
        c.bottomAxis()->setDateTimeFormat("hh:nn");
        std::vector<ChartSeries *> series;
        // The three curves reach up to about 20, 40 and 60, different enough for separate axes to
        // make sense. The third is drawn in steps.
        for (int k = 0; k < 3; ++k) {
            ChartSeries *s = c.addSeries(SeriesKind::Line);
            s->setColor(colors[k]);
            s->setXDateTime(true);
            s->setStairs(k == 2);
            for (int i = 0; i <= 48; ++i)
                s->add(t0 + i / 96.0, (k + 1) * 10 * (1 + std::sin(i / 5.0 + k)));
            series.push_back(s);
        }
        // Side by side: the axes stand 0, 9 and 18 % of the plot width left of the plot. The
        // offset ends at 27, and the margin of 30 follows from it, so another axis would widen the
        // margin by itself.
        if (style == 0) {
            int offset = 0;
            for (int k = 0; k < 3; ++k) {
                ChartAxis *a = c.addCustomAxis(false);
                a->setAxisColor(colors[k]);
                a->setLabelsColor(colors[k]);
                // One grid is enough; three with different steps would cover the plot with
                // unrelated lines.
                a->setGridVisible(k == 0);
                a->setValueFormat("0.#");
                a->setPositionPercent(-offset);
                series[static_cast<std::size_t>(k)]->setCustomVertAxis(a);
                offset += 9;
            }
            c.setMarginLeft(offset + 3);
            // All three series have moved to custom axes, so the standard left axis has nothing to
            // show.
            c.leftAxis()->setVisible(false);
        } else if (style == 1) {
            const int band = 33;
            for (int k = 0; k < 3; ++k) {
                ChartAxis *a = c.addCustomAxis(false);
                a->setStartPosition(k * band);
                // Three bands of 33 would end at 99; the last one is stretched to 100 to reach the
                // bottom of the plot.
                a->setEndPosition(k == 2 ? 100 : (k + 1) * band);
                a->setAxisColor(colors[k]);
                a->setLabelsColor(colors[k]);
                series[static_cast<std::size_t>(k)]->setCustomVertAxis(a);
            }
            c.setMarginLeft(10);
            // separator lines between the bands, drawn by the owner
            QObject::connect(&c, &Chart::beforeDrawSeries, [&c](QPainter *pp) {
                pp->setPen(QPen(Qt::black, 1, Qt::DashLine));
                for (int k = 0; k < 2; ++k) {
                    // Read while the chart is being drawn, when the axes already have their pixels
                    // for the current target rectangle. A value taken before draw would not fit
                    // the cell on the sheet. Two lines separate three bands.
                    int y = c.customAxis(k)->endPixel();
                    pp->drawLine(c.plotRect().left(), y, c.plotRect().right(), y);
                }
            });
        } else {
            // Styles 2 and 3 both leave the series on the standard left axis and differ only in
            // its colour and in the title.
            c.leftAxis()->setAxisColor(style == 2 ? colors[1] : Qt::black);
            // zones: a hatched value band and a line, in the before-series event
            QObject::connect(&c, &Chart::beforeDrawSeries, [&c](QPainter *pp) {
                ChartAxis *l = c.leftAxis();
                // The larger value gives the upper edge, because y grows downwards: 40 belongs to
                // the top left corner and 25 to the bottom right one. Exchanging them would turn
                // the rectangle upside down.
                QRect band(QPoint(c.plotRect().left(), static_cast<int>(l->calcPosValue(40))),
                           QPoint(c.plotRect().right(), static_cast<int>(l->calcPosValue(25))));
                pp->fillRect(band, QBrush(QColor(255, 160, 0), qtBrushStyle(FillStyle::FDiagonal)));
                pp->setPen(QPen(QColor(255, 0, 255), 2));
                int y = static_cast<int>(l->calcPosValue(55));
                pp->drawLine(c.plotRect().left(), y, c.plotRect().right(), y);
                // a daily time zone
                ChartAxis *b = c.bottomAxis();
                // The zone from 12:00 to 14:00 covers the part from one third to one half of the
                // twelve hours of data.
                int x0 = static_cast<int>(b->calcPosValue(platform::format::encodeDateTime(2024, 2, 5, 12)));
                int x1 = static_cast<int>(b->calcPosValue(platform::format::encodeDateTime(2024, 2, 5, 14)));
                pp->fillRect(QRect(QPoint(x0, c.plotRect().top()), QPoint(x1, c.plotRect().bottom())),
                             QBrush(QColor(0, 200, 255), qtBrushStyle(FillStyle::Cross)));
            });
        }
        QRect r((style % 2) * w, (style / 2) * h, w, h);
        c.draw(p, QRectF(r));
        if (style == 0) {
            // Axis positions are known only after draw. A larger offset has to mean further left.
            EXPECT_LT(c.customAxis(2)->axisPosition(), c.customAxis(1)->axisPosition());
            EXPECT_LT(c.customAxis(1)->axisPosition(), c.customAxis(0)->axisPosition());
        }
    }
    p.end();
    saveGallery(sheet, "gallery_axis_layouts");
    // Magenta is used only by the line of the zone handler, so finding it in the lower row shows
    // that the before-series event was delivered there.
    EXPECT_TRUE(hasColor(sheet, QColor(255, 0, 255), QRect(0, h, 2 * w, h)));
}
