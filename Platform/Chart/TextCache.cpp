#include "Platform/Chart/TextCache.h"
#include "Platform/TextLine.h"

#include <QPaintDevice>
#include <QPainter>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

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

// A multiple of 1/256 within +-2^20: sums of a few of them are exact in a double.
bool onGrid(double v) {
    const double s = v * 256;
    return std::fabs(v) < (1 << 20) && s == std::floor(s);
}

bool onGrid(const QPointF &p) { return onGrid(p.x()) && onGrid(p.y()); }

} // namespace

// One line laid out as the painter lays out a text it draws in a rectangle.
struct TextCache::Layout {
    std::unique_ptr<QTextLayout> layout;
    QList<QGlyphRun> runs; // the line's glyphs, drawn again as they are
    double width = 0;   // natural width
    double height = 0;  // ascent and descent
    double advance = 0; // advance of the line
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    bool onGrid = false; // every glyph position on the 1/256 grid, no run with lines
    // the runs' fonts, glyphs and positions, read out once
    struct Piece {
        QRawFont font;
        int fontId; // its index among the face's fonts
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Piece> pieces;
};

// A kept line and where it goes in its rectangle.
struct TextCache::Placed {
    const Layout *layout = nullptr;
    QPointF at;
    bool clip = false; // larger than the rectangle: clipped to it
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
        Face{font, dpiX, dpiY, device ? QFontMetricsF(font, device) : QFontMetricsF(font), {}, {}, {}, {}}));
    return *m_faces.back();
}

const QFontMetricsF &TextCache::metrics(const QFont &font, const QPaintDevice *device) {
    return face(font, device).metrics;
}

double TextCache::advance(const QFont &font, const QPaintDevice *device, const QString &text) {
    return advance(face(font, device), text);
}

double TextCache::advance(Face &f, const QString &text) {
    if (const auto it = f.advances.constFind(text); it != f.advances.cend())
        return *it;
    if (f.advances.size() >= kTextsPerFace)
        f.advances.clear();
    const double w = f.metrics.horizontalAdvance(text);
    f.advances.insert(text, w);
    return w;
}

bool TextCache::place(QPainter &p, Face &f, const QRectF &r, int flags, const QString &text, Placed &placed) {
    constexpr int kAlign = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom |
                           Qt::AlignVCenter;
    const QFont &font = f.font;
    const Qt::LayoutDirection direction = p.layoutDirection();
    if ((flags & ~kAlign) || direction == Qt::RightToLeft || font.underline() || font.overline() || font.strikeOut() ||
        p.pen().style() == Qt::NoPen || !plainLine(text))
        return false;
    auto it = f.layouts.find(text);
    if (it == f.layouts.end()) {
        if (f.layouts.size() >= kTextsPerFace)
            f.layouts.clear();
        auto l = std::make_shared<Layout>();
        l->direction = direction;
        l->layout = std::make_unique<QTextLayout>(text, font);
        const QTextLine line = platform::layOutOneLine(*l->layout, direction);
        l->runs = line.glyphRuns();
        l->width = std::max(0.0, line.naturalTextWidth());
        l->height = line.ascent() + line.descent();
        l->advance = line.horizontalAdvance();
        l->onGrid = true;
        for (const QGlyphRun &run : l->runs) {
            l->onGrid = l->onGrid && !run.overline() && !run.underline() && !run.strikeOut();
            const QRawFont font = run.rawFont();
            auto known = std::find(f.rawFonts.begin(), f.rawFonts.end(), font);
            if (known == f.rawFonts.end())
                known = f.rawFonts.insert(f.rawFonts.end(), font);
            Layout::Piece piece{font, static_cast<int>(known - f.rawFonts.begin()), run.glyphIndexes(), run.positions()};
            const qsizetype n = std::min(piece.glyphs.size(), piece.positions.size());
            piece.glyphs.resize(n);
            piece.positions.resize(n);
            for (const QPointF &at : piece.positions)
                l->onGrid = l->onGrid && onGrid(at);
            l->pieces.push_back(std::move(piece));
        }
        it = f.layouts.insert(text, std::move(l));
    } else if ((*it)->direction != direction) {
        return false; // laid out for the other direction
    }
    const Layout &l = **it;
    double xoff = 0, yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - l.height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - l.height) / 2;
    if (flags & Qt::AlignRight)
        xoff = r.width() - l.width;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - l.width) / 2;
    placed.layout = &l;
    placed.clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, l.width, l.height));
    xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = r.width() - l.advance;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - l.advance) / 2;
    placed.at = QPointF(r.x() + xoff, r.y() + yoff);
    return true;
}

