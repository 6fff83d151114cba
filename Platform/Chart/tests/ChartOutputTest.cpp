/*
 * Checks the chart's legend, its mark texts and its output to a PDF, an image and a widget grab,
 * mostly by drawing and then reading back geometry or pixels. Each test builds its own chart with
 * makeChart, so no chart state passes from one test to the next. Legend items and rectangles are
 * read after a render, which is repeated once a setting has changed, so that they belong to the
 * latest layout. The PDF test makes a round trip: it draws into a file, has pdftoppm turn the page
 * into an image and looks for the bars' blue there.
 */
#include "ChartTestUtil.h"

#include "Platform/Format/Format.h"

#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace chart_test;

namespace {
const QColor kRed(255, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 255);
}

TEST(ChartLegend, ItemsOrderInvertedHitTestAndForcedEdges) {
    auto c = makeChart(500, 300);
    c->legend()->setVisible(true);
    c->legend()->setAlignment(LegendAlignment::Right);
    const char *titles[] = {"Ia", "base", "Ib", "hidden", "Ic"};
    for (const char *t : titles) {
        ChartSeries *s = c->addSeries(SeriesKind::Line);
        s->setTitle(t);
        s->add(0, 1);
        s->add(1, 2);
    }
    c->series(1)->setShowInLegend(false); // a base line is not in the legend
    c->series(3)->setActive(false);
    render(*c);
    ChartLegend *lg = c->legend();
    // Five series go in and three items come out: series 1 opts out and series 3 is inactive,
    // which leaves 0, 2 and 4. Item numbers are therefore not series numbers, and item 2 has to
    // point at series 4.
    ASSERT_EQ(lg->itemCount(), 3);
    EXPECT_EQ(lg->item(0).text, "Ia");
    EXPECT_EQ(lg->item(1).text, "Ib");
    EXPECT_EQ(lg->item(2).text, "Ic");
    EXPECT_EQ(lg->item(2).series, c->series(4));
    EXPECT_GT(lg->rect().left(), c->plotRect().right());
    // Hit test and layout must agree: the centre of an item's rectangle gives back that item's
    // index, and a point outside the legend gives -1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lg->itemAt(lg->item(i).rect.center()), i);
    EXPECT_EQ(lg->itemAt(c->plotRect().center()), -1);

    lg->setInverted(true);
    render(*c);
    EXPECT_EQ(lg->item(0).text, "Ic");
    EXPECT_EQ(lg->item(2).text, "Ia");

    // With three entries to show, a limit of two rows leaves two items. Setting 0 afterwards keeps
    // this limit out of the checks below.
    lg->setMaxRows(2);
    render(*c);
    EXPECT_EQ(lg->itemCount(), 2);
    lg->setMaxRows(0);

    lg->setForcedLeft(300);
    lg->setForcedRight(480);
    render(*c);
    // QRect edges are inclusive, so 300 and 480 make a legend 181 pixels wide, whatever width its
    // texts would ask for.
    EXPECT_EQ(lg->rect().left(), 300);
    EXPECT_EQ(lg->rect().right(), 480);

    struct Placement {
        LegendAlignment align;
        std::function<bool(QRect legend, QRect plot)> ok;
    };
    // An empty optional takes a forced edge back, so that the alignment decides the placements
    // below.
    lg->setForcedLeft(std::nullopt);
    lg->setForcedRight(std::nullopt);
    // The comparisons are strict: legend and plot may not share a single pixel row or column on
    // the side tested.
    const Placement placements[] = {
        {LegendAlignment::Left, [](QRect l, QRect p) { return l.right() < p.left(); }},
        {LegendAlignment::Right, [](QRect l, QRect p) { return l.left() > p.right(); }},
        {LegendAlignment::Top, [](QRect l, QRect p) { return l.bottom() < p.top(); }},
        {LegendAlignment::Bottom, [](QRect l, QRect p) { return l.top() > p.bottom(); }},
    };
    for (const auto &pl : placements) {
        lg->setAlignment(pl.align);
        QImage img = render(*c);
        EXPECT_TRUE(pl.ok(lg->rect(), c->plotRect())) << static_cast<int>(pl.align);
    }
    // without ResizeChart the plot keeps its size
    lg->setAlignment(LegendAlignment::Right);
    lg->setResizeChart(false);
    render(*c);
    // The plot no longer makes room, so the legend starts inside the plot's columns, the reverse
    // of the check for Right above.
    EXPECT_LT(lg->rect().left(), c->plotRect().right());
}

