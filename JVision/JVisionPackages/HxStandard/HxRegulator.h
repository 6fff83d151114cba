#pragma once
// "Регулятор": a track with a knob at the polled value of an analog passport. In work mode the
// knob is dragged or moved by the keys; on release the target value is written (after a question
// when Confirm is on); a refused write puts the knob back to the polled value.
#include "HxControl.h"

#include <optional>

class THxRegulator : public THxPasspControl {
    Q_OBJECT
    Q_PROPERTY(THxRegulatorOrientation Orientation MEMBER Orientation NOTIFY PropertyChanged)
    Q_PROPERTY(double MinValue MEMBER MinValue NOTIFY PropertyChanged)
    Q_PROPERTY(double MaxValue MEMBER MaxValue NOTIFY PropertyChanged)
    Q_PROPERTY(bool UseMeasuringBorders MEMBER UseMeasuringBorders NOTIFY PropertyChanged)
    Q_PROPERTY(double Step MEMBER Step NOTIFY PropertyChanged)
    Q_PROPERTY(int Decimals MEMBER Decimals NOTIFY PropertyChanged)
    Q_PROPERTY(bool ShowValue MEMBER ShowValue NOTIFY PropertyChanged)
    Q_PROPERTY(bool Confirm MEMBER Confirm NOTIFY PropertyChanged)
    Q_PROPERTY(TColor Color MEMBER Color NOTIFY PropertyChanged)
    Q_PROPERTY(TFont Font MEMBER Font NOTIFY PropertyChanged)
  public:
    enum THxRegulatorOrientation { roHorizontal, roVertical };
    Q_ENUM(THxRegulatorOrientation)

    Q_INVOKABLE explicit THxRegulator(QWidget *owner);

    THxRegulatorOrientation Orientation = roHorizontal;
    double MinValue = 0;
    double MaxValue = 100;
    bool UseMeasuringBorders = true;
    double Step = 1;
    int Decimals = 1;
    bool ShowValue = true;
    bool Confirm = true;
    TColor Color = int32_t(0x8000000F); // clBtnFace
    TFont Font = DefaultFont();

  Q_SIGNALS:
    void PropertyChanged();

  protected:
    std::vector<std::pair<const char *, QString>> PropertyTable() const override;
    void PropertiesChanged() override;
    void StateChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

  private:
    struct Range {
        double min = 0, max = 100;
        bool valid() const { return max > min; }
    };
    Range CurrentRange();
    QRect Track() const;
    int KnobSize() const { return Scaled(10); }
    // The knob's position for a value, and the value at a point (snapped to Step, clamped).
    double PosOf(double value, const Range &r) const;
    double ValueAt(const QPoint &point, const Range &r) const;
    double Snap(double value, const Range &r) const;
    // The value the knob stands at: held target, a written value not yet polled, or the polled one.
    std::optional<double> KnobValue() const;
    std::optional<double> Polled() const;
    void Release();
    void ShowState();

    bool held_ = false;
    bool keyHeld_ = false;
    double target_ = 0;
    std::optional<double> pending_; // written, until the next poll
};

inline constexpr TGUID kHxRegulatorId = TGUID::parse("{48F58331-0A59-4E2D-9078-F23C97787C69}");
