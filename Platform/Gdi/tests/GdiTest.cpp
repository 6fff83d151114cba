// The canvas's pixel rules on real images: lines without their last pixel, boxes without their
// right and bottom edge, wide dashed pens drawn solid, the arcs' directions, XOR, text placement
// and background, font heights, and the recorded calls drawing the same picture again.
#include "Platform/Gdi/Gdi.h"
#include "RecordingCanvas.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace gdi = platform::gdi;
namespace col = platform::color;

// qRgb puts 255 into the alpha byte, so these constants already have the form that at() returns.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);

using Drawing = std::function<void(gdi::Canvas &)>;

// Each call starts from its own white image, because QImage leaves fresh memory uninitialised. The
// canvas works through the painter, so the painter is made first and goes last. A drawing that
// sets no pen relies on the canvas's starting pen, which the line cases below expect to be black
// and one pixel wide.
QImage draw(const Drawing &d, QSize size = QSize(40, 40)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    gdi::PainterCanvas c(p);
    d(c);
    return image;
}

// The top byte is forced to 255, so a comparison depends on red, green and blue only. Expected
// values need the same full alpha.
QRgb at(const QImage &i, int x, int y) {
    return (i.pixel(x, y) & 0xFFFFFF) | 0xFF000000;
}

// One pixel, counted from 0 at the top left, and the colour it must have.
struct Probe {
    int x, y;
    QRgb rgb;
};

// The drawing runs on a fresh 40 by 40 image, so probe coordinates must stay within 0..39.
struct PixelCase {
    const char *what;
    Drawing drawing;
    std::vector<Probe> probes;
};

// googletest finds this by argument-dependent lookup and prints the case's sentence. Without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const PixelCase &c, std::ostream *os) {
    *os << c.what;
}

class PixelRules : public ::testing::TestWithParam<PixelCase> {};

// EXPECT rather than ASSERT lets all wrong probes of a case show up in one run, which tells a
// shifted edge from a missing shape.
TEST_P(PixelRules, ProbesShowTheRule) {
    const PixelCase &c = GetParam();
    const QImage image = draw(c.drawing);
    for (const Probe &p : c.probes)
        EXPECT_EQ(at(image, p.x, p.y), p.rgb | 0xFF000000) << c.what << " at " << p.x << "," << p.y;
}

// Gives a pen in Copy mode, which overwrites what is there. The XOR test builds its own Pen for
// that reason.
gdi::Pen pen(gdi::TColor c, int width = 1, gdi::PenStyle style = gdi::PenStyle::Solid) {
    return gdi::Pen{c, width, style, gdi::PenMode::Copy};
}

