/*
 * Turns a description of a time interval, with each border absolute, relative to today or a
 * distance from the other border, into two concrete moments, and supplies its XML form and editing
 * frame. Moments are doubles counting days from 30.12.1899; the calculations run on whole day
 * numbers and integer milliseconds. CalcIntervalBounds places each border through borderDay, then
 * resolves a border tied to the other. The frame shows its result by copying its controls to a
 * fresh interval and calculating that. Initialise an interval before loading it, since absent
 * attributes leave fields as they were.
 */
#include "Tinttmp.h"

#include "Rpxml.h"

#include "Platform/Format/Format.h"
#include "Platform/Log.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

namespace jreports {

namespace {

namespace chr = std::chrono;
constexpr int64_t kMsPerDay = 86400000;

std::function<double()> &clock() {
    static std::function<double()> c;
    return c;
}

// Rounding, not truncation: 7.0 / 24 is not exact in binary and must still give 25200000.
int64_t toMs(double t) {
    return std::llround(t * kMsPerDay);
}
double fromMs(int64_t ms) {
    return static_cast<double>(ms) / kMsPerDay;
}
// Integer division truncates toward zero, so negative values are pushed away from it by hand to
// get a floor: -1 ms belongs to day -1, not day 0.
int64_t dayOf(int64_t ms) {
    return ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
}

// Day number 0. Calendar work goes through chrono's sys_days counted from here; kDayZero below is
// the same day for Qt.
const chr::sys_days kEpoch = chr::sys_days(chr::year(1899) / 12 / 30);

chr::year_month_day ymdOf(int64_t day) {
    return chr::year_month_day(kEpoch + chr::days(day));
}
int64_t dayOfYmd(const chr::year_month_day &ymd) {
    return (chr::sys_days(ymd) - kEpoch).count();
}
chr::year_month_day lastOf(const chr::year_month_day &ymd) {
    return chr::year_month_day(chr::year_month_day_last(ymd.year(), chr::month_day_last(ymd.month())));
}
bool isLastDay(int64_t day) {
    const auto ymd = ymdOf(day);
    return ymd == lastOf(ymd);
}

// Months added on the day number: the day kept, else the month's last day.
int64_t addMonths(int64_t day, int months) {
    const auto ymd = ymdOf(day);
    const auto ym = chr::year_month(ymd.year(), ymd.month()) + chr::months(months);
    chr::year_month_day r(ym.year(), ym.month(), ymd.day());
    // 31 January plus one month builds 31 February, which is not ok(), so the last day of February
    // is taken.
    if (!r.ok())
        r = lastOf(chr::year_month_day(ym.year(), ym.month(), chr::day(1)));
    return dayOfYmd(r);
}

// Gives the first day of the month firstMonthOfGroup (1 to 12) in the year of day; nothing is
// added to the month of day itself.
int64_t monthStartPlus(int64_t day, int firstMonthOfGroup) {
    const auto ymd = ymdOf(day);
    return dayOfYmd(chr::year_month_day(ymd.year(), chr::month(static_cast<unsigned>(firstMonthOfGroup)), chr::day(1)));
}

// The reference day of a relative border: the start (begin) or end (end) of the period.
int64_t referenceDay(int64_t today, uint8_t typeRel, bool start) {
    const auto ymd = ymdOf(today);
    const unsigned month = static_cast<unsigned>(ymd.month());
    switch (typeRel) {
    case 1: {
        const chr::weekday wd{chr::sys_days(kEpoch + chr::days(today))};
        // c_encoding counts Sunday as 0; adding 6 modulo 7 makes Monday 0 and Sunday 6. On a
        // Wednesday, 3 gives 2, so the week runs from today - 2 to today + 4.
        const int fromMonday = static_cast<int>((wd.c_encoding() + 6) % 7);
        return start ? today - fromMonday : today + (6 - fromMonday);
    }
    case 2:
        return start ? dayOfYmd(chr::year_month_day(ymd.year(), ymd.month(), chr::day(1))) : dayOfYmd(lastOf(ymd));
    case 3: {
        // Integer division finds the quarter: August gives (8 - 1) / 3 * 3 + 1 = 7, so July. The
        // quarter ends the day before the start three months later.
        const int first = static_cast<int>((month - 1) / 3 * 3 + 1);
        const int64_t s = monthStartPlus(today, first);
        return start ? s : addMonths(s, 3) - 1;
    }
    case 4: {
        const int first = month <= 6 ? 1 : 7;
        const int64_t s = monthStartPlus(today, first);
        return start ? s : addMonths(s, 6) - 1;
    }
    case 5: {
        const int64_t s = monthStartPlus(today, 1);
        return start ? s : addMonths(s, 12) - 1;
    }
    case 6:
        return static_cast<int64_t>(start ? DecadeStart(static_cast<double>(today)) : DecadeEnd(static_cast<double>(today)));
    // Code 0 and unknown codes mean today for either border.
    default:
        return today;
    }
}

// Moves a reference day by the border's shift. Direction comes from SignShift alone, so a zero or
// negative Shift counts as no shift.
int64_t shiftDay(int64_t day, const TIntBorder &b, bool start) {
    if (!b.Displace || b.Shift <= 0)
        return day;
    const int n = b.Shift * b.SignShift;
    auto months = [&](int k) {
        // A month's last day stays the last day: 30 April plus one month is first 30 May, then 31
        // May. Without this, an end-of-month border would drift to the 30th.
        const bool last = isLastDay(day);
        int64_t r = addMonths(day, n * k);
        if (last)
            r = dayOfYmd(lastOf(ymdOf(r)));
        return r;
    };
    switch (b.TypeShift) {
    case 0: return day + n;
    case 1: return day + 7LL * n;
    case 2: return months(1);
    case 3: return months(3);
    case 4: return months(6);
    case 5: return addMonths(day, 12 * n);
    case 6:
        // Calendar decades apply just when the reference is itself a decade border; for other
        // references a decade is a plain 10 days.
        if (b.TypeRel == 6)
            return static_cast<int64_t>(ShiftDecades(static_cast<double>(day), n, start));
        return day + 10LL * n;
    default: return day;
    }
}

// A border of type 2 is also given a day here, as if it were relative to today; CalcIntervalBounds
// then overwrites it.
int64_t borderDay(const TIntBorder &b, int64_t today, bool start) {
    if (b.TypeBorder == 0)
        return dayOf(toMs(b.AbsDate));
    return shiftDay(referenceDay(today, b.TypeRel, start), b, start);
}

// Accepts a full moment as well as a fraction: 1.25 gives 108000000 - 86400000 = 21600000 ms, or
// 06:00.
int64_t timeOfDay(double t) {
    const int64_t ms = toMs(t);
    return ms - dayOf(ms) * kMsPerDay;
}

// Months are left to addMonthsMs because their length varies. The int64_t casts matter: 25 days is
// 2160000000 ms, past the 32-bit range.
int64_t distanceMs(const TIntBorder &b) {
    return ((int64_t(b.Days) * 24 + b.Hours) * 60 + b.Mins) * 60000LL + int64_t(b.Secs) * 1000;
}

// Shifts the calendar day and puts the time of day back on, so 31 March 14:00 minus one month is
// 14:00 on the last day of February.
int64_t addMonthsMs(int64_t ms, int months) {
    const int64_t day = dayOf(ms);
    return addMonths(day, months) * kMsPerDay + (ms - day * kMsPerDay);
}

} // namespace

double IntervalNow() {
    if (clock())
        return clock()();
    // Date and time come from one reading of the local clock, so midnight cannot fall between
    // them.
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 day = QDate(1899, 12, 30).daysTo(now.date());
    return day + now.time().msecsSinceStartOfDay() / double(kMsPerDay);
}

// The clock is shared by the whole process, and an empty function brings the system clock back. A
// replacement must count days from the same day zero, with the time of day as the fraction.
void SetIntervalClock(std::function<double()> c) {
    clock() = std::move(c);
}

void InitIntBorder(TIntBorder &b) {
    b = TIntBorder{};
    b.AbsDate = std::floor(IntervalNow());
}

void InitIntervalSetting(TIntTmp &interval) {
    InitIntBorder(interval.Beg);
    InitIntBorder(interval.End);
    interval.Beg.Time = 7.0 / 24;
    interval.End.Time = 14.0 / 24;
}

TIntTmp AbsoluteInterval(double begin, double end) {
    TIntTmp t;
    InitIntervalSetting(t);
    t.Beg.TypeBorder = 0;
    t.Beg.AbsDate = std::floor(begin);
    t.Beg.Time = begin - std::floor(begin);
    t.End.TypeBorder = 0;
    t.End.AbsDate = std::floor(end);
    t.End.Time = end - std::floor(end);
    // With CurTime on, CalcIntervalBounds would take the present time of day and ignore End.Time.
    t.End.CurTime = false;
    return t;
}

// A decade here is a third of a month, starting on the 1st, 11th or 21st. The time of day is kept,
// unlike in DecadeEnd: the 15th at 06:00 gives the 11th at 06:00.
double DecadeStart(double date) {
    const int64_t ms = toMs(date);
    const int64_t day = dayOf(ms);
    const auto ymd = ymdOf(day);
    const unsigned d = static_cast<unsigned>(ymd.day());
    const unsigned first = d <= 10 ? 1 : d <= 20 ? 11 : 21;
    return fromMs((day - (d - first)) * kMsPerDay + (ms - day * kMsPerDay));
}

double DecadeEnd(double date) {
    const int64_t day = dayOf(toMs(date));
    const auto ymd = ymdOf(day);
    const unsigned d = static_cast<unsigned>(ymd.day());
    if (d <= 10)
        return static_cast<double>(day + (10 - d));
    if (d <= 20)
        return static_cast<double>(day + (20 - d));
    // The third decade runs to the month's end, so it has 8 to 11 days.
    return static_cast<double>(dayOfYmd(lastOf(ymd)));
}

double ShiftDecades(double date, int count, bool toStart) {
    // A zero count returns the date as it is, not snapped to a decade border.
    if (count == 0)
        return date;
    double d = toStart ? DecadeStart(date) : DecadeEnd(date);
    for (int i = 0; i < std::abs(count); ++i) {
        // Each step jumps into the neighbouring decade and snaps there. No decade exceeds 11 days,
        // so a start + 11 is past its own decade: 21 February + 11 is 4 March in a common year,
        // snapped to 1 March. Backwards, an end on 10 March - 11 falls in late February and snaps
        // to its last day.
        if (count > 0)
            d = toStart ? DecadeStart(d + 11) : DecadeEnd(d + 1);
        else
            d = toStart ? DecadeStart(d - 1) : DecadeEnd(d - 11);
    }
    return d;
}

void CalcIntervalBounds(const TIntTmp &interval, double &begin, double &end) {
    // Read once, so both borders are computed from the same moment even if the clock moves on.
    const int64_t now = toMs(IntervalNow());
    const int64_t today = dayOf(now);
    const TIntBorder &b = interval.Beg, &e = interval.End;
    int64_t beg = borderDay(b, today, true) * kMsPerDay + timeOfDay(b.Time);
    int64_t fin = borderDay(e, today, false) * kMsPerDay + (e.CurTime ? now - today * kMsPerDay : timeOfDay(e.Time));
    // Two borders tied to each other have no anchor, so now serves as the end. The frame's buttons
    // block this choice, but a loaded interval can hold it.
    if (b.TypeBorder == 2 && e.TypeBorder == 2) {
        platform::log::warning("JReports: both borders of an interval are relative to each other; the end is now");
        fin = now;
        beg = addMonthsMs(fin, -b.Monthes) - distanceMs(b);
    } else {
        // The months go off first, then the fixed distance: an end of 31 March 14:00 less 1 month
        // and 2 hours gives the last day of February at 12:00. The other order can land on a
        // different day.
        if (b.TypeBorder == 2)
            beg = addMonthsMs(fin, -b.Monthes) - distanceMs(b);
        if (e.TypeBorder == 2)
            fin = addMonthsMs(beg, e.Monthes) + distanceMs(e);
    }
    begin = fromMs(beg);
    end = fromMs(fin);
}

// XML ---------------------------------------------------------------------------------------------

namespace {

// Writes just the fields that the border's type and switches use, so values left over from another
// type stay out of the file.
void saveBorder(const TIntBorder &b, pugi::xml_node n) {
    xml::setInt(n, "TypeBorder", b.TypeBorder);
    if (b.TypeBorder == 0)
        xml::setText(n, "AbsDate", xml::dateText(b.AbsDate));
    if (b.TypeBorder == 1) {
        xml::setInt(n, "TypeRel", b.TypeRel);
        xml::setBool(n, "Displace", b.Displace);
        if (b.Displace) {
            xml::setInt(n, "SignShift", b.SignShift);
            xml::setInt(n, "Shift", b.Shift);
            xml::setInt(n, "TypeShift", b.TypeShift);
        }
    }
    if (b.TypeBorder == 2) {
        xml::setInt(n, "Monthes", b.Monthes);
        xml::setInt(n, "Days", b.Days);
        xml::setInt(n, "Hours", b.Hours);
        xml::setInt(n, "Mins", b.Mins);
        xml::setInt(n, "Secs", b.Secs);
    } else {
        xml::setBool(n, "CurTime", b.CurTime);
        if (!b.CurTime)
            xml::setText(n, "Time", xml::timeText(b.Time));
    }
}

// Reads each field whatever the type, since an absent attribute leaves its field alone. A
// malformed value throws EXmlValue with the fields before it already changed.
void loadBorder(TIntBorder &b, const pugi::xml_node &n) {
    xml::readByte(n, "TypeBorder", b.TypeBorder);
    xml::readDate(n, "AbsDate", b.AbsDate);
    xml::readByte(n, "TypeRel", b.TypeRel);
    xml::readBool(n, "Displace", b.Displace);
    xml::readInt(n, "SignShift", b.SignShift);
    xml::readInt(n, "Shift", b.Shift);
    xml::readByte(n, "TypeShift", b.TypeShift);
    xml::readInt(n, "Monthes", b.Monthes);
    xml::readInt(n, "Days", b.Days);
    xml::readInt(n, "Hours", b.Hours);
    xml::readInt(n, "Mins", b.Mins);
    xml::readInt(n, "Secs", b.Secs);
    xml::readBool(n, "CurTime", b.CurTime);
    xml::readTime(n, "Time", b.Time);
}

} // namespace

// Appends a new element without looking for an old one; the node should not hold an Interval yet,
// because loading takes the first.
void SaveIntervalToXml(const TIntTmp &interval, pugi::xml_node node) {
    pugi::xml_node i = node.append_child("Interval");
    saveBorder(interval.Beg, i.append_child("Beg"));
    saveBorder(interval.End, i.append_child("End"));
}

void LoadIntervalFromXml(TIntTmp &interval, const pugi::xml_node &node) {
    const pugi::xml_node i = node.child("Interval");
    if (!i)
        return;
    for (pugi::xml_node c = i.first_child(); c; c = c.next_sibling()) {
        if (std::string(c.name()) == "Beg")
            loadBorder(interval.Beg, c);
        else if (std::string(c.name()) == "End")
            loadBorder(interval.End, c);
    }
}

// The frame -----------------------------------------------------------------------------------------

int ListPosToCode(int position) {
    // The lists show the decade between week and month, while its stored code is 6: position 2
    // maps to 6, position 3 to 2. The same table serves the reference lists and the unit lists, so
    // both kinds must keep this order.
    static const int codes[] = {0, 1, 6, 2, 3, 4, 5};
    return position >= 0 && position < 7 ? codes[position] : 0;
}

// Searches the table above, so the two directions cannot disagree. An unknown code selects the
// first entry.
int CodeToListPos(int code) {
    for (int p = 0; p < 7; ++p)
        if (ListPosToCode(p) == code)
            return p;
    return 0;
}

namespace {

const QDate kDayZero(1899, 12, 30);

QDate qdateOf(double t) {
    return kDayZero.addDays(static_cast<qint64>(std::floor(t)));
}
double dayOfQDate(const QDate &d) {
    return static_cast<double>(kDayZero.daysTo(d));
}
QTime qtimeOf(double t) {
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(timeOfDay(t)));
}
double fractionOf(const QTime &t) {
    return QTime(t.hour(), t.minute(), t.second()).msecsSinceStartOfDay() / double(kMsPerDay);
}

QSpinBox *countEdit(QWidget *parent, const char *name) {
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    // setValue clamps to this range, so a loaded count outside 0 to 32767 reads back as the
    // nearest limit. The direction of a shift is chosen separately, in the sign list.
    s->setRange(0, 32767);
    s->setMinimumWidth(56);
    return s;
}

QComboBox *list(QWidget *parent, const char *name, const QStringList &items) {
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

// The index is what counts: toFrameBorder and fromFrameBorder use 0 for no shift, 1 for plus and 2
// for minus.
const QStringList kSigns = {"без смещения", "\"плюс\"", "\"минус\""};
const QStringList kUnits = {"дней", "недель", "декад", "мес.", "кварт.", "полугод.", "год"};

// Fills edits in the order months, days, hours, minutes, seconds; the value arrays of
// toFrameBorder and fromFrameBorder rely on it.
QWidget *distancePanel(QWidget *parent, const char *name, QSpinBox *(&edits)[5], const char *const (&names)[5]) {
    auto *p = new QWidget(parent);
    p->setObjectName(name);
    auto *l = new QHBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    static const char *const captions[5] = {"мес.", "дн.", "час.", "мин.", "сек."};
    for (int i = 0; i < 5; ++i) {
        edits[i] = countEdit(p, names[i]);
        l->addWidget(edits[i]);
        l->addWidget(new QLabel(QString::fromUtf8(captions[i]), p));
    }
    l->addStretch();
    return p;
}

// Fills the controls of one border, including those its type hides, so the user finds the stored
// values after switching. A type other than 0 or 2 selects the relative button.
void toFrameBorder(const TIntBorder &b, QRadioButton *abs, QRadioButton *rel, QRadioButton *other, QDateEdit *date,
                   QTimeEdit *time, QComboBox *refList, QComboBox *sign, QSpinBox *shift, QComboBox *unit,
                   QSpinBox *const dist[5]) {
    (b.TypeBorder == 0 ? abs : b.TypeBorder == 2 ? other : rel)->setChecked(true);
    date->setDate(qdateOf(b.AbsDate));
    time->setTime(qtimeOf(b.Time));
    refList->setCurrentIndex(CodeToListPos(b.TypeRel));
    unit->setCurrentIndex(CodeToListPos(b.TypeShift));
    sign->setCurrentIndex(!b.Displace ? 0 : b.SignShift <= 0 ? 2 : 1);
    shift->setValue(b.Shift);
    const int32_t values[5] = {b.Monthes, b.Days, b.Hours, b.Mins, b.Secs};
    for (int i = 0; i < 5; ++i)
        dist[i]->setValue(values[i]);
}

// Reads hidden and disabled controls too. Where the controls give no answer the caller's value
// stays: SignShift with no shift chosen, and TypeBorder if no button is checked.
void fromFrameBorder(TIntBorder &b, const QRadioButton *abs, const QRadioButton *rel, const QRadioButton *other,
                     const QDateEdit *date, const QTimeEdit *time, const QComboBox *refList, const QComboBox *sign,
                     const QSpinBox *shift, const QComboBox *unit, QSpinBox *const dist[5]) {
    if (abs->isChecked())
        b.TypeBorder = 0;
    else if (rel->isChecked())
        b.TypeBorder = 1;
    else if (other->isChecked())
        b.TypeBorder = 2;
    b.AbsDate = dayOfQDate(date->date());
    b.Time = fractionOf(time->time());
    b.TypeRel = static_cast<uint8_t>(ListPosToCode(refList->currentIndex()));
    b.TypeShift = static_cast<uint8_t>(ListPosToCode(unit->currentIndex()));
    b.Displace = sign->currentIndex() > 0;
    if (sign->currentIndex() == 1)
        b.SignShift = 1;
    else if (sign->currentIndex() == 2)
        b.SignShift = -1;
    b.Shift = shift->value();
    int32_t *values[5] = {&b.Monthes, &b.Days, &b.Hours, &b.Mins, &b.Secs};
    for (int i = 0; i < 5; ++i)
        *values[i] = dist[i]->value();
}

} // namespace

namespace {

// The names and texts of one border's controls.
struct BorderNames {
    // Filled by position in the constructor's braces, so the field order here must match those
    // lists.
    const char *title;
    const char *abs, *absText, *rel, *relText, *other, *otherText, *otherHint;
    const char *date, *time, *relPanel, *refList;
    // Entries must follow the order of the table in ListPosToCode.
    QStringList references;
    const char *sign, *shift, *unit, *distPanel;
    const char *distances[5];
};

struct BorderWidgets {
    QRadioButton *abs, *rel, *other;
    QDateEdit *date;
    QLabel *timeLabel;
    QTimeEdit *time;
    QWidget *relPanel;
    QComboBox *refList, *sign, *unit;
    QSpinBox *shift;
    QWidget *distPanel;
    QSpinBox *distances[5];
    QHBoxLayout *timeRow;
};

QGroupBox *borderGroup(QWidget *parent, const BorderNames &n, BorderWidgets &w) {
    auto *box = new QGroupBox(QString::fromUtf8(n.title), parent);
    auto *l = new QGridLayout(box);
    auto radio = [box](const char *name, const char *text) {
        auto *r = new QRadioButton(QString::fromUtf8(text), box);
        r->setObjectName(name);
        return r;
    };
    w.abs = radio(n.abs, n.absText);
    w.rel = radio(n.rel, n.relText);
    w.other = radio(n.other, n.otherText);
    w.other->setToolTip(QString::fromUtf8(n.otherHint));
    auto *group = new QButtonGroup(box);
    for (QRadioButton *r : {w.abs, w.rel, w.other})
        group->addButton(r);
    w.date = new QDateEdit(box);
    w.date->setObjectName(n.date);
    w.date->setDisplayFormat("dd.MM.yyyy");
    w.date->setCalendarPopup(true);
    w.relPanel = new QWidget(box);
    w.relPanel->setObjectName(n.relPanel);
    auto *rl = new QGridLayout(w.relPanel);
    rl->setContentsMargins(0, 0, 0, 0);
    w.refList = list(w.relPanel, n.refList, n.references);
    w.sign = list(w.relPanel, n.sign, kSigns);
    w.shift = countEdit(w.relPanel, n.shift);
    w.unit = list(w.relPanel, n.unit, kUnits);
    rl->addWidget(w.refList, 0, 0, 1, 3);
    rl->addWidget(w.sign, 1, 0);
    rl->addWidget(w.shift, 1, 1);
    rl->addWidget(w.unit, 1, 2);
    w.distPanel = distancePanel(box, n.distPanel, w.distances, n.distances);
    w.timeLabel = new QLabel(QStringLiteral("Время:"), box);
    w.time = new QTimeEdit(box);
    w.time->setObjectName(n.time);
    w.time->setDisplayFormat("HH:mm:ss");
    l->addWidget(w.abs, 0, 0);
    l->addWidget(w.rel, 0, 1);
    l->addWidget(w.other, 0, 2);
    // Date, relative panel and distance panel share one cell; UpdateControls shows the one that
    // fits the checked button.
    l->addWidget(w.date, 1, 0, 1, 3, Qt::AlignLeft);
    l->addWidget(w.relPanel, 1, 0, 1, 3);
    l->addWidget(w.distPanel, 1, 0, 1, 3);
    w.timeRow = new QHBoxLayout;
    w.timeRow->addWidget(w.timeLabel);
    w.timeRow->addWidget(w.time);
    l->addLayout(w.timeRow, 2, 0, 1, 3);
    return box;
}

} // namespace

TfrmInterval::TfrmInterval(QWidget *parent) : QGroupBox(QStringLiteral("Временные настройки"), parent) {
    setObjectName("frmInterval");
    // Blocks UpdateControls and ShowResultRange while the control pointers are not yet set;
    // changeEvent and the slots below test it.
    loading_ = true;
    auto *grid = new QGridLayout(this);
    BorderWidgets b{}, e{};
    QGroupBox *beg = borderGroup(
        this,
        {"Начало", "RBtnAbsBegDt", "Абсолютное", "RBtnRelBegDt", "Относительное", "RBtnBegDtRelEnd", "Конец \"минус\"",
         "Начало относительно конца", "DPickBegDt", "TPickBegTime", "PnlRelBeg", "CBoxRelBegDt",
         {"Сегодня", "Начало недели", "Начало декады", "Начало месяца", "Начало квартала", "Начало полугодия",
          "Начало года"},
         "CBoxSignBegShift", "RxSpEdBegShift", "CBoxBegShift", "PnlBegRelEnd",
         {"RxSpEdMoRelEnd", "RxSpEdDRelEnd", "RxSpEdHRelEnd", "RxSpEdMRelEnd", "RxSpEdSRelEnd"}},
        b);
    b.timeRow->addStretch();
    QGroupBox *fin = borderGroup(
        this,
        {"Конец", "RBtnAbsEndDt", "Абсолютный", "RBtnRelEndDt", "Относительный", "RBtnEndDtRelBeg", "Начало \"плюс\"",
         "Конец относительно начала", "DPickEndDt", "TPickEndTime", "PnlRelEnd", "CBoxRelEndDt",
         {"Сегодня", "Конец недели", "Конец декады", "Конец месяца", "Конец квартала", "Конец полугодия",
          "Конец года"},
         "CBoxSignEndShift", "RxSpEdEndShift", "CBoxEndShift", "PnlEndRelBeg",
         {"RxSpEdMoRelBeg", "RxSpEdDRelBeg", "RxSpEdHRelBeg", "RxSpEdMRelBeg", "RxSpEdSRelBeg"}},
        e);
    ChBoxCurTime = new QCheckBox(QStringLiteral("Текущее"), fin);
    ChBoxCurTime->setObjectName("ChBoxCurTime");
    e.timeRow->addWidget(ChBoxCurTime);
    e.timeRow->addStretch();
    RBtnAbsBegDt = b.abs, RBtnRelBegDt = b.rel, RBtnBegDtRelEnd = b.other, DPickBegDt = b.date;
    LblBegTime = b.timeLabel, TPickBegTime = b.time, PnlRelBeg = b.relPanel, CBoxRelBegDt = b.refList;
    CBoxSignBegShift = b.sign, RxSpEdBegShift = b.shift, CBoxBegShift = b.unit, PnlBegRelEnd = b.distPanel;
    // These five counts are the begin border's distance back from the end; the matching RelBeg
    // counts below are the end's distance forward from the begin.
    RxSpEdMoRelEnd = b.distances[0], RxSpEdDRelEnd = b.distances[1], RxSpEdHRelEnd = b.distances[2];
    RxSpEdMRelEnd = b.distances[3], RxSpEdSRelEnd = b.distances[4];
    RBtnAbsEndDt = e.abs, RBtnRelEndDt = e.rel, RBtnEndDtRelBeg = e.other, DPickEndDt = e.date;
    LblEndTime = e.timeLabel, TPickEndTime = e.time, PnlRelEnd = e.relPanel, CBoxRelEndDt = e.refList;
    CBoxSignEndShift = e.sign, RxSpEdEndShift = e.shift, CBoxEndShift = e.unit, PnlEndRelBeg = e.distPanel;
    RxSpEdMoRelBeg = e.distances[0], RxSpEdDRelBeg = e.distances[1], RxSpEdHRelBeg = e.distances[2];
    RxSpEdMRelBeg = e.distances[3], RxSpEdSRelBeg = e.distances[4];

    LblResInt = new QLabel(this);
    LblResInt->setObjectName("LblResInt");
    grid->addWidget(beg, 0, 0);
    grid->addWidget(fin, 0, 1);
    grid->addWidget(LblResInt, 1, 0, 1, 2);

    // Ticks once a second while the current-time box is checked, so the shown range follows the
    // clock; UpdateControls starts and stops it.
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TfrmInterval::ShowResultRange);

