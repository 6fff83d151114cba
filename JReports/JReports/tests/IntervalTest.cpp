// The report interval: its bounds for the present moment, its XML element and the frame.
#include "JReportsFixture.h"
#include "Tinttmp.h"

#include "Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <sstream>

namespace jreports_test {
namespace {

// A border relative to a calendar period. The codes for ref and unit are the same, as the cases
// below show: 0 day, 1 week, 2 month, 3 quarter, 4 half-year, 5 year, 6 ten-day period. Displace
// follows from the shift, so a displaced border with a shift of 0 must have the flag set
// afterwards.
TIntBorder relative(uint8_t ref, double time, int sign = -1, int shift = 0, uint8_t unit = 0) {
    TIntBorder b;
    b.TypeBorder = 1;
    b.TypeRel = ref;
    b.Time = time;
    b.Displace = shift != 0;
    b.SignShift = sign;
    b.Shift = shift;
    b.TypeShift = unit;
    return b;
}

// A border given as a distance from the other one: added to the begin when it is the end,
// subtracted from the end when it is the begin.
TIntBorder distance(int months, int days, int hours = 0, int mins = 0, int secs = 0) {
    TIntBorder b;
    b.TypeBorder = 2;
    b.Monthes = months, b.Days = days, b.Hours = hours, b.Mins = mins, b.Secs = secs;
    return b;
}

// Times of day are fractions of a day, so 07:00 is 7 / 24.
constexpr double h7 = 7.0 / 24, h14 = 14.0 / 24;

// One row of the table: the moment taken as now, the interval, and the bounds it must give at that
// moment.
struct BoundsCase {
    const char *name;
    double now;
    TIntTmp interval;
    double begin, end;
};

TIntTmp pair(TIntBorder b, TIntBorder e) {
    return TIntTmp{b, e};
}

// Each case sets its own clock and compares both bounds. The tests in this file have no fixture,
// so each sets the interval clock and takes it out again itself.
TEST(Interval, BoundsForThePresentMoment) {
    TIntTmp defaults;
    SetIntervalClock(fixedNow);
    InitIntervalSetting(defaults);
    // The helper leaves Displace off for a shift of 0, so it is switched on by hand to reach the
    // case of a displaced border that must not move.
    TIntBorder displacedZero = relative(2, h7, -1, 0, 2);
    displacedZero.Displace = true;
    TIntBorder displacedNegative = relative(2, h14, 1, -2, 2);
    displacedNegative.Displace = true;
    // With CurTime the time of day comes from the clock and the stored Time of 0 is ignored, so
    // the end falls on 10:20:30.
    TIntBorder currentTime = relative(0, 0);
    currentTime.CurTime = true;
    TIntBorder absolute;
    absolute.TypeBorder = 0;
    absolute.AbsDate = localDate(2024, 1, 1);
    absolute.Time = 8.0 / 24;
    // Some results by hand. Ten-day periods start on the 1st, 11th and 21st and the last one runs
    // to the month's end, so one period after 25 February ends on 10 March. Counted from a day
    // instead, the unit is a plain 10 days: 15 March plus 2 units is 4 April. A distance takes off
    // the month first: 15 March 14:00, less 1 month, 2 days and 3 hours, is 13 February 11:00.
    // When both borders are distances, the end is now and its own distance of 2 hours is not used.
    const BoundsCase cases[] = {
        {"default", fixedNow(), defaults, localDate(2024, 3, 15, 7), localDate(2024, 3, 15, 14)},
        {"month start and end shifted minus one month, March of a common year", localDate(2023, 3, 15, 9),
         pair(relative(2, h7, -1, 1, 2), relative(2, h14, -1, 1, 2)), localDate(2023, 2, 1, 7),
         localDate(2023, 2, 28, 14)},
        {"a displaced border with shift 0 or below is not shifted", fixedNow(), pair(displacedZero, displacedNegative),
         localDate(2024, 3, 1, 7), localDate(2024, 3, 31, 14)},
        {"ten-day periods on 15 March", fixedNow(), pair(relative(6, h7), relative(6, h14)), localDate(2024, 3, 11, 7),
         localDate(2024, 3, 20, 14)},
        {"ten-day periods on 15 March, minus one period", fixedNow(),
         pair(relative(6, h7, -1, 1, 6), relative(6, h14, -1, 1, 6)), localDate(2024, 3, 1, 7),
         localDate(2024, 3, 10, 14)},
        {"ten-day period end on 25 February of a common year, plus one", localDate(2023, 2, 25, 12),
         pair(relative(6, h7), relative(6, h14, 1, 1, 6)), localDate(2023, 2, 21, 7), localDate(2023, 3, 10, 14)},
        {"ten-day shift from another reference day moves 10 days a unit", fixedNow(),
         pair(relative(0, h7, -1, 1, 6), relative(0, h14, 1, 2, 6)), localDate(2024, 3, 5, 7),
         localDate(2024, 4, 4, 14)},
        {"a quarter in May", localDate(2024, 5, 15, 12), pair(relative(3, h7), relative(3, h14)),
         localDate(2024, 4, 1, 7), localDate(2024, 6, 30, 14)},
        {"the week of Wednesday 15 May", localDate(2024, 5, 15, 12), pair(relative(1, h7), relative(1, h14)),
         localDate(2024, 5, 13, 7), localDate(2024, 5, 19, 14)},
        {"half-year and year", localDate(2024, 8, 2, 12), pair(relative(4, h7), relative(5, h14)),
         localDate(2024, 7, 1, 7), localDate(2024, 12, 31, 14)},
        {"end of today plus one day", fixedNow(), pair(relative(0, h7), distance(0, 1)), localDate(2024, 3, 15, 7),
         localDate(2024, 3, 16, 7)},
        {"begin as the end minus 1 month, 2 days, 3 hours", fixedNow(), pair(distance(1, 2, 3), relative(0, h14)),
         localDate(2024, 2, 13, 11), localDate(2024, 3, 15, 14)},
        {"both borders relative to each other: the end is now", fixedNow(), pair(distance(0, 1), distance(0, 0, 2)),
         localDate(2024, 3, 14, 10, 20, 30), localDate(2024, 3, 15, 10, 20, 30)},
        {"the current time of day at the end", fixedNow(), pair(relative(0, h7), currentTime),
         localDate(2024, 3, 15, 7), localDate(2024, 3, 15, 10, 20, 30)},
        {"absolute borders", fixedNow(), pair(absolute, relative(0, h14, 1, 1, 5)), localDate(2024, 1, 1, 8),
         localDate(2025, 3, 15, 14)},
    };
    for (const BoundsCase &c : cases) {
        const double now = c.now;
        // The lambda holds a copy of the moment, so the clock does not depend on the loop's
        // variables.
        SetIntervalClock([now] { return now; });
        double b = 0, e = 0;
        CalcIntervalBounds(c.interval, b, e);
        // Compared as text to the second, because fractions such as 7 / 24 are not exact and two
        // equal moments may differ in the last bits.
        EXPECT_EQ(dateTimeText(b), dateTimeText(c.begin)) << c.name;
        EXPECT_EQ(dateTimeText(e), dateTimeText(c.end)) << c.name;
    }
    SetIntervalClock({});
}

// Raw output without a declaration puts everything on one line, so the tests can compare the
// element and its attribute order as a plain string.
std::string xmlOf(const TIntTmp &i) {
    pugi::xml_document d;
    SaveIntervalToXml(i, d.append_child("Report"));
    std::ostringstream out;
    d.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

// Only the attributes that matter to a border's kind are written. The shift attributes appear only
// with Displace, Time is left out when CurTime is set, and a distance has just its five numbers.
TEST(Interval, XmlWritesTheAttributesOfEachKindAndReadsThemBack) {
    SetIntervalClock(fixedNow);
    TIntTmp i;
    InitIntervalSetting(i);
    i.Beg = relative(6, h7, 1, 3, 6);
    i.End = distance(1, 2, 3, 4, 5);
    EXPECT_EQ(xmlOf(i), "<Report><Interval><Beg TypeBorder=\"1\" TypeRel=\"6\" Displace=\"True\" SignShift=\"1\" "
                        "Shift=\"3\" TypeShift=\"6\" CurTime=\"False\" Time=\"07:00:00\"/><End TypeBorder=\"2\" "
                        "Monthes=\"1\" Days=\"2\" Hours=\"3\" Mins=\"4\" Secs=\"5\"/></Interval></Report>");
    TIntTmp j;
    // Only the kind and the date change here. The shift of 3 set above stays in the structure but
    // is not written for an absolute date.
    i.Beg.TypeBorder = 0;
    i.Beg.AbsDate = localDate(2024, 2, 29);
    i.End = relative(0, 0);
    i.End.CurTime = true;
    EXPECT_EQ(xmlOf(i), "<Report><Interval><Beg TypeBorder=\"0\" AbsDate=\"29.02.2024\" CurTime=\"False\" "
                        "Time=\"07:00:00\"/><End TypeBorder=\"1\" TypeRel=\"0\" Displace=\"False\" CurTime=\"True\"/></Interval></Report>");
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(xmlOf(i).c_str()));
    InitIntervalSetting(j);
    LoadIntervalFromXml(j, d.document_element());
    EXPECT_EQ(j.Beg.TypeBorder, 0);
    EXPECT_EQ(dateTimeText(j.Beg.AbsDate), "29.02.2024 00:00:00");
    EXPECT_TRUE(j.End.CurTime);
    // The XML texts are compared, not the structures, since fields that were not written, such as
    // that leftover shift, cannot come back.
    EXPECT_EQ(xmlOf(j), xmlOf(i));
    // A value that does not convert is an error; an absent element leaves the interval.
    pugi::xml_document bad;
    // The hour 25 is outside the day, so the time does not convert and the load throws.
    ASSERT_TRUE(bad.load_string("<R><Interval><Beg Time=\"25:00:00\"/></Interval></R>"));
    EXPECT_THROW(LoadIntervalFromXml(j, bad.document_element()), std::exception);
    pugi::xml_document none;
    ASSERT_TRUE(none.load_string("<R/>"));
    // Taken after the failed load, so whatever that load left in j does not affect this
    // comparison.
    const TIntTmp before = j;
    LoadIntervalFromXml(j, none.document_element());
    EXPECT_EQ(j, before);
    SetIntervalClock({});
}

TEST(IntervalFrame, ShowsAnIntervalAndReadsItBackWithItsCodes) {
    SetIntervalClock(fixedNow);
    TfrmInterval frame;
    // Pairing each code with 6 minus itself takes all seven codes through the reference and unit
    // lists of both borders, with each kind of begin. The one frame serves all 21 rounds, so
    // settings left over from an earlier interval would show as a difference.
    for (uint8_t code = 0; code <= 6; ++code)
        for (uint8_t kind : {0, 1, 2}) {
            TIntTmp in;
            InitIntervalSetting(in);
            in.Beg = relative(code, h7, 1, 4, static_cast<uint8_t>(6 - code));
            in.Beg.TypeBorder = kind;
            in.Beg.AbsDate = localDate(2024, 2, 29);
            in.End = relative(static_cast<uint8_t>(6 - code), h14, -1, 2, code);
            in.End.AbsDate = localDate(2024, 3, 1);
            if (kind == 2)
                in.Beg.Monthes = 1, in.Beg.Days = 2, in.Beg.Hours = 3, in.Beg.Mins = 4, in.Beg.Secs = 5;
            IntervalToFrame(frame, in);
            TIntTmp out;
            InitIntervalSetting(out);
            FrameToInterval(frame, out);
            EXPECT_EQ(out, in) << "code " << int(code) << " kind " << int(kind);
        }
    // The ten-day period is third in the lists, and the frame never sets both borders relative.
    TIntTmp ten;
    InitIntervalSetting(ten);
    ten.Beg = relative(6, h7);
    IntervalToFrame(frame, ten);
    // The position in the list is not the code: code 6 stands at index 2, so the frame has to
    // translate between them both ways.
    EXPECT_EQ(frame.CBoxRelBegDt->currentIndex(), 2);
    EXPECT_EQ(frame.CBoxRelBegDt->currentText(), "Начало декады");
    // Making the end relative to the begin blocks the opposite choice. The current time is
    // disabled too, since such an end has no time of day of its own.
    frame.RBtnEndDtRelBeg->setChecked(true);
    EXPECT_FALSE(frame.RBtnBegDtRelEnd->isEnabled());
    // The frame is not shown in this test, so isVisible would be false for any panel. isVisibleTo
    // asks whether it would be visible if the frame were.
    EXPECT_TRUE(frame.PnlEndRelBeg->isVisibleTo(&frame));
    EXPECT_FALSE(frame.PnlRelEnd->isVisibleTo(&frame));
    EXPECT_FALSE(frame.ChBoxCurTime->isEnabled());
    // The current time follows the clock, once a second.
    frame.RBtnRelEndDt->setChecked(true);
    frame.ChBoxCurTime->setChecked(true);
    EXPECT_TRUE(frame.Timer->isActive());
    EXPECT_EQ(frame.Timer->interval(), 1000);
    EXPECT_FALSE(frame.TPickEndTime->isEnabled());
    SetIntervalClock([] { return localDate(2024, 3, 15, 11, 0, 5); });
    // Waiting 1200 ms leaves room for one tick of the 1000 ms timer, which refreshes the result
    // text. The begin is still the start of the ten-day period, and the end is today at the new
    // clock time.
    processEvents(1200);
    EXPECT_EQ(frame.LblResInt->text(), "Результирующий диапазон: 11.03.2024 07:00:00 - 15.03.2024 11:00:05");
    frame.ChBoxCurTime->setChecked(false);
    EXPECT_FALSE(frame.Timer->isActive());
    SetIntervalClock({});
}

} // namespace
} // namespace jreports_test
