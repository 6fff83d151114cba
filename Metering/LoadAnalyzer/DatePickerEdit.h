#pragma once
// The interval settings dialog of the date pickers, and the date field that the new-chart
// dialog shares with it: a calendar popup without typing, limited to today, whose date can be
// dragged onto another date field.
#include <QDateEdit>
#include <QDialog>
#include <functional>

class QCheckBox;
class QMimeData;
class QPushButton;
class TDateInterval;
class TDatePickers;

// Day numbers (days since 1899-12-30) and dates.
QDate DayToDate(double day);
double DateToDay(const QDate &d);

// The MIME type of a date dragged from a date field: the field's object name.
extern const char *const kMimeDateField;

class TDragDateEdit : public QDateEdit {
    Q_OBJECT
  public:
    explicit TDragDateEdit(QWidget *parent = nullptr);
    TDateInterval *Interval = nullptr;
    // Opens the calendar limited to today.
    void OpenCalendar();
    // A date dropped from another field, handled as if the user had picked it.
    void DropDateFrom(TDragDateEdit *source);
    std::function<void(TDragDateEdit *)> OnPicked;

  protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;

  private:
    TDragDateEdit *sourceOf(const QMimeData *m) const;
    class QCalendarWidget *m_calendar = nullptr;
    QPoint m_press;
    bool m_pressed = false;
};

class TFmDatePickersEdit : public QDialog {
    Q_OBJECT
  public:
    TFmDatePickersEdit(TDatePickers *pickers, QWidget *parent = nullptr);
    TDragDateEdit *DTP1[5] = {};
    TDragDateEdit *DTP2[5] = {};
    QCheckBox *CheckBox[5][5] = {};
    QPushButton *BtnMin1 = nullptr, *BtnMax1 = nullptr, *BtnMin2 = nullptr, *BtnMax2 = nullptr, *BtnClose = nullptr;
    void Refill();
    void SetColumn(bool ends, bool maximum);

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    void fieldChanged(TDragDateEdit *f);
    TDatePickers *m_pickers;
    bool m_filling = false;
};

extern TFmDatePickersEdit *FmDatePickersEdit;
// The pictures of the five data kinds (30-minute, day, month, instantaneous, readings).
QPixmap DataKindPicture(int kind);
