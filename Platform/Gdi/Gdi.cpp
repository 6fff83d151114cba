#include "Platform/Gdi/Gdi.h"
#include "Platform/TextLine.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPaintEngine>
#include <QPalette>
#include <QRawFont>
#include <QGlyphRun>
#include <QRegion>
#include <QTransform>
#include <QPen>
#include <QPolygon>
#include <QTextLayout>
#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <atomic>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <vector>

namespace platform::gdi {

namespace {

// The dash patterns of one-pixel pens, in pixels: on, off, on, off ...
struct Pattern {
    int count;
    int lengths[6];
};
const Pattern &patternOf(PenStyle style) {
    static const Pattern kDash{2, {18, 6}};
    static const Pattern kDot{2, {3, 3}};
    static const Pattern kDashDot{4, {9, 6, 3, 6}};
    static const Pattern kDashDotDot{6, {9, 3, 3, 3, 3, 3}};
    static const Pattern kSolid{0, {}};
    switch (style) {
    case PenStyle::Dash:
        return kDash;
    case PenStyle::Dot:
        return kDot;
    case PenStyle::DashDot:
        return kDashDot;
    case PenStyle::DashDotDot:
        return kDashDotDot;
    default:
        return kSolid;
    }
}

// The box of two corners as the rectangle a painter outlines with a one-pixel pen so that it
// covers x1..x2-1, y1..y2-1 (its last column and row are those the pen's centre runs through).
// Integer, so that the raster engine takes its fast paths.
QRect outlineBox(QPoint a, QPoint b) {
    const int x1 = std::min(a.x(), b.x()), x2 = std::max(a.x(), b.x());
    const int y1 = std::min(a.y(), b.y()), y2 = std::max(a.y(), b.y());
    return QRect(x1, y1, std::max(0, x2 - x1 - 1), std::max(0, y2 - y1 - 1));
}

bool emptyBox(QPoint a, QPoint b) {
    return a.x() == b.x() || a.y() == b.y();
}

// The angle of a point seen from the centre, in sixteenths of a degree counter-clockwise on the
// screen (y grows downwards).
int screenAngle16(QPointF centre, QPoint p) {
    const double a = std::atan2(centre.y() - p.y(), p.x() - centre.x()) * 180.0 / std::numbers::pi;
    return static_cast<int>(std::lround((a < 0 ? a + 360.0 : a) * 16.0));
}

} // namespace

int FontHeightFromPoints(int points) {
    return -static_cast<int>(std::lround(points * 96.0 / 72.0));
}

namespace {

QFont makeQFont(const Font &font) {
    QFont f(font.Name.isEmpty() ? QStringLiteral("MS Sans Serif") : font.Name);
    f.setStyleHint(font.Pitch == FontPitch::Fixed ? QFont::TypeWriter : QFont::SansSerif);
    if (font.Pitch != FontPitch::Default)
        f.setFixedPitch(font.Pitch == FontPitch::Fixed);
    f.setBold(font.Style & Bold);
    f.setItalic(font.Style & Italic);
    f.setUnderline(font.Style & Underline);
    f.setStrikeOut(font.Style & StrikeOut);
    const int height = font.Height == 0 ? -11 : font.Height;
    if (height < 0) {
        f.setPixelSize(-height);
    } else {
        // A cell of that height: the largest character size whose cell fits.
        int px = height;
        f.setPixelSize(px);
        while (px > 1 && QFontMetrics(f).height() > height)
            f.setPixelSize(--px);
    }
    return f;
}

// Bumped when the fonts on offer change (an application font added, the system's fonts changed):
// what was resolved and measured before no longer holds.
std::atomic<unsigned> fontGeneration{0};

void watchFontDatabase() {
    static std::once_flag once;
    if (!qGuiApp)
        return;
    std::call_once(once, [] {
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { ++fontGeneration; });
    });
}

// n pixels set to v / all n pixels equal to v, four at a time where the processor has SSE2.
void fillPixels(uint32_t *p, int n, uint32_t v) {
    int i = 0;
#ifdef __SSE2__
    const __m128i v4 = _mm_set1_epi32(int(v));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i), v4);
#endif
    for (; i < n; ++i)
        p[i] = v;
}

bool allPixels(const uint32_t *p, int n, uint32_t v) {
    int i = 0;
#ifdef __SSE2__
    const __m128i v4 = _mm_set1_epi32(int(v));
    for (; i + 4 <= n; i += 4)
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), v4)) != 0xFFFF)
            return false;
#endif
    for (; i < n; ++i)
        if (p[i] != v)
            return false;
    return true;
}

} // namespace

// The pixels of the painter's target when the canvas may write them itself: a raster-painted 32-bit
// image (a widget's backing store, an image) at full opacity, source-over, moved by whole pixels at
// most and without a clip of the painter's own. Inside one rectangle of the system clip (the part of
// a widget being painted) a pixel written here is the pixel the painter writes for an opaque colour.
class DirectPixels {
  public:
    QPoint offset; // logical to device
    QImage::Format format = QImage::Format_Invalid;

