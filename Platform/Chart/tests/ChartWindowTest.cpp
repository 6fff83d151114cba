// Charts on a window drawn straight into the window's picture show what their backing shows: the
// window's pixels read back from the screen are compared with the backing drawn the old way, for
// charts shown whole, covered in part, scrolled, repainted in part, with translucent panels, kept
// layers, handlers that draw and XOR overlays.
#include "ChartTestUtil.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>

using namespace chart_test;

namespace {

// A parent that paints a pattern, so that a pixel a chart leaves unset shows.
class Pattern : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        for (int y = 0; y < height(); y += 8)
            for (int x = 0; x < width(); x += 8)
                p.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? QColor(250, 0, 250) : QColor(0, 250, 250));
    }
};

// A values curve: labels of values on the top axis, numbers on the bottom one, an automatic left axis
// that moves with the points, pointers, and handlers that draw before the series and after all.
Chart *curve(QWidget *parent, const QRect &geometry, const QColor &panel, bool kept) {
    auto *c = new Chart(parent);
    c->setGeometry(geometry);
    c->legend()->setVisible(false);
    c->title()->setVisible(false);
    c->setColor(panel);
    c->setBackWallTransparent(true);
    c->setStaticLayerKept(kept);
    for (ChartAxis *a : {c->bottomAxis(), c->topAxis()})
        a->setLabelStyle(AxisLabelStyle::Text);
    c->leftAxis()->setTitle(QStringLiteral("кВт"));
    ChartSeries *values = c->addSeries(SeriesKind::Line);
    values->setHorizAxis(HorizAxis::Top);
    values->setPointerVisible(true);
    values->setPointerStyle(PointerStyle::Circle);
    ChartSeries *bottom = c->addSeries(SeriesKind::Line);
    bottom->setPenVisible(false);
    for (int i = 0; i < 16; ++i) {
        values->add(i + 1, 50, QStringLiteral("50.00"), Qt::blue);
        bottom->addNull(i + 1, QString::number(i + 1));
    }
    if (!kept) {
        QObject::connect(c, &Chart::beforeDrawSeries, c, [c](QPainter *p) {
            p->fillRect(c->plotRect().adjusted(10, 10, -60, -40), QColor(0, 160, 0, 90));
        });
        QObject::connect(c, &Chart::afterDraw, c, [c](QPainter *p) {
            p->save();
            p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p->setPen(QColor(0x30, 0x60, 0x90));
            p->drawLine(c->plotRect().left() + 20, c->plotRect().top(), c->plotRect().left() + 20, c->plotRect().bottom());
            p->restore();
        });
    }
    return c;
}

void step(Chart *c, int cycle) {
    ChartSeries *values = c->series(0);
    for (int i = 0; i < values->count(); ++i) {
        const double y = 50 + (i * 7 + cycle * 13) % 40;
        values->setY(i, y);
        values->setLabel(i, QString::number(y, 'f', 2));
    }
}

