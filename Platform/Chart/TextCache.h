#pragma once
// Texts measured and laid out once per font and device resolution, then measured and drawn again
// from what was kept: a chart asks for the same labels in every layout and paint, and shaping a
// text costs far more than drawing its glyphs. What is drawn is what QPainter::drawText draws.
// One cache per chart, used by the thread that draws it.
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QRectF;
class QTextLayout;

namespace platform::chart {

class TextCache {
    struct Face;
    struct Layout;
    struct RunText { // a text a run holds the glyphs of
        qsizetype from; // where its glyphs begin
        std::shared_ptr<const Layout> layout;
        int piece;
    };

  public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache &) = delete;
    TextCache &operator=(const TextCache &) = delete;

    // QFontMetricsF(font, device) and its horizontalAdvance(text).
    const QFontMetricsF &metrics(const QFont &font, const QPaintDevice *device);
    double advance(const QFont &font, const QPaintDevice *device, const QString &text);
    // The picture of painter.drawText(rect, flags, text) in the painter's font, pen and transformation.
    void drawText(QPainter &painter, const QRectF &rect, int flags, const QString &text);
    // Everything forgotten (the fonts on offer changed).
    void clear();

    // Texts drawn one after another in the painter's font and pen, each moved by its own offset from
    // the painter's transformation: the pixels of drawText with the painter translated by each offset.
    // On a raster image moved by whole pixels at most, the glyphs of texts that need no clip go to the
    // painter together, at the very positions the painter gives them one text at a time (every offset
    // and glyph position a multiple of 1/256 within +-2^20, so that no sum rounds). The painter keeps
    // its transformation, font and pen while a run lasts; the glyphs are drawn at the latest when it ends.
    // On the GUI thread, a text met before whose glyphs' box holds one colour is copied from a kept
    // picture of the painter's glyphs over that colour (at the same fractions of a pixel, in the same
    // font, pen, render hints and image format).
    class Run {
      public:
        Run(TextCache &cache, QPainter &painter);
        ~Run();
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;
        void draw(const QPointF &offset, const QRectF &rect, int flags, const QString &text);
        // Draws the glyphs held back.
        void flush();

      private:
        void putKept();
        void drawGlyphs(const QList<quint32> &glyphs, const QList<QPointF> &positions);
        TextCache &m_cache;
        QPainter &m_painter;
        QFont m_font;
        QTransform m_base;
        bool m_together = false;
        const Face *m_face = nullptr;
        QRawFont m_rawFont;
        int m_fontId = -1;
        QList<quint32> m_glyphs;
        QList<QPointF> m_positions;
        std::vector<RunText> m_texts;
        QList<quint32> m_rest; // glyphs left to the painter
        QList<QPointF> m_restAt;
        int m_dx = 0, m_dy = 0;         // the painter's whole-pixel move
        Face *m_runFace = nullptr; // the face of the run's font
        unsigned m_runFacesGone = 0;
    };
    // Texts copied from kept pictures so far (for tests).
    static long long keptTexts();
    // Texts laid out so far and kept (for tests).
    int layoutCount() const;

  private:
    struct Placed;
    struct Face {
        QFont font;
        int dpiX, dpiY;
        QFontMetricsF metrics;
        QHash<QString, double> advances;
        QHash<QString, std::shared_ptr<Layout>> layouts;
        std::vector<QFont> aliases; // other copies of an equal font met lately
        std::vector<QRawFont> rawFonts; // the fonts of the kept lines' glyphs
    };
    Face &face(const QFont &font, const QPaintDevice *device);
    double advance(Face &f, const QString &text);
    // The kept line of a text drawn in a rectangle and where it goes in it (false: the painter draws
    // the text itself).
    bool place(QPainter &p, Face &f, const QRectF &rect, int flags, const QString &text, Placed &placed);
    void drawPlaced(QPainter &p, const QRectF &rect, const Placed &placed);
    std::vector<std::unique_ptr<Face>> m_faces;
    unsigned m_facesGone = 0; // faces dropped so far
    // the lists a run fills, kept with their room for the next run
    struct RunLists {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        std::vector<RunText> texts;
        QList<quint32> rest;
        QList<QPointF> restAt;
    } m_runLists;
};

} // namespace platform::chart