// Test names may hold only letters, digits and underscores, so the sentences cannot serve as names
// and the index does: case0, case1 and so on. Inserting a case renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(
    Gdi, PixelRules,
    ::testing::Values(
        PixelCase{"a line leaves out its last pixel, left to right",
                  [](gdi::Canvas &c) {
                      // MoveTo sets the start, LineTo draws from it up to but not including its
                      // end: pixels 2..9 are black, eight in all. The probe at 1 catches a line
                      // that starts too early.
                      c.MoveTo(2, 5);
                      c.LineTo(10, 5);
                  },
                  {{2, 5, kBlack}, {9, 5, kBlack}, {10, 5, kWhite}, {1, 5, kWhite}}},
        PixelCase{"and right to left",
                  [](gdi::Canvas &c) {
                      // The pixel left out follows the direction, not the smaller coordinate: here
                      // 10 is drawn and 2 is not. The same two points the other way round
                      // therefore cover 3..10 instead of 2..9.
                      c.MoveTo(10, 5);
                      c.LineTo(2, 5);
                  },
                  {{10, 5, kBlack}, {3, 5, kBlack}, {2, 5, kWhite}}},
        PixelCase{"a vertical line upwards",
                  [](gdi::Canvas &c) {
                      // Going up from 12 to 3 covers rows 12 down to 4.
                      c.MoveTo(4, 12);
                      c.LineTo(4, 3);
                  },
                  {{4, 12, kBlack}, {4, 4, kBlack}, {4, 3, kWhite}}},
        PixelCase{"a diagonal",
                  [](gdi::Canvas &c) {
                      c.MoveTo(0, 0);
                      c.LineTo(6, 6);
                  },
                  {{0, 0, kBlack}, {5, 5, kBlack}, {6, 6, kWhite}}},
        PixelCase{"a polyline draws its corners and leaves out its end only",
                  [](gdi::Canvas &c) { c.Polyline({{2, 2}, {10, 2}, {10, 10}}); },
                  {{2, 2, kBlack}, {10, 2, kBlack}, {10, 9, kBlack}, {10, 10, kWhite}}},
        PixelCase{"a rectangle covers x1..x2-1 and y1..y2-1, outline and fill",
                  [](gdi::Canvas &c) {
                      // With x2 = 8 and y2 = 6 the outline runs along columns 2 and 7 and rows 2
                      // and 5. The brush gets what lies between, columns 3..6 and rows 3..4, so
                      // the probe at 4,4 is red.
                      c.SetBrushColor(col::clRed);
                      c.Rectangle(2, 2, 8, 6);
                  },
                  {{2, 2, kBlack}, {7, 5, kBlack}, {7, 2, kBlack}, {2, 5, kBlack}, {4, 4, kRed},
                   {8, 5, kWhite}, {7, 6, kWhite}, {8, 6, kWhite}}},
        PixelCase{"the same from the other corners",
                  [](gdi::Canvas &c) {
                      // The corners are put in order before the far edge is dropped, so the box is
                      // still 2..7 by 2..5. Dropping the second corner as given would shift it to
                      // 3..8 by 3..6. The clear brush leaves 4,4 white.
                      c.SetBrushClear();
                      c.Rectangle(8, 6, 2, 2);
                  },
                  {{2, 2, kBlack}, {7, 5, kBlack}, {4, 4, kWhite}, {8, 5, kWhite}, {7, 6, kWhite}}},
        PixelCase{"FillRect fills the box with the brush, no outline",
                  [](gdi::Canvas &c) {
                      // The box is half-open like that of Rectangle. The red corner at 2,2 shows
                      // that the current pen plays no part.
                      c.SetBrushColor(col::clRed);
                      c.FillRect(2, 2, 8, 6);
                  },
                  {{2, 2, kRed}, {7, 5, kRed}, {8, 5, kWhite}, {7, 6, kWhite}}},
        PixelCase{"an ellipse stays inside x1..x2-1",
                  [](gdi::Canvas &c) {
                      // The box is 11 pixels wide, columns 2..12, so column 7 is its exact middle
                      // and the outermost outline pixels can be probed on row 7 and column 7.
                      c.SetBrushColor(col::clRed);
                      c.Ellipse(2, 2, 13, 13);
                  },
                  {{2, 7, kBlack}, {12, 7, kBlack}, {13, 7, kWhite}, {7, 12, kBlack}, {7, 13, kWhite}, {7, 7, kRed}}},
        PixelCase{"a 1-pixel dashed pen has gaps",
                  [](gdi::Canvas &c) {
                      // The probes fix the dash pattern: 18 pixels on (0..17), 6 off (18..23),
                      // then on again at 24, counted from the start of the line.
                      c.SetPen(pen(col::clBlack, 1, gdi::PenStyle::Dash));
                      c.MoveTo(0, 10);
                      c.LineTo(39, 10);
                  },
                  {{0, 10, kBlack}, {17, 10, kBlack}, {18, 10, kWhite}, {23, 10, kWhite}, {24, 10, kBlack}}},
        PixelCase{"the clear pen outlines nothing",
                  [](gdi::Canvas &c) {
                      // With no outline the fill reaches the edge of the box: 2,2 is red here,
                      // where a visible pen would make it black. The line that follows must leave
                      // no mark either.
                      c.SetPen(pen(col::clBlack, 1, gdi::PenStyle::Clear));
                      c.SetBrushColor(col::clRed);
                      c.Rectangle(2, 2, 8, 6);
                      c.MoveTo(0, 20);
                      c.LineTo(30, 20);
                  },
                  {{4, 4, kRed}, {2, 2, kRed}, {10, 20, kWhite}}},
        PixelCase{"a polygon is outlined and filled by the alternate rule",
                  [](gdi::Canvas &c) {
                      // Unlike Rectangle, a polygon draws its far corners themselves: column 30 is
                      // black and 31 is the first one outside. The last point is not a repeat of
                      // the first.
                      c.SetBrushColor(col::clRed);
                      c.Polygon({{2, 2}, {30, 2}, {30, 30}, {2, 30}});
                  },
                  {{2, 2, kBlack}, {30, 16, kBlack}, {16, 16, kRed}, {31, 16, kWhite}}}),
    [](const ::testing::TestParamInfo<PixelCase> &info) { return "case" + std::to_string(info.index); });

