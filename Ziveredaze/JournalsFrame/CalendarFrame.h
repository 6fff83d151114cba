#pragma once
// The calendar views as the record frame's calendar, and the calendar of a journal's record list:
// its settings, read again whenever the journal's columns are, and its settings dialog.
#include "Calendar.h"
#include "CalendarSettings.h"
#include "RecordListView.h"

#include <QPointer>

#include <memory>

class JournalRecordList;
struct RecordListLinks;
struct planner_info_t;

class TFrameCalendar : public TWidgetFrameCalendar, private CalendarRecords {
  public:
    explicit TFrameCalendar(TWidgetFrame &frame);
    ~TFrameCalendar() override;
    TCalendarPages &Pages() { return *pages_; }

    QWidget *view(int mode) override;
    void setPlannerView(planner_view_t *settings) override;
    void leaveMode(int mode) override;
    void enterMode(int mode) override;
    int PreferredMode() override;
    void BuildCalendar(bool show) override;
    void UpdateCalendarItem(RecordRow *row) override;
    void DeleteSelectedCalendarItems() override;
    void rowsGone(const std::vector<RecordRow *> &rows) override;
    double SelectedCalendarDate() override;
    QString SelectedProject() override;
    QString SelectedProjectColour() override;

  private:
    std::vector<RecordRow *> CalendarRows() const override;
    bool IsRowSelected(const RecordRow &row) const override;
    QString CellText(const RecordRow &row, int column) const override;
    int32_t ColumnDataType(int column) const override;
    int32_t RowColour(const RecordRow &row) const override;
    void SelectOnlyRows(const std::vector<RecordRow *> &rows) override;
    void RunEditAction() override;
    void PopupRecordMenu(const QPoint &globalPos) override;

    TWidgetFrame &frame_;
    std::unique_ptr<TCalendarPages> pages_;
    bool panelPlaced_ = false;
};

// The calendar of a record list: installed into its record frame on construction; the journals
// frame adds its planner links before handing the links to the list.
class JournalCalendar {
  public:
    JournalCalendar(JournalRecordList &list, QWidget *dialogParent);
    // A calendar replaced with its list leaves no period buttons of its own on the title panel.
    ~JournalCalendar();
    // The open journal's settings (cleared when no journal is open).
    planner_view_t View;
    TFrameCalendar *Calendar() const { return calendar_; }

    // hasPlannerView, reloadPlannerView and editPlannerView.
    void AddLinks(RecordListLinks &links);
    void Reload(int32_t journalId);
    // TFormView for the journal: 1 on OK, 2 otherwise.
    int Edit(int32_t journalId);
    // The prefill of a record added while a calendar is shown (inactive otherwise).
    void FillPlannerInfo(planner_info_t &info) const;

  private:
    JournalRecordList &list_;
    QWidget *dialogParent_;
    TFrameCalendar *calendar_;
    QPointer<TWidgetFrame> frame_;
};
