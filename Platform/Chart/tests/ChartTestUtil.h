/*
 * Small helpers for the chart tests: makeChart gives a bare chart, render draws it onto a white
 * image of the chart's size, and the colour helpers search such an image. They match exact RGB
 * values, so a pixel blended by antialiasing does not count.
 */
#pragma once
#include "Platform/Chart/Chart.h"
#include "Screenshot.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string>

namespace chart_test {

using namespace platform::chart;

// A chart of a fixed size with no legend or title, drawn at device pixel ratio 1.
inline std::unique_ptr<Chart> makeChart(int w = 400, int h = 300) {
    auto c = std::make_unique<Chart>();
    c->resize(w, h);
    c->legend()->setVisible(false);
    c->title()->setVisible(false);
    return c;
}

inline QImage render(Chart &c) {
    QImage img(c.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    c.draw(p, QRectF(img.rect()));
    return img;
}

inline bool isColor(const QImage &img, int x, int y, QColor c) {
    // A position outside the image counts as not having the colour, so a check for absence passes
    // there too.
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return false;
    return (img.pixel(x, y) & 0xFFFFFF) == (c.rgb() & 0xFFFFFF);
}

// Rows of the topmost and lowest pixel of a colour in a column, or {-1, -1}.
inline std::pair<int, int> columnExtent(const QImage &img, int x, QColor c, int top = 0, int bottom = -1) {
    if (bottom < 0)
        bottom = img.height() - 1;
    int lo = -1, hi = -1;
    for (int y = top; y <= bottom; ++y)
        if (isColor(img, x, y, c)) {
            // lo stays at the first match while hi moves on, so holes go unnoticed: matches in
            // rows 3 and 7 give {3, 7}.
            if (lo < 0)
                lo = y;
            hi = y;
        }
    return {lo, hi};
}

inline QRect colorBounds(const QImage &img, QColor c, QRect within = {}) {
    // A null rectangle, the default, stands for the whole image.
    if (within.isNull())
        within = img.rect();
    QRect r;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (isColor(img, x, y, c))
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

inline void saveGallery(const QImage &img, const std::string &name) {
    QString dir = QString(VERAN_BIN_DIR) + "/../screenshots";
    QDir().mkpath(dir);
    img.save(dir + "/chart_" + QString::fromStdString(name) + ".png");
}

} // namespace chart_test
