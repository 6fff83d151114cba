#include "Platform/Chart/TextCache.h"
#include "Platform/TextLine.h"

#include <QPaintDevice>
#include <QPainter>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>

namespace platform::chart {

namespace {

constexpr qsizetype kTextsPerFace = 2048;
constexpr std::size_t kFaces = 32;
constexpr std::size_t kAliases = 8; // equal fonts of other copies, kept per face

// A text drawn as one line with nothing for the painter to replace or split: no control
// characters, line or paragraph separators, length variants, and no blanks at either end.
bool plainLine(const QString &text) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x9C || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

} // namespace

// One line laid out as the painter lays out a text it draws in a rectangle.
struct TextCache::Layout {
    std::unique_ptr<QTextLayout> layout;
    QList<QGlyphRun> runs; // the line's glyphs, drawn again as they are
    double width = 0;   // natural width
    double height = 0;  // ascent and descent
    double advance = 0; // advance of the line
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
};

TextCache::TextCache() = default;
TextCache::~TextCache() = default;

TextCache::Face &TextCache::face(const QFont &font, const QPaintDevice *device) {
    const int dpiX = device ? device->logicalDpiX() : -1, dpiY = device ? device->logicalDpiY() : -1;
    // Copies of a font share its data: found by that first, without comparing the fonts' settings.
    for (const auto &f : m_faces)
        if (f->dpiX == dpiX && f->dpiY == dpiY &&
            (f->font.isCopyOf(font) || std::any_of(f->aliases.begin(), f->aliases.end(),
                                                   [&](const QFont &a) { return a.isCopyOf(font); })))
            return *f;
    for (const auto &f : m_faces)
        if (f->dpiX == dpiX && f->dpiY == dpiY && f->font == font) {
            if (f->aliases.size() >= kAliases)
                f->aliases.erase(f->aliases.begin());
            f->aliases.push_back(font);
            return *f;
        }
    if (m_faces.size() >= kFaces)
        m_faces.erase(m_faces.begin()); // the oldest; callers hold no face across calls
    m_faces.push_back(std::make_unique<Face>(
        Face{font, dpiX, dpiY, device ? QFontMetricsF(font, device) : QFontMetricsF(font), {}, {}, {}}));
    return *m_faces.back();
}

const QFontMetricsF &TextCache::metrics(const QFont &font, const QPaintDevice *device) {
    return face(font, device).metrics;
}

double TextCache::advance(const QFont &font, const QPaintDevice *device, const QString &text) {
    Face &f = face(font, device);
    if (const auto it = f.advances.constFind(text); it != f.advances.cend())
        return *it;
    if (f.advances.size() >= kTextsPerFace)
        f.advances.clear();
    const double w = f.metrics.horizontalAdvance(text);
    f.advances.insert(text, w);
    return w;
}

void TextCache::drawText(QPainter &p, const QRectF &r, int flags, const QString &text) {
    constexpr int kAlign = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom |
                           Qt::AlignVCenter;
    const QFont font = p.font();
    const Qt::LayoutDirection direction = p.layoutDirection();
    if ((flags & ~kAlign) || direction == Qt::RightToLeft || font.underline() || font.overline() || font.strikeOut() ||
        p.pen().style() == Qt::NoPen || !plainLine(text)) {
        p.drawText(r, flags, text);
        return;
    }
    Face &f = face(font, p.device());
    std::shared_ptr<Layout> &slot = f.layouts[text];
    if (slot && slot->direction != direction) {
        p.drawText(r, flags, text); // laid out for the other direction
        return;
    }
    if (!slot) {
        if (f.layouts.size() > kTextsPerFace) {
            f.layouts.clear();
            drawText(p, r, flags, text);
            return;
        }
        auto l = std::make_shared<Layout>();
        l->direction = direction;
        l->layout = std::make_unique<QTextLayout>(text, font);
        const QTextLine line = platform::layOutOneLine(*l->layout, direction);
        l->runs = line.glyphRuns();
        l->width = std::max(0.0, line.naturalTextWidth());
        l->height = line.ascent() + line.descent();
        l->advance = line.horizontalAdvance();
        slot = std::move(l);
    }
    const Layout &l = *slot;
    double xoff = 0, yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - l.height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - l.height) / 2;
    if (flags & Qt::AlignRight)
        xoff = r.width() - l.width;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - l.width) / 2;
    // A text larger than its rectangle is clipped to it.
    const bool clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, l.width, l.height));
    if (clip) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = r.width() - l.advance;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - l.advance) / 2;
    const QPointF at(r.x() + xoff, r.y() + yoff);
    // Moved only, the kept glyphs give the line's pixels; turned or scaled, the line places them.
    if (p.deviceTransform().type() <= QTransform::TxTranslate)
        for (const QGlyphRun &run : l.runs)
            p.drawGlyphRun(at, run);
    else
        l.layout->lineAt(0).draw(&p, at);
    if (clip)
        p.restore();
}

void TextCache::clear() { m_faces.clear(); }

int TextCache::layoutCount() const {
    int n = 0;
    for (const auto &f : m_faces)
        n += static_cast<int>(f->layouts.size());
    return n;
}

} // namespace platform::chart
