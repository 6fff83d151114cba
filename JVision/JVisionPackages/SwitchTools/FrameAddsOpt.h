#pragma once
// How an alarm of the main passport is shown: "Отображать аварийные ситуации", whether a click
// may acknowledge it, the kind of display (group " Вид ") and the colour of the alarm frame.
#include "FrameEvents.h"

#include "JVControls.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;

namespace switchtools {

class TFrameAddsOpt1 : public QFrame {
    Q_OBJECT
  public:
    explicit TFrameAddsOpt1(QWidget *parent = nullptr);

    // Sets the callback; "Разрешить квитировать" then reports through the common check handler too.
    void SetOnSomethingChange(TFrameChangeEvent onChange);

    bool GetAlarmUse() const;
    bool GetCanFixit() const;
    // 0 blinking frame, 1 colour change, 2 frame (the order of the alarm display enumeration).
    int GetViewState() const;
    TColor GetViewColor() const { return color_; }
    // The setters do not call the callback; SetAlarmUse applies CheckAll.
    void SetAlarmUse(bool use);
    void SetCanFixit(bool canFixit);
    void SetViewState(int state);
    void SetViewColor(TColor color);

    void CBAlarmStateClick();
    // "Разрешить квитировать", the " Вид " group and its combo are enabled only while
    // "Отображать аварийные ситуации" is checked.
    void CheckAll();
    // The host's colour choice for the alarm frame, shown in Shape1.
    void SpeedButton1Click();

    QCheckBox *CBAlarmState = nullptr;
    QCheckBox *CBCanFixit = nullptr;
    QGroupBox *GroupBoxView = nullptr;
    QComboBox *CBViewState = nullptr;
    QLabel *Shape1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;

  private:
    void changed();

    TColor color_ = 0x0000FF; // clRed
    TFrameChangeEvent onChange_;
};

} // namespace switchtools
