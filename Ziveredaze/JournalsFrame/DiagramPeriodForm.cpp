/*
 * Builds a dialog in which the user picks the first and last day of a period on two month
 * calendars. The caller sets the initial dates with SetPeriod, runs the dialog, and reads
 * StartDate and EndDate if it was accepted.
 */
#include "DiagramPeriodForm.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The Russian locale is fixed, so month and day names do not follow the system settings. The
// parent owns the calendar.
QCalendarWidget *monthCalendar(QWidget *parent, const char *name) {
    auto *c = new QCalendarWidget(parent);
    c->setObjectName(QLatin1String(name));
    c->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    c->setFirstDayOfWeek(Qt::Monday);
    c->setGridVisible(true);
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    return c;
}
} // namespace

TDiagramPeriodForm::TDiagramPeriodForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DiagramPeriodForm"));
    setWindowTitle(QStringLiteral(" Период отображения"));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Начальная дата"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Конечнаяя дата"), this), 0, 1);
    MonthCalendar1 = monthCalendar(this, "MonthCalendar1");
    MonthCalendar2 = monthCalendar(this, "MonthCalendar2");
    grid->addWidget(MonthCalendar1, 1, 0);
    grid->addWidget(MonthCalendar2, 1, 1);
    BtnOk = new QPushButton(QStringLiteral("Ok"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *v = new QVBoxLayout(this);
    // The grid was created without a parent; adding it here hands it to the dialog's layout.
    v->addLayout(grid);
    v->addLayout(buttons);
}

void TDiagramPeriodForm::SetPeriod(const QDate &start, const QDate &end) {
    MonthCalendar1->setSelectedDate(start);
    MonthCalendar2->setSelectedDate(end);
}

// Both dates are read straight from the calendars, so after a cancel they hold what was clicked,
// not what SetPeriod gave. They are not put in order either.
QDate TDiagramPeriodForm::StartDate() const { return MonthCalendar1->selectedDate(); }
QDate TDiagramPeriodForm::EndDate() const { return MonthCalendar2->selectedDate(); }