    bool take(QPainter &p) {
        QPaintEngine *engine = p.paintEngine();
        if (!engine || engine->type() != QPaintEngine::Raster)
            return false;
        QPaintDevice *target = engine->paintDevice();
        if (!target || target->devType() != QInternal::Image)
            return false;
        auto *image = static_cast<QImage *>(target);
        format = image->format();
        if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
            format != QImage::Format_ARGB32_Premultiplied)
            return false;
        if (p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver || p.hasClipping())
            return false;
        const QTransform &t = p.deviceTransform();
        if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
            std::fabs(t.dx()) > 1e6 || std::fabs(t.dy()) > 1e6)
            return false;
        if (image->width() >= 32768 || image->height() >= 32768)
            return false; // rows in 16.16 fixed point
        offset = QPoint(int(t.dx()), int(t.dy()));
        bounds_ = image->rect();
        clip_ = engine->systemClip();
        rows_ = clip_.isEmpty() ? bounds_ : bounds_ & clip_.boundingRect();
        stride_ = image->bytesPerLine();
        // The painter holds these pixels already: constBits, as bits() would detach a shared image.
        bits_ = const_cast<uchar *>(image->constBits());
        return true;
    }
    // The device rectangle lies where pixels may be written.
    bool holds(const QRect &r) const {
        if (!bounds_.contains(r))
            return false;
        if (clip_.isEmpty())
            return true;
        for (const QRect &c : clip_)
            if (c.contains(r))
                return true;
        return false;
    }
    // The rectangle the painter's scan converter keeps to: the image and the system clip's bounds.
    const QRect &rasterClip() const { return rows_; }
    uint32_t *row(int y) const { return reinterpret_cast<uint32_t *>(bits_ + stride_ * y); }
    uint32_t pixel(int x, int y) const { return row(y)[x]; }
    bool uniform(const QRect &r, uint32_t v) const {
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (!allPixels(row(y) + r.left(), r.width(), v))
                return false;
        return true;
    }
    // The outermost pixels of the rectangle all hold v.
    bool ringIs(const QRect &r, uint32_t v) const {
        if (!uniform(QRect(r.left(), r.top(), r.width(), 1), v) || !uniform(QRect(r.left(), r.bottom(), r.width(), 1), v))
            return false;
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (row(y)[r.left()] != v || row(y)[r.right()] != v)
                return false;
        return true;
    }
    void get(const QRect &r, uint32_t *out) const {
        for (int y = r.top(); y <= r.bottom(); ++y, out += r.width())
            std::copy_n(row(y) + r.left(), r.width(), out);
    }
    void put(const QRect &r, const uint32_t *in) {
        for (int y = r.top(); y <= r.bottom(); ++y, in += r.width())
            std::copy_n(in, r.width(), row(y) + r.left());
    }
    void fill(const QRect &r, uint32_t v) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            fillPixels(row(y) + r.left(), r.width(), v);
    }
    // The pixel value of an opaque colour in the image's formats above.
    static uint32_t value(QRgb rgb) { return 0xFF000000u | (rgb & 0xFFFFFFu); }

  private:
    uchar *bits_ = nullptr;
    qsizetype stride_ = 0;
    QRect bounds_, rows_;
    QRegion clip_;
};