    auto controls = [this] {
        if (!loading_) {
            UpdateControls();
            ShowResultRange();
        }
    };
    auto result = [this] {
        if (!loading_)
            ShowResultRange();
    };
    for (QRadioButton *r : {RBtnAbsBegDt, RBtnRelBegDt, RBtnBegDtRelEnd, RBtnAbsEndDt, RBtnRelEndDt, RBtnEndDtRelBeg})
        connect(r, &QRadioButton::toggled, this, controls);
    for (QComboBox *c : {CBoxSignBegShift, CBoxSignEndShift})
        connect(c, &QComboBox::currentIndexChanged, this, controls);
    connect(ChBoxCurTime, &QCheckBox::toggled, this, controls);
    for (QComboBox *c : {CBoxRelBegDt, CBoxBegShift, CBoxRelEndDt, CBoxEndShift})
        connect(c, &QComboBox::currentIndexChanged, this, result);
    for (QSpinBox *s : {RxSpEdBegShift, RxSpEdEndShift, RxSpEdMoRelEnd, RxSpEdDRelEnd, RxSpEdHRelEnd, RxSpEdMRelEnd,
                        RxSpEdSRelEnd, RxSpEdMoRelBeg, RxSpEdDRelBeg, RxSpEdHRelBeg, RxSpEdMRelBeg, RxSpEdSRelBeg})
        connect(s, &QSpinBox::valueChanged, this, result);
    for (QDateEdit *d : {DPickBegDt, DPickEndDt})
        connect(d, &QDateEdit::dateChanged, this, result);
    for (QTimeEdit *t : {TPickBegTime, TPickEndTime})
        connect(t, &QTimeEdit::timeChanged, this, result);
    // Cleared before the defaults go in, so the signals they cause are handled like a user's
    // changes.
    loading_ = false;
    TIntTmp defaults;
    InitIntervalSetting(defaults);
    IntervalToFrame(*this, defaults);
}

