// Where the canvas writes pixels itself (raster images and widgets' backing stores) it must leave the
// very pixels the painter leaves: two-pixel lines against QPainter's own stroke, one-pixel lines and
// fills against the canvas drawing through the painter (a clip of the painter's own sends every pixel
// through it), texts copied from what they left before against QPainter::drawText, on images of
// three formats, moved by translations, cut by the image's edges, over backgrounds that are not of
// one colour, and in widgets painted under a system clip of several rectangles.
#include "Platform/Gdi/Gdi.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

namespace gdi = platform::gdi;
namespace col = platform::color;

using Drawing = std::function<void(gdi::Canvas &)>;

const QImage::Format kFormats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32};

QImage blank(QSize size, QImage::Format format, QColor fill = Qt::white) {
    QImage i(size, format);
    i.fill(fill);
    return i;
}

// The drawing through the canvas, the painter moved by offset.
QImage viaCanvas(QImage image, QPoint offset, const Drawing &d) {
    QPainter p(&image);
    p.translate(offset);
    gdi::PainterCanvas c(p);
    d(c);
    return image;
}

// The same with every pixel left to the painter: a clip of the painter's own that cuts nothing.
QImage viaPainter(QImage image, QPoint offset, const Drawing &d) {
    QPainter p(&image);
    p.translate(offset);
    p.setClipRect(image.rect().translated(-offset));
    gdi::PainterCanvas c(p);
    d(c);
    return image;
}

// QPainter's own stroke of a two-pixel line, as the canvas asks for it.
QImage strokedByPainter(QImage image, QPoint offset, QPoint a, QPoint b, QColor color) {
    QPainter p(&image);
    p.translate(offset);
    QPen pen(color);
    pen.setWidth(2);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const QPoint pts[2] = {a, b};
    p.drawPolyline(pts, 2);
    return image;
}

std::string where(QImage::Format f, QPoint offset, QPoint a, QPoint b) {
    return "format " + std::to_string(int(f)) + " offset " + std::to_string(offset.x()) + "," +
           std::to_string(offset.y()) + " line " + std::to_string(a.x()) + "," + std::to_string(a.y()) + " -> " +
           std::to_string(b.x()) + "," + std::to_string(b.y());
}

// Every direction and length up to 11 pixels from one start, long lines at random, lines that leave
// the image, on three formats and under translations small and large.
TEST(GdiDirect, TwoPixelLinesAreThePaintersStroke) {
    const QPoint offsets[] = {{0, 0}, {37, -11}, {-4000, 2500}};
    std::mt19937 rng(20261231);
    for (const QImage::Format format : kFormats)
        for (const QPoint offset : offsets) {
            std::vector<std::pair<QPoint, QPoint>> lines;
            for (int dx = -11; dx <= 11; ++dx)
                for (int dy = -11; dy <= 11; ++dy)
                    lines.push_back({QPoint(20, 20), QPoint(20 + dx, 20 + dy)});
            // Lines that leave the image above or below only, and lines all above it.
            for (int dx = -30; dx <= 30; dx += 3)
                for (const auto &[from, to] : {std::pair{QPoint(100, 3), QPoint(100 + dx, -6)},
                                               std::pair{QPoint(100, 196), QPoint(100 + dx, 207)},
                                               std::pair{QPoint(100, -2), QPoint(100 + dx, -9)},
                                               std::pair{QPoint(100, -20), QPoint(100 + dx, 220)}})
                    lines.push_back({from, to});
            for (int k = 0; k < 300; ++k) {
                auto v = [&] { return int(rng() % 220) - 10; }; // some ends outside the 200 x 200 image
                lines.push_back({QPoint(v(), v()), QPoint(v(), v())});
            }
            for (const auto &[a, b] : lines) {
                const QSize size = lines.front().first == a ? QSize(41, 41) : QSize(200, 200);
                const QPoint la = a - offset, lb = b - offset;
                const QImage want = strokedByPainter(blank(size, format), offset, la, lb, QColor(0, 0, 255));
                const QImage got = viaCanvas(blank(size, format), offset, [&](gdi::Canvas &c) {
                    c.SetPen(gdi::Pen{col::clBlue, 2});
                    c.MoveTo(la.x(), la.y());
                    c.LineTo(lb.x(), lb.y());
                });
                ASSERT_TRUE(got == want) << where(format, offset, a, b);
            }
        }
}

