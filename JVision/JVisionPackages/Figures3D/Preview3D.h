#pragma once
// The editors' live 3-D view: a plain widget that shows the scene rendered off screen into a
// picture of its own size (so it works without a display), with the mouse handed to the editor.
#include "Scene3D.h"

#include <QWidget>
#include <functional>

class TPreview3D : public QWidget {
    Q_OBJECT
  public:
    explicit TPreview3D(QWidget *parent = nullptr);

    scene3d::Scene Scene;
    // A scene kept by the owner, shown in place of Scene when set.
    const scene3d::Scene *External = nullptr;
    // The view's zoom over the objects' framing.
    float SceneScale = 1;
    QColor Background = Qt::white;

    // Renders the scene again and repaints.
    void Refresh();
    const QImage &Picture() const { return picture_; }
    int RenderCount() const { return renders_; }

    std::function<void(QMouseEvent *)> OnMouseDown, OnMouseMove, OnMouseUp;
    std::function<void()> OnAfterRender;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    QImage picture_;
    int renders_ = 0;
};
