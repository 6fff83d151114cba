#pragma once
// Manual input of a metering point's readings at the start of a day: A+, A-, R+ and R- of the
// summed tariff, written into the point's metering archive through the host record.
#include "ASCUEaddonUnit.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TInputDialog : public QDialog {
    Q_OBJECT
  public:
    TInputDialog(const TASCUEAddonInit &api, int32_t pointId, double date, QWidget *parent = nullptr);
    // The chosen day (00:00, local).
    double Date() const;

    QDateEdit *EdDate;
    QLineEdit *EdAdirect, *EdAback, *EdRdirect, *EdRback;
    QPushButton *BtnOk, *BtnCancel;

  private:
    void save();
    const TASCUEAddonInit &api_;
    int32_t point_;
};

// Writes the readings (value kind -> value) at the start of the local day; empty on success,
// else the reason.
QString WriteDayReadings(const TASCUEAddonInit &api, int32_t pointId, double day,
                         const std::vector<std::pair<int, float>> &values);
