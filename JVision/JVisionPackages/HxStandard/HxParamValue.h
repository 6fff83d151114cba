#pragma once
// "Значение параметра": the value of an analog or discrete passport as text, the error mark of a
// bad state with the long text as tool tip, zone colours, and the control dialog on a click.
#include "HxControl.h"

class THxParamValue : public THxPasspControl {
    Q_OBJECT
    Q_PROPERTY(TFont Font MEMBER Font NOTIFY PropertyChanged)
    Q_PROPERTY(TColor Color MEMBER Color NOTIFY PropertyChanged)
    Q_PROPERTY(bool Transparent MEMBER Transparent NOTIFY PropertyChanged)
    Q_PROPERTY(THxControl::TAlignment Alignment MEMBER Alignment NOTIFY PropertyChanged)
    Q_PROPERTY(int Decimals MEMBER Decimals NOTIFY PropertyChanged)
    Q_PROPERTY(bool ShowUnits MEMBER ShowUnits NOTIFY PropertyChanged)
    Q_PROPERTY(bool AlarmColors MEMBER AlarmColors NOTIFY PropertyChanged)
    Q_PROPERTY(bool AllowControl MEMBER AllowControl NOTIFY PropertyChanged)
    Q_PROPERTY(bool AlternativeLimits MEMBER AlternativeLimits NOTIFY PropertyChanged)
  public:
    Q_INVOKABLE explicit THxParamValue(QWidget *owner);

    TFont Font = DefaultFont();
    TColor Color = 0xFFFFFF;
    bool Transparent = false;
    TAlignment Alignment = taRightJustify;
    int Decimals = 2; // 0 to 10
    bool ShowUnits = true;
    bool AlarmColors = false;
    bool AllowControl = false;
    bool AlternativeLimits = false;

  Q_SIGNALS:
    void PropertyChanged();

  protected:
    std::vector<std::pair<const char *, QString>> PropertyTable() const override;
    void PropertiesChanged() override;
    void StateChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

  private:
    void Refresh();
    int decimals() const { return std::clamp(Decimals, 0, 10); }

    QString text_;
    QColor textColor_;
    int cursor_ = 0; // the screen cursor set last
};

inline constexpr TGUID kHxParamValueId = TGUID::parse("{A11EED57-5D05-48E0-A4C6-3364C067E107}");
