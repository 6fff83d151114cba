#pragma once
// Number and date-time formatting with the masks that mimic and chart files store
// ("0.###", "#,##0.000", "dd.mm.yy hh:nn" ...). Plain C++; texts are UTF-8.
#include <array>
#include <string>
#include <string_view>

namespace platform::format {

struct FormatSettings {
    char decimalSeparator = '.';
    std::string thousandSeparator = " ";
    std::string dateSeparator = ".";
    std::string timeSeparator = ":";
    std::string shortDateFormat = "dd.mm.yyyy";
    std::string longDateFormat = "d mmmm yyyy";
    std::string shortTimeFormat = "hh:nn";
    std::string longTimeFormat = "hh:nn:ss";
    std::string timeAmString = "AM";
    std::string timePmString = "PM";
    std::array<std::string, 12> shortMonthNames{"янв", "фев", "мар", "апр", "май", "июн",
                                                "июл", "авг", "сен", "окт", "ноя", "дек"};
    // Genitive forms, as a date reads ("1 февраля 2024").
    std::array<std::string, 12> longMonthNames{"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                               "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    // Nominative forms, as a calendar's title reads ("Февраль 2024").
    std::array<std::string, 12> nominativeMonthNames{"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                                     "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // Monday first.
    std::array<std::string, 7> shortDayNames{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    std::array<std::string, 7> longDayNames{"понедельник", "вторник", "среда",      "четверг",
                                            "пятница",     "суббота", "воскресенье"};
};

// The process-wide settings (a copy); programs change them at start-up.
FormatSettings formatSettings();
void setFormatSettings(const FormatSettings &settings);

// Longest text either formatter returns, in bytes.
inline constexpr std::size_t kMaxFormattedLength = 4096;

// A TDateTime (days since 1899-12-30, the fraction is the time of day) through a mask:
// d dd ddd dddd ddddd dddddd, m mm mmm mmmm (m after h/hh is minutes), yy yyyy, h hh, n nn, s ss,
// z zz (milliseconds, no leading zeros) zzz, t tt, c, am/pm a/p, ':' and '/' separators,
// quoted text; every other character is copied. An empty mask means "c".
std::string formatDateTime(std::string_view mask, double dateTime, const FormatSettings &settings);
std::string formatDateTime(std::string_view mask, double dateTime);

// A number through a mask: 0 # . , E+0 e-0, up to three ';' sections (positive, negative, zero),
// quoted text and literals. An empty mask gives the general form (15 significant digits).
std::string formatFloat(std::string_view mask, double value, const FormatSettings &settings);
std::string formatFloat(std::string_view mask, double value);

// The general form of a number: fixed while the rounded value has at most 'precision' integer
// digits and is not too small, scientific otherwise; trailing zeros dropped. Digits are rounded half
// away from zero at the given count of significant digits (1 to 15).
struct GeneralForm {
    int precision = 15;
    int minExponentDigits = 0; // zeros fill the exponent up to this many digits
    bool exponentPlus = false; // "E+20" rather than "E20"
    // Pascal: fixed from |value| >= 0.00001 (before rounding), negative zero is "0".
    // Printf: fixed from a rounded exponent of -4 (0.0001), the sign of negative zero kept.
    enum class Style { Pascal, Printf } style = Style::Pascal;
};
std::string formatGeneral(double value, const GeneralForm &form, const FormatSettings &settings);
// The Pascal style with a digit count and a least number of exponent digits.
std::string formatGeneral(double value, int precision, int minExponentDigits, const FormatSettings &settings);

// Reading a date-time text back by the settings: a date ("d.m.y", or "d.m" in the current year; the
// order of day, month and year that of shortDateFormat, the separator dateSeparator), a time
// ("h:n", "h:n:s", an optional ".zzz" or decimal-separator milliseconds and the settings' AM or PM
// string after it), or a date, a blank and a time. A year of one or two digits falls in the hundred
// years that start centuryWindow years before the current one: with 2026 and 50, "99" is 1999 and
// "25" is 2025. Surrounding blanks are ignored. False, 'out' unchanged, when the text does not read.
// Self-contained (DateTimeParse.cpp needs no other file of this library).
struct DateTimeReading {
    bool date = true; // a date may be given
    bool time = true; // a time may be given; with time alone an hour without minutes reads too
    int currentYear = 0; // 0: the year of the local clock
    int centuryWindow = 50;
};
bool parseDateTime(std::string_view text, const FormatSettings &settings, double &out,
                   const DateTimeReading &how = {});

// TDateTime helpers shared by the charts.
struct DateTimeParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, millisecond = 0;
    int dayOfWeek = 6; // 1 = Monday ... 7 = Sunday
};
// False for a value outside years 1..9999 or not finite.
bool decodeDateTime(double dateTime, DateTimeParts &parts);
double encodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0);

} // namespace platform::format
