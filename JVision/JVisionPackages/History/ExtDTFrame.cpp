/*
 * Edits a border's time of day as a day fraction, writing each change straight into the bound
 * value.
 */
#include "ExtDTFrame.h"

#include <QGridLayout>
#include <QTimeEdit>
#include <cmath>

TfrExtDTVal::TfrExtDTVal(QWidget *parent) : TfrExtBorder(parent) {
    TimeEdit = new QTimeEdit(this);
    TimeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    static_cast<QGridLayout *>(layout())->addWidget(TimeEdit, 5, 1);
    connect(TimeEdit, &QTimeEdit::timeChanged, this, [this](QTime t) {
        if (value_)
            value_->Value = t.msecsSinceStartOfDay() / 86400000.0;
    });
}

void TfrExtDTVal::InitExtDTValueFrame(TExtDTValue *value) {
    if (!value)
        return;
    // While value_ is null the timeChanged handler writes nothing, so opening the frame leaves
    // Value exact, including its whole days.
    value_ = nullptr; // the editor's fill below is no user change
    double day = 0;
    const double frac = std::fabs(std::modf(value->Value, &day));
    // 0.75 gives 64800000 ms, shown as 18:00; the remainder turns a fraction that rounds up to a
    // full day into 00:00.
    TimeEdit->setTime(QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::llround(frac * 86400000.0) % 86400000)));
    value_ = value;
    Bind(&value->ByPassport, &value->Passport, TimeEdit);
}
