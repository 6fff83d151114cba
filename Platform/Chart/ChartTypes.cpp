/*
 * Converts the chart enumerations to and from their stored names and ordinals, and gives step
 * widths and Qt brush patterns. The name tables are indexed by enumerator value, so their order
 * must follow ChartTypes.h. Unknown names and ordinals are replaced by a default and logged, so
 * reading can go on.
 */
#include "ChartTypes.h"

#include "Platform/Log.h"

#include <array>
#include <string>

namespace platform::chart {

namespace {

struct StepEntry {
    const char *name;
    double days;
};

// Widths are in days, so a second is 1/86400 and thirty minutes, 1800 * kSec, come to 1/48.
constexpr double kSec = 1.0 / 86400.0;
// A row's position is its DateTimeStep value. A missing row still compiles and leaves a null name
// at the end, so extend the enumeration, kDateTimeStepCount and this table together.
constexpr std::array<StepEntry, kDateTimeStepCount> kSteps{{
    {"dtOneSecond", kSec},
    {"dtFiveSeconds", 5 * kSec},
    {"dtTenSeconds", 10 * kSec},
    {"dtFifteenSeconds", 15 * kSec},
    {"dtThirtySeconds", 30 * kSec},
    {"dtOneMinute", 60 * kSec},
    {"dtFiveMinutes", 300 * kSec},
    {"dtTenMinutes", 600 * kSec},
    {"dtFifteenMinutes", 900 * kSec},
    {"dtThirtyMinutes", 1800 * kSec},
    {"dtOneHour", 3600 * kSec},
    {"dtTwoHours", 7200 * kSec},
    {"dtSixHours", 21600 * kSec},
    {"dtTwelveHours", 43200 * kSec},
    {"dtOneDay", 1},
    {"dtTwoDays", 2},
    {"dtThreeDays", 3},
    {"dtOneWeek", 7},
    {"dtHalfMonth", 15},
    {"dtOneMonth", 30},
    {"dtTwoMonths", 60},
    {"dtThreeMonths", 90},
    {"dtFourMonths", 120},
    {"dtSixMonths", 182},
    {"dtOneYear", 365},
    {"dtNone", 1},
}};

// The count 9 is repeated in the pointer style functions below; a new style must change it there
// too.
constexpr std::array<const char *, 9> kPointerNames{"psRectangle", "psCircle",    "psTriangle", "psDownTriangle", "psCross",
                                                    "psDiagCross", "psStar",      "psDiamond",  "psSmallDot"};

// Works only for enumerations numbered from 0 without gaps, with count as their size. For a count
// of 3, 2 is converted, while 3 and -1 give the fallback.
template <typename E> E fromOrdinal(int v, int count, E fallback, const char *what) {
    if (v >= 0 && v < count)
        return static_cast<E>(v);
    platform::log::warning(std::string("chart: ") + what + " " + std::to_string(v) + " is out of range, the default is used");
    return fallback;
}

} // namespace

const char *dateTimeStepName(DateTimeStep step) {
    int i = static_cast<int>(step);
    return i >= 0 && i < kDateTimeStepCount ? kSteps[static_cast<std::size_t>(i)].name : "dtNone";
}

// The match is exact, including case. The logged name is cut to 64 characters to keep long input
// out of the log.
DateTimeStep dateTimeStepFromName(std::string_view name) {
    for (int i = 0; i < kDateTimeStepCount; ++i)
        if (name == kSteps[static_cast<std::size_t>(i)].name)
            return static_cast<DateTimeStep>(i);
    platform::log::warning("chart: unknown date-time step \"" + std::string(name.substr(0, 64)) + "\", dtNone is used");
    return DateTimeStep::None;
}

// The result is above zero for any input, as a value outside the table counts as one day.
double dateTimeStepDays(DateTimeStep step) {
    int i = static_cast<int>(step);
    return i >= 0 && i < kDateTimeStepCount ? kSteps[static_cast<std::size_t>(i)].days : 1.0;
}

const char *pointerStyleName(PointerStyle style) {
    int i = static_cast<int>(style);
    return i >= 0 && i < 9 ? kPointerNames[static_cast<std::size_t>(i)] : "psCircle";
}

PointerStyle pointerStyleFromName(std::string_view name) {
    for (int i = 0; i < 9; ++i)
        if (name == kPointerNames[static_cast<std::size_t>(i)])
            return static_cast<PointerStyle>(i);
    platform::log::warning("chart: unknown pointer style \"" + std::string(name.substr(0, 64)) + "\", psCircle is used");
    return PointerStyle::Circle;
}

BevelStyle bevelStyleFromOrdinal(int v) { return fromOrdinal(v, 3, BevelStyle::None, "bevel style"); }
LegendAlignment legendAlignmentFromOrdinal(int v) {
    return fromOrdinal(v, 4, LegendAlignment::Left, "legend alignment");
}
PieLegendStyle pieLegendStyleFromOrdinal(int v) { return fromOrdinal(v, 5, PieLegendStyle::Label, "legend text style"); }
BarStyle barStyleFromOrdinal(int v) { return fromOrdinal(v, 6, BarStyle::Rectangle, "bar style"); }
MarksStyle marksStyleFromOrdinal(int v) { return fromOrdinal(v, 5, MarksStyle::Value, "marks style"); }
// The fallback here is Circle, ordinal 1, not the first enumerator.
PointerStyle pointerStyleFromOrdinal(int v) { return fromOrdinal(v, 9, PointerStyle::Circle, "pointer style"); }
FillStyle fillStyleFromOrdinal(int v) { return fromOrdinal(v, 8, FillStyle::Solid, "brush style"); }
DateTimeStep dateTimeStepFromOrdinal(int v) {
    return fromOrdinal(v, kDateTimeStepCount, DateTimeStep::None, "date-time step");
}

// A cast would not do: Solid is 0 here, but 0 is NoBrush in Qt.
Qt::BrushStyle qtBrushStyle(FillStyle fill) {
    switch (fill) {
    case FillStyle::Solid: return Qt::SolidPattern;
    case FillStyle::None: return Qt::NoBrush;
    case FillStyle::Horizontal: return Qt::HorPattern;
    case FillStyle::Vertical: return Qt::VerPattern;
    case FillStyle::FDiagonal: return Qt::FDiagPattern;
    case FillStyle::BDiagonal: return Qt::BDiagPattern;
    case FillStyle::Cross: return Qt::CrossPattern;
    case FillStyle::DiagCross: return Qt::DiagCrossPattern;
    }
    // Reached only by a value outside the enumerators; solid matches the default of
    // fillStyleFromOrdinal().
    return Qt::SolidPattern;
}

} // namespace platform::chart