// Which quarters of the box 0..20 (centre 10, 10) an arc passes through: upper right, upper
// left, lower left, lower right.
struct ArcCase {
    const char *what;
    Drawing drawing;
    // True where the arc must leave ink, false where it must leave almost none. The index matches
    // q in the counting loop below.
    std::array<bool, 4> quarters;
};

TEST(Gdi, ArcsRunTheirWay) {
    // Arc takes the two corners of the box, then a start and an end point. The points only give
    // rays from the centre, and the curve runs counter-clockwise on the screen from the first ray
    // to the second. As y grows downwards, 10,0 lies above the centre 10,10.
    const ArcCase cases[] = {
        {"counter-clockwise from the ray to the right to the ray upwards",
         [](gdi::Canvas &c) { c.Arc(0, 0, 21, 21, 20, 10, 10, 0); },
         {true, false, false, false}},
        {"the two points the other way round: the other three quarters",
         [](gdi::Canvas &c) { c.Arc(0, 0, 21, 21, 10, 0, 20, 10); },
         {false, true, true, true}},
        {"from the ray upwards to the ray downwards: the left half",
         [](gdi::Canvas &c) { c.Arc(0, 0, 21, 21, 10, 0, 10, 20); },
         {false, true, true, false}},
        {"GDI+: clockwise from the x axis, 90 degrees",
         [](gdi::Canvas &c) {
             // Here the QRectF holds a position and a size, not two corners. The angles are in
             // degrees, and a positive sweep runs clockwise on the screen, so 0 to 90 passes
             // through the lower right quarter.
             c.DrawArc(gdi::GpPen{col::clBlack, 1}, QRectF(0, 0, 20, 20), 0, 90);
         },
         {false, false, false, true}},
        {"GDI+: a negative sweep goes the other way",
         [](gdi::Canvas &c) {
             c.DrawArc(gdi::GpPen{col::clBlack, 1}, QRectF(0, 0, 20, 20), 0, -90);
         },
         {true, false, false, false}},
        {"GDI+: from -90 (upwards) sweeping 180 clockwise: the right half",
         [](gdi::Canvas &c) {
             // Starting at the top and sweeping 180 clockwise ends at the bottom, by way of the
             // upper right (index 0) and the lower right (index 3).
             c.DrawArc(gdi::GpPen{col::clBlack, 1}, QRectF(0, 0, 20, 20), -90, 180);
         },
         {true, false, false, true}},
    };
    for (const ArcCase &c : cases) {
        const QImage image = draw(c.drawing);
        std::array<int, 4> ink{};
        for (int y = 0; y <= 20; ++y)
            for (int x = 0; x <= 20; ++x) {
                // Column 10 and row 10 are the borders between quarters and belong to none, so the
                // ends of an arc lying on them are not counted.
                if (at(image, x, y) != (kBlack | 0xFF000000) || x == 10 || y == 10)
                    continue;
                // For example 17,3 counts for quarter 0, 3,3 for 1, 3,17 for 2 and 17,17 for 3.
                const int q = y < 10 ? (x > 10 ? 0 : 1) : (x < 10 ? 2 : 3);
                ++ink[q];
            }
        // Up to three pixels are tolerated in a quarter that should be empty, since rounding can
        // carry the end of an arc slightly past its ray. A real quarter of this circle has clearly
        // more than that.
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(ink[q] > 3, c.quarters[q]) << c.what << ", quarter " << q << ": " << ink[q] << " pixels";
    }
}

// A dashed or dotted pen wider than one pixel has no gap; a one-pixel one has.
TEST(Gdi, WideDashedPensDrawSolid) {
    for (gdi::PenStyle style :
         {gdi::PenStyle::Dash, gdi::PenStyle::Dot, gdi::PenStyle::DashDot, gdi::PenStyle::DashDotDot}) {
        for (int width : {1, 2, 3}) {
            // Only the pen changes between runs. Row 10, the one read below, lies within the line
            // at all three widths.
            const QImage image = draw([&](gdi::Canvas &c) {
                c.SetPen(pen(col::clBlack, width, style));
                c.MoveTo(2, 10);
                c.LineTo(38, 10);
            });
            // Counts the pixels of columns 3..36 that are not black, staying clear of both line
            // ends so that their shape does not matter. These 34 columns are longer than the
            // 24-pixel period of the dashed pen, so a one-pixel dash must show a gap in them.
            int gaps = 0;
            for (int x = 3; x < 37; ++x)
                gaps += at(image, x, 10) != (kBlack | 0xFF000000);
            if (width == 1)
                EXPECT_GT(gaps, 0) << int(style);
            else
                EXPECT_EQ(gaps, 0) << int(style) << " width " << width;
        }
    }
}

