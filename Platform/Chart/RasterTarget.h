#pragma once
// The pixels of a painter's target when solid lines can be written into them directly instead of through the
// painter: the shared check of the direct line writers.
// All inline: the builds that compile the chart layer's sources themselves need no other file.
#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <cmath>
#include <cstdint>

namespace platform::chart {

struct RasterTarget {
    std::uint32_t *bits = nullptr;
    long long stride = 0; // pixels
    std::uint32_t color = 0;
    int width = 0, height = 0;
    int dx = 0, dy = 0;                        // logical to device
    int cx0 = 0, cy0 = 0, cx1 = -1, cy1 = -1;  // clip in device pixels, inclusive

    // Takes the painter's target when the pixels can be written directly: a raster-painted RGB32 or ARGB32
    // image, no antialiasing, full opacity, source-over or source, an opaque colour, a whole-pixel translation
    // at most and no clip or a single rectangle. False (bits null): draw through the painter.
    bool take(QPainter &p, const QColor &c) {
        bits = nullptr;
        QPaintEngine *engine = p.paintEngine();
        QPaintDevice *device = p.device();
        if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devType() != QInternal::Image ||
            engine->paintDevice() != device)
            return false;
        auto *image = static_cast<QImage *>(device);
        const QImage::Format f = image->format();
        if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
            return false;
        // the painter writes into the image's own pixels: no other image may share them
        if (!image->isDetached() || image->width() >= 32768 || image->height() >= 32768)
            return false;
        if (p.testRenderHint(QPainter::Antialiasing) || p.opacity() != 1.0 || c.alpha() != 255)
            return false;
        if (p.compositionMode() != QPainter::CompositionMode_SourceOver &&
            p.compositionMode() != QPainter::CompositionMode_Source)
            return false;
        const QTransform t = p.deviceTransform();
        if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
            std::fabs(t.dx()) > 32768 || std::fabs(t.dy()) > 32768)
            return false;
        dx = static_cast<int>(t.dx());
        dy = static_cast<int>(t.dy());
        QRect clip = image->rect();
        if (p.hasClipping()) {
            const QRegion r = p.clipRegion(); // logical coordinates
            // one rectangle on whole pixels (a clip between pixels is left to the painter's own rounding)
            if (r.rectCount() > 1 || (!r.isEmpty() && p.clipBoundingRect() != QRectF(r.boundingRect())))
                return false;
            clip &= r.boundingRect().translated(dx, dy);
        }
        width = image->width();
        height = image->height();
        cx0 = clip.left();
        cy0 = clip.top();
        cx1 = clip.isEmpty() ? clip.left() - 1 : clip.right();
        cy1 = clip.isEmpty() ? clip.top() - 1 : clip.bottom();
        stride = image->bytesPerLine() / 4;
        color = 0xff000000u | (c.rgb() & 0xffffffu);
        // constBits: the painter holds these pixels already; bits() would count a detach
        bits = reinterpret_cast<std::uint32_t *>(const_cast<uchar *>(image->constBits()));
        return true;
    }
};

} // namespace platform::chart