void TfrmInterval::UpdateControls() {
    // Each button that ties a border to the other is disabled while its opposite is checked, so
    // the user cannot tie both at once.
    RBtnBegDtRelEnd->setEnabled(!RBtnEndDtRelBeg->isChecked());
    RBtnEndDtRelBeg->setEnabled(!RBtnBegDtRelEnd->isChecked());
    DPickBegDt->setVisible(RBtnAbsBegDt->isChecked());
    PnlRelBeg->setVisible(RBtnRelBegDt->isChecked());
    PnlBegRelEnd->setVisible(RBtnBegDtRelEnd->isChecked());
    LblBegTime->setEnabled(!RBtnBegDtRelEnd->isChecked());
    TPickBegTime->setEnabled(!RBtnBegDtRelEnd->isChecked());
    const bool begShift = isEnabled() && CBoxSignBegShift->currentIndex() != 0;
    RxSpEdBegShift->setEnabled(begShift);
    CBoxBegShift->setEnabled(begShift);

    DPickEndDt->setVisible(RBtnAbsEndDt->isChecked());
    PnlRelEnd->setVisible(RBtnRelEndDt->isChecked());
    PnlEndRelBeg->setVisible(RBtnEndDtRelBeg->isChecked());
    LblEndTime->setEnabled(!RBtnEndDtRelBeg->isChecked());
    ChBoxCurTime->setEnabled(!RBtnEndDtRelBeg->isChecked());
    TPickEndTime->setEnabled(!RBtnEndDtRelBeg->isChecked() && !ChBoxCurTime->isChecked());
    const bool endShift = CBoxSignEndShift->currentIndex() != 0;
    RxSpEdEndShift->setEnabled(endShift);
    CBoxEndShift->setEnabled(endShift);
    if (ChBoxCurTime->isChecked())
        Timer->start();
    else
        Timer->stop();
}