// Every pixel of wide and slanted shapes is the pen colour, the brush colour or the background.
TEST(Gdi, NothingIsSmoothed) {
    // Mixes wide, slanted and curved GDI shapes with GDI+ ones at fractional positions and widths.
    // Those are the places where antialiasing would leave blended colours such as grey or pink.
    const QImage image = draw([](gdi::Canvas &c) {
        c.SetPen(pen(col::clBlack, 5));
        c.SetBrushColor(col::clRed);
        c.MoveTo(3, 4);
        c.LineTo(33, 21);
        c.Ellipse(5, 20, 35, 38);
        c.DrawLine(gdi::GpPen{col::clBlack, 2.5}, QPointF(0.3, 37.7), QPointF(39.1, 2.2));
        c.DrawEllipse(gdi::GpPen{col::clBlack, 1}, QRectF(1.5, 1.5, 17.3, 11.8));
    });
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = at(image, x, y);
            // ASSERT stops at the first blended pixel. With EXPECT a smoothed picture could report
            // up to 1600 of them.
            ASSERT_TRUE(p == (kBlack | 0xFF000000) || p == (kRed | 0xFF000000) || p == (kWhite | 0xFF000000))
                << x << "," << y << " " << std::hex << p;
        }
}

TEST(Gdi, XorTwiceLeavesThePictureAsItWas) {
    QImage once = draw([](gdi::Canvas &c) {
        c.SetPen(gdi::Pen{col::clRed, 1, gdi::PenStyle::Solid, gdi::PenMode::Xor});
        c.Polyline({{2, 2}, {30, 2}, {20, 25}});
        c.Rectangle(5, 5, 15, 15);
    });
    EXPECT_NE(at(once, 10, 2), kWhite | 0xFF000000);
    // The pixel 10,2 lies on the first stretch of the polyline, away from its corners and from the
    // rectangle, so it is hit once: FFFFFF XOR FF0000 = 00FFFF.
    EXPECT_EQ(at(once, 10, 2), qRgb(0, 255, 255)); // white XOR red
    const QImage twice = draw([](gdi::Canvas &c) {
        c.SetPen(gdi::Pen{col::clRed, 1, gdi::PenStyle::Solid, gdi::PenMode::Xor});
        // With a clear brush only the pen marks the picture, so the outcome does not hang on how
        // the inside of the rectangle is filled.
        c.SetBrushClear();
        // Both passes hit the same pixels, so each is XORed an even number of times: FFFFFF
        // becomes 00FFFF, then FFFFFF again.
        for (int i = 0; i < 2; ++i) {
            c.Polyline({{2, 2}, {30, 2}, {20, 25}});
            c.Rectangle(5, 5, 15, 15);
        }
    });
    // QImage's comparison also looks at size and format, so the white image takes both from the
    // result and only pixels can differ.
    QImage white(twice.size(), twice.format());
    white.fill(Qt::white);
    EXPECT_EQ(twice, white);
}

