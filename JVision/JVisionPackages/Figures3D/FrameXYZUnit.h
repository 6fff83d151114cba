#pragma once
// TFrameXYZ: one X/Y/Z triple of reals (a scale, a position, a rotation, a camera or light
// position) in a group box; it tells its owner which of the three numbers changed.
#include <QGroupBox>
#include <functional>

class QDoubleSpinBox;
class QLabel;

class TFrameXYZ : public QGroupBox {
    Q_OBJECT
  public:
    explicit TFrameXYZ(QWidget *parent = nullptr);

    // 1, 2 or 3 after a change of X, Y or Z; 0 after SetParams; 255 after SetNumActionNil.
    uint8_t ChangedAxis = 0;

    // Sets X, Y and Z in turn (each a change of its axis), then the changed axis 0: the notifier
    // runs four times.
    void SetParams(float x, float y, float z);
    // The caption; with noLimit the edits take any value (without it 0 to 99).
    void SetPropertes(const QString &caption, bool noLimit);
    void SetNumActionNil() { ChangedAxis = 255; }
    float GetParamX() const;
    float GetParamY() const;
    float GetParamZ() const;
    void SetOnParamChange(std::function<void(TFrameXYZ *)> notifier) { notifier_ = std::move(notifier); }
    void SetNewFontColor(const QColor &color);
    void SetNewIncrement(float step);

    QLabel *Label25, *Label26, *Label27;
    QDoubleSpinBox *RxSpinEditX, *RxSpinEditY, *RxSpinEditZ;

  private:
    void RxSpinEditChange(int tag);
    std::function<void(TFrameXYZ *)> notifier_;
};