void TfrmInterval::ShowResultRange() {
    TIntTmp t;
    InitIntervalSetting(t);
    FrameToInterval(*this, t);
    double b = 0, e = 0;
    CalcIntervalBounds(t, b, e);
    namespace fmt = platform::format;
    auto text = [](double v) {
        fmt::DateTimeParts p;
        fmt::decodeDateTime(v, p);
        return QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
    };
    LblResInt->setText(QStringLiteral("Результирующий диапазон: ") + text(b) + " - " + text(e));
}

void TfrmInterval::changeEvent(QEvent *event) {
    QGroupBox::changeEvent(event);
    // UpdateControls looks at isEnabled(), so it must run again when the frame is enabled or
    // disabled.
    if (event->type() == QEvent::EnabledChange && !loading_)
        UpdateControls();
}

void IntervalToFrame(TfrmInterval &f, const TIntTmp &interval) {
    QSpinBox *const bd[5] = {f.RxSpEdMoRelEnd, f.RxSpEdDRelEnd, f.RxSpEdHRelEnd, f.RxSpEdMRelEnd, f.RxSpEdSRelEnd};
    QSpinBox *const ed[5] = {f.RxSpEdMoRelBeg, f.RxSpEdDRelBeg, f.RxSpEdHRelBeg, f.RxSpEdMRelBeg, f.RxSpEdSRelBeg};
    toFrameBorder(interval.Beg, f.RBtnAbsBegDt, f.RBtnRelBegDt, f.RBtnBegDtRelEnd, f.DPickBegDt, f.TPickBegTime,
                  f.CBoxRelBegDt, f.CBoxSignBegShift, f.RxSpEdBegShift, f.CBoxBegShift, bd);
    toFrameBorder(interval.End, f.RBtnAbsEndDt, f.RBtnRelEndDt, f.RBtnEndDtRelBeg, f.DPickEndDt, f.TPickEndTime,
                  f.CBoxRelEndDt, f.CBoxSignEndShift, f.RxSpEdEndShift, f.CBoxEndShift, ed);
    f.ChBoxCurTime->setChecked(interval.End.CurTime);
    // Setting a control to the value it already has sends no signal, so both updates are called
    // here. Signals sent during the fill can show the range of a half-filled frame; this last pass
    // settles it.
    f.UpdateControls();
    f.ShowResultRange();
}

