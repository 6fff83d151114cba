#pragma once
// The base of mimic objects shown as a speed button: the hover and press state the mouse drives,
// the click on a left release over the button and the drawing of the button in its look.
#include "JVControls.h"

#include <QString>

class TSpeedButtonControl : public TControl {
    Q_OBJECT
  public:
    explicit TSpeedButtonControl(QWidget *owner);

  protected:
    // A left press released over the button.
    virtual void Click() = 0;
    // Draws the button over the whole widget in the current hover, press and enabled state.
    void PaintSpeedButton(bool flat, bool transparent, const TFont &font, const QString &caption);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

    bool hover_ = false;
    bool pressed_ = false;
};
