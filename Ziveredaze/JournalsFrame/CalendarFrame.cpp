/*
 * Connects the calendar pages to a record frame and ties a journal's planner settings to them.
 * TFrameCalendar works in both directions: calls from the frame go on to TCalendarPages, and the
 * pages' questions about rows, text and selection are answered from the frame. JournalCalendar
 * installs a TFrameCalendar in the list's frame, holds the settings the pages point to, and
 * reloads them through the links it adds.
 */
#include "CalendarFrame.h"
#include "FormView.h"
#include "RecordList.h"

#include "DspField.h"

#include <QAction>
#include <QMenu>

// The pages keep this object as their CalendarRecords; their constructor only stores the reference
// and does not call it.
TFrameCalendar::TFrameCalendar(TWidgetFrame &frame)
    : frame_(frame), pages_(std::make_unique<TCalendarPages>(&frame, static_cast<CalendarRecords &>(*this))) {}

TFrameCalendar::~TFrameCalendar() = default;

QWidget *TFrameCalendar::view(int mode) { return pages_->View(mode); }
void TFrameCalendar::setPlannerView(planner_view_t *settings) { pages_->SetPlannerView(settings); }
void TFrameCalendar::leaveMode(int mode) { pages_->LeaveMode(mode); }

// The buttons are placed on the first entry that finds a title panel, and just once. It happens
// before EnterMode so that they are already on the panel when mode 2 shows them.
void TFrameCalendar::enterMode(int mode) {
    if (!panelPlaced_ && frame_.Links().periodButtonPanel) {
        pages_->SetPeriodPanel(frame_.Links().periodButtonPanel);
        panelPlaced_ = true;
    }
    pages_->EnterMode(mode);
}

// Prefers the diagram when a project field is in use, otherwise the month. It also changes the
// settings: an unused end entry gets the start's field and column, while its use flag stays off.
int TFrameCalendar::PreferredMode() {
    planner_view_t *v = pages_->PlannerView();
    if (!v)
        return 1;
    if (!v->end.use) {
        v->end.id = v->start.id;
        v->end.index = v->start.index;
    }
    return v->project.use ? 2 : 1;
}

void TFrameCalendar::BuildCalendar(bool show) { pages_->BuildCalendar(show); }

void TFrameCalendar::UpdateCalendarItem(RecordRow *row) {
    if (row)
        pages_->UpdateCalendarItem(*row);
}

void TFrameCalendar::DeleteSelectedCalendarItems() { pages_->DeleteSelectedCalendarItems(); }
void TFrameCalendar::rowsGone(const std::vector<RecordRow *> &rows) { pages_->ForgetRows(rows); }
double TFrameCalendar::SelectedCalendarDate() { return pages_->SelectedCalendarDate(); }
QString TFrameCalendar::SelectedProject() { return pages_->SelectedProject(); }
QString TFrameCalendar::SelectedProjectColour() { return pages_->SelectedProjectColour(); }

std::vector<RecordRow *> TFrameCalendar::CalendarRows() const { return frame_.Rows(); }
bool TFrameCalendar::IsRowSelected(const RecordRow &row) const { return frame_.IsSelected(&row); }
QString TFrameCalendar::CellText(const RecordRow &row, int column) const { return row.text(column); }

// A column without a field reports type 0.
int32_t TFrameCalendar::ColumnDataType(int column) const {
    const TDspField *f = frame_.FieldOfColumn(column);
    return f ? f->DataType : 0;
}

int32_t TFrameCalendar::RowColour(const RecordRow &row) const { return row.colour; }

void TFrameCalendar::SelectOnlyRows(const std::vector<RecordRow *> &rows) {
    if (rows.empty())
        frame_.ClearSelection();
    else
        frame_.SelectRows(rows);
}

void TFrameCalendar::RunEditAction() {
    if (QAction *a = frame_.Links().editAction)
        a->trigger();
}

void TFrameCalendar::PopupRecordMenu(const QPoint &globalPos) {
    if (QMenu *m = frame_.Links().popupMenu)
        m->popup(globalPos);
}

// The record frame takes ownership of the calendar; this object keeps a plain pointer, taken
// before the move empties the unique_ptr. The frame also gets the address of View, a member of
// this object.
JournalCalendar::JournalCalendar(JournalRecordList &list, QWidget *dialogParent)
    : list_(list), dialogParent_(dialogParent) {
    auto calendar = std::make_unique<TFrameCalendar>(*list.WidgetFrame);
    calendar_ = calendar.get();
    list.WidgetFrame->SetCalendar(std::move(calendar));
    list.WidgetFrame->SetPlannerView(&View);
    frame_ = list.WidgetFrame;
}

// The frame may be gone or may hold another calendar by now, and calendar_ is used only after both
// are ruled out. The frame's settings pointer is cleared because View is destroyed with this
// object.
JournalCalendar::~JournalCalendar() {
    if (frame_ && frame_->Calendar() == calendar_) {
        calendar_->Pages().LeaveMode(calendar_->Pages().CalendarMode());
        frame_->SetPlannerView(nullptr);
    }
}

// Two of the links capture this object, so they must not be called after it is destroyed.
void JournalCalendar::AddLinks(RecordListLinks &links) {
    links.hasPlannerView = [](int32_t journalId) { return journalId >= 0 && calendar::HasPlannerView(journalId); };
    links.reloadPlannerView = [this](int32_t journalId) { Reload(journalId); };
    links.editPlannerView = [this](int32_t journalId) { return Edit(journalId); };
}

// A negative id means no journal and gives default settings. Fields are resolved after reading,
// against the list's current fields, and the frame is then handed View again because its contents
// have changed.
void JournalCalendar::Reload(int32_t journalId) {
    if (journalId < 0)
        View = planner_view_t{};
    else
        calendar::ReadPlannerView(View, journalId);
    calendar::ResolvePlannerFields(View, list_.Fields);
    list_.WidgetFrame->SetPlannerView(&View);
}

int JournalCalendar::Edit(int32_t journalId) {
    // Without a journal no dialog opens, and the result is the same as for a cancelled one.
    if (journalId < 0)
        return 2;
    TFormView dlg(journalId, dialogParent_);
    return dlg.exec() == QDialog::Accepted ? 1 : 2;
}

void JournalCalendar::FillPlannerInfo(planner_info_t &info) const {
    if (list_.WidgetFrame->CalendarMode() == 0) {
        info = planner_info_t{};
        return;
    }
    calendar_->Pages().FillPlannerInfo(info);
}
