/*
 * Declares a swatch that shows a TColor and signals a click, and a modal dialog that uses three of
 * them beside passport frames and spin boxes. The dialog works on a TAllPowerVector it does not
 * own, so the object must outlive it.
 */
#pragma once
// The settings dialog of the full power vector.
#include "JVMOI.h"

#include <QDialog>
#include <QFrame>

class QPushButton;
class QRadioButton;
class QSpinBox;
class TAllPowerVector;

namespace et {

class TFramePassp;

// A colour swatch: releasing the mouse on it (while enabled) acts as its button.
class TColorSwatch : public QFrame {
    Q_OBJECT
  public:
    explicit TColorSwatch(QWidget *parent);
    TColor Color = 0;
    void SetColor(TColor c) {
        Color = c;
        update();
    }
  Q_SIGNALS:
    void Released();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TfrmAllPowerVectorCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmAllPowerVectorCfg(TAllPowerVector *object, bool adding);

    // Writes the state of the widgets and font_ into the object, which the dialog leaves unchanged
    // until then.
    void TakeOver();
    // True once TakeOver has run, whichever way the dialog closes afterwards.
    bool TakenOver() const { return takenOver_; }

    TFramePassp *FramePasspActivePower, *FramePasspReactivePower;
    QSpinBox *RxSpEdAxisWidth, *RxSpEdVectorWidth;
    TColorSwatch *ShpAxisColor, *ShpVectorColor, *ShpColorBack;
    QPushButton *BtnAxisColor, *BtnAxisFont, *BtnVectorColor, *BtnColorBack;
    QRadioButton *RdBtnBackTransp, *RdBtnColorBack;
    QPushButton *BtnOk, *BtnCncl, *BtnApply;

  private:
    void enableApply();
    void chooseColor(TColorSwatch *swatch);
    void backClick();

    TAllPowerVector *object_;
    bool adding_;
    bool takenOver_ = false;
    // The axis font being edited; no widget holds it.
    TFont font_;
};

bool ShowAllPowerVectorCfg(TAllPowerVector *object, bool adding, int x, int y);

} // namespace et
