#pragma once
// The small dialog of the passport commands: a shift of the passport numbers, or a new station
// or group number.
#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

class TShiftPasspForm : public QDialog {
    Q_OBJECT
  public:
    enum class Variant { Shift, Station, Group };
    explicit TShiftPasspForm(Variant variant, QWidget *parent = nullptr);

    // The value on "ОК"; on cancel 0 for the shift and -1 for the station and the group.
    static int Ask(Variant variant, QWidget *parent = nullptr);

    QLabel *Label = nullptr;
    QSpinBox *SpinEdit = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