// One-pixel lines of each style in every direction, polylines, lines cut by the image's edges, and
// fills inside, across and outside the image; each drawn at o, under a painter moved by -o.
TEST(GdiDirect, OnePixelLinesAndFillsAreThePaintersPixels) {
    using Moved = std::function<void(gdi::Canvas &, QPoint o)>;
    struct Case {
        std::string what;
        Moved drawing;
    };
    std::vector<Case> cases;
    for (const gdi::PenStyle style : {gdi::PenStyle::Solid, gdi::PenStyle::Dash, gdi::PenStyle::Dot})
        for (int dx = -9; dx <= 9; ++dx)
            for (int dy = -9; dy <= 9; ++dy)
                cases.push_back({"line " + std::to_string(int(style)) + " " + std::to_string(dx) + "," + std::to_string(dy),
                                 [=](gdi::Canvas &c, QPoint o) {
                                     c.SetPen(gdi::Pen{col::clRed, 1, style});
                                     c.MoveTo(o.x() + 15, o.y() + 15);
                                     c.LineTo(o.x() + 15 + dx, o.y() + 15 + dy);
                                 }});
    auto shifted = [](QVector<QPoint> points, QPoint o) {
        for (QPoint &p : points)
            p += o;
        return points;
    };
    cases.push_back({"polyline across the edges", [=](gdi::Canvas &c, QPoint o) {
                         c.SetPen(gdi::Pen{col::clGreen, 0});
                         c.Polyline(shifted({{-5, 3}, {12, 3}, {35, 20}, {29, -4}, {29, 40}, {-3, 28}}, o));
                     }});
    cases.push_back({"dashed polyline across the edges", [=](gdi::Canvas &c, QPoint o) {
                         c.SetPen(gdi::Pen{col::clNavy, 1, gdi::PenStyle::DashDot});
                         c.Polyline(shifted({{-5, 5}, {40, 9}, {2, 31}, {2, -8}}, o));
                     }});
    for (const QRect r : {QRect(3, 4, 10, 7), QRect(-4, 8, 9, 30), QRect(25, 25, 20, 20), QRect(40, 0, 5, 5),
                          QRect(0, 0, 32, 32)})
        cases.push_back({"fill and rectangle", [=](gdi::Canvas &c, QPoint o) {
                             const QRect m = r.translated(o);
                             c.SetBrushColor(col::clMaroon);
                             c.FillRect(m.left(), m.top(), m.right() + 1, m.bottom() + 1);
                             c.SetBrushColor(col::clTeal);
                             c.Rectangle(m.left() + 1, m.top() + 1, m.right(), m.bottom());
                         }});
    for (const QImage::Format format : kFormats)
        for (const QPoint offset : {QPoint(0, 0), QPoint(-7, 3), QPoint(3000, -1200)})
            for (const Case &c : cases) {
                const Drawing d = [&](gdi::Canvas &canvas) { c.drawing(canvas, -offset); };
                const QImage ground = blank(QSize(32, 32), format, QColor(250, 240, 230));
                const QImage want = viaPainter(ground, offset, d), got = viaCanvas(ground, offset, d);
                ASSERT_TRUE(got == want) << c.what << " format " << int(format) << " offset " << offset.x() << ","
                                         << offset.y();
            }
}

