#pragma once
// TOutputViewForm: what to insert for the chosen passports (cipher, name, value, time stamp, units)
// and in which direction.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TOutputViewForm : public QDialog {
    Q_OBJECT
  public:
    TOutputViewForm(int count, QWidget *owner = nullptr);

    QGroupBox *DirectionGroup;
    QRadioButton *VerticalRadio, *HorizontalRadio;
    QCheckBox *CipherBox, *NameBox, *ValueBox, *TimeBox, *UnitsBox;
    QPushButton *OkButton, *CancelButton;

  protected:
    void mousePressEvent(QMouseEvent *event) override;

  private:
    void ticksChanged();
    int count_;
};

struct TOutputView {
    bool Horizontal = false;
    bool Cipher = false, Name = false, Value = true, Units = false, TimeStamp = false;
};

// False at once when count is below 1; true with the choices when the dialog ends with OK.
bool SelectOutputView(int count, TOutputView &view, QWidget *owner = nullptr);