TEST(Gdi, TextStandsAtItsTopLeftOnTheBrushOrOnWhatIsThere) {
    gdi::Font font;
    font.Height = -12;
    font.Color = col::clBlack;
    const QString text = QStringLiteral("ОШ");
    const QSize extent = gdi::TextExtentOf(font, text);
    // Without this a zero extent would make the box comparisons below meaningless.
    ASSERT_GT(extent.width(), 0);
    // Gives the smallest rectangle around the pixels of exactly this colour. Uniting with a null
    // rectangle yields the other one, so the first hit starts the box, and no hit at all leaves it
    // null.
    auto inkBox = [](const QImage &image, QRgb ink) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (at(image, x, y) == (ink | 0xFF000000))
                    box = box.united(QRect(x, y, 1, 1));
        return box;
    };
    const QImage opaque = draw([&](gdi::Canvas &c) {
        c.SetFont(font);
        c.SetBrushColor(col::clRed);
        c.TextOut(5, 7, text);
    });
    // The background is the text's box exactly.
    EXPECT_EQ(inkBox(opaque, kRed).united(inkBox(opaque, kBlack)), QRect(QPoint(5, 7), extent));
    const QImage clear = draw([&](gdi::Canvas &c) {
        c.SetFont(font);
        c.SetBrushClear();
        c.TextOut(5, 7, text);
    });
    EXPECT_TRUE(inkBox(clear, kRed).isNull());
    const QRect ink = inkBox(clear, kBlack);
    // The bounds below mean nothing for a null rectangle, so the test ends here if no black pixel
    // was drawn.
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.top(), 7);
    EXPECT_GE(ink.left(), 5);
    // QRect's bottom is the last row inside, so it must be less than the first row below the
    // text's box.
    EXPECT_LT(ink.bottom(), 7 + extent.height());

    // Clipped to a box that is its background.
    const QImage clipped = draw([&](gdi::Canvas &c) {
        c.SetFont(font);
        c.SetBrushColor(col::clRed);
        // The box 0,0..9,9 is half-open as well, rows and columns 0..8. The text starts at 3,3,
        // yet the background fills the whole box, including the strip above and to the left of the
        // text, and nothing passes its edge.
        c.TextRect(0, 0, 9, 9, 3, 3, text);
    });
    EXPECT_EQ(inkBox(clipped, kRed).united(inkBox(clipped, kBlack)), QRect(0, 0, 9, 9));
}

TEST(Gdi, FontHeightsArePixelsAt96Dpi) {
    // Points times 96/72, rounded and negated: 8 points are 10.67, so -11; 10 points are 13.33, so
    // -13; 12 points are exactly 16.
    EXPECT_EQ(gdi::FontHeightFromPoints(8), -11);
    EXPECT_EQ(gdi::FontHeightFromPoints(10), -13);
    EXPECT_EQ(gdi::FontHeightFromPoints(12), -16);
    for (int cell : {7, 10, 20, 33}) {
        gdi::Font f;
        // A positive Height limits the whole line, ascent and descent together, while a negative
        // one gives the pixel size itself. Fonts grow in whole pixels, so a positive one may end
        // up below the limit but not above it.
        f.Height = cell;
        const QFont q = gdi::ToQFont(f);
        EXPECT_LE(QFontMetrics(q).height(), cell) << cell;
        f.Height = -cell;
        EXPECT_EQ(gdi::ToQFont(f).pixelSize(), cell);
    }
}

// Fonts and text sizes are kept per font: every font asked for, in any order and more of them than
// are kept, measures as the Qt font made afresh measures; a colour alone changes no size.
TEST(Gdi, TextSizesFollowTheFontAskedFor) {
    // Four names, five heights and three styles make 60 fonts.
    std::vector<gdi::Font> fonts;
    for (const char *name : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Nimbus Sans"})
        for (int height : {-9, -11, -16, 14, 22})
            for (uint8_t style : {uint8_t(0), uint8_t(gdi::Bold), uint8_t(gdi::Italic | gdi::Underline)}) {
                gdi::Font f;
                f.Name = QString::fromLatin1(name);
                f.Height = height;
                f.Style = style;
                fonts.push_back(f);
            }
    const QStringList texts = {QStringLiteral("1"), QStringLiteral("НГ"), QStringLiteral("123.45"),
                               QStringLiteral("Wide text WWW"), QString()};
    // Builds the expected font from the fields alone, with nothing kept between calls. It has to
    // mirror the rules of ToQFont, style hint included, because the fonts themselves are compared
    // below.
    auto fresh = [](const gdi::Font &f) {
        QFont q(f.Name);
        q.setStyleHint(QFont::SansSerif);
        q.setBold(f.Style & gdi::Bold);
        q.setItalic(f.Style & gdi::Italic);
        q.setUnderline(f.Style & gdi::Underline);
        if (f.Height < 0) {
            q.setPixelSize(-f.Height);
        } else {
            // The search starts at Height pixels and goes down one at a time until the line height
            // fits, stopping at 1. If a font at 22 pixels measured 26 high, it would go on to 21,
            // 20 and so on until the height is 22 or less.
            int px = f.Height;
            q.setPixelSize(px);
            while (px > 1 && QFontMetrics(q).height() > f.Height)
                q.setPixelSize(--px);
        }
        return q;
    };
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < fonts.size(); ++i) {
            // Steps of 7 through 60 fonts mix the order: 0, 7, 14 and so on, with i = 9 giving 63
            // % 60 = 3. As 7 and 60 share no factor, each round visits every font once. A font
            // count divisible by 7 would leave some out.
            gdi::Font f = fonts[(i * 7 + size_t(round)) % fonts.size()];
            // The second round asks for the same fonts in another colour and must get the same
            // sizes.
            f.Color = round ? col::clRed : col::clBlack;
            const QFontMetrics fm(fresh(f));
            for (const QString &t : texts) {
                SCOPED_TRACE(f.Name.toStdString() + " " + std::to_string(f.Height) + " " + t.toStdString());
                EXPECT_EQ(gdi::TextExtentOf(f, t), QSize(fm.horizontalAdvance(t), fm.height()));
            }
            EXPECT_EQ(gdi::ToQFont(f), fresh(f));
        }
}

