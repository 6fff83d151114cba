#pragma once
// The calendar pages of the record frame: the month view (mode 1) and the day-period diagram
// (mode 2) over the record list's rows, the period buttons on the journals frame's title panel, and
// what a new record takes from the calendar. The record frame places the views and switches modes.
#include "CalendarSettings.h"
#include "DayDiagram.h"
#include "MonthView.h"

#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QString>

#include <vector>

class QToolButton;
class QWidget;
struct RecordRow;
struct planner_info_t;

// What the calendar asks of the record list it shows.
class CalendarRecords {
  public:
    virtual ~CalendarRecords() = default;
    // Every row in list order.
    virtual std::vector<RecordRow *> CalendarRows() const = 0;
    virtual bool IsRowSelected(const RecordRow &row) const = 0;
    // The display text of a column (column 0 is the hidden empty column).
    virtual QString CellText(const RecordRow &row, int column) const = 0;
    // The data type of a column's field (0 for none).
    virtual int32_t ColumnDataType(int column) const = 0;
    // The record's row colour (-1 when none).
    virtual int32_t RowColour(const RecordRow &row) const = 0;
    // The list's selection becomes exactly these rows (none: cleared).
    virtual void SelectOnlyRows(const std::vector<RecordRow *> &rows) = 0;
    // "Изменить запись..." of the journals frame.
    virtual void RunEditAction() = 0;
    // The record list's popup menu at a screen position.
    virtual void PopupRecordMenu(const QPoint &globalPos) = 0;
};

class TCalendarPages : public QObject {
    Q_OBJECT
  public:
    // The views are made without a parent: the record frame takes them.
    TCalendarPages(QWidget *frame, CalendarRecords &records);
    ~TCalendarPages() override;

    // The journal's settings (owned by the journals frame) and its field list; the settings' period
    // becomes the current period.
    void SetPlannerView(planner_view_t *view);
    planner_view_t *PlannerView() const { return view_; }
    // The title panel that receives the period buttons, and the fast-search edit.
    void SetPeriodPanel(QWidget *panel);

    // Entering mode 1 or 2 builds its view (and shows the period buttons for 2); leaving it removes
    // its items and hides the buttons.
    void EnterMode(int mode);
    void LeaveMode(int mode);
    int CalendarMode() const { return mode_; }
    // The view of a mode (none for 0).
    QWidget *View(int mode) const;
    void BuildCalendar(bool show);
    // After a record was edited or added: its item made, moved or (when its dates no longer read)
    // removed.
    void UpdateCalendarItem(RecordRow &row);
    void DeleteSelectedCalendarItems();
    // Forgets the items of rows about to be deleted or cleared.
    void ForgetRows(const std::vector<RecordRow *> &rows);
    // For a new record: the day chosen in the view, the chosen project and its colour text.
    double SelectedCalendarDate() const;
    QString SelectedProject() const;
    QString SelectedProjectColour() const;
    // The new-record prefill from the calendar: active while a calendar with use on is shown.
    void FillPlannerInfo(planner_info_t &info) const;

    // The diagram's period moves by the step ("<" -1, ">" 1); the period dialog.
    void ShiftDiagram(int direction);
    void ChangeDiagramPeriod();
    // The current period (days) of the diagram.
    int32_t CurrentPeriod() const { return period_; }

    TMonthView *MonthView() const { return month_; }
    TDayDiagram *Diagram() const { return diagram_; }
    QToolButton *PrevButton() const { return btnPrev_; }
    QToolButton *NextButton() const { return btnNext_; }
    QToolButton *PeriodButton() const { return btnPeriod_; }

  private:
    QString cell(const RecordRow &row, const planner_entry_t &e) const;
    bool hasIndex(const planner_entry_t &e) const { return e.use && e.index >= 1; }
    bool parseDates(const RecordRow &row, double &start, double &end) const;
    CalendarItems *items() const;
    CalendarItem *makeItem(RecordRow &row, bool isNew);
    void fill(int month, int year, double anchor);
    void fillRange(int32_t first, int32_t last);
    void resetCaptions();
    void updatePositions();
    void selectRowsOfDay(const QDate &day);
    void clearItems();
    void showPeriodButtons(bool show);

    QWidget *frame_;
    CalendarRecords &records_;
    planner_view_t *view_ = nullptr;
    int mode_ = 0;
    int32_t period_ = 7;
    std::vector<QPointer<QWidget>> owned_; // deleted with the pages wherever they were placed
    TMonthView *month_;
    TDayDiagram *diagram_;
    QToolButton *btnPrev_;
    QToolButton *btnNext_;
    QToolButton *btnPeriod_;
};
