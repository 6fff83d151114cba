#pragma once
// " Период отображения": the diagram's period chosen on two month calendars.
#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;

class TDiagramPeriodForm : public QDialog {
    Q_OBJECT
  public:
    explicit TDiagramPeriodForm(QWidget *parent = nullptr);
    void SetPeriod(const QDate &start, const QDate &end);
    QDate StartDate() const;
    QDate EndDate() const;

    QCalendarWidget *MonthCalendar1;
    QCalendarWidget *MonthCalendar2;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
};