QImage windowPicture(QWidget &window) {
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The part of the window a chart shows (in the chart's coordinates) is its backing's.
void expectShowsBacking(QWidget &window, Chart *c, const QRegion &shown, const std::string &what) {
    SCOPED_TRACE(what);
    const QImage picture = windowPicture(window);
    const QImage backing = c->backingImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = c->mapTo(&window, QPoint(0, 0));
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_TRUE((shown - c->rect()).isEmpty());
    int wrong = 0;
    for (const QRect &r : shown)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (picture.pixel(at.x() + x, at.y() + y) != backing.pixel(x, y))
                    ++wrong;
    EXPECT_EQ(wrong, 0) << "pixels that differ";
}

} // namespace

TEST(ChartWindow, PicturesDrawnIntoTheWindowAreTheBackingsOnes) {
    Pattern window;
    window.resize(1000, 560);
    // Shown whole: kept layer, or handlers that draw translucently and with XOR.
    Chart *kept = curve(&window, QRect(3, 5, 320, 240), QColor(0xD4, 0xD0, 0xC8), true);
    Chart *drawing = curve(&window, QRect(331, 5, 301, 233), QColor(0xF0, 0xF0, 0xFF), false);
    // A translucent panel lies over the backing's first fill, not over the window.
    Chart *translucent = curve(&window, QRect(640, 5, 320, 240), QColor(255, 255, 0, 120), false);
    // Covered in part by an opaque sibling above it.
    Chart *covered = curve(&window, QRect(3, 260, 320, 240), QColor(0xD4, 0xD0, 0xC8), true);
    auto *cover = new QWidget(&window);
    cover->setGeometry(250, 400, 120, 150);
    cover->setAutoFillBackground(true);
    // In a scrolled area: one chart wholly in view, one cut by the view's edge.
    auto *area = new QScrollArea(&window);
    area->setGeometry(380, 260, 600, 290);
    auto *content = new QWidget;
    content->resize(1200, 900);
    Chart *inView = curve(content, QRect(100, 150, 300, 220), QColor(0xD4, 0xD0, 0xC8), true);
    Chart *cut = curve(content, QRect(500, 150, 320, 240), QColor(0xD4, 0xD0, 0xC8), false);
    area->setWidget(content);
    area->horizontalScrollBar()->setValue(90);
    area->verticalScrollBar()->setValue(140);
    window.show();
    QApplication::processEvents();

    const QRect viewport(area->viewport()->mapTo(&window, QPoint(0, 0)), area->viewport()->size());
    auto visible = [&](Chart *c) {
        const QRect inWindow(c->mapTo(&window, QPoint(0, 0)), c->size());
        return (inWindow & viewport).translated(-inWindow.topLeft());
    };
    const QRect cutShown = visible(cut);
    ASSERT_TRUE(visible(inView) == inView->rect());
    ASSERT_TRUE(!cutShown.isEmpty() && cutShown != cut->rect());
    const QRegion coveredShown = QRegion(covered->rect()) - QRect(cover->geometry()).translated(-covered->pos());

    Chart *all[] = {kept, drawing, translucent, covered, inView, cut};
    const QRegion shown[] = {kept->rect(), drawing->rect(), translucent->rect(), coveredShown, inView->rect(), cutShown};
    QRegion charts;
    for (int k = 0; k < 6; ++k)
        charts += shown[k].translated(all[k]->mapTo(&window, QPoint(0, 0)));
    for (int cycle = 1; cycle <= 4; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        int before[6];
        for (int k = 0; k < 6; ++k) {
            before[k] = all[k]->directPaints();
            step(all[k], cycle);
        }
        const QImage old = windowPicture(window);
        QApplication::processEvents();
        // Nothing written beside the charts' shown parts (the cover, the scrolled area's frame and bars).
        const QImage now = windowPicture(window);
        int outside = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                if (now.pixel(x, y) != old.pixel(x, y) && !charts.contains(QPoint(x, y)))
                    ++outside;
        EXPECT_EQ(outside, 0);
        // Drawn straight into the window where the whole chart is shown with an opaque panel.
        EXPECT_EQ(kept->directPaints(), before[0] + 1);
        EXPECT_EQ(drawing->directPaints(), before[1] + 1);
        EXPECT_EQ(inView->directPaints(), before[4] + 1);
        EXPECT_EQ(translucent->directPaints(), before[2]);
        EXPECT_EQ(covered->directPaints(), before[3]);
        EXPECT_EQ(cut->directPaints(), before[5]);
        expectShowsBacking(window, kept, kept->rect(), "kept layer");
        expectShowsBacking(window, drawing, drawing->rect(), "drawing handlers");
        expectShowsBacking(window, translucent, translucent->rect(), "translucent panel");
        expectShowsBacking(window, covered, coveredShown, "covered");
        expectShowsBacking(window, inView, inView->rect(), "scrolled, in view");
        expectShowsBacking(window, cut, cutShown, "scrolled, cut");
    }

    // Painted again unchanged: from the backing, which the window shows.
    const int direct = kept->directPaints();
    kept->update();
    QApplication::processEvents();
    EXPECT_EQ(kept->directPaints(), direct);
    expectShowsBacking(window, kept, kept->rect(), "unchanged");

    // A change repainted in part first: that part from the backing, then the rest.
    step(drawing, 9);
    const QRect part(40, 30, 90, 70);
    drawing->repaint(part);
    expectShowsBacking(window, drawing, part, "repainted in part");
    QApplication::processEvents();
    expectShowsBacking(window, drawing, drawing->rect(), "then whole");

    // An XOR overlay over a picture drawn into the window, drawn twice to erase.
    step(kept, 10);
    QApplication::processEvents();
    const QImage plain = windowPicture(window);
    EXPECT_EQ(kept->directPaints(), direct + 1);
    auto cursor = [&](QPainter &p) {
        p.setPen(QPen(QColor(0x7F, 0x3F, 0x1F), 1));
        p.drawLine(kept->plotRect().left() + 50, kept->plotRect().top(), kept->plotRect().left() + 50,
                   kept->plotRect().bottom());
    };
    kept->drawOverlay(cursor);
    QApplication::processEvents();
    expectShowsBacking(window, kept, kept->rect(), "overlay");
    const QPoint on = kept->mapTo(&window, QPoint(kept->plotRect().left() + 50, kept->plotRect().center().y()));
    EXPECT_NE(windowPicture(window).pixel(on), plain.pixel(on));
    kept->drawOverlay(cursor);
    QApplication::processEvents();
    EXPECT_EQ(windowPicture(window), plain);
    saveGallery(plain, "on_a_window");
}
