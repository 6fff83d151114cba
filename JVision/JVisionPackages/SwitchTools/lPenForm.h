#pragma once
// "Свойства линии": the property form of TLLines with a live preview drawn by DrawLine.
#include "lPenUnit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace switchtools {

class TLinesForm : public QDialog {
    Q_OBJECT
  public:
    explicit TLinesForm(TLLines *element, QWidget *parent = nullptr);

    QScrollArea *ScrollBox1;
    QWidget *PaintBox1;
    QComboBox *CBDirection;
    QComboBox *CBExLineType;
    QSpinBox *RxSpinEditLineWidth;
    QFrame *Shape1;
    QToolButton *RxSpeedButton1;
    QComboBox *CBExLeftEndLine;
    QComboBox *CBExRightEndLine;
    QSpinBox *RxSELArrowWidht;
    QSpinBox *RxSERArrowWidth;
    QSpinBox *RxSELArrowHeight;
    QSpinBox *RxSERArrowHeight;
    QCheckBox *CBoxLEnd;
    QCheckBox *CBoxREnd;
    QPushButton *ButtonApply;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void LoadControls();
    void DirectionChange();
    void EndTypeChange(bool first);
    void SizeChange(QSpinBox *sender);
    void ColorClick();
    void Changed();
    void PaintPreview();
    void Apply();
    void SetSwatch(TColor color);
    void SetSizeSpinsEnabled(bool ends, bool heights);

    TLLines *element_;
    TLineOption work_;
    bool loading_ = false;
    bool loaded_ = false;
    // The user picked another direction; the element is marked when it is applied.
    bool directionPending_ = false;
};

} // namespace switchtools