// Ellipses and polygons, outlined with one-pixel pens or none, filled or not, of many sizes and
// forms (crossing themselves too), inside and across the image's edges, each drawn twice (the second
// time from the runs of pixels kept for its form) and moved by translations.
TEST(GdiDirect, EllipsesAndPolygonsAreThePaintersPixels) {
    using Moved = std::function<void(gdi::Canvas &, QPoint o)>;
    struct Case {
        std::string what;
        Moved drawing;
    };
    std::vector<Case> cases;
    struct Look {
        gdi::Pen pen;
        bool filled;
    };
    const Look looks[] = {{gdi::Pen{col::clBlack, 1}, true},
                          {gdi::Pen{col::clBlack, 0}, false},
                          {gdi::Pen{col::clBlack, 1, gdi::PenStyle::Clear}, true},
                          {gdi::Pen{col::clBlack, 1, gdi::PenStyle::Dot}, true},
                          {gdi::Pen{col::clBlack, 3}, false}};
    std::mt19937 rng(7);
    for (const Look &look : looks) {
        auto styled = [look](gdi::Canvas &c) {
            c.SetPen(look.pen);
            if (look.filled)
                c.SetBrushColor(col::clLime);
            else
                c.SetBrushClear();
        };
        for (int w = 1; w <= 34; w += 3)
            for (int h = 1; h <= 34; h += 5)
                cases.push_back({"ellipse " + std::to_string(w) + "x" + std::to_string(h), [=](gdi::Canvas &c, QPoint o) {
                                     styled(c);
                                     c.Ellipse(o.x() + 3, o.y() + 2, o.x() + 3 + w, o.y() + 2 + h);
                                 }});
        for (const QRect r : {QRect(-5, 4, 20, 12), QRect(30, 30, 9, 9), QRect(-3, -3, 45, 45)})
            cases.push_back({"ellipse across the edges", [=](gdi::Canvas &c, QPoint o) {
                                 styled(c);
                                 c.Ellipse(o.x() + r.left(), o.y() + r.top(), o.x() + r.right(), o.y() + r.bottom());
                             }});
        for (int k = 0; k < 40; ++k) {
            QVector<QPoint> points;
            const int n = 3 + int(rng() % 5);
            const bool across = k % 8 == 0;
            for (int i = 0; i < n; ++i)
                points << (across ? QPoint(int(rng() % 50) - 8, int(rng() % 50) - 8)
                                  : QPoint(2 + int(rng() % 30), 2 + int(rng() % 30)));
            cases.push_back({"polygon " + std::to_string(k), [=](gdi::Canvas &c, QPoint o) {
                                 styled(c);
                                 QVector<QPoint> moved = points;
                                 for (QPoint &p : moved)
                                     p += o;
                                 c.Polygon(moved);
                             }});
        }
    }
    for (const QImage::Format format : kFormats)
        for (const QPoint offset : {QPoint(0, 0), QPoint(5, -9), QPoint(-2500, 1300)})
            for (const Case &c : cases) {
                const Drawing d = [&](gdi::Canvas &canvas) { c.drawing(canvas, -offset); };
                const QImage ground = blank(QSize(36, 36), format, QColor(20, 30, 40));
                const QImage want = viaPainter(ground, offset, d);
                for (int round = 0; round < 2; ++round)
                    ASSERT_TRUE(viaCanvas(ground, offset, d) == want)
                        << c.what << " format " << int(format) << " offset " << offset.x() << "," << offset.y()
                        << " round " << round;
            }
}

// QPainter::drawText of the canvas font at the canvas's place of a text's top left.
void painterText(QPainter &p, const gdi::Font &f, QPoint at, const QString &text, QColor color) {
    const QFont q = gdi::ToQFont(f);
    p.setFont(q);
    p.setPen(color);
    p.drawText(QPoint(at.x(), at.y() + QFontMetrics(q).ascent()), text);
}

// A text drawn again and again over backgrounds of one colour (where the pixels it left are copied)
// and over backgrounds a line of another colour runs through, swept across and around the text (where
// they must not be), near and past the image's edges, opaque and clear.
TEST(GdiDirect, TextsCopiedFromWhatTheyLeftAreThePaintersText) {
    const QStringList texts = {QStringLiteral("62.00"), QStringLiteral("НГ"), QStringLiteral("Wj|y"), QStringLiteral("1")};
    const QColor backs[] = {QColor(255, 255, 255), QColor(0, 128, 0)};
    for (const QImage::Format format : kFormats)
        for (const char *name : {"DejaVu Sans", "DejaVu Serif"})
            for (int height : {-11, -16})
                for (uint8_t style : {uint8_t(0), uint8_t(gdi::Bold | gdi::Italic)})
                    for (const QString &text : texts) {
                        gdi::Font f;
                        f.Name = QString::fromLatin1(name);
                        f.Height = height;
                        f.Style = style;
                        f.Color = col::clBlue;
                        const QSize ext = gdi::TextExtentOf(f, text);
                        const QSize size(ext.width() + 24, ext.height() + 16);
                        const QPoint at(12, 8);
                        // The backgrounds: plain, and a line of another colour at each column and row
                        // from a few pixels before the text's cell to a few after it.
                        std::vector<std::pair<std::string, std::function<void(QImage &)>>> grounds;
                        for (const QColor &b : backs)
                            grounds.push_back({"plain", [b](QImage &i) { i.fill(b); }});
                        for (int x = at.x() - 5; x < at.x() + ext.width() + 5; ++x)
                            grounds.push_back({"column " + std::to_string(x), [x](QImage &i) {
                                                   i.fill(Qt::white);
                                                   QPainter(&i).fillRect(x, 0, 1, i.height(), QColor(255, 255, 0));
                                               }});
                        for (int y = at.y() - 5; y < at.y() + ext.height() + 5; ++y)
                            grounds.push_back({"row " + std::to_string(y), [y](QImage &i) {
                                                   i.fill(Qt::white);
                                                   QPainter(&i).fillRect(0, y, i.width(), 1, QColor(254, 255, 255));
                                               }});
                        for (const QPoint place : {at, QPoint(-4, at.y()), QPoint(size.width() - 6, -3)})
                            for (bool opaque : {false, true})
                                for (const auto &[what, ground] : grounds) {
                                    if (place != at && what != "plain")
                                        continue;
                                    SCOPED_TRACE(std::string(name) + " " + std::to_string(height) + " " +
                                                 std::to_string(style) + " " + text.toStdString() + " " + what +
                                                 " at " + std::to_string(place.x()) + "," + std::to_string(place.y()) +
                                                 (opaque ? " opaque" : "") + " format " + std::to_string(int(format)));
                                    QImage want(size, format);
                                    ground(want);
                                    {
                                        QPainter p(&want);
                                        if (opaque)
                                            p.fillRect(QRect(place, ext), QColor(255, 255, 255));
                                        painterText(p, f, place, text, QColor(0, 0, 255));
                                    }
                                    // Twice: the second time from what the first left, where it may be.
                                    for (int round = 0; round < 2; ++round) {
                                        QImage got(size, format);
                                        ground(got);
                                        got = viaCanvas(got, QPoint(), [&](gdi::Canvas &c) {
                                            c.SetFont(f);
                                            if (opaque)
                                                c.SetBrushColor(col::clWhite);
                                            else
                                                c.SetBrushClear();
                                            c.TextOut(place.x(), place.y(), text);
                                        });
                                        ASSERT_TRUE(got == want) << "round " << round;
                                    }
                                }
                    }
}

