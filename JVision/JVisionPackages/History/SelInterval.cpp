/*
 * Lets the user pick the two ends of a time interval and keeps Begin and End in step with four
 * pickers. An edit goes from a picker through FromPickers into SetBegTime or SetEndTime, which
 * store the value and, while the width is kept, move the other end too. ShowBegin and ShowEnd then
 * write the stored values back to the pickers with their signals blocked, so showing a value
 * doesn't count as an edit. The constructor leaves Begin and End at zero and the pickers at their
 * own defaults, so the starting interval has to be given through the two setters.
 */
#include "SelInterval.h"

#include "Platform/FileTime.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

std::function<TDateTime()> TIntervalSelectForm::NowProvider;

TIntervalSelectForm::TIntervalSelectForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IntervalSelectForm"));
    setWindowTitle(QStringLiteral("Выберите интервал"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Начало"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Конец"), this), 0, 1);
    BegDate = new QDateEdit(this);
    EndDate = new QDateEdit(this);
    BegTime = new QTimeEdit(this);
    EndTime = new QTimeEdit(this);
    for (QDateEdit *d : {BegDate, EndDate}) {
        d->setDisplayFormat(QStringLiteral("d MMMM yyyy"));
        d->setCalendarPopup(true);
        d->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    }
    for (QTimeEdit *t : {BegTime, EndTime})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    g->addWidget(BegDate, 1, 0);
    g->addWidget(EndDate, 1, 1);
    g->addWidget(BegTime, 2, 0);
    g->addWidget(EndTime, 2, 1);
    NowButton = new QPushButton(QStringLiteral("Сейчас"), this);
    g->addWidget(NowButton, 3, 1);
    v->addLayout(g);
    KeepWidthBox = new QCheckBox(QStringLiteral("Не менять ширину интервала"), this);
    v->addWidget(KeepWidthBox);
    auto *b = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    b->addStretch();
    b->addWidget(OkButton);
    b->addWidget(CancelButton);
    v->addLayout(b);
    // The dialog keeps the size its layout asks for and can't be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (QWidget *w = parent ? parent->window() : QApplication::activeWindow())
        move(w->geometry().center() - rect().center());

    // Only the user's own changes count: the pickers with the focus.
    connect(BegDate, &QDateEdit::dateChanged, this, [this] {
        if (BegDate->hasFocus() || BegTime->hasFocus())
            SetBegTime(FromPickers(BegDate, BegTime));
    });
    auto endChanged = [this] {
        if (EndDate->hasFocus() || EndTime->hasFocus())
            SetEndTime(FromPickers(EndDate, EndTime));
    };
    connect(EndDate, &QDateEdit::dateChanged, this, endChanged);
    connect(EndTime, &QTimeEdit::timeChanged, this, endChanged);
    connect(NowButton, &QPushButton::clicked, this, [this] {
        // The button, not a picker, has the focus after a click, so the focus test in endChanged
        // would drop this change; the end is therefore set directly.
        SetEndTime(NowProvider ? NowProvider() : platform::dateTimeFromQDateTime(QDateTime::currentDateTime()));
        ShowEnd();
    });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TDateTime TIntervalSelectForm::FromPickers(QDateEdit *date, QTimeEdit *time) const {
    // The date is taken at midnight UTC because a local midnight can be missing on a day when the
    // clocks change. The floor leaves whole days and the time is added as a part of a day: 06:00
    // is 21600000 ms, which adds 0.25.
    const QDateTime d(date->date(), QTime(0, 0), Qt::UTC);
    return std::floor(platform::dateTimeFromQDateTime(d)) + time->time().msecsSinceStartOfDay() / 86400000.0;
}

void TIntervalSelectForm::ShowBegin() {
    const QDateTime d = platform::qDateTimeFromDateTime(Begin, Qt::UTC);
    // Without the blockers setDate would fire dateChanged while the edited picker has the focus,
    // and the handler would read the new date together with the old time.
    const QSignalBlocker b1(BegDate), b2(BegTime);
    BegDate->setDate(d.date());
    BegTime->setTime(d.time());
}

void TIntervalSelectForm::ShowEnd() {
    const QDateTime d = platform::qDateTimeFromDateTime(End, Qt::UTC);
    const QSignalBlocker b1(EndDate), b2(EndTime);
    EndDate->setDate(d.date());
    EndTime->setTime(d.time());
}

void TIntervalSelectForm::SetBegTime(TDateTime t) {
    // The width has to be taken before Begin is overwritten. With Begin 100.25 and End 100.75 it
    // is 0.5, so a new begin of 101 moves the end to 101.5.
    const double width = std::fabs(End) - std::fabs(Begin);
    Begin = t;
    if (KeepWidthBox->isChecked()) {
        End = t + width;
        ShowEnd();
    }
    ShowBegin();
}

void TIntervalSelectForm::SetEndTime(TDateTime t) {
    // Mirror of SetBegTime: the end is given and the begin follows. From 100.25 to 100.75, a new
    // end of 102 puts the begin at 101.5.
    const double width = std::fabs(End) - std::fabs(Begin);
    End = t;
    if (KeepWidthBox->isChecked()) {
        Begin = t - width;
        ShowBegin();
    }
    ShowEnd();
}
