#pragma once
// The day-period diagram: the days of a period as columns under a side bar of dates, one line per
// position (a project) with its caption in the header on the left, and the items as bars over the
// days they span on their position's line.
#include "CalendarItem.h"

#include <QAbstractScrollArea>
#include <QStringList>

class TDayDiagram : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit TDayDiagram(QWidget *parent = nullptr);

    // The period shown, whole days (TDateTime days), both included.
    void SetPeriod(int32_t first, int32_t last);
    int32_t PeriodStart() const { return first_; }
    int32_t PeriodEnd() const { return last_; }
    int32_t PeriodDays() const { return last_ - first_ + 1; }

    // Caption 0 names the lines; caption i + 1 is the caption of position i.
    QStringList &Captions() { return captions_; }
    const QStringList &Captions() const { return captions_; }
    int Positions() const { return positions_; }
    void SetPositions(int count);

    // Dates written horizontally (side bar 20 pixels high) or rotated (60).
    void SetRotatedDates(bool rotated);
    bool RotatedDates() const { return rotated_; }
    int SideBarWidth() const { return rotated_ ? 60 : 20; }
    int HeaderTextHeight() const { return headerTextHeight_; }
    void SetHeaderTextHeight(int h);
    int HeaderHeight() const { return headerHeight_; }
    // A changed header height goes back to the header text height.
    void SetHeaderHeight(int h);

    CalendarItems &Items() { return items_; }
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    // The selected cell: position and day offset in the period, -1 when none.
    int SelectedPosition() const { return selPosition_; }
    int SelectedDayOffset() const { return selDay_; }
    void ClearSelectedCell();
    // Scrolls the day into view (centred when it was outside).
    void EnsureDayVisible(int dayOffset);
    void CentreDay(int dayOffset);

    // Geometry in viewport coordinates.
    QRect ItemRect(const CalendarItem *item) const;
    QRect CellRect(int position, int dayOffset) const;
    CalendarItem *ItemAt(const QPoint &pos) const;
    bool CellAt(const QPoint &pos, int &position, int &dayOffset) const;

  signals:
    void ItemSelected(CalendarItem *item);
    void ItemDoubleClicked(CalendarItem *item);
    void CellSelected(int position, int dayOffset);
    void ContextMenuAt(const QPoint &globalPos);
    void HeaderHeightChanged();

  protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *) override;
    bool viewportEvent(QEvent *e) override;

  private:
    struct Line {
        int top = 0;
        int height = 0;
    };
    struct Placed {
        CalendarItem *item;
        QRect box; // content coordinates
    };
    int dayWidth() const;
    int laneHeight() const;
    std::vector<Line> lines(std::vector<Placed> *placed) const;
    int contentWidth() const;
    int contentHeight() const;
    void updateScrollBars();
    QPoint contentOf(const QPoint &viewportPos) const;
    QPoint viewportOf(const QPoint &contentPos) const;
    void changed();

    int32_t first_ = 0;
    int32_t last_ = 6;
    QStringList captions_;
    int positions_ = 0;
    bool rotated_ = false;
    int headerTextHeight_ = 130;
    int headerHeight_ = 130;
    CalendarItems items_;
    int updating_ = 0;
    int selPosition_ = -1;
    int selDay_ = -1;
};
