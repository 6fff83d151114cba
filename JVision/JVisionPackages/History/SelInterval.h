#pragma once
// A begin and end chooser: a date and a time picker for each end, "Сейчас" and a switch that
// keeps the interval's width. OK and Cancel accept and reject the dialog.
#include "JVMOI.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QTimeEdit;
class QPushButton;

class TIntervalSelectForm : public QDialog {
    Q_OBJECT
  public:
    explicit TIntervalSelectForm(QWidget *parent = nullptr);

    TDateTime Begin = 0, End = 0;
    void SetBegTime(TDateTime t);
    void SetEndTime(TDateTime t);

    QDateEdit *BegDate, *EndDate;
    QTimeEdit *BegTime, *EndTime;
    QCheckBox *KeepWidthBox;
    QPushButton *NowButton, *OkButton, *CancelButton;

    // The local time of "Сейчас"; the clock unless a test sets it.
    static std::function<TDateTime()> NowProvider;

  private:
    void ShowBegin();
    void ShowEnd();
    TDateTime FromPickers(QDateEdit *date, QTimeEdit *time) const;
};
