#pragma once
// The common element frame of the property forms: the four direction buttons, "Масштаб :",
// "Толщина :", "Рабочее напряжение :" (a voltage class combo), "Использовать привязку к
// паспортам" and the preview box, in which the form shows its preview element.
#include "FrameComboBoxClassVoltage.h"
#include "FrameEvents.h"

#include <QFrame>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace switchtools {

class TFrameElcProp : public QFrame {
    Q_OBJECT
  public:
    explicit TFrameElcProp(QWidget *parent = nullptr);

    void SetOnUseLink(TFrameChangeEvent onUseLink) { onUseLink_ = std::move(onUseLink); }
    void SetOnScaleDirectionChange(TFrameChangeEvent onChange) { onScaleDirection_ = std::move(onChange); }

    // The pressed direction button: 0 SBAngle0, 1 SBAngle180, 2 SBAngle270, 3 SBAngle90 (the
    // order of the direction enumerations); -1 when none is pressed.
    int GetDirection() const;
    // Presses the button of the direction (none for another value).
    void SetDirection(int direction);
    QToolButton *DirectionButton(int direction) const;
    double GetScale() const;
    int GetElWidth() const;
    bool GetUseLink() const;
    // The setters do not call the callbacks.
    void SetScale(double scale);
    void SetElWidth(int width);
    void SetUseLink(bool useLink);

    // The widget the preview element is placed on (at (4, 4)); the box scrolls when it is larger.
    QWidget *PreviewParent() const { return previewParent_; }

    void CheckBoxUseLinkClick();
    void SBAngleClick();
    void RxSEScaleChange();
    void RxSEWidthChange();

    QGroupBox *GroupBoxDirection = nullptr;
    QToolButton *SBAngle0 = nullptr;
    QToolButton *SBAngle180 = nullptr;
    QToolButton *SBAngle270 = nullptr;
    QToolButton *SBAngle90 = nullptr;
    QLabel *LabelScale = nullptr;
    QDoubleSpinBox *RxSEScale = nullptr;
    QLabel *LabelWidth = nullptr;
    QSpinBox *RxSEWidth = nullptr;
    QLabel *LabelClass = nullptr;
    TFrameCBVoltClass *FrameCBVoltClass1 = nullptr;
    QCheckBox *CheckBoxUseLink = nullptr;
    QScrollArea *ScrollBox1 = nullptr;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void fitPreview();

    QWidget *previewParent_ = nullptr;
    TFrameChangeEvent onUseLink_;
    TFrameChangeEvent onScaleDirection_;
};

} // namespace switchtools
