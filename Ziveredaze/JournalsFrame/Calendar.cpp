/*
 * Fills two calendar views, a month view (mode 1) and a diagram of projects against days (mode 2),
 * with items built from the record list's rows, and turns clicks in a view back into row
 * selections. EnterMode sets mode_ and calls BuildCalendar, which picks an anchor day; fill turns
 * the anchor into a day range and fillRange makes an item for each row that fits it. Diagram
 * captions are collected while items are made, so they are reset before a fill and counted after
 * it. Items keep plain pointers to rows, so ForgetRows has to run before rows are destroyed.
 */
#include "Calendar.h"
#include "DiagramPeriodForm.h"

#include "DspField.h"
#include "DspParams.h"
#include "LookSettings.h"

#include "Platform/Color.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QToolButton>

#include <cmath>

namespace {

// The current moment as a day number with the time of day as its fraction, the form parsed record
// dates have too: 18:00 is 64800000 ms, which adds 0.75.
double now() {
    const QDateTime t = QDateTime::currentDateTime();
    return calendar::DayOfDate(t.date()) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

// The button starts hidden and without a parent; SetPeriodPanel places it later and
// showPeriodButtons shows it.
QToolButton *periodButton(const char *name, const char *text, const char *hint) {
    auto *b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setText(QString::fromUtf8(text));
    b->setToolTip(QString::fromUtf8(hint));
    b->setAutoRaise(true);
    b->setFixedSize(22, 20);
    b->hide();
    return b;
}

} // namespace

TCalendarPages::TCalendarPages(QWidget *frame, CalendarRecords &records)
    : frame_(frame), records_(records) {
    month_ = new TMonthView;
    diagram_ = new TDayDiagram;
    btnPrev_ = periodButton("SpBtnPrev", "<", "Назад");
    btnNext_ = periodButton("SpBtnNext", ">", "Вперед");
    btnPeriod_ = periodButton("SpBtnPeriod", "v", "Изменить период");
    // The list holds QPointers, which turn null when a Qt parent destroys the widget first, so the
    // destructor's delete then does nothing.
    for (QWidget *w : std::initializer_list<QWidget *>{month_, diagram_, btnPrev_, btnNext_, btnPeriod_})
        owned_.emplace_back(w);
    connect(btnPrev_, &QToolButton::clicked, this, [this] { ShiftDiagram(-1); });
    connect(btnNext_, &QToolButton::clicked, this, [this] { ShiftDiagram(1); });
    connect(btnPeriod_, &QToolButton::clicked, this, [this] { ChangeDiagramPeriod(); });

    // Month view events.
    connect(month_, &TMonthView::ItemSelected, this, [this](CalendarItem *it) {
        // The view's date moves to the item's first day, so SelectedCalendarDate returns that day
        // for a record added next.
        month_->SetDate(calendar::DateOfDay(it->startDay()));
        records_.SelectOnlyRows({it->row});
    });
    // With an item selected, the rows are left as ItemSelected set them; only a click on a day
    // without a selected item selects the rows of the whole day.
    connect(month_, &TMonthView::DaySelected, this, [this](const QDate &d) {
        if (month_->Items().Selected().empty() && d.month() == month_->Month())
            selectRowsOfDay(d);
    });
    // Unlike DaySelected, a change of day drops the item selection first, so rows follow the new
    // day even if an item was selected.
    connect(month_, &TMonthView::DayChanged, this, [this](const QDate &d) {
        month_->Items().UnselectAll();
        if (d.month() == month_->Month())
            selectRowsOfDay(d);
    });
    // Items exist only for the displayed month, so a new month needs a refill.
    connect(month_, &TMonthView::MonthChanged, this, [this] {
        fill(month_->Month(), month_->Year(), calendar::DayOfDate(month_->Date()));
    });
    // The text2 column is not stored in the item; it is read from the row when the balloon is
    // asked for, and the line break is added only if there is text above it.
    month_->BalloonText = [this](const CalendarItem &it) {
        QString text = calendar::ItemBalloon(it);
        if (view_ && hasIndex(view_->text2) && it.row) {
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += records_.CellText(*it.row, view_->text2.index);
        }
        return text;
    };
    connect(month_, &TMonthView::DoubleClicked, this, [this] { records_.RunEditAction(); });
    connect(month_, &TMonthView::ItemDoubleClicked, this, [this](CalendarItem *) { records_.RunEditAction(); });
    connect(month_, &TMonthView::ContextMenuAt, this, [this](const QPoint &p) { records_.PopupRecordMenu(p); });

    // Diagram events.
    connect(diagram_, &TDayDiagram::ItemSelected, this, [this](CalendarItem *it) { records_.SelectOnlyRows({it->row}); });
    connect(diagram_, &TDayDiagram::ItemDoubleClicked, this, [this](CalendarItem *) { records_.RunEditAction(); });
    // An empty cell has no record behind it, so the list's selection is cleared.
    connect(diagram_, &TDayDiagram::CellSelected, this, [this](int, int) { records_.SelectOnlyRows({}); });
    connect(diagram_, &TDayDiagram::ContextMenuAt, this, [this](const QPoint &p) { records_.PopupRecordMenu(p); });
    // Any other header height is put back to the height the header text needs.
    connect(diagram_, &TDayDiagram::HeaderHeightChanged, this,
            [this] { diagram_->SetHeaderHeight(diagram_->HeaderTextHeight()); });
}

TCalendarPages::~TCalendarPages() {
    // The views and buttons may belong to the record frame and the title panel by now.
    for (QPointer<QWidget> &w : owned_)
        delete w.data();
}

// Only the pointer is kept, so the settings must stay alive while they are set here. A period
// below 1 becomes 1; a null view leaves the current period as it was.
void TCalendarPages::SetPlannerView(planner_view_t *view) {
    view_ = view;
    if (view_)
        period_ = std::max<int32_t>(1, view_->period);
}

// Puts the buttons at the right end of the panel's box layout, creating that layout if the panel
// has none. With no panel, or with a layout of another kind, the buttons stay unplaced.
void TCalendarPages::SetPeriodPanel(QWidget *panel) {
    if (!panel)
        return;
    QBoxLayout *box = qobject_cast<QBoxLayout *>(panel->layout());
    if (!box) {
        // A widget can have just one layout, so an existing one that is not a box layout cannot be
        // replaced here.
        if (panel->layout())
            return;
        box = new QHBoxLayout(panel);
        box->setContentsMargins(0, 0, 2, 0);
        box->setSpacing(1);
        // The stretch takes up the free width and pushes the buttons to the right.
        box->addStretch(1);
    }
    for (QToolButton *b : {btnPrev_, btnNext_, btnPeriod_}) {
        b->setParent(panel);
        box->addWidget(b, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Giving a widget a new parent hides it, so visibility is set again from the current mode.
    showPeriodButtons(mode_ == 2);
}

void TCalendarPages::showPeriodButtons(bool show) {
    for (QToolButton *b : {btnPrev_, btnNext_, btnPeriod_})
        b->setVisible(show);
}

// An index below 1 means no column, and gives empty text. Whether the entry is in use is not
// checked here; hasIndex does that.
QString TCalendarPages::cell(const RecordRow &row, const planner_entry_t &e) const {
    return e.index >= 1 ? records_.CellText(row, e.index) : QString();
}

// Reads a row's dates and returns false when the start is missing or unreadable. An end that is
// unused or unreadable falls back to the start. The end may still lie before the start, so callers
// test s <= e themselves.
bool TCalendarPages::parseDates(const RecordRow &row, double &start, double &end) const {
    if (!view_ || view_->start.index < 1)
        return false;
    if (!calendar::ParseCalendarDate(records_.ColumnDataType(view_->start.index), cell(row, view_->start).toStdString(), start))
        return false;
    end = start;
    if (hasIndex(view_->end)) {
        double e = 0;
        if (calendar::ParseCalendarDate(records_.ColumnDataType(view_->end.index), cell(row, view_->end).toStdString(), e))
            end = e;
    }
    return true;
}

// The item list of the current mode, or null in mode 0, which callers use as their sign to stop.
CalendarItems *TCalendarPages::items() const {
    if (mode_ == 1)
        return &month_->Items();
    if (mode_ == 2)
        return &diagram_->Items();
    return nullptr;
}

// Empties both views, whatever the current mode, so neither keeps pointers to rows while it is not
// shown.
void TCalendarPages::clearItems() {
    month_->BeginUpdate();
    month_->Items().Clear();
    month_->EndUpdate();
    diagram_->BeginUpdate();
    diagram_->Items().Clear();
    diagram_->EndUpdate();
}

QWidget *TCalendarPages::View(int mode) const {
    if (mode == 1)
        return month_;
    if (mode == 2)
        return diagram_;
    return nullptr;
}

// mode_ drops to 0 only if the mode being left is the current one.
void TCalendarPages::LeaveMode(int mode) {
    showPeriodButtons(false);
    if (mode == 1 || mode == 2)
        clearItems();
    if (mode == mode_)
        mode_ = 0;
}

// Modes other than 1 and 2 count as 0: items are cleared, buttons are hidden and nothing is built.
// mode_ has to be set before BuildCalendar, because items() and fill() choose the view by it.
void TCalendarPages::EnterMode(int mode) {
    showPeriodButtons(false);
    clearItems();
    mode_ = mode == 1 || mode == 2 ? mode : 0;
    if (mode_ == 2)
        showPeriodButtons(true);
    if (mode_ != 0)
        BuildCalendar(true);
}

// Caption 0 is the heading of the project column and projects follow from index 1, so a fresh list
// has no positions.
void TCalendarPages::resetCaptions() {
    diagram_->Captions() = QStringList{QStringLiteral("Проекты")};
    diagram_->SetPositions(0);
}

// Sets the number of positions from the captions gathered so far. With a heading and two projects
// the list has 3 entries, so n is 2 and the heading reads "Проекты (2)". Entry 0 must already
// exist, which resetCaptions ensures.
void TCalendarPages::updatePositions() {
    QStringList &caps = diagram_->Captions();
    const int n = int(caps.size()) - 1;
    diagram_->SetPositions(n > 0 ? n : 0);
    caps[0] = QStringLiteral("Проекты (") + QString::number(n) + QLatin1Char(')');
    diagram_->viewport()->update();
}

// Empties the current view and, if show is set and the settings are in use with a start column,
// fills it again. With show false it only clears.
void TCalendarPages::BuildCalendar(bool show) {
    CalendarItems *its = items();
    if (mode_ == 1) {
        month_->BeginUpdate();
        month_->Items().Clear();
        month_->EndUpdate();
    } else if (mode_ == 2) {
        diagram_->BeginUpdate();
        diagram_->Items().Clear();
        resetCaptions();
        diagram_->EndUpdate();
    }
    if (!show || !its || !view_ || !view_->use || view_->start.index < 1)
        return;
    // The view opens on the first selected row with a readable start date, or on the present
    // moment if there is none.
    double x = now();
    for (RecordRow *row : records_.CalendarRows()) {
        if (!records_.IsRowSelected(*row))
            continue;
        double s = 0, e = 0;
        if (parseDates(*row, s, e)) {
            x = s;
            break;
        }
    }
    if (mode_ == 1) {
        // The date is set first because the next line reads the month and year back from the view.
        month_->SetDate(calendar::DateOfDay(calendar::DayOf(x)));
        fill(month_->Month(), month_->Year(), x);
    } else {
        resetCaptions();
        diagram_->SetRotatedDates(view_->direction == 1);
        fill(0, 0, x);
        // Positions are counted only now, since fill adds a caption for each new project it meets.
        updatePositions();
        diagram_->SetHeaderTextHeight(130);
        diagram_->SetHeaderHeight(diagram_->HeaderTextHeight());
        // CentreDay is given an offset within the period, not a day number: anchor day 45003 in a
        // period starting on 45000 gives 3.
        diagram_->CentreDay(calendar::DayOf(x) - diagram_->PeriodStart());
    }
}

// Month mode uses month and year and ignores the anchor; diagram mode uses the anchor and period_
// and ignores the other two. This is why diagram callers pass 0, 0.
void TCalendarPages::fill(int month, int year, double anchor) {
    int32_t first = 0, last = 0;
    if (mode_ == 1) {
        calendar::MonthRange(year, month, first, last);
    } else if (mode_ == 2) {
        calendar::DiagramRange(calendar::DayOf(anchor), period_, first, last);
        diagram_->SetPeriod(first, last);
    } else {
        return;
    }
    fillRange(first, last);
}

// Replaces the current view's items with those of the rows touching the range first to last.
// Skipped are rows with an empty cell in a project column that is in use, rows without a readable
// start, and rows whose end lies before their start.
void TCalendarPages::fillRange(int32_t first, int32_t last) {
    CalendarItems *its = items();
    if (!its || !view_)
        return;
    QWidget *w = mode_ == 1 ? static_cast<QWidget *>(month_) : diagram_;
    auto begin = [&] { mode_ == 1 ? month_->BeginUpdate() : diagram_->BeginUpdate(); };
    auto end = [&] { mode_ == 1 ? month_->EndUpdate() : diagram_->EndUpdate(); };
    begin();
    its->Clear();
    for (RecordRow *row : records_.CalendarRows()) {
        if (hasIndex(view_->project) && cell(*row, view_->project).isEmpty())
            continue;
        double s = 0, e = 0;
        if (!parseDates(*row, s, e))
            continue;
        if (s <= e && calendar::Overlaps(s, e, first, last))
            if (CalendarItem *it = makeItem(*row, true))
                it->selected = records_.IsRowSelected(*row);
    }
    end();
    w->update();
}

// Creates or refills the item of a row. isNew skips the search for an existing item, which
// fillRange can do because it has just cleared the list. Returns null if the start date does not
// read.
CalendarItem *TCalendarPages::makeItem(RecordRow &row, bool isNew) {
    CalendarItems *its = items();
    if (!its || !view_)
        return nullptr;
    CalendarItem *it = isNew ? nullptr : its->ItemOf(&row);
    double s = 0, e = 0;
    // Dates are read before Add, so a failure leaves no blank item in the list.
    if (!parseDates(row, s, e))
        return nullptr;
    if (!it)
        it = &its->Add();
    it->row = &row;
    if (mode_ == 2) {
        const QString project = hasIndex(view_->project) ? cell(row, view_->project) : QString();
        QStringList &caps = diagram_->Captions();
        // The search starts at 1 to pass over the heading. For captions heading, A, B, project B
        // is found at 2 and gets position 1; an unknown project is appended and takes the last
        // position. Without a project column the name is empty, so all records share one position.
        int i = int(caps.indexOf(project, 1));
        if (i < 1) {
            caps.append(project);
            i = int(caps.size()) - 1;
        }
        it->position = i - 1;
    }
    it->start = s;
    it->end = e;
    // Look settings of the record lists.
    const journaldb::TSkin &skin = journaldb::settings().skins[0];
    it->font = journaldialogs::qfontOf(skin.font);
    it->captionFont = it->font;
    it->textColour = platform::color::toQColor(skin.textColor, frame_->palette());
    it->selectColour = platform::color::toQColor(skin.selectColor, frame_->palette());
    const int32_t colour = records_.RowColour(row);
    // Zero and negative values both count as no colour. The invalid QColor then makes PaintItem
    // use its default fill.
    if (colour > 0) {
        it->colour = platform::color::toQColor(colour);
        it->colourValue = colour;
    } else {
        it->colour = QColor();
        it->colourValue = platform::color::clWindow;
    }
    if (hasIndex(view_->caption)) {
        QString caption = cell(row, view_->caption);
        if (hasIndex(view_->caption2)) {
            if (!caption.isEmpty())
                caption += QLatin1Char(' ');
            caption += cell(row, view_->caption2);
        }
        it->caption = caption;
        it->captionShown = true;
    } else {
        it->caption.clear();
        it->captionShown = false;
    }
    if (view_->text.index >= 1)
        it->text = cell(row, view_->text);
    if (hasIndex(view_->progress)) {
        it->completion = calendar::CompletionOfText(cell(row, view_->progress).toStdString());
        it->completionShown = true;
    } else {
        it->completion = 0;
        it->completionShown = false;
    }
    return it;
}

// Applies the same date and project tests as fillRange to one row: a failing row loses its item, a
// passing one has its item refilled or created.
void TCalendarPages::UpdateCalendarItem(RecordRow &row) {
    CalendarItems *its = items();
    if (!its || !view_ || !view_->use)
        return;
    double s = 0, e = 0;
    const bool dated = parseDates(row, s, e) && s <= e &&
                       !(hasIndex(view_->project) && cell(row, view_->project).isEmpty());
    if (!dated) {
        // A record whose dates no longer read loses its item.
        if (CalendarItem *old = its->ItemOf(&row))
            its->Remove(old);
    } else if (CalendarItem *it = makeItem(row, false)) {
        it->selected = records_.IsRowSelected(row);
    }
    // makeItem may have appended a caption for a new project, so the positions are counted again.
    if (mode_ == 2)
        updatePositions();
    month_->update();
    diagram_->viewport()->update();
}

void TCalendarPages::DeleteSelectedCalendarItems() {
    // The selected items, and the items of the rows selected in the list (the rows about to go).
    for (CalendarItems *its : {&month_->Items(), &diagram_->Items()}) {
        // Items are gathered first and removed afterwards, because Remove changes the list that
        // the loop walks. The !p->selected test keeps an item from being gathered twice.
        std::vector<CalendarItem *> gone = its->Selected();
        for (const auto &p : its->All())
            if (p->row && !p->selected && records_.IsRowSelected(*p->row))
                gone.push_back(p.get());
        for (CalendarItem *it : gone)
            its->Remove(it);
    }
    month_->update();
    diagram_->viewport()->update();
}

// Searches both views in any mode, and repeats for each row until no item points to it.
void TCalendarPages::ForgetRows(const std::vector<RecordRow *> &rows) {
    for (const RecordRow *row : rows)
        for (CalendarItems *its : {&month_->Items(), &diagram_->Items()})
            while (CalendarItem *it = its->ItemOf(row))
                its->Remove(it);
    month_->update();
    diagram_->viewport()->update();
}

// Selects the items covering a day, first and last day included, and passes their rows to the
// list. An item from day 100 to 102 matches 101; an end before the start is treated as a single
// day. If nothing matches, the list's selection is cleared.
void TCalendarPages::selectRowsOfDay(const QDate &day) {
    const int32_t d = calendar::DayOfDate(day);
    std::vector<RecordRow *> rows;
    month_->Items().UnselectAll();
    for (const auto &p : month_->Items().All())
        if (p->startDay() <= d && d <= std::max(p->endDay(), p->startDay())) {
            p->selected = true;
            rows.push_back(p->row);
        }
    records_.SelectOnlyRows(rows);
    month_->SetDate(day);
    month_->update();
}

// In the diagram a negative offset, meaning no chosen day, counts as 0 and gives the first day of
// the period. Offset 3 in a period starting on 45000 gives 45003. Without a calendar the result is
// 0.
double TCalendarPages::SelectedCalendarDate() const {
    if (mode_ == 1)
        return calendar::DayOfDate(month_->Date());
    if (mode_ == 2)
        return diagram_->PeriodStart() + std::max(0, diagram_->SelectedDayOffset());
    return 0;
}

QString TCalendarPages::SelectedProject() const {
    if (mode_ != 2 || diagram_->SelectedPosition() < 0)
        return {};
    // Position 0 is caption 1, after the heading; value() returns empty text when the index is out
    // of range.
    return diagram_->Captions().value(diagram_->SelectedPosition() + 1);
}

// Takes the colour of the first displayed item whose project cell equals the chosen project. An
// item without a row colour gives the text of clWindow.
QString TCalendarPages::SelectedProjectColour() const {
    const QString project = SelectedProject();
    if (!view_ || project.isEmpty() || !hasIndex(view_->project))
        return {};
    for (const auto &p : diagram_->Items().All())
        if (p->row && cell(*p->row, view_->project) == project)
            return platform::color::colorToString(p->colourValue);
    return {};
}

void TCalendarPages::FillPlannerInfo(planner_info_t &info) const {
    // Resetting first means that an early return leaves the prefill inactive, with nothing left
    // from an earlier call.
    info = planner_info_t{};
    if (!view_ || !view_->use || mode_ == 0)
        return;
    info.Active = true;
    info.DateFieldId = view_->start.id;
    info.Date = SelectedCalendarDate();
    if (view_->project.use) {
        info.TextFieldId = view_->project.id;
        info.Text = SelectedProject().toStdString();
        info.TextExtra = SelectedProjectColour().toStdString();
    }
}

// A negative direction moves back by the step, any other value moves forward.
void TCalendarPages::ShiftDiagram(int direction) {
    if (mode_ != 2 || !view_)
        return;
    const int32_t step = direction < 0 ? -view_->step : view_->step;
    // fill expects an anchor day inside the period, not its first day. With start 45000, period 7
    // and step 1 the anchor is 45000 + 3 + 1 = 45004.
    const int32_t centre = diagram_->PeriodStart() + period_ / 2 + step;
    diagram_->BeginUpdate();
    resetCaptions();
    fill(0, 0, centre);
    updatePositions();
    diagram_->EndUpdate();
}

// Takes a new period from the dialog. The length goes into period_ only, not into the settings, so
// the next SetPlannerView with a view replaces it.
void TCalendarPages::ChangeDiagramPeriod() {
    if (mode_ != 2)
        return;
    TDiagramPeriodForm dlg(frame_);
    dlg.SetPeriod(calendar::DateOfDay(diagram_->PeriodStart()), calendar::DateOfDay(diagram_->PeriodEnd()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    QDate a = dlg.StartDate(), b = dlg.EndDate();
    // Dates entered in reverse are swapped, which keeps the period at 1 day or more.
    if (b < a)
        std::swap(a, b);
    const int32_t s = calendar::DayOfDate(a), e = calendar::DayOfDate(b);
    // Both ends count: the 1st to the 7th is 7 days, and the anchor below becomes the 1st plus 3,
    // the 4th.
    period_ = e - s + 1;
    diagram_->BeginUpdate();
    resetCaptions();
    fill(0, 0, s + period_ / 2);
    updatePositions();
    diagram_->EndUpdate();
}
