#pragma once
// A colour square of the settings forms: shows a colour; releasing the mouse on it (when enabled)
// acts as a click.
#include "JVMOI.h"

#include <QFrame>

namespace emo {

class ColorSquare : public QFrame {
    Q_OBJECT
  public:
    explicit ColorSquare(QWidget *parent = nullptr);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    // Enabled with the hand pointer, disabled with the default one.
    void SetActive(bool active);

  Q_SIGNALS:
    void Released();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    TColor color_ = 0;
};

} // namespace emo