namespace {

// The pixels of a solid two-pixel pen's line from a to b with square ends, written as the painter
// draws them without antialiasing: the stroker's outline of the line (the two sides, a pixel out,
// each end carried a pixel on), filled by the scan converter's rules (a pixel is in when its centre
// is, edges in 26.6 and 16.16 fixed point). Only where the whole outline lies inside what d holds;
// false: nothing written, the painter draws it.
// A coordinate in 26.6 fixed point, rounded to nearest with halves away from zero.
int to26Dot6(double v) {
    v *= 64;
    return v >= 0 ? int(v + 0.5) : int(std::lround(v));
}

bool squareLine2(DirectPixels &d, QPoint a, QPoint b, uint32_t color) {
    struct P {
        double x, y;
    };
    // QLineF::setLength: p2 moved along the line to the length.
    auto setLength = [](P p1, P p2, double length) {
        const double dx = p2.x - p1.x, dy = p2.y - p1.y, old = std::hypot(dx, dy);
        return old > 0 ? P{p1.x + length * (dx / old), p1.y + length * (dy / old)} : p2;
    };
    auto moved = [](P p, double dx, double dy) { return P{p.x + dx, p.y + dy}; };
    const P p0{double(a.x()), double(a.y())}, p1{double(b.x()), double(b.y())};
    if (a == b)
        return true; // the stroker makes nothing of it
    // One side: the line moved a pixel along its normal; the other side the way back.
    auto side = [&](P s, P e, P &from, P &to) {
        const P n = setLength(s, P{s.x + (e.y - s.y), s.y - (e.x - s.x)}, 1.0);
        const double nx = n.x - s.x, ny = n.y - s.y;
        from = moved(s, nx, ny);
        to = moved(e, nx, ny);
    };
    // A square end between the side that comes (c1 -> c2) and the side that goes (g1 -> g2).
    auto cap = [&](P c1, P c2, P g1, P g2, P *out) {
        double dx = c2.x - c1.x, dy = c2.y - c1.y;
        const P l1 = setLength(moved(c1, dx, dy), moved(c2, dx, dy), 1.0);
        dx = g1.x - g2.x;
        dy = g1.y - g2.y;
        const P l2a = moved(g2, dx, dy);
        const P l2b = setLength(l2a, moved(g1, dx, dy), 1.0);
        out[0] = l1;
        out[1] = l2b;
        out[2] = l2a;
    };
    P outline[9];
    P fa, fb, ba, bb;
    side(p0, p1, fa, fb);
    side(p1, p0, ba, bb);
    outline[0] = fa;
    outline[1] = fb;
    cap(fa, fb, ba, bb, outline + 2);
    outline[5] = bb;
    cap(ba, bb, fa, fb, outline + 6);
    // To the device, then to 26.6 fixed point, as the painter's outline goes.
    int fx[9], fy[9];
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int i = 0; i < 9; ++i) {
        const double x = outline[i].x + double(d.offset.x()), y = outline[i].y + double(d.offset.y());
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        outline[i] = P{x, y};
    }
    if (!(minX > -1e6 && maxX < 1e6 && minY > -1e6 && maxY < 1e6))
        return false;
    // Rows above or below the painter's clip bounds are left out as its scan converter leaves
    // them; the rows that stay must lie in one rectangle of the clip, the outline inside it across.
    const QRect &rows = d.rasterClip();
    const QRect reach(QPoint(int(std::floor(minX)) - 1, std::max(int(std::floor(minY)) - 1, rows.top())),
                      QPoint(int(std::ceil(maxX)) + 1, std::min(int(std::ceil(maxY)) + 1, rows.bottom())));
    if (reach.top() > reach.bottom())
        return true; // all of it above or below
    if (!d.holds(reach))
        return false;
    int top = INT_MAX, bottom = INT_MIN;
    for (int i = 0; i < 9; ++i) {
        fx[i] = to26Dot6(outline[i].x);
        fy[i] = to26Dot6(outline[i].y);
        top = std::min(top, fy[i]);
        bottom = std::max(bottom, fy[i]);
    }
    top = std::max(rows.top(), (top + 32) >> 6);
    bottom = std::min(rows.bottom(), (bottom - 32) >> 6);
    if (top > bottom)
        return true;
    struct Edge {
        int x, delta, top, bottom, winding;
    };
    Edge edges[9];
    int count = 0;
    for (int i = 0; i < 9; ++i) {
        int ax = fx[i], ay = fy[i], bx = fx[(i + 1) % 9], by = fy[(i + 1) % 9];
        int winding = 1;
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
            winding = -1;
        }
        const int iTop = std::max(top, (ay + 32) >> 6), iBottom = std::min(bottom, (by - 32) >> 6);
        if (iTop > iBottom)
            continue;
        const int aFP = 0x8000 + ax * 1024;
        if (bx == ax) {
            edges[count++] = Edge{aFP, 0, iTop, iBottom, winding};
        } else {
            const int slope = int((bx - ax) / double(by - ay) * 65536.);
            const int x = aFP + int((int64_t(slope) * int64_t(iTop * 65536 + 0x8000 - ay * 1024)) >> 16);
            edges[count++] = Edge{x, slope, iTop, iBottom, winding};
        }
    }
    for (int i = 1; i < count; ++i) // by their top row
        for (int j = i; j > 0 && edges[j].top < edges[j - 1].top; --j)
            std::swap(edges[j], edges[j - 1]);
    Edge *active[9];
    int actives = 0, next = 0;
    for (int y = count ? edges[0].top : bottom + 1; y <= bottom; ++y) {
        for (; next < count && edges[next].top == y; ++next)
            active[actives++] = &edges[next];
        for (int i = 1; i < actives; ++i) {
            Edge *e = active[i];
            int j = i - 1;
            for (; j >= 0 && e->x < active[j]->x; --j)
                active[j + 1] = active[j];
            active[j + 1] = e;
        }
        uint32_t *line = d.row(y);
        int x = 0, winding = 0;
        for (int i = 0; i < actives; ++i) {
            Edge *e = active[i];
            const int current = e->x >> 16;
            if (winding != 0 && current > x)
                fillPixels(line + x, current - x, color);
            x = current;
            winding += e->winding;
            if (e->bottom == y) {
                for (int j = i; j < actives - 1; ++j)
                    active[j] = active[j + 1];
                --actives;
                --i;
            } else {
                e->x += e->delta;
            }
        }
    }
    return true;
}

// The pixels a text left over a background of one colour, copied again where the same text in the
// same colours goes over that background once more (the painter's glyph drawing costs far more).
struct KeptText {
    QRgb color = 0;         // the text's
    uint32_t background = 0; // the pixel value under the whole box
    QImage::Format format = QImage::Format_Invalid;
    int hints = 0;
    int deviceType = 0;
    bool usable = false; // false: the text reached the box's edge, drawn by the painter each time
    std::vector<uint32_t> pixels; // the box's rows
};

// Pixels kept by all texts of the thread, so that changing texts cannot pile up pictures.
thread_local std::size_t keptTextPixels = 0;
constexpr std::size_t kKeptTextPixels = std::size_t(4) << 20;

// One line of text shaped once for a device resolution, drawn again from its glyphs.
struct ShapedLine {
    std::unique_ptr<QTextLayout> layout;
    int dpiX = 0, dpiY = 0;
    // The box, from the top left the text is placed at, that holds every pixel its glyphs may touch
    // (their ink with a margin); empty when not known.
    QRect box;
    std::vector<KeptText> kept;
    ShapedLine() = default;
    ShapedLine(const ShapedLine &) = delete;
    ShapedLine &operator=(const ShapedLine &) = delete;
    ~ShapedLine() {
        for (const KeptText &k : kept)
            keptTextPixels -= k.pixels.size();
    }
};

// A font as drawings use it: the Qt font, its metrics, the widths of the texts measured in it and
// the lines drawn in it.
struct FontEntry {
    Font key; // the colour left out: it changes neither the glyphs nor their sizes
    QFont font;
    QFontMetrics metrics;
    QHash<QString, int> widths;
    QHash<QString, std::shared_ptr<ShapedLine>> lines;
};

// The fonts asked for lately, per thread: a drawing asks for the same few fonts and texts again and
// again, and resolving a font or shaping a text costs far more than drawing it.
FontEntry &fontEntry(const Font &font) {
    constexpr std::size_t kFonts = 16;
    thread_local std::vector<std::unique_ptr<FontEntry>> entries;
    thread_local std::size_t next = 0;
    thread_local unsigned generation = 0;
    watchFontDatabase();
    if (generation != fontGeneration.load()) {
        entries.clear();
        next = 0;
        generation = fontGeneration.load();
    }
    Font key = font;
    key.Color = 0;
    for (const auto &e : entries)
        if (e->key == key)
            return *e;
    QFont q = makeQFont(key);
    auto e = std::make_unique<FontEntry>(FontEntry{key, q, QFontMetrics(q), {}, {}});
    if (entries.size() < kFonts) {
        entries.push_back(std::move(e));
        return *entries.back();
    }
    next = (next + 1) % kFonts;
    entries[next] = std::move(e);
    return *entries[next];
}

