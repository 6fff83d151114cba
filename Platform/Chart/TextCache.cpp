#include "Platform/Chart/TextCache.h"
#include "Platform/TextLine.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>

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

// Text pictures. The painter blends glyphs pixel by pixel, one after another, each result a function
// of the pixel it finds there, the glyph's coverage and the pen; moved by whole pixels (from a place
// that is not negative), a glyph covers the same pixels moved. So the glyphs of one text put where
// every pixel of their box holds one colour leave exactly what they leave over that colour anywhere
// else: kept once for a text met again, copied after.
constexpr double kPictureFontPixels = 48; // larger fonts may be filled as outlines rather than blended glyphs
constexpr qsizetype kPictures = 1 << 14;
constexpr std::size_t kPictureFonts = 64;
constexpr std::size_t kPictureBytes = std::size_t(16) << 20; // of the shades kept by every picture together
constexpr std::size_t kShades = 4; // per picture
constexpr std::size_t kSeen = 4;   // pictures a piece of a line remembers

// What a text leaves over one colour in one pen: its box row by row.
struct TextShade {
    quint64 pen;
    std::uint32_t ground;
    std::vector<std::uint32_t> pixels;
};

struct TextPicture {
    enum State { Met, Unusable, Usable } state = Met; // met once: not kept yet
    QRect box; // of every pixel the glyphs blend into, from the first glyph's whole pixel
    std::vector<TextShade> shades;
};

struct TextPictures {
    std::vector<QRawFont> fonts;
    QHash<QByteArray, std::shared_ptr<TextPicture>> texts; // by looks, font, glyphs and their places
    std::size_t bytes = 0; // of the shades made since the pictures were last forgotten
    QByteArray key;
};

TextPictures *g_pictures = nullptr;
long long g_keptTexts = 0;

// The GUI thread's pictures while the application lasts (the fonts they hold go before it does).
TextPictures *textPictures() {
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (!g_pictures) {
        g_pictures = new TextPictures;
        qAddPostRoutine([] {
            delete g_pictures;
            g_pictures = nullptr;
        });
    }
    return g_pictures;
}

// Whether n pixels all hold one value.
bool allOf(const std::uint32_t *p, int n, std::uint32_t v) {
    int x = 0;
#ifdef __SSE2__
    const __m128i c = _mm_set1_epi32(static_cast<int>(v));
    for (; x + 8 <= n; x += 8) {
        const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + x)), c);
        const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + x + 4)), c);
        if (_mm_movemask_epi8(_mm_and_si128(a, b)) != 0xffff)
            return false;
    }
#endif
    for (; x < n; ++x)
        if (p[x] != v)
            return false;
    return true;
}

// Glyphs of one text at places in 1/256 pixel from its first glyph's whole pixel, drawn as a run
// draws them onto a scratch image, with that pixel at (x0, y0).
struct TextGlyphs {
    const QRawFont &font;
    const quint32 *glyphs;
    const qint32 *at; // x, y per glyph
    qsizetype count;
    QPainter::RenderHints hints;
    QImage::Format format;
    int x0 = 0, y0 = 0, width = 0, height = 0;

    TextGlyphs(const QRawFont &f, const quint32 *g, const qint32 *a, qsizetype n, QPainter::RenderHints h,
               QImage::Format fmt)
        : font(f), glyphs(g), at(a), count(n), hints(h), format(fmt) {
        const int m = static_cast<int>(std::ceil(font.pixelSize())) * 2 + 8;
        int lx = 0, ly = 0, hx = 0, hy = 0;
        for (qsizetype i = 0; i < count; ++i) {
            lx = std::min(lx, at[2 * i] >> 8);
            ly = std::min(ly, at[2 * i + 1] >> 8);
            hx = std::max(hx, (at[2 * i] >> 8) + 1);
            hy = std::max(hy, (at[2 * i + 1] >> 8) + 1);
        }
        x0 = m - lx;
        y0 = m - ly;
        width = hx - lx + 2 * m;
        height = hy - ly + 2 * m;
    }

