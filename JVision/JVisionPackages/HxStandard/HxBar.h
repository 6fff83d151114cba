#pragma once
// "Столбик": a bar indicator of an analog passport, its scale from the measuring borders or its own
// range, lines at the warning and alarm borders, zone colours.
#include "HxBarDraw.h"
#include "HxControl.h"

#include <optional>

class THxBar : public THxPasspControl {
    Q_OBJECT
    Q_PROPERTY(THxControl::THxOrientation Orientation MEMBER Orientation NOTIFY PropertyChanged)
    Q_PROPERTY(double MinValue MEMBER MinValue NOTIFY PropertyChanged)
    Q_PROPERTY(double MaxValue MEMBER MaxValue NOTIFY PropertyChanged)
    Q_PROPERTY(bool UseMeasuringBorders MEMBER UseMeasuringBorders NOTIFY PropertyChanged)
    Q_PROPERTY(TColor BarColor MEMBER BarColor NOTIFY PropertyChanged)
    Q_PROPERTY(TColor Color MEMBER Color NOTIFY PropertyChanged)
    Q_PROPERTY(bool AlarmColors MEMBER AlarmColors NOTIFY PropertyChanged)
    Q_PROPERTY(bool ShowBorders MEMBER ShowBorders NOTIFY PropertyChanged)
    Q_PROPERTY(bool ShowValue MEMBER ShowValue NOTIFY PropertyChanged)
    Q_PROPERTY(int Decimals MEMBER Decimals NOTIFY PropertyChanged)
    Q_PROPERTY(TFont Font MEMBER Font NOTIFY PropertyChanged)
  public:
    Q_INVOKABLE explicit THxBar(QWidget *owner);

    THxOrientation Orientation = boVertical;
    double MinValue = 0;
    double MaxValue = 100;
    bool UseMeasuringBorders = true;
    TColor BarColor = 0x00FF00;
    TColor Color = 0xFFFFFF;
    bool AlarmColors = true;
    bool ShowBorders = true;
    bool ShowValue = true;
    int Decimals = 1;
    TFont Font = DefaultFont();

  Q_SIGNALS:
    void PropertyChanged();

  protected:
    std::vector<std::pair<const char *, QString>> PropertyTable() const override;
    void PropertiesChanged() override;
    void StateChanged() override;
    void paintEvent(QPaintEvent *event) override;

  private:
    THxBarLook Look();
    // The value's text, formatted again only when the value or the decimals change.
    const QString &ValueText(double value, int decimals);
    double textValue_ = 0;
    int textDecimals_ = -1;
    QString valueText_;
    std::optional<THxBarLook> shownLook_; // the look of the last repaint asked for
};

inline constexpr TGUID kHxBarId = TGUID::parse("{4180F92C-06E8-4A1F-9B1D-9172066F79D2}");