int widthIn(FontEntry &e, const QString &text) {
    constexpr qsizetype kTexts = 4096;
    if (const auto it = e.widths.constFind(text); it != e.widths.cend())
        return *it;
    if (e.widths.size() >= kTexts)
        e.widths.clear();
    const int w = e.metrics.horizontalAdvance(text);
    e.widths.insert(text, w);
    return w;
}

// A text the painter draws as one line with nothing to replace, split or decorate.
bool plainLine(const QFont &font, const QString &text) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace() || font.underline() ||
        font.overline() || font.strikeOut())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x9C || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

// The ink of the line's glyphs, placed as drawLine places them for a top left at (0, 0), with a margin.
QRect inkBox(const QTextLine &line, int ascent) {
    QRectF ink;
    const QPointF origin(0, ascent - line.ascent());
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            ink |= font.boundingRect(glyphs[i]).translated(positions[i] + origin);
    }
    if (ink.isEmpty())
        return QRect();
    return ink.toAlignedRect().adjusted(-2, -2, 2, 2);
}

// painter.drawText(baseline, text) in the entry's font, its glyphs shaped once: shaping a text costs
// far more than drawing it, and a drawing shows the same texts again and again. Over a background of
// one colour the pixels the text left there before are copied instead, where the canvas may write the
// painter's pixels itself. prepare() puts the font and the colour into the painter before it draws.
template <class Prepare>
void drawLine(QPainter &p, DirectPixels *direct, FontEntry &e, QPoint at, int ascent, const QString &text, QRgb color,
              const Prepare &prepare) {
    constexpr qsizetype kLines = 2048;
    const QPoint baseline(at.x(), at.y() + ascent);
    const QPaintDevice *device = p.device();
    if (!device || p.layoutDirection() == Qt::RightToLeft || !plainLine(e.font, text)) {
        prepare();
        p.drawText(baseline, text);
        return;
    }
    const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    std::shared_ptr<ShapedLine> &slot = e.lines[text];
    if (slot && (slot->dpiX != dpiX || slot->dpiY != dpiY)) {
        prepare();
        p.drawText(baseline, text); // shaped for another device
        return;
    }
    if (!slot) {
        if (e.lines.size() > kLines) {
            e.lines.clear();
            prepare();
            p.drawText(baseline, text);
            return;
        }
        auto l = std::make_shared<ShapedLine>();
        l->dpiX = dpiX;
        l->dpiY = dpiY;
        l->layout = std::make_unique<QTextLayout>(text, e.font, device);
        platform::layOutOneLine(*l->layout, p.layoutDirection());
        l->box = inkBox(l->layout->lineAt(0), ascent);
        slot = std::move(l);
    }
    ShapedLine &shaped = *slot;
    const QTextLine line = shaped.layout->lineAt(0);
    auto paint = [&] {
        prepare();
        line.draw(&p, QPointF(baseline.x(), baseline.y() - line.ascent()));
    };
    if (shaped.box.isEmpty() || qAlpha(color) != 255 || !direct)
        return paint();
    DirectPixels &d = *direct;
    const QRect box = shaped.box.translated(at + d.offset);
    if (!d.holds(box))
        return paint();
    const uint32_t background = d.pixel(box.left(), box.top());
    if (!d.uniform(box, background))
        return paint();
    const int hints = int(p.renderHints());
    const int deviceType = device->devType();
    for (KeptText &k : shaped.kept)
        if (k.color == color && k.background == background && k.format == d.format && k.hints == hints &&
            k.deviceType == deviceType) {
            if (!k.usable)
                return paint();
            d.put(box, k.pixels.data());
            return;
        }
    paint();
    if (keptTextPixels + std::size_t(box.width()) * std::size_t(box.height()) > kKeptTextPixels)
        return;
    KeptText k{color, background, d.format, hints, deviceType, false, {}};
    // The margin's outer ring untouched: the box held all the text drew.
    k.usable = d.ringIs(box, background);
    if (k.usable) {
        k.pixels.resize(std::size_t(box.width()) * std::size_t(box.height()));
        d.get(box, k.pixels.data());
        keptTextPixels += k.pixels.size();
    }
    if (shaped.kept.size() >= 4) {
        keptTextPixels -= shaped.kept.front().pixels.size();
        shaped.kept.erase(shaped.kept.begin());
    }
    shaped.kept.push_back(std::move(k));
}

// The pixels of a shape as the painter draws it without antialiasing, outlined with a solid pen of
// one pixel (or none) and filled with a solid brush (or not): runs of the pen's and of the brush's
// pixels from the shape's origin, the same wherever whole pixels move it. Kept by the shape's form.
struct KeptShape {
    enum Kind { Polygon, Ellipse } kind = Polygon;
    std::vector<QPoint> form; // the polygon's points or the ellipse's box size, from the origin
    bool pen = false, brush = false;
    bool usable = false;
    QRect reach; // from the origin: every pixel the shape sets, with a pixel around
    struct Run {
        int y, x0, x1;
        bool pen;
    };
    std::vector<Run> runs;
};

