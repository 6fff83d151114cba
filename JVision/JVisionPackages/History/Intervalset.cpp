/*
 * Lets the user choose the begin and end of a time window in a modal dialog, either by a preset
 * length or through date and time pickers. DefineInterval runs the dialog and hands the result
 * back on OK, while the Apply button passes the current values to the chart frame and leaves the
 * dialog open. The pickers hold the values that count in the end; FBegin and FEnd follow them.
 * Code that fills the pickers raises filling_, so that only edits by the user switch the choice to
 * the free interval.
 */
#include "Intervalset.h"

#include "Historytrend.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

// Set only while DefineInterval is inside exec(). It points to a dialog on the stack there, so it
// must not be kept beyond that call.
TIntervalForm *ActiveIntervalForm = nullptr;

namespace {
// Both directions use UTC, so the clock digits pass through without a zone or daylight-saving
// shift. The times shown are whatever the caller passed in.
QDateTime toQt(TDateTime t) { return platform::qDateTimeFromDateTime(t, Qt::UTC); }
TDateTime fromQt(const QDate &d, const QTime &t) {
    return platform::dateTimeFromQDateTime(QDateTime(d, t, Qt::UTC));
}
} // namespace

TIntervalForm::TIntervalForm(TDateTime begin, TDateTime end, THistoryTrendFrame *frame, QWidget *parent)
    : QDialog(parent), FBegin(begin), FEnd(end), frame_(frame) {
    setObjectName(QStringLiteral("IntervalForm"));
    setWindowTitle(QStringLiteral("Выбор интервала"));
    auto *v = new QVBoxLayout(this);
    auto *types = new QGroupBox(QStringLiteral("Отображаемый интервал"), this);
    auto *tg = new QGridLayout(types);
    const char *names[] = {"1 минута", "3 минуты", "10 минут", "30 минут", "1 час",  "12 часов",
                           "1 сутки",  "3 суток",  "1 неделя", "1 месяц",  "произвольно"};
    // The button index selects the length in rgIntervalTypeClick, so names and lengths must keep
    // the same order; the last one, index 10, has no length. Three buttons go in a row: index 10
    // lands in row 3, column 1.
    for (int i = 0; i < 11; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(names[i]), types);
        rgIntervalType.push_back(r);
        tg->addWidget(r, i / 3, i % 3);
        // clicked, unlike toggled, is not emitted by setChecked, so checking a button from code
        // does not recalculate the begin.
        connect(r, &QRadioButton::clicked, this, [this, i] { rgIntervalTypeClick(i); });
    }
    rgIntervalType.back()->setChecked(true);
    v->addWidget(types);
    auto *free = new QGroupBox(QStringLiteral("Произвольный интервал"), this);
    auto *g = new QGridLayout(free);
    auto bold = [free](const QString &t) {
        auto *l = new QLabel(t, free);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    g->addWidget(bold(QStringLiteral("Начало")), 0, 1);
    g->addWidget(bold(QStringLiteral("Конец")), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Дата:"), free), 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Время:"), free), 2, 0);
    BegDatePicker = new QDateEdit(free);
    EndDatePicker = new QDateEdit(free);
    BegTimePicker = new QTimeEdit(free);
    EndTimePicker = new QTimeEdit(free);
    for (QDateEdit *d : {BegDatePicker, EndDatePicker}) {
        d->setDisplayFormat(QStringLiteral("d MMMM yyyy"));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit *t : {BegTimePicker, EndTimePicker})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    g->addWidget(BegDatePicker, 1, 1);
    g->addWidget(EndDatePicker, 1, 2);
    g->addWidget(BegTimePicker, 2, 1);
    g->addWidget(EndTimePicker, 2, 2);
    btnNow = new QPushButton(QStringLiteral("Сейчас"), free);
    g->addWidget(btnNow, 2, 3);
    v->addWidget(free);
    auto *buttons = new QHBoxLayout;
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    ApplyBtn = new QPushButton(QStringLiteral("Применить"), this);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(ApplyBtn);
    v->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyBtn, &QPushButton::clicked, this, &TIntervalForm::ApplyBtnClick);
    connect(btnNow, &QPushButton::clicked, this, &TIntervalForm::btnNowClick);
    showBegin(begin);
    showEnd(end);
    for (QDateEdit *d : {BegDatePicker, EndDatePicker})
        connect(d, &QDateEdit::dateChanged, this, [this] { BegDatePickerChange(); });
    for (QTimeEdit *t : {BegTimePicker, EndTimePicker})
        connect(t, &QTimeEdit::timeChanged, this, [this] { BegDatePickerChange(); });
}

