#pragma once
// The dialog in which the user types the shown interval (local times).
#include "JVMOI.h"

#include <QDateEdit>
#include <QDialog>
#include <QRadioButton>
#include <QTimeEdit>
#include <vector>

class THistoryTrendFrame;

class TIntervalForm : public QDialog {
    Q_OBJECT
  public:
    TIntervalForm(TDateTime begin, TDateTime end, THistoryTrendFrame *frame, QWidget *parent = nullptr);

    std::vector<QRadioButton *> rgIntervalType; // "1 минута" ... "произвольно"
    QDateEdit *BegDatePicker, *EndDatePicker;
    QTimeEdit *BegTimePicker, *EndTimePicker;
    QPushButton *btnNow, *BtnOK, *BtnCancel, *ApplyBtn;
    TDateTime FBegin, FEnd; // local

    void rgIntervalTypeClick(int index);
    void btnNowClick();
    void BegDatePickerChange();
    void ApplyBtnClick();
    TDateTime pickers(QDateEdit *d, QTimeEdit *t) const;

  private:
    void showBegin(TDateTime t);
    void showEnd(TDateTime t);
    THistoryTrendFrame *frame_;
    bool filling_ = false;
};

// Shows the dialog; on OK begin and end (local times) take its values.
bool DefineInterval(TDateTime &begin, TDateTime &end, THistoryTrendFrame *frame);
// The dialog DefineInterval shows, while it is open (tests drive it through this).
extern TIntervalForm *ActiveIntervalForm;
