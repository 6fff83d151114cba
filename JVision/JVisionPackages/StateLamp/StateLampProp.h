#pragma once
// The property form of the pointer indicator, TStateLampPropForm: the passport, the scale's zones
// (in degrees of the whole scale and percent of it), their colours, the layout, the dial's colours
// and sizes. "Применить" writes the form into the indicator.
#include "JVMOI.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TStateLamp;

namespace statelamp {

// The body of TStateLamp::ShowEditWindow: true when the form applied something.
bool ShowPropForm(TStateLamp *lamp, bool adding, int x, int y);

// Up and down arrows beside a number field, with a position between a minimum and a maximum.
class TUpDown : public QWidget {
    Q_OBJECT
  public:
    TUpDown(int min, int max, QWidget *parent);
    int Position() const { return position_; }
    void SetPosition(int v); // limited to min .. max; emits Changed when it moves
    void StepUp() { SetPosition(position_ + 1); }
    void StepDown() { SetPosition(position_ - 1); }
    QToolButton *Up;
    QToolButton *Down;
  Q_SIGNALS:
    void Changed(int position);

  private:
    int min_, max_, position_;
};

class TStateLampPropForm : public QDialog {
    Q_OBJECT
  public:
    explicit TStateLampPropForm(QWidget *parent = nullptr);

    void InitForm(int x, int y, TStateLamp *lamp, bool adding);
    void SetPasspHead(const TPasspHead &head);
    void RefreshInfo();
    // False when a field does not hold a number (the error box was shown; what came before stays).
    bool Apply();
    bool Applied() const { return applied_; }

    TStateLamp *Object = nullptr;
    TPasspHead Head{0, 0, 0, 0};
    QTimer StartTimer;

    QLabel *LblType, *LblId, *LblCipher, *LblName, *LblStation;
    QPushButton *BtnSelect, *BtnInfo;
    QLineEdit *EdTotal, *EdUpAlarm, *EdUpPre, *EdDownPre, *EdDownAlarm;
    TUpDown *UdTotal, *UdUpAlarm, *UdUpPre, *UdDownPre, *UdDownAlarm;
    QFrame *PnlZone1, *PnlZone4, *PnlZone5, *PnlZone3, *PnlZone2;
    QCheckBox *ChBoxAlarmColors, *ChBoxFromPassp;
    QRadioButton *RbTop, *RbLeft, *RbRight;
    QFrame *PnlNeedle, *PnlCenter, *PnlBack, *PnlRim;
    QLineEdit *EdScale, *EdCenter, *EdNeedle, *EdIndent, *EdRim;
    TUpDown *UdScale, *UdCenter, *UdNeedle, *UdIndent, *UdRim;
    QCheckBox *ChBoxTransparent;
    QPushButton *BtnOk, *BtnCancel, *BtnApply;

    static TColor PanelColor(const QFrame *panel);
    static void SetPanelColor(QFrame *panel, TColor color);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

  private:
    void alarmColorsClicked();
    void fromPasspClicked();
    void link(QLineEdit *field, TUpDown *arrows, bool digitsOnly);
    void setPercentFields(int down2, int down3, int up4, int up5);

    bool applied_ = false;
    bool adding_ = false;
    QPoint dragOffset_;
    bool dragging_ = false;
};

} // namespace statelamp
