#pragma once
// Texts measured and laid out once per font and device resolution, then measured and drawn again
// from what was kept: a chart asks for the same labels in every layout and paint, and shaping a
// text costs far more than drawing its glyphs. What is drawn is what QPainter::drawText draws.
// One cache per chart, used by the thread that draws it.
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QRectF;
class QTextLayout;

namespace platform::chart {

class TextCache {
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
    // Texts laid out so far and kept (for tests).
    int layoutCount() const;

  private:
    struct Layout;
    struct Face {
        QFont font;
        int dpiX, dpiY;
        QFontMetricsF metrics;
        QHash<QString, double> advances;
        QHash<QString, std::shared_ptr<Layout>> layouts;
        std::vector<QFont> aliases; // other copies of an equal font met lately
    };
    Face &face(const QFont &font, const QPaintDevice *device);
    std::vector<std::unique_ptr<Face>> m_faces;
};

} // namespace platform::chart