void TextCache::drawPlaced(QPainter &p, const QRectF &r, const Placed &placed) {
    if (placed.clip) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    // Moved only, the kept glyphs give the line's pixels; turned or scaled, the line places them.
    if (p.deviceTransform().type() <= QTransform::TxTranslate)
        for (const QGlyphRun &run : placed.layout->runs)
            p.drawGlyphRun(placed.at, run);
    else
        placed.layout->layout->lineAt(0).draw(&p, placed.at);
    if (placed.clip)
        p.restore();
}

void TextCache::drawText(QPainter &p, const QRectF &r, int flags, const QString &text) {
    Placed placed;
    if (!place(p, face(p.font(), p.device()), r, flags, text, placed)) {
        p.drawText(r, flags, text);
        return;
    }
    drawPlaced(p, r, placed);
}

TextCache::Run::Run(TextCache &cache, QPainter &painter)
    : m_cache(cache), m_painter(painter), m_font(painter.font()), m_base(painter.worldTransform()) {
    const QPaintDevice *device = painter.device();
    const QPaintEngine *engine = painter.paintEngine();
    const QTransform t = painter.deviceTransform();
    m_together = device && device->devType() == QInternal::Image && engine && engine->type() == QPaintEngine::Raster &&
                 t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy()) &&
                 std::fabs(t.dx()) < (1 << 20) && std::fabs(t.dy()) < (1 << 20);
}

TextCache::Run::~Run() { flush(); }

void TextCache::Run::draw(const QPointF &offset, const QRectF &rect, int flags, const QString &text) {
    Placed placed;
    Face &face = m_cache.face(m_font, m_painter.device());
    if (&face != m_face) { // fonts are numbered per face
        flush();
        m_face = &face;
        m_fontId = -1;
    }
    const bool kept = m_cache.place(m_painter, face, rect, flags, text, placed);
    if (!kept || !m_together || placed.clip || !placed.layout->onGrid || !onGrid(offset) || !onGrid(placed.at)) {
        // one text at a time, after the glyphs held back
        flush();
        m_painter.setWorldTransform(m_base);
        m_painter.translate(offset);
        if (kept)
            m_cache.drawPlaced(m_painter, rect, placed);
        else
            m_painter.drawText(rect, flags, text);
        m_painter.setWorldTransform(m_base);
        return;
    }
    // The painter puts glyph i of a text drawn at a point, moved by offset, at point + position i + offset
    // (in device pixels, plus the whole pixels of its transformation): exactly that, on the grid.
    for (const Layout::Piece &piece : placed.layout->pieces) {
        if (piece.fontId != m_fontId) {
            flush();
            m_rawFont = piece.font;
            m_fontId = piece.fontId;
        }
        m_glyphs.append(piece.glyphs);
        for (const QPointF &at : piece.positions)
            m_positions.append(placed.at + at + offset);
    }
}

void TextCache::Run::flush() {
    if (m_glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(m_glyphs);
    run.setPositions(m_positions);
    m_painter.drawGlyphRun(QPointF(0, 0), run);
    m_glyphs.clear();
    m_positions.clear();
}

void TextCache::clear() { m_faces.clear(); }

int TextCache::layoutCount() const {
    int n = 0;
    for (const auto &f : m_faces)
        n += static_cast<int>(f->layouts.size());
    return n;
}

} // namespace platform::chart