// Draws the shape through a painter into a picture of its own and reads back its runs.
KeptShape keepShape(KeptShape::Kind kind, std::vector<QPoint> form, bool pen, bool brush, const QPen &shapePen) {
    KeptShape k{kind, std::move(form), pen, brush, false, {}, {}};
    QRect box;
    if (kind == KeptShape::Ellipse)
        box = QRect(QPoint(0, 0), QSize(k.form[1].x(), k.form[1].y()));
    else
        for (const QPoint &p : k.form)
            box |= QRect(p, QSize(1, 1));
    constexpr int m = 3;
    const QRect area = kind == KeptShape::Ellipse ? QRect(QPoint(0, 0), k.form[1]) : box;
    // A large shape whose form changes would be drawn twice per paint, through a big picture.
    if (area.width() > 512 || area.height() > 512)
        return k;
    const QPoint shift = QPoint(m, m) - area.topLeft();
    QImage picture(area.size() + QSize(2 * m + 1, 2 * m + 1), QImage::Format_ARGB32_Premultiplied);
    picture.fill(0);
    const QRgb penRgb = 0xFFFF0000u, brushRgb = 0xFF0000FFu;
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen q = shapePen;
        q.setColor(QColor::fromRgba(penRgb));
        p.setPen(pen ? q : QPen(Qt::NoPen));
        p.setBrush(brush ? QBrush(QColor::fromRgba(brushRgb)) : QBrush(Qt::NoBrush));
        p.translate(shift);
        if (kind == KeptShape::Ellipse) {
            p.drawEllipse(box);
        } else {
            p.drawPolygon(k.form.data(), int(k.form.size()), Qt::OddEvenFill);
        }
    }
    QRect set;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width();) {
            const QRgb v = row[x];
            int e = x + 1;
            while (e < picture.width() && row[e] == v)
                ++e;
            if (v == penRgb || v == brushRgb) {
                k.runs.push_back({y - shift.y(), x - shift.x(), e - shift.x(), v == penRgb});
                set |= QRect(x, y, e - x, 1);
            } else if (v != 0) {
                return k; // a pixel neither the pen's nor the brush's: left to the painter
            }
            x = e;
        }
    }
    // Nothing reached the picture's edge: it held the whole shape.
    if (!set.isEmpty() && (set.left() < 1 || set.top() < 1 || set.right() > picture.width() - 2 ||
                           set.bottom() > picture.height() - 2))
        return k;
    k.reach = set.isEmpty() ? QRect() : set.adjusted(-1, -1, 1, 1).translated(-shift);
    k.usable = true;
    return k;
}

// The shape drawn from its kept runs where the canvas may write the pixels; false: through the painter.
bool drawKeptShape(DirectPixels &d, KeptShape::Kind kind, std::vector<QPoint> form, QPoint origin, bool pen,
                   bool brush, const QPen &shapePen, uint32_t penValue, uint32_t brushValue) {
    constexpr std::size_t kShapes = 64;
    thread_local std::vector<KeptShape> shapes;
    thread_local std::size_t next = 0;
    const KeptShape *k = nullptr;
    for (const KeptShape &s : shapes)
        if (s.kind == kind && s.pen == pen && s.brush == brush && s.form == form) {
            k = &s;
            break;
        }
    if (!k) {
        KeptShape made = keepShape(kind, std::move(form), pen, brush, shapePen);
        if (shapes.size() < kShapes) {
            shapes.push_back(std::move(made));
            k = &shapes.back();
        } else {
            next = (next + 1) % kShapes;
            shapes[next] = std::move(made);
            k = &shapes[next];
        }
    }
    if (!k->usable)
        return false;
    const QPoint at = origin + d.offset;
    if (k->reach.isEmpty())
        return true; // the painter sets no pixel
    if (!d.holds(k->reach.translated(at)))
        return false;
    for (const KeptShape::Run &r : k->runs)
        fillPixels(d.row(at.y() + r.y) + at.x() + r.x0, r.x1 - r.x0, r.pen ? penValue : brushValue);
    return true;
}

} // namespace

QFont ToQFont(const Font &font) { return fontEntry(font).font; }

QSize TextExtentOf(const Font &font, const QString &text) {
    FontEntry &e = fontEntry(font);
    return QSize(widthIn(e, text), e.metrics.height());
}

QColor ResolveColor(TColor c, const QPalette *palette) {
    const QColor q = palette ? platform::color::toQColor(c, *palette) : platform::color::toQColor(c);
    return q.isValid() ? q : QColor(Qt::black);
}

// ---------------------------------------------------------------------------------------------
// Canvas

void Canvas::SetPen(const Pen &pen) {
    pen_ = pen;
    PenChanged();
}

void Canvas::SetBrush(const Brush &brush) {
    brush_ = brush;
    BrushChanged();
}

void Canvas::SetFont(const Font &font) {
    font_ = font;
    FontChanged();
}

void Canvas::SetPenColor(TColor color) {
    Pen p = pen_;
    p.Color = color;
    SetPen(p);
}

void Canvas::SetPenWidth(int width) {
    Pen p = pen_;
    p.Width = width;
    SetPen(p);
}

void Canvas::SetBrushColor(TColor color) {
    SetBrush(Brush{color, BrushStyle::Solid});
}

void Canvas::SetBrushClear() {
    SetBrush(Brush{brush_.Color, BrushStyle::Clear});
}

void Canvas::MoveTo(int x, int y) {
    penPos_ = QPoint(x, y);
    DoMoveTo(penPos_);
}

void Canvas::LineTo(int x, int y) {
    const QPoint from = penPos_;
    penPos_ = QPoint(x, y);
    DoLineTo(from, penPos_);
}

