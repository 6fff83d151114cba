// Texts the chart measures and lays out once: drawn from the cache they give the very pixels of
// QPainter::drawText, for every font, alignment, rectangle, transformation and device resolution,
// in any order; a font added later is measured and drawn anew.
#include "ChartTestUtil.h"

#include "Platform/Chart/TextCache.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>

using namespace chart_test;

namespace {

QFont font(const char *family, int px, bool bold = false, bool italic = false) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

struct Surface {
    const char *what;
    QImage::Format format;
    int dotsPerMeter; // 3780: 96 dpi
};

// The same text drawn by the painter and from the cache, one call each, into equal images.
void expectSamePixels(TextCache &cache, const Surface &s, const std::function<void(QPainter &)> &setUp,
                      const QRectF &r, int flags, const QString &text, const std::string &what) {
    auto paint = [&](bool cached) {
        QImage img(160, 120, s.format);
        img.setDotsPerMeterX(s.dotsPerMeter);
        img.setDotsPerMeterY(s.dotsPerMeter);
        img.fill(QColor(0xF0, 0xE0, 0xD0));
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        setUp(p);
        if (cached)
            cache.drawText(p, r, flags, text);
        else
            p.drawText(r, flags, text);
        p.end();
        return img;
    };
    const QImage plain = paint(false);
    ASSERT_EQ(paint(true), plain) << what;
    ASSERT_EQ(paint(true), plain) << what << " (drawn again from the cache)";
}

} // namespace