// Texts drawn again and again give what the painter's own drawText gives: in several fonts, on
// images of two resolutions, under a scaling transformation, the first time and from what was kept.
TEST(Gdi, TextDrawnAgainLooksAsThePainterDrawsIt) {
    const QStringList texts = {QStringLiteral("123.45"), QStringLiteral("Ош254"), QStringLiteral("НГ"),
                               QStringLiteral("Wide text WWW"), QStringLiteral(" lead"), QStringLiteral("a\tb"),
                               QStringLiteral("-0,5 кВт")};
    for (const char *name : {"DejaVu Sans", "DejaVu Serif", "MS Sans Serif"})
        for (int height : {-9, -11, -16, 14})
            for (uint8_t style : {uint8_t(0), uint8_t(gdi::Bold | gdi::Italic), uint8_t(gdi::Underline)})
                for (int dpm : {0, 11811})
                    for (qreal scale : {1.0, 1.5}) {
                        gdi::Font f;
                        f.Name = QString::fromLatin1(name);
                        f.Height = height;
                        f.Style = style;
                        f.Color = col::clBlue;
                        auto image = [&] {
                            QImage i(200, 40, QImage::Format_RGB32);
                            if (dpm) {
                                i.setDotsPerMeterX(dpm);
                                i.setDotsPerMeterY(dpm);
                            }
                            i.fill(Qt::white);
                            return i;
                        };
                        for (const QString &t : texts) {
                            SCOPED_TRACE(std::string(name) + " " + std::to_string(height) + " " +
                                         std::to_string(style) + " " + std::to_string(dpm) + " " +
                                         std::to_string(scale) + " " + t.toStdString());
                            QImage want = image();
                            {
                                QPainter p(&want);
                                p.scale(scale, scale);
                                const QFont q = gdi::ToQFont(f);
                                p.setFont(q);
                                p.setPen(QColor(0, 0, 255));
                                // drawText places the baseline while TextOut places the top of the
                                // text, so the ascent is added to y = 4 to bring both to the same
                                // spot.
                                p.drawText(QPoint(3, 4 + QFontMetrics(q).ascent()), t);
                            }
                            for (int round = 0; round < 2; ++round) {
                                QImage got = image();
                                {
                                    QPainter p(&got);
                                    p.scale(scale, scale);
                                    gdi::PainterCanvas c(p);
                                    c.SetFont(f);
                                    // drawText paints no background here, so the canvas must not
                                    // either.
                                    c.SetBrushClear();
                                    c.TextOut(3, 4, t);
                                }
                                EXPECT_TRUE(got == want) << "round " << round;
                            }
                        }
                    }
}

// A font added to the fonts on offer takes over from the stand-in measured before it came.
TEST(Gdi, AnAddedFontIsMeasuredAnew) {
    const QString file = QStringLiteral("/usr/share/qt6/doc/global/template/style/icomoon.ttf");
    if (!QFile::exists(file))
        GTEST_SKIP() << "no font outside the installed ones to add";
    gdi::Font f;
    f.Name = QStringLiteral("icomoon");
    f.Height = -20;
    const QString text = QStringLiteral("\ue600\ue601abc");
    // Must come before the font is added: this is what gets a size measured with the substitute
    // font.
    const QSize before = gdi::TextExtentOf(f, text);
    EXPECT_EQ(before.width(), QFontMetrics(gdi::ToQFont(f)).horizontalAdvance(text));
    // Qt returns -1 if it cannot load the file. The font stays registered for the rest of the
    // process.
    ASSERT_GE(QFontDatabase::addApplicationFont(file), 0);
    QFont added(QStringLiteral("icomoon"));
    added.setStyleHint(QFont::SansSerif);
    added.setPixelSize(20);
    // QFontInfo tells which font is really used, whereas QFont only repeats the name asked for.
    // This makes sure the expected sizes below come from the added font.
    ASSERT_EQ(QFontInfo(added).family(), QStringLiteral("icomoon"));
    const QFontMetrics fm(added);
    EXPECT_EQ(gdi::TextExtentOf(f, text), QSize(fm.horizontalAdvance(text), fm.height()));
    // If both fonts happened to measure alike, the check above could pass on an outdated size. The
    // difference rules that out.
    EXPECT_NE(gdi::TextExtentOf(f, text), before);
}

