/*
 * Shows a 3-D scene as a finished picture in a plain widget. Refresh renders off screen and stores
 * the result, paintEvent copies it to the window, and a resize renders anew; mouse events go to
 * the owner's callbacks. After a failed rendering the previous picture stays.
 */
#include "Preview3D.h"

#include "Platform/Gdi/Gdi.h"
#include "Platform/Log.h"

#include <QMouseEvent>
#include <QPainter>

TPreview3D::TPreview3D(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreview3D::Refresh() {
    // The scene is rendered as a square of the longer side and then squeezed into the widget: a
    // 300 x 200 view renders 300 x 300.
    const int side = std::max(1, std::max(width(), height()));
    QString why;
    const QImage work = scene3d::Renderer::instance().render(External ? *External : Scene, side, &why, SceneScale);
    if (work.isNull()) {
        platform::log::warning("Figures3D: the editor's view cannot be rendered: " + why.toStdString());
    } else {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Background);
        {
            QPainter p(&image);
            p.drawImage(rect(), work);
        }
        picture_ = image;
        ++renders_;
    }
    update();
    if (OnAfterRender)
        OnAfterRender();
}

void TPreview3D::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Nothing is rendered here, so a missing or outdated picture leaves the plain background.
    if (picture_.isNull() || picture_.size() != size()) {
        painter.fillRect(rect(), Background);
        return;
    }
    platform::gdi::PainterCanvas canvas(painter);
    canvas.Draw(0, 0, picture_);
}

void TPreview3D::resizeEvent(QResizeEvent *) {
    if (width() > 0 && height() > 0)
        Refresh();
}

void TPreview3D::mousePressEvent(QMouseEvent *event) {
    if (OnMouseDown)
        OnMouseDown(event);
}

void TPreview3D::mouseMoveEvent(QMouseEvent *event) {
    if (OnMouseMove)
        OnMouseMove(event);
}

void TPreview3D::mouseReleaseEvent(QMouseEvent *event) {
    if (OnMouseUp)
        OnMouseUp(event);
}
