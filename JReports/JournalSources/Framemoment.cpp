/*
 * Works out a moment from a setting and an interval, keeps the setting in XML and edits it in a
 * group box. Times are doubles counting days, with the time of day as the fraction. In the frame,
 * ShowSetting fills the widgets and ReadSetting collects them; UpdateHint passes that result to
 * ResolveMoment with ParentBegin and ParentEnd, which the host has to keep current. Changes in the
 * widgets lead to the same refresh, held back by loading_ while a setting is being shown.
 */
#include "Framemoment.h"

#include "Rpxml.h"
#include "Tinttmp.h"

#include "Platform/Format/Format.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <cmath>

namespace jreports {

namespace {
// Day 0 of the count, so 2.0 is midnight of 1 January 1900.
const QDate kEpoch(1899, 12, 30);

// floor, not truncation, here and in timeOf keeps times before day 0 consistent: -0.25 is day -1
// plus 0.75, that is 29 December 1899, 18:00.
QDate dateOf(double t) {
    return kEpoch.addDays(static_cast<qint64>(std::floor(t)));
}

QTime timeOf(double t) {
    const double frac = t - std::floor(t);
    const int ms = static_cast<int>(std::llround(frac * 86400000.0));
    // A fraction just under 1 can round up to 86400000 ms, which is no valid QTime; it is held at
    // 23:59:59.999 instead, since the date was already taken from the floor.
    return QTime::fromMSecsSinceStartOfDay(std::min(ms, 86400000 - 1));
}

QString text(double t, const QString &format) {
    return QString::fromStdString(platform::format::formatDateTime(format.toStdString(), t));
}

template <class T> void readAttr(const pugi::xml_node &node, const char *name, T &value,
                                 bool (*reader)(const pugi::xml_node &, const char *, T &)) {
    // Caught for each attribute separately, so one that does not convert keeps its value and those
    // after it are still read.
    try {
        reader(node, name, value);
    } catch (const xml::EXmlValue &) {
    }
}
} // namespace

void InitMomentSetting(TMomentSetting &s) {
    s = TMomentSetting();
    // The structure's own default of 0 would put the fixed date at 30 December 1899.
    s.DateTime = IntervalNow();
}

double ResolveMoment(const TMomentSetting &s, double begin, double end) {
    if (s.Abs)
        return s.DateTime;
    // The casts make the divisions fractional; in integers 30 seconds over 60 would be 0. Days 2,
    // Hours 1, Mins 30 gives 1.5 / 24 + 2 = 2.0625 days.
    const long double offset =
        ((static_cast<long double>(s.Mins) + static_cast<long double>(s.Secs) / 60) / 60 + s.Hours) / 24 + s.Days;
    const double d = static_cast<double>(offset);
    // For an interval from 100 to 101 and an offset of 0.25 the four cases give 100.25, 99.75,
    // 101.25 and 100.75.
    switch (s.RelDT) {
    case 0: return begin + d;
    case 1: return begin - d;
    case 2: return end + d;
    case 3: return end - d;
    default: return d;
    }
}

void SaveMomentToXml(const TMomentSetting &s, pugi::xml_node parent, const char *name) {
    // Appended without looking for an existing element. Loading takes the first of the name, so
    // the parent must not hold one already.
    pugi::xml_node e = parent.append_child(name);
    xml::setBool(e, "abs", s.Abs);
    // A fixed moment is saved without its offset fields, so loading it leaves those of the target
    // as they were.
    if (s.Abs) {
        xml::setDateTime(e, "DateTime", s.DateTime);
        return;
    }
    xml::setInt(e, "RelDT", s.RelDT);
    xml::setInt(e, "Days", s.Days);
    xml::setInt(e, "Hours", s.Hours);
    xml::setInt(e, "Mins", s.Mins);
    xml::setInt(e, "Secs", s.Secs);
}

void LoadMomentFromXml(TMomentSetting &s, const pugi::xml_node &parent, const char *name) {
    const pugi::xml_node e = parent.child(name);
    // Absent data keeps what s held, so the caller should fill s with defaults, as
    // InitMomentSetting does, before loading.
    if (!e)
        return;
    readAttr(e, "abs", s.Abs, &xml::readBool);
    readAttr(e, "DateTime", s.DateTime, &xml::readDateTime);
    readAttr(e, "RelDT", s.RelDT, &xml::readByte);
    readAttr(e, "Days", s.Days, &xml::readInt);
    readAttr(e, "Hours", s.Hours, &xml::readInt);
    readAttr(e, "Mins", s.Mins, &xml::readInt);
    readAttr(e, "Secs", s.Secs, &xml::readInt);
}

TfrmMoment::TfrmMoment(QWidget *parent) : QGroupBox(QStringLiteral("Момент времени"), parent) {
    setObjectName("frmMoment");
    auto *grid = new QGridLayout(this);
    RdBtnAbsDT = new QRadioButton(QStringLiteral("Произвольный"), this);
    RdBtnAbsDT->setObjectName("RdBtnAbsDT");
    DatePicker = new QDateEdit(this);
    DatePicker->setObjectName("DatePicker");
    DatePicker->setCalendarPopup(true);
    DatePicker->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    DatePicker->setDisplayFormat(QStringLiteral("d MMMM yyyy 'г.'"));
    DatePicker->setEnabled(false);
    TimePicker = new QTimeEdit(this);
    TimePicker->setObjectName("TimePicker");
    TimePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    TimePicker->setEnabled(false);
    RdBtnRelDT = new QRadioButton(QStringLiteral("Вычисляемый на основе родительского диапазона"), this);
    RdBtnRelDT->setObjectName("RdBtnRelDT");
    RdBtnRelDT->setChecked(true);
    LblParentInt = new QLabel(QStringLiteral("Начало и конец"), this);
    LblParentInt->setObjectName("LblParentInt");
    CBoxRelDT = new QComboBox(this);
    CBoxRelDT->setObjectName("CBoxRelDT");
    // The item's index is stored as RelDT, so this order must match the cases of ResolveMoment;
    // moving an item would change the meaning of saved templates.
    CBoxRelDT->addItems({QStringLiteral("Начало плюс"), QStringLiteral("Начало минус"), QStringLiteral("Конец плюс"),
                         QStringLiteral("Конец минус")});
    auto spin = [this](const char *name, int max) {
        auto *s = new QSpinBox(this);
        s->setObjectName(name);
        // The minimum of 0 keeps offsets unsigned here; the direction comes from CBoxRelDT alone.
        s->setRange(0, max);
        return s;
    };
    RxSpEdDays = spin("RxSpEdDays", 32767);
    RxSpEdHours = spin("RxSpEdHours", 23);
    RxSpEdMins = spin("RxSpEdMins", 59);
    RxSpEdSecs = spin("RxSpEdSecs", 59);
    LblDays = new QLabel(QStringLiteral("дн."), this);
    LblHours = new QLabel(QStringLiteral("час."), this);
    LblMins = new QLabel(QStringLiteral("мин."), this);
    LblSecs = new QLabel(QStringLiteral("сек."), this);
    LblResDT = new QLabel(QStringLiteral("Результирующий момент:"), this);
    LblResDT->setObjectName("LblResDT");
    grid->addWidget(RdBtnAbsDT, 0, 0, 1, 2);
    grid->addWidget(DatePicker, 0, 2, 1, 4);
    grid->addWidget(TimePicker, 0, 6, 1, 2);
    grid->addWidget(RdBtnRelDT, 1, 0, 1, 8);
    grid->addWidget(LblParentInt, 2, 0, 1, 8);
    grid->addWidget(CBoxRelDT, 3, 0, 1, 8);
    int c = 0;
    for (auto [s, l] : {std::pair{RxSpEdDays, LblDays}, {RxSpEdHours, LblHours}, {RxSpEdMins, LblMins},
                        {RxSpEdSecs, LblSecs}}) {
        grid->addWidget(s, 4, c++);
        grid->addWidget(l, 4, c++);
    }
    grid->addWidget(LblResDT, 5, 0, 1, 8);
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(1000);
    // One connection serves both modes: the two radio buttons share a parent and exclude each
    // other, so checking RdBtnRelDT toggles this one as well.
    connect(RdBtnAbsDT, &QRadioButton::toggled, this, [this] { RdBtnAbsDTClick(); });
    connect(DatePicker, &QDateEdit::dateChanged, this, [this] { DatePickerChange(); });
    connect(TimePicker, &QTimeEdit::timeChanged, this, [this] { DatePickerChange(); });
    connect(CBoxRelDT, &QComboBox::currentIndexChanged, this, [this] { DatePickerChange(); });
    for (QSpinBox *s : {RxSpEdDays, RxSpEdHours, RxSpEdMins, RxSpEdSecs})
        connect(s, &QSpinBox::valueChanged, this, [this] { DatePickerChange(); });
    // Brings the enabled states and the hint in line with the mode checked above, which was set
    // before the signals were connected.
    RdBtnAbsDTClick();
}

void TfrmMoment::ShowSetting(const TMomentSetting &s) {
    // The setters below emit change signals; without the flag the hint would be worked out from a
    // mix of old and new values.
    loading_ = true;
    if (s.Abs)
        RdBtnAbsDT->setChecked(true);
    else
        RdBtnRelDT->setChecked(true);
    DatePicker->setDate(dateOf(s.DateTime));
    TimePicker->setTime(timeOf(s.DateTime));
    // A RelDT above 3 has no item and is shown as the first, so ReadSetting then returns 0 for it.
    CBoxRelDT->setCurrentIndex(s.RelDT < 4 ? s.RelDT : 0);
    // The spin boxes clamp to their ranges: a setting with 30 hours shows 23, and ReadSetting
    // gives back 23.
    RxSpEdDays->setValue(s.Days);
    RxSpEdHours->setValue(s.Hours);
    RxSpEdMins->setValue(s.Mins);
    RxSpEdSecs->setValue(s.Secs);
    loading_ = false;
    // Called directly because toggled does not fire when the mode is unchanged, and the hint was
    // held back during loading.
    RdBtnAbsDTClick();
}

void TfrmMoment::ReadSetting(TMomentSetting &s) const {
    s.Abs = RdBtnAbsDT->isChecked();
    s.DateTime = static_cast<double>(kEpoch.daysTo(DatePicker->date())) +
                 TimePicker->time().msecsSinceStartOfDay() / 86400000.0;
    // The index is -1 when nothing is selected; max turns that into 0 before the cast to an
    // unsigned byte.
    s.RelDT = static_cast<uint8_t>(std::max(0, CBoxRelDT->currentIndex()));
    s.Days = RxSpEdDays->value();
    s.Hours = RxSpEdHours->value();
    s.Mins = RxSpEdMins->value();
    s.Secs = RxSpEdSecs->value();
}

void TfrmMoment::UpdateHint() {
    LblParentInt->setText(QStringLiteral("Начало - ") + text(ParentBegin, DTFormat) + QStringLiteral("   Конец - ") +
                          text(ParentEnd, DTFormat));
    // Taken from the widgets, so the hint shows edits that the host has not yet read out.
    TMomentSetting s;
    ReadSetting(s);
    LblResDT->setText(QStringLiteral("Результирующий момент: ") + text(ResolveMoment(s, ParentBegin, ParentEnd), DTFormat));
}

void TfrmMoment::RdBtnAbsDTClick() {
    const bool abs = RdBtnAbsDT->isChecked();
    DatePicker->setEnabled(abs);
    TimePicker->setEnabled(abs);
    for (QWidget *w : std::initializer_list<QWidget *>{LblParentInt, CBoxRelDT, RxSpEdDays, RxSpEdHours, RxSpEdMins,
                                                       RxSpEdSecs, LblDays, LblHours, LblMins, LblSecs})
        w->setEnabled(!abs);
    // A fixed moment does not depend on the parent interval, and a hidden frame needs no refresh,
    // so the timer runs only for a visible frame in the relative mode.
    if (abs || !isVisible())
        Timer->stop();
    else
        Timer->start();
    if (!loading_)
        UpdateHint();
}

void TfrmMoment::DatePickerChange() {
    if (!loading_)
        UpdateHint();
}

void TfrmMoment::showEvent(QShowEvent *event) {
    QGroupBox::showEvent(event);
    // Covers a relative mode chosen while the frame was hidden, when RdBtnAbsDTClick left the
    // timer stopped.
    if (RdBtnRelDT->isChecked())
        Timer->start();
}

void TfrmMoment::hideEvent(QHideEvent *event) {
    Timer->stop();
    QGroupBox::hideEvent(event);
}

} // namespace jreports