// A widget drawing through the canvas, painted into an image under a system clip of several rectangles
// (and under a sibling that covers part of it), twice over, beside the same drawing through the painter.
class Drawn : public QWidget {
  public:
    Drawn(QWidget *parent, bool direct) : QWidget(parent), direct_(direct) { setAttribute(Qt::WA_NoSystemBackground); }

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (!direct_)
            p.setClipRect(rect());
        gdi::PainterCanvas c(p);
        c.SetBrushColor(col::clSilver);
        c.FillRect(0, 0, width(), height());
        c.SetBrushColor(col::clYellow);
        c.FillRect(10, 30, 90, 45);
        c.SetPen(gdi::Pen{col::clRed, 2});
        for (int k = 0; k < 12; ++k) {
            c.MoveTo(60, 50);
            c.LineTo(60 + int(55 * std::cos(k * 0.53)), 50 + int(45 * std::sin(k * 0.53)));
        }
        c.SetPen(gdi::Pen{col::clNavy, 1});
        c.Polyline({{2, 2}, {117, 2}, {117, 97}, {2, 97}, {2, 2}, {117, 97}});
        c.SetBrushColor(col::clFuchsia);
        c.Ellipse(70, 55, 118, 99);
        c.Polygon({{100, 5}, {119, 20}, {85, 40}});
        gdi::Font f;
        f.Name = QStringLiteral("DejaVu Sans");
        f.Height = -12;
        f.Color = col::clBlack;
        c.SetFont(f);
        c.SetBrushClear();
        for (int k = 0; k < 6; ++k)
            c.TextOut(5 + 17 * k, 8 + 14 * (k % 4), QStringLiteral("Ua%1").arg(k));
    }

  private:
    bool direct_;
};

TEST(GdiDirect, WidgetsUnderASystemClipGetThePaintersPixels) {
    auto window = [](bool direct) {
        auto w = std::make_unique<QWidget>();
        w->resize(160, 130);
        auto *d = new Drawn(w.get(), direct);
        d->setGeometry(13, 9, 120, 100);
        auto *cover = new QWidget(w.get());
        cover->setAutoFillBackground(true);
        cover->setGeometry(90, 60, 30, 25);
        return w;
    };
    const auto direct = window(true), plain = window(false);
    const QRegion region = QRegion(0, 0, 160, 40) + QRegion(0, 40, 70, 90) + QRegion(100, 95, 60, 35);
    for (int round = 0; round < 2; ++round)
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            QImage got = blank(QSize(170, 140), format, Qt::magenta), want = got;
            direct->render(&got, QPoint(5, 4), region);
            plain->render(&want, QPoint(5, 4), region);
            ASSERT_TRUE(got == want) << "round " << round << " format " << int(format);
        }
}

} // namespace