void Canvas::Polyline(const QVector<QPoint> &points) {
    DoPolyline(points);
}
void Canvas::Polygon(const QVector<QPoint> &points) {
    DoPolygon(points);
}
void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    DoRectangle(QPoint(x1, y1), QPoint(x2, y2));
}
void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
    DoEllipse(QPoint(x1, y1), QPoint(x2, y2));
}
void Canvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DoArc(QPoint(x1, y1), QPoint(x2, y2), QPoint(x3, y3), QPoint(x4, y4));
}
void Canvas::FillRect(int x1, int y1, int x2, int y2) {
    DoFillRect(QPoint(x1, y1), QPoint(x2, y2));
}
void Canvas::TextOut(int x, int y, const QString &text) {
    DoTextOut(QPoint(x, y), text);
}
void Canvas::TextRect(int x1, int y1, int x2, int y2, int x, int y, const QString &text) {
    DoTextRect(QPoint(x1, y1), QPoint(x2, y2), QPoint(x, y), text);
}

void Canvas::DrawLine(const GpPen &pen, QPointF a, QPointF b) {
    DoGpLine(pen, a, b);
}
void Canvas::DrawRectangle(const GpPen &pen, const QRectF &box) {
    DoGpRectangle(pen, box);
}
void Canvas::DrawEllipse(const GpPen &pen, const QRectF &box) {
    DoGpEllipse(pen, box);
}
void Canvas::DrawArc(const GpPen &pen, const QRectF &box, double startAngle, double sweepAngle) {
    DoGpArc(pen, box, startAngle, sweepAngle);
}
void Canvas::DrawPolygon(const GpPen &pen, const QVector<QPointF> &points) {
    DoGpPolygon(pen, points);
}
void Canvas::FillRectangle(TColor color, const QRectF &box) {
    DoGpFillRectangle(color, box);
}
void Canvas::FillEllipse(TColor color, const QRectF &box) {
    DoGpFillEllipse(color, box);
}
void Canvas::FillPolygon(TColor color, const QVector<QPointF> &points) {
    DoGpFillPolygon(color, points);
}

// ---------------------------------------------------------------------------------------------
// PainterCanvas

PainterCanvas::PainterCanvas(QPainter &painter) : p_(painter) {
    p_.setRenderHint(QPainter::Antialiasing, false);
}

PainterCanvas::PainterCanvas(QPainter &painter, const QPalette &palette) : PainterCanvas(painter) {
    palette_ = palette;
}