TEST(ChartText, CachedTextsDrawThePaintersPixels) {
    const std::vector<QFont> fonts = {font("DejaVu Sans", 11),       font("DejaVu Sans", 8),
                                      font("DejaVu Sans", 15, true), font("DejaVu Serif", 13, false, true),
                                      font("Nimbus Sans", 12),       font("DejaVu Sans Mono", 10)};
    const QStringList texts = {QStringLiteral("57"),          QStringLiteral("-0,125"),  QStringLiteral("Ток, А"),
                               QStringLiteral("12.05.2026"), QStringLiteral("W&M iiii"), QStringLiteral("1")};
    const int hs[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const int vs[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    const std::vector<std::pair<const char *, std::function<void(QPainter &)>>> transforms = {
        {"plain", [](QPainter &) {}},
        {"moved by a fraction", [](QPainter &p) { p.translate(20.5, 10.25); }},
        {"turned 90", [](QPainter &p) { p.translate(80, 60); p.rotate(-90); }},
        {"turned 270", [](QPainter &p) { p.translate(80, 60); p.rotate(-270); }},
        {"turned 30", [](QPainter &p) { p.translate(60, 60); p.rotate(-30); }},
        {"scaled", [](QPainter &p) { p.scale(1.5, 1.5); }},
    };
    const std::vector<QRectF> rects = {QRectF(10, 20, 60, 16), QRectF(30.5, 40.5, 25.3, 13.7), QRectF(5, 5, 8, 6),
                                       QRectF(40, 70, 0, 0)};
    const Surface surfaces[] = {{"RGB32 at 96 dpi", QImage::Format_RGB32, 3780},
                                {"ARGB32 premultiplied at 96 dpi", QImage::Format_ARGB32_Premultiplied, 3780},
                                {"RGB32 at 192 dpi", QImage::Format_RGB32, 7560}};
    // One cache for everything, so that every case also draws after the others filled it.
    TextCache cache;
    for (const Surface &s : surfaces)
        for (const auto &[how, transform] : transforms)
            for (size_t fi = 0; fi < fonts.size(); ++fi)
                for (int ti = 0; ti < texts.size(); ++ti) {
                    const QRectF r = rects[(fi + size_t(ti)) % rects.size()];
                    const int flags = hs[(fi + size_t(ti)) % 3] | vs[(fi / 2 + size_t(ti)) % 3];
                    const QFont f = fonts[fi];
                    auto setUp = [&](QPainter &p) {
                        transform(p);
                        p.setFont(f);
                        p.setPen(QColor(0x10, 0x20, 0xC0));
                    };
                    expectSamePixels(cache, s, setUp, r, flags, texts[ti],
                                     std::string(s.what) + ", " + how + ", " + f.family().toStdString() + " " +
                                         std::to_string(f.pixelSize()) + ", \"" + texts[ti].toStdString() + "\"");
                }
    EXPECT_GT(cache.layoutCount(), 0);
}

// What the cache passes on to the painter as it is: line breaks, blanks at the ends, decorations,
// wrapping flags.
TEST(ChartText, TextsTheCacheDoesNotKeepAreDrawnByThePainter) {
    const Surface s{"RGB32", QImage::Format_RGB32, 3780};
    TextCache cache;
    struct Case {
        const char *what;
        QString text;
        int flags;
        bool underline;
    };
    const std::vector<Case> cases = {
        {"two lines", QStringLiteral("a\nb"), Qt::AlignCenter, false},
        {"blanks at the ends", QStringLiteral(" 57 "), Qt::AlignCenter, false},
        {"a tab", QStringLiteral("5\t7"), Qt::AlignLeft, false},
        {"underlined", QStringLiteral("57"), Qt::AlignCenter, true},
        {"word wrap", QStringLiteral("one two three four"), Qt::AlignLeft | Qt::TextWordWrap, false},
        {"empty", QString(), Qt::AlignCenter, false},
    };
    for (const Case &k : cases) {
        QFont f = font("DejaVu Sans", 11);
        f.setUnderline(k.underline);
        auto setUp = [&](QPainter &p) {
            p.setFont(f);
            p.setPen(Qt::black);
        };
        expectSamePixels(cache, s, setUp, QRectF(10, 10, 50, 30), k.flags, k.text, k.what);
    }
    EXPECT_EQ(cache.layoutCount(), 0);
}

// Advances and metrics as QFontMetricsF gives them for the font on the device.
TEST(ChartText, AdvancesAreTheFontMetricsOfTheDevice) {
    TextCache cache;
    QImage screen(10, 10, QImage::Format_RGB32), fine(10, 10, QImage::Format_RGB32);
    fine.setDotsPerMeterX(11811);
    fine.setDotsPerMeterY(11811);
    for (int round = 0; round < 2; ++round)
        for (const QFont &f : {font("DejaVu Sans", 11), font("DejaVu Sans", 11, true), font("DejaVu Serif", 9)})
            for (const QImage *d : {&screen, &fine})
                for (const QString &t : {QStringLiteral("57"), QStringLiteral("Ток, А"), QStringLiteral("0000000")}) {
                    const QFontMetricsF fm(f, d);
                    EXPECT_EQ(cache.advance(f, d, t), fm.horizontalAdvance(t)) << t.toStdString();
                    EXPECT_EQ(cache.metrics(f, d).height(), fm.height());
                }
}

// A label font that comes on offer after the chart measured its stand-in: the chart draws what a
// chart made afresh draws.
TEST(ChartText, AFontAddedLaterIsMeasuredAndDrawnAnew) {
    const QString file = QStringLiteral("/usr/share/qt6/doc/global/template/style/icomoon.ttf");
    if (!QFile::exists(file))
        GTEST_SKIP() << "no font outside the installed ones to add";
    auto setUp = [](Chart &c) {
        ChartSeries *s = c.addSeries(SeriesKind::Line);
        for (int i = 0; i < 10; ++i)
            s->add(i, i * i);
        QFont f(QStringLiteral("icomoon"));
        f.setPixelSize(18);
        c.leftAxis()->setLabelsFont(f);
        c.bottomAxis()->setLabelsFont(f);
        c.bottomAxis()->setTitle(QStringLiteral("\ue600\ue601"));
        c.bottomAxis()->setTitleFont(f);
    };
    auto c = makeChart(400, 300);
    setUp(*c);
    const QImage before = render(*c);
    ASSERT_GE(QFontDatabase::addApplicationFont(file), 0);
    QCoreApplication::processEvents();
    QFont added(QStringLiteral("icomoon"));
    ASSERT_EQ(QFontInfo(added).family(), QStringLiteral("icomoon"));
    auto fresh = makeChart(400, 300);
    setUp(*fresh);
    const QImage expected = render(*fresh);
    EXPECT_NE(expected, before);
    EXPECT_EQ(render(*c), expected);
}

// Grid lines copied from strips give the pixels of each line stroked (a clip makes the chart stroke
// them): every style, both directions, many lengths and places; a new colour or style is a new strip.
TEST(ChartGrid, CopiedGridLinesAreTheStrokedOnes) {
    for (Qt::PenStyle style : {Qt::DotLine, Qt::DashLine, Qt::DashDotLine, Qt::DashDotDotLine, Qt::SolidLine})
        for (const QColor &color : {QColor(0xC0, 0xC0, 0xC0), QColor(Qt::red)})
            for (const QSize size : {QSize(400, 300), QSize(233, 171), QSize(640, 97)}) {
                auto c = makeChart(size.width(), size.height());
                ChartSeries *s = c->addSeries(SeriesKind::Line);
                for (int i = 0; i < 23; ++i)
                    s->add(i * 1.7, (i * 37) % 11);
                for (ChartAxis *a : {c->leftAxis(), c->bottomAxis()}) {
                    a->setGridStyle(style);
                    a->setGridColor(color);
                }
                const QImage copied = render(*c);
                QImage stroked(c->size(), QImage::Format_RGB32);
                stroked.fill(Qt::white);
                {
                    QPainter p(&stroked);
                    p.setClipRect(stroked.rect());
                    c->draw(p, QRectF(stroked.rect()));
                }
                SCOPED_TRACE(std::to_string(int(style)) + " " + color.name().toStdString() + " " +
                             std::to_string(size.width()));
                EXPECT_EQ(copied, stroked);
                EXPECT_EQ(render(*c), stroked); // from the kept strips
                // On a transparent image, moved by whole pixels and partly off it.
                auto shifted = [&](bool clip) {
                    QImage img(c->size(), QImage::Format_ARGB32_Premultiplied);
                    img.fill(Qt::transparent);
                    QPainter p(&img);
                    p.translate(-7, 5);
                    if (clip)
                        p.setClipRect(QRect(-100, -100, 2000, 2000));
                    c->draw(p, QRectF(img.rect()));
                    return img;
                };
                EXPECT_EQ(shifted(false), shifted(true));
            }
}

// Axis lines, ticks, the plot's frame and the labels written straight into an image are what the
// painter draws on a pixmap (where the chart leaves every line and text to it): axes of every side,
// inside the plot and in bands, inner and outer ticks, minor ticks, wide and translucent axis lines,
// turned and multi-line labels, titles; on opaque and transparent images, moved by whole pixels and
// partly off the image.
TEST(ChartAxisDrawing, LinesTicksFrameAndLabelsOnImagesAreThePaintersOnes) {
    struct Case {
        const char *what;
        std::function<void(Chart &)> setUp;
    };
    const Case cases[] = {
        {"plain", [](Chart &) {}},
        {"inner and outer ticks, minor ticks",
         [](Chart &c) {
             for (ChartAxis *a : {c.leftAxis(), c.bottomAxis()}) {
                 a->setTickInnerLength(3);
                 a->setTickLength(6);
                 a->setMinorTickCount(4);
                 a->setMinorTickLength(3);
             }
         }},
        {"no outer ticks, no frame",
         [](Chart &c) {
             c.leftAxis()->setTickLength(0);
             c.bottomAxis()->setTickInnerLength(2);
             Chart::View3D v = c.view3D();
             v.wallsVisible = false;
             c.setView3D(v);
         }},
        {"other sides, inverted, titles",
         [](Chart &c) {
             c.series(0)->setVertAxis(VertAxis::Right);
             c.series(0)->setHorizAxis(HorizAxis::Both);
             c.rightAxis()->setInverted(true);
             c.rightAxis()->setTitle(QStringLiteral("Мощность, кВт"));
             c.topAxis()->setTitle(QStringLiteral("Time"));
             c.topAxis()->setAxisColor(Qt::darkBlue);
         }},
        {"grids of three axes over each other",
         [](Chart &c) {
             c.series(0)->setHorizAxis(HorizAxis::Both);
             ChartAxis *third = c.addCustomAxis(true);
             third->setPositionPercent(50);
             for (ChartAxis *a : {c.topAxis(), c.bottomAxis(), third})
                 a->setMinMax(0, 40);
             c.bottomAxis()->setGridColor(Qt::red); // between two equal grids
             c.bottomAxis()->setGridStyle(Qt::DashLine);
         }},
        {"wide and translucent axis lines",
         [](Chart &c) {
             c.leftAxis()->setAxisWidth(2);
             c.bottomAxis()->setAxisColor(QColor(200, 0, 0, 120));
             c.bottomAxis()->setTickInnerLength(4);
         }},
        {"custom axes inside the plot and in bands",
         [](Chart &c) {
             ChartAxis *band = c.addCustomAxis(false);
             band->setStartPosition(0);
             band->setEndPosition(45);
             band->setPositionPercent(30);
             band->setAxisColor(Qt::darkGreen);
             band->setTickInnerLength(3);
             ChartAxis *across = c.addCustomAxis(true);
             across->setPositionPercent(60);
             across->setOtherSide(true);
             across->setMinMax(-3, 17);
             c.series(0)->setCustomVertAxis(band);
             c.leftAxis()->setEndPosition(50);
             c.leftAxis()->setLogarithmic(true);
             c.leftAxis()->setMinMax(0.5, 2000);
         }},
        {"italic labels wider than their boxes, texts of a handler",
         [](Chart &c) {
             QFont italic = defaultChartFont(12);
             italic.setItalic(true);
             c.leftAxis()->setLabelsFont(italic);
             c.setAxisLabelHandler([](ChartAxis *a, double v, const QString &text) {
                 return a->isHorizontal() && v > 20 ? QString() : text + QStringLiteral(" ƒ");
             });
         }},
        {"turned and multi-line labels",
         [](Chart &c) {
             c.bottomAxis()->setLabelsAngle(90);
             c.leftAxis()->setLabelsMultiLine(true);
             c.leftAxis()->setValueFormat(QStringLiteral("0.0 'kW'"));
             c.bottomAxis()->setLabelsFont(defaultChartFont(13));
         }},
        // Labels kept as pictures are copied only over one colour, in their order with the others.
        {"labels over a gradient a handler draws first",
         [](Chart &c) {
             QObject::connect(&c, &Chart::beforeDrawAxes, &c, [&c](QPainter *p) {
                 QLinearGradient g(0, 0, c.width(), c.height() / 3.0);
                 g.setColorAt(0, QColor(0xF0, 0xF0, 0xFF));
                 g.setColorAt(1, QColor(0xC0, 0xE0, 0xC0));
                 p->fillRect(QRect(0, 0, c.width(), c.height()), g);
             });
         }},
        {"labels half over a patch of another colour",
         [](Chart &c) {
             QObject::connect(&c, &Chart::beforeDrawAxes, &c, [&c](QPainter *p) {
                 p->fillRect(QRect(0, c.height() / 2 - 1, c.width() / 2 + 3, c.height() / 2 + 1), QColor(0xFF, 0xF0, 0xA0));
                 p->fillRect(QRect(c.width() / 3, 0, 7, c.height()), QColor(0xA0, 0xF0, 0xFF));
             });
             c.bottomAxis()->setLabelsColor(QColor(0x80, 0, 0x20));
         }},
        {"labels running into each other, in two colours",
         [](Chart &c) {
             // a value over each of many points, as a values curve shows them
             ChartSeries *values = c.addSeries(SeriesKind::Line);
             for (int i = 0; i < 40; ++i)
                 values->add(i, i % 7, QString::number(50 + (i * 37 % 40) / 1.6, 'f', 2), Qt::blue);
             values->setHorizAxis(HorizAxis::Both);
             for (ChartAxis *a : {c.topAxis(), c.bottomAxis()}) {
                 a->setLabelStyle(AxisLabelStyle::Text);
                 a->setMinMax(-0.5, 39.5);
             }
             c.topAxis()->setLabelsColor(Qt::blue);
             QFont bold = defaultChartFont(12);
             bold.setBold(true);
             c.bottomAxis()->setLabelsFont(bold);
         }},
    };
    const long long kept = TextCache::keptTexts();
    for (const Case &k : cases)
        for (const QSize size : {QSize(400, 300), QSize(233, 171)}) {
            auto c = makeChart(size.width(), size.height());
            ChartSeries *s = c->addSeries(SeriesKind::Line);
            for (int i = 0; i < 23; ++i)
                s->add(i * 1.7, (i * 37) % 11 + 1);
            k.setUp(*c);
            for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
                for (const auto &[shift, clip] : {std::pair(QPoint(0, 0), QRectF()), std::pair(QPoint(-7, 5), QRectF()),
                                                  std::pair(QPoint(31, -40), QRectF()),
                                                  // a clip across labels, on whole pixels and between them
                                                  std::pair(QPoint(2, 1), QRectF(24, 9, 150, 150)),
                                                  std::pair(QPoint(2, 1), QRectF(30.5, 12.25, 120, 140))}) {
                    const QColor ground = format == QImage::Format_RGB32 ? QColor(Qt::white) : QColor(Qt::transparent);
                    auto drawn = [&](QPaintDevice &d) {
                        QPainter p(&d);
                        p.translate(shift);
                        if (!clip.isNull())
                            p.setClipRect(clip);
                        c->draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
                    };
                    QPixmap painted(size);
                    painted.fill(ground);
                    drawn(painted);
                    SCOPED_TRACE(std::string(k.what) + " " + std::to_string(size.width()) + " format " +
                                 std::to_string(int(format)) + " shift " + std::to_string(shift.x()) +
                                 (clip.isNull() ? "" : " clipped at " + std::to_string(clip.x())));
                    // drawn twice: the second time texts met before are copied from their pictures
                    for (int round = 0; round < 2; ++round) {
                        QImage written(size, format);
                        written.fill(ground);
                        drawn(written);
                        EXPECT_EQ(written, painted.toImage().convertToFormat(format)) << "round " << round;
                    }
                }
        }
    EXPECT_GT(TextCache::keptTexts(), kept); // texts were copied from their pictures
}

// A chart that keeps its panel, grid and axes in a picture shows what a chart drawing everything
// each time shows: while points move on a fixed axis, while the label texts of one axis change
// with them, while an automatic axis follows the points, after a setting changes, after a resize;
// the picture is made again when something it shows changed and then stayed.
TEST(ChartLayer, KeptLayerShowsWhatAFullDrawingShows) {
    std::unique_ptr<Chart> charts[2] = {makeChart(320, 240), makeChart(320, 240)};
    charts[0]->setStaticLayerKept(true);
    ChartSeries *values[2], *bottom[2];
    for (int k = 0; k < 2; ++k) {
        Chart &c = *charts[k];
        c.setBackWallTransparent(true);
        c.leftAxis()->setMinMax(0, 200);
        for (ChartAxis *a : {c.bottomAxis(), c.topAxis()})
            a->setLabelStyle(AxisLabelStyle::Text);
        values[k] = c.addSeries(SeriesKind::Line);
        values[k]->setHorizAxis(HorizAxis::Top);
        values[k]->setPointerVisible(true);
        bottom[k] = c.addSeries(SeriesKind::Line);
        bottom[k]->setPenVisible(false);
        for (int i = 0; i < 12; ++i) {
            values[k]->add(i + 1, 50, QStringLiteral("50.00"), Qt::blue);
            bottom[k]->addNull(i + 1, QString::number(i + 1));
        }
        c.show();
    }
    int builds = 0;
    for (int cycle = 0; cycle < 14; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 12; ++i) {
                const double y = 50 + (i * 7 + cycle * 13) % 40;
                values[k]->setY(i, y);
                values[k]->setLabel(i, QString::number(y, 'f', 2));
            }
        // Cycles 6 to 8 on an automatic left axis, 9 changes a colour, 10 the size.
        for (auto &c : charts) {
            if (cycle == 6)
                c->leftAxis()->setAutomatic(true);
            if (cycle == 9) {
                c->leftAxis()->setMinMax(0, 200);
                c->leftAxis()->setLabelsColor(Qt::darkGreen);
            }
            if (cycle == 10)
                c->resize(300, 200);
        }
        const QImage kept = charts[0]->grab().toImage(), full = charts[1]->grab().toImage();
        EXPECT_TRUE(kept == full);
        // Made once what it shows stayed over two draws, then kept; not made while the automatic
        // axis moves each time.
        const int now = charts[0]->staticLayerBuilds();
        if (cycle == 3 || cycle == 5 || (cycle >= 7 && cycle <= 10) || cycle >= 12)
            EXPECT_EQ(now, builds) << "kept, or not worth making";
        if (cycle == 2 || cycle == 11)
            EXPECT_GT(now, builds) << "made again after a change";
        builds = now;
    }
    EXPECT_EQ(charts[1]->staticLayerBuilds(), 0);
}

// Pointers put from their kept pixels give the pixels the painter draws (a pixmap makes the chart
// draw each one): every style and a few sizes, outlined or not, opaque or translucent, cut by the
// plot's edges, on opaque and transparent images, moved by whole pixels.
TEST(ChartPointers, KeptPointerPixelsAreTheDrawnOnes) {
    const PointerStyle styles[] = {PointerStyle::Rectangle, PointerStyle::Circle,   PointerStyle::Triangle,
                                   PointerStyle::DownTriangle, PointerStyle::Diamond, PointerStyle::Cross,
                                   PointerStyle::DiagCross, PointerStyle::Star,     PointerStyle::SmallDot};
    for (const PointerStyle style : styles)
        for (const QSize half : {QSize(3, 3), QSize(5, 2), QSize(0, 0)})
            for (const bool outline : {true, false})
                for (const QColor &fill : {QColor(Qt::blue), QColor(0, 128, 0, 120)}) {
                    auto c = makeChart(233, 171);
                    c->leftAxis()->setMinMax(0, 10);
                    c->bottomAxis()->setMinMax(0, 10);
                    for (ChartAxis *a : {c->leftAxis(), c->bottomAxis()})
                        a->setGridVisible(false);
                    ChartSeries *s = c->addSeries(SeriesKind::Line);
                    s->setPenVisible(false);
                    s->setPointerVisible(true);
                    s->setPointerStyle(style);
                    s->setPointerWidth(half.width());
                    s->setPointerHeight(half.height());
                    s->setPointerOutline(outline);
                    s->setPointerPenColor(Qt::red);
                    s->setPointerBrushColor(fill);
                    // Inside, on and over every edge of the plot.
                    for (int i = 0; i <= 20; ++i)
                        s->add(i * 0.5, (i * 7) % 12 - 0.5 + (i % 3) * 0.25);
                    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
                        const QColor ground = format == QImage::Format_RGB32 ? QColor(Qt::white) : QColor(Qt::transparent);
                        auto drawn = [&](QPaintDevice &d) {
                            QPainter p(&d);
                            p.translate(-7, 5);
                            c->draw(p, QRectF(0, 0, 233, 171));
                        };
                        QImage kept(c->size(), format);
                        kept.fill(ground);
                        drawn(kept);
                        QPixmap painted(c->size());
                        painted.fill(ground);
                        drawn(painted);
                        SCOPED_TRACE(std::to_string(int(style)) + " " + std::to_string(half.width()) + "x" +
                                     std::to_string(half.height()) + (outline ? " outlined " : " ") +
                                     fill.name(QColor::HexArgb).toStdString() + " format " + std::to_string(int(format)));
                        EXPECT_EQ(kept, painted.toImage().convertToFormat(format));
                    }
                }
}