TEST(Gdi, SystemColoursFromTheTableOrFromAGivenPalette) {
    EXPECT_EQ(gdi::ResolveColor(col::clBtnFace), QColor(0xD4, 0xD0, 0xC8));
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    EXPECT_EQ(gdi::ResolveColor(col::clBtnFace, &palette), QColor(1, 2, 3));
    // A plain colour holds blue, green and red from the high byte to the low one, so 0x123456 has
    // red 0x56, green 0x34 and blue 0x12. The palette does not touch it.
    EXPECT_EQ(gdi::ResolveColor(0x00123456, &palette), QColor(0x56, 0x34, 0x12));
    const QImage face = [&] {
        QImage image(4, 4, QImage::Format_RGB32);
        QPainter p(&image);
        gdi::PainterCanvas c(p, palette);
        c.SetBrushColor(col::clBtnFace);
        // Covers all 16 pixels, so the image needs no fill beforehand.
        c.FillRect(0, 0, 4, 4);
        return image;
    }();
    EXPECT_EQ(at(face, 3, 3), qRgb(1, 2, 3));
}

// The recorded calls of a drawing, issued again, give the same picture; their text names each
// call with its arguments as given.
TEST(RecordingCanvas, KeepsTheCallsAndDrawsTheSamePictureAgain) {
    const Drawing drawing = [](gdi::Canvas &c) {
        c.SetPen(pen(col::clBlue, 2, gdi::PenStyle::Dot));
        c.SetBrushColor(col::clRed);
        c.MoveTo(1, 1);
        c.LineTo(20, 7);
        // The corners are given in reverse on purpose: the recorded text must keep 30,30 20,20 and
        // not put them in order.
        c.Rectangle(30, 30, 20, 20);
        c.Arc(0, 0, 21, 21, 20, 10, 10, 0);
        c.SetBrushClear();
        c.Ellipse(2, 25, 12, 38);
        c.SetFont(gdi::Font{QStringLiteral("Arial"), 9, gdi::Bold, gdi::FontPitch::Variable, col::clGreen});
        c.TextOut(22, 2, QStringLiteral("#"));
        c.DrawArc(gdi::GpPen{col::clBlack, 1.5}, QRectF(-3, 10.5, 17, 9), -90, 180);
        c.FillEllipse(col::clYellow, QRectF(30.5, 2, 6, 6));
    };
    testing_support::RecordingCanvas rec;
    drawing(rec);
    // Colours appear as decimal numbers with blue in the high byte: 16711680 is 0xFF0000, blue;
    // 255 is red; 32768 is 0x008000, green; 65535 is 0x00FFFF, yellow. The pen's Copy mode and the
    // font's pitch do not show in these lines.
    EXPECT_EQ(rec.Calls(), (QStringList{
                               "pen 16711680 2 2",
                               "brush solid 255",
                               "moveto 1,1",
                               "lineto 20,7",
                               "rectangle 30,30 20,20",
                               "arc 0,0 21,21 20,10 10,0",
                               "brush clear",
                               "ellipse 2,25 12,38",
                               "font Arial 9 1 32768",
                               "text 22,2 #",
                               "gp arc 0 1.5 -3,10.5 17,9 -90 180",
                               "gp fill ellipse 65535 30.5,2 6,6",
                           }));
    // Twelve calls less the four that set pen, brush or font make eight.
    EXPECT_EQ(rec.Shapes().size(), 8);
    const QImage direct = draw(drawing);
    // The replay has to repeat the settings in their places among the shapes, since the ellipse
    // depends on the clear brush set just before it. The whole images are compared, not single
    // pixels.
    const QImage replayed = draw([&](gdi::Canvas &c) { rec.Replay(c); });
    EXPECT_EQ(replayed, direct);
}

} // namespace