    // False: the image does not hold the ground as it is.
    bool draw(QImage &img, std::uint32_t ground, const QPen &pen) const {
        if (img.format() != format || img.width() != width || img.height() != height)
            img = QImage(width, height, format);
        img.fill(ground);
        if (*reinterpret_cast<const std::uint32_t *>(img.constBits()) != ground)
            return false;
        QList<quint32> indexes(glyphs, glyphs + count);
        QList<QPointF> positions;
        positions.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            positions.append(QPointF(x0 + at[2 * i] / 256.0, y0 + at[2 * i + 1] / 256.0));
        QPainter q(&img);
        q.setRenderHints(q.renderHints(), false);
        q.setRenderHints(hints, true);
        q.setPen(pen);
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        q.drawGlyphRun(QPointF(0, 0), run);
        return true;
    }

    // The box of every pixel with any coverage: each changes light on dark or dark on light. Empty
    // and false: it may reach beyond the scratch image.
    bool box(QRect &box) const {
        QImage img;
        std::vector<quint8> hit(std::size_t(width) * height, 0);
        const std::pair<std::uint32_t, QColor> passes[] = {{0xff000000u, QColor(255, 255, 255)},
                                                           {0xffffffffu, QColor(0, 0, 0)}};
        for (const auto &[ground, ink] : passes) {
            if (!draw(img, ground, QPen(ink)))
                return false;
            for (int y = 0; y < height; ++y) {
                const auto *row = reinterpret_cast<const std::uint32_t *>(img.constScanLine(y));
                for (int x = 0; x < width; ++x)
                    if (row[x] != ground)
                        hit[std::size_t(y) * width + x] = 1;
            }
        }
        box = QRect();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (hit[std::size_t(y) * width + x]) {
                    if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                        return false;
                    box |= QRect(x - x0, y - y0, 1, 1);
                }
        return true;
    }
};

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
        // the pictures of the piece put lately, by looks and fractions of a pixel
        struct Seen {
            qint32 looks, fx, fy;
            std::shared_ptr<TextPicture> picture;
        };
        mutable std::vector<Seen> seen;
    };
    std::vector<Piece> pieces;
};

// A kept line and where it goes in its rectangle.
struct TextCache::Placed {
    const Layout *layout = nullptr;
    std::shared_ptr<const Layout> kept; // held while a run holds its glyphs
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
    if (m_faces.size() >= kFaces) {
        m_faces.erase(m_faces.begin()); // the oldest; callers hold no face across calls
        ++m_facesGone;
    }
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
            Layout::Piece piece{font, static_cast<int>(known - f.rawFonts.begin()), run.glyphIndexes(), run.positions(), {}};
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
    placed.kept = *it;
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
    if (m_together) {
        m_dx = static_cast<int>(t.dx());
        m_dy = static_cast<int>(t.dy());
    }
    // the lists of the cache's last run, with their room
    m_glyphs.swap(cache.m_runLists.glyphs);
    m_positions.swap(cache.m_runLists.positions);
    m_texts.swap(cache.m_runLists.texts);
    m_rest.swap(cache.m_runLists.rest);
    m_restAt.swap(cache.m_runLists.restAt);
    m_glyphs.clear();
    m_positions.clear();
    m_texts.clear();
    m_rest.clear();
    m_restAt.clear();
}

TextCache::Run::~Run() {
    flush();
    m_cache.m_runLists.glyphs.swap(m_glyphs);
    m_cache.m_runLists.positions.swap(m_positions);
    m_cache.m_runLists.texts.swap(m_texts);
    m_cache.m_runLists.rest.swap(m_rest);
    m_cache.m_runLists.restAt.swap(m_restAt);
}

long long TextCache::keptTexts() { return g_keptTexts; }

void TextCache::Run::draw(const QPointF &offset, const QRectF &rect, int flags, const QString &text) {
    Placed placed;
    // the run's font is found once while no face goes
    if (!m_runFace || m_runFacesGone != m_cache.m_facesGone) {
        m_runFace = &m_cache.face(m_font, m_painter.device());
        m_runFacesGone = m_cache.m_facesGone;
    }
    Face &face = *m_runFace;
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
    for (std::size_t k = 0; k < placed.layout->pieces.size(); ++k) {
        const Layout::Piece &piece = placed.layout->pieces[k];
        if (piece.fontId != m_fontId) {
            flush();
            m_rawFont = piece.font;
            m_fontId = piece.fontId;
        }
        m_texts.push_back({m_glyphs.size(), placed.kept, static_cast<int>(k)});
        m_glyphs.append(piece.glyphs);
        for (const QPointF &at : piece.positions)
            m_positions.append(placed.at + at + offset);
    }
}

void TextCache::Run::flush() {
    if (m_glyphs.isEmpty()) {
        m_texts.clear(); // of no glyphs
        return;
    }
    putKept();
    m_glyphs.clear();
    m_positions.clear();
    m_texts.clear();
}