// Points of one series in colours of their own, opaque (kept pixels) and translucent (the painter's)
// in turn: the same pixels as the painter's, and the same pen and brush left for what draws after.
TEST(ChartPointers, PointsOfTheirOwnColoursKeptOrDrawnInTurn) {
    for (const PointerStyle style : {PointerStyle::Circle, PointerStyle::Star, PointerStyle::Diamond,
                                     PointerStyle::SmallDot})
        for (const bool lastTranslucent : {false, true}) {
            auto c = makeChart(233, 171);
            c->leftAxis()->setMinMax(0, 10);
            c->bottomAxis()->setMinMax(0, 10);
            ChartSeries *s = c->addSeries(SeriesKind::Line);
            s->setPenVisible(false);
            s->setPointerVisible(true);
            s->setPointerStyle(style);
            s->setPointerWidth(3);
            s->setPointerHeight(3);
            s->setPointerOutline(false);
            s->setPointerBrushColor(QColor()); // each point's own colour
            const QColor colours[] = {QColor(Qt::blue), QColor(200, 0, 0, 110), QColor(0, 150, 0), QColor(Qt::black)};
            const int n = lastTranslucent ? 18 : 20;
            for (int i = 0; i < n; ++i)
                s->add(i * 0.5, (i * 5) % 11 - 0.25, {}, colours[i % 4]);
            QPen pen;
            QBrush brush;
            QObject::connect(c.get(), &Chart::afterDraw, [&](QPainter *p) {
                pen = p->pen();
                brush = p->brush();
            });
            QImage kept(c->size(), QImage::Format_RGB32);
            kept.fill(Qt::white);
            {
                QPainter p(&kept);
                c->draw(p, QRectF(0, 0, 233, 171));
            }
            const QPen keptPen = pen;
            const QBrush keptBrush = brush;
            QPixmap painted(c->size());
            painted.fill(Qt::white);
            {
                QPainter p(&painted);
                c->draw(p, QRectF(0, 0, 233, 171));
            }
            SCOPED_TRACE(std::to_string(int(style)) + (lastTranslucent ? " last translucent" : " last opaque"));
            EXPECT_EQ(kept, painted.toImage().convertToFormat(QImage::Format_RGB32));
            EXPECT_EQ(keptPen, pen);
            EXPECT_EQ(keptBrush, brush);
        }
}

// An opaque panel and back wall set every pixel of the chart, whatever the target held before and
// in the widget's own picture: the wall's colour over the plot, the panel's around it.
TEST(ChartPanel, OpaquePanelAndWallSetEveryPixel) {
    for (const QColor &wall : {QColor(0, 200, 0), QColor(0, 200, 0, 100)}) {
        auto c = makeChart(233, 171);
        c->setColor(QColor(200, 0, 0));
        c->setBackWallColor(wall);
        for (ChartAxis *a : c->allAxes())
            a->setVisible(false);
        c->show();
        QImage onto(c->size(), QImage::Format_RGB32);
        onto.fill(Qt::magenta);
        {
            QPainter p(&onto);
            c->draw(p, QRectF(onto.rect()));
        }
        const QRect plot = c->plotRect();
        ASSERT_FALSE(plot.isEmpty());
        ASSERT_NE(plot, onto.rect());
        QImage expected(c->size(), QImage::Format_RGB32);
        expected.fill(QColor(200, 0, 0));
        {
            QPainter p(&expected);
            p.fillRect(plot, wall);
        }
        SCOPED_TRACE(wall.name(QColor::HexArgb).toStdString());
        EXPECT_EQ(onto, expected);
        EXPECT_EQ(c->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
    }
}
