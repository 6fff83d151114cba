/*
 * Lets the user edit a date-time number, whole days since 30.12.1899 with the time of day as the
 * fraction. The constructor lays out the full form; EditDateTime loads the number into the
 * calendar and the time box, hides the half the data type does not need, closes the gap and runs
 * the dialog. After OK it puts the number together again from the controls.
 */
#include "DateTimeDlg.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTimeEdit>

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
}

TfrmDateTime::TfrmDateTime(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Введите дату"));
    setFixedSize(198, 222);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    MonthCalendar = new QCalendarWidget(this);
    MonthCalendar->setObjectName("MonthCalendar");
    MonthCalendar->setGeometry(4, 4, 190, 153);
    MonthCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthCalendar->setFirstDayOfWeek(Qt::Monday);
    MonthCalendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    TimePicker = new QTimeEdit(this);
    TimePicker->setObjectName("TimePicker");
    TimePicker->setGeometry(67, 163, 64, 21);
    TimePicker->setDisplayFormat("HH:mm");
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setGeometry(39, 193, 75, 25);
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCncl->setObjectName("BtnCncl");
    BtnCncl->setGeometry(119, 193, 75, 25);
    // Closing with Esc or the window button gives QDialog's 0, so callers should test for 1, not
    // for 2.
    connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCncl, &QPushButton::clicked, this, [this] { done(2); });
}

int EditDateTime(double &value, int32_t dataType, QWidget *parent) {
    if (!parent)
        parent = QApplication::activeWindow();
    TfrmDateTime dlg(parent);
    // Truncation towards zero with the absolute fraction keeps the time positive for dates before
    // the epoch: -1.25 gives 29.12.1899 and 06:00.
    const double days = std::trunc(value);
    dlg.MonthCalendar->setSelectedDate(kEpoch.addDays(static_cast<qint64>(days)));
    const double frac = std::fabs(value - days);
    // 0.75 becomes 64800000 ms, 18:00. A fraction that rounds up to a full 86400000 would make an
    // invalid QTime, so the remainder turns it into 00:00.
    const int ms = static_cast<int>(std::llround(frac * 86400000.0)) % 86400000;
    dlg.TimePicker->setTime(QTime::fromMSecsSinceStartOfDay(ms));
    if (dataType == 12) {
        dlg.TimePicker->hide();
        const int dh = dlg.TimePicker->height();
        for (QPushButton *b : {dlg.BtnOk, dlg.BtnCncl})
            b->move(b->x(), b->y() - dh);
        dlg.setFixedSize(dlg.width(), dlg.height() - dh);
    } else if (dataType == 13) {
        dlg.setWindowTitle(QStringLiteral("Введите время"));
        dlg.MonthCalendar->hide();
        // The controls below move up by the calendar's 153 pixels: the time box goes from 163 to
        // 10 and the dialog shrinks from 222 to 69.
        const int dh = dlg.MonthCalendar->height();
        for (QWidget *w : std::initializer_list<QWidget *>{dlg.TimePicker, dlg.BtnOk, dlg.BtnCncl})
            w->move(w->x(), w->y() - dh);
        dlg.setFixedSize(dlg.width(), dlg.height() - dh);
    } else {
        dlg.setWindowTitle(QStringLiteral("Введите дату и время"));
    }
    const int r = dlg.exec();
    if (r == 1) {
        const double d = static_cast<double>(kEpoch.daysTo(dlg.MonthCalendar->selectedDate()));
        const double h = dlg.TimePicker->time().msecsSinceStartOfDay() / 86400000.0;
        // The hidden half is dropped: 45000.75 confirmed unchanged gives 45000 for type 12 and
        // 0.75 for type 13.
        value = dataType == 12 ? d : dataType == 13 ? h : d + h;
    }
    return r;
}
