#pragma once
// Enumerations of the chart layer. Ordinals and names marked "stored" are written into mimic and
// chart files: keep their order and spelling.
#include <Qt>
#include <QString>

#include <optional>
#include <string_view>

namespace platform::chart {

// Stored ordinals.
enum class BevelStyle { None = 0, Lowered = 1, Raised = 2 };
enum class LegendAlignment { Left = 0, Right = 1, Top = 2, Bottom = 3 };
enum class PieLegendStyle { Label = 0, ValueLabel = 1, LabelValue = 2, PercentLabel = 3, LabelPercent = 4 };
enum class BarStyle { Rectangle = 0, Pyramid = 1, InvPyramid = 2, Cylinder = 3, Ellipse = 4, Arrow = 5 };
enum class MarksStyle { Value = 0, Percent = 1, Label = 2, LabelPercent = 3, LabelValue = 4 };
enum class PointerStyle {
    Rectangle = 0,
    Circle = 1,
    Triangle = 2,
    DownTriangle = 3,
    Cross = 4,
    DiagCross = 5,
    Star = 6,
    Diamond = 7,
    SmallDot = 8
};
// Fill patterns of zones and bars.
enum class FillStyle { Solid = 0, None = 1, Horizontal = 2, Vertical = 3, FDiagonal = 4, BDiagonal = 5, Cross = 6, DiagCross = 7 };

// Steps of date-time axes and preset window widths.
enum class DateTimeStep {
    OneSecond = 0,
    FiveSeconds,
    TenSeconds,
    FifteenSeconds,
    ThirtySeconds,
    OneMinute,
    FiveMinutes,
    TenMinutes,
    FifteenMinutes,
    ThirtyMinutes,
    OneHour,
    TwoHours,
    SixHours,
    TwelveHours,
    OneDay,
    TwoDays,
    ThreeDays,
    OneWeek,
    HalfMonth,
    OneMonth,
    TwoMonths,
    ThreeMonths,
    FourMonths,
    SixMonths,
    OneYear,
    None
};
inline constexpr int kDateTimeStepCount = 26;

enum class SeriesKind { Line, FastLine, Area, Point, Bar, HorizBar, Pie };
enum class AxisLabelStyle { Value, Text, None };
enum class TextAlignment { Left, Center, Right };
enum class MultiBar { SideBySide, Overlapped };

// Name of a step as files store it ("dtOneSecond" ...).
const char *dateTimeStepName(DateTimeStep step);
// The step of a stored name; an unknown name gives dtNone and a log line.
DateTimeStep dateTimeStepFromName(std::string_view name);
// Width of a step in days (a month is 30 days, dtNone one day).
double dateTimeStepDays(DateTimeStep step);

const char *pointerStyleName(PointerStyle style);
// An unknown name gives psCircle and a log line.
PointerStyle pointerStyleFromName(std::string_view name);

// A stored ordinal: out of range gives the first value and a log line.
BevelStyle bevelStyleFromOrdinal(int v);
LegendAlignment legendAlignmentFromOrdinal(int v);
PieLegendStyle pieLegendStyleFromOrdinal(int v);
BarStyle barStyleFromOrdinal(int v);
MarksStyle marksStyleFromOrdinal(int v);
PointerStyle pointerStyleFromOrdinal(int v);
FillStyle fillStyleFromOrdinal(int v);
DateTimeStep dateTimeStepFromOrdinal(int v);

Qt::BrushStyle qtBrushStyle(FillStyle fill);

} // namespace platform::chart
