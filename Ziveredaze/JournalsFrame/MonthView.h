#pragma once
// The month view: a grid of six weeks (Monday first) under a title with the month's name, in which
// every item is a bar over the days it spans; a tool tip shows an item's balloon.
#include "CalendarItem.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QToolButton;

class TMonthView : public QWidget {
    Q_OBJECT
  public:
    explicit TMonthView(QWidget *parent = nullptr);

    // The view's date; the month shown is its month. Moving it sends no signal.
    QDate Date() const { return date_; }
    void SetDate(const QDate &date);
    int Month() const { return date_.month(); }
    int Year() const { return date_.year(); }
    // First and last day of the grid.
    QDate FirstShownDay() const;
    QDate LastShownDay() const { return FirstShownDay().addDays(41); }

    CalendarItems &Items() { return items_; }
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    // The box of an item in its first week (null when it is not in the grid).
    QRect ItemRect(const CalendarItem *item) const;
    // The cell of a day of the grid (null outside).
    QRect DayRect(const QDate &day) const;
    CalendarItem *ItemAt(const QPoint &pos) const;
    // The items of a day that find no room in its cell ("+N" in the cell's corner).
    int HiddenOn(const QDate &day) const;
    QDate DayAt(const QPoint &pos) const;

    // The tool tip of an item; ItemBalloon when none is set.
    std::function<QString(const CalendarItem &)> BalloonText;

    QToolButton *PrevButton() const { return prev_; }
    QToolButton *NextButton() const { return next_; }
    QString Title() const;

  signals:
    void ItemSelected(CalendarItem *item);
    void DaySelected(const QDate &day);
    void DayChanged(const QDate &day);
    void MonthChanged();
    void ItemDoubleClicked(CalendarItem *item);
    void DoubleClicked();
    void ContextMenuAt(const QPoint &globalPos);

  protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *) override;

  private:
    struct Placed {
        CalendarItem *item;
        QRect box;
    };
    // The items placed in lanes; hidden: per grid day, the items that found no free lane.
    std::vector<Placed> layoutItems(std::vector<int> *hidden = nullptr) const;
    QRect gridRect() const;
    void moveMonth(int delta);
    void changeDay(const QDate &day);

    QDate date_;
    CalendarItems items_;
    int updating_ = 0;
    QToolButton *prev_;
    QToolButton *next_;
};