PainterCanvas::~PainterCanvas() {
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The painter's pixels as last taken, and what they were taken under.
struct PainterCanvas::Target {
    DirectPixels pixels;
    bool taken = false, usable = false;
    const QPaintEngine *engine = nullptr;
    QTransform transform;
};

DirectPixels *PainterCanvas::target(bool shapes) {
    if (shapes && p_.testRenderHint(QPainter::Antialiasing))
        return nullptr;
    if (!target_)
        target_ = std::make_unique<Target>();
    Target &t = *target_;
    const QPaintEngine *engine = p_.paintEngine();
    // The painter's engine and system clip stay while it paints; what the painter's state says
    // is looked at again each time.
    if (t.taken && t.engine == engine && p_.deviceTransform() == t.transform) {
        if (!t.usable || p_.opacity() != 1.0 || p_.compositionMode() != QPainter::CompositionMode_SourceOver ||
            p_.hasClipping())
            return nullptr;
        return &t.pixels;
    }
    t.taken = true;
    t.engine = engine;
    t.transform = p_.deviceTransform();
    t.usable = t.pixels.take(p_);
    return t.usable ? &t.pixels : nullptr;
}

QColor PainterCanvas::color(TColor c) const {
    return ResolveColor(c, palette_ ? &*palette_ : nullptr);
}

void PainterCanvas::PenChanged() {}
void PainterCanvas::BrushChanged() {}
void PainterCanvas::FontChanged() {
    fontValid_ = false;
}

void PainterCanvas::applyShapeState() {
    const Pen &pen = GetPen();
    const Brush &brush = GetBrush();
    // The painter's pen, brush and composition are made again only for another canvas state, and
    // put into the painter only when it holds something else.
    if (held_ != Held::Shape)
        painterPen_ = painterBrush_ = false;
    if (!shapeBuilt_ || !(pen == shapeFor_)) {
        penColor_ = color(pen.Color);
        QPen q(penColor_);
        if (pen.Style == PenStyle::Clear) {
            q = QPen(Qt::NoPen);
        } else if (pen.Width > 1) {
            // A wide pen: solid whatever its style, round ends and joins. The round ends of a 2-pixel
            // pen cover the same pixels as square ones, which the painter draws much faster.
            q.setWidth(pen.Width);
            q.setStyle(Qt::SolidLine);
            q.setCapStyle(pen.Width == 2 ? Qt::SquareCap : Qt::RoundCap);
            q.setJoinStyle(Qt::RoundJoin);
        } else {
            q.setWidth(1);
            q.setCapStyle(Qt::FlatCap);
            q.setJoinStyle(Qt::MiterJoin);
        }
        shapePen_ = q;
        painterPen_ = false;
        if (shapeBuilt_ && pen.Mode != shapeFor_.Mode)
            held_ = Held::Nothing;
        shapeFor_ = pen;
        shapeBuilt_ = true;
    }
    if (!brushBuilt_ || !(brush == brushFor_)) {
        brushColor_ = color(brush.Color);
        painterBrush_ = false;
        brushFor_ = brush;
        brushBuilt_ = true;
    }
    if (!painterPen_) {
        p_.setPen(shapePen_);
        painterPen_ = true;
    }
    if (!painterBrush_) {
        if (brush.Style == BrushStyle::Solid)
            p_.setBrush(brushColor_);
        else
            p_.setBrush(Qt::NoBrush);
        painterBrush_ = true;
    }
    if (held_ != Held::Shape)
        p_.setCompositionMode(pen.Mode == PenMode::Xor ? QPainter::RasterOp_SourceXorDestination
                                                       : QPainter::CompositionMode_SourceOver);
    held_ = Held::Shape;
}

void PainterCanvas::thinPolyline(const QPoint *points, qsizetype count) {
    const Pen &pen = GetPen();
    const Pattern &pattern = patternOf(pen.Style);
    DirectPixels *d = penColor_.alpha() == 255 ? target(true) : nullptr;
    const uint32_t value = DirectPixels::value(penColor_.rgb());
    // Solid straight runs go as filled spans (the same pixels, much less work).
    QPolygon dots;
    int phase = 0, left = pattern.count ? pattern.lengths[0] : 0;
    auto advance = [&] {
        if (!pattern.count)
            return true;
        const bool on = phase % 2 == 0;
        if (--left == 0) {
            phase = (phase + 1) % pattern.count;
            left = pattern.lengths[phase];
        }
        return on;
    };
    for (qsizetype i = 1; i < count; ++i) {
        int x = points[i - 1].x(), y = points[i - 1].y();
        const int x2 = points[i].x(), y2 = points[i].y();
        if (!pattern.count && (x == x2 || y == y2) && !(x == x2 && y == y2)) {
            const int l = std::min(x, x2), r = std::max(x, x2), t = std::min(y, y2), b = std::max(y, y2);
            // The end point stays out: it is the next segment's start.
            const QRect span =
                y == y2 ? QRect(x < x2 ? l : l + 1, y, r - l, 1) : QRect(x, y < y2 ? t : t + 1, 1, b - t);
            if (d && d->holds(span.translated(d->offset)))
                d->fill(span.translated(d->offset), value);
            else
                p_.fillRect(span, penColor_);
            continue;
        }
        // The segment's pixels written here when all of them may be.
        const bool here = d && d->holds(QRect(QPoint(std::min(x, x2), std::min(y, y2)),
                                              QPoint(std::max(x, x2), std::max(y, y2)))
                                            .translated(d->offset));
        const int dx = std::abs(x2 - x), dy = -std::abs(y2 - y);
        const int sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
        int err = dx + dy;
        while (x != x2 || y != y2) {
            if (advance()) {
                if (here)
                    d->row(y + d->offset.y())[x + d->offset.x()] = value;
                else
                    dots << QPoint(x, y);
            }
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
    if (dots.isEmpty())
        return;
    QPen dot(penColor_);
    dot.setWidth(1);
    dot.setCapStyle(Qt::SquareCap);
    p_.setPen(dot);
    p_.drawPoints(dots);
    p_.setPen(shapePen_);
}

void PainterCanvas::DoLineTo(QPoint from, QPoint to) {
    const QPoint points[2] = {from, to};
    polyline(points, 2);
}

void PainterCanvas::DoPolyline(const QVector<QPoint> &points) {
    polyline(points.data(), points.size());
}

void PainterCanvas::polyline(const QPoint *points, qsizetype count) {
    applyShapeState();
    const Pen &pen = GetPen();
    if (pen.Style == PenStyle::Clear || count < 2)
        return;
    if (pen.Width > 1) {
        if (pen.Width == 2 && count == 2 && penColor_.alpha() == 255)
            if (DirectPixels *d = target(true);
                d && squareLine2(*d, points[0], points[1], DirectPixels::value(penColor_.rgb())))
                return;
        p_.drawPolyline(points, int(count));
    } else {
        thinPolyline(points, count);
    }
}

void PainterCanvas::DoPolygon(const QVector<QPoint> &points) {
    applyShapeState();
    if (!points.isEmpty() && points.size() <= 64 && keptShape(KeptShape::Polygon, points.data(), points.size()))
        return;
    p_.drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
}

bool PainterCanvas::keptShape(int kind, const QPoint *points, qsizetype count) {
    const Pen &pen = GetPen();
    const bool outlined = pen.Style != PenStyle::Clear, filled = GetBrush().Style == BrushStyle::Solid;
    if (outlined && (pen.Width > 1 || pen.Style != PenStyle::Solid || penColor_.alpha() != 255))
        return false;
    if (filled && brushColor_.alpha() != 255)
        return false;
    DirectPixels *d = target(true);
    if (!d)
        return false;
    QPoint origin = points[0];
    for (qsizetype i = 1; i < count; ++i)
        origin = QPoint(std::min(origin.x(), points[i].x()), std::min(origin.y(), points[i].y()));
    if (std::abs(origin.x()) > 1000000 || std::abs(origin.y()) > 1000000)
        return false;
    std::vector<QPoint> form(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        form[std::size_t(i)] = points[i] - origin;
    return drawKeptShape(*d, KeptShape::Kind(kind), std::move(form), origin, outlined, filled, shapePen_,
                         DirectPixels::value(penColor_.rgb()), DirectPixels::value(brushColor_.rgb()));
}

void PainterCanvas::DoRectangle(QPoint a, QPoint b) {
    if (emptyBox(a, b))
        return;
    applyShapeState();
    if (shapePen_.width() == 2) {
        // Square corners of a 2-pixel pen cover the pixels of round ones.
        QPen square = shapePen_;
        square.setJoinStyle(Qt::MiterJoin);
        p_.setPen(square);
        p_.drawRect(outlineBox(a, b));
        p_.setPen(shapePen_);
        return;
    }
    p_.drawRect(outlineBox(a, b));
}

void PainterCanvas::DoEllipse(QPoint a, QPoint b) {
    if (emptyBox(a, b))
        return;
    applyShapeState();
    const QRect box = outlineBox(a, b);
    // The ellipse's form: the size of its box; its origin: the box's top left.
    const QPoint form[2] = {box.topLeft(), box.topLeft() + QPoint(box.width(), box.height())};
    if (keptShape(KeptShape::Ellipse, form, 2))
        return;
    p_.drawEllipse(box);
}

void PainterCanvas::DoArc(QPoint a, QPoint b, QPoint start, QPoint end) {
    if (emptyBox(a, b))
        return;
    applyShapeState();
    const QPointF centre((a.x() + b.x()) / 2.0, (a.y() + b.y()) / 2.0);
    const int from = screenAngle16(centre, start);
    int span = screenAngle16(centre, end) - from;
    if (span <= 0)
        span += 360 * 16;
    p_.drawArc(outlineBox(a, b), from, span);
}

void PainterCanvas::DoFillRect(QPoint a, QPoint b) {
    if (GetBrush().Style == BrushStyle::Clear)
        return;
    applyShapeState();
    const int x1 = std::min(a.x(), b.x()), x2 = std::max(a.x(), b.x());
    const int y1 = std::min(a.y(), b.y()), y2 = std::max(a.y(), b.y());
    if (x1 < x2 && y1 < y2)
        fill(QRect(x1, y1, x2 - x1, y2 - y1), brushColor_);
}

void PainterCanvas::fill(const QRect &r, const QColor &c) {
    if (DirectPixels *d = c.alpha() == 255 ? target(true) : nullptr) {
        const QRect device = r.translated(d->offset);
        if (d->holds(device)) {
            d->fill(device, DirectPixels::value(c.rgb()));
            return;
        }
    }
    p_.fillRect(r, c);
}

void PainterCanvas::text(QPoint at, const QString &text, bool opaque) {
    applyShapeState();
    FontEntry &e = fontEntry(GetFont());
    const QFontMetrics &fm = e.metrics;
    if (opaque)
        fill(QRect(at, QSize(widthIn(e, text), fm.height())), brushColor_);
    if (!fontValid_) {
        font_ = e.font;
        fontValid_ = true;
    }
    if (!textColorValid_ || textColorFor_ != GetFont().Color) {
        textColor_ = color(GetFont().Color);
        textColorFor_ = GetFont().Color;
        textColorValid_ = true;
    }
    const QColor c = textColor_;
    bool prepared = false;
    drawLine(p_, target(false), e, at, fm.ascent(), text, c.rgba(), [&] {
        if (prepared)
            return;
        p_.setFont(font_);
        p_.setPen(c);
        prepared = true;
    });
    if (prepared)
        p_.setPen(shapePen_);
}

void PainterCanvas::DoTextOut(QPoint at, const QString &t) {
    text(at, t, GetBrush().Style == BrushStyle::Solid);
}

void PainterCanvas::DoTextRect(QPoint a, QPoint b, QPoint at, const QString &t) {
    const int x1 = std::min(a.x(), b.x()), x2 = std::max(a.x(), b.x());
    const int y1 = std::min(a.y(), b.y()), y2 = std::max(a.y(), b.y());
    const QRect box(x1, y1, x2 - x1, y2 - y1);
    applyShapeState();
    p_.save();
    p_.setClipRect(box, p_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // The box is the background; the text goes on it.
    if (GetBrush().Style == BrushStyle::Solid)
        p_.fillRect(box, brushColor_);
    text(at, t, false);
    p_.restore();
    held_ = Held::Nothing;
}

void PainterCanvas::DoDraw(QPoint at, const QImage &image) {
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.drawImage(at, image);
    held_ = Held::Nothing;
}

void PainterCanvas::applyGpPen(const GpPen &pen) {
    if (held_ == Held::GpPen && heldGpPen_ == pen)
        return;
    QPen q(color(pen.Color));
    q.setWidthF(pen.Width);
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    p_.setPen(q);
    p_.setBrush(Qt::NoBrush);
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    held_ = Held::GpPen;
    heldGpPen_ = pen;
}

void PainterCanvas::applyGpFill(TColor c) {
    if (held_ == Held::GpFill && heldFill_ == c)
        return;
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.setPen(Qt::NoPen);
    p_.setBrush(color(c));
    held_ = Held::GpFill;
    heldFill_ = c;
}

void PainterCanvas::DoGpLine(const GpPen &pen, QPointF a, QPointF b) {
    applyGpPen(pen);
    p_.drawLine(QLineF(a, b));
}

void PainterCanvas::DoGpRectangle(const GpPen &pen, const QRectF &box) {
    applyGpPen(pen);
    p_.drawRect(box);
}

void PainterCanvas::DoGpEllipse(const GpPen &pen, const QRectF &box) {
    applyGpPen(pen);
    p_.drawEllipse(box);
}

void PainterCanvas::DoGpArc(const GpPen &pen, const QRectF &box, double startAngle, double sweepAngle) {
    applyGpPen(pen);
    // Qt counts counter-clockwise, in sixteenths of a degree.
    p_.drawArc(box, static_cast<int>(std::lround(-startAngle * 16)), static_cast<int>(std::lround(-sweepAngle * 16)));
}

void PainterCanvas::DoGpPolygon(const GpPen &pen, const QVector<QPointF> &points) {
    applyGpPen(pen);
    p_.drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
}

void PainterCanvas::DoGpFillRectangle(TColor c, const QRectF &box) {
    applyGpFill(c);
    p_.fillRect(box, p_.brush());
}

void PainterCanvas::DoGpFillEllipse(TColor c, const QRectF &box) {
    applyGpFill(c);
    p_.drawEllipse(box);
}

void PainterCanvas::DoGpFillPolygon(TColor c, const QVector<QPointF> &points) {
    applyGpFill(c);
    p_.drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
}

} // namespace platform::gdi