TEST(ChartMarks, MarksStylesAndPieLegendStyles) {
    auto c = makeChart(400, 300);
    c->legend()->setVisible(true);
    ChartSeries *s = c->addSeries(SeriesKind::Pie);
    s->add(0, 1, "a");
    s->add(1, 3, "b");
    struct MarkCase {
        MarksStyle style;
        const char *first, *second;
    };
    // The values 1 and 3 sum to 4, so the shares are 1/4 = 25 % and 3/4 = 75 %. The blank before
    // the percent sign is part of the expected text.
    const MarkCase marks[] = {{MarksStyle::Value, "1", "3"},
                              {MarksStyle::Percent, "25 %", "75 %"},
                              {MarksStyle::Label, "a", "b"},
                              {MarksStyle::LabelPercent, "a 25 %", "b 75 %"},
                              {MarksStyle::LabelValue, "a 1", "b 3"}};
    for (const auto &m : marks) {
        s->setMarksStyle(m.style);
        EXPECT_EQ(s->markText(0), m.first);
        EXPECT_EQ(s->markText(1), m.second);
    }
    struct LegendCase {
        PieLegendStyle style;
        const char *first, *second;
    };
    const LegendCase legends[] = {{PieLegendStyle::Label, "a", "b"},
                                  {PieLegendStyle::ValueLabel, "1 a", "3 b"},
                                  {PieLegendStyle::LabelValue, "a 1", "b 3"},
                                  {PieLegendStyle::PercentLabel, "25 % a", "75 % b"},
                                  {PieLegendStyle::LabelPercent, "a 25 %", "b 75 %"}};
    for (const auto &l : legends) {
        c->legend()->setPieTextStyle(l.style);
        render(*c);
        // A pie gets one legend item per point instead of one per series, and pointIndex tells
        // which point. The count is asserted first because the reads of items 0 and 1 rely on it.
        ASSERT_EQ(c->legend()->itemCount(), 2);
        EXPECT_EQ(c->legend()->item(0).text, l.first);
        EXPECT_EQ(c->legend()->item(1).text, l.second);
        EXPECT_EQ(c->legend()->item(1).pointIndex, 1);
    }
    // multi-line marks: a carriage return starts a new line
    ChartSeries *line = c->addSeries(SeriesKind::Line);
    line->setMarksStyle(MarksStyle::Label);
    line->add(0, 5, "12:00\r5.0");
    EXPECT_EQ(line->markText(0), "12:00\r5.0");
}

TEST(ChartOutput, IntoARectangleOfAPdfPage) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("chart.pdf");
    auto c = makeChart(400, 300);
    for (ChartAxis *a : c->allAxes())
        a->setGridVisible(false);
    c->title()->setVisible(true);
    c->title()->setText("Мощность");
    ChartSeries *s = c->addSeries(SeriesKind::Bar);
    s->setColor(kBlue);
    s->setOutlineVisible(false);
    for (int i = 0; i < 5; ++i)
        s->add(i, i + 1);
    {
        // Leaving this block destroys the painter and then the writer, the reverse of their
        // declaration, which completes the PDF. pdftoppm must not read the file before that.
        QPdfWriter writer(pdf);
        // At 96 dots per inch and without margins, one painter unit is one pixel of the page that
        // pdftoppm renders with -r 96. The target rectangle can then be looked for at the same
        // numbers in the PNG.
        writer.setResolution(96);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        c->draw(p, QRectF(100, 150, 400, 300));
        // value-to-pixel answers fit the page layout
        QPointF top = s->pointPosition(4);
        EXPECT_GT(top.x(), 100);
        EXPECT_LT(top.x(), 500);
    }
    const QString prefix = dir.filePath("page");
    QProcess proc;
    // -singlefile leaves the page number out of the output name, so the result is the prefix plus
    // .png. The wait below also fails when the program cannot be started, so this test needs
    // pdftoppm installed.
    proc.start("pdftoppm", {"-r", "96", "-png", "-singlefile", pdf, prefix});
    ASSERT_TRUE(proc.waitForFinished(30000));
    ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    QImage page(prefix + ".png");
    ASSERT_FALSE(page.isNull());
    saveGallery(page.copy(80, 130, 440, 340), "pdf_page");
    // Each channel may be off by up to 39: (30, 30, 230) passes as blue, (0, 0, 210) does not,
    // since 255 - 210 = 45.
    auto near = [](QRgb a, QColor b) {
        return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40 && std::abs(qBlue(a) - b.blue()) < 40;
    };
    // Starts null and grows to the bounds of all near-blue pixels on the page. A bar drawn outside
    // the target would widen it and fail the containment check; no blue at all leaves it null.
    QRect blue;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (near(page.pixel(x, y), kBlue))
                blue = blue.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(blue.isNull());
    EXPECT_TRUE(QRect(100, 150, 400, 300).contains(blue)) << blue.x() << "," << blue.y() << " " << blue.width() << "x"
                                                         << blue.height();
    EXPECT_GT(blue.width(), 200);
}

TEST(ChartOutput, ImageOfItsOwnSizeAndWidgetGrab) {
    auto c = makeChart(420, 260);
    c->title()->setVisible(true);
    c->title()->setText("Ток фазы A");
    c->legend()->setVisible(true);
    c->setBevelOuter(BevelStyle::Raised);
    c->setBevelInner(BevelStyle::Lowered);
    c->setColor(QColor(0xE0, 0xE0, 0xE0));
    ChartSeries *s = c->addSeries(SeriesKind::Line);
    s->setTitle("Ia");
    s->setXDateTime(true);
    // Times count in days, and a day has 1440 minutes, so the 61 points lie a minute apart from
    // 12:00 to 13:00.
    const double t0 = platform::format::encodeDateTime(2024, 2, 5, 12);
    for (int i = 0; i <= 60; ++i)
        s->add(t0 + i / 1440.0, 50 + 20 * std::sin(i / 6.0));
    QImage img = c->toImage();
    EXPECT_EQ(img.size(), QSize(420, 260));
    EXPECT_TRUE(isColor(img, 0, 0, Qt::white)); // raised bevel: light top-left
    EXPECT_TRUE(isColor(img, 419, 259, QColor(0x80, 0x80, 0x80)));
    const std::string path = testing_support::grabToPng(c.get(), "chart_widget");
    ASSERT_FALSE(path.empty());
    QImage grabbed(QString::fromStdString(path));
    EXPECT_EQ(grabbed.size(), img.size());
    // The mask drops the alpha byte, so just red, green and blue are compared.
    EXPECT_EQ(grabbed.pixel(200, 130) & 0xFFFFFF, img.pixel(200, 130) & 0xFFFFFF);
    EXPECT_GE(c->minimumWidth(), 200);
    EXPECT_GE(c->minimumHeight(), 150);
}
