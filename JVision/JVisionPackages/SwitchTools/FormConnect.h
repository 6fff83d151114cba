#pragma once
// "Свойства соединит. элементов": the property form of TElcConnect.
#include "ConnectElmt.h"

#include <QDialog>

class QButtonGroup;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace switchtools {

class TFrameBottom1;
class TFrameCBVoltClass;

class TFormConnects : public QDialog {
    Q_OBJECT
  public:
    explicit TFormConnects(QWidget *parent = nullptr);

    // Places the form at the screen point and takes the element and a copy of its settings.
    void InitForm(int x, int y, TElcConnect *element);

    QGroupBox *RGConnectType;
    QRadioButton *RBCrossing;
    QRadioButton *RBPoint;
    QGroupBox *GBDirection;
    QToolButton *SBAngle0;
    QToolButton *SBAngle180;
    QToolButton *SBAngle270;
    QToolButton *SBAngle90;
    QGroupBox *RGPointStyle;
    QRadioButton *RBContour;
    QRadioButton *RBSolid;
    TFrameCBVoltClass *FrameCBVoltClass1;
    QDoubleSpinBox *RxSEScale;
    TFrameBottom1 *FrameBottom11;
    QPushButton *ButtonApply;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void FormShow();
    void SomethingChanged();
    void SBAngleClick(TElcConnect::TDirection direction);
    void Apply();

    TElcConnect *element_ = nullptr;
    TElcConnect::TConnectProps props_;
    QButtonGroup *angles_;
    bool loading_ = false;
    bool shown_ = false;
};

} // namespace switchtools