void TextCache::Run::drawGlyphs(const QList<quint32> &glyphs, const QList<QPointF> &positions) {
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    m_painter.drawGlyphRun(QPointF(0, 0), run);
}

void TextCache::Run::putKept() {
    // Kept pictures only where the painter blends glyphs into a plain raster image in its pen, whole.
    TextPictures *g = m_together ? textPictures() : nullptr;
    auto *image = static_cast<QImage *>(m_painter.device());
    const QPaintEngine *engine = m_painter.paintEngine();
    const QPen pen = m_painter.pen();
    const double pixels = m_rawFont.pixelSize();
    QRect clip;
    if (g && engine->paintDevice() == image &&
        (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied) &&
        image->isDetached() && m_painter.opacity() == 1.0 &&
        m_painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
        pen.brush().style() == Qt::SolidPattern && pixels > 0 && pixels < kPictureFontPixels) {
        clip = image->rect();
        if (m_painter.hasClipping()) {
            const QRegion r = m_painter.clipRegion(); // logical coordinates
            if (r.rectCount() > 1 || (!r.isEmpty() && m_painter.clipBoundingRect() != QRectF(r.boundingRect())))
                clip = QRect();
            else
                clip &= r.boundingRect().translated(m_dx, m_dy);
        }
        if (const QRegion system = engine->systemClip(); !system.isEmpty())
            clip = system.rectCount() > 1 ? QRect() : clip & system.boundingRect();
    }
    if (clip.isEmpty()) {
        drawGlyphs(m_glyphs, m_positions);
        return;
    }
    if (g->texts.size() >= kPictures || g->bytes >= kPictureBytes) {
        g->texts.clear();
        g->bytes = 0;
    }
    auto known = std::find(g->fonts.begin(), g->fonts.end(), m_rawFont);
    if (known == g->fonts.end()) {
        if (g->fonts.size() >= kPictureFonts) {
            g->texts.clear();
            g->fonts.clear();
        }
        known = g->fonts.insert(g->fonts.end(), m_rawFont);
    }
    const qint32 fontIndex = static_cast<qint32>(known - g->fonts.begin());
    const QPainter::RenderHints hints = m_painter.renderHints();
    const qint32 looks = qint32(hints.toInt()) << 8 | qint32(image->format());
    const quint64 penKey = quint64(pen.color().rgba64());
    auto *bits = reinterpret_cast<std::uint32_t *>(const_cast<uchar *>(image->constBits()));
    const qsizetype stride = image->bytesPerLine() / 4;

    // Texts left to the painter go after the ones copied; none is copied over the box of one left.
    QList<quint32> &rest = m_rest;
    QList<QPointF> &restAt = m_restAt;
    QRect pending;
    bool pendingAnywhere = false; // a text left whose box is not known
    auto drawRest = [&] {
        drawGlyphs(rest, restAt);
        rest.clear();
        restAt.clear();
        pending = QRect();
        pendingAnywhere = false;
    };
    std::vector<quint32> ids;
    std::vector<qint32> at;
    for (std::size_t u = 0; u < m_texts.size(); ++u) {
        const qsizetype from = m_texts[u].from, to = u + 1 < m_texts.size() ? m_texts[u + 1].from : m_glyphs.size();
        const Layout::Piece &piece = m_texts[u].layout->pieces[std::size_t(m_texts[u].piece)];
        if (from >= to)
            continue;
        auto leave = [&](const QRect &box) {
            for (qsizetype i = from; i < to; ++i) {
                rest.append(m_glyphs[i]);
                restAt.append(m_positions[i]);
            }
            if (box.isNull())
                pendingAnywhere = true;
            else
                pending |= box;
        };
        const QPointF first = m_positions[from] + QPointF(m_dx, m_dy);
        bool placeable = true;
        for (qsizetype i = from; i < to && placeable; ++i) {
            const QPointF &w = m_positions[i];
            const double x = w.x() + m_dx, y = w.y() + m_dy;
            placeable = w.x() >= 0 && w.y() >= 0 && x >= 0 && y >= 0 && x < (1 << 20) && y < (1 << 20);
        }
        if (!placeable) {
            leave(QRect());
            continue;
        }
        const int ix = static_cast<int>(first.x()), iy = static_cast<int>(first.y());
        // each glyph's place from the first glyph's whole pixel, in 1/256 (exact: all on that grid)
        auto place = [&](qsizetype i, int axis) {
            return static_cast<qint32>(((axis ? m_positions[i].y() + m_dy - iy : m_positions[i].x() + m_dx - ix)) * 256);
        };
        const qint32 fx = place(from, 0), fy = place(from, 1);
        // The piece's own memory of its pictures first; else the pictures of every chart, by the key:
        // looks, font, then each glyph and its place.
        std::shared_ptr<TextPicture> picture;
        for (const Layout::Piece::Seen &s : piece.seen)
            if (s.looks == looks && s.fx == fx && s.fy == fy) {
                picture = s.picture;
                break;
            }
        if (!picture) {
            QByteArray &key = g->key;
            key.resize(8 + (to - from) * 12);
            auto *k = reinterpret_cast<qint32 *>(key.data());
            *k++ = looks;
            *k++ = fontIndex;
            for (qsizetype i = from; i < to; ++i) {
                *k++ = static_cast<qint32>(m_glyphs[i]);
                *k++ = place(i, 0);
                *k++ = place(i, 1);
            }
            auto it = g->texts.find(key);
            if (it == g->texts.end()) {
                g->texts.insert(key, std::make_shared<TextPicture>()); // met once: the painter draws it
                leave(QRect());
                continue;
            }
            picture = *it;
            if (piece.seen.size() >= kSeen)
                piece.seen.erase(piece.seen.begin());
            piece.seen.push_back({looks, fx, fy, picture});
        }
        // the text's glyphs and places, for the scratch image
        auto textGlyphs = [&] {
            ids.assign(m_glyphs.constData() + from, m_glyphs.constData() + to);
            at.clear();
            for (qsizetype i = from; i < to; ++i) {
                at.push_back(place(i, 0));
                at.push_back(place(i, 1));
            }
            return TextGlyphs(m_rawFont, ids.data(), at.data(), to - from, hints, image->format());
        };
        TextPicture &pic = *picture;
        if (pic.state == TextPicture::Met) // met again: kept from now on
            pic.state = textGlyphs().box(pic.box) ? TextPicture::Usable : TextPicture::Unusable;
        if (pic.state != TextPicture::Usable) {
            leave(QRect());
            continue;
        }
        if (pic.box.isEmpty()) {
            ++g_keptTexts; // nothing to blend
            continue;
        }
        const QRect box = pic.box.translated(ix, iy);
        if (!clip.contains(box) || pendingAnywhere || pending.intersects(box)) {
            leave(box);
            continue;
        }
        std::uint32_t *origin = bits + box.top() * stride + box.left();
        const std::uint32_t ground = *origin;
        const int w = box.width(), h = box.height();
        bool uniform = true;
        for (int y = 0; y < h && uniform; ++y)
            uniform = allOf(origin + y * stride, w, ground);
        if (!uniform) {
            leave(box);
            continue;
        }
        auto shade = std::find_if(pic.shades.begin(), pic.shades.end(),
                                  [&](const TextShade &s) { return s.pen == penKey && s.ground == ground; });
        if (shade == pic.shades.end()) {
            const TextGlyphs text = textGlyphs();
            QImage img;
            if (!text.draw(img, ground, pen)) {
                leave(box);
                continue;
            }
            if (pic.shades.size() >= kShades)
                pic.shades.erase(pic.shades.begin());
            TextShade s{penKey, ground, {}};
            s.pixels.resize(std::size_t(w) * h);
            for (int y = 0; y < h; ++y)
                std::memcpy(s.pixels.data() + std::size_t(y) * w,
                            img.constScanLine(text.y0 + pic.box.top() + y) + (text.x0 + pic.box.left()) * 4,
                            std::size_t(w) * 4);
            g->bytes += s.pixels.size() * sizeof(std::uint32_t);
            shade = pic.shades.insert(pic.shades.end(), std::move(s));
        }
        const std::uint32_t *src = shade->pixels.data();
        for (int y = 0; y < h; ++y, src += w)
            std::memcpy(origin + y * stride, src, std::size_t(w) * 4);
        ++g_keptTexts;
    }
    drawRest();
    m_texts.clear();
}

void TextCache::clear() {
    m_faces.clear();
    ++m_facesGone;
}

int TextCache::layoutCount() const {
    int n = 0;
    for (const auto &f : m_faces)
        n += static_cast<int>(f->layouts.size());
    return n;
}

} // namespace platform::chart