void TIntervalForm::showBegin(TDateTime t) {
    // setDate and setTime each emit a change signal. Unguarded, the first would store the new date
    // with the old time and select the free interval.
    filling_ = true;
    const QDateTime q = toQt(t);
    BegDatePicker->setDate(q.date());
    BegTimePicker->setTime(q.time());
    filling_ = false;
}

void TIntervalForm::showEnd(TDateTime t) {
    filling_ = true;
    const QDateTime q = toQt(t);
    EndDatePicker->setDate(q.date());
    EndTimePicker->setTime(q.time());
    filling_ = false;
}

TDateTime TIntervalForm::pickers(QDateEdit *d, QTimeEdit *t) const { return fromQt(d->date(), t->time()); }

// A preset keeps the end and moves the begin: with an end of 12:00, index 2 gives 10/1440 of a day
// and a begin of 11:50. A month counts as 30 days.
void TIntervalForm::rgIntervalTypeClick(int index) {
    const TDateTime end = pickers(EndDatePicker, EndTimePicker);
    const double lengths[] = {1.0 / 1440, 3.0 / 1440, 10.0 / 1440, 30.0 / 1440, 1.0 / 24, 0.5, 1, 3, 7, 30};
    if (index >= 0 && index < 10) {
        FEnd = end;
        FBegin = end - lengths[index];
        showBegin(FBegin);
    } else {
        showBegin(FBegin);
    }
    if (index >= 0 && index < static_cast<int>(rgIntervalType.size()))
        rgIntervalType[static_cast<size_t>(index)]->setChecked(true);
}

void TIntervalForm::btnNowClick() {
    // The pickers show local time, so the UTC clock is converted first.
    FEnd = THistoryTrendFrame::ToLocal(THistoryTrendFrame::NowUTC());
    showEnd(FEnd);
}

// Shared by all four pickers.
void TIntervalForm::BegDatePickerChange() {
    if (filling_)
        return;
    FBegin = pickers(BegDatePicker, BegTimePicker);
    FEnd = pickers(EndDatePicker, EndTimePicker);
    rgIntervalType.back()->setChecked(true);
}

void TIntervalForm::ApplyBtnClick() {
    FBegin = pickers(BegDatePicker, BegTimePicker);
    FEnd = pickers(EndDatePicker, EndTimePicker);
    if (frame_)
        frame_->ApplyIntervalSettings(FBegin, FEnd);
}

// begin and end are both input and result, and stay untouched unless OK is pressed. Cancel does
// not take back an interval already applied to the frame. Without a frame, the dialog has no
// parent and Apply changes no chart.
bool DefineInterval(TDateTime &begin, TDateTime &end, THistoryTrendFrame *frame) {
    TIntervalForm f(begin, end, frame, frame ? frame->window() : nullptr);
    ActiveIntervalForm = &f;
    const bool ok = f.exec() == QDialog::Accepted;
    ActiveIntervalForm = nullptr;
    if (ok) {
        begin = f.pickers(f.BegDatePicker, f.BegTimePicker);
        end = f.pickers(f.EndDatePicker, f.EndTimePicker);
    }
    return ok;
}