void FrameToInterval(const TfrmInterval &f, TIntTmp &interval) {
    QSpinBox *const bd[5] = {f.RxSpEdMoRelEnd, f.RxSpEdDRelEnd, f.RxSpEdHRelEnd, f.RxSpEdMRelEnd, f.RxSpEdSRelEnd};
    QSpinBox *const ed[5] = {f.RxSpEdMoRelBeg, f.RxSpEdDRelBeg, f.RxSpEdHRelBeg, f.RxSpEdMRelBeg, f.RxSpEdSRelBeg};
    fromFrameBorder(interval.Beg, f.RBtnAbsBegDt, f.RBtnRelBegDt, f.RBtnBegDtRelEnd, f.DPickBegDt, f.TPickBegTime,
                    f.CBoxRelBegDt, f.CBoxSignBegShift, f.RxSpEdBegShift, f.CBoxBegShift, bd);
    fromFrameBorder(interval.End, f.RBtnAbsEndDt, f.RBtnRelEndDt, f.RBtnEndDtRelBeg, f.DPickEndDt, f.TPickEndTime,
                    f.CBoxRelEndDt, f.CBoxSignEndShift, f.RxSpEdEndShift, f.CBoxEndShift, ed);
    // The begin border has no such box: Beg.CurTime keeps the caller's value, and
    // CalcIntervalBounds does not look at it.
    interval.End.CurTime = f.ChBoxCurTime->isChecked();
}

} // namespace jreports
