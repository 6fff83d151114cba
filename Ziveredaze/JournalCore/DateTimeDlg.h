#pragma once
// The date and time dialog of the date, time and date-and-time fields.
#include <QDialog>

#include <cstdint>

class QCalendarWidget;
class QTimeEdit;
class QPushButton;

class TfrmDateTime : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDateTime(QWidget *parent = nullptr);
    QCalendarWidget *MonthCalendar;
    QTimeEdit *TimePicker;
    QPushButton *BtnOk;
    QPushButton *BtnCncl;
};

// value in and out (date-time number), dataType 12 date, 13 time, anything else both. Returns the
// modal result (1 OK, 2 cancel); the value changes only on 1.
int EditDateTime(double &value, int32_t dataType, QWidget *parent = nullptr);
